#include "core/debugger/remote_debugger_peer.h"

#include "core/io/marshalls.h"
#include "tests/support/debug_tool_peer.h"
#include "tests/support/net_socket_scope.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

// Bounded wait: one millisecond per round, at most five seconds.
template <typename F>
bool eventually(F p_cond) {
	for (int i = 0; i < 5000; i++) {
		if (p_cond()) {
			return true;
		}
		std::this_thread::sleep_for(std::chrono::milliseconds(1));
	}
	return p_cond();
}

// A one-element Array holding a byte array; its encoding takes 16 bytes
// (array header and count, byte array header and length) plus the bytes
// rounded up to 4.
Array message_of_encoded_size(int p_encoded) {
	PackedByteArray bytes;
	bytes.resize(p_encoded - 16);
	bytes.fill(7);
	return Array{ bytes };
}

std::vector<uint8_t> frame(const Variant &p_value) {
	int len = 0;
	encode_variant(p_value, nullptr, len, false);
	std::vector<uint8_t> out(size_t(len) + 4);
	encode_uint32(uint32_t(len), out.data());
	encode_variant(p_value, out.data() + 4, len, false);
	return out;
}

class RemoteDebuggerPeerTest : public testing::Test {
protected:
	NetSocketScope sockets;
	DebugToolPeer tool;
	Ref<RemoteDebuggerPeer> peer;

	void SetUp() override {
		ASSERT_GT(tool.port(), 0);
		peer = Ref<RemoteDebuggerPeer>(RemoteDebuggerPeerTCP::create_tcp("tcp://127.0.0.1:" + itos(tool.port())));
		ASSERT_TRUE(peer.is_valid());
		ASSERT_TRUE(tool.accept());
		EXPECT_TRUE(peer->is_peer_connected());
		EXPECT_EQ(peer->get_max_message_size(), 8388608);
	}
	void TearDown() override {
		if (peer.is_valid()) {
			peer->close();
		}
	}
	Array next_message() {
		EXPECT_TRUE(eventually([&] { return peer->has_message(); }));
		return peer->has_message() ? peer->get_message() : Array();
	}
};

TEST_F(RemoteDebuggerPeerTest, MessagesTravelBothWaysInOrder) {
	ASSERT_EQ(peer->put_message(Array{ "set_pid", 1, Array{ 42 } }), OK);
	ASSERT_EQ(peer->put_message(Array{ "output", 1, Array{} }), OK);
	Variant got;
	ASSERT_TRUE(tool.receive(got));
	EXPECT_EQ(got, Variant(Array{ "set_pid", 1, Array{ 42 } }));
	ASSERT_TRUE(tool.receive(got));
	EXPECT_EQ(got, Variant(Array{ "output", 1, Array{} }));

	// Two frames in one write, then one frame cut into single bytes.
	std::vector<uint8_t> both = frame(Array{ "a" });
	const std::vector<uint8_t> second = frame(Array{ "b", 2 });
	both.insert(both.end(), second.begin(), second.end());
	ASSERT_TRUE(tool.send_raw(both));
	for (uint8_t byte : frame(Array{ "c" })) {
		ASSERT_TRUE(tool.send_raw({ byte }));
	}
	EXPECT_EQ(next_message(), Array{ "a" });
	EXPECT_EQ(next_message(), (Array{ "b", 2 }));
	EXPECT_EQ(next_message(), Array{ "c" });
}

TEST_F(RemoteDebuggerPeerTest, FramesThatAreNotArraysOrDoNotDecodeAreDropped) {
	ErrorCapture errors;
	Dictionary d;
	d["k"] = 1;
	ASSERT_TRUE(tool.send(d));
	// A payload shorter than its declared string.
	ASSERT_TRUE(tool.send_raw({ 8, 0, 0, 0, 4, 0, 0, 0, 9, 0, 0, 0 }));
	ASSERT_TRUE(tool.send(Array{ "after" }));
	EXPECT_EQ(next_message(), Array{ "after" });
	EXPECT_FALSE(peer->has_message());
	EXPECT_TRUE(errors.contains("Malformed packet received, not an Array."));
	EXPECT_TRUE(peer->is_peer_connected());
}

TEST_F(RemoteDebuggerPeerTest, LargestMessagesEachWay) {
	// 8,388,604 encoded bytes fill the out buffer less the prefix; 8,388,608
	// do not fit and are dropped, and the next message still goes.
	{
		ErrorCapture errors;
		ASSERT_EQ(peer->put_message(message_of_encoded_size(8388608)), OK);
		ASSERT_EQ(peer->put_message(message_of_encoded_size(8388604)), OK);
		Variant got;
		ASSERT_TRUE(tool.receive(got));
		ASSERT_EQ(got.get_type(), Variant::ARRAY);
		EXPECT_EQ(PackedByteArray(Array(got)[0]).size(), 8388604 - 16);
		EXPECT_GT(errors.count_reports(), 0u);
	}
	// An incoming frame may fill the whole in buffer.
	ASSERT_TRUE(tool.send(message_of_encoded_size(8388612)));
	const Array in = next_message();
	ASSERT_EQ(in.size(), 1);
	EXPECT_EQ(PackedByteArray(in[0]).size(), 8388612 - 16);
}

TEST_F(RemoteDebuggerPeerTest, LengthPrefixAboveTheInBufferClosesTheConnection) {
	ErrorCapture errors;
	// 8,388,613: one byte more than the in buffer holds.
	ASSERT_TRUE(tool.send_raw({ 0x05, 0x00, 0x80, 0x00, 1, 2, 3, 4 }));
	EXPECT_TRUE(tool.wait_closed());
	EXPECT_TRUE(eventually([&] { return !peer->is_peer_connected(); }));
	EXPECT_FALSE(peer->has_message());
	EXPECT_TRUE(errors.contains("closing the connection"));
}

TEST_F(RemoteDebuggerPeerTest, ToolClosingEndsTheConnectionButQueuesStayUsable) {
	ASSERT_TRUE(tool.send(Array{ "last" }));
	EXPECT_EQ(next_message(), Array{ "last" });
	tool.close();
	EXPECT_TRUE(eventually([&] { return !peer->is_peer_connected(); }));

	// Nothing drains the out queue now: it fills up to its limit.
	int queued = 0;
	while (queued < 100000 && peer->put_message(Array{ queued }) == OK) {
		queued++;
	}
	EXPECT_EQ(queued, 4096) << "the limit without project settings";

	ErrorCapture errors;
	EXPECT_EQ(peer->get_message(), Array());
	EXPECT_TRUE(errors.contains("No remote debugger messages in queue."));
}

TEST(RemoteDebuggerPeerConnect, RefusedAddresses) {
	NetSocketScope sockets;
	int closed_port = 0;
	{
		LoopbackListener gone;
		closed_port = gone.port;
	}
	struct {
		String uri;
		const char *report;
	} cases[] = {
		{ "udp://127.0.0.1:6007", "p_uri.begins_with(\"tcp://\")" },
		{ "tcp://127.0.0.1:" + itos(closed_port), "Remote Debugger: Unable to connect. Status: 3." },
	};
	for (const auto &c : cases) {
		ErrorCapture errors;
		Ref<RemoteDebuggerPeer> peer = Ref<RemoteDebuggerPeer>(RemoteDebuggerPeerTCP::create_tcp(c.uri));
		EXPECT_TRUE(peer.is_null()) << c.uri.utf8().get_data();
		EXPECT_TRUE(errors.contains(c.report)) << c.uri.utf8().get_data();
	}
}

// The port is the text after the last colon, cut to 16 bits: 65536 + port
// reaches the same listener.
TEST(RemoteDebuggerPeerConnect, PortWrapsToSixteenBits) {
	NetSocketScope sockets;
	DebugToolPeer tool;
	Ref<RemoteDebuggerPeer> peer = Ref<RemoteDebuggerPeer>(RemoteDebuggerPeerTCP::create_tcp("tcp://127.0.0.1:" + itos(65536 + tool.port())));
	ASSERT_TRUE(peer.is_valid());
	EXPECT_TRUE(tool.accept());
	peer->close();
}

} // namespace
