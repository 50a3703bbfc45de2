// SceneState queries: record fields, paths relative to the scene root, id
// paths, and the lookups that follow the scene this one inherits from.
#include "scene/resources/packed_scene.h"
#include "scene/resources/packed_scene_internal.h"

#include "core/object/class_db.h"
#include "core/variant/variant_glue.h"

using packed_scene_internal::each;

namespace {

bool is_no_parent(int32_t p_ref) {
	return p_ref < 0 || p_ref == SceneState::PARENT_NOT_SAVED;
}

} // namespace

Ref<SceneState> SceneState::get_base_scene_state() const {
	if (base_scene_idx >= 0 && base_scene_idx < variants.size()) {
		const Ref<PackedScene> ps = variants[base_scene_idx];
		if (ps.is_valid()) {
			return ps->get_state();
		}
	}
	return Ref<SceneState>();
}

StringName SceneState::get_node_type(int p_idx) const {
	ERR_FAIL_INDEX_V(p_idx, nodes.size(), StringName());
	if (nodes[p_idx].type == TYPE_INSTANTIATED) {
		return StringName();
	}
	return names[nodes[p_idx].type];
}

StringName SceneState::get_node_name(int p_idx) const {
	ERR_FAIL_INDEX_V(p_idx, nodes.size(), StringName());
	return names[nodes[p_idx].name];
}

int SceneState::get_node_index(int p_idx) const {
	ERR_FAIL_INDEX_V(p_idx, nodes.size(), -1);
	return nodes[p_idx].index;
}

NodePath SceneState::get_node_path(int p_idx, bool p_for_parent) const {
	ERR_FAIL_INDEX_V(p_idx, nodes.size(), NodePath());
	if (is_no_parent(nodes[p_idx].parent)) {
		return p_for_parent ? NodePath() : NodePath(".");
	}
	Vector<StringName> sub_path;
	NodePath base_path;
	int nidx = p_idx;
	// Parents come before their children in valid tables, so the walk ends;
	// the bound guards the tables no check has seen yet.
	for (int steps = 0; steps <= nodes.size(); steps++) {
		const int32_t parent = nodes[nidx].parent;
		if (is_no_parent(parent)) {
			sub_path.insert(0, ".");
			break;
		}
		if (!p_for_parent || nidx != p_idx) {
			sub_path.insert(0, names[nodes[nidx].name]);
		}
		if (parent & FLAG_REF_IS_PATH) {
			base_path = node_paths[parent & FLAG_MASK];
			break;
		}
		nidx = parent & FLAG_MASK;
		ERR_FAIL_INDEX_V(nidx, nodes.size(), NodePath());
	}
	for (int i = base_path.get_name_count() - 1; i >= 0; i--) {
		sub_path.insert(0, base_path.get_name(i));
	}
	if (sub_path.is_empty()) {
		return NodePath(".");
	}
	return NodePath(sub_path, false);
}

NodePath SceneState::get_node_owner_path(int p_idx) const {
	ERR_FAIL_INDEX_V(p_idx, nodes.size(), NodePath());
	const int32_t owner = nodes[p_idx].owner;
	if (is_no_parent(owner)) {
		return NodePath();
	}
	if (owner & FLAG_REF_IS_PATH) {
		return node_paths[owner & FLAG_MASK];
	}
	return get_node_path(owner & FLAG_MASK);
}

Vector<int32_t> SceneState::get_node_parent_id_path(int p_idx) const {
	ERR_FAIL_INDEX_V(p_idx, nodes.size(), Vector<int32_t>());
	const int32_t parent = nodes[p_idx].parent;
	if (!is_no_parent(parent) && (parent & FLAG_REF_IS_PATH) && (parent & FLAG_MASK) < id_paths.size()) {
		return id_paths[parent & FLAG_MASK];
	}
	return Vector<int32_t>();
}

Vector<int32_t> SceneState::get_node_owner_id_path(int p_idx) const {
	ERR_FAIL_INDEX_V(p_idx, nodes.size(), Vector<int32_t>());
	const int32_t owner = nodes[p_idx].owner;
	if (!is_no_parent(owner) && (owner & FLAG_REF_IS_PATH) && (owner & FLAG_MASK) < id_paths.size()) {
		return id_paths[owner & FLAG_MASK];
	}
	return Vector<int32_t>();
}

int32_t SceneState::get_node_id(int p_idx) const {
	// The id table may be shorter than the node table: 0 stands for no id.
	if (p_idx < 0 || p_idx >= node_ids.size()) {
		return 0;
	}
	return node_ids[p_idx];
}

bool SceneState::is_node_instance_placeholder(int p_idx) const {
	ERR_FAIL_INDEX_V(p_idx, nodes.size(), false);
	return nodes[p_idx].instance >= 0 && (nodes[p_idx].instance & FLAG_INSTANCE_IS_PLACEHOLDER);
}

String SceneState::get_node_instance_placeholder(int p_idx) const {
	ERR_FAIL_INDEX_V(p_idx, nodes.size(), String());
	if (is_node_instance_placeholder(p_idx)) {
		return variants[nodes[p_idx].instance & FLAG_MASK];
	}
	return String();
}

Ref<PackedScene> SceneState::get_node_instance(int p_idx) const {
	ERR_FAIL_INDEX_V(p_idx, nodes.size(), Ref<PackedScene>());
	const NodeRecord &n = nodes[p_idx];
	if (n.instance >= 0) {
		if (n.instance & FLAG_INSTANCE_IS_PLACEHOLDER) {
			return Ref<PackedScene>();
		}
		return variants[n.instance & FLAG_MASK];
	}
	if (is_no_parent(n.parent) && base_scene_idx >= 0) {
		return variants[base_scene_idx];
	}
	return Ref<PackedScene>();
}

Vector<StringName> SceneState::get_node_groups(int p_idx) const {
	ERR_FAIL_INDEX_V(p_idx, nodes.size(), Vector<StringName>());
	Vector<StringName> groups;
	for (int32_t g : each(nodes[p_idx].groups)) {
		groups.push_back(names[g]);
	}
	return groups;
}

Vector<String> SceneState::_get_node_groups_bind(int p_idx) const {
	Vector<String> names_out;
	const Vector<StringName> groups = get_node_groups(p_idx);
	for (const StringName &g : each(groups)) {
		names_out.push_back(g);
	}
	return names_out;
}

int SceneState::get_node_property_count(int p_idx) const {
	ERR_FAIL_INDEX_V(p_idx, nodes.size(), -1);
	return nodes[p_idx].properties.size();
}

StringName SceneState::get_node_property_name(int p_idx, int p_prop) const {
	ERR_FAIL_INDEX_V(p_idx, nodes.size(), StringName());
	ERR_FAIL_INDEX_V(p_prop, nodes[p_idx].properties.size(), StringName());
	return names[nodes[p_idx].properties[p_prop].name & PROPERTY_NAME_MASK];
}

Variant SceneState::get_node_property_value(int p_idx, int p_prop) const {
	ERR_FAIL_INDEX_V(p_idx, nodes.size(), Variant());
	ERR_FAIL_INDEX_V(p_prop, nodes[p_idx].properties.size(), Variant());
	return variants[nodes[p_idx].properties[p_prop].value];
}

Vector<String> SceneState::get_node_deferred_nodepath_properties(int p_idx) const {
	Vector<String> ret;
	ERR_FAIL_COND_V(p_idx < 0, ret);
	if (p_idx < nodes.size()) {
		for (const PropertyRecord &p : each(nodes[p_idx].properties)) {
			if (p.name & FLAG_PROPERTY_IS_NODE_PATH) {
				ret.push_back(names[p.name & PROPERTY_NAME_MASK]);
			}
		}
	} else if (const int32_t *mapped = base_scene_node_map.getptr(p_idx)) {
		const Ref<SceneState> base = get_base_scene_state();
		if (base.is_valid()) {
			return base->get_node_deferred_nodepath_properties(*mapped);
		}
	}
	return ret;
}

namespace {

NodePath reference_path(const SceneState *p_state, const Vector<NodePath> &p_paths, int32_t p_ref) {
	if (p_ref & SceneState::FLAG_REF_IS_PATH) {
		return p_paths[p_ref & SceneState::FLAG_MASK];
	}
	return p_state->get_node_path(p_ref & SceneState::FLAG_MASK);
}

Vector<int32_t> reference_id_path(const Vector<Vector<int32_t>> &p_id_paths, int32_t p_ref) {
	if (p_ref >= 0 && (p_ref & SceneState::FLAG_REF_IS_PATH) && (p_ref & SceneState::FLAG_MASK) < p_id_paths.size()) {
		return p_id_paths[p_ref & SceneState::FLAG_MASK];
	}
	return Vector<int32_t>();
}

} // namespace

NodePath SceneState::get_connection_source(int p_idx) const {
	ERR_FAIL_INDEX_V(p_idx, connections.size(), NodePath());
	return reference_path(this, node_paths, connections[p_idx].from);
}

NodePath SceneState::get_connection_target(int p_idx) const {
	ERR_FAIL_INDEX_V(p_idx, connections.size(), NodePath());
	return reference_path(this, node_paths, connections[p_idx].to);
}

Vector<int32_t> SceneState::get_connection_source_id_path(int p_idx) const {
	ERR_FAIL_INDEX_V(p_idx, connections.size(), Vector<int32_t>());
	return reference_id_path(id_paths, connections[p_idx].from);
}

Vector<int32_t> SceneState::get_connection_target_id_path(int p_idx) const {
	ERR_FAIL_INDEX_V(p_idx, connections.size(), Vector<int32_t>());
	return reference_id_path(id_paths, connections[p_idx].to);
}

StringName SceneState::get_connection_signal(int p_idx) const {
	ERR_FAIL_INDEX_V(p_idx, connections.size(), StringName());
	return names[connections[p_idx].signal];
}

StringName SceneState::get_connection_method(int p_idx) const {
	ERR_FAIL_INDEX_V(p_idx, connections.size(), StringName());
	return names[connections[p_idx].method];
}

int SceneState::get_connection_flags(int p_idx) const {
	ERR_FAIL_INDEX_V(p_idx, connections.size(), -1);
	return connections[p_idx].flags;
}

int SceneState::get_connection_unbinds(int p_idx) const {
	ERR_FAIL_INDEX_V(p_idx, connections.size(), -1);
	return connections[p_idx].unbinds;
}

Array SceneState::get_connection_binds(int p_idx) const {
	ERR_FAIL_INDEX_V(p_idx, connections.size(), Array());
	Array binds;
	for (int32_t b : each(connections[p_idx].binds)) {
		binds.push_back(variants[b]);
	}
	return binds;
}

int SceneState::_find_base_scene_node_remap_key(int p_idx) const {
	for (const KeyValuePair<int32_t, int32_t> &e : base_scene_node_map) {
		if (e.value == p_idx) {
			return e.key;
		}
	}
	return -1;
}

int SceneState::find_node_by_path(const NodePath &p_node) const {
	ERR_FAIL_COND_V_MSG(node_path_cache.is_empty(), -1, "This operation requires the node cache to have been built.");
	SceneState *self = const_cast<SceneState *>(this);
	const Ref<SceneState> base = get_base_scene_state();
	if (const int32_t *cached = node_path_cache.getptr(p_node)) {
		const int nid = *cached;
		if (base.is_valid() && !base_scene_node_map.has(nid)) {
			const int base_idx = base->find_node_by_path(p_node);
			if (base_idx != -1) {
				self->base_scene_node_map[nid] = base_idx;
			}
		}
		return nid;
	}
	if (base.is_null()) {
		return -1;
	}
	const int base_idx = base->find_node_by_path(p_node);
	if (base_idx == -1) {
		return -1;
	}
	int key = _find_base_scene_node_remap_key(base_idx);
	if (key == -1) {
		key = nodes.size() + base_scene_node_map.size();
		self->base_scene_node_map[key] = base_idx;
	}
	return key;
}

bool SceneState::is_node_in_group(int p_node, const StringName &p_group) const {
	ERR_FAIL_COND_V(p_node < 0, false);
	if (p_node < nodes.size()) {
		for (int32_t g : each(nodes[p_node].groups)) {
			if (names[g] == p_group) {
				return true;
			}
		}
	}
	if (const int32_t *mapped = base_scene_node_map.getptr(p_node)) {
		const Ref<SceneState> base = get_base_scene_state();
		if (base.is_valid()) {
			return base->is_node_in_group(*mapped, p_group);
		}
	}
	return false;
}

Variant SceneState::get_property_value(int p_node, const StringName &p_property, bool &r_found, bool &r_node_deferred) const {
	r_found = false;
	r_node_deferred = false;
	ERR_FAIL_COND_V(p_node < 0, Variant());
	if (p_node < nodes.size()) {
		for (const PropertyRecord &p : each(nodes[p_node].properties)) {
			if (names[p.name & PROPERTY_NAME_MASK] == p_property) {
				r_found = true;
				r_node_deferred = p.name & FLAG_PROPERTY_IS_NODE_PATH;
				return variants[p.value];
			}
		}
	}
	if (const int32_t *mapped = base_scene_node_map.getptr(p_node)) {
		const Ref<SceneState> base = get_base_scene_state();
		if (base.is_valid()) {
			return base->get_property_value(*mapped, p_property, r_found, r_node_deferred);
		}
	}
	return Variant();
}

bool SceneState::is_connection(int p_node, const StringName &p_signal, int p_to_node, const StringName &p_to_method) const {
	ERR_FAIL_COND_V(p_node < 0, false);
	ERR_FAIL_COND_V(p_to_node < 0, false);
	if (p_node < nodes.size() && p_to_node < nodes.size()) {
		int signal_idx = -1;
		int method_idx = -1;
		for (int i = 0; i < names.size(); i++) {
			if (names[i] == p_signal) {
				signal_idx = i;
			} else if (names[i] == p_to_method) {
				method_idx = i;
			}
		}
		if (signal_idx >= 0 && method_idx >= 0) {
			for (const ConnectionRecord &c : each(connections)) {
				if (c.from == p_node && c.to == p_to_node && c.signal == signal_idx && c.method == method_idx) {
					return true;
				}
			}
		}
	}
	const int32_t *from = base_scene_node_map.getptr(p_node);
	const int32_t *to = base_scene_node_map.getptr(p_to_node);
	if (from && to) {
		const Ref<SceneState> base = get_base_scene_state();
		if (base.is_valid()) {
			return base->is_connection(*from, p_signal, *to, p_to_method);
		}
	}
	return false;
}

bool SceneState::has_connection(const NodePath &p_node_from, const StringName &p_signal, const NodePath &p_node_to, const StringName &p_method, bool p_no_inheritance) {
	Ref<SceneState> ss(this);
	// A bounded walk: a scene whose base chain loops stops here.
	for (int depth = 0; ss.is_valid() && depth < 64; depth++) {
		for (int i = 0; i < ss->connections.size(); i++) {
			if (ss->get_connection_source(i) == p_node_from && ss->get_connection_target(i) == p_node_to && ss->get_connection_signal(i) == p_signal && ss->get_connection_method(i) == p_method) {
				return true;
			}
		}
		if (p_no_inheritance) {
			break;
		}
		ss = ss->get_base_scene_state();
	}
	return false;
}

void SceneState::_bind_methods() {
	const StringName cls = get_class_static();
	ClassDB::bind_method(D_METHOD("get_path"), &SceneState::get_path);
	ClassDB::bind_method(D_METHOD("get_base_scene_state"), &SceneState::get_base_scene_state);
	ClassDB::bind_method(D_METHOD("get_node_count"), &SceneState::get_node_count);
	ClassDB::bind_method(D_METHOD("get_node_type", "idx"), &SceneState::get_node_type);
	ClassDB::bind_method(D_METHOD("get_node_name", "idx"), &SceneState::get_node_name);
	ClassDB::bind_method(D_METHOD("get_node_path", "idx", "for_parent"), &SceneState::get_node_path, false);
	ClassDB::bind_method(D_METHOD("get_node_owner_path", "idx"), &SceneState::get_node_owner_path);
	ClassDB::bind_method(D_METHOD("is_node_instance_placeholder", "idx"), &SceneState::is_node_instance_placeholder);
	ClassDB::bind_method(D_METHOD("get_node_instance_placeholder", "idx"), &SceneState::get_node_instance_placeholder);
	ClassDB::bind_method(D_METHOD("get_node_instance", "idx"), &SceneState::get_node_instance);
	ClassDB::bind_method(D_METHOD("get_node_groups", "idx"), &SceneState::_get_node_groups_bind);
	ClassDB::bind_method(D_METHOD("get_node_index", "idx"), &SceneState::get_node_index);
	ClassDB::bind_method(D_METHOD("get_node_property_count", "idx"), &SceneState::get_node_property_count);
	ClassDB::bind_method(D_METHOD("get_node_property_name", "idx", "prop_idx"), &SceneState::get_node_property_name);
	ClassDB::bind_method(D_METHOD("get_node_property_value", "idx", "prop_idx"), &SceneState::get_node_property_value);
	ClassDB::bind_method(D_METHOD("get_connection_count"), &SceneState::get_connection_count);
	ClassDB::bind_method(D_METHOD("get_connection_source", "idx"), &SceneState::get_connection_source);
	ClassDB::bind_method(D_METHOD("get_connection_signal", "idx"), &SceneState::get_connection_signal);
	ClassDB::bind_method(D_METHOD("get_connection_target", "idx"), &SceneState::get_connection_target);
	ClassDB::bind_method(D_METHOD("get_connection_method", "idx"), &SceneState::get_connection_method);
	ClassDB::bind_method(D_METHOD("get_connection_flags", "idx"), &SceneState::get_connection_flags);
	ClassDB::bind_method(D_METHOD("get_connection_binds", "idx"), &SceneState::get_connection_binds);
	ClassDB::bind_method(D_METHOD("get_connection_unbinds", "idx"), &SceneState::get_connection_unbinds);
	ClassDB::bind_integer_constant(cls, "GenEditState", "GEN_EDIT_STATE_DISABLED", GEN_EDIT_STATE_DISABLED);
	ClassDB::bind_integer_constant(cls, "GenEditState", "GEN_EDIT_STATE_INSTANCE", GEN_EDIT_STATE_INSTANCE);
	ClassDB::bind_integer_constant(cls, "GenEditState", "GEN_EDIT_STATE_MAIN", GEN_EDIT_STATE_MAIN);
	ClassDB::bind_integer_constant(cls, "GenEditState", "GEN_EDIT_STATE_MAIN_INHERITED", GEN_EDIT_STATE_MAIN_INHERITED);
}
