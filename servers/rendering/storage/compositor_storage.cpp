#include "servers/rendering/storage/compositor_storage.h"

#include "core/error_reporting/error_macros.h"

RendererCompositorStorage *RendererCompositorStorage::singleton = nullptr;

RID RendererCompositorStorage::compositor_effect_allocate() {
	return effect_records.allocate_rid();
}

void RendererCompositorStorage::compositor_effect_initialize(RID p_rid) {
	effect_records.initialize_rid(p_rid);
}

void RendererCompositorStorage::compositor_effect_free(RID p_effect) {
	CompositorEffect *effect = effect_records.get_or_null(p_effect);
	ERR_FAIL_NULL(effect);
	// A stale RID left in a list would be reported on every frame: every
	// occurrence goes, not just the first.
	const LocalVector<RID> compositors = compositor_records.get_owned_list();
	for (uint32_t i = 0; i < compositors.size(); i++) {
		Compositor *compositor = compositor_records.get_or_null(compositors[i]);
		if (compositor == nullptr) {
			continue;
		}
		for (int j = compositor->compositor_effects.size() - 1; j >= 0; j--) {
			if (compositor->compositor_effects[j] == p_effect) {
				compositor->compositor_effects.remove_at(j);
			}
		}
	}
	if (_needs_motion_vectors(effect)) {
		motion_vector_effect_count--;
	}
	effect_records.free(p_effect);
}

void RendererCompositorStorage::compositor_effect_set_enabled(RID p_effect, bool p_enabled) {
	CompositorEffect *effect = effect_records.get_or_null(p_effect);
	ERR_FAIL_NULL(effect);
	const bool before = _needs_motion_vectors(effect);
	effect->enabled = p_enabled;
	motion_vector_effect_count += int32_t(_needs_motion_vectors(effect)) - int32_t(before);
}

bool RendererCompositorStorage::compositor_effect_get_enabled(RID p_effect) const {
	const CompositorEffect *effect = effect_records.get_or_null(p_effect);
	ERR_FAIL_NULL_V(effect, false);
	return effect->enabled;
}

void RendererCompositorStorage::compositor_effect_set_callback(RID p_effect, RenderingServer::CompositorEffectCallbackType p_callback_type, const Callable &p_callback) {
	CompositorEffect *effect = effect_records.get_or_null(p_effect);
	ERR_FAIL_NULL(effect);
	effect->callback_type = p_callback_type;
	effect->callback = p_callback;
}

RenderingServer::CompositorEffectCallbackType RendererCompositorStorage::compositor_effect_get_callback_type(RID p_effect) const {
	const CompositorEffect *effect = effect_records.get_or_null(p_effect);
	ERR_FAIL_NULL_V(effect, RenderingServer::CompositorEffectCallbackType(RenderingServer::COMPOSITOR_EFFECT_CALLBACK_TYPE_POST_TRANSPARENT + 1));
	return effect->callback_type;
}

Callable RendererCompositorStorage::compositor_effect_get_callback(RID p_effect) const {
	const CompositorEffect *effect = effect_records.get_or_null(p_effect);
	ERR_FAIL_NULL_V(effect, Callable());
	return effect->callback;
}

void RendererCompositorStorage::compositor_effect_set_flag(RID p_effect, RenderingServer::CompositorEffectFlags p_flag, bool p_set) {
	CompositorEffect *effect = effect_records.get_or_null(p_effect);
	ERR_FAIL_NULL(effect);
	// Counted from the motion-vector bit itself, so combined flags keep the
	// count exact.
	const bool before = _needs_motion_vectors(effect);
	if (p_set) {
		effect->flags |= uint64_t(p_flag);
	} else {
		effect->flags &= ~uint64_t(p_flag);
	}
	motion_vector_effect_count += int32_t(_needs_motion_vectors(effect)) - int32_t(before);
}

bool RendererCompositorStorage::compositor_effect_get_flag(RID p_effect, RenderingServer::CompositorEffectFlags p_flag) const {
	const CompositorEffect *effect = effect_records.get_or_null(p_effect);
	ERR_FAIL_NULL_V(effect, false);
	return (effect->flags & uint64_t(p_flag)) != 0;
}

RID RendererCompositorStorage::compositor_allocate() {
	return compositor_records.allocate_rid();
}

void RendererCompositorStorage::compositor_initialize(RID p_rid) {
	compositor_records.initialize_rid(p_rid);
}

void RendererCompositorStorage::compositor_free(RID p_compositor) {
	Compositor *compositor = compositor_records.get_or_null(p_compositor);
	ERR_FAIL_NULL(compositor);
	compositor_records.free(p_compositor);
}

void RendererCompositorStorage::compositor_set_compositor_effects(RID p_compositor, const Vector<RID> &p_effects) {
	Compositor *compositor = compositor_records.get_or_null(p_compositor);
	ERR_FAIL_NULL(compositor);
	compositor->compositor_effects.clear();
	for (int i = 0; i < p_effects.size(); i++) {
		if (effect_records.owns(p_effects[i])) {
			compositor->compositor_effects.push_back(p_effects[i]);
		}
	}
}

Vector<RID> RendererCompositorStorage::compositor_get_compositor_effects(RID p_compositor, RenderingServer::CompositorEffectCallbackType p_callback_type, bool p_only_enabled) const {
	const Compositor *compositor = compositor_records.get_or_null(p_compositor);
	ERR_FAIL_NULL_V(compositor, Vector<RID>());
	if (p_callback_type == RenderingServer::COMPOSITOR_EFFECT_CALLBACK_TYPE_ANY && !p_only_enabled) {
		return compositor->compositor_effects;
	}
	Vector<RID> found;
	for (int i = 0; i < compositor->compositor_effects.size(); i++) {
		const RID effect = compositor->compositor_effects[i];
		if (p_only_enabled && !compositor_effect_get_enabled(effect)) {
			continue;
		}
		if (p_callback_type != RenderingServer::COMPOSITOR_EFFECT_CALLBACK_TYPE_ANY && compositor_effect_get_callback_type(effect) != p_callback_type) {
			continue;
		}
		found.push_back(effect);
	}
	return found;
}

RendererCompositorStorage::RendererCompositorStorage() {
	singleton = this;
}

RendererCompositorStorage::~RendererCompositorStorage() {
	if (singleton == this) {
		singleton = nullptr;
	}
}
