#include "modules/vxscript/vxscript_function_state.h"

#include "core/object/class_db.h"
#include "core/os/mutex.h"
#include "core/variant/array.h"
#include "modules/vxscript/vxscript.h"

namespace {
constexpr int FIXED_SLOTS = 3;
} // namespace

void VXScriptFunctionState::_bind_methods() {
	ClassDB::bind_method(D_METHOD("resume", "arg"), &VXScriptFunctionState::resume, Variant());
	ClassDB::bind_method(D_METHOD("is_valid", "extended_check"), &VXScriptFunctionState::is_valid, false);
	ClassDB::bind_vararg_method(METHOD_FLAGS_DEFAULT, "_signal_callback", &VXScriptFunctionState::_signal_callback, MethodInfo("_signal_callback"));
	ClassDB::add_signal(get_class_static(), MethodInfo("completed", PropertyInfo(Variant::NIL, "result", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_NIL_IS_VARIANT)));
}

Variant VXScriptFunctionState::_signal_callback(const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	r_error.error = Callable::CallError::CALL_OK;
	if (p_argcount == 0) {
		r_error.error = Callable::CallError::CALL_TOO_FEW_ARGUMENTS;
		r_error.expected = 1;
		return Variant();
	}

	// The emitted arguments come first, the bound state last.
	Variant arg;
	if (p_argcount == 2) {
		arg = *p_args[0];
	} else if (p_argcount > 2) {
		Array extra;
		for (int i = 0; i < p_argcount - 1; i++) {
			extra.push_back(*p_args[i]);
		}
		arg = extra;
	}

	// Held across the resume: the one-shot connection that called us may have
	// held the last other reference.
	const Ref<VXScriptFunctionState> self = *p_args[p_argcount - 1];
	if (self.is_null()) {
		r_error.error = Callable::CallError::CALL_INVALID_ARGUMENT;
		r_error.argument = p_argcount - 1;
		r_error.expected = Variant::OBJECT;
		return Variant();
	}
	return resume(arg);
}

bool VXScriptFunctionState::is_valid(bool p_extended_check) const {
	if (function == nullptr) {
		return false;
	}
	if (!p_extended_check) {
		return true;
	}
	MutexLock lock(VXScriptLanguage::get_singleton()->language_lock);
	if (!scripts_list.in_list()) {
		return false;
	}
	return call_state.instance == nullptr || instances_list.in_list();
}

Variant VXScriptFunctionState::resume(const Variant &p_arg) {
	ERR_FAIL_NULL_V(function, Variant());
	{
		MutexLock lock(VXScriptLanguage::get_singleton()->language_lock);
		if (!scripts_list.in_list()) {
			ERR_FAIL_V_MSG(Variant(), "Resumed function '" + String(call_state.function_name) + "()' after await, but script is gone. At script: " + call_state.script_path + ":" + itos(call_state.line));
		}
		if (call_state.instance != nullptr && !instances_list.in_list()) {
			ERR_FAIL_V_MSG(Variant(), "Resumed function '" + String(call_state.function_name) + "()' after await, but class instance is gone. At script: " + call_state.script_path + ":" + itos(call_state.line));
		}
		// Out of both lists now, so nothing needs the lock once the frame runs.
		call_state.script->suspended_calls.remove(&scripts_list);
		if (instances_list.in_list()) {
			call_state.instance->suspended_calls.remove(&instances_list);
		}
	}

	call_state.result = p_arg;
	Callable::CallError call_error;
	Variant ret = function->call(nullptr, nullptr, 0, call_error, &call_state);

	// A frame that awaited again lives on in a new state of the same
	// function; the state the first caller holds must outlive the chain.
	bool finished = true;
	if (ret.is_ref_counted()) {
		VXScriptFunctionState *next = Object::cast_to<VXScriptFunctionState>(ret.get_validated_object());
		if (next != nullptr && next->function == function) {
			finished = false;
			next->origin_state = origin_state.is_valid() ? origin_state : Ref<VXScriptFunctionState>(this);
		}
	}

	function = nullptr;
	call_state.result = Variant();
	if (finished) {
		clear_stack();
	}
	return ret;
}

void VXScriptFunctionState::clear_stack() {
	if (call_state.stack_size == 0) {
		return;
	}
	Variant *slots = reinterpret_cast<Variant *>(call_state.stack.ptrw());
	for (int i = FIXED_SLOTS; i < call_state.stack_size; i++) {
		slots[i].~Variant();
	}
	call_state.stack_size = 0;
}

void VXScriptFunctionState::clear_connections() {
	List<Object::SignalConnection> connections;
	get_signals_connected_to_this(&connections);
	for (const List<Object::SignalConnection>::Element *e = connections.front(); e; e = e->next()) {
		Object *emitter = e->get().signal.get_object();
		if (emitter != nullptr) {
			emitter->disconnect(e->get().signal.get_name(), e->get().callable);
		}
	}
}

VXScriptFunctionState::VXScriptFunctionState() :
	scripts_list(this),
	instances_list(this) {
}

VXScriptFunctionState::~VXScriptFunctionState() {
	// A state that was never resumed still owns the copies of its frame: it
	// dies pending when the awaited object is freed, or when a cancellation
	// dropped its connections. Resumed states have no values left to release.
	VXScriptLanguage *language = VXScriptLanguage::get_singleton();
	if (language == nullptr) {
		if (function != nullptr) {
			clear_stack();
		}
		return;
	}
	MutexLock lock(language->language_lock);
	if (scripts_list.in_list()) {
		call_state.script->suspended_calls.remove(&scripts_list);
	}
	if (instances_list.in_list()) {
		call_state.instance->suspended_calls.remove(&instances_list);
	}
	if (function != nullptr) {
		clear_stack();
	}
}
