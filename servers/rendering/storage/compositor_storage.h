// RendererCompositorStorage: compositor effects (a user callback a renderer
// runs at a fixed point of its 3D frame, with flags naming the extra buffers
// it needs) and compositors (ordered lists of effect RIDs), by RID.
//
// The scene renderer base owns the one instance; the process-wide pointer is
// get_singleton(). Allocation, freeing and ownership tests take the record
// owners' locks; everything else runs on the thread executing the rendering
// commands. motion_vector_effect_count equals the number of live, enabled
// effects needing motion vectors, whatever combination of flags is set.
#pragma once

#include "core/templates/rid_owner.h"
#include "core/variant/callable.h"
#include "servers/rendering/rendering_server.h"

class RendererCompositorStorage {
public:
	struct CompositorEffect {
		bool enabled = true;
		RenderingServer::CompositorEffectCallbackType callback_type = RenderingServer::COMPOSITOR_EFFECT_CALLBACK_TYPE_PRE_OPAQUE;
		Callable callback;
		uint64_t flags = 0;
	};
	struct Compositor {
		// May hold one effect more than once.
		Vector<RID> compositor_effects;
	};

private:
	static RendererCompositorStorage *singleton;

	int32_t motion_vector_effect_count = 0;
	mutable RID_Owner<CompositorEffect, true> effect_records;
	mutable RID_Owner<Compositor, true> compositor_records;

	static bool _needs_motion_vectors(const CompositorEffect *p_effect) {
		return p_effect->enabled && (p_effect->flags & RenderingServer::COMPOSITOR_EFFECT_FLAG_NEEDS_MOTION_VECTORS);
	}

public:
	static RendererCompositorStorage *get_singleton() { return singleton; }
	int32_t get_motion_vector_effect_count() const { return motion_vector_effect_count; }

	RID compositor_effect_allocate();
	void compositor_effect_initialize(RID p_rid);
	// Removes every occurrence of the effect from every compositor, then frees it.
	void compositor_effect_free(RID p_effect);
	bool is_compositor_effect(RID p_effect) const { return effect_records.owns(p_effect); }

	void compositor_effect_set_enabled(RID p_effect, bool p_enabled);
	bool compositor_effect_get_enabled(RID p_effect) const;
	void compositor_effect_set_callback(RID p_effect, RenderingServer::CompositorEffectCallbackType p_callback_type, const Callable &p_callback);
	// One past the last callback type on a bad RID.
	RenderingServer::CompositorEffectCallbackType compositor_effect_get_callback_type(RID p_effect) const;
	Callable compositor_effect_get_callback(RID p_effect) const;
	void compositor_effect_set_flag(RID p_effect, RenderingServer::CompositorEffectFlags p_flag, bool p_set);
	bool compositor_effect_get_flag(RID p_effect, RenderingServer::CompositorEffectFlags p_flag) const;

	RID compositor_allocate();
	void compositor_initialize(RID p_rid);
	void compositor_free(RID p_compositor);
	bool is_compositor(RID p_compositor) const { return compositor_records.owns(p_compositor); }

	// Keeps the RIDs that name effects, in order; others are dropped silently.
	void compositor_set_compositor_effects(RID p_compositor, const Vector<RID> &p_effects);
	Vector<RID> compositor_get_compositor_effects(RID p_compositor, RenderingServer::CompositorEffectCallbackType p_callback_type = RenderingServer::COMPOSITOR_EFFECT_CALLBACK_TYPE_ANY, bool p_only_enabled = true) const;

	RendererCompositorStorage();
	RendererCompositorStorage(const RendererCompositorStorage &) = delete;
	RendererCompositorStorage &operator=(const RendererCompositorStorage &) = delete;
	virtual ~RendererCompositorStorage();
};
