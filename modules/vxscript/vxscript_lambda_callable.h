// The callables a VXScript lambda expression evaluates to.
//
// VXScriptLambdaCallable runs a lambda that does not use self, keeping its
// script alive; VXScriptLambdaSelfCallable runs one bound to an object (held
// by reference when it is reference counted, by plain pointer otherwise).
// Both carry the values captured when the lambda expression ran and pass
// them in front of the caller's arguments; argument errors are reported back
// in the caller's numbering.
//
// The function pointer is registered with the function's script, so that a
// reload redirects it to the recompiled function or nulls it; a callable
// without a function reports itself invalid and fails its calls with
// CALL_INSTANCE_IS_NULL. Two lambda callables are equal only when they are
// one object; the hash depends only on the object's address.
//
// Fields do not change after construction except for that redirection;
// calls only read them.
#pragma once

#include "core/object/ref_counted.h"
#include "core/templates/vector.h"
#include "core/variant/callable.h"
#include "modules/vxscript/vxscript.h"

class VXScriptLambdaCallable : public CallableCustom {
	UpdatableFuncPtr function;
	Ref<VXScript> script;
	uint32_t h = 0;
	Vector<Variant> captures;

public:
	uint32_t hash() const override { return h; }
	String get_as_text() const override;
	CompareEqualFunc get_equal_function() const override;
	CompareLessFunc get_less_function() const override;
	bool is_valid() const override;
	StringName get_method() const override;
	ObjectID get_object() const override;
	void call(const Variant **p_arguments, int p_argcount, Variant &r_return_value, Callable::CallError &r_call_error) const override;
	int get_argument_count(bool &r_is_valid) const override;

	// A null script or function is reported; the callable then stays empty.
	VXScriptLambdaCallable(Ref<VXScript> p_script, VXScriptFunction *p_function, const Vector<Variant> &p_captures);
};

class VXScriptLambdaSelfCallable : public CallableCustom {
	UpdatableFuncPtr function;
	// Holds a reference-counted self alive; empty for a plain object.
	Ref<RefCounted> reference;
	Object *object = nullptr;
	// Taken at construction: a plain object may be freed while the callable
	// lives, and its id must not be read through the dangling pointer.
	ObjectID object_id;
	uint32_t h = 0;
	Vector<Variant> captures;

public:
	uint32_t hash() const override { return h; }
	String get_as_text() const override;
	CompareEqualFunc get_equal_function() const override;
	CompareLessFunc get_less_function() const override;
	bool is_valid() const override;
	StringName get_method() const override;
	ObjectID get_object() const override;
	void call(const Variant **p_arguments, int p_argcount, Variant &r_return_value, Callable::CallError &r_call_error) const override;
	int get_argument_count(bool &r_is_valid) const override;

	// A null self or function is reported; the callable then stays empty.
	VXScriptLambdaSelfCallable(Ref<RefCounted> p_self, VXScriptFunction *p_function, const Vector<Variant> &p_captures);
	VXScriptLambdaSelfCallable(Object *p_self, VXScriptFunction *p_function, const Vector<Variant> &p_captures);
};
