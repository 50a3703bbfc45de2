// Node: tree entry, readiness and exit, the notification handler,
// processing and process modes, and the thread guards.
#include "scene/main/node.h"

#include "core/object/class_db.h"
#include "core/object/message_queue.h"
#include "core/os/thread.h"
#include "core/variant/variant_glue.h"
#include "scene/debugger/scene_debugger.h"
#include "scene/main/scene_names_internal.h"
#include "scene/main/scene_tree.h"
#include "scene/main/viewport.h"

namespace {
thread_local const Node *current_group_owner = nullptr;

// Raises a node's busy count for one walk over its children.
struct BlockScope {
	int32_t &count;
	explicit BlockScope(int32_t &p_count) :
			count(p_count) { count++; }
	~BlockScope() { count--; }
};
} // namespace

// --- Thread guards -------------------------------------------------------

void Node::set_current_group_owner(const Node *p_owner) {
	current_group_owner = p_owner;
}

const Node *Node::get_current_group_owner() {
	return current_group_owner;
}

bool Node::is_accessible_from_caller_thread() const {
	if (current_group_owner == nullptr) {
		return !data.tree || is_current_thread_safe_for_nodes();
	}
	return current_group_owner == data.thread_group_owner;
}

bool Node::is_readable_from_caller_thread() const {
	return current_group_owner != nullptr || is_current_thread_safe_for_nodes() || !data.tree;
}

void Node::_report_guard(const char *p_function, bool p_read) const {
	if (p_read) {
		ERR_PRINT(vformat("%s: The function `%s()` on this node can only be accessed from either the main thread or a thread group. Use `call_deferred()` instead.", describe_for_messages(), p_function));
	} else {
		ERR_PRINT(vformat("%s: The caller thread can't call the function `%s()` on this node. Use `call_deferred()` or `call_deferred_thread_group()` instead.", describe_for_messages(), p_function));
	}
}

// --- Entering and leaving a tree -----------------------------------------

void Node::_switch_tree(SceneTree *p_tree) {
	if (data.tree) {
		_tree_exit_walk();
	}
	data.tree = p_tree;
	if (p_tree) {
		_tree_enter_walk();
		if (!data.parent || data.parent->data.ready_propagated) {
			_tree_ready_walk();
		}
		p_tree->notify_tree_changed();
	}
}

void Node::_tree_enter_walk() {
	if (data.parent) {
		data.tree = data.parent->data.tree;
		data.depth = data.parent->data.depth + 1;
	} else {
		data.depth = 1;
	}
	data.viewport = _find_viewport();
	for (KeyValuePair<StringName, GroupData> &kv : data.group_entries) {
		kv.value.group = data.tree->add_to_group(kv.key, this);
	}
	notification(NOTIFICATION_ENTER_TREE);
	_vxvirtual__enter_tree_call();
	emit_signal(SCENE_SNAME("tree_entered"));
	data.tree->notify_node_added(this);
	if (data.parent) {
		data.parent->emit_signal(SCENE_SNAME("child_entered_tree"), this);
	}
	{
		BlockScope block(data.blocked);
		for (const KeyValuePair<StringName, Node *> &kv : data.child_map) {
			if (!kv.value->data.tree) {
				kv.value->_tree_enter_walk();
			}
		}
	}
	LiveEditor::node_entered_tree(data.scene_file_path, this);
}

void Node::_tree_ready_walk() {
	data.ready_propagated = true;
	{
		BlockScope block(data.blocked);
		for (const KeyValuePair<StringName, Node *> &kv : data.child_map) {
			kv.value->_tree_ready_walk();
		}
	}
	notification(NOTIFICATION_POST_ENTER_TREE);
	if (data.ready_pending) {
		data.ready_pending = false;
		notification(NOTIFICATION_READY);
		emit_signal(SCENE_SNAME("ready"));
	}
}

void Node::_tree_exit_walk() {
	if (!data.scene_file_path.is_empty()) {
		LiveEditor::node_exiting_tree(data.scene_file_path, this);
	}
	{
		BlockScope block(data.blocked);
		// Backwards over the insertion order: the last added leaves first.
		LocalVector<Node *> children;
		for (const KeyValuePair<StringName, Node *> &kv : data.child_map) {
			children.push_back(kv.value);
		}
		for (int64_t i = int64_t(children.size()) - 1; i >= 0; i--) {
			children[uint32_t(i)]->_tree_exit_walk();
		}
	}
	_vxvirtual__exit_tree_call();
	emit_signal(SCENE_SNAME("tree_exiting"));
	notification(NOTIFICATION_EXIT_TREE, true);
	if (data.tree) {
		data.tree->notify_node_removed(this);
	}
	if (data.parent) {
		data.parent->emit_signal(SCENE_SNAME("child_exiting_tree"), this);
	}
	for (KeyValuePair<StringName, GroupData> &kv : data.group_entries) {
		data.tree->remove_from_group(kv.key, this);
		kv.value.group = nullptr;
	}
	data.viewport = nullptr;
	if (data.tree) {
		data.tree->notify_tree_changed();
	}
	data.ready_propagated = false;
	data.tree = nullptr;
	data.depth = -1;
}

void Node::_tree_after_exit_walk() {
	if (data.owner && !data.owner->is_ancestor_of(this)) {
		_clean_up_owner();
	}
	{
		BlockScope block(data.blocked);
		LocalVector<Node *> children;
		for (const KeyValuePair<StringName, Node *> &kv : data.child_map) {
			children.push_back(kv.value);
		}
		for (int64_t i = int64_t(children.size()) - 1; i >= 0; i--) {
			children[uint32_t(i)]->_tree_after_exit_walk();
		}
	}
	emit_signal(SCENE_SNAME("tree_exited"));
}

Viewport *Node::_find_viewport() {
	if (Viewport *self = Object::cast_to<Viewport>(this)) {
		return self;
	}
	return data.parent ? data.parent->data.viewport : nullptr;
}

void Node::request_ready() {
	if (unlikely(!is_accessible_from_caller_thread())) {
		_report_guard("request_ready", false);
		return;
	}
	data.ready_pending = true;
}

void Node::propagate_notification(int p_notification) {
	if (unlikely(!is_accessible_from_caller_thread())) {
		_report_guard("propagate_notification", false);
		return;
	}
	BlockScope block(data.blocked);
	notification(p_notification);
	for (const KeyValuePair<StringName, Node *> &kv : data.child_map) {
		kv.value->propagate_notification(p_notification);
	}
}

void Node::propagate_call(const StringName &p_method, const Array &p_args, bool p_parent_first) {
	if (unlikely(!is_accessible_from_caller_thread())) {
		_report_guard("propagate_call", false);
		return;
	}
	BlockScope block(data.blocked);
	if (p_parent_first && has_method(p_method)) {
		callv(p_method, p_args);
	}
	for (const KeyValuePair<StringName, Node *> &kv : data.child_map) {
		kv.value->propagate_call(p_method, p_args, p_parent_first);
	}
	if (!p_parent_first && has_method(p_method)) {
		callv(p_method, p_args);
	}
}

// --- The notification handler ---------------------------------------------

void Node::_notification(int p_what) {
	switch (p_what) {
		case NOTIFICATION_ENTER_TREE:
			_on_enter_tree();
			break;
		case NOTIFICATION_EXIT_TREE:
			_on_exit_tree();
			break;
		case NOTIFICATION_READY:
			_on_ready();
			break;
		case NOTIFICATION_PROCESS:
			_vxvirtual__process_call(get_process_delta_time());
			break;
		case NOTIFICATION_PHYSICS_PROCESS:
			_vxvirtual__physics_process_call(get_physics_process_delta_time());
			break;
		case NOTIFICATION_PATH_RENAMED: {
			MutexLock lock(cached_path_mutex);
			if (data.cached_path) {
				memdelete(data.cached_path);
				data.cached_path = nullptr;
			}
		} break;
		case NOTIFICATION_POST_ENTER_TREE:
			if (data.auto_translate_mode != AUTO_TRANSLATE_MODE_DISABLED) {
				notification(NOTIFICATION_TRANSLATION_CHANGED);
			}
			break;
		case NOTIFICATION_TRANSLATION_CHANGED:
			if (data.tree) {
				data.auto_translate_stale = true;
			}
			break;
		case NOTIFICATION_PAUSED:
		case NOTIFICATION_SUSPENDED:
			if (data.physics_interpolated && data.tree) {
				reset_physics_interpolation();
			}
			break;
		case NOTIFICATION_ACCESSIBILITY_UPDATE:
			_accessibility_publish();
			break;
		case NOTIFICATION_ACCESSIBILITY_INVALIDATE:
			_accessibility_free_element();
			break;
		case NOTIFICATION_PREDELETE:
			_on_predelete();
			break;
		default:
			break;
	}
}

void Node::_on_enter_tree() {
	ERR_FAIL_NULL(data.tree);
	_accessibility_enter_tree();
	if (data.process_mode == PROCESS_MODE_INHERIT) {
		if (data.parent) {
			data.process_mode_owner = data.parent->data.process_mode_owner;
		} else {
			ERR_PRINT("The root node can't be set to Inherit process mode, reverting to Pausable instead.");
			data.process_mode = PROCESS_MODE_PAUSABLE;
			data.process_mode_owner = this;
		}
	} else {
		data.process_mode_owner = this;
	}
	if (data.process_thread_group != PROCESS_THREAD_GROUP_INHERIT) {
		data.thread_group_owner = this;
		data.process_group_record = data.tree->_add_process_group(this);
	} else {
		if (data.parent) {
			data.thread_group_owner = data.parent->data.thread_group_owner;
		}
		data.process_group_record = data.thread_group_owner ? data.thread_group_owner->data.process_group_record : data.tree->get_default_process_group();
	}
	if (_any_processing()) {
		data.tree->_add_node_to_process_group(this, data.thread_group_owner);
	}
	if (data.physics_interpolation_mode == PHYSICS_INTERPOLATION_MODE_INHERIT) {
		_interpolation_walk(data.parent ? data.parent->data.physics_interpolated : true);
	}
	if (data.auto_translate_mode == AUTO_TRANSLATE_MODE_INHERIT && !data.parent) {
		ERR_PRINT("The root node can't be set to Inherit auto translate mode, reverting to Always instead.");
		data.auto_translate_mode = AUTO_TRANSLATE_MODE_ALWAYS;
	}
	data.auto_translate_stale = true;
	data.translation_domain_stale = true;
	for (int which = 0; which < 4; which++) {
		const String group = _input_group_name(which);
		if (!group.is_empty()) {
			add_to_group(group);
		}
	}
	data.tree->node_count++;
}

void Node::_on_exit_tree() {
	ERR_FAIL_NULL(data.tree);
	_accessibility_exit_tree();
	data.tree->node_count--;
	for (int which = 0; which < 4; which++) {
		const String group = _input_group_name(which);
		if (!group.is_empty()) {
			remove_from_group(group);
		}
	}
	if (_any_processing()) {
		data.tree->_remove_node_from_process_group(this, data.thread_group_owner);
	}
	if (data.thread_group_owner == this) {
		data.tree->_remove_process_group(this);
	}
	data.thread_group_owner = nullptr;
	data.process_mode_owner = nullptr;
	MutexLock lock(cached_path_mutex);
	if (data.cached_path) {
		memdelete(data.cached_path);
		data.cached_path = nullptr;
	}
}

void Node::_on_ready() {
	if (_vxvirtual__process_overridden()) {
		set_process(true);
	}
	if (_vxvirtual__physics_process_overridden()) {
		set_physics_process(true);
	}
	_vxvirtual__ready_call();
}

void Node::_on_predelete() {
	if (data.tree && !Thread::is_main_thread()) {
		cancel_free();
		ERR_PRINT("Attempted to free a node that is currently added to the SceneTree from a thread. This is not permitted, use queue_free() instead. Node has not been freed.");
		return;
	}
	if (data.owner) {
		_clean_up_owner();
	}
	while (data.owned_nodes) {
		data.owned_nodes->back()->get()->_clean_up_owner();
	}
	if (data.parent) {
		data.parent->remove_child(this);
	}
	// Last added first. A child that cancels its own deletion is detached
	// and left an orphan, so the loop always shrinks the map.
	while (!data.child_map.is_empty()) {
		Node *child = data.child_map.last()->value;
		const ObjectID child_id = child->get_instance_id();
		memdelete(child);
		Node *kept = ObjectDB::get_instance<Node>(child_id);
		if (kept && kept->data.parent == this) {
			remove_child(kept);
		}
	}
}

// Input group names are made of the viewport's id: without a viewport the
// node joins none.
String Node::_input_group_name(int p_which) const {
	static const char *const names[4] = { "_vp_input", "_vp_shortcut_input", "_vp_unhandled_input", "_vp_unhandled_key_input" };
	const bool set[4] = { data.process_input, data.process_shortcut_input, data.process_unhandled_input, data.process_unhandled_key_input };
	if (!set[p_which] || !data.viewport) {
		return String();
	}
	return String(names[p_which]) + itos(int64_t(uint64_t(reinterpret_cast<const Object *>(data.viewport)->get_instance_id())));
}

// --- Input entries ----------------------------------------------------------

#define NODE_DELIVER_INPUT(m_entry, m_script, m_native)                                                \
	void Node::m_entry(const Ref<InputEvent> &p_event) {                                               \
		if (p_event->get_device() != InputEvent::DEVICE_ID_SYNTHETIC) {                                \
			_vxvirtual_##m_script##_call(p_event);                                                      \
		}                                                                                               \
		if (!is_inside_tree() || !data.viewport || data.viewport->is_input_handled()) {                 \
			return;                                                                                     \
		}                                                                                               \
		m_native(p_event);                                                                              \
	}

NODE_DELIVER_INPUT(deliver_input, _input, input)
NODE_DELIVER_INPUT(deliver_shortcut_input, _shortcut_input, shortcut_input)
NODE_DELIVER_INPUT(deliver_unhandled_input, _unhandled_input, unhandled_input)
NODE_DELIVER_INPUT(deliver_unhandled_key_input, _unhandled_key_input, unhandled_key_input)
#undef NODE_DELIVER_INPUT

// --- Processing -----------------------------------------------------------

void Node::_join_process_group() {
	data.tree->_add_node_to_process_group(this, data.thread_group_owner);
}

void Node::_leave_process_group() {
	data.tree->_remove_node_from_process_group(this, data.thread_group_owner);
}

void Node::_set_processing_flag(ProcessFlag p_which, bool p_enable) {
	static const char *const names[4] = { "set_process", "set_physics_process", "set_process_internal", "set_physics_process_internal" };
	if (unlikely(!is_accessible_from_caller_thread())) {
		_report_guard(names[p_which], false);
		return;
	}
	const auto store = [&](bool p_value) {
		switch (p_which) {
			case FLAG_PROCESS:
				data.process = p_value;
				break;
			case FLAG_PHYSICS:
				data.physics_process = p_value;
				break;
			case FLAG_PROCESS_INTERNAL:
				data.process_internal = p_value;
				break;
			case FLAG_PHYSICS_INTERNAL:
				data.physics_process_internal = p_value;
				break;
		}
	};
	const bool current[4] = { data.process, data.physics_process, data.process_internal, data.physics_process_internal };
	if (current[p_which] == p_enable) {
		return;
	}
	if (!data.tree) {
		store(p_enable);
		return;
	}
	if (_any_processing()) {
		_leave_process_group();
	}
	store(p_enable);
	if (_any_processing()) {
		_join_process_group();
	}
}

void Node::set_process(bool p_process) {
	_set_processing_flag(FLAG_PROCESS, p_process);
}

void Node::set_physics_process(bool p_process) {
	_set_processing_flag(FLAG_PHYSICS, p_process);
}

void Node::set_process_internal(bool p_process) {
	_set_processing_flag(FLAG_PROCESS_INTERNAL, p_process);
}

void Node::set_physics_process_internal(bool p_process) {
	_set_processing_flag(FLAG_PHYSICS_INTERNAL, p_process);
}

void Node::_set_input_flag(int p_which, bool p_enable) {
	static const char *const names[4] = { "set_process_input", "set_process_shortcut_input", "set_process_unhandled_input", "set_process_unhandled_key_input" };
	if (unlikely(!is_accessible_from_caller_thread())) {
		_report_guard(names[p_which], false);
		return;
	}
	const bool values[4] = { data.process_input, data.process_shortcut_input, data.process_unhandled_input, data.process_unhandled_key_input };
	if (values[p_which] == p_enable) {
		return;
	}
	// Leave the group under the old setting, join it under the new one.
	if (!p_enable) {
		const String group = _input_group_name(p_which);
		if (!group.is_empty() && data.tree) {
			remove_from_group(group);
		}
	}
	switch (p_which) {
		case 0:
			data.process_input = p_enable;
			break;
		case 1:
			data.process_shortcut_input = p_enable;
			break;
		case 2:
			data.process_unhandled_input = p_enable;
			break;
		default:
			data.process_unhandled_key_input = p_enable;
			break;
	}
	if (p_enable && data.tree) {
		const String group = _input_group_name(p_which);
		if (!group.is_empty()) {
			add_to_group(group);
		}
	}
}

void Node::set_process_input(bool p_enable) {
	_set_input_flag(0, p_enable);
}

void Node::set_process_shortcut_input(bool p_enable) {
	_set_input_flag(1, p_enable);
}

void Node::set_process_unhandled_input(bool p_enable) {
	_set_input_flag(2, p_enable);
}

void Node::set_process_unhandled_key_input(bool p_enable) {
	_set_input_flag(3, p_enable);
}

void Node::_set_priority(int32_t &r_field, const char *p_function, int p_priority) {
	if (unlikely(!is_accessible_from_caller_thread())) {
		_report_guard(p_function, false);
		return;
	}
	if (r_field == p_priority) {
		return;
	}
	// Leaving and joining again marks the group's list for a re-sort.
	const bool joined = data.tree && _any_processing();
	if (joined) {
		_leave_process_group();
	}
	r_field = p_priority;
	if (joined) {
		_join_process_group();
	}
}

void Node::set_process_priority(int p_priority) {
	_set_priority(data.process_priority, "set_process_priority", p_priority);
}

void Node::set_physics_process_priority(int p_priority) {
	_set_priority(data.process_physics_priority, "set_physics_process_priority", p_priority);
}

Node::ProcessMode Node::_effective_process_mode() const {
	if (data.process_mode != PROCESS_MODE_INHERIT) {
		return data.process_mode;
	}
	return data.process_mode_owner ? data.process_mode_owner->data.process_mode : PROCESS_MODE_PAUSABLE;
}

bool Node::_can_process_for(bool p_paused) const {
	const ProcessMode mode = _effective_process_mode();
	ERR_FAIL_COND_V(mode == PROCESS_MODE_INHERIT, false);
	switch (mode) {
		case PROCESS_MODE_DISABLED:
			return false;
		case PROCESS_MODE_ALWAYS:
			return true;
		case PROCESS_MODE_WHEN_PAUSED:
			return p_paused;
		case PROCESS_MODE_PAUSABLE:
		default:
			return !p_paused;
	}
}

bool Node::can_process() const {
	ERR_FAIL_COND_V(!is_inside_tree(), false);
	if (data.tree->is_suspended()) {
		return false;
	}
	return _can_process_for(data.tree->is_paused());
}

bool Node::is_enabled() const {
	ERR_FAIL_COND_V(!is_inside_tree(), false);
	return _effective_process_mode() != PROCESS_MODE_DISABLED;
}

void Node::set_process_mode(ProcessMode p_mode) {
	if (unlikely(!is_accessible_from_caller_thread())) {
		_report_guard("set_process_mode", false);
		return;
	}
	if (data.process_mode == p_mode) {
		return;
	}
	if (!data.tree) {
		data.process_mode = p_mode;
		return;
	}
	const bool prev_can_process = can_process();
	const bool prev_enabled = _effective_process_mode() != PROCESS_MODE_DISABLED;
	Node *owner = this;
	if (p_mode == PROCESS_MODE_INHERIT) {
		ERR_FAIL_NULL_MSG(data.parent, "The root node can't be set to Inherit process mode.");
		owner = data.parent->data.process_mode_owner;
	}
	data.process_mode = p_mode;
	data.process_mode_owner = owner;
	const bool can = can_process();
	const bool enabled = _effective_process_mode() != PROCESS_MODE_DISABLED;
	int pause_notification = 0;
	if (prev_can_process && !can) {
		pause_notification = NOTIFICATION_PAUSED;
	} else if (!prev_can_process && can) {
		pause_notification = NOTIFICATION_UNPAUSED;
	}
	int enabled_notification = 0;
	if (prev_enabled && !enabled) {
		enabled_notification = NOTIFICATION_DISABLED;
	} else if (!prev_enabled && enabled) {
		enabled_notification = NOTIFICATION_ENABLED;
	}
	_process_owner_walk(owner, pause_notification, enabled_notification);
}

void Node::_process_owner_walk(Node *p_owner, int p_pause_notification, int p_enabled_notification) {
	data.process_mode_owner = p_owner;
	if (p_pause_notification) {
		notification(p_pause_notification);
	}
	if (p_enabled_notification) {
		notification(p_enabled_notification);
	}
	BlockScope block(data.blocked);
	for (const KeyValuePair<StringName, Node *> &kv : data.child_map) {
		if (kv.value->data.process_mode == PROCESS_MODE_INHERIT) {
			kv.value->_process_owner_walk(p_owner, p_pause_notification, p_enabled_notification);
		}
	}
}

void Node::_pause_change_walk(bool p_paused) {
	const ProcessMode mode = _effective_process_mode();
	if (mode != PROCESS_MODE_INHERIT) {
		const bool before = _can_process_for(!p_paused);
		const bool after = _can_process_for(p_paused);
		if (before && !after) {
			notification(NOTIFICATION_PAUSED);
		} else if (!before && after) {
			notification(NOTIFICATION_UNPAUSED);
		}
	} else {
		ERR_PRINT("Condition \"process_mode == PROCESS_MODE_INHERIT\" is true. Returning: false");
	}
	BlockScope block(data.blocked);
	for (const KeyValuePair<StringName, Node *> &kv : data.child_map) {
		kv.value->_pause_change_walk(p_paused);
	}
}

void Node::_suspend_change_walk(bool p_suspended) {
	notification(p_suspended ? NOTIFICATION_SUSPENDED : NOTIFICATION_UNSUSPENDED);
	BlockScope block(data.blocked);
	for (const KeyValuePair<StringName, Node *> &kv : data.child_map) {
		kv.value->_suspend_change_walk(p_suspended);
	}
}

void Node::set_physics_interpolation_mode(PhysicsInterpolationMode p_mode) {
	if (unlikely(!is_accessible_from_caller_thread())) {
		_report_guard("set_physics_interpolation_mode", false);
		return;
	}
	if (data.physics_interpolation_mode == p_mode) {
		return;
	}
	data.physics_interpolation_mode = p_mode;
	bool interpolated = true;
	if (p_mode == PHYSICS_INTERPOLATION_MODE_OFF) {
		interpolated = false;
	} else if (p_mode == PHYSICS_INTERPOLATION_MODE_INHERIT && data.tree && data.parent) {
		interpolated = data.parent->data.physics_interpolated;
	}
	_interpolation_walk(interpolated);
	if (data.physics_interpolated && data.tree) {
		propagate_notification(NOTIFICATION_RESET_PHYSICS_INTERPOLATION);
	}
}

void Node::_interpolation_walk(bool p_interpolated) {
	if (data.physics_interpolation_mode == PHYSICS_INTERPOLATION_MODE_ON) {
		p_interpolated = true;
	} else if (data.physics_interpolation_mode == PHYSICS_INTERPOLATION_MODE_OFF) {
		p_interpolated = false;
	}
	if (p_interpolated == data.physics_interpolated) {
		return;
	}
	data.physics_interpolated = p_interpolated;
	BlockScope block(data.blocked);
	for (const KeyValuePair<StringName, Node *> &kv : data.child_map) {
		kv.value->_interpolation_walk(p_interpolated);
	}
}

// --- Process thread groups --------------------------------------------------

void Node::_leave_process_group_subtree() {
	for (const KeyValuePair<StringName, Node *> &kv : data.child_map) {
		if (kv.value->data.process_thread_group == PROCESS_THREAD_GROUP_INHERIT) {
			kv.value->_leave_process_group_subtree();
		}
	}
	if (_any_processing()) {
		data.tree->_remove_node_from_process_group(this, data.thread_group_owner);
	}
}

void Node::_join_process_group_subtree(Node *p_owner) {
	data.thread_group_owner = p_owner;
	data.process_group_record = p_owner ? p_owner->data.process_group_record : data.tree->get_default_process_group();
	if (_any_processing()) {
		data.tree->_add_node_to_process_group(this, p_owner);
	}
	for (const KeyValuePair<StringName, Node *> &kv : data.child_map) {
		if (kv.value->data.process_thread_group == PROCESS_THREAD_GROUP_INHERIT) {
			kv.value->_join_process_group_subtree(p_owner);
		}
	}
}

void Node::set_process_thread_group(ProcessThreadGroup p_mode) {
	if (!data.tree) {
		data.process_thread_group = p_mode;
		return;
	}
	ERR_FAIL_COND_MSG(!Thread::is_main_thread(), "Changing the process thread group can only be done from the main thread. Use call_deferred(\"set_process_thread_group\",mode).");
	if (data.process_thread_group == p_mode) {
		return;
	}
	_leave_process_group_subtree();
	if (data.process_thread_group != PROCESS_THREAD_GROUP_INHERIT) {
		data.tree->_remove_process_group(this);
	}
	data.process_thread_group = p_mode;
	Node *owner = nullptr;
	if (p_mode == PROCESS_THREAD_GROUP_INHERIT) {
		owner = data.parent ? data.parent->data.thread_group_owner : nullptr;
	} else {
		owner = this;
		data.process_group_record = data.tree->_add_process_group(this);
	}
	_join_process_group_subtree(owner);
	notify_property_list_changed();
}

void Node::set_process_thread_group_order(int p_order) {
	if (unlikely(!is_accessible_from_caller_thread())) {
		_report_guard("set_process_thread_group_order", false);
		return;
	}
	if (data.process_thread_group_order == p_order) {
		return;
	}
	data.process_thread_group_order = p_order;
	if (data.tree && data.thread_group_owner == this) {
		data.tree->_process_groups_changed();
	}
}

void Node::set_process_thread_messages(BitField<ProcessThreadMessages> p_flags) {
	if (unlikely(!is_accessible_from_caller_thread())) {
		_report_guard("set_process_thread_messages", false);
		return;
	}
	data.process_thread_messages = p_flags;
}

CallQueue *Node::_thread_group_queue() const {
	ERR_FAIL_COND_V(!is_inside_tree(), nullptr);
	SceneTree::ProcessGroup *group = static_cast<SceneTree::ProcessGroup *>(data.process_group_record);
	ERR_FAIL_NULL_V(group, nullptr);
	return &group->call_queue;
}

Error Node::call_deferred_thread_groupp(const StringName &p_method, const Variant **p_args, int p_argcount, bool p_show_error) {
	CallQueue *queue = _thread_group_queue();
	if (!queue) {
		return ERR_UNCONFIGURED;
	}
	return queue->push_callp(this, p_method, p_args, p_argcount, p_show_error);
}

void Node::set_deferred_thread_group(const StringName &p_property, const Variant &p_value) {
	if (CallQueue *queue = _thread_group_queue()) {
		queue->push_set(this, p_property, p_value);
	}
}

void Node::notify_deferred_thread_group(int p_notification) {
	if (CallQueue *queue = _thread_group_queue()) {
		queue->push_notification(this, p_notification);
	}
}

void Node::notify_thread_safe(int p_notification) {
	if (is_accessible_from_caller_thread()) {
		notification(p_notification);
	} else {
		notify_deferred_thread_group(p_notification);
	}
}

void Node::set_thread_safe(const StringName &p_property, const Variant &p_value) {
	if (is_accessible_from_caller_thread()) {
		set(p_property, p_value);
	} else {
		set_deferred_thread_group(p_property, p_value);
	}
}

void Node::call_thread_safep(const StringName &p_method, const Variant **p_args, int p_argcount, bool p_show_error) {
	if (!is_accessible_from_caller_thread()) {
		call_deferred_thread_groupp(p_method, p_args, p_argcount, p_show_error);
		return;
	}
	Callable::CallError error;
	callp(p_method, p_args, p_argcount, error);
	if (p_show_error && error.error != Callable::CallError::CALL_OK) {
		ERR_FAIL_MSG("Error calling method from 'call_threadp': " + Variant::get_call_error_text(this, p_method, p_args, p_argcount, error) + ".");
	}
}

bool Node::_check_vararg_head(const Variant **p_args, int p_argcount, int p_needed, int p_name_index, Callable::CallError &r_error) {
	if (p_argcount < p_needed) {
		r_error.error = Callable::CallError::CALL_TOO_FEW_ARGUMENTS;
		r_error.expected = p_needed;
		return false;
	}
	for (int i = 0; i < p_needed; i++) {
		const bool name = p_args[i]->get_type() == Variant::STRING || p_args[i]->get_type() == Variant::STRING_NAME;
		const bool valid = i == p_name_index ? name : p_args[i]->get_type() == Variant::INT;
		if (!valid) {
			r_error.error = Callable::CallError::CALL_INVALID_ARGUMENT;
			r_error.argument = i;
			r_error.expected = i == p_name_index ? Variant::STRING_NAME : Variant::INT;
			return false;
		}
	}
	r_error.error = Callable::CallError::CALL_OK;
	return true;
}

Variant Node::_call_deferred_thread_group_bind(const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	if (_check_vararg_head(p_args, p_argcount, 1, 0, r_error)) {
		call_deferred_thread_groupp(*p_args[0], p_args + 1, p_argcount - 1, true);
	}
	return Variant();
}

Variant Node::_call_thread_safe_bind(const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	if (_check_vararg_head(p_args, p_argcount, 1, 0, r_error)) {
		call_thread_safep(*p_args[0], p_args + 1, p_argcount - 1, true);
	}
	return Variant();
}

void Node::reset_physics_interpolation() {
	if (!data.tree || !SceneTree::is_physics_interpolation_enabled_static()) {
		return;
	}
	propagate_notification(NOTIFICATION_RESET_PHYSICS_INTERPOLATION);
	_interpolation_reset_request_walk();
}

void Node::_interpolation_reset_request_walk() {
	if (data.physics_interpolated) {
		data.interpolation_reset_requested = false;
	}
	BlockScope block(data.blocked);
	for (const KeyValuePair<StringName, Node *> &kv : data.child_map) {
		kv.value->_interpolation_reset_request_walk();
	}
}

bool Node::is_physics_interpolated_and_enabled() const {
	return data.physics_interpolated && SceneTree::is_physics_interpolation_enabled_static();
}
