#include "core/debugger/remote_debugger.h"

#include "core/debugger/script_debugger.h"
#include "core/os/os.h"
#include "tests/support/debug_tool_peer.h"
#include "tests/support/net_socket_posix.h"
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
	NetSocketPosixScope sockets;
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
