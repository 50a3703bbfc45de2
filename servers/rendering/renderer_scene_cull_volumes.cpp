// RendererSceneCull: the records of reflection probes, decals, voxel GI,
// lightmaps, particle colliders, fog volumes and occluders, and their pairs
// with geometry (and lights, for voxel GI).
#include "servers/rendering/renderer_scene_cull.h"

#include "core/error_reporting/error_macros.h"
#include "servers/rendering/renderer_geometry_instance.h"
#include "servers/rendering/renderer_scene_render.h"
#include "servers/rendering/rendering_server_globals.h"
#include "servers/rendering/storage/light_storage.h"
#include "servers/rendering/storage/particles_storage.h"
#include "servers/rendering/storage/renderer_fog.h"
#include "servers/rendering/storage/renderer_gi.h"
#include "servers/rendering/storage/texture_storage.h"
#include "servers/rendering/storage/utilities.h"

#include <cmath>

namespace {

using RS = RenderingServer;

template <typename T>
T *record_of(const RendererSceneCull::Instance *p_instance) {
	return static_cast<T *>(p_instance->base_record);
}

// Inserts or erases p_value (both ignore what is already so).
template <typename T>
void set_member(HashSet<T> &r_set, const T &p_value, bool p_member) {
	if (p_member) {
		r_set.insert(p_value);
	} else {
		r_set.erase(p_value);
	}
}

float &color_channel(Color &r_color, int p_channel) {
	return p_channel == 0 ? r_color.r : (p_channel == 1 ? r_color.g : r_color.b);
}

Color color_sum(const Color &p_a, const Color &p_b) {
	return Color(p_a.r + p_b.r, p_a.g + p_b.g, p_a.b + p_b.b, p_a.a + p_b.a);
}

bool is_geometry_type(RS::InstanceType p_type) {
	return ((1 << p_type) & RS::INSTANCE_GEOMETRY_MASK) != 0;
}

// A voxel GI volume leaving its scenario: indexing must have unpaired it
// already; it leaves the update queue.
void detach_voxel_gi(RendererSceneCull::InstanceVoxelGIData *p_gi, SelfList<RendererSceneCull::InstanceVoxelGIData>::List &r_queue) {
	if (!p_gi->geometries.is_empty()) {
		ERR_PRINT("BUG, indexing did not unpair geometries from VoxelGI.");
	}
	if (!p_gi->lights.is_empty()) {
		ERR_PRINT("BUG, indexing did not unpair lights from VoxelGI.");
	}
	if (p_gi->gi_update_link.in_list()) {
		r_queue.remove(&p_gi->gi_update_link);
	}
}

} // namespace

bool RendererSceneCull::_create_volume_record(Instance *p_instance, RenderingServer::InstanceType p_type, RID p_base) {
	switch (p_type) {
		case RS::INSTANCE_PARTICLES_COLLISION: {
			InstanceParticlesCollisionData *collider = memnew(InstanceParticlesCollisionData);
			p_instance->base_record = collider;
			collider->instance = RSG::particles_storage->particles_collision_instance_create(p_base);
			RSG::particles_storage->particles_collision_instance_set_active(collider->instance, p_instance->visible);
		} break;
		case RS::INSTANCE_REFLECTION_PROBE: {
			InstanceReflectionProbeData *probe = memnew(InstanceReflectionProbeData);
			probe->owner = p_instance;
			p_instance->base_record = probe;
			probe->instance = RSG::light_storage->reflection_probe_instance_create(p_base);
		} break;
		case RS::INSTANCE_DECAL: {
			InstanceDecalData *decal = memnew(InstanceDecalData);
			decal->owner = p_instance;
			p_instance->base_record = decal;
			decal->instance = RSG::texture_storage->decal_instance_create(p_base);
			RSG::texture_storage->decal_instance_set_sorting_offset(decal->instance, p_instance->sorting_offset);
		} break;
		case RS::INSTANCE_VOXEL_GI: {
			InstanceVoxelGIData *gi = memnew(InstanceVoxelGIData);
			gi->owner = p_instance;
			p_instance->base_record = gi;
			gi->gi_probe_instance = scene_renderer->voxel_gi_instance_create(p_base);
			if (p_instance->scenario != nullptr && !gi->gi_update_link.in_list()) {
				gi_volume_update_queue.add(&gi->gi_update_link);
			}
		} break;
		case RS::INSTANCE_LIGHTMAP: {
			InstanceLightmapData *lightmap = memnew(InstanceLightmapData);
			p_instance->base_record = lightmap;
			lightmap->instance = RSG::light_storage->lightmap_instance_create(p_base);
		} break;
		case RS::INSTANCE_OCCLUDER: {
			if (p_instance->scenario != nullptr && RendererSceneOcclusionCull::get_singleton() != nullptr) {
				RendererSceneOcclusionCull::get_singleton()->scenario_set_instance(p_instance->scenario->self, p_instance->self, p_base, p_instance->transform, p_instance->visible);
			}
		} break;
		case RS::INSTANCE_FOG_VOLUME: {
			InstanceFogVolumeData *fog = memnew(InstanceFogVolumeData);
			p_instance->base_record = fog;
			fog->instance = scene_renderer->fog_volume_instance_create(p_base);
			scene_renderer->fog_volume_instance_set_active(fog->instance, p_instance->visible);
		} break;
		default:
			return false;
	}
	p_instance->base_type = p_type;
	return true;
}

void RendererSceneCull::_release_volume_record(Instance *p_instance) {
	switch (p_instance->base_type) {
		case RS::INSTANCE_PARTICLES_COLLISION:
			heightfield_collider_queue.erase(p_instance);
			RSG::utilities->free(record_of<InstanceParticlesCollisionData>(p_instance)->instance);
			break;
		case RS::INSTANCE_REFLECTION_PROBE: {
			InstanceReflectionProbeData *probe = record_of<InstanceReflectionProbeData>(p_instance);
			RSG::light_storage->reflection_probe_instance_free(probe->instance);
			if (probe->render_queue_link.in_list()) {
				probe_render_queue.remove(&probe->render_queue_link);
			}
		} break;
		case RS::INSTANCE_DECAL:
			RSG::texture_storage->decal_instance_free(record_of<InstanceDecalData>(p_instance)->instance);
			break;
		case RS::INSTANCE_VOXEL_GI: {
			InstanceVoxelGIData *gi = record_of<InstanceVoxelGIData>(p_instance);
			detach_voxel_gi(gi, gi_volume_update_queue);
			scene_renderer->free(gi->gi_probe_instance);
		} break;
		case RS::INSTANCE_LIGHTMAP: {
			InstanceLightmapData *lightmap = record_of<InstanceLightmapData>(p_instance);
			while (!lightmap->capturing_geometry.is_empty()) {
				instance_geometry_set_lightmap((*lightmap->capturing_geometry.begin())->self, RID(), Rect2(), 0);
			}
			RSG::light_storage->lightmap_instance_free(lightmap->instance);
		} break;
		case RS::INSTANCE_OCCLUDER:
			if (p_instance->scenario != nullptr && p_instance->visible && RendererSceneOcclusionCull::get_singleton() != nullptr) {
				RendererSceneOcclusionCull::get_singleton()->scenario_remove_instance(p_instance->scenario->self, p_instance->self);
			}
			break;
		case RS::INSTANCE_FOG_VOLUME:
			scene_renderer->free(record_of<InstanceFogVolumeData>(p_instance)->instance);
			break;
		default:
			break;
	}
}

void RendererSceneCull::_volume_leave_scenario(Instance *p_instance, Scenario *p_scenario) {
	switch (p_instance->base_type) {
		case RS::INSTANCE_PARTICLES_COLLISION:
			heightfield_collider_queue.erase(p_instance);
			break;
		case RS::INSTANCE_REFLECTION_PROBE:
			RSG::light_storage->reflection_probe_release_atlas_index(record_of<InstanceReflectionProbeData>(p_instance)->instance);
			break;
		case RS::INSTANCE_VOXEL_GI: {
			detach_voxel_gi(record_of<InstanceVoxelGIData>(p_instance), gi_volume_update_queue);
		} break;
		case RS::INSTANCE_OCCLUDER:
			if (p_instance->visible && RendererSceneOcclusionCull::get_singleton() != nullptr) {
				RendererSceneOcclusionCull::get_singleton()->scenario_remove_instance(p_scenario->self, p_instance->self);
			}
			break;
		default:
			break;
	}
}

void RendererSceneCull::_volume_enter_scenario(Instance *p_instance) {
	if (p_instance->base_type == RS::INSTANCE_VOXEL_GI) {
		InstanceVoxelGIData *gi = record_of<InstanceVoxelGIData>(p_instance);
		if (!gi->gi_update_link.in_list()) {
			gi_volume_update_queue.add(&gi->gi_update_link);
		}
	} else if (p_instance->base_type == RS::INSTANCE_OCCLUDER && RendererSceneOcclusionCull::get_singleton() != nullptr) {
		RendererSceneOcclusionCull::get_singleton()->scenario_set_instance(p_instance->scenario->self, p_instance->self, p_instance->base, p_instance->transform, p_instance->visible);
	}
}

AABB RendererSceneCull::_volume_aabb(const Instance *p_instance) const {
	switch (p_instance->base_type) {
		case RS::INSTANCE_PARTICLES_COLLISION:
			return RSG::particles_storage->particles_collision_get_aabb(p_instance->base);
		case RS::INSTANCE_REFLECTION_PROBE:
			return RSG::light_storage->reflection_probe_get_aabb(p_instance->base);
		case RS::INSTANCE_DECAL:
			return RSG::texture_storage->decal_get_aabb(p_instance->base);
		case RS::INSTANCE_VOXEL_GI:
			return RSG::gi != nullptr ? RSG::gi->voxel_gi_get_bounds(p_instance->base) : AABB();
		case RS::INSTANCE_LIGHTMAP:
			return RSG::light_storage->lightmap_get_aabb(p_instance->base);
		case RS::INSTANCE_FOG_VOLUME:
			return RSG::fog != nullptr ? RSG::fog->fog_volume_get_aabb(p_instance->base) : AABB();
		default:
			return AABB();
	}
}

void RendererSceneCull::_volume_push_transform(Instance *p_instance) {
	switch (p_instance->base_type) {
		case RS::INSTANCE_PARTICLES_COLLISION: {
			InstanceParticlesCollisionData *collider = record_of<InstanceParticlesCollisionData>(p_instance);
			if (RSG::particles_storage->particles_collision_is_heightfield(p_instance->base)) {
				heightfield_collider_queue.insert(p_instance);
			}
			RSG::particles_storage->particles_collision_instance_set_transform(collider->instance, p_instance->transform);
			collider->cull_mask = RSG::particles_storage->particles_collision_get_cull_mask(p_instance->base);
		} break;
		case RS::INSTANCE_REFLECTION_PROBE:
			RSG::light_storage->reflection_probe_instance_set_transform(record_of<InstanceReflectionProbeData>(p_instance)->instance, p_instance->transform);
			_mark_entry(p_instance, ENTRY_PROBE_NEEDS_RENDER);
			break;
		case RS::INSTANCE_DECAL: {
			InstanceDecalData *decal = record_of<InstanceDecalData>(p_instance);
			RSG::texture_storage->decal_instance_set_transform(decal->instance, p_instance->transform);
			decal->cull_mask = RSG::texture_storage->decal_get_cull_mask(p_instance->base);
		} break;
		case RS::INSTANCE_VOXEL_GI:
			scene_renderer->voxel_gi_instance_set_transform(record_of<InstanceVoxelGIData>(p_instance)->gi_probe_instance, p_instance->transform);
			break;
		case RS::INSTANCE_LIGHTMAP:
			RSG::light_storage->lightmap_instance_set_transform(record_of<InstanceLightmapData>(p_instance)->instance, p_instance->transform);
			break;
		case RS::INSTANCE_OCCLUDER:
			if (p_instance->scenario != nullptr && RendererSceneOcclusionCull::get_singleton() != nullptr) {
				RendererSceneOcclusionCull::get_singleton()->scenario_set_instance(p_instance->scenario->self, p_instance->self, p_instance->base, p_instance->transform, p_instance->visible);
			}
			break;
		case RS::INSTANCE_FOG_VOLUME:
			scene_renderer->fog_volume_instance_set_transform(record_of<InstanceFogVolumeData>(p_instance)->instance, p_instance->transform);
			break;
		default:
			break;
	}
}

uint64_t RendererSceneCull::_volume_render_instance(const Instance *p_instance) {
	switch (p_instance->base_type) {
		case RS::INSTANCE_REFLECTION_PROBE:
			return record_of<InstanceReflectionProbeData>(p_instance)->instance.get_id();
		case RS::INSTANCE_DECAL:
			return record_of<InstanceDecalData>(p_instance)->instance.get_id();
		case RS::INSTANCE_VOXEL_GI:
			return record_of<InstanceVoxelGIData>(p_instance)->gi_probe_instance.get_id();
		case RS::INSTANCE_LIGHTMAP:
			return record_of<InstanceLightmapData>(p_instance)->instance.get_id();
		case RS::INSTANCE_FOG_VOLUME:
			return record_of<InstanceFogVolumeData>(p_instance)->instance.get_id();
		default:
			return 0;
	}
}

void RendererSceneCull::_mark_entry(Instance *p_instance, uint32_t p_flag) {
	if (p_instance->scenario != nullptr && p_instance->array_index != -1) {
		p_instance->scenario->cull_entries[p_instance->array_index].flags |= p_flag;
	}
}

void RendererSceneCull::_volume_pair(Instance *p_first, Instance *p_second, bool p_pair) {
	const RS::InstanceType second_type = p_second->base_type;
	if (second_type == RS::INSTANCE_VOXEL_GI && p_first->base_type == RS::INSTANCE_LIGHT) {
		set_member(record_of<InstanceVoxelGIData>(p_second)->lights, p_first, p_pair);
		return;
	}
	if (second_type == RS::INSTANCE_PARTICLES_COLLISION) {
		if (p_first->base_type != RS::INSTANCE_PARTICLES) {
			return;
		}
		InstanceParticlesCollisionData *collider = record_of<InstanceParticlesCollisionData>(p_second);
		if (!(collider->cull_mask & p_first->layer_mask)) {
			return;
		}
		if (p_pair) {
			RSG::particles_storage->particles_add_collision(p_first->base, collider->instance);
		} else {
			RSG::particles_storage->particles_remove_collision(p_first->base, collider->instance);
		}
		return;
	}
	if (!is_geometry_type(p_first->base_type)) {
		return;
	}
	InstanceGeometryData *geom = record_of<InstanceGeometryData>(p_first);
	switch (second_type) {
		case RS::INSTANCE_REFLECTION_PROBE: {
			if (!(geometry_pairing_types & (1 << RS::INSTANCE_REFLECTION_PROBE))) {
				return;
			}
			// Only pairing tests the reflection mask: an unpair always undoes.
			if (p_pair && !(RSG::light_storage->reflection_probe_get_reflection_mask(p_second->base) & p_first->layer_mask)) {
				return;
			}
			set_member(geom->reflection_probes, p_second, p_pair);
			set_member(record_of<InstanceReflectionProbeData>(p_second)->geometries, p_first, p_pair);
			_mark_entry(p_first, ENTRY_PROBE_LIST_STALE);
		} break;
		case RS::INSTANCE_DECAL: {
			InstanceDecalData *decal = record_of<InstanceDecalData>(p_second);
			if (!(geometry_pairing_types & (1 << RS::INSTANCE_DECAL)) || !(decal->cull_mask & p_first->layer_mask)) {
				return;
			}
			set_member(geom->paired_decals, p_second, p_pair);
			set_member(decal->geometries, p_first, p_pair);
			_mark_entry(p_first, ENTRY_DECAL_LIST_STALE);
		} break;
		case RS::INSTANCE_VOXEL_GI: {
			if (!(geometry_pairing_types & (1 << RS::INSTANCE_VOXEL_GI))) {
				return;
			}
			InstanceVoxelGIData *gi = record_of<InstanceVoxelGIData>(p_second);
			set_member(geom->paired_voxel_gi, p_second, p_pair);
			set_member(p_first->dynamic_gi_on ? gi->dynamic_geometry : gi->geometries, p_first, p_pair);
			_mark_entry(p_first, ENTRY_VOXEL_GI_LIST_STALE);
		} break;
		case RS::INSTANCE_LIGHTMAP: {
			if (!p_first->dynamic_gi_on) {
				return;
			}
			set_member(geom->lightmap_captures, p_second, p_pair);
			set_member(record_of<InstanceLightmapData>(p_second)->geometries, p_first, p_pair);
			if (p_pair) {
				_mark_entry(p_first, ENTRY_BLENDS_LIGHTMAP_CAPTURE);
			} else if (geom->lightmap_captures.is_empty() && p_first->scenario != nullptr && p_first->array_index != -1) {
				p_first->scenario->cull_entries[p_first->array_index].flags &= ~uint32_t(ENTRY_BLENDS_LIGHTMAP_CAPTURE);
			}
			_queue_instance_update(p_first, false, false);
		} break;
		default:
			break;
	}
}

void RendererSceneCull::_update_instance_lightmap_captures(Instance *p_instance) {
	const bool first_blend = p_instance->capture_sh.is_empty();
	p_instance->capture_sh.resize(9);
	p_instance->capture_target_sh.resize(9);
	if (first_blend) {
		for (int k = 0; k < 9; k++) {
			p_instance->capture_sh.write[k] = Color(0, 0, 0, 1);
			p_instance->capture_target_sh.write[k] = Color(0, 0, 0, 1);
		}
	}
	Color accumulated[9];
	for (Color &color : accumulated) {
		color = Color(0, 0, 0, 1);
	}
	float total = 0.0f;
	bool inside = false;
	const Vector3 centre = p_instance->transform.xform(p_instance->aabb.position + p_instance->aabb.size * 0.5f);
	InstanceGeometryData *geom = record_of<InstanceGeometryData>(p_instance);
	for (Instance *lightmap : geom->lightmap_captures) {
		const bool interior = RSG::light_storage->lightmap_is_interior(lightmap->base);
		if (inside && !interior) {
			continue;
		}
		const Vector3 point = lightmap->transform.affine_inverse().xform(centre);
		const AABB bounds = RSG::light_storage->lightmap_get_aabb(lightmap->base);
		const Vector3 end = bounds.position + bounds.size;
		if (point.x < bounds.position.x || point.y < bounds.position.y || point.z < bounds.position.z || point.x > end.x || point.y > end.y || point.z > end.z) {
			continue;
		}
		Color sh[9];
		for (Color &color : sh) {
			color = Color(0, 0, 0, 1);
		}
		RSG::light_storage->lightmap_tap_sh_light(lightmap->base, point, sh);
		Basis rotation = lightmap->transform.basis;
		rotation.orthonormalize();
		for (int channel = 0; channel < 3; channel++) {
			real_t coefficients[9];
			for (int k = 0; k < 9; k++) {
				coefficients[k] = color_channel(sh[k], channel);
			}
			rotation.rotate_spherical_harmonics(coefficients);
			for (int k = 0; k < 9; k++) {
				color_channel(sh[k], channel) = coefficients[k];
			}
		}
		const Vector3 q = (point - bounds.position) / bounds.size * 2.0f - Vector3(1, 1, 1);
		const float m = MAX(std::fabs(q.x), MAX(std::fabs(q.y), std::fabs(q.z)));
		float d = q.length();
		d = d + (m - d) * m;
		const float weight = MAX(0.0f, 1.0f - d * d);
		if (interior && !inside) {
			for (int k = 0; k < 9; k++) {
				accumulated[k] = sh[k] * weight;
			}
			total = weight;
			inside = true;
		} else {
			for (int k = 0; k < 9; k++) {
				accumulated[k] = color_sum(accumulated[k], sh[k] * weight);
			}
			total += weight;
		}
	}
	if (total > 0.0f) {
		for (int k = 0; k < 9; k++) {
			p_instance->capture_target_sh.write[k] = accumulated[k] * (1.0f / total);
			if (first_blend) {
				p_instance->capture_sh.write[k] = p_instance->capture_target_sh[k];
			}
		}
	}
	ERR_FAIL_NULL(geom->geometry_instance);
	geom->geometry_instance->set_lightmap_capture(p_instance->capture_sh.ptr());
}
