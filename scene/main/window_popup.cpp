// Window popups: showing a window at a rectangle, on its parent or centred,
// fitted into the usable area of its parent.
#include "scene/main/window.h"

#include "scene/main/node_guards_internal.h"
#include "scene/main/scene_names_internal.h"
#include "scene/main/scene_tree.h"

namespace {
bool is_empty_rect(const Rect2i &p_rect) {
	return p_rect == Rect2i();
}
} // namespace

Rect2 Window::_popup_parent_area() const {
	if (Viewport *vp = get_embedder()) {
		return vp->get_visible_rect();
	}
	const Window *w = get_parent_visible_window();
	if (!w) {
		return Rect2();
	}
	DisplayServer *ds = DisplayServer::get_singleton();
	const int screen = ds->window_get_current_screen(w->get_window_id());
	return Rect2(ds->screen_get_position(screen), ds->screen_get_size(screen));
}

bool Window::_check_popup_parent() const {
	ERR_FAIL_COND_V(!is_inside_tree(), false);
	ERR_FAIL_COND_V_MSG(window_id == DisplayServer::MAIN_WINDOW_ID, false, "Can't popup the main window.");
	return true;
}

void Window::popup(const Rect2i &p_rect) {
	NODE_MAIN_GUARD("popup", );
	emit_signal(SCENE_SNAME("about_to_popup"));
	Rect2i rect = p_rect;
	if (!is_empty_rect(rect)) {
		set_size(rect.size);
	}
	_before_popup();
	if (!is_empty_rect(rect)) {
		rect.size = size;
	}
	_popup_base(rect);
}

void Window::popup_on_parent(const Rect2i &p_parent_rect) {
	NODE_MAIN_GUARD("popup_on_parent", );
	if (!_check_popup_parent()) {
		return;
	}
	const Window *parent = get_parent_visible_window();
	if (is_embedded() || !parent) {
		popup(p_parent_rect);
	} else {
		popup(Rect2i(p_parent_rect.position + parent->get_position(), p_parent_rect.size));
	}
}

namespace {
Vector2i centred_position(const Rect2 &p_area, const Vector2i &p_size) {
	return Vector2i(p_area.position + (p_area.size - Vector2(p_size)) * 0.5f);
}
} // namespace

void Window::popup_centered(const Vector2i &p_minsize) {
	NODE_MAIN_GUARD("popup_centered", );
	if (!_check_popup_parent()) {
		return;
	}
	const Rect2 area = _popup_parent_area();
	_popup_centered_in(area, _clamp_popup_size(p_minsize == Vector2i() ? size : p_minsize));
}

void Window::popup_centered_clamped(const Vector2i &p_size, float p_fallback_ratio) {
	NODE_MAIN_GUARD("popup_centered_clamped", );
	if (!_check_popup_parent()) {
		return;
	}
	const Rect2 area = _popup_parent_area();
	const Vector2i wanted = p_size == Vector2i() ? size : p_size;
	const Vector2i limit = Vector2i(area.size * p_fallback_ratio);
	_popup_centered_in(area, _clamp_popup_size(Vector2i(MIN(wanted.x, limit.x), MIN(wanted.y, limit.y))));
}

void Window::popup_centered_ratio(float p_ratio) {
	NODE_MAIN_GUARD("popup_centered_ratio", );
	if (!_check_popup_parent()) {
		return;
	}
	ERR_FAIL_COND_MSG(p_ratio <= 0.0 || p_ratio > 1.0, "Ratio must be between 0.0 and 1.0!");
	const Rect2 area = _popup_parent_area();
	_popup_centered_in(area, area != Rect2() ? _clamp_popup_size(Vector2i(area.size * p_ratio)) : Vector2i());
}

void Window::_popup_centered_in(const Rect2 &p_area, const Vector2i &p_size) {
	emit_signal(SCENE_SNAME("about_to_popup"));
	Rect2i rect;
	if (p_size != Vector2i()) {
		set_size(p_size);
	}
	_before_popup();
	if (p_size != Vector2i()) {
		rect.size = size;
		rect.position = centred_position(p_area, rect.size);
	}
	_popup_base(rect);
}

bool Window::_try_parent_dialog(Node *p_from_node) {
	ERR_FAIL_NULL_V(p_from_node, false);
	ERR_FAIL_COND_V_MSG(is_inside_tree(), false, "Attempting to parent and popup a dialog that already has a parent.");
	// The window that shows p_from_node, then its chain of exclusive
	// children to the last one.
	Window *last = nullptr;
	for (Node *n = p_from_node; n && !last; n = n->get_parent()) {
		last = Object::cast_to<Window>(n);
	}
	while (last && last->exclusive_child) {
		last = last->exclusive_child;
	}
	if (last && last != this) {
		last->add_child(this);
		return true;
	}
	return false;
}

void Window::popup_exclusive(Node *p_from_node, const Rect2i &p_rect) {
	if (_try_parent_dialog(p_from_node)) {
		popup(p_rect);
	}
}

void Window::popup_exclusive_on_parent(Node *p_from_node, const Rect2i &p_parent_rect) {
	if (_try_parent_dialog(p_from_node)) {
		popup_on_parent(p_parent_rect);
	}
}

void Window::popup_exclusive_centered(Node *p_from_node, const Vector2i &p_minsize) {
	if (_try_parent_dialog(p_from_node)) {
		popup_centered(p_minsize);
	}
}

void Window::popup_exclusive_centered_ratio(Node *p_from_node, float p_ratio) {
	if (_try_parent_dialog(p_from_node)) {
		popup_centered_ratio(p_ratio);
	}
}

void Window::popup_exclusive_centered_clamped(Node *p_from_node, const Vector2i &p_size, float p_fallback_ratio) {
	if (_try_parent_dialog(p_from_node)) {
		popup_centered_clamped(p_size, p_fallback_ratio);
	}
}

void Window::_popup_base(const Rect2i &p_rect) {
	NODE_MAIN_GUARD("_popup_base", );
	DisplayServer *ds = DisplayServer::get_singleton();
	if (!get_embedder() && get_flag(FLAG_POPUP)) {
		if (SceneTree *tree = get_tree()) {
			tree->notify_group_flags(SceneTree::GROUP_CALL_DEFERRED, SCENE_SNAME("_viewports"), NOTIFICATION_WM_WINDOW_FOCUS_OUT);
		} else {
			ERR_PRINT("Parameter \"data.tree\" is null.");
		}
	}
	_apply_size_limits();
	const bool fit = is_embedded() || !ds->has_feature(DisplayServer::FEATURE_SELF_FITTING_WINDOWS);
	if (!is_empty_rect(p_rect)) {
		set_position(p_rect.position);
		if (fit) {
			const Vector2i usable = ds->screen_get_usable_rect(ds->get_screen_from_rect(Rect2(p_rect))).size;
			set_size(Vector2i(MIN(p_rect.size.x, usable.x), MIN(p_rect.size.y, usable.y)));
		} else {
			set_size(p_rect.size);
		}
	}
	const Rect2i adjusted = _popup_adjust_rect();
	if (!is_empty_rect(adjusted)) {
		set_position(adjusted.position);
		set_size(adjusted.size);
	}
	for (int i = 0; i < ds->get_screen_count(); i++) {
		if (ds->screen_get_usable_rect(i).has_point(position)) {
			current_screen = i;
			break;
		}
	}
	set_transient(true);
	set_visible(true);

	Rect2i area;
	if (embedder) {
		area = Rect2i(embedder->get_visible_rect());
	} else {
		area = ds->screen_get_usable_rect(ds->window_get_current_screen(get_window_id()));
	}
	if (fit && !is_empty_rect(area) && !Rect2i(position, size).intersects(area)) {
		ERR_PRINT(vformat("Window %d spawned at invalid position: %s.", get_window_id(), position));
		// Centred in the parent area, on the parent's own screen: a screen
		// that does not start at (0, 0) keeps the popup on it.
		set_position(area.position + (area.size - size) / 2);
	}
	if (!is_empty_rect(area) && embedder && is_clamped_to_embedder()) {
		const Rect2i fitted = fit_rect_in_parent(Rect2i(position, size), area);
		set_position(fitted.position);
		set_size(fitted.size);
	}
	_after_popup();
	notification(NOTIFICATION_POPUP_OPENED);
}

Rect2i Window::get_usable_parent_rect() const {
	NODE_READ_GUARD("get_usable_parent_rect", Rect2i());
	ERR_FAIL_COND_V(!is_inside_tree(), Rect2i());
	if (is_embedded()) {
		return Rect2i(get_embedder()->get_visible_rect());
	}
	const Window *w = visible ? this : get_parent_visible_window();
	ERR_FAIL_NULL_V(w, Rect2i());
	DisplayServer *ds = DisplayServer::get_singleton();
	return ds->screen_get_usable_rect(ds->window_get_current_screen(w->get_window_id()));
}

Rect2i Window::get_parent_rect() const {
	NODE_READ_GUARD("get_parent_rect", Rect2i());
	ERR_FAIL_COND_V(!is_inside_tree(), Rect2i());
	if (is_embedded()) {
		Node *n = get_parent();
		ERR_FAIL_NULL_V(n, Rect2i());
		Viewport *p = n->get_viewport();
		ERR_FAIL_NULL_V(p, Rect2i());
		return Rect2i(p->get_visible_rect());
	}
	DisplayServer *ds = DisplayServer::get_singleton();
	const int64_t x = position.x;
	// Distances in 64 bits: screens and windows far out on either side
	// would overflow 32.
	int64_t closest = INT64_MAX;
	Rect2i answer;
	for (int i = 0; i < ds->get_screen_count(); i++) {
		const Rect2i screen(ds->screen_get_position(i), ds->screen_get_size(i));
		const int64_t left = screen.position.x;
		const int64_t right = left + int64_t(screen.size.x);
		if (left <= x && x < right) {
			return screen;
		}
		const int64_t distance = x < left ? left - x : x - right;
		if (distance < closest) {
			closest = distance;
			answer = screen;
		}
	}
	return answer;
}

Rect2i Window::fit_rect_in_parent(Rect2i p_rect, const Rect2i &p_parent_rect) const {
	NODE_READ_GUARD("fit_rect_in_parent", Rect2i());
	const Vector2i parent_size = p_parent_rect.size;
	if (p_rect.position.x + p_rect.size.x > parent_size.x) {
		p_rect.position.x = parent_size.x - p_rect.size.x;
	}
	if (p_rect.position.y + p_rect.size.y > parent_size.y) {
		p_rect.position.y = parent_size.y - p_rect.size.y;
	}
	if (p_rect.position.x < 0) {
		p_rect.position.x = 0;
	}
	const int title_height = flags[FLAG_BORDERLESS] ? 0 : get_theme_constant(SCENE_SNAME("title_height"));
	if (p_rect.position.y < title_height) {
		p_rect.position.y = title_height;
	}
	return p_rect;
}
