// Expressions: the rule table and its precedence-climbing loop, the prefix
// and infix parsers, type specifiers and declaration names.
#include "modules/vxscript/vxscript_parser.h"

#include "core/error_reporting/error_macros.h"
#include "core/string/print_string.h"
#include "core/variant/variant_glue.h"

using Token = VXScriptTokenizer::Token;

const VXScriptParser::ParseRule *VXScriptParser::get_rule(Token::Type p_token_type) {
	// One row per token kind, in kind order.
	static const ParseRule rules[] = {
		// clang-format off
		// PREFIX                                           INFIX                                           PRECEDENCE
		{ nullptr,                                          nullptr,                                        PREC_NONE }, // EMPTY,
		{ nullptr,                                          nullptr,                                        PREC_NONE }, // ANNOTATION,
		{ &VXScriptParser::parse_identifier,                nullptr,                                        PREC_NONE }, // IDENTIFIER,
		{ &VXScriptParser::parse_literal,                   nullptr,                                        PREC_NONE }, // LITERAL,
		{ nullptr,                                          &VXScriptParser::parse_binary_operator,         PREC_COMPARISON }, // LESS,
		{ nullptr,                                          &VXScriptParser::parse_binary_operator,         PREC_COMPARISON }, // LESS_EQUAL,
		{ nullptr,                                          &VXScriptParser::parse_binary_operator,         PREC_COMPARISON }, // GREATER,
		{ nullptr,                                          &VXScriptParser::parse_binary_operator,         PREC_COMPARISON }, // GREATER_EQUAL,
		{ nullptr,                                          &VXScriptParser::parse_binary_operator,         PREC_COMPARISON }, // EQUAL_EQUAL,
		{ nullptr,                                          &VXScriptParser::parse_binary_operator,         PREC_COMPARISON }, // BANG_EQUAL,
		{ nullptr,                                          &VXScriptParser::parse_binary_operator,         PREC_LOGIC_AND }, // AND,
		{ nullptr,                                          &VXScriptParser::parse_binary_operator,         PREC_LOGIC_OR }, // OR,
		{ &VXScriptParser::parse_unary_operator,            &VXScriptParser::parse_binary_not_in_operator,  PREC_CONTENT_TEST }, // NOT,
		{ nullptr,                                          &VXScriptParser::parse_binary_operator,         PREC_LOGIC_AND }, // AMPERSAND_AMPERSAND,
		{ nullptr,                                          &VXScriptParser::parse_binary_operator,         PREC_LOGIC_OR }, // PIPE_PIPE,
		{ &VXScriptParser::parse_unary_operator,            nullptr,                                        PREC_NONE }, // BANG,
		{ nullptr,                                          &VXScriptParser::parse_binary_operator,         PREC_BIT_AND }, // AMPERSAND,
		{ nullptr,                                          &VXScriptParser::parse_binary_operator,         PREC_BIT_OR }, // PIPE,
		{ &VXScriptParser::parse_unary_operator,            nullptr,                                        PREC_NONE }, // TILDE,
		{ nullptr,                                          &VXScriptParser::parse_binary_operator,         PREC_BIT_XOR }, // CARET,
		{ nullptr,                                          &VXScriptParser::parse_binary_operator,         PREC_BIT_SHIFT }, // LESS_LESS,
		{ nullptr,                                          &VXScriptParser::parse_binary_operator,         PREC_BIT_SHIFT }, // GREATER_GREATER,
		{ &VXScriptParser::parse_unary_operator,            &VXScriptParser::parse_binary_operator,         PREC_ADDITION }, // PLUS,
		{ &VXScriptParser::parse_unary_operator,            &VXScriptParser::parse_binary_operator,         PREC_ADDITION }, // MINUS,
		{ nullptr,                                          &VXScriptParser::parse_binary_operator,         PREC_FACTOR }, // STAR,
		{ nullptr,                                          &VXScriptParser::parse_binary_operator,         PREC_POWER }, // STAR_STAR,
		{ nullptr,                                          &VXScriptParser::parse_binary_operator,         PREC_FACTOR }, // SLASH,
		{ &VXScriptParser::parse_get_node,                  &VXScriptParser::parse_binary_operator,         PREC_FACTOR }, // PERCENT,
		{ nullptr,                                          &VXScriptParser::parse_assignment,              PREC_ASSIGNMENT }, // EQUAL,
		{ nullptr,                                          &VXScriptParser::parse_assignment,              PREC_ASSIGNMENT }, // PLUS_EQUAL,
		{ nullptr,                                          &VXScriptParser::parse_assignment,              PREC_ASSIGNMENT }, // MINUS_EQUAL,
		{ nullptr,                                          &VXScriptParser::parse_assignment,              PREC_ASSIGNMENT }, // STAR_EQUAL,
		{ nullptr,                                          &VXScriptParser::parse_assignment,              PREC_ASSIGNMENT }, // STAR_STAR_EQUAL,
		{ nullptr,                                          &VXScriptParser::parse_assignment,              PREC_ASSIGNMENT }, // SLASH_EQUAL,
		{ nullptr,                                          &VXScriptParser::parse_assignment,              PREC_ASSIGNMENT }, // PERCENT_EQUAL,
		{ nullptr,                                          &VXScriptParser::parse_assignment,              PREC_ASSIGNMENT }, // LESS_LESS_EQUAL,
		{ nullptr,                                          &VXScriptParser::parse_assignment,              PREC_ASSIGNMENT }, // GREATER_GREATER_EQUAL,
		{ nullptr,                                          &VXScriptParser::parse_assignment,              PREC_ASSIGNMENT }, // AMPERSAND_EQUAL,
		{ nullptr,                                          &VXScriptParser::parse_assignment,              PREC_ASSIGNMENT }, // PIPE_EQUAL,
		{ nullptr,                                          &VXScriptParser::parse_assignment,              PREC_ASSIGNMENT }, // CARET_EQUAL,
		{ nullptr,                                          &VXScriptParser::parse_ternary_operator,        PREC_TERNARY }, // IF,
		{ nullptr,                                          nullptr,                                        PREC_NONE }, // ELIF,
		{ nullptr,                                          nullptr,                                        PREC_NONE }, // ELSE,
		{ nullptr,                                          nullptr,                                        PREC_NONE }, // FOR,
		{ nullptr,                                          nullptr,                                        PREC_NONE }, // WHILE,
		{ nullptr,                                          nullptr,                                        PREC_NONE }, // BREAK,
		{ nullptr,                                          nullptr,                                        PREC_NONE }, // CONTINUE,
		{ nullptr,                                          nullptr,                                        PREC_NONE }, // PASS,
		{ nullptr,                                          nullptr,                                        PREC_NONE }, // RETURN,
		{ nullptr,                                          nullptr,                                        PREC_NONE }, // MATCH,
		{ nullptr,                                          nullptr,                                        PREC_NONE }, // WHEN,
		{ nullptr,                                          &VXScriptParser::parse_cast,                    PREC_CAST }, // AS,
		{ nullptr,                                          nullptr,                                        PREC_NONE }, // ASSERT,
		{ &VXScriptParser::parse_await,                     nullptr,                                        PREC_NONE }, // AWAIT,
		{ nullptr,                                          nullptr,                                        PREC_NONE }, // BREAKPOINT,
		{ nullptr,                                          nullptr,                                        PREC_NONE }, // CLASS,
		{ nullptr,                                          nullptr,                                        PREC_NONE }, // CLASS_NAME,
		{ nullptr,                                          nullptr,                                        PREC_NONE }, // CONST,
		{ nullptr,                                          nullptr,                                        PREC_NONE }, // ENUM,
		{ nullptr,                                          nullptr,                                        PREC_NONE }, // EXTENDS,
		{ &VXScriptParser::parse_lambda,                    nullptr,                                        PREC_NONE }, // FUNC,
		{ nullptr,                                          &VXScriptParser::parse_binary_operator,         PREC_CONTENT_TEST }, // IN,
		{ nullptr,                                          &VXScriptParser::parse_type_test,               PREC_TYPE_TEST }, // IS,
		{ nullptr,                                          nullptr,                                        PREC_NONE }, // NAMESPACE,
		{ &VXScriptParser::parse_preload,                   nullptr,                                        PREC_NONE }, // PRELOAD,
		{ &VXScriptParser::parse_self,                      nullptr,                                        PREC_NONE }, // SELF,
		{ nullptr,                                          nullptr,                                        PREC_NONE }, // SIGNAL,
		{ nullptr,                                          nullptr,                                        PREC_NONE }, // STATIC,
		{ &VXScriptParser::parse_call,                      nullptr,                                        PREC_NONE }, // SUPER,
		{ nullptr,                                          nullptr,                                        PREC_NONE }, // TRAIT,
		{ nullptr,                                          nullptr,                                        PREC_NONE }, // VAR,
		{ nullptr,                                          nullptr,                                        PREC_NONE }, // VOID,
		{ &VXScriptParser::parse_yield,                     nullptr,                                        PREC_NONE }, // YIELD,
		{ &VXScriptParser::parse_array,                     &VXScriptParser::parse_subscript,               PREC_SUBSCRIPT }, // BRACKET_OPEN,
		{ nullptr,                                          nullptr,                                        PREC_NONE }, // BRACKET_CLOSE,
		{ &VXScriptParser::parse_dictionary,                nullptr,                                        PREC_NONE }, // BRACE_OPEN,
		{ nullptr,                                          nullptr,                                        PREC_NONE }, // BRACE_CLOSE,
		{ &VXScriptParser::parse_grouping,                  &VXScriptParser::parse_call,                    PREC_CALL }, // PARENTHESIS_OPEN,
		{ nullptr,                                          nullptr,                                        PREC_NONE }, // PARENTHESIS_CLOSE,
		{ nullptr,                                          nullptr,                                        PREC_NONE }, // COMMA,
		{ nullptr,                                          nullptr,                                        PREC_NONE }, // SEMICOLON,
		{ nullptr,                                          &VXScriptParser::parse_attribute,               PREC_ATTRIBUTE }, // PERIOD,
		{ nullptr,                                          nullptr,                                        PREC_NONE }, // PERIOD_PERIOD,
		{ nullptr,                                          nullptr,                                        PREC_NONE }, // PERIOD_PERIOD_PERIOD,
		{ nullptr,                                          nullptr,                                        PREC_NONE }, // COLON,
		{ &VXScriptParser::parse_get_node,                  nullptr,                                        PREC_NONE }, // DOLLAR,
		{ nullptr,                                          nullptr,                                        PREC_NONE }, // FORWARD_ARROW,
		{ nullptr,                                          nullptr,                                        PREC_NONE }, // UNDERSCORE,
		{ nullptr,                                          nullptr,                                        PREC_NONE }, // NEWLINE,
		{ nullptr,                                          nullptr,                                        PREC_NONE }, // INDENT,
		{ nullptr,                                          nullptr,                                        PREC_NONE }, // DEDENT,
		{ nullptr,                                          nullptr,                                        PREC_NONE }, // CONST_PI,
		{ nullptr,                                          nullptr,                                        PREC_NONE }, // CONST_TAU,
		{ nullptr,                                          nullptr,                                        PREC_NONE }, // CONST_INF,
		{ nullptr,                                          nullptr,                                        PREC_NONE }, // CONST_NAN,
		{ nullptr,                                          nullptr,                                        PREC_NONE }, // VCS_CONFLICT_MARKER,
		{ nullptr,                                          nullptr,                                        PREC_NONE }, // BACKTICK,
		{ nullptr,                                          &VXScriptParser::parse_question_mark,           PREC_CAST }, // QUESTION_MARK,
		{ nullptr,                                          nullptr,                                        PREC_NONE }, // ERROR,
		{ nullptr,                                          nullptr,                                        PREC_NONE }, // TK_EOF,
		// clang-format on
	};
	static_assert(std::size(rules) == Token::TK_MAX, "One parse rule per token kind.");
	ERR_FAIL_INDEX_V(p_token_type, Token::TK_MAX, &rules[0]);
	return &rules[p_token_type];
}

VXScriptParser::ExpressionNode *VXScriptParser::parse_expression(bool p_can_assign, bool p_stop_on_assign) {
	return parse_precedence(PREC_ASSIGNMENT, p_can_assign, p_stop_on_assign);
}

VXScriptParser::ExpressionNode *VXScriptParser::parse_precedence(Precedence p_precedence, bool p_can_assign, bool p_stop_on_assign) {
	// The prefix parser of a bracket pops this.
	const bool opens_bracket = current.type == Token::TK_BRACKET_OPEN || current.type == Token::TK_BRACE_OPEN || current.type == Token::TK_PARENTHESIS_OPEN;

	const Token token = current;
	const Token::Type rule_type = token.can_be_identifier() ? Token::TK_IDENTIFIER : token.type;
	const ParseFunction prefix_rule = get_rule(rule_type)->prefix;
	if (prefix_rule == nullptr) {
		return nullptr;
	}
	if (!_enter_nesting(false)) {
		return nullptr;
	}
	if (opens_bracket) {
		push_multiline(true);
	}

	advance();
	ExpressionNode *previous_operand = (this->*prefix_rule)(nullptr, p_can_assign);

	while (p_precedence <= get_rule(current.type)->precedence) {
		if (previous_operand == nullptr || (p_stop_on_assign && current.type == Token::TK_EQUAL) || lambda_ended) {
			break;
		}
		const Token::Type operator_type = current.type;
		if (operator_type == Token::TK_BRACKET_OPEN || operator_type == Token::TK_PARENTHESIS_OPEN) {
			push_multiline(true);
		}
		advance();
		const ParseFunction infix_rule = get_rule(operator_type)->infix;
		previous_operand = (this->*infix_rule)(previous_operand, p_can_assign);
	}
	_leave_nesting();
	return previous_operand;
}

// --- Primaries ------------------------------------------------------------------------

VXScriptParser::ExpressionNode *VXScriptParser::parse_literal(ExpressionNode *p_previous_operand, bool p_can_assign) {
	return parse_literal();
}

VXScriptParser::LiteralNode *VXScriptParser::parse_literal() {
	if (previous.type != Token::TK_LITERAL) {
		push_error("Parser bug: parsing literal node without literal token.");
		ERR_FAIL_V_MSG(nullptr, "Parser bug: parsing literal node without literal token.");
	}
	LiteralNode *literal = create_node<LiteralNode>();
	literal->value = previous.literal;
	complete_extents(literal);
	return literal;
}

VXScriptParser::ExpressionNode *VXScriptParser::parse_identifier(ExpressionNode *p_previous_operand, bool p_can_assign) {
	return parse_identifier();
}

VXScriptParser::IdentifierNode *VXScriptParser::parse_identifier() {
	if (!previous.can_be_identifier()) {
		ERR_FAIL_V_MSG(nullptr, "Parser bug: parsing identifier node without identifier token.");
	}
	IdentifierNode *identifier = create_node<IdentifierNode>();
	complete_extents(identifier);
	identifier->name = previous.literal;
	if (identifier->name == StringName()) {
		print_line("Empty identifier found.");
	}
	identifier->suite = current_suite;

	const SuiteNode::Local &declaration = current_suite != nullptr ? current_suite->get_local(identifier->name) : SuiteNode::Local::undefined();
	if (declaration.type != SuiteNode::Local::UNDEFINED) {
		identifier->source_function = declaration.source_function;
		identifier->source_node = declaration.node;
		switch (declaration.type) {
			case SuiteNode::Local::CONSTANT:
				identifier->source = IdentifierNode::LOCAL_CONSTANT;
				static_cast<AssignableNode *>(declaration.node)->usages++;
				break;
			case SuiteNode::Local::VARIABLE:
				identifier->source = IdentifierNode::LOCAL_VARIABLE;
				static_cast<AssignableNode *>(declaration.node)->usages++;
				break;
			case SuiteNode::Local::PARAMETER:
				identifier->source = IdentifierNode::FUNCTION_PARAMETER;
				static_cast<AssignableNode *>(declaration.node)->usages++;
				break;
			case SuiteNode::Local::FOR_VARIABLE:
				identifier->source = IdentifierNode::LOCAL_ITERATOR;
				static_cast<IdentifierNode *>(declaration.node)->usages++;
				break;
			case SuiteNode::Local::PATTERN_BIND:
				identifier->source = IdentifierNode::LOCAL_BIND;
				static_cast<IdentifierNode *>(declaration.node)->usages++;
				break;
			case SuiteNode::Local::UNDEFINED:
				break;
		}
	}
	return identifier;
}

VXScriptParser::IdentifierNode *VXScriptParser::parse_declaration_identifier() {
	// The confusable-name check needs the text server's spoof check, which
	// only an advanced text server offers.
	return parse_identifier();
}

VXScriptParser::ExpressionNode *VXScriptParser::parse_self(ExpressionNode *p_previous_operand, bool p_can_assign) {
	if (current_function && current_function->is_static) {
		push_error(R"(Cannot use "self" inside a static function.)");
	}
	SelfNode *self = create_node<SelfNode>();
	complete_extents(self);
	self->owner_class = current_class;
	return self;
}

VXScriptParser::ExpressionNode *VXScriptParser::parse_grouping(ExpressionNode *p_previous_operand, bool p_can_assign) {
	ExpressionNode *grouped = parse_expression(false);
	pop_multiline();
	if (grouped == nullptr) {
		push_error(R"(Expected grouping expression.)");
	} else {
		consume(Token::TK_PARENTHESIS_CLOSE, R"*(Expected closing ")" after grouping expression.)*");
	}
	return grouped;
}

VXScriptParser::ExpressionNode *VXScriptParser::parse_array(ExpressionNode *p_previous_operand, bool p_can_assign) {
	ArrayNode *array = create_node<ArrayNode>();
	if (!check(Token::TK_BRACKET_CLOSE)) {
		do {
			if (check(Token::TK_BRACKET_CLOSE)) {
				// A trailing comma.
				break;
			}
			ExpressionNode *element = parse_expression(false);
			if (element == nullptr) {
				push_error(R"(Expected expression as array element.)");
			} else {
				array->elements.push_back(element);
			}
		} while (match(Token::TK_COMMA) && !is_at_end());
	}
	pop_multiline();
	consume(Token::TK_BRACKET_CLOSE, R"(Expected closing "]" after array elements.)");
	complete_extents(array);
	return array;
}

VXScriptParser::ExpressionNode *VXScriptParser::parse_dictionary(ExpressionNode *p_previous_operand, bool p_can_assign) {
	DictionaryNode *dictionary = create_node<DictionaryNode>();
	bool decided_style = false;
	if (!check(Token::TK_BRACE_CLOSE)) {
		do {
			if (check(Token::TK_BRACE_CLOSE)) {
				// A trailing comma.
				break;
			}
			// Key: "=" stays for the Lua style.
			ExpressionNode *key = parse_expression(false, true);
			if (key == nullptr) {
				push_error(R"(Expected expression as dictionary key.)");
			}

			if (!decided_style) {
				switch (current.type) {
					case Token::TK_COLON:
						dictionary->style = DictionaryNode::COLON_DICT;
						break;
					case Token::TK_EQUAL:
						dictionary->style = DictionaryNode::LUA_TABLE;
						break;
					default:
						push_error(R"(Expected ":" or "=" after dictionary key.)");
						break;
				}
				decided_style = true;
			}

			switch (dictionary->style) {
				case DictionaryNode::LUA_TABLE:
					if (key != nullptr && key->type != Node::IDENTIFIER && key->type != Node::LITERAL) {
						push_error(R"(Expected identifier or string as Lua-style dictionary key (e.g "{ key = value }").)");
					}
					if (key != nullptr && key->type == Node::LITERAL && static_cast<LiteralNode *>(key)->value.get_type() != Variant::STRING) {
						push_error(R"(Expected identifier or string as Lua-style dictionary key (e.g "{ key = value }").)");
					}
					if (!match(Token::TK_EQUAL)) {
						if (match(Token::TK_COLON)) {
							push_error(R"(Expected "=" after dictionary key. Mixing dictionary styles is not allowed.)");
							advance(); // The wrong separator is skipped too.
						} else {
							push_error(R"(Expected "=" after dictionary key.)");
						}
					}
					if (key != nullptr) {
						key->is_constant = true;
						if (key->type == Node::IDENTIFIER) {
							key->reduced_value = static_cast<IdentifierNode *>(key)->name;
						} else if (key->type == Node::LITERAL) {
							key->reduced_value = StringName(String(static_cast<LiteralNode *>(key)->value));
						}
					}
					break;
				case DictionaryNode::COLON_DICT:
					if (!match(Token::TK_COLON)) {
						if (match(Token::TK_EQUAL)) {
							push_error(R"(Expected ":" after dictionary key. Mixing dictionary styles is not allowed.)");
							advance(); // The wrong separator is skipped too.
						} else {
							push_error(R"(Expected ":" after dictionary key.)");
						}
					}
					break;
			}

			ExpressionNode *value = parse_expression(false);
			if (value == nullptr) {
				push_error(R"(Expected expression as dictionary value.)");
			}

			if (key != nullptr || value != nullptr) {
				// A missing part becomes a null literal.
				if (key == nullptr) {
					key = alloc_recursive_node<LiteralNode>();
				}
				if (value == nullptr) {
					value = alloc_recursive_node<LiteralNode>();
				}
				dictionary->elements.push_back({ key, value });
			}
		} while (match(Token::TK_COMMA) && !is_at_end());
	}
	pop_multiline();
	consume(Token::TK_BRACE_CLOSE, R"(Expected closing "}" after dictionary elements.)");
	complete_extents(dictionary);
	return dictionary;
}

// --- Operators ------------------------------------------------------------------------

VXScriptParser::ExpressionNode *VXScriptParser::parse_unary_operator(ExpressionNode *p_previous_operand, bool p_can_assign) {
	const Token::Type op_type = previous.type;
	UnaryOpNode *operation = create_node<UnaryOpNode>();

	Precedence operand_level = PREC_SIGN;
	const char *missing = nullptr;
	switch (op_type) {
		case Token::TK_MINUS:
			operation->operation = UnaryOpNode::OP_NEGATIVE;
			operation->variant_op = Variant::OP_NEGATE;
			missing = R"(Expected expression after "-" operator.)";
			break;
		case Token::TK_PLUS:
			operation->operation = UnaryOpNode::OP_POSITIVE;
			operation->variant_op = Variant::OP_POSITIVE;
			missing = R"(Expected expression after "+" operator.)";
			break;
		case Token::TK_TILDE:
			operation->operation = UnaryOpNode::OP_COMPLEMENT;
			operation->variant_op = Variant::OP_BIT_NEGATE;
			operand_level = PREC_BIT_NOT;
			missing = R"(Expected expression after "~" operator.)";
			break;
		case Token::TK_NOT:
		case Token::TK_BANG:
			operation->operation = UnaryOpNode::OP_LOGIC_NOT;
			operation->variant_op = Variant::OP_NOT;
			operand_level = PREC_LOGIC_NOT;
			break;
		default:
			complete_extents(operation);
			return nullptr;
	}
	operation->operand = parse_precedence(operand_level, false);
	if (operation->operand == nullptr) {
		if (missing) {
			push_error(missing);
		} else {
			push_error(vformat(R"(Expected expression after "%s" operator.)", op_type == Token::TK_NOT ? "not" : "!"));
		}
	}
	complete_extents(operation);
	return operation;
}

VXScriptParser::ExpressionNode *VXScriptParser::parse_binary_not_in_operator(ExpressionNode *p_previous_operand, bool p_can_assign) {
	// "not" after an operand: only "not in".
	UnaryOpNode *operation = create_node<UnaryOpNode>();
	reset_extents(operation, p_previous_operand);
	update_extents(operation);
	consume(Token::TK_IN, R"(Expected "in" after "not" in content-test operator.)");
	ExpressionNode *in_operation = parse_binary_operator(p_previous_operand, p_can_assign);
	operation->operation = UnaryOpNode::OP_LOGIC_NOT;
	operation->variant_op = Variant::OP_NOT;
	operation->operand = in_operation;
	complete_extents(operation);
	return operation;
}

VXScriptParser::ExpressionNode *VXScriptParser::parse_binary_operator(ExpressionNode *p_previous_operand, bool p_can_assign) {
	const Token op = previous;
	BinaryOpNode *operation = create_node<BinaryOpNode>();
	reset_extents(operation, p_previous_operand);
	update_extents(operation);

	const Precedence precedence = Precedence(get_rule(op.type)->precedence + 1);
	operation->left_operand = p_previous_operand;
	operation->right_operand = parse_precedence(precedence, false);
	complete_extents(operation);

	if (operation->right_operand == nullptr) {
		push_error(vformat(R"(Expected expression after "%s" operator.)", op.get_name()));
	}

	struct OperatorRow {
		Token::Type token;
		BinaryOpNode::OpType operation;
		Variant::Operator variant_op;
	};
	static const OperatorRow operators[] = {
		{ Token::TK_PLUS, BinaryOpNode::OP_ADDITION, Variant::OP_ADD },
		{ Token::TK_MINUS, BinaryOpNode::OP_SUBTRACTION, Variant::OP_SUBTRACT },
		{ Token::TK_STAR, BinaryOpNode::OP_MULTIPLICATION, Variant::OP_MULTIPLY },
		{ Token::TK_SLASH, BinaryOpNode::OP_DIVISION, Variant::OP_DIVIDE },
		{ Token::TK_PERCENT, BinaryOpNode::OP_MODULO, Variant::OP_MODULE },
		{ Token::TK_STAR_STAR, BinaryOpNode::OP_POWER, Variant::OP_POWER },
		{ Token::TK_LESS_LESS, BinaryOpNode::OP_BIT_LEFT_SHIFT, Variant::OP_SHIFT_LEFT },
		{ Token::TK_GREATER_GREATER, BinaryOpNode::OP_BIT_RIGHT_SHIFT, Variant::OP_SHIFT_RIGHT },
		{ Token::TK_AMPERSAND, BinaryOpNode::OP_BIT_AND, Variant::OP_BIT_AND },
		{ Token::TK_PIPE, BinaryOpNode::OP_BIT_OR, Variant::OP_BIT_OR },
		{ Token::TK_CARET, BinaryOpNode::OP_BIT_XOR, Variant::OP_BIT_XOR },
		{ Token::TK_AND, BinaryOpNode::OP_LOGIC_AND, Variant::OP_AND },
		{ Token::TK_AMPERSAND_AMPERSAND, BinaryOpNode::OP_LOGIC_AND, Variant::OP_AND },
		{ Token::TK_OR, BinaryOpNode::OP_LOGIC_OR, Variant::OP_OR },
		{ Token::TK_PIPE_PIPE, BinaryOpNode::OP_LOGIC_OR, Variant::OP_OR },
		{ Token::TK_IN, BinaryOpNode::OP_CONTENT_TEST, Variant::OP_IN },
		{ Token::TK_EQUAL_EQUAL, BinaryOpNode::OP_COMP_EQUAL, Variant::OP_EQUAL },
		{ Token::TK_BANG_EQUAL, BinaryOpNode::OP_COMP_NOT_EQUAL, Variant::OP_NOT_EQUAL },
		{ Token::TK_LESS, BinaryOpNode::OP_COMP_LESS, Variant::OP_LESS },
		{ Token::TK_LESS_EQUAL, BinaryOpNode::OP_COMP_LESS_EQUAL, Variant::OP_LESS_EQUAL },
		{ Token::TK_GREATER, BinaryOpNode::OP_COMP_GREATER, Variant::OP_GREATER },
		{ Token::TK_GREATER_EQUAL, BinaryOpNode::OP_COMP_GREATER_EQUAL, Variant::OP_GREATER_EQUAL },
	};
	for (const OperatorRow &row : operators) {
		if (row.token == op.type) {
			operation->operation = row.operation;
			operation->variant_op = row.variant_op;
			return operation;
		}
	}
	return nullptr;
}

VXScriptParser::ExpressionNode *VXScriptParser::parse_ternary_operator(ExpressionNode *p_previous_operand, bool p_can_assign) {
	TernaryOpNode *operation = create_node<TernaryOpNode>();
	reset_extents(operation, p_previous_operand);
	update_extents(operation);

	operation->true_expr = p_previous_operand;
	operation->condition = parse_precedence(PREC_TERNARY, false);
	if (operation->condition == nullptr) {
		push_error(R"(Expected expression as ternary condition after "if".)");
	}

	consume(Token::TK_ELSE, R"(Expected "else" after ternary operator condition.)");

	operation->false_expr = parse_precedence(PREC_TERNARY, false);
	if (operation->false_expr == nullptr) {
		push_error(R"(Expected expression after "else".)");
	}
	complete_extents(operation);
	return operation;
}

VXScriptParser::ExpressionNode *VXScriptParser::parse_assignment(ExpressionNode *p_previous_operand, bool p_can_assign) {
	if (!p_can_assign) {
		push_error("Assignment is not allowed inside an expression.");
		return parse_expression(false); // The right side stands for the whole.
	}
	if (p_previous_operand == nullptr) {
		return parse_expression(false); // The right side stands for the whole.
	}

	switch (p_previous_operand->type) {
		case Node::IDENTIFIER: {
			// Writing a local is not a use of it.
			IdentifierNode *identifier = static_cast<IdentifierNode *>(p_previous_operand);
			switch (identifier->source) {
				case IdentifierNode::FUNCTION_PARAMETER:
				case IdentifierNode::LOCAL_VARIABLE:
				case IdentifierNode::LOCAL_CONSTANT:
					static_cast<AssignableNode *>(identifier->source_node)->usages--;
					break;
				case IdentifierNode::LOCAL_ITERATOR:
				case IdentifierNode::LOCAL_BIND:
					static_cast<IdentifierNode *>(identifier->source_node)->usages--;
					break;
				default:
					break;
			}
		} break;
		case Node::SUBSCRIPT:
			break;
		default:
			push_error(R"(Only identifier, attribute access, and subscription access can be used as assignment target.)");
			return parse_expression(false); // The right side stands for the whole.
	}

	AssignmentNode *assignment = create_node<AssignmentNode>();
	reset_extents(assignment, p_previous_operand);
	update_extents(assignment);

	struct AssignmentRow {
		Token::Type token;
		AssignmentNode::Operation operation;
		Variant::Operator variant_op;
	};
	static const AssignmentRow assignments[] = {
		{ Token::TK_EQUAL, AssignmentNode::OP_NONE, Variant::OP_MAX },
		{ Token::TK_PLUS_EQUAL, AssignmentNode::OP_ADDITION, Variant::OP_ADD },
		{ Token::TK_MINUS_EQUAL, AssignmentNode::OP_SUBTRACTION, Variant::OP_SUBTRACT },
		{ Token::TK_STAR_EQUAL, AssignmentNode::OP_MULTIPLICATION, Variant::OP_MULTIPLY },
		{ Token::TK_SLASH_EQUAL, AssignmentNode::OP_DIVISION, Variant::OP_DIVIDE },
		{ Token::TK_PERCENT_EQUAL, AssignmentNode::OP_MODULO, Variant::OP_MODULE },
		{ Token::TK_STAR_STAR_EQUAL, AssignmentNode::OP_POWER, Variant::OP_POWER },
		{ Token::TK_LESS_LESS_EQUAL, AssignmentNode::OP_BIT_SHIFT_LEFT, Variant::OP_SHIFT_LEFT },
		{ Token::TK_GREATER_GREATER_EQUAL, AssignmentNode::OP_BIT_SHIFT_RIGHT, Variant::OP_SHIFT_RIGHT },
		{ Token::TK_AMPERSAND_EQUAL, AssignmentNode::OP_BIT_AND, Variant::OP_BIT_AND },
		{ Token::TK_PIPE_EQUAL, AssignmentNode::OP_BIT_OR, Variant::OP_BIT_OR },
		{ Token::TK_CARET_EQUAL, AssignmentNode::OP_BIT_XOR, Variant::OP_BIT_XOR },
	};
	for (const AssignmentRow &row : assignments) {
		if (row.token == previous.type) {
			assignment->operation = row.operation;
			assignment->variant_op = row.variant_op;
			break;
		}
	}
	assignment->assignee = p_previous_operand;
	assignment->assigned_value = parse_expression(false);
	if (assignment->assigned_value == nullptr) {
		push_error(R"(Expected an expression after "=".)");
	}
	complete_extents(assignment);
	return assignment;
}

VXScriptParser::ExpressionNode *VXScriptParser::parse_await(ExpressionNode *p_previous_operand, bool p_can_assign) {
	AwaitNode *await = create_node<AwaitNode>();
	ExpressionNode *element = parse_precedence(PREC_AWAIT, false);
	if (element == nullptr) {
		push_error(R"(Expected signal or coroutine after "await".)");
	}
	await->awaited = element;
	complete_extents(await);
	if (current_function) {
		current_function->is_coroutine = true;
	}
	return await;
}

VXScriptParser::ExpressionNode *VXScriptParser::parse_yield(ExpressionNode *p_previous_operand, bool p_can_assign) {
	push_error(R"("yield" was removed in Orvex 4. Use "await" instead.)");
	return nullptr;
}

VXScriptParser::ExpressionNode *VXScriptParser::parse_question_mark(ExpressionNode *p_previous_operand, bool p_can_assign) {
	push_error(R"(Unexpected "?" in source. If you want a ternary operator, use "truthy_value if true_condition else falsy_value".)");
	return p_previous_operand;
}

// --- Postfix forms ----------------------------------------------------------------------

VXScriptParser::ExpressionNode *VXScriptParser::parse_subscript(ExpressionNode *p_previous_operand, bool p_can_assign) {
	SubscriptNode *subscript = create_node<SubscriptNode>();
	reset_extents(subscript, p_previous_operand);
	update_extents(subscript);

	subscript->base = p_previous_operand;
	subscript->index = parse_expression(false);
	if (subscript->index == nullptr) {
		push_error(R"(Expected expression after "[".)");
	}
	pop_multiline();
	consume(Token::TK_BRACKET_CLOSE, R"(Expected "]" after subscription index.)");
	complete_extents(subscript);
	return subscript;
}

VXScriptParser::ExpressionNode *VXScriptParser::parse_attribute(ExpressionNode *p_previous_operand, bool p_can_assign) {
	SubscriptNode *attribute = create_node<SubscriptNode>();
	reset_extents(attribute, p_previous_operand);
	update_extents(attribute);

	attribute->base = p_previous_operand;
	// Keywords are valid attribute names.
	if (current.can_be_node_name()) {
		current.type = Token::TK_IDENTIFIER;
	}
	if (consume(Token::TK_IDENTIFIER, R"(Expected identifier after "." for attribute access.)")) {
		attribute->is_attribute = true;
		attribute->attribute = parse_declaration_identifier();
	}
	complete_extents(attribute);
	return attribute;
}

VXScriptParser::ExpressionNode *VXScriptParser::parse_call(ExpressionNode *p_previous_operand, bool p_can_assign) {
	CallNode *call = create_node<CallNode>();

	if (previous.type == Token::TK_SUPER) {
		call->is_super = true;
		push_multiline(true);
		if (match(Token::TK_PARENTHESIS_OPEN)) {
			// super(...) calls the overridden version of this function.
			if (current_function == nullptr) {
				push_error(R"(Cannot use implicit "super" call outside of a function.)");
				pop_multiline();
				complete_extents(call);
				return nullptr;
			}
			call->function_name = current_function->identifier ? current_function->identifier->name : StringName("<anonymous>");
		} else {
			consume(Token::TK_PERIOD, R"(Expected "." or "(" after "super".)");
			if (!consume(Token::TK_IDENTIFIER, R"(Expected function name after ".".)")) {
				pop_multiline();
				complete_extents(call);
				return nullptr;
			}
			IdentifierNode *identifier = parse_declaration_identifier();
			call->callee = identifier;
			call->function_name = identifier->name;
			if (!consume(Token::TK_PARENTHESIS_OPEN, R"(Expected "(" after function name.)")) {
				pop_multiline();
				complete_extents(call);
				return nullptr;
			}
		}
	} else {
		reset_extents(call, p_previous_operand);
		call->callee = p_previous_operand;
		if (call->callee == nullptr) {
			push_error(R"*(Cannot call on an expression. Use ".call()" if it's a Callable.)*");
		} else if (call->callee->type == Node::IDENTIFIER) {
			call->function_name = static_cast<IdentifierNode *>(call->callee)->name;
		} else if (call->callee->type == Node::SUBSCRIPT) {
			SubscriptNode *attribute = static_cast<SubscriptNode *>(call->callee);
			if (attribute->is_attribute) {
				if (attribute->attribute) {
					call->function_name = attribute->attribute->name;
				}
			} else {
				push_error(R"*(Cannot call on an expression. Use ".call()" if it's a Callable.)*");
			}
		} else {
			push_error(R"*(Cannot call on an expression. Use ".call()" if it's a Callable.)*");
		}
	}

	if (!check(Token::TK_PARENTHESIS_CLOSE)) {
		do {
			if (check(Token::TK_PARENTHESIS_CLOSE)) {
				// A trailing comma.
				break;
			}
			ExpressionNode *argument = parse_expression(false);
			if (argument == nullptr) {
				push_error(R"(Expected expression as the function argument.)");
			} else {
				call->arguments.push_back(argument);
			}
		} while (match(Token::TK_COMMA));
	}
	pop_multiline();
	consume(Token::TK_PARENTHESIS_CLOSE, R"*(Expected closing ")" after call arguments.)*");
	complete_extents(call);
	return call;
}

VXScriptParser::ExpressionNode *VXScriptParser::parse_get_node(ExpressionNode *p_previous_operand, bool p_can_assign) {
	const bool string_next = check(Token::TK_LITERAL) && current.literal.get_type() == Variant::STRING;
	if (!string_next && !current.can_be_node_name() && !check(Token::TK_SLASH) && !check(Token::TK_PERCENT)) {
		push_error(vformat(R"(Expected node path as string or identifier after "%s".)", previous.get_name()));
		return nullptr;
	}

	GetNodeNode *get_node = create_node<GetNodeNode>();
	if (previous.type == Token::TK_DOLLAR) {
		// A path written "$/root" keeps its leading slash.
		match(Token::TK_SLASH);
	} else {
		get_node->use_dollar = false;
	}

	enum PathState {
		PATH_START,
		PATH_AFTER_SLASH,
		PATH_AFTER_PERCENT,
		PATH_AFTER_NAME,
	};
	PathState state = PATH_START;
	for (;;) {
		if (previous.type == Token::TK_SLASH) {
			if (state != PATH_START && state != PATH_AFTER_NAME) {
				push_error(R"("/" is only valid at the beginning of the path or after a node name.)");
				complete_extents(get_node);
				return nullptr;
			}
			get_node->full_path += "/";
			state = PATH_AFTER_SLASH;
		} else if (previous.type == Token::TK_PERCENT) {
			if (state != PATH_START && state != PATH_AFTER_SLASH) {
				push_error(R"("%" is only valid in the beginning of a node name (either after "$" or after "/"))");
				complete_extents(get_node);
				return nullptr;
			}
			get_node->full_path += "%";
			state = PATH_AFTER_PERCENT;
		}

		if (match(Token::TK_LITERAL)) {
			if (previous.literal.get_type() != Variant::STRING) {
				const char *after = state == PATH_START ? "$" : (state == PATH_AFTER_PERCENT ? "%" : "/");
				push_error(vformat(R"(Expected node path as string or identifier after "%s".)", after));
				complete_extents(get_node);
				return nullptr;
			}
			get_node->full_path += String(previous.literal);
		} else if (current.can_be_node_name()) {
			advance();
			get_node->full_path += String(previous.literal);
		} else if (check(Token::TK_SLASH) || check(Token::TK_PERCENT)) {
			advance();
			continue;
		} else {
			push_error(vformat(R"(Unexpected "%s" in node path.)", current.get_name()));
			complete_extents(get_node);
			return nullptr;
		}

		if (!check(Token::TK_SLASH) && !check(Token::TK_PERCENT)) {
			complete_extents(get_node);
			return get_node;
		}
		state = PATH_AFTER_NAME;
		advance();
	}
}

VXScriptParser::ExpressionNode *VXScriptParser::parse_preload(ExpressionNode *p_previous_operand, bool p_can_assign) {
	PreloadNode *preload = create_node<PreloadNode>();
	preload->resolved_path = "<missing path>";

	push_multiline(true);
	consume(Token::TK_PARENTHESIS_OPEN, R"(Expected "(" after "preload".)");

	preload->path = parse_expression(false);
	if (preload->path == nullptr) {
		push_error(R"(Expected resource path after "(".)");
	}
	match(Token::TK_COMMA);
	pop_multiline();
	consume(Token::TK_PARENTHESIS_CLOSE, R"*(Expected ")" after preload path.)*");
	complete_extents(preload);
	return preload;
}

VXScriptParser::ExpressionNode *VXScriptParser::parse_cast(ExpressionNode *p_previous_operand, bool p_can_assign) {
	CastNode *cast = create_node<CastNode>();
	reset_extents(cast, p_previous_operand);
	update_extents(cast);

	cast->operand = p_previous_operand;
	cast->cast_type = parse_type();
	complete_extents(cast);

	if (cast->cast_type == nullptr) {
		push_error(R"(Expected type specifier after "as".)");
		return p_previous_operand;
	}
	return cast;
}

VXScriptParser::ExpressionNode *VXScriptParser::parse_type_test(ExpressionNode *p_previous_operand, bool p_can_assign) {
	// "is not"
	UnaryOpNode *not_node = nullptr;
	if (match(Token::TK_NOT)) {
		not_node = create_node<UnaryOpNode>();
		not_node->operation = UnaryOpNode::OP_LOGIC_NOT;
		not_node->variant_op = Variant::OP_NOT;
		reset_extents(not_node, p_previous_operand);
		update_extents(not_node);
	}

	TypeTestNode *type_test = create_node<TypeTestNode>();
	reset_extents(type_test, p_previous_operand);
	update_extents(type_test);

	type_test->operand = p_previous_operand;
	type_test->test_type = parse_type();
	complete_extents(type_test);

	if (not_node != nullptr) {
		not_node->operand = type_test;
		complete_extents(not_node);
	}

	if (type_test->test_type == nullptr) {
		push_error(not_node ? R"(Expected type specifier after "is not".)" : R"(Expected type specifier after "is".)");
	}
	if (not_node != nullptr) {
		return not_node;
	}
	return type_test;
}

// --- Types ------------------------------------------------------------------------------

VXScriptParser::TypeNode *VXScriptParser::parse_type(bool p_allow_void) {
	TypeNode *type = create_node<TypeNode>();
	if (!match(Token::TK_IDENTIFIER)) {
		if (match(Token::TK_VOID)) {
			if (p_allow_void) {
				complete_extents(type);
				return type; // An empty chain is void.
			}
			push_error(R"("void" is only allowed for a function return type.)");
		}
		// The caller reports the missing type in its own words.
		complete_extents(type);
		return nullptr;
	}

	type->type_chain.push_back(parse_declaration_identifier());

	if (match(Token::TK_BRACKET_OPEN)) {
		// Element types: Array[int], Dictionary[String, int].
		bool first_pass = true;
		do {
			TypeNode *container_type = parse_type(false);
			if (container_type == nullptr) {
				push_error(vformat(R"(Expected type for collection after "%s".)", first_pass ? "[" : ","));
				complete_extents(type);
				consume(Token::TK_BRACKET_CLOSE, R"(Expected closing "]" after collection type.)");
				return nullptr;
			} else if (!container_type->container_types.is_empty()) {
				push_error("Nested typed collections are not supported.");
			} else {
				type->container_types.push_back(container_type);
			}
			first_pass = false;
		} while (match(Token::TK_COMMA));
		consume(Token::TK_BRACKET_CLOSE, R"(Expected closing "]" after collection type.)");
		complete_extents(type);
		return type;
	}

	while (match(Token::TK_PERIOD)) {
		if (consume(Token::TK_IDENTIFIER, R"(Expected inner type name after ".".)")) {
			type->type_chain.push_back(parse_declaration_identifier());
		}
	}

	complete_extents(type);
	return type;
}

// --- Lambdas ----------------------------------------------------------------------------

VXScriptParser::ExpressionNode *VXScriptParser::parse_lambda(ExpressionNode *p_previous_operand, bool p_can_assign) {
	LambdaNode *lambda = create_node<LambdaNode>();
	lambda->parent_function = current_function;
	lambda->parent_lambda = current_lambda;

	FunctionNode *function = create_node<FunctionNode>();
	function->source_lambda = lambda;
	function->is_static = current_function != nullptr ? current_function->is_static : false;

	if (match(Token::TK_IDENTIFIER)) {
		function->identifier = parse_identifier();
	}

	const bool multiline_context = !multiline_stack.is_empty() && multiline_stack[multiline_stack.size() - 1];

	// The body is indentation-sensitive even inside brackets.
	push_multiline(false);
	if (multiline_context) {
		tokenizer->push_expression_indented_block();
	}

	push_multiline(true); // Popped by the signature parser.
	if (function->identifier) {
		consume(Token::TK_PARENTHESIS_OPEN, R"(Expected opening "(" after lambda name.)");
	} else {
		consume(Token::TK_PARENTHESIS_OPEN, R"(Expected opening "(" after "func".)");
	}

	FunctionNode *previous_function = current_function;
	current_function = function;
	LambdaNode *previous_lambda = current_lambda;
	current_lambda = lambda;

	SuiteNode *body = create_node<SuiteNode>();
	body->parent_function = current_function;
	body->parent_block = current_suite;

	SuiteNode *previous_suite = current_suite;
	current_suite = body;

	parse_function_signature(function, body, "lambda");

	current_suite = previous_suite;

	const bool previous_in_lambda = in_lambda;
	in_lambda = true;

	// A loop around the lambda does not make "break" legal inside it.
	const bool could_break = can_break;
	const bool could_continue = can_continue;

	can_break = false;
	can_continue = false;

	function->body = parse_suite("lambda declaration", body, true);
	complete_extents(function);
	complete_extents(lambda);

	pop_multiline();

	if (multiline_context) {
		// The layout tokens after the body belong to no one: the bracketed
		// expression goes on.
		while (check(Token::TK_DEDENT) || check(Token::TK_INDENT) || check(Token::TK_NEWLINE)) {
			current = tokenizer->scan(); // previous stays the body's last token.
		}
		tokenizer->pop_expression_indented_block();
	}

	current_function = previous_function;
	current_lambda = previous_lambda;
	in_lambda = previous_in_lambda;
	lambda->function = function;

	can_break = could_break;
	can_continue = could_continue;

	return lambda;
}
