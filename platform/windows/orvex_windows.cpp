#include "platform/windows/orvex_windows.h"

#include "main/main.h"
#include "platform/windows/os_windows.h"

#include <clocale>
#include <cstdio>
#include <cstring>

char *wide_to_utf8(LPCWSTR p_wide) {
	String text;
	if (p_wide) {
		text.append_utf16(p_wide);
	}
	const CharString bytes = text.utf8();
	const int n = bytes.length();
	char *out = new char[n + 1];
	memcpy(out, bytes.get_data(), size_t(n));
	out[n] = 0;
	return out;
}

int wide_main(int p_argc, LPWSTR *p_wargv) {
	OS_Windows os(nullptr);

	setlocale(LC_CTYPE, "");

	char **argv_utf8 = new char *[p_argc];
	for (int i = 0; i < p_argc; ++i) {
		argv_utf8[i] = wide_to_utf8(p_wargv[i]);
	}

	auto free_arguments = [&]() {
		for (int i = 0; i < p_argc; ++i) {
			delete[] argv_utf8[i];
		}
		delete[] argv_utf8;
	};

	// The argument array is freed on every path (the test-runner path
	// included: the process ends right after, but nothing is left behind).
	bool tests_need_run = false;
	const int test_result = Main::test_entrypoint(p_argc, argv_utf8, tests_need_run);
	if (tests_need_run) {
		free_arguments();
		return test_result;
	}

	const Error err = Main::setup(argv_utf8[0], p_argc - 1, &argv_utf8[1], true);
	if (err != OK) {
		free_arguments();
		return err == ERR_HELP ? 0 : 1;
	}

	if (Main::start() != 0) {
		os.set_exit_code(1);
	} else {
		os.run();
	}
	Main::cleanup(false);

	free_arguments();
	return os.get_exit_code();
}

int command_line_main() {
	int argc = 0;
	LPWSTR *wargv = CommandLineToArgvW(GetCommandLineW(), &argc);
	if (!wargv) {
		printf("CommandLineToArgvW failed\n");
		return 0;
	}
	const int result = wide_main(argc, wargv);
	LocalFree(wargv);
	return result;
}
