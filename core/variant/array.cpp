#include "core/variant/array.h"

#include "core/templates/hashfuncs.h"
#include "core/templates/safe_refcount.h"
#include "core/templates/vector.h"
#include "core/variant/variant.h"

struct ArrayShared {
	SafeRefCount refcount;
	Vector<Variant> array;
	// Non-null once read-only: the scratch slot for writable access.
	Variant *read_only = nullptr;

	ArrayShared() { refcount.init(); }
	~ArrayShared() {
		if (read_only) {
			memdelete(read_only);
		}
	}
};

namespace {
constexpr int MAX_RECURSION = 100;
} // namespace

void Array::_ref(const Array &p_from) const {
	ArrayShared *from = p_from._p;
	if (from == _p) {
		return;
	}
	// Refused when the other record is being destroyed: keep our own.
	if (from == nullptr || !from->refcount.ref()) {
		return;
	}
	_unref();
	_p = from;
}

void Array::_unref() const {
	if (_p == nullptr) {
		return;
	}
	if (_p->refcount.unref()) {
		memdelete(_p);
	}
	_p = nullptr;
}

int Array::size() const {
	return int(_p->array.size());
}

bool Array::is_empty() const {
	return _p->array.is_empty();
}

void Array::clear() {
	ERR_FAIL_COND_MSG(_p->read_only, "Array is in read-only state.");
	_p->array.clear();
}

Error Array::resize(int p_new_size) {
	ERR_FAIL_COND_V_MSG(_p->read_only, ERR_LOCKED, "Array is in read-only state.");
	return _p->array.resize(p_new_size);
}

void Array::push_back(const Variant &p_value) {
	ERR_FAIL_COND_MSG(_p->read_only, "Array is in read-only state.");
	_p->array.push_back(p_value);
}

const Variant &Array::operator[](int p_idx) const {
	return _p->array[p_idx];
}

Variant &Array::operator[](int p_idx) {
	if (unlikely(_p->read_only)) {
		*_p->read_only = _p->array[p_idx];
		return *_p->read_only;
	}
	return _p->array.write[p_idx];
}

void Array::set(int p_idx, const Variant &p_value) {
	ERR_FAIL_COND_MSG(_p->read_only, "Array is in read-only state.");
	ERR_FAIL_INDEX(p_idx, size());
	_p->array.write[p_idx] = p_value;
}

const Variant &Array::get(int p_idx) const {
	return _p->array[p_idx];
}

bool Array::is_read_only() const {
	return _p->read_only != nullptr;
}

void Array::make_read_only() {
	if (_p->read_only == nullptr) {
		_p->read_only = memnew(Variant);
	}
}

const void *Array::id() const {
	return _p;
}

uint32_t Array::recursive_hash(int p_recursion_count) const {
	ERR_FAIL_COND_V_MSG(p_recursion_count > MAX_RECURSION, 0, "Max recursion reached");
	uint32_t h = hash_murmur3_word(Variant::ARRAY, HASH_MURMUR3_DEFAULT_SEED);
	p_recursion_count++;
	for (int64_t i = 0; i < _p->array.size(); i++) {
		h = hash_murmur3_word(_p->array[i].recursive_hash(p_recursion_count), h);
	}
	return hash_murmur3_finalize(h);
}

bool Array::recursive_equal(const Array &p_array, int p_recursion_count) const {
	if (_p == p_array._p) {
		return true;
	}
	const Vector<Variant> &a = _p->array;
	const Vector<Variant> &b = p_array._p->array;
	if (a.size() != b.size()) {
		return false;
	}
	// Too deep to tell: not equal, so unequal structures never pass as equal.
	ERR_FAIL_COND_V_MSG(p_recursion_count > MAX_RECURSION, false, "Max recursion reached");
	p_recursion_count++;
	for (int64_t i = 0; i < a.size(); i++) {
		if (!a[i].hash_compare(b[i], p_recursion_count, false)) {
			return false;
		}
	}
	return true;
}

Array &Array::operator=(const Array &p_array) {
	if (this != &p_array) {
		_ref(p_array);
	}
	return *this;
}

Array::Array() {
	_p = memnew(ArrayShared);
}

Array::Array(const Array &p_from) {
	_p = nullptr;
	if (p_from._p && p_from._p->refcount.ref()) {
		_p = p_from._p;
	} else {
		// The source is being destroyed: start empty rather than hold nothing.
		_p = memnew(ArrayShared);
	}
}

Array::~Array() {
	_unref();
}
