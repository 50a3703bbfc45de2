#include "servers/rendering/renderer_scene_cull.h"

#include "servers/rendering/renderer_scene_cull_light_culler.h"

#include "core/config/project_settings.h"
#include "core/error_reporting/error_macros.h"
#include "core/object/worker_thread_pool.h"
#include "core/variant/array.h"
#include "servers/rendering/renderer_compositor.h"
#include "servers/rendering/renderer_geometry_instance.h"
#include "servers/rendering/renderer_scene_render.h"
#include "servers/rendering/rendering_server_globals.h"
#include "servers/rendering/storage/light_storage.h"
#include "servers/rendering/storage/material_storage.h"
#include "servers/rendering/storage/mesh_storage.h"
#include "servers/rendering/storage/particles_storage.h"
#include "servers/rendering/storage/texture_storage.h"
#include "servers/rendering/storage/utilities.h"

#include <cmath>

namespace {

bool is_geometry(RenderingServer::InstanceType p_type) {
	return ((1 << p_type) & RenderingServer::INSTANCE_GEOMETRY_MASK) != 0;
}

// The box of the eight transformed corners, computed per axis.
AABB xform_box(const Transform3D &p_transform, const AABB &p_box) {
	Vector3 min = p_transform.origin;
	Vector3 max = p_transform.origin;
	for (int i = 0; i < 3; i++) {
		for (int j = 0; j < 3; j++) {
			const real_t a = p_transform.basis[i][j] * p_box.position[j];
			const real_t b = p_transform.basis[i][j] * (p_box.position[j] + p_box.size[j]);
			min[i] += MIN(a, b);
			max[i] += MAX(a, b);
		}
	}
	return AABB(min, max - min);
}

} // namespace

// ---------------------------------------------------------------------------
// Cameras
// ---------------------------------------------------------------------------

RID RendererSceneCull::camera_allocate() {
	return camera_allocator.allocate_rid();
}

void RendererSceneCull::camera_initialize(RID p_rid) {
	camera_allocator.initialize_rid(p_rid);
}

void RendererSceneCull::camera_set_perspective(RID p_camera, float p_fovy_degrees, float p_z_near, float p_z_far) {
	Camera *camera = camera_allocator.get_or_null(p_camera);
	ERR_FAIL_NULL(camera);
	camera->type = Camera::PROJECTION_PERSPECTIVE;
	camera->fov = p_fovy_degrees;
	camera->znear = p_z_near;
	camera->zfar = p_z_far;
}

void RendererSceneCull::camera_set_orthogonal(RID p_camera, float p_size, float p_z_near, float p_z_far) {
	Camera *camera = camera_allocator.get_or_null(p_camera);
	ERR_FAIL_NULL(camera);
	camera->type = Camera::PROJECTION_ORTHOGONAL;
	camera->size = p_size;
	camera->znear = p_z_near;
	camera->zfar = p_z_far;
}

void RendererSceneCull::camera_set_frustum(RID p_camera, float p_size, const Vector2 &p_offset, float p_z_near, float p_z_far) {
	Camera *camera = camera_allocator.get_or_null(p_camera);
	ERR_FAIL_NULL(camera);
	camera->type = Camera::PROJECTION_FRUSTUM;
	camera->size = p_size;
	camera->offset = p_offset;
	camera->znear = p_z_near;
	camera->zfar = p_z_far;
}

void RendererSceneCull::camera_set_transform(RID p_camera, const Transform3D &p_transform) {
	Camera *camera = camera_allocator.get_or_null(p_camera);
	ERR_FAIL_NULL(camera);
	camera->transform = p_transform.orthonormalized();
}

void RendererSceneCull::camera_set_cull_mask(RID p_camera, uint32_t p_layers) {
	Camera *camera = camera_allocator.get_or_null(p_camera);
	ERR_FAIL_NULL(camera);
	camera->layer_filter = p_layers;
}

void RendererSceneCull::camera_set_environment(RID p_camera, RID p_env) {
	Camera *camera = camera_allocator.get_or_null(p_camera);
	ERR_FAIL_NULL(camera);
	camera->env = p_env;
}

void RendererSceneCull::camera_set_camera_attributes(RID p_camera, RID p_attributes) {
	Camera *camera = camera_allocator.get_or_null(p_camera);
	ERR_FAIL_NULL(camera);
	camera->attributes = p_attributes;
}

void RendererSceneCull::camera_set_compositor(RID p_camera, RID p_compositor) {
	Camera *camera = camera_allocator.get_or_null(p_camera);
	ERR_FAIL_NULL(camera);
	camera->compositor = p_compositor;
}

void RendererSceneCull::camera_set_use_vertical_aspect(RID p_camera, bool p_enable) {
	Camera *camera = camera_allocator.get_or_null(p_camera);
	ERR_FAIL_NULL(camera);
	camera->keep_vertical_aspect = p_enable;
}

bool RendererSceneCull::owns_camera(RID p_camera) const {
	return camera_allocator.owns(p_camera) && camera_allocator.get_or_null(p_camera) != nullptr;
}

const RendererSceneCull::Camera *RendererSceneCull::get_camera(RID p_camera) const {
	return camera_allocator.get_or_null(p_camera);
}

// ---------------------------------------------------------------------------
// Scenarios
// ---------------------------------------------------------------------------

RID RendererSceneCull::scenario_allocate() {
	return scenario_allocator.allocate_rid();
}

void RendererSceneCull::scenario_initialize(RID p_rid) {
	scenario_allocator.initialize_rid(p_rid);
	Scenario *scenario = scenario_allocator.get_or_null(p_rid);
	ERR_FAIL_NULL(scenario);
	scenario->self = p_rid;
	scenario->world_boxes.set_page_pool(&world_box_page_pool);
	scenario->cull_entries.set_page_pool(&cull_entry_page_pool);
	scenario->visibility_records.set_page_pool(&visibility_record_page_pool);
	if (RendererSceneOcclusionCull::get_singleton() != default_occlusion_culler && RendererSceneOcclusionCull::get_singleton() != nullptr) {
		RendererSceneOcclusionCull::get_singleton()->add_scenario(p_rid);
	}
}

void RendererSceneCull::scenario_set_environment(RID p_scenario, RID p_environment) {
	Scenario *scenario = scenario_allocator.get_or_null(p_scenario);
	ERR_FAIL_NULL(scenario);
	scenario->environment = p_environment;
}

void RendererSceneCull::scenario_set_camera_attributes(RID p_scenario, RID p_attributes) {
	Scenario *scenario = scenario_allocator.get_or_null(p_scenario);
	ERR_FAIL_NULL(scenario);
	scenario->camera_attributes = p_attributes;
}

void RendererSceneCull::scenario_set_fallback_environment(RID p_scenario, RID p_environment) {
	Scenario *scenario = scenario_allocator.get_or_null(p_scenario);
	ERR_FAIL_NULL(scenario);
	scenario->fallback_environment = p_environment;
}

void RendererSceneCull::scenario_set_compositor(RID p_scenario, RID p_compositor) {
	Scenario *scenario = scenario_allocator.get_or_null(p_scenario);
	ERR_FAIL_NULL(scenario);
	scenario->compositor = p_compositor;
}

bool RendererSceneCull::owns_scenario(RID p_scenario) const {
	return scenario_allocator.owns(p_scenario) && scenario_allocator.get_or_null(p_scenario) != nullptr;
}

RID RendererSceneCull::scenario_get_environment(RID p_scenario) {
	Scenario *scenario = scenario_allocator.get_or_null(p_scenario);
	ERR_FAIL_NULL_V(scenario, RID());
	return scenario->environment;
}

void RendererSceneCull::scenario_add_viewport_visibility_mask(RID p_scenario, RID p_viewport) {
	Scenario *scenario = scenario_allocator.get_or_null(p_scenario);
	ERR_FAIL_NULL(scenario);
	ERR_FAIL_COND(scenario->viewport_visibility_masks.has(p_viewport));
	uint64_t new_mask = 1;
	while (new_mask != 0 && (scenario->taken_viewport_bits & new_mask)) {
		new_mask <<= 1;
	}
	if (new_mask == 0) {
		// Sharing a bit would let two viewports overwrite each other's range
		// state; a viewport past the 64th culls ranges without hysteresis.
		if (!scenario->viewport_bits_exhausted_reported) {
			scenario->viewport_bits_exhausted_reported = true;
			ERR_PRINT("Only 64 viewports per scenario allowed when using visibility ranges.");
		}
		return;
	}
	scenario->viewport_visibility_masks[p_viewport] = new_mask;
	scenario->taken_viewport_bits |= new_mask;
}

void RendererSceneCull::scenario_remove_viewport_visibility_mask(RID p_scenario, RID p_viewport) {
	Scenario *scenario = scenario_allocator.get_or_null(p_scenario);
	ERR_FAIL_NULL(scenario);
	const uint64_t *mask = scenario->viewport_visibility_masks.getptr(p_viewport);
	if (mask == nullptr) {
		return;
	}
	scenario->taken_viewport_bits &= ~*mask;
	scenario->viewport_visibility_masks.erase(p_viewport);
}

uint64_t RendererSceneCull::scenario_get_viewport_visibility_bit(RID p_scenario, RID p_viewport) const {
	Scenario *scenario = scenario_allocator.get_or_null(p_scenario);
	if (scenario == nullptr) {
		return 0;
	}
	const uint64_t *mask = scenario->viewport_visibility_masks.getptr(p_viewport);
	return mask ? *mask : 0;
}

RID RendererSceneCull::resolve_camera_environment(RID p_camera, RID p_scenario) const {
	const Camera *camera = camera_allocator.get_or_null(p_camera);
	if (camera != nullptr && scene_renderer->is_environment(camera->env)) {
		return camera->env;
	}
	const Scenario *scenario = scenario_allocator.get_or_null(p_scenario);
	if (scenario == nullptr) {
		return RID();
	}
	if (scene_renderer->is_environment(scenario->environment)) {
		return scenario->environment;
	}
	if (scene_renderer->is_environment(scenario->fallback_environment)) {
		return scenario->fallback_environment;
	}
	return RID();
}

RID RendererSceneCull::resolve_camera_compositor(RID p_camera, RID p_scenario) const {
	const Camera *camera = camera_allocator.get_or_null(p_camera);
	if (camera != nullptr && scene_renderer->is_compositor(camera->compositor)) {
		return camera->compositor;
	}
	const Scenario *scenario = scenario_allocator.get_or_null(p_scenario);
	if (scenario != nullptr && scene_renderer->is_compositor(scenario->compositor)) {
		return scenario->compositor;
	}
	return RID();
}

// ---------------------------------------------------------------------------
// Instance base, scenario and settings
// ---------------------------------------------------------------------------

void RendererSceneCull::attach_scene_renderer(RendererSceneRender *p_scene_renderer) {
	scene_renderer = p_scene_renderer;
	geometry_pairing_types = p_scene_renderer ? p_scene_renderer->get_geometry_pair_mask() : 0;
}

RID RendererSceneCull::instance_allocate() {
	return instance_allocator.allocate_rid();
}

void RendererSceneCull::instance_initialize(RID p_rid) {
	instance_allocator.initialize_rid(p_rid);
	Instance *instance = instance_allocator.get_or_null(p_rid);
	ERR_FAIL_NULL(instance);
	instance->self = p_rid;
	instance->culler = this;
}

void RendererSceneCull::_queue_instance_update(Instance *p_instance, bool p_bounds_changed, bool p_dependencies_changed) {
	if (p_bounds_changed) {
		p_instance->aabb_dirty = true;
	}
	if (p_dependencies_changed) {
		p_instance->dependencies_dirty = true;
	}
	if (!p_instance->update_link.in_list()) {
		pending_update_list.add(&p_instance->update_link);
	}
}

void RendererSceneCull::_light_leave_scenario(Instance *p_instance) {
	InstanceLightData *light = static_cast<InstanceLightData *>(p_instance->base_record);
	Scenario *scenario = p_instance->scenario;
	if (p_instance->visible && RSG::light_storage->light_get_type(p_instance->base) != RenderingServer::LIGHT_DIRECTIONAL && light->bake_mode == RenderingServer::LIGHT_BAKE_DYNAMIC) {
		scenario->dynamic_light_instances.erase(light->instance);
	}
	if (!light->geometries.is_empty()) {
		ERR_PRINT("BUG, indexing did not unpair geometries from light.");
	}
	if (light->directional_list_element != nullptr) {
		scenario->directional_light_list->erase(light->directional_list_element);
		light->directional_list_element = nullptr;
		if (scenario->directional_light_list->is_empty()) {
			memdelete(scenario->directional_light_list);
			scenario->directional_light_list = nullptr;
		}
	}
}

void RendererSceneCull::_release_base(Instance *p_instance) {
	if (p_instance->scenario != nullptr && p_instance->index_leaf.is_valid()) {
		_unpair_instance(p_instance);
	}
	if (p_instance->deform_mesh_instance.is_valid()) {
		RSG::mesh_storage->mesh_instance_free(p_instance->deform_mesh_instance);
		p_instance->deform_mesh_instance = RID();
	}
	switch (p_instance->base_type) {
		case RenderingServer::INSTANCE_MESH:
		case RenderingServer::INSTANCE_MULTIMESH:
		case RenderingServer::INSTANCE_PARTICLES: {
			InstanceGeometryData *geom = static_cast<InstanceGeometryData *>(p_instance->base_record);
			if (geom->geometry_instance != nullptr) {
				scene_renderer->geometry_instance_free(geom->geometry_instance);
			}
		} break;
		case RenderingServer::INSTANCE_LIGHT: {
			InstanceLightData *light = static_cast<InstanceLightData *>(p_instance->base_record);
			if (p_instance->scenario != nullptr) {
				_light_leave_scenario(p_instance);
			} else if (!light->geometries.is_empty()) {
				ERR_PRINT("BUG, indexing did not unpair geometries from light.");
			}
			RSG::light_storage->light_instance_free(light->instance);
		} break;
		default:
			_release_volume_record(p_instance);
			break;
	}
	if (p_instance->base_record != nullptr) {
		memdelete(p_instance->base_record);
		p_instance->base_record = nullptr;
	}
	p_instance->materials.clear();
}

void RendererSceneCull::instance_set_base(RID p_instance, RID p_base) {
	Instance *instance = instance_allocator.get_or_null(p_instance);
	ERR_FAIL_NULL(instance);

	if (instance->base_type != RenderingServer::INSTANCE_NONE) {
		_release_base(instance);
	}
	instance->base_type = RenderingServer::INSTANCE_NONE;
	instance->base = RID();

	if (p_base.is_valid()) {
		RenderingServer::InstanceType type = RSG::utilities->get_base_type(p_base);
		if (type == RenderingServer::INSTANCE_NONE && RendererSceneOcclusionCull::get_singleton() != nullptr && RendererSceneOcclusionCull::get_singleton()->is_occluder(p_base)) {
			type = RenderingServer::INSTANCE_OCCLUDER;
		}
		switch (type) {
			case RenderingServer::INSTANCE_MESH:
			case RenderingServer::INSTANCE_MULTIMESH:
			case RenderingServer::INSTANCE_PARTICLES: {
				instance->base_type = type;
				InstanceGeometryData *geom = memnew(InstanceGeometryData);
				instance->base_record = geom;
				geom->geometry_instance = scene_renderer->geometry_instance_create(p_base);
				ERR_FAIL_NULL(geom->geometry_instance);
				RenderGeometryInstance *gi = geom->geometry_instance;
				gi->set_skeleton(instance->skeleton);
				gi->set_material_override(instance->material_override);
				gi->set_material_overlay(instance->material_overlay);
				gi->set_surface_override_materials(instance->materials);
				gi->set_transform(instance->transform, instance->aabb, instance->world_aabb);
				gi->set_layer_mask(instance->layer_mask);
				gi->set_pivot_data(instance->sorting_offset, instance->use_aabb_center);
				gi->set_lod_bias(instance->lod_bias);
				gi->set_transparency(instance->transparency);
				gi->set_use_baked_light(instance->baked_light_on);
				gi->set_use_dynamic_gi(instance->dynamic_gi_on);
				gi->set_lightmap(RID(), instance->lightmap_uv_scale, instance->lightmap_layer);
				gi->set_double_sided_shadows(instance->shadow_casting == RenderingServer::SHADOW_CASTING_SETTING_DOUBLE_SIDED);
				if (instance->capture_sh.size() == 9) {
					gi->set_lightmap_capture(instance->capture_sh.ptr());
				}
			} break;
			case RenderingServer::INSTANCE_LIGHT: {
				instance->base_type = type;
				InstanceLightData *light = memnew(InstanceLightData);
				instance->base_record = light;
				if (instance->scenario != nullptr && RSG::light_storage->light_get_type(p_base) == RenderingServer::LIGHT_DIRECTIONAL) {
					if (instance->scenario->directional_light_list == nullptr) {
						instance->scenario->directional_light_list = memnew(List<Instance *>);
					}
					light->directional_list_element = instance->scenario->directional_light_list->push_back(instance);
				}
				light->instance = RSG::light_storage->light_instance_create(p_base);
			} break;
			case RenderingServer::INSTANCE_VISIBLITY_NOTIFIER: {
				instance->base_type = type;
				InstanceVisibilityNotifierData *notifier = memnew(InstanceVisibilityNotifierData);
				notifier->base = p_base;
				instance->base_record = notifier;
			} break;
			default: {
				if (!_create_volume_record(instance, type, p_base)) {
					ERR_PRINT_ONCE("unimplemented base type encountered in renderer scene cull");
					return;
				}
			}
		}
		instance->base = p_base;
		_update_mesh_instance(instance);
		RSG::utilities->declare_base_dependency(p_base, &instance->resource_listener);
	}
	_queue_instance_update(instance, true, true);
}

void RendererSceneCull::instance_set_scenario(RID p_instance, RID p_scenario) {
	Instance *instance = instance_allocator.get_or_null(p_instance);
	ERR_FAIL_NULL(instance);

	if (instance->scenario != nullptr) {
		instance->scenario->instances.remove(&instance->scenario_link);
		if (instance->index_leaf.is_valid()) {
			_unpair_instance(instance);
		}
		if (instance->base_type == RenderingServer::INSTANCE_LIGHT) {
			_light_leave_scenario(instance);
		}
		_volume_leave_scenario(instance, instance->scenario);
		instance->scenario = nullptr;
	}

	if (p_scenario.is_valid()) {
		Scenario *scenario = scenario_allocator.get_or_null(p_scenario);
		ERR_FAIL_NULL(scenario);
		instance->scenario = scenario;
		scenario->instances.add(&instance->scenario_link);
		if (instance->base_type == RenderingServer::INSTANCE_LIGHT && RSG::light_storage->light_get_type(instance->base) == RenderingServer::LIGHT_DIRECTIONAL) {
			InstanceLightData *light = static_cast<InstanceLightData *>(instance->base_record);
			if (scenario->directional_light_list == nullptr) {
				scenario->directional_light_list = memnew(List<Instance *>);
			}
			light->directional_list_element = scenario->directional_light_list->push_back(instance);
		}
		_volume_enter_scenario(instance);
		_queue_instance_update(instance, true, true);
	}
}

RenderGeometryInstance *RendererSceneCull::_geometry_instance_of(Instance *p_instance) {
	if (!is_geometry(p_instance->base_type) || p_instance->base_record == nullptr) {
		return nullptr;
	}
	InstanceGeometryData *geom = static_cast<InstanceGeometryData *>(p_instance->base_record);
	ERR_FAIL_NULL_V(geom->geometry_instance, nullptr);
	return geom->geometry_instance;
}

void RendererSceneCull::_mark_light_shadows_dirty(InstanceGeometryData *p_geom) {
	for (Instance *light_instance : p_geom->lights) {
		InstanceLightData *light = static_cast<InstanceLightData *>(light_instance->base_record);
		light->shadow_refresh_owed = light->seen_by_several_views ? 1 : 2;
	}
}

void RendererSceneCull::_set_entry_flag(Instance *p_instance, uint32_t p_flag, bool p_enabled) {
	if (p_instance->array_index == -1) {
		return;
	}
	InstanceCullEntry &entry = p_instance->scenario->cull_entries[p_instance->array_index];
	if (p_enabled) {
		entry.flags |= p_flag;
	} else {
		entry.flags &= ~p_flag;
	}
}

void RendererSceneCull::instance_set_layer_mask(RID p_instance, uint32_t p_mask) {
	Instance *instance = instance_allocator.get_or_null(p_instance);
	ERR_FAIL_NULL(instance);
	if (instance->layer_mask == p_mask) {
		return;
	}
	// Pairs with lights and decals depend on the mask whatever the renderer
	// pairs, and unpairing re-tests the mask: drop them before it changes so
	// no light keeps a pair the new mask would refuse to undo.
	if (is_geometry(instance->base_type) && instance->index_leaf.is_valid()) {
		_unpair_instance(instance);
		_queue_instance_update(instance, false, false);
	}
	instance->layer_mask = p_mask;
	if (instance->array_index != -1) {
		instance->scenario->cull_entries[instance->array_index].layer_mask = p_mask;
	}
	if (is_geometry(instance->base_type) && instance->base_record != nullptr) {
		InstanceGeometryData *geom = static_cast<InstanceGeometryData *>(instance->base_record);
		ERR_FAIL_NULL(geom->geometry_instance);
		geom->geometry_instance->set_layer_mask(p_mask);
		if (geom->casts_shadows) {
			_mark_light_shadows_dirty(geom);
		}
	}
}

void RendererSceneCull::instance_set_pivot_data(RID p_instance, float p_sorting_offset, bool p_use_aabb_center) {
	Instance *instance = instance_allocator.get_or_null(p_instance);
	ERR_FAIL_NULL(instance);
	instance->sorting_offset = p_sorting_offset;
	instance->use_aabb_center = p_use_aabb_center;
	if (RenderGeometryInstance *gi = _geometry_instance_of(instance)) {
		gi->set_pivot_data(p_sorting_offset, p_use_aabb_center);
	} else if (instance->base_type == RenderingServer::INSTANCE_DECAL && instance->base_record != nullptr) {
		RSG::texture_storage->decal_instance_set_sorting_offset(static_cast<InstanceDecalData *>(instance->base_record)->instance, p_sorting_offset);
	}
}

void RendererSceneCull::instance_set_transform(RID p_instance, const Transform3D &p_transform) {
	Instance *instance = instance_allocator.get_or_null(p_instance);
	ERR_FAIL_NULL(instance);
	if (instance->transform == p_transform) {
		return;
	}
	instance->transform = p_transform;
	_queue_instance_update(instance, false, false);
}

void RendererSceneCull::instance_attach_object_instance_id(RID p_instance, uint64_t p_id) {
	Instance *instance = instance_allocator.get_or_null(p_instance);
	ERR_FAIL_NULL(instance);
	instance->object_id = ObjectID(p_id);
}

void RendererSceneCull::instance_set_visible(RID p_instance, bool p_visible) {
	Instance *instance = instance_allocator.get_or_null(p_instance);
	ERR_FAIL_NULL(instance);
	if (instance->visible == p_visible) {
		return;
	}
	instance->visible = p_visible;
	if (p_visible) {
		if (instance->scenario != nullptr) {
			_queue_instance_update(instance, true, false);
		}
	} else if (instance->index_leaf.is_valid()) {
		_unpair_instance(instance);
	}
	if (instance->base_type == RenderingServer::INSTANCE_LIGHT && instance->scenario != nullptr) {
		InstanceLightData *light = static_cast<InstanceLightData *>(instance->base_record);
		if (RSG::light_storage->light_get_type(instance->base) != RenderingServer::LIGHT_DIRECTIONAL && light->bake_mode == RenderingServer::LIGHT_BAKE_DYNAMIC) {
			if (p_visible) {
				instance->scenario->dynamic_light_instances.push_back(light->instance);
			} else {
				instance->scenario->dynamic_light_instances.erase(light->instance);
			}
		}
	}
	switch (instance->base_type) {
		case RenderingServer::INSTANCE_PARTICLES_COLLISION:
			RSG::particles_storage->particles_collision_instance_set_active(static_cast<InstanceParticlesCollisionData *>(instance->base_record)->instance, p_visible);
			break;
		case RenderingServer::INSTANCE_FOG_VOLUME:
			scene_renderer->fog_volume_instance_set_active(static_cast<InstanceFogVolumeData *>(instance->base_record)->instance, p_visible);
			break;
		case RenderingServer::INSTANCE_OCCLUDER:
			if (instance->scenario != nullptr && RendererSceneOcclusionCull::get_singleton() != nullptr) {
				RendererSceneOcclusionCull::get_singleton()->scenario_set_instance(instance->scenario->self, instance->self, instance->base, instance->transform, p_visible);
			}
			break;
		default:
			break;
	}
}

void RendererSceneCull::instance_teleport(RID p_instance) {
	Instance *instance = instance_allocator.get_or_null(p_instance);
	ERR_FAIL_NULL(instance);
	instance->teleport_pending = true;
}

void RendererSceneCull::instance_set_custom_aabb(RID p_instance, AABB p_aabb) {
	Instance *instance = instance_allocator.get_or_null(p_instance);
	ERR_FAIL_NULL(instance);
	if (p_aabb != AABB()) {
		if (instance->custom_aabb == nullptr) {
			instance->custom_aabb = memnew(AABB);
		}
		*instance->custom_aabb = p_aabb;
	} else if (instance->custom_aabb != nullptr) {
		memdelete(instance->custom_aabb);
		instance->custom_aabb = nullptr;
	}
	if (instance->scenario != nullptr) {
		_queue_instance_update(instance, true, false);
	}
}

void RendererSceneCull::instance_set_extra_visibility_margin(RID p_instance, float p_margin) {
	Instance *instance = instance_allocator.get_or_null(p_instance);
	ERR_FAIL_NULL(instance);
	instance->extra_cull_margin = p_margin;
	_queue_instance_update(instance, true, false);
}

void RendererSceneCull::instance_set_ignore_culling(RID p_instance, bool p_enabled) {
	Instance *instance = instance_allocator.get_or_null(p_instance);
	ERR_FAIL_NULL(instance);
	instance->skip_all_culling = p_enabled;
	_set_entry_flag(instance, ENTRY_SKIP_ALL_CULLING, p_enabled);
}

void RendererSceneCull::instance_geometry_set_flag(RID p_instance, RenderingServer::InstanceFlags p_flags, bool p_enabled) {
	Instance *instance = instance_allocator.get_or_null(p_instance);
	ERR_FAIL_NULL(instance);
	switch (p_flags) {
		case RenderingServer::INSTANCE_FLAG_USE_BAKED_LIGHT: {
			instance->baked_light_on = p_enabled;
			_set_entry_flag(instance, ENTRY_BAKED_LIGHT, p_enabled);
			if (RenderGeometryInstance *gi = _geometry_instance_of(instance)) {
				gi->set_use_baked_light(p_enabled);
			}
		} break;
		case RenderingServer::INSTANCE_FLAG_USE_DYNAMIC_GI: {
			if (instance->dynamic_gi_on == p_enabled) {
				return;
			}
			if (instance->index_leaf.is_valid()) {
				_unpair_instance(instance);
				_queue_instance_update(instance, true, true);
			}
			instance->dynamic_gi_on = p_enabled;
			if (RenderGeometryInstance *gi = _geometry_instance_of(instance)) {
				gi->set_use_dynamic_gi(p_enabled);
			}
		} break;
		case RenderingServer::INSTANCE_FLAG_DRAW_NEXT_FRAME_IF_VISIBLE: {
			instance->redraw_when_seen = p_enabled;
			_set_entry_flag(instance, ENTRY_REDRAW_WHEN_SEEN, p_enabled);
		} break;
		case RenderingServer::INSTANCE_FLAG_IGNORE_OCCLUSION_CULLING: {
			instance->ignore_occlusion_culling = p_enabled;
			_set_entry_flag(instance, ENTRY_SKIP_OCCLUSION_TEST, p_enabled);
		} break;
		default:
			break;
	}
}

void RendererSceneCull::instance_geometry_set_cast_shadows_setting(RID p_instance, RenderingServer::ShadowCastingSetting p_shadow_casting_setting) {
	Instance *instance = instance_allocator.get_or_null(p_instance);
	ERR_FAIL_NULL(instance);
	instance->shadow_casting = p_shadow_casting_setting;
	if (instance->array_index != -1) {
		InstanceCullEntry &entry = instance->scenario->cull_entries[instance->array_index];
		entry.flags &= ~uint32_t(ENTRY_CASTS_SHADOWS | ENTRY_SHADOWS_ONLY);
		if (p_shadow_casting_setting != RenderingServer::SHADOW_CASTING_SETTING_OFF) {
			entry.flags |= ENTRY_CASTS_SHADOWS;
		}
		if (p_shadow_casting_setting == RenderingServer::SHADOW_CASTING_SETTING_SHADOWS_ONLY) {
			entry.flags |= ENTRY_SHADOWS_ONLY;
		}
	}
	if (RenderGeometryInstance *gi = _geometry_instance_of(instance)) {
		gi->set_double_sided_shadows(p_shadow_casting_setting == RenderingServer::SHADOW_CASTING_SETTING_DOUBLE_SIDED);
	}
	_queue_instance_update(instance, false, true);
}

void RendererSceneCull::instance_geometry_set_transparency(RID p_instance, float p_transparency) {
	Instance *instance = instance_allocator.get_or_null(p_instance);
	ERR_FAIL_NULL(instance);
	instance->transparency = p_transparency;
	if (RenderGeometryInstance *gi = _geometry_instance_of(instance)) {
		gi->set_transparency(p_transparency);
	}
}

void RendererSceneCull::instance_geometry_set_lod_bias(RID p_instance, float p_lod_bias) {
	Instance *instance = instance_allocator.get_or_null(p_instance);
	ERR_FAIL_NULL(instance);
	instance->lod_bias = p_lod_bias;
	if (RenderGeometryInstance *gi = _geometry_instance_of(instance)) {
		gi->set_lod_bias(p_lod_bias);
	}
}

void RendererSceneCull::instance_set_surface_override_material(RID p_instance, int p_surface, RID p_material) {
	Instance *instance = instance_allocator.get_or_null(p_instance);
	ERR_FAIL_NULL(instance);
	int surface_count = instance->materials.size();
	if (instance->base_type == RenderingServer::INSTANCE_MESH) {
		surface_count = MAX(surface_count, RSG::mesh_storage->mesh_get_surface_count(instance->base));
	}
	// Checked against the mesh's surfaces before the list grows, so a huge
	// index cannot make it allocate.
	ERR_FAIL_INDEX(p_surface, surface_count);
	if (instance->materials.size() < surface_count) {
		const int old_size = instance->materials.size();
		instance->materials.resize(surface_count);
		for (int i = old_size; i < surface_count; i++) {
			instance->materials.write[i] = RID();
		}
	}
	instance->materials.write[p_surface] = p_material;
	_queue_instance_update(instance, false, true);
}

void RendererSceneCull::instance_attach_skeleton(RID p_instance, RID p_skeleton) {
	Instance *instance = instance_allocator.get_or_null(p_instance);
	ERR_FAIL_NULL(instance);
	if (instance->skeleton == p_skeleton) {
		return;
	}
	instance->skeleton = p_skeleton;
	if (RenderGeometryInstance *gi = _geometry_instance_of(instance)) {
		gi->set_skeleton(p_skeleton);
	}
	_queue_instance_update(instance, true, true);
}

void RendererSceneCull::instance_geometry_set_material_override(RID p_instance, RID p_material) {
	Instance *instance = instance_allocator.get_or_null(p_instance);
	ERR_FAIL_NULL(instance);
	instance->material_override = p_material;
	_queue_instance_update(instance, false, true);
	if (RenderGeometryInstance *gi = _geometry_instance_of(instance)) {
		gi->set_material_override(p_material);
	}
}

void RendererSceneCull::instance_geometry_set_material_overlay(RID p_instance, RID p_material) {
	Instance *instance = instance_allocator.get_or_null(p_instance);
	ERR_FAIL_NULL(instance);
	instance->material_overlay = p_material;
	_queue_instance_update(instance, false, true);
	if (RenderGeometryInstance *gi = _geometry_instance_of(instance)) {
		gi->set_material_overlay(p_material);
	}
}

// ---------------------------------------------------------------------------
// Visibility parents and ranges
// ---------------------------------------------------------------------------

void RendererSceneCull::VisibilityArray::_update_idx(InstanceVisibilityData &r_element, uint64_t p_idx) {
	Instance *instance = r_element.instance;
	instance->visibility_slot = int32_t(p_idx);
	if (instance->scenario != nullptr && instance->array_index != -1) {
		instance->scenario->cull_entries[instance->array_index].visibility_slot = int32_t(p_idx);
	}
}

bool RendererSceneCull::_recompute_visibility_depth(Instance *p_instance) {
	HashSet<Instance *> visited;
	Instance *instance = p_instance;
	while (instance != nullptr) {
		uint32_t depth = 0;
		for (Instance *child : instance->visibility_children) {
			depth = MAX(depth, child->visibility_depth + 1);
		}
		instance->visibility_depth = depth;
		if (instance->scenario != nullptr && instance->visibility_slot != -1) {
			instance->scenario->visibility_records.move(uint64_t(instance->visibility_slot), depth);
		}
		visited.insert(instance);
		instance = instance->visibility_parent;
		if (instance != nullptr && visited.has(instance)) {
			return true;
		}
	}
	return false;
}

void RendererSceneCull::_refresh_visibility_state(Instance *p_instance) {
	const bool geometry = is_geometry(p_instance->base_type) && p_instance->base_record != nullptr;
	const bool ranged = p_instance->visibility_range_begin > 0.0f || p_instance->visibility_range_end > 0.0f;
	const bool needs_record = geometry && ranged && p_instance->array_index != -1;
	Scenario *scenario = p_instance->scenario;

	if (!needs_record && p_instance->visibility_slot != -1) {
		scenario->visibility_records.remove_at(uint64_t(p_instance->visibility_slot));
		p_instance->visibility_slot = -1;
	}
	if (needs_record && p_instance->visibility_slot == -1) {
		InstanceVisibilityData record;
		record.array_index = p_instance->array_index;
		record.fade_mode = p_instance->visibility_range_fade_mode;
		record.position = p_instance->world_aabb.get_center();
		record.instance = p_instance;
		record.near_limit = p_instance->visibility_range_begin;
		record.far_limit = p_instance->visibility_range_end;
		record.near_margin = p_instance->visibility_range_begin_margin;
		record.far_margin = p_instance->visibility_range_end_margin;
		record.dependents_fade = 1.0f;
		scenario->visibility_records.insert(record, p_instance->visibility_depth);
	}
	if (scenario == nullptr || p_instance->array_index == -1) {
		return;
	}
	InstanceCullEntry &entry = scenario->cull_entries[p_instance->array_index];
	entry.visibility_slot = p_instance->visibility_slot;
	RenderGeometryInstance *gi = geometry ? static_cast<InstanceGeometryData *>(p_instance->base_record)->geometry_instance : nullptr;
	if (gi != nullptr) {
		if (ranged && p_instance->visibility_range_fade_mode == RenderingServer::VISIBILITY_RANGE_FADE_SELF) {
			const float begin = p_instance->visibility_range_begin;
			const float end = p_instance->visibility_range_end;
			const float begin_margin = p_instance->visibility_range_begin_margin;
			const float end_margin = p_instance->visibility_range_end_margin;
			gi->set_visibility_fade(begin > 0.0f, begin - begin_margin, begin + begin_margin, end > 0.0f, end - end_margin, end + end_margin);
		} else {
			gi->set_visibility_fade(false, 0, 0, false, 0, 0);
		}
	}
	entry.flags &= ~uint32_t(ENTRY_RANGE_UNDECIDED);
	if ((ranged || p_instance->visibility_parent != nullptr) && (p_instance->visibility_slot == -1 || p_instance->visibility_depth == 0)) {
		entry.flags |= ENTRY_RANGE_UNDECIDED;
	}
	if (p_instance->visibility_parent != nullptr) {
		entry.parent_entry = p_instance->visibility_parent->array_index;
	} else {
		entry.parent_entry = -1;
		if (gi != nullptr) {
			gi->set_parent_fade(1.0f);
		}
	}
}

void RendererSceneCull::instance_set_visibility_parent(RID p_instance, RID p_parent) {
	Instance *instance = instance_allocator.get_or_null(p_instance);
	ERR_FAIL_NULL(instance);
	if (instance->visibility_parent != nullptr) {
		Instance *old_parent = instance->visibility_parent;
		old_parent->visibility_children.erase(instance);
		instance->visibility_parent = nullptr;
		_recompute_visibility_depth(old_parent);
	}
	if (!p_parent.is_valid()) {
		_refresh_visibility_state(instance);
		return;
	}
	Instance *parent = instance_allocator.get_or_null(p_parent);
	ERR_FAIL_COND(p_parent.is_valid() && !parent);
	parent->visibility_children.insert(instance);
	instance->visibility_parent = parent;
	if (_recompute_visibility_depth(parent)) {
		ERR_PRINT("Cycle detected in the visibility dependencies tree. The latest change to visibility_parent will have no effect.");
		parent->visibility_children.erase(instance);
		instance->visibility_parent = nullptr;
	}
	_refresh_visibility_state(instance);
}

void RendererSceneCull::instance_geometry_set_visibility_range(RID p_instance, float p_min, float p_max, float p_min_margin, float p_max_margin, RenderingServer::VisibilityRangeFadeMode p_fade_mode) {
	Instance *instance = instance_allocator.get_or_null(p_instance);
	ERR_FAIL_NULL(instance);
	instance->visibility_range_begin = p_min;
	instance->visibility_range_end = p_max;
	instance->visibility_range_begin_margin = p_min_margin;
	instance->visibility_range_end_margin = p_max_margin;
	instance->visibility_range_fade_mode = p_fade_mode;
	_refresh_visibility_state(instance);
	if (instance->scenario != nullptr && instance->visibility_slot != -1) {
		InstanceVisibilityData &record = instance->scenario->visibility_records[uint64_t(instance->visibility_slot)];
		record.fade_mode = p_fade_mode;
		record.near_limit = p_min;
		record.far_limit = p_max;
		record.near_margin = p_min_margin;
		record.far_margin = p_max_margin;
	}
}

void RendererSceneCull::instance_geometry_set_lightmap(RID p_instance, RID p_lightmap, const Rect2 &p_lightmap_uv_scale, int p_lightmap_slice) {
	Instance *instance = instance_allocator.get_or_null(p_instance);
	ERR_FAIL_NULL(instance);
	Instance *lightmap = nullptr;
	if (p_lightmap.is_valid()) {
		// Reading another kind of instance as a lightmap would misread its record.
		lightmap = instance_allocator.get_or_null(p_lightmap);
		ERR_FAIL_COND_MSG(lightmap == nullptr || lightmap->base_type != RenderingServer::INSTANCE_LIGHTMAP, "The lightmap must be a lightmap instance.");
	}
	if (instance->lightmap != nullptr) {
		static_cast<InstanceLightmapData *>(instance->lightmap->base_record)->capturing_geometry.erase(instance);
	}
	instance->lightmap = lightmap;
	instance->lightmap_uv_scale = p_lightmap_uv_scale;
	instance->lightmap_layer = p_lightmap_slice;
	RID lightmap_instance;
	if (lightmap != nullptr) {
		InstanceLightmapData *record = static_cast<InstanceLightmapData *>(lightmap->base_record);
		record->capturing_geometry.insert(instance);
		lightmap_instance = record->instance;
	}
	if (RenderGeometryInstance *gi = _geometry_instance_of(instance)) {
		gi->set_lightmap(lightmap_instance, p_lightmap_uv_scale, p_lightmap_slice);
	}
}

void RendererSceneCull::instance_geometry_set_shader_parameter(RID p_instance, const StringName &p_parameter, const Variant &p_value) {
	Instance *instance = instance_allocator.get_or_null(p_instance);
	ERR_FAIL_NULL(instance);
	instance->shader_uniforms.set(instance->self, p_parameter, p_value);
}

Variant RendererSceneCull::instance_geometry_get_shader_parameter(RID p_instance, const StringName &p_parameter) const {
	const Instance *instance = instance_allocator.get_or_null(p_instance);
	ERR_FAIL_NULL_V(instance, Variant());
	return instance->shader_uniforms.get(p_parameter);
}

Variant RendererSceneCull::instance_geometry_get_shader_parameter_default_value(RID p_instance, const StringName &p_parameter) const {
	const Instance *instance = instance_allocator.get_or_null(p_instance);
	ERR_FAIL_NULL_V(instance, Variant());
	return instance->shader_uniforms.get_default_value(p_parameter);
}

void RendererSceneCull::instance_geometry_get_shader_parameter_list(RID p_instance, List<PropertyInfo> *p_parameters) const {
	const Instance *instance = instance_allocator.get_or_null(p_instance);
	ERR_FAIL_NULL(instance);
	const_cast<RendererSceneCull *>(this)->flush_pending_updates();
	instance->shader_uniforms.get_property_list(p_parameters);
}

// ---------------------------------------------------------------------------
// Dependency callbacks
// ---------------------------------------------------------------------------

void RendererSceneCull::_dependency_changed(DependencyChange p_change, DependencyListener *p_listener) {
	Instance *instance = static_cast<Instance *>(p_listener->owner);
	RendererSceneCull *self = instance->culler;
	switch (p_change) {
		case CHANGE_BOUNDS:
		case CHANGE_SKELETON_ALLOCATION:
		case CHANGE_SKELETON_POSE:
			self->_queue_instance_update(instance, true, false);
			break;
		case CHANGE_MATERIAL:
		case CHANGE_MULTIMESH_VISIBLE_COUNT:
			self->_queue_instance_update(instance, false, true);
			break;
		case CHANGE_PARTICLE_INSTANCE_BUFFER:
			break;
		case CHANGE_LIGHT_SHAPE:
		case CHANGE_PROBE_SETTINGS:
		case CHANGE_CULL_MASK:
			if (instance->index_leaf.is_valid()) {
				self->_unpair_instance(instance);
				self->_queue_instance_update(instance, true, true);
			}
			break;
		default:
			self->_queue_instance_update(instance, true, true);
			break;
	}
}

void RendererSceneCull::_dependency_deleted(const RID &p_rid, DependencyListener *p_listener) {
	Instance *instance = static_cast<Instance *>(p_listener->owner);
	RendererSceneCull *self = instance->culler;
	if (p_rid == instance->base) {
		self->instance_set_base(instance->self, RID());
		return;
	}
	if (p_rid == instance->skeleton) {
		self->instance_attach_skeleton(instance->self, RID());
		return;
	}
	if (instance->material_override == p_rid) {
		instance->material_override = RID();
	}
	if (instance->material_overlay == p_rid) {
		instance->material_overlay = RID();
	}
	for (int i = 0; i < instance->materials.size(); i++) {
		if (instance->materials[i] == p_rid) {
			instance->materials.write[i] = RID();
		}
	}
	self->_queue_instance_update(instance, false, true);
}

// ---------------------------------------------------------------------------
// Deferred update
// ---------------------------------------------------------------------------

void RendererSceneCull::_update_instance_aabb(Instance *p_instance) {
	ERR_FAIL_COND(p_instance->base_type != RenderingServer::INSTANCE_NONE && !p_instance->base.is_valid());
	AABB new_aabb;
	switch (p_instance->base_type) {
		case RenderingServer::INSTANCE_MESH:
			new_aabb = p_instance->custom_aabb ? *p_instance->custom_aabb : RSG::mesh_storage->mesh_get_aabb(p_instance->base, p_instance->skeleton);
			break;
		case RenderingServer::INSTANCE_MULTIMESH:
			new_aabb = p_instance->custom_aabb ? *p_instance->custom_aabb : RSG::mesh_storage->multimesh_get_aabb(p_instance->base);
			break;
		case RenderingServer::INSTANCE_PARTICLES:
			new_aabb = p_instance->custom_aabb ? *p_instance->custom_aabb : RSG::particles_storage->particles_get_aabb(p_instance->base);
			break;
		case RenderingServer::INSTANCE_LIGHT:
			new_aabb = RSG::light_storage->light_get_aabb(p_instance->base);
			break;
		case RenderingServer::INSTANCE_VISIBLITY_NOTIFIER:
			new_aabb = RSG::utilities->visibility_notifier_get_aabb(p_instance->base);
			break;
		default:
			new_aabb = _volume_aabb(p_instance);
			break;
	}
	if (p_instance->extra_cull_margin != 0.0f) {
		new_aabb = new_aabb.grow(p_instance->extra_cull_margin);
	}
	p_instance->aabb = new_aabb;
}

void RendererSceneCull::_update_mesh_instance(Instance *p_instance) {
	if (p_instance->base_type != RenderingServer::INSTANCE_MESH) {
		return;
	}
	const bool needs = RSG::mesh_storage->mesh_needs_instance(p_instance->base, p_instance->skeleton.is_valid());
	if (needs != p_instance->deform_mesh_instance.is_valid()) {
		if (needs) {
			p_instance->deform_mesh_instance = RSG::mesh_storage->mesh_instance_create(p_instance->base);
		} else {
			RSG::mesh_storage->mesh_instance_free(p_instance->deform_mesh_instance);
			p_instance->deform_mesh_instance = RID();
		}
		if (RenderGeometryInstance *gi = _geometry_instance_of(p_instance)) {
			gi->bind_mesh_instance(p_instance->deform_mesh_instance);
		}
		_set_entry_flag(p_instance, ENTRY_HAS_MESH_INSTANCE, p_instance->deform_mesh_instance.is_valid());
	}
	if (p_instance->deform_mesh_instance.is_valid()) {
		RSG::mesh_storage->mesh_instance_set_skeleton(p_instance->deform_mesh_instance, p_instance->skeleton);
	}
}

void RendererSceneCull::instance_set_blend_shape_weight(RID p_instance, int p_shape, float p_weight) {
	Instance *instance = instance_allocator.get_or_null(p_instance);
	ERR_FAIL_NULL(instance);
	if (instance->update_link.in_list()) {
		// A newly set mesh gets its deform instance first.
		_update_dirty_instance(instance);
	}
	if (instance->deform_mesh_instance.is_valid()) {
		RSG::mesh_storage->mesh_instance_set_blend_shape_weight(instance->deform_mesh_instance, p_shape, p_weight);
	}
	_queue_instance_update(instance, false, false);
}

void RendererSceneCull::_update_dirty_instance(Instance *p_instance) {
	if (p_instance->aabb_dirty) {
		_update_instance_aabb(p_instance);
	}
	if (p_instance->dependencies_dirty) {
		DependencyListener &listener = p_instance->resource_listener;
		listener.begin_pass();
		if (p_instance->base.is_valid()) {
			RSG::utilities->declare_base_dependency(p_instance->base, &listener);
		}
		if (p_instance->base_type == RenderingServer::INSTANCE_MESH && p_instance->base.is_valid()) {
			p_instance->materials.resize(RSG::mesh_storage->mesh_get_surface_count(p_instance->base));
			_update_mesh_instance(p_instance);
		}
		listener.update_end();
		if (is_geometry(p_instance->base_type)) {
			InstanceGeometryData *geom = static_cast<InstanceGeometryData *>(p_instance->base_record);
			// The per-instance uniforms the instance's materials export.
			InstanceUniforms &uniforms = p_instance->shader_uniforms;
			uniforms.materials_begin();
			if (p_instance->material_override.is_valid()) {
				uniforms.materials_append(p_instance->material_override);
			} else if (p_instance->base_type == RenderingServer::INSTANCE_MESH && p_instance->base.is_valid()) {
				for (int i = 0; i < p_instance->materials.size(); i++) {
					const RID material = p_instance->materials[i].is_valid() ? p_instance->materials[i] : RSG::mesh_storage->mesh_surface_get_material(p_instance->base, i);
					if (material.is_valid()) {
						uniforms.materials_append(material);
					}
				}
			}
			if (p_instance->material_overlay.is_valid()) {
				uniforms.materials_append(p_instance->material_overlay);
			}
			if (uniforms.materials_finish(p_instance->self) && geom->geometry_instance != nullptr) {
				geom->geometry_instance->set_instance_uniform_offset(uniforms.get_location());
			}
			const bool can_cast = p_instance->shadow_casting != RenderingServer::SHADOW_CASTING_SETTING_OFF;
			if (can_cast != geom->casts_shadows) {
				_mark_light_shadows_dirty(geom);
				geom->casts_shadows = can_cast;
			}
			if (geom->geometry_instance == nullptr) {
				pending_update_list.remove(&p_instance->update_link);
				ERR_FAIL_NULL(geom->geometry_instance);
			}
			geom->geometry_instance->set_surface_override_materials(p_instance->materials);
		}
	}
	pending_update_list.remove(&p_instance->update_link);
	_update_instance(p_instance);
	p_instance->teleport_pending = false;
	p_instance->aabb_dirty = false;
	p_instance->dependencies_dirty = false;
}

void RendererSceneCull::_update_instance(Instance *p_instance) {
	p_instance->version++;
	switch (p_instance->base_type) {
		case RenderingServer::INSTANCE_NONE:
			return;
		case RenderingServer::INSTANCE_LIGHT: {
			InstanceLightData *light = static_cast<InstanceLightData *>(p_instance->base_record);
			RSG::light_storage->light_instance_set_transform(light->instance, p_instance->transform);
			RSG::light_storage->light_instance_set_aabb(light->instance, xform_box(p_instance->transform, p_instance->aabb));
			light->shadow_refresh_owed = light->seen_by_several_views ? 1 : 2;
			const int32_t bake_mode = RSG::light_storage->light_get_bake_mode(p_instance->base);
			if (RSG::light_storage->light_get_type(p_instance->base) != RenderingServer::LIGHT_DIRECTIONAL && bake_mode != light->bake_mode) {
				const bool listed = p_instance->visible && p_instance->scenario != nullptr;
				if (listed && light->bake_mode == RenderingServer::LIGHT_BAKE_DYNAMIC) {
					p_instance->scenario->dynamic_light_instances.erase(light->instance);
				}
				light->bake_mode = bake_mode;
				if (listed && light->bake_mode == RenderingServer::LIGHT_BAKE_DYNAMIC) {
					p_instance->scenario->dynamic_light_instances.push_back(light->instance);
				}
			}
			light->max_sdfgi_cascade = RSG::light_storage->light_get_max_sdfgi_cascade(p_instance->base);
			light->cull_mask = RSG::light_storage->light_get_cull_mask(p_instance->base);
		} break;
		default:
			_volume_push_transform(p_instance);
			break;
	}

	if (!p_instance->aabb.has_surface()) {
		return;
	}
	if (p_instance->base_type == RenderingServer::INSTANCE_LIGHTMAP) {
		// The geometry it covers recomputes its capture.
		for (Instance *geometry : static_cast<InstanceLightmapData *>(p_instance->base_record)->geometries) {
			_queue_instance_update(geometry, true, false);
		}
	}
	p_instance->world_aabb = xform_box(p_instance->transform, p_instance->aabb);

	if (is_geometry(p_instance->base_type)) {
		InstanceGeometryData *geom = static_cast<InstanceGeometryData *>(p_instance->base_record);
		if (geom->casts_shadows) {
			_mark_light_shadows_dirty(geom);
		}
		if (p_instance->lightmap == nullptr && !geom->lightmap_captures.is_empty()) {
			_update_instance_lightmap_captures(p_instance);
		} else if (!p_instance->capture_sh.is_empty()) {
			p_instance->capture_sh.clear();
			p_instance->capture_target_sh.clear();
			if (geom->geometry_instance != nullptr) {
				geom->geometry_instance->set_lightmap_capture(nullptr);
			}
		}
		ERR_FAIL_NULL(geom->geometry_instance);
		geom->geometry_instance->set_transform(p_instance->transform, p_instance->aabb, p_instance->world_aabb);
		if (p_instance->teleport_pending) {
			geom->geometry_instance->forget_previous_transform();
		}
	}

	if (p_instance->scenario != nullptr && p_instance->visible && p_instance->transform.basis.determinant() != 0) {
		_index_instance(p_instance);
	}
	p_instance->previous_world_aabb = p_instance->world_aabb;
}

void RendererSceneCull::_index_instance(Instance *p_instance) {
	Scenario *scenario = p_instance->scenario;
	DynamicBVH &index = scenario->spatial_indexes[is_geometry(p_instance->base_type) ? SPATIAL_INDEX_GEOMETRY : SPATIAL_INDEX_VOLUMES];
	AABB box = p_instance->world_aabb;
	if (p_instance->index_leaf.is_valid()) {
		if (box != p_instance->previous_world_aabb) {
			const AABB merged = box.merge(p_instance->previous_world_aabb);
			const real_t longest_merged = merged.get_longest_axis_size();
			if (box.get_longest_axis_size() * 2 > longest_merged) {
				// A small move: snap to a grid so the leaf keeps its box while
				// the instance stays inside the same cell.
				const real_t cell = real_t(std::pow(2.0, std::ceil(std::log2(double(longest_merged))))) * real_t(0.5);
				Vector3 begin = box.position;
				Vector3 end = box.position + box.size;
				for (int axis = 0; axis < 3; axis++) {
					begin[axis] -= Math::fposmod(begin[axis], cell);
					end[axis] = end[axis] - Math::fposmod(end[axis], cell) + cell;
				}
				box = AABB(begin, end - begin);
			}
			index.update(p_instance->index_leaf, box);
		}
		scenario->world_boxes[p_instance->array_index] = InstanceWorldBox(p_instance->world_aabb);
	} else {
		p_instance->index_leaf = index.insert(box, p_instance);
		p_instance->array_index = int32_t(scenario->cull_entries.size());
		InstanceCullEntry entry;
		entry.flags = uint32_t(p_instance->base_type);
		if (p_instance->shadow_casting != RenderingServer::SHADOW_CASTING_SETTING_OFF) {
			entry.flags |= ENTRY_CASTS_SHADOWS;
		}
		if (p_instance->shadow_casting == RenderingServer::SHADOW_CASTING_SETTING_SHADOWS_ONLY) {
			entry.flags |= ENTRY_SHADOWS_ONLY;
		}
		if (p_instance->redraw_when_seen) {
			entry.flags |= ENTRY_REDRAW_WHEN_SEEN;
		}
		if (p_instance->baked_light_on) {
			entry.flags |= ENTRY_BAKED_LIGHT;
		}
		if (p_instance->deform_mesh_instance.is_valid()) {
			entry.flags |= ENTRY_HAS_MESH_INSTANCE;
		}
		if (p_instance->ignore_occlusion_culling) {
			entry.flags |= ENTRY_SKIP_OCCLUSION_TEST;
		}
		if (p_instance->skip_all_culling) {
			entry.flags |= ENTRY_SKIP_ALL_CULLING;
		}
		entry.layer_mask = p_instance->layer_mask;
		entry.base_resource = p_instance->base;
		switch (p_instance->base_type) {
			case RenderingServer::INSTANCE_MESH:
			case RenderingServer::INSTANCE_MULTIMESH:
			case RenderingServer::INSTANCE_PARTICLES:
				entry.geometry_object = static_cast<InstanceGeometryData *>(p_instance->base_record)->geometry_instance;
				break;
			case RenderingServer::INSTANCE_LIGHT: {
				InstanceLightData *light = static_cast<InstanceLightData *>(p_instance->base_record);
				entry.render_instance = light->instance.get_id();
				light->has_projector = RSG::light_storage->light_has_projector(p_instance->base);
				light->has_soft_shadow = RSG::light_storage->light_get_param(p_instance->base, RenderingServer::LIGHT_PARAM_SIZE) > 1e-5f;
			} break;
			case RenderingServer::INSTANCE_VISIBLITY_NOTIFIER:
				entry.notifier_record = static_cast<InstanceVisibilityNotifierData *>(p_instance->base_record);
				break;
			case RenderingServer::INSTANCE_REFLECTION_PROBE:
				entry.flags |= ENTRY_PROBE_NEEDS_RENDER;
				entry.render_instance = _volume_render_instance(p_instance);
				break;
			default:
				entry.render_instance = _volume_render_instance(p_instance);
				break;
		}
		entry.instance = p_instance;
		entry.parent_entry = p_instance->visibility_parent ? p_instance->visibility_parent->array_index : -1;
		entry.visibility_slot = p_instance->visibility_slot;
		scenario->cull_entries.push_back(entry);
		scenario->world_boxes.push_back(InstanceWorldBox(p_instance->world_aabb));
		for (Instance *child : p_instance->visibility_children) {
			if (child->array_index != -1) {
				scenario->cull_entries[child->array_index].parent_entry = p_instance->array_index;
			}
		}
		_refresh_visibility_state(p_instance);
	}
	if (p_instance->visibility_slot != -1) {
		scenario->visibility_records[uint64_t(p_instance->visibility_slot)].position = p_instance->world_aabb.get_center();
	}
	_pair_instance(p_instance);
}

void RendererSceneCull::flush_pending_updates() {
	while (pending_update_list.first() != nullptr) {
		_update_dirty_instance(pending_update_list.first()->self());
	}
	RSG::utilities->flush_dirty_resources();
}

void RendererSceneCull::update() {
	// Rebalancing is spread over frames: a fixed number of passes per index.
	const LocalVector<RID> scenarios = scenario_allocator.get_owned_list();
	for (uint32_t i = 0; i < scenarios.size(); i++) {
		Scenario *scenario = scenario_allocator.get_or_null(scenarios[i]);
		if (scenario == nullptr || indexer_update_iterations == 0) {
			continue;
		}
		scenario->spatial_indexes[SPATIAL_INDEX_GEOMETRY].refine_incremental(indexer_update_iterations);
		scenario->spatial_indexes[SPATIAL_INDEX_VOLUMES].refine_incremental(indexer_update_iterations);
	}
	if (scene_renderer != nullptr) {
		scene_renderer->update();
	}
	flush_pending_updates();
	render_particle_colliders();
}

// ---------------------------------------------------------------------------
// Pairing
// ---------------------------------------------------------------------------

namespace {

// Calls p_visit(leaf user pointer) for each leaf whose box overlaps p_box
// (open intervals: touching boxes do not overlap).
template <typename F>
void query_index(const DynamicBVH &p_index, const AABB &p_box, F &&p_visit) {
	const DynamicBVH::Node *root = p_index.bvh_root;
	if (root == nullptr) {
		return;
	}
	const DynamicBVH::Bounds query = DynamicBVH::Bounds::from_aabb(p_box);
	LocalVector<const DynamicBVH::Node *> stack;
	stack.push_back(root);
	while (stack.size() > 0) {
		const DynamicBVH::Node *node = stack[stack.size() - 1];
		stack.resize(stack.size() - 1);
		const DynamicBVH::Bounds &b = node->bounds;
		if (b.min.x > query.max.x || b.max.x < query.min.x || b.min.y > query.max.y || b.max.y < query.min.y || b.min.z > query.max.z || b.max.z < query.min.z) {
			continue;
		}
		if (node->is_internal()) {
			stack.push_back(node->children[0]);
			stack.push_back(node->children[1]);
		} else {
			p_visit(node->data);
		}
	}
}

} // namespace

void RendererSceneCull::render_particle_colliders() {
	while (!heightfield_collider_queue.is_empty()) {
		Instance *collider = *heightfield_collider_queue.begin();
		if (collider->scenario != nullptr && collider->base_type == RenderingServer::INSTANCE_PARTICLES_COLLISION && RSG::particles_storage->particles_collision_is_heightfield(collider->base)) {
			scratch_instances.clear();
			main_cull_lists.visible_geometry.clear();
			const uint32_t mask = RSG::particles_storage->particles_collision_get_height_field_mask(collider->base);
			auto collect = [&](void *p_data) {
				Instance *found = static_cast<Instance *>(p_data);
				if (found->layer_mask & mask) {
					scratch_instances.push_back(found);
				}
			};
			query_index(collider->scenario->spatial_indexes[SPATIAL_INDEX_GEOMETRY], collider->world_aabb, collect);
			query_index(collider->scenario->spatial_indexes[SPATIAL_INDEX_VOLUMES], collider->world_aabb, collect);
			for (uint64_t i = 0; i < scratch_instances.size(); i++) {
				Instance *instance = scratch_instances[i];
				if (instance->base_type != RenderingServer::INSTANCE_MESH && instance->base_type != RenderingServer::INSTANCE_MULTIMESH) {
					continue;
				}
				InstanceGeometryData *geom = static_cast<InstanceGeometryData *>(instance->base_record);
				ERR_FAIL_NULL(geom->geometry_instance);
				main_cull_lists.visible_geometry.push_back(geom->geometry_instance);
			}
			scene_renderer->render_particle_collider_heightfield(collider->base, collider->transform, main_cull_lists.visible_geometry);
			scratch_instances.clear();
			main_cull_lists.visible_geometry.clear();
		}
		heightfield_collider_queue.erase(collider);
	}
}

void RendererSceneCull::_pair_instance(Instance *p_instance) {
	uint32_t search_types = 0;
	bool search_geometry_index = false;
	bool search_volume_index = false;
	const uint32_t geometry_bits = RenderingServer::INSTANCE_GEOMETRY_MASK;
	switch (p_instance->base_type) {
		case RenderingServer::INSTANCE_MESH:
		case RenderingServer::INSTANCE_MULTIMESH:
		case RenderingServer::INSTANCE_PARTICLES:
			search_types = (1 << RenderingServer::INSTANCE_LIGHT) | (1 << RenderingServer::INSTANCE_VOXEL_GI) | (1 << RenderingServer::INSTANCE_LIGHTMAP) | geometry_pairing_types;
			if (p_instance->base_type == RenderingServer::INSTANCE_PARTICLES) {
				search_types |= 1 << RenderingServer::INSTANCE_PARTICLES_COLLISION;
			}
			search_volume_index = true;
			break;
		case RenderingServer::INSTANCE_LIGHT: {
			search_types = geometry_bits;
			search_geometry_index = true;
			const RenderingServer::LightBakeMode bake_mode = RSG::light_storage->light_get_bake_mode(p_instance->base);
			if (bake_mode == RenderingServer::LIGHT_BAKE_STATIC || bake_mode == RenderingServer::LIGHT_BAKE_DYNAMIC) {
				search_types |= 1 << RenderingServer::INSTANCE_VOXEL_GI;
				search_volume_index = true;
			}
		} break;
		case RenderingServer::INSTANCE_LIGHTMAP:
			search_types = geometry_bits;
			search_geometry_index = true;
			break;
		case RenderingServer::INSTANCE_REFLECTION_PROBE:
		case RenderingServer::INSTANCE_DECAL:
			if (geometry_pairing_types & (1 << p_instance->base_type)) {
				search_types = geometry_bits;
				search_geometry_index = true;
			}
			break;
		case RenderingServer::INSTANCE_PARTICLES_COLLISION:
			search_types = 1 << RenderingServer::INSTANCE_PARTICLES;
			search_geometry_index = true;
			break;
		case RenderingServer::INSTANCE_VOXEL_GI:
			search_types = geometry_bits | (1 << RenderingServer::INSTANCE_LIGHT);
			search_geometry_index = true;
			search_volume_index = true;
			break;
		default:
			break;
	}
	if (search_types == 0) {
		return;
	}

	pairing_pass++;
	const uint64_t pass = pairing_pass;
	const AABB box = p_instance->world_aabb;
	SelfList<PairRecord>::List found;
	auto collect = [&](void *p_data) {
		Instance *other = static_cast<Instance *>(p_data);
		if (other == p_instance || !other->world_aabb.intersects(box) || !((1u << other->base_type) & search_types)) {
			return;
		}
		other->pair_mark = pass;
		PairRecord *pair = pair_record_pool.alloc();
		pair->a = p_instance;
		pair->b = other;
		found.add_last(&pair->link_a);
	};
	if (search_geometry_index) {
		query_index(p_instance->scenario->spatial_indexes[SPATIAL_INDEX_GEOMETRY], box, collect);
	}
	if (search_volume_index) {
		query_index(p_instance->scenario->spatial_indexes[SPATIAL_INDEX_VOLUMES], box, collect);
	}

	// Prune pairs that no longer overlap; keep the mark of those that do.
	while (p_instance->pairs.first() != nullptr) {
		PairRecord *pair = p_instance->pairs.first()->self();
		Instance *other = pair->a == p_instance ? pair->b : pair->a;
		if (other->pair_mark != pass) {
			_instance_pair(p_instance, other, false);
		} else {
			other->pair_mark = 0;
		}
		pair->a->pairs.remove(&pair->link_a);
		pair->b->pairs.remove(&pair->link_b);
		pair_record_pool.free(pair);
	}

	while (found.first() != nullptr) {
		PairRecord *pair = found.first()->self();
		found.remove(&pair->link_a);
		if (pair->b->pair_mark == pass) {
			_instance_pair(p_instance, pair->b, true);
		}
		p_instance->pairs.add(&pair->link_a);
		pair->b->pairs.add(&pair->link_b);
	}
}

void RendererSceneCull::_instance_pair(Instance *p_a, Instance *p_b, bool p_pair) {
	Instance *first = p_a;
	Instance *second = p_b;
	if (first->base_type > second->base_type) {
		SWAP(first, second);
	}
	if (is_geometry(first->base_type) && second->base_type == RenderingServer::INSTANCE_LIGHT) {
		InstanceGeometryData *geom = static_cast<InstanceGeometryData *>(first->base_record);
		InstanceLightData *light = static_cast<InstanceLightData *>(second->base_record);
		if (!(light->cull_mask & first->layer_mask)) {
			return;
		}
		if (p_pair) {
			geom->lights.insert(second);
			light->geometries.insert(first);
		} else {
			geom->lights.erase(second);
			light->geometries.erase(first);
		}
		if (geom->casts_shadows) {
			light->shadow_refresh_owed = light->seen_by_several_views ? 1 : 2;
		}
		bool counts_changed = false;
		if (light->has_projector) {
			if (p_pair) {
				counts_changed |= geom->projector_count++ == 0;
			} else if (geom->projector_count == 0) {
				ERR_PRINT("geom->projector_count==0 - BUG!");
			} else {
				counts_changed |= --geom->projector_count == 0;
			}
		}
		if (light->has_soft_shadow) {
			if (p_pair) {
				counts_changed |= geom->softshadow_count++ == 0;
			} else if (geom->softshadow_count == 0) {
				ERR_PRINT("geom->softshadow_count==0 - BUG!");
			} else {
				counts_changed |= --geom->softshadow_count == 0;
			}
		}
		if (first->scenario != nullptr && first->array_index != -1) {
			InstanceCullEntry &entry = first->scenario->cull_entries[first->array_index];
			entry.flags |= ENTRY_LIGHT_LIST_STALE;
			if (counts_changed) {
				entry.flags |= ENTRY_PROJECTOR_SOFT_SHADOW_STALE;
			}
		}
	} else {
		_volume_pair(first, second, p_pair);
	}
}

void RendererSceneCull::_unpair_instance(Instance *p_instance) {
	if (!p_instance->index_leaf.is_valid()) {
		return;
	}
	while (p_instance->pairs.first() != nullptr) {
		PairRecord *pair = p_instance->pairs.first()->self();
		Instance *other = pair->a == p_instance ? pair->b : pair->a;
		_instance_pair(p_instance, other, false);
		pair->a->pairs.remove(&pair->link_a);
		pair->b->pairs.remove(&pair->link_b);
		pair_record_pool.free(pair);
	}

	Scenario *scenario = p_instance->scenario;
	scenario->spatial_indexes[is_geometry(p_instance->base_type) ? SPATIAL_INDEX_GEOMETRY : SPATIAL_INDEX_VOLUMES].remove(p_instance->index_leaf);
	p_instance->index_leaf = DynamicBVH::LeafID();

	const uint64_t k = uint64_t(p_instance->array_index);
	const uint64_t last = scenario->cull_entries.size() - 1;
	if (k != last) {
		Instance *moved = scenario->cull_entries[last].instance;
		moved->array_index = int32_t(k);
		scenario->cull_entries[k] = scenario->cull_entries[last];
		scenario->world_boxes[k] = scenario->world_boxes[last];
		if (moved->visibility_slot != -1) {
			scenario->visibility_records[uint64_t(moved->visibility_slot)].array_index = int32_t(k);
		}
		for (Instance *child : moved->visibility_children) {
			if (child != p_instance && child->array_index != -1) {
				scenario->cull_entries[child->array_index].parent_entry = int32_t(k);
			}
		}
	}
	scenario->cull_entries.pop_back();
	scenario->world_boxes.pop_back();
	p_instance->array_index = -1;

	if (is_geometry(p_instance->base_type)) {
		InstanceGeometryData *geom = static_cast<InstanceGeometryData *>(p_instance->base_record);
		ERR_FAIL_NULL(geom->geometry_instance);
		geom->geometry_instance->set_paired_lights(nullptr, 0);
		geom->geometry_instance->set_paired_reflection_probes(nullptr, 0);
		geom->geometry_instance->set_paired_decals(nullptr, 0);
		geom->geometry_instance->set_paired_voxel_gi(nullptr, 0);
	}
	for (Instance *child : p_instance->visibility_children) {
		if (child->array_index != -1) {
			scenario->cull_entries[child->array_index].parent_entry = -1;
			if (is_geometry(child->base_type) && child->base_record != nullptr) {
				RenderGeometryInstance *child_gi = static_cast<InstanceGeometryData *>(child->base_record)->geometry_instance;
				if (child_gi != nullptr) {
					child_gi->set_parent_fade(1.0f);
				}
			}
		}
	}
	_refresh_visibility_state(p_instance);
}

// ---------------------------------------------------------------------------
// Scene renderer pass-through
// ---------------------------------------------------------------------------

#define RENDERER_SCENE_CULL_FORWARD(m_ret, m_name, m_params, m_args) \
	m_ret RendererSceneCull::m_name m_params {                       \
		return scene_renderer->m_name m_args;                        \
	}
RENDERING_METHOD_PASS_THROUGH(RENDERER_SCENE_CULL_FORWARD)
#undef RENDERER_SCENE_CULL_FORWARD

#define RENDERER_SCENE_CULL_ENVIRONMENT(m_ret, m_name, m_params, m_args) \
	m_ret RendererSceneCull::m_name m_params {                           \
		return scene_renderer->environment_storage.m_name m_args;        \
	}
RENDERING_METHOD_ENVIRONMENT(RENDERER_SCENE_CULL_ENVIRONMENT)
#undef RENDERER_SCENE_CULL_ENVIRONMENT

bool RendererSceneCull::is_environment(RID p_rid) const {
	return scene_renderer != nullptr && scene_renderer->is_environment(p_rid);
}

void RendererSceneCull::environment_set_camera_id(RID p_env, int p_id) {
	scene_renderer->environment_storage.environment_set_camera_feed_id(p_env, p_id);
}

// ---------------------------------------------------------------------------
// Compositors
// ---------------------------------------------------------------------------

RID RendererSceneCull::compositor_effect_allocate() {
	return scene_renderer->compositor_storage.compositor_effect_allocate();
}

void RendererSceneCull::compositor_effect_initialize(RID p_rid) {
	scene_renderer->compositor_storage.compositor_effect_initialize(p_rid);
}

void RendererSceneCull::compositor_effect_set_enabled(RID p_effect, bool p_enabled) {
	scene_renderer->compositor_storage.compositor_effect_set_enabled(p_effect, p_enabled);
}

void RendererSceneCull::compositor_effect_set_callback(RID p_effect, RenderingServer::CompositorEffectCallbackType p_callback_type, const Callable &p_callback) {
	scene_renderer->compositor_storage.compositor_effect_set_callback(p_effect, p_callback_type, p_callback);
}

void RendererSceneCull::compositor_effect_set_flag(RID p_effect, RenderingServer::CompositorEffectFlags p_flag, bool p_set) {
	scene_renderer->compositor_storage.compositor_effect_set_flag(p_effect, p_flag, p_set);
}

RID RendererSceneCull::compositor_allocate() {
	return scene_renderer->compositor_storage.compositor_allocate();
}

void RendererSceneCull::compositor_initialize(RID p_rid) {
	scene_renderer->compositor_storage.compositor_initialize(p_rid);
}

void RendererSceneCull::compositor_set_compositor_effects(RID p_compositor, const Array &p_effects) {
	Vector<RID> effects;
	for (int i = 0; i < p_effects.size(); i++) {
		if (p_effects[i].get_type() == Variant::RID) {
			effects.push_back(p_effects[i]);
		}
	}
	scene_renderer->compositor_storage.compositor_set_compositor_effects(p_compositor, effects);
}

// ---------------------------------------------------------------------------
// Queries, notifiers, freeing
// ---------------------------------------------------------------------------

namespace {

// Walks one index with a node test (box of the node or leaf) and calls
// p_visit(instance) for each leaf that passes it.
template <typename NodeTest, typename Visit>
void walk_index(const DynamicBVH &p_index, NodeTest &&p_node_test, Visit &&p_visit) {
	const DynamicBVH::Node *root = p_index.bvh_root;
	if (root == nullptr) {
		return;
	}
	LocalVector<const DynamicBVH::Node *> stack;
	stack.push_back(root);
	while (stack.size() > 0) {
		const DynamicBVH::Node *node = stack[stack.size() - 1];
		stack.resize(stack.size() - 1);
		const AABB box(node->bounds.min, node->bounds.max - node->bounds.min);
		if (!p_node_test(box)) {
			continue;
		}
		if (node->is_internal()) {
			stack.push_back(node->children[0]);
			stack.push_back(node->children[1]);
			continue;
		}
		p_visit(static_cast<RendererSceneCull::Instance *>(node->data));
	}
}

// Walks the scenario's two indexes and collects the object ids of instances
// whose world box passes p_accept.
template <typename NodeTest, typename Accept>
Vector<ObjectID> collect_instances(RendererSceneCull::Scenario *p_scenario, NodeTest &&p_node_test, Accept &&p_accept) {
	Vector<ObjectID> found;
	for (int i = 0; i < RendererSceneCull::SPATIAL_INDEX_MAX; i++) {
		walk_index(p_scenario->spatial_indexes[i], p_node_test, [&](const RendererSceneCull::Instance *p_instance) {
			if (p_instance->object_id.is_valid() && p_accept(p_instance->world_aabb)) {
				found.push_back(p_instance->object_id);
			}
		});
	}
	return found;
}

bool box_outside_planes(const AABB &p_box, const Plane *p_planes, int p_count) {
	for (int i = 0; i < p_count; i++) {
		const Plane &plane = p_planes[i];
		const Vector3 corner(plane.normal.x > 0 ? p_box.position.x : p_box.position.x + p_box.size.x,
				plane.normal.y > 0 ? p_box.position.y : p_box.position.y + p_box.size.y,
				plane.normal.z > 0 ? p_box.position.z : p_box.position.z + p_box.size.z);
		if (plane.distance_to(corner) > 0) {
			return true;
		}
	}
	return false;
}

} // namespace

void RendererSceneCull::_index_convex_query(Scenario *p_scenario, SpatialIndex p_index, const Plane *p_planes, int p_plane_count, PagedArray<Instance *> &r_found) {
	walk_index(
			p_scenario->spatial_indexes[p_index], [&](const AABB &p_box) { return !box_outside_planes(p_box, p_planes, p_plane_count); },
			[&](Instance *p_instance) { r_found.push_back(p_instance); });
}

Vector<ObjectID> RendererSceneCull::instances_cull_aabb(const AABB &p_aabb, RID p_scenario) const {
	Scenario *scenario = scenario_allocator.get_or_null(p_scenario);
	ERR_FAIL_NULL_V(scenario, Vector<ObjectID>());
	const_cast<RendererSceneCull *>(this)->flush_pending_updates();
	auto test = [&](const AABB &p_box) { return p_box.intersects(p_aabb); };
	return collect_instances(scenario, test, test);
}

Vector<ObjectID> RendererSceneCull::instances_cull_ray(const Vector3 &p_from, const Vector3 &p_to, RID p_scenario) const {
	Scenario *scenario = scenario_allocator.get_or_null(p_scenario);
	ERR_FAIL_NULL_V(scenario, Vector<ObjectID>());
	const_cast<RendererSceneCull *>(this)->flush_pending_updates();
	auto test = [&](const AABB &p_box) { return p_box.intersects_segment(p_from, p_to); };
	return collect_instances(scenario, test, test);
}

Vector<ObjectID> RendererSceneCull::instances_cull_convex(const Vector<Plane> &p_convex, RID p_scenario) const {
	Scenario *scenario = scenario_allocator.get_or_null(p_scenario);
	ERR_FAIL_NULL_V(scenario, Vector<ObjectID>());
	if (p_convex.is_empty()) {
		return Vector<ObjectID>();
	}
	const_cast<RendererSceneCull *>(this)->flush_pending_updates();
	auto test = [&](const AABB &p_box) { return !box_outside_planes(p_box, p_convex.ptr(), p_convex.size()); };
	return collect_instances(scenario, test, test);
}

void RendererSceneCull::flush_visibility_notifiers() {
	const uint64_t frame = RSG::rasterizer ? RSG::rasterizer->get_frame_serial() : 0;
	SelfList<InstanceVisibilityNotifierData> *element = seen_notifier_list.first();
	while (element != nullptr) {
		SelfList<InstanceVisibilityNotifierData> *next = element->next();
		InstanceVisibilityNotifierData *notifier = element->self();
		if (notifier->newly_seen) {
			notifier->newly_seen = false;
			RSG::utilities->visibility_notifier_call(notifier->base, true, RSG::threaded);
		} else if (notifier->seen_frame != frame) {
			seen_notifier_list.remove(element);
			RSG::utilities->visibility_notifier_call(notifier->base, false, RSG::threaded);
		}
		element = next;
	}
}

void RendererSceneCull::interpolation_tick(bool p_process) {
	RSG::mesh_storage->multimesh_interpolation_tick(p_process);
}

void RendererSceneCull::tick() {
	if (interpolation_active) {
		interpolation_tick(true);
	}
}

void RendererSceneCull::before_draw(bool p_will_draw) {
	if (interpolation_active) {
		RSG::mesh_storage->multimesh_interpolation_frame(p_will_draw);
	}
}

bool RendererSceneCull::free(RID p_rid) {
	if (!p_rid.is_valid()) {
		return true;
	}
	if (camera_allocator.owns(p_rid)) {
		camera_allocator.free(p_rid);
		return true;
	}
	if (scenario_allocator.owns(p_rid)) {
		Scenario *scenario = scenario_allocator.get_or_null(p_rid);
		if (scenario != nullptr) {
			while (scenario->instances.first() != nullptr) {
				instance_set_scenario(scenario->instances.first()->self()->self, RID());
			}
			scenario->world_boxes.reset();
			scenario->cull_entries.reset();
			scenario->visibility_records.reset();
		}
		scenario_allocator.free(p_rid);
		if (RendererSceneOcclusionCull::get_singleton() != nullptr) {
			RendererSceneOcclusionCull::get_singleton()->remove_scenario(p_rid);
		}
		return true;
	}
	if (scene_renderer != nullptr && scene_renderer->free(p_rid)) {
		return true;
	}
	if (scene_renderer != nullptr && scene_renderer->is_environment(p_rid)) {
		scene_renderer->environment_storage.environment_free(p_rid);
		return true;
	}
	if (scene_renderer != nullptr && scene_renderer->is_compositor_effect(p_rid)) {
		scene_renderer->compositor_storage.compositor_effect_free(p_rid);
		return true;
	}
	if (scene_renderer != nullptr && scene_renderer->is_compositor(p_rid)) {
		scene_renderer->compositor_storage.compositor_free(p_rid);
		return true;
	}
	if (instance_allocator.owns(p_rid)) {
		Instance *instance = instance_allocator.get_or_null(p_rid);
		if (instance != nullptr) {
			flush_pending_updates();
			instance_geometry_set_lightmap(p_rid, RID(), Rect2(), 0);
			instance_set_visibility_parent(p_rid, RID());
			while (!instance->visibility_children.is_empty()) {
				instance_set_visibility_parent((*instance->visibility_children.begin())->self, RID());
			}
			instance_set_scenario(p_rid, RID());
			instance_set_base(p_rid, RID());
			instance_geometry_set_material_override(p_rid, RID());
			instance_geometry_set_material_overlay(p_rid, RID());
			instance_attach_skeleton(p_rid, RID());
			instance->shader_uniforms.free(p_rid);
			flush_pending_updates();
			instance->resource_listener.begin_pass();
			instance->resource_listener.update_end();
		}
		instance_allocator.free(p_rid);
		return true;
	}
	return false;
}

RendererSceneCull *RendererSceneCull::singleton = nullptr;

RendererSceneCull::RendererSceneCull() {
	singleton = this;
	default_occlusion_culler = memnew(RendererSceneOcclusionCull);
	ProjectSettings *settings = ProjectSettings::get_singleton();
	if (settings != nullptr && settings->has_setting("rendering/limits/spatial_indexer/threaded_cull_minimum_instances")) {
		parallel_cull_min_instances = uint32_t(int(GLOBAL_GET("rendering/limits/spatial_indexer/threaded_cull_minimum_instances")));
	}
	if (settings != nullptr && settings->has_setting("rendering/occlusion_culling/jitter_projection")) {
		occlusion_jitter = bool(GLOBAL_GET("rendering/occlusion_culling/jitter_projection"));
	}
	if (settings != nullptr && settings->has_setting("rendering/limits/spatial_indexer/update_iterations_per_frame")) {
		indexer_update_iterations = int(GLOBAL_GET("rendering/limits/spatial_indexer/update_iterations_per_frame"));
	}
	WorkerThreadPool *pool = WorkerThreadPool::get_singleton();
	if (pool != nullptr) {
		parallel_cull_min_instances = MAX(parallel_cull_min_instances, uint32_t(pool->get_thread_count()));
	}
	main_cull_lists.bind(&geometry_result_page_pool, &instance_result_page_pool, &rid_result_page_pool);
	caster_culler = memnew(RenderingLightCuller);
	if (settings != nullptr && settings->has_setting("rendering/lights_and_shadows/tighter_shadow_caster_culling")) {
		caster_culler->set_active(bool(GLOBAL_GET("rendering/lights_and_shadows/tighter_shadow_caster_culling")));
	}
	shadow_passes = memnew_arr(ShadowPassRecord, MAX_SHADOW_PASSES);
	for (uint32_t i = 0; i < MAX_SHADOW_PASSES; i++) {
		shadow_passes[i].casters.set_page_pool(&geometry_result_page_pool);
	}
	shadow_candidates.set_page_pool(&instance_result_page_pool);
	scratch_instances.set_page_pool(&instance_result_page_pool);
}

RendererSceneCull::~RendererSceneCull() {
	if (singleton == this) {
		singleton = nullptr;
	}
	main_cull_lists.reset();
	for (uint32_t i = 0; i < MAX_SHADOW_PASSES; i++) {
		shadow_passes[i].casters.reset();
	}
	memdelete_arr(shadow_passes);
	shadow_candidates.reset();
	scratch_instances.reset();
	memdelete(caster_culler);
	memdelete(default_occlusion_culler);
	for (uint32_t i = 0; i < thread_cull_lists.size(); i++) {
		thread_cull_lists[i]->reset();
		memdelete(thread_cull_lists[i]);
	}
}
