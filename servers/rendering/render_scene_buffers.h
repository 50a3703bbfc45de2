// RenderSceneBuffers: the per-viewport buffers a scene renderer draws a 3D view
// into, created by the scene renderer (create_render_buffers) and configured
// by the viewport. Each back end derives its own kind; the base keeps nothing.
#pragma once

#include "core/object/ref_counted.h"
#include "servers/rendering/rendering_server.h"

class RenderSceneBuffersConfiguration;

class RenderSceneBuffers : public RefCounted {
	VXCLASS(RenderSceneBuffers, RefCounted);

	// Scripts hand the configuration as a reference.
	void _configure_from_script(const Ref<RenderSceneBuffersConfiguration> &p_config);

protected:
	static void _bind_methods();

public:
	// Rebuilds the buffers from the viewport's settings; the configuration is
	// only valid during the call.
	virtual void configure(const RenderSceneBuffersConfiguration *p_config) {}
	// Change one setting of configured buffers without a new configure.
	virtual void set_fsr_sharpness(float p_fsr_sharpness) {}
	virtual void set_texture_mipmap_bias(float p_texture_mipmap_bias) {}
	virtual void set_anisotropic_filtering_level(RenderingServer::ViewportAnisotropicFiltering p_level) {}
	virtual void set_use_debanding(bool p_use_debanding) {}

	RenderSceneBuffers() = default;
	~RenderSceneBuffers() override = default;
};
