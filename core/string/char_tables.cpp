#include "core/string/char_tables.h"

#include "core/string/char_range.gen.h"

// The data set is the one the case and identifier rules were written for.
static_assert(char_tables::LOWER_TO_UPPER_SIZE == 1477);
static_assert(char_tables::UPPER_TO_LOWER_SIZE == 1460);
static_assert(char_tables::UPPER_CASE_RANGES_SIZE == 656);
static_assert(char_tables::LOWER_CASE_RANGES_SIZE == 675);
static_assert(char_tables::XID_START_RANGES_SIZE == 685);
static_assert(char_tables::XID_CONTINUE_RANGES_SIZE == 800);

namespace {

// A case mapping as two-level table, built at compile time from the sorted
// pairs: the code points in blocks of 256, a block index (0: nothing in the
// block maps) and, per mapping block, the difference each code point adds.
constexpr uint32_t CASE_BLOCK_BITS = 8;
constexpr uint32_t CASE_BLOCK_SIZE = 1 << CASE_BLOCK_BITS;
constexpr uint32_t CASE_BLOCK_COUNT = (0x10FFFF >> CASE_BLOCK_BITS) + 1;

template <int N>
constexpr uint32_t count_case_blocks(const CaseMapPair (&p_pairs)[N]) {
	uint32_t count = 0;
	uint32_t last = UINT32_MAX;
	for (int i = 0; i < N; i++) {
		const uint32_t block = uint32_t(p_pairs[i].from) >> CASE_BLOCK_BITS;
		if (block != last) {
			count++;
			last = block;
		}
	}
	return count;
}

template <uint32_t BLOCKS>
struct CaseBlocks {
	static_assert(BLOCKS < 256);
	uint8_t block_of[CASE_BLOCK_COUNT];
	int32_t delta[BLOCKS][CASE_BLOCK_SIZE];

	template <int N>
	constexpr explicit CaseBlocks(const CaseMapPair (&p_pairs)[N]) :
			block_of(), delta() {
		uint32_t used = 0;
		for (int i = 0; i < N; i++) {
			const uint32_t from = uint32_t(p_pairs[i].from);
			uint8_t &block = block_of[from >> CASE_BLOCK_BITS];
			if (block == 0) {
				block = uint8_t(++used);
			}
			delta[block - 1][from & (CASE_BLOCK_SIZE - 1)] = int32_t(p_pairs[i].to) - int32_t(from);
		}
	}

	_FORCE_INLINE_ char32_t map(char32_t p_char) const {
		if (p_char < 0x80) {
			// Only the ASCII letters map, one case to the other.
			return p_char;
		}
		if (uint32_t(p_char) > 0x10FFFF) {
			return p_char;
		}
		const uint32_t block = block_of[uint32_t(p_char) >> CASE_BLOCK_BITS];
		if (block == 0) {
			return p_char;
		}
		return char32_t(int32_t(p_char) + delta[block - 1][uint32_t(p_char) & (CASE_BLOCK_SIZE - 1)]);
	}
};

constexpr CaseBlocks<count_case_blocks(char_tables::lower_to_upper)> upper_blocks(char_tables::lower_to_upper);
constexpr CaseBlocks<count_case_blocks(char_tables::upper_to_lower)> lower_blocks(char_tables::upper_to_lower);

_FORCE_INLINE_ char32_t upper_of(char32_t p_char) {
	if (uint32_t(p_char) - 'a' < 26) {
		return p_char - ('a' - 'A');
	}
	return upper_blocks.map(p_char);
}

_FORCE_INLINE_ char32_t lower_of(char32_t p_char) {
	if (uint32_t(p_char) - 'A' < 26) {
		return p_char + ('a' - 'A');
	}
	return lower_blocks.map(p_char);
}

template <int N>
bool in_ranges(const CharRange (&p_table)[N], char32_t p_char) {
	int low = 0;
	int high = N - 1;
	while (low <= high) {
		const int mid = (low + high) / 2;
		if (p_char < p_table[mid].first) {
			high = mid - 1;
		} else if (p_char > p_table[mid].last) {
			low = mid + 1;
		} else {
			return true;
		}
	}
	return false;
}

} // namespace

char32_t char_to_upper(char32_t p_char) {
	return upper_of(p_char);
}

char32_t char_to_lower(char32_t p_char) {
	return lower_of(p_char);
}

void chars_to_upper(const char32_t *p_src, char32_t *p_dst, int64_t p_count) {
	for (int64_t i = 0; i < p_count; i++) {
		p_dst[i] = upper_of(p_src[i]);
	}
}

void chars_to_lower(const char32_t *p_src, char32_t *p_dst, int64_t p_count) {
	for (int64_t i = 0; i < p_count; i++) {
		p_dst[i] = lower_of(p_src[i]);
	}
}

bool is_unicode_upper_case(char32_t p_char) {
	return in_ranges(char_tables::upper_case_ranges, p_char);
}

bool is_unicode_lower_case(char32_t p_char) {
	return in_ranges(char_tables::lower_case_ranges, p_char);
}

bool is_unicode_identifier_start(char32_t p_char) {
	return in_ranges(char_tables::xid_start_ranges, p_char);
}

bool is_unicode_identifier_continue(char32_t p_char) {
	return in_ranges(char_tables::xid_continue_ranges, p_char);
}

bool is_unicode_letter(char32_t p_char) {
	return in_ranges(char_tables::letter_ranges, p_char);
}
