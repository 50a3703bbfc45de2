// The script language's own utility functions (convert, type_exists, char,
// ord, range, load, inst_to_dict, dict_to_inst, Color8, print_debug,
// print_stack, get_stack, len, is_instance_of), kept in one table by name
// beside the engine's global utility functions.
//
// The module's start-up fills the table once (register_functions) and its
// shutdown empties it (unregister_functions); in between it is read-only and
// read from any thread without a lock. Lookups are one hash probe on the
// interned name's stored hash.
//
// A body writes its result slot on every path. On failure it fills the call
// error and may leave its message (a String) in the result slot, which the
// callers show. Bodies keep no state; the stack functions read the calling
// thread's script call stack.
#pragma once

#include "core/object/object.h"
#include "core/string/string_name.h"
#include "core/variant/callable.h"
#include "core/variant/variant.h"

#include "core/templates/list.h"

class VXScriptUtilityFunctions {
public:
	typedef void (*FunctionPtr)(Variant *r_ret, const Variant **p_args, int p_arg_count, Callable::CallError &r_error);

	struct FunctionInfo {
		FunctionPtr function = nullptr;
		MethodInfo info;
		bool is_constant = false;
	};

	// The fourteen functions, in their fixed order.
	static void register_functions();
	// Empties the table and drops the name list.
	static void unregister_functions();
	// A name already present is reported and the first entry kept.
	static void _register_function(const StringName &p_name, FunctionPtr p_function, const MethodInfo &p_info, bool p_is_constant);

	// The queries below report an unknown name ("Parameter \"info\" is null.")
	// and give the empty answer; these two do not report.
	static bool function_exists(const StringName &p_function);
	// Appends the names in registration order.
	static void get_function_list(List<StringName> *r_functions);

	static FunctionPtr get_function(const StringName &p_function);
	static bool has_function_return_value(const StringName &p_function);
	static Variant::Type get_function_return_type(const StringName &p_function);
	static StringName get_function_return_class(const StringName &p_function);
	static Variant::Type get_function_argument_type(const StringName &p_function, int p_arg);
	// 0 for the vararg functions.
	static int get_function_argument_count(const StringName &p_function);
	static bool is_function_vararg(const StringName &p_function);
	static bool is_function_constant(const StringName &p_function);
	static MethodInfo get_function_info(const StringName &p_function);
};
