#include "core/math/geometry_2d.h"

#include "core/math/closest_point.h"

#include "core/error_reporting/error_macros.h"
#include "core/math/delaunay_2d.h"
#include "core/math/ear_clipping.h"
#include "core/math/polygon_clipper.h"
#include "core/templates/local_vector.h"
#include "thirdparty/misc/polypartition.h"

#include <stb_rect_pack.h>

#include <cmath>
#include <cstdlib>

namespace {

struct AtlasItem {
	Size2i size;
	Point2i position;
	int index = 0;
};

struct AtlasItemWiderFirst {
	bool operator()(const AtlasItem &p_a, const AtlasItem &p_b) const { return p_a.size.x > p_b.size.x; }
};

struct AtlasTrial {
	Vector<AtlasItem> items;
	int used_width = 0;
	int used_height = 0;
};

// Largest trial width of make_atlas: 2^12.
constexpr int ATLAS_TRIAL_COUNT = 13;

} // namespace

// ---- Polygon sets, decomposition, packing, Delaunay ----

Vector<int> Geometry2D::triangulate_delaunay(const Vector<Vector2> &p_points) {
	const Vector<BowyerWatson2D::CircumTriangle> triangles = BowyerWatson2D::build_triangles(p_points);
	Vector<int> indices;
	indices.resize(triangles.size() * 3);
	int *w = indices.ptrw();
	for (int64_t t = 0; t < triangles.size(); t++) {
		w[3 * t] = triangles[t].points[0];
		w[3 * t + 1] = triangles[t].points[1];
		w[3 * t + 2] = triangles[t].points[2];
	}
	return indices;
}

Vector<Vector<Point2>> Geometry2D::merge_polygons(const Vector<Point2> &p_polygon_a, const Vector<Point2> &p_polygon_b) {
	return _polygon_boolean(OPERATION_UNION, p_polygon_a, p_polygon_b);
}

Vector<Vector<Point2>> Geometry2D::clip_polygons(const Vector<Point2> &p_polygon_a, const Vector<Point2> &p_polygon_b) {
	return _polygon_boolean(OPERATION_DIFFERENCE, p_polygon_a, p_polygon_b);
}

Vector<Vector<Point2>> Geometry2D::intersect_polygons(const Vector<Point2> &p_polygon_a, const Vector<Point2> &p_polygon_b) {
	return _polygon_boolean(OPERATION_INTERSECTION, p_polygon_a, p_polygon_b);
}

Vector<Vector<Point2>> Geometry2D::exclude_polygons(const Vector<Point2> &p_polygon_a, const Vector<Point2> &p_polygon_b) {
	return _polygon_boolean(OPERATION_XOR, p_polygon_a, p_polygon_b);
}

Vector<Vector<Point2>> Geometry2D::clip_polyline_with_polygon(const Vector<Point2> &p_polyline, const Vector<Point2> &p_polygon) {
	return _polygon_boolean(OPERATION_DIFFERENCE, p_polyline, p_polygon, true);
}

Vector<Vector<Point2>> Geometry2D::intersect_polyline_with_polygon(const Vector<Point2> &p_polyline, const Vector<Point2> &p_polygon) {
	return _polygon_boolean(OPERATION_INTERSECTION, p_polyline, p_polygon, true);
}

Vector<Vector<Point2>> Geometry2D::offset_polygon(const Vector<Point2> &p_polygon, real_t p_delta, PolyJoinType p_join_type) {
	return _polygon_offset(p_polygon, p_delta, p_join_type, END_POLYGON);
}

Vector<Vector<Point2>> Geometry2D::offset_polyline(const Vector<Point2> &p_polyline, real_t p_delta, PolyJoinType p_join_type, PolyEndType p_end_type) {
	ERR_FAIL_COND_V_MSG(p_end_type == END_POLYGON, Vector<Vector<Point2>>(), "Attempt to offset a polyline like a polygon (use offset_polygon instead).");
	return _polygon_offset(p_polyline, p_delta, p_join_type, p_end_type);
}

Vector<Vector<Point2>> Geometry2D::_polygon_boolean(PolyBooleanOperation p_op, const Vector<Point2> &p_polypath_a, const Vector<Point2> &p_polypath_b, bool p_is_a_open) {
	return PolygonClipper::boolean(p_op, p_polypath_a, p_polypath_b, p_is_a_open);
}

Vector<Vector<Point2>> Geometry2D::_polygon_offset(const Vector<Point2> &p_polypath, real_t p_delta, PolyJoinType p_join_type, PolyEndType p_end_type) {
	return PolygonClipper::offset(p_polypath, p_delta, p_join_type, p_end_type);
}

void Geometry2D::merge_polygon_list(const Vector<Vector<Point2>> &p_polygons, Vector<Vector<Point2>> &r_outlines, Vector<Vector<Point2>> &r_holes) {
	PolygonClipper::merge(p_polygons, r_outlines, r_holes);
}

Vector<Vector<Point2>> Geometry2D::decompose_many_polygons_in_convex(const Vector<Vector<Point2>> &p_outlines, const Vector<Vector<Point2>> &p_holes) {
	Vector<Vector<Point2>> decomp;
	PartitionPolygonList in_poly;
	PartitionPolygonList out_poly;

	auto add = [&](const Vector<Point2> &p_points, bool p_hole) {
		PartitionPolygon poly;
		poly.ResetPoints(int32_t(p_points.size()));
		for (int64_t i = 0; i < p_points.size(); i++) {
			poly.PointAt(int32_t(i)) = p_points[i];
		}
		poly.SetWinding(p_hole ? WINDING_CW : WINDING_CCW);
		poly.MarkHole(p_hole);
		in_poly.push_back(poly);
	};
	for (int64_t i = 0; i < p_outlines.size(); i++) {
		add(p_outlines[i], false);
	}
	for (int64_t i = 0; i < p_holes.size(); i++) {
		add(p_holes[i], true);
	}

	PolygonPartitioner partitioner;
	if (partitioner.ConvexPartitionByDiagonals(in_poly, out_poly) == 0) {
		ERR_PRINT("Convex decomposing failed!");
		return decomp;
	}

	decomp.resize(out_poly.size());
	int64_t idx = 0;
	for (const PartitionPolygonList::Element *E = out_poly.front(); E; E = E->next()) {
		const PartitionPolygon &part = E->get();
		Vector<Point2> &points = decomp.write[idx++];
		points.resize(part.GetNumPoints());
		Point2 *w = points.ptrw();
		for (int32_t i = 0; i < part.GetNumPoints(); i++) {
			w[i] = part.PointAt(i);
		}
	}
	return decomp;
}

Vector<Vector<Point2>> Geometry2D::decompose_polygon_in_convex(const Vector<Point2> &p_polygon) {
	Vector<Vector<Point2>> outlines;
	outlines.push_back(p_polygon);
	return decompose_many_polygons_in_convex(outlines, Vector<Vector<Point2>>());
}

void Geometry2D::make_atlas(const Vector<Size2i> &p_rects, Vector<Point2i> &r_result, Size2i &r_size) {
	ERR_FAIL_COND(p_rects.is_empty());
	for (int64_t i = 0; i < p_rects.size(); i++) {
		// Sizes are Vector2i, so the reports name width and height themselves.
		if (unlikely(p_rects[i].x <= 0)) {
			_err_print_error(FUNCTION_STR, __FILE__, __LINE__, "Condition \"p_rects[i].width <= 0\" is true.");
			return;
		}
		if (unlikely(p_rects[i].y <= 0)) {
			_err_print_error(FUNCTION_STR, __FILE__, __LINE__, "Condition \"p_rects[i].height <= 0\" is true.");
			return;
		}
	}

	Vector<AtlasItem> items;
	items.resize(p_rects.size());
	for (int64_t i = 0; i < p_rects.size(); i++) {
		items.write[i].size = p_rects[i];
		items.write[i].position = Point2i();
		items.write[i].index = int(i);
	}
	items.sort_custom<AtlasItemWiderFirst>();
	const int widest = items[0].size.x;
	// Trials go up to 4096 wide; a wider rectangle fits none of them.
	ERR_FAIL_COND_MSG(widest > (1 << (ATLAS_TRIAL_COUNT - 1)), "A rectangle is wider than the widest atlas trial (4096).");

	Vector<AtlasTrial> trials;
	LocalVector<int> heights;
	for (int i = 0; i < ATLAS_TRIAL_COUNT; i++) {
		const int w = 1 << i;
		if (w < widest) {
			continue;
		}
		heights.resize(uint32_t(w));
		for (int k = 0; k < w; k++) {
			heights[k] = 0;
		}
		int offset = 0;
		int row_limit = 0;
		int used_width = 0;
		int used_height = 0;
		AtlasItem *it = items.ptrw();
		for (int64_t j = 0; j < items.size(); j++) {
			const int width = it[j].size.x;
			if (offset + width > w) {
				offset = 0;
			}
			int top = 0;
			for (int k = 0; k < width; k++) {
				top = MAX(top, heights[offset + k]);
			}
			it[j].position = Point2i(offset, top);
			const int bottom = top + it[j].size.y;
			const int right = offset + width;
			if (offset == 0) {
				row_limit = bottom;
			}
			for (int k = 0; k < width; k++) {
				heights[offset + k] = bottom;
			}
			used_height = MAX(used_height, bottom);
			used_width = MAX(used_width, right);
			if (offset == 0 || bottom > row_limit) {
				offset += width;
			}
		}
		AtlasTrial trial;
		trial.items = items;
		trial.used_width = used_width;
		trial.used_height = used_height;
		trials.push_back(trial);
	}

	float best_aspect = 1e20f;
	int64_t best = -1;
	for (int64_t i = 0; i < trials.size(); i++) {
		const float h = float(next_power_of_2(uint32_t(trials[i].used_height)));
		const float w = float(next_power_of_2(uint32_t(trials[i].used_width)));
		const float aspect = h > w ? h / w : w / h;
		if (aspect < best_aspect) {
			best_aspect = aspect;
			best = i;
		}
	}
	ERR_FAIL_COND(best < 0);

	r_result.resize(p_rects.size());
	const AtlasTrial &chosen = trials[best];
	for (int64_t i = 0; i < chosen.items.size(); i++) {
		r_result.write[chosen.items[i].index] = chosen.items[i].position;
	}
	r_size = Size2i(chosen.used_width, chosen.used_height);
}

Vector<Vector3i> Geometry2D::skyline_pack_rects(const Vector<Vector2i> &p_sizes, const Size2i &p_atlas_size) {
	Vector<Vector3i> result;
	// The packer divides by its node count, one node per atlas column.
	ERR_FAIL_COND_V(p_atlas_size.x <= 0, result);

	LocalVector<stbrp_node> nodes;
	nodes.resize(uint32_t(p_atlas_size.x));
	memset(nodes.ptr(), 0, sizeof(stbrp_node) * nodes.size());
	stbrp_context context;
	stbrp_init_target(&context, p_atlas_size.x, p_atlas_size.y, nodes.ptr(), p_atlas_size.x);

	// The packer has no meaning for negative sizes; those are reported and
	// left unpacked instead of being handed to it.
	const Vector3i unpacked(STBRP__MAXVAL, STBRP__MAXVAL, 0);
	result.resize(p_sizes.size());
	LocalVector<stbrp_rect> rects;
	rects.reserve(uint32_t(p_sizes.size()));
	bool reported = false;
	for (int64_t i = 0; i < p_sizes.size(); i++) {
		if (p_sizes[i].x < 0 || p_sizes[i].y < 0) {
			if (!reported) {
				ERR_PRINT("Rectangle sizes must not be negative; such rectangles are not packed.");
				reported = true;
			}
			result.write[i] = unpacked;
			continue;
		}
		stbrp_rect rect;
		rect.id = int(i);
		rect.w = p_sizes[i].x;
		rect.h = p_sizes[i].y;
		rect.x = 0;
		rect.y = 0;
		rect.was_packed = 0;
		rects.push_back(rect);
	}
	if (rects.size() > 0) {
		stbrp_pack_rects(&context, rects.ptr(), int(rects.size()));
	}
	for (uint32_t i = 0; i < rects.size(); i++) {
		result.write[rects[i].id] = Vector3i(rects[i].x, rects[i].y, rects[i].was_packed != 0 ? 1 : 0);
	}
	return result;
}

// ---- Points, segments, lines and triangles ----

real_t Geometry2D::segment_intersects_circle(const Vector2 &p_from, const Vector2 &p_to, const Vector2 &p_circle_pos, real_t p_circle_radius) {
	const Vector2 line_vec = p_to - p_from;
	const Vector2 vec_to_line = p_from - p_circle_pos;
	// a t^2 + b t + c = 0 for the points at the radius.
	const real_t a = line_vec.dot(line_vec);
	if (a == 0) {
		return -1;
	}
	const real_t b = 2 * vec_to_line.dot(line_vec);
	const real_t c = vec_to_line.dot(vec_to_line) - p_circle_radius * p_circle_radius;
	real_t discriminant = b * b - 4 * a * c;
	if (discriminant < 0) {
		return -1;
	}
	discriminant = std::sqrt(discriminant);
	const real_t entering = (-b - discriminant) / (2 * a);
	const real_t leaving = (-b + discriminant) / (2 * a);
	if (entering >= 0 && entering <= 1) {
		return entering;
	}
	if (leaving >= 0 && leaving <= 1) {
		return leaving;
	}
	return -1;
}

bool Geometry2D::line_intersects_line(const Vector2 &p_from_a, const Vector2 &p_dir_a, const Vector2 &p_from_b, const Vector2 &p_dir_b, Vector2 &r_result) {
	const real_t denom = p_dir_a.x * p_dir_b.y - p_dir_a.y * p_dir_b.x;
	if (std::fabs(denom) < real_t(CMP_EPSILON)) {
		return false;
	}
	const Vector2 v = p_from_a - p_from_b;
	const real_t t = (p_dir_b.x * v.y - p_dir_b.y * v.x) / denom;
	r_result = p_from_a + p_dir_a * t;
	return true;
}

Vector2 Geometry2D::get_closest_point_to_segment(const Vector2 &p_point, const Vector2 &p_s1, const Vector2 &p_s2) {
	return closest_point_on_line(p_point, p_s1, p_s2, true);
}

Vector2 Geometry2D::get_closest_point_to_segment_uncapped(const Vector2 &p_point, const Vector2 &p_s1, const Vector2 &p_s2) {
	return closest_point_on_line(p_point, p_s1, p_s2, false);
}

real_t Geometry2D::get_closest_points_between_segments(const Vector2 &p_p1, const Vector2 &p_q1, const Vector2 &p_p2, const Vector2 &p_q2, Vector2 &r_c1, Vector2 &r_c2) {
	const Vector2 d1 = p_q1 - p_p1;
	const Vector2 d2 = p_q2 - p_p2;
	const Vector2 r = p_p1 - p_p2;
	const real_t a = d1.dot(d1);
	const real_t e = d2.dot(d2);
	const real_t f = d2.dot(r);
	const real_t eps = real_t(CMP_EPSILON);
	real_t s = 0;
	real_t t = 0;
	if (a <= eps && e <= eps) {
		// Both are points.
	} else if (a <= eps) {
		t = CLAMP(f / e, real_t(0), real_t(1));
	} else {
		const real_t c = d1.dot(r);
		if (e <= eps) {
			s = CLAMP(-c / a, real_t(0), real_t(1));
		} else {
			const real_t b = d1.dot(d2);
			const real_t denom = a * e - b * b;
			// Parallel segments: any s works; start from the first's start.
			s = denom != 0 ? CLAMP((b * f - c * e) / denom, real_t(0), real_t(1)) : real_t(0);
			t = (b * s + f) / e;
			if (t < 0) {
				t = 0;
				s = CLAMP(-c / a, real_t(0), real_t(1));
			} else if (t > 1) {
				t = 1;
				s = CLAMP((b - c) / a, real_t(0), real_t(1));
			}
		}
	}
	r_c1 = p_p1 + d1 * s;
	r_c2 = p_p2 + d2 * t;
	return std::sqrt((r_c1 - r_c2).dot(r_c1 - r_c2));
}

bool Geometry2D::point_is_inside_triangle(const Vector2 &p_point, const Vector2 &p_a, const Vector2 &p_b, const Vector2 &p_c) {
	const Vector2 an = p_a - p_point;
	const Vector2 bn = p_b - p_point;
	const Vector2 cn = p_c - p_point;
	const bool orientation = an.cross(bn) > 0;
	if ((bn.cross(cn) > 0) != orientation) {
		return false;
	}
	return (cn.cross(an) > 0) == orientation;
}

bool Geometry2D::is_polygon_clockwise(const Vector<Vector2> &p_polygon) {
	const int64_t c = p_polygon.size();
	if (c < 3) {
		return false;
	}
	const Vector2 *p = p_polygon.ptr();
	real_t sum = 0;
	for (int64_t i = 0; i < c; i++) {
		const Vector2 &v1 = p[i];
		const Vector2 &v2 = p[(i + 1) % c];
		sum += (v2.x - v1.x) * (v2.y + v1.y);
	}
	return sum > 0;
}

Vector<int> Geometry2D::triangulate_polygon(const Vector<Vector2> &p_polygon) {
	Vector<int> triangles;
	if (!EarClipping::triangulate(p_polygon, triangles)) {
		return Vector<int>();
	}
	return triangles;
}

Vector<Point2i> Geometry2D::bresenham_line(const Point2i &p_from, const Point2i &p_to) {
	// 64-bit steps: coordinates anywhere in the 32-bit range stay exact.
	const int64_t dx = std::llabs(int64_t(p_to.x) - int64_t(p_from.x)) * 2;
	const int64_t dy = std::llabs(int64_t(p_to.y) - int64_t(p_from.y)) * 2;
	const int step_x = p_to.x > p_from.x ? 1 : (p_to.x < p_from.x ? -1 : 0);
	const int step_y = p_to.y > p_from.y ? 1 : (p_to.y < p_from.y ? -1 : 0);

	Vector<Point2i> points;
	Point2i current = p_from;
	if (dx > dy) {
		int64_t err = dx / 2;
		for (; current.x != p_to.x; current.x += step_x) {
			points.push_back(current);
			err -= dy;
			if (err < 0) {
				current.y += step_y;
				err += dx;
			}
		}
	} else {
		int64_t err = dy / 2;
		for (; current.y != p_to.y; current.y += step_y) {
			points.push_back(current);
			err -= dx;
			if (err < 0) {
				current.x += step_x;
				err += dy;
			}
		}
	}
	points.push_back(current);
	return points;
}
