// SceneState::instantiate: the tables back into a detached node tree, and the
// per-scene copies of local-to-scene resources.
#include "scene/resources/packed_scene.h"
#include "scene/resources/packed_scene_internal.h"

#include "core/object/class_db.h"
#include "core/object/script_instance.h"
#include "core/variant/variant_glue.h"
#include "scene/main/instance_placeholder.h"
#include "scene/main/node.h"
#include "scene/main/scene_names_internal.h"

using packed_scene_internal::each;

namespace {

typedef HashMap<Node *, Resource::DuplicateRemapCacheT> LocalResourceMaps;

// Where a value set on node p_node of record p_idx takes its local copies.
Node *local_scene_root(Node *p_node, int p_idx, Node *p_root) {
	if (p_idx == 0 || !p_node->get_scene_file_path().is_empty()) {
		return p_node;
	}
	Node *owner = p_node->get_owner();
	return owner ? owner : p_root;
}

// The copy of p_resource for p_scene_root. A node that came from a
// sub-scene may already hold a local copy of the same class (p_fallback):
// that copy is refilled from the source instead of making another.
Ref<Resource> remap_resource(const Ref<Resource> &p_resource, LocalResourceMaps &r_maps, const Ref<Resource> &p_fallback, Node *p_scene_root, int p_depth = 0) {
	ERR_FAIL_COND_V(p_resource.is_null(), Ref<Resource>());
	Resource::DuplicateRemapCacheT &inner = r_maps[p_scene_root];
	if (const Ref<Resource> *copy = inner.getptr(p_resource)) {
		return *copy;
	}
	bool fallback_free = p_fallback.is_valid() && p_fallback->is_local_to_scene() && p_fallback->get_class_name() == p_resource->get_class_name();
	for (const KeyValuePair<Ref<Resource>, Ref<Resource>> &e : inner) {
		if (!fallback_free) {
			break;
		}
		fallback_free = e.value != p_fallback;
	}
	// Nested local resources are followed a bounded number of levels, so a
	// resource that holds itself cannot recurse without end.
	if (fallback_free && p_depth < 32) {
		p_fallback->reset_state();
		List<PropertyInfo> plist;
		p_resource->get_property_list(&plist);
		for (const List<PropertyInfo>::Element *e = plist.front(); e; e = e->next()) {
			const PropertyInfo &pi = e->get();
			if (!(pi.usage & PROPERTY_USAGE_STORAGE) || pi.name == "resource_path") {
				continue;
			}
			Variant value = p_resource->get(pi.name);
			const Ref<Resource> sub = value;
			if (sub.is_valid() && sub->is_local_to_scene()) {
				const Ref<Resource> sub_fallback = p_fallback->get(pi.name);
				value = Variant(remap_resource(sub, r_maps, sub_fallback, p_fallback->get_local_scene(), p_depth + 1).ptr());
			}
			p_fallback->set(pi.name, value);
		}
		r_maps[p_scene_root][p_resource] = p_fallback;
		return p_fallback;
	}
	const Ref<Resource> copy = p_resource->duplicate_for_local_scene(p_scene_root, inner);
	inner[p_resource] = copy;
	return copy;
}

Variant localize_value(const Variant &p_value, LocalResourceMaps &r_maps, Node *p_scene_root, const Ref<Resource> &p_fallback = Ref<Resource>()) {
	if (p_value.get_type() != Variant::OBJECT) {
		return p_value;
	}
	const Ref<Resource> res = p_value;
	if (res.is_null() || !res->is_local_to_scene()) {
		return p_value;
	}
	return Variant(remap_resource(res, r_maps, p_fallback, p_scene_root).ptr());
}

void localize_array(Array &r_array, LocalResourceMaps &r_maps, Node *p_scene_root) {
	for (int i = 0; i < r_array.size(); i++) {
		if (r_array[i].get_type() == Variant::OBJECT) {
			r_array[i] = localize_value(r_array[i], r_maps, p_scene_root);
		}
	}
}

bool has_local_resource(const Array &p_array) {
	for (int i = 0; i < p_array.size(); i++) {
		const Ref<Resource> res = p_array[i];
		if (res.is_valid() && res->is_local_to_scene()) {
			return true;
		}
	}
	return false;
}

void localize_dictionary(Dictionary &r_dict, LocalResourceMaps &r_maps, Node *p_scene_root) {
	const Array keys = r_dict.keys();
	const Array values = r_dict.values();
	if (!has_local_resource(keys) && !has_local_resource(values)) {
		return;
	}
	Array new_keys = keys.duplicate(true);
	Array new_values = values.duplicate(true);
	localize_array(new_keys, r_maps, p_scene_root);
	localize_array(new_values, r_maps, p_scene_root);
	r_dict.clear();
	for (int i = 0; i < new_keys.size(); i++) {
		r_dict[new_keys[i]] = new_values[i];
	}
}

bool holds_node_references(uint32_t p_builtin, const StringName &p_class) {
	return p_builtin == Variant::OBJECT && ClassDB::is_parent_class(p_class, Node::get_class_static());
}

} // namespace

Node *SceneState::find_node_by_unique_id(Node *p_scene_root, Node *p_start, int32_t p_id) {
	if ((p_start == p_scene_root || p_start->get_owner() == p_scene_root) && p_start->get_scene_unique_id() == p_id) {
		return p_start;
	}
	const int count = p_start->get_child_count(true);
	for (int i = 0; i < count; i++) {
		if (Node *found = find_node_by_unique_id(p_scene_root, p_start->get_child(i, true), p_id)) {
			return found;
		}
	}
	return nullptr;
}

Node *SceneState::_recover_node_path_index(Node *p_base, int p_idx) const {
	if (p_idx >= id_paths.size()) {
		return nullptr;
	}
	const Vector<int32_t> &id_path = id_paths[p_idx & FLAG_MASK];
	Vector<StringName> path_names;
	const SceneState *ss = this;
	Ref<SceneState> hold; // Keeps the state being walked alive.
	for (int i = 0; i < id_path.size(); i++) {
		int idx = ss->node_ids.find(id_path[i]);
		// Base scenes are followed a bounded number of times: a scene that
		// inherits from itself must not loop.
		for (int depth = 0; idx == -1; depth++) {
			if (ss->base_scene_idx < 0 || depth > 64) {
				return nullptr;
			}
			const Ref<PackedScene> base = ss->variants[ss->base_scene_idx];
			if (base.is_null() || base->get_state().is_null()) {
				return nullptr;
			}
			hold = base->get_state();
			ss = hold.ptr();
			idx = ss->node_ids.find(id_path[i]);
		}
		ERR_FAIL_COND_V(idx >= ss->nodes.size(), nullptr);
		const NodePath np = ss->get_node_path(idx);
		for (int j = 0; j < np.get_name_count(); j++) {
			path_names.push_back(np.get_name(j));
		}
		if (i == id_path.size() - 1) {
			break;
		}
		const NodeRecord &nd = ss->nodes[idx];
		ERR_FAIL_COND_V(nd.instance < 0, nullptr);
		ERR_FAIL_COND_V(nd.instance & FLAG_INSTANCE_IS_PLACEHOLDER, nullptr);
		const Ref<PackedScene> sdata = ss->variants[nd.instance & FLAG_MASK];
		ERR_FAIL_COND_V(sdata.is_null(), nullptr);
		hold = sdata->get_state();
		ss = hold.ptr();
	}
	if (path_names.is_empty()) {
		return nullptr;
	}
	return p_base->get_node_or_null(NodePath(path_names, false));
}

namespace {

// Tracks the scenes being instantiated on this thread, so a scene that
// contains itself is refused instead of recursing without end.
thread_local LocalVector<const SceneState *> *instantiating_states = nullptr;

struct InstantiationGuard {
	bool entered = false;
	explicit InstantiationGuard(const SceneState *p_state) {
		if (!instantiating_states) {
			instantiating_states = memnew(LocalVector<const SceneState *>);
		}
		if (instantiating_states->has(p_state)) {
			return;
		}
		instantiating_states->push_back(p_state);
		entered = true;
	}
	~InstantiationGuard() {
		if (!entered) {
			return;
		}
		instantiating_states->resize(instantiating_states->size() - 1);
		if (instantiating_states->is_empty()) {
			memdelete(instantiating_states);
			instantiating_states = nullptr;
		}
	}
};

} // namespace

Node *SceneState::instantiate(GenEditState p_edit_state) const {
	(void)p_edit_state;
	const int nc = nodes.size();
	ERR_FAIL_COND_V_MSG(nc == 0, nullptr, vformat("Failed to instantiate scene state of \"%s\", node count is 0. Make sure the PackedScene resource is valid.", path));
	if (!tables_checked) {
		// States built through the add_* operations are checked once before
		// the first instantiation.
		MutexLock lock(node_ids_mutex);
		ERR_FAIL_COND_V(const_cast<SceneState *>(this)->validate_tables() != OK, nullptr);
	}
	InstantiationGuard guard(this);
	ERR_FAIL_COND_V_MSG(!guard.entered, nullptr, vformat("Scene \"%s\" instances itself.", path));

	LocalVector<Node *> ret_nodes;
	ret_nodes.resize(nc);
	for (int i = 0; i < nc; i++) {
		ret_nodes[i] = nullptr;
	}
	LocalVector<Node *> stray_nodes;
	LocalVector<DeferredNodePathAssignment> deferred;
	LocalResourceMaps local_maps;
	LocalVector<Node *> local_map_order;
	bool recovery_warned = false;

	const StringName *snames = names.ptr();
	const Variant *props = variants.ptr();
	const NodeRecord *nd = nodes.ptr();

	// Frees what this call made when it fails: the root holds everything
	// attached so far, the stray list the rest.
	auto fail = [&]() -> Node * {
		if (ret_nodes[0]) {
			memdelete(ret_nodes[0]);
		}
		for (uint32_t k = 0; k < stray_nodes.size(); k++) {
			memdelete(stray_nodes[k]);
		}
		return nullptr;
	};

	auto resolve = [&](int32_t p_ref) -> Node * {
		if (p_ref & FLAG_REF_IS_PATH) {
			const int path_idx = p_ref & FLAG_MASK;
			Node *found = ret_nodes[0]->get_node_or_null(node_paths[path_idx]);
			if (!found) {
				found = _recover_node_path_index(ret_nodes[0], path_idx);
			}
			return found;
		}
		return ret_nodes[p_ref];
	};

	for (int i = 0; i < nc; i++) {
		const NodeRecord &n = nd[i];
		const StringName &name = snames[n.name];
		Node *parent = nullptr;
		String vanished_parent;

		if (i == 0) {
			if (n.parent != -1) {
				ERR_PRINT(vformat("Invalid scene: root node %s cannot specify a parent node.", name));
				return fail();
			}
			if (n.type == TYPE_INSTANTIATED && base_scene_idx < 0) {
				ERR_PRINT(vformat("Invalid scene: root node %s in an instance, but there's no base scene.", name));
				return fail();
			}
		} else {
			parent = resolve(n.parent);
			if (!parent && (n.parent & FLAG_REF_IS_PATH)) {
				const String path_text = node_paths[n.parent & FLAG_MASK];
				WARN_PRINT(vformat("Parent path '%s' for node '%s' has vanished when instantiating: '%s'.", path_text, name, path));
				vanished_parent = path_text.trim_prefix("./").replace("/", "@");
				parent = ret_nodes[0];
			}
		}

		Node *node = nullptr;
		bool inherited_root = false;
		if (i == 0 && base_scene_idx >= 0) {
			const Ref<PackedScene> sdata = props[base_scene_idx];
			if (sdata.is_null()) {
				ERR_PRINT("Condition \"sdata.is_null()\" is true. Returning: nullptr");
				return fail();
			}
			node = sdata->instantiate(PackedScene::GEN_EDIT_STATE_DISABLED);
			if (!node) {
				ERR_PRINT("Parameter \"node\" is null.");
				return fail();
			}
			inherited_root = true;
		} else if (n.instance >= 0) {
			if (n.instance & FLAG_INSTANCE_IS_PLACEHOLDER) {
				InstancePlaceholder *ip = memnew(InstancePlaceholder);
				ip->set_instance_path(props[n.instance & FLAG_MASK]);
				ip->set_scene_instance_load_placeholder(true);
				node = ip;
			} else {
				const Ref<PackedScene> sdata = props[n.instance & FLAG_MASK];
				if (sdata.is_null()) {
					ERR_PRINT("Scene instance is missing.");
					return fail();
				}
				node = sdata->instantiate(PackedScene::GEN_EDIT_STATE_DISABLED);
				if (!node) {
					ERR_PRINT(vformat("Failed to load scene dependency: \"%s\". Make sure the required scene is valid.", sdata->get_path()));
					return fail();
				}
			}
		} else if (n.type == TYPE_INSTANTIATED) {
			if (!parent) {
				continue;
			}
			Node *const *child = parent->data.child_map.getptr(name);
			node = child ? *child : nullptr;
			if (i < node_ids.size()) {
				const int32_t id = node_ids[i];
				if (node && node->get_scene_unique_id() != id) {
					// The state follows the node it found by name.
					MutexLock lock(node_ids_mutex);
					const_cast<SceneState *>(this)->node_ids.write[i] = node->get_scene_unique_id();
				} else if (!node && id != 0) {
					if (!recovery_warned) {
						WARN_PRINT(vformat("%sA node in the scene this one inherits from has been removed or moved, so a recovery process needs to take place. Please re-save this scene to avoid the cost of this process next time.", path.is_empty() ? String() : path + ": "));
						recovery_warned = true;
					}
					Node *scope = parent;
					while (scope != ret_nodes[0] && scope->get_scene_file_path().is_empty() && scope->get_parent()) {
						scope = scope->get_parent();
					}
					node = find_node_by_unique_id(scope, scope, id);
				}
			}
			if (!node) {
				WARN_PRINT(vformat("Node '%s' was modified from inside an instance, but it has vanished.", String(ret_nodes[0]->get_path_to(parent)) + "/" + String(name)));
				continue;
			}
		} else {
			Object *obj = ClassDB::instantiate(snames[n.type]);
			node = Object::cast_to<Node>(obj);
			if (!node) {
				if (obj) {
					memdelete(obj);
				}
				WARN_PRINT(vformat("Node %s of type %s cannot be created. A placeholder will be created instead.", name, snames[n.type]));
				// Control, Node2D and Node3D substitutes join once those
				// classes exist; until then every substitute is a plain node.
				node = memnew(Node);
			}
		}

		if (i < node_ids.size()) {
			node->set_scene_unique_id(node_ids[i]);
		}

		// Properties.
		for (const PropertyRecord &prop : each(n.properties)) {
			const StringName &pname = snames[prop.name & PROPERTY_NAME_MASK];
			const Variant &stored = props[prop.value];
			if (prop.name & FLAG_PROPERTY_IS_NODE_PATH) {
				if (node->get_scene_instance_load_placeholder()) {
					node->set(pname, stored);
				} else {
					deferred.push_back({ node->get_instance_id(), pname, stored });
				}
				continue;
			}
			if (pname == SCENE_SNAME("script")) {
				List<ScriptInstance::PropertyValue> old_values;
				if (ScriptInstance *si = node->get_script_instance()) {
					si->collect_property_values(old_values);
				}
				node->set_script(stored);
				for (const List<ScriptInstance::PropertyValue>::Element *e = old_values.front(); e; e = e->next()) {
					node->set(e->get().name, e->get().value);
				}
				continue;
			}
			Node *scene_root = local_scene_root(node, i, ret_nodes[0] ? ret_nodes[0] : node);
			if (!local_maps.has(scene_root)) {
				local_map_order.push_back(scene_root);
			}
			Variant value = stored;
			if (value.get_type() == Variant::OBJECT) {
				// A node found in a sub-scene may hold its own copy already.
				const Ref<Resource> fallback = n.type == TYPE_INSTANTIATED ? Ref<Resource>(node->get(pname)) : Ref<Resource>();
				value = localize_value(value, local_maps, scene_root, fallback);
			} else if (inherited_root) {
				value = value.duplicate(true);
			}
			if (value.get_type() == Variant::ARRAY) {
				bool valid = false;
				const Variant current = node->get(pname, &valid);
				Array stored_array = value;
				Array copy;
				if (valid && current.get_type() == Variant::ARRAY && !Array(current).is_same_typed(stored_array)) {
					const Array cur = current;
					copy = Array(stored_array, cur.get_typed_builtin(), cur.get_typed_class_name(), cur.get_typed_script());
				} else {
					copy = stored_array.duplicate(false);
				}
				localize_array(copy, local_maps, scene_root);
				value = copy;
			} else if (value.get_type() == Variant::DICTIONARY) {
				Dictionary copy = Dictionary(value).duplicate(false);
				localize_dictionary(copy, local_maps, scene_root);
				value = copy;
			}
			node->set(pname, value);
		}

		for (int32_t g : each(n.groups)) {
			node->add_to_group(snames[g], true);
		}

		if (n.instance >= 0 || n.type != TYPE_INSTANTIATED || i == 0) {
			if (i == 0) {
				node->set_name(name);
			} else if (parent) {
				node->set_name(name);
				parent->add_child(node);
				if (node->get_parent() != parent) {
					// Refused (a name the tree cannot take): keep it to free.
					stray_nodes.push_back(node);
				} else if (n.index >= 0 && n.index < parent->get_child_count(true) - 1) {
					parent->move_child(node, n.index);
				}
			} else {
				stray_nodes.push_back(node);
			}
		}

		if (!vanished_parent.is_empty()) {
			node->set_name(vanished_parent + "#" + String(node->get_name()));
		}

		if (n.owner >= 0 && ret_nodes[0]) {
			if (Node *owner = resolve(n.owner)) {
				if (owner != node && owner->is_ancestor_of(node)) {
					node->_set_owner_nocheck(owner);
					if (node->is_unique_name_in_owner()) {
						node->_acquire_unique_name_in_owner();
					}
				}
			}
		}

		node->remove_meta("_edit_pinned_properties_");
		ret_nodes[i] = node;
	}

	for (uint32_t d = 0; d < deferred.size(); d++) {
		const DeferredNodePathAssignment &dnp = deferred[d];
		Node *base = Object::cast_to<Node>(ObjectDB::get_instance(dnp.base));
		ERR_CONTINUE_MSG(!base, vformat("Failed to set deferred property '%s' as the base node disappeared.", dnp.property));
		if (dnp.value.get_type() == Variant::ARRAY) {
			bool valid = false;
			const Array current = base->get(dnp.property, &valid);
			ERR_CONTINUE_MSG(!valid, vformat("Failed to get property '%s' from node '%s'.", dnp.property, base->get_name()));
			const Array stored = dnp.value;
			Array copy = current.duplicate(false);
			copy.resize(stored.size());
			for (int k = 0; k < stored.size(); k++) {
				copy[k] = base->get_node_or_null(stored[k]);
			}
			base->set(dnp.property, copy);
		} else if (dnp.value.get_type() == Variant::DICTIONARY) {
			bool valid = false;
			const Dictionary current = base->get(dnp.property, &valid);
			ERR_CONTINUE_MSG(!valid, vformat("Failed to get property '%s' from node '%s'.", dnp.property, base->get_name()));
			Dictionary copy = current.duplicate(false);
			const bool keys_are_nodes = holds_node_references(current.get_typed_key_builtin(), current.get_typed_key_class_name());
			const bool values_are_nodes = holds_node_references(current.get_typed_value_builtin(), current.get_typed_value_class_name());
			const Dictionary stored = dnp.value;
			for (const KeyValuePair<Variant, Variant> &kv : stored) {
				const Variant key = keys_are_nodes ? Variant(base->get_node_or_null(kv.key)) : kv.key;
				const Variant value = values_are_nodes ? Variant(base->get_node_or_null(kv.value)) : kv.value;
				copy[key] = value;
			}
			base->set(dnp.property, copy);
		} else {
			base->set(dnp.property, base->get_node_or_null(dnp.value));
		}
	}

	for (uint32_t k = 0; k < local_map_order.size(); k++) {
		for (KeyValuePair<Ref<Resource>, Ref<Resource>> &e : local_maps[local_map_order[k]]) {
			if (e.value.is_valid()) {
				e.value->setup_local_to_scene();
			}
		}
	}

	for (const ConnectionRecord &c : each(connections)) {
		Node *cfrom = resolve(c.from);
		Node *cto = resolve(c.to);
		if (!cfrom || !cto) {
			continue;
		}
		Callable callable(cto, snames[c.method]);
		if (!c.binds.is_empty()) {
			Array binds;
			for (int32_t b : each(c.binds)) {
				binds.push_back(props[b]);
			}
			callable = callable.bindv(binds);
		}
		if (c.unbinds > 0) {
			callable = callable.unbind(c.unbinds);
		}
		cfrom->connect(snames[c.signal], callable, uint32_t(c.flags) | Object::CONNECT_PERSIST | CONNECT_FROM_INSTANCE);
	}

	for (uint32_t k = 0; k < stray_nodes.size(); k++) {
		memdelete(stray_nodes[k]);
	}

	for (const NodePath &ep : each(editable_instances)) {
		if (Node *ei = ret_nodes[0]->get_node_or_null(ep)) {
			ret_nodes[0]->set_editable_instance(ei, true);
		}
	}
	return ret_nodes[0];
}
