// VXScriptCodeGenerator: what the compiler asks of a code generator. The
// compiler writes no code words itself; it declares parameters, locals,
// temporaries and constants, opens and closes blocks, and asks for one
// construct at a time. The only implementation is VXScriptByteCodeGenerator.
//
// One generator compiles exactly one function: write_start first, then the
// body, write_end last (which hands the finished record over); the generator
// is then destroyed. begin_block/end_block pair strictly; every add_temporary
// is matched by pop_temporary in reverse order before the statement ends.
// Bracketed constructs (if/else, and/or, ternary, loops) are closed in the
// order they were opened; the generator does not check misuse.
//
// The operations are declared in the order of their virtual slots, which the
// compiler relies on. Single-threaded: one compiling thread per generator.
#pragma once

#include "modules/vxscript/vxscript_function.h"

class MethodBind;
class VXScript;

class VXScriptCodeGenerator {
public:
	struct Address {
		enum AddressMode : int32_t {
			SELF = 0,
			CLASS = 1,
			MEMBER = 2, // address: member index
			CONSTANT = 3, // address: constant index
			LOCAL_VARIABLE = 4, // address: stack slot
			FUNCTION_PARAMETER = 5, // address: stack slot
			TEMPORARY = 6, // address: temporary index, placed by write_end
			NIL = 7,
		};
		AddressMode mode = NIL;
		uint32_t address = 0;
		// Static type of the value there; untyped when empty.
		VXScriptDataType type;

		Address() = default;
		Address(AddressMode p_mode, const VXScriptDataType &p_type = VXScriptDataType()) :
				mode(p_mode), type(p_type) {}
		Address(AddressMode p_mode, uint32_t p_address, const VXScriptDataType &p_type = VXScriptDataType()) :
				mode(p_mode), address(p_address), type(p_type) {}
	};

	// Slots 0-13: declarations and state.
	virtual uint32_t add_parameter(const StringName &p_name, bool p_is_optional, const VXScriptDataType &p_type) = 0;
	virtual uint32_t add_local(const StringName &p_name, const VXScriptDataType &p_type) = 0;
	virtual uint32_t add_local_constant(const StringName &p_name, const Variant &p_value) = 0;
	virtual uint32_t add_or_get_constant(const Variant &p_value) = 0;
	virtual uint32_t add_or_get_name(const StringName &p_name) = 0;
	virtual uint32_t add_temporary(const VXScriptDataType &p_type = VXScriptDataType()) = 0;
	virtual void pop_temporary() = 0;
	virtual void reset_released_temporaries() = 0;
	virtual void reset_address(const Address &p_address) = 0;
	virtual bool is_local_dirty(const Address &p_address) const = 0;
	virtual void begin_default_arguments() = 0;
	virtual void end_default_arguments() = 0;
	virtual void begin_block() = 0;
	virtual void end_block() = 0;

	// Slots 14-17: the record.
	virtual void write_start(VXScript *p_script, const StringName &p_function_name, bool p_static, Variant p_rpc_config, const VXScriptDataType &p_return_type) = 0;
	virtual VXScriptFunction *write_end() = 0;
	virtual void set_signature(const String &p_signature) = 0;
	virtual void set_initial_line(int p_line) = 0;

	// Slots 18-49: values, operators, access, assignments.
	virtual void write_retype(const Address &p_address, Variant::Type p_type) = 0;
	virtual void write_unary_operator(const Address &p_target, Variant::Operator p_operator, const Address &p_left_operand) = 0;
	virtual void write_binary_operator(const Address &p_target, Variant::Operator p_operator, const Address &p_left_operand, const Address &p_right_operand) = 0;
	virtual void write_type_test(const Address &p_target, const Address &p_source, const VXScriptDataType &p_type) = 0;
	virtual void write_and_left_operand(const Address &p_left_operand) = 0;
	virtual void write_and_right_operand(const Address &p_right_operand) = 0;
	virtual void write_end_and(const Address &p_target) = 0;
	virtual void write_or_left_operand(const Address &p_left_operand) = 0;
	virtual void write_or_right_operand(const Address &p_right_operand) = 0;
	virtual void write_end_or(const Address &p_target) = 0;
	virtual void begin_ternary(const Address &p_target) = 0;
	virtual void write_ternary_condition(const Address &p_condition) = 0;
	virtual void write_ternary_true_expr(const Address &p_expr) = 0;
	virtual void write_ternary_false_expr(const Address &p_expr) = 0;
	virtual void write_end_ternary() = 0;
	virtual void write_set(const Address &p_target, const Address &p_index, const Address &p_source) = 0;
	virtual void write_get(const Address &p_target, const Address &p_index, const Address &p_source) = 0;
	virtual void write_set_named(const Address &p_target, const StringName &p_name, const Address &p_source) = 0;
	virtual void write_get_named(const Address &p_target, const StringName &p_name, const Address &p_source) = 0;
	virtual void write_set_member(const Address &p_value, const StringName &p_name) = 0;
	virtual void write_get_member(const Address &p_target, const StringName &p_name) = 0;
	virtual void write_set_static_variable(const Address &p_value, const Address &p_class, int p_index) = 0;
	virtual void write_get_static_variable(const Address &p_target, const Address &p_class, int p_index) = 0;
	virtual void write_assign(const Address &p_target, const Address &p_source) = 0;
	virtual void write_assign_with_conversion(const Address &p_target, const Address &p_source) = 0;
	virtual void write_assign_null(const Address &p_target) = 0;
	virtual void write_assign_true(const Address &p_target) = 0;
	virtual void write_assign_false(const Address &p_target) = 0;
	virtual void write_assign_default_parameter(const Address &p_dst, const Address &p_src, bool p_use_conversion) = 0;
	virtual void write_store_global(const Address &p_dst, int p_global_index) = 0;
	virtual void write_store_named_global(const Address &p_dst, const StringName &p_global) = 0;
	virtual void write_cast(const Address &p_target, const Address &p_source, const VXScriptDataType &p_type) = 0;

	// Slots 50-70: calls, lambdas, constructions, await. A target of mode NIL
	// means the result is not wanted.
	virtual void write_call(const Address &p_target, const Address &p_base, const StringName &p_function_name, const Vector<Address> &p_arguments) = 0;
	virtual void write_super_call(const Address &p_target, const StringName &p_function_name, const Vector<Address> &p_arguments) = 0;
	virtual void write_call_async(const Address &p_target, const Address &p_base, const StringName &p_function_name, const Vector<Address> &p_arguments) = 0;
	virtual void write_call_utility(const Address &p_target, const StringName &p_function, const Vector<Address> &p_arguments) = 0;
	virtual void write_call_vxscript_utility(const Address &p_target, const StringName &p_function, const Vector<Address> &p_arguments) = 0;
	virtual void write_call_builtin_type(const Address &p_target, const Address &p_base, Variant::Type p_type, const StringName &p_method, const Vector<Address> &p_arguments) = 0;
	virtual void write_call_builtin_type_static(const Address &p_target, Variant::Type p_type, const StringName &p_method, const Vector<Address> &p_arguments) = 0;
	virtual void write_call_native_static(const Address &p_target, const StringName &p_class, const StringName &p_method, const Vector<Address> &p_arguments) = 0;
	virtual void write_call_native_static_validated(const Address &p_target, MethodBind *p_method, const Vector<Address> &p_arguments) = 0;
	virtual void write_call_method_bind(const Address &p_target, const Address &p_base, MethodBind *p_method, const Vector<Address> &p_arguments) = 0;
	virtual void write_call_method_bind_validated(const Address &p_target, const Address &p_base, MethodBind *p_method, const Vector<Address> &p_arguments) = 0;
	virtual void write_call_self(const Address &p_target, const StringName &p_function_name, const Vector<Address> &p_arguments) = 0;
	virtual void write_call_self_async(const Address &p_target, const StringName &p_function_name, const Vector<Address> &p_arguments) = 0;
	virtual void write_call_method(const Address &p_target, const Address &p_base, const StringName &p_method, const Vector<Address> &p_arguments) = 0;
	virtual void write_lambda(const Address &p_target, VXScriptFunction *p_function, const Vector<Address> &p_captures, bool p_use_self) = 0;
	virtual void write_construct(const Address &p_target, Variant::Type p_type, const Vector<Address> &p_arguments) = 0;
	virtual void write_construct_array(const Address &p_target, const Vector<Address> &p_arguments) = 0;
	virtual void write_construct_typed_array(const Address &p_target, const VXScriptDataType &p_element_type, const Vector<Address> &p_arguments) = 0;
	// p_arguments: key, value, key, value, ...
	virtual void write_construct_dictionary(const Address &p_target, const Vector<Address> &p_arguments) = 0;
	virtual void write_construct_typed_dictionary(const Address &p_target, const VXScriptDataType &p_key_type, const VXScriptDataType &p_value_type, const Vector<Address> &p_arguments) = 0;
	virtual void write_await(const Address &p_target, const Address &p_operand) = 0;

	// Slots 71-89: control flow, lines, returns.
	virtual void write_if(const Address &p_condition) = 0;
	virtual void write_else() = 0;
	virtual void write_endif() = 0;
	virtual void write_jump_if_shared(const Address &p_value) = 0;
	virtual void write_end_jump_if_shared() = 0;
	virtual void begin_for(const VXScriptDataType &p_iterator_type, const VXScriptDataType &p_list_type, bool p_is_range) = 0;
	virtual void write_for_list_assignment(const Address &p_list) = 0;
	virtual void write_for_range_assignment(const Address &p_from, const Address &p_to, const Address &p_step) = 0;
	virtual void write_for(const Address &p_variable, bool p_use_conversion, bool p_is_range) = 0;
	virtual void write_endfor(bool p_is_range) = 0;
	virtual void begin_while_condition() = 0;
	virtual void write_while(const Address &p_condition) = 0;
	virtual void write_endwhile() = 0;
	virtual void write_break() = 0;
	virtual void write_continue() = 0;
	virtual void write_breakpoint() = 0;
	virtual void write_line(int p_line) = 0;
	virtual void write_return(const Address &p_return_value) = 0;
	virtual void write_assert(const Address &p_test, const Address &p_message) = 0;

	virtual ~VXScriptCodeGenerator() {}
};
