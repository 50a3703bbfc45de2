#include "core/math/rect2i.h"

#include "tests/core/math/report_recorder.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

const char *NEGATIVE_TEXT = "Rect2i size is negative, this is not supported. Use Rect2i.abs() to get a Rect2i with a positive size.";

TEST(Rect2i, BasicQueries) {
	const Rect2i r(1, 2, 4, 6);
	EXPECT_EQ(r.get_end(), Vector2i(5, 8));
	EXPECT_EQ(r.get_center(), Vector2i(3, 5));
	EXPECT_EQ(r.get_area(), 24);
	EXPECT_TRUE(r.has_area());
	EXPECT_FALSE(Rect2i(0, 0, 0, 1).has_area());
	EXPECT_EQ(r.get_support(Vector2i(1, 0)), Vector2i(5, 2));
	// The halving truncates toward zero, and get_center checks nothing.
	ReportRecorder rec;
	EXPECT_EQ(Rect2i(0, 0, 3, -3).get_center(), Vector2i(1, -1));
	EXPECT_EQ(Rect2i(0, 0, -5, 5).get_center(), Vector2i(-2, 2));
	EXPECT_TRUE(rec.reports.empty());
}

TEST(Rect2i, OverlapMergeExpand) {
	const struct {
		Rect2i a, b;
		bool intersects;
		Rect2i intersection, merge;
	} cases[] = {
		{ Rect2i(0, 0, 1, 1), Rect2i(1, 0, 1, 1), false, Rect2i(), Rect2i(0, 0, 2, 1) },
		{ Rect2i(0, 0, 4, 4), Rect2i(2, 1, 4, 4), true, Rect2i(2, 1, 2, 3), Rect2i(0, 0, 6, 5) },
		{ Rect2i(0, 0, 1, 1), Rect2i(3, 4, 1, 1), false, Rect2i(), Rect2i(0, 0, 4, 5) },
		{ Rect2i(-5, -5, 10, 10), Rect2i(0, 0, 1, 1), true, Rect2i(0, 0, 1, 1), Rect2i(-5, -5, 10, 10) },
	};
	for (const auto &c : cases) {
		EXPECT_EQ(c.a.intersects(c.b), c.intersects);
		EXPECT_EQ(c.a.intersection(c.b), c.intersection);
		EXPECT_EQ(c.a.merge(c.b), c.merge);
	}
	// No extra unit at the end: the expanded point lies on the far edge.
	EXPECT_EQ(Rect2i(0, 0, 2, 2).expand(Vector2i(2, 2)), Rect2i(0, 0, 2, 2));
	EXPECT_FALSE(Rect2i(0, 0, 2, 2).expand(Vector2i(2, 2)).has_point(Vector2i(2, 2)));
	EXPECT_EQ(Rect2i(0, 0, 2, 2).expand(Vector2i(-1, 5)), Rect2i(-1, 0, 3, 5));
	EXPECT_TRUE(Rect2i(0, 0, 2, 2).encloses(Rect2i(0, 0, 2, 2)));
	EXPECT_FALSE(Rect2i(0, 0, 2, 2).encloses(Rect2i(1, 1, 2, 1)));
}

TEST(Rect2i, PointTestIsHalfOpen) {
	const Rect2i r(0, 0, 10, 10);
	const struct {
		Vector2i p;
		bool inside;
	} cases[] = {
		{ Vector2i(0, 0), true }, { Vector2i(9, 9), true }, { Vector2i(10, 5), false }, { Vector2i(5, 10), false }, { Vector2i(-1, 0), false },
	};
	for (const auto &c : cases) {
		EXPECT_EQ(r.has_point(c.p), c.inside) << c.p.x << ", " << c.p.y;
	}
}

TEST(Rect2i, GrowAndSides) {
	EXPECT_EQ(Rect2i(0, 0, 4, 4).grow(1), Rect2i(-1, -1, 6, 6));
	EXPECT_EQ(Rect2i(0, 0, 4, 4).grow_side(SIDE_TOP, 2), Rect2i(0, -2, 4, 6));
	EXPECT_EQ(Rect2i(0, 0, 4, 4).grow_side(SIDE_RIGHT, 2), Rect2i(0, 0, 6, 4));
	EXPECT_EQ(Rect2i(0, 0, 4, 4).grow_side(static_cast<Side>(7), 2), Rect2i(0, 0, 4, 4));
	EXPECT_EQ(Rect2i(0, 0, 4, 4).grow_individual(1, 2, 3, 4), Rect2i(-1, -2, 8, 10));
}

TEST(Rect2i, ExtremeValuesWrap) {
	// Sizes and sums wrap in 32 bits instead of overflowing.
	EXPECT_EQ(Rect2i(0, 0, 65536, 65536).get_area(), 0);
	EXPECT_EQ(Rect2i(0, 0, INT32_MAX, 2).get_area(), -2);
	EXPECT_EQ(Rect2i(0, 0, INT32_MAX, 1).grow(1).size, Vector2i(INT32_MIN + 1, 3));
	EXPECT_EQ(Rect2i(INT32_MIN, 0, 0, 0).grow(1).position.x, INT32_MAX);
	EXPECT_EQ(Rect2i(0, 0, INT32_MIN, 1).abs(), Rect2i(INT32_MIN, 0, INT32_MIN, 1));
	EXPECT_EQ(Rect2i(5, 5, -2, -3).abs(), Rect2i(3, 2, 2, 3));
	// A rectangle reaching past the integer range: its end wraps, so the
	// point beyond the wrap is outside.
	const Rect2i far(INT32_MAX - 1, 0, 4, 4);
	EXPECT_FALSE(far.has_point(Vector2i(INT32_MAX - 1, 1)));
}

TEST(Rect2i, NegativeSizeReports) {
	const Rect2i negative(0, 0, -2, 3);
	const struct {
		const char *function;
		void (*call)(const Rect2i &);
	} reporting[] = {
		{ "has_point", [](const Rect2i &r) { EXPECT_FALSE(r.has_point(Vector2i(-1, 1))); } },
		{ "intersects", [](const Rect2i &r) { (void)r.intersects(Rect2i(0, 0, 1, 1)); } },
		{ "intersects", [](const Rect2i &r) { (void)Rect2i(0, 0, 1, 1).intersection(r); } },
		{ "encloses", [](const Rect2i &r) { (void)r.encloses(r); } },
		{ "merge", [](const Rect2i &r) { (void)Rect2i().merge(r); } },
		{ "expand_to", [](const Rect2i &r) { (void)r.expand(Vector2i()); } },
	};
	for (const auto &c : reporting) {
		ReportRecorder rec;
		c.call(negative);
		ASSERT_EQ(rec.reports.size(), 1u) << c.function;
		EXPECT_EQ(rec.reports[0].function, c.function);
		EXPECT_EQ(rec.reports[0].error, NEGATIVE_TEXT);
		EXPECT_EQ(ReportRecorder::stem(rec.reports[0].file), "core/math/rect2i");
	}
	ReportRecorder rec;
	EXPECT_EQ(negative.abs(), Rect2i(-2, 0, 2, 3));
	EXPECT_TRUE(rec.reports.empty());
}

} // namespace
