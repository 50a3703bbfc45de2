// Test-only access to the object fields that the extension layer and the
// instance-binding operations set, and to the class chain walks.
#pragma once

#include "core/object/object.h"

class ObjectTestAccess {
public:
	static void attach_extension(Object *p_object, ObjectVXExtension *p_extension, void *p_instance) {
		p_object->_extension = p_extension;
		p_object->_extension_instance = p_instance;
	}
	static bool property_can_revert(Object *p_object, const StringName &p_name) {
		return p_object->_property_can_revertv(p_name);
	}
	// p_bindings must have been allocated with Memory::alloc_static; the
	// object frees it.
	static void set_bindings(Object *p_object, InstanceBinding *p_bindings, uint32_t p_count) {
		p_object->_instance_bindings = p_bindings;
		p_object->_instance_binding_count = p_count;
	}
};
