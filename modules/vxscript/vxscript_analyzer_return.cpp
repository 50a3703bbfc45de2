// VXScript analyzer: return statements against the enclosing function's
// return type, and the patterns of match branches.
#include "modules/vxscript/vxscript_analyzer.h"

#include "core/variant/variant_glue.h"

typedef VXScriptParser::DataType DataType;
typedef VXScriptParser::Node VXNode;

namespace {

DataType void_result() {
	DataType type;
	type.kind = DataType::BUILTIN;
	type.type_source = DataType::ANNOTATED_EXPLICIT;
	type.is_constant = true;
	type.builtin_type = Variant::NIL;
	return type;
}

bool is_void(const DataType &p_type) {
	return p_type.is_hard_type() && p_type.kind == DataType::BUILTIN && p_type.builtin_type == Variant::NIL;
}

} // namespace

void VXScriptAnalyzer::resolve_return(VXScriptParser::ReturnNode *p_return) {
	VXScriptParser::FunctionNode *function = parser->current_function;
	VXScriptParser::ExpressionNode *value = p_return->return_value;
	DataType expected;
	DataType result;
	if (function == nullptr) {
		if (value != nullptr) {
			reduce_expression(value);
			result = value->get_datatype();
		} else {
			result = void_result();
		}
		p_return->set_datatype(result);
		return;
	}
	expected = function->get_datatype();

	if (is_void(expected) && value != nullptr) {
		if (value->type == VXNode::CALL) {
			VXScriptParser::CallNode *call = static_cast<VXScriptParser::CallNode *>(value);
			if (!call->reduced) {
				call->reduced = true;
				reduce_call(call, false, true);
			}
			p_return->void_return = true;
			if (!call->get_datatype().is_hard_type()) {
				const String function_name = function->identifier != nullptr ? String(function->identifier->name) : String("<anonymous function>");
				parser->push_warning(p_return, VXScriptWarning::UNSAFE_VOID_RETURN, { function_name, String(call->function_name) });
				mark_node_unsafe(p_return);
			}
		} else {
			reduce_expression(value);
			p_return->void_return = true;
			push_error("A void function cannot return a value.", p_return);
		}
		result = void_result();
	} else if (value != nullptr) {
		reduce_expression(value);
		if (value->type == VXNode::ARRAY && expected.has_container_element_types()) {
			update_array_literal_element_type(static_cast<VXScriptParser::ArrayNode *>(value), expected.get_container_element_type(0));
		} else if (value->type == VXNode::DICTIONARY && expected.has_container_element_types()) {
			DataType values;
			values.kind = DataType::VARIANT;
			values.type_source = DataType::INFERRED;
			if (expected.container_element_types.size() > 1) {
				values = expected.get_container_element_type(1);
			}
			update_dictionary_literal_element_type(static_cast<VXScriptParser::DictionaryNode *>(value), expected.get_container_element_type(0), values);
		}
		if (expected.is_hard_type() && value->is_constant) {
			update_const_expression_builtin_type(value, expected, "return");
		}
		result = value->get_datatype();
	} else {
		result = void_result();
	}

	if (!expected.is_variant()) {
		const bool typed_result = result.is_hard_type() && (result.kind == DataType::BUILTIN || result.kind == DataType::NATIVE || result.kind == DataType::SCRIPT || result.kind == DataType::CLASS || result.kind == DataType::ENUM);
		if (typed_result) {
			if (is_type_compatible(expected, result, true, p_return)) {
				if (expected.builtin_type == Variant::INT && result.builtin_type == Variant::FLOAT) {
					parser->push_warning(p_return, VXScriptWarning::NARROWING_CONVERSION);
				}
			} else {
				mark_node_unsafe(p_return);
				if (!check_type_compatibility(result, expected)) {
					parser->push_error(vformat("Cannot return value of type \"%s\" because the function return type is \"%s\".", result.to_string(), expected.to_string()), p_return);
				}
			}
		} else {
			mark_node_unsafe(p_return);
			if (!is_type_compatible(expected, result, true, p_return) && value != nullptr) {
				downgrade_node_type_source(value);
			}
		}
	}
	p_return->set_datatype(result);
}

void VXScriptAnalyzer::resolve_match_pattern(VXScriptParser::PatternNode *p_pattern, VXScriptParser::ExpressionNode *p_subject) {
	if (p_pattern == nullptr) {
		return;
	}
	DataType result;
	switch (p_pattern->pattern_type) {
		case VXScriptParser::PatternNode::PT_LITERAL:
			if (p_pattern->literal != nullptr) {
				reduce_literal(p_pattern->literal);
				result = p_pattern->literal->get_datatype();
			}
			break;
		case VXScriptParser::PatternNode::PT_EXPRESSION:
			if (p_pattern->expression != nullptr) {
				VXScriptParser::ExpressionNode *expression = p_pattern->expression;
				reduce_expression(expression);
				if (!expression->is_constant) {
					check_pattern_expression_shape(expression);
				}
				result = expression->get_datatype();
			}
			break;
		case VXScriptParser::PatternNode::PT_BIND:
			if (p_subject != nullptr) {
				result = p_subject->get_datatype();
			} else {
				result.kind = DataType::VARIANT;
			}
			if (p_pattern->bind != nullptr) {
				p_pattern->bind->set_datatype(result);
				is_shadowing(p_pattern->bind, "pattern bind", true);
				const String name = p_pattern->bind->name;
				if (p_pattern->bind->usages == 0 && !name.begins_with("_")) {
					parser->push_warning(p_pattern->bind, VXScriptWarning::UNUSED_VARIABLE, { name });
				}
			}
			break;
		case VXScriptParser::PatternNode::PT_ARRAY:
			for (int i = 0; i < p_pattern->array.size(); i++) {
				if (p_pattern->array[i] != nullptr) {
					resolve_match_pattern(p_pattern->array[i], nullptr);
					propagate_statement_type(p_pattern, p_pattern->array[i]);
				}
			}
			result = p_pattern->get_datatype();
			break;
		case VXScriptParser::PatternNode::PT_DICTIONARY:
			for (int i = 0; i < p_pattern->dictionary.size(); i++) {
				const VXScriptParser::PatternNode::Pair &pair = p_pattern->dictionary[i];
				if (pair.key != nullptr) {
					reduce_expression(pair.key);
					if (!pair.key->is_constant) {
						push_error("Expression in dictionary pattern key must be a constant.", pair.key);
					}
				}
				if (pair.value_pattern != nullptr) {
					resolve_match_pattern(pair.value_pattern, nullptr);
					propagate_statement_type(p_pattern, pair.value_pattern);
				}
			}
			result = p_pattern->get_datatype();
			break;
		case VXScriptParser::PatternNode::PT_REST:
		case VXScriptParser::PatternNode::PT_WILDCARD:
			result.kind = DataType::VARIANT;
			break;
	}
	p_pattern->set_datatype(result);
}

void VXScriptAnalyzer::check_pattern_expression_shape(VXScriptParser::ExpressionNode *p_expression) {
	static const char *message = "Expression in match pattern must be a constant expression, an identifier, or an attribute access (\"A.B\").";
	VXScriptParser::ExpressionNode *node = p_expression;
	while (node->type == VXNode::SUBSCRIPT) {
		VXScriptParser::SubscriptNode *subscript = static_cast<VXScriptParser::SubscriptNode *>(node);
		if (!subscript->is_attribute || subscript->base == nullptr) {
			// No position of its own: reported where the parser stands.
			parser->push_error(message);
			return;
		}
		node = subscript->base;
	}
	if (node->type != VXNode::IDENTIFIER) {
		push_error(message, node);
	}
}
