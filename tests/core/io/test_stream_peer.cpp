#include "core/io/stream_peer.h"
#include "core/object/class_db.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

std::vector<uint8_t> bytes_of(const Ref<StreamPeerBuffer> &p_buf) {
	const Vector<uint8_t> d = p_buf->get_data_array();
	return std::vector<uint8_t>(d.ptr(), d.ptr() + d.size());
}

Ref<StreamPeerBuffer> buffer_with(const std::vector<uint8_t> &p_bytes) {
	Ref<StreamPeerBuffer> buf;
	buf.instantiate();
	Vector<uint8_t> v;
	v.resize(int64_t(p_bytes.size()));
	for (size_t i = 0; i < p_bytes.size(); i++) {
		v.ptrw()[i] = p_bytes[i];
	}
	buf->set_data_array(v);
	return buf;
}

String from_utf8(const char *p_text) {
	String r;
	r.append_utf8(p_text);
	return r;
}

std::string s(const String &p_s) {
	return p_s.utf8().get_data();
}

// Delivers at most one byte per call, as a slow socket would.
class TrickleStream : public StreamPeer {
	VXCLASS(TrickleStream, StreamPeer);

public:
	std::vector<uint8_t> in;
	size_t pos = 0;
	size_t largest_request = 0;

	Error put_data(const uint8_t *, int) override { return OK; }
	Error put_partial_data(const uint8_t *, int p_bytes, int &r_sent) override {
		r_sent = p_bytes;
		return OK;
	}
	Error get_data(uint8_t *p_buffer, int p_bytes) override {
		largest_request = std::max(largest_request, size_t(p_bytes));
		if (pos + size_t(p_bytes) > in.size()) {
			pos = in.size();
			return ERR_UNAVAILABLE;
		}
		memcpy(p_buffer, in.data() + pos, size_t(p_bytes));
		pos += size_t(p_bytes);
		return OK;
	}
	Error get_partial_data(uint8_t *p_buffer, int p_bytes, int &r_received) override {
		r_received = 0;
		return get_data(p_buffer, p_bytes);
	}
	int get_available_bytes() const override { return int(in.size() - pos); }
};

} // namespace

TEST(StreamPeer, IntegersFollowTheByteOrder) {
	Ref<StreamPeerBuffer> buf;
	buf.instantiate();
	buf->put_32(1);
	buf->set_big_endian(true);
	buf->put_32(1);
	buf->put_u16(0x1234);
	EXPECT_EQ(bytes_of(buf), (std::vector<uint8_t>{ 1, 0, 0, 0, 0, 0, 0, 1, 0x12, 0x34 }));
	buf->seek(8);
	EXPECT_EQ(buf->get_u16(), 0x1234);

	buf->clear();
	buf->set_big_endian(false);
	buf->put_8(-2);
	buf->put_16(-3);
	buf->put_64(-4);
	buf->put_u64(0xFEDCBA9876543210ull);
	buf->put_float(1.5f);
	buf->put_double(-2.25);
	buf->seek(0);
	EXPECT_EQ(buf->get_8(), -2);
	EXPECT_EQ(buf->get_16(), -3);
	EXPECT_EQ(buf->get_64(), -4);
	EXPECT_EQ(buf->get_u64(), 0xFEDCBA9876543210ull);
	EXPECT_EQ(buf->get_float(), 1.5f);
	EXPECT_EQ(buf->get_double(), -2.25);
	// Nothing left: reads deliver zero.
	EXPECT_EQ(buf->get_32(), 0);
}

TEST(StreamPeer, HalfConversionsTable) {
	struct Case {
		float value;
		uint16_t half;
	};
	const Case cases[] = {
		{ 1.00146484375f, 0x3C01 },
		{ 65535.0f, 0x7BFF },
		{ 65536.0f, 0x7C00 },
		{ std::numeric_limits<float>::quiet_NaN(), 0x7FFF },
		{ -0.0f, 0x0000 },
		{ 6.0e-5f, 0x0000 },
		{ -2.0f, 0xC000 },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(StreamPeer::float_to_half_bits(c.value), c.half) << c.value;
	}
	EXPECT_EQ(StreamPeer::half_bits_to_float(0x0001), std::ldexp(1.0f, -24));
	EXPECT_EQ(StreamPeer::half_bits_to_float(0xFC00), -std::numeric_limits<float>::infinity());
	EXPECT_EQ(StreamPeer::half_bits_to_float(0x3C00), 1.0f);
	EXPECT_EQ(StreamPeer::half_bits_to_float(0x03FF), 1023.0f * std::ldexp(1.0f, -24));

	Ref<StreamPeerBuffer> buf;
	buf.instantiate();
	buf->put_half(1.5f);
	EXPECT_EQ(bytes_of(buf), (std::vector<uint8_t>{ 0x00, 0x3E }));
	buf->seek(0);
	EXPECT_EQ(buf->get_half(), 1.5f);
}

TEST(StreamPeer, Strings) {
	Ref<StreamPeerBuffer> buf;
	buf.instantiate();
	buf->put_string("");
	EXPECT_EQ(bytes_of(buf), (std::vector<uint8_t>{ 0, 0, 0, 0 }));
	buf->clear();
	{
		ErrorCapture errors;
		buf->put_string(from_utf8("é"));
		EXPECT_EQ(bytes_of(buf), (std::vector<uint8_t>{ 1, 0, 0, 0, 0x20 }));
	}
	buf->clear();
	buf->put_utf8_string(from_utf8("é"));
	EXPECT_EQ(bytes_of(buf), (std::vector<uint8_t>{ 2, 0, 0, 0, 0xC3, 0xA9 }));
	buf->seek(0);
	EXPECT_EQ(s(buf->get_utf8_string()), "é");

	Ref<StreamPeerBuffer> cut = buffer_with({ 0x61, 0x62, 0x00, 0x63, 0x64 });
	EXPECT_EQ(s(cut->get_string(5)), "ab");
	EXPECT_EQ(cut->get_position(), 5);

	ErrorCapture errors;
	Ref<StreamPeerBuffer> negative = buffer_with({ 0xFF, 0xFF, 0xFF, 0xFF, 0x61 });
	EXPECT_EQ(s(negative->get_string()), "");
	EXPECT_EQ(negative->get_position(), 4);
	EXPECT_TRUE(errors.contains("p_bytes < 0"));
}

TEST(StreamPeer, LengthPrefixesDoNotAllocateAheadOfTheData) {
	// A prefix announcing 2 GiB - 1 with nine bytes behind it.
	Ref<TrickleStream> stream;
	stream.instantiate();
	stream->in = { 0xFF, 0xFF, 0xFF, 0x7F, 'n', 'i', 'n', 'e', ' ', 'b', 'y', 't', 'e' };
	ErrorCapture errors;
	EXPECT_EQ(s(stream->get_string()), "");
	EXPECT_LE(stream->largest_request, 65536u);

	stream->pos = 0;
	EXPECT_EQ(s(stream->get_utf8_string()), "");
	stream->pos = 0;
	EXPECT_EQ(stream->get_var().get_type(), Variant::NIL);
	EXPECT_LE(stream->largest_request, 65536u);
}

TEST(StreamPeer, ValuesRoundTrip) {
	Ref<StreamPeerBuffer> buf;
	buf.instantiate();
	Dictionary d;
	d["a"] = 1;
	d["b"] = String("two");
	Array values;
	values.push_back(42);
	values.push_back(String("text"));
	values.push_back(d);
	values.push_back(3.5);
	for (bool big : { false, true }) {
		buf->clear();
		buf->set_big_endian(big);
		for (int i = 0; i < values.size(); i++) {
			buf->put_var(values[i]);
		}
		buf->seek(0);
		for (int i = 0; i < values.size(); i++) {
			EXPECT_EQ(buf->get_var(), values[i]) << i;
		}
	}

	// A value the encoder refuses puts nothing on the stream.
	{
		ErrorCapture refused;
		Array deep;
		Array inner = deep;
		for (int i = 0; i < 1100; i++) {
			Array next;
			inner.push_back(next);
			inner = next;
		}
		buf->clear();
		buf->put_var(deep);
		EXPECT_EQ(buf->get_size(), 0);
		EXPECT_TRUE(refused.contains("Cannot encode the value to put on the stream."));
	}

	ErrorCapture errors;
	Ref<StreamPeerBuffer> empty = buffer_with({ 0, 0, 0, 0 });
	EXPECT_EQ(empty->get_var().get_type(), Variant::NIL);
	EXPECT_TRUE(errors.contains("Error when trying to decode Variant."));
}

TEST(StreamPeer, ScriptFormsOfThePrimitives) {
	ClassDB::register_class<StreamPeerBuffer>();
	Ref<StreamPeerBuffer> buf = buffer_with({ 1, 2, 3, 4 });
	Array r = buf->call("get_data", -1);
	EXPECT_EQ(int(r[0]), int(ERR_OUT_OF_MEMORY));
	EXPECT_EQ(PackedByteArray(r[1]).size(), 0);
	EXPECT_EQ(buf->get_position(), 0);

	r = buf->call("get_data", 10);
	EXPECT_EQ(int(r[0]), int(ERR_INVALID_PARAMETER));
	PackedByteArray got = r[1];
	ASSERT_EQ(got.size(), 10);
	EXPECT_EQ(got[3], 4);

	buf->seek(1);
	r = buf->call("get_partial_data", 10);
	EXPECT_EQ(int(r[0]), int(OK));
	EXPECT_EQ(PackedByteArray(r[1]).size(), 3);

	r = buf->call("put_partial_data", PackedByteArray());
	EXPECT_EQ(int(r[0]), int(OK));
	EXPECT_EQ(int(r[1]), 0);
	EXPECT_EQ(buf->get_size(), 4);
}

TEST(StreamPeerBuffer, PositionAndSize) {
	Ref<StreamPeerBuffer> buf;
	buf.instantiate();
	EXPECT_EQ(buf->get_8(), 0);
	EXPECT_EQ(buf->get_size(), 0);
	buf->put_32(7);
	EXPECT_EQ(buf->get_size(), 4);
	EXPECT_EQ(buf->get_position(), 4);
	EXPECT_EQ(buf->get_32(), 0);

	// Writing in the middle keeps what lies before and grows at the end.
	buf->seek(2);
	const uint8_t five[5] = { 9, 9, 9, 9, 9 };
	EXPECT_EQ(buf->put_data(five, 5), OK);
	EXPECT_EQ(buf->get_size(), 7);
	EXPECT_EQ(bytes_of(buf)[0], 7);

	{
		ErrorCapture errors;
		buf->seek(buf->get_size());
		buf->seek(buf->get_size() + 1);
		buf->seek(-1);
		EXPECT_EQ(errors.count_reports(), 2u);
		EXPECT_EQ(buf->get_position(), 7);
	}

	// A shrinking resize leaves the position beyond the end.
	buf->seek(4);
	buf->resize(2);
	EXPECT_EQ(buf->get_available_bytes(), -2);
	uint8_t out[4];
	int got = 5;
	EXPECT_EQ(buf->get_partial_data(out, 4, got), OK);
	EXPECT_EQ(got, 0);
	const uint8_t one = 1;
	EXPECT_EQ(buf->put_data(&one, 1), OK);
	EXPECT_EQ(bytes_of(buf), (std::vector<uint8_t>{ 7, 0, 0, 0, 1 }));

	int sent = 0;
	EXPECT_EQ(buf->put_partial_data(five, 3, sent), OK);
	EXPECT_EQ(sent, 3);
	EXPECT_EQ(buf->put_data(nullptr, 3), OK);
	EXPECT_EQ(buf->get_size(), 8);
}

TEST(StreamPeerBuffer, CopiesStayIndependent) {
	Ref<StreamPeerBuffer> buf = buffer_with({ 1, 2, 3, 4 });
	buf->set_big_endian(true);
	buf->seek(3);
	Ref<StreamPeerBuffer> copy = buf->duplicate();
	EXPECT_EQ(copy->get_position(), 0);
	EXPECT_FALSE(copy->is_big_endian_enabled());
	copy->put_u8(9);
	EXPECT_EQ(bytes_of(buf)[0], 1);
	EXPECT_EQ(bytes_of(copy)[0], 9);
	buf->clear();
	EXPECT_EQ(buf->get_size(), 0);
	EXPECT_EQ(buf->get_position(), 0);
}
