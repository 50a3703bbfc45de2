#include "core/debugger/local_debugger.h"

#include "core/debugger/script_debugger.h"
#include "tests/core/object/script_test_fakes.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// A console session: "local://" debugging, a language stopped three frames
// deep, and the lines typed at the prompt.
class LocalDebuggerTest : public testing::Test {
protected:
	TestScriptLanguage lang;
	ScriptDebugger *sd = nullptr;

	void SetUp() override {
		EngineDebugger::initialize("local://", false, false, Vector<String>());
		sd = EngineDebugger::get_script_debugger();
		ASSERT_NE(sd, nullptr);
		lang.stack.push_back({ "res://a.vx", "f", 3 });
		lang.stack.push_back({ "res://a.vx", "f", 8 });
		lang.stack.push_back({ "res://b.vx", "main", 12 });
		lang.locals = { { { "a", 2 }, { "text", "one\ntwo" } } };
		TestOS::get()->clear();
	}
	void TearDown() override {
		TestOS::get()->stdin_lines.clear();
		sd->set_depth(-1);
		sd->set_lines_left(-1);
		EngineDebugger::shutdown();
	}

	// Types p_lines (then end of input) into one break; the printed lines.
	std::vector<std::string> session(std::vector<std::string> p_lines) {
		TestOS::get()->stdin_lines = p_lines;
		sd->debug(&lang, true, false);
		return TestOS::get()->take_out();
	}
	// A printed line, after whatever prompt stands before it.
	static bool has(const std::vector<std::string> &p_out, const std::string &p_line) {
		return std::any_of(p_out.begin(), p_out.end(), [&](const std::string &l) {
			return l == p_line || l == "debug> " + p_line;
		});
	}
};

TEST_F(LocalDebuggerTest, BreakShowsTheReasonAndFrameAndContinues) {
	const std::vector<std::string> out = session({ "c\n" });
	EXPECT_TRUE(has(out, "*Frame 0 - res://a.vx:3 in function 'f'"));
	EXPECT_TRUE(has(out, "Enter \"help\" for assistance."));
	EXPECT_TRUE(TestOS::get()->stdin_lines.empty());
}

TEST_F(LocalDebuggerTest, CommandsAndTheirErrors) {
	struct {
		const char *typed;
		const char *printed;
	} cases[] = {
		{ "frame 5", "Error: Invalid frame." },
		{ "fr 2", "*Frame 2 - res://b.vx:12 in function 'main'" },
		{ "set nope=1", "Error: Unknown option nope" },
		{ "set prefix", "Error: Invalid set format. Use: set key=value" },
		{ "set", "\tvariable_prefix=" },
		{ "break main:12", "Added breakpoint at main:12" },
		{ "break nocolon", "Error: Invalid breakpoint format. Expected [source:line]" },
		{ "backtrace", "Error: Invalid command, enter \"help\" for assistance." },
		{ "lv", "a: 2" },
		{ "print", "Usage: print <expression>" },
		{ "help", "\tq,quit\t\t\t Quit application." },
	};
	for (const auto &c : cases) {
		const std::vector<std::string> out = session({ std::string(c.typed) + "\n", "c\n" });
		EXPECT_TRUE(has(out, c.printed)) << c.typed;
	}
	EXPECT_TRUE(sd->is_breakpoint(12, "main"));
}

TEST_F(LocalDebuggerTest, VariablePrefixTakesATabAndSplitsLines) {
	const std::vector<std::string> out = session({ "set variable_prefix=\\t>\n", "lv\n", "c\n" });
	EXPECT_TRUE(has(out, "text:"));
	EXPECT_TRUE(has(out, "\t>one"));
	EXPECT_TRUE(has(out, "\t>two"));
}

TEST_F(LocalDebuggerTest, SteppingAndQuitting) {
	struct {
		const char *typed;
		int depth;
		int lines_left;
	} cases[] = {
		{ "s", -1, 1 },
		{ "next", 0, 1 },
		{ "o", 1, 1 },
	};
	for (const auto &c : cases) {
		session({ std::string(c.typed) + "\n" });
		EXPECT_EQ(sd->get_depth(), c.depth) << c.typed;
		EXPECT_EQ(sd->get_lines_left(), c.lines_left) << c.typed;
	}
	// End of input quits: breakpoints cleared, stepping off.
	sd->insert_breakpoint(4, "res://a.vx");
	session({});
	EXPECT_TRUE(sd->get_breakpoints().is_empty());
	EXPECT_EQ(sd->get_depth(), -1);
	EXPECT_EQ(sd->get_lines_left(), -1);
}

TEST_F(LocalDebuggerTest, FinishWaitsForABreakInTheCallingFunction) {
	session({ "fin\n" });
	EXPECT_EQ(sd->get_depth(), 0);
	EXPECT_EQ(sd->get_lines_left(), 1);
	// A break still inside f is passed over silently.
	sd->set_depth(-1);
	EXPECT_TRUE(session({ "c\n" }).empty());
	EXPECT_EQ(sd->get_depth(), 0);
	EXPECT_EQ(TestOS::get()->stdin_lines.size(), 1u);
	// One in main stops.
	lang.stack.remove_at(0);
	lang.stack.remove_at(0);
	EXPECT_FALSE(session({ "c\n" }).empty());

	// A stack of one function has nothing to finish into.
	lang.stack.clear();
	lang.stack.push_back({ "res://a.vx", "f", 3 });
	EXPECT_TRUE(has(session({ "fin\n", "c\n" }), "Error: Reached last frame."));
}

// A language whose functions took time: "slow" 0.4 s in all (0.1 s its own),
// "busy" 0.3 s (0.2 s its own).
class TimedLanguage : public TestScriptLanguage {
public:
	int fill(ProfilingInfo *p_info, int p_max) {
		const ProfilingInfo rows[] = {
			{ StringName("busy"), 3, 300000, 200000 },
			{ StringName("slow"), 1, 400000, 100000 },
		};
		int n = 0;
		for (; n < 2 && n < p_max; n++) {
			p_info[n] = rows[n];
		}
		return n;
	}
	int profiling_get_accumulated_data(ProfilingInfo *p_info, int p_max) override { return fill(p_info, p_max); }
	int profiling_get_frame_data(ProfilingInfo *p_info, int p_max) override { return fill(p_info, p_max); }
};

TEST_F(LocalDebuggerTest, ScriptsProfilerReportsOnTheConsole) {
	TimedLanguage timed;
	ASSERT_EQ(ScriptRegistry::register_language(&timed), OK);
	TestOS *os = TestOS::get();

	EngineDebugger::profiler_enable("scripts", true);
	EXPECT_TRUE(has(os->take_out(), "BEGIN PROFILING"));

	os->advance_ticks(1000000);
	EngineDebugger::iteration(500000, 0, 0, 0.0);
	const std::vector<std::string> expected = {
		"FRAME: total: 0.5 script: 0.3/60 %",
		"0:slow",
		"\ttotal: 0.4/80 % \tself: 0.1/20 % tcalls: 1",
		"1:busy",
		"\ttotal: 0.3/60 % \tself: 0.2/40 % tcalls: 3",
	};
	EXPECT_EQ(os->take_out(), expected);

	// Half a second later: no frame report; switching off still reports.
	os->advance_ticks(500000);
	EngineDebugger::iteration(500000, 0, 0, 0.0);
	EXPECT_TRUE(os->take_out().empty());
	EngineDebugger::profiler_enable("scripts", false);
	const std::vector<std::string> out = os->take_out();
	ASSERT_FALSE(out.empty());
	EXPECT_EQ(out[0], "ACCUMULATED: total: 0.3");
	EXPECT_EQ(out[2], "\ttotal: 0.4/133 % \tself: 0.1/33 % tcalls: 1");

	ScriptRegistry::deregister_language(&timed);
}

} // namespace

namespace {

TEST_F(LocalDebuggerTest, BreakWithoutAScriptLanguageIsRefused) {
	ErrorCapture errors;
	TestOS::get()->stdin_lines = { "c\n" };
	sd->debug(nullptr, true, false);
	EXPECT_TRUE(errors.contains("Local debugger break without a script language."));
	EXPECT_EQ(TestOS::get()->stdin_lines.size(), 1u) << "no prompt was read";
}

} // namespace
