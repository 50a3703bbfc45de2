// RendererSceneCull: frame culling of one camera view and camera rendering.
#include "servers/rendering/renderer_scene_cull.h"

#include "servers/rendering/renderer_scene_cull_light_culler.h"

#include "core/error_reporting/error_macros.h"
#include "core/object/worker_thread_pool.h"
#include "servers/rendering/renderer_compositor.h"
#include "servers/rendering/renderer_geometry_instance.h"
#include "servers/rendering/renderer_scene_render.h"
#include "servers/rendering/renderer_viewport.h"
#include "servers/rendering/rendering_server_default.h"
#include "servers/rendering/rendering_server_globals.h"
#include "servers/rendering/storage/light_storage.h"
#include "servers/rendering/storage/mesh_storage.h"
#include "servers/rendering/storage/utilities.h"

void RendererSceneCull::Frustum::set_plane(uint32_t p_index, const Plane &p_plane) {
	planes[p_index] = p_plane;
	const Vector3 &n = p_plane.normal;
	corner[p_index][0] = n.x > 0 ? 0 : 3;
	corner[p_index][1] = n.y > 0 ? 1 : 4;
	corner[p_index][2] = n.z > 0 ? 2 : 5;
}

void RendererSceneCull::Frustum::set(const Vector<Plane> &p_planes) {
	count = MIN(uint32_t(p_planes.size()), 6u);
	for (uint32_t i = 0; i < count; i++) {
		set_plane(i, p_planes[i]);
	}
}

namespace {

// Calls p_action on each list of r_a with the same list of r_b, in the
// record's order (pass one record twice to visit its lists).
template <typename Action>
void for_each_list(RendererSceneCull::CullResultLists &r_a, RendererSceneCull::CullResultLists &r_b, Action &&p_action) {
	p_action(r_a.visible_geometry, r_b.visible_geometry);
	p_action(r_a.visible_lights, r_b.visible_lights);
	p_action(r_a.visible_light_rids, r_b.visible_light_rids);
	p_action(r_a.visible_lightmaps, r_b.visible_lightmaps);
	p_action(r_a.visible_probes, r_b.visible_probes);
	p_action(r_a.visible_decals, r_b.visible_decals);
	p_action(r_a.visible_voxel_gi, r_b.visible_voxel_gi);
	p_action(r_a.mesh_updates, r_b.mesh_updates);
	p_action(r_a.visible_fog_volumes, r_b.visible_fog_volumes);
	for (uint32_t light = 0; light < RendererSceneCull::MAX_DIRECTIONAL_SHADOWS; light++) {
		for (uint32_t cascade = 0; cascade < RendererSceneCull::MAX_SHADOW_CASCADES; cascade++) {
			p_action(r_a.dir_shadow_casters[light].per_cascade[cascade], r_b.dir_shadow_casters[light].per_cascade[cascade]);
		}
	}
}

} // namespace

void RendererSceneCull::CullResultLists::bind(PagedArrayPool<RenderGeometryInstance *> *p_geometry_pool, PagedArrayPool<Instance *> *p_instance_pool, PagedArrayPool<RID> *p_rid_pool) {
	struct Binder {
		PagedArrayPool<RenderGeometryInstance *> *geometry;
		PagedArrayPool<Instance *> *instances;
		PagedArrayPool<RID> *rids;
		void operator()(PagedArray<RenderGeometryInstance *> &r_list, PagedArray<RenderGeometryInstance *> &) const { r_list.set_page_pool(geometry); }
		void operator()(PagedArray<Instance *> &r_list, PagedArray<Instance *> &) const { r_list.set_page_pool(instances); }
		void operator()(PagedArray<RID> &r_list, PagedArray<RID> &) const { r_list.set_page_pool(rids); }
	};
	for_each_list(*this, *this, Binder{ p_geometry_pool, p_instance_pool, p_rid_pool });
}

void RendererSceneCull::CullResultLists::clear() {
	for_each_list(*this, *this, [](auto &r_list, auto &) { r_list.clear(); });
}

void RendererSceneCull::CullResultLists::reset() {
	for_each_list(*this, *this, [](auto &r_list, auto &) { r_list.reset(); });
}

void RendererSceneCull::CullResultLists::merge(CullResultLists &p_from) {
	for_each_list(*this, p_from, [](auto &r_list, auto &r_from) { r_list.merge_unordered(r_from); });
}

void RendererSceneCull::bind_result_lists(CullResultLists &r_lists) {
	r_lists.bind(&geometry_result_page_pool, &instance_result_page_pool, &rid_result_page_pool);
}

namespace {

// The hysteresis margins of a visibility range: widened while the record
// fades or was in range for this viewport last time, narrowed otherwise.
struct RangeLimits {
	float end_margin;
	float begin_margin;

	RangeLimits(const RendererSceneCull::InstanceVisibilityData &p_record, uint64_t p_viewport_bit) {
		const bool widen = p_record.fade_mode != RenderingServer::VISIBILITY_RANGE_FADE_DISABLED || (p_record.in_range_viewports & p_viewport_bit);
		end_margin = widen ? p_record.far_margin : -p_record.far_margin;
		begin_margin = widen ? -p_record.near_margin : p_record.near_margin;
	}
};

// The frame cull's own range test (same limits as the range cull); updates
// the viewport's in-range bit.
bool test_visibility_range(RendererSceneCull::InstanceVisibilityData &r_record, const Vector3 &p_eye, uint64_t p_viewport_bit) {
	const float distance = r_record.position.distance_to(p_eye);
	const RangeLimits limits(r_record, p_viewport_bit);
	const bool in_range = (r_record.far_limit <= 0.0f || distance <= r_record.far_limit + limits.end_margin) && (r_record.near_limit <= 0.0f || r_record.near_limit + limits.begin_margin <= distance);
	if (in_range) {
		r_record.in_range_viewports |= p_viewport_bit;
	} else {
		r_record.in_range_viewports &= ~p_viewport_bit;
	}
	return in_range;
}

} // namespace

void RendererSceneCull::_cull_visibility_ranges(Scenario *p_scenario, const Vector3 &p_eye, uint64_t p_viewport_bit, uint64_t p_from, uint64_t p_to) {
	for (uint64_t i = p_from; i < p_to; i++) {
		InstanceVisibilityData &record = p_scenario->visibility_records[i];
		InstanceCullEntry &entry = p_scenario->cull_entries[uint64_t(record.array_index)];
		uint32_t flags = entry.flags;
		if (entry.parent_entry >= 0) {
			const uint32_t parent = p_scenario->cull_entries[uint64_t(entry.parent_entry)].flags;
			if ((parent & ENTRY_RANGE_HIDDEN) || !(parent & (ENTRY_RANGE_TOO_CLOSE | ENTRY_RANGE_FADING_CHILDREN))) {
				entry.flags = (flags & ~uint32_t(ENTRY_RANGE_TOO_CLOSE | ENTRY_RANGE_FADING_CHILDREN)) | ENTRY_RANGE_HIDDEN;
				continue;
			}
		}
		const uint32_t all = ENTRY_RANGE_UNDECIDED | ENTRY_RANGE_FADING_CHILDREN;
		const float distance = record.position.distance_to(p_eye);
		const RangeLimits limits(record, p_viewport_bit);
		if (record.far_limit > 0.0f && distance > record.far_limit + limits.end_margin) {
			record.in_range_viewports &= ~p_viewport_bit;
			flags = (flags & ~all) | ENTRY_RANGE_HIDDEN;
		} else if (record.near_limit > 0.0f && record.near_limit + limits.begin_margin > distance) {
			record.in_range_viewports &= ~p_viewport_bit;
			flags = (flags & ~all) | ENTRY_RANGE_TOO_CLOSE;
		} else {
			record.in_range_viewports |= p_viewport_bit;
			flags &= ~all;
			if (record.fade_mode != RenderingServer::VISIBILITY_RANGE_FADE_DISABLED) {
				record.dependents_fade = 1.0f;
				const bool dependencies = record.fade_mode == RenderingServer::VISIBILITY_RANGE_FADE_DEPENDENCIES;
				if (record.far_limit > 0.0f && distance > record.far_limit - limits.end_margin) {
					flags |= ENTRY_RANGE_FADING_CHILDREN;
					if (dependencies) {
						record.dependents_fade = MIN(1.0f, (distance - (record.far_limit - limits.end_margin)) / (2.0f * record.far_margin));
					}
				} else if (record.near_limit > 0.0f && record.near_limit - limits.begin_margin > distance) {
					flags |= ENTRY_RANGE_FADING_CHILDREN;
					if (dependencies) {
						record.dependents_fade = float(MIN(1.0, 1.0 - double(distance - (record.near_limit + limits.begin_margin)) / double(2.0f * record.near_margin)));
					}
				}
			}
		}
		entry.flags = flags;
	}
}

void RendererSceneCull::_cull_all_visibility_ranges(Scenario *p_scenario, const Vector3 &p_eye, uint64_t p_viewport_bit) {
	VisibilityArray &records = p_scenario->visibility_records;
	if (records.size() == 0) {
		return;
	}
	// Highest bin first: parents are decided before their dependencies.
	for (int64_t bin = int64_t(records.get_bin_count()) - 1; bin >= 0; bin--) {
		const uint64_t start = records.get_bin_start(uint64_t(bin));
		_cull_visibility_ranges(p_scenario, p_eye, p_viewport_bit, start, start + records.get_bin_size(uint64_t(bin)));
	}
}

void RendererSceneCull::_scene_cull(CullInput &p_input, CullResultLists &r_result, uint64_t p_from, uint64_t p_to) {
	if (p_from >= p_to) {
		return;
	}
	const uint64_t frame = RSG::rasterizer ? RSG::rasterizer->get_frame_serial() : 0;
	// How far captures move towards their target this frame.
	const float capture_blend = MIN(1.0f, float(RSG::light_storage->lightmap_get_probe_capture_update_speed() * (RSG::rasterizer ? RSG::rasterizer->get_frame_step() : 0.0)));
	Scenario *scenario = p_input.scenario;
	CullFrame *frame_state = p_input.frame_state;
	const Transform3D inverse_camera = p_input.camera_transform.affine_inverse();
	const float camera_near = p_input.camera_projection ? p_input.camera_projection->get_z_near() : 0.0f;
	const bool orthogonal = p_input.camera_projection ? p_input.camera_projection->is_orthogonal() : false;
	const RendererSceneOcclusionCull::HZBuffer *pyramid = p_input.depth_pyramid;
	if (pyramid != nullptr && pyramid->get_level_count() == 0) {
		pyramid = nullptr;
	}

	// Range and parent tests, run at most once per instance: by the camera
	// test or, for an instance the camera does not see, by the cascade test.
	enum VisibilityState {
		STATE_UNTESTED,
		STATE_FAILED,
		STATE_PASSED,
	};
	auto range_and_parent_pass = [&](InstanceCullEntry &p_entry, uint32_t p_dep) {
		if (p_dep == ENTRY_RANGE_UNDECIDED && p_entry.visibility_slot != -1) {
			if (!test_visibility_range(scenario->visibility_records[uint64_t(p_entry.visibility_slot)], p_input.camera_transform.origin, p_input.viewport_bit)) {
				return false;
			}
		}
		if (p_entry.parent_entry != -1) {
			const uint32_t parent_flags = scenario->cull_entries[p_entry.parent_entry].flags;
			return (parent_flags & ENTRY_RANGE_UNDECIDED) == ENTRY_RANGE_TOO_CLOSE || (parent_flags & ENTRY_RANGE_FADING_CHILDREN);
		}
		return true;
	};

	const uint32_t dir_shadow_count = frame_state->dir_shadow_count;
	for (uint64_t i = p_from; i < p_to; i++) {
		InstanceCullEntry &entry = scenario->cull_entries[i];
		const InstanceWorldBox &box = scenario->world_boxes[i];
		const uint32_t dep = entry.flags & (ENTRY_RANGE_UNDECIDED | ENTRY_RANGE_FADING_CHILDREN);
		if (dep == ENTRY_RANGE_TOO_CLOSE || dep == ENTRY_RANGE_HIDDEN) {
			continue;
		}
		VisibilityState state = STATE_UNTESTED;
		bool visible = false;
		if ((p_input.camera_layers & entry.layer_mask) != 0 && !frame_state->view_frustum.rejects(box)) {
			state = range_and_parent_pass(entry, dep) ? STATE_PASSED : STATE_FAILED;
			visible = state == STATE_PASSED;
		}
		if (visible && pyramid != nullptr && !(entry.flags & ENTRY_SKIP_OCCLUSION_TEST)) {
			const bool occluded = pyramid->is_occluded(box.bounds, p_input.camera_transform.origin, inverse_camera, *p_input.camera_projection, camera_near, orthogonal);
			if (!occlusion_jitter) {
				visible = !occluded;
			} else if (!occluded) {
				entry.occlusion_hold_frame = pyramid->update_frame + 9;
			} else if (entry.occlusion_hold_frame == 0 || pyramid->update_frame >= entry.occlusion_hold_frame) {
				entry.occlusion_hold_frame = 0;
				visible = false;
			}
		}
		if (!visible && (entry.flags & ENTRY_SKIP_ALL_CULLING)) {
			visible = true;
		}
		if (!visible && dir_shadow_count == 0) {
			continue;
		}
		const uint32_t base_type = entry.flags & ENTRY_BASE_TYPE_BITS;
		const bool geometry = base_type == RenderingServer::INSTANCE_MESH || base_type == RenderingServer::INSTANCE_MULTIMESH || base_type == RenderingServer::INSTANCE_PARTICLES;
		RenderGeometryInstance *ri = geometry ? entry.geometry_object : nullptr;
		if (geometry && ri == nullptr) {
			// A record whose renderer refused to create its instance is
			// skipped alone; the rest of the slice is still culled.
			ERR_CONTINUE(ri == nullptr);
		}

		bool update_mesh = false;
		if (visible) {
			switch (base_type) {
				case RenderingServer::INSTANCE_LIGHT: {
					r_result.visible_lights.push_back(entry.instance);
					const RID light_instance = RID::from_uint64(entry.render_instance);
					r_result.visible_light_rids.push_back(light_instance);
					if (p_input.shadow_atlas.is_valid() && RSG::light_storage->light_has_shadow(entry.base_resource)) {
						RSG::light_storage->light_instance_mark_visible(light_instance);
					}
				} break;
				case RenderingServer::INSTANCE_REFLECTION_PROBE: {
					if (entry.instance == p_input.probe_being_rendered) {
						break;
					}
					const RID probe_instance = RID::from_uint64(entry.render_instance);
					if ((entry.flags & ENTRY_PROBE_NEEDS_RENDER) || RSG::light_storage->reflection_probe_instance_needs_redraw(probe_instance)) {
						InstanceReflectionProbeData *probe = static_cast<InstanceReflectionProbeData *>(entry.instance->base_record);
						frame_state->shared_lock.lock();
						if (!probe->render_queue_link.in_list()) {
							probe->next_render_step = 0;
							probe_render_queue.add_last(&probe->render_queue_link);
						}
						frame_state->shared_lock.unlock();
						entry.flags &= ~uint32_t(ENTRY_PROBE_NEEDS_RENDER);
					}
					if (RSG::light_storage->reflection_probe_instance_has_reflection(probe_instance)) {
						r_result.visible_probes.push_back(probe_instance);
					}
				} break;
				case RenderingServer::INSTANCE_DECAL:
					r_result.visible_decals.push_back(RID::from_uint64(entry.render_instance));
					break;
				case RenderingServer::INSTANCE_VOXEL_GI: {
					InstanceVoxelGIData *gi = static_cast<InstanceVoxelGIData *>(entry.instance->base_record);
					frame_state->shared_lock.lock();
					if (!gi->gi_update_link.in_list()) {
						gi_volume_update_queue.add(&gi->gi_update_link);
					}
					frame_state->shared_lock.unlock();
					r_result.visible_voxel_gi.push_back(RID::from_uint64(entry.render_instance));
				} break;
				case RenderingServer::INSTANCE_LIGHTMAP:
					r_result.visible_lightmaps.push_back(RID::from_uint64(entry.render_instance));
					break;
				case RenderingServer::INSTANCE_FOG_VOLUME:
					r_result.visible_fog_volumes.push_back(RID::from_uint64(entry.render_instance));
					break;
				case RenderingServer::INSTANCE_VISIBLITY_NOTIFIER: {
					InstanceVisibilityNotifierData *notifier = entry.notifier_record;
					if (!notifier->seen_link.in_list()) {
						notifier_list_lock.lock();
						seen_notifier_list.add(&notifier->seen_link);
						notifier_list_lock.unlock();
						notifier->newly_seen = true;
					}
					notifier->seen_frame = frame;
				} break;
				case RenderingServer::INSTANCE_MESH:
				case RenderingServer::INSTANCE_MULTIMESH:
				case RenderingServer::INSTANCE_PARTICLES: {
					if (entry.flags & ENTRY_SHADOWS_ONLY) {
						break;
					}
					update_mesh = base_type == RenderingServer::INSTANCE_MESH;
					if (entry.flags & ENTRY_REDRAW_WHEN_SEEN) {
						RenderingServerDefault::redraw_request();
					}
					if (entry.parent_entry != -1) {
						const InstanceCullEntry &parent = scenario->cull_entries[uint64_t(entry.parent_entry)];
						float fade = 1.0f;
						if ((parent.flags & ENTRY_RANGE_FADING_CHILDREN) && parent.visibility_slot != -1) {
							fade = scenario->visibility_records[uint64_t(parent.visibility_slot)].dependents_fade;
						}
						ri->set_parent_fade(fade);
					}
					if ((geometry_pairing_types & (1 << RenderingServer::INSTANCE_LIGHT)) && (entry.flags & ENTRY_LIGHT_LIST_STALE)) {
						const InstanceGeometryData *geom = static_cast<InstanceGeometryData *>(entry.instance->base_record);
						RID rids[MAX_PAIRED_RIDS];
						uint32_t count = 0;
						for (Instance *light_instance : geom->lights) {
							if (count == MAX_PAIRED_RIDS) {
								break;
							}
							if (!(RSG::light_storage->light_get_cull_mask(light_instance->base) & entry.layer_mask)) {
								continue;
							}
							if (entry.instance->lightmap != nullptr && RSG::light_storage->light_get_bake_mode(light_instance->base) == RenderingServer::LIGHT_BAKE_STATIC) {
								continue;
							}
							rids[count++] = static_cast<InstanceLightData *>(light_instance->base_record)->instance;
						}
						ri->set_paired_lights(rids, count);
						entry.flags &= ~uint32_t(ENTRY_LIGHT_LIST_STALE);
					}
					if (entry.flags & ENTRY_PROJECTOR_SOFT_SHADOW_STALE) {
						const InstanceGeometryData *geom = static_cast<InstanceGeometryData *>(entry.instance->base_record);
						frame_state->shared_lock.lock();
						ri->set_softshadow_projector_use(geom->softshadow_count > 0, geom->projector_count > 0);
						frame_state->shared_lock.unlock();
						entry.flags &= ~uint32_t(ENTRY_PROJECTOR_SOFT_SHADOW_STALE);
					}
					// The instance record is read only for a stale pairing.
					if ((geometry_pairing_types & (1 << RenderingServer::INSTANCE_REFLECTION_PROBE)) && (entry.flags & ENTRY_PROBE_LIST_STALE)) {
						const InstanceGeometryData *geom = static_cast<InstanceGeometryData *>(entry.instance->base_record);
						_hand_over_pairs(geom->reflection_probes, [](Instance *p_probe) { return static_cast<InstanceReflectionProbeData *>(p_probe->base_record)->instance; }, [&](const RID *p_rids, uint32_t p_count) { ri->set_paired_reflection_probes(p_rids, p_count); });
						entry.flags &= ~uint32_t(ENTRY_PROBE_LIST_STALE);
					}
					if ((geometry_pairing_types & (1 << RenderingServer::INSTANCE_DECAL)) && (entry.flags & ENTRY_DECAL_LIST_STALE)) {
						const InstanceGeometryData *geom = static_cast<InstanceGeometryData *>(entry.instance->base_record);
						_hand_over_pairs(geom->paired_decals, [](Instance *p_decal) { return static_cast<InstanceDecalData *>(p_decal->base_record)->instance; }, [&](const RID *p_rids, uint32_t p_count) { ri->set_paired_decals(p_rids, p_count); });
						entry.flags &= ~uint32_t(ENTRY_DECAL_LIST_STALE);
					}
					if (entry.flags & ENTRY_VOXEL_GI_LIST_STALE) {
						_hand_over_voxel_gi(static_cast<InstanceGeometryData *>(entry.instance->base_record), ri);
						entry.flags &= ~uint32_t(ENTRY_VOXEL_GI_LIST_STALE);
					}
					if ((entry.flags & ENTRY_BLENDS_LIGHTMAP_CAPTURE) && entry.instance->capture_blend_frame != frame) {
						Instance *instance = entry.instance;
						if (!instance->capture_target_sh.is_empty() && !instance->capture_sh.is_empty()) {
							for (int k = 0; k < 9; k++) {
								const Color target = instance->capture_target_sh[k];
								Color &current = instance->capture_sh.write[k];
								current = Color(current.r + (target.r - current.r) * capture_blend, current.g + (target.g - current.g) * capture_blend, current.b + (target.b - current.b) * capture_blend, current.a + (target.a - current.a) * capture_blend);
							}
							frame_state->shared_lock.lock();
							ri->set_lightmap_capture(instance->capture_sh.ptr());
							frame_state->shared_lock.unlock();
							instance->capture_blend_frame = frame;
						}
					}
					r_result.visible_geometry.push_back(ri);
				} break;
				default:
					break;
			}
		}

		// Directional shadow casters, per light and cascade.
		for (uint32_t s = 0; s < dir_shadow_count; s++) {
			const DirectionalShadow &shadow = frame_state->dir_shadows[s];
			if (shadow.used_cascades == 0 || (caster_culler != nullptr && !caster_culler->cull_directional_light(box.bounds, int32_t(s)))) {
				continue;
			}
			for (uint32_t c = 0; c < shadow.used_cascades; c++) {
				if (shadow.cascade_data[c].caster_frustum.rejects(box)) {
					continue;
				}
				if (state == STATE_UNTESTED) {
					state = range_and_parent_pass(entry, dep) ? STATE_PASSED : STATE_FAILED;
				}
				if (state == STATE_FAILED) {
					continue;
				}
				if (geometry && (entry.flags & ENTRY_CASTS_SHADOWS) && (p_input.camera_layers & entry.layer_mask & shadow.shadow_caster_mask)) {
					r_result.dir_shadow_casters[s].per_cascade[c].push_back(ri);
					update_mesh = true;
				}
			}
		}

		if (update_mesh && (entry.flags & ENTRY_HAS_MESH_INSTANCE)) {
			r_result.mesh_updates.push_back(entry.instance->deform_mesh_instance);
		}
	}
}

void RendererSceneCull::cull_view(RID p_scenario, const Transform3D &p_camera_transform, const Projection &p_projection, uint32_t p_layers, uint64_t p_viewport_bit, CullResultLists &r_result, const RendererSceneOcclusionCull::HZBuffer *p_depth_pyramid) {
	Scenario *scenario = scenario_allocator.get_or_null(p_scenario);
	ERR_FAIL_NULL(scenario);
	cull_frame.view_frustum.set(p_projection.get_projection_planes(p_camera_transform));
	CullInput input;
	input.frame_state = &cull_frame;
	input.scenario = scenario;
	input.camera_transform = p_camera_transform;
	input.camera_layers = p_layers;
	input.camera_projection = &p_projection;
	input.viewport_bit = p_viewport_bit;
	input.depth_pyramid = p_depth_pyramid;
	_cull_all_visibility_ranges(scenario, p_camera_transform.origin, p_viewport_bit);
	_scene_cull_all(input, r_result);
}

void RendererSceneCull::_scene_cull_slice(void *p_userdata, uint32_t p_slice) {
	CullSlices *slices = static_cast<CullSlices *>(p_userdata);
	const uint64_t from = slices->count * p_slice / slices->slices;
	const uint64_t to = slices->count * (p_slice + 1) / slices->slices;
	slices->cull->_scene_cull(*slices->input, *slices->cull->thread_cull_lists[p_slice], from, to);
}

void RendererSceneCull::_scene_cull_all(CullInput &p_input, CullResultLists &r_result) {
	const uint64_t count = p_input.scenario->cull_entries.size();
	WorkerThreadPool *pool = WorkerThreadPool::get_singleton();
	const uint32_t threads = pool ? uint32_t(MAX(pool->get_thread_count(), 1)) : 1;
	if (threads < 2 || count <= MAX(uint64_t(parallel_cull_min_instances), uint64_t(threads))) {
		_scene_cull(p_input, r_result, 0, count);
		return;
	}
	while (thread_cull_lists.size() < threads) {
		CullResultLists *lists = memnew(CullResultLists);
		bind_result_lists(*lists);
		thread_cull_lists.push_back(lists);
	}
	CullSlices slices;
	slices.cull = this;
	slices.input = &p_input;
	slices.count = count;
	slices.slices = threads;
	const WorkerThreadPool::GroupID group = pool->add_native_group_task(&RendererSceneCull::_scene_cull_slice, &slices, int(threads), -1, true, "RenderCullInstances");
	pool->wait_for_group_task_completion(group);
	for (uint32_t i = 0; i < threads; i++) {
		CullResultLists &part = *thread_cull_lists[i];
		r_result.merge(part);
	}
}

namespace {

// Radical inverse of p_index in base p_base, in [0, 1).
float radical_inverse(uint32_t p_index, uint32_t p_base) {
	float f = 1.0f;
	float r = 0.0f;
	while (p_index > 0) {
		f /= float(p_base);
		r += f * float(p_index % p_base);
		p_index /= p_base;
	}
	return r;
}

} // namespace

void RendererSceneCull::render_camera(const Ref<RenderSceneBuffers> &p_render_buffers, RID p_camera, RID p_scenario, RID p_viewport, const Vector2 &p_viewport_size, uint32_t p_jitter_phase_count, float p_screen_mesh_lod_threshold, RID p_shadow_atlas, SceneRenderInfo *r_render_info) {
	Camera *camera = camera_allocator.get_or_null(p_camera);
	ERR_FAIL_NULL(camera);

	Vector2 jitter;
	float jitter_phase = 0.0f;
	if (p_jitter_phase_count > 0) {
		if (p_jitter_phase_count < jitter_offsets.size()) {
			jitter_offsets.resize(p_jitter_phase_count);
		} else {
			for (uint32_t i = jitter_offsets.size(); i < p_jitter_phase_count; i++) {
				jitter_offsets.push_back(Vector2(2.0f * radical_inverse(i, 2) - 1.0f, 2.0f * radical_inverse(i, 3) - 1.0f));
			}
		}
		const uint64_t frame = RSG::rasterizer ? RSG::rasterizer->get_frame_serial() : 0;
		const uint32_t k = uint32_t(frame % p_jitter_phase_count);
		jitter = jitter_offsets[k] / p_viewport_size;
		jitter_phase = float(k);
	}

	const float aspect = p_viewport_size.x / p_viewport_size.y;
	Projection projection;
	bool is_orthogonal = false;
	bool is_frustum = false;
	switch (camera->type) {
		case Camera::PROJECTION_PERSPECTIVE:
			projection.set_perspective(camera->fov, aspect, camera->znear, camera->zfar, camera->keep_vertical_aspect);
			break;
		case Camera::PROJECTION_ORTHOGONAL:
			projection.set_orthogonal(camera->size, aspect, camera->znear, camera->zfar, camera->keep_vertical_aspect);
			is_orthogonal = true;
			break;
		case Camera::PROJECTION_FRUSTUM:
			projection.set_frustum(camera->size, aspect, camera->offset, camera->znear, camera->zfar, camera->keep_vertical_aspect);
			is_frustum = true;
			break;
	}
	ViewCamera view;
	view.setup_single_view(camera->transform, projection, is_orthogonal, is_frustum, camera->keep_vertical_aspect, jitter, jitter_phase, camera->layer_filter);

	const RID environment = resolve_camera_environment(p_camera, p_scenario);
	const RID compositor = resolve_camera_compositor(p_camera, p_scenario);
	if (RSG::utilities != nullptr && RSG::utilities->capturing_timestamps) {
		RSG::utilities->capture_timestamp("Update Occlusion Buffer");
	}
	if (RendererSceneOcclusionCull::get_singleton() != nullptr) {
		RendererSceneOcclusionCull::get_singleton()->buffer_refresh(p_viewport, view.main_transform, view.main_projection, view.is_orthogonal);
	}
	_render_scene(&view, p_render_buffers, environment, camera->attributes, compositor, camera->layer_filter, p_scenario, p_viewport, p_shadow_atlas, nullptr, -1, p_screen_mesh_lod_threshold, true, r_render_info);
}

void RendererSceneCull::_render_scene(const ViewCamera *p_view, const Ref<RenderSceneBuffers> &p_render_buffers, RID p_environment, RID p_attributes, RID p_compositor, uint32_t p_layers, RID p_scenario, RID p_viewport, RID p_shadow_atlas, Instance *p_probe, int p_probe_face, float p_screen_mesh_lod_threshold, bool p_draw_shadows, SceneRenderInfo *r_render_info) {
	Scenario *scenario = scenario_allocator.get_or_null(p_scenario);
	// A scenario freed between drawing and rendering is reported, not used.
	ERR_FAIL_NULL(scenario);
	if (caster_culler != nullptr) {
		caster_culler->prepare_camera(p_view->main_transform, p_view->main_projection);
	}
	scene_pass_serial++;
	scene_renderer->set_scene_pass_serial(scene_pass_serial);

	if (!p_attributes.is_valid()) {
		p_attributes = scenario->camera_attributes;
	}
	if (scenario->visibility_records.size() > 0 && p_viewport.is_valid() && !scenario->viewport_visibility_masks.has(p_viewport)) {
		scenario_add_viewport_visibility_mask(p_scenario, p_viewport);
	}
	const uint64_t viewport_bit = scenario_get_viewport_visibility_bit(p_scenario, p_viewport);
	_cull_all_visibility_ranges(scenario, p_view->main_transform.origin, viewport_bit);

	cull_frame.view_frustum.set(p_view->main_projection.get_projection_planes(p_view->main_transform));

	// Directional lights: the first eight visible ones light the pass; those
	// casting shadows get cascades.
	cull_frame.dir_shadow_count = 0;
	LocalVector<RID> directional_lights;
	LocalVector<Instance *> shadowed_lights;
	if (scenario->directional_light_list != nullptr) {
		for (List<Instance *>::Element *element = scenario->directional_light_list->front(); element != nullptr; element = element->next()) {
			Instance *instance = element->get();
			if (directional_lights.size() == MAX_DIRECTIONAL_SHADOWS) {
				break;
			}
			InstanceLightData *light = static_cast<InstanceLightData *>(instance->base_record);
			if (!instance->visible || !(instance->layer_mask & p_layers) || light == nullptr) {
				continue;
			}
			directional_lights.push_back(light->instance);
			if (p_shadow_atlas.is_valid() && p_draw_shadows && RSG::light_storage->light_has_shadow(instance->base) && !(RSG::light_storage->light_get_type(instance->base) == RenderingServer::LIGHT_DIRECTIONAL && RSG::light_storage->light_directional_get_sky_mode(instance->base) == RenderingServer::LIGHT_DIRECTIONAL_SKY_MODE_SKY_ONLY)) {
				shadowed_lights.push_back(instance);
			}
		}
	}
	RSG::light_storage->directional_shadow_set_light_count(int(shadowed_lights.size()));
	for (uint32_t i = 0; i < shadowed_lights.size(); i++) {
		_light_instance_setup_directional_shadow(int(i), shadowed_lights[i], p_view->main_transform, p_view->main_projection, p_view->is_orthogonal);
	}

	main_cull_lists.clear();
	CullInput input;
	input.frame_state = &cull_frame;
	input.scenario = scenario;
	input.shadow_atlas = p_shadow_atlas;
	input.camera_transform = p_view->main_transform;
	input.camera_layers = p_layers;
	input.camera_projection = &p_view->main_projection;
	input.viewport_bit = viewport_bit;
	input.probe_being_rendered = p_probe;
	if (RendererSceneOcclusionCull::get_singleton() != nullptr && p_viewport.is_valid()) {
		input.depth_pyramid = RendererSceneOcclusionCull::get_singleton()->buffer_get_hzb(p_viewport);
	}
	_scene_cull_all(input, main_cull_lists);

	if (main_cull_lists.mesh_updates.size() > 0) {
		for (uint64_t i = 0; i < main_cull_lists.mesh_updates.size(); i++) {
			RSG::mesh_storage->mesh_instance_queue_update(main_cull_lists.mesh_updates[i]);
		}
		RSG::mesh_storage->flush_mesh_instance_updates();
	}

	shadow_pass_count = 0;
	if (p_draw_shadows) {
		_update_directional_shadows();
		_update_positional_shadows(scenario, p_view, p_shadow_atlas, p_layers);
	}
	for (uint32_t i = 0; i < directional_lights.size(); i++) {
		main_cull_lists.visible_light_rids.push_back(directional_lights[i]);
	}

	const RID probe_instance = p_probe ? static_cast<InstanceReflectionProbeData *>(p_probe->base_record)->instance : RID();
	// The viewport's camera of the previous frame, for motion vectors.
	const ViewCamera *previous = p_view;
	if (RSG::viewport != nullptr && p_viewport.is_valid() && RSG::viewport->get_viewport(p_viewport) != nullptr) {
		previous = RSG::viewport->viewport_get_prev_camera_data(p_viewport);
	}
	scene_renderer->render_scene(p_render_buffers, p_view, previous, main_cull_lists.visible_geometry, main_cull_lists.visible_light_rids, main_cull_lists.visible_probes, main_cull_lists.visible_voxel_gi, main_cull_lists.visible_decals, main_cull_lists.visible_lightmaps, main_cull_lists.visible_fog_volumes,
			p_environment, p_attributes, p_compositor, p_shadow_atlas, RID(), p_probe ? RID() : scenario->probe_reflection_atlas, probe_instance, p_probe_face, p_screen_mesh_lod_threshold,
			shadow_passes, shadow_pass_count, nullptr, 0, nullptr, r_render_info);
	if (previous != p_view) {
		RSG::viewport->viewport_set_prev_camera_data(p_viewport, p_view);
	}
	_empty_shadow_passes();
	main_cull_lists.clear();
}

void RendererSceneCull::draw_empty_scene(const Ref<RenderSceneBuffers> &p_render_buffers, RID p_scenario, RID p_shadow_atlas) {
	Scenario *scenario = scenario_allocator.get_or_null(p_scenario);
	if (scenario == nullptr) {
		return;
	}
	const RID environment = scenario->environment.is_valid() ? scenario->environment : scenario->fallback_environment;
	if (RSG::utilities != nullptr && RSG::utilities->capturing_timestamps) {
		RSG::utilities->capture_timestamp("Render Empty 3D Scene");
	}
	ViewCamera view;
	view.setup_single_view(Transform3D(), Projection(), true, false, false, Vector2(), 0.0f, 0xFFFFFFFF);
	const PagedArray<RenderGeometryInstance *> no_geometry;
	const PagedArray<RID> none;
	scene_renderer->render_scene(p_render_buffers, &view, &view, no_geometry, none, none, none, none, none, none,
			environment, RID(), scenario->compositor, p_shadow_atlas, RID(), scenario->probe_reflection_atlas, RID(), 0, 0.0f,
			nullptr, 0, nullptr, 0, nullptr, nullptr);
}
