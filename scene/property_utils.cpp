#include "scene/property_utils.h"

#include "core/io/resource_loader.h"
#include "core/io/resource_uid.h"
#include "core/object/class_db.h"
#include "core/string/char_utils.h"
#include "core/string/ustring.h"
#include "core/variant/variant_glue.h"
#include "scene/main/node.h"
#include "scene/main/scene_names_internal.h"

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

Variant PropertyUtils::get_property_default_value(const Object *p_object, const StringName &p_property, bool *r_valid, bool *r_is_class_default) {
	if (r_valid) {
		*r_valid = false;
	}
	if (r_is_class_default) {
		*r_is_class_default = false;
	}
	ERR_FAIL_NULL_V(p_object, Variant());
	if (p_property == script_property() && p_object->has_meta(custom_type_script_meta())) {
		if (r_valid) {
			*r_valid = true;
		}
		const Ref<Script> script = get_custom_type_script(const_cast<Object *>(p_object));
		return Variant(script.ptr());
	}

	const Ref<Script> script = p_object->get_script();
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
