// The virtual machine's private vocabulary: the macros every opcode handler
// is written in, and the support routines the handlers share.
//
// Only modules/vxscript/vxscript_vm.cpp includes this header. The handlers live
// in the fragment files vxscript_vm_*.inc, which that file includes inside the
// body of VXScriptFunction::_call<t_verified>, so a handler sees the frame's
// locals (and t_verified: whether the record's code passed verify_code, which
// the VM_CHECK_CODE, CHECK_SPACE and address checks then skip):
//
//   _code_ptr, _code_size      the code words (const int32_t *) and their count
//   ip, line, defarg           the current code index, source line and number
//                              of defaults the call uses
//   retvalue                   the value the call returns (Nil until set)
//   err_text                   the text of a failing instruction
//   p_instance, p_state        the instance (or null) and the resumed state
//   instruction_args           the gathered operand pointers (Variant **)
//   variant_addresses,
//   variant_address_limits     bases and counts of the three address spaces
//   function_call_time         microseconds spent in callees while profiling
//   profiling                  whether the language profiles this call
//   language                   the language singleton (may be null in tests)
//   frame_script               the class script of the frame (slot 1's)
//   level_ip                   the code index the call stack shows
//
// A handler is written as
//
//   OPCODE(OPCODE_ASSIGN) {
//       CHECK_SPACE(3);
//       GET_VARIANT_PTR(dst, 0);
//       GET_VARIANT_PTR(src, 1);
//       *dst = *src;
//       ip += 3;
//   }
//   DISPATCH_OPCODE;
//
// and ends in one of: DISPATCH_OPCODE (next instruction at the new ip),
// OPCODE_OUT (leave through the exit), OPCODE_BREAK (fail through the error
// path, with err_text set, or empty after a reported failed check).
//
// Check texts are the stringified condition, so the condition must be written
// exactly as the report shows it ("Condition ' (ip + 3) > _code_size ' is
// true. Breaking..:").
#pragma once

#include "core/error_reporting/error_macros.h"
#include "core/object/ref_counted.h"
#include "core/string/ustring.h"
#include "core/typedefs.h"
#include "core/variant/callable.h"
#include "core/variant/variant.h"

class Script;
class VXScriptDataType;

// The file the machine's reports name.
#define VXSCRIPT_VM_FILE "modules/vxscript/vxscript_vm.cpp"

// Fails the instruction through the error path after reporting the condition.
#define VM_CHECK(m_cond)                                                                          \
	if (unlikely(m_cond)) {                                                                       \
		_err_print_error("call", VXSCRIPT_VM_FILE, __LINE__, "Condition ' " #m_cond " ' is true. Breaking..:"); \
		OPCODE_BREAK;                                                                             \
	}

// A check of the code itself (lengths, table indexes, type numbers, jump
// targets): skipped for records whose code verify_code accepted.
#define VM_CHECK_CODE(m_cond)         \
	if constexpr (!t_verified) {      \
		VM_CHECK(m_cond)              \
	}

// The code bound every handler opens with.
#define CHECK_SPACE(m_space) VM_CHECK_CODE((ip + m_space) > _code_size)

// Leaves the handler for the error path; err_text says why (empty after a
// reported check).
#define OPCODE_BREAK goto vm_error

// Leaves the frame through the exit (return, end, suspension).
#define OPCODE_OUT goto vm_exit

// A handler's label.
#define OPCODE(m_op) m_op:

// Continues with the instruction at ip: one indirect jump per handler, no
// central loop.
#define DISPATCH_OPCODE                    \
	do {                                   \
		last_opcode = _code_ptr[ip];       \
		goto *switch_table_ops[last_opcode]; \
	} while (0)

// Decodes the address word at ip + 1 + m_code_ofs into a Variant pointer:
// space in the top 8 bits, index in the low 24.
#define GET_VARIANT_PTR(m_v, m_code_ofs)                                                          \
	Variant *m_v;                                                                                 \
	{                                                                                             \
		const uint32_t address_word_ = uint32_t(_code_ptr[ip + 1 + (m_code_ofs)]);               \
		const uint32_t address_type_ = address_word_ >> VXScriptFunction::ADDR_BITS;             \
		const uint32_t address_index_ = address_word_ & uint32_t(VXScriptFunction::ADDR_MASK);   \
		if constexpr (!t_verified) {                                                              \
			if (unlikely(address_type_ >= uint32_t(VXScriptFunction::ADDR_TYPE_MAX))) {           \
				err_text = "Bad address type.";                                                   \
				OPCODE_BREAK;                                                                     \
			}                                                                                     \
		}                                                                                         \
		if (!t_verified || address_type_ == uint32_t(VXScriptFunction::ADDR_TYPE_MEMBER)) {      \
			/* Verified code still checks members: their count is the instance's. */             \
			if (unlikely(address_index_ >= uint32_t(variant_address_limits[address_type_]))) {   \
				if (address_type_ == uint32_t(VXScriptFunction::ADDR_TYPE_MEMBER) && !p_instance) { \
					err_text = "Cannot access member without instance.";                          \
				} else {                                                                          \
					err_text = "Bad address index.";                                              \
				}                                                                                 \
				OPCODE_BREAK;                                                                     \
			}                                                                                     \
		}                                                                                         \
		m_v = &variant_addresses[address_type_][address_index_];                                 \
	}

// Gathers the K operand addresses of a counted instruction (ip on the
// opcode, K at ip + 1) into instruction_args after checking that the K
// addresses and the m_tail plain words behind them lie inside the code and
// that K fits the frame's operand cells. The checks come first, so no word
// past the code and no cell past the frame is touched. Leaves ip on the K
// word.
#define LOAD_INSTRUCTION_ARGS(m_tail)                                                \
	CHECK_SPACE(2);                                                                  \
	const int instr_arg_count = _code_ptr[ip + 1];                                   \
	VM_CHECK_CODE(instr_arg_count < 0 || instr_arg_count > _instruction_args_size);  \
	ip += 1;                                                                         \
	VM_CHECK_CODE((ip + m_tail + instr_arg_count) > _code_size);                     \
	for (int i_arg_ = 0; i_arg_ < instr_arg_count; i_arg_++) {                       \
		GET_VARIANT_PTR(v_arg_, i_arg_);                                             \
		instruction_args[i_arg_] = v_arg_;                                           \
	}

// Operand i gathered by LOAD_INSTRUCTION_ARGS.
#define GET_INSTRUCTION_ARG(m_v, m_idx) Variant *m_v = instruction_args[m_idx]

// --- Support routines shared by the handlers (modules/vxscript/vxscript_vm.cpp) ---

// The type of a value as runtime messages name it: "previously freed",
// "null instance", "Node (player.vx)", "Array[int]", "Dictionary[String, Node]".
String _get_value_type_text(const Variant &p_value);
// The element type of a typed container: a valid script's name, else the
// class name, else the built-in type's name.
String _get_element_type_text(Variant::Type p_builtin_type, const StringName &p_class_name, const Ref<Script> &p_script);

// The message of a failed call to p_where.
String _get_call_error(const String &p_where, const Variant **p_argptrs, int p_argcount, const Variant &p_ret, const Callable::CallError &p_err);
// The same for a call through p_callable, whose bound and unbound arguments
// change what its target saw.
String _get_callable_call_error(const String &p_where, const Callable &p_callable, const Variant **p_argptrs, int p_argcount, const Variant &p_ret, const Callable::CallError &p_err);

// The value a function returns when it fails: Nil for untyped and object
// types, an empty (typed) container, the zero of a built-in type.
Variant _get_default_variant_for_data_type(const VXScriptDataType &p_type);

// Releases whatever p_slot holds and gives it the default value of p_type
// (the type adjust instructions and typed temporaries). Scalars get the type
// tag only; the next write sets the value.
void _vm_initialize_slot(Variant *p_slot, Variant::Type p_type);
