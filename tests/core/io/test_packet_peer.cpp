#include "core/io/packet_peer.h"

#include "core/object/class_db.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

namespace {

// A loopback transport: what is put comes back in order.
class QueuePeer : public PacketPeer {
	VXCLASS(QueuePeer, PacketPeer);

	std::deque<std::vector<uint8_t>> queue;
	std::vector<uint8_t> current;

public:
	int puts = 0;

	int get_available_packet_count() const override { return int(queue.size()); }
	Error get_packet(const uint8_t **r_buffer, int &r_buffer_size) override {
		if (queue.empty()) {
			return ERR_UNAVAILABLE;
		}
		current = queue.front();
		queue.pop_front();
		*r_buffer = current.data();
		r_buffer_size = int(current.size());
		return OK;
	}
	Error put_packet(const uint8_t *p_buffer, int p_buffer_size) override {
		puts++;
		queue.emplace_back(p_buffer, p_buffer + p_buffer_size);
		return OK;
	}
	int get_max_packet_size() const override { return 1 << 16; }
};

TEST(PacketPeer, ValuesTravelWhole) {
	Ref<QueuePeer> peer;
	peer.instantiate();
	EXPECT_EQ(peer->get_encode_buffer_max_size(), 8388608);
	Array a;
	a.push_back("name");
	a.push_back(int64_t(1) << 40);
	ASSERT_EQ(peer->put_var(a), OK);
	ASSERT_EQ(peer->put_packet_buffer(Vector<uint8_t>()), OK);
	EXPECT_EQ(peer->puts, 1);
	Variant back;
	ASSERT_EQ(peer->get_var(back), OK);
	EXPECT_TRUE(back.hash_compare(a));

	// A full object is refused when objects are not allowed.
	const uint8_t full_object[] = { 24, 0, 0, 0, 1, 0, 0, 0, 'X', 0, 0, 0, 0, 0, 0, 0 };
	peer->put_packet(full_object, sizeof(full_object));
	ErrorCapture errors;
	EXPECT_EQ(peer->get_var(back), ERR_UNAUTHORIZED);
	EXPECT_EQ(peer->get_available_packet_count(), 0);
}

TEST(PacketPeer, EncodeBufferLimit) {
	Ref<QueuePeer> peer;
	peer.instantiate();
	struct Case {
		int asked;
		int result;
		const char *report;
	} cases[] = {
		{ 1024, 1024, nullptr },
		{ 1025, 2048, nullptr },
		{ 268435456, 268435456, nullptr },
		{ 1000, 268435456, "Max encode buffer must be at least 1024 bytes" },
		{ 268435457, 268435456, "Max encode buffer cannot exceed 256 MiB" },
	};
	for (const Case &c : cases) {
		ErrorCapture errors;
		peer->set_encode_buffer_max_size(c.asked);
		EXPECT_EQ(peer->get_encode_buffer_max_size(), c.result) << c.asked;
		if (c.report) {
			EXPECT_TRUE(errors.contains(c.report));
		}
	}

	peer->set_encode_buffer_max_size(1024);
	PackedByteArray big;
	big.resize(2000);
	ErrorCapture errors;
	EXPECT_EQ(peer->put_var(big), ERR_OUT_OF_MEMORY);
	EXPECT_TRUE(errors.contains("encode size is bigger then encode_buffer_max_size"));
	EXPECT_EQ(peer->puts, 0);
}

TEST(PacketPeer, ScriptFormsKeepTheLastReadError) {
	Ref<QueuePeer> peer;
	peer.instantiate();
	EXPECT_TRUE(PackedByteArray(peer->call("get_packet")).is_empty());
	EXPECT_EQ(int(peer->call("get_packet_error")), int(ERR_UNAVAILABLE));
	EXPECT_EQ(int(peer->call("put_packet", PackedByteArray({ 1, 2 }))), int(OK));
	EXPECT_EQ(PackedByteArray(peer->call("get_packet")).size(), 2);
	EXPECT_EQ(int(peer->call("get_packet_error")), int(OK));

	// A failing get_var leaves the packet error alone.
	peer->call("get_packet");
	ErrorCapture errors;
	EXPECT_EQ(peer->call("get_var").get_type(), Variant::NIL);
	EXPECT_EQ(int(peer->call("get_packet_error")), int(ERR_UNAVAILABLE));
	peer->call("put_var", Vector2(1, 2));
	EXPECT_EQ(Vector2(peer->call("get_var")), Vector2(1, 2));
	EXPECT_EQ(int(peer->call("get_packet_error")), int(ERR_UNAVAILABLE));
}

TEST(PacketPeerExtension, WithoutOverridesReadsFailAndWarnOnce) {
	Ref<PacketPeerExtension> peer;
	peer.instantiate();
	ErrorCapture errors;
	const uint8_t *buffer = nullptr;
	int size = 0;
	EXPECT_EQ(peer->get_packet(&buffer, size), FAILED);
	EXPECT_EQ(peer->get_packet(&buffer, size), FAILED);
	EXPECT_EQ(peer->put_packet(nullptr, 0), FAILED);
	size_t warnings = 0;
	for (const std::string &line : errors.lines()) {
		warnings += line.find("_get_packet_native is unimplemented!") != std::string::npos;
	}
	EXPECT_EQ(warnings, 1u);
	EXPECT_TRUE(errors.contains("_put_packet_native is unimplemented!"));
	EXPECT_EQ(peer->get_available_packet_count(), 0);
	EXPECT_EQ(peer->get_max_packet_size(), 0);
	EXPECT_TRUE(errors.contains("_get_available_packet_count must be overridden before calling."));
}

} // namespace
