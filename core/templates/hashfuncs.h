// Hash primitives and the default hasher and key comparator of the hashed
// containers (HashMap, HashSet, AHashMap).
//
// Every primitive returns an unsigned 32-bit value computed modulo 2^32; the
// constants are part of what other modules store and compare, so they never
// change. A hasher may return 0: the containers store 0 as 1 themselves.
//
// Keys the default comparator treats as equal hash alike under the default
// hasher: +0.0 and -0.0 share one bit pattern, and so does every NaN.
//
// All functions are pure and may be called from any thread.
#pragma once

#include "core/string/string_name.h"
#include "core/string/ustring.h"
#include "core/typedefs.h"

#include <cmath>

class NodePath;
class ObjectID;
class Variant;

// The seed with which hashers start a chain of MurmurHash3 steps.
static constexpr uint32_t HASH_MURMUR3_DEFAULT_SEED = 0x7F07C65;

namespace hash_detail {
constexpr uint32_t MURMUR3_C1 = 0xcc9e2d51;
constexpr uint32_t MURMUR3_C2 = 0x1b873593;

constexpr uint32_t rotl32(uint32_t p_x, uint32_t p_r) {
	return (p_x << p_r) | (p_x >> (32 - p_r));
}

// Canonical bit patterns: both zeros share one, and so does every NaN.
constexpr uint32_t FLOAT_ZERO_BITS = 0x00000000;
constexpr uint32_t FLOAT_NAN_BITS = 0x7fc00000;
constexpr uint64_t DOUBLE_ZERO_BITS = 0;
constexpr uint64_t DOUBLE_NAN_BITS = 0x7FF8000000000000ULL;
} // namespace hash_detail

// One MurmurHash3 (x86, 32-bit) body step of the word p_in into the hash p_seed.
constexpr uint32_t hash_murmur3_word(uint32_t p_in, uint32_t p_seed) {
	uint32_t k = p_in * hash_detail::MURMUR3_C1;
	k = hash_detail::rotl32(k, 15);
	k *= hash_detail::MURMUR3_C2;

	uint32_t h = p_seed ^ k;
	h = hash_detail::rotl32(h, 13);
	return h * 5 + 0xe6546b64;
}

inline uint32_t hash_murmur3_one_float(float p_in, uint32_t p_seed = HASH_MURMUR3_DEFAULT_SEED) {
	uint32_t bits;
	if (p_in == 0.0f) {
		bits = hash_detail::FLOAT_ZERO_BITS;
	} else if (std::isnan(p_in)) {
		bits = hash_detail::FLOAT_NAN_BITS;
	} else {
		bits = bit_cast_value<uint32_t>(p_in);
	}
	return hash_murmur3_word(bits, p_seed);
}

// Two word steps: the low half of the normalised bit pattern, then the high half.
inline uint32_t hash_murmur3_double(double p_in, uint32_t p_seed = HASH_MURMUR3_DEFAULT_SEED) {
	uint64_t bits;
	if (p_in == 0.0) {
		bits = hash_detail::DOUBLE_ZERO_BITS;
	} else if (std::isnan(p_in)) {
		bits = hash_detail::DOUBLE_NAN_BITS;
	} else {
		bits = bit_cast_value<uint64_t>(p_in);
	}
	const uint32_t h = hash_murmur3_word(static_cast<uint32_t>(bits), p_seed);
	return hash_murmur3_word(static_cast<uint32_t>(bits >> 32), h);
}

constexpr uint32_t hash_murmur3_finalize(uint32_t p_hash) {
	p_hash ^= p_hash >> 16;
	p_hash *= 0x85ebca6b;
	p_hash ^= p_hash >> 13;
	p_hash *= 0xc2b2ae35;
	p_hash ^= p_hash >> 16;
	return p_hash;
}

// Standard MurmurHash3 x86 32-bit over p_length bytes (read as little-endian
// words whatever the host order). Only the low 32 bits of the length are mixed in.
inline uint32_t hash_murmur3_buffer(const void *p_data, size_t p_length, uint32_t p_seed = HASH_MURMUR3_DEFAULT_SEED) {
	const uint8_t *bytes = static_cast<const uint8_t *>(p_data);
	const size_t blocks = p_length / 4;
	uint32_t h = p_seed;
	for (size_t i = 0; i < blocks; i++) {
		const uint8_t *b = bytes + i * 4;
		const uint32_t word = uint32_t(b[0]) | (uint32_t(b[1]) << 8) | (uint32_t(b[2]) << 16) | (uint32_t(b[3]) << 24);
		h = hash_murmur3_word(word, h);
	}

	const uint8_t *tail = bytes + blocks * 4;
	uint32_t k = 0;
	switch (p_length & 3) {
		case 3:
			k ^= uint32_t(tail[2]) << 16;
			[[fallthrough]];
		case 2:
			k ^= uint32_t(tail[1]) << 8;
			[[fallthrough]];
		case 1:
			k ^= tail[0];
			k *= hash_detail::MURMUR3_C1;
			k = hash_detail::rotl32(k, 15);
			k *= hash_detail::MURMUR3_C2;
			h ^= k;
			break;
		default:
			break;
	}

	h ^= static_cast<uint32_t>(p_length);
	return hash_murmur3_finalize(h);
}

// Integer hash of a 64-bit value, folded to its low 32 bits.
constexpr uint32_t hash_uint64_to_32(uint64_t p_int) {
	uint64_t v = p_int;
	v = (~v) + (v << 18);
	v = v ^ (v >> 31);
	v = v * 21;
	v = v ^ (v >> 11);
	v = v + (v << 6);
	v = v ^ (v >> 22);
	return static_cast<uint32_t>(v);
}

// djb2 (xor form) over the bytes of a NUL-terminated string; null or empty
// gives 5381.
inline uint32_t hash_djb2_bytes(const char *p_cstr) {
	uint32_t h = 5381;
	if (p_cstr == nullptr) {
		return h;
	}
	const uint8_t *c = reinterpret_cast<const uint8_t *>(p_cstr);
	while (*c) {
		h = (h * 33) ^ *c;
		c++;
	}
	return h;
}

// The hasher the containers use unless given another. Integer keys up to 32
// bits (and enumerations of that width) go through the finaliser; 64-bit ones
// and pointers through hash_uint64_to_32. Types that need another rule bring
// an overload here or a hasher of their own built from the primitives above.
struct HashMapDefaultHasher {
	template <typename T>
		requires(std::is_integral_v<T> || std::is_enum_v<T>)
	static _FORCE_INLINE_ uint32_t hash(T p_value) {
		if constexpr (sizeof(T) <= 4) {
			// Sign-extends narrow signed values; equal keys still hash alike.
			return hash_murmur3_finalize(static_cast<uint32_t>(p_value));
		} else {
			return hash_uint64_to_32(static_cast<uint64_t>(p_value));
		}
	}

	template <typename T>
	static _FORCE_INLINE_ uint32_t hash(const T *p_pointer) {
		return hash_uint64_to_32(static_cast<uint64_t>(reinterpret_cast<uintptr_t>(p_pointer)));
	}

	static _FORCE_INLINE_ uint32_t hash(double p_double) {
		return hash_murmur3_double(p_double, HASH_MURMUR3_DEFAULT_SEED);
	}

	static _FORCE_INLINE_ uint32_t hash(const String &p_string) {
		return p_string.hash();
	}

	static _FORCE_INLINE_ uint32_t hash(const CharString &p_cstr) {
		return hash_djb2_bytes(p_cstr.get_data());
	}

	// The hash stored in the interned entry; equal names share one entry.
	static _FORCE_INLINE_ uint32_t hash(const StringName &p_string_name) {
		return p_string_name.hash();
	}

	// Variant::hash (defined with Variant).
	static uint32_t hash(const Variant &p_variant);
	// NodePath::hash (defined with NodePath).
	static uint32_t hash(const NodePath &p_path);
	// The 64-bit id (defined with Object).
	static uint32_t hash(const ObjectID &p_id);
};

// Key equality for the hashed containers: operator==, except that floating
// point keys also count a NaN equal to a NaN, matching the hasher above.
template <typename T>
struct HashMapDefaultComparator {
	static _FORCE_INLINE_ bool compare(const T &p_lhs, const T &p_rhs) {
		return p_lhs == p_rhs;
	}
};

template <>
struct HashMapDefaultComparator<double> {
	static _FORCE_INLINE_ bool compare(double p_lhs, double p_rhs) {
		return p_lhs == p_rhs || (std::isnan(p_lhs) && std::isnan(p_rhs));
	}
};

template <>
struct HashMapDefaultComparator<float> {
	static _FORCE_INLINE_ bool compare(float p_lhs, float p_rhs) {
		return p_lhs == p_rhs || (std::isnan(p_lhs) && std::isnan(p_rhs));
	}
};
