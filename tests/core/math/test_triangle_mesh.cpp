#include "core/math/triangle_mesh.h"

#include "core/object/class_db.h"
#include "core/variant/variant.h"
#include "tests/core/math/report_recorder.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

Vector<Vector3> soup(std::initializer_list<Vector3> p_points) {
	Vector<Vector3> v;
	for (const Vector3 &p : p_points) {
		v.push_back(p);
	}
	return v;
}

Ref<TriangleMesh> mesh_of(const Vector<Vector3> &p_faces, const Vector<int32_t> &p_surfaces = Vector<int32_t>()) {
	Ref<TriangleMesh> m;
	m.instantiate();
	m->create(p_faces, p_surfaces);
	return m;
}

// Union of leaf boxes below each node, children before parents.
void check_tree(const TriangleMesh &p_mesh, int p_faces) {
	const Vector<TriangleMesh::BoxNode> &nodes = p_mesh.get_tree_nodes();
	ASSERT_EQ(nodes.size(), 2 * p_faces - 1);
	for (int i = 0; i < nodes.size(); i++) {
		const TriangleMesh::BoxNode &n = nodes[i];
		if (i < p_faces) {
			EXPECT_EQ(n.face_index, i);
			EXPECT_EQ(n.left, -1);
			continue;
		}
		EXPECT_EQ(n.face_index, -1);
		ASSERT_LT(n.left, i);
		ASSERT_LT(n.right, i);
		ASSERT_GE(n.left, 0);
		AABB u = nodes[n.left].aabb;
		u.merge_with(nodes[n.right].aabb);
		// The union over all leaves, merged in another order: equal up to
		// float rounding of position + size.
		EXPECT_LT((u.position - n.aabb.position).length(), 1e-4f);
		EXPECT_LT((u.size - n.aabb.size).length(), 1e-4f);
	}
}

TEST(TriangleMesh, OneFace) {
	Ref<TriangleMesh> m = mesh_of(soup({ Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0) }));
	ASSERT_TRUE(m->is_built());
	EXPECT_EQ(m->get_tree_nodes().size(), 1);
	EXPECT_EQ(m->get_tree_depth(), 1);
	Vector3 point, normal;
	int32_t face = -1, surface = -1;
	ASSERT_TRUE(m->intersect_ray(Vector3(0.25f, 0.25f, 5), Vector3(0, 0, -1), point, normal, &surface, &face));
	EXPECT_EQ(point, Vector3(0.25f, 0.25f, 0));
	EXPECT_EQ(face, 0);
	EXPECT_EQ(surface, 0);
	EXPECT_LE(normal.dot(Vector3(0, 0, -1)), 0);
}

TEST(TriangleMesh, BadInputLeavesTheMeshUnbuilt) {
	struct Case {
		int vertices;
		int surfaces;
		const char *error;
	};
	const Case cases[] = {
		{ 4, 0, "Condition \"!fc || ((fc % 3) != 0)\" is true." },
		{ 0, 0, "Condition \"!fc || ((fc % 3) != 0)\" is true." },
		{ 6, 1, "Condition \"!p_surface_indices.is_empty() && p_surface_indices.size() * 3 != fc\" is true." },
	};
	for (const Case &c : cases) {
		ReportRecorder rec;
		Vector<Vector3> faces;
		for (int i = 0; i < c.vertices; i++) {
			faces.push_back(Vector3(i, i % 2, 0));
		}
		Vector<int32_t> surfaces;
		for (int i = 0; i < c.surfaces; i++) {
			surfaces.push_back(i);
		}
		Ref<TriangleMesh> m = mesh_of(faces, surfaces);
		EXPECT_FALSE(m->is_built());
		ASSERT_EQ(rec.reports.size(), 1u);
		EXPECT_EQ(rec.reports[0].error, c.error);
		EXPECT_EQ(rec.reports[0].function, "create");
		EXPECT_EQ(ReportRecorder::stem(rec.reports[0].file), "core/math/triangle_mesh");
		EXPECT_TRUE(m->get_face_triangles().is_empty());
		Vector<int32_t> idx;
		idx.push_back(42);
		m->get_face_indices(&idx);
		EXPECT_EQ(idx.size(), 1);
		Vector3 p, n;
		EXPECT_FALSE(m->intersect_ray(Vector3(0, 0, 5), Vector3(0, 0, -1), p, n));
		EXPECT_FALSE(m->is_within_convex_planes(nullptr, 0, nullptr, 0));
	}
}

TEST(TriangleMesh, VerticesAreSnappedAndMerged) {
	Ref<TriangleMesh> m = mesh_of(soup({ Vector3(1, 2, 3), Vector3(2, 2, 3), Vector3(1, 3, 3),
		Vector3(1.00004f, 2, 3), Vector3(0.00006f, 0, 0), Vector3(1, 2, 4) }));
	Vector<int32_t> idx;
	m->get_face_indices(&idx);
	ASSERT_EQ(idx.size(), 6);
	EXPECT_EQ(idx[3], idx[0]);
	const Vector<Face3> faces = m->get_face_triangles();
	EXPECT_EQ(faces[1].points[0], Vector3(1, 2, 3));
	EXPECT_NEAR(faces[1].points[1].x, 0.0001f, 1e-9f);
	EXPECT_EQ(faces[1].points[1].y, 0.0f);
}

TEST(TriangleMesh, NearestOfStackedFacesWithItsNormalFacingTheStart) {
	for (int wind = 0; wind < 2; wind++) {
		const Vector3 a(0, 0, 0), b(1, 0, 0), c(0, 1, 0);
		Vector<Vector3> faces;
		for (float z : { 0.0f, 1.0f, 2.0f }) {
			faces.push_back(a + Vector3(0, 0, z));
			faces.push_back((wind ? c : b) + Vector3(0, 0, z));
			faces.push_back((wind ? b : c) + Vector3(0, 0, z));
		}
		Ref<TriangleMesh> m = mesh_of(faces);
		Vector3 point, normal;
		int32_t face = -1;
		ASSERT_TRUE(m->intersect_segment(Vector3(0.2f, 0.2f, 5), Vector3(0.2f, 0.2f, -5), point, normal, nullptr, &face));
		EXPECT_EQ(face, 2);
		EXPECT_EQ(point, Vector3(0.2f, 0.2f, 2));
		EXPECT_LE(normal.dot(Vector3(0, 0, -10)), 0);
		ASSERT_TRUE(m->intersect_segment(Vector3(0.2f, 0.2f, -5), Vector3(0.2f, 0.2f, 5), point, normal, nullptr, &face));
		EXPECT_EQ(face, 0);
		EXPECT_LE(normal.dot(Vector3(0, 0, 10)), 0);
		// A zero-length segment hits nothing.
		EXPECT_FALSE(m->intersect_segment(Vector3(0.2f, 0.2f, 1), Vector3(0.2f, 0.2f, 1), point, normal));
		// A ray starting on a face skips it, whatever the direction's length.
		for (float len : { 1.0f, 2.0f }) {
			ASSERT_TRUE(m->intersect_ray(Vector3(0.2f, 0.2f, 1), Vector3(0, 0, len), point, normal, nullptr, &face));
			EXPECT_EQ(face, 2);
		}
	}
}

TEST(TriangleMesh, ScriptMethods) {
	ClassDB::register_class<RefCounted>();
	ClassDB::register_class<TriangleMesh>();
	Ref<TriangleMesh> m;
	m.instantiate();
	const Variant empty = m->call("intersect_ray", Vector3(0, 0, 5), Vector3(0, 0, -1));
	EXPECT_EQ(Dictionary(empty).size(), 0);
	EXPECT_EQ(PackedVector3Array(m->call("get_faces")).size(), 0);
	EXPECT_FALSE(bool(m->call("create_from_faces", soup({ Vector3(), Vector3(1, 0, 0) }))));
	EXPECT_TRUE(bool(m->call("create_from_faces", soup({ Vector3(0.00006f, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0) }))));
	const PackedVector3Array faces = m->call("get_faces");
	ASSERT_EQ(faces.size(), 3);
	EXPECT_NEAR(faces[0].x, 0.0001f, 1e-9f);
	const Dictionary hit = m->call("intersect_segment", Vector3(0.2f, 0.2f, 1), Vector3(0.2f, 0.2f, -1));
	ASSERT_EQ(hit.size(), 3);
	const char *keys[] = { "position", "normal", "face_index" };
	const Variant *k = hit.next();
	for (const char *key : keys) {
		ASSERT_NE(k, nullptr);
		EXPECT_EQ(String(*k), String(key));
		k = hit.next(k);
	}
	EXPECT_EQ(Vector3(*hit.getptr("position")), Vector3(0.2f, 0.2f, 0));
	EXPECT_EQ(int64_t(*hit.getptr("face_index")), 0);
}

// Random soups: the tree's answers against a scan of every face.
TEST(TriangleMesh, RayAndSegmentMatchABruteForceScan) {
	std::mt19937 rng(31337);
	std::uniform_real_distribution<float> coord(-10, 10);
	for (int round = 0; round < 30; round++) {
		const int n = 1 + rng() % 60;
		Vector<Vector3> faces;
		Vector<int32_t> surfaces;
		for (int i = 0; i < n; i++) {
			const Vector3 base(coord(rng), coord(rng), coord(rng));
			for (int j = 0; j < 3; j++) {
				faces.push_back(base + Vector3(coord(rng), coord(rng), coord(rng)) * 0.3f);
			}
			surfaces.push_back(100 + i);
		}
		Ref<TriangleMesh> m = mesh_of(faces, surfaces);
		ASSERT_TRUE(m->is_built());
		check_tree(**m, n);
		const Vector<Face3> tris = m->get_face_triangles();
		for (int q = 0; q < 20; q++) {
			const Vector3 from(coord(rng), coord(rng), coord(rng));
			const Vector3 to(coord(rng), coord(rng), coord(rng));
			const Vector3 dir = to - from;
			float best = 1e20f;
			int best_face = -1;
			for (int i = 0; i < tris.size(); i++) {
				Vector3 p;
				if (tris[i].intersects_ray(from, dir, &p) && dir.dot(p) < best) {
					best = dir.dot(p);
					best_face = i;
				}
			}
			Vector3 point, normal;
			int32_t face = -1, surface = -1;
			const bool hit = m->intersect_ray(from, dir, point, normal, &surface, &face);
			ASSERT_EQ(hit, best_face >= 0) << round;
			if (hit) {
				EXPECT_EQ(dir.dot(point), best);
				EXPECT_EQ(surface, 100 + face);
			}
			// Segment: the same with the hit limited to the segment.
			const Vector3 n3 = dir.normalized();
			best = 1e10f;
			best_face = -1;
			for (int i = 0; i < tris.size(); i++) {
				Vector3 p;
				if (tris[i].intersects_segment(from, to, &p) && n3.dot(p) < best) {
					best = n3.dot(p);
					best_face = i;
				}
			}
			EXPECT_EQ(m->intersect_segment(from, to, point, normal), best_face >= 0);
		}
	}
}

TEST(TriangleMesh, FiveFacesMakeNineNodes) {
	Vector<Vector3> faces;
	for (int i = 0; i < 5; i++) {
		faces.push_back(Vector3(i * 2, 0, 0));
		faces.push_back(Vector3(i * 2 + 1, 0, 0));
		faces.push_back(Vector3(i * 2, 1, 0));
	}
	Ref<TriangleMesh> m = mesh_of(faces);
	check_tree(**m, 5);
	EXPECT_EQ(m->get_tree_nodes().size(), 9);
	EXPECT_EQ(m->get_tree_depth(), 4);
	EXPECT_EQ(m->get_tree_nodes()[8].aabb.size, Vector3(9, 1, 0));
}

TEST(TriangleMesh, WithinConvexPlanes) {
	// Two faces inside the unit cube's [-1, 1] region.
	Ref<TriangleMesh> m = mesh_of(soup({ Vector3(-0.5f, -0.5f, 0), Vector3(0.5f, -0.5f, 0), Vector3(0, 0.5f, 0),
		Vector3(-0.5f, -0.5f, 0.5f), Vector3(0.5f, -0.5f, 0.5f), Vector3(0, 0.5f, 0.5f) }));
	const Plane box[6] = { Plane(Vector3(1, 0, 0), 1), Plane(Vector3(-1, 0, 0), 1), Plane(Vector3(0, 1, 0), 1),
		Plane(Vector3(0, -1, 0), 1), Plane(Vector3(0, 0, 1), 1), Plane(Vector3(0, 0, -1), 1) };
	Vector3 corners[8];
	for (int i = 0; i < 8; i++) {
		corners[i] = Vector3((i & 4) ? 1 : -1, (i & 2) ? 1 : -1, (i & 1) ? 1 : -1);
	}
	EXPECT_TRUE(m->is_within_convex_planes(box, 6, corners, 8));
	// Scaled by 3 the faces reach beyond the planes.
	EXPECT_FALSE(m->is_within_convex_planes(box, 6, corners, 8, Vector3(3, 3, 3)));
	// Without corner points every point count matches: always false, even
	// for faces well inside the planes.
	EXPECT_FALSE(m->is_within_convex_planes(box, 6, nullptr, 0));
	EXPECT_FALSE(m->is_within_convex_planes(box, 6, corners, 0));
	EXPECT_FALSE(m->is_within_convex_planes(box, 6, nullptr, 0, Vector3(3, 1, 1)));
	// Corner points wholly above the mesh's box on x: false even though the
	// faces satisfy the planes.
	Vector3 shifted[8];
	for (int i = 0; i < 8; i++) {
		shifted[i] = corners[i] + Vector3(5, 0, 0);
	}
	EXPECT_FALSE(m->is_within_convex_planes(box, 6, shifted, 8));
	// A plane that cuts a face: the leaf test finds the vertex beyond it.
	const Plane cut[1] = { Plane(Vector3(0, 1, 0), 0.2f) };
	EXPECT_FALSE(m->is_within_convex_planes(cut, 1, corners, 8));
}

} // namespace
