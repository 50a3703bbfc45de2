// RendererSceneCull: the 3D scene manager of the rendering server.
//
// Sections: records (cameras, scenarios, instances, per-base records, the
// dense cull arrays), operations (cameras and scenarios, instance settings,
// the deferred update with pairing, frame culling and camera rendering),
// freeing.
//
// Ownership: cameras, scenarios and instances live in thread-safe RID owners
// (their *_allocate may run on any thread); everything else belongs to the
// thread executing the rendering commands. Per-base records are heap objects
// owned by their instance; pairs come from a paged pool.
//
// Instance changes only queue the instance (pending_update_list); update()
// recomputes boxes, moves index leaves and rebuilds pairs once per frame.
// Invariant: a scenario's world_boxes and cull_entries have the same size,
// slot i of both describes the instance whose array_index is i; an instance
// holds a slot exactly while it is in a scenario, indexed and visible.
//
// Costs: the frame cull reads only the dense cull_entries and world_boxes
// for rejected instances; pairing is a box query per updated instance.
#pragma once

#include "core/math/aabb.h"
#include "core/math/dynamic_bvh.h"
#include "core/math/projection.h"
#include "core/math/transform_3d.h"
#include "core/os/spin_lock.h"
#include "core/templates/bin_sorted_array.h"
#include "core/templates/hash_map.h"
#include "core/templates/hash_set.h"
#include "core/templates/list.h"
#include "core/templates/local_vector.h"
#include "core/templates/paged_allocator.h"
#include "core/templates/paged_array.h"
#include "core/templates/rid_owner.h"
#include "core/templates/self_list.h"
#include "servers/rendering/instance_uniforms.h"
#include "servers/rendering/renderer_scene_occlusion_cull.h"
#include "servers/rendering/rendering_method.h"
#include "servers/rendering/rendering_server.h"
#include "servers/rendering/storage/dependency.h"

class RendererSceneRender;
class RenderGeometryInstance;
class RenderingLightCuller;
struct ShadowPassRecord;
struct ViewCamera;

class RendererSceneCull : public RenderingMethod {
public:
	enum SpatialIndex {
		SPATIAL_INDEX_GEOMETRY,
		SPATIAL_INDEX_VOLUMES,
		SPATIAL_INDEX_MAX,
	};

	struct Camera {
		enum ProjectionKind {
			PROJECTION_PERSPECTIVE,
			PROJECTION_ORTHOGONAL,
			PROJECTION_FRUSTUM,
		};
		ProjectionKind type = PROJECTION_PERSPECTIVE;
		float fov = 75.0f;
		float znear = 0.05f;
		float zfar = 4000.0f;
		float size = 1.0f;
		Vector2 offset;
		uint32_t layer_filter = 0xFFFFFFFF;
		bool keep_vertical_aspect = false;
		RID env;
		RID attributes;
		RID compositor;
		Transform3D transform;
	};

	// Minimum corner then maximum corner of one instance's world box.
	struct InstanceWorldBox {
		float bounds[6] = {};

		InstanceWorldBox() = default;
		explicit InstanceWorldBox(const AABB &p_box) {
			bounds[0] = p_box.position.x;
			bounds[1] = p_box.position.y;
			bounds[2] = p_box.position.z;
			bounds[3] = p_box.position.x + p_box.size.x;
			bounds[4] = p_box.position.y + p_box.size.y;
			bounds[5] = p_box.position.z + p_box.size.z;
		}
	};
	static_assert(sizeof(InstanceWorldBox) == 24, "six packed floats");

	struct Instance;
	struct InstanceVisibilityNotifierData;
	struct Scenario;

	enum EntryFlags : uint32_t {
		ENTRY_BASE_TYPE_BITS = 0xFF,
		ENTRY_CASTS_SHADOWS = 0x100,
		ENTRY_SHADOWS_ONLY = 0x200,
		ENTRY_REDRAW_WHEN_SEEN = 0x400,
		ENTRY_LIGHT_LIST_STALE = 0x800,
		ENTRY_PROBE_LIST_STALE = 0x1000,
		ENTRY_DECAL_LIST_STALE = 0x2000,
		ENTRY_VOXEL_GI_LIST_STALE = 0x4000,
		ENTRY_BLENDS_LIGHTMAP_CAPTURE = 0x8000,
		ENTRY_BAKED_LIGHT = 0x10000,
		ENTRY_HAS_MESH_INSTANCE = 0x20000,
		ENTRY_PROBE_NEEDS_RENDER = 0x40000,
		ENTRY_SKIP_OCCLUSION_TEST = 0x80000,
		ENTRY_RANGE_TOO_CLOSE = 0x100000,
		ENTRY_RANGE_HIDDEN = 0x200000,
		ENTRY_RANGE_UNDECIDED = 0x300000,
		ENTRY_RANGE_FADING_CHILDREN = 0x400000,
		ENTRY_PROJECTOR_SOFT_SHADOW_STALE = 0x800000,
		ENTRY_SKIP_ALL_CULLING = 0x1000000,
	};

	// The compact record the frame cull reads for every instance.
	struct InstanceCullEntry {
		uint32_t flags = 0;
		uint32_t layer_mask = 1;
		RID base_resource;
		union {
			uint64_t render_instance;
			RenderGeometryInstance *geometry_object;
			InstanceVisibilityNotifierData *notifier_record;
		};
		Instance *instance = nullptr;
		int32_t parent_entry = -1;
		int32_t visibility_slot = -1;
		uint64_t occlusion_hold_frame = 0;

		InstanceCullEntry() :
				render_instance(0) {}
	};

	struct InstanceVisibilityData {
		uint64_t in_range_viewports = 0;
		int32_t array_index = -1;
		int32_t fade_mode = 0;
		Vector3 position;
		Instance *instance = nullptr;
		float near_limit = 0.0f;
		float far_limit = 0.0f;
		float near_margin = 0.0f;
		float far_margin = 0.0f;
		float dependents_fade = 0.0f;
	};

	// The scenario's range-limited instances, grouped by dependency depth with
	// the deepest bin first so parents come before their dependencies. Every
	// move tells the instance and its cull entry the record's new index.
	class VisibilityArray : public BinSortedArray<InstanceVisibilityData> {
	protected:
		void _update_idx(InstanceVisibilityData &r_element, uint64_t p_idx) override;

	public:
		Scenario *scenario = nullptr;
	};

	struct Scenario {
		DynamicBVH spatial_indexes[SPATIAL_INDEX_MAX];
		RID self;
		List<Instance *> *directional_light_list = nullptr;
		RID environment;
		RID fallback_environment;
		RID camera_attributes;
		RID compositor;
		RID probe_shadow_atlas;
		RID probe_reflection_atlas;
		uint64_t taken_viewport_bits = 0;
		// Viewports past the 64th are refused a bit and counted here instead.
		bool viewport_bits_exhausted_reported = false;
		HashMap<RID, uint64_t> viewport_visibility_masks;
		SelfList<Instance>::List instances;
		LocalVector<RID> dynamic_light_instances;
		PagedArray<InstanceWorldBox> world_boxes;
		PagedArray<InstanceCullEntry> cull_entries;
		VisibilityArray visibility_records;

		Scenario() {
			visibility_records.scenario = this;
			spatial_indexes[SPATIAL_INDEX_GEOMETRY].set_index(SPATIAL_INDEX_GEOMETRY);
			spatial_indexes[SPATIAL_INDEX_VOLUMES].set_index(SPATIAL_INDEX_VOLUMES);
		}
		~Scenario() {
			if (directional_light_list != nullptr) {
				memdelete(directional_light_list);
			}
		}
	};

	// Per-base records. Destroying one unlinks it from the lists holding it
	// and never frees renderer-side objects (the culler frees those first).
	struct InstanceBaseData {
		virtual ~InstanceBaseData() {}
	};

	struct InstanceGeometryData : public InstanceBaseData {
		RenderGeometryInstance *geometry_instance = nullptr;
		HashSet<Instance *> lights;
		bool casts_shadows = true;
		bool material_is_animated = true;
		int32_t projector_count = 0;
		int32_t softshadow_count = 0;
		HashSet<Instance *> paired_decals;
		HashSet<Instance *> reflection_probes;
		HashSet<Instance *> paired_voxel_gi;
		HashSet<Instance *> lightmap_captures;
	};

	struct InstanceLightData : public InstanceBaseData {
		RID instance;
		uint64_t shadow_version = 0;
		List<Instance *>::Element *directional_list_element = nullptr;
		bool has_projector = false;
		bool has_soft_shadow = false;
		HashSet<Instance *> geometries;
		int32_t bake_mode = RenderingServer::LIGHT_BAKE_DISABLED;
		int32_t max_sdfgi_cascade = 2;
		uint32_t cull_mask = 0xFFFFFFFF;
		int32_t shadow_refresh_owed = 1;
		int32_t last_considered_frame = -1;
		bool seen_by_several_views = false;
		int32_t shadow_deadline_frame = -1;
	};

	struct InstanceReflectionProbeData : public InstanceBaseData {
		Instance *owner = nullptr;
		RID instance;
		// The face the probe renders next; -1 while not rendering.
		int32_t next_render_step = -1;
		SelfList<InstanceReflectionProbeData> render_queue_link;
		HashSet<Instance *> geometries;

		InstanceReflectionProbeData() :
				render_queue_link(this) {}
	};

	struct InstanceDecalData : public InstanceBaseData {
		Instance *owner = nullptr;
		RID instance;
		uint32_t cull_mask = 0xFFFFFFFF;
		HashSet<Instance *> geometries;
	};

	struct InstanceVoxelGIData : public InstanceBaseData {
		Instance *owner = nullptr;
		RID gi_probe_instance;
		bool invalid = true;
		uint32_t base_version = 0;
		HashSet<Instance *> geometries;
		HashSet<Instance *> dynamic_geometry;
		HashSet<Instance *> lights;
		SelfList<InstanceVoxelGIData> gi_update_link;
		// The lights the volume was last updated with.
		struct LightSnapshot {
			uint32_t type = 0;
			Transform3D transform;
			Color color;
			float energy = 0.0f;
			float intensity = 0.0f;
			float indirect_energy = 0.0f;
			float radius = 0.0f;
			float attenuation = 0.0f;
			float spot_angle = 0.0f;
			float spot_attenuation = 0.0f;
			bool has_shadow = false;
			uint32_t sky_mode = 0;

			bool operator==(const LightSnapshot &p_other) const;
		};
		LocalVector<LightSnapshot> light_snapshot;
		Vector<RID> light_instance_rids;

		InstanceVoxelGIData() :
				gi_update_link(this) {}
	};

	struct InstanceLightmapData : public InstanceBaseData {
		RID instance;
		// Geometry whose box overlaps the lightmap.
		HashSet<Instance *> geometries;
		// Geometry using this lightmap (instance_geometry_set_lightmap).
		HashSet<Instance *> capturing_geometry;
	};

	struct InstanceParticlesCollisionData : public InstanceBaseData {
		RID instance;
		uint32_t cull_mask = 0xFFFFFFFF;
	};

	struct InstanceFogVolumeData : public InstanceBaseData {
		RID instance;
	};

	struct InstanceVisibilityNotifierData : public InstanceBaseData {
		bool newly_seen = false;
		uint64_t seen_frame = 0;
		RID base;
		SelfList<InstanceVisibilityNotifierData> seen_link;

		InstanceVisibilityNotifierData() :
				seen_link(this) {}
	};

	struct PairRecord {
		Instance *a = nullptr;
		Instance *b = nullptr;
		SelfList<PairRecord> link_a;
		SelfList<PairRecord> link_b;

		PairRecord() :
				link_a(this), link_b(this) {}
	};

	struct Instance {
		RenderingServer::InstanceType base_type = RenderingServer::INSTANCE_NONE;
		RID base;
		RID skeleton;
		RID material_override;
		RID material_overlay;
		RID deform_mesh_instance;
		Transform3D transform;
		bool teleport_pending = false;
		float lod_bias = 1.0f;
		bool ignore_occlusion_culling = false;
		bool skip_all_culling = false;
		Vector<RID> materials;
		RenderingServer::ShadowCastingSetting shadow_casting = RenderingServer::SHADOW_CASTING_SETTING_ON;
		uint32_t layer_mask = 1;
		bool visible = true;
		bool baked_light_on = true;
		bool dynamic_gi_on = false;
		bool redraw_when_seen = false;
		Instance *lightmap = nullptr;
		Rect2 lightmap_uv_scale;
		int32_t lightmap_layer = 0;
		Vector<Color> capture_sh;
		AABB aabb;
		AABB world_aabb;
		AABB previous_world_aabb;
		InstanceUniforms shader_uniforms;
		RID self;
		DynamicBVH::LeafID index_leaf;
		int32_t array_index = -1;
		int32_t visibility_slot = -1;
		float visibility_range_begin = 0.0f;
		float visibility_range_end = 0.0f;
		float visibility_range_begin_margin = 0.0f;
		float visibility_range_end_margin = 0.0f;
		int32_t visibility_range_fade_mode = RenderingServer::VISIBILITY_RANGE_FADE_DISABLED;
		Instance *visibility_parent = nullptr;
		HashSet<Instance *> visibility_children;
		uint32_t visibility_depth = 0;
		float transparency = 0.0f;
		Scenario *scenario = nullptr;
		SelfList<Instance> scenario_link;
		bool aabb_dirty = false;
		bool dependencies_dirty = false;
		SelfList<Instance> update_link;
		AABB *custom_aabb = nullptr;
		float extra_cull_margin = 0.0f;
		ObjectID object_id;
		float sorting_offset = 0.0f;
		bool use_aabb_center = true;
		Vector<Color> capture_target_sh;
		uint64_t capture_blend_frame = 0;
		uint64_t version = 1;
		InstanceBaseData *base_record = nullptr;
		SelfList<PairRecord>::List pairs;
		uint64_t pair_mark = 0;
		DependencyListener resource_listener;
		// The culler owning the instance, reached by the listener callbacks.
		RendererSceneCull *culler = nullptr;

		Instance() :
				scenario_link(this), update_link(this) {
			resource_listener.owner = this;
			resource_listener.on_changed = &RendererSceneCull::_dependency_changed;
			resource_listener.on_deleted = &RendererSceneCull::_dependency_deleted;
		}
		~Instance() {
			if (base_record != nullptr) {
				memdelete(base_record);
			}
			if (custom_aabb != nullptr) {
				memdelete(custom_aabb);
			}
		}
	};

	// One camera view's culling input (built per pass on the stack).
	struct Frustum {
		Plane planes[6];
		// Per plane: the box bound indices (min x,y,z = 0..2, max = 3..5) of
		// the corner lying farthest inside the plane.
		uint8_t corner[6][3] = {};
		uint32_t count = 0;

		void set(const Vector<Plane> &p_planes);
		// Sets plane p_index with its corner selectors; the count is the caller's.
		void set_plane(uint32_t p_index, const Plane &p_plane);
		// True when the box lies fully outside one plane.
		_FORCE_INLINE_ bool rejects(const InstanceWorldBox &p_box) const {
			for (uint32_t i = 0; i < count; i++) {
				const Vector3 c(p_box.bounds[corner[i][0]], p_box.bounds[corner[i][1]], p_box.bounds[corner[i][2]]);
				if (planes[i].normal.dot(c) - planes[i].d >= 0) {
					return true;
				}
			}
			return false;
		}
	};

	static constexpr uint32_t MAX_DIRECTIONAL_SHADOWS = 8;
	static constexpr uint32_t MAX_SHADOW_CASCADES = 4;
	static constexpr uint32_t MAX_SHADOW_PASSES = 512;

	// One cascade of a directional shadow: the casters' frustum and what the
	// light storage needs to draw the cascade's map.
	struct DirectionalShadowCascade {
		Frustum caster_frustum;
		Projection light_projection;
		Transform3D light_transform;
		float depth_range = 0.0f;
		float split_far = 0.0f;
		float texel_size = 0.0f;
		float bias_depth_scale = 0.0f;
		float near_side_depth = 0.0f;
		Vector2 atlas_uv_scale;
	};

	struct DirectionalShadow {
		RID light_instance_rid;
		uint32_t shadow_caster_mask = 0xFFFFFFFF;
		uint32_t used_cascades = 0;
		DirectionalShadowCascade cascade_data[MAX_SHADOW_CASCADES];
	};

	struct CullFrame {
		Frustum view_frustum;
		DirectionalShadow dir_shadows[MAX_DIRECTIONAL_SHADOWS];
		uint32_t dir_shadow_count = 0;
		SpinLock shared_lock;
	};

	struct CullInput {
		CullFrame *frame_state = nullptr;
		Scenario *scenario = nullptr;
		RID shadow_atlas;
		Transform3D camera_transform;
		uint32_t camera_layers = 0;
		Instance *probe_being_rendered = nullptr;
		const Projection *camera_projection = nullptr;
		uint64_t viewport_bit = 0;
		// Null: no occlusion test.
		const RendererSceneOcclusionCull::HZBuffer *depth_pyramid = nullptr;
	};

	struct CascadeCasterLists {
		PagedArray<RenderGeometryInstance *> per_cascade[MAX_SHADOW_CASCADES];
	};

	struct CullResultLists {
		PagedArray<RenderGeometryInstance *> visible_geometry;
		PagedArray<Instance *> visible_lights;
		PagedArray<RID> visible_light_rids;
		PagedArray<RID> visible_lightmaps;
		PagedArray<RID> visible_probes;
		PagedArray<RID> visible_decals;
		PagedArray<RID> visible_voxel_gi;
		PagedArray<RID> mesh_updates;
		PagedArray<RID> visible_fog_volumes;
		CascadeCasterLists dir_shadow_casters[MAX_DIRECTIONAL_SHADOWS];

		void bind(PagedArrayPool<RenderGeometryInstance *> *p_geometry_pool, PagedArrayPool<Instance *> *p_instance_pool, PagedArrayPool<RID> *p_rid_pool);
		void clear();
		void reset();
		// Moves every element of p_from into the same list here.
		void merge(CullResultLists &p_from);
	};

private:
	RendererSceneRender *scene_renderer = nullptr;
	uint32_t geometry_pairing_types = 0;
	bool interpolation_active = false;

	mutable RID_Owner<Camera, true> camera_allocator;
	mutable RID_Owner<Scenario, true> scenario_allocator;
	mutable RID_Owner<Instance, true> instance_allocator;

	PagedArrayPool<InstanceWorldBox> world_box_page_pool;
	PagedArrayPool<InstanceCullEntry> cull_entry_page_pool;
	PagedArrayPool<InstanceVisibilityData> visibility_record_page_pool;
	PagedArrayPool<RenderGeometryInstance *> geometry_result_page_pool;
	PagedArrayPool<Instance *> instance_result_page_pool;
	PagedArrayPool<RID> rid_result_page_pool;

	SelfList<Instance>::List pending_update_list;
	// Reflection probes waiting to be rendered, voxel GI volumes waiting for
	// their update, particle colliders whose height field must be redrawn.
	SelfList<InstanceReflectionProbeData>::List probe_render_queue;
	SelfList<InstanceVoxelGIData>::List gi_volume_update_queue;
	HashSet<Instance *> heightfield_collider_queue;
	SelfList<InstanceVisibilityNotifierData>::List seen_notifier_list;
	SpinLock notifier_list_lock;
	PagedAllocator<PairRecord> pair_record_pool;
	uint64_t pairing_pass = 0;

	CullFrame cull_frame;
	CullResultLists main_cull_lists;
	RenderingLightCuller *caster_culler = nullptr;
	// The shadow maps the current pass draws (MAX_SHADOW_PASSES records).
	ShadowPassRecord *shadow_passes = nullptr;
	uint32_t shadow_pass_count = 0;
	// Scratch list of one positional shadow face's casters.
	PagedArray<Instance *> shadow_candidates;
	// Scratch list of the instances around a height-field collider.
	PagedArray<Instance *> scratch_instances;
	// One result record per worker thread for the threaded frame cull.
	LocalVector<CullResultLists *> thread_cull_lists;
	// A cull of at most this many instances stays on the calling thread.
	uint32_t parallel_cull_min_instances = 1000;
	// Answers no occluder and warns once; installed as the occlusion culler.
	RendererSceneOcclusionCull *default_occlusion_culler = nullptr;
	// Occluded instances stay listed for a few buffer updates after they were
	// last seen, so a jittered buffer does not make them flicker.
	bool occlusion_jitter = false;
	// Incremental rebalancing passes per index and frame.
	int indexer_update_iterations = 10;

	struct CullSlices {
		RendererSceneCull *cull = nullptr;
		CullInput *input = nullptr;
		uint64_t count = 0;
		uint32_t slices = 0;
	};
	static void _scene_cull_slice(void *p_userdata, uint32_t p_slice);
	// Culls the whole scenario of p_input into r_result, on the worker pool
	// in disjoint slices when it is large enough.
	void _scene_cull_all(CullInput &p_input, CullResultLists &r_result);
	uint64_t scene_pass_serial = 0;
	// Jitter offsets in [-1, 1], entry i for phase i; grown on demand.
	LocalVector<Vector2> jitter_offsets;

	// Dependency callbacks of every instance's resource listener.
	static void _dependency_changed(DependencyChange p_change, DependencyListener *p_listener);
	static void _dependency_deleted(const RID &p_rid, DependencyListener *p_listener);

	void _queue_instance_update(Instance *p_instance, bool p_bounds_changed, bool p_dependencies_changed);
	void _release_base(Instance *p_instance);
	// Creates the per-base record and renderer object of a probe, decal,
	// voxel GI, lightmap, collider, fog volume or occluder; false for any
	// other type.
	bool _create_volume_record(Instance *p_instance, RenderingServer::InstanceType p_type, RID p_base);
	void _release_volume_record(Instance *p_instance);
	// Leaving a scenario / joining one, for those types.
	void _volume_leave_scenario(Instance *p_instance, Scenario *p_scenario);
	void _volume_enter_scenario(Instance *p_instance);
	// Local box and transform push of those types; the cull entry's renderer
	// instance.
	AABB _volume_aabb(const Instance *p_instance) const;
	void _volume_push_transform(Instance *p_instance);
	static uint64_t _volume_render_instance(const Instance *p_instance);
	// Applies (or undoes) a pair between geometry and a probe, decal, voxel
	// GI, lightmap or collider, or a light and a voxel GI.
	void _volume_pair(Instance *p_first, Instance *p_second, bool p_pair);
	void _mark_entry(Instance *p_instance, uint32_t p_flag);

	// A geometry instance receives at most this many paired objects of a kind.
	static constexpr uint32_t MAX_PAIRED_RIDS = 32;
	// Hands the renderer instances of a paired set (at most MAX_PAIRED_RIDS,
	// in set order) to p_send(rids, count).
	template <typename RidOf, typename Send>
	static void _hand_over_pairs(const HashSet<Instance *> &p_set, RidOf &&p_rid_of, Send &&p_send) {
		RID rids[MAX_PAIRED_RIDS];
		uint32_t count = 0;
		for (Instance *paired : p_set) {
			if (count == MAX_PAIRED_RIDS) {
				break;
			}
			rids[count++] = p_rid_of(paired);
		}
		p_send(rids, count);
	}
	static void _hand_over_voxel_gi(const InstanceGeometryData *p_geom, RenderGeometryInstance *p_geometry_instance);
	// Samples the paired lightmaps' captures at the instance's centre and
	// blends them into its capture target.
	void _update_instance_lightmap_captures(Instance *p_instance);
	// One step of a probe: 0 renders the six faces, later steps post-process.
	// True when the probe is finished (or cannot be rendered).
	bool _render_reflection_probe_step(Instance *p_instance, int p_step);
	// Refreshes the volume's light list; true when it changed.
	bool _refresh_voxel_gi_lights(Scenario *p_scenario, InstanceVoxelGIData *p_gi);
	void _light_leave_scenario(Instance *p_instance);
	void _update_dirty_instance(Instance *p_instance);
	void _update_instance_aabb(Instance *p_instance);
	// Creates or frees the deform instance a skinned or blend-shaped mesh needs.
	void _update_mesh_instance(Instance *p_instance);
	void _update_instance(Instance *p_instance);
	void _index_instance(Instance *p_instance);
	void _pair_instance(Instance *p_instance);
	void _instance_pair(Instance *p_a, Instance *p_b, bool p_pair);
	void _unpair_instance(Instance *p_instance);
	void _mark_light_shadows_dirty(InstanceGeometryData *p_geom);
	// The renderer's instance of a geometry instance; null for other bases
	// (and, reported, for a geometry whose renderer refused to create one).
	static RenderGeometryInstance *_geometry_instance_of(Instance *p_instance);
	// True when walking up from p_instance meets an instance twice (a cycle).
	bool _recompute_visibility_depth(Instance *p_instance);
	void _refresh_visibility_state(Instance *p_instance);
	// Tests records [p_from, p_to) of one bin by camera distance.
	void _cull_visibility_ranges(Scenario *p_scenario, const Vector3 &p_eye, uint64_t p_viewport_bit, uint64_t p_from, uint64_t p_to);
	void _cull_all_visibility_ranges(Scenario *p_scenario, const Vector3 &p_eye, uint64_t p_viewport_bit);
	void _set_entry_flag(Instance *p_instance, uint32_t p_flag, bool p_enabled);
	void _scene_cull(CullInput &p_input, CullResultLists &r_result, uint64_t p_from, uint64_t p_to);
	// Splits the camera depth into the light's cascades and fits each
	// cascade's caster frustum and shadow projection (entry p_shadow_slot).
	void _light_instance_setup_directional_shadow(int p_shadow_slot, Instance *p_instance, Transform3D p_camera_transform, const Projection &p_camera_projection, bool p_camera_is_orthogonal);
	// Turns the prepared cascades into shadow passes.
	void _update_directional_shadows();
	// Decides which omni and spot shadows are redrawn and gathers their casters.
	void _update_positional_shadows(Scenario *p_scenario, const ViewCamera *p_view, RID p_shadow_atlas, uint32_t p_layers);
	// One positional shadow map face: gathers, filters and records its casters.
	// True when a taken caster has an animated material.
	bool _positional_shadow_face(Scenario *p_scenario, Instance *p_light, const Plane *p_planes, int p_pass, const Projection &p_projection, const Transform3D &p_transform, float p_far, uint32_t p_layers);
	void _empty_shadow_passes();
	// Appends every instance of one index whose box is not wholly outside
	// one of the planes.
	void _index_convex_query(Scenario *p_scenario, SpatialIndex p_index, const Plane *p_planes, int p_plane_count, PagedArray<Instance *> &r_found);
	void _render_scene(const ViewCamera *p_view, const Ref<RenderSceneBuffers> &p_render_buffers, RID p_environment, RID p_attributes, RID p_compositor, uint32_t p_layers, RID p_scenario, RID p_viewport, RID p_shadow_atlas, Instance *p_probe, int p_probe_face, float p_screen_mesh_lod_threshold, bool p_draw_shadows, SceneRenderInfo *r_render_info);

public:
	// The culler the rendering server created (the last one constructed).
	static RendererSceneCull *singleton;

	// Once, before any instance exists.
	void attach_scene_renderer(RendererSceneRender *p_scene_renderer);
	RendererSceneRender *get_scene_renderer() const { return scene_renderer; }
	uint32_t get_geometry_pairing_types() const { return geometry_pairing_types; }

	// Cameras.
	RID camera_allocate() override;
	void camera_initialize(RID p_rid) override;
	void camera_set_perspective(RID p_camera, float p_fovy_degrees, float p_z_near, float p_z_far) override;
	void camera_set_orthogonal(RID p_camera, float p_size, float p_z_near, float p_z_far) override;
	void camera_set_frustum(RID p_camera, float p_size, const Vector2 &p_offset, float p_z_near, float p_z_far) override;
	void camera_set_transform(RID p_camera, const Transform3D &p_transform) override;
	void camera_set_cull_mask(RID p_camera, uint32_t p_layers) override;
	void camera_set_environment(RID p_camera, RID p_env) override;
	void camera_set_camera_attributes(RID p_camera, RID p_attributes) override;
	void camera_set_compositor(RID p_camera, RID p_compositor) override;
	void camera_set_use_vertical_aspect(RID p_camera, bool p_enable) override;
	bool owns_camera(RID p_camera) const override;
	// Null when the RID names no camera (no report).
	const Camera *get_camera(RID p_camera) const;

	// Scenarios.
	RID scenario_allocate() override;
	void scenario_initialize(RID p_rid) override;
	void scenario_set_environment(RID p_scenario, RID p_environment) override;
	void scenario_set_camera_attributes(RID p_scenario, RID p_attributes) override;
	void scenario_set_fallback_environment(RID p_scenario, RID p_environment) override;
	void scenario_set_compositor(RID p_scenario, RID p_compositor) override;
	bool owns_scenario(RID p_scenario) const override;
	RID scenario_get_environment(RID p_scenario) override;
	// Hands the viewport the lowest free of the scenario's 64 visibility bits;
	// a viewport past the 64th is refused (reported once per scenario).
	void scenario_add_viewport_visibility_mask(RID p_scenario, RID p_viewport) override;
	void scenario_remove_viewport_visibility_mask(RID p_scenario, RID p_viewport) override;
	// 0 when the viewport holds no bit in the scenario.
	uint64_t scenario_get_viewport_visibility_bit(RID p_scenario, RID p_viewport) const;

	RID resolve_camera_environment(RID p_camera, RID p_scenario) const;
	RID resolve_camera_compositor(RID p_camera, RID p_scenario) const;

	// Instances.
	RID instance_allocate() override;
	void instance_initialize(RID p_rid) override;
	void instance_set_base(RID p_instance, RID p_base) override;
	void instance_set_scenario(RID p_instance, RID p_scenario) override;
	void instance_set_layer_mask(RID p_instance, uint32_t p_mask) override;
	void instance_set_pivot_data(RID p_instance, float p_sorting_offset, bool p_use_aabb_center) override;
	void instance_set_transform(RID p_instance, const Transform3D &p_transform) override;
	void instance_attach_object_instance_id(RID p_instance, uint64_t p_id) override;
	// The index is checked before the list grows: a bad one changes nothing.
	void instance_set_surface_override_material(RID p_instance, int p_surface, RID p_material) override;
	void instance_set_visible(RID p_instance, bool p_visible) override;
	void instance_set_blend_shape_weight(RID p_instance, int p_shape, float p_weight) override;
	void instance_teleport(RID p_instance) override;
	void instance_set_custom_aabb(RID p_instance, AABB p_aabb) override;
	void instance_attach_skeleton(RID p_instance, RID p_skeleton) override;
	void instance_set_extra_visibility_margin(RID p_instance, float p_margin) override;
	void instance_set_ignore_culling(RID p_instance, bool p_enabled) override;
	void instance_set_visibility_parent(RID p_instance, RID p_parent) override;
	void instance_geometry_set_visibility_range(RID p_instance, float p_min, float p_max, float p_min_margin, float p_max_margin, RenderingServer::VisibilityRangeFadeMode p_fade_mode) override;
	void instance_geometry_set_flag(RID p_instance, RenderingServer::InstanceFlags p_flags, bool p_enabled) override;
	void instance_geometry_set_cast_shadows_setting(RID p_instance, RenderingServer::ShadowCastingSetting p_shadow_casting_setting) override;
	void instance_geometry_set_material_override(RID p_instance, RID p_material) override;
	void instance_geometry_set_material_overlay(RID p_instance, RID p_material) override;
	void instance_geometry_set_transparency(RID p_instance, float p_transparency) override;
	void instance_geometry_set_lod_bias(RID p_instance, float p_lod_bias) override;
	// Only a lightmap instance is accepted as lightmap (or a null RID).
	void instance_geometry_set_lightmap(RID p_instance, RID p_lightmap, const Rect2 &p_lightmap_uv_scale, int p_lightmap_slice) override;
	void instance_geometry_set_shader_parameter(RID p_instance, const StringName &p_parameter, const Variant &p_value) override;
	Variant instance_geometry_get_shader_parameter(RID p_instance, const StringName &p_parameter) const override;
	Variant instance_geometry_get_shader_parameter_default_value(RID p_instance, const StringName &p_parameter) const override;
	// Applies queued changes first, so newly set materials are listed.
	void instance_geometry_get_shader_parameter_list(RID p_instance, List<PropertyInfo> *p_parameters) const override;

	// Queries apply the queued changes first. An empty convex gives nothing.
	Vector<ObjectID> instances_cull_aabb(const AABB &p_aabb, RID p_scenario) const override;
	Vector<ObjectID> instances_cull_ray(const Vector3 &p_from, const Vector3 &p_to, RID p_scenario) const override;
	Vector<ObjectID> instances_cull_convex(const Vector<Plane> &p_convex, RID p_scenario) const override;

	// Passed to the scene renderer unchanged.
#define RENDERER_SCENE_CULL_DECLARE(m_ret, m_name, m_params, m_args) m_ret m_name m_params override;
	RENDERING_METHOD_PASS_THROUGH(RENDERER_SCENE_CULL_DECLARE)
	RENDERING_METHOD_ENVIRONMENT(RENDERER_SCENE_CULL_DECLARE)
	void environment_set_camera_id(RID p_env, int p_id) override;
	bool is_environment(RID p_rid) const override;
#undef RENDERER_SCENE_CULL_DECLARE

	// Compositors and their effects live in the scene renderer's storage.
	RID compositor_effect_allocate() override;
	void compositor_effect_initialize(RID p_rid) override;
	void compositor_effect_set_enabled(RID p_effect, bool p_enabled) override;
	void compositor_effect_set_callback(RID p_effect, RenderingServer::CompositorEffectCallbackType p_callback_type, const Callable &p_callback) override;
	void compositor_effect_set_flag(RID p_effect, RenderingServer::CompositorEffectFlags p_flag, bool p_set) override;
	RID compositor_allocate() override;
	void compositor_initialize(RID p_rid) override;
	// Entries that are not RIDs or name no effect are dropped.
	void compositor_set_compositor_effects(RID p_compositor, const Array &p_effects) override;

	// Applies every queued instance change: boxes, index leaves, pairs.
	void flush_pending_updates();
	// Renders the geometry around each queued height-field collider into its map.
	void render_particle_colliders();
	void update() override;
	void render_probes() override;
	void draw_empty_scene(const Ref<RenderSceneBuffers> &p_render_buffers, RID p_scenario, RID p_shadow_atlas) override;

	// Culls one camera view of a scenario into r_result (one thread).
	void cull_view(RID p_scenario, const Transform3D &p_camera_transform, const Projection &p_projection, uint32_t p_layers, uint64_t p_viewport_bit, CullResultLists &r_result, const RendererSceneOcclusionCull::HZBuffer *p_depth_pyramid = nullptr);
	// Binds a caller's result record to the culler's page pools.
	void bind_result_lists(CullResultLists &r_lists);
	void render_camera(const Ref<RenderSceneBuffers> &p_render_buffers, RID p_camera, RID p_scenario, RID p_viewport, const Vector2 &p_viewport_size, uint32_t p_jitter_phase_count, float p_screen_mesh_lod_threshold, RID p_shadow_atlas, SceneRenderInfo *r_render_info) override;

	void flush_visibility_notifiers() override;
	void interpolation_tick(bool p_process) override;
	void set_physics_interpolation_enabled(bool p_enabled) override { interpolation_active = p_enabled; }
	void tick() override;
	void before_draw(bool p_will_draw) override;
	bool free(RID p_rid) override;

	// For tests: the record behind an instance RID, or null.
	Instance *get_instance(RID p_instance) const { return instance_allocator.get_or_null(p_instance); }
	Scenario *get_scenario(RID p_scenario) const { return scenario_allocator.get_or_null(p_scenario); }
	RenderingLightCuller *get_light_culler() const { return caster_culler; }
	const CullFrame &get_cull_frame() const { return cull_frame; }

	RendererSceneCull();
	~RendererSceneCull() override;
};
