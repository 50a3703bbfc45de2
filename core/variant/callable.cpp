#include "core/variant/callable.h"

#include "core/error_reporting/error_macros.h"
#include "core/templates/hashfuncs.h"
#include "core/variant/variant.h"

namespace {

// Drops one reference on a custom callable; the last one destroys it.
void custom_unref(CallableCustom *p_custom, SafeRefCount &r_count) {
	if (r_count.unref()) {
		memdelete(p_custom);
	}
}

} // namespace

CallableCustom::CallableCustom() {
	ref_count.init();
}

Callable::Callable(ObjectID p_object, const StringName &p_method) {
	if (p_method.is_empty()) {
		ERR_FAIL_MSG("Method argument to Callable constructor must be a non-empty string.");
	}
	object = uint64_t(p_object);
	method = p_method;
}

Callable::Callable(CallableCustom *p_custom) {
	if (p_custom->referenced) {
		ERR_FAIL_MSG("Callable custom is already referenced.");
	}
	p_custom->referenced = true;
	object = 0;
	custom = p_custom;
}

Callable::Callable(const Callable &p_callable) {
	if (p_callable.is_custom()) {
		if (!p_callable.custom->ref_count.ref()) {
			object = 0;
		} else {
			object = 0;
			custom = p_callable.custom;
		}
	} else {
		method = p_callable.method;
		object = p_callable.object;
	}
}

Callable &Callable::operator=(const Callable &p_callable) {
	if (is_custom() && p_callable.is_custom() && custom == p_callable.custom) {
		return *this;
	}
	CallableCustom *old = is_custom() ? custom : nullptr;
	if (p_callable.is_custom()) {
		method = StringName();
		object = 0;
		if (p_callable.custom->ref_count.ref()) {
			custom = p_callable.custom;
		}
	} else {
		method = p_callable.method;
		object = p_callable.object;
	}
	if (old) {
		custom_unref(old, old->ref_count);
	}
	return *this;
}

Callable::~Callable() {
	if (is_custom()) {
		custom_unref(custom, custom->ref_count);
	}
}

ObjectID Callable::get_object_id() const {
	if (is_null()) {
		return ObjectID();
	}
	if (is_custom()) {
		return custom->get_object();
	}
	return ObjectID(object);
}

StringName Callable::get_method() const {
	return method;
}

int Callable::get_bound_arguments_count() const {
	return is_custom() ? custom->get_bound_arguments_count() : 0;
}

int Callable::get_unbound_arguments_count() const {
	return is_custom() ? custom->get_unbound_arguments_count() : 0;
}

void Callable::collect_bound_arguments(Vector<Variant> &r_arguments) const {
	if (is_custom()) {
		custom->get_bound_arguments(r_arguments);
	} else {
		r_arguments.clear();
	}
}

void CallableCustom::get_bound_arguments(Vector<Variant> &r_arguments) const {
	r_arguments.clear();
}

uint32_t Callable::hash() const {
	if (is_custom()) {
		return custom->hash();
	}
	uint32_t h = method.hash();
	h = hash_murmur3_word(uint32_t(object), h);
	h = hash_murmur3_word(uint32_t(object >> 32), h);
	return hash_murmur3_finalize(h);
}

bool Callable::operator==(const Callable &p_callable) const {
	const bool custom_a = is_custom();
	const bool custom_b = p_callable.is_custom();
	if (custom_a != custom_b) {
		return false;
	}
	if (custom_a) {
		if (custom == p_callable.custom) {
			return true;
		}
		CallableCustom::CompareEqualFunc eq_a = custom->get_equal_function();
		CallableCustom::CompareEqualFunc eq_b = p_callable.custom->get_equal_function();
		if (eq_a != eq_b) {
			return false;
		}
		return eq_a(custom, p_callable.custom);
	}
	return object == p_callable.object && method == p_callable.method;
}

Callable::operator String() const {
	if (is_custom()) {
		return custom->get_as_text();
	}
	if (is_null()) {
		return "null::null";
	}
	// The class name of a live target comes with the object model.
	return "null::" + String(method);
}

Signal::operator String() const {
	// The class name of a live emitter comes with the object model.
	return "null::" + String(name);
}
