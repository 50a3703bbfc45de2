#include "core/debugger/script_debugger.h"

#include "tests/core/debugger/debugger_test_fakes.h"
#include "tests/core/object/script_test_fakes.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

TEST(ScriptDebuggerBreakpoints, InsertAndRemoveKeepOneSetPerLine) {
	ScriptDebugger sd;
	sd.insert_breakpoint(4, "res://a.vx");
	sd.insert_breakpoint(4, "res://a.vx");
	sd.insert_breakpoint(4, "res://b.vx");
	sd.insert_breakpoint(9, "res://a.vx");
	ASSERT_EQ(sd.get_breakpoints().size(), 2u);
	EXPECT_EQ(sd.get_breakpoints()[4].size(), 2u);

	sd.remove_breakpoint(4, "res://a.vx");
	EXPECT_FALSE(sd.is_breakpoint(4, "res://a.vx"));
	EXPECT_TRUE(sd.is_breakpoint(4, "res://b.vx"));
	// The last source of a line takes the line with it.
	sd.remove_breakpoint(4, "res://b.vx");
	EXPECT_FALSE(sd.is_breakpoint_line(4));
	// A line without breakpoints is left alone.
	sd.remove_breakpoint(5, "res://a.vx");
	EXPECT_EQ(sd.get_breakpoints().size(), 1u);

	sd.clear_breakpoints();
	EXPECT_TRUE(sd.get_breakpoints().is_empty());
	EXPECT_EQ(sd.find_breakpoint_source("res://x.vx"), "res://x.vx");
}

TEST(ScriptDebuggerThreads, SteppingCountersArePerThreadAndStartAtMinusOne) {
	ScriptDebugger sd;
	EXPECT_EQ(sd.get_depth(), -1);
	EXPECT_EQ(sd.get_lines_left(), -1);
	sd.set_depth(1);
	sd.set_lines_left(1);
	int other_depth = 0, other_lines = 0;
	std::thread t([&] {
		other_depth = sd.get_depth();
		other_lines = sd.get_lines_left();
		sd.set_depth(5);
	});
	t.join();
	EXPECT_EQ(other_depth, -1);
	EXPECT_EQ(other_lines, -1);
	EXPECT_EQ(sd.get_depth(), 1);
	EXPECT_EQ(sd.get_lines_left(), 1);
	sd.set_depth(-1);
	sd.set_lines_left(-1);
}

class ScriptDebuggerBreaks : public testing::Test {
protected:
	RecordingDebugger *debugger = nullptr;
	ScriptDebugger *sd = nullptr;

	void SetUp() override {
		debugger = RecordingDebugger::install();
		sd = EngineDebugger::get_script_debugger();
	}
	void TearDown() override { EngineDebugger::shutdown(); }
};

TestScriptLanguage *outer_lang = nullptr;
TestScriptLanguage *inner_lang = nullptr;

TEST_F(ScriptDebuggerBreaks, DebugSetsTheBreakLanguageAndRestoresItWhenBreaksNest) {
	TestScriptLanguage outer, inner;
	outer_lang = &outer;
	inner_lang = &inner;
	// The outer break enters a second one from inside the break loop.
	debugger->on_debug = [] {
		RecordingDebugger *d = static_cast<RecordingDebugger *>(EngineDebugger::get_singleton());
		d->on_debug = nullptr;
		EngineDebugger::get_script_debugger()->debug(inner_lang, false, true);
		EXPECT_EQ(EngineDebugger::get_script_debugger()->get_break_language(), outer_lang);
	};
	EXPECT_EQ(sd->get_break_language(), nullptr);
	sd->debug(&outer, true, false);
	EXPECT_EQ(sd->get_break_language(), nullptr);

	ASSERT_EQ(debugger->breaks.size(), 2u);
	EXPECT_EQ(debugger->breaks[0].language, &outer);
	EXPECT_TRUE(debugger->breaks[0].can_continue);
	EXPECT_FALSE(debugger->breaks[0].is_error);
	EXPECT_EQ(debugger->breaks[1].language, &inner);
	EXPECT_FALSE(debugger->breaks[1].can_continue);
	EXPECT_TRUE(debugger->breaks[1].is_error);
}

TEST_F(ScriptDebuggerBreaks, SendErrorShowsTheStackToTheDebuggerOnlyWhileItBuildsTheRecord) {
	Vector<ScriptLanguage::StackInfo> stack;
	stack.push_back({ "res://a.vx", "f", 3 });
	stack.push_back({ "res://a.vx", "g", 8 });
	sd->send_error("f", "res://a.vx", 3, "boom", "it broke", true, 1, stack);
	ASSERT_EQ(debugger->errors.size(), 1u);
	const RecordingDebugger::SentError &e = debugger->errors[0];
	EXPECT_EQ(e.func, "f");
	EXPECT_EQ(e.file, "res://a.vx");
	EXPECT_EQ(e.line, 3);
	EXPECT_EQ(e.err, "boom");
	EXPECT_EQ(e.descr, "it broke");
	EXPECT_TRUE(e.editor_notify);
	EXPECT_EQ(e.type, 1);
	EXPECT_EQ(e.stack_size, 2u);
	EXPECT_TRUE(sd->get_error_stack().is_empty());
}

} // namespace
