// Expressions that compute a new value from operands: operators (and/or
// short-circuit), conditionals, type tests, casts, awaits, container
// literals, subscript reads and lambdas. Each reserves its result before its
// operands and releases the operands' temporaries after the operation that
// consumes them.
#include "modules/vxscript/vxscript_compiler.h"

#include "modules/vxscript/vxscript.h"

#include "modules/vxscript/vxscript_compiler_internal.h"

using namespace vxscript_compiler_detail;

VXScriptCompiler::Address VXScriptCompiler::_compile_unary_operator(FunctionContext &c, Error &r_error, const VXScriptParser::UnaryOpNode *p_unary) {
	const Address result = c.add_temporary(_make_runtime_type(p_unary->get_datatype(), c.script, true));
	const Address operand = _compile_expression(c, r_error, p_unary->operand);
	if (r_error) {
		return Address();
	}
	c.generator->write_unary_operator(result, p_unary->variant_op, operand);
	release_temporary(c.generator, operand);
	return result;
}

VXScriptCompiler::Address VXScriptCompiler::_compile_binary_operator(FunctionContext &c, Error &r_error, const VXScriptParser::BinaryOpNode *p_binary) {
	VXScriptCodeGenerator *gen = c.generator;
	const Address result = c.add_temporary(_make_runtime_type(p_binary->get_datatype(), c.script, true));

	// An operand's failure shows only through r_error: the brackets of the
	// short-circuit forms are closed either way.
	Address left;
	Address right;
	switch (p_binary->operation) {
		case VXScriptParser::BinaryOpNode::OP_LOGIC_AND:
			left = _compile_expression(c, r_error, p_binary->left_operand);
			gen->write_and_left_operand(left);
			right = _compile_expression(c, r_error, p_binary->right_operand);
			gen->write_and_right_operand(right);
			gen->write_end_and(result);
			break;
		case VXScriptParser::BinaryOpNode::OP_LOGIC_OR:
			left = _compile_expression(c, r_error, p_binary->left_operand);
			gen->write_or_left_operand(left);
			right = _compile_expression(c, r_error, p_binary->right_operand);
			gen->write_or_right_operand(right);
			gen->write_end_or(result);
			break;
		default:
			left = _compile_expression(c, r_error, p_binary->left_operand);
			right = _compile_expression(c, r_error, p_binary->right_operand);
			gen->write_binary_operator(result, p_binary->variant_op, left, right);
			break;
	}
	release_temporary(c.generator, right);
	release_temporary(c.generator, left);
	return result;
}

VXScriptCompiler::Address VXScriptCompiler::_compile_ternary_operator(FunctionContext &c, Error &r_error, const VXScriptParser::TernaryOpNode *p_ternary) {
	VXScriptCodeGenerator *gen = c.generator;
	const Address result = c.add_temporary(_make_runtime_type(p_ternary->get_datatype(), c.script, true));

	gen->begin_ternary(result);
	const Address condition = _compile_expression(c, r_error, p_ternary->condition);
	if (r_error) {
		return Address();
	}
	gen->write_ternary_condition(condition);
	release_temporary(c.generator, condition);

	const Address true_value = _compile_expression(c, r_error, p_ternary->true_expr);
	if (r_error) {
		return Address();
	}
	gen->write_ternary_true_expr(true_value);
	release_temporary(c.generator, true_value);

	const Address false_value = _compile_expression(c, r_error, p_ternary->false_expr);
	if (r_error) {
		return Address();
	}
	gen->write_ternary_false_expr(false_value);
	release_temporary(c.generator, false_value);

	gen->write_end_ternary();
	return result;
}

VXScriptCompiler::Address VXScriptCompiler::_compile_type_test(FunctionContext &c, Error &r_error, const VXScriptParser::TypeTestNode *p_test) {
	const Address result = c.add_temporary(_make_runtime_type(p_test->get_datatype(), c.script, true));
	const Address operand = _compile_expression(c, r_error, p_test->operand);
	// A class or type name stands for its instances here.
	const VXScriptDataType tested = _make_runtime_type(p_test->test_datatype, c.script, false);
	if (r_error) {
		return Address();
	}
	if (tested.kind != VXScriptDataType::UNINITIALIZED) {
		c.generator->write_type_test(result, operand, tested);
	} else {
		// Every value passes an untyped test; the operand still runs.
		c.generator->write_assign_true(result);
	}
	release_temporary(c.generator, operand);
	return result;
}

VXScriptCompiler::Address VXScriptCompiler::_compile_cast(FunctionContext &c, Error &r_error, const VXScriptParser::CastNode *p_cast) {
	const VXScriptDataType target = _make_runtime_type(p_cast->get_datatype(), c.script, false);
	if (target.kind == VXScriptDataType::UNINITIALIZED) {
		// A cast to no type is the operand itself.
		return _compile_expression(c, r_error, p_cast->operand);
	}
	const Address result = c.add_temporary(target);
	const Address operand = _compile_expression(c, r_error, p_cast->operand);
	c.generator->write_cast(result, operand, target);
	release_temporary(c.generator, operand);
	return result;
}

VXScriptCompiler::Address VXScriptCompiler::_compile_await(FunctionContext &c, Error &r_error, const VXScriptParser::AwaitNode *p_await) {
	const Address result = c.add_temporary(_make_runtime_type(p_await->get_datatype(), c.script, true));

	// A call compiled while it is the await target writes its suspending form.
	const VXScriptParser::ExpressionNode *previous_target = await_target;
	await_target = p_await->awaited;
	const Address operand = _compile_expression(c, r_error, p_await->awaited);
	await_target = previous_target;
	if (r_error) {
		return Address();
	}

	c.generator->write_await(result, operand);
	release_temporary(c.generator, operand);
	return result;
}

VXScriptCompiler::Address VXScriptCompiler::_compile_array(FunctionContext &c, Error &r_error, const VXScriptParser::ArrayNode *p_array) {
	const Address result = c.add_temporary(_make_runtime_type(p_array->get_datatype(), c.script, true));

	Vector<Address> elements;
	for (int i = 0; i < p_array->elements.size(); i++) {
		const Address value = _compile_expression(c, r_error, p_array->elements[i]);
		if (r_error) {
			return Address();
		}
		elements.push_back(value);
	}

	if (result.type.container_element_types.is_empty()) {
		c.generator->write_construct_array(result, elements);
	} else {
		c.generator->write_construct_typed_array(result, result.type.get_container_element_type(0), elements);
	}
	release_temporaries(c.generator, elements);
	return result;
}

VXScriptCompiler::Address VXScriptCompiler::_compile_dictionary(FunctionContext &c, Error &r_error, const VXScriptParser::DictionaryNode *p_dictionary) {
	const Address result = c.add_temporary(_make_runtime_type(p_dictionary->get_datatype(), c.script, true));

	// Key, value, key, value, ... in source order.
	Vector<Address> elements;
	for (int i = 0; i < p_dictionary->elements.size(); i++) {
		const VXScriptParser::DictionaryNode::Pair &pair = p_dictionary->elements[i];
		Address key;
		switch (p_dictionary->style) {
			case VXScriptParser::DictionaryNode::LUA_TABLE:
				// Bare names are StringName keys.
				key = c.add_constant(StringName(pair.key->reduced_value));
				break;
			case VXScriptParser::DictionaryNode::COLON_DICT:
				key = _compile_expression(c, r_error, pair.key);
				if (r_error) {
					return Address();
				}
				break;
		}
		elements.push_back(key);

		const Address value = _compile_expression(c, r_error, pair.value);
		if (r_error) {
			return Address();
		}
		elements.push_back(value);
	}

	if (result.type.container_element_types.is_empty()) {
		c.generator->write_construct_dictionary(result, elements);
	} else {
		c.generator->write_construct_typed_dictionary(result, result.type.get_container_element_type_or_variant(0), result.type.get_container_element_type_or_variant(1), elements);
	}
	release_temporaries(c.generator, elements);
	return result;
}

VXScriptCompiler::Address VXScriptCompiler::_compile_subscript(FunctionContext &c, Error &r_error, const VXScriptParser::SubscriptNode *p_subscript) {
	VXScriptCodeGenerator *gen = c.generator;
	const Address result = c.add_temporary(_make_runtime_type(p_subscript->get_datatype(), c.script, true));

	const Address base = _compile_expression(c, r_error, p_subscript->base);
	if (r_error) {
		return Address();
	}

	Address index;
	if (p_subscript->is_attribute) {
		const StringName &name = p_subscript->attribute->name;
		if (p_subscript->base->type == VXScriptParser::Node::SELF && c.script != nullptr) {
			const VXScript::MemberRecord *member = c.script->member_indices.getptr(name);
			if (member != nullptr && member->getter_name == c.function_name) {
				_report_error("Must use '" + String(name) + "' instead of 'self." + String(name) + "' in getter.", p_subscript->attribute);
				r_error = ERR_COMPILATION_FAILED;
				return Address();
			}
			if (member != nullptr && member->getter_name == StringName()) {
				// A member without getter is read straight from its storage.
				gen->pop_temporary();
				return Address(Address::MEMBER, member->slot, _make_runtime_type(p_subscript->get_datatype(), c.script, true));
			}
		}
		gen->write_get_named(result, name, base);
	} else if (p_subscript->index->is_constant && p_subscript->index->reduced_value.get_type() == Variant::STRING_NAME) {
		// A constant name index reads like an attribute.
		gen->write_get_named(result, p_subscript->index->reduced_value, base);
	} else {
		index = _compile_expression(c, r_error, p_subscript->index);
		if (r_error) {
			return Address();
		}
		gen->write_get(result, index, base);
	}

	release_temporary(c.generator, index);
	release_temporary(c.generator, base);
	return result;
}

VXScriptCompiler::Address VXScriptCompiler::_compile_lambda(FunctionContext &c, Error &r_error, const VXScriptParser::LambdaNode *p_lambda) {
	const Address result = c.add_temporary(_make_runtime_type(p_lambda->get_datatype(), c.script, true));

	Vector<Address> captures;
	captures.resize(p_lambda->captures.size());
	for (int i = 0; i < p_lambda->captures.size(); i++) {
		captures.write[i] = _compile_expression(c, r_error, p_lambda->captures[i]);
		if (r_error) {
			return Address();
		}
	}

	// The body is compiled first: a failing lambda fails its expression.
	VXScriptFunction *function = _compile_function(r_error, c.script, c.class_node, p_lambda->function, false, true);
	if (r_error) {
		return Address();
	}

	VXScript::LambdaRecord record;
	record.capture_count = captures.size();
	record.uses_self = p_lambda->use_self;
	c.script->lambda_table.insert(function, record);

	c.generator->write_lambda(result, function, captures, p_lambda->use_self);
	release_temporaries(c.generator, captures);
	return result;
}
