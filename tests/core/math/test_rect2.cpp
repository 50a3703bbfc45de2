#include "core/math/rect2.h"
#include "core/math/rect2i.h"
#include "core/math/transform_2d.h"

#include "tests/core/math/report_recorder.h"
#include "tests/core/math/vector_expect.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
constexpr float INF = std::numeric_limits<float>::infinity();

const char *const NEGATIVE = "Rect2 size is negative, this is not supported. Use Rect2.abs() to get a Rect2 with a positive size.";

// (position.x, position.y, size.x, size.y), compared bit for bit.
struct RectComponents {
	float c[4];
	float operator[](int i) const { return c[i]; }
};
RectComponents parts(const Rect2 &p_r) {
	return { { p_r.position.x, p_r.position.y, p_r.size.x, p_r.size.y } };
}
#define EXPECT_RECT(m_r, m_x, m_y, m_w, m_h) EXPECT_VEC4(parts(m_r), m_x, m_y, m_w, m_h)

TEST(Rect2, Measures) {
	const Rect2 r(1, 2, 4, 6);
	EXPECT_VEC2(r.get_center(), 3, 5);
	EXPECT_EQ(r.get_area(), 24.0f);
	EXPECT_TRUE(r.has_area());
	EXPECT_FALSE(Rect2(0, 0, 0, 5).has_area());
	EXPECT_FALSE(Rect2(0, 0, NaN, 5).has_area());
	EXPECT_VEC2(r.get_support(Vector2(1, -1)), 5, 2);
	EXPECT_VEC2(r.get_support(Vector2(0, 0)), 1, 2);
	EXPECT_VEC2(r.get_support(Vector2(-0.0f, 3)), 1, 8);
	EXPECT_TRUE(Rect2(0, 0, 1, 1) != Rect2(0, 0, 1, 2));
	EXPECT_TRUE(Rect2(0, 0, NaN, 1) != Rect2(0, 0, NaN, 1));
	EXPECT_TRUE(Rect2(0, 0, 1, 1) == Rect2(Vector2(0, 0), Vector2(1, 1)));
}

TEST(Rect2, OverlapAndIntersection) {
	ReportRecorder rec;
	const Rect2 a(0, 0, 1, 1), b(1, 0, 1, 1);
	EXPECT_FALSE(a.intersects(b));
	EXPECT_TRUE(a.intersects(b, true));
	EXPECT_FALSE(a.intersects(Rect2(1.5f, 0, 1, 1), true));
	EXPECT_RECT(a.intersection(b), 0, 0, 0, 0);
	EXPECT_TRUE(a.intersects(Rect2(0.5f, 0.5f, 1, 1)));
	EXPECT_RECT(a.intersection(Rect2(0.5f, -0.5f, 1, 1)), 0.5f, 0, 0.5f, 0.5f);
	EXPECT_RECT(Rect2(0, 0, 10, 10).intersection(Rect2(2, 3, 4, 5)), 2, 3, 4, 5);
	EXPECT_RECT(Rect2(0, 0, 1, 1).merge(Rect2(3, 4, 1, 1)), 0, 0, 4, 5);
	EXPECT_TRUE(Rect2(0, 0, 4, 4).encloses(Rect2(0, 0, 4, 4)));
	EXPECT_TRUE(Rect2(0, 0, 4, 4).encloses(Rect2(1, 1, 3, 3)));
	EXPECT_FALSE(Rect2(0, 0, 4, 4).encloses(Rect2(1, 1, 3.5f, 3)));
	EXPECT_TRUE(rec.reports.empty());
}

TEST(Rect2, PointTestsAndGrowing) {
	const Rect2 r(0, 0, 10, 10);
	EXPECT_FALSE(r.has_point(Vector2(10, 5)));
	EXPECT_FALSE(r.has_point(Vector2(5, 10)));
	EXPECT_TRUE(r.has_point(Vector2(0, 0)));
	EXPECT_TRUE(r.has_point(Vector2(9.999f, 9.999f)));
	EXPECT_FALSE(r.has_point(Vector2(-0.001f, 5)));

	EXPECT_RECT(Rect2(0, 0, 1, 1).expand(Vector2(-1, 3)), -1, 0, 2, 3);
	EXPECT_RECT(Rect2(0, 0, 1, 1).expand(Vector2(0.5f, 0.5f)), 0, 0, 1, 1);
	EXPECT_RECT(Rect2(0, 0, 4, 4).grow(1), -1, -1, 6, 6);
	EXPECT_RECT(Rect2(0, 0, 4, 4).grow(-3), 3, 3, -2, -2);
	EXPECT_RECT(Rect2(0, 0, 4, 4).grow_individual(1, 2, 3, 4), -1, -2, 8, 10);
	const struct {
		int side;
		float x, y, w, h;
	} sides[] = {
		{ SIDE_LEFT, -2, 0, 6, 4 },
		{ SIDE_TOP, 0, -2, 4, 6 },
		{ SIDE_RIGHT, 0, 0, 6, 4 },
		{ SIDE_BOTTOM, 0, 0, 4, 6 },
		{ 7, 0, 0, 4, 4 },
		{ -1, 0, 0, 4, 4 },
	};
	for (const auto &s : sides) {
		EXPECT_RECT(Rect2(0, 0, 4, 4).grow_side(Side(s.side), 2), s.x, s.y, s.w, s.h) << s.side;
	}
	EXPECT_RECT(Rect2(0, 0, -2, 3).abs(), -2, 0, 2, 3);
	EXPECT_RECT(Rect2(5, 5, -0.0f, -1).abs(), 5, 4, 0, 1);
}

TEST(Rect2, NegativeSizesAreReportedOnceAndComputedWith) {
	const struct {
		const char *function;
		bool (*call)();
		bool result;
	} cases[] = {
		{ "has_point", [] { return Rect2(0, 0, -2, 3).has_point(Vector2(-1, 1)); }, false },
		{ "intersects", [] { return Rect2(0, 0, 2, 2).intersects(Rect2(1, 1, -1, 1)); }, false },
		{ "intersects", [] { return Rect2(0, 0, -2, 2).intersection(Rect2(0, 0, 1, 1)).has_area(); }, false },
		{ "encloses", [] { return Rect2(0, 0, 2, 2).encloses(Rect2(1, 1, -1, -1)); }, true },
		{ "merge", [] { return Rect2(0, 0, -1, 2).merge(Rect2(0, 0, 1, 1)).has_area(); }, true },
		{ "expand_to", [] { return Rect2(0, 0, 1, -2).expand(Vector2(3, 3)).has_area(); }, true },
		{ "intersects_segment", [] { return Rect2(0, 0, -1, 1).intersects_segment(Vector2(-5, 0.5f), Vector2(5, 0.5f)); }, false },
	};
	for (const auto &c : cases) {
		ReportRecorder rec;
		EXPECT_EQ(c.call(), c.result) << c.function;
		ASSERT_EQ(rec.reports.size(), 1u) << c.function;
		EXPECT_EQ(rec.reports[0].function, c.function);
		EXPECT_EQ(rec.reports[0].error, NEGATIVE);
		EXPECT_EQ(rec.reports[0].message, "");
		EXPECT_EQ(ReportRecorder::stem(rec.reports[0].file), "core/math/rect2");
	}
	// abs() and the other measures do not check.
	ReportRecorder rec;
	(void)Rect2(0, 0, -2, 3).abs();
	(void)Rect2(0, 0, -2, 3).get_center();
	(void)Rect2(0, 0, -2, 3).grow(1);
	EXPECT_TRUE(rec.reports.empty());
}

TEST(Rect2, SegmentIntersection) {
	const Rect2 r(0, 0, 10, 10);
	Vector2 pos(99, 99), normal(99, 99);
	EXPECT_TRUE(r.intersects_segment(Vector2(-5, 5), Vector2(5, 5), &pos, &normal));
	EXPECT_VEC2(pos, 0, 5);
	EXPECT_VEC2(normal, -1, 0);
	EXPECT_TRUE(r.intersects_segment(Vector2(5, 5), Vector2(20, 5), &pos, &normal));
	EXPECT_VEC2(pos, 5, 5);
	EXPECT_VEC2(normal, 0, 0);
	EXPECT_FALSE(r.intersects_segment(Vector2(-5, -5), Vector2(-1, 20)));
	// Entering through the top from above, travelling down.
	EXPECT_TRUE(r.intersects_segment(Vector2(4, 20), Vector2(4, 0), &pos, &normal));
	EXPECT_VEC2(pos, 4, 10);
	EXPECT_VEC2(normal, 0, 1);
	// Missing the corner diagonally.
	EXPECT_FALSE(r.intersects_segment(Vector2(-2, 9), Vector2(2, 13)));
	// Touching the corner is a hit.
	EXPECT_TRUE(r.intersects_segment(Vector2(-1, 9), Vector2(3, 13)));
	// Outputs are optional.
	EXPECT_TRUE(r.intersects_segment(Vector2(-5, 5), Vector2(5, 5)));
}

TEST(Rect2, TextForm) {
	EXPECT_EQ(text(Rect2(0, -1.5f, 1, 2)), "[P: (0.0, -1.5), S: (1.0, 2.0)]");
}

TEST(Rect2, ComparisonsAndConversion) {
	EXPECT_TRUE(Rect2(100001, 0, 1, 1).is_equal_approx(Rect2(100000, 0, 1, 1)));
	EXPECT_FALSE(Rect2(100000, 0, 1, 1).is_equal_approx(Rect2(100001, 0, 1, 1)));
	EXPECT_FALSE(Rect2(0, 0, NaN, 1).is_equal_approx(Rect2(0, 0, NaN, 1)));
	EXPECT_TRUE(Rect2(0, 0, NaN, 1).is_same(Rect2(0, 0, NaN, 1)));
	EXPECT_FALSE(Rect2(0, 0, INF, 1).is_finite());
	EXPECT_TRUE(Rect2(0, 0, 1, 1).is_finite());
	EXPECT_EQ(Rect2i(Rect2(1.9f, -1.9f, 2.5f, 0.5f)), Rect2i(1, -1, 2, 0));
	const Rect2 back = Rect2i(1, -2, 3, 4);
	EXPECT_RECT(back, 1, -2, 3, 4);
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
		{ Transform2D(), Rect2(2, 2, 1, 1), true },		// inside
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
	ReportRecorder rec;
	EXPECT_FALSE(r.intersects_transformed(Transform2D(), Rect2(20, 20, -1, 1)));
	ASSERT_EQ(rec.reports.size(), 1u);
	EXPECT_EQ(rec.reports[0].function, "intersects_transformed");
	EXPECT_EQ(ReportRecorder::stem(rec.reports[0].file), "core/math/rect2");
}

} // namespace
