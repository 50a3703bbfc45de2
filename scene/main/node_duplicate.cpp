// Node: duplication of a node and its subtree.
#include "scene/main/node.h"

#include "core/io/resource.h"
#include "core/object/class_db.h"
#include "scene/main/instance_placeholder.h"
#include "scene/main/scene_names_internal.h"

Node *Node::duplicate(int p_flags) const {
	if (unlikely(!is_accessible_from_caller_thread())) {
		_report_guard("duplicate", false);
		return nullptr;
	}
	Node *copy = _duplicate(p_flags);
	ERR_FAIL_NULL_V_MSG(copy, nullptr, "Failed to duplicate node.");
	if (p_flags & DUPLICATE_SCRIPTS) {
		_duplicate_scripts(this, copy);
	}
	// After the scripts: script properties exist on the copy by now.
	_duplicate_properties(this, this, copy, p_flags);
	if (p_flags & DUPLICATE_SIGNALS) {
		_duplicate_connections(this, copy);
	}
	return copy;
}

// Instancing from the scene file (DUPLICATE_USE_INSTANTIATION) needs packed
// scenes; until they exist every node is copied by class.
Node *Node::_duplicate(int p_flags) const {
	if (unlikely(!is_accessible_from_caller_thread())) {
		_report_guard("duplicate", false);
		return nullptr;
	}
	Object *obj = ClassDB::instantiate(get_class_name());
	ERR_FAIL_NULL_V(obj, nullptr);
	Node *copy = Object::cast_to<Node>(obj);
	if (!copy) {
		memdelete(obj);
		ERR_FAIL_V_MSG(nullptr, "Parameter \"node\" is null.");
	}
	if (const InstancePlaceholder *placeholder = Object::cast_to<InstancePlaceholder>(this)) {
		Object::cast_to<InstancePlaceholder>(copy)->set_instance_path(placeholder->get_instance_path());
	}
	if (!data.scene_file_path.is_empty()) {
		copy->data.scene_file_path = data.scene_file_path;
		copy->data.editable_instance = data.editable_instance;
	}
	if (!data.name.is_empty()) {
		copy->set_name(data.name);
	}
	if (p_flags & DUPLICATE_GROUPS) {
		for (const KeyValuePair<StringName, GroupData> &kv : data.group_entries) {
			copy->add_to_group(kv.key, kv.value.persistent);
		}
	}
	const int count = get_child_count(false);
	for (int i = 0; i < count; i++) {
		Node *child_copy = get_child(i, false)->_duplicate(p_flags);
		if (!child_copy) {
			memdelete(copy);
			return nullptr;
		}
		copy->add_child(child_copy);
		if (i < copy->get_child_count(false) - 1) {
			copy->move_child(child_copy, i);
		}
	}
	return copy;
}

void Node::_duplicate_scripts(const Node *p_source, Node *p_copy) {
	bool valid = false;
	const Variant script = p_source->get(SCENE_SNAME("script"), &valid);
	if (valid) {
		p_copy->set(SCENE_SNAME("script"), script);
	}
	for (int i = 0; i < p_source->get_child_count(false); i++) {
		Node *copy_child = p_copy->get_child_count(false) > i ? p_copy->get_child(i, false) : nullptr;
		ERR_FAIL_NULL_MSG(copy_child, "Child node disappeared while duplicating.");
		_duplicate_scripts(p_source->get_child(i, false), copy_child);
	}
}

namespace {

// The copy's counterpart of a node inside the copied subtree; the value
// itself for anything else.
Variant remap_to_copy(const Node *p_root, const Node *p_source, Node *p_copy, const Variant &p_value, bool &r_inside) {
	r_inside = false;
	const Node *node = Object::cast_to<Node>(p_value.get_validated_object());
	if (!node || (node != p_root && !p_root->is_ancestor_of(node))) {
		return p_value;
	}
	r_inside = true;
	return p_copy->get_node_or_null(p_source->get_path_to(node));
}

} // namespace

void Node::_duplicate_properties(const Node *p_root, const Node *p_source, Node *p_copy, int p_flags) {
	List<PropertyInfo> properties;
	p_source->get_property_list(&properties);
	for (const List<PropertyInfo>::Element *e = properties.front(); e; e = e->next()) {
		const PropertyInfo &info = e->get();
		if (!(info.usage & PROPERTY_USAGE_STORAGE) && !(p_flags & DUPLICATE_INTERNAL_STATE)) {
			continue;
		}
		if (info.name == SCENE_SNAME("script")) {
			continue;
		}
		Variant value = p_source->get(info.name);
		if (value.get_type() != Variant::OBJECT) {
			value = value.duplicate(true);
		}
		if (info.usage & PROPERTY_USAGE_ALWAYS_DUPLICATE) {
			if (const Resource *res = Object::cast_to<Resource>(value.get_validated_object())) {
				const Ref<Resource> copy_res = res->duplicate();
				p_copy->set(info.name, Variant(copy_res.ptr()));
			}
			continue;
		}
		bool inside = false;
		if (value.get_type() == Variant::OBJECT) {
			value = remap_to_copy(p_root, p_source, p_copy, value, inside);
		} else if (value.get_type() == Variant::ARRAY) {
			Array array = value;
			if (array.get_typed_builtin() == Variant::OBJECT) {
				for (int i = 0; i < array.size(); i++) {
					array[i] = remap_to_copy(p_root, p_source, p_copy, array[i], inside);
				}
			}
		}
		p_copy->set(info.name, value);
	}
	for (int i = 0; i < p_source->get_child_count(false); i++) {
		Node *copy_child = p_copy->get_child_count(false) > i ? p_copy->get_child(i, false) : nullptr;
		ERR_FAIL_NULL_MSG(copy_child, "Child node disappeared while duplicating.");
		_duplicate_properties(p_root, p_source->get_child(i, false), copy_child, p_flags);
	}
}

void Node::_duplicate_connections(const Node *p_source_root, Node *p_copy_root) const {
	if (this != p_source_root && !p_source_root->is_ancestor_of(this)) {
		return;
	}
	LocalVector<const Node *> queue;
	queue.push_back(this);
	for (uint32_t q = 0; q < queue.size(); q++) {
		const Node *x = queue[q];
		for (int i = 0; i < x->get_child_count(true); i++) {
			queue.push_back(x->get_child(i, true));
		}
		List<SignalConnection> connections;
		x->get_all_signal_connections(&connections);
		for (const List<SignalConnection>::Element *e = connections.front(); e; e = e->next()) {
			const SignalConnection &c = e->get();
			if (!(c.flags & CONNECT_PERSIST)) {
				continue;
			}
			Node *x_copy = p_copy_root->get_node(p_source_root->get_path_to(x));
			Node *target = Object::cast_to<Node>(c.callable.get_object());
			if (!target) {
				continue;
			}
			const NodePath path = p_source_root->get_path_to(target);
			if (path.is_empty()) {
				continue;
			}
			Node *target_copy = p_copy_root->get_node_or_null(path);
			if (!target_copy) {
				target_copy = target;
			}
			const StringName method = c.callable.get_method();
			if (!x_copy || method.is_empty()) {
				continue;
			}
			Callable callable(target_copy, method);
			if (x_copy->is_connected(c.signal.get_name(), callable)) {
				continue;
			}
			const int unbound = c.callable.get_unbound_arguments_count();
			if (unbound > 0) {
				callable = callable.unbind(unbound);
			}
			const Array bound = c.callable.get_bound_arguments();
			if (!bound.is_empty()) {
				callable = callable.bindv(bound);
			}
			x_copy->connect(c.signal.get_name(), callable, c.flags);
		}
	}
}
