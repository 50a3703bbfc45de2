// Physics interpolation bookkeeping: each kind (items, lights, occluders)
// keeps the RIDs whose transform was set during the running tick (current
// list) and during the one before (previous list). The pump at the start of a
// tick brings previous_transform up to transform for both, then swaps.
#include "servers/rendering/renderer_canvas_cull.h"

template <typename T>
void RendererCanvasCull::_notify_free(RID p_rid, T *p_record, LocalVector<RID> (&r_lists)[2]) {
	p_record->in_transform_update_list = false;
	if (!interpolation_enabled) {
		return;
	}
	for (uint32_t l : { interpolation_current, interpolation_current ^ 1u }) {
		LocalVector<RID> &list = r_lists[l];
		for (uint32_t i = 0; i < list.size();) {
			if (list[i] == p_rid) {
				list.remove_at_unordered(i);
			} else {
				i++;
			}
		}
	}
}

template void RendererCanvasCull::_notify_free(RID, RendererCanvasCull::Item *, LocalVector<RID> (&)[2]);
template void RendererCanvasCull::_notify_free(RID, RendererCanvasRender::Light *, LocalVector<RID> (&)[2]);
template void RendererCanvasCull::_notify_free(RID, RendererCanvasRender::LightOccluderInstance *, LocalVector<RID> (&)[2]);

template <typename T>
void RendererCanvasCull::_pump_interpolation(RID_Owner<T, true> &p_owner, LocalVector<RID> (&r_lists)[2]) {
	LocalVector<RID> &current = r_lists[interpolation_current];
	LocalVector<RID> &previous = r_lists[interpolation_current ^ 1u];
	for (uint32_t i = 0; i < previous.size(); i++) {
		T *record = previous[i].is_valid() ? p_owner.get_or_null(previous[i]) : nullptr;
		if (record != nullptr && !record->in_transform_update_list) {
			record->previous_transform = record->transform;
		}
	}
	for (uint32_t i = 0; i < current.size(); i++) {
		T *record = current[i].is_valid() ? p_owner.get_or_null(current[i]) : nullptr;
		if (record != nullptr) {
			record->in_transform_update_list = false;
			record->previous_transform = record->transform;
		}
	}
	// The swap below makes this list the previous one; the other one, emptied
	// (its storage kept), collects the coming tick.
	previous.clear();
}

void RendererCanvasCull::tick() {
	if (interpolation_enabled) {
		update_interpolation_tick();
	}
}

void RendererCanvasCull::update_interpolation_tick() {
	_pump_interpolation(canvas_item_owner, interpolated_items);
	_pump_interpolation(canvas_light_owner, interpolated_lights);
	_pump_interpolation(canvas_light_occluder_owner, interpolated_occluders);
	interpolation_current ^= 1u;
}

void RendererCanvasCull::canvas_item_set_interpolated(RID p_item, bool p_interpolated) {
	Item *canvas_item = canvas_item_owner.get_or_null(p_item);
	ERR_FAIL_NULL(canvas_item);
	canvas_item->interpolated = p_interpolated;
}

void RendererCanvasCull::canvas_item_reset_physics_interpolation(RID p_item) {
	Item *canvas_item = canvas_item_owner.get_or_null(p_item);
	ERR_FAIL_NULL(canvas_item);
	canvas_item->previous_transform = canvas_item->transform;
}

void RendererCanvasCull::canvas_item_transform_physics_interpolation(RID p_item, const Transform2D &p_transform) {
	Item *canvas_item = canvas_item_owner.get_or_null(p_item);
	ERR_FAIL_NULL(canvas_item);
	canvas_item->previous_transform = p_transform * canvas_item->previous_transform;
	canvas_item->transform = p_transform * canvas_item->transform;
}

void RendererCanvasCull::canvas_light_set_interpolated(RID p_light, bool p_interpolated) {
	RendererCanvasRender::Light *clight = canvas_light_owner.get_or_null(p_light);
	ERR_FAIL_NULL(clight);
	clight->interpolated = p_interpolated;
}

void RendererCanvasCull::canvas_light_reset_physics_interpolation(RID p_light) {
	RendererCanvasRender::Light *clight = canvas_light_owner.get_or_null(p_light);
	ERR_FAIL_NULL(clight);
	clight->previous_transform = clight->transform;
}

void RendererCanvasCull::canvas_light_transform_physics_interpolation(RID p_light, const Transform2D &p_transform) {
	RendererCanvasRender::Light *clight = canvas_light_owner.get_or_null(p_light);
	ERR_FAIL_NULL(clight);
	clight->previous_transform = p_transform * clight->previous_transform;
	clight->transform = p_transform * clight->transform;
}

void RendererCanvasCull::canvas_light_occluder_set_interpolated(RID p_occluder, bool p_interpolated) {
	RendererCanvasRender::LightOccluderInstance *occluder = canvas_light_occluder_owner.get_or_null(p_occluder);
	ERR_FAIL_NULL(occluder);
	occluder->interpolated = p_interpolated;
}

void RendererCanvasCull::canvas_light_occluder_reset_physics_interpolation(RID p_occluder) {
	RendererCanvasRender::LightOccluderInstance *occluder = canvas_light_occluder_owner.get_or_null(p_occluder);
	ERR_FAIL_NULL(occluder);
	occluder->previous_transform = occluder->transform;
}

void RendererCanvasCull::canvas_light_occluder_transform_physics_interpolation(RID p_occluder, const Transform2D &p_transform) {
	RendererCanvasRender::LightOccluderInstance *occluder = canvas_light_occluder_owner.get_or_null(p_occluder);
	ERR_FAIL_NULL(occluder);
	occluder->previous_transform = p_transform * occluder->previous_transform;
	occluder->transform = p_transform * occluder->transform;
}
