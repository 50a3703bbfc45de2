#include "thirdparty/misc/smaz.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

std::string compress(const std::string &p_in, int p_outlen = 4096) {
	std::string out(size_t(p_outlen), '\0');
	const int n = smaz_compress(p_in.data(), int(p_in.size()), out.data(), p_outlen);
	if (n > p_outlen) {
		return "<no room>";
	}
	out.resize(size_t(n));
	return out;
}

std::string decompress(const std::string &p_in, int p_outlen = 4096) {
	std::string out(size_t(p_outlen), '\0');
	const int n = smaz_decompress(p_in.data(), int(p_in.size()), out.data(), p_outlen);
	if (n > p_outlen) {
		return "<no room>";
	}
	out.resize(size_t(n));
	return out;
}

} // namespace

TEST(Smaz, CodebookIsInCodeOrderWithUniqueWords) {
	// Anchors of the published word order; stored texts depend on it.
	EXPECT_STREQ(smaz_codebook[0], " ");
	EXPECT_STREQ(smaz_codebook[1], "the");
	EXPECT_STREQ(smaz_codebook[7], "and");
	EXPECT_STREQ(smaz_codebook[252], "men");
	EXPECT_STREQ(smaz_codebook[253], ".com");
	std::set<std::string> seen;
	for (int i = 0; i < SMAZ_CODEBOOK_SIZE; i++) {
		const size_t len = strlen(smaz_codebook[i]);
		EXPECT_GE(len, 1u);
		EXPECT_LE(len, 7u);
		EXPECT_TRUE(seen.insert(smaz_codebook[i]).second) << "duplicate word at " << i;
	}
}

TEST(Smaz, WordsAndVerbatimBytes) {
	EXPECT_EQ(compress("the"), std::string("\x01", 1));
	EXPECT_EQ(compress("\xE9"), std::string("\xFE\xE9", 2));
	EXPECT_EQ(compress(""), "");

	// 300 bytes that match no word: a full 256-byte flush, then the rest.
	const std::string odd(300, '\x80');
	const std::string packed = compress(odd);
	ASSERT_EQ(packed.size(), 2u + 256u + 2u + 44u);
	EXPECT_EQ(uint8_t(packed[0]), 255);
	EXPECT_EQ(uint8_t(packed[1]), 255);
	EXPECT_EQ(uint8_t(packed[258]), 255);
	EXPECT_EQ(uint8_t(packed[259]), 43);
	EXPECT_EQ(decompress(packed), odd);
}

TEST(Smaz, RoundTripsText) {
	const char *texts[] = {
		"This is a small string",
		"the quick brown fox jumps over the lazy dog",
		"http://example.com/index.html",
		"Ünïcödé bytes \xff\xfe mixed with words\r\n",
		"x",
	};
	for (const char *t : texts) {
		const std::string packed = compress(t);
		EXPECT_EQ(decompress(packed), t) << t;
	}
	EXPECT_LT(compress("the quick brown fox jumps over the lazy dog").size(), strlen("the quick brown fox jumps over the lazy dog"));
}

TEST(Smaz, NoRoomAndTruncatedStreamsGiveOutlenPlusOne) {
	char out[4];
	const std::string text = "the quick brown fox";
	EXPECT_EQ(smaz_compress(text.data(), int(text.size()), out, 4), 5);

	const std::string packed = compress(text);
	EXPECT_EQ(smaz_decompress(packed.data(), int(packed.size()), out, 4), 5);

	// A verbatim instruction cut short must not read past the input.
	const std::vector<std::string> truncated = { std::string("\xFE", 1), std::string("\xFF", 1), std::string("\xFF\x05" "ab", 4) };
	for (const std::string &t : truncated) {
		std::vector<char> exact(t.begin(), t.end());
		char big[64];
		EXPECT_EQ(smaz_decompress(exact.data(), int(exact.size()), big, 64), 65);
	}
}
