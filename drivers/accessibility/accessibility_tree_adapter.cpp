#include "drivers/accessibility/accessibility_tree_adapter.h"

#include "core/os/memory.h"
#include "core/templates/hash_set.h"

String AccessibilityNode::get_text(AccessibilityText p_property) const {
	const std::optional<CharString> &text = texts[int(p_property)];
	String result;
	if (text.has_value()) {
		result.append_utf8(text->get_data(), text->length());
	}
	return result;
}

int AccessibilityNode::get_action_count() const {
	int count = 0;
	for (uint32_t bits = actions; bits; bits &= bits - 1) {
		count++;
	}
	return count;
}

AccessibilityTreeUpdate::AccessibilityTreeUpdate(AccessibilityNodeId p_focus, uint32_t p_capacity) :
	focus(p_focus) {
	ids.reserve(p_capacity);
	nodes.reserve(p_capacity);
}

AccessibilityTreeUpdate::~AccessibilityTreeUpdate() {
	for (uint32_t i = 0; i < nodes.size(); i++) {
		memdelete(nodes[i]);
	}
}

void AccessibilityTreeUpdate::push(AccessibilityNodeId p_id, AccessibilityNode *p_node) {
	ids.push_back(p_id);
	nodes.push_back(p_node);
}

HashMap<void *, AccessibilityAdapter *> &AccessibilityAdapter::_registry() {
	static HashMap<void *, AccessibilityAdapter *> registry;
	return registry;
}

AccessibilityAdapter *AccessibilityAdapter::create(void *p_handle, InitialTreeCallback p_initial_tree, ActionCallback p_action, void *p_userdata) {
	if (p_handle == nullptr || _registry().has(p_handle)) {
		return nullptr;
	}
	AccessibilityAdapter *adapter = memnew(AccessibilityAdapter);
	adapter->handle = p_handle;
	adapter->initial_tree_callback = p_initial_tree;
	adapter->action_callback = p_action;
	adapter->userdata = p_userdata;
	_registry().insert(p_handle, adapter);
	return adapter;
}

void AccessibilityAdapter::release(AccessibilityAdapter *p_adapter) {
	if (p_adapter != nullptr) {
		memdelete(p_adapter);
	}
}

AccessibilityAdapter *AccessibilityAdapter::find(void *p_handle) {
	AccessibilityAdapter **adapter = _registry().getptr(p_handle);
	return adapter ? *adapter : nullptr;
}

AccessibilityAdapter::~AccessibilityAdapter() {
	_registry().erase(handle);
	for (const KeyValuePair<AccessibilityNodeId, AccessibilityNode *> &E : tree) {
		memdelete(E.value);
	}
}

AccessibilityQueuedEvents *AccessibilityAdapter::_apply(AccessibilityTreeUpdate *p_update) {
	if (p_update == nullptr) {
		return nullptr;
	}
	if (p_update->root.has_value()) {
		root = *p_update->root;
	}
	for (uint32_t i = 0; i < p_update->size(); i++) {
		AccessibilityNode **old = tree.getptr(p_update->ids[i]);
		if (old) {
			memdelete(*old);
			*old = p_update->nodes[i];
		} else {
			tree.insert(p_update->ids[i], p_update->nodes[i]);
		}
	}
	// The tree owns the nodes now.
	p_update->nodes.clear();
	p_update->ids.clear();
	const AccessibilityNodeId new_focus = p_update->focus;
	memdelete(p_update);
	updates_applied++;

	// Nodes no longer reachable from the root are gone from the window.
	HashSet<AccessibilityNodeId> reachable;
	LocalVector<AccessibilityNodeId> stack;
	if (tree.has(root)) {
		stack.push_back(root);
	}
	while (!stack.is_empty()) {
		const AccessibilityNodeId id = stack[stack.size() - 1];
		stack.remove_at(stack.size() - 1);
		if (reachable.has(id)) {
			continue;
		}
		reachable.insert(id);
		AccessibilityNode **node = tree.getptr(id);
		if (node) {
			const LocalVector<AccessibilityNodeId> &children = (*node)->list(AccessibilityRelationList::CHILDREN);
			for (uint32_t i = 0; i < children.size(); i++) {
				stack.push_back(children[i]);
			}
		}
	}
	LocalVector<AccessibilityNodeId> dropped;
	for (const KeyValuePair<AccessibilityNodeId, AccessibilityNode *> &E : tree) {
		if (!reachable.has(E.key)) {
			dropped.push_back(E.key);
		}
	}
	for (uint32_t i = 0; i < dropped.size(); i++) {
		memdelete(tree[dropped[i]]);
		tree.erase(dropped[i]);
	}

	if (new_focus == focus) {
		return nullptr;
	}
	focus = new_focus;
	AccessibilityQueuedEvents *events = memnew(AccessibilityQueuedEvents);
	events->events.push_back({ AccessibilityEvent::FOCUS_CHANGED, focus });
	return events;
}

AccessibilityQueuedEvents *AccessibilityAdapter::update_if_active(UpdateBuilder p_builder, void *p_userdata) {
	if (!client_active || p_builder == nullptr) {
		return nullptr;
	}
	return _apply(p_builder(p_userdata));
}

void AccessibilityAdapter::raise_events(AccessibilityQueuedEvents *p_events) {
	if (p_events == nullptr) {
		return;
	}
	for (uint32_t i = 0; i < p_events->events.size(); i++) {
		raised.push_back(p_events->events[i]);
	}
	memdelete(p_events);
}

void AccessibilityAdapter::set_client_active(bool p_active) {
	const bool first = p_active && !client_active && updates_applied == 0;
	client_active = p_active;
	if (first && initial_tree_callback != nullptr) {
		AccessibilityQueuedEvents *events = _apply(initial_tree_callback(userdata));
		raise_events(events);
	}
}

void AccessibilityAdapter::request_action(const AccessibilityActionRequest &p_request) {
	if (action_callback != nullptr) {
		action_callback(p_request, userdata);
	}
}

const AccessibilityNode *AccessibilityAdapter::get_node(AccessibilityNodeId p_id) const {
	AccessibilityNode *const *node = tree.getptr(p_id);
	return node ? *node : nullptr;
}

LocalVector<AccessibilityEvent> AccessibilityAdapter::take_events() {
	LocalVector<AccessibilityEvent> events = raised;
	raised.clear();
	return events;
}
