// Geometry3D: static 3D routines on planes and segments: plane sets bounding
// boxes, cylinders, spheres and capsules; the corners of the convex region a
// plane set bounds; a convex mesh (MeshData) built from planes, with vertex
// compaction; and the closest points of two segments.
//
// Stateless: any thread. Results are built per call in engine arrays.
// compute_convex_mesh_points tries every triple of planes against every other
// plane (O(n^4)); build_convex_mesh_from_planes clips a large square per
// plane against every other plane (O(n^2) corners) and matches vertices and
// edges by linear search over everything built so far.
#pragma once

#include "core/math/plane.h"
#include "core/math/vector3.h"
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
};
