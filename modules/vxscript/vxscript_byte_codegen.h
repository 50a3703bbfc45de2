// VXScriptByteCodeGenerator: the code generator that writes the word stream
// of VXScriptFunction (instruction set in vxscript_function.h).
//
// State of one function under compilation: the code stream, the locals of
// the open blocks (stack slot = 3 + local index), the pool of temporaries
// (slot = 3 + max_locals + temporary index, placed by write_end, so code
// words naming a temporary are written as -1 and patched), the constant,
// name and entry-point tables (indexes in first-use order), the debug
// records of locals, and the stacks of pending forward jumps of the open
// constructs (a forward jump is written with target 0 and patched with the
// code length when its construct reaches the target).
//
// Temporaries are pooled by type: a builtin value type below OBJECT,
// CALLABLE or SIGNAL keeps its own pool (its slot keeps that type for the
// whole call), everything else shares the NIL pool. Whether a temporary may
// keep an object alive is decided anew at every reservation; released ones
// that may are nulled at the start of the next block.
//
// Typed emission picks validated instructions whenever the static types
// prove the operand types exact; a missing entry point falls back to the
// generic instruction. write_end builds the record's tables and checks its
// code once (VXScriptFunction::verify_code).
//
// Ownership: the record belongs to the generator until write_end returns
// it; a generator destroyed before write_end destroys it. One thread.
#pragma once

#include "modules/vxscript/vxscript_codegen.h"

#include "core/templates/hash_map.h"
#include "core/templates/hash_set.h"
#include "core/templates/list.h"
#include "core/templates/rb_map.h"

class VXScriptByteCodeGenerator : public VXScriptCodeGenerator {
public:
	struct SlotInfo {
		// Locals: builtin_type of the declared type; temporaries: pool type.
		Variant::Type type = Variant::NIL;
		bool can_contain_object = true;
		// Temporaries only: code words naming the temporary.
		Vector<int> code_positions;
	};

	// An entry-point table: key to index in first-use order.
	template <typename T>
	struct EntryMap {
		HashMap<T, int> map;
		int get_position(const T &p_key) {
			if (const int *index = map.getptr(p_key)) {
				return *index;
			}
			int index = map.size();
			map.insert(p_key, index);
			return index;
		}
	};

	// State, in declaration order.
	bool ended = false;
	VXScriptFunction *function = nullptr;
	Vector<int> code;
	List<HashMap<StringName, int>> saved_stack_identifiers;
	HashMap<StringName, int> stack_identifiers;
	List<int> saved_locals_counts;
	HashMap<StringName, int> local_constants;
	Vector<SlotInfo> locals;
	HashSet<int> dirty_locals;
	Vector<SlotInfo> temporaries;
	List<int> used_temporaries;
	HashSet<int> released_object_temporaries;
	RBMap<Variant::Type, List<int>> free_temporaries;
	List<VXScriptFunction::LocalDebugEntry> stack_debug;
	List<HashMap<StringName, int>> saved_block_identifiers;
	HashMap<StringName, int> block_identifiers;
	int max_locals = 0;
	int current_line = 0;
	int instr_args_max = 0;

	HashMap<Variant, int> constant_map;
	EntryMap<StringName> name_map;
	EntryMap<Variant::ValidatedOperatorEvaluator> operator_func_map;
	EntryMap<Variant::ValidatedSetter> setter_map;
	EntryMap<Variant::ValidatedGetter> getter_map;
	EntryMap<Variant::ValidatedKeyedSetter> keyed_setter_map;
	EntryMap<Variant::ValidatedKeyedGetter> keyed_getter_map;
	EntryMap<Variant::ValidatedIndexedSetter> indexed_setter_map;
	EntryMap<Variant::ValidatedIndexedGetter> indexed_getter_map;
	EntryMap<Variant::ValidatedBuiltInMethod> builtin_method_map;
	EntryMap<Variant::ValidatedConstructor> constructor_map;
	EntryMap<Variant::ValidatedUtilityFunction> utility_map;
	EntryMap<VXScriptFunction::VXScriptUtilityFunction> vxs_utility_map;
	EntryMap<MethodBind *> method_bind_map;
	EntryMap<VXScriptFunction *> lambda_map;

	Vector<String> operator_names;
	Vector<String> setter_names;
	Vector<String> getter_names;
	Vector<String> builtin_methods_names;
	Vector<String> constructors_names;
	Vector<String> utilities_names;
	Vector<String> vxs_utilities_names;

	// Pending jumps and hidden loop locals of the open constructs.
	List<int> if_jump_positions;
	List<int> for_jump_positions;
	List<Address> for_counter_addresses;
	List<Address> for_container_addresses;
	List<Address> for_range_from_addresses;
	List<Address> for_range_to_addresses;
	List<Address> for_range_step_addresses;
	List<int> while_jump_positions;
	List<int> continue_positions;
	List<int> logic_jump_positions_left;
	List<int> logic_jump_positions_right;
	List<Address> ternary_results;
	List<int> ternary_fail_jumps;
	List<int> ternary_skip_jumps;
	List<List<int>> loop_break_lists;

	// Operand encoding: exactly one word. TEMPORARY writes -1 and records
	// the position (a bad temporary index is fatal).
	void append_address(const Address &p_address);
	void append_opcode(VXScriptFunction::Opcode p_opcode) { code.push_back(p_opcode); }
	// Writes the opcode and the count of address operands that follow;
	// raises the function's largest count.
	void append_opcode_and_argcount(VXScriptFunction::Opcode p_opcode, int p_argument_count);
	void append(int p_word) { code.push_back(p_word); }
	void append_name(const StringName &p_name) { code.push_back(add_or_get_name(p_name)); }
	// The code word at p_position becomes the current code length (fatal
	// outside the code).
	void patch_jump(int p_position);

	int get_operation_pos(Variant::ValidatedOperatorEvaluator p_operation) { return operator_func_map.get_position(p_operation); }
	int get_setter_pos(Variant::ValidatedSetter p_setter) { return setter_map.get_position(p_setter); }
	int get_getter_pos(Variant::ValidatedGetter p_getter) { return getter_map.get_position(p_getter); }
	int get_keyed_setter_pos(Variant::ValidatedKeyedSetter p_setter) { return keyed_setter_map.get_position(p_setter); }
	int get_keyed_getter_pos(Variant::ValidatedKeyedGetter p_getter) { return keyed_getter_map.get_position(p_getter); }
	int get_indexed_setter_pos(Variant::ValidatedIndexedSetter p_setter) { return indexed_setter_map.get_position(p_setter); }
	int get_indexed_getter_pos(Variant::ValidatedIndexedGetter p_getter) { return indexed_getter_map.get_position(p_getter); }
	int get_builtin_method_pos(Variant::ValidatedBuiltInMethod p_method) { return builtin_method_map.get_position(p_method); }
	int get_constructor_pos(Variant::ValidatedConstructor p_constructor) { return constructor_map.get_position(p_constructor); }
	int get_utility_pos(Variant::ValidatedUtilityFunction p_utility) { return utility_map.get_position(p_utility); }
	int get_vxs_utility_pos(VXScriptFunction::VXScriptUtilityFunction p_utility) { return vxs_utility_map.get_position(p_utility); }
	int get_method_bind_pos(MethodBind *p_method) { return method_bind_map.get_position(p_method); }
	int get_lambda_function_pos(VXScriptFunction *p_lambda) { return lambda_map.get_position(p_lambda); }

	// VXScriptCodeGenerator.
	uint32_t add_parameter(const StringName &p_name, bool p_is_optional, const VXScriptDataType &p_type) override;
	uint32_t add_local(const StringName &p_name, const VXScriptDataType &p_type) override;
	uint32_t add_local_constant(const StringName &p_name, const Variant &p_value) override;
	uint32_t add_or_get_constant(const Variant &p_value) override;
	uint32_t add_or_get_name(const StringName &p_name) override;
	uint32_t add_temporary(const VXScriptDataType &p_type = VXScriptDataType()) override;
	void pop_temporary() override;
	void reset_released_temporaries() override;
	void reset_address(const Address &p_address) override;
	bool is_local_dirty(const Address &p_address) const override;
	void begin_default_arguments() override;
	void end_default_arguments() override;
	void begin_block() override;
	void end_block() override;

	void write_start(VXScript *p_script, const StringName &p_function_name, bool p_static, Variant p_rpc_config, const VXScriptDataType &p_return_type) override;
	VXScriptFunction *write_end() override;
	void set_signature(const String &p_signature) override;
	void set_initial_line(int p_line) override;

	void write_retype(const Address &p_address, Variant::Type p_type) override;
	void write_unary_operator(const Address &p_target, Variant::Operator p_operator, const Address &p_left_operand) override;
	void write_binary_operator(const Address &p_target, Variant::Operator p_operator, const Address &p_left_operand, const Address &p_right_operand) override;
	void write_type_test(const Address &p_target, const Address &p_source, const VXScriptDataType &p_type) override;
	void write_and_left_operand(const Address &p_left_operand) override;
	void write_and_right_operand(const Address &p_right_operand) override;
	void write_end_and(const Address &p_target) override;
	void write_or_left_operand(const Address &p_left_operand) override;
	void write_or_right_operand(const Address &p_right_operand) override;
	void write_end_or(const Address &p_target) override;
	void begin_ternary(const Address &p_target) override;
	void write_ternary_condition(const Address &p_condition) override;
	void write_ternary_true_expr(const Address &p_expr) override;
	void write_ternary_false_expr(const Address &p_expr) override;
	void write_end_ternary() override;
	void write_set(const Address &p_target, const Address &p_index, const Address &p_source) override;
	void write_get(const Address &p_target, const Address &p_index, const Address &p_source) override;
	void write_set_named(const Address &p_target, const StringName &p_name, const Address &p_source) override;
	void write_get_named(const Address &p_target, const StringName &p_name, const Address &p_source) override;
	void write_set_member(const Address &p_value, const StringName &p_name) override;
	void write_get_member(const Address &p_target, const StringName &p_name) override;
	void write_set_static_variable(const Address &p_value, const Address &p_class, int p_index) override;
	void write_get_static_variable(const Address &p_target, const Address &p_class, int p_index) override;
	void write_assign(const Address &p_target, const Address &p_source) override;
	void write_assign_with_conversion(const Address &p_target, const Address &p_source) override;
	void write_assign_null(const Address &p_target) override;
	void write_assign_true(const Address &p_target) override;
	void write_assign_false(const Address &p_target) override;
	void write_assign_default_parameter(const Address &p_dst, const Address &p_src, bool p_use_conversion) override;
	void write_store_global(const Address &p_dst, int p_global_index) override;
	void write_store_named_global(const Address &p_dst, const StringName &p_global) override;
	void write_cast(const Address &p_target, const Address &p_source, const VXScriptDataType &p_type) override;

	void write_call(const Address &p_target, const Address &p_base, const StringName &p_function_name, const Vector<Address> &p_arguments) override;
	void write_super_call(const Address &p_target, const StringName &p_function_name, const Vector<Address> &p_arguments) override;
	void write_call_async(const Address &p_target, const Address &p_base, const StringName &p_function_name, const Vector<Address> &p_arguments) override;
	void write_call_utility(const Address &p_target, const StringName &p_function, const Vector<Address> &p_arguments) override;
	void write_call_vxscript_utility(const Address &p_target, const StringName &p_function, const Vector<Address> &p_arguments) override;
	void write_call_builtin_type(const Address &p_target, const Address &p_base, Variant::Type p_type, const StringName &p_method, const Vector<Address> &p_arguments) override;
	void write_call_builtin_type_static(const Address &p_target, Variant::Type p_type, const StringName &p_method, const Vector<Address> &p_arguments) override;
	void write_call_native_static(const Address &p_target, const StringName &p_class, const StringName &p_method, const Vector<Address> &p_arguments) override;
	void write_call_native_static_validated(const Address &p_target, MethodBind *p_method, const Vector<Address> &p_arguments) override;
	void write_call_method_bind(const Address &p_target, const Address &p_base, MethodBind *p_method, const Vector<Address> &p_arguments) override;
	void write_call_method_bind_validated(const Address &p_target, const Address &p_base, MethodBind *p_method, const Vector<Address> &p_arguments) override;
	void write_call_self(const Address &p_target, const StringName &p_function_name, const Vector<Address> &p_arguments) override;
	void write_call_self_async(const Address &p_target, const StringName &p_function_name, const Vector<Address> &p_arguments) override;
	void write_call_method(const Address &p_target, const Address &p_base, const StringName &p_method, const Vector<Address> &p_arguments) override;
	void write_lambda(const Address &p_target, VXScriptFunction *p_function, const Vector<Address> &p_captures, bool p_use_self) override;
	void write_construct(const Address &p_target, Variant::Type p_type, const Vector<Address> &p_arguments) override;
	void write_construct_array(const Address &p_target, const Vector<Address> &p_arguments) override;
	void write_construct_typed_array(const Address &p_target, const VXScriptDataType &p_element_type, const Vector<Address> &p_arguments) override;
	void write_construct_dictionary(const Address &p_target, const Vector<Address> &p_arguments) override;
	void write_construct_typed_dictionary(const Address &p_target, const VXScriptDataType &p_key_type, const VXScriptDataType &p_value_type, const Vector<Address> &p_arguments) override;
	void write_await(const Address &p_target, const Address &p_operand) override;

	void write_if(const Address &p_condition) override;
	void write_else() override;
	void write_endif() override;
	void write_jump_if_shared(const Address &p_value) override;
	void write_end_jump_if_shared() override;
	void begin_for(const VXScriptDataType &p_iterator_type, const VXScriptDataType &p_list_type, bool p_is_range) override;
	void write_for_list_assignment(const Address &p_list) override;
	void write_for_range_assignment(const Address &p_from, const Address &p_to, const Address &p_step) override;
	void write_for(const Address &p_variable, bool p_use_conversion, bool p_is_range) override;
	void write_endfor(bool p_is_range) override;
	void begin_while_condition() override;
	void write_while(const Address &p_condition) override;
	void write_endwhile() override;
	void write_break() override;
	void write_continue() override;
	void write_breakpoint() override;
	void write_line(int p_line) override;
	void write_return(const Address &p_return_value) override;
	void write_assert(const Address &p_test, const Address &p_message) override;

	~VXScriptByteCodeGenerator() override;

	// Emission helpers.
	// Pool of a temporary of p_type (see the opening comment).
	static Variant::Type temporary_pool_type(const VXScriptDataType &p_type);
	// The given target, or a new temporary of p_type when its mode is NIL;
	// r_temporary tells the caller to pop it right after the instruction.
	Address call_target(const Address &p_target, bool &r_temporary, const VXScriptDataType &p_type = VXScriptDataType());
	// Retype of a temporary target whose pool type differs from p_type.
	void retype_temporary_target(const Address &p_target, Variant::Type p_type);
	void append_addresses(const Vector<Address> &p_addresses);
	// K operand of a script type (null when it has none).
	void append_script_constant(const VXScriptDataType &p_type);
	// K operand of the engine-class object registered for p_class_name.
	void append_native_class_constant(const StringName &p_class_name);
	// Element-type operands of typed containers: K script, T, N class.
	void append_element_type(const VXScriptDataType &p_type);
	void append_dictionary_types(const VXScriptDataType &p_type);
	void write_typed_container_assign(VXScriptFunction::Opcode p_array_opcode, const Address &p_target, const Address &p_source);
	void write_typed_return(const Address &p_value);
	void set_debug_name(Vector<String> &r_names, int p_index, const String &p_name);
	void patch_and_pop(List<int> &r_positions);
	void patch_break_list();
};
