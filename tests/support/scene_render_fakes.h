// Stands in for servers/rendering back ends (a scene renderer and storages)
// while the scene culler is tested: meshes and lights with real boxes, a
// geometry instance that records what the culler hands it, and a scene
// renderer that records each render_scene call. Everything else answers
// zero, null or false.
#pragma once

#include "servers/rendering/renderer_geometry_instance.h"
#include "servers/rendering/renderer_scene_render.h"
#include "servers/rendering/rendering_server_globals.h"
#include "servers/rendering/storage/light_storage.h"
#include "servers/rendering/storage/material_storage.h"
#include "servers/rendering/storage/mesh_storage.h"
#include "servers/rendering/storage/particles_storage.h"
#include "servers/rendering/storage/texture_storage.h"
#include "servers/rendering/renderer_compositor.h"
#include "servers/rendering/storage/utilities.h"

#include <map>
#include <memory>
#include <set>
#include <vector>

namespace scene_fakes {

#define SCENE_FAKE_OP(m_owner, m_kind, m_changes, m_ret, m_name, m_const, m_params, m_args) \
	m_ret m_name m_params m_const override { return m_ret(); }
#define SCENE_FAKE_CREATE(m_owner, m_base, m_params, m_args) \
	RID m_base##_allocate() override { return RID(); }        \
	void m_base##_initialize(RID p_rid) override {}            \
	void m_base##_free(RID p_rid) override {}                  \
	bool owns_##m_base(RID p_rid) const override { return false; }

class GeometryInstance : public RenderGeometryInstance {
public:
	RID base;
	uint32_t layer_mask = 1;
	Transform3D transform;
	AABB world_aabb;
	std::vector<RID> paired_lights;
	int paired_light_calls = 0;
	std::vector<RID> paired_probes;
	std::vector<RID> paired_decals;
	std::vector<RID> paired_voxel_gi;
	RID lightmap;

	void set_layer_mask(uint32_t p_layer_mask) override { layer_mask = p_layer_mask; }
	void set_transform(const Transform3D &p_transform, const AABB &p_aabb, const AABB &p_transformed_aabb) override {
		transform = p_transform;
		world_aabb = p_transformed_aabb;
	}
	void set_paired_lights(const RID *p_light_instances, uint32_t p_light_instance_count) override {
		paired_light_calls++;
		paired_lights.assign(p_light_instances, p_light_instances + p_light_instance_count);
	}
	void mark_dirty() override {}
	void set_skeleton(RID p_skeleton) override {}
	void set_material_override(RID p_override) override {}
	void set_material_overlay(RID p_overlay) override {}
	void set_surface_override_materials(const Vector<RID> &p_materials) override {}
	void bind_mesh_instance(RID p_mesh_instance) override {}
	void set_pivot_data(float p_sorting_offset, bool p_use_aabb_center) override {}
	void set_lod_bias(float p_lod_bias) override {}
	void set_visibility_fade(bool p_enable_near, float p_near_begin, float p_near_end, bool p_enable_far, float p_far_begin, float p_far_end) override {}
	void set_parent_fade(float p_alpha) override {}
	void set_transparency(float p_transparency) override {}
	void set_use_baked_light(bool p_enable) override {}
	void set_use_dynamic_gi(bool p_enable) override {}
	void set_lightmap(RID p_lightmap_instance, const Rect2 &p_lightmap_uv_scale, int p_lightmap_slice_index) override { lightmap = p_lightmap_instance; }
	void set_lightmap_capture(const Color *p_sh9) override {}
	void set_instance_uniform_offset(int32_t p_offset) override {}
	void set_double_sided_shadows(bool p_enable) override {}
	void forget_previous_transform() override {}
	Transform3D get_transform() override { return Transform3D(); }
	AABB get_aabb() override { return AABB(); }
	void set_paired_reflection_probes(const RID *p_reflection_probe_instances, uint32_t p_reflection_probe_instance_count) override {
		paired_probes.assign(p_reflection_probe_instances, p_reflection_probe_instances + p_reflection_probe_instance_count);
	}
	void set_paired_decals(const RID *p_decal_instances, uint32_t p_decal_instance_count) override {
		paired_decals.assign(p_decal_instances, p_decal_instances + p_decal_instance_count);
	}
	void set_paired_voxel_gi(const RID *p_voxel_gi_instances, uint32_t p_voxel_gi_instance_count) override {
		paired_voxel_gi.assign(p_voxel_gi_instances, p_voxel_gi_instances + p_voxel_gi_instance_count);
	}
	void set_softshadow_projector_use(bool p_use_soft_shadow, bool p_use_projector) override {}
};

class SceneRender : public RendererSceneRender {
public:
	uint32_t pair_mask = 1 << RenderingServer::INSTANCE_LIGHT;
	std::vector<std::unique_ptr<GeometryInstance>> instances;
	int live_instances = 0;
	// What the last render_scene call received.
	int render_calls = 0;
	std::vector<RenderGeometryInstance *> last_geometry;
	std::vector<RID> last_lights;
	std::vector<RID> last_probes;
	std::vector<RID> last_decals;
	std::vector<RID> last_lightmaps;
	RID last_environment;
	// Per render_scene call: the probe instance and face it renders (null
	// and -1 for cameras) and the far distance of its camera.
	struct ProbePass {
		RID probe;
		int face;
		float far;
	};
	std::vector<ProbePass> probe_passes;
	// Per voxel_gi_update call: volume, whether lights are updated, lights.
	struct GIUpdate {
		RID volume;
		bool update_lights;
		std::vector<RID> lights;
	};
	std::vector<GIUpdate> gi_updates;
	// Fog volume and voxel GI instances it made and has not freed.
	uint64_t next_volume_id = uint64_t(1) << 40;
	std::set<uint64_t> live_volumes;
	// The shadow passes of the last render_scene call.
	struct Pass {
		uint64_t light;
		int32_t pass_index;
		std::vector<RenderGeometryInstance *> casters;
	};
	std::vector<Pass> last_passes;
	int32_t debug_view = -1;
	void set_debug_view(int32_t p_debug_draw) override { debug_view = p_debug_draw; }

	RenderGeometryInstance *geometry_instance_create(RID p_base) override {
		instances.push_back(std::make_unique<GeometryInstance>());
		instances.back()->base = p_base;
		live_instances++;
		return instances.back().get();
	}
	void geometry_instance_free(RenderGeometryInstance *p_geometry_instance) override { live_instances--; }
	uint32_t get_geometry_pair_mask() const override { return pair_mask; }
	void render_scene(const Ref<RenderSceneBuffers> &, const ViewCamera *p_camera, const ViewCamera *, const PagedArray<RenderGeometryInstance *> &p_instances, const PagedArray<RID> &p_lights, const PagedArray<RID> &p_probes, const PagedArray<RID> &, const PagedArray<RID> &p_decals, const PagedArray<RID> &p_lightmaps, const PagedArray<RID> &, RID p_environment, RID, RID, RID, RID, RID, RID p_probe, int p_probe_face, float, const ShadowPassRecord *p_shadow_passes, uint32_t p_shadow_pass_count, const GIRegionRecord *, uint32_t, const GILightUpdate *, SceneRenderInfo *) override {
		render_calls++;
		probe_passes.push_back({ p_probe, p_probe_face, float(p_camera->main_projection.get_z_far()) });
		last_passes.clear();
		for (uint32_t i = 0; i < p_shadow_pass_count; i++) {
			Pass pass{ p_shadow_passes[i].light_rid.get_id(), p_shadow_passes[i].pass_index, {} };
			for (uint64_t c = 0; c < p_shadow_passes[i].casters.size(); c++) {
				pass.casters.push_back(p_shadow_passes[i].casters[c]);
			}
			last_passes.push_back(pass);
		}
		last_geometry.clear();
		for (uint64_t i = 0; i < p_instances.size(); i++) {
			last_geometry.push_back(p_instances[i]);
		}
		auto copy = [](const PagedArray<RID> &p_from, std::vector<RID> &r_to) {
			r_to.clear();
			for (uint64_t i = 0; i < p_from.size(); i++) {
				r_to.push_back(p_from[i]);
			}
		};
		copy(p_lights, last_lights);
		copy(p_probes, last_probes);
		copy(p_decals, last_decals);
		copy(p_lightmaps, last_lightmaps);
		last_environment = p_environment;
	}
	void mesh_prepare_pipelines(RID p_mesh, bool p_background_compilation) override {}
	uint32_t get_pipeline_compilation_count(RenderingServer::PipelineSource p_source) override { return uint32_t(); }
	void sdfgi_update(RID p_render_buffers, RID p_environment, const Vector3 &p_world_position) override {}
	int sdfgi_get_pending_region_count(RID p_render_buffers) const override { return int(); }
	AABB sdfgi_get_pending_region_bounds(RID p_render_buffers, int p_region) const override { return AABB(); }
	uint32_t sdfgi_get_pending_region_cascade(RID p_render_buffers, int p_region) const override { return uint32_t(); }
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
	RID fog_volume_instance_create(RID p_fog_volume) override {
		live_volumes.insert(next_volume_id);
		return RID::from_uint64(next_volume_id++);
	}
	void fog_volume_instance_set_transform(RID p_fog_volume_instance, const Transform3D &p_transform) override {}
	void fog_volume_instance_set_active(RID p_fog_volume_instance, bool p_active) override {}
	RID fog_volume_instance_get_volume(RID p_fog_volume_instance) const override { return RID(); }
	Vector3 fog_volume_instance_get_position(RID p_fog_volume_instance) const override { return Vector3(); }
	RID voxel_gi_instance_create(RID p_voxel_gi) override {
		live_volumes.insert(next_volume_id);
		return RID::from_uint64(next_volume_id++);
	}
	void voxel_gi_instance_set_transform(RID p_probe, const Transform3D &p_xform) override {}
	bool voxel_gi_needs_update(RID p_probe) const override { return bool(); }
	void voxel_gi_update(RID p_probe, bool p_update_light_instances, const Vector<RID> &p_light_instances, const PagedArray<RenderGeometryInstance *> &p_dynamic_objects) override {
		GIUpdate update{ p_probe, p_update_light_instances, {} };
		for (int i = 0; i < p_light_instances.size(); i++) {
			update.lights.push_back(p_light_instances[i]);
		}
		gi_updates.push_back(update);
	}
	void voxel_gi_set_quality(RenderingServer::VoxelGIQuality p_quality) override {}
	void render_instances_to_framebuffer(const Transform3D &p_cam_transform, const Projection &p_cam_projection, bool p_cam_orthogonal, const PagedArray<RenderGeometryInstance *> &p_instances, RID p_framebuffer, const Rect2i &p_region) override {}
	// Per height-field render: the collider and the geometry drawn into it.
	std::vector<std::pair<RID, std::set<RenderGeometryInstance *>>> heightfields;
	void render_particle_collider_heightfield(RID p_collider, const Transform3D &p_transform, const PagedArray<RenderGeometryInstance *> &p_instances) override {
		std::set<RenderGeometryInstance *> drawn;
		for (uint64_t i = 0; i < p_instances.size(); i++) {
			drawn.insert(p_instances[i]);
		}
		heightfields.push_back({ p_collider, drawn });
	}
	void set_scene_pass_serial(uint64_t p_pass) override {}
	void set_frame_times(double p_time, double p_step) override {}
	Ref<RenderSceneBuffers> create_render_buffers() override { return Ref<RenderSceneBuffers>(); }
	void gi_set_use_half_resolution(bool p_enable) override {}
	void screen_space_roughness_limiter_set_active(bool p_enable, float p_amount, float p_limit) override {}
	bool screen_space_roughness_limiter_get_active() const override { return bool(); }
	void sub_surface_scattering_set_quality(RenderingServer::SubSurfaceScatteringQuality p_quality) override {}
	void sub_surface_scattering_set_scale(float p_scale, float p_depth_scale) override {}
	Vector<Ref<Image>> bake_render_uv2(RID p_base, const Vector<RID> &p_material_overrides, const Vector2i &p_image_size) override { return Vector<Ref<Image>>(); }
	bool free(RID p_rid) override { return live_volumes.erase(p_rid.get_id()) > 0; }
	void set_reference_vectors(const Vector3 &p_position, const Vector3 &p_direction) override {}
	void decals_set_filter(RenderingServer::DecalFilter p_filter) override {}
	void light_projectors_set_filter(RenderingServer::LightProjectorFilter p_filter) override {}
	void lightmaps_set_bicubic_filter(bool p_enable) override {}
	void material_set_use_debanding(bool p_enable) override {}
	void update() override {}
};

// Base records shared by the fake storages: every resource is a numbered RID
// with a type, a box and a dependency record.
struct Resources {
	struct Base {
		RenderingServer::InstanceType type = RenderingServer::INSTANCE_NONE;
		AABB aabb;
		uint32_t cull_mask = 0xFFFFFFFF;
		RenderingServer::LightType light_type = RenderingServer::LIGHT_OMNI;
		// Lights: parameters set by the test (others read 0), shadow settings.
		std::map<int, float> light_params;
		bool has_shadow = false;
		uint32_t shadow_caster_mask = 0xFFFFFFFF;
		RenderingServer::LightDirectionalShadowMode directional_mode = RenderingServer::LIGHT_DIRECTIONAL_SHADOW_ORTHOGONAL;
		bool blend_splits = false;
		RenderingServer::LightDirectionalSkyMode sky_mode = RenderingServer::LIGHT_DIRECTIONAL_SKY_MODE_LIGHT_AND_SKY;
		RenderingServer::LightOmniShadowMode omni_mode = RenderingServer::LIGHT_OMNI_SHADOW_CUBE;
		Dependency dependency;
	};
	std::map<uint64_t, std::unique_ptr<Base>> bases;
	// Light instance RID -> its light.
	std::map<uint64_t, RID> light_instances;
	uint64_t next_id = 1000;

	RID add(RenderingServer::InstanceType p_type, const AABB &p_aabb) {
		const RID rid = RID::from_uint64(next_id++);
		auto base = std::make_unique<Base>();
		base->type = p_type;
		base->aabb = p_aabb;
		bases[rid.get_id()] = std::move(base);
		return rid;
	}
	Base *get(RID p_rid) const {
		auto it = bases.find(p_rid.get_id());
		return it == bases.end() ? nullptr : it->second.get();
	}
	// Frees a resource the way a storage does: listeners hear of it first.
	void free(RID p_rid) {
		Base *base = get(p_rid);
		if (base != nullptr) {
			base->dependency.notify_deleted(p_rid);
			bases.erase(p_rid.get_id());
		}
	}
};

class Utilities : public RendererUtilities {
public:
	Resources *resources = nullptr;
	int flushes = 0;

	RenderingServer::InstanceType get_base_type(RID p_rid) const override {
		Resources::Base *base = resources->get(p_rid);
		return base ? base->type : RenderingServer::INSTANCE_NONE;
	}
	void declare_base_dependency(RID p_base, DependencyListener *p_listener) override {
		Resources::Base *base = resources->get(p_base);
		if (base != nullptr) {
			p_listener->declare(&base->dependency);
		}
	}
	void flush_dirty_resources() override { flushes++; }
	// (notifier id, entered) per call.
	std::vector<std::pair<uint64_t, bool>> notifier_calls;
	void visibility_notifier_call(RID p_notifier, bool p_enter, bool p_deferred) override { notifier_calls.push_back({ p_notifier.get_id(), p_enter }); }
	AABB visibility_notifier_get_aabb(RID p_notifier) const override {
		Resources::Base *base = resources->get(p_notifier);
		return base ? base->aabb : AABB();
	}
	RENDERER_ROUTES_UTILITIES(SCENE_FAKE_OP, SCENE_FAKE_CREATE)
	std::vector<uint64_t> freed;
	bool free(RID p_rid) override {
		freed.push_back(p_rid.get_id());
		return true;
	}
	void capture_timestamps_begin() override {}
	void capture_timestamp(const String &p_name) override {}
	uint32_t get_captured_timestamps_count() const override { return uint32_t(); }
	uint64_t get_captured_timestamps_frame() const override { return uint64_t(); }
	uint64_t get_captured_timestamp_gpu_time(uint32_t p_index) const override { return uint64_t(); }
	uint64_t get_captured_timestamp_cpu_time(uint32_t p_index) const override { return uint64_t(); }
	String get_captured_timestamp_name(uint32_t p_index) const override { return String(); }
	void set_debug_generate_wireframes(bool p_generate) override {}
	bool has_os_feature(const String &p_feature) const override { return bool(); }
	void update_memory_info() override {}
	uint64_t get_rendering_info(RenderingServer::RenderingInfo p_info) override { return uint64_t(); }
	String get_video_adapter_name() const override { return String(); }
	String get_video_adapter_vendor() const override { return String(); }
	String get_video_adapter_api_version() const override { return String(); }
	Vector2i get_maximum_viewport_size() const override { return Vector2i(); }
	uint32_t get_maximum_shader_varyings() const override { return uint32_t(); }
	uint64_t get_maximum_uniform_buffer_size() const override { return uint64_t(); }
};

class MeshStorage : public RendererMeshStorage {
public:
	Resources *resources = nullptr;

	int ticks = 0;
	int frames = 0;
	// Meshes need a deform instance while skinned or while this is set.
	bool blend_shapes = false;
	int live_mesh_instances = 0;
	std::vector<std::pair<int, float>> weights;
	bool mesh_needs_instance(RID p_mesh, bool p_has_skeleton) override { return blend_shapes || p_has_skeleton; }
	RID mesh_instance_create(RID p_mesh) override {
		live_mesh_instances++;
		return RID::from_uint64(resources->next_id++);
	}
	void mesh_instance_free(RID p_mesh_instance) override { live_mesh_instances--; }
	void mesh_instance_set_blend_shape_weight(RID p_mesh_instance, int p_shape, float p_weight) override { weights.push_back({ p_shape, p_weight }); }
	std::vector<uint64_t> queued_updates;
	int update_flushes = 0;
	void mesh_instance_queue_update(RID p_mesh_instance) override { queued_updates.push_back(p_mesh_instance.get_id()); }
	void flush_mesh_instance_updates() override { update_flushes++; }
	void multimesh_interpolation_tick(bool p_process) override { ticks++; }
	void multimesh_interpolation_frame(bool p_process) override { frames++; }
	AABB mesh_get_aabb(RID p_mesh, RID p_skeleton) override {
		Resources::Base *base = resources->get(p_mesh);
		return base ? base->aabb : AABB();
	}
	RENDERER_ROUTES_MESH(SCENE_FAKE_OP, SCENE_FAKE_CREATE)
	RID mesh_allocate() override { return RID(); }
	void mesh_initialize(RID p_mesh) override {}
	void mesh_free(RID p_mesh) override {}
	bool owns_mesh(RID p_rid) const override { return bool(); }
	void mesh_add_surface(RID p_mesh, const RenderingServer::SurfaceData &p_surface) override {}
	RenderingServer::SurfaceData mesh_get_surface(RID p_mesh, int p_surface) const override { return RenderingServer::SurfaceData(); }
	int mesh_get_blend_shape_count(RID p_mesh) const override { return int(); }
	void mesh_surface_set_material(RID p_mesh, int p_surface, RID p_material) override {}
	bool owns_multimesh(RID p_rid) const override { return false; }

protected:
#define SCENE_FAKE_MULTIMESH_OP(m_owner, m_kind, m_changes, m_ret, m_name, m_const, m_params, m_args) \
	m_ret _##m_name m_params m_const override { return m_ret(); }
	RENDERER_MULTIMESH_OPS(SCENE_FAKE_MULTIMESH_OP)
#undef SCENE_FAKE_MULTIMESH_OP
	MultimeshInterpolationState *_multimesh_get_interpolator(RID p_multimesh) const override { return nullptr; }
};

class LightStorage : public RendererLightStorage {
public:
	Resources *resources = nullptr;
	int live_instances = 0;

	RID light_instance_create(RID p_light) override {
		const RID rid = RID::from_uint64(resources->next_id++);
		resources->light_instances[rid.get_id()] = p_light;
		live_instances++;
		return rid;
	}
	void light_instance_free(RID p_light_instance) override {
		resources->light_instances.erase(p_light_instance.get_id());
		live_instances--;
	}
	RenderingServer::LightType light_get_type(RID p_light) const override {
		Resources::Base *base = resources->get(p_light);
		return base ? base->light_type : RenderingServer::LIGHT_OMNI;
	}
	AABB light_get_aabb(RID p_light) const override {
		Resources::Base *base = resources->get(p_light);
		return base ? base->aabb : AABB();
	}
	uint32_t light_get_cull_mask(RID p_light) const override {
		Resources::Base *base = resources->get(p_light);
		return base ? base->cull_mask : 0;
	}

	// Shadows: what the culler asks and what it stores per pass.
	int directional_shadow_size = 1024;
	bool shadow_visible = true;
	bool atlas_redraws = true;
	int directional_light_count = -1;
	struct ShadowTransform {
		uint64_t light_instance;
		Projection projection;
		Transform3D transform;
		float far;
		float split;
		int pass;
		float texel_size;
		float bias_scale;
		float range_begin;
		Vector2 uv_scale;
	};
	std::vector<ShadowTransform> shadow_transforms;
	// (light instance, coverage, version) per atlas update.
	struct AtlasUpdate {
		uint64_t light_instance;
		float coverage;
		uint64_t version;
	};
	std::vector<AtlasUpdate> atlas_updates;

	float light_get_param(RID p_light, RenderingServer::LightParam p_param) override {
		Resources::Base *base = resources->get(p_light);
		if (base == nullptr) {
			return 0.0f;
		}
		auto it = base->light_params.find(int(p_param));
		return it == base->light_params.end() ? 0.0f : it->second;
	}
	bool light_has_shadow(RID p_light) const override {
		Resources::Base *base = resources->get(p_light);
		return base && base->has_shadow;
	}
	uint32_t light_get_shadow_caster_mask(RID p_light) const override {
		Resources::Base *base = resources->get(p_light);
		return base ? base->shadow_caster_mask : 0;
	}
	RenderingServer::LightDirectionalShadowMode light_directional_get_shadow_mode(RID p_light) override { return resources->get(p_light)->directional_mode; }
	bool light_directional_get_blend_splits(RID p_light) const override { return resources->get(p_light)->blend_splits; }
	RenderingServer::LightDirectionalSkyMode light_directional_get_sky_mode(RID p_light) const override { return resources->get(p_light)->sky_mode; }
	RenderingServer::LightOmniShadowMode light_omni_get_shadow_mode(RID p_light) override { return resources->get(p_light)->omni_mode; }
	int get_directional_light_shadow_size(RID p_light_instance) override { return directional_shadow_size; }
	void directional_shadow_set_light_count(int p_count) override { directional_light_count = p_count; }
	void light_instance_set_shadow_transform(RID p_light_instance, const Projection &p_projection, const Transform3D &p_transform, float p_far, float p_split, int p_pass, float p_shadow_texel_size, float p_bias_scale, float p_range_begin, const Vector2 &p_uv_scale) override {
		shadow_transforms.push_back({ p_light_instance.get_id(), p_projection, p_transform, p_far, p_split, p_pass, p_shadow_texel_size, p_bias_scale, p_range_begin, p_uv_scale });
	}
	bool light_instance_is_shadow_visible_at_position(RID p_light_instance, const Vector3 &p_position) const override {
		auto it = resources->light_instances.find(p_light_instance.get_id());
		return shadow_visible && it != resources->light_instances.end() && light_has_shadow(it->second);
	}
	bool shadow_atlas_update_light(RID p_atlas, RID p_light_instance, float p_coverage, uint64_t p_light_version) override {
		atlas_updates.push_back({ p_light_instance.get_id(), p_coverage, p_light_version });
		return atlas_redraws;
	}
	// Probe and lightmap instances made and not freed, instance -> base.
	std::map<uint64_t, RID> probe_instances;
	std::map<uint64_t, RID> lightmap_instances;
	RID reflection_probe_instance_create(RID p_probe) override {
		const RID rid = RID::from_uint64(resources->next_id++);
		probe_instances[rid.get_id()] = p_probe;
		return rid;
	}
	void reflection_probe_instance_free(RID p_instance) override { probe_instances.erase(p_instance.get_id()); }
	bool reflection_probe_instance_has_reflection(RID p_instance) override { return true; }
	// Probe rendering: update mode and size per probe, post-process steps a
	// probe instance needs after its faces (counted down), steps made.
	std::map<uint64_t, RenderingServer::ReflectionProbeUpdateMode> probe_modes;
	std::map<uint64_t, Vector3> probe_sizes;
	std::map<uint64_t, Vector3> probe_offsets;
	std::map<uint64_t, float> probe_max_distances;
	int postprocess_steps = 1;
	std::map<uint64_t, int> steps_left;
	std::vector<uint64_t> begun;
	RenderingServer::ReflectionProbeUpdateMode reflection_probe_get_update_mode(RID p_probe) const override {
		auto it = probe_modes.find(p_probe.get_id());
		return it == probe_modes.end() ? RenderingServer::REFLECTION_PROBE_UPDATE_ONCE : it->second;
	}
	bool reflection_probe_instance_begin_render(RID p_instance, RID p_atlas) override {
		begun.push_back(p_instance.get_id());
		steps_left[p_instance.get_id()] = postprocess_steps;
		return true;
	}
	bool reflection_probe_has_atlas_index(RID p_instance) override { return true; }
	bool reflection_probe_instance_postprocess_step(RID p_instance) override { return --steps_left[p_instance.get_id()] <= 0; }
	Vector3 reflection_probe_get_size(RID p_probe) const override { return probe_sizes.count(p_probe.get_id()) ? probe_sizes.at(p_probe.get_id()) : Vector3(); }
	Vector3 reflection_probe_get_origin_offset(RID p_probe) const override { return probe_offsets.count(p_probe.get_id()) ? probe_offsets.at(p_probe.get_id()) : Vector3(); }
	float reflection_probe_get_origin_max_distance(RID p_probe) const override { return probe_max_distances.count(p_probe.get_id()) ? probe_max_distances.at(p_probe.get_id()) : 0.0f; }
	AABB reflection_probe_get_aabb(RID p_probe) const override { return resources->get(p_probe) ? resources->get(p_probe)->aabb : AABB(); }
	uint32_t reflection_probe_get_reflection_mask(RID p_probe) const override { return resources->get(p_probe) ? resources->get(p_probe)->cull_mask : 0; }
	RID lightmap_instance_create(RID p_lightmap) override {
		const RID rid = RID::from_uint64(resources->next_id++);
		lightmap_instances[rid.get_id()] = p_lightmap;
		return rid;
	}
	void lightmap_instance_free(RID p_instance) override { lightmap_instances.erase(p_instance.get_id()); }
	AABB lightmap_get_aabb(RID p_lightmap) const override { return resources->get(p_lightmap) ? resources->get(p_lightmap)->aabb : AABB(); }
	// Per lightmap: interior flag and the colour its capture gives everywhere.
	std::map<uint64_t, bool> interior;
	std::map<uint64_t, Color> capture;
	bool lightmap_is_interior(RID p_lightmap) const override { return interior.count(p_lightmap.get_id()) && interior.at(p_lightmap.get_id()); }
	void lightmap_tap_sh_light(RID p_lightmap, const Vector3 &p_point, Color *r_sh) override {
		for (int k = 0; k < 9; k++) {
			r_sh[k] = capture[p_lightmap.get_id()];
		}
	}
	RENDERER_ROUTES_LIGHT(SCENE_FAKE_OP, SCENE_FAKE_CREATE)
};

// Materials export the instance uniforms the test gives them; locations and
// uploads are recorded.
class MaterialStorage : public RendererMaterialStorage {
public:
	std::map<uint64_t, std::vector<InstanceShaderParam>> exported;
	int32_t next_location = 0;
	std::vector<uint64_t> freed;
	// (instance id, index, value, flags) per upload.
	struct Upload {
		uint64_t instance;
		int index;
		Variant value;
		int flags;
	};
	std::vector<Upload> uploads;

	void material_get_instance_shader_parameters(RID p_material, List<InstanceShaderParam> *r_parameters) override {
		for (const InstanceShaderParam &param : exported[p_material.get_id()]) {
			r_parameters->push_back(param);
		}
	}
	int32_t global_shader_parameters_instance_allocate(RID p_instance) override { return next_location++; }
	void global_shader_parameters_instance_free(RID p_instance) override { freed.push_back(p_instance.get_id()); }
	void global_shader_parameters_instance_update(RID p_instance, int p_index, const Variant &p_value, int p_flags_count) override {
		uploads.push_back({ p_instance.get_id(), p_index, p_value, p_flags_count });
	}
	RENDERER_ROUTES_MATERIAL(SCENE_FAKE_OP, SCENE_FAKE_CREATE)
};

class ParticlesStorage : public RendererParticlesStorage {
public:
	Resources *resources = nullptr;
	// Collider instance id -> its collider; (particles, collider instance) pairs.
	std::map<uint64_t, RID> colliders;
	std::set<std::pair<uint64_t, uint64_t>> collisions;

	AABB particles_get_aabb(RID p_particles) const override { return resources->get(p_particles) ? resources->get(p_particles)->aabb : AABB(); }
	RID particles_collision_instance_create(RID p_collision) override {
		const RID rid = RID::from_uint64(resources->next_id++);
		colliders[rid.get_id()] = p_collision;
		return rid;
	}
	AABB particles_collision_get_aabb(RID p_collision) const override { return resources->get(p_collision) ? resources->get(p_collision)->aabb : AABB(); }
	uint32_t particles_collision_get_cull_mask(RID p_collision) const override { return resources->get(p_collision) ? resources->get(p_collision)->cull_mask : 0; }
	// Height-field colliders and the layers they render.
	std::map<uint64_t, uint32_t> heightfield_masks;
	bool particles_collision_is_heightfield(RID p_collision) const override { return heightfield_masks.count(p_collision.get_id()) > 0; }
	uint32_t particles_collision_get_height_field_mask(RID p_collision) const override { return heightfield_masks.count(p_collision.get_id()) ? heightfield_masks.at(p_collision.get_id()) : 0; }
	void particles_add_collision(RID p_particles, RID p_instance) override { collisions.insert({ p_particles.get_id(), p_instance.get_id() }); }
	void particles_remove_collision(RID p_particles, RID p_instance) override { collisions.erase({ p_particles.get_id(), p_instance.get_id() }); }
	RENDERER_ROUTES_PARTICLES(SCENE_FAKE_OP, SCENE_FAKE_CREATE)
	void update_particles() override {}
};


class TextureStorage : public RendererTextureStorage {
public:
	uint64_t next_id = 1;
	// Decals of the scene culler tests: instance -> decal.
	Resources *resources = nullptr;
	std::map<uint64_t, RID> decal_instances;
	RID decal_instance_create(RID p_decal) override {
		const RID rid = RID::from_uint64(resources->next_id++);
		decal_instances[rid.get_id()] = p_decal;
		return rid;
	}
	void decal_instance_free(RID p_instance) override { decal_instances.erase(p_instance.get_id()); }
	AABB decal_get_aabb(RID p_decal) const override { return resources->get(p_decal) ? resources->get(p_decal)->aabb : AABB(); }
	uint32_t decal_get_cull_mask(RID p_decal) const override { return resources->get(p_decal) ? resources->get(p_decal)->cull_mask : 0; }
	int live_targets = 0;
	// Render targets the storage reports as used (sampled) this frame.
	std::map<uint64_t, bool> used;
	std::map<uint64_t, Vector2i> sizes;
	std::map<uint64_t, bool> clear_requested;
	int clears_done = 0;

	RID render_target_create() override {
		live_targets++;
		return RID::from_uint64(next_id++);
	}
	void render_target_free(RID p_rid) override { live_targets--; }
	bool render_target_was_used(RID p_render_target) const override {
		auto it = used.find(p_render_target.get_id());
		return it != used.end() && it->second;
	}
	void render_target_set_size(RID p_render_target, int p_width, int p_height, uint32_t p_view_count) override { sizes[p_render_target.get_id()] = Vector2i(p_width, p_height); }
	void render_target_request_clear(RID p_render_target, const Color &p_clear_color) override { clear_requested[p_render_target.get_id()] = true; }
	bool render_target_is_clear_requested(RID p_render_target) override { return clear_requested[p_render_target.get_id()]; }
	void render_target_do_clear_request(RID p_render_target) override {
		clear_requested[p_render_target.get_id()] = false;
		clears_done++;
	}
	RENDERER_ROUTES_TEXTURE(SCENE_FAKE_OP, SCENE_FAKE_CREATE)
	RID texture_allocate() override { return RID(); }
	void texture_free(RID p_texture) override {}
	bool owns_texture(RID p_rid) const override { return bool(); }
#define SCENE_FAKE_INIT(m_owner, m_name, m_params, m_args, m_init, m_init_params, m_init_args) \
	void m_init m_init_params override {}
	RENDERER_ROUTES_TEXTURE_INIT(SCENE_FAKE_INIT)
#undef SCENE_FAKE_INIT
	Vector2 texture_size_with_proxy(RID p_proxy) override { return Vector2(); }
	void render_target_set_position(RID p_render_target, int p_x, int p_y) override {}
	Vector2i render_target_get_position(RID p_render_target) const override { return Vector2i(); }
	Vector2i render_target_get_size(RID p_render_target) const override { return Vector2i(); }
	RID render_target_get_texture(RID p_render_target) override { return RID(); }
	void render_target_set_transparent(RID p_render_target, bool p_is_transparent) override {}
	bool render_target_get_transparent(RID p_render_target) const override { return bool(); }
	void render_target_set_direct_to_screen(RID p_render_target, bool p_direct_to_screen) override {}
	bool render_target_get_direct_to_screen(RID p_render_target) const override { return bool(); }
	void render_target_set_as_unused(RID p_render_target) override {}
	Color render_target_get_clear_request_color(RID p_render_target) override { return Color(); }
	void render_target_disable_clear_request(RID p_render_target) override {}
	Rect2i render_target_get_sdf_rect(RID p_render_target) const override { return Rect2i(); }
	void render_target_mark_sdf_enabled(RID p_render_target, bool p_enabled) override {}
};

// A compositor that records the blits to each window.
class Compositor : public RendererCompositor {
public:
	bool opengl = false;
	uint64_t frame = 1;
	struct Blit {
		int window;
		std::vector<ScreenBlit> records;
	};
	std::vector<Blit> blits;
	int gl_finishes = 0;

	void blit_render_targets_to_screen(int p_screen, const ScreenBlit *p_render_targets, int p_amount) override {
		blits.push_back({ p_screen, std::vector<ScreenBlit>(p_render_targets, p_render_targets + p_amount) });
	}
	bool runs_on_opengl() const override { return opengl; }
	void finish_gl_frame(bool p_swap_buffers) override { gl_finishes++; }
	uint64_t get_frame_serial() const override { return frame; }
	RendererUtilities * get_utilities() override { return nullptr; }
	RendererLightStorage * get_light_storage() override { return nullptr; }
	RendererMaterialStorage * get_material_storage() override { return nullptr; }
	RendererMeshStorage * get_mesh_storage() override { return nullptr; }
	RendererParticlesStorage * get_particles_storage() override { return nullptr; }
	RendererTextureStorage * get_texture_storage() override { return nullptr; }
	RendererGI * get_gi() override { return nullptr; }
	RendererFog * get_fog() override { return nullptr; }
	RendererCanvasRender * get_canvas() override { return nullptr; }
	RendererSceneRender * get_scene() override { return nullptr; }
	void set_boot_image_with_stretch(const Ref<Image> &p_image, const Color &p_color, RenderingServer::SplashStretchMode p_stretch_mode, bool p_use_filter) override {}
	void initialize() override {}
	void begin_frame(double p_frame_step) override {}
	void end_frame(bool p_present) override {}
	void finalize() override {}
	double get_frame_step() const override { return double(); }
	double get_elapsed_time() const override { return double(); }
	bool allows_async_resource_setup() const override { return bool(); }
};

#undef SCENE_FAKE_OP
#undef SCENE_FAKE_CREATE

// Installs the fake storages in the render globals for one test's life.
struct World {
	Resources resources;
	Utilities utilities;
	MeshStorage meshes;
	LightStorage lights;
	ParticlesStorage particles;
	TextureStorage textures;
	MaterialStorage materials;

	World() {
		utilities.resources = &resources;
		meshes.resources = &resources;
		lights.resources = &resources;
		particles.resources = &resources;
		textures.resources = &resources;
		RSG::utilities = &utilities;
		RSG::mesh_storage = &meshes;
		RSG::light_storage = &lights;
		RSG::particles_storage = &particles;
		RSG::texture_storage = &textures;
		RSG::material_storage = &materials;
	}
	~World() {
		RSG::utilities = nullptr;
		RSG::mesh_storage = nullptr;
		RSG::light_storage = nullptr;
		RSG::particles_storage = nullptr;
		RSG::texture_storage = nullptr;
		RSG::material_storage = nullptr;
	}
};

} // namespace scene_fakes
