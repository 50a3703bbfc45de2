// InstancePlaceholder: stands in a scene for a sub-scene instance that is
// loaded only on request. Property assignments the node itself does not
// take are kept in order (a name may repeat) and applied to the instance
// that create_instance makes. Main thread, like any node.
#pragma once

#include "core/io/resource.h"
#include "scene/main/node.h"

class InstancePlaceholder : public Node {
	VXCLASS(InstancePlaceholder, Node);

	struct StoredProperty {
		StringName name;
		Variant value;
	};

	String instance_path;
	List<StoredProperty> stored_values;

	Node *_find_node_for_path(Node *p_instance, const NodePath &p_path) const;
	void _set_value_on_instance(Node *p_instance, const StoredProperty &p_entry) const;

protected:
	bool _set(const StringName &p_name, const Variant &p_value);
	bool _get(const StringName &p_name, Variant &r_ret) const;
	void _get_property_list(List<PropertyInfo> *p_list) const;
	static void _bind_methods();

public:
	void set_instance_path(const String &p_path) { instance_path = p_path; }
	String get_instance_path() const { return instance_path; }
	// Name to value; later stores of a name win. With p_with_order, the
	// names in store order under the key ".order".
	Dictionary get_stored_values(bool p_with_order = false) const;
	// Instances the scene (p_custom_scene, else the one at the instance path)
	// beside the placeholder, or in its place with p_replace. The scene is
	// any resource of the packed-scene class, instanced through its
	// "instantiate" method. Null outside a tree, without parent or scene.
	Node *create_instance(bool p_replace = false, const Ref<Resource> &p_custom_scene = Ref<Resource>());
};
