#include "servers/rendering/rendering_server.h"

#include "tests/support/rendering_server_recorder.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

using RS = RenderingServer;

class SurfaceTest : public ::testing::Test {
protected:
	RenderingServerRecorder rs;

	static Array empty_arrays() {
		Array a;
		a.resize(RS::ARRAY_MAX);
		return a;
	}

	static uint16_t u16_at(const Vector<uint8_t> &p_data, int p_offset) {
		uint16_t v;
		memcpy(&v, p_data.ptr() + p_offset, 2);
		return v;
	}

	static float f32_at(const Vector<uint8_t> &p_data, int p_offset) {
		float v;
		memcpy(&v, p_data.ptr() + p_offset, 4);
		return v;
	}

	// A quad: four positions in the XY plane, normals along +Z, two triangles.
	static Array quad_arrays() {
		Array a = empty_arrays();
		PackedVector3Array pos;
		pos.push_back(Vector3(0, 0, 0));
		pos.push_back(Vector3(1, 0, 0));
		pos.push_back(Vector3(1, 1, 0));
		pos.push_back(Vector3(0, 1, 0));
		a[RS::ARRAY_VERTEX] = pos;
		PackedVector3Array nrm;
		for (int i = 0; i < 4; i++) {
			nrm.push_back(Vector3(0, 0, 1));
		}
		a[RS::ARRAY_NORMAL] = nrm;
		PackedInt32Array idx;
		for (int v : { 0, 1, 2, 0, 2, 3 }) {
			idx.push_back(v);
		}
		a[RS::ARRAY_INDEX] = idx;
		return a;
	}
};

TEST_F(SurfaceTest, SingletonIsTheConstructedServer) {
	EXPECT_EQ(RS::get_singleton(), &rs);
}

TEST_F(SurfaceTest, WorkedLayoutOfAPlainAndACompressedSurface) {
	const uint64_t fmt = RS::ARRAY_FORMAT_VERTEX | RS::ARRAY_FORMAT_NORMAL | RS::ARRAY_FORMAT_TANGENT | RS::ARRAY_FORMAT_COLOR | RS::ARRAY_FORMAT_TEX_UV | RS::ARRAY_FORMAT_INDEX;
	uint32_t off[RS::ARRAY_MAX];
	uint32_t vs, ns, as, ss;
	rs.mesh_surface_make_offsets_from_format(fmt, 100, 6, off, vs, ns, as, ss);
	EXPECT_EQ(vs, 12u);
	EXPECT_EQ(ns, 8u);
	EXPECT_EQ(as, 12u);
	EXPECT_EQ(ss, 0u);
	EXPECT_EQ(off[RS::ARRAY_NORMAL], 1200u);
	EXPECT_EQ(off[RS::ARRAY_TANGENT], 1204u);
	EXPECT_EQ(off[RS::ARRAY_COLOR], 0u);
	EXPECT_EQ(off[RS::ARRAY_TEX_UV], 4u);
	EXPECT_EQ(off[RS::ARRAY_INDEX], 2u);

	rs.mesh_surface_make_offsets_from_format(fmt | RS::ARRAY_FLAG_COMPRESS_ATTRIBUTES, 100, 6, off, vs, ns, as, ss);
	EXPECT_EQ(vs, 8u);
	EXPECT_EQ(ns, 4u);
	EXPECT_EQ(as, 8u);
	EXPECT_EQ(off[RS::ARRAY_NORMAL], 800u);
	EXPECT_EQ(off[RS::ARRAY_TANGENT], 804u);
	EXPECT_EQ(off[RS::ARRAY_TEX_UV], 4u);

	// Compressed tangent without a normal: no bytes, at the block's start.
	rs.mesh_surface_make_offsets_from_format(RS::ARRAY_FORMAT_VERTEX | RS::ARRAY_FORMAT_TANGENT | RS::ARRAY_FLAG_COMPRESS_ATTRIBUTES, 10, 0, off, vs, ns, as, ss);
	EXPECT_EQ(ns, 0u);
	EXPECT_EQ(off[RS::ARRAY_TANGENT], 80u);
}

TEST_F(SurfaceTest, ElementSizesOfCustomFormatsAndBones) {
	const struct {
		uint64_t custom_format;
		uint32_t size;
	} cases[] = { { 0, 4 }, { 1, 4 }, { 2, 4 }, { 3, 8 }, { 4, 4 }, { 5, 8 }, { 6, 12 }, { 7, 16 } };
	for (const auto &c : cases) {
		const uint64_t fmt = RS::ARRAY_FORMAT_CUSTOM2 | (c.custom_format << RS::ARRAY_FORMAT_CUSTOM2_SHIFT);
		EXPECT_EQ(rs.mesh_surface_get_format_attribute_stride(fmt, 3), c.size) << c.custom_format;
	}
	EXPECT_EQ(rs.mesh_surface_get_format_skin_stride(RS::ARRAY_FORMAT_BONES | RS::ARRAY_FORMAT_WEIGHTS, 3), 16u);
	EXPECT_EQ(rs.mesh_surface_get_format_skin_stride(RS::ARRAY_FORMAT_BONES | RS::ARRAY_FORMAT_WEIGHTS | RS::ARRAY_FLAG_USE_8_BONE_WEIGHTS, 3), 32u);
	EXPECT_EQ(rs.mesh_surface_get_format_vertex_stride(RS::ARRAY_FORMAT_VERTEX | RS::ARRAY_FLAG_USE_2D_VERTICES, 3), 8u);
}

TEST_F(SurfaceTest, IndexElementSizeFollowsTheVertexCount) {
	const struct {
		int vertices;
		uint32_t size;
	} cases[] = { { 0, 4 }, { 1, 2 }, { 65536, 2 }, { 65537, 4 } };
	for (const auto &c : cases) {
		EXPECT_EQ(rs.mesh_surface_get_format_index_stride(RS::ARRAY_FORMAT_INDEX, c.vertices), c.size) << c.vertices;
		uint32_t off[RS::ARRAY_MAX];
		uint32_t vs, ns, as, ss;
		rs.mesh_surface_make_offsets_from_format(RS::ARRAY_FORMAT_INDEX, c.vertices, 3, off, vs, ns, as, ss);
		EXPECT_EQ(off[RS::ARRAY_INDEX], c.size) << c.vertices;
	}
	EXPECT_EQ(rs.mesh_surface_get_format_index_stride(RS::ARRAY_FORMAT_VERTEX, 10), 0u);
}

TEST_F(SurfaceTest, OffsetQueriesReportBadInput) {
	{
		ErrorCapture errors;
		EXPECT_EQ(rs.mesh_surface_get_format_offset(RS::ARRAY_FORMAT_VERTEX, 4, 13), 0u);
		EXPECT_EQ(rs.mesh_surface_get_format_offset(RS::ARRAY_FORMAT_VERTEX, 4, -1), 0u);
		EXPECT_EQ(errors.count_reports(), 2u);
	}
	{
		ErrorCapture errors;
		EXPECT_EQ(rs.mesh_surface_get_format_offset(RS::ARRAY_FORMAT_VERTEX | RS::ARRAY_FORMAT_INDEX, 4, RS::ARRAY_INDEX), 0u);
		EXPECT_EQ(rs.mesh_surface_get_format_vertex_stride(RS::ARRAY_FORMAT_VERTEX | RS::ARRAY_FORMAT_INDEX, 4), 12u);
		EXPECT_EQ(errors.count_reports(), 0u);
	}
	{
		// With no indices the index entry stays 0 rather than unset.
		ErrorCapture errors;
		uint32_t off[RS::ARRAY_MAX];
		memset(off, 0xAB, sizeof(off));
		uint32_t vs, ns, as, ss;
		rs.mesh_surface_make_offsets_from_format(RS::ARRAY_FORMAT_VERTEX | RS::ARRAY_FORMAT_BONES | RS::ARRAY_FORMAT_INDEX, 4, 0, off, vs, ns, as, ss);
		EXPECT_TRUE(errors.contains("index_array_len==NO_INDEX_ARRAY"));
		EXPECT_EQ(off[RS::ARRAY_INDEX], 0u);
		EXPECT_EQ(ss, 8u);
	}
}

TEST_F(SurfaceTest, PlainSurfacePacksEveryStream) {
	Array a = quad_arrays();
	PackedColorArray colors;
	colors.push_back(Color(0.999f, 2.0f, -1.0f, 1.0f));
	for (int i = 0; i < 3; i++) {
		colors.push_back(Color(0, 0, 0, 0));
	}
	a[RS::ARRAY_COLOR] = colors;

	RS::SurfaceData sd;
	ASSERT_EQ(rs.mesh_create_surface_data_from_arrays(&sd, RS::PRIMITIVE_TRIANGLES, a), OK);
	const uint64_t expected = RS::ARRAY_FORMAT_VERTEX | RS::ARRAY_FORMAT_NORMAL | RS::ARRAY_FORMAT_TANGENT | RS::ARRAY_FORMAT_COLOR | RS::ARRAY_FORMAT_INDEX | RS::ARRAY_FLAG_FORMAT_CURRENT_VERSION;
	EXPECT_EQ(sd.format, expected);
	EXPECT_EQ(sd.vertex_count, 4u);
	EXPECT_EQ(sd.index_count, 6u);
	EXPECT_EQ(sd.vertex_data.size(), (12 + 8) * 4);
	EXPECT_EQ(sd.attribute_data.size(), 16);
	EXPECT_EQ(sd.index_data.size(), 12);
	EXPECT_EQ(sd.primitive, RS::PRIMITIVE_TRIANGLES);
	EXPECT_FLOAT_EQ(f32_at(sd.vertex_data, 12 + 0), 1.0f); // Second position's x.
	EXPECT_EQ(u16_at(sd.index_data, 10), 3);
	// Bounds raised to the smallest extent on the flat axis.
	EXPECT_FLOAT_EQ(float(sd.aabb.size.x), 1.0f);
	EXPECT_FLOAT_EQ(float(sd.aabb.size.z), 0.00001f);

	// Colour: 0.999 x 255 truncates to 254; out-of-range components clamp.
	EXPECT_EQ(sd.attribute_data[0], 254);
	EXPECT_EQ(sd.attribute_data[1], 255);
	EXPECT_EQ(sd.attribute_data[2], 0);
	EXPECT_EQ(sd.attribute_data[3], 255);

	// The made-up tangent of normal (0, 0, 1) is (0, -1, 0) with sign +1.
	const int tangent_at = 48 + 4;
	const Vector2 code(u16_at(sd.vertex_data, tangent_at) / 65535.0f, u16_at(sd.vertex_data, tangent_at + 2) / 65535.0f);
	float sign = 0;
	const Vector3 t = Vector3::octahedron_tangent_decode(code, &sign);
	EXPECT_NEAR(float(t.x), 0.0f, 1e-3f);
	EXPECT_NEAR(float(t.y), -1.0f, 1e-3f);
	EXPECT_NEAR(float(t.z), 0.0f, 1e-3f);
	EXPECT_EQ(sign, 1.0f);
}

TEST_F(SurfaceTest, RejectedInputLeavesTheRecordUntouched) {
	struct Case {
		const char *name;
		Array arrays;
		Array blend_shapes;
		uint64_t flags;
		int primitive;
		Error error;
		const char *message;
	};
	std::vector<Case> cases;
	cases.push_back({ "primitive out of range", quad_arrays(), Array(), 0, RS::PRIMITIVE_MAX, ERR_INVALID_PARAMETER, "PRIMITIVE_MAX" });
	{
		Array short_arrays = quad_arrays();
		short_arrays.resize(12);
		cases.push_back({ "twelve slots", short_arrays, Array(), 0, RS::PRIMITIVE_TRIANGLES, ERR_INVALID_PARAMETER, "p_arrays.size() != RenderingServer::ARRAY_MAX" });
	}
	cases.push_back({ "2D flag on 3D positions", quad_arrays(), Array(), RS::ARRAY_FLAG_USE_2D_VERTICES, RS::PRIMITIVE_TRIANGLES, ERR_INVALID_PARAMETER, "ARRAY_FLAG_USE_2D_VERTICES" });
	{
		Array a = quad_arrays();
		a[RS::ARRAY_VERTEX] = PackedVector3Array();
		cases.push_back({ "empty positions", a, Array(), 0, RS::PRIMITIVE_TRIANGLES, ERR_INVALID_DATA, "array_len == 0" });
	}
	{
		Array a = quad_arrays();
		a[RS::ARRAY_VERTEX] = PackedInt32Array();
		cases.push_back({ "positions of the wrong type", a, Array(), 0, RS::PRIMITIVE_TRIANGLES, ERR_INVALID_DATA, "Vertex array must be a PackedVector2Array or PackedVector3Array." });
	}
	{
		Array a = quad_arrays();
		a[RS::ARRAY_BONES] = PackedFloat32Array();
		cases.push_back({ "bones of the wrong type", a, Array(), 0, RS::PRIMITIVE_TRIANGLES, ERR_INVALID_DATA, "Bones array must be a PackedInt32Array." });
	}
	{
		Array a = quad_arrays();
		PackedFloat32Array tangents;
		tangents.resize(16);
		a[RS::ARRAY_TANGENT] = tangents;
		a[RS::ARRAY_NORMAL] = Variant();
		cases.push_back({ "compressed tangents without normals", a, Array(), RS::ARRAY_FLAG_COMPRESS_ATTRIBUTES, RS::PRIMITIVE_TRIANGLES, ERR_INVALID_PARAMETER, "while using tangents without normal array." });
	}
	{
		Array shape;
		shape.push_back(PackedVector3Array());
		Array shapes;
		shapes.push_back(shape);
		cases.push_back({ "blend shape without normals", quad_arrays(), shapes, 0, RS::PRIMITIVE_TRIANGLES, ERR_INVALID_PARAMETER, "Blend shape format must match" });
	}
	{
		Array a = quad_arrays();
		PackedVector3Array normals;
		normals.push_back(Vector3(0, 0, 1));
		a[RS::ARRAY_NORMAL] = normals;
		cases.push_back({ "normals of the wrong count", a, Array(), 0, RS::PRIMITIVE_TRIANGLES, ERR_INVALID_DATA, "Invalid array format for surface." });
	}

	for (const Case &c : cases) {
		RS::SurfaceData sd;
		sd.vertex_count = 77;
		ErrorCapture errors;
		EXPECT_EQ(rs.mesh_create_surface_data_from_arrays(&sd, RS::PrimitiveType(c.primitive), c.arrays, c.blend_shapes, Dictionary(), c.flags), c.error) << c.name;
		EXPECT_TRUE(errors.contains(c.message)) << c.name;
		EXPECT_EQ(sd.vertex_count, 77u) << c.name;
		EXPECT_TRUE(sd.vertex_data.is_empty()) << c.name;
	}
}

TEST_F(SurfaceTest, TwoDimensionalPositionsSetTheirFlag) {
	Array a = empty_arrays();
	PackedVector2Array pos;
	pos.push_back(Vector2(1, 2));
	pos.push_back(Vector2(3, 5));
	a[RS::ARRAY_VERTEX] = pos;
	RS::SurfaceData sd;
	ASSERT_EQ(rs.mesh_create_surface_data_from_arrays(&sd, RS::PRIMITIVE_LINES, a), OK);
	EXPECT_TRUE(sd.format & RS::ARRAY_FLAG_USE_2D_VERTICES);
	EXPECT_EQ(sd.vertex_data.size(), 16);
	EXPECT_FLOAT_EQ(f32_at(sd.vertex_data, 12), 5.0f);
	EXPECT_EQ(sd.aabb, AABB(Vector3(1, 2, 0), Vector3(2, 3, 0)));
}

TEST_F(SurfaceTest, MissingVertexArrayIsFlaggedAndKeepsIndices) {
	Array a = empty_arrays();
	PackedInt32Array idx;
	idx.push_back(5);
	idx.push_back(7);
	a[RS::ARRAY_INDEX] = idx;
	RS::SurfaceData sd;
	{
		ErrorCapture errors;
		ASSERT_EQ(rs.mesh_create_surface_data_from_arrays(&sd, RS::PRIMITIVE_LINES, a), OK);
		EXPECT_TRUE(errors.contains("Mesh created without vertex array."));
	}
	EXPECT_TRUE(sd.format & RS::ARRAY_FLAG_USES_EMPTY_VERTEX_ARRAY);
	EXPECT_EQ(sd.index_data.size(), 8); // 32-bit indices for 0 vertices.
	{
		ErrorCapture errors;
		ASSERT_EQ(rs.mesh_create_surface_data_from_arrays(&sd, RS::PRIMITIVE_LINES, a, Array(), Dictionary(), RS::ARRAY_FLAG_USES_EMPTY_VERTEX_ARRAY), OK);
		EXPECT_EQ(errors.count_reports(), 0u);
	}
	// Shader-made vertices: the indices are not bounded by a stored count.
	rs.mesh_add_surface_from_arrays(RID::from_uint64(1), RS::PRIMITIVE_LINES, a, Array(), Dictionary(), RS::ARRAY_FLAG_USES_EMPTY_VERTEX_ARRAY);
	EXPECT_EQ(rs.added.size(), 1u);
}

TEST_F(SurfaceTest, CompressedUvsUseTheirScale) {
	Array a = empty_arrays();
	PackedVector3Array pos;
	PackedVector2Array uv;
	const float us[] = { -3.0f, 3.0f, 0.0f };
	for (float u : us) {
		pos.push_back(Vector3(u, 0, 0));
		uv.push_back(Vector2(u, 0.0f));
	}
	a[RS::ARRAY_VERTEX] = pos;
	a[RS::ARRAY_TEX_UV] = uv;
	RS::SurfaceData sd;
	ASSERT_EQ(rs.mesh_create_surface_data_from_arrays(&sd, RS::PRIMITIVE_POINTS, a, Array(), Dictionary(), RS::ARRAY_FLAG_COMPRESS_ATTRIBUTES), OK);
	EXPECT_EQ(sd.uv_scale, Vector4(6, 0, 0, 0));
	const uint32_t stride = rs.mesh_surface_get_format_attribute_stride(sd.format, 3);
	EXPECT_EQ(stride, 4u);
	EXPECT_EQ(u16_at(sd.attribute_data, 0), 0);
	EXPECT_EQ(u16_at(sd.attribute_data, 4), 65535);
	EXPECT_EQ(u16_at(sd.attribute_data, 8), 32767);
	// A component whose values are all 0 stores 0.
	EXPECT_EQ(u16_at(sd.attribute_data, 2), 0);
	// Positions relative to the box; no normals: fourth value 0.
	EXPECT_EQ(u16_at(sd.vertex_data, 8), 65535);
	EXPECT_EQ(u16_at(sd.vertex_data, 8 + 6), 0);

	// UVs within [0, 1] are quantised directly.
	PackedVector2Array unit;
	for (int i = 0; i < 3; i++) {
		unit.push_back(Vector2(0.5f, 1.0f));
	}
	a[RS::ARRAY_TEX_UV] = unit;
	ASSERT_EQ(rs.mesh_create_surface_data_from_arrays(&sd, RS::PRIMITIVE_POINTS, a, Array(), Dictionary(), RS::ARRAY_FLAG_COMPRESS_ATTRIBUTES), OK);
	EXPECT_EQ(sd.uv_scale, Vector4());
	EXPECT_EQ(u16_at(sd.attribute_data, 0), 32767);
	EXPECT_EQ(u16_at(sd.attribute_data, 2), 65535);
}

TEST_F(SurfaceTest, TangentFrameSurvivesTheAxisAngleCode) {
	const struct {
		Vector3 normal;
		Vector4 tangent;
	} cases[] = {
		{ Vector3(0, 0, 1), Vector4(1, 0, 0, 1) },
		{ Vector3(0, 0, 1), Vector4(1, 0, 0, -1) },
		{ Vector3(0, 1, 0), Vector4(1, 0, 0, 1) },
		{ Vector3(1, 1, 0).normalized(), Vector4(0, 0, 1, -1) },
	};
	for (const auto &c : cases) {
		Vector3 axis;
		float angle = 0;
		RS::tangent_frame_to_axis_angle(c.normal, c.tangent, axis, angle);
		EXPECT_EQ(angle > 0.5f, c.tangent.w > 0);
		Vector3 n;
		Vector4 t;
		RS::axis_angle_to_tangent_frame(axis, angle, n, t);
		EXPECT_NEAR(float(n.distance_to(c.normal)), 0.0f, 1e-3f);
		EXPECT_NEAR(float(Vector3(t.x, t.y, t.z).distance_to(Vector3(c.tangent.x, c.tangent.y, c.tangent.z))), 0.0f, 1e-3f);
		EXPECT_EQ(t.w, c.tangent.w);
	}
}

// Blend shapes are packed in their own uncompressed layout, and a compressed
// surface's box takes in the shapes before its positions are quantised.
TEST_F(SurfaceTest, BlendShapesOfCompressedSurfacesStayInTheirBlocks) {
	Array a = quad_arrays();
	Array shape;
	PackedVector3Array far;
	for (int i = 0; i < 4; i++) {
		far.push_back(Vector3(float(i), 0, 4));
	}
	shape.push_back(far);
	shape.push_back(a[RS::ARRAY_NORMAL]);
	Array shapes;
	shapes.push_back(shape);
	shapes.push_back(shape);

	for (uint64_t flags : { uint64_t(0), uint64_t(RS::ARRAY_FLAG_COMPRESS_ATTRIBUTES) }) {
		RS::SurfaceData sd;
		ASSERT_EQ(rs.mesh_create_surface_data_from_arrays(&sd, RS::PRIMITIVE_TRIANGLES, a, shapes, Dictionary(), flags), OK) << flags;
		EXPECT_EQ(sd.blend_shape_data.size(), 2 * (12 + 8) * 4) << flags;
		EXPECT_NEAR(float(sd.aabb.size.z), 4.0f, 1e-4f) << flags;
		// Second shape's last position, z, in the 12-byte layout.
		EXPECT_FLOAT_EQ(f32_at(sd.blend_shape_data, (12 + 8) * 4 + 3 * 12 + 8), 4.0f) << flags;
		EXPECT_EQ(rs.surface_data_validate(sd), OK) << flags;
	}

	RS::SurfaceData sd;
	ASSERT_EQ(rs.mesh_create_surface_data_from_arrays(&sd, RS::PRIMITIVE_TRIANGLES, a, shapes, Dictionary(), RS::ARRAY_FLAG_COMPRESS_ATTRIBUTES), OK);
	// The shapes span x 0-3: base position (1, 0, 0) quantises to a third of
	// the widened box, not to its top.
	EXPECT_NEAR(u16_at(sd.vertex_data, 8), 21845, 1);
	EXPECT_EQ(u16_at(sd.vertex_data, 8 * 2 + 2), 65535);
}

TEST_F(SurfaceTest, LodsAreSortedFilteredAndNarrowed) {
	Array a = quad_arrays();
	PackedInt32Array three;
	three.push_back(0);
	three.push_back(1);
	three.push_back(2);
	PackedInt32Array six = a[RS::ARRAY_INDEX];
	Dictionary lods;
	lods[0.0] = three;
	lods[-1.0] = three;
	lods[2.5] = PackedInt32Array();
	lods[1.5] = six;
	lods[3.0] = three;
	lods[7] = three; // An int key sorts before every float key.

	RS::SurfaceData sd;
	ErrorCapture errors;
	ASSERT_EQ(rs.mesh_create_surface_data_from_arrays(&sd, RS::PRIMITIVE_TRIANGLES, a, Array(), lods), OK);
	EXPECT_TRUE(errors.contains("distance <= 0.0"));
	EXPECT_TRUE(errors.contains("indices.is_empty()"));
	EXPECT_TRUE(errors.contains("index_count >= (uint32_t)index_array_len"));
	ASSERT_EQ(sd.lods.size(), 2);
	EXPECT_EQ(sd.lods[0].edge_length, 7.0f);
	EXPECT_EQ(sd.lods[1].edge_length, 3.0f);
	EXPECT_EQ(sd.lods[0].index_data.size(), 6);
}

TEST_F(SurfaceTest, BonesPickTheirLayoutAndBoundTheirBoxes) {
	Array a = quad_arrays();
	PackedInt32Array bones;
	PackedFloat32Array weights;
	for (int v = 0; v < 4; v++) {
		for (int j = 0; j < 8; j++) {
			bones.push_back(j == 0 ? (v < 2 ? 0 : 2) : 0);
			weights.push_back(j == 0 ? 1.0f : 0.0f);
		}
	}
	a[RS::ARRAY_BONES] = bones;
	a[RS::ARRAY_WEIGHTS] = weights;
	RS::SurfaceData sd;
	ASSERT_EQ(rs.mesh_create_surface_data_from_arrays(&sd, RS::PRIMITIVE_TRIANGLES, a), OK);
	EXPECT_TRUE(sd.format & RS::ARRAY_FLAG_USE_8_BONE_WEIGHTS);
	EXPECT_EQ(sd.skin_data.size(), 32 * 4);
	ASSERT_EQ(sd.bone_aabbs.size(), 3);
	EXPECT_EQ(sd.bone_aabbs[1].size, Vector3(-1, -1, -1)); // Unused bone.
	EXPECT_FLOAT_EQ(float(sd.bone_aabbs[2].position.y), 1.0f);
	EXPECT_EQ(u16_at(sd.skin_data, 16), 65535); // First weight.

	// A weighted bone index beyond 16 bits fails; with weight 0 it is kept.
	bones.set(0, 70000);
	a[RS::ARRAY_BONES] = bones;
	{
		ErrorCapture errors;
		EXPECT_EQ(rs.mesh_create_surface_data_from_arrays(&sd, RS::PRIMITIVE_TRIANGLES, a), ERR_INVALID_DATA);
		EXPECT_TRUE(errors.contains("Invalid array format for surface."));
	}
	weights.set(0, 0.0f);
	a[RS::ARRAY_WEIGHTS] = weights;
	EXPECT_EQ(rs.mesh_create_surface_data_from_arrays(&sd, RS::PRIMITIVE_TRIANGLES, a), OK);
	EXPECT_EQ(u16_at(sd.skin_data, 0), uint16_t(70000));
}

TEST_F(SurfaceTest, AddingASurfaceChecksIndicesAgainstTheVertices) {
	const RID mesh = RID::from_uint64(42);
	rs.mesh_add_surface_from_arrays(mesh, RS::PRIMITIVE_TRIANGLES, quad_arrays());
	ASSERT_EQ(rs.added.size(), 1u);
	EXPECT_EQ(rs.added[0].mesh, mesh);

	// The packing keeps out-of-range indices; the renderer never sees them.
	Array a = quad_arrays();
	PackedInt32Array idx = a[RS::ARRAY_INDEX];
	idx.set(5, 4);
	a[RS::ARRAY_INDEX] = idx;
	RS::SurfaceData sd;
	ASSERT_EQ(rs.mesh_create_surface_data_from_arrays(&sd, RS::PRIMITIVE_TRIANGLES, a), OK);
	EXPECT_EQ(u16_at(sd.index_data, 10), 4);
	ErrorCapture errors;
	rs.mesh_add_surface_from_arrays(mesh, RS::PRIMITIVE_TRIANGLES, a);
	EXPECT_EQ(rs.added.size(), 1u);
	EXPECT_TRUE(errors.contains("Surface index is not below the vertex count."));

	// A failed conversion adds nothing either.
	rs.mesh_add_surface_from_arrays(mesh, RS::PRIMITIVE_MAX, quad_arrays());
	EXPECT_EQ(rs.added.size(), 1u);
}

TEST_F(SurfaceTest, ValidatorRefusesInconsistentRecords) {
	RS::SurfaceData good;
	ASSERT_EQ(rs.mesh_create_surface_data_from_arrays(&good, RS::PRIMITIVE_TRIANGLES, quad_arrays()), OK);
	ASSERT_EQ(rs.surface_data_validate(good), OK);

	struct Case {
		const char *name;
		void (*spoil)(RS::SurfaceData &);
	};
	const Case cases[] = {
		{ "short vertex stream", [](RS::SurfaceData &s) { s.vertex_data.resize(s.vertex_data.size() - 1); } },
		{ "vertex count too large", [](RS::SurfaceData &s) { s.vertex_count = 5; } },
		{ "vertex array without vertices", [](RS::SurfaceData &s) {
			 s.vertex_count = 0;
			 s.vertex_data.clear();
		 } },
		{ "index count too large", [](RS::SurfaceData &s) { s.index_count = 7; } },
		{ "primitive out of range", [](RS::SurfaceData &s) { s.primitive = RS::PRIMITIVE_MAX; } },
		{ "old format version", [](RS::SurfaceData &s) { s.format &= ~uint64_t(RS::ARRAY_FLAG_FORMAT_CURRENT_VERSION); } },
		{ "partial blend shape", [](RS::SurfaceData &s) { s.blend_shape_data.resize(3); } },
		{ "LOD index past the vertices", [](RS::SurfaceData &s) {
			 RS::SurfaceData::LOD lod;
			 lod.edge_length = 1;
			 lod.index_data.resize(2);
			 lod.index_data.set(0, 9);
			 lod.index_data.set(1, 0);
			 s.lods.push_back(lod);
		 } },
	};
	for (const Case &c : cases) {
		RS::SurfaceData sd = good;
		c.spoil(sd);
		ErrorCapture errors;
		EXPECT_EQ(rs.surface_data_validate(sd), ERR_INVALID_DATA) << c.name;
		EXPECT_EQ(errors.count_reports(), 1u) << c.name;
	}
}

} // namespace
