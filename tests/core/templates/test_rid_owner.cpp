#include "core/templates/rid_owner.h"

#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Tracked {
	static inline int constructed = 0;
	static inline int destroyed = 0;
	int value = 7;
	Tracked() { constructed++; }
	Tracked(int p_value) :
		value(p_value) { constructed++; }
	Tracked(const Tracked &p_other) :
		value(p_other.value) { constructed++; }
	~Tracked() { destroyed++; }
	static void reset() { constructed = destroyed = 0; }
};

uint32_t index_of(RID p_rid) {
	return uint32_t(p_rid.get_id() & 0xFFFFFFFF);
}

template <typename O>
std::vector<RID> owned(const O &p_owner) {
	const LocalVector<RID> list = p_owner.get_owned_list();
	std::vector<RID> r;
	for (uint32_t i = 0; i < list.size(); i++) {
		r.push_back(list[i]);
	}
	return r;
}

RID with_validator(RID p_rid, uint32_t p_validator) {
	return RID::from_uint64((uint64_t(p_validator) << 32) | index_of(p_rid));
}

TEST(RIDOwner, MakeGetFree) {
	RID_Owner<int> owner;
	const RID a = owner.make_rid(10);
	const RID b = owner.make_rid(20);
	ASSERT_TRUE(a.is_valid());
	EXPECT_NE(a, b);
	EXPECT_EQ(index_of(a), 0u);
	EXPECT_EQ(index_of(b), 1u);
	ASSERT_NE(owner.get_or_null(a), nullptr);
	EXPECT_EQ(*owner.get_or_null(a), 10);
	EXPECT_EQ(*owner.get_or_null(b), 20);
	EXPECT_TRUE(owner.owns(a));
	owner.free(a);
	EXPECT_EQ(owner.get_or_null(a), nullptr);
	EXPECT_FALSE(owner.owns(a));
	owner.free(b);
}

TEST(RIDOwner, IssuedIdsHaveBit63ClearAndAValidatorInRange) {
	RID_Owner<int> owner;
	std::vector<RID> rids;
	for (int i = 0; i < 1000; i++) {
		rids.push_back(owner.make_rid(i));
	}
	for (const RID &r : rids) {
		const uint32_t v = uint32_t(r.get_id() >> 32);
		EXPECT_GE(v, 1u);
		EXPECT_LE(v, 0x7FFFFFFEu);
		owner.free(r);
	}
}

TEST(RIDOwner, LookupOfNullOrOutOfRangeIsSilent) {
	RID_Owner<int> owner;
	ErrorCapture errors;
	EXPECT_EQ(owner.get_or_null(RID()), nullptr);
	const RID a = owner.make_rid(1);
	EXPECT_EQ(owner.get_or_null(RID::from_uint64((a.get_id() & ~0xFFFFFFFFull) | 70000)), nullptr);
	EXPECT_EQ(errors.count_reports(), 0u);
	owner.free(a);
}

TEST(RIDOwner, ChunksFillBeforeANewOneIsMadeAndElementsNeverMove) {
	// 16-byte target with 4-byte elements: 4 slots per chunk.
	RID_Owner<int> owner(16);
	std::vector<RID> rids;
	std::vector<int *> ptrs;
	for (int i = 0; i < 9; i++) {
		rids.push_back(owner.make_rid(i));
		ptrs.push_back(owner.get_or_null(rids.back()));
		EXPECT_EQ(index_of(rids.back()), uint32_t(i));
	}
	for (int i = 0; i < 9; i++) {
		EXPECT_EQ(owner.get_or_null(rids[i]), ptrs[i]);
		EXPECT_EQ(*ptrs[i], i);
	}
	for (const RID &r : rids) {
		owner.free(r);
	}
}

TEST(RIDOwner, FreedSlotIsReusedWithANewValidator) {
	RID_Owner<int> owner;
	const RID a = owner.make_rid(1);
	owner.make_rid(2);
	owner.free(a);
	const RID c = owner.make_rid(3);
	EXPECT_EQ(index_of(c), index_of(a));
	EXPECT_NE(c, a);

	ErrorCapture errors;
	EXPECT_EQ(owner.get_or_null(a), nullptr);
	EXPECT_EQ(errors.count_reports(), 0u);
	owner.free(a); // Stale: the validator check fails.
	EXPECT_EQ(errors.count_reports(), 1u);
	EXPECT_TRUE(errors.contains("ERROR: Method/function failed."));
	EXPECT_FALSE(errors.contains("Attempted to free"));
	EXPECT_EQ(*owner.get_or_null(c), 3);
	owner.free(c);
	owner.free(RID::from_uint64(1));					   // Slot 1 still live, validator wrong.
	owner.free(RID::from_uint64(uint64_t(1) << 32 | 999)); // Beyond max_alloc.
	EXPECT_EQ(errors.count_reports(), 3u);
	owner.free(owner.get_owned_list()[0]);
}

TEST(RIDOwner, MostRecentlyFreedSlotIsReusedFirst) {
	RID_Owner<int> owner;
	std::vector<RID> rids;
	for (int i = 0; i < 4; i++) {
		rids.push_back(owner.make_rid(i));
	}
	owner.free(rids[1]);
	owner.free(rids[3]);
	EXPECT_EQ(index_of(owner.make_rid(9)), 3u);
	EXPECT_EQ(index_of(owner.make_rid(9)), 1u);
	EXPECT_EQ(index_of(owner.make_rid(9)), 4u);
	for (const RID &r : owned(owner)) {
		owner.free(r);
	}
}

TEST(RIDOwner, RefusedFrees) {
	RID_Owner<int> owner;
	const RID a = owner.make_rid(1);
	owner.free(a);
	const RID reserved = owner.allocate_rid();
	ErrorCapture errors;
	owner.free(a); // Slot reused by the reserved RID: not initialised.
	owner.free(reserved);
	const std::vector<std::string> lines = errors.lines();
	EXPECT_EQ(errors.count_reports(), 2u);
	EXPECT_EQ(std::count(lines.begin(), lines.end(), "ERROR: Attempted to free an uninitialized or invalid RID"), 2);
	EXPECT_TRUE(errors.contains("free (core/templates/rid_owner"));
	EXPECT_TRUE(owner.owns(reserved));
	owner.initialize_rid(reserved, 5);
	owner.free(reserved);
	EXPECT_FALSE(owner.owns(reserved));
}

TEST(RIDOwner, DoubleFreeIsRefused) {
	RID_Owner<int> owner;
	const RID a = owner.make_rid(1);
	owner.free(a);
	ErrorCapture errors;
	owner.free(a);
	EXPECT_TRUE(errors.contains("Attempted to free an uninitialized or invalid RID"));
	// The slot is still free exactly once: the next two RIDs get distinct slots.
	const RID b = owner.make_rid(2);
	const RID c = owner.make_rid(3);
	EXPECT_NE(index_of(b), index_of(c));
	owner.free(b);
	owner.free(c);
}

TEST(RIDOwner, TwoStepInitialisation) {
	Tracked::reset();
	{
		RID_Owner<Tracked> owner;
		const RID r = owner.allocate_rid();
		EXPECT_EQ(Tracked::constructed, 0);
		EXPECT_TRUE(owner.owns(r));
		{
			ErrorCapture errors;
			EXPECT_EQ(owner.get_or_null(r), nullptr);
			EXPECT_TRUE(errors.contains("Attempting to use an uninitialized RID"));
		}
		owner.initialize_rid(r, Tracked(42));
		EXPECT_EQ(owner.get_or_null(r)->value, 42);
		const int built = Tracked::constructed;
		{
			ErrorCapture errors;
			owner.initialize_rid(r);
			const std::vector<std::string> lines = errors.lines();
			ASSERT_GE(lines.size(), 4u);
			EXPECT_NE(lines[0].find("Initializing already initialized RID"), std::string::npos);
			EXPECT_EQ(lines[2], "ERROR: Parameter \"mem\" is null.");
		}
		EXPECT_EQ(Tracked::constructed, built);
		EXPECT_EQ(owner.get_or_null(r)->value, 42);

		// Initialising with a RID whose validator is not the reserved one.
		const RID r2 = owner.allocate_rid();
		ErrorCapture errors;
		owner.initialize_rid(with_validator(r2, r2.get_validator() % 0x7FFFFFFE + 1));
		EXPECT_TRUE(errors.contains("Attempting to initialize the wrong RID"));
		owner.initialize_rid(r2);
		owner.free(r2);
		owner.free(r);
	}
	EXPECT_EQ(Tracked::constructed, Tracked::destroyed);
}

// Ids nobody issued (a script can make any id) never reach a free or reserved
// slot's storage and never change the allocator.
TEST(RIDOwner, ForgedIdsAreRefused) {
	RID_Owner<int> owner(16);
	const RID live = owner.make_rid(1);
	const RID freed = owner.make_rid(2);
	owner.free(freed);
	const RID reserved = owner.allocate_rid(); // Takes the freed slot.
	const RID spare = owner.make_rid(3);
	owner.free(spare); // A free slot in a made chunk.

	const uint32_t forged_validators[] = { 0x7FFFFFFF, 0xFFFFFFFF, reserved.get_validator() | 0x80000000u, live.get_validator() | 0x80000000u };
	for (uint32_t v : forged_validators) {
		SCOPED_TRACE(v);
		EXPECT_EQ(owner.get_or_null(with_validator(spare, v)), nullptr);
		EXPECT_FALSE(owner.owns(with_validator(spare, v)));
		EXPECT_EQ(owner.get_or_null(with_validator(live, v)), nullptr);
		EXPECT_FALSE(owner.owns(with_validator(live, v)));
		ErrorCapture errors;
		EXPECT_EQ(owner.get_or_null(with_validator(reserved, v)), nullptr);
		owner.initialize_rid(with_validator(spare, v));
		owner.free(with_validator(spare, v));
		owner.free(with_validator(live, v));
	}
	// Nothing changed: the free slot is still free, the reserved one reserved.
	std::vector<uint64_t> ids;
	for (const RID &r : owned(owner)) {
		ids.push_back(r.get_id());
	}
	EXPECT_EQ(ids, (std::vector<uint64_t> { live.get_id(), reserved.get_id() }));
	EXPECT_EQ(index_of(owner.make_rid(4)), index_of(spare));
	owner.initialize_rid(reserved);
	for (const RID &r : owned(owner)) {
		owner.free(r);
	}
}

TEST(RIDOwner, OwnedListNamesTheHandedOutRids) {
	RID_Owner<int> owner;
	const RID a = owner.make_rid(1);
	const RID b = owner.allocate_rid();
	const RID c = owner.make_rid(3);
	owner.free(a);
	const LocalVector<RID> list = owner.get_owned_list();
	ASSERT_EQ(list.size(), 2u);
	EXPECT_EQ(list[0], b); // Reserved, listed as handed out.
	EXPECT_EQ(list[1], c);
	owner.initialize_rid(list[0], 2);
	EXPECT_EQ(*owner.get_or_null(b), 2);
	owner.free(b);
	owner.free(c);
	EXPECT_EQ(owner.get_owned_list().size(), 0u);
}

TEST(RIDOwner, DestructionReportsLeaksAndDestroysLiveElements) {
	Tracked::reset();
	ErrorCapture errors;
	{
		RID_Owner<Tracked> owner;
		owner.set_description("Tracked");
		owner.make_rid();
		owner.make_rid();
		owner.allocate_rid();
		const RID gone = owner.make_rid();
		owner.free(gone);
		EXPECT_EQ(Tracked::destroyed, 1);
	}
	EXPECT_EQ(Tracked::destroyed, 3);
	EXPECT_EQ(Tracked::constructed, 3);
	EXPECT_TRUE(errors.contains("ERROR: 3 RID allocations of type 'Tracked' were leaked at exit."));
	{
		RID_Owner<int> owner;
		owner.make_rid(1);
	}
	EXPECT_TRUE(errors.contains("ERROR: 1 RID allocations of type 'i' were leaked at exit."));
	const size_t before = errors.lines().size();
	{
		RID_Owner<int> owner;
		owner.free(owner.make_rid(1));
	}
	EXPECT_EQ(errors.lines().size(), before);
}

TEST(RIDOwner, ThreadSafeFormStopsAtItsElementLimit) {
	// 4 slots per chunk; a limit of 4 elements gives 4 / 4 + 1 = 2 chunks.
	RID_Owner<int, true> owner(16, 4);
	std::vector<RID> rids;
	for (int i = 0; i < 8; i++) {
		rids.push_back(owner.make_rid(i));
		ASSERT_TRUE(rids.back().is_valid());
	}
	{
		ErrorCapture errors;
		EXPECT_FALSE(owner.allocate_rid().is_valid());
		EXPECT_TRUE(errors.contains("Element limit reached."));
		EXPECT_TRUE(errors.contains("_allocate_rid (core/templates/rid_owner"));
	}
	owner.set_description("Thing");
	{
		ErrorCapture errors;
		EXPECT_FALSE(owner.make_rid(9).is_valid());
		EXPECT_TRUE(errors.contains("Element limit for RID of type 'Thing' reached."));
		EXPECT_TRUE(errors.contains("ERROR: Parameter \"mem\" is null."));
	}
	owner.free(rids[5]);
	const RID again = owner.make_rid(50);
	EXPECT_EQ(index_of(again), 5u);
	rids[5] = again;
	for (const RID &r : rids) {
		owner.free(r);
	}
}

TEST(RIDOwner, ChunkLimitUsesTheRealElementSize) {
	// An 8-byte element gives 8192 slots per 65536-byte chunk; room for 8192
	// elements is 8192 / 8192 + 1 = 2 chunks.
	RID_PtrOwner<int, true> owner(65536, 8192);
	int x = 0;
	std::vector<RID> rids;
	for (int i = 0; i < 16384; i++) {
		rids.push_back(owner.make_rid(&x));
	}
	EXPECT_EQ(index_of(rids[8192]), 8192u);
	ErrorCapture errors;
	EXPECT_FALSE(owner.make_rid(&x).is_valid());
	EXPECT_TRUE(errors.contains("Element limit reached."));
	for (const RID &r : rids) {
		owner.free(r);
	}
}

TEST(RIDPtrOwner, StoresPointersAndReplaces) {
	int a = 1, b = 2;
	RID_PtrOwner<int> owner;
	const RID r = owner.make_rid(&a);
	EXPECT_EQ(owner.get_or_null(r), &a);
	owner.replace(r, &b);
	EXPECT_EQ(owner.get_or_null(r), &b);
	owner.free(r);
	EXPECT_EQ(a, 1); // Freeing does not touch the object.
	EXPECT_EQ(owner.get_or_null(r), nullptr);
	ErrorCapture errors;
	owner.replace(r, &a);
	EXPECT_TRUE(errors.contains("ERROR: Parameter \"ptr\" is null."));
}

struct ValidatorProbe : RID_AllocBase {
	using RID_AllocBase::_div;
	using RID_AllocBase::_div_magic;
	using RID_AllocBase::_validator_of;
};

TEST(RIDAllocBase, SlotDivisionMatchesIntegerDivision) {
	std::mt19937 rng(99);
	std::vector<uint32_t> divisors = { 1, 2, 3, 7, 130, 160, 248, 455, 630, 819, 8192, 16384, 65536, 0x7FFFFFFF, 0xFFFFFFFF };
	for (int i = 0; i < 50; i++) {
		divisors.push_back(rng() | 1);
		divisors.push_back(rng() % 100000 + 1);
	}
	for (uint32_t d : divisors) {
		const uint64_t magic = ValidatorProbe::_div_magic(d);
		std::vector<uint32_t> values = { 0, 1, d - 1, d, d + 1, 0xFFFFFFFE, 0xFFFFFFFF, 2 * d - 1 };
		for (int i = 0; i < 2000; i++) {
			values.push_back(rng());
		}
		for (uint32_t v : values) {
			ASSERT_EQ(ValidatorProbe::_div(v, magic), v / d) << v << " / " << d;
		}
	}
}

TEST(RIDOwner, OddChunkSizesAddressEverySlot) {
	// 3 slots per chunk (a 12-byte target over 4-byte elements) and 1 per chunk.
	for (uint32_t target : { 12u, 4u, 1u }) {
		RID_Owner<int> owner(target);
		std::vector<RID> rids;
		std::vector<int *> ptrs;
		for (int i = 0; i < 40; i++) {
			rids.push_back(owner.make_rid(i));
			ptrs.push_back(owner.get_or_null(rids.back()));
		}
		std::set<int *> distinct(ptrs.begin(), ptrs.end());
		EXPECT_EQ(distinct.size(), ptrs.size());
		for (int i = 0; i < 40; i++) {
			EXPECT_EQ(*owner.get_or_null(rids[i]), i);
		}
		for (const RID &r : rids) {
			owner.free(r);
		}
	}
}

TEST(RIDAllocBase, ValidatorsNeverReachTheFreeMarkerWithoutBit31) {
	const std::pair<uint64_t, uint32_t> cases[] = {
		{ 2, 3 },
		{ 0x7FFFFFFD, 0x7FFFFFFE },
		{ 0x7FFFFFFE, 1 },
		{ 0x7FFFFFFF, 2 },
		{ 0xFFFFFFFFFFFFFFFFull, uint32_t(0xFFFFFFFFFFFFFFFFull % 0x7FFFFFFE) + 1 },
	};
	for (const auto &c : cases) {
		EXPECT_EQ(ValidatorProbe::_validator_of(c.first), c.second) << c.first;
	}
	for (uint64_t id = 0x7FFFFFF0; id < 0x8000000F; id++) {
		const uint32_t v = ValidatorProbe::_validator_of(id);
		EXPECT_TRUE(v >= 1 && v <= 0x7FFFFFFE) << id;
	}
}

TEST(RIDAllocBase, IdsAreSharedAndIncreasing) {
	const uint64_t a = RID_AllocBase::_gen_id();
	const uint64_t b = RID_AllocBase::_gen_id();
	EXPECT_GE(a, 2u);
	EXPECT_EQ(b, a + 1);
}

TEST(RIDOwnerThreads, ConcurrentMakeLookupFree) {
	RID_Owner<uint64_t, true> owner(256, 100000);
	constexpr int THREADS = 4;
	constexpr int PER_THREAD = 5000;
	std::vector<std::vector<RID>> kept(THREADS);
	std::atomic<int> wrong { 0 };
	std::vector<std::thread> threads;
	for (int t = 0; t < THREADS; t++) {
		threads.emplace_back([&, t] {
			for (int i = 0; i < PER_THREAD; i++) {
				const uint64_t v = uint64_t(t) << 32 | uint64_t(i);
				const RID r = owner.make_rid(v);
				const uint64_t *p = owner.get_or_null(r);
				if (!p || *p != v) {
					wrong++;
				}
				if (i % 2) {
					owner.free(r);
				} else {
					kept[t].push_back(r);
				}
			}
		});
	}
	for (std::thread &th : threads) {
		th.join();
	}
	EXPECT_EQ(wrong.load(), 0);
	std::set<uint64_t> ids;
	for (int t = 0; t < THREADS; t++) {
		for (size_t i = 0; i < kept[t].size(); i++) {
			ids.insert(kept[t][i].get_id());
			const uint64_t *p = owner.get_or_null(kept[t][i]);
			ASSERT_NE(p, nullptr);
			EXPECT_EQ(*p, uint64_t(t) << 32 | uint64_t(i * 2));
		}
	}
	EXPECT_EQ(ids.size(), size_t(THREADS * PER_THREAD / 2));
	EXPECT_EQ(owner.get_owned_list().size(), ids.size());
	for (int t = 0; t < THREADS; t++) {
		for (const RID &r : kept[t]) {
			owner.free(r);
		}
	}
}

} // namespace
