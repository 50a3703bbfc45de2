// Array: ordering by the operator table and by callables (sort, binary
// search, extremes, lexicographic comparison).
#include "core/variant/array.h"

#include "core/templates/sort_array.h"
#include "core/variant/array_shared.h"
#include "core/variant/container_internal.h"

namespace container_internal {

bool variant_compare(Variant::Operator p_op, const Variant &p_a, const Variant &p_b, bool &r_valid) {
	Variant ret;
	r_valid = false;
	Variant::evaluate(p_op, p_a, p_b, ret, r_valid);
	if (!r_valid) {
		return false;
	}
	return ret.booleanize();
}

bool variant_less(const Variant &p_a, const Variant &p_b) {
	bool valid = false;
	return variant_compare(Variant::OP_LESS, p_a, p_b, valid);
}

} // namespace container_internal

namespace {

constexpr int MAX_RECURSION = 100;

struct CallableLess {
	Callable func;

	bool operator()(const Variant &p_l, const Variant &p_r) const {
		const Variant *args[2] = { &p_l, &p_r };
		Callable::CallError err;
		Variant res;
		func.callp(args, 2, res, err);
		ERR_FAIL_COND_V_MSG(err.error != Callable::CallError::CALL_OK, false, "Error calling compare method: " + Variant::get_callable_error_text(func, args, 2, err));
		return res.booleanize();
	}
};

struct VariantLess {
	_FORCE_INLINE_ bool operator()(const Variant &p_a, const Variant &p_b) const {
		return container_internal::variant_less(p_a, p_b);
	}
};

} // namespace

bool Array::operator<(const Array &p_array) const {
	if (_p == p_array._p) {
		return false; // An array is never less than itself.
	}
	// Element comparison may come back here through nested arrays; arrays
	// that contain themselves would otherwise recurse without end. Past the
	// limit the whole comparison unwinds at once with "not less".
	static thread_local int depth = 0;
	static thread_local bool unwinding = false;
	if (depth > MAX_RECURSION) {
		if (!unwinding) {
			ERR_PRINT("Max recursion reached");
			unwinding = true;
		}
		return false;
	}
	depth++;
	const int64_t a_len = _p->array.size();
	const int64_t b_len = p_array._p->array.size();
	const int64_t min_cmp = MIN(a_len, b_len);
	bool result = a_len < b_len;
	for (int64_t i = 0; i < min_cmp && !unwinding; i++) {
		const Variant &a = _p->array[i];
		const Variant &b = p_array._p->array[i];
		if (a < b) {
			result = true;
			break;
		} else if (unwinding) {
			break;
		} else if (b < a) {
			result = false;
			break;
		}
	}
	if (unwinding) {
		result = false;
	}
	depth--;
	if (depth == 0) {
		unwinding = false;
	}
	return result;
}

bool Array::operator<=(const Array &p_array) const {
	return !(p_array < *this);
}

bool Array::operator>(const Array &p_array) const {
	return p_array < *this;
}

bool Array::operator>=(const Array &p_array) const {
	return !(*this < p_array);
}

int Array::bsearch(const Variant &p_value, bool p_before) const {
	Variant value = p_value;
	ERR_FAIL_COND_V(!_p->typed.validate(value, "binary search"), -1);
	int64_t lo = 0;
	int64_t hi = _p->array.size();
	const Variant *elements = _p->array.ptr();
	while (lo < hi) {
		const int64_t mid = (lo + hi) / 2;
		if (p_before) {
			if (container_internal::variant_less(elements[mid], value)) {
				lo = mid + 1;
			} else {
				hi = mid;
			}
		} else {
			if (container_internal::variant_less(value, elements[mid])) {
				hi = mid;
			} else {
				lo = mid + 1;
			}
		}
	}
	return int(lo);
}

int Array::bsearch_custom(const Variant &p_value, const Callable &p_callable, bool p_before) const {
	Variant value = p_value;
	ERR_FAIL_COND_V(!_p->typed.validate(value, "custom binary search"), -1);
	CallableLess less;
	less.func = p_callable;
	// Read through a handle of its own: a comparison that replaces this
	// array's storage cannot free the buffer being searched.
	const Vector<Variant> elements = _p->array;
	int64_t lo = 0;
	int64_t hi = elements.size();
	while (lo < hi) {
		const int64_t mid = (lo + hi) / 2;
		if (p_before) {
			if (less(elements[mid], value)) {
				lo = mid + 1;
			} else {
				hi = mid;
			}
		} else {
			if (less(value, elements[mid])) {
				hi = mid;
			} else {
				lo = mid + 1;
			}
		}
	}
	return int(lo);
}

namespace {

Variant extreme(const Vector<Variant> &p_array, Variant::Operator p_op) {
	const int64_t n = p_array.size();
	if (n == 0) {
		return Variant();
	}
	int64_t best = 0;
	for (int64_t i = 1; i < n; i++) {
		bool valid = false;
		const bool better = container_internal::variant_compare(p_op, p_array[i], p_array[best], valid);
		if (!valid) {
			return Variant();
		}
		if (better) {
			best = i;
		}
	}
	return p_array[best];
}

} // namespace

Variant Array::min() const {
	return extreme(_p->array, Variant::OP_LESS);
}

Variant Array::max() const {
	return extreme(_p->array, Variant::OP_GREATER);
}

void Array::sort() {
	ERR_FAIL_COND_MSG(_p->read_only, "Array is in read-only state.");
	const int64_t n = _p->array.size();
	if (n < 2) {
		return;
	}
	SortArray<Variant, VariantLess> sorter;
	sorter.sort(_p->array.ptrw(), n);
}

void Array::sort_custom(const Callable &p_callable) {
	ERR_FAIL_COND_MSG(_p->read_only, "Array is in read-only state.");
	const int64_t n = _p->array.size();
	if (n < 2) {
		return;
	}
	// The comparisons run on a buffer of their own: a callable that changes
	// or replaces this array's storage meanwhile cannot free what is being
	// sorted. The sorted buffer then becomes the array's contents.
	Vector<Variant> work = _p->array;
	SortArray<Variant, CallableLess> sorter;
	sorter.compare.func = p_callable;
	sorter.sort(work.ptrw(), n);
	_p->array = work;
}
