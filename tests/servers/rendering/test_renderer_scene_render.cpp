#include "servers/rendering/renderer_geometry_instance.h"
#include "servers/rendering/renderer_view_camera.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

namespace {

class CountingGeometryInstance : public RenderGeometryInstanceBase {
public:
	int dirty_marks = 0;
	GeometryData own_data;
	CountingGeometryInstance() { data = &own_data; }
	void mark_dirty() override { dirty_marks++; }
	void set_lightmap(RID, const Rect2 &, int) override {}
	void set_lightmap_capture(const Color *) override {}
	void set_paired_lights(const RID *, uint32_t) override {}
	void set_paired_reflection_probes(const RID *, uint32_t) override {}
	void set_paired_decals(const RID *, uint32_t) override {}
	void set_paired_voxel_gi(const RID *, uint32_t) override {}
	void set_softshadow_projector_use(bool, bool) override {}
};

} // namespace

TEST(RenderGeometryInstanceBase, NewInstanceDefaults) {
	CountingGeometryInstance gi;
	EXPECT_EQ(gi.get_transform(), Transform3D());
	EXPECT_EQ(gi.layer_mask, 1u);
	EXPECT_TRUE(gi.use_aabb_center);
	EXPECT_EQ(gi.instance_uniform_offset, -1);
	EXPECT_EQ(gi.parent_fade, 1.0f);
	EXPECT_EQ(gi.opacity, 1.0f);
}

TEST(RenderGeometryInstanceBase, TransformScaleAndMirror) {
	struct Case {
		Vector3 scale;
		bool non_uniform;
		float max_scale;
		bool mirrored;
	};
	const Case cases[] = {
		{ Vector3(1, 1, 0.85), true, 1.0f, false },
		{ Vector3(1, 1, 0.95), false, 1.0f, false },
		{ Vector3(2, 2, 2), false, 2.0f, false },
		{ Vector3(-1, 1, 1), false, 1.0f, true },
		{ Vector3(0, 0, 0), false, 0.0f, false },
	};
	for (const Case &c : cases) {
		CountingGeometryInstance gi;
		Transform3D xform;
		xform.basis = Basis::from_scale(c.scale);
		const AABB local(Vector3(-1, -1, -1), Vector3(2, 2, 2));
		gi.set_transform(xform, local, local);
		EXPECT_EQ(gi.scale_non_uniform, c.non_uniform) << String(c.scale).utf8().get_data();
		EXPECT_FLOAT_EQ(gi.max_axis_scale, c.max_scale) << String(c.scale).utf8().get_data();
		EXPECT_EQ(gi.mirrored, c.mirrored) << String(c.scale).utf8().get_data();
		EXPECT_EQ(gi.get_aabb(), local);
	}
}

TEST(RenderGeometryInstanceBase, TransparencyClampsOpacity) {
	const float cases[][2] = { { -0.5f, 1.0f }, { 1.5f, 0.0f }, { 0.25f, 0.75f }, { 0.0f, 1.0f } };
	for (const auto &c : cases) {
		CountingGeometryInstance gi;
		gi.set_transparency(c[0]);
		EXPECT_FLOAT_EQ(gi.opacity, c[1]) << c[0];
	}
}

TEST(RenderGeometryInstanceBase, MaterialSettersMarkDirtyAndDependencies) {
	CountingGeometryInstance gi;
	Vector<RID> materials;
	materials.push_back(RID::from_uint64(7));
	gi.set_surface_override_materials(materials);
	gi.set_surface_override_materials(materials);
	EXPECT_EQ(gi.dirty_marks, 2);
	EXPECT_TRUE(gi.own_data.dependencies_dirty);
	EXPECT_EQ(gi.own_data.surface_override_materials.ptr(), materials.ptr());
	gi.set_layer_mask(4);
	EXPECT_EQ(gi.dirty_marks, 2);
	gi.set_instance_uniform_offset(3);
	EXPECT_EQ(gi.dirty_marks, 3);
}

TEST(ViewCamera, SingleView) {
	ViewCamera cam;
	Projection proj;
	proj.set_perspective(70, 1.5, 0.1, 100);
	Transform3D xform;
	xform.origin = Vector3(1, 2, 3);
	cam.setup_single_view(xform, proj, false, false, true, Vector2(0.5, -0.5), 0.25f, 5);
	EXPECT_EQ(cam.view_count, 1u);
	EXPECT_EQ(cam.main_transform, xform);
	EXPECT_EQ(cam.view_offsets[0], Transform3D());
	EXPECT_EQ(cam.view_projections[0], proj);
	EXPECT_EQ(cam.camera_layers, 5u);
	EXPECT_EQ(cam.jitter, Vector2(0.5, -0.5));
}

TEST(ViewCamera, StereoCombinesBothEyes) {
	Projection proj;
	proj.set_perspective(90, 1.0, 0.1, 100);
	Transform3D eyes[2];
	eyes[0].origin = Vector3(-0.032, 0, 0);
	eyes[1].origin = Vector3(0.032, 0, 0);
	const Projection projs[2] = { proj, proj };
	ViewCamera cam;
	cam.set_multiview_camera(2, eyes, projs, false, false, true, 3);
	ASSERT_EQ(cam.view_count, 2u);
	// Looks along -z from behind the eyes on the centre line.
	EXPECT_NEAR(cam.main_transform.basis.get_column(2).z, 1.0, 1e-5);
	EXPECT_NEAR(cam.main_transform.origin.x, 0.0, 1e-5);
	EXPECT_NEAR(cam.main_transform.origin.y, 0.0, 1e-5);
	EXPECT_GT(cam.main_transform.origin.z, 0.0);
	EXPECT_NEAR(cam.view_offsets[0].origin.x, -cam.view_offsets[1].origin.x, 1e-5);
	EXPECT_LT(cam.view_offsets[0].origin.x, 0.0);
}

TEST(ViewCamera, WrongViewCountChangesNothing) {
	Projection proj;
	proj.set_perspective(70, 1.5, 0.1, 100);
	ViewCamera cam;
	cam.setup_single_view(Transform3D(), proj, false, false, false, Vector2(), 0.0f, 1);
	const Transform3D one_eye[1];
	ErrorCapture errors;
	cam.set_multiview_camera(1, one_eye, &proj, true, true, true, 9);
	EXPECT_TRUE(errors.contains("Incorrect view count for stereoscopic view"));
	EXPECT_EQ(cam.view_count, 1u);
	EXPECT_EQ(cam.camera_layers, 1u);
	EXPECT_FALSE(cam.is_orthogonal);
}

TEST(ViewCamera, FailedIntersectionKeepsTheWholeRecord) {
	// Two orthographic eyes: their left and right planes are parallel, so
	// the combined origin cannot be found.
	Projection ortho;
	ortho.set_orthogonal(-1, 1, -1, 1, 0.1, 10);
	Transform3D eyes[2];
	eyes[1].origin = Vector3(0.1, 0, 0);
	const Projection projs[2] = { ortho, ortho };
	Projection proj;
	proj.set_perspective(70, 1.5, 0.1, 100);
	ViewCamera cam;
	Transform3D start;
	start.origin = Vector3(5, 5, 5);
	cam.setup_single_view(start, proj, false, false, false, Vector2(), 0.0f, 1);
	ErrorCapture errors;
	cam.set_multiview_camera(2, eyes, projs, true, false, false, 2);
	EXPECT_GE(errors.count_reports(), 1u);
	EXPECT_EQ(cam.view_count, 1u);
	EXPECT_EQ(cam.main_transform, start);
	EXPECT_EQ(cam.main_projection, proj);
}
