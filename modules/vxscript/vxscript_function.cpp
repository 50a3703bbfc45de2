#include "modules/vxscript/vxscript_function.h"

#include "modules/vxscript/vxscript.h"
#include "modules/vxscript/vxscript_call_cache.h"

#include "core/object/class_db.h"
#include "core/object/script_instance.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"

// ---------------------------------------------------------------------------
// VXScriptDataType

namespace {

// The element typing of a typed container (script, class name, builtin type)
// against one element type of a data type.
bool element_typing_matches(const VXScriptDataType &p_element, const Variant &p_script, const StringName &p_class_name, uint32_t p_builtin) {
	Object *script = p_script.get_validated_object();
	if (script != nullptr) {
		return (p_element.kind == VXScriptDataType::SCRIPT || p_element.kind == VXScriptDataType::VXSCRIPT) && p_element.script_type == script;
	}
	if (p_class_name != StringName()) {
		return p_element.kind == VXScriptDataType::NATIVE && p_element.native_type == p_class_name;
	}
	return p_element.kind == VXScriptDataType::BUILTIN && uint32_t(p_element.builtin_type) == p_builtin;
}

// Nil and a null object pass, a freed object or a non-object fails; otherwise
// r_object is the live object.
enum class ObjectCheck {
	ACCEPT,
	REFUSE,
	TEST,
};

ObjectCheck check_object_value(const Variant &p_variant, Object *&r_object) {
	if (p_variant.get_type() == Variant::NIL) {
		return ObjectCheck::ACCEPT;
	}
	if (p_variant.get_type() != Variant::OBJECT) {
		return ObjectCheck::REFUSE;
	}
	bool was_freed = false;
	r_object = p_variant.get_validated_object_with_check(was_freed);
	if (r_object == nullptr) {
		return was_freed ? ObjectCheck::REFUSE : ObjectCheck::ACCEPT;
	}
	return ObjectCheck::TEST;
}

} // namespace

bool VXScriptDataType::is_type(const Variant &p_variant, bool p_allow_implicit_conversion) const {
	switch (kind) {
		case UNINITIALIZED:
			return true;
		case BUILTIN: {
			Variant::Type var_type = p_variant.get_type();
			if (var_type != builtin_type) {
				return p_allow_implicit_conversion && Variant::can_convert_strict(var_type, builtin_type);
			}
			if (builtin_type == Variant::ARRAY && has_container_element_types()) {
				Array array = p_variant;
				if (!array.is_typed()) {
					return false;
				}
				return element_typing_matches(container_element_types[0], array.get_typed_script(), array.get_typed_class_name(), array.get_typed_builtin());
			}
			if (builtin_type == Variant::DICTIONARY && has_container_element_types()) {
				Dictionary dictionary = p_variant;
				if (!dictionary.is_typed()) {
					return false;
				}
				if (dictionary.is_typed_key() && !element_typing_matches(get_container_element_type_or_variant(0), dictionary.get_typed_key_script(), dictionary.get_typed_key_class_name(), dictionary.get_typed_key_builtin())) {
					return false;
				}
				if (dictionary.is_typed_value()) {
					return element_typing_matches(get_container_element_type_or_variant(1), dictionary.get_typed_value_script(), dictionary.get_typed_value_class_name(), dictionary.get_typed_value_builtin());
				}
				return true;
			}
			return true;
		}
		case NATIVE:
		case SCRIPT:
		case VXSCRIPT: {
			Object *object = nullptr;
			ObjectCheck check = check_object_value(p_variant, object);
			if (check != ObjectCheck::TEST) {
				return check == ObjectCheck::ACCEPT;
			}
			if (kind == NATIVE) {
				return ClassDB::is_parent_class(object->get_class_name(), native_type);
			}
			ScriptInstance *instance = object->get_script_instance();
			if (instance == nullptr) {
				return false;
			}
			Ref<Script> script = instance->get_script();
			while (script.is_valid()) {
				if (script.ptr() == script_type) {
					return true;
				}
				script = script->get_base_script();
			}
			return false;
		}
	}
	return false;
}

bool VXScriptDataType::can_contain_object() const {
	const VXScriptDataType *type = this;
	while (true) {
		if (type->kind != BUILTIN) {
			return true;
		}
		switch (type->builtin_type) {
			case Variant::NIL:
			case Variant::OBJECT:
				return true;
			case Variant::DICTIONARY:
				if (!type->has_container_element_types()) {
					return true;
				}
				return type->get_container_element_type_or_variant(0).can_contain_object() || type->get_container_element_type_or_variant(1).can_contain_object();
			case Variant::ARRAY:
				if (!type->has_container_element_types()) {
					return true;
				}
				type = &type->container_element_types[0];
				continue;
			default:
				// Every other value type below DICTIONARY, and the packed arrays.
				return false;
		}
	}
}

void VXScriptDataType::set_container_element_type(int p_index, const VXScriptDataType &p_element_type) {
	ERR_FAIL_COND(p_index < 0);
	while (container_element_types.size() <= p_index) {
		container_element_types.push_back(VXScriptDataType());
	}
	container_element_types.write[p_index] = p_element_type;
}

VXScriptDataType VXScriptDataType::get_container_element_type(int p_index) const {
	ERR_FAIL_INDEX_V(p_index, container_element_types.size(), VXScriptDataType());
	return container_element_types[p_index];
}

VXScriptDataType VXScriptDataType::get_container_element_type_or_variant(int p_index) const {
	if (p_index < 0 || p_index >= container_element_types.size()) {
		return VXScriptDataType();
	}
	return container_element_types[p_index];
}

bool VXScriptDataType::operator==(const VXScriptDataType &p_other) const {
	if (kind != p_other.kind || builtin_type != p_other.builtin_type || native_type != p_other.native_type) {
		return false;
	}
	if (script_type != p_other.script_type && script_type_ref != p_other.script_type_ref) {
		return false;
	}
	if (container_element_types.size() != p_other.container_element_types.size()) {
		return false;
	}
	for (int i = 0; i < container_element_types.size(); i++) {
		if (container_element_types[i] != p_other.container_element_types[i]) {
			return false;
		}
	}
	return true;
}

// ---------------------------------------------------------------------------
// VXScriptFunction

Variant VXScriptFunction::get_constant(int p_idx) const {
	ERR_FAIL_INDEX_V(p_idx, constants.size(), String("<errconst>"));
	return constants[p_idx];
}

StringName VXScriptFunction::get_global_name(int p_idx) const {
	ERR_FAIL_INDEX_V(p_idx, global_names.size(), StringName("<errgname>"));
	return global_names[p_idx];
}

VXScriptFunction::VXScriptFunction() :
		name("<anonymous>"),
		function_list(this) {
	VXScriptLanguage *language = VXScriptLanguage::get_singleton();
	if (language != nullptr) {
		MutexLock lock(language->language_lock);
		language->live_functions.add(&function_list);
	}
}

VXScriptFunction::~VXScriptFunction() {
	// No call site may reach this record again.
	VXScriptCallCache::invalidate();
	if (_call_sites != nullptr) {
		memdelete(_call_sites);
		_call_sites = nullptr;
	}
	if (_script != nullptr) {
		// Only this record's own entry: a newer record compiled under the
		// same name keeps its place.
		VXScriptFunction **entry = _script->function_table.getptr(name);
		if (entry != nullptr && *entry == this) {
			_script->function_table.erase(name);
		}
	}
	for (int i = 0; i < lambdas.size(); i++) {
		memdelete(lambdas[i]);
	}
	lambdas.clear();
	for (int i = 0; i < argument_types.size(); i++) {
		argument_types.write[i].script_type_ref = Ref<Script>();
	}
	return_type.script_type_ref = Ref<Script>();
	VXScriptLanguage *language = VXScriptLanguage::get_singleton();
	if (language != nullptr && function_list.in_list()) {
		MutexLock lock(language->language_lock);
		language->live_functions.remove(&function_list);
	}
}
