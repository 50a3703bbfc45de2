// The shared record behind Array handles; only the Array sources see it.
#pragma once

#include "core/templates/safe_refcount.h"
#include "core/templates/vector.h"
#include "core/variant/container_type_validate.h"
#include "core/variant/variant.h"

struct ArrayShared {
	SafeRefCount refcount;
	// Copy-on-write on its own: two records may share one buffer.
	Vector<Variant> array;
	// Non-null once read-only: the scratch slot writable access hands out.
	Variant *read_only = nullptr;
	ContainerTypeValidator typed;

	ArrayShared() { refcount.init(); }
};
