// PropertyUtils: what a property of an object reads as when nobody has set
// it on that object, so savers can store only what differs. The lookup goes
// to the object's script, then to the class database. Also keeps the
// custom-type script of an object as metadata naming the script by its
// unique resource identifier. Main thread (reads objects and loads scripts).
#pragma once

#include "core/object/object.h"
#include "core/object/ref_counted.h"
#include "core/object/script_language.h"
#include "core/variant/variant.h"

namespace PropertyUtils {

// r_valid: a default exists. r_is_class_default: the lookup reached the
// class database. An indexed name with no class entry ("layers/12") is a
// valid Nil.
Variant get_property_default_value(const Object *p_object, const StringName &p_property, bool *r_valid = nullptr, bool *r_is_class_default = nullptr);

// Whether stored value a and live value b count as different: floats as
// 32-bit with a small relative tolerance; node paths (or arrays of them)
// against the nodes they lead to from p_object; null objects as Nil.
bool values_differ(const Object *p_object, const Variant &p_a, const Variant &p_b);

// Null when absent; an unusable identifier is removed from the metadata.
Ref<Script> get_custom_type_script(Object *p_object);
void assign_custom_type_script(Object *p_object, const Ref<Script> &p_script);

} // namespace PropertyUtils
