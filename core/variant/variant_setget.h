// Accessor families of the named-member and indexed tables of Variant.
//
// A member or an indexable type is described by a small traits struct (base
// native type, element native type, how to read and write the part); the
// templates here turn it into the checked, validated and pointer forms of a
// table record. Element natives follow the pointer-call encoding: double for
// FLOAT, int64_t for INT, the value type itself otherwise.
//
// Value rules of the checked setters: FLOAT and INT elements take either
// number (a float is truncated toward zero, out of range giving the target's
// minimum; an integer into a 32-bit integer keeps its low bits); other
// elements take exactly their type.
//
// Stateless; only variant_setget*.cpp include this.
#pragma once

#include "core/error_reporting/error_macros.h"
#include "core/variant/variant.h"
#include "core/variant/variant_internal.h"

#include <type_traits>

namespace variant_setget_detail {

// Reads a FLOAT or INT value as the numeric element E (double or int64_t);
// false for any other value type.
template <typename E>
_FORCE_INLINE_ bool read_number(const Variant *p_value, E &r_out) {
	if (p_value->get_type() == Variant::FLOAT) {
		const double f = *VariantInternal::get<double>(p_value);
		if constexpr (std::is_same_v<E, double>) {
			r_out = f;
		} else {
			r_out = float_to_int<int64_t>(f);
		}
		return true;
	}
	if (p_value->get_type() == Variant::INT) {
		r_out = E(*VariantInternal::get<int64_t>(p_value));
		return true;
	}
	return false;
}

// A checked setter's reading of a value for element E.
template <typename E>
_FORCE_INLINE_ bool read_element(const Variant *p_value, E &r_out) {
	if constexpr (std::is_same_v<E, double> || std::is_same_v<E, int64_t>) {
		return read_number(p_value, r_out);
	} else {
		if (p_value->get_type() != variant_type_of<E>) {
			return false;
		}
		r_out = *VariantInternal::get<E>(p_value);
		return true;
	}
}

// An INT member backed by a 32-bit component: the float form truncates to
// 32 bits (out of range gives INT32_MIN), the integer form keeps the low bits.
_FORCE_INLINE_ bool read_int32_member(const Variant *p_value, int64_t &r_out) {
	if (p_value->get_type() == Variant::FLOAT) {
		r_out = float_to_int<int32_t>(*VariantInternal::get<double>(p_value));
		return true;
	}
	if (p_value->get_type() == Variant::INT) {
		r_out = int32_t(uint32_t(uint64_t(*VariantInternal::get<int64_t>(p_value))));
		return true;
	}
	return false;
}

} // namespace variant_setget_detail

// The six forms of one named member. A: { typedef Base; typedef Member;
// static Member get(const Base &); static void set(Base &, const Member &); }
template <typename A>
struct NamedMemberAccess {
	typedef typename A::Base B;
	typedef typename A::Member M;
	static constexpr Variant::Type MEMBER_TYPE = variant_type_of<M>;

	static void setter(Variant *p_base, const Variant *p_value, bool &r_valid) {
		M value;
		bool ok;
		if constexpr (std::is_same_v<M, int64_t>) {
			ok = variant_setget_detail::read_int32_member(p_value, value);
		} else if constexpr (std::is_same_v<M, double>) {
			ok = variant_setget_detail::read_number(p_value, value);
		} else {
			ok = variant_setget_detail::read_element(p_value, value);
		}
		if (ok) {
			A::set(*VariantInternal::get<B>(p_base), value);
		}
		r_valid = ok;
	}
	static void getter(const Variant *p_base, Variant *r_value) {
		VariantInternal::set_result(*r_value, M(A::get(*VariantInternal::get<B>(p_base))));
	}
	static void validated_setter(Variant *p_base, const Variant *p_value) {
		A::set(*VariantInternal::get<B>(p_base), *VariantInternal::get<M>(p_value));
	}
	static void validated_getter(const Variant *p_base, Variant *r_value) {
		*VariantInternal::get<M>(r_value) = A::get(*VariantInternal::get<B>(p_base));
	}
	static void ptr_setter(void *p_base, const void *p_value) {
		A::set(*static_cast<B *>(p_base), *static_cast<const M *>(p_value));
	}
	static void ptr_getter(const void *p_base, void *r_value) {
		*static_cast<M *>(r_value) = A::get(*static_cast<const B *>(p_base));
	}
};

// What a deep copy does with the resources it meets (the resource system
// decides by the mode; the Variant code passes it on).
enum DeepDuplicateMode {
	DEEP_DUPLICATE_NONE,
	DEEP_DUPLICATE_INTERNAL,
	DEEP_DUPLICATE_ALL,
};
constexpr int RESOURCE_DEEP_DUPLICATE_MAX = 3;

// Start-up and shutdown steps of the setget family (main thread only).
void register_named_setters_getters();
void clear_named_setters_getters();
void register_indexed_setters_getters();
void register_keyed_setters_getters();
// Named, indexed, then keyed tables; unregistering empties only the named one.
void register_variant_setters_getters();
void unregister_variant_setters_getters();
