#include "core/templates/cowdata.h"

#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

namespace {

// The block layout is part of the contract (String relies on it), so the tests
// read the header directly: count at -32, capacity at -24, size at -16.
template <typename T>
uint64_t header_field(const CowData<T> &p_cow, int p_offset) {
	const uint8_t *base = reinterpret_cast<const uint8_t *>(p_cow.ptr());
	uint64_t v;
	memcpy(&v, base + p_offset, sizeof(v));
	return v;
}
template <typename T>
uint64_t refcount_of(const CowData<T> &p_cow) { return header_field(p_cow, -32); }
template <typename T>
uint64_t capacity_of(const CowData<T> &p_cow) {
	const uint64_t cap = header_field(p_cow, -24);
	// The block really is that large.
	const uint8_t *base = reinterpret_cast<const uint8_t *>(p_cow.ptr());
	EXPECT_EQ(Memory::get_block_size(base - 32), 32 + cap * sizeof(T));
	return cap;
}

template <typename T>
std::vector<T> contents(const CowData<T> &p_cow) {
	std::vector<T> out;
	for (int64_t i = 0; i < p_cow.size(); i++) {
		out.push_back(p_cow.get(i));
	}
	return out;
}

CowData<int> make_ints(std::initializer_list<int> p_values) {
	CowData<int> c;
	for (int v : p_values) {
		c.push_back(v);
	}
	return c;
}

// Counts live instances, to catch lost or doubled constructions.
struct Tracked {
	static inline int live = 0;
	int value = 0;
	Tracked() { live++; }
	Tracked(int p_v) :
			value(p_v) { live++; }
	Tracked(const Tracked &p_o) :
			value(p_o.value) { live++; }
	Tracked &operator=(const Tracked &) = default;
	~Tracked() { live--; }
	bool operator==(const Tracked &p_o) const { return value == p_o.value; }
};

TEST(CowData, AppendAndRead) {
	CowData<int> c;
	EXPECT_EQ(c.push_back(10), OK);
	EXPECT_EQ(c.push_back(20), OK);
	EXPECT_EQ(c.size(), 2);
	EXPECT_EQ(c.get(0), 10);
	EXPECT_EQ(c.get(1), 20);
}

// A char pointer must not pick the engine's described-allocation operator new
// instead of placement new.
TEST(CowData, CharElementsAreConstructedInPlace) {
	const uint64_t base = Memory::get_mem_usage();
	{
		CowData<char> c;
		c.push_back('b');
		c.insert(0, 'a');
		c.push_back('c');
		EXPECT_EQ(std::string(c.ptr(), size_t(c.size())), "abc");
	}
	EXPECT_EQ(Memory::get_mem_usage(), base);
}

TEST(CowData, EmptyStateAllocatesNothing) {
	const uint64_t base = Memory::get_mem_usage();
	CowData<int> c;
	EXPECT_EQ(c.size(), 0);
	EXPECT_TRUE(c.is_empty());
	EXPECT_EQ(c.ptr(), nullptr);
	EXPECT_EQ(c.ptrw(), nullptr);
	EXPECT_EQ(c.resize(0), OK);
	c.fill(3);
	EXPECT_EQ(c.find(3), -1);
	EXPECT_EQ(c.rfind(3), -1);
	EXPECT_EQ(c.count(3), 0);
	CowData<int> from_empty_list({});
	EXPECT_EQ(from_empty_list.ptr(), nullptr);
	EXPECT_EQ(Memory::get_mem_usage(), base);
}

TEST(CowData, GrowthRuleCapacities) {
	CowData<int> c;
	const uint64_t expected[] = { 2, 2, 3, 5, 5, 8, 8, 8, 12, 12, 12, 12, 18 };
	for (int i = 0; i < 13; i++) {
		ASSERT_EQ(c.push_back(i), OK);
		EXPECT_EQ(capacity_of(c), expected[i]) << "after " << i + 1 << " appends";
	}
	CowData<int> one;
	EXPECT_EQ(one.resize(1), OK);
	EXPECT_EQ(one.size(), 1);
	EXPECT_EQ(capacity_of(one), 2u);
}

TEST(CowData, ShrinkRule) {
	struct Case {
		uint64_t capacity;
		int64_t new_size;
		uint64_t expected_capacity;
	};
	for (Case k : { Case{ 100, 24, 36 }, Case{ 100, 25, 100 }, Case{ 16, 3, 5 }, Case{ 16, 4, 16 } }) {
		for (bool shared : { false, true }) {
			CowData<int> c;
			ASSERT_EQ(c.reserve_exact(k.capacity), OK);
			ASSERT_EQ(c.resize(int64_t(k.capacity)), OK);
			for (int64_t i = 0; i < c.size(); i++) {
				c.set(i, int(i));
			}
			CowData<int> other = c;
			if (!shared) {
				other = CowData<int>();
			}
			ASSERT_EQ(c.resize(k.new_size), OK);
			EXPECT_EQ(capacity_of(c), k.expected_capacity) << k.capacity << " -> " << k.new_size << (shared ? " shared" : "");
			for (int64_t i = 0; i < k.new_size; i++) {
				ASSERT_EQ(c.get(i), int(i));
			}
			if (shared) {
				EXPECT_EQ(other.size(), int64_t(k.capacity));
				EXPECT_EQ(refcount_of(other), 1u);
			}
		}
	}
}

TEST(CowData, RemovingTheLastElementReleasesTheBlock) {
	const uint64_t base = Memory::get_mem_usage();
	CowData<int> a = make_ints({ 1, 2, 3, 4, 5, 6, 7 });
	EXPECT_EQ(a.resize(0), OK);
	EXPECT_EQ(a.ptr(), nullptr);
	CowData<int> b = make_ints({ 9 });
	b.remove_at(0);
	EXPECT_EQ(b.ptr(), nullptr);
	EXPECT_EQ(Memory::get_mem_usage(), base);
}

TEST(CowData, NegativeResizeIsRefused) {
	CowData<int> c = make_ints({ 1, 2 });
	ErrorCapture errors;
	EXPECT_EQ(c.resize(-1), ERR_INVALID_PARAMETER);
	EXPECT_TRUE(errors.contains("Condition \"p_size < 0\" is true. Returning: ERR_INVALID_PARAMETER"));
	EXPECT_EQ(contents(c), (std::vector<int>{ 1, 2 }));
}

TEST(CowData, CopiesShareUntilOneWrites) {
	CowData<int> a = make_ints({ 1, 2, 3 });
	const uint64_t cap = capacity_of(a);
	CowData<int> b = a;
	EXPECT_EQ(a.ptr(), b.ptr());
	EXPECT_EQ(refcount_of(a), 2u);

	// Reads and same-size resizes never copy.
	EXPECT_EQ(b.get(1), 2);
	EXPECT_EQ(b.resize(3), OK);
	EXPECT_EQ(a.ptr(), b.ptr());
	EXPECT_EQ(refcount_of(a), 2u);

	b.set(0, 100);
	EXPECT_NE(a.ptr(), b.ptr());
	EXPECT_EQ(refcount_of(a), 1u);
	EXPECT_EQ(refcount_of(b), 1u);
	EXPECT_EQ(capacity_of(b), cap);
	EXPECT_EQ(contents(a), (std::vector<int>{ 1, 2, 3 }));
	EXPECT_EQ(contents(b), (std::vector<int>{ 100, 2, 3 }));
}

// Every writing operation on a sharer leaves the other copy untouched.
TEST(CowData, WritesOnASharerNeverShowInTheOther) {
	struct Op {
		const char *name;
		void (*run)(CowData<int> &);
		std::vector<int> expected;
	};
	const Op ops[] = {
		{ "ptrw", [](CowData<int> &c) { c.ptrw()[1] = 0; }, { 1, 0, 3, 4 } },
		{ "fill", [](CowData<int> &c) { c.fill(7); }, { 7, 7, 7, 7 } },
		{ "insert", [](CowData<int> &c) { c.insert(1, 9); }, { 1, 9, 2, 3, 4 } },
		{ "push_back", [](CowData<int> &c) { c.push_back(5); }, { 1, 2, 3, 4, 5 } },
		{ "remove_at", [](CowData<int> &c) { c.remove_at(1); }, { 1, 3, 4 } },
		{ "grow", [](CowData<int> &c) { c.resize<true>(6); }, { 1, 2, 3, 4, 0, 0 } },
		{ "shrink", [](CowData<int> &c) { c.resize(2); }, { 1, 2 } },
		{ "reserve", [](CowData<int> &c) { c.reserve(100); }, { 1, 2, 3, 4 } },
	};
	for (const Op &op : ops) {
		CowData<int> original = make_ints({ 1, 2, 3, 4 });
		CowData<int> copy = original;
		op.run(copy);
		EXPECT_EQ(contents(copy), op.expected) << op.name;
		EXPECT_EQ(contents(original), (std::vector<int>{ 1, 2, 3, 4 })) << op.name;
		EXPECT_EQ(refcount_of(original), 1u) << op.name;
	}
}

TEST(CowData, InitializingResizeZeroesReusedSlots) {
	CowData<uint32_t> c;
	ASSERT_EQ(c.resize(8), OK);
	c.fill(0xABABABABu);
	ASSERT_EQ(c.resize(4), OK); // 4 >= 8 / 4: the block keeps its slots
	ASSERT_EQ(c.resize<true>(8), OK);
	EXPECT_EQ(contents(c), (std::vector<uint32_t>{ 0xABABABABu, 0xABABABABu, 0xABABABABu, 0xABABABABu, 0, 0, 0, 0 }));

	CowData<int32_t> fresh;
	ASSERT_EQ(fresh.resize<true>(4), OK);
	EXPECT_EQ(contents(fresh), (std::vector<int32_t>{ 0, 0, 0, 0 }));
}

TEST(CowData, InsertPositions) {
	CowData<int> c = make_ints({ 1, 2, 3 });
	EXPECT_EQ(c.insert(3, 4), OK);
	EXPECT_EQ(c.insert(0, 0), OK);
	EXPECT_EQ(c.insert(2, 9), OK);
	EXPECT_EQ(contents(c), (std::vector<int>{ 0, 1, 9, 2, 3, 4 }));

	CowData<int> three = make_ints({ 1, 2, 3 });
	ErrorCapture errors;
	EXPECT_EQ(three.insert(4, 7), ERR_INVALID_PARAMETER);
	EXPECT_EQ(three.insert(-1, 7), ERR_INVALID_PARAMETER);
	EXPECT_TRUE(errors.contains("Index p_pos = 4 is out of bounds (new_size = 4)."));
	EXPECT_EQ(contents(three), (std::vector<int>{ 1, 2, 3 }));

	CowData<int> empty;
	EXPECT_EQ(empty.insert(1, 5), ERR_INVALID_PARAMETER);
	EXPECT_EQ(empty.insert(0, 5), OK);
	EXPECT_EQ(contents(empty), (std::vector<int>{ 5 }));
}

TEST(CowData, RemoveAtKeepsOrderAndChecksIndex) {
	CowData<int> c = make_ints({ 0, 1, 2, 3, 4 });
	c.remove_at(0);
	c.remove_at(3);
	c.remove_at(1);
	EXPECT_EQ(contents(c), (std::vector<int>{ 1, 3 }));

	ErrorCapture errors;
	c.remove_at(2);
	c.remove_at(-1);
	EXPECT_TRUE(errors.contains("Index p_index = 2 is out of bounds (prev_size = 2)."));
	EXPECT_EQ(contents(c), (std::vector<int>{ 1, 3 }));
}

TEST(CowData, FindRfindCount) {
	CowData<int> c = make_ints({ 5, 6, 5 });
	struct Case {
		bool reverse;
		int value;
		int64_t from;
		int64_t expected;
	};
	const Case cases[] = {
		{ false, 5, 0, 0 }, { false, 5, 1, 2 }, { false, 5, -1, 2 }, { false, 6, -1, -1 },
		{ false, 5, -4, -1 }, { false, 5, 3, -1 }, { false, 7, 0, -1 },
		{ true, 5, -1, 2 }, { true, 5, 1, 0 }, { true, 6, 0, -1 }, { true, 5, 3, -1 }, { true, 5, -4, -1 },
	};
	for (const Case &k : cases) {
		const int64_t got = k.reverse ? c.rfind(k.value, k.from) : c.find(k.value, k.from);
		EXPECT_EQ(got, k.expected) << (k.reverse ? "rfind(" : "find(") << k.value << ", " << k.from << ")";
	}
	EXPECT_EQ(c.count(5), 2);

	CowData<double> nan;
	nan.push_back(std::numeric_limits<double>::quiet_NaN());
	EXPECT_EQ(nan.find(nan.get(0)), -1);
	EXPECT_EQ(nan.count(nan.get(0)), 0);
}

TEST(CowData, SetChecksIndex) {
	CowData<int> c = make_ints({ 1, 2, 3 });
	ErrorCapture errors;
	c.set(-1, 9);
	c.set(3, 9);
	EXPECT_TRUE(errors.contains("Index p_index = -1 is out of bounds (size() = 3)."));
	EXPECT_EQ(contents(c), (std::vector<int>{ 1, 2, 3 }));
}

TEST(CowData, ReserveKeepsContentsAndWarnsOnlyWhenVerbose) {
	CowData<int> c = make_ints({ 1, 2, 3, 4, 5 });
	const uint64_t cap = capacity_of(c);
	const int *before = c.ptr();
	{
		ErrorCapture errors;
		EXPECT_EQ(c.reserve(3), OK);
		EXPECT_EQ(errors.count_reports(), 0u);
	}
	TestOS::get()->set_verbose_stdout(true);
	{
		ErrorCapture errors;
		EXPECT_EQ(c.reserve(3), OK);
		EXPECT_TRUE(errors.contains("reserve() called with a capacity smaller than the current size. This is likely a mistake."));
	}
	TestOS::get()->set_verbose_stdout(false);
	EXPECT_EQ(c.ptr(), before);
	EXPECT_EQ(capacity_of(c), cap);

	CowData<int> copy = c;
	EXPECT_EQ(copy.reserve(cap), OK); // within the capacity: still shared
	EXPECT_EQ(refcount_of(c), 2u);
	EXPECT_EQ(copy.reserve(cap + 1), OK);
	EXPECT_EQ(capacity_of(copy), cap + (cap + 1) / 2);
	EXPECT_EQ(refcount_of(c), 1u);
	EXPECT_EQ(contents(copy), contents(c));

	CowData<int> empty;
	EXPECT_EQ(empty.reserve(1), OK);
	EXPECT_EQ(capacity_of(empty), 2u);
	EXPECT_EQ(empty.size(), 0);
	EXPECT_TRUE(empty.is_empty());
}

// Sizes whose byte length would not fit in memory must fail cleanly instead
// of wrapping around to a small block.
TEST(CowData, OversizedRequestsFailAsOutOfMemory) {
	CowData<uint64_t> c;
	c.push_back(7);
	CowData<uint64_t> shared = c;
	const int64_t huge[] = { INT64_MAX, INT64_MAX / 4, int64_t(SIZE_MAX / 8) };
	for (int64_t n : huge) {
		ErrorCapture errors;
		EXPECT_EQ(c.resize(n), ERR_OUT_OF_MEMORY) << n;
		EXPECT_EQ(shared.resize(n), ERR_OUT_OF_MEMORY) << n;
		EXPECT_EQ(c.reserve(uint64_t(n)), ERR_OUT_OF_MEMORY) << n;
		EXPECT_TRUE(errors.contains("Parameter \"mem_new\" is null."));
	}
	EXPECT_EQ(c.reserve(UINT64_MAX), ERR_OUT_OF_MEMORY);
	CowData<uint64_t> empty;
	EXPECT_EQ(empty.resize(INT64_MAX), ERR_OUT_OF_MEMORY);
	EXPECT_EQ(empty.reserve_exact(UINT64_MAX / 2), ERR_OUT_OF_MEMORY);
	EXPECT_EQ(empty.ptr(), nullptr);
	EXPECT_EQ(c.ptr(), shared.ptr());
	EXPECT_EQ(contents(c), (std::vector<uint64_t>{ 7 }));
}

TEST(CowData, NonTrivialElementsAreConstructedAndDestroyedOnce) {
	const int live = Tracked::live;
	{
		CowData<Tracked> c;
		ASSERT_EQ(c.resize(10), OK);
		EXPECT_EQ(Tracked::live, live + 10);
		c.set(3, Tracked(3));
		CowData<Tracked> copy = c;
		EXPECT_EQ(Tracked::live, live + 10);
		copy.remove_at(0); // copies the other nine
		EXPECT_EQ(Tracked::live, live + 19);
		ASSERT_EQ(c.resize(2), OK);
		EXPECT_EQ(Tracked::live, live + 11);
		c.remove_at(1);
		copy.insert(2, Tracked(42));
		EXPECT_EQ(copy.get(2).value, 42);
		EXPECT_EQ(copy.get(3).value, 3);
		EXPECT_EQ(Tracked::live, live + 11);
	}
	EXPECT_EQ(Tracked::live, live);
}

// Values taken from the buffer itself stay valid while the buffer moves.
TEST(CowData, ValueFromTheSameBufferSurvivesGrowth) {
	CowData<std::vector<int>> c;
	c.push_back(std::vector<int>(50, 1));
	c.push_back(std::vector<int>(50, 2));
	ASSERT_EQ(c.size(), 2);
	// Capacity is 2: both of these re-allocate or shift the block.
	ASSERT_EQ(c.push_back(c.get(0)), OK);
	ASSERT_EQ(c.insert(0, c.get(1)), OK);
	ASSERT_EQ(c.insert(1, c.get(3)), OK);
	ASSERT_EQ(c.size(), 5);
	const int expected_first[] = { 2, 1, 1, 2, 1 };
	for (int i = 0; i < 5; i++) {
		ASSERT_EQ(c.get(i).size(), 50u);
		EXPECT_EQ(c.get(i)[0], expected_first[i]) << i;
	}
	CowData<std::vector<int>> shared = c;
	c.set(0, c.get(4));
	EXPECT_EQ(c.get(0)[0], 1);
	EXPECT_EQ(shared.get(0)[0], 2);
}

struct TreeNode {
	int value = 0;
	CowData<TreeNode> children;
	bool operator==(const TreeNode &p_o) const { return value == p_o.value; }
};

// Assigning from inside the target: dropping the old block destroys the
// source, so the new reference must be taken first.
TEST(CowData, AssignmentFromInsideTheTarget) {
	CowData<int> same = make_ints({ 1, 2 });
	CowData<int> &alias = same;
	same = alias;
	EXPECT_EQ(contents(same), (std::vector<int>{ 1, 2 }));
	EXPECT_EQ(refcount_of(same), 1u);

	for (bool move : { false, true }) {
		const uint64_t base = Memory::get_mem_usage();
		CowData<TreeNode> tree;
		{
			TreeNode child;
			child.value = 1;
			TreeNode grandchild;
			grandchild.value = 2;
			child.children.push_back(grandchild);
			tree.push_back(child);
		}
		if (move) {
			tree = std::move(tree.ptrw()[0].children);
		} else {
			tree = tree.get(0).children;
		}
		ASSERT_EQ(tree.size(), 1) << (move ? "move" : "copy");
		EXPECT_EQ(tree.get(0).value, 2);
		EXPECT_EQ(refcount_of(tree), 1u);
		tree = CowData<TreeNode>();
		EXPECT_EQ(Memory::get_mem_usage(), base);
	}
}

// An element destructor that assigns to the buffer being released.
struct Reassigner {
	static inline CowData<Reassigner> *target = nullptr;
	static inline CowData<Reassigner> *replacement = nullptr;
	int tag = 0;
	~Reassigner() {
		if (tag == 1 && target != nullptr) {
			*target = *replacement;
		}
	}
	bool operator==(const Reassigner &p_o) const { return tag == p_o.tag; }
};

TEST(CowData, ModifiedDuringDestructionIsReported) {
	CowData<Reassigner> replacement;
	replacement.resize(3);
	CowData<Reassigner> victim;
	victim.resize(1);
	victim.ptrw()[0].tag = 1;
	Reassigner::target = &victim;
	Reassigner::replacement = &replacement;
	ErrorCapture errors;
	victim.resize(0);
	Reassigner::target = nullptr;
	EXPECT_EQ(errors.count_reports(), 1u);
	EXPECT_TRUE(errors.contains("Internal bug, please report: CowData was modified during destruction."));
	EXPECT_EQ(victim.ptr(), replacement.ptr());
	EXPECT_EQ(victim.size(), 3);
}

TEST(CowData, RejectsTypesThatCannotMoveAsBytes) {
	static_assert(is_relocatable_v<int>);
	static_assert(is_relocatable_v<std::vector<int>>);
	static_assert(is_relocatable_v<std::unique_ptr<int>>);
	static_assert(is_relocatable_v<CowData<int>>);
	static_assert(!is_relocatable_v<std::string>);
	static_assert(!is_relocatable_v<std::list<int>>);
	static_assert(!is_relocatable_v<std::map<int, int>>);
	static_assert(!is_relocatable_v<std::unordered_map<int, int>>);
	static_assert(!is_relocatable_v<std::pair<int, std::string>>);
	SUCCEED();
}

TEST(CowDataDeathTest, FatalChecks) {
	CowData<int> c = make_ints({ 1, 2, 3 });
	EXPECT_DEATH((void)c.get(-1), "FATAL: Index p_index = -1 is out of bounds \\(size\\(\\) = 3\\)\\.");
	EXPECT_DEATH((void)c.get(3), "FATAL: Index p_index = 3 is out of bounds");
}

// Copies in different threads share one block; each writes through its own.
TEST(CowDataThreads, SharersWriteIndependently) {
	const uint64_t base = Memory::get_mem_usage();
	{
		CowData<int> original = make_ints({ 1, 2, 3, 4, 5, 6, 7, 8 });
		std::vector<std::thread> threads;
		std::vector<int> sums(8, 0);
		for (int t = 0; t < 8; t++) {
			threads.emplace_back([&original, &sums, t]() {
				for (int round = 0; round < 200; round++) {
					CowData<int> mine = original;
					mine.set(0, t);
					mine.push_back(round);
					CowData<int> again = mine;
					sums[t] += again.get(0) + again.get(8) - round;
				}
			});
		}
		for (std::thread &th : threads) {
			th.join();
		}
		for (int t = 0; t < 8; t++) {
			EXPECT_EQ(sums[t], t * 200);
		}
		EXPECT_EQ(contents(original), (std::vector<int>{ 1, 2, 3, 4, 5, 6, 7, 8 }));
		EXPECT_EQ(refcount_of(original), 1u);
	}
	EXPECT_EQ(Memory::get_mem_usage(), base);
}

} // namespace
