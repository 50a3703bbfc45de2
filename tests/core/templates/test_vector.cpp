#include "core/templates/vector.h"

#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

template <typename T>
std::vector<T> contents(const Vector<T> &p_vec) {
	std::vector<T> out;
	for (int64_t i = 0; i < p_vec.size(); i++) {
		out.push_back(p_vec[i]);
	}
	return out;
}

Vector<char> letters() { return { 'a', 'b', 'c', 'd', 'e' }; }

TEST(Vector, AppendAndRead) {
	Vector<int> v;
	EXPECT_FALSE(v.push_back(1));
	EXPECT_EQ(v.push_back(2), OK);
	EXPECT_EQ(v.append(3), OK);
	EXPECT_EQ(v.size(), 3);
	EXPECT_EQ(contents(v), (std::vector<int>{ 1, 2, 3 }));
}

// Large enough that a block of two can't be addressed, so the first append
// fails without asking the system allocator.
struct alignas(16) Oversized {
	uint8_t bytes[size_t(1) << 62];
};

TEST(Vector, FailedAppendIsReportedAsFailure) {
	Vector<Oversized> v;
	// No such value can exist; the append fails before it would be read. The
	// address goes through a volatile so the compiler does not track it.
	alignas(16) static uint8_t storage[16];
	static volatile uintptr_t address = reinterpret_cast<uintptr_t>(storage);
	const Oversized &never_read = *reinterpret_cast<const Oversized *>(address);
	ErrorCapture errors;
	const Error err = v.push_back(never_read);
	EXPECT_EQ(err, ERR_OUT_OF_MEMORY);
	EXPECT_TRUE(err) << "a failed append must test true, never like success";
	EXPECT_TRUE(v.append(never_read));
	EXPECT_TRUE(errors.contains("Parameter \"mem_new\" is null."));
	EXPECT_TRUE(v.is_empty());
	EXPECT_EQ(v.ptr(), nullptr);
}

TEST(Vector, WriteAccessCopiesOnWrite) {
	Vector<int> a = { 1, 2, 3 };
	Vector<int> b = a;
	EXPECT_EQ(a.ptr(), b.ptr());
	b.write[1] = 20;
	EXPECT_NE(a.ptr(), b.ptr());
	EXPECT_EQ(contents(a), (std::vector<int>{ 1, 2, 3 }));
	EXPECT_EQ(contents(b), (std::vector<int>{ 1, 20, 3 }));
	Vector<int> c = b.duplicate();
	EXPECT_EQ(c.ptr(), b.ptr());
}

TEST(Vector, ResizeFormsAndReserve) {
	Vector<int32_t> v;
	ASSERT_EQ(v.resize(4), OK);
	v.fill(-1);
	ASSERT_EQ(v.resize(2), OK);
	ASSERT_EQ(v.resize_initialized(4), OK);
	EXPECT_EQ(contents(v), (std::vector<int32_t>{ -1, -1, 0, 0 }));

	struct Color {
		float r = 0, g = 0, b = 0, a = 1;
	};
	Vector<Color> colors;
	ASSERT_EQ(colors.resize(4), OK);
	EXPECT_EQ(colors[3].a, 1.0f);

	ErrorCapture errors;
	EXPECT_EQ(v.reserve(-1), ERR_INVALID_PARAMETER);
	EXPECT_EQ(v.reserve_exact(-1), ERR_INVALID_PARAMETER);
	EXPECT_TRUE(errors.contains("Condition \"p_size < 0\" is true. Returning: ERR_INVALID_PARAMETER"));
	bool names_vector = false;
	for (const std::string &line : errors.lines()) {
		names_vector |= line.find("core/templates/vector") != std::string::npos;
	}
	EXPECT_TRUE(names_vector);
	EXPECT_EQ(v.reserve(10), OK);
	EXPECT_EQ(v.size(), 4);

	v.clear();
	EXPECT_EQ(v.ptr(), nullptr);
}

TEST(Vector, Slice) {
	struct Case {
		int64_t begin, end;
		const char *expected;
		bool reports;
	};
	const Case cases[] = {
		{ 1, 3, "bc", false },
		{ -2, 5, "de", false },
		{ -10, 2, "ab", false },
		{ 2, 100, "cde", false },
		{ 0, 0, "", false },
		{ 3, 1, "", true },
		{ INT64_MIN, INT64_MAX, "abcde", false },
	};
	const Vector<char> v = letters();
	for (const Case &k : cases) {
		ErrorCapture errors;
		const Vector<char> s = v.slice(k.begin, k.end);
		const std::vector<char> got = contents(s);
		EXPECT_EQ(std::string(got.begin(), got.end()), k.expected) << k.begin << ", " << k.end;
		EXPECT_EQ(errors.contains("Condition \"begin > end\" is true. Returning: result"), k.reports) << k.begin << ", " << k.end;
	}
	ErrorCapture errors;
	EXPECT_TRUE(Vector<char>().slice(3, 1).is_empty());
	EXPECT_EQ(errors.count_reports(), 0u);
}

TEST(Vector, Bsearch) {
	const Vector<int> v = { 1, 2, 2, 3 };
	struct Case {
		int value;
		bool before;
		int64_t expected;
	};
	for (Case k : { Case{ 2, true, 1 }, Case{ 2, false, 3 }, Case{ 0, true, 0 }, Case{ 4, false, 4 }, Case{ 1, false, 1 }, Case{ 3, true, 3 } }) {
		EXPECT_EQ(v.bsearch(k.value, k.before), k.expected) << k.value << (k.before ? " before" : " after");
	}
	EXPECT_EQ(Vector<int>().bsearch(5, true), 0);
}

TEST(Vector, EraseRemovesOnlyTheFirstAndCopiesOnlyWhenFound) {
	Vector<int> v = { 1, 2, 3, 2 };
	Vector<int> copy = v;
	EXPECT_FALSE(v.erase(9));
	EXPECT_EQ(v.ptr(), copy.ptr());
	EXPECT_TRUE(v.erase(2));
	EXPECT_EQ(contents(v), (std::vector<int>{ 1, 3, 2 }));
	EXPECT_EQ(contents(copy), (std::vector<int>{ 1, 2, 3, 2 }));
	EXPECT_TRUE(v.erase(v[0])); // the value lives in the vector itself
	EXPECT_EQ(contents(v), (std::vector<int>{ 3, 2 }));
}

TEST(Vector, SearchesAndEqualityOnFloats) {
	const double nan = std::nan("");
	Vector<double> a = { 1.0, nan };
	EXPECT_EQ(a.find(nan), -1);
	EXPECT_FALSE(a.has(nan));
	EXPECT_EQ(a.count(nan), 0);
	EXPECT_TRUE(a.has(1.0));
	EXPECT_EQ(a.rfind(1.0), 0);

	Vector<double> b = { 1.0, nan };
	EXPECT_TRUE(a == b);
	EXPECT_FALSE(Vector<double>({ 0.0 }) == Vector<double>({ -0.0 }));
	EXPECT_TRUE(Vector<double>() == Vector<double>());
	EXPECT_FALSE(Vector<double>({ 1.0 }) == Vector<double>());

	Vector<std::vector<int>> x = { { 1 }, { 2, 3 } };
	Vector<std::vector<int>> y = { { 1 }, { 2, 3 } };
	EXPECT_TRUE(x == y);
	y.write[1].push_back(4);
	EXPECT_TRUE(x != y);
}

TEST(Vector, Reverse) {
	Vector<char> v = { 'a', 'b', 'c' };
	v.reverse();
	EXPECT_EQ(contents(v), (std::vector<char>{ 'c', 'b', 'a' }));
	Vector<int> four = { 1, 2, 3, 4 };
	four.reverse();
	EXPECT_EQ(contents(four), (std::vector<int>{ 4, 3, 2, 1 }));

	Vector<int> one = { 7 };
	Vector<int> shared = one;
	one.reverse();
	EXPECT_NE(one.ptr(), shared.ptr());
	EXPECT_EQ(contents(one), (std::vector<int>{ 7 }));
}

TEST(Vector, SortLeavesCopiesAlone) {
	Vector<int> empty;
	Vector<int> empty_copy = empty;
	empty.sort();
	EXPECT_EQ(empty.ptr(), nullptr);

	Vector<int> v = { 5, 1, 4, 2, 3 };
	Vector<int> copy = v;
	v.sort();
	EXPECT_EQ(contents(v), (std::vector<int>{ 1, 2, 3, 4, 5 }));
	EXPECT_EQ(contents(copy), (std::vector<int>{ 5, 1, 4, 2, 3 }));

	struct ByDistance {
		int center;
		explicit ByDistance(int p_center) :
				center(p_center) {}
		bool operator()(int a, int b) const { return std::abs(a - center) < std::abs(b - center); }
	};
	Vector<int> w = { 1, 9, 5, 4, 10 };
	w.sort_custom<ByDistance>(10);
	EXPECT_EQ(contents(w), (std::vector<int>{ 10, 9, 5, 4, 1 }));
}

TEST(Vector, AppendArray) {
	Vector<int> v = { 1, 2 };
	Vector<int> other = { 3 };
	v.append_array(other);
	EXPECT_EQ(contents(v), (std::vector<int>{ 1, 2, 3 }));
	const int *before = v.ptr();
	v.append_array(Vector<int>());
	EXPECT_EQ(v.ptr(), before);
	v.append_array(v);
	EXPECT_EQ(contents(v), (std::vector<int>{ 1, 2, 3, 1, 2, 3 }));

	Vector<std::vector<int>> nested = { { 1 }, { 2 } };
	nested.append_array(nested);
	ASSERT_EQ(nested.size(), 4);
	EXPECT_EQ(nested[3], std::vector<int>{ 2 });
}

TEST(Vector, ToByteArray) {
	Vector<int32_t> v = { 1, -2 };
	const Vector<uint8_t> bytes = v.to_byte_array();
	EXPECT_EQ(contents(bytes), (std::vector<uint8_t>{ 1, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF }));
	EXPECT_TRUE(Vector<int32_t>().to_byte_array().is_empty());
}

TEST(Vector, InsertRemoveSetReportButContinue) {
	Vector<int> v = { 1, 2, 3 };
	ErrorCapture errors;
	v.set(3, 9);
	EXPECT_EQ(v.insert(5, 9), ERR_INVALID_PARAMETER);
	v.remove_at(3);
	EXPECT_EQ(errors.count_reports(), 3u);
	EXPECT_EQ(v.insert(1, 9), OK);
	v.remove_at(0);
	EXPECT_EQ(contents(v), (std::vector<int>{ 9, 2, 3 }));
}

TEST(VectorDeathTest, FatalIndexChecks) {
	Vector<int> v = { 1, 2, 3 };
	EXPECT_DEATH(v.write[3] = 0, "FATAL: Index p_index = 3 is out of bounds \\(\\(\\(Vector<T> \\*\\)\\(this\\)\\)->_cowdata.size\\(\\) = 3\\)\\.");
	EXPECT_DEATH((void)v.get(3), "FATAL: Index p_index = 3 is out of bounds \\(size\\(\\) = 3\\)\\.");
}

// The bad index is refused before any copy is made.
TEST(VectorDeathTest, BadWriteIndexNeverCopies) {
	Vector<int> v = { 1, 2, 3 };
	Vector<int> copy = v;
	EXPECT_DEATH(v.write[-1] = 0, "operator\\[\\]");
	EXPECT_EQ(v.ptr(), copy.ptr());
}

} // namespace
