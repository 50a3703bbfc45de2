#include "platform/windows/os_windows.h"

#include "core/io/logger.h"
#include "drivers/windows/file_access_windows.h"
#include "platform/windows/windows_terminal_logger.h"
#include "servers/text/text_server.h"
#include "tests/support/test_os.h"

#include <csignal>
#include <filesystem>
#include <fstream>
#include <ctime>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

std::string str(const String &p_s) {
	const CharString c = p_s.utf8();
	return std::string(c.get_data(), size_t(c.length()));
}

String u8(const std::string &p_text) {
	String s;
	s.append_utf8(p_text.c_str(), int(p_text.size()));
	return s;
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

// --- System fonts (found through the stand-in's font services over the
// machine's installed fonts: the DejaVu families of the test machines) ------

TEST_F(OSWindowsTest, SystemFontsListEveryInstalledFamilyOnce) {
	EXPECT_TRUE(os->check_platform_feature("system_fonts"));
	const Vector<String> families = os->get_system_fonts();
	ASSERT_FALSE(families.is_empty());
	int dejavu_sans = 0;
	for (int i = 0; i < families.size(); i++) {
		dejavu_sans += families[i] == "DejaVu Sans" ? 1 : 0;
	}
	EXPECT_EQ(dejavu_sans, 1);
}

TEST_F(OSWindowsTest, FontPathsFollowFamilyWeightStretchAndSlant) {
	struct Case {
		const char *family;
		int weight;
		int stretch;
		bool italic;
		const char *file; // Empty: not found.
	};
	const Case cases[] = {
		{ "DejaVu Sans", 400, 100, false, "DejaVuSans.ttf" },
		{ "dejavu sans", 400, 100, false, "DejaVuSans.ttf" }, // Family names ignore case.
		{ "DejaVu Sans", 700, 100, false, "DejaVuSans-Bold.ttf" },
		{ "DejaVu Sans", 400, 100, true, "DejaVuSans-Oblique.ttf" }, // Oblique serves italic.
		{ "DejaVu Sans", 700, 100, true, "DejaVuSans-BoldOblique.ttf" },
		{ "DejaVu Sans", 400, 75, false, "DejaVuSansCondensed.ttf" },
		{ "DejaVu Serif", 400, 100, true, "DejaVuSerif-Italic.ttf" },
		{ "No Such Family", 400, 100, false, "" },
		{ "DejaVu Sans Bold", 400, 100, false, "" },
	};
	for (const Case &c : cases) {
		const String path = os->get_system_font_path(c.family, c.weight, c.stretch, c.italic);
		if (!*c.file) {
			EXPECT_TRUE(path.is_empty()) << c.family;
			continue;
		}
		EXPECT_EQ(str(path.get_file()), c.file) << c.family << " " << c.weight << " " << c.stretch << " " << c.italic;
		EXPECT_TRUE(path.is_absolute_path());
		EXPECT_EQ(path.find("\\"), -1);
		EXPECT_TRUE(std::filesystem::exists(str(path)));
	}
	// A generic family stands for its fixed family, missing here.
	EXPECT_TRUE(os->get_system_font_path("MONOSPACE", 400, 100, false).is_empty());
}

TEST(OSWindowsFontMappingTest, WeightsAndStretchesMapAtTheirBounds) {
	struct Case {
		int in;
		int out;
	};
	for (const Case c : { Case{ 0, 100 }, Case{ 149, 100 }, Case{ 150, 200 }, Case{ 324, 300 }, Case{ 349, 350 }, Case{ 400, 400 }, Case{ 924, 900 }, Case{ 925, 950 }, Case{ 2000, 950 } }) {
		EXPECT_EQ(OS_Windows::font_weight_to_dwrite(c.in), c.out) << c.in;
	}
	for (const Case c : { Case{ 0, 1 }, Case{ 55, 1 }, Case{ 56, 2 }, Case{ 100, 5 }, Case{ 106, 6 }, Case{ 161, 8 }, Case{ 162, 9 } }) {
		EXPECT_EQ(OS_Windows::font_stretch_to_dwrite(c.in), c.out) << c.in;
	}
}

TEST_F(OSWindowsTest, FallbackFontsCoverTheStartOfTheText) {
	// Without a text server nothing is looked up.
	EXPECT_TRUE(os->get_system_font_path_for_text("DejaVu Serif", "abc", "en", "", 400, 100, false).is_empty());
	TextServerManager *text_servers = memnew(TextServerManager);
	const Vector<String> serif = os->get_system_font_path_for_text("DejaVu Serif", "abc", "en", "", 400, 100, false);
	ASSERT_EQ(serif.size(), 1);
	EXPECT_TRUE(serif[0].get_file().begins_with("DejaVuSerif"));
	// A family that is not installed falls back to one that has the text.
	const Vector<String> other = os->get_system_font_path_for_text("No Such Family", "abc", "en", "", 400, 100, false);
	ASSERT_EQ(other.size(), 1);
	EXPECT_TRUE(std::filesystem::exists(str(other[0])));
	// No installed font has a private-use character.
	EXPECT_TRUE(os->get_system_font_path_for_text("DejaVu Sans", u8("\xEF\xA3\xBF"), "en", "", 400, 100, false).is_empty());
	memdelete(text_servers);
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
		// As "kill -SEGV" from outside does.
		kill(getpid(), SIGSEGV);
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

TEST_F(OSWindowsTest, CodePagesByName) {
	const Vector<uint8_t> ascii = os->string_to_multibyte("US-ASCII", "abc");
	ASSERT_EQ(ascii.size(), 4);
	EXPECT_EQ(ascii[0], 'a');
	EXPECT_EQ(ascii[2], 'c');
	EXPECT_EQ(ascii[3], 0);
	for (const char *name : { "utf-8", "UTF-8", "Utf-8" }) {
		const Vector<uint8_t> bytes = os->string_to_multibyte(name, u8("é"));
		ASSERT_EQ(bytes.size(), 3) << name;
		EXPECT_EQ(bytes[0], 0xC3);
	}
	const Vector<uint8_t> latin = os->string_to_multibyte("windows-1252", u8("é€"));
	ASSERT_EQ(latin.size(), 3);
	EXPECT_EQ(latin[0], 0xE9);
	EXPECT_EQ(latin[1], 0x80);
	// The encoded terminator decodes too, after the text.
	EXPECT_EQ(str(os->multibyte_to_string("WINDOWS-1252", latin)).rfind("\xC3\xA9\xE2\x82\xAC", 0), 0u);
	const Vector<uint8_t> sjis = os->string_to_multibyte("shift_jis", u8("日本"));
	EXPECT_EQ(str(os->multibyte_to_string("SHIFT_JIS", sjis)).rfind("日本", 0), 0u);
	EXPECT_EQ(sjis.size(), 5);

	StdRedirect err(STD_ERROR_HANDLE);
	EXPECT_TRUE(os->string_to_multibyte("no-such-page", "x").is_empty());
	EXPECT_TRUE(os->string_to_multibyte("UTF-8", "").is_empty());
	EXPECT_TRUE(os->multibyte_to_string("UTF-8", Vector<uint8_t>()).is_empty());
	const std::string text = err.text();
	EXPECT_NE(text.find("Conversion failed: Unknown encoding"), std::string::npos) << text;
	EXPECT_NE(text.find("Conversion failed: Error 87: The parameter is incorrect."), std::string::npos) << text;
}

TEST_F(OSWindowsTest, MemoryAndEmbeddedPack) {
	const Dictionary info = os->get_memory_info();
	EXPECT_GT(int64_t(info["physical"]), 0);
	EXPECT_GT(int64_t(info["available"]), 0);
	EXPECT_GT(int64_t(info["stack"]), 0);
	const String id = os->get_unique_id();
	if (std::filesystem::exists("/etc/machine-id")) {
		EXPECT_EQ(id.length(), 38);
		EXPECT_TRUE(id.begins_with("{") && id.ends_with("}"));
		EXPECT_EQ(id, os->get_unique_id());
	}
	// The test executable carries no pack.
	EXPECT_EQ(os->get_embedded_pack_offset(), 0u);
	EXPECT_EQ(find_pack_section_offset("/nonexistent"), 0u);
	// A copy with a "pck" section added answers that section's offset.
	char tmpl[] = "/tmp/orvex_pck_XXXXXX";
	ASSERT_NE(mkdtemp(tmpl), nullptr);
	const std::string dirname = tmpl;
	FILE *pack = fopen((dirname + "/data.pck").c_str(), "wb");
	fputs("ORVEXPACKDATA", pack);
	fclose(pack);
	const std::string cmd = "objcopy --add-section pck='" + dirname + "/data.pck' /bin/true '" + dirname + "/game' 2>/dev/null";
	if (system(cmd.c_str()) == 0) {
		const uint64_t offset = find_pack_section_offset(u8((dirname + "/game").c_str()));
		ASSERT_GT(offset, 0u);
		FILE *game = fopen((dirname + "/game").c_str(), "rb");
		char magic[5] = {};
		fseek(game, long(offset), SEEK_SET);
		EXPECT_EQ(fread(magic, 1, 5, game), 5u);
		fclose(game);
		EXPECT_EQ(std::string(magic, 5), "ORVEX");
	}
	EXPECT_EQ(find_pack_section_offset(u8((dirname + "/data.pck").c_str())), 0u);
	std::string rm = "rm -rf '" + dirname + "'";
	EXPECT_EQ(system(rm.c_str()), 0);
}

TEST_F(OSWindowsTest, NativeLibraries) {
	const String library = u8(ORVEX_TEST_EXTENSION_LIBRARY);
	void *handle = nullptr;
	String resolved;
	OS::DynamicLibraryOptions options;
	options.resolved_path = &resolved;
	ASSERT_EQ(os->open_dynamic_library(library, handle, &options), OK);
	EXPECT_EQ(resolved, library);
	void *symbol = nullptr;
	EXPECT_EQ(os->get_dynamic_library_symbol_handle(handle, "test_extension_entry", symbol), OK);
	EXPECT_NE(symbol, nullptr);
	EXPECT_EQ(os->get_dynamic_library_symbol_handle(handle, "no_such_symbol", symbol, true), ERR_CANT_RESOLVE);
	EXPECT_EQ(os->close_dynamic_library(handle), OK);

	// From a hidden temporary copy beside it, deleted when closed.
	const std::string copy = str(library.get_base_dir().path_join("~" + library.get_file()));
	OS::DynamicLibraryOptions temp;
	temp.generate_temp_files = true;
	ASSERT_EQ(os->open_dynamic_library(library, handle, &temp), OK);
	EXPECT_TRUE(std::filesystem::exists(copy));
	EXPECT_TRUE(FileAccess::get_hidden_attribute(u8(copy)));
	EXPECT_EQ(os->close_dynamic_library(handle), OK);
	EXPECT_FALSE(std::filesystem::exists(copy));

	StdRedirect err(STD_ERROR_HANDLE);
	EXPECT_EQ(os->open_dynamic_library("/nonexistent/lib.so", handle), ERR_FILE_NOT_FOUND);
	ASSERT_EQ(os->open_dynamic_library(library, handle), OK);
	EXPECT_EQ(os->get_dynamic_library_symbol_handle(handle, "no_such_symbol", symbol), ERR_CANT_RESOLVE);
	os->close_dynamic_library(handle);
	const std::string text = err.text();
	EXPECT_NE(text.find("Can't resolve symbol no_such_symbol, error: \"Error 127: The specified procedure could not be found.\"."), std::string::npos) << text;
}

TEST_F(OSWindowsTest, ShellAndUserFolders) {
	EXPECT_EQ(os->shell_open("/nonexistent/file.txt"), ERR_FILE_NOT_FOUND);
	EXPECT_EQ(os->shell_open("file:///nonexistent/file.txt"), ERR_FILE_NOT_FOUND);
	EXPECT_EQ(os->shell_show_in_file_manager("/nonexistent/dir/file.txt", false), ERR_FILE_NOT_FOUND);

	char tmpl[] = "/tmp/orvex_home_XXXXXX";
	ASSERT_NE(mkdtemp(tmpl), nullptr);
	const std::string home = tmpl;
	std::filesystem::create_directories(home + "/.config");
	FILE *dirs = fopen((home + "/.config/user-dirs.dirs").c_str(), "w");
	fputs("XDG_PICTURES_DIR=\"$HOME/Bilder\"\n", dirs);
	fclose(dirs);
	const char *saved = getenv("HOME");
	const std::string saved_home = saved ? saved : "";
	setenv("HOME", home.c_str(), 1);
	// The folder numbers of the script-facing OS class.
	enum { DESKTOP = 0, DCIM = 1, MUSIC = 5, PICTURES = 6, RINGTONES = 7 };
	EXPECT_EQ(str(os->get_system_dir(PICTURES, false)), home + "/Bilder");
	EXPECT_EQ(os->get_system_dir(DCIM, false), os->get_system_dir(PICTURES, false));
	EXPECT_EQ(str(os->get_system_dir(DESKTOP, false)), home + "/Desktop");
	EXPECT_EQ(os->get_system_dir(RINGTONES, false), os->get_system_dir(MUSIC, false));
	// The trash keeps the file and a record of where it came from.
	FILE *doomed = fopen((home + "/doomed.txt").c_str(), "w");
	fputs("x", doomed);
	fclose(doomed);
	const char *saved_data = getenv("XDG_DATA_HOME");
	const std::string saved_data_value = saved_data ? saved_data : "";
	unsetenv("XDG_DATA_HOME");
	EXPECT_EQ(os->move_to_trash(u8(home + "/doomed.txt")), OK);
	EXPECT_FALSE(std::filesystem::exists(home + "/doomed.txt"));
	EXPECT_TRUE(std::filesystem::exists(home + "/.local/share/Trash/files/doomed.txt"));
	std::ifstream record(home + "/.local/share/Trash/info/doomed.txt.trashinfo");
	std::string first_line, path_line;
	std::getline(record, first_line);
	std::getline(record, path_line);
	EXPECT_EQ(first_line, "[Trash Info]");
	EXPECT_EQ(path_line, "Path=" + home + "/doomed.txt");
	{
		StdRedirect err(STD_ERROR_HANDLE);
		EXPECT_EQ(os->move_to_trash(u8(home + "/missing.txt")), FAILED);
		EXPECT_NE(err.text().find("SHFileOperation error: 2"), std::string::npos);
	}
	if (saved_data) {
		setenv("XDG_DATA_HOME", saved_data_value.c_str(), 1);
	}
	if (saved) {
		setenv("HOME", saved_home.c_str(), 1);
	}
	std::filesystem::remove_all(home);
	StdRedirect err(STD_ERROR_HANDLE);
	EXPECT_TRUE(os->get_system_dir(99, false).is_empty());
}

TEST_F(OSWindowsTest, RootCertificatesAsPEM) {
	std::ifstream bundle("/etc/ssl/certs/ca-certificates.crt");
	if (!bundle) {
		GTEST_SKIP() << "no CA bundle on this machine";
	}
	// The bundle's certificate blocks, re-encoded line for line.
	std::string expected;
	std::string line;
	bool inside = false;
	while (std::getline(bundle, line)) {
		if (line.rfind("-----BEGIN CERTIFICATE-----", 0) == 0) {
			inside = true;
		}
		if (inside) {
			expected += line + "\n";
		}
		if (line.rfind("-----END CERTIFICATE-----", 0) == 0) {
			inside = false;
		}
	}
	const std::string certs = str(os->get_system_ca_certificates());
	ASSERT_FALSE(certs.empty());
	EXPECT_EQ(certs, expected);
}

TEST_F(OSWindowsTest, LocaleFromTheInterfaceLanguage) {
	const char *saved = getenv("LC_ALL");
	const std::string saved_value = saved ? saved : "";
	const struct {
		const char *env;
		const char *locale;
	} cases[] = {
		{ "fr_FR.UTF-8", "fr_FR" },
		{ "pt_BR", "pt_BR" },
		{ "zh_TW.UTF-8", "zh_TW" },
		{ "id_ID.UTF-8", "in_ID" },
		{ "he_IL", "iw_IL" },
		{ "nn_NO", "no_NO_NY" },
		{ "es_US", "es_US" },
		// No regional row: the language's neutral row.
		{ "lt_LT", "lt" },
		{ "sr_RS", "sr" },
		// An unknown language: English.
		{ "xx_YY", "en_US" },
	};
	for (const auto &c : cases) {
		setenv("LC_ALL", c.env, 1);
		EXPECT_EQ(str(os->get_locale()), c.locale) << c.env;
	}
	if (saved) {
		setenv("LC_ALL", saved_value.c_str(), 1);
	} else {
		unsetenv("LC_ALL");
	}
}
