// The tree as indented text: one line per declaration, statement and
// annotation, expressions inline and fully parenthesised.
#include "modules/vxscript/vxscript_parser.h"

#include "core/error_reporting/error_macros.h"
#include "core/string/print_string.h"
#include "core/variant/variant_glue.h"

using TreePrinter = VXScriptParser::TreePrinter;

void TreePrinter::increase_indent() {
	indent_level++;
	indent = "";
	for (int i = 0; i < indent_level * 4; i++) {
		indent += (i % 4 == 0) ? "|" : " ";
	}
}

void TreePrinter::decrease_indent() {
	indent_level--;
	indent = "";
	for (int i = 0; i < indent_level * 4; i++) {
		indent += (i % 4 == 0) ? "|" : " ";
	}
}

void TreePrinter::push_line(const String &p_line) {
	if (!p_line.is_empty()) {
		push_text(p_line);
	}
	printed.push_back("\n");
	pending_indent = true;
}

void TreePrinter::push_text(const String &p_text) {
	if (pending_indent) {
		printed.push_back(indent);
		pending_indent = false;
	}
	printed.push_back(p_text);
}

// --- Declarations -----------------------------------------------------------------------

void TreePrinter::print_annotation(const AnnotationNode *p_annotation) {
	push_text(p_annotation->name);
	push_text(" (");
	for (int i = 0; i < p_annotation->arguments.size(); i++) {
		if (i > 0) {
			push_text(" , ");
		}
		print_expression(p_annotation->arguments[i]);
	}
	push_line(")");
}

void TreePrinter::print_class(const ClassNode *p_class) {
	for (int64_t i57 = 0; i57 < int64_t(p_class->annotations.size()); i57++) {
		const AnnotationNode * annotation = p_class->annotations[i57];
		print_annotation(annotation);
	}
	push_text("Class ");
	if (p_class->identifier == nullptr) {
		push_text("<unnamed>");
	} else {
		print_identifier(p_class->identifier);
	}

	if (p_class->extends_used) {
		push_text(" Extends ");
		bool first = true;
		if (!p_class->extends_path.is_empty()) {
			push_text(vformat(R"("%s")", p_class->extends_path));
			first = false;
		}
		for (int64_t i74 = 0; i74 < int64_t(p_class->extends.size()); i74++) {
			const IdentifierNode * name = p_class->extends[i74];
			if (!first) {
				push_text(".");
			}
			first = false;
			push_text(name->name);
		}
	}

	push_line(" :");

	increase_indent();
	for (int i = 0; i < p_class->members.size(); i++) {
		const ClassNode::Member &member = p_class->members[i];
		switch (member.type) {
			case ClassNode::Member::CLASS:
				print_class(static_cast<const ClassNode *>(member.node));
				break;
			case ClassNode::Member::VARIABLE:
				print_variable(static_cast<const VariableNode *>(member.node));
				break;
			case ClassNode::Member::CONSTANT:
				print_constant(static_cast<const ConstantNode *>(member.node));
				break;
			case ClassNode::Member::SIGNAL:
				print_signal(static_cast<const SignalNode *>(member.node));
				break;
			case ClassNode::Member::FUNCTION:
				print_function(static_cast<const FunctionNode *>(member.node));
				break;
			case ClassNode::Member::ENUM:
				print_enum(static_cast<const EnumNode *>(member.node));
				break;
			case ClassNode::Member::ENUM_VALUE:
			case ClassNode::Member::GROUP:
				break;
			case ClassNode::Member::UNDEFINED:
				push_line("<unknown member>");
				break;
		}
	}
	decrease_indent();
}

void TreePrinter::print_constant(const ConstantNode *p_constant) {
	push_text("Constant ");
	print_identifier(p_constant->identifier);

	increase_indent();
	push_line();
	push_text("= ");
	if (p_constant->initializer == nullptr) {
		push_text("<missing value>");
	} else {
		print_expression(p_constant->initializer);
	}
	decrease_indent();
	push_line();
}

void TreePrinter::print_enum(const EnumNode *p_enum) {
	push_text("Enum ");
	if (p_enum->identifier != nullptr) {
		print_identifier(p_enum->identifier);
	} else {
		push_text("<unnamed>");
	}

	push_line(" {");
	increase_indent();
	for (int64_t i144 = 0; i144 < int64_t(p_enum->values.size()); i144++) {
		const EnumNode::Value &item = p_enum->values[i144];
		push_text(item.identifier->name);
		push_text(" = ");
		push_text(itos(item.value));
		push_line(" ,");
	}
	decrease_indent();
	push_line("}");
}

void TreePrinter::print_function(const FunctionNode *p_function, const String &p_context) {
	for (int64_t i155 = 0; i155 < int64_t(p_function->annotations.size()); i155++) {
		const AnnotationNode * annotation = p_function->annotations[i155];
		print_annotation(annotation);
	}
	if (p_function->is_static) {
		push_text("Static ");
	}
	push_text(p_context);
	push_text(" ");
	if (p_function->identifier) {
		print_identifier(p_function->identifier);
	} else {
		push_text("<anonymous>");
	}
	push_text("( ");
	for (int i = 0; i < p_function->parameters.size(); i++) {
		if (i > 0) {
			push_text(" , ");
		}
		print_parameter(p_function->parameters[i]);
	}
	push_line(" ) :");
	increase_indent();
	if (p_function->body != nullptr) {
		print_suite(p_function->body);
	}
	decrease_indent();
}

void TreePrinter::print_parameter(const ParameterNode *p_parameter) {
	print_identifier(p_parameter->identifier);
	if (p_parameter->datatype_specifier != nullptr) {
		push_text(" : ");
		print_type(p_parameter->datatype_specifier);
	}
	if (p_parameter->initializer != nullptr) {
		push_text(" = ");
		print_expression(p_parameter->initializer);
	}
}

void TreePrinter::print_signal(const SignalNode *p_signal) {
	push_text("Signal ");
	print_identifier(p_signal->identifier);
	push_text("( ");
	// Signal parameters stand back to back.
	for (int64_t i200 = 0; i200 < int64_t(p_signal->parameters.size()); i200++) {
		const ParameterNode * parameter = p_signal->parameters[i200];
		print_parameter(parameter);
	}
	push_line(" )");
}

void TreePrinter::print_variable(const VariableNode *p_variable) {
	for (int64_t i207 = 0; i207 < int64_t(p_variable->annotations.size()); i207++) {
		const AnnotationNode * annotation = p_variable->annotations[i207];
		print_annotation(annotation);
	}
	if (p_variable->is_static) {
		push_text("Static ");
	}
	push_text("Variable ");
	print_identifier(p_variable->identifier);

	push_text(" : ");
	if (p_variable->datatype_specifier != nullptr) {
		print_type(p_variable->datatype_specifier);
	} else if (p_variable->infer_datatype) {
		push_text("<inferred type>");
	} else {
		push_text("Variant");
	}

	increase_indent();

	push_line();
	push_text("= ");
	if (p_variable->initializer == nullptr) {
		push_text("<default value>");
	} else {
		print_expression(p_variable->initializer);
	}
	push_line();

	if (p_variable->property != VariableNode::PROPERTY_NONE) {
		if (p_variable->getter != nullptr) {
			push_text("Get");
			if (p_variable->property == VariableNode::PROPERTY_INLINE) {
				push_line(":");
				increase_indent();
				print_suite(static_cast<const FunctionNode *>(p_variable->getter)->body);
			} else {
				push_line(" =");
				increase_indent();
				print_identifier(static_cast<const IdentifierNode *>(p_variable->getter));
				push_line();
			}
			decrease_indent();
		}
		if (p_variable->setter != nullptr) {
			push_text("Set (");
			if (p_variable->property == VariableNode::PROPERTY_INLINE) {
				if (p_variable->setter_parameter != nullptr) {
					print_identifier(p_variable->setter_parameter);
				} else {
					push_text("<missing>");
				}
				push_line("):");
				increase_indent();
				print_suite(static_cast<const FunctionNode *>(p_variable->setter)->body);
			} else {
				push_line(" =");
				increase_indent();
				print_identifier(static_cast<const IdentifierNode *>(p_variable->setter));
				push_line();
			}
			decrease_indent();
		}
	}

	decrease_indent();
	push_line();
}

// --- Statements ---------------------------------------------------------------------------

void TreePrinter::print_suite(const SuiteNode *p_suite) {
	for (int64_t i279 = 0; i279 < int64_t(p_suite->statements.size()); i279++) {
		const Node * statement = p_suite->statements[i279];
		print_statement(statement);
	}
}

void TreePrinter::print_statement(const Node *p_statement) {
	switch (p_statement->type) {
		case Node::ASSERT:
			print_assert(static_cast<const AssertNode *>(p_statement));
			break;
		case Node::VARIABLE:
			print_variable(static_cast<const VariableNode *>(p_statement));
			break;
		case Node::CONSTANT:
			print_constant(static_cast<const ConstantNode *>(p_statement));
			break;
		case Node::IF:
			print_if(static_cast<const IfNode *>(p_statement));
			break;
		case Node::FOR:
			print_for(static_cast<const ForNode *>(p_statement));
			break;
		case Node::WHILE:
			print_while(static_cast<const WhileNode *>(p_statement));
			break;
		case Node::MATCH:
			print_match(static_cast<const MatchNode *>(p_statement));
			break;
		case Node::RETURN:
			print_return(static_cast<const ReturnNode *>(p_statement));
			break;
		case Node::BREAK:
			push_line("Break");
			break;
		case Node::CONTINUE:
			push_line("Continue");
			break;
		case Node::PASS:
			push_line("Pass");
			break;
		case Node::BREAKPOINT:
			push_line("Breakpoint");
			break;
		case Node::ASSIGNMENT:
			print_assignment(static_cast<const AssignmentNode *>(p_statement));
			break;
		default:
			if (p_statement->is_expression()) {
				print_expression(static_cast<const ExpressionNode *>(p_statement));
				push_line();
			} else {
				push_line(vformat("<unknown statement %d>", p_statement->type));
			}
			break;
	}
}

void TreePrinter::print_assert(const AssertNode *p_assert) {
	push_text("Assert ( ");
	print_expression(p_assert->condition);
	push_line(" )");
}

void TreePrinter::print_if(const IfNode *p_if, bool p_is_elif) {
	push_text("If ");
	print_expression(p_if->condition);
	push_line(" :");

	increase_indent();
	print_suite(p_if->true_block);
	decrease_indent();

	if (p_if->false_block != nullptr) {
		push_line("Else :");
		increase_indent();
		print_suite(p_if->false_block);
		decrease_indent();
	}
}

void TreePrinter::print_for(const ForNode *p_for) {
	push_text("For ");
	print_identifier(p_for->variable);
	push_text(" IN ");
	print_expression(p_for->list);
	push_line(" :");

	increase_indent();
	print_suite(p_for->loop);
	decrease_indent();
}

void TreePrinter::print_while(const WhileNode *p_while) {
	push_text("While ");
	print_expression(p_while->condition);
	push_line(" :");

	increase_indent();
	print_suite(p_while->loop);
	decrease_indent();
}

void TreePrinter::print_match(const MatchNode *p_match) {
	push_text("Match ");
	print_expression(p_match->test);
	push_line(" :");

	increase_indent();
	for (int64_t i387 = 0; i387 < int64_t(p_match->branches.size()); i387++) {
		const MatchBranchNode * branch = p_match->branches[i387];
		print_match_branch(branch);
	}
	decrease_indent();
}

void TreePrinter::print_match_branch(const MatchBranchNode *p_match_branch) {
	for (int i = 0; i < p_match_branch->patterns.size(); i++) {
		if (i > 0) {
			push_text(" , ");
		}
		print_match_pattern(p_match_branch->patterns[i]);
	}
	push_line(" :");

	increase_indent();
	print_suite(p_match_branch->block);
	decrease_indent();
}

void TreePrinter::print_match_pattern(const PatternNode *p_match_pattern) {
	switch (p_match_pattern->pattern_type) {
		case PatternNode::PT_LITERAL:
			print_literal(p_match_pattern->literal);
			break;
		case PatternNode::PT_WILDCARD:
			push_text("_");
			break;
		case PatternNode::PT_REST:
			push_text("..");
			break;
		case PatternNode::PT_BIND:
			push_text("Var ");
			print_identifier(p_match_pattern->bind);
			break;
		case PatternNode::PT_EXPRESSION:
			print_expression(p_match_pattern->expression);
			break;
		case PatternNode::PT_ARRAY:
			push_text("[ ");
			for (int i = 0; i < p_match_pattern->array.size(); i++) {
				if (i > 0) {
					push_text(" , ");
				}
				print_match_pattern(p_match_pattern->array[i]);
			}
			push_text(" ]");
			break;
		case PatternNode::PT_DICTIONARY:
			push_text("{ ");
			for (int i = 0; i < p_match_pattern->dictionary.size(); i++) {
				if (i > 0) {
					push_text(" , ");
				}
				const PatternNode::Pair &entry = p_match_pattern->dictionary[i];
				if (entry.key != nullptr) {
					print_expression(entry.key);
					push_text(" : ");
				}
				if (entry.value_pattern != nullptr) {
					print_match_pattern(entry.value_pattern);
				}
			}
			push_text(" }");
			break;
	}
}

void TreePrinter::print_return(const ReturnNode *p_return) {
	push_text("Return");
	if (p_return->return_value != nullptr) {
		push_text(" ");
		print_expression(p_return->return_value);
	}
	push_line();
}

// --- Expressions ------------------------------------------------------------------------

void TreePrinter::print_expression(const ExpressionNode *p_expression) {
	if (p_expression == nullptr) {
		push_text("<invalid expression>");
		return;
	}
	switch (p_expression->type) {
		case Node::ARRAY:
			print_array(static_cast<const ArrayNode *>(p_expression));
			break;
		case Node::ASSIGNMENT:
			print_assignment(static_cast<const AssignmentNode *>(p_expression));
			break;
		case Node::AWAIT:
			print_await(static_cast<const AwaitNode *>(p_expression));
			break;
		case Node::BINARY_OPERATOR:
			print_binary_op(static_cast<const BinaryOpNode *>(p_expression));
			break;
		case Node::CALL:
			print_call(static_cast<const CallNode *>(p_expression));
			break;
		case Node::CAST:
			print_cast(static_cast<const CastNode *>(p_expression));
			break;
		case Node::DICTIONARY:
			print_dictionary(static_cast<const DictionaryNode *>(p_expression));
			break;
		case Node::GET_NODE:
			print_get_node(static_cast<const GetNodeNode *>(p_expression));
			break;
		case Node::IDENTIFIER:
			print_identifier(static_cast<const IdentifierNode *>(p_expression));
			break;
		case Node::LAMBDA:
			print_lambda(static_cast<const LambdaNode *>(p_expression));
			break;
		case Node::LITERAL:
			print_literal(static_cast<const LiteralNode *>(p_expression));
			break;
		case Node::PRELOAD:
			print_preload(static_cast<const PreloadNode *>(p_expression));
			break;
		case Node::SELF:
			print_self(static_cast<const SelfNode *>(p_expression));
			break;
		case Node::SUBSCRIPT:
			print_subscript(static_cast<const SubscriptNode *>(p_expression));
			break;
		case Node::TERNARY_OPERATOR:
			print_ternary_op(static_cast<const TernaryOpNode *>(p_expression));
			break;
		case Node::TYPE_TEST:
			print_type_test(static_cast<const TypeTestNode *>(p_expression));
			break;
		case Node::UNARY_OPERATOR:
			print_unary_op(static_cast<const UnaryOpNode *>(p_expression));
			break;
		default:
			push_text(vformat("<unknown expression %d>", p_expression->type));
			break;
	}
}

void TreePrinter::print_array(const ArrayNode *p_array) {
	push_text("[ ");
	for (int i = 0; i < p_array->elements.size(); i++) {
		if (i > 0) {
			push_text(" , ");
		}
		print_expression(p_array->elements[i]);
	}
	push_text(" ]");
}

void TreePrinter::print_assignment(const AssignmentNode *p_assignment) {
	switch (p_assignment->assignee->type) {
		case Node::IDENTIFIER:
			print_identifier(static_cast<const IdentifierNode *>(p_assignment->assignee));
			break;
		case Node::SUBSCRIPT:
			print_subscript(static_cast<const SubscriptNode *>(p_assignment->assignee));
			break;
		default:
			break;
	}

	push_text(" ");
	static const char *symbols[] = { "", "+", "-", "*", "/", "%", "**", "<<", ">>", "&", "|", "^" };
	push_text(symbols[p_assignment->operation]);
	push_text("= ");
	print_expression(p_assignment->assigned_value);
	push_line();
}

void TreePrinter::print_await(const AwaitNode *p_await) {
	push_text("Await ");
	print_expression(p_await->awaited);
}

void TreePrinter::print_binary_op(const BinaryOpNode *p_binary_op) {
	static const char *operators[] = { " + ", " - ", " * ", " / ", " % ", " ** ", " << ", " >> ", " & ", " | ", " ^ ",
		" AND ", " OR ", " IN ", " == ", " != ", " < ", " <= ", " > ", " >= " };
	// Operator precedence stays visible.
	push_text("(");
	print_expression(p_binary_op->left_operand);
	push_text(operators[p_binary_op->operation]);
	print_expression(p_binary_op->right_operand);
	push_text(")");
}

void TreePrinter::print_call(const CallNode *p_call) {
	if (p_call->is_super) {
		push_text("super");
		if (p_call->callee != nullptr) {
			push_text(".");
			print_expression(p_call->callee);
		}
	} else {
		print_expression(p_call->callee);
	}
	push_text("( ");
	for (int i = 0; i < p_call->arguments.size(); i++) {
		if (i > 0) {
			push_text(" , ");
		}
		print_expression(p_call->arguments[i]);
	}
	push_text(" )");
}

void TreePrinter::print_cast(const CastNode *p_cast) {
	print_expression(p_cast->operand);
	push_text(" AS ");
	print_type(p_cast->cast_type);
}

void TreePrinter::print_dictionary(const DictionaryNode *p_dictionary) {
	push_line("{");
	increase_indent();
	for (int64_t i605 = 0; i605 < int64_t(p_dictionary->elements.size()); i605++) {
		const DictionaryNode::Pair &element = p_dictionary->elements[i605];
		print_expression(element.key);
		push_text(p_dictionary->style == DictionaryNode::COLON_DICT ? " : " : " = ");
		print_expression(element.value);
		push_line(" ,");
	}
	decrease_indent();
	push_text("}");
}

void TreePrinter::print_get_node(const GetNodeNode *p_get_node) {
	if (p_get_node->use_dollar) {
		push_text("$");
	}
	push_text(p_get_node->full_path);
}

void TreePrinter::print_identifier(const IdentifierNode *p_identifier) {
	if (p_identifier != nullptr) {
		push_text(p_identifier->name);
	} else {
		push_text("<invalid identifier>");
	}
}

void TreePrinter::print_lambda(const LambdaNode *p_lambda) {
	print_function(p_lambda->function, "Lambda");
	push_text("| captures [ ");
	for (int i = 0; i < p_lambda->captures.size(); i++) {
		if (i > 0) {
			push_text(" , ");
		}
		push_text(p_lambda->captures[i]->name);
	}
	push_line(" ]");
}

void TreePrinter::print_literal(const LiteralNode *p_literal) {
	switch (p_literal->value.get_type()) {
		case Variant::STRING:
			push_text("\"" + String(p_literal->value) + "\"");
			break;
		case Variant::STRING_NAME:
			push_text("&\"" + String(p_literal->value) + "\"");
			break;
		case Variant::NODE_PATH:
			push_text("^\"" + String(p_literal->value) + "\"");
			break;
		default:
			push_text(p_literal->value.stringify());
			break;
	}
}

void TreePrinter::print_preload(const PreloadNode *p_preload) {
	push_text(R"(Preload ( ")");
	push_text(p_preload->resolved_path);
	push_text(R"(" ))");
}

void TreePrinter::print_self(const SelfNode *p_self) {
	push_text("Self(");
	if (p_self->owner_class != nullptr && p_self->owner_class->identifier != nullptr) {
		print_identifier(p_self->owner_class->identifier);
	} else {
		push_text("<main class>");
	}
	push_text(")");
}

void TreePrinter::print_subscript(const SubscriptNode *p_subscript) {
	print_expression(p_subscript->base);
	if (p_subscript->is_attribute) {
		push_text(".");
		print_identifier(p_subscript->attribute);
	} else {
		push_text("[ ");
		print_expression(p_subscript->index);
		push_text(" ]");
	}
}

void TreePrinter::print_ternary_op(const TernaryOpNode *p_ternary_op) {
	push_text("(");
	print_expression(p_ternary_op->true_expr);
	push_text(") IF (");
	print_expression(p_ternary_op->condition);
	push_text(") ELSE (");
	print_expression(p_ternary_op->false_expr);
	push_text(")");
}

void TreePrinter::print_type(const TypeNode *p_type) {
	if (p_type == nullptr) {
		return; // Reported when parsed.
	}
	if (p_type->type_chain.is_empty()) {
		push_text("Void");
		return;
	}
	for (int i = 0; i < p_type->type_chain.size(); i++) {
		if (i > 0) {
			push_text(".");
		}
		print_identifier(p_type->type_chain[i]);
	}
}

void TreePrinter::print_type_test(const TypeTestNode *p_type_test) {
	print_expression(p_type_test->operand);
	push_text(" IS ");
	print_type(p_type_test->test_type);
}

void TreePrinter::print_unary_op(const UnaryOpNode *p_unary_op) {
	static const char *operators[] = { "+", "-", "~", "NOT" };
	push_text("(");
	push_text(operators[p_unary_op->operation]);
	print_expression(p_unary_op->operand);
	push_text(")");
}

// --- Entry points -------------------------------------------------------------------------

String TreePrinter::get_tree_text(const VXScriptParser &p_parser) {
	const ClassNode *class_tree = p_parser.get_tree();
	ERR_FAIL_NULL_V_MSG(class_tree, String(), "Parse the code before printing the parse tree.");

	printed.clear();
	indent_level = 0;
	indent = "";
	pending_indent = false;
	if (p_parser.is_tool_script()) {
		push_line("@tool");
	}
	if (!class_tree->icon_path.is_empty()) {
		push_text(R"(@icon (")");
		push_text(class_tree->icon_path);
		push_line("\")");
	}
	print_class(class_tree);

	String text;
	for (int64_t i745 = 0; i745 < int64_t(printed.size()); i745++) {
		const String &piece = printed[i745];
		text += piece;
	}
	return text;
}

void TreePrinter::print_tree(const VXScriptParser &p_parser) {
	if (p_parser.get_tree() == nullptr) {
		get_tree_text(p_parser); // Reports.
		return;
	}
	print_line(get_tree_text(p_parser));
}
