#include "core/templates/pooled_list.h"

#include "tests/support/test_os.h"

#include <gtest/gtest.h>

namespace {

TEST(PooledList, IdsAreReusedLastFreedFirst) {
	PooledList<int> list;
	uint32_t a, b, c;
	*list.request(a) = 10;
	*list.request(b) = 11;
	EXPECT_EQ(a, 0u);
	EXPECT_EQ(b, 1u);
	list.free(a);
	EXPECT_EQ(list.used_size(), 1u);
	*list.request(c) = 12;
	EXPECT_EQ(c, 0u);
	EXPECT_EQ(list.used_size(), 2u);
	EXPECT_EQ(list[0], 12);
	EXPECT_EQ(list[1], 11);

	uint32_t d, e;
	list.request(d);
	list.free(0);
	list.free(d);
	list.request(e);
	EXPECT_EQ(e, d);
	list.request(e);
	EXPECT_EQ(e, 0u);
}

TEST(PooledList, BadFreesAreRefused) {
	PooledList<int> list;
	uint32_t a, b;
	list.request(a);
	list.request(b);
	ErrorCapture errors;
	list.free(2);
	EXPECT_TRUE(errors.contains("Index p_id = 2 is out of bounds (list.size() = 2)."));
	list.free(a);
	list.free(b);
	list.free(b); // One free too many.
	EXPECT_TRUE(errors.contains("_used_size has become out of sync, have you double freed an item?"));
	EXPECT_EQ(errors.count_reports(), 2u);
	// The refused free did not put a second copy of b on the free stack: the
	// next two requests get two different slots.
	uint32_t c, d, e;
	list.request(c);
	list.request(d);
	list.request(e);
	EXPECT_NE(c, d);
	EXPECT_EQ(e, 2u);
}

} // namespace
