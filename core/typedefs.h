// Basic definitions included by every engine file: fixed-width integers,
// inlining and branch hints, small numeric helpers, and the engine-wide rule
// for conversions that C++ leaves undefined.
//
// Defined results for undefined conversions (one rule everywhere):
// - a NaN or out-of-range float converted to an integer gives the target
//   type's minimum (this is also what x86 conversion instructions give);
// - shifts are done on the unsigned type with the count masked to the width;
// - wrapping arithmetic on signed integers runs on the unsigned type.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <type_traits>
#include <utility>

#define _FORCE_INLINE_ __attribute__((always_inline)) inline
#define _NO_INLINE_ __attribute__((noinline))
#define _ALWAYS_INLINE_ _FORCE_INLINE_

#ifndef likely
#define likely(x) __builtin_expect(!!(x), 1)
#define unlikely(x) __builtin_expect(!!(x), 0)
#endif

#define _STR(m_x) #m_x
#define _MKSTR(m_x) _STR(m_x)

template <typename T>
constexpr T MIN(const T &a, const T &b) { return a < b ? a : b; }
template <typename T>
constexpr T MAX(const T &a, const T &b) { return a > b ? a : b; }
template <typename T>
constexpr T CLAMP(const T &v, const T &lo, const T &hi) { return v < lo ? lo : (v > hi ? hi : v); }
template <typename T>
constexpr T ABS(const T &v) { return v < 0 ? -v : v; }
template <typename T>
constexpr int SIGN(const T &v) { return v > 0 ? 1 : (v < 0 ? -1 : 0); }

template <typename T>
_FORCE_INLINE_ void SWAP(T &a, T &b) {
	T tmp = std::move(a);
	a = std::move(b);
	b = std::move(tmp);
}

// Smallest power of two >= x (0 gives 0).
constexpr uint32_t next_power_of_2(uint32_t x) {
	if (x == 0) {
		return 0;
	}
	--x;
	x |= x >> 1;
	x |= x >> 2;
	x |= x >> 4;
	x |= x >> 8;
	x |= x >> 16;
	return ++x;
}
constexpr uint64_t next_power_of_2_64(uint64_t x) {
	if (x == 0) {
		return 0;
	}
	--x;
	x |= x >> 1;
	x |= x >> 2;
	x |= x >> 4;
	x |= x >> 8;
	x |= x >> 16;
	x |= x >> 32;
	return ++x;
}
// Largest power of two <= x (0 gives 0).
constexpr uint32_t previous_power_of_2(uint32_t x) {
	x |= x >> 1;
	x |= x >> 2;
	x |= x >> 4;
	x |= x >> 8;
	x |= x >> 16;
	return x - (x >> 1);
}
constexpr bool is_power_of_2(uint64_t x) { return x && ((x & (x - 1)) == 0); }

// Number of the highest set bit plus one (0 gives 0).
constexpr uint32_t nearest_shift(uint32_t p_number) {
	for (int i = 30; i >= 0; i--) {
		if (p_number & (1u << i)) {
			return i + 1;
		}
	}
	return 0;
}

// --- Defined results for conversions C++ leaves undefined -------------------

// Float to integer: NaN and out-of-range values give the target's minimum.
template <typename I, typename F>
constexpr I float_to_int(F p_value) {
	static_assert(std::is_integral_v<I> && std::is_floating_point_v<F>);
	// The bounds are exact powers of two, so the comparisons are exact.
	constexpr long double lo = static_cast<long double>(std::numeric_limits<I>::min());
	constexpr long double hi = static_cast<long double>(std::numeric_limits<I>::max()) + 1.0L;
	const long double v = static_cast<long double>(p_value);
	if (!(v > lo - 1.0L && v < hi)) {
		return std::numeric_limits<I>::min();
	}
	return static_cast<I>(p_value);
}

// Shifts on the unsigned type, count masked to the bit width.
template <typename T>
constexpr T shift_left(T p_value, uint32_t p_count) {
	using U = std::make_unsigned_t<T>;
	return static_cast<T>(static_cast<U>(p_value) << (p_count & (sizeof(T) * 8 - 1)));
}
template <typename T>
constexpr T shift_right(T p_value, uint32_t p_count) {
	// Signed values shift arithmetically (what every supported compiler does).
	return p_value >> (p_count & (sizeof(T) * 8 - 1));
}

// Two's-complement wrapping arithmetic.
template <typename T>
constexpr T wrapping_add(T a, T b) {
	using U = std::make_unsigned_t<T>;
	return static_cast<T>(static_cast<U>(a) + static_cast<U>(b));
}
template <typename T>
constexpr T wrapping_sub(T a, T b) {
	using U = std::make_unsigned_t<T>;
	return static_cast<T>(static_cast<U>(a) - static_cast<U>(b));
}
template <typename T>
constexpr T wrapping_mul(T a, T b) {
	using U = std::make_unsigned_t<T>;
	return static_cast<T>(static_cast<U>(a) * static_cast<U>(b));
}
template <typename T>
constexpr T wrapping_neg(T a) {
	using U = std::make_unsigned_t<T>;
	return static_cast<T>(U(0) - static_cast<U>(a));
}

// Unsigned size arithmetic that reports overflow instead of wrapping.
template <typename T>
constexpr bool mul_overflows(T a, T b, T *r_result) { return __builtin_mul_overflow(a, b, r_result); }
template <typename T>
constexpr bool add_overflows(T a, T b, T *r_result) { return __builtin_add_overflow(a, b, r_result); }

#define BSWAP16(x) __builtin_bswap16(x)
#define BSWAP32(x) __builtin_bswap32(x)
#define BSWAP64(x) __builtin_bswap64(x)

// Bit-cast without aliasing hazards.
template <typename To, typename From>
_FORCE_INLINE_ To bit_cast_value(const From &p_from) {
	static_assert(sizeof(To) == sizeof(From));
	To to;
	memcpy(&to, &p_from, sizeof(To));
	return to;
}
