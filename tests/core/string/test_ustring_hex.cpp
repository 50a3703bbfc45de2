#include "tests/core/string/string_expect.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

using namespace string_expect;

TEST(StringHex, EncodeAndDecode) {
	const uint8_t bytes[] = { 0x00, 0xff, 0x10 };
	EXPECT_EQ(u8(String::hex_encode_buffer(bytes, 3)), "00ff10");
	EXPECT_EQ(to_std(String("00FF10").hex_decode()), (std::vector<uint8_t> { 0x00, 0xff, 0x10 }));
	EXPECT_EQ(to_std(String("00ff10").hex_decode()), (std::vector<uint8_t> { 0x00, 0xff, 0x10 }));

	const String none = String::hex_encode_buffer(bytes, 0);
	EXPECT_TRUE(none.is_empty());
	EXPECT_TRUE(String().hex_decode().is_empty());

	uint8_t digest[16];
	for (int i = 0; i < 16; i++) {
		digest[i] = uint8_t(i * 17);
	}
	EXPECT_EQ(u8(String::md5(digest)), "00112233445566778899aabbccddeeff");

	std::vector<uint8_t> all(256);
	for (int i = 0; i < 256; i++) {
		all[size_t(i)] = uint8_t(i);
	}
	const String text = String::hex_encode_buffer(all.data(), 256);
	EXPECT_EQ(text.length(), 512);
	EXPECT_EQ(to_std(text.hex_decode()), all);
	EXPECT_EQ(to_std(text.to_upper().hex_decode()), all);
}

TEST(StringHex, DecodeRefusesBadText) {
	const struct {
		const char *text, *report;
	} cases[] = {
		{ "abc", "Hexadecimal string of uneven length." },
		{ "0g", "Invalid hexadecimal character \"g\" at index 1." },
		{ "g0", "Invalid hexadecimal character \"g\" at index 0." },
		{ "zz00", "Invalid hexadecimal character \"z\" at index 0." }, // nothing decoded is kept
		{ "00 1", "Invalid hexadecimal character \" \" at index 2." },
	};
	for (const auto &c : cases) {
		ErrorCapture errors;
		EXPECT_TRUE(String(c.text).hex_decode().is_empty()) << c.text;
		EXPECT_TRUE(errors.contains(c.report)) << c.text;
		EXPECT_TRUE(errors.contains("hex_decode")) << c.text;
	}
}
