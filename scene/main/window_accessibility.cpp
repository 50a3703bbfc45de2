// Window: its element in the accessibility tree, what it publishes on an
// update, and how showing, hiding, entering and leaving reach its subtree.
#include "scene/main/window.h"

#include "core/object/callable_method_pointer.h"
#include "scene/main/scene_names_internal.h"
#include "scene/main/scene_tree.h"
#include "servers/display/display_server.h"

RID Window::get_accessibility_element() {
	if (!visible) {
		return RID();
	}
	if (get_embedder() || _is_popup_or_unfocusable()) {
		return Node::get_accessibility_element();
	}
	if (window_id == DisplayServer::INVALID_WINDOW_ID) {
		return RID();
	}
	return DisplayServer::get_singleton()->accessibility_get_window_root(window_id);
}

RID Window::get_focused_accessibility_element() {
	if (window_id != DisplayServer::MAIN_WINDOW_ID || get_child_count(true) == 0) {
		return Node::get_focused_accessibility_element();
	}
	return get_child(0, true)->get_focused_accessibility_element();
}

void Window::_accessibility_enter_subtree(Node *p_node, bool p_start) {
	p_node->queue_accessibility_update();
	if (!p_start && Object::cast_to<Window>(p_node)) {
		return;
	}
	for (int i = 0; i < p_node->get_child_count(true); i++) {
		_accessibility_enter_subtree(p_node->get_child(i, true), false);
	}
}

void Window::_accessibility_exit_subtree(Node *p_node, bool p_start) {
	p_node->notification(NOTIFICATION_ACCESSIBILITY_INVALIDATE);
	if (!p_start && Object::cast_to<Window>(p_node)) {
		return;
	}
	for (int i = 0; i < p_node->get_child_count(true); i++) {
		_accessibility_exit_subtree(p_node->get_child(i, true), false);
	}
}

void Window::_accessibility_queue_surroundings() {
	if (Node *parent = get_parent()) {
		parent->queue_accessibility_update();
	}
	if (embedder) {
		embedder->queue_accessibility_update();
	}
}

void Window::_accessibility_shown() {
	SceneTree *tree = get_tree();
	if (tree && tree->is_accessibility_supported()) {
		tree->force_accessibility_update();
		_accessibility_enter_subtree(this);
	}
}

void Window::_accessibility_hidden() {
	SceneTree *tree = get_tree();
	if (tree && tree->is_accessibility_supported()) {
		_accessibility_exit_subtree(this);
	}
}

void Window::_accessibility_action_grab_focus(const Variant &p_data) {
	grab_focus();
}

void Window::_accessibility_publish_window() {
	const RID ae = get_accessibility_element();
	ERR_FAIL_COND(!ae.is_valid());
	DisplayServer *ds = DisplayServer::get_singleton();
	ds->accessibility_update_set_role(ae, DisplayServer::ROLE_WINDOW);
	ds->accessibility_update_set_name(ae, accessibility_name.is_empty() ? displayed_title : accessibility_name);
	ds->accessibility_update_set_description(ae, accessibility_description);
	ds->accessibility_update_set_flag(ae, DisplayServer::FLAG_MODAL, exclusive);
	ds->accessibility_update_add_action(ae, DisplayServer::ACTION_FOCUS, callable_mp(this, &Window::_accessibility_action_grab_focus));
	ds->accessibility_update_set_flag(ae, DisplayServer::FLAG_HIDDEN, !visible);

	if (!get_embedder() && !_is_popup_or_unfocusable()) {
		ds->accessibility_update_set_transform(ae, get_final_transform());
		ds->accessibility_update_set_bounds(ae, get_visible_rect());
		if (!accessibility_announcement_element.is_valid()) {
			accessibility_announcement_element = ds->accessibility_create_sub_element(ae, DisplayServer::ROLE_STATIC_TEXT);
		}
		if (!pending_announcement.is_empty()) {
			ds->accessibility_update_set_name(accessibility_announcement_element, pending_announcement);
			ds->accessibility_update_set_live(accessibility_announcement_element, DisplayServer::LIVE_ASSERTIVE);
		} else {
			ds->accessibility_update_set_live(accessibility_announcement_element, DisplayServer::LIVE_OFF);
		}
		return;
	}

	// Controls carry a global transform of their own; until they exist a
	// window's parent places it with the identity.
	const Transform2D parent_transform;
	Vector2 offset;
	if (window_id == DisplayServer::INVALID_WINDOW_ID) {
		offset = Vector2(position);
	} else {
		Window *outer = _first_non_popup_window();
		offset = outer ? Vector2(position - outer->position) : Vector2();
	}
	ds->accessibility_update_set_transform(ae, parent_transform.affine_inverse() * Transform2D(0.0, offset));
	ds->accessibility_update_set_bounds(ae, Rect2(Vector2(), Vector2(size)));
	if (!accessibility_title_element.is_valid()) {
		accessibility_title_element = ds->accessibility_create_sub_element(ae, DisplayServer::ROLE_TITLE_BAR);
	}
	ds->accessibility_update_set_name(accessibility_title_element, displayed_title);
	const int title_height = get_theme_constant(SCENE_SNAME("title_height"));
	ds->accessibility_update_set_bounds(accessibility_title_element, Rect2(0, -title_height, size.x, title_height));
}
