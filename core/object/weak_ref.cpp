#include "core/object/weak_ref.h"

#include "core/object/class_db.h"

Variant WeakRef::get_ref() const {
	if (ref.is_null()) {
		return Variant();
	}
	Object *obj = ObjectDB::get_instance(ref);
	if (!obj) {
		return Variant();
	}
	RefCounted *counted = Object::cast_to<RefCounted>(obj);
	if (counted) {
		const Ref<RefCounted> hold(counted);
		if (hold.is_null()) {
			// Its count already reached zero: it is being freed.
			return Variant(static_cast<const Object *>(nullptr));
		}
		return Variant(static_cast<const Object *>(counted));
	}
	return Variant(static_cast<const Object *>(obj));
}

void WeakRef::assign_object(Object *p_obj) {
	ref = p_obj ? p_obj->get_instance_id() : ObjectID();
}

void WeakRef::assign_reference(const Ref<RefCounted> &p_ref) {
	ref = p_ref.is_valid() ? p_ref->get_instance_id() : ObjectID();
}

void WeakRef::_bind_methods() {
	ClassDB::bind_method(D_METHOD("get_ref"), &WeakRef::get_ref);
}
