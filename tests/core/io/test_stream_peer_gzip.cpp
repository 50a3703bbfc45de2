#include "core/io/stream_peer_gzip.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>
#include <zlib.h>

namespace {

std::vector<uint8_t> drain(const Ref<StreamPeerGZIP> &p_peer) {
	std::vector<uint8_t> out(size_t(p_peer->get_available_bytes()));
	if (!out.empty()) {
		EXPECT_EQ(p_peer->get_data(out.data(), int(out.size())), OK);
	}
	return out;
}

// Plain zlib, as an independent decoder of what the peer wrote.
std::vector<uint8_t> inflate_all(const std::vector<uint8_t> &p_in, int p_window_bits) {
	z_stream strm = {};
	EXPECT_EQ(inflateInit2(&strm, p_window_bits), Z_OK);
	std::vector<uint8_t> out(1 << 20);
	strm.next_in = const_cast<Bytef *>(p_in.data());
	strm.avail_in = uInt(p_in.size());
	strm.next_out = out.data();
	strm.avail_out = uInt(out.size());
	EXPECT_EQ(inflate(&strm, Z_FINISH), Z_STREAM_END);
	out.resize(strm.total_out);
	inflateEnd(&strm);
	return out;
}

std::vector<uint8_t> noise(size_t p_size) {
	std::mt19937 rng(7);
	std::vector<uint8_t> v(p_size);
	for (uint8_t &b : v) {
		b = uint8_t(rng());
	}
	return v;
}

} // namespace

TEST(StreamPeerGZIP, CompressesInBothFormats) {
	const std::vector<uint8_t> abc = { 'a', 'b', 'c' };
	for (bool deflate_format : { false, true }) {
		Ref<StreamPeerGZIP> peer;
		peer.instantiate();
		ASSERT_EQ(peer->start_compression(deflate_format), OK);
		ASSERT_EQ(peer->put_data(abc.data(), 3), OK);
		ASSERT_EQ(peer->finish(), OK);
		const std::vector<uint8_t> packed = drain(peer);
		ASSERT_GE(packed.size(), 2u);
		if (deflate_format) {
			EXPECT_EQ(packed[0], 0x78);
			EXPECT_EQ(packed[1], 0x9C);
		} else {
			EXPECT_EQ(packed[0], 0x1F);
			EXPECT_EQ(packed[1], 0x8B);
		}
		EXPECT_EQ(inflate_all(packed, deflate_format ? 15 : 31), abc);

		// And back through a decompressing peer.
		Ref<StreamPeerGZIP> back;
		back.instantiate();
		ASSERT_EQ(back->start_decompression(deflate_format), OK);
		ASSERT_EQ(back->put_data(packed.data(), int(packed.size())), OK);
		EXPECT_EQ(drain(back), abc);
	}
}

TEST(StreamPeerGZIP, FinishDeliversStreamsLongerThanOneStep) {
	// Incompressible input keeps far more than 1024 bytes pending in the
	// deflater when finish is called.
	const std::vector<uint8_t> data = noise(200000);
	Ref<StreamPeerGZIP> peer;
	peer.instantiate();
	ASSERT_EQ(peer->start_compression(false, 1 << 20), OK);
	int sent = 0;
	ASSERT_EQ(peer->put_partial_data(data.data(), int(data.size()), sent), OK);
	ASSERT_EQ(sent, int(data.size()));
	ASSERT_EQ(peer->finish(), OK);
	EXPECT_EQ(inflate_all(drain(peer), 31), data);
}

TEST(StreamPeerGZIP, FinishResumesAfterTheRingIsRead) {
	const std::vector<uint8_t> data = noise(20000);
	Ref<StreamPeerGZIP> peer;
	peer.instantiate();
	ASSERT_EQ(peer->start_compression(false, 4096), OK);
	std::vector<uint8_t> packed;
	int offset = 0;
	while (offset < int(data.size())) {
		int sent = 0;
		ASSERT_EQ(peer->put_partial_data(data.data() + offset, int(data.size()) - offset, sent), OK);
		offset += sent;
		const std::vector<uint8_t> part = drain(peer);
		packed.insert(packed.end(), part.begin(), part.end());
	}
	ErrorCapture errors;
	Error err;
	while ((err = peer->finish()) == ERR_OUT_OF_MEMORY) {
		const std::vector<uint8_t> part = drain(peer);
		packed.insert(packed.end(), part.begin(), part.end());
	}
	ASSERT_EQ(err, OK);
	const std::vector<uint8_t> last = drain(peer);
	packed.insert(packed.end(), last.begin(), last.end());
	EXPECT_EQ(inflate_all(packed, 31), data);
}

TEST(StreamPeerGZIP, RefusalsTable) {
	ErrorCapture errors;
	Ref<StreamPeerGZIP> peer;
	peer.instantiate();
	const uint8_t byte = 1;
	EXPECT_EQ(peer->put_data(&byte, 1), ERR_UNCONFIGURED);
	EXPECT_EQ(peer->get_available_bytes(), 0);
	EXPECT_EQ(peer->finish(), ERR_UNAVAILABLE);
	EXPECT_EQ(peer->start_decompression(false, 0), ERR_INVALID_PARAMETER);
	EXPECT_TRUE(errors.contains("Invalid buffer size. It should be a positive integer."));

	ASSERT_EQ(peer->start_decompression(), OK);
	EXPECT_EQ(peer->start_compression(), ERR_ALREADY_IN_USE);
	EXPECT_EQ(peer->finish(), ERR_UNAVAILABLE);
	const uint8_t junk[8] = { 1, 2, 3, 4, 5, 6, 7, 8 };
	EXPECT_EQ(peer->put_data(junk, 8), FAILED);

	peer->clear();
	ASSERT_EQ(peer->start_compression(), OK);
	ASSERT_EQ(peer->finish(), OK);
	EXPECT_EQ(peer->put_data(junk, 8), FAILED);

	uint8_t out[4096];
	const int available = peer->get_available_bytes();
	EXPECT_EQ(peer->get_data(out, available + 10), ERR_UNAVAILABLE);
	EXPECT_EQ(peer->get_available_bytes(), 0);
}

TEST(StreamPeerGZIP, DecompressionStopsWhileTheRingIsFull) {
	const std::vector<uint8_t> plain(100000, 'z');
	Ref<StreamPeerGZIP> packer;
	packer.instantiate();
	ASSERT_EQ(packer->start_compression(), OK);
	ASSERT_EQ(packer->put_data(plain.data(), int(plain.size())), OK);
	ASSERT_EQ(packer->finish(), OK);
	const std::vector<uint8_t> packed = drain(packer);

	Ref<StreamPeerGZIP> peer;
	peer.instantiate();
	ASSERT_EQ(peer->start_decompression(false, 2048), OK);
	std::vector<uint8_t> out;
	int offset = 0;
	int rounds = 0;
	while (offset < int(packed.size()) || peer->get_available_bytes() > 0) {
		int sent = 0;
		ASSERT_EQ(peer->put_partial_data(packed.data() + offset, int(packed.size()) - offset, sent), OK);
		offset += sent;
		const std::vector<uint8_t> part = drain(peer);
		out.insert(out.end(), part.begin(), part.end());
		ASSERT_LT(++rounds, 10000);
	}
	EXPECT_EQ(out, plain);
	EXPECT_GT(rounds, 1);
}
