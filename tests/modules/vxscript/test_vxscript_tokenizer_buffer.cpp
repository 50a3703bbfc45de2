#include "modules/vxscript/vxscript_tokenizer_buffer.h"

#include "core/io/marshalls.h"
#include "tests/modules/vxscript/vxscript_test_support.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Token = VXScriptTokenizer::Token;

std::vector<Token> scan_all(VXScriptTokenizer &p_tokenizer) {
	std::vector<Token> tokens;
	for (int guard = 0; guard < 100000; guard++) {
		const Token token = p_tokenizer.scan();
		tokens.push_back(token);
		if (token.type == Token::TK_EOF) {
			break;
		}
	}
	return tokens;
}

bool carries_value(Token::Type p_type) {
	return p_type == Token::TK_IDENTIFIER || p_type == Token::TK_ANNOTATION || p_type == Token::TK_LITERAL || p_type == Token::TK_ERROR;
}

bool is_layout(Token::Type p_type) {
	return p_type == Token::TK_NEWLINE || p_type == Token::TK_INDENT || p_type == Token::TK_DEDENT || p_type == Token::TK_EOF;
}

// Kinds, values and start lines as the parser would see them.
std::string stream(const std::vector<Token> &p_tokens) {
	std::string out;
	for (const Token &token : p_tokens) {
		out += std::to_string(int(token.type));
		if (carries_value(token.type)) {
			out += "(" + str(Variant::get_type_name(token.literal.get_type())) + ":" + str(token.literal) + ")";
		}
		if (!is_layout(token.type)) {
			out += "@" + std::to_string(token.start_line);
		}
		out += " ";
	}
	return out;
}

std::vector<Token> scan_buffer(const Vector<uint8_t> &p_buffer) {
	VXScriptTokenizerBuffer tokenizer;
	EXPECT_EQ(tokenizer.set_code_buffer(p_buffer), OK);
	return scan_all(tokenizer);
}

std::vector<Token> scan_text(const String &p_source) {
	VXScriptTokenizerText tokenizer;
	tokenizer.set_source(p_source);
	return scan_all(tokenizer);
}

Error load(const Vector<uint8_t> &p_buffer) {
	VXScriptTokenizerBuffer tokenizer;
	return tokenizer.set_code_buffer(p_buffer);
}

Vector<uint8_t> bytes_of(std::initializer_list<uint32_t> p_words) {
	Vector<uint8_t> out;
	for (uint32_t word : p_words) {
		uint8_t b[4];
		encode_uint32(word, b);
		for (uint8_t byte : b) {
			out.push_back(byte);
		}
	}
	return out;
}

// A header "VXSC" 101 with an uncompressed body of the given words.
Vector<uint8_t> buffer_of(std::initializer_list<uint32_t> p_body) {
	Vector<uint8_t> out;
	out.push_back('V');
	out.push_back('X');
	out.push_back('S');
	out.push_back('C');
	out.append_array(bytes_of({ 101, 0 }));
	out.append_array(bytes_of(p_body));
	return out;
}

TEST(VXScriptTokenizerBuffer, ReadsBackWhatItWrote) {
	const Vector<uint8_t> buffer = VXScriptTokenizerBuffer::parse_code_string("var a = 1\n", VXScriptTokenizerBuffer::COMPRESS_NONE);
	const std::vector<Token> tokens = scan_buffer(buffer);
	ASSERT_EQ(tokens.size(), 6u);
	EXPECT_EQ(tokens[0].type, Token::TK_VAR);
	EXPECT_EQ(str(tokens[0].literal), "var");
	EXPECT_EQ(tokens[1].type, Token::TK_IDENTIFIER);
	EXPECT_EQ(str(tokens[1].literal), "a");
	EXPECT_EQ(tokens[3].type, Token::TK_LITERAL);
	EXPECT_EQ(int64_t(tokens[3].literal), 1);
	EXPECT_EQ(tokens[4].type, Token::TK_NEWLINE);
	EXPECT_EQ(tokens[5].type, Token::TK_EOF);
}

TEST(VXScriptTokenizerBuffer, TextAndBinaryStreamsAgree) {
	for (const char *source : VXSCRIPT_SAMPLE_SOURCES) {
		const String code = from_utf8(source);
		const std::string text = stream(scan_text(code));
		for (VXScriptTokenizerBuffer::CompressMode mode : { VXScriptTokenizerBuffer::COMPRESS_NONE, VXScriptTokenizerBuffer::COMPRESS_ZSTD }) {
			const Vector<uint8_t> buffer = VXScriptTokenizerBuffer::parse_code_string(code, mode);
			ASSERT_GE(buffer.size(), 12) << source;
			EXPECT_EQ(stream(scan_buffer(buffer)), text) << source << " mode " << int(mode);
		}
	}
}

TEST(VXScriptTokenizerBuffer, TabsAndSpacesGiveTheSameBlocks) {
	const String mixed = "func f():\n\tif a:\n\t\tpass\n    b\nc\n";
	const String spaces = "func f():\n    if a:\n        pass\n    b\nc\n";
	const std::string expected = stream(scan_text(spaces));
	EXPECT_EQ(stream(scan_buffer(VXScriptTokenizerBuffer::parse_code_string(mixed, VXScriptTokenizerBuffer::COMPRESS_NONE))), expected);
}

TEST(VXScriptTokenizerBuffer, ContinuedLinesStayOneLine) {
	const std::vector<Token> tokens = scan_buffer(VXScriptTokenizerBuffer::parse_code_string("a = 1 + \\\n  2\nb\n", VXScriptTokenizerBuffer::COMPRESS_NONE));
	std::string kinds;
	for (const Token &token : tokens) {
		kinds += std::string(token.get_name()) + " ";
	}
	EXPECT_EQ(kinds, "Identifier = Literal + Literal Newline Identifier Newline End of file ");
}

TEST(VXScriptTokenizerBuffer, TablesHoldEachNameAndValueOnce) {
	const Vector<uint8_t> once = VXScriptTokenizerBuffer::parse_code_string("a\n", VXScriptTokenizerBuffer::COMPRESS_NONE);
	const Vector<uint8_t> many = VXScriptTokenizerBuffer::parse_code_string("a\na\na\na\n", VXScriptTokenizerBuffer::COMPRESS_NONE);
	EXPECT_EQ(decode_uint32(once.ptr() + 12), 1u);
	EXPECT_EQ(decode_uint32(many.ptr() + 12), 1u);
	// Three more tokens of 8 bytes and three line entries of 16 bytes.
	EXPECT_EQ(many.size() - once.size(), 3 * 8 + 3 * 16);

	const Vector<uint8_t> constants = VXScriptTokenizerBuffer::parse_code_string("1 1 \"x\" \"x\" &\"x\" 1.0\n", VXScriptTokenizerBuffer::COMPRESS_NONE);
	// 1, "x", &"x" and 1.0 stay apart by type.
	EXPECT_EQ(decode_uint32(constants.ptr() + 16), 4u);
	const std::vector<Token> tokens = scan_buffer(constants);
	EXPECT_EQ(tokens[4].literal.get_type(), Variant::STRING_NAME);
	EXPECT_EQ(tokens[5].literal.get_type(), Variant::FLOAT);
}

TEST(VXScriptTokenizerBuffer, IdentifiersAreMasked) {
	const Vector<uint8_t> buffer = VXScriptTokenizerBuffer::parse_code_string("ab\n", VXScriptTokenizerBuffer::COMPRESS_NONE);
	// Header 12, counts 16, then the length 2 and 'a' as four masked bytes.
	EXPECT_EQ(decode_uint32(buffer.ptr() + 28), 2u);
	EXPECT_EQ(buffer[32], uint8_t('a' ^ VXScriptTokenizerBuffer::IDENTIFIER_MASK));
	EXPECT_EQ(buffer[33], VXScriptTokenizerBuffer::IDENTIFIER_MASK);
}

TEST(VXScriptTokenizerBuffer, EmptySource) {
	const Vector<uint8_t> buffer = VXScriptTokenizerBuffer::parse_code_string("", VXScriptTokenizerBuffer::COMPRESS_NONE);
	EXPECT_EQ(buffer, buffer_of({ 0, 0, 0, 0 }));
	const std::vector<Token> tokens = scan_buffer(buffer);
	ASSERT_EQ(tokens.size(), 2u);
	EXPECT_EQ(tokens[0].type, Token::TK_NEWLINE);
	EXPECT_EQ(tokens[1].type, Token::TK_EOF);
}

TEST(VXScriptTokenizerBuffer, LexicalErrorsTravelAsErrorTokens) {
	const std::vector<Token> tokens = scan_buffer(VXScriptTokenizerBuffer::parse_code_string("a = \"open\n", VXScriptTokenizerBuffer::COMPRESS_NONE));
	ASSERT_GE(tokens.size(), 3u);
	EXPECT_EQ(tokens[2].type, Token::TK_ERROR);
	EXPECT_EQ(str(tokens[2].literal), "Unterminated string.");
}

TEST(VXScriptTokenizerBuffer, IndexPastTheTableBecomesAnErrorToken) {
	// One identifier "a"; tokens: identifier 0, identifier 1 (past the table),
	// literal 0 (no constants).
	Vector<uint8_t> buffer = buffer_of({ 1, 0, 0, 3, 1, 'a' ^ 0xB6u ^ 0xB6B6B600u });
	buffer.append_array(bytes_of({ 0x82 | (0 << 8), 1, 0x82 | (1 << 8), 1, 0x83, 1 }));
	const std::vector<Token> tokens = scan_buffer(buffer);
	ASSERT_GE(tokens.size(), 3u);
	EXPECT_EQ(str(tokens[0].literal), "a");
	EXPECT_EQ(tokens[1].type, Token::TK_ERROR);
	EXPECT_EQ(str(tokens[1].literal), "Identifier index out of bounds.");
	EXPECT_EQ(tokens[2].type, Token::TK_ERROR);
	EXPECT_EQ(str(tokens[2].literal), "Constant index out of bounds.");
}

TEST(VXScriptTokenizerBuffer, HostileBuffersFail) {
	const Vector<uint8_t> good = VXScriptTokenizerBuffer::parse_code_string("var a = \"x\"\nb\n", VXScriptTokenizerBuffer::COMPRESS_NONE);
	ASSERT_EQ(load(good), OK);

	struct Case {
		const char *what;
		Vector<uint8_t> buffer;
		const char *report;
	};
	Vector<uint8_t> truncated = good;
	truncated.resize(good.size() - 1);
	Vector<uint8_t> trailing = good;
	trailing.push_back(0);
	Vector<uint8_t> magic = good;
	magic.set(0, 'W');
	Vector<uint8_t> version = good;
	version.set(4, 100);
	Vector<uint8_t> short_header = good;
	short_header.resize(11);
	Vector<uint8_t> bad_kind = buffer_of({ 0, 0, 0, 1, 0x80 | 100, 1 });
	// A length of 2^30 wraps to 0 when multiplied by 4 in 32 bits.
	Vector<uint8_t> wrapping_length = buffer_of({ 1, 0, 0, 0, 0x40000000 });
	Vector<uint8_t> huge_counts = buffer_of({ 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF });
	Vector<uint8_t> huge_tokens = buffer_of({ 0, 0, 0, 0xFFFFFFFF });
	Vector<uint8_t> short_entry = buffer_of({ 0, 0, 1, 0, 7 });
	Vector<uint8_t> bad_constant = buffer_of({ 0, 1, 0, 0, 0xFFFF });
	Vector<uint8_t> no_counts = buffer_of({ 0, 0, 0 });

	Vector<uint8_t> oversized = buffer_of({});
	oversized.resize(8);
	oversized.append_array(bytes_of({ VXScriptTokenizerBuffer::MAX_DECOMPRESSED_SIZE + 1, 0 }));
	Vector<uint8_t> compressed = VXScriptTokenizerBuffer::parse_code_string("var a = \"x\"\nb\n", VXScriptTokenizerBuffer::COMPRESS_ZSTD);
	ASSERT_EQ(load(compressed), OK);
	Vector<uint8_t> wrong_size = compressed;
	wrong_size.set(8, compressed[8] + 1);
	Vector<uint8_t> garbage = compressed;
	garbage.set(garbage.size() - 3, garbage[garbage.size() - 3] ^ 0xFF);
	garbage.set(14, garbage[14] ^ 0xFF);

	const Case cases[] = {
		{ "11 bytes", short_header, "" },
		{ "magic", magic, "" },
		{ "version", version, "Binary VXScript is not compatible with this engine version." },
		{ "truncated", truncated, "total_len < token_len" },
		{ "trailing", trailing, "total_len > 0" },
		{ "kind", bad_kind, "" },
		{ "wrapping length", wrapping_length, "" },
		{ "huge counts", huge_counts, "" },
		{ "huge token count", huge_tokens, "" },
		{ "short table entry", short_entry, "total_len < 8" },
		{ "constant", bad_constant, "" },
		{ "no counts", no_counts, "" },
		{ "declared size", oversized, "Error decompressing VXScript tokenizer buffer." },
		{ "wrong size", wrong_size, "Error decompressing VXScript tokenizer buffer." },
		{ "garbage", garbage, "" },
	};
	for (const Case &c : cases) {
		ErrorCapture errors;
		const Error err = load(c.buffer);
		EXPECT_EQ(err, ERR_INVALID_DATA) << c.what;
		EXPECT_GE(errors.count_reports(), 1u) << c.what;
		if (*c.report) {
			EXPECT_TRUE(errors.contains(c.report)) << c.what;
		}
	}
}

} // namespace
