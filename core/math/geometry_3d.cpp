#include "core/math/geometry_3d.h"

#include "core/math/closest_point.h"

#include "core/templates/hash_map.h"

#include <cmath>

namespace {

// Side normal i of n around p_axis: cos and sin of i * 2pi / n on the two
// other axes, the angle in double precision.
Vector3 side_normal(int p_i, double p_step, int p_axis) {
	Vector3 normal;
	normal[(p_axis + 1) % 3] = static_cast<real_t>(std::cos(p_i * p_step));
	normal[(p_axis + 2) % 3] = static_cast<real_t>(std::sin(p_i * p_step));
	return normal;
}

// 1 at the axis, for the poles.
Vector3 pole(int p_axis) {
	Vector3 axis;
	axis[p_axis] = 1.0f;
	return axis;
}

// 1 on the two other axes and -1 on the axis: mirrors across the equator.
Vector3 mirror(int p_axis) {
	Vector3 m(1, 1, 1);
	m[p_axis] = -1.0f;
	return m;
}

// The latitude direction j of lats between a side normal and the pole.
Vector3 latitude_normal(const Vector3 &p_normal, const Vector3 &p_pole, int p_j, int p_lats) {
	const real_t weight = static_cast<real_t>(p_j) / static_cast<real_t>(p_lats);
	return (p_normal + (p_pole - p_normal) * weight).normalized();
}

// Limits a segment parameter to [0, 1] by comparing numerator and
// denominator, so a zero-length segment (zero denominator) gives 0, not NaN.
real_t limited_ratio(real_t p_num, real_t p_den) {
	if (p_num <= 0.0f) {
		return 0.0f;
	}
	if (p_num >= p_den) {
		return 1.0f;
	}
	return p_num / p_den;
}

} // namespace

Vector<Plane> Geometry3D::build_box_planes(const Vector3 &p_extents) {
	Vector<Plane> planes;
	planes.push_back(Plane(Vector3(1, 0, 0), p_extents.x));
	planes.push_back(Plane(Vector3(-1, 0, 0), p_extents.x));
	planes.push_back(Plane(Vector3(0, 1, 0), p_extents.y));
	planes.push_back(Plane(Vector3(0, -1, 0), p_extents.y));
	planes.push_back(Plane(Vector3(0, 0, 1), p_extents.z));
	planes.push_back(Plane(Vector3(0, 0, -1), p_extents.z));
	return planes;
}

Vector<Plane> Geometry3D::build_cylinder_planes(real_t p_radius, real_t p_height, int p_sides, int p_axis) {
	ERR_FAIL_INDEX_V(p_axis, 3, Vector<Plane>());

	Vector<Plane> planes;
	const double sides_step = Math_TAU / p_sides;
	for (int i = 0; i < p_sides; i++) {
		planes.push_back(Plane(side_normal(i, sides_step, p_axis), p_radius));
	}

	const Vector3 axis = pole(p_axis);
	planes.push_back(Plane(axis, p_height * 0.5f));
	planes.push_back(Plane(-axis, p_height * 0.5f));
	return planes;
}

Vector<Plane> Geometry3D::build_sphere_planes(real_t p_radius, int p_lats, int p_lons, int p_axis) {
	ERR_FAIL_INDEX_V(p_axis, 3, Vector<Plane>());

	Vector<Plane> planes;
	const double lon_step = Math_TAU / p_lons;
	const Vector3 axis = pole(p_axis);
	const Vector3 axis_neg = mirror(p_axis);

	for (int i = 0; i < p_lons; i++) {
		const Vector3 normal = side_normal(i, lon_step, p_axis);
		planes.push_back(Plane(normal, p_radius));

		// The pole planes recur for every side.
		for (int j = 1; j <= p_lats; j++) {
			const Vector3 plane_normal = latitude_normal(normal, axis, j, p_lats);
			planes.push_back(Plane(plane_normal, p_radius));
			planes.push_back(Plane(plane_normal * axis_neg, p_radius));
		}
	}
	return planes;
}

Vector<Plane> Geometry3D::build_capsule_planes(real_t p_radius, real_t p_height, int p_sides, int p_lats, int p_axis) {
	ERR_FAIL_INDEX_V(p_axis, 3, Vector<Plane>());

	Vector<Plane> planes;
	const double sides_step = Math_TAU / p_sides;
	const Vector3 axis = pole(p_axis);
	const Vector3 axis_neg = mirror(p_axis);

	for (int i = 0; i < p_sides; i++) {
		const Vector3 normal = side_normal(i, sides_step, p_axis);
		planes.push_back(Plane(normal, p_radius));

		for (int j = 1; j <= p_lats; j++) {
			// Latitude planes touch the hemisphere cap centred at the end
			// of the cylinder part.
			const Vector3 plane_normal = latitude_normal(normal, axis, j, p_lats);
			const Vector3 position = axis * p_height * 0.5f + plane_normal * p_radius;
			planes.push_back(Plane(plane_normal, plane_normal.dot(position)));
			const Vector3 mirrored = plane_normal * axis_neg;
			planes.push_back(Plane(mirrored, mirrored.dot(position * axis_neg)));
		}
	}
	return planes;
}

Vector<Vector3> Geometry3D::compute_convex_mesh_points(const Plane *p_planes, int p_plane_count) {
	Vector<Vector3> points;
	if (p_plane_count < 3) {
		return points;
	}
	ERR_FAIL_NULL_V(p_planes, points);

	for (int i = p_plane_count - 1; i >= 0; i--) {
		for (int j = i - 1; j >= 0; j--) {
			for (int k = j - 1; k >= 0; k--) {
				Vector3 convex_shape_point;
				if (!p_planes[i].intersect_3(p_planes[j], p_planes[k], &convex_shape_point)) {
					continue;
				}
				// Kept unless some other plane cuts it away.
				bool excluded = false;
				for (int n = 0; n < p_plane_count; n++) {
					if (n != i && n != j && n != k) {
						const real_t dp = p_planes[n].normal.dot(convex_shape_point);
						if (dp - p_planes[n].d > static_cast<real_t>(CMP_EPSILON)) {
							excluded = true;
							break;
						}
					}
				}
				if (!excluded) {
					points.push_back(convex_shape_point);
				}
			}
		}
	}
	return points;
}

Geometry3D::MeshData Geometry3D::build_convex_mesh_from_planes(const Vector<Plane> &p_planes) {
	MeshData mesh;
	const int plane_count = static_cast<int>(p_planes.size());

	for (int i = 0; i < plane_count; i++) {
		const Plane &plane = p_planes[i];

		// A square far larger than any shape of interest, in the plane,
		// clockwise seen from the side the normal points to.
		Vector3 ref = Vector3(0, 1, 0);
		if (std::fabs(plane.normal.dot(ref)) > 0.95f) {
			ref = Vector3(0, 0, 1);
		}
		const Vector3 right = plane.normal.cross(ref).normalized();
		const Vector3 up = plane.normal.cross(right).normalized();
		const Vector3 center = plane.normal * plane.d;

		LocalVector<Vector3> vertices;
		vertices.push_back(center - up * 1024.0f + right * 1024.0f);
		vertices.push_back(center - up * 1024.0f - right * 1024.0f);
		vertices.push_back(center + up * 1024.0f - right * 1024.0f);
		vertices.push_back(center + up * 1024.0f + right * 1024.0f);

		for (int j = 0; j < plane_count; j++) {
			if (j == i) {
				continue;
			}
			const Plane &clip = p_planes[j];
			if (clip.normal.dot(plane.normal) > 0.95f) {
				continue;
			}
			if (vertices.size() < 3) {
				break;
			}

			// Keep the part on or under the clipping plane.
			LocalVector<Vector3> new_vertices;
			for (uint32_t k = 0; k < vertices.size(); k++) {
				const uint32_t k_n = (k + 1) % vertices.size();
				const Vector3 &edge0_a = vertices[k];
				const Vector3 &edge1_a = vertices[k_n];

				const real_t dist0 = clip.distance_to(edge0_a);
				const real_t dist1 = clip.distance_to(edge1_a);

				if (dist0 <= 0) {
					new_vertices.push_back(edge0_a);
				}
				if (dist0 * dist1 < 0) {
					const Vector3 rel = edge1_a - edge0_a;
					const real_t den = clip.normal.dot(rel);
					if (Math::is_zero_approx(den)) {
						continue;
					}
					const real_t dist = -(clip.normal.dot(edge0_a) - clip.d) / den;
					new_vertices.push_back(edge0_a + rel * dist);
				}
			}
			vertices = std::move(new_vertices);
		}

		if (vertices.size() < 3) {
			continue;
		}

		MeshData::Face face;
		face.plane = plane;
		for (uint32_t k = 0; k < vertices.size(); k++) {
			int idx = -1;
			for (uint32_t v = 0; v < mesh.vertices.size(); v++) {
				if (mesh.vertices[v].distance_to(vertices[k]) < 0.001f) {
					idx = static_cast<int>(v);
					break;
				}
			}
			if (idx == -1) {
				idx = static_cast<int>(mesh.vertices.size());
				mesh.vertices.push_back(vertices[k]);
			}
			face.indices.push_back(idx);
		}
		mesh.faces.push_back(face);
		const int face_index = static_cast<int>(mesh.faces.size()) - 1;

		for (uint32_t k = 0; k < face.indices.size(); k++) {
			const int a = face.indices[k];
			const int b = face.indices[(k + 1) % face.indices.size()];

			bool found = false;
			for (uint32_t e = 0; e < mesh.edges.size(); e++) {
				MeshData::Edge &edge = mesh.edges[e];
				if ((edge.vertex_a == a && edge.vertex_b == b) || (edge.vertex_a == b && edge.vertex_b == a)) {
					edge.face_b = face_index;
					found = true;
					break;
				}
			}
			if (!found) {
				mesh.edges.push_back({ a, b, face_index, -1 });
			}
		}
	}

	return mesh;
}

void Geometry3D::MeshData::compact_vertices() {
	// Old index to new, in order of first use.
	HashMap<int, int> vertex_map;
	auto remap = [&vertex_map](int &r_index) {
		const int *found = vertex_map.getptr(r_index);
		if (found) {
			r_index = *found;
			return;
		}
		const int new_index = static_cast<int>(vertex_map.size());
		vertex_map.insert(r_index, new_index);
		r_index = new_index;
	};

	// The remapping happens in place, so keep the old indices beside it.
	LocalVector<int> old_of_new;
	auto note = [&vertex_map, &old_of_new](int p_old) {
		if (!vertex_map.has(p_old)) {
			old_of_new.push_back(p_old);
		}
	};

	for (uint32_t f = 0; f < faces.size(); f++) {
		LocalVector<int> &indices = faces[f].indices;
		for (uint32_t i = 0; i < indices.size(); i++) {
			note(indices[i]);
			remap(indices[i]);
		}
	}
	for (uint32_t e = 0; e < edges.size(); e++) {
		Edge &edge = edges[e];
		note(edge.vertex_a);
		remap(edge.vertex_a);
		note(edge.vertex_b);
		remap(edge.vertex_b);
	}

	LocalVector<Vector3> new_vertices;
	new_vertices.resize(old_of_new.size());
	for (uint32_t i = 0; i < old_of_new.size(); i++) {
		const int old_index = old_of_new[i];
		// An index that was never a vertex leaves its slot at the origin.
		new_vertices[i] = (old_index >= 0 && static_cast<uint32_t>(old_index) < vertices.size()) ? vertices[old_index] : Vector3();
	}
	vertices = std::move(new_vertices);
}

void Geometry3D::get_closest_points_between_segments(const Vector3 &p_p0, const Vector3 &p_p1, const Vector3 &p_q0, const Vector3 &p_q1, Vector3 &r_ps, Vector3 &r_qt) {
	// The published solution for the closest points of two segments (Eberly),
	// with both parameters limited to [0, 1].
	const Vector3 p = p_p1 - p_p0;
	const Vector3 q = p_q1 - p_q0;
	const Vector3 r = p_p0 - p_q0;
	const real_t a = p.dot(p);
	const real_t b = p.dot(q);
	const real_t c = q.dot(q);
	const real_t d = p.dot(r);
	const real_t e = q.dot(r);
	real_t s = 0.0f;
	real_t t = 0.0f;

	const real_t det = a * c - b * b;
	if (det > CMP_EPSILON) {
		// Not parallel.
		const real_t bte = b * e;
		const real_t ctd = c * d;
		if (bte <= ctd) {
			// s <= 0
			if (e <= 0.0f) {
				s = limited_ratio(-d, a);
				t = 0.0f;
			} else if (e < c) {
				s = 0.0f;
				t = e / c;
			} else {
				s = limited_ratio(b - d, a);
				t = 1.0f;
			}
		} else {
			s = bte - ctd;
			if (s >= det) {
				// s >= 1
				if (b + e <= 0.0f) {
					s = limited_ratio(-d, a);
					t = 0.0f;
				} else if (b + e < c) {
					s = 1.0f;
					t = (b + e) / c;
				} else {
					s = limited_ratio(b - d, a);
					t = 1.0f;
				}
			} else {
				// 0 < s < 1
				const real_t ate = a * e;
				const real_t btd = b * d;
				if (ate <= btd) {
					s = limited_ratio(-d, a);
					t = 0.0f;
				} else {
					t = ate - btd;
					if (t >= det) {
						s = limited_ratio(b - d, a);
						t = 1.0f;
					} else {
						s /= det;
						t /= det;
					}
				}
			}
		}
	} else {
		// Parallel, or at least one segment of zero length.
		if (e <= 0.0f) {
			s = limited_ratio(-d, a);
			t = 0.0f;
		} else if (e >= c) {
			s = limited_ratio(b - d, a);
			t = 1.0f;
		} else {
			s = 0.0f;
			t = e / c;
		}
	}

	r_ps = (1 - s) * p_p0 + s * p_p1;
	r_qt = (1 - t) * p_q0 + t * p_q1;
}

real_t Geometry3D::get_closest_distance_between_segments(const Vector3 &p_p0, const Vector3 &p_p1, const Vector3 &p_q0, const Vector3 &p_q1) {
	Vector3 ps;
	Vector3 qt;
	get_closest_points_between_segments(p_p0, p_p1, p_q0, p_q1, ps, qt);
	return ps.distance_to(qt);
}

// --- Voxel wrapping -------------------------------------------------------------

namespace {

// Cell byte of the wrapping grid: bit 0 solid, bit 1 exterior, bits 2-4 the
// fill's step (0 none, 1-6 the direction tried last, 7 done), bits 5-7 the
// direction back to the cell the fill came from (0 none, 7 the start cell).
constexpr uint8_t CELL_SOLID = 1;
constexpr uint8_t CELL_EXTERIOR = 2;
constexpr int CELL_STEP_SHIFT = 2;
constexpr uint8_t CELL_STEP_MASK = 7 << CELL_STEP_SHIFT;
constexpr int CELL_PREV_SHIFT = 5;
constexpr uint8_t CELL_PREV_MASK = 7 << CELL_PREV_SHIFT;

// Directions 1 to 6: +y, -y, +x, -x, +z, -z.
constexpr int DIR_DX[7] = { 0, 0, 0, 1, -1, 0, 0 };
constexpr int DIR_DY[7] = { 0, 1, -1, 0, 0, 0, 0 };
constexpr int DIR_DZ[7] = { 0, 0, 0, 0, 0, 1, -1 };
// The direction that undoes each direction.
constexpr uint8_t DIR_BACK[7] = { 0, 2, 1, 4, 3, 6, 5 };

struct VoxelGrid {
	int len_x = 0;
	int len_y = 0;
	int len_z = 0;
	LocalVector<uint8_t> cells;

	uint8_t &at(int p_x, int p_y, int p_z) { return cells[(static_cast<uint32_t>(p_x) * len_y + p_y) * len_z + p_z]; }
};

void _plot_face(VoxelGrid &r_grid, int p_x, int p_y, int p_z, int p_len_x, int p_len_y, int p_len_z, const Vector3 &p_voxelsize, const Face3 &p_face) {
	const AABB block(Vector3(p_x, p_y, p_z) * p_voxelsize, Vector3(p_len_x, p_len_y, p_len_z) * p_voxelsize);
	if (!p_face.overlaps_aabb(block)) {
		return;
	}
	if (p_len_x == 1 && p_len_y == 1 && p_len_z == 1) {
		r_grid.at(p_x, p_y, p_z) = CELL_SOLID;
		return;
	}
	const int div_x = p_len_x > 1 ? 2 : 1;
	const int div_y = p_len_y > 1 ? 2 : 1;
	const int div_z = p_len_z > 1 ? 2 : 1;
	for (int i = 0; i < div_x; i++) {
		const int nx = (div_x == 2 && i == 1) ? p_x + p_len_x / 2 : p_x;
		const int nlen_x = div_x == 1 ? p_len_x : (i == 0 ? p_len_x / 2 : p_len_x - p_len_x / 2);
		for (int j = 0; j < div_y; j++) {
			const int ny = (div_y == 2 && j == 1) ? p_y + p_len_y / 2 : p_y;
			const int nlen_y = div_y == 1 ? p_len_y : (j == 0 ? p_len_y / 2 : p_len_y - p_len_y / 2);
			for (int k = 0; k < div_z; k++) {
				const int nz = (div_z == 2 && k == 1) ? p_z + p_len_z / 2 : p_z;
				const int nlen_z = div_z == 1 ? p_len_z : (k == 0 ? p_len_z / 2 : p_len_z - p_len_z / 2);
				_plot_face(r_grid, nx, ny, nz, nlen_x, nlen_y, nlen_z, p_voxelsize, p_face);
			}
		}
	}
}

// Depth-first fill of the cells reachable from (x, y, z) without crossing a
// solid cell; the walk's state and its way back live in the cell bytes.
void _mark_outside(VoxelGrid &r_grid, int x, int y, int z) {
	const int len_x = r_grid.len_x;
	const int len_y = r_grid.len_y;
	const int len_z = r_grid.len_z;
	{
		uint8_t &start = r_grid.at(x, y, z);
		if (start & (CELL_SOLID | CELL_EXTERIOR)) {
			return;
		}
		start = 7 << CELL_PREV_SHIFT;
	}
	while (true) {
		uint8_t &c = r_grid.at(x, y, z);
		int step = (c & CELL_STEP_MASK) >> CELL_STEP_SHIFT;
		if (step == 0) {
			c |= CELL_EXTERIOR;
		}
		if (step != 7) {
			step++;
			c = static_cast<uint8_t>((c & ~CELL_STEP_MASK) | (step << CELL_STEP_SHIFT));
		}
		if (step == 7) {
			const int prev = (c & CELL_PREV_MASK) >> CELL_PREV_SHIFT;
			switch (prev) {
				case 1: {
					y++;
					ERR_FAIL_COND(y >= len_y);
				} break;
				case 2: {
					y--;
					ERR_FAIL_COND(y < 0);
				} break;
				case 3: {
					x++;
					ERR_FAIL_COND(x >= len_x);
				} break;
				case 4: {
					x--;
					ERR_FAIL_COND(x < 0);
				} break;
				case 5: {
					z++;
					ERR_FAIL_COND(z >= len_z);
				} break;
				case 6: {
					z--;
					ERR_FAIL_COND(z < 0);
				} break;
				case 7:
					return;
				default:
					ERR_FAIL();
			}
			continue;
		}
		if (step < 1 || step > 6) {
			ERR_FAIL();
		}
		const int nx = x + DIR_DX[step];
		const int ny = y + DIR_DY[step];
		const int nz = z + DIR_DZ[step];
		if (nx < 0 || ny < 0 || nz < 0 || nx >= len_x || ny >= len_y || nz >= len_z) {
			continue;
		}
		uint8_t &n = r_grid.at(nx, ny, nz);
		if (n & (CELL_SOLID | CELL_EXTERIOR)) {
			continue;
		}
		n = static_cast<uint8_t>((n & ~CELL_PREV_MASK) | (DIR_BACK[step] << CELL_PREV_SHIFT));
		x = nx;
		y = ny;
		z = nz;
	}
}

bool _outside_or_exterior(VoxelGrid &p_grid, int p_x, int p_y, int p_z) {
	if (p_x < 0 || p_y < 0 || p_z < 0 || p_x >= p_grid.len_x || p_y >= p_grid.len_y || p_z >= p_grid.len_z) {
		return true;
	}
	return (p_grid.at(p_x, p_y, p_z) & CELL_EXTERIOR) != 0;
}

// Sides in the order +x, +y, +z, -x, -y, -z: the neighbour offset and the
// four corners (corner c is at (bit 2, bit 1, bit 0) of c).
struct WrapSide {
	int dx, dy, dz;
	int corners[4];
};
constexpr WrapSide WRAP_SIDES[6] = {
	{ 1, 0, 0, { 7, 6, 4, 5 } },
	{ 0, 1, 0, { 7, 3, 2, 6 } },
	{ 0, 0, 1, { 7, 5, 1, 3 } },
	{ -1, 0, 0, { 0, 2, 3, 1 } },
	{ 0, -1, 0, { 0, 1, 5, 4 } },
	{ 0, 0, -1, { 0, 4, 6, 2 } },
};

Vector3 _corner(int p_x, int p_y, int p_z, int p_corner) {
	return Vector3(p_x + ((p_corner >> 2) & 1), p_y + ((p_corner >> 1) & 1), p_z + (p_corner & 1));
}

} // namespace

Vector<Face3> Geometry3D::voxel_wrap(const Vector<Face3> &p_array, float *r_error) {
	constexpr int MAX_DIVISIONS = 20;
	const int face_count = p_array.size();
	const Face3 *faces = p_array.ptr();

	AABB global_aabb;
	for (int i = 0; i < face_count; i++) {
		AABB box(faces[i].points[0], Vector3());
		box.expand_to(faces[i].points[1]);
		box.expand_to(faces[i].points[2]);
		if (i == 0) {
			global_aabb = box;
		} else {
			global_aabb.merge_with(box);
		}
	}
	global_aabb = global_aabb.grow(0.01f);

	VoxelGrid grid;
	const Vector3 size = global_aabb.size;
	grid.len_x = size.x < MAX_DIVISIONS ? static_cast<int>(size.x + 1) : MAX_DIVISIONS;
	grid.len_y = size.y < MAX_DIVISIONS ? static_cast<int>(size.y + 1) : MAX_DIVISIONS;
	grid.len_z = size.z < MAX_DIVISIONS ? static_cast<int>(size.z + 1) : MAX_DIVISIONS;
	const Vector3 voxelsize = size / Vector3(grid.len_x, grid.len_y, grid.len_z);
	grid.cells.resize(static_cast<uint32_t>(grid.len_x * grid.len_y * grid.len_z));
	for (uint32_t i = 0; i < grid.cells.size(); i++) {
		grid.cells[i] = 0;
	}

	for (int i = 0; i < face_count; i++) {
		Face3 f = faces[i];
		for (int j = 0; j < 3; j++) {
			f.points[j] -= global_aabb.position;
		}
		_plot_face(grid, 0, 0, 0, grid.len_x, grid.len_y, grid.len_z, voxelsize, f);
	}

	for (int i = 0; i < grid.len_x; i++) {
		for (int j = 0; j < grid.len_y; j++) {
			_mark_outside(grid, i, j, 0);
			_mark_outside(grid, i, j, grid.len_z - 1);
		}
	}
	for (int i = 0; i < grid.len_z; i++) {
		for (int j = 0; j < grid.len_y; j++) {
			_mark_outside(grid, 0, j, i);
			_mark_outside(grid, grid.len_x - 1, j, i);
		}
	}
	for (int i = 0; i < grid.len_x; i++) {
		for (int j = 0; j < grid.len_z; j++) {
			_mark_outside(grid, i, 0, j);
			_mark_outside(grid, i, grid.len_y - 1, j);
		}
	}

	Vector<Face3> wrapped;
	for (int x = 0; x < grid.len_x; x++) {
		for (int y = 0; y < grid.len_y; y++) {
			for (int z = 0; z < grid.len_z; z++) {
				if (grid.at(x, y, z) & CELL_EXTERIOR) {
					continue;
				}
				for (const WrapSide &side : WRAP_SIDES) {
					if (!_outside_or_exterior(grid, x + side.dx, y + side.dy, z + side.dz)) {
						continue;
					}
					Vector3 c[4];
					for (int k = 0; k < 4; k++) {
						c[k] = _corner(x, y, z, side.corners[k]) * voxelsize + global_aabb.position;
					}
					wrapped.push_back(Face3(c[0], c[1], c[2]));
					wrapped.push_back(Face3(c[2], c[3], c[0]));
				}
			}
		}
	}

	if (r_error) {
		*r_error = voxelsize.length();
	}
	return wrapped;
}

// --- Distance fields ------------------------------------------------------------

namespace {

constexpr float EDF_INFINITY = 1e20f;

// One line of the squared distance transform (lower envelope of the parabolas
// rooted at each sample); p_f holds the line's samples, stepped by p_stride.
// The scratch arrays hold at least p_len (p_z: p_len + 1) entries.
void _edf_line(float *p_f, uint32_t p_len, uint32_t p_stride, float *r_d, uint32_t *r_v, float *r_z, float *r_src) {
	for (uint32_t i = 0; i < p_len; i++) {
		r_src[i] = p_f[i * p_stride];
	}
	int64_t k = 0;
	r_v[0] = 0;
	r_z[0] = -EDF_INFINITY;
	r_z[1] = EDF_INFINITY;
	for (uint32_t q = 1; q < p_len; q++) {
		const float fq = r_src[q] + float(q) * float(q);
		float s = (fq - (r_src[r_v[k]] + float(r_v[k]) * float(r_v[k]))) / (2.0f * q - 2.0f * r_v[k]);
		while (s <= r_z[k]) {
			k--;
			s = (fq - (r_src[r_v[k]] + float(r_v[k]) * float(r_v[k]))) / (2.0f * q - 2.0f * r_v[k]);
		}
		k++;
		r_v[k] = q;
		r_z[k] = s;
		r_z[k + 1] = EDF_INFINITY;
	}
	k = 0;
	for (uint32_t q = 0; q < p_len; q++) {
		while (r_z[k + 1] < float(q)) {
			k++;
		}
		const float dq = float(q) - float(r_v[k]);
		r_d[q] = dq * dq + r_src[r_v[k]];
	}
	for (uint32_t i = 0; i < p_len; i++) {
		p_f[i * p_stride] = r_d[i];
	}
}

} // namespace

Vector<uint32_t> Geometry3D::generate_edf(const Vector<bool> &p_voxels, const Vector3i &p_size, bool p_negative) {
	// Negative sizes could multiply to a matching count; the product is taken
	// in 64 bits so that it cannot wrap onto the voxel count either.
	ERR_FAIL_COND_V(p_size.x < 0 || p_size.y < 0 || p_size.z < 0, Vector<uint32_t>());
	const uint64_t float_count = uint64_t(p_size.x) * uint64_t(p_size.y) * uint64_t(p_size.z);
	ERR_FAIL_COND_V((uint32_t)p_voxels.size() != float_count, Vector<uint32_t>());

	const uint32_t sx = p_size.x;
	const uint32_t sy = p_size.y;
	const uint32_t sz = p_size.z;
	LocalVector<float> work;
	work.resize(static_cast<uint32_t>(float_count));
	const bool *voxels = p_voxels.ptr();
	for (uint32_t i = 0; i < float_count; i++) {
		work[i] = voxels[i] != p_negative ? 0.0f : EDF_INFINITY;
	}

	// Scratch for the longest line, on the heap: a line may be long.
	const uint32_t longest = MAX(sx, MAX(sy, sz));
	LocalVector<float> d, z, src;
	LocalVector<uint32_t> v;
	d.resize(longest + 1);
	z.resize(longest + 2);
	src.resize(longest + 1);
	v.resize(longest + 1);

	float *f = work.ptr();
	const uint32_t plane = sx * sy;
	for (uint32_t x = 0; x < sx; x++) {
		for (uint32_t y = 0; y < sy; y++) {
			_edf_line(f + x + y * sx, sz, plane, d.ptr(), v.ptr(), z.ptr(), src.ptr());
		}
	}
	for (uint32_t x = 0; x < sx; x++) {
		for (uint32_t zz = 0; zz < sz; zz++) {
			_edf_line(f + x + zz * plane, sy, sx, d.ptr(), v.ptr(), z.ptr(), src.ptr());
		}
	}
	for (uint32_t y = 0; y < sy; y++) {
		for (uint32_t zz = 0; zz < sz; zz++) {
			_edf_line(f + y * sx + zz * plane, sx, 1, d.ptr(), v.ptr(), z.ptr(), src.ptr());
		}
	}

	Vector<uint32_t> result;
	result.resize(static_cast<int>(float_count));
	uint32_t *out = result.ptrw();
	for (uint32_t i = 0; i < float_count; i++) {
		// A cell with no seed in reach keeps about 1e20, whose root does not
		// fit; it reads as the largest distance that stays positive when the
		// signed form reads it back.
		const float dist = std::sqrt(work[i]);
		out[i] = dist >= 2147483647.0f ? 2147483647u : static_cast<uint32_t>(dist);
	}
	return result;
}

Vector<int8_t> Geometry3D::generate_sdf8(const Vector<uint32_t> &p_positive, const Vector<uint32_t> &p_negative) {
	ERR_FAIL_COND_V(p_positive.size() != p_negative.size(), Vector<int8_t>());
	Vector<int8_t> sdf8;
	const int count = p_positive.size();
	sdf8.resize(count);
	const uint32_t *pos = p_positive.ptr();
	const uint32_t *neg = p_negative.ptr();
	int8_t *out = sdf8.ptrw();
	for (int i = 0; i < count; i++) {
		const int64_t diff = int64_t(int32_t(pos[i])) - int64_t(int32_t(neg[i]));
		out[i] = static_cast<int8_t>(CLAMP(diff, int64_t(-128), int64_t(127)));
	}
	return sdf8;
}

Vector3 Geometry3D::get_closest_point_to_segment(const Vector3 &p_point, const Vector3 &p_s1, const Vector3 &p_s2) {
	return closest_point_on_line(p_point, p_s1, p_s2, true);
}

Vector3 Geometry3D::get_closest_point_to_segment_uncapped(const Vector3 &p_point, const Vector3 &p_s1, const Vector3 &p_s2) {
	return closest_point_on_line(p_point, p_s1, p_s2, false);
}

Vector3 Geometry3D::get_triangle_barycentric_coords(const Vector3 &p_a, const Vector3 &p_b, const Vector3 &p_c, const Vector3 &p_pos) {
	const Vector3 v0 = p_b - p_a;
	const Vector3 v1 = p_c - p_a;
	const Vector3 v2 = p_pos - p_a;
	const real_t d00 = v0.dot(v0);
	const real_t d01 = v0.dot(v1);
	const real_t d11 = v1.dot(v1);
	const real_t d20 = v2.dot(v0);
	const real_t d21 = v2.dot(v1);
	const real_t denom = d00 * d11 - d01 * d01;
	if (denom == 0) {
		return Vector3();
	}
	const real_t v = (d11 * d20 - d01 * d21) / denom;
	const real_t w = (d00 * d21 - d01 * d20) / denom;
	return Vector3(1 - v - w, v, w);
}

// Ray parameter of the hit in units of p_dir, or -1.
static real_t triangle_hit(const Vector3 &p_from, const Vector3 &p_dir, const Vector3 &p_v0, const Vector3 &p_v1, const Vector3 &p_v2) {
	const Vector3 e1 = p_v1 - p_v0;
	const Vector3 e2 = p_v2 - p_v0;
	const Vector3 h = p_dir.cross(e2);
	const real_t det = e1.dot(h);
	if (std::fabs(det) < real_t(CMP_EPSILON)) {
		return -1;
	}
	const real_t f = 1 / det;
	const Vector3 s = p_from - p_v0;
	const real_t u = f * s.dot(h);
	if (u < 0 || u > 1) {
		return -1;
	}
	const Vector3 q = s.cross(e1);
	const real_t v = f * p_dir.dot(q);
	if (v < 0 || u + v > 1) {
		return -1;
	}
	return f * e2.dot(q);
}

bool Geometry3D::ray_intersects_triangle(const Vector3 &p_from, const Vector3 &p_dir, const Vector3 &p_v0, const Vector3 &p_v1, const Vector3 &p_v2, Vector3 *r_res) {
	const real_t t = triangle_hit(p_from, p_dir, p_v0, p_v1, p_v2);
	if (!(t > real_t(CMP_EPSILON))) {
		return false;
	}
	if (r_res) {
		*r_res = p_from + p_dir * t;
	}
	return true;
}

bool Geometry3D::segment_intersects_triangle(const Vector3 &p_from, const Vector3 &p_to, const Vector3 &p_v0, const Vector3 &p_v1, const Vector3 &p_v2, Vector3 *r_res) {
	const Vector3 rel = p_to - p_from;
	const real_t t = triangle_hit(p_from, rel, p_v0, p_v1, p_v2);
	if (!(t > real_t(CMP_EPSILON) && t <= 1)) {
		return false;
	}
	if (r_res) {
		*r_res = p_from + rel * t;
	}
	return true;
}

bool Geometry3D::segment_intersects_convex(const Vector3 &p_from, const Vector3 &p_to, const Plane *p_planes, int p_plane_count, Vector3 *r_res, Vector3 *r_norm) {
	const Vector3 rel = p_to - p_from;
	const real_t rel_l = rel.length();
	if (rel_l < real_t(CMP_EPSILON)) {
		return false;
	}
	const Vector3 dir = rel / rel_l;
	real_t entry = -1e20f;
	real_t exit = 1e20f;
	int entry_plane = -1;
	for (int i = 0; i < p_plane_count; i++) {
		const Plane &p = p_planes[i];
		const real_t den = p.normal.dot(dir);
		if (std::fabs(den) <= real_t(CMP_EPSILON)) {
			// Parallel: the whole segment is on one side of this plane.
			if (p.distance_to(p_from) > 0) {
				return false;
			}
			continue;
		}
		const real_t dist = -p.distance_to(p_from) / den;
		if (den > 0) {
			exit = MIN(exit, dist);
		} else if (dist > entry) {
			entry = dist;
			entry_plane = i;
		}
	}
	if (entry_plane < 0 || exit <= entry || entry < 0 || entry > rel_l) {
		return false;
	}
	if (r_res) {
		*r_res = p_from + dir * entry;
	}
	if (r_norm) {
		*r_norm = p_planes[entry_plane].normal;
	}
	return true;
}
