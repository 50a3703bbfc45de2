#include "servers/text/text_server.h"

#include "core/object/class_db.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

namespace {

TEST(TextServerGlyph, DefaultsMatchTheNativeStructure) {
	Glyph g;
	EXPECT_EQ(g.start, -1);
	EXPECT_EQ(g.end, -1);
	EXPECT_EQ(g.count, 0);
	EXPECT_EQ(g.repeat, 1);
	EXPECT_EQ(g.flags, 0);
	EXPECT_EQ(g.advance, 0.f);
	EXPECT_FALSE(g.font_rid.is_valid());
	EXPECT_EQ(g.index, 0);
	EXPECT_EQ(g.span_index, -1);
}

TEST(TextServerGlyph, OrderPutsTheGraphemeHeadFirst) {
	Glyph head, tail;
	head.start = tail.start = 3;
	head.count = 2;
	tail.count = 0;
	EXPECT_TRUE(head < tail);
	EXPECT_FALSE(tail < head);
	EXPECT_TRUE(tail > head);

	// Equal start and count: less both ways unless the other one is virtual.
	Glyph a, b;
	a.start = b.start = 1;
	EXPECT_TRUE(a < b);
	EXPECT_TRUE(b < a);
	b.flags = TextServer::GRAPHEME_IS_VIRTUAL;
	EXPECT_FALSE(a < b);
	EXPECT_TRUE(a > b);

	Glyph far;
	far.start = 9;
	EXPECT_TRUE(a < far);
	EXPECT_TRUE(far > a);
	// Equality ignores the count and the flags.
	EXPECT_TRUE(a == b);
	b.index = 5;
	EXPECT_TRUE(a != b);
}

TEST(TextServerEnums, OverrunBehaviourToFlags) {
	struct Case {
		int behavior;
		int64_t flags;
	};
	for (Case c : { Case{ 0, 0 }, Case{ 1, 1 }, Case{ 2, 3 }, Case{ 3, 5 }, Case{ 4, 7 }, Case{ 5, 37 }, Case{ 6, 39 }, Case{ 7, 0 }, Case{ -1, 0 } }) {
		EXPECT_EQ(TextServer::overrun_behavior_to_flags(TextServer::OverrunBehavior(c.behavior)), c.flags) << c.behavior;
	}
}

TEST(TextServerEnums, RegisteredUnderTheirShortNames) {
	TextServer::initialize_class();
	bool valid = false;
	EXPECT_EQ(ClassDB::get_integer_constant("TextServer", "GRAPHEME_IS_SOFT_HYPHEN", &valid), 8192);
	EXPECT_TRUE(valid);
	EXPECT_EQ(ClassDB::get_integer_constant_enum("TextServer", "CONTOUR_CURVE_TAG_ON"), StringName("ContourPointTag"));
	EXPECT_TRUE(ClassDB::is_enum_bitfield("TextServer", "LineBreakFlag"));
	EXPECT_FALSE(ClassDB::is_enum_bitfield("TextServer", "Direction"));
	List<StringName> constants;
	ClassDB::get_enum_constants("TextServer", "ContourPointTag", &constants);
	ASSERT_EQ(constants.size(), 3);
	EXPECT_EQ(constants.front()->get(), StringName("CONTOUR_CURVE_TAG_ON"));
	EXPECT_EQ(ClassDB::get_integer_constant("TextServer", "SPACING_MAX"), 4);
}

} // namespace
