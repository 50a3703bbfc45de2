// The command-line scan, the version text, the "--test" check and the help
// text, through the test OS's captured output.
#include "main/main.h"
#include "main/main_startup_state.h"

#include "core/config/engine.h"
#include "core/os/os.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

namespace {

class CommandLineTest : public testing::Test {
protected:
	Engine *engine = nullptr;
	TestOS *os = TestOS::get();
	MainStartupState state;
	MainScanLocals locals;
	bool verbose_before = false;
	bool smoothing_before = false;
	bool debug_before = false;

	void SetUp() override {
		engine = memnew(Engine);
		verbose_before = os->is_stdout_verbose();
		smoothing_before = os->is_delta_smoothing_enabled();
		debug_before = os->is_stdout_debug_enabled();
		os->clear();
	}
	void TearDown() override {
		os->set_verbose_stdout(verbose_before);
		os->set_delta_smoothing(smoothing_before);
		os->set_debug_stdout(debug_before);
		memdelete(engine);
	}

	MainScanResult scan(std::initializer_list<const char *> p_args) {
		state = MainStartupState();
		locals = MainScanLocals();
		List<String> args;
		for (const char *arg : p_args) {
			String s;
			s.append_utf8(arg);
			args.push_back(s);
		}
		return Main::scan_command_line(args, state, locals);
	}

	std::string out() {
		std::string all;
		for (const std::string &line : os->take_out()) {
			all += line + "\n";
		}
		return all;
	}
};

std::vector<std::string> strings(const List<String> &p_list) {
	std::vector<std::string> out;
	for (const List<String>::Element *e = p_list.front(); e; e = e->next()) {
		out.push_back(e->get().utf8().get_data());
	}
	return out;
}

} // namespace

TEST_F(CommandLineTest, PlainArgumentsAndUserArguments) {
	EXPECT_EQ(scan({ "scene.txt", " --verbose ", "a%20b", "--", "--help", "x" }), MainScanResult::DONE);
	EXPECT_TRUE(os->is_stdout_verbose());
	EXPECT_EQ(strings(locals.main_arguments), (std::vector<std::string>{ "scene.txt", "a b" }));
	EXPECT_EQ(strings(locals.user_arguments), (std::vector<std::string>{ "--help", "x" }));
	EXPECT_FALSE(state.help_requested);
}

TEST_F(CommandLineTest, HelpAndVersionEndTheScan) {
	EXPECT_EQ(scan({ "--help", "--version" }), MainScanResult::HELP);
	EXPECT_TRUE(state.help_requested);
	EXPECT_EQ(out(), "");
	EXPECT_EQ(scan({ "--version", "--help" }), MainScanResult::HELP);
	EXPECT_FALSE(state.help_requested);
	EXPECT_EQ(out(), "4.6.1.stable.official\n");
	EXPECT_EQ(scan({ "/?" }), MainScanResult::HELP);
	EXPECT_TRUE(state.help_requested);
}

// Every rejection prints its message and fails the scan.
TEST_F(CommandLineTest, RejectionsPrintTheirMessage) {
	struct Case {
		std::initializer_list<const char *> args;
		const char *message;
	};
	const Case cases[] = {
		{ { "--quit-after" }, "Missing number of iterations, aborting.\n" },
		{ { "--audio-driver" }, "Missing audio driver argument, aborting.\n" },
		{ { "--audio-driver", "Pulse" }, "Unknown audio driver 'Pulse', aborting.\nValid options are 'Dummy'.\n" },
		{ { "--display-driver", "windows" }, "Unknown display driver 'windows', aborting.\nValid options are 'headless'.\n" },
		{ { "--resolution", "1280" }, "Invalid resolution '1280', it should be e.g. '1280x720'.\n" },
		{ { "--resolution", "0x720" }, "Invalid resolution '0x720', width and height must be above 0.\n" },
		{ { "--resolution", "1280x0" }, "Invalid resolution '1280x0', width and height must be above 0.\n" },
		{ { "--position", "10" }, "Invalid position '10', it should be e.g. '80,128'.\n" },
		{ { "--delta-smoothing", "Enable" }, "Delta-smoothing argument not recognized, aborting.\n" },
		{ { "--accessibility", "Auto" }, "Accessibility mode argument not recognized, aborting.\n" },
		{ { "--xr-mode", "Maybe" }, "Unknown --xr-mode argument \"maybe\", aborting.\n" },
		{ { "--wid", "0" }, "<window_id> argument for --wid <window_id> must be different then 0.\n" },
		{ { "--wid" }, "Missing <window_id> argument for --wid <window_id>.\n" },
		{ { "--embedded" }, "--embedded is only supported on macOS, aborting.\n" },
		{ { "--render-thread", "fast" }, "Unknown render thread mode, aborting.\nValid options are 'unsafe', 'safe' and 'separate'.\n" },
		{ { "--remote-debug", "localhost:6007" }, "Invalid debug host address, it should be of the form <protocol>://<host/IP>:<port>.\n" },
		{ { "--benchmark-file" }, "Missing <path> argument for --benchmark-file <path>.\n" },
		{ { "-v", "--time-scale" }, "Missing time scale argument, aborting.\n" },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(scan(c.args), MainScanResult::REJECTED) << c.message;
		EXPECT_EQ(out(), c.message);
	}
}

TEST_F(CommandLineTest, PathOverridesAreRefusedWithAReport) {
	struct Case {
		const char *arg;
		const char *report;
	};
	const Case cases[] = {
		{ "--path", "`--path` was specified on the command line" },
		{ "--main-pack", "`--main-pack` was specified on the command line" },
		{ "/games/demo/project.orvex", "`project.orvex` path was specified on the command line" },
	};
	for (const Case &c : cases) {
		ErrorCapture errors;
		EXPECT_EQ(scan({ c.arg, "value" }), MainScanResult::REJECTED);
		EXPECT_TRUE(errors.contains(c.report)) << c.arg;
		EXPECT_TRUE(errors.contains("use the `disable_path_overrides=no` SCons option")) << c.arg;
	}
}

TEST_F(CommandLineTest, ValuesAreTakenWhateverTheyLookLike) {
	EXPECT_EQ(scan({ "--max-fps", "--verbose" }), MainScanResult::DONE);
	EXPECT_EQ(state.max_fps, 0);
	EXPECT_FALSE(os->is_stdout_verbose());

	EXPECT_EQ(scan({ "--resolution", "1280x720x2", "--position", "10,20,30" }), MainScanResult::DONE);
	EXPECT_EQ(state.window_size, Vector2i(1280, 720));
	EXPECT_TRUE(state.resolution_forced);
	EXPECT_EQ(state.initial_position, Vector2(10, 20));
	EXPECT_TRUE(state.has_initial_position);

	EXPECT_EQ(scan({ "--render-thread", "unsafe" }), MainScanResult::DONE);
	EXPECT_EQ(out(), "The --render-thread unsafe option is unsupported in Orvex 4 and will be removed.\n");
	EXPECT_EQ(locals.render_thread_mode, 0);

	EXPECT_EQ(scan({ "--headless", "--display-driver", "headless", "-f", "--quit" }), MainScanResult::DONE);
	EXPECT_EQ(state.display_driver, String("headless"));
	EXPECT_EQ(locals.audio_driver, String("Dummy"));
	EXPECT_EQ(state.window_mode, 3);
	EXPECT_EQ(state.quit_after, 1);

	EXPECT_EQ(scan({ "-b", "res://a.vx:3,,res://b.vx:4", "--remote-fs", "10.0.0.2:7000" }), MainScanResult::DONE);
	EXPECT_EQ(strings(locals.breakpoints), (std::vector<std::string>{ "res://a.vx:3", "", "res://b.vx:4" }));
	EXPECT_EQ(locals.remote_fs_host, String("10.0.0.2"));
	EXPECT_EQ(locals.remote_fs_port, 7000);
	EXPECT_EQ(scan({ "--remote-fs", "fileserver" }), MainScanResult::DONE);
	EXPECT_EQ(locals.remote_fs_port, MainScanLocals::REMOTE_FS_DEFAULT_PORT);
}

TEST_F(CommandLineTest, FixedRateAndMovie) {
	struct Case {
		std::initializer_list<const char *> args;
		int32_t fixed_fps;
	};
	const Case cases[] = {
		{ { "--write-movie", "out.avi" }, 60 },
		{ { "--write-movie", "out.avi", "--fixed-fps", "30" }, 30 },
		{ { "--fixed-fps", "30", "--write-movie", "out.avi" }, 30 },
		// A rate of 0 or less counts as not given (it would make a 1/0 step).
		{ { "--fixed-fps", "0" }, -1 },
		{ { "--fixed-fps", "-5" }, -1 },
		{ { "--fixed-fps", "0", "--write-movie", "out.avi" }, 60 },
		{ { "--write-movie", "out.avi", "--fixed-fps", "0" }, 60 },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(scan(c.args), MainScanResult::DONE);
		EXPECT_EQ(state.fixed_fps, c.fixed_fps);
	}
	engine->set_write_movie_path("");
}

TEST_F(CommandLineTest, NegativeFrameDelayReadsAsNone) {
	EXPECT_EQ(scan({ "--frame-delay", "-20" }), MainScanResult::DONE);
	EXPECT_EQ(state.frame_delay, 0);
	EXPECT_EQ(scan({ "--frame-delay", "15" }), MainScanResult::DONE);
	EXPECT_EQ(state.frame_delay, 15);
}

TEST_F(CommandLineTest, DeltaSmoothingChoiceIsForcedBothWays) {
	EXPECT_EQ(scan({ "--delta-smoothing", "disable" }), MainScanResult::DONE);
	EXPECT_FALSE(os->is_delta_smoothing_enabled());
	EXPECT_TRUE(locals.delta_smoothing_forced);
	EXPECT_EQ(scan({ "--delta-smoothing", "enable" }), MainScanResult::DONE);
	EXPECT_TRUE(os->is_delta_smoothing_enabled());
	EXPECT_TRUE(locals.delta_smoothing_forced);
}

TEST_F(CommandLineTest, XrModeIgnoresLetterCase) {
	EXPECT_EQ(scan({ "--xr-mode", "ON" }), MainScanResult::DONE);
	EXPECT_EQ(scan({ "--xr-mode", "Default" }), MainScanResult::DONE);
}

TEST_F(CommandLineTest, SingleThreadedSceneIsNotAnOption) {
	EXPECT_EQ(scan({ "--single-threaded-scene" }), MainScanResult::DONE);
	EXPECT_EQ(strings(locals.main_arguments), (std::vector<std::string>{ "--single-threaded-scene" }));
}

// --- Version and the test-runner check ---------------------------------------------

TEST(MainVersion, TextAndHeader) {
	EXPECT_EQ(Main::version_text(), String("4.6.1.stable.official"));
	Engine *engine = memnew(Engine);
	TestOS *os = TestOS::get();
	os->clear();
	Main::print_start_header(false);
	EXPECT_EQ(os->take_out(), (std::vector<std::string>{ "Orvex Engine v4.6.1.stable.official - https://orvex.example" }));
	engine->set_print_header(false);
	Main::print_start_header(false);
	Main::print_start_header(true);
	EXPECT_TRUE(os->take_out().empty());
	memdelete(engine);
}

TEST(MainTestEntrypoint, RefusesTestOnlyBeforeTheSeparator) {
	struct Case {
		std::vector<const char *> args;
		int result;
	};
	const Case cases[] = {
		{ { "--test" }, 1 },
		{ { "-v", "--test" }, 1 },
		{ { "--", "--test" }, 0 },
		{ { "++", "--test" }, 0 },
		{ { "--tests" }, 0 },
		{ { "--test=1" }, 0 },
		{ {}, 0 },
	};
	for (const Case &c : cases) {
		ErrorCapture errors;
		bool need = false;
		EXPECT_EQ(Main::test_entrypoint(int(c.args.size()), const_cast<char **>(c.args.data()), need), c.result);
		EXPECT_EQ(need, c.result == 1);
		EXPECT_EQ(errors.contains("`--test` was specified on the command line, but this Orvex binary was compiled without support for unit tests."), c.result == 1);
	}
}

// --- Help ------------------------------------------------------------------------------

TEST(MainHelp, EntriesArePaddedThenColoured) {
	EXPECT_EQ(format_help_entry("--quit"), String("--quit                          "));
	EXPECT_EQ(format_help_entry("--quit-after <int>"), String("--quit-after \033[95m<int>\033[0m              "));
	EXPECT_EQ(format_help_entry("[a]"), String("\033[96m[a]\033[0m                             "));
}

TEST(MainHelp, WholeTextWithAndWithoutHeader) {
	Engine *engine = memnew(Engine);
	TestOS *os = TestOS::get();
	os->clear();
	Main::print_help("/opt/orvex/orvex");
	std::string text;
	for (const std::string &line : os->take_out()) {
		text += line + "\n";
	}
	EXPECT_NE(text.find("\033[38;5;39mOrvex Engine\033[0m v4.6.1.stable.official - \033[4mhttps://orvex.example"), std::string::npos);
	EXPECT_NE(text.find("  /opt/orvex/orvex \033[96m[options] [path to \"project.orvex\" file]\033[0m"), std::string::npos);
	EXPECT_NE(text.find("\033[1;94mD\033[0m  Available in editor builds and debug export templates only."), std::string::npos);
	EXPECT_NE(text.find("Audio driver [\"Dummy\"]."), std::string::npos);
	EXPECT_NE(text.find("Display driver (and rendering driver) [\"headless\" (\"dummy\")]."), std::string::npos);
	EXPECT_NE(text.find("no spaces (use %%20 instead)."), std::string::npos);
	// A continuation line: 32 blanks, then the grey description.
	EXPECT_NE(text.find("  \033[92m" + std::string(32, ' ') + "   \033[0m  \033[90m<file> path should be absolute"), std::string::npos);
	for (const char *heading : { "Usage", "General options", "Run options", "Display options", "Debug options" }) {
		EXPECT_NE(text.find(std::string("\033[1;93m") + heading + ":\033[0m"), std::string::npos) << heading;
	}

	engine->set_print_header(false);
	Main::print_help("orvex");
	std::string quiet;
	for (const std::string &line : os->take_out()) {
		quiet += line + "\n";
	}
	EXPECT_EQ(quiet.find("\033[38;5;39m"), std::string::npos);
	EXPECT_NE(quiet.find("General options"), std::string::npos);
	memdelete(engine);
}
