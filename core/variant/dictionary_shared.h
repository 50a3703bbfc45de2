// The shared record behind Dictionary handles; only the Dictionary sources
// see it.
#pragma once

#include "core/templates/safe_refcount.h"
#include "core/variant/container_type_validate.h"
#include "core/variant/dictionary.h"

struct DictionaryShared {
	SafeRefCount refcount;
	// Non-null once read-only: the scratch slot writable access hands out.
	Variant *read_only = nullptr;
	VariantDictionaryMap variant_map;
	ContainerTypeValidator typed_key;
	ContainerTypeValidator typed_value;
	// Handed out by keyed access for a refused key; made on first need.
	Variant *fallback_value = nullptr;

	DictionaryShared() { refcount.init(); }
	~DictionaryShared() {
		if (read_only) {
			memdelete(read_only);
		}
		if (fallback_value) {
			memdelete(fallback_value);
		}
	}
};
