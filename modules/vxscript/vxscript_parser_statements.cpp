// Statements and blocks: suites with their locals, simple statements,
// control flow, match branches and patterns.
#include "modules/vxscript/vxscript_parser.h"

#include "core/error_reporting/error_macros.h"
#include "core/variant/variant_glue.h"

using Token = VXScriptTokenizer::Token;

// --- Suites ---------------------------------------------------------------------------

void VXScriptParser::_register_local(SuiteNode::Local::Type p_type, AssignableNode *p_declaration) {
	const StringName name = p_declaration->identifier->name;
	const SuiteNode::Local &local = current_suite->get_local(name);
	if (local.type != SuiteNode::Local::UNDEFINED) {
		String kind = local.get_name();
		if (p_type == SuiteNode::Local::CONSTANT) {
			kind = local.type == SuiteNode::Local::CONSTANT ? "constant" : "variable";
		}
		push_error(vformat(R"(There is already a %s named "%s" declared in this scope.)", kind, name), p_declaration->identifier);
	}
	current_suite->add_local(SuiteNode::Local(p_type, p_declaration, name, current_function));
}

VXScriptParser::SuiteNode *VXScriptParser::parse_suite(const String &p_context, SuiteNode *p_suite, bool p_for_lambda) {
	SuiteNode *suite = p_suite != nullptr ? p_suite : create_node<SuiteNode>();
	suite->parent_block = current_suite;
	suite->parent_function = current_function;
	current_suite = suite;

	if (!p_for_lambda && suite->parent_block != nullptr && suite->parent_block->is_in_loop) {
		// Loops nested inside a block keep the flag.
		suite->is_in_loop = true;
	}

	bool multiline = false;
	if (match(Token::TK_NEWLINE)) {
		multiline = true;
	}

	if (multiline) {
		if (!match(Token::TK_INDENT)) {
			push_error(vformat(R"(Expected indented block after %s.)", p_context));
			current_suite = suite->parent_block;
			complete_extents(suite);
			return suite;
		}
	}
	reset_extents(suite, current);

	if (!_enter_nesting(true)) {
		current_suite = suite->parent_block;
		complete_extents(suite);
		return suite;
	}

	int error_count = 0;
	do {
		if (is_at_end() || (!multiline && previous.type == Token::TK_SEMICOLON && check(Token::TK_NEWLINE))) {
			break;
		}
		Node *statement = parse_statement();
		if (statement == nullptr) {
			if (error_count++ > 100) {
				push_error("Too many statement errors.", suite);
				break;
			}
			continue;
		}
		suite->statements.push_back(statement);

		// Locals are registered once their declaration is complete.
		switch (statement->type) {
			case Node::VARIABLE:
				_register_local(SuiteNode::Local::VARIABLE, static_cast<VariableNode *>(statement));
				break;
			case Node::CONSTANT:
				_register_local(SuiteNode::Local::CONSTANT, static_cast<ConstantNode *>(statement));
				break;
			default:
				break;
		}
	} while ((multiline || previous.type == Token::TK_SEMICOLON) && !check(Token::TK_DEDENT) && !lambda_ended && !is_at_end());
	_leave_nesting();

	complete_extents(suite);

	if (multiline) {
		if (!lambda_ended) {
			if (!match(Token::TK_DEDENT)) {
				push_error(vformat(R"(Missing unindent at the end of %s.)", p_context));
			}
		} else {
			match(Token::TK_DEDENT);
		}
	} else if (previous.type == Token::TK_SEMICOLON && !match(Token::TK_NEWLINE)) {
		push_error(vformat(R"(Expected newline after ";" at the end of %s.)", p_context));
	}

	if (p_for_lambda) {
		lambda_ended = true;
	}
	current_suite = suite->parent_block;
	return suite;
}

// --- Statements -----------------------------------------------------------------------

VXScriptParser::Node *VXScriptParser::parse_statement() {
	Node *result = nullptr;
	const bool unreachable = current_suite->has_return && !current_suite->has_unreachable_code;

	LocalVector<AnnotationNode *> annotations;
	if (current.type != Token::TK_ANNOTATION) {
		while (!annotation_stack.is_empty()) {
			AnnotationNode *last_annotation = annotation_stack[annotation_stack.size() - 1];
			if (last_annotation->applies_to(AnnotationInfo::STATEMENT)) {
				annotations.insert(0, last_annotation);
				annotation_stack.remove_at(annotation_stack.size() - 1);
			} else {
				push_error(vformat(R"(Annotation "%s" cannot be applied to a statement.)", last_annotation->name));
				clear_unused_annotations();
			}
		}
	}

	switch (current.type) {
		case Token::TK_PASS:
			advance();
			result = create_node<PassNode>();
			complete_extents(result);
			end_statement(R"("pass")");
			break;
		case Token::TK_VAR:
			advance();
			result = parse_variable(false, false);
			break;
		case Token::TK_CONST:
			advance();
			result = parse_constant(false);
			break;
		case Token::TK_IF:
			advance();
			result = parse_if();
			break;
		case Token::TK_FOR:
			advance();
			result = parse_for();
			break;
		case Token::TK_WHILE:
			advance();
			result = parse_while();
			break;
		case Token::TK_MATCH:
			advance();
			result = parse_match();
			break;
		case Token::TK_BREAK:
			advance();
			result = parse_break();
			break;
		case Token::TK_CONTINUE:
			advance();
			result = parse_continue();
			break;
		case Token::TK_RETURN: {
			advance();
			ReturnNode *n_return = create_node<ReturnNode>();
			if (!is_statement_end()) {
				if (current_function && (current_function->identifier && (current_function->identifier->name == "_init" || current_function->identifier->name == "_static_init"))) {
					push_error(R"(Constructor cannot return a value.)");
				}
				n_return->return_value = parse_expression(false);
			} else if (in_lambda && !is_statement_end_token()) {
				// A one-line lambda body returns the expression that follows.
				n_return->return_value = parse_expression(false);
			}
			complete_extents(n_return);
			result = n_return;
			current_suite->has_return = true;
			end_statement("return statement");
		} break;
		case Token::TK_BREAKPOINT:
			advance();
			result = create_node<BreakpointNode>();
			complete_extents(result);
			end_statement(R"("breakpoint")");
			break;
		case Token::TK_ASSERT:
			advance();
			result = parse_assert();
			break;
		case Token::TK_ANNOTATION: {
			advance();
			AnnotationNode *annotation = parse_annotation(AnnotationInfo::STATEMENT | AnnotationInfo::STANDALONE);
			if (annotation != nullptr) {
				if (annotation->applies_to(AnnotationInfo::STANDALONE)) {
					_standalone_annotation(annotation, false);
				} else {
					annotation_stack.push_back(annotation);
				}
			}
			break;
		}
		default: {
			// Expression statement.
			ExpressionNode *expression = parse_expression(true); // Allow assignment here.
			if (expression == nullptr) {
				if (in_lambda) {
					// The token may continue the expression that holds the lambda.
					lambda_ended = true;
				} else {
					advance();
					push_error(vformat(R"(Expected statement, found "%s" instead.)", previous.get_name()));
				}
			} else {
				end_statement("expression");
			}
			result = expression;

			if (expression != nullptr) {
				switch (expression->type) {
					case Node::ASSIGNMENT:
					case Node::AWAIT:
					case Node::CALL:
						// Fine.
						break;
					case Node::LAMBDA:
						// Standalone lambdas can't be used, so make this an error.
						push_error("Standalone lambdas cannot be accessed. Consider assigning it to a variable.", expression);
						break;
					case Node::LITERAL:
						// A string alone on a line is a comment.
						if (static_cast<LiteralNode *>(expression)->value.get_type() != Variant::STRING) {
							push_warning(expression, VXScriptWarning::STANDALONE_EXPRESSION);
						}
						break;
					case Node::PRELOAD:
						push_warning(expression, VXScriptWarning::RETURN_VALUE_DISCARDED, { "preload" });
						break;
					case Node::TERNARY_OPERATOR:
						push_warning(expression, VXScriptWarning::STANDALONE_TERNARY);
						break;
					default:
						push_warning(expression, VXScriptWarning::STANDALONE_EXPRESSION);
				}
			}
			break;
		}
	}

	if (result != nullptr) {
		for (int64_t i252 = 0; i252 < int64_t(annotations.size()); i252++) {
			AnnotationNode * annotation = annotations[i252];
			result->annotations.push_back(annotation);
		}
		if (unreachable) {
			current_suite->has_unreachable_code = true;
			if (current_function) {
				push_warning(result, VXScriptWarning::UNREACHABLE_CODE, { current_function->identifier ? String(current_function->identifier->name) : String("<anonymous lambda>") });
			}
		}
	}

	if (panic_mode) {
		synchronize();
	}
	return result;
}

VXScriptParser::AssertNode *VXScriptParser::parse_assert() {
	AssertNode *assert = create_node<AssertNode>();

	push_multiline(true);
	consume(Token::TK_PARENTHESIS_OPEN, R"(Expected "(" after "assert".)");

	assert->condition = parse_expression(false);
	if (assert->condition == nullptr) {
		push_error("Expected expression to assert.");
		pop_multiline();
		complete_extents(assert);
		return nullptr;
	}

	if (match(Token::TK_COMMA) && !check(Token::TK_PARENTHESIS_CLOSE)) {
		assert->message = parse_expression(false);
		if (assert->message == nullptr) {
			push_error(R"(Expected error message for assert after ",".)");
			pop_multiline();
			complete_extents(assert);
			return nullptr;
		}
		match(Token::TK_COMMA);
	}

	pop_multiline();
	consume(Token::TK_PARENTHESIS_CLOSE, R"*(Expected ")" after assert expression.)*");

	complete_extents(assert);
	end_statement(R"("assert")");
	return assert;
}

VXScriptParser::BreakNode *VXScriptParser::parse_break() {
	if (!can_break) {
		push_error(R"(Cannot use "break" outside of a loop.)");
	}
	BreakNode *break_node = create_node<BreakNode>();
	complete_extents(break_node);
	end_statement(R"("break")");
	return break_node;
}

VXScriptParser::ContinueNode *VXScriptParser::parse_continue() {
	if (!can_continue) {
		push_error(R"(Cannot use "continue" outside of a loop.)");
	}
	current_suite->has_continue = true;
	ContinueNode *cont = create_node<ContinueNode>();
	complete_extents(cont);
	end_statement(R"("continue")");
	return cont;
}

// --- Control flow ---------------------------------------------------------------------

VXScriptParser::IfNode *VXScriptParser::parse_if(const String &p_token) {
	IfNode *n_if = create_node<IfNode>();

	n_if->condition = parse_expression(false);
	if (n_if->condition == nullptr) {
		push_error(vformat(R"(Expected conditional expression after "%s".)", p_token));
	}

	if (!match(Token::TK_COLON)) {
		push_error(vformat(R"(Expected ":" after "%s" condition.)", p_token));
	}

	n_if->true_block = parse_suite(p_token == "if" ? String(R"("if" block)") : String(R"("elif" block)"));
	n_if->true_block->parent_if = n_if;

	if (n_if->true_block->has_continue) {
		current_suite->has_continue = true;
	}

	if (match(Token::TK_ELIF)) {
		SuiteNode *else_block = create_node<SuiteNode>();
		else_block->parent_function = current_function;
		else_block->parent_block = current_suite;

		SuiteNode *previous_suite = current_suite;
		current_suite = else_block;

		IfNode *elif = parse_if("elif");
		else_block->statements.push_back(elif);
		complete_extents(else_block);
		n_if->false_block = else_block;

		current_suite = previous_suite;
	} else if (match(Token::TK_ELSE)) {
		consume(Token::TK_COLON, R"(Expected ":" after "else".)");
		n_if->false_block = parse_suite(R"("else" block)");
	}
	complete_extents(n_if);

	if (n_if->false_block != nullptr && n_if->false_block->has_return && n_if->true_block->has_return) {
		current_suite->has_return = true;
	}
	if (n_if->false_block != nullptr && n_if->false_block->has_continue) {
		current_suite->has_continue = true;
	}
	return n_if;
}

VXScriptParser::Node *VXScriptParser::parse_while() {
	WhileNode *n_while = create_node<WhileNode>();

	n_while->condition = parse_expression(false);
	if (n_while->condition == nullptr) {
		push_error(R"(Expected conditional expression after "while".)");
	}

	consume(Token::TK_COLON, R"(Expected ":" after "while" condition.)");

	const bool could_break = can_break;
	const bool could_continue = can_continue;
	can_break = true;
	can_continue = true;

	SuiteNode *suite = create_node<SuiteNode>();
	suite->is_in_loop = true;
	n_while->loop = parse_suite(R"("while" block)", suite);

	complete_extents(n_while);
	can_break = could_break;
	can_continue = could_continue;
	return n_while;
}

VXScriptParser::Node *VXScriptParser::parse_for() {
	ForNode *n_for = create_node<ForNode>();

	if (consume(Token::TK_IDENTIFIER, R"(Expected loop variable name after "for".)")) {
		n_for->variable = parse_identifier();
	}

	if (match(Token::TK_COLON)) {
		n_for->datatype_specifier = parse_type();
		if (n_for->datatype_specifier == nullptr) {
			push_error(R"(Expected type specifier after ":".)");
		}
	}

	if (n_for->datatype_specifier == nullptr) {
		consume(Token::TK_IN, R"(Expected "in" or ":" after "for" variable name.)");
	} else {
		consume(Token::TK_IN, R"(Expected "in" after "for" variable type specifier.)");
	}

	n_for->list = parse_expression(false);
	if (n_for->list == nullptr) {
		push_error(R"(Expected iterable after "in".)");
	}

	consume(Token::TK_COLON, R"(Expected ":" after "for" condition.)");

	const bool could_break = can_break;
	const bool could_continue = can_continue;
	can_break = true;
	can_continue = true;

	SuiteNode *suite = create_node<SuiteNode>();
	if (n_for->variable) {
		const SuiteNode::Local &local = current_suite->get_local(n_for->variable->name);
		if (local.type != SuiteNode::Local::UNDEFINED) {
			push_error(vformat(R"(There is already a %s named "%s" declared in this scope.)", local.get_name(), n_for->variable->name), n_for->variable);
		}
		suite->add_local(SuiteNode::Local(SuiteNode::Local::FOR_VARIABLE, n_for->variable, n_for->variable->name, current_function));
	}
	suite->is_in_loop = true;
	n_for->loop = parse_suite(R"("for" block)", suite);
	complete_extents(n_for);

	can_break = could_break;
	can_continue = could_continue;
	return n_for;
}

VXScriptParser::Node *VXScriptParser::parse_match() {
	MatchNode *match_node = create_node<MatchNode>();

	match_node->test = parse_expression(false);
	if (match_node->test == nullptr) {
		push_error(R"(Expected expression to test after "match".)");
	}

	consume(Token::TK_COLON, R"(Expected ":" after "match" expression.)");
	consume(Token::TK_NEWLINE, R"(Expected a newline after "match" statement.)");

	if (!consume(Token::TK_INDENT, R"(Expected an indented block after "match" statement.)")) {
		complete_extents(match_node);
		return match_node;
	}

	bool all_have_return = true;
	bool have_wildcard = false;
	LocalVector<AnnotationNode *> match_branch_annotation_stack;

	while (!check(Token::TK_DEDENT) && !is_at_end()) {
		if (match(Token::TK_PASS)) {
			consume(Token::TK_NEWLINE, R"(Expected newline after "pass".)");
			continue;
		}
		if (match(Token::TK_ANNOTATION)) {
			AnnotationNode *annotation = parse_annotation(AnnotationInfo::STATEMENT);
			if (annotation == nullptr) {
				continue;
			}
			if (annotation->name != "@warning_ignore") {
				push_error(vformat(R"(Annotation "%s" is not allowed in this level.)", annotation->name), annotation);
				continue;
			}
			match_branch_annotation_stack.push_back(annotation);
			continue;
		}

		MatchBranchNode *branch = parse_match_branch();
		if (branch == nullptr) {
			advance();
			continue;
		}
		for (int64_t i488 = 0; i488 < int64_t(match_branch_annotation_stack.size()); i488++) {
			AnnotationNode * annotation = match_branch_annotation_stack[i488];
			branch->annotations.push_back(annotation);
		}
		match_branch_annotation_stack.clear();

		if (have_wildcard && !branch->patterns.is_empty()) {
			push_warning(branch->patterns[0], VXScriptWarning::UNREACHABLE_PATTERN);
		}
		have_wildcard = have_wildcard || branch->has_wildcard;
		all_have_return = all_have_return && branch->block->has_return;
		match_node->branches.push_back(branch);
	}
	complete_extents(match_node);

	consume(Token::TK_DEDENT, R"(Expected an indented block after "match" statement.)");

	if (all_have_return && have_wildcard) {
		current_suite->has_return = true;
	}

	for (int64_t i508 = 0; i508 < int64_t(match_branch_annotation_stack.size()); i508++) {
		const AnnotationNode * annotation = match_branch_annotation_stack[i508];
		push_error(vformat(R"(Annotation "%s" does not precede a valid target, so it will have no effect.)", annotation->name), annotation);
	}
	return match_node;
}

VXScriptParser::MatchBranchNode *VXScriptParser::parse_match_branch() {
	MatchBranchNode *branch = create_node<MatchBranchNode>();
	reset_extents(branch, current);

	bool has_bind = false;
	do {
		PatternNode *pattern = parse_match_pattern();
		if (pattern == nullptr) {
			continue;
		}
		if (!pattern->binds.is_empty()) {
			if (!branch->patterns.is_empty()) {
				push_error(R"(Cannot use a variable bind with multiple patterns.)");
			}
			has_bind = true;
		} else if (has_bind && !branch->patterns.is_empty()) {
			push_error(R"(Cannot use a variable bind with multiple patterns.)");
		}
		if (pattern->pattern_type == PatternNode::PT_REST) {
			push_error(R"(Rest pattern can only be used inside array and dictionary patterns.)");
		} else if (pattern->pattern_type == PatternNode::PT_BIND || pattern->pattern_type == PatternNode::PT_WILDCARD) {
			branch->has_wildcard = true;
		}
		branch->patterns.push_back(pattern);
	} while (match(Token::TK_COMMA));

	if (branch->patterns.is_empty()) {
		push_error(R"(No pattern found for "match" branch.)");
	}

	auto add_binds = [this, branch](SuiteNode *p_suite) {
		if (branch->patterns.is_empty()) {
			return;
		}
		for (const KeyValuePair<StringName, IdentifierNode *> &E : branch->patterns[0]->binds) {
			p_suite->add_local(SuiteNode::Local(SuiteNode::Local::PATTERN_BIND, E.value, E.key, current_function));
		}
	};

	bool has_guard = false;
	if (match(Token::TK_WHEN)) {
		// Pattern guard.
		has_guard = true;
		branch->guard_body = create_node<SuiteNode>();
		add_binds(branch->guard_body);

		SuiteNode *parent_block = current_suite;
		branch->guard_body->parent_block = parent_block;
		current_suite = branch->guard_body;

		ExpressionNode *guard = parse_expression(false);
		if (guard == nullptr) {
			push_error(R"(Expected expression for pattern guard after "when".)");
		} else {
			branch->guard_body->statements.push_back(guard);
		}

		current_suite = parent_block;
		complete_extents(branch->guard_body);
		// A guarded branch can fail to match.
		branch->has_wildcard = false;
	}

	if (!consume(Token::TK_COLON, vformat(R"(Expected ":"%s after "match" %s.)", has_guard ? "" : R"( or "when")", has_guard ? "pattern guard" : "patterns"))) {
		branch->block = alloc_recursive_node<SuiteNode>();
		branch->block->parent_block = current_suite;
		branch->block->parent_function = current_function;
		branch->block->is_in_loop = current_suite->is_in_loop;
		complete_extents(branch);
		// The rest of the line is skipped; the next line is the next branch.
		while (!check(Token::TK_NEWLINE) && !is_at_end()) {
			advance();
		}
		if (!is_at_end()) {
			advance();
		}
		return branch;
	}

	SuiteNode *suite = create_node<SuiteNode>();
	add_binds(suite);
	branch->block = parse_suite("match pattern block", suite);
	complete_extents(branch);
	return branch;
}

VXScriptParser::PatternNode *VXScriptParser::parse_match_pattern(PatternNode *p_root_pattern) {
	PatternNode *pattern = create_node<PatternNode>();
	reset_extents(pattern, current);

	switch (current.type) {
		case Token::TK_VAR: {
			// Bind.
			advance();
			if (!consume(Token::TK_IDENTIFIER, R"(Expected bind name after "var".)")) {
				complete_extents(pattern);
				return nullptr;
			}
			pattern->pattern_type = PatternNode::PT_BIND;
			pattern->bind = parse_identifier();

			PatternNode *root_pattern = p_root_pattern == nullptr ? pattern : p_root_pattern;

			if (p_root_pattern != nullptr) {
				if (p_root_pattern->has_bind(pattern->bind->name)) {
					push_error(vformat(R"(Bind variable name "%s" was already used in this pattern.)", pattern->bind->name));
					complete_extents(pattern);
					return nullptr;
				}
			}

			if (current_suite->has_local(pattern->bind->name)) {
				push_error(vformat(R"(There's already a %s named "%s" in this scope.)", current_suite->get_local(pattern->bind->name).get_name(), pattern->bind->name));
				complete_extents(pattern);
				return nullptr;
			}

			root_pattern->binds[pattern->bind->name] = pattern->bind;
		} break;
		case Token::TK_UNDERSCORE:
			// Wildcard.
			advance();
			pattern->pattern_type = PatternNode::PT_WILDCARD;
			break;
		case Token::TK_PERIOD_PERIOD:
			// Rest.
			advance();
			pattern->pattern_type = PatternNode::PT_REST;
			break;
		case Token::TK_BRACKET_OPEN: {
			// Array.
			push_multiline(true);
			advance();
			pattern->pattern_type = PatternNode::PT_ARRAY;
			do {
				if (is_at_end() || check(Token::TK_BRACKET_CLOSE)) {
					break;
				}
				PatternNode *sub_pattern = parse_match_pattern(p_root_pattern != nullptr ? p_root_pattern : pattern);
				if (sub_pattern == nullptr) {
					continue;
				}
				if (pattern->rest_used) {
					push_error(R"(The ".." pattern must be the last element in the pattern array.)");
				} else if (sub_pattern->pattern_type == PatternNode::PT_REST) {
					pattern->rest_used = true;
				}
				pattern->array.push_back(sub_pattern);
			} while (match(Token::TK_COMMA));
			consume(Token::TK_BRACKET_CLOSE, R"(Expected "]" to close the array pattern.)");
			pop_multiline();
		} break;
		case Token::TK_BRACE_OPEN: {
			// Dictionary.
			push_multiline(true);
			advance();
			pattern->pattern_type = PatternNode::PT_DICTIONARY;
			do {
				if (check(Token::TK_BRACE_CLOSE) || is_at_end()) {
					break;
				}
				if (match(Token::TK_PERIOD_PERIOD)) {
					// Rest.
					if (pattern->rest_used) {
						push_error(R"(The ".." pattern must be the last element in the pattern dictionary.)");
					} else {
						PatternNode *sub_pattern = create_node<PatternNode>();
						complete_extents(sub_pattern);
						sub_pattern->pattern_type = PatternNode::PT_REST;
						pattern->dictionary.push_back({ nullptr, sub_pattern });
						pattern->rest_used = true;
					}
				} else {
					ExpressionNode *key = parse_expression(false);
					if (key == nullptr) {
						push_error(R"(Expected expression as key for dictionary pattern.)");
					}
					if (match(Token::TK_COLON)) {
						// Value pattern.
						PatternNode *sub_pattern = parse_match_pattern(p_root_pattern != nullptr ? p_root_pattern : pattern);
						if (sub_pattern == nullptr) {
							continue;
						}
						if (pattern->rest_used) {
							push_error(R"(The ".." pattern must be the last element in the pattern dictionary.)");
						} else if (sub_pattern->pattern_type == PatternNode::PT_REST) {
							push_error(R"(The ".." pattern cannot be used as a value.)");
						} else {
							pattern->dictionary.push_back({ key, sub_pattern });
						}
					} else {
						// Key only.
						pattern->dictionary.push_back({ key, nullptr });
					}
				}
			} while (match(Token::TK_COMMA));
			consume(Token::TK_BRACE_CLOSE, R"(Expected "}" to close the dictionary pattern.)");
			pop_multiline();
		} break;
		default: {
			// Expression.
			ExpressionNode *expression = parse_expression(false);
			if (expression == nullptr) {
				push_error(R"(Expected expression for match pattern.)");
				complete_extents(pattern);
				return nullptr;
			}
			if (expression->type == Node::LITERAL) {
				pattern->pattern_type = PatternNode::PT_LITERAL;
				pattern->literal = static_cast<LiteralNode *>(expression);
			} else {
				pattern->pattern_type = PatternNode::PT_EXPRESSION;
				pattern->expression = expression;
			}
		} break;
	}
	complete_extents(pattern);
	return pattern;
}
