#include "core/templates/fixed_vector.h"

#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <memory>

#include "core/os/memory.h"

namespace {

TEST(FixedVector, PushAndRead) {
	FixedVector<int, 4> v;
	EXPECT_EQ(v.size(), 0u);
	EXPECT_EQ(v.push_back(3), OK);
	EXPECT_EQ(v.push_back(5), OK);
	EXPECT_EQ(v.size(), 2u);
	EXPECT_EQ(v[1], 5);
	v[0] = 9;
	int sum = 0;
	for (int x : v) {
		sum += x;
	}
	EXPECT_EQ(sum, 14);
}

TEST(FixedVector, CharElementsAreConstructedInPlace) {
	const uint64_t base = Memory::get_mem_usage();
	FixedVector<char, 4> v;
	v.push_back('x');
	v.resize_initialized(2);
	EXPECT_EQ(v[0], 'x');
	EXPECT_EQ(v[1], '\0');
	EXPECT_EQ(Memory::get_mem_usage(), base);
}

TEST(FixedVector, ResizeInitializedZeroFillsAndRefusesTooMany) {
	FixedVector<uint64_t, 32> v;
	{
		ErrorCapture errors;
		EXPECT_EQ(v.resize_initialized(33), ERR_OUT_OF_MEMORY);
		EXPECT_TRUE(errors.contains("Condition \"p_size > CAPACITY\" is true. Returning: ERR_OUT_OF_MEMORY"));
		EXPECT_EQ(v.size(), 0u);
	}
	// Dirty the slots first so that the zero fill is visible.
	for (int i = 0; i < 32; i++) {
		ASSERT_EQ(v.push_back(0xFFFFFFFFFFFFFFFFull), OK);
	}
	ASSERT_EQ(v.resize_initialized(0), OK);
	ASSERT_EQ(v.resize_initialized(32), OK);
	EXPECT_EQ(v.size(), 32u);
	for (uint64_t x : v) {
		EXPECT_EQ(x, 0u);
	}
}

TEST(FixedVector, FullVectorRefusesAndSaysSo) {
	FixedVector<int, 32> v;
	for (int i = 0; i < 31; i++) {
		ASSERT_EQ(v.push_back(i), OK);
	}
	ErrorCapture errors;
	EXPECT_EQ(v.push_back(31), OK); // the 32nd fits
	EXPECT_EQ(errors.count_reports(), 0u);
	EXPECT_EQ(v.push_back(32), ERR_OUT_OF_MEMORY);
	EXPECT_TRUE(errors.contains("Condition \"_size >= CAPACITY\" is true."));
	EXPECT_EQ(v.size(), 32u);
	EXPECT_EQ(v[31], 31);
}

TEST(FixedVector, ElementsAreDestroyed) {
	auto shared = std::make_shared<int>(1);
	{
		FixedVector<std::shared_ptr<int>, 4> v;
		v.push_back(shared);
		v.push_back(shared);
		EXPECT_EQ(shared.use_count(), 3);
		v.resize_initialized(1);
		EXPECT_EQ(shared.use_count(), 2);
		v.resize_initialized(3);
		EXPECT_EQ(v[2], nullptr);
	}
	EXPECT_EQ(shared.use_count(), 1);
}

TEST(FixedVector, SpanOfLiveElements) {
	FixedVector<int, 8> v;
	v.push_back(4);
	v.push_back(5);
	v.push_back(6);
	Span<int> s = v;
	EXPECT_EQ(s.size(), 3u);
	EXPECT_EQ(s.ptr(), v.ptr());
	EXPECT_EQ(s[0], 4);
}

TEST(FixedVectorDeathTest, IndexAtSizeIsFatal) {
	FixedVector<int, 4> v;
	v.push_back(1);
	EXPECT_DEATH((void)v[v.size()], "FATAL: Condition \"p_index >= _size\" is true\\.");
}

} // namespace
