#include "core/os/os.h"

#include "core/os/midi_driver.h"

#include "core/config/engine.h"
#include "core/config/project_settings.h"

#include "core/io/logger.h"
#include "core/os/memory.h"
#include "core/variant/variant.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

// Counts lines and remembers the last text; notes its own destruction.
class CountingLogger : public Logger {
public:
	std::atomic<int> *lines;
	std::atomic<int> *destroyed;
	std::string last;

	void log_message(const char *p_format, va_list p_list, bool p_err) override {
		(void)p_err;
		char buf[256];
		vsnprintf(buf, sizeof(buf), p_format, p_list);
		last = buf;
		(*lines)++;
	}
	CountingLogger(std::atomic<int> *p_lines, std::atomic<int> *p_destroyed) :
		lines(p_lines), destroyed(p_destroyed) {}
	~CountingLogger() override { (*destroyed)++; }
};

// Puts the capturing chain and the switches back whatever a test did.
class OSPrinting : public testing::Test {
protected:
	OS *os = OS::get_singleton();
	void TearDown() override {
		os->set_stdout_enabled(true);
		os->set_stderr_enabled(true);
		TestOS::get()->reset_logger();
		TestOS::get()->clear();
	}
};

TEST_F(OSPrinting, PrintsThroughTheChain) {
	ASSERT_EQ(os, TestOS::get());
	TestOS::get()->clear();
	os->print("out %d\n", 1);
	os->print_rich("rich %s\n", "two");
	os->printerr("err %s\n", "three");
	os->print_error("f", "core/x.cpp", 9, "code", "why", false, ERROR_TYPE_WARNING);
	EXPECT_EQ(TestOS::get()->take_out(), (std::vector<std::string> { "out 1", "rich two" }));
	EXPECT_EQ(TestOS::get()->take_err(), (std::vector<std::string> { "err three", "WARNING: why", "   at: f (core/x.cpp:9)" }));
}

TEST_F(OSPrinting, SwitchesDropTheirOutput) {
	TestOS::get()->clear();
	os->set_stdout_enabled(false);
	os->print("hidden\n");
	os->print_rich("hidden\n");
	os->printerr("shown\n");
	EXPECT_TRUE(TestOS::get()->take_out().empty());
	EXPECT_EQ(TestOS::get()->take_err(), std::vector<std::string> { "shown" });

	os->set_stdout_enabled(true);
	os->set_stderr_enabled(false);
	os->printerr("hidden\n");
	os->print_error("f", "file", 1, "code", "");
	os->print("shown\n");
	EXPECT_TRUE(TestOS::get()->take_err().empty());
	EXPECT_EQ(TestOS::get()->take_out(), std::vector<std::string> { "shown" });

	EXPECT_TRUE(os->is_stdout_enabled());
	EXPECT_FALSE(os->is_stderr_enabled());
	os->set_verbose_stdout(true);
	EXPECT_TRUE(os->is_stdout_verbose());
	os->set_verbose_stdout(false);
	EXPECT_FALSE(os->is_stdout_verbose());
	EXPECT_FALSE(os->is_stdout_debug_enabled());
}

TEST_F(OSPrinting, AddLoggerAppendsToTheChain) {
	std::atomic<int> lines { 0 }, destroyed { 0 };
	CountingLogger *counting = memnew(CountingLogger(&lines, &destroyed));
	TestOS::get()->clear();
	os->add_logger(counting);
	os->print("both %d\n", 7);
	EXPECT_EQ(lines, 1);
	EXPECT_EQ(counting->last, "both 7\n");
	EXPECT_EQ(TestOS::get()->take_out(), std::vector<std::string> { "both 7" });
	// Resetting the chain deletes the appended logger with it.
	TestOS::get()->reset_logger();
	EXPECT_EQ(destroyed, 1);
}

TEST_F(OSPrinting, SetLoggerDeletesThePreviousChain) {
	std::atomic<int> lines { 0 }, destroyed { 0 };
	os->_set_logger(memnew(CompositeLogger({ memnew(CountingLogger(&lines, &destroyed)), memnew(CountingLogger(&lines, &destroyed)) })));
	os->print("x\n");
	EXPECT_EQ(lines, 2);
	os->_set_logger(nullptr);
	EXPECT_EQ(destroyed, 2);

	// Without a chain output is dropped; add_logger makes a chain of one.
	os->print("dropped\n");
	os->printerr("dropped\n");
	os->print_error("f", "file", 1, "code", "");
	EXPECT_EQ(lines, 2);
	CountingLogger *only = memnew(CountingLogger(&lines, &destroyed));
	os->add_logger(only);
	os->print("alone\n");
	EXPECT_EQ(lines, 3);
	EXPECT_EQ(only->last, "alone\n");
	TestOS::get()->clear();
	EXPECT_TRUE(TestOS::get()->take_out().empty());

	// Installing the current chain again keeps it alive.
	CompositeLogger *chain = memnew(CompositeLogger({ memnew(CountingLogger(&lines, &destroyed)) }));
	os->_set_logger(chain); // Deletes the chain holding "only".
	EXPECT_EQ(destroyed, 3);
	os->_set_logger(chain);
	EXPECT_EQ(destroyed, 3);
	os->print("still here\n");
	EXPECT_EQ(lines, 4);
	TestOS::get()->reset_logger();
	EXPECT_EQ(destroyed, 4);
}

TEST_F(OSPrinting, AddingANullLoggerIsRefused) {
	ErrorCapture errors;
	os->add_logger(nullptr);
	EXPECT_TRUE(errors.contains("Parameter \"p_logger\" is null."));
}

class OSPrintingThreads : public OSPrinting {};

// Owned by a chain; only counts its destruction.
class SilentLogger : public Logger {
	std::atomic<int> *destroyed;

public:
	void log_message(const char *, va_list, bool) override {}
	explicit SilentLogger(std::atomic<int> *p_destroyed) :
		destroyed(p_destroyed) {}
	~SilentLogger() override { (*destroyed)++; }
};

TEST_F(OSPrintingThreads, ChainChangesWhileOtherThreadsPrint) {
	// Every chain holds exactly one counting logger, so every printed line is
	// counted exactly once; no printing thread may use a chain after it was
	// deleted (the sanitizers see that).
	std::atomic<int> lines { 0 }, destroyed { 0 }, created { 0 };
	os->_set_logger(memnew(CompositeLogger({ memnew(CountingLogger(&lines, &destroyed)) })));
	created++;
	constexpr int PRINTERS = 4, EACH = 2000;
	std::atomic<bool> stop { false };
	std::vector<std::thread> printers;
	for (int i = 0; i < PRINTERS; i++) {
		printers.emplace_back([&, i] {
			for (int j = 0; j < EACH; j++) {
				if (j % 2) {
					os->print("%d %d\n", i, j);
				} else {
					os->printerr("%d %d\n", i, j);
				}
			}
		});
	}
	std::thread changer([&] {
		int n = 0;
		while (!stop) {
			if (n++ % 2) {
				os->_set_logger(memnew(CompositeLogger({ memnew(CountingLogger(&lines, &destroyed)) })));
			} else {
				os->add_logger(memnew(SilentLogger(&destroyed)));
			}
			created++;
			std::this_thread::yield();
		}
	});
	for (std::thread &t : printers) {
		t.join();
	}
	stop = true;
	changer.join();
	TestOS::get()->reset_logger();
	EXPECT_EQ(destroyed, created);
	EXPECT_EQ(lines, PRINTERS * EACH);
}

} // namespace

namespace {

std::string str(const String &p_text) {
	return std::string(p_text.utf8().get_data());
}

// Restores the stand-in platform answers a test changed.
struct PlatformState {
	TestOS *os = TestOS::get();
	~PlatformState() {
		os->user_data_root = String();
		os->locale = "en";
		os->set_low_processor_usage_mode(false);
		os->set_low_processor_usage_mode_sleep_usec(10000);
		os->set_server_feature_callback(nullptr);
	}
};

TEST(OSServices, FeatureTags) {
	PlatformState state;
	struct {
		const char *feature;
		bool expected;
	} cases[] = {
		{ "windows", true }, // the platform identifier
		{ "WINDOWS", false },
		{ "Windows", false },
		{ "pc", true }, // answered by the platform
		{ "debug", true },
		{ "template", true },
		{ "template_debug", true },
		{ "single", true },
		{ "threads", true },
		{ "nothreads", false },
		{ "movie", false },
		// The architecture of this build, truthfully.
		{ "x86_64", true },
		{ "64", true },
		{ "x86_32", false },
		{ "32", false },
		{ "linux", false },
		{ "", false },
	};
	for (const auto &c : cases) {
		EXPECT_EQ(state.os->has_feature(c.feature), c.expected) << c.feature;
	}
	EXPECT_EQ(str(state.os->get_identifier()), "windows");

	state.os->set_server_feature_callback([](const String &p_feature) { return p_feature == "dedicated_server"; });
	EXPECT_TRUE(state.os->has_feature("dedicated_server"));
	EXPECT_FALSE(state.os->has_feature("other"));
	// Earlier steps win over the callback.
	state.os->set_server_feature_callback([](const String &) { return true; });
	EXPECT_FALSE(state.os->has_feature("nothreads"));
}

TEST(OSServices, SafeDirNames) {
	struct {
		const char *name;
		bool allow_paths;
		const char *expected;
	} cases[] = {
		{ "My:Game?", false, "My-Game-" },
		{ "..", false, "twodots" },
		{ ".", false, "dot" },
		{ "  ..  ", false, "twodots" },
		{ "Game...", false, "Game" },
		{ "a/b", false, "a-b" },
		{ "a\\b", false, "a-b" },
		{ "a/b", true, "a/b" },
		{ "a\\b", true, "a/b" },
		{ "a//b", true, "a/b" },
		{ "../up", true, "-/up" },
		{ "<x>|\"y\"*", false, "-x---y--" },
		{ "  spaced name  ", false, "spaced name" },
		{ "", false, "" },
		{ "...", false, "" },
	};
	for (const auto &c : cases) {
		EXPECT_EQ(str(OS::get_safe_dir_name(c.name, c.allow_paths)), c.expected) << c.name;
	}
}

TEST(OSServices, UserDataDirNaming) {
	PlatformState state;
	// The base answers "." for every name.
	EXPECT_EQ(str(state.os->get_user_data_dir()), ".");

	state.os->user_data_root = "/data";
	struct {
		const char *name;
		bool use_custom;
		const char *custom;
		const char *expected;
	} cases[] = {
		{ "", false, "", "/data/orvex/app_userdata/[unnamed project]" },
		{ "", true, "custom", "/data/orvex/app_userdata/[unnamed project]" },
		{ "My:Game", false, "", "/data/orvex/app_userdata/My-Game" },
		{ "My Game", true, "", "/data/My Game" },
		{ "My Game", true, "Studio\\Game", "/data/Studio/Game" },
		{ "My Game", true, "../../etc", "/data/-/-/etc" },
	};
	for (const auto &c : cases) {
		EXPECT_EQ(str(state.os->user_data_dir_from_settings(c.name, c.use_custom, c.custom)), c.expected) << c.name << " / " << c.custom;
	}
	// The settings at their defaults.
	EXPECT_EQ(str(state.os->get_user_data_dir()), "/data/orvex/app_userdata/[unnamed project]");
}

TEST(OSServices, LocaleLanguage) {
	PlatformState state;
	const char *cases[][2] = {
		{ "en", "en" },
		{ "en_US", "en" },
		{ "en-US", "en" },
		{ "pt_BR", "pt" },
		{ "fil_PH", "fil" },
		{ "zh_Hans_CN", "zh" },
		{ "", "" },
	};
	for (const auto &c : cases) {
		state.os->locale = c[0];
		EXPECT_EQ(str(state.os->get_locale_language()), c[1]) << c[0];
	}
}

TEST(OSServices, BaseAnswersForUnsupportedProcessAndMemoryQueries) {
	PlatformState state;
	const Dictionary info = state.os->get_memory_info();
	ASSERT_EQ(info.size(), 4);
	for (const char *key : { "physical", "free", "available", "stack" }) {
		EXPECT_EQ(int64_t(info[key]), -1) << key;
	}
	List<String> args;
	args.push_back("-c");
	EXPECT_TRUE(state.os->execute_with_pipe("/bin/sh", args).is_empty());
	// No TCP stream peers yet, so the client cannot connect: refused, and the
	// project path is left as the caller had it.
	String project = "res://keep";
	EXPECT_EQ(state.os->setup_remote_filesystem("127.0.0.1", 6010, "secret", project), ERR_UNAVAILABLE);
	EXPECT_EQ(str(project), "res://keep");
}

TEST(OSServices, FitCenteredRect) {
	const float nan = std::nanf("");
	struct {
		float w, h, iw, ih;
		float x, y, width, height;
	} cases[] = {
		{ 800, 600, 400, 400, 100, 0, 600, 600 },
		// A wide image in a wide area fills the width, not the height.
		{ 800, 600, 1920, 480, 0, 200, 800, 200 },
		{ 600, 800, 400, 400, 0, 100, 600, 600 },
		{ 600, 800, 300, 1600, 225, 0, 150, 800 },
		{ 800, 600, 800, 600, 0, 0, 800, 600 },
		// Nothing to fit: an empty rectangle at the area's centre.
		{ 800, 600, 0, 400, 400, 300, 0, 0 },
		{ 800, 600, 400, 0, 400, 300, 0, 0 },
		{ 0, 0, 400, 400, 0, 0, 0, 0 },
		{ 800, 600, -5, 400, 400, 300, 0, 0 },
		{ 800, 600, nan, 400, 400, 300, 0, 0 },
	};
	for (const auto &c : cases) {
		const OS::FittedRect r = OS::get_singleton()->fit_centered_rect(c.w, c.h, c.iw, c.ih);
		SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " " << c.iw << "x" << c.ih);
		EXPECT_FLOAT_EQ(r.x, c.x);
		EXPECT_FLOAT_EQ(r.y, c.y);
		EXPECT_FLOAT_EQ(r.width, c.width);
		EXPECT_FLOAT_EQ(r.height, c.height);
	}
}

TEST(OSServices, FrameDelay) {
	PlatformState state;
	EXPECT_EQ(state.os->get_frame_delay(true), 0u);
	// A window that cannot draw sleeps like low-processor mode.
	EXPECT_EQ(state.os->get_frame_delay(false), 10000u);
	state.os->set_low_processor_usage_mode(true);
	state.os->set_low_processor_usage_mode_sleep_usec(6000);
	EXPECT_EQ(state.os->get_frame_delay(true), 6000u);

	EXPECT_EQ(OS::compute_dynamic_delay_usec(false, 10000, true, 25), 40000u);
	EXPECT_EQ(OS::compute_dynamic_delay_usec(true, 50000, true, 25), 50000u);
	EXPECT_EQ(OS::compute_dynamic_delay_usec(false, 10000, true, 0), 0u);
	EXPECT_EQ(OS::compute_dynamic_delay_usec(false, 10000, true, -3), 0u);
	// A negative sleep setting is no sleep, not a huge one.
	EXPECT_EQ(OS::compute_dynamic_delay_usec(true, -1, true, 0), 0u);
}

TEST(OSServices, FrameTargetStaysNearTheClock) {
	struct {
		uint64_t target, now, dynamic, expected;
	} cases[] = {
		{ 10000, 10000, 10000, 10000 },
		{ 5000, 30000, 10000, 20000 },	// fell behind: pulled up
		{ 90000, 30000, 10000, 40000 }, // ran ahead: pulled down
		// At start-up the clock is below one delay: no wrap-around below 0.
		{ 0, 3000, 10000, 0 },
		{ 7000, 3000, 10000, 7000 },
		{ 50000, 3000, 10000, 13000 },
	};
	for (const auto &c : cases) {
		EXPECT_EQ(OS::next_frame_target_usec(c.target, c.now, c.dynamic), c.expected) << c.target << " " << c.now;
	}
}

TEST(OSServices, UserDataDirFollowsTheNameSettings) {
	PlatformState state;
	state.os->user_data_root = "/data";
	ProjectSettings *settings = memnew(ProjectSettings);
	EXPECT_EQ(str(state.os->get_user_data_dir()), "/data/orvex/app_userdata/[unnamed project]");
	settings->set_setting("application/config/name", "My:Game");
	EXPECT_EQ(str(state.os->get_user_data_dir()), "/data/orvex/app_userdata/My-Game");
	settings->set_setting("application/config/use_custom_user_dir", true);
	settings->set_setting("application/config/custom_user_dir_name", "Studio/Game");
	EXPECT_EQ(str(state.os->get_user_data_dir()), "/data/Studio/Game");
	// Overrides apply: "windows" is the platform's tag.
	settings->set_setting("application/config/custom_user_dir_name.windows", "Win");
	EXPECT_EQ(str(state.os->get_user_data_dir()), "/data/Win");
	memdelete(settings);
}

TEST(OSServices, FrameDelayFollowsTheEngineOptions) {
	PlatformState state;
	Engine engine;
	engine.set_frame_delay(5);
	engine.set_max_fps(25);
	EXPECT_EQ(state.os->get_frame_delay(true), 5000u + 40000u);
	const uint64_t slept = state.os->total_delay_usec;
	state.os->add_frame_delay(true, false);
	// The fixed delay, then the pacing sleep towards the next target.
	EXPECT_GE(state.os->total_delay_usec - slept, 5000u);
}

TEST(OSServices, AddFrameDelayPacesFrames) {
	PlatformState state;
	TestOS *os = state.os;
	// Nothing to pace: no sleep at all.
	const uint64_t slept = os->total_delay_usec;
	os->add_frame_delay(true, false);
	EXPECT_EQ(os->total_delay_usec, slept);

	os->set_low_processor_usage_mode(true);
	os->set_low_processor_usage_mode_sleep_usec(10000);
	// The target starts wherever earlier frames left it and reaches the
	// clock within two frames.
	for (int frame = 0; frame < 3; frame++) {
		os->advance_ticks(2500);
		os->add_frame_delay(true, false);
	}
	for (int frame = 0; frame < 4; frame++) {
		const uint64_t start = os->ticks_usec;
		os->advance_ticks(2500); // the frame's own work
		os->add_frame_delay(true, false);
		EXPECT_EQ(os->ticks_usec - start, 10000u) << frame;
	}
	// An overlong frame is not made up for by a burst of unpaced frames.
	os->advance_ticks(25000);
	os->add_frame_delay(true, false);
	for (int frame = 0; frame < 3; frame++) {
		const uint64_t start = os->ticks_usec;
		os->advance_ticks(100);
		os->add_frame_delay(true, false);
		EXPECT_GE(os->ticks_usec - start, 100u);
		EXPECT_LE(os->ticks_usec - start, 10000u);
	}
}

class OSServicesFiles : public testing::Test {
protected:
	PlatformState state;
	std::filesystem::path root;

	void SetUp() override {
		char tmpl[] = "/tmp/orvex_os_test_XXXXXX";
		ASSERT_NE(mkdtemp(tmpl), nullptr);
		root = tmpl;
	}
	void TearDown() override {
		std::error_code ec;
		std::filesystem::permissions(root, std::filesystem::perms::owner_all, ec);
		std::filesystem::remove_all(root, ec);
	}
	void set_root(const std::filesystem::path &p_path) {
		state.os->user_data_root = String(p_path.string().c_str());
	}
	std::filesystem::path user_dir() const {
		return str(state.os->get_user_data_dir());
	}
};

TEST_F(OSServicesFiles, EnsureUserDataDirCreatesParents) {
	set_root(root / "a" / "b");
	ErrorCapture errors;
	EXPECT_EQ(state.os->ensure_user_data_dir(), OK);
	EXPECT_TRUE(std::filesystem::is_directory(root / "a" / "b" / "orvex" / "app_userdata" / "[unnamed project]"));
	// Already there: nothing to do.
	EXPECT_EQ(state.os->ensure_user_data_dir(), OK);
	EXPECT_EQ(errors.count_reports(), 0u);
}

TEST_F(OSServicesFiles, LockFileCreatedAndRemoved) {
	set_root(root);
	ASSERT_EQ(state.os->ensure_user_data_dir(), OK);
	const std::filesystem::path lock = user_dir() / ".recovery_mode_lock";
	{
		std::ofstream(lock) << "stale";
	}
	EXPECT_EQ(state.os->create_lock_file(), OK);
	ASSERT_TRUE(std::filesystem::exists(lock));
	EXPECT_EQ(std::filesystem::file_size(lock), 0u);
	EXPECT_EQ(state.os->remove_lock_file(), OK);
	EXPECT_FALSE(std::filesystem::exists(lock));
	// Removing it again is no failure.
	ErrorCapture errors;
	EXPECT_EQ(state.os->remove_lock_file(), OK);
	EXPECT_EQ(errors.count_reports(), 0u);
}

TEST_F(OSServicesFiles, FailuresAreReported) {
	// A regular file where a directory should be: nothing can be made below.
	{
		std::ofstream(root / "file") << "x";
	}
	set_root(root / "file");
	ErrorCapture errors;
	EXPECT_NE(state.os->ensure_user_data_dir(), OK);
	EXPECT_TRUE(errors.contains("ERROR: Error attempting to create data dir: " + (root / "file").string() + "/orvex/app_userdata/[unnamed project]."));
	EXPECT_EQ(state.os->create_lock_file(), ERR_FILE_CANT_OPEN);
	EXPECT_TRUE(errors.contains("Cannot create the recovery-mode lock file: "));
	// The directory layer names the first part it could not make.
	EXPECT_TRUE(errors.contains("Could not create directory: '" + (root / "file").string() + "/orvex'."));
	EXPECT_EQ(errors.count_reports(), 3u);
}

TEST_F(OSServicesFiles, ShowInFileManagerOpensTheFolder) {
	std::filesystem::create_directories(root / "dir");
	{
		std::ofstream(root / "dir" / "file.txt") << "x";
	}
	const std::string dir = (root / "dir").string();
	const struct {
		std::string path;
		std::string opened;
	} cases[] = {
		{ dir + "/file.txt", "file://" + dir },
		{ "file://" + dir + "/file.txt", "file://" + dir },
		{ dir, "file://" + dir },
		{ "file://" + dir, "file://" + dir },
		{ dir + "/missing/deeper", "file://" + dir + "/missing" },
		{ "/", "file:///" },
		{ "relative", "file://" },
	};
	for (const auto &c : cases) {
		EXPECT_EQ(state.os->shell_show_in_file_manager(String(c.path.c_str()), true), OK);
		EXPECT_EQ(str(state.os->shell_opened), c.opened) << c.path;
	}
}

TEST(OSServices, MidiWithoutDriverReports) {
	ErrorCapture errors;
	EXPECT_EQ(OS::get_singleton()->get_connected_midi_inputs().size(), 0);
	EXPECT_EQ(errors.count_reports(), 1u);
	EXPECT_TRUE(errors.contains("ERROR: MIDI input isn't supported on Windows."));
	EXPECT_TRUE(errors.contains("at: get_connected_midi_inputs (core/os/os.cpp:"));
	OS::get_singleton()->open_midi_inputs();
	OS::get_singleton()->close_midi_inputs();
	EXPECT_EQ(errors.count_reports(), 3u);
	EXPECT_TRUE(errors.contains("at: open_midi_inputs (core/os/os.cpp:"));
	EXPECT_TRUE(errors.contains("at: close_midi_inputs (core/os/os.cpp:"));
}

TEST(OSServices, MidiGoesThroughTheDriver) {
	struct FakeDriver : MIDIDriver {
		int opened = 0;
		Error open() override {
			opened++;
			connected_input_names.push_back("Keys");
			connected_input_names.push_back("Pads");
			return OK;
		}
		void close() override { connected_input_names.clear(); }
	};
	ErrorCapture errors;
	{
		FakeDriver driver;
		OS *os = OS::get_singleton();
		EXPECT_EQ(os->get_connected_midi_inputs().size(), 0);
		os->open_midi_inputs();
		EXPECT_EQ(driver.opened, 1);
		const Vector<String> inputs = os->get_connected_midi_inputs();
		ASSERT_EQ(inputs.size(), 2);
		EXPECT_EQ(str(inputs[0]), "Keys");
		EXPECT_EQ(str(inputs[1]), "Pads");
		os->close_midi_inputs();
		EXPECT_EQ(os->get_connected_midi_inputs().size(), 0);
	}
	EXPECT_EQ(errors.count_reports(), 0u);
}

TEST(OSServices, CommandLineAndRunState) {
	OS *os = OS::get_singleton();
	List<String> args;
	args.push_back("--verbose");
	args.push_back("scene.tscn");
	List<String> user_args;
	user_args.push_back("level=3");
	os->set_cmdline("/opt/g\xc3\xa4me/run", args, user_args);
	EXPECT_EQ(str(os->get_executable_path()), "/opt/g\xc3\xa4me/run"); // decoded from UTF-8
	EXPECT_EQ(os->get_executable_path().length(), 13);
	ASSERT_EQ(os->get_cmdline_args().size(), 2);
	EXPECT_EQ(str(os->get_cmdline_args().front()->get()), "--verbose");
	ASSERT_EQ(os->get_cmdline_user_args().size(), 1);
	os->set_cmdline(nullptr, List<String>(), List<String>());
	EXPECT_TRUE(os->get_executable_path().is_empty());

	List<String> restart;
	restart.push_back("--a");
	restart.push_back("--b");
	os->set_restart_on_exit(true, restart);
	restart.push_back("--c");
	EXPECT_TRUE(os->is_restart_on_exit_set());
	ASSERT_EQ(os->get_restart_on_exit_arguments().size(), 2);
	EXPECT_EQ(str(os->get_restart_on_exit_arguments().back()->get()), "--b");
	os->set_restart_on_exit(false, List<String>());
	EXPECT_FALSE(os->is_restart_on_exit_set());
	EXPECT_EQ(os->get_restart_on_exit_arguments().size(), 0);

	const int processors = os->get_processor_count();
	EXPECT_GE(processors, 1);
	EXPECT_EQ(os->get_processor_count(), processors);
	EXPECT_EQ(os->get_default_thread_pool_size(), processors);

	TestOS::get()->ticks_usec = 123456789;
	EXPECT_EQ(os->get_ticks_msec(), 123456u);
}

} // namespace
