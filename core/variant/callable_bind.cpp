#include "core/variant/callable_bind.h"

#include "core/variant/callable_internal.h"

namespace {

// Element-wise equality of two bound-value lists of the same size: the same
// test dictionary keys use, so NaN equals NaN.
bool binds_equal(const Vector<Variant> &p_a, const Vector<Variant> &p_b) {
	for (int i = 0; i < p_a.size(); i++) {
		if (!p_a[i].hash_compare(p_b[i])) {
			return false;
		}
	}
	return true;
}

// A strict weak order of two bound-value lists of the same size, consistent
// with binds_equal (equal values have equal types and hashes): lexicographic
// by each value's type, then its hash. It only has to be fixed, not meaningful.
bool binds_less(const Vector<Variant> &p_a, const Vector<Variant> &p_b) {
	for (int i = 0; i < p_a.size(); i++) {
		const Variant &a = p_a[i];
		const Variant &b = p_b[i];
		if (a.get_type() != b.get_type()) {
			return a.get_type() < b.get_type();
		}
		const uint32_t hash_a = a.hash();
		const uint32_t hash_b = b.hash();
		if (hash_a != hash_b) {
			return hash_a < hash_b;
		}
	}
	return false;
}

} // namespace

// --- CallableCustomBind ---

CallableCustomBind::CallableCustomBind(const Callable &p_callable, const Vector<Variant> &p_binds) :
	callable(p_callable), binds(p_binds) {}

bool CallableCustomBind::_equal_func(const CallableCustom *p_a, const CallableCustom *p_b) {
	const CallableCustomBind *a = static_cast<const CallableCustomBind *>(p_a);
	const CallableCustomBind *b = static_cast<const CallableCustomBind *>(p_b);
	if (a->callable != b->callable || a->binds.size() != b->binds.size()) {
		return false;
	}
	// The bound values count: binds of one callable with different values are
	// different callables.
	return binds_equal(a->binds, b->binds);
}

bool CallableCustomBind::_less_func(const CallableCustom *p_a, const CallableCustom *p_b) {
	const CallableCustomBind *a = static_cast<const CallableCustomBind *>(p_a);
	const CallableCustomBind *b = static_cast<const CallableCustomBind *>(p_b);
	if (a->callable < b->callable) {
		return true;
	}
	if (b->callable < a->callable) {
		return false;
	}
	if (a->binds.size() != b->binds.size()) {
		return a->binds.size() < b->binds.size();
	}
	return binds_less(a->binds, b->binds);
}

uint32_t CallableCustomBind::hash() const {
	return callable.hash();
}

String CallableCustomBind::get_as_text() const {
	return String(callable);
}

CallableCustom::CompareEqualFunc CallableCustomBind::get_equal_function() const {
	return _equal_func;
}

CallableCustom::CompareLessFunc CallableCustomBind::get_less_function() const {
	return _less_func;
}

bool CallableCustomBind::is_valid() const {
	return callable.is_valid();
}

StringName CallableCustomBind::get_method() const {
	return callable.get_method();
}

ObjectID CallableCustomBind::get_object() const {
	return callable.get_object_id();
}

const Callable *CallableCustomBind::get_comparison_base() const {
	return callable.get_comparison_base();
}

void CallableCustomBind::call(const Variant **p_arguments, int p_argcount, Variant &r_return_value, Callable::CallError &r_call_error) const {
	const int argcount = MAX(p_argcount, 0);
	const int total = argcount + int(binds.size());
	CallArgumentPointers args(total);
	for (int i = 0; i < argcount; i++) {
		args[i] = p_arguments[i];
	}
	for (int i = 0; i < binds.size(); i++) {
		args[i + argcount] = &binds[i];
	}
	callable.callp(total > 0 ? args.ptr() : nullptr, total, r_return_value, r_call_error);
}

Error CallableCustomBind::rpc(int p_peer_id, const Variant **p_arguments, int p_argcount, Callable::CallError &r_call_error) const {
	const int argcount = MAX(p_argcount, 0);
	const int total = argcount + int(binds.size());
	CallArgumentPointers args(total);
	for (int i = 0; i < argcount; i++) {
		args[i] = p_arguments[i];
	}
	for (int i = 0; i < binds.size(); i++) {
		args[i + argcount] = &binds[i];
	}
	return callable.rpcp(p_peer_id, total > 0 ? args.ptr() : nullptr, total, r_call_error);
}

int CallableCustomBind::get_argument_count(bool &r_is_valid) const {
	const int count = callable.get_argument_count(&r_is_valid);
	if (!r_is_valid) {
		return 0;
	}
	return count - int(binds.size());
}

int CallableCustomBind::get_bound_arguments_count() const {
	return callable.get_bound_arguments_count() + MAX(0, int(binds.size()) - callable.get_unbound_arguments_count());
}

void CallableCustomBind::get_bound_arguments(Vector<Variant> &r_arguments) const {
	Vector<Variant> inner;
	callable.collect_bound_arguments(inner);
	const int unbound = callable.get_unbound_arguments_count();
	if (inner.is_empty() && unbound == 0) {
		r_arguments = binds;
		return;
	}
	// This wrapper's values that survive the wrapped callable's dropping
	// reach the target before the wrapped callable's own bound values.
	const int surviving = MAX(0, int(binds.size()) - unbound);
	if (surviving == 0) {
		r_arguments = inner;
		return;
	}
	r_arguments.resize(surviving + int(inner.size()));
	Variant *w = r_arguments.ptrw();
	for (int i = 0; i < surviving; i++) {
		w[i] = binds[i];
	}
	for (int i = 0; i < inner.size(); i++) {
		w[surviving + i] = inner[i];
	}
}

int CallableCustomBind::get_unbound_arguments_count() const {
	return MAX(0, callable.get_unbound_arguments_count() - int(binds.size()));
}

// --- CallableCustomUnbind ---

CallableCustomUnbind::CallableCustomUnbind(const Callable &p_callable, int p_argcount) :
	callable(p_callable), argcount(p_argcount) {}

bool CallableCustomUnbind::_equal_func(const CallableCustom *p_a, const CallableCustom *p_b) {
	const CallableCustomUnbind *a = static_cast<const CallableCustomUnbind *>(p_a);
	const CallableCustomUnbind *b = static_cast<const CallableCustomUnbind *>(p_b);
	return a->callable == b->callable && a->argcount == b->argcount;
}

bool CallableCustomUnbind::_less_func(const CallableCustom *p_a, const CallableCustom *p_b) {
	const CallableCustomUnbind *a = static_cast<const CallableCustomUnbind *>(p_a);
	const CallableCustomUnbind *b = static_cast<const CallableCustomUnbind *>(p_b);
	if (a->callable < b->callable) {
		return true;
	}
	if (b->callable < a->callable) {
		return false;
	}
	return a->argcount < b->argcount;
}

uint32_t CallableCustomUnbind::hash() const {
	return callable.hash();
}

String CallableCustomUnbind::get_as_text() const {
	return String(callable);
}

CallableCustom::CompareEqualFunc CallableCustomUnbind::get_equal_function() const {
	return _equal_func;
}

CallableCustom::CompareLessFunc CallableCustomUnbind::get_less_function() const {
	return _less_func;
}

bool CallableCustomUnbind::is_valid() const {
	return callable.is_valid();
}

StringName CallableCustomUnbind::get_method() const {
	return callable.get_method();
}

ObjectID CallableCustomUnbind::get_object() const {
	return callable.get_object_id();
}

const Callable *CallableCustomUnbind::get_comparison_base() const {
	return callable.get_comparison_base();
}

void CallableCustomUnbind::call(const Variant **p_arguments, int p_argcount, Variant &r_return_value, Callable::CallError &r_call_error) const {
	if (p_argcount < argcount) {
		r_call_error.error = Callable::CallError::CALL_TOO_FEW_ARGUMENTS;
		r_call_error.expected = argcount;
		return;
	}
	callable.callp(p_arguments, p_argcount - argcount, r_return_value, r_call_error);
}

Error CallableCustomUnbind::rpc(int p_peer_id, const Variant **p_arguments, int p_argcount, Callable::CallError &r_call_error) const {
	if (p_argcount < argcount) {
		r_call_error.error = Callable::CallError::CALL_TOO_FEW_ARGUMENTS;
		r_call_error.expected = argcount;
		return ERR_UNCONFIGURED;
	}
	return callable.rpcp(p_peer_id, p_arguments, p_argcount - argcount, r_call_error);
}

int CallableCustomUnbind::get_argument_count(bool &r_is_valid) const {
	const int count = callable.get_argument_count(&r_is_valid);
	if (!r_is_valid) {
		return 0;
	}
	return count + argcount;
}

int CallableCustomUnbind::get_bound_arguments_count() const {
	return callable.get_bound_arguments_count();
}

void CallableCustomUnbind::get_bound_arguments(Vector<Variant> &r_arguments) const {
	callable.collect_bound_arguments(r_arguments);
}

int CallableCustomUnbind::get_unbound_arguments_count() const {
	return callable.get_unbound_arguments_count() + argcount;
}
