// The input pipeline of a viewport and the hand-over to physics picking.
#include "scene/main/node_guards.h"
#include "scene/main/viewport.h"

#include "core/input/input.h"
#include "core/input/shortcut.h"
#include "scene/main/scene_tree.h"
#include "scene/main/window.h"
#include "servers/display/display_server.h"

Viewport *Viewport::_get_input_flag_owner() {
	Viewport *v = this;
	while (!Object::cast_to<Window>(v) && v->get_parent()) {
		Viewport *above = v->get_parent()->get_viewport();
		if (!above) {
			break;
		}
		v = above;
	}
	return v;
}

void Viewport::push_input(const Ref<InputEvent> &p_event, bool p_local_coords) {
	NODE_MAIN_THREAD_GUARD;
	ERR_FAIL_COND(!is_inside_tree());
	ERR_FAIL_NULL(p_event.ptr());
	if (input_disabled || input_disabled_override) {
		return;
	}
	input_handled = false;
	if (!handle_input_locally) {
		_get_input_flag_owner()->input_handled = false;
	}
	const Ref<InputEvent> ev = p_local_coords ? p_event : _localize_input_event(p_event);

	const Ref<InputEventMouse> mouse = ev;
	if (mouse.is_valid() && !_is_attached_to_parent_viewport()) {
		_update_mouse_over_from_event(mouse);
	}
	if (is_embedding_subwindows() && _sub_windows_forward_input(ev)) {
		set_input_as_handled();
		return;
	}
	if (!_accepts_input_events()) {
		return;
	}
	ERR_FAIL_COND(!is_inside_tree());
	if (!is_input_handled()) {
		get_tree()->call_group_input(vp_input_group, SceneTree::GROUP_INPUT_CALL_INPUT, ev, this);
	}
	ERR_FAIL_COND(!is_inside_tree());
	if (!is_input_handled()) {
		_gui_input_event(ev);
	} else {
		_gui_cleanup_internal_state(ev);
	}
	if (!is_input_handled()) {
		_push_unhandled_input_internal(ev);
	}
}

void Viewport::_push_unhandled_input_internal(const Ref<InputEvent> &p_event) {
	ERR_FAIL_COND(!is_inside_tree());
	SceneTree *tree = get_tree();
	if (Object::cast_to<InputEventKey>(p_event.ptr()) || Object::cast_to<InputEventShortcut>(p_event.ptr()) || Object::cast_to<InputEventJoypadButton>(p_event.ptr())) {
		tree->call_group_input(vp_shortcut_input_group, SceneTree::GROUP_INPUT_CALL_SHORTCUT_INPUT, p_event, this);
	}
	ERR_FAIL_COND(!is_inside_tree());
	if (!is_input_handled() && Object::cast_to<InputEventKey>(p_event.ptr())) {
		tree->call_group_input(vp_unhandled_key_input_group, SceneTree::GROUP_INPUT_CALL_UNHANDLED_KEY_INPUT, p_event, this);
	}
	ERR_FAIL_COND(!is_inside_tree());
	if (!is_input_handled()) {
		tree->call_group_input(vp_unhandled_input_group, SceneTree::GROUP_INPUT_CALL_UNHANDLED_INPUT, p_event, this);
	}
	if (physics_object_picking && !is_input_handled()) {
		const Input *input = Input::get_singleton();
		const bool captured = input && input->get_mouse_mode() == Input::MOUSE_MODE_CAPTURED;
		if (!captured && (Object::cast_to<InputEventMouse>(p_event.ptr()) || Object::cast_to<InputEventScreenDrag>(p_event.ptr()) || Object::cast_to<InputEventScreenTouch>(p_event.ptr()))) {
			picking_events.push_back(p_event);
			set_input_as_handled();
		}
	}
}

Ref<InputEvent> Viewport::_localize_input_event(const Ref<InputEvent> &p_event) const {
	if (p_event.is_null()) {
		return p_event;
	}
	const Transform2D ai = get_final_transform().affine_inverse();
	Ref<InputEvent> localized = p_event->xformed_by(ai);
	const Ref<InputEventMouse> mouse = localized;
	if (mouse.is_valid()) {
		mouse->set_global_position(mouse->get_position());
	}
	return localized;
}

void Viewport::_update_mouse_over_at(const Vector2 &p_pos) {
	last_mouse_position = p_pos;
	if (is_embedding_subwindows() && _update_sub_window_hover(p_pos)) {
		return;
	}
	// Controls under the mouse get their enter and exit here once they are
	// part of the build.
}

void Viewport::_update_mouse_over_from_event(const Ref<InputEventMouse> &p_event) {
	Viewport *root = Object::cast_to<Viewport>(get_tree()->get_root());
	if ((root && root->is_embedding_subwindows()) || _is_subviewport()) {
		_update_mouse_over_at(p_event->get_position());
		return;
	}
	// Native windows: the one the window manager last reported under the
	// mouse takes the position, in its own coordinates when the event came
	// from another window.
	Window *hovered = root ? root->get_hovered_native_window() : nullptr;
	if (!hovered) {
		return;
	}
	if (hovered->get_window_id() == p_event->get_window_id()) {
		hovered->_update_mouse_over_at(p_event->get_position());
		return;
	}
	const Vector2 on_window = Vector2(DisplayServer::get_singleton()->mouse_get_position() - hovered->get_position());
	hovered->_update_mouse_over_at(hovered->get_final_transform().affine_inverse().xform(on_window));
}

void Viewport::push_unhandled_input(const Ref<InputEvent> &p_event, bool p_local_coords) {
	NODE_MAIN_THREAD_GUARD;
	static bool warned = false;
	if (!warned) {
		warned = true;
		WARN_DEPRECATED_MSG(R"*(The "push_unhandled_input()" method is deprecated, use "push_input()" instead.)*");
	}
	ERR_FAIL_COND(!is_inside_tree());
	ERR_FAIL_NULL(p_event.ptr());
	input_handled = false;
	if (input_disabled || input_disabled_override || !_accepts_input_events()) {
		return;
	}
	_push_unhandled_input_internal(p_local_coords ? p_event : _localize_input_event(p_event));
}

void Viewport::_push_text_input(const String &p_text, bool p_emit_signal) {
	NODE_MAIN_THREAD_GUARD;
	if (Viewport *focused = _sub_window_with_keyboard_focus()) {
		focused->_push_text_input(p_text, false);
		return;
	}
	if (gui.focus_owner && gui.focus_owner->has_method("_set_text")) {
		gui.focus_owner->call("_set_text", p_text, p_emit_signal);
	}
}

void Viewport::set_input_as_handled() {
	NODE_MAIN_THREAD_GUARD;
	if (!handle_input_locally) {
		ERR_FAIL_COND(!is_inside_tree());
		Viewport *owner = _get_input_flag_owner();
		if (owner != this) {
			owner->set_input_as_handled();
			return;
		}
	}
	input_handled = true;
}

bool Viewport::is_input_handled() const {
	NODE_READ_THREAD_GUARD_V(false);
	if (!handle_input_locally) {
		ERR_FAIL_COND_V(!is_inside_tree(), false);
		const Viewport *owner = const_cast<Viewport *>(this)->_get_input_flag_owner();
		if (owner != this) {
			return owner->is_input_handled();
		}
	}
	return input_handled;
}

void Viewport::set_handle_input_locally(bool p_enable) {
	NODE_MAIN_THREAD_GUARD;
	handle_input_locally = p_enable;
}

bool Viewport::is_handling_input_locally() const {
	NODE_READ_THREAD_GUARD_V(false);
	return handle_input_locally;
}

void Viewport::_release_pointer_state() {
	_release_mouse_focus();
	_mouse_left_viewport();
	_gui_cancel_tooltip();
}

void Viewport::set_disable_input(bool p_disable) {
	NODE_MAIN_THREAD_GUARD;
	if (p_disable == input_disabled) {
		return;
	}
	if (p_disable && !input_disabled_override) {
		_release_pointer_state();
	}
	input_disabled = p_disable;
}

bool Viewport::is_input_disabled() const {
	NODE_READ_THREAD_GUARD_V(false);
	return input_disabled;
}

void Viewport::set_disable_input_override(bool p_disable) {
	NODE_MAIN_THREAD_GUARD;
	if (p_disable == input_disabled_override) {
		return;
	}
	if (p_disable && !input_disabled) {
		_release_pointer_state();
	}
	input_disabled_override = p_disable;
}

void Viewport::_release_mouse_focus() {
	// Synthetic button releases go to the control holding the mouse once
	// controls are part of the build.
	gui.pressed_control = nullptr;
	gui.pressed_buttons = 0;
}

void Viewport::set_physics_object_picking(bool p_enable) {
	NODE_MAIN_THREAD_GUARD;
	physics_object_picking = p_enable;
	if (physics_object_picking) {
		add_to_group("_picking_viewports");
	} else {
		picking_events.clear();
		if (is_in_group("_picking_viewports")) {
			remove_from_group("_picking_viewports");
		}
	}
}

bool Viewport::get_physics_object_picking() const {
	NODE_READ_THREAD_GUARD_V(false);
	return physics_object_picking;
}

void Viewport::set_physics_object_picking_sort(bool p_enable) {
	NODE_MAIN_THREAD_GUARD;
	physics_object_picking_sort = p_enable;
}

bool Viewport::get_physics_object_picking_sort() const {
	NODE_READ_THREAD_GUARD_V(false);
	return physics_object_picking_sort;
}

// --- GUI stage --------------------------------------------------------------

void Viewport::_gui_input_event(const Ref<InputEvent> &p_event) {
	// Controls receive the event here once they are part of the build.
}

void Viewport::_gui_cleanup_internal_state(const Ref<InputEvent> &p_event) {
}

// --- Embedded sub-windows ---------------------------------------------------


Viewport *Viewport::_sub_window_with_keyboard_focus() const {
	return focused_sub_window;
}

void Viewport::set_embedding_subwindows(bool p_embed) {
	ERR_FAIL_COND_MSG(!is_accessible_from_caller_thread(), vformat("%s: The caller thread can't call the function `%s()` on this node. Use `call_deferred()` or `call_deferred_thread_group()` instead.", describe_for_messages(), "set_embedding_subwindows"));
	gui.embed_subwindows_hint = p_embed;
}

bool Viewport::is_embedding_subwindows() const {
	NODE_READ_THREAD_GUARD_V(false);
	return gui.embed_subwindows_hint;
}

// --- Mouse presence -----------------------------------------------------------

void Viewport::notify_mouse_entered() {
	if (mouse_inside) {
		WARN_PRINT("The Viewport was previously notified that the mouse is in its area. There is no need to notify it at this time.");
		return;
	}
	notification(NOTIFICATION_VP_MOUSE_ENTER);
}

void Viewport::notify_mouse_exited() {
	if (!mouse_inside) {
		WARN_PRINT("The Viewport was previously notified that the mouse has left its area. There is no need to notify it at this time.");
		return;
	}
	_mouse_left_viewport();
}

void Viewport::set_drag_threshold(int p_threshold) {
	NODE_MAIN_THREAD_GUARD;
	gui.drag_threshold = p_threshold;
}

int Viewport::get_drag_threshold() const {
	NODE_READ_THREAD_GUARD_V(0);
	return gui.drag_threshold;
}

Vector2 Viewport::get_mouse_position() const {
	NODE_READ_THREAD_GUARD_V(Vector2());
	const Viewport *section_root = this;
	while (const_cast<Viewport *>(section_root)->_is_attached_to_parent_viewport() && section_root->get_parent() && section_root->get_parent()->get_viewport()) {
		section_root = section_root->get_parent()->get_viewport();
	}
	if (!is_inside_tree() || section_root != get_tree()->get_root()) {
		return last_mouse_position;
	}
	const DisplayServer *ds = DisplayServer::get_singleton();
	if (ds && ds->has_feature(DisplayServer::FEATURE_MOUSE)) {
		const Transform2D xform = get_screen_transform_internal(true);
		if (xform.determinant() == 0) {
			return Vector2();
		}
		return xform.affine_inverse().xform(Vector2(ds->mouse_get_position()));
	}
	const Input *input = Input::get_singleton();
	return get_screen_transform_internal(false).affine_inverse().xform(input ? input->get_mouse_position() : Vector2());
}

void Viewport::warp_mouse(const Vector2 &p_position) {
	NODE_MAIN_THREAD_GUARD;
	if (Input *input = Input::get_singleton()) {
		input->warp_mouse(get_screen_transform_internal(false).xform(p_position));
	}
}
