// A set of flags of one enumeration, kept as a 64-bit integer. Scripts see it
// as an integer; bound methods describe it as a bit set of the enumeration
// (see GetTypeInfo<BitField<E>>).
#pragma once

#include <cstdint>
#include <type_traits>

template <typename T>
class BitField {
	int64_t value = 0;

public:
	constexpr BitField() = default;
	constexpr BitField(int64_t p_value) :
			value(p_value) {}
	constexpr BitField(T p_flag) :
			value(int64_t(p_flag)) {}

	constexpr operator int64_t() const { return value; }

	constexpr BitField &set_flag(BitField p_flags) {
		value |= p_flags.value;
		return *this;
	}
	constexpr bool has_flag(BitField p_flags) const { return (value & p_flags.value) != 0; }
	constexpr BitField &clear_flag(BitField p_flags) {
		value &= ~p_flags.value;
		return *this;
	}
	constexpr bool is_empty() const { return value == 0; }
};

// Whether T is a flag set, and of which enumeration (void when it is none).
template <typename T>
struct BitFieldEnum {
	using type = void;
};
template <typename E>
struct BitFieldEnum<BitField<E>> {
	using type = E;
};
template <typename T>
inline constexpr bool is_bit_field_v = !std::is_void_v<typename BitFieldEnum<T>::type>;
