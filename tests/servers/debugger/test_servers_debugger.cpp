#include "servers/debugger/servers_debugger.h"

#include "core/debugger/engine_debugger.h"
#include "tests/core/debugger/debugger_test_fakes.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

namespace {

using SD = ServersDebugger;

SD::ResourceInfo info(const char *p_path, int p_vram, uint64_t p_id) {
	SD::ResourceInfo i;
	i.path = p_path;
	i.format = "256x128 RGBA8";
	i.type = "Texture2D";
	i.vram = p_vram;
	i.id = RID::from_uint64(p_id);
	return i;
}

TEST(ServersDebuggerRecords, ResourceUsageSortsByMemoryThenId) {
	SD::ResourceUsage usage;
	usage.infos.push_back(info("res://small.png", 10, 1));
	usage.infos.push_back(info("res://b.png", 50, 9));
	usage.infos.push_back(info("res://a.png", 50, 3));
	const Array arr = usage.serialize();
	const Array expected = { 12,
		"res://a.png", "256x128 RGBA8", "Texture2D", 50,
		"res://b.png", "256x128 RGBA8", "Texture2D", 50,
		"res://small.png", "256x128 RGBA8", "Texture2D", 10 };
	EXPECT_EQ(arr, expected);
	SD::ResourceUsage back;
	ASSERT_TRUE(back.deserialize(arr));
	EXPECT_EQ(back.infos.size(), 3);
}

TEST(ServersDebuggerRecords, ProfilerFramesRoundTrip) {
	SD::ServersProfilerFrame frame;
	frame.frame_number = 7;
	frame.frame_time = 0.5;
	frame.script_time = 0.25;
	SD::ServerInfo physics;
	physics.name = "physics_2d";
	physics.functions.push_back({ "step", 0.125 });
	frame.servers.push_back(physics);
	SD::ScriptFunctionInfo f;
	f.sig_id = 3;
	f.call_count = 2;
	f.self_time = 1.0;
	frame.script_functions.push_back(f);
	const Array arr = frame.serialize();
	EXPECT_EQ(arr, (Array{ 7, 0.5, 0.0, 0.0, 0.0, 0.25, 1, StringName("physics_2d"), 2, StringName("step"), 0.125, 5, 3, 2, 1.0, 0.0, 0.0 }));
	SD::ServersProfilerFrame back;
	ASSERT_TRUE(back.deserialize(arr));
	EXPECT_EQ(back.serialize(), arr);

	SD::VisualProfilerFrame visual;
	visual.frame_number = 4;
	visual.areas.push_back({ "canvas", 2.0, 1.0 });
	EXPECT_EQ(visual.serialize(), (Array{ 4, 3, "canvas", 1.0, 2.0 }));
	SD::VisualProfilerFrame vback;
	ASSERT_TRUE(vback.deserialize(visual.serialize()));
	EXPECT_EQ(vback.areas[0].gpu_msec, 2.0);

	SD::ScriptFunctionSignature sig;
	sig.name = "res://a.vx::f";
	sig.id = 3;
	SD::ScriptFunctionSignature sback;
	ASSERT_TRUE(sback.deserialize(sig.serialize()));
	EXPECT_EQ(sback.id, 3);
}

TEST(ServersDebuggerRecords, MalformedRecordsAreRefused) {
	struct {
		const char *what;
		bool (*read)(const Array &);
		Array arr;
		const char *report;
	} cases[] = {
		{ "usage not by fours", [](const Array &a) { SD::ResourceUsage u; return u.deserialize(a); }, Array{ 3, "a", "b", "c" }, "size % 4" },
		{ "usage short", [](const Array &a) { SD::ResourceUsage u; return u.deserialize(a); }, Array{ 4, "p", "f", "t" },
				"Malformed ResourceUsage message from script debugger, message too short. Expected size: 5, actual size: 4" },
		{ "visual short", [](const Array &a) { SD::VisualProfilerFrame v; return v.deserialize(a); }, Array{ 1, 3, "a", 1.0 },
				"Malformed VisualProfilerFrame message from script debugger, message too short. Expected size: 5, actual size: 4" },
		{ "visual huge count", [](const Array &a) { SD::VisualProfilerFrame v; return v.deserialize(a); }, Array{ 1, int64_t(0xFFFFFFFF) },
				"Malformed VisualProfilerFrame message from script debugger, message too short. Expected size: 4294967297, actual size: 2" },
		{ "signature long", [](const Array &a) { SD::ScriptFunctionSignature s; return s.deserialize(a); }, Array{ "f", 1, 2 },
				"Malformed ScriptFunctionSignature message from script debugger, message too long. Expected size: 2, actual size: 3" },
		{ "servers frame short", [](const Array &a) { SD::ServersProfilerFrame f; return f.deserialize(a); }, Array{ 1, 0.0, 0.0, 0.0, 0.0, 0.0, 1, "s" },
				"Malformed ServersProfilerFrame message from script debugger, message too short. Expected size: 9, actual size: 8" },
		{ "servers frame huge functions", [](const Array &a) { SD::ServersProfilerFrame f; return f.deserialize(a); }, Array{ 1, 0.0, 0.0, 0.0, 0.0, 0.0, 1, "s", int64_t(0xFFFFFFFE) },
				"Malformed ServersProfilerFrame message from script debugger, message too short. Expected size: 4294967303, actual size: 9" },
	};
	for (const auto &c : cases) {
		ErrorCapture errors;
		EXPECT_FALSE(c.read(c.arr)) << c.what;
		EXPECT_TRUE(errors.contains(c.report)) << c.what;
	}
}

class ServersDebuggerCapture : public testing::Test {
protected:
	RecordingDebugger *debugger = nullptr;

	void SetUp() override {
		debugger = RecordingDebugger::install();
		SD::initialize();
		ASSERT_NE(SD::get_singleton(), nullptr);
	}
	void TearDown() override {
		SD::deinitialize();
		EngineDebugger::shutdown();
	}
};

TEST_F(ServersDebuggerCapture, AnswersItsCommands) {
	bool captured = false;
	EXPECT_EQ(EngineDebugger::capture_parse("servers", "memory", Array(), captured), OK);
	EXPECT_TRUE(captured);
	EXPECT_EQ(EngineDebugger::capture_parse("servers", "draw", Array(), captured), OK);
	EXPECT_EQ(EngineDebugger::capture_parse("servers", "foreground", Array(), captured), OK);
	EXPECT_TRUE(captured);
	EXPECT_EQ(EngineDebugger::capture_parse("servers", "other", Array(), captured), OK);
	EXPECT_FALSE(captured);
	EXPECT_EQ(debugger->messages, (std::vector<std::string>{ "servers:memory_usage", "servers:drawn" }));

	SD::deinitialize();
	EXPECT_FALSE(EngineDebugger::has_capture("servers"));
}

TEST(ServersDebuggerLifecycle, NoInstanceWithoutAnActiveDebugger) {
	SD::initialize();
	EXPECT_EQ(SD::get_singleton(), nullptr);
	SD::deinitialize();
}

} // namespace
