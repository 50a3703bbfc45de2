#include "core/io/ip_resolver_queue.h"

#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace {

using Queue = IPResolverQueue<String>;

// A platform look-up over a fixed table. While `held` is set, look-ups wait
// at the gate until the test opens it, so the test can act while a look-up
// is under way.
struct FakeDNS {
	std::mutex lock;
	std::condition_variable cv;
	std::map<std::string, std::vector<std::string>> table;
	std::vector<std::string> asked;
	bool held = false;
	int waiting = 0;

	static void resolve(void *p_self, List<String> &r_addresses, const String &p_hostname, Queue::Type p_type) {
		FakeDNS *self = static_cast<FakeDNS *>(p_self);
		std::unique_lock<std::mutex> guard(self->lock);
		const std::string host = p_hostname.utf8().get_data();
		self->asked.push_back(std::to_string(int(p_type)) + host);
		self->waiting++;
		self->cv.notify_all();
		self->cv.wait(guard, [self]() { return !self->held; });
		self->waiting--;
		for (const std::string &a : self->table[host]) {
			r_addresses.push_back(String(a.c_str()));
		}
	}

	void wait_until_asked() {
		std::unique_lock<std::mutex> guard(lock);
		cv.wait(guard, [this]() { return waiting > 0; });
	}

	void hold() {
		std::lock_guard<std::mutex> guard(lock);
		held = true;
	}

	void release() {
		std::lock_guard<std::mutex> guard(lock);
		held = false;
		cv.notify_all();
	}

	size_t asked_count() {
		std::lock_guard<std::mutex> guard(lock);
		return asked.size();
	}
};

// Polls until the slot leaves WAITING (the worker runs on its own thread).
Queue::Status settle(const Queue &p_queue, int p_id) {
	for (int i = 0; i < 5000 && p_queue.get_status(p_id) == Queue::STATUS_WAITING; i++) {
		std::this_thread::sleep_for(std::chrono::milliseconds(1));
	}
	return p_queue.get_status(p_id);
}

std::vector<std::string> response(Queue &p_queue, int p_id) {
	MutexLock lock(p_queue.mutex);
	std::vector<std::string> out;
	for (const List<String>::Element *e = p_queue.get_slot(p_id).response.front(); e; e = e->next()) {
		out.push_back(e->get().utf8().get_data());
	}
	return out;
}

} // namespace

TEST(IPResolverQueue, StartsWithEverySlotFree) {
	FakeDNS dns;
	Queue queue(&FakeDNS::resolve, &dns);
	for (int i = 0; i < Queue::MAX_QUERIES; i++) {
		const Queue::Slot &slot = queue.get_slot(i);
		ASSERT_EQ(slot.status.load(), Queue::STATUS_NONE);
		ASSERT_TRUE(slot.response.is_empty());
		ASSERT_TRUE(slot.hostname.is_empty());
		ASSERT_EQ(slot.type, Queue::TYPE_NONE);
	}
	EXPECT_TRUE(queue.cache.is_empty());
	EXPECT_EQ(Queue::get_cache_key("h", Queue::TYPE_IPV4), String("1h"));
}

TEST(IPResolverQueueThreads, WorkerResolvesAndCaches) {
	FakeDNS dns;
	dns.table["example.test"] = { "10.0.0.1", "::1" };
	Queue queue(&FakeDNS::resolve, &dns);
	queue.start_worker();

	const int id = queue.queue_item("example.test", Queue::TYPE_ANY);
	ASSERT_EQ(id, 0);
	ASSERT_EQ(settle(queue, id), Queue::STATUS_DONE);
	EXPECT_EQ(response(queue, id), (std::vector<std::string>{ "10.0.0.1", "::1" }));
	{
		MutexLock lock(queue.mutex);
		EXPECT_TRUE(queue.cache.has("3example.test"));
	}

	// The same name and type again: answered from the cache, no look-up.
	const int again = queue.queue_item("example.test", Queue::TYPE_ANY);
	EXPECT_EQ(again, 1);
	EXPECT_EQ(queue.get_status(again), Queue::STATUS_DONE);
	EXPECT_EQ(response(queue, again), (std::vector<std::string>{ "10.0.0.1", "::1" }));
	EXPECT_EQ(dns.asked_count(), 1u);

	// Another type of the same name is not in the cache.
	const int v4 = queue.queue_item("example.test", Queue::TYPE_IPV4);
	EXPECT_EQ(settle(queue, v4), Queue::STATUS_DONE);
	EXPECT_EQ(dns.asked_count(), 2u);

	// A name with no address: ERROR, empty, and not cached.
	const int missing = queue.queue_item("nowhere.test", Queue::TYPE_ANY);
	EXPECT_EQ(settle(queue, missing), Queue::STATUS_ERROR);
	EXPECT_TRUE(response(queue, missing).empty());
	MutexLock lock(queue.mutex);
	EXPECT_FALSE(queue.cache.has("3nowhere.test"));
}

TEST(IPResolverQueueThreads, AnswerForAnErasedRequestIsDropped) {
	FakeDNS dns;
	dns.table["old.test"] = { "10.0.0.1" };
	dns.table["new.test"] = { "10.0.0.2" };
	dns.held = true;
	Queue queue(&FakeDNS::resolve, &dns);
	queue.start_worker();

	// Erased while its look-up runs: stays NONE, nothing stored or cached.
	const int id = queue.queue_item("old.test", Queue::TYPE_ANY);
	dns.wait_until_asked();
	// Queued behind it, so its end shows that the pass is past the old slot.
	const int probe = queue.queue_item("probe.test", Queue::TYPE_IPV4);
	ASSERT_NE(probe, id);
	queue.erase_item(id);
	dns.release();
	EXPECT_EQ(settle(queue, probe), Queue::STATUS_ERROR);
	EXPECT_EQ(queue.get_status(id), Queue::STATUS_NONE);
	{
		MutexLock lock(queue.mutex);
		EXPECT_FALSE(queue.cache.has("3old.test"));
	}
	queue.erase_item(probe);

	// Erased and queued again for another name while the old look-up runs:
	// the slot gets the new name's answer, never the old one's.
	dns.hold();
	const int slot = queue.queue_item("old.test", Queue::TYPE_ANY);
	dns.wait_until_asked();
	queue.erase_item(slot);
	EXPECT_EQ(queue.queue_item("new.test", Queue::TYPE_ANY), slot);
	dns.release();
	EXPECT_EQ(settle(queue, slot), Queue::STATUS_DONE);
	EXPECT_EQ(response(queue, slot), (std::vector<std::string>{ "10.0.0.2" }));
}

TEST(IPResolverQueue, WithoutWorkerResolvesOnTheCaller) {
	FakeDNS dns;
	dns.table["local.test"] = { "127.0.0.1" };
	Queue queue(&FakeDNS::resolve, &dns);
	const int id = queue.queue_item("local.test", Queue::TYPE_IPV4);
	EXPECT_EQ(queue.get_status(id), Queue::STATUS_DONE);
	EXPECT_EQ(response(queue, id), (std::vector<std::string>{ "127.0.0.1" }));
}

TEST(IPResolverQueue, FullTableRefusesAndErasedSlotIsReused) {
	FakeDNS dns;
	dns.table["a.test"] = { "10.0.0.1" };
	Queue queue(&FakeDNS::resolve, &dns);
	for (int i = 0; i < Queue::MAX_QUERIES; i++) {
		ASSERT_EQ(queue.queue_item("a.test", Queue::TYPE_ANY), i);
	}
	{
		ErrorCapture errors;
		EXPECT_EQ(queue.queue_item("a.test", Queue::TYPE_ANY), Queue::INVALID_ID);
		EXPECT_TRUE(errors.contains("Out of resolver queries"));
	}
	queue.erase_item(17);
	EXPECT_EQ(queue.queue_item("a.test", Queue::TYPE_ANY), 17);
	EXPECT_EQ(dns.asked_count(), 1u);
}
