// The engine's one sorting and selection engine: introsort (`sort`) and
// introselect (`nth_element`) over a plain array, in place.
//
// `SortArray<T, C>` holds only its comparator `compare`, which callers may set
// up (key tables, axes, callables) before calling one operation. compare(a, b)
// is true when a must come strictly before b. Nothing is allocated and no state
// survives a call; the array belongs to the caller for the call's duration.
//
// Invariants and costs: quicksort with a median-of-three pivot that leaves
// ranges of 16 or fewer elements to one final insertion pass; a depth budget of
// 2 x floor(log2 n) after which a range is heap-sorted, so the worst case is
// O(n log n) and the recursion (on the upper part only) is bounded by the
// budget. The pivot is compared where it lies, never copied, never compared
// with itself.
//
// A comparator that contradicts itself is reported ("bad comparison function;
// sorting will be broken", non-fatal) where a scan would otherwise run off the
// range; the call still returns with every element present exactly once and
// nothing read or written outside [0, length) for `sort`.
//
// Exchanges and the element held by the heap and insertion steps use moves, so
// reference-counted handles are not counted up and down.
#pragma once

#include "core/error_reporting/error_macros.h"
#include "core/typedefs.h"

#include <utility>

template <typename T>
struct _DefaultComparator {
	_FORCE_INLINE_ bool operator()(const T &a, const T &b) const { return a < b; }
};

#define SORT_ARRAY_BAD_COMPARE() ERR_PRINT("bad comparison function; sorting will be broken")

template <typename T, typename Comparator = _DefaultComparator<T>>
class SortArray {
	enum {
		INTROSORT_THRESHOLD = 16
	};

public:
	Comparator compare;

	// Index of the median of array[first], array[mid], array[last - 1], with at
	// most three comparisons made in a fixed order.
	inline int64_t median_of_3_index(int64_t p_first, int64_t p_last, const T *p_array) const {
		const int64_t mid = p_first + (p_last - p_first) / 2;
		const T &a = p_array[p_first];
		const T &b = p_array[mid];
		const T &c = p_array[p_last - 1];
		if (compare(a, b)) {
			if (compare(b, c)) {
				return mid;
			} else if (compare(a, c)) {
				return p_last - 1;
			} else {
				return p_first;
			}
		} else if (compare(a, c)) {
			return p_first;
		} else if (compare(b, c)) {
			return p_last - 1;
		} else {
			return mid;
		}
	}

	// floor(log2 n) for n >= 1.
	static inline int64_t bitlog(int64_t p_n) {
		int64_t k = 0;
		for (; p_n != 1; p_n >>= 1) {
			++k;
		}
		return k;
	}

	// --- Heap steps (max-heap in comparator order over [first, first + len)) ---

	inline void push_heap(int64_t p_first, int64_t p_hole_idx, int64_t p_top_index, T p_value, T *p_array) const {
		int64_t parent = (p_hole_idx - 1) / 2;
		while (p_hole_idx > p_top_index && compare(p_array[p_first + parent], p_value)) {
			p_array[p_first + p_hole_idx] = std::move(p_array[p_first + parent]);
			p_hole_idx = parent;
			parent = (p_hole_idx - 1) / 2;
		}
		p_array[p_first + p_hole_idx] = std::move(p_value);
	}

	inline void adjust_heap(int64_t p_first, int64_t p_hole_idx, int64_t p_len, T p_value, T *p_array) const {
		const int64_t top_index = p_hole_idx;
		int64_t child = 2 * p_hole_idx + 2;
		while (child < p_len) {
			// On ties the right child is taken.
			if (compare(p_array[p_first + child], p_array[p_first + (child - 1)])) {
				child--;
			}
			p_array[p_first + p_hole_idx] = std::move(p_array[p_first + child]);
			p_hole_idx = child;
			child = 2 * child + 2;
		}
		if (child == p_len) {
			p_array[p_first + p_hole_idx] = std::move(p_array[p_first + (child - 1)]);
			p_hole_idx = child - 1;
		}
		push_heap(p_first, p_hole_idx, top_index, std::move(p_value), p_array);
	}

	inline void make_heap(int64_t p_first, int64_t p_last, T *p_array) const {
		const int64_t len = p_last - p_first;
		if (len < 2) {
			return;
		}
		int64_t parent = (len - 2) / 2;
		while (true) {
			adjust_heap(p_first, parent, len, p_array[p_first + parent], p_array);
			if (parent == 0) {
				return;
			}
			parent--;
		}
	}

	inline void sort_heap(int64_t p_first, int64_t p_last, T *p_array) const {
		while (p_last - p_first > 1) {
			p_last--;
			T value = std::move(p_array[p_last]);
			p_array[p_last] = std::move(p_array[p_first]);
			adjust_heap(p_first, 0, p_last - p_first, std::move(value), p_array);
		}
	}

	// Pushes every element of [middle, last) that comes before the heap's top
	// into the heap over [first, middle), keeping the heap's size.
	inline void heap_select_loop(int64_t p_first, int64_t p_last, int64_t p_middle, T *p_array) const {
		for (int64_t i = p_middle; i < p_last; i++) {
			if (compare(p_array[i], p_array[p_first])) {
				T value = std::move(p_array[i]);
				p_array[i] = std::move(p_array[p_first]);
				adjust_heap(p_first, 0, p_middle - p_first, std::move(value), p_array);
			}
		}
	}

	inline void partial_sort(int64_t p_first, int64_t p_last, int64_t p_middle, T *p_array) const {
		make_heap(p_first, p_middle, p_array);
		heap_select_loop(p_first, p_last, p_middle, p_array);
		sort_heap(p_first, p_middle, p_array);
	}

	inline void heap_select(int64_t p_first, int64_t p_last, int64_t p_middle, T *p_array) const {
		make_heap(p_first, p_middle, p_array);
		heap_select_loop(p_first, p_last, p_middle, p_array);
	}

	// --- Partition ---------------------------------------------------------

	// Hoare partition of [first, last) around the element at p_pivot. The pivot
	// is tracked as it is exchanged; the scans stop at its starting index, so
	// they never compare it with itself. Returns the cut.
	inline int64_t partitioner(int64_t p_first, int64_t p_last, int64_t p_pivot, T *p_array) const {
		const int64_t unmodified_first = p_first;
		const int64_t unmodified_last = p_last;
		int64_t pivot_at = p_pivot;

		while (true) {
			while (p_first != p_pivot && compare(p_array[p_first], p_array[pivot_at])) {
				if (p_first == unmodified_last - 1) {
					SORT_ARRAY_BAD_COMPARE();
					break;
				}
				p_first++;
			}
			p_last--;
			while (p_last != p_pivot && compare(p_array[pivot_at], p_array[p_last])) {
				if (p_last == unmodified_first) {
					SORT_ARRAY_BAD_COMPARE();
					break;
				}
				p_last--;
			}

			if (!(p_first < p_last)) {
				return p_first;
			}

			if (pivot_at == p_first) {
				pivot_at = p_last;
			} else if (pivot_at == p_last) {
				pivot_at = p_first;
			}
			std::swap(p_array[p_first], p_array[p_last]);
			p_first++;
		}
	}

	// --- Quick phases ------------------------------------------------------

	inline void introsort(int64_t p_first, int64_t p_last, T *p_array, int64_t p_max_depth) const {
		while (p_last - p_first > INTROSORT_THRESHOLD) {
			if (p_max_depth == 0) {
				partial_sort(p_first, p_last, p_last, p_array);
				return;
			}
			p_max_depth--;
			const int64_t cut = partitioner(p_first, p_last, median_of_3_index(p_first, p_last, p_array), p_array);
			introsort(cut, p_last, p_array, p_max_depth);
			p_last = cut;
		}
	}

	inline void introselect(int64_t p_first, int64_t p_nth, int64_t p_last, T *p_array, int64_t p_max_depth) const {
		while (p_last - p_first > 3) {
			if (p_max_depth == 0) {
				heap_select(p_first, p_last, p_nth + 1, p_array);
				std::swap(p_array[p_first], p_array[p_nth]);
				return;
			}
			p_max_depth--;
			const int64_t cut = partitioner(p_first, p_last, median_of_3_index(p_first, p_last, p_array), p_array);
			if (cut <= p_nth) {
				p_first = cut;
			} else {
				p_last = cut;
			}
		}
		insertion_sort(p_first, p_last, p_array);
	}

	// --- Insertion steps ---------------------------------------------------

	// Shifts greater elements up until p_value fits. Relies on a smaller element
	// standing before the position; index 0 is the hard stop.
	inline void unguarded_linear_insert(int64_t p_last, T p_value, T *p_array) const {
		int64_t next = p_last - 1;
		while (compare(p_value, p_array[next])) {
			if (next == 0) {
				SORT_ARRAY_BAD_COMPARE();
				break;
			}
			p_array[p_last] = std::move(p_array[next]);
			p_last = next;
			next--;
		}
		p_array[p_last] = std::move(p_value);
	}

	inline void linear_insert(int64_t p_first, int64_t p_last, T *p_array) const {
		T value = std::move(p_array[p_last]);
		if (compare(value, p_array[p_first])) {
			for (int64_t i = p_last; i > p_first; i--) {
				p_array[i] = std::move(p_array[i - 1]);
			}
			p_array[p_first] = std::move(value);
		} else {
			unguarded_linear_insert(p_last, std::move(value), p_array);
		}
	}

	inline void insertion_sort(int64_t p_first, int64_t p_last, T *p_array) const {
		if (p_first == p_last) {
			return;
		}
		for (int64_t i = p_first + 1; i != p_last; i++) {
			linear_insert(p_first, i, p_array);
		}
	}

	inline void final_insertion_sort(int64_t p_first, int64_t p_last, T *p_array) const {
		if (p_last - p_first > INTROSORT_THRESHOLD) {
			insertion_sort(p_first, p_first + INTROSORT_THRESHOLD, p_array);
			for (int64_t i = p_first + INTROSORT_THRESHOLD; i < p_last; i++) {
				unguarded_linear_insert(i, std::move(p_array[i]), p_array);
			}
		} else {
			insertion_sort(p_first, p_last, p_array);
		}
	}

	// --- Entry points ------------------------------------------------------

	// Sorts p_array[0, p_len) in comparator order. Not stable.
	inline void sort(T *p_array, int64_t p_len) const {
		if (p_len <= 0) {
			return;
		}
		introsort(0, p_len, p_array, bitlog(p_len) * 2);
		final_insertion_sort(0, p_len, p_array);
	}

	// Puts at p_nth the element a full sort would put there, with nothing after
	// it before p_nth and nothing before it after p_nth.
	inline void nth_element(int64_t p_first, int64_t p_last, int64_t p_nth, T *p_array) const {
		if (p_first == p_last || p_nth == p_last) {
			return;
		}
		introselect(p_first, p_nth, p_last, p_array, bitlog(p_last - p_first) * 2);
	}
};

#undef SORT_ARRAY_BAD_COMPARE
