#include "core/io/packet_peer.h"

#include "core/io/marshalls.h"
#include "core/variant/variant_glue.h"
#include "core/config/project_settings.h"
#include "core/object/class_db.h"

#include <atomic>

namespace {

constexpr int ENCODE_BUFFER_MIN = 1024;
constexpr int ENCODE_BUFFER_MAX = 256 * 1024 * 1024;

} // namespace

void PacketPeer::set_encode_buffer_max_size(int p_max_size) {
	ERR_FAIL_COND_MSG(p_max_size < ENCODE_BUFFER_MIN, "Max encode buffer must be at least 1024 bytes");
	ERR_FAIL_COND_MSG(p_max_size > ENCODE_BUFFER_MAX, "Max encode buffer cannot exceed 256 MiB");
	encode_buffer_max_size = int(next_power_of_2(uint32_t(p_max_size)));
	encode_buffer.clear();
}

Error PacketPeer::get_packet_buffer(Vector<uint8_t> &r_buffer) {
	const uint8_t *buffer = nullptr;
	int buffer_size = 0;
	const Error err = get_packet(&buffer, buffer_size);
	if (err != OK) {
		return err;
	}
	ERR_FAIL_COND_V(buffer_size < 0, ERR_BUG);
	ERR_FAIL_COND_V(r_buffer.resize(buffer_size) != OK, ERR_OUT_OF_MEMORY);
	if (buffer_size == 0) {
		return OK;
	}
	memcpy(r_buffer.ptrw(), buffer, size_t(buffer_size));
	return OK;
}

Error PacketPeer::put_packet_buffer(const Vector<uint8_t> &p_buffer) {
	const int len = int(p_buffer.size());
	if (len == 0) {
		return OK;
	}
	return put_packet(p_buffer.ptr(), len);
}

Error PacketPeer::get_var(Variant &r_variant, bool p_allow_objects) {
	const uint8_t *buffer = nullptr;
	int buffer_size = 0;
	const Error err = get_packet(&buffer, buffer_size);
	if (err != OK) {
		return err;
	}
	return decode_variant(r_variant, buffer, buffer_size, nullptr, p_allow_objects);
}

Error PacketPeer::put_var(const Variant &p_packet, bool p_full_objects) {
	int len = 0;
	Error err = encode_variant(p_packet, nullptr, len, p_full_objects);
	if (err != OK) {
		return err;
	}
	ERR_FAIL_COND_V_MSG(len > encode_buffer_max_size, ERR_OUT_OF_MEMORY, "Failed to encode variant, encode size is bigger then encode_buffer_max_size. Consider raising it via 'set_encode_buffer_max_size'.");

	if (encode_buffer.size() < len) {
		encode_buffer.clear();
		ERR_FAIL_COND_V(encode_buffer.resize(int64_t(next_power_of_2(uint32_t(len)))) != OK, ERR_OUT_OF_MEMORY);
	}
	err = encode_variant(p_packet, encode_buffer.ptrw(), len, p_full_objects);
	ERR_FAIL_COND_V_MSG(err != OK, err, "Error when trying to encode Variant.");
	return put_packet(encode_buffer.ptr(), len);
}

Variant PacketPeer::_bnd_get_var(bool p_allow_objects) {
	Variant var;
	const Error err = get_var(var, p_allow_objects);
	ERR_FAIL_COND_V(err != OK, Variant());
	return var;
}

Error PacketPeer::_put_packet(const Vector<uint8_t> &p_buffer) {
	return put_packet_buffer(p_buffer);
}

Vector<uint8_t> PacketPeer::_get_packet() {
	Vector<uint8_t> raw;
	last_get_error = get_packet_buffer(raw);
	return raw;
}

void PacketPeer::_bind_methods() {
	ClassDB::bind_method(D_METHOD("get_var", "allow_objects"), &PacketPeer::_bnd_get_var, false);
	ClassDB::bind_method(D_METHOD("put_var", "var", "full_objects"), &PacketPeer::put_var, false);
	ClassDB::bind_method(D_METHOD("get_packet"), &PacketPeer::_get_packet);
	ClassDB::bind_method(D_METHOD("put_packet", "buffer"), &PacketPeer::_put_packet);
	ClassDB::bind_method(D_METHOD("get_packet_error"), &PacketPeer::_get_packet_error);
	ClassDB::bind_method(D_METHOD("get_available_packet_count"), &PacketPeer::get_available_packet_count);
	ClassDB::bind_method(D_METHOD("get_encode_buffer_max_size"), &PacketPeer::get_encode_buffer_max_size);
	ClassDB::bind_method(D_METHOD("set_encode_buffer_max_size", "max_size"), &PacketPeer::set_encode_buffer_max_size);
	ClassDB::add_property(get_class_static(), PropertyInfo(Variant::INT, "encode_buffer_max_size"), "set_encode_buffer_max_size", "get_encode_buffer_max_size");
}

// --- PacketPeerExtension --------------------------------------------------------

namespace {

std::atomic<bool> get_packet_warned{ false };
std::atomic<bool> put_packet_warned{ false };

} // namespace

void PacketPeerExtension::_bind_methods() {
	VXVIRTUAL_BIND(_get_packet, "r_buffer", "r_buffer_size");
	VXVIRTUAL_BIND(_put_packet, "p_buffer", "p_buffer_size");
	VXVIRTUAL_BIND(_get_available_packet_count);
	VXVIRTUAL_BIND(_get_max_packet_size);
}

Error PacketPeerExtension::get_packet(const uint8_t **r_buffer, int &r_buffer_size) {
	Error err;
	int32_t size = 0;
	if (_vxvirtual__get_packet_call(r_buffer, &size, err)) {
		r_buffer_size = size;
		return err;
	}
	if (!get_packet_warned.exchange(true)) {
		WARN_PRINT("PacketPeerExtension::_get_packet_native is unimplemented!");
	}
	return FAILED;
}

Error PacketPeerExtension::put_packet(const uint8_t *p_buffer, int p_buffer_size) {
	Error err;
	if (_vxvirtual__put_packet_call(p_buffer, p_buffer_size, err)) {
		return err;
	}
	if (!put_packet_warned.exchange(true)) {
		WARN_PRINT("PacketPeerExtension::_put_packet_native is unimplemented!");
	}
	return FAILED;
}

int PacketPeerExtension::get_available_packet_count() const {
	int count = 0;
	_vxvirtual__get_available_packet_count_call(count);
	return count;
}

int PacketPeerExtension::get_max_packet_size() const {
	int size = 0;
	_vxvirtual__get_max_packet_size_call(size);
	return size;
}

// --- PacketPeerStream -------------------------------------------------------------

namespace {

constexpr int STREAM_BUFFER_PO2_DEFAULT = 16;
constexpr int STREAM_BUFFER_PO2_MIN = 8;
constexpr int STREAM_BUFFER_PO2_MAX = 30;
constexpr uint32_t STREAM_BUFFER_MAX = 1u << STREAM_BUFFER_PO2_MAX;
constexpr int PACKET_PREFIX = 4;

int po2_bits(uint32_t p_size) {
	int bits = 0;
	while ((1u << bits) < p_size) {
		bits++;
	}
	return bits;
}

} // namespace

void PacketPeerStream::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_stream_peer", "peer"), &PacketPeerStream::set_stream_peer);
	ClassDB::bind_method(D_METHOD("get_stream_peer"), &PacketPeerStream::get_stream_peer);
	ClassDB::bind_method(D_METHOD("set_input_buffer_max_size", "max_size_bytes"), &PacketPeerStream::set_input_buffer_max_size);
	ClassDB::bind_method(D_METHOD("set_output_buffer_max_size", "max_size_bytes"), &PacketPeerStream::set_output_buffer_max_size);
	ClassDB::bind_method(D_METHOD("get_input_buffer_max_size"), &PacketPeerStream::get_input_buffer_max_size);
	ClassDB::bind_method(D_METHOD("get_output_buffer_max_size"), &PacketPeerStream::get_output_buffer_max_size);

	const StringName cls = get_class_static();
	ClassDB::add_property(cls, PropertyInfo(Variant::INT, "input_buffer_max_size"), "set_input_buffer_max_size", "get_input_buffer_max_size");
	ClassDB::add_property(cls, PropertyInfo(Variant::INT, "output_buffer_max_size"), "set_output_buffer_max_size", "get_output_buffer_max_size");
	ClassDB::add_property(cls, PropertyInfo(Variant::OBJECT, "stream_peer", PROPERTY_HINT_RESOURCE_TYPE, "StreamPeer", PROPERTY_USAGE_NONE), "set_stream_peer", "get_stream_peer");
}

Error PacketPeerStream::_poll_buffer() const {
	ERR_FAIL_COND_V(peer.is_null(), ERR_UNCONFIGURED);
	const int space = ring_buffer.space_left();
	ERR_FAIL_COND_V(input_buffer.size() < space, ERR_UNAVAILABLE);

	int read = 0;
	uint8_t *staging = input_buffer.ptrw();
	const Error err = peer->get_partial_data(staging, space, read);
	if (err != OK) {
		return err;
	}
	if (read == 0) {
		return OK;
	}
	const int w = ring_buffer.write(staging, read);
	ERR_FAIL_COND_V(w != read, ERR_BUG);
	return OK;
}

int PacketPeerStream::get_available_packet_count() const {
	_poll_buffer();
	uint32_t remaining = uint32_t(ring_buffer.data_left());
	int offset = 0;
	int count = 0;
	while (remaining >= PACKET_PREFIX) {
		uint8_t lbuf[PACKET_PREFIX];
		ring_buffer.copy(lbuf, offset, PACKET_PREFIX);
		const uint32_t len = decode_uint32(lbuf);
		remaining -= PACKET_PREFIX;
		offset += PACKET_PREFIX;
		if (len > remaining) {
			break;
		}
		remaining -= len;
		offset += int(len);
		count++;
	}
	return count;
}

Error PacketPeerStream::get_packet(const uint8_t **r_buffer, int &r_buffer_size) {
	ERR_FAIL_COND_V(peer.is_null(), ERR_UNCONFIGURED);
	_poll_buffer();

	int remaining = ring_buffer.data_left();
	ERR_FAIL_COND_V(remaining < PACKET_PREFIX, ERR_UNAVAILABLE);
	uint8_t lbuf[PACKET_PREFIX];
	ring_buffer.copy(lbuf, 0, PACKET_PREFIX);
	remaining -= PACKET_PREFIX;
	const uint32_t len = decode_uint32(lbuf);
	ERR_FAIL_COND_V(len > uint32_t(remaining), ERR_UNAVAILABLE);
	ERR_FAIL_COND_V(uint32_t(input_buffer.size()) < len, ERR_UNAVAILABLE);

	ring_buffer.read(lbuf, PACKET_PREFIX);
	ring_buffer.read(input_buffer.ptrw(), int32_t(len));
	*r_buffer = input_buffer.ptr();
	r_buffer_size = int(len);
	return OK;
}

Error PacketPeerStream::put_packet(const uint8_t *p_buffer, int p_buffer_size) {
	ERR_FAIL_COND_V(peer.is_null(), ERR_UNCONFIGURED);
	const Error err = _poll_buffer();
	if (err != OK) {
		return err;
	}
	if (p_buffer_size == 0) {
		return OK;
	}
	ERR_FAIL_COND_V(p_buffer_size < 0, ERR_INVALID_PARAMETER);
	// In 64 bits: the sum cannot wrap.
	ERR_FAIL_COND_V(int64_t(p_buffer_size) + PACKET_PREFIX > int64_t(output_buffer.size()), ERR_INVALID_PARAMETER);

	uint8_t *w = output_buffer.ptrw();
	encode_uint32(uint32_t(p_buffer_size), w);
	memcpy(&w[PACKET_PREFIX], p_buffer, size_t(p_buffer_size));
	return peer->put_data(output_buffer.ptr(), p_buffer_size + PACKET_PREFIX);
}

int PacketPeerStream::get_max_packet_size() const {
	return int(output_buffer.size());
}

void PacketPeerStream::set_stream_peer(const Ref<StreamPeer> &p_peer) {
	if (p_peer.ptr() != peer.ptr()) {
		ring_buffer.advance_read(ring_buffer.data_left());
	}
	peer = p_peer;
}

void PacketPeerStream::set_input_buffer_max_size(int p_max_size) {
	ERR_FAIL_COND_MSG(p_max_size < 0, "Max size of input buffer size cannot be smaller than 0.");
	ERR_FAIL_COND_MSG(ring_buffer.data_left(), "Buffer in use, resizing would cause loss of data.");
	const uint64_t wanted = uint64_t(p_max_size) + PACKET_PREFIX;
	ERR_FAIL_COND_MSG(wanted > STREAM_BUFFER_MAX, "Input buffer cannot exceed 1 GiB.");
	const int bits = po2_bits(uint32_t(wanted));
	ring_buffer.resize(bits);
	input_buffer.resize(int64_t(1) << bits);
}

int PacketPeerStream::get_input_buffer_max_size() const {
	return int(input_buffer.size()) - PACKET_PREFIX;
}

void PacketPeerStream::set_output_buffer_max_size(int p_max_size) {
	// Taken as an unsigned 32-bit sum: -4 (a sum of 0) and anything that
	// wraps past 2^31 leave room for no payload.
	const uint32_t sum = uint32_t(p_max_size) + PACKET_PREFIX;
	if (sum == 0 || sum > (1u << 31)) {
		output_buffer.clear();
		return;
	}
	ERR_FAIL_COND_MSG(sum > STREAM_BUFFER_MAX, "Output buffer cannot exceed 1 GiB.");
	output_buffer.resize(int64_t(next_power_of_2(sum)));
}

int PacketPeerStream::get_output_buffer_max_size() const {
	return int(output_buffer.size()) - PACKET_PREFIX;
}

PacketPeerStream::PacketPeerStream() {
	int bits = STREAM_BUFFER_PO2_DEFAULT;
	if (ProjectSettings::get_singleton()) {
		bits = int(GLOBAL_GET("network/limits/packet_peer_stream/max_buffer_po2"));
	}
	if (bits < STREAM_BUFFER_PO2_MIN || bits > STREAM_BUFFER_PO2_MAX) {
		WARN_PRINT(vformat("network/limits/packet_peer_stream/max_buffer_po2 must lie within %d and %d; clamped.", STREAM_BUFFER_PO2_MIN, STREAM_BUFFER_PO2_MAX));
		bits = CLAMP(bits, STREAM_BUFFER_PO2_MIN, STREAM_BUFFER_PO2_MAX);
	}
	ring_buffer.resize(bits);
	input_buffer.resize(int64_t(1) << bits);
	output_buffer.resize(int64_t(1) << bits);
}
