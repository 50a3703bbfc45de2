#include "servers/rendering/rendering_server.h"

#include "tests/support/rendering_server_recorder.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

namespace {

using RS = RenderingServer;

class TestResourcesTest : public ::testing::Test {
protected:
	RenderingServerRecorder rs;

	Array last_arrays() const {
		return rs.mesh_create_arrays_from_surface_data(rs.added.back().surface);
	}
};

TEST_F(TestResourcesTest, TestCubeHasSixFlatFaces) {
	const RID cube = rs.build_test_cube();
	ASSERT_EQ(rs.added.size(), 1u);
	EXPECT_EQ(rs.added[0].mesh, cube);
	ASSERT_EQ(rs.surface_materials.size(), 1u);
	EXPECT_FALSE(rs.surface_materials[0].is_valid()); // No test material.

	const Array a = last_arrays();
	const PackedVector3Array v = a[RS::ARRAY_VERTEX];
	const PackedVector2Array uv = a[RS::ARRAY_TEX_UV];
	const PackedFloat32Array t = a[RS::ARRAY_TANGENT];
	const PackedInt32Array idx = a[RS::ARRAY_INDEX];
	ASSERT_EQ(v.size(), 36);
	ASSERT_EQ(t.size(), 144);
	ASSERT_EQ(idx.size(), 36);
	EXPECT_EQ(idx[35], 35);
	EXPECT_EQ(v[0], Vector3(1, 1, 1));
	EXPECT_EQ(uv[0], Vector2(0, 0));
	EXPECT_NEAR(t[2], 1.0f, 1e-3f);
	EXPECT_EQ(v[4], Vector3(1, -1, 1));
	EXPECT_EQ(uv[4], Vector2(1, 0));
	// Face 4's first corner, mirrored and reversed.
	EXPECT_EQ(v[24], Vector3(-1, -1, 1));
	// Every triangle winds the same way: the first two edges' cross product
	// points into the cube.
	for (int i = 0; i < 36; i += 3) {
		const Vector3 c = (v[i + 1] - v[i]).cross(v[i + 2] - v[i]);
		const Vector3 centre = (v[i] + v[i + 1] + v[i + 2]) / 3;
		EXPECT_LT(float(c.dot(centre)), 0.0f) << i;
	}
}

TEST_F(TestResourcesTest, SphereHasItsRadiusAndCount) {
	rs.make_sphere_mesh(4, 4, 2.0f);
	ASSERT_EQ(rs.added.size(), 1u);
	const Array a = last_arrays();
	const PackedVector3Array v = a[RS::ARRAY_VERTEX];
	const PackedVector3Array n = a[RS::ARRAY_NORMAL];
	ASSERT_EQ(v.size(), 96);
	for (int i = 0; i < v.size(); i++) {
		EXPECT_NEAR(float(v[i].length()), 2.0f, 1e-4f) << i;
		EXPECT_NEAR(float(n[i].length()), 1.0f, 2e-3f) << i;
	}
}

TEST_F(TestResourcesTest, SphereCountsAreBounded) {
	{
		// No vertices: the conversion refuses the surface, the mesh stays empty.
		ErrorCapture errors;
		const RID mesh = rs.make_sphere_mesh(0, 8, 1.0f);
		EXPECT_TRUE(mesh.is_valid());
		EXPECT_TRUE(rs.added.empty());
	}
	const struct {
		int lats, lons;
	} refused[] = { { 2000, 2000 }, { 1 << 20, 1 << 20 }, { 0x7fffffff, 3 } };
	for (const auto &c : refused) {
		ErrorCapture errors;
		EXPECT_FALSE(rs.make_sphere_mesh(c.lats, c.lons, 1.0f).is_valid()) << c.lats;
		EXPECT_TRUE(errors.contains("more than 2^24 vertices")) << c.lats;
	}
	EXPECT_TRUE(rs.added.empty());
}

TEST_F(TestResourcesTest, ConvexFacesAreFanned) {
	Geometry3D::MeshData md;
	for (int i = 0; i < 5; i++) {
		md.vertices.push_back(Vector3(std::cos(i * 1.2566f), std::sin(i * 1.2566f), 0));
	}
	Geometry3D::MeshData::Face pentagon;
	pentagon.plane = Plane(Vector3(0, 0, 1), 0);
	for (int i = 0; i < 5; i++) {
		pentagon.indices.push_back(i);
	}
	Geometry3D::MeshData::Face line;
	line.indices.push_back(0);
	line.indices.push_back(1);
	Geometry3D::MeshData::Face broken = pentagon;
	broken.indices[2] = 9;
	md.faces.push_back(pentagon);
	md.faces.push_back(line);
	md.faces.push_back(broken);

	ErrorCapture errors;
	rs.mesh_add_surface_from_convex_mesh(RID::from_uint64(5), md);
	EXPECT_TRUE(errors.contains("outside its vertex list"));
	ASSERT_EQ(rs.added.size(), 1u);
	const PackedVector3Array v = last_arrays()[RS::ARRAY_VERTEX];
	ASSERT_EQ(v.size(), 9);
	const int expected[] = { 0, 1, 2, 0, 2, 3, 0, 3, 4 };
	for (int i = 0; i < 9; i++) {
		EXPECT_EQ(v[i], md.vertices[expected[i]]) << i;
	}
}

TEST_F(TestResourcesTest, PlaneSetMakesABox) {
	Vector<Plane> planes;
	for (int axis = 0; axis < 3; axis++) {
		Vector3 n;
		n[axis] = 1;
		planes.push_back(Plane(n, 1));
		planes.push_back(Plane(-n, 1));
	}
	rs.mesh_add_surface_from_plane_set(RID::from_uint64(6), planes);
	ASSERT_EQ(rs.added.size(), 1u);
	const Array a = last_arrays();
	const PackedVector3Array v = a[RS::ARRAY_VERTEX];
	const PackedVector3Array n = a[RS::ARRAY_NORMAL];
	ASSERT_EQ(v.size(), 36);
	for (int i = 0; i < 36; i++) {
		// Flat shading: the corner lies on its face's plane.
		EXPECT_NEAR(float(v[i].dot(n[i])), 1.0f, 1e-2f) << i;
	}
}

} // namespace
