#include "core/templates/safe_list.h"

#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <atomic>
#include <new>
#include <thread>
#include <vector>

namespace {

std::vector<int> walk(SafeList<int> &p_list) {
	std::vector<int> out;
	for (SafeList<int>::Iterator it = p_list.begin(); it != p_list.end(); ++it) {
		out.push_back(*it);
	}
	return out;
}

// Records every value passed to the deletion function, in call order.
std::vector<int> g_deleted;
void record_deletion(int p_value) {
	g_deleted.push_back(p_value);
}

TEST(SafeList, IteratesNewestFirst) {
	SafeList<int> l;
	l.insert(1);
	l.insert(2);
	l.insert(3);
	EXPECT_EQ(walk(l), (std::vector<int> { 3, 2, 1 }));
	EXPECT_EQ(*l.find(2), 2);
	EXPECT_TRUE(l.find(7) == l.end());
}

TEST(SafeList, EraseEachPosition) {
	for (int erased = 1; erased <= 3; erased++) {
		SCOPED_TRACE(erased);
		SafeList<int> l;
		for (int i = 1; i <= 3; i++) {
			l.insert(i);
		}
		l.erase(erased);
		std::vector<int> expected;
		for (int i = 3; i >= 1; i--) {
			if (i != erased) {
				expected.push_back(i);
			}
		}
		EXPECT_EQ(walk(l), expected);
		// Erasing it again, or a value never inserted, changes nothing.
		l.erase(erased);
		l.erase(99);
		EXPECT_EQ(walk(l), expected);
		EXPECT_TRUE(l.try_reclaim());
		EXPECT_EQ(walk(l), expected);
	}
}

TEST(SafeList, IteratorOnErasedNodeKeepsWalking) {
	SafeList<int> l;
	l.insert(1);
	l.insert(2);
	l.insert(3);
	SafeList<int>::Iterator it = l.find(2);
	l.erase(it);
	EXPECT_EQ(*it, 2);
	++it;
	ASSERT_TRUE(it != l.end());
	EXPECT_EQ(*it, 1);
	EXPECT_EQ(walk(l), (std::vector<int> { 3, 1 }));
}

TEST(SafeList, ReclaimWaitsForIteratorsThenRunsDeletionsOnce) {
	g_deleted.clear();
	SafeList<int> l;
	for (int i = 1; i <= 4; i++) {
		l.insert(i);
	}
	{
		SafeList<int>::Iterator holder = l.begin();
		l.erase(1, record_deletion);
		l.erase(3, record_deletion);
		l.erase(4);
		EXPECT_FALSE(l.try_reclaim());
		EXPECT_TRUE(g_deleted.empty());
		SafeList<int>::Iterator copy = holder;
		EXPECT_FALSE(l.try_reclaim());
	}
	EXPECT_TRUE(l.try_reclaim());
	// Most recently retired first; the plain erase passes nothing on.
	EXPECT_EQ(g_deleted, (std::vector<int> { 3, 1 }));
	EXPECT_TRUE(l.try_reclaim());
	EXPECT_EQ(g_deleted.size(), 2u);
	EXPECT_EQ(walk(l), std::vector<int> { 2 });
}

TEST(SafeList, IteratorAssignmentMovesTheCount) {
	SafeList<int> a, b;
	a.insert(1);
	b.insert(2);
	{
		SafeList<int>::Iterator it = a.begin();
		b.erase(2);
		EXPECT_TRUE(b.try_reclaim());
		b.insert(3);
		it = b.begin();
		b.erase(3);
		EXPECT_TRUE(a.try_reclaim());
		EXPECT_FALSE(b.try_reclaim());
	}
	EXPECT_TRUE(b.try_reclaim());
}

TEST(SafeList, NullDeletionFunctionIsRefused) {
	SafeList<int> l;
	l.insert(1);
	ErrorCapture errors;
	l.erase(1, nullptr);
	EXPECT_EQ(errors.count_reports(), 1u);
	EXPECT_EQ(walk(l), std::vector<int> { 1 });
}

TEST(SafeList, DestructorFreesRetiredAndLiveNodes) {
	g_deleted.clear();
	const uint64_t base = Memory::get_mem_usage();
	ErrorCapture errors;
	{
		SafeList<int> l;
		for (int i = 0; i < 10; i++) {
			l.insert(i);
		}
		l.erase(4, record_deletion);
		l.erase(5);
	}
	EXPECT_EQ(Memory::get_mem_usage(), base);
	EXPECT_EQ(g_deleted, std::vector<int> { 4 });
	EXPECT_EQ(errors.count_reports(), 0u);
}

// Kept in static storage: the iterator below outlives the list, and the nodes
// the list leaks stay reachable from here.
alignas(SafeList<int>) unsigned char g_leaking_list_storage[sizeof(SafeList<int>)];

TEST(SafeList, DestructorWithLiveIteratorReportsAndFreesNothing) {
	g_deleted.clear();
	SafeList<int> *l = new (g_leaking_list_storage) SafeList<int>;
	l->insert(1);
	l->insert(2);
	l->erase(1, record_deletion);
	const uint64_t before = Memory::get_mem_usage();
	ErrorCapture errors;
	{
		SafeList<int>::Iterator it = l->begin();
		l->~SafeList();
		EXPECT_EQ(errors.count_reports(), 1u);
		EXPECT_TRUE(errors.contains("There are still iterators around when destructing a SafeList. Memory will be leaked. This is a bug."));
		EXPECT_EQ(Memory::get_mem_usage(), before);
		EXPECT_TRUE(g_deleted.empty());
	}
}

// Readers dereference every value they meet while the owner erases values with
// a deletion function that frees them and reclaims as often as it can; a
// reader standing on freed memory shows up under the sanitizers and as a
// poisoned value here.
TEST(SafeListThreads, ReadersNeverSeeReclaimedValues) {
	struct Payload {
		std::atomic<int> alive { 1 };
	};
	SafeList<Payload *> l;
	std::atomic<bool> stop { false };
	std::atomic<int> bad { 0 };

	std::vector<std::thread> readers;
	for (int r = 0; r < 3; r++) {
		readers.emplace_back([&] {
			while (!stop.load()) {
				for (SafeList<Payload *>::Iterator it = l.begin(); it != l.end(); ++it) {
					if ((*it)->alive.load() != 1) {
						bad.fetch_add(1);
					}
				}
				// Gaps between walks let reclaims succeed while readers run.
				std::this_thread::yield();
			}
		});
	}

	std::vector<Payload *> live;
	for (int i = 0; i < 20000; i++) {
		Payload *p = new Payload;
		l.insert(p);
		live.push_back(p);
		if (live.size() > 8) {
			Payload *victim = live[i % live.size()];
			live.erase(live.begin() + (i % live.size()));
			l.erase(victim, [](Payload *p_payload) {
				p_payload->alive.store(0);
				delete p_payload;
			});
		}
		l.try_reclaim();
	}
	stop.store(true);
	for (std::thread &t : readers) {
		t.join();
	}
	EXPECT_TRUE(l.try_reclaim());
	EXPECT_EQ(bad.load(), 0);
	for (Payload *p : live) {
		l.erase(p, [](Payload *p_payload) { delete p_payload; });
	}
	EXPECT_TRUE(l.try_reclaim());
}

// Inserters push at the front while the owner erases the current first node:
// an exchange that loses against an insert must retry and unlink the node
// through its new predecessor.
TEST(SafeListThreads, EraseFrontRacesWithInserts) {
	SafeList<int> l;
	constexpr int PER_THREAD = 5000;
	std::atomic<int> started { 0 };
	std::vector<std::thread> inserters;
	for (int t = 0; t < 2; t++) {
		inserters.emplace_back([&, t] {
			started.fetch_add(1);
			for (int i = 0; i < PER_THREAD; i++) {
				l.insert(1 + t * PER_THREAD + i);
			}
		});
	}
	while (started.load() < 2) {
		std::this_thread::yield();
	}
	std::vector<int> erased;
	for (int n = 0; n < 3000; n++) {
		SafeList<int>::Iterator it = l.begin();
		if (it == l.end()) {
			continue;
		}
		const int v = *it;
		l.erase(it);
		erased.push_back(v);
	}
	for (std::thread &t : inserters) {
		t.join();
	}
	std::vector<bool> seen(2 * PER_THREAD + 1, false);
	for (int v : walk(l)) {
		ASSERT_FALSE(seen[v]) << v;
		seen[v] = true;
	}
	for (int v : erased) {
		ASSERT_FALSE(seen[v]) << "erased value still listed: " << v;
		seen[v] = true;
	}
	for (int v = 1; v <= 2 * PER_THREAD; v++) {
		ASSERT_TRUE(seen[v]) << "lost value " << v;
	}
	EXPECT_TRUE(l.try_reclaim());
}

} // namespace
