// Geometry3D: static 3D routines on planes and segments: plane sets bounding
// boxes, cylinders, spheres and capsules; the corners of the convex region a
// plane set bounds; a convex mesh (MeshData) built from planes, with vertex
// compaction; the closest points of two segments; polygon clipping by a
// plane; and segment tests against a sphere and a capped cylinder.
//
// Stateless: any thread. Results are built per call in engine arrays.
// compute_convex_mesh_points tries every triple of planes against every other
// plane (O(n^4)); build_convex_mesh_from_planes clips a large square per
// plane against every other plane (O(n^2) corners) and matches vertices and
// edges by linear search over everything built so far.
#pragma once

#include "core/error_reporting/error_macros.h"
#include "core/math/face3.h"
#include "core/math/plane.h"
#include "core/math/vector2.h"
#include "core/math/vector3.h"
#include "core/math/vector3i.h"
#include "core/templates/local_vector.h"
#include "core/templates/vector.h"

class Geometry3D {
public:
	// A convex polyhedron: faces (plane and corner indices, clockwise seen
	// from the side the normal points to), edges shared by up to two faces,
	// and the vertices they index.
	struct MeshData {
		struct Face {
			Plane plane;
			LocalVector<int> indices;
		};
		LocalVector<Face> faces;

		struct Edge {
			int vertex_a, vertex_b;
			// face_b is -1 while only one face uses the edge.
			int face_a, face_b;
		};
		LocalVector<Edge> edges;

		LocalVector<Vector3> vertices;

		// Renumbers the vertices in order of first use (faces, then edges)
		// and drops the ones nothing refers to.
		void compact_vertices();

		// The implicit destructor releases vertices, then edges, then every
		// face's index list and the face array.
	};

	// Normals +X, -X, +Y, -Y, +Z, -Z, each at the matching extent.
	static Vector<Plane> build_box_planes(const Vector3 &p_extents);
	// The rounded sets: p_axis (0 to 2) is the cylinder or capsule axis; a bad
	// axis reports and gives no planes.
	static Vector<Plane> build_cylinder_planes(real_t p_radius, real_t p_height, int p_sides, int p_axis = 2);
	static Vector<Plane> build_sphere_planes(real_t p_radius, int p_lats, int p_lons, int p_axis = 2);
	static Vector<Plane> build_capsule_planes(real_t p_radius, real_t p_height, int p_sides, int p_lats, int p_axis = 2);

	// Every meeting point of three planes that no other plane cuts away (by
	// more than 1e-5); duplicates are kept.
	static Vector<Vector3> compute_convex_mesh_points(const Plane *p_planes, int p_plane_count);
	static MeshData build_convex_mesh_from_planes(const Vector<Plane> &p_planes);

	// The closest point on each segment to the other, parameters limited to
	// the segments; zero-length segments are handled.
	static void get_closest_points_between_segments(const Vector3 &p_p0, const Vector3 &p_p1, const Vector3 &p_q0, const Vector3 &p_q1, Vector3 &r_ps, Vector3 &r_qt);
	static real_t get_closest_distance_between_segments(const Vector3 &p_p0, const Vector3 &p_p1, const Vector3 &p_q0, const Vector3 &p_q1);

	// A segment shorter than 1e-10 stands for its start point.
	static Vector3 get_closest_point_to_segment(const Vector3 &p_point, const Vector3 &p_s1, const Vector3 &p_s2);
	static Vector3 get_closest_point_to_segment_uncapped(const Vector3 &p_point, const Vector3 &p_s1, const Vector3 &p_s2);
	// Weights (u, v, w) of a, b, c for the point in the triangle's plane;
	// zero for a degenerate triangle.
	static Vector3 get_triangle_barycentric_coords(const Vector3 &p_a, const Vector3 &p_b, const Vector3 &p_c, const Vector3 &p_pos);
	// Hits count beyond a ray parameter of 1e-5 only, so a ray starting on
	// the triangle misses it; the segment form also stops at p_to.
	static bool ray_intersects_triangle(const Vector3 &p_from, const Vector3 &p_dir, const Vector3 &p_v0, const Vector3 &p_v1, const Vector3 &p_v2, Vector3 *r_res = nullptr);
	static bool segment_intersects_triangle(const Vector3 &p_from, const Vector3 &p_to, const Vector3 &p_v0, const Vector3 &p_v1, const Vector3 &p_v2, Vector3 *r_res = nullptr);
	// Where the segment enters the region behind every plane, and that
	// plane's normal. False for a start inside, a miss (also beside a plane
	// the segment runs parallel to), no planes or a segment shorter than 1e-5.
	static bool segment_intersects_convex(const Vector3 &p_from, const Vector3 &p_to, const Plane *p_planes, int p_plane_count, Vector3 *r_res = nullptr, Vector3 *r_norm = nullptr);

	// Four indices into p_points per tetrahedron (delaunay_3d.cpp).
	static Vector<int32_t> tetrahedralize_delaunay(const Vector<Vector3> &p_points);

	// Keeps the part behind the plane (normal . p - d < 0). Points within
	// CMP_EPSILON of the plane count as on it: with no point in front the
	// polygon comes back unchanged, with none behind the result is empty.
	static Vector<Vector3> clip_polygon(const Vector<Vector3> &p_polygon, const Plane &p_plane) {
		enum LocationCache {
			LOC_INSIDE = 1,
			LOC_BOUNDARY = 0,
			LOC_OUTSIDE = -1
		};

		if (p_polygon.is_empty()) {
			return p_polygon;
		}

		const int64_t count = p_polygon.size();
		const Vector3 *polygon = p_polygon.ptr();
		LocalVector<int8_t> location_cache;
		location_cache.resize(uint32_t(count));
		int64_t inside_count = 0;
		int64_t outside_count = 0;
		const real_t eps = real_t(CMP_EPSILON);
		for (int64_t i = 0; i < count; i++) {
			const real_t dist = p_plane.distance_to(polygon[i]);
			if (dist < -eps) {
				location_cache[i] = LOC_INSIDE;
				inside_count++;
			} else if (dist > eps) {
				location_cache[i] = LOC_OUTSIDE;
				outside_count++;
			} else {
				location_cache[i] = LOC_BOUNDARY;
			}
		}

		if (outside_count == 0) {
			return p_polygon;
		}
		if (inside_count == 0) {
			return Vector<Vector3>();
		}

		Vector<Vector3> clipped;
		int64_t previous = count - 1;
		for (int64_t index = 0; index < count; index++) {
			const int8_t loc = location_cache[index];
			if (loc == LOC_OUTSIDE) {
				if (location_cache[previous] == LOC_INSIDE) {
					clipped.push_back(_plane_crossing(p_plane, polygon[previous], polygon[index]));
				}
			} else {
				if (loc == LOC_INSIDE && location_cache[previous] == LOC_OUTSIDE) {
					clipped.push_back(_plane_crossing(p_plane, polygon[index], polygon[previous]));
				}
				clipped.push_back(polygon[index]);
			}
			previous = index;
		}
		return clipped;
	}

	// Entry point of the segment into the sphere; a segment starting inside
	// (or shorter than CMP_EPSILON) reports no hit. The normal is the unit
	// vector from the centre to the hit.
	static bool segment_intersects_sphere(const Vector3 &p_from, const Vector3 &p_to, const Vector3 &p_sphere_pos, real_t p_sphere_radius, Vector3 *r_res = nullptr, Vector3 *r_norm = nullptr) {
		const Vector3 sphere_pos = p_sphere_pos - p_from;
		const Vector3 rel = p_to - p_from;
		const real_t rel_l = rel.length();
		if (rel_l < real_t(CMP_EPSILON)) {
			return false;
		}
		const Vector3 normal = rel / rel_l;

		const real_t sphere_d = normal.dot(sphere_pos);
		const real_t ray_distance = sphere_pos.distance_to(normal * sphere_d);
		if (ray_distance >= p_sphere_radius) {
			return false;
		}

		const real_t inters_d2 = p_sphere_radius * p_sphere_radius - ray_distance * ray_distance;
		real_t inters_d = sphere_d;
		if (inters_d2 >= real_t(CMP_EPSILON)) {
			inters_d -= std::sqrt(inters_d2);
		}
		if (inters_d < 0 || inters_d > rel_l) {
			return false;
		}

		const Vector3 result = p_from + normal * inters_d;
		if (r_res) {
			*r_res = result;
		}
		if (r_norm) {
			*r_norm = (result - p_sphere_pos).normalized();
		}
		return true;
	}

	// The cylinder is centred on the origin along coordinate axis
	// p_cylinder_axis (0 to 2; others are reported), caps at +-height / 2.
	// The normal is radial for a side hit and along the axis for a cap hit or
	// a segment starting inside.
	static bool segment_intersects_cylinder(const Vector3 &p_from, const Vector3 &p_to, real_t p_height, real_t p_radius, Vector3 *r_res = nullptr, Vector3 *r_norm = nullptr, int p_cylinder_axis = 2) {
		const Vector3 rel = p_to - p_from;
		const real_t rel_l = rel.length();
		if (rel_l < real_t(CMP_EPSILON)) {
			return false;
		}

		ERR_FAIL_COND_V(p_cylinder_axis < 0, false);
		ERR_FAIL_COND_V(p_cylinder_axis > 2, false);
		Vector3 cylinder_axis;
		cylinder_axis[p_cylinder_axis] = 1.0f;

		const Vector3 crs = (rel / rel_l).cross(cylinder_axis);
		const real_t crs_l = crs.length();
		Vector3 axis_dir;
		if (crs_l < real_t(CMP_EPSILON)) {
			// Parallel to the axis: any direction across it will do.
			axis_dir[(p_cylinder_axis + 1) % 3] = 1.0f;
		} else {
			axis_dir = crs / crs_l;
		}

		const real_t dist = axis_dir.dot(p_from);
		if (dist >= p_radius) {
			return false;
		}

		// The 2D problem in the plane at distance dist from the axis.
		const real_t w2 = p_radius * p_radius - dist * dist;
		if (w2 < real_t(CMP_EPSILON)) {
			return false;
		}
		const Vector2 size(std::sqrt(w2), p_height * 0.5f);

		const Vector3 side_dir = axis_dir.cross(cylinder_axis).normalized();
		const Vector2 from2d(side_dir.dot(p_from), p_from[p_cylinder_axis]);
		const Vector2 to2d(side_dir.dot(p_to), p_to[p_cylinder_axis]);

		real_t min = 0;
		real_t max = 1;
		int axis = -1;
		for (int i = 0; i < 2; i++) {
			const real_t seg_from = from2d[i];
			const real_t seg_to = to2d[i];
			const real_t box_begin = -size[i];
			const real_t box_end = size[i];
			real_t cmin, cmax;
			if (seg_from < seg_to) {
				if (seg_from > box_end || seg_to < box_begin) {
					return false;
				}
				const real_t length = seg_to - seg_from;
				cmin = (seg_from < box_begin) ? ((box_begin - seg_from) / length) : 0;
				cmax = (seg_to > box_end) ? ((box_end - seg_from) / length) : 1;
			} else {
				if (seg_to > box_end || seg_from < box_begin) {
					return false;
				}
				const real_t length = seg_to - seg_from;
				cmin = (seg_from > box_end) ? ((box_end - seg_from) / length) : 0;
				cmax = (seg_to < box_begin) ? ((box_begin - seg_from) / length) : 1;
			}
			if (cmin > min) {
				min = cmin;
				axis = i;
			}
			if (cmax < max) {
				max = cmax;
			}
			if (max < min) {
				return false;
			}
		}

		const Vector3 result = p_from + rel * min;
		Vector3 res_normal = result;
		if (axis == 0) {
			res_normal[p_cylinder_axis] = 0;
		} else {
			const int axis_save = p_cylinder_axis;
			res_normal[(axis_save + 1) % 3] = 0;
			res_normal[(axis_save + 2) % 3] = 0;
		}
		res_normal.normalize();

		if (r_res) {
			*r_res = result;
		}
		if (r_norm) {
			*r_norm = res_normal;
		}
		return true;
	}

	// A closed surface around a triangle soup: the faces are plotted into a
	// grid of at most 20 cells per axis over their bounds grown by 0.01, the
	// outside is flood-filled from the border and the sides between outside
	// and inside cells come back as triangles (clockwise seen from outside).
	// r_error, when given, receives the length of one cell's diagonal.
	// The fill keeps its trail in the grid itself: no memory beyond the grid.
	static Vector<Face3> voxel_wrap(const Vector<Face3> &p_array, float *r_error = nullptr);

	// Exact Euclidean distance (truncated) of every cell to the nearest cell
	// whose voxel differs from p_negative (set voxels when p_negative is
	// false), by separable lower envelopes of parabolas. p_voxels is indexed
	// x + y * size.x + z * size.x * size.y. A grid with no such cell gives
	// INT32_MAX everywhere (no distance exists). Refuses negative sizes and a
	// voxel count other than size.x * size.y * size.z (empty result).
	static Vector<uint32_t> generate_edf(const Vector<bool> &p_voxels, const Vector3i &p_size, bool p_negative);
	// positive[i] - negative[i], each read as signed, limited to [-128, 127].
	static Vector<int8_t> generate_sdf8(const Vector<uint32_t> &p_positive, const Vector<uint32_t> &p_negative);

private:
	// Where the segment from p_v1 to p_v2 meets the plane.
	_FORCE_INLINE_ static Vector3 _plane_crossing(const Plane &p_plane, const Vector3 &p_v1, const Vector3 &p_v2) {
		const Vector3 rel = p_v1 - p_v2;
		const real_t den = p_plane.normal.dot(rel);
		const real_t dist = -(p_plane.normal.dot(p_v1) - p_plane.d) / den;
		return p_v1 + rel * dist;
	}
};
