// VXScript analyzer: function bodies and the statements inside them, and the
// bodies of lambdas that expression reduction left waiting.
#include "modules/vxscript/vxscript_analyzer.h"

#include "core/variant/variant_glue.h"

typedef VXScriptParser::DataType DataType;
typedef VXScriptParser::Node VXNode;

void VXScriptAnalyzer::resolve_node(VXScriptParser::Node *p_node, bool p_is_root) {
	ERR_FAIL_NULL_MSG(p_node, "Trying to resolve type of a null node.");
	switch (p_node->type) {
		case VXNode::ANNOTATION:
			resolve_annotation(static_cast<VXScriptParser::AnnotationNode *>(p_node));
			break;
		case VXNode::ASSERT:
			resolve_assert(static_cast<VXScriptParser::AssertNode *>(p_node));
			break;
		case VXNode::CONSTANT:
			resolve_constant(static_cast<VXScriptParser::ConstantNode *>(p_node), true);
			break;
		case VXNode::IF:
			resolve_if(static_cast<VXScriptParser::IfNode *>(p_node));
			break;
		case VXNode::PARAMETER:
			resolve_assignable(static_cast<VXScriptParser::ParameterNode *>(p_node), "parameter");
			break;
		case VXNode::SUITE:
			resolve_suite(static_cast<VXScriptParser::SuiteNode *>(p_node));
			break;
		case VXNode::TYPE:
			resolve_datatype(static_cast<VXScriptParser::TypeNode *>(p_node));
			break;
		case VXNode::VARIABLE:
			resolve_variable(static_cast<VXScriptParser::VariableNode *>(p_node), true);
			break;
		case VXNode::WHILE:
			resolve_while(static_cast<VXScriptParser::WhileNode *>(p_node));
			break;
		case VXNode::CLASS: {
			VXScriptParser::ClassNode *class_node = static_cast<VXScriptParser::ClassNode *>(p_node);
			if (resolve_inheritance_recursively(class_node) == OK) {
				resolve_class_interface(class_node, true);
				resolve_class_body(class_node, true);
			}
		} break;
		case VXNode::FOR:
			resolve_for(static_cast<VXScriptParser::ForNode *>(p_node));
			break;
		case VXNode::MATCH:
			resolve_match(static_cast<VXScriptParser::MatchNode *>(p_node));
			break;
		case VXNode::MATCH_BRANCH:
			resolve_match_branch(static_cast<VXScriptParser::MatchBranchNode *>(p_node), nullptr);
			break;
		case VXNode::PATTERN:
			resolve_match_pattern(static_cast<VXScriptParser::PatternNode *>(p_node), nullptr);
			break;
		case VXNode::RETURN:
			resolve_return(static_cast<VXScriptParser::ReturnNode *>(p_node));
			break;
		case VXNode::NONE:
		case VXNode::BREAK:
		case VXNode::BREAKPOINT:
		case VXNode::CONTINUE:
		case VXNode::ENUM:
		case VXNode::FUNCTION:
		case VXNode::PASS:
		case VXNode::SIGNAL:
			break;
		case VXNode::ARRAY:
		case VXNode::ASSIGNMENT:
		case VXNode::AWAIT:
		case VXNode::BINARY_OPERATOR:
		case VXNode::CALL:
		case VXNode::CAST:
		case VXNode::DICTIONARY:
		case VXNode::GET_NODE:
		case VXNode::IDENTIFIER:
		case VXNode::LAMBDA:
		case VXNode::LITERAL:
		case VXNode::PRELOAD:
		case VXNode::SELF:
		case VXNode::SUBSCRIPT:
		case VXNode::TERNARY_OPERATOR:
		case VXNode::TYPE_TEST:
		case VXNode::UNARY_OPERATOR:
			reduce_expression(static_cast<VXScriptParser::ExpressionNode *>(p_node), p_is_root);
			break;
	}
}

void VXScriptAnalyzer::resolve_suite(VXScriptParser::SuiteNode *p_suite) {
	for (int i = 0; i < p_suite->statements.size(); i++) {
		VXScriptParser::Node *statement = p_suite->statements[i];
		for (int j = 0; j < statement->annotations.size(); j++) {
			resolve_annotation(statement->annotations[j]);
			statement->annotations[j]->apply(parser, statement, nullptr);
		}
		resolve_node(statement, true);
		if (!pending_lambdas.is_empty()) {
			resolve_pending_lambda_bodies();
		}
		propagate_statement_type(p_suite, statement);
	}
}

void VXScriptAnalyzer::resolve_match(VXScriptParser::MatchNode *p_match) {
	reduce_expression(p_match->test);
	for (int i = 0; i < p_match->branches.size(); i++) {
		resolve_match_branch(p_match->branches[i], p_match->test);
		propagate_statement_type(p_match, p_match->branches[i]);
	}
}

void VXScriptAnalyzer::resolve_match_branch(VXScriptParser::MatchBranchNode *p_branch, VXScriptParser::ExpressionNode *p_subject) {
	for (int i = 0; i < p_branch->annotations.size(); i++) {
		resolve_annotation(p_branch->annotations[i]);
		p_branch->annotations[i]->apply(parser, p_branch, nullptr);
	}
	for (int i = 0; i < p_branch->patterns.size(); i++) {
		resolve_match_pattern(p_branch->patterns[i], p_subject);
	}
	if (p_branch->guard_body != nullptr) {
		resolve_suite(p_branch->guard_body);
	}
	resolve_suite(p_branch->block);
	propagate_statement_type(p_branch, p_branch->block);
}

namespace {

// The element type of a packed array, or VARIANT_MAX for any other type.
Variant::Type packed_array_element(Variant::Type p_type) {
	switch (p_type) {
		case Variant::PACKED_BYTE_ARRAY:
		case Variant::PACKED_INT32_ARRAY:
		case Variant::PACKED_INT64_ARRAY:
			return Variant::INT;
		case Variant::PACKED_FLOAT32_ARRAY:
		case Variant::PACKED_FLOAT64_ARRAY:
			return Variant::FLOAT;
		case Variant::PACKED_STRING_ARRAY:
			return Variant::STRING;
		case Variant::PACKED_VECTOR2_ARRAY:
			return Variant::VECTOR2;
		case Variant::PACKED_VECTOR3_ARRAY:
			return Variant::VECTOR3;
		case Variant::PACKED_COLOR_ARRAY:
			return Variant::COLOR;
		case Variant::PACKED_VECTOR4_ARRAY:
			return Variant::VECTOR4;
		default:
			return Variant::VARIANT_MAX;
	}
}

} // namespace

DataType VXScriptAnalyzer::iteration_type(VXScriptParser::ExpressionNode *p_iterable) {
	const DataType list_type = p_iterable->get_datatype();
	DataType variable;
	if (list_type.is_variant()) {
		variable.kind = DataType::VARIANT;
		mark_node_unsafe(p_iterable);
		return variable;
	}
	DataType element;
	element.kind = DataType::BUILTIN;
	if (list_type.has_container_element_types()) {
		variable = list_type.get_container_element_type(0);
		variable.type_source = list_type.type_source;
		return variable;
	}
	if (list_type.kind == DataType::BUILTIN && packed_array_element(list_type.builtin_type) != Variant::VARIANT_MAX) {
		element.builtin_type = packed_array_element(list_type.builtin_type);
		element.type_source = list_type.type_source;
		return element;
	}
	switch (list_type.builtin_type) {
		case Variant::INT:
		case Variant::FLOAT:
		case Variant::STRING:
			element.builtin_type = list_type.builtin_type;
			element.type_source = list_type.type_source;
			return element;
		case Variant::VECTOR2:
		case Variant::VECTOR3:
			element.builtin_type = Variant::FLOAT;
			element.type_source = list_type.type_source;
			return element;
		case Variant::VECTOR2I:
		case Variant::VECTOR3I:
			element.builtin_type = Variant::INT;
			element.type_source = list_type.type_source;
			return element;
		case Variant::ARRAY:
		case Variant::DICTIONARY:
			variable.kind = DataType::VARIANT;
			return variable;
		case Variant::OBJECT: {
			DataType return_type;
			List<DataType> par_types;
			int default_arg_count = 0;
			uint64_t method_flags = 0;
			if (get_function_signature(p_iterable, false, list_type, StringName("_iter_get"), return_type, par_types, default_arg_count, method_flags)) {
				variable = return_type;
				variable.type_source = list_type.type_source;
			} else if (!list_type.is_hard_type()) {
				variable.kind = DataType::VARIANT;
			} else {
				push_error(vformat("Unable to iterate on object of type \"%s\".", list_type.to_string()), p_iterable);
			}
			return variable;
		}
		default:
			if (!list_type.is_hard_type()) {
				variable.kind = DataType::VARIANT;
			} else {
				push_error(vformat("Unable to iterate on value of type \"%s\".", list_type.to_string()), p_iterable);
			}
			return variable;
	}
}

void VXScriptAnalyzer::resolve_for(VXScriptParser::ForNode *p_for) {
	DataType variable_type;
	if (p_for->list != nullptr) {
		resolve_node(p_for->list, false);
		bool is_range = false;
		if (p_for->list->type == VXNode::CALL) {
			VXScriptParser::CallNode *call = static_cast<VXScriptParser::CallNode *>(p_for->list);
			if (call->callee != nullptr && call->callee->type == VXNode::IDENTIFIER && static_cast<VXScriptParser::IdentifierNode *>(call->callee)->name == StringName("range")) {
				is_range = true;
				if (call->arguments.is_empty()) {
					push_error("Invalid call for \"range()\" function. Expected at least 1 argument, none given.", call);
				} else if (call->arguments.size() > 3) {
					push_error(vformat("Invalid call for \"range()\" function. Expected at most 3 arguments, %d given.", call->arguments.size()), call);
				}
				variable_type.kind = DataType::BUILTIN;
				variable_type.builtin_type = Variant::INT;
				variable_type.type_source = DataType::ANNOTATED_INFERRED;
			}
		}
		if (!p_for->list->get_datatype().is_hard_type()) {
			mark_node_unsafe(p_for->list);
		}
		if (!is_range) {
			variable_type = iteration_type(p_for->list);
		}
	}

	if (p_for->variable != nullptr) {
		if (p_for->datatype_specifier == nullptr) {
			p_for->variable->set_datatype(variable_type);
			const Vector<String> symbols = { "\"for\" iterator variable", String(p_for->variable->name) };
			parser->push_warning(p_for->variable, variable_type.is_hard_type() ? VXScriptWarning::INFERRED_DECLARATION : VXScriptWarning::UNTYPED_DECLARATION, symbols);
		} else {
			const DataType specified = type_from_metatype(resolve_datatype(p_for->datatype_specifier));
			if (!specified.is_variant()) {
				if (variable_type.is_variant() || !variable_type.is_hard_type()) {
					mark_node_unsafe(p_for->variable);
					p_for->use_conversion_assign = true;
				} else if (is_type_compatible(specified, variable_type, true, p_for->variable)) {
					if (!check_type_compatibility(specified, variable_type)) {
						p_for->use_conversion_assign = true;
					}
				} else if (check_type_compatibility(variable_type, specified)) {
					mark_node_unsafe(p_for->variable);
					p_for->use_conversion_assign = true;
				} else {
					push_error(vformat("Unable to iterate on value of type \"%s\" with variable of type \"%s\".", variable_type.to_string(), specified.to_string()), p_for->datatype_specifier);
				}
			}
			if (p_for->list != nullptr && p_for->list->type == VXNode::ARRAY) {
				update_array_literal_element_type(static_cast<VXScriptParser::ArrayNode *>(p_for->list), specified);
			} else if (p_for->list != nullptr && p_for->list->type == VXNode::DICTIONARY) {
				DataType values;
				values.kind = DataType::VARIANT;
				values.type_source = DataType::INFERRED;
				update_dictionary_literal_element_type(static_cast<VXScriptParser::DictionaryNode *>(p_for->list), specified, values);
			}
			p_for->variable->set_datatype(specified);
		}
	}

	resolve_suite(p_for->loop);
	p_for->set_datatype(p_for->loop->get_datatype());
	if (p_for->variable != nullptr) {
		is_shadowing(p_for->variable, "\"for\" iterator variable", true);
	}
}

void VXScriptAnalyzer::resolve_if(VXScriptParser::IfNode *p_if) {
	reduce_expression(p_if->condition);
	resolve_suite(p_if->true_block);
	p_if->set_datatype(p_if->true_block->get_datatype());
	if (p_if->false_block != nullptr) {
		resolve_suite(p_if->false_block);
		propagate_statement_type(p_if, p_if->false_block);
	}
}

void VXScriptAnalyzer::resolve_while(VXScriptParser::WhileNode *p_while) {
	resolve_node(p_while->condition, false);
	resolve_suite(p_while->loop);
	p_while->set_datatype(p_while->loop->get_datatype());
}

void VXScriptAnalyzer::resolve_function_body(VXScriptParser::FunctionNode *p_function, bool p_is_lambda) {
	if (p_function->resolved_body) {
		return;
	}
	p_function->resolved_body = true;

	if (p_function->body == nullptr || p_function->body->statements.is_empty()) {
		if (p_function->source_lambda != nullptr) {
			push_error("A lambda function must have a \":\" followed by a body.", p_function);
		} else if (!p_function->is_abstract) {
			push_error("A function must either have a \":\" followed by a body, or be marked as \"@abstract\".", p_function);
		}
		return;
	}
	if (p_function->is_abstract) {
		push_error("An abstract function cannot have a body.", p_function->body);
		return;
	}

	VXScriptParser::FunctionNode *previous_function = parser->current_function;
	const bool previous_static_context = static_context;
	parser->current_function = p_function;
	static_context = p_function->is_static;

	resolve_suite(p_function->body);

	const DataType declared = p_function->get_datatype();
	if (!declared.is_hard_type()) {
		const DataType body_type = p_function->body->get_datatype();
		if (body_type.kind != DataType::RESOLVING && body_type.kind != DataType::UNRESOLVED) {
			p_function->set_datatype(body_type);
		}
	} else {
		const bool is_void = declared.kind == DataType::BUILTIN && declared.builtin_type == Variant::NIL;
		const bool is_constructor = p_function->identifier != nullptr && p_function->identifier->name == StringName("_init");
		if (!is_void && !p_function->body->has_return && (p_is_lambda || !is_constructor)) {
			push_error("Not all code paths return a value.", p_function);
		}
	}

	parser->current_function = previous_function;
	static_context = previous_static_context;
}

void VXScriptAnalyzer::resolve_pending_lambda_bodies() {
	if (pending_lambdas.is_empty()) {
		return;
	}
	VXScriptParser::LambdaNode *previous_lambda = current_lambda;
	const bool previous_static_context = static_context;

	// Lambdas queued while these bodies are resolved wait for a later call.
	List<VXScriptParser::LambdaNode *> lambdas = pending_lambdas;
	pending_lambdas.clear();

	for (const List<VXScriptParser::LambdaNode *>::Element *E = lambdas.front(); E; E = E->next()) {
		VXScriptParser::LambdaNode *lambda = E->get();
		VXScriptParser::FunctionNode *function = lambda->function;
		current_lambda = lambda;
		static_context = function->is_static;
		resolve_function_body(function, true);

		// Captured locals arrive as the leading parameters.
		const int capture_count = lambda->captures.size();
		if (capture_count == 0) {
			continue;
		}
		const int declared_count = function->parameters.size();
		function->parameters.resize(declared_count + capture_count);
		for (int i = declared_count - 1; i >= 0; i--) {
			VXScriptParser::ParameterNode *parameter = function->parameters[i];
			function->parameters.write[i + capture_count] = parameter;
			function->parameters_indices[parameter->identifier->name] = i + capture_count;
		}
		for (int k = 0; k < capture_count; k++) {
			VXScriptParser::IdentifierNode *capture = lambda->captures[k];
			VXScriptParser::ParameterNode *parameter = parser->alloc_recursive_node<VXScriptParser::ParameterNode>();
			parameter->identifier = capture;
			parameter->usages = capture->usages;
			parameter->set_datatype(capture->get_datatype());
			function->parameters.write[k] = parameter;
			function->parameters_indices[capture->name] = k;
		}
	}

	current_lambda = previous_lambda;
	static_context = previous_static_context;
}

void VXScriptAnalyzer::reduce_lambda(VXScriptParser::LambdaNode *p_lambda) {
	DataType callable;
	callable.kind = DataType::BUILTIN;
	callable.type_source = DataType::ANNOTATED_INFERRED;
	callable.builtin_type = Variant::CALLABLE;
	p_lambda->set_datatype(callable);
	if (p_lambda->function == nullptr) {
		return;
	}
	// The signature is typed in the lambda's context; the body waits until
	// the statement that holds the lambda is done.
	VXScriptParser::LambdaNode *previous_lambda = current_lambda;
	current_lambda = p_lambda;
	resolve_function_signature(p_lambda->function, p_lambda);
	current_lambda = previous_lambda;
	pending_lambdas.push_back(p_lambda);
}
