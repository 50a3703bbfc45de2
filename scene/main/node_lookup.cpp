// Node: searches by name pattern and type, and paths through resources.
#include "scene/main/node.h"

#include "core/object/script_language.h"
#include "core/string/print_string.h"

Node *Node::get_node_and_resource(const NodePath &p_path, Ref<Resource> &r_res, Vector<StringName> &r_leftover, bool p_last_is_property) const {
	if (unlikely(!is_accessible_from_caller_thread())) {
		_report_guard("get_node_and_resource", false);
		return nullptr;
	}
	r_res = Ref<Resource>();
	r_leftover.clear();
	Node *node = get_node_or_null(p_path);
	if (!node) {
		return nullptr;
	}
	const int count = p_path.get_subname_count();
	const int walk = p_last_is_property ? count - 1 : count;
	int i = 0;
	for (; i < walk; i++) {
		bool valid = false;
		const Variant value = r_res.is_valid() ? r_res->get(p_path.get_subname(i), &valid) : node->get(p_path.get_subname(i), &valid);
		if (!valid) {
			return nullptr;
		}
		Resource *res = Object::cast_to<Resource>(value.get_validated_object());
		if (!res) {
			break;
		}
		r_res = Ref<Resource>(res);
	}
	for (; i < count; i++) {
		r_leftover.push_back(p_path.get_subname(i));
	}
	return node;
}

Array Node::_get_node_and_resource_bind(const NodePath &p_path) {
	Ref<Resource> res;
	Vector<StringName> leftover;
	Node *node = get_node_and_resource(p_path, res, leftover, false);
	Array result;
	result.push_back(Variant(node));
	result.push_back(Variant(res.ptr()));
	result.push_back(NodePath(Vector<StringName>(), leftover, false));
	return result;
}

bool Node::has_node_and_resource(const NodePath &p_path) const {
	if (unlikely(!is_accessible_from_caller_thread())) {
		_report_guard("has_node_and_resource", false);
		return false;
	}
	if (!get_node_or_null(p_path)) {
		return false;
	}
	Ref<Resource> res;
	Vector<StringName> leftover;
	return get_node_and_resource(p_path, res, leftover, false) != nullptr;
}

Node *Node::find_child(const String &p_pattern, bool p_recursive, bool p_owned) const {
	if (unlikely(!is_accessible_from_caller_thread())) {
		_report_guard("find_child", false);
		return nullptr;
	}
	ERR_FAIL_COND_V(p_pattern.is_empty(), nullptr);
	_update_children_cache();
	for (uint32_t i = 0; i < data.children_cache.size(); i++) {
		Node *child = data.children_cache[i];
		if (p_owned && !child->data.owner) {
			continue;
		}
		if (String(child->data.name).match(p_pattern)) {
			return child;
		}
		if (p_recursive) {
			if (Node *found = child->find_child(p_pattern, true, p_owned)) {
				return found;
			}
		}
	}
	return nullptr;
}

namespace {

// Whether the node's script, or one of its base scripts, is the global
// class p_type or lives at the path p_type.
bool script_matches(const Node *p_node, const String &p_type) {
	Ref<Script> script = Ref<Script>(Object::cast_to<Script>(p_node->get_script().get_validated_object()));
	const String class_path = ScriptRegistry::has_global_class(p_type) ? ScriptRegistry::get_global_class_path(p_type) : String();
	while (script.is_valid()) {
		const String path = script->get_path();
		if ((!class_path.is_empty() && class_path == path) || p_type == path) {
			return true;
		}
		script = script->get_base_script();
	}
	return false;
}

} // namespace

Array Node::find_children(const String &p_pattern, const String &p_type, bool p_recursive, bool p_owned) const {
	Array found;
	found.set_typed(Variant::OBJECT, Node::get_class_static(), Variant());
	if (unlikely(!is_accessible_from_caller_thread())) {
		_report_guard("find_children", false);
		return found;
	}
	ERR_FAIL_COND_V(p_pattern.is_empty() && p_type.is_empty(), found);
	_update_children_cache();
	for (uint32_t i = 0; i < data.children_cache.size(); i++) {
		Node *child = data.children_cache[i];
		if (p_owned && !child->data.owner) {
			continue;
		}
		if (p_pattern.is_empty() || String(child->data.name).match(p_pattern)) {
			if (p_type.is_empty() || child->is_class(p_type) || script_matches(child, p_type)) {
				found.push_back(child);
			}
		}
		if (p_recursive) {
			found.append_array(child->find_children(p_pattern, p_type, true, p_owned));
		}
	}
	return found;
}

Node *Node::find_parent(const String &p_pattern) const {
	if (unlikely(!is_accessible_from_caller_thread())) {
		_report_guard("find_parent", false);
		return nullptr;
	}
	if (p_pattern.is_empty()) {
		return nullptr;
	}
	for (Node *p = data.parent; p; p = p->data.parent) {
		if (String(p->data.name).match(p_pattern)) {
			return p;
		}
	}
	return nullptr;
}

void Node::_tree_string_walk(const Node *p_root, String &r_out) const {
	r_out += String(p_root->get_path_to(this)) + "\n";
	_update_children_cache();
	for (uint32_t i = 0; i < data.children_cache.size(); i++) {
		data.children_cache[i]->_tree_string_walk(p_root, r_out);
	}
}

String Node::get_tree_string() const {
	String out;
	_tree_string_walk(this, out);
	return out;
}

void Node::_tree_string_pretty_walk(const String &p_prefix, bool p_last, String &r_out) const {
	r_out += p_prefix + (p_last ? String(U" ┖╴") : String(U" ┠╴")) + String(data.name) + "\n";
	const String child_prefix = p_prefix + (p_last ? String("   ") : String(U" ┃ "));
	_update_children_cache();
	for (uint32_t i = 0; i < data.children_cache.size(); i++) {
		data.children_cache[i]->_tree_string_pretty_walk(child_prefix, i + 1 == data.children_cache.size(), r_out);
	}
}

String Node::get_tree_string_pretty() const {
	String out;
	_tree_string_pretty_walk(String(), true, out);
	return out;
}

void Node::print_tree() const {
	print_line(get_tree_string());
}

void Node::print_tree_pretty() const {
	print_line(get_tree_string_pretty());
}
