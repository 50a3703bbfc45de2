// ResourcePreloader: a node that keeps named resources loaded with its
// scene. Names are unique; adding under a taken name picks "name 2",
// "name 3" and so on. Saved as the "resources" property: [names, resources]
// sorted by name. Main thread; holds one reference per resource.
#pragma once

#include "core/io/resource.h"
#include "scene/main/node.h"

class ResourcePreloader : public Node {
	VXCLASS(ResourcePreloader, Node);

	HashMap<StringName, Ref<Resource>> resources;

protected:
	static void _bind_methods();

public:
	// Restores from the saved form. The set is emptied first: malformed input
	// (not two arrays of equal size) leaves it empty; null resources are
	// reported and skipped.
	void _set_resources(const Array &p_data);
	Array _get_resources() const;

	void add_resource(const StringName &p_name, const Ref<Resource> &p_resource);
	void remove_resource(const StringName &p_name);
	// Moves the entry to the end of the order under the new (or a free) name.
	void rename_resource(const StringName &p_from_name, const StringName &p_to_name);
	bool has_resource(const StringName &p_name) const { return resources.has(p_name); }
	// Null (reported) when absent.
	Ref<Resource> get_resource(const StringName &p_name) const;
	PackedStringArray get_resource_list() const;
	void get_resource_list(List<StringName> *p_list) const;
};
