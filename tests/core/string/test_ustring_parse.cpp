#include "core/string/ustring.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>

TEST(StringParse, LenientToInt) {
	struct Case {
		const char *text;
		int64_t value;
	};
	const Case cases[] = {
		{ "9223372036854775807", INT64_MAX },
		{ "-9223372036854775808", INT64_MIN },
		{ "000000000000000000009", 9 },
		{ "12.75", 12 },
		{ "", 0 },
		{ ".5", 0 },
		{ "--5", 5 },
		{ "0-5", -5 },
		{ "5-3", 53 },
		{ "1a2", 12 },
		{ " -42 ", -42 },
	};
	for (const Case &c : cases) {
		ErrorCapture errors;
		EXPECT_EQ(String(c.text).to_int(), c.value) << c.text;
		EXPECT_EQ(String::to_int(c.text), c.value) << c.text;
		const String wide = c.text;
		EXPECT_EQ(String::to_int(reinterpret_cast<const char16_t *>(wide.utf16().get_data())), c.value) << c.text;
		EXPECT_EQ(errors.count_reports(), 0u) << c.text;
	}
	// With an explicit length the '.' is skipped like any other character.
	EXPECT_EQ(String::to_int("12.75", 5), 1275);
	EXPECT_EQ(String::to_int("12.75", 0), 0);
	EXPECT_EQ(String::to_int(u"12.75", 5), 1275);
}

TEST(StringParse, LenientToIntOverflowReportsAndClamps) {
	struct Case {
		const char *text;
		int64_t value;
		const char *message;
	};
	const Case cases[] = {
		{ "9223372036854775808", INT64_MAX, "Cannot represent 9223372036854775808 as a 64-bit signed integer, since the value is too large." },
		{ "-9223372036854775809", INT64_MIN, "Cannot represent -9223372036854775809 as a 64-bit signed integer, since the value is too small." },
		{ "99999999999999999999.5", INT64_MAX, "Cannot represent 99999999999999999999.5 as a 64-bit signed integer, since the value is too large." },
	};
	for (const Case &c : cases) {
		ErrorCapture errors;
		EXPECT_EQ(String(c.text).to_int(), c.value);
		EXPECT_TRUE(errors.contains(c.message)) << c.text;
		EXPECT_TRUE(errors.contains("_to_int (core/string/ustring"));
	}
	ErrorCapture errors;
	EXPECT_EQ(String::to_int("9223372036854775808"), INT64_MAX);
	EXPECT_TRUE(errors.contains("Cannot represent 9223372036854775808 as"));
}

TEST(StringParse, StrictToInt) {
	struct Case {
		const char32_t *text;
		int len;
		int64_t value;
	};
	const Case cases[] = {
		{ U"+42", -1, 42 },
		{ U"abc-7x", -1, -7 },
		{ U"  -12", -1, -12 },
		{ U"x12", -1, 12 },
		{ U"12.5", -1, 12 },
		{ U"1 2", -1, 1 },
		{ U"1234", 2, 12 },
		{ U"1234", 0, 0 },
		{ U"", -1, 0 },
		{ U"-9223372036854775808", -1, INT64_MIN },
	};
	for (const Case &c : cases) {
		ErrorCapture errors;
		EXPECT_EQ(String::to_int(c.text, c.len), c.value);
		EXPECT_EQ(errors.count_reports(), 0u);
	}
	const char32_t *nines = U"99999999999999999999";
	{
		ErrorCapture errors;
		EXPECT_EQ(String::to_int(nines, -1, true), INT64_MAX);
		EXPECT_EQ(String::to_int(U"-99999999999999999999", -1, true), INT64_MIN);
		EXPECT_EQ(errors.count_reports(), 0u);
	}
	ErrorCapture errors;
	EXPECT_EQ(String::to_int(nines), INT64_MAX);
	EXPECT_TRUE(errors.contains("Cannot represent 99999999999999999999 as a 64-bit signed integer, since the value is too large."));
}

TEST(StringParse, HexAndBinary) {
	struct Case {
		const char *text;
		int64_t hex;
	};
	const Case hex_cases[] = {
		{ "0xff", 255 },
		{ "-0x10", -16 },
		{ "FF", 255 },
		{ "0XaB", 171 },
		{ "", 0 },
		{ "-0x8000000000000000", INT64_MIN },
		{ "0x7fffffffffffffff", INT64_MAX },
	};
	for (const Case &c : hex_cases) {
		ErrorCapture errors;
		EXPECT_EQ(String(c.text).hex_to_int(), c.hex) << c.text;
		EXPECT_EQ(errors.count_reports(), 0u);
	}
	{
		ErrorCapture errors;
		EXPECT_EQ(String("0x").hex_to_int(), 0);
		EXPECT_TRUE(errors.contains("Invalid hexadecimal notation character \"x\" (U+0078) in string \"0x\"."));
	}
	{
		ErrorCapture errors;
		EXPECT_EQ(String("+1").hex_to_int(), 0);
		EXPECT_TRUE(errors.contains("Invalid hexadecimal notation character \"+\" (U+002B)"));
	}
	for (const char *text : { "0x8000000000000000", "-0x8000000000000001" }) {
		ErrorCapture errors;
		const bool negative = text[0] == '-';
		EXPECT_EQ(String(text).hex_to_int(), negative ? INT64_MIN : INT64_MAX);
		EXPECT_TRUE(errors.contains(std::string("Cannot represent ") + text + " as a 64-bit signed integer, since the value is " + (negative ? "too small." : "too large.")));
	}

	EXPECT_EQ(String("0b101").bin_to_int(), 5);
	EXPECT_EQ(String("-101").bin_to_int(), -5);
	EXPECT_EQ(String("0B11").bin_to_int(), 3);
	ErrorCapture errors;
	EXPECT_EQ(String("102").bin_to_int(), 0);
	EXPECT_EQ(errors.count_reports(), 0u);
	EXPECT_EQ(String(("-0b1" + std::string(63, '0')).c_str()).bin_to_int(), INT64_MIN);
	EXPECT_EQ(String(("0b1" + std::string(63, '0')).c_str()).bin_to_int(), INT64_MAX);
	EXPECT_TRUE(errors.contains("too large."));
}

TEST(StringParse, FloatSyntax) {
	struct Case {
		const char32_t *text;
		double value;
		int used; // code points consumed, -1 when r_end is the start
	};
	const Case cases[] = {
		{ U"  -2.5e3xyz", -2500.0, 8 },
		{ U"\t\n1", 1.0, 3 },
		{ U"\r1", 0.0, -1 },
		{ U".5", 0.5, 2 },
		{ U"5.", 5.0, 2 },
		{ U"1e-2", 0.01, 4 },
		{ U"1.5e", 1.5, 3 },
		{ U"1.5e+", 1.5, 3 },
		{ U"1.5E+2", 150.0, 6 },
		{ U"+7", 7.0, 2 },
		{ U"1.2.3", 1.2, 3 },
		{ U"", 0.0, -1 },
		{ U".", 0.0, -1 },
		{ U"e5", 0.0, -1 },
		{ U"0", 0.0, 1 },
	};
	for (const Case &c : cases) {
		const char32_t *end = nullptr;
		const double v = String::to_float(c.text, &end);
		EXPECT_EQ(v, c.value) << String(c.text).utf8().get_data();
		EXPECT_EQ(end - c.text, c.used < 0 ? 0 : c.used) << String(c.text).utf8().get_data();
		EXPECT_EQ(String(c.text).to_float(), c.value);
		// The other widths agree.
		const String s = c.text;
		EXPECT_EQ(String::to_float(s.utf8().get_data()), c.value);
		const char16_t *end16 = nullptr;
		const Char16String u16 = s.utf16();
		EXPECT_EQ(String::to_float(u16.get_data(), &end16), c.value);
		EXPECT_EQ(end16 - u16.get_data(), c.used < 0 ? 0 : c.used);
	}
	const double minus_zero = String::to_float(U"-");
	EXPECT_EQ(minus_zero, 0.0);
	EXPECT_TRUE(std::signbit(minus_zero));
}

TEST(StringParse, FloatExponentLimitWarns) {
	{
		ErrorCapture errors;
		EXPECT_EQ(String("1e999").to_float(), INFINITY);
		EXPECT_TRUE(errors.contains("WARNING: Exponent too high"));
	}
	{
		ErrorCapture errors;
		EXPECT_EQ(String("-1e-999").to_float(), 0.0);
		EXPECT_TRUE(errors.contains("Exponent too high"));
	}
	{
		// An exponent with far too many digits counts as too high.
		ErrorCapture errors;
		EXPECT_EQ(String("1e99999999999999999999").to_float(), INFINITY);
		EXPECT_TRUE(errors.contains("Exponent too high"));
	}
	ErrorCapture errors;
	EXPECT_EQ(String("1e308").to_float(), 1e308);
	EXPECT_EQ(errors.count_reports(), 0u);
}

TEST(StringParse, FloatIsCorrectlyRounded) {
	// Texts the old 18-digit reader got wrong: subnormals and the smallest
	// normal value read as 0, digits past the 18th were ignored, and about one
	// shortest text in ten came back one unit off.
	struct Case {
		const char *text;
		double value;
	};
	const Case cases[] = {
		{ "5e-324", 5e-324 },
		{ "2.2250738585072014e-308", 2.2250738585072014e-308 },
		{ "0.0000000000000000001", 1e-19 },
		{ "1.7976931348623157e+308", 1.7976931348623157e308 },
		{ "0.1", 0.1 },
		{ "9007199254740993", 9007199254740992.0 }, // halfway, ties to even
		{ "9007199254740993.0000000000000000000000001", 9007199254740994.0 },
		{ "2e-324", 0.0 },
		{ "1.8e308", INFINITY },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(String(c.text).to_float(), c.value) << c.text;
	}
	// Just above a halfway point, told only by a digit far past the 780th:
	// it must still round up.
	const std::string above_half = "9007199254740993." + std::string(800, '0') + "1";
	EXPECT_EQ(String(above_half.c_str()).to_float(), 9007199254740994.0);
	const std::string exact_half = "9007199254740993." + std::string(800, '0');
	EXPECT_EQ(String(exact_half.c_str()).to_float(), 9007199254740992.0);
}

TEST(StringParse, WrittenTextsReadBackExactly) {
	std::mt19937_64 rng(777);
	for (int i = 0; i < 200000; i++) {
		uint64_t bits = rng();
		double d;
		memcpy(&d, &bits, sizeof(d));
		if (!std::isfinite(d)) {
			continue;
		}
		const String text = String::num_scientific(d);
		const double back = text.to_float();
		ASSERT_EQ(memcmp(&back, &d, sizeof(d)), 0) << text.utf8().get_data();
	}
	// Shortest texts in (-1000, 1000), where the old reader drifted most.
	std::uniform_real_distribution<double> dist(-1000.0, 1000.0);
	for (int i = 0; i < 200000; i++) {
		const double d = dist(rng);
		const double back = String::num_scientific(d).to_float();
		ASSERT_EQ(back, d);
	}
}
