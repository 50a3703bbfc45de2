// The game-side end of remote scene inspection.
//
// SceneDebugger::initialize (run at the end of scene class registration)
// does nothing unless the engine debugger is active; otherwise it fills the
// handler table, creates the debugger with its two companions (LiveEditor,
// RuntimeNodeSelect) and registers the message capture "scene". Messages
// "scene:<name>" are looked up by name in the table; unknown "live_..." and
// "runtime_node_select_..." names are swallowed (ERR_SKIP), any other
// unknown name is left uncaptured. Replies go back through the engine
// debugger's send_message.
//
// Everything here runs on the main thread (the thread that polls the
// engine debugger), including from inside the debugger's break loop.
#pragma once

#include "core/input/shortcut.h"
#include "core/math/color.h"
#include "core/math/rect2.h"
#include "core/math/transform_2d.h"
#include "core/templates/rid.h"
#include "core/object/object.h"
#include "core/templates/hash_map.h"
#include "core/templates/hash_set.h"
#include "core/templates/local_vector.h"
#include "core/variant/array.h"

class InputEvent;
class Node;

class SceneDebugger {
	typedef Error (*ParseMessageFunc)(const Array &p_args);
	static HashMap<String, ParseMessageFunc> parse_message_handlers;
	static SceneDebugger *singleton;

	static void _init_message_handlers();

	SceneDebugger();

public:
	static SceneDebugger *get_singleton() { return singleton; }
	static Error parse_message(void *p_user, const String &p_msg, const Array &p_args, bool &r_captured);

	static void initialize();
	static void deinitialize();

	// Input hooks of the root window, connected by the set-up messages.
	static void _handle_input(const Ref<InputEvent> &p_event, const Ref<Shortcut> &p_shortcut);
	static void _handle_embed_input(const Ref<InputEvent> &p_event, const Dictionary &p_settings);

	// Inspection.
	static void _send_object_ids(const Vector<ObjectID> &p_ids, bool p_update_selection);
	static void _set_object_property(ObjectID p_id, const String &p_property, const Variant &p_value, const String &p_field = String());
	static void _save_node(ObjectID p_id, const String &p_path);
	static void _reload_cached_files(const PackedStringArray &p_paths);

	// Game control.
	static void _next_frame();
	// Saves the PNG bytes under a fresh "scr-<stamp>.png" name in the
	// screenshot folder; the path, or empty on failure.
	static String _save_screenshot(const Vector<uint8_t> &p_png);

	~SceneDebugger();
};

// Applies the remote editor's edits to every live instance of the scene
// being edited. The remote editor names nodes by ids registered with their
// paths relative to the edited scene's root, and resources by ids registered
// with their resource paths. The node tree keeps scene_instances current
// through the two hooks. Nodes taken out by a remove-and-keep edit are owned
// by kept_nodes until restored, or deleted when their instance root leaves
// the tree or the live editor goes.
class LiveEditor {
	static LiveEditor *singleton;

public:
	HashMap<int, NodePath> node_paths;
	HashMap<int, String> resource_paths;
	NodePath edited_root = NodePath("/root");
	String edited_scene;
	HashMap<String, HashSet<Node *>> scene_instances;
	HashMap<Node *, HashMap<uint64_t, Node *>> kept_nodes; // instance root -> keep id -> node

	static LiveEditor *get_singleton() { return singleton; }

	// Node tree hooks.
	static void node_entered_tree(const String &p_scene_file_path, Node *p_node);
	static void node_exiting_tree(const String &p_scene_file_path, Node *p_node);

	// Sends "scene:scene_tree" with a snapshot of the whole tree.
	void _send_tree();

	// The live instances of the edited scene strictly below the edited root,
	// collected before any is visited.
	Vector<Node *> matching_instances() const;

	void set_node_property(int p_node_id, const StringName &p_property, const Variant &p_value);
	void call_node_method(int p_node_id, const StringName &p_method, const Variant **p_args, int p_argcount);
	void set_resource_property(int p_resource_id, const StringName &p_property, const Variant &p_value);
	void call_resource_method(int p_resource_id, const StringName &p_method, const Variant **p_args, int p_argcount);

	void create_node(const NodePath &p_parent, const String &p_class, const String &p_name);
	void instantiate_scene(const NodePath &p_parent, const String &p_path, const String &p_name);
	void remove_node(const NodePath &p_at);
	void remove_and_keep_node(const NodePath &p_at, ObjectID p_keep_id);
	void restore_node(ObjectID p_keep_id, const NodePath &p_parent);
	void duplicate_node(const NodePath &p_at, const String &p_name);
	void reparent_node(const NodePath &p_at, const NodePath &p_new_parent, const String &p_name, int p_index);

	// Gives every node of p_node's subtree without an owner p_owner.
	static void assign_owner_recursively(Node *p_node, Node *p_owner);

	static void register_message_handlers(HashMap<String, Error (*)(const Array &)> &r_table);

	LiveEditor();
	~LiveEditor();

	friend class SceneDebugger;
};

// In-game node selection: the selection set the inspection messages and
// in-game picking share, its highlight outlines on an overlay canvas of the
// root viewport, and the editor's selection settings.
class RuntimeNodeSelect : public Object {
	VXCLASS(RuntimeNodeSelect, Object);

	static RuntimeNodeSelect *singleton;

public:
	enum SelectionType {
		SELECTION_TYPE_NONE,
		SELECTION_TYPE_2D,
		SELECTION_TYPE_3D,
	};
	enum SelectionMode {
		SELECTION_MODE_SINGLE,
		SELECTION_MODE_LIST,
	};

	enum DragState {
		DRAG_NONE,
		DRAG_ACTIVE,
		DRAG_FINISHED,
	};

	int selection_type = SELECTION_TYPE_2D;
	int selection_mode = SELECTION_MODE_SINGLE;
	int drag_min_area = 64;
	int drag_state = DRAG_NONE;
	bool has_selection = false;
	int32_t selection_limit = 1;
	// +inf in x: no click pending.
	Vector2 pending_click = Vector2(INFINITY, INFINITY);
	Rect2 drag_rect;
	Color drag_fill_color = Color(0, 0, 0, 1);
	Color drag_outline_color = Color(0, 0, 0, 1);
	bool selection_visible = true;
	bool update_queued = false;
	bool avoid_locked = false;
	bool prefer_group = false;
	bool additive = false;
	bool list_forced = false;
	RID overlay_canvas;
	RID drag_box_item;
	LocalVector<ObjectID> selected_2d;
	float grab_radius = 0.0f;
	int outline_width = 1;
	RID outline_item;

	// One hit of a hit test; a larger order is nearer the viewer.
	struct PickHit {
		Node *node = nullptr;
		float order = 0.0f;
	};

	// 2D debug camera zoom; 1 until the debug camera drives the view.
	float view_zoom = 1.0f;

	static RuntimeNodeSelect *get_singleton() { return singleton; }
	static void register_message_handlers(HashMap<String, Error (*)(const Array &)> &r_table);

	// One-time set-up from the editor's settings; a second call is refused.
	void _setup(const Dictionary &p_settings);
	void _process_frame();
	// Records presses, drags and releases of the root window; the pick
	// itself runs at the next physics frame.
	void _root_window_input(const Ref<InputEvent> &p_event);
	void _physics_frame();
	void _update_drag_box(const Vector2 &p_end);

	void _set_selected_nodes(const Vector<Node *> &p_nodes);
	void _clear_selection();
	// Redraws the outlines and drops entries whose nodes are gone.
	void _update_selection();
	// Refreshes at once while suspended, else at the next process frame.
	void _queue_selection_update();
	// Reports picked nodes as the new (or, with Shift, extended) selection.
	void _send_ids(const Vector<Node *> &p_picked_nodes, bool p_invert = false);
	// 2D hit tests in root-canvas coordinates, walking p_node's subtree
	// (children last to first, then the node); viewports are not entered.
	void _pick_2d_at_point(const Vector2 &p_point, Node *p_node, Vector<PickHit> &r_hits, const Transform2D &p_parent_xform = Transform2D(), const Transform2D &p_canvas_xform = Transform2D());
	void _pick_2d_in_rect(const Rect2 &p_rect, Node *p_node, Vector<PickHit> &r_hits, const Transform2D &p_parent_xform = Transform2D(), const Transform2D &p_canvas_xform = Transform2D());

	// Game input is off while the tree is suspended or picking is on.
	void _update_input_state();

	RuntimeNodeSelect();
	~RuntimeNodeSelect() override;

private:
	template <typename Test>
	void _pick_2d(Node *p_node, Vector<PickHit> &r_hits, const Transform2D &p_parent_xform, const Transform2D &p_canvas_xform, const Test &p_test);

public:

	friend class SceneDebugger;
};
