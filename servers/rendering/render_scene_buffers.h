// RenderSceneBuffers: the per-viewport buffers a scene renderer draws a 3D view
// into, created by the scene renderer (create_render_buffers) and configured
// by the viewport. Each back end derives its own kind; the base keeps nothing.
#pragma once

#include "core/object/ref_counted.h"

class RenderSceneBuffersConfiguration;

class RenderSceneBuffers : public RefCounted {
	VXCLASS(RenderSceneBuffers, RefCounted);

public:
	// Rebuilds the buffers from the viewport's settings; the configuration is
	// only valid during the call.
	virtual void configure(const RenderSceneBuffersConfiguration *p_config) {}

	RenderSceneBuffers() = default;
	~RenderSceneBuffers() override = default;
};
