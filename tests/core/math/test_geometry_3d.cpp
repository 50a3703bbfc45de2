#include "core/math/geometry_3d.h"

#include "tests/core/math/report_recorder.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <tuple>

namespace {

::testing::AssertionResult approx(const Vector3 &p_got, const Vector3 &p_want) {
	if ((p_got - p_want).length() < 1e-4f) {
		return ::testing::AssertionSuccess();
	}
	return ::testing::AssertionFailure() << "got (" << p_got.x << ", " << p_got.y << ", " << p_got.z << ") want (" << p_want.x << ", " << p_want.y << ", " << p_want.z << ")";
}

TEST(Geometry3D, BoxPlanes) {
	const Vector<Plane> planes = Geometry3D::build_box_planes(Vector3(1, 2, 3));
	const Plane want[6] = {
		Plane(Vector3(1, 0, 0), 1), Plane(Vector3(-1, 0, 0), 1),
		Plane(Vector3(0, 1, 0), 2), Plane(Vector3(0, -1, 0), 2),
		Plane(Vector3(0, 0, 1), 3), Plane(Vector3(0, 0, -1), 3)
	};
	ASSERT_EQ(planes.size(), 6);
	for (int i = 0; i < 6; i++) {
		EXPECT_EQ(planes[i], want[i]) << i;
	}
}

TEST(Geometry3D, RoundedPlaneSets) {
	const Vector<Plane> cyl = Geometry3D::build_cylinder_planes(2, 6, 8, 1);
	ASSERT_EQ(cyl.size(), 10);
	// On axis 1 the side normals turn from Z (u) towards X (v).
	EXPECT_TRUE(approx(cyl[0].normal, Vector3(0, 0, 1)));
	EXPECT_TRUE(approx(cyl[1].normal, Vector3(0.70710677f, 0, 0.70710677f)));
	EXPECT_EQ(cyl[0].d, 2.0f);
	EXPECT_EQ(cyl[8], Plane(Vector3(0, 1, 0), 3));
	EXPECT_EQ(cyl[9], Plane(Vector3(0, -1, 0), 3));

	const Vector<Plane> sphere = Geometry3D::build_sphere_planes(1.5f, 2, 4, 2);
	ASSERT_EQ(sphere.size(), 20);
	for (int i = 0; i < sphere.size(); i++) {
		EXPECT_NEAR(sphere[i].normal.length(), 1.0f, 1e-6) << i;
		EXPECT_EQ(sphere[i].d, 1.5f) << i;
	}
	// Per side: the side plane, then each latitude and its mirror; the last
	// latitude is the pole.
	EXPECT_TRUE(approx(sphere[1].normal, Vector3(0.70710677f, 0, 0.70710677f)));
	EXPECT_TRUE(approx(sphere[2].normal, Vector3(0.70710677f, 0, -0.70710677f)));
	EXPECT_TRUE(approx(sphere[3].normal, Vector3(0, 0, 1)));
	EXPECT_TRUE(approx(sphere[4].normal, Vector3(0, 0, -1)));

	// Capsule latitude planes touch the cap spheres centred at +-height / 2.
	const Vector<Plane> capsule = Geometry3D::build_capsule_planes(1, 4, 6, 3, 0);
	ASSERT_EQ(capsule.size(), 6 * (1 + 2 * 3));
	for (int i = 0; i < capsule.size(); i++) {
		const Plane &p = capsule[i];
		const bool lateral = std::fabs(p.normal.x) < 1e-6f;
		if (lateral) {
			EXPECT_NEAR(p.d, 1.0f, 1e-6) << i;
		} else {
			const Vector3 cap_center(p.normal.x > 0 ? 2.0f : -2.0f, 0, 0);
			EXPECT_NEAR(p.distance_to(cap_center), -1.0f, 1e-5) << i;
		}
	}
	// The pole plane sits at height / 2 + radius.
	EXPECT_TRUE(approx(capsule[5].normal, Vector3(1, 0, 0)));
	EXPECT_NEAR(capsule[5].d, 3.0f, 1e-5);
}

TEST(Geometry3D, BadAxisReports) {
	const struct {
		const char *function;
		Vector<Plane> (*call)();
	} cases[] = {
		{ "build_cylinder_planes", [] { return Geometry3D::build_cylinder_planes(1, 1, 8, 3); } },
		{ "build_sphere_planes", [] { return Geometry3D::build_sphere_planes(1, 2, 4, 3); } },
		{ "build_capsule_planes", [] { return Geometry3D::build_capsule_planes(1, 1, 8, 2, -1); } },
	};
	for (const auto &c : cases) {
		ReportRecorder rec;
		EXPECT_TRUE(c.call().is_empty()) << c.function;
		ASSERT_EQ(rec.reports.size(), 1u);
		EXPECT_EQ(rec.reports[0].function, c.function);
		EXPECT_NE(rec.reports[0].error.find("Index p_axis = "), std::string::npos);
		EXPECT_NE(rec.reports[0].error.find("is out of bounds (3 = 3)."), std::string::npos);
	}
}

TEST(Geometry3D, ConvexMeshPoints) {
	const Vector<Plane> box = Geometry3D::build_box_planes(Vector3(1, 1, 1));
	const Vector<Vector3> points = Geometry3D::compute_convex_mesh_points(box.ptr(), box.size());
	ASSERT_EQ(points.size(), 8);
	std::set<std::tuple<float, float, float>> corners;
	for (int i = 0; i < points.size(); i++) {
		corners.insert({ points[i].x, points[i].y, points[i].z });
	}
	for (float x : { -1.0f, 1.0f }) {
		for (float y : { -1.0f, 1.0f }) {
			for (float z : { -1.0f, 1.0f }) {
				EXPECT_EQ(corners.count({ x, y, z }), 1u);
			}
		}
	}
	EXPECT_TRUE(Geometry3D::compute_convex_mesh_points(box.ptr(), 2).is_empty());
	EXPECT_TRUE(Geometry3D::compute_convex_mesh_points(nullptr, 0).is_empty());

	// A plane cutting the corner (1, 1, 1) off replaces it by three points.
	Vector<Plane> cut = box;
	cut.push_back(Plane(Vector3(1, 1, 1).normalized(), 1.5f));
	EXPECT_EQ(Geometry3D::compute_convex_mesh_points(cut.ptr(), cut.size()).size(), 7 + 3);
}

TEST(Geometry3D, ConvexMeshFromBoxPlanes) {
	Geometry3D::MeshData mesh = Geometry3D::build_convex_mesh_from_planes(Geometry3D::build_box_planes(Vector3(1, 2, 3)));
	ASSERT_EQ(mesh.vertices.size(), 8u);
	ASSERT_EQ(mesh.faces.size(), 6u);
	ASSERT_EQ(mesh.edges.size(), 12u);
	for (uint32_t i = 0; i < mesh.vertices.size(); i++) {
		const Vector3 v = mesh.vertices[i];
		EXPECT_NEAR(std::fabs(v.x), 1, 1e-4);
		EXPECT_NEAR(std::fabs(v.y), 2, 1e-4);
		EXPECT_NEAR(std::fabs(v.z), 3, 1e-4);
	}
	for (uint32_t f = 0; f < mesh.faces.size(); f++) {
		const Geometry3D::MeshData::Face &face = mesh.faces[f];
		ASSERT_EQ(face.indices.size(), 4u);
		// Each corner lies on the face's plane, and the corners turn
		// clockwise seen from outside.
		const Vector3 a = mesh.vertices[face.indices[0]];
		const Vector3 b = mesh.vertices[face.indices[1]];
		const Vector3 c = mesh.vertices[face.indices[2]];
		EXPECT_LT((b - a).cross(c - a).dot(face.plane.normal), 0.0f) << f;
		for (uint32_t k = 0; k < face.indices.size(); k++) {
			EXPECT_NEAR(face.plane.distance_to(mesh.vertices[face.indices[k]]), 0, 1e-4);
		}
	}
	for (uint32_t e = 0; e < mesh.edges.size(); e++) {
		const Geometry3D::MeshData::Edge &edge = mesh.edges[e];
		EXPECT_NE(edge.vertex_a, edge.vertex_b);
		EXPECT_GE(edge.face_b, 0) << e;
		EXPECT_NE(edge.face_a, edge.face_b) << e;
	}

	// Fewer than four planes leave no closed polygon for some faces.
	Vector<Plane> open;
	open.push_back(Plane(Vector3(1, 0, 0), 1));
	const Geometry3D::MeshData half = Geometry3D::build_convex_mesh_from_planes(open);
	EXPECT_EQ(half.faces.size(), 1u);
	EXPECT_EQ(half.vertices.size(), 4u);
	EXPECT_EQ(half.edges.size(), 4u);
	EXPECT_EQ(half.edges[0].face_b, -1);
	// Two opposite half-spaces that do not overlap: every polygon is clipped away.
	Vector<Plane> apart;
	apart.push_back(Plane(Vector3(1, 0, 0), -1));
	apart.push_back(Plane(Vector3(-1, 0, 0), -1));
	EXPECT_EQ(Geometry3D::build_convex_mesh_from_planes(apart).faces.size(), 0u);
}

TEST(Geometry3D, CompactVertices) {
	Geometry3D::MeshData mesh;
	for (int i = 0; i < 6; i++) {
		mesh.vertices.push_back(Vector3(float(i), 0, 0));
	}
	Geometry3D::MeshData::Face face;
	face.indices.push_back(4);
	face.indices.push_back(2);
	face.indices.push_back(4);
	mesh.faces.push_back(face);
	mesh.edges.push_back({ 2, 5, 0, -1 });
	mesh.edges.push_back({ 9, 4, 0, -1 }); // 9 is no vertex

	mesh.compact_vertices();
	ASSERT_EQ(mesh.vertices.size(), 4u);
	EXPECT_EQ(mesh.faces[0].indices[0], 0);
	EXPECT_EQ(mesh.faces[0].indices[1], 1);
	EXPECT_EQ(mesh.faces[0].indices[2], 0);
	EXPECT_EQ(mesh.edges[0].vertex_a, 1);
	EXPECT_EQ(mesh.edges[0].vertex_b, 2);
	EXPECT_EQ(mesh.edges[1].vertex_a, 3);
	EXPECT_EQ(mesh.edges[1].vertex_b, 0);
	EXPECT_EQ(mesh.vertices[0], Vector3(4, 0, 0));
	EXPECT_EQ(mesh.vertices[1], Vector3(2, 0, 0));
	EXPECT_EQ(mesh.vertices[2], Vector3(5, 0, 0));
	EXPECT_EQ(mesh.vertices[3], Vector3(0, 0, 0)); // the slot of index 9
}

TEST(Geometry3D, ClosestPointsBetweenSegments) {
	const struct {
		Vector3 p0, p1, q0, q1;
		Vector3 ps, qt;
	} cases[] = {
		// Crossing perpendicular segments meet at the crossing.
		{ Vector3(-1, 0, 0), Vector3(1, 0, 0), Vector3(0, -1, 0), Vector3(0, 1, 0), Vector3(0, 0, 0), Vector3(0, 0, 0) },
		// Parallel: the point of the first nearest to the second's start.
		{ Vector3(0, 0, 0), Vector3(2, 0, 0), Vector3(1, 1, 0), Vector3(3, 1, 0), Vector3(1, 0, 0), Vector3(1, 1, 0) },
		// Skew lines one above the other.
		{ Vector3(-1, 0, 0), Vector3(1, 0, 0), Vector3(0, -1, 1), Vector3(0, 1, 1), Vector3(0, 0, 0), Vector3(0, 0, 1) },
		// Beyond the ends: both parameters limited.
		{ Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(3, -1, 0), Vector3(3, 1, 0), Vector3(1, 0, 0), Vector3(3, 0, 0) },
		{ Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(2, 1, 0), Vector3(2, 5, 0), Vector3(1, 0, 0), Vector3(2, 1, 0) },
		// Zero-length segments (once NaN): the point itself.
		{ Vector3(5, 5, 5), Vector3(5, 5, 5), Vector3(0, 0, 0), Vector3(10, 0, 0), Vector3(5, 5, 5), Vector3(5, 0, 0) },
		{ Vector3(0, 0, 0), Vector3(10, 0, 0), Vector3(3, 4, 0), Vector3(3, 4, 0), Vector3(3, 0, 0), Vector3(3, 4, 0) },
		{ Vector3(1, 2, 3), Vector3(1, 2, 3), Vector3(4, 6, 3), Vector3(4, 6, 3), Vector3(1, 2, 3), Vector3(4, 6, 3) },
		{ Vector3(5, 5, 5), Vector3(5, 5, 5), Vector3(0, 0, 0), Vector3(-10, 0, 0), Vector3(5, 5, 5), Vector3(0, 0, 0) },
	};
	for (size_t i = 0; i < std::size(cases); i++) {
		const auto &c = cases[i];
		Vector3 ps, qt;
		Geometry3D::get_closest_points_between_segments(c.p0, c.p1, c.q0, c.q1, ps, qt);
		EXPECT_TRUE(approx(ps, c.ps)) << i;
		EXPECT_TRUE(approx(qt, c.qt)) << i;
		EXPECT_NEAR(Geometry3D::get_closest_distance_between_segments(c.p0, c.p1, c.q0, c.q1), c.ps.distance_to(c.qt), 1e-5) << i;
	}
}

Vector<Vector3> vec3(std::initializer_list<Vector3> p_list) {
	Vector<Vector3> r;
	for (const Vector3 &v : p_list) {
		r.push_back(v);
	}
	return r;
}

TEST(Geometry3D, ClipPolygon) {
	// Keeps the side behind the plane x = 1.
	const Plane plane(Vector3(1, 0, 0), 1);
	const Vector<Vector3> square = vec3({ Vector3(0, 0, 0), Vector3(2, 0, 0), Vector3(2, 2, 0), Vector3(0, 2, 0) });
	const Vector<Vector3> half = Geometry3D::clip_polygon(square, plane);
	ASSERT_EQ(half.size(), 4);
	const Vector3 want[4] = { Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(1, 2, 0), Vector3(0, 2, 0) };
	for (int i = 0; i < 4; i++) {
		EXPECT_TRUE(approx(half[i], want[i])) << i;
	}

	// One point on the plane, the rest behind: unchanged.
	const Vector<Vector3> touching = vec3({ Vector3(1, 0, 0), Vector3(0, 1, 0), Vector3(0, -1, 0) });
	EXPECT_EQ(Geometry3D::clip_polygon(touching, plane), touching);
	// Everything in front: empty.
	EXPECT_TRUE(Geometry3D::clip_polygon(vec3({ Vector3(3, 0, 0), Vector3(4, 1, 0), Vector3(3, 1, 0) }), plane).is_empty());
	// One corner on the plane, one in front, one behind: the crossing and the
	// corner on the plane bound what is kept.
	const Vector<Vector3> tri = Geometry3D::clip_polygon(vec3({ Vector3(1, 0, 0), Vector3(2, 2, 0), Vector3(0, 2, 0) }), plane);
	ASSERT_EQ(tri.size(), 3);
	EXPECT_TRUE(approx(tri[0], Vector3(1, 0, 0)));
	EXPECT_TRUE(approx(tri[1], Vector3(1, 2, 0)));
	EXPECT_TRUE(approx(tri[2], Vector3(0, 2, 0)));
	EXPECT_TRUE(Geometry3D::clip_polygon(Vector<Vector3>(), plane).is_empty());
}

TEST(Geometry3D, SegmentIntersectsSphere) {
	struct Case {
		const char *name;
		Vector3 from, to;
		bool hit;
		Vector3 point, normal;
	};
	const Vector3 centre(1, 2, 3);
	const Case cases[] = {
		{ "straight through", Vector3(-5, 2, 3), Vector3(5, 2, 3), true, Vector3(-1, 2, 3), Vector3(-1, 0, 0) },
		{ "ending before the sphere", Vector3(-5, 2, 3), Vector3(-2, 2, 3), false, Vector3(), Vector3() },
		{ "passing beside", Vector3(-5, 5, 3), Vector3(5, 5, 3), false, Vector3(), Vector3() },
		{ "starting inside", Vector3(1, 2, 3), Vector3(5, 2, 3), false, Vector3(), Vector3() },
		{ "zero length", Vector3(-5, 2, 3), Vector3(-5, 2, 3), false, Vector3(), Vector3() },
		{ "from above", Vector3(1, 9, 3), Vector3(1, 0, 3), true, Vector3(1, 4, 3), Vector3(0, 1, 0) },
	};
	for (const Case &c : cases) {
		Vector3 point(9, 9, 9), normal(9, 9, 9);
		EXPECT_EQ(Geometry3D::segment_intersects_sphere(c.from, c.to, centre, 2, &point, &normal), c.hit) << c.name;
		if (c.hit) {
			EXPECT_TRUE(approx(point, c.point)) << c.name;
			EXPECT_TRUE(approx(normal, c.normal)) << c.name;
		} else {
			EXPECT_EQ(point, Vector3(9, 9, 9)) << c.name;
		}
	}
}

TEST(Geometry3D, SegmentIntersectsCylinder) {
	struct Case {
		const char *name;
		Vector3 from, to;
		int axis;
		bool hit;
		Vector3 point, normal;
	};
	// Radius 1, height 4 (caps at +-2).
	const Case cases[] = {
		{ "through the side", Vector3(-5, 0, 0.5f), Vector3(5, 0, 0.5f), 2, true, Vector3(-1, 0, 0.5f), Vector3(-1, 0, 0) },
		{ "through the top cap", Vector3(0.2f, 0, 5), Vector3(0.2f, 0, -5), 2, true, Vector3(0.2f, 0, 2), Vector3(0, 0, 1) },
		{ "starting inside", Vector3(0, 0, 1), Vector3(5, 0, 1), 2, true, Vector3(0, 0, 1), Vector3(0, 0, 1) },
		{ "starting on the middle plane", Vector3(0, 0, 0), Vector3(5, 0, 0), 2, true, Vector3(0, 0, 0), Vector3(0, 0, 0) },
		{ "missing beside", Vector3(-5, 2, 0), Vector3(5, 2, 0), 2, false, Vector3(), Vector3() },
		{ "missing above", Vector3(-5, 0, 3), Vector3(5, 0, 3), 2, false, Vector3(), Vector3() },
		{ "side along y", Vector3(0, 0.5f, -5), Vector3(0, 0.5f, 5), 1, true, Vector3(0, 0.5f, -1), Vector3(0, 0, -1) },
		{ "cap along x", Vector3(-5, 0, 0), Vector3(5, 0, 0), 0, true, Vector3(-2, 0, 0), Vector3(-1, 0, 0) },
	};
	for (const Case &c : cases) {
		Vector3 point(9, 9, 9), normal(9, 9, 9);
		EXPECT_EQ(Geometry3D::segment_intersects_cylinder(c.from, c.to, 4, 1, &point, &normal, c.axis), c.hit) << c.name;
		if (c.hit) {
			EXPECT_TRUE(approx(point, c.point)) << c.name;
			EXPECT_TRUE(approx(normal, c.normal)) << c.name;
		}
	}

	ReportRecorder recorder;
	EXPECT_FALSE(Geometry3D::segment_intersects_cylinder(Vector3(-5, 0, 0), Vector3(5, 0, 0), 4, 1, nullptr, nullptr, 3));
	EXPECT_FALSE(Geometry3D::segment_intersects_cylinder(Vector3(-5, 0, 0), Vector3(5, 0, 0), 4, 1, nullptr, nullptr, -1));
	ASSERT_EQ(recorder.reports.size(), 2u);
	EXPECT_EQ(recorder.reports[0].error, "Condition \"p_cylinder_axis > 2\" is true. Returning: false");
	EXPECT_EQ(recorder.reports[1].error, "Condition \"p_cylinder_axis < 0\" is true. Returning: false");
	// A zero-length segment is refused before the axis is looked at.
	EXPECT_FALSE(Geometry3D::segment_intersects_cylinder(Vector3(), Vector3(), 4, 1, nullptr, nullptr, 7));
	EXPECT_EQ(recorder.reports.size(), 2u);
}

} // namespace

namespace {

// The twelve triangles of the box [p_min, p_max].
Vector<Face3> box_faces(const Vector3 &p_min, const Vector3 &p_max) {
	Vector<Face3> faces;
	Vector3 c[8];
	for (int i = 0; i < 8; i++) {
		c[i] = Vector3((i & 4) ? p_max.x : p_min.x, (i & 2) ? p_max.y : p_min.y, (i & 1) ? p_max.z : p_min.z);
	}
	const int quads[6][4] = { { 0, 1, 3, 2 }, { 4, 6, 7, 5 }, { 0, 4, 5, 1 }, { 2, 3, 7, 6 }, { 0, 2, 6, 4 }, { 1, 5, 7, 3 } };
	for (const auto &q : quads) {
		faces.push_back(Face3(c[q[0]], c[q[1]], c[q[2]]));
		faces.push_back(Face3(c[q[2]], c[q[3]], c[q[0]]));
	}
	return faces;
}

// Signed volume of a closed triangle set: negative when the triangles run
// clockwise seen from outside.
double signed_volume(const Vector<Face3> &p_faces) {
	double v = 0;
	for (int i = 0; i < p_faces.size(); i++) {
		const Vector3 &a = p_faces[i].points[0];
		const Vector3 &b = p_faces[i].points[1];
		const Vector3 &c = p_faces[i].points[2];
		v += double(a.dot(b.cross(c))) / 6.0;
	}
	return v;
}

// Every directed edge must be matched by the same edge run the other way.
bool is_closed(const Vector<Face3> &p_faces) {
	std::multiset<std::tuple<float, float, float, float, float, float>> edges;
	for (int i = 0; i < p_faces.size(); i++) {
		for (int j = 0; j < 3; j++) {
			const Vector3 &a = p_faces[i].points[j];
			const Vector3 &b = p_faces[i].points[(j + 1) % 3];
			edges.insert({ a.x, a.y, a.z, b.x, b.y, b.z });
		}
	}
	for (const auto &e : edges) {
		const auto rev = std::make_tuple(std::get<3>(e), std::get<4>(e), std::get<5>(e), std::get<0>(e), std::get<1>(e), std::get<2>(e));
		if (edges.count(e) != edges.count(rev)) {
			return false;
		}
	}
	return true;
}

TEST(Geometry3DVoxelWrap, EmptyInputGivesNoFacesAndTheCellDiagonal) {
	float error = 0;
	const Vector<Face3> wrapped = Geometry3D::voxel_wrap(Vector<Face3>(), &error);
	EXPECT_TRUE(wrapped.is_empty());
	EXPECT_NEAR(error, std::sqrt(3.0f) * 0.02f, 1e-5f);
}

TEST(Geometry3DVoxelWrap, ClosedBoxWrapsIntoAClosedClockwiseSurfaceOnTheGrid) {
	ReportRecorder rec;
	float error = 0;
	const Vector3 lo(1, 2, 3);
	const Vector3 hi(4.5f, 5, 5);
	const Vector<Face3> wrapped = Geometry3D::voxel_wrap(box_faces(lo, hi), &error);
	EXPECT_TRUE(rec.reports.empty());
	ASSERT_FALSE(wrapped.is_empty());
	// Grid: bounds grown by 0.01, cells per axis size + 1 truncated.
	const Vector3 origin = lo - Vector3(0.01f, 0.01f, 0.01f);
	const Vector3 size = (hi - lo) + Vector3(0.02f, 0.02f, 0.02f);
	const Vector3 cell = size / Vector3(int(size.x + 1), int(size.y + 1), int(size.z + 1));
	EXPECT_NEAR(error, cell.length(), 1e-5f);
	for (int i = 0; i < wrapped.size(); i++) {
		for (const Vector3 &p : wrapped[i].points) {
			const Vector3 k = (p - origin) / cell;
			EXPECT_NEAR(k.x, std::round(k.x), 1e-3f);
			EXPECT_NEAR(k.y, std::round(k.y), 1e-3f);
			EXPECT_NEAR(k.z, std::round(k.z), 1e-3f);
		}
	}
	EXPECT_TRUE(is_closed(wrapped));
	// The box's inside is enclosed, so the wrap covers the whole grid: its
	// volume is the grown box's, and the winding is clockwise from outside.
	EXPECT_NEAR(signed_volume(wrapped), -double(size.x * size.y * size.z), 1e-2);
	// One quad (two triangles) per border cell side.
	const int nx = int(size.x + 1), ny = int(size.y + 1), nz = int(size.z + 1);
	EXPECT_EQ(wrapped.size(), 4 * (nx * ny + ny * nz + nx * nz));
}

TEST(Geometry3DVoxelWrap, OpenSheetWrapsOnlyTheCellsItTouches) {
	// A flat square in the plane z = 0.5 inside a 5 x 5 x 1 grid: the cells
	// on either side are reachable from outside, so only the sheet's cells
	// stay, each a closed cell-sized slab.
	Vector<Face3> faces;
	faces.push_back(Face3(Vector3(0, 0, 0.5f), Vector3(4, 0, 0.5f), Vector3(4, 4, 0.5f)));
	faces.push_back(Face3(Vector3(4, 4, 0.5f), Vector3(0, 4, 0.5f), Vector3(0, 0, 0.5f)));
	faces.push_back(Face3(Vector3(0, 0, 0), Vector3(0, 0, 1), Vector3(0, 0.001f, 0)));
	const Vector<Face3> wrapped = Geometry3D::voxel_wrap(faces);
	EXPECT_TRUE(is_closed(wrapped));
	EXPECT_LT(signed_volume(wrapped), 0);
}

// floor(distance) to the nearest seed by brute force; INT32_MAX without one.
std::vector<uint32_t> brute_edf(const std::vector<bool> &p_voxels, int p_x, int p_y, int p_z, bool p_negative) {
	std::vector<uint32_t> out(p_voxels.size(), 2147483647u);
	for (int i = 0; i < int(p_voxels.size()); i++) {
		const int xi = i % p_x, yi = (i / p_x) % p_y, zi = i / (p_x * p_y);
		long best = -1;
		for (int j = 0; j < int(p_voxels.size()); j++) {
			if (p_voxels[j] == p_negative) {
				continue;
			}
			const int dx = j % p_x - xi, dy = (j / p_x) % p_y - yi, dz = j / (p_x * p_y) - zi;
			const long d = long(dx) * dx + long(dy) * dy + long(dz) * dz;
			if (best < 0 || d < best) {
				best = d;
			}
		}
		if (best >= 0) {
			out[i] = uint32_t(std::sqrt(double(best)));
		}
	}
	return out;
}

TEST(Geometry3DDistanceField, MatchesBruteForceOnRandomGrids) {
	{
		Vector<bool> v;
		v.push_back(false);
		v.push_back(true);
		v.push_back(false);
		const Vector<uint32_t> d = Geometry3D::generate_edf(v, Vector3i(3, 1, 1), false);
		ASSERT_EQ(d.size(), 3);
		EXPECT_EQ(d[0], 1u);
		EXPECT_EQ(d[1], 0u);
		EXPECT_EQ(d[2], 1u);
	}
	uint32_t seed = 12345;
	auto next = [&seed]() {
		seed = seed * 1664525u + 1013904223u;
		return seed >> 8;
	};
	for (int round = 0; round < 40; round++) {
		const int sx = 1 + next() % 9, sy = 1 + next() % 7, sz = 1 + next() % 6;
		const bool negative = (round & 1) != 0;
		const int density = 2 + next() % 30;
		std::vector<bool> cells(sx * sy * sz);
		Vector<bool> voxels;
		for (size_t i = 0; i < cells.size(); i++) {
			cells[i] = int(next() % 100) < (negative ? 100 - density : density);
			voxels.push_back(cells[i]);
		}
		const Vector<uint32_t> got = Geometry3D::generate_edf(voxels, Vector3i(sx, sy, sz), negative);
		const std::vector<uint32_t> want = brute_edf(cells, sx, sy, sz, negative);
		ASSERT_EQ(size_t(got.size()), want.size());
		for (size_t i = 0; i < want.size(); i++) {
			EXPECT_EQ(got[int(i)], want[i]) << "round " << round << " cell " << i;
		}
	}
}

TEST(Geometry3DDistanceField, GridWithoutSeedGivesTheLargestSignedDistance) {
	Vector<bool> v;
	v.resize(8);
	for (int i = 0; i < 8; i++) {
		v.write[i] = false;
	}
	const Vector<uint32_t> d = Geometry3D::generate_edf(v, Vector3i(2, 2, 2), false);
	ASSERT_EQ(d.size(), 8);
	for (int i = 0; i < 8; i++) {
		EXPECT_EQ(d[i], 2147483647u);
	}
	// ... which the signed form still reads as far away.
	Vector<uint32_t> zero;
	zero.resize(8);
	for (int i = 0; i < 8; i++) {
		zero.write[i] = 0;
	}
	const Vector<int8_t> s = Geometry3D::generate_sdf8(d, zero);
	EXPECT_EQ(s[0], 127);
}

TEST(Geometry3DDistanceField, RefusesSizesThatDoNotMatchTheVoxels) {
	Vector<bool> three;
	three.resize(3);
	struct Case {
		Vector3i size;
		const char *error;
		int voxels;
	};
	const Case cases[] = {
		{ Vector3i(2, 1, 1), "\"(uint32_t)p_voxels.size() != float_count\" is true. Returning: Vector<uint32_t>()", 3 },
		// Negative sizes whose product matches the count.
		{ Vector3i(-1, -3, 1), "\"p_size.x < 0 || p_size.y < 0 || p_size.z < 0\" is true. Returning: Vector<uint32_t>()", 3 },
		// A product of 2^32 would wrap to the empty count in 32 bits.
		{ Vector3i(65536, 65536, 1), "\"(uint32_t)p_voxels.size() != float_count\" is true. Returning: Vector<uint32_t>()", 0 },
	};
	for (const Case &c : cases) {
		ReportRecorder rec;
		Vector<bool> voxels;
		voxels.resize(c.voxels);
		EXPECT_TRUE(Geometry3D::generate_edf(voxels, c.size, false).is_empty());
		ASSERT_EQ(rec.reports.size(), 1u);
		EXPECT_EQ(rec.reports[0].error, std::string("Condition ") + c.error);
		EXPECT_EQ(ReportRecorder::stem(rec.reports[0].file), "core/math/geometry_3d");
	}
}

TEST(Geometry3DDistanceField, SignedEightBitForm) {
	Vector<uint32_t> pos, neg;
	const uint32_t rows[][3] = { { 300, 0, 127 }, { 0, 300, uint32_t(-128) }, { 5, 2, 3 }, { 2, 5, uint32_t(-3) }, { 0xFFFFFFFFu, 0x7FFFFFFFu, uint32_t(-128) } };
	for (const auto &r : rows) {
		pos.push_back(r[0]);
		neg.push_back(r[1]);
	}
	const Vector<int8_t> s = Geometry3D::generate_sdf8(pos, neg);
	ASSERT_EQ(s.size(), 5);
	for (int i = 0; i < 5; i++) {
		EXPECT_EQ(s[i], int8_t(int32_t(rows[i][2]))) << i;
	}
	ReportRecorder rec;
	neg.push_back(1);
	EXPECT_TRUE(Geometry3D::generate_sdf8(pos, neg).is_empty());
	ASSERT_EQ(rec.reports.size(), 1u);
	EXPECT_EQ(rec.reports[0].error, "Condition \"p_positive.size() != p_negative.size()\" is true. Returning: Vector<int8_t>()");
}

} // namespace
