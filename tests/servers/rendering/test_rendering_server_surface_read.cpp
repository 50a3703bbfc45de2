#include "servers/rendering/rendering_server.h"

#include "tests/support/rendering_server_recorder.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

namespace {

using RS = RenderingServer;

constexpr int GRID = 4; // A GRID x GRID patch of a sphere-like cap.
// Custom channel 1 holds one float per vertex.
constexpr uint64_t CUSTOM_FLAGS = uint64_t(RenderingServer::ARRAY_CUSTOM_R_FLOAT) << RenderingServer::ARRAY_FORMAT_CUSTOM1_SHIFT;

class SurfaceReadTest : public ::testing::Test {
protected:
	RenderingServerRecorder rs;
	const RID mesh = RID::from_uint64(7);

	static Array full_arrays() {
		Array a;
		a.resize(RS::ARRAY_MAX);
		PackedVector3Array pos, nrm;
		PackedFloat32Array tan;
		PackedColorArray col;
		PackedVector2Array uv, uv2;
		PackedInt32Array bones, idx;
		PackedFloat32Array weights, custom;
		for (int y = 0; y < GRID; y++) {
			for (int x = 0; x < GRID; x++) {
				const Vector3 p(float(x) - 1.5f, float(y) * 0.5f, 2.0f - 0.1f * float(x * y));
				pos.push_back(p);
				const Vector3 n = Vector3(float(x) - 1.5f, 1.0f, float(y) - 1.5f).normalized();
				nrm.push_back(n);
				const Vector3 t = n.cross(Vector3(0, 0, 1)).normalized();
				tan.push_back(t.x);
				tan.push_back(t.y);
				tan.push_back(t.z);
				tan.push_back((x + y) % 2 ? 1.0f : -1.0f);
				col.push_back(Color(x / 3.0f, y / 3.0f, 0.5f, 1.0f));
				uv.push_back(Vector2(x / 3.0f, y / 3.0f));
				uv2.push_back(Vector2(-2.0f + x, 0.25f * y));
				for (int k = 0; k < 4; k++) {
					bones.push_back(k == 0 ? x : 0);
					weights.push_back(k == 0 ? 0.75f : (k == 1 ? 0.25f : 0.0f));
				}
				custom.push_back(float(x * 10 + y));
			}
		}
		for (int y = 0; y + 1 < GRID; y++) {
			for (int x = 0; x + 1 < GRID; x++) {
				const int i = y * GRID + x;
				for (int v : { i, i + 1, i + GRID, i + 1, i + GRID + 1, i + GRID }) {
					idx.push_back(v);
				}
			}
		}
		a[RS::ARRAY_VERTEX] = pos;
		a[RS::ARRAY_NORMAL] = nrm;
		a[RS::ARRAY_TANGENT] = tan;
		a[RS::ARRAY_COLOR] = col;
		a[RS::ARRAY_TEX_UV] = uv;
		a[RS::ARRAY_TEX_UV2] = uv2;
		a[RS::ARRAY_CUSTOM1] = custom;
		a[RS::ARRAY_BONES] = bones;
		a[RS::ARRAY_WEIGHTS] = weights;
		a[RS::ARRAY_INDEX] = idx;
		return a;
	}

	static Array shape_of(const Array &p_arrays, const Vector3 &p_shift) {
		PackedVector3Array pos = p_arrays[RS::ARRAY_VERTEX];
		for (int i = 0; i < pos.size(); i++) {
			pos.set(i, pos[i] + p_shift);
		}
		Array shape;
		shape.resize(RS::ARRAY_MAX);
		shape[RS::ARRAY_VERTEX] = pos;
		shape[RS::ARRAY_NORMAL] = p_arrays[RS::ARRAY_NORMAL];
		shape[RS::ARRAY_TANGENT] = p_arrays[RS::ARRAY_TANGENT];
		return shape;
	}

	static void expect_vec3_near(const PackedVector3Array &p_a, const PackedVector3Array &p_b, float p_tol, const char *p_what) {
		ASSERT_EQ(p_a.size(), p_b.size()) << p_what;
		for (int i = 0; i < p_a.size(); i++) {
			EXPECT_LE(float(p_a[i].distance_to(p_b[i])), p_tol) << p_what << " " << i;
		}
	}

	static void expect_floats_near(const PackedFloat32Array &p_a, const PackedFloat32Array &p_b, float p_tol, const char *p_what) {
		ASSERT_EQ(p_a.size(), p_b.size()) << p_what;
		for (int i = 0; i < p_a.size(); i++) {
			EXPECT_NEAR(p_a[i], p_b[i], p_tol) << p_what << " " << i;
		}
	}
};

// A surface with compressed normals and tangents, two blend shapes and two
// LODs reads back as it went in, within the quantisation steps.
TEST_F(SurfaceReadTest, CompressedSurfaceRoundTrips) {
	const Array a = full_arrays();
	Array shapes;
	shapes.push_back(shape_of(a, Vector3(0, 1, 0)));
	shapes.push_back(shape_of(a, Vector3(0, 0, -3)));
	PackedInt32Array lod1, lod2;
	for (int v : { 0, 3, 12, 3, 15, 12 }) {
		lod1.push_back(v);
	}
	for (int v : { 0, 15, 12 }) {
		lod2.push_back(v);
	}
	Dictionary lods;
	lods[0.5] = lod1;
	lods[2.0] = lod2;
	const uint64_t flags = RS::ARRAY_FLAG_COMPRESS_ATTRIBUTES | CUSTOM_FLAGS;

	rs.mesh_add_surface_from_arrays(mesh, RS::PRIMITIVE_TRIANGLES, a, shapes, lods, flags);
	ASSERT_EQ(rs.added.size(), 1u);
	rs.blend_shape_count = 2;

	const Array back = rs.mesh_surface_get_arrays(mesh, 0);
	ASSERT_EQ(back.size(), RS::ARRAY_MAX);
	// The box spans about 4.5 units; 16 bits leave well under 1e-3.
	expect_vec3_near(back[RS::ARRAY_VERTEX], a[RS::ARRAY_VERTEX], 1e-3f, "positions");
	expect_vec3_near(back[RS::ARRAY_NORMAL], a[RS::ARRAY_NORMAL], 1e-2f, "normals");
	expect_floats_near(back[RS::ARRAY_TANGENT], a[RS::ARRAY_TANGENT], 1e-2f, "tangents");
	const PackedColorArray col = back[RS::ARRAY_COLOR];
	const PackedColorArray col_in = a[RS::ARRAY_COLOR];
	for (int i = 0; i < col.size(); i++) {
		EXPECT_NEAR(col[i].r, col_in[i].r, 1.0f / 255.0f);
	}
	const PackedVector2Array uv2 = back[RS::ARRAY_TEX_UV2];
	const PackedVector2Array uv2_in = a[RS::ARRAY_TEX_UV2];
	for (int i = 0; i < uv2.size(); i++) {
		EXPECT_NEAR(uv2[i].x, uv2_in[i].x, 1e-3f);
		EXPECT_NEAR(uv2[i].y, uv2_in[i].y, 1e-3f);
	}
	expect_floats_near(back[RS::ARRAY_CUSTOM1], a[RS::ARRAY_CUSTOM1], 0.0f, "custom");
	EXPECT_EQ(PackedInt32Array(back[RS::ARRAY_BONES]), PackedInt32Array(a[RS::ARRAY_BONES]));
	expect_floats_near(back[RS::ARRAY_WEIGHTS], a[RS::ARRAY_WEIGHTS], 1.0f / 65535.0f, "weights");
	EXPECT_EQ(PackedInt32Array(back[RS::ARRAY_INDEX]), PackedInt32Array(a[RS::ARRAY_INDEX]));

	const Array back_shapes = rs.mesh_surface_get_blend_shape_arrays(mesh, 0);
	ASSERT_EQ(back_shapes.size(), 2);
	for (int s = 0; s < 2; s++) {
		const Array in = shapes[s];
		const Array out = back_shapes[s];
		expect_vec3_near(out[RS::ARRAY_VERTEX], in[RS::ARRAY_VERTEX], 1e-5f, "shape positions");
		expect_vec3_near(out[RS::ARRAY_NORMAL], in[RS::ARRAY_NORMAL], 1e-3f, "shape normals");
	}

	const Dictionary back_lods = rs.mesh_surface_get_lods(mesh, 0);
	ASSERT_EQ(back_lods.size(), 2);
	EXPECT_EQ(PackedInt32Array(back_lods[0.5f]), lod1);
	EXPECT_EQ(PackedInt32Array(back_lods[2.0f]), lod2);
}

TEST_F(SurfaceReadTest, PlainSurfaceRoundTripsExactlyWhereItStoresFloats) {
	const Array a = full_arrays();
	RS::SurfaceData sd;
	ASSERT_EQ(rs.mesh_create_surface_data_from_arrays(&sd, RS::PRIMITIVE_TRIANGLES, a, Array(), Dictionary(), CUSTOM_FLAGS), OK);
	const Array back = rs.mesh_create_arrays_from_surface_data(sd);
	EXPECT_EQ(PackedVector3Array(back[RS::ARRAY_VERTEX]), PackedVector3Array(a[RS::ARRAY_VERTEX]));
	EXPECT_EQ(PackedVector2Array(back[RS::ARRAY_TEX_UV2]), PackedVector2Array(a[RS::ARRAY_TEX_UV2]));
	expect_vec3_near(back[RS::ARRAY_NORMAL], a[RS::ARRAY_NORMAL], 1e-3f, "normals");
	expect_floats_near(back[RS::ARRAY_TANGENT], a[RS::ARRAY_TANGENT], 1e-3f, "tangents");
	EXPECT_TRUE(back[RS::ARRAY_CUSTOM0].get_type() == Variant::NIL);
}

TEST_F(SurfaceReadTest, ShortStreamsAreRefused) {
	RS::SurfaceData sd;
	ASSERT_EQ(rs.mesh_create_surface_data_from_arrays(&sd, RS::PRIMITIVE_TRIANGLES, full_arrays(), Array(), Dictionary(), CUSTOM_FLAGS), OK);
	struct Case {
		const char *name;
		void (*spoil)(RS::SurfaceData &);
	};
	const Case cases[] = {
		{ "vertex stream", [](RS::SurfaceData &s) { s.vertex_data.resize(s.vertex_data.size() - 1); } },
		{ "attribute stream", [](RS::SurfaceData &s) { s.attribute_data.resize(8); } },
		{ "skin stream", [](RS::SurfaceData &s) { s.skin_data.clear(); } },
		{ "index stream", [](RS::SurfaceData &s) { s.index_count += 1; } },
		{ "vertex count", [](RS::SurfaceData &s) { s.vertex_count += 1; } },
	};
	for (const Case &c : cases) {
		RS::SurfaceData bad = sd;
		c.spoil(bad);
		ErrorCapture errors;
		EXPECT_TRUE(rs.mesh_create_arrays_from_surface_data(bad).is_empty()) << c.name;
		EXPECT_TRUE(errors.contains("too short")) << c.name;
	}

	RS::SurfaceData empty;
	empty.format |= RS::ARRAY_FORMAT_VERTEX;
	empty.vertex_count = 3;
	ErrorCapture errors;
	EXPECT_EQ(rs.mesh_create_arrays_from_surface_data(empty).size(), 0);
	EXPECT_TRUE(errors.contains("vertex_data.is_empty()"));
}

TEST_F(SurfaceReadTest, CompressedUvScaleIsTestedAcrossBothSets) {
	// Scale (2, 2, 0, 0): UV comes back scaled, UV2's zero pair gives 0.
	RS::SurfaceData sd;
	sd.format = RS::ARRAY_FORMAT_TEX_UV | RS::ARRAY_FORMAT_TEX_UV2 | RS::ARRAY_FLAG_COMPRESS_ATTRIBUTES | RS::ARRAY_FLAG_FORMAT_CURRENT_VERSION;
	sd.vertex_count = 1;
	sd.vertex_data.resize(0);
	const uint16_t q[4] = { 65535, 0, 65535, 65535 };
	sd.attribute_data.resize(8);
	memcpy(sd.attribute_data.ptrw(), q, 8);
	sd.uv_scale = Vector4(2, 2, 0, 0);
	const Array back = rs.mesh_create_arrays_from_surface_data(sd);
	const PackedVector2Array uv = back[RS::ARRAY_TEX_UV];
	const PackedVector2Array uv2 = back[RS::ARRAY_TEX_UV2];
	EXPECT_FLOAT_EQ(float(uv[0].x), 1.0f);
	EXPECT_FLOAT_EQ(float(uv[0].y), -1.0f);
	EXPECT_FLOAT_EQ(float(uv2[0].x), 0.0f);
}

TEST_F(SurfaceReadTest, BlendShapeReadsCheckTheirCounts) {
	Array a = full_arrays();
	Array shapes;
	shapes.push_back(shape_of(a, Vector3(1, 0, 0)));
	rs.mesh_add_surface_from_arrays(mesh, RS::PRIMITIVE_TRIANGLES, a, shapes, Dictionary(), CUSTOM_FLAGS);
	ASSERT_EQ(rs.added.size(), 1u);
	{
		rs.blend_shape_count = 2;
		ErrorCapture errors;
		EXPECT_TRUE(rs.mesh_surface_get_blend_shape_arrays(mesh, 0).is_empty());
		EXPECT_TRUE(errors.contains("mesh_get_blend_shape_count(p_mesh)"));
	}
	{
		rs.added[0].surface.blend_shape_data.resize(rs.added[0].surface.blend_shape_data.size() - 4);
		ErrorCapture errors;
		EXPECT_TRUE(rs.mesh_surface_get_blend_shape_arrays(mesh, 0).is_empty());
		EXPECT_TRUE(errors.contains("% divisor"));
	}
	{
		// Shape bytes on a surface whose format carries nothing shapes hold.
		rs.added[0].surface.format &= ~uint64_t(RS::ARRAY_FORMAT_BLEND_SHAPE_MASK);
		ErrorCapture errors;
		EXPECT_TRUE(rs.mesh_surface_get_blend_shape_arrays(mesh, 0).is_empty());
		EXPECT_EQ(errors.count_reports(), 1u);
	}
}

TEST_F(SurfaceReadTest, LodsOfEqualLengthKeepTheLast) {
	RS::SurfaceData sd;
	ASSERT_EQ(rs.mesh_create_surface_data_from_arrays(&sd, RS::PRIMITIVE_TRIANGLES, full_arrays(), Array(), Dictionary(), CUSTOM_FLAGS), OK);
	RS::SurfaceData::LOD lod;
	lod.edge_length = 1.0f;
	lod.index_data.resize(2);
	lod.index_data.fill(0);
	sd.lods.push_back(lod);
	lod.index_data.resize(4);
	lod.index_data.set(2, 5);
	lod.index_data.set(3, 0);
	sd.lods.push_back(lod);
	rs.mesh_add_surface(mesh, sd);
	const Dictionary lods = rs.mesh_surface_get_lods(mesh, 0);
	ASSERT_EQ(lods.size(), 1);
	const PackedInt32Array kept = lods[1.0f];
	ASSERT_EQ(kept.size(), 2);
	EXPECT_EQ(kept[1], 5);
}

} // namespace

namespace {

// Damaged records as files and scripts may hand them over: random formats,
// counts and stream lengths around the right ones. Readers either refuse
// with a report or return arrays of the sizes the counts promise; the
// upgrade keeps stream sizes; the check never accepts a record the decoder
// refuses. Run under the address sanitizer this also catches stray reads.
TEST(SurfaceRobustnessTest, DamagedRecordsAreRefusedOrReadInBounds) {
	RenderingServerRecorder rs;
	uint64_t seed = 0x9E3779B97F4A7C15ULL;
	auto next = [&seed](uint32_t p_bound) {
		seed ^= seed << 13;
		seed ^= seed >> 7;
		seed ^= seed << 17;
		return uint32_t(seed % p_bound);
	};
	const uint64_t flag_choices[] = { 0, RS::ARRAY_FLAG_USE_2D_VERTICES, RS::ARRAY_FLAG_COMPRESS_ATTRIBUTES, RS::ARRAY_FLAG_USE_8_BONE_WEIGHTS };

	for (int round = 0; round < 3000; round++) {
		RS::SurfaceData sd;
		sd.format = next(1 << 13) | flag_choices[next(4)] | (uint64_t(next(8)) << RS::ARRAY_FORMAT_CUSTOM0_SHIFT) | (uint64_t(next(2)) << RS::ARRAY_FLAG_FORMAT_VERSION_SHIFT);
		sd.primitive = RS::PrimitiveType(next(6));
		sd.vertex_count = next(40);
		sd.index_count = next(3) ? next(60) : 0;
		const int vc = int(sd.vertex_count);
		auto sized = [&](uint32_t p_right) {
			Vector<uint8_t> v;
			const int choice = int(next(4));
			const int64_t size = choice == 0 ? int64_t(next(64)) : int64_t(p_right) + (choice == 1 ? -int64_t(next(8)) : 0);
			v.resize(MAX(int64_t(0), size));
			if (!v.is_empty()) {
				memset(v.ptrw(), int(next(256)), v.size());
			}
			return v;
		};
		const uint32_t vs = rs.mesh_surface_get_format_vertex_stride(sd.format, vc);
		const uint32_t ns = rs.mesh_surface_get_format_normal_tangent_stride(sd.format, vc);
		sd.vertex_data = sized((vs + ns) * vc);
		sd.attribute_data = sized(rs.mesh_surface_get_format_attribute_stride(sd.format, vc) * vc);
		sd.skin_data = sized(rs.mesh_surface_get_format_skin_stride(sd.format, vc) * vc);
		sd.index_data = sized(sd.index_count * 4);
		sd.blend_shape_data = sized((vs + ns) * vc * next(3));

		ErrorCapture errors;
		const Array arrays = rs.mesh_create_arrays_from_surface_data(sd);
		if (!arrays.is_empty()) {
			ASSERT_EQ(arrays.size(), RS::ARRAY_MAX) << round;
			if (sd.format & RS::ARRAY_FORMAT_INDEX) {
				EXPECT_EQ(PackedInt32Array(arrays[RS::ARRAY_INDEX]).size(), int(sd.index_count)) << round;
			}
			if (sd.format & RS::ARRAY_FORMAT_COLOR) {
				EXPECT_EQ(PackedColorArray(arrays[RS::ARRAY_COLOR]).size(), vc) << round;
			}
		}
		if (rs.surface_data_validate(sd) == OK) {
			EXPECT_FALSE(arrays.is_empty() && (sd.format & RS::ARRAY_FORMAT_VERTEX)) << round << " format " << sd.format << " vc " << vc << " ic " << sd.index_count << " sizes " << sd.vertex_data.size() << " " << sd.attribute_data.size() << " " << sd.skin_data.size() << " " << sd.index_data.size();
		}

		RS::SurfaceData old = sd;
		old.format &= ~(uint64_t(RS::ARRAY_FLAG_FORMAT_VERSION_MASK) << RS::ARRAY_FLAG_FORMAT_VERSION_SHIFT);
		const int64_t vertex_size = old.vertex_data.size();
		const int64_t shape_size = old.blend_shape_data.size();
		rs.fix_surface_compatibility(old);
		EXPECT_EQ(old.vertex_data.size(), vertex_size) << round;
		EXPECT_EQ(old.blend_shape_data.size(), shape_size) << round;

		rs.added.clear();
		rs.added.push_back({ RID::from_uint64(1), sd });
		rs.blend_shape_count = int(next(3));
		rs.mesh_surface_get_blend_shape_arrays(RID::from_uint64(1), 0);
		rs.mesh_surface_get_lods(RID::from_uint64(1), 0);
	}
}

} // namespace
