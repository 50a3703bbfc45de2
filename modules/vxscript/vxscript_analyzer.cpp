// VXScript analyzer: context, type construction, compatibility and constant
// conversion. Expression reduction is in vxscript_analyzer_reduce.cpp.
#include "modules/vxscript/vxscript_analyzer.h"

#include "modules/vxscript/vxscript.h"

#include "core/core_constants.h"
#include "core/io/resource_loader.h"
#include "core/object/class_db.h"
#include "core/object/script_language.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "core/variant/variant_glue.h"

typedef VXScriptParser::DataType DataType;

namespace {

// Script-side names of a native class handle and of this language's scripts.
const char *const NATIVE_CLASS_HANDLE = "VXScriptNativeClass";
const char *const SCRIPT_CLASS = "VXScript";

DataType error_type() {
	DataType type;
	type.kind = DataType::VARIANT;
	return type;
}

// One element type of a typed container value: its script, else its class
// name, else its built-in type; unset when the container is untyped.
DataType element_from_typed(const Variant &p_script, const StringName &p_class_name, uint32_t p_builtin) {
	const Ref<Script> script = p_script;
	if (script.is_valid()) {
		return VXScriptAnalyzer::type_from_metatype(VXScriptAnalyzer::make_script_meta_type(script));
	}
	if (p_class_name != StringName()) {
		return VXScriptAnalyzer::type_from_metatype(VXScriptAnalyzer::make_native_meta_type(p_class_name));
	}
	if (p_builtin != Variant::NIL) {
		return VXScriptAnalyzer::type_from_metatype(VXScriptAnalyzer::make_builtin_meta_type(Variant::Type(p_builtin)));
	}
	return DataType();
}

// The element type a container property hint names; false when no type has
// that name.
bool element_from_hint_name(const String &p_name, DataType &r_type) {
	DataType type;
	type.type_source = DataType::ANNOTATED_EXPLICIT;
	const Variant::Type builtin = VXScriptParser::get_builtin_type(p_name);
	if (builtin < Variant::VARIANT_MAX) {
		type.kind = DataType::BUILTIN;
		type.builtin_type = builtin;
	} else if (VXScriptAnalyzer::class_exists(p_name)) {
		type.kind = DataType::NATIVE;
		type.builtin_type = Variant::OBJECT;
		type.native_type = p_name;
	} else if (ScriptRegistry::has_global_class(p_name)) {
		const Ref<Script> script = ResourceLoader::load(ScriptRegistry::get_global_class_path(p_name), "", ResourceFormatLoader::CACHE_MODE_REUSE);
		type.kind = DataType::SCRIPT;
		type.builtin_type = Variant::OBJECT;
		if (script.is_valid()) {
			type.native_type = script->get_instance_base_type();
			type.script_type = script;
		}
	} else {
		return false;
	}
	type.is_constant = false;
	r_type = type;
	return true;
}

} // namespace

VXScriptAnalyzer::VXScriptAnalyzer(VXScriptParser *p_parser) :
		parser(p_parser) {}

// --- Context -------------------------------------------------------------------

void VXScriptAnalyzer::push_error(const String &p_message, const VXScriptParser::Node *p_origin) {
	mark_node_unsafe(p_origin);
	parser->push_error(p_message, p_origin);
}

void VXScriptAnalyzer::mark_node_unsafe(const VXScriptParser::Node *p_node) {
	if (p_node == nullptr) {
		return;
	}
	for (int line = p_node->start_line; line <= p_node->end_line; line++) {
		parser->unsafe_lines.insert(line);
	}
}

void VXScriptAnalyzer::mark_lambda_use_self() {
	for (VXScriptParser::LambdaNode *lambda = current_lambda; lambda != nullptr; lambda = lambda->parent_lambda) {
		lambda->use_self = true;
	}
}

void VXScriptAnalyzer::flush_warnings() {
	parser->apply_pending_warnings();
}

bool VXScriptAnalyzer::class_exists(const StringName &p_class) {
	return ClassDB::class_exists(p_class) && ClassDB::is_class_exposed(p_class);
}

// --- Type construction -----------------------------------------------------------

// The constant, explicitly typed meta type of the given kind.
static DataType meta_type(DataType::Kind p_kind, Variant::Type p_builtin) {
	DataType type;
	type.kind = p_kind;
	type.type_source = DataType::ANNOTATED_EXPLICIT;
	type.builtin_type = p_builtin;
	type.is_constant = true;
	type.is_meta_type = true;
	return type;
}

DataType VXScriptAnalyzer::make_script_meta_type(const Ref<Script> &p_script) {
	DataType type = meta_type(DataType::SCRIPT, Variant::OBJECT);
	type.native_type = p_script->get_instance_base_type();
	type.script_type = p_script;
	type.script_path = p_script->get_path();
	return type;
}

DataType VXScriptAnalyzer::make_native_meta_type(const StringName &p_class_name) {
	DataType type = meta_type(DataType::NATIVE, Variant::OBJECT);
	type.native_type = p_class_name;
	return type;
}

DataType VXScriptAnalyzer::make_builtin_meta_type(Variant::Type p_type) {
	return meta_type(DataType::BUILTIN, p_type);
}

DataType VXScriptAnalyzer::make_enum_type(const StringName &p_enum_name, const String &p_base_name, bool p_meta) {
	DataType type;
	type.kind = DataType::ENUM;
	type.type_source = DataType::ANNOTATED_EXPLICIT;
	type.builtin_type = p_meta ? Variant::DICTIONARY : Variant::INT;
	type.is_constant = true;
	type.is_meta_type = p_meta;
	type.enum_type = p_enum_name;
	type.native_type = p_base_name.is_empty() ? p_enum_name : StringName(p_base_name + "." + String(p_enum_name));
	return type;
}

DataType VXScriptAnalyzer::type_from_metatype(const DataType &p_meta_type) {
	DataType type = p_meta_type;
	type.is_meta_type = false;
	type.is_pseudo_type = false;
	if (type.kind == DataType::ENUM) {
		type.builtin_type = Variant::INT;
	} else {
		type.is_constant = false;
	}
	return type;
}

DataType VXScriptAnalyzer::type_from_variant(const Variant &p_value, const VXScriptParser::Node *p_source) {
	DataType result;
	result.kind = DataType::BUILTIN;
	result.builtin_type = p_value.get_type();
	result.type_source = DataType::ANNOTATED_EXPLICIT;
	result.is_constant = true;

	switch (p_value.get_type()) {
		case Variant::ARRAY: {
			const Array array = p_value;
			const DataType element = element_from_typed(array.get_typed_script(), array.get_typed_class_name(), array.get_typed_builtin());
			if (element.is_set()) {
				result.set_container_element_type(0, element);
			}
		} break;
		case Variant::DICTIONARY: {
			const Dictionary dictionary = p_value;
			const DataType key = element_from_typed(dictionary.get_typed_key_script(), dictionary.get_typed_key_class_name(), dictionary.get_typed_key_builtin());
			if (key.is_set()) {
				result.set_container_element_type(0, key);
			}
			const DataType value = element_from_typed(dictionary.get_typed_value_script(), dictionary.get_typed_value_class_name(), dictionary.get_typed_value_builtin());
			if (value.is_set()) {
				result.set_container_element_type(1, value);
			}
		} break;
		case Variant::OBJECT: {
			result.kind = DataType::NATIVE;
			Object *object = p_value;
			if (object == nullptr) {
				return DataType();
			}
			result.native_type = object->get_class_name();
			Ref<Script> script = p_value;
			if (script.is_valid()) {
				result.is_meta_type = true;
			} else {
				result.is_meta_type = false;
				script = object->get_script();
			}
			if (script.is_valid()) {
				const Ref<VXScript> vx_script = script;
				if (vx_script.is_valid()) {
					// Typed by the script's own parse, reached through the cache.
					const String path = vx_script->get_script_path();
					const Ref<VXScriptParserRef> ref = parser->get_depended_parser_for(path);
					if (ref.is_null()) {
						push_error(vformat("Could not find script \"%s\".", path), p_source);
						return error_type();
					}
					VXScriptParser::ClassNode *found = nullptr;
					if (ref->raise_status(VXScriptParserRef::INHERITANCE_SOLVED) == OK) {
						found = ref->get_parser()->find_class(vx_script->qualified_name);
					}
					if (found == nullptr || resolve_class_inheritance(found, p_source) != OK) {
						push_error(vformat("Could not resolve script \"%s\".", path), p_source);
						return error_type();
					}
					result.kind = DataType::CLASS;
					result.native_type = found->get_datatype().native_type;
					result.class_type = found;
					result.script_path = ref->get_parser()->script_path;
					result.script_type = script;
					return result;
				}
				result.kind = DataType::SCRIPT;
				result.native_type = script->get_instance_base_type();
				result.script_path = script->get_path();
				result.script_type = script;
			} else if (result.native_type == StringName(NATIVE_CLASS_HANDLE)) {
				result.is_meta_type = true;
			}
		} break;
		default:
			break;
	}
	return result;
}

DataType VXScriptAnalyzer::type_from_property(const PropertyInfo &p_property, bool p_is_arg, bool p_is_readonly) {
	DataType result;
	result.is_read_only = p_is_readonly;
	result.type_source = DataType::ANNOTATED_EXPLICIT;
	if (p_property.type == Variant::NIL) {
		if (p_is_arg || (p_property.usage & PROPERTY_USAGE_NIL_IS_VARIANT)) {
			result.kind = DataType::VARIANT;
		} else {
			result.kind = DataType::BUILTIN;
			result.builtin_type = Variant::NIL;
		}
		return result;
	}
	result.builtin_type = p_property.type;
	if (p_property.type == Variant::OBJECT) {
		if (ScriptRegistry::has_global_class(p_property.class_name)) {
			result.kind = DataType::SCRIPT;
			result.script_path = ScriptRegistry::get_global_class_path(p_property.class_name);
			result.native_type = ScriptRegistry::get_global_class_native_base(p_property.class_name);
			const Ref<Script> script = ResourceLoader::load(result.script_path, "", ResourceFormatLoader::CACHE_MODE_REUSE);
			if (script.is_valid()) {
				result.script_type = script;
			}
		} else {
			result.kind = DataType::NATIVE;
			result.native_type = p_property.class_name == StringName() ? StringName("Object") : p_property.class_name;
		}
		return result;
	}

	result.kind = DataType::BUILTIN;
	if (p_property.type == Variant::ARRAY && p_property.hint == PROPERTY_HINT_ARRAY_TYPE) {
		DataType element;
		if (element_from_hint_name(p_property.hint_string, element)) {
			result.set_container_element_type(0, element);
		} else {
			_err_print_error("type_from_property", __FILE__, __LINE__, "Could not find element type from property hint of a typed array.");
		}
	} else if (p_property.type == Variant::DICTIONARY && p_property.hint == PROPERTY_HINT_DICTIONARY_TYPE) {
		const Vector<String> names = p_property.hint_string.split(";");
		DataType key;
		DataType value;
		if (element_from_hint_name(names.size() > 0 ? names[0] : String(), key) && element_from_hint_name(names.size() > 1 ? names[1] : String(), value)) {
			result.set_container_element_type(0, key);
			result.set_container_element_type(1, value);
		} else {
			_err_print_error("type_from_property", __FILE__, __LINE__, "Could not find element type from property hint of a typed dictionary.");
		}
	} else if (p_property.type == Variant::INT && (p_property.usage & PROPERTY_USAGE_CLASS_IS_ENUM) && p_property.class_name != StringName()) {
		const String class_name = p_property.class_name;
		if (CoreConstants::is_global_enum(p_property.class_name)) {
			// The global enum's values are filled where written types resolve.
			result = make_enum_type(p_property.class_name, String(), false);
			result.is_constant = false;
		} else {
			const Vector<String> pieces = class_name.split(".");
			if (pieces.size() == 2) {
				result = make_enum_type(pieces[1], pieces[0], false);
				result.is_constant = false;
			}
		}
	}
	return result;
}

bool VXScriptAnalyzer::function_signature_from_info(const MethodInfo &p_info, DataType &r_return_type, List<DataType> &r_par_types, int &r_default_arg_count, uint64_t &r_method_flags) {
	r_return_type = type_from_property(p_info.return_info);
	r_default_arg_count = p_info.default_args.size();
	r_method_flags = uint64_t(p_info.flags);
	for (int i = 0; i < p_info.arguments.size(); i++) {
		r_par_types.push_back(type_from_property(p_info.arguments[i], true));
	}
	return true;
}

MethodInfo VXScriptAnalyzer::info_from_utility_func(const StringName &p_function) {
	MethodInfo info;
	ERR_FAIL_COND_V(!Variant::has_utility_function(p_function), info);
	info.name = p_function;
	if (Variant::has_utility_function_return_value(p_function)) {
		info.return_info.type = Variant::get_utility_function_return_type(p_function);
		if (info.return_info.type == Variant::NIL) {
			info.return_info.usage |= PROPERTY_USAGE_NIL_IS_VARIANT;
		}
	}
	if (Variant::is_utility_function_vararg(p_function)) {
		info.flags |= METHOD_FLAG_VARARG;
	} else {
		for (int i = 0; i < Variant::get_utility_function_argument_count(p_function); i++) {
			PropertyInfo argument;
			argument.name = Variant::get_utility_function_argument_name(p_function, i);
			argument.type = Variant::get_utility_function_argument_type(p_function, i);
			info.arguments.push_back(argument);
		}
	}
	return info;
}

// --- Compatibility ------------------------------------------------------------------

bool VXScriptAnalyzer::check_type_compatibility(const DataType &p_target, const DataType &p_source, bool p_allow_implicit_conversion, const VXScriptParser::Node *p_source_node) {
	(void)p_source_node;
	ERR_FAIL_COND_V_MSG(!p_target.is_set(), true, "Parser bug (please report): Trying to check compatibility of unset target type");
	ERR_FAIL_COND_V_MSG(!p_source.is_set(), true, "Parser bug (please report): Trying to check compatibility of unset value type");

	if (p_target.kind == DataType::VARIANT || p_source.kind == DataType::VARIANT) {
		return true;
	}

	if (p_target.kind == DataType::BUILTIN) {
		bool valid = p_source.kind == DataType::BUILTIN && p_target.builtin_type == p_source.builtin_type;
		if (!valid && p_allow_implicit_conversion) {
			valid = Variant::can_convert_strict(p_source.builtin_type, p_target.builtin_type);
		}
		if (!valid) {
			return p_target.builtin_type == Variant::INT && p_source.kind == DataType::ENUM && !p_source.is_meta_type;
		}
		if (p_target.builtin_type == Variant::ARRAY && p_source.builtin_type == Variant::ARRAY) {
			if (p_target.has_container_element_types() && p_source.has_container_element_types()) {
				valid = p_target.get_container_element_type(0) == p_source.get_container_element_type(0);
			}
		}
		if (p_target.builtin_type == Variant::DICTIONARY && p_source.builtin_type == Variant::DICTIONARY) {
			if (p_target.container_element_types.size() > 0 && p_source.container_element_types.size() > 0 && p_target.get_container_element_type(0) != p_source.get_container_element_type(0)) {
				return false;
			}
			if (p_target.container_element_types.size() > 1 && p_source.container_element_types.size() > 1) {
				valid = p_target.get_container_element_type(1) == p_source.get_container_element_type(1);
			}
		}
		return valid;
	}

	if (p_target.kind == DataType::ENUM) {
		if (p_source.kind == DataType::BUILTIN) {
			return p_source.builtin_type == Variant::INT;
		}
		if (p_source.kind == DataType::ENUM) {
			return p_source.native_type == p_target.native_type;
		}
		return false;
	}

	// Object targets from here.
	if (p_source.kind == DataType::BUILTIN && p_source.builtin_type == Variant::NIL) {
		return true;
	}

	StringName src_native;
	Ref<Script> src_script;
	const VXScriptParser::ClassNode *src_class = nullptr;
	switch (p_source.kind) {
		case DataType::NATIVE:
			if (p_target.kind != DataType::NATIVE) {
				return false;
			}
			src_native = p_source.is_meta_type ? StringName(NATIVE_CLASS_HANDLE) : p_source.native_type;
			break;
		case DataType::SCRIPT:
			if (p_target.kind == DataType::CLASS || p_source.script_type.is_null()) {
				return false;
			}
			if (p_source.is_meta_type) {
				src_native = p_source.script_type->get_class_name();
			} else {
				src_script = p_source.script_type;
				src_native = src_script->get_instance_base_type();
			}
			break;
		case DataType::CLASS:
			if (p_source.is_meta_type) {
				src_native = SCRIPT_CLASS;
			} else {
				src_class = p_source.class_type;
				const VXScriptParser::ClassNode *base = src_class;
				while (base != nullptr && base->base_type.kind == DataType::CLASS && base->base_type.class_type != nullptr) {
					base = base->base_type.class_type;
				}
				if (base != nullptr) {
					src_native = base->base_type.native_type;
					src_script = base->base_type.script_type;
				}
			}
			break;
		default:
			break;
	}

	switch (p_target.kind) {
		case DataType::NATIVE:
			if (p_target.is_meta_type) {
				return ClassDB::is_parent_class(src_native, NATIVE_CLASS_HANDLE);
			}
			return ClassDB::is_parent_class(src_native, p_target.native_type);
		case DataType::SCRIPT:
			if (p_target.is_meta_type) {
				return p_target.script_type.is_valid() && ClassDB::is_parent_class(src_native, p_target.script_type->get_class_name());
			}
			for (Ref<Script> script = src_script; script.is_valid(); script = script->get_base_script()) {
				if (script == p_target.script_type) {
					return true;
				}
			}
			return false;
		case DataType::CLASS:
			if (p_target.is_meta_type) {
				return ClassDB::is_parent_class(src_native, SCRIPT_CLASS);
			}
			for (const VXScriptParser::ClassNode *node = src_class; node != nullptr; node = node->base_type.class_type) {
				if (node == p_target.class_type || (p_target.class_type != nullptr && node->qualified_name == p_target.class_type->qualified_name)) {
					return true;
				}
				if (node->base_type.kind != DataType::CLASS) {
					break;
				}
			}
			return false;
		default:
			return false;
	}
}

bool VXScriptAnalyzer::is_type_compatible(const DataType &p_target, const DataType &p_source, bool p_allow_implicit_conversion, const VXScriptParser::Node *p_source_node) {
	if (p_source_node != nullptr && p_target.kind == DataType::ENUM && p_source.kind == DataType::BUILTIN && p_source.builtin_type == Variant::INT) {
		parser->push_warning(p_source_node, VXScriptWarning::INT_AS_ENUM_WITHOUT_CAST);
	}
	return check_type_compatibility(p_target, p_source, p_allow_implicit_conversion, p_source_node);
}

DataType VXScriptAnalyzer::get_operation_type(Variant::Operator p_operation, const DataType &p_a, const DataType &p_b, bool &r_valid, const VXScriptParser::Node *p_source) {
	(void)p_source;
	DataType result;
	if (p_operation == Variant::OP_AND || p_operation == Variant::OP_OR) {
		r_valid = true;
		result.kind = DataType::BUILTIN;
		result.builtin_type = Variant::BOOL;
		result.type_source = DataType::ANNOTATED_INFERRED;
		return result;
	}
	auto operand_type = [](const DataType &p_type) {
		if (p_type.kind == DataType::ENUM) {
			return p_type.is_meta_type ? Variant::DICTIONARY : Variant::INT;
		}
		return p_type.builtin_type;
	};
	const Variant::Type a_type = operand_type(p_a);
	const Variant::Type b_type = operand_type(p_b);
	const bool hard = p_a.is_hard_type() && p_b.is_hard_type();

	if (p_operation == Variant::OP_ADD && a_type == Variant::ARRAY && b_type == Variant::ARRAY && p_a.has_container_element_types() && p_b.has_container_element_types() && p_a.get_container_element_type(0) == p_b.get_container_element_type(0)) {
		r_valid = true;
		result = p_a;
		result.type_source = hard ? DataType::ANNOTATED_INFERRED : DataType::INFERRED;
		return result;
	}
	if (Variant::get_validated_operator_evaluator(p_operation, a_type, b_type) != nullptr) {
		r_valid = true;
		result.kind = DataType::BUILTIN;
		result.builtin_type = Variant::get_operator_return_type(p_operation, a_type, b_type);
		result.type_source = hard ? DataType::ANNOTATED_INFERRED : DataType::INFERRED;
		return result;
	}
	r_valid = !hard;
	result.kind = DataType::VARIANT;
	return result;
}

DataType VXScriptAnalyzer::get_operation_type(Variant::Operator p_operation, const DataType &p_a, bool &r_valid, const VXScriptParser::Node *p_source) {
	DataType nil;
	nil.builtin_type = Variant::NIL;
	nil.type_source = DataType::ANNOTATED_INFERRED;
	return get_operation_type(p_operation, p_a, nil, r_valid, p_source);
}

void VXScriptAnalyzer::downgrade_node_type_source(VXScriptParser::Node *p_node) {
	VXScriptParser::IdentifierNode *identifier = nullptr;
	if (p_node->type == VXScriptParser::Node::IDENTIFIER) {
		identifier = static_cast<VXScriptParser::IdentifierNode *>(p_node);
	} else if (p_node->type == VXScriptParser::Node::SUBSCRIPT) {
		VXScriptParser::SubscriptNode *subscript = static_cast<VXScriptParser::SubscriptNode *>(p_node);
		if (subscript->is_attribute) {
			identifier = subscript->attribute;
		}
	}
	if (identifier == nullptr || identifier->source_node == nullptr) {
		return;
	}
	switch (identifier->source) {
		case VXScriptParser::IdentifierNode::FUNCTION_PARAMETER:
		case VXScriptParser::IdentifierNode::LOCAL_VARIABLE:
		case VXScriptParser::IdentifierNode::LOCAL_ITERATOR:
		case VXScriptParser::IdentifierNode::MEMBER_VARIABLE:
			identifier->source_node->set_datatype(error_type());
			break;
		default:
			break;
	}
}

// --- Constant conversion --------------------------------------------------------------

void VXScriptAnalyzer::update_const_expression_builtin_type(VXScriptParser::ExpressionNode *p_expression, const DataType &p_type, const char *p_usage, bool p_is_cast) {
	if (p_expression->get_datatype() == p_type) {
		return;
	}
	if (p_type.kind != DataType::BUILTIN && p_type.kind != DataType::ENUM) {
		return;
	}
	const DataType expression_type = p_expression->get_datatype();
	const bool is_enum_cast = p_is_cast && p_type.kind == DataType::ENUM && !p_type.is_meta_type && expression_type.builtin_type == Variant::INT;
	if (!is_enum_cast && !is_type_compatible(p_type, expression_type, true, p_expression)) {
		push_error(vformat("Cannot %s a value of type \"%s\" as \"%s\".", p_usage, expression_type.to_string(), p_type.to_string()), p_expression);
		return;
	}
	const DataType value_type = type_from_variant(p_expression->reduced_value, p_expression);
	if (!is_enum_cast && expression_type.is_variant() && !is_type_compatible(p_type, value_type, true, p_expression)) {
		push_error(vformat("Cannot %s a value of type \"%s\" as \"%s\".", p_usage, value_type.to_string(), p_type.to_string()), p_expression);
		return;
	}
	if (p_type.kind == DataType::ENUM && value_type.builtin_type == Variant::INT) {
		const int64_t value = p_expression->reduced_value;
		bool found = false;
		for (const KeyValuePair<StringName, int64_t> &member : p_type.enum_values) {
			if (member.value == value) {
				found = true;
				break;
			}
		}
		if (!found) {
			parser->push_warning(p_expression, VXScriptWarning::INT_AS_ENUM_WITHOUT_MATCH, { String(p_usage), p_expression->reduced_value.stringify(), p_type.to_string() });
		}
	}
	if (value_type.builtin_type == p_type.builtin_type) {
		p_expression->set_datatype(p_type);
		return;
	}
	Variant converted;
	const Variant *args[] = { &p_expression->reduced_value };
	Callable::CallError error;
	Variant::construct(p_type.builtin_type, converted, args, 1, error);
	if (error.error != Callable::CallError::CALL_OK) {
		push_error(vformat("Failed to convert a value of type \"%s\" to \"%s\".", value_type.to_string(), p_type.to_string()), p_expression);
		return;
	}
	if (p_type.builtin_type == Variant::INT && value_type.builtin_type == Variant::FLOAT) {
		parser->push_warning(p_expression, VXScriptWarning::NARROWING_CONVERSION);
	}
	p_expression->reduced_value = converted;
	p_expression->set_datatype(p_type);
}

namespace {

// Without its own element types: nested container types stay off literals.
DataType without_element_types(const DataType &p_type) {
	DataType type = p_type;
	type.container_element_types.clear();
	return type;
}

} // namespace

// One element, key or value of a container literal against its expected type:
// false (after the error) when it cannot go there.
static bool update_literal_part(VXScriptAnalyzer *p_analyzer, VXScriptParser::ExpressionNode *p_part, const DataType &p_expected, const VXScriptParser::Node *p_container, const String &p_message) {
	if (p_part->is_constant) {
		p_analyzer->update_const_expression_builtin_type(p_part, p_expected, "include");
	}
	const DataType actual = p_part->get_datatype();
	if (!actual.is_hard_type() || actual.is_variant()) {
		p_analyzer->mark_node_unsafe(p_part);
		return true;
	}
	if (!p_analyzer->is_type_compatible(p_expected, actual, true, p_container)) {
		if (VXScriptAnalyzer::check_type_compatibility(actual, p_expected)) {
			p_analyzer->mark_node_unsafe(p_part);
			return true;
		}
		p_analyzer->push_error(vformat(p_message, actual.to_string()), p_part);
		return false;
	}
	return true;
}

void VXScriptAnalyzer::update_array_literal_element_type(VXScriptParser::ArrayNode *p_array, const DataType &p_element_type) {
	const DataType expected = without_element_types(p_element_type);
	const String message = "Cannot have an element of type \"%s\" in an array of type \"Array[" + expected.to_string() + "]\".";
	for (int i = 0; i < p_array->elements.size(); i++) {
		VXScriptParser::ExpressionNode *element = p_array->elements[i];
		if (element != nullptr && !update_literal_part(this, element, expected, p_array, message)) {
			return;
		}
	}
	DataType array_type = p_array->get_datatype();
	array_type.set_container_element_type(0, expected);
	p_array->set_datatype(array_type);
}

void VXScriptAnalyzer::update_dictionary_literal_element_type(VXScriptParser::DictionaryNode *p_dictionary, const DataType &p_key_element_type, const DataType &p_value_element_type) {
	const DataType expected_key = without_element_types(p_key_element_type);
	const DataType expected_value = without_element_types(p_value_element_type);
	const String types = vformat("Dictionary[%s, %s]", expected_key.to_string(), expected_value.to_string());
	const String key_message = "Cannot have a key of type \"%s\" in a dictionary of type \"" + types + "\".";
	const String value_message = "Cannot have a value of type \"%s\" in a dictionary of type \"" + types + "\".";
	for (int i = 0; i < p_dictionary->elements.size(); i++) {
		const VXScriptParser::DictionaryNode::Pair &pair = p_dictionary->elements[i];
		if (pair.key != nullptr && !update_literal_part(this, pair.key, expected_key, p_dictionary, key_message)) {
			return;
		}
		if (pair.value != nullptr && !update_literal_part(this, pair.value, expected_value, p_dictionary, value_message)) {
			return;
		}
	}
	DataType dictionary_type = p_dictionary->get_datatype();
	dictionary_type.set_container_element_type(0, expected_key);
	dictionary_type.set_container_element_type(1, expected_value);
	p_dictionary->set_datatype(dictionary_type);
}
