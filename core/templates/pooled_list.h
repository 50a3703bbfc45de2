// PooledList: slots of a growable array handed out by 32-bit id; freed ids are
// recycled last-freed-first, so ids stay stable and small.
//
// Slots hold plain data: a new slot is not initialised and a freed slot is not
// destroyed. Invariant: used_size() + free ids = slots ever made. The list only
// grows. Not thread-safe.
#pragma once

#include "core/error_reporting/error_macros.h"
#include "core/templates/local_vector.h"

#include <limits>

template <typename T, typename U = uint32_t>
class PooledList {
	LocalVector<T, U> list;
	LocalVector<U, U> freelist;
	uint32_t _used_size = 0;

public:
	// The slot's address stays valid until the next request that grows the
	// list.
	// Null (after a report) when U cannot index another slot.
	T *request(U &r_id) {
		ERR_FAIL_COND_V(freelist.size() == 0 && list.size() == std::numeric_limits<U>::max(), nullptr);
		_used_size++;
		if (freelist.size()) {
			const U new_size = freelist.size() - 1;
			r_id = freelist[new_size];
			freelist.resize(new_size);
			return &list[r_id];
		}
		r_id = list.size();
		list.resize(r_id + 1);
		return &list[r_id];
	}

	void free(const U &p_id) {
		ERR_FAIL_UNSIGNED_INDEX(p_id, list.size());
		// With nothing in use every id is already on the free stack; pushing
		// it again would hand one slot to two owners later.
		ERR_FAIL_COND_MSG(!_used_size, "_used_size has become out of sync, have you double freed an item?");
		freelist.push_back(p_id);
		_used_size--;
	}

	_FORCE_INLINE_ const T &operator[](U p_index) const { return list[p_index]; }
	_FORCE_INLINE_ T &operator[](U p_index) { return list[p_index]; }

	// Slots currently handed out.
	uint32_t used_size() const { return _used_size; }
};
