// The renderer's shaders, materials and global shader parameters. Shaders and
// materials are created in two steps (allocate on any thread, initialise on
// the server thread); the composite creators of the server are built from
// these steps and the setters.
//
// Implemented by each renderer back end; the rendering server reaches the one
// instance through RenderingServerGlobals. Server thread only, except the
// allocation steps.
#pragma once

#include "servers/rendering/storage/renderer_storage_rows.h"

class RendererMaterialStorage {
public:
	RENDERER_ROUTES_MATERIAL(RS_STORAGE_DECLARE_OP, RS_STORAGE_DECLARE_CREATE)


	RendererMaterialStorage() = default;
	RendererMaterialStorage(const RendererMaterialStorage &) = delete;
	RendererMaterialStorage &operator=(const RendererMaterialStorage &) = delete;
	virtual ~RendererMaterialStorage() = default;
};
