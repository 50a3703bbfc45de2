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

namespace {

// A byte pipe: what is put is read back in order, in pieces as asked.
class PipeStream : public StreamPeer {
	VXCLASS(PipeStream, StreamPeer);

public:
	std::deque<uint8_t> bytes;
	Error read_error = OK;

	Error put_data(const uint8_t *p_data, int p_bytes) override {
		bytes.insert(bytes.end(), p_data, p_data + p_bytes);
		return OK;
	}
	Error put_partial_data(const uint8_t *p_data, int p_bytes, int &r_sent) override {
		r_sent = p_bytes;
		return put_data(p_data, p_bytes);
	}
	Error get_data(uint8_t *p_buffer, int p_bytes) override {
		int got = 0;
		return get_partial_data(p_buffer, p_bytes, got);
	}
	Error get_partial_data(uint8_t *p_buffer, int p_bytes, int &r_received) override {
		r_received = 0;
		if (read_error != OK) {
			return read_error;
		}
		while (r_received < p_bytes && !bytes.empty()) {
			p_buffer[r_received++] = bytes.front();
			bytes.pop_front();
		}
		return OK;
	}
	int get_available_bytes() const override { return int(bytes.size()); }

	void feed(std::initializer_list<int> p_bytes) {
		for (int b : p_bytes) {
			bytes.push_back(uint8_t(b));
		}
	}
};

TEST(PacketPeerStream, FramesPackets) {
	Ref<PacketPeerStream> pps;
	pps.instantiate();
	Ref<PipeStream> out;
	out.instantiate();
	pps->set_stream_peer(out);
	EXPECT_EQ(pps->get_max_packet_size(), 65536);
	EXPECT_EQ(pps->get_input_buffer_max_size(), 65532);
	EXPECT_EQ(pps->get_output_buffer_max_size(), 65532);

	const uint8_t three[] = { 1, 2, 3 };
	ASSERT_EQ(pps->put_packet(three, 3), OK);
	EXPECT_EQ(std::vector<uint8_t>(out->bytes.begin(), out->bytes.end()), std::vector<uint8_t>({ 3, 0, 0, 0, 1, 2, 3 }));
	// The pipe loops back: sending polls it, so clear it first.
	out->bytes.clear();
	ASSERT_EQ(pps->put_packet(three, 0), OK);
	EXPECT_TRUE(out->bytes.empty());

	std::vector<uint8_t> big(65532, 7);
	out->bytes.clear();
	EXPECT_EQ(pps->put_packet(big.data(), 65532), OK);
	EXPECT_EQ(out->bytes.size(), 65536u);
	big.push_back(7);
	ErrorCapture errors;
	EXPECT_EQ(pps->put_packet(big.data(), 65533), ERR_INVALID_PARAMETER);
	EXPECT_EQ(pps->put_packet(big.data(), INT32_MAX), ERR_INVALID_PARAMETER);
}

TEST(PacketPeerStream, DeliversOnlyWholePackets) {
	Ref<PacketPeerStream> pps;
	pps.instantiate();
	Ref<PipeStream> in;
	in.instantiate();
	pps->set_stream_peer(in);
	const uint8_t *buf = nullptr;
	int size = 0;
	ErrorCapture errors;

	in->feed({ 2, 0 });
	EXPECT_EQ(pps->get_available_packet_count(), 0);
	EXPECT_EQ(pps->get_packet(&buf, size), ERR_UNAVAILABLE);
	in->feed({ 0, 0, 9 });
	EXPECT_EQ(pps->get_available_packet_count(), 0);
	in->feed({ 8 });
	EXPECT_EQ(pps->get_available_packet_count(), 1);
	ASSERT_EQ(pps->get_packet(&buf, size), OK);
	EXPECT_EQ(size, 2);
	EXPECT_EQ(buf[0], 9);
	EXPECT_EQ(pps->get_packet(&buf, size), ERR_UNAVAILABLE);

	// A length with the top bit set is never delivered, never consumed.
	in->feed({ 0, 0, 0, 0x80, 1, 2 });
	EXPECT_EQ(pps->get_available_packet_count(), 0);
	EXPECT_EQ(pps->get_packet(&buf, size), ERR_UNAVAILABLE);
	EXPECT_EQ(pps->get_packet(&buf, size), ERR_UNAVAILABLE);

	// Setting the same stream keeps the bytes; another one drops them.
	pps->set_stream_peer(in);
	EXPECT_TRUE(errors.contains("len > uint32_t(remaining)"));
	Ref<PipeStream> other;
	other.instantiate();
	pps->set_stream_peer(other);
	other->feed({ 1, 0, 0, 0, 5 });
	ASSERT_EQ(pps->get_packet(&buf, size), OK);
	EXPECT_EQ(buf[0], 5);

	// Values travel through the framing.
	Ref<PacketPeerStream> loop;
	loop.instantiate();
	loop->set_stream_peer(other);
	ASSERT_EQ(loop->put_var(Vector2i(4, 5)), OK);
	Variant v;
	ASSERT_EQ(loop->get_var(v), OK);
	EXPECT_EQ(Vector2i(v), Vector2i(4, 5));
}

TEST(PacketPeerStream, BufferSizes) {
	Ref<PacketPeerStream> pps;
	pps.instantiate();
	ErrorCapture errors;
	const uint8_t one = 1;
	EXPECT_EQ(pps->put_packet(&one, 1), ERR_UNCONFIGURED);
	EXPECT_EQ(pps->get_available_packet_count(), 0);
	EXPECT_TRUE(errors.contains("peer.is_null()"));

	pps->set_input_buffer_max_size(100);
	EXPECT_EQ(pps->get_input_buffer_max_size(), 124);
	pps->set_input_buffer_max_size(-1);
	EXPECT_TRUE(errors.contains("Max size of input buffer size cannot be smaller than 0."));
	pps->set_input_buffer_max_size(INT32_MAX);
	EXPECT_EQ(pps->get_input_buffer_max_size(), 124);

	Ref<PipeStream> in;
	in.instantiate();
	pps->set_stream_peer(in);
	in->feed({ 9, 0 });
	pps->get_available_packet_count();
	pps->set_input_buffer_max_size(1000);
	EXPECT_TRUE(errors.contains("Buffer in use, resizing would cause loss of data."));
	EXPECT_EQ(pps->get_input_buffer_max_size(), 124);

	pps->set_output_buffer_max_size(-4);
	EXPECT_EQ(pps->get_output_buffer_max_size(), -4);
	EXPECT_EQ(pps->put_packet(&one, 1), ERR_INVALID_PARAMETER);
	pps->set_output_buffer_max_size(10);
	EXPECT_EQ(pps->get_output_buffer_max_size(), 12);

	// A read error of the stream stops sending but not receiving.
	in->read_error = ERR_CONNECTION_ERROR;
	EXPECT_EQ(pps->put_packet(&one, 1), ERR_CONNECTION_ERROR);
}

} // namespace
