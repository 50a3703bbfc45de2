// BinSortedArray: elements grouped by a small integer bin in one dense
// PagedArray; each bin's elements form one contiguous run, so an element
// changes bin or leaves with one swap per bin boundary crossed, never a sort.
//
// Layout (L = highest bin): bins run from L at the front to 0 at the back.
// Bin L holds indices 0 ... bin_limits[L]; bin b < L holds bin_limits[b + 1] + 1
// ... bin_limits[b] (empty when the two are equal); bin_limits[0] is the last
// index (0 while empty). There is always one bin; the highest is never empty
// while elements exist (it is dropped when its last element leaves); bins in
// between may be empty. Bins above MAX_BIN are refused: a move creates every
// bin up to its target.
//
// Elements move: after every placement _update_idx tells the subclass the
// element's new index so owners can keep back-references. The owner attaches
// a page pool before use. Not thread-safe.
#pragma once

#include "core/error_reporting/error_macros.h"
#include "core/templates/local_vector.h"
#include "core/templates/paged_array.h"

template <typename T>
class BinSortedArray {
	PagedArray<T> array;
	LocalVector<uint64_t> bin_limits;

	void _swap(uint64_t p_a, uint64_t p_b) {
		SWAP(array[p_a], array[p_b]);
		_update_idx(array[p_a], p_a);
		_update_idx(array[p_b], p_b);
	}

protected:
	// Called after an element is placed at an index.
	virtual void _update_idx(T &r_element, uint64_t p_idx) {}

public:
	static constexpr uint64_t MAX_BIN = 0xFFFF;

	// Appends the element and moves it into p_bin; returns its index, or all
	// ones when it was refused.
	uint64_t insert(const T &p_element, uint64_t p_bin) {
		ERR_FAIL_COND_V(p_bin > MAX_BIN, UINT64_MAX);
		if (!array.push_back(p_element)) {
			return UINT64_MAX;
		}
		uint64_t idx = array.size() - 1;
		_update_idx(array[idx], idx);
		bin_limits[0] = idx;
		if (p_bin != 0) {
			idx = move(idx, p_bin);
		}
		return idx;
	}

	// Returns the element's new index, or all ones after a report.
	uint64_t move(uint64_t p_idx, uint64_t p_bin) {
		ERR_FAIL_UNSIGNED_INDEX_V(p_idx, array.size(), UINT64_MAX);
		ERR_FAIL_COND_V(p_bin > MAX_BIN, UINT64_MAX);

		uint64_t current_bin = bin_limits.size() - 1;
		while (p_idx > bin_limits[uint32_t(current_bin)]) {
			current_bin--;
		}
		if (p_bin == current_bin) {
			return p_idx;
		}

		uint64_t current_idx = p_idx;
		while (p_bin > current_bin) {
			uint64_t swap_idx = 0;
			if (current_bin == bin_limits.size() - 1) {
				bin_limits.push_back(0);
			} else {
				bin_limits[uint32_t(current_bin + 1)]++;
				swap_idx = bin_limits[uint32_t(current_bin + 1)];
			}
			if (current_idx != swap_idx) {
				_swap(current_idx, swap_idx);
			}
			current_idx = swap_idx;
			current_bin++;
		}
		while (p_bin < current_bin) {
			const uint64_t swap_idx = bin_limits[uint32_t(current_bin)];
			if (current_idx != swap_idx) {
				_swap(current_idx, swap_idx);
			}
			if (current_bin == bin_limits.size() - 1 && bin_limits[uint32_t(current_bin)] == 0) {
				bin_limits.resize(bin_limits.size() - 1);
			} else {
				bin_limits[uint32_t(current_bin)]--;
			}
			current_idx = swap_idx;
			current_bin--;
		}
		return current_idx;
	}

	void remove_at(uint64_t p_idx) {
		ERR_FAIL_UNSIGNED_INDEX(p_idx, array.size());
		const uint64_t new_idx = move(p_idx, 0);
		const uint64_t last = array.size() - 1;
		if (new_idx != last) {
			_swap(new_idx, last);
		}
		if (bin_limits[0] > 0) {
			bin_limits[0]--;
		}
		array.pop_back();
	}

	uint64_t get_bin_count() const { return bin_limits.size(); }

	uint64_t get_bin_start(uint64_t p_bin) const {
		ERR_FAIL_COND_V(p_bin >= get_bin_count(), ~0U);
		if (p_bin == bin_limits.size() - 1) {
			return 0;
		}
		return bin_limits[uint32_t(p_bin + 1)] + 1;
	}

	uint64_t get_bin_size(uint64_t p_bin) const {
		ERR_FAIL_COND_V(p_bin >= get_bin_count(), 0);
		// bin_limits[0] is 0 both with one element and with none.
		if (array.size() == 0) {
			return 0;
		}
		if (p_bin == bin_limits.size() - 1) {
			return bin_limits[uint32_t(p_bin)] + 1;
		}
		return bin_limits[uint32_t(p_bin)] - bin_limits[uint32_t(p_bin + 1)];
	}

	_FORCE_INLINE_ const T &operator[](uint64_t p_index) const { return array[p_index]; }
	_FORCE_INLINE_ T &operator[](uint64_t p_index) { return array[p_index]; }
	_FORCE_INLINE_ uint64_t size() const { return array.size(); }

	void set_page_pool(PagedArrayPool<T> *p_page_pool) { array.set_page_pool(p_page_pool); }

	void reset() {
		array.reset();
		bin_limits.clear();
		bin_limits.push_back(0);
	}

	BinSortedArray() { bin_limits.push_back(0); }
	virtual ~BinSortedArray() { reset(); }

	BinSortedArray(const BinSortedArray &) = delete;
	BinSortedArray &operator=(const BinSortedArray &) = delete;
};
