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

template <int N>
char32_t map_char(const CaseMapPair (&p_table)[N], char32_t p_char) {
	int low = 0;
	int high = N - 1;
	while (low <= high) {
		const int mid = (low + high) / 2;
		if (p_char < p_table[mid].from) {
			high = mid - 1;
		} else if (p_char > p_table[mid].from) {
			low = mid + 1;
		} else {
			return p_table[mid].to;
		}
	}
	return p_char;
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
	return map_char(char_tables::lower_to_upper, p_char);
}

char32_t char_to_lower(char32_t p_char) {
	return map_char(char_tables::upper_to_lower, p_char);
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
