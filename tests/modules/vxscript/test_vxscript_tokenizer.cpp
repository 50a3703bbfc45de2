#include "modules/vxscript/vxscript_tokenizer.h"

#include "core/string/node_path.h"
#include "core/string/string_name.h"
#include "tests/modules/vxscript/vxscript_test_support.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Token = VXScriptTokenizer::Token;

// One token as a short word: NL, IN, DE, id(x), @x, literal values tagged by
// type (s'..', &'..', ^'..', f1.5, 3, true, null), err(message), or the
// kind's display name.
std::string describe(const Token &p_token) {
	switch (p_token.type) {
		case Token::TK_NEWLINE:
			return "NL";
		case Token::TK_INDENT:
			return "IN";
		case Token::TK_DEDENT:
			return "DE";
		case Token::TK_IDENTIFIER:
			return "id(" + str(p_token.literal) + ")";
		case Token::TK_ANNOTATION:
			return str(p_token.literal);
		case Token::TK_ERROR:
			return "err(" + str(p_token.literal) + ")";
		case Token::TK_LITERAL:
			switch (p_token.literal.get_type()) {
				case Variant::STRING:
					return "s'" + str(p_token.literal.operator String().c_escape()) + "'";
				case Variant::STRING_NAME:
					return "&'" + str(p_token.literal) + "'";
				case Variant::NODE_PATH:
					return "^'" + str(p_token.literal) + "'";
				case Variant::FLOAT:
					return "f" + str(String::num(double(p_token.literal)));
				case Variant::NIL:
					return "null";
				default:
					return str(p_token.literal);
			}
		default:
			return p_token.get_name();
	}
}

std::vector<Token> scan_all(VXScriptTokenizer &p_tokenizer) {
	std::vector<Token> tokens;
	for (int guard = 0; guard < 100000; guard++) {
		const Token token = p_tokenizer.scan();
		if (token.type == Token::TK_EOF) {
			break;
		}
		tokens.push_back(token);
	}
	return tokens;
}

std::vector<Token> scan_text(const String &p_source) {
	VXScriptTokenizerText tokenizer;
	tokenizer.set_source(p_source);
	return scan_all(tokenizer);
}

std::string dump(const String &p_source) {
	std::string out;
	for (const Token &token : scan_text(p_source)) {
		if (!out.empty()) {
			out += " ";
		}
		out += describe(token);
	}
	return out;
}

TEST(VXScriptTokenizer, ScansASimpleStatement) {
	EXPECT_EQ(dump("var a = 1\n"), "var id(a) = 1 NL");
}

TEST(VXScriptTokenizer, TokenNamesAndClasses) {
	EXPECT_EQ(str(VXScriptTokenizer::get_token_name(Token::TK_EOF)), "End of file");
	EXPECT_EQ(str(VXScriptTokenizer::get_token_name(Token::TK_CONST_NAN)), "NaN");
	EXPECT_EQ(str(VXScriptTokenizer::get_token_name(Token::TK_BACKTICK)), "`");
	{
		ErrorCapture errors;
		EXPECT_EQ(str(VXScriptTokenizer::get_token_name(Token::TK_MAX)), "<error>");
		EXPECT_TRUE(errors.contains("Using token type out of the enum."));
	}
	Token colon(Token::TK_COLON);
	EXPECT_EQ(str(colon.get_debug_name()), "\":\"");
	Token eof(Token::TK_EOF);
	EXPECT_EQ(str(eof.get_debug_name()), "\"End of file\"");
	Token name(Token::TK_IDENTIFIER);
	EXPECT_EQ(str(name.get_debug_name()), "identifier \"\"");
	name.source = "speed";
	EXPECT_EQ(str(name.get_debug_name()), "identifier \"speed\"");

	// Which kinds may stand as names, node names, or before a binary operator.
	for (int kind = 0; kind < Token::TK_MAX; kind++) {
		const Token token = Token(Token::Type(kind));
		const bool constant = kind >= Token::TK_CONST_PI && kind <= Token::TK_CONST_NAN;
		const bool identifier = kind == Token::TK_IDENTIFIER || kind == Token::TK_MATCH || kind == Token::TK_WHEN || constant;
		const bool keyword = kind >= Token::TK_IF && kind <= Token::TK_YIELD;
		const bool node_name = kind == Token::TK_IDENTIFIER || kind == Token::TK_AND || kind == Token::TK_OR || kind == Token::TK_NOT || keyword || kind == Token::TK_UNDERSCORE || constant;
		const bool precedes = kind == Token::TK_IDENTIFIER || kind == Token::TK_LITERAL || kind == Token::TK_SELF || kind == Token::TK_BRACKET_CLOSE || kind == Token::TK_BRACE_CLOSE || kind == Token::TK_PARENTHESIS_CLOSE || constant;
		EXPECT_EQ(token.can_be_identifier(), identifier) << kind;
		EXPECT_EQ(token.can_be_node_name(), node_name) << kind;
		EXPECT_EQ(token.can_precede_binary_operator(), precedes) << kind;
	}
}

struct Case {
	const char *source;
	const char *tokens;
};

template <size_t N>
void expect_tokens(const Case (&p_cases)[N]) {
	for (const Case &c : p_cases) {
		EXPECT_EQ(dump(from_utf8(c.source)), c.tokens) << c.source;
	}
}

TEST(VXScriptTokenizer, TokenTable) {
	const Case cases[] = {
		// Operators, longest match first.
		{ "a<b<=c>d>=e==f!=g", "id(a) < id(b) <= id(c) > id(d) >= id(e) == id(f) != id(g) NL" },
		{ "a&&b||!c&d|e~f^g<<h>>i", "id(a) && id(b) || ! id(c) & id(d) | id(e) ~ id(f) ^ id(g) << id(h) >> id(i) NL" },
		{ "a+=1\nb-=1\nc*=1\nd**=1\ne/=1\nf%=1\n", "id(a) += 1 NL id(b) -= 1 NL id(c) *= 1 NL id(d) **= 1 NL id(e) /= 1 NL id(f) %= 1 NL" },
		{ "a<<=1\nb>>=1\nc&=1\nd|=1\ne^=1\n", "id(a) <<= 1 NL id(b) >>= 1 NL id(c) &= 1 NL id(d) |= 1 NL id(e) ^= 1 NL" },
		{ "a**b*c/d%e", "id(a) ** id(b) * id(c) / id(d) % id(e) NL" },
		{ "[ ] { } ( ) , ; . .. ... : $ -> _ ` ?", "[ ] { } ( ) , ; . .. ... : $ -> _ ` ? NL" },
		// Keywords, constants and the words that are literals.
		{ "if elif else for while break continue pass return match when", "if elif else for while break continue pass return match when NL" },
		{ "as assert await breakpoint class class_name const enum extends func in is", "as assert await breakpoint class class_name const enum extends func in is NL" },
		{ "namespace preload self signal static super trait var void yield and or not", "namespace preload self signal static super trait var void yield and or not NL" },
		{ "PI TAU INF NAN true false null", "PI TAU INF NaN true false null NL" },
		{ "True NULL Nan __ _x x_1 breakpoints", "id(True) id(NULL) id(Nan) id(__) id(_x) id(x_1) id(breakpoints) NL" },
		{ "\xc3\xa9t\xc3\xa9 = 1", "id(\xc3\xa9t\xc3\xa9) = 1 NL" },
		{ "@export @export_range(1) @", "@export @export_range ( 1 ) @ err(Expected annotation identifier after \"@\".) NL" },
		// Signed numbers only where no operand precedes.
		{ "a-1", "id(a) - 1 NL" },
		{ "(-1)", "( -1 ) NL" },
		{ "x=-2.5+3", "id(x) = f-2.5 + 3 NL" },
		{ "x = +0x10", "id(x) = 16 NL" },
		{ "f(a)-1", "id(f) ( id(a) ) - 1 NL" },
		// Numbers.
		{ "0 12 1_000 0x1F 0XfF 0b101 0B1", "0 12 1000 31 255 5 1 NL" },
		{ "1.5 .5 1. 1e3 2E-2 1.5e+1", "f1.5 f0.5 f1.0 f1000.0 f0.02 f15.0 NL" },
		{ "1..2", "1 .. 2 NL" },
		{ "0x_1", "1 err(Unexpected underscore after \"0x\".) NL" },
		{ "0X ", "err(Expected hexadecimal digit after \"0x\".) NL" },
		{ "0b", "err(Expected binary digit after \"0b\".) NL" },
		{ "1__000", "1000 err(Multiple underscores cannot be adjacent in a numeric literal.) NL" },
		{ "1.5.2", "f1.5 err(Cannot use a decimal point twice in a number.) f0.2 NL" },
		{ "0x1.5", "1 err(Cannot use a decimal point in a hexadecimal number.) f0.5 NL" },
		{ "0b1.1", "1 err(Cannot use a decimal point in a binary number.) f0.1 NL" },
		{ "1._5", "f1.5 err(Unexpected underscore after decimal point.) NL" },
		{ "1e", "f1.0 err(Expected exponent value after \"e\".) NL" },
		{ "12abc", "12 err(Invalid numeric notation.) id(abc) NL" },
		{ "0b102", "2 err(Invalid numeric notation.) 2 NL" },
		// Strings.
		{ "\"a\" 'b' &\"c\" ^'d/e' r\"f\\g\"", "s'a' s'b' &'c' ^'d/e' s'f\\\\g' NL" },
		{ "\"\\a\\b\\f\\n\\r\\t\\v\\\"\\'\\\\\"", "s'\\a\\b\\f\\n\\r\\t\\v\\\"\\'\\\\' NL" },
		{ "\"\\u00e9\\U01F600\"", "s'\xc3\xa9\xf0\x9f\x98\x80' NL" },
		{ "\"\\uD83D\\uDE00\"", "s'\xf0\x9f\x98\x80' NL" },
		{ "\"\\uD83Dx\"", "s'x' err(Invalid UTF-16 sequence in string, unpaired lead surrogate) NL" },
		{ "\"\\uD83D\"", "s'' err(Invalid UTF-16 sequence in string, unpaired lead surrogate) NL" },
		{ "\"\\uD83D\\uD83D\"", "s'' err(Invalid UTF-16 sequence in string, unpaired lead surrogate.) NL" },
		{ "\"\\uDE00\"", "s'' err(Invalid UTF-16 sequence in string, unpaired trail surrogate.) NL" },
		{ "\"\\U110000x\"", "s'x' err(Invalid Unicode code point in string.) NL" },
		{ "\"\\q\"", "s'' err(Invalid escape in string.) NL" },
		{ "\"\\u00g1\"", "s'g1' err(Invalid hexadecimal digit in unicode escape sequence.) NL" },
		{ "\"a\\\nb\"", "s'ab' NL" },
		{ "\"a\\\r\nb\"", "s'ab' NL" },
		{ "r\"a\\\"b\" r'\\\\'", "s'a\\\\\\\"b' s'\\\\\\\\' NL" },
		{ "\"\"\"a \" '' \nb\"\"\"", "s'a \\\" \\'\\' \\nb' NL" },
		{ "'''x'''", "s'x' NL" },
		{ "\"open", "err(Unterminated string.) NL" },
		{ "\"\\u12", "err(Unterminated string.) NL" },
		{ "\"a\xe2\x80\x8f\"", "s'a\xe2\x80\x8f' err(Invisible text direction control character present in the string, escape it (\"\\u200f\") to avoid confusion.) NL" },
		{ "r\"\xe2\x80\xae\"", "s'\xe2\x80\xae' err(Invisible text direction control character present in the string, use regular string literal instead of r-string.) NL" },
		// Conflict markers, bad characters and brackets.
		{ "=======", "VCS conflict marker NL" },
		{ "======", "== == == NL" },
		{ "===", "== = NL" },
		{ "<<<<<<< HEAD", "VCS conflict marker id(HEAD) NL" },
		{ ">>>>>>>", "VCS conflict marker NL" },
		{ "a\xc2\xa0" "b", "id(a) err(Invalid white space character U+00A0.) id(b) NL" },
		{ "a\fb", "id(a) err(Invalid white space character U+000C.) id(b) NL" },
		{ "a # b", "id(a) NL" },
		{ "\xe2\x82\xac", "err(Invalid character \"\xe2\x82\xac\" (U+20AC).) NL" },
		{ "(]", "( err(Closing \"]\" doesn't match the opening \"(\".) NL" },
		{ "(])", "( err(Closing \"]\" doesn't match the opening \"(\".) err(Closing \")\" doesn't have an opening counterpart.) NL" },
		{ ")", "err(Closing \")\" doesn't have an opening counterpart.) NL" },
		{ "{[()]}", "{ [ ( ) ] } NL" },
	};
	expect_tokens(cases);
}

TEST(VXScriptTokenizer, IndentationTable) {
	const Case cases[] = {
		{ "a:\n    b\nc\n", "id(a) : NL IN id(b) NL DE id(c) NL" },
		{ "a:\n\tb:\n\t\tc\n", "id(a) : NL IN id(b) : NL IN id(c) NL DE DE" },
		// Blank and comment-only lines change nothing, whatever their indentation.
		{ "a:\n    b\n\n  # x\n        \n    c\n", "id(a) : NL IN id(b) NL id(c) NL DE" },
		// No final line feed: the newline and dedents still come.
		{ "a:\n  b", "id(a) : NL IN id(b) NL DE" },
		// CRLF line ends.
		{ "a:\r\n    b\r\nc\r\n", "id(a) : NL IN id(b) NL DE id(c) NL" },
		{ "a\rb", "id(a) err(Stray carriage return character in source code.) id(b) NL" },
		// A mismatched unindent: one dedent, then the odd width is its own level.
		{ "a:\n    b\n  c\n  d\n", "id(a) : NL IN id(b) NL err(Unindent doesn't match the previous indentation level.) DE id(c) NL id(d) NL DE" },
		{ "a:\n    b\n\tc\n", "id(a) : NL IN id(b) NL err(Used tab character for indentation instead of space as used before in the file.) id(c) NL DE" },
		{ "a:\n \tb\n", "id(a) : NL err(Mixed use of tabs and spaces for indentation.) IN id(b) NL DE" },
		// Continuation lines.
		{ "a = 1 + \\\n      2\nb\n", "id(a) = 1 + 2 NL id(b) NL" },
		{ "a = \\\r\n 2\n", "id(a) = 2 NL" },
		{ "a \\ b", "id(a) err(Expected new line after \"\\\".) id(b) NL" },
		{ "a \\\rb", "id(a) err(Unexpected carriage return character.) err(Stray carriage return character in source code.) id(b) NL" },
	};
	expect_tokens(cases);
}

TEST(VXScriptTokenizer, LinesAndColumns) {
	struct Position {
		const char *source;
		int index;
		Token::Type type;
		int start_line, end_line, start_column, end_column;
	};
	const Position cases[] = {
		{ "var abc = 1\n", 1, Token::TK_IDENTIFIER, 1, 1, 5, 8 },
		{ "var abc = 1\n", 4, Token::TK_NEWLINE, 1, 1, 12, 13 },
		// The last token of a source without a final line feed ends on the next line.
		{ "x", 0, Token::TK_IDENTIFIER, 1, 2, 1, 1 },
		// A tab between tokens counts 4 columns.
		{ "a\tb\n", 1, Token::TK_IDENTIFIER, 1, 1, 6, 7 },
		// Strings over several lines end on the closing quote's line.
		{ "x = \"\"\"a\nbc\"\"\"\n", 2, Token::TK_LITERAL, 1, 2, 5, 6 },
		{ "\tif a:\n", 0, Token::TK_INDENT, 1, 1, 1, 5 },
		{ "\tif a:\n", 1, Token::TK_IF, 1, 1, 5, 7 },
		// Queued number and string errors mark the offending character.
		{ "0x_1\n", 1, Token::TK_ERROR, 1, 1, 3, 4 },
		{ "1__2\n", 1, Token::TK_ERROR, 1, 1, 3, 4 },
		{ "12ab\n", 1, Token::TK_ERROR, 1, 1, 1, 3 },
		{ "\"\\q\"\n", 1, Token::TK_ERROR, 1, 1, 2, 4 },
		// Indentation errors are queued while the line before is finished.
		{ "a:\n    b\n  c\n", 6, Token::TK_ERROR, 3, 3, 1, 4 },
		{ "a\n\n\nb\n", 2, Token::TK_IDENTIFIER, 4, 4, 1, 2 },
	};
	for (const Position &c : cases) {
		const std::vector<Token> tokens = scan_text(from_utf8(c.source));
		ASSERT_LT(size_t(c.index), tokens.size()) << c.source;
		const Token &token = tokens[c.index];
		EXPECT_EQ(token.type, c.type) << c.source;
		EXPECT_EQ(token.start_line, c.start_line) << c.source;
		EXPECT_EQ(token.end_line, c.end_line) << c.source;
		EXPECT_EQ(token.start_column, c.start_column) << c.source;
		EXPECT_EQ(token.end_column, c.end_column) << c.source;
	}
}

TEST(VXScriptTokenizer, LiteralsAndSources) {
	const std::vector<Token> tokens = scan_text("x NAN _ \"a\" &\"b\" ^\"c\" 7 if");
	ASSERT_GE(tokens.size(), 8u);
	EXPECT_EQ(tokens[0].literal.get_type(), Variant::STRING_NAME);
	EXPECT_EQ(tokens[1].type, Token::TK_CONST_NAN);
	EXPECT_EQ(str(tokens[1].literal), "NAN");
	EXPECT_EQ(str(tokens[2].literal), "_");
	EXPECT_EQ(tokens[3].literal.get_type(), Variant::STRING);
	EXPECT_EQ(str(tokens[3].source), "\"a\"");
	EXPECT_EQ(tokens[4].literal.get_type(), Variant::STRING_NAME);
	EXPECT_EQ(str(tokens[4].source), "&\"b\"");
	EXPECT_EQ(tokens[5].literal.get_type(), Variant::NODE_PATH);
	EXPECT_EQ(tokens[6].literal.get_type(), Variant::INT);
	EXPECT_EQ(str(tokens[7].literal), "if");
	EXPECT_EQ(tokens[7].literal.get_type(), Variant::STRING);
}

TEST(VXScriptTokenizer, MultilineModeDropsLineBreaks) {
	VXScriptTokenizerText tokenizer;
	tokenizer.set_source("f(a,\n        b)\nc\n");
	EXPECT_EQ(tokenizer.scan().type, Token::TK_IDENTIFIER);
	EXPECT_EQ(tokenizer.scan().type, Token::TK_PARENTHESIS_OPEN);
	tokenizer.set_multiline_mode(true);
	EXPECT_EQ(tokenizer.scan().type, Token::TK_IDENTIFIER);
	EXPECT_EQ(tokenizer.scan().type, Token::TK_COMMA);
	EXPECT_EQ(tokenizer.scan().type, Token::TK_IDENTIFIER);
	tokenizer.set_multiline_mode(false);
	EXPECT_EQ(tokenizer.scan().type, Token::TK_PARENTHESIS_CLOSE);
	EXPECT_EQ(tokenizer.scan().type, Token::TK_NEWLINE);
	EXPECT_EQ(tokenizer.scan().type, Token::TK_IDENTIFIER);
	EXPECT_EQ(tokenizer.scan().type, Token::TK_NEWLINE);
	EXPECT_EQ(tokenizer.scan().type, Token::TK_EOF);
	EXPECT_EQ(tokenizer.scan().type, Token::TK_EOF);
}

TEST(VXScriptTokenizer, ExpressionIndentedBlocksRestoreLevels) {
	VXScriptTokenizerText tokenizer;
	{
		ErrorCapture errors;
		tokenizer.pop_expression_indented_block();
		EXPECT_EQ(errors.count_reports(), 1u);
	}
	tokenizer.set_source("a:\n    b\n");
	for (int i = 0; i < 4; i++) {
		tokenizer.scan(); // a : NL IN
	}
	tokenizer.push_expression_indented_block();
	tokenizer.pop_expression_indented_block();
	EXPECT_EQ(tokenizer.scan().type, Token::TK_IDENTIFIER);
	EXPECT_EQ(tokenizer.scan().type, Token::TK_NEWLINE);
	EXPECT_EQ(tokenizer.scan().type, Token::TK_DEDENT);
}

TEST(VXScriptTokenizer, ContinuationLinesAreRecorded) {
	VXScriptTokenizerText tokenizer;
	tokenizer.set_source("a = 1 + \\\n 2 + \\\n 3\n");
	scan_all(tokenizer);
	ASSERT_EQ(tokenizer.get_continuation_lines().size(), 2);
	EXPECT_EQ(tokenizer.get_continuation_lines()[0], 2);
	EXPECT_EQ(tokenizer.get_continuation_lines()[1], 3);
}

TEST(VXScriptTokenizer, ManyContinuedLinesDoNotGrowTheStack) {
	String source = "a = ";
	for (int i = 0; i < 200000; i++) {
		source += "\\\n";
	}
	source += "1\n";
	EXPECT_EQ(dump(source), "id(a) = 1 NL");
}

TEST(VXScriptTokenizer, CodeCompletionCursor) {
	VXScriptTokenizerText tokenizer;
	tokenizer.set_source("foo.barbaz(1)\n");
	tokenizer.set_cursor_position(1, 7);
	EXPECT_EQ(tokenizer.get_cursor_line(), 1);
	EXPECT_FALSE(tokenizer.is_past_cursor());
	Token foo = tokenizer.scan();
	EXPECT_EQ(foo.cursor_place, VXScriptTokenizer::CURSOR_NONE);
	tokenizer.scan();
	Token bar = tokenizer.scan();
	EXPECT_EQ(bar.cursor_place, VXScriptTokenizer::CURSOR_MIDDLE);
	EXPECT_EQ(bar.cursor_position, 2);
	EXPECT_TRUE(tokenizer.is_past_cursor());

	tokenizer.set_source("ab cd\n");
	tokenizer.set_cursor_position(1, 3);
	Token ab = tokenizer.scan();
	EXPECT_EQ(ab.cursor_place, VXScriptTokenizer::CURSOR_END);
	tokenizer.set_cursor_position(1, 4);
	Token cd = tokenizer.scan();
	EXPECT_EQ(cd.cursor_place, VXScriptTokenizer::CURSOR_BEGIN);
	EXPECT_EQ(cd.cursor_position, 0);
}

TEST(VXScriptTokenizer, IndentCharNames) {
	EXPECT_EQ(str(VXScriptTokenizerText::get_indent_char_name(' ')), "space");
	EXPECT_EQ(str(VXScriptTokenizerText::get_indent_char_name('\t')), "tab");
	ErrorCapture errors;
	EXPECT_EQ(str(VXScriptTokenizerText::get_indent_char_name('\n')), "\\n");
	EXPECT_EQ(errors.count_reports(), 1u);
}

} // namespace
