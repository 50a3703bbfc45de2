// VariantCallable: the custom callable that stands for one built-in method of
// a non-object value (Callable::create on such a value, and Variant::get_named
// for a method name).
//
// It keeps a copy of the value and the method name and never changes after
// construction. Every call runs the method by name on a fresh copy of the
// stored value, so a method that changes a value held inline (a vector, a
// transform) leaves the stored value alone, while one that changes a shared
// container (an Array, a Dictionary, a packed array) changes the container the
// stored value shares.
//
// The hash mixes the value's hash with the method's signature hash and is
// computed once. Two callables are equal only when they name the same method
// of equal values; the hash is a shortcut, never the whole answer, so two
// callables whose hashes collide stay distinct (signal connections key on
// this).
//
// Threads: immutable, so one callable may be called from several threads; the
// shared containers inside the value are as safe as the containers are.
#pragma once

#include "core/variant/callable.h"
#include "core/variant/variant.h"

class VariantCallable : public CallableCustom {
	Variant stored_value;
	StringName method_name;
	uint32_t cached_hash = 0;

public:
	// Same method of equal values (hash first, then type, name and value).
	static bool equal_by_hash(const CallableCustom *p_a, const CallableCustom *p_b);
	// By hash as unsigned numbers; equal hashes fall back to type, method name
	// and value, so unequal callables never read as equivalent where they
	// can be ordered.
	static bool less_by_hash(const CallableCustom *p_a, const CallableCustom *p_b);

	uint32_t hash() const override;
	// "Type::method".
	String get_as_text() const override;
	CompareEqualFunc get_equal_function() const override;
	CompareLessFunc get_less_function() const override;
	// Whether the stored value's type has the method.
	bool is_valid() const override;
	StringName get_method() const override;
	ObjectID get_object() const override;
	void call(const Variant **p_arguments, int p_argcount, Variant &r_return_value, Callable::CallError &r_call_error) const override;
	int get_argument_count(bool &r_is_valid) const override;

	const Variant &get_stored_value() const { return stored_value; }

	VariantCallable(const Variant &p_variant, const StringName &p_method);
};
