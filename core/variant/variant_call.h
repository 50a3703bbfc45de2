// The built-in method registry of the value types: one record per method
// and type (checked, validated and pointer-call entry points, argument names
// and defaults, flags, types), the per-type tables that hold them, and the
// registration entry points the per-type table files call at start-up.
//
// Lifecycle: the tables are created by register_string_methods (the first
// registration function), filled by register_builtin_method_tables on the
// main thread, then sealed: from then on they are read-only and read from
// any thread without locks, and a late registration is reported and
// refused. unregister_builtin_method_tables frees everything at shutdown.
//
// Lookups go by interned name (the hash stored in the StringName, identity
// comparison), so no text is compared. The Variant queries over these tables
// are declared in variant.h and defined in variant_call.cpp.
#pragma once

#include "core/object/object.h"
#include "core/templates/a_hash_map.h"
#include "core/templates/hash_map.h"
#include "core/templates/list.h"
#include "core/templates/local_vector.h"
#include "core/variant/variant.h"

struct BuiltinMethodInfo {
	typedef void (*CallFunc)(Variant *p_base, const Variant **p_args, int p_argcount, Variant &r_ret, const Vector<Variant> &p_defvals, Callable::CallError &r_error);
	typedef Variant::ValidatedBuiltInMethod ValidatedCallFunc;
	typedef Variant::PTRBuiltInMethod PTRCallFunc;
	typedef Variant::Type (*ArgumentTypeFunc)(int p_arg);

	CallFunc call = nullptr;
	ValidatedCallFunc validated_call = nullptr;
	PTRCallFunc ptrcall = nullptr;

	// The defaults of the last default_arguments.size() arguments, in order.
	Vector<Variant> default_arguments;
	Vector<String> argument_names;

	bool is_const = false;
	bool is_static = false;
	bool has_return_type = false;
	bool is_vararg = false;
	// NIL with has_return_type: the result may be any value.
	Variant::Type return_type = Variant::NIL;
	int argument_count = 0;
	ArgumentTypeFunc get_argument_type = nullptr;

	MethodInfo make_method_info(const StringName &p_name) const;
	// 32-bit signature hash over constness, staticness, variadicity, result
	// and argument types; names and defaults do not enter it.
	uint32_t compute_hash() const;
};

// What a binding hands to the registry; the per-form templates of
// variant_call_bind.h fill it.
struct BuiltinMethodBinding {
	BuiltinMethodInfo::CallFunc call = nullptr;
	BuiltinMethodInfo::ValidatedCallFunc validated_call = nullptr;
	BuiltinMethodInfo::PTRCallFunc ptrcall = nullptr;
	BuiltinMethodInfo::ArgumentTypeFunc get_argument_type = nullptr;
	Variant::Type base_type = Variant::NIL;
	bool is_const = false;
	bool is_static = false;
	bool has_return_type = false;
	bool is_vararg = false;
	Variant::Type return_type = Variant::NIL;
	int argument_count = 0;
};

// Adds the current record of a method. Refused with a report when the type
// already has the name, when the argument names do not match the fixed
// argument count (a vararg binding must name at least its fixed arguments,
// since signatures read one name per fixed argument; it may name more), or
// when the tables are not open for registration (not created yet, or
// sealed).
void register_builtin_method_record(const char *p_name, const BuiltinMethodBinding &p_binding, const Vector<String> &p_argument_names, const Vector<Variant> &p_default_arguments);
// Adds an older signature of a method that already has its current record.
void register_builtin_compat_method_record(const char *p_name, const BuiltinMethodBinding &p_binding, const Vector<String> &p_argument_names, const Vector<Variant> &p_default_arguments);

// Start-up and shutdown of every built-in method, constant and enumeration
// table; called by Variant::register_tables / unregister_tables.
void register_builtin_method_tables();
void unregister_builtin_method_tables();

// The per-type registration functions, in the order
// register_builtin_method_tables runs them.
void register_string_methods();
void register_math_methods();
void register_misc_methods();
void register_array_methods();
// Called by register_array_methods, after Array's own methods.
void register_packed_array_methods();
void register_builtin_constants();

// Table lifecycle steps, exposed for register_string_methods (which creates
// the tables) and for tests that rebuild the tables around their own
// registrations.
void create_builtin_method_tables();
void seal_builtin_method_tables();
bool are_builtin_method_tables_sealed();

// The constant and enumeration tables, created and freed with the method
// tables.
void create_builtin_constant_tables();
void free_builtin_constant_tables();

// Registration of constants and enumerations (register_builtin_constants).
// add_enum_constant refuses a member name that is already an integer
// constant, an enumeration name or a member of an enumeration of the type.
void add_enum_constant(Variant::Type p_type, const StringName &p_enumeration_name, const StringName &p_member_name, int32_t p_value);
void add_value_constant(Variant::Type p_type, const StringName &p_name, const Variant &p_value);

// Small builders for registration lines: argument names and default values.
template <typename... P>
Vector<String> sarray(P... p_names) {
	Vector<String> names;
	names.resize(int64_t(sizeof...(P)));
	if constexpr (sizeof...(P) > 0) {
		String *w = names.ptrw();
		int i = 0;
		((w[i++] = String(p_names)), ...);
	}
	return names;
}

template <typename... P>
Vector<Variant> varray(P... p_values) {
	Vector<Variant> values;
	values.resize(int64_t(sizeof...(P)));
	if constexpr (sizeof...(P) > 0) {
		Variant *w = values.ptrw();
		int i = 0;
		((w[i++] = Variant(p_values)), ...);
	}
	return values;
}
