#include "core/math/aabb.h"
#include "core/string/ustring.h"

#include "tests/core/math/report_recorder.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

constexpr float NaNf = std::numeric_limits<float>::quiet_NaN();
constexpr float INFf = std::numeric_limits<float>::infinity();

const char *NEGATIVE_TEXT = "AABB size is negative, this is not supported. Use AABB.abs() to get an AABB with a positive size.";

AABB box(float p_px, float p_py, float p_pz, float p_sx, float p_sy, float p_sz) {
	return AABB(Vector3(p_px, p_py, p_pz), Vector3(p_sx, p_sy, p_sz));
}

::testing::AssertionResult same(const AABB &p_got, const AABB &p_want) {
	if (p_got.is_same(p_want)) {
		return ::testing::AssertionSuccess();
	}
	return ::testing::AssertionFailure() << "got (" << p_got.position.x << ", " << p_got.position.y << ", " << p_got.position.z << ", " << p_got.size.x << ", " << p_got.size.y << ", " << p_got.size.z << ")";
}

TEST(AABB, VolumeSurfaceCentre) {
	EXPECT_EQ(box(0, 0, 0, 2, 3, 4).get_volume(), 24.0f);
	EXPECT_EQ(box(0, 0, 0, -2, 3, 4).get_volume(), -24.0f);
	EXPECT_TRUE(box(0, 0, 0, 1, 1, 1).has_volume());
	EXPECT_FALSE(box(0, 0, 0, 1, 0, 1).has_volume());
	EXPECT_TRUE(box(0, 0, 0, 1, 0, 0).has_surface());
	EXPECT_FALSE(box(0, 0, 0, 0, 0, 0).has_surface());
	EXPECT_FALSE(box(0, 0, 0, -1, -1, -1).has_surface());
	EXPECT_EQ(box(1, 2, 3, 2, 4, 6).get_center(), Vector3(2, 4, 6));
	EXPECT_EQ(box(1, 2, 3, 2, 4, 6).get_end(), Vector3(3, 6, 9));
	EXPECT_TRUE(same(box(1, 1, 1, -2, 3, -4).abs(), box(-1, 1, -3, 2, 3, 4)));
	EXPECT_TRUE(same(box(0, 0, 0, 1, 1, 1).grow(1), box(-1, -1, -1, 3, 3, 3)));
	EXPECT_TRUE(same(box(0, 0, 0, 1, 1, 1).grow(-1), box(1, 1, 1, -1, -1, -1)));
}

TEST(AABB, TouchingBoxes) {
	const AABB a = box(0, 0, 0, 1, 1, 1);
	const AABB b = box(1, 0, 0, 1, 1, 1);
	EXPECT_FALSE(a.intersects(b));
	EXPECT_FALSE(b.intersects(a));
	EXPECT_TRUE(same(a.intersection(b), box(1, 0, 0, 0, 1, 1))); // zero thickness, not the zero box
	EXPECT_TRUE(same(a.merge(b), box(0, 0, 0, 2, 1, 1)));
	EXPECT_TRUE(a.encloses(a));
	EXPECT_TRUE(a.has_point(Vector3(1, 1, 1)));
}

TEST(AABB, IntersectionAndMerge) {
	const struct {
		AABB a, b;
		bool intersects;
		AABB intersection, merge;
	} cases[] = {
		{ box(0, 0, 0, 2, 2, 2), box(1, 1, 1, 2, 2, 2), true, box(1, 1, 1, 1, 1, 1), box(0, 0, 0, 3, 3, 3) },
		{ box(0, 0, 0, 1, 1, 1), box(2, 0, 0, 1, 1, 1), false, AABB(), box(0, 0, 0, 3, 1, 1) },
		{ box(0, 0, 0, 1, 1, 1), box(0, 0, -3, 1, 1, 1), false, AABB(), box(0, 0, -3, 1, 1, 4) },
		{ box(0, 0, 0, 10, 10, 10), box(2, 3, 4, 1, 1, 1), true, box(2, 3, 4, 1, 1, 1), box(0, 0, 0, 10, 10, 10) },
		// The zero box is not special: merging with it reaches the origin.
		{ AABB(), box(5, 5, 5, 1, 1, 1), false, AABB(), box(0, 0, 0, 6, 6, 6) },
	};
	for (const auto &c : cases) {
		EXPECT_EQ(c.a.intersects(c.b), c.intersects);
		EXPECT_TRUE(same(c.a.intersection(c.b), c.intersection));
		EXPECT_TRUE(same(c.a.merge(c.b), c.merge));
	}
	AABB e = box(0, 0, 0, 1, 1, 1);
	e.expand_to(Vector3(-1, 2, 0.5f));
	EXPECT_TRUE(same(e, box(-1, 0, 0, 2, 2, 1)));
	EXPECT_TRUE(same(box(0, 0, 0, 1, 1, 1).expand(Vector3(0.5f, 0.5f, 0.5f)), box(0, 0, 0, 1, 1, 1)));
}

TEST(AABB, PointAndContainment) {
	const AABB a = box(0, 0, 0, 10, 10, 10);
	const struct {
		Vector3 p;
		bool inside;
	} cases[] = {
		{ Vector3(0, 0, 0), true },
		{ Vector3(10, 10, 10), true },
		{ Vector3(5, 5, 10.001f), false },
		{ Vector3(-0.001f, 5, 5), false },
	};
	for (const auto &c : cases) {
		EXPECT_EQ(a.has_point(c.p), c.inside);
	}
	EXPECT_TRUE(a.encloses(box(0, 0, 0, 10, 5, 10)));
	EXPECT_FALSE(a.encloses(box(5, 5, 5, 6, 1, 1)));
}

TEST(AABB, AxesAndTies) {
	const struct {
		Vector3 size;
		int longest;
		int shortest;
	} cases[] = {
		{ Vector3(2, 2, 1), 0, 2 },
		{ Vector3(1, 1, 1), 0, 0 },
		{ Vector3(1, 2, 2), 1, 0 },
		{ Vector3(3, 1, 1), 0, 1 },
		{ Vector3(1, 1, 3), 2, 0 },
		{ Vector3(2, 1, 2), 0, 1 },
	};
	const Vector3 unit[3] = { Vector3(1, 0, 0), Vector3(0, 1, 0), Vector3(0, 0, 1) };
	for (const auto &c : cases) {
		const AABB a(Vector3(), c.size);
		EXPECT_EQ(a.get_longest_axis_index(), c.longest) << c.size.x << c.size.y << c.size.z;
		EXPECT_EQ(a.get_shortest_axis_index(), c.shortest) << c.size.x << c.size.y << c.size.z;
		EXPECT_EQ(a.get_longest_axis(), unit[c.longest]);
		EXPECT_EQ(a.get_shortest_axis(), unit[c.shortest]);
		EXPECT_EQ(a.get_longest_axis_size(), c.size[c.longest]);
		EXPECT_EQ(a.get_shortest_axis_size(), c.size[c.shortest]);
	}
}

TEST(AABB, CornersEdgesSupport) {
	const AABB a = box(1, 2, 3, 10, 20, 30);
	const Vector3 p = a.position;
	const Vector3 e = a.get_end();
	const Vector3 corners[8] = {
		Vector3(p.x, p.y, p.z), Vector3(p.x, p.y, e.z), Vector3(p.x, e.y, p.z), Vector3(p.x, e.y, e.z),
		Vector3(e.x, p.y, p.z), Vector3(e.x, p.y, e.z), Vector3(e.x, e.y, p.z), Vector3(e.x, e.y, e.z)
	};
	for (int i = 0; i < 8; i++) {
		EXPECT_EQ(a.get_endpoint(i), corners[i]) << i;
	}
	EXPECT_EQ(a.get_endpoint(5), Vector3(11, 2, 33));

	// Each edge as (from corner, to corner) in the fixed order.
	const int edges[12][2] = { { 4, 0 }, { 5, 4 }, { 1, 5 }, { 0, 1 }, { 2, 6 }, { 6, 7 }, { 7, 3 }, { 3, 2 }, { 1, 3 }, { 0, 2 }, { 4, 6 }, { 5, 7 } };
	for (int i = 0; i < 12; i++) {
		Vector3 from, to;
		a.get_edge(i, from, to);
		EXPECT_EQ(from, corners[edges[i][0]]) << i;
		EXPECT_EQ(to, corners[edges[i][1]]) << i;
	}

	EXPECT_EQ(a.get_support(Vector3(0, 0, 0)), p);
	EXPECT_EQ(a.get_support(Vector3(1, -1, 0.5f)), Vector3(e.x, p.y, e.z));
}

TEST(AABB, BadCornerAndEdgeIndexes) {
	const AABB a = box(1, 2, 3, 10, 20, 30);
	for (int index : { 8, -1, 1000 }) {
		ReportRecorder rec;
		EXPECT_EQ(a.get_endpoint(index), Vector3());
		ASSERT_EQ(rec.reports.size(), 1u);
		EXPECT_EQ(rec.reports[0].error, "Method/function failed. Returning: Vector3()");
		EXPECT_EQ(rec.reports[0].function, "get_endpoint");
	}
	const struct {
		int index;
		const char *text;
	} edges[] = {
		{ 12, "Index p_edge = 12 is out of bounds (12 = 12)." },
		{ -1, "Index p_edge = -1 is out of bounds (12 = 12)." },
	};
	for (const auto &c : edges) {
		ReportRecorder rec;
		Vector3 from(7, 7, 7), to(8, 8, 8);
		a.get_edge(c.index, from, to);
		EXPECT_EQ(from, Vector3(7, 7, 7));
		EXPECT_EQ(to, Vector3(8, 8, 8));
		ASSERT_EQ(rec.reports.size(), 1u);
		EXPECT_EQ(rec.reports[0].function, "get_edge");
		EXPECT_EQ(rec.reports[0].error, c.text);
	}
}

TEST(AABB, IntersectsPlane) {
	const AABB a = box(0, 0, 0, 1, 1, 1);
	EXPECT_TRUE(a.intersects_plane(Plane(Vector3(1, 0, 0), 0.5f)));
	EXPECT_FALSE(a.intersects_plane(Plane(Vector3(1, 0, 0), 2)));
	EXPECT_FALSE(a.intersects_plane(Plane(Vector3(1, 0, 0), -1)));
	// Touching a face: no corner is strictly over, so no crossing.
	EXPECT_FALSE(a.intersects_plane(Plane(Vector3(1, 0, 0), 1)));
	// Touching the other face: the far corners are over, the face corners count as under.
	EXPECT_TRUE(a.intersects_plane(Plane(Vector3(1, 0, 0), 0)));
}

TEST(AABB, FindIntersectsRay) {
	const AABB a = box(0, 0, 0, 1, 1, 1);
	const struct {
		Vector3 from, dir;
		bool hit;
		bool inside;
		Vector3 point, normal;
	} cases[] = {
		{ Vector3(-1, 0.5f, 0.5f), Vector3(1, 0, 0), true, false, Vector3(0, 0.5f, 0.5f), Vector3(-1, 0, 0) },
		{ Vector3(0.5f, 0.5f, 0.5f), Vector3(1, 0, 0), true, true, Vector3(0, 0.5f, 0.5f), Vector3(-1, 0, 0) },
		{ Vector3(0.5f, 3, 0.5f), Vector3(0, -2, 0), true, false, Vector3(0.5f, 1, 0.5f), Vector3(0, 1, 0) },
		{ Vector3(-1, 0.5f, 0.5f), Vector3(-1, 0, 0), false, false, Vector3(), Vector3() }, // pointing away
		{ Vector3(-1, 2, 0.5f), Vector3(1, 0, 0), false, false, Vector3(), Vector3() },		// parallel outside
		{ Vector3(0.5f, 0.5f, 0.5f), Vector3(0, 0, 0), true, true, Vector3(0.5f, 0.5f, 0), Vector3(-1, 0, 0) },
		{ Vector3(2, 2, 2), Vector3(0, 0, 0), false, false, Vector3(), Vector3() },
	};
	for (size_t i = 0; i < std::size(cases); i++) {
		const auto &c = cases[i];
		bool inside = !c.inside;
		Vector3 point(9, 9, 9), normal(9, 9, 9);
		EXPECT_EQ(a.find_intersects_ray(c.from, c.dir, inside, &point, &normal), c.hit) << i;
		EXPECT_EQ(inside, c.inside) << i; // always written
		if (c.hit && c.dir != Vector3()) {
			EXPECT_TRUE(point.is_equal_approx(c.point)) << i;
			EXPECT_EQ(normal, c.normal) << i;
		}
	}
	// The entry coordinate is snapped exactly onto the face.
	bool inside;
	Vector3 point;
	ASSERT_TRUE(box(0.1f, 0, 0, 0.2f, 1, 1).find_intersects_ray(Vector3(-0.3f, 0.5f, 0.5f), Vector3(0.7f, 0, 0), inside, &point));
	EXPECT_EQ(point.x, 0.1f);
}

TEST(AABB, IntersectsSegment) {
	const AABB a = box(0, 0, 0, 1, 1, 1);
	const struct {
		Vector3 from, to;
		bool hit;
		Vector3 point, normal;
	} cases[] = {
		{ Vector3(2, 0.5f, 0.5f), Vector3(-1, 0.5f, 0.5f), true, Vector3(1, 0.5f, 0.5f), Vector3(1, 0, 0) },
		{ Vector3(-1, 0.5f, 0.5f), Vector3(2, 0.5f, 0.5f), true, Vector3(0, 0.5f, 0.5f), Vector3(-1, 0, 0) },
		{ Vector3(0.5f, 0.5f, 0.5f), Vector3(3, 0.5f, 0.5f), true, Vector3(0.5f, 0.5f, 0.5f), Vector3(0, 0, 0) }, // starts inside
		{ Vector3(-3, 0.5f, 0.5f), Vector3(-1, 0.5f, 0.5f), false, Vector3(), Vector3() },						  // stops short
		{ Vector3(0.5f, 0.5f, 0.5f), Vector3(0.5f, 0.5f, 0.5f), true, Vector3(0.5f, 0.5f, 0.5f), Vector3() },	  // zero length inside
		{ Vector3(0.5f, 2, 0.5f), Vector3(0.5f, 2, 0.5f), false, Vector3(), Vector3() },
		{ Vector3(-1, -1, 0.5f), Vector3(2, 2, 0.5f), true, Vector3(0, 0, 0.5f), Vector3(-1, 0, 0) }, // equal entry: earlier axis
	};
	for (size_t i = 0; i < std::size(cases); i++) {
		const auto &c = cases[i];
		Vector3 point(9, 9, 9), normal(9, 9, 9);
		EXPECT_EQ(a.intersects_segment(c.from, c.to, &point, &normal), c.hit) << i;
		if (c.hit) {
			EXPECT_TRUE(point.is_equal_approx(c.point)) << i;
			EXPECT_EQ(normal, c.normal) << i;
		}
	}
}

TEST(AABB, NegativeSizeReports) {
	const AABB negative = box(0, 0, 0, 1, -1, 1);
	const struct {
		const char *function;
		const char *file;
		void (*call)(const AABB &);
	} reporting[] = {
		{ "merge_with", "core/math/aabb", [](const AABB &a) { (void)AABB().merge(a); } },
		{ "intersection", "core/math/aabb", [](const AABB &a) { (void)a.intersection(AABB()); } },
		{ "find_intersects_ray", "core/math/aabb", [](const AABB &a) { bool in; (void)a.find_intersects_ray(Vector3(), Vector3(1, 0, 0), in); } },
		{ "intersects_segment", "core/math/aabb", [](const AABB &a) { (void)a.intersects_segment(Vector3(), Vector3(1, 0, 0)); } },
		{ "expand_to", "core/math/aabb", [](const AABB &a) { (void)a.expand(Vector3()); } },
		{ "intersects", "core/math/aabb", [](const AABB &a) { (void)AABB().intersects(a); } },
		{ "encloses", "core/math/aabb", [](const AABB &a) { (void)a.encloses(AABB()); } },
		{ "has_point", "core/math/aabb", [](const AABB &a) { (void)a.has_point(Vector3()); } },
	};
	for (const auto &c : reporting) {
		ReportRecorder rec;
		c.call(negative);
		ASSERT_EQ(rec.reports.size(), 1u) << c.function;
		EXPECT_EQ(rec.reports[0].function, c.function);
		EXPECT_EQ(rec.reports[0].error, NEGATIVE_TEXT);
		EXPECT_EQ(ReportRecorder::stem(rec.reports[0].file), c.file);
	}
	// Queries that do not test the size.
	ReportRecorder rec;
	(void)negative.get_volume();
	(void)negative.grow(1);
	(void)negative.get_support(Vector3(1, 1, 1));
	(void)negative.intersects_plane(Plane(Vector3(0, 1, 0), 0));
	(void)negative.get_longest_axis();
	(void)negative.abs();
	(void)box(0, 0, 0, NaNf, 1, 1).has_point(Vector3());
	EXPECT_TRUE(rec.reports.empty());
}

TEST(AABB, ComparisonsWithNaN) {
	const AABB n = box(NaNf, 0, 0, 1, 1, 1);
	EXPECT_TRUE(n.is_same(n));
	EXPECT_FALSE(n == n);
	EXPECT_TRUE(n != n);
	EXPECT_FALSE(n.is_finite());
	EXPECT_FALSE(box(0, 0, 0, INFf, 1, 1).is_finite());
	EXPECT_TRUE(box(0, 0, 0, 1, 1, 1).is_finite());
	EXPECT_TRUE(box(0, 0, 0, 1, 1, 1).is_equal_approx(box(0.000001f, 0, 0, 1, 1, 1.000001f)));
	EXPECT_FALSE(box(0, 0, 0, 1, 1, 1).is_equal_approx(box(0, 0, 0, 1.01f, 1, 1)));
}

TEST(AABB, TextForm) {
	EXPECT_EQ(String(box(0, 0, 0, 1, 2, 3)), "[P: (0.0, 0.0, 0.0), S: (1.0, 2.0, 3.0)]");
	EXPECT_EQ(String(box(-1.5f, 0, 0, 0.25f, 0, 0)), "[P: (-1.5, 0.0, 0.0), S: (0.25, 0.0, 0.0)]");
}

} // namespace
