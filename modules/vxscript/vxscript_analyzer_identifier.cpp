// VXScript analyzer: identifiers standing on their own (values of the enum
// being declared, locals, parameters and engine globals) and lambda captures.
#include "modules/vxscript/vxscript_analyzer.h"

#include "modules/vxscript/vxscript.h"
#include "modules/vxscript/vxscript_utility_callable.h"
#include "modules/vxscript/vxscript_utility_functions.h"

#include "core/config/project_settings.h"
#include "core/io/resource_loader.h"
#include "scene/main/node.h"

#include "core/core_constants.h"
#include "core/variant/variant_glue.h"

typedef VXScriptParser::DataType DataType;
typedef VXScriptParser::IdentifierNode IdentifierNode;

namespace {

// Whether the class or one around it declares a member of that name.
bool class_chain_has_member(const VXScriptParser::ClassNode *p_class, const StringName &p_name) {
	for (const VXScriptParser::ClassNode *c = p_class; c != nullptr; c = c->outer) {
		if (c->has_member(p_name)) {
			return true;
		}
	}
	return false;
}

} // namespace

bool VXScriptAnalyzer::reduce_enum_value_identifier(IdentifierNode *p_identifier) {
	for (int i = 0; i < current_enum->values.size(); i++) {
		const VXScriptParser::EnumNode::Value &value = current_enum->values[i];
		if (value.identifier == nullptr || value.identifier->name != p_identifier->name) {
			continue;
		}
		const String enum_name = current_enum->identifier != nullptr ? String(current_enum->identifier->name) : String("<anonymous enum>");
		DataType type = make_enum_type(enum_name, parser->current_class->qualified_name, false);
		type.class_type = parser->current_class;
		type.script_path = parser->script_path;
		if (value.parent_enum != nullptr && value.parent_enum->identifier != nullptr) {
			type.enum_type = value.parent_enum->identifier->name;
		}
		p_identifier->set_datatype(type);
		if (value.resolved) {
			p_identifier->is_constant = true;
			p_identifier->reduced_value = value.value;
		} else {
			push_error("Cannot use another enum element before it was declared.", p_identifier);
		}
		return true;
	}
	return false;
}

void VXScriptAnalyzer::capture_in_lambdas(IdentifierNode *p_identifier) {
	VXScriptParser::FunctionNode *function = current_lambda->function;
	while (function != nullptr && function != p_identifier->source_function && function->source_lambda != nullptr) {
		VXScriptParser::LambdaNode *lambda = function->source_lambda;
		if (lambda->captures_indices.has(p_identifier->name)) {
			return;
		}
		lambda->captures_indices[p_identifier->name] = lambda->captures.size();
		lambda->captures.push_back(p_identifier);
		function = lambda->parent_function;
	}
}

String VXScriptAnalyzer::get_autoload_script_path(const StringName &p_name) {
	const String path = ProjectSettings::get_singleton()->get_autoload(p_name).path;
	const String resource_type = ResourceLoader::get_resource_type(path);
	if (resource_type == "VXScript") {
		return path;
	}
	VXScriptLanguage *language = VXScriptLanguage::get_singleton();
	if (resource_type == "PackedScene" && language != nullptr && language->has_any_global_constant(p_name)) {
		// The autoload node the language holds, with its script.
		Node *node = Object::cast_to<Node>(language->get_any_global_constant(p_name).get_validated_object());
		const Ref<Script> script = node != nullptr ? Ref<Script>(node->get_script()) : Ref<Script>();
		if (script.is_valid() && script->is_class("VXScript")) {
			return script->get_path();
		}
	}
	return String();
}

DataType VXScriptAnalyzer::make_global_class_meta_type(const StringName &p_class_name, const VXScriptParser::Node *p_source) {
	const String path = ScriptRegistry::get_global_class_path(p_class_name);
	if (path.get_extension() != "vx") {
		return make_script_meta_type(ResourceLoader::load(path, "Script"));
	}
	const Ref<VXScriptParserRef> ref = parser->get_depended_parser_for(path);
	DataType failed;
	failed.kind = DataType::VARIANT;
	if (ref.is_null()) {
		push_error(vformat("Could not find script for class \"%s\".", p_class_name), p_source);
		return failed;
	}
	if (ref->raise_status(VXScriptParserRef::INHERITANCE_SOLVED) != OK) {
		push_error(vformat("Could not resolve class \"%s\", because of a parser error.", p_class_name), p_source);
		return failed;
	}
	return ref->get_parser()->head->get_datatype();
}

void VXScriptAnalyzer::reduce_identifier(IdentifierNode *p_identifier, bool p_can_be_builtin) {
	if (current_enum != nullptr && reduce_enum_value_identifier(p_identifier)) {
		return;
	}

	bool found = true;
	switch (p_identifier->source) {
		case IdentifierNode::FUNCTION_PARAMETER:
		case IdentifierNode::LOCAL_ITERATOR:
			p_identifier->set_datatype(p_identifier->source_node->get_datatype());
			break;
		case IdentifierNode::LOCAL_CONSTANT: {
			const VXScriptParser::ConstantNode *constant = static_cast<const VXScriptParser::ConstantNode *>(p_identifier->source_node);
			p_identifier->set_datatype(constant->get_datatype());
			p_identifier->is_constant = true;
			if (constant->initializer != nullptr) {
				p_identifier->reduced_value = constant->initializer->reduced_value;
			}
		} break;
		case IdentifierNode::LOCAL_BIND: {
			DataType type = p_identifier->source_node->get_datatype();
			type.is_constant = true;
			p_identifier->set_datatype(type);
		} break;
		case IdentifierNode::LOCAL_VARIABLE: {
			const VXScriptParser::VariableNode *variable = static_cast<const VXScriptParser::VariableNode *>(p_identifier->source_node);
			p_identifier->set_datatype(variable->get_datatype());
			const DataType type = p_identifier->get_datatype();
			if (variable->assignments == 0 && !(type.is_hard_type() && type.kind == DataType::BUILTIN)) {
				parser->push_warning(p_identifier, VXScriptWarning::UNASSIGNED_VARIABLE, { String(p_identifier->name) });
			}
		} break;
		default:
			found = false;
			break;
	}

	if (!found) {
		if (p_identifier->suite != nullptr && p_identifier->suite->has_local(p_identifier->name)) {
			parser->push_warning(p_identifier, VXScriptWarning::CONFUSABLE_LOCAL_USAGE, { String(p_identifier->name) });
		}
		reduce_identifier_from_base(p_identifier);
		found = p_identifier->source != IdentifierNode::UNDEFINED_SOURCE || p_identifier->get_datatype().is_set();
	}
	if (found) {
		const IdentifierNode::Source source = p_identifier->source;
		const bool instance_variable = source == IdentifierNode::MEMBER_VARIABLE || source == IdentifierNode::INHERITED_VARIABLE;
		const bool instance_function = source == IdentifierNode::MEMBER_FUNCTION && !p_identifier->function_source_is_static;
		const bool signal = source == IdentifierNode::MEMBER_SIGNAL;
		if (static_context && (instance_variable || instance_function || signal)) {
			const VXScriptParser::FunctionNode *function = parser->current_function;
			while (function != nullptr && function->source_lambda != nullptr) {
				function = function->source_lambda->parent_function;
			}
			const String kind = instance_variable ? "non-static variable" : (instance_function ? "non-static function" : "signal");
			if (function != nullptr && function->identifier != nullptr) {
				push_error(vformat("Cannot access %s \"%s\" from the static function \"%s()\".", kind, p_identifier->name, function->identifier->name), p_identifier);
			} else {
				push_error(vformat("Cannot access %s \"%s\" from a static variable initializer.", kind, p_identifier->name), p_identifier);
			}
		}
		if (current_lambda == nullptr) {
			return;
		}
		if (instance_variable || instance_function || signal) {
			mark_lambda_use_self();
			return;
		}
		if (source == IdentifierNode::FUNCTION_PARAMETER || source == IdentifierNode::LOCAL_VARIABLE || source == IdentifierNode::LOCAL_ITERATOR || source == IdentifierNode::LOCAL_BIND) {
			capture_in_lambdas(p_identifier);
		}
		return;
	}
	// Before the class's inheritance is resolved its members cannot be typed:
	// a name some class around declares stays dynamic rather than undeclared.
	if (parser->current_class != nullptr && !parser->current_class->get_datatype().is_set() && class_chain_has_member(parser->current_class, p_identifier->name)) {
		return;
	}

	const StringName name = p_identifier->name;
	p_identifier->source = IdentifierNode::UNDEFINED_SOURCE;
	const Variant::Type builtin = VXScriptParser::get_builtin_type(name);
	if (builtin < Variant::VARIANT_MAX) {
		if (p_can_be_builtin) {
			p_identifier->set_datatype(make_builtin_meta_type(builtin));
			return;
		}
		push_error("Builtin type cannot be used as a name on its own.", p_identifier);
	}
	if (class_exists(name)) {
		p_identifier->source = IdentifierNode::NATIVE_CLASS;
		p_identifier->set_datatype(make_native_meta_type(name));
		return;
	}
	if (ScriptRegistry::has_global_class(name)) {
		p_identifier->set_datatype(make_global_class_meta_type(name, p_identifier));
		return;
	}
	const ProjectSettings *settings = ProjectSettings::get_singleton();
	if (settings != nullptr && settings->has_autoload(name) && settings->get_autoload(name).is_global) {
		DataType type;
		type.kind = DataType::NATIVE;
		type.type_source = DataType::ANNOTATED_EXPLICIT;
		type.builtin_type = Variant::OBJECT;
		type.native_type = "Node";
		const String script_path = get_autoload_script_path(name);
		if (!script_path.is_empty()) {
			const Ref<VXScriptParserRef> ref = parser->get_depended_parser_for(script_path);
			if (ref.is_valid() && ref->raise_status(VXScriptParserRef::INHERITANCE_SOLVED) == OK) {
				type = type_from_metatype(ref->get_parser()->head->get_datatype());
			}
		}
		type.is_constant = true;
		p_identifier->set_datatype(type);
		return;
	}
	if (CoreConstants::is_global_constant(name)) {
		const int index = CoreConstants::get_global_constant_index(name);
		const StringName enum_name = CoreConstants::get_global_constant_enum(index);
		const Variant value = CoreConstants::get_global_constant_value(index);
		p_identifier->set_datatype(enum_name != StringName() ? make_global_enum_type(enum_name, StringName(), false) : type_from_variant(value, p_identifier));
		p_identifier->is_constant = true;
		p_identifier->reduced_value = value;
		return;
	}
	if (VXScriptLanguage::get_singleton() != nullptr && VXScriptLanguage::get_singleton()->has_any_global_constant(name)) {
		const Variant value = VXScriptLanguage::get_singleton()->get_any_global_constant(name);
		p_identifier->set_datatype(type_from_variant(value, p_identifier));
		p_identifier->is_constant = true;
		p_identifier->reduced_value = value;
		return;
	}
	if (CoreConstants::is_global_enum(name)) {
		p_identifier->set_datatype(make_global_enum_type(name, StringName(), true));
		if (!p_can_be_builtin) {
			push_error(vformat("Global enum \"%s\" cannot be used on its own.", name), p_identifier);
		}
		return;
	}
	const bool script_utility = VXScriptUtilityFunctions::function_exists(name);
	if (script_utility || Variant::has_utility_function(name)) {
		DataType type;
		type.kind = DataType::BUILTIN;
		type.type_source = DataType::ANNOTATED_EXPLICIT;
		type.builtin_type = Variant::CALLABLE;
		type.is_constant = true;
		type.method_info = script_utility ? VXScriptUtilityFunctions::get_function_info(name) : info_from_utility_func(name);
		p_identifier->set_datatype(type);
		p_identifier->is_constant = true;
		p_identifier->reduced_value = Callable(memnew(VXScriptUtilityCallable(name)));
		return;
	}
	if (p_can_be_builtin && name == StringName("Variant")) {
		DataType type;
		type.kind = DataType::VARIANT;
		type.type_source = DataType::ANNOTATED_EXPLICIT;
		type.is_meta_type = true;
		type.is_pseudo_type = true;
		p_identifier->set_datatype(type);
		return;
	}
	push_error(vformat("Identifier \"%s\" not declared in the current scope.", name), p_identifier);
	DataType dynamic;
	dynamic.kind = DataType::VARIANT;
	p_identifier->set_datatype(dynamic);
}
