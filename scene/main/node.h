// Node: the element of every scene. A node has a name unique among its
// siblings, a parent, ordered children, an owner (the root of the saved scene
// it belongs to), and a place in at most one SceneTree.
//
// Sections: record and lifecycle; children and their order; names, owner and
// unique names; paths and lookup; tree entry, readiness and exit; processing,
// process modes and pause; thread guards.
//
// Children: child_map keys the children by name in insertion order (the order
// every tree walk follows; exits walk it backwards); children_cache holds
// them in position order: front internal children, plain children, back
// internal children. Each child's sibling_index is its place within its own
// group. Appending in order keeps the cache valid; removals and out-of-order
// additions mark it stale and the next index read rebuilds it with one sort.
//
// Walks: while a node walks its own children (enter, ready, exit, moves,
// propagation) its `blocked` count is above 0 and adding, removing and moving
// its children is refused with a report pointing at the deferred forms.
//
// Ownership: a parent owns its children (deleting the parent deletes them,
// the last added first). The owner relation does not own anything.
//
// Threads: nodes outside a tree may be built on any thread. A node inside a
// tree accepts structural changes from the main thread only, and every
// mutating operation first asks is_accessible_from_caller_thread (the thread
// may touch nodes and the node is outside a tree, or the thread is running
// the node's process thread group).
#pragma once

#include "core/object/object.h"
#include "core/input/input_event.h"
#include "core/io/resource.h"
#include "core/object/ref_counted.h"
#include "core/object/vx_virtual_method.h"
#include "core/string/node_path.h"
#include "core/templates/hash_map.h"
#include "core/templates/list.h"
#include "core/templates/local_vector.h"

#include <atomic>

class SceneTree;
class Viewport;
class Window;

class MultiplayerAPI;
class Node : public Object {
	VXCLASS(Node, Object);
	friend class SceneTree;
	friend class SceneState;

public:
	enum ProcessMode : unsigned int {
		PROCESS_MODE_INHERIT,
		PROCESS_MODE_PAUSABLE,
		PROCESS_MODE_WHEN_PAUSED,
		PROCESS_MODE_ALWAYS,
		PROCESS_MODE_DISABLED,
	};
	enum ProcessThreadGroup {
		PROCESS_THREAD_GROUP_INHERIT,
		PROCESS_THREAD_GROUP_MAIN_THREAD,
		PROCESS_THREAD_GROUP_SUB_THREAD,
	};
	enum ProcessThreadMessages {
		FLAG_PROCESS_THREAD_MESSAGES = 1,
		FLAG_PROCESS_THREAD_MESSAGES_PHYSICS = 2,
		FLAG_PROCESS_THREAD_MESSAGES_ALL = 3,
	};
	enum PhysicsInterpolationMode : unsigned int {
		PHYSICS_INTERPOLATION_MODE_INHERIT,
		PHYSICS_INTERPOLATION_MODE_ON,
		PHYSICS_INTERPOLATION_MODE_OFF,
	};
	enum DuplicateFlags {
		DUPLICATE_SIGNALS = 1,
		DUPLICATE_GROUPS = 2,
		DUPLICATE_SCRIPTS = 4,
		DUPLICATE_USE_INSTANTIATION = 8,
		DUPLICATE_INTERNAL_STATE = 16,
		DUPLICATE_DEFAULT = 15,
	};
	enum InternalMode {
		INTERNAL_MODE_DISABLED,
		INTERNAL_MODE_FRONT,
		INTERNAL_MODE_BACK,
	};
	enum AutoTranslateMode : unsigned int {
		AUTO_TRANSLATE_MODE_INHERIT,
		AUTO_TRANSLATE_MODE_ALWAYS,
		AUTO_TRANSLATE_MODE_DISABLED,
	};

	enum {
		NOTIFICATION_ENTER_TREE = 10,
		NOTIFICATION_EXIT_TREE = 11,
		NOTIFICATION_MOVED_IN_PARENT = 12,
		NOTIFICATION_READY = 13,
		NOTIFICATION_PAUSED = 14,
		NOTIFICATION_UNPAUSED = 15,
		NOTIFICATION_PHYSICS_PROCESS = 16,
		NOTIFICATION_PROCESS = 17,
		NOTIFICATION_PARENTED = 18,
		NOTIFICATION_UNPARENTED = 19,
		NOTIFICATION_SCENE_INSTANTIATED = 20,
		NOTIFICATION_DRAG_BEGIN = 21,
		NOTIFICATION_DRAG_END = 22,
		NOTIFICATION_PATH_RENAMED = 23,
		NOTIFICATION_CHILD_ORDER_CHANGED = 24,
		NOTIFICATION_INTERNAL_PROCESS = 25,
		NOTIFICATION_INTERNAL_PHYSICS_PROCESS = 26,
		NOTIFICATION_POST_ENTER_TREE = 27,
		NOTIFICATION_DISABLED = 28,
		NOTIFICATION_ENABLED = 29,
		// Window and viewport events, sent by the window layer and viewports.
		NOTIFICATION_WM_MOUSE_ENTER = 1002,
		NOTIFICATION_WM_MOUSE_EXIT = 1003,
		NOTIFICATION_WM_WINDOW_FOCUS_IN = 1004,
		NOTIFICATION_WM_WINDOW_FOCUS_OUT = 1005,
		NOTIFICATION_WM_CLOSE_REQUEST = 1006,
		NOTIFICATION_WM_GO_BACK_REQUEST = 1007,
		NOTIFICATION_WM_SIZE_CHANGED = 1008,
		NOTIFICATION_WM_DPI_CHANGE = 1009,
		NOTIFICATION_VP_MOUSE_ENTER = 1010,
		NOTIFICATION_VP_MOUSE_EXIT = 1011,
		NOTIFICATION_WM_POSITION_CHANGED = 1012,
		NOTIFICATION_TRANSFORM_CHANGED = 2000,
		NOTIFICATION_RESET_PHYSICS_INTERPOLATION = 2001,
		NOTIFICATION_TRANSLATION_CHANGED = 2010,
		// Sent by the tree's accessibility pass: publish the node's element,
		// or drop it because the window it lived in went away.
		NOTIFICATION_ACCESSIBILITY_UPDATE = 3000,
		NOTIFICATION_ACCESSIBILITY_INVALIDATE = 3001,
		// Sent to every node when the tree suspends or resumes processing.
		NOTIFICATION_SUSPENDED = 9003,
		NOTIFICATION_UNSUSPENDED = 9004,
	};

	// One group membership: whether it is saved with the scene, and the
	// tree's record of the group while the node is inside a tree.
	struct GroupData {
		bool persistent = false;
		void *group = nullptr;
	};

private:
	// The node record. Field order is the declared layout every node class
	// shares; the flags and modes are packed.
	struct Data {
		String scene_file_path;
		Ref<RefCounted> scene_instance_state;
		Ref<RefCounted> scene_inherited_state;
		Node *parent = nullptr;
		Node *owner = nullptr;
		HashMap<StringName, Node *> child_map;
		bool children_cache_stale = false;
		LocalVector<Node *> children_cache;
		HashMap<StringName, Node *> unique_owned_nodes;
		bool unique_name_in_owner = false;
		InternalMode internal_mode = INTERNAL_MODE_DISABLED;
		int32_t internal_children_front_count_cache = 0;
		int32_t internal_children_back_count_cache = 0;
		int32_t plain_children_count_cache = 0;
		int32_t sibling_index = -1;
		int32_t depth = -1;
		int32_t blocked = 0;
		StringName name;
		String editor_description;
		Viewport *viewport = nullptr;
		RID accessibility_element;
		HashMap<StringName, GroupData> group_entries;
		List<Node *>::Element *owner_list_entry = nullptr;
		List<Node *> *owned_nodes = nullptr;
		ProcessThreadGroup process_thread_group = PROCESS_THREAD_GROUP_INHERIT;
		Node *thread_group_owner = nullptr;
		int32_t process_thread_group_order = 0;
		uint64_t process_thread_messages = 0;
		void *process_group_record = nullptr;
		int32_t multiplayer_authority = 1;
		Variant rpc_config;
		int32_t process_priority = 0;
		int32_t process_physics_priority = 0;

		// Read for every node on every processing pass: kept together, beside
		// the flags, so the pass touches few cache lines per node.
		SceneTree *tree = nullptr;
		Node *process_mode_owner = nullptr;
		ProcessMode process_mode : 3;
		PhysicsInterpolationMode physics_interpolation_mode : 2;
		AutoTranslateMode auto_translate_mode : 2;

		bool physics_process : 1;
		bool process : 1;
		bool physics_process_internal : 1;
		bool process_internal : 1;
		bool process_input : 1;
		bool process_shortcut_input : 1;
		bool process_unhandled_input : 1;
		bool process_unhandled_key_input : 1;
		bool physics_interpolated : 1;
		bool interpolation_reset_requested : 1;
		bool client_side_interpolation : 1;
		bool identity_transform : 1;
		bool use_load_placeholder : 1;
		bool display_folded : 1;
		bool editable_instance : 1;
		bool ready_propagated : 1;
		bool ready_pending : 1;
		bool auto_translating : 1;
		bool auto_translate_stale : 1;
		bool translation_domain_inherited : 1;
		bool translation_domain_stale : 1;
		// The node's transform never reaches a rendering server instance, so
		// interpolation has nothing to reset on it.
		bool physics_interpolation_no_server_transform : 1;

		int32_t scene_unique_id = 0;
		NodePath *cached_path = nullptr;

		Data();
	} data;

	// Guards get_path's cache: worker threads describe nodes in messages.
	mutable BinaryMutex cached_path_mutex;

	static std::atomic<uint64_t> live_node_count;
	static std::atomic<uint32_t> auto_name_counter;

	// Children.
	void _update_children_cache_impl() const;
	_FORCE_INLINE_ void _update_children_cache() const {
		if (unlikely(data.children_cache_stale)) {
			_update_children_cache_impl();
		}
	}
	int _position_in_parent() const;
	void _attach_child(Node *p_child, const StringName &p_name, InternalMode p_mode);
	void _move_child(Node *p_child, int p_index, bool p_ignore_end = false);
	static void _mark_groups_changed_walk(Node *p_node);

	// Names and owners.
	void _validate_child_name(Node *p_child, bool p_force_human_readable = false);
	StringName _generate_readable_child_name(const Node *p_child, StringName p_name) const;
	void _set_owner_nocheck(Node *p_owner);
	void _clean_up_owner();
	void _release_unique_name_in_owner();
	void _acquire_unique_name_in_owner();

	// Tree walks.
	void _switch_tree(SceneTree *p_tree);
	void _tree_enter_walk();
	void _tree_ready_walk();
	void _tree_exit_walk();
	void _tree_after_exit_walk();
	void _process_owner_walk(Node *p_owner, int p_pause_notification, int p_enabled_notification);
	void _interpolation_walk(bool p_interpolated);
	void _interpolation_reset_request_walk();
	void _on_enter_tree();
	void _on_exit_tree();
	void _accessibility_enter_tree();
	void _accessibility_exit_tree();
	void _accessibility_publish();
	void _accessibility_free_element();
	void _on_ready();
	void _on_predelete();
	Viewport *_find_viewport();

	// Processing.
	bool _any_processing() const {
		return data.process || data.process_internal || data.physics_process || data.physics_process_internal;
	}
	ProcessMode _effective_process_mode() const;
	bool _can_process_for(bool p_paused) const;
	void _join_process_group();
	void _leave_process_group();
	enum ProcessFlag { FLAG_PROCESS, FLAG_PHYSICS, FLAG_PROCESS_INTERNAL, FLAG_PHYSICS_INTERNAL };
	void _set_processing_flag(ProcessFlag p_which, bool p_enable);
	void _set_input_flag(int p_which, bool p_enable);
	void _leave_process_group_subtree();
	void _join_process_group_subtree(Node *p_owner);
	class CallQueue *_thread_group_queue() const;
	void _replace_connections_target(Node *p_new_target);
	Node *_duplicate(int p_flags) const;
	static void _duplicate_scripts(const Node *p_source, Node *p_copy);
	static void _duplicate_properties(const Node *p_root, const Node *p_source, Node *p_copy, int p_flags);
	void _duplicate_connections(const Node *p_source_root, Node *p_copy_root) const;
	void _mark_translation_domain_stale_walk();
	// The vararg forms' leading arguments: at least p_needed of them, the
	// one at p_name_index a method name. False with r_error set otherwise.
	void _tree_string_walk(const Node *p_root, String &r_out) const;
	void _tree_string_pretty_walk(const String &p_prefix, bool p_last, String &r_out) const;
	static bool _check_vararg_head(const Variant **p_args, int p_argcount, int p_needed, int p_name_index, Callable::CallError &r_error);
	void _set_priority(int32_t &r_field, const char *p_function, int p_priority);
	// The count of the parent-side group a child of mode p_mode belongs to.
	int32_t &_group_count(InternalMode p_mode);

	String _input_group_name(int p_which) const;
	Node *_get_node_unchecked(const NodePath &p_path) const;

	void _report_guard(const char *p_function, bool p_read) const;

protected:
	void _notification(int p_what);
	static void _bind_methods();

	VXVIRTUAL(void, _process, double)
	VXVIRTUAL(void, _physics_process, double)
	VXVIRTUAL(void, _enter_tree)
	VXVIRTUAL(void, _exit_tree)
	VXVIRTUAL(void, _ready)
	VXVIRTUAL_CONST(PackedStringArray, _get_configuration_warnings)
	VXVIRTUAL_CONST(PackedStringArray, _get_accessibility_configuration_warnings)
	VXVIRTUAL(void, _input, Ref<InputEvent>)
	VXVIRTUAL(void, _shortcut_input, Ref<InputEvent>)
	VXVIRTUAL(void, _unhandled_input, Ref<InputEvent>)
	VXVIRTUAL(void, _unhandled_key_input, Ref<InputEvent>)
	VXVIRTUAL_CONST(RID, _get_focused_accessibility_element)

	// Native input handlers, run after the script's of the same kind unless
	// that one handled the event.
	virtual void input(const Ref<InputEvent> &p_event) {}
	virtual void shortcut_input(const Ref<InputEvent> &p_event) {}
	virtual void unhandled_input(const Ref<InputEvent> &p_event) {}
	virtual void unhandled_key_input(const Ref<InputEvent> &p_event) {}

	// Blocks changes of the children while the caller walks them.
	void _block() { data.blocked++; }
	void _unblock() { data.blocked--; }
	void _set_use_identity_transform_flag(bool p_enable) { data.identity_transform = p_enable; }

	virtual void add_child_notify(Node *) {}
	virtual void remove_child_notify(Node *) {}
	virtual void move_child_notify(Node *) {}
	virtual void owner_changed_notify() {}

public:
	// --- Record and lifecycle -------------------------------------------
	Node();
	~Node() override;

	// Constructed and not yet destroyed nodes, in all threads.
	static uint64_t get_live_node_count() { return live_node_count.load(std::memory_order_relaxed); }

	// Deferred deletion through the node's tree, else the tree singleton;
	// reported and ignored when there is no tree at all.
	void queue_free();
	// The node's absolute path inside a tree, else its name, else its class.
	String describe_for_messages() const;
	// One line per node in no tree: "<id> - Stray Node: <text> (Type: <class>) (Source:<script>)".
	static void print_orphan_nodes();
	static Array get_orphan_node_ids();

	Node *get_parent() const { return data.parent; }
	Node *get_owner() const { return data.owner; }
	const StringName &get_name() const { return data.name; }
	const String &get_scene_file_path() const { return data.scene_file_path; }
	void set_scene_file_path(const String &p_path) { data.scene_file_path = p_path; }
	InternalMode get_internal_mode() const { return data.internal_mode; }
	ProcessMode get_process_mode() const { return data.process_mode; }
	int get_process_priority() const { return data.process_priority; }
	int get_physics_process_priority() const { return data.process_physics_priority; }
	ProcessThreadGroup get_process_thread_group() const { return data.process_thread_group; }
	int get_process_thread_group_order() const { return data.process_thread_group_order; }
	bool is_physics_processing() const { return data.physics_process; }
	bool is_processing() const { return data.process; }
	bool is_physics_processing_internal() const { return data.physics_process_internal; }
	bool is_processing_internal() const { return data.process_internal; }
	bool is_processing_input() const { return data.process_input; }
	bool is_processing_shortcut_input() const { return data.process_shortcut_input; }
	bool is_processing_unhandled_input() const { return data.process_unhandled_input; }
	bool is_processing_unhandled_key_input() const { return data.process_unhandled_key_input; }
	bool is_unique_name_in_owner() const { return data.unique_name_in_owner; }
	bool is_node_ready() const { return !data.ready_pending; }
	bool is_physics_interpolated() const { return data.physics_interpolated; }
	// The node's own flag and the tree's interpolation setting.
	bool is_physics_interpolated_and_enabled() const;
	bool is_using_identity_transform() const { return data.identity_transform; }
	double get_process_delta_time() const;
	double get_physics_process_delta_time() const;

	// --- Children -------------------------------------------------------
	// Refused (reported, nothing changed) off the main thread inside a tree,
	// for a null, self, parented or ancestor node, and while this node is
	// walking its children.
	void add_child(Node *p_child, bool p_force_readable_name = false, InternalMode p_internal = INTERNAL_MODE_DISABLED);
	void add_sibling(Node *p_sibling, bool p_force_readable_name = false);
	void remove_child(Node *p_child);
	void move_child(Node *p_child, int p_index);
	// Negative indexes count from the end; plain children only unless
	// p_include_internal. Null (reported) when out of range.
	Node *get_child(int p_index, bool p_include_internal = false) const;
	int get_child_count(bool p_include_internal = false) const;
	Array get_children(bool p_include_internal = false) const;
	// -1 without parent, and for an internal node without p_include_internal.
	int get_index(bool p_include_internal = false) const;
	bool is_ancestor_of(const Node *p_node) const;
	// True when this node comes after p_node in tree order.
	bool is_greater_than(const Node *p_node) const;

	// --- Names, owner, unique names --------------------------------------
	void set_name(const StringName &p_name);
	// Refusals leave the node without owner: the old owner is released first.
	void set_owner(Node *p_owner);
	void set_unique_name_in_owner(bool p_enabled);
	static String name_number_separator();
	static String increment_decimal_text(const String &p_digits);
	// The name in the casing the project's naming setting chooses.
	static String apply_name_casing(const String &p_name);

	// --- Paths and lookup ------------------------------------------------
	// Absolute path; empty (reported) outside a tree. Cached until the node
	// leaves the tree or a name above it changes.
	NodePath get_path() const;
	// With p_use_unique_path the path starts at the nearest "%" node of this
	// node's scene where one is on the way.
	NodePath get_path_to(const Node *p_node, bool p_use_unique_path = false) const;
	// Relative, absolute (from the root) and "%name" paths; ".." climbs.
	Node *get_node_or_null(const NodePath &p_path) const;
	// As get_node_or_null, reporting a missing node.
	Node *get_node(const NodePath &p_path) const;
	bool has_node(const NodePath &p_path) const { return get_node_or_null(p_path) != nullptr; }
	// Resolves the path's names to a node and its subnames through resource
	// properties; the subnames left over go to r_leftover.
	Node *get_node_and_resource(const NodePath &p_path, Ref<Resource> &r_res, Vector<StringName> &r_leftover, bool p_last_is_property = true) const;
	Array _get_node_and_resource_bind(const NodePath &p_path);
	bool has_node_and_resource(const NodePath &p_path) const;
	// Wildcard searches (* and ?) over the children in position order,
	// depth first; p_owned skips nodes without owner and their subtrees.
	Node *find_child(const String &p_pattern, bool p_recursive = true, bool p_owned = true) const;
	Array find_children(const String &p_pattern, const String &p_type = "", bool p_recursive = true, bool p_owned = true) const;
	Node *find_parent(const String &p_pattern) const;
	// One relative path per line for the node and every descendant
	// (internal ones included), in pre-order.
	String get_tree_string() const;
	// The same subtree drawn with box-drawing connectors, one name per line.
	String get_tree_string_pretty() const;
	void print_tree() const;
	void print_tree_pretty() const;

	// --- Tree ------------------------------------------------------------
	bool is_inside_tree() const { return data.tree != nullptr; }
	SceneTree *get_tree() const;
	// The viewport this node is shown in (a viewport answers itself); null
	// outside a tree.
	Viewport *get_viewport() const { return data.viewport; }
	int get_depth() const { return data.depth; }
	void request_ready();
	void propagate_notification(int p_notification);
	void propagate_call(const StringName &p_method, const Array &p_args = Array(), bool p_parent_first = false);

	// --- Processing ------------------------------------------------------
	void set_process(bool p_process);
	void set_physics_process(bool p_process);
	void set_process_internal(bool p_process);
	void set_physics_process_internal(bool p_process);
	void set_process_input(bool p_enable);
	void set_process_shortcut_input(bool p_enable);
	void set_process_unhandled_input(bool p_enable);
	void set_process_unhandled_key_input(bool p_enable);
	void set_process_priority(int p_priority);
	void set_physics_process_priority(int p_priority);
	void set_process_mode(ProcessMode p_mode);
	// Whether the node processes now: false outside a tree (reported), while
	// the tree is suspended, for disabled nodes and by the pause rule.
	bool can_process() const;
	bool is_enabled() const;
	void set_physics_interpolation_mode(PhysicsInterpolationMode p_mode);
	PhysicsInterpolationMode get_physics_interpolation_mode() const { return data.physics_interpolation_mode; }
	// With the tree's interpolation on: every node below restarts its
	// interpolation from its current transform.
	void reset_physics_interpolation();
	void set_physics_interpolation_no_server_transform(bool p_enable) { data.physics_interpolation_no_server_transform = p_enable; }
	bool is_physics_interpolation_no_server_transform() const { return data.physics_interpolation_no_server_transform; }

	// --- Process thread groups -------------------------------------------
	// Inside a tree: main thread only. The node and every descendant that
	// inherits its group are re-filed under the new owner.
	void set_process_thread_group(ProcessThreadGroup p_mode);
	void set_process_thread_group_order(int p_order);
	void set_process_thread_messages(BitField<ProcessThreadMessages> p_flags);
	BitField<ProcessThreadMessages> get_process_thread_messages() const { return int64_t(data.process_thread_messages); }
	// Queued in the node's process group and run on that group's thread when
	// the tree next processes the group. Refused outside a tree.
	Error call_deferred_thread_groupp(const StringName &p_method, const Variant **p_args, int p_argcount, bool p_show_error = false);
	template <typename... VarArgs>
	Error call_deferred_thread_group(const StringName &p_method, VarArgs... p_args) {
		const Variant args[sizeof...(p_args) + 1] = { Variant(p_args)..., Variant() };
		const Variant *argptrs[sizeof...(p_args) + 1];
		for (uint32_t i = 0; i < sizeof...(p_args); i++) {
			argptrs[i] = &args[i];
		}
		return call_deferred_thread_groupp(p_method, argptrs, int(sizeof...(p_args)));
	}
	void set_deferred_thread_group(const StringName &p_property, const Variant &p_value);
	void notify_deferred_thread_group(int p_notification);
	// At once when the caller may touch the node, else queued as above.
	void notify_thread_safe(int p_notification);
	// At once when the caller may touch the node, else queued in its group.
	void call_thread_safep(const StringName &p_method, const Variant **p_args, int p_argcount, bool p_show_error = false);
	Variant _call_deferred_thread_group_bind(const Variant **p_args, int p_argcount, Callable::CallError &r_error);
	Variant _call_thread_safe_bind(const Variant **p_args, int p_argcount, Callable::CallError &r_error);
	void set_thread_safe(const StringName &p_property, const Variant &p_value);

	// Input entries of the viewport's input stages: the script's handler
	// (not for events the engine made itself), then the native one while the
	// event is still unhandled.
	void deliver_input(const Ref<InputEvent> &p_event);
	void deliver_shortcut_input(const Ref<InputEvent> &p_event);
	void deliver_unhandled_input(const Ref<InputEvent> &p_event);
	void deliver_unhandled_key_input(const Ref<InputEvent> &p_event);

	// Run by the tree on its root.
	void _pause_change_walk(bool p_paused);
	void _suspend_change_walk(bool p_suspended);

	// --- Object operations behind the write guard ---------------------------
	String _to_string() override;
	void set_script(const Variant &p_script) override;
	Variant get_script() const override;
	bool has_meta(const StringName &p_name) const override;
	void set_meta(const StringName &p_name, const Variant &p_value) override;
	void remove_meta(const StringName &p_name) override;
	Variant get_meta(const StringName &p_name, const Variant &p_default = Variant()) const override;
	void get_meta_list(List<StringName> *p_list) const override;
	Error emit_signalp(const StringName &p_name, const Variant **p_args, int p_argcount) override;
	bool has_signal(const StringName &p_name) const override;
	void get_signal_list(List<MethodInfo> *p_signals) const override;
	void get_signal_connection_list(const StringName &p_signal, List<SignalConnection> *p_connections) const override;
	void get_all_signal_connections(List<SignalConnection> *p_connections) const override;
	int get_persistent_signal_connection_count() const override;
	uint32_t get_signal_connection_flags(const StringName &p_name, const Callable &p_callable) const override;
	void get_signals_connected_to_this(List<SignalConnection> *p_connections) const override;
	Error connect(const StringName &p_signal, const Callable &p_callable, uint32_t p_flags = 0) override;
	void disconnect(const StringName &p_signal, const Callable &p_callable) override;
	bool is_connected(const StringName &p_signal, const Callable &p_callable) const override;
	bool has_connections(const StringName &p_signal) const override;
	// Nodes never own a signal mutex: their thread guard stands in for it.
	bool uses_signal_mutex() const override { return false; }

	// --- Thread guards ---------------------------------------------------
	bool is_accessible_from_caller_thread() const;
	bool is_readable_from_caller_thread() const;
	// The thread group the calling thread is processing (null on threads
	// outside a group pass); set by the tree around each group.
	static void set_current_group_owner(const Node *p_owner);
	static const Node *get_current_group_owner();

	// --- Groups (tree side) ----------------------------------------------
	const HashMap<StringName, GroupData> &get_group_entries() const { return data.group_entries; }
	void add_to_group(const StringName &p_group, bool p_persistent = false);
	void remove_from_group(const StringName &p_group);
	bool is_in_group(const StringName &p_group) const { return data.group_entries.has(p_group); }
	// Every group name in insertion order, the viewport input groups included.
	Array get_groups() const;
	int get_persistent_group_count() const;

	// --- Scene instancing state -------------------------------------------
	void set_scene_instance_state(const Ref<RefCounted> &p_state);
	Ref<RefCounted> get_scene_instance_state() const { return data.scene_instance_state; }
	void set_scene_inherited_state(const Ref<RefCounted> &p_state);
	Ref<RefCounted> get_scene_inherited_state() const { return data.scene_inherited_state; }
	bool get_scene_instance_load_placeholder() const { return data.use_load_placeholder; }
	void set_scene_instance_load_placeholder(bool p_enable) { data.use_load_placeholder = p_enable; }
	// p_node must lie below this node.
	void set_editable_instance(Node *p_node, bool p_editable);
	bool is_editable_instance(const Node *p_node) const;
	Node *get_deepest_editable_node(Node *p_start) const;
	void set_display_folded(bool p_folded);
	bool is_displayed_folded() const { return data.display_folded; }
	void set_editor_description(const String &p_description);
	const String &get_editor_description() const { return data.editor_description; }
	// No scene is edited in a running game.
	bool is_part_of_edited_scene() const { return false; }
	int get_scene_unique_id() const { return data.scene_unique_id; }
	void set_scene_unique_id(int p_id) { data.scene_unique_id = p_id; }

	// --- Translation -----------------------------------------------------
	void set_auto_translate_mode(AutoTranslateMode p_mode);
	AutoTranslateMode get_auto_translate_mode() const { return data.auto_translate_mode; }
	// Resolves an inherited mode from the nearest ancestor that sets one.
	bool can_auto_translate() const;
	StringName get_translation_domain() const override;
	void set_translation_domain(const StringName &p_domain) override;
	void set_translation_domain_inherited();
	// tr/tr_n when the node auto-translates, else the text as given.
	String atr(const String &p_message, const StringName &p_context = StringName()) const;
	String atr_n(const String &p_message, const StringName &p_message_plural, int p_n, const StringName &p_context = StringName()) const;

	// --- Multiplayer authority and remote calls ----------------------------
	virtual void set_multiplayer_authority(int p_peer_id, bool p_recursive = true);
	int get_multiplayer_authority() const { return data.multiplayer_authority; }
	// The tree's multiplayer for this node's path; null outside a tree.
	Ref<MultiplayerAPI> get_multiplayer() const;
	// Whether this peer's id is the node's authority.
	bool is_multiplayer_authority() const;
	// A nil config removes the method's entry; anything but a dictionary is
	// refused.
	void rpc_config(const StringName &p_method, const Variant &p_config);
	// A deep copy: callers cannot change the node's table through it.
	Variant get_node_rpc_config() const { return data.rpc_config.duplicate(true); }
	// The stored table itself, for the multiplayer layer.
	const Variant &get_rpc_config_ref() const { return data.rpc_config; }
	// ERR_UNCONFIGURED outside a tree and while no multiplayer interface
	// serves the node.
	Error rpcp(int p_peer_id, const StringName &p_method, const Variant **p_args, int p_argcount);
	Variant _rpc_bind(const Variant **p_args, int p_argcount, Callable::CallError &r_error);
	Variant _rpc_id_bind(const Variant **p_args, int p_argcount, Callable::CallError &r_error);

	// --- Configuration warnings -------------------------------------------
	virtual PackedStringArray get_configuration_warnings() const;
	virtual PackedStringArray get_accessibility_configuration_warnings() const;
	// Nothing shows warnings in a running game: only the thread check.
	void update_configuration_warnings();

	// --- Duplication -----------------------------------------------------
	// A detached copy of the node and its plain descendants (internal
	// children are never copied) with the stored properties, and as p_flags
	// asks, groups, scripts and the persistent connections inside the
	// subtree. Null (reported) when a class cannot be made.
	Node *duplicate(int p_flags = DUPLICATE_DEFAULT) const;

	// --- Replacement and reparenting -------------------------------------
	// Puts p_node (which must have no parent) in this node's place and hands
	// it this node's plain children, owned nodes and persistent incoming
	// connections. Internal children stay with this node, which ends
	// detached; freeing it is the caller's business.
	void replace_by(Node *p_node, bool p_keep_groups = false);
	// Moves the node under p_new_parent, keeping owners within the owner's
	// scene. Refused (nothing moves) under the node's own descendants.
	virtual void reparent(Node *p_new_parent, bool p_keep_global_transform = true);

	// --- Accessibility -----------------------------------------------------
	// The node's element in the display server's accessibility tree, made
	// on first use under the nearest window that takes focus; null while
	// there is none or the node's own window is hidden.
	virtual RID get_accessibility_element();
	// The script's choice when it overrides it, else the node's element.
	virtual RID get_focused_accessibility_element();
	// True in classes that publish their own accessibility children.
	virtual bool accessibility_override_children() const { return false; }
	// Asks the tree to refresh the node's element at its next update.
	void queue_accessibility_update();
	// The window of the node's viewport; null outside a tree.
	Window *get_window() const;
	// From get_window(), up through popup and unfocusable windows.
	Window *get_non_popup_window() const;

	// Tree bookkeeping the scene tree reads.
	void *get_process_group_record() const { return data.process_group_record; }
	Node *get_thread_group_owner() const { return data.thread_group_owner; }
};


VARIANT_ENUM_CAST(Node::ProcessThreadMessages)
