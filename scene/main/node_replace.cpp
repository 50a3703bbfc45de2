// Node: group listings, replacement and reparenting.
#include "scene/main/node.h"

#include "core/object/script_language.h"
#include "core/variant/variant_glue.h"
#include "scene/main/scene_names_internal.h"
#include "scene/main/scene_tree.h"

Array Node::get_groups() const {
	Array groups;
	groups.set_typed(Variant::STRING_NAME, StringName(), Variant());
	if (unlikely(!is_accessible_from_caller_thread())) {
		_report_guard("get_groups", false);
		return groups;
	}
	for (const KeyValuePair<StringName, GroupData> &kv : data.group_entries) {
		groups.push_back(kv.key);
	}
	return groups;
}

int Node::get_persistent_group_count() const {
	if (unlikely(!is_accessible_from_caller_thread())) {
		_report_guard("get_persistent_group_count", false);
		return 0;
	}
	int count = 0;
	for (const KeyValuePair<StringName, GroupData> &kv : data.group_entries) {
		count += kv.value.persistent ? 1 : 0;
	}
	return count;
}

void Node::_replace_connections_target(Node *p_new_target) {
	List<SignalConnection> connections;
	get_signals_connected_to_this(&connections);
	for (const List<SignalConnection>::Element *e = connections.front(); e; e = e->next()) {
		const SignalConnection &c = e->get();
		if (!(c.flags & CONNECT_PERSIST)) {
			continue;
		}
		const StringName method = c.callable.get_method();
		Object *emitter = c.signal.get_object();
		if (!emitter) {
			continue;
		}
		emitter->disconnect(c.signal.get_name(), Callable(this, method));
		bool valid = p_new_target->has_method(method);
		if (!valid) {
			const Script *script = Object::cast_to<Script>(p_new_target->get_script().get_validated_object());
			valid = !script || script->has_method(method);
		}
		ERR_CONTINUE_MSG(!valid, vformat("Attempt to connect signal '%s.%s' to nonexistent method '%s.%s'.", emitter->get_class(), c.signal.get_name(), get_class(), method));
		emitter->connect(c.signal.get_name(), Callable(p_new_target, method), c.flags);
	}
}

namespace {

// Every descendant (internal ones included), parents before children, whose
// owner is p_owner.
void collect_owned_by(Node *p_node, Node *p_owner, LocalVector<Node *> &r_nodes) {
	for (int i = 0; i < p_node->get_child_count(true); i++) {
		Node *child = p_node->get_child(i, true);
		if (child->get_owner() == p_owner) {
			r_nodes.push_back(child);
		}
		collect_owned_by(child, p_owner, r_nodes);
	}
}

} // namespace

void Node::replace_by(Node *p_node, bool p_keep_groups) {
	if (unlikely(!is_accessible_from_caller_thread())) {
		_report_guard("replace_by", false);
		return;
	}
	ERR_FAIL_NULL_MSG(p_node, "Required object \"rp_node\" is null.");
	ERR_FAIL_COND(p_node->data.parent);

	LocalVector<Node *> owned;
	if (data.owned_nodes) {
		for (const List<Node *>::Element *e = data.owned_nodes->front(); e; e = e->next()) {
			owned.push_back(e->get());
		}
	}
	Node *new_owner = data.owner == this ? p_node : data.owner;
	if (p_keep_groups) {
		for (const KeyValuePair<StringName, GroupData> &kv : data.group_entries) {
			p_node->add_to_group(kv.key, kv.value.persistent);
		}
	}
	_replace_connections_target(p_node);

	LocalVector<Node *> sharing_owner;
	if (data.owner) {
		collect_owned_by(this, data.owner, sharing_owner);
		_clean_up_owner();
	}

	// The replacement takes this node's place among all children, in the
	// same group (an internal node is replaced by an internal one).
	Node *parent = data.parent;
	if (parent) {
		const int position = get_index(true);
		const InternalMode mode = data.internal_mode;
		parent->remove_child(this);
		parent->add_child(p_node, false, mode);
		if (p_node->data.parent == parent) {
			parent->_update_children_cache();
			parent->_move_child(p_node, position, true);
		}
	}
	emit_signal(SCENE_SNAME("replacing_by"), p_node);

	// Plain children move over; internal ones stay with this node, which
	// still owns (and frees) them.
	while (get_child_count(false) > 0) {
		Node *child = get_child(0, false);
		remove_child(child);
		Node *child_owner = child->data.owner == this ? p_node : child->data.owner;
		child->set_owner(nullptr);
		p_node->add_child(child);
		child->set_owner(child_owner);
	}
	p_node->set_owner(new_owner);
	for (uint32_t i = 0; i < owned.size(); i++) {
		if (owned[i]->data.owner != p_node) {
			owned[i]->set_owner(p_node);
		}
	}
	for (uint32_t i = 0; i < sharing_owner.size(); i++) {
		if (sharing_owner[i]->data.owner != new_owner) {
			sharing_owner[i]->set_owner(new_owner);
		}
	}
	p_node->set_scene_file_path(get_scene_file_path());
}

void Node::reparent(Node *p_new_parent, bool p_keep_global_transform) {
	(void)p_keep_global_transform;
	if (unlikely(!is_accessible_from_caller_thread())) {
		_report_guard("reparent", false);
		return;
	}
	ERR_FAIL_NULL_MSG(p_new_parent, "Required object \"rp_parent\" is null.");
	ERR_FAIL_NULL_MSG(data.parent, "Node needs a parent to be reparented.");
	ERR_FAIL_COND_MSG(p_new_parent == this, vformat("Can't reparent '%s' to itself.", p_new_parent->get_name()));
	if (p_new_parent == data.parent) {
		return;
	}
	// Checked before anything moves: under its own descendant the add would
	// be refused after the removal, and the node would be lost.
	ERR_FAIL_COND_MSG(is_ancestor_of(p_new_parent), vformat("Can't reparent '%s' under '%s' as it would result in a cyclic dependency since '%s' is already a parent of '%s'.", get_name(), p_new_parent->get_name(), get_name(), p_new_parent->get_name()));

	Node *owner = data.owner;
	const bool preserve = owner && (p_new_parent == owner || owner->is_ancestor_of(p_new_parent));
	LocalVector<Node *> keep;
	if (preserve) {
		keep.push_back(this);
		LocalVector<Node *> stack;
		stack.push_back(this);
		while (!stack.is_empty()) {
			Node *n = stack[stack.size() - 1];
			stack.remove_at(stack.size() - 1);
			for (int i = 0; i < n->get_child_count(false); i++) {
				Node *child = n->get_child(i, false);
				if (child->data.owner == owner) {
					keep.push_back(child);
				}
				stack.push_back(child);
			}
		}
	}
	data.parent->remove_child(this);
	p_new_parent->add_child(this);
	for (uint32_t i = 0; i < keep.size(); i++) {
		keep[i]->set_owner(owner);
	}
}
