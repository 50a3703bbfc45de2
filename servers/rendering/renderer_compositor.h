// RendererCompositor: the renderer back end behind the rendering server. One
// object per process owns the storages, the canvas renderer and the scene
// renderer, brackets every rendered frame and copies render targets into
// windows.
//
// The display server picks the back end before the rendering server starts by
// setting `renderer_factory` (and `gl_compatibility_mode`); the server's
// initialisation calls create(). The first compositor constructed is the
// singleton; a second one is refused (reported) and never unregisters the
// first when destroyed. Every operation runs on the rendering server's thread.
#pragma once

#include "core/io/image.h"
#include "servers/rendering/rendering_server.h"

class RendererUtilities;
class RendererLightStorage;
class RendererMaterialStorage;
class RendererMeshStorage;
class RendererParticlesStorage;
class RendererTextureStorage;
class RendererGI;
class RendererFog;
class RendererCanvasRender;
class RendererSceneRender;

// One copy of a render target into a window.
struct ScreenBlit {
	RID render_target;
	Rect2 src_rect = Rect2(0.0, 0.0, 1.0, 1.0);
	Rect2i dst_rect;
	bool use_layer = false;
	uint32_t layer = 0;
	bool apply_lens_distortion = false;
	Vector2 eye_center;
	float k1 = 0.0f;
	float k2 = 0.0f;
	float upscale = 1.0f;
	float aspect_ratio = 1.0f;
};

class RendererCompositor {
public:
	// Allocates and constructs the chosen back end.
	static RendererCompositor *(*renderer_factory)();
	// True exactly when the OpenGL compatibility back end was chosen.
	static bool gl_compatibility_mode;

	// Calls renderer_factory; without one, reports and returns null.
	static RendererCompositor *create();
	static RendererCompositor *get_singleton() { return singleton; }

	virtual RendererUtilities *get_utilities() = 0;
	virtual RendererLightStorage *get_light_storage() = 0;
	virtual RendererMaterialStorage *get_material_storage() = 0;
	virtual RendererMeshStorage *get_mesh_storage() = 0;
	virtual RendererParticlesStorage *get_particles_storage() = 0;
	virtual RendererTextureStorage *get_texture_storage() = 0;
	virtual RendererGI *get_gi() = 0;
	virtual RendererFog *get_fog() = 0;
	virtual RendererCanvasRender *get_canvas() = 0;
	virtual RendererSceneRender *get_scene() = 0;

	virtual void set_boot_image_with_stretch(const Ref<Image> &p_image, const Color &p_color, RenderingServer::SplashStretchMode p_stretch_mode, bool p_use_filter = true) = 0;
	// Scale true shows the image kept whole (stretch mode KEEP), false at its own size (DISABLED).
	virtual void set_boot_image(const Ref<Image> &p_image, const Color &p_color, bool p_scale, bool p_use_filter = true);

	virtual void initialize() = 0;
	// Advances the frame serial, records the step and adds it to the elapsed time.
	virtual void begin_frame(double p_frame_step) = 0;
	virtual void blit_render_targets_to_screen(int p_screen, const ScreenBlit *p_render_targets, int p_amount) = 0;
	virtual bool runs_on_opengl() const = 0;
	virtual void finish_gl_frame(bool p_swap_buffers) = 0;
	virtual void end_frame(bool p_present) = 0;
	virtual void finalize() = 0;
	virtual uint64_t get_frame_serial() const = 0;
	virtual double get_frame_step() const = 0;
	virtual double get_elapsed_time() const = 0;
	// Whether resources may be set up directly on threads other than the server's.
	virtual bool allows_async_resource_setup() const = 0;
	virtual bool xr_shaders_active() const { return xr_active; }

	RendererCompositor();
	virtual ~RendererCompositor();
	RendererCompositor(const RendererCompositor &) = delete;
	RendererCompositor &operator=(const RendererCompositor &) = delete;

protected:
	bool xr_active = false;

private:
	static RendererCompositor *singleton;
};
