// IPResolverQueue: the asynchronous host-name look-ups of the IP singleton. A
// fixed table of 256 slots is worked off by one background thread; answers
// with at least one address are cached by type and host name.
//
// The address type is a template parameter, and the platform look-up is a
// function handed in at construction: the look-up never runs under the lock,
// so queueing and polling go on while a slow look-up is under way.
//
// Slot life: NONE -> WAITING (queued) -> DONE or ERROR (worker pass) -> NONE
// (erased); a cached answer moves NONE -> DONE at once. Each queueing takes a
// new request number, so an answer for a request that was erased (and maybe
// replaced by another) meanwhile is dropped instead of delivered.
//
// Threads: any thread may queue, poll and erase. Slot statuses are atomic and
// read without the lock; every change of a slot's host name, type, response,
// request number and of the cache happens under the one (recursive) lock.
// Costs: queueing and polling are O(256) at most; look-ups run one after the
// other, in slot order.
#pragma once

#include "core/error_reporting/error_macros.h"
#include "core/os/mutex.h"
#include "core/os/semaphore.h"
#include "core/os/thread.h"
#include "core/string/ustring.h"
#include "core/templates/hash_map.h"
#include "core/templates/list.h"

#include <atomic>
#include <cstdint>

template <typename TAddress>
class IPResolverQueue {
public:
	static constexpr int MAX_QUERIES = 256;
	static constexpr int INVALID_ID = -1;

	enum Status : int32_t {
		STATUS_NONE,
		STATUS_WAITING,
		STATUS_DONE,
		STATUS_ERROR,
	};

	enum Type : int32_t {
		TYPE_NONE,
		TYPE_IPV4,
		TYPE_IPV6,
		TYPE_ANY,
	};

	// Appends every address the platform finds for the host name, in the
	// platform's order; blocks until the platform answers.
	typedef void (*ResolveFunc)(void *p_userdata, List<TAddress> &r_addresses, const String &p_hostname, Type p_type);

	struct Slot {
		std::atomic<Status> status{ STATUS_NONE };
		List<TAddress> response;
		String hostname;
		Type type = TYPE_NONE;
		// Taken anew by every queueing; the worker delivers only to the
		// request it resolved.
		uint64_t request = 0;
	};

	static_assert(std::atomic<Status>::is_always_lock_free);

private:
	ResolveFunc resolve_func = nullptr;
	void *resolve_userdata = nullptr;
	uint64_t last_request = 0;
	Slot slots[MAX_QUERIES];
	Semaphore semaphore;
	Thread thread;
	std::atomic<bool> stop{ false };

	static void _thread_function(void *p_self) {
		IPResolverQueue *self = static_cast<IPResolverQueue *>(p_self);
		while (!self->stop.load()) {
			self->semaphore.wait();
			self->resolve_queue();
		}
	}

public:
	Mutex mutex;
	HashMap<String, List<TAddress>> cache;

	// The type's number in decimal followed directly by the host name.
	static String get_cache_key(const String &p_hostname, Type p_type) {
		return itos(int64_t(p_type)) + p_hostname;
	}

	// One pass over the slots: resolves every slot that is WAITING, in slot
	// order. Runs on the worker, or on the caller when no worker runs.
	void resolve_queue() {
		for (int i = 0; i < MAX_QUERIES; i++) {
			Slot &slot = slots[i];
			if (slot.status.load() != STATUS_WAITING) {
				continue;
			}
			mutex.lock();
			const String hostname = slot.hostname;
			const Type type = slot.type;
			const uint64_t request = slot.request;
			mutex.unlock();

			List<TAddress> response;
			resolve_func(resolve_userdata, response, hostname, type);

			MutexLock lock(mutex);
			if (slot.status.load() != STATUS_WAITING || slot.request != request) {
				continue; // erased, or erased and queued again, meanwhile
			}
			if (!response.is_empty()) {
				cache[get_cache_key(hostname, type)] = response;
			}
			slot.response = response;
			slot.status.store(response.is_empty() ? STATUS_ERROR : STATUS_DONE);
		}
	}

	// Takes the lowest free slot for the look-up and returns its id, or
	// INVALID_ID with a warning when all 256 are busy. A cached answer makes
	// the slot DONE at once; otherwise the worker is woken, or the pass runs
	// here when no worker runs.
	int queue_item(const String &p_hostname, Type p_type) {
		MutexLock lock(mutex);
		int id = INVALID_ID;
		for (int i = 0; i < MAX_QUERIES; i++) {
			if (slots[i].status.load() == STATUS_NONE) {
				id = i;
				break;
			}
		}
		if (id == INVALID_ID) {
			WARN_PRINT("Out of resolver queries");
			return INVALID_ID;
		}
		Slot &slot = slots[id];
		slot.hostname = p_hostname;
		slot.type = p_type;
		slot.request = ++last_request;
		const List<TAddress> *cached = cache.getptr(get_cache_key(p_hostname, p_type));
		if (cached) {
			slot.response = *cached;
			slot.status.store(STATUS_DONE);
			return id;
		}
		slot.response.clear();
		slot.status.store(STATUS_WAITING);
		if (thread.is_started()) {
			semaphore.post();
		} else {
			resolve_queue();
		}
		return id;
	}

	// The slot's status; the caller checks the id.
	Status get_status(int p_id) const { return slots[p_id].status.load(); }
	// Back to NONE; the texts and response stay until the slot is queued again.
	// Under the lock: the worker checks a slot is still waiting and stores its
	// answer in one locked step, so an erase in between would be overwritten
	// and the slot never come free again.
	void erase_item(int p_id) {
		MutexLock lock(mutex);
		slots[p_id].status.store(STATUS_NONE);
	}
	// Read under the lock.
	const Slot &get_slot(int p_id) const { return slots[p_id]; }

	// Starts the worker thread; call once.
	void start_worker() {
		stop.store(false);
		thread.start(&_thread_function, this);
	}

	IPResolverQueue(ResolveFunc p_resolve_func, void *p_userdata) :
			resolve_func(p_resolve_func), resolve_userdata(p_userdata) {}

	// Ends the worker: the wake-up posted here still runs one last pass.
	~IPResolverQueue() {
		if (thread.is_started()) {
			stop.store(true);
			semaphore.post();
			thread.wait_to_finish();
		}
	}

	IPResolverQueue(const IPResolverQueue &) = delete;
	IPResolverQueue &operator=(const IPResolverQueue &) = delete;
};
