#include "core/variant/variant_object.h"

#include "core/object/object.h"
#include "core/object/ref_counted.h"
#include "core/object/script_language.h"
#include "core/variant/variant.h"

namespace {

const LazyStringName get_rid_name("get_rid");

} // namespace

namespace variant_object {

Object *get_instance(ObjectID p_id) {
	// The null id names no object; asking the database would report an empty
	// table as an out-of-range slot.
	if (p_id.is_null()) {
		return nullptr;
	}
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
	String name = String(p_object->get_class_name());
	const Script *script = Object::cast_to<Script>(p_object->get_script().get_validated_object());
	if (script != nullptr && script->get_path().is_resource_file()) {
		name += "(" + script->get_path().get_file() + ")";
	}
	return name;
}

RID get_rid(Object *p_object) {
	Callable::CallError ce;
	const Variant ret = p_object->callp(get_rid_name.get(), nullptr, 0, ce);
	if (ce.error == Callable::CallError::CALL_OK && ret.get_type() == Variant::RID) {
		return RID(ret);
	}
	return RID();
}

} // namespace variant_object
