#include "core/core_bind.h"

#include "core/debugger/engine_debugger.h"
#include "core/debugger/engine_profiler.h"
#include "core/object/callable_method_pointer.h"
#include "core/object/class_db.h"
#include "tests/core/debugger/debugger_test_fakes.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Capture targets: one that answers a bool, one that answers an int.
class CaptureSink : public Object {
public:
	std::vector<std::string> seen;
	bool answer_bool(const String &p_msg, const Array &p_data) {
		seen.push_back(std::string(p_msg.utf8().get_data()) + "/" + std::to_string(p_data.size()));
		return true;
	}
	int answer_int(const String &, const Array &) { return 1; }
};

class EngineDebuggerBindTest : public testing::Test {
protected:
	CoreBind::EngineDebugger *bind = nullptr;

	void SetUp() override {
		ClassDB::register_class<EngineProfiler>();
		bind = memnew(CoreBind::EngineDebugger);
	}
	void TearDown() override {
		memdelete(bind);
		EngineDebugger::shutdown();
	}
	static Ref<EngineProfiler> profiler() {
		Ref<EngineProfiler> p;
		p.instantiate();
		return p;
	}
};

TEST_F(EngineDebuggerBindTest, WithoutADebuggerRegistriesWorkAndDebuggerCallsRefuse) {
	EXPECT_EQ(CoreBind::EngineDebugger::get_singleton(), bind);
	EXPECT_FALSE(bind->is_active());
	bind->register_profiler("mine", profiler());
	EXPECT_TRUE(bind->has_profiler("mine"));
	EXPECT_FALSE(bind->is_profiling("mine"));
	CaptureSink sink;
	bind->register_message_capture("cap", callable_mp(&sink, &CaptureSink::answer_bool));
	EXPECT_TRUE(bind->has_capture("cap"));
	{
		ErrorCapture capture;
		bind->profiler_enable("mine", true);
		EXPECT_EQ(capture.count_reports(), 0u);
	}

	struct Case {
		const char *report;
		std::function<void()> call;
	};
	CoreBind::EngineDebugger *b = bind;
	const Case cases[] = {
		{ "Can't send message. No active debugger", [&] { b->send_message("m", Array()); } },
		{ "Can't send debug. No active debugger", [&] { b->debug(); } },
		{ "Can't send debug. No active debugger", [&] { b->script_debug(nullptr); } },
		{ "Can't poll. No active debugger", [&] { b->line_poll(); } },
		{ "Can't set lines left. No active debugger", [&] { b->set_lines_left(3); } },
		{ "Can't get lines left. No active debugger", [&] { EXPECT_EQ(b->get_lines_left(), 0); } },
		{ "Can't set depth. No active debugger", [&] { b->set_depth(3); } },
		{ "Can't get depth. No active debugger", [&] { EXPECT_EQ(b->get_depth(), 0); } },
		{ "Can't check breakpoint. No active debugger", [&] { EXPECT_FALSE(b->is_breakpoint(1, "s")); } },
		{ "Can't check skipping breakpoint. No active debugger", [&] { EXPECT_FALSE(b->is_skipping_breakpoints()); } },
		{ "Can't insert breakpoint. No active debugger", [&] { b->insert_breakpoint(1, "s"); } },
		{ "Can't remove breakpoint. No active debugger", [&] { b->remove_breakpoint(1, "s"); } },
		{ "Can't clear breakpoints. No active debugger", [&] { b->clear_breakpoints(); } },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.report);
		ErrorCapture capture;
		c.call();
		EXPECT_TRUE(capture.contains(c.report));
	}
}

TEST_F(EngineDebuggerBindTest, ProfilerRegistrationRules) {
	Ref<EngineProfiler> p = profiler();
	bind->register_profiler("first", p);
	{
		ErrorCapture capture;
		bind->register_profiler("second", p);
		EXPECT_TRUE(capture.contains("Profiler already registered."));
		bind->register_profiler("first", profiler());
		EXPECT_TRUE(capture.contains("Profiler name already in use: 'first'."));
		bind->unregister_profiler("nobody");
		EXPECT_TRUE(capture.contains("Profiler not registered: 'nobody'."));
		bind->register_profiler("x", Ref<EngineProfiler>());
		EXPECT_EQ(capture.count_reports(), 4u);
	}
	EXPECT_FALSE(bind->has_profiler("second"));

	// A profiler registered by other code is neither reusable as a name nor
	// removable through this object.
	Ref<EngineProfiler> other = profiler();
	ASSERT_EQ(other->bind("native"), OK);
	{
		ErrorCapture capture;
		bind->register_profiler("native", profiler());
		EXPECT_TRUE(capture.contains("Profiler name already in use: 'native'."));
		bind->unregister_profiler("native");
	}
	EXPECT_TRUE(bind->has_profiler("native"));

	// Unregistering frees the object for any free name.
	bind->unregister_profiler("first");
	EXPECT_FALSE(bind->has_profiler("first"));
	EXPECT_FALSE(p->is_bound());
	bind->register_profiler("again", p);
	EXPECT_TRUE(bind->has_profiler("again"));
	other->unbind();
}

TEST_F(EngineDebuggerBindTest, CapturesReceiveTheRestOfTheMessageAndMustAnswerABool) {
	CaptureSink sink;
	bind->register_message_capture("good", callable_mp(&sink, &CaptureSink::answer_bool));
	bind->register_message_capture("bad", callable_mp(&sink, &CaptureSink::answer_int));
	{
		ErrorCapture capture;
		bind->register_message_capture("good", Callable());
		EXPECT_TRUE(capture.contains("Capture already registered: 'good'."));
		bind->unregister_message_capture("none");
		EXPECT_TRUE(capture.contains("Capture not registered: 'none'."));
	}

	bool captured = false;
	EXPECT_EQ(EngineDebugger::capture_parse("good", "a:b", Array{ 1, 2 }, captured), OK);
	EXPECT_TRUE(captured);
	ASSERT_EQ(sink.seen.size(), 1u);
	EXPECT_EQ(sink.seen[0], "a:b/2");

	captured = true;
	{
		ErrorCapture capture;
		EXPECT_EQ(EngineDebugger::capture_parse("bad", "x", Array(), captured), FAILED);
		EXPECT_TRUE(capture.contains("Return type is not bool."));
	}

	// Destroying the script face takes its captures out of the engine's registry.
	bind->unregister_message_capture("bad");
	EXPECT_FALSE(bind->has_capture("bad"));
	memdelete(bind);
	bind = nullptr;
	EXPECT_FALSE(EngineDebugger::has_capture("good"));
	bind = memnew(CoreBind::EngineDebugger);
}

TEST_F(EngineDebuggerBindTest, ActiveDebuggerIsReachedThroughTheScriptFace) {
	RecordingDebugger *debugger = RecordingDebugger::install();
	EXPECT_TRUE(bind->is_active());

	bind->send_message("game:hello", Array());
	ASSERT_EQ(debugger->messages.size(), 1u);
	EXPECT_EQ(debugger->messages[0], "game:hello");

	bind->debug(false, true);
	ASSERT_EQ(debugger->breaks.size(), 1u);
	EXPECT_FALSE(debugger->breaks[0].can_continue);
	EXPECT_TRUE(debugger->breaks[0].is_error);

	// The first poll and then every 2048th reach the debugger, not idle.
	debugger->polls.clear();
	for (int i = 0; i < 2049; i++) {
		bind->line_poll();
	}
	EXPECT_EQ(debugger->polls, (std::vector<bool>{ false, false }));

	bind->insert_breakpoint(12, "res://a");
	EXPECT_TRUE(bind->is_breakpoint(12, "res://a"));
	EXPECT_FALSE(bind->is_breakpoint(12, "res://b"));
	bind->remove_breakpoint(12, "res://a");
	EXPECT_FALSE(bind->is_breakpoint(12, "res://a"));
	bind->insert_breakpoint(3, "res://a");
	bind->clear_breakpoints();
	EXPECT_FALSE(bind->is_breakpoint(3, "res://a"));

	bind->set_lines_left(5);
	bind->set_depth(2);
	EXPECT_EQ(bind->get_lines_left(), 5);
	EXPECT_EQ(bind->get_depth(), 2);
}

} // namespace
