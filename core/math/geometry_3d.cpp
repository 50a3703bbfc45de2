#include "core/math/geometry_3d.h"

#include "core/templates/hash_map.h"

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
