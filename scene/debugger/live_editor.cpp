#include "scene/debugger/scene_debugger.h"

#include "core/debugger/engine_debugger.h"
#include "core/io/resource.h"
#include "core/io/resource_loader.h"
#include "core/object/class_db.h"
#include "scene/debugger/remote_snapshots.h"
#include "scene/main/node.h"
#include "scene/main/scene_tree.h"
#include "scene/resources/packed_scene.h"

LiveEditor *LiveEditor::singleton = nullptr;

namespace {

LiveEditor *live() {
	return LiveEditor::get_singleton();
}

ObjectID keep_id_of(const Variant &p_value) {
	if (p_value.get_type() == Variant::OBJECT) {
		Object *obj = p_value.get_validated_object();
		return obj ? obj->get_instance_id() : ObjectID();
	}
	return ObjectID(uint64_t(int64_t(p_value)));
}

// Property edits and calls.

Error _msg_live_set_root(const Array &p_args) {
	ERR_FAIL_COND_V(p_args.size() < 2, ERR_INVALID_DATA);
	live()->edited_root = p_args[0];
	live()->edited_scene = p_args[1];
	return OK;
}

Error _msg_live_node_path(const Array &p_args) {
	ERR_FAIL_COND_V(p_args.size() < 2, ERR_INVALID_DATA);
	live()->node_paths[int(p_args[1])] = p_args[0];
	return OK;
}

Error _msg_live_res_path(const Array &p_args) {
	ERR_FAIL_COND_V(p_args.size() < 2, ERR_INVALID_DATA);
	live()->resource_paths[int(p_args[1])] = p_args[0];
	return OK;
}

// A property edit of a node or a resource, the value given as it is or as
// a resource path to load (a path that does not load drops the edit).
Error live_prop(const Array &p_args, bool p_on_node, bool p_load) {
	ERR_FAIL_COND_V(p_args.size() < 3, ERR_INVALID_DATA);
	Variant value = p_args[2];
	if (p_load) {
		const Ref<Resource> res = ResourceLoader::load(p_args[2], "", ResourceFormatLoader::CACHE_MODE_REUSE);
		if (res.is_null()) {
			return OK;
		}
		value = Variant(res.ptr());
	}
	if (p_on_node) {
		live()->set_node_property(p_args[0], p_args[1], value);
	} else {
		live()->set_resource_property(p_args[0], p_args[1], value);
	}
	return OK;
}

Error _msg_live_node_prop_res(const Array &p_args) {
	return live_prop(p_args, true, true);
}

Error _msg_live_node_prop(const Array &p_args) {
	return live_prop(p_args, true, false);
}

Error _msg_live_res_prop_res(const Array &p_args) {
	return live_prop(p_args, false, true);
}

Error _msg_live_res_prop(const Array &p_args) {
	return live_prop(p_args, false, false);
}

// The call arguments: elements 2 and after.
LocalVector<const Variant *> call_args(const Array &p_args) {
	LocalVector<const Variant *> out;
	for (int i = 2; i < p_args.size(); i++) {
		out.push_back(&p_args[i]);
	}
	return out;
}

Error _msg_live_node_call(const Array &p_args) {
	ERR_FAIL_COND_V(p_args.size() < 2, ERR_INVALID_DATA);
	LocalVector<const Variant *> args = call_args(p_args);
	live()->call_node_method(p_args[0], p_args[1], args.ptr(), int(args.size()));
	return OK;
}

Error _msg_live_res_call(const Array &p_args) {
	ERR_FAIL_COND_V(p_args.size() < 2, ERR_INVALID_DATA);
	LocalVector<const Variant *> args = call_args(p_args);
	live()->call_resource_method(p_args[0], p_args[1], args.ptr(), int(args.size()));
	return OK;
}

// Tree edits.

Error _msg_live_create_node(const Array &p_args) {
	ERR_FAIL_COND_V(p_args.size() < 3, ERR_INVALID_DATA);
	live()->create_node(p_args[0], p_args[1], p_args[2]);
	return OK;
}

Error _msg_live_instantiate_node(const Array &p_args) {
	ERR_FAIL_COND_V(p_args.size() < 3, ERR_INVALID_DATA);
	live()->instantiate_scene(p_args[0], p_args[1], p_args[2]);
	return OK;
}

Error _msg_live_remove_node(const Array &p_args) {
	ERR_FAIL_COND_V(p_args.is_empty(), ERR_INVALID_DATA);
	live()->remove_node(p_args[0]);
	RuntimeNodeSelect::get_singleton()->_queue_selection_update();
	return OK;
}

Error _msg_live_remove_and_keep_node(const Array &p_args) {
	ERR_FAIL_COND_V(p_args.size() < 2, ERR_INVALID_DATA);
	live()->remove_and_keep_node(p_args[0], keep_id_of(p_args[1]));
	RuntimeNodeSelect::get_singleton()->_queue_selection_update();
	return OK;
}

Error _msg_live_restore_node(const Array &p_args) {
	ERR_FAIL_COND_V(p_args.size() < 3, ERR_INVALID_DATA);
	live()->restore_node(keep_id_of(p_args[0]), p_args[1]);
	return OK;
}

Error _msg_live_duplicate_node(const Array &p_args) {
	ERR_FAIL_COND_V(p_args.size() < 2, ERR_INVALID_DATA);
	live()->duplicate_node(p_args[0], p_args[1]);
	return OK;
}

Error _msg_live_reparent_node(const Array &p_args) {
	ERR_FAIL_COND_V(p_args.size() < 4, ERR_INVALID_DATA);
	live()->reparent_node(p_args[0], p_args[1], p_args[2], p_args[3]);
	return OK;
}

// Keeps an edited scene's root where it was placed when the scene is
// instanced inside another one: its transform (3D) or edit state (2D) is
// saved before the edit and put back when the edit changed it.
template <typename F>
void guarded_edit(Node *p_instance, Node *p_target, const F &p_edit) {
	SceneTree *tree = SceneTree::get_singleton();
	if (p_target != p_instance || p_target->get_parent() == tree->get_root()) {
		p_edit(p_target);
		return;
	}
	const char *getter = nullptr;
	const char *setter = nullptr;
	if (p_target->is_class("Node3D")) {
		getter = "get_transform";
		setter = "set_transform";
	} else if (p_target->is_class("CanvasItem")) {
		getter = "_edit_get_state";
		setter = "_edit_set_state";
	}
	if (!getter) {
		p_edit(p_target);
		return;
	}
	Callable::CallError ce;
	const Variant saved = p_target->callp(getter, nullptr, 0, ce);
	p_edit(p_target);
	const Variant now = p_target->callp(getter, nullptr, 0, ce);
	if (now != saved) {
		const Variant *arg = &saved;
		p_target->callp(setter, &arg, 1, ce);
	}
}

// Applies p_edit to the node registered under p_node_id in every matching
// instance where its path resolves.
template <typename F>
void edit_registered_node(const LiveEditor &p_live, int p_node_id, const F &p_edit) {
	const NodePath *path = p_live.node_paths.getptr(p_node_id);
	if (!path) {
		return;
	}
	const Vector<Node *> instances = p_live.matching_instances();
	for (int i = 0; i < instances.size(); i++) {
		if (Node *target = instances[i]->get_node_or_null(*path)) {
			guarded_edit(instances[i], target, p_edit);
		}
	}
}

} // namespace

void LiveEditor::register_message_handlers(HashMap<String, Error (*)(const Array &)> &r_table) {
	r_table["live_set_root"] = _msg_live_set_root;
	r_table["live_node_path"] = _msg_live_node_path;
	r_table["live_res_path"] = _msg_live_res_path;
	r_table["live_node_prop_res"] = _msg_live_node_prop_res;
	r_table["live_node_prop"] = _msg_live_node_prop;
	r_table["live_res_prop_res"] = _msg_live_res_prop_res;
	r_table["live_res_prop"] = _msg_live_res_prop;
	r_table["live_node_call"] = _msg_live_node_call;
	r_table["live_res_call"] = _msg_live_res_call;
	r_table["live_create_node"] = _msg_live_create_node;
	r_table["live_instantiate_node"] = _msg_live_instantiate_node;
	r_table["live_remove_node"] = _msg_live_remove_node;
	r_table["live_remove_and_keep_node"] = _msg_live_remove_and_keep_node;
	r_table["live_restore_node"] = _msg_live_restore_node;
	r_table["live_duplicate_node"] = _msg_live_duplicate_node;
	r_table["live_reparent_node"] = _msg_live_reparent_node;
}

LiveEditor::LiveEditor() {}

LiveEditor::~LiveEditor() {
	// Nodes still kept aside are owned here.
	for (KeyValuePair<Node *, HashMap<uint64_t, Node *>> &kv : kept_nodes) {
		for (KeyValuePair<uint64_t, Node *> &kept : kv.value) {
			memdelete(kept.value);
		}
	}
}

void LiveEditor::node_entered_tree(const String &p_scene_file_path, Node *p_node) {
	if (!singleton || !EngineDebugger::is_active() || p_scene_file_path.is_empty()) {
		return;
	}
	if (!singleton->scene_instances.has(p_scene_file_path)) {
		singleton->scene_instances.insert(p_scene_file_path, HashSet<Node *>());
	}
	singleton->scene_instances[p_scene_file_path].insert(p_node);
}

void LiveEditor::node_exiting_tree(const String &p_scene_file_path, Node *p_node) {
	if (!singleton) {
		return;
	}
	if (HashSet<Node *> *set = singleton->scene_instances.getptr(p_scene_file_path)) {
		set->erase(p_node);
		if (set->is_empty()) {
			singleton->scene_instances.erase(p_scene_file_path);
		}
	}
	if (HashMap<uint64_t, Node *> *kept = singleton->kept_nodes.getptr(p_node)) {
		LocalVector<Node *> doomed;
		for (KeyValuePair<uint64_t, Node *> &kv : *kept) {
			doomed.push_back(kv.value);
		}
		singleton->kept_nodes.erase(p_node);
		for (uint32_t i = 0; i < doomed.size(); i++) {
			memdelete(doomed[i]);
		}
	}
}

void LiveEditor::_send_tree() {
	SceneTree *tree = SceneTree::get_singleton();
	if (!tree) {
		return;
	}
	RemoteTreeSnapshot snapshot(tree->get_root());
	Array arr;
	snapshot.serialize(arr);
	if (EngineDebugger *d = EngineDebugger::get_singleton()) {
		d->send_message("scene:scene_tree", arr);
	}
}

Vector<Node *> LiveEditor::matching_instances() const {
	Vector<Node *> out;
	SceneTree *tree = SceneTree::get_singleton();
	if (!tree) {
		return out;
	}
	Node *base = tree->get_root()->get_node_or_null(edited_root);
	const HashSet<Node *> *set = scene_instances.getptr(edited_scene);
	if (!set) {
		return out;
	}
	for (Node *instance : *set) {
		if (!base || base->is_ancestor_of(instance)) {
			out.push_back(instance);
		}
	}
	return out;
}

void LiveEditor::set_node_property(int p_node_id, const StringName &p_property, const Variant &p_value) {
	edit_registered_node(*this, p_node_id, [&](Node *p_node) { p_node->set(p_property, p_value); });
}

void LiveEditor::call_node_method(int p_node_id, const StringName &p_method, const Variant **p_args, int p_argcount) {
	edit_registered_node(*this, p_node_id, [&](Node *p_node) {
		Callable::CallError ce;
		p_node->callp(p_method, p_args, p_argcount, ce);
	});
}

void LiveEditor::set_resource_property(int p_resource_id, const StringName &p_property, const Variant &p_value) {
	const String *path = resource_paths.getptr(p_resource_id);
	if (!path) {
		return;
	}
	const Ref<Resource> res = ResourceCache::lookup(*path);
	if (res.is_valid()) {
		res->set(p_property, p_value);
	}
}

void LiveEditor::call_resource_method(int p_resource_id, const StringName &p_method, const Variant **p_args, int p_argcount) {
	const String *path = resource_paths.getptr(p_resource_id);
	if (!path) {
		return;
	}
	const Ref<Resource> res = ResourceCache::lookup(*path);
	if (res.is_valid()) {
		Callable::CallError ce;
		res->callp(p_method, p_args, p_argcount, ce);
	}
}

void LiveEditor::create_node(const NodePath &p_parent, const String &p_class, const String &p_name) {
	const Vector<Node *> instances = matching_instances();
	for (int i = 0; i < instances.size(); i++) {
		Node *parent = instances[i]->get_node_or_null(p_parent);
		if (!parent) {
			continue;
		}
		Object *obj = ClassDB::instantiate(p_class);
		if (!obj) {
			continue;
		}
		Node *node = Object::cast_to<Node>(obj);
		if (!node) {
			// Nothing else refers to the fresh object yet.
			memdelete(obj);
			continue;
		}
		node->set_name(p_name);
		parent->add_child(node);
	}
}

void LiveEditor::instantiate_scene(const NodePath &p_parent, const String &p_path, const String &p_name) {
	const Ref<PackedScene> scene = ResourceLoader::load(p_path, "", ResourceFormatLoader::CACHE_MODE_REUSE);
	if (scene.is_null()) {
		return;
	}
	const Vector<Node *> instances = matching_instances();
	for (int i = 0; i < instances.size(); i++) {
		Node *parent = instances[i]->get_node_or_null(p_parent);
		if (!parent) {
			continue;
		}
		if (Node *node = scene->instantiate(PackedScene::GEN_EDIT_STATE_DISABLED)) {
			node->set_name(p_name);
			parent->add_child(node);
		}
	}
}

void LiveEditor::remove_node(const NodePath &p_at) {
	const Vector<Node *> instances = matching_instances();
	LocalVector<ObjectID> doomed;
	for (int i = 0; i < instances.size(); i++) {
		Node *node = instances[i]->get_node_or_null(p_at);
		if (node && doomed.find(node->get_instance_id()) < 0) {
			doomed.push_back(node->get_instance_id());
		}
	}
	// By id: deleting one node may already have deleted another (its child).
	for (uint32_t i = 0; i < doomed.size(); i++) {
		if (Node *node = Object::cast_to<Node>(ObjectDB::get_instance(doomed[i]))) {
			memdelete(node);
		}
	}
}

void LiveEditor::remove_and_keep_node(const NodePath &p_at, ObjectID p_keep_id) {
	const Vector<Node *> instances = matching_instances();
	LocalVector<Node *> found_instances;
	LocalVector<Node *> found_nodes;
	for (int i = 0; i < instances.size(); i++) {
		Node *node = instances[i]->get_node_or_null(p_at);
		if (node && found_nodes.find(node) < 0) {
			found_instances.push_back(instances[i]);
			found_nodes.push_back(node);
		}
	}
	for (uint32_t i = 0; i < found_nodes.size(); i++) {
		Node *node = found_nodes[i];
		if (Node *parent = node->get_parent()) {
			parent->remove_child(node);
		}
		if (!kept_nodes.has(found_instances[i])) {
			kept_nodes.insert(found_instances[i], HashMap<uint64_t, Node *>());
		}
		HashMap<uint64_t, Node *> &kept = kept_nodes[found_instances[i]];
		// A keep id used again: the node kept before under it is no longer
		// reachable, so it is deleted rather than leaked.
		if (Node **earlier = kept.getptr(uint64_t(p_keep_id))) {
			if (*earlier != node) {
				memdelete(*earlier);
			}
		}
		kept[uint64_t(p_keep_id)] = node;
	}
}

void LiveEditor::restore_node(ObjectID p_keep_id, const NodePath &p_parent) {
	const Vector<Node *> instances = matching_instances();
	for (int i = 0; i < instances.size(); i++) {
		Node *parent = instances[i]->get_node_or_null(p_parent);
		if (!parent) {
			continue;
		}
		HashMap<uint64_t, Node *> *kept = kept_nodes.getptr(instances[i]);
		if (!kept) {
			continue;
		}
		Node **node = kept->getptr(uint64_t(p_keep_id));
		if (!node) {
			continue;
		}
		parent->add_child(*node);
		kept->erase(uint64_t(p_keep_id));
		if (kept->is_empty()) {
			kept_nodes.erase(instances[i]);
		}
	}
}

void LiveEditor::duplicate_node(const NodePath &p_at, const String &p_name) {
	const Vector<Node *> instances = matching_instances();
	for (int i = 0; i < instances.size(); i++) {
		Node *source = instances[i]->get_node_or_null(p_at);
		if (!source || !source->get_parent()) {
			continue;
		}
		Node *copy = source->duplicate(Node::DUPLICATE_SIGNALS | Node::DUPLICATE_GROUPS | Node::DUPLICATE_SCRIPTS);
		if (!copy) {
			continue;
		}
		copy->set_name(p_name);
		source->get_parent()->add_child(copy);
	}
}

void LiveEditor::reparent_node(const NodePath &p_at, const NodePath &p_new_parent, const String &p_name, int p_index) {
	const Vector<Node *> instances = matching_instances();
	for (int i = 0; i < instances.size(); i++) {
		Node *node = instances[i]->get_node_or_null(p_at);
		if (!node || !node->get_parent()) {
			continue;
		}
		Node *new_parent = instances[i]->get_node_or_null(p_new_parent);
		// A node cannot move under itself or its own descendants: the move
		// is refused before the node leaves its parent, so it is not lost.
		if (!new_parent || new_parent == node || node->is_ancestor_of(new_parent)) {
			continue;
		}
		node->get_parent()->remove_child(node);
		node->set_name(p_name);
		new_parent->add_child(node);
		if (p_index >= 0) {
			new_parent->move_child(node, p_index);
		}
	}
}

void LiveEditor::assign_owner_recursively(Node *p_node, Node *p_owner) {
	if (!p_node->get_owner()) {
		p_node->set_owner(p_owner);
	}
	for (int i = 0; i < p_node->get_child_count(); i++) {
		assign_owner_recursively(p_node->get_child(i), p_owner);
	}
}
