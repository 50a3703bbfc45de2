#include "modules/vxscript/vxscript_byte_codegen.h"

#include "modules/vxscript/vxscript.h"
#include "modules/vxscript/vxscript_utility_functions.h"

#include "core/object/class_db.h"
#include "core/object/method_bind.h"

namespace {

using Opcode = VXScriptFunction::Opcode;
using Address = VXScriptCodeGenerator::Address;

bool is_builtin(const VXScriptDataType &p_type) {
	return p_type.kind == VXScriptDataType::BUILTIN;
}

bool is_typed_container(const VXScriptDataType &p_type, Variant::Type p_container) {
	return is_builtin(p_type) && p_type.builtin_type == p_container && p_type.has_container_element_types();
}

bool is_script_kind(const VXScriptDataType &p_type) {
	return p_type.kind == VXScriptDataType::SCRIPT || p_type.kind == VXScriptDataType::VXSCRIPT;
}

bool tracks_call_stack() {
	VXScriptLanguage *language = VXScriptLanguage::get_singleton();
	return language != nullptr && language->track_call_stack;
}

bool tracks_locals() {
	VXScriptLanguage *language = VXScriptLanguage::get_singleton();
	return language != nullptr && language->track_locals;
}

// Begin instruction of a loop over a value of p_type; the step instruction
// of the same family is 22 codes further.
Opcode iterate_begin_opcode(const VXScriptDataType &p_type) {
	if (p_type.kind == VXScriptDataType::NATIVE || is_script_kind(p_type)) {
		return VXScriptFunction::OPCODE_ITERATE_BEGIN_OBJECT;
	}
	if (!is_builtin(p_type)) {
		return VXScriptFunction::OPCODE_ITERATE_BEGIN;
	}
	switch (p_type.builtin_type) {
		case Variant::INT:
			return VXScriptFunction::OPCODE_ITERATE_BEGIN_INT;
		case Variant::FLOAT:
			return VXScriptFunction::OPCODE_ITERATE_BEGIN_FLOAT;
		case Variant::VECTOR2:
			return VXScriptFunction::OPCODE_ITERATE_BEGIN_VECTOR2;
		case Variant::VECTOR2I:
			return VXScriptFunction::OPCODE_ITERATE_BEGIN_VECTOR2I;
		case Variant::VECTOR3:
			return VXScriptFunction::OPCODE_ITERATE_BEGIN_VECTOR3;
		case Variant::VECTOR3I:
			return VXScriptFunction::OPCODE_ITERATE_BEGIN_VECTOR3I;
		case Variant::STRING:
			return VXScriptFunction::OPCODE_ITERATE_BEGIN_STRING;
		case Variant::DICTIONARY:
			return VXScriptFunction::OPCODE_ITERATE_BEGIN_DICTIONARY;
		case Variant::ARRAY:
			return VXScriptFunction::OPCODE_ITERATE_BEGIN_ARRAY;
		case Variant::PACKED_BYTE_ARRAY:
			return VXScriptFunction::OPCODE_ITERATE_BEGIN_PACKED_BYTE_ARRAY;
		case Variant::PACKED_INT32_ARRAY:
			return VXScriptFunction::OPCODE_ITERATE_BEGIN_PACKED_INT32_ARRAY;
		case Variant::PACKED_INT64_ARRAY:
			return VXScriptFunction::OPCODE_ITERATE_BEGIN_PACKED_INT64_ARRAY;
		case Variant::PACKED_FLOAT32_ARRAY:
			return VXScriptFunction::OPCODE_ITERATE_BEGIN_PACKED_FLOAT32_ARRAY;
		case Variant::PACKED_FLOAT64_ARRAY:
			return VXScriptFunction::OPCODE_ITERATE_BEGIN_PACKED_FLOAT64_ARRAY;
		case Variant::PACKED_STRING_ARRAY:
			return VXScriptFunction::OPCODE_ITERATE_BEGIN_PACKED_STRING_ARRAY;
		case Variant::PACKED_VECTOR2_ARRAY:
			return VXScriptFunction::OPCODE_ITERATE_BEGIN_PACKED_VECTOR2_ARRAY;
		case Variant::PACKED_VECTOR3_ARRAY:
			return VXScriptFunction::OPCODE_ITERATE_BEGIN_PACKED_VECTOR3_ARRAY;
		case Variant::PACKED_COLOR_ARRAY:
			return VXScriptFunction::OPCODE_ITERATE_BEGIN_PACKED_COLOR_ARRAY;
		case Variant::PACKED_VECTOR4_ARRAY:
			return VXScriptFunction::OPCODE_ITERATE_BEGIN_PACKED_VECTOR4_ARRAY;
		default:
			return VXScriptFunction::OPCODE_ITERATE_BEGIN;
	}
}

constexpr int ITERATE_STEP_OFFSET = VXScriptFunction::OPCODE_ITERATE - VXScriptFunction::OPCODE_ITERATE_BEGIN;
static_assert(VXScriptFunction::OPCODE_ITERATE_RANGE - VXScriptFunction::OPCODE_ITERATE_BEGIN_RANGE == ITERATE_STEP_OFFSET);
static_assert(VXScriptFunction::OPCODE_RETYPE_VECTOR4 == 115 + Variant::VECTOR4);
static_assert(VXScriptFunction::OPCODE_RETYPE_PACKED_VECTOR4_ARRAY == 115 + Variant::PACKED_VECTOR4_ARRAY);

// Whether every argument is builtin-typed with exactly the type p_expected
// gives for its position (a NIL expectation is a mismatch).
template <typename F>
bool arguments_match(const Vector<Address> &p_arguments, F p_expected) {
	for (int i = 0; i < p_arguments.size(); i++) {
		const VXScriptDataType &type = p_arguments[i].type;
		Variant::Type expected = p_expected(i);
		if (!is_builtin(type) || expected == Variant::NIL || type.builtin_type != expected) {
			return false;
		}
	}
	return true;
}

VXScriptDataType builtin_data_type(Variant::Type p_type) {
	VXScriptDataType type;
	if (p_type != Variant::NIL) {
		type.kind = VXScriptDataType::BUILTIN;
		type.builtin_type = p_type;
	}
	return type;
}

// Integer division and modulo stay generic so that a zero divisor is
// reported by the generic evaluation.
bool integer_division_stays_generic(Variant::Operator p_operator, Variant::Type p_left, Variant::Type p_right) {
	if (p_operator != Variant::OP_DIVIDE && p_operator != Variant::OP_MODULE) {
		return false;
	}
	if (p_left == Variant::INT) {
		return p_right == Variant::INT || p_operator == Variant::OP_MODULE;
	}
	if (p_left == Variant::VECTOR2I || p_left == Variant::VECTOR3I || p_left == Variant::VECTOR4I) {
		return p_right == p_left || p_right == Variant::INT;
	}
	return false;
}

} // namespace

// ---------------------------------------------------------------------------
// Declarations and state

void VXScriptByteCodeGenerator::append_address(const Address &p_address) {
	switch (p_address.mode) {
		case Address::SELF:
			code.push_back(VXScriptFunction::ADDR_STACK_SELF);
			return;
		case Address::CLASS:
			code.push_back(VXScriptFunction::ADDR_STACK_CLASS);
			return;
		case Address::MEMBER:
			code.push_back(int(p_address.address | (VXScriptFunction::ADDR_TYPE_MEMBER << VXScriptFunction::ADDR_BITS)));
			return;
		case Address::CONSTANT:
			code.push_back(int(p_address.address | (VXScriptFunction::ADDR_TYPE_CONSTANT << VXScriptFunction::ADDR_BITS)));
			return;
		case Address::LOCAL_VARIABLE:
		case Address::FUNCTION_PARAMETER:
			code.push_back(int(p_address.address));
			return;
		case Address::TEMPORARY:
			CRASH_BAD_UNSIGNED_INDEX(p_address.address, uint32_t(temporaries.size()));
			temporaries.write[p_address.address].code_positions.push_back(code.size());
			code.push_back(-1);
			return;
		case Address::NIL:
			code.push_back(VXScriptFunction::ADDR_STACK_NIL);
			return;
	}
	code.push_back(-1);
}

void VXScriptByteCodeGenerator::append_opcode_and_argcount(VXScriptFunction::Opcode p_opcode, int p_argument_count) {
	code.push_back(p_opcode);
	code.push_back(p_argument_count);
	instr_args_max = MAX(instr_args_max, p_argument_count);
}

void VXScriptByteCodeGenerator::patch_jump(int p_position) {
	CRASH_BAD_INDEX(p_position, code.size());
	code.write[p_position] = code.size();
}

void VXScriptByteCodeGenerator::patch_and_pop(List<int> &r_positions) {
	patch_jump(r_positions.back()->get());
	r_positions.erase(r_positions.back());
}

void VXScriptByteCodeGenerator::patch_break_list() {
	for (const List<int>::Element *E = loop_break_lists.back()->get().front(); E; E = E->next()) {
		patch_jump(E->get());
	}
	loop_break_lists.erase(loop_break_lists.back());
}

void VXScriptByteCodeGenerator::set_debug_name(Vector<String> &r_names, int p_index, const String &p_name) {
	while (r_names.size() <= p_index) {
		r_names.push_back(String());
	}
	r_names.write[p_index] = p_name;
}

uint32_t VXScriptByteCodeGenerator::add_parameter(const StringName &p_name, bool p_is_optional, const VXScriptDataType &p_type) {
	function->_argument_count++;
	function->argument_types.push_back(p_type);
	if (p_is_optional) {
		function->_default_arg_count++;
	}
	return add_local(p_name, p_type);
}

uint32_t VXScriptByteCodeGenerator::add_local(const StringName &p_name, const VXScriptDataType &p_type) {
	int slot = locals.size() + VXScriptFunction::FIXED_ADDRESSES_MAX;
	SlotInfo info;
	info.type = p_type.builtin_type;
	info.can_contain_object = p_type.can_contain_object();
	locals.push_back(info);
	max_locals = MAX(max_locals, int(locals.size()));
	stack_identifiers[p_name] = slot;
	if (tracks_locals()) {
		block_identifiers[p_name] = slot;
		VXScriptFunction::LocalDebugEntry entry;
		entry.line = current_line;
		entry.pos = slot;
		entry.added = true;
		entry.identifier = p_name;
		stack_debug.push_back(entry);
	}
	return slot;
}

uint32_t VXScriptByteCodeGenerator::add_local_constant(const StringName &p_name, const Variant &p_value) {
	uint32_t index = add_or_get_constant(p_value);
	local_constants[p_name] = index;
	return index;
}

uint32_t VXScriptByteCodeGenerator::add_or_get_constant(const Variant &p_value) {
	if (const int *index = constant_map.getptr(p_value)) {
		return *index;
	}
	int index = constant_map.size();
	constant_map.insert(p_value, index);
	return index;
}

uint32_t VXScriptByteCodeGenerator::add_or_get_name(const StringName &p_name) {
	return name_map.get_position(p_name);
}

Variant::Type VXScriptByteCodeGenerator::temporary_pool_type(const VXScriptDataType &p_type) {
	if (!is_builtin(p_type)) {
		return Variant::NIL;
	}
	if (p_type.builtin_type < Variant::OBJECT || p_type.builtin_type == Variant::CALLABLE || p_type.builtin_type == Variant::SIGNAL) {
		return p_type.builtin_type;
	}
	return Variant::NIL;
}

uint32_t VXScriptByteCodeGenerator::add_temporary(const VXScriptDataType &p_type) {
	Variant::Type pool_type = temporary_pool_type(p_type);
	// Decided per reservation: a slot reused for an object after a value
	// type must be nulled on release like any other object slot.
	bool can_contain_object = p_type.can_contain_object();
	RBMap<Variant::Type, List<int>>::Element *pool_element = free_temporaries.find(pool_type);
	List<int> *pool = pool_element != nullptr ? &pool_element->value() : nullptr;
	int index;
	if (pool == nullptr || pool->is_empty()) {
		index = temporaries.size();
		SlotInfo info;
		info.type = pool_type;
		info.can_contain_object = can_contain_object;
		temporaries.push_back(info);
	} else {
		index = pool->front()->get();
		pool->erase(pool->front());
		if (pool->is_empty()) {
			free_temporaries.erase(pool_type);
		}
		temporaries.write[index].can_contain_object = can_contain_object;
	}
	used_temporaries.push_back(index);
	return index;
}

void VXScriptByteCodeGenerator::pop_temporary() {
	ERR_FAIL_COND(used_temporaries.is_empty());
	int index = used_temporaries.back()->get();
	const SlotInfo &info = temporaries[index];
	if (info.can_contain_object) {
		released_object_temporaries.insert(index);
	}
	free_temporaries[info.type].push_back(index);
	used_temporaries.erase(used_temporaries.back());
}

void VXScriptByteCodeGenerator::reset_released_temporaries() {
	if (released_object_temporaries.is_empty()) {
		return;
	}
	for (const int &index : released_object_temporaries) {
		CRASH_BAD_INDEX(index, temporaries.size());
		if (temporaries[index].can_contain_object) {
			reset_address(Address(Address::TEMPORARY, index));
		}
	}
	released_object_temporaries.clear();
}

bool VXScriptByteCodeGenerator::is_local_dirty(const Address &p_address) const {
	ERR_FAIL_COND_V(p_address.mode != Address::LOCAL_VARIABLE, false);
	return dirty_locals.has(p_address.address);
}

void VXScriptByteCodeGenerator::begin_default_arguments() {
	if (function->_default_arg_count > 0) {
		append_opcode(VXScriptFunction::OPCODE_JUMP_TO_DEFAULT_ARGUMENT);
		function->default_arguments.push_back(code.size());
	}
}

void VXScriptByteCodeGenerator::end_default_arguments() {
	function->default_arguments.reverse();
}

void VXScriptByteCodeGenerator::begin_block() {
	saved_locals_counts.push_back(locals.size());
	saved_stack_identifiers.push_back(stack_identifiers);
	if (tracks_locals()) {
		saved_block_identifiers.push_back(block_identifiers);
		block_identifiers.clear();
	}
}

void VXScriptByteCodeGenerator::end_block() {
	int count = saved_locals_counts.back()->get();
	saved_locals_counts.erase(saved_locals_counts.back());
	stack_identifiers = saved_stack_identifiers.back()->get();
	saved_stack_identifiers.erase(saved_stack_identifiers.back());
	if (!used_temporaries.is_empty()) {
		ERR_PRINT("Leaving block with non-zero temporary variables: " + itos(used_temporaries.size()));
	}
	for (int i = count; i < locals.size(); i++) {
		dirty_locals.insert(i + VXScriptFunction::FIXED_ADDRESSES_MAX);
	}
	locals.resize(count);
	if (tracks_locals()) {
		for (const KeyValuePair<StringName, int> &E : block_identifiers) {
			VXScriptFunction::LocalDebugEntry entry;
			entry.line = current_line;
			entry.pos = E.value;
			entry.added = false;
			entry.identifier = E.key;
			stack_debug.push_back(entry);
		}
		block_identifiers = saved_block_identifiers.back()->get();
		saved_block_identifiers.erase(saved_block_identifiers.back());
	}
}

// ---------------------------------------------------------------------------
// The record

void VXScriptByteCodeGenerator::write_start(VXScript *p_script, const StringName &p_function_name, bool p_static, Variant p_rpc_config, const VXScriptDataType &p_return_type) {
	function = memnew(VXScriptFunction);
	function->name = p_function_name;
	function->_script = p_script;
	function->source = p_script != nullptr ? StringName(p_script->get_script_path()) : StringName();
	function->debug_label = (String(function->source) + " - " + String(p_function_name)).utf8();
	function->debug_label_ptr = function->debug_label.size() > 0 ? function->debug_label.get_data() : "";
	function->_static = p_static;
	function->return_type = p_return_type;
	function->rpc_config = p_rpc_config;
	function->_argument_count = 0;
}

namespace {

template <typename T>
void move_table(const VXScriptByteCodeGenerator::EntryMap<T> &p_map, Vector<T> &r_table, int &r_count, const T *&r_ptr) {
	if (p_map.map.is_empty()) {
		r_count = 0;
		r_ptr = nullptr;
		return;
	}
	r_table.resize(p_map.map.size());
	T *write = r_table.ptrw();
	for (const KeyValuePair<T, int> &E : p_map.map) {
		write[E.value] = E.key;
	}
	r_count = r_table.size();
	r_ptr = r_table.ptr();
}

} // namespace

VXScriptFunction *VXScriptByteCodeGenerator::write_end() {
	if (!used_temporaries.is_empty()) {
		ERR_PRINT("Non-zero temporary variables at end of function: " + itos(used_temporaries.size()));
	}
	append_opcode(VXScriptFunction::OPCODE_END);

	for (int i = 0; i < temporaries.size(); i++) {
		int slot = i + max_locals + VXScriptFunction::FIXED_ADDRESSES_MAX;
		const SlotInfo &info = temporaries[i];
		for (int j = 0; j < info.code_positions.size(); j++) {
			code.write[info.code_positions[j]] = slot;
		}
		if (info.type != Variant::NIL) {
			function->temporary_slots.insert(slot, info.type);
		}
	}

	if (!constant_map.is_empty()) {
		function->constants.resize(constant_map.size());
		Variant *write = function->constants.ptrw();
		for (const KeyValuePair<Variant, int> &E : constant_map) {
			write[E.value] = E.key;
		}
		function->_constant_count = function->constants.size();
		function->_constants_ptr = function->constants.ptr();
	} else {
		function->_constant_count = 0;
		function->_constants_ptr = nullptr;
	}

	move_table(name_map, function->global_names, function->_global_names_count, function->_global_names_ptr);

	if (!code.is_empty()) {
		function->code = code;
		// Give the record storage of its own: the generator's copy dies with it.
		function->code.ptrw();
		function->_code_ptr = function->code.ptr();
		function->_code_size = code.size();
	}

	if (!function->default_arguments.is_empty()) {
		function->_default_arg_count = function->default_arguments.size() - 1;
		function->_default_arg_ptr = function->default_arguments.ptr();
	} else {
		function->_default_arg_count = 0;
		function->_default_arg_ptr = nullptr;
	}

	move_table(operator_func_map, function->operator_funcs, function->_operator_funcs_count, function->_operator_funcs_ptr);
	move_table(setter_map, function->setters, function->_setters_count, function->_setters_ptr);
	move_table(getter_map, function->getters, function->_getters_count, function->_getters_ptr);
	move_table(keyed_setter_map, function->keyed_setters, function->_keyed_setters_count, function->_keyed_setters_ptr);
	move_table(keyed_getter_map, function->keyed_getters, function->_keyed_getters_count, function->_keyed_getters_ptr);
	move_table(indexed_setter_map, function->indexed_setters, function->_indexed_setters_count, function->_indexed_setters_ptr);
	move_table(indexed_getter_map, function->indexed_getters, function->_indexed_getters_count, function->_indexed_getters_ptr);
	move_table(builtin_method_map, function->builtin_methods, function->_builtin_methods_count, function->_builtin_methods_ptr);
	move_table(constructor_map, function->constructors, function->_constructors_count, function->_constructors_ptr);
	move_table(utility_map, function->utilities, function->_utilities_count, function->_utilities_ptr);
	move_table(vxs_utility_map, function->vxs_utilities, function->_vxs_utilities_count, function->_vxs_utilities_ptr);
	move_table(method_bind_map, function->methods, function->_methods_count, function->_methods_ptr);
	move_table(lambda_map, function->lambdas, function->_lambdas_count, function->_lambdas_ptr);

	if (tracks_locals()) {
		function->stack_debug = stack_debug;
	}
	function->_stack_size = max_locals + temporaries.size() + VXScriptFunction::FIXED_ADDRESSES_MAX;
	function->_instruction_args_size = instr_args_max;

	function->operator_names = operator_names;
	function->setter_names = setter_names;
	function->getter_names = getter_names;
	function->builtin_methods_names = builtin_methods_names;
	function->constructors_names = constructors_names;
	function->utilities_names = utilities_names;
	function->vxs_utilities_names = vxs_utilities_names;

	function->verify_code();

	ended = true;
	return function;
}

void VXScriptByteCodeGenerator::set_signature(const String &p_signature) {
	function->signature = StringName(p_signature);
}

void VXScriptByteCodeGenerator::set_initial_line(int p_line) {
	function->_initial_line = p_line;
}

VXScriptByteCodeGenerator::~VXScriptByteCodeGenerator() {
	if (!ended && function != nullptr) {
		memdelete(function);
	}
}

// ---------------------------------------------------------------------------
// Operand helpers

Address VXScriptByteCodeGenerator::call_target(const Address &p_target, bool &r_temporary, const VXScriptDataType &p_type) {
	r_temporary = p_target.mode == Address::NIL;
	if (!r_temporary) {
		return p_target;
	}
	uint32_t index = add_temporary(p_type);
	return Address(Address::TEMPORARY, index, p_type);
}

void VXScriptByteCodeGenerator::retype_temporary_target(const Address &p_target, Variant::Type p_type) {
	if (p_target.mode == Address::TEMPORARY && p_type != Variant::NIL && temporaries[p_target.address].type != p_type) {
		write_retype(p_target, p_type);
	}
}

void VXScriptByteCodeGenerator::append_addresses(const Vector<Address> &p_addresses) {
	for (int i = 0; i < p_addresses.size(); i++) {
		append_address(p_addresses[i]);
	}
}

void VXScriptByteCodeGenerator::append_script_constant(const VXScriptDataType &p_type) {
	Variant script;
	if (p_type.script_type != nullptr) {
		script = Variant(static_cast<Object *>(p_type.script_type));
	}
	append_address(Address(Address::CONSTANT, add_or_get_constant(script)));
}

void VXScriptByteCodeGenerator::append_native_class_constant(const StringName &p_class_name) {
	Variant native;
	VXScriptLanguage *language = VXScriptLanguage::get_singleton();
	int index = language != nullptr ? language->get_global_index(p_class_name) : -1;
	if (index >= 0) {
		native = language->get_global_values()[index];
	} else {
		ERR_PRINT("Compiler bug: engine class \"" + String(p_class_name) + "\" is not a registered global.");
	}
	append_address(Address(Address::CONSTANT, add_or_get_constant(native)));
}

void VXScriptByteCodeGenerator::append_element_type(const VXScriptDataType &p_type) {
	append_script_constant(p_type);
	append(p_type.builtin_type);
	append_name(p_type.native_type);
}

void VXScriptByteCodeGenerator::append_dictionary_types(const VXScriptDataType &p_type) {
	VXScriptDataType key = p_type.get_container_element_type_or_variant(0);
	VXScriptDataType value = p_type.get_container_element_type_or_variant(1);
	append_script_constant(key);
	append_script_constant(value);
	append(key.builtin_type);
	append_name(key.native_type);
	append(value.builtin_type);
	append_name(value.native_type);
}

// ---------------------------------------------------------------------------
// Operators, type tests, logic

void VXScriptByteCodeGenerator::write_retype(const Address &p_address, Variant::Type p_type) {
	if (p_type == Variant::NIL || p_type >= Variant::VARIANT_MAX) {
		return;
	}
	append_opcode(Opcode(int(VXScriptFunction::OPCODE_RETYPE_BOOL) - int(Variant::BOOL) + int(p_type)));
	append_address(p_address);
}

namespace {

void append_generic_operator(VXScriptByteCodeGenerator &p_gen, Variant::Operator p_operator, const Address &p_left, const Address &p_right, const Address &p_target) {
	p_gen.append_opcode(VXScriptFunction::OPCODE_OPERATOR);
	p_gen.append_address(p_left);
	p_gen.append_address(p_right);
	p_gen.append_address(p_target);
	p_gen.append(p_operator);
	// Cache words the machine fills: type pair, result type, evaluator.
	for (int i = 0; i < 2 + VXScriptFunction::OPERATOR_FUNC_WORDS; i++) {
		p_gen.append(0);
	}
}

} // namespace

void VXScriptByteCodeGenerator::write_unary_operator(const Address &p_target, Variant::Operator p_operator, const Address &p_left_operand) {
	Address nil(Address::NIL);
	if (is_builtin(p_left_operand.type)) {
		Variant::ValidatedOperatorEvaluator evaluator = Variant::get_validated_operator_evaluator(p_operator, p_left_operand.type.builtin_type, Variant::NIL);
		if (evaluator != nullptr) {
			append_opcode(VXScriptFunction::OPCODE_OPERATOR_VALIDATED);
			append_address(p_left_operand);
			append_address(nil);
			append_address(p_target);
			int index = get_operation_pos(evaluator);
			append(index);
			set_debug_name(operator_names, index, Variant::get_operator_name(p_operator));
			return;
		}
	}
	append_generic_operator(*this, p_operator, p_left_operand, nil, p_target);
}

void VXScriptByteCodeGenerator::write_binary_operator(const Address &p_target, Variant::Operator p_operator, const Address &p_left_operand, const Address &p_right_operand) {
	if (is_builtin(p_left_operand.type) && is_builtin(p_right_operand.type) && !integer_division_stays_generic(p_operator, p_left_operand.type.builtin_type, p_right_operand.type.builtin_type)) {
		Variant::Type left = p_left_operand.type.builtin_type;
		Variant::Type right = p_right_operand.type.builtin_type;
		Variant::ValidatedOperatorEvaluator evaluator = Variant::get_validated_operator_evaluator(p_operator, left, right);
		if (evaluator != nullptr) {
			if (p_target.mode == Address::TEMPORARY) {
				Variant::Type result = Variant::get_operator_return_type(p_operator, left, right);
				if (temporaries[p_target.address].type != result) {
					write_retype(p_target, result);
				}
			}
			append_opcode(VXScriptFunction::OPCODE_OPERATOR_VALIDATED);
			append_address(p_left_operand);
			append_address(p_right_operand);
			append_address(p_target);
			int index = get_operation_pos(evaluator);
			append(index);
			set_debug_name(operator_names, index, Variant::get_operator_name(p_operator));
			return;
		}
	}
	append_generic_operator(*this, p_operator, p_left_operand, p_right_operand, p_target);
}

void VXScriptByteCodeGenerator::write_type_test(const Address &p_target, const Address &p_source, const VXScriptDataType &p_type) {
	switch (p_type.kind) {
		case VXScriptDataType::BUILTIN:
			if (is_typed_container(p_type, Variant::ARRAY)) {
				append_opcode(VXScriptFunction::OPCODE_TYPE_TEST_ARRAY);
				append_address(p_target);
				append_address(p_source);
				append_element_type(p_type.container_element_types[0]);
			} else if (is_typed_container(p_type, Variant::DICTIONARY)) {
				append_opcode(VXScriptFunction::OPCODE_TYPE_TEST_DICTIONARY);
				append_address(p_target);
				append_address(p_source);
				append_dictionary_types(p_type);
			} else {
				append_opcode(VXScriptFunction::OPCODE_TYPE_TEST_BUILTIN);
				append_address(p_target);
				append_address(p_source);
				append(p_type.builtin_type);
			}
			return;
		case VXScriptDataType::NATIVE:
			append_opcode(VXScriptFunction::OPCODE_TYPE_TEST_NATIVE);
			append_address(p_target);
			append_address(p_source);
			append_name(p_type.native_type);
			return;
		case VXScriptDataType::SCRIPT:
		case VXScriptDataType::VXSCRIPT:
			append_opcode(VXScriptFunction::OPCODE_TYPE_TEST_SCRIPT);
			append_address(p_target);
			append_address(p_source);
			append_script_constant(p_type);
			return;
		default:
			ERR_PRINT("Compiler bug: unresolved type in type test.");
			append_opcode(VXScriptFunction::OPCODE_ASSIGN_FALSE);
			append_address(p_target);
			return;
	}
}

namespace {

void append_forward_jump(VXScriptByteCodeGenerator &p_gen, Opcode p_opcode, const Address *p_condition, List<int> &r_positions) {
	p_gen.append_opcode(p_opcode);
	if (p_condition != nullptr) {
		p_gen.append_address(*p_condition);
	}
	r_positions.push_back(p_gen.code.size());
	p_gen.append(0);
}

void write_end_logic(VXScriptByteCodeGenerator &p_gen, const Address &p_target, Opcode p_short_result, Opcode p_full_result) {
	p_gen.append_opcode(p_full_result);
	p_gen.append_address(p_target);
	p_gen.append_opcode(VXScriptFunction::OPCODE_JUMP);
	// Over the two-word assignment below.
	p_gen.append(p_gen.code.size() + 3);
	p_gen.patch_jump(p_gen.logic_jump_positions_left.back()->get());
	p_gen.logic_jump_positions_left.erase(p_gen.logic_jump_positions_left.back());
	p_gen.patch_jump(p_gen.logic_jump_positions_right.back()->get());
	p_gen.logic_jump_positions_right.erase(p_gen.logic_jump_positions_right.back());
	p_gen.append_opcode(p_short_result);
	p_gen.append_address(p_target);
}

} // namespace

void VXScriptByteCodeGenerator::write_and_left_operand(const Address &p_left_operand) {
	append_forward_jump(*this, VXScriptFunction::OPCODE_JUMP_IF_NOT, &p_left_operand, logic_jump_positions_left);
}

void VXScriptByteCodeGenerator::write_and_right_operand(const Address &p_right_operand) {
	append_forward_jump(*this, VXScriptFunction::OPCODE_JUMP_IF_NOT, &p_right_operand, logic_jump_positions_right);
}

void VXScriptByteCodeGenerator::write_end_and(const Address &p_target) {
	write_end_logic(*this, p_target, VXScriptFunction::OPCODE_ASSIGN_FALSE, VXScriptFunction::OPCODE_ASSIGN_TRUE);
}

void VXScriptByteCodeGenerator::write_or_left_operand(const Address &p_left_operand) {
	append_forward_jump(*this, VXScriptFunction::OPCODE_JUMP_IF, &p_left_operand, logic_jump_positions_left);
}

void VXScriptByteCodeGenerator::write_or_right_operand(const Address &p_right_operand) {
	append_forward_jump(*this, VXScriptFunction::OPCODE_JUMP_IF, &p_right_operand, logic_jump_positions_right);
}

void VXScriptByteCodeGenerator::write_end_or(const Address &p_target) {
	write_end_logic(*this, p_target, VXScriptFunction::OPCODE_ASSIGN_TRUE, VXScriptFunction::OPCODE_ASSIGN_FALSE);
}

void VXScriptByteCodeGenerator::begin_ternary(const Address &p_target) {
	ternary_results.push_back(p_target);
}

void VXScriptByteCodeGenerator::write_ternary_condition(const Address &p_condition) {
	append_forward_jump(*this, VXScriptFunction::OPCODE_JUMP_IF_NOT, &p_condition, ternary_fail_jumps);
}

void VXScriptByteCodeGenerator::write_ternary_true_expr(const Address &p_expr) {
	append_opcode(VXScriptFunction::OPCODE_ASSIGN);
	append_address(ternary_results.back()->get());
	append_address(p_expr);
	append_forward_jump(*this, VXScriptFunction::OPCODE_JUMP, nullptr, ternary_skip_jumps);
	patch_and_pop(ternary_fail_jumps);
}

void VXScriptByteCodeGenerator::write_ternary_false_expr(const Address &p_expr) {
	append_opcode(VXScriptFunction::OPCODE_ASSIGN);
	append_address(ternary_results.back()->get());
	append_address(p_expr);
}

void VXScriptByteCodeGenerator::write_end_ternary() {
	patch_and_pop(ternary_skip_jumps);
	ternary_results.erase(ternary_results.back());
}

// ---------------------------------------------------------------------------
// Element, property and member access

void VXScriptByteCodeGenerator::write_set(const Address &p_target, const Address &p_index, const Address &p_source) {
	if (is_builtin(p_target.type)) {
		Variant::Type target_type = p_target.type.builtin_type;
		Variant::ValidatedIndexedSetter indexed = Variant::get_member_validated_indexed_setter(target_type);
		Variant::Type element_type = Variant::get_indexed_element_type(target_type);
		if (is_builtin(p_index.type) && p_index.type.builtin_type == Variant::INT && indexed != nullptr && is_builtin(p_source.type) && element_type != Variant::NIL && p_source.type.builtin_type == element_type) {
			append_opcode(VXScriptFunction::OPCODE_SET_INDEXED_VALIDATED);
			append_address(p_target);
			append_address(p_index);
			append_address(p_source);
			append(get_indexed_setter_pos(indexed));
			return;
		}
		Variant::ValidatedKeyedSetter keyed = Variant::get_member_validated_keyed_setter(target_type);
		if (keyed != nullptr) {
			append_opcode(VXScriptFunction::OPCODE_SET_KEYED_VALIDATED);
			append_address(p_target);
			append_address(p_index);
			append_address(p_source);
			append(get_keyed_setter_pos(keyed));
			return;
		}
	}
	append_opcode(VXScriptFunction::OPCODE_SET_KEYED);
	append_address(p_target);
	append_address(p_index);
	append_address(p_source);
}

void VXScriptByteCodeGenerator::write_get(const Address &p_target, const Address &p_index, const Address &p_source) {
	if (is_builtin(p_source.type)) {
		Variant::Type source_type = p_source.type.builtin_type;
		Variant::ValidatedIndexedGetter indexed = Variant::get_member_validated_indexed_getter(source_type);
		if (is_builtin(p_index.type) && p_index.type.builtin_type == Variant::INT && indexed != nullptr) {
			append_opcode(VXScriptFunction::OPCODE_GET_INDEXED_VALIDATED);
			append_address(p_source);
			append_address(p_index);
			append_address(p_target);
			append(get_indexed_getter_pos(indexed));
			return;
		}
		Variant::ValidatedKeyedGetter keyed = Variant::get_member_validated_keyed_getter(source_type);
		if (keyed != nullptr) {
			append_opcode(VXScriptFunction::OPCODE_GET_KEYED_VALIDATED);
			append_address(p_source);
			append_address(p_index);
			append_address(p_target);
			append(get_keyed_getter_pos(keyed));
			return;
		}
	}
	append_opcode(VXScriptFunction::OPCODE_GET_KEYED);
	append_address(p_source);
	append_address(p_index);
	append_address(p_target);
}

void VXScriptByteCodeGenerator::write_set_named(const Address &p_target, const StringName &p_name, const Address &p_source) {
	if (is_builtin(p_target.type) && is_builtin(p_source.type)) {
		Variant::ValidatedSetter setter = Variant::get_member_validated_setter(p_target.type.builtin_type, p_name);
		Variant::Type member_type = Variant::get_member_type(p_target.type.builtin_type, p_name);
		if (setter != nullptr && member_type != Variant::NIL && p_source.type.builtin_type == member_type) {
			append_opcode(VXScriptFunction::OPCODE_SET_NAMED_VALIDATED);
			append_address(p_target);
			append_address(p_source);
			int index = get_setter_pos(setter);
			append(index);
			set_debug_name(setter_names, index, p_name);
			return;
		}
	}
	append_opcode(VXScriptFunction::OPCODE_SET_NAMED);
	append_address(p_target);
	append_address(p_source);
	append_name(p_name);
}

void VXScriptByteCodeGenerator::write_get_named(const Address &p_target, const StringName &p_name, const Address &p_source) {
	if (is_builtin(p_source.type)) {
		Variant::ValidatedGetter getter = Variant::get_member_validated_getter(p_source.type.builtin_type, p_name);
		if (getter != nullptr) {
			append_opcode(VXScriptFunction::OPCODE_GET_NAMED_VALIDATED);
			append_address(p_source);
			append_address(p_target);
			int index = get_getter_pos(getter);
			append(index);
			set_debug_name(getter_names, index, p_name);
			return;
		}
	}
	append_opcode(VXScriptFunction::OPCODE_GET_NAMED);
	append_address(p_source);
	append_address(p_target);
	append_name(p_name);
}

void VXScriptByteCodeGenerator::write_set_member(const Address &p_value, const StringName &p_name) {
	append_opcode(VXScriptFunction::OPCODE_SET_MEMBER);
	append_address(p_value);
	append_name(p_name);
}

void VXScriptByteCodeGenerator::write_get_member(const Address &p_target, const StringName &p_name) {
	append_opcode(VXScriptFunction::OPCODE_GET_MEMBER);
	append_address(p_target);
	append_name(p_name);
}

void VXScriptByteCodeGenerator::write_set_static_variable(const Address &p_value, const Address &p_class, int p_index) {
	append_opcode(VXScriptFunction::OPCODE_SET_STATIC_VARIABLE);
	append_address(p_value);
	append_address(p_class);
	append(p_index);
}

void VXScriptByteCodeGenerator::write_get_static_variable(const Address &p_target, const Address &p_class, int p_index) {
	append_opcode(VXScriptFunction::OPCODE_GET_STATIC_VARIABLE);
	append_address(p_target);
	append_address(p_class);
	append(p_index);
}

// ---------------------------------------------------------------------------
// Assignments, casts, globals

void VXScriptByteCodeGenerator::write_typed_container_assign(VXScriptFunction::Opcode p_array_opcode, const Address &p_target, const Address &p_source) {
	// p_array_opcode is the array form; the dictionary form follows it.
	if (is_typed_container(p_target.type, Variant::ARRAY)) {
		append_opcode(p_array_opcode);
		append_address(p_target);
		append_address(p_source);
		append_element_type(p_target.type.container_element_types[0]);
	} else {
		append_opcode(Opcode(p_array_opcode + 1));
		append_address(p_target);
		append_address(p_source);
		append_dictionary_types(p_target.type);
	}
}

void VXScriptByteCodeGenerator::write_assign(const Address &p_target, const Address &p_source) {
	if (is_typed_container(p_target.type, Variant::ARRAY) || is_typed_container(p_target.type, Variant::DICTIONARY)) {
		write_typed_container_assign(VXScriptFunction::OPCODE_ASSIGN_TYPED_ARRAY, p_target, p_source);
	} else if (is_builtin(p_target.type) && is_builtin(p_source.type) && p_target.type.builtin_type != p_source.type.builtin_type) {
		append_opcode(VXScriptFunction::OPCODE_ASSIGN_TYPED_BUILTIN);
		append_address(p_target);
		append_address(p_source);
		append(p_target.type.builtin_type);
	} else {
		append_opcode(VXScriptFunction::OPCODE_ASSIGN);
		append_address(p_target);
		append_address(p_source);
	}
}

void VXScriptByteCodeGenerator::write_assign_with_conversion(const Address &p_target, const Address &p_source) {
	switch (p_target.type.kind) {
		case VXScriptDataType::BUILTIN:
			if (is_typed_container(p_target.type, Variant::ARRAY) || is_typed_container(p_target.type, Variant::DICTIONARY)) {
				write_typed_container_assign(VXScriptFunction::OPCODE_ASSIGN_TYPED_ARRAY, p_target, p_source);
			} else {
				append_opcode(VXScriptFunction::OPCODE_ASSIGN_TYPED_BUILTIN);
				append_address(p_target);
				append_address(p_source);
				append(p_target.type.builtin_type);
			}
			return;
		case VXScriptDataType::NATIVE:
			append_opcode(VXScriptFunction::OPCODE_ASSIGN_TYPED_NATIVE);
			append_address(p_target);
			append_address(p_source);
			append_native_class_constant(p_target.type.native_type);
			return;
		case VXScriptDataType::SCRIPT:
		case VXScriptDataType::VXSCRIPT:
			append_opcode(VXScriptFunction::OPCODE_ASSIGN_TYPED_SCRIPT);
			append_address(p_target);
			append_address(p_source);
			append_script_constant(p_target.type);
			return;
		default:
			ERR_PRINT("Compiler bug: unresolved assign.");
			append_opcode(VXScriptFunction::OPCODE_ASSIGN);
			append_address(p_target);
			append_address(p_source);
			return;
	}
}

void VXScriptByteCodeGenerator::write_assign_null(const Address &p_target) {
	append_opcode(VXScriptFunction::OPCODE_ASSIGN_NULL);
	append_address(p_target);
}

void VXScriptByteCodeGenerator::write_assign_true(const Address &p_target) {
	append_opcode(VXScriptFunction::OPCODE_ASSIGN_TRUE);
	append_address(p_target);
}

void VXScriptByteCodeGenerator::write_assign_false(const Address &p_target) {
	append_opcode(VXScriptFunction::OPCODE_ASSIGN_FALSE);
	append_address(p_target);
}

void VXScriptByteCodeGenerator::write_assign_default_parameter(const Address &p_dst, const Address &p_src, bool p_use_conversion) {
	if (p_use_conversion) {
		write_assign_with_conversion(p_dst, p_src);
	} else {
		write_assign(p_dst, p_src);
	}
	function->default_arguments.push_back(code.size());
}

void VXScriptByteCodeGenerator::write_store_global(const Address &p_dst, int p_global_index) {
	append_opcode(VXScriptFunction::OPCODE_STORE_GLOBAL);
	append_address(p_dst);
	append(p_global_index);
}

void VXScriptByteCodeGenerator::write_store_named_global(const Address &p_dst, const StringName &p_global) {
	append_opcode(VXScriptFunction::OPCODE_STORE_NAMED_GLOBAL);
	append_address(p_dst);
	append_name(p_global);
}

void VXScriptByteCodeGenerator::write_cast(const Address &p_target, const Address &p_source, const VXScriptDataType &p_type) {
	switch (p_type.kind) {
		case VXScriptDataType::BUILTIN:
			append_opcode(VXScriptFunction::OPCODE_CAST_TO_BUILTIN);
			append_address(p_source);
			append_address(p_target);
			append(p_type.builtin_type);
			return;
		case VXScriptDataType::NATIVE:
			append_opcode(VXScriptFunction::OPCODE_CAST_TO_NATIVE);
			append_address(p_source);
			append_address(p_target);
			append_native_class_constant(p_type.native_type);
			return;
		case VXScriptDataType::SCRIPT:
		case VXScriptDataType::VXSCRIPT:
			append_opcode(VXScriptFunction::OPCODE_CAST_TO_SCRIPT);
			append_address(p_source);
			append_address(p_target);
			append_script_constant(p_type);
			return;
		default:
			return;
	}
}

void VXScriptByteCodeGenerator::reset_address(const Address &p_address) {
	if (p_address.mode == Address::LOCAL_VARIABLE) {
		dirty_locals.erase(p_address.address);
	}
	const VXScriptDataType &type = p_address.type;
	if (!is_builtin(type)) {
		write_assign_null(p_address);
		return;
	}
	switch (type.builtin_type) {
		case Variant::NIL:
		case Variant::OBJECT:
			write_assign_null(p_address);
			return;
		case Variant::BOOL:
			write_assign_false(p_address);
			return;
		case Variant::DICTIONARY:
			if (type.has_container_element_types()) {
				write_construct_typed_dictionary(p_address, type.get_container_element_type_or_variant(0), type.get_container_element_type_or_variant(1), Vector<Address>());
			} else {
				write_construct(p_address, Variant::DICTIONARY, Vector<Address>());
			}
			return;
		case Variant::ARRAY:
			if (type.has_container_element_types()) {
				write_construct_typed_array(p_address, type.container_element_types[0], Vector<Address>());
			} else {
				write_construct(p_address, Variant::ARRAY, Vector<Address>());
			}
			return;
		default:
			write_construct(p_address, type.builtin_type, Vector<Address>());
			return;
	}
}

// ---------------------------------------------------------------------------
// Calls, lambdas, constructions, await

namespace {

// Arguments, base (when given), target, argument count, then the tail word.
void write_counted_call(VXScriptByteCodeGenerator &p_gen, Opcode p_opcode, const Vector<Address> &p_arguments, const Address *p_base, const Address &p_target, int p_tail) {
	int fixed = p_base != nullptr ? 2 : 1;
	p_gen.append_opcode_and_argcount(p_opcode, p_arguments.size() + fixed);
	p_gen.append_addresses(p_arguments);
	if (p_base != nullptr) {
		p_gen.append_address(*p_base);
	}
	p_gen.append_address(p_target);
	p_gen.append(p_arguments.size());
	p_gen.append(p_tail);
}

} // namespace

void VXScriptByteCodeGenerator::write_call(const Address &p_target, const Address &p_base, const StringName &p_function_name, const Vector<Address> &p_arguments) {
	bool temporary = false;
	Address target = call_target(p_target, temporary);
	Opcode opcode = p_target.mode == Address::NIL ? VXScriptFunction::OPCODE_CALL : VXScriptFunction::OPCODE_CALL_RETURN;
	write_counted_call(*this, opcode, p_arguments, &p_base, target, add_or_get_name(p_function_name));
	if (temporary) {
		pop_temporary();
	}
}

void VXScriptByteCodeGenerator::write_super_call(const Address &p_target, const StringName &p_function_name, const Vector<Address> &p_arguments) {
	bool temporary = false;
	Address target = call_target(p_target, temporary);
	write_counted_call(*this, VXScriptFunction::OPCODE_CALL_SUPER, p_arguments, nullptr, target, add_or_get_name(p_function_name));
	if (temporary) {
		pop_temporary();
	}
}

void VXScriptByteCodeGenerator::write_call_async(const Address &p_target, const Address &p_base, const StringName &p_function_name, const Vector<Address> &p_arguments) {
	bool temporary = false;
	Address target = call_target(p_target, temporary);
	write_counted_call(*this, VXScriptFunction::OPCODE_CALL_ASYNC, p_arguments, &p_base, target, add_or_get_name(p_function_name));
	if (temporary) {
		pop_temporary();
	}
}

void VXScriptByteCodeGenerator::write_call_utility(const Address &p_target, const StringName &p_function, const Vector<Address> &p_arguments) {
	Variant::ValidatedUtilityFunction utility = Variant::get_validated_utility_function(p_function);
	bool validated = utility != nullptr && !Variant::is_utility_function_vararg(p_function) && Variant::get_utility_function_argument_count(p_function) == p_arguments.size() && arguments_match(p_arguments, [&](int i) { return Variant::get_utility_function_argument_type(p_function, i); });
	bool temporary = false;
	if (validated) {
		Variant::Type return_type = Variant::has_utility_function_return_value(p_function) ? Variant::get_utility_function_return_type(p_function) : Variant::NIL;
		Address target = call_target(p_target, temporary, builtin_data_type(return_type));
		retype_temporary_target(target, return_type);
		int index = get_utility_pos(utility);
		write_counted_call(*this, VXScriptFunction::OPCODE_CALL_UTILITY_VALIDATED, p_arguments, nullptr, target, index);
		set_debug_name(utilities_names, index, p_function);
	} else {
		Address target = call_target(p_target, temporary);
		write_counted_call(*this, VXScriptFunction::OPCODE_CALL_UTILITY, p_arguments, nullptr, target, add_or_get_name(p_function));
	}
	if (temporary) {
		pop_temporary();
	}
}

void VXScriptByteCodeGenerator::write_call_vxscript_utility(const Address &p_target, const StringName &p_function, const Vector<Address> &p_arguments) {
	bool temporary = false;
	Address target = call_target(p_target, temporary);
	int index = get_vxs_utility_pos(VXScriptUtilityFunctions::get_function(p_function));
	write_counted_call(*this, VXScriptFunction::OPCODE_CALL_VXSCRIPT_UTILITY, p_arguments, nullptr, target, index);
	// Always filled: the machine's error texts name the function from it.
	set_debug_name(vxs_utilities_names, index, p_function);
	if (temporary) {
		pop_temporary();
	}
}

namespace {

Variant::ValidatedBuiltInMethod validated_builtin_method(Variant::Type p_type, const StringName &p_method, const Vector<Address> &p_arguments) {
	Variant::ValidatedBuiltInMethod method = Variant::get_validated_builtin_method(p_type, p_method);
	if (method == nullptr || Variant::is_builtin_method_vararg(p_type, p_method) || Variant::get_builtin_method_argument_count(p_type, p_method) != p_arguments.size()) {
		return nullptr;
	}
	if (!arguments_match(p_arguments, [&](int i) { return Variant::get_builtin_method_argument_type(p_type, p_method, i); })) {
		return nullptr;
	}
	return method;
}

} // namespace

void VXScriptByteCodeGenerator::write_call_builtin_type(const Address &p_target, const Address &p_base, Variant::Type p_type, const StringName &p_method, const Vector<Address> &p_arguments) {
	Variant::ValidatedBuiltInMethod method = validated_builtin_method(p_type, p_method, p_arguments);
	if (method == nullptr) {
		write_call(p_target, p_base, p_method, p_arguments);
		return;
	}
	Variant::Type return_type = Variant::get_builtin_method_return_type(p_type, p_method);
	bool temporary = false;
	Address target = call_target(p_target, temporary, builtin_data_type(return_type));
	retype_temporary_target(target, return_type);
	int index = get_builtin_method_pos(method);
	write_counted_call(*this, VXScriptFunction::OPCODE_CALL_BUILTIN_TYPE_VALIDATED, p_arguments, &p_base, target, index);
	set_debug_name(builtin_methods_names, index, p_method);
	if (temporary) {
		pop_temporary();
	}
}

void VXScriptByteCodeGenerator::write_call_builtin_type_static(const Address &p_target, Variant::Type p_type, const StringName &p_method, const Vector<Address> &p_arguments) {
	Variant::ValidatedBuiltInMethod method = validated_builtin_method(p_type, p_method, p_arguments);
	bool temporary = false;
	if (method != nullptr) {
		Variant::Type return_type = Variant::get_builtin_method_return_type(p_type, p_method);
		Address target = call_target(p_target, temporary, builtin_data_type(return_type));
		retype_temporary_target(target, return_type);
		int index = get_builtin_method_pos(method);
		Address nil(Address::NIL);
		write_counted_call(*this, VXScriptFunction::OPCODE_CALL_BUILTIN_TYPE_VALIDATED, p_arguments, &nil, target, index);
		set_debug_name(builtin_methods_names, index, p_method);
	} else {
		Address target = call_target(p_target, temporary);
		append_opcode_and_argcount(VXScriptFunction::OPCODE_CALL_BUILTIN_STATIC, p_arguments.size() + 1);
		append_addresses(p_arguments);
		append_address(target);
		append(p_type);
		append_name(p_method);
		append(p_arguments.size());
	}
	if (temporary) {
		pop_temporary();
	}
}

void VXScriptByteCodeGenerator::write_call_native_static(const Address &p_target, const StringName &p_class, const StringName &p_method, const Vector<Address> &p_arguments) {
	MethodBind *method = ClassDB::get_method(p_class, p_method);
	bool temporary = false;
	Address target = call_target(p_target, temporary);
	append_opcode_and_argcount(VXScriptFunction::OPCODE_CALL_NATIVE_STATIC, p_arguments.size() + 1);
	append_addresses(p_arguments);
	append_address(target);
	append(get_method_bind_pos(method));
	append(p_arguments.size());
	if (temporary) {
		pop_temporary();
	}
}

namespace {

Variant::Type method_return_type(MethodBind *p_method) {
	return p_method->has_return() ? p_method->get_return_info().type : Variant::NIL;
}

} // namespace

void VXScriptByteCodeGenerator::write_call_native_static_validated(const Address &p_target, MethodBind *p_method, const Vector<Address> &p_arguments) {
	Variant::Type return_type = method_return_type(p_method);
	bool temporary = false;
	Address target = call_target(p_target, temporary, builtin_data_type(return_type));
	retype_temporary_target(target, return_type);
	Opcode opcode = p_method->has_return() ? VXScriptFunction::OPCODE_CALL_NATIVE_STATIC_VALIDATED_RETURN : VXScriptFunction::OPCODE_CALL_NATIVE_STATIC_VALIDATED_NO_RETURN;
	write_counted_call(*this, opcode, p_arguments, nullptr, target, get_method_bind_pos(p_method));
	if (temporary) {
		pop_temporary();
	}
}

void VXScriptByteCodeGenerator::write_call_method_bind(const Address &p_target, const Address &p_base, MethodBind *p_method, const Vector<Address> &p_arguments) {
	bool temporary = false;
	Address target = call_target(p_target, temporary);
	Opcode opcode = p_target.mode == Address::NIL ? VXScriptFunction::OPCODE_CALL_METHOD_BIND : VXScriptFunction::OPCODE_CALL_METHOD_BIND_RETURN;
	write_counted_call(*this, opcode, p_arguments, &p_base, target, get_method_bind_pos(p_method));
	if (temporary) {
		pop_temporary();
	}
}

void VXScriptByteCodeGenerator::write_call_method_bind_validated(const Address &p_target, const Address &p_base, MethodBind *p_method, const Vector<Address> &p_arguments) {
	Variant::Type return_type = method_return_type(p_method);
	bool temporary = false;
	Address target = call_target(p_target, temporary, builtin_data_type(return_type));
	retype_temporary_target(target, return_type);
	Opcode opcode = p_method->has_return() ? VXScriptFunction::OPCODE_CALL_METHOD_BIND_VALIDATED_RETURN : VXScriptFunction::OPCODE_CALL_METHOD_BIND_VALIDATED_NO_RETURN;
	write_counted_call(*this, opcode, p_arguments, &p_base, target, get_method_bind_pos(p_method));
	if (temporary) {
		pop_temporary();
	}
}

void VXScriptByteCodeGenerator::write_call_self(const Address &p_target, const StringName &p_function_name, const Vector<Address> &p_arguments) {
	write_call(p_target, Address(Address::SELF), p_function_name, p_arguments);
}

void VXScriptByteCodeGenerator::write_call_self_async(const Address &p_target, const StringName &p_function_name, const Vector<Address> &p_arguments) {
	write_call_async(p_target, Address(Address::SELF), p_function_name, p_arguments);
}

void VXScriptByteCodeGenerator::write_call_method(const Address &p_target, const Address &p_base, const StringName &p_method, const Vector<Address> &p_arguments) {
	write_call(p_target, p_base, p_method, p_arguments);
}

void VXScriptByteCodeGenerator::write_lambda(const Address &p_target, VXScriptFunction *p_function, const Vector<Address> &p_captures, bool p_use_self) {
	bool temporary = false;
	Address target = call_target(p_target, temporary);
	Opcode opcode = p_use_self ? VXScriptFunction::OPCODE_CREATE_SELF_LAMBDA : VXScriptFunction::OPCODE_CREATE_LAMBDA;
	write_counted_call(*this, opcode, p_captures, nullptr, target, get_lambda_function_pos(p_function));
	if (temporary) {
		pop_temporary();
	}
}

void VXScriptByteCodeGenerator::write_construct(const Address &p_target, Variant::Type p_type, const Vector<Address> &p_arguments) {
	bool all_builtin = true;
	for (int i = 0; i < p_arguments.size(); i++) {
		all_builtin = all_builtin && is_builtin(p_arguments[i].type);
	}
	bool temporary = false;
	Address target = call_target(p_target, temporary);
	Variant::ValidatedConstructor constructor = nullptr;
	if (all_builtin) {
		int count = Variant::get_constructor_count(p_type);
		for (int i = 0; i < count && constructor == nullptr; i++) {
			if (Variant::get_constructor_argument_count(p_type, i) != p_arguments.size()) {
				continue;
			}
			bool types_match = true;
			for (int j = 0; j < p_arguments.size() && types_match; j++) {
				types_match = Variant::get_constructor_argument_type(p_type, i, j) == p_arguments[j].type.builtin_type;
			}
			if (types_match) {
				constructor = Variant::get_validated_constructor(p_type, i);
			}
		}
	}
	if (constructor != nullptr) {
		int index = get_constructor_pos(constructor);
		write_counted_call(*this, VXScriptFunction::OPCODE_CONSTRUCT_VALIDATED, p_arguments, nullptr, target, index);
		set_debug_name(constructors_names, index, Variant::get_type_name(p_type));
	} else {
		write_counted_call(*this, VXScriptFunction::OPCODE_CONSTRUCT, p_arguments, nullptr, target, p_type);
	}
	if (temporary) {
		pop_temporary();
	}
}

void VXScriptByteCodeGenerator::write_construct_array(const Address &p_target, const Vector<Address> &p_arguments) {
	bool temporary = false;
	Address target = call_target(p_target, temporary);
	append_opcode_and_argcount(VXScriptFunction::OPCODE_CONSTRUCT_ARRAY, p_arguments.size() + 1);
	append_addresses(p_arguments);
	append_address(target);
	append(p_arguments.size());
	if (temporary) {
		pop_temporary();
	}
}

void VXScriptByteCodeGenerator::write_construct_typed_array(const Address &p_target, const VXScriptDataType &p_element_type, const Vector<Address> &p_arguments) {
	bool temporary = false;
	Address target = call_target(p_target, temporary);
	append_opcode_and_argcount(VXScriptFunction::OPCODE_CONSTRUCT_TYPED_ARRAY, p_arguments.size() + 2);
	append_addresses(p_arguments);
	append_address(target);
	append_script_constant(p_element_type);
	append(p_arguments.size());
	append(p_element_type.builtin_type);
	append_name(p_element_type.native_type);
	if (temporary) {
		pop_temporary();
	}
}

void VXScriptByteCodeGenerator::write_construct_dictionary(const Address &p_target, const Vector<Address> &p_arguments) {
	bool temporary = false;
	Address target = call_target(p_target, temporary);
	append_opcode_and_argcount(VXScriptFunction::OPCODE_CONSTRUCT_DICTIONARY, p_arguments.size() + 1);
	append_addresses(p_arguments);
	append_address(target);
	append(p_arguments.size() / 2);
	if (temporary) {
		pop_temporary();
	}
}

void VXScriptByteCodeGenerator::write_construct_typed_dictionary(const Address &p_target, const VXScriptDataType &p_key_type, const VXScriptDataType &p_value_type, const Vector<Address> &p_arguments) {
	bool temporary = false;
	Address target = call_target(p_target, temporary);
	append_opcode_and_argcount(VXScriptFunction::OPCODE_CONSTRUCT_TYPED_DICTIONARY, p_arguments.size() + 3);
	append_addresses(p_arguments);
	append_address(target);
	append_script_constant(p_key_type);
	append_script_constant(p_value_type);
	append(p_arguments.size() / 2);
	append(p_key_type.builtin_type);
	append_name(p_key_type.native_type);
	append(p_value_type.builtin_type);
	append_name(p_value_type.native_type);
	if (temporary) {
		pop_temporary();
	}
}

void VXScriptByteCodeGenerator::write_await(const Address &p_target, const Address &p_operand) {
	append_opcode(VXScriptFunction::OPCODE_AWAIT);
	append_address(p_operand);
	append_opcode(VXScriptFunction::OPCODE_AWAIT_RESUME);
	append_address(p_target);
}

// ---------------------------------------------------------------------------
// Control flow

void VXScriptByteCodeGenerator::write_if(const Address &p_condition) {
	append_forward_jump(*this, VXScriptFunction::OPCODE_JUMP_IF_NOT, &p_condition, if_jump_positions);
}

void VXScriptByteCodeGenerator::write_else() {
	append_opcode(VXScriptFunction::OPCODE_JUMP);
	int else_jump = code.size();
	append(0);
	patch_and_pop(if_jump_positions);
	if_jump_positions.push_back(else_jump);
}

void VXScriptByteCodeGenerator::write_endif() {
	patch_and_pop(if_jump_positions);
}

void VXScriptByteCodeGenerator::write_jump_if_shared(const Address &p_value) {
	append_forward_jump(*this, VXScriptFunction::OPCODE_JUMP_IF_SHARED, &p_value, if_jump_positions);
}

void VXScriptByteCodeGenerator::write_end_jump_if_shared() {
	patch_and_pop(if_jump_positions);
}

void VXScriptByteCodeGenerator::begin_for(const VXScriptDataType &p_iterator_type, const VXScriptDataType &p_list_type, bool p_is_range) {
	for_counter_addresses.push_back(Address(Address::LOCAL_VARIABLE, add_local("@counter_pos", p_iterator_type), p_iterator_type));
	if (p_is_range) {
		VXScriptDataType int_type = builtin_data_type(Variant::INT);
		for_range_from_addresses.push_back(Address(Address::LOCAL_VARIABLE, add_local("@range_from", int_type), int_type));
		for_range_to_addresses.push_back(Address(Address::LOCAL_VARIABLE, add_local("@range_to", int_type), int_type));
		for_range_step_addresses.push_back(Address(Address::LOCAL_VARIABLE, add_local("@range_step", int_type), int_type));
	} else {
		for_container_addresses.push_back(Address(Address::LOCAL_VARIABLE, add_local("@container_pos", p_list_type), p_list_type));
	}
}

void VXScriptByteCodeGenerator::write_for_list_assignment(const Address &p_list) {
	append_opcode(VXScriptFunction::OPCODE_ASSIGN);
	append_address(for_container_addresses.back()->get());
	append_address(p_list);
}

void VXScriptByteCodeGenerator::write_for_range_assignment(const Address &p_from, const Address &p_to, const Address &p_step) {
	const Address *values[3] = { &p_from, &p_to, &p_step };
	const Address *locals_of_range[3] = { &for_range_from_addresses.back()->get(), &for_range_to_addresses.back()->get(), &for_range_step_addresses.back()->get() };
	for (int i = 0; i < 3; i++) {
		if (values[i]->type == locals_of_range[i]->type) {
			write_assign(*locals_of_range[i], *values[i]);
		} else {
			write_assign_with_conversion(*locals_of_range[i], *values[i]);
		}
	}
}

void VXScriptByteCodeGenerator::write_for(const Address &p_variable, bool p_use_conversion, bool p_is_range) {
	loop_break_lists.push_back(List<int>());
	const Address &counter = for_counter_addresses.back()->get();
	Address iterator = p_variable;
	if (p_use_conversion) {
		iterator = Address(Address::LOCAL_VARIABLE, add_local("@iterator_temp", VXScriptDataType()));
	}

	// Begin: jumps to the exit when there is nothing to iterate.
	Opcode begin;
	if (p_is_range) {
		begin = VXScriptFunction::OPCODE_ITERATE_BEGIN_RANGE;
		append_opcode(begin);
		append_address(counter);
		append_address(for_range_from_addresses.back()->get());
		append_address(for_range_to_addresses.back()->get());
		append_address(for_range_step_addresses.back()->get());
		append_address(iterator);
	} else {
		const Address &container = for_container_addresses.back()->get();
		begin = iterate_begin_opcode(container.type);
		append_opcode(begin);
		append_address(counter);
		append_address(container);
		append_address(iterator);
	}
	for_jump_positions.push_back(code.size());
	append(0);

	// Over the step instruction (five words, six for a range).
	append_opcode(VXScriptFunction::OPCODE_JUMP);
	append(code.size() + (p_is_range ? 7 : 6));

	continue_positions.push_back(code.size());
	append_opcode(Opcode(begin + ITERATE_STEP_OFFSET));
	append_address(counter);
	if (p_is_range) {
		append_address(for_range_to_addresses.back()->get());
		append_address(for_range_step_addresses.back()->get());
	} else {
		append_address(for_container_addresses.back()->get());
	}
	append_address(iterator);
	for_jump_positions.push_back(code.size());
	append(0);

	if (p_use_conversion) {
		write_assign_with_conversion(p_variable, iterator);
		if (p_variable.type.can_contain_object()) {
			reset_address(iterator);
		}
	}
}

void VXScriptByteCodeGenerator::write_endfor(bool p_is_range) {
	append_opcode(VXScriptFunction::OPCODE_JUMP);
	append(continue_positions.back()->get());
	continue_positions.erase(continue_positions.back());
	patch_and_pop(for_jump_positions);
	patch_and_pop(for_jump_positions);
	patch_break_list();
	for_counter_addresses.erase(for_counter_addresses.back());
	if (p_is_range) {
		for_range_from_addresses.erase(for_range_from_addresses.back());
		for_range_to_addresses.erase(for_range_to_addresses.back());
		for_range_step_addresses.erase(for_range_step_addresses.back());
	} else {
		for_container_addresses.erase(for_container_addresses.back());
	}
}

void VXScriptByteCodeGenerator::begin_while_condition() {
	loop_break_lists.push_back(List<int>());
	continue_positions.push_back(code.size());
}

void VXScriptByteCodeGenerator::write_while(const Address &p_condition) {
	append_forward_jump(*this, VXScriptFunction::OPCODE_JUMP_IF_NOT, &p_condition, while_jump_positions);
}

void VXScriptByteCodeGenerator::write_endwhile() {
	append_opcode(VXScriptFunction::OPCODE_JUMP);
	append(continue_positions.back()->get());
	continue_positions.erase(continue_positions.back());
	patch_and_pop(while_jump_positions);
	patch_break_list();
}

void VXScriptByteCodeGenerator::write_break() {
	append_opcode(VXScriptFunction::OPCODE_JUMP);
	loop_break_lists.back()->get().push_back(code.size());
	append(0);
}

void VXScriptByteCodeGenerator::write_continue() {
	append_opcode(VXScriptFunction::OPCODE_JUMP);
	append(continue_positions.back()->get());
}

void VXScriptByteCodeGenerator::write_breakpoint() {
	append_opcode(VXScriptFunction::OPCODE_BREAKPOINT);
}

void VXScriptByteCodeGenerator::write_line(int p_line) {
	if (tracks_call_stack()) {
		append_opcode(VXScriptFunction::OPCODE_LINE);
		append(p_line);
		current_line = p_line;
	}
}

void VXScriptByteCodeGenerator::write_typed_return(const Address &p_value) {
	const VXScriptDataType &return_type = function->return_type;
	switch (return_type.kind) {
		case VXScriptDataType::BUILTIN:
			if (is_typed_container(return_type, Variant::ARRAY)) {
				append_opcode(VXScriptFunction::OPCODE_RETURN_TYPED_ARRAY);
				append_address(p_value);
				append_element_type(return_type.container_element_types[0]);
			} else if (is_typed_container(return_type, Variant::DICTIONARY)) {
				append_opcode(VXScriptFunction::OPCODE_RETURN_TYPED_DICTIONARY);
				append_address(p_value);
				append_dictionary_types(return_type);
			} else {
				append_opcode(VXScriptFunction::OPCODE_RETURN_TYPED_BUILTIN);
				append_address(p_value);
				append(return_type.builtin_type);
			}
			return;
		case VXScriptDataType::NATIVE:
			append_opcode(VXScriptFunction::OPCODE_RETURN_TYPED_NATIVE);
			append_address(p_value);
			append_native_class_constant(return_type.native_type);
			return;
		case VXScriptDataType::SCRIPT:
		case VXScriptDataType::VXSCRIPT:
			append_opcode(VXScriptFunction::OPCODE_RETURN_TYPED_SCRIPT);
			append_address(p_value);
			append_script_constant(return_type);
			return;
		default:
			ERR_PRINT("Compiler bug: unresolved return.");
			append_opcode(VXScriptFunction::OPCODE_RETURN);
			append_address(p_value);
			return;
	}
}

void VXScriptByteCodeGenerator::write_return(const Address &p_return_value) {
	const VXScriptDataType &return_type = function->return_type;
	if (return_type.kind == VXScriptDataType::UNINITIALIZED) {
		append_opcode(VXScriptFunction::OPCODE_RETURN);
		append_address(p_return_value);
		return;
	}
	const VXScriptDataType &value_type = p_return_value.type;
	bool typed_container = is_typed_container(return_type, Variant::ARRAY) || is_typed_container(return_type, Variant::DICTIONARY);
	if (value_type.kind == VXScriptDataType::UNINITIALIZED || typed_container) {
		write_typed_return(p_return_value);
		return;
	}
	if (is_builtin(return_type) && is_builtin(value_type) && return_type.builtin_type != value_type.builtin_type) {
		append_opcode(VXScriptFunction::OPCODE_RETURN_TYPED_BUILTIN);
		append_address(p_return_value);
		append(return_type.builtin_type);
		return;
	}
	append_opcode(VXScriptFunction::OPCODE_RETURN);
	append_address(p_return_value);
}

void VXScriptByteCodeGenerator::write_assert(const Address &p_test, const Address &p_message) {
	append_opcode(VXScriptFunction::OPCODE_ASSERT);
	append_address(p_test);
	append_address(p_message);
}
