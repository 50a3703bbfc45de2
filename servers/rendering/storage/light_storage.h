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

	RendererLightStorage() = default;
	RendererLightStorage(const RendererLightStorage &) = delete;
	RendererLightStorage &operator=(const RendererLightStorage &) = delete;
	virtual ~RendererLightStorage() = default;
};
