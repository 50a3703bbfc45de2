#include "core/math/rect2.h"
#include "core/math/rect2i.h"
#include "core/math/transform_2d.h"

#include "tests/core/math/report_recorder.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

constexpr float NaNf = std::numeric_limits<float>::quiet_NaN();
constexpr float INFf = std::numeric_limits<float>::infinity();

const char *NEGATIVE_TEXT = "Rect2 size is negative, this is not supported. Use Rect2.abs() to get a Rect2 with a positive size.";

void expect_rect(const Rect2 &p_got, const Rect2 &p_want) {
	EXPECT_TRUE(p_got.is_same(p_want)) << "got (" << p_got.position.x << ", " << p_got.position.y << ", " << p_got.size.x << ", " << p_got.size.y
									   << ") want (" << p_want.position.x << ", " << p_want.position.y << ", " << p_want.size.x << ", " << p_want.size.y << ")";
}

TEST(Rect2, BasicQueries) {
	const Rect2 r(1, 2, 4, 6);
	EXPECT_EQ(r.get_end(), Vector2(5, 8));
	EXPECT_EQ(r.get_center(), Vector2(3, 5));
	EXPECT_EQ(r.get_area(), 24.0f);
	EXPECT_TRUE(r.has_area());
	EXPECT_FALSE(Rect2(0, 0, 0, 5).has_area());
	EXPECT_FALSE(Rect2(0, 0, 5, -1).has_area());
	EXPECT_EQ(r.get_support(Vector2(1, -1)), Vector2(5, 2));
	EXPECT_EQ(r.get_support(Vector2(0, 0)), Vector2(1, 2));
	EXPECT_EQ(r.get_support(Vector2(-1, 1)), Vector2(1, 8));
}

TEST(Rect2, OverlapTestsOpenAndClosed) {
	const struct {
		Rect2 a, b;
		bool open, closed;
		Rect2 intersection;
	} cases[] = {
		{ Rect2(0, 0, 1, 1), Rect2(1, 0, 1, 1), false, true, Rect2() }, // touching edge
		{ Rect2(0, 0, 1, 1), Rect2(1, 1, 1, 1), false, true, Rect2() }, // touching corner
		{ Rect2(0, 0, 2, 2), Rect2(1, 1, 2, 2), true, true, Rect2(1, 1, 1, 1) },
		{ Rect2(0, 0, 10, 10), Rect2(2, 3, 1, 1), true, true, Rect2(2, 3, 1, 1) },
		{ Rect2(0, 0, 1, 1), Rect2(2, 0, 1, 1), false, false, Rect2() },
		{ Rect2(0, 0, 1, 1), Rect2(0, -3, 1, 1), false, false, Rect2() },
	};
	for (const auto &c : cases) {
		EXPECT_EQ(c.a.intersects(c.b), c.open);
		EXPECT_EQ(c.b.intersects(c.a), c.open);
		EXPECT_EQ(c.a.intersects(c.b, true), c.closed);
		expect_rect(c.a.intersection(c.b), c.intersection);
	}
}

TEST(Rect2, MergeExpandGrow) {
	expect_rect(Rect2(0, 0, 1, 1).merge(Rect2(3, 4, 1, 1)), Rect2(0, 0, 4, 5));
	expect_rect(Rect2(0, 0, 1, 1).expand(Vector2(-1, 3)), Rect2(-1, 0, 2, 3));
	expect_rect(Rect2(0, 0, 1, 1).expand(Vector2(0.5f, 0.5f)), Rect2(0, 0, 1, 1));
	expect_rect(Rect2(1, 1, 2, 2).grow(1), Rect2(0, 0, 4, 4));
	expect_rect(Rect2(1, 1, 2, 2).grow(-2), Rect2(3, 3, -2, -2));
	expect_rect(Rect2(0, 0, 4, 4).grow_individual(1, 2, 3, 4), Rect2(-1, -2, 8, 10));

	const struct {
		int side;
		Rect2 result;
	} sides[] = {
		{ SIDE_LEFT, Rect2(-2, 0, 6, 4) },
		{ SIDE_TOP, Rect2(0, -2, 4, 6) },
		{ SIDE_RIGHT, Rect2(0, 0, 6, 4) },
		{ SIDE_BOTTOM, Rect2(0, 0, 4, 6) },
		{ 7, Rect2(0, 0, 4, 4) },
		{ -1, Rect2(0, 0, 4, 4) },
	};
	for (const auto &s : sides) {
		expect_rect(Rect2(0, 0, 4, 4).grow_side(static_cast<Side>(s.side), 2), s.result);
	}
}

TEST(Rect2, PointTestsAreHalfOpen) {
	const Rect2 r(0, 0, 10, 10);
	const struct {
		Vector2 point;
		bool inside;
	} cases[] = {
		{ Vector2(0, 0), true },
		{ Vector2(9.999f, 9.999f), true },
		{ Vector2(10, 5), false },
		{ Vector2(5, 10), false },
		{ Vector2(-0.001f, 5), false },
		{ Vector2(NaNf, 5), true }, // NaN fails every rejecting comparison
	};
	for (const auto &c : cases) {
		EXPECT_EQ(r.has_point(c.point), c.inside) << c.point.x << ", " << c.point.y;
	}
	EXPECT_TRUE(r.encloses(r));
	EXPECT_TRUE(r.encloses(Rect2(0, 0, 10, 0)));
	EXPECT_FALSE(r.encloses(Rect2(5, 5, 6, 1)));
}

TEST(Rect2, NegativeSizeIsReportedOnceAndComputedWith) {
	const Rect2 negative(0, 0, -2, 3);
	{
		ReportRecorder rec;
		EXPECT_FALSE(negative.has_point(Vector2(-1, 1)));
		ASSERT_EQ(rec.reports.size(), 1u);
		EXPECT_EQ(rec.reports[0].error, NEGATIVE_TEXT);
		EXPECT_EQ(rec.reports[0].function, "has_point");
		EXPECT_EQ(ReportRecorder::stem(rec.reports[0].file), "core/math/rect2");
	}
	const struct {
		const char *function;
		void (*call)(const Rect2 &);
	} reporting[] = {
		{ "intersects", [](const Rect2 &r) { (void)r.intersects(Rect2(0, 0, 1, 1)); } },
		{ "intersects", [](const Rect2 &r) { (void)Rect2(0, 0, 1, 1).intersects(r, true); } },
		{ "intersects", [](const Rect2 &r) { (void)r.intersection(Rect2(0, 0, 1, 1)); } },
		{ "encloses", [](const Rect2 &r) { (void)Rect2(0, 0, 1, 1).encloses(r); } },
		{ "merge", [](const Rect2 &r) { (void)r.merge(r); } },
		{ "expand_to", [](const Rect2 &r) { (void)r.expand(Vector2()); } },
		{ "intersects_segment", [](const Rect2 &r) { (void)r.intersects_segment(Vector2(), Vector2(1, 1)); } },
		{ "intersects_transformed", [](const Rect2 &r) { (void)Rect2(0, 0, 1, 1).intersects_transformed(Transform2D(), r); } },
	};
	for (const auto &c : reporting) {
		ReportRecorder rec;
		c.call(negative);
		ASSERT_EQ(rec.reports.size(), 1u) << c.function;
		EXPECT_EQ(rec.reports[0].function, c.function);
		EXPECT_EQ(rec.reports[0].error, NEGATIVE_TEXT);
	}
	// Neither abs(), nor the arithmetic, nor a NaN size reports.
	ReportRecorder rec;
	expect_rect(negative.abs(), Rect2(-2, 0, 2, 3));
	expect_rect(Rect2(5, 5, -2, -3).abs(), Rect2(3, 2, 2, 3));
	(void)negative.get_area();
	(void)negative.grow(1);
	(void)Rect2(0, 0, NaNf, 1).has_point(Vector2());
	EXPECT_TRUE(rec.reports.empty());
}

TEST(Rect2, ComparisonsWithNaN) {
	const Rect2 a(0, NaNf, 1, 1);
	EXPECT_TRUE(a != a);
	EXPECT_FALSE(a == a);
	EXPECT_TRUE(a.is_same(a));
	EXPECT_FALSE(a.is_same(Rect2(0, 0, 1, 1)));
	EXPECT_TRUE(Rect2(0, 0, 1, 1).is_equal_approx(Rect2(0.000001f, 0, 1, 1.000001f)));
	EXPECT_FALSE(Rect2(0, 0, 1, 1).is_equal_approx(Rect2(0.001f, 0, 1, 1)));
	EXPECT_TRUE(Rect2(0, 0, 1, 1).is_finite());
	EXPECT_FALSE(a.is_finite());
	EXPECT_FALSE(Rect2(0, 0, INFf, 1).is_finite());
}

TEST(Rect2, IntersectsSegment) {
	const Rect2 r(0, 0, 10, 10);
	const struct {
		Vector2 from, to;
		bool hit;
		Vector2 pos, normal;
	} cases[] = {
		{ Vector2(-5, 5), Vector2(5, 5), true, Vector2(0, 5), Vector2(-1, 0) },
		{ Vector2(5, 5), Vector2(20, 5), true, Vector2(5, 5), Vector2(0, 0) }, // starts inside
		{ Vector2(-5, -5), Vector2(-1, 20), false, Vector2(), Vector2() },
		{ Vector2(15, 5), Vector2(5, 5), true, Vector2(10, 5), Vector2(1, 0) },
		{ Vector2(5, 20), Vector2(5, -20), true, Vector2(5, 10), Vector2(0, 1) },
		{ Vector2(5, -20), Vector2(5, -1), false, Vector2(), Vector2() }, // stops short
		{ Vector2(3, 3), Vector2(3, 3), true, Vector2(3, 3), Vector2(0, 0) }, // zero length inside
		{ Vector2(-1, 3), Vector2(-1, 3), false, Vector2(), Vector2() },
	};
	for (const auto &c : cases) {
		Vector2 pos(99, 99), normal(99, 99);
		EXPECT_EQ(r.intersects_segment(c.from, c.to, &pos, &normal), c.hit) << c.from.x << "," << c.from.y;
		if (c.hit) {
			EXPECT_TRUE(pos.is_equal_approx(c.pos)) << pos.x << "," << pos.y;
			EXPECT_EQ(normal, c.normal);
		} else {
			EXPECT_EQ(pos, Vector2(99, 99)); // outputs untouched on a miss
		}
	}
	EXPECT_TRUE(r.intersects_segment(Vector2(-5, 5), Vector2(5, 5)));
}

TEST(Rect2, IntersectsTransformed) {
	const Rect2 r(0, 0, 10, 10);
	const struct {
		Transform2D xform;
		Rect2 other;
		bool hit;
	} cases[] = {
		{ Transform2D(), Rect2(10, 0, 5, 5), false }, // touching edge
		{ Transform2D(), Rect2(9, 0, 5, 5), true },
		{ Transform2D(), Rect2(2, 2, 1, 1), true }, // inside
		{ Transform2D(), Rect2(-5, -5, 30, 30), true }, // around
		{ Transform2D(0, Vector2(20, 0)), Rect2(0, 0, 5, 5), false },
		{ Transform2D(0, Vector2(8, 8)), Rect2(0, 0, 5, 5), true },
		// A diamond (a square turned by 45 degrees) beside the corner (10, 10):
		// it reaches left of x = 10 and below y = 10, so only the transform's
		// diagonal axes separate it.
		{ Transform2D(static_cast<real_t>(Math_PI / 4), Vector2(11.2f, 9.2f)), Rect2(0, 0, 2.828427f, 2.828427f), false },
		{ Transform2D(static_cast<real_t>(Math_PI / 4), Vector2(10.5f, 8.5f)), Rect2(0, 0, 2.828427f, 2.828427f), true },
		{ Transform2D().scaled(Vector2(2, 2)), Rect2(4, 4, 1, 1), true },
		{ Transform2D().scaled(Vector2(2, 2)), Rect2(5, 0, 1, 1), false },
	};
	for (size_t i = 0; i < std::size(cases); i++) {
		EXPECT_EQ(r.intersects_transformed(cases[i].xform, cases[i].other), cases[i].hit) << "case " << i;
	}
}

TEST(Rect2, ConversionToRect2iTruncates) {
	const Rect2i ri = Rect2(1.9f, -1.9f, 2.5f, -0.5f);
	EXPECT_EQ(ri, Rect2i(1, -1, 2, 0));
	const Rect2i bad = Rect2(NaNf, 3e10f, 0, 0);
	EXPECT_EQ(bad.position, Vector2i(INT32_MIN, INT32_MIN));
	const Rect2 back = Rect2i(-3, 4, 5, 6);
	expect_rect(back, Rect2(-3, 4, 5, 6));
}

} // namespace
