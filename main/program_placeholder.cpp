// The executable's entry: the platform layer's command-line entry runs the
// whole program.
#include "platform/windows/orvex_windows.h"

int main(int, char **) {
	return command_line_main();
}
