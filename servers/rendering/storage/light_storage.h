// The renderer's lights, shadow atlases, reflection probes and lightmaps.
// Lights, probes and lightmaps are created in two steps; a shadow atlas is
// created in one call on the server thread.
//
// Implemented by each renderer back end; the rendering server reaches the one
// instance through RenderingServerGlobals. Server thread only, except the
// allocation steps.
#pragma once

#include "servers/rendering/storage/renderer_storage_rows.h"

class RendererLightStorage {
public:
	RENDERER_ROUTES_LIGHT(RS_STORAGE_DECLARE_OP, RS_STORAGE_DECLARE_CREATE)

	// What the scene culler asks of lights and their render-side instances.
	// The defaults answer like a renderer without lights: no instance, empty
	// box, omni light with nothing set.
	virtual RID light_instance_create(RID p_light) { return RID(); }
	virtual void light_instance_free(RID p_light_instance) {}
	virtual void light_instance_set_transform(RID p_light_instance, const Transform3D &p_transform) {}
	virtual void light_instance_set_aabb(RID p_light_instance, const AABB &p_aabb) {}
	virtual void light_instance_mark_visible(RID p_light_instance) {}
	virtual RenderingServer::LightType light_get_type(RID p_light) const { return RenderingServer::LIGHT_OMNI; }
	virtual AABB light_get_aabb(RID p_light) const { return AABB(); }
	virtual float light_get_param(RID p_light, RenderingServer::LightParam p_param) { return 0.0f; }
	virtual bool light_has_shadow(RID p_light) const { return false; }
	virtual bool light_has_projector(RID p_light) const { return false; }
	virtual uint32_t light_get_cull_mask(RID p_light) const { return 0xFFFFFFFF; }
	virtual RenderingServer::LightBakeMode light_get_bake_mode(RID p_light) { return RenderingServer::LIGHT_BAKE_DISABLED; }
	virtual uint32_t light_get_max_sdfgi_cascade(RID p_light) { return 2; }

	RendererLightStorage() = default;
	RendererLightStorage(const RendererLightStorage &) = delete;
	RendererLightStorage &operator=(const RendererLightStorage &) = delete;
	virtual ~RendererLightStorage() = default;
};
