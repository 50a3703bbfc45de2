#include "scene/debugger/remote_snapshots.h"

#include "core/io/marshalls.h"
#include "core/io/resource.h"
#include "core/object/script_instance.h"
#include "core/object/script_language.h"
#include "core/templates/hash_set.h"
#include "scene/main/node.h"

namespace {

// The script behind an object's instance (placeholders hold theirs too).
Ref<Script> instance_script(const Object *p_obj) {
	ScriptInstance *si = p_obj->get_script_instance();
	return si ? si->get_script() : Ref<Script>();
}

// A boolean answer of a method taking no argument; false when the node has
// no such method or the call fails or answers something else.
bool call_bool(Node *p_node, const StringName &p_method, bool &r_value) {
	if (!p_node->has_method(p_method)) {
		return false;
	}
	Callable::CallError ce;
	const Variant ret = p_node->callp(p_method, nullptr, 0, ce);
	if (ce.error != Callable::CallError::CALL_OK || ret.get_type() != Variant::BOOL) {
		return false;
	}
	r_value = ret;
	return true;
}

uint8_t view_flags_of(Node *p_node) {
	const StringName is_visible = "is_visible";
	const StringName is_visible_in_tree = "is_visible_in_tree";
	if (!p_node->has_method(is_visible)) {
		return 0;
	}
	uint8_t flags = 0;
	bool value = false;
	if (call_bool(p_node, is_visible, value)) {
		flags = RemoteTreeNode::VIEW_HAS_VISIBLE_METHOD | (value ? RemoteTreeNode::VIEW_VISIBLE : 0);
	}
	value = false;
	if (call_bool(p_node, is_visible_in_tree, value) && value) {
		flags |= RemoteTreeNode::VIEW_VISIBLE_IN_TREE;
	}
	return flags;
}

String type_name_of(const Node *p_node) {
	const Ref<Script> script = instance_script(p_node);
	if (script.is_valid()) {
		String name = script->get_global_name();
		if (name.is_empty()) {
			name = script->get_path();
		}
		if (!name.is_empty()) {
			return name;
		}
	}
	return p_node->get_class();
}

} // namespace

RemoteTreeSnapshot::RemoteTreeSnapshot(Node *p_root) {
	ERR_FAIL_NULL(p_root);
	List<Node *> stack;
	stack.push_back(p_root);
	bool first = true;
	while (!stack.is_empty()) {
		Node *node = stack.front()->get();
		stack.erase(stack.front());
		const int count = node->get_child_count(true);
		for (int i = count - 1; i >= 0; i--) {
			stack.push_front(node->get_child(i, true));
		}
		RemoteTreeNode entry;
		entry.child_count = count;
		entry.name = node->get_name();
		entry.type_name = type_name_of(node);
		entry.id = node->get_instance_id();
		entry.scene_file_path = node->get_scene_file_path();
		entry.view_flags = first ? 0 : view_flags_of(node);
		first = false;
		nodes.push_back(entry);
	}
}

void RemoteTreeSnapshot::serialize(Array &r_arr) const {
	for (const List<RemoteTreeNode>::Element *E = nodes.front(); E; E = E->next()) {
		const RemoteTreeNode &n = E->get();
		r_arr.push_back(n.child_count);
		r_arr.push_back(n.name);
		r_arr.push_back(n.type_name);
		r_arr.push_back(int64_t(uint64_t(n.id)));
		r_arr.push_back(n.scene_file_path);
		r_arr.push_back(n.view_flags);
	}
}

void RemoteTreeSnapshot::deserialize(const Array &p_arr) {
	if (p_arr.is_empty()) {
		return;
	}
	ERR_FAIL_COND(p_arr.size() < 6);
	for (int idx = 0; idx < p_arr.size(); idx += 6) {
		ERR_FAIL_COND_MSG(idx + 6 > p_arr.size(), "The scene tree array ends inside a node entry.");
		ERR_FAIL_COND(p_arr[idx].get_type() != Variant::INT);
		ERR_FAIL_COND(p_arr[idx + 1].get_type() != Variant::STRING);
		ERR_FAIL_COND(p_arr[idx + 2].get_type() != Variant::STRING);
		ERR_FAIL_COND(p_arr[idx + 3].get_type() != Variant::INT);
		ERR_FAIL_COND(p_arr[idx + 4].get_type() != Variant::STRING);
		ERR_FAIL_COND(p_arr[idx + 5].get_type() != Variant::INT);
		RemoteTreeNode entry;
		entry.child_count = int32_t(int64_t(p_arr[idx]));
		entry.name = p_arr[idx + 1];
		entry.type_name = p_arr[idx + 2];
		entry.id = ObjectID(uint64_t(int64_t(p_arr[idx + 3])));
		entry.scene_file_path = p_arr[idx + 4];
		entry.view_flags = uint8_t(int64_t(p_arr[idx + 5]));
		nodes.push_back(entry);
	}
}

RemoteObjectSnapshot::RemoteObjectSnapshot(Object *p_obj) {
	if (p_obj) {
		_capture(p_obj);
	}
}

RemoteObjectSnapshot::RemoteObjectSnapshot(ObjectID p_id) {
	Object *obj = ObjectDB::get_instance(p_id);
	if (obj) {
		_capture(obj);
	}
}

void RemoteObjectSnapshot::_capture(Object *p_obj) {
	id = p_obj->get_instance_id();
	class_name = p_obj->get_class();

	const Ref<Script> script = instance_script(p_obj);
	if (script.is_valid()) {
		gather_script_properties(script.ptr(), p_obj->get_script_instance());
	}

	if (Node *node = Object::cast_to<Node>(p_obj)) {
		SnapshotProperty authority;
		authority.info = PropertyInfo(Variant::INT, "Node/multiplayer_authority", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_READ_ONLY);
		authority.value = node->get_multiplayer_authority();
		properties.push_back(authority);
		SnapshotProperty path;
		if (node->is_inside_tree()) {
			path.info = PropertyInfo(Variant::NODE_PATH, "Node/path", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_DEFAULT);
			path.value = node->get_path();
		} else {
			path.info = PropertyInfo(Variant::STRING, "Node/path", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_DEFAULT);
			path.value = String("[Orphan]");
		}
		properties.push_back(path);
	} else if (Script *as_script = Object::cast_to<Script>(p_obj)) {
		gather_script_properties(as_script, nullptr);
	}

	List<PropertyInfo> list;
	p_obj->get_property_list(&list, true);
	for (const List<PropertyInfo>::Element *E = list.front(); E; E = E->next()) {
		const PropertyInfo &pi = E->get();
		if (pi.usage & (PROPERTY_USAGE_EDITOR | PROPERTY_USAGE_CATEGORY)) {
			properties.push_back({ pi, p_obj->get(pi.name) });
		}
	}
}

void RemoteObjectSnapshot::gather_script_properties(Script *p_script, ScriptInstance *p_instance) {
	struct ChainEntry {
		String prefix;
		HashMap<StringName, Variant> constants;
		HashSet<StringName> members;
	};
	List<ChainEntry> chain;
	Ref<Script> current(p_script);
	bool first = true;
	while (current.is_valid()) {
		ChainEntry &entry = chain.push_back(ChainEntry())->get();
		if (!first) {
			entry.prefix = current->get_path().get_file() + "/";
		}
		first = false;
		current->get_constants(&entry.constants);
		if (p_instance) {
			current->get_members(&entry.members);
		}
		current = current->get_base_script();
	}

	HashSet<StringName> shown;
	if (p_instance) {
		List<PropertyInfo> own;
		p_instance->get_property_list(&own);
		for (const List<PropertyInfo>::Element *E = own.front(); E; E = E->next()) {
			const PropertyInfo &pi = E->get();
			if (pi.usage & (PROPERTY_USAGE_EDITOR | PROPERTY_USAGE_CATEGORY)) {
				shown.insert(pi.name);
			}
		}
		for (const List<ChainEntry>::Element *C = chain.front(); C; C = C->next()) {
			const ChainEntry &entry = C->get();
			for (const StringName &name : entry.members) {
				if (shown.has(name) || String(name).begins_with("@")) {
					continue;
				}
				Variant value;
				if (!p_instance->get(name, value)) {
					continue;
				}
				properties.push_back({ PropertyInfo(value.get_type(), "Members/" + entry.prefix + String(name), PROPERTY_HINT_NONE, "", PROPERTY_USAGE_DEFAULT), value });
			}
		}
	}

	for (const List<ChainEntry>::Element *C = chain.front(); C; C = C->next()) {
		const ChainEntry &entry = C->get();
		for (const KeyValuePair<StringName, Variant> &kv : entry.constants) {
			if (kv.value.get_type() == Variant::OBJECT) {
				// A constant holding a freed (or no) object is sent as id 0
				// rather than read through a dangling pointer.
				Object *obj = kv.value.get_validated_object();
				const int64_t obj_id = obj ? int64_t(uint64_t(obj->get_instance_id())) : 0;
				properties.push_back({ PropertyInfo(Variant::INT, "Constants/" + String(kv.key), PROPERTY_HINT_OBJECT_ID, "Object", PROPERTY_USAGE_DEFAULT), obj_id });
			} else {
				properties.push_back({ PropertyInfo(kv.value.get_type(), "Constants/" + entry.prefix + String(kv.key), PROPERTY_HINT_NONE, "", PROPERTY_USAGE_DEFAULT), kv.value });
			}
		}
	}
}

void RemoteObjectSnapshot::serialize(Array &r_arr, int p_max_size) {
	Array props;
	for (List<SnapshotProperty>::Element *E = properties.front(); E; E = E->next()) {
		SnapshotProperty &prop = E->get();
		Array entry;
		entry.push_back(prop.info.name);
		entry.push_back(prop.info.type);

		Resource *res = Object::cast_to<Resource>(prop.value.get_validated_object());
		if (res && !res->get_path().is_empty()) {
			prop.value = res->get_path();
		} else {
			int len = 0;
			encode_variant(prop.value, nullptr, len, false);
			if (len > p_max_size) {
				prop.value = Variant();
				prop.info.hint = PROPERTY_HINT_OBJECT_TOO_BIG;
				prop.info.hint_string = String();
			}
		}
		entry.push_back(prop.info.hint);
		entry.push_back(prop.info.hint_string);
		entry.push_back(prop.info.usage);
		entry.push_back(prop.value);
		props.push_back(entry);
	}
	r_arr.push_back(int64_t(uint64_t(id)));
	r_arr.push_back(class_name);
	r_arr.push_back(props);
}

void RemoteObjectSnapshot::deserialize(const Array &p_arr) {
	ERR_FAIL_COND(p_arr.size() < 3);
	ERR_FAIL_COND(p_arr[0].get_type() != Variant::INT);
	ERR_FAIL_COND(p_arr[1].get_type() != Variant::STRING);
	ERR_FAIL_COND(p_arr[2].get_type() != Variant::ARRAY);

	id = ObjectID(uint64_t(int64_t(p_arr[0])));
	class_name = p_arr[1];
	const Array p_props = p_arr[2];
	for (int i = 0; i < p_props.size(); i++) {
		ERR_FAIL_COND(p_props[i].get_type() != Variant::ARRAY);
		const Array prop = p_props[i];
		ERR_FAIL_COND(prop.size() != 6);
		ERR_FAIL_COND(prop[0].get_type() != Variant::STRING);
		ERR_FAIL_COND(prop[1].get_type() != Variant::INT);
		ERR_FAIL_COND(prop[2].get_type() != Variant::INT);
		ERR_FAIL_COND(prop[3].get_type() != Variant::STRING);
		ERR_FAIL_COND(prop[4].get_type() != Variant::INT);

		SnapshotProperty sp;
		sp.info = PropertyInfo(Variant::Type(int(prop[1])), prop[0], PropertyHint(int(prop[2])), prop[3], uint32_t(int64_t(prop[4])));
		sp.value = prop[5];
		if (sp.info.type == Variant::OBJECT) {
			if (sp.value.is_zero()) {
				sp.value = Variant(static_cast<Object *>(nullptr));
			} else if (EncodedObjectAsID *encoded = Object::cast_to<EncodedObjectAsID>(sp.value.get_validated_object())) {
				sp.value = int64_t(uint64_t(encoded->get_object_id()));
				sp.info.type = Variant::INT;
				sp.info.hint = PROPERTY_HINT_OBJECT_ID;
				sp.info.hint_string = "Object";
			}
		}
		properties.push_back(sp);
	}
}
