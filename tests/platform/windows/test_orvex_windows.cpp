// The program entry, through a copy of the engine executable in a fresh
// project folder (the executable looks for its project beside itself).
#include "tests/support/xvfb_server.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <sys/wait.h>

namespace fs = std::filesystem;

namespace {

struct ProgramRun {
	int code = -1;
	std::string out;
	std::string err;
};

class EntryTest : public ::testing::Test {
protected:
	fs::path root;
	fs::path exe;

	void SetUp() override {
		char tmpl[] = "/tmp/orvex_entry_XXXXXX";
		ASSERT_NE(mkdtemp(tmpl), nullptr);
		root = tmpl;
		exe = root / "game";
		fs::copy_file(ORVEX_EXECUTABLE, exe);
		std::ofstream(root / "project.orvex") << "config_version=5\n\n[application]\n\nconfig/name=\"Entry\"\nrun/main_scene=\"res://main.tscn\"\n";
	}
	void TearDown() override { fs::remove_all(root); }

	// Runs the copy with p_args (shell-quoted by the caller), the display
	// unset unless p_keep_display, capturing both streams.
	ProgramRun run(const std::string &p_args, bool p_keep_display = false) {
		const std::string out = (root / "out.txt").string();
		const std::string err = (root / "err.txt").string();
		const std::string cmd = "cd '" + root.string() + "' && " + (p_keep_display ? "env '" : "env -u DISPLAY '") + exe.string() + "' " + p_args + " >'" + out + "' 2>'" + err + "' </dev/null";
		const int status = system(cmd.c_str());
		ProgramRun r;
		r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
		std::ifstream o(out), e(err);
		r.out.assign(std::istreambuf_iterator<char>(o), {});
		r.err.assign(std::istreambuf_iterator<char>(e), {});
		return r;
	}
};

} // namespace

TEST_F(EntryTest, VersionHelpAndTestExitCodes) {
	const ProgramRun version = run("--version");
	EXPECT_EQ(version.code, 0);
	EXPECT_EQ(version.out, "4.6.1.stable.official\r\n");
	EXPECT_EQ(run("--help").code, 0);
	const ProgramRun test = run("--test");
	EXPECT_EQ(test.code, 1);
	// Redirected, errors print plainly with CR LF line ends.
	EXPECT_NE(test.err.find("ERROR: `--test` was specified on the command line"), std::string::npos) << test.err;
	EXPECT_NE(test.err.find("\r\n   at: test_entrypoint ("), std::string::npos) << test.err;
	EXPECT_EQ(test.err.find("\x1b["), std::string::npos);
	// After the user-argument separator "--test" is the game's.
	EXPECT_NE(run("-- --test").code, 0);
}

TEST_F(EntryTest, WithoutADisplayEveryDriverFails) {
	const ProgramRun r = run("");
	EXPECT_EQ(r.code, 1);
	EXPECT_NE(r.err.find("Unable to initialize DisplayServer: Failed to register the window class."), std::string::npos) << r.err;
	EXPECT_NE(r.err.find("Unable to create DisplayServer, all display drivers failed."), std::string::npos) << r.err;
}

TEST_F(EntryTest, UnderAnXServerTheDummyDriverOpensTheWindow) {
	XvfbServer xvfb;
	if (!xvfb.is_running()) {
		GTEST_SKIP() << "No private X server: " << xvfb.failure();
	}
	// Every driver opens the window and runs the game to its end; the OpenGL
	// ones say that nothing is drawn until an OpenGL renderer exists.
	// The main scene says which driver and method the rendering server reports.
	std::ofstream(root / "main.vx") << "extends Node\nfunc _ready():\n\tprint(\"driver=\", RenderingServer.get_current_rendering_driver_name(), \" method=\", RenderingServer.get_current_rendering_method())\n";
	std::ofstream(root / "main.tscn") << "[vx_scene load_steps=2 format=3]\n\n[ext_resource type=\"Script\" path=\"res://main.vx\" id=\"1\"]\n\n[node name=\"Main\" type=\"Node\"]\nscript = ExtResource(\"1\")\n";
	const struct {
		const char *driver;
		bool blank_warning;
		const char *reported;
	} cases[] = {
		{ "dummy", false, "driver=dummy method=dummy" },
		{ "opengl3", true, "driver=opengl3 method=gl_compatibility" },
		{ "opengl3_angle", true, "driver=opengl3_angle method=gl_compatibility" },
		// No Vulkan context driver here: the server falls back and says so.
		{ "vulkan", true, "driver=opengl3 method=gl_compatibility" },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.driver);
		const ProgramRun r = run(std::string("--rendering-driver ") + c.driver + " --quit", true);
		EXPECT_EQ(r.code, 0) << r.err;
		EXPECT_EQ(r.err.find("Unable to initialize"), std::string::npos) << r.err;
		EXPECT_EQ(r.err.find("Unable to create DisplayServer"), std::string::npos) << r.err;
		EXPECT_EQ(r.err.find("CrashHandlerException"), std::string::npos) << r.err;
		EXPECT_EQ(r.err.find("This build has no OpenGL renderer") != std::string::npos, c.blank_warning) << r.err;
		EXPECT_NE(r.out.find(c.reported), std::string::npos) << r.out;
	}
}
