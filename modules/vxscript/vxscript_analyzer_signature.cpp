// VXScript analyzer: function signatures, and the result types that blocks
// and compound statements gather from the statements inside them.
#include "modules/vxscript/vxscript_analyzer.h"

#include "core/variant/variant_glue.h"

typedef VXScriptParser::DataType DataType;
typedef VXScriptParser::Node VXNode;

namespace {

String visible_name(const VXScriptParser::FunctionNode *p_function) {
	if (p_function->identifier != nullptr) {
		return p_function->identifier->name;
	}
	return p_function->source_lambda != nullptr ? "<anonymous lambda>" : "<unknown function>";
}

} // namespace

void VXScriptAnalyzer::warn_unused_parameter(const VXScriptParser::FunctionNode *p_function, const VXScriptParser::ParameterNode *p_parameter) {
	const String name = p_parameter->identifier->name;
	if (p_parameter->usages == 0 && !name.begins_with("_") && !p_function->is_abstract) {
		parser->push_warning(p_parameter->identifier, VXScriptWarning::UNUSED_PARAMETER, { visible_name(p_function), name });
	}
}

void VXScriptAnalyzer::resolve_function_signature(VXScriptParser::FunctionNode *p_function, const VXScriptParser::Node *p_source) {
	const String name = p_function->identifier != nullptr ? String(p_function->identifier->name) : String();
	if (p_function->get_datatype().kind == DataType::RESOLVING) {
		push_error(vformat("Could not resolve function \"%s\": Cyclic reference.", name), p_source != nullptr ? p_source : p_function);
		return;
	}
	if (p_function->resolved_signature) {
		return;
	}
	p_function->resolved_signature = true;

	VXScriptParser::FunctionNode *previous_function = parser->current_function;
	parser->current_function = p_function;
	const bool previous_static_context = static_context;
	if (p_function->source_lambda != nullptr) {
		p_function->is_static = static_context;
	} else {
		static_context = p_function->is_static;
	}

	MethodInfo method_info(name);
	if (p_function->is_static) {
		method_info.flags |= METHOD_FLAG_STATIC;
	}
	const DataType previous_type = p_function->get_datatype();
	DataType resolving;
	resolving.kind = DataType::RESOLVING;
	p_function->set_datatype(resolving);

	for (int i = 0; i < p_function->parameters.size(); i++) {
		VXScriptParser::ParameterNode *parameter = p_function->parameters[i];
		resolve_parameter(parameter);
		method_info.arguments.push_back(parameter->get_datatype().to_property_info(parameter->identifier->name));
		warn_unused_parameter(p_function, parameter);
		is_shadowing(parameter->identifier, "function parameter", true);
		if (parameter->initializer != nullptr) {
			p_function->default_arg_values.push_back(parameter->initializer->is_constant ? parameter->initializer->reduced_value : Variant());
		}
	}

	VXScriptParser::ParameterNode *rest = p_function->rest_parameter;
	if (rest != nullptr) {
		resolve_parameter(rest);
		if (rest->datatype_specifier != nullptr) {
			const DataType rest_type = rest->get_datatype();
			if (rest_type.kind != DataType::BUILTIN || rest_type.builtin_type != Variant::ARRAY) {
				push_error(vformat("The rest parameter type must be \"Array\", but \"%s\" is specified.", rest_type.to_string()), rest->datatype_specifier);
			} else if (rest_type.has_container_element_types() && !rest_type.get_container_element_type(0).is_variant()) {
				push_error("Typed arrays are currently not supported for the rest parameter.", rest->datatype_specifier);
			}
		} else {
			DataType array_type;
			array_type.kind = DataType::BUILTIN;
			array_type.builtin_type = Variant::ARRAY;
			array_type.type_source = DataType::INFERRED;
			rest->set_datatype(array_type);
			parser->push_warning(rest, VXScriptWarning::UNTYPED_DECLARATION, { "Parameter", String(rest->identifier->name) });
		}
		warn_unused_parameter(p_function, rest);
		is_shadowing(rest->identifier, "function parameter", true);
	}

	const bool is_lambda = p_function->source_lambda != nullptr;
	// Constructors return nothing of their own: only void may be written.
	auto refuse_return_type = [&](const char *p_message) {
		if (p_function->return_type != nullptr) {
			const DataType written = resolve_datatype(p_function->return_type);
			if (written.kind != DataType::BUILTIN || written.builtin_type != Variant::NIL) {
				push_error(p_message, p_function->return_type);
			}
		}
	};
	if (!is_lambda && name == "_init") {
		DataType class_type = parser->current_class->get_datatype();
		class_type.is_meta_type = false;
		p_function->set_datatype(class_type);
		refuse_return_type("Constructor cannot have an explicit return type.");
	} else if (!is_lambda && name == "_static_init") {
		DataType nil;
		nil.kind = DataType::BUILTIN;
		nil.builtin_type = Variant::NIL;
		p_function->set_datatype(nil);
		refuse_return_type("Static constructor cannot have an explicit return type.");
	} else if (p_function->return_type != nullptr) {
		p_function->set_datatype(type_from_metatype(resolve_datatype(p_function->return_type)));
	} else {
		DataType dynamic;
		dynamic.kind = DataType::VARIANT;
		dynamic.type_source = DataType::INFERRED;
		p_function->set_datatype(dynamic);
	}
	if (p_function->return_type == nullptr) {
		parser->push_warning(p_function, VXScriptWarning::UNTYPED_DECLARATION, { "Function", visible_name(p_function) });
	}

	for (int i = 0; i < p_function->default_arg_values.size(); i++) {
		method_info.default_args.push_back(p_function->default_arg_values[i]);
	}
	method_info.return_info = p_function->get_datatype().to_property_info(String());
	p_function->info = method_info;

	if (p_function->get_datatype().kind == DataType::RESOLVING) {
		p_function->set_datatype(previous_type);
	}
	parser->current_function = previous_function;
	static_context = previous_static_context;
}

void VXScriptAnalyzer::propagate_statement_type(VXScriptParser::Node *p_enclosing, const VXScriptParser::Node *p_statement) {
	if (p_statement == nullptr) {
		return;
	}
	switch (p_statement->type) {
		case VXNode::FOR:
		case VXNode::IF:
		case VXNode::MATCH:
		case VXNode::PATTERN:
		case VXNode::RETURN:
		case VXNode::WHILE:
			break;
		default:
			return;
	}
	const DataType enclosing_type = p_enclosing->get_datatype();
	const DataType statement_type = p_statement->get_datatype();
	if (enclosing_type.is_set() && enclosing_type.is_hard_type() && statement_type.is_hard_type() && enclosing_type != statement_type) {
		p_enclosing->datatype.kind = DataType::VARIANT;
		p_enclosing->datatype.type_source = DataType::UNDETECTED;
		return;
	}
	p_enclosing->set_datatype(statement_type);
	p_enclosing->datatype.type_source = DataType::INFERRED;
}
