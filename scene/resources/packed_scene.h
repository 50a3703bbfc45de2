// Packed scenes: SceneState, the flat tables of one saved scene, and
// PackedScene, the resource that owns one state.
//
// Tables: names (class, node, property, group, signal and method names) and
// variants (property values, sub-scenes, placeholder paths, bound values,
// the base scene) are indexed by the node and connection records. Packing
// interns each distinct name and value once; the text loader appends one
// entry per use.
//
// Reference encoding (parent, owner, connection ends): -1 none; bit 30 clear
// an index into the node table; bit 30 set (FLAG_REF_IS_PATH) the low 24 bits
// index node_paths. Instance: -1 none; low 24 bits index variants (a
// PackedScene, or a path string when FLAG_INSTANCE_IS_PLACEHOLDER is set).
// Property names: bit 30 marks a value of node paths resolved after the tree
// exists; the low 30 bits index names.
//
// Every index stored in the tables is checked once, when a state is filled
// from outside data (set_bundled_scene, the text reader) or, for states built
// through the add_* operations, before the first instantiation after a
// change: a state with an index outside its table is refused as corrupt, so
// instantiation, the queries and the saver read the tables without running
// off them.
//
// Threads: a state is filled on one thread and may then be instantiated from
// several at once; the one write instantiation makes (a node id that follows
// the node found in a sub-scene) is taken under the state's lock.
//
// Sections: SceneState tables and building operations (packed_scene.cpp),
// the scene dictionary (packed_scene.cpp), queries (scene_state_queries.cpp),
// instantiation (scene_state_instantiate.cpp), packing
// (scene_state_pack.cpp), PackedScene (packed_scene.cpp).
#pragma once

#include "core/io/resource.h"
#include "core/os/mutex.h"
#include "core/templates/hash_map.h"
#include "core/templates/hash_set.h"
#include "core/templates/local_vector.h"
#include "core/templates/vector.h"
#include "core/variant/dictionary.h"
#include "core/variant/type_info.h"

class Node;
class PackedScene;

class SceneState : public RefCounted {
	VXCLASS(SceneState, RefCounted);

public:
	enum {
		FLAG_REF_IS_PATH = 0x40000000,
		TYPE_INSTANTIATED = 0x7FFFFFFF,
		FLAG_INSTANCE_IS_PLACEHOLDER = 0x40000000,
		FLAG_PROPERTY_IS_NODE_PATH = 0x40000000,
		FLAG_MASK = 0xFFFFFF,
		PROPERTY_NAME_MASK = 0x3FFFFFFF,
		PARENT_NOT_SAVED = 0x7FFFFFFF,
		NO_PARENT_SAVED = 0x7FFFFFFF,
		// Connect flag of every connection instantiation makes; packing
		// clears it again.
		CONNECT_FROM_INSTANCE = 32,
	};

	enum GenEditState {
		GEN_EDIT_STATE_DISABLED,
		GEN_EDIT_STATE_INSTANCE,
		GEN_EDIT_STATE_MAIN,
		GEN_EDIT_STATE_MAIN_INHERITED,
	};

	struct PropertyRecord {
		int32_t name = 0;
		int32_t value = 0;
	};

	struct NodeRecord {
		int32_t parent = 0;
		int32_t owner = 0;
		int32_t type = 0;
		int32_t name = 0;
		int32_t instance = 0;
		int32_t index = 0;
		Vector<PropertyRecord> properties;
		Vector<int32_t> groups;
	};

	struct ConnectionRecord {
		int32_t from = 0;
		int32_t to = 0;
		int32_t signal = 0;
		int32_t method = 0;
		int32_t flags = 0;
		int32_t unbinds = 0;
		Vector<int32_t> binds;
	};

	// The value map of a pack call: values are the same entry when their
	// hashes match and they compare equal semantically.
	struct PackValueHasher {
		static uint32_t hash(const Variant &p_value) { return p_value.hash(); }
	};
	struct PackValueComparator {
		static bool compare(const Variant &p_lhs, const Variant &p_rhs) { return p_lhs.hash_compare(p_rhs, 0, true); }
	};
	typedef HashMap<Variant, int32_t, PackValueHasher, PackValueComparator> PackValueMap;


private:
	Vector<StringName> names;
	Vector<Variant> variants;
	Vector<NodePath> node_paths;
	Vector<Vector<int32_t>> id_paths;
	Vector<int32_t> node_ids;
	Vector<NodePath> editable_instances;
	HashMap<NodePath, int32_t> node_path_cache;
	HashMap<int32_t, int32_t> base_scene_node_map;
	int32_t base_scene_idx = -1;
	Vector<NodeRecord> nodes;
	Vector<ConnectionRecord> connections;
	String path;
	uint64_t modified_time = 0;

	// Whether every stored index was checked since the last change.
	bool tables_checked = true;
	// Guards the node id fix-up of concurrent instantiations.
	mutable Mutex node_ids_mutex;

	struct DeferredNodePathAssignment {
		ObjectID base;
		StringName property;
		Variant value;
	};

	// Packing (scene_state_pack.cpp).
	Error _parse_node(Node *p_owner, Node *p_node, int p_parent_idx, HashMap<StringName, int32_t> &name_map, PackValueMap &variant_map, HashMap<Node *, int32_t> &node_map, HashMap<Node *, int32_t> &nodepath_map, HashSet<int32_t> &r_saved_ids);
	Error _parse_connections(Node *p_owner, Node *p_node, HashMap<StringName, int32_t> &name_map, PackValueMap &variant_map, HashMap<Node *, int32_t> &node_map, HashMap<Node *, int32_t> &nodepath_map);
	Array _sanitize_pinned_properties(const Node *p_node) const;
	static bool _array_has_local_resource(const Array &p_array);

	// Queries.
	Vector<String> _get_node_groups_bind(int p_idx) const;
	int _find_base_scene_node_remap_key(int p_idx) const;

protected:
	static void _bind_methods();

public:
	// Checks every stored index against its table; reports the first bad one
	// and returns ERR_FILE_CORRUPT.
	Error validate_tables();

	// Instantiation (scene_state_instantiate.cpp).
	Node *instantiate(GenEditState p_edit_state) const;
	Node *_recover_node_path_index(Node *p_base, int p_idx) const;
	static Node *find_node_by_unique_id(Node *p_scene_root, Node *p_start, int32_t p_id);

	// Packing.
	Error pack(Node *p_scene);

	// Building operations: each appends and returns the new entry's index;
	// the checked ones report an index error and append nothing.
	int32_t add_name(const StringName &p_name);
	int32_t add_value(const Variant &p_value);
	int32_t add_node_path(const NodePath &p_path, const Vector<int32_t> &p_id_path = Vector<int32_t>());
	int32_t add_node(int32_t p_parent, int32_t p_owner, int32_t p_type, int32_t p_name, int32_t p_instance, int32_t p_index, int32_t p_unique_id);
	void add_node_property(int32_t p_node, int32_t p_name, int32_t p_value, bool p_node_path = false);
	void add_node_group(int32_t p_node, int32_t p_group);
	void set_base_scene(int32_t p_idx);
	void add_connection(int32_t p_from, int32_t p_to, int32_t p_signal, int32_t p_method, int32_t p_flags, int32_t p_unbinds, const Vector<int32_t> &p_binds);
	void add_editable_instance(const NodePath &p_path);

	void clear();
	Error copy_from(const Ref<SceneState> &p_scene_state);

	void set_bundled_scene(const Dictionary &p_dictionary);
	Dictionary get_bundled_scene() const;

	void set_path(const String &p_path) { path = p_path; }
	String get_path() const { return path; }
	virtual void set_modified_time(uint64_t p_time) { modified_time = p_time; }
	uint64_t get_modified_time() const { return modified_time; }

	// Lookups kept with the tables.
	Vector<int32_t> get_node_id_path(int p_idx) const;
	Ref<Resource> find_resource_by_path(const String &p_path) const;
	HashSet<StringName> collect_node_groups() const;
	bool rename_group_in_nodes(const StringName &p_old_name, const StringName &p_new_name);
	bool erase_group_from_nodes(const StringName &p_name);

	// Queries (scene_state_queries.cpp). Indices outside their table report
	// an index error and give the failure value.
	int find_node_by_path(const NodePath &p_node) const;
	Variant get_property_value(int p_node, const StringName &p_property, bool &r_found, bool &r_node_deferred) const;
	bool is_node_in_group(int p_node, const StringName &p_group) const;
	bool is_connection(int p_node, const StringName &p_signal, int p_to_node, const StringName &p_to_method) const;
	bool has_connection(const NodePath &p_node_from, const StringName &p_signal, const NodePath &p_node_to, const StringName &p_method, bool p_no_inheritance = false);
	Ref<SceneState> get_base_scene_state() const;

	int get_node_count() const { return nodes.size(); }
	StringName get_node_type(int p_idx) const;
	StringName get_node_name(int p_idx) const;
	NodePath get_node_path(int p_idx, bool p_for_parent = false) const;
	NodePath get_node_owner_path(int p_idx) const;
	Vector<int32_t> get_node_parent_id_path(int p_idx) const;
	Vector<int32_t> get_node_owner_id_path(int p_idx) const;
	int32_t get_node_id(int p_idx) const;
	bool is_node_instance_placeholder(int p_idx) const;
	String get_node_instance_placeholder(int p_idx) const;
	Ref<PackedScene> get_node_instance(int p_idx) const;
	Vector<StringName> get_node_groups(int p_idx) const;
	int get_node_index(int p_idx) const;
	int get_node_property_count(int p_idx) const;
	StringName get_node_property_name(int p_idx, int p_prop) const;
	Variant get_node_property_value(int p_idx, int p_prop) const;
	Vector<String> get_node_deferred_nodepath_properties(int p_idx) const;

	int get_connection_count() const { return connections.size(); }
	NodePath get_connection_source(int p_idx) const;
	Vector<int32_t> get_connection_source_id_path(int p_idx) const;
	StringName get_connection_signal(int p_idx) const;
	NodePath get_connection_target(int p_idx) const;
	Vector<int32_t> get_connection_target_id_path(int p_idx) const;
	StringName get_connection_method(int p_idx) const;
	int get_connection_flags(int p_idx) const;
	int get_connection_unbinds(int p_idx) const;
	Array get_connection_binds(int p_idx) const;

	Vector<NodePath> get_editable_instances() const { return editable_instances; }

	// Raw tables, for the savers.
	const Vector<StringName> &get_names() const { return names; }
	const Vector<Variant> &get_variants() const { return variants; }
	int32_t get_base_scene_index() const { return base_scene_idx; }

	SceneState() {}
};

class PackedScene : public Resource {
	VXCLASS(PackedScene, Resource);

	Ref<SceneState> state;

	void _set_bundled_scene(const Dictionary &p_scene);
	Dictionary _get_bundled_scene() const;

protected:
	static void _bind_methods();

public:
	enum GenEditState {
		GEN_EDIT_STATE_DISABLED,
		GEN_EDIT_STATE_INSTANCE,
		GEN_EDIT_STATE_MAIN,
		GEN_EDIT_STATE_MAIN_INHERITED,
	};

	Error pack(Node *p_scene);
	void clear();
	bool can_instantiate() const;
	Node *instantiate(GenEditState p_edit_state = GEN_EDIT_STATE_DISABLED) const;
	void replace_state(const Ref<SceneState> &p_by) { state = p_by; }
	void make_new_state();
	Ref<SceneState> get_state() const { return state; }

	String get_default_extension() const override { return "scn"; }
	bool is_reloadable_from_file() const { return false; }
	void reset_state() override;
	void reload_from_path() override;
	void set_path(const String &p_path, bool p_take_over = false) override;
	void set_path_cache(const String &p_path) override;

	PackedScene();
};

VARIANT_ENUM_CAST(PackedScene::GenEditState);
