#include "core/string/char_range.gen.h"
#include "core/string/char_tables.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

template <typename T, int N>
void expect_sorted_pairs(const T (&p_table)[N]) {
	for (int i = 1; i < N; i++) {
		ASSERT_LT(p_table[i - 1].from, p_table[i].from) << "row " << i;
	}
}

template <int N>
void expect_sorted_ranges(const CharRange (&p_table)[N]) {
	for (int i = 0; i < N; i++) {
		ASSERT_LE(p_table[i].first, p_table[i].last) << "row " << i;
		if (i > 0) {
			// Disjoint and not adjacent (adjacent ranges would have been merged).
			ASSERT_LT(p_table[i - 1].last + 1, p_table[i].first) << "row " << i;
		}
	}
}

} // namespace

TEST(CharTables, RowCountsAndEndRows) {
	using namespace char_tables;
	EXPECT_EQ(LOWER_TO_UPPER_SIZE, 1477);
	EXPECT_EQ(UPPER_TO_LOWER_SIZE, 1460);
	EXPECT_EQ(UPPER_CASE_RANGES_SIZE, 656);
	EXPECT_EQ(LOWER_CASE_RANGES_SIZE, 675);
	EXPECT_EQ(XID_START_RANGES_SIZE, 685);
	EXPECT_EQ(XID_CONTINUE_RANGES_SIZE, 800);

	struct Pair {
		CaseMapPair row;
		char32_t from, to;
	};
	const Pair pairs[] = {
		{ lower_to_upper[0], 0x61, 0x41 },
		{ lower_to_upper[LOWER_TO_UPPER_SIZE - 1], 0x1E943, 0x1E921 },
		{ upper_to_lower[0], 0x41, 0x61 },
		{ upper_to_lower[UPPER_TO_LOWER_SIZE - 1], 0x1E921, 0x1E943 },
	};
	for (const Pair &p : pairs) {
		EXPECT_EQ(p.row.from, p.from);
		EXPECT_EQ(p.row.to, p.to);
	}
	struct Range {
		CharRange row;
		char32_t first, last;
	};
	const Range ranges[] = {
		{ upper_case_ranges[0], 0x41, 0x5A },
		{ upper_case_ranges[UPPER_CASE_RANGES_SIZE - 1], 0x1F170, 0x1F189 },
		{ lower_case_ranges[0], 0x61, 0x7A },
		{ lower_case_ranges[LOWER_CASE_RANGES_SIZE - 1], 0x1E922, 0x1E943 },
		{ xid_start_ranges[0], 0x41, 0x5A },
		{ xid_start_ranges[XID_START_RANGES_SIZE - 1], 0x31350, 0x323AF },
		{ xid_continue_ranges[0], 0x30, 0x39 },
		{ xid_continue_ranges[XID_CONTINUE_RANGES_SIZE - 1], 0xE0100, 0xE01EF },
	};
	for (const Range &r : ranges) {
		EXPECT_EQ(r.row.first, r.first);
		EXPECT_EQ(r.row.last, r.last);
	}
}

TEST(CharTables, TablesAreSortedForBinarySearch) {
	using namespace char_tables;
	expect_sorted_pairs(lower_to_upper);
	expect_sorted_pairs(upper_to_lower);
	expect_sorted_ranges(upper_case_ranges);
	expect_sorted_ranges(lower_case_ranges);
	expect_sorted_ranges(xid_start_ranges);
	expect_sorted_ranges(xid_continue_ranges);
}

TEST(CharTables, SimpleCaseMappings) {
	struct Case {
		char32_t in;
		char32_t upper;
		char32_t lower;
	};
	const Case cases[] = {
		{ U'a', U'A', U'a' },
		{ U'Z', U'Z', U'z' },
		{ U'1', U'1', U'1' },
		{ 0x00FF, 0x0178, 0x00FF },	   // y with diaeresis
		{ 0x0131, 0x0049, 0x0131 },	   // dotless i
		{ 0x00DF, 0x00DF, 0x00DF },	   // sharp s has no simple uppercase
		{ 0x1E9E, 0x1E9E, 0x00DF },	   // capital sharp s
		{ 0x212A, 0x212A, 0x006B },	   // Kelvin sign
		{ 0x0130, 0x0130, 0x0069 },	   // I with dot above
		{ 0x01C5, 0x01C4, 0x01C6 },	   // titlecase letters map both ways
		{ 0x10400, 0x10400, 0x10428 }, // Deseret, outside the BMP
		{ 0x10428, 0x10400, 0x10428 },
		{ 0x1E943, 0x1E921, 0x1E943 }, // last rows
		{ 0x1E921, 0x1E921, 0x1E943 },
		{ 0x10FFFF, 0x10FFFF, 0x10FFFF },
		{ 0, 0, 0 },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(char_to_upper(c.in), c.upper) << std::hex << uint32_t(c.in);
		EXPECT_EQ(char_to_lower(c.in), c.lower) << std::hex << uint32_t(c.in);
	}
}

// The case mappings read a table built from the pairs: it must give every
// pair's target and leave every other code point (and values past the
// Unicode range) as it is, one at a time and in runs.
TEST(CharTables, CaseMappingsAgreeWithThePairsForEveryCodePoint) {
	struct Direction {
		const CaseMapPair *pairs;
		int count;
		char32_t (*map)(char32_t);
		void (*map_run)(const char32_t *, char32_t *, int64_t);
	};
	const Direction directions[] = {
		{ char_tables::lower_to_upper, char_tables::LOWER_TO_UPPER_SIZE, char_to_upper, chars_to_upper },
		{ char_tables::upper_to_lower, char_tables::UPPER_TO_LOWER_SIZE, char_to_lower, chars_to_lower },
	};
	std::vector<char32_t> all;
	for (uint32_t c = 0; c <= 0x110010; c++) {
		all.push_back(char32_t(c));
	}
	all.push_back(char32_t(0x7FFFFFFF));
	all.push_back(char32_t(0xFFFFFFFF));
	for (const Direction &d : directions) {
		std::vector<char32_t> expected(all);
		for (int i = 0; i < d.count; i++) {
			expected[d.pairs[i].from] = d.pairs[i].to;
		}
		std::vector<char32_t> run(all.size());
		d.map_run(all.data(), run.data(), int64_t(all.size()));
		int wrong = 0;
		for (size_t i = 0; i < all.size(); i++) {
			if (d.map(all[i]) != expected[i] || run[i] != expected[i]) {
				ADD_FAILURE_AT(__FILE__, __LINE__) << std::hex << uint32_t(all[i]);
				if (++wrong == 10) {
					break;
				}
			}
		}
		EXPECT_EQ(wrong, 0);
	}
}

TEST(CharTables, CaseAndIdentifierProperties) {
	struct Case {
		char32_t c;
		bool upper, lower, id_start, id_continue;
	};
	const Case cases[] = {
		{ U'A', true, false, true, true },
		{ U'z', false, true, true, true },
		{ U'_', false, false, true, true },
		{ U'5', false, false, false, true },
		{ U'-', false, false, false, false },
		{ 0x00B7, false, false, false, true }, // middle dot continues only
		{ 0x00E9, false, true, true, true },
		{ 0x01C5, false, false, true, true },	// titlecase: neither property
		{ 0x1F170, true, false, false, false }, // squared Latin capital A
		{ 0x1F189, true, false, false, false },
		{ 0x1F18A, false, false, false, false },
		{ 0x1E922, false, true, true, true },
		{ 0x31350, false, false, true, true },
		{ 0x323AF, false, false, true, true },
		{ 0x323B0, false, false, false, false },
		{ 0xE0100, false, false, false, true }, // variation selector
		{ 0xE01EF, false, false, false, true },
		{ 0xE01F0, false, false, false, false },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(is_unicode_upper_case(c.c), c.upper) << std::hex << uint32_t(c.c);
		EXPECT_EQ(is_unicode_lower_case(c.c), c.lower) << std::hex << uint32_t(c.c);
		EXPECT_EQ(is_unicode_identifier_start(c.c), c.id_start) << std::hex << uint32_t(c.c);
		EXPECT_EQ(is_unicode_identifier_continue(c.c), c.id_continue) << std::hex << uint32_t(c.c);
	}
}
