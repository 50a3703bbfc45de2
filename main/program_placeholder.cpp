// Program entry. Start-up (settings, data pack, scene tree) is not built yet, so
// the program only reports that there is nothing to run.
#include <cstdio>

int main(int, char **) {
	std::printf("Orvex: the engine core is built; start-up does not exist yet, so no game can run.\n");
	return 0;
}
