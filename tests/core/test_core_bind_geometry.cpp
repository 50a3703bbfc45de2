#include "core/core_bind.h"

#include "core/math/geometry_2d.h"
#include "core/math/geometry_3d.h"
#include "core/object/class_db.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

namespace {

Vector<Vector2> v2s(std::initializer_list<Vector2> p_points) {
	Vector<Vector2> v;
	for (const Vector2 &p : p_points) {
		v.push_back(p);
	}
	return v;
}

// ---- Core routines --------------------------------------------------------------

TEST(Geometry2DRoutines, CircleTests) {
	EXPECT_TRUE(Geometry2D::is_point_in_circle(Vector2(3, 0), Vector2(), 3));
	EXPECT_TRUE(Geometry2D::is_point_in_circle(Vector2(1, 0), Vector2(), -2));
	EXPECT_FALSE(Geometry2D::is_point_in_circle(Vector2(3.01f, 0), Vector2(), 3));

	struct Case {
		Vector2 from, to;
		real_t expected;
	} cases[] = {
		{ Vector2(-4, 0), Vector2(4, 0), 0.25f }, // enters at x = -2
		{ Vector2(0, 0), Vector2(4, 0), 0.5f }, // starts inside: the exit
		{ Vector2(-1, 0), Vector2(1, 0), -1 }, // both ends inside
		{ Vector2(-4, 5), Vector2(4, 5), -1 }, // misses
		{ Vector2(1, 1), Vector2(1, 1), -1 }, // no length
	};
	for (const Case &c : cases) {
		EXPECT_NEAR(Geometry2D::segment_intersects_circle(c.from, c.to, Vector2(), 2), c.expected, 1e-6);
	}
}

TEST(Geometry2DRoutines, SegmentsAndLines) {
	Vector2 r;
	EXPECT_TRUE(Geometry2D::segment_intersects_segment(Vector2(0, 0), Vector2(2, 2), Vector2(0, 2), Vector2(2, 0), &r));
	EXPECT_TRUE(r.is_equal_approx(Vector2(1, 1)));
	// Touching at an end point.
	EXPECT_TRUE(Geometry2D::segment_intersects_segment(Vector2(0, 0), Vector2(2, 0), Vector2(2, 0), Vector2(2, 3), &r));
	EXPECT_TRUE(r.is_equal_approx(Vector2(2, 0)));
	EXPECT_FALSE(Geometry2D::segment_intersects_segment(Vector2(0, 0), Vector2(2, 0), Vector2(0, 1), Vector2(2, 1), &r));
	EXPECT_FALSE(Geometry2D::segment_intersects_segment(Vector2(1, 1), Vector2(1, 1), Vector2(0, 2), Vector2(2, 0), &r));

	ASSERT_TRUE(Geometry2D::line_intersects_line(Vector2(0, 1), Vector2(1, 0), Vector2(3, 0), Vector2(0, 5), r));
	EXPECT_TRUE(r.is_equal_approx(Vector2(3, 1)));
	EXPECT_FALSE(Geometry2D::line_intersects_line(Vector2(0, 0), Vector2(1, 1), Vector2(0, 1), Vector2(2, 2), r));

	EXPECT_EQ(Geometry2D::get_closest_point_to_segment(Vector2(5, 5), Vector2(1, 1), Vector2(1, 1)), Vector2(1, 1));
	EXPECT_EQ(Geometry2D::get_closest_point_to_segment(Vector2(-3, 1), Vector2(0, 0), Vector2(4, 0)), Vector2(0, 0));
	EXPECT_EQ(Geometry2D::get_closest_point_to_segment(Vector2(2, 3), Vector2(0, 0), Vector2(4, 0)), Vector2(2, 0));
	EXPECT_EQ(Geometry2D::get_closest_point_to_segment_uncapped(Vector2(-3, 1), Vector2(0, 0), Vector2(4, 0)), Vector2(-3, 0));

	Vector2 c1, c2;
	const real_t d = Geometry2D::get_closest_points_between_segments(Vector2(0, 0), Vector2(4, 0), Vector2(2, 1), Vector2(2, 5), c1, c2);
	EXPECT_EQ(c1, Vector2(2, 0));
	EXPECT_EQ(c2, Vector2(2, 1));
	EXPECT_FLOAT_EQ(d, 1);
	// A point against a segment.
	Geometry2D::get_closest_points_between_segments(Vector2(1, 3), Vector2(1, 3), Vector2(0, 0), Vector2(4, 0), c1, c2);
	EXPECT_EQ(c1, Vector2(1, 3));
	EXPECT_EQ(c2, Vector2(1, 0));
}

TEST(Geometry2DRoutines, TrianglesPolygonsAndLines) {
	EXPECT_TRUE(Geometry2D::point_is_inside_triangle(Vector2(1, 1), Vector2(0, 0), Vector2(4, 0), Vector2(0, 4)));
	EXPECT_TRUE(Geometry2D::point_is_inside_triangle(Vector2(1, 1), Vector2(0, 0), Vector2(0, 4), Vector2(4, 0)));
	EXPECT_FALSE(Geometry2D::point_is_inside_triangle(Vector2(5, 5), Vector2(0, 0), Vector2(4, 0), Vector2(0, 4)));
	EXPECT_TRUE(Geometry2D::point_is_inside_triangle(Vector2(9, 9), Vector2(1, 1), Vector2(1, 1), Vector2(1, 1)));

	const Vector<Vector2> ccw = v2s({ Vector2(0, 0), Vector2(1, 0), Vector2(1, 1), Vector2(0, 1) });
	const Vector<Vector2> cw = v2s({ Vector2(0, 0), Vector2(0, 1), Vector2(1, 1), Vector2(1, 0) });
	EXPECT_FALSE(Geometry2D::is_polygon_clockwise(ccw));
	EXPECT_TRUE(Geometry2D::is_polygon_clockwise(cw));
	EXPECT_FALSE(Geometry2D::is_polygon_clockwise(v2s({ Vector2(0, 0), Vector2(0, 1) })));

	EXPECT_EQ(Geometry2D::triangulate_polygon(ccw).size(), 6);
	EXPECT_TRUE(Geometry2D::triangulate_polygon(v2s({ Vector2(0, 0), Vector2(1, 0) })).is_empty());

	struct Case {
		Vector2i from, to;
		std::vector<Vector2i> cells;
	} cases[] = {
		{ Vector2i(0, 0), Vector2i(0, 0), { Vector2i(0, 0) } },
		{ Vector2i(0, 0), Vector2i(3, 3), { Vector2i(0, 0), Vector2i(1, 1), Vector2i(2, 2), Vector2i(3, 3) } },
		{ Vector2i(0, 0), Vector2i(4, 1), { Vector2i(0, 0), Vector2i(1, 0), Vector2i(2, 0), Vector2i(3, 1), Vector2i(4, 1) } },
		{ Vector2i(2, 0), Vector2i(0, -3), { Vector2i(2, 0), Vector2i(1, -1), Vector2i(1, -2), Vector2i(0, -3) } },
	};
	for (const Case &c : cases) {
		const Vector<Vector2i> cells = Geometry2D::bresenham_line(c.from, c.to);
		ASSERT_EQ(size_t(cells.size()), c.cells.size());
		for (size_t i = 0; i < c.cells.size(); i++) {
			EXPECT_EQ(cells[int64_t(i)], c.cells[i]) << "cell " << i;
		}
	}
}

TEST(Geometry3DRoutines, PointsAndTriangles) {
	const Vector3 a(0, 0, 0), b(4, 0, 0), c(0, 4, 0);
	EXPECT_EQ(Geometry3D::get_closest_point_to_segment(Vector3(9, 9, 9), a, a), a);
	EXPECT_EQ(Geometry3D::get_closest_point_to_segment(Vector3(6, 1, 0), a, b), b);
	EXPECT_EQ(Geometry3D::get_closest_point_to_segment_uncapped(Vector3(6, 1, 0), a, b), Vector3(6, 0, 0));

	EXPECT_EQ(Geometry3D::get_triangle_barycentric_coords(a, b, c, a), Vector3(1, 0, 0));
	EXPECT_TRUE(Geometry3D::get_triangle_barycentric_coords(a, b, c, Vector3(1, 1, 0)).is_equal_approx(Vector3(0.5f, 0.25f, 0.25f)));
	EXPECT_EQ(Geometry3D::get_triangle_barycentric_coords(a, a, a, Vector3(1, 1, 1)), Vector3());

	Vector3 r;
	ASSERT_TRUE(Geometry3D::ray_intersects_triangle(Vector3(1, 1, 5), Vector3(0, 0, -1), a, b, c, &r));
	EXPECT_TRUE(r.is_equal_approx(Vector3(1, 1, 0)));
	EXPECT_FALSE(Geometry3D::ray_intersects_triangle(Vector3(1, 1, 0), Vector3(0, 0, -1), a, b, c, &r)); // starts on it
	EXPECT_FALSE(Geometry3D::ray_intersects_triangle(Vector3(1, 1, 5), Vector3(1, 0, 0), a, b, c, &r)); // parallel
	EXPECT_FALSE(Geometry3D::ray_intersects_triangle(Vector3(5, 5, 5), Vector3(0, 0, -1), a, b, c, &r)); // outside

	EXPECT_TRUE(Geometry3D::segment_intersects_triangle(Vector3(1, 1, 1), Vector3(1, 1, -1), a, b, c, &r));
	EXPECT_TRUE(Geometry3D::segment_intersects_triangle(Vector3(1, 1, 1), Vector3(1, 1, 0), a, b, c, &r)); // ends on it
	EXPECT_FALSE(Geometry3D::segment_intersects_triangle(Vector3(1, 1, 2), Vector3(1, 1, 1), a, b, c, &r)); // stops short
}

TEST(Geometry3DRoutines, SegmentIntoConvexVolume) {
	const Vector<Plane> box = Geometry3D::build_box_planes(Vector3(1, 1, 1));
	Vector3 point, normal;
	ASSERT_TRUE(Geometry3D::segment_intersects_convex(Vector3(-5, 0, 0), Vector3(5, 0, 0), box.ptr(), int(box.size()), &point, &normal));
	EXPECT_TRUE(point.is_equal_approx(Vector3(-1, 0, 0)));
	EXPECT_EQ(normal, Vector3(-1, 0, 0));
	EXPECT_FALSE(Geometry3D::segment_intersects_convex(Vector3(0, 0, 0), Vector3(5, 0, 0), box.ptr(), int(box.size()), &point, &normal)); // starts inside
	EXPECT_FALSE(Geometry3D::segment_intersects_convex(Vector3(-5, 3, 0), Vector3(5, 3, 0), box.ptr(), int(box.size()), &point, &normal)); // misses
	EXPECT_FALSE(Geometry3D::segment_intersects_convex(Vector3(-5, 0, 0), Vector3(-3, 0, 0), box.ptr(), int(box.size()), &point, &normal)); // stops short
	EXPECT_FALSE(Geometry3D::segment_intersects_convex(Vector3(-5, 0, 0), Vector3(5, 0, 0), nullptr, 0, &point, &normal));
}

// ---- Script faces ---------------------------------------------------------------

TEST(Geometry2DScript, ResultsConvertAsScriptsSeeThem) {
	CoreBind::Geometry2D g;
	EXPECT_EQ(CoreBind::Geometry2D::get_singleton(), &g);

	EXPECT_EQ(g.segment_intersects_segment(Vector2(0, 0), Vector2(2, 0), Vector2(0, 1), Vector2(2, 1)).get_type(), Variant::NIL);
	EXPECT_EQ(Vector2(g.segment_intersects_segment(Vector2(0, 0), Vector2(2, 2), Vector2(0, 2), Vector2(2, 0))), Vector2(1, 1));
	EXPECT_EQ(g.line_intersects_line(Vector2(), Vector2(1, 1), Vector2(0, 1), Vector2(2, 2)).get_type(), Variant::NIL);

	const Vector<Vector2> pair = g.get_closest_points_between_segments(Vector2(0, 0), Vector2(4, 0), Vector2(2, 1), Vector2(2, 5));
	ASSERT_EQ(pair.size(), 2);
	EXPECT_EQ(pair[0], Vector2(2, 0));
	EXPECT_EQ(pair[1], Vector2(2, 1));

	const Vector<Vector2> a = v2s({ Vector2(0, 0), Vector2(2, 0), Vector2(2, 2), Vector2(0, 2) });
	const Vector<Vector2> b = v2s({ Vector2(1, 1), Vector2(3, 1), Vector2(3, 3), Vector2(1, 3) });
	const Array merged = g.merge_polygons(a, b);
	EXPECT_EQ(merged.size(), 1);
	EXPECT_EQ(merged.get_typed_builtin(), uint32_t(Variant::PACKED_VECTOR2_ARRAY));
	const Array none = g.intersect_polygons(a, v2s({ Vector2(5, 5), Vector2(6, 5), Vector2(6, 6) }));
	EXPECT_TRUE(none.is_empty());
	EXPECT_EQ(none.get_typed_builtin(), uint32_t(Variant::PACKED_VECTOR2_ARRAY));

	ErrorCapture errors;
	EXPECT_TRUE(g.offset_polyline(a, 1, Geometry2D::JOIN_SQUARE, Geometry2D::END_POLYGON).is_empty());
	EXPECT_TRUE(errors.contains("Attempt to offset a polyline like a polygon (use offset_polygon instead)."));

	const Array line = g.bresenham_line(Vector2i(0, 0), Vector2i(3, 3));
	EXPECT_EQ(line.size(), 4);
	EXPECT_EQ(line.get_typed_builtin(), uint32_t(Variant::VECTOR2I));
	EXPECT_EQ(Vector2i(line[3]), Vector2i(3, 3));
}

TEST(Geometry2DScript, AtlasDictionary) {
	CoreBind::Geometry2D g;
	Dictionary d = g.make_atlas(v2s({ Vector2(10, 10), Vector2(10, 10) }));
	ASSERT_EQ(d.keys().size(), 2);
	EXPECT_EQ(String(d.keys()[0]), String("points"));
	const Vector<Vector2> points = d["points"];
	ASSERT_EQ(points.size(), 2);
	EXPECT_EQ(points[0], Vector2(0, 0));
	EXPECT_EQ(points[1], Vector2(0, 10));
	EXPECT_EQ(Vector2i(d["size"]), Vector2i(10, 20));

	// Sizes truncate toward zero: 0.5 becomes 0 and is refused.
	ErrorCapture errors;
	d = g.make_atlas(v2s({ Vector2(0.5f, 3) }));
	EXPECT_TRUE(errors.contains("Condition \"p_rects[i].width <= 0\" is true."));
	EXPECT_TRUE(Vector<Vector2>(d["points"]).is_empty());
	EXPECT_EQ(Vector2i(d["size"]), Vector2i(0, 0));
}

TEST(Geometry3DScript, ResultsConvertAsScriptsSeeThem) {
	CoreBind::Geometry3D g;
	EXPECT_EQ(CoreBind::Geometry3D::get_singleton(), &g);

	const Array box = g.build_box_planes(Vector3(1, 2, 3));
	ASSERT_EQ(box.size(), 6);
	EXPECT_EQ(box.get_typed_builtin(), uint32_t(Variant::PLANE));
	const real_t distances[] = { 1, 1, 2, 2, 3, 3 };
	for (int i = 0; i < 6; i++) {
		EXPECT_FLOAT_EQ(Plane(box[i]).d, distances[i]);
	}
	EXPECT_EQ(g.compute_convex_mesh_points(box).size(), 8);

	{
		ErrorCapture errors;
		const Array none = g.build_cylinder_planes(1, 2, 8, Vector3::Axis(3));
		EXPECT_TRUE(none.is_empty());
		EXPECT_EQ(none.get_typed_builtin(), uint32_t(Variant::PLANE));
		EXPECT_GT(errors.count_reports(), 0u);
	}

	const Vector<Vector3> hit = g.segment_intersects_convex(Vector3(-5, 0, 0), Vector3(5, 0, 0), box);
	ASSERT_EQ(hit.size(), 2);
	EXPECT_EQ(hit[1], Vector3(-1, 0, 0));
	EXPECT_TRUE(g.segment_intersects_convex(Vector3(-5, 0, 0), Vector3(5, 0, 0), Array()).is_empty());

	// Starting inside the sphere is no entering crossing.
	EXPECT_TRUE(g.segment_intersects_sphere(Vector3(), Vector3(5, 0, 0), Vector3(), 1).is_empty());
	EXPECT_EQ(g.segment_intersects_sphere(Vector3(-5, 0, 0), Vector3(5, 0, 0), Vector3(), 1).size(), 2);
	// The cylinder always stands along z; starting inside it gives the start.
	const Vector<Vector3> cyl = g.segment_intersects_cylinder(Vector3(0, 0, 0.5f), Vector3(5, 0, 0.5f), 2, 1);
	ASSERT_EQ(cyl.size(), 2);
	EXPECT_EQ(cyl[0], Vector3(0, 0, 0.5f));
	EXPECT_EQ(cyl[1], Vector3(0, 0, 1));

	EXPECT_EQ(g.ray_intersects_triangle(Vector3(1, 1, 5), Vector3(1, 0, 0), Vector3(), Vector3(4, 0, 0), Vector3(0, 4, 0)).get_type(), Variant::NIL);
	EXPECT_EQ(g.segment_intersects_triangle(Vector3(1, 1, 1), Vector3(1, 1, -1), Vector3(), Vector3(4, 0, 0), Vector3(0, 4, 0)).get_type(), Variant::VECTOR3);

	const Vector<Vector3> pair = g.get_closest_points_between_segments(Vector3(0, 0, 0), Vector3(4, 0, 0), Vector3(2, 1, 0), Vector3(2, 5, 0));
	ASSERT_EQ(pair.size(), 2);
	EXPECT_EQ(pair[0], Vector3(2, 0, 0));
	EXPECT_EQ(pair[1], Vector3(2, 1, 0));
}

TEST(GeometryScript, BoundUnderTheirScriptNames) {
	if (!ClassDB::class_exists("Geometry2D")) {
		ClassDB::register_class<CoreBind::Geometry2D>();
	}
	if (!ClassDB::class_exists("Geometry3D")) {
		ClassDB::register_class<CoreBind::Geometry3D>();
	}
	CoreBind::Geometry2D g2;
	const Variant from(Vector2i(0, 0)), to(Vector2i(2, 0));
	const Variant *args[] = { &from, &to };
	Callable::CallError ce;
	const Variant line = g2.callp("bresenham_line", args, 2, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(Array(line).size(), 3);

	bool valid = false;
	EXPECT_EQ(int64_t(ClassDB::get_integer_constant("Geometry2D", "END_ROUND", &valid)), 4);
	EXPECT_TRUE(valid);
	for (const char *name : { "merge_polygons", "clip_polyline_with_polygon", "offset_polyline", "make_atlas" }) {
		EXPECT_TRUE(ClassDB::has_method("Geometry2D", name)) << name;
	}
	for (const char *name : { "build_capsule_planes", "segment_intersects_convex", "tetrahedralize_delaunay" }) {
		EXPECT_TRUE(ClassDB::has_method("Geometry3D", name)) << name;
	}
}

} // namespace
