#include "core/io/packet_peer.h"

#include "core/io/marshalls.h"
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
