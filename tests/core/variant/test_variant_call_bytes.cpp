#include "core/variant/variant_call_bytes.h"
#include "tests/core/math/report_recorder.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

PackedByteArray bytes(std::initializer_list<int> p_values) {
	PackedByteArray a;
	for (int v : p_values) {
		a.push_back(uint8_t(v));
	}
	return a;
}

std::vector<int> list(const PackedByteArray &p_a) {
	return std::vector<int>(p_a.ptr(), p_a.ptr() + p_a.size());
}

std::string utf8(const String &p_s) {
	return std::string(p_s.utf8().get_data());
}

PackedByteArray sample(int p_size) {
	PackedByteArray a;
	for (int i = 0; i < p_size; i++) {
		a.push_back(uint8_t((i % 7 == 0) ? (i * 31) : "bytes in a row "[i % 15]));
	}
	return a;
}

typedef int64_t (*DecodeInt)(PackedByteArray *, int64_t);

} // namespace

TEST(PackedByteArrayScalars, DecodeWidensLittleEndian) {
	PackedByteArray a = bytes({ 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF });
	struct Case {
		const char *name;
		DecodeInt decode;
		int64_t expected;
	};
	const Case cases[] = {
		{ "u8", func_PackedByteArray_decode_u8, 255 },
		{ "s8", func_PackedByteArray_decode_s8, -1 },
		{ "u16", func_PackedByteArray_decode_u16, 65535 },
		{ "s16", func_PackedByteArray_decode_s16, -1 },
		{ "u32", func_PackedByteArray_decode_u32, 4294967295LL },
		{ "s32", func_PackedByteArray_decode_s32, -1 },
		{ "u64", func_PackedByteArray_decode_u64, -1 },
		{ "s64", func_PackedByteArray_decode_s64, -1 },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(c.decode(&a, 0), c.expected) << c.name;
	}

	PackedByteArray b = bytes({ 1, 2, 3 });
	EXPECT_EQ(func_PackedByteArray_decode_u8(&b, 2), 3);
	EXPECT_EQ(func_PackedByteArray_decode_u16(&b, 1), 0x0302);
}

TEST(PackedByteArrayScalars, OutOfRangeOffsetsReportAndGiveZero) {
	PackedByteArray three = bytes({ 1, 2, 3 });
	PackedByteArray empty;
	struct Case {
		const char *what;
		PackedByteArray *array;
		DecodeInt decode;
		int64_t offset;
		const char *report;
	};
	const Case cases[] = {
		{ "u8 at size", &three, func_PackedByteArray_decode_u8, 3, "Condition \"p_offset < 0 || p_offset > int64_t(size) - 1\" is true. Returning: 0" },
		{ "u8 at -1", &three, func_PackedByteArray_decode_u8, -1, "at: func_PackedByteArray_decode_u8" },
		{ "s8 on empty", &empty, func_PackedByteArray_decode_s8, 0, "at: func_PackedByteArray_decode_s8" },
		{ "u16 at size - 1", &three, func_PackedByteArray_decode_u16, 2, "Condition \"p_offset < 0 || p_offset > (int64_t(size) - 2)\" is true. Returning: 0" },
		{ "u32 on three bytes", &three, func_PackedByteArray_decode_u32, 0, "Condition \"p_offset < 0 || p_offset > (int64_t(size) - 4)\" is true. Returning: 0" },
		{ "s64 far past the end", &three, func_PackedByteArray_decode_s64, std::numeric_limits<int64_t>::max(), "(int64_t(size) - 8)" },
	};
	for (const Case &c : cases) {
		ErrorCapture errors;
		EXPECT_EQ(c.decode(c.array, c.offset), 0) << c.what;
		EXPECT_TRUE(errors.contains(c.report)) << c.what;
	}
	ErrorCapture errors;
	EXPECT_EQ(func_PackedByteArray_decode_double(&three, 0), 0.0);
	EXPECT_TRUE(errors.contains("at: func_PackedByteArray_decode_double"));
}

TEST(PackedByteArrayScalars, EncodeStoresLowBitsInPlace) {
	PackedByteArray a = bytes({ 0, 0, 0, 0 });
	func_PackedByteArray_encode_u8(&a, 0, 300);
	EXPECT_EQ(list(a)[0], 44);
	func_PackedByteArray_encode_s8(&a, 0, -1);
	EXPECT_EQ(list(a)[0], 255);
	func_PackedByteArray_encode_u16(&a, 0, 258);
	EXPECT_EQ(list(a), (std::vector<int>{ 2, 1, 0, 0 }));
	func_PackedByteArray_encode_s32(&a, 0, -2);
	EXPECT_EQ(list(a), (std::vector<int>{ 0xFE, 0xFF, 0xFF, 0xFF }));
	func_PackedByteArray_encode_u32(&a, 0, 0x1122334455LL);
	EXPECT_EQ(list(a), (std::vector<int>{ 0x55, 0x44, 0x33, 0x22 }));

	PackedByteArray eight = bytes({ 0, 0, 0, 0, 0, 0, 0, 0 });
	func_PackedByteArray_encode_u64(&eight, 0, std::numeric_limits<int64_t>::min());
	EXPECT_EQ(func_PackedByteArray_decode_u64(&eight, 0), std::numeric_limits<int64_t>::min());
	func_PackedByteArray_encode_double(&eight, 0, 0.1);
	EXPECT_EQ(func_PackedByteArray_decode_double(&eight, 0), 0.1);
	func_PackedByteArray_encode_float(&eight, 0, 0.1);
	EXPECT_EQ(func_PackedByteArray_decode_float(&eight, 0), double(0.1f));
	EXPECT_NE(func_PackedByteArray_decode_float(&eight, 0), 0.1);
}

TEST(PackedByteArrayScalars, EncodeOutOfRangeWritesNothingAndKeepsSharing) {
	PackedByteArray a = bytes({ 1, 2, 3 });
	const PackedByteArray shared = a;
	ErrorCapture errors;
	func_PackedByteArray_encode_u16(&a, 2, 1);
	func_PackedByteArray_encode_half(&a, -1, 1.0);
	func_PackedByteArray_encode_u64(&a, std::numeric_limits<int64_t>::max(), 1);
	EXPECT_TRUE(errors.contains("Condition \"p_offset < 0 || p_offset > int64_t(size) - 2\" is true."));
	EXPECT_TRUE(errors.contains("at: func_PackedByteArray_encode_half"));
	EXPECT_TRUE(errors.contains("Condition \"p_offset < 0 || p_offset > int64_t(size) - 8\" is true."));
	EXPECT_EQ(list(a), (std::vector<int>{ 1, 2, 3 }));
	EXPECT_EQ(a.ptr(), shared.ptr()); // never unshared

	// A write in range unshares: the other holder keeps its bytes.
	func_PackedByteArray_encode_u8(&a, 0, 9);
	EXPECT_EQ(list(a), (std::vector<int>{ 9, 2, 3 }));
	EXPECT_EQ(list(shared), (std::vector<int>{ 1, 2, 3 }));
}

TEST(PackedByteArrayScalars, HalfPrecisionTruncatesAndFlushes) {
	PackedByteArray a = bytes({ 0, 0 });
	struct Case {
		double value;
		int lo, hi;
	};
	const Case cases[] = {
		{ 1.0, 0x00, 0x3C },
		{ -2.0, 0x00, 0xC0 },
		{ 65536.0, 0x00, 0x7C }, // infinity
		{ 65519.0, 0xFF, 0x7B }, // the largest finite half, not infinity
		{ -std::numeric_limits<double>::infinity(), 0x00, 0xFC },
		{ std::nan(""), 0xFF, 0x7F }, // exponent 31, fraction 0x3FF
		// Documented trap: no subnormal halves, and -0 loses its sign.
		{ 1e-5, 0x00, 0x00 },
		{ -0.0, 0x00, 0x00 },
		{ -1e-6, 0x00, 0x00 },
		// Truncation, not rounding: 1 + 2^-11 + 2^-12 keeps only the 10 bits.
		{ 1.0 + 1.0 / 2048 + 1.0 / 4096, 0x00, 0x3C },
	};
	for (const Case &c : cases) {
		func_PackedByteArray_encode_half(&a, 0, c.value);
		EXPECT_EQ(list(a), (std::vector<int>{ c.lo, c.hi })) << c.value;
	}

	func_PackedByteArray_encode_half(&a, 0, 1.0);
	EXPECT_EQ(func_PackedByteArray_decode_half(&a, 0), 1.0);
	func_PackedByteArray_encode_half(&a, 0, 65519.0);
	EXPECT_EQ(func_PackedByteArray_decode_half(&a, 0), 65504.0);

	PackedByteArray sub = bytes({ 0x01, 0x00 });
	EXPECT_EQ(func_PackedByteArray_decode_half(&sub, 0), std::ldexp(1.0, -24));
	PackedByteArray neg_zero = bytes({ 0x00, 0x80 });
	const double z = func_PackedByteArray_decode_half(&neg_zero, 0);
	EXPECT_EQ(z, 0.0);
	EXPECT_TRUE(std::signbit(z));
	PackedByteArray neg_inf = bytes({ 0x00, 0xFC });
	EXPECT_EQ(func_PackedByteArray_decode_half(&neg_inf, 0), -std::numeric_limits<double>::infinity());
	PackedByteArray nan = bytes({ 0x01, 0x7C });
	EXPECT_TRUE(std::isnan(func_PackedByteArray_decode_half(&nan, 0)));
}

TEST(PackedByteArraySwaps, ReverseWholeUnitsFromTheOffset) {
	PackedByteArray a = bytes({ 1, 2, 3, 4, 5 });
	func_PackedByteArray_bswap16(&a, 0, -1);
	EXPECT_EQ(list(a), (std::vector<int>{ 2, 1, 4, 3, 5 })); // trailing partial unit untouched

	PackedByteArray b = bytes({ 0, 1, 2, 3, 4, 5, 6, 7, 8 });
	func_PackedByteArray_bswap32(&b, 1, -1);
	EXPECT_EQ(list(b), (std::vector<int>{ 0, 4, 3, 2, 1, 8, 7, 6, 5 }));

	PackedByteArray c = bytes({ 0, 1, 2, 3, 4, 5, 6, 7, 8 });
	func_PackedByteArray_bswap64(&c, 0, 1);
	EXPECT_EQ(list(c), (std::vector<int>{ 7, 6, 5, 4, 3, 2, 1, 0, 8 }));
}

TEST(PackedByteArraySwaps, BadArgumentsLeaveTheArray) {
	PackedByteArray b = bytes({ 0, 1, 2, 3, 4, 5, 6, 7, 8 });
	{
		ErrorCapture errors;
		func_PackedByteArray_bswap32(&b, 1, 3);
		EXPECT_TRUE(errors.contains("Condition \"p_count > floor((sz - p_offset) / 4)\" is true."));
		func_PackedByteArray_bswap16(&b, 8, 1);
		EXPECT_TRUE(errors.contains("Condition \"p_offset < 0 || p_offset > int64_t(sz) - 2\" is true."));
		func_PackedByteArray_bswap64(&b, -1, 1);
		EXPECT_TRUE(errors.contains("at: func_PackedByteArray_bswap64"));
	}
	EXPECT_EQ(list(b), (std::vector<int>{ 0, 1, 2, 3, 4, 5, 6, 7, 8 }));

	// Count 0 and empty arrays return before looking at the offset.
	ErrorCapture errors;
	func_PackedByteArray_bswap64(&b, 1000, 0);
	PackedByteArray empty;
	func_PackedByteArray_bswap16(&empty, 5, -1);
	EXPECT_EQ(errors.count_reports(), 0u);
}

TEST(PackedByteArrayValues, EncodeAndDecodeAtAnOffset) {
	// A 64-bit int: header word and 8 payload bytes.
	const Variant v = int64_t(-77) << 40;

	PackedByteArray exact;
	exact.resize_initialized(12);
	EXPECT_EQ(func_PackedByteArray_encode_var(&exact, 0, v, false), 12);
	EXPECT_EQ(func_PackedByteArray_decode_var_size(&exact, 0, false), 12);
	EXPECT_EQ(int64_t(func_PackedByteArray_decode_var(&exact, 0, false)), int64_t(-77) << 40);
	EXPECT_TRUE(func_PackedByteArray_has_encoded_var(&exact, 0, false));

	PackedByteArray longer;
	longer.resize_initialized(14);
	EXPECT_EQ(func_PackedByteArray_encode_var(&longer, 2, v, false), 12);
	EXPECT_EQ(func_PackedByteArray_encode_var(&longer, 3, v, false), -1);

	PackedByteArray short_by_one;
	short_by_one.resize_initialized(11);
	EXPECT_EQ(func_PackedByteArray_encode_var(&short_by_one, 0, v, false), -1);
	EXPECT_EQ(list(short_by_one), std::vector<int>(11, 0));
}

TEST(PackedByteArrayValues, HugeOffsetsCannotWrapTheBoundsCheck) {
	// offset + len overflows int64 for these offsets; the check must still
	// refuse them (a wrapped sum would pass and write far out of bounds).
	PackedByteArray a = sample(16);
	const PackedByteArray before = a.duplicate();
	for (int64_t offset : { std::numeric_limits<int64_t>::max(), std::numeric_limits<int64_t>::max() - 5, int64_t(17) }) {
		EXPECT_EQ(func_PackedByteArray_encode_var(&a, offset, Variant(int64_t(1)), false), -1) << offset;
	}
	EXPECT_EQ(list(a), list(before));
}

TEST(PackedByteArrayValues, OffsetReportsAndShortTails) {
	PackedByteArray a = sample(8);
	{
		ErrorCapture errors;
		EXPECT_FALSE(func_PackedByteArray_has_encoded_var(&a, -1, false));
		EXPECT_TRUE(errors.contains("Condition \"p_offset < 0\" is true. Returning: false"));
		EXPECT_EQ(func_PackedByteArray_decode_var(&a, -1, false).get_type(), Variant::NIL);
		EXPECT_TRUE(errors.contains("Condition \"p_offset < 0\" is true. Returning: Variant()"));
		EXPECT_EQ(func_PackedByteArray_decode_var_size(&a, -1, false), 0);
		EXPECT_TRUE(errors.contains("Condition \"p_offset < 0\" is true. Returning: 0"));
		EXPECT_EQ(func_PackedByteArray_encode_var(&a, -1, Variant(), false), -1);
		EXPECT_TRUE(errors.contains("Condition \"p_offset < 0\" is true. Returning: -1"));
	}
	// At and past the end the decoder refuses the short length itself.
	for (int64_t offset : { int64_t(8), int64_t(6), int64_t(1000) }) {
		ErrorCapture errors;
		EXPECT_FALSE(func_PackedByteArray_has_encoded_var(&a, offset, false));
		EXPECT_TRUE(errors.contains("Condition \"len < 4\" is true. Returning: ERR_INVALID_DATA"));
	}
	PackedByteArray empty;
	ErrorCapture errors;
	EXPECT_EQ(func_PackedByteArray_decode_var(&empty, 0, false).get_type(), Variant::NIL);
}

TEST(PackedByteArrayValues, ObjectsOnlyWhenAllowed) {
	// A full object (class "X", no properties): refused unless allowed, and
	// then refused again because no such class exists.
	PackedByteArray a = bytes({ 24, 0, 0, 0, 1, 0, 0, 0, 'X', 0, 0, 0, 0, 0, 0, 0 });
	ErrorCapture errors;
	EXPECT_FALSE(func_PackedByteArray_has_encoded_var(&a, 0, false));
	EXPECT_TRUE(errors.contains("Returning: ERR_UNAUTHORIZED"));
	EXPECT_FALSE(func_PackedByteArray_has_encoded_var(&a, 0, true));
	EXPECT_TRUE(errors.contains("ClassDB::can_instantiate(class_name)"));
}

TEST(PackedByteArrayCompression, RoundTripsInEveryCompressingMode) {
	const PackedByteArray in = sample(5000);
	for (int mode = 0; mode <= 3; mode++) {
		PackedByteArray source = in;
		PackedByteArray packed = func_PackedByteArray_compress(&source, mode);
		ASSERT_FALSE(packed.is_empty()) << mode;
		EXPECT_EQ(list(func_PackedByteArray_decompress(&packed, in.size(), mode)), list(in)) << mode;
	}
	PackedByteArray empty;
	ErrorCapture errors;
	EXPECT_TRUE(func_PackedByteArray_compress(&empty, 1).is_empty());
	EXPECT_EQ(errors.count_reports(), 0u);
}

TEST(PackedByteArrayCompression, RefusedModesGiveEmptyResults) {
	PackedByteArray in = sample(100);
	for (int64_t mode : { int64_t(4), int64_t(5), int64_t(-1), (int64_t(1) << 32) + 1 }) {
		ErrorCapture errors;
		EXPECT_TRUE(func_PackedByteArray_compress(&in, mode).is_empty()) << mode;
		EXPECT_TRUE(errors.contains("Condition \"p_size < 0\" is true. Returning: ERR_INVALID_PARAMETER")) << mode;
	}
}

TEST(PackedByteArrayCompression, DecompressChecksSizesFirst) {
	PackedByteArray empty;
	PackedByteArray in = sample(100);
	PackedByteArray packed = func_PackedByteArray_compress(&in, 1);
	{
		ErrorCapture errors;
		EXPECT_TRUE(func_PackedByteArray_decompress(&empty, 0, 1).is_empty());
		EXPECT_TRUE(errors.contains("Decompression buffer size must be greater than zero."));
	}
	{
		ErrorCapture errors;
		EXPECT_TRUE(func_PackedByteArray_decompress(&empty, 16, 1).is_empty());
		EXPECT_TRUE(errors.contains("Compressed buffer size must be greater than zero."));
	}
	{
		// Too small a buffer: empty, with the codec's report only.
		ErrorCapture errors;
		EXPECT_TRUE(func_PackedByteArray_decompress(&packed, 50, 1).is_empty());
	}
	{
		// A size no allocator can give is refused before the codec runs.
		ErrorCapture errors;
		EXPECT_TRUE(func_PackedByteArray_decompress(&packed, std::numeric_limits<int64_t>::max(), 2).is_empty());
		EXPECT_TRUE(errors.contains("Parameter \"mem_new\" is null."));
	}
}

TEST(PackedByteArrayCompression, DynamicDecompressionIsBounded) {
	PackedByteArray in = sample(70000);
	PackedByteArray packed = func_PackedByteArray_compress(&in, 1);
	EXPECT_EQ(list(func_PackedByteArray_decompress_dynamic(&packed, -1, 1)), list(in));
	{
		ErrorCapture errors;
		EXPECT_TRUE(func_PackedByteArray_decompress_dynamic(&packed, in.size() - 1, 1).is_empty());
		EXPECT_TRUE(errors.contains("Decompression failed."));
	}
	{
		// Documented trap: the default mode (0, FastLZ) never works here.
		ErrorCapture errors;
		PackedByteArray fastlz = func_PackedByteArray_compress(&in, 0);
		EXPECT_TRUE(func_PackedByteArray_decompress_dynamic(&fastlz, -1, 0).is_empty());
		EXPECT_TRUE(errors.contains("Condition \"p_mode != MODE_DEFLATE && p_mode != MODE_GZIP\" is true. Returning: (-1)"));
		EXPECT_TRUE(errors.contains("Decompression failed."));
	}
}

TEST(PackedByteArrayConversions, TypedArraysCopyTheBytes) {
	PackedByteArray a = bytes({ 1, 0, 0, 0, 255, 255, 255, 255 });
	const PackedInt32Array ints = func_PackedByteArray_decode_s32_array(&a);
	ASSERT_EQ(ints.size(), 2);
	EXPECT_EQ(ints[0], 1);
	EXPECT_EQ(ints[1], -1);
	EXPECT_EQ(func_PackedByteArray_decode_s64_array(&a)[0], int64_t(0xFFFFFFFF00000001ULL));

	PackedByteArray one = bytes({ 0, 0, 0x80, 0x3F });
	EXPECT_EQ(func_PackedByteArray_decode_float_array(&one)[0], 1.0f);
	PackedByteArray v2 = bytes({ 0, 0, 0x80, 0x3F, 0, 0, 0, 0x40 });
	EXPECT_EQ(func_PackedByteArray_decode_vector2_array(&v2)[0], Vector2(1, 2));
	PackedByteArray twenty_four = sample(24);
	EXPECT_EQ(func_PackedByteArray_decode_vector3_array(&twenty_four).size(), 2);
	EXPECT_EQ(func_PackedByteArray_decode_double_array(&twenty_four).size(), 3);
	EXPECT_EQ(func_PackedByteArray_decode_color_array(&v2).size(), 0);

	PackedByteArray empty;
	ErrorCapture errors;
	EXPECT_TRUE(func_PackedByteArray_decode_color_array(&empty).is_empty());
	EXPECT_TRUE(func_PackedByteArray_decode_s32_array(&empty).is_empty());
	EXPECT_EQ(errors.count_reports(), 0u);
}

TEST(PackedByteArrayConversions, SizeMismatchReportsTheWidth) {
	PackedByteArray six = sample(6);
	PackedByteArray sixteen = sample(16);
	{
		ErrorCapture errors;
		EXPECT_TRUE(func_PackedByteArray_decode_s32_array(&six).is_empty());
		EXPECT_TRUE(errors.contains("PackedByteArray size must be a multiple of 4 (size of 32-bit integer) to convert to PackedInt32Array."));
		// Each conversion reports under its own name.
		EXPECT_TRUE(errors.contains("at: func_PackedByteArray_decode_s32_array"));
	}
	{
		ErrorCapture errors;
		EXPECT_TRUE(func_PackedByteArray_decode_vector3_array(&sixteen).is_empty());
		EXPECT_TRUE(errors.contains("PackedByteArray size must be a multiple of 12 (size of Vector3) to convert to PackedVector3Array."));
	}
	{
		ErrorCapture errors;
		EXPECT_TRUE(func_PackedByteArray_decode_color_array(&six).is_empty());
		EXPECT_TRUE(errors.contains("PackedByteArray size must be a multiple of 16 (size of Color variant) to convert to PackedColorArray."));
	}
}

TEST(PackedByteArrayConversions, EveryWidthReportsItsConditionAndMessage) {
	PackedByteArray six = sample(6);
	struct Case {
		const char *function;
		size_t (*convert)(PackedByteArray *);
		const char *condition;
		const char *message;
	};
#define CONVERSION(m_func) #m_func, [](PackedByteArray *p_a) { return size_t(m_func(p_a).size()); }
	const Case cases[] = {
		{ CONVERSION(func_PackedByteArray_decode_s32_array), "Condition \"size % sizeof(int32_t)\" is true. Returning: dest", "PackedByteArray size must be a multiple of 4 (size of 32-bit integer) to convert to PackedInt32Array." },
		{ CONVERSION(func_PackedByteArray_decode_s64_array), "Condition \"size % sizeof(int64_t)\" is true. Returning: dest", "PackedByteArray size must be a multiple of 8 (size of 64-bit integer) to convert to PackedInt64Array." },
		{ CONVERSION(func_PackedByteArray_decode_float_array), "Condition \"size % sizeof(float)\" is true. Returning: dest", "PackedByteArray size must be a multiple of 4 (size of 32-bit float) to convert to PackedFloat32Array." },
		{ CONVERSION(func_PackedByteArray_decode_double_array), "Condition \"size % sizeof(double)\" is true. Returning: dest", "PackedByteArray size must be a multiple of 8 (size of 64-bit double) to convert to PackedFloat64Array." },
		{ CONVERSION(func_PackedByteArray_decode_vector2_array), "Condition \"size % sizeof(Vector2)\" is true. Returning: dest", "PackedByteArray size must be a multiple of 8 (size of Vector2) to convert to PackedVector2Array." },
		{ CONVERSION(func_PackedByteArray_decode_vector3_array), "Condition \"size % sizeof(Vector3)\" is true. Returning: dest", "PackedByteArray size must be a multiple of 12 (size of Vector3) to convert to PackedVector3Array." },
		{ CONVERSION(func_PackedByteArray_decode_vector4_array), "Condition \"size % sizeof(Vector4)\" is true. Returning: dest", "PackedByteArray size must be a multiple of 16 (size of Vector4) to convert to PackedVector4Array." },
		{ CONVERSION(func_PackedByteArray_decode_color_array), "Condition \"size % sizeof(Color)\" is true. Returning: dest", "PackedByteArray size must be a multiple of 16 (size of Color variant) to convert to PackedColorArray." },
	};
#undef CONVERSION
	for (const Case &c : cases) {
		ReportRecorder recorder;
		EXPECT_EQ(c.convert(&six), 0u) << c.function;
		ASSERT_EQ(recorder.reports.size(), 1u) << c.function;
		EXPECT_EQ(recorder.reports[0].function, c.function);
		EXPECT_EQ(recorder.reports[0].error, c.condition) << c.function;
		EXPECT_EQ(recorder.reports[0].message, c.message) << c.function;
	}
}

TEST(PackedByteArrayConversions, Text) {
	struct Case {
		const char *what;
		String (*convert)(PackedByteArray *);
		PackedByteArray input;
		const char *expected;
	};
	const Case cases[] = {
		{ "ascii stops at NUL", func_PackedByteArray_get_string_from_ascii, bytes({ 0x48, 0x69, 0, 0x41 }), "Hi" },
		{ "ascii high bytes are latin-1", func_PackedByteArray_get_string_from_ascii, bytes({ 0xE9 }), "\xC3\xA9" },
		{ "utf8 skips the BOM", func_PackedByteArray_get_string_from_utf8, bytes({ 0xEF, 0xBB, 0xBF, 0x41 }), "A" },
		{ "utf16 drops an odd byte", func_PackedByteArray_get_string_from_utf16, bytes({ 0x41, 0, 0x42 }), "A" },
		{ "utf16 big-endian by BOM", func_PackedByteArray_get_string_from_utf16, bytes({ 0xFE, 0xFF, 0, 0x41 }), "A" },
		{ "wchar is utf16", func_PackedByteArray_get_string_from_wchar, bytes({ 0x41, 0, 0x42, 0 }), "AB" },
		{ "utf32", func_PackedByteArray_get_string_from_utf32, bytes({ 0x41, 0, 0, 0, 0x42 }), "A" },
		{ "hex", func_PackedByteArray_hex_encode, bytes({ 0xDE, 0xAD, 0x0F }), "dead0f" },
		{ "hex of nothing", func_PackedByteArray_hex_encode, PackedByteArray(), "" },
		{ "ascii of nothing", func_PackedByteArray_get_string_from_ascii, PackedByteArray(), "" },
	};
	for (const Case &c : cases) {
		PackedByteArray input = c.input;
		EXPECT_EQ(utf8(c.convert(&input)), c.expected) << c.what;
	}
}

TEST(PackedByteArrayConversions, ToTypedAndBackIsIdentity) {
	PackedByteArray a = sample(48);
	const std::vector<int> original = list(a);
	auto bytes_of = [](const auto &p_array) {
		const auto *p = reinterpret_cast<const uint8_t *>(p_array.ptr());
		return std::vector<int>(p, p + p_array.size() * sizeof(*p_array.ptr()));
	};
	EXPECT_EQ(bytes_of(func_PackedByteArray_decode_s32_array(&a)), original);
	EXPECT_EQ(bytes_of(func_PackedByteArray_decode_s64_array(&a)), original);
	EXPECT_EQ(bytes_of(func_PackedByteArray_decode_vector4_array(&a)), original);
	EXPECT_EQ(bytes_of(func_PackedByteArray_decode_color_array(&a)), original);
}
