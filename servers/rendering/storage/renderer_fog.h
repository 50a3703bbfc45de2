// The renderer's fog volumes, created in two steps.
//
// Implemented by each renderer back end; the rendering server reaches the one
// instance through RenderingServerGlobals. Server thread only, except the
// allocation steps.
#pragma once

#include "servers/rendering/storage/renderer_storage_rows.h"

class RendererFog {
public:
	RENDERER_ROUTES_FOG(RS_STORAGE_DECLARE_OP, RS_STORAGE_DECLARE_CREATE)

	// The box a fog volume fills; empty by default.
	virtual AABB fog_volume_get_aabb(RID p_fog_volume) const { return AABB(); }

	RendererFog() = default;
	RendererFog(const RendererFog &) = delete;
	RendererFog &operator=(const RendererFog &) = delete;
	virtual ~RendererFog() = default;
};
