// The start-up phases run whole, each in a child process (a death test), as
// the program entry runs them: "--test" check, setup, start, the frame loop
// and the shutdown. The child first tears down what the test main set up so
// that setup starts from a bare OS layer, and echoes its ordinary output to
// standard error prefixed with "OUT: " so the parent can match it.
#include "main/main.h"

#include "core/extension/orvex_instance.h"

#include "core/config/engine.h"
#include "core/io/pck_packer.h"
#include "main/main_startup_state.h"
#include "servers/camera/camera_server.h"
#include "core/os/main_loop.h"
#include "core/os/os.h"
#include "tests/support/test_engine.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The program entry as the platform layer runs it.
[[noreturn]] void run_entry(const std::string &p_exec, std::vector<std::string> p_args) {
	test_engine_shutdown();
	TestOS *os = TestOS::get();
	os->owns_main_loop = true;
	os->set_cmdline(p_exec.c_str(), List<String>(), List<String>());
	// "user://" (and so the default log file) lies beside the executable.
	os->user_data_root = String();
	os->user_data_root.append_utf8((std::filesystem::path(p_exec).parent_path() / "appdata").string().c_str());
	std::vector<char *> argv;
	for (std::string &arg : p_args) {
		argv.push_back(arg.data());
	}
	int code = 0;
	bool tests_need_run = false;
	ErrorCapture errors;
	const int test_result = Main::test_entrypoint(int(argv.size()), argv.data(), tests_need_run);
	if (tests_need_run) {
		code = test_result;
	} else {
		const Error err = Main::setup(p_exec.c_str(), int(argv.size()), argv.data());
		if (err != OK) {
			code = err == ERR_HELP ? 0 : 1;
		} else {
			// The second setup phase made the camera server and published it.
			const bool camera_published = CameraServer::get_singleton() && Engine::get_singleton()->get_singleton_object("CameraServer") == CameraServer::get_singleton();
			// Every server is reachable from scripts under its class name.
			bool servers_published = true;
			for (const char *name : { "AudioServer", "CameraServer", "DisplayServer", "NativeMenu", "RenderingServer", "NavigationServer2D", "NavigationServer3D", "PhysicsServer2D", "PhysicsServer3D", "XRServer", "TextServerManager", "NavigationServer2DManager", "NavigationServer3DManager", "PhysicsServer2DManager", "PhysicsServer3DManager" }) {
				Object *server = Engine::get_singleton()->get_singleton_object(name);
				servers_published = servers_published && server && server->is_class(name);
			}
			if (Main::start() != 0) {
				os->set_exit_code(1);
			} else {
				MainLoop *loop = os->get_main_loop();
				if (loop) {
					loop->initialize();
				}
				for (int i = 0; i < 1000 && !Main::iteration(); i++) {
					os->advance_ticks(16667);
				}
				if (loop) {
					loop->finalize();
				}
			}
			Main::cleanup();
			if (camera_published && servers_published && !CameraServer::get_singleton()) {
				std::fprintf(stderr, "CAMERA SERVER MADE AND FREED\n");
			}
			code = os->get_exit_code();
		}
	}
	for (const std::string &line : os->take_out()) {
		std::fprintf(stderr, "OUT: %s\n", line.c_str());
	}
	// Whatever path the run took, nothing may leak and the extension levels
	// must come down in order.
	if (!errors.contains("leaked") && !errors.contains("p_level")) {
		std::fprintf(stderr, "CLEAN EXIT\n");
	}
	std::fflush(stderr);
	std::_Exit(code);
}

// The game as a host that embeds the engine runs it: the first phase alone,
// then the engine instance's start, iterations until the game quits, and its
// stop; prints "EMBEDDED RUN" when every step answered as it should.
[[noreturn]] void run_embedded(const std::string &p_exec, std::vector<std::string> p_args) {
	test_engine_shutdown();
	TestOS *os = TestOS::get();
	os->owns_main_loop = true;
	os->set_cmdline(p_exec.c_str(), List<String>(), List<String>());
	os->user_data_root = String();
	os->user_data_root.append_utf8((std::filesystem::path(p_exec).parent_path() / "appdata").string().c_str());
	std::vector<char *> argv;
	for (std::string &arg : p_args) {
		argv.push_back(arg.data());
	}
	ErrorCapture errors;
	bool ok = Main::setup(p_exec.c_str(), int(argv.size()), argv.data(), false) == OK;
	OrvexInstance *instance = memnew(OrvexInstance);
	ok = ok && instance->start();
	int frames = 0;
	while (ok && frames < 1000 && !instance->iteration()) {
		os->advance_ticks(16667);
		frames++;
	}
	instance->stop();
	memdelete(instance);
	Main::cleanup();
	for (const std::string &line : os->take_out()) {
		std::fprintf(stderr, "OUT: %s\n", line.c_str());
	}
	if (ok && frames < 1000 && !errors.contains("leaked")) {
		std::fprintf(stderr, "EMBEDDED RUN\n");
	}
	std::fflush(stderr);
	std::_Exit(os->get_exit_code());
}

// A folder with the executable's name and, when asked, a data pack beside it
// holding the demo project (its main scene setting replaced when given).
// (The folder is made by hand: the test folder helper keeps engine objects
// alive that the child's fresh start-up would meet.)
class StartupTest : public testing::Test {
protected:
	std::filesystem::path root;
	std::string exec;

	// Death tests re-run the test body in a fresh process of this binary:
	// the folder is named after the parent process so both sides meet in it.
	void SetUp() override {
		const bool child = !GTEST_FLAG_GET(internal_run_death_test).empty();
		const int owner = child ? int(getppid()) : int(getpid());
		root = std::filesystem::temp_directory_path() / ("orvex_startup_" + std::to_string(owner) + "_" + testing::UnitTest::GetInstance()->current_test_info()->name());
		if (!child) {
			std::filesystem::remove_all(root);
		}
		std::filesystem::create_directories(root);
		exec = (root / "orvex").string();
	}
	void TearDown() override {
		if (GTEST_FLAG_GET(internal_run_death_test).empty()) {
			std::filesystem::remove_all(root);
		}
	}

	String path(const std::string &p_rel) const {
		String out;
		out.append_utf8((root / p_rel).string().c_str());
		return out;
	}
	void write(const std::string &p_rel, const std::string &p_text) const {
		std::filesystem::create_directories((root / p_rel).parent_path());
		std::ofstream(root / p_rel, std::ios::binary) << p_text;
	}
	void write_pack(const std::string &p_settings) {
		write("stage/project.orvex", p_settings);
		Ref<PCKPacker> packer;
		packer.instantiate();
		ASSERT_EQ(packer->pck_start(path("orvex.pck")), OK);
		ASSERT_EQ(packer->add_file("res://project.orvex", path("stage/project.orvex")), OK);
		ASSERT_EQ(packer->flush(), OK);
	}
};

const char *PROJECT_NO_MAIN_SCENE = "config_version=5\n\n[application]\n\nconfig/name=\"Empty\"\n";

} // namespace

TEST_F(StartupTest, VersionExitsZero) {
	EXPECT_EXIT(run_entry(exec, { "--version" }), testing::ExitedWithCode(0), "OUT: 4\\.6\\.1\\.stable\\.official");
}

TEST_F(StartupTest, HelpExitsZero) {
	EXPECT_EXIT(run_entry(exec, { "--help" }), testing::ExitedWithCode(0), "Debug options");
	EXPECT_EXIT(run_entry(exec, { "--no-header", "--help", "--version" }), testing::ExitedWithCode(0), "OUT: .*Free and open source software");
}

TEST_F(StartupTest, TestOptionExitsOne) {
	EXPECT_EXIT(run_entry(exec, { "--test" }), testing::ExitedWithCode(1), "compiled without support for unit tests");
}

TEST_F(StartupTest, RejectionsExitOne) {
	EXPECT_EXIT(run_entry(exec, { "--quit-after" }), testing::ExitedWithCode(1), "OUT: Missing number of iterations, aborting\\.");
	EXPECT_EXIT(run_entry(exec, { "--path", "x" }), testing::ExitedWithCode(1), "`--path` was specified on the command line");
}

TEST_F(StartupTest, MissingPackNamesItsHint) {
	EXPECT_EXIT(run_entry(exec, {}), testing::ExitedWithCode(1), "Couldn't load project data at path .*Is the \\.pck file missing\\?(.|\n)*If you've renamed the executable");
}

TEST_F(StartupTest, MissingPackWithProjectFileInWorkingDirectory) {
	// The working directory at entry holds a "project.orvex": the hint names
	// it. The child changes into the test folder's subfolder first.
	write("cwd/project.orvex", PROJECT_NO_MAIN_SCENE);
	const std::string cwd = (root / "cwd").string();
	EXPECT_EXIT(
			{
				std::filesystem::current_path(cwd);
				run_entry(exec, {});
			},
			testing::ExitedWithCode(1), "\"project\\.orvex\" was found in the current working directory");
}

TEST_F(StartupTest, NoMainSceneIsRefusedAndLogged) {
	write_pack(PROJECT_NO_MAIN_SCENE);
	EXPECT_EXIT(run_entry(exec, { "--headless" }), testing::ExitedWithCode(1), "OUT: Error: Can't run project: no main scene defined in the project\\.(.|\n)*CLEAN EXIT");
	// File logging is on for desktop platforms by default, into the user
	// data folder named after the project.
	std::ifstream log(root / "appdata" / "orvex" / "app_userdata" / "Empty" / "logs" / "orvex.log");
	std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
	EXPECT_NE(text.find("Error: Can't run project: no main scene defined in the project."), std::string::npos);
}

TEST_F(StartupTest, LogFileOptionWinsOverTheProject) {
	write_pack(PROJECT_NO_MAIN_SCENE);
	const std::string log = (root / "mine.log").string();
	EXPECT_EXIT(run_entry(exec, { "--headless", "--log-file", log }), testing::ExitedWithCode(1), "CLEAN EXIT");
	EXPECT_TRUE(std::filesystem::exists(log));
	EXPECT_FALSE(std::filesystem::exists(root / "appdata" / "orvex" / "app_userdata" / "Empty" / "logs" / "orvex.log"));
}

// An empty game under "--headless --quit" runs to a clean exit: everything
// made is freed and the extension levels come down in order.
TEST_F(StartupTest, HeadlessRunLeavesNothingBehind) {
	write_pack(PROJECT_NO_MAIN_SCENE);
	EXPECT_EXIT(run_entry(exec, { "--headless", "--quit", "run" }), testing::ExitedWithCode(0), "CLEAN EXIT");
}

TEST_F(StartupTest, HeadlessRunMakesAndFreesTheCameraServer) {
	write_pack(PROJECT_NO_MAIN_SCENE);
	EXPECT_EXIT(run_entry(exec, { "--headless", "--quit", "run" }), testing::ExitedWithCode(0), "CAMERA SERVER MADE AND FREED");
}

// A host embedding the engine starts, steps and stops the game through its
// engine instance, which reaches main control through the hooks start-up
// installs.
TEST_F(StartupTest, AnEmbeddingHostRunsTheGameThroughItsInstance) {
	write_pack(PROJECT_NO_MAIN_SCENE);
	EXPECT_EXIT(run_embedded(exec, { "--headless", "--quit-after", "3", "run" }), testing::ExitedWithCode(0), "EMBEDDED RUN");
}

// A refused remote file system connection names the host and port and
// stops start-up before any project is read.
TEST_F(StartupTest, RemoteFileSystemFailureNamesHostAndPort) {
	EXPECT_EXIT(run_entry(exec, { "--remote-fs", "127.0.0.1:1", "--remote-fs-password", "pw" }), testing::ExitedWithCode(1), "Could not connect to remotefs: 127\\.0\\.0\\.1:1\\.(.|\n)*CLEAN EXIT");
}

namespace {

// The first phase alone (no second phase), then the values it applied,
// printed for the parent to match.
[[noreturn]] void run_first_phase(const std::string &p_exec, std::vector<std::string> p_args) {
	test_engine_shutdown();
	TestOS *os = TestOS::get();
	os->set_cmdline(p_exec.c_str(), List<String>(), List<String>());
	os->user_data_root = String();
	os->user_data_root.append_utf8((std::filesystem::path(p_exec).parent_path() / "appdata").string().c_str());
	std::vector<char *> argv;
	for (std::string &arg : p_args) {
		argv.push_back(arg.data());
	}
	const Error err = Main::setup(p_exec.c_str(), int(argv.size()), argv.data(), false);
	Engine *engine = Engine::get_singleton();
	std::fprintf(stderr, "setup=%d max_fps=%d verbose=%d frame_delay=%u display=[%s]\n", int(err), engine ? engine->get_max_fps() : -99,
			int(os->is_stdout_verbose()), engine ? engine->get_frame_delay() : 0u, main_startup_state().display_driver.utf8().get_data());
	std::fflush(stderr);
	std::_Exit(0);
}

} // namespace

TEST_F(StartupTest, CommandLineWinsOverProjectSettings) {
	write_pack("config_version=5\n\n[application]\n\nrun/main_scene=\"res://main.tscn\"\nrun/max_fps=30\nrun/frame_delay_msec=7\n\n[debug]\n\nsettings/stdout/verbose_stdout=true\n");
	EXPECT_EXIT(run_first_phase(exec, { "--headless" }), testing::ExitedWithCode(0), "setup=0 max_fps=30 verbose=1 frame_delay=7");
	EXPECT_EXIT(run_first_phase(exec, { "--headless", "--max-fps", "0", "--frame-delay", "-3" }), testing::ExitedWithCode(0), "setup=0 max_fps=0 verbose=1 frame_delay=7");
	EXPECT_EXIT(run_first_phase(exec, { "--headless", "--frame-delay", "2" }), testing::ExitedWithCode(0), "setup=0 max_fps=30 verbose=1 frame_delay=2");
}

TEST_F(StartupTest, VerboseFromCommandLineOrProject) {
	write_pack("config_version=5\n\n[application]\n\nrun/main_scene=\"res://main.tscn\"\n");
	EXPECT_EXIT(run_first_phase(exec, { "--headless" }), testing::ExitedWithCode(0), "setup=0 max_fps=0 verbose=0");
	EXPECT_EXIT(run_first_phase(exec, { "--headless", "-v" }), testing::ExitedWithCode(0), "setup=0 max_fps=0 verbose=1");
}

// The settings store takes a project's custom features from the key
// "_custom_features".
TEST_F(StartupTest, DedicatedServerRunsHeadless) {
	write_pack("config_version=5\n_custom_features=\"dedicated_server\"\n\n[application]\n\nrun/main_scene=\"res://main.tscn\"\n");
	EXPECT_EXIT(run_first_phase(exec, {}), testing::ExitedWithCode(0), "setup=0 .*display=\\[headless\\]");
	write_pack("config_version=5\n\n[application]\n\nrun/main_scene=\"res://main.tscn\"\n");
	EXPECT_EXIT(run_first_phase(exec, {}), testing::ExitedWithCode(0), "setup=0 .*display=\\[\\]");
}
