#include "platform/windows/os_windows.h"

#include "core/io/logger.h"
#include "drivers/windows/file_access_windows.h"
#include "platform/windows/windows_terminal_logger.h"
#include "tests/support/test_os.h"

#include <csignal>
#include <ctime>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

std::string str(const String &p_s) {
	return p_s.utf8().get_data();
}

List<String> args(std::initializer_list<const char *> p_args) {
	List<String> list;
	for (const char *a : p_args) {
		String s;
		s.append_utf8(a);
		list.push_back(s);
	}
	return list;
}

// Everything a handle's write end received, once the write end is closed.
std::string drain(HANDLE p_read) {
	std::string out;
	char buf[4096];
	DWORD n = 0;
	while (ReadFile(p_read, buf, sizeof(buf), &n, nullptr) && n > 0) {
		out.append(buf, n);
	}
	return out;
}

// A standard handle pointed at a pipe while it lives; text() ends the
// redirection and answers what was written.
class StdRedirect {
	DWORD which;
	HANDLE saved;
	HANDLE read_end = nullptr;
	HANDLE write_end = nullptr;

public:
	explicit StdRedirect(DWORD p_which) :
			which(p_which), saved(GetStdHandle(p_which)) {
		CreatePipe(&read_end, &write_end, nullptr, 0);
		SetStdHandle(which, write_end);
	}
	std::string text() {
		SetStdHandle(which, saved);
		if (write_end) {
			CloseHandle(write_end);
			write_end = nullptr;
		}
		return drain(read_end);
	}
	~StdRedirect() {
		text();
		CloseHandle(read_end);
	}
};

// An OS_Windows as the OS for one test; the test OS is back afterwards.
class OSWindowsTest : public ::testing::Test {
protected:
	TestOS *test_os = nullptr;
	OS_Windows *os = nullptr;

	void SetUp() override {
		test_os = TestOS::get();
		os = memnew(OS_Windows(nullptr));
		os->initialize();
		os->disable_crash_handler();
	}
	void TearDown() override {
		os->finalize();
		os->finalize_core();
		memdelete(os);
		test_os->make_current();
		// The test run's own file layer, as its start-up set it.
		FileAccessWindows::initialize();
	}
};

struct ChildResult {
	int status = 0;
	std::string err;
};

// Runs p_body in a forked child with its standard error captured.
template <typename F>
ChildResult run_child(F p_body) {
	int fds[2];
	EXPECT_EQ(pipe(fds), 0);
	const pid_t pid = fork();
	if (pid == 0) {
		dup2(fds[1], 2);
		close(fds[0]);
		p_body();
		_exit(0);
	}
	close(fds[1]);
	ChildResult r;
	char buf[4096];
	ssize_t n;
	while ((n = read(fds[0], buf, sizeof(buf))) > 0) {
		r.err.append(buf, size_t(n));
	}
	close(fds[0]);
	waitpid(pid, &r.status, 0);
	return r;
}

} // namespace

TEST_F(OSWindowsTest, IsTheOSAndNamesItself) {
	EXPECT_EQ(OS::get_singleton(), os);
	EXPECT_EQ(str(os->get_name()), "Windows");
	EXPECT_EQ(str(os->get_distribution_name()), "Windows");
	EXPECT_TRUE(os->check_platform_feature("pc"));
	EXPECT_FALSE(os->check_platform_feature("PC"));
	EXPECT_EQ(os->get_process_id(), int(getpid()));
	EXPECT_TRUE(os->is_process_running(os->get_process_id()));
	EXPECT_EQ(os->get_process_exit_code(os->get_process_id()), -1);
	EXPECT_EQ(str(os->get_engine_dir_name()), "Orvex");
	EXPECT_EQ(os->get_executable_path().find_char('\\'), -1);
	// Without a main loop the run returns at once.
	os->run();
	os->delete_main_loop();
	os->delete_main_loop();
	EXPECT_EQ(os->get_main_loop(), nullptr);
}

TEST_F(OSWindowsTest, ClockAndDate) {
	const uint64_t a = os->get_ticks_usec();
	os->delay_usec(0);
	const uint64_t b = os->get_ticks_usec();
	EXPECT_GE(b, a + 1000);
	const double now = double(time(nullptr));
	EXPECT_NEAR(os->get_unix_time(), now, 2.0);
	const OS::DateTime utc = os->get_datetime(true);
	EXPECT_FALSE(utc.dst);
	EXPECT_GE(utc.year, 2024);
	EXPECT_GE(utc.month, 1);
	EXPECT_LE(utc.month, 12);
}

TEST_F(OSWindowsTest, ExecuteCollectsOutputInLines) {
	String out;
	int code = -1;
	ASSERT_EQ(os->execute("/bin/sh", args({ "-c", "printf 'a\\nb\\n'; printf c; echo err >&2; exit 7" }), &out, &code), OK);
	EXPECT_EQ(str(out), "a\nb\nc");
	EXPECT_EQ(code, 7);
	out = String();
	ASSERT_EQ(os->execute("/bin/sh", args({ "-c", "echo out; echo err >&2" }), &out, nullptr, true), OK);
	EXPECT_EQ(str(out), "out\nerr\n");
	// Without an output text the child still runs to its end.
	code = -1;
	ASSERT_EQ(os->execute("/bin/sh", args({ "-c", "exit 3" }), nullptr, &code), OK);
	EXPECT_EQ(code, 3);
}

TEST_F(OSWindowsTest, ArgumentsArriveWhole) {
	String out;
	// Blanks, quotes, backslashes, shell characters and empty arguments each
	// stay one argument, and nothing is run by a shell on the way.
	ASSERT_EQ(os->execute("/bin/sh", args({ "-c", "for a in \"$@\"; do printf '[%s]' \"$a\"; done", "sh", "two words", "quo\"te", "back\\\\slash\\", "", "a;b&c|$(x)", "plain" }), &out), OK);
	EXPECT_EQ(str(out), "[two words][quo\"te][back\\\\slash\\][][a;b&c|$(x)][plain]");
}

TEST_F(OSWindowsTest, QuotingTable) {
	const struct {
		const char *in;
		const char *out;
	} cases[] = {
		{ "plain.txt", "plain.txt" },
		{ "two words", "\"two words\"" },
		{ "a,b", "\"a,b\"" },
		{ "q\"x", "\"q\\\"x\"" },
		{ "dir\\", "dir\\" },
		{ "my dir\\", "\"my dir\\\\\"" },
		{ "", "\"\"" },
	};
	for (const auto &c : cases) {
		const String quoted = quote_argument_if_needed(String(c.in));
		EXPECT_EQ(str(quoted), c.out) << c.in;
		// The split gives the argument back.
		int count = 0;
		LPWSTR *argv = CommandLineToArgvW(("prog " + quoted).utf16().get_data(), &count);
		ASSERT_EQ(count, 2) << c.in;
		String back;
		back.append_utf16(argv[1]);
		EXPECT_EQ(str(back), c.in);
		LocalFree(argv);
	}
}

TEST_F(OSWindowsTest, MissingProgramCannotFork) {
	StdRedirect err(STD_ERROR_HANDLE);
	EXPECT_EQ(os->execute("/nonexistent/prog", args({ "x y" })), ERR_CANT_FORK);
	EXPECT_EQ(os->create_process("/nonexistent/prog", List<String>()), ERR_CANT_FORK);
	const std::string text = err.text();
	EXPECT_NE(text.find("Could not create child process: \\nonexistent\\prog \"x y\""), std::string::npos) << text;
}

TEST_F(OSWindowsTest, ChildProcessTable) {
	OS::ProcessID sleeper = 0;
	ASSERT_EQ(os->create_process("/bin/sleep", args({ "30" }), &sleeper), OK);
	EXPECT_TRUE(os->is_process_running(sleeper));
	EXPECT_EQ(os->get_process_exit_code(sleeper), -1);
	EXPECT_EQ(os->kill(sleeper), OK);
	EXPECT_FALSE(os->is_process_running(sleeper));

	OS::ProcessID child = 0;
	ASSERT_EQ(os->create_process("/bin/sh", args({ "-c", "exit 7" }), &child), OK);
	for (int i = 0; i < 5000 && os->is_process_running(child); i++) {
		os->delay_usec(1000);
	}
	EXPECT_FALSE(os->is_process_running(child));
	EXPECT_EQ(os->get_process_exit_code(child), 7);
	EXPECT_EQ(os->get_process_exit_code(child), 7);
	EXPECT_EQ(os->get_process_exit_code(123456789), -1);
	EXPECT_EQ(os->kill(999999999), FAILED);
}

TEST_F(OSWindowsTest, Environment) {
	os->set_environment("ORVEX_T_VAR", "value");
	EXPECT_TRUE(os->has_environment("ORVEX_T_VAR"));
	EXPECT_EQ(str(os->get_environment("ORVEX_T_VAR")), "value");
	os->set_environment("ORVEX_T_VAR", "");
	EXPECT_TRUE(os->has_environment("ORVEX_T_VAR"));
	EXPECT_EQ(str(os->get_environment("ORVEX_T_VAR")), "");
	os->unset_environment("ORVEX_T_VAR");
	EXPECT_FALSE(os->has_environment("ORVEX_T_VAR"));
	EXPECT_EQ(str(os->get_environment("ORVEX_T_VAR")), "");

	StdRedirect err(STD_ERROR_HANDLE);
	os->set_environment("A=B", "x");
	os->set_environment("", "x");
	os->set_environment("LONGV", String("x").repeat(32761));
	EXPECT_FALSE(os->has_environment("A"));
	EXPECT_FALSE(os->has_environment("LONGV"));
	const std::string text = err.text();
	EXPECT_NE(text.find("Invalid environment variable name 'A=B', cannot be empty or include '='."), std::string::npos);
	EXPECT_NE(text.find("Invalid definition for environment variable 'LONGV', cannot exceed 32767 characters."), std::string::npos);
}

TEST_F(OSWindowsTest, UserDataUnderAppData) {
	const bool had = os->has_environment("APPDATA");
	const String saved = os->get_environment("APPDATA");
	os->set_environment("APPDATA", "C:\\Users\\u\\AppData\\Roaming");
	EXPECT_EQ(str(os->get_config_dir()), "C:/Users/u/AppData/Roaming");
	EXPECT_EQ(str(os->get_data_dir()), "C:/Users/u/AppData/Roaming");
	EXPECT_EQ(str(os->get_user_data_dir()), "C:/Users/u/AppData/Roaming/Orvex/app_userdata/[unnamed project]");
	os->unset_environment("APPDATA");
	EXPECT_EQ(str(os->get_config_dir()), ".");
	if (had) {
		os->set_environment("APPDATA", saved);
	}
	const String temp = os->get_temp_dir();
	EXPECT_FALSE(temp.ends_with("/"));
	EXPECT_EQ(temp.find_char('\\'), -1);
}

TEST_F(OSWindowsTest, NativeLongPaths) {
	const String long_rel = String("d").repeat(300);
	const String native = to_native_long_path(long_rel);
	EXPECT_TRUE(native.begins_with("\\\\?\\"));
	EXPECT_EQ(native.find_char('/'), -1);
	EXPECT_FALSE(to_native_long_path("//server/" + long_rel).begins_with("\\\\?\\"));
	EXPECT_EQ(str(to_native_long_path("/a/./b/../c")), "\\a\\c");
}

TEST_F(OSWindowsTest, StandardStreams) {
	{
		StdRedirect out(STD_OUTPUT_HANDLE);
		EXPECT_EQ(os->get_stdout_type(), OS::STD_HANDLE_PIPE);
	}
	HANDLE saved = GetStdHandle(STD_INPUT_HANDLE);
	HANDLE r, w;
	ASSERT_TRUE(CreatePipe(&r, &w, nullptr, 0));
	const char input[] = "a\r\nb\r\n\r\n";
	DWORD written = 0;
	WriteFile(w, input, DWORD(strlen(input)), &written, nullptr);
	SetStdHandle(STD_INPUT_HANDLE, r);
	EXPECT_EQ(os->get_stdin_type(), OS::STD_HANDLE_PIPE);
	EXPECT_EQ(str(os->read_string_from_stdin(1024)), "a\nb");
	WriteFile(w, "0123456789", 10, &written, nullptr);
	EXPECT_EQ(os->read_buffer_from_stdin(1024).size(), 10);
	SetStdHandle(STD_INPUT_HANDLE, saved);
	CloseHandle(r);
	CloseHandle(w);
	EXPECT_EQ(str(OS_Windows::format_error_message(2)), "Error 2: The system cannot find the file specified.");
	uint8_t buf[16] = {};
	EXPECT_EQ(os->get_entropy(buf, 16), OK);
}

TEST(WindowsTerminalLogger, LinesEndInCRLF) {
	WindowsTerminalLogger logger;
	StdRedirect out(STD_OUTPUT_HANDLE);
	logger.log_printf("one\r\ntwo\nthree");
	logger.log_printf("%s", "");
	std::string big(1500, 'x');
	logger.log_printf("%s\n", big.c_str());
	EXPECT_EQ(out.text(), "one\r\ntwo\r\nthree" + big + "\r\n");
}

TEST(WindowsTerminalLogger, RedirectedErrorsArePlain) {
	WindowsTerminalLogger logger;
	StdRedirect out(STD_OUTPUT_HANDLE);
	StdRedirect err(STD_ERROR_HANDLE);
	logger.log_error("func", "file.cpp", 12, "code", "the rationale");
	logger.log_error("func", "file.cpp", 13, "code text", "", false, ERROR_TYPE_WARNING);
	EXPECT_EQ(err.text(), "ERROR: the rationale\r\n   at: func (file.cpp:12)\r\nWARNING: code text\r\n   at: func (file.cpp:13)\r\n");
	EXPECT_EQ(out.text(), "");
}

TEST(CrashHandler, ReportsTheSignalAndTheBacktrace) {
	TestOS *test_os = TestOS::get();
	(void)test_os;
	const ChildResult r = run_child([] {
		OS_Windows *os = memnew(OS_Windows(nullptr));
		os->initialize();
		volatile int *null_pointer = nullptr;
		*null_pointer = 1;
	});
	ASSERT_TRUE(WIFSIGNALED(r.status)) << r.err;
	EXPECT_EQ(WTERMSIG(r.status), SIGSEGV);
	EXPECT_NE(r.err.find("CrashHandlerException: Program crashed with signal 11"), std::string::npos) << r.err;
	EXPECT_NE(r.err.find("Engine version: Orvex Engine v4.6.1.stable.official"), std::string::npos) << r.err;
	EXPECT_NE(r.err.find("Dumping the backtrace. "), std::string::npos) << r.err;
	EXPECT_NE(r.err.find("[1] "), std::string::npos) << r.err;
	EXPECT_NE(r.err.find("-- END OF C++ BACKTRACE --"), std::string::npos) << r.err;
	EXPECT_NE(r.err.find(std::string(64, '=')), std::string::npos) << r.err;
}

TEST(CrashHandler, DisabledLeavesTheDefaultAction) {
	const ChildResult r = run_child([] {
		OS_Windows *os = memnew(OS_Windows(nullptr));
		os->initialize();
		os->disable_crash_handler();
		os->disable_crash_handler();
		raise(SIGFPE);
	});
	ASSERT_TRUE(WIFSIGNALED(r.status));
	EXPECT_EQ(WTERMSIG(r.status), SIGFPE);
	EXPECT_EQ(r.err.find("CrashHandlerException"), std::string::npos) << r.err;
}
