// Helpers that read the parameter lists of text_server_ops.inc: a list is a
// parenthesised sequence of (Type, name) or (Type, name, default) entries,
// at most eight.
#pragma once

#include "core/object/vx_virtual_method.h"
#include "core/variant/bit_field.h"

#include <type_traits>

struct Glyph;

// How the interface passes a parameter: scalars and flag sets by value, the
// rest by constant reference.
template <typename T>
using ts_arg = std::conditional_t<std::is_scalar_v<T> || is_bit_field_v<T>, T, const T &>;

// The overridables' form of a parameter or result: native addresses cross as
// extension pointers.
template <typename T>
struct TSExtensionType {
	using type = std::decay_t<T>;
};
template <>
struct TSExtensionType<const Glyph *> {
	using type = VXExtensionConstPtr<Glyph>;
};
template <>
struct TSExtensionType<const uint8_t *> {
	using type = VXExtensionConstPtr<uint8_t>;
};
template <typename T>
using ts_ext_arg = typename TSExtensionType<T>::type;

// Script defaults: enumerations and flag sets are stored as integers.
template <typename T>
auto ts_default_value(const T &p_value) {
	if constexpr (std::is_enum_v<T> || is_bit_field_v<T>) {
		return int64_t(p_value);
	} else {
		return p_value;
	}
}

#define TS_EXPAND(...) __VA_ARGS__
#define TS_CAT(m_a, m_b) TS_CAT_I(m_a, m_b)
#define TS_CAT_I(m_a, m_b) m_a##m_b
// Invokes a macro after expanding its arguments, so commas they produce
// separate arguments.
#define TS_CALL(m_macro, ...) m_macro(__VA_ARGS__)
#define TS_COMMA() ,
#define TS_NOSEP()
// The first choice when the trailing arguments are empty, else the second.
#define TS_PICK(m_empty, m_full, ...) TS_PICK_I(__VA_OPT__(m_full, ) m_empty, ~)
#define TS_PICK_I(m_x, ...) m_x

#define TS_NARG(...) TS_NARG_I(__VA_OPT__(__VA_ARGS__, ) 8, 7, 6, 5, 4, 3, 2, 1, 0)
#define TS_NARG_I(m_1, m_2, m_3, m_4, m_5, m_6, m_7, m_8, m_n, ...) m_n

// m applied to every entry, the results joined by sep().
#define TS_MAP(m_macro, m_sep, m_list) TS_MAP_I(m_macro, m_sep, TS_EXPAND m_list)
#define TS_MAP_I(m_macro, m_sep, ...) TS_CAT(TS_MAP_, TS_NARG(__VA_ARGS__))(m_macro, m_sep __VA_OPT__(, ) __VA_ARGS__)
#define TS_MAP_0(m_m, m_s)
#define TS_MAP_1(m_m, m_s, m_a) m_m m_a
#define TS_MAP_2(m_m, m_s, m_a, ...) m_m m_a m_s() TS_MAP_1(m_m, m_s, __VA_ARGS__)
#define TS_MAP_3(m_m, m_s, m_a, ...) m_m m_a m_s() TS_MAP_2(m_m, m_s, __VA_ARGS__)
#define TS_MAP_4(m_m, m_s, m_a, ...) m_m m_a m_s() TS_MAP_3(m_m, m_s, __VA_ARGS__)
#define TS_MAP_5(m_m, m_s, m_a, ...) m_m m_a m_s() TS_MAP_4(m_m, m_s, __VA_ARGS__)
#define TS_MAP_6(m_m, m_s, m_a, ...) m_m m_a m_s() TS_MAP_5(m_m, m_s, __VA_ARGS__)
#define TS_MAP_7(m_m, m_s, m_a, ...) m_m m_a m_s() TS_MAP_6(m_m, m_s, __VA_ARGS__)
#define TS_MAP_8(m_m, m_s, m_a, ...) m_m m_a m_s() TS_MAP_7(m_m, m_s, __VA_ARGS__)

// Per-entry forms.
#define TS_P_DECL(m_type, m_name, ...) ts_arg<m_type> p_##m_name __VA_OPT__(= __VA_ARGS__)
#define TS_P_DECL_NODEF(m_type, m_name, ...) ts_arg<m_type> p_##m_name
#define TS_P_TYPE(m_type, m_name, ...) ts_arg<m_type> __VA_OPT__(= __VA_ARGS__)
#define TS_P_NAME(m_type, m_name, ...) p_##m_name
#define TS_P_NAME_THEN(m_type, m_name, ...) p_##m_name,
#define TS_P_STR(m_type, m_name, ...) #m_name
#define TS_P_STR_THEN(m_type, m_name, ...) , #m_name
#define TS_P_DEFVAL_THEN(m_type, m_name, ...) __VA_OPT__(, ts_default_value(__VA_ARGS__))
#define TS_P_EXT_TYPE_THEN(m_type, m_name, ...) , ts_ext_arg<m_type>

#define TS_CONST_C const
#define TS_CONST_M
