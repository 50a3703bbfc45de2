// Main control: the program's path from its command line to exit.
//
// The program entry calls, on its main thread and in this order:
//   Main::test_entrypoint  - refuses "--test" before anything else;
//   Main::setup            - first phase: core, settings, data pack, command
//                            line, loggers, driver choices; with second_phase
//                            true it also runs Main::setup2;
//   Main::start            - main loop, autoloads, main scene (0 = started);
//   Main::iteration        - once per frame until it returns true (quit);
//   Main::cleanup          - tears everything down, always after setup
//                            succeeded.
// A failed Main::setup has already freed what it made: the entry exits with
// 0 for ERR_HELP (help, version) and 1 otherwise, without Main::cleanup.
//
// Every operation here runs on the main thread; nothing is reentrant except
// that the window procedure may ask is_in_iteration before running a frame
// while the user drags a window. The start-up state (MainStartupState) is one
// static instance owned by main/main.cpp.
#pragma once

#include "core/error_reporting/error_list.h"
#include "core/string/ustring.h"
#include "core/templates/list.h"

#include <cstdint>

struct MainStartupState;
struct MainScanLocals;
enum class MainScanResult : int;

// One help entry: the option padded to 32 characters and coloured, its
// availability letter, and the description printed verbatim (not a format).
String format_help_entry(const String &p_option);
void print_help_entry(const String &p_option, const String &p_description, int p_availability);

class Main {
public:
	// First setup phase. p_execpath is the executable's own path; argv holds
	// the other arguments (the executable path excluded).
	static Error setup(const char *p_execpath, int p_argc, char *p_argv[], bool p_second_phase = true);
	// Second setup phase: servers, display (with fallback), splash, text
	// server, scene types, modules, physics, theme. A failure frees what this
	// phase made before returning.
	static Error setup2(bool p_show_boot_logo = true);
	// Start of the game: 0 = started, 1 = failed (the OS exit code becomes 1
	// and the run loop is skipped; cleanup still follows).
	static int start();
	// One engine frame; true when the program should quit.
	static bool iteration();
	static bool is_in_iteration();
	// Makes the next frame draw even in low-processor mode.
	static void schedule_redraw();
	static void cleanup(bool p_force = false);

	// "4.6.1.stable.official", plus "." and 9 hash digits when built with one.
	static String version_text();
	static void print_start_header(bool p_rich);
	// Returns 1 with r_tests_need_run true when "--test" is on the command
	// line before the user-argument separator; 0 otherwise.
	static int test_entrypoint(int p_argc, char *p_argv[], bool &r_tests_need_run);
	static String get_rendering_driver_name();
	static String get_locale_override();
	static void print_help(const char *p_binary);

	// The command-line scan of setup (exposed for its tests): normalises
	// p_args (trimmed, "%20" as a space), then records every recognised
	// option in p_state / r_locals or applies it at once. Prints its
	// messages through the OS layer.
	static MainScanResult scan_command_line(const List<String> &p_args, MainStartupState &p_state, MainScanLocals &r_locals);
	// The display, rendering, window, audio and XR choices of setup (exposed
	// for its tests): registers their settings, validates the rendering
	// method and driver, and fills the start-up state. ERR_INVALID_PARAMETER
	// after printing its message.
	static Error setup_display_choices(MainStartupState &p_state, MainScanLocals &p_locals);
};
