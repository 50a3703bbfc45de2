#include "servers/debugger/servers_debugger.h"

#include "core/config/project_settings.h"
#include "core/debugger/engine_debugger.h"
#include "tests/core/debugger/debugger_test_fakes.h"
#include "tests/core/object/script_test_fakes.h"
#include "tests/support/frame_profile_server_recorder.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <string>
#include <vector>

namespace {

using SD = ServersDebugger;
using Names = std::vector<std::string>;

// A language whose functions "f0", "f1", ... took 10, 20, ... ms in all,
// 1 ms each of their own; it records its profiling switches.
class ProfiledLanguage : public TestScriptLanguage {
public:
	int functions = 0;
	std::vector<std::string> switches;
	// The room each gathering offered.
	std::vector<int> rooms;
	int fill(ProfilingInfo *p_info, int p_max) {
		rooms.push_back(p_max);
		int n = 0;
		for (; n < functions && n < p_max; n++) {
			p_info[n] = { StringName("f" + itos(n)), uint64_t(n + 1), uint64_t(n + 1) * 10000, 1000 };
		}
		return n;
	}
	void profiling_start() override { switches.push_back("start"); }
	void profiling_stop() override { switches.push_back("stop"); }
	void profiling_set_save_native_calls(bool p_enable) override { switches.push_back(p_enable ? "native on" : "native off"); }
	int profiling_get_accumulated_data(ProfilingInfo *p_info, int p_max) override { return fill(p_info, p_max); }
	int profiling_get_frame_data(ProfilingInfo *p_info, int p_max) override { return fill(p_info, p_max); }
};

class ServersProfilerTest : public testing::Test {
protected:
	RecordingDebugger *debugger = nullptr;
	ProfiledLanguage language;

	void SetUp() override {
		debugger = RecordingDebugger::install();
		SD::initialize();
		ASSERT_NE(SD::get_singleton(), nullptr);
		ASSERT_EQ(ScriptRegistry::register_language(&language), OK);
	}
	void TearDown() override {
		ScriptRegistry::deregister_language(&language);
		SD::deinitialize();
		EngineDebugger::shutdown();
	}
	Names take_messages() {
		Names result;
		result.swap(debugger->messages);
		return result;
	}
	// The last report sent, read back.
	SD::ServersProfilerFrame last_frame() {
		SD::ServersProfilerFrame frame;
		EXPECT_TRUE(frame.deserialize(debugger->message_data.back()));
		return frame;
	}
	static void tick() { EngineDebugger::iteration(16000, 8000, 4000, 1.0 / 60.0); }
	static void sig_ids(const SD::ServersProfilerFrame &p_frame, std::vector<int> &r_ids) {
		r_ids.clear();
		for (int i = 0; i < p_frame.script_functions.size(); i++) {
			r_ids.push_back(p_frame.script_functions[i].sig_id);
		}
	}
};

TEST_F(ServersProfilerTest, FrameReportsCarryEachServersStepsOnce) {
	EngineDebugger::profiler_enable("servers", true, Array());
	EXPECT_EQ(language.switches, (Names{ "start" }));
	EngineDebugger::profiler_add_frame_data("servers", Array{ "physics_2d", "integrate_forces", 0.25, "solve_constraints" });
	EngineDebugger::profiler_add_frame_data("servers", Array{ "audio" });
	tick();
	EXPECT_EQ(take_messages(), (Names{ "servers:profile_frame" }));
	SD::ServersProfilerFrame frame = last_frame();
	ASSERT_EQ(frame.servers.size(), 2);
	EXPECT_EQ(frame.servers.front()->get().name, StringName("physics_2d"));
	ASSERT_EQ(frame.servers.front()->get().functions.size(), 1);
	EXPECT_EQ(frame.servers.front()->get().functions.front()->get().name, StringName("integrate_forces"));
	EXPECT_EQ(frame.servers.front()->get().functions.front()->get().time, 0.25);
	EXPECT_EQ(frame.servers.back()->get().name, StringName("audio"));
	EXPECT_DOUBLE_EQ(frame.frame_time, 0.016);

	// The next report keeps the servers, without last frame's steps.
	tick();
	frame = last_frame();
	ASSERT_EQ(frame.servers.size(), 2);
	EXPECT_EQ(frame.servers.front()->get().functions.size(), 0);
}

TEST_F(ServersProfilerTest, OptionsLimitTheScriptFunctionsPerReport) {
	language.functions = 6;
	const struct {
		Array options;
		int expected;
	} cases[] = {
		{ Array{ 4 }, 4 },
		{ Array(), 4 }, // the previous limit stays
		{ Array{ -3 }, 0 },
		{ Array{ 10, true }, 6 },
	};
	for (const auto &c : cases) {
		EngineDebugger::profiler_enable("servers", true, c.options);
		tick();
		const SD::ServersProfilerFrame frame = last_frame();
		ASSERT_EQ(frame.script_functions.size(), c.expected) << c.options.size();
		if (c.expected > 0) {
			// Largest total time first; ids restart at 0 on every enable.
			EXPECT_EQ(frame.script_functions[0].sig_id, 0);
			EXPECT_EQ(frame.script_functions[0].call_count, 6);
			EXPECT_DOUBLE_EQ(frame.script_functions[0].total_time, 0.06);
			EXPECT_DOUBLE_EQ(frame.script_time, c.expected * 0.001);
		}
		EngineDebugger::profiler_enable("servers", false);
	}
	EXPECT_NE(std::find(language.switches.begin(), language.switches.end(), "native on"), language.switches.end());
}

TEST_F(ServersProfilerTest, NewSignaturesAreAnnouncedOnceBeforeTheirFrame) {
	EngineDebugger::profiler_enable("servers", true, Array{ 8 });
	language.functions = 1;
	tick();
	tick();
	EXPECT_EQ(take_messages(), (Names{ "servers:function_signature", "servers:profile_frame", "servers:profile_frame" }));
	language.functions = 2;
	tick();
	EXPECT_EQ(take_messages(), (Names{ "servers:function_signature", "servers:profile_frame" }));
	const Array announced = debugger->message_data[debugger->message_data.size() - 2];
	EXPECT_EQ(announced, (Array{ StringName("f1"), 1 }));
	std::vector<int> ids;
	sig_ids(last_frame(), ids);
	EXPECT_EQ(ids, (std::vector<int>{ 1, 0 }));
}

TEST_F(ServersProfilerTest, DisablingSendsTheTotalThenStopsTheLanguages) {
	EngineDebugger::profiler_enable("servers", true, Array{ 8 });
	EngineDebugger::profiler_add_frame_data("servers", Array{ "physics_3d", "step", 0.5 });
	language.functions = 2;
	language.switches.clear();
	take_messages();
	EngineDebugger::profiler_enable("servers", false);
	EXPECT_EQ(take_messages(), (Names{ "servers:function_signature", "servers:function_signature", "servers:profile_total" }));
	const SD::ServersProfilerFrame total = last_frame();
	EXPECT_EQ(total.servers.size(), 0);
	EXPECT_EQ(total.script_functions.size(), 2);
	EXPECT_EQ(language.switches, (Names{ "stop" }));
}

TEST_F(ServersProfilerTest, StepsReportedFromOtherThreadsAreNeitherLostNorTorn) {
	EngineDebugger::profiler_enable("servers", true, Array());
	std::atomic<bool> go { false };
	auto report = [&go](const char *p_server) {
		while (!go) {
		}
		for (int i = 0; i < 2000; i++) {
			EngineDebugger::profiler_add_frame_data("servers", Array{ p_server, "step", 1.0 });
		}
	};
	std::thread physics(report, "physics_2d");
	std::thread audio(report, "audio");
	go = true;
	int received = 0;
	auto count_steps = [&] {
		const SD::ServersProfilerFrame frame = last_frame();
		for (const List<SD::ServerInfo>::Element *e = frame.servers.front(); e; e = e->next()) {
			received += e->get().functions.size();
		}
	};
	for (int i = 0; i < 200; i++) {
		tick();
		count_steps();
	}
	physics.join();
	audio.join();
	tick();
	count_steps();
	EXPECT_EQ(received, 4000);
}

TEST_F(ServersProfilerTest, ForegroundDropsExactlyOneReport) {
	EngineDebugger::profiler_enable("servers", true, Array());
	bool captured = false;
	EXPECT_EQ(EngineDebugger::capture_parse("servers", "foreground", Array(), captured), OK);
	tick();
	EXPECT_TRUE(take_messages().empty());
	tick();
	EXPECT_EQ(take_messages(), (Names{ "servers:profile_frame" }));
}

TEST(ServersProfilerTable, LanguagesShareATableSizedByTheSetting) {
	ProjectSettings *settings = memnew(ProjectSettings);
	settings->set_setting("debug/settings/profiler/max_functions", 128);
	RecordingDebugger *debugger = RecordingDebugger::install();
	SD::initialize();
	ProfiledLanguage first, second;
	second.name = "OtherLang";
	second.type = "OtherLang";
	second.extension = "ol";
	first.functions = 100;
	second.functions = 100;
	ASSERT_EQ(ScriptRegistry::register_language(&first), OK);
	ASSERT_EQ(ScriptRegistry::register_language(&second), OK);

	EngineDebugger::profiler_enable("servers", true, Array{ 1000 });
	EngineDebugger::iteration(16000, 8000, 4000, 1.0 / 60.0);
	EXPECT_EQ(first.rooms, (std::vector<int>{ 128 }));
	EXPECT_EQ(second.rooms, (std::vector<int>{ 28 }));
	SD::ServersProfilerFrame frame;
	ASSERT_TRUE(frame.deserialize(debugger->message_data.back()));
	EXPECT_EQ(frame.script_functions.size(), 128);

	ScriptRegistry::deregister_language(&second);
	ScriptRegistry::deregister_language(&first);
	SD::deinitialize();
	EngineDebugger::shutdown();
	memdelete(settings);
}

TEST_F(ServersProfilerTest, VisualProfilerSendsHardwareInfoBothWaysAndOnlyCapturedFrames) {
	FrameProfileServerRecorder *rs = memnew(FrameProfileServerRecorder);
	EngineDebugger::profiler_enable("visual", true);
	EXPECT_EQ(debugger->message_data.back(), (Array{ OS::get_singleton()->get_processor_name(), "Test Adapter" }));
	tick();
	EXPECT_EQ(take_messages(), (Names{ "visual:hardware_info" }));

	rs->frame = 42;
	rs->areas.push_back({ "Render Canvas", 1.5, 0.25 });
	tick();
	EXPECT_EQ(take_messages(), (Names{ "visual:profile_frame" }));
	SD::VisualProfilerFrame frame;
	ASSERT_TRUE(frame.deserialize(debugger->message_data.back()));
	EXPECT_EQ(frame.frame_number, 42u);
	ASSERT_EQ(frame.areas.size(), 1);
	EXPECT_EQ(frame.areas[0].name, "Render Canvas");
	EXPECT_EQ(frame.areas[0].gpu_msec, 1.5);
	EXPECT_EQ(frame.areas[0].cpu_msec, 0.25);

	EngineDebugger::profiler_enable("visual", false);
	EXPECT_EQ(take_messages(), (Names{ "visual:hardware_info" }));
	EXPECT_EQ(std::count(rs->calls.begin(), rs->calls.end(), "set_frame_profiling_enabled"), 2);
	memdelete(rs);
}

} // namespace
