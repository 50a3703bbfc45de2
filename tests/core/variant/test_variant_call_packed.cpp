#include "core/variant/variant_call_packed.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <type_traits>
#include <vector>

namespace {

// Three distinct values per type, ascending in the element order, as script
// values.
template <typename A>
struct Sample;

template <>
struct Sample<PackedByteArray> {
	static std::vector<int64_t> values() { return { 1, 2, 3 }; }
};
template <>
struct Sample<PackedInt32Array> {
	static std::vector<int64_t> values() { return { -5, 0, 7 }; }
};
template <>
struct Sample<PackedInt64Array> {
	static std::vector<int64_t> values() { return { -(int64_t(1) << 40), 0, int64_t(1) << 40 }; }
};
template <>
struct Sample<PackedFloat32Array> {
	static std::vector<double> values() { return { -1.5, 0.25, 8.0 }; }
};
template <>
struct Sample<PackedFloat64Array> {
	static std::vector<double> values() { return { -1.5, 0.1, 1e300 }; }
};
template <>
struct Sample<PackedStringArray> {
	static std::vector<String> values() { return { String("a"), String("ab"), String("b") }; }
};
template <>
struct Sample<PackedVector2Array> {
	static std::vector<Vector2> values() { return { Vector2(0, 5), Vector2(1, 0), Vector2(1, 2) }; }
};
template <>
struct Sample<PackedVector3Array> {
	static std::vector<Vector3> values() { return { Vector3(0, 0, 1), Vector3(0, 1, 0), Vector3(1, 0, 0) }; }
};
template <>
struct Sample<PackedColorArray> {
	static std::vector<Color> values() { return { Color(0, 0, 1, 0.5), Color(0, 0, 1, 1), Color(1, 0, 0, 1) }; }
};
template <>
struct Sample<PackedVector4Array> {
	static std::vector<Vector4> values() { return { Vector4(0, 0, 0, 1), Vector4(0, 0, 1, 0), Vector4(2, 0, 0, 0) }; }
};

template <typename A>
A make(const std::vector<size_t> &p_indices) {
	A a;
	const auto v = Sample<A>::values();
	for (size_t i : p_indices) {
		func_packed_push_back(&a, v[i]);
	}
	return a;
}

template <typename A>
std::vector<PackedValue<A>> contents(A &p_a) {
	std::vector<PackedValue<A>> out;
	for (int64_t i = 0; i < func_packed_size(&p_a); i++) {
		out.push_back(func_packed_get(&p_a, i));
	}
	return out;
}

template <typename A>
class PackedMethods : public ::testing::Test {};

typedef ::testing::Types<PackedByteArray, PackedInt32Array, PackedInt64Array, PackedFloat32Array, PackedFloat64Array, PackedStringArray, PackedVector2Array, PackedVector3Array, PackedColorArray, PackedVector4Array> PackedTypes;
TYPED_TEST_SUITE(PackedMethods, PackedTypes);

} // namespace

TYPED_TEST(PackedMethods, GetSetAndIndexRules) {
	typedef TypeParam A;
	const auto v = Sample<A>::values();
	A a = make<A>({ 0, 1 });
	EXPECT_EQ(func_packed_get(&a, 1), v[1]);
	func_packed_set(&a, 0, v[2]);
	EXPECT_EQ(func_packed_get(&a, 0), v[2]);

	// Negative indices are out of range for access and change by position.
	ErrorCapture errors;
	EXPECT_EQ(func_packed_get(&a, -1), PackedTraits<A>::to_value(typename PackedTraits<A>::Element()));
	EXPECT_TRUE(errors.contains(std::string("at: ") + PackedTraits<A>::GET_NAME));
	EXPECT_TRUE(errors.contains("Index p_index = -1 is out of bounds (p_instance->size() = 2)."));
	func_packed_set(&a, 2, v[0]);
	EXPECT_TRUE(errors.contains(std::string("at: ") + PackedTraits<A>::SET_NAME));
	func_packed_remove_at(&a, -1);
	EXPECT_EQ(func_packed_insert(&a, -1, v[0]), int64_t(ERR_INVALID_PARAMETER));
	EXPECT_EQ(func_packed_insert(&a, 3, v[0]), int64_t(ERR_INVALID_PARAMETER));
	EXPECT_TRUE(errors.contains("Index p_pos = 3 is out of bounds (new_size = 3)."));
	EXPECT_EQ(contents(a), (std::vector<PackedValue<A>>{ v[2], v[1] }));

	EXPECT_EQ(func_packed_insert(&a, 2, v[0]), int64_t(OK)); // at size: appends
	EXPECT_EQ(func_packed_insert(&a, 0, v[0]), int64_t(OK));
	EXPECT_EQ(contents(a), (std::vector<PackedValue<A>>{ v[0], v[2], v[1], v[0] }));
	func_packed_remove_at(&a, 1);
	EXPECT_EQ(contents(a), (std::vector<PackedValue<A>>{ v[0], v[1], v[0] }));
}

TYPED_TEST(PackedMethods, SearchesCountNegativeStartsFromTheEnd) {
	typedef TypeParam A;
	const auto v = Sample<A>::values();
	A a = make<A>({ 0, 1, 0, 2 });
	struct Case {
		bool reverse;
		size_t value;
		int64_t from;
		int64_t expected;
	};
	const Case cases[] = {
		{ false, 0, 0, 0 },
		{ false, 0, 1, 2 },
		{ false, 2, -1, 3 }, // only the last element
		{ false, 0, -1, -1 },
		{ false, 0, -4, 0 },
		{ false, 0, -5, -1 },
		{ false, 2, 4, -1 },
		{ true, 0, -1, 2 },
		{ true, 0, 1, 0 },
		{ true, 1, -3, 1 },
		{ true, 0, -5, -1 },
		// Documented trap: a start at or past the end is not clamped.
		{ true, 2, 4, -1 },
		{ true, 2, 100, -1 },
	};
	ErrorCapture errors;
	for (const Case &c : cases) {
		const int64_t got = c.reverse ? func_packed_rfind(&a, v[c.value], c.from) : func_packed_find(&a, v[c.value], c.from);
		EXPECT_EQ(got, c.expected) << (c.reverse ? "rfind " : "find ") << c.value << " from " << c.from;
	}
	EXPECT_TRUE(func_packed_has(&a, v[2]));
	EXPECT_EQ(func_packed_count(&a, v[0]), 2);
	EXPECT_EQ(errors.count_reports(), 0u);

	A empty;
	EXPECT_EQ(func_packed_find(&empty, v[0], 0), -1);
	EXPECT_EQ(func_packed_rfind(&empty, v[0], -1), -1);
	EXPECT_FALSE(func_packed_has(&empty, v[0]));
	EXPECT_EQ(func_packed_count(&empty, v[0]), 0);
	EXPECT_EQ(func_packed_bsearch(&empty, v[0], true), 0);
	EXPECT_FALSE(func_packed_erase(&empty, v[0]));
}

TYPED_TEST(PackedMethods, SortBsearchAndErase) {
	typedef TypeParam A;
	const auto v = Sample<A>::values();
	A a = make<A>({ 2, 0, 1, 1 });
	func_packed_sort(&a);
	EXPECT_EQ(contents(a), (std::vector<PackedValue<A>>{ v[0], v[1], v[1], v[2] }));
	EXPECT_EQ(func_packed_bsearch(&a, v[1], true), 1);
	EXPECT_EQ(func_packed_bsearch(&a, v[1], false), 3);
	EXPECT_EQ(func_packed_bsearch(&a, v[0], true), 0);
	EXPECT_EQ(func_packed_bsearch(&a, v[2], false), 4);

	EXPECT_TRUE(func_packed_erase(&a, v[1]));
	EXPECT_EQ(contents(a), (std::vector<PackedValue<A>>{ v[0], v[1], v[2] }));
	func_packed_reverse(&a);
	EXPECT_EQ(contents(a), (std::vector<PackedValue<A>>{ v[2], v[1], v[0] }));
}

TYPED_TEST(PackedMethods, SliceClampsBothBounds) {
	typedef TypeParam A;
	const auto v = Sample<A>::values();
	A a = make<A>({ 0, 1, 2, 0, 1 });
	struct Case {
		int64_t begin, end;
		std::vector<size_t> expected;
	};
	const Case cases[] = {
		{ 0, 2147483647, { 0, 1, 2, 0, 1 } },
		{ 2, 2147483647, { 2, 0, 1 } },
		{ -2, 2147483647, { 0, 1 } },
		{ 1, -1, { 1, 2, 0 } },
		{ -100, 100, { 0, 1, 2, 0, 1 } },
		{ 7, 9, {} },
		{ std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max(), { 0, 1, 2, 0, 1 } },
	};
	{
		ErrorCapture errors;
		for (const Case &c : cases) {
			A s = func_packed_slice(&a, c.begin, c.end);
			std::vector<PackedValue<A>> expected;
			for (size_t i : c.expected) {
				expected.push_back(v[i]);
			}
			EXPECT_EQ(contents(s), expected) << c.begin << ".." << c.end;
		}
		EXPECT_EQ(errors.count_reports(), 0u);
	}
	ErrorCapture errors;
	EXPECT_EQ(func_packed_slice(&a, 3, 1).size(), 0);
	EXPECT_TRUE(errors.contains("Condition \"begin > end\" is true. Returning: result"));
}

TYPED_TEST(PackedMethods, ChangesStayInTheirOwnCopy) {
	typedef TypeParam A;
	const auto v = Sample<A>::values();
	A a = make<A>({ 0, 1 });
	A copy = func_packed_duplicate(&a);
	func_packed_set(&copy, 0, v[2]);
	func_packed_fill(&a, v[1]);
	EXPECT_EQ(contents(a), (std::vector<PackedValue<A>>{ v[1], v[1] }));
	EXPECT_EQ(contents(copy), (std::vector<PackedValue<A>>{ v[2], v[1] }));

	// Appending an array to itself doubles it.
	func_packed_append_array(&copy, copy);
	EXPECT_EQ(contents(copy), (std::vector<PackedValue<A>>{ v[2], v[1], v[2], v[1] }));

	// Documented trap: push_back/append report success as false.
	EXPECT_FALSE(func_packed_push_back(&a, v[0]));
	EXPECT_FALSE(func_packed_append(&a, v[2]));
	EXPECT_EQ(func_packed_size(&a), 4);

	EXPECT_EQ(func_packed_resize(&a, 4), int64_t(OK));
	EXPECT_EQ(func_packed_resize(&a, 1), int64_t(OK));
	EXPECT_EQ(contents(a), (std::vector<PackedValue<A>>{ v[1] }));
	{
		ErrorCapture errors;
		EXPECT_EQ(func_packed_resize(&a, -1), int64_t(ERR_INVALID_PARAMETER));
		EXPECT_TRUE(errors.contains("Condition \"p_size < 0\" is true. Returning: ERR_INVALID_PARAMETER"));
	}
	func_packed_clear(&a);
	EXPECT_TRUE(func_packed_is_empty(&a));
}

TYPED_TEST(PackedMethods, EmptyArrays) {
	typedef TypeParam A;
	const auto v = Sample<A>::values();
	A a;
	{
		ErrorCapture errors;
		for (const int64_t bound : { int64_t(0), int64_t(-1), int64_t(3), int64_t(2147483647) }) {
			EXPECT_EQ(func_packed_slice(&a, bound, 2147483647).size(), 0) << bound;
			EXPECT_EQ(func_packed_slice(&a, 3, bound).size(), 0) << bound;
		}
		if constexpr (!std::is_same_v<A, PackedByteArray>) {
			EXPECT_TRUE(func_packed_to_byte_array(&a).is_empty());
		}
		func_packed_sort(&a);
		func_packed_reverse(&a);
		func_packed_fill(&a, v[0]);
		func_packed_clear(&a);
		EXPECT_EQ(func_packed_size(&a), 0);
		EXPECT_EQ(errors.count_reports(), 0u);
	}
	{
		ErrorCapture errors;
		EXPECT_EQ(func_packed_get(&a, 0), PackedTraits<A>::to_value(typename PackedTraits<A>::Element()));
		EXPECT_TRUE(errors.contains("Index p_index = 0 is out of bounds (p_instance->size() = 0)."));
	}
	{
		ErrorCapture errors;
		func_packed_remove_at(&a, 0);
		EXPECT_TRUE(errors.contains("Index p_index = 0 is out of bounds (prev_size = 0)."));
		EXPECT_EQ(func_packed_insert(&a, 1, v[1]), int64_t(ERR_INVALID_PARAMETER));
		EXPECT_TRUE(errors.contains("Index p_pos = 1 is out of bounds (new_size = 1)."));
	}
	EXPECT_EQ(func_packed_insert(&a, 0, v[1]), int64_t(OK));
	EXPECT_EQ(contents(a), (std::vector<PackedValue<A>>{ v[1] }));
}

TEST(PackedNarrowing, ValuesConvertToTheStoredElement) {
	PackedByteArray bytes = make<PackedByteArray>({ 0 });
	EXPECT_TRUE(func_packed_has(&bytes, 257));
	func_packed_set(&bytes, 0, 300);
	EXPECT_EQ(func_packed_get(&bytes, 0), 44);
	func_packed_set(&bytes, 0, -1);
	EXPECT_EQ(func_packed_get(&bytes, 0), 255);

	PackedInt32Array ints;
	func_packed_push_back(&ints, (int64_t(1) << 32) + 1);
	func_packed_push_back(&ints, -1);
	EXPECT_EQ(contents(ints), (std::vector<int64_t>{ 1, -1 }));

	PackedFloat32Array floats;
	func_packed_push_back(&floats, 0.1);
	EXPECT_TRUE(func_packed_has(&floats, 0.1));
	EXPECT_EQ(func_packed_get(&floats, 0), double(0.1f));

	PackedFloat64Array doubles;
	func_packed_push_back(&doubles, std::nan(""));
	EXPECT_FALSE(func_packed_has(&doubles, std::nan("")));
	EXPECT_EQ(func_packed_find(&doubles, std::nan(""), 0), -1);
	EXPECT_EQ(func_packed_count(&doubles, std::nan("")), 0);
	EXPECT_FALSE(func_packed_erase(&doubles, std::nan("")));
	func_packed_set(&doubles, 0, 0.0);
	EXPECT_TRUE(func_packed_has(&doubles, -0.0));

	PackedVector4Array v4;
	func_packed_push_back(&v4, Vector4(1, 2, 3, 4));
	EXPECT_FALSE(func_packed_has(&v4, Vector4(1, 2, 3, 5)));
}

TEST(PackedDefaults, ColoursDefaultToOpaqueBlack) {
	PackedColorArray colors;
	EXPECT_EQ(func_packed_resize(&colors, 2), int64_t(OK));
	EXPECT_EQ(contents(colors), (std::vector<Color>{ Color(0, 0, 0, 1), Color(0, 0, 0, 1) }));
	ErrorCapture errors;
	EXPECT_EQ(func_packed_get(&colors, 5), Color(0, 0, 0, 1));

	PackedVector4Array v4;
	func_packed_resize(&v4, 1);
	EXPECT_EQ(func_packed_get(&v4, 0), Vector4(0, 0, 0, 0));
	PackedStringArray strings = make<PackedStringArray>({ 0, 1 });
	func_packed_resize(&strings, 3);
	EXPECT_EQ(func_packed_get(&strings, 2), String());
}

TEST(PackedSort, ColoursAndVectorsSortComponentByComponent) {
	PackedColorArray colors;
	for (const Color &c : { Color(1, 0, 0, 1), Color(0, 1, 0, 1), Color(0, 0, 1, 1), Color(0, 0, 1, 0.5) }) {
		func_packed_push_back(&colors, c);
	}
	func_packed_sort(&colors);
	EXPECT_EQ(contents(colors), (std::vector<Color>{ Color(0, 0, 1, 0.5), Color(0, 0, 1, 1), Color(0, 1, 0, 1), Color(1, 0, 0, 1) }));

	// Bytes sort unsigned.
	PackedByteArray bytes;
	for (int64_t b : { 200, 3, 255, 0 }) {
		func_packed_push_back(&bytes, b);
	}
	func_packed_sort(&bytes);
	EXPECT_EQ(contents(bytes), (std::vector<int64_t>{ 0, 3, 200, 255 }));
	EXPECT_EQ(func_packed_bsearch(&bytes, 201, true), 3);
}

TEST(PackedToBytes, LittleEndianElementBytes) {
	auto list = [](const PackedByteArray &p_a) { return std::vector<int>(p_a.ptr(), p_a.ptr() + p_a.size()); };
	PackedInt32Array ints;
	func_packed_push_back(&ints, 1);
	func_packed_push_back(&ints, -2);
	EXPECT_EQ(list(func_packed_to_byte_array(&ints)), (std::vector<int>{ 1, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF }));

	PackedFloat64Array doubles;
	func_packed_push_back(&doubles, 1.0);
	EXPECT_EQ(list(func_packed_to_byte_array(&doubles)), (std::vector<int>{ 0, 0, 0, 0, 0, 0, 0xF0, 0x3F }));

	PackedColorArray colors;
	func_packed_push_back(&colors, Color(1, 0, 0, 1));
	EXPECT_EQ(list(func_packed_to_byte_array(&colors)), (std::vector<int>{ 0, 0, 0x80, 0x3F, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x80, 0x3F }));

	PackedStringArray strings;
	func_packed_push_back(&strings, String("ab"));
	func_packed_push_back(&strings, String());
	EXPECT_EQ(list(func_packed_to_byte_array(&strings)), (std::vector<int>{ 0x61, 0x62, 0, 0 }));
	PackedStringArray accented;
	String e_acute;
	e_acute.append_utf8("\xC3\xA9");
	func_packed_push_back(&accented, e_acute);
	EXPECT_EQ(list(func_packed_to_byte_array(&accented)), (std::vector<int>{ 0xC3, 0xA9, 0 }));

	PackedStringArray empty;
	EXPECT_TRUE(func_packed_to_byte_array(&empty).is_empty());
}

TEST(PackedGrowth, ImpossibleSizesAreRefusedUnchanged) {
	PackedInt64Array a = make<PackedInt64Array>({ 0, 1 });
	ErrorCapture errors;
	EXPECT_EQ(func_packed_resize(&a, std::numeric_limits<int64_t>::max() / 2), int64_t(ERR_OUT_OF_MEMORY));
	EXPECT_TRUE(errors.contains("Parameter \"mem_new\" is null."));
	EXPECT_EQ(contents(a), (std::vector<int64_t>{ -(int64_t(1) << 40), 0 }));
}

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
// Documented trap: push_back and append give TRUE when the array could not
// grow. Run in a child whose address space is capped just above what it uses,
// so the growth of a large array fails for real.
TEST(PackedGrowthDeathTest, PushBackFailureReturnsTrue) {
	EXPECT_EXIT(
			{
				PackedByteArray a;
				a.resize(64 << 20);
				a.ptrw()[0] = 7;
				rlimit limit;
				getrlimit(RLIMIT_AS, &limit);
				FILE *f = fopen("/proc/self/statm", "r");
				unsigned long pages = 0;
				if (!f || fscanf(f, "%lu", &pages) != 1) {
					_exit(10);
				}
				fclose(f);
				limit.rlim_cur = rlim_t(pages) * rlim_t(sysconf(_SC_PAGESIZE)) + (16 << 20);
				setrlimit(RLIMIT_AS, &limit);
				const bool failed_push = func_packed_push_back(&a, 1);
				const bool failed_append = func_packed_append(&a, 1);
				_exit(failed_push && failed_append && a.size() == (64 << 20) && a[0] == 7 ? 3 : 4);
			},
			::testing::ExitedWithCode(3), "mem_new");
}
#endif
