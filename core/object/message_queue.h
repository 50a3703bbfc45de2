// CallQueue: work to be done later (callable calls with argument values,
// property sets, notifications), pushed from any thread and run in push order
// by the queue's owner with flush. MessageQueue: the main queue, flushed once
// per frame, and the per-thread override through which a thread redirects its
// deferred work to a queue of its own.
//
// Storage: messages lie back to back on 4096-byte pages taken from a paged
// allocator; a message (header plus its values, constructed in place) never
// straddles two pages. Pages are only ever added: a flush or clear makes them
// all free again and keeps them, so the reserved size never falls and no push
// allocates once the pages exist. page_limit bounds the pages holding
// messages at once; a push past it is refused with ERR_OUT_OF_MEMORY.
//
// Threads: the recursive mutex guards the page arrays and the flushing flag,
// except for the queue a thread installed as its own override, which only
// that thread uses and which is never locked. flush releases the mutex around
// each message it runs, so the calls it makes (and other threads) may push
// into the same queue; their messages run in the same flush. has_pending,
// is_flushing and get_reserved_bytes read atomics without the lock and give a
// snapshot.
#pragma once

#include "core/error_reporting/error_list.h"
#include "core/object/object_id.h"
#include "core/os/mutex.h"
#include "core/string/ustring.h"
#include "core/templates/local_vector.h"
#include "core/templates/paged_allocator.h"
#include "core/variant/callable.h"

#include <atomic>

class Object;
class Variant;

class CallQueue {
public:
	enum {
		PAGE_SIZE_BYTES = 4096,
	};

	struct Page {
		uint8_t data[PAGE_SIZE_BYTES];
	};

	// Thread-safe: several queues may share one allocator.
	typedef PagedAllocator<Page, true> Allocator;

private:
	enum {
		KIND_CALL,
		KIND_NOTIFICATION,
		KIND_SET,
		// Destroyed by a clear during a flush; the flush steps over it.
		KIND_CLEARED,
		KIND_MASK = 0x1FFF,
		FLAG_NULL_TARGET_OK = 0x2000,
		FLAG_REPORT_ERROR = 0x4000,
	};

	struct Message {
		Callable callable;
		uint16_t kind = 0;
		// Argument count (call, set) or notification code. 32 bits wide so
		// that every non-negative notification code survives the queue.
		int32_t count_or_code = 0;
	};

	Mutex mutex;
	Allocator *allocator = nullptr;
	bool shared_allocator = false;
	LocalVector<Page *> pages;
	LocalVector<uint32_t> page_fill;
	uint32_t page_limit = 0;
	std::atomic<uint32_t> pages_in_use { 0 };
	std::atomic<uint32_t> reserved_pages { 0 };
	std::atomic<bool> pending { false };
	std::atomic<bool> flushing { false };
	// While flushing: where the messages not yet taken by the flush begin.
	// Those before have run (or are running) and are not walked again.
	uint32_t flush_page = 0;
	uint32_t flush_offset = 0;
	String out_of_memory_text;

	_FORCE_INLINE_ void _lock();
	_FORCE_INLINE_ void _unlock();
	// False when the allocator had no page to give.
	bool _add_page();
	// Finds room for p_room bytes on the last used page or the next one;
	// null (after the out-of-memory report, which calls p_report) when the
	// limit is reached. Called locked.
	uint8_t *_reserve(uint32_t p_room);
	void _report_out_of_memory_call(const Callable &p_callable);
	void _destroy_message(Message *p_message);
	void _call_function(const Callable &p_callable, const Variant *p_args, int p_argcount, bool p_show_error);

	static _FORCE_INLINE_ uint32_t _message_advance(const Message *p_message);

public:
	// Without an allocator the queue makes its own; a shared one must outlive
	// the queue.
	CallQueue(Allocator *p_custom_allocator = nullptr, uint32_t p_max_pages = 8192, const String &p_error_text = String());
	CallQueue(const CallQueue &) = delete;
	CallQueue &operator=(const CallQueue &) = delete;
	virtual ~CallQueue();

	// OK, ERR_INVALID_PARAMETER (message larger than a page, negative count)
	// or ERR_OUT_OF_MEMORY (page limit). The values are copied.
	Error push_callablep(const Callable &p_callable, const Variant **p_args, int p_argcount, bool p_show_error = false);
	Error push_callp(ObjectID p_id, const StringName &p_method, const Variant **p_args, int p_argcount, bool p_show_error = false);
	Error push_callp(Object *p_object, const StringName &p_method, const Variant **p_args, int p_argcount, bool p_show_error = false);
	Error push_set(ObjectID p_id, const StringName &p_prop, const Variant &p_value);
	Error push_set(Object *p_object, const StringName &p_prop, const Variant &p_value);
	// Negative codes are refused with ERR_INVALID_PARAMETER.
	Error push_notification(ObjectID p_id, int p_notification);
	Error push_notification(Object *p_object, int p_notification);

	template <typename... VarArgs>
	Error push_callable(const Callable &p_callable, VarArgs... p_args);
	template <typename... VarArgs>
	Error push_call(Object *p_object, const StringName &p_method, VarArgs... p_args);

	// Runs every queued message, those pushed meanwhile included; ERR_BUSY
	// (nothing run) while a flush of this queue is running.
	Error flush();
	// Destroys every queued message without running it.
	void clear();
	// Prints the queued messages by kind to standard output.
	void statistics();

	bool has_pending() const { return pending.load(std::memory_order_acquire); }
	bool is_flushing() const { return flushing.load(std::memory_order_acquire); }
	uint64_t get_reserved_bytes() const { return uint64_t(reserved_pages.load(std::memory_order_acquire)) * PAGE_SIZE_BYTES; }
};

class MessageQueue : public CallQueue {
	static MessageQueue *main_singleton;
	static thread_local CallQueue *thread_override;

public:
	// Default of the main queue's size setting, in mebibytes (256 pages each).
	static constexpr int DEFAULT_MAX_SIZE_MB = 32;

	// The calling thread's override when set, else the main queue.
	_FORCE_INLINE_ static CallQueue *get_singleton() {
		CallQueue *queue = thread_override;
		return queue ? queue : main_singleton;
	}
	static MessageQueue *get_main_singleton() { return main_singleton; }
	static bool is_thread_override(const CallQueue *p_queue) { return p_queue != nullptr && thread_override == p_queue; }
	static void set_thread_override(CallQueue *p_thread_singleton) { thread_override = p_thread_singleton; }

	// Sized by the setting "memory/limits/message_queue/max_size_mb", which it
	// defines (the default size while no settings store exists).
	MessageQueue();
	explicit MessageQueue(int p_max_size_mb);
	~MessageQueue() override;
};

#include "core/variant/variant.h"

template <typename... VarArgs>
Error CallQueue::push_callable(const Callable &p_callable, VarArgs... p_args) {
	const Variant args[sizeof...(p_args) + 1] = { Variant(p_args)..., Variant() };
	const Variant *argptrs[sizeof...(p_args) + 1];
	for (uint32_t i = 0; i < sizeof...(p_args); i++) {
		argptrs[i] = &args[i];
	}
	return push_callablep(p_callable, sizeof...(p_args) == 0 ? nullptr : argptrs, int(sizeof...(p_args)));
}

template <typename... VarArgs>
Error CallQueue::push_call(Object *p_object, const StringName &p_method, VarArgs... p_args) {
	const Variant args[sizeof...(p_args) + 1] = { Variant(p_args)..., Variant() };
	const Variant *argptrs[sizeof...(p_args) + 1];
	for (uint32_t i = 0; i < sizeof...(p_args); i++) {
		argptrs[i] = &args[i];
	}
	return push_callp(p_object, p_method, sizeof...(p_args) == 0 ? nullptr : argptrs, int(sizeof...(p_args)));
}
