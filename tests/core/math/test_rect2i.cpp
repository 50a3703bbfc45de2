#include "core/math/rect2i.h"

#include "tests/core/math/report_recorder.h"
#include "tests/core/math/vector_expect.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

const char *const NEGATIVE = "Rect2i size is negative, this is not supported. Use Rect2i.abs() to get a Rect2i with a positive size.";

TEST(Rect2i, Measures) {
	EXPECT_EQ(Rect2i(0, 0, 3, -3).get_center(), Vector2i(1, -1));
	EXPECT_EQ(Rect2i(1, 1, 4, 6).get_center(), Vector2i(3, 4));
	EXPECT_EQ(Rect2i(0, 0, 65536, 65537).get_area(), 65536); // Wraps.
	EXPECT_TRUE(Rect2i(0, 0, 1, 1).has_area());
	EXPECT_FALSE(Rect2i(0, 0, 0, 1).has_area());
	EXPECT_EQ(Rect2i(1, 2, 3, 4).get_support(Vector2i(1, 0)), Vector2i(4, 2));
	EXPECT_EQ(Rect2i(0, 0, -5, INT_MIN).abs(), Rect2i(-5, INT_MIN, 5, INT_MIN));
}

TEST(Rect2i, OverlapContainmentAndPoints) {
	ReportRecorder rec;
	EXPECT_FALSE(Rect2i(0, 0, 1, 1).intersects(Rect2i(1, 0, 1, 1)));
	EXPECT_TRUE(Rect2i(0, 0, 2, 2).intersects(Rect2i(1, 1, 1, 1)));
	EXPECT_EQ(Rect2i(0, 0, 1, 1).intersection(Rect2i(1, 0, 1, 1)), Rect2i());
	EXPECT_EQ(Rect2i(0, 0, 4, 4).intersection(Rect2i(2, -1, 4, 4)), Rect2i(2, 0, 2, 3));
	EXPECT_EQ(Rect2i(0, 0, 1, 1).merge(Rect2i(3, 4, 1, 1)), Rect2i(0, 0, 4, 5));
	EXPECT_TRUE(Rect2i(0, 0, 4, 4).encloses(Rect2i(0, 0, 4, 4)));
	EXPECT_FALSE(Rect2i(0, 0, 4, 4).encloses(Rect2i(1, 1, 4, 3)));
	EXPECT_TRUE(Rect2i(0, 0, 10, 10).has_point(Vector2i(0, 9)));
	EXPECT_FALSE(Rect2i(0, 0, 10, 10).has_point(Vector2i(10, 5)));
	// No extra unit at the far end.
	EXPECT_EQ(Rect2i(0, 0, 2, 2).expand(Vector2i(2, 2)), Rect2i(0, 0, 2, 2));
	EXPECT_EQ(Rect2i(0, 0, 1, 1).expand(Vector2i(-1, 3)), Rect2i(-1, 0, 2, 3));
	EXPECT_TRUE(rec.reports.empty());
}

TEST(Rect2i, TextForm) {
	EXPECT_EQ(text(Rect2i(0, -1, 3, 4)), "[P: (0, -1), S: (3, 4)]");
}

TEST(Rect2i, Growing) {
	EXPECT_EQ(Rect2i(0, 0, 4, 4).grow(1), Rect2i(-1, -1, 6, 6));
	EXPECT_EQ(Rect2i(0, 0, 4, 4).grow(INT_MAX), Rect2i(-INT_MAX, -INT_MAX, 2, 2)); // Wraps.
	EXPECT_EQ(Rect2i(0, 0, 4, 4).grow_individual(1, 2, 3, 4), Rect2i(-1, -2, 8, 10));
	EXPECT_EQ(Rect2i(0, 0, 4, 4).grow_side(SIDE_TOP, 2), Rect2i(0, -2, 4, 6));
	EXPECT_EQ(Rect2i(0, 0, 4, 4).grow_side(SIDE_RIGHT, 2), Rect2i(0, 0, 6, 4));
	EXPECT_EQ(Rect2i(0, 0, 4, 4).grow_side(Side(7), 2), Rect2i(0, 0, 4, 4));
}

TEST(Rect2i, NegativeSizesAreReportedOnceAndComputedWith) {
	const struct {
		const char *function;
		bool (*call)();
		bool result;
	} cases[] = {
		{ "has_point", [] { return Rect2i(0, 0, -2, 3).has_point(Vector2i(-1, 1)); }, false },
		{ "intersects", [] { return Rect2i(0, 0, 2, 2).intersects(Rect2i(1, 1, -1, 1)); }, false },
		{ "intersects", [] { return Rect2i(0, 0, -2, 2).intersection(Rect2i(0, 0, 1, 1)).has_area(); }, false },
		{ "encloses", [] { return Rect2i(0, 0, 2, 2).encloses(Rect2i(1, 1, -1, -1)); }, true },
		{ "merge", [] { return Rect2i(0, 0, -1, 2).merge(Rect2i(0, 0, 1, 1)).has_area(); }, true },
		{ "expand_to", [] { return Rect2i(0, 0, 1, -2).expand(Vector2i(3, 3)).has_area(); }, true },
	};
	for (const auto &c : cases) {
		ReportRecorder rec;
		EXPECT_EQ(c.call(), c.result) << c.function;
		ASSERT_EQ(rec.reports.size(), 1u) << c.function;
		EXPECT_EQ(rec.reports[0].function, c.function);
		EXPECT_EQ(rec.reports[0].error, NEGATIVE);
		EXPECT_EQ(ReportRecorder::stem(rec.reports[0].file), "core/math/rect2i");
	}
}

} // namespace
