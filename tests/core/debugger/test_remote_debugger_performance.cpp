#include "core/debugger/remote_debugger.h"

#include "tests/core/debugger/debugger_test_fakes.h"
#include "tests/support/performance_stand_in.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Names = std::vector<std::string>;

class PerformanceProfilerTest : public testing::Test {
protected:
	RecordingDebugger *debugger = nullptr;
	PerformanceStandIn performance;
	Ref<RemoteDebugger::PerformanceProfiler> profiler;

	static void SetUpTestSuite() { ClassDB::register_class<PerformanceStandIn>(); }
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
	tick();
	EXPECT_EQ(take_messages(), (Names{ "performance:profile_frame" }));
	const Array frame = debugger->message_data.back();
	ASSERT_EQ(frame.size(), 59);
	EXPECT_EQ(double(frame[0]), 0.0);
	EXPECT_EQ(double(frame[58]), 580.0);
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
	performance.add_custom("game/score", 12.5);
	performance.add_custom("game/alive", true);
	ErrorCapture errors;
	tick();
	EXPECT_EQ(take_messages(), (Names{ "performance:profile_names", "performance:profile_frame" }));
	const Array names = debugger->message_data[0];
	EXPECT_EQ(names, (Array{ performance.names, performance.types }));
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
