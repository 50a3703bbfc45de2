// Node: duplication of a node and its subtree.
#include "scene/main/node.h"

#include "core/io/resource.h"
#include "core/io/resource_loader.h"
#include "core/object/class_db.h"
#include "scene/resources/packed_scene.h"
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

// The copy's own node: an instance of the source's scene file when asked
// and the source has one (r_instantiated), else a new object of its class.
static Node *create_copy_of(const Node *p_source, int p_flags, bool &r_instantiated) {
	r_instantiated = false;
	if (const InstancePlaceholder *placeholder = Object::cast_to<InstancePlaceholder>(p_source)) {
		InstancePlaceholder *copy = memnew(InstancePlaceholder);
		copy->set_instance_path(placeholder->get_instance_path());
		return copy;
	}
	if ((p_flags & Node::DUPLICATE_USE_INSTANTIATION) && !p_source->get_scene_file_path().is_empty()) {
		const Ref<PackedScene> res = ResourceLoader::load(p_source->get_scene_file_path());
		ERR_FAIL_COND_V(res.is_null(), nullptr);
		Node *node = res->instantiate(PackedScene::GEN_EDIT_STATE_DISABLED);
		ERR_FAIL_NULL_V(node, nullptr);
		node->set_scene_instance_load_placeholder(p_source->get_scene_instance_load_placeholder());
		r_instantiated = true;
		return node;
	}
	Object *obj = ClassDB::instantiate(p_source->get_class_name());
	ERR_FAIL_NULL_V(obj, nullptr);
	Node *node = Object::cast_to<Node>(obj);
	if (!node) {
		memdelete(obj);
		ERR_FAIL_V_MSG(nullptr, "Parameter \"node\" is null.");
	}
	return node;
}

// Adds p_child to p_parent at p_index among its ordinary children (at the
// end when that is where it lands anyway).
static void add_copied_child(Node *p_parent, Node *p_child, int p_index) {
	p_parent->add_child(p_child);
	if (p_index < p_parent->get_child_count(false) - 1) {
		p_parent->move_child(p_child, p_index);
	}
}

Node *Node::_duplicate(int p_flags) const {
	if (unlikely(!is_accessible_from_caller_thread())) {
		_report_guard("duplicate", false);
		return nullptr;
	}
	bool instantiated = false;
	Node *copy = create_copy_of(this, p_flags, instantiated);
	if (!copy) {
		return nullptr;
	}
	if (!data.scene_file_path.is_empty()) {
		copy->data.scene_file_path = data.scene_file_path;
		copy->data.editable_instance = data.editable_instance;
	}

	// What the instantiation made already is not copied again; nodes added
	// below instanced nodes afterwards (hidden roots) are copied on their own.
	LocalVector<const Node *> hidden_roots;
	if (instantiated) {
		LocalVector<const Node *> instance_roots;
		instance_roots.push_back(this);
		LocalVector<const Node *> work;
		work.push_back(this);
		for (uint32_t w = 0; w < work.size(); w++) {
			const Node *walked = work[w];
			for (int i = 0; i < walked->get_child_count(false); i++) {
				const Node *child = walked->get_child(i, false);
				if (instance_roots.has(child->get_owner())) {
					work.push_back(child);
					if (!child->get_scene_file_path().is_empty()) {
						instance_roots.push_back(child);
					}
				} else if (child->get_parent() && child->get_parent() != this && child->get_owner() != child->get_parent()) {
					hidden_roots.push_back(child);
				}
			}
		}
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
		const Node *child = get_child(i, false);
		if (instantiated && child->get_owner() == this) {
			continue;
		}
		Node *child_copy = child->_duplicate(p_flags);
		if (!child_copy) {
			memdelete(copy);
			return nullptr;
		}
		add_copied_child(copy, child_copy, i);
	}
	for (uint32_t h = 0; h < hidden_roots.size(); h++) {
		const Node *hidden = hidden_roots[h];
		Node *parent = copy->get_node(get_path_to(hidden->get_parent()));
		if (!parent) {
			memdelete(copy);
			return nullptr;
		}
		Node *hidden_copy = hidden->_duplicate(p_flags);
		if (!hidden_copy) {
			memdelete(copy);
			return nullptr;
		}
		add_copied_child(parent, hidden_copy, hidden->get_index(false));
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
