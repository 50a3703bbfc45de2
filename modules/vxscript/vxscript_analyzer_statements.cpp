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
		case VXNode::CLASS:
		case VXNode::FOR:
		case VXNode::MATCH:
		case VXNode::MATCH_BRANCH:
		case VXNode::PATTERN:
		case VXNode::RETURN:
			// Resolved by the statement resolvers still to come.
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
