#include "core/object/callable_method_pointer.h"

#include "core/variant/variant.h"

namespace {

_FORCE_INLINE_ uint32_t rotl32(uint32_t p_x, int p_r) {
	return (p_x << p_r) | (p_x >> (32 - p_r));
}

} // namespace

bool CallableCustomMethodPointerBase::compare_equal(const CallableCustom *p_a, const CallableCustom *p_b) {
	const CallableCustomMethodPointerBase *a = static_cast<const CallableCustomMethodPointerBase *>(p_a);
	const CallableCustomMethodPointerBase *b = static_cast<const CallableCustomMethodPointerBase *>(p_b);
	if (a->identity_word_count != b->identity_word_count) {
		return false;
	}
	return memcmp(a->identity_words, b->identity_words, a->identity_word_count * sizeof(uint32_t)) == 0;
}

bool CallableCustomMethodPointerBase::compare_less(const CallableCustom *p_a, const CallableCustom *p_b) {
	const CallableCustomMethodPointerBase *a = static_cast<const CallableCustomMethodPointerBase *>(p_a);
	const CallableCustomMethodPointerBase *b = static_cast<const CallableCustomMethodPointerBase *>(p_b);
	if (a->identity_word_count != b->identity_word_count) {
		return a->identity_word_count < b->identity_word_count;
	}
	return memcmp(a->identity_words, b->identity_words, a->identity_word_count * sizeof(uint32_t)) < 0;
}

void CallableCustomMethodPointerBase::_setup(uint32_t *p_base_ptr, uint32_t p_ptr_size) {
	identity_words = p_base_ptr;
	identity_word_count = p_ptr_size / 4;
	// The block step of a 32-bit murmur hash, without tail or finalisation.
	uint32_t h = 0x7F07C65;
	for (uint32_t i = 0; i < identity_word_count; i++) {
		uint32_t k = identity_words[i] * 0xCC9E2D51u;
		k = rotl32(k, 15);
		k *= 0x1B873593u;
		h ^= k;
		h = rotl32(h, 13);
		h = h * 5 + 0xE6546B64u;
	}
	hash_value = h;
}

String CallableCustomMethodPointerBase::get_as_text() const {
	return String(text);
}

StringName CallableCustomMethodPointerBase::get_method() const {
	return StringName(text);
}
