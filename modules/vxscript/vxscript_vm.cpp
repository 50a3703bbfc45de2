// The script virtual machine: VXScriptFunction::call runs one compiled
// function over its code words and returns a Variant.
//
// Frame: one block on the native stack (never the heap): _stack_size Variant
// slots, then _instruction_args_size operand-pointer cells, then three more
// pointer cells. Slots 0 to 2 are self, the class script and Nil; arguments,
// locals and temporaries follow. A suspended call keeps a byte copy of the
// block in its state and resumes on it.
//
// Dispatch is threaded: every handler ends with one indirect jump through the
// 158-entry label table (see vxscript_vm_macros.h for the handler vocabulary;
// the handlers live in the vxscript_vm_*.inc fragments included below). Hot
// frame state stays in locals; every failed check jumps to one cold error
// block.
//
// Limits per thread: 2048 nested calls, and a native stack budget measured
// from the thread's real stack, so deep recursion with large frames (or on a
// small worker-thread stack) reports "Stack overflow..." instead of crashing.
//
// Threads: any thread may run any function; the record's code is shared and
// only the operator cache words of OPCODE_OPERATOR are written (atomically,
// first fill under one process-wide mutex).
#include "modules/vxscript/vxscript_vm_macros.h"

#include "core/debugger/engine_debugger.h"
#include "core/debugger/script_debugger.h"
#include "core/object/class_db.h"
#include "core/object/object.h"
#include "core/object/ref_counted.h"
#include "core/object/script_language.h"
#include "core/os/mutex.h"
#include "core/os/os.h"
#include "core/os/thread.h"
#include "core/templates/hash_map.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "core/variant/variant_glue.h"
#include "core/variant/variant_internal.h"
#include "core/variant/variant_op.h"
#include "modules/vxscript/vxscript.h"
#include "modules/vxscript/vxscript_call_cache.h"
#include "modules/vxscript/vxscript_function.h"
#include "modules/vxscript/vxscript_function_state.h"
#include "modules/vxscript/vxscript_lambda_callable.h"

#include <alloca.h>
#include <atomic>
#include <pthread.h>

namespace {

// Nested calls allowed on one thread.
constexpr int MAX_CALL_DEPTH = 2048;
// Native stack kept free below a frame for the engine code a handler calls
// (method binds, signal emission, error reports).
constexpr size_t NATIVE_STACK_RESERVE = 96 * 1024;

thread_local int t_call_depth = 0;
// Lowest usable address of this thread's native stack; 0 until measured.
thread_local uintptr_t t_stack_low = 0;

uintptr_t _measure_stack_low() {
	pthread_attr_t attr;
	uintptr_t low = 1;
	if (pthread_getattr_np(pthread_self(), &attr) == 0) {
		void *addr = nullptr;
		size_t size = 0;
		if (pthread_attr_getstack(&attr, &addr, &size) == 0 && addr) {
			// The guard page sits at the low end; stay clear of it.
			low = uintptr_t(addr) + 4096;
		}
		pthread_attr_destroy(&attr);
	}
	return low;
}

// Whether a frame of p_bytes still fits on this thread's native stack.
_FORCE_INLINE_ bool _native_stack_fits(size_t p_bytes) {
	if (unlikely(t_stack_low == 0)) {
		t_stack_low = _measure_stack_low();
	}
	const uintptr_t sp = uintptr_t(__builtin_frame_address(0));
	return sp > t_stack_low && sp - t_stack_low > p_bytes + NATIVE_STACK_RESERVE;
}

// Guards the first fill of an OPCODE_OPERATOR cache.
BinaryMutex &_operator_cache_mutex() {
	static BinaryMutex mutex;
	return mutex;
}

// The validated evaluators the machine runs inline (typed int and float
// arithmetic and the int comparison loops test), known once the value tables
// exist; a record's table entry equal to one of them is computed in place.
struct InlineOperators {
	Variant::ValidatedOperatorEvaluator add_float = nullptr;
	Variant::ValidatedOperatorEvaluator sub_float = nullptr;
	Variant::ValidatedOperatorEvaluator mul_float = nullptr;
	Variant::ValidatedOperatorEvaluator add_int = nullptr;
	Variant::ValidatedOperatorEvaluator sub_int = nullptr;
	Variant::ValidatedOperatorEvaluator less_int = nullptr;
};

const InlineOperators &_inline_operators() {
	static const InlineOperators ops = [] {
		InlineOperators o;
		o.add_float = Variant::get_validated_operator_evaluator(Variant::OP_ADD, Variant::FLOAT, Variant::FLOAT);
		o.sub_float = Variant::get_validated_operator_evaluator(Variant::OP_SUBTRACT, Variant::FLOAT, Variant::FLOAT);
		o.mul_float = Variant::get_validated_operator_evaluator(Variant::OP_MULTIPLY, Variant::FLOAT, Variant::FLOAT);
		o.add_int = Variant::get_validated_operator_evaluator(Variant::OP_ADD, Variant::INT, Variant::INT);
		o.sub_int = Variant::get_validated_operator_evaluator(Variant::OP_SUBTRACT, Variant::INT, Variant::INT);
		o.less_int = Variant::get_validated_operator_evaluator(Variant::OP_LESS, Variant::INT, Variant::INT);
		return o;
	}();
	return ops;
}

// Guards the records' native-call profile maps when no language exists.
Mutex &_native_profile_mutex() {
	static Mutex mutex;
	return mutex;
}

// Counts OPCODE_LINE instructions across threads for the debugger's polling.
std::atomic<uint32_t> s_line_poll_counter{ 0 };

const LazyStringName s_completed_name("completed");
const LazyStringName s_signal_callback_name("_signal_callback");

// The file a script error names.
String _error_file(const VXScriptFunction *p_function, const VXScriptInstance *p_instance, bool p_instance_live) {
	String file;
	if (p_instance_live && p_function->_script) {
		file = p_function->_script->get_script_path();
	}
	if (file.is_empty()) {
		const VXScript *frame_script = p_instance ? p_instance->script.ptr() : p_function->_script;
		if (frame_script) {
			file = frame_script->get_script_path();
		}
	}
	if (file.is_empty()) {
		file = "<built-in>";
	}
	return file;
}

bool _instance_live(const VXScriptInstance *p_instance) {
	return p_instance && ObjectDB::get_instance(p_instance->owner_id) && p_instance->script.is_valid() && p_instance->script->is_valid();
}

// The function a script error names: the class's local name prefixed when set.
String _error_function(const VXScriptFunction *p_function, const VXScriptInstance *p_instance, bool p_instance_live) {
	String function = String(p_function->name);
	if (p_instance_live && p_instance->script->local_class_name != StringName()) {
		function = String(p_instance->script->local_class_name) + "." + function;
	}
	return function;
}

// Walks p_script and its bases looking for p_wanted.
bool _script_inherits(Ref<Script> p_script, const Script *p_wanted) {
	while (p_script.is_valid()) {
		if (p_script.ptr() == p_wanted) {
			return true;
		}
		p_script = p_script->get_base_script();
	}
	return false;
}

// The file-name part of a script's path, as typed-assignment messages show it.
String _script_file_text(const Script *p_script) {
	return p_script ? p_script->get_path().get_file() : String();
}

// A script's name as messages show it.
String _script_debug_name(const Script *p_script) {
	return VXScript::debug_get_script_name(Ref<Script>(const_cast<Script *>(p_script)));
}

// Whether a value holds an object pointer that no longer names a live object.
bool _is_freed_object(const Variant &p_value) {
	if (p_value.get_type() != Variant::OBJECT) {
		return false;
	}
	bool freed = false;
	p_value.get_validated_object_with_check(freed);
	return freed;
}

// The key part of keyed-access messages: 'text', or of type 'T' for a key
// whose text is empty.
String _key_text(const Variant &p_key) {
	const String text = p_key.operator String();
	if (!text.is_empty()) {
		return "'" + text + "'";
	}
	return "of type '" + _get_value_type_text(p_key) + "'";
}

String _read_only_text(const Variant &p_base) {
	return "Invalid assignment on read-only value (on base: '" + _get_value_type_text(p_base) + "').";
}

// Whether a live object base has a property of that name without setter.
bool _is_read_only_property(const Variant &p_base, const StringName &p_name) {
	Object *obj = p_base.get_validated_object();
	if (!obj) {
		return false;
	}
	return ClassDB::has_property(obj->get_class_name(), p_name) && ClassDB::get_property_setter(obj->get_class_name(), p_name) == StringName();
}

bool _typed_array_matches(const Array &p_array, int p_builtin, const StringName &p_class_name, const Variant &p_script) {
	return int(p_array.get_typed_builtin()) == p_builtin && p_array.get_typed_class_name() == p_class_name && !(p_array.get_typed_script() != p_script);
}

bool _typed_dictionary_matches(const Dictionary &p_dict, int p_key_builtin, const StringName &p_key_class, const Variant &p_key_script, int p_value_builtin, const StringName &p_value_class, const Variant &p_value_script) {
	return int(p_dict.get_typed_key_builtin()) == p_key_builtin && p_dict.get_typed_key_class_name() == p_key_class && !(p_dict.get_typed_key_script() != p_key_script) && int(p_dict.get_typed_value_builtin()) == p_value_builtin && p_dict.get_typed_value_class_name() == p_value_class && !(p_dict.get_typed_value_script() != p_value_script);
}

// A script reference as typed containers keep it: Nil for none.
Variant _script_variant(const Ref<Script> &p_script) {
	return p_script.is_valid() ? Variant(static_cast<Object *>(p_script.ptr())) : Variant();
}

Ref<Script> _script_of(const Variant &p_script) {
	return Ref<Script>(Object::cast_to<Script>(p_script.get_validated_object()));
}

// Bytes of a frame block: the Variant slots, the operand cells of counted
// instructions and three spare pointer cells. Suspended calls save a block of
// the same size.
_FORCE_INLINE_ size_t _frame_bytes(int p_slots, int p_instruction_args) {
	return sizeof(Variant) * size_t(p_slots) + sizeof(Variant *) * size_t(p_instruction_args) + 3 * sizeof(Variant *);
}

// Gives up fixed slot p_index of a frame: the borrowed class script of
// generated code is dropped without releasing it.
template <bool t_verified>
_FORCE_INLINE_ void _release_fixed_slot(Variant *p_stack, int p_index) {
	if (t_verified && p_index == 1 && p_stack[1].get_type() == Variant::OBJECT) {
		VariantInternal::drop_borrowed(&p_stack[1]);
	} else {
		p_stack[p_index].~Variant();
	}
}

} // namespace

// --- Support routines ---------------------------------------------------------

String _get_element_type_text(Variant::Type p_builtin_type, const StringName &p_class_name, const Ref<Script> &p_script) {
	if (p_script.is_valid() && p_script->is_valid()) {
		return _script_debug_name(p_script.ptr());
	}
	if (p_class_name != StringName()) {
		return String(p_class_name);
	}
	return Variant::get_type_name(p_builtin_type);
}

String _get_value_type_text(const Variant &p_value) {
	switch (p_value.get_type()) {
		case Variant::OBJECT: {
			bool freed = false;
			Object *obj = p_value.get_validated_object_with_check(freed);
			if (!obj) {
				return freed ? "previously freed" : "null instance";
			}
			if (VXScriptNativeClass *native = Object::cast_to<VXScriptNativeClass>(obj)) {
				return String(native->get_name());
			}
			String text = String(obj->get_class_name());
			if (ScriptInstance *si = obj->get_script_instance()) {
				Ref<Script> script = si->get_script();
				if (script.is_valid()) {
					text += " (" + _script_debug_name(script.ptr()) + ")";
				}
			}
			return text;
		}
		case Variant::ARRAY: {
			const Array array = p_value;
			if (!array.is_typed()) {
				return "Array";
			}
			return "Array[" + _get_element_type_text(Variant::Type(array.get_typed_builtin()), array.get_typed_class_name(), _script_of(array.get_typed_script())) + "]";
		}
		case Variant::DICTIONARY: {
			const Dictionary dict = p_value;
			if (!dict.is_typed()) {
				return "Dictionary";
			}
			return "Dictionary[" + _get_element_type_text(Variant::Type(dict.get_typed_key_builtin()), dict.get_typed_key_class_name(), _script_of(dict.get_typed_key_script())) + ", " + _get_element_type_text(Variant::Type(dict.get_typed_value_builtin()), dict.get_typed_value_class_name(), _script_of(dict.get_typed_value_script())) + "]";
		}
		default:
			return Variant::get_type_name(p_value.get_type());
	}
}

String _get_call_error(const String &p_where, const Variant **p_argptrs, int p_argcount, const Variant &p_ret, const Callable::CallError &p_err) {
	switch (p_err.error) {
		case Callable::CallError::CALL_OK:
			return String();
		case Callable::CallError::CALL_METHOD_NOT_FOUND:
			if (p_ret.get_type() == Variant::STRING && !p_ret.operator String().is_empty()) {
				return "Invalid call " + p_where + ": " + p_ret.operator String();
			}
			return "Invalid call. Nonexistent " + p_where + ".";
		case Callable::CallError::CALL_INVALID_ARGUMENT: {
			const int arg = p_err.argument;
			if (arg < 0 || arg >= p_argcount) {
				_err_print_index_error("_get_call_error", VXSCRIPT_VM_FILE, __LINE__, arg, p_argcount, "p_err.argument", "p_argcount");
				return "Bug: Invalid call error argument index.";
			}
			if (!p_argptrs[arg]) {
				_err_print_error("_get_call_error", VXSCRIPT_VM_FILE, __LINE__, "Parameter \"p_argptrs[p_err.argument]\" is null.", "Bug: Argument is null pointer.");
				return "Bug: Argument is null pointer.";
			}
			const Variant &value = *p_argptrs[arg];
			const String number = itos(arg + 1);
			if (p_err.expected == Variant::OBJECT && value.get_type() == Variant::OBJECT) {
				return "Invalid type in " + p_where + ". The Object-derived class of argument " + number + " (" + _get_value_type_text(value) + ") is not a subclass of the expected argument class.";
			}
			if (p_err.expected == Variant::ARRAY && value.get_type() == Variant::ARRAY) {
				return "Invalid type in " + p_where + ". The array of argument " + number + " (" + _get_value_type_text(value) + ") does not have the same element type as the expected typed array argument.";
			}
			if (p_err.expected == Variant::DICTIONARY && value.get_type() == Variant::DICTIONARY) {
				return "Invalid type in " + p_where + ". The dictionary of argument " + number + " (" + _get_value_type_text(value) + ") does not have the same element type as the expected typed dictionary argument.";
			}
			return "Invalid type in " + p_where + ". Cannot convert argument " + number + " from " + Variant::get_type_name(value.get_type()) + " to " + Variant::get_type_name(Variant::Type(p_err.expected)) + ".";
		}
		case Callable::CallError::CALL_TOO_MANY_ARGUMENTS:
		case Callable::CallError::CALL_TOO_FEW_ARGUMENTS:
			return "Invalid call to " + p_where + ". Expected " + itos(p_err.expected) + " argument(s).";
		case Callable::CallError::CALL_INSTANCE_IS_NULL:
			return "Attempt to call " + p_where + " on a null instance.";
		case Callable::CallError::CALL_METHOD_NOT_CONST:
			return "Attempt to call " + p_where + " on a const instance.";
	}
	return "Bug: Invalid call error code " + itos(int(p_err.error)) + ".";
}

String _get_callable_call_error(const String &p_where, const Callable &p_callable, const Variant **p_argptrs, int p_argcount, const Variant &p_ret, const Callable::CallError &p_err) {
	const int unbound = p_callable.get_unbound_arguments_count();
	if (p_argcount < unbound) {
		return "Callable unbinds " + itos(unbound) + " arguments, but called with " + itos(p_argcount);
	}
	const Array bound = p_callable.get_bound_arguments();
	const int own = p_argcount - unbound;
	const int total = own + bound.size();
	const Variant **argptrs = total > 0 ? static_cast<const Variant **>(alloca(sizeof(Variant *) * total)) : nullptr;
	for (int i = 0; i < own; i++) {
		argptrs[i] = p_argptrs[i];
	}
	for (int i = 0; i < bound.size(); i++) {
		argptrs[own + i] = &bound[i];
	}
	return _get_call_error(p_where, argptrs, total, p_ret, p_err);
}

Variant _get_default_variant_for_data_type(const VXScriptDataType &p_type) {
	if (p_type.kind != VXScriptDataType::BUILTIN) {
		return Variant();
	}
	if (p_type.builtin_type == Variant::ARRAY) {
		Array array;
		if (!p_type.container_element_types.is_empty()) {
			const VXScriptDataType &element = p_type.container_element_types[0];
			array.set_typed(element.builtin_type, element.native_type, _script_variant(element.script_type_ref));
		}
		return array;
	}
	if (p_type.builtin_type == Variant::DICTIONARY) {
		Dictionary dict;
		if (!p_type.container_element_types.is_empty()) {
			const VXScriptDataType key = p_type.get_container_element_type_or_variant(0);
			const VXScriptDataType value = p_type.get_container_element_type_or_variant(1);
			dict.set_typed(key.builtin_type, key.native_type, _script_variant(key.script_type_ref), value.builtin_type, value.native_type, _script_variant(value.script_type_ref));
		}
		return dict;
	}
	Callable::CallError ce;
	Variant result;
	Variant::construct(p_type.builtin_type, result, nullptr, 0, ce);
	if (ce.error != Callable::CallError::CALL_OK) {
		_err_print_error("_get_default_variant_for_data_type", VXSCRIPT_VM_FILE, __LINE__, "Condition \"ce.error != Callable::CallError::CALL_OK\" is true. Returning: Variant()");
		return Variant();
	}
	return result;
}

void _vm_initialize_slot(Variant *p_slot, Variant::Type p_type) {
	VariantInternal::initialize(p_slot, p_type);
}

void VXScriptFunction::_profile_native_call(uint64_t p_t_taken, const String &p_func_name, const String &p_func_class) {
	// The profiler rolls the maps over under the language lock; without a
	// language (bare records) a lock of the machine's own serialises writers.
	VXScriptLanguage *language = VXScriptLanguage::get_singleton();
	MutexLock<Mutex> lock(language ? language->language_lock : _native_profile_mutex());
	HashMap<String, Profile::NativeProfile>::Iterator it = profile.native_calls.find(p_func_name);
	if (!it) {
		Profile::NativeProfile entry;
		entry.call_count = 0;
		entry.total_time = 0;
		entry.signature = vformat("%s::0::%s%s%s", _script ? _script->get_script_path() : String(), p_func_class, p_func_class.is_empty() ? "" : ".", p_func_name);
		it = profile.native_calls.insert(p_func_name, entry);
	}
	it->value.call_count++;
	it->value.total_time += p_t_taken;
}

// --- The call -----------------------------------------------------------------

Variant VXScriptFunction::call(VXScriptInstance *p_instance, const Variant **p_args, int p_argcount, Callable::CallError &r_err, CallState *p_state) {
	if (_code_verified) {
		return _call<true>(p_instance, p_args, p_argcount, r_err, p_state);
	}
	return _call<false>(p_instance, p_args, p_argcount, r_err, p_state);
}

template <bool t_verified>
Variant VXScriptFunction::_call(VXScriptInstance *p_instance, const Variant **p_args, int p_argcount, Callable::CallError &r_err, CallState *p_state) {
	if (unlikely(_code_ptr == nullptr)) {
		return _get_default_variant_for_data_type(return_type);
	}

	r_err.error = Callable::CallError::CALL_OK;

	VXScriptLanguage *language = VXScriptLanguage::get_singleton();

	// Frame layout and its budget. The three fixed slots exist even in a
	// (hand-made) record that counts fewer.
	const int frame_slots = MAX(_stack_size, 3);
	const size_t slots_bytes = sizeof(Variant) * size_t(frame_slots);
	const size_t alloca_size = _frame_bytes(frame_slots, _instruction_args_size);

	t_call_depth++;
	if (unlikely(t_call_depth > MAX_CALL_DEPTH || !_native_stack_fits(p_state ? 0 : alloca_size))) {
		t_call_depth--;
		const bool live = _instance_live(p_instance);
		String file;
		if (live && p_instance->script.is_valid()) {
			file = p_instance->script->get_script_path();
		}
		if (file.is_empty() && _script) {
			file = _script->get_script_path();
		}
		if (file.is_empty()) {
			file = "<built-in>";
		}
		const String text = "Stack overflow. Check for infinite recursion in your script.";
		_err_print_error(_error_function(this, p_instance, live).utf8().get_data(), file.utf8().get_data(), _initial_line, text.utf8().get_data(), false, ERROR_TYPE_SCRIPT);
		if (language) {
			language->debug_break(text, false);
		}
		return _get_default_variant_for_data_type(return_type);
	}

	int ip = 0;
	int line = _initial_line;
	int defarg = 0;
	Variant *stack = nullptr;
	Variant **instruction_args = nullptr;
	uint8_t *frame = nullptr;

	if (p_state) {
		frame = p_state->stack.ptrw();
		stack = reinterpret_cast<Variant *>(frame);
		instruction_args = _instruction_args_size ? reinterpret_cast<Variant **>(frame + sizeof(Variant) * size_t(MAX(p_state->stack_size, 3))) : nullptr;
		ip = p_state->ip;
		line = p_state->line;
		defarg = p_state->defarg;
		p_instance = p_state->instance;
	} else {
		if (p_argcount != _argument_count) {
			if (p_argcount > _argument_count) {
				if (_vararg_index < 0) {
					r_err.error = Callable::CallError::CALL_TOO_MANY_ARGUMENTS;
					r_err.expected = _argument_count;
					t_call_depth--;
					return _get_default_variant_for_data_type(return_type);
				}
			} else {
				defarg = _argument_count - p_argcount;
				if (p_argcount < _argument_count - _default_arg_count) {
					r_err.error = Callable::CallError::CALL_TOO_FEW_ARGUMENTS;
					r_err.expected = _argument_count - _default_arg_count;
					t_call_depth--;
					return _get_default_variant_for_data_type(return_type);
				}
			}
		}

		frame = static_cast<uint8_t *>(alloca(alloca_size));
		stack = reinterpret_cast<Variant *>(frame);
		instruction_args = _instruction_args_size ? reinterpret_cast<Variant **>(frame + slots_bytes) : nullptr;

		// Slots 0 to 2 start Nil; they are set below for every entry.
		for (int i = 0; i < 3; i++) {
			memnew_placement(&stack[i], Variant);
		}

		const int copied = MIN(p_argcount, _argument_count);
		for (int i = 0; i < copied; i++) {
			const VXScriptDataType &arg_type = argument_types[i];
			const Variant &arg = *p_args[i];
			// Untyped, or a plain built-in of exactly the declared type (the
			// common case, decided without the full test).
			const bool plain_match = arg_type.kind == VXScriptDataType::BUILTIN && arg.get_type() == arg_type.builtin_type && arg_type.container_element_types.is_empty();
			if (arg_type.kind == VXScriptDataType::UNINITIALIZED || plain_match || arg_type.is_type(arg, false)) {
				memnew_placement(&stack[3 + i], Variant(arg));
				continue;
			}
			bool converted = false;
			if (arg_type.is_type(arg, true)) {
				if (arg_type.kind == VXScriptDataType::BUILTIN) {
					if (arg_type.builtin_type == Variant::DICTIONARY && !arg_type.container_element_types.is_empty()) {
						const VXScriptDataType key = arg_type.get_container_element_type_or_variant(0);
						const VXScriptDataType value = arg_type.get_container_element_type_or_variant(1);
						memnew_placement(&stack[3 + i], Variant(Dictionary(arg.operator Dictionary(), key.builtin_type, key.native_type, _script_variant(key.script_type_ref), value.builtin_type, value.native_type, _script_variant(value.script_type_ref))));
						converted = true;
					} else if (arg_type.builtin_type == Variant::ARRAY && !arg_type.container_element_types.is_empty()) {
						const VXScriptDataType &element = arg_type.container_element_types[0];
						memnew_placement(&stack[3 + i], Variant(Array(arg.operator Array(), element.builtin_type, element.native_type, _script_variant(element.script_type_ref))));
						converted = true;
					} else {
						memnew_placement(&stack[3 + i], Variant);
						Callable::CallError ce;
						const Variant *argptr = &arg;
						Variant::construct(arg_type.builtin_type, stack[3 + i], &argptr, 1, ce);
						converted = ce.error == Callable::CallError::CALL_OK;
						if (!converted) {
							stack[3 + i].~Variant();
						}
					}
				} else {
					memnew_placement(&stack[3 + i], Variant(arg));
					converted = true;
				}
			}
			if (!converted) {
				r_err.error = Callable::CallError::CALL_INVALID_ARGUMENT;
				r_err.argument = i;
				r_err.expected = arg_type.builtin_type;
				for (int j = 0; j < 3 + i; j++) {
					stack[j].~Variant();
				}
				t_call_depth--;
				return _get_default_variant_for_data_type(return_type);
			}
		}
		for (int i = 3 + copied; i < _stack_size; i++) {
			memnew_placement(&stack[i], Variant);
		}

		if (_vararg_index >= 3 && _vararg_index < _stack_size) {
			Array rest;
			if (p_argcount > _argument_count) {
				rest.resize(p_argcount - _argument_count);
				for (int i = 0; i < p_argcount - _argument_count; i++) {
					rest[i] = *p_args[_argument_count + i];
				}
			}
			stack[_vararg_index] = rest;
		}

		if constexpr (t_verified) {
			const uint32_t typed_count = _typed_temporaries.size();
			for (uint32_t i = 0; i < typed_count; i++) {
				_vm_initialize_slot(&stack[_typed_temporaries[i].slot], _typed_temporaries[i].type);
			}
		} else {
			for (const KeyValuePair<int, Variant::Type> &E : temporary_slots) {
				if (E.key >= 3 && E.key < _stack_size && E.value != Variant::NIL) {
					_vm_initialize_slot(&stack[E.key], E.value);
				}
			}
		}
	}

	// Reserved slots: self, the class script, Nil.
	if (p_state) {
		for (int i = 0; i < 3; i++) {
			memnew_placement(&stack[i], Variant);
		}
	}
	// Slot 1 borrows the class script in generated code (which never writes
	// the fixed slots): the instance, or the function record's owner, keeps
	// it alive for the whole call. Self stays a counted reference, so code
	// that drops the last outside reference to its own object finishes first.
	VXScript *const frame_script = p_instance ? p_instance->script.ptr() : _script;
	if (p_instance) {
		stack[0] = Variant(p_instance->owner);
	}
	if constexpr (t_verified) {
		if (frame_script) {
			VariantInternal::borrow_object(&stack[1], frame_script, frame_script->get_instance_id());
		}
	} else {
		stack[1] = Variant(static_cast<Object *>(frame_script));
	}

	Variant retvalue;
	String err_text;
	bool awaited = false;
	int last_opcode = -1;

	VXScriptLanguage::CallLevel call_level;
	// The code index the call stack shows: ip itself stays in a register and
	// is copied here at every line marker, breakpoint and failure.
	int level_ip = ip;
	const bool track = language && language->track_call_stack;
	bool level_pushed = false;
	if (track) {
		language->enter_function(&call_level, p_instance, this, stack, &level_ip, &line);
		// A full tracked stack refuses the level; the call then runs
		// untracked and must not pop a caller's level at its exit.
		level_pushed = VXScriptLanguage::_call_stack == &call_level;
	}

	const bool profiling = language && language->profiling;
	uint64_t function_start_time = 0;
	uint64_t function_call_time = 0;
	if (profiling) {
		function_start_time = OS::get_singleton()->get_ticks_usec();
		profile.call_count.fetch_add(1, std::memory_order_relaxed);
		profile.frame_call_count.fetch_add(1, std::memory_order_relaxed);
	}

	Variant *variant_addresses[3] = { stack, const_cast<Variant *>(_constants_ptr), nullptr };
	int variant_address_limits[3] = { _stack_size, _constant_count, 0 };
	if (p_instance) {
		variant_addresses[2] = p_instance->members.ptrw();
		variant_address_limits[2] = p_instance->members.size();
	}

	const InlineOperators &inline_ops = _inline_operators();
	const int32_t *const _code_ptr = this->_code_ptr;
	const int _code_size = this->_code_size;
	(void)function_call_time;

	static const void *switch_table_ops[] = {
		&&OPCODE_OPERATOR,
		&&OPCODE_OPERATOR_VALIDATED,
		&&OPCODE_TYPE_TEST_BUILTIN,
		&&OPCODE_TYPE_TEST_ARRAY,
		&&OPCODE_TYPE_TEST_DICTIONARY,
		&&OPCODE_TYPE_TEST_NATIVE,
		&&OPCODE_TYPE_TEST_SCRIPT,
		&&OPCODE_SET_KEYED,
		&&OPCODE_SET_KEYED_VALIDATED,
		&&OPCODE_SET_INDEXED_VALIDATED,
		&&OPCODE_GET_KEYED,
		&&OPCODE_GET_KEYED_VALIDATED,
		&&OPCODE_GET_INDEXED_VALIDATED,
		&&OPCODE_SET_NAMED,
		&&OPCODE_SET_NAMED_VALIDATED,
		&&OPCODE_GET_NAMED,
		&&OPCODE_GET_NAMED_VALIDATED,
		&&OPCODE_SET_MEMBER,
		&&OPCODE_GET_MEMBER,
		&&OPCODE_SET_STATIC_VARIABLE,
		&&OPCODE_GET_STATIC_VARIABLE,
		&&OPCODE_ASSIGN,
		&&OPCODE_ASSIGN_NULL,
		&&OPCODE_ASSIGN_TRUE,
		&&OPCODE_ASSIGN_FALSE,
		&&OPCODE_ASSIGN_TYPED_BUILTIN,
		&&OPCODE_ASSIGN_TYPED_ARRAY,
		&&OPCODE_ASSIGN_TYPED_DICTIONARY,
		&&OPCODE_ASSIGN_TYPED_NATIVE,
		&&OPCODE_ASSIGN_TYPED_SCRIPT,
		&&OPCODE_CAST_TO_BUILTIN,
		&&OPCODE_CAST_TO_NATIVE,
		&&OPCODE_CAST_TO_SCRIPT,
		&&OPCODE_CONSTRUCT,
		&&OPCODE_CONSTRUCT_VALIDATED,
		&&OPCODE_CONSTRUCT_ARRAY,
		&&OPCODE_CONSTRUCT_TYPED_ARRAY,
		&&OPCODE_CONSTRUCT_DICTIONARY,
		&&OPCODE_CONSTRUCT_TYPED_DICTIONARY,
		&&OPCODE_CALL,
		&&OPCODE_CALL_RETURN,
		&&OPCODE_CALL_ASYNC,
		&&OPCODE_CALL_UTILITY,
		&&OPCODE_CALL_UTILITY_VALIDATED,
		&&OPCODE_CALL_VXSCRIPT_UTILITY,
		&&OPCODE_CALL_BUILTIN_TYPE_VALIDATED,
		&&OPCODE_CALL_SUPER,
		&&OPCODE_CALL_METHOD_BIND,
		&&OPCODE_CALL_METHOD_BIND_RETURN,
		&&OPCODE_CALL_BUILTIN_STATIC,
		&&OPCODE_CALL_NATIVE_STATIC,
		&&OPCODE_CALL_NATIVE_STATIC_VALIDATED_RETURN,
		&&OPCODE_CALL_NATIVE_STATIC_VALIDATED_NO_RETURN,
		&&OPCODE_CALL_METHOD_BIND_VALIDATED_RETURN,
		&&OPCODE_CALL_METHOD_BIND_VALIDATED_NO_RETURN,
		&&OPCODE_AWAIT,
		&&OPCODE_AWAIT_RESUME,
		&&OPCODE_CREATE_LAMBDA,
		&&OPCODE_CREATE_SELF_LAMBDA,
		&&OPCODE_JUMP,
		&&OPCODE_JUMP_IF,
		&&OPCODE_JUMP_IF_NOT,
		&&OPCODE_JUMP_TO_DEFAULT_ARGUMENT,
		&&OPCODE_JUMP_IF_SHARED,
		&&OPCODE_RETURN,
		&&OPCODE_RETURN_TYPED_BUILTIN,
		&&OPCODE_RETURN_TYPED_ARRAY,
		&&OPCODE_RETURN_TYPED_DICTIONARY,
		&&OPCODE_RETURN_TYPED_NATIVE,
		&&OPCODE_RETURN_TYPED_SCRIPT,
		&&OPCODE_ITERATE_BEGIN,
		&&OPCODE_ITERATE_BEGIN_INT,
		&&OPCODE_ITERATE_BEGIN_FLOAT,
		&&OPCODE_ITERATE_BEGIN_VECTOR2,
		&&OPCODE_ITERATE_BEGIN_VECTOR2I,
		&&OPCODE_ITERATE_BEGIN_VECTOR3,
		&&OPCODE_ITERATE_BEGIN_VECTOR3I,
		&&OPCODE_ITERATE_BEGIN_STRING,
		&&OPCODE_ITERATE_BEGIN_DICTIONARY,
		&&OPCODE_ITERATE_BEGIN_ARRAY,
		&&OPCODE_ITERATE_BEGIN_PACKED_BYTE_ARRAY,
		&&OPCODE_ITERATE_BEGIN_PACKED_INT32_ARRAY,
		&&OPCODE_ITERATE_BEGIN_PACKED_INT64_ARRAY,
		&&OPCODE_ITERATE_BEGIN_PACKED_FLOAT32_ARRAY,
		&&OPCODE_ITERATE_BEGIN_PACKED_FLOAT64_ARRAY,
		&&OPCODE_ITERATE_BEGIN_PACKED_STRING_ARRAY,
		&&OPCODE_ITERATE_BEGIN_PACKED_VECTOR2_ARRAY,
		&&OPCODE_ITERATE_BEGIN_PACKED_VECTOR3_ARRAY,
		&&OPCODE_ITERATE_BEGIN_PACKED_COLOR_ARRAY,
		&&OPCODE_ITERATE_BEGIN_PACKED_VECTOR4_ARRAY,
		&&OPCODE_ITERATE_BEGIN_OBJECT,
		&&OPCODE_ITERATE_BEGIN_RANGE,
		&&OPCODE_ITERATE,
		&&OPCODE_ITERATE_INT,
		&&OPCODE_ITERATE_FLOAT,
		&&OPCODE_ITERATE_VECTOR2,
		&&OPCODE_ITERATE_VECTOR2I,
		&&OPCODE_ITERATE_VECTOR3,
		&&OPCODE_ITERATE_VECTOR3I,
		&&OPCODE_ITERATE_STRING,
		&&OPCODE_ITERATE_DICTIONARY,
		&&OPCODE_ITERATE_ARRAY,
		&&OPCODE_ITERATE_PACKED_BYTE_ARRAY,
		&&OPCODE_ITERATE_PACKED_INT32_ARRAY,
		&&OPCODE_ITERATE_PACKED_INT64_ARRAY,
		&&OPCODE_ITERATE_PACKED_FLOAT32_ARRAY,
		&&OPCODE_ITERATE_PACKED_FLOAT64_ARRAY,
		&&OPCODE_ITERATE_PACKED_STRING_ARRAY,
		&&OPCODE_ITERATE_PACKED_VECTOR2_ARRAY,
		&&OPCODE_ITERATE_PACKED_VECTOR3_ARRAY,
		&&OPCODE_ITERATE_PACKED_COLOR_ARRAY,
		&&OPCODE_ITERATE_PACKED_VECTOR4_ARRAY,
		&&OPCODE_ITERATE_OBJECT,
		&&OPCODE_ITERATE_RANGE,
		&&OPCODE_STORE_GLOBAL,
		&&OPCODE_STORE_NAMED_GLOBAL,
		&&OPCODE_RETYPE_BOOL,
		&&OPCODE_RETYPE_INT,
		&&OPCODE_RETYPE_FLOAT,
		&&OPCODE_RETYPE_STRING,
		&&OPCODE_RETYPE_VECTOR2,
		&&OPCODE_RETYPE_VECTOR2I,
		&&OPCODE_RETYPE_RECT2,
		&&OPCODE_RETYPE_RECT2I,
		&&OPCODE_RETYPE_VECTOR3,
		&&OPCODE_RETYPE_VECTOR3I,
		&&OPCODE_RETYPE_TRANSFORM2D,
		&&OPCODE_RETYPE_VECTOR4,
		&&OPCODE_RETYPE_VECTOR4I,
		&&OPCODE_RETYPE_PLANE,
		&&OPCODE_RETYPE_QUATERNION,
		&&OPCODE_RETYPE_AABB,
		&&OPCODE_RETYPE_BASIS,
		&&OPCODE_RETYPE_TRANSFORM3D,
		&&OPCODE_RETYPE_PROJECTION,
		&&OPCODE_RETYPE_COLOR,
		&&OPCODE_RETYPE_STRING_NAME,
		&&OPCODE_RETYPE_NODE_PATH,
		&&OPCODE_RETYPE_RID,
		&&OPCODE_RETYPE_OBJECT,
		&&OPCODE_RETYPE_CALLABLE,
		&&OPCODE_RETYPE_SIGNAL,
		&&OPCODE_RETYPE_DICTIONARY,
		&&OPCODE_RETYPE_ARRAY,
		&&OPCODE_RETYPE_PACKED_BYTE_ARRAY,
		&&OPCODE_RETYPE_PACKED_INT32_ARRAY,
		&&OPCODE_RETYPE_PACKED_INT64_ARRAY,
		&&OPCODE_RETYPE_PACKED_FLOAT32_ARRAY,
		&&OPCODE_RETYPE_PACKED_FLOAT64_ARRAY,
		&&OPCODE_RETYPE_PACKED_STRING_ARRAY,
		&&OPCODE_RETYPE_PACKED_VECTOR2_ARRAY,
		&&OPCODE_RETYPE_PACKED_VECTOR3_ARRAY,
		&&OPCODE_RETYPE_PACKED_COLOR_ARRAY,
		&&OPCODE_RETYPE_PACKED_VECTOR4_ARRAY,
		&&OPCODE_ASSERT,
		&&OPCODE_BREAKPOINT,
		&&OPCODE_LINE,
		&&OPCODE_END,
	};
	static_assert(std::size(switch_table_ops) == OPCODE_MAX, "one handler per opcode");

	DISPATCH_OPCODE;

#include "modules/vxscript/vxscript_vm_operators.inc"
#include "modules/vxscript/vxscript_vm_access.inc"
#include "modules/vxscript/vxscript_vm_assign.inc"
#include "modules/vxscript/vxscript_vm_construct.inc"
#include "modules/vxscript/vxscript_vm_calls.inc"
#include "modules/vxscript/vxscript_vm_control.inc"
#include "modules/vxscript/vxscript_vm_loops.inc"
#include "modules/vxscript/vxscript_vm_globals.inc"
#include "modules/vxscript/vxscript_vm_type_adjust.inc"

vm_error:
	// The error path: report the failure with file, function and line, break
	// into an active debugger, return the declared type's default value.
	{
		awaited = false;
		level_ip = ip;
		const bool live = _instance_live(p_instance);
		const String file = _error_file(this, p_instance, live);
		const String function = _error_function(this, p_instance, live);
		if (err_text.is_empty()) {
			err_text = "Internal script error! Opcode: " + itos(last_opcode) + " (please report).";
		}
		_err_print_error(function.utf8().get_data(), file.utf8().get_data(), line, err_text.utf8().get_data(), false, ERROR_TYPE_SCRIPT);
		if (language) {
			language->debug_break(err_text, false);
		}
		retvalue = _get_default_variant_for_data_type(return_type);
	}

vm_exit:
	if (profiling) {
		const uint64_t time_taken = OS::get_singleton()->get_ticks_usec() - function_start_time;
		profile.total_time.fetch_add(time_taken, std::memory_order_relaxed);
		profile.self_time.fetch_add(time_taken - function_call_time, std::memory_order_relaxed);
		profile.frame_total_time.fetch_add(time_taken, std::memory_order_relaxed);
		profile.frame_self_time.fetch_add(time_taken - function_call_time, std::memory_order_relaxed);
		if (Thread::is_main_thread()) {
			language->script_frame_time += time_taken - function_call_time;
		}
	}

	if ((!p_state || awaited) && level_pushed) {
		language->exit_function();
	}
	if (p_state) {
		if (awaited) {
			// The new state holds copies; leave Nil behind so that the old
			// state's release of this buffer does nothing.
			for (int i = 3; i < _stack_size; i++) {
				stack[i] = Variant();
			}
		}
		for (int i = 0; i < 3; i++) {
			_release_fixed_slot<t_verified>(stack, i);
		}
	} else {
		for (int i = 0; i < 3; i++) {
			_release_fixed_slot<t_verified>(stack, i);
		}
		for (int i = 3; i < _stack_size; i++) {
			stack[i].~Variant();
		}
	}

	t_call_depth--;

	if (p_state && !awaited) {
		// The resumed chain ended: wake whoever awaited its first call.
		const Variant *emit_args[1] = { &retvalue };
		p_state->completed.emit(emit_args, 1);
		if (level_pushed) {
			language->exit_function();
		}
	}

	return retvalue;
}
