// UndoRedo: a linear history of named actions, each a do list and an undo
// list of operations (call a Callable, set a property, or hold an object so
// that something the action created or removed lives as long as the history
// may still need it).
//
// Actions are built between create_action and commit_action (pairs may nest;
// only the outermost commit applies). An action repeated under the same name
// within MERGE_WINDOW_MSEC may merge into the previous entry. undo and redo
// walk the history; the version counter follows the position and
// "version_changed" announces each change.
//
// Ownership: an operation on a reference-counted object holds a Ref to it for
// as long as the operation exists. Other targets are held by ObjectID only;
// the history deletes one only when it releases a reference operation that
// names it and the object can no longer be needed: a do-side reference when
// its action is dropped from the redo side, an undo-side reference when its
// action leaves the old end of the history.
//
// Threads: none of its own; one thread at a time uses an instance. Operations,
// observers and the signal run on the calling thread. Costs: a plain new
// action compares one name against the last entry; dropping the oldest entry
// shifts the history.
#pragma once

#include "core/object/object.h"
#include "core/object/ref_counted.h"

class UndoRedo : public Object {
	VXCLASS(UndoRedo, Object);

public:
	enum MergeMode {
		MERGE_DISABLE,
		MERGE_ENDS,
		MERGE_ALL,
	};

	// A repeated action merges only when created this soon after the last.
	static constexpr uint64_t MERGE_WINDOW_MSEC = 800;

	typedef void (*CommitNotifyCallback)(void *p_ud, const String &p_name);
	// p_target is null for an operation whose callable has no object.
	typedef void (*MethodNotifyCallback)(void *p_ud, Object *p_target, const StringName &p_name, const Variant **p_args, int p_argcount);
	typedef void (*PropertyNotifyCallback)(void *p_ud, Object *p_target, const StringName &p_prop, const Variant &p_value);

private:
	struct Operation {
		enum Type {
			TYPE_METHOD,
			TYPE_PROPERTY,
			TYPE_REFERENCE,
		};

		Type type = TYPE_METHOD;
		bool force_keep_in_merge_ends = false;
		Ref<RefCounted> ref;
		ObjectID object;
		StringName name;
		Callable callable;
		Variant value;

		// Reference operations only: drops the held reference, or deletes
		// the plain object the operation names.
		void release_reference();
	};

	struct Action {
		String name;
		List<Operation> do_ops;
		List<Operation> undo_ops;
		uint64_t last_tick = 0;
		bool backward_undo_ops = false;
	};

	Vector<Action> actions;
	int current_action = -1;
	bool force_keep_in_merge_ends = false;
	int action_level = 0;
	int max_steps = 0;
	MergeMode merge_mode = MERGE_DISABLE;
	bool merging = false;
	uint64_t version = 1;
	int merge_total = 0;

	CommitNotifyCallback callback = nullptr;
	void *callback_ud = nullptr;
	void *method_callback_ud = nullptr;
	void *prop_callback_ud = nullptr;
	MethodNotifyCallback method_callback = nullptr;
	PropertyNotifyCallback property_callback = nullptr;

	int committing = 0;

	bool _redo(bool p_execute);
	void _process_operation_list(List<Operation>::Element *E, bool p_execute);
	void _drop_redo_actions();
	void _drop_oldest_action();
	// The checks every add call shares; false when the call is refused.
	bool _can_add(bool p_undo) const;
	void _add_operation(Operation &p_op, bool p_undo);
	void _add_method_operation(const Callable &p_callable, Object *p_object, bool p_undo);
	void _emit_version_changed();
	static void _reverse_list(List<Operation> &p_list);

protected:
	static void _bind_methods();

public:
	void create_action(const String &p_name = "", MergeMode p_mode = MERGE_DISABLE, bool p_backward_undo_ops = false);

	void add_do_method(const Callable &p_callable);
	void add_undo_method(const Callable &p_callable);
	void add_do_property(Object *p_object, const StringName &p_property, const Variant &p_value);
	void add_undo_property(Object *p_object, const StringName &p_property, const Variant &p_value);
	void add_do_reference(Object *p_object);
	void add_undo_reference(Object *p_object);

	// Between these, added operations survive a MERGE_ENDS merge (do side)
	// and are recorded in one (undo side).
	void start_force_keep_in_merge_ends();
	void end_force_keep_in_merge_ends();

	bool is_committing_action() const { return committing > 0; }
	void commit_action(bool p_execute = true);

	bool redo();
	bool undo();
	String get_current_action_name() const;
	// -1, reported, while an action is open.
	int get_history_count();
	int get_current_action();
	// Empty, reported, outside 0 .. history count - 1.
	String get_action_name(int p_id);
	void clear_history(bool p_increase_version = true);

	bool has_undo() const { return current_action >= 0; }
	bool has_redo() const { return (current_action + 1) < actions.size(); }

	uint64_t get_version() const { return version; }

	// Takes effect at the next top-level commit; 0 or less: unlimited.
	void set_max_steps(int p_max_steps) { max_steps = p_max_steps; }
	int get_max_steps() const { return max_steps; }

	int get_open_action_depth() const { return action_level; }
	bool is_merge_pending() const { return merging; }

	void set_commit_observer(CommitNotifyCallback p_callback, void *p_ud);
	void set_method_observer(MethodNotifyCallback p_method_callback, void *p_ud);
	void set_property_observer(PropertyNotifyCallback p_property_callback, void *p_ud);

	UndoRedo() {}
	~UndoRedo();
};
