#include "core/object/ref_counted.h"

#include "core/object/class_db.h"

void RefCounted::_bind_methods() {
	ClassDB::bind_method(D_METHOD("init_ref"), &RefCounted::init_ref);
	// A script may only give back what it added itself.
	ClassDB::bind_method(D_METHOD("reference"), &RefCounted::_script_reference);
	ClassDB::bind_method(D_METHOD("unreference"), &RefCounted::_script_unreference);
	ClassDB::bind_method(D_METHOD("get_reference_count"), &RefCounted::get_reference_count);
}

RefCounted::RefCounted() :
		Object(true) {
	refcount.set(1);
	refcount_init.init();
}

bool RefCounted::init_ref() {
	if (!reference()) {
		return false;
	}
	if (refcount_init.get() > 0 && refcount_init.unref()) {
		// Gives back the count of 1 that construction made.
		unreference();
	}
	return true;
}

bool RefCounted::reference() {
	const uint32_t rc_val = refcount.conditional_increment();
	if (rc_val == 0) {
		return false;
	}
	if (rc_val == 2) {
		if (_extension && _extension->reference) {
			_extension->reference(_extension_instance);
		}
		MutexLock lock(_instance_binding_mutex);
		for (uint32_t i = 0; i < _instance_binding_count; i++) {
			if (_instance_bindings[i].on_reference) {
				_instance_bindings[i].on_reference(_instance_bindings[i].token, _instance_bindings[i].binding, true);
			}
		}
	}
	return true;
}

bool RefCounted::unreference() {
	// Whether anyone listens is read before the decrement: once the count has
	// dropped to 1, the other holder may release and free the object at once,
	// so a plain object must not be touched after the decrement.
	const bool listeners = (_extension && _extension->unreference) || _instance_binding_count > 0;
	const uint32_t rc_val = refcount.decrement();
	if (rc_val > 1) {
		return false;
	}
	bool die = rc_val == 0;
	if (!listeners) {
		return die;
	}
	if (_extension && _extension->unreference) {
		_extension->unreference(_extension_instance);
	}
	MutexLock lock(_instance_binding_mutex);
	for (uint32_t i = 0; i < _instance_binding_count; i++) {
		if (_instance_bindings[i].on_reference) {
			// Every binding is told, even after one refused.
			if (!_instance_bindings[i].on_reference(_instance_bindings[i].token, _instance_bindings[i].binding, false)) {
				die = false;
			}
		}
	}
	return die;
}

bool RefCounted::_script_reference() {
	if (!reference()) {
		return false;
	}
	script_references.fetch_add(1);
	return true;
}

bool RefCounted::_script_unreference() {
	uint32_t held = script_references.load();
	do {
		if (held == 0) {
			return false;
		}
	} while (!script_references.compare_exchange_weak(held, held - 1));
	return unreference();
}
