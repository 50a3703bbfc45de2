#include "servers/rendering/rendering_server.h"

#include "tests/support/rendering_server_recorder.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using RS = RenderingServer;

// An old-layout record: per vertex a position (P bytes) then a 4-byte normal
// and a 4-byte tangent, each byte numbered so moves are visible.
RS::SurfaceData old_surface(uint64_t p_format, uint32_t p_vertices, int p_stride, int p_shapes = 0) {
	RS::SurfaceData sd;
	sd.format = p_format; // Version field 0.
	sd.vertex_count = p_vertices;
	sd.vertex_data.resize(p_stride * p_vertices);
	for (int i = 0; i < sd.vertex_data.size(); i++) {
		sd.vertex_data.set(i, uint8_t(i));
	}
	sd.blend_shape_data.resize(p_stride * p_vertices * p_shapes);
	for (int i = 0; i < sd.blend_shape_data.size(); i++) {
		sd.blend_shape_data.set(i, uint8_t(200 - i));
	}
	return sd;
}

uint64_t version_of(const RS::SurfaceData &p_sd) {
	return (p_sd.format >> RS::ARRAY_FLAG_FORMAT_VERSION_SHIFT) & RS::ARRAY_FLAG_FORMAT_VERSION_MASK;
}

class SurfaceCompatTest : public ::testing::Test {
protected:
	RenderingServerRecorder rs;
};

TEST_F(SurfaceCompatTest, OldLayoutIsRelaidPositionsFirst) {
	const uint64_t vnt = RS::ARRAY_FORMAT_VERTEX | RS::ARRAY_FORMAT_NORMAL | RS::ARRAY_FORMAT_TANGENT;
	const struct {
		const char *name;
		uint64_t format;
		int position, normal, tangent;
	} cases[] = {
		{ "3D, normals, tangents", vnt, 12, 4, 4 },
		{ "2D, normals, tangents", vnt | RS::ARRAY_FLAG_USE_2D_VERTICES, 8, 4, 4 },
		{ "3D, normals only", RS::ARRAY_FORMAT_VERTEX | RS::ARRAY_FORMAT_NORMAL, 12, 4, 0 },
	};
	for (const auto &c : cases) {
		const int stride = c.position + c.normal + c.tangent;
		RS::SurfaceData sd = old_surface(c.format, 3, stride, 2);
		const RS::SurfaceData before = sd;
		rs.fix_surface_compatibility(sd);
		EXPECT_EQ(version_of(sd), 1u) << c.name;
		EXPECT_EQ(sd.format & ~(uint64_t(0xFF) << 35), c.format) << c.name;
		ASSERT_EQ(sd.vertex_data.size(), stride * 3) << c.name;
		for (int v = 0; v < 3; v++) {
			// Position of vertex v, then its normal after all positions.
			EXPECT_EQ(sd.vertex_data[v * c.position], before.vertex_data[v * stride]) << c.name;
			const int nt = 3 * c.position + v * (c.normal + c.tangent);
			EXPECT_EQ(sd.vertex_data[nt], before.vertex_data[v * stride + c.position]) << c.name;
			if (c.tangent) {
				EXPECT_EQ(sd.vertex_data[nt + 4], before.vertex_data[v * stride + c.position + 4]) << c.name;
			}
			// Second shape, same moves inside its block.
			const int block = stride * 3;
			EXPECT_EQ(sd.blend_shape_data[block + nt], before.blend_shape_data[block + v * stride + c.position]) << c.name;
		}
		// A second run changes nothing.
		const RS::SurfaceData once = sd;
		rs.fix_surface_compatibility(sd);
		EXPECT_EQ(sd.vertex_data, once.vertex_data) << c.name;
	}
}

TEST_F(SurfaceCompatTest, WiderOldStrideLeavesZeroes) {
	RS::SurfaceData sd = old_surface(RS::ARRAY_FORMAT_VERTEX, 2, 16);
	rs.fix_surface_compatibility(sd);
	ASSERT_EQ(sd.vertex_data.size(), 32);
	EXPECT_EQ(sd.vertex_data[12], 16); // Second position moved up.
	for (int i = 24; i < 32; i++) {
		EXPECT_EQ(sd.vertex_data[i], 0) << i;
	}
}

TEST_F(SurfaceCompatTest, UnconvertibleRecordsStayUnchanged) {
	const uint64_t vnt = RS::ARRAY_FORMAT_VERTEX | RS::ARRAY_FORMAT_NORMAL | RS::ARRAY_FORMAT_TANGENT;
	struct Case {
		const char *name;
		RS::SurfaceData sd;
		const char *message;
	};
	std::vector<Case> cases;
	{
		RS::SurfaceData sd = old_surface(vnt, 3, 20);
		sd.format |= uint64_t(2) << RS::ARRAY_FLAG_FORMAT_VERSION_SHIFT;
		cases.push_back({ "newer version", sd, "Cannot convert surface with version provided (2) to current version (1)" });
	}
	{
		RS::SurfaceData sd = old_surface(vnt, 3, 20, 2);
		sd.blend_shape_data.push_back(0);
		cases.push_back({ "blend shapes one byte long", sd, "(p_surface.blend_shape_data.size() % divisor) != 0" });
	}
	cases.push_back({ "stream shorter than its vertices", old_surface(vnt, 3, 12), "too short" });
	{
		RS::SurfaceData sd = old_surface(vnt, 3, 24);
		sd.blend_shape_data.resize(20 * 3);
		cases.push_back({ "wide stride with blend shapes", sd, "does not match its blend shape data" });
	}
	{
		RS::SurfaceData sd = old_surface(RS::ARRAY_FORMAT_COLOR, 3, 4);
		sd.blend_shape_data.resize(8);
		cases.push_back({ "blend shapes without shape arrays", sd, "no vertex, normal or tangent array" });
	}
	for (Case &c : cases) {
		const RS::SurfaceData before = c.sd;
		ErrorCapture errors;
		rs.fix_surface_compatibility(c.sd);
		EXPECT_TRUE(errors.contains(c.message)) << c.name;
		EXPECT_EQ(c.sd.format, before.format) << c.name;
		EXPECT_EQ(c.sd.vertex_data, before.vertex_data) << c.name;
		EXPECT_EQ(c.sd.blend_shape_data, before.blend_shape_data) << c.name;
	}

	// An empty stream only gains the version.
	RS::SurfaceData empty;
	empty.format = RS::ARRAY_FORMAT_VERTEX;
	rs.fix_surface_compatibility(empty);
	EXPECT_EQ(version_of(empty), 1u);
}

TEST_F(SurfaceCompatTest, DictionaryFormRoundTrips) {
	const RID mesh = RID::from_uint64(3);
	Array a;
	a.resize(RS::ARRAY_MAX);
	PackedVector3Array pos;
	pos.push_back(Vector3(0, 0, 0));
	pos.push_back(Vector3(1, 0, 0));
	pos.push_back(Vector3(0, 1, 0));
	pos.push_back(Vector3(1, 1, 0));
	a[RS::ARRAY_VERTEX] = pos;
	PackedInt32Array idx;
	for (int v : { 0, 1, 2, 1, 3, 2 }) {
		idx.push_back(v);
	}
	a[RS::ARRAY_INDEX] = idx;
	PackedInt32Array lod;
	for (int v : { 0, 1, 2 }) {
		lod.push_back(v);
	}
	Dictionary lods;
	lods[1.5] = lod;
	rs.mesh_add_surface_from_arrays(mesh, RS::PRIMITIVE_TRIANGLES, a, Array(), lods);
	rs.added[0].surface.material = RID::from_uint64(99);

	const Dictionary d = rs._mesh_get_surface_bind(mesh, 0);
	EXPECT_FALSE(d.has("attribute_data"));
	EXPECT_TRUE(d.has("index_count"));
	EXPECT_EQ(Array(d["lods"]).size(), 1);

	rs._mesh_add_surface_bind(RID::from_uint64(4), d);
	ASSERT_EQ(rs.added.size(), 2u);
	const RS::SurfaceData &in = rs.added[0].surface;
	const RS::SurfaceData &out = rs.added[1].surface;
	EXPECT_EQ(out.format, in.format);
	EXPECT_EQ(out.vertex_data, in.vertex_data);
	EXPECT_EQ(out.index_data, in.index_data);
	EXPECT_EQ(out.index_count, in.index_count);
	EXPECT_EQ(out.aabb, in.aabb);
	EXPECT_EQ(out.material, in.material);
	ASSERT_EQ(out.lods.size(), 1);
	EXPECT_EQ(out.lods[0].edge_length, 1.5f);
	EXPECT_EQ(out.lods[0].index_data, in.lods[0].index_data);
}

TEST_F(SurfaceCompatTest, DictionariesAreCheckedBeforeTheRenderer) {
	Dictionary d;
	d["primitive"] = RS::PRIMITIVE_POINTS;
	d["format"] = int64_t(RS::ARRAY_FORMAT_VERTEX | RS::ARRAY_FLAG_FORMAT_CURRENT_VERSION);
	PackedByteArray vertex;
	vertex.resize(24);
	vertex.fill(0);
	d["vertex_data"] = vertex;
	d["vertex_count"] = 2;
	{
		// Missing "aabb": the default record, which the check refuses.
		ErrorCapture errors;
		rs._mesh_add_surface_bind(RID::from_uint64(1), d);
		EXPECT_TRUE(errors.contains("!p_dictionary.has(\"aabb\")"));
		EXPECT_TRUE(rs.added.empty());
	}
	d["aabb"] = AABB();
	{
		Dictionary with_index = d.duplicate();
		with_index["index_data"] = PackedByteArray();
		ErrorCapture errors;
		rs._mesh_add_surface_bind(RID::from_uint64(1), with_index);
		EXPECT_TRUE(errors.contains("!p_dictionary.has(\"index_count\")"));
		EXPECT_TRUE(rs.added.empty());
	}
	{
		// A stream that does not match the vertex count never reaches it.
		Dictionary short_stream = d.duplicate();
		short_stream["vertex_count"] = 3;
		ErrorCapture errors;
		rs._mesh_add_surface_bind(RID::from_uint64(1), short_stream);
		EXPECT_TRUE(rs.added.empty());
	}
	{
		// A LOD without its length is dropped; the others stay in order.
		Dictionary with_lods = d.duplicate();
		Array lods;
		Dictionary bad;
		bad["index_data"] = PackedByteArray();
		Dictionary good;
		good["edge_length"] = 2.0;
		PackedByteArray two;
		two.resize(2);
		two.fill(0);
		good["index_data"] = two;
		lods.push_back(bad);
		lods.push_back(good);
		with_lods["lods"] = lods;
		ErrorCapture errors;
		rs._mesh_add_surface_bind(RID::from_uint64(1), with_lods);
		EXPECT_TRUE(errors.contains("!lod.has(\"edge_length\")"));
		ASSERT_EQ(rs.added.size(), 1u);
		ASSERT_EQ(rs.added[0].surface.lods.size(), 1);
		EXPECT_EQ(rs.added[0].surface.lods[0].edge_length, 2.0f);
	}

	Array surfaces;
	surfaces.push_back(d);
	rs._mesh_create_from_surfaces_bind(surfaces, 2);
	rs._mesh_create_from_surfaces_bind(surfaces);
	ASSERT_EQ(rs.created_blend_shape_counts.size(), 2u);
	EXPECT_EQ(rs.created_blend_shape_counts[0], 2);
	EXPECT_EQ(rs.created_blend_shape_counts[1], 0);
}

} // namespace
