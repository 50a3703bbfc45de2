// WeakRef: names an object by its ObjectID without keeping it alive. Each
// get_ref looks the object up again, so a freed object (or a new object in
// its slot, which carries another validator) answers Nil.
//
// Threads: get_ref may run on any thread; a reference-counted object is held
// by a temporary reference while the result is made. A plain object found by
// get_ref can still be freed by another thread afterwards.
#pragma once

#include "core/object/ref_counted.h"

class WeakRef : public RefCounted {
	VXCLASS(WeakRef, RefCounted);

	ObjectID ref;

protected:
	static void _bind_methods();

public:
	// Nil when empty or the object is gone; an object value holding null
	// while a reference-counted object is being freed.
	Variant get_ref() const;
	// Null empties the reference.
	void assign_object(Object *p_obj);
	void assign_reference(const Ref<RefCounted> &p_ref);

	WeakRef() {}
};
