#include "core/variant/variant_callable.h"

#include "core/templates/hashfuncs.h"

namespace {

_FORCE_INLINE_ const VariantCallable *as_variant_callable(const CallableCustom *p_custom) {
	// The comparison functions are only ever handed two callables of the kind
	// that returned them.
	return static_cast<const VariantCallable *>(p_custom);
}

} // namespace

VariantCallable::VariantCallable(const Variant &p_variant, const StringName &p_method) {
	stored_value = p_variant;
	method_name = p_method;

	uint32_t h = stored_value.hash();
	// A name the type lacks contributes 0 without asking the signature query,
	// which would report the missing method.
	const Variant::Type type = stored_value.get_type();
	const uint32_t m = Variant::has_builtin_method(type, method_name) ? Variant::get_builtin_method_hash(type, method_name) : 0;
	// The signature hash enters as one 64-bit word (high half 0); no final mix.
	h = hash_murmur3_word(m, h);
	h = hash_murmur3_word(0, h);
	cached_hash = h;
}

bool VariantCallable::equal_by_hash(const CallableCustom *p_a, const CallableCustom *p_b) {
	const VariantCallable *a = as_variant_callable(p_a);
	const VariantCallable *b = as_variant_callable(p_b);
	if (a->cached_hash != b->cached_hash) {
		return false;
	}
	// Equal hashes may still collide: the method and the value decide.
	return a->method_name == b->method_name && a->stored_value.get_type() == b->stored_value.get_type() && a->stored_value.hash_compare(b->stored_value);
}

bool VariantCallable::less_by_hash(const CallableCustom *p_a, const CallableCustom *p_b) {
	const VariantCallable *a = as_variant_callable(p_a);
	const VariantCallable *b = as_variant_callable(p_b);
	if (a->cached_hash != b->cached_hash) {
		return a->cached_hash < b->cached_hash;
	}
	const Variant::Type type_a = a->stored_value.get_type();
	const Variant::Type type_b = b->stored_value.get_type();
	if (type_a != type_b) {
		return type_a < type_b;
	}
	if (a->method_name != b->method_name) {
		return reinterpret_cast<uintptr_t>(a->method_name.data_unique_pointer()) < reinterpret_cast<uintptr_t>(b->method_name.data_unique_pointer());
	}
	return a->stored_value < b->stored_value;
}

uint32_t VariantCallable::hash() const {
	return cached_hash;
}

String VariantCallable::get_as_text() const {
	return Variant::get_type_name(stored_value.get_type()) + "::" + String(method_name);
}

CallableCustom::CompareEqualFunc VariantCallable::get_equal_function() const {
	return equal_by_hash;
}

CallableCustom::CompareLessFunc VariantCallable::get_less_function() const {
	return less_by_hash;
}

bool VariantCallable::is_valid() const {
	return Variant::has_builtin_method(stored_value.get_type(), method_name);
}

StringName VariantCallable::get_method() const {
	return method_name;
}

ObjectID VariantCallable::get_object() const {
	return ObjectID();
}

void VariantCallable::call(const Variant **p_arguments, int p_argcount, Variant &r_return_value, Callable::CallError &r_call_error) const {
	// A fresh copy per call: inline values never carry a change over to the
	// next call, shared containers do.
	Variant base = stored_value;
	base.call_named_method(method_name, p_arguments, p_argcount, r_return_value, r_call_error);
}

int VariantCallable::get_argument_count(bool &r_is_valid) const {
	const Variant::Type type = stored_value.get_type();
	if (!Variant::has_builtin_method(type, method_name)) {
		r_is_valid = false;
		return 0;
	}
	r_is_valid = true;
	return Variant::get_builtin_method_argument_count(type, method_name);
}
