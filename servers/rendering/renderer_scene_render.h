// RendererSceneRender: the interface through which the scene culler drives a
// back end's 3D renderer. It creates the render-side records of geometry, fog
// volumes and voxel GI, takes the renderer-wide quality settings, renders one
// culled camera view (render_scene) and the special passes, and frees what it
// created. The compositor hands out the one scene renderer of its back end.
// Server thread only.
#pragma once

#include "core/templates/paged_array.h"
#include "core/io/image.h"
#include "servers/rendering/render_scene_buffers.h"
#include "servers/rendering/renderer_geometry_instance.h"
#include "servers/rendering/renderer_view_camera.h"
#include "servers/rendering/rendering_server.h"
#include "servers/rendering/storage/compositor_storage.h"
#include "servers/rendering/storage/environment_storage.h"

// Per-pass records of render_scene, filled by the scene culler.
// One shadow map pass: the light instance, its cascade (directional), face or
// half (omni) or 0 (spot), and the geometry it draws.
struct ShadowPassRecord {
	RID light_rid;
	int32_t pass_index = 0;
	PagedArray<RenderGeometryInstance *> casters;
};
struct GIRegionRecord;
struct GILightUpdate;
// The render statistics a camera pass fills.
struct SceneRenderInfo;

class RendererSceneRender {
public:
	// Null when the base is not a geometry type.
	virtual RenderGeometryInstance *geometry_instance_create(RID p_base) = 0;
	virtual void geometry_instance_free(RenderGeometryInstance *p_geometry_instance) = 0;
	// One bit per instance type (1 << type) the renderer wants paired with geometry.
	virtual uint32_t get_geometry_pair_mask() const = 0;
	// Whether the RID names an environment, compositor or compositor effect
	// of this renderer (allocated ones included).
	bool is_environment(RID p_rid) const { return environment_storage.is_environment(p_rid); }
	bool is_compositor(RID p_rid) const { return compositor_storage.is_compositor(p_rid); }
	bool is_compositor_effect(RID p_rid) const { return compositor_storage.is_compositor_effect(p_rid); }

	// The environments, compositors and compositor effects, shared by every
	// back end.
	RendererEnvironmentStorage environment_storage;
	RendererCompositorStorage compositor_storage;
	virtual void mesh_prepare_pipelines(RID p_mesh, bool p_background_compilation) = 0;
	virtual uint32_t get_pipeline_compilation_count(RenderingServer::PipelineSource p_source) = 0;

	virtual void sdfgi_update(RID p_render_buffers, RID p_environment, const Vector3 &p_world_position) = 0;
	virtual int sdfgi_get_pending_region_count(RID p_render_buffers) const = 0;
	virtual AABB sdfgi_get_pending_region_bounds(RID p_render_buffers, int p_region) const = 0;
	virtual uint32_t sdfgi_get_pending_region_cascade(RID p_render_buffers, int p_region) const = 0;

	virtual RID sky_allocate() = 0;
	virtual void sky_initialize(RID p_rid) = 0;
	virtual void sky_set_radiance_size(RID p_sky, int p_radiance_size) = 0;
	virtual void sky_set_mode(RID p_sky, RenderingServer::SkyMode p_mode) = 0;
	virtual void sky_set_material(RID p_sky, RID p_material) = 0;
	virtual Ref<Image> sky_bake_panorama(RID p_sky, float p_energy, bool p_bake_irradiance, const Vector2i &p_size) = 0;

	virtual void environment_set_volumetric_fog_volume_size(int p_size, int p_depth) = 0;
	virtual void environment_set_volumetric_fog_filter_active(bool p_enable) = 0;
	virtual void environment_glow_set_use_bicubic_upscale(bool p_enable) = 0;
	virtual void environment_set_ssr_half_size(bool p_half_size) = 0;
	virtual void environment_set_ssr_roughness_quality(RenderingServer::EnvironmentSSRRoughnessQuality p_quality) = 0;
	virtual void environment_set_ssao_quality(RenderingServer::EnvironmentSSAOQuality p_quality, bool p_half_size, float p_adaptive_target, int p_blur_passes, float p_fadeout_from, float p_fadeout_to) = 0;
	virtual void environment_set_ssil_quality(RenderingServer::EnvironmentSSILQuality p_quality, bool p_half_size, float p_adaptive_target, int p_blur_passes, float p_fadeout_from, float p_fadeout_to) = 0;
	virtual void environment_set_sdfgi_ray_count(RenderingServer::EnvironmentSDFGIRayCount p_ray_count) = 0;
	virtual void environment_set_sdfgi_frames_to_converge(RenderingServer::EnvironmentSDFGIFramesToConverge p_frames) = 0;
	virtual void environment_set_sdfgi_frames_to_update_light(RenderingServer::EnvironmentSDFGIFramesToUpdateLight p_update) = 0;
	virtual Ref<Image> environment_bake_panorama(RID p_env, bool p_bake_irradiance, const Vector2i &p_size) = 0;

	virtual void positional_soft_shadow_filter_set_quality(RenderingServer::ShadowQuality p_quality) = 0;
	virtual void directional_soft_shadow_filter_set_quality(RenderingServer::ShadowQuality p_quality) = 0;

	virtual RID fog_volume_instance_create(RID p_fog_volume) = 0;
	virtual void fog_volume_instance_set_transform(RID p_fog_volume_instance, const Transform3D &p_transform) = 0;
	virtual void fog_volume_instance_set_active(RID p_fog_volume_instance, bool p_active) = 0;
	virtual RID fog_volume_instance_get_volume(RID p_fog_volume_instance) const = 0;
	virtual Vector3 fog_volume_instance_get_position(RID p_fog_volume_instance) const = 0;

	virtual RID voxel_gi_instance_create(RID p_voxel_gi) = 0;
	virtual void voxel_gi_instance_set_transform(RID p_probe, const Transform3D &p_xform) = 0;
	virtual bool voxel_gi_needs_update(RID p_probe) const = 0;
	virtual void voxel_gi_update(RID p_probe, bool p_update_light_instances, const Vector<RID> &p_light_instances, const PagedArray<RenderGeometryInstance *> &p_dynamic_objects) = 0;
	virtual void voxel_gi_set_quality(RenderingServer::VoxelGIQuality p_quality) = 0;

	virtual void render_scene(const Ref<RenderSceneBuffers> &p_render_buffers, const ViewCamera *p_camera_data, const ViewCamera *p_prev_camera_data, const PagedArray<RenderGeometryInstance *> &p_instances, const PagedArray<RID> &p_lights, const PagedArray<RID> &p_reflection_probes, const PagedArray<RID> &p_voxel_gi_instances, const PagedArray<RID> &p_decals, const PagedArray<RID> &p_lightmaps, const PagedArray<RID> &p_fog_volumes, RID p_environment, RID p_camera_attributes, RID p_compositor, RID p_shadow_atlas, RID p_occluder_debug_tex, RID p_reflection_atlas, RID p_reflection_probe, int p_reflection_probe_pass, float p_screen_mesh_lod_threshold, const ShadowPassRecord *p_shadow_passes, uint32_t p_shadow_pass_count, const GIRegionRecord *p_gi_region_passes, uint32_t p_gi_region_pass_count, const GILightUpdate *p_gi_light_update, SceneRenderInfo *r_render_info = nullptr) = 0;
	virtual void render_instances_to_framebuffer(const Transform3D &p_cam_transform, const Projection &p_cam_projection, bool p_cam_orthogonal, const PagedArray<RenderGeometryInstance *> &p_instances, RID p_framebuffer, const Rect2i &p_region) = 0;
	virtual void render_particle_collider_heightfield(RID p_collider, const Transform3D &p_transform, const PagedArray<RenderGeometryInstance *> &p_instances) = 0;

	virtual void set_scene_pass_serial(uint64_t p_pass) = 0;
	virtual void set_frame_times(double p_time, double p_step) = 0;
	virtual void set_debug_view(int32_t p_debug_draw) = 0;
	virtual Ref<RenderSceneBuffers> create_render_buffers() = 0;
	virtual void gi_set_use_half_resolution(bool p_enable) = 0;
	virtual void screen_space_roughness_limiter_set_active(bool p_enable, float p_amount, float p_limit) = 0;
	virtual bool screen_space_roughness_limiter_get_active() const = 0;
	virtual void sub_surface_scattering_set_quality(RenderingServer::SubSurfaceScatteringQuality p_quality) = 0;
	virtual void sub_surface_scattering_set_scale(float p_scale, float p_depth_scale) = 0;
	virtual Vector<Ref<Image>> bake_render_uv2(RID p_base, const Vector<RID> &p_material_overrides, const Vector2i &p_image_size) = 0;
	// Frees a sky, fog volume instance or voxel GI instance; false for any other RID.
	virtual bool free(RID p_rid) = 0;
	virtual void set_reference_vectors(const Vector3 &p_position, const Vector3 &p_direction) = 0;
	virtual void decals_set_filter(RenderingServer::DecalFilter p_filter) = 0;
	virtual void light_projectors_set_filter(RenderingServer::LightProjectorFilter p_filter) = 0;
	virtual void lightmaps_set_bicubic_filter(bool p_enable) = 0;
	virtual void material_set_use_debanding(bool p_enable) = 0;
	// Once per frame, from the scene culler's update.
	virtual void update() = 0;

	RendererSceneRender() = default;
	RendererSceneRender(const RendererSceneRender &) = delete;
	RendererSceneRender &operator=(const RendererSceneRender &) = delete;
	virtual ~RendererSceneRender() = default;
};
