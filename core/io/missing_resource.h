// MissingResource: stands in for a resource whose class this engine lacks
// (for example one an absent extension would provide). The loaders create
// it, name the missing class, and let it record every stored property the
// file sets; saving it again writes that class name and those properties,
// so the resource survives a load and save unchanged.
//
// While recording, every property set is kept (in first-set order); after
// that only recorded names can be read or changed. One thread at a time.
#pragma once

#include "core/io/resource.h"
#include "core/templates/hash_map.h"

class MissingResource : public Resource {
	VXCLASS(MissingResource, Resource);

	HashMap<StringName, Variant> properties;
	String original_class;
	bool recording_properties = false;

protected:
	bool _set(const StringName &p_name, const Variant &p_value);
	bool _get(const StringName &p_name, Variant &r_ret) const;
	void _get_property_list(List<PropertyInfo> *p_list) const;

	static void _bind_methods();

public:
	void set_original_class(const String &p_class) { original_class = p_class; }
	String get_original_class() const { return original_class; }

	void set_recording_properties(bool p_enable) { recording_properties = p_enable; }
	bool is_recording_properties() const { return recording_properties; }

	// Saved under the class it replaces.
	String get_save_class() const override { return original_class; }

	MissingResource() {}
};
