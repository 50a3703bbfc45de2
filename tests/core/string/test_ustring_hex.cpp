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

TEST(StringHex, DigestsOfTheUTF8Bytes) {
	// Expected digests computed independently over the same UTF-8 bytes.
	const struct {
		String text;
		const char *md5, *sha1, *sha256;
	} cases[] = {
		{ String(), "d41d8cd98f00b204e9800998ecf8427e", "da39a3ee5e6b4b0d3255bfef95601890afd80709", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855" },
		{ String("abc"), "900150983cd24fb0d6963f7d28e17f72", "a9993e364706816aba3e25717850c26c9cd0d89d", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad" },
		// e-acute is the two bytes C3 A9, not the code point E9.
		{ String(U"\u00e9"), "66ddcd97cfdeabb2f6fb8a999b4bc76f", "bf15be717ac1b080b4f1c456692825891ff5073d", "4a99557e4033c3539de2eb65472017cad5f9557f7a0625a09f1c3f6e2ba69c4c" },
		{ String(U"a\U0001F600z"), "e7b4107f368d49797a60fe9b25d03575", "87f161b149b2b47ee700c1155cd1003169269d86", "76f25c09bab91cfaba1ebbb8d6c8005090f9c45db6895553bdeb2927501bfe76" },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.md5);
		EXPECT_EQ(u8(c.text.md5_text()), c.md5);
		EXPECT_EQ(u8(c.text.sha1_text()), c.sha1);
		EXPECT_EQ(u8(c.text.sha256_text()), c.sha256);
		EXPECT_EQ(u8(String::hex_encode_buffer(c.text.md5_buffer().ptr(), 16)), c.md5);
		EXPECT_EQ(c.text.md5_buffer().size(), 16);
		EXPECT_EQ(c.text.sha1_buffer().size(), 20);
		EXPECT_EQ(u8(String::hex_encode_buffer(c.text.sha1_buffer().ptr(), 20)), c.sha1);
		EXPECT_EQ(c.text.sha256_buffer().size(), 32);
		EXPECT_EQ(u8(String::hex_encode_buffer(c.text.sha256_buffer().ptr(), 32)), c.sha256);
	}
}
