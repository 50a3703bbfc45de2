#include "core/variant/variant_call_bytes.h"

#include "core/io/compression.h"
#include "core/io/marshalls.h"
#include "core/os/os.h"

#include <climits>
#include <cmath>
#include <cstring>

namespace {

template <typename T>
T read_le(const uint8_t *p_src) {
	T v;
	memcpy(&v, p_src, sizeof(T));
	return v;
}

template <typename T>
void write_le(uint8_t *p_dst, T p_value) {
	memcpy(p_dst, &p_value, sizeof(T));
}

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "byte arrays are little-endian; a big-endian host needs swaps here");

uint32_t float_bits(float p_f) {
	uint32_t u;
	memcpy(&u, &p_f, 4);
	return u;
}

float bits_float(uint32_t p_u) {
	float f;
	memcpy(&f, &p_u, 4);
	return f;
}

// Truncating single-to-half narrowing: magnitudes from 2^16 up (and
// infinities, NaNs) saturate to the half's infinity or NaN; below 2^-14 give
// +0 (no subnormals, sign dropped); otherwise the low 13 fraction bits drop.
uint16_t make_half(float p_value) {
	const uint32_t u = float_bits(p_value);
	const uint32_t sign = (u >> 16) & 0x8000;
	const uint32_t exponent = (u >> 23) & 0xff;
	const uint32_t fraction = u & 0x7fffff;
	if (exponent >= 143) {
		return uint16_t(sign | 0x7c00 | ((exponent == 255 && fraction != 0) ? 0x3ff : 0));
	}
	if (exponent <= 112) {
		return 0;
	}
	return uint16_t(sign | ((exponent - 112) << 10) | (fraction >> 13));
}

// Exact half-to-single widening.
float half_to_float(uint16_t p_half) {
	const uint32_t sign = uint32_t(p_half & 0x8000) << 16;
	const uint32_t exponent = (p_half >> 10) & 31;
	const uint32_t fraction = p_half & 0x3ff;
	if (exponent == 0) {
		if (fraction == 0) {
			return bits_float(sign);
		}
		const float magnitude = std::ldexp(float(fraction), -24);
		return sign ? -magnitude : magnitude;
	}
	if (exponent == 31) {
		return bits_float(sign | 0x7f800000 | (fraction << 13));
	}
	return bits_float(sign | ((exponent + 112) << 23) | (fraction << 13));
}

Compression::Mode to_mode(int64_t p_mode) {
	// Out-of-range numbers stay out of range instead of wrapping into a valid
	// mode when narrowed.
	return Compression::Mode(CLAMP<int64_t>(p_mode, -1, 5));
}

int clamp_int(int64_t p_len) {
	return int(CLAMP<int64_t>(p_len, INT_MIN, INT_MAX));
}

// Decodes the value at p_offset (p_offset >= 0 checked by the caller).
Error decode_at(const PackedByteArray *p_instance, int64_t p_offset, bool p_allow_objects, Variant &r_value, int *r_len) {
	const int64_t size = p_instance->size();
	const uint8_t *r = p_instance->ptr();
	// Past the end the length is negative and the decoder refuses it before
	// reading; the pointer is then never used.
	const uint8_t *src = p_offset <= size ? r + p_offset : r;
	return decode_variant(r_value, src, clamp_int(size - p_offset), r_len, p_allow_objects, 0);
}

template <typename T>
void copy_bytes_into(const PackedByteArray *p_instance, Vector<T> &r_dest) {
	const int64_t size = p_instance->size();
	if (r_dest.resize(size / int64_t(sizeof(T))) != OK) {
		r_dest.clear();
	}
	if (!r_dest.is_empty()) {
		memcpy(static_cast<void *>(r_dest.ptrw()), p_instance->ptr(), size_t(size));
	}
}

template <typename T>
void bswap_units(PackedByteArray *p_instance, int64_t p_offset, int64_t p_count) {
	uint8_t *w = p_instance->ptrw() + p_offset;
	for (int64_t i = 0; i < p_count; i++) {
		T v = read_le<T>(w);
		if constexpr (sizeof(T) == 2) {
			v = __builtin_bswap16(v);
		} else if constexpr (sizeof(T) == 4) {
			v = __builtin_bswap32(v);
		} else {
			v = __builtin_bswap64(v);
		}
		write_le<T>(w, v);
		w += sizeof(T);
	}
}

} // namespace

// --- Compression ---------------------------------------------------------------

PackedByteArray func_PackedByteArray_compress(PackedByteArray *p_instance, int64_t p_mode) {
	PackedByteArray compressed;
	const int64_t size = p_instance->size();
	if (size == 0) {
		return compressed;
	}
	const Compression::Mode mode = to_mode(p_mode);
	const int64_t max_size = Compression::get_max_compressed_buffer_size(size, mode);
	// A refused mode or size reports above and again here (negative size); a
	// failed allocation reports from the resize. Either way the compressor
	// must not see a buffer that is not there.
	if (compressed.resize(max_size) != OK || compressed.is_empty()) {
		return PackedByteArray();
	}
	int64_t result = Compression::compress(compressed.ptrw(), p_instance->ptr(), size, mode);
	result = result >= 0 ? result : 0;
	compressed.resize(result);
	return compressed;
}

PackedByteArray func_PackedByteArray_decompress(PackedByteArray *p_instance, int64_t p_buffer_size, int64_t p_mode) {
	PackedByteArray decompressed;
	if (p_buffer_size <= 0) {
		ERR_FAIL_V_MSG(decompressed, "Decompression buffer size must be greater than zero.");
	}
	const int64_t size = p_instance->size();
	if (size == 0) {
		ERR_FAIL_V_MSG(decompressed, "Compressed buffer size must be greater than zero.");
	}
	// A size the allocator cannot give reports from the resize; the
	// decompressor is never handed capacity that is not there.
	if (decompressed.resize(p_buffer_size) != OK) {
		return PackedByteArray();
	}
	int64_t result = Compression::decompress(decompressed.ptrw(), p_buffer_size, p_instance->ptr(), size, to_mode(p_mode));
	result = result >= 0 ? result : 0;
	decompressed.resize(result);
	return decompressed;
}

PackedByteArray func_PackedByteArray_decompress_dynamic(PackedByteArray *p_instance, int64_t p_max_output_size, int64_t p_mode) {
	PackedByteArray decompressed;
	const int result = Compression::decompress_dynamic(&decompressed, p_max_output_size, p_instance->ptr(), p_instance->size(), to_mode(p_mode));
	if (result != OK) {
		decompressed.clear();
		ERR_FAIL_V_MSG(decompressed, "Decompression failed.");
	}
	return decompressed;
}

// --- Scalars -----------------------------------------------------------------------
// Each reports from its own name; the check texts differ by width on purpose
// (the 8-bit ones have no parentheses).

int64_t func_PackedByteArray_decode_u8(PackedByteArray *p_instance, int64_t p_offset) {
	const uint64_t size = p_instance->size();
	ERR_FAIL_COND_V(p_offset < 0 || p_offset > int64_t(size) - 1, 0);
	return p_instance->ptr()[p_offset];
}

int64_t func_PackedByteArray_decode_s8(PackedByteArray *p_instance, int64_t p_offset) {
	const uint64_t size = p_instance->size();
	ERR_FAIL_COND_V(p_offset < 0 || p_offset > int64_t(size) - 1, 0);
	return int8_t(p_instance->ptr()[p_offset]);
}

int64_t func_PackedByteArray_decode_u16(PackedByteArray *p_instance, int64_t p_offset) {
	const uint64_t size = p_instance->size();
	ERR_FAIL_COND_V(p_offset < 0 || p_offset > (int64_t(size) - 2), 0);
	return read_le<uint16_t>(p_instance->ptr() + p_offset);
}

int64_t func_PackedByteArray_decode_s16(PackedByteArray *p_instance, int64_t p_offset) {
	const uint64_t size = p_instance->size();
	ERR_FAIL_COND_V(p_offset < 0 || p_offset > (int64_t(size) - 2), 0);
	return read_le<int16_t>(p_instance->ptr() + p_offset);
}

int64_t func_PackedByteArray_decode_u32(PackedByteArray *p_instance, int64_t p_offset) {
	const uint64_t size = p_instance->size();
	ERR_FAIL_COND_V(p_offset < 0 || p_offset > (int64_t(size) - 4), 0);
	return read_le<uint32_t>(p_instance->ptr() + p_offset);
}

int64_t func_PackedByteArray_decode_s32(PackedByteArray *p_instance, int64_t p_offset) {
	const uint64_t size = p_instance->size();
	ERR_FAIL_COND_V(p_offset < 0 || p_offset > (int64_t(size) - 4), 0);
	return read_le<int32_t>(p_instance->ptr() + p_offset);
}

int64_t func_PackedByteArray_decode_u64(PackedByteArray *p_instance, int64_t p_offset) {
	const uint64_t size = p_instance->size();
	ERR_FAIL_COND_V(p_offset < 0 || p_offset > (int64_t(size) - 8), 0);
	return int64_t(read_le<uint64_t>(p_instance->ptr() + p_offset));
}

int64_t func_PackedByteArray_decode_s64(PackedByteArray *p_instance, int64_t p_offset) {
	const uint64_t size = p_instance->size();
	ERR_FAIL_COND_V(p_offset < 0 || p_offset > (int64_t(size) - 8), 0);
	return read_le<int64_t>(p_instance->ptr() + p_offset);
}

double func_PackedByteArray_decode_half(PackedByteArray *p_instance, int64_t p_offset) {
	const uint64_t size = p_instance->size();
	ERR_FAIL_COND_V(p_offset < 0 || p_offset > (int64_t(size) - 2), 0);
	return half_to_float(read_le<uint16_t>(p_instance->ptr() + p_offset));
}

double func_PackedByteArray_decode_float(PackedByteArray *p_instance, int64_t p_offset) {
	const uint64_t size = p_instance->size();
	ERR_FAIL_COND_V(p_offset < 0 || p_offset > (int64_t(size) - 4), 0);
	return read_le<float>(p_instance->ptr() + p_offset);
}

double func_PackedByteArray_decode_double(PackedByteArray *p_instance, int64_t p_offset) {
	const uint64_t size = p_instance->size();
	ERR_FAIL_COND_V(p_offset < 0 || p_offset > (int64_t(size) - 8), 0);
	return read_le<double>(p_instance->ptr() + p_offset);
}

// --- Encoded values ----------------------------------------------------------------

bool func_PackedByteArray_has_encoded_var(PackedByteArray *p_instance, int64_t p_offset, bool p_allow_objects) {
	ERR_FAIL_COND_V(p_offset < 0, false);
	Variant ret;
	return decode_at(p_instance, p_offset, p_allow_objects, ret, nullptr) == OK;
}

Variant func_PackedByteArray_decode_var(PackedByteArray *p_instance, int64_t p_offset, bool p_allow_objects) {
	ERR_FAIL_COND_V(p_offset < 0, Variant());
	Variant ret;
	if (decode_at(p_instance, p_offset, p_allow_objects, ret, nullptr) != OK) {
		return Variant();
	}
	return ret;
}

int64_t func_PackedByteArray_decode_var_size(PackedByteArray *p_instance, int64_t p_offset, bool p_allow_objects) {
	ERR_FAIL_COND_V(p_offset < 0, 0);
	Variant ret;
	int r_size = 0;
	if (decode_at(p_instance, p_offset, p_allow_objects, ret, &r_size) != OK) {
		return 0;
	}
	return r_size;
}

int64_t func_PackedByteArray_encode_var(PackedByteArray *p_instance, int64_t p_offset, const Variant &p_value, bool p_allow_objects) {
	ERR_FAIL_COND_V(p_offset < 0, -1);
	// Unshared before measuring, so this happens even when encoding fails.
	uint8_t *w = p_instance->ptrw();
	int len = 0;
	if (encode_variant(p_value, nullptr, len, p_allow_objects, 0) != OK || len < 0) {
		return -1;
	}
	// Written so that no offset, however large, can overflow the test.
	const int64_t size = p_instance->size();
	if (p_offset > size || int64_t(len) > size - p_offset) {
		return -1;
	}
	encode_variant(p_value, w + p_offset, len, p_allow_objects, 0);
	return len;
}

// --- Whole-array conversions --------------------------------------------------------

PackedInt32Array func_PackedByteArray_decode_s32_array(PackedByteArray *p_instance) {
	PackedInt32Array dest;
	const int64_t size = p_instance->size();
	if (size == 0) {
		return dest;
	}
	ERR_FAIL_COND_V_MSG(size % sizeof(int32_t), dest, "PackedByteArray size must be a multiple of 4 (size of 32-bit integer) to convert to PackedInt32Array.");
	copy_bytes_into(p_instance, dest);
	ERR_FAIL_COND_V(dest.is_empty(), dest);
	return dest;
}

PackedInt64Array func_PackedByteArray_decode_s64_array(PackedByteArray *p_instance) {
	PackedInt64Array dest;
	const int64_t size = p_instance->size();
	if (size == 0) {
		return dest;
	}
	ERR_FAIL_COND_V_MSG(size % sizeof(int64_t), dest, "PackedByteArray size must be a multiple of 8 (size of 64-bit integer) to convert to PackedInt64Array.");
	copy_bytes_into(p_instance, dest);
	ERR_FAIL_COND_V(dest.is_empty(), dest);
	return dest;
}

PackedFloat32Array func_PackedByteArray_decode_float_array(PackedByteArray *p_instance) {
	PackedFloat32Array dest;
	const int64_t size = p_instance->size();
	if (size == 0) {
		return dest;
	}
	ERR_FAIL_COND_V_MSG(size % sizeof(float), dest, "PackedByteArray size must be a multiple of 4 (size of 32-bit float) to convert to PackedFloat32Array.");
	copy_bytes_into(p_instance, dest);
	ERR_FAIL_COND_V(dest.is_empty(), dest);
	return dest;
}

PackedFloat64Array func_PackedByteArray_decode_double_array(PackedByteArray *p_instance) {
	PackedFloat64Array dest;
	const int64_t size = p_instance->size();
	if (size == 0) {
		return dest;
	}
	ERR_FAIL_COND_V_MSG(size % sizeof(double), dest, "PackedByteArray size must be a multiple of 8 (size of 64-bit double) to convert to PackedFloat64Array.");
	copy_bytes_into(p_instance, dest);
	ERR_FAIL_COND_V(dest.is_empty(), dest);
	return dest;
}

PackedVector2Array func_PackedByteArray_decode_vector2_array(PackedByteArray *p_instance) {
	PackedVector2Array dest;
	const int64_t size = p_instance->size();
	if (size == 0) {
		return dest;
	}
	ERR_FAIL_COND_V_MSG(size % sizeof(Vector2), dest, "PackedByteArray size must be a multiple of " + itos(sizeof(Vector2)) + " (size of Vector2) to convert to PackedVector2Array.");
	copy_bytes_into(p_instance, dest);
	ERR_FAIL_COND_V(dest.is_empty(), dest);
	return dest;
}

PackedVector3Array func_PackedByteArray_decode_vector3_array(PackedByteArray *p_instance) {
	PackedVector3Array dest;
	const int64_t size = p_instance->size();
	if (size == 0) {
		return dest;
	}
	ERR_FAIL_COND_V_MSG(size % sizeof(Vector3), dest, "PackedByteArray size must be a multiple of " + itos(sizeof(Vector3)) + " (size of Vector3) to convert to PackedVector3Array.");
	copy_bytes_into(p_instance, dest);
	ERR_FAIL_COND_V(dest.is_empty(), dest);
	return dest;
}

PackedVector4Array func_PackedByteArray_decode_vector4_array(PackedByteArray *p_instance) {
	PackedVector4Array dest;
	const int64_t size = p_instance->size();
	if (size == 0) {
		return dest;
	}
	ERR_FAIL_COND_V_MSG(size % sizeof(Vector4), dest, "PackedByteArray size must be a multiple of " + itos(sizeof(Vector4)) + " (size of Vector4) to convert to PackedVector4Array.");
	copy_bytes_into(p_instance, dest);
	ERR_FAIL_COND_V(dest.is_empty(), dest);
	return dest;
}

PackedColorArray func_PackedByteArray_decode_color_array(PackedByteArray *p_instance) {
	PackedColorArray dest;
	const int64_t size = p_instance->size();
	if (size == 0) {
		return dest;
	}
	ERR_FAIL_COND_V_MSG(size % sizeof(Color), dest, "PackedByteArray size must be a multiple of " + itos(sizeof(Color)) + " (size of Color variant) to convert to PackedColorArray.");
	copy_bytes_into(p_instance, dest);
	ERR_FAIL_COND_V(dest.is_empty(), dest);
	return dest;
}

static_assert(sizeof(Vector2) == 8 && sizeof(Vector3) == 12 && sizeof(Vector4) == 16 && sizeof(Color) == 16, "packed element layouts are 32-bit float components without padding");

// --- Text --------------------------------------------------------------------------

String func_PackedByteArray_get_string_from_ascii(PackedByteArray *p_instance) {
	String s;
	const int64_t size = p_instance->size();
	if (size == 0) {
		return s;
	}
	const char *r = reinterpret_cast<const char *>(p_instance->ptr());
	const void *nul = memchr(r, 0, size_t(size));
	const int64_t len = nul ? static_cast<const char *>(nul) - r : size;
	s.append_latin1(Span<char>(r, uint64_t(len)));
	return s;
}

String func_PackedByteArray_get_string_from_utf8(PackedByteArray *p_instance) {
	String s;
	const int64_t size = p_instance->size();
	if (size == 0) {
		return s;
	}
	s.append_utf8(reinterpret_cast<const char *>(p_instance->ptr()), clamp_int(size));
	return s;
}

String func_PackedByteArray_get_string_from_utf16(PackedByteArray *p_instance) {
	String s;
	const int64_t size = p_instance->size();
	if (size == 0) {
		return s;
	}
	s.append_utf16(reinterpret_cast<const char16_t *>(p_instance->ptr()), clamp_int(size / 2));
	return s;
}

String func_PackedByteArray_get_string_from_utf32(PackedByteArray *p_instance) {
	String s;
	const int64_t size = p_instance->size();
	if (size == 0) {
		return s;
	}
	s.append_utf32(Span<char32_t>(reinterpret_cast<const char32_t *>(p_instance->ptr()), uint64_t(size / 4)));
	return s;
}

String func_PackedByteArray_get_string_from_wchar(PackedByteArray *p_instance) {
	return func_PackedByteArray_get_string_from_utf16(p_instance);
}

String func_PackedByteArray_get_string_from_multibyte_char(PackedByteArray *p_instance, const String &p_encoding) {
	if (p_instance->is_empty()) {
		return String();
	}
	return OS::get_singleton()->multibyte_to_string(p_encoding, *p_instance);
}

String func_PackedByteArray_hex_encode(PackedByteArray *p_instance) {
	const int64_t size = p_instance->size();
	if (size == 0) {
		return String();
	}
	return String::hex_encode_buffer(p_instance->ptr(), clamp_int(size));
}

// --- Byte-order swaps ---------------------------------------------------------------

void func_PackedByteArray_bswap16(PackedByteArray *p_instance, int64_t p_offset, int64_t p_count) {
	const size_t sz = p_instance->size();
	if (sz == 0 || p_count == 0) {
		return;
	}
	ERR_FAIL_COND(p_offset < 0 || p_offset > int64_t(sz) - 2);
	if (p_count < 0) {
		p_count = floor((sz - p_offset) / 2);
	}
	ERR_FAIL_COND(p_count > floor((sz - p_offset) / 2));
	bswap_units<uint16_t>(p_instance, p_offset, p_count);
}

void func_PackedByteArray_bswap32(PackedByteArray *p_instance, int64_t p_offset, int64_t p_count) {
	const size_t sz = p_instance->size();
	if (sz == 0 || p_count == 0) {
		return;
	}
	ERR_FAIL_COND(p_offset < 0 || p_offset > int64_t(sz) - 4);
	if (p_count < 0) {
		p_count = floor((sz - p_offset) / 4);
	}
	ERR_FAIL_COND(p_count > floor((sz - p_offset) / 4));
	bswap_units<uint32_t>(p_instance, p_offset, p_count);
}

void func_PackedByteArray_bswap64(PackedByteArray *p_instance, int64_t p_offset, int64_t p_count) {
	const size_t sz = p_instance->size();
	if (sz == 0 || p_count == 0) {
		return;
	}
	ERR_FAIL_COND(p_offset < 0 || p_offset > int64_t(sz) - 8);
	if (p_count < 0) {
		p_count = floor((sz - p_offset) / 8);
	}
	ERR_FAIL_COND(p_count > floor((sz - p_offset) / 8));
	bswap_units<uint64_t>(p_instance, p_offset, p_count);
}

// --- Scalar writers -------------------------------------------------------------------

void func_PackedByteArray_encode_u8(PackedByteArray *p_instance, int64_t p_offset, int64_t p_value) {
	const uint64_t size = p_instance->size();
	ERR_FAIL_COND(p_offset < 0 || p_offset > int64_t(size) - 1);
	p_instance->ptrw()[p_offset] = uint8_t(p_value);
}

void func_PackedByteArray_encode_s8(PackedByteArray *p_instance, int64_t p_offset, int64_t p_value) {
	const uint64_t size = p_instance->size();
	ERR_FAIL_COND(p_offset < 0 || p_offset > int64_t(size) - 1);
	p_instance->ptrw()[p_offset] = uint8_t(p_value);
}

void func_PackedByteArray_encode_u16(PackedByteArray *p_instance, int64_t p_offset, int64_t p_value) {
	const uint64_t size = p_instance->size();
	ERR_FAIL_COND(p_offset < 0 || p_offset > int64_t(size) - 2);
	write_le<uint16_t>(p_instance->ptrw() + p_offset, uint16_t(p_value));
}

void func_PackedByteArray_encode_s16(PackedByteArray *p_instance, int64_t p_offset, int64_t p_value) {
	const uint64_t size = p_instance->size();
	ERR_FAIL_COND(p_offset < 0 || p_offset > int64_t(size) - 2);
	write_le<uint16_t>(p_instance->ptrw() + p_offset, uint16_t(p_value));
}

void func_PackedByteArray_encode_u32(PackedByteArray *p_instance, int64_t p_offset, int64_t p_value) {
	const uint64_t size = p_instance->size();
	ERR_FAIL_COND(p_offset < 0 || p_offset > int64_t(size) - 4);
	write_le<uint32_t>(p_instance->ptrw() + p_offset, uint32_t(p_value));
}

void func_PackedByteArray_encode_s32(PackedByteArray *p_instance, int64_t p_offset, int64_t p_value) {
	const uint64_t size = p_instance->size();
	ERR_FAIL_COND(p_offset < 0 || p_offset > int64_t(size) - 4);
	write_le<uint32_t>(p_instance->ptrw() + p_offset, uint32_t(p_value));
}

void func_PackedByteArray_encode_u64(PackedByteArray *p_instance, int64_t p_offset, int64_t p_value) {
	const uint64_t size = p_instance->size();
	ERR_FAIL_COND(p_offset < 0 || p_offset > int64_t(size) - 8);
	write_le<uint64_t>(p_instance->ptrw() + p_offset, uint64_t(p_value));
}

void func_PackedByteArray_encode_s64(PackedByteArray *p_instance, int64_t p_offset, int64_t p_value) {
	const uint64_t size = p_instance->size();
	ERR_FAIL_COND(p_offset < 0 || p_offset > int64_t(size) - 8);
	write_le<uint64_t>(p_instance->ptrw() + p_offset, uint64_t(p_value));
}

void func_PackedByteArray_encode_half(PackedByteArray *p_instance, int64_t p_offset, double p_value) {
	const uint64_t size = p_instance->size();
	ERR_FAIL_COND(p_offset < 0 || p_offset > int64_t(size) - 2);
	write_le<uint16_t>(p_instance->ptrw() + p_offset, make_half(float(p_value)));
}

void func_PackedByteArray_encode_float(PackedByteArray *p_instance, int64_t p_offset, double p_value) {
	const uint64_t size = p_instance->size();
	ERR_FAIL_COND(p_offset < 0 || p_offset > int64_t(size) - 4);
	write_le<float>(p_instance->ptrw() + p_offset, float(p_value));
}

void func_PackedByteArray_encode_double(PackedByteArray *p_instance, int64_t p_offset, double p_value) {
	const uint64_t size = p_instance->size();
	ERR_FAIL_COND(p_offset < 0 || p_offset > int64_t(size) - 8);
	write_le<double>(p_instance->ptrw() + p_offset, p_value);
}
