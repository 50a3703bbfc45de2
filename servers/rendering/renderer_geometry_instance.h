// The render-side record of one visible mesh, multimesh or particle instance
// of a 3D scenario. The scene culler creates it through the scene renderer,
// never reads its fields, pushes every change through the operations below
// and hands it to the renderer in the visible list.
//
// RenderGeometryInstanceBase keeps the fields that the OpenGL and device back
// ends share; the dummy back end derives from RenderGeometryInstance directly.
// Server thread only.
#pragma once

#include "core/math/aabb.h"
#include "core/math/rect2.h"
#include "core/math/transform_3d.h"
#include "core/templates/rid.h"
#include "core/templates/vector.h"
#include "core/math/color.h"

class RenderGeometryInstance {
public:
	virtual ~RenderGeometryInstance() {}

	// Queue the instance for re-processing before the next draw (at most once).
	virtual void mark_dirty() = 0;
	virtual void set_skeleton(RID p_skeleton) = 0;
	virtual void set_material_override(RID p_override) = 0;
	virtual void set_material_overlay(RID p_overlay) = 0;
	virtual void set_surface_override_materials(const Vector<RID> &p_materials) = 0;
	virtual void bind_mesh_instance(RID p_mesh_instance) = 0;
	virtual void set_transform(const Transform3D &p_transform, const AABB &p_aabb, const AABB &p_transformed_aabb) = 0;
	virtual void set_pivot_data(float p_sorting_offset, bool p_use_aabb_center) = 0;
	virtual void set_lod_bias(float p_lod_bias) = 0;
	virtual void set_layer_mask(uint32_t p_layer_mask) = 0;
	virtual void set_visibility_fade(bool p_enable_near, float p_near_begin, float p_near_end, bool p_enable_far, float p_far_begin, float p_far_end) = 0;
	virtual void set_parent_fade(float p_alpha) = 0;
	virtual void set_transparency(float p_transparency) = 0;
	virtual void set_use_baked_light(bool p_enable) = 0;
	virtual void set_use_dynamic_gi(bool p_enable) = 0;
	virtual void set_lightmap(RID p_lightmap_instance, const Rect2 &p_lightmap_uv_scale, int p_lightmap_slice_index) = 0;
	// Nine spherical-harmonic coefficients, or null for none.
	virtual void set_lightmap_capture(const Color *p_sh9) = 0;
	virtual void set_instance_uniform_offset(int32_t p_offset) = 0;
	virtual void set_double_sided_shadows(bool p_enable) = 0;
	virtual void forget_previous_transform() = 0;

	virtual Transform3D get_transform() = 0;
	virtual AABB get_aabb() = 0;

	virtual void set_paired_lights(const RID *p_light_instances, uint32_t p_light_instance_count) = 0;
	virtual void set_paired_reflection_probes(const RID *p_reflection_probe_instances, uint32_t p_reflection_probe_instance_count) = 0;
	virtual void set_paired_decals(const RID *p_decal_instances, uint32_t p_decal_instance_count) = 0;
	virtual void set_paired_voxel_gi(const RID *p_voxel_gi_instances, uint32_t p_voxel_gi_instance_count) = 0;
	virtual void set_softshadow_projector_use(bool p_use_soft_shadow, bool p_use_projector) = 0;
};

class RenderGeometryInstanceBase : public RenderGeometryInstance {
public:
	// Per-instance data that the back end allocates in geometry_instance_create
	// and owns with the instance.
	struct GeometryData {
		RID base;
		uint32_t base_type = 0;
		RID skeleton;
		Vector<RID> surface_override_materials;
		RID material_override;
		RID material_overlay;
		AABB aabb;
		bool use_baked_light = false;
		bool use_dynamic_gi = false;
		bool double_sided_shadows = false;
		bool dependencies_dirty = false;
		RenderGeometryInstanceBase *owner = nullptr;
	};

	// Words kept for the back ends.
	uint32_t back_end_words[3] = { 0, 0, 0 };
	RID mesh_instance_rid;
	Transform3D transform;
	bool mirrored = false;
	AABB world_aabb;
	bool scale_non_uniform = false;
	float max_axis_scale = 1.0f;
	float lod_bias = 0.0f;
	float sorting_offset = 0.0f;
	bool use_aabb_center = true;
	uint32_t layer_mask = 1;
	bool near_fade_enabled = false;
	float near_fade_start = 0.0f;
	float near_fade_stop = 0.0f;
	bool far_fade_enabled = false;
	float far_fade_start = 0.0f;
	float far_fade_stop = 0.0f;
	float parent_fade = 1.0f;
	float opacity = 1.0f;
	int32_t instance_uniform_offset = -1;
	GeometryData *data = nullptr;

	void set_skeleton(RID p_skeleton) override;
	void set_material_override(RID p_override) override;
	void set_material_overlay(RID p_overlay) override;
	void set_surface_override_materials(const Vector<RID> &p_materials) override;
	void bind_mesh_instance(RID p_mesh_instance) override;
	void set_transform(const Transform3D &p_transform, const AABB &p_aabb, const AABB &p_transformed_aabb) override;
	void set_pivot_data(float p_sorting_offset, bool p_use_aabb_center) override;
	void set_lod_bias(float p_lod_bias) override;
	void set_layer_mask(uint32_t p_layer_mask) override;
	void set_visibility_fade(bool p_enable_near, float p_near_begin, float p_near_end, bool p_enable_far, float p_far_begin, float p_far_end) override;
	void set_parent_fade(float p_alpha) override;
	// Opacity 1 - t, clamped to [0, 1].
	void set_transparency(float p_transparency) override;
	void set_use_baked_light(bool p_enable) override;
	void set_use_dynamic_gi(bool p_enable) override;
	void set_instance_uniform_offset(int32_t p_offset) override;
	void set_double_sided_shadows(bool p_enable) override;
	void forget_previous_transform() override {}
	Transform3D get_transform() override { return transform; }
	// The local box; empty before the back end has created its data.
	AABB get_aabb() override;
};
