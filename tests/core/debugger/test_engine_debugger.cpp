#include "core/debugger/engine_debugger.h"

#include "core/debugger/script_debugger.h"
#include "tests/core/debugger/debugger_test_fakes.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// What the registered callbacks saw, in order.
std::vector<std::string> calls;

void record_toggle(void *p_user, bool p_enable, const Array &p_opts) {
	calls.push_back(std::string(static_cast<const char *>(p_user)) + (p_enable ? ":on:" : ":off:") + std::to_string(p_opts.size()));
}

void record_add(void *p_user, const Array &p_data) {
	calls.push_back(std::string(static_cast<const char *>(p_user)) + ":add:" + std::to_string(p_data.size()));
}

void record_tick(void *p_user, double p_frame, double p_process, double p_physics, double p_physics_frame) {
	calls.push_back(std::string(static_cast<const char *>(p_user)) + ":tick:" + std::to_string(p_frame) + "," + std::to_string(p_process) + "," + std::to_string(p_physics) + "," + std::to_string(p_physics_frame));
}

EngineDebugger::ProfilerEntry profiler(const char *p_tag, bool p_with_toggle = true) {
	EngineDebugger::ProfilerEntry e;
	e.toggle = p_with_toggle ? record_toggle : nullptr;
	e.add = record_add;
	e.tick = record_tick;
	e.data = const_cast<char *>(p_tag);
	return e;
}

Error capture_answer(void *p_user, const String &p_msg, const Array &p_args, bool &r_captured) {
	calls.push_back(std::string(static_cast<const char *>(p_user)) + ":" + p_msg.utf8().get_data() + ":" + std::to_string(p_args.size()));
	r_captured = p_msg == "known";
	return r_captured ? OK : ERR_SKIP;
}

RemoteDebuggerPeer *no_peer(const String &p_uri) {
	calls.push_back(std::string("factory:") + p_uri.utf8().get_data());
	return nullptr;
}

class EngineDebuggerTest : public testing::Test {
protected:
	void SetUp() override { calls.clear(); }
	void TearDown() override { EngineDebugger::shutdown(); }
};

TEST_F(EngineDebuggerTest, EnabledProfilersAreTickedEachFrameInRegistrationOrder) {
	RecordingDebugger *d = RecordingDebugger::install();
	EngineDebugger::register_profiler("b", profiler("b"));
	EngineDebugger::register_profiler("a", profiler("a", false));
	EngineDebugger::register_profiler("idle", profiler("idle"));
	EngineDebugger::profiler_enable("b", true, Array{ 1, 2 });
	// Without a toggle the profiler is still marked active, so it ticks.
	EngineDebugger::profiler_enable("a", true);
	EXPECT_TRUE(EngineDebugger::is_profiling("a"));
	EXPECT_FALSE(EngineDebugger::is_profiling("idle"));

	calls.clear();
	EngineDebugger::iteration(16000, 4000, 2500000, 0.25);
	const std::vector<std::string> expected = {
		"b:tick:0.016000,0.004000,2.500000,0.250000",
		"a:tick:0.016000,0.004000,2.500000,0.250000",
	};
	EXPECT_EQ(calls, expected);
	EXPECT_DOUBLE_EQ(d->get_frame_time(), 0.016);
	EXPECT_DOUBLE_EQ(d->get_physics_time(), 2.5);
	EXPECT_EQ(d->polls, std::vector<bool>{ true });
}

TEST_F(EngineDebuggerTest, ProfilerRegistryOperations) {
	EngineDebugger::register_profiler("p", profiler("p"));
	EngineDebugger::profiler_enable("p", true, Array{ 7 });
	EngineDebugger::profiler_add_frame_data("p", Array{ 1, 2, 3 });
	EXPECT_TRUE(EngineDebugger::has_profiler("p"));
	EngineDebugger::unregister_profiler("p");
	EXPECT_FALSE(EngineDebugger::has_profiler("p"));
	// Unregistering an active profiler switches it off first.
	const std::vector<std::string> expected = { "p:on:1", "p:add:3", "p:off:0" };
	EXPECT_EQ(calls, expected);

	calls.clear();
	EngineDebugger::register_profiler("q", profiler("q"));
	EngineDebugger::unregister_profiler("q");
	EXPECT_TRUE(calls.empty()) << "an inactive profiler is not toggled on removal";
}

TEST_F(EngineDebuggerTest, RegistryMisuseIsReportedAndChangesNothing) {
	EngineDebugger::register_profiler("p", profiler("p"));
	EngineDebugger::register_message_capture("c", { capture_answer, const_cast<char *>("c") });
	EngineDebugger::register_uri_handler("x://", no_peer);

	struct {
		void (*op)();
		const char *report;
	} cases[] = {
		{ [] { EngineDebugger::register_profiler("p", profiler("other")); }, "Profiler already registered: 'p'." },
		{ [] { EngineDebugger::unregister_profiler("nope"); }, "Profiler not registered: 'nope'." },
		{ [] { EngineDebugger::profiler_enable("nope", true); }, "Can't change profiler state, no profiler: 'nope'." },
		{ [] { EngineDebugger::profiler_add_frame_data("nope", Array()); }, "Can't add frame data, no profiler: 'nope'." },
		{ [] { EngineDebugger::register_message_capture("c", { capture_answer, const_cast<char *>("other") }); }, "Capture already registered: 'c'." },
		{ [] { EngineDebugger::unregister_message_capture("nope"); }, "Capture not registered: 'nope'." },
		{ [] { EngineDebugger::register_uri_handler("x://", no_peer); }, "Protocol handler already registered: 'x://'." },
	};
	for (const auto &c : cases) {
		ErrorCapture errors;
		c.op();
		EXPECT_TRUE(errors.contains(c.report)) << c.report;
	}
	// The first registrations are the ones still in place.
	EngineDebugger::profiler_enable("p", true);
	bool captured = false;
	EXPECT_EQ(EngineDebugger::capture_parse("c", "known", Array(), captured), OK);
	const std::vector<std::string> expected = { "p:on:0", "c:known:0" };
	EXPECT_EQ(calls, expected);

	ErrorCapture errors;
	EXPECT_FALSE(EngineDebugger::is_profiling("nope"));
	EXPECT_EQ(errors.count_reports(), 0u);
}

TEST_F(EngineDebuggerTest, CaptureParseRoutesToTheNamedCapture) {
	EngineDebugger::register_message_capture("core", { capture_answer, const_cast<char *>("core") });
	bool captured = true;
	EXPECT_EQ(EngineDebugger::capture_parse("core", "known", Array{ 1, 2 }, captured), OK);
	EXPECT_TRUE(captured);
	EXPECT_EQ(EngineDebugger::capture_parse("core", "other", Array(), captured), ERR_SKIP);
	EXPECT_FALSE(captured);

	ErrorCapture errors;
	captured = true;
	EXPECT_EQ(EngineDebugger::capture_parse("missing", "known", Array(), captured), ERR_UNCONFIGURED);
	EXPECT_FALSE(captured);
	EXPECT_TRUE(errors.contains("Capture not registered: 'missing'."));

	EngineDebugger::unregister_message_capture("core");
	EXPECT_FALSE(EngineDebugger::has_capture("core"));
}

TEST_F(EngineDebuggerTest, InitializeWithoutAUsableUriCreatesNoDebugger) {
	EngineDebugger::register_uri_handler("x://", no_peer);
	struct {
		const char *uri;
		const char *report; // nullptr: nothing reported
	} cases[] = {
		{ "", nullptr },
		{ "127.0.0.1:6007", nullptr },
		{ "foo://x", "Invalid protocol: foo://." },
		{ "x://host:1", nullptr }, // the factory made no peer
	};
	for (const auto &c : cases) {
		ErrorCapture errors;
		EngineDebugger::initialize(c.uri, true, true, Vector<String>());
		EXPECT_EQ(EngineDebugger::get_singleton(), nullptr) << c.uri;
		EXPECT_EQ(EngineDebugger::get_script_debugger(), nullptr) << c.uri;
		if (c.report) {
			EXPECT_TRUE(errors.contains(c.report)) << c.uri;
		} else {
			EXPECT_EQ(errors.count_reports(), 0u) << c.uri;
		}
	}
	const std::vector<std::string> expected = { "factory:x://host:1" };
	EXPECT_EQ(calls, expected);
}

void focus() {}

TEST_F(EngineDebuggerTest, InitializeAppliesSwitchesAndBreakpointsToTheActiveDebugger) {
	RecordingDebugger::install();
	Vector<String> breakpoints;
	breakpoints.push_back("res://a.vx:12");
	breakpoints.push_back("C:\\x.vx:7");
	breakpoints.push_back("nocolon");
	breakpoints.push_back("res://a.vx:3");
	{
		ErrorCapture errors;
		EngineDebugger::initialize("plain", true, true, breakpoints, focus);
		EXPECT_TRUE(errors.contains("Invalid breakpoint: 'nocolon', expected file:line format."));
	}
	ScriptDebugger *sd = EngineDebugger::get_script_debugger();
	ASSERT_NE(sd, nullptr);
	EXPECT_TRUE(sd->is_skipping_breakpoints());
	EXPECT_TRUE(sd->is_ignoring_error_breaks());
	EXPECT_TRUE(sd->is_breakpoint(12, "res://a.vx"));
	EXPECT_TRUE(sd->is_breakpoint(7, "C:\\x.vx"));
	EXPECT_TRUE(sd->is_breakpoint(3, "res://a.vx"));
	EXPECT_EQ(sd->get_breakpoints().size(), 3u);
	EXPECT_EQ(EngineDebugger::get_focus_steal_fn(), &focus);
}

TEST_F(EngineDebuggerTest, ShutdownSwitchesProfilersOffFlushesAndDestroysTheDebugger) {
	bool destroyed = false;
	RecordingDebugger *d = RecordingDebugger::install();
	d->destroyed = &destroyed;
	EngineDebugger::register_profiler("on", profiler("on"));
	EngineDebugger::register_profiler("off", profiler("off"));
	EngineDebugger::register_message_capture("c", { capture_answer, const_cast<char *>("c") });
	EngineDebugger::register_uri_handler("x://", no_peer);
	EngineDebugger::profiler_enable("on", true);
	calls.clear();

	EngineDebugger::shutdown();
	EXPECT_TRUE(destroyed);
	EXPECT_EQ(calls, std::vector<std::string>{ "on:off:0" });
	EXPECT_EQ(EngineDebugger::get_singleton(), nullptr);
	EXPECT_EQ(EngineDebugger::get_script_debugger(), nullptr);
	EXPECT_FALSE(EngineDebugger::has_profiler("on"));
	EXPECT_FALSE(EngineDebugger::has_profiler("off"));
	EXPECT_FALSE(EngineDebugger::has_capture("c"));
	// The scheme is free again.
	ErrorCapture errors;
	EngineDebugger::register_uri_handler("x://", no_peer);
	EXPECT_EQ(errors.count_reports(), 0u);
}

TEST_F(EngineDebuggerTest, ShutdownWithoutDebuggerOnlyClearsRegistries) {
	EngineDebugger::register_profiler("p", profiler("p"));
	EngineDebugger::profiler_enable("p", true);
	calls.clear();
	EngineDebugger::shutdown();
	EXPECT_TRUE(calls.empty());
	EXPECT_FALSE(EngineDebugger::has_profiler("p"));
	// No debugger: a frame ticks nothing.
	EngineDebugger::register_profiler("p", profiler("p"));
	EngineDebugger::profiler_enable("p", true);
	calls.clear();
	EngineDebugger::iteration(1, 1, 1, 1.0);
	EXPECT_TRUE(calls.empty());
}

} // namespace
