#include "core/templates/span.h"
#include "core/templates/vector.h"

#include "tests/support/test_os.h"

#include <gtest/gtest.h>

namespace {

const char *NULL_SPAN = "Internal bug, please report: Span was created from nullptr with size > 0. Recovering by using size = 0.";

TEST(Span, ViewsAndSearches) {
	const int values[] = { 4, 7, 7, 1 };
	Span<int> s(values, 4);
	EXPECT_EQ(s.ptr(), values);
	EXPECT_EQ(s.size(), 4u);
	EXPECT_EQ(s[3], 1);
	EXPECT_EQ(s.find(7), 1);
	EXPECT_EQ(s.find(4), 0);
	EXPECT_EQ(s.find(9), -1);
}

TEST(Span, NullPointerViews) {
	{
		ErrorCapture errors;
		Span<int> empty(nullptr, 0);
		Span<int> def;
		EXPECT_EQ(empty.size(), 0u);
		EXPECT_EQ(def.ptr(), nullptr);
		EXPECT_EQ(def.find(0), -1);
		EXPECT_EQ(errors.count_reports(), 0u);
	}
	ErrorCapture errors;
	Span<int> bad(nullptr, 5);
	EXPECT_EQ(errors.count_reports(), 1u);
	EXPECT_TRUE(errors.contains(NULL_SPAN));
	EXPECT_EQ(bad.size(), 0u);
	EXPECT_EQ(bad.find(0), -1);
	// Converting the repaired view reports nothing further.
	EXPECT_EQ(bad.view_as<uint8_t>().size(), 0u);
	EXPECT_EQ(errors.count_reports(), 1u);
}

TEST(Span, ViewAsReinterpretsBytes) {
	const uint32_t words[] = { 1, 2, 3 };
	Span<uint32_t> w(words, 3);
	Span<uint8_t> bytes = w.view_as<uint8_t>();
	EXPECT_EQ(bytes.size(), 12u);
	EXPECT_EQ(bytes[4], 2); // little-endian target

	const uint8_t seven[7] = {};
	EXPECT_EQ(Span<uint8_t>(seven, 7).view_as<uint32_t>().size(), 1u);
	EXPECT_EQ(Span<uint8_t>().view_as<uint32_t>().size(), 0u);
}

TEST(Span, FromVector) {
	ErrorCapture errors;
	Span<int> empty = Vector<int>();
	EXPECT_EQ(empty.ptr(), nullptr);
	EXPECT_EQ(empty.size(), 0u);
	EXPECT_EQ(errors.count_reports(), 0u);
	Vector<int> v = { 5, 6 };
	Span<int> s = v;
	EXPECT_EQ(s.ptr(), v.ptr());
	EXPECT_EQ(s.size(), 2u);
}

TEST(SpanDeathTest, IndexAtEndIsFatal) {
	const int values[] = { 1, 2, 3 };
	Span<int> s(values, 3);
	EXPECT_EQ(s[s.size() - 1], 3);
	EXPECT_DEATH((void)s[s.size()], "FATAL: Condition \"p_idx >= _len\" is true\\.");
}

} // namespace
