// VXScript analyzer: the members of a class of this script, each typed once
// and on demand (constants, variables, functions, signals, enums, classes).
#include "modules/vxscript/vxscript_analyzer.h"

#include "core/variant/variant_glue.h"

typedef VXScriptParser::DataType DataType;
typedef VXScriptParser::ClassNode ClassNode;
typedef VXScriptParser::Node VXNode;

void VXScriptAnalyzer::apply_annotations(VXScriptParser::Node *p_target, ClassNode *p_class, bool p_warning_ignore) {
	for (int i = 0; i < p_target->annotations.size(); i++) {
		VXScriptParser::AnnotationNode *annotation = p_target->annotations[i];
		if ((annotation->name == StringName("@warning_ignore")) == p_warning_ignore) {
			resolve_annotation(annotation);
			annotation->apply(parser, p_target, p_class);
		}
	}
}

void VXScriptAnalyzer::resolve_class_member(ClassNode *p_class, const StringName &p_name, const VXScriptParser::Node *p_source) {
	ERR_FAIL_COND(!p_class->has_member(p_name));
	const int index = p_class->member_indices[p_name];
	if (p_source == nullptr && parser->has_class(p_class)) {
		p_source = p_class->members[index].get_source_node();
	}
	const Ref<VXScriptParserRef> owner = get_external_parser_for_class(p_class, nullptr, "Trying to resolve class member", p_source);
	resolve_class_member_step(p_class, index, owner, p_source);
	// The owners of the classes the member's type names end up known.
	const DataType type = p_class->members[index].get_datatype();
	const char *context = "Trying to resolve datatype of class member";
	get_external_parser_for_class(type.class_type, p_class, context, p_source);
	for (int i = 0; i < type.container_element_types.size(); i++) {
		get_external_parser_for_class(type.container_element_types[i].class_type, p_class, context, p_source);
	}
}

void VXScriptAnalyzer::resolve_class_member_step(ClassNode *p_class, int p_index, const Ref<VXScriptParserRef> &p_owner, const VXScriptParser::Node *p_source) {
	ClassNode::Member &member = p_class->members.write[p_index];
	const StringName name = member.get_name();
	const DataType current = member.get_datatype();
	if (current.kind == DataType::RESOLVING) {
		push_error(vformat("Could not resolve member \"%s\": Cyclic reference.", member.get_name()), p_source);
		return;
	}
	if (current.is_set()) {
		return;
	}
	if (p_class->base_type.kind != DataType::RESOLVING && resolve_class_inheritance(p_class) != OK) {
		return;
	}
	if (!parser->has_class(p_class)) {
		if (p_owner.is_null()) {
			return;
		}
		const Error parsed = p_owner->raise_status(VXScriptParserRef::PARSED);
		if (parsed != OK) {
			push_error(vformat("Could not parse script \"%s\": %s (While resolving external class member \"%s\").", p_class->get_datatype().script_path, error_names[parsed], member.get_name()), p_source);
			return;
		}
		const uint32_t error_count = p_owner->get_parser()->errors.size();
		p_owner->get_analyzer()->resolve_class_member(p_class, member.get_name());
		if (p_owner->get_parser()->errors.size() > error_count) {
			push_error(vformat("Could not resolve external class member \"%s\".", member.get_name()), p_source);
		}
		return;
	}

	ClassNode *previous_class = parser->current_class;
	parser->current_class = p_class;
	DataType resolving;
	resolving.kind = DataType::RESOLVING;
	if (member.node != nullptr && member.node->type != VXNode::ANNOTATION) {
		apply_annotations(member.node, p_class, true);
	}

	switch (member.type) {
		case ClassNode::Member::UNDEFINED:
			ERR_PRINT("Trying to resolve undefined member.");
			break;
		case ClassNode::Member::CLASS: {
			ClassNode *inner = static_cast<ClassNode *>(member.node);
			check_member_name_conflict(p_class, name, inner);
			if (inner->base_type.kind != DataType::RESOLVING) {
				resolve_class_inheritance(inner, p_source);
			}
		} break;
		case ClassNode::Member::CONSTANT: {
			VXScriptParser::ConstantNode *constant = static_cast<VXScriptParser::ConstantNode *>(member.node);
			check_member_name_conflict(p_class, name, constant);
			constant->set_datatype(resolving);
			resolve_constant(constant, false);
			apply_annotations(constant, p_class, false);
		} break;
		case ClassNode::Member::FUNCTION: {
			VXScriptParser::FunctionNode *function = static_cast<VXScriptParser::FunctionNode *>(member.node);
			apply_annotations(function, p_class, false);
			resolve_function_signature(function, p_source);
		} break;
		case ClassNode::Member::VARIABLE: {
			VXScriptParser::VariableNode *variable = static_cast<VXScriptParser::VariableNode *>(member.node);
			const bool previous_static = static_context;
			static_context = variable->is_static;
			check_member_name_conflict(p_class, name, variable);
			variable->set_datatype(resolving);
			resolve_variable(variable, false);
			if (!pending_lambdas.is_empty()) {
				resolve_pending_lambda_bodies();
			}
			apply_annotations(variable, p_class, false);
			static_context = previous_static;
			if (variable->exported && variable->onready) {
				parser->push_warning(variable, VXScriptWarning::ONREADY_WITH_EXPORT);
			}
			VXScriptParser::ExpressionNode *initializer = variable->initializer;
			if (initializer != nullptr && initializer->type == VXNode::CAST) {
				initializer = static_cast<VXScriptParser::CastNode *>(initializer)->operand;
			}
			if (initializer != nullptr && !variable->is_static && !variable->onready) {
				if (initializer->type == VXNode::GET_NODE) {
					parser->push_warning(variable, VXScriptWarning::GET_NODE_DEFAULT_WITHOUT_ONREADY, { static_cast<VXScriptParser::GetNodeNode *>(initializer)->use_dollar ? "$" : "%" });
				} else if (initializer->type == VXNode::CALL) {
					const VXScriptParser::CallNode *call = static_cast<const VXScriptParser::CallNode *>(initializer);
					const bool plain = call->callee != nullptr && call->callee->type == VXNode::IDENTIFIER;
					const bool on_self = call->callee != nullptr && call->callee->type == VXNode::SUBSCRIPT && static_cast<const VXScriptParser::SubscriptNode *>(call->callee)->base != nullptr && static_cast<const VXScriptParser::SubscriptNode *>(call->callee)->base->type == VXNode::SELF;
					if (call->function_name == StringName("get_node") && (plain || on_self)) {
						parser->push_warning(variable, VXScriptWarning::GET_NODE_DEFAULT_WITHOUT_ONREADY, { "get_node()" });
					}
				}
			}
		} break;
		case ClassNode::Member::SIGNAL: {
			VXScriptParser::SignalNode *signal = static_cast<VXScriptParser::SignalNode *>(member.node);
			check_member_name_conflict(p_class, name, signal);
			signal->set_datatype(resolving);
			MethodInfo info(name);
			for (int i = 0; i < signal->parameters.size(); i++) {
				VXScriptParser::ParameterNode *parameter = signal->parameters[i];
				DataType parameter_type = type_from_metatype(resolve_datatype(parameter->datatype_specifier));
				if (parameter->datatype_specifier == nullptr) {
					parameter_type = DataType::get_variant_type();
					parser->push_warning(parameter, VXScriptWarning::UNTYPED_DECLARATION, { "Parameter", String(parameter->identifier->name) });
				}
				parameter->set_datatype(parameter_type);
				info.arguments.push_back(parameter_type.to_property_info(parameter->identifier->name));
			}
			DataType signal_type;
			signal_type.kind = DataType::BUILTIN;
			signal_type.builtin_type = Variant::SIGNAL;
			signal_type.type_source = DataType::ANNOTATED_EXPLICIT;
			signal_type.is_constant = true;
			signal_type.method_info = info;
			signal->set_datatype(signal_type);
			signal->method_info = info;
			apply_annotations(signal, p_class, false);
		} break;
		case ClassNode::Member::ENUM: {
			VXScriptParser::EnumNode *declared = static_cast<VXScriptParser::EnumNode *>(member.node);
			check_member_name_conflict(p_class, name, declared);
			declared->set_datatype(resolving);
			DataType enum_type = make_enum_type(name, p_class->qualified_name, true);
			enum_type.class_type = p_class;
			enum_type.script_path = parser->script_path;
			VXScriptParser::EnumNode *previous_enum = current_enum;
			current_enum = declared;
			Dictionary dictionary;
			for (int i = 0; i < declared->values.size(); i++) {
				VXScriptParser::EnumNode::Value &value = declared->values.write[i];
				if (value.custom_value != nullptr) {
					reduce_expression(value.custom_value);
					take_enum_custom_value(value);
				} else {
					value.value = i == 0 ? 0 : declared->values[i - 1].value + 1;
					value.resolved = true;
				}
				enum_type.enum_values[value.identifier->name] = value.value;
				dictionary[String(value.identifier->name)] = value.value;
			}
			current_enum = previous_enum;
			dictionary.make_read_only();
			declared->set_datatype(enum_type);
			declared->dictionary = dictionary;
			apply_annotations(declared, p_class, false);
		} break;
		case ClassNode::Member::ENUM_VALUE: {
			// A value of an unnamed enum is a class member of its own; the
			// parent enum keeps the resolved record for later values.
			VXScriptParser::EnumNode::Value &value = member.enum_value;
			value.identifier->set_datatype(resolving);
			VXScriptParser::EnumNode *parent = value.parent_enum;
			if (value.custom_value != nullptr) {
				check_member_name_conflict(p_class, value.identifier->name, value.custom_value);
				if (!value.custom_value->reduced) {
					VXScriptParser::EnumNode *previous_enum = current_enum;
					current_enum = parent;
					reduce_expression(value.custom_value);
					current_enum = previous_enum;
				}
				take_enum_custom_value(value);
			} else {
				check_member_name_conflict(p_class, value.identifier->name, parent);
				if (value.index > 0 && parent != nullptr) {
					const VXScriptParser::EnumNode::Value &previous = parent->values[value.index - 1];
					resolve_class_member(p_class, previous.identifier->name, value.identifier);
					value.value = parent->values[value.index - 1].value + 1;
				} else {
					value.value = 0;
				}
				value.resolved = true;
			}
			if (parent != nullptr && value.index >= 0 && value.index < parent->values.size()) {
				parent->values.write[value.index] = value;
			}
			is_shadowing(value.identifier, "enum member", false);
			DataType enum_type = make_enum_type("<anonymous enum>", p_class->qualified_name, false);
			enum_type.class_type = p_class;
			enum_type.script_path = parser->script_path;
			value.identifier->set_datatype(enum_type);
		} break;
		case ClassNode::Member::GROUP:
			break;
	}
	parser->current_class = previous_class;
}

void VXScriptAnalyzer::take_enum_custom_value(VXScriptParser::EnumNode::Value &r_value) {
	if (!r_value.custom_value->is_constant) {
		push_error("Enum values must be constant.", r_value.custom_value);
	} else if (r_value.custom_value->reduced_value.get_type() != Variant::INT) {
		push_error("Enum values must be integers.", r_value.custom_value);
	} else {
		r_value.value = r_value.custom_value->reduced_value;
		r_value.resolved = true;
	}
}

Error VXScriptAnalyzer::resolve_inheritance_recursively(ClassNode *p_class) {
	Error error = resolve_class_inheritance(p_class);
	for (int i = 0; i < p_class->members.size(); i++) {
		if (p_class->members[i].type == ClassNode::Member::CLASS) {
			const Error inner_error = resolve_inheritance_recursively(static_cast<ClassNode *>(p_class->members[i].node));
			error = error != OK ? error : inner_error;
		}
	}
	return error;
}
