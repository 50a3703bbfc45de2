// Annotations: the registry shared by all parsers, reading and validating
// one annotation, and the handlers the parser itself applies.
#include "modules/vxscript/vxscript_parser.h"

#include "core/error_reporting/error_macros.h"
#include "core/object/class_db.h"
#include "core/os/mutex.h"
#include "core/variant/dictionary.h"
#include "core/variant/variant_glue.h"

#include <climits>

using Token = VXScriptTokenizer::Token;

namespace {

Mutex annotation_registry_lock;

PropertyInfo argument(Variant::Type p_type, const char *p_name) {
	return PropertyInfo(p_type, p_name);
}

} // namespace

HashMap<StringName, VXScriptParser::AnnotationInfo> &VXScriptParser::_valid_annotations() {
	static HashMap<StringName, AnnotationInfo> valid_annotations;
	return valid_annotations;
}

bool VXScriptParser::register_annotation(const MethodInfo &p_info, uint32_t p_target_kinds, bool (VXScriptParser::*p_apply)(AnnotationNode *, Node *, ClassNode *), const Vector<Variant> &p_default_arguments, bool p_is_vararg) {
	HashMap<StringName, AnnotationInfo> &valid_annotations = _valid_annotations();
	ERR_FAIL_COND_V_MSG(valid_annotations.has(p_info.name), false, vformat(R"(Annotation "%s" already registered.)", p_info.name));

	AnnotationInfo new_annotation;
	new_annotation.info = p_info;
	new_annotation.info.default_args = p_default_arguments;
	if (p_is_vararg) {
		new_annotation.info.flags |= METHOD_FLAG_VARARG;
	}
	new_annotation.apply = p_apply;
	new_annotation.target_kind = p_target_kinds;
	valid_annotations[p_info.name] = new_annotation;
	return true;
}

void VXScriptParser::_register_annotations() {
	// Filled once, before any parser reads it; only read afterwards.
	MutexLock lock(annotation_registry_lock);
	if (!_valid_annotations().is_empty()) {
		return;
	}
	typedef AnnotationInfo A;
	const Variant::Type S = Variant::STRING;
	// Script.
	register_annotation(MethodInfo("@tool"), A::SCRIPT, &VXScriptParser::tool_annotation);
	register_annotation(MethodInfo("@icon", argument(S, "icon_path")), A::SCRIPT, &VXScriptParser::icon_annotation);
	register_annotation(MethodInfo("@static_unload"), A::SCRIPT, &VXScriptParser::static_unload_annotation);
	register_annotation(MethodInfo("@abstract"), A::SCRIPT | A::CLASS | A::FUNCTION, &VXScriptParser::abstract_annotation);
	// Variables: applied by the analyzer once their types are known.
	register_annotation(MethodInfo("@onready"), A::VARIABLE, &VXScriptParser::onready_annotation);
	register_annotation(MethodInfo("@export"), A::VARIABLE, &VXScriptParser::export_annotations<PROPERTY_HINT_NONE, Variant::NIL>);
	register_annotation(MethodInfo("@export_enum", argument(S, "names")), A::VARIABLE, &VXScriptParser::export_annotations<PROPERTY_HINT_ENUM, Variant::NIL>, Vector<Variant>(), true);
	register_annotation(MethodInfo("@export_file", argument(S, "filter")), A::VARIABLE, &VXScriptParser::export_annotations<PROPERTY_HINT_FILE, Variant::STRING>, { "" }, true);
	register_annotation(MethodInfo("@export_file_path", argument(S, "filter")), A::VARIABLE, &VXScriptParser::export_annotations<PROPERTY_HINT_FILE_PATH, Variant::STRING>, { "" }, true);
	register_annotation(MethodInfo("@export_dir"), A::VARIABLE, &VXScriptParser::export_annotations<PROPERTY_HINT_DIR, Variant::STRING>);
	register_annotation(MethodInfo("@export_global_file", argument(S, "filter")), A::VARIABLE, &VXScriptParser::export_annotations<PROPERTY_HINT_GLOBAL_FILE, Variant::STRING>, { "" }, true);
	register_annotation(MethodInfo("@export_global_dir"), A::VARIABLE, &VXScriptParser::export_annotations<PROPERTY_HINT_GLOBAL_DIR, Variant::STRING>);
	register_annotation(MethodInfo("@export_multiline", argument(S, "hint")), A::VARIABLE, &VXScriptParser::export_annotations<PROPERTY_HINT_MULTILINE_TEXT, Variant::STRING>, { "" }, true);
	register_annotation(MethodInfo("@export_placeholder", argument(S, "placeholder")), A::VARIABLE, &VXScriptParser::export_annotations<PROPERTY_HINT_PLACEHOLDER_TEXT, Variant::STRING>);
	register_annotation(MethodInfo("@export_range", argument(Variant::FLOAT, "min"), argument(Variant::FLOAT, "max"), argument(Variant::FLOAT, "step"), argument(S, "extra_hints")), A::VARIABLE, &VXScriptParser::export_annotations<PROPERTY_HINT_RANGE, Variant::FLOAT>, { 1.0, "" }, true);
	register_annotation(MethodInfo("@export_exp_easing", argument(S, "hints")), A::VARIABLE, &VXScriptParser::export_annotations<PROPERTY_HINT_EXP_EASING, Variant::FLOAT>, { "" }, true);
	register_annotation(MethodInfo("@export_color_no_alpha"), A::VARIABLE, &VXScriptParser::export_annotations<PROPERTY_HINT_COLOR_NO_ALPHA, Variant::COLOR>);
	register_annotation(MethodInfo("@export_node_path", argument(S, "type")), A::VARIABLE, &VXScriptParser::export_annotations<PROPERTY_HINT_NODE_PATH_VALID_TYPES, Variant::NODE_PATH>, { "" }, true);
	register_annotation(MethodInfo("@export_flags", argument(S, "names")), A::VARIABLE, &VXScriptParser::export_annotations<PROPERTY_HINT_FLAGS, Variant::INT>, Vector<Variant>(), true);
	register_annotation(MethodInfo("@export_flags_2d_render"), A::VARIABLE, &VXScriptParser::export_annotations<PROPERTY_HINT_LAYERS_2D_RENDER, Variant::INT>);
	register_annotation(MethodInfo("@export_flags_2d_physics"), A::VARIABLE, &VXScriptParser::export_annotations<PROPERTY_HINT_LAYERS_2D_PHYSICS, Variant::INT>);
	register_annotation(MethodInfo("@export_flags_2d_navigation"), A::VARIABLE, &VXScriptParser::export_annotations<PROPERTY_HINT_LAYERS_2D_NAVIGATION, Variant::INT>);
	register_annotation(MethodInfo("@export_flags_3d_render"), A::VARIABLE, &VXScriptParser::export_annotations<PROPERTY_HINT_LAYERS_3D_RENDER, Variant::INT>);
	register_annotation(MethodInfo("@export_flags_3d_physics"), A::VARIABLE, &VXScriptParser::export_annotations<PROPERTY_HINT_LAYERS_3D_PHYSICS, Variant::INT>);
	register_annotation(MethodInfo("@export_flags_3d_navigation"), A::VARIABLE, &VXScriptParser::export_annotations<PROPERTY_HINT_LAYERS_3D_NAVIGATION, Variant::INT>);
	register_annotation(MethodInfo("@export_flags_avoidance"), A::VARIABLE, &VXScriptParser::export_annotations<PROPERTY_HINT_LAYERS_AVOIDANCE, Variant::INT>);
	register_annotation(MethodInfo("@export_storage"), A::VARIABLE, &VXScriptParser::export_storage_annotation);
	register_annotation(MethodInfo("@export_custom", argument(Variant::INT, "hint"), argument(S, "hint_string"), argument(Variant::INT, "usage")), A::VARIABLE, &VXScriptParser::export_custom_annotation, { PROPERTY_USAGE_DEFAULT });
	register_annotation(MethodInfo("@export_tool_button", argument(S, "text"), argument(S, "icon")), A::VARIABLE, nullptr, { "" });
	// Export grouping.
	register_annotation(MethodInfo("@export_category", argument(S, "name")), A::STANDALONE, &VXScriptParser::export_group_annotations<PROPERTY_USAGE_CATEGORY>);
	register_annotation(MethodInfo("@export_group", argument(S, "name"), argument(S, "prefix")), A::STANDALONE, &VXScriptParser::export_group_annotations<PROPERTY_USAGE_GROUP>, { "" });
	register_annotation(MethodInfo("@export_subgroup", argument(S, "name"), argument(S, "prefix")), A::STANDALONE, &VXScriptParser::export_group_annotations<PROPERTY_USAGE_SUBGROUP>, { "" });
	// Warnings.
	register_annotation(MethodInfo("@warning_ignore", argument(S, "warning")), A::CLASS_LEVEL | A::STATEMENT, &VXScriptParser::warning_ignore_annotation, Vector<Variant>(), true);
	register_annotation(MethodInfo("@warning_ignore_start", argument(S, "warning")), A::STANDALONE, &VXScriptParser::warning_ignore_region_annotations, Vector<Variant>(), true);
	register_annotation(MethodInfo("@warning_ignore_restore", argument(S, "warning")), A::STANDALONE, &VXScriptParser::warning_ignore_region_annotations, Vector<Variant>(), true);
	// Networking.
	register_annotation(MethodInfo("@rpc", argument(S, "mode"), argument(S, "sync"), argument(S, "transfer_mode"), argument(Variant::INT, "transfer_channel")), A::FUNCTION, &VXScriptParser::rpc_annotation, { "authority", "call_remote", "reliable", 0 });
}

void VXScriptParser::get_annotation_list(List<MethodInfo> *r_annotations) {
	_register_annotations();
	for (const KeyValuePair<StringName, AnnotationInfo> &E : _valid_annotations()) {
		r_annotations->push_back(E.value.info);
	}
}

bool VXScriptParser::AnnotationNode::applies_to(uint32_t p_target_kinds) const {
	return info != nullptr && (info->target_kind & p_target_kinds) != 0;
}

bool VXScriptParser::AnnotationNode::apply(VXScriptParser *p_this, Node *p_target, ClassNode *p_class) {
	if (is_applied) {
		return true;
	}
	is_applied = true;
	const AnnotationInfo *registered = _valid_annotations().getptr(name);
	ERR_FAIL_NULL_V(registered, false);
	// The tool button is applied by the script runtime.
	ERR_FAIL_NULL_V_MSG(registered->apply, false, vformat(R"(Annotation "%s" is applied by the script runtime.)", name));
	return (p_this->*(registered->apply))(this, p_target, p_class);
}

// --- Reading --------------------------------------------------------------------------

VXScriptParser::AnnotationNode *VXScriptParser::parse_annotation(uint32_t p_valid_targets) {
	AnnotationNode *annotation = create_node<AnnotationNode>();
	annotation->name = previous.literal;

	bool valid = true;
	const AnnotationInfo *registered = _valid_annotations().getptr(annotation->name);
	if (registered != nullptr) {
		annotation->info = registered;
		if (!annotation->applies_to(p_valid_targets)) {
			if (annotation->applies_to(AnnotationInfo::SCRIPT)) {
				push_error(vformat(R"(Annotation "%s" must be at the top of the script, before "extends" and "class_name".)", annotation->name));
			} else {
				push_error(vformat(R"(Annotation "%s" is not allowed in this level.)", annotation->name));
			}
			valid = false;
		}
	} else {
		const String name = annotation->name;
		if (name == "@deprecated") {
			push_error(R"("@deprecated" annotation does not exist. Use "## @deprecated: Reason here." instead.)");
		} else if (name == "@experimental") {
			push_error(R"("@experimental" annotation does not exist. Use "## @experimental: Reason here." instead.)");
		} else if (name == "@tutorial") {
			push_error(R"("@tutorial" annotation does not exist. Use "## @tutorial(Title): https://example.com" instead.)");
		} else {
			push_error(vformat(R"(Unrecognized annotation: "%s".)", name));
		}
		valid = false;
	}

	if (check(Token::TK_PARENTHESIS_OPEN)) {
		// The arguments are read even for an invalid annotation, so parsing goes on.
		push_multiline(true);
		advance();
		do {
			if (check(Token::TK_PARENTHESIS_CLOSE)) {
				break;
			}
			ExpressionNode *argument = parse_expression(false);
			if (argument == nullptr) {
				push_error("Expected expression as the annotation argument.");
				valid = false;
			} else {
				annotation->arguments.push_back(argument);
			}
		} while (match(Token::TK_COMMA) && !is_at_end());
		pop_multiline();
		consume(Token::TK_PARENTHESIS_CLOSE, R"*(Expected ")" after annotation arguments.)*");
	}

	complete_extents(annotation);
	match(Token::TK_NEWLINE); // Newlines are allowed after annotations.

	if (valid) {
		valid = validate_annotation_arguments(annotation);
	}
	return valid ? annotation : nullptr;
}

bool VXScriptParser::validate_annotation_arguments(AnnotationNode *p_annotation) {
	const AnnotationInfo *registered = _valid_annotations().getptr(p_annotation->name);
	ERR_FAIL_NULL_V_MSG(registered, false, vformat(R"(Annotation "%s" not found to validate.)", p_annotation->name));

	const MethodInfo &info = registered->info;
	const int given = p_annotation->arguments.size();
	const int declared = info.arguments.size();
	const int optional = info.default_args.size();
	if ((info.flags & METHOD_FLAG_VARARG) == 0 && given > declared) {
		push_error(vformat(R"(Annotation "%s" requires at most %d arguments, but %d were given.)", p_annotation->name, declared, given));
		return false;
	}
	if (given < declared - optional) {
		push_error(vformat(R"(Annotation "%s" requires at least %d arguments, but %d were given.)", p_annotation->name, declared - optional, given));
		return false;
	}

	// Applied before any analysis: their arguments must be written strings.
	const String name = p_annotation->name;
	if (name == "@icon" || name == "@warning_ignore_start" || name == "@warning_ignore_restore") {
		for (int i = 0; i < p_annotation->arguments.size(); i++) {
			const ExpressionNode *argument = p_annotation->arguments[i];
			if (argument->type != Node::LITERAL || static_cast<const LiteralNode *>(argument)->value.get_type() != Variant::STRING) {
				push_error(vformat(R"(Argument %d of annotation "%s" must be a string literal.)", i + 1, p_annotation->name), argument);
				return false;
			}
			p_annotation->resolved_arguments.push_back(static_cast<const LiteralNode *>(argument)->value);
		}
	}
	return true;
}

void VXScriptParser::clear_unused_annotations() {
	for (int64_t i205 = 0; i205 < int64_t(annotation_stack.size()); i205++) {
		const AnnotationNode * annotation = annotation_stack[i205];
		push_error(vformat(R"(Annotation "%s" does not precede a valid target, so it will have no effect.)", annotation->name), annotation);
	}
	annotation_stack.clear();
}

// --- Script, class and function handlers ------------------------------------------------

bool VXScriptParser::tool_annotation(AnnotationNode *p_annotation, Node *p_target, ClassNode *p_class) {
	if (is_tool) {
		push_error(R"("@tool" annotation can only be used once.)", p_annotation);
		return false;
	}
	is_tool = true;
	return true;
}

bool VXScriptParser::icon_annotation(AnnotationNode *p_annotation, Node *p_target, ClassNode *p_class) {
	ERR_FAIL_COND_V_MSG(p_target == nullptr || p_target->type != Node::CLASS, false, R"("@icon" annotation can only be applied to classes.)");
	if (p_annotation->resolved_arguments.is_empty()) {
		push_error(R"("@icon" annotation argument must contain the path to the icon.)", p_annotation);
		return false;
	}
	ClassNode *class_node = static_cast<ClassNode *>(p_target);
	if (!class_node->icon_path.is_empty()) {
		push_error(R"("@icon" annotation can only be used once.)", p_annotation);
		return false;
	}
	const String path = p_annotation->resolved_arguments[0];
	if (path.is_empty()) {
		push_error(R"("@icon" annotation argument must contain the path to the icon.)", p_annotation->arguments[0]);
		return false;
	}
	class_node->icon_path = path;
	if (path.is_relative_path()) {
		class_node->simplified_icon_path = script_path.get_base_dir().path_join(path).simplify_path();
	} else {
		class_node->simplified_icon_path = path.simplify_path();
	}
	return true;
}

bool VXScriptParser::static_unload_annotation(AnnotationNode *p_annotation, Node *p_target, ClassNode *p_class) {
	if (p_target == nullptr || p_target->type != Node::CLASS) {
		push_error(vformat(R"("%s" annotation can only be applied to classes.)", p_annotation->name), p_annotation);
		return false;
	}
	ClassNode *class_node = static_cast<ClassNode *>(p_target);
	if (class_node->has_static_unload) {
		push_error(vformat(R"("%s" annotation can only be used once per script.)", p_annotation->name), p_annotation);
		return false;
	}
	class_node->has_static_unload = true;
	return true;
}

bool VXScriptParser::abstract_annotation(AnnotationNode *p_annotation, Node *p_target, ClassNode *p_class) {
	if (p_target == nullptr) {
		push_error(R"("@abstract" annotation can only be applied to classes and functions.)", p_annotation);
		return false;
	}
	if (p_target->type == Node::CLASS) {
		ClassNode *class_node = static_cast<ClassNode *>(p_target);
		if (class_node->is_abstract) {
			push_error(R"("@abstract" annotation can only be used once per class.)", p_annotation);
			return false;
		}
		class_node->is_abstract = true;
		return true;
	}
	if (p_target->type == Node::FUNCTION) {
		FunctionNode *function_node = static_cast<FunctionNode *>(p_target);
		if (function_node->is_static) {
			push_error(R"("@abstract" annotation cannot be applied to static functions.)", p_annotation);
			return false;
		}
		if (function_node->is_abstract) {
			push_error(R"("@abstract" annotation can only be used once per function.)", p_annotation);
			return false;
		}
		function_node->is_abstract = true;
		return true;
	}
	push_error(R"("@abstract" annotation can only be applied to classes and functions.)", p_annotation);
	return false;
}

bool VXScriptParser::onready_annotation(AnnotationNode *p_annotation, Node *p_target, ClassNode *p_class) {
	ERR_FAIL_COND_V_MSG(p_target == nullptr || p_target->type != Node::VARIABLE, false, R"("@onready" annotation can only be applied to class variables.)");
	if (p_class != nullptr) {
		// Checked once the class's base is resolved.
		const DataType class_type = p_class->get_datatype();
		if (class_type.is_set() && !ClassDB::is_parent_class(class_type.native_type, "Node")) {
			push_error(R"("@onready" can only be used in classes that inherit "Node".)", p_annotation);
			return false;
		}
	}
	VariableNode *variable = static_cast<VariableNode *>(p_target);
	if (variable->is_static) {
		push_error(R"("@onready" annotation cannot be applied to a static variable.)", p_annotation);
		return false;
	}
	if (variable->onready) {
		push_error(R"("@onready" annotation can only be used once per variable.)", p_annotation);
		return false;
	}
	variable->onready = true;
	if (p_class != nullptr) {
		p_class->onready_used = true;
	}
	return true;
}

bool VXScriptParser::_check_exportable(AnnotationNode *p_annotation, VariableNode *p_variable) {
	if (p_variable->is_static) {
		push_error(vformat(R"(Annotation "%s" cannot be applied to a static variable.)", p_annotation->name), p_annotation);
		return false;
	}
	if (p_variable->exported) {
		push_error(vformat(R"(Annotation "%s" cannot be used with another "@export" annotation.)", p_annotation->name), p_annotation);
		return false;
	}
	return true;
}

namespace {

// The packed arrays that hold values of p_type.
Vector<Variant::Type> packed_arrays_of(Variant::Type p_type) {
	switch (p_type) {
		case Variant::INT:
			return { Variant::PACKED_BYTE_ARRAY, Variant::PACKED_INT32_ARRAY, Variant::PACKED_INT64_ARRAY };
		case Variant::FLOAT:
			return { Variant::PACKED_FLOAT32_ARRAY, Variant::PACKED_FLOAT64_ARRAY };
		case Variant::STRING:
			return { Variant::PACKED_STRING_ARRAY };
		case Variant::VECTOR2:
			return { Variant::PACKED_VECTOR2_ARRAY };
		case Variant::VECTOR3:
			return { Variant::PACKED_VECTOR3_ARRAY };
		case Variant::VECTOR4:
			return { Variant::PACKED_VECTOR4_ARRAY };
		case Variant::COLOR:
			return { Variant::PACKED_COLOR_ARRAY };
		default:
			return {};
	}
}

} // namespace

String VXScriptParser::get_annotation_error_string(const StringName &p_annotation_name, const Vector<Variant::Type> &p_expected_types, const DataType &p_provided_type) {
	Vector<String> types;
	for (int i = 0; i < p_expected_types.size(); i++) {
		const String name = Variant::get_type_name(p_expected_types[i]);
		types.push_back(name);
		types.push_back("Array[" + name + "]");
		const Vector<Variant::Type> packed = packed_arrays_of(p_expected_types[i]);
		for (int j = 0; j < packed.size(); j++) {
			types.push_back(Variant::get_type_name(packed[j]));
		}
	}
	String joined;
	for (int i = 0; i < types.size(); i++) {
		if (i > 0) {
			joined += types.size() == 2 ? " or " : (i == types.size() - 1 ? ", or " : ", ");
		}
		joined += "\"" + types[i] + "\"";
	}
	return vformat(R"("%s" annotation requires a variable of type %s, but type "%s" was given instead.)", p_annotation_name, joined, p_provided_type.to_string());
}

namespace {

// Interned once: the export handler picks its steps by name identity. Lazy
// names, so the table's cleanup at shutdown takes them back.
struct ExportNames {
	LazyStringName export_plain { "@export" };
	LazyStringName export_enum { "@export_enum" };
	LazyStringName export_range { "@export_range" };
	LazyStringName export_multiline { "@export_multiline" };
	LazyStringName export_flags { "@export_flags" };
	LazyStringName export_node_path { "@export_node_path" };
	LazyStringName export_placeholder { "@export_placeholder" };
	LazyStringName resource { "Resource" };
	LazyStringName node { "Node" };
};

const ExportNames &export_names() {
	static const ExportNames names;
	return names;
}

// The element type of a packed array, NIL for other types.
Variant::Type packed_array_element(Variant::Type p_type) {
	for (Variant::Type element : { Variant::INT, Variant::FLOAT, Variant::STRING, Variant::VECTOR2, Variant::VECTOR3, Variant::VECTOR4, Variant::COLOR }) {
		if (packed_arrays_of(element).has(p_type)) {
			return element;
		}
	}
	return Variant::NIL;
}

// "type[/hint]:hint_string", the element or key part of a type-string hint.
String type_string_part(const PropertyInfo &p_info) {
	String part = itos(p_info.type);
	if (p_info.hint != PROPERTY_HINT_NONE) {
		part += "/" + itos(p_info.hint);
	}
	return part + ":" + p_info.hint_string;
}

} // namespace

bool VXScriptParser::_export_type_info(AnnotationNode *p_annotation, const DataType &p_type, ClassNode *p_class, PropertyInfo &r_info) {
	const ExportNames &names = export_names();
	switch (p_type.kind) {
		case DataType::BUILTIN:
			r_info.type = p_type.builtin_type;
			r_info.hint = PROPERTY_HINT_NONE;
			r_info.hint_string = String();
			break;
		case DataType::NATIVE:
		case DataType::SCRIPT:
		case DataType::CLASS: {
			const StringName class_name = find_narrowest_native_or_global_class(p_type);
			if (ClassDB::is_parent_class(p_type.native_type, names.resource)) {
				r_info.hint = PROPERTY_HINT_RESOURCE_TYPE;
			} else if (ClassDB::is_parent_class(p_type.native_type, names.node)) {
				r_info.hint = PROPERTY_HINT_NODE_TYPE;
			} else {
				push_error(R"(Export type can only be built-in, a resource, a node, or an enum.)", p_annotation);
				return false;
			}
			r_info.type = Variant::OBJECT;
			r_info.hint_string = class_name;
		} break;
		case DataType::ENUM:
			if (p_type.is_meta_type) {
				r_info.type = Variant::DICTIONARY;
			} else {
				r_info.type = Variant::INT;
				r_info.hint = PROPERTY_HINT_ENUM;
				String enum_hint;
				for (const KeyValuePair<StringName, int64_t> &value : p_type.enum_values) {
					if (!enum_hint.is_empty()) {
						enum_hint += ",";
					}
					enum_hint += String(value.key).capitalize().xml_escape() + ":" + String::num_int64(value.value);
				}
				r_info.hint_string = enum_hint;
				r_info.usage |= PROPERTY_USAGE_CLASS_IS_ENUM;
				r_info.class_name = String(p_type.native_type).replace("::", ".");
			}
			break;
		case DataType::VARIANT:
			r_info.usage |= PROPERTY_USAGE_NIL_IS_VARIANT;
			r_info.type = Variant::NIL;
			break;
		default:
			push_error(R"(Export type can only be built-in, a resource, a node, or an enum.)", p_annotation);
			return false;
	}
	if (r_info.hint == PROPERTY_HINT_NODE_TYPE && !ClassDB::is_parent_class(p_class->base_type.native_type, names.node)) {
		push_error(vformat(R"(Node export is only supported in Node-derived classes, but the current class inherits "%s".)", p_class->base_type.to_string()), p_annotation);
		return false;
	}
	return true;
}

template <PropertyHint t_hint, Variant::Type t_type>
bool VXScriptParser::export_annotations(AnnotationNode *p_annotation, Node *p_target, ClassNode *p_class) {
	ERR_FAIL_NULL_V(p_target, false);
	ERR_FAIL_COND_V_MSG(p_target->type != Node::VARIABLE, false, vformat(R"("%s" annotation can only be applied to variables.)", p_annotation->name));
	ERR_FAIL_NULL_V(p_class, false);
	const ExportNames &names = export_names();
	const StringName &name = p_annotation->name;

	VariableNode *variable = static_cast<VariableNode *>(p_target);
	if (!_check_exportable(p_annotation, variable)) {
		return false;
	}
	variable->exported = true;
	variable->export_info.type = t_type;
	variable->export_info.hint = t_hint;

	String hint_string;
	for (int i = 0; i < p_annotation->resolved_arguments.size(); i++) {
		const String text = p_annotation->resolved_arguments[i];
		const ExpressionNode *at = i < p_annotation->arguments.size() ? p_annotation->arguments[i] : nullptr;
		const Node *origin = at ? static_cast<const Node *>(at) : p_annotation;
		if (name != names.export_placeholder) {
			if (text.is_empty()) {
				push_error(vformat(R"(Argument %d of annotation "%s" is empty.)", i + 1, name), origin);
				return false;
			}
			if (text.contains(",")) {
				push_error(vformat(R"(Argument %d of annotation "%s" contains a comma. Use separate arguments instead.)", i + 1, name), origin);
				return false;
			}
		}
		if (name == names.export_flags) {
			const Vector<String> parts = text.split(":", true, 1);
			if (parts[0].is_empty()) {
				push_error(vformat(R"(Invalid argument %d of annotation "@export_flags": Expected flag name.)", i + 1), origin);
				return false;
			}
			if (parts.size() == 2) {
				if (parts[1].is_empty()) {
					push_error(vformat(R"(Invalid argument %d of annotation "@export_flags": Expected flag value.)", i + 1), origin);
					return false;
				}
				if (!parts[1].is_valid_int()) {
					push_error(vformat(R"(Invalid argument %d of annotation "@export_flags": The flag value must be a valid integer.)", i + 1), origin);
					return false;
				}
				const int64_t value = parts[1].to_int();
				if (value < 1 || value >= (int64_t(1) << 32)) {
					push_error(vformat(R"(Invalid argument %d of annotation "@export_flags": The flag value must be at least 1 and at most 2 ** %d - 1.)", i + 1, 32), origin);
					return false;
				}
			} else if (i >= 32) {
				push_error(vformat(R"(Invalid argument %d of annotation "@export_flags": Starting from argument %d, the flag value must be specified explicitly.)", i + 1, 33), origin);
				return false;
			}
		} else if (name == names.export_node_path) {
			String native_class = text;
			if (ScriptRegistry::has_global_class(text)) {
				native_class = ScriptRegistry::get_global_class_native_base(text);
			}
			if (!ClassDB::class_exists(native_class) || !ClassDB::is_class_exposed(native_class)) {
				push_error(vformat(R"(Invalid argument %d of annotation "@export_node_path": The class "%s" was not found in the global scope.)", i + 1, text), origin);
				return false;
			}
			if (!ClassDB::is_parent_class(native_class, names.node)) {
				push_error(vformat(R"(Invalid argument %d of annotation "@export_node_path": The class "%s" does not inherit "Node".)", i + 1, text), origin);
				return false;
			}
		}
		if (i > 0) {
			hint_string += ",";
		}
		hint_string += text;
	}
	variable->export_info.hint_string = hint_string;

	// The type to export: the declared one, else the initializer's.
	DataType export_type = variable->get_datatype();
	if (export_type.is_variant() && variable->initializer != nullptr && variable->initializer->get_datatype().is_set()) {
		export_type = variable->initializer->get_datatype();
		export_type.type_source = DataType::INFERRED;
	}
	Variant::Type container_type = export_type.builtin_type;
	bool is_array = false;
	bool is_dictionary = false;
	const bool is_builtin = export_type.kind == DataType::BUILTIN;
	if (is_builtin && export_type.builtin_type == Variant::ARRAY && export_type.has_container_element_types()) {
		export_type = export_type.get_container_element_type(0);
		container_type = Variant::ARRAY;
		is_array = true;
	} else if (is_builtin && packed_array_element(export_type.builtin_type) != Variant::NIL) {
		const DataType::TypeSource source = variable->get_datatype().type_source;
		DataType element;
		element.kind = DataType::BUILTIN;
		element.builtin_type = packed_array_element(export_type.builtin_type);
		element.type_source = source;
		export_type = element;
		is_array = true;
	}
	if (export_type.kind == DataType::BUILTIN && export_type.builtin_type == Variant::DICTIONARY && export_type.has_container_element_types()) {
		DataType value_type = export_type.container_element_types.size() > 1 ? export_type.container_element_types[1] : DataType::get_variant_type();
		export_type = export_type.container_element_types[0];
		export_type.set_container_element_type(0, value_type);
		is_dictionary = true;
	}

	const DataType declared_type = variable->get_datatype();
	PropertyInfo &info = variable->export_info;
	if (name == names.export_multiline) {
		if (export_type.kind == DataType::BUILTIN && export_type.builtin_type == Variant::DICTIONARY) {
			info.type = Variant::DICTIONARY;
		} else if (export_type.kind != DataType::BUILTIN || export_type.builtin_type != Variant::STRING) {
			push_error(get_annotation_error_string(name, { Variant::STRING, Variant::DICTIONARY }, declared_type), p_annotation);
			return false;
		}
	} else if (name == names.export_enum) {
		bool fits = false;
		if (export_type.kind != DataType::BUILTIN) {
			info.type = Variant::INT;
			fits = export_type.is_variant();
		} else if (export_type.builtin_type == Variant::STRING) {
			info.type = Variant::STRING;
			fits = true;
		} else {
			info.type = Variant::INT;
			fits = export_type.builtin_type == Variant::INT;
		}
		if (!fits) {
			push_error(get_annotation_error_string(name, { Variant::INT, Variant::STRING }, declared_type), p_annotation);
			return false;
		}
	} else if (name == names.export_plain) {
		if (variable->datatype_specifier == nullptr && variable->initializer == nullptr) {
			push_error(R"(Cannot use simple "@export" annotation with variable without type or initializer, since type can't be inferred.)", p_annotation);
			return false;
		}
		if (export_type.has_no_type()) {
			push_error(R"(Cannot use simple "@export" annotation because the type of the initialized value can't be inferred.)", p_annotation);
			return false;
		}
		if (!_export_type_info(p_annotation, export_type, p_class, info)) {
			return false;
		}
		if (is_dictionary) {
			const String key_part = type_string_part(info);
			const DataType value_type = export_type.get_container_element_type(0);
			PropertyInfo value_info;
			if (value_type.is_variant() || value_type.has_no_type()) {
				value_info.type = value_type.builtin_type;
			} else if (!_export_type_info(p_annotation, value_type, p_class, value_info)) {
				return false;
			}
			info.type = Variant::DICTIONARY;
			info.hint = PROPERTY_HINT_TYPE_STRING;
			info.hint_string = key_part + ";" + type_string_part(value_info);
			info.usage = PROPERTY_USAGE_DEFAULT;
			info.class_name = StringName();
		}
	} else {
		if (name == names.export_range && export_type.kind == DataType::BUILTIN && export_type.builtin_type == Variant::INT) {
			info.type = Variant::INT;
		}
		bool fits = export_type.is_variant();
		if (export_type.kind == DataType::BUILTIN) {
			const Variant::Type held = export_type.builtin_type;
			fits = held == t_type || (t_type == Variant::FLOAT && held == Variant::INT) || (t_type == Variant::INT && held == Variant::FLOAT);
		}
		if (!fits) {
			push_error(get_annotation_error_string(name, { t_type }, declared_type), p_annotation);
			return false;
		}
	}

	if (is_array) {
		info.hint_string = type_string_part(info);
		info.hint = PROPERTY_HINT_TYPE_STRING;
		info.type = container_type;
		info.usage = PROPERTY_USAGE_DEFAULT;
		info.class_name = StringName();
	}
	return true;
}

// The group's title, and for groups and subgroups the property-name prefix.
template <PropertyUsageFlags t_usage>
bool VXScriptParser::export_group_annotations(AnnotationNode *p_annotation, Node *p_target, ClassNode *p_class) {
	ERR_FAIL_COND_V(p_annotation->resolved_arguments.is_empty(), false);
	p_annotation->export_info.name = p_annotation->resolved_arguments[0];
	p_annotation->export_info.usage = t_usage;
	if (t_usage != PROPERTY_USAGE_CATEGORY && p_annotation->resolved_arguments.size() == 2) {
		p_annotation->export_info.hint_string = p_annotation->resolved_arguments[1];
	}
	return true;
}

bool VXScriptParser::export_storage_annotation(AnnotationNode *p_annotation, Node *p_target, ClassNode *p_class) {
	ERR_FAIL_COND_V_MSG(p_target == nullptr || p_target->type != Node::VARIABLE, false, vformat(R"("%s" annotation can only be applied to variables.)", p_annotation->name));
	VariableNode *variable = static_cast<VariableNode *>(p_target);
	if (!_check_exportable(p_annotation, variable)) {
		return false;
	}
	variable->exported = true;
	variable->export_info = variable->get_datatype().to_property_info(variable->identifier->name);
	variable->export_info.usage |= PROPERTY_USAGE_STORAGE;
	return true;
}

bool VXScriptParser::export_custom_annotation(AnnotationNode *p_annotation, Node *p_target, ClassNode *p_class) {
	ERR_FAIL_COND_V_MSG(p_target == nullptr || p_target->type != Node::VARIABLE, false, vformat(R"("%s" annotation can only be applied to variables.)", p_annotation->name));
	ERR_FAIL_COND_V(p_annotation->resolved_arguments.size() < 2, false);
	VariableNode *variable = static_cast<VariableNode *>(p_target);
	if (!_check_exportable(p_annotation, variable)) {
		return false;
	}
	variable->exported = true;
	variable->export_info.type = variable->get_datatype().builtin_type;
	variable->export_info.hint = PropertyHint(int(p_annotation->resolved_arguments[0]));
	variable->export_info.hint_string = p_annotation->resolved_arguments[1];
	if (p_annotation->resolved_arguments.size() >= 3) {
		variable->export_info.usage = int(p_annotation->resolved_arguments[2]);
	}
	return true;
}

bool VXScriptParser::rpc_annotation(AnnotationNode *p_annotation, Node *p_target, ClassNode *p_class) {
	if (p_target == nullptr || p_target->type != Node::FUNCTION) {
		push_error(vformat(R"("%s" annotation can only be applied to functions.)", p_annotation->name), p_annotation);
		return false;
	}
	FunctionNode *function = static_cast<FunctionNode *>(p_target);
	if (function->rpc_config.get_type() != Variant::NIL) {
		push_error(R"(RPC annotations can only be used once per function.)", p_annotation);
		return false;
	}

	Dictionary rpc_config;
	rpc_config["rpc_mode"] = "authority";
	rpc_config["call_local"] = false;
	rpc_config["transfer_mode"] = "reliable";
	rpc_config["channel"] = 0;
	bool mode_set = false;
	bool locality_set = false;
	bool transfer_set = false;
	for (int64_t i329 = 0; i329 < int64_t(p_annotation->resolved_arguments.size()); i329++) {
		const Variant &argument = p_annotation->resolved_arguments[i329];
		if (argument.get_type() == Variant::INT) {
			rpc_config["channel"] = argument;
			continue;
		}
		const String word = argument;
		if (word == "any_peer" || word == "authority") {
			if (mode_set) {
				push_error(R"(Invalid RPC config. The permission ("any_peer"/"authority") must be specified no more than once.)", p_annotation);
				return false;
			}
			mode_set = true;
			rpc_config["rpc_mode"] = word;
		} else if (word == "call_local" || word == "call_remote") {
			if (locality_set) {
				push_error(R"(Invalid RPC config. The locality ("call_local"/"call_remote") must be specified no more than once.)", p_annotation);
				return false;
			}
			locality_set = true;
			rpc_config["call_local"] = word == "call_local";
		} else if (word == "reliable" || word == "unreliable" || word == "unreliable_ordered") {
			if (transfer_set) {
				push_error(R"(Invalid RPC config. The transfer mode ("reliable"/"unreliable"/"unreliable_ordered") must be specified no more than once.)", p_annotation);
				return false;
			}
			transfer_set = true;
			rpc_config["transfer_mode"] = word;
		} else {
			push_error(R"(Invalid RPC argument. Must be one of: "call_local"/"call_remote" (local calls), "any_peer"/"authority" (permission), "reliable"/"unreliable"/"unreliable_ordered" (transfer mode).)", p_annotation);
			return false;
		}
	}
	function->rpc_config = rpc_config;
	return true;
}

// --- Warning handlers -----------------------------------------------------------------

bool VXScriptParser::warning_ignore_annotation(AnnotationNode *p_annotation, Node *p_target, ClassNode *p_class) {
	ERR_FAIL_NULL_V(p_target, false);
	bool has_error = false;
	for (int64_t i370 = 0; i370 < int64_t(p_annotation->resolved_arguments.size()); i370++) {
		const Variant &warning_name = p_annotation->resolved_arguments[i370];
		const VXScriptWarning::Code code = VXScriptWarning::get_code_from_name(String(warning_name).to_upper());
		if (code == VXScriptWarning::WARNING_MAX) {
			push_error(vformat(R"(Invalid warning name: "%s".)", warning_name), p_annotation);
			has_error = true;
			continue;
		}

		int start_line = p_annotation->start_line;
		int end_line = p_target->end_line;
		switch (p_target->type) {
#define SIMPLE_CASE(m_type, m_class, m_property)                    \
	case m_type: {                                                  \
		m_class *node = static_cast<m_class *>(p_target);           \
		end_line = node->m_property ? node->m_property->end_line : node->start_line; \
	} break;
			SIMPLE_CASE(Node::VARIABLE, VariableNode, initializer)
			SIMPLE_CASE(Node::FOR, ForNode, list)
			SIMPLE_CASE(Node::IF, IfNode, condition)
			SIMPLE_CASE(Node::MATCH, MatchNode, test)
			SIMPLE_CASE(Node::WHILE, WhileNode, condition)
#undef SIMPLE_CASE
			case Node::CLASS: {
				end_line = p_target->start_line;
				for (int64_t i394 = 0; i394 < int64_t(p_target->annotations.size()); i394++) {
					const AnnotationNode * annotation = p_target->annotations[i394];
					start_line = MIN(start_line, annotation->start_line);
					end_line = MAX(end_line, annotation->end_line);
				}
			} break;
			case Node::FUNCTION: {
				FunctionNode *function = static_cast<FunctionNode *>(p_target);
				end_line = function->start_line;
				for (int64_t i402 = 0; i402 < int64_t(function->parameters.size()); i402++) {
					const ParameterNode * parameter = function->parameters[i402];
					end_line = MAX(end_line, parameter->end_line);
					if (parameter->initializer != nullptr) {
						end_line = MAX(end_line, parameter->initializer->end_line);
					}
				}
			} break;
			case Node::MATCH_BRANCH: {
				MatchBranchNode *branch = static_cast<MatchBranchNode *>(p_target);
				end_line = branch->start_line;
				for (int64_t i412 = 0; i412 < int64_t(branch->patterns.size()); i412++) {
					const PatternNode * pattern = branch->patterns[i412];
					end_line = MAX(end_line, pattern->end_line);
				}
			} break;
			default:
				break;
		}
		end_line = MAX(start_line, end_line);
		for (int line = start_line; line <= end_line; line++) {
			warning_ignored_lines[code].insert(line);
		}
	}
	return !has_error;
}

bool VXScriptParser::warning_ignore_region_annotations(AnnotationNode *p_annotation, Node *p_target, ClassNode *p_class) {
	bool has_error = false;
	const bool is_start = p_annotation->name == "@warning_ignore_start";
	for (int64_t i430 = 0; i430 < int64_t(p_annotation->resolved_arguments.size()); i430++) {
		const Variant &warning_name = p_annotation->resolved_arguments[i430];
		const String upper = String(warning_name).to_upper();
		const VXScriptWarning::Code code = VXScriptWarning::get_code_from_name(upper);
		if (code == VXScriptWarning::WARNING_MAX) {
			push_error(vformat(R"(Invalid warning name: "%s".)", warning_name), p_annotation);
			has_error = true;
			continue;
		}
		if (is_start) {
			if (warning_ignore_start_lines[code] != INT_MAX) {
				push_error(vformat(R"(Warning "%s" is already being ignored by "@warning_ignore_start" at line %d.)", upper, warning_ignore_start_lines[code]), p_annotation);
				has_error = true;
				continue;
			}
			warning_ignore_start_lines[code] = p_annotation->start_line;
		} else {
			if (warning_ignore_start_lines[code] == INT_MAX) {
				push_error(vformat(R"(Warning "%s" is not being ignored by "@warning_ignore_start".)", upper), p_annotation);
				has_error = true;
				continue;
			}
			const int start_line = warning_ignore_start_lines[code];
			const int end_line = MAX(start_line, p_annotation->start_line);
			for (int line = start_line; line <= end_line; line++) {
				warning_ignored_lines[code].insert(line);
			}
			warning_ignore_start_lines[code] = INT_MAX;
		}
	}
	return !has_error;
}
