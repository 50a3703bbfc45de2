#include "core/debugger/remote_debugger.h"

#include "core/debugger/script_debugger.h"
#include "core/os/os.h"
#include "tests/core/object/script_test_fakes.h"
#include "tests/support/debug_tool_peer.h"
#include "tests/support/net_socket_scope.h"
#include "tests/support/scripted_instance.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

using OutputError = DebuggerMarshalls::OutputError;

std::vector<std::string> toggles;

void record_toggle(void *, bool p_enable, const Array &p_opts) {
	toggles.push_back(std::string(p_enable ? "on:" : "off:") + std::to_string(p_opts.size()));
}

// A game connected to a tool of its own on 127.0.0.1, as the command line
// "--remote-debug tcp://127.0.0.1:<port>" makes it.
class RemoteDebuggerTest : public testing::Test {
protected:
	NetSocketScope sockets;
	DebugToolPeer tool;
	RemoteDebugger *rd = nullptr;

	void SetUp() override {
		toggles.clear();
		EngineDebugger::initialize("tcp://127.0.0.1:" + itos(tool.port()), false, false, Vector<String>());
		rd = static_cast<RemoteDebugger *>(EngineDebugger::get_singleton());
		ASSERT_NE(rd, nullptr);
		ASSERT_TRUE(tool.accept());
		Variant pid;
		ASSERT_TRUE(tool.receive(pid));
		EXPECT_EQ(pid, Variant(Array{ "set_pid", int64_t(Thread::get_main_id()), Array{ OS::get_singleton()->get_process_id() } }));
	}
	void TearDown() override { EngineDebugger::shutdown(); }

	// Receives one record and checks its name and sender.
	Array receive(const char *p_name) {
		Variant v;
		EXPECT_TRUE(tool.receive(v)) << p_name;
		const Array msg = v;
		EXPECT_EQ(msg.size(), 3);
		if (msg.size() != 3) {
			return Array();
		}
		EXPECT_EQ(String(msg[0]), String(p_name));
		EXPECT_EQ(int64_t(msg[1]), int64_t(Thread::get_main_id()));
		return msg[2];
	}
	// The next record named p_name, passing over forwarded error reports.
	Array receive_past_errors(const char *p_name) {
		for (int i = 0; i < 100; i++) {
			Variant v;
			if (!tool.receive(v)) {
				break;
			}
			const Array msg = v;
			if (msg.size() == 3 && String(msg[0]) == "error") {
				continue;
			}
			EXPECT_EQ(msg.size(), 3);
			EXPECT_EQ(String(msg[0]), String(p_name));
			return msg.size() == 3 ? Array(msg[2]) : Array();
		}
		ADD_FAILURE() << "no " << p_name;
		return Array();
	}
	// Frames until p_cond holds; at most five seconds.
	template <typename F>
	bool run_frames_until(F p_cond) {
		for (int i = 0; i < 5000 && !p_cond(); i++) {
			EngineDebugger::iteration(0, 0, 0, 0.0);
			std::this_thread::sleep_for(std::chrono::milliseconds(1));
		}
		return p_cond();
	}
};

TEST_F(RemoteDebuggerTest, PrintsAndErrorsReachTheToolAtTheNextFrame) {
	print_line("hello");
	print_error("bad");
	print_line("world");
	ERR_PRINT("boom");
	EngineDebugger::iteration(0, 0, 0, 0.0);

	const Array output = receive("output");
	ASSERT_EQ(output.size(), 2);
	EXPECT_EQ(PackedStringArray(output[0]), (PackedStringArray{ "hello", "bad", "world" }));
	EXPECT_EQ(PackedInt32Array(output[1]), (PackedInt32Array{ 0, 1, 0 }));

	OutputError e;
	ASSERT_TRUE(e.deserialize(receive("error")));
	EXPECT_EQ(e.error, "boom");
	EXPECT_FALSE(e.warning);
	EXPECT_TRUE(e.source_file.ends_with("test_remote_debugger.cpp"));
	EXPECT_GE(e.hr, 0);
}

TEST_F(RemoteDebuggerTest, ToolMessagesReachTheirCaptures) {
	EngineDebugger::ProfilerEntry visual;
	visual.toggle = record_toggle;
	EngineDebugger::register_profiler("visual", visual);
	ScriptDebugger *sd = EngineDebugger::get_script_debugger();
	const int64_t main_id = Thread::get_main_id();

	ErrorCapture errors;
	ASSERT_TRUE(tool.send(Array{ "breakpoint", main_id, Array{ "res://a.vx", 10, true } }));
	ASSERT_TRUE(tool.send(Array{ "breakpoint", main_id, Array{ "res://a.vx", 11 } }));
	ASSERT_TRUE(tool.send(Array{ "set_skip_breakpoints", main_id, Array{ true } }));
	ASSERT_TRUE(tool.send(Array{ "profiler:visual", main_id, Array{ 1 } }));
	ASSERT_TRUE(tool.send(Array{ "profiler:visual", main_id, Array{ true, Array{ 5 } } }));
	ASSERT_TRUE(tool.send(Array{ "foo:bar", main_id, Array() }));
	ASSERT_TRUE(tool.send(Array{ "set_ignore_error_breaks", 99, Array{ true } })); // no such thread
	ASSERT_TRUE(tool.send(Array{ "set_ignore_error_breaks", main_id }));            // malformed
	ASSERT_TRUE(tool.send(Array{ "set_ignore_error_breaks", main_id, Array{ false } }));
	ASSERT_TRUE(tool.send(Array{ "set_ignore_error_breaks", main_id, Array{ true } }));

	ASSERT_TRUE(run_frames_until([&] { return sd->is_ignoring_error_breaks(); }));
	EXPECT_TRUE(sd->is_breakpoint(10, "res://a.vx"));
	EXPECT_FALSE(sd->is_breakpoint_line(11));
	EXPECT_TRUE(sd->is_skipping_breakpoints());
	EXPECT_EQ(toggles, std::vector<std::string>{ "on:1" });
	EXPECT_TRUE(EngineDebugger::is_profiling("visual"));
	EXPECT_TRUE(errors.contains("p_data.size() < 3"));
	EXPECT_TRUE(errors.contains("p_data[0].get_type() != Variant::BOOL"));
	EXPECT_TRUE(errors.contains("cmd.size() != 3"));
}

TEST_F(RemoteDebuggerTest, ProfilerAndPrefixedCaptureResults) {
	bool captured = true;
	EXPECT_EQ(rd->_try_capture("plain", Array(), captured), OK);
	EXPECT_FALSE(captured);
	EXPECT_EQ(rd->_try_capture("foo:bar", Array(), captured), ERR_UNAVAILABLE);
	ErrorCapture errors;
	EXPECT_EQ(rd->_try_capture("profiler:missing", Array{ true }, captured), ERR_UNAVAILABLE);
	EXPECT_EQ(rd->_try_capture("profiler:missing", Array(), captured), ERR_INVALID_DATA);
	EXPECT_FALSE(captured);
}

TEST_F(RemoteDebuggerTest, PlainLinesAreJoinedBetweenErrorAndRichLines) {
	rd->on_print("a", false, false);
	rd->on_print("b", false, false);
	rd->on_print("E", true, false);
	rd->on_print("c", false, false);
	rd->on_print("y", false, true);
	rd->on_print("z", false, false);
	rd->flush_pending_output();
	const Array output = receive("output");
	EXPECT_EQ(PackedStringArray(output[0]), (PackedStringArray{ "a\nb", "E", "c", "y", "z" }));
	EXPECT_EQ(PackedInt32Array(output[1]), (PackedInt32Array{ 0, 1, 0, 2, 0 }));
}

TEST_F(RemoteDebuggerTest, OutputOverTheCharacterBudgetIsCutAndNoticed) {
	rd->on_print(String("x").repeat(40000), false, false);
	rd->on_print("dropped", false, false);
	rd->on_print("", false, false);
	rd->flush_pending_output();
	const Array output = receive("output");
	const PackedStringArray texts = output[0];
	ASSERT_EQ(texts.size(), 4);
	EXPECT_EQ(texts[0].length(), 32768 + 5);
	EXPECT_TRUE(texts[0].ends_with("x[...]"));
	EXPECT_EQ(texts[1], "[output overflow, print less text!]");
	// The spent budget still lets an empty line through, as "[...]" with a
	// notice of its own; "dropped" is gone.
	EXPECT_EQ(texts[2], "[...]");
	EXPECT_EQ(texts[3], "[output overflow, print less text!]");
	EXPECT_EQ(PackedInt32Array(output[1]), (PackedInt32Array{ 0, 1, 0, 1 }));
}

TEST_F(RemoteDebuggerTest, ErrorsAndWarningsHaveSeparateBudgets) {
	for (int i = 0; i < 402; i++) {
		rd->send_error("f", "res://a.vx", i, "e" + itos(i), "", false, ERROR_TYPE_ERROR);
	}
	rd->send_error("f", "res://a.vx", 1, "w", "", false, ERROR_TYPE_WARNING);
	rd->flush_pending_output();
	OutputError e;
	for (int i = 0; i < 400; i++) {
		ASSERT_TRUE(e.deserialize(receive("error")));
		ASSERT_EQ(e.error, "e" + itos(i));
	}
	ASSERT_TRUE(e.deserialize(receive("error")));
	EXPECT_EQ(e.error, "TOO_MANY_ERRORS");
	EXPECT_EQ(e.error_descr, "Too many errors! Ignoring errors for up to 1 second.");
	EXPECT_EQ(e.source_line, -1);
	ASSERT_TRUE(e.deserialize(receive("error")));
	EXPECT_EQ(e.error, "w");
	EXPECT_TRUE(e.warning);
}

} // namespace

namespace {

// A language stopped in a method of an object: level 0 has locals a = 2 and
// b = "x", member m = 7 and an instance whose owner is `owner`.
class StoppedLanguage : public TestScriptLanguage {
public:
	Object *owner = nullptr;
	ScriptedInstance *instance = nullptr;

	StoppedLanguage() {
		stack.push_back({ "res://a.vx", "f", 3 });
		stack.push_back({ "res://b.vx", "g", 9 });
		locals = { { { "a", 2 }, { "b", "x" } } };
		members = { { { "m", 7 } } };
		owner = memnew(Object);
		instance = memnew(ScriptedInstance);
		instance->owner = owner;
	}
	~StoppedLanguage() override {
		memdelete(instance);
		memdelete(owner);
	}
	String debug_get_error() const override { return "stopped"; }
	ScriptInstance *debug_get_stack_level_instance(int p_level) override { return p_level == 0 ? instance : nullptr; }
};

class RemoteDebuggerBreakTest : public RemoteDebuggerTest {
protected:
	const int64_t main_id = Thread::get_main_id();

	// Runs p_tool as the tool while this (the main) thread breaks.
	template <typename F>
	void break_with(ScriptLanguage *p_lang, bool p_is_error, F p_tool) {
		std::thread tool_thread(p_tool);
		EngineDebugger::get_script_debugger()->debug(p_lang, true, p_is_error);
		tool_thread.join();
	}
};

TEST_F(RemoteDebuggerBreakTest, ToolInspectsTheStackEvaluatesAndSteps) {
	StoppedLanguage lang;
	ScriptDebugger *sd = EngineDebugger::get_script_debugger();
	break_with(&lang, false, [&] {
		EXPECT_EQ(receive("debug_enter"), (Array{ true, "stopped", true, main_id }));

		tool.send(Array{ "get_stack_dump", main_id, Array() });
		EXPECT_EQ(receive("stack_dump"), (Array{ 6, "res://a.vx", 3, "f", "res://b.vx", 9, "g" }));

		tool.send(Array{ "get_stack_frame_vars", main_id, Array{ 0 } });
		EXPECT_EQ(receive("stack_frame_vars"), Array{ 4 });
		const char *names[] = { "a", "b", "self", "m" };
		const int types[] = { 0, 0, 1, 1 };
		for (int i = 0; i < 4; i++) {
			DebuggerMarshalls::ScriptStackVariable var;
			EXPECT_TRUE(var.deserialize(receive("stack_frame_var")));
			EXPECT_EQ(var.name, names[i]);
			EXPECT_EQ(var.type, types[i]);
		}

		tool.send(Array{ "evaluate", main_id, Array{ "a + 1", 0 } });
		DebuggerMarshalls::ScriptStackVariable result;
		EXPECT_TRUE(result.deserialize(receive("evaluation_return")));
		EXPECT_EQ(result.name, "a + 1");
		EXPECT_EQ(result.type, 3);
		EXPECT_EQ(result.value, Variant(3));

		tool.send(Array{ "breakpoint", main_id, Array{ "res://a.vx", 5, true } });
		tool.send(Array{ "next", main_id, Array() });
		EXPECT_EQ(receive("debug_exit"), Array());
	});
	EXPECT_EQ(sd->get_depth(), 0);
	EXPECT_EQ(sd->get_lines_left(), 1);
	EXPECT_TRUE(sd->is_breakpoint(5, "res://a.vx"));
	sd->set_depth(-1);
	sd->set_lines_left(-1);
}

TEST_F(RemoteDebuggerBreakTest, EveryWayOutOfABreakSendsDebugExit) {
	StoppedLanguage lang;
	struct {
		const char *what;
		Array request;
		const char *report; // nullptr: none
	} cases[] = {
		{ "malformed frame vars", Array{ "get_stack_frame_vars", main_id, Array() }, "data.size() != 1" },
		{ "malformed breakpoint", Array{ "breakpoint", main_id, Array{ "res://a.vx", 1 } }, "data.size() < 3" },
		{ "break while broken", Array{ "break", main_id, Array() }, "Got break when already broke!" },
		{ "evaluate without instance", Array{ "evaluate", main_id, Array{ "1", 1 } }, nullptr },
	};
	for (const auto &c : cases) {
		ErrorCapture errors;
		break_with(&lang, false, [&] {
			receive("debug_enter");
			tool.send(c.request);
			EXPECT_EQ(receive_past_errors("debug_exit"), Array()) << c.what;
		});
		if (c.report) {
			EXPECT_TRUE(errors.contains(c.report)) << c.what;
		}
	}
}

TEST_F(RemoteDebuggerBreakTest, SkippedAndIgnoredBreaksSendNothing) {
	ScriptDebugger *sd = EngineDebugger::get_script_debugger();
	sd->set_skip_breakpoints(true);
	sd->set_ignore_error_breaks(true);
	sd->debug(nullptr, true, false); // skipped breakpoint
	sd->debug(nullptr, true, true); // ignored error break
	sd->set_skip_breakpoints(true);
	sd->set_ignore_error_breaks(false);
	// An error break still stops while breakpoints are skipped; without a
	// language it carries no error text and no stack.
	break_with(nullptr, true, [&] {
		EXPECT_EQ(receive("debug_enter"), (Array{ true, "", false, main_id }));
		tool.send(Array{ "continue", main_id, Array() });
		EXPECT_EQ(receive("debug_exit"), Array());
	});
}

// A script thread other than the main one breaks: the tool addresses it by
// the id its "debug_enter" gave, and only it takes those messages.
TEST_F(RemoteDebuggerBreakTest, OtherThreadsBreakWithAQueueOfTheirOwn) {
	StoppedLanguage lang;
	std::thread script_thread([&] {
		EngineDebugger::get_script_debugger()->debug(&lang, true, false);
	});
	auto next = [&](Array &r_msg) {
		Variant v;
		EXPECT_TRUE(tool.receive(v));
		r_msg = v;
		return r_msg.size() == 3 ? String(r_msg[0]) : String();
	};
	Array msg;
	ASSERT_EQ(next(msg), "debug_enter");
	const int64_t thread_id = msg[1];
	EXPECT_NE(thread_id, main_id);
	EXPECT_EQ(int64_t(Array(msg[2])[3]), thread_id);

	tool.send(Array{ "get_stack_dump", thread_id, Array() });
	ASSERT_EQ(next(msg), "stack_dump");
	EXPECT_EQ(int64_t(msg[1]), thread_id);
	tool.send(Array{ "continue", thread_id, Array() });
	ASSERT_EQ(next(msg), "debug_exit");
	script_thread.join();

	// The thread's queue went with the break: records for it are dropped.
	tool.send(Array{ "set_skip_breakpoints", thread_id, Array{ true } });
	tool.send(Array{ "set_ignore_error_breaks", main_id, Array{ true } });
	ScriptDebugger *sd = EngineDebugger::get_script_debugger();
	ASSERT_TRUE(run_frames_until([&] { return sd->is_ignoring_error_breaks(); }));
	EXPECT_FALSE(sd->is_skipping_breakpoints());
}

} // namespace
