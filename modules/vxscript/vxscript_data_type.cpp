#include "modules/vxscript/vxscript_parser.h"

#include "core/error_reporting/error_macros.h"
#include "core/io/resource_loader.h"
#include "core/object/class_db.h"
#include "core/object/script_language.h"
#include "core/variant/variant_glue.h"

using DataType = VXScriptParser::DataType;

DataType DataType::get_variant_type() {
	DataType variant;
	variant.kind = VARIANT;
	variant.type_source = INFERRED;
	return variant;
}

DataType DataType::get_container_element_type(int p_index) const {
	ERR_FAIL_INDEX_V(p_index, container_element_types.size(), get_variant_type());
	return container_element_types[p_index];
}

DataType DataType::get_container_element_type_or_variant(int p_index) const {
	if (p_index < 0 || p_index >= container_element_types.size()) {
		return get_variant_type();
	}
	return container_element_types[p_index];
}

void DataType::set_container_element_type(int p_index, const DataType &p_type) {
	ERR_FAIL_COND(p_index < 0);
	while (p_index >= container_element_types.size()) {
		container_element_types.push_back(get_variant_type());
	}
	container_element_types.set(p_index, p_type);
}

bool DataType::operator==(const DataType &p_other) const {
	// Soft types match anything.
	if (type_source == UNDETECTED || type_source == INFERRED || p_other.type_source == UNDETECTED || p_other.type_source == INFERRED) {
		return true;
	}
	if (kind != p_other.kind) {
		return false;
	}
	switch (kind) {
		case BUILTIN:
			return builtin_type == p_other.builtin_type;
		case NATIVE:
		case ENUM:
			return native_type == p_other.native_type;
		case SCRIPT:
			return script_type == p_other.script_type;
		case CLASS:
			// Two parses of one script give equal class types.
			return class_type == p_other.class_type || (class_type != nullptr && p_other.class_type != nullptr && class_type->qualified_name == p_other.class_type->qualified_name);
		case VARIANT:
			return true;
		case RESOLVING:
		case UNRESOLVED:
			return false;
	}
	return false;
}

String DataType::to_string() const {
	switch (kind) {
		case VARIANT:
			return "Variant";
		case BUILTIN:
			if (builtin_type == Variant::NIL) {
				return "null";
			}
			if (builtin_type == Variant::ARRAY && has_container_element_types()) {
				return vformat("Array[%s]", get_container_element_type(0).to_string());
			}
			if (builtin_type == Variant::DICTIONARY && has_container_element_types()) {
				return vformat("Dictionary[%s, %s]", get_container_element_type_or_variant(0).to_string(), get_container_element_type_or_variant(1).to_string());
			}
			return Variant::get_type_name(builtin_type);
		case NATIVE:
			if (is_meta_type) {
				return "VXScriptNativeClass";
			}
			return native_type;
		case SCRIPT: {
			if (is_meta_type) {
				return script_type.is_valid() ? String(script_type->get_class()) : String();
			}
			if (script_type.is_valid() && !script_type->get_name().is_empty()) {
				return script_type->get_name();
			}
			if (!script_path.is_empty()) {
				return script_path;
			}
			return native_type;
		}
		case CLASS:
			if (class_type == nullptr) {
				return native_type;
			}
			if (class_type->identifier != nullptr) {
				return class_type->identifier->name;
			}
			return class_type->qualified_name;
		case ENUM: {
			// An enumeration owned by a script shows without its directory.
			const String name = native_type;
			const int slash = MAX(name.rfind("/"), name.rfind("\\"));
			return slash >= 0 ? name.substr(slash + 1) : name;
		}
		case RESOLVING:
		case UNRESOLVED:
			return "<unresolved type>";
	}
	ERR_FAIL_V_MSG("<unresolved type>", "Kind set outside the enum range.");
}

namespace {

// How a property hint names the class of an element type.
String element_class_text(const DataType &p_element) {
	switch (p_element.kind) {
		case DataType::BUILTIN:
			return Variant::get_type_name(p_element.builtin_type);
		case DataType::SCRIPT:
			if (p_element.script_type.is_valid() && p_element.script_type->get_global_name() != StringName()) {
				return p_element.script_type->get_global_name();
			}
			return p_element.native_type;
		case DataType::CLASS:
			if (p_element.class_type != nullptr && p_element.class_type->get_global_name() != StringName()) {
				return p_element.class_type->get_global_name();
			}
			return p_element.native_type;
		case DataType::ENUM:
			return String(p_element.native_type).replace("::", ".");
		default:
			return p_element.native_type;
	}
}

bool is_unresolved(const DataType &p_type) {
	return p_type.kind == DataType::RESOLVING || p_type.kind == DataType::UNRESOLVED;
}

} // namespace

PropertyInfo DataType::to_property_info(const String &p_name) const {
	PropertyInfo result;
	result.name = p_name;
	result.usage = PROPERTY_USAGE_NONE;

	if (!is_hard_type()) {
		result.usage |= PROPERTY_USAGE_NIL_IS_VARIANT;
		return result;
	}

	switch (kind) {
		case BUILTIN:
			result.type = builtin_type;
			if (builtin_type == Variant::ARRAY && has_container_element_types()) {
				const DataType element = get_container_element_type(0);
				if (element.kind <= ENUM) {
					result.hint = PROPERTY_HINT_ARRAY_TYPE;
					result.hint_string = element_class_text(element);
				}
			} else if (builtin_type == Variant::DICTIONARY && has_container_element_types()) {
				const DataType key = get_container_element_type_or_variant(0);
				const DataType value = get_container_element_type_or_variant(1);
				if (is_unresolved(key) || is_unresolved(value) || (key.kind == VARIANT && value.kind == VARIANT)) {
					break;
				}
				result.hint = PROPERTY_HINT_DICTIONARY_TYPE;
				result.hint_string = (key.kind == VARIANT ? String("Variant") : element_class_text(key)) + ";" + (value.kind == VARIANT ? String("Variant") : element_class_text(value));
			}
			break;
		case NATIVE:
			result.type = Variant::OBJECT;
			result.class_name = is_meta_type ? StringName("VXScriptNativeClass") : native_type;
			break;
		case SCRIPT:
			result.type = Variant::OBJECT;
			if (is_meta_type) {
				result.class_name = script_type.is_valid() ? script_type->get_class() : String("Script");
			} else if (script_type.is_valid() && script_type->get_global_name() != StringName()) {
				result.class_name = script_type->get_global_name();
			} else {
				result.class_name = native_type;
			}
			break;
		case CLASS:
			result.type = Variant::OBJECT;
			if (is_meta_type) {
				result.class_name = "VXScript";
			} else if (class_type != nullptr && class_type->get_global_name() != StringName()) {
				result.class_name = class_type->get_global_name();
			} else {
				result.class_name = native_type;
			}
			break;
		case ENUM:
			if (is_meta_type) {
				result.type = Variant::DICTIONARY;
			} else {
				result.type = Variant::INT;
				result.usage |= PROPERTY_USAGE_CLASS_IS_ENUM;
				result.class_name = String(native_type).replace("::", ".");
			}
			break;
		case VARIANT:
		case RESOLVING:
		case UNRESOLVED:
			result.usage |= PROPERTY_USAGE_NIL_IS_VARIANT;
			break;
	}
	return result;
}

StringName VXScriptParser::find_narrowest_native_or_global_class(const DataType &p_type) {
	switch (p_type.kind) {
		case DataType::NATIVE:
			return p_type.is_meta_type ? StringName("Object") : p_type.native_type;
		case DataType::SCRIPT: {
			Ref<Script> script = p_type.script_type;
			if (script.is_null() && !p_type.script_path.is_empty()) {
				script = ResourceLoader::load(p_type.script_path, "Script", ResourceFormatLoader::CACHE_MODE_REUSE);
			}
			if (p_type.is_meta_type) {
				return script.is_valid() ? script->get_class() : String("Script");
			}
			if (script.is_null()) {
				return p_type.native_type;
			}
			if (script->get_global_name() != StringName()) {
				return script->get_global_name();
			}
			const Ref<Script> base = script->get_base_script();
			if (base.is_null()) {
				return script->get_instance_base_type();
			}
			DataType base_type;
			base_type.kind = DataType::SCRIPT;
			base_type.builtin_type = Variant::OBJECT;
			base_type.native_type = base->get_instance_base_type();
			base_type.script_type = base;
			base_type.script_path = base->get_path();
			return find_narrowest_native_or_global_class(base_type);
		}
		case DataType::CLASS:
			if (p_type.is_meta_type) {
				return "VXScript";
			}
			if (p_type.class_type == nullptr) {
				return p_type.native_type;
			}
			if (p_type.class_type->get_global_name() != StringName()) {
				return p_type.class_type->get_global_name();
			}
			return find_narrowest_native_or_global_class(p_type.class_type->base_type);
		default:
			ERR_FAIL_V(StringName());
	}
}

bool DataType::can_reference(const DataType &p_other) const {
	if (p_other.is_meta_type) {
		return false;
	}
	if (builtin_type != p_other.builtin_type) {
		return false;
	}
	if (builtin_type != Variant::OBJECT) {
		return true;
	}
	if (native_type == StringName()) {
		return true;
	}
	if (p_other.native_type == StringName()) {
		return false;
	}
	if (native_type != p_other.native_type && !ClassDB::is_parent_class(p_other.native_type, native_type)) {
		return false;
	}
	// A class of a parsed script without its script resource yet is found in
	// the script cache, which does not exist yet: such a side has no script.
	const Ref<Script> script = script_type;
	const Ref<Script> other_script = p_other.script_type;
	if (script.is_null()) {
		return true;
	}
	if (other_script.is_null()) {
		return false;
	}
	return script == other_script || other_script->inherits_script(script);
}
