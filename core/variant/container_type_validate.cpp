// Typed-container validation: conversion of refused types, object checks and
// the refusal messages.
#include "core/variant/container_type_validate.h"

#include "core/object/class_db.h"
#include "core/object/object.h"
#include "core/object/script_language.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"

namespace {

// The live script held by p_variant, null when it holds none.
Script *script_in(const Variant &p_variant) {
	return Object::cast_to<Script>(p_variant.get_validated_object());
}

// Whether p_script (a live script) is p_base or derives from it.
bool script_inherits(const Variant &p_script, const Variant &p_base) {
	Script *script = script_in(p_script);
	Script *base = script_in(p_base);
	if (script == nullptr || base == nullptr) {
		return false;
	}
	// Held for the question: the answer may not free either script.
	const Ref<Script> held(script);
	return script == base || script->inherits_script(Ref<Script>(base));
}

// Engine class name of the object held by p_variant, empty when none.
StringName class_name_of(const Variant &p_variant) {
	Object *obj = p_variant.get_validated_object();
	return obj ? obj->get_class_name() : StringName();
}

} // namespace

Variant ContainerTypeValidator::script_of(const Variant &p_script) {
	// Only a live script types a container; anything else counts as none.
	return script_in(p_script) ? p_script : Variant();
}

bool ContainerTypeValidator::construct_from(Variant::Type p_type, const Variant &p_from, Variant &r_result) {
	// The one-argument constructors of the strict conversion pairs build what
	// the conversion operators build from the same value.
	switch (p_type) {
		case Variant::NIL:
			return false;
		case Variant::BOOL:
			r_result = bool(p_from);
			return true;
		case Variant::INT:
			r_result = int64_t(p_from);
			return true;
		case Variant::FLOAT:
			r_result = double(p_from);
			return true;
		case Variant::STRING:
			r_result = String(p_from);
			return true;
		case Variant::VECTOR2:
			r_result = Vector2(p_from);
			return true;
		case Variant::VECTOR2I:
			r_result = Vector2i(p_from);
			return true;
		case Variant::RECT2:
			r_result = Rect2(p_from);
			return true;
		case Variant::RECT2I:
			r_result = Rect2i(p_from);
			return true;
		case Variant::VECTOR3:
			r_result = Vector3(p_from);
			return true;
		case Variant::VECTOR3I:
			r_result = Vector3i(p_from);
			return true;
		case Variant::TRANSFORM2D:
			r_result = Transform2D(p_from);
			return true;
		case Variant::VECTOR4:
			r_result = Vector4(p_from);
			return true;
		case Variant::VECTOR4I:
			r_result = Vector4i(p_from);
			return true;
		case Variant::PLANE:
			r_result = Plane(p_from);
			return true;
		case Variant::QUATERNION:
			r_result = Quaternion(p_from);
			return true;
		case Variant::AABB:
			r_result = ::AABB(p_from);
			return true;
		case Variant::BASIS:
			r_result = Basis(p_from);
			return true;
		case Variant::TRANSFORM3D:
			r_result = Transform3D(p_from);
			return true;
		case Variant::PROJECTION:
			r_result = Projection(p_from);
			return true;
		case Variant::COLOR:
			r_result = Color(p_from);
			return true;
		case Variant::STRING_NAME:
			r_result = StringName(p_from);
			return true;
		case Variant::NODE_PATH:
			r_result = NodePath(p_from);
			return true;
		case Variant::RID:
			r_result = ::RID(p_from);
			return true;
		case Variant::OBJECT:
			if (p_from.get_type() != Variant::NIL && p_from.get_type() != Variant::OBJECT) {
				return false;
			}
			r_result = p_from.get_type() == Variant::OBJECT ? p_from : Variant(static_cast<const Object *>(nullptr));
			return true;
		case Variant::CALLABLE:
			r_result = Callable(p_from);
			return true;
		case Variant::SIGNAL:
			r_result = Signal(p_from);
			return true;
		case Variant::DICTIONARY:
			r_result = Dictionary(p_from);
			return true;
		case Variant::ARRAY:
			r_result = Array(p_from);
			return true;
		case Variant::PACKED_BYTE_ARRAY:
			r_result = PackedByteArray(p_from);
			return true;
		case Variant::PACKED_INT32_ARRAY:
			r_result = PackedInt32Array(p_from);
			return true;
		case Variant::PACKED_INT64_ARRAY:
			r_result = PackedInt64Array(p_from);
			return true;
		case Variant::PACKED_FLOAT32_ARRAY:
			r_result = PackedFloat32Array(p_from);
			return true;
		case Variant::PACKED_FLOAT64_ARRAY:
			r_result = PackedFloat64Array(p_from);
			return true;
		case Variant::PACKED_STRING_ARRAY:
			r_result = PackedStringArray(p_from);
			return true;
		case Variant::PACKED_VECTOR2_ARRAY:
			r_result = PackedVector2Array(p_from);
			return true;
		case Variant::PACKED_VECTOR3_ARRAY:
			r_result = PackedVector3Array(p_from);
			return true;
		case Variant::PACKED_COLOR_ARRAY:
			r_result = PackedColorArray(p_from);
			return true;
		case Variant::PACKED_VECTOR4_ARRAY:
			r_result = PackedVector4Array(p_from);
			return true;
		case Variant::VARIANT_MAX:
			break;
	}
	return false;
}

Variant ContainerTypeValidator::default_of(Variant::Type p_type) {
	// Every conversion of NIL gives its target's default value.
	Variant r;
	construct_from(p_type, Variant(), r);
	return r;
}

bool ContainerTypeValidator::_internal_validate(Variant &r_variant, const char *p_operation) const {
	const Variant::Type from = r_variant.get_type();
	if (from == Variant::NIL && type == Variant::OBJECT) {
		// NIL stays NIL: object containers may hold NIL elements.
		return true;
	}
	if (Variant::can_convert_strict(from, type)) {
		Variant converted;
		if (construct_from(type, r_variant, converted)) {
			r_variant = converted;
			return true;
		}
	}
	ERR_FAIL_V_MSG(false, String("Attempted to ") + p_operation + " a variable of type '" + Variant::get_type_name(from) + "' into a " + context + " of type '" + Variant::get_type_name(type) + "'.");
}

bool ContainerTypeValidator::_internal_validate_object(const Variant &p_variant, const char *p_operation) const {
	const ObjectID id = ObjectID(p_variant);
	if (id.is_null()) {
		return true; // A null object passes every constraint.
	}
	Object *object = ObjectDB::get_instance(id);
	if (object == nullptr) {
		ERR_FAIL_V_MSG(false, String("Attempted to ") + p_operation + " an invalid (previously freed?) object instance into a '" + context + "'.");
	}

	if (class_name.is_empty()) {
		return true;
	}
	const StringName &obj_class = object->get_class_name();
	if (obj_class != class_name) {
		if (!ClassDB::is_parent_class(obj_class, class_name)) {
			ERR_FAIL_V_MSG(false, String("Attempted to ") + p_operation + " an object of type '" + String(obj_class) + "' into a " + context + ", which does not inherit from '" + String(class_name) + "'.");
		}
	}

	if (script.get_type() == Variant::NIL) {
		return true;
	}
	const bool inherits = script_inherits(object->get_script(), script);
	if (!inherits) {
		ERR_FAIL_V_MSG(false, String("Attempted to ") + p_operation + " an object into a " + context + ", that does not inherit from '" + String(class_name_of(script)) + "'.");
	}
	return true;
}

bool ContainerTypeValidator::is_same_type(const ContainerTypeValidator &p_other) const {
	return type == p_other.type && class_name == p_other.class_name && script.identity_compare(p_other.script);
}

bool ContainerTypeValidator::accepts_type_of(const ContainerTypeValidator &p_other) const {
	if (is_same_type(p_other)) {
		return true;
	}
	if (type == Variant::NIL) {
		return true;
	}
	if (type != Variant::OBJECT || p_other.type != Variant::OBJECT) {
		return false;
	}
	if (class_name.is_empty()) {
		return true;
	}
	if (p_other.class_name.is_empty()) {
		return false;
	}
	if (class_name != p_other.class_name && !ClassDB::is_parent_class(p_other.class_name, class_name)) {
		return false;
	}
	if (script.get_type() == Variant::NIL) {
		return true;
	}
	if (p_other.script.get_type() == Variant::NIL) {
		return false;
	}
	return script_inherits(p_other.script, script);
}
