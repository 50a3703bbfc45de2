#include "core/math/triangle_mesh.h"

#include "core/math/basis.h"
#include "core/object/class_db.h"
#include "core/templates/hash_map.h"
#include "core/templates/hashfuncs.h"
#include "core/templates/sort_array.h"
#include "core/variant/variant.h"

#include <cmath>

namespace {

// Vertex keys: +0 and -0 hash alike, every NaN hashes alike and equals
// every other NaN.
struct VertexKeyHasher {
	static uint32_t hash(const Vector3 &p_v) {
		uint32_t h = hash_murmur3_one_float(p_v.x);
		h = hash_murmur3_one_float(p_v.y, h);
		h = hash_murmur3_one_float(p_v.z, h);
		return hash_murmur3_finalize(h);
	}
};

struct VertexKeyComparator {
	static bool same(real_t p_a, real_t p_b) { return p_a == p_b || (std::isnan(p_a) && std::isnan(p_b)); }
	static bool compare(const Vector3 &p_a, const Vector3 &p_b) { return same(p_a.x, p_b.x) && same(p_a.y, p_b.y) && same(p_a.z, p_b.z); }
};

// Orders leaf indices by the centre of their node on one axis.
struct CenterOnAxis {
	const TriangleMesh::BoxNode *nodes = nullptr;
	int axis = 0;
	bool operator()(int32_t p_a, int32_t p_b) const { return nodes[p_a].center[axis] < nodes[p_b].center[axis]; }
};

// One level of the tree walk: a node and what is left to do with it.
enum WalkState : uint8_t {
	WALK_TEST,
	WALK_LEFT,
	WALK_RIGHT,
	WALK_DONE,
};
struct WalkEntry {
	int32_t node;
	WalkState state;
};
// Median splits keep the depth at ceil(log2(faces)) + 1, which is at most 33
// for any face count a Vector can hold.
constexpr int32_t MAX_WALK_DEPTH = 64;

// Runs the walk shared by the queries: p_test(node, entry state) tests a node
// and sets the state to WALK_LEFT (descend) or WALK_DONE; returning false
// stops the whole walk. Left subtrees finish before right ones.
template <typename F>
bool walk_tree(const TriangleMesh::BoxNode *p_nodes, int32_t p_root, F p_test) {
	WalkEntry stack[MAX_WALK_DEPTH];
	int32_t level = 0;
	stack[0] = { p_root, WALK_TEST };
	while (true) {
		WalkEntry &e = stack[level];
		switch (e.state) {
			case WALK_TEST:
				if (!p_test(p_nodes[e.node], e.state)) {
					return false;
				}
				break;
			case WALK_LEFT:
				e.state = WALK_RIGHT;
				stack[level + 1] = { p_nodes[e.node].left, WALK_TEST };
				level++;
				break;
			case WALK_RIGHT:
				e.state = WALK_DONE;
				stack[level + 1] = { p_nodes[e.node].right, WALK_TEST };
				level++;
				break;
			case WALK_DONE:
				if (level == 0) {
					return true;
				}
				level--;
				break;
		}
	}
}

} // namespace

int32_t TriangleMesh::build_tree(int32_t *p_list, int32_t p_from, int32_t p_size, int32_t p_depth, int32_t &r_max_alloc) {
	if (p_depth > tree_depth) {
		tree_depth = p_depth;
	}
	if (p_size == 1) {
		return p_list[p_from];
	}
	if (p_size == 0) {
		return -1;
	}

	BoxNode *nodes = tree_nodes.ptrw();
	AABB aabb = nodes[p_list[p_from]].aabb;
	for (int32_t i = 1; i < p_size; i++) {
		aabb.merge_with(nodes[p_list[p_from + i]].aabb);
	}

	int axis;
	if (aabb.size.z > aabb.size.x && aabb.size.z > aabb.size.y) {
		axis = Vector3::AXIS_Z;
	} else if (aabb.size.y > aabb.size.x) {
		axis = Vector3::AXIS_Y;
	} else {
		axis = Vector3::AXIS_X;
	}

	SortArray<int32_t, CenterOnAxis> sorter;
	sorter.compare.nodes = nodes;
	sorter.compare.axis = axis;
	sorter.nth_element(p_from, p_from + p_size, p_from + p_size / 2, p_list);

	const int32_t left = build_tree(p_list, p_from, p_size / 2, p_depth + 1, r_max_alloc);
	const int32_t right = build_tree(p_list, p_from + p_size / 2, p_size - p_size / 2, p_depth + 1, r_max_alloc);

	const int32_t index = r_max_alloc++;
	BoxNode &node = tree_nodes.write[index];
	node.aabb = aabb;
	node.center = aabb.position + aabb.size * 0.5f;
	node.left = left;
	node.right = right;
	node.face_index = -1;
	return index;
}

void TriangleMesh::create(const Vector<Vector3> &p_faces, const Vector<int32_t> &p_surface_indices) {
	built = false;
	const int fc = p_faces.size();
	ERR_FAIL_COND_MSG(!p_surface_indices.is_empty() && p_surface_indices.size() * 3 != fc, "Surface indices must hold one entry per face.");
	ERR_FAIL_COND(!fc || ((fc % 3) != 0));
	const int32_t n = fc / 3;

	face_list.resize(n);
	tree_nodes.resize(0);
	tree_nodes.resize(n * 3);
	FaceData *faces = face_list.ptrw();
	BoxNode *nodes = tree_nodes.ptrw();
	const Vector3 *verts = p_faces.ptr();
	const int32_t *surfaces = p_surface_indices.ptr();

	HashMap<Vector3, int32_t, VertexKeyHasher, VertexKeyComparator> db;
	for (int32_t i = 0; i < n; i++) {
		const Vector3 *f = &verts[i * 3];
		FaceData &face = faces[i];
		BoxNode &leaf = nodes[i];
		for (int j = 0; j < 3; j++) {
			const Vector3 vs = f[j].snappedf(0.0001f);
			int32_t *found = db.getptr(vs);
			int32_t vidx;
			if (found) {
				vidx = *found;
			} else {
				vidx = int32_t(db.size());
				db.insert(vs, vidx);
			}
			face.indices[j] = vidx;
			if (j == 0) {
				leaf.aabb = AABB(vs, Vector3());
			} else {
				leaf.aabb.expand_to(vs);
			}
		}
		face.normal = Face3(f[0], f[1], f[2]).get_plane(CLOCKWISE).normal;
		face.surface_index = surfaces ? surfaces[i] : 0;
		leaf.center = leaf.aabb.position + leaf.aabb.size * 0.5f;
		leaf.left = -1;
		leaf.right = -1;
		leaf.face_index = i;
	}

	vertex_positions.resize(int(db.size()));
	Vector3 *vw = vertex_positions.ptrw();
	for (const KeyValuePair<Vector3, int32_t> &kv : db) {
		vw[kv.value] = kv.key;
	}

	Vector<int32_t> bvh_list;
	bvh_list.resize(n);
	int32_t *list = bvh_list.ptrw();
	for (int32_t i = 0; i < n; i++) {
		list[i] = i;
	}
	tree_depth = 0;
	int32_t max_alloc = n;
	build_tree(list, 0, n, 1, max_alloc);
	tree_nodes.resize(max_alloc);
	built = true;
}

bool TriangleMesh::intersect_segment(const Vector3 &p_begin, const Vector3 &p_end, Vector3 &r_point, Vector3 &r_normal, int32_t *r_surf_index, int32_t *r_face_index) const {
	if (!built) {
		return false;
	}
	const Vector3 n = (p_end - p_begin).normalized();
	real_t d = 1e10;
	bool inters = false;
	const FaceData *faces = face_list.ptr();
	const Vector3 *verts = vertex_positions.ptr();
	walk_tree(tree_nodes.ptr(), tree_nodes.size() - 1, [&](const BoxNode &p_node, WalkState &r_state) {
		if (!p_node.aabb.intersects_segment(p_begin, p_end)) {
			r_state = WALK_DONE;
			return true;
		}
		if (p_node.face_index < 0) {
			r_state = WALK_LEFT;
			return true;
		}
		const FaceData &s = faces[p_node.face_index];
		const Face3 f3(verts[s.indices[0]], verts[s.indices[1]], verts[s.indices[2]]);
		Vector3 res;
		if (f3.intersects_segment(p_begin, p_end, &res)) {
			const real_t nd = n.dot(res);
			if (nd < d) {
				d = nd;
				r_point = res;
				r_normal = f3.get_plane(CLOCKWISE).normal;
				if (r_surf_index) {
					*r_surf_index = s.surface_index;
				}
				if (r_face_index) {
					*r_face_index = p_node.face_index;
				}
				inters = true;
			}
		}
		r_state = WALK_DONE;
		return true;
	});
	if (inters && n.dot(r_normal) > 0) {
		r_normal = -r_normal;
	}
	return inters;
}

bool TriangleMesh::intersect_ray(const Vector3 &p_begin, const Vector3 &p_dir, Vector3 &r_point, Vector3 &r_normal, int32_t *r_surf_index, int32_t *r_face_index) const {
	if (!built) {
		return false;
	}
	real_t d = 1e20f;
	bool inters = false;
	const FaceData *faces = face_list.ptr();
	const Vector3 *verts = vertex_positions.ptr();
	walk_tree(tree_nodes.ptr(), tree_nodes.size() - 1, [&](const BoxNode &p_node, WalkState &r_state) {
		bool inside = false;
		if (!p_node.aabb.find_intersects_ray(p_begin, p_dir, inside)) {
			r_state = WALK_DONE;
			return true;
		}
		if (p_node.face_index < 0) {
			r_state = WALK_LEFT;
			return true;
		}
		const FaceData &s = faces[p_node.face_index];
		const Face3 f3(verts[s.indices[0]], verts[s.indices[1]], verts[s.indices[2]]);
		Vector3 res;
		if (f3.intersects_ray(p_begin, p_dir, &res)) {
			const real_t nd = p_dir.dot(res);
			if (nd < d) {
				d = nd;
				r_point = res;
				r_normal = f3.get_plane(CLOCKWISE).normal;
				if (r_surf_index) {
					*r_surf_index = s.surface_index;
				}
				if (r_face_index) {
					*r_face_index = p_node.face_index;
				}
				inters = true;
			}
		}
		r_state = WALK_DONE;
		return true;
	});
	if (inters && p_dir.dot(r_normal) > 0) {
		r_normal = -r_normal;
	}
	return inters;
}

bool TriangleMesh::is_within_convex_planes(const Plane *p_planes, int p_plane_count, const Vector3 *p_points, int p_point_count, const Vector3 &p_scale) const {
	if (!built) {
		return false;
	}
	const Basis scale = Basis().scaled(p_scale);
	const FaceData *faces = face_list.ptr();
	const Vector3 *verts = vertex_positions.ptr();

	return walk_tree(tree_nodes.ptr(), tree_nodes.size() - 1, [&](const BoxNode &p_node, WalkState &r_state) {
		// The node's box under the scale.
		const Vector3 mn = p_node.aabb.position;
		const Vector3 mx = p_node.aabb.position + p_node.aabb.size;
		Vector3 new_min, new_max;
		for (int i = 0; i < 3; i++) {
			for (int j = 0; j < 3; j++) {
				const real_t e = scale.rows[i][j] * mn[j];
				const real_t f = scale.rows[i][j] * mx[j];
				new_min[i] += MIN(e, f);
				new_max[i] += MAX(e, f);
			}
		}
		const Vector3 center = (new_min + new_max) * 0.5f;
		const Vector3 half = (new_max - new_min) * 0.5f;

		for (int i = 0; i < p_plane_count; i++) {
			const Plane &p = p_planes[i];
			Vector3 point = center;
			point.x += p.normal.x > 0 ? -half.x : half.x;
			point.y += p.normal.y > 0 ? -half.y : half.y;
			point.z += p.normal.z > 0 ? -half.z : half.z;
			if (p.is_point_over(point)) {
				return false;
			}
		}

		// The box lies wholly beyond the region's corners on one side of an
		// axis. With no corners every count equals the point count, so a call
		// without points is always refused.
		for (int k = 0; k < 3; k++) {
			int bad_point_counts_positive = 0;
			int bad_point_counts_negative = 0;
			for (int i = 0; i < p_point_count; i++) {
				if (p_points[i][k] > new_max[k]) {
					bad_point_counts_positive++;
				}
				if (p_points[i][k] < new_min[k]) {
					bad_point_counts_negative++;
				}
			}
			if (bad_point_counts_negative == p_point_count || bad_point_counts_positive == p_point_count) {
				return false;
			}
		}

		bool all_inside = true;
		for (int i = 0; i < p_plane_count; i++) {
			const Plane &p = p_planes[i];
			Vector3 point = center;
			point.x += p.normal.x < 0 ? -half.x : half.x;
			point.y += p.normal.y < 0 ? -half.y : half.y;
			point.z += p.normal.z < 0 ? -half.z : half.z;
			if (p.is_point_over(point)) {
				all_inside = false;
				break;
			}
		}
		if (all_inside) {
			r_state = WALK_DONE;
			return true;
		}
		if (p_node.face_index < 0) {
			r_state = WALK_LEFT;
			return true;
		}
		const FaceData &s = faces[p_node.face_index];
		for (int j = 0; j < 3; j++) {
			const Vector3 point = scale.xform(verts[s.indices[j]]);
			for (int i = 0; i < p_plane_count; i++) {
				if (p_planes[i].is_point_over(point)) {
					return false;
				}
			}
		}
		r_state = WALK_DONE;
		return true;
	});
}

Vector<Face3> TriangleMesh::get_face_triangles() const {
	Vector<Face3> faces;
	if (!built) {
		return faces;
	}
	const int n = face_list.size();
	faces.resize(n);
	Face3 *w = faces.ptrw();
	const FaceData *f = face_list.ptr();
	const Vector3 *v = vertex_positions.ptr();
	for (int i = 0; i < n; i++) {
		w[i] = Face3(v[f[i].indices[0]], v[f[i].indices[1]], v[f[i].indices[2]]);
	}
	return faces;
}

void TriangleMesh::get_face_indices(Vector<int32_t> *r_triangles_indices) const {
	if (!built) {
		return;
	}
	const int n = face_list.size();
	r_triangles_indices->resize(n * 3);
	int32_t *w = r_triangles_indices->ptrw();
	const FaceData *f = face_list.ptr();
	for (int i = 0; i < n; i++) {
		w[i * 3 + 0] = f[i].indices[0];
		w[i * 3 + 1] = f[i].indices[1];
		w[i * 3 + 2] = f[i].indices[2];
	}
}

Vector<Vector3> TriangleMesh::_get_faces_script() const {
	Vector<Vector3> faces;
	if (!built) {
		return faces;
	}
	const int n = face_list.size();
	faces.resize(n * 3);
	Vector3 *w = faces.ptrw();
	const FaceData *f = face_list.ptr();
	const Vector3 *v = vertex_positions.ptr();
	for (int i = 0; i < n; i++) {
		for (int j = 0; j < 3; j++) {
			w[i * 3 + j] = v[f[i].indices[j]];
		}
	}
	return faces;
}

bool TriangleMesh::_create_from_faces(const Vector<Vector3> &p_faces) {
	create(p_faces);
	return built;
}

Dictionary TriangleMesh::_intersect_segment_script(const Vector3 &p_begin, const Vector3 &p_end) const {
	Dictionary result;
	Vector3 r_point;
	Vector3 r_normal;
	int32_t r_face_index = -1;
	if (intersect_segment(p_begin, p_end, r_point, r_normal, nullptr, &r_face_index)) {
		result.set("position", r_point);
		result.set("normal", r_normal);
		result.set("face_index", r_face_index);
	}
	return result;
}

Dictionary TriangleMesh::_intersect_ray_script(const Vector3 &p_begin, const Vector3 &p_dir) const {
	Dictionary result;
	Vector3 r_point;
	Vector3 r_normal;
	int32_t r_face_index = -1;
	if (intersect_ray(p_begin, p_dir, r_point, r_normal, nullptr, &r_face_index)) {
		result.set("position", r_point);
		result.set("normal", r_normal);
		result.set("face_index", r_face_index);
	}
	return result;
}

void TriangleMesh::_bind_methods() {
	ClassDB::bind_method(D_METHOD("create_from_faces", "faces"), &TriangleMesh::_create_from_faces);
	ClassDB::bind_method(D_METHOD("get_faces"), &TriangleMesh::_get_faces_script);
	ClassDB::bind_method(D_METHOD("intersect_segment", "begin", "end"), &TriangleMesh::_intersect_segment_script);
	ClassDB::bind_method(D_METHOD("intersect_ray", "begin", "dir"), &TriangleMesh::_intersect_ray_script);
}

TriangleMesh::TriangleMesh() = default;
