// Match statements: each branch becomes one boolean test folded from its
// patterns, and the branches a cascade of conditionals. Later checks of a
// pattern (reading an element, comparing a value) sit on the right side of an
// `and`, so they run only after the type, length or key checks passed.
#include "modules/vxscript/vxscript_compiler.h"

#include "modules/vxscript/vxscript_compiler_internal.h"

using namespace vxscript_compiler_detail;

namespace {

using Address = VXScriptCompiler::Address;

// How a pattern's result R joins the branch accumulator: and-ed when nested,
// or-ed after the branch's first pattern, assigned for the first.
void open_pattern(VXScriptCodeGenerator *p_gen, const Address &p_accumulator, bool p_is_first, bool p_is_nested) {
	if (p_is_nested) {
		p_gen->write_and_left_operand(p_accumulator);
	} else if (!p_is_first) {
		p_gen->write_or_left_operand(p_accumulator);
	}
}

void close_pattern(VXScriptCodeGenerator *p_gen, const Address &p_accumulator, const Address &p_result, bool p_is_first, bool p_is_nested) {
	if (p_is_nested) {
		p_gen->write_and_right_operand(p_result);
		p_gen->write_end_and(p_accumulator);
	} else if (!p_is_first) {
		p_gen->write_or_right_operand(p_result);
		p_gen->write_end_or(p_accumulator);
	} else {
		p_gen->write_assign(p_accumulator, p_result);
	}
}

} // namespace

Error VXScriptCompiler::_compile_match(FunctionContext &c, const VXScriptParser::MatchNode *p_match) {
	VXScriptCodeGenerator *gen = c.generator;
	Error error = OK;

	c.open_scope();

	const Address value = c.add_local("@match_value", _make_runtime_type(p_match->test->get_datatype(), c.script, true));
	const Address subject = _compile_expression(c, error, p_match->test);
	if (error) {
		return error;
	}
	gen->write_assign(value, subject);
	release_temporary(c.generator, subject);

	const Address type = c.add_local("@match_type", builtin_runtime_type(Variant::INT));
	_write_typeof(c, type, value);

	for (int i = 0; i < p_match->branches.size(); i++) {
		const VXScriptParser::MatchBranchNode *branch = p_match->branches[i];
		if (i > 0) {
			gen->write_else();
		}
		c.open_scope();

		// Declared before any pattern, so pattern temporaries never take the
		// binds' stack slots.
		const List<Address> branch_locals = _declare_block_locals(c, branch->block);
		gen->write_line(branch->start_line);

		Address accumulator = c.add_temporary();
		for (int k = 0; k < branch->patterns.size(); k++) {
			accumulator = _compile_match_pattern(c, error, branch->patterns[k], value, type, accumulator, k == 0, false);
			if (error) {
				return error;
			}
		}

		if (branch->guard_body != nullptr) {
			// Runs only when a pattern matched, after its binds were assigned.
			gen->write_and_left_operand(accumulator);
			const VXScriptParser::ExpressionNode *guard = static_cast<const VXScriptParser::ExpressionNode *>(branch->guard_body->statements[0]);
			const Address guard_value = _compile_expression(c, error, guard);
			if (error) {
				return error;
			}
			gen->write_and_right_operand(guard_value);
			gen->write_end_and(accumulator);
			release_temporary(c.generator, guard_value);
		}

		gen->write_if(accumulator);
		gen->pop_temporary();

		error = _compile_block(c, branch->block, false, true);
		if (error) {
			return error;
		}

		_reset_block_locals(c, branch_locals);
		c.close_scope();
	}

	for (int i = 0; i < p_match->branches.size(); i++) {
		gen->write_endif();
	}

	c.close_scope();
	return OK;
}

VXScriptCompiler::Address VXScriptCompiler::_compile_match_pattern(FunctionContext &c, Error &r_error, const VXScriptParser::PatternNode *p_pattern, const Address &p_value, const Address &p_type, const Address &p_accumulator, bool p_is_first, bool p_is_nested) {
	VXScriptCodeGenerator *gen = c.generator;
	const VXScriptDataType boolean_type = builtin_runtime_type(Variant::BOOL);

	switch (p_pattern->pattern_type) {
		case VXScriptParser::PatternNode::PT_LITERAL: {
			open_pattern(gen, p_accumulator, p_is_first, p_is_nested);

			const Variant::Type literal_type = p_pattern->literal->value.get_type();
			const Address literal_type_constant = c.add_constant(int64_t(literal_type));
			const Address type_matches = c.add_temporary(boolean_type);
			gen->write_binary_operator(type_matches, Variant::OP_EQUAL, p_type, literal_type_constant);

			// A string literal matches a string-name value and the reverse.
			if (literal_type == Variant::STRING || literal_type == Variant::STRING_NAME) {
				const Address other_constant = c.add_constant(int64_t(literal_type == Variant::STRING ? Variant::STRING_NAME : Variant::STRING));
				const Address other_matches = c.add_temporary(boolean_type);
				gen->write_binary_operator(other_matches, Variant::OP_EQUAL, p_type, other_constant);
				gen->write_binary_operator(type_matches, Variant::OP_OR, type_matches, other_matches);
				gen->pop_temporary();
			}

			gen->write_and_left_operand(type_matches);
			const Address literal = _compile_expression(c, r_error, p_pattern->literal);
			if (r_error) {
				return Address();
			}
			const Address equal = c.add_temporary(boolean_type);
			gen->write_binary_operator(equal, Variant::OP_EQUAL, p_value, literal);
			gen->write_and_right_operand(equal);
			gen->write_end_and(type_matches);
			gen->pop_temporary();
			release_temporary(c.generator, literal);

			close_pattern(gen, p_accumulator, type_matches, p_is_first, p_is_nested);
			gen->pop_temporary();
			return p_accumulator;
		}
		case VXScriptParser::PatternNode::PT_EXPRESSION: {
			open_pattern(gen, p_accumulator, p_is_first, p_is_nested);

			const Address string_type = c.add_constant(int64_t(Variant::STRING));
			const Address string_name_type = c.add_constant(int64_t(Variant::STRING_NAME));
			const Address result = c.add_temporary(boolean_type);
			const Address equal = c.add_temporary(boolean_type);
			const Address left = c.add_temporary(boolean_type);
			const Address right = c.add_temporary(boolean_type);
			const Address expression_type = c.add_temporary();

			const Address expression = _compile_expression(c, r_error, p_pattern->expression);
			if (r_error) {
				return Address();
			}
			_write_typeof(c, expression_type, expression);

			// Equal type numbers, or a string against a string name either way.
			gen->write_binary_operator(result, Variant::OP_EQUAL, p_type, expression_type);
			gen->write_binary_operator(left, Variant::OP_EQUAL, p_type, string_type);
			gen->write_binary_operator(right, Variant::OP_EQUAL, expression_type, string_name_type);
			gen->write_binary_operator(left, Variant::OP_AND, left, right);
			gen->write_binary_operator(result, Variant::OP_OR, result, left);
			gen->write_binary_operator(left, Variant::OP_EQUAL, p_type, string_name_type);
			gen->write_binary_operator(right, Variant::OP_EQUAL, expression_type, string_type);
			gen->write_binary_operator(left, Variant::OP_AND, left, right);
			gen->write_binary_operator(result, Variant::OP_OR, result, left);

			gen->pop_temporary();
			gen->pop_temporary();
			gen->pop_temporary();

			gen->write_and_left_operand(result);
			gen->write_binary_operator(equal, Variant::OP_EQUAL, p_value, expression);
			gen->write_and_right_operand(equal);
			gen->write_end_and(result);

			release_temporary(c.generator, expression);
			gen->pop_temporary();

			close_pattern(gen, p_accumulator, result, p_is_first, p_is_nested);
			gen->pop_temporary();
			return p_accumulator;
		}
		case VXScriptParser::PatternNode::PT_BIND: {
			open_pattern(gen, p_accumulator, p_is_first, p_is_nested);
			const Address *bind = c.local_addresses.getptr(p_pattern->bind->name);
			ERR_FAIL_NULL_V(bind, p_accumulator);
			gen->write_assign(*bind, p_value);
			_close_pattern_with_true(c, p_accumulator, p_is_first, p_is_nested);
			return p_accumulator;
		}
		case VXScriptParser::PatternNode::PT_WILDCARD:
			open_pattern(gen, p_accumulator, p_is_first, p_is_nested);
			_close_pattern_with_true(c, p_accumulator, p_is_first, p_is_nested);
			return p_accumulator;
		case VXScriptParser::PatternNode::PT_REST:
			// Array and dictionary patterns stop their element loop here.
			return p_accumulator;
		case VXScriptParser::PatternNode::PT_ARRAY:
		case VXScriptParser::PatternNode::PT_DICTIONARY: {
			const bool is_array = p_pattern->pattern_type == VXScriptParser::PatternNode::PT_ARRAY;
			open_pattern(gen, p_accumulator, p_is_first, p_is_nested);

			const Address container_type = c.add_constant(int64_t(is_array ? Variant::ARRAY : Variant::DICTIONARY));
			const Address result = c.add_temporary(boolean_type);
			gen->write_binary_operator(result, Variant::OP_EQUAL, p_type, container_type);
			gen->write_and_left_operand(result);

			const int entry_count = is_array ? p_pattern->array.size() : p_pattern->dictionary.size();
			const Address wanted_size = c.add_constant(int64_t(p_pattern->rest_used ? entry_count - 1 : entry_count));
			const Address size = c.add_temporary(builtin_runtime_type(Variant::INT));
			Vector<Address> len_arguments;
			len_arguments.push_back(p_value);
			gen->write_call_vxscript_utility(size, "len", len_arguments);
			const Address size_matches = c.add_temporary(boolean_type);
			gen->write_binary_operator(size_matches, p_pattern->rest_used ? Variant::OP_GREATER_EQUAL : Variant::OP_EQUAL, size, wanted_size);
			gen->write_and_right_operand(size_matches);
			gen->write_end_and(result);
			gen->pop_temporary();
			gen->pop_temporary();

			const Address element = c.add_temporary();
			const Address element_type = c.add_temporary();

			if (is_array) {
				for (int i = 0; i < p_pattern->array.size(); i++) {
					const VXScriptParser::PatternNode *sub_pattern = p_pattern->array[i];
					if (sub_pattern->pattern_type == VXScriptParser::PatternNode::PT_REST) {
						break;
					}
					gen->write_and_left_operand(result);
					gen->write_get(element, c.add_constant(int64_t(i)), p_value);
					_write_typeof(c, element_type, element);
					_compile_match_pattern(c, r_error, sub_pattern, element, element_type, result, false, true);
					if (r_error) {
						return Address();
					}
					gen->write_and_right_operand(result);
					gen->write_end_and(result);
				}
			} else {
				for (int i = 0; i < p_pattern->dictionary.size(); i++) {
					const VXScriptParser::PatternNode::Pair &pair = p_pattern->dictionary[i];
					if (pair.value_pattern != nullptr && pair.value_pattern->pattern_type == VXScriptParser::PatternNode::PT_REST) {
						break;
					}
					gen->write_and_left_operand(result);
					const Address key = _compile_expression(c, r_error, pair.key);
					if (r_error) {
						return Address();
					}
					Vector<Address> has_arguments;
					has_arguments.push_back(key);
					gen->write_call(result, p_value, "has", has_arguments);

					if (pair.value_pattern != nullptr) {
						gen->write_and_left_operand(result);
						gen->write_get(element, key, p_value);
						_write_typeof(c, element_type, element);
						_compile_match_pattern(c, r_error, pair.value_pattern, element, element_type, result, false, true);
						if (r_error) {
							return Address();
						}
						gen->write_and_right_operand(result);
						gen->write_end_and(result);
					}

					gen->write_and_right_operand(result);
					gen->write_end_and(result);
					release_temporary(c.generator, key);
				}
			}

			gen->pop_temporary();
			gen->pop_temporary();
			close_pattern(gen, p_accumulator, result, p_is_first, p_is_nested);
			gen->pop_temporary();
			return p_accumulator;
		}
	}

	_report_error("Compiler bug (please report): Reaching the end of pattern compilation without matching a pattern.", p_pattern);
	r_error = ERR_COMPILATION_FAILED;
	return p_accumulator;
}

void VXScriptCompiler::_close_pattern_with_true(FunctionContext &c, const Address &p_accumulator, bool p_is_first, bool p_is_nested) {
	if (p_is_first && !p_is_nested) {
		c.generator->write_assign_true(p_accumulator);
		return;
	}
	close_pattern(c.generator, p_accumulator, c.add_constant(true), p_is_first, p_is_nested);
}

void VXScriptCompiler::_write_typeof(FunctionContext &c, const Address &p_target, const Address &p_value) {
	Vector<Address> arguments;
	arguments.push_back(p_value);
	c.generator->write_call_utility(p_target, "typeof", arguments);
}
