#include "core/templates/safe_refcount.h"

#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <limits>
#include <thread>
#include <vector>

namespace {

template <typename T>
class SafeNumericTyped : public testing::Test {};
using NumericTypes = testing::Types<uint32_t, int32_t, uint64_t, int64_t>;
TYPED_TEST_SUITE(SafeNumericTyped, NumericTypes);

TYPED_TEST(SafeNumericTyped, OperationsReturnTheDocumentedValue) {
	SafeNumeric<TypeParam> n;
	EXPECT_EQ(n.get(), TypeParam(0));
	n.set(10);
	EXPECT_EQ(n.increment(), TypeParam(11));
	EXPECT_EQ(n.decrement(), TypeParam(10));
	EXPECT_EQ(n.add(5), TypeParam(15));
	EXPECT_EQ(n.sub(3), TypeParam(12));
	EXPECT_EQ(n.postincrement(), TypeParam(12));
	EXPECT_EQ(n.get(), TypeParam(13));
}

TYPED_TEST(SafeNumericTyped, ConditionalIncrementRefusesZero) {
	SafeNumeric<TypeParam> n(0);
	EXPECT_EQ(n.conditional_increment(), TypeParam(0));
	EXPECT_EQ(n.get(), TypeParam(0));
	n.set(4);
	EXPECT_EQ(n.conditional_increment(), TypeParam(5));
	EXPECT_EQ(n.get(), TypeParam(5));
}

TYPED_TEST(SafeNumericTyped, ExchangeIfGreaterNeverLowers) {
	SafeNumeric<TypeParam> n(7);
	EXPECT_EQ(n.exchange_if_greater(3), TypeParam(7));
	EXPECT_EQ(n.get(), TypeParam(7));
	EXPECT_EQ(n.exchange_if_greater(7), TypeParam(7));
	EXPECT_EQ(n.exchange_if_greater(9), TypeParam(9));
	EXPECT_EQ(n.get(), TypeParam(9));
}

TYPED_TEST(SafeNumericTyped, WrapsAtTheLimitsWithoutUndefinedBehaviour) {
	constexpr TypeParam max = std::numeric_limits<TypeParam>::max();
	constexpr TypeParam min = std::numeric_limits<TypeParam>::min();
	SafeNumeric<TypeParam> n(max);
	EXPECT_EQ(n.increment(), min);
	EXPECT_EQ(n.decrement(), max);
	n.set(min);
	EXPECT_EQ(n.sub(1), max);
	EXPECT_EQ(n.add(1), min);
}

TEST(SafeRefCount, CountsAndRefusesToRevive) {
	SafeRefCount rc;
	rc.init();
	EXPECT_EQ(rc.get(), 1u);
	EXPECT_TRUE(rc.ref());
	EXPECT_EQ(rc.get(), 2u);
	EXPECT_FALSE(rc.unref());
	EXPECT_TRUE(rc.unref()); // 1 -> 0
	EXPECT_FALSE(rc.ref());
	EXPECT_EQ(rc.get(), 0u);
	rc.init(3);
	EXPECT_EQ(rc.get(), 3u);
}

TEST(SafeNumericThreads, ConcurrentChangesAreNotLost) {
	SafeNumeric<uint64_t> n;
	SafeNumeric<uint32_t> high;
	constexpr int THREADS = 8, ROUNDS = 20000;
	std::vector<std::thread> threads;
	for (int t = 0; t < THREADS; t++) {
		threads.emplace_back([&, t] {
			for (int i = 0; i < ROUNDS; i++) {
				n.increment();
				n.add(2);
				n.sub(1);
				high.exchange_if_greater(uint32_t(t * ROUNDS + i));
			}
		});
	}
	for (std::thread &th : threads) {
		th.join();
	}
	EXPECT_EQ(n.get(), uint64_t(THREADS) * ROUNDS * 2);
	EXPECT_EQ(high.get(), uint32_t(THREADS * ROUNDS - 1));
}

TEST(SafeRefCountThreads, ExactlyOneReleaseSeesZero) {
	constexpr int THREADS = 8, ROUNDS = 5000;
	SafeRefCount rc;
	rc.init(THREADS);
	SafeNumeric<uint32_t> reached_zero;
	std::vector<std::thread> threads;
	for (int t = 0; t < THREADS; t++) {
		threads.emplace_back([&] {
			for (int i = 0; i < ROUNDS; i++) {
				if (rc.ref()) {
					if (rc.unref()) {
						reached_zero.increment();
					}
				}
			}
			if (rc.unref()) {
				reached_zero.increment();
			}
		});
	}
	for (std::thread &th : threads) {
		th.join();
	}
	EXPECT_EQ(rc.get(), 0u);
	EXPECT_EQ(reached_zero.get(), 1u);
}

} // namespace
