// RID allocators: one per object type of a server, handing out RIDs for
// elements stored by value in fixed-size chunks that never move, so an element
// pointer stays valid until that element is freed.
//
// Slots: each holds storage for one T followed by a 32-bit validator word:
//   0xFFFFFFFF          free (never handed out, or freed);
//   v | 0x80000000      allocated by allocate_rid, element not constructed yet;
//   v (bit 31 clear)    live; v is the validator of the one RID naming it.
// Validators are drawn from one process-wide counter and lie in
// 1 ... 0x7FFFFFFE, so an allocated slot's word never equals the free marker.
// The free list is a stack of slot indices chunked like the slots: entries
// alloc_count ... max_alloc - 1 are the free slots, the most recently freed is
// reused first (with a new validator, so old RIDs of the slot stop matching).
//
// Threads: with THREAD_SAFE false the owner calls from one thread at a time.
// With THREAD_SAFE true, allocation, free, owns and get_owned_list take the
// allocator's mutex (a leaf lock; element destructors run under it), while
// get_or_null and initialize_rid take no lock: the chunk pointer arrays are
// sized once at construction, a chunk is completely set up before max_alloc
// (release store, acquire load) covers it, and validator words are read and
// written whole. A RID is initialised before other threads look it up, and is
// not freed while another thread may still use its element.
//
// Costs: lookup is a bound test, a multiply-high division by the chunk size,
// two loads and one compare; make
// and free are O(1) amortised; get_owned_list and destruction walk every slot.
#pragma once

#include "core/error_reporting/error_macros.h"
#include "core/os/memory.h"
#include "core/os/mutex.h"
#include "core/string/ustring.h"
#include "core/templates/local_vector.h"
#include "core/templates/rid.h"
#include "core/templates/safe_refcount.h"

#include <atomic>
#include <typeinfo>

class RID_AllocBase {
	static SafeNumeric<uint64_t> base_id;

protected:
	static constexpr uint32_t FREE_VALIDATOR = 0xFFFFFFFF;
	static constexpr uint32_t UNINITIALIZED_BIT = 0x80000000;

	// Validators lie in 1 ... 0x7FFFFFFE: with 0x7FFFFFFF an allocated,
	// uninitialised slot (validator | bit 31) would read as free.
	static _FORCE_INLINE_ uint32_t _validator_of(uint64_t p_id) { return uint32_t(p_id % 0x7FFFFFFE) + 1; }

	// Division by a slot count fixed at construction without a divide
	// instruction: with p_magic = ceil(2^64 / d) for d >= 2, the high half of
	// p_magic * a is a / d for every 32-bit a. d == 1 has p_magic 0.
	static constexpr uint64_t _div_magic(uint32_t p_divisor) { return p_divisor < 2 ? 0 : UINT64_MAX / p_divisor + 1; }
	static _FORCE_INLINE_ uint32_t _div(uint32_t p_value, uint64_t p_magic) {
		return p_magic ? uint32_t((__uint128_t(p_magic) * p_value) >> 64) : p_value;
	}

	// Prints the leak line for p_count live slots of the named type.
	static void _report_leaks(uint32_t p_count, const char *p_type_name);
	// The element-limit message, naming the type when it is described.
	static String _limit_message(const char *p_description);

public:
	// Atomic; the first id drawn in the process is 2.
	static _FORCE_INLINE_ uint64_t _gen_id() { return base_id.increment(); }

	virtual ~RID_AllocBase() {}
};

template <typename T, bool THREAD_SAFE = false>
class RID_Alloc : public RID_AllocBase {
	struct Chunk {
		alignas(T) uint8_t data[sizeof(T)];
		uint32_t validator;
	};

	Chunk **chunks = nullptr;
	uint32_t **free_list_chunks = nullptr;
	uint32_t elements_in_chunk;
	uint64_t div_magic; // _div_magic(elements_in_chunk)
	std::atomic<uint32_t> max_alloc { 0 };
	uint32_t alloc_count = 0;
	uint32_t chunk_limit = 0;
	const char *description = nullptr;
	mutable Mutex mutex;

	static _FORCE_INLINE_ uint32_t _load(const uint32_t &p_word) {
		if constexpr (THREAD_SAFE) {
			return std::atomic_ref<const uint32_t>(p_word).load(std::memory_order_acquire);
		} else {
			return p_word;
		}
	}
	static _FORCE_INLINE_ void _store(uint32_t &p_word, uint32_t p_value) {
		if constexpr (THREAD_SAFE) {
			std::atomic_ref<uint32_t>(p_word).store(p_value, std::memory_order_release);
		} else {
			p_word = p_value;
		}
	}
	_FORCE_INLINE_ Chunk &_slot(uint32_t p_index) const {
		const uint32_t chunk = _div(p_index, div_magic);
		return chunks[chunk][p_index - chunk * elements_in_chunk];
	}
	_FORCE_INLINE_ uint32_t &_free_entry(uint32_t p_pos) const {
		const uint32_t chunk = _div(p_pos, div_magic);
		return free_list_chunks[chunk][p_pos - chunk * elements_in_chunk];
	}
	_FORCE_INLINE_ void _lock() const {
		if constexpr (THREAD_SAFE) {
			mutex.lock();
		}
	}
	_FORCE_INLINE_ void _unlock() const {
		if constexpr (THREAD_SAFE) {
			mutex.unlock();
		}
	}

	void _add_chunk() {
		const uint32_t chunk_count = alloc_count / elements_in_chunk;
		if constexpr (!THREAD_SAFE) {
			chunks = static_cast<Chunk **>(Memory::realloc_static(chunks, sizeof(Chunk *) * (chunk_count + 1)));
			free_list_chunks = static_cast<uint32_t **>(Memory::realloc_static(free_list_chunks, sizeof(uint32_t *) * (chunk_count + 1)));
			CRASH_COND_MSG(!chunks || !free_list_chunks, "Out of memory");
		}
		Chunk *chunk = static_cast<Chunk *>(Memory::alloc_static(sizeof(Chunk) * elements_in_chunk));
		uint32_t *free_list = static_cast<uint32_t *>(Memory::alloc_static(sizeof(uint32_t) * elements_in_chunk));
		CRASH_COND_MSG(!chunk || !free_list, "Out of memory");
		for (uint32_t i = 0; i < elements_in_chunk; i++) {
			chunk[i].validator = FREE_VALIDATOR;
			free_list[i] = alloc_count + i;
		}
		chunks[chunk_count] = chunk;
		free_list_chunks[chunk_count] = free_list;
		// Publishes the chunk to lock-free readers.
		max_alloc.store(max_alloc.load(std::memory_order_relaxed) + elements_in_chunk, std::memory_order_release);
	}

	RID _allocate_rid() {
		_lock();
		if (alloc_count == max_alloc.load(std::memory_order_relaxed)) {
			const uint32_t chunk_count = alloc_count / elements_in_chunk;
			// The second test keeps slot indices within 32 bits.
			if ((THREAD_SAFE && chunk_count == chunk_limit) || alloc_count > UINT32_MAX - elements_in_chunk) {
				_unlock();
				ERR_FAIL_V_MSG(RID(), _limit_message(description));
			}
			_add_chunk();
		}
		const uint32_t index = _free_entry(alloc_count);
		const uint32_t validator = _validator_of(_gen_id());
		_store(_slot(index).validator, validator | UNINITIALIZED_BIT);
		alloc_count++;
		_unlock();
		return RID::from_uint64((uint64_t(validator) << 32) | index);
	}

public:
	RID make_rid() {
		RID rid = _allocate_rid();
		initialize_rid(rid);
		return rid;
	}
	RID make_rid(const T &p_value) {
		RID rid = _allocate_rid();
		initialize_rid(rid, p_value);
		return rid;
	}
	// Reserves a slot without constructing its element; initialize_rid later.
	RID allocate_rid() {
		return _allocate_rid();
	}

	// Null for the null RID, a free slot or a stale or foreign RID; a reserved
	// slot that was never initialised is reported. p_initialize serves
	// initialize_rid only.
	_FORCE_INLINE_ T *get_or_null(const RID &p_rid, bool p_initialize = false) {
		if (p_rid == RID()) {
			return nullptr;
		}
		const uint64_t id = p_rid.get_id();
		const uint32_t idx = uint32_t(id & 0xFFFFFFFF);
		if (unlikely(idx >= max_alloc.load(std::memory_order_acquire))) {
			return nullptr;
		}
		const uint32_t validator = uint32_t(id >> 32);
		Chunk &c = _slot(idx);
		const uint32_t word = _load(c.validator);
		if (unlikely(p_initialize)) {
			if (unlikely(!(word & UNINITIALIZED_BIT))) {
				ERR_FAIL_V_MSG(nullptr, "Initializing already initialized RID");
			}
			// A free slot must not be brought to life by a made-up id whose
			// validator equals the free marker without bit 31.
			if (unlikely(word == FREE_VALIDATOR || (word & ~UNINITIALIZED_BIT) != validator)) {
				ERR_FAIL_V_MSG(nullptr, "Attempting to initialize the wrong RID");
			}
			_store(c.validator, word & ~UNINITIALIZED_BIT);
		} else if (unlikely(word != validator || (word & UNINITIALIZED_BIT))) {
			// Issued validators never have bit 31 set: an id that does would
			// match a free or reserved slot's word.
			if ((word & UNINITIALIZED_BIT) && word != FREE_VALIDATOR) {
				ERR_FAIL_V_MSG(nullptr, "Attempting to use an uninitialized RID");
			}
			return nullptr;
		}
		return reinterpret_cast<T *>(c.data);
	}

	void initialize_rid(RID p_rid) {
		T *mem = get_or_null(p_rid, true);
		ERR_FAIL_NULL(mem);
		memnew_placement(mem, T);
	}
	void initialize_rid(RID p_rid, const T &p_value) {
		T *mem = get_or_null(p_rid, true);
		ERR_FAIL_NULL(mem);
		memnew_placement(mem, T(p_value));
	}

	// True for live slots and for reserved ones not initialised yet.
	bool owns(const RID &p_rid) const {
		_lock();
		const uint64_t id = p_rid.get_id();
		const uint32_t idx = uint32_t(id & 0xFFFFFFFF);
		bool owned = false;
		if (idx < max_alloc.load(std::memory_order_relaxed)) {
			const uint32_t word = _load(_slot(idx).validator);
			owned = word != FREE_VALIDATOR && (word & ~UNINITIALIZED_BIT) == uint32_t(id >> 32);
		}
		_unlock();
		return owned;
	}

	void free(const RID &p_rid) {
		_lock();
		const uint64_t id = p_rid.get_id();
		const uint32_t idx = uint32_t(id & 0xFFFFFFFF);
		if (unlikely(idx >= max_alloc.load(std::memory_order_relaxed))) {
			_unlock();
			ERR_FAIL();
		}
		Chunk &c = _slot(idx);
		const uint32_t word = _load(c.validator);
		if (unlikely(word & UNINITIALIZED_BIT)) {
			_unlock();
			ERR_FAIL_MSG("Attempted to free an uninitialized or invalid RID");
		}
		if (unlikely(word != uint32_t(id >> 32))) {
			_unlock();
			ERR_FAIL();
		}
		if constexpr (!std::is_trivially_destructible_v<T>) {
			reinterpret_cast<T *>(c.data)->~T();
		}
		_store(c.validator, FREE_VALIDATOR);
		alloc_count--;
		_free_entry(alloc_count) = idx;
		_unlock();
	}

	// The RIDs of every slot that is live or reserved, in slot order; a
	// reserved slot is listed with the RID that was handed out for it.
	LocalVector<RID> get_owned_list() const {
		LocalVector<RID> owned;
		_lock();
		const uint32_t max = max_alloc.load(std::memory_order_relaxed);
		for (uint32_t i = 0; i < max; i++) {
			const uint32_t word = _load(_slot(i).validator);
			if (word != FREE_VALIDATOR) {
				owned.push_back(RID::from_uint64((uint64_t(word & ~UNINITIALIZED_BIT) << 32) | i));
			}
		}
		_unlock();
		return owned;
	}

	void set_description(const char *p_description) { description = p_description; }

	// p_target_chunk_byte_size sets the slots per chunk (target / sizeof(T), at
	// least 1). p_maximum_number_of_elements bounds the thread-safe form, whose
	// chunk pointer arrays are allocated once here and never move.
	RID_Alloc(uint32_t p_target_chunk_byte_size = 65536, uint32_t p_maximum_number_of_elements = 262144) {
		elements_in_chunk = MAX<uint32_t>(uint32_t(p_target_chunk_byte_size / sizeof(T)), 1);
		div_magic = _div_magic(elements_in_chunk);
		if constexpr (THREAD_SAFE) {
			chunk_limit = p_maximum_number_of_elements / elements_in_chunk + 1;
			chunks = static_cast<Chunk **>(Memory::alloc_static(sizeof(Chunk *) * chunk_limit));
			free_list_chunks = static_cast<uint32_t **>(Memory::alloc_static(sizeof(uint32_t *) * chunk_limit));
			CRASH_COND_MSG(!chunks || !free_list_chunks, "Out of memory");
		}
	}

	~RID_Alloc() override {
		const uint32_t max = max_alloc.load(std::memory_order_relaxed);
		if (alloc_count) {
			_report_leaks(alloc_count, description ? description : typeid(T).name());
			if constexpr (!std::is_trivially_destructible_v<T>) {
				for (uint32_t i = 0; i < max; i++) {
					Chunk &c = _slot(i);
					if (!(c.validator & UNINITIALIZED_BIT)) {
						reinterpret_cast<T *>(c.data)->~T();
					}
				}
			}
		}
		const uint32_t chunk_count = max / elements_in_chunk;
		for (uint32_t i = 0; i < chunk_count; i++) {
			Memory::free_static(chunks[i]);
			Memory::free_static(free_list_chunks[i]);
		}
		if (chunks) {
			Memory::free_static(chunks);
		}
		if (free_list_chunks) {
			Memory::free_static(free_list_chunks);
		}
	}

	RID_Alloc(const RID_Alloc &) = delete;
	RID_Alloc &operator=(const RID_Alloc &) = delete;
};

// Elements are pointers to objects the owner creates and deletes itself;
// freeing a RID does not delete its object.
template <typename T, bool THREAD_SAFE = false>
class RID_PtrOwner {
	RID_Alloc<T *, THREAD_SAFE> alloc;

public:
	_FORCE_INLINE_ RID make_rid(T *p_ptr) { return alloc.make_rid(p_ptr); }
	_FORCE_INLINE_ RID allocate_rid() { return alloc.allocate_rid(); }
	_FORCE_INLINE_ void initialize_rid(RID p_rid, T *p_ptr) { alloc.initialize_rid(p_rid, p_ptr); }
	// The stored pointer, or null when the RID is not live.
	_FORCE_INLINE_ T *get_or_null(const RID &p_rid) {
		T **ptr = alloc.get_or_null(p_rid);
		return ptr ? *ptr : nullptr;
	}
	void replace(const RID &p_rid, T *p_new_ptr) {
		T **ptr = alloc.get_or_null(p_rid);
		ERR_FAIL_NULL(ptr);
		*ptr = p_new_ptr;
	}
	_FORCE_INLINE_ bool owns(const RID &p_rid) const { return alloc.owns(p_rid); }
	_FORCE_INLINE_ void free(const RID &p_rid) { alloc.free(p_rid); }
	_FORCE_INLINE_ LocalVector<RID> get_owned_list() const { return alloc.get_owned_list(); }
	_FORCE_INLINE_ void set_description(const char *p_description) { alloc.set_description(p_description); }

	RID_PtrOwner(uint32_t p_target_chunk_byte_size = 65536, uint32_t p_maximum_number_of_elements = 262144) :
		alloc(p_target_chunk_byte_size, p_maximum_number_of_elements) {}
};

// Elements stored by value.
template <typename T, bool THREAD_SAFE = false>
class RID_Owner {
	RID_Alloc<T, THREAD_SAFE> alloc;

public:
	_FORCE_INLINE_ RID make_rid() { return alloc.make_rid(); }
	_FORCE_INLINE_ RID make_rid(const T &p_value) { return alloc.make_rid(p_value); }
	_FORCE_INLINE_ RID allocate_rid() { return alloc.allocate_rid(); }
	_FORCE_INLINE_ void initialize_rid(RID p_rid) { alloc.initialize_rid(p_rid); }
	_FORCE_INLINE_ void initialize_rid(RID p_rid, const T &p_value) { alloc.initialize_rid(p_rid, p_value); }
	_FORCE_INLINE_ T *get_or_null(const RID &p_rid, bool p_initialize = false) { return alloc.get_or_null(p_rid, p_initialize); }
	_FORCE_INLINE_ bool owns(const RID &p_rid) const { return alloc.owns(p_rid); }
	_FORCE_INLINE_ void free(const RID &p_rid) { alloc.free(p_rid); }
	_FORCE_INLINE_ LocalVector<RID> get_owned_list() const { return alloc.get_owned_list(); }
	_FORCE_INLINE_ void set_description(const char *p_description) { alloc.set_description(p_description); }

	RID_Owner(uint32_t p_target_chunk_byte_size = 65536, uint32_t p_maximum_number_of_elements = 262144) :
		alloc(p_target_chunk_byte_size, p_maximum_number_of_elements) {}
};
