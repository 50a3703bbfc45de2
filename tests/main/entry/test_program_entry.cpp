// The program as a player runs it: the executable hard-linked (or copied)
// into a fresh folder beside "<name>.pck" written by the engine's pack
// writer, APPDATA pointing at another fresh folder, and the output and exit
// code checked.
#include "core/io/pck_packer.h"
#include "modules/vxscript/vxscript_tokenizer_buffer.h"
#include "tests/support/debug_tool_peer.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern char **environ;

namespace fs = std::filesystem;

namespace {

struct RunResult {
	int exit_code = -1;
	std::string out; // standard output and standard error, interleaved
};

class ProgramEntryTest : public testing::Test {
protected:
	fs::path root;
	fs::path game; // the folder the executable lies in
	fs::path appdata;
	fs::path exec;

	void SetUp() override {
		char pattern[] = "/tmp/orvex_entry_XXXXXX";
		ASSERT_NE(mkdtemp(pattern), nullptr);
		root = pattern;
		game = root / "game";
		appdata = root / "appdata";
		fs::create_directories(game);
		fs::create_directories(appdata);
		exec = game / "demo";
		std::error_code ec;
		fs::create_hard_link(ORVEX_EXECUTABLE, exec, ec);
		if (ec) {
			fs::copy_file(ORVEX_EXECUTABLE, exec);
		}
	}
	void TearDown() override { fs::remove_all(root); }

	static void write(const fs::path &p_path, const std::string &p_text) {
		fs::create_directories(p_path.parent_path());
		std::ofstream(p_path, std::ios::binary) << p_text;
	}
	static std::string read(const fs::path &p_path) {
		std::ifstream in(p_path, std::ios::binary);
		return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
	}
	static String engine_path(const fs::path &p_path) {
		String out;
		out.append_utf8(p_path.string().c_str());
		return out;
	}

	// "<game>/demo.pck" holding the given files (pack path -> text).
	void write_pack(const std::vector<std::pair<std::string, std::string>> &p_files) {
		Ref<PCKPacker> packer;
		packer.instantiate();
		ASSERT_EQ(packer->pck_start(engine_path(game / "demo.pck")), OK);
		int index = 0;
		for (const auto &[target, text] : p_files) {
			const fs::path staged = root / "stage" / std::to_string(index++);
			write(staged, text);
			ASSERT_EQ(packer->add_file(String("res://") + target.c_str(), engine_path(staged)), OK);
		}
		ASSERT_EQ(packer->flush(), OK);
	}

	// The demo project under tests/data/demo, with its main scene.
	void write_demo_pack() {
		const fs::path demo = fs::path(ORVEX_SOURCE_DIR) / "tests" / "data" / "demo";
		write_pack({ { "project.orvex", read(demo / "project.orvex") }, { "main.tscn", read(demo / "main.tscn") }, { "main.vx", read(demo / "main.vx") },
				{ ".orvex/global_script_class_cache.cfg", read(demo / ".orvex" / "global_script_class_cache.cfg") } });
	}

	// A pack whose main scene is one Node running res://main.vx, plus p_extra
	// files (pack path -> bytes).
	void write_script_pack(const std::string &p_script, const std::vector<std::pair<std::string, std::string>> &p_extra = {}) {
		const fs::path demo = fs::path(ORVEX_SOURCE_DIR) / "tests" / "data" / "demo";
		std::vector<std::pair<std::string, std::string>> files = { { "project.orvex", read(demo / "project.orvex") },
			{ ".orvex/global_script_class_cache.cfg", read(demo / ".orvex" / "global_script_class_cache.cfg") },
			{ "main.tscn", "[vx_scene load_steps=2 format=3]\n\n[ext_resource type=\"Script\" path=\"res://main.vx\" id=\"1\"]\n\n[node name=\"Main\" type=\"Node\"]\nscript = ExtResource(\"1\")\n" } };
		if (!p_script.empty()) {
			files.push_back({ "main.vx", p_script });
		}
		files.insert(files.end(), p_extra.begin(), p_extra.end());
		write_pack(files);
	}

	// Starts the game without waiting; its output goes to r_out_fd. 0 when
	// it could not be started.
	pid_t start(const std::vector<std::string> &p_args, const fs::path &p_cwd, int &r_out_fd, const std::string &p_stdin = std::string()) {
		int pipe_fds[2];
		if (pipe(pipe_fds) != 0) {
			return 0;
		}
		// The game's standard input: p_stdin, then end of file.
		int in_fds[2];
		if (pipe(in_fds) != 0) {
			return 0;
		}
		if (::write(in_fds[1], p_stdin.data(), p_stdin.size()) != ssize_t(p_stdin.size())) {
			return 0;
		}
		close(in_fds[1]);
		posix_spawn_file_actions_t actions;
		posix_spawn_file_actions_init(&actions);
		posix_spawn_file_actions_adddup2(&actions, in_fds[0], 0);
		posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], 1);
		posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], 2);
		posix_spawn_file_actions_addclose(&actions, pipe_fds[0]);
		const std::string cwd = p_cwd.empty() ? root.string() : p_cwd.string();
		posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());

		std::vector<std::string> env_strings;
		for (char **e = environ; *e; e++) {
			if (std::string(*e).rfind("APPDATA=", 0) != 0) {
				env_strings.push_back(*e);
			}
		}
		env_strings.push_back("APPDATA=" + appdata.string());
		std::vector<char *> envp;
		for (std::string &e : env_strings) {
			envp.push_back(e.data());
		}
		envp.push_back(nullptr);
		std::vector<std::string> args = { exec.string() };
		args.insert(args.end(), p_args.begin(), p_args.end());
		std::vector<char *> argv;
		for (std::string &a : args) {
			argv.push_back(a.data());
		}
		argv.push_back(nullptr);

		pid_t pid = 0;
		const int spawned = posix_spawn(&pid, exec.c_str(), &actions, nullptr, argv.data(), envp.data());
		posix_spawn_file_actions_destroy(&actions);
		close(pipe_fds[1]);
		close(in_fds[0]);
		if (spawned != 0) {
			close(pipe_fds[0]);
			return 0;
		}
		r_out_fd = pipe_fds[0];
		return pid;
	}

	RunResult run(const std::vector<std::string> &p_args, const fs::path &p_cwd = fs::path(), const std::string &p_stdin = std::string()) {
		RunResult result;
		int out_fd = -1;
		const pid_t pid = start(p_args, p_cwd, out_fd, p_stdin);
		if (!pid) {
			return result;
		}
		char buffer[4096];
		ssize_t n;
		while ((n = ::read(out_fd, buffer, sizeof(buffer))) > 0) {
			result.out.append(buffer, size_t(n));
		}
		close(out_fd);
		int status = 0;
		waitpid(pid, &status, 0);
		result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
		// The console writes Windows line ends.
		std::erase(result.out, '\r');
		return result;
	}

	static bool has(const RunResult &p_result, const std::string &p_text) { return p_result.out.find(p_text) != std::string::npos; }
};

const char PATH_OVERRIDE_TAIL[] = " was specified on the command line, but this Orvex binary was compiled without support for path overrides. Aborting.\nTo be able to use it, use the `disable_path_overrides=no` SCons option when compiling Orvex.\n";

} // namespace

TEST_F(ProgramEntryTest, VersionAndHelpExitZero) {
	RunResult r = run({ "--version" });
	EXPECT_EQ(r.exit_code, 0);
	EXPECT_NE(r.out.find("4.6.1.stable.official\n"), std::string::npos) << r.out;

	r = run({ "--help" });
	EXPECT_EQ(r.exit_code, 0);
	EXPECT_TRUE(has(r, "Orvex Engine")) << r.out;
	EXPECT_TRUE(has(r, "Option legend (this build = debug export template)"));
	for (const char *group : { "General options", "Run options", "Display options", "Debug options" }) {
		EXPECT_TRUE(has(r, group)) << group;
	}
	EXPECT_TRUE(has(r, "Audio driver [")); // the live driver lists
	EXPECT_TRUE(has(r, "\"Dummy\"]."));
	EXPECT_TRUE(has(r, "Display driver (and rendering driver) ["));
	EXPECT_TRUE(has(r, "\"headless\" ("));

	r = run({ "--no-header", "--help" });
	EXPECT_EQ(r.exit_code, 0);
	EXPECT_FALSE(has(r, "\033[38;5;39mOrvex Engine"));
	EXPECT_TRUE(has(r, "General options"));
}

TEST_F(ProgramEntryTest, RejectionsAndRefusalsExitOne) {
	write_demo_pack();
	struct Case {
		std::vector<std::string> args;
		std::string text;
	};
	const std::vector<Case> cases = {
		{ { "--path", "." }, std::string("`--path`") + PATH_OVERRIDE_TAIL },
		{ { "--main-pack", "x.pck" }, std::string("`--main-pack`") + PATH_OVERRIDE_TAIL },
		{ { "somewhere/project.orvex" }, std::string("`project.orvex` path") + PATH_OVERRIDE_TAIL },
		{ { "--test" }, "`--test` was specified on the command line, but this Orvex binary was compiled without support for unit tests. Aborting.\nTo be able to run unit tests, use the `tests=yes` SCons option when compiling Orvex.\n" },
		{ { "--quit-after" }, "Missing number of iterations, aborting.\n" },
		{ { "--resolution", "0x720" }, "Invalid resolution '0x720', width and height must be above 0.\n" },
		{ { "--rendering-method", "fancy" }, "Unknown rendering method 'fancy', aborting.\n" },
	};
	for (const Case &c : cases) {
		const RunResult r = run(c.args);
		EXPECT_EQ(r.exit_code, 1) << c.args[0] << "\n" << r.out;
		EXPECT_TRUE(has(r, c.text)) << c.args[0] << "\n" << r.out;
	}
}

TEST_F(ProgramEntryTest, MissingPackGivesOneOfThreeHints) {
	const std::string first = "Error: Couldn't load project data at path \"" + game.string() + "\". Is the .pck file missing?";
	const fs::path cwd = root / "cwd";
	fs::create_directories(cwd);

	RunResult r = run({}, cwd);
	EXPECT_EQ(r.exit_code, 1);
	EXPECT_TRUE(has(r, first)) << r.out;
	EXPECT_TRUE(has(r, "If you've renamed the executable, the associated .pck file should also be renamed to match the executable's name (without the extension)."));

	write(cwd / "project.orvex", "config_version=5\n");
	r = run({}, cwd);
	EXPECT_EQ(r.exit_code, 1);
	EXPECT_TRUE(has(r, "\"project.orvex\" was found in the current working directory.")) << r.out;

	write(cwd / "demo.pck", "not a pack");
	r = run({}, cwd);
	EXPECT_EQ(r.exit_code, 1);
	EXPECT_TRUE(has(r, "\"demo.pck\" was found in the current working directory. To be able to load a project from the CWD, use the `disable_path_overrides=no` SCons option when compiling Orvex.")) << r.out;
}

TEST_F(ProgramEntryTest, NoMainSceneIsRefusedAndLogged) {
	write_pack({ { "project.orvex", "config_version=5\n\n[application]\n\nconfig/name=\"Nothing\"\n" } });
	const RunResult r = run({ "--headless" });
	EXPECT_EQ(r.exit_code, 1);
	EXPECT_TRUE(has(r, "Error: Can't run project: no main scene defined in the project.\n")) << r.out;
	bool logged = false;
	for (const fs::directory_entry &e : fs::recursive_directory_iterator(appdata)) {
		if (e.path().filename() == "orvex.log") {
			logged = read(e.path()).find("Error: Can't run project: no main scene defined in the project.") != std::string::npos;
		}
	}
	EXPECT_TRUE(logged);
}

// The runs below pass the second setup phase and start the game: they need
// the text, rendering, window, viewport and packed scene services that the
// second phase and the start call (ORVEX_ENTRY_GAME_TESTS).
#ifdef ORVEX_ENTRY_GAME_TESTS

TEST_F(ProgramEntryTest, StartRefusesSceneOverrides) {
	write_demo_pack();
	struct Case {
		std::vector<std::string> args;
		std::string text;
	};
	const std::vector<Case> cases = {
		{ { "--headless", "--scene", "res://main.tscn" }, std::string("`--scene`") + PATH_OVERRIDE_TAIL },
		{ { "--headless", "res://main.tscn" }, std::string("Scene path") + PATH_OVERRIDE_TAIL },
	};
	for (const Case &c : cases) {
		const RunResult r = run(c.args);
		EXPECT_EQ(r.exit_code, 1) << r.out;
		EXPECT_TRUE(has(r, c.text)) << r.out;
	}
}

TEST_F(ProgramEntryTest, DemoGameRunsHeadless) {
	write_demo_pack();
	const struct {
		std::vector<std::string> args;
		const char *report;
	} cases[] = {
		{ { "--headless", "--fixed-fps", "60", "--quit" }, "Demo ran 1 frames and 1 physics ticks.\n" },
		{ { "--headless", "--fixed-fps", "60", "--quit-after", "5" }, "Demo ran 5 frames and 5 physics ticks.\n" },
	};
	for (const auto &c : cases) {
		const RunResult r = run(c.args);
		EXPECT_EQ(r.exit_code, 0) << r.out;
		EXPECT_TRUE(has(r, "Orvex Engine v4.6.1.stable.official - https://orvex.example\n\nDemo scene ready.\n")) << r.out;
		EXPECT_TRUE(has(r, c.report)) << r.out;
		EXPECT_FALSE(has(r, "leaked")) << r.out;
		EXPECT_FALSE(has(r, "ERROR:")) << r.out;
		for (const fs::directory_entry &e : fs::recursive_directory_iterator(appdata)) {
			EXPECT_NE(e.path().filename(), ".recovery_mode_lock");
		}
	}
}

TEST_F(ProgramEntryTest, RemoteDebuggerInspectsTheRunningScene) {
	write_demo_pack();
	DebugToolPeer tool;
	int out_fd = -1;
	const pid_t pid = start({ "--headless", "--remote-debug", "tcp://127.0.0.1:" + std::to_string(tool.port()) }, fs::path(), out_fd);
	ASSERT_NE(pid, 0);
	ASSERT_TRUE(tool.accept(20000));
	Variant first;
	ASSERT_TRUE(tool.receive(first, 20000));
	const Array set_pid = first;
	ASSERT_EQ(set_pid.size(), 3);
	EXPECT_EQ(String(set_pid[0]), String("set_pid"));
	const Variant thread = set_pid[1];

	// The main scene joins the tree during the first frames: ask until it is
	// there (six values per node; a scripted node's type is its script).
	const auto has_main = [](const Array &p_tree) {
		for (int i = 0; i + 5 < p_tree.size(); i += 6) {
			if (String(p_tree[i + 1]) == "Main" && String(p_tree[i + 2]) == "res://main.vx") {
				return true;
			}
		}
		return false;
	};
	Array tree;
	for (int attempt = 0; attempt < 50 && !has_main(tree); attempt++) {
		ASSERT_TRUE(tool.send(Array{ "scene:request_scene_tree", thread, Array() }));
		tree = Array();
		for (int i = 0; i < 1000 && tree.is_empty(); i++) {
			Variant v;
			if (!tool.receive(v, 20000)) {
				break;
			}
			const Array msg = v;
			if (msg.size() == 3 && String(msg[0]) == "scene:scene_tree") {
				tree = msg[2];
			}
		}
	}
	kill(pid, SIGKILL);
	int status = 0;
	waitpid(pid, &status, 0);
	close(out_fd);

	// The root window, then the main scene below it.
	ASSERT_GE(tree.size(), 12);
	EXPECT_EQ(String(tree[1]), String("root"));
	EXPECT_TRUE(has_main(tree));
}

TEST_F(ProgramEntryTest, DebuggedGameQuitsCleanly) {
	write_demo_pack();
	DebugToolPeer tool;
	int out_fd = -1;
	const pid_t pid = start({ "--headless", "--quit-after", "3", "--remote-debug", "tcp://127.0.0.1:" + std::to_string(tool.port()) }, fs::path(), out_fd);
	ASSERT_NE(pid, 0);
	ASSERT_TRUE(tool.accept(20000));
	EXPECT_TRUE(tool.wait_closed(20000));
	std::string out;
	char buffer[4096];
	ssize_t n;
	while ((n = ::read(out_fd, buffer, sizeof(buffer))) > 0) {
		out.append(buffer, size_t(n));
	}
	close(out_fd);
	int status = 0;
	waitpid(pid, &status, 0);
	EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << out;
	EXPECT_EQ(out.find("leaked"), std::string::npos) << out;
	EXPECT_EQ(out.find("ERROR:"), std::string::npos) << out;
}

TEST_F(ProgramEntryTest, VerbosePrintsTheApiHashes) {
	write_demo_pack();
	const RunResult r = run({ "-v", "--headless", "--quit" });
	EXPECT_EQ(r.exit_code, 0) << r.out;
	EXPECT_TRUE(has(r, "CORE API HASH: ")) << r.out;
	EXPECT_TRUE(has(r, "EDITOR API HASH: "));
}

const char HELLO_SCRIPT[] = "extends Node\n\nfunc _ready():\n\tprint(\"hello\")\n\tget_tree().quit(7)\n";

TEST_F(ProgramEntryTest, MainSceneScriptPrintsAndSetsTheExitCode) {
	write_script_pack(HELLO_SCRIPT);
	const RunResult r = run({ "--headless" });
	EXPECT_EQ(r.exit_code, 7) << r.out;
	EXPECT_TRUE(has(r, "\nhello\n")) << r.out;
	EXPECT_FALSE(has(r, "leaked")) << r.out;
	EXPECT_FALSE(has(r, "ERROR")) << r.out;
}

TEST_F(ProgramEntryTest, CompiledTokensBehindARemapRunAlike) {
	// The script ships as binary tokens; the source path remaps to them.
	const Vector<uint8_t> tokens = VXScriptTokenizerBuffer::parse_code_string(String(HELLO_SCRIPT), VXScriptTokenizerBuffer::COMPRESS_ZSTD);
	ASSERT_FALSE(tokens.is_empty());
	write_script_pack("", { { "main.vxc", std::string(reinterpret_cast<const char *>(tokens.ptr()), size_t(tokens.size())) },
								  { "main.vx.remap", "[remap]\n\npath=\"res://main.vxc\"\n" } });
	const RunResult r = run({ "--headless" });
	EXPECT_EQ(r.exit_code, 7) << r.out;
	EXPECT_TRUE(has(r, "\nhello\n")) << r.out;
	EXPECT_FALSE(has(r, "ERROR")) << r.out;
}

TEST_F(ProgramEntryTest, ScriptErrorsNameTheirPlaceAndTheCallerGoesOn) {
	write_script_pack("extends Node\n\nfunc fail():\n\tvar d = {}\n\td.no_such_method()\n\tprint(\"not reached\")\n\nfunc _ready():\n\tfail()\n\tprint(\"after\")\n\tget_tree().quit(3)\n");
	const RunResult r = run({ "--headless" });
	EXPECT_EQ(r.exit_code, 3) << r.out;
	EXPECT_TRUE(has(r, "SCRIPT ERROR: Invalid call. Nonexistent function 'no_such_method' in base 'Dictionary'.\n   at: fail (res://main.vx:5)\n")) << r.out;
	EXPECT_TRUE(has(r, "\nafter\n")) << r.out;
	EXPECT_FALSE(has(r, "not reached")) << r.out;
	EXPECT_FALSE(has(r, "leaked")) << r.out;
}

TEST_F(ProgramEntryTest, LocalDebuggerBreaksAndContinues) {
	write_script_pack("extends Node\n\nfunc _ready():\n\tprint(\"before\")\n\tbreakpoint\n\tprint(\"after\")\n\tget_tree().quit(5)\n");
	const RunResult r = run({ "--headless", "-d" }, fs::path(), "c\n");
	EXPECT_EQ(r.exit_code, 5) << r.out;
	const size_t brk = r.out.find("Debugger Break, Reason: 'Breakpoint Statement'");
	ASSERT_NE(brk, std::string::npos) << r.out;
	EXPECT_LT(r.out.find("\nbefore\n"), brk) << r.out;
	EXPECT_NE(r.out.find("*Frame 0 - res://main.vx:5 in function '_ready'", brk), std::string::npos) << r.out;
	EXPECT_NE(r.out.find("debug> after\n", brk), std::string::npos) << r.out;
}

TEST_F(ProgramEntryTest, FrameAndPhysicsCallbacksRunOncePerFrameAtFixedRate) {
	write_script_pack("extends Node\n\nvar frames := 0\nvar ticks := 0\n\nfunc _process(_delta):\n\tframes += 1\n\nfunc _physics_process(_delta):\n\tticks += 1\n\nfunc _exit_tree():\n\tprint(\"frames=%d ticks=%d\" % [frames, ticks])\n");
	const RunResult r = run({ "--headless", "--fixed-fps", "60", "--quit-after", "120" });
	EXPECT_EQ(r.exit_code, 0) << r.out;
	EXPECT_TRUE(has(r, "frames=120 ticks=120\n")) << r.out;
	EXPECT_FALSE(has(r, "leaked")) << r.out;
}

#endif // ORVEX_ENTRY_GAME_TESTS
