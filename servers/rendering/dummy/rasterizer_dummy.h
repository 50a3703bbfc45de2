// RasterizerDummy: the renderer back end that draws nothing, so the rendering
// server, viewports, culling servers and nodes run unchanged without a GPU. It
// owns the dummy storages (renderer_dummy_storages.h), a canvas renderer that
// accepts every call and a scene renderer that hands out empty geometry
// instances. A presented frame still asks the display server to swap buffers.
//
// The headless display server installs create_dummy as the compositor
// factory. Server thread only.
#pragma once

#include "core/templates/paged_allocator.h"
#include "servers/rendering/dummy/renderer_dummy_storages.h"
#include "servers/rendering/renderer_canvas_render.h"
#include "servers/rendering/renderer_compositor.h"
#include "servers/rendering/renderer_scene_render.h"

class RasterizerCanvasDummy : public RendererCanvasRender {
public:
	RID request_polygon(const Vector<int> &p_indices, const Vector<Vector2> &p_points, const Vector<Color> &p_colors, const Vector<Vector2> &p_uvs = Vector<Vector2>(), const Vector<int> &p_bones = Vector<int>(), const Vector<float> &p_weights = Vector<float>(), int p_count = -1) override { return RID(); }
	void free_polygon(RID p_polygon) override {}
	void canvas_render_items(RID p_to_render_target, Item *p_item_list, const Color &p_modulate, Light *p_light_list, Light *p_directional_list, const Transform2D &p_canvas_transform, RenderingServer::CanvasItemTextureFilter p_default_filter, RenderingServer::CanvasItemTextureRepeat p_default_repeat, bool p_snap_2d_vertices_to_pixel, bool &r_sdf_used, RenderStats *r_render_info = nullptr) override {}
	RID light_create() override { return RID(); }
	void light_set_texture(RID p_rid, RID p_texture) override {}
	void light_set_use_shadow(RID p_rid, bool p_enable) override {}
	RID occluder_polygon_create() override { return RID(); }
	void occluder_polygon_set_shape(RID p_occluder, const Vector<Vector2> &p_points, bool p_closed) override {}
	void occluder_polygon_set_cull_mode(RID p_occluder, RenderingServer::CanvasOccluderPolygonCullMode p_mode) override {}
	void set_shadow_texture_size(int p_size) override {}
	void set_debug_redraw(bool p_enabled, double p_time, const Color &p_color) override {}
	bool free(RID p_rid) override { return true; }
};

class RasterizerSceneDummy : public RendererSceneRender {
public:
	// An identity the scene culler holds; carries no data.
	class GeometryInstanceDummy : public RenderGeometryInstance {
	public:
		void mark_dirty() override {}
		void set_skeleton(RID p_skeleton) override {}
		void set_material_override(RID p_override) override {}
		void set_material_overlay(RID p_overlay) override {}
		void set_surface_override_materials(const Vector<RID> &p_materials) override {}
		void bind_mesh_instance(RID p_mesh_instance) override {}
		void set_transform(const Transform3D &p_transform, const AABB &p_aabb, const AABB &p_transformed_aabb) override {}
		void set_pivot_data(float p_sorting_offset, bool p_use_aabb_center) override {}
		void set_lod_bias(float p_lod_bias) override {}
		void set_layer_mask(uint32_t p_layer_mask) override {}
		void set_visibility_fade(bool p_enable_near, float p_near_begin, float p_near_end, bool p_enable_far, float p_far_begin, float p_far_end) override {}
		void set_parent_fade(float p_alpha) override {}
		void set_transparency(float p_transparency) override {}
		void set_use_baked_light(bool p_enable) override {}
		void set_use_dynamic_gi(bool p_enable) override {}
		void set_lightmap(RID p_lightmap_instance, const Rect2 &p_lightmap_uv_scale, int p_lightmap_slice_index) override {}
		void set_lightmap_capture(const Color *p_sh9) override {}
		void set_instance_uniform_offset(int32_t p_offset) override {}
		void set_double_sided_shadows(bool p_enable) override {}
		void forget_previous_transform() override {}
		Transform3D get_transform() override { return Transform3D(); }
		AABB get_aabb() override { return AABB(); }
		void set_paired_lights(const RID *p_light_instances, uint32_t p_light_instance_count) override {}
		void set_paired_reflection_probes(const RID *p_reflection_probe_instances, uint32_t p_reflection_probe_instance_count) override {}
		void set_paired_decals(const RID *p_decal_instances, uint32_t p_decal_instance_count) override {}
		void set_paired_voxel_gi(const RID *p_voxel_gi_instances, uint32_t p_voxel_gi_instance_count) override {}
		void set_softshadow_projector_use(bool p_use_soft_shadow, bool p_use_projector) override {}
	};

	// Null (reported) unless the base is a mesh or multimesh.
	RenderGeometryInstance *geometry_instance_create(RID p_base) override;
	void geometry_instance_free(RenderGeometryInstance *p_geometry_instance) override;
	uint32_t get_geometry_pair_mask() const override { return 0; }
	void mesh_prepare_pipelines(RID p_mesh, bool p_background_compilation) override {}
	uint32_t get_pipeline_compilation_count(RenderingServer::PipelineSource p_source) override { return 0; }

	void sdfgi_update(RID p_render_buffers, RID p_environment, const Vector3 &p_world_position) override {}
	int sdfgi_get_pending_region_count(RID p_render_buffers) const override { return 0; }
	AABB sdfgi_get_pending_region_bounds(RID p_render_buffers, int p_region) const override { return AABB(); }
	uint32_t sdfgi_get_pending_region_cascade(RID p_render_buffers, int p_region) const override { return 0; }

	RID sky_allocate() override { return RID(); }
	void sky_initialize(RID p_rid) override {}
	void sky_set_radiance_size(RID p_sky, int p_radiance_size) override {}
	void sky_set_mode(RID p_sky, RenderingServer::SkyMode p_mode) override {}
	void sky_set_material(RID p_sky, RID p_material) override {}
	Ref<Image> sky_bake_panorama(RID p_sky, float p_energy, bool p_bake_irradiance, const Vector2i &p_size) override { return Ref<Image>(); }

	void environment_set_volumetric_fog_volume_size(int p_size, int p_depth) override {}
	void environment_set_volumetric_fog_filter_active(bool p_enable) override {}
	void environment_glow_set_use_bicubic_upscale(bool p_enable) override {}
	void environment_set_ssr_half_size(bool p_half_size) override {}
	void environment_set_ssr_roughness_quality(RenderingServer::EnvironmentSSRRoughnessQuality p_quality) override {}
	void environment_set_ssao_quality(RenderingServer::EnvironmentSSAOQuality p_quality, bool p_half_size, float p_adaptive_target, int p_blur_passes, float p_fadeout_from, float p_fadeout_to) override {}
	void environment_set_ssil_quality(RenderingServer::EnvironmentSSILQuality p_quality, bool p_half_size, float p_adaptive_target, int p_blur_passes, float p_fadeout_from, float p_fadeout_to) override {}
	void environment_set_sdfgi_ray_count(RenderingServer::EnvironmentSDFGIRayCount p_ray_count) override {}
	void environment_set_sdfgi_frames_to_converge(RenderingServer::EnvironmentSDFGIFramesToConverge p_frames) override {}
	void environment_set_sdfgi_frames_to_update_light(RenderingServer::EnvironmentSDFGIFramesToUpdateLight p_update) override {}
	Ref<Image> environment_bake_panorama(RID p_env, bool p_bake_irradiance, const Vector2i &p_size) override { return Ref<Image>(); }

	void positional_soft_shadow_filter_set_quality(RenderingServer::ShadowQuality p_quality) override {}
	void directional_soft_shadow_filter_set_quality(RenderingServer::ShadowQuality p_quality) override {}

	RID fog_volume_instance_create(RID p_fog_volume) override { return RID(); }
	void fog_volume_instance_set_transform(RID p_fog_volume_instance, const Transform3D &p_transform) override {}
	void fog_volume_instance_set_active(RID p_fog_volume_instance, bool p_active) override {}
	RID fog_volume_instance_get_volume(RID p_fog_volume_instance) const override { return RID(); }
	Vector3 fog_volume_instance_get_position(RID p_fog_volume_instance) const override { return Vector3(); }

	RID voxel_gi_instance_create(RID p_voxel_gi) override { return RID(); }
	void voxel_gi_instance_set_transform(RID p_probe, const Transform3D &p_xform) override {}
	bool voxel_gi_needs_update(RID p_probe) const override { return false; }
	void voxel_gi_update(RID p_probe, bool p_update_light_instances, const Vector<RID> &p_light_instances, const PagedArray<RenderGeometryInstance *> &p_dynamic_objects) override {}
	void voxel_gi_set_quality(RenderingServer::VoxelGIQuality p_quality) override {}

	void render_scene(const Ref<RenderSceneBuffers> &p_render_buffers, const ViewCamera *p_camera_data, const ViewCamera *p_prev_camera_data, const PagedArray<RenderGeometryInstance *> &p_instances, const PagedArray<RID> &p_lights, const PagedArray<RID> &p_reflection_probes, const PagedArray<RID> &p_voxel_gi_instances, const PagedArray<RID> &p_decals, const PagedArray<RID> &p_lightmaps, const PagedArray<RID> &p_fog_volumes, RID p_environment, RID p_camera_attributes, RID p_compositor, RID p_shadow_atlas, RID p_occluder_debug_tex, RID p_reflection_atlas, RID p_reflection_probe, int p_reflection_probe_pass, float p_screen_mesh_lod_threshold, const ShadowPassRecord *p_shadow_passes, uint32_t p_shadow_pass_count, const GIRegionRecord *p_gi_region_passes, uint32_t p_gi_region_pass_count, const GILightUpdate *p_gi_light_update, SceneRenderInfo *r_render_info = nullptr) override {}
	void render_instances_to_framebuffer(const Transform3D &p_cam_transform, const Projection &p_cam_projection, bool p_cam_orthogonal, const PagedArray<RenderGeometryInstance *> &p_instances, RID p_framebuffer, const Rect2i &p_region) override {}
	void render_particle_collider_heightfield(RID p_collider, const Transform3D &p_transform, const PagedArray<RenderGeometryInstance *> &p_instances) override {}

	void set_scene_pass_serial(uint64_t p_pass) override {}
	void set_frame_times(double p_time, double p_step) override {}
	void set_debug_view(int32_t p_debug_draw) override {}
	Ref<RenderSceneBuffers> create_render_buffers() override { return Ref<RenderSceneBuffers>(); }
	void gi_set_use_half_resolution(bool p_enable) override {}
	void screen_space_roughness_limiter_set_active(bool p_enable, float p_amount, float p_limit) override {}
	bool screen_space_roughness_limiter_get_active() const override { return false; }
	void sub_surface_scattering_set_quality(RenderingServer::SubSurfaceScatteringQuality p_quality) override {}
	void sub_surface_scattering_set_scale(float p_scale, float p_depth_scale) override {}
	Vector<Ref<Image>> bake_render_uv2(RID p_base, const Vector<RID> &p_material_overrides, const Vector2i &p_image_size) override { return Vector<Ref<Image>>(); }
	// Frees an environment, compositor, compositor effect or camera
	// attributes RID, tried in that order; false for any other.
	bool free(RID p_rid) override;
	void set_reference_vectors(const Vector3 &p_position, const Vector3 &p_direction) override {}
	void decals_set_filter(RenderingServer::DecalFilter p_filter) override {}
	void light_projectors_set_filter(RenderingServer::LightProjectorFilter p_filter) override {}
	void lightmaps_set_bicubic_filter(bool p_enable) override {}
	void material_set_use_debanding(bool p_enable) override {}
	void update() override {}

	// Slots handed out and not yet freed.
	uint32_t get_geometry_instances_in_use() const { return instances_in_use; }

private:
	PagedAllocator<GeometryInstanceDummy> geometry_instance_alloc;
	uint32_t instances_in_use = 0;
};

class RasterizerDummy : public RendererCompositor {
public:
	static RendererCompositor *create_dummy();
	// Sets the dummy as the back end the rendering server will create.
	static void make_current();

	RendererUtilities *get_utilities() override { return &utilities; }
	RendererLightStorage *get_light_storage() override { return &light_storage; }
	RendererMaterialStorage *get_material_storage() override { return &material_storage; }
	RendererMeshStorage *get_mesh_storage() override { return &mesh_storage; }
	RendererParticlesStorage *get_particles_storage() override { return &particles_storage; }
	RendererTextureStorage *get_texture_storage() override { return &texture_storage; }
	RendererGI *get_gi() override { return &gi; }
	RendererFog *get_fog() override { return &fog; }
	RendererCanvasRender *get_canvas() override { return &canvas; }
	RendererSceneRender *get_scene() override { return &scene; }

	void set_boot_image_with_stretch(const Ref<Image> &p_image, const Color &p_color, RenderingServer::SplashStretchMode p_stretch_mode, bool p_use_filter = true) override {}
	void set_boot_image(const Ref<Image> &p_image, const Color &p_color, bool p_scale, bool p_use_filter = true) override {}

	void initialize() override {}
	void begin_frame(double p_frame_step) override;
	void blit_render_targets_to_screen(int p_screen, const ScreenBlit *p_render_targets, int p_amount) override {}
	bool runs_on_opengl() const override { return false; }
	void finish_gl_frame(bool p_swap_buffers) override {}
	// Asks the display server to swap buffers when presenting.
	void end_frame(bool p_present) override;
	void finalize() override {}
	uint64_t get_frame_serial() const override { return frame_number; }
	double get_frame_step() const override { return frame_delta_time; }
	double get_elapsed_time() const override { return total_time; }
	bool allows_async_resource_setup() const override { return false; }

	RasterizerDummy() = default;
	~RasterizerDummy() override = default;

private:
	uint64_t frame_number = 1;
	double frame_delta_time = 0.0;
	double total_time = 0.0;

	RasterizerCanvasDummy canvas;
	RendererDummy::Utilities utilities;
	RendererDummy::LightStorage light_storage;
	RendererDummy::MaterialStorage material_storage;
	RendererDummy::MeshStorage mesh_storage;
	RendererDummy::ParticlesStorage particles_storage;
	RendererDummy::TextureStorage texture_storage;
	RendererDummy::GI gi;
	RendererDummy::Fog fog;
	RasterizerSceneDummy scene;
};
