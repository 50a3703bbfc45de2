#include "core/string/ustring.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>

namespace {

std::string str(const String &p_str) {
	return p_str.utf8().get_data();
}

} // namespace

TEST(StringNumber, FixedPoint) {
	struct Case {
		double value;
		int decimals;
		const char *text;
	};
	const Case cases[] = {
		{ 3.14159, 2, "3.14" },
		{ 2.0, 2, "2.0" },
		{ 2.0, 0, "2" },
		{ 0.0, -1, "0.0" },
		{ -0.0, -1, "-0.0" },
		{ 123.456, -1, "123.456" },
		{ 1e20, -1, "100000000000000000000.0" },
		{ 0.1 + 0.2, -1, "0.3" },
		{ 1.0, 40, "1.0" },
		{ -1.5, 0, "-2" },
		{ 1e15, -1, "1000000000000000.0" },
		{ 99.99, -1, "99.99" },
		{ NAN, -1, "nan" },
		{ INFINITY, 3, "inf" },
		{ -INFINITY, -1, "-inf" },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(str(String::num(c.value, c.decimals)), c.text) << c.value << " " << c.decimals;
	}
	// 1e300 with 32 decimals (334 characters) is cut to 324 characters, all
	// of them zero decimals, which then go.
	char whole[400];
	snprintf(whole, sizeof(whole), "%.0f", 1e300);
	EXPECT_EQ(str(String::num(1e300, 32)), std::string(whole) + ".0");
	EXPECT_EQ(str(rtos(0.5)), "0.5");
}

TEST(StringNumber, Real) {
	EXPECT_EQ(str(String::num_real(5.0, true)), "5.0");
	EXPECT_EQ(str(String::num_real(5.0, false)), "5");
	EXPECT_EQ(str(String::num_real(0.1, true)), "0.1");
	EXPECT_EQ(str(String::num_real(1e20, true)), "100000000000000000000.0");
	EXPECT_EQ(str(String::num_real(-3.0, true)), "-3.0");
	EXPECT_EQ(str(String::num_real(NAN, true)), "nan");
	EXPECT_EQ(str(String::num_real(-INFINITY, true)), "-inf");
	EXPECT_EQ(str(String::num_real(0.1f, true)), "0.1");
	EXPECT_EQ(str(String::num_real(12.5f, true)), "12.5");
	EXPECT_EQ(str(String::num_real(7.0f, false)), "7");
	// -2^63 converts exactly; 2^63 and beyond are outside int64 and must not
	// go through an undefined conversion.
	EXPECT_EQ(str(String::num_real(-9223372036854775808.0, false)), "-9223372036854775808");
	EXPECT_EQ(str(String::num_real(9223372036854775808.0, true)), "9223372036854775808.0");
	EXPECT_EQ(str(String::num_real(1e300, false)).substr(0, 4), "1000");
	EXPECT_EQ(str(String::num_real(1e30f, true)).substr(0, 4), "1000");
}

TEST(StringNumber, ScientificLayout) {
	struct Case {
		double value;
		const char *text;
	};
	const Case cases[] = {
		{ 0.1, "0.1" },
		{ 1.0 / 3.0, "0.3333333333333333" },
		{ -0.0, "-0" },
		{ 0.0, "0" },
		{ 1.7976931348623157e308, "1.7976931348623157e+308" },
		{ 5e-324, "5e-324" },
		{ 2.2250738585072014e-308, "2.2250738585072014e-308" },
		{ 100.0, "100" },
		{ 1e14, "100000000000000" },
		{ 123.456, "123.456" },
		{ 0.001, "0.001" },
		{ 0.0001, "0.0001" },
		{ 0.00001, "1e-05" },
		{ 1e15, "1e+15" },
		{ 1e100, "1e+100" },
		{ 1.5e-7, "1.5e-07" },
		{ -2.5, "-2.5" },
		{ 123456789012345.0, "123456789012345" },
		{ 1234567890123456.0, "1.234567890123456e+15" },
		{ NAN, "nan" },
		{ -INFINITY, "-inf" },
		// 17-digit cases where the last digit is chosen by the final
		// correction step (values checked against an exact-arithmetic model of
		// the same steps): the nearer of two candidates must win.
		{ 1.0903743148420288, "1.0903743148420288" },
		{ 2.1805483275354613e-35, "2.1805483275354613e-35" },
		{ -1.8395347440392536e+199, "-1.8395347440392536e+199" },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(str(String::num_scientific(c.value)), c.text) << c.text;
	}
	EXPECT_EQ(str(String::num_scientific(0.1f)), "0.1");
	EXPECT_EQ(str(String::num_scientific(1e15f)), "1e+15");
	EXPECT_EQ(str(String::num_scientific(3.4028235e38f)), "3.4028235e+38");
	EXPECT_EQ(str(String::num_scientific(1e-45f)), "1e-45");
	EXPECT_EQ(str(rtoss(2.0)), "2");
}

TEST(StringNumber, ScientificRoundTripsRandomValues) {
	// Every written text reads back as the same value (checked with the C
	// library's correctly rounded reader) and has at most 17 digits.
	std::mt19937_64 rng(12345);
	for (int i = 0; i < 200000; i++) {
		uint64_t bits = rng();
		double d;
		memcpy(&d, &bits, sizeof(d));
		if (!std::isfinite(d)) {
			continue;
		}
		const std::string text = str(String::num_scientific(d));
		const double back = strtod(text.c_str(), nullptr);
		ASSERT_EQ(memcmp(&back, &d, sizeof(d)), 0) << text;
		int digits = 0;
		bool leading = true;
		for (char c : text.substr(0, text.find('e'))) {
			leading = leading && (c == '0' || c == '.' || c == '-');
			digits += !leading && c >= '0' && c <= '9';
		}
		ASSERT_LE(digits, 17) << text;
	}
	for (int i = 0; i < 200000; i++) {
		uint32_t bits = uint32_t(rng());
		float f;
		memcpy(&f, &bits, sizeof(f));
		if (!std::isfinite(f)) {
			continue;
		}
		const std::string text = str(String::num_scientific(f));
		const float back = strtof(text.c_str(), nullptr);
		ASSERT_EQ(memcmp(&back, &f, sizeof(f)), 0) << text;
	}
}

TEST(StringNumber, Integers) {
	EXPECT_EQ(str(String::num_int64(255, 16)), "ff");
	EXPECT_EQ(str(String::num_int64(255, 16, true)), "FF");
	EXPECT_EQ(str(String::num_int64(-255, 2)), "-11111111");
	EXPECT_EQ(str(String::num_uint64(UINT64_MAX, 36)), "3w5e11264sgsf");
	EXPECT_EQ(str(itos(INT64_MIN)), "-9223372036854775808");
	EXPECT_EQ(str(itos(INT64_MAX)), "9223372036854775807");
	EXPECT_EQ(str(itos(0)), "0");
	EXPECT_EQ(str(uitos(UINT64_MAX)), "18446744073709551615");
	EXPECT_EQ(str(String::num_int64(INT64_MIN, 16)), "-8000000000000000");
	for (int base : { 1, 37 }) {
		ErrorCapture errors;
		EXPECT_TRUE(String::num_int64(5, base).is_empty());
		EXPECT_TRUE(String::num_uint64(5, base).is_empty());
		EXPECT_TRUE(errors.contains(std::string("Cannot convert to base ") + std::to_string(base) + ", since the value is " + (base < 2 ? "less than 2." : "greater than 36.")));
	}
	struct Count {
		int64_t v;
		int n;
	};
	for (const Count &c : { Count { 0, 1 }, Count { 10, 2 }, Count { -5, 2 }, Count { 9, 1 }, Count { INT64_MIN, 20 }, Count { INT64_MAX, 19 } }) {
		EXPECT_EQ(String::num_characters(c.v), c.n) << c.v;
		EXPECT_EQ(String::num_characters(c.v), itos(c.v).length()) << c.v;
	}
}

TEST(StringNumber, Padding) {
	EXPECT_EQ(str(String("-5").pad_zeros(3)), "-005");
	EXPECT_EQ(str(String("12.5").pad_zeros(4)), "0012.5");
	EXPECT_EQ(str(String("123").pad_zeros(2)), "123");
	EXPECT_TRUE(String().pad_zeros(3).is_empty());
	EXPECT_EQ(str(String(".5").pad_zeros(3)), ".5");
	// A count far below the digit count pads nothing (it must not wrap).
	EXPECT_EQ(str(String("-12.5").pad_zeros(INT32_MIN)), "-12.5");
	EXPECT_EQ(str(String("12").pad_decimals(INT32_MIN)), "12");
	EXPECT_EQ(str(String("1.5").pad_decimals(3)), "1.500");
	EXPECT_EQ(str(String("1.2345").pad_decimals(2)), "1.23");
	EXPECT_EQ(str(String("7").pad_decimals(1)), "7.0");
	EXPECT_EQ(str(String("7.9").pad_decimals(0)), "7");
	EXPECT_EQ(str(String("7").pad_decimals(0)), "7");
}

TEST(StringNumber, HumanizeSize) {
	struct Case {
		uint64_t size;
		const char *text;
	};
	const Case cases[] = {
		{ 0, "0 B" },
		{ 1023, "1023 B" },
		{ 1024, "1024 B" },
		{ 1025, "1.00 KiB" },
		{ 1536, "1.50 KiB" },
		{ 153600, "150.0 KiB" },
		{ 1048576, "1024 KiB" },
		{ 1048577, "1.00 MiB" },
		{ UINT64_MAX, "16.00 EiB" },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(str(String::humanize_size(c.size)), c.text) << c.size;
	}
}
