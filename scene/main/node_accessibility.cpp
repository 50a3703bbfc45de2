// The node's side of the accessibility tree: its element, made on first use
// under the nearest focusable window, what it publishes on an update, and
// what it tells the tree as it enters and leaves.
#include "scene/main/node.h"

#include "scene/main/scene_tree.h"
#include "scene/main/window.h"
#include "servers/display/display_server.h"

Window *Node::get_window() const {
	if (unlikely(!is_accessible_from_caller_thread())) {
		_report_guard("get_window", false);
		return nullptr;
	}
	return data.viewport ? data.viewport->get_base_window() : nullptr;
}

Window *Node::get_non_popup_window() const {
	Window *w = get_window();
	return w ? w->_first_non_popup_window() : nullptr;
}

RID Node::get_accessibility_element() {
	if (!data.accessibility_element.is_valid()) {
		Window *own = get_window();
		Window *w = get_non_popup_window();
		if (own && w && w->get_window_id() != DisplayServer::INVALID_WINDOW_ID && own->is_visible()) {
			data.accessibility_element = DisplayServer::get_singleton()->accessibility_create_element(w->get_window_id(), DisplayServer::ROLE_CONTAINER);
		}
	}
	return data.accessibility_element;
}

RID Node::get_focused_accessibility_element() {
	RID focused;
	if (_vxvirtual__get_focused_accessibility_element_call(focused)) {
		return focused;
	}
	return get_accessibility_element();
}

void Node::queue_accessibility_update() {
	if (data.tree) {
		data.tree->note_accessibility_change(this, false);
	}
}

void Node::_accessibility_free_element() {
	if (data.accessibility_element.is_valid()) {
		if (DisplayServer *ds = DisplayServer::get_singleton()) {
			ds->accessibility_free_element(data.accessibility_element);
		}
		data.accessibility_element = RID();
	}
}

void Node::_accessibility_enter_tree() {
	if (!data.tree->is_accessibility_supported()) {
		return;
	}
	data.tree->force_accessibility_update();
	data.tree->note_accessibility_change(this, false);
	data.tree->note_accessibility_change(data.parent ? data.parent : static_cast<Node *>(get_window()), false);
}

void Node::_accessibility_exit_tree() {
	if (!data.tree->is_accessibility_supported()) {
		return;
	}
	_accessibility_free_element();
	data.tree->note_accessibility_change(this, true);
	data.tree->note_accessibility_change(data.parent ? data.parent : static_cast<Node *>(get_window()), false);
}

void Node::_accessibility_publish() {
	const RID ae = get_accessibility_element();
	ERR_FAIL_COND(!ae.is_valid());
	DisplayServer *ds = DisplayServer::get_singleton();
	ds->accessibility_update_set_name(ae, String(get_name()));
	if (accessibility_override_children()) {
		return;
	}
	for (int i = 0; i < get_child_count(true); i++) {
		Node *child = get_child(i, true);
		if (const Window *w = Object::cast_to<Window>(child)) {
			if (!w->is_visible() || !(w->is_embedded() || w->_is_popup_or_unfocusable())) {
				continue;
			}
		}
		ds->accessibility_update_add_child(ae, child->get_accessibility_element());
	}
}
