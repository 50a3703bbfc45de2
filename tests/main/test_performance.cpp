// The performance monitors: built-in names and types, values read from their
// owners, and the custom monitors' order, reports and call errors.
#include "main/performance.h"

#include "core/config/engine.h"
#include "core/object/callable_method_pointer.h"
#include "core/object/class_db.h"
#include "scene/main/node.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

namespace {

class Source : public Object {
public:
	int64_t value = 7;
	int64_t get_value() { return value; }
	int64_t add(int64_t p_a) { return value + p_a; }
};

class PerformanceTest : public testing::Test {
protected:
	Performance *performance = nullptr;
	Source *source = nullptr;

	void SetUp() override {
		performance = memnew(Performance);
		source = memnew(Source);
	}
	void TearDown() override {
		memdelete(source);
		memdelete(performance);
	}
};

} // namespace

TEST_F(PerformanceTest, NamesAndTypesFollowTheTable) {
	struct Case {
		Performance::Monitor monitor;
		const char *name;
		Performance::MonitorType type;
	};
	const Case cases[] = {
		{ Performance::TIME_FPS, "time/fps", Performance::MONITOR_TYPE_QUANTITY },
		{ Performance::TIME_PROCESS, "time/process", Performance::MONITOR_TYPE_TIME },
		{ Performance::MEMORY_MESSAGE_BUFFER_MAX, "memory/msg_buf_max", Performance::MONITOR_TYPE_MEMORY },
		{ Performance::RENDER_VIDEO_MEM_USED, "video/video_mem", Performance::MONITOR_TYPE_MEMORY },
		{ Performance::AUDIO_OUTPUT_LATENCY, "audio/driver/output_latency", Performance::MONITOR_TYPE_TIME },
		{ Performance::NAVIGATION_EDGE_FREE_COUNT, "navigation/edges_free", Performance::MONITOR_TYPE_QUANTITY },
		{ Performance::PIPELINE_COMPILATIONS_SPECIALIZATION, "pipeline/compilations_specialization", Performance::MONITOR_TYPE_QUANTITY },
		{ Performance::NAVIGATION_2D_EDGE_CONNECTION_COUNT, "navigation_2d/edges_connected", Performance::MONITOR_TYPE_QUANTITY },
		{ Performance::NAVIGATION_3D_OBSTACLE_COUNT, "navigation_3d/obstacles", Performance::MONITOR_TYPE_QUANTITY },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(performance->get_monitor_name(c.monitor), String(c.name));
		EXPECT_EQ(performance->get_monitor_type(c.monitor), c.type);
	}
	EXPECT_EQ(int(Performance::NAVIGATION_2D_EDGE_CONNECTION_COUNT), 46);
	EXPECT_EQ(int(Performance::MONITOR_MAX), 59);
}

TEST_F(PerformanceTest, OutOfRangeMonitors) {
	EXPECT_EQ(performance->get_monitor(Performance::MONITOR_MAX), 0.0);
	EXPECT_EQ(performance->get_monitor(Performance::Monitor(-1)), 0.0);
	ErrorCapture errors;
	EXPECT_EQ(performance->get_monitor_name(Performance::MONITOR_MAX), String());
	EXPECT_EQ(performance->get_monitor_type(Performance::MONITOR_MAX), Performance::MONITOR_TYPE_QUANTITY);
	EXPECT_EQ(errors.count_reports(), 2u);
}

TEST_F(PerformanceTest, PublishedTimesAndLiveCounts) {
	performance->set_process_time(0.25);
	performance->set_physics_process_time(0.125);
	performance->set_navigation_process_time(0.5);
	EXPECT_EQ(performance->get_monitor(Performance::TIME_PROCESS), 0.25);
	EXPECT_EQ(performance->get_monitor(Performance::TIME_PHYSICS_PROCESS), 0.125);
	EXPECT_EQ(performance->get_monitor(Performance::TIME_NAVIGATION_PROCESS), 0.5);
	EXPECT_GT(performance->get_monitor(Performance::MEMORY_STATIC), 0.0);
	EXPECT_GE(performance->get_monitor(Performance::MEMORY_STATIC_MAX), performance->get_monitor(Performance::MEMORY_STATIC));
	EXPECT_GE(performance->get_monitor(Performance::OBJECT_COUNT), 2.0);

	// With no scene tree as main loop every live node is an orphan.
	const double orphans = performance->get_monitor(Performance::OBJECT_ORPHAN_NODE_COUNT);
	Node *node = memnew(Node);
	EXPECT_EQ(performance->get_monitor(Performance::OBJECT_NODE_COUNT), 0.0);
	EXPECT_EQ(performance->get_monitor(Performance::OBJECT_ORPHAN_NODE_COUNT), orphans + 1);
	memdelete(node);
	EXPECT_EQ(performance->get_monitor(Performance::NAVIGATION_AGENT_COUNT),
			performance->get_monitor(Performance::NAVIGATION_2D_AGENT_COUNT) + performance->get_monitor(Performance::NAVIGATION_3D_AGENT_COUNT));
}

TEST_F(PerformanceTest, CustomMonitorsKeepTheirOrder) {
	TestOS *os = TestOS::get();
	os->ticks_usec = 5000000;
	performance->add_custom_monitor("a", callable_mp(source, &Source::get_value));
	const uint64_t first_time = performance->get_monitor_modification_time();
	EXPECT_EQ(first_time, 5000000u);
	performance->add_custom_monitor("b", callable_mp(source, &Source::get_value), Array(), Performance::MONITOR_TYPE_MEMORY);
	Array args;
	args.push_back(int64_t(3));
	performance->add_custom_monitor("c", callable_mp(source, &Source::add), args, Performance::MONITOR_TYPE_TIME);

	EXPECT_EQ(int64_t(performance->get_custom_monitor("a")), 7);
	EXPECT_EQ(int64_t(performance->get_custom_monitor("c")), 10);

	os->advance_ticks(1000);
	{
		ErrorCapture errors;
		performance->add_custom_monitor("a", callable_mp(source, &Source::add));
		EXPECT_TRUE(errors.contains("Custom monitor with id 'a' already exists."));
	}
	EXPECT_EQ(performance->get_monitor_modification_time(), first_time);
	EXPECT_EQ(int64_t(performance->get_custom_monitor("a")), 7);

	performance->remove_custom_monitor("b");
	EXPECT_EQ(performance->get_monitor_modification_time(), first_time + 1000);
	const Array names = performance->get_custom_monitor_names();
	ASSERT_EQ(names.size(), 2);
	EXPECT_EQ(StringName(names[0]), StringName("a"));
	EXPECT_EQ(StringName(names[1]), StringName("c"));
	EXPECT_EQ(names.get_typed_builtin(), uint32_t(Variant::STRING_NAME));
	const Vector<int32_t> types = performance->get_custom_monitor_types();
	ASSERT_EQ(types.size(), 2);
	EXPECT_EQ(types[0], int32_t(Performance::MONITOR_TYPE_QUANTITY));
	EXPECT_EQ(types[1], int32_t(Performance::MONITOR_TYPE_TIME));
}

TEST_F(PerformanceTest, MissingIdsAndFailingCallsReport) {
	{
		ErrorCapture errors;
		performance->remove_custom_monitor("none");
		EXPECT_TRUE(performance->get_custom_monitor("none").get_type() == Variant::NIL);
		EXPECT_EQ(errors.count_reports(), 2u);
		EXPECT_TRUE(errors.contains("Custom monitor with id 'none' doesn't exist."));
	}
	// Registered without the argument its callable needs: every read fails.
	performance->add_custom_monitor("bad", callable_mp(source, &Source::add));
	for (int i = 0; i < 2; i++) {
		ErrorCapture errors;
		performance->get_custom_monitor("bad");
		EXPECT_TRUE(errors.contains("Error calling from custom monitor 'bad' to callable: ")) << i;
	}
}

TEST(PerformanceBindings, ScriptInterfaceAndEnumerations) {
	ClassDB::register_class<Performance>();
	for (const char *method : { "get_monitor", "add_custom_monitor", "remove_custom_monitor", "has_custom_monitor", "get_custom_monitor",
				 "get_monitor_modification_time", "get_custom_monitor_names", "get_custom_monitor_types" }) {
		EXPECT_TRUE(ClassDB::has_method("Performance", method)) << method;
	}
	struct Case {
		const char *name;
		int64_t value;
		const char *enumeration;
	};
	const Case cases[] = {
		{ "TIME_FPS", 0, "Monitor" },
		{ "AUDIO_OUTPUT_LATENCY", 23, "Monitor" },
		{ "NAVIGATION_ACTIVE_MAPS", 24, "Monitor" },
		{ "PIPELINE_COMPILATIONS_CANVAS", 34, "Monitor" },
		{ "NAVIGATION_2D_EDGE_CONNECTION_COUNT", 46, "Monitor" },
		{ "NAVIGATION_3D_OBSTACLE_COUNT", 58, "Monitor" },
		{ "MONITOR_MAX", 59, "Monitor" },
		{ "MONITOR_TYPE_PERCENTAGE", 3, "MonitorType" },
	};
	for (const Case &c : cases) {
		bool found = false;
		EXPECT_EQ(ClassDB::get_integer_constant("Performance", c.name, &found), c.value) << c.name;
		EXPECT_TRUE(found) << c.name;
		EXPECT_EQ(ClassDB::get_integer_constant_enum("Performance", c.name), StringName(c.enumeration)) << c.name;
	}
}
