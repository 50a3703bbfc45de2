// RendererSceneCull: rendering the queued reflection probes and updating the
// queued voxel GI volumes, once per frame before the viewports are drawn.
#include "servers/rendering/renderer_scene_cull.h"

#include "core/error_reporting/error_macros.h"
#include "servers/rendering/renderer_geometry_instance.h"
#include "servers/rendering/renderer_scene_render.h"
#include "servers/rendering/renderer_view_camera.h"
#include "servers/rendering/rendering_server_default.h"
#include "servers/rendering/rendering_server_globals.h"
#include "servers/rendering/storage/light_storage.h"
#include "servers/rendering/storage/utilities.h"

#include <cmath>

namespace {

void capture_timestamp(const String &p_name) {
	if (RSG::utilities != nullptr && RSG::utilities->capturing_timestamps) {
		RSG::utilities->capture_timestamp(p_name);
	}
}

constexpr float PROBE_VIEW[6][3] = { { 1, 0, 0 }, { -1, 0, 0 }, { 0, 1, 0 }, { 0, -1, 0 }, { 0, 0, 1 }, { 0, 0, -1 } };
constexpr float PROBE_UP[6][3] = { { 0, -1, 0 }, { 0, -1, 0 }, { 0, 0, 1 }, { 0, 0, -1 }, { 0, -1, 0 }, { 0, -1, 0 } };

RendererSceneCull::InstanceVoxelGIData::LightSnapshot snapshot_of(const RendererSceneCull::Instance *p_light) {
	RendererLightStorage *lights = RSG::light_storage;
	const RID base = p_light->base;
	RendererSceneCull::InstanceVoxelGIData::LightSnapshot snapshot;
	snapshot.type = uint32_t(lights->light_get_type(base));
	snapshot.transform = p_light->transform;
	snapshot.color = lights->light_get_color(base);
	snapshot.energy = lights->light_get_param(base, RenderingServer::LIGHT_PARAM_ENERGY);
	snapshot.intensity = lights->light_get_param(base, RenderingServer::LIGHT_PARAM_INTENSITY);
	snapshot.indirect_energy = lights->light_get_param(base, RenderingServer::LIGHT_PARAM_INDIRECT_ENERGY);
	snapshot.radius = lights->light_get_param(base, RenderingServer::LIGHT_PARAM_RANGE);
	snapshot.attenuation = lights->light_get_param(base, RenderingServer::LIGHT_PARAM_ATTENUATION);
	snapshot.spot_angle = lights->light_get_param(base, RenderingServer::LIGHT_PARAM_SPOT_ANGLE);
	snapshot.spot_attenuation = lights->light_get_param(base, RenderingServer::LIGHT_PARAM_SPOT_ATTENUATION);
	snapshot.has_shadow = lights->light_has_shadow(base);
	if (snapshot.type == RenderingServer::LIGHT_DIRECTIONAL) {
		snapshot.sky_mode = uint32_t(lights->light_directional_get_sky_mode(base));
	}
	return snapshot;
}

} // namespace

bool RendererSceneCull::InstanceVoxelGIData::LightSnapshot::operator==(const LightSnapshot &p_other) const {
	return type == p_other.type && transform.basis == p_other.transform.basis && transform.origin == p_other.transform.origin && color == p_other.color && energy == p_other.energy && intensity == p_other.intensity && indirect_energy == p_other.indirect_energy && radius == p_other.radius && attenuation == p_other.attenuation && spot_angle == p_other.spot_angle && spot_attenuation == p_other.spot_attenuation && has_shadow == p_other.has_shadow && sky_mode == p_other.sky_mode;
}

void RendererSceneCull::_hand_over_voxel_gi(const InstanceGeometryData *p_geom, RenderGeometryInstance *p_geometry_instance) {
	_hand_over_pairs(
			p_geom->paired_voxel_gi, [](Instance *p_gi) { return static_cast<InstanceVoxelGIData *>(p_gi->base_record)->gi_probe_instance; },
			[&](const RID *p_rids, uint32_t p_count) { p_geometry_instance->set_paired_voxel_gi(p_rids, p_count); });
}

bool RendererSceneCull::_render_reflection_probe_step(Instance *p_instance, int p_step) {
	Scenario *scenario = p_instance->scenario;
	ERR_FAIL_NULL_V(scenario, true);
	RenderingServerDefault::redraw_request();
	InstanceReflectionProbeData *probe = static_cast<InstanceReflectionProbeData *>(p_instance->base_record);
	RendererLightStorage *lights = RSG::light_storage;
	if (p_step != 0) {
		if (!lights->reflection_probe_has_atlas_index(probe->instance)) {
			return true;
		}
		capture_timestamp("Post-Process ReflectionProbe, Step " + itos(p_step));
		return lights->reflection_probe_instance_postprocess_step(probe->instance);
	}
	if (!lights->reflection_probe_instance_begin_render(probe->instance, scenario->probe_reflection_atlas)) {
		return true;
	}
	const RID base = p_instance->base;
	const Vector3 extents = lights->reflection_probe_get_size(base) * 0.5f;
	const Vector3 origin_offset = lights->reflection_probe_get_origin_offset(base);
	const float max_distance = lights->reflection_probe_get_origin_max_distance(base);
	const int atlas_size = lights->reflection_atlas_get_size(scenario->probe_reflection_atlas);
	const float lod_threshold = atlas_size != 0 ? lights->reflection_probe_get_mesh_lod_threshold(base) / float(atlas_size) : 0.0f;
	const bool use_shadows = lights->reflection_probe_renders_shadows(base);
	const RID shadow_atlas = use_shadows ? scenario->probe_shadow_atlas : RID();
	const RID environment = scenario->environment.is_valid() ? scenario->environment : scenario->fallback_environment;
	Ref<RenderSceneBuffers> render_buffers = lights->reflection_probe_atlas_get_render_buffers(scenario->probe_reflection_atlas);
	for (int face = 0; face < 6; face++) {
		const Vector3 direction(PROBE_VIEW[face][0], PROBE_VIEW[face][1], PROBE_VIEW[face][2]);
		const Vector3 up(PROBE_UP[face][0], PROBE_UP[face][1], PROBE_UP[face][2]);
		// The larger of the maximum distance and the distance from the probe
		// origin to the box face ahead.
		const Vector3 squared = direction * direction;
		const float to_face = std::fabs(extents.dot(squared) - direction.dot(origin_offset));
		const float far = MAX(max_distance, to_face);
		Projection projection;
		projection.set_perspective(90.0f, 1.0f, 0.01f, far);
		const Transform3D local_view = Transform3D(Basis(), origin_offset).looking_at(origin_offset + direction, up);
		ViewCamera view;
		view.setup_single_view(p_instance->transform * local_view, projection, false, false, false, Vector2(), 0.0f, 0xFFFFFFFF);
		capture_timestamp("Render ReflectionProbe, Face " + itos(face));
		_render_scene(&view, render_buffers, environment, RID(), RID(), lights->reflection_probe_get_cull_mask(base), scenario->self, RID(), shadow_atlas, p_instance, face, lod_threshold, use_shadows, nullptr);
	}
	lights->reflection_probe_instance_end_render(probe->instance, scenario->probe_reflection_atlas);
	return false;
}

bool RendererSceneCull::_refresh_voxel_gi_lights(Scenario *p_scenario, InstanceVoxelGIData *p_gi) {
	LocalVector<Instance *> visible;
	for (Instance *light : p_gi->lights) {
		if (light->visible) {
			visible.push_back(light);
		}
	}
	if (p_scenario != nullptr && p_scenario->directional_light_list != nullptr) {
		for (List<Instance *>::Element *element = p_scenario->directional_light_list->front(); element != nullptr; element = element->next()) {
			if (element->get()->visible) {
				visible.push_back(element->get());
			}
		}
	}
	bool dirty = visible.size() != p_gi->light_snapshot.size();
	for (uint32_t k = 0; k < visible.size() && !dirty; k++) {
		const InstanceLightData *light = static_cast<InstanceLightData *>(visible[k]->base_record);
		dirty = light->instance != p_gi->light_instance_rids[k] || !(snapshot_of(visible[k]) == p_gi->light_snapshot[k]);
	}
	if (!dirty) {
		return false;
	}
	p_gi->light_snapshot.resize(visible.size());
	p_gi->light_instance_rids.resize(visible.size());
	for (uint32_t k = 0; k < visible.size(); k++) {
		p_gi->light_snapshot[k] = snapshot_of(visible[k]);
		p_gi->light_instance_rids.write[k] = static_cast<InstanceLightData *>(visible[k]->base_record)->instance;
	}
	return true;
}

void RendererSceneCull::render_probes() {
	if (probe_render_queue.first() != nullptr) {
		capture_timestamp("Render ReflectionProbes");
		bool busy = false;
		LocalVector<InstanceReflectionProbeData *> finished;
		for (SelfList<InstanceReflectionProbeData> *element = probe_render_queue.first(); element != nullptr;) {
			SelfList<InstanceReflectionProbeData> *next = element->next();
			InstanceReflectionProbeData *probe = element->self();
			switch (RSG::light_storage->reflection_probe_get_update_mode(probe->owner->base)) {
				case RenderingServer::REFLECTION_PROBE_UPDATE_ONCE: {
					if (busy) {
						break;
					}
					if (_render_reflection_probe_step(probe->owner, probe->next_render_step)) {
						finished.push_back(probe);
					} else {
						probe->next_render_step++;
					}
					busy = true;
				} break;
				case RenderingServer::REFLECTION_PROBE_UPDATE_ALWAYS: {
					int step = 0;
					while (!_render_reflection_probe_step(probe->owner, step)) {
						step++;
					}
					finished.push_back(probe);
				} break;
				default:
					break;
			}
			element = next;
		}
		for (uint32_t i = 0; i < finished.size(); i++) {
			probe_render_queue.remove(&finished[i]->render_queue_link);
		}
	}

	if (gi_volume_update_queue.first() == nullptr) {
		return;
	}
	capture_timestamp("Render VoxelGI");
	while (gi_volume_update_queue.first() != nullptr) {
		InstanceVoxelGIData *gi = gi_volume_update_queue.first()->self();
		Instance *owner = gi->owner;
		const bool lights_changed = _refresh_voxel_gi_lights(owner->scenario, gi);
		const bool update_lights = lights_changed || scene_renderer->voxel_gi_needs_update(gi->gi_probe_instance);

		// The volume's dynamic geometry, reusing the main geometry list.
		main_cull_lists.visible_geometry.clear();
		for (Instance *geometry : gi->dynamic_geometry) {
			if (!geometry->visible) {
				continue;
			}
			InstanceGeometryData *geom = static_cast<InstanceGeometryData *>(geometry->base_record);
			ERR_FAIL_NULL(geom->geometry_instance);
			if (geometry->scenario != nullptr && geometry->array_index != -1) {
				InstanceCullEntry &entry = geometry->scenario->cull_entries[geometry->array_index];
				if (entry.flags & ENTRY_VOXEL_GI_LIST_STALE) {
					_hand_over_voxel_gi(geom, geom->geometry_instance);
					entry.flags &= ~uint32_t(ENTRY_VOXEL_GI_LIST_STALE);
				}
			}
			main_cull_lists.visible_geometry.push_back(geom->geometry_instance);
		}
		scene_renderer->voxel_gi_update(gi->gi_probe_instance, update_lights, gi->light_instance_rids, main_cull_lists.visible_geometry);
		gi_volume_update_queue.remove(&gi->gi_update_link);
	}
	main_cull_lists.visible_geometry.clear();
}
