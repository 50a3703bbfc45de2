// The calls through which the Variant core reaches the object model: lookup
// by id, an object's own id and counted flag, and the reference counts of
// counted objects. Kept in one place so the object paths of Variant read the
// same everywhere.
#pragma once

#include "core/object/object_id.h"
#include "core/string/ustring.h"
#include "core/templates/rid.h"

class Object;

namespace variant_object {

// The live object with that id, or null (a stale id of a freed object).
Object *get_instance(ObjectID p_id);
ObjectID get_instance_id(const Object *p_object);
bool is_ref_counted(const Object *p_object);
// The first reference of a counted object; false when refused.
bool init_ref(Object *p_object);
// One more reference; false when the count already reached 0.
bool reference(Object *p_object);
// Drops one reference; destroys the object when that was the last one and
// its pre-delete handling agrees.
void unreference(Object *p_object);

// The object's text form (script, extension, then class).
String to_string(Object *p_object);
// The class name, followed by "(file)" when a script from a resource file is
// attached.
String get_class_name_with_script(Object *p_object);
// The object's own RID through its "get_rid" method; empty when the call
// fails or gives no RID.
RID get_rid(Object *p_object);

} // namespace variant_object
