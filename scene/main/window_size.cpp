// Window geometry: position and size, the limits that bound the size, and
// the content scaling that decides the render size of the window's viewport,
// its 2D size override and where its image lands in the window.
#include "scene/main/window.h"

#include "core/config/engine.h"
#include "core/object/callable_method_pointer.h"
#include "core/object/message_queue.h"
#include "scene/main/node_guards_internal.h"
#include "scene/resources/style_box.h"
#include "servers/rendering/rendering_server.h"

#include <cmath>

namespace {
Vector2i renderer_max_size() {
	RenderingServer *rs = RenderingServer::get_singleton();
	return rs ? rs->get_maximum_viewport_size() : Vector2i();
}
} // namespace

Vector2i Window::_clamp_to_render_limit(const Vector2i &p_limit) {
	const Vector2i max = renderer_max_size();
	if (max != Vector2i()) {
		return Vector2i(CLAMP(p_limit.x, 0, max.x), CLAMP(p_limit.y, 0, max.y));
	}
	return Vector2i(MAX(p_limit.x, 0), MAX(p_limit.y, 0));
}

void Window::set_position(const Vector2i &p_position) {
	NODE_MAIN_GUARD("set_position", );
	position = p_position;
	if (embedder) {
		embedder->_sub_window_update(this);
	} else if (window_id != DisplayServer::INVALID_WINDOW_ID) {
		DisplayServer::get_singleton()->window_set_position(p_position, window_id);
	}
}

Vector2i Window::get_position() const {
	NODE_READ_GUARD("get_position", Vector2i());
	return position;
}

void Window::set_current_screen(int p_screen) {
	NODE_MAIN_GUARD("set_current_screen", );
	current_screen = p_screen;
	if (!embedder && window_id != DisplayServer::INVALID_WINDOW_ID) {
		DisplayServer::get_singleton()->window_set_current_screen(p_screen, window_id);
	}
}

int Window::get_current_screen() const {
	NODE_READ_GUARD("get_current_screen", 0);
	if (window_id != DisplayServer::INVALID_WINDOW_ID) {
		const_cast<Window *>(this)->current_screen = DisplayServer::get_singleton()->window_get_current_screen(window_id);
	}
	return current_screen;
}

void Window::set_initial_position(WindowInitialPosition p_initial_position) {
	NODE_MAIN_GUARD("set_initial_position", );
	initial_position = p_initial_position;
	notify_property_list_changed();
}

Window::WindowInitialPosition Window::get_initial_position() const {
	NODE_READ_GUARD("get_initial_position", WINDOW_INITIAL_POSITION_ABSOLUTE);
	return initial_position;
}

void Window::move_to_center() {
	NODE_MAIN_GUARD("move_to_center", );
	ERR_FAIL_COND(!is_inside_tree());
	Rect2 parent_rect;
	if (is_embedded()) {
		parent_rect = get_embedder()->get_visible_rect();
	} else {
		DisplayServer *ds = DisplayServer::get_singleton();
		const int screen = ds->window_get_current_screen(get_window_id());
		parent_rect = Rect2(ds->screen_get_position(screen), ds->screen_get_size(screen));
	}
	if (parent_rect == Rect2()) {
		return;
	}
	set_position(Vector2i(parent_rect.position + (parent_rect.size - Vector2(size)) * 0.5f));
}

void Window::set_size(const Vector2i &p_size) {
	NODE_MAIN_GUARD("set_size", );
	size = p_size;
	_apply_size_limits();
}

Vector2i Window::get_size() const {
	NODE_READ_GUARD("get_size", Vector2i());
	return size;
}

void Window::reset_size() {
	NODE_MAIN_GUARD("reset_size", );
	set_size(Vector2i());
}

namespace {
bool max_size_usable(const Vector2i &p_max, const Vector2i &p_min) {
	return (p_max.x > 0 || p_max.y > 0) && p_max.x >= p_min.x && p_max.y >= p_min.y;
}
} // namespace

void Window::set_min_size(const Vector2i &p_min_size) {
	NODE_MAIN_GUARD("set_min_size", );
	const Vector2i limited = _clamp_to_render_limit(p_min_size);
	if (limited == min_size) {
		return;
	}
	min_size = limited;
	effective_max_size = max_size_usable(max_size, min_size) ? max_size : renderer_max_size();
	_apply_size_limits();
}

Vector2i Window::get_min_size() const {
	NODE_READ_GUARD("get_min_size", Vector2i());
	return min_size;
}

void Window::set_max_size(const Vector2i &p_max_size) {
	NODE_MAIN_GUARD("set_max_size", );
	const Vector2i limited = _clamp_to_render_limit(p_max_size);
	if (limited == max_size) {
		return;
	}
	max_size = limited;
	effective_max_size = max_size_usable(max_size, min_size) ? max_size : renderer_max_size();
	_apply_size_limits();
}

Vector2i Window::get_max_size() const {
	NODE_READ_GUARD("get_max_size", Vector2i());
	return max_size;
}

Vector2 Window::get_contents_minimum_size() const {
	NODE_READ_GUARD("get_contents_minimum_size", Vector2());
	Vector2 script_size;
	if (_vxvirtual__get_contents_minimum_size_call(script_size)) {
		return script_size;
	}
	// Controls lay out a window's contents; without them the contents need
	// no room.
	return Vector2();
}

Vector2 Window::get_clamped_minimum_size() const {
	NODE_READ_GUARD("get_clamped_minimum_size", Vector2());
	if (!wrap_controls) {
		return Vector2(min_size);
	}
	const Vector2i contents = Vector2i(get_contents_minimum_size() * get_content_scale_factor());
	return Vector2(Vector2i(MAX(contents.x, min_size.x), MAX(contents.y, min_size.y)));
}

Vector2i Window::_clamp_popup_size(const Vector2i &p_size) const {
	const Vector2i limit = Vector2i(get_clamped_minimum_size());
	Vector2i result(MAX(p_size.x, limit.x), MAX(p_size.y, limit.y));
	if (effective_max_size != Vector2i()) {
		result = Vector2i(MIN(result.x, effective_max_size.x), MIN(result.y, effective_max_size.y));
	}
	return result;
}

void Window::set_wrap_controls(bool p_enable) {
	NODE_MAIN_GUARD("set_wrap_controls", );
	wrap_controls = p_enable;
	if (is_inside_tree()) {
		_apply_size_limits();
		child_controls_update_pending = false;
	}
}

bool Window::is_wrapping_controls() const {
	NODE_READ_GUARD("is_wrapping_controls", false);
	return wrap_controls;
}

void Window::child_controls_changed() {
	NODE_MAIN_GUARD("child_controls_changed", );
	if (!is_inside_tree() || !visible || child_controls_update_pending) {
		return;
	}
	child_controls_update_pending = true;
	callable_mp(this, &Window::_update_child_controls).call_deferred();
}

void Window::_update_child_controls() {
	if (!child_controls_update_pending) {
		return;
	}
	_apply_size_limits();
	child_controls_update_pending = false;
}

void Window::set_keep_title_visible(bool p_title_visible) {
	if (keep_title_visible == p_title_visible) {
		return;
	}
	keep_title_visible = p_title_visible;
	if (window_id != DisplayServer::INVALID_WINDOW_ID) {
		_apply_size_limits();
	}
}

void Window::_apply_size_limits() {
	Vector2i size_limit = Vector2i(get_clamped_minimum_size());
	const bool native = !embedder && window_id != DisplayServer::INVALID_WINDOW_ID;
	if (native && keep_title_visible) {
		const Vector2i title_size = DisplayServer::get_singleton()->window_get_title_size(displayed_title, window_id);
		size_limit = Vector2i(MAX(size_limit.x, title_size.x), MAX(size_limit.y, title_size.y));
	}
	size = Vector2i(MAX(size.x, size_limit.x), MAX(size.y, size_limit.y));
	bool reset_min_first = false;
	if (effective_max_size != Vector2i()) {
		size = Vector2i(MIN(size.x, effective_max_size.x), MIN(size.y, effective_max_size.y));
		if (size_limit.x > effective_max_size.x) {
			size_limit.x = effective_max_size.x;
			reset_min_first = true;
		}
		if (size_limit.y > effective_max_size.y) {
			size_limit.y = effective_max_size.y;
			reset_min_first = true;
		}
	}
	if (embedder) {
		size = Vector2i(MAX(size.x, 1), MAX(size.y, 1));
		embedder->_sub_window_update(this);
	} else if (window_id != DisplayServer::INVALID_WINDOW_ID) {
		DisplayServer *ds = DisplayServer::get_singleton();
		if (window_id == DisplayServer::MAIN_WINDOW_ID && Engine::get_singleton()->is_embedded_in_editor()) {
			size = ds->window_get_size(window_id);
		} else {
			if (reset_min_first && wrap_controls) {
				ds->window_set_min_size(Vector2i(), window_id);
			}
			ds->window_set_max_size(effective_max_size, window_id);
			ds->window_set_min_size(size_limit, window_id);
			ds->window_set_size(size, window_id);
		}
	}
	_recompute_viewport_size();
}

void Window::_recompute_viewport_size() {
	Vector2i final_size;
	Vector2 final_size_override;
	Rect2i attach_to_screen_rect(Vector2i(), size);
	content_transform = Transform2D();
	// Integer stretch scales by whole factors; the user's factor stays as it
	// was set, so switching back to fractional stretch gets it back.
	const float scale_factor = content_scale_stretch == CONTENT_SCALE_STRETCH_INTEGER ? MAX(1.0f, std::floor(content_scale_factor)) : content_scale_factor;

	// A zero window size (a headless main window) has no shape to scale to:
	// the contents are left unscaled this time.
	const bool can_scale = content_scale_mode != CONTENT_SCALE_MODE_DISABLED && content_scale_size.x != 0 && content_scale_size.y != 0 && size.x != 0 && size.y != 0;
	if (!can_scale) {
		final_size = size;
		final_size_override = Vector2(size) / scale_factor;
	} else {
		const Vector2 video = Vector2(size);
		const Vector2 desired = Vector2(content_scale_size);
		const float video_aspect = video.x / video.y;
		const float viewport_aspect = desired.x / desired.y;
		Vector2 viewport_size;
		Vector2 screen_size;
		if (video_aspect == viewport_aspect || content_scale_aspect == CONTENT_SCALE_ASPECT_IGNORE || std::abs(viewport_aspect - video_aspect) < MAX(0.00001f, std::abs(viewport_aspect) * 0.00001f)) {
			viewport_size = desired;
			screen_size = video;
		} else if (video_aspect <= viewport_aspect) {
			if (content_scale_aspect == CONTENT_SCALE_ASPECT_KEEP_WIDTH || content_scale_aspect == CONTENT_SCALE_ASPECT_EXPAND) {
				viewport_size = Vector2(desired.x, desired.x / video_aspect);
				screen_size = video;
			} else {
				viewport_size = desired;
				screen_size = Vector2(video.x, video.x / viewport_aspect);
			}
		} else {
			if (content_scale_aspect == CONTENT_SCALE_ASPECT_KEEP_HEIGHT || content_scale_aspect == CONTENT_SCALE_ASPECT_EXPAND) {
				viewport_size = Vector2(video_aspect * desired.y, desired.y);
				screen_size = video;
			} else {
				viewport_size = desired;
				screen_size = Vector2(viewport_aspect * video.y, video.y);
			}
		}
		screen_size = screen_size.floor();
		viewport_size = viewport_size.floor();
		if (content_scale_stretch == CONTENT_SCALE_STRETCH_INTEGER && viewport_size.x > 0 && viewport_size.y > 0) {
			const int scale_x = int(std::floor(screen_size.x / viewport_size.x));
			const int scale_y = int(std::floor(screen_size.y / viewport_size.y));
			const int scale = MAX(1, MIN(scale_x, scale_y));
			screen_size = viewport_size * float(scale);
		}
		Vector2 margin;
		if (video.x > screen_size.x) {
			margin.x = float(std::round((double(video.x) - double(screen_size.x)) * 0.5));
		}
		if (video.y > screen_size.y) {
			margin.y = float(std::round((double(video.y) - double(screen_size.y)) * 0.5));
		}
		attach_to_screen_rect = Rect2i(Vector2i(margin), Vector2i(screen_size));
		content_transform.translate_local(margin);
		if (content_scale_mode == CONTENT_SCALE_MODE_CANVAS_ITEMS) {
			final_size = Vector2i(screen_size);
			final_size_override = viewport_size / scale_factor;
		} else {
			final_size = Vector2i((viewport_size / scale_factor).floor());
			if (final_size.x != 0 && final_size.y != 0) {
				content_transform.scale_basis(Vector2(attach_to_screen_rect.size) / Vector2(final_size));
			}
		}
	}

	const bool allocate = is_inside_tree() && visible && _is_embedded_or_native();
	apply_size_change(final_size, final_size_override, allocate);

	RenderingServer *rs = RenderingServer::get_singleton();
	if (window_id != DisplayServer::INVALID_WINDOW_ID) {
		rs->viewport_attach_to_screen(get_viewport_rid(), Rect2(attach_to_screen_rect), window_id);
	} else if (!embedder) {
		rs->viewport_attach_to_screen(get_viewport_rid(), Rect2(), DisplayServer::INVALID_WINDOW_ID);
	}
	notification(NOTIFICATION_WM_SIZE_CHANGED);
	if (embedder) {
		const Vector2 stretch_scale = embedder->get_stretch_transform().get_scale();
		const float scale = MIN(stretch_scale.x, stretch_scale.y);
		set_oversampling_override(scale);
		Transform2D canvas = get_global_canvas_transform();
		for (int i = 0; i < 3; i++) {
			canvas.columns[i] = canvas.columns[i] * scale * scale_factor;
		}
		rs->viewport_set_global_canvas_transform(get_viewport_rid(), canvas);
		const Vector2 scaled = (Vector2(final_size) * scale).ceil();
		rs->viewport_set_size(get_viewport_rid(), int(scaled.x), int(scaled.y));
		embedder->_sub_window_update(this);
	}
}

void Window::_rect_changed_callback(const Rect2i &p_rect) {
	bool changed = false;
	if (position != p_rect.position) {
		position = p_rect.position;
		changed = true;
		_notify_window_subtree(this, NOTIFICATION_WM_POSITION_CHANGED);
	}
	if (size != p_rect.size) {
		size = p_rect.size;
		changed = true;
		_recompute_viewport_size();
	}
	if (!changed) {
		return;
	}
	DisplayServer *ds = DisplayServer::get_singleton();
	if (!embedder && window_id != DisplayServer::INVALID_WINDOW_ID && !ds->has_feature(DisplayServer::FEATURE_SELF_FITTING_WINDOWS)) {
		// Assistive technology places the window by both rectangles, read
		// back from the display server.
		const Rect2 outer(ds->window_get_position_with_decorations(window_id), ds->window_get_size_with_decorations(window_id));
		const Rect2 inner(ds->window_get_position(window_id), ds->window_get_size(window_id));
		ds->accessibility_set_window_rect(window_id, outer, inner);
	}
	queue_accessibility_update();
}

namespace {
// The frame an embedder draws around a window: the larger of the focused and
// unfocused borders, each counted only when the theme sets it.
void embedded_frame(const Window::ThemeItems &p_items, Vector2 &r_offset, Vector2 &r_minimum) {
	r_offset = Vector2();
	r_minimum = Vector2();
	bool first = true;
	for (const Ref<StyleBox> &border : { p_items.embedded_border, p_items.embedded_unfocused_border }) {
		if (border.is_null()) {
			continue;
		}
		r_offset = first ? border->get_offset() : r_offset.max(border->get_offset());
		r_minimum = first ? border->get_minimum_size() : r_minimum.max(border->get_minimum_size());
		first = false;
	}
}
} // namespace

Vector2i Window::get_position_with_decorations() const {
	NODE_READ_GUARD("get_position_with_decorations", Vector2i());
	if (window_id != DisplayServer::INVALID_WINDOW_ID && !embedder) {
		return DisplayServer::get_singleton()->window_get_position_with_decorations(window_id);
	}
	if (visible && embedder && !flags[FLAG_BORDERLESS]) {
		Vector2 offset, minimum;
		embedded_frame(theme_items, offset, minimum);
		return position - Vector2i(offset);
	}
	return position;
}

Vector2i Window::get_size_with_decorations() const {
	NODE_READ_GUARD("get_size_with_decorations", Vector2i());
	if (window_id != DisplayServer::INVALID_WINDOW_ID && !embedder) {
		return DisplayServer::get_singleton()->window_get_size_with_decorations(window_id);
	}
	if (visible && embedder && !flags[FLAG_BORDERLESS]) {
		Vector2 offset, minimum;
		embedded_frame(theme_items, offset, minimum);
		return size + Vector2i(minimum);
	}
	return size;
}

void Window::set_content_scale_size(const Vector2i &p_size) {
	NODE_MAIN_GUARD("set_content_scale_size", );
	ERR_FAIL_COND(p_size.x < 0);
	ERR_FAIL_COND(p_size.y < 0);
	content_scale_size = p_size;
	_recompute_viewport_size();
}

Vector2i Window::get_content_scale_size() const {
	NODE_READ_GUARD("get_content_scale_size", Vector2i());
	return content_scale_size;
}

void Window::set_content_scale_mode(ContentScaleMode p_mode) {
	NODE_MAIN_GUARD("set_content_scale_mode", );
	content_scale_mode = p_mode;
	_recompute_viewport_size();
}

Window::ContentScaleMode Window::get_content_scale_mode() const {
	NODE_READ_GUARD("get_content_scale_mode", CONTENT_SCALE_MODE_DISABLED);
	return content_scale_mode;
}

void Window::set_content_scale_aspect(ContentScaleAspect p_aspect) {
	NODE_MAIN_GUARD("set_content_scale_aspect", );
	content_scale_aspect = p_aspect;
	_recompute_viewport_size();
}

Window::ContentScaleAspect Window::get_content_scale_aspect() const {
	NODE_READ_GUARD("get_content_scale_aspect", CONTENT_SCALE_ASPECT_IGNORE);
	return content_scale_aspect;
}

void Window::set_content_scale_stretch(ContentScaleStretch p_stretch) {
	content_scale_stretch = p_stretch;
	_recompute_viewport_size();
}

void Window::set_content_scale_factor(float p_factor) {
	NODE_MAIN_GUARD("set_content_scale_factor", );
	ERR_FAIL_COND(p_factor <= 0);
	content_scale_factor = p_factor;
	_recompute_viewport_size();
}

float Window::get_content_scale_factor() const {
	NODE_READ_GUARD("get_content_scale_factor", 0);
	return content_scale_factor;
}
