// SceneTree: physics-interpolation hooks, the transform-change flush,
// accessibility pushes, and group-wide calls.
#include "scene/main/scene_tree.h"
#include "scene/main/viewport.h"
#include "scene/main/window.h"
#include "servers/display/display_server.h"

#include "core/object/callable_method_pointer.h"
#include "core/object/message_queue.h"
#include "core/templates/local_vector.h"
#include "core/variant/variant_glue.h"
#include "core/os/os.h"

void SceneTree::set_physics_interpolation_enabled(bool p_enabled) {
	physics_interpolation_enabled_in_project = p_enabled;
	// The flag is process-wide; this tree's bookkeeping follows it even when
	// an earlier tree set it already.
	scene_tree_fti.set_enabled(root, p_enabled);
	if (p_enabled == physics_interpolation_enabled) {
		return;
	}
	physics_interpolation_enabled = p_enabled;
	if (root) {
		root->reset_physics_interpolation();
	}
}

void SceneTree::iteration_prepare() {
	if (physics_interpolation_enabled) {
		flush_transform_changes();
		scene_tree_fti.tick_update();
	}
}

void SceneTree::iteration_end() {
	if (physics_interpolation_enabled) {
		flush_transform_changes();
	}
}

void SceneTree::_add_transform_changed_node(SelfList<Node> *p_elem) {
	MutexLock lock(tree_mutex);
	transform_changed_nodes.add_last(p_elem);
}

void SceneTree::_remove_transform_changed_node(SelfList<Node> *p_elem) {
	MutexLock lock(tree_mutex);
	transform_changed_nodes.remove(p_elem);
}

void SceneTree::flush_transform_changes() {
	LocalVector<ObjectID> pending;
	{
		MutexLock lock(tree_mutex);
		while (SelfList<Node> *elem = transform_changed_nodes.first()) {
			pending.push_back(elem->self()->get_instance_id());
			transform_changed_nodes.remove(elem);
		}
	}
	for (uint32_t i = 0; i < pending.size(); i++) {
		if (Node *node = ObjectDB::get_instance<Node>(pending[i])) {
			node->notification(Node::NOTIFICATION_TRANSFORM_CHANGED);
		}
	}
}

bool SceneTree::is_accessibility_supported() const {
	const DisplayServer *ds = DisplayServer::get_singleton();
	return ds && ds->has_feature(DisplayServer::FEATURE_ACCESSIBILITY_SCREEN_READER) && DisplayServer::accessibility_mode != 2;
}

bool SceneTree::is_accessibility_enabled() const {
	const DisplayServer *ds = DisplayServer::get_singleton();
	if (!ds || !ds->has_feature(DisplayServer::FEATURE_ACCESSIBILITY_SCREEN_READER)) {
		return false;
	}
	const int reader_active = ds->accessibility_screen_reader_active();
	switch (DisplayServer::accessibility_mode) {
		case 1:
			return true;
		case 2:
			return false;
		default:
			return reader_active == 1;
	}
}

void SceneTree::note_accessibility_change(Node *p_node, bool p_remove) {
	if (!p_node) {
		return;
	}
	if (p_remove) {
		accessibility_changed_ids.erase(uint64_t(p_node->get_instance_id()));
	} else {
		accessibility_changed_ids.insert(uint64_t(p_node->get_instance_id()));
	}
}

void SceneTree::push_accessibility_updates() {
	if (!is_accessibility_enabled()) {
		return;
	}
	const uint64_t now = OS::get_singleton() ? OS::get_singleton()->get_ticks_msec() : 0;
	if (!accessibility_force_update && now - accessibility_last_update_msec < 1000 / accessibility_updates_per_second) {
		return;
	}
	accessibility_force_update = false;
	accessibility_last_update_msec = now;
	DisplayServer::get_singleton()->_accessibility_update_if_active(callable_mp(this, &SceneTree::_process_accessibility_changes));
}

void SceneTree::_process_accessibility_changes(int32_t p_window_id) {
	DisplayServer *ds = DisplayServer::get_singleton();
	// Updates may queue further changes; those wait for the next pass.
	LocalVector<uint64_t> pending;
	for (const uint64_t id : accessibility_changed_ids) {
		pending.push_back(id);
	}
	LocalVector<uint64_t> done;
	for (uint32_t i = 0; i < pending.size(); i++) {
		const uint64_t id = pending[i];
		Node *node = ObjectDB::get_instance<Node>(ObjectID(id));
		Window *w = node ? node->get_non_popup_window() : nullptr;
		Window *own = node ? node->get_window() : nullptr;
		if (!node || !w || !own || !own->is_visible()) {
			done.push_back(id);
			continue;
		}
		if (w->get_window_id() != p_window_id) {
			continue;
		}
		node->notification(Node::NOTIFICATION_ACCESSIBILITY_UPDATE);
		done.push_back(id);
	}
	for (uint32_t i = 0; i < done.size(); i++) {
		accessibility_changed_ids.erase(done[i]);
	}

	Window *w = Object::cast_to<Window>(ObjectDB::get_instance(ds->window_get_attached_instance_id(p_window_id)));
	if (!w) {
		return;
	}
	if (Window *sub = w->get_focused_sub_window()) {
		w = sub;
	}
	const DisplayServer::WindowID popup_id = ds->window_get_active_popup();
	if (popup_id != DisplayServer::INVALID_WINDOW_ID) {
		Window *popup = Object::cast_to<Window>(ObjectDB::get_instance(ds->window_get_attached_instance_id(popup_id)));
		if (popup && w->is_ancestor_of(popup)) {
			w = popup;
		}
	}
	// Controls hold the keyboard focus inside a window; until a window has
	// such an owner its own element stands for it.
	ds->accessibility_update_set_focus(w->get_accessibility_element());
}

template <typename F>
void SceneTree::_group_walk(uint32_t p_flags, const StringName &p_group, F p_action) {
	const Vector<Node *> nodes = get_nodes_in_group(p_group);
	group_call_depth++;
	const bool reverse = p_flags & GROUP_CALL_REVERSE;
	CallQueue *queue = (p_flags & GROUP_CALL_DEFERRED) ? MessageQueue::get_singleton() : nullptr;
	for (int64_t k = 0; k < nodes.size(); k++) {
		Node *node = nodes[reverse ? nodes.size() - 1 - k : k];
		if (!removed_during_call.has(node)) {
			p_action(node, queue);
		}
	}
	group_call_depth--;
	if (group_call_depth == 0) {
		removed_during_call.clear();
	}
}

void SceneTree::call_group_flagsp(uint32_t p_flags, const StringName &p_group, const StringName &p_function, const Variant **p_args, int p_argcount) {
	if ((p_flags & GROUP_CALL_UNIQUE) && (p_flags & GROUP_CALL_DEFERRED)) {
		MutexLock lock(tree_mutex);
		const Group *group = group_table.getptr(p_group);
		if (!group || group->nodes.is_empty()) {
			return;
		}
		ERR_FAIL_COND(ugc_locked);
		const UniqueGroupCall key{ p_group, p_function };
		if (unique_calls.has(key)) {
			return;
		}
		Vector<Variant> args;
		for (int i = 0; i < p_argcount; i++) {
			args.push_back(*p_args[i]);
		}
		unique_calls.insert(key, args);
		return;
	}
	_group_walk(p_flags, p_group, [&](Node *p_node, CallQueue *p_queue) {
		if (p_queue) {
			p_queue->push_callp(p_node, p_function, p_args, p_argcount);
			return;
		}
		Callable::CallError error;
		p_node->callp(p_function, p_args, p_argcount, error);
		if (error.error != Callable::CallError::CALL_OK && error.error != Callable::CallError::CALL_METHOD_NOT_FOUND) {
			ERR_PRINT(vformat("Error calling group method on node \"%s\": %s.", p_node->get_name(), Variant::get_callable_error_text(Callable(p_node, p_function), p_args, p_argcount, error)));
		}
	});
}

void SceneTree::call_group_input(const StringName &p_group, GroupInputCall p_kind, const Ref<InputEvent> &p_event, Viewport *p_viewport) {
	const Vector<Node *> nodes = get_nodes_in_group(p_group);
	if (nodes.is_empty()) {
		return;
	}
	{
		MutexLock lock(tree_mutex);
		group_call_depth++;
	}
	// Last member first; the walk ends once a handler took the event.
	for (int64_t k = nodes.size() - 1; k >= 0; k--) {
		if (p_viewport->is_input_handled()) {
			break;
		}
		Node *node = nodes[k];
		if (removed_during_call.has(node) || !node->can_process()) {
			continue;
		}
		switch (p_kind) {
			case GROUP_INPUT_CALL_INPUT:
				node->deliver_input(p_event);
				break;
			case GROUP_INPUT_CALL_SHORTCUT_INPUT:
				// Controls without a shortcut context go last once controls
				// are part of the build.
				node->deliver_shortcut_input(p_event);
				break;
			case GROUP_INPUT_CALL_UNHANDLED_INPUT:
				node->deliver_unhandled_input(p_event);
				break;
			case GROUP_INPUT_CALL_UNHANDLED_KEY_INPUT:
				node->deliver_unhandled_key_input(p_event);
				break;
		}
	}
	MutexLock lock(tree_mutex);
	group_call_depth--;
	if (group_call_depth == 0) {
		removed_during_call.clear();
	}
}

void SceneTree::run_unique_group_calls() {
	ugc_locked = true;
	while (true) {
		UniqueGroupCall key;
		Vector<Variant> args;
		{
			MutexLock lock(tree_mutex);
			if (unique_calls.is_empty()) {
				break;
			}
			const auto first = unique_calls.begin();
			key = first->key;
			args = first->value;
			unique_calls.erase(key);
		}
		LocalVector<const Variant *> argptrs;
		for (int64_t i = 0; i < args.size(); i++) {
			argptrs.push_back(&args[i]);
		}
		call_group_flagsp(GROUP_CALL_DEFAULT, key.group, key.call, argptrs.ptr(), int(argptrs.size()));
	}
	ugc_locked = false;
}

int SceneTree::get_unique_group_call_count() const {
	MutexLock lock(tree_mutex);
	return int(unique_calls.size());
}

Variant SceneTree::_call_group_flags(const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	r_error.error = Callable::CallError::CALL_OK;
	ERR_FAIL_COND_V(p_argcount < 3, Variant());
	ERR_FAIL_COND_V(!p_args[0]->is_num(), Variant());
	ERR_FAIL_COND_V(!p_args[1]->is_string(), Variant());
	ERR_FAIL_COND_V(!p_args[2]->is_string(), Variant());
	call_group_flagsp(uint32_t(int64_t(*p_args[0])), *p_args[1], *p_args[2], p_args + 3, p_argcount - 3);
	return Variant();
}

Variant SceneTree::_call_group(const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	r_error.error = Callable::CallError::CALL_OK;
	ERR_FAIL_COND_V(p_argcount < 2, Variant());
	ERR_FAIL_COND_V(!p_args[0]->is_string(), Variant());
	ERR_FAIL_COND_V(!p_args[1]->is_string(), Variant());
	call_group_flagsp(GROUP_CALL_DEFAULT, *p_args[0], *p_args[1], p_args + 2, p_argcount - 2);
	return Variant();
}

void SceneTree::notify_group_flags(uint32_t p_flags, const StringName &p_group, int p_notification) {
	_group_walk(p_flags, p_group, [&](Node *p_node, CallQueue *p_queue) {
		if (p_queue) {
			p_queue->push_notification(p_node, p_notification);
		} else {
			// A reversed walk also runs each node's handlers most derived first.
			p_node->notification(p_notification, p_flags & GROUP_CALL_REVERSE);
		}
	});
}

void SceneTree::set_group_flags(uint32_t p_flags, const StringName &p_group, const String &p_name, const Variant &p_value) {
	_group_walk(p_flags, p_group, [&](Node *p_node, CallQueue *p_queue) {
		if (p_queue) {
			p_queue->push_set(p_node, p_name, p_value);
		} else {
			p_node->set(p_name, p_value);
		}
	});
}

Array SceneTree::_get_nodes_in_group_bind(const StringName &p_group) {
	Array out;
	out.set_typed(Variant::OBJECT, Node::get_class_static(), Variant());
	const Vector<Node *> nodes = get_nodes_in_group(p_group);
	for (int64_t i = 0; i < nodes.size(); i++) {
		out.push_back(nodes[i]);
	}
	return out;
}
