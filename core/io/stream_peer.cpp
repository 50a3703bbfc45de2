#include "core/io/stream_peer.h"

#include "core/error_reporting/error_macros.h"
#include "core/io/marshalls.h"
#include "core/object/class_db.h"

#include <atomic>
#include <cstring>

namespace {

// Bytes a counted read allocates ahead of what has arrived.
constexpr int READ_CHUNK = 65536;

uint32_t float_bits(float p_value) {
	uint32_t bits;
	memcpy(&bits, &p_value, 4);
	return bits;
}

float bits_float(uint32_t p_bits) {
	float value;
	memcpy(&value, &p_bits, 4);
	return value;
}

} // namespace

// --- Halves -------------------------------------------------------------------------

uint16_t StreamPeer::float_to_half_bits(float p_value) {
	const uint32_t b = float_bits(p_value);
	const uint32_t sign = (b >> 16) & 0x8000u;
	const uint32_t e = b & 0x7F800000u;
	const uint32_t m = b & 0x7FFFFFu;
	if (e >= 0x47800000u) {
		// Too large, infinite or not a number.
		return uint16_t(sign | 0x7C00u | ((e == 0x7F800000u && m != 0) ? 0x3FFu : 0u));
	}
	if (e <= 0x38000000u) {
		return 0; // below 2^-14: no half subnormals, the sign is dropped
	}
	return uint16_t(sign | ((e >> 13) - 0x1C000u) | (m >> 13));
}

float StreamPeer::half_bits_to_float(uint16_t p_half) {
	const uint32_t h = p_half;
	const uint32_t sign = (h & 0x8000u) << 16;
	const uint32_t exponent = h & 0x7C00u;
	uint32_t mantissa = h & 0x3FFu;
	if (exponent == 0) {
		if (mantissa == 0) {
			return bits_float(sign);
		}
		int shifts = 0;
		while (!(mantissa & 0x400u)) {
			mantissa <<= 1;
			shifts++;
		}
		return bits_float(sign | (uint32_t(113 - shifts) << 23) | ((mantissa & 0x3FFu) << 13));
	}
	if (exponent == 0x7C00u) {
		return bits_float(sign | 0x7F800000u | (mantissa << 13));
	}
	return bits_float(sign | (((h & 0x7FFFu) + 0x1C000u) << 13));
}

// --- Typed writes ------------------------------------------------------------------

void StreamPeer::_put_bits(uint64_t p_bits, int p_width) {
	uint8_t buf[8];
	for (int i = 0; i < p_width; i++) {
		const int shift = big_endian ? (p_width - 1 - i) * 8 : i * 8;
		buf[i] = uint8_t(p_bits >> shift);
	}
	put_data(buf, p_width);
}

uint64_t StreamPeer::_get_bits(int p_width) {
	// Bytes the stream does not deliver read as zero.
	uint8_t buf[8] = {};
	get_data(buf, p_width);
	uint64_t bits = 0;
	for (int i = 0; i < p_width; i++) {
		const int shift = big_endian ? (p_width - 1 - i) * 8 : i * 8;
		bits |= uint64_t(buf[i]) << shift;
	}
	return bits;
}

void StreamPeer::put_8(int8_t p_val) {
	put_u8(uint8_t(p_val));
}

void StreamPeer::put_u8(uint8_t p_val) {
	put_data(&p_val, 1);
}

void StreamPeer::put_16(int16_t p_val) {
	_put_bits(uint16_t(p_val), 2);
}

void StreamPeer::put_u16(uint16_t p_val) {
	_put_bits(p_val, 2);
}

void StreamPeer::put_32(int32_t p_val) {
	_put_bits(uint32_t(p_val), 4);
}

void StreamPeer::put_u32(uint32_t p_val) {
	_put_bits(p_val, 4);
}

void StreamPeer::put_64(int64_t p_val) {
	_put_bits(uint64_t(p_val), 8);
}

void StreamPeer::put_u64(uint64_t p_val) {
	_put_bits(p_val, 8);
}

void StreamPeer::put_half(float p_val) {
	_put_bits(float_to_half_bits(p_val), 2);
}

void StreamPeer::put_float(float p_val) {
	_put_bits(float_bits(p_val), 4);
}

void StreamPeer::put_double(double p_val) {
	uint64_t bits;
	memcpy(&bits, &p_val, 8);
	_put_bits(bits, 8);
}

void StreamPeer::put_string(const String &p_string) {
	const CharString cs = p_string.ascii();
	put_u32(uint32_t(cs.length()));
	put_data(reinterpret_cast<const uint8_t *>(cs.get_data()), int(cs.length()));
}

void StreamPeer::put_utf8_string(const String &p_string) {
	const CharString cs = p_string.utf8();
	put_u32(uint32_t(cs.length()));
	put_data(reinterpret_cast<const uint8_t *>(cs.get_data()), int(cs.length()));
}

void StreamPeer::put_var(const Variant &p_variant, bool p_full_objects) {
	int len = 0;
	Error err = encode_variant(p_variant, nullptr, len, p_full_objects);
	ERR_FAIL_COND_MSG(err != OK, "Cannot encode the value to put on the stream.");
	Vector<uint8_t> buf;
	ERR_FAIL_COND(buf.resize(len) != OK);
	err = encode_variant(p_variant, buf.ptrw(), len, p_full_objects);
	ERR_FAIL_COND_MSG(err != OK, "Cannot encode the value to put on the stream.");
	put_32(len);
	put_data(buf.ptr(), int(buf.size()));
}

// --- Typed reads -------------------------------------------------------------------

int8_t StreamPeer::get_8() {
	return int8_t(get_u8());
}

uint8_t StreamPeer::get_u8() {
	uint8_t buf = 0;
	get_data(&buf, 1);
	return buf;
}

int16_t StreamPeer::get_16() {
	return int16_t(uint16_t(_get_bits(2)));
}

uint16_t StreamPeer::get_u16() {
	return uint16_t(_get_bits(2));
}

int32_t StreamPeer::get_32() {
	return int32_t(uint32_t(_get_bits(4)));
}

uint32_t StreamPeer::get_u32() {
	return uint32_t(_get_bits(4));
}

int64_t StreamPeer::get_64() {
	return int64_t(_get_bits(8));
}

uint64_t StreamPeer::get_u64() {
	return _get_bits(8);
}

float StreamPeer::get_half() {
	return half_bits_to_float(uint16_t(_get_bits(2)));
}

float StreamPeer::get_float() {
	return bits_float(uint32_t(_get_bits(4)));
}

double StreamPeer::get_double() {
	const uint64_t bits = _get_bits(8);
	double value;
	memcpy(&value, &bits, 8);
	return value;
}

Error StreamPeer::_read_counted(int p_bytes, Vector<uint8_t> &r_data) {
	int done = 0;
	while (done < p_bytes) {
		const int chunk = MIN(p_bytes - done, READ_CHUNK);
		Error err = r_data.resize(done + chunk);
		if (err != OK) {
			return err;
		}
		err = get_data(r_data.ptrw() + done, chunk);
		if (err != OK) {
			return err;
		}
		done += chunk;
	}
	return OK;
}

String StreamPeer::get_string(int p_bytes) {
	if (p_bytes < 0) {
		p_bytes = get_32();
	}
	ERR_FAIL_COND_V(p_bytes < 0, String());
	Vector<uint8_t> buf;
	const Error err = _read_counted(p_bytes, buf);
	ERR_FAIL_COND_V(err != OK, String());
	// Latin-1, up to the first zero byte.
	int len = 0;
	while (len < p_bytes && buf[len] != 0) {
		len++;
	}
	String ret;
	ret.append_latin1(Span<char>(reinterpret_cast<const char *>(buf.ptr()), uint64_t(len)));
	return ret;
}

String StreamPeer::get_utf8_string(int p_bytes) {
	if (p_bytes < 0) {
		p_bytes = get_32();
	}
	ERR_FAIL_COND_V(p_bytes < 0, String());
	Vector<uint8_t> buf;
	const Error err = _read_counted(p_bytes, buf);
	ERR_FAIL_COND_V(err != OK, String());
	String ret;
	if (p_bytes > 0) {
		ret.append_utf8(reinterpret_cast<const char *>(buf.ptr()), p_bytes);
	}
	return ret;
}

Variant StreamPeer::get_var(bool p_allow_objects) {
	const int len = get_32();
	Vector<uint8_t> var;
	Error err = len < 0 ? ERR_INVALID_DATA : _read_counted(len, var);
	ERR_FAIL_COND_V(err != OK, Variant());
	Variant ret;
	err = decode_variant(ret, var.ptr(), len, nullptr, p_allow_objects);
	ERR_FAIL_COND_V_MSG(err != OK, Variant(), "Error when trying to decode Variant.");
	return ret;
}

// --- Script forms ------------------------------------------------------------------

Error StreamPeer::_put_data(const Vector<uint8_t> &p_data) {
	const int len = int(p_data.size());
	if (len == 0) {
		return OK;
	}
	return put_data(p_data.ptr(), len);
}

Array StreamPeer::_put_partial_data(const Vector<uint8_t> &p_data) {
	Array ret;
	const int len = int(p_data.size());
	if (len == 0) {
		ret.push_back(OK);
		ret.push_back(0);
		return ret;
	}
	int sent = 0;
	const Error err = put_partial_data(p_data.ptr(), len, sent);
	ret.push_back(err);
	ret.push_back(err != OK ? 0 : sent);
	return ret;
}

Array StreamPeer::_get_data(int p_bytes) {
	Array ret;
	Vector<uint8_t> data;
	if (p_bytes < 0 || data.resize(p_bytes) != OK || data.size() != p_bytes) {
		ret.push_back(ERR_OUT_OF_MEMORY);
		ret.push_back(Vector<uint8_t>());
		return ret;
	}
	const Error err = p_bytes > 0 ? get_data(data.ptrw(), p_bytes) : get_data(nullptr, 0);
	ret.push_back(err);
	ret.push_back(data);
	return ret;
}

Array StreamPeer::_get_partial_data(int p_bytes) {
	Array ret;
	Vector<uint8_t> data;
	if (p_bytes < 0 || data.resize(p_bytes) != OK || data.size() != p_bytes) {
		ret.push_back(ERR_OUT_OF_MEMORY);
		ret.push_back(Vector<uint8_t>());
		return ret;
	}
	int received = 0;
	const Error err = get_partial_data(p_bytes > 0 ? data.ptrw() : nullptr, p_bytes, received);
	if (err != OK) {
		data.clear();
	} else if (received != int(data.size())) {
		data.resize(received);
	}
	ret.push_back(err);
	ret.push_back(data);
	return ret;
}

void StreamPeer::_bind_methods() {
	ClassDB::bind_method(D_METHOD("put_data", "data"), &StreamPeer::_put_data);
	ClassDB::bind_method(D_METHOD("put_partial_data", "data"), &StreamPeer::_put_partial_data);
	ClassDB::bind_method(D_METHOD("get_data", "bytes"), &StreamPeer::_get_data);
	ClassDB::bind_method(D_METHOD("get_partial_data", "bytes"), &StreamPeer::_get_partial_data);
	ClassDB::bind_method(D_METHOD("get_available_bytes"), &StreamPeer::get_available_bytes);
	ClassDB::bind_method(D_METHOD("set_big_endian", "enable"), &StreamPeer::set_big_endian);
	ClassDB::bind_method(D_METHOD("is_big_endian_enabled"), &StreamPeer::is_big_endian_enabled);

	ClassDB::bind_method(D_METHOD("put_8", "value"), &StreamPeer::put_8);
	ClassDB::bind_method(D_METHOD("put_u8", "value"), &StreamPeer::put_u8);
	ClassDB::bind_method(D_METHOD("put_16", "value"), &StreamPeer::put_16);
	ClassDB::bind_method(D_METHOD("put_u16", "value"), &StreamPeer::put_u16);
	ClassDB::bind_method(D_METHOD("put_32", "value"), &StreamPeer::put_32);
	ClassDB::bind_method(D_METHOD("put_u32", "value"), &StreamPeer::put_u32);
	ClassDB::bind_method(D_METHOD("put_64", "value"), &StreamPeer::put_64);
	ClassDB::bind_method(D_METHOD("put_u64", "value"), &StreamPeer::put_u64);
	ClassDB::bind_method(D_METHOD("put_half", "value"), &StreamPeer::put_half);
	ClassDB::bind_method(D_METHOD("put_float", "value"), &StreamPeer::put_float);
	ClassDB::bind_method(D_METHOD("put_double", "value"), &StreamPeer::put_double);
	ClassDB::bind_method(D_METHOD("put_string", "value"), &StreamPeer::put_string);
	ClassDB::bind_method(D_METHOD("put_utf8_string", "value"), &StreamPeer::put_utf8_string);
	ClassDB::bind_method(D_METHOD("put_var", "value", "full_objects"), &StreamPeer::put_var, false);

	ClassDB::bind_method(D_METHOD("get_8"), &StreamPeer::get_8);
	ClassDB::bind_method(D_METHOD("get_u8"), &StreamPeer::get_u8);
	ClassDB::bind_method(D_METHOD("get_16"), &StreamPeer::get_16);
	ClassDB::bind_method(D_METHOD("get_u16"), &StreamPeer::get_u16);
	ClassDB::bind_method(D_METHOD("get_32"), &StreamPeer::get_32);
	ClassDB::bind_method(D_METHOD("get_u32"), &StreamPeer::get_u32);
	ClassDB::bind_method(D_METHOD("get_64"), &StreamPeer::get_64);
	ClassDB::bind_method(D_METHOD("get_u64"), &StreamPeer::get_u64);
	ClassDB::bind_method(D_METHOD("get_half"), &StreamPeer::get_half);
	ClassDB::bind_method(D_METHOD("get_float"), &StreamPeer::get_float);
	ClassDB::bind_method(D_METHOD("get_double"), &StreamPeer::get_double);
	ClassDB::bind_method(D_METHOD("get_string", "bytes"), &StreamPeer::get_string, -1);
	ClassDB::bind_method(D_METHOD("get_utf8_string", "bytes"), &StreamPeer::get_utf8_string, -1);
	ClassDB::bind_method(D_METHOD("get_var", "allow_objects"), &StreamPeer::get_var, false);

	ClassDB::add_property(get_class_static(), PropertyInfo(Variant::BOOL, "big_endian"), "set_big_endian", "is_big_endian_enabled");
}

// --- StreamPeerExtension ---------------------------------------------------------

namespace {

void warn_unimplemented_once(std::atomic<bool> &r_flag, const char *p_message) {
	if (!r_flag.exchange(true)) {
		WARN_PRINT(p_message);
	}
}

std::atomic<bool> put_data_warned { false };
std::atomic<bool> put_partial_data_warned { false };
std::atomic<bool> get_data_warned { false };
std::atomic<bool> get_partial_data_warned { false };

} // namespace

Error StreamPeerExtension::put_data(const uint8_t *p_data, int p_bytes) {
	Error err = FAILED;
	int sent = 0;
	if (_vxvirtual__put_data_call(VXExtensionConstPtr<uint8_t>(p_data), p_bytes, VXExtensionMutablePtr<int>(&sent), err)) {
		return err;
	}
	warn_unimplemented_once(put_data_warned, "StreamPeerExtension::_put_data is unimplemented!");
	return FAILED;
}

Error StreamPeerExtension::put_partial_data(const uint8_t *p_data, int p_bytes, int &r_sent) {
	Error err = FAILED;
	if (_vxvirtual__put_partial_data_call(VXExtensionConstPtr<uint8_t>(p_data), p_bytes, VXExtensionMutablePtr<int>(&r_sent), err)) {
		return err;
	}
	warn_unimplemented_once(put_partial_data_warned, "StreamPeerExtension::_put_partial_data is unimplemented!");
	return FAILED;
}

Error StreamPeerExtension::get_data(uint8_t *r_buffer, int p_bytes) {
	Error err = FAILED;
	int received = 0;
	if (_vxvirtual__get_data_call(VXExtensionMutablePtr<uint8_t>(r_buffer), p_bytes, VXExtensionMutablePtr<int>(&received), err)) {
		return err;
	}
	warn_unimplemented_once(get_data_warned, "StreamPeerExtension::_get_data is unimplemented!");
	return FAILED;
}

Error StreamPeerExtension::get_partial_data(uint8_t *r_buffer, int p_bytes, int &r_received) {
	Error err = FAILED;
	if (_vxvirtual__get_partial_data_call(VXExtensionMutablePtr<uint8_t>(r_buffer), p_bytes, VXExtensionMutablePtr<int>(&r_received), err)) {
		return err;
	}
	warn_unimplemented_once(get_partial_data_warned, "StreamPeerExtension::_get_partial_data is unimplemented!");
	return FAILED;
}

int StreamPeerExtension::get_available_bytes() const {
	int count = 0;
	_vxvirtual__get_available_bytes_call(count);
	return count;
}

void StreamPeerExtension::_bind_methods() {
	VXVIRTUAL_BIND(_get_data, "r_buffer", "r_bytes", "r_received");
	VXVIRTUAL_BIND(_get_partial_data, "r_buffer", "r_bytes", "r_received");
	VXVIRTUAL_BIND(_put_data, "p_data", "p_bytes", "r_sent");
	VXVIRTUAL_BIND(_put_partial_data, "p_data", "p_bytes", "r_sent");
	VXVIRTUAL_BIND(_get_available_bytes);
}

// --- StreamPeerBuffer ----------------------------------------------------------------

Error StreamPeerBuffer::put_data(const uint8_t *p_data, int p_bytes) {
	if (p_bytes <= 0 || p_data == nullptr) {
		return OK;
	}
	if (int64_t(pointer) + p_bytes > data.size()) {
		const int64_t old_size = data.size();
		// A failed growth writes nothing.
		ERR_FAIL_COND_V(data.resize(int64_t(pointer) + p_bytes) != OK, ERR_OUT_OF_MEMORY);
		// A gap left by a shrinking resize reads as zeros.
		if (pointer > old_size) {
			memset(data.ptrw() + old_size, 0, size_t(pointer - old_size));
		}
	}
	memcpy(data.ptrw() + pointer, p_data, size_t(p_bytes));
	pointer += p_bytes;
	return OK;
}

Error StreamPeerBuffer::put_partial_data(const uint8_t *p_data, int p_bytes, int &r_sent) {
	r_sent = p_bytes;
	return put_data(p_data, p_bytes);
}

Error StreamPeerBuffer::get_data(uint8_t *p_buffer, int p_bytes) {
	int received = 0;
	get_partial_data(p_buffer, p_bytes, received);
	return received != p_bytes ? ERR_INVALID_PARAMETER : OK;
}

Error StreamPeerBuffer::get_partial_data(uint8_t *p_buffer, int p_bytes, int &r_received) {
	if (p_bytes <= 0) {
		r_received = 0;
		return OK;
	}
	if (int64_t(pointer) + p_bytes > data.size()) {
		r_received = int(data.size() - pointer);
		if (r_received <= 0) {
			r_received = 0;
			return OK;
		}
	} else {
		r_received = p_bytes;
	}
	memcpy(p_buffer, data.ptr() + pointer, size_t(r_received));
	pointer += r_received;
	return OK;
}

int StreamPeerBuffer::get_available_bytes() const {
	return int(data.size() - pointer);
}

void StreamPeerBuffer::seek(int p_pos) {
	ERR_FAIL_COND(p_pos < 0);
	ERR_FAIL_COND(p_pos > data.size());
	pointer = p_pos;
}

void StreamPeerBuffer::resize(int p_size) {
	data.resize(p_size);
}

void StreamPeerBuffer::set_data_array(const Vector<uint8_t> &p_data) {
	data = p_data;
	pointer = 0;
}

void StreamPeerBuffer::clear() {
	data.clear();
	pointer = 0;
}

Ref<StreamPeerBuffer> StreamPeerBuffer::duplicate() const {
	Ref<StreamPeerBuffer> spb;
	spb.instantiate();
	spb->data = data;
	return spb;
}

void StreamPeerBuffer::_bind_methods() {
	ClassDB::bind_method(D_METHOD("seek", "position"), &StreamPeerBuffer::seek);
	ClassDB::bind_method(D_METHOD("get_size"), &StreamPeerBuffer::get_size);
	ClassDB::bind_method(D_METHOD("get_position"), &StreamPeerBuffer::get_position);
	ClassDB::bind_method(D_METHOD("resize", "size"), &StreamPeerBuffer::resize);
	ClassDB::bind_method(D_METHOD("set_data_array", "data"), &StreamPeerBuffer::set_data_array);
	ClassDB::bind_method(D_METHOD("get_data_array"), &StreamPeerBuffer::get_data_array);
	ClassDB::bind_method(D_METHOD("clear"), &StreamPeerBuffer::clear);
	ClassDB::bind_method(D_METHOD("duplicate"), &StreamPeerBuffer::duplicate);
	ClassDB::add_property(get_class_static(), PropertyInfo(Variant::PACKED_BYTE_ARRAY, "data_array"), "set_data_array", "get_data_array");
}
