// Callable: one value for anything that can be called, either a named method
// of an object (by ObjectID, so it never dangles) or a shared custom callable.
// Signal: a named signal of an object (by ObjectID).
//
// Layout (16 bytes each): a Callable holds its method name and one 64-bit slot
// that is the target's ObjectID when the method is set, else a pointer to a
// CallableCustom (low bits, rest zero). A null callable has no method and a
// zero slot. A CallableCustom is shared by reference count between the
// Callables that hold it and destroyed by the last one.
//
// Threads: copying and releasing are safe on any thread (atomic counts).
#pragma once

#include "core/object/object_id.h"
#include "core/string/string_name.h"
#include "core/templates/safe_refcount.h"
#include "core/templates/vector.h"

class Variant;
class CallableCustom;

class Callable {
	StringName method;
	union {
		uint64_t object = 0;
		CallableCustom *custom;
	};

public:
	// The record every call path fills. A new record reads CALL_OK, 0, 0.
	struct CallError {
		// 32-bit, so a code outside the list is still a value of the type.
		enum Error : int32_t {
			CALL_OK,
			CALL_METHOD_NOT_FOUND,
			CALL_INVALID_ARGUMENT,
			CALL_TOO_MANY_ARGUMENTS,
			CALL_TOO_FEW_ARGUMENTS,
			CALL_INSTANCE_IS_NULL,
			CALL_METHOD_NOT_CONST,
		};
		Error error = Error::CALL_OK;
		// CALL_INVALID_ARGUMENT: index of the offending argument.
		int32_t argument = 0;
		// CALL_INVALID_ARGUMENT: the wanted Variant type code; the two count
		// kinds: the argument count taken or needed.
		int32_t expected = 0;
	};

	_FORCE_INLINE_ bool is_null() const { return method.is_empty() && object == 0; }
	_FORCE_INLINE_ bool is_custom() const { return method.is_empty() && custom != nullptr; }
	_FORCE_INLINE_ bool is_standard() const { return !method.is_empty(); }

	// The custom callable, or null for standard and null callables.
	CallableCustom *get_custom() const { return is_custom() ? custom : nullptr; }
	ObjectID get_object_id() const;
	StringName get_method() const;
	// Counts of a custom callable's bound and dropped arguments; 0 otherwise.
	int get_bound_arguments_count() const;
	int get_unbound_arguments_count() const;
	// Fills r_arguments with a custom callable's bound values; empties it otherwise.
	void collect_bound_arguments(Vector<Variant> &r_arguments) const;

	bool operator==(const Callable &p_callable) const;
	bool operator!=(const Callable &p_callable) const { return !(*this == p_callable); }
	uint32_t hash() const;

	operator String() const;

	Callable &operator=(const Callable &p_callable);

	Callable() {}
	Callable(ObjectID p_object, const StringName &p_method);
	// Adopts p_custom (a freshly created custom callable).
	Callable(CallableCustom *p_custom);
	Callable(const Callable &p_callable);
	~Callable();
};

static_assert(sizeof(Callable) == 16);

// Abstract base of the custom callables. Created with memnew, adopted by one
// Callable, then shared by reference count.
class CallableCustom {
	friend class Callable;

	SafeRefCount ref_count;
	bool referenced = false;

public:
	typedef bool (*CompareEqualFunc)(const CallableCustom *p_a, const CallableCustom *p_b);
	typedef bool (*CompareLessFunc)(const CallableCustom *p_a, const CallableCustom *p_b);

	virtual uint32_t hash() const = 0;
	virtual String get_as_text() const = 0;
	virtual CompareEqualFunc get_equal_function() const = 0;
	virtual CompareLessFunc get_less_function() const = 0;
	virtual ObjectID get_object() const = 0;
	virtual void call(const Variant **p_arguments, int p_argcount, Variant &r_return_value, Callable::CallError &r_call_error) const = 0;
	virtual int get_bound_arguments_count() const { return 0; }
	virtual void get_bound_arguments(Vector<Variant> &r_arguments) const;
	virtual int get_unbound_arguments_count() const { return 0; }

	CallableCustom();
	CallableCustom(const CallableCustom &) = delete;
	CallableCustom &operator=(const CallableCustom &) = delete;
	virtual ~CallableCustom() {}
};

class Signal {
	StringName name;
	ObjectID object;

public:
	_FORCE_INLINE_ bool is_null() const { return object.is_null() && name.is_empty(); }
	ObjectID get_object_id() const { return object; }
	StringName get_name() const { return name; }

	bool operator==(const Signal &p_signal) const { return object == p_signal.object && name == p_signal.name; }
	bool operator!=(const Signal &p_signal) const { return !(*this == p_signal); }

	operator String() const;

	Signal() {}
	Signal(ObjectID p_object, const StringName &p_name) :
			name(p_name), object(p_object) {}
};

static_assert(sizeof(Signal) == 16);
