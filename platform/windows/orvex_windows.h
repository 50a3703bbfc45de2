// The program entry: splits the process's wide command line, creates the one
// OS_Windows object for the whole run and drives start-up, the main loop and
// shutdown through Main. The executable's main() calls command_line_main.
//
// Exit codes: 0 after a failed command-line split (with a message), the
// test-runner's result when "--test" is asked, 0 when setup answers
// ERR_HELP, 1 for any other setup error or a failed start, otherwise the OS
// exit code the run left (0 unless something set it).
#pragma once

#include "platform/windows/w32/w32.h"

int command_line_main();
int wide_main(int p_argc, LPWSTR *p_wargv);
// A new UTF-8 copy of p_wide (free with delete[]); empty when the
// conversion fails.
char *wide_to_utf8(LPCWSTR p_wide);
