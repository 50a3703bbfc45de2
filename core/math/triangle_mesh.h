// TriangleMesh: a triangle soup with merged vertices and a static binary
// tree of boxes over its faces, for the nearest hit of a segment or a ray and
// for testing whether the whole mesh lies inside a convex region.
//
// create() snaps every vertex to a 0.0001 grid and merges equal ones; it
// builds the tree by median splits on the longest axis, so the tree is
// balanced (depth about log2 of the face count). For n faces the nodes
// 0 .. n-1 are the leaves (leaf i holds face i) and the internal nodes follow
// in the order they were finished; the last node is the root, and children
// always have smaller indices than their parent. Every internal box is the
// union of the leaf boxes below it.
//
// Threads: create() writes everything and must not overlap any query; the
// queries only read and may run together on any threads. Queries walk the
// tree without recursion or heap allocation.
#pragma once

#include "core/math/face3.h"
#include "core/math/plane.h"
#include "core/math/vector3.h"
#include "core/object/ref_counted.h"
#include "core/templates/vector.h"
#include "core/variant/dictionary.h"

class TriangleMesh : public RefCounted {
	VXCLASS(TriangleMesh, RefCounted);

public:
	struct FaceData {
		// Unit normal of the face as given (before snapping).
		Vector3 normal;
		int32_t indices[3] = {};
		int32_t surface_index = 0;
	};

	struct BoxNode {
		AABB aabb;
		Vector3 center;
		int32_t left = -1;
		int32_t right = -1;
		int32_t face_index = -1;
	};

private:
	Vector<FaceData> face_list;
	Vector<Vector3> vertex_positions;
	Vector<BoxNode> tree_nodes;
	int32_t tree_depth = 0;
	bool built = false;

	int32_t build_tree(int32_t *p_list, int32_t p_from, int32_t p_size, int32_t p_depth, int32_t &r_max_alloc);

	Vector<Vector3> _get_faces_script() const;
	bool _create_from_faces(const Vector<Vector3> &p_faces);
	Dictionary _intersect_segment_script(const Vector3 &p_begin, const Vector3 &p_end) const;
	Dictionary _intersect_ray_script(const Vector3 &p_begin, const Vector3 &p_dir) const;

protected:
	static void _bind_methods();

public:
	// Three vertices per face; p_surface_indices is empty or one per face.
	// Refuses an empty or uneven vertex list and a surface list of another
	// length, leaving the mesh not built.
	void create(const Vector<Vector3> &p_faces, const Vector<int32_t> &p_surface_indices = Vector<int32_t>());
	bool is_built() const { return built; }

	// The nearest hit from p_begin; the normal faces the start. False, with
	// nothing written, when not built or nothing is hit.
	bool intersect_segment(const Vector3 &p_begin, const Vector3 &p_end, Vector3 &r_point, Vector3 &r_normal, int32_t *r_surf_index = nullptr, int32_t *r_face_index = nullptr) const;
	bool intersect_ray(const Vector3 &p_begin, const Vector3 &p_dir, Vector3 &r_point, Vector3 &r_normal, int32_t *r_surf_index = nullptr, int32_t *r_face_index = nullptr) const;
	// True when every face, scaled by p_scale about the origin, lies inside
	// every plane. A non-empty point list that lies wholly beyond the mesh's
	// box on one side of an axis also gives false.
	bool is_within_convex_planes(const Plane *p_planes, int p_plane_count, const Vector3 *p_points, int p_point_count, const Vector3 &p_scale = Vector3(1, 1, 1)) const;

	Vector<Face3> get_face_triangles() const;
	// Three indices per face; untouched when not built.
	void get_face_indices(Vector<int32_t> *r_triangles_indices) const;
	// Inspection of the built tree.
	const Vector<BoxNode> &get_tree_nodes() const { return tree_nodes; }
	int32_t get_tree_depth() const { return tree_depth; }

	TriangleMesh();
};
