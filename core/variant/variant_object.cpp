#include "core/variant/variant_object.h"

#include "core/variant/variant.h"

#if __has_include("core/object/ref_counted.h")
#include "core/object/object.h"
#include "core/object/ref_counted.h"
#define VARIANT_HAVE_OBJECT_MODEL 1
#else
#define VARIANT_HAVE_OBJECT_MODEL 0
#endif

namespace variant_object {

#if VARIANT_HAVE_OBJECT_MODEL

Object *get_instance(ObjectID p_id) {
	return ObjectDB::get_instance(p_id);
}

ObjectID get_instance_id(const Object *p_object) {
	return p_object->get_instance_id();
}

bool is_ref_counted(const Object *p_object) {
	return p_object->is_ref_counted();
}

bool init_ref(Object *p_object) {
	return static_cast<RefCounted *>(p_object)->init_ref();
}

bool reference(Object *p_object) {
	return static_cast<RefCounted *>(p_object)->reference();
}

void unreference(Object *p_object) {
	if (static_cast<RefCounted *>(p_object)->unreference()) {
		memdelete(p_object);
	}
}

String to_string(Object *p_object) {
	return p_object->to_string();
}

String get_class_name_with_script(Object *p_object) {
	return String(p_object->get_class_name());
}

RID get_rid(Object *p_object) {
#if defined(OBJECT_HAS_CALLP)
	Callable::CallError ce;
	const Variant result = p_object->callp("get_rid", nullptr, 0, ce);
	if (ce.error == Callable::CallError::CALL_OK && result.get_type() == Variant::RID) {
		return result;
	}
#else
	// The object model does not call methods by name yet.
	(void)p_object;
#endif
	return RID();
}

#else

// Without the object model no object can be stored.
Object *get_instance(ObjectID) {
	return nullptr;
}
ObjectID get_instance_id(const Object *) {
	return ObjectID();
}
bool is_ref_counted(const Object *) {
	return false;
}
bool init_ref(Object *) {
	return false;
}
bool reference(Object *) {
	return false;
}
void unreference(Object *) {
}
String to_string(Object *) {
	return String();
}
String get_class_name_with_script(Object *) {
	return String();
}
RID get_rid(Object *) {
	return RID();
}

#endif

} // namespace variant_object
