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

class RenderingMethod {
public:
#define RENDERING_METHOD_DECLARE(m_ret, m_name, m_params, m_args) virtual m_ret m_name m_params = 0;
	RENDERING_METHOD_PASS_THROUGH(RENDERING_METHOD_DECLARE)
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
	virtual void instance_geometry_set_transparency(RID p_instance, float p_transparency) = 0;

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
	// Once per frame before any camera is rendered: applies queued changes.
	virtual void update() = 0;
	virtual void render_probes() = 0;
	virtual void flush_visibility_notifiers() = 0;
	// Frees a camera, scenario or instance; false for any other RID.
	virtual bool free(RID p_rid) = 0;

	RenderingMethod() = default;
	RenderingMethod(const RenderingMethod &) = delete;
	RenderingMethod &operator=(const RenderingMethod &) = delete;
	virtual ~RenderingMethod() = default;
};
