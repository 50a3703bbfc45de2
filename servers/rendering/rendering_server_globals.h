// RenderingServerGlobals (RSG): the process-wide pointers to the render-side
// objects. The default rendering server sets them while it initialises (in
// declaration order below) and clears them when it finishes; renderers,
// culling objects and storages read them on the server thread.
#pragma once

class RendererCanvasCull;
class RendererCanvasRender;
class RendererCameraAttributes;
class RendererCompositor;
class RendererFog;
class RendererGI;
class RendererLightStorage;
class RendererMaterialStorage;
class RendererMeshStorage;
class RendererParticlesStorage;
class RendererTextureStorage;
class RendererUtilities;
class RendererViewport;
class RenderingMethod;

class RenderingServerGlobals {
public:
	static bool threaded;

	static RendererUtilities *utilities;
	static RendererLightStorage *light_storage;
	static RendererMaterialStorage *material_storage;
	static RendererMeshStorage *mesh_storage;
	static RendererParticlesStorage *particles_storage;
	static RendererTextureStorage *texture_storage;
	static RendererGI *gi;
	static RendererFog *fog;
	static RendererCameraAttributes *camera_attributes;
	static RendererCanvasRender *canvas_render;
	static RendererCompositor *rasterizer;

	static RendererCanvasCull *canvas;
	static RendererViewport *viewport;
	static RenderingMethod *scene;
};

#define RSG RenderingServerGlobals
