// Windows embedded in a viewport: their stack, focus and canvas items.
#include "scene/main/node_guards.h"
#include "scene/main/viewport.h"

#include "core/object/callable_method_pointer.h"
#include "core/variant/variant_glue.h"
#include "scene/main/window.h"

int Viewport::find_embedded_window(const Window *p_window) const {
	for (int i = 0; i < sub_windows.size(); i++) {
		if (sub_windows[i].window == p_window) {
			return i;
		}
	}
	return -1;
}

Vector<Window *> Viewport::get_embedded_windows() const {
	Vector<Window *> out;
	for (int i = 0; i < sub_windows.size(); i++) {
		out.push_back(sub_windows[i].window);
	}
	return out;
}

Array Viewport::get_embedded_subwindows() const {
	Array out;
	out.set_typed(Variant::OBJECT, Window::get_class_static(), Variant());
	for (int i = 0; i < sub_windows.size(); i++) {
		out.push_back(sub_windows[i].window);
	}
	return out;
}

void Viewport::_move_sub_window_to_top(int p_index) {
	const SubWindowEntry entry = sub_windows[p_index];
	sub_windows.remove_at(p_index);
	sub_windows.push_back(entry);
}

void Viewport::_sub_window_register(Window *p_window) {
	ERR_FAIL_COND(!is_inside_tree());
	for (int i = 0; i < sub_windows.size(); i++) {
		ERR_FAIL_COND(sub_windows[i].window == p_window);
	}
	RenderingServer *rs = RenderingServer::get_singleton();
	if (sub_windows.is_empty()) {
		sub_window_canvas = rs->canvas_create();
		rs->viewport_attach_canvas(viewport_rid, sub_window_canvas);
		rs->viewport_set_canvas_stacking(viewport_rid, sub_window_canvas, 1024, 0);
	}
	SubWindowEntry entry;
	entry.window = p_window;
	entry.decoration_item = rs->canvas_item_create();
	rs->canvas_item_set_parent(entry.decoration_item, sub_window_canvas);
	sub_windows.push_back(entry);

	if (sub_window_drag_kind == SUB_WINDOW_DRAG_NONE) {
		if (p_window->get_flag(Window::FLAG_NO_FOCUS)) {
			_sub_window_restack();
		} else {
			_sub_window_grab_focus(p_window);
		}
	} else {
		// A window being dragged stays on top.
		const int dragged = find_embedded_window(currently_dragged_subwindow);
		if (dragged != -1) {
			_move_sub_window_to_top(dragged);
		}
		_sub_window_restack();
	}
	rs->viewport_set_parent_viewport(p_window->get_viewport_rid(), viewport_rid);
}

void Viewport::_sub_window_remove(Window *p_window) {
	const int index = find_embedded_window(p_window);
	ERR_FAIL_COND(index == -1);
	RenderingServer *rs = RenderingServer::get_singleton();
	ERR_FAIL_NULL(rs);
	if (hovered_subwindow == p_window) {
		_drop_hovered_sub_window();
	}
	rs->free(sub_windows[index].decoration_item);
	sub_windows.remove_at(index);
	if (sub_windows.is_empty()) {
		rs->free(sub_window_canvas);
		sub_window_canvas = RID();
	}
	if (currently_dragged_subwindow == p_window) {
		sub_window_drag_kind = SUB_WINDOW_DRAG_NONE;
		currently_dragged_subwindow = nullptr;
	}
	if (focused_sub_window == p_window) {
		Window *parent_visible = p_window->get_parent_visible_window();
		p_window->_handle_window_event(DisplayServer::WINDOW_EVENT_FOCUS_OUT);
		Window *successor = parent_visible ? parent_visible : Object::cast_to<Window>(this);
		if (!successor) {
			focused_sub_window = nullptr;
		} else {
			focused_sub_window = find_embedded_window(successor) != -1 ? successor : nullptr;
			successor->_handle_window_event(DisplayServer::WINDOW_EVENT_FOCUS_IN);
		}
	}
	Viewport *containing = p_window->get_parent() ? p_window->get_parent()->get_viewport() : nullptr;
	rs->viewport_set_parent_viewport(p_window->get_viewport_rid(), containing ? containing->get_viewport_rid() : RID());
}

void Viewport::_sub_window_restack() {
	const int n = sub_windows.size();
	if (n < 2) {
		return;
	}
	// Always-on-top windows (and exclusive children of one) go to the top,
	// keeping their order.
	int target = n - 1;
	for (int i = n - 1; i >= 0; i--) {
		Window *window = sub_windows[i].window;
		Window *parent_visible = window->get_parent_visible_window();
		const bool on_top = window->get_flag(Window::FLAG_ALWAYS_ON_TOP) || (parent_visible && parent_visible->get_flag(Window::FLAG_ALWAYS_ON_TOP) && window->is_exclusive());
		if (!on_top) {
			continue;
		}
		if (i != target) {
			const SubWindowEntry entry = sub_windows[i];
			sub_windows.remove_at(i);
			sub_windows.insert(target, entry);
		}
		target--;
	}
	// A visible exclusive child sits directly above its parent.
	for (int i = 0; i < sub_windows.size(); i++) {
		Window *child = sub_windows[i].window->get_exclusive_child();
		if (!child || !child->is_visible()) {
			continue;
		}
		const int child_index = find_embedded_window(child);
		if (child_index != -1 && child_index < i) {
			const SubWindowEntry entry = sub_windows[child_index];
			sub_windows.remove_at(child_index);
			sub_windows.insert(i, entry);
		}
	}
	RenderingServer *rs = RenderingServer::get_singleton();
	for (int i = 0; i < sub_windows.size(); i++) {
		rs->canvas_item_set_draw_index(sub_windows[i].decoration_item, i);
	}
}

void Viewport::_sub_window_grab_focus(Window *p_window) {
	if (!p_window) {
		if (focused_sub_window) {
			focused_sub_window->_handle_window_event(DisplayServer::WINDOW_EVENT_FOCUS_OUT);
			focused_sub_window = nullptr;
			sub_window_drag_kind = SUB_WINDOW_DRAG_NONE;
		}
		if (Window *self = Object::cast_to<Window>(this)) {
			self->_handle_window_event(DisplayServer::WINDOW_EVENT_FOCUS_IN);
		}
		return;
	}
	int index = find_embedded_window(p_window);
	ERR_FAIL_COND(index == -1);
	if (p_window->get_flag(Window::FLAG_NO_FOCUS)) {
		// Such a window only comes to the front.
		if (focused_sub_window) {
			focused_sub_window->_handle_window_event(DisplayServer::WINDOW_EVENT_FOCUS_OUT);
			focused_sub_window = nullptr;
			sub_window_drag_kind = SUB_WINDOW_DRAG_NONE;
		}
		index = find_embedded_window(p_window);
		ERR_FAIL_COND(index == -1);
		_move_sub_window_to_top(index);
		_sub_window_restack();
		return;
	}
	if (focused_sub_window == p_window) {
		return;
	}
	if (focused_sub_window) {
		focused_sub_window->_handle_window_event(DisplayServer::WINDOW_EVENT_FOCUS_OUT);
		sub_window_drag_kind = SUB_WINDOW_DRAG_NONE;
	} else if (Window *self = Object::cast_to<Window>(this)) {
		self->_handle_window_event(DisplayServer::WINDOW_EVENT_FOCUS_OUT);
	}
	Window *previous = focused_sub_window;
	focused_sub_window = p_window;
	p_window->_handle_window_event(DisplayServer::WINDOW_EVENT_FOCUS_IN);
	// The handlers may have changed the list.
	index = find_embedded_window(p_window);
	ERR_FAIL_COND(index == -1);
	_move_sub_window_to_top(index);
	_sub_window_restack();
	if (previous) {
		_sub_window_update(previous);
	}
	_sub_window_update(p_window);
}

void Viewport::_sub_window_update_deferred(ObjectID p_window) {
	if (Window *window = Object::cast_to<Window>(ObjectDB::get_instance(p_window))) {
		_sub_window_update(window);
	}
}

void Viewport::_sub_window_update(Window *p_window) {
	const int index = find_embedded_window(p_window);
	if (index == -1) {
		return;
	}
	SubWindowEntry &entry = sub_windows.write[index];
	entry.update_pending = false;
	const RID item = entry.decoration_item;
	RenderingServer::get_singleton()->canvas_item_clear(item);
	// The window's contents are drawn here once viewport textures have
	// rendering-server proxies.
	_sub_window_draw_decorations(p_window, item);
}

void Viewport::subwindow_set_popup_safe_rect(Window *p_window, const Rect2i &p_rect) {
	const int index = find_embedded_window(p_window);
	ERR_FAIL_COND(index == -1);
	sub_windows.write[index].popup_safe_rect = p_rect;
}

Rect2i Viewport::subwindow_fetch_popup_safe_rect(Window *p_window) const {
	const int index = find_embedded_window(p_window);
	ERR_FAIL_COND_V(index == -1, Rect2i());
	return sub_windows[index].popup_safe_rect;
}
