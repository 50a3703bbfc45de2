// Input for embedded sub-windows: the embedding viewport moves, closes and
// resizes them with the mouse, moves the focus on presses and hands other
// events to the focused window in its own coordinates.
#include "scene/main/viewport.h"

#include "scene/main/window.h"
#include "scene/resources/style_box.h"
#include "servers/display/display_server.h"

namespace {

// The decoration sizes of an embedded window, from its theme.
struct SubWindowMetrics {
	int title_height = 0;
	int resize_margin = 0;
	int close_h_offset = 0;
	int close_v_offset = 0;
};

SubWindowMetrics metrics_of(const Window *p_window) {
	SubWindowMetrics metrics;
	metrics.title_height = p_window->get_theme_constant("title_height");
	metrics.resize_margin = p_window->get_theme_constant("resize_margin");
	metrics.close_h_offset = p_window->get_theme_constant("close_h_offset");
	metrics.close_v_offset = p_window->get_theme_constant("close_v_offset");
	return metrics;
}

// The close button as the decoration draws it.
Rect2 close_rect_of(const Window *p_window, const SubWindowMetrics &p_metrics, bool p_pressed) {
	const Rect2i r = Rect2i(p_window->get_position(), p_window->get_size());
	const Ref<Texture2D> icon = p_window->get_theme_icon(p_pressed ? "close_pressed" : "close");
	return Rect2(Vector2(r.position.x + r.size.x - p_metrics.close_h_offset, r.position.y - p_metrics.close_v_offset), icon.is_valid() ? icon->get_size() : Vector2());
}

Rect2i window_rect(const Window *p_window) {
	return Rect2i(p_window->get_position(), p_window->get_size());
}

} // namespace

void Viewport::_set_cursor_shape(int p_shape) {
	DisplayServer *ds = DisplayServer::get_singleton();
	if (ds && ds->has_feature(DisplayServer::FEATURE_CURSOR_SHAPE)) {
		ds->cursor_set_shape(DisplayServer::CursorShape(p_shape));
	}
}

int Viewport::_sub_window_resize_zone_at(Window *p_window, const Vector2 &p_point) const {
	if (p_window->get_flag(Window::FLAG_BORDERLESS) || p_window->get_flag(Window::FLAG_RESIZE_DISABLED)) {
		return SUB_WINDOW_RESIZE_NONE;
	}
	const SubWindowMetrics metrics = metrics_of(p_window);
	const Rect2i r = window_rect(p_window);
	const int th = metrics.title_height;
	if (Rect2i(r.position.x, r.position.y - th, r.size.x, r.size.y + th).has_point(Vector2i(p_point))) {
		return SUB_WINDOW_RESIZE_NONE;
	}
	int dx = 0;
	int dy = 0;
	if (p_point.x < r.position.x) {
		dx = int(p_point.x - r.position.x);
	} else if (p_point.x > r.position.x + r.size.x) {
		dx = int(p_point.x - (r.position.x + r.size.x));
	}
	if (p_point.y < r.position.y - th) {
		dy = int(p_point.y - (r.position.y - th));
	} else if (p_point.y > r.position.y + r.size.y) {
		dy = int(p_point.y - (r.position.y + r.size.y));
	}
	if (ABS(dx) > metrics.resize_margin || ABS(dy) > metrics.resize_margin) {
		return SUB_WINDOW_RESIZE_NONE;
	}
	static const SubWindowResizeZone zones[3][3] = {
		{ SUB_WINDOW_RESIZE_TOP_LEFT, SUB_WINDOW_RESIZE_TOP, SUB_WINDOW_RESIZE_TOP_RIGHT },
		{ SUB_WINDOW_RESIZE_LEFT, SUB_WINDOW_RESIZE_NONE, SUB_WINDOW_RESIZE_RIGHT },
		{ SUB_WINDOW_RESIZE_BOTTOM_LEFT, SUB_WINDOW_RESIZE_BOTTOM, SUB_WINDOW_RESIZE_BOTTOM_RIGHT },
	};
	return zones[SIGN(dy) + 1][SIGN(dx) + 1];
}

static int _cursor_for_zone(int p_zone) {
	switch (p_zone) {
		case 1:
		case 8:
			return DisplayServer::CURSOR_FDIAGSIZE;
		case 2:
		case 7:
			return DisplayServer::CURSOR_VSIZE;
		case 3:
		case 6:
			return DisplayServer::CURSOR_BDIAGSIZE;
		default:
			return DisplayServer::CURSOR_HSIZE;
	}
}

void Viewport::_sub_window_resize_step(const Vector2 &p_position) {
	Window *window = currently_dragged_subwindow;
	const Vector2i d = Vector2i(p_position - drag_start_pointer);
	const Vector2i min_size = window->get_min_size();
	Vector2i limit = Vector2i(window->get_clamped_minimum_size());
	limit = limit.max(Vector2i(1, 1));
	Rect2i r = resize_start_rect;
	const int zone = resize_zone;
	const bool left = zone == SUB_WINDOW_RESIZE_LEFT || zone == SUB_WINDOW_RESIZE_TOP_LEFT || zone == SUB_WINDOW_RESIZE_BOTTOM_LEFT;
	const bool right = zone == SUB_WINDOW_RESIZE_RIGHT || zone == SUB_WINDOW_RESIZE_TOP_RIGHT || zone == SUB_WINDOW_RESIZE_BOTTOM_RIGHT;
	const bool top = zone == SUB_WINDOW_RESIZE_TOP || zone == SUB_WINDOW_RESIZE_TOP_LEFT || zone == SUB_WINDOW_RESIZE_TOP_RIGHT;
	const bool bottom = zone == SUB_WINDOW_RESIZE_BOTTOM || zone == SUB_WINDOW_RESIZE_BOTTOM_LEFT || zone == SUB_WINDOW_RESIZE_BOTTOM_RIGHT;
	if (left) {
		const int e = MIN(d.x, r.size.x - limit.x);
		r.position.x += e;
		r.size.x -= e;
	} else if (right) {
		r.size.x += MAX(d.x, limit.x - r.size.x);
	}
	if (top) {
		const int e = MIN(d.y, r.size.y - limit.y);
		r.position.y += e;
		r.size.y -= e;
	} else if (bottom) {
		r.size.y += MAX(d.y, limit.y - r.size.y);
	}
	// A zero component of the maximum size means no limit on that axis.
	const Vector2i max_size = window->get_max_size();
	if ((max_size.x > 0 || max_size.y > 0) && max_size.x >= min_size.x && max_size.y >= min_size.y) {
		if (max_size.x > 0) {
			r.size.x = MIN(r.size.x, max_size.x);
		}
		if (max_size.y > 0) {
			r.size.y = MIN(r.size.y, max_size.y);
		}
	}
	window->_rect_changed_callback(r);
}

bool Viewport::_sub_window_drag_input(const Ref<InputEvent> &p_event) {
	ERR_FAIL_NULL_V(currently_dragged_subwindow, false);
	const Ref<InputEventMouseButton> button = p_event;
	if (button.is_valid() && button->get_button_index() == MOUSE_BUTTON_LEFT && (!button->is_pressed() || button->is_canceled())) {
		if (sub_window_drag_kind == SUB_WINDOW_DRAG_CLOSE && close_button_rect.has_point(Vector2i(button->get_position()))) {
			currently_dragged_subwindow->_handle_window_event(DisplayServer::WINDOW_EVENT_CLOSE_REQUEST);
		}
		sub_window_drag_kind = SUB_WINDOW_DRAG_NONE;
		if (currently_dragged_subwindow) {
			_sub_window_update(currently_dragged_subwindow);
			currently_dragged_subwindow = nullptr;
		}
		return true;
	}
	const Ref<InputEventMouseMotion> motion = p_event;
	if (motion.is_valid()) {
		const Vector2 position = motion->get_position();
		switch (sub_window_drag_kind) {
			case SUB_WINDOW_DRAG_MOVE: {
				Rect2i r(Vector2i(drag_start_position + (position - drag_start_pointer)), currently_dragged_subwindow->get_size());
				if (currently_dragged_subwindow->is_clamped_to_embedder()) {
					r = currently_dragged_subwindow->fit_rect_in_parent(r, Rect2i(get_visible_rect()));
				}
				currently_dragged_subwindow->_rect_changed_callback(r);
				_set_cursor_shape(DisplayServer::CURSOR_MOVE);
			} break;
			case SUB_WINDOW_DRAG_CLOSE: {
				close_press_inside = close_button_rect.has_point(Vector2i(position));
			} break;
			case SUB_WINDOW_DRAG_RESIZE: {
				_sub_window_resize_step(position);
			} break;
			default:
				break;
		}
	}
	if (currently_dragged_subwindow) {
		_sub_window_update(currently_dragged_subwindow);
	}
	return true;
}

void Viewport::_sub_window_press(const Vector2 &p_position) {
	Window *hit = nullptr;
	for (int i = sub_windows.size() - 1; i >= 0 && !hit; i--) {
		Window *window = sub_windows[i].window;
		const Rect2i r = window_rect(window);
		if (!window->get_flag(Window::FLAG_BORDERLESS)) {
			const SubWindowMetrics metrics = metrics_of(window);
			const Rect2i title(r.position.x, r.position.y - metrics.title_height, r.size.x, metrics.title_height);
			if (metrics.title_height > 0 && title.has_point(Vector2i(p_position))) {
				hit = window;
				const Rect2 close = close_rect_of(window, metrics, focused_sub_window == window && sub_window_drag_kind == SUB_WINDOW_DRAG_CLOSE && close_press_inside);
				if (focused_sub_window != window) {
					_sub_window_grab_focus(window);
				}
				if (close.has_point(p_position)) {
					sub_window_drag_kind = SUB_WINDOW_DRAG_CLOSE;
					close_press_inside = true;
					close_button_rect = Rect2i(close);
				} else {
					sub_window_drag_kind = SUB_WINDOW_DRAG_MOVE;
				}
				drag_start_pointer = p_position;
				drag_start_position = Vector2(window->get_position());
				_sub_window_update(window);
				break;
			}
			const int zone = _sub_window_resize_zone_at(window, p_position);
			if (zone != SUB_WINDOW_RESIZE_NONE) {
				hit = window;
				if (focused_sub_window != window) {
					_sub_window_grab_focus(window);
				}
				resize_zone = SubWindowResizeZone(zone);
				resize_start_rect = r;
				drag_start_pointer = p_position;
				sub_window_drag_kind = SUB_WINDOW_DRAG_RESIZE;
				break;
			}
		}
		if (r.has_point(Vector2i(p_position))) {
			hit = window;
			if (focused_sub_window != window) {
				_sub_window_grab_focus(window);
			}
		}
	}
	currently_dragged_subwindow = hit;
	if (!hit && focused_sub_window) {
		_sub_window_grab_focus(nullptr);
	}
}

static Ref<InputEvent> _into_window(const Ref<InputEvent> &p_event, const Window *p_window) {
	return p_event->xformed_by(Transform2D(0, -Vector2(p_window->get_position())));
}

bool Viewport::_sub_windows_forward_input(const Ref<InputEvent> &p_event) {
	if (sub_window_drag_kind != SUB_WINDOW_DRAG_NONE) {
		return _sub_window_drag_input(p_event);
	}
	const Ref<InputEventMouseButton> button = p_event;
	if (button.is_valid() && button->get_button_index() == MOUSE_BUTTON_LEFT && button->is_pressed() && !button->is_canceled()) {
		_sub_window_press(button->get_position());
	}
	const Ref<InputEventMouseMotion> motion = p_event;
	if (focused_sub_window && motion.is_valid()) {
		const int zone = _sub_window_resize_zone_at(focused_sub_window, motion->get_position());
		if (zone != SUB_WINDOW_RESIZE_NONE) {
			_set_cursor_shape(_cursor_for_zone(zone));
			return true;
		}
	}
	if (sub_window_drag_kind != SUB_WINDOW_DRAG_NONE) {
		return true;
	}
	if (focused_sub_window) {
		focused_sub_window->_push_window_input(_into_window(p_event, focused_sub_window));
		return true;
	}
	const Ref<InputEventMouse> mouse = p_event;
	if (mouse.is_null()) {
		return false;
	}
	for (int i = sub_windows.size() - 1; i >= 0; i--) {
		Window *window = sub_windows[i].window;
		if (window->get_flag(Window::FLAG_NO_FOCUS) && !window->get_flag(Window::FLAG_MOUSE_PASSTHROUGH) && window_rect(window).has_point(Vector2i(mouse->get_position()))) {
			window->_push_window_input(_into_window(p_event, window));
			return true;
		}
	}
	return false;
}

void Viewport::_window_start_resize(int p_zone, Window *p_window, const Vector2 &p_pointer) {
	const int index = find_embedded_window(p_window);
	ERR_FAIL_COND(index == -1);
	const Rect2i r = window_rect(p_window);
	if (focused_sub_window != p_window) {
		_sub_window_grab_focus(p_window);
	}
	sub_window_drag_kind = SUB_WINDOW_DRAG_RESIZE;
	resize_zone = SubWindowResizeZone(p_zone);
	resize_start_rect = r;
	drag_start_pointer = p_pointer;
	drag_start_position = Vector2(p_window->get_position());
	currently_dragged_subwindow = p_window;
	_sub_window_update(p_window);
}

void Viewport::_window_start_drag(Window *p_window) {
	const int index = find_embedded_window(p_window);
	ERR_FAIL_COND(index == -1);
	if (focused_sub_window != p_window) {
		_sub_window_grab_focus(p_window);
	}
	sub_window_drag_kind = SUB_WINDOW_DRAG_MOVE;
	drag_start_pointer = get_mouse_position();
	drag_start_position = Vector2(p_window->get_position());
	currently_dragged_subwindow = p_window;
	_sub_window_update(p_window);
}

void Viewport::_sub_window_draw_decorations(Window *p_window, RID p_item) {
	if (p_window->get_flag(Window::FLAG_BORDERLESS)) {
		return;
	}
	const Rect2i r = window_rect(p_window);
	const Ref<StyleBox> border = p_window->get_theme_stylebox(focused_sub_window == p_window ? "embedded_border" : "embedded_unfocused_border");
	if (border.is_valid()) {
		border->draw(p_item, Rect2(r));
	}
	// The title text is drawn here once text lines are part of the build.
	const bool pressed = focused_sub_window == p_window && sub_window_drag_kind == SUB_WINDOW_DRAG_CLOSE && close_press_inside;
	const Ref<Texture2D> close = p_window->get_theme_icon(pressed ? "close_pressed" : "close");
	if (close.is_valid()) {
		const SubWindowMetrics metrics = metrics_of(p_window);
		close->draw(p_item, Vector2(r.position.x + r.size.x - metrics.close_h_offset, r.position.y - metrics.close_v_offset));
	}
}

bool Viewport::_update_sub_window_hover(const Vector2 &p_pos) {
	for (int i = sub_windows.size() - 1; i >= 0; i--) {
		Window *window = sub_windows[i].window;
		Rect2i border = window_rect(window);
		if (!window->get_flag(Window::FLAG_BORDERLESS)) {
			const SubWindowMetrics metrics = metrics_of(window);
			border = border.grow_individual(metrics.resize_margin, metrics.resize_margin + metrics.title_height, metrics.resize_margin, metrics.resize_margin);
		}
		if (!border.has_point(Vector2i(p_pos))) {
			continue;
		}
		// The control under the mouse and the physics mouse-over are dropped
		// here once controls and picking targets are part of the build.
		if (window_rect(window).has_point(Vector2i(p_pos))) {
			if (hovered_subwindow != window) {
				_drop_hovered_sub_window();
				hovered_subwindow = window;
			}
			if (!window->is_input_disabled()) {
				window->_update_mouse_over_at(window->get_final_transform().affine_inverse().xform(p_pos - Vector2(window->get_position())));
			}
		} else {
			_drop_hovered_sub_window();
		}
		return true;
	}
	_drop_hovered_sub_window();
	return false;
}

void Viewport::_drop_hovered_sub_window() {
	if (hovered_subwindow) {
		Window *left = hovered_subwindow;
		hovered_subwindow = nullptr;
		left->_mouse_left_viewport();
	}
}
