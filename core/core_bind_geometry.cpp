// Script faces of Geometry2D and Geometry3D: argument and result conversion
// around the core routines, which do all the geometry.
#include "core/core_bind.h"

#include "core/math/geometry_2d.h"
#include "core/math/geometry_3d.h"
#include "core/object/class_db.h"
#include "core/variant/dictionary.h"

namespace {

Array polygon_list(const Vector<Vector<Point2>> &p_polygons) {
	Array ret;
	ret.set_typed(Variant::PACKED_VECTOR2_ARRAY, StringName(), Variant());
	for (int64_t i = 0; i < p_polygons.size(); i++) {
		ret.push_back(p_polygons[i]);
	}
	return ret;
}

Array plane_list(const Vector<Plane> &p_planes) {
	Array ret;
	ret.set_typed(Variant::PLANE, StringName(), Variant());
	for (int64_t i = 0; i < p_planes.size(); i++) {
		ret.push_back(p_planes[i]);
	}
	return ret;
}

Vector<Plane> planes_from(const Array &p_planes) {
	Vector<Plane> planes;
	planes.resize(p_planes.size());
	Plane *w = planes.ptrw();
	for (int64_t i = 0; i < p_planes.size(); i++) {
		w[i] = p_planes[i];
	}
	return planes;
}

template <typename V>
Vector<V> pair_of(const V &p_first, const V &p_second) {
	Vector<V> ret;
	ret.push_back(p_first);
	ret.push_back(p_second);
	return ret;
}

// A hit as [point, normal], or empty.
Vector<Vector3> hit_pair(bool p_hit, const Vector3 &p_point, const Vector3 &p_normal) {
	return p_hit ? pair_of(p_point, p_normal) : Vector<Vector3>();
}

} // namespace

namespace CoreBind {

// ---- Geometry2D -----------------------------------------------------------------

Geometry2D *Geometry2D::singleton = nullptr;

bool Geometry2D::is_point_in_circle(const Vector2 &p_point, const Vector2 &p_circle_pos, real_t p_circle_radius) {
	return ::Geometry2D::is_point_in_circle(p_point, p_circle_pos, p_circle_radius);
}

real_t Geometry2D::segment_intersects_circle(const Vector2 &p_from, const Vector2 &p_to, const Vector2 &p_circle_pos, real_t p_circle_radius) {
	return ::Geometry2D::segment_intersects_circle(p_from, p_to, p_circle_pos, p_circle_radius);
}

Variant Geometry2D::segment_intersects_segment(const Vector2 &p_from_a, const Vector2 &p_to_a, const Vector2 &p_from_b, const Vector2 &p_to_b) {
	Vector2 result;
	if (::Geometry2D::segment_intersects_segment(p_from_a, p_to_a, p_from_b, p_to_b, &result)) {
		return result;
	}
	return Variant();
}

Variant Geometry2D::line_intersects_line(const Vector2 &p_from_a, const Vector2 &p_dir_a, const Vector2 &p_from_b, const Vector2 &p_dir_b) {
	Vector2 result;
	if (::Geometry2D::line_intersects_line(p_from_a, p_dir_a, p_from_b, p_dir_b, result)) {
		return result;
	}
	return Variant();
}

Vector<Vector2> Geometry2D::get_closest_points_between_segments(const Vector2 &p_p1, const Vector2 &p_q1, const Vector2 &p_p2, const Vector2 &p_q2) {
	Vector2 r1, r2;
	::Geometry2D::get_closest_points_between_segments(p_p1, p_q1, p_p2, p_q2, r1, r2);
	return pair_of(r1, r2);
}

Vector2 Geometry2D::get_closest_point_to_segment(const Vector2 &p_point, const Vector2 &p_a, const Vector2 &p_b) {
	return ::Geometry2D::get_closest_point_to_segment(p_point, p_a, p_b);
}

Vector2 Geometry2D::get_closest_point_to_segment_uncapped(const Vector2 &p_point, const Vector2 &p_a, const Vector2 &p_b) {
	return ::Geometry2D::get_closest_point_to_segment_uncapped(p_point, p_a, p_b);
}

bool Geometry2D::point_is_inside_triangle(const Vector2 &p_point, const Vector2 &p_a, const Vector2 &p_b, const Vector2 &p_c) const {
	return ::Geometry2D::point_is_inside_triangle(p_point, p_a, p_b, p_c);
}

bool Geometry2D::is_polygon_clockwise(const Vector<Vector2> &p_polygon) {
	return ::Geometry2D::is_polygon_clockwise(p_polygon);
}

bool Geometry2D::is_point_in_polygon(const Vector2 &p_point, const Vector<Vector2> &p_polygon) {
	return ::Geometry2D::is_point_in_polygon(p_point, p_polygon);
}

Vector<int> Geometry2D::triangulate_polygon(const Vector<Vector2> &p_polygon) {
	return ::Geometry2D::triangulate_polygon(p_polygon);
}

Vector<int> Geometry2D::triangulate_delaunay(const Vector<Vector2> &p_points) {
	return ::Geometry2D::triangulate_delaunay(p_points);
}

Vector<Vector2> Geometry2D::convex_hull(const Vector<Vector2> &p_points) {
	return ::Geometry2D::convex_hull(p_points);
}

Array Geometry2D::decompose_polygon_in_convex(const Vector<Vector2> &p_polygon) {
	return polygon_list(::Geometry2D::decompose_polygon_in_convex(p_polygon));
}

Array Geometry2D::merge_polygons(const Vector<Vector2> &p_polygon_a, const Vector<Vector2> &p_polygon_b) {
	return polygon_list(::Geometry2D::merge_polygons(p_polygon_a, p_polygon_b));
}

Array Geometry2D::clip_polygons(const Vector<Vector2> &p_polygon_a, const Vector<Vector2> &p_polygon_b) {
	return polygon_list(::Geometry2D::clip_polygons(p_polygon_a, p_polygon_b));
}

Array Geometry2D::intersect_polygons(const Vector<Vector2> &p_polygon_a, const Vector<Vector2> &p_polygon_b) {
	return polygon_list(::Geometry2D::intersect_polygons(p_polygon_a, p_polygon_b));
}

Array Geometry2D::exclude_polygons(const Vector<Vector2> &p_polygon_a, const Vector<Vector2> &p_polygon_b) {
	return polygon_list(::Geometry2D::exclude_polygons(p_polygon_a, p_polygon_b));
}

Array Geometry2D::clip_polyline_with_polygon(const Vector<Vector2> &p_polyline, const Vector<Vector2> &p_polygon) {
	return polygon_list(::Geometry2D::clip_polyline_with_polygon(p_polyline, p_polygon));
}

Array Geometry2D::intersect_polyline_with_polygon(const Vector<Vector2> &p_polyline, const Vector<Vector2> &p_polygon) {
	return polygon_list(::Geometry2D::intersect_polyline_with_polygon(p_polyline, p_polygon));
}

Array Geometry2D::offset_polygon(const Vector<Vector2> &p_polygon, real_t p_delta, PolyJoinType p_join_type) {
	return polygon_list(::Geometry2D::offset_polygon(p_polygon, p_delta, p_join_type));
}

Array Geometry2D::offset_polyline(const Vector<Vector2> &p_polygon, real_t p_delta, PolyJoinType p_join_type, PolyEndType p_end_type) {
	return polygon_list(::Geometry2D::offset_polyline(p_polygon, p_delta, p_join_type, p_end_type));
}

Dictionary Geometry2D::make_atlas(const Vector<Vector2> &p_rects) {
	Vector<Size2i> rects;
	rects.resize(p_rects.size());
	for (int64_t i = 0; i < p_rects.size(); i++) {
		// Truncation toward zero, as a script expects of int().
		rects.write[i] = Size2i(int(p_rects[i].x), int(p_rects[i].y));
	}
	Vector<Point2i> result;
	Size2i size;
	::Geometry2D::make_atlas(rects, result, size);

	Vector<Point2> points;
	points.resize(result.size());
	for (int64_t i = 0; i < result.size(); i++) {
		points.write[i] = Point2(result[i]);
	}
	Dictionary ret;
	ret["points"] = points;
	ret["size"] = size;
	return ret;
}

Array Geometry2D::bresenham_line(const Vector2i &p_from, const Vector2i &p_to) {
	const Vector<Point2i> points = ::Geometry2D::bresenham_line(p_from, p_to);
	Array ret;
	ret.set_typed(Variant::VECTOR2I, StringName(), Variant());
	ret.resize(points.size());
	for (int64_t i = 0; i < points.size(); i++) {
		ret[i] = points[i];
	}
	return ret;
}

void Geometry2D::_bind_methods() {
	ClassDB::bind_method(D_METHOD("is_point_in_circle", "point", "circle_position", "circle_radius"), &Geometry2D::is_point_in_circle);
	ClassDB::bind_method(D_METHOD("segment_intersects_circle", "segment_from", "segment_to", "circle_position", "circle_radius"), &Geometry2D::segment_intersects_circle);
	ClassDB::bind_method(D_METHOD("segment_intersects_segment", "from_a", "to_a", "from_b", "to_b"), &Geometry2D::segment_intersects_segment);
	ClassDB::bind_method(D_METHOD("line_intersects_line", "from_a", "dir_a", "from_b", "dir_b"), &Geometry2D::line_intersects_line);
	ClassDB::bind_method(D_METHOD("get_closest_points_between_segments", "p1", "q1", "p2", "q2"), &Geometry2D::get_closest_points_between_segments);
	ClassDB::bind_method(D_METHOD("get_closest_point_to_segment", "point", "s1", "s2"), &Geometry2D::get_closest_point_to_segment);
	ClassDB::bind_method(D_METHOD("get_closest_point_to_segment_uncapped", "point", "s1", "s2"), &Geometry2D::get_closest_point_to_segment_uncapped);
	ClassDB::bind_method(D_METHOD("point_is_inside_triangle", "point", "a", "b", "c"), &Geometry2D::point_is_inside_triangle);
	ClassDB::bind_method(D_METHOD("is_polygon_clockwise", "polygon"), &Geometry2D::is_polygon_clockwise);
	ClassDB::bind_method(D_METHOD("is_point_in_polygon", "point", "polygon"), &Geometry2D::is_point_in_polygon);
	ClassDB::bind_method(D_METHOD("triangulate_polygon", "polygon"), &Geometry2D::triangulate_polygon);
	ClassDB::bind_method(D_METHOD("triangulate_delaunay", "points"), &Geometry2D::triangulate_delaunay);
	ClassDB::bind_method(D_METHOD("convex_hull", "points"), &Geometry2D::convex_hull);
	ClassDB::bind_method(D_METHOD("decompose_polygon_in_convex", "polygon"), &Geometry2D::decompose_polygon_in_convex);

	// The six two-operand booleans share one signature.
	static const struct {
		const char *name;
		const char *first;
		Array (Geometry2D::*method)(const Vector<Vector2> &, const Vector<Vector2> &);
	} booleans[] = {
		{ "merge_polygons", "polygon_a", &Geometry2D::merge_polygons },
		{ "clip_polygons", "polygon_a", &Geometry2D::clip_polygons },
		{ "intersect_polygons", "polygon_a", &Geometry2D::intersect_polygons },
		{ "exclude_polygons", "polygon_a", &Geometry2D::exclude_polygons },
		{ "clip_polyline_with_polygon", "polyline", &Geometry2D::clip_polyline_with_polygon },
		{ "intersect_polyline_with_polygon", "polyline", &Geometry2D::intersect_polyline_with_polygon },
	};
	for (const auto &b : booleans) {
		const bool polyline = String(b.first) == "polyline";
		ClassDB::bind_method(D_METHOD(b.name, b.first, polyline ? "polygon" : "polygon_b"), b.method);
	}

	ClassDB::bind_method(D_METHOD("offset_polygon", "polygon", "delta", "join_type"), &Geometry2D::offset_polygon, ::Geometry2D::JOIN_SQUARE);
	ClassDB::bind_method(D_METHOD("offset_polyline", "polyline", "delta", "join_type", "end_type"), &Geometry2D::offset_polyline, ::Geometry2D::JOIN_SQUARE, ::Geometry2D::END_SQUARE);
	ClassDB::bind_method(D_METHOD("make_atlas", "sizes"), &Geometry2D::make_atlas);
	ClassDB::bind_method(D_METHOD("bresenham_line", "from", "to"), &Geometry2D::bresenham_line);

	const StringName cls = get_class_static();
	ClassDB::bind_integer_constant(cls, "PolyBooleanOperation", "OPERATION_UNION", ::Geometry2D::OPERATION_UNION);
	ClassDB::bind_integer_constant(cls, "PolyBooleanOperation", "OPERATION_DIFFERENCE", ::Geometry2D::OPERATION_DIFFERENCE);
	ClassDB::bind_integer_constant(cls, "PolyBooleanOperation", "OPERATION_INTERSECTION", ::Geometry2D::OPERATION_INTERSECTION);
	ClassDB::bind_integer_constant(cls, "PolyBooleanOperation", "OPERATION_XOR", ::Geometry2D::OPERATION_XOR);
	ClassDB::bind_integer_constant(cls, "PolyJoinType", "JOIN_SQUARE", ::Geometry2D::JOIN_SQUARE);
	ClassDB::bind_integer_constant(cls, "PolyJoinType", "JOIN_ROUND", ::Geometry2D::JOIN_ROUND);
	ClassDB::bind_integer_constant(cls, "PolyJoinType", "JOIN_MITER", ::Geometry2D::JOIN_MITER);
	ClassDB::bind_integer_constant(cls, "PolyEndType", "END_POLYGON", ::Geometry2D::END_POLYGON);
	ClassDB::bind_integer_constant(cls, "PolyEndType", "END_JOINED", ::Geometry2D::END_JOINED);
	ClassDB::bind_integer_constant(cls, "PolyEndType", "END_BUTT", ::Geometry2D::END_BUTT);
	ClassDB::bind_integer_constant(cls, "PolyEndType", "END_SQUARE", ::Geometry2D::END_SQUARE);
	ClassDB::bind_integer_constant(cls, "PolyEndType", "END_ROUND", ::Geometry2D::END_ROUND);
}

// ---- Geometry3D -----------------------------------------------------------------

Geometry3D *Geometry3D::singleton = nullptr;

Vector<Vector3> Geometry3D::compute_convex_mesh_points(const Array &p_planes) {
	const Vector<Plane> planes = planes_from(p_planes);
	return ::Geometry3D::compute_convex_mesh_points(planes.ptr(), int(planes.size()));
}

Array Geometry3D::build_box_planes(const Vector3 &p_extents) {
	return plane_list(::Geometry3D::build_box_planes(p_extents));
}

Array Geometry3D::build_cylinder_planes(float p_radius, float p_height, int p_sides, Vector3::Axis p_axis) {
	return plane_list(::Geometry3D::build_cylinder_planes(p_radius, p_height, p_sides, int(p_axis)));
}

Array Geometry3D::build_capsule_planes(float p_radius, float p_height, int p_sides, int p_lats, Vector3::Axis p_axis) {
	return plane_list(::Geometry3D::build_capsule_planes(p_radius, p_height, p_sides, p_lats, int(p_axis)));
}

Vector<Vector3> Geometry3D::get_closest_points_between_segments(const Vector3 &p_p1, const Vector3 &p_p2, const Vector3 &p_q1, const Vector3 &p_q2) {
	Vector3 r1, r2;
	::Geometry3D::get_closest_points_between_segments(p_p1, p_p2, p_q1, p_q2, r1, r2);
	return pair_of(r1, r2);
}

Vector3 Geometry3D::get_closest_point_to_segment(const Vector3 &p_point, const Vector3 &p_a, const Vector3 &p_b) {
	return ::Geometry3D::get_closest_point_to_segment(p_point, p_a, p_b);
}

Vector3 Geometry3D::get_closest_point_to_segment_uncapped(const Vector3 &p_point, const Vector3 &p_a, const Vector3 &p_b) {
	return ::Geometry3D::get_closest_point_to_segment_uncapped(p_point, p_a, p_b);
}

Vector3 Geometry3D::get_triangle_barycentric_coords(const Vector3 &p_point, const Vector3 &p_v0, const Vector3 &p_v1, const Vector3 &p_v2) {
	return ::Geometry3D::get_triangle_barycentric_coords(p_v0, p_v1, p_v2, p_point);
}

Variant Geometry3D::ray_intersects_triangle(const Vector3 &p_from, const Vector3 &p_dir, const Vector3 &p_v0, const Vector3 &p_v1, const Vector3 &p_v2) {
	Vector3 res;
	if (::Geometry3D::ray_intersects_triangle(p_from, p_dir, p_v0, p_v1, p_v2, &res)) {
		return res;
	}
	return Variant();
}

Variant Geometry3D::segment_intersects_triangle(const Vector3 &p_from, const Vector3 &p_to, const Vector3 &p_v0, const Vector3 &p_v1, const Vector3 &p_v2) {
	Vector3 res;
	if (::Geometry3D::segment_intersects_triangle(p_from, p_to, p_v0, p_v1, p_v2, &res)) {
		return res;
	}
	return Variant();
}

Vector<Vector3> Geometry3D::segment_intersects_sphere(const Vector3 &p_from, const Vector3 &p_to, const Vector3 &p_sphere_pos, real_t p_sphere_radius) {
	Vector3 res, norm;
	const bool hit = ::Geometry3D::segment_intersects_sphere(p_from, p_to, p_sphere_pos, p_sphere_radius, &res, &norm);
	return hit_pair(hit, res, norm);
}

Vector<Vector3> Geometry3D::segment_intersects_cylinder(const Vector3 &p_from, const Vector3 &p_to, float p_height, float p_radius) {
	Vector3 res, norm;
	const bool hit = ::Geometry3D::segment_intersects_cylinder(p_from, p_to, p_height, p_radius, &res, &norm, Vector3::AXIS_Z);
	return hit_pair(hit, res, norm);
}

Vector<Vector3> Geometry3D::segment_intersects_convex(const Vector3 &p_from, const Vector3 &p_to, const Array &p_planes) {
	const Vector<Plane> planes = planes_from(p_planes);
	Vector3 res, norm;
	const bool hit = ::Geometry3D::segment_intersects_convex(p_from, p_to, planes.ptr(), int(planes.size()), &res, &norm);
	return hit_pair(hit, res, norm);
}

Vector<Vector3> Geometry3D::clip_polygon(const Vector<Vector3> &p_points, const Plane &p_plane) {
	return ::Geometry3D::clip_polygon(p_points, p_plane);
}

Vector<int32_t> Geometry3D::tetrahedralize_delaunay(const Vector<Vector3> &p_points) {
	return ::Geometry3D::tetrahedralize_delaunay(p_points);
}

void Geometry3D::_bind_methods() {
	ClassDB::bind_method(D_METHOD("compute_convex_mesh_points", "planes"), &Geometry3D::compute_convex_mesh_points);
	ClassDB::bind_method(D_METHOD("build_box_planes", "extents"), &Geometry3D::build_box_planes);
	ClassDB::bind_method(D_METHOD("build_cylinder_planes", "radius", "height", "sides", "axis"), &Geometry3D::build_cylinder_planes, Vector3::AXIS_Z);
	ClassDB::bind_method(D_METHOD("build_capsule_planes", "radius", "height", "sides", "lats", "axis"), &Geometry3D::build_capsule_planes, Vector3::AXIS_Z);
	ClassDB::bind_method(D_METHOD("get_closest_points_between_segments", "p1", "p2", "q1", "q2"), &Geometry3D::get_closest_points_between_segments);
	ClassDB::bind_method(D_METHOD("get_closest_point_to_segment", "point", "s1", "s2"), &Geometry3D::get_closest_point_to_segment);
	ClassDB::bind_method(D_METHOD("get_closest_point_to_segment_uncapped", "point", "s1", "s2"), &Geometry3D::get_closest_point_to_segment_uncapped);
	ClassDB::bind_method(D_METHOD("get_triangle_barycentric_coords", "point", "a", "b", "c"), &Geometry3D::get_triangle_barycentric_coords);
	ClassDB::bind_method(D_METHOD("ray_intersects_triangle", "from", "dir", "a", "b", "c"), &Geometry3D::ray_intersects_triangle);
	ClassDB::bind_method(D_METHOD("segment_intersects_triangle", "from", "to", "a", "b", "c"), &Geometry3D::segment_intersects_triangle);
	ClassDB::bind_method(D_METHOD("segment_intersects_sphere", "from", "to", "sphere_position", "sphere_radius"), &Geometry3D::segment_intersects_sphere);
	ClassDB::bind_method(D_METHOD("segment_intersects_cylinder", "from", "to", "height", "radius"), &Geometry3D::segment_intersects_cylinder);
	ClassDB::bind_method(D_METHOD("segment_intersects_convex", "from", "to", "planes"), &Geometry3D::segment_intersects_convex);
	ClassDB::bind_method(D_METHOD("clip_polygon", "points", "plane"), &Geometry3D::clip_polygon);
	ClassDB::bind_method(D_METHOD("tetrahedralize_delaunay", "points"), &Geometry3D::tetrahedralize_delaunay);
}

} // namespace CoreBind
