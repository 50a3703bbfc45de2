// VXScript analyzer: expression reduction. Every expression node is typed
// once; literals, conditionals and operators on constants fold to values.
#include "modules/vxscript/vxscript_analyzer.h"

#include "modules/vxscript/vxscript.h"

#include "core/io/file_access.h"
#include "core/io/resource_loader.h"
#include "core/object/class_db.h"
#include "core/variant/variant_glue.h"

typedef VXScriptParser::DataType DataType;
typedef VXScriptParser::Node VXNode;

void VXScriptAnalyzer::reduce_expression(VXScriptParser::ExpressionNode *p_expression, bool p_is_root) {
	if (p_expression == nullptr || p_expression->reduced) {
		return;
	}
	p_expression->reduced = true;
	switch (p_expression->type) {
		case VXNode::ARRAY:
			reduce_array(static_cast<VXScriptParser::ArrayNode *>(p_expression));
			break;
		case VXNode::BINARY_OPERATOR:
			reduce_binary_op(static_cast<VXScriptParser::BinaryOpNode *>(p_expression));
			break;
		case VXNode::DICTIONARY:
			reduce_dictionary(static_cast<VXScriptParser::DictionaryNode *>(p_expression));
			break;
		case VXNode::GET_NODE:
			reduce_get_node(static_cast<VXScriptParser::GetNodeNode *>(p_expression));
			break;
		case VXNode::LITERAL:
			reduce_literal(static_cast<VXScriptParser::LiteralNode *>(p_expression));
			break;
		case VXNode::SELF:
			reduce_self(static_cast<VXScriptParser::SelfNode *>(p_expression));
			break;
		case VXNode::TERNARY_OPERATOR:
			reduce_ternary_op(static_cast<VXScriptParser::TernaryOpNode *>(p_expression), p_is_root);
			break;
		case VXNode::UNARY_OPERATOR:
			reduce_unary_op(static_cast<VXScriptParser::UnaryOpNode *>(p_expression));
			break;
		case VXNode::ASSIGNMENT:
			reduce_assignment(static_cast<VXScriptParser::AssignmentNode *>(p_expression));
			break;
		case VXNode::CAST:
			reduce_cast(static_cast<VXScriptParser::CastNode *>(p_expression));
			break;
		case VXNode::TYPE_TEST:
			reduce_type_test(static_cast<VXScriptParser::TypeTestNode *>(p_expression));
			break;
		case VXNode::PRELOAD:
			reduce_preload(static_cast<VXScriptParser::PreloadNode *>(p_expression));
			break;
		case VXNode::IDENTIFIER:
			reduce_identifier(static_cast<VXScriptParser::IdentifierNode *>(p_expression));
			break;
		case VXNode::SUBSCRIPT:
			reduce_subscript(static_cast<VXScriptParser::SubscriptNode *>(p_expression));
			break;
		case VXNode::LAMBDA:
			reduce_lambda(static_cast<VXScriptParser::LambdaNode *>(p_expression));
			break;
		case VXNode::AWAIT:
			reduce_await(static_cast<VXScriptParser::AwaitNode *>(p_expression));
			break;
		case VXNode::CALL:
			reduce_call(static_cast<VXScriptParser::CallNode *>(p_expression), false, p_is_root);
			break;
		default:
			ERR_FAIL_MSG("Reaching unreachable case");
	}
	if (p_expression->get_datatype().kind == DataType::UNRESOLVED) {
		DataType dynamic;
		dynamic.kind = DataType::VARIANT;
		p_expression->set_datatype(dynamic);
	}
}

void VXScriptAnalyzer::reduce_literal(VXScriptParser::LiteralNode *p_literal) {
	p_literal->reduced_value = p_literal->value;
	p_literal->is_constant = true;
	p_literal->set_datatype(type_from_variant(p_literal->reduced_value, p_literal));
}

void VXScriptAnalyzer::reduce_self(VXScriptParser::SelfNode *p_self) {
	p_self->is_constant = false;
	ERR_FAIL_NULL(parser->current_class);
	p_self->set_datatype(type_from_metatype(parser->current_class->get_datatype()));
	mark_lambda_use_self();
}

void VXScriptAnalyzer::reduce_array(VXScriptParser::ArrayNode *p_array) {
	for (int i = 0; i < p_array->elements.size(); i++) {
		reduce_expression(p_array->elements[i]);
	}
	DataType type;
	type.kind = DataType::BUILTIN;
	type.builtin_type = Variant::ARRAY;
	type.type_source = DataType::ANNOTATED_EXPLICIT;
	type.is_constant = true;
	p_array->set_datatype(type);
}

void VXScriptAnalyzer::reduce_dictionary(VXScriptParser::DictionaryNode *p_dictionary) {
	// A StringName key is kept as its String: both spell one key.
	HashMap<Variant, VXScriptParser::ExpressionNode *> first_values;
	for (int i = 0; i < p_dictionary->elements.size(); i++) {
		const VXScriptParser::DictionaryNode::Pair &pair = p_dictionary->elements[i];
		if (p_dictionary->style == VXScriptParser::DictionaryNode::COLON_DICT) {
			reduce_expression(pair.key);
		}
		reduce_expression(pair.value);
		if (pair.key == nullptr || !pair.key->is_constant) {
			continue;
		}
		const Variant &key = pair.key->reduced_value;
		const Variant map_key = key.get_type() == Variant::STRING_NAME ? Variant(String(key)) : key;
		VXScriptParser::ExpressionNode **first = first_values.getptr(map_key);
		if (first != nullptr) {
			push_error(vformat("Key \"%s\" was already used in this dictionary (at line %d).", key, (*first)->start_line), pair.key);
		} else {
			first_values.insert(map_key, pair.value);
		}
	}
	DataType type;
	type.kind = DataType::BUILTIN;
	type.builtin_type = Variant::DICTIONARY;
	type.type_source = DataType::ANNOTATED_EXPLICIT;
	type.is_constant = true;
	p_dictionary->set_datatype(type);
}

void VXScriptAnalyzer::reduce_get_node(VXScriptParser::GetNodeNode *p_get_node) {
	const String shorthand = p_get_node->use_dollar ? "$" : "%";
	DataType result;
	result.kind = DataType::VARIANT;
	ERR_FAIL_NULL(parser->current_class);
	if (!ClassDB::is_parent_class(parser->current_class->base_type.native_type, "Node")) {
		push_error(vformat("Cannot use shorthand \"get_node()\" notation (\"%s\") on a class that isn't a node.", shorthand), p_get_node);
	} else if (static_context) {
		push_error(vformat("Cannot use shorthand \"get_node()\" notation (\"%s\") in a static function.", shorthand), p_get_node);
	} else {
		mark_lambda_use_self();
		result.kind = DataType::NATIVE;
		result.type_source = DataType::ANNOTATED_EXPLICIT;
		result.builtin_type = Variant::OBJECT;
		result.native_type = "Node";
	}
	p_get_node->set_datatype(result);
}

void VXScriptAnalyzer::reduce_ternary_op(VXScriptParser::TernaryOpNode *p_ternary_op, bool p_is_root) {
	reduce_expression(p_ternary_op->condition);
	reduce_expression(p_ternary_op->true_expr, p_is_root);
	reduce_expression(p_ternary_op->false_expr, p_is_root);

	VXScriptParser::ExpressionNode *condition = p_ternary_op->condition;
	VXScriptParser::ExpressionNode *true_expr = p_ternary_op->true_expr;
	VXScriptParser::ExpressionNode *false_expr = p_ternary_op->false_expr;
	if (condition != nullptr && true_expr != nullptr && false_expr != nullptr && condition->is_constant && true_expr->is_constant && false_expr->is_constant) {
		p_ternary_op->is_constant = true;
		p_ternary_op->reduced_value = condition->reduced_value.booleanize() ? true_expr->reduced_value : false_expr->reduced_value;
	}

	const DataType true_type = true_expr != nullptr ? true_expr->get_datatype() : DataType::get_variant_type();
	const DataType false_type = false_expr != nullptr ? false_expr->get_datatype() : DataType::get_variant_type();
	DataType result;
	if (true_type.is_variant() || false_type.is_variant()) {
		result.kind = DataType::VARIANT;
	} else if (check_type_compatibility(true_type, false_type)) {
		result = true_type;
	} else if (check_type_compatibility(false_type, true_type)) {
		result = false_type;
	} else {
		result.kind = DataType::VARIANT;
		parser->push_warning(p_ternary_op, VXScriptWarning::INCOMPATIBLE_TERNARY);
	}
	result.type_source = true_type.is_hard_type() && false_type.is_hard_type() ? DataType::ANNOTATED_INFERRED : DataType::INFERRED;
	p_ternary_op->set_datatype(result);
}

void VXScriptAnalyzer::reduce_binary_op(VXScriptParser::BinaryOpNode *p_binary_op) {
	reduce_expression(p_binary_op->left_operand);
	reduce_expression(p_binary_op->right_operand);

	VXScriptParser::ExpressionNode *left = p_binary_op->left_operand;
	VXScriptParser::ExpressionNode *right = p_binary_op->right_operand;
	const DataType left_type = left != nullptr ? left->get_datatype() : DataType();
	const DataType right_type = right != nullptr ? right->get_datatype() : DataType();
	if (right == nullptr || !left_type.is_set() || !right_type.is_set()) {
		return;
	}
	const Variant::Operator op = p_binary_op->variant_op;

	if (op == Variant::OP_DIVIDE) {
		const Variant::Type l = left_type.builtin_type;
		const Variant::Type r = right_type.builtin_type;
		if ((l == Variant::INT || l == Variant::VECTOR2I || l == Variant::VECTOR3I || l == Variant::VECTOR4I) && (r == Variant::INT || r == l)) {
			parser->push_warning(p_binary_op, VXScriptWarning::INTEGER_DIVISION);
		}
	}

	if (left->is_constant && right->is_constant) {
		p_binary_op->is_constant = true;
		if (op < Variant::OP_MAX) {
			bool valid = false;
			Variant::evaluate(op, left->reduced_value, right->reduced_value, p_binary_op->reduced_value, valid);
			if (!valid) {
				if (p_binary_op->reduced_value.get_type() == Variant::STRING) {
					push_error(vformat("%s in operator %s.", p_binary_op->reduced_value, Variant::get_operator_name(op)), p_binary_op);
				} else {
					push_error(vformat("Invalid operands to operator %s, %s and %s.", Variant::get_operator_name(op), Variant::get_type_name(left->reduced_value.get_type()), Variant::get_type_name(right->reduced_value.get_type())), p_binary_op);
				}
			}
		} else {
			ERR_PRINT("Parser bug: unknown binary operation.");
		}
		p_binary_op->set_datatype(type_from_variant(p_binary_op->reduced_value, p_binary_op));
		return;
	}

	DataType result;
	if ((op == Variant::OP_EQUAL || op == Variant::OP_NOT_EQUAL) && ((left_type.kind == DataType::BUILTIN && left_type.builtin_type == Variant::NIL) || (right_type.kind == DataType::BUILTIN && right_type.builtin_type == Variant::NIL))) {
		result.kind = DataType::BUILTIN;
		result.builtin_type = Variant::BOOL;
		result.type_source = DataType::ANNOTATED_EXPLICIT;
	} else if (op == Variant::OP_MODULE && left_type.builtin_type == Variant::STRING) {
		result.kind = DataType::BUILTIN;
		result.builtin_type = Variant::STRING;
		result.type_source = left_type.type_source;
	} else if (left_type.is_variant() || right_type.is_variant()) {
		result.kind = DataType::VARIANT;
		mark_node_unsafe(p_binary_op);
	} else if (op <= Variant::OP_IN) {
		bool valid = false;
		result = get_operation_type(op, left_type, right_type, valid, p_binary_op);
		if (!valid) {
			push_error(vformat("Invalid operands \"%s\" and \"%s\" for \"%s\" operator.", left_type.to_string(), right_type.to_string(), Variant::get_operator_name(op)), p_binary_op);
		} else if (!result.is_hard_type()) {
			mark_node_unsafe(p_binary_op);
		}
	} else {
		ERR_PRINT("Parser bug: unknown binary operation.");
	}
	p_binary_op->set_datatype(result);
}

void VXScriptAnalyzer::reduce_unary_op(VXScriptParser::UnaryOpNode *p_unary_op) {
	VXScriptParser::ExpressionNode *operand = p_unary_op->operand;
	if (operand == nullptr) {
		p_unary_op->set_datatype(DataType::get_variant_type());
		return;
	}
	reduce_expression(operand);
	if (operand->is_constant) {
		p_unary_op->is_constant = true;
		bool valid = false;
		Variant::evaluate(p_unary_op->variant_op, operand->reduced_value, Variant(), p_unary_op->reduced_value, valid);
	}
	const DataType operand_type = operand->get_datatype();
	DataType result;
	if (operand_type.is_variant()) {
		result.kind = DataType::VARIANT;
		mark_node_unsafe(p_unary_op);
	} else {
		bool valid = false;
		result = get_operation_type(p_unary_op->variant_op, operand_type, valid, p_unary_op);
		if (!valid) {
			push_error(vformat("Invalid operand of type \"%s\" for unary operator \"%s\".", operand_type.to_string(), Variant::get_operator_name(p_unary_op->variant_op)), p_unary_op);
		}
	}
	p_unary_op->set_datatype(result);
}

void VXScriptAnalyzer::reduce_cast(VXScriptParser::CastNode *p_cast) {
	VXScriptParser::ExpressionNode *operand = p_cast->operand;
	reduce_expression(operand);
	const DataType cast_type = type_from_metatype(resolve_datatype(p_cast->cast_type));
	if (!cast_type.is_set()) {
		mark_node_unsafe(p_cast);
		return;
	}
	p_cast->set_datatype(cast_type);
	if (operand == nullptr) {
		return;
	}
	if (operand->is_constant) {
		update_const_expression_builtin_type(operand, cast_type, "cast", true);
		if (cast_type.is_variant() || operand->get_datatype() == cast_type) {
			p_cast->is_constant = true;
			p_cast->reduced_value = operand->reduced_value;
		}
	}
	if (cast_type.has_container_element_types()) {
		if (operand->type == VXNode::ARRAY) {
			update_array_literal_element_type(static_cast<VXScriptParser::ArrayNode *>(operand), cast_type.get_container_element_type(0));
		} else if (operand->type == VXNode::DICTIONARY) {
			update_dictionary_literal_element_type(static_cast<VXScriptParser::DictionaryNode *>(operand), cast_type.get_container_element_type_or_variant(0), cast_type.get_container_element_type_or_variant(1));
		}
	}
	if (cast_type.is_variant()) {
		return;
	}
	const DataType operand_type = operand->get_datatype();
	if (operand_type.is_variant() || !operand_type.is_hard_type()) {
		mark_node_unsafe(p_cast);
		parser->push_warning(p_cast, VXScriptWarning::UNSAFE_CAST, { cast_type.to_string() });
		return;
	}
	bool valid = false;
	if (operand_type.builtin_type == Variant::INT && cast_type.kind == DataType::ENUM) {
		valid = true;
		mark_node_unsafe(p_cast);
	} else if (operand_type.kind == DataType::ENUM && cast_type.builtin_type == Variant::INT) {
		valid = true;
	} else if (operand_type.kind == DataType::BUILTIN) {
		valid = cast_type.kind == DataType::BUILTIN && Variant::can_convert(operand_type.builtin_type, cast_type.builtin_type);
	} else if (cast_type.kind != DataType::BUILTIN) {
		valid = check_type_compatibility(cast_type, operand_type) || check_type_compatibility(operand_type, cast_type);
	}
	if (!valid) {
		push_error(vformat("Invalid cast. Cannot convert from \"%s\" to \"%s\".", operand_type.to_string(), cast_type.to_string()), p_cast->cast_type);
	}
}

void VXScriptAnalyzer::reduce_type_test(VXScriptParser::TypeTestNode *p_type_test) {
	DataType result;
	result.kind = DataType::BUILTIN;
	result.builtin_type = Variant::BOOL;
	result.type_source = DataType::ANNOTATED_EXPLICIT;
	p_type_test->set_datatype(result);
	VXScriptParser::ExpressionNode *operand = p_type_test->operand;
	if (operand == nullptr || p_type_test->test_type == nullptr) {
		return;
	}
	reduce_expression(operand);
	const DataType operand_type = operand->get_datatype();
	const DataType test_type = type_from_metatype(resolve_datatype(p_type_test->test_type));
	p_type_test->test_datatype = test_type;
	if (!operand_type.is_set() || !test_type.is_set()) {
		return;
	}
	const String message = vformat("Expression is of type \"%s\" so it can't be of type \"%s\".", operand_type.to_string(), test_type.to_string());
	if (operand->is_constant) {
		p_type_test->is_constant = true;
		p_type_test->reduced_value = false;
		if (!check_type_compatibility(test_type, operand_type)) {
			push_error(message, operand);
		} else if (check_type_compatibility(test_type, type_from_variant(operand->reduced_value, operand))) {
			const Variant &value = operand->reduced_value;
			p_type_test->reduced_value = test_type.builtin_type != Variant::OBJECT || value.get_validated_object() != nullptr;
		}
		return;
	}
	if (check_type_compatibility(test_type, operand_type) || check_type_compatibility(operand_type, test_type)) {
		return;
	}
	if (operand_type.is_hard_type()) {
		push_error(message, operand);
	} else {
		downgrade_node_type_source(operand);
	}
}

void VXScriptAnalyzer::reduce_assignment(VXScriptParser::AssignmentNode *p_assignment) {
	VXScriptParser::ExpressionNode *assignee = p_assignment->assignee;
	VXScriptParser::ExpressionNode *value = p_assignment->assigned_value;
	reduce_expression(value);
	VXScriptParser::VariableNode *assigned_local = nullptr;
	if (assignee != nullptr && assignee->type == VXNode::IDENTIFIER) {
		VXScriptParser::IdentifierNode *identifier = static_cast<VXScriptParser::IdentifierNode *>(assignee);
		if (identifier->source == VXScriptParser::IdentifierNode::LOCAL_VARIABLE && identifier->source_node != nullptr) {
			assigned_local = static_cast<VXScriptParser::VariableNode *>(identifier->source_node);
			assigned_local->assignments++;
		}
	}
	reduce_expression(assignee);

	// A captured local reassigned inside the lambda keeps its outer value.
	if (assignee != nullptr && current_lambda != nullptr) {
		VXScriptParser::ExpressionNode *root = assignee;
		bool crossed_subscript = false;
		while (root->type == VXNode::SUBSCRIPT && static_cast<VXScriptParser::SubscriptNode *>(root)->base != nullptr) {
			root = static_cast<VXScriptParser::SubscriptNode *>(root)->base;
			crossed_subscript = true;
		}
		if (root->type == VXNode::IDENTIFIER && current_lambda->captures_indices.has(static_cast<VXScriptParser::IdentifierNode *>(root)->name)) {
			const DataType root_type = root->get_datatype();
			const bool value_type = root_type.is_hard_type() && (root_type.kind == DataType::ENUM || (root_type.kind == DataType::BUILTIN && !Variant::is_type_shared(root_type.builtin_type) && root_type.builtin_type <= Variant::ARRAY));
			if (!crossed_subscript || value_type) {
				parser->push_warning(p_assignment, VXScriptWarning::CONFUSABLE_CAPTURE_REASSIGNMENT, { String(static_cast<VXScriptParser::IdentifierNode *>(root)->name) });
			}
		}
	}
	if (assignee == nullptr || value == nullptr) {
		return;
	}

	const DataType assignee_type = assignee->get_datatype();
	if (assignee->is_constant) {
		push_error("Cannot assign a new value to a constant.", assignee);
		return;
	}
	if (assignee->type == VXNode::SUBSCRIPT && static_cast<VXScriptParser::SubscriptNode *>(assignee)->base != nullptr) {
		const VXScriptParser::ExpressionNode *base = static_cast<VXScriptParser::SubscriptNode *>(assignee)->base;
		if (base->is_constant) {
			const DataType::Kind base_kind = base->get_datatype().kind;
			if (base_kind != DataType::SCRIPT && base_kind != DataType::CLASS) {
				push_error("Cannot assign a new value to a constant.", assignee);
				return;
			}
		} else if (assignee_type.is_read_only) {
			push_error("Cannot assign a new value to a read-only property.", assignee);
			return;
		} else {
			while (base != nullptr) {
				const DataType base_type = base->get_datatype();
				if (!base_type.is_hard_type() || !base_type.is_read_only) {
					break;
				}
				if (base_type.kind == DataType::BUILTIN && !Variant::is_type_shared(base_type.builtin_type)) {
					push_error("Cannot assign a new value to a read-only property.", assignee);
					return;
				}
				base = base->type == VXNode::SUBSCRIPT ? static_cast<const VXScriptParser::SubscriptNode *>(base)->base : nullptr;
			}
		}
	} else if (assignee_type.is_read_only) {
		push_error("Cannot assign a new value to a read-only property.", assignee);
		return;
	}

	if (assignee_type.is_hard_type()) {
		if (value->type == VXNode::ARRAY && assignee_type.has_container_element_types()) {
			update_array_literal_element_type(static_cast<VXScriptParser::ArrayNode *>(value), assignee_type.get_container_element_type(0));
		} else if (value->type == VXNode::DICTIONARY && assignee_type.has_container_element_types()) {
			update_dictionary_literal_element_type(static_cast<VXScriptParser::DictionaryNode *>(value), assignee_type.get_container_element_type_or_variant(0), assignee_type.get_container_element_type_or_variant(1));
		}
		if (p_assignment->operation == VXScriptParser::AssignmentNode::OP_NONE && value->is_constant) {
			update_const_expression_builtin_type(value, assignee_type, "assign");
		}
	}

	const DataType value_type = value->get_datatype();
	bool compatible = true;
	bool downgrade_assignee = false;
	bool downgrade_value = false;
	DataType result = value_type;
	if (p_assignment->operation != VXScriptParser::AssignmentNode::OP_NONE && !value_type.is_variant()) {
		result = get_operation_type(p_assignment->variant_op, assignee_type, value_type, compatible, value);
		if (assignee_type.is_variant()) {
			mark_node_unsafe(p_assignment);
		} else if (!compatible) {
			mark_node_unsafe(p_assignment);
			push_error(vformat("Invalid operands \"%s\" and \"%s\" for assignment operator.", assignee_type.to_string(), value_type.to_string()), p_assignment);
		} else if (result.type_source == DataType::UNDETECTED) {
			downgrade_assignee = !assignee_type.is_hard_type();
			downgrade_value = !value_type.is_hard_type();
		}
	}
	p_assignment->set_datatype(result);

	if (assignee_type.is_variant()) {
		if (!assignee_type.is_hard_type()) {
			mark_node_unsafe(p_assignment);
		}
	} else if (assignee_type.is_hard_type() && !value_type.is_hard_type()) {
		mark_node_unsafe(p_assignment);
		p_assignment->use_conversion_assign = true;
		if (!value_type.is_variant() && !is_type_compatible(assignee_type, result, true, value)) {
			downgrade_value = true;
		}
	} else if (compatible) {
		if (result.is_variant()) {
			mark_node_unsafe(p_assignment);
			if (assignee_type.is_hard_type()) {
				p_assignment->use_conversion_assign = true;
			} else {
				downgrade_assignee = true;
			}
		} else if (!is_type_compatible(assignee_type, result, assignee_type.is_hard_type(), value)) {
			mark_node_unsafe(p_assignment);
			if (!assignee_type.is_hard_type()) {
				downgrade_assignee = true;
			} else if (check_type_compatibility(result, assignee_type)) {
				p_assignment->use_conversion_assign = true;
			} else {
				push_error(vformat("Value of type \"%s\" cannot be assigned to a variable of type \"%s\".", value_type.to_string(), assignee_type.to_string()), value);
			}
		} else if (assignee_type.has_container_element_types() && (!result.has_container_element_types() || (assignee_type.container_element_types.size() > 1 && result.container_element_types.size() == 1))) {
			mark_node_unsafe(p_assignment);
		}
	}
	if (downgrade_assignee) {
		downgrade_node_type_source(assignee);
	}
	if (downgrade_value) {
		downgrade_node_type_source(value);
	}

	if (assignee_type.is_hard_type() && assignee_type.builtin_type == Variant::INT && value_type.builtin_type == Variant::FLOAT) {
		parser->push_warning(value, VXScriptWarning::NARROWING_CONVERSION);
	}
	if (p_assignment->operation != VXScriptParser::AssignmentNode::OP_NONE && assigned_local != nullptr && assigned_local->assignments == 1) {
		parser->push_warning(p_assignment, VXScriptWarning::UNASSIGNED_VARIABLE_OP_ASSIGN, { String(assigned_local->identifier->name), Variant::get_operator_name(p_assignment->variant_op) });
	}
}

void VXScriptAnalyzer::reduce_preload(VXScriptParser::PreloadNode *p_preload) {
	VXScriptParser::ExpressionNode *path = p_preload->path;
	if (path == nullptr) {
		return;
	}
	reduce_expression(path);
	if (!path->is_constant) {
		push_error("Preloaded path must be a constant string.", path);
		return;
	}
	if (path->reduced_value.get_type() != Variant::STRING) {
		push_error("Preloaded path must be a constant string.", path);
	}
	// Game scripts are trusted: any path the loader knows may be preloaded.
	String resolved = path->reduced_value.stringify();
	if (resolved.is_relative_path()) {
		resolved = parser->script_path.get_base_dir().path_join(resolved);
	}
	p_preload->resolved_path = resolved.simplify_path();

	if (!ResourceLoader::exists(p_preload->resolved_path)) {
		const Ref<FileAccess> file = FileAccess::create(FileAccess::ACCESS_RESOURCES);
		if (file.is_valid() && file->file_exists(p_preload->resolved_path)) {
			push_error(vformat("Preload file \"%s\" has no resource loaders (unrecognized file extension).", p_preload->resolved_path), path);
		} else {
			push_error(vformat("Preload file \"%s\" does not exist.", p_preload->resolved_path), path);
		}
	} else {
		const String type = ResourceLoader::get_resource_type(p_preload->resolved_path);
		if (type == "VXScript") {
			// Scripts of this language come from the script cache, parsed on
			// demand, never through the resource loader.
			Error error = OK;
			p_preload->resource = get_depended_shallow_script(p_preload->resolved_path, error);
			if (error != OK) {
				push_error(vformat("Could not preload resource script \"%s\".", p_preload->resolved_path), path);
			}
		} else {
			Error error = OK;
			p_preload->resource = ResourceLoader::load(p_preload->resolved_path, type, ResourceFormatLoader::CACHE_MODE_REUSE, &error);
			if (error == ERR_BUSY) {
				p_preload->resource = ResourceLoader::ensure_resource_ref_override_for_outer_load(p_preload->resolved_path, type);
			}
			if (p_preload->resource.is_null()) {
				push_error(vformat("Could not preload resource file \"%s\".", p_preload->resolved_path), path);
			}
		}
	}
	p_preload->is_constant = true;
	p_preload->reduced_value = Variant(static_cast<Object *>(p_preload->resource.ptr()));
	p_preload->set_datatype(type_from_variant(p_preload->reduced_value, p_preload));
}

void VXScriptAnalyzer::resolve_assert(VXScriptParser::AssertNode *p_assert) {
	reduce_expression(p_assert->condition);
	if (p_assert->message != nullptr) {
		reduce_expression(p_assert->message);
		const DataType message_type = p_assert->message->get_datatype();
		if (!message_type.has_no_type() && !(message_type.kind == DataType::BUILTIN && message_type.builtin_type == Variant::STRING)) {
			push_error("Expected string for assert error message.", p_assert->message);
		}
	}
	if (p_assert->condition == nullptr) {
		return;
	}
	p_assert->set_datatype(p_assert->condition->get_datatype());
	if (p_assert->condition->is_constant) {
		if (p_assert->condition->reduced_value.booleanize()) {
			parser->push_warning(p_assert->condition, VXScriptWarning::ASSERT_ALWAYS_TRUE);
		} else if (!(p_assert->condition->type == VXNode::LITERAL && static_cast<VXScriptParser::LiteralNode *>(p_assert->condition)->value.get_type() == Variant::BOOL)) {
			parser->push_warning(p_assert->condition, VXScriptWarning::ASSERT_ALWAYS_FALSE);
		}
	}
}
