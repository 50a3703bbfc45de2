#include "core/debugger/engine_profiler.h"

#include "core/debugger/engine_debugger.h"
#include "core/object/class_db.h"
#include "tests/core/debugger/debugger_test_fakes.h"
#include "tests/core/object/script_test_fakes.h"
#include "tests/support/scripted_instance.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A native profiler that records its hooks.
class CountingProfiler : public EngineProfiler {
public:
	std::vector<std::string> *log = nullptr;
	std::string tag;

	void toggle(bool p_enable, const Array &p_opts) override { log->push_back(tag + (p_enable ? ":on:" : ":off:") + std::to_string(p_opts.size())); }
	void add_frame(const Array &p_data) override { log->push_back(tag + ":add:" + std::to_string(p_data.size())); }
	void tick(double p_frame_time, double, double, double) override { log->push_back(tag + ":tick:" + std::to_string(p_frame_time)); }
};

class EngineProfilerTest : public testing::Test {
protected:
	std::vector<std::string> log;

	Ref<CountingProfiler> make(const char *p_tag) {
		Ref<CountingProfiler> p;
		p.instantiate();
		p->log = &log;
		p->tag = p_tag;
		return p;
	}
	void SetUp() override { ClassDB::register_class<EngineProfiler>(); }
	void TearDown() override { EngineDebugger::shutdown(); }
};

TEST_F(EngineProfilerTest, BoundProfilerIsDrivenByTheRegistry) {
	Ref<CountingProfiler> p = make("p");
	EXPECT_EQ(p->bind("perf"), OK);
	EXPECT_TRUE(EngineDebugger::has_profiler("perf"));
	RecordingDebugger::install();
	EngineDebugger::profiler_enable("perf", true, Array{ 1 });
	EngineDebugger::profiler_add_frame_data("perf", Array{ 1, 2 });
	EngineDebugger::iteration(500000, 0, 0, 0.0);
	const std::vector<std::string> expected = { "p:on:1", "p:add:2", "p:tick:0.500000" };
	EXPECT_EQ(log, expected);
}

TEST_F(EngineProfilerTest, BindAndUnbindMisuse) {
	Ref<CountingProfiler> p = make("p");
	ASSERT_EQ(p->bind("first"), OK);
	{
		ErrorCapture errors;
		EXPECT_EQ(p->bind("second"), ERR_ALREADY_IN_USE);
		EXPECT_GT(errors.count_reports(), 0u);
	}
	EXPECT_TRUE(EngineDebugger::has_profiler("first"));
	EXPECT_FALSE(EngineDebugger::has_profiler("second"));

	EXPECT_EQ(p->unbind(), OK);
	EXPECT_FALSE(EngineDebugger::has_profiler("first"));
	{
		ErrorCapture errors;
		EXPECT_EQ(p->unbind(), ERR_UNCONFIGURED);
		EXPECT_GT(errors.count_reports(), 0u);
	}
	EXPECT_EQ(p->bind("second"), OK);
	EXPECT_TRUE(EngineDebugger::has_profiler("second"));
}

TEST_F(EngineProfilerTest, BindingATakenNameLeavesTheHolderRegistered) {
	Ref<CountingProfiler> holder = make("holder");
	ASSERT_EQ(holder->bind("perf"), OK);
	EngineDebugger::profiler_enable("perf", true);
	{
		Ref<CountingProfiler> late = make("late");
		ErrorCapture errors;
		EXPECT_EQ(late->bind("perf"), OK);
		EXPECT_TRUE(late->is_bound());
		EXPECT_TRUE(errors.contains("Profiler already registered: 'perf'."));
		// Unbinding the late one must not take the holder's entry with it.
		EXPECT_EQ(late->unbind(), OK);
	}
	EXPECT_TRUE(EngineDebugger::is_profiling("perf"));
	EngineDebugger::profiler_add_frame_data("perf", Array());
	const std::vector<std::string> expected = { "holder:on:0", "holder:add:0" };
	EXPECT_EQ(log, expected);
}

TEST_F(EngineProfilerTest, ReleasingABoundActiveProfilerSwitchesItOffAndUnregisters) {
	{
		Ref<CountingProfiler> p = make("p");
		ASSERT_EQ(p->bind("perf"), OK);
		EngineDebugger::profiler_enable("perf", true);
	}
	EXPECT_FALSE(EngineDebugger::has_profiler("perf"));
	const std::vector<std::string> expected = { "p:on:0", "p:off:0" };
	EXPECT_EQ(log, expected);
}

TEST_F(EngineProfilerTest, ScriptOverridingOnlyTickIsTickedEachFrame) {
	Ref<EngineProfiler> p;
	p.instantiate();
	Ref<TestScript> script;
	script.instantiate();
	ScriptedInstance *si = memnew(ScriptedInstance);
	si->script = script;
	si->owner = p.ptr();
	si->methods["_tick"] = [](const Variant **, int, Callable::CallError &) { return Variant(); };
	p->set_script_instance(si);

	ASSERT_EQ(p->bind("scripted"), OK);
	RecordingDebugger::install();
	EngineDebugger::profiler_enable("scripted", true, Array{ 3 });
	EngineDebugger::profiler_add_frame_data("scripted", Array());
	EngineDebugger::iteration(250000, 125000, 0, 0.5);

	// The missing hooks were asked for and did nothing.
	ASSERT_EQ(si->received.size(), 3u);
	EXPECT_EQ(si->received[0].method, "_toggle");
	EXPECT_EQ(si->received[1].method, "_add_frame");
	const ScriptedInstance::Received &tick = si->received[2];
	EXPECT_EQ(tick.method, "_tick");
	ASSERT_EQ(tick.argcount, 4);
	EXPECT_EQ(double(tick.args[0]), 0.25);
	EXPECT_EQ(double(tick.args[1]), 0.125);
	EXPECT_EQ(double(tick.args[2]), 0.0);
	EXPECT_EQ(double(tick.args[3]), 0.5);
}

} // namespace
