// Snapshots of the running game's scene tree and of single objects, flattened
// into plain Arrays for the remote debugging tool.
//
// Tree array: six values per node in depth-first pre-order (child count with
// internal children, name, type name, instance id, scene file path, view
// flags); the child counts alone give the tree's shape.
// Object array: [id, class name, [property arrays]], each property array
// [name, type, hint, hint string, usage, value].
//
// Captures and writers run on the main thread; the readers are the receiving
// side's half of the format.
#pragma once

#include "core/object/object.h"
#include "core/object/object_id.h"
#include "core/templates/list.h"
#include "core/variant/array.h"

class Node;
class Script;
class ScriptInstance;

struct RemoteTreeNode {
	int32_t child_count = 0;
	String name;
	String type_name;
	ObjectID id;
	String scene_file_path;
	uint8_t view_flags = 0;

	enum {
		VIEW_HAS_VISIBLE_METHOD = 2,
		VIEW_VISIBLE = 4,
		VIEW_VISIBLE_IN_TREE = 8,
	};
};

class RemoteTreeSnapshot {
public:
	List<RemoteTreeNode> nodes;

	RemoteTreeSnapshot() {}
	explicit RemoteTreeSnapshot(Node *p_root);

	void serialize(Array &r_arr) const;
	void deserialize(const Array &p_arr);
};

struct SnapshotProperty {
	PropertyInfo info;
	Variant value;
};

class RemoteObjectSnapshot {
public:
	// Every sender bounds single values to this encoded size.
	static constexpr int MAX_VALUE_SIZE = 1048576;

	ObjectID id;
	String class_name;
	List<SnapshotProperty> properties;

	RemoteObjectSnapshot() {}
	explicit RemoteObjectSnapshot(Object *p_obj);
	explicit RemoteObjectSnapshot(ObjectID p_id);

	void gather_script_properties(Script *p_script, ScriptInstance *p_instance);
	// Appends id, class name and the property arrays; a resource with a path
	// travels as its path, a value encoding to more than p_max_size bytes as
	// nil with the "too big" hint. The substitutions are kept here too.
	void serialize(Array &r_arr, int p_max_size = MAX_VALUE_SIZE);
	void deserialize(const Array &p_arr);

private:
	void _capture(Object *p_obj);
};
