#include "core/object/message_queue.h"

#include "core/config/project_settings.h"

#include "core/object/object.h"
#include "core/templates/hash_map.h"
#include "core/variant/variant.h"

#include <alloca.h>
#include <cinttypes>
#include <cstdio>
#include <new>

static_assert(alignof(Variant) <= 16);

namespace {

template <typename M>
constexpr uint32_t header_room() {
	// Values follow the header at a Variant-aligned offset.
	return uint32_t((sizeof(M) + alignof(Variant) - 1) / alignof(Variant) * alignof(Variant));
}

} // namespace

void CallQueue::_lock() {
	if (!MessageQueue::is_thread_override(this)) {
		mutex.lock();
	}
}

void CallQueue::_unlock() {
	if (!MessageQueue::is_thread_override(this)) {
		mutex.unlock();
	}
}

uint32_t CallQueue::_message_advance(const Message *p_message) {
	const uint32_t header = header_room<Message>();
	if ((p_message->kind & KIND_MASK) == KIND_NOTIFICATION) {
		return header;
	}
	return header + uint32_t(p_message->count_or_code) * uint32_t(sizeof(Variant));
}

bool CallQueue::_add_page() {
	if (pages_in_use.load(std::memory_order_relaxed) == page_fill.size()) {
		Page *page = allocator->alloc();
		if (page == nullptr) {
			return false;
		}
		pages.push_back(page);
		page_fill.push_back(0);
		reserved_pages.store(pages.size(), std::memory_order_release);
	}
	const uint32_t in_use = pages_in_use.load(std::memory_order_relaxed);
	page_fill[in_use] = 0;
	pages_in_use.store(in_use + 1, std::memory_order_release);
	return true;
}

uint8_t *CallQueue::_reserve(uint32_t p_room) {
	if (pages.is_empty() && !_add_page()) {
		return nullptr;
	}
	uint32_t last = pages_in_use.load(std::memory_order_relaxed) - 1;
	if (page_fill[last] + p_room > uint32_t(PAGE_SIZE_BYTES)) {
		if (pages_in_use.load(std::memory_order_relaxed) >= page_limit || !_add_page()) {
			return nullptr;
		}
		last++;
	}
	uint8_t *at = pages[last]->data + page_fill[last];
	page_fill[last] += p_room;
	pending.store(true, std::memory_order_release);
	return at;
}

void CallQueue::_report_out_of_memory_call(const Callable &p_callable) {
	fprintf(stderr, "Failed method: %s. Message queue out of memory. %s\n", String(p_callable).utf8().get_data(), out_of_memory_text.utf8().get_data());
	statistics();
}

Error CallQueue::push_callablep(const Callable &p_callable, const Variant **p_args, int p_argcount, bool p_show_error) {
	const uint64_t room_needed = p_argcount < 0 ? UINT64_MAX : uint64_t(header_room<Message>()) + uint64_t(p_argcount) * sizeof(Variant);
	ERR_FAIL_COND_V_MSG(room_needed > uint32_t(PAGE_SIZE_BYTES), ERR_INVALID_PARAMETER, "Message is too large to fit on a page (" + itos(PAGE_SIZE_BYTES) + " bytes), consider passing less arguments.");

	_lock();
	uint8_t *at = _reserve(uint32_t(room_needed));
	if (at == nullptr) {
		_report_out_of_memory_call(p_callable);
		_unlock();
		return ERR_OUT_OF_MEMORY;
	}
	Message *msg = memnew_placement(static_cast<void *>(at), Message);
	msg->callable = p_callable;
	msg->count_or_code = p_argcount;
	msg->kind = KIND_CALL;
	if (p_show_error) {
		msg->kind |= FLAG_REPORT_ERROR;
	}
	// A valid callable without an object (a static function) runs even though
	// no target can be looked up at flush time.
	if (p_callable.get_object_id().is_null() && p_callable.is_valid()) {
		msg->kind |= FLAG_NULL_TARGET_OK;
	}
	Variant *values = reinterpret_cast<Variant *>(at + header_room<Message>());
	for (int i = 0; i < p_argcount; i++) {
		memnew_placement(static_cast<void *>(&values[i]), Variant(*p_args[i]));
	}
	_unlock();
	return OK;
}

Error CallQueue::push_callp(ObjectID p_id, const StringName &p_method, const Variant **p_args, int p_argcount, bool p_show_error) {
	return push_callablep(Callable(p_id, p_method), p_args, p_argcount, p_show_error);
}

Error CallQueue::push_callp(Object *p_object, const StringName &p_method, const Variant **p_args, int p_argcount, bool p_show_error) {
	ERR_FAIL_NULL_V(p_object, ERR_INVALID_PARAMETER);
	return push_callp(p_object->get_instance_id(), p_method, p_args, p_argcount, p_show_error);
}

Error CallQueue::push_set(ObjectID p_id, const StringName &p_prop, const Variant &p_value) {
	const uint32_t room_needed = header_room<Message>() + uint32_t(sizeof(Variant));
	_lock();
	uint8_t *at = _reserve(room_needed);
	if (at == nullptr) {
		const Object *target = ObjectDB::get_instance(p_id);
		const String type = target ? String(target->get_class_name()) : String();
		fprintf(stderr, "Failed set: %s: %s target ID: %s. Message queue out of memory. %s\n", type.utf8().get_data(), String(p_prop).utf8().get_data(), itos(int64_t(uint64_t(p_id))).utf8().get_data(), out_of_memory_text.utf8().get_data());
		statistics();
		_unlock();
		return ERR_OUT_OF_MEMORY;
	}
	Message *msg = memnew_placement(static_cast<void *>(at), Message);
	msg->callable = Callable(p_id, p_prop);
	msg->count_or_code = 1;
	msg->kind = KIND_SET;
	memnew_placement(static_cast<void *>(at + header_room<Message>()), Variant(p_value));
	_unlock();
	return OK;
}

Error CallQueue::push_set(Object *p_object, const StringName &p_prop, const Variant &p_value) {
	ERR_FAIL_NULL_V(p_object, ERR_INVALID_PARAMETER);
	return push_set(p_object->get_instance_id(), p_prop, p_value);
}

Error CallQueue::push_notification(ObjectID p_id, int p_notification) {
	ERR_FAIL_COND_V(p_notification < 0, ERR_INVALID_PARAMETER);
	_lock();
	uint8_t *at = _reserve(header_room<Message>());
	if (at == nullptr) {
		fprintf(stderr, "Failed notification: %d target ID: %s. Message queue out of memory. %s\n", p_notification, itos(int64_t(uint64_t(p_id))).utf8().get_data(), out_of_memory_text.utf8().get_data());
		statistics();
		_unlock();
		return ERR_OUT_OF_MEMORY;
	}
	Message *msg = memnew_placement(static_cast<void *>(at), Message);
	msg->callable = Callable(p_id, StringName("notification"));
	msg->count_or_code = p_notification;
	msg->kind = KIND_NOTIFICATION;
	_unlock();
	return OK;
}

Error CallQueue::push_notification(Object *p_object, int p_notification) {
	ERR_FAIL_NULL_V(p_object, ERR_INVALID_PARAMETER);
	return push_notification(p_object->get_instance_id(), p_notification);
}

void CallQueue::_destroy_message(Message *p_message) {
	const uint16_t kind = p_message->kind & KIND_MASK;
	if (kind != KIND_NOTIFICATION && kind != KIND_CLEARED) {
		Variant *values = reinterpret_cast<Variant *>(reinterpret_cast<uint8_t *>(p_message) + header_room<Message>());
		for (int32_t i = 0; i < p_message->count_or_code; i++) {
			values[i].~Variant();
		}
	}
	p_message->~Message();
}

void CallQueue::_call_function(const Callable &p_callable, const Variant *p_args, int p_argcount, bool p_show_error) {
	const Variant **argptrs = nullptr;
	if (p_argcount > 0) {
		argptrs = static_cast<const Variant **>(alloca(sizeof(Variant *) * size_t(p_argcount)));
		for (int i = 0; i < p_argcount; i++) {
			argptrs[i] = &p_args[i];
		}
	}
	Callable::CallError ce;
	Variant ret;
	p_callable.callp(argptrs, p_argcount, ret, ce);
	if (p_show_error && ce.error != Callable::CallError::CALL_OK) {
		ERR_PRINT("Error calling deferred method: " + Variant::get_callable_error_text(p_callable, argptrs, p_argcount, ce) + ".");
	}
}

Error CallQueue::flush() {
	_lock();
	if (pages.is_empty()) {
		_unlock();
		return OK;
	}
	if (flushing.load(std::memory_order_relaxed)) {
		_unlock();
		return ERR_BUSY;
	}
	flushing.store(true, std::memory_order_release);

	uint32_t i = 0;
	uint32_t offset = 0;
	while (i < pages_in_use.load(std::memory_order_relaxed) && offset < page_fill[i]) {
		Message *msg = reinterpret_cast<Message *>(pages[i]->data + offset);
		const uint32_t advance = _message_advance(msg);
		Object *target = ObjectDB::get_instance(msg->callable.get_object_id());
		flush_page = i;
		flush_offset = offset + advance;
		_unlock();

		// The page stays put while unlocked: pages are only appended, and the
		// arrays that might grow are read again under the lock.
		Variant *values = reinterpret_cast<Variant *>(reinterpret_cast<uint8_t *>(msg) + header_room<Message>());
		switch (msg->kind & KIND_MASK) {
			case KIND_CALL: {
				if (target || (msg->kind & FLAG_NULL_TARGET_OK)) {
					_call_function(msg->callable, values, msg->count_or_code, msg->kind & FLAG_REPORT_ERROR);
				}
			} break;
			case KIND_NOTIFICATION: {
				if (target) {
					target->notification(msg->count_or_code);
				}
			} break;
			case KIND_SET: {
				if (target) {
					target->set(msg->callable.get_method(), values[0]);
				}
			} break;
			default:
				break;
		}
		_destroy_message(msg);

		_lock();
		offset += advance;
		if (offset == page_fill[i]) {
			i++;
			offset = 0;
		}
	}

	page_fill[0] = 0;
	pages_in_use.store(1, std::memory_order_release);
	pending.store(false, std::memory_order_release);
	flushing.store(false, std::memory_order_release);
	_unlock();
	return OK;
}

void CallQueue::clear() {
	_lock();
	if (pages.is_empty()) {
		_unlock();
		return;
	}
	const uint32_t in_use = pages_in_use.load(std::memory_order_relaxed);
	if (flushing.load(std::memory_order_relaxed)) {
		// A callee clears the queue being flushed: the messages the flush has
		// not taken yet are destroyed and left in place as cleared markers,
		// so that the flush (whose running message stays untouched) steps
		// over them; the pages are reset when the flush ends.
		for (uint32_t i = flush_page; i < in_use; i++) {
			uint32_t offset = i == flush_page ? flush_offset : 0;
			while (offset < page_fill[i]) {
				Message *msg = reinterpret_cast<Message *>(pages[i]->data + offset);
				const uint32_t advance = _message_advance(msg);
				const int32_t count = msg->count_or_code;
				const bool had_values = (msg->kind & KIND_MASK) != KIND_NOTIFICATION && (msg->kind & KIND_MASK) != KIND_CLEARED;
				_destroy_message(msg);
				Message *marker = memnew_placement(static_cast<void *>(msg), Message);
				marker->kind = KIND_CLEARED;
				marker->count_or_code = had_values ? count : 0;
				// A cleared notification had no values: its advance is the header.
				offset += advance;
			}
		}
		_unlock();
		return;
	}
	for (uint32_t i = 0; i < in_use; i++) {
		uint32_t offset = 0;
		while (offset < page_fill[i]) {
			Message *msg = reinterpret_cast<Message *>(pages[i]->data + offset);
			offset += _message_advance(msg);
			_destroy_message(msg);
		}
	}
	page_fill[0] = 0;
	pages_in_use.store(1, std::memory_order_release);
	pending.store(false, std::memory_order_release);
	_unlock();
}

void CallQueue::statistics() {
	_lock();
	const uint32_t in_use = pages_in_use.load(std::memory_order_relaxed);
	if (in_use == 0) {
		printf("TOTAL PAGES: %d (%d bytes).\n", 0, 0);
		printf("NULL count: %d.\n", 0);
		_unlock();
		return;
	}

	HashMap<StringName, int> set_count;
	HashMap<Callable, int, CallableHasher> call_count;
	HashMap<int, int> notify_count;
	int null_count = 0;

	// Messages a running flush has already taken are gone or running.
	const bool mid_flush = flushing.load(std::memory_order_relaxed);
	for (uint32_t i = mid_flush ? flush_page : 0; i < in_use; i++) {
		uint32_t offset = (mid_flush && i == flush_page) ? flush_offset : 0;
		while (offset < page_fill[i]) {
			const Message *msg = reinterpret_cast<const Message *>(pages[i]->data + offset);
			offset += _message_advance(msg);
			if ((msg->kind & KIND_MASK) == KIND_CLEARED) {
				continue;
			}
			const Object *target = ObjectDB::get_instance(msg->callable.get_object_id());
			bool counted = false;
			switch (msg->kind & KIND_MASK) {
				case KIND_CALL: {
					if (target || (msg->kind & FLAG_NULL_TARGET_OK)) {
						call_count[msg->callable]++;
						counted = true;
					}
				} break;
				case KIND_NOTIFICATION: {
					if (target) {
						notify_count[msg->count_or_code]++;
						counted = true;
					}
				} break;
				case KIND_SET: {
					if (target) {
						set_count[msg->callable.get_method()]++;
						counted = true;
					}
				} break;
				default:
					break;
			}
			if (!counted) {
				printf("Object was deleted while awaiting a callback.\n");
				null_count++;
			}
		}
	}

	printf("TOTAL PAGES: %d (%d bytes).\n", int(in_use), int(in_use * PAGE_SIZE_BYTES));
	printf("NULL count: %d.\n", null_count);
	for (const KeyValuePair<StringName, int> &E : set_count) {
		printf("SET %s: %d.\n", String(E.key).utf8().get_data(), E.value);
	}
	for (const KeyValuePair<Callable, int> &E : call_count) {
		printf("CALL %s: %d.\n", String(E.key).utf8().get_data(), E.value);
	}
	for (const KeyValuePair<int, int> &E : notify_count) {
		printf("NOTIFY %d: %d.\n", E.key, E.value);
	}
	fflush(stdout);
	_unlock();
}

CallQueue::CallQueue(Allocator *p_custom_allocator, uint32_t p_max_pages, const String &p_error_text) :
		page_limit(p_max_pages),
		out_of_memory_text(p_error_text) {
	if (p_custom_allocator) {
		allocator = p_custom_allocator;
		shared_allocator = true;
	} else {
		allocator = memnew(Allocator(16));
	}
}

CallQueue::~CallQueue() {
	clear();
	for (uint32_t i = 0; i < pages.size(); i++) {
		allocator->free(pages[i]);
	}
	if (!shared_allocator) {
		memdelete(allocator);
	}
}

MessageQueue *MessageQueue::main_singleton = nullptr;
thread_local CallQueue *MessageQueue::thread_override = nullptr;

namespace {

int max_size_mb_setting() {
	if (!ProjectSettings::get_singleton()) {
		return MessageQueue::DEFAULT_MAX_SIZE_MB;
	}
	return int(int64_t(_GLOBAL_DEF(PropertyInfo(Variant::INT, "memory/limits/message_queue/max_size_mb", PROPERTY_HINT_RANGE, "1,512,1,or_greater"), MessageQueue::DEFAULT_MAX_SIZE_MB, true)));
}

} // namespace

MessageQueue::MessageQueue() :
		MessageQueue(max_size_mb_setting()) {}

MessageQueue::MessageQueue(int p_max_size_mb) :
		CallQueue(nullptr, uint32_t(MAX(p_max_size_mb, 1)) * 256, "Message queue out of memory. Try increasing 'memory/limits/message_queue/max_size_mb' in project settings.") {
	ERR_FAIL_COND_MSG(main_singleton != nullptr, "A MessageQueue singleton already exists.");
	main_singleton = this;
}

MessageQueue::~MessageQueue() {
	// A refused second queue leaves the registered one in place.
	if (main_singleton == this) {
		main_singleton = nullptr;
	}
}

void Callable::call_deferredp(const Variant **p_arguments, int p_argcount) const {
	CallQueue *queue = MessageQueue::get_singleton();
	ERR_FAIL_NULL_MSG(queue, "No message queue to defer the call to " + String(*this) + ".");
	queue->push_callablep(*this, p_arguments, p_argcount, true);
}
