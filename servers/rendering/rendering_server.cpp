#include "servers/rendering/rendering_server.h"

#include "core/error_reporting/error_macros.h"
#include "core/os/os.h"

#include <cmath>

RenderingServer *RenderingServer::singleton = nullptr;
RenderingServer *(*RenderingServer::create_func)() = nullptr;

RenderingServer *RenderingServer::get_singleton() {
	return singleton;
}

RenderingServer *RenderingServer::create() {
	ERR_FAIL_COND_V(singleton, nullptr);
	if (create_func) {
		return create_func();
	}
	return nullptr;
}

void RenderingServer::set_create_func(RenderingServer *(*p_func)()) {
	create_func = p_func;
}

String RenderingServer::get_current_rendering_driver_name() const {
	return OS::get_singleton()->get_current_rendering_driver_name();
}

String RenderingServer::get_current_rendering_method() const {
	return OS::get_singleton()->get_current_rendering_method();
}

Rect2 RenderingServer::splash_stretched_rect(const Vector2 &p_image_size, const Vector2 &p_window_size, SplashStretchMode p_mode) {
	const real_t iw = p_image_size.x;
	const real_t ih = p_image_size.y;
	const real_t ww = p_window_size.x;
	const real_t wh = p_window_size.y;

	const auto fit_width = [&]() {
		if (iw == 0) {
			return Rect2();
		}
		const real_t h = ww * ih / iw;
		return Rect2(0, (wh - h) * 0.5f, ww, h);
	};
	const auto fit_height = [&]() {
		if (ih == 0) {
			return Rect2();
		}
		const real_t w = wh * iw / ih;
		return Rect2((ww - w) * 0.5f, 0, w, wh);
	};

	switch (p_mode) {
		case SPLASH_STRETCH_MODE_DISABLED:
			return Rect2(std::floor((ww - iw) * 0.5f), std::floor((wh - ih) * 0.5f), iw, ih);
		case SPLASH_STRETCH_MODE_KEEP:
			return ww > wh ? fit_height() : fit_width();
		case SPLASH_STRETCH_MODE_KEEP_WIDTH:
			return fit_width();
		case SPLASH_STRETCH_MODE_KEEP_HEIGHT:
			return fit_height();
		case SPLASH_STRETCH_MODE_COVER: {
			if (ih == 0) {
				return Rect2();
			}
			const double window_aspect = double(ww) / double(wh);
			const float image_aspect = float(iw) / float(ih);
			return window_aspect > double(image_aspect) ? fit_width() : fit_height();
		}
		case SPLASH_STRETCH_MODE_IGNORE:
			return Rect2(0, 0, ww, wh);
	}
	return Rect2();
}

Rect2 RenderingServer::debug_canvas_item_get_rect(RID p_item) const {
	(void)p_item;
	return Rect2();
}

RID RenderingServer::instance_create2(RID p_base, RID p_scenario) {
	const RID instance = instance_create();
	instance_set_base(instance, p_base);
	instance_set_scenario(instance, p_scenario);
	return instance;
}

RenderingServer::RenderingServer() {
	singleton = this;
}

RenderingServer::~RenderingServer() {
	singleton = nullptr;
}
