// SceneTree: the main loop that runs a tree of nodes. The platform loop
// calls physics_process once per fixed step and process once per frame; each
// step walks the process groups (nodes that asked for processing, sorted by
// priority, then tree order), steps the timers, deletes the objects queued
// for deletion and runs the idle callbacks. It also keeps the named node
// groups, the current scene and its pending change, pause and suspension,
// and the quit request.
//
// SceneTreeTimer: a one-shot countdown that emits "timeout" once and is then
// dropped by the tree.
//
// Ownership: the tree owns its root node (and so the whole tree), its
// process-group records, its timers (by reference) and the deletion queue of
// object ids. Nodes point back at the tree while inside it.
//
// Threads: tree_mutex (recursive) guards process-group registration, group
// queries, timers, the deletion queue and quit; those may be called from any
// thread. User code (timeouts, deletions) runs without the lock, so a handler
// may wait on a worker that queues deletions or makes timers. Pause, suspend
// and scene changes are main-thread only and refuse other threads.
#pragma once

#include "core/io/resource.h"
#include "core/math/color.h"
#include "core/object/message_queue.h"
#include "core/object/ref_counted.h"
#include "core/os/main_loop.h"
#include "core/os/mutex.h"
#include "core/templates/hash_set.h"
#include "core/templates/list.h"
#include "core/templates/local_vector.h"
#include "core/templates/self_list.h"
#include "scene/main/multiplayer_api.h"
#include "scene/main/node.h"
#include "scene/main/scene_tree_fti.h"

class SceneTree;
class Viewport;

class SceneTreeTimer : public RefCounted {
	VXCLASS(SceneTreeTimer, RefCounted);

	double time_left = 0.0;
	bool process_always = true;
	bool process_in_physics = false;
	bool ignore_time_scale = false;

protected:
	static void _bind_methods();

public:
	void set_time_left(double p_time) { time_left = p_time; }
	double get_time_left() const { return time_left; }
	void set_process_always(bool p_always) { process_always = p_always; }
	bool is_process_always() const { return process_always; }
	void set_process_in_physics(bool p_in_physics) { process_in_physics = p_in_physics; }
	bool is_process_in_physics() const { return process_in_physics; }
	void set_ignore_time_scale(bool p_ignore) { ignore_time_scale = p_ignore; }
	bool is_ignoring_time_scale() const { return ignore_time_scale; }
	// Disconnects everything connected to the timer.
	void drop_connections();
};

class SceneTree : public MainLoop {
	VXCLASS(SceneTree, MainLoop);

public:
	// One named group of nodes: insertion order until a group-wide operation
	// sorts it into tree order.
	struct Group {
		Vector<Node *> nodes;
		bool changed = false;
	};

	// The nodes of one process thread group (or of the default group).
	struct ProcessGroup {
		CallQueue call_queue;
		Vector<Node *> nodes;
		Vector<Node *> physics_nodes;
		bool node_order_dirty = true;
		bool physics_node_order_dirty = true;
		bool removed = false;
		Node *owner = nullptr;
		uint64_t last_pass = 0;
	};

	typedef void (*IdleCallback)();
	static constexpr int MAX_IDLE_CALLBACKS = 256;

	enum GroupCallFlags {
		GROUP_CALL_DEFAULT = 0,
		GROUP_CALL_REVERSE = 1,
		GROUP_CALL_DEFERRED = 2,
		GROUP_CALL_UNIQUE = 4,
	};

	// The input stage a group hands an event to.
	enum GroupInputCall {
		GROUP_INPUT_CALL_INPUT,
		GROUP_INPUT_CALL_SHORTCUT_INPUT,
		GROUP_INPUT_CALL_UNHANDLED_INPUT,
		GROUP_INPUT_CALL_UNHANDLED_KEY_INPUT,
	};

	// Key of a pending unique deferred call: one per group and method.
	struct UniqueGroupCall {
		StringName group;
		StringName call;
		bool operator==(const UniqueGroupCall &p_other) const { return group == p_other.group && call == p_other.call; }
	};
	struct UniqueGroupCallHasher {
		static uint32_t hash(const UniqueGroupCall &p_key) {
			const uint32_t h = p_key.group.hash() ^ p_key.call.hash();
			return h ? h : 1;
		}
	};

private:
	friend class Node;

	mutable Mutex tree_mutex;
	LocalVector<ProcessGroup *> process_groups;
	bool process_groups_dirty = true;
	uint64_t process_pass = 1;
	ProcessGroup default_process_group;
	bool process_threads_disabled = false;
	Node *root = nullptr;
	double last_physics_delta = 0.0;
	double last_process_delta = 0.0;
	bool auto_accept_quit = true;
	bool quit_on_go_back = true;
	bool paused = false;
	bool suspended = false;
	HashMap<StringName, Group> group_table;
	bool quit_pending = false;
	int64_t frame_counter = 0;
	int32_t node_count = 0;
	int32_t group_call_depth = 0;
	HashSet<Node *> removed_during_call;
	// Pending unique deferred group calls with their arguments, in request
	// order; ugc_locked is set while they run.
	HashMap<UniqueGroupCall, Vector<Variant>, UniqueGroupCallHasher> unique_calls;
	bool ugc_locked = false;
	List<ObjectID> deletion_queue;
	Node *current_scene = nullptr;
	ObjectID previous_scene_id;
	ObjectID pending_scene_id;
	List<Ref<SceneTreeTimer>> timers;
	SelfList<Node>::List transform_changed_nodes;
	uint64_t accessibility_updates_per_second = 0;
	bool accessibility_force_update = true;
	// Object ids as numbers: the id type has no hasher of its own.
	HashSet<uint64_t> accessibility_changed_ids;
	uint64_t accessibility_last_update_msec = 0;
	bool multiplayer_poll = true;
	Ref<MultiplayerAPI> multiplayer;
	// Insertion-ordered: lookups take the first matching branch.
	HashMap<NodePath, Ref<MultiplayerAPI>> custom_multiplayers;
	bool debug_collisions_hint = false;
	bool debug_paths_hint = false;
	bool debug_navigation_hint = false;
	Color debug_shape_color = Color(0, 0, 0, 1);
	Color debug_contact_color = Color(0, 0, 0, 1);
	Color debug_path_color = Color(0, 0, 0, 1);
	float debug_path_width = 1.0f;
	int32_t debug_max_contacts = 0;

	static inline bool physics_interpolation_enabled = false;
	static inline bool physics_interpolation_enabled_in_project = false;
	SceneTreeFTI scene_tree_fti;

	static inline SceneTree *singleton = nullptr;
	static inline IdleCallback idle_callbacks[MAX_IDLE_CALLBACKS] = {};
	static inline int idle_callback_count = 0;

	LocalVector<ProcessGroup *> threaded_batch;
	bool threaded_batch_physics = false;

	void _process(bool p_physics);
	// The worker body of a sub-thread run.
	void _process_groups_thread(uint32_t p_index);
	static void _process_groups_thread_entry(void *p_tree, uint32_t p_index);
	void _process_group(ProcessGroup *p_group, bool p_physics);
	void _sort_process_groups();
	static void _sort_group(Group &p_group);
	void _flush_scene_change();
	// The project's rendering options for the root viewport.
	void _apply_root_settings(Viewport *p_root);
	// Runs p_action(node, queue) on each member still in the group call;
	// queue is the main message queue for deferred calls, else null.
	template <typename F>
	void _group_walk(uint32_t p_flags, const StringName &p_group, F p_action);

protected:
	void _notification(int p_what);
	static void _bind_methods();

public:
	static SceneTree *get_singleton() { return singleton; }

	// Process-group registration, called by nodes; all locked.
	ProcessGroup *_add_process_group(Node *p_node);
	void _remove_process_group(Node *p_node);
	void _add_node_to_process_group(Node *p_node, Node *p_owner);
	void _remove_node_from_process_group(Node *p_node, Node *p_owner);
	ProcessGroup *get_default_process_group() { return &default_process_group; }
	// An owner's group order changed: the next pass re-sorts the groups.
	void _process_groups_changed();
	void set_process_threads_disabled(bool p_disabled) { process_threads_disabled = p_disabled; }

	// Named groups, locked. add_to_group returns the group's record.
	Group *add_to_group(const StringName &p_group, Node *p_node);
	void remove_from_group(const StringName &p_group, Node *p_node);
	bool has_group(const StringName &p_group) const;
	int get_node_count_in_group(const StringName &p_group) const;
	// Members in tree order.
	Vector<Node *> get_nodes_in_group(const StringName &p_group);
	Node *get_first_node_in_group(const StringName &p_group);

	// Tree-wide signals, sent by the node side.
	void notify_tree_changed();
	void notify_node_added(Node *p_node);
	void notify_node_removed(Node *p_node);
	void notify_node_renamed(Node *p_node);

	// The main loop.
	void initialize() override;
	bool physics_process(double p_time) override;
	bool process(double p_time) override;
	void finalize() override;

	Node *get_root() const { return root; }
	double get_physics_process_time() const { return last_physics_delta; }
	double get_process_time() const { return last_process_delta; }
	int64_t get_frame() const { return frame_counter; }
	int get_node_count() const { return node_count; }

	// Timers: a non-positive time times out at the next matching step.
	Ref<SceneTreeTimer> create_timer(double p_delay_sec, bool p_process_always = true, bool p_process_in_physics = false, bool p_ignore_time_scale = false);
	void step_timers(double p_delta, bool p_physics);
	int get_timer_count() const;

	// Deletion queue. Reference-counted objects are refused: their references
	// own them, and deleting one would leave those references dangling.
	void queue_delete(Object *p_object);
	void flush_queued_deletions();
	int get_deletion_queue_size() const;

	// Called once at start-up for the whole process; at most 256.
	static void add_idle_callback(IdleCallback p_callback);
	static void run_idle_callbacks();

	// Pause, suspension and quit.
	void set_pause(bool p_enabled);
	bool is_paused() const { return paused; }
	void set_suspend(bool p_enabled);
	bool is_suspended() const { return suspended; }
	// The OS keeps the whole code; the process status carries its low 8 bits.
	void quit(int p_exit_code = 0);
	bool is_quit_pending() const { return quit_pending; }
	void set_auto_accept_quit(bool p_enable) { auto_accept_quit = p_enable; }
	bool is_auto_accept_quit() const { return auto_accept_quit; }
	void set_quit_on_go_back(bool p_enable) { quit_on_go_back = p_enable; }
	bool is_quit_on_go_back() const { return quit_on_go_back; }
	void _main_window_close();
	void _main_window_go_back();
	void _main_window_focus_in();

	// Physics interpolation. Rendering-side interpolation follows once the
	// rendering server is part of the build.
	void set_physics_interpolation_enabled(bool p_enabled);
	bool is_physics_interpolation_enabled() const { return physics_interpolation_enabled; }
	SceneTreeFTI &get_scene_tree_fti() { return scene_tree_fti; }
	static bool is_physics_interpolation_enabled_static() { return physics_interpolation_enabled; }
	void iteration_prepare() override;
	void iteration_end() override;
	// Locked. Nodes whose transform changed wait here for
	// NOTIFICATION_TRANSFORM_CHANGED; a node is listed at most once.
	void _add_transform_changed_node(SelfList<Node> *p_elem);
	void _remove_transform_changed_node(SelfList<Node> *p_elem);
	// The notifications go out without the lock; nodes listed meanwhile
	// wait for the next flush.
	void flush_transform_changes();

	// Accessibility: the rate limit is read clamped to 1..100 per second.
	bool is_accessibility_supported() const;
	// A screen reader is being served: the display server can, its mode is
	// not disabled, and in automatic mode one is running.
	bool is_accessibility_enabled() const;
	void note_accessibility_change(Node *p_node, bool p_remove);
	void force_accessibility_update() { accessibility_force_update = true; }
	// Once per frame: asks the display server, when its driver is active,
	// to run an update that calls _process_accessibility_changes back.
	void push_accessibility_updates();
	// The display server's callback, once per native window: sends the
	// update notification to each changed node of that window, keeps the
	// nodes of other windows pending and publishes the focused element.
	void _process_accessibility_changes(int32_t p_window_id);
	uint64_t get_accessibility_updates_per_second() const { return accessibility_updates_per_second; }

	// The default multiplayer (empty path) or the one of the branch at
	// p_root_path (null removes it). A branch below one that has its own is
	// refused. Main thread only.
	void set_multiplayer(Ref<MultiplayerAPI> p_multiplayer, const NodePath &p_root_path = NodePath());
	// The multiplayer serving p_for_path: the first branch multiplayer whose
	// path leads to it, else the default one. Main thread only.
	Ref<MultiplayerAPI> get_multiplayer(const NodePath &p_for_path = NodePath()) const;
	// Whether each frame polls the multiplayer interfaces. Main thread only.
	void set_multiplayer_poll_enabled(bool p_enabled);
	bool is_multiplayer_poll_enabled() const { return multiplayer_poll; }
	// Scenes are never edited in this build: always null.
	void set_edited_scene_root(Node *p_scene) {}
	Node *get_edited_scene_root() const { return nullptr; }

	// Debug drawing switches and colours.
	void set_debug_collisions_hint(bool p_enabled) { debug_collisions_hint = p_enabled; }
	bool is_debugging_collisions_hint() const { return debug_collisions_hint; }
	void set_debug_paths_hint(bool p_enabled) { debug_paths_hint = p_enabled; }
	bool is_debugging_paths_hint() const { return debug_paths_hint; }
	void set_debug_navigation_hint(bool p_enabled) { debug_navigation_hint = p_enabled; }
	bool is_debugging_navigation_hint() const { return debug_navigation_hint; }
	void set_debug_shape_color(const Color &p_color) { debug_shape_color = p_color; }
	Color get_debug_shape_color() const { return debug_shape_color; }
	void set_debug_contact_color(const Color &p_color) { debug_contact_color = p_color; }
	Color get_debug_contact_color() const { return debug_contact_color; }
	void set_debug_path_color(const Color &p_color) { debug_path_color = p_color; }
	Color get_debug_path_color() const { return debug_path_color; }
	void set_debug_path_width(float p_width) { debug_path_width = p_width; }
	float get_debug_path_width() const { return debug_path_width; }
	int get_debug_max_contacts() const { return debug_max_contacts; }

	// Group-wide calls: members in tree order (reversed with
	// GROUP_CALL_REVERSE), skipping nodes removed during the call; deferred
	// calls go through the message queue. A call that is both deferred and
	// unique is stored once per group and method until the next step runs it
	// (front to back). A member without the method is skipped silently.
	void call_group_flagsp(uint32_t p_flags, const StringName &p_group, const StringName &p_function, const Variant **p_args, int p_argcount);
	void notify_group_flags(uint32_t p_flags, const StringName &p_group, int p_notification);
	void set_group_flags(uint32_t p_flags, const StringName &p_group, const String &p_name, const Variant &p_value);
	Array _get_nodes_in_group_bind(const StringName &p_group);
	// Script forms: (flags, group, method, args...) and (group, method,
	// args...). Bad arguments are reported; the caller never sees a call error.
	Variant _call_group_flags(const Variant **p_args, int p_argcount, Callable::CallError &r_error);
	Variant _call_group(const Variant **p_args, int p_argcount, Callable::CallError &r_error);
	void notify_group(const StringName &p_group, int p_notification) { notify_group_flags(GROUP_CALL_DEFAULT, p_group, p_notification); }
	void set_group(const StringName &p_group, const String &p_name, const Variant &p_value) { set_group_flags(GROUP_CALL_DEFAULT, p_group, p_name, p_value); }
	// Hands the event to the group's members that can process, last first,
	// until the viewport reports it handled.
	void call_group_input(const StringName &p_group, GroupInputCall p_kind, const Ref<InputEvent> &p_event, Viewport *p_viewport);
	// Runs the pending unique deferred calls, each once, front to back, with
	// the arguments of its first request.
	void run_unique_group_calls();
	int get_unique_group_call_count() const;

	// Current scene. The change takes effect in the next variable step.
	Node *get_current_scene() const { return current_scene; }
	void set_current_scene(Node *p_scene);
	Error change_scene_to_node(Node *p_node);
	// The scene is any resource of the packed-scene class, instanced through
	// its "instantiate" method. ERR_CANT_OPEN when the path gives none.
	Error change_scene_to_file(const String &p_path);
	Error change_scene_to_packed(const Ref<Resource> &p_scene);
	// Loads the current scene's file again; ERR_UNCONFIGURED without one.
	Error reload_current_scene();
	void unload_current_scene();

	SceneTree();
	~SceneTree() override;
};
