// VXScriptFunction: the compiled form of one script function (or lambda,
// implicit initializer, static initializer), and VXScriptDataType, the
// run-time type record that typed arguments, returns, temporaries and
// containers are checked against.
//
// Sections: VXScriptDataType; VXScriptFunction (instruction set, operand
// encoding, call state, fields, operations).
//
// Ownership: the byte-code generator creates a record with write_start and
// owns it until write_end; the record then belongs to its script (or, for a
// lambda, to the parent record's `lambdas`). After write_end every table is
// immutable: the machine reads code and tables only through the count and
// pointer pairs, and a pointer is null exactly when its count is 0. The only
// words that change later are the cache words of OPCODE_OPERATOR, which the
// machine fills under a lock.
//
// Threads: a finished record may be read and executed by any number of
// threads at once; the profiling counters are atomic. Construction and
// destruction join and leave the language's list of live records under the
// language's lock.
//
// Costs: is_type is constant time for builtin types, walks the class or
// script chain for object types; can_contain_object walks nested element
// types.
#pragma once

#include "core/object/script_language.h"
#include "core/os/mutex.h"
#include "core/string/string_name.h"
#include "core/string/ustring.h"
#include "core/templates/hash_map.h"
#include "core/templates/list.h"
#include "core/templates/local_vector.h"
#include "core/templates/self_list.h"
#include "core/templates/vector.h"
#include "core/variant/callable.h"
#include "core/variant/variant.h"

#include <atomic>

class MethodBind;
class VXScript;
class VXScriptInstance;
struct VXScriptCallSites;

// ---------------------------------------------------------------------------
// VXScriptDataType

class VXScriptDataType {
public:
	// The numbering is fixed: the machine and the compiler's type conversion
	// rely on it. Any other value is accepted by no value.
	enum Kind : int32_t {
		UNINITIALIZED = 0, // no type: every value is accepted
		BUILTIN = 1,
		NATIVE = 2,
		SCRIPT = 3, // a script class of any language
		VXSCRIPT = 4, // a class of this language
	};

	// Typed Array: index 0 is the element type. Typed Dictionary: index 0 the
	// key type, index 1 the value type. Empty for everything else.
	Vector<VXScriptDataType> container_element_types;
	Kind kind = UNINITIALIZED;
	Variant::Type builtin_type = Variant::NIL;
	StringName native_type;
	// Identity compared by the type tests; script_type_ref keeps it alive.
	Script *script_type = nullptr;
	Ref<Script> script_type_ref;

	// With p_allow_implicit_conversion a builtin type also accepts values
	// that convert to it strictly.
	bool is_type(const Variant &p_variant, bool p_allow_implicit_conversion = false) const;
	// Whether a slot of this type may keep an object alive.
	bool can_contain_object() const;

	// A negative index is reported and changes nothing; missing entries in
	// front of p_index are filled with untyped entries.
	void set_container_element_type(int p_index, const VXScriptDataType &p_element_type);
	// Out of range: reported, answered with an untyped type.
	VXScriptDataType get_container_element_type(int p_index) const;
	// Out of range: an untyped type, without a report.
	VXScriptDataType get_container_element_type_or_variant(int p_index) const;
	bool has_container_element_types() const { return !container_element_types.is_empty(); }

	// Equal kinds, builtin and native types, either script pointer or
	// reference equal, and pairwise equal element types.
	bool operator==(const VXScriptDataType &p_other) const;
	bool operator!=(const VXScriptDataType &p_other) const { return !(*this == p_other); }
};

// ---------------------------------------------------------------------------
// VXScriptFunction

class VXScriptFunction {
public:
	// The instruction set. Codes are binding for the generator and the
	// machine (the machine dispatches through a 158-entry table indexed by
	// the code). Operand layouts are listed beside each code; A = encoded
	// address, K = constant-space address, N = global_names index, T =
	// Variant::Type, I = plain integer, X = entry-point table index,
	// J = absolute code position. Counted instructions carry, as their
	// second word, the number of A/K operands that follow.
	enum Opcode : int32_t {
		OPCODE_OPERATOR = 0, // A left, A right, A target, I operator, cache: type pair, result type, evaluator (OPERATOR_FUNC_WORDS)
		OPCODE_OPERATOR_VALIDATED = 1, // A left, A right, A target, X operator_funcs
		OPCODE_TYPE_TEST_BUILTIN = 2, // A target, A value, T
		OPCODE_TYPE_TEST_ARRAY = 3, // A target, A value, K element script, T, N element class
		OPCODE_TYPE_TEST_DICTIONARY = 4, // A target, A value, K key script, K value script, T key, N key class, T value, N value class
		OPCODE_TYPE_TEST_NATIVE = 5, // A target, A value, N class
		OPCODE_TYPE_TEST_SCRIPT = 6, // A target, A value, K script
		OPCODE_SET_KEYED = 7, // A target, A key, A value
		OPCODE_SET_KEYED_VALIDATED = 8, // A target, A key, A value, X keyed_setters
		OPCODE_SET_INDEXED_VALIDATED = 9, // A target, A index, A value, X indexed_setters
		OPCODE_GET_KEYED = 10, // A source, A key, A target
		OPCODE_GET_KEYED_VALIDATED = 11, // A source, A key, A target, X keyed_getters
		OPCODE_GET_INDEXED_VALIDATED = 12, // A source, A index, A target, X indexed_getters
		OPCODE_SET_NAMED = 13, // A target, A value, N name
		OPCODE_SET_NAMED_VALIDATED = 14, // A target, A value, X setters
		OPCODE_GET_NAMED = 15, // A source, A target, N name
		OPCODE_GET_NAMED_VALIDATED = 16, // A source, A target, X getters
		OPCODE_SET_MEMBER = 17, // A value, N name
		OPCODE_GET_MEMBER = 18, // A target, N name
		OPCODE_SET_STATIC_VARIABLE = 19, // A value, A class, I index
		OPCODE_GET_STATIC_VARIABLE = 20, // A target, A class, I index
		OPCODE_ASSIGN = 21, // A target, A source
		OPCODE_ASSIGN_NULL = 22, // A target
		OPCODE_ASSIGN_TRUE = 23, // A target
		OPCODE_ASSIGN_FALSE = 24, // A target
		OPCODE_ASSIGN_TYPED_BUILTIN = 25, // A target, A source, T
		OPCODE_ASSIGN_TYPED_ARRAY = 26, // A target, A source, K element script, T, N element class
		OPCODE_ASSIGN_TYPED_DICTIONARY = 27, // A target, A source, K key script, K value script, T key, N key class, T value, N value class
		OPCODE_ASSIGN_TYPED_NATIVE = 28, // A target, A source, K class object
		OPCODE_ASSIGN_TYPED_SCRIPT = 29, // A target, A source, K script
		OPCODE_CAST_TO_BUILTIN = 30, // A source, A target, T
		OPCODE_CAST_TO_NATIVE = 31, // A source, A target, K class object
		OPCODE_CAST_TO_SCRIPT = 32, // A source, A target, K script
		OPCODE_CONSTRUCT = 33, // c=argc+1; A args.., A target, I argc, T
		OPCODE_CONSTRUCT_VALIDATED = 34, // c=argc+1; A args.., A target, I argc, X constructors
		OPCODE_CONSTRUCT_ARRAY = 35, // c=n+1; A elements.., A target, I n
		OPCODE_CONSTRUCT_TYPED_ARRAY = 36, // c=n+2; A elements.., A target, K element script, I n, T, N element class
		OPCODE_CONSTRUCT_DICTIONARY = 37, // c=2p+1; (A key, A value).., A target, I p
		OPCODE_CONSTRUCT_TYPED_DICTIONARY = 38, // c=2p+3; (A key, A value).., A target, K key script, K value script, I p, T key, N key class, T value, N value class
		OPCODE_CALL = 39, // c=argc+2; A args.., A base, A target, I argc, N method
		OPCODE_CALL_RETURN = 40, // as OPCODE_CALL, result stored
		OPCODE_CALL_ASYNC = 41, // as OPCODE_CALL, result may be a suspended state
		OPCODE_CALL_UTILITY = 42, // c=argc+1; A args.., A target, I argc, N function
		OPCODE_CALL_UTILITY_VALIDATED = 43, // c=argc+1; A args.., A target, I argc, X utilities
		OPCODE_CALL_VXSCRIPT_UTILITY = 44, // c=argc+1; A args.., A target, I argc, X vxs_utilities
		OPCODE_CALL_BUILTIN_TYPE_VALIDATED = 45, // c=argc+2; A args.., A base, A target, I argc, X builtin_methods
		OPCODE_CALL_SUPER = 46, // c=argc+1; A args.., A target, I argc, N function
		OPCODE_CALL_METHOD_BIND = 47, // c=argc+2; A args.., A base, A target, I argc, X methods
		OPCODE_CALL_METHOD_BIND_RETURN = 48, // as OPCODE_CALL_METHOD_BIND, result stored
		OPCODE_CALL_BUILTIN_STATIC = 49, // c=argc+1; A args.., A target, T, N method, I argc
		OPCODE_CALL_NATIVE_STATIC = 50, // c=argc+1; A args.., A target, X methods, I argc
		OPCODE_CALL_NATIVE_STATIC_VALIDATED_RETURN = 51, // c=argc+1; A args.., A target, I argc, X methods
		OPCODE_CALL_NATIVE_STATIC_VALIDATED_NO_RETURN = 52, // as 51
		OPCODE_CALL_METHOD_BIND_VALIDATED_RETURN = 53, // c=argc+2; A args.., A base, A target, I argc, X methods
		OPCODE_CALL_METHOD_BIND_VALIDATED_NO_RETURN = 54, // as 53
		OPCODE_AWAIT = 55, // A operand
		OPCODE_AWAIT_RESUME = 56, // A target; always right after OPCODE_AWAIT
		OPCODE_CREATE_LAMBDA = 57, // c=k+1; A captures.., A target, I k, X lambdas
		OPCODE_CREATE_SELF_LAMBDA = 58, // as 57, bound to self
		OPCODE_JUMP = 59, // J
		OPCODE_JUMP_IF = 60, // A condition, J
		OPCODE_JUMP_IF_NOT = 61, // A condition, J
		OPCODE_JUMP_TO_DEFAULT_ARGUMENT = 62, // continues at default_arguments[optional arguments left out]
		OPCODE_JUMP_IF_SHARED = 63, // A value, J
		OPCODE_RETURN = 64, // A value
		OPCODE_RETURN_TYPED_BUILTIN = 65, // A value, T
		OPCODE_RETURN_TYPED_ARRAY = 66, // A value, K element script, T, N element class
		OPCODE_RETURN_TYPED_DICTIONARY = 67, // A value, K key script, K value script, T key, N key class, T value, N value class
		OPCODE_RETURN_TYPED_NATIVE = 68, // A value, K class object
		OPCODE_RETURN_TYPED_SCRIPT = 69, // A value, K script
		// Loops. Begin and step forms: A counter, A container, A iterator, J
		// exit; range begin: A counter, A from, A to, A step, A iterator, J;
		// range step: A counter, A to, A step, A iterator, J.
		OPCODE_ITERATE_BEGIN = 70,
		OPCODE_ITERATE_BEGIN_INT = 71,
		OPCODE_ITERATE_BEGIN_FLOAT = 72,
		OPCODE_ITERATE_BEGIN_VECTOR2 = 73,
		OPCODE_ITERATE_BEGIN_VECTOR2I = 74,
		OPCODE_ITERATE_BEGIN_VECTOR3 = 75,
		OPCODE_ITERATE_BEGIN_VECTOR3I = 76,
		OPCODE_ITERATE_BEGIN_STRING = 77,
		OPCODE_ITERATE_BEGIN_DICTIONARY = 78,
		OPCODE_ITERATE_BEGIN_ARRAY = 79,
		OPCODE_ITERATE_BEGIN_PACKED_BYTE_ARRAY = 80,
		OPCODE_ITERATE_BEGIN_PACKED_INT32_ARRAY = 81,
		OPCODE_ITERATE_BEGIN_PACKED_INT64_ARRAY = 82,
		OPCODE_ITERATE_BEGIN_PACKED_FLOAT32_ARRAY = 83,
		OPCODE_ITERATE_BEGIN_PACKED_FLOAT64_ARRAY = 84,
		OPCODE_ITERATE_BEGIN_PACKED_STRING_ARRAY = 85,
		OPCODE_ITERATE_BEGIN_PACKED_VECTOR2_ARRAY = 86,
		OPCODE_ITERATE_BEGIN_PACKED_VECTOR3_ARRAY = 87,
		OPCODE_ITERATE_BEGIN_PACKED_COLOR_ARRAY = 88,
		OPCODE_ITERATE_BEGIN_PACKED_VECTOR4_ARRAY = 89,
		OPCODE_ITERATE_BEGIN_OBJECT = 90,
		OPCODE_ITERATE_BEGIN_RANGE = 91,
		OPCODE_ITERATE = 92,
		OPCODE_ITERATE_INT = 93,
		OPCODE_ITERATE_FLOAT = 94,
		OPCODE_ITERATE_VECTOR2 = 95,
		OPCODE_ITERATE_VECTOR2I = 96,
		OPCODE_ITERATE_VECTOR3 = 97,
		OPCODE_ITERATE_VECTOR3I = 98,
		OPCODE_ITERATE_STRING = 99,
		OPCODE_ITERATE_DICTIONARY = 100,
		OPCODE_ITERATE_ARRAY = 101,
		OPCODE_ITERATE_PACKED_BYTE_ARRAY = 102,
		OPCODE_ITERATE_PACKED_INT32_ARRAY = 103,
		OPCODE_ITERATE_PACKED_INT64_ARRAY = 104,
		OPCODE_ITERATE_PACKED_FLOAT32_ARRAY = 105,
		OPCODE_ITERATE_PACKED_FLOAT64_ARRAY = 106,
		OPCODE_ITERATE_PACKED_STRING_ARRAY = 107,
		OPCODE_ITERATE_PACKED_VECTOR2_ARRAY = 108,
		OPCODE_ITERATE_PACKED_VECTOR3_ARRAY = 109,
		OPCODE_ITERATE_PACKED_COLOR_ARRAY = 110,
		OPCODE_ITERATE_PACKED_VECTOR4_ARRAY = 111,
		OPCODE_ITERATE_OBJECT = 112,
		OPCODE_ITERATE_RANGE = 113,
		OPCODE_STORE_GLOBAL = 114, // A target, I global index
		OPCODE_STORE_NAMED_GLOBAL = 115, // A target, N global name
		// Retype: A address. The code for Variant::Type t is 115 + t.
		OPCODE_RETYPE_BOOL = 116,
		OPCODE_RETYPE_INT = 117,
		OPCODE_RETYPE_FLOAT = 118,
		OPCODE_RETYPE_STRING = 119,
		OPCODE_RETYPE_VECTOR2 = 120,
		OPCODE_RETYPE_VECTOR2I = 121,
		OPCODE_RETYPE_RECT2 = 122,
		OPCODE_RETYPE_RECT2I = 123,
		OPCODE_RETYPE_VECTOR3 = 124,
		OPCODE_RETYPE_VECTOR3I = 125,
		OPCODE_RETYPE_TRANSFORM2D = 126,
		OPCODE_RETYPE_VECTOR4 = 127,
		OPCODE_RETYPE_VECTOR4I = 128,
		OPCODE_RETYPE_PLANE = 129,
		OPCODE_RETYPE_QUATERNION = 130,
		OPCODE_RETYPE_AABB = 131,
		OPCODE_RETYPE_BASIS = 132,
		OPCODE_RETYPE_TRANSFORM3D = 133,
		OPCODE_RETYPE_PROJECTION = 134,
		OPCODE_RETYPE_COLOR = 135,
		OPCODE_RETYPE_STRING_NAME = 136,
		OPCODE_RETYPE_NODE_PATH = 137,
		OPCODE_RETYPE_RID = 138,
		OPCODE_RETYPE_OBJECT = 139,
		OPCODE_RETYPE_CALLABLE = 140,
		OPCODE_RETYPE_SIGNAL = 141,
		OPCODE_RETYPE_DICTIONARY = 142,
		OPCODE_RETYPE_ARRAY = 143,
		OPCODE_RETYPE_PACKED_BYTE_ARRAY = 144,
		OPCODE_RETYPE_PACKED_INT32_ARRAY = 145,
		OPCODE_RETYPE_PACKED_INT64_ARRAY = 146,
		OPCODE_RETYPE_PACKED_FLOAT32_ARRAY = 147,
		OPCODE_RETYPE_PACKED_FLOAT64_ARRAY = 148,
		OPCODE_RETYPE_PACKED_STRING_ARRAY = 149,
		OPCODE_RETYPE_PACKED_VECTOR2_ARRAY = 150,
		OPCODE_RETYPE_PACKED_VECTOR3_ARRAY = 151,
		OPCODE_RETYPE_PACKED_COLOR_ARRAY = 152,
		OPCODE_RETYPE_PACKED_VECTOR4_ARRAY = 153,
		OPCODE_ASSERT = 154, // A condition, A message
		OPCODE_BREAKPOINT = 155,
		OPCODE_LINE = 156, // I line
		OPCODE_END = 157, // last instruction of every function
		OPCODE_MAX = 158,
	};

	// Operand words: bits 24 and up name the space, the low 24 bits index it.
	enum Address : int32_t {
		ADDR_BITS = 24,
		ADDR_MASK = (1 << ADDR_BITS) - 1,
		ADDR_TYPE_MASK = ~ADDR_MASK,
		ADDR_TYPE_STACK = 0,
		ADDR_TYPE_CONSTANT = 1,
		ADDR_TYPE_MEMBER = 2,
		ADDR_TYPE_MAX = 3, // a space of this value or more is a bad address
	};

	// Fixed stack slots of every frame; parameters start right after them.
	enum FixedAddresses : int32_t {
		ADDR_STACK_SELF = 0,
		ADDR_STACK_CLASS = 1,
		ADDR_STACK_NIL = 2,
		FIXED_ADDRESSES_MAX = 3,
	};

	// Words the evaluator pointer of OPCODE_OPERATOR occupies in the code
	// (two on 64-bit builds: the code never leaves memory).
	static constexpr int OPERATOR_FUNC_WORDS = int(sizeof(Variant::ValidatedOperatorEvaluator) / sizeof(int32_t));
	// Opcode, three addresses, operator, type pair, result type, evaluator.
	static constexpr int OPERATOR_INSTRUCTION_WORDS = 7 + OPERATOR_FUNC_WORDS;

	// Where a suspended call continues; filled by OPCODE_AWAIT, kept inside
	// the function state object.
	struct CallState {
		Signal completed;
		VXScript *script = nullptr;
		VXScriptInstance *instance = nullptr;
		StringName function_name;
		String script_path;
		// The saved frame block; slots 0-2 are never saved.
		Vector<uint8_t> stack;
		int stack_size = 0;
		int ip = 0;
		int line = 0;
		int defarg = 0;
		Variant result;
	};

	// Where a local becomes visible (added) or leaves scope, in code order.
	struct LocalDebugEntry {
		int line = 0;
		int pos = 0;
		bool added = false;
		StringName identifier;
	};

	struct Profile {
		// Updated atomically by the machine on entry while profiling.
		std::atomic<uint64_t> call_count{ 0 };
		std::atomic<uint64_t> self_time{ 0 };
		std::atomic<uint64_t> total_time{ 0 };
		std::atomic<uint64_t> frame_call_count{ 0 };
		std::atomic<uint64_t> frame_self_time{ 0 };
		std::atomic<uint64_t> frame_total_time{ 0 };
		uint64_t last_frame_call_count = 0;
		uint64_t last_frame_self_time = 0;
		uint64_t last_frame_total_time = 0;
		struct NativeProfile {
			uint64_t call_count = 0;
			uint64_t total_time = 0;
			String signature;
		};
		HashMap<String, NativeProfile> native_calls;
		HashMap<String, NativeProfile> last_native_calls;
	};

	// Fields, in the order the machine and the compiler expect them. The
	// generator fills them between write_start and write_end; afterwards
	// only `profile` and the OPCODE_OPERATOR cache words change.
	StringName name;
	StringName source;
	bool _static = false;
	Vector<VXScriptDataType> argument_types;
	VXScriptDataType return_type;
	MethodInfo method_info;
	Variant rpc_config;
	VXScript *_script = nullptr; // not owned
	int _initial_line = 0;
	int _argument_count = 0;
	int _vararg_index = -1; // stack slot of the rest Array, -1 when none
	int _stack_size = 0;
	int _instruction_args_size = 0;

	SelfList<VXScriptFunction> function_list;

	// Stack slot to type: typed temporaries, set to their type's default on
	// every entry. Insertion-ordered.
	HashMap<int, Variant::Type> temporary_slots;
	List<LocalDebugEntry> stack_debug;

	Vector<int> code;
	// Entry k: where execution continues when a call leaves out k optional
	// arguments.
	Vector<int> default_arguments;
	Vector<Variant> constants;
	Vector<StringName> global_names;

	Vector<Variant::ValidatedOperatorEvaluator> operator_funcs;
	Vector<Variant::ValidatedSetter> setters;
	Vector<Variant::ValidatedGetter> getters;
	Vector<Variant::ValidatedKeyedSetter> keyed_setters;
	Vector<Variant::ValidatedKeyedGetter> keyed_getters;
	Vector<Variant::ValidatedIndexedSetter> indexed_setters;
	Vector<Variant::ValidatedIndexedGetter> indexed_getters;
	Vector<Variant::ValidatedBuiltInMethod> builtin_methods;
	Vector<Variant::ValidatedConstructor> constructors;
	Vector<Variant::ValidatedUtilityFunction> utilities;
	// This language's own utility functions.
	typedef void (*VXScriptUtilityFunction)(Variant *r_ret, const Variant **p_args, int p_arg_count, Callable::CallError &r_error);
	Vector<VXScriptUtilityFunction> vxs_utilities;
	Vector<MethodBind *> methods;
	Vector<VXScriptFunction *> lambdas; // owned

	int _code_size = 0;
	int _default_arg_count = 0;
	int _constant_count = 0;
	int _global_names_count = 0;
	int _operator_funcs_count = 0;
	int _setters_count = 0;
	int _getters_count = 0;
	int _keyed_setters_count = 0;
	int _keyed_getters_count = 0;
	int _indexed_setters_count = 0;
	int _indexed_getters_count = 0;
	int _builtin_methods_count = 0;
	int _constructors_count = 0;
	int _utilities_count = 0;
	int _vxs_utilities_count = 0;
	int _methods_count = 0;
	int _lambdas_count = 0;

	const int *_code_ptr = nullptr;
	const int *_default_arg_ptr = nullptr;
	const Variant *_constants_ptr = nullptr;
	const StringName *_global_names_ptr = nullptr;
	const Variant::ValidatedOperatorEvaluator *_operator_funcs_ptr = nullptr;
	const Variant::ValidatedSetter *_setters_ptr = nullptr;
	const Variant::ValidatedGetter *_getters_ptr = nullptr;
	const Variant::ValidatedKeyedSetter *_keyed_setters_ptr = nullptr;
	const Variant::ValidatedKeyedGetter *_keyed_getters_ptr = nullptr;
	const Variant::ValidatedIndexedSetter *_indexed_setters_ptr = nullptr;
	const Variant::ValidatedIndexedGetter *_indexed_getters_ptr = nullptr;
	const Variant::ValidatedBuiltInMethod *_builtin_methods_ptr = nullptr;
	const Variant::ValidatedConstructor *_constructors_ptr = nullptr;
	const Variant::ValidatedUtilityFunction *_utilities_ptr = nullptr;
	const VXScriptUtilityFunction *_vxs_utilities_ptr = nullptr;
	MethodBind *const *_methods_ptr = nullptr;
	VXScriptFunction *const *_lambdas_ptr = nullptr;

	// "<source> - <name>", made by write_start.
	CharString debug_label;
	const char *debug_label_ptr = "";

	// Display names by entry index; only read to print and inspect code,
	// and by the machine's error messages for vxs_utilities.
	Vector<String> operator_names;
	Vector<String> setter_names;
	Vector<String> getter_names;
	Vector<String> builtin_methods_names;
	Vector<String> constructors_names;
	Vector<String> utilities_names;
	Vector<String> vxs_utilities_names;

	StringName signature;
	Profile profile;

	// Set by write_end once every instruction's length, jump target, stack
	// and constant address and table index has been checked against this
	// record; the machine then skips those checks. Hand-made code stays
	// unverified and keeps them. Member addresses are always checked.
	bool _code_verified = false;
	// Remembered targets of this record's calls by name (verified code
	// only; see vxscript_call_cache.h).
	VXScriptCallSites *_call_sites = nullptr;
	void _build_call_sites();
	// temporary_slots' typed entries inside the frame, as a flat list the
	// call's entry walks (verified code only).
	struct TypedTemporary {
		int32_t slot;
		Variant::Type type;
	};
	LocalVector<TypedTemporary> _typed_temporaries;

	// Out of range: reported, answered with the String "<errconst>".
	Variant get_constant(int p_idx) const;
	// Out of range: reported, answered with "<errgname>".
	StringName get_global_name(int p_idx) const;

	const StringName &get_name() const { return name; }
	const StringName &get_source() const { return source; }
	bool is_static() const { return _static; }
	VXScript *get_script() const { return _script; }
	int get_argument_count() const { return _argument_count; }
	int get_default_argument_count() const { return _default_arg_count; }
	int get_max_stack_size() const { return _stack_size; }
	const MethodInfo &get_method_info() const { return method_info; }
	const Variant &get_rpc_config() const { return rpc_config; }

	// The virtual machine: runs the code on p_instance (null for none). With
	// p_state the arguments are ignored and a suspended call continues.
	Variant call(VXScriptInstance *p_instance, const Variant **p_args, int p_argcount, Callable::CallError &r_err, CallState *p_state = nullptr);
	// Counts one native call of p_func_class.p_func_name taking p_t_taken
	// microseconds into profile.native_calls (the machine, while profiling
	// native calls).
	void _profile_native_call(uint64_t p_t_taken, const String &p_func_name, const String &p_func_class = String());
	// The machine itself; t_verified (a record whose code verify_code
	// accepted) skips the checks the verification already made.
	template <bool t_verified>
	Variant _call(VXScriptInstance *p_instance, const Variant **p_args, int p_argcount, Callable::CallError &r_err, CallState *p_state);

	// The locals visible before p_line and their stack slots, in the order
	// they came into view; appended to r_stackvars.
	void debug_get_stack_member_state(int p_line, List<KeyValuePair<StringName, int>> *r_stackvars) const;

	// Operand layout of an opcode, one letter per operand word after the
	// code: A address, K constant address, N name index, T type, I integer,
	// J jump target, '.' a cache word, '#' the count word followed by that
	// many addresses, and a lower-case letter per entry-point table (o
	// operator_funcs, s setters, g getters, k keyed_setters, q keyed_getters,
	// i indexed_setters, j indexed_getters, b builtin_methods, c
	// constructors, u utilities, v vxs_utilities, m methods, l lambdas).
	// Null for an unknown opcode.
	static const char *get_operand_layout(int p_opcode);
	// "OPCODE_..." text of an opcode, or null when unknown.
	static const char *get_opcode_name(int p_opcode);
	// Length in words of the instruction at p_ip of p_code (p_size words),
	// or 0 when the opcode is unknown or its operands run past the end.
	static int get_instruction_length(const int *p_code, int p_size, int p_ip);
	// Checks every instruction of the finished record against its tables:
	// lengths, counts, jump targets, stack and constant addresses, table
	// indexes and types. Sets and returns _code_verified.
	bool verify_code();

	// Joins the language's list of live records.
	VXScriptFunction();
	// Leaves the script's map of functions (under its own name) and the
	// language's list, and destroys the owned lambdas first.
	~VXScriptFunction();

	VXScriptFunction(const VXScriptFunction &) = delete;
	VXScriptFunction &operator=(const VXScriptFunction &) = delete;
};
