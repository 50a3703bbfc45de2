// PackedByteArray's own built-in methods: scalar access at a byte offset,
// value encoding at an offset, byte-order swaps, compression, and whole-array
// conversions into the typed packed arrays and into text.
//
// Each method is one plain function taking the array and the method's
// arguments in script types (int64_t, double, bool, String, Variant); the
// method tables bind them. Byte data is little-endian on every host.
// Failures are reported through the error macros from the function named
// after the method and give a fixed fallback (0, 0.0, an empty array, null).
//
// Writers (`encode_*`, `bswap*`) change the array in place after unsharing its
// buffer and never grow it; every other function leaves the array untouched.
// Scalar access and swaps allocate nothing but that one unsharing copy.
// No locks: an array must not be changed on one thread while another uses it.
#pragma once

#include "core/error_reporting/error_list.h"
#include "core/variant/variant.h"

// --- Compression (modes of Compression::Mode; anything else is refused) ----

// Empty for an empty array, without a report.
PackedByteArray func_PackedByteArray_compress(PackedByteArray *p_instance, int64_t p_mode);
// Decodes into at most p_buffer_size bytes; empty on any failure.
PackedByteArray func_PackedByteArray_decompress(PackedByteArray *p_instance, int64_t p_buffer_size, int64_t p_mode);
// Deflate, GZip and Brotli only (mode 0, the default, always fails); a
// negative maximum means no limit.
PackedByteArray func_PackedByteArray_decompress_dynamic(PackedByteArray *p_instance, int64_t p_max_output_size, int64_t p_mode);

// --- Scalars at a byte offset ----------------------------------------------

int64_t func_PackedByteArray_decode_u8(PackedByteArray *p_instance, int64_t p_offset);
int64_t func_PackedByteArray_decode_s8(PackedByteArray *p_instance, int64_t p_offset);
int64_t func_PackedByteArray_decode_u16(PackedByteArray *p_instance, int64_t p_offset);
int64_t func_PackedByteArray_decode_s16(PackedByteArray *p_instance, int64_t p_offset);
int64_t func_PackedByteArray_decode_u32(PackedByteArray *p_instance, int64_t p_offset);
int64_t func_PackedByteArray_decode_s32(PackedByteArray *p_instance, int64_t p_offset);
// 2^63 and above come out negative.
int64_t func_PackedByteArray_decode_u64(PackedByteArray *p_instance, int64_t p_offset);
int64_t func_PackedByteArray_decode_s64(PackedByteArray *p_instance, int64_t p_offset);
double func_PackedByteArray_decode_half(PackedByteArray *p_instance, int64_t p_offset);
double func_PackedByteArray_decode_float(PackedByteArray *p_instance, int64_t p_offset);
double func_PackedByteArray_decode_double(PackedByteArray *p_instance, int64_t p_offset);

// --- Encoded values at a byte offset ---------------------------------------

bool func_PackedByteArray_has_encoded_var(PackedByteArray *p_instance, int64_t p_offset, bool p_allow_objects);
Variant func_PackedByteArray_decode_var(PackedByteArray *p_instance, int64_t p_offset, bool p_allow_objects);
int64_t func_PackedByteArray_decode_var_size(PackedByteArray *p_instance, int64_t p_offset, bool p_allow_objects);

// --- Whole-array conversions -----------------------------------------------

PackedInt32Array func_PackedByteArray_decode_s32_array(PackedByteArray *p_instance);
PackedInt64Array func_PackedByteArray_decode_s64_array(PackedByteArray *p_instance);
PackedFloat32Array func_PackedByteArray_decode_float_array(PackedByteArray *p_instance);
PackedFloat64Array func_PackedByteArray_decode_double_array(PackedByteArray *p_instance);
PackedVector2Array func_PackedByteArray_decode_vector2_array(PackedByteArray *p_instance);
PackedVector3Array func_PackedByteArray_decode_vector3_array(PackedByteArray *p_instance);
PackedVector4Array func_PackedByteArray_decode_vector4_array(PackedByteArray *p_instance);
PackedColorArray func_PackedByteArray_decode_color_array(PackedByteArray *p_instance);

String func_PackedByteArray_get_string_from_ascii(PackedByteArray *p_instance);
String func_PackedByteArray_get_string_from_utf8(PackedByteArray *p_instance);
String func_PackedByteArray_get_string_from_utf16(PackedByteArray *p_instance);
String func_PackedByteArray_get_string_from_utf32(PackedByteArray *p_instance);
// Wide characters are 16-bit in the data this reads: the same as UTF-16.
String func_PackedByteArray_get_string_from_wchar(PackedByteArray *p_instance);
String func_PackedByteArray_get_string_from_multibyte_char(PackedByteArray *p_instance, const String &p_encoding);
// Two lower-case hex digits per byte, high nibble first.
String func_PackedByteArray_hex_encode(PackedByteArray *p_instance);

// --- Byte-order swaps (count -1: every whole unit from the offset on) -------

void func_PackedByteArray_bswap16(PackedByteArray *p_instance, int64_t p_offset, int64_t p_count);
void func_PackedByteArray_bswap32(PackedByteArray *p_instance, int64_t p_offset, int64_t p_count);
void func_PackedByteArray_bswap64(PackedByteArray *p_instance, int64_t p_offset, int64_t p_count);

// --- Scalar writers (the array never grows) ---------------------------------

void func_PackedByteArray_encode_u8(PackedByteArray *p_instance, int64_t p_offset, int64_t p_value);
void func_PackedByteArray_encode_s8(PackedByteArray *p_instance, int64_t p_offset, int64_t p_value);
void func_PackedByteArray_encode_u16(PackedByteArray *p_instance, int64_t p_offset, int64_t p_value);
void func_PackedByteArray_encode_s16(PackedByteArray *p_instance, int64_t p_offset, int64_t p_value);
void func_PackedByteArray_encode_u32(PackedByteArray *p_instance, int64_t p_offset, int64_t p_value);
void func_PackedByteArray_encode_s32(PackedByteArray *p_instance, int64_t p_offset, int64_t p_value);
void func_PackedByteArray_encode_u64(PackedByteArray *p_instance, int64_t p_offset, int64_t p_value);
void func_PackedByteArray_encode_s64(PackedByteArray *p_instance, int64_t p_offset, int64_t p_value);
// Narrowed to a half by truncation: no subnormal halves (they become +0, so
// -0.0 loses its sign), values from 65504 up to 2^16 become 65504.
void func_PackedByteArray_encode_half(PackedByteArray *p_instance, int64_t p_offset, double p_value);
void func_PackedByteArray_encode_float(PackedByteArray *p_instance, int64_t p_offset, double p_value);
void func_PackedByteArray_encode_double(PackedByteArray *p_instance, int64_t p_offset, double p_value);

// Bytes written, or -1 when the offset is negative, the value cannot be
// encoded, or the encoding does not fit between the offset and the end.
// Unshares the buffer even when it then fails.
int64_t func_PackedByteArray_encode_var(PackedByteArray *p_instance, int64_t p_offset, const Variant &p_value, bool p_allow_objects);
