// Declarations: variables and properties, constants, parameters, signals,
// enumerations and functions with their signatures.
#include "modules/vxscript/vxscript_parser.h"

#include "core/error_reporting/error_macros.h"
#include "core/variant/variant_glue.h"

using Token = VXScriptTokenizer::Token;

// --- Variables and properties ---------------------------------------------------------

VXScriptParser::VariableNode *VXScriptParser::parse_variable(bool p_is_static) {
	return parse_variable(p_is_static, true);
}

VXScriptParser::VariableNode *VXScriptParser::parse_variable(bool p_is_static, bool p_allow_property) {
	VariableNode *variable = create_node<VariableNode>();

	if (!consume(Token::TK_IDENTIFIER, R"(Expected variable name after "var".)")) {
		complete_extents(variable);
		return nullptr;
	}

	variable->identifier = parse_identifier();
	variable->export_info.name = variable->identifier->name;
	variable->is_static = p_is_static;

	if (match(Token::TK_COLON)) {
		if (check(Token::TK_NEWLINE)) {
			if (p_allow_property) {
				advance();
				return parse_property(variable, true);
			}
			push_error(R"(Expected type after ":")");
			complete_extents(variable);
			return nullptr;
		} else if (check(Token::TK_EQUAL)) {
			// Type inferred from the value.
			variable->infer_datatype = true;
		} else {
			if (p_allow_property && check(Token::TK_IDENTIFIER)) {
				const StringName name = current.literal;
				if (name == "get" || name == "set") {
					return parse_property(variable, false);
				}
			}
			variable->datatype_specifier = parse_type();
		}
	}

	if (match(Token::TK_EQUAL)) {
		variable->initializer = parse_expression(false);
		if (variable->initializer == nullptr) {
			push_error(R"(Expected expression for variable initial value after "=".)");
		}
		variable->assignments++;
	}

	if (p_allow_property && match(Token::TK_COLON)) {
		if (match(Token::TK_NEWLINE)) {
			return parse_property(variable, true);
		}
		return parse_property(variable, false);
	}

	complete_extents(variable);
	end_statement("variable declaration");
	return variable;
}

VXScriptParser::VariableNode *VXScriptParser::parse_property(VariableNode *p_variable, bool p_need_indent) {
	if (p_need_indent && !consume(Token::TK_INDENT, R"(Expected indented block for property after ":".)")) {
		complete_extents(p_variable);
		return nullptr;
	}

	VariableNode *property = p_variable;
	if (!consume(Token::TK_IDENTIFIER, R"(Expected "get" or "set" for property declaration.)")) {
		complete_extents(p_variable);
		return nullptr;
	}

	IdentifierNode *function = parse_identifier();

	if (check(Token::TK_EQUAL)) {
		p_variable->property = VariableNode::PROPERTY_SETGET;
	} else {
		p_variable->property = VariableNode::PROPERTY_INLINE;
		if (!p_need_indent) {
			push_error("Property with inline code must go to an indented block.");
		}
	}

	bool getter_used = false;
	bool setter_used = false;

	// At most one getter and one setter.
	for (int i = 0; i < 2; i++) {
		if (function->name == "set") {
			if (setter_used) {
				push_error(R"(Properties can only have one setter.)");
			} else {
				parse_property_setter(property);
				setter_used = true;
			}
		} else if (function->name == "get") {
			if (getter_used) {
				push_error(R"(Properties can only have one getter.)");
			} else {
				parse_property_getter(property);
				getter_used = true;
			}
		} else {
			push_error(R"(Expected "get" or "set" for property declaration.)");
		}

		if (i == 0 && p_variable->property == VariableNode::PROPERTY_SETGET) {
			if (match(Token::TK_COMMA)) {
				if (match(Token::TK_NEWLINE) && !p_need_indent) {
					push_error(R"*(Inline setter/getter setting cannot span across multiple lines (use "\\"" if needed).)*");
				}
			} else {
				break;
			}
		}

		if (!match(Token::TK_IDENTIFIER)) {
			break;
		}
		function = parse_identifier();
	}

	complete_extents(p_variable);

	if (p_variable->property == VariableNode::PROPERTY_SETGET) {
		end_statement("property declaration");
	}

	if (p_need_indent) {
		consume(Token::TK_DEDENT, R"(Expected end of indented block for property.)");
	}
	return property;
}

void VXScriptParser::parse_property_setter(VariableNode *p_variable) {
	switch (p_variable->property) {
		case VariableNode::PROPERTY_INLINE: {
			FunctionNode *function = create_node<FunctionNode>();
			IdentifierNode *identifier = create_node<IdentifierNode>();
			complete_extents(identifier);
			identifier->name = "@" + String(p_variable->identifier->name) + "_setter";
			function->identifier = identifier;
			function->is_static = p_variable->is_static;

			consume(Token::TK_PARENTHESIS_OPEN, R"(Expected "(" after "set".)");

			ParameterNode *parameter = create_node<ParameterNode>();
			if (consume(Token::TK_IDENTIFIER, R"(Expected parameter name after "(".)")) {
				reset_extents(parameter, previous);
				p_variable->setter_parameter = parse_identifier();
				parameter->identifier = p_variable->setter_parameter;
				function->parameters_indices[parameter->identifier->name] = 0;
				function->parameters.push_back(parameter);
			}
			complete_extents(parameter);

			consume(Token::TK_PARENTHESIS_CLOSE, R"*(Expected ")" after parameter name.)*");
			consume(Token::TK_COLON, R"*(Expected ":" after ")".)*");

			FunctionNode *previous_function = current_function;
			current_function = function;
			if (p_variable->setter_parameter != nullptr) {
				SuiteNode *body = create_node<SuiteNode>();
				body->add_local(SuiteNode::Local(SuiteNode::Local::PARAMETER, parameter, parameter->identifier->name, function));
				function->body = parse_suite("setter declaration", body);
				p_variable->setter = function;
			}
			current_function = previous_function;
			complete_extents(function);
		} break;
		case VariableNode::PROPERTY_SETGET:
			consume(Token::TK_EQUAL, R"(Expected "=" after "set")");
			if (consume(Token::TK_IDENTIFIER, R"(Expected setter function name after "=".)")) {
				p_variable->setter = parse_identifier();
			}
			break;
		case VariableNode::PROPERTY_NONE:
			break;
	}
}

void VXScriptParser::parse_property_getter(VariableNode *p_variable) {
	switch (p_variable->property) {
		case VariableNode::PROPERTY_INLINE: {
			FunctionNode *function = create_node<FunctionNode>();

			if (match(Token::TK_PARENTHESIS_OPEN)) {
				consume(Token::TK_PARENTHESIS_CLOSE, R"*(Expected ")" after "get(".)*");
				consume(Token::TK_COLON, R"*(Expected ":" after "get()".)*");
			} else {
				consume(Token::TK_COLON, R"(Expected ":" or "(" after "get".)");
			}

			IdentifierNode *identifier = create_node<IdentifierNode>();
			complete_extents(identifier);
			identifier->name = "@" + String(p_variable->identifier->name) + "_getter";
			function->identifier = identifier;
			function->is_static = p_variable->is_static;

			FunctionNode *previous_function = current_function;
			current_function = function;
			SuiteNode *body = create_node<SuiteNode>();
			function->body = parse_suite("getter declaration", body);
			p_variable->getter = function;
			current_function = previous_function;
			complete_extents(function);
		} break;
		case VariableNode::PROPERTY_SETGET:
			consume(Token::TK_EQUAL, R"(Expected "=" after "get")");
			if (consume(Token::TK_IDENTIFIER, R"(Expected getter function name after "=".)")) {
				p_variable->getter = parse_identifier();
			}
			break;
		case VariableNode::PROPERTY_NONE:
			break;
	}
}

// --- Constants, parameters, signals, enums ----------------------------------------------

VXScriptParser::ConstantNode *VXScriptParser::parse_constant(bool p_is_static) {
	ConstantNode *constant = create_node<ConstantNode>();

	if (!consume(Token::TK_IDENTIFIER, R"(Expected constant name after "const".)")) {
		complete_extents(constant);
		return nullptr;
	}

	constant->identifier = parse_identifier();

	if (match(Token::TK_COLON)) {
		if (check(Token::TK_EQUAL)) {
			constant->infer_datatype = true;
		} else {
			constant->datatype_specifier = parse_type();
		}
	}

	if (!consume(Token::TK_EQUAL, R"(Expected initializer after constant name.)")) {
		complete_extents(constant);
		return nullptr;
	}
	constant->initializer = parse_expression(false);
	if (constant->initializer == nullptr) {
		push_error(R"(Expected initializer expression for constant.)");
		complete_extents(constant);
		return nullptr;
	}

	complete_extents(constant);
	end_statement("constant declaration");
	return constant;
}

VXScriptParser::ParameterNode *VXScriptParser::parse_parameter() {
	if (!consume(Token::TK_IDENTIFIER, R"(Expected parameter name.)")) {
		return nullptr;
	}

	// The node starts at its name.
	ParameterNode *parameter = create_node<ParameterNode>();
	parameter->identifier = parse_identifier();

	if (match(Token::TK_COLON)) {
		if (check(Token::TK_EQUAL)) {
			parameter->infer_datatype = true;
		} else {
			parameter->datatype_specifier = parse_type();
		}
	}

	if (match(Token::TK_EQUAL)) {
		parameter->initializer = parse_expression(false);
	}

	complete_extents(parameter);
	return parameter;
}

VXScriptParser::SignalNode *VXScriptParser::parse_signal(bool p_is_static) {
	SignalNode *signal = create_node<SignalNode>();

	if (!consume(Token::TK_IDENTIFIER, R"(Expected signal name after "signal".)")) {
		complete_extents(signal);
		return nullptr;
	}

	signal->identifier = parse_identifier();

	if (check(Token::TK_PARENTHESIS_OPEN)) {
		push_multiline(true);
		advance();
		do {
			if (check(Token::TK_PARENTHESIS_CLOSE)) {
				// A trailing comma.
				break;
			}

			ParameterNode *parameter = parse_parameter();
			if (parameter == nullptr) {
				push_error("Expected signal parameter name.");
				break;
			}
			if (parameter->initializer != nullptr) {
				push_error(R"(Signal parameters cannot have a default value.)");
			}
			if (signal->parameters_indices.has(parameter->identifier->name)) {
				push_error(vformat(R"(Parameter with name "%s" was already declared for this signal.)", parameter->identifier->name));
			} else {
				signal->parameters_indices[parameter->identifier->name] = signal->parameters.size();
				signal->parameters.push_back(parameter);
			}
		} while (match(Token::TK_COMMA) && !is_at_end());

		pop_multiline();
		consume(Token::TK_PARENTHESIS_CLOSE, R"*(Expected closing ")" after signal parameters.)*");
	}

	complete_extents(signal);
	end_statement("signal declaration");
	return signal;
}

VXScriptParser::EnumNode *VXScriptParser::parse_enum(bool p_is_static) {
	EnumNode *enum_node = create_node<EnumNode>();
	bool named = false;

	if (match(Token::TK_IDENTIFIER)) {
		enum_node->identifier = parse_identifier();
		named = true;
	}

	push_multiline(true);
	if (!match(Token::TK_BRACE_OPEN)) {
		push_error(vformat(R"(Expected "{" after %s.)", named ? "enum name" : R"("enum")"));
	}

	// Key name to the line that declared it.
	HashMap<StringName, int> elements;

	do {
		if (check(Token::TK_BRACE_CLOSE)) {
			break; // A trailing comma.
		}
		if (consume(Token::TK_IDENTIFIER, R"(Expected identifier for enum key.)")) {
			EnumNode::Value item;
			IdentifierNode *identifier = parse_identifier();
			item.identifier = identifier;
			item.parent_enum = enum_node;
			item.line = previous.start_line;
			item.start_column = previous.start_column;
			item.end_column = previous.end_column;

			if (elements.has(item.identifier->name)) {
				push_error(vformat(R"(Name "%s" was already in this enum (at line %d).)", item.identifier->name, elements[item.identifier->name]), item.identifier);
			} else if (!named && current_class->has_member(item.identifier->name)) {
				push_error(vformat(R"(Name "%s" is already used as a class %s.)", item.identifier->name, current_class->get_member(item.identifier->name).get_type_name()));
			}

			elements[item.identifier->name] = item.line;

			if (match(Token::TK_EQUAL)) {
				ExpressionNode *value = parse_expression(false);
				if (value == nullptr) {
					push_error(R"(Expected expression value after "=".)");
				}
				item.custom_value = value;
			}

			item.index = enum_node->values.size();
			enum_node->values.push_back(item);
			if (!named) {
				// An unnamed enum's values are members of the class.
				ClassNode::Member member;
				member.type = ClassNode::Member::ENUM_VALUE;
				member.enum_value = item;
				current_class->add_member(member, item.identifier->name);
			}
		}
	} while (match(Token::TK_COMMA));

	pop_multiline();
	consume(Token::TK_BRACE_CLOSE, R"(Expected closing "}" for enum.)");
	complete_extents(enum_node);
	end_statement("enum");

	return enum_node;
}

// --- Functions ------------------------------------------------------------------------

bool VXScriptParser::parse_function_signature(FunctionNode *p_function, SuiteNode *p_body, const String &p_type) {
	if (!check(Token::TK_PARENTHESIS_CLOSE) && !is_at_end()) {
		bool default_used = false;
		do {
			if (check(Token::TK_PARENTHESIS_CLOSE)) {
				// A trailing comma.
				break;
			}
			const bool is_rest = match(Token::TK_PERIOD_PERIOD_PERIOD);
			ParameterNode *parameter = parse_parameter();
			if (parameter == nullptr) {
				break;
			}
			if (p_function->rest_parameter != nullptr) {
				push_error("Cannot have parameters after the rest parameter.");
				continue;
			}
			if (parameter->initializer != nullptr) {
				if (is_rest) {
					push_error("The rest parameter cannot have a default value.");
					continue;
				}
				default_used = true;
			} else if (default_used && !is_rest) {
				push_error("Cannot have mandatory parameters after optional parameters.");
				continue;
			}
			if (p_function->parameters_indices.has(parameter->identifier->name)) {
				push_error(vformat(R"(Parameter with name "%s" was already declared for this %s.)", parameter->identifier->name, p_type));
				continue;
			}
			if (is_rest) {
				p_function->rest_parameter = parameter;
			} else {
				p_function->parameters_indices[parameter->identifier->name] = p_function->parameters.size();
				p_function->parameters.push_back(parameter);
			}
			p_body->add_local(SuiteNode::Local(SuiteNode::Local::PARAMETER, parameter, parameter->identifier->name, current_function));
		} while (match(Token::TK_COMMA));
	}

	pop_multiline();
	if (!match(Token::TK_PARENTHESIS_CLOSE)) {
		push_error(vformat(R"*(Expected closing ")" after %s parameters.)*", p_type));
	}

	if (match(Token::TK_FORWARD_ARROW)) {
		p_function->return_type = parse_type(true);
		if (p_function->return_type == nullptr) {
			push_error(R"(Expected return type or "void" after "->".)");
		}
	}

	if (p_function->source_lambda == nullptr && p_function->identifier && p_function->identifier->name == "_static_init") {
		if (!p_function->is_static) {
			push_error(R"(Static constructor must be declared static.)");
		}
		if (!p_function->parameters.is_empty() || p_function->rest_parameter != nullptr) {
			push_error(R"(Static constructor cannot have parameters.)");
		}
		current_class->has_static_data = true;
	}

	if (p_type == "lambda") {
		return consume(Token::TK_COLON, R"(Expected ":" after lambda declaration.)");
	}
	// A declaration without a body is judged by the analyzer.
	return match(Token::TK_COLON);
}

VXScriptParser::FunctionNode *VXScriptParser::parse_function(bool p_is_static) {
	FunctionNode *function = create_node<FunctionNode>();
	function->is_static = p_is_static;

	if (!consume(Token::TK_IDENTIFIER, R"(Expected function name after "func".)")) {
		complete_extents(function);
		return nullptr;
	}

	FunctionNode *previous_function = current_function;
	current_function = function;

	function->identifier = parse_identifier();

	SuiteNode *body = create_node<SuiteNode>();

	SuiteNode *previous_suite = current_suite;
	current_suite = body;

	push_multiline(true);
	consume(Token::TK_PARENTHESIS_OPEN, R"(Expected opening "(" after function name.)");

	const bool has_body = parse_function_signature(function, body, "function");

	current_suite = previous_suite;

	if (!has_body) {
		end_statement("bodyless function declaration");
		reset_extents(body, current);
		complete_extents(body);
		function->body = body;
	} else {
		function->body = parse_suite("function declaration", body);
	}

	current_function = previous_function;
	complete_extents(function);
	return function;
}
