// Array: record, sharing, typing, element access, insertion and removal,
// search, shuffling, assignment and copies. Ordering: array_order.cpp.
#include "core/variant/array.h"

#include "core/math/math_funcs.h"
#include "core/object/class_db.h"
#include "core/templates/hashfuncs.h"
#include "core/templates/safe_refcount.h"
#include "core/templates/vector.h"
#include "core/variant/array_shared.h"
#include "core/variant/container_internal.h"
#include "core/variant/container_type_validate.h"
#include "core/variant/dictionary.h"
#include "core/variant/variant.h"
#include "core/io/resource.h"

namespace {

constexpr int MAX_RECURSION = 100;

// Array[type] name used by the assignment messages.
String type_name(uint32_t p_type) {
	return container_internal::type_name(Variant::Type(p_type));
}

// Typing compatibility of assign and append_array: values typed by p_source
// need no check in a container typed by p_dest.
bool source_compatible(const ContainerTypeValidator &p_dest, const ContainerTypeValidator &p_source) {
	return p_dest.accepts_type_of(p_source);
}

// Calls p_callable with p_argc arguments; false (with r_error filled) when the
// call failed.
bool call_with(const Callable &p_callable, const Variant **p_args, int p_argc, Variant &r_ret, Callable::CallError &r_error) {
	r_error = Callable::CallError();
	p_callable.callp(p_args, p_argc, r_ret, r_error);
	return r_error.error == Callable::CallError::CALL_OK;
}


} // namespace

// --- Record sharing -----------------------------------------------------------

void Array::_ref(const Array &p_from) const {
	ArrayShared *_fp = p_from._p;
	ERR_FAIL_NULL(_fp);
	if (_fp == _p) {
		return;
	}
	const bool success = _fp->refcount.ref();
	ERR_FAIL_COND(!success);
	_unref();
	_p = _fp;
}

void Array::_unref() const {
	if (_p == nullptr) {
		return;
	}
	if (_p->refcount.unref()) {
		if (_p->read_only) {
			memdelete(_p->read_only);
		}
		memdelete(_p);
	}
	_p = nullptr;
}

Array &Array::operator=(const Array &p_array) {
	if (this == &p_array) {
		return *this;
	}
	_ref(p_array);
	return *this;
}

Array::Array(const Array &p_from) {
	_ref(p_from);
	if (_p == nullptr) {
		// A refused copy still leaves a usable (empty) array behind.
		_p = memnew(ArrayShared);
	}
}

Array::Array(std::initializer_list<Variant> p_init) {
	_p = memnew(ArrayShared);
	_p->array = Vector<Variant>(p_init);
}

Array::Array(const Array &p_from, uint32_t p_type, const StringName &p_class_name, const Variant &p_script) {
	_p = memnew(ArrayShared);
	set_typed(p_type, p_class_name, p_script);
	assign(p_from);
}

Array::Array() {
	_p = memnew(ArrayShared);
}

Array::~Array() {
	_unref();
}

const void *Array::id() const {
	return _p;
}

Array Array::new_read_only() {
	Array array;
	array.make_read_only();
	return array;
}

void Array::make_read_only() {
	if (_p->read_only == nullptr) {
		_p->read_only = memnew(Variant);
	}
}

bool Array::is_read_only() const {
	return _p->read_only != nullptr;
}

// --- Iteration and access -----------------------------------------------------

Variant &Array::Iterator::operator*() const {
	if (unlikely(read_only)) {
		*read_only = *element_ptr;
		return *read_only;
	}
	return *element_ptr;
}

Variant *Array::Iterator::operator->() const {
	return &**this;
}

Array::Iterator Array::begin() {
	return Iterator(_p->array.ptrw(), _p->read_only);
}

Array::Iterator Array::end() {
	return Iterator(_p->array.ptrw() + _p->array.size(), _p->read_only);
}

Array::ConstIterator Array::begin() const {
	return ConstIterator(_p->array.ptr());
}

Array::ConstIterator Array::end() const {
	return ConstIterator(_p->array.ptr() + _p->array.size());
}

Array::Iterator Array::ptrw() {
	return begin();
}

Array::Iterator Array::ptrw_end() {
	return end();
}

Array::ReadSpan Array::span() const {
	ReadSpan s;
	s.ptr = _p->array.ptr();
	s.len = _p->array.size();
	return s;
}

const Variant &Array::operator[](int p_idx) const {
	return _p->array[p_idx];
}

const Variant &Array::get(int p_idx) const {
	return _p->array[p_idx];
}

Variant &Array::operator[](int p_idx) {
	if (unlikely(_p->read_only)) {
		*_p->read_only = _p->array[p_idx];
		return *_p->read_only;
	}
	(void)_p->array.get(p_idx); // Out of range is fatal, as a read would be.
	return _p->array.ptrw()[p_idx];
}

void Array::set(int p_idx, const Variant &p_value) {
	ERR_FAIL_COND_MSG(_p->read_only, "Array is in read-only state.");
	Variant value = p_value;
	ERR_FAIL_COND(!_p->typed.validate(value, "set"));
	(void)_p->array.get(p_idx); // Out of range is fatal, as a read would be.
	_p->array.ptrw()[p_idx] = std::move(value);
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

Error Array::reserve(int p_new_capacity) {
	ERR_FAIL_COND_V_MSG(_p->read_only, ERR_LOCKED, "Array is in read-only state.");
	const int p_size = p_new_capacity;
	ERR_FAIL_COND_V(p_size < 0, ERR_INVALID_PARAMETER);
	return _p->array.reserve(p_size);
}

Error Array::resize(int p_new_size) {
	ERR_FAIL_COND_V_MSG(_p->read_only, ERR_LOCKED, "Array is in read-only state.");
	const Variant::Type element_type = _p->typed.type;
	const int old_size = int(_p->array.size());
	const Error err = _p->array.resize_initialized(p_new_size);
	if (err != OK) {
		return err;
	}
	if (element_type != Variant::NIL && element_type != Variant::OBJECT && p_new_size > old_size) {
		const Variant def = ContainerTypeValidator::default_of(element_type);
		Variant *w = _p->array.ptrw();
		for (int i = old_size; i < p_new_size; i++) {
			w[i] = def;
		}
	}
	return OK;
}

Variant Array::front() const {
	ERR_FAIL_COND_V_MSG(_p->array.is_empty(), Variant(), "Can't take value from empty array.");
	return _p->array[0];
}

Variant Array::back() const {
	ERR_FAIL_COND_V_MSG(_p->array.is_empty(), Variant(), "Can't take value from empty array.");
	return _p->array[_p->array.size() - 1];
}

Variant Array::pick_random() const {
	ERR_FAIL_COND_V_MSG(_p->array.is_empty(), Variant(), "Can't take value from empty array.");
	return _p->array[int64_t(Math::rand()) % _p->array.size()];
}

// --- Comparison and hashing ---------------------------------------------------

bool Array::recursive_equal(const Array &p_array, int p_recursion_count) const {
	const Vector<Variant> &a1 = _p->array;
	const Vector<Variant> &a2 = p_array._p->array;
	if (_p == p_array._p) {
		return true;
	}
	const int64_t size = a1.size();
	if (size != a2.size()) {
		return false;
	}
	// Past the limit nothing deeper can be compared; answering "equal" there
	// would make unequal deep structures compare equal, so the answer is
	// "unequal" (a cyclic structure is never equal to a different record).
	if (p_recursion_count > MAX_RECURSION) {
		ERR_PRINT("Max recursion reached");
		return false;
	}
	p_recursion_count++;
	for (int64_t i = 0; i < size; i++) {
		if (!a1[i].hash_compare(a2[i], p_recursion_count, false)) {
			return false;
		}
	}
	return true;
}

bool Array::operator==(const Array &p_array) const {
	return recursive_equal(p_array, 0);
}

bool Array::operator!=(const Array &p_array) const {
	return !recursive_equal(p_array, 0);
}


uint32_t Array::recursive_hash(int p_recursion_count) const {
	if (p_recursion_count > MAX_RECURSION) {
		ERR_PRINT("Max recursion reached");
		return 0;
	}
	uint32_t h = hash_murmur3_word(uint32_t(Variant::ARRAY), HASH_MURMUR3_DEFAULT_SEED);
	p_recursion_count++;
	for (int64_t i = 0; i < _p->array.size(); i++) {
		h = hash_murmur3_word(_p->array[i].recursive_hash(p_recursion_count), h);
	}
	return hash_murmur3_finalize(h);
}

uint32_t Array::hash() const {
	return recursive_hash(0);
}

// --- Typing -------------------------------------------------------------------

void Array::set_typed(const ContainerElementType &p_element_type) {
	set_typed(uint32_t(p_element_type.type), p_element_type.class_name, p_element_type.script);
}

void Array::set_typed(uint32_t p_type, const StringName &p_class_name, const Variant &p_script) {
	ERR_FAIL_COND_MSG(_p->read_only, "Array is in read-only state.");
	ERR_FAIL_COND_MSG(_p->array.size() > 0, "Type can only be set when array is empty.");
	ERR_FAIL_COND_MSG(_p->refcount.get() > 1, "Type can only be set when array has no more than one user.");
	ERR_FAIL_COND_MSG(_p->typed.type != Variant::NIL, "Type can only be set once.");
	ERR_FAIL_COND_MSG(p_class_name != StringName() && p_type != Variant::OBJECT, "Class names can only be set for type OBJECT");
	const Variant script = ContainerTypeValidator::script_of(p_script);
	ERR_FAIL_COND_MSG(script.get_type() != Variant::NIL && p_class_name == StringName(), "Script class can only be set together with base class name");
	// Codes outside the type table cannot describe elements.
	ERR_FAIL_COND(p_type >= uint32_t(Variant::VARIANT_MAX));

	_p->typed.type = Variant::Type(p_type);
	_p->typed.class_name = p_class_name;
	_p->typed.script = script;
	_p->typed.context = "TypedArray";
}

bool Array::is_typed() const {
	return _p->typed.type != Variant::NIL;
}

bool Array::is_same_typed(const Array &p_other) const {
	return _p->typed.is_same_type(p_other._p->typed);
}

ContainerElementType Array::get_element_type() const {
	return _p->typed.get_element_type();
}

uint32_t Array::get_typed_builtin() const {
	return _p->typed.type;
}

StringName Array::get_typed_class_name() const {
	return _p->typed.class_name;
}

Variant Array::get_typed_script() const {
	return _p->typed.script;
}

// --- Insertion and removal ----------------------------------------------------

void Array::push_back(const Variant &p_value) {
	ERR_FAIL_COND_MSG(_p->read_only, "Array is in read-only state.");
	Variant value = p_value;
	ERR_FAIL_COND(!_p->typed.validate(value, "push_back"));
	_p->array.push_back(std::move(value));
}

void Array::push_front(const Variant &p_value) {
	ERR_FAIL_COND_MSG(_p->read_only, "Array is in read-only state.");
	Variant value = p_value;
	ERR_FAIL_COND(!_p->typed.validate(value, "push_front"));
	_p->array.insert(0, value);
}

Error Array::insert(int p_pos, const Variant &p_value) {
	ERR_FAIL_COND_V_MSG(_p->read_only, ERR_LOCKED, "Array is in read-only state.");
	Variant value = p_value;
	ERR_FAIL_COND_V(!_p->typed.validate(value, "insert"), ERR_INVALID_PARAMETER);
	if (p_pos < 0) {
		p_pos += size();
	}
	ERR_FAIL_INDEX_V_MSG(p_pos, _p->array.size() + 1, ERR_INVALID_PARAMETER, "The calculated index " + itos(p_pos) + " is out of bounds (the array has " + itos(_p->array.size()) + " elements). Leaving the array untouched.");
	return _p->array.insert(p_pos, value);
}

void Array::erase(const Variant &p_value) {
	ERR_FAIL_COND_MSG(_p->read_only, "Array is in read-only state.");
	Variant value = p_value;
	ERR_FAIL_COND(!_p->typed.validate(value, "erase"));
	const int64_t n = _p->array.size();
	for (int64_t i = 0; i < n; i++) {
		if (_p->array[i].hash_compare(value)) {
			_p->array.remove_at(i);
			return;
		}
	}
}

void Array::remove_at(int p_pos) {
	ERR_FAIL_COND_MSG(_p->read_only, "Array is in read-only state.");
	if (p_pos < 0) {
		p_pos += size();
	}
	ERR_FAIL_INDEX_MSG(p_pos, _p->array.size(), "The calculated index " + itos(p_pos) + " is out of bounds (the array has " + itos(_p->array.size()) + " elements). Leaving the array untouched.");
	_p->array.remove_at(p_pos);
}

Variant Array::pop_back() {
	ERR_FAIL_COND_V_MSG(_p->read_only, Variant(), "Array is in read-only state.");
	if (_p->array.is_empty()) {
		return Variant();
	}
	const int64_t last = _p->array.size() - 1;
	Variant ret = _p->array[last];
	_p->array.resize(last);
	return ret;
}

Variant Array::pop_front() {
	ERR_FAIL_COND_V_MSG(_p->read_only, Variant(), "Array is in read-only state.");
	if (_p->array.is_empty()) {
		return Variant();
	}
	Variant ret = _p->array[0];
	_p->array.remove_at(0);
	return ret;
}

Variant Array::pop_at(int p_pos) {
	ERR_FAIL_COND_V_MSG(_p->read_only, Variant(), "Array is in read-only state.");
	if (_p->array.is_empty()) {
		return Variant();
	}
	if (p_pos < 0) {
		p_pos += size();
	}
	ERR_FAIL_INDEX_V_MSG(p_pos, _p->array.size(), Variant(), "The calculated index " + itos(p_pos) + " is out of bounds (the array has " + itos(_p->array.size()) + " elements). Leaving the array untouched and returning `null`.");
	Variant ret = _p->array[p_pos];
	_p->array.remove_at(p_pos);
	return ret;
}

void Array::fill(const Variant &p_value) {
	ERR_FAIL_COND_MSG(_p->read_only, "Array is in read-only state.");
	Variant value = p_value;
	ERR_FAIL_COND(!_p->typed.validate(value, "fill"));
	const int64_t n = _p->array.size();
	if (n == 0) {
		return;
	}
	Variant *w = _p->array.ptrw();
	for (int64_t i = 0; i < n; i++) {
		w[i] = value;
	}
}

// --- Search -------------------------------------------------------------------

int Array::find(const Variant &p_value, int p_from) const {
	if (_p->array.is_empty()) {
		return -1;
	}
	Variant value = p_value;
	ERR_FAIL_COND_V(!_p->typed.validate(value, "find"), -1);
	if (p_from < 0) {
		return -1;
	}
	const int n = size();
	for (int i = p_from; i < n; i++) {
		if (container_internal::string_tolerant_equal(_p->array[i], value)) {
			return i;
		}
	}
	return -1;
}

int Array::rfind(const Variant &p_value, int p_from) const {
	if (_p->array.is_empty()) {
		return -1;
	}
	Variant value = p_value;
	ERR_FAIL_COND_V(!_p->typed.validate(value, "rfind"), -1);
	const int n = size();
	// Widened so that p_from + size cannot overflow.
	int64_t from = p_from;
	if (from < 0) {
		from += n;
	}
	if (from < 0 || from >= n) {
		from = n - 1;
	}
	for (int64_t i = from; i >= 0; i--) {
		if (container_internal::string_tolerant_equal(_p->array[i], value)) {
			return int(i);
		}
	}
	return -1;
}

int Array::count(const Variant &p_value) const {
	Variant value = p_value;
	ERR_FAIL_COND_V(!_p->typed.validate(value, "count"), 0);
	int amount = 0;
	const int64_t n = _p->array.size();
	for (int64_t i = 0; i < n; i++) {
		if (container_internal::string_tolerant_equal(_p->array[i], value)) {
			amount++;
		}
	}
	return amount;
}

bool Array::has(const Variant &p_value) const {
	Variant value = p_value;
	ERR_FAIL_COND_V(!_p->typed.validate(value, "use 'has'"), false);
	return find(value) != -1;
}


int Array::find_custom(const Callable &p_callable, int p_from) const {
	int ret = -1;
	if (p_from < 0 || size() == 0) {
		return ret;
	}
	for (int i = p_from; i < size(); i++) {
		const Variant element = _p->array[i];
		const Variant *argptrs[1] = { &element };
		Variant res;
		Callable::CallError ce;
		if (!call_with(p_callable, argptrs, 1, res, ce)) {
			ERR_FAIL_V_MSG(ret, "Error calling method from 'find_custom': " + Variant::get_callable_error_text(p_callable, argptrs, 1, ce) + ".");
		}
		ERR_FAIL_COND_V_MSG(res.get_type() != Variant::Type::BOOL, ret, "Error on method from 'find_custom': Return type of callable must be boolean.");
		if (res.operator bool()) {
			return i;
		}
	}
	return ret;
}

int Array::rfind_custom(const Callable &p_callable, int p_from) const {
	if (_p->array.is_empty()) {
		return -1;
	}
	int64_t from = p_from;
	if (from < 0) {
		from += size();
	}
	if (from < 0 || from >= size()) {
		from = size() - 1;
	}
	for (int64_t i = from; i >= 0; i--) {
		// The callable may shrink the array: stop at its current end.
		if (i >= size()) {
			continue;
		}
		const Variant element = _p->array[i];
		const Variant *argptrs[1] = { &element };
		Variant res;
		Callable::CallError ce;
		if (!call_with(p_callable, argptrs, 1, res, ce)) {
			ERR_FAIL_V_MSG(-1, "Error calling method from 'rfind_custom': " + Variant::get_callable_error_text(p_callable, argptrs, 1, ce) + ".");
		}
		ERR_FAIL_COND_V_MSG(res.get_type() != Variant::Type::BOOL, -1, "Error on method from 'rfind_custom': Return type of callable must be boolean.");
		if (res.operator bool()) {
			return int(i);
		}
	}
	return -1;
}

Variant Array::reduce(const Callable &p_callable, const Variant &p_accum) const {
	int start = 0;
	Variant ret = p_accum;
	// Equal to NIL under the equality operator: only NIL is.
	if (ret.get_type() == Variant::NIL && size() > 0) {
		ret = _p->array[0];
		start = 1;
	}
	for (int i = start; i < size(); i++) {
		const Variant element = _p->array[i];
		const Variant *argptrs[2] = { &ret, &element };
		Variant result;
		Callable::CallError ce;
		if (!call_with(p_callable, argptrs, 2, result, ce)) {
			ERR_FAIL_V_MSG(Variant(), "Error calling method from 'reduce': " + Variant::get_callable_error_text(p_callable, argptrs, 2, ce) + ".");
		}
		ret = result;
	}
	return ret;
}

bool Array::any(const Callable &p_callable) const {
	for (int i = 0; i < size(); i++) {
		const Variant element = _p->array[i];
		const Variant *argptrs[1] = { &element };
		Variant result;
		Callable::CallError ce;
		if (!call_with(p_callable, argptrs, 1, result, ce)) {
			ERR_FAIL_V_MSG(false, "Error calling method from 'any': " + Variant::get_callable_error_text(p_callable, argptrs, 1, ce) + ".");
		}
		if (result.booleanize()) {
			return true;
		}
	}
	return false;
}

bool Array::all(const Callable &p_callable) const {
	for (int i = 0; i < size(); i++) {
		const Variant element = _p->array[i];
		const Variant *argptrs[1] = { &element };
		Variant result;
		Callable::CallError ce;
		if (!call_with(p_callable, argptrs, 1, result, ce)) {
			ERR_FAIL_V_MSG(false, "Error calling method from 'all': " + Variant::get_callable_error_text(p_callable, argptrs, 1, ce) + ".");
		}
		if (!result.booleanize()) {
			return false;
		}
	}
	return true;
}


// --- Ordering -----------------------------------------------------------------


Array Array::filter(const Callable &p_callable) const {
	Array new_arr;
	new_arr.resize(size());
	new_arr._p->typed = _p->typed;
	// The callable may grow the array: the walk ends at the size it started
	// with, which is also the room made for the result.
	const int room = new_arr.size();
	int accepted_count = 0;
	for (int i = 0; i < size() && i < room; i++) {
		const Variant element = _p->array[i];
		const Variant *argptrs[1] = { &element };
		Variant result;
		Callable::CallError ce;
		if (!call_with(p_callable, argptrs, 1, result, ce)) {
			ERR_FAIL_V_MSG(Array(), "Error calling method from 'filter': " + Variant::get_callable_error_text(p_callable, argptrs, 1, ce) + ".");
		}
		if (result.booleanize()) {
			new_arr._p->array.ptrw()[accepted_count] = element;
			accepted_count++;
		}
	}
	new_arr._p->array.resize(accepted_count);
	return new_arr;
}

Array Array::map(const Callable &p_callable) const {
	Array new_arr;
	new_arr.resize(size());
	// The callable may grow the array: the result keeps the size it started
	// with.
	const int room = new_arr.size();
	for (int i = 0; i < size() && i < room; i++) {
		const Variant element = _p->array[i];
		const Variant *argptrs[1] = { &element };
		Variant result;
		Callable::CallError ce;
		if (!call_with(p_callable, argptrs, 1, result, ce)) {
			ERR_FAIL_V_MSG(Array(), "Error calling method from 'map': " + Variant::get_callable_error_text(p_callable, argptrs, 1, ce) + ".");
		}
		new_arr._p->array.ptrw()[i] = result;
	}
	return new_arr;
}

void Array::shuffle() {
	ERR_FAIL_COND_MSG(_p->read_only, "Array is in read-only state.");
	const int64_t n = _p->array.size();
	if (n < 2) {
		return;
	}
	Variant *data = _p->array.ptrw();
	for (int64_t i = n - 1; i >= 1; i--) {
		const int64_t j = int64_t(Math::rand() % uint32_t(i + 1));
		if (j != i) {
			SWAP(data[i], data[j]);
		}
	}
}

void Array::reverse() {
	ERR_FAIL_COND_MSG(_p->read_only, "Array is in read-only state.");
	_p->array.reverse();
}

// --- Assignment ---------------------------------------------------------------

void Array::assign(const Array &p_array) {
	// The read-only state is checked here too: replacing the contents of a
	// read-only array would lose data its users rely on staying fixed.
	ERR_FAIL_COND_MSG(_p->read_only, "Array is in read-only state.");

	const ContainerTypeValidator &typed = _p->typed;
	const ContainerTypeValidator &typed_src = p_array._p->typed;
	const Vector<Variant> &array_src = p_array._p->array;

	if (typed.type == Variant::NIL || typed.is_same_type(typed_src)) {
		_p->array = array_src;
		return;
	}

	const int64_t n = array_src.size();
	const String cannot = "Cannot assign contents of \"Array[" + type_name(typed_src.type) + "]\" to \"Array[" + type_name(typed.type) + "]\".";

	bool check_objects = false;
	if (typed.type == Variant::OBJECT && typed_src.type == Variant::OBJECT) {
		if (source_compatible(typed, typed_src)) {
			_p->array = array_src;
			return;
		}
		if (typed_src.class_name.is_empty()) {
			if (n == 0) {
				_p->array = array_src;
				return;
			}
			check_objects = true;
		} else if ((typed.class_name == typed_src.class_name || ClassDB::is_parent_class(typed.class_name, typed_src.class_name)) &&
				(typed_src.script.get_type() == Variant::NIL || (typed.script.get_type() != Variant::NIL && typed.script.identity_compare(typed_src.script)))) {
			check_objects = true;
		} else {
			ERR_FAIL_MSG(cannot);
		}
	} else if (typed.type == Variant::OBJECT || typed_src.type == Variant::OBJECT) {
		if (typed_src.type != Variant::NIL) {
			ERR_FAIL_MSG(cannot);
		}
		check_objects = true; // D OBJECT, S untyped.
	}

	if (check_objects) {
		for (int64_t i = 0; i < n; i++) {
			const Variant &element = array_src[i];
			if (element.get_type() == Variant::NIL) {
				continue;
			}
			if (element.get_type() != Variant::OBJECT || !typed._internal_validate_object(element, "assign")) {
				ERR_FAIL_MSG("Unable to convert array index " + itos(i) + " from \"" + type_name(element.get_type()) + "\" to \"" + type_name(typed.type) + "\".");
			}
		}
		_p->array = array_src;
		return;
	}

	if (typed_src.type != Variant::NIL && !Variant::can_convert_strict(typed_src.type, typed.type)) {
		ERR_FAIL_MSG(cannot);
	}

	Vector<Variant> converted;
	converted.resize_initialized(n);
	Variant *w = converted.ptrw();
	for (int64_t i = 0; i < n; i++) {
		const Variant &element = array_src[i];
		if (typed_src.type == Variant::NIL) {
			if (element.get_type() == typed.type) {
				w[i] = element;
				continue;
			}
			if (!Variant::can_convert_strict(element.get_type(), typed.type)) {
				ERR_FAIL_MSG("Unable to convert array index " + itos(i) + " from \"" + type_name(element.get_type()) + "\" to \"" + type_name(typed.type) + "\".");
			}
		}
		const bool ce_error = !ContainerTypeValidator::construct_from(typed.type, element, w[i]);
		ERR_FAIL_COND_MSG(ce_error, "Unable to convert array index " + itos(i) + " from \"" + type_name(element.get_type()) + "\" to \"" + type_name(typed.type) + "\".");
	}
	_p->array = converted;
}

void Array::append_array(const Array &p_array) {
	ERR_FAIL_COND_MSG(_p->read_only, "Array is in read-only state.");
	if (source_compatible(_p->typed, p_array._p->typed)) {
		// Taken before the append: p_array may be this same array.
		const Vector<Variant> source = p_array._p->array;
		_p->array.append_array(source);
		return;
	}
	Vector<Variant> validated = p_array._p->array;
	const int64_t n = validated.size();
	if (n == 0) {
		return;
	}
	Variant *write = validated.ptrw();
	for (int64_t i = 0; i < n; i++) {
		ERR_FAIL_COND(!_p->typed.validate(write[i], "append_array"));
	}
	_p->array.append_array(validated);
}

// --- Copies -------------------------------------------------------------------

Array Array::recursive_duplicate(bool p_deep, int p_deep_subresources_mode, int p_recursion_count) const {
	Array new_arr;
	new_arr._p->typed = _p->typed;

	if (p_recursion_count > MAX_RECURSION) {
		ERR_PRINT("Max recursion reached");
		return new_arr;
	}

	if (p_deep) {
		const int64_t n = _p->array.size();
		new_arr.resize(int(n));
		Variant *w = new_arr._p->array.ptrw();
		for (int64_t i = 0; i < n; i++) {
			w[i] = container_internal::duplicate_element(_p->array[i], true, p_deep_subresources_mode, p_recursion_count + 1);
		}
		if (p_recursion_count == 0) {
			Resource::end_variant_duplication();
		}
	} else {
		new_arr._p->array = _p->array;
	}
	return new_arr;
}

Array Array::duplicate(bool p_deep) const {
	return recursive_duplicate(p_deep, 0, 0);
}

Array Array::duplicate_deep(int p_deep_subresources_mode) const {
	return recursive_duplicate(true, p_deep_subresources_mode, 0);
}

Array Array::slice(int p_begin, int p_end, int p_step, bool p_deep) const {
	Array result;
	result._p->typed = _p->typed;

	ERR_FAIL_COND_V_MSG(p_step == 0, result, "Slice step cannot be zero.");

	const int64_t s = _p->array.size();
	if (s == 0 || (p_step > 0 && p_begin >= s) || (p_step < 0 && p_begin < -s)) {
		return result;
	}

	int64_t begin = CLAMP(int64_t(p_begin), -s, s - 1);
	if (begin < 0) {
		begin += s;
	}
	int64_t end = CLAMP(int64_t(p_end), -s - 1, s);
	if (end < 0) {
		end += s;
	}

	ERR_FAIL_COND_V_MSG(p_step > 0 && begin > end, result, "Slice step is positive, but bounds are decreasing.");
	ERR_FAIL_COND_V_MSG(p_step < 0 && begin < end, result, "Slice step is negative, but bounds are increasing.");

	const int64_t diff = end - begin;
	const int64_t count = diff / p_step + ((diff % p_step) != 0 ? 1 : 0);

	result.resize(int(count));
	if (count == 0) {
		return result;
	}
	Variant *w = result._p->array.ptrw();
	for (int64_t i = 0, j = begin; i < count; i++, j += p_step) {
		w[i] = p_deep ? container_internal::duplicate_element(_p->array[j], true, 0, 0) : _p->array[j];
	}
	return result;
}
