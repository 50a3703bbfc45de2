// The debugger's performance profiler reading the engine's monitors: the
// built-in frame, the custom monitors' names and values, and the spacing.
#include "core/debugger/remote_debugger.h"

#include "core/object/callable_method_pointer.h"
#include "main/performance.h"
#include "tests/core/debugger/debugger_test_fakes.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Names = std::vector<std::string>;

// What the custom monitors answer.
class MonitorSource : public Object {
public:
	double score() { return 12.5; }
	bool alive() { return true; }
};

class PerformanceProfilerTest : public testing::Test {
protected:
	RecordingDebugger *debugger = nullptr;
	// The source outlives the monitors that call it.
	MonitorSource source;
	Performance performance;
	Ref<RemoteDebugger::PerformanceProfiler> profiler;

	static void SetUpTestSuite() { ClassDB::register_class<Performance>(); }
	void SetUp() override {
		debugger = RecordingDebugger::install();
		profiler = Ref<RemoteDebugger::PerformanceProfiler>(memnew(RemoteDebugger::PerformanceProfiler(&performance)));
		// The spacing is measured from the last send, 0 at first.
		advance_to_next_second();
	}
	void TearDown() override { EngineDebugger::shutdown(); }

	static TestOS *os() { return static_cast<TestOS *>(OS::get_singleton()); }
	void advance_to_next_second() { os()->advance_ticks(1000 * 1000); }
	Names take_messages() {
		Names result;
		result.swap(debugger->messages);
		return result;
	}
	void tick() { profiler->tick(0, 0, 0, 0); }
};

TEST_F(PerformanceProfilerTest, WithoutCustomMonitorsOnlyTheBuiltInFrameIsSent) {
	performance.set_process_time(0.25);
	performance.set_physics_process_time(0.5);
	tick();
	EXPECT_EQ(take_messages(), (Names{ "performance:profile_frame" }));
	const Array frame = debugger->message_data.back();
	ASSERT_EQ(frame.size(), 59);
	// Each monitor in its own slot, in the monitors' order.
	EXPECT_EQ(double(frame[Performance::TIME_PROCESS]), 0.25);
	EXPECT_EQ(double(frame[Performance::TIME_PHYSICS_PROCESS]), 0.5);
	EXPECT_EQ(double(frame[Performance::TIME_NAVIGATION_PROCESS]), 0.0);
	EXPECT_EQ(double(frame[58]), performance.get_monitor(Performance::Monitor(58)));
}

TEST_F(PerformanceProfilerTest, FramesAreSpacedBySecondsFromTheLastSend) {
	tick();
	const struct {
		uint64_t advance_msec;
		bool sends;
	} steps[] = { { 999, false }, { 1, true }, { 999, false }, { 0, false }, { 1, true }, { 5000, true } };
	for (size_t i = 0; i < std::size(steps); i++) {
		take_messages();
		os()->advance_ticks(steps[i].advance_msec * 1000);
		tick();
		EXPECT_EQ(take_messages().size(), steps[i].sends ? 1u : 0u) << i;
	}
}

TEST_F(PerformanceProfilerTest, NamesAreAnnouncedOnceBeforeTheFrameThatFirstCarriesThem) {
	performance.add_custom_monitor("game/score", callable_mp(&source, &MonitorSource::score));
	performance.add_custom_monitor("game/alive", callable_mp(&source, &MonitorSource::alive), Array(), Performance::MONITOR_TYPE_MEMORY);
	ErrorCapture errors;
	tick();
	EXPECT_EQ(take_messages(), (Names{ "performance:profile_names", "performance:profile_frame" }));
	const Array names = debugger->message_data[0];
	ASSERT_EQ(names.size(), 2);
	EXPECT_EQ(Array(names[0]), (Array{ StringName("game/score"), StringName("game/alive") }));
	EXPECT_EQ(Array(names[1]), (Array{ int64_t(Performance::MONITOR_TYPE_QUANTITY), int64_t(Performance::MONITOR_TYPE_MEMORY) }));
	const Array frame = debugger->message_data[1];
	ASSERT_EQ(frame.size(), 61);
	EXPECT_EQ(frame[59], Variant(12.5));
	EXPECT_EQ(frame[60].get_type(), Variant::NIL);
	EXPECT_TRUE(errors.contains("Value of custom monitor 'game/alive' is not a number."));

	advance_to_next_second();
	tick();
	EXPECT_EQ(take_messages(), (Names{ "performance:profile_frame" }));
}

TEST_F(PerformanceProfilerTest, AnObjectWithoutTheMonitorMethodsSendsAnEmptyFrame) {
	Object plain;
	Ref<RemoteDebugger::PerformanceProfiler> bare = Ref<RemoteDebugger::PerformanceProfiler>(memnew(RemoteDebugger::PerformanceProfiler(&plain)));
	bare->tick(0, 0, 0, 0);
	EXPECT_EQ(take_messages(), (Names{ "performance:profile_frame" }));
	EXPECT_TRUE(Array(debugger->message_data.back()).is_empty());

	Ref<RemoteDebugger::PerformanceProfiler> none = Ref<RemoteDebugger::PerformanceProfiler>(memnew(RemoteDebugger::PerformanceProfiler(nullptr)));
	none->tick(0, 0, 0, 0);
	EXPECT_TRUE(take_messages().empty());
}

} // namespace
