// SceneState::pack: a live node tree into the flat tables. Names and values
// are interned through hash maps so each distinct one is stored once;
// connections are stored in a fixed order (signal name, then the target's
// path, method and flags), so packing the same tree twice gives the same
// tables.
#include "scene/resources/packed_scene.h"
#include "scene/resources/packed_scene_internal.h"

#include "core/io/resource_loader.h"
#include "core/io/resource_uid.h"
#include "core/math/math_funcs.h"
#include "core/object/class_db.h"
#include "core/templates/sort_array.h"
#include "core/variant/callable_bind.h"
#include "core/variant/variant_glue.h"
#include "scene/main/missing_node.h"
#include "scene/main/node.h"
#include "scene/property_utils.h"

namespace {

int32_t name_index(const StringName &p_name, HashMap<StringName, int32_t> &r_map) {
	if (const int32_t *idx = r_map.getptr(p_name)) {
		return *idx;
	}
	const int32_t idx = r_map.size();
	r_map.insert(p_name, idx);
	return idx;
}

int32_t value_index(const Variant &p_value, SceneState::PackValueMap &r_map) {
	if (const int32_t *idx = r_map.getptr(p_value)) {
		return *idx;
	}
	const int32_t idx = r_map.size();
	r_map.insert(p_value, idx);
	return idx;
}

int32_t path_index(Node *p_node, HashMap<Node *, int32_t> &r_map) {
	if (const int32_t *idx = r_map.getptr(p_node)) {
		return *idx;
	}
	const int32_t idx = r_map.size();
	r_map.insert(p_node, idx);
	return idx;
}

// "type/hint:..." → type and hint of the part before the first ':'.
void parse_type_hint(const String &p_part, int &r_type, int &r_hint) {
	r_hint = PROPERTY_HINT_NONE;
	String type_text = p_part;
	if (p_part.contains("/")) {
		r_hint = p_part.get_slicec('/', 1).to_int();
		type_text = p_part.get_slicec('/', 0);
	}
	r_type = type_text.to_int();
}

bool is_node_typed(int p_type, int p_hint) {
	return p_type == Variant::OBJECT && p_hint == PROPERTY_HINT_NODE_TYPE;
}

Variant node_to_path(const Node *p_from, const Variant &p_value) {
	if (const Node *n = Object::cast_to<Node>(p_value.get_validated_object())) {
		return p_from->get_path_to(n);
	}
	return p_value;
}

Node *common_ancestor(Node *p_a, Node *p_b) {
	for (Node *a = p_a; a; a = a->get_parent()) {
		if (a == p_b || a->is_ancestor_of(p_b)) {
			return a;
		}
	}
	return nullptr;
}

int32_t new_unique_id(const HashSet<int32_t> &p_taken) {
	for (;;) {
		ResourceUID *uids = ResourceUID::get_singleton();
		const int64_t raw = uids ? int64_t(uids->create_id()) : int64_t(Math::rand());
		int32_t id = int32_t(raw & 0x7FFFFFFF);
		if (id == 0) {
			id = 1;
		}
		if (!p_taken.has(id)) {
			return id;
		}
	}
}

} // namespace

bool SceneState::_array_has_local_resource(const Array &p_array) {
	for (int64_t i = 0; i < p_array.size(); i++) {
		const Ref<Resource> res = p_array[i];
		if (res.is_valid() && res->is_local_to_scene()) {
			return true;
		}
	}
	return false;
}

Array SceneState::_sanitize_pinned_properties(const Node *p_node) const {
	Array pinned = p_node->get_meta("_edit_pinned_properties_", Array());
	if (pinned.is_empty()) {
		return pinned;
	}
	HashSet<StringName> storable;
	List<PropertyInfo> plist;
	p_node->get_property_list(&plist);
	for (const List<PropertyInfo>::Element *e = plist.front(); e; e = e->next()) {
		if (e->get().usage & PROPERTY_USAGE_STORAGE) {
			storable.insert(e->get().name);
		}
	}
	for (int64_t i = 0; i < pinned.size();) {
		if (storable.has(StringName(pinned[i]))) {
			i++;
		} else {
			pinned.remove_at(i);
		}
	}
	if (pinned.is_empty()) {
		const_cast<Node *>(p_node)->remove_meta("_edit_pinned_properties_");
	}
	return pinned;
}

Error SceneState::pack(Node *p_scene) {
	ERR_FAIL_NULL_V(p_scene, ERR_INVALID_PARAMETER);
	clear();

	HashMap<StringName, int32_t> name_map;
	PackValueMap variant_map;
	HashMap<Node *, int32_t> node_map;
	HashMap<Node *, int32_t> nodepath_map;
	HashSet<int32_t> saved_ids;

	const Ref<SceneState> inherited = p_scene->get_scene_inherited_state();
	if (inherited.is_valid()) {
		const Ref<PackedScene> base = ResourceLoader::load(inherited->get_path(), "", ResourceFormatLoader::CACHE_MODE_REUSE);
		if (base.is_valid()) {
			base_scene_idx = value_index(Variant(base.ptr()), variant_map);
		}
	}

	Error err = _parse_node(p_scene, p_scene, -1, name_map, variant_map, node_map, nodepath_map, saved_ids);
	if (err != OK) {
		clear();
		ERR_FAIL_V(err);
	}
	err = _parse_connections(p_scene, p_scene, name_map, variant_map, node_map, nodepath_map);
	if (err != OK) {
		clear();
		ERR_FAIL_V(err);
	}

	names.resize(name_map.size());
	for (const KeyValuePair<StringName, int32_t> &e : name_map) {
		names.write[e.value] = e.key;
	}
	variants.resize(variant_map.size());
	for (const KeyValuePair<Variant, int32_t> &e : variant_map) {
		variants.write[e.value] = e.key;
	}

	node_paths.resize(nodepath_map.size());
	id_paths.resize(nodepath_map.size());
	for (const KeyValuePair<Node *, int32_t> &e : nodepath_map) {
		node_paths.write[e.value] = p_scene->get_path_to(e.key);
		Vector<int32_t> id_path;
		bool complete = false;
		for (Node *n = e.key; n;) {
			const int32_t id = n->get_scene_unique_id();
			if (id == 0) {
				break;
			}
			id_path.push_back(id);
			n = n->get_owner();
			if (n == p_scene) {
				complete = true;
				break;
			}
		}
		if (complete) {
			id_path.reverse();
		} else {
			id_path.clear();
		}
		id_paths.write[e.value] = id_path;
	}
	tables_checked = true;
	return OK;
}

Error SceneState::_parse_node(Node *p_owner, Node *p_node, int p_parent_idx, HashMap<StringName, int32_t> &name_map, PackValueMap &variant_map, HashMap<Node *, int32_t> &node_map, HashMap<Node *, int32_t> &nodepath_map, HashSet<int32_t> &r_saved_ids) {
	Node *owner = p_node->get_owner();
	if (p_node != p_owner && owner != p_owner && !p_owner->is_editable_instance(owner)) {
		return OK;
	}

	bool is_editable_instance = false;
	if (p_node != p_owner && !p_node->get_scene_file_path().is_empty() && p_owner->is_editable_instance(p_node)) {
		editable_instances.push_back(p_owner->get_path_to(p_node));
		is_editable_instance = true;
	} else if (owner && p_owner->is_ancestor_of(owner) && p_owner->is_editable_instance(owner)) {
		is_editable_instance = true;
	}

	NodeRecord nd;
	nd.name = name_index(p_node->get_name(), name_map);
	nd.instance = -1;
	const bool parent_owned = p_node->get_parent() == p_owner || (p_node->get_parent() && p_node->get_parent()->get_owner() == p_owner);
	if (p_node == p_owner || (p_owner->get_scene_inherited_state().is_null() && owner == p_owner && parent_owned)) {
		nd.index = -1;
	} else {
		nd.index = p_node->get_index(true);
	}

	bool instantiated_by_owner = true;
	const Vector<PropertyUtils::SceneStateNode> states_stack = PropertyUtils::build_states_stack(p_node, p_owner, &instantiated_by_owner);

	if (!p_node->get_scene_file_path().is_empty() && owner == p_owner && instantiated_by_owner) {
		if (p_node->get_scene_instance_load_placeholder()) {
			nd.instance = value_index(p_node->get_scene_file_path(), variant_map) | FLAG_INSTANCE_IS_PLACEHOLDER;
		} else {
			const Ref<PackedScene> instance = ResourceLoader::load(p_node->get_scene_file_path(), "", ResourceFormatLoader::CACHE_MODE_REUSE);
			if (instance.is_null()) {
				return ERR_CANT_OPEN;
			}
			nd.instance = value_index(Variant(instance.ptr()), variant_map);
		}
	}

	// Properties.
	const Array pinned = _sanitize_pinned_properties(p_node);
	const Dictionary missing_resources = p_node->get_meta("_missing_resources", Dictionary());
	List<PropertyInfo> plist;
	p_node->get_property_list(&plist);
	for (const List<PropertyInfo>::Element *e = plist.front(); e; e = e->next()) {
		const PropertyInfo &pi = e->get();
		if (!(pi.usage & PROPERTY_USAGE_STORAGE) && !missing_resources.has(pi.name)) {
			continue;
		}
		if (pi.name == "metadata/_missing_resources") {
			continue;
		}
		if (!states_stack.is_empty() && (pi.usage & PROPERTY_USAGE_NO_INSTANCE_STATE)) {
			continue;
		}
		const StringName name = pi.name;
		Variant value = p_node->get(name);
		bool use_deferred_node_path_bit = false;

		if (pi.type == Variant::OBJECT && pi.hint == PROPERTY_HINT_NODE_TYPE) {
			if (value.get_type() == Variant::OBJECT) {
				use_deferred_node_path_bit = true;
				value = node_to_path(p_node, value);
				if (value.get_type() != Variant::NODE_PATH) {
					continue;
				}
			} else if (value.get_type() != Variant::NODE_PATH) {
				continue;
			}
		} else if (pi.type == Variant::OBJECT && missing_resources.has(name)) {
			const Ref<Resource> res = value;
			if (res.is_null()) {
				value = missing_resources[name];
			}
		} else if (pi.type == Variant::ARRAY && pi.hint == PROPERTY_HINT_TYPE_STRING) {
			const int colon = pi.hint_string.find(":");
			if (colon >= 0) {
				int type = 0;
				int hint = 0;
				parse_type_hint(pi.hint_string.substr(0, colon), type, hint);
				if (is_node_typed(type, hint)) {
					const Array current = value;
					Array paths;
					for (int64_t k = 0; k < current.size(); k++) {
						paths.push_back(node_to_path(p_node, current[k]));
					}
					value = paths;
					use_deferred_node_path_bit = true;
				}
			}
		} else if (pi.type == Variant::DICTIONARY && pi.hint == PROPERTY_HINT_TYPE_STRING) {
			const int semicolon = pi.hint_string.find(";");
			if (semicolon >= 0) {
				int key_type = 0;
				int key_hint = 0;
				int value_type = 0;
				int value_hint = 0;
				parse_type_hint(pi.hint_string.get_slicec(':', 0), key_type, key_hint);
				parse_type_hint(pi.hint_string.substr(semicolon + 1).get_slicec(':', 0), value_type, value_hint);
				const bool keys_nodes = is_node_typed(key_type, key_hint);
				const bool values_nodes = is_node_typed(value_type, value_hint);
				if (keys_nodes || values_nodes) {
					const Dictionary current = value;
					Dictionary paths;
					for (const KeyValuePair<Variant, Variant> &kv : current) {
						paths[keys_nodes ? node_to_path(p_node, kv.key) : kv.key] = values_nodes ? node_to_path(p_node, kv.value) : kv.value;
					}
					value = paths;
					use_deferred_node_path_bit = true;
				}
			}
		}

		if (!pinned.has(String(name))) {
			bool valid = false;
			const Variant default_value = PropertyUtils::get_property_default_value(p_node, name, &valid, &states_stack, true);
			if (valid && !PropertyUtils::values_differ(p_node, value, default_value)) {
				bool keep = false;
				if (value.get_type() == Variant::ARRAY) {
					keep = _array_has_local_resource(value);
				} else if (value.get_type() == Variant::DICTIONARY) {
					const Dictionary dict = value;
					keep = _array_has_local_resource(dict.values()) || _array_has_local_resource(dict.keys());
				}
				if (!keep) {
					continue;
				}
			}
		}

		PropertyRecord prop;
		prop.name = name_index(name, name_map);
		if (use_deferred_node_path_bit) {
			prop.name |= FLAG_PROPERTY_IS_NODE_PATH;
		}
		prop.value = value_index(value, variant_map);
		nd.properties.push_back(prop);
	}

	// Groups.
	for (const KeyValuePair<StringName, Node::GroupData> &g : p_node->get_group_entries()) {
		if (!g.value.persistent) {
			continue;
		}
		bool skip = false;
		for (int i = 0; i < states_stack.size() && !skip; i++) {
			skip = states_stack[i].state->is_node_in_group(states_stack[i].node, g.key);
		}
		if (!skip) {
			nd.groups.push_back(name_index(g.key, name_map));
		}
	}

	if (p_node == p_owner) {
		nd.owner = -1;
	} else {
		nd.owner = owner == p_owner ? 0 : -1;
	}

	if (states_stack.is_empty() && !is_editable_instance) {
		const MissingNode *missing = Object::cast_to<MissingNode>(p_node);
		nd.type = name_index(missing ? StringName(missing->get_original_class()) : p_node->get_class_name(), name_map);
	} else {
		nd.type = TYPE_INSTANTIATED;
	}

	const bool owned_and_new = p_node == p_owner || (owner == p_owner && instantiated_by_owner);
	const bool save_node = owned_and_new || !nd.properties.is_empty() || !nd.groups.is_empty();

	int parent_for_children = PARENT_NOT_SAVED;
	if (save_node) {
		const int idx = nodes.size();
		node_map[p_node] = idx;
		if (p_parent_idx == PARENT_NOT_SAVED) {
			nd.parent = path_index(p_node->get_parent(), nodepath_map) | FLAG_REF_IS_PATH;
		} else {
			nd.parent = p_parent_idx;
		}
		int32_t id = p_node->get_scene_unique_id();
		if (owned_and_new && (id == 0 || r_saved_ids.has(id))) {
			id = new_unique_id(r_saved_ids);
			p_node->set_scene_unique_id(id);
		}
		r_saved_ids.insert(id);
		node_ids.push_back(id);
		nodes.push_back(nd);
		parent_for_children = idx;
	}

	const int child_count = p_node->get_child_count(true);
	for (int i = 0; i < child_count; i++) {
		const Error err = _parse_node(p_owner, p_node->get_child(i, true), parent_for_children, name_map, variant_map, node_map, nodepath_map, r_saved_ids);
		if (err != OK) {
			return err;
		}
	}
	return OK;
}

namespace {

struct PackedConnection {
	String target_path;
	StringName method;
	uint32_t flags = 0;
	Node *target = nullptr;
	Callable base;
	Vector<Variant> binds;
	int unbinds = 0;

	bool operator<(const PackedConnection &p_other) const {
		if (target_path != p_other.target_path) {
			return target_path < p_other.target_path;
		}
		if (method != p_other.method) {
			return String(method) < String(p_other.method);
		}
		if (flags != p_other.flags) {
			return flags < p_other.flags;
		}
		return binds.size() < p_other.binds.size();
	}
};

struct SignalNameOrder {
	bool operator()(const MethodInfo &p_a, const MethodInfo &p_b) const {
		if (p_a.id != p_b.id) {
			return p_a.id < p_b.id;
		}
		return String(p_a.name) < String(p_b.name);
	}
};

} // namespace

Error SceneState::_parse_connections(Node *p_owner, Node *p_node, HashMap<StringName, int32_t> &name_map, PackValueMap &variant_map, HashMap<Node *, int32_t> &node_map, HashMap<Node *, int32_t> &nodepath_map) {
	Node *owner = p_node->get_owner();
	if (p_node != p_owner && owner && owner != p_owner && !p_owner->is_editable_instance(owner)) {
		return OK;
	}

	List<MethodInfo> signal_list;
	p_node->get_signal_list(&signal_list);
	LocalVector<MethodInfo> signals;
	for (const List<MethodInfo>::Element *e = signal_list.front(); e; e = e->next()) {
		signals.push_back(e->get());
	}
	SortArray<MethodInfo, SignalNameOrder> signal_sort;
	signal_sort.sort(signals.ptr(), signals.size());

	for (uint32_t s = 0; s < signals.size(); s++) {
		const StringName signal_name = signals[s].name;
		List<Object::SignalConnection> conns;
		p_node->get_signal_connection_list(signal_name, &conns);
		LocalVector<PackedConnection> packed;
		for (const List<Object::SignalConnection>::Element *e = conns.front(); e; e = e->next()) {
			const Object::SignalConnection &c = e->get();
			if (!(c.flags & Object::CONNECT_PERSIST)) {
				continue;
			}
			Node *target = Object::cast_to<Node>(c.callable.get_object());
			if (!target) {
				continue;
			}
			PackedConnection pc;
			pc.target = target;
			pc.flags = c.flags & ~uint32_t(CONNECT_FROM_INSTANCE);
			if (c.callable.is_custom()) {
				const CallableCustom *custom = c.callable.get_custom();
				if (const CallableCustomBind *bind = dynamic_cast<const CallableCustomBind *>(custom)) {
					pc.binds = bind->get_binds();
					pc.unbinds = bind->get_unbound_arguments_count();
					pc.base = bind->get_callable();
				} else if (const CallableCustomUnbind *unbind = dynamic_cast<const CallableCustomUnbind *>(custom)) {
					Vector<Variant> inner_binds;
					unbind->get_callable().collect_bound_arguments(inner_binds);
					pc.binds = inner_binds;
					pc.unbinds = unbind->get_unbinds();
					pc.base = unbind->get_callable();
				}
			} else {
				pc.base = c.callable;
			}
			pc.method = pc.base.is_null() ? StringName() : pc.base.get_method();

			Node *common_parent = common_ancestor(target, p_node);
			ERR_CONTINUE(!common_parent);
			if (common_parent != p_owner && common_parent->get_scene_file_path().is_empty()) {
				common_parent = common_parent->get_owner();
			}
			bool exists = false;
			for (Node *n = common_parent; n && !exists; n = n->get_owner()) {
				const Ref<SceneState> ps = n == p_owner ? Ref<SceneState>(n->get_scene_inherited_state()) : Ref<SceneState>(n->get_scene_instance_state());
				if (ps.is_valid()) {
					exists = ps->has_connection(n->get_path_to(p_node), signal_name, n->get_path_to(target), pc.method);
				}
				if (n == p_owner) {
					break;
				}
			}
			for (Node *n = p_node; n && !exists;) {
				Ref<SceneState> ps;
				const bool last = n == p_owner;
				if (last) {
					ps = n->get_scene_inherited_state();
				} else if (!n->get_scene_file_path().is_empty()) {
					ps = n->get_scene_instance_state();
				}
				if (ps.is_valid()) {
					const int from_node = ps->find_node_by_path(n->get_path_to(p_node));
					const int to_node = ps->find_node_by_path(n->get_path_to(target));
					if (from_node >= 0 && to_node >= 0) {
						exists = ps->is_connection(from_node, signal_name, to_node, pc.method);
					}
				}
				if (last) {
					break;
				}
				n = n->get_owner();
			}
			if (exists) {
				continue;
			}
			pc.target_path = p_owner->get_path_to(target);
			packed.push_back(pc);
		}
		// Connection lists come in object-identity order; sort them by
		// what is saved so two saves of one tree agree.
		packed.sort();

		for (uint32_t k = 0; k < packed.size(); k++) {
			const PackedConnection &pc = packed[k];
			ConnectionRecord cd;
			if (const int32_t *idx = node_map.getptr(p_node)) {
				cd.from = *idx;
			} else {
				cd.from = path_index(p_node, nodepath_map) | FLAG_REF_IS_PATH;
			}
			if (const int32_t *idx = node_map.getptr(pc.target)) {
				cd.to = *idx;
			} else {
				cd.to = path_index(pc.target, nodepath_map) | FLAG_REF_IS_PATH;
			}
			cd.method = name_index(pc.method, name_map);
			cd.signal = name_index(signal_name, name_map);
			cd.flags = int32_t(pc.flags);
			cd.unbinds = pc.unbinds;
			for (int b = 0; b < pc.binds.size(); b++) {
				cd.binds.push_back(value_index(pc.binds[b], variant_map));
			}
			connections.push_back(cd);
		}
	}

	const int child_count = p_node->get_child_count(true);
	for (int i = 0; i < child_count; i++) {
		const Error err = _parse_connections(p_owner, p_node->get_child(i, true), name_map, variant_map, node_map, nodepath_map);
		if (err != OK) {
			return err;
		}
	}
	return OK;
}
