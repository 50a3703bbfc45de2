#include "servers/rendering/renderer_compositor.h"

#include "core/config/project_settings.h"

RendererCompositor *(*RendererCompositor::renderer_factory)() = nullptr;
bool RendererCompositor::gl_compatibility_mode = false;
RendererCompositor *RendererCompositor::singleton = nullptr;

RendererCompositor *RendererCompositor::create() {
	ERR_FAIL_NULL_V_MSG(renderer_factory, nullptr, "No renderer back end was chosen before the rendering server started.");
	return renderer_factory();
}

void RendererCompositor::set_boot_image(const Ref<Image> &p_image, const Color &p_color, bool p_scale, bool p_use_filter) {
	set_boot_image_with_stretch(p_image, p_color, p_scale ? RenderingServer::SPLASH_STRETCH_MODE_KEEP : RenderingServer::SPLASH_STRETCH_MODE_DISABLED, p_use_filter);
}

RendererCompositor::RendererCompositor() {
	xr_active = false;
	ERR_FAIL_COND_MSG(singleton != nullptr, "A RendererCompositor singleton already exists.");
	singleton = this;
	// The XR server's mode from the command line is not available yet: the
	// project setting decides.
	ProjectSettings *settings = ProjectSettings::get_singleton();
	if (settings != nullptr && settings->has_setting("xr/shaders/enabled")) {
		xr_active = bool(GLOBAL_GET("xr/shaders/enabled"));
	}
}

RendererCompositor::~RendererCompositor() {
	if (singleton == this) {
		singleton = nullptr;
	}
}
