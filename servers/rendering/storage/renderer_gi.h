// The renderer's voxel global illumination, created in two steps, and the
// signed-distance-field GI version counter that sdfgi_invalidate advances.
//
// Implemented by each renderer back end; the rendering server reaches the one
// instance through RenderingServerGlobals. Server thread only, except the
// allocation steps.
#pragma once

#include "servers/rendering/storage/renderer_storage_rows.h"

class RendererGI {
public:
	RENDERER_ROUTES_GI(RS_STORAGE_DECLARE_OP, RS_STORAGE_DECLARE_CREATE)

	RendererGI() = default;
	RendererGI(const RendererGI &) = delete;
	RendererGI &operator=(const RendererGI &) = delete;
	virtual ~RendererGI() = default;
};
