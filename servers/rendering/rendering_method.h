// RenderingMethod: the rendering server's interface to its 3D scene manager
// (cameras, scenarios, instances, the per-frame update and camera rendering).
// RendererSceneCull is the one implementation; the server reaches it through
// RenderingServerGlobals::scene and calls it on the thread executing its
// commands, except the *_allocate operations (any thread).
//
// Operations keep the rendering server's names and parameters; an RID that
// names no record is reported under the parameter's name and ignored.
#pragma once

#include "core/math/aabb.h"
#include "core/math/plane.h"
#include "core/math/transform_3d.h"
#include "core/io/image.h"
#include "core/object/ref_counted.h"
#include "core/variant/array.h"
#include "core/variant/callable.h"
#include "core/templates/vector.h"
#include "servers/rendering/rendering_server.h"

class RenderSceneBuffers;

// The counters of one viewport draw: [type][info], type visible, shadow or
// canvas, info objects, primitives or draw calls. Renderers add to them.
struct SceneRenderInfo {
	int32_t info[RenderingServer::VIEWPORT_RENDER_INFO_TYPE_MAX][RenderingServer::VIEWPORT_RENDER_INFO_MAX] = {};
};

// The scene renderer's settings and resources the scene manager passes on
// unchanged: X(return type, name, (parameters), (arguments)).
#define RENDERING_METHOD_PASS_THROUGH(X) \
	X(void, material_set_use_debanding, (bool p_enable), (p_enable)) \
	X(void, positional_soft_shadow_filter_set_quality, (RenderingServer::ShadowQuality p_quality), (p_quality)) \
	X(void, directional_soft_shadow_filter_set_quality, (RenderingServer::ShadowQuality p_quality), (p_quality)) \
	X(void, light_projectors_set_filter, (RenderingServer::LightProjectorFilter p_filter), (p_filter)) \
	X(void, decals_set_filter, (RenderingServer::DecalFilter p_filter), (p_filter)) \
	X(void, voxel_gi_set_quality, (RenderingServer::VoxelGIQuality p_quality), (p_quality)) \
	X(void, lightmaps_set_bicubic_filter, (bool p_enable), (p_enable)) \
	X(RID, sky_allocate, (), ()) \
	X(void, sky_initialize, (RID p_rid), (p_rid)) \
	X(void, sky_set_radiance_size, (RID p_sky, int p_radiance_size), (p_sky, p_radiance_size)) \
	X(void, sky_set_mode, (RID p_sky, RenderingServer::SkyMode p_mode), (p_sky, p_mode)) \
	X(void, sky_set_material, (RID p_sky, RID p_material), (p_sky, p_material)) \
	X(Ref<Image>, sky_bake_panorama, (RID p_sky, float p_energy, bool p_bake_irradiance, const Vector2i &p_size), (p_sky, p_energy, p_bake_irradiance, p_size)) \
	X(void, environment_glow_set_use_bicubic_upscale, (bool p_enable), (p_enable)) \
	X(void, environment_set_ssr_half_size, (bool p_half_size), (p_half_size)) \
	X(void, environment_set_ssr_roughness_quality, (RenderingServer::EnvironmentSSRRoughnessQuality p_quality), (p_quality)) \
	X(void, environment_set_ssao_quality, (RenderingServer::EnvironmentSSAOQuality p_quality, bool p_half_size, float p_adaptive_target, int p_blur_passes, float p_fadeout_from, float p_fadeout_to), (p_quality, p_half_size, p_adaptive_target, p_blur_passes, p_fadeout_from, p_fadeout_to)) \
	X(void, environment_set_ssil_quality, (RenderingServer::EnvironmentSSILQuality p_quality, bool p_half_size, float p_adaptive_target, int p_blur_passes, float p_fadeout_from, float p_fadeout_to), (p_quality, p_half_size, p_adaptive_target, p_blur_passes, p_fadeout_from, p_fadeout_to)) \
	X(void, environment_set_sdfgi_ray_count, (RenderingServer::EnvironmentSDFGIRayCount p_ray_count), (p_ray_count)) \
	X(void, environment_set_sdfgi_frames_to_converge, (RenderingServer::EnvironmentSDFGIFramesToConverge p_frames), (p_frames)) \
	X(void, environment_set_sdfgi_frames_to_update_light, (RenderingServer::EnvironmentSDFGIFramesToUpdateLight p_frames), (p_frames)) \
	X(void, environment_set_volumetric_fog_volume_size, (int p_size, int p_depth), (p_size, p_depth)) \
	X(void, environment_set_volumetric_fog_filter_active, (bool p_active), (p_active)) \
	X(void, screen_space_roughness_limiter_set_active, (bool p_enable, float p_amount, float p_limit), (p_enable, p_amount, p_limit)) \
	X(void, sub_surface_scattering_set_quality, (RenderingServer::SubSurfaceScatteringQuality p_quality), (p_quality)) \
	X(void, sub_surface_scattering_set_scale, (float p_scale, float p_depth_scale), (p_scale, p_depth_scale)) \
	X(void, gi_set_use_half_resolution, (bool p_enable), (p_enable)) \
	X(void, mesh_prepare_pipelines, (RID p_mesh, bool p_background_compilation), (p_mesh, p_background_compilation)) \
	X(uint32_t, get_pipeline_compilation_count, (RenderingServer::PipelineSource p_source), (p_source)) \
	X(Ref<RenderSceneBuffers>, create_render_buffers, (), ()) \
	X(void, set_debug_view, (int32_t p_debug_draw), (p_debug_draw)) \
	X(Vector<Ref<Image>>, bake_render_uv2, (RID p_base, const Vector<RID> &p_material_overrides, const Vector2i &p_image_size), (p_base, p_material_overrides, p_image_size)) \
	X(void, set_reference_vectors, (const Vector3 &p_position, const Vector3 &p_direction), (p_position, p_direction))

// The environment operations, kept in the scene renderer's environment
// storage: X(return type, name, (parameters), (arguments)).
#define RENDERING_METHOD_ENVIRONMENT(X) \
	X(void, environment_set_background, (RID p_env, RenderingServer::EnvironmentBG p_bg), (p_env, p_bg)) \
	X(void, environment_set_sky, (RID p_env, RID p_sky), (p_env, p_sky)) \
	X(void, environment_set_sky_custom_fov, (RID p_env, float p_scale), (p_env, p_scale)) \
	X(void, environment_set_sky_orientation, (RID p_env, const Basis &p_orientation), (p_env, p_orientation)) \
	X(void, environment_set_bg_color, (RID p_env, const Color &p_color), (p_env, p_color)) \
	X(void, environment_set_bg_energy, (RID p_env, float p_multiplier, float p_exposure_value), (p_env, p_multiplier, p_exposure_value)) \
	X(void, environment_set_canvas_max_layer, (RID p_env, int p_max_layer), (p_env, p_max_layer)) \
	X(void, environment_set_ambient_light, (RID p_env, const Color &p_color, RenderingServer::EnvironmentAmbientSource p_ambient, float p_energy, float p_sky_contribution, RenderingServer::EnvironmentReflectionSource p_reflection_source), (p_env, p_color, p_ambient, p_energy, p_sky_contribution, p_reflection_source)) \
	X(void, environment_set_glow, (RID p_env, bool p_enable, const PackedFloat32Array &p_levels, float p_intensity, float p_strength, float p_mix, float p_bloom_threshold, RenderingServer::EnvironmentGlowBlendMode p_blend_mode, float p_hdr_bleed_threshold, float p_hdr_bleed_scale, float p_hdr_luminance_cap, float p_glow_map_strength, RID p_glow_map), (p_env, p_enable, p_levels, p_intensity, p_strength, p_mix, p_bloom_threshold, p_blend_mode, p_hdr_bleed_threshold, p_hdr_bleed_scale, p_hdr_luminance_cap, p_glow_map_strength, p_glow_map)) \
	X(void, environment_set_tonemap, (RID p_env, RenderingServer::EnvironmentToneMapper p_tone_mapper, float p_exposure, float p_white), (p_env, p_tone_mapper, p_exposure, p_white)) \
	X(void, environment_set_tonemap_agx_contrast, (RID p_env, float p_agx_contrast), (p_env, p_agx_contrast)) \
	X(void, environment_set_adjustment, (RID p_env, bool p_enable, float p_brightness, float p_contrast, float p_saturation, bool p_use_1d_color_correction, RID p_color_correction), (p_env, p_enable, p_brightness, p_contrast, p_saturation, p_use_1d_color_correction, p_color_correction)) \
	X(void, environment_set_ssr, (RID p_env, bool p_enable, int p_max_steps, float p_fade_in, float p_fade_out, float p_depth_tolerance), (p_env, p_enable, p_max_steps, p_fade_in, p_fade_out, p_depth_tolerance)) \
	X(void, environment_set_ssao, (RID p_env, bool p_enable, float p_radius, float p_intensity, float p_power, float p_detail, float p_horizon, float p_sharpness, float p_light_affect, float p_ao_channel_affect), (p_env, p_enable, p_radius, p_intensity, p_power, p_detail, p_horizon, p_sharpness, p_light_affect, p_ao_channel_affect)) \
	X(void, environment_set_ssil, (RID p_env, bool p_enable, float p_radius, float p_intensity, float p_sharpness, float p_normal_rejection), (p_env, p_enable, p_radius, p_intensity, p_sharpness, p_normal_rejection)) \
	X(void, environment_set_sdfgi, (RID p_env, bool p_enable, int p_cascades, float p_min_cell_size, RenderingServer::EnvironmentSDFGIYScale p_y_scale, bool p_use_occlusion, float p_bounce_feedback, bool p_read_sky, float p_energy, float p_normal_bias, float p_probe_bias), (p_env, p_enable, p_cascades, p_min_cell_size, p_y_scale, p_use_occlusion, p_bounce_feedback, p_read_sky, p_energy, p_normal_bias, p_probe_bias)) \
	X(void, environment_set_fog, (RID p_env, bool p_enable, const Color &p_light_color, float p_light_energy, float p_sun_scatter, float p_density, float p_height, float p_height_density, float p_aerial_perspective, float p_sky_affect, RenderingServer::EnvironmentFogMode p_fog_mode), (p_env, p_enable, p_light_color, p_light_energy, p_sun_scatter, p_density, p_height, p_height_density, p_aerial_perspective, p_sky_affect, p_fog_mode)) \
	X(void, environment_set_fog_depth, (RID p_env, float p_curve, float p_begin, float p_end), (p_env, p_curve, p_begin, p_end)) \
	X(void, environment_set_volumetric_fog, (RID p_env, bool p_enable, float p_density, const Color &p_albedo, const Color &p_emission, float p_emission_energy, float p_anisotropy, float p_length, float p_p_detail_spread, float p_gi_inject, bool p_temporal_reprojection, float p_temporal_reprojection_amount, float p_ambient_inject, float p_sky_affect), (p_env, p_enable, p_density, p_albedo, p_emission, p_emission_energy, p_anisotropy, p_length, p_p_detail_spread, p_gi_inject, p_temporal_reprojection, p_temporal_reprojection_amount, p_ambient_inject, p_sky_affect)) \
	X(RID, environment_allocate, (), ()) \
	X(void, environment_initialize, (RID p_rid), (p_rid)) \
	X(RenderingServer::EnvironmentBG, environment_get_background, (RID p_env), (p_env)) \
	X(int32_t, environment_get_canvas_max_layer, (RID p_env), (p_env))

class RenderingMethod {
public:
#define RENDERING_METHOD_DECLARE(m_ret, m_name, m_params, m_args) virtual m_ret m_name m_params = 0;
	RENDERING_METHOD_PASS_THROUGH(RENDERING_METHOD_DECLARE)
	RENDERING_METHOD_ENVIRONMENT(RENDERING_METHOD_DECLARE)
	virtual void environment_set_camera_id(RID p_env, int p_id) = 0;
	virtual bool is_environment(RID p_rid) const = 0;
#undef RENDERING_METHOD_DECLARE

	virtual RID camera_allocate() = 0;
	virtual void camera_initialize(RID p_rid) = 0;
	virtual void camera_set_perspective(RID p_camera, float p_fovy_degrees, float p_z_near, float p_z_far) = 0;
	virtual void camera_set_orthogonal(RID p_camera, float p_size, float p_z_near, float p_z_far) = 0;
	virtual void camera_set_frustum(RID p_camera, float p_size, const Vector2 &p_offset, float p_z_near, float p_z_far) = 0;
	virtual void camera_set_transform(RID p_camera, const Transform3D &p_transform) = 0;
	virtual void camera_set_cull_mask(RID p_camera, uint32_t p_layers) = 0;
	virtual void camera_set_environment(RID p_camera, RID p_env) = 0;
	virtual void camera_set_camera_attributes(RID p_camera, RID p_effects) = 0;
	virtual void camera_set_compositor(RID p_camera, RID p_compositor) = 0;
	virtual void camera_set_use_vertical_aspect(RID p_camera, bool p_enable) = 0;
	virtual bool owns_camera(RID p_camera) const = 0;

	virtual RID scenario_allocate() = 0;
	virtual void scenario_initialize(RID p_rid) = 0;
	virtual void scenario_set_environment(RID p_scenario, RID p_environment) = 0;
	virtual void scenario_set_camera_attributes(RID p_scenario, RID p_effects) = 0;
	virtual void scenario_set_fallback_environment(RID p_scenario, RID p_environment) = 0;
	virtual void scenario_set_compositor(RID p_scenario, RID p_compositor) = 0;
	virtual bool owns_scenario(RID p_scenario) const = 0;
	virtual RID scenario_get_environment(RID p_scenario) = 0;
	virtual void scenario_add_viewport_visibility_mask(RID p_scenario, RID p_viewport) = 0;
	virtual void scenario_remove_viewport_visibility_mask(RID p_scenario, RID p_viewport) = 0;

	virtual RID instance_allocate() = 0;
	virtual void instance_initialize(RID p_rid) = 0;
	virtual void instance_set_base(RID p_instance, RID p_base) = 0;
	virtual void instance_set_scenario(RID p_instance, RID p_scenario) = 0;
	virtual void instance_set_layer_mask(RID p_instance, uint32_t p_mask) = 0;
	virtual void instance_set_pivot_data(RID p_instance, float p_sorting_offset, bool p_use_aabb_center) = 0;
	virtual void instance_set_transform(RID p_instance, const Transform3D &p_transform) = 0;
	virtual void instance_attach_object_instance_id(RID p_instance, uint64_t p_id) = 0;
	virtual void instance_set_surface_override_material(RID p_instance, int p_surface, RID p_material) = 0;
	virtual void instance_set_visible(RID p_instance, bool p_visible) = 0;
	virtual void instance_set_blend_shape_weight(RID p_instance, int p_shape, float p_weight) = 0;
	virtual void instance_teleport(RID p_instance) = 0;
	virtual void instance_set_custom_aabb(RID p_instance, AABB p_aabb) = 0;
	virtual void instance_attach_skeleton(RID p_instance, RID p_skeleton) = 0;
	virtual void instance_set_extra_visibility_margin(RID p_instance, float p_margin) = 0;
	virtual void instance_set_ignore_culling(RID p_instance, bool p_enabled) = 0;
	virtual void instance_set_visibility_parent(RID p_instance, RID p_parent) = 0;
	virtual void instance_geometry_set_visibility_range(RID p_instance, float p_min, float p_max, float p_min_margin, float p_max_margin, RenderingServer::VisibilityRangeFadeMode p_fade_mode) = 0;
	virtual Vector<ObjectID> instances_cull_aabb(const AABB &p_aabb, RID p_scenario) const = 0;
	virtual Vector<ObjectID> instances_cull_ray(const Vector3 &p_from, const Vector3 &p_to, RID p_scenario) const = 0;
	virtual Vector<ObjectID> instances_cull_convex(const Vector<Plane> &p_convex, RID p_scenario) const = 0;
	virtual void instance_geometry_set_flag(RID p_instance, RenderingServer::InstanceFlags p_flag, bool p_enabled) = 0;
	virtual void instance_geometry_set_cast_shadows_setting(RID p_instance, RenderingServer::ShadowCastingSetting p_shadow_casting_setting) = 0;
	virtual void instance_geometry_set_material_override(RID p_instance, RID p_material) = 0;
	virtual void instance_geometry_set_material_overlay(RID p_instance, RID p_material) = 0;
	virtual void instance_geometry_set_lod_bias(RID p_instance, float p_lod_bias) = 0;
	virtual void instance_geometry_set_lightmap(RID p_instance, RID p_lightmap, const Rect2 &p_lightmap_uv_scale, int p_lightmap_slice) = 0;
	virtual void instance_geometry_set_transparency(RID p_instance, float p_transparency) = 0;
	virtual void instance_geometry_set_shader_parameter(RID p_instance, const StringName &p_parameter, const Variant &p_value) = 0;
	virtual Variant instance_geometry_get_shader_parameter(RID p_instance, const StringName &p_parameter) const = 0;
	virtual Variant instance_geometry_get_shader_parameter_default_value(RID p_instance, const StringName &p_parameter) const = 0;
	virtual void instance_geometry_get_shader_parameter_list(RID p_instance, List<PropertyInfo> *p_parameters) const = 0;

	virtual RID compositor_effect_allocate() = 0;
	virtual void compositor_effect_initialize(RID p_rid) = 0;
	virtual void compositor_effect_set_enabled(RID p_effect, bool p_enabled) = 0;
	virtual void compositor_effect_set_callback(RID p_effect, RenderingServer::CompositorEffectCallbackType p_callback_type, const Callable &p_callback) = 0;
	virtual void compositor_effect_set_flag(RID p_effect, RenderingServer::CompositorEffectFlags p_flag, bool p_set) = 0;
	virtual RID compositor_allocate() = 0;
	virtual void compositor_initialize(RID p_rid) = 0;
	virtual void compositor_set_compositor_effects(RID p_compositor, const Array &p_effects) = 0;

	// Renders one camera of a viewport into its render buffers.
	virtual void render_camera(const Ref<RenderSceneBuffers> &p_render_buffers, RID p_camera, RID p_scenario, RID p_viewport, const Vector2 &p_viewport_size, uint32_t p_jitter_phase_count, float p_screen_mesh_lod_threshold, RID p_shadow_atlas, SceneRenderInfo *r_render_info) = 0;
	// Draws the scenario's environment alone (a canvas background without a
	// camera); nothing for an RID that names no scenario.
	virtual void draw_empty_scene(const Ref<RenderSceneBuffers> &p_render_buffers, RID p_scenario, RID p_shadow_atlas) = 0;
	// Once per frame before any camera is rendered: applies queued changes.
	virtual void update() = 0;
	virtual void render_probes() = 0;
	virtual void flush_visibility_notifiers() = 0;
	// Physics interpolation: ticks and frames of the multimesh interpolation;
	// tick and before_draw act only while interpolation is enabled.
	virtual void interpolation_tick(bool p_process) = 0;
	virtual void set_physics_interpolation_enabled(bool p_enabled) = 0;
	virtual void tick() = 0;
	virtual void before_draw(bool p_will_draw) = 0;

	// Frees a camera, scenario or instance; false for any other RID.
	virtual bool free(RID p_rid) = 0;

	RenderingMethod() = default;
	RenderingMethod(const RenderingMethod &) = delete;
	RenderingMethod &operator=(const RenderingMethod &) = delete;
	virtual ~RenderingMethod() = default;
};
