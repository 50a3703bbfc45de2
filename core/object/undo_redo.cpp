#include "core/object/undo_redo.h"

#include "core/object/class_db.h"
#include "core/os/os.h"
#include "core/templates/local_vector.h"

namespace {
// Room the argument-pointer buffer of one run starts with.
constexpr uint32_t OBSERVER_ARGS_RESERVE = 16;

const StringName &version_changed_name() {
	static const LazyStringName name("version_changed");
	return name;
}
} // namespace

void UndoRedo::Operation::release_reference() {
	if (type != TYPE_REFERENCE) {
		return;
	}
	if (ref.is_valid()) {
		ref.unref();
		return;
	}
	Object *obj = ObjectDB::get_instance(object);
	if (obj) {
		memdelete(obj);
	}
}

void UndoRedo::_reverse_list(List<Operation> &p_list) {
	List<Operation> reversed;
	for (List<Operation>::Element *E = p_list.back(); E; E = E->prev()) {
		reversed.push_back(E->get());
	}
	p_list = reversed;
}

void UndoRedo::_emit_version_changed() {
	emit_signal(version_changed_name());
}

void UndoRedo::create_action(const String &p_name, MergeMode p_mode, bool p_backward_undo_ops) {
	const uint64_t ticks = OS::get_singleton()->get_ticks_msec();

	if (action_level == 0) {
		_drop_redo_actions();

		const bool merge = p_mode != MERGE_DISABLE && !actions.is_empty() && actions[actions.size() - 1].name == p_name && actions[actions.size() - 1].backward_undo_ops == p_backward_undo_ops && ticks < actions[actions.size() - 1].last_tick + MERGE_WINDOW_MSEC;

		if (merge) {
			// The last entry stays applied and becomes the open action again.
			current_action = int(actions.size()) - 2;
			Action &last = actions.write[actions.size() - 1];

			if (p_mode == MERGE_ENDS) {
				// The later part's do operations replace the earlier ones.
				// Reference operations stay: the objects the earlier part
				// created are still in use while the action is applied.
				List<Operation>::Element *E = last.do_ops.front();
				while (E) {
					List<Operation>::Element *next = E->next();
					if (!E->get().force_keep_in_merge_ends && E->get().type != Operation::TYPE_REFERENCE) {
						last.do_ops.erase(E);
					}
					E = next;
				}
			}

			merge_total = p_mode == MERGE_ALL ? last.do_ops.size() : 0;
			last.last_tick = ticks;
			if (last.backward_undo_ops) {
				// Undoes the reversal of the previous commit; the next commit
				// reverses the whole list again.
				_reverse_list(last.undo_ops);
			}
			merge_mode = p_mode;
			merging = true;
		} else {
			Action new_action;
			new_action.name = p_name;
			new_action.last_tick = ticks;
			new_action.backward_undo_ops = p_backward_undo_ops;
			actions.push_back(new_action);
			merge_mode = MERGE_DISABLE;
			merge_total = 0;
		}
	}

	action_level++;
	force_keep_in_merge_ends = false;
}

bool UndoRedo::_can_add(bool p_undo) const {
	ERR_FAIL_COND_V(action_level <= 0, false);
	ERR_FAIL_COND_V((current_action + 1) >= actions.size(), false);
	// Undo operations of a later part are not needed: the merged action is
	// undone by the first part's. Not a failure.
	if (p_undo && !force_keep_in_merge_ends && merge_mode == MERGE_ENDS) {
		return false;
	}
	return true;
}

void UndoRedo::_add_operation(Operation &p_op, bool p_undo) {
	p_op.force_keep_in_merge_ends = force_keep_in_merge_ends;
	Action &action = actions.write[current_action + 1];
	if (p_undo) {
		action.undo_ops.push_back(p_op);
	} else {
		action.do_ops.push_back(p_op);
	}
}

namespace {
// A method operation's name: the method, else the callable's text.
StringName callable_operation_name(const Callable &p_callable) {
	const StringName method = p_callable.get_method();
	return method.is_empty() ? StringName(String(p_callable)) : method;
}
} // namespace

// The checks stay in the public callers, so their reports name them.
void UndoRedo::_add_method_operation(const Callable &p_callable, Object *p_object, bool p_undo) {
	Operation op;
	op.type = Operation::TYPE_METHOD;
	op.callable = p_callable;
	op.object = p_callable.get_object_id();
	if (p_object && p_object->is_ref_counted()) {
		op.ref = Ref<RefCounted>(Object::cast_to<RefCounted>(p_object));
	}
	op.name = callable_operation_name(p_callable);
	_add_operation(op, p_undo);
}

void UndoRedo::add_do_method(const Callable &p_callable) {
	ERR_FAIL_COND(!p_callable.is_valid());
	if (!_can_add(false)) {
		return;
	}
	const ObjectID object_id = p_callable.get_object_id();
	Object *object = object_id.is_valid() ? ObjectDB::get_instance(object_id) : nullptr;
	ERR_FAIL_COND(object_id.is_valid() && object == nullptr);
	_add_method_operation(p_callable, object, false);
}

void UndoRedo::add_undo_method(const Callable &p_callable) {
	ERR_FAIL_COND(!p_callable.is_valid());
	if (!_can_add(true)) {
		return;
	}
	const ObjectID object_id = p_callable.get_object_id();
	Object *object = object_id.is_valid() ? ObjectDB::get_instance(object_id) : nullptr;
	ERR_FAIL_COND(object_id.is_valid() && object == nullptr);
	_add_method_operation(p_callable, object, true);
}

void UndoRedo::add_do_property(Object *p_object, const StringName &p_property, const Variant &p_value) {
	ERR_FAIL_NULL(p_object);
	if (!_can_add(false)) {
		return;
	}
	Operation op;
	op.type = Operation::TYPE_PROPERTY;
	op.object = p_object->get_instance_id();
	if (p_object->is_ref_counted()) {
		op.ref = Ref<RefCounted>(Object::cast_to<RefCounted>(p_object));
	}
	op.name = p_property;
	op.value = p_value;
	_add_operation(op, false);
}

void UndoRedo::add_undo_property(Object *p_object, const StringName &p_property, const Variant &p_value) {
	ERR_FAIL_NULL(p_object);
	if (!_can_add(true)) {
		return;
	}
	Operation op;
	op.type = Operation::TYPE_PROPERTY;
	op.object = p_object->get_instance_id();
	if (p_object->is_ref_counted()) {
		op.ref = Ref<RefCounted>(Object::cast_to<RefCounted>(p_object));
	}
	op.name = p_property;
	op.value = p_value;
	_add_operation(op, true);
}

void UndoRedo::add_do_reference(Object *p_object) {
	ERR_FAIL_NULL(p_object);
	if (!_can_add(false)) {
		return;
	}
	Operation op;
	op.type = Operation::TYPE_REFERENCE;
	op.object = p_object->get_instance_id();
	if (p_object->is_ref_counted()) {
		op.ref = Ref<RefCounted>(Object::cast_to<RefCounted>(p_object));
	}
	_add_operation(op, false);
}

void UndoRedo::add_undo_reference(Object *p_object) {
	ERR_FAIL_NULL(p_object);
	if (!_can_add(true)) {
		return;
	}
	Operation op;
	op.type = Operation::TYPE_REFERENCE;
	op.object = p_object->get_instance_id();
	if (p_object->is_ref_counted()) {
		op.ref = Ref<RefCounted>(Object::cast_to<RefCounted>(p_object));
	}
	_add_operation(op, true);
}

void UndoRedo::start_force_keep_in_merge_ends() {
	ERR_FAIL_COND(action_level <= 0);
	ERR_FAIL_COND((current_action + 1) >= actions.size());
	force_keep_in_merge_ends = true;
}

void UndoRedo::end_force_keep_in_merge_ends() {
	ERR_FAIL_COND(action_level <= 0);
	ERR_FAIL_COND((current_action + 1) >= actions.size());
	force_keep_in_merge_ends = false;
}

void UndoRedo::_drop_redo_actions() {
	if (current_action == int(actions.size()) - 1) {
		return;
	}
	for (int i = current_action + 1; i < actions.size(); i++) {
		Action &action = actions.write[i];
		for (List<Operation>::Element *E = action.do_ops.front(); E; E = E->next()) {
			E->get().release_reference();
		}
	}
	actions.resize(current_action + 1);
}

void UndoRedo::_drop_oldest_action() {
	_drop_redo_actions();
	if (actions.is_empty()) {
		return;
	}
	Action &oldest = actions.write[0];
	for (List<Operation>::Element *E = oldest.undo_ops.front(); E; E = E->next()) {
		E->get().release_reference();
	}
	actions.remove_at(0);
	if (current_action >= 0) {
		current_action--;
	}
}

void UndoRedo::commit_action(bool p_execute) {
	ERR_FAIL_COND(action_level <= 0);
	action_level--;
	if (action_level > 0) {
		return;
	}

	const bool add_message = !merging;
	if (merging) {
		version--;
		merging = false;
	}

	Action &last = actions.write[actions.size() - 1];
	if (last.backward_undo_ops) {
		_reverse_list(last.undo_ops);
	}

	committing++;
	_redo(p_execute);
	committing--;

	if (max_steps > 0) {
		while (actions.size() > max_steps) {
			_drop_oldest_action();
		}
	}

	if (add_message && callback && !actions.is_empty()) {
		callback(callback_ud, actions[actions.size() - 1].name);
	}
}

void UndoRedo::_process_operation_list(List<Operation>::Element *E, bool p_execute) {
	LocalVector<const Variant *> observer_args;
	observer_args.reserve(OBSERVER_ARGS_RESERVE);
	Vector<Variant> bound;

	for (; E; E = E->next()) {
		// A copy: an operation may change the history it belongs to.
		const Operation op = E->get();

		Object *obj = ObjectDB::get_instance(op.object);
		// Method operations without an object (static or custom callables)
		// run without one; every other operation needs its live target.
		const bool unbound_method = op.type == Operation::TYPE_METHOD && op.object.is_null();
		if (!obj && !unbound_method) {
			continue;
		}

		switch (op.type) {
			case Operation::TYPE_METHOD: {
				if (p_execute) {
					Callable::CallError ce;
					Variant ret;
					op.callable.callp(nullptr, 0, ret, ce);
					if (ce.error != Callable::CallError::CALL_OK) {
						ERR_PRINT("Error calling UndoRedo method operation '" + String(op.name) + "': " + Variant::get_call_error_text(obj, op.name, nullptr, 0, ce) + ".");
					}
				}
				if (method_callback) {
					observer_args.clear();
					bound.clear();
					if (op.callable.is_custom()) {
						op.callable.collect_bound_arguments(bound);
					}
					for (int i = 0; i < bound.size(); i++) {
						observer_args.push_back(&bound[i]);
					}
					method_callback(method_callback_ud, obj, op.name, bound.is_empty() ? nullptr : observer_args.ptr(), int(bound.size()));
				}
			} break;
			case Operation::TYPE_PROPERTY: {
				if (p_execute) {
					obj->set(op.name, op.value);
				}
				if (property_callback) {
					property_callback(prop_callback_ud, obj, op.name, op.value);
				}
			} break;
			case Operation::TYPE_REFERENCE: {
			} break;
		}
	}
}

bool UndoRedo::_redo(bool p_execute) {
	ERR_FAIL_COND_V(action_level > 0, false);
	if ((current_action + 1) >= actions.size()) {
		return false;
	}
	current_action++;

	List<Operation>::Element *start = actions.write[current_action].do_ops.front();
	while (merge_total > 0 && start) {
		start = start->next();
		merge_total--;
	}
	merge_total = 0;

	_process_operation_list(start, p_execute);
	version++;
	_emit_version_changed();
	return true;
}

bool UndoRedo::redo() {
	return _redo(true);
}

bool UndoRedo::undo() {
	ERR_FAIL_COND_V(action_level > 0, false);
	if (current_action < 0) {
		return false;
	}
	_process_operation_list(actions.write[current_action].undo_ops.front(), true);
	current_action--;
	version--;
	_emit_version_changed();
	return true;
}

int UndoRedo::get_history_count() {
	ERR_FAIL_COND_V(action_level > 0, -1);
	return actions.size();
}

int UndoRedo::get_current_action() {
	ERR_FAIL_COND_V(action_level > 0, -1);
	return current_action;
}

String UndoRedo::get_action_name(int p_id) {
	ERR_FAIL_INDEX_V(p_id, actions.size(), "");
	return actions[p_id].name;
}

String UndoRedo::get_current_action_name() const {
	ERR_FAIL_COND_V(action_level > 0, "");
	if (current_action < 0) {
		return "";
	}
	return actions[current_action].name;
}

void UndoRedo::clear_history(bool p_increase_version) {
	ERR_FAIL_COND(action_level > 0);
	_drop_redo_actions();
	while (actions.size()) {
		_drop_oldest_action();
	}
	if (p_increase_version) {
		version++;
		_emit_version_changed();
	}
}

void UndoRedo::set_commit_observer(CommitNotifyCallback p_callback, void *p_ud) {
	callback = p_callback;
	callback_ud = p_ud;
}

void UndoRedo::set_method_observer(MethodNotifyCallback p_method_callback, void *p_ud) {
	method_callback = p_method_callback;
	method_callback_ud = p_ud;
}

void UndoRedo::set_property_observer(PropertyNotifyCallback p_property_callback, void *p_ud) {
	property_callback = p_property_callback;
	prop_callback_ud = p_ud;
}

UndoRedo::~UndoRedo() {
	// Nobody hears "version_changed" from an object being destroyed: the
	// history is released without a version step.
	clear_history(false);
}

void UndoRedo::_bind_methods() {
	ClassDB::bind_method(D_METHOD("create_action", "name", "merge_mode", "backward_undo_ops"), &UndoRedo::create_action, MERGE_DISABLE, false);
	ClassDB::bind_method(D_METHOD("commit_action", "execute"), &UndoRedo::commit_action, true);
	ClassDB::bind_method(D_METHOD("is_committing_action"), &UndoRedo::is_committing_action);

	ClassDB::bind_method(D_METHOD("add_do_method", "callable"), &UndoRedo::add_do_method);
	ClassDB::bind_method(D_METHOD("add_undo_method", "callable"), &UndoRedo::add_undo_method);
	ClassDB::bind_method(D_METHOD("add_do_property", "object", "property", "value"), &UndoRedo::add_do_property);
	ClassDB::bind_method(D_METHOD("add_undo_property", "object", "property", "value"), &UndoRedo::add_undo_property);
	ClassDB::bind_method(D_METHOD("add_do_reference", "object"), &UndoRedo::add_do_reference);
	ClassDB::bind_method(D_METHOD("add_undo_reference", "object"), &UndoRedo::add_undo_reference);

	ClassDB::bind_method(D_METHOD("start_force_keep_in_merge_ends"), &UndoRedo::start_force_keep_in_merge_ends);
	ClassDB::bind_method(D_METHOD("end_force_keep_in_merge_ends"), &UndoRedo::end_force_keep_in_merge_ends);

	ClassDB::bind_method(D_METHOD("get_history_count"), &UndoRedo::get_history_count);
	ClassDB::bind_method(D_METHOD("get_current_action"), &UndoRedo::get_current_action);
	ClassDB::bind_method(D_METHOD("get_action_name", "id"), &UndoRedo::get_action_name);
	ClassDB::bind_method(D_METHOD("clear_history", "increase_version"), &UndoRedo::clear_history, true);

	ClassDB::bind_method(D_METHOD("get_current_action_name"), &UndoRedo::get_current_action_name);

	ClassDB::bind_method(D_METHOD("has_undo"), &UndoRedo::has_undo);
	ClassDB::bind_method(D_METHOD("has_redo"), &UndoRedo::has_redo);
	ClassDB::bind_method(D_METHOD("get_version"), &UndoRedo::get_version);
	ClassDB::bind_method(D_METHOD("set_max_steps", "max_steps"), &UndoRedo::set_max_steps);
	ClassDB::bind_method(D_METHOD("get_max_steps"), &UndoRedo::get_max_steps);
	ClassDB::bind_method(D_METHOD("redo"), &UndoRedo::redo);
	ClassDB::bind_method(D_METHOD("undo"), &UndoRedo::undo);

	ClassDB::add_property(get_class_static(), PropertyInfo(Variant::INT, "max_steps", PROPERTY_HINT_RANGE, "0,50,1,or_greater"), "set_max_steps", "get_max_steps");

	ClassDB::add_signal(get_class_static(), MethodInfo("version_changed"));

	ClassDB::bind_integer_constant(get_class_static(), "MergeMode", "MERGE_DISABLE", MERGE_DISABLE);
	ClassDB::bind_integer_constant(get_class_static(), "MergeMode", "MERGE_ENDS", MERGE_ENDS);
	ClassDB::bind_integer_constant(get_class_static(), "MergeMode", "MERGE_ALL", MERGE_ALL);
}
