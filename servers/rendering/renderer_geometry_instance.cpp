#include "servers/rendering/renderer_geometry_instance.h"

#include "core/error_reporting/error_macros.h"

#include <cmath>

void RenderGeometryInstanceBase::set_skeleton(RID p_skeleton) {
	ERR_FAIL_NULL(data);
	data->skeleton = p_skeleton;
	mark_dirty();
	data->dependencies_dirty = true;
}

void RenderGeometryInstanceBase::set_material_override(RID p_override) {
	ERR_FAIL_NULL(data);
	data->material_override = p_override;
	mark_dirty();
	data->dependencies_dirty = true;
}

void RenderGeometryInstanceBase::set_material_overlay(RID p_overlay) {
	ERR_FAIL_NULL(data);
	data->material_overlay = p_overlay;
	mark_dirty();
	data->dependencies_dirty = true;
}

void RenderGeometryInstanceBase::set_surface_override_materials(const Vector<RID> &p_materials) {
	ERR_FAIL_NULL(data);
	data->surface_override_materials = p_materials;
	mark_dirty();
	data->dependencies_dirty = true;
}

void RenderGeometryInstanceBase::bind_mesh_instance(RID p_mesh_instance) {
	mesh_instance_rid = p_mesh_instance;
	mark_dirty();
}

void RenderGeometryInstanceBase::set_transform(const Transform3D &p_transform, const AABB &p_aabb, const AABB &p_transformed_aabb) {
	transform = p_transform;
	mirrored = p_transform.basis.determinant() < 0;
	if (data != nullptr) {
		data->aabb = p_aabb;
	}
	world_aabb = p_transformed_aabb;

	const double len_x = double(p_transform.basis.get_column(0).length());
	const double len_y = double(p_transform.basis.get_column(1).length());
	const double len_z = double(p_transform.basis.get_column(2).length());
	const double max_scale = std::fmax(std::fmax(len_x, len_y), len_z);
	const double min_scale = std::fmin(std::fmin(len_x, len_y), len_z);
	max_axis_scale = float(max_scale);
	scale_non_uniform = (min_scale / max_scale) < 0.9;
}

void RenderGeometryInstanceBase::set_pivot_data(float p_sorting_offset, bool p_use_aabb_center) {
	sorting_offset = p_sorting_offset;
	use_aabb_center = p_use_aabb_center;
}

void RenderGeometryInstanceBase::set_lod_bias(float p_lod_bias) {
	lod_bias = p_lod_bias;
}

void RenderGeometryInstanceBase::set_layer_mask(uint32_t p_layer_mask) {
	layer_mask = p_layer_mask;
}

void RenderGeometryInstanceBase::set_visibility_fade(bool p_enable_near, float p_near_begin, float p_near_end, bool p_enable_far, float p_far_begin, float p_far_end) {
	near_fade_enabled = p_enable_near;
	near_fade_start = p_near_begin;
	near_fade_stop = p_near_end;
	far_fade_enabled = p_enable_far;
	far_fade_start = p_far_begin;
	far_fade_stop = p_far_end;
}

void RenderGeometryInstanceBase::set_parent_fade(float p_alpha) {
	parent_fade = p_alpha;
}

void RenderGeometryInstanceBase::set_transparency(float p_transparency) {
	const double opaque = 1.0 - double(p_transparency);
	opacity = opaque < 0.0 ? 0.0f : float(std::fmin(1.0, opaque));
}

void RenderGeometryInstanceBase::set_use_baked_light(bool p_enable) {
	ERR_FAIL_NULL(data);
	data->use_baked_light = p_enable;
	mark_dirty();
}

void RenderGeometryInstanceBase::set_use_dynamic_gi(bool p_enable) {
	ERR_FAIL_NULL(data);
	data->use_dynamic_gi = p_enable;
	mark_dirty();
}

void RenderGeometryInstanceBase::set_instance_uniform_offset(int32_t p_offset) {
	instance_uniform_offset = p_offset;
	mark_dirty();
}

void RenderGeometryInstanceBase::set_double_sided_shadows(bool p_enable) {
	ERR_FAIL_NULL(data);
	data->double_sided_shadows = p_enable;
	mark_dirty();
}

AABB RenderGeometryInstanceBase::get_aabb() {
	return data != nullptr ? data->aabb : AABB();
}
