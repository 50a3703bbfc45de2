#include "servers/text/text_server.h"
#include "tests/servers/text/fake_text_server.h"

#include "core/math/vector3i.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr int A = TextServer::DIRECTION_AUTO;
constexpr int L = TextServer::DIRECTION_LTR;
constexpr int I = TextServer::DIRECTION_INHERITED;

std::vector<std::vector<int>> ranges(const Array &p_array) {
	std::vector<std::vector<int>> out;
	for (int64_t i = 0; i < p_array.size(); i++) {
		const Vector3i v = p_array[i];
		out.push_back({ v.x, v.y, v.z });
	}
	return out;
}

TEST(TextServerStructured, Parsers) {
	FakeTextServer ts;
	struct Case {
		TextServer::StructuredTextParser parser;
		const char32_t *text;
		std::vector<std::vector<int>> expected;
	};
	const Case cases[] = {
		{ TextServer::STRUCTURED_TEXT_URI, U"a/b", { { 0, 1, A }, { 1, 2, L }, { 2, 3, A } } },
		{ TextServer::STRUCTURED_TEXT_URI, U"/a", { { 0, 1, L }, { 1, 2, A } } },
		{ TextServer::STRUCTURED_TEXT_FILE, U"c:\\x", { { 0, 1, A }, { 1, 2, L }, { 2, 3, L }, { 3, 4, A } } },
		{ TextServer::STRUCTURED_TEXT_EMAIL, U"a.b@c.d", { { 0, 3, A }, { 3, 4, L }, { 4, 5, A }, { 5, 6, L }, { 6, 7, A } } },
		{ TextServer::STRUCTURED_TEXT_EMAIL, U"@c", { { 0, 0, A }, { 0, 1, L }, { 1, 2, A } } },
		{ TextServer::STRUCTURED_TEXT_VXSCRIPT, U"x = \"y\" # c", { { 0, 1, A }, { 1, 4, A }, { 4, 5, L }, { 5, 6, A }, { 6, 7, L }, { 7, 8, A }, { 8, 11, A } } },
		{ TextServer::STRUCTURED_TEXT_VXSCRIPT, U"a\"b\"", { { 0, 1, A }, { 1, 2, A }, { 2, 3, A }, { 3, 4, A } } },
		{ TextServer::STRUCTURED_TEXT_VXSCRIPT, U"= 'ab", { { 0, 2, A }, { 2, 3, L }, { 3, 5, A } } },
		{ TextServer::STRUCTURED_TEXT_URI, U"", {} },
		{ TextServer::STRUCTURED_TEXT_DEFAULT, U"", { { 0, 0, I } } },
		{ TextServer::STRUCTURED_TEXT_CUSTOM, U"abc", { { 0, 3, I } } },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(ranges(ts.parse_structured_text(c.parser, Array(), String(c.text))), c.expected) << String(c.text).utf8().get_data();
	}
}

TEST(TextServerStructured, ListSeparatorsOfAnyLength) {
	FakeTextServer ts;
	Array comma;
	comma.push_back(",");
	EXPECT_EQ(ranges(ts.parse_structured_text(TextServer::STRUCTURED_TEXT_LIST, comma, "a,bb")), (std::vector<std::vector<int>>{ { 0, 1, I }, { 1, 2, I }, { 2, 4, I } }));
	// Two-character separators cover both characters; nothing lies past the end.
	Array arrow;
	arrow.push_back("->");
	EXPECT_EQ(ranges(ts.parse_structured_text(TextServer::STRUCTURED_TEXT_LIST, arrow, "a->bc->d")), (std::vector<std::vector<int>>{ { 0, 1, I }, { 1, 3, I }, { 3, 5, I }, { 5, 7, I }, { 7, 8, I } }));
	EXPECT_TRUE(ts.parse_structured_text(TextServer::STRUCTURED_TEXT_LIST, comma, "").is_empty());
	Array two;
	two.push_back(",");
	two.push_back(";");
	EXPECT_TRUE(ts.parse_structured_text(TextServer::STRUCTURED_TEXT_LIST, two, "a,b").is_empty());
	Array number;
	number.push_back(1);
	EXPECT_TRUE(ts.parse_structured_text(TextServer::STRUCTURED_TEXT_LIST, number, "a,b").is_empty());
}

TEST(TextServerStructured, GlyphDump) {
	FakeTextServer ts;
	ts.set_text("a ");
	ts.glyphs[0].flags = TextServer::GRAPHEME_IS_VALID | TextServer::GRAPHEME_IS_SPACE;
	ts.glyphs[1].flags = TextServer::GRAPHEME_IS_SOFT_HYPHEN;
	TestOS::get()->take_out();
	ts.print_shaped_text_glyphs(RID());
	std::vector<std::string> out = TestOS::get()->take_out();
	ASSERT_EQ(out.size(), 3u);
	EXPECT_EQ(out[0], "0: range: 0-2 glyps: 2 trim: -1 ellipsis: -1");
	EXPECT_NE(out[1].find("flags:vw"), std::string::npos) << out[1];
	EXPECT_NE(out[2].find("flags:h"), std::string::npos) << out[2];
}

} // namespace
