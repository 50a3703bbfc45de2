// The object a VXScript call becomes while it waits in `await`.
//
// When a running function awaits a signal, the virtual machine copies its
// frame into a new VXScriptFunctionState, connects the awaited signal one-shot
// to the state's _signal_callback (the state bound as the last argument) and
// hands the state to the caller. The emission resumes the frame where it
// stopped; scripts see the state as an object with resume(), is_valid() and
// the signal "completed", which carries the function's final return value.
//
// Lists: a pending state is linked into its script's suspended_calls and, for
// a call on an instance, into the instance's suspended_calls, both guarded by
// the VXScript language's language_lock. A script reload or a dying instance
// takes the state out of those lists and calls clear_connections() and
// clear_stack(); resume() then refuses to run the frame.
//
// Ownership: reference counted. The caller that received the state, the
// awaited signal's connection (bound argument) and later states of the same
// call chain (origin_state) hold it. The saved Variants in call_state.stack
// (slots 3 and up) are owned by the state until it is resumed: the machine
// releases the frame's values in place when the resumed call ends or awaits
// again. A state that dies before it was resumed releases them itself.
//
// Threads: the resumed call runs on the thread that emits the signal or calls
// resume(); only list membership is shared, under the language lock.
#pragma once

#include "core/object/ref_counted.h"
#include "core/templates/self_list.h"
#include "modules/vxscript/vxscript_function.h"

class VXScriptFunctionState : public RefCounted {
	VXCLASS(VXScriptFunctionState, RefCounted);

	friend class VXScriptFunction;
	friend class VXScript;
	friend class VXScriptInstance;

	// The suspended function; null once the state has been resumed.
	VXScriptFunction *function = nullptr;
	VXScriptFunction::CallState call_state;
	// When a resumed call awaits again, the new state holds the state the
	// first caller received, so it lives until the whole chain ends.
	Ref<VXScriptFunctionState> origin_state;
	SelfList<VXScriptFunctionState> scripts_list;
	SelfList<VXScriptFunctionState> instances_list;

	// Target of the awaited signal: the emitted arguments, then this state.
	Variant _signal_callback(const Variant **p_args, int p_argcount, Callable::CallError &r_error);

protected:
	static void _bind_methods();

public:
	// Continues the suspended call with p_arg as the value of the await.
	// Null, reported, when the state was resumed already or its script or
	// instance went away (the frame does not run then).
	Variant resume(const Variant &p_arg = Variant());
	// False once resumed. With p_extended_check, also false when the state
	// is no longer in its script's (and instance's) list of suspended calls.
	bool is_valid(bool p_extended_check = false) const;

	// Releases the saved frame values (slots 3 and up); the byte storage
	// stays until the state dies. Callers hold the language lock or own the
	// state exclusively.
	void clear_stack();
	// Disconnects every connection that targets this state; may release the
	// last reference to it.
	void clear_connections();

	// The machine's view while it fills a new state and resumes one.
	VXScriptFunction *get_function() const { return function; }
	void set_function(VXScriptFunction *p_function) { function = p_function; }
	VXScriptFunction::CallState &get_call_state() { return call_state; }
	SelfList<VXScriptFunctionState> *get_scripts_list() { return &scripts_list; }
	SelfList<VXScriptFunctionState> *get_instances_list() { return &instances_list; }

	VXScriptFunctionState();
	~VXScriptFunctionState() override;
};
