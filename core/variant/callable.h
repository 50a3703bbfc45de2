// Callable: one value for anything that can be called, either a named method
// of an object (by ObjectID, so it never dangles) or a shared custom callable.
// Signal: a named signal of an object (by ObjectID).
//
// Layout (16 bytes each): a Callable holds its method name and one 64-bit slot
// that is the target's ObjectID when the method is set, else a pointer to a
// CallableCustom (low bits, rest zero). A null callable has no method and a
// zero slot; a standard callable may hold object id 0 (see create). A
// CallableCustom is adopted by exactly one Callable constructor, shared by
// reference count between the copies and destroyed by the last one.
//
// Calls never print their own failures: every call path fills a CallError and
// leaves a NIL result, and the caller decides whether to report it.
//
// The typed forms call(), bind() and call_deferred() take native values; their
// definitions need the complete Variant and live in core/variant/variant_glue.h.
//
// Threads: copying and releasing are safe on any thread (the custom count is
// atomic with a conditional increment that never revives 0). Object lookups
// take the object database's lock only while they look.
#pragma once

#include "core/error_reporting/error_list.h"
#include "core/object/object_id.h"
#include "core/string/string_name.h"
#include "core/templates/safe_refcount.h"
#include "core/templates/vector.h"

class Array;
class Object;
class Variant;
class CallableCustom;

class Callable {
	StringName method;
	union {
		uint64_t object = 0;
		CallableCustom *custom;
	};

	// Takes p_custom's reference for this (null) callable; stays null when the
	// custom callable is already being destroyed.
	void _ref_custom(CallableCustom *p_custom);

public:
	// The record every call path fills. A new record reads CALL_OK, 0, 0.
	struct CallError {
		// 32-bit, so a code outside the list is still a value of the type.
		enum Error : int32_t {
			CALL_OK = 0,
			CALL_METHOD_NOT_FOUND = 1,
			CALL_INVALID_ARGUMENT = 2,
			CALL_TOO_MANY_ARGUMENTS = 3,
			CALL_TOO_FEW_ARGUMENTS = 4,
			CALL_INSTANCE_IS_NULL = 5,
			CALL_METHOD_NOT_CONST = 6,
		};
		Error error = Error::CALL_OK;
		// CALL_INVALID_ARGUMENT: index of the offending argument.
		int32_t argument = 0;
		// CALL_INVALID_ARGUMENT: the wanted Variant type code; the two count
		// kinds: the argument count taken or needed.
		int32_t expected = 0;
	};

	// The one call path. Failures fill r_call_error (CALL_INSTANCE_IS_NULL for
	// a null callable, a gone object or an invalid custom callable) and leave
	// r_return_value NIL; nothing is printed.
	void callp(const Variant **p_arguments, int p_argcount, Variant &r_return_value, CallError &r_call_error) const;
	// Typed form: NIL on any failure.
	template <typename... VarArgs>
	Variant call(VarArgs... p_args) const;
	// Calls with the array's elements (no copies); NIL on any failure.
	Variant callv(const Array &p_arguments) const;
	// Queues the call on MessageQueue::get_singleton() (the thread's own queue,
	// else the main one) with error reports on; the values are copied.
	void call_deferredp(const Variant **p_arguments, int p_argcount) const;
	template <typename... VarArgs>
	void call_deferred(VarArgs... p_args) const;

	// Remote call: ERR_UNCONFIGURED with CALL_INSTANCE_IS_NULL for a null
	// callable, a gone object or one that is not a Node; a custom callable
	// answers itself. Otherwise the result of the object's "rpc_id".
	Error rpcp(int p_id, const Variant **p_arguments, int p_argcount, CallError &r_call_error) const;

	// A new callable that appends copies of the values to every call.
	Callable bindp(const Variant **p_arguments, int p_argcount) const;
	template <typename... VarArgs>
	Callable bind(VarArgs... p_args) const;
	// An empty array gives a copy of this callable, not a wrapper.
	Callable bindv(const Array &p_arguments) const;
	// A new callable that drops the last p_argcount arguments of every call;
	// p_argcount <= 0 is reported and gives a copy of this callable.
	Callable unbind(int p_argcount) const;

	// A callable for a method of a value: NIL gives a standard callable
	// without object, OBJECT one on the value's object, anything else a
	// custom callable of the value's built-in method (VariantCallable).
	static Callable create(const Variant &p_variant, const StringName &p_method);

	_FORCE_INLINE_ bool is_null() const { return method.is_empty() && object == 0; }
	_FORCE_INLINE_ bool is_custom() const { return method.is_empty() && custom != nullptr; }
	_FORCE_INLINE_ bool is_standard() const { return !method.is_empty(); }
	// Custom: its own answer; otherwise the object must be alive and have
	// the method.
	bool is_valid() const;

	// The live target, or null.
	Object *get_object() const;
	ObjectID get_object_id() const;
	StringName get_method() const;
	// The custom callable; reported and null for the other forms.
	CallableCustom *get_custom() const;
	// 0 with *r_is_valid false when the count is unknown; r_is_valid may be null.
	int get_argument_count(bool *r_is_valid = nullptr) const;
	// Counts of a custom callable's bound and dropped arguments; 0 otherwise.
	int get_bound_arguments_count() const;
	int get_unbound_arguments_count() const;
	// Fills r_arguments with a custom callable's bound values, in the order
	// they reach the target; empties it otherwise.
	void collect_bound_arguments(Vector<Variant> &r_arguments) const;
	Array get_bound_arguments() const;
	// The callable that stands for this one when connections are compared
	// (the wrapped callable of a bind or unbind); this callable otherwise.
	const Callable *get_comparison_base() const;

	uint32_t hash() const;
	bool operator==(const Callable &p_callable) const;
	bool operator!=(const Callable &p_callable) const { return !(*this == p_callable); }
	// Standard and null callables order before custom ones; custom callables
	// of different kinds by their kinds' ordering functions.
	bool operator<(const Callable &p_callable) const;

	// "Class::method", "null::method" for a gone object, "null::null".
	operator String() const;

	Callable &operator=(const Callable &p_callable);

	Callable() {}
	// Reported, and null, for a null object or an empty method.
	Callable(const Object *p_object, const StringName &p_method);
	// The id is stored as given (0 is accepted); an empty method is reported.
	Callable(ObjectID p_object, const StringName &p_method);
	// Adopts p_custom's first reference; a custom callable that another
	// Callable already adopted is reported and left to its creator.
	Callable(CallableCustom *p_custom);
	Callable(const Callable &p_callable);
	~Callable();
};

static_assert(sizeof(Callable) == 16);

// Abstract base of the custom callables. Created with memnew (count 1, not
// adopted), handed to one Callable constructor, then shared by reference
// count; the holder that drops the last reference destroys it, on whatever
// thread that happens.
class CallableCustom {
	friend class Callable;

	SafeRefCount ref_count;
	bool referenced = false;

public:
	typedef bool (*CompareEqualFunc)(const CallableCustom *p_a, const CallableCustom *p_b);
	typedef bool (*CompareLessFunc)(const CallableCustom *p_a, const CallableCustom *p_b);

	virtual uint32_t hash() const = 0;
	virtual String get_as_text() const = 0;
	// Every custom callable of one kind answers the same two functions; they
	// are only ever called with two callables of that kind.
	virtual CompareEqualFunc get_equal_function() const = 0;
	virtual CompareLessFunc get_less_function() const = 0;
	// Default: the object named by get_object is alive.
	virtual bool is_valid() const;
	// Default: reported, empty name.
	virtual StringName get_method() const;
	virtual ObjectID get_object() const = 0;
	virtual void call(const Variant **p_arguments, int p_argcount, Variant &r_return_value, Callable::CallError &r_call_error) const = 0;
	// Default: CALL_METHOD_NOT_FOUND and ERR_UNCONFIGURED.
	virtual Error rpc(int p_peer_id, const Variant **p_arguments, int p_argcount, Callable::CallError &r_call_error) const;
	virtual const Callable *get_comparison_base() const { return nullptr; }
	// Default: unknown (false, 0).
	virtual int get_argument_count(bool &r_is_valid) const;
	virtual int get_bound_arguments_count() const { return 0; }
	virtual void get_bound_arguments(Vector<Variant> &r_arguments) const;
	virtual int get_unbound_arguments_count() const { return 0; }

	CallableCustom();
	CallableCustom(const CallableCustom &) = delete;
	CallableCustom &operator=(const CallableCustom &) = delete;
	virtual ~CallableCustom() {}
};

// Orders two Variants by calling a comparison callable with them; a failed
// call is reported and orders as false.
struct CallableLessThan {
	Callable func;

	bool operator()(const Variant &p_l, const Variant &p_r) const;

	CallableLessThan() {}
	explicit CallableLessThan(const Callable &p_func) :
		func(p_func) {}
};

class Signal {
	StringName name;
	ObjectID object;

public:
	_FORCE_INLINE_ bool is_null() const { return object.is_null() && name.is_empty(); }
	// The live owner, or null.
	Object *get_object() const;
	ObjectID get_object_id() const { return object; }
	StringName get_name() const { return name; }

	bool operator==(const Signal &p_signal) const { return object == p_signal.object && name == p_signal.name; }
	bool operator!=(const Signal &p_signal) const { return !(*this == p_signal); }
	// By object id, then by the identity of the interned name (stable for the
	// run, not between runs).
	bool operator<(const Signal &p_signal) const;

	// "Class::[signal]name", "null::[signal]name" for a gone object.
	operator String() const;

	// ERR_INVALID_DATA, silently, when the object is gone.
	Error emit(const Variant **p_arguments, int p_argcount) const;
	// The operations below report a gone object.
	Error connect(const Callable &p_callable, uint32_t p_flags = 0);
	void disconnect(const Callable &p_callable);
	bool is_connected(const Callable &p_callable) const;
	bool has_connections() const;
	// One Dictionary {"signal", "callable", "flags"} per connection; empty,
	// silently, when the object is gone.
	Array get_connections() const;

	Signal() {}
	// A null object is reported and gives the empty signal; the name is not
	// tested.
	Signal(const Object *p_object, const StringName &p_name);
	Signal(ObjectID p_object, const StringName &p_name) :
		name(p_name), object(p_object) {}
};

static_assert(sizeof(Signal) == 16);
