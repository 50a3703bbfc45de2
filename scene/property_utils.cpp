#include "scene/property_utils.h"

#include "core/io/resource_loader.h"
#include "core/io/resource_uid.h"
#include "core/object/class_db.h"
#include "core/string/char_utils.h"
#include "core/string/ustring.h"
#include "core/variant/variant_glue.h"
#include "scene/main/node.h"
#include "scene/main/scene_names_internal.h"
#include "scene/resources/packed_scene.h"

#include <cmath>

namespace {

const StringName &custom_type_script_meta() {
	return SCENE_SNAME("_custom_type_script");
}

const StringName &script_property() {
	return SCENE_SNAME("script");
}

// "layers/12": a slash that is not last, digits only after the last one.
bool is_indexed_name(const String &p_name) {
	const int64_t slash = p_name.rfind("/");
	if (slash < 0 || slash == p_name.length() - 1) {
		return false;
	}
	for (int64_t i = slash + 1; i < p_name.length(); i++) {
		if (!is_digit(p_name[i])) {
			return false;
		}
	}
	return true;
}

Variant null_object_as_nil(const Variant &p_value) {
	if (p_value.get_type() == Variant::OBJECT && p_value.get_validated_object() == nullptr) {
		return Variant();
	}
	return p_value;
}

} // namespace

Variant PropertyUtils::get_property_default_value(const Object *p_object, const StringName &p_property, bool *r_valid, const Vector<SceneStateNode> *p_states_stack_cache, bool p_update_exports, const Node *p_owner, bool *r_is_class_default) {
	(void)p_update_exports;
	if (r_valid) {
		*r_valid = false;
	}
	if (r_is_class_default) {
		*r_is_class_default = false;
	}
	ERR_FAIL_NULL_V(p_object, Variant());
	if (!p_states_stack_cache && p_property == script_property() && p_object->has_meta(custom_type_script_meta())) {
		if (r_valid) {
			*r_valid = true;
		}
		const Ref<Script> script = get_custom_type_script(const_cast<Object *>(p_object));
		return Variant(script.ptr());
	}

	Ref<Script> topmost_script;
	if (const Node *node = Object::cast_to<Node>(p_object)) {
		const Vector<SceneStateNode> states_stack = p_states_stack_cache ? *p_states_stack_cache : build_states_stack(node, p_owner);
		for (int i = 0; i < states_stack.size(); i++) {
			const SceneStateNode &ia = states_stack[i];
			bool found = false;
			bool node_deferred = false;
			const Variant value_in_state = ia.state->get_property_value(ia.node, p_property, found, node_deferred);
			if (found) {
				if (!node_deferred) {
					if (r_valid) {
						*r_valid = true;
					}
					return value_in_state;
				}
				if (value_in_state.get_type() != Variant::ARRAY) {
					if (r_valid) {
						*r_valid = true;
					}
					return Variant(node->get_node_or_null(value_in_state));
				}
				bool valid = false;
				const Array current = p_object->get(p_property, &valid);
				ERR_CONTINUE(!valid);
				const Array paths = value_in_state;
				Array result(Array(), current.get_typed_builtin(), current.get_typed_class_name(), current.get_typed_script());
				result.resize(paths.size());
				for (int64_t k = 0; k < paths.size(); k++) {
					result[k] = node->get_node_or_null(paths[k]);
				}
				if (r_valid) {
					*r_valid = true;
				}
				return result;
			}
			bool script_found = false;
			bool script_deferred = false;
			const Ref<Script> stored_script = ia.state->get_property_value(ia.node, script_property(), script_found, script_deferred);
			if (script_found && stored_script.is_valid()) {
				topmost_script = stored_script;
			}
		}
	}

	const Ref<Script> script = topmost_script.is_valid() ? topmost_script : Ref<Script>(p_object->get_script());
	if (script.is_valid()) {
		Variant value;
		if (script->get_property_default_value(p_property, value)) {
			if (r_valid) {
				*r_valid = true;
			}
			return value;
		}
	}

	if (r_is_class_default) {
		*r_is_class_default = true;
	}
	bool found = false;
	const Variant value = ClassDB::class_get_default_property_value(p_object->get_class_name(), p_property, &found);
	if (found) {
		if (r_valid) {
			*r_valid = true;
		}
		return value;
	}
	if (r_valid && is_indexed_name(p_property)) {
		*r_valid = true;
	}
	return Variant();
}

bool PropertyUtils::values_differ(const Object *p_object, const Variant &p_a, const Variant &p_b) {
	if (p_a.get_type() == Variant::FLOAT && p_b.get_type() == Variant::FLOAT) {
		const float a = float(double(p_a));
		const float b = float(double(p_b));
		if (a == b) {
			return false;
		}
		return !(std::fabs(a - b) < MAX(1e-5f, 1e-5f * std::fabs(a)));
	}
	const Node *node = Object::cast_to<Node>(p_object);
	if (p_a.get_type() == Variant::NODE_PATH && p_b.get_type() == Variant::OBJECT) {
		const Node *target = Object::cast_to<Node>(p_b.get_validated_object());
		if (node && target) {
			return NodePath(p_a) != node->get_path_to(target);
		}
	}
	if (p_a.get_type() == Variant::ARRAY && p_b.get_type() == Variant::ARRAY && node) {
		const Array paths = p_a;
		const Array nodes = p_b;
		if (!paths.is_empty() && paths.size() == nodes.size() && paths[0].get_type() == Variant::NODE_PATH && nodes[0].get_type() == Variant::OBJECT) {
			for (int64_t i = 0; i < nodes.size(); i++) {
				const Node *target = Object::cast_to<Node>(nodes[i].get_validated_object());
				if (!target || NodePath(paths[i]) != node->get_path_to(target)) {
					return true;
				}
			}
			return false;
		}
	}
	return null_object_as_nil(p_a) != null_object_as_nil(p_b);
}

Ref<Script> PropertyUtils::get_custom_type_script(Object *p_object) {
	ERR_FAIL_NULL_V(p_object, Ref<Script>());
	const Variant meta = p_object->get_meta(custom_type_script_meta(), Variant());
	if (meta.get_type() == Variant::OBJECT) {
		// Older data held the script itself: store its identifier instead.
		const Ref<Script> script = Object::cast_to<Script>(meta.get_validated_object());
		assign_custom_type_script(p_object, script);
		return script;
	}
	const String text = meta;
	const ResourceUID::ID id = ResourceUID::text_to_id(text);
	ResourceUID *uids = ResourceUID::get_singleton();
	if (id == ResourceUID::INVALID_ID || !uids || !uids->has_id(id)) {
		p_object->remove_meta(custom_type_script_meta());
		ERR_FAIL_V_MSG(Ref<Script>(), vformat("Invalid custom type script UID: %s. Removing.", text));
	}
	return ResourceLoader::load(uids->get_id_path(id));
}

void PropertyUtils::assign_custom_type_script(Object *p_object, const Ref<Script> &p_script) {
	ERR_FAIL_NULL(p_object);
	ERR_FAIL_COND(p_script.is_null());
	const String path = p_script->get_path();
	ERR_FAIL_COND(!path.is_resource_file());
	const ResourceUID::ID id = ResourceLoader::get_resource_uid(path);
	if (id != ResourceUID::INVALID_ID) {
		p_object->set_meta(custom_type_script_meta(), ResourceUID::id_to_text(id));
	}
}

bool PropertyUtils::append_inheritance_chain(const Ref<SceneState> &p_state, const NodePath &p_path, Vector<SceneStateNode> &r_states_stack) {
	bool found = false;
	Vector<SceneStateNode> inheritance_states;
	Ref<SceneState> state = p_state;
	// Bounded: a chain of base scenes that loops ends here.
	for (int depth = 0; state.is_valid() && depth < 64; depth++) {
		const int node_idx = state->find_node_by_path(p_path);
		if (node_idx >= 0) {
			inheritance_states.push_back(SceneStateNode{ state, node_idx });
			found = true;
		}
		state = state->get_base_scene_state();
	}
	for (int i = inheritance_states.size() - 1; i >= 0; i--) {
		r_states_stack.push_back(inheritance_states[i]);
	}
	return found;
}

Vector<PropertyUtils::SceneStateNode> PropertyUtils::build_states_stack(const Node *p_node, const Node *p_owner, bool *r_instantiated_by_owner) {
	if (r_instantiated_by_owner) {
		*r_instantiated_by_owner = true;
	}
	Vector<SceneStateNode> states_stack;
	if (!p_node) {
		return states_stack;
	}
	const Node *owner = p_owner;
	for (const Node *n = p_node; n; n = n->get_owner()) {
		if (n == owner) {
			const Ref<SceneState> state = n->get_scene_inherited_state();
			if (state.is_valid() && append_inheritance_chain(state, n->get_path_to(p_node), states_stack) && r_instantiated_by_owner) {
				*r_instantiated_by_owner = false;
			}
			break;
		}
		if (!n->get_scene_file_path().is_empty()) {
			const Ref<SceneState> state = n->get_scene_instance_state();
			if (state.is_valid()) {
				append_inheritance_chain(state, n->get_path_to(p_node), states_stack);
			}
		}
	}
	states_stack.reverse();
	return states_stack;
}
