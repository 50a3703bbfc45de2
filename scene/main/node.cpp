// Node: record, lifecycle, children, names, owners and paths. Tree walks,
// processing and guards are in node_tree.cpp.
#include "scene/main/node.h"

#include "core/config/project_settings.h"
#include "core/object/class_db.h"
#include "core/object/script_language.h"
#include "core/os/os.h"
#include "core/os/thread.h"
#include "core/string/print_string.h"
#include "core/templates/sort_array.h"
#include "core/variant/variant_glue.h"
#include "scene/main/scene_names_internal.h"
#include "scene/main/scene_tree.h"

std::atomic<uint64_t> Node::live_node_count { 0 };
// Starts at 1 and is incremented before it is read: the first automatic
// name of a run ends in 2.
std::atomic<uint32_t> Node::auto_name_counter { 1 };

Node::Data::Data() :
		process_mode(PROCESS_MODE_INHERIT),
		physics_interpolation_mode(PHYSICS_INTERPOLATION_MODE_INHERIT),
		auto_translate_mode(AUTO_TRANSLATE_MODE_INHERIT),
		physics_process(false),
		process(false),
		physics_process_internal(false),
		process_internal(false),
		process_input(false),
		process_shortcut_input(false),
		process_unhandled_input(false),
		process_unhandled_key_input(false),
		physics_interpolated(true),
		interpolation_reset_requested(false),
		client_side_interpolation(false),
		identity_transform(false),
		use_load_placeholder(false),
		display_folded(false),
		editable_instance(false),
		ready_propagated(false),
		ready_pending(true),
		auto_translating(true),
		auto_translate_stale(true),
		translation_domain_inherited(true),
		translation_domain_stale(true),
		physics_interpolation_no_server_transform(false) {}

Node::Node() {
	_add_ancestry(ANCESTOR_NODE);
	live_node_count.fetch_add(1, std::memory_order_relaxed);
}

Node::~Node() {
	data.group_entries.clear();
	if (data.owned_nodes) {
		memdelete(data.owned_nodes);
		data.owned_nodes = nullptr;
	}
	data.child_map.clear();
	data.children_cache.clear();
	// Leaving a tree drops the cached path; a root deleted while still in
	// its tree has one left.
	if (data.cached_path) {
		memdelete(data.cached_path);
		data.cached_path = nullptr;
	}
	ERR_FAIL_COND(data.parent);
	live_node_count.fetch_sub(1, std::memory_order_relaxed);
}

void Node::queue_free() {
	SceneTree *tree = data.tree ? data.tree : SceneTree::get_singleton();
	ERR_FAIL_NULL_MSG(tree, "Can't queue free a node when no SceneTree is available.");
	tree->queue_delete(this);
}

String Node::describe_for_messages() const {
	if (is_inside_tree()) {
		return String(get_path());
	}
	if (!data.name.is_empty()) {
		return String(data.name);
	}
	return get_class();
}

double Node::get_process_delta_time() const {
	return data.tree ? data.tree->get_process_time() : 0.0;
}

double Node::get_physics_process_delta_time() const {
	return data.tree ? data.tree->get_physics_process_time() : 0.0;
}

// --- Orphan listing -----------------------------------------------------

namespace {

struct OrphanEntry {
	ObjectID id;
	String text;
	String type;
	String source;
};

// Collects ids only: the object table's lock is held during the visit, so
// the texts are built afterwards, each node looked up again.
void collect_orphan_ids(Object *p_object, void *p_user) {
	const Node *node = Object::cast_to<Node>(p_object);
	if (node && !node->is_inside_tree()) {
		static_cast<LocalVector<ObjectID> *>(p_user)->push_back(node->get_instance_id());
	}
}

LocalVector<OrphanEntry> list_orphans() {
	LocalVector<ObjectID> ids;
	ObjectDB::debug_objects(&collect_orphan_ids, &ids);
	LocalVector<OrphanEntry> entries;
	for (uint32_t i = 0; i < ids.size(); i++) {
		const ObjectID id = ids[i];
		const Node *node = ObjectDB::get_instance<Node>(id);
		if (!node) {
			continue;
		}
		const Node *top = node;
		while (top->get_parent()) {
			top = top->get_parent();
		}
		OrphanEntry entry;
		entry.id = id;
		entry.text = top == node ? String(node->get_name()) : String(top->get_name()) + "/" + String(top->get_path_to(node));
		entry.type = node->get_class();
		const Variant script = node->get_script();
		if (const Resource *res = Object::cast_to<Resource>(script.get_validated_object())) {
			entry.source = res->get_path();
		}
		entries.push_back(entry);
	}
	return entries;
}

} // namespace

void Node::print_orphan_nodes() {
	const LocalVector<OrphanEntry> entries = list_orphans();
	for (uint32_t i = 0; i < entries.size(); i++) {
		const OrphanEntry &entry = entries[i];
		print_line(itos(int64_t(uint64_t(entry.id))) + " - Stray Node: " + entry.text + " (Type: " + entry.type + ") (Source:" + entry.source + ")");
	}
}

Array Node::get_orphan_node_ids() {
	Array ids;
	ids.set_typed(Variant::INT, StringName(), Variant());
	const LocalVector<OrphanEntry> entries = list_orphans();
	for (uint32_t i = 0; i < entries.size(); i++) {
		const OrphanEntry &entry = entries[i];
		ids.push_back(int64_t(uint64_t(entry.id)));
	}
	return ids;
}

// --- Children -----------------------------------------------------------

namespace {

int group_rank(Node::InternalMode p_mode) {
	static constexpr int ranks[3] = { 1, 0, 2 };
	return ranks[p_mode];
}

} // namespace

void Node::_update_children_cache_impl() const {
	Data &d = const_cast<Data &>(data);
	d.children_cache.clear();
	for (const KeyValuePair<StringName, Node *> &kv : d.child_map) {
		d.children_cache.push_back(kv.value);
	}
	// Sort by group rank then by the old sibling index, which still orders
	// each group (the gaps left by removals do not matter).
	struct ByIndex {
		bool operator()(const Node *p_a, const Node *p_b) const {
			const int ra = group_rank(p_a->data.internal_mode);
			const int rb = group_rank(p_b->data.internal_mode);
			return ra < rb || (ra == rb && p_a->data.sibling_index < p_b->data.sibling_index);
		}
	};
	SortArray<Node *, ByIndex> sorter;
	sorter.sort(d.children_cache.ptr(), d.children_cache.size());
	d.internal_children_front_count_cache = 0;
	d.internal_children_back_count_cache = 0;
	d.plain_children_count_cache = 0;
	Node *self = const_cast<Node *>(this);
	for (uint32_t i = 0; i < d.children_cache.size(); i++) {
		Node *child = d.children_cache[i];
		child->data.sibling_index = self->_group_count(child->data.internal_mode)++;
	}
	d.children_cache_stale = false;
}

int32_t &Node::_group_count(InternalMode p_mode) {
	switch (p_mode) {
		case INTERNAL_MODE_FRONT:
			return data.internal_children_front_count_cache;
		case INTERNAL_MODE_BACK:
			return data.internal_children_back_count_cache;
		case INTERNAL_MODE_DISABLED:
		default:
			return data.plain_children_count_cache;
	}
}

// The position in the parent's cache; the parent's cache must be current.
int Node::_position_in_parent() const {
	const Data &pd = data.parent->data;
	switch (data.internal_mode) {
		case INTERNAL_MODE_FRONT:
			return data.sibling_index;
		case INTERNAL_MODE_BACK:
			return pd.internal_children_front_count_cache + pd.plain_children_count_cache + data.sibling_index;
		case INTERNAL_MODE_DISABLED:
		default:
			return pd.internal_children_front_count_cache + data.sibling_index;
	}
}

void Node::_attach_child(Node *p_child, const StringName &p_name, InternalMode p_mode) {
	p_child->data.name = p_name;
	data.child_map.insert(p_name, p_child);
	p_child->data.internal_mode = p_mode;
	p_child->data.sibling_index = _group_count(p_mode)++;
	p_child->data.parent = this;
	const bool can_append = !data.children_cache_stale &&
			(p_mode == INTERNAL_MODE_BACK ||
					(p_mode == INTERNAL_MODE_DISABLED && data.internal_children_back_count_cache == 0) ||
					(p_mode == INTERNAL_MODE_FRONT && data.plain_children_count_cache == 0 && data.internal_children_back_count_cache == 0));
	if (can_append) {
		data.children_cache.push_back(p_child);
	} else {
		data.children_cache_stale = true;
	}
	p_child->notification(NOTIFICATION_PARENTED);
	if (data.tree) {
		p_child->_switch_tree(data.tree);
	}
	add_child_notify(p_child);
	notification(NOTIFICATION_CHILD_ORDER_CHANGED);
	emit_signal(SCENE_SNAME("child_order_changed"));
}

void Node::add_child(Node *p_child, bool p_force_readable_name, InternalMode p_internal) {
	ERR_FAIL_COND_MSG(data.tree && !Thread::is_main_thread(), "Adding children to a node inside the SceneTree is only allowed from the main thread. Use call_deferred(\"add_child\",node).");
	if (unlikely(!is_accessible_from_caller_thread())) {
		_report_guard("add_child", false);
		return;
	}
	ERR_FAIL_NULL_MSG(p_child, "Required object \"rp_child\" is null.");
	ERR_FAIL_COND_MSG(p_child == this, vformat("Can't add child '%s' to itself.", p_child->get_name()));
	ERR_FAIL_COND_MSG(p_child->data.parent, vformat("Can't add child '%s' to '%s', already has a parent '%s'.", p_child->get_name(), get_name(), p_child->data.parent->get_name()));
	ERR_FAIL_COND_MSG(p_child->is_ancestor_of(this), vformat("Can't add child '%s' to '%s' as it would result in a cyclic dependency since '%s' is already a parent of '%s'.", p_child->get_name(), get_name(), p_child->get_name(), get_name()));
	ERR_FAIL_COND_MSG(data.blocked > 0, "Parent node is busy setting up children, `add_child()` failed. Consider using `add_child.call_deferred(child)` instead.");

	_validate_child_name(p_child, p_force_readable_name);
	if (p_child->data.owner && p_child->data.owner != this && !p_child->data.owner->is_ancestor_of(this)) {
		WARN_PRINT(vformat("Adding '%s' as child to '%s' will make owner '%s' inconsistent. Consider unsetting the owner beforehand.", p_child->get_name(), get_name(), p_child->data.owner->get_name()));
	}
	_attach_child(p_child, p_child->data.name, p_internal);
}

void Node::add_sibling(Node *p_sibling, bool p_force_readable_name) {
	ERR_FAIL_COND_MSG(data.tree && !Thread::is_main_thread(), "Adding a sibling to a node inside the SceneTree is only allowed from the main thread. Use call_deferred(\"add_sibling\",node).");
	ERR_FAIL_NULL_MSG(p_sibling, "Required object \"rp_sibling\" is null.");
	ERR_FAIL_COND_MSG(p_sibling == this, vformat("Can't add sibling '%s' to itself.", p_sibling->get_name()));
	ERR_FAIL_NULL(data.parent);
	ERR_FAIL_COND_MSG(data.parent->data.blocked > 0, "Parent node is busy setting up children, `add_sibling()` failed. Consider using `add_sibling.call_deferred(sibling)` instead.");

	data.parent->add_child(p_sibling, p_force_readable_name, data.internal_mode);
	// A refused add leaves the sibling elsewhere (or nowhere): moving it would
	// reorder the wrong parent's position array.
	if (p_sibling->data.parent != data.parent) {
		return;
	}
	data.parent->_update_children_cache();
	data.parent->_move_child(p_sibling, _position_in_parent() + 1);
}

void Node::remove_child(Node *p_child) {
	ERR_FAIL_COND_MSG(data.tree && !Thread::is_main_thread(), "Removing children from a node inside the SceneTree is only allowed from the main thread. Use call_deferred(\"remove_child\",node).");
	ERR_FAIL_NULL_MSG(p_child, "Required object \"rp_child\" is null.");
	ERR_FAIL_COND_MSG(data.blocked > 0, "Parent node is busy adding/removing children, `remove_child()` can't be called at this time. Consider using `remove_child.call_deferred(child)` instead.");
	ERR_FAIL_COND(p_child->data.parent != this);

	data.blocked++;
	if (p_child->data.tree) {
		SceneTree *old_tree = p_child->data.tree;
		p_child->_switch_tree(nullptr);
		old_tree->notify_tree_changed();
	}
	remove_child_notify(p_child);
	p_child->notification(NOTIFICATION_UNPARENTED);
	data.blocked--;

	data.children_cache_stale = true;
	const bool success = data.child_map.erase(p_child->data.name);
	ERR_FAIL_COND_MSG(!success, "Children name does not match parent name in hashtable, this is a bug.");
	p_child->data.parent = nullptr;
	p_child->data.sibling_index = -1;
	notification(NOTIFICATION_CHILD_ORDER_CHANGED);
	emit_signal(SCENE_SNAME("child_order_changed"));
	if (data.tree) {
		p_child->_tree_after_exit_walk();
	}
}

void Node::move_child(Node *p_child, int p_index) {
	ERR_FAIL_COND_MSG(data.tree && !Thread::is_main_thread(), "Moving child node positions inside the SceneTree is only allowed from the main thread. Use call_deferred(\"move_child\",child,index).");
	ERR_FAIL_NULL_MSG(p_child, "Required object \"rp_child\" is null.");
	ERR_FAIL_COND_MSG(p_child->data.parent != this, "Child is not a child of this node.");
	_update_children_cache();
	const int front = data.internal_children_front_count_cache;
	const int back = data.internal_children_back_count_cache;
	const int size = int(data.children_cache.size());
	int target = 0;
	switch (p_child->data.internal_mode) {
		case INTERNAL_MODE_FRONT:
			if (p_index < 0) {
				p_index += front;
			}
			ERR_FAIL_INDEX_MSG(p_index, front, vformat("Invalid new child index: %d. Child is internal.", p_index));
			target = p_index;
			break;
		case INTERNAL_MODE_BACK:
			if (p_index < 0) {
				p_index += back;
			}
			ERR_FAIL_INDEX_MSG(p_index, back, vformat("Invalid new child index: %d. Child is internal.", p_index));
			target = size - back + p_index;
			break;
		case INTERNAL_MODE_DISABLED:
		default:
			if (p_index < 0) {
				p_index += get_child_count(false);
			}
			ERR_FAIL_INDEX_MSG(p_index, size + 1 - front - back, vformat("Invalid new child index: %d.", p_index));
			target = front + p_index;
			break;
	}
	_move_child(p_child, target);
}

void Node::_move_child(Node *p_child, int p_index, bool p_ignore_end) {
	ERR_FAIL_COND_MSG(data.blocked > 0, "Parent node is busy setting up children, `move_child()` failed. Consider using `move_child.call_deferred(child, index)` instead (or `popup.call_deferred()` if this is from a popup).");
	_update_children_cache();
	const int front = data.internal_children_front_count_cache;
	const int back = data.internal_children_back_count_cache;
	const int size = int(data.children_cache.size());
	if (!p_ignore_end) {
		switch (p_child->data.internal_mode) {
			case INTERNAL_MODE_FRONT:
				if (p_index == front) {
					p_index--;
				}
				break;
			case INTERNAL_MODE_BACK:
				if (p_index == size) {
					p_index--;
				}
				break;
			case INTERNAL_MODE_DISABLED:
				if (p_index == size - back) {
					p_index--;
				}
				break;
		}
	}
	const int current = p_child->_position_in_parent();
	if (current == p_index) {
		return;
	}
	data.children_cache.remove_at(uint32_t(current));
	data.children_cache.insert(uint32_t(p_index), p_child);
	if (data.tree) {
		data.tree->notify_tree_changed();
	}
	data.blocked++;
	const int from = MIN(current, p_index);
	const int to = MAX(current, p_index);
	for (int i = from; i <= to; i++) {
		Node *child = data.children_cache[uint32_t(i)];
		switch (child->data.internal_mode) {
			case INTERNAL_MODE_FRONT:
				child->data.sibling_index = i;
				break;
			case INTERNAL_MODE_DISABLED:
				child->data.sibling_index = i - front;
				break;
			case INTERNAL_MODE_BACK:
				child->data.sibling_index = i - front - data.plain_children_count_cache;
				break;
		}
	}
	move_child_notify(p_child);
	notification(NOTIFICATION_CHILD_ORDER_CHANGED);
	emit_signal(SCENE_SNAME("child_order_changed"));
	_mark_groups_changed_walk(p_child);
	data.blocked--;
}

void Node::_mark_groups_changed_walk(Node *p_node) {
	if (p_node->data.tree) {
		for (const KeyValuePair<StringName, GroupData> &kv : p_node->data.group_entries) {
			if (kv.value.group) {
				static_cast<SceneTree::Group *>(kv.value.group)->changed = true;
			}
		}
	}
	for (const KeyValuePair<StringName, Node *> &kv : p_node->data.child_map) {
		_mark_groups_changed_walk(kv.value);
	}
}

Node *Node::get_child(int p_index, bool p_include_internal) const {
	if (unlikely(!is_accessible_from_caller_thread())) {
		_report_guard("get_child", false);
		return nullptr;
	}
	_update_children_cache();
	const int size = int(data.children_cache.size());
	if (p_include_internal) {
		if (p_index < 0) {
			p_index += size;
		}
		ERR_FAIL_INDEX_V(p_index, size, nullptr);
		return data.children_cache[uint32_t(p_index)];
	}
	const int plain = size - data.internal_children_front_count_cache - data.internal_children_back_count_cache;
	if (p_index < 0) {
		p_index += plain;
	}
	ERR_FAIL_INDEX_V(p_index, plain, nullptr);
	return data.children_cache[uint32_t(p_index + data.internal_children_front_count_cache)];
}

int Node::get_child_count(bool p_include_internal) const {
	if (unlikely(!is_accessible_from_caller_thread())) {
		_report_guard("get_child_count", false);
		return 0;
	}
	if (p_include_internal) {
		return int(data.child_map.size());
	}
	_update_children_cache();
	return int(data.children_cache.size()) - data.internal_children_front_count_cache - data.internal_children_back_count_cache;
}

Array Node::get_children(bool p_include_internal) const {
	Array children;
	children.set_typed(Variant::OBJECT, Node::get_class_static(), Variant());
	if (unlikely(!is_accessible_from_caller_thread())) {
		_report_guard("get_children", false);
		return children;
	}
	_update_children_cache();
	const int size = int(data.children_cache.size());
	const int from = p_include_internal ? 0 : data.internal_children_front_count_cache;
	const int to = p_include_internal ? size : size - data.internal_children_back_count_cache;
	for (int i = from; i < to; i++) {
		children.push_back(data.children_cache[uint32_t(i)]);
	}
	return children;
}

int Node::get_index(bool p_include_internal) const {
	if (!data.parent) {
		return -1;
	}
	ERR_FAIL_COND_V_MSG(!p_include_internal && data.internal_mode != INTERNAL_MODE_DISABLED, -1, "Node is internal. Can't get index with 'include_internal' being false.");
	data.parent->_update_children_cache();
	if (p_include_internal) {
		return _position_in_parent();
	}
	return data.sibling_index;
}

bool Node::is_ancestor_of(const Node *p_node) const {
	ERR_FAIL_NULL_V_MSG(p_node, false, "Required object \"rp_node\" is null.");
	for (const Node *p = p_node->data.parent; p; p = p->data.parent) {
		if (p == this) {
			return true;
		}
	}
	return false;
}

bool Node::is_greater_than(const Node *p_node) const {
	ERR_FAIL_NULL_V_MSG(p_node, false, "Required object \"rp_node\" is null.");
	ERR_FAIL_COND_V(!data.tree, false);
	ERR_FAIL_COND_V(p_node->data.tree != data.tree, false);
	ERR_FAIL_COND_V(data.depth < 0, false);
	ERR_FAIL_COND_V(p_node->data.depth < 0, false);
	const Node *a = this;
	const Node *b = p_node;
	const bool this_deeper = a->data.depth > b->data.depth;
	while (a->data.depth > b->data.depth) {
		a = a->data.parent;
	}
	while (b->data.depth > a->data.depth) {
		b = b->data.parent;
	}
	if (a == b) {
		return this_deeper;
	}
	while (a->data.parent != b->data.parent) {
		a = a->data.parent;
		b = b->data.parent;
	}
	a->data.parent->_update_children_cache();
	return a->_position_in_parent() > b->_position_in_parent();
}

// --- Names, owner, unique names ----------------------------------------

String Node::name_number_separator() {
	int style = 0;
	if (ProjectSettings *ps = ProjectSettings::get_singleton()) {
		style = int(ps->get_setting_with_override("editor/naming/node_name_num_separator"));
	}
	switch (style) {
		case 0:
			return String();
		case 2:
			return "_";
		case 3:
			return "-";
		default:
			return " ";
	}
}

String Node::apply_name_casing(const String &p_name) {
	ProjectSettings *settings = ProjectSettings::get_singleton();
	const int casing = settings ? int(settings->get_setting_with_override("editor/naming/node_name_casing")) : 0;
	switch (casing) {
		case 0:
			return p_name.to_pascal_case();
		case 1:
			return p_name.to_camel_case();
		case 2:
			return p_name.to_snake_case();
		case 3:
			return p_name.to_kebab_case();
		default:
			return p_name;
	}
}

String Node::increment_decimal_text(const String &p_digits) {
	String digits = p_digits;
	for (int i = digits.length() - 1; i >= 0; i--) {
		const char32_t c = digits[i];
		if (c == '9') {
			digits.set(i, '0');
			continue;
		}
		digits.set(i, c + 1);
		return digits;
	}
	return digits.is_empty() ? digits : "1" + digits;
}

StringName Node::_generate_readable_child_name(const Node *p_child, StringName p_name) const {
	if (p_name.is_empty()) {
		p_name = p_child->get_class_name();
	}
	const auto free_for = [&](const StringName &p_candidate) {
		Node *const *holder = data.child_map.getptr(p_candidate);
		return !holder || *holder == p_child;
	};
	if (free_for(p_name)) {
		return p_name;
	}
	const String name = p_name;
	int digit_start = name.length();
	while (digit_start > 0 && is_digit(name[digit_start - 1])) {
		digit_start--;
	}
	String nums = name.substr(digit_start);
	String sep = name_number_separator();
	const int cut = name.length() - sep.length() - nums.length();
	String base;
	if (!nums.is_empty() && cut >= 0 && name.substr(cut, sep.length()) == sep) {
		base = name.substr(0, cut) + sep;
	} else {
		nums = String();
		base = name;
	}
	while (true) {
		const StringName attempt = base + nums;
		if (free_for(attempt)) {
			return attempt;
		}
		if (nums.is_empty()) {
			nums = "2";
			base += sep;
		} else {
			nums = increment_decimal_text(nums);
		}
	}
}

void Node::_validate_child_name(Node *p_child, bool p_force_human_readable) {
	if (p_force_human_readable) {
		p_child->data.name = _generate_readable_child_name(p_child, p_child->data.name);
		return;
	}
	if (!p_child->data.name.is_empty()) {
		Node *const *holder = data.child_map.getptr(p_child->data.name);
		if (!holder || *holder == p_child) {
			return;
		}
	}
	// The counter refuses to wrap: once exhausted, readable naming takes over
	// so the child is still added under a unique name.
	uint32_t count = auto_name_counter.load(std::memory_order_relaxed);
	do {
		if (count == 0 || count == UINT32_MAX) {
			p_child->data.name = _generate_readable_child_name(p_child, p_child->data.name);
			return;
		}
	} while (!auto_name_counter.compare_exchange_weak(count, count + 1, std::memory_order_relaxed));
	p_child->data.name = "@" + String(p_child->get_class_name()) + "@" + uitos(uint64_t(count) + 1);
}

void Node::set_name(const StringName &p_name) {
	ERR_FAIL_COND_MSG(data.tree && !Thread::is_main_thread(), "Changing the name to nodes inside the SceneTree is only allowed from the main thread. Use `set_name.call_deferred(new_name)`.");
	ERR_FAIL_COND(p_name.is_empty());
	const StringName old_name = data.name;
	if (data.unique_name_in_owner && data.owner) {
		_release_unique_name_in_owner();
	}
	const String validated = String(p_name).validate_node_name();
	data.name = validated == String(p_name) ? p_name : StringName(validated);
	if (data.parent) {
		data.parent->_validate_child_name(this, true);
		const bool success = data.parent->data.child_map.replace_key(old_name, data.name);
		ERR_FAIL_COND_MSG(!success, "Renaming child in hashtable failed, this is a bug.");
	}
	if (data.unique_name_in_owner && data.owner) {
		_acquire_unique_name_in_owner();
	}
	propagate_notification(NOTIFICATION_PATH_RENAMED);
	if (data.tree) {
		emit_signal(SCENE_SNAME("renamed"));
		data.tree->notify_node_renamed(this);
		data.tree->notify_tree_changed();
	}
}

void Node::set_owner(Node *p_owner) {
	ERR_FAIL_COND_MSG(is_inside_tree() && !is_current_thread_safe_for_nodes(), vformat("%s: The function `%s()` on this node can only be accessed from the main thread. Use `call_deferred()` instead.", describe_for_messages(), "set_owner"));
	// The old owner goes first: a refused owner leaves the node without one.
	if (data.owner) {
		_clean_up_owner();
	}
	ERR_FAIL_COND(p_owner == this);
	if (!p_owner) {
		return;
	}
	bool owner_valid = false;
	for (const Node *p = data.parent; p; p = p->data.parent) {
		if (p == p_owner) {
			owner_valid = true;
			break;
		}
	}
	ERR_FAIL_COND_MSG(!owner_valid, "Invalid owner. Owner must be an ancestor in the tree.");
	_set_owner_nocheck(p_owner);
	if (data.unique_name_in_owner) {
		_acquire_unique_name_in_owner();
	}
}

void Node::_set_owner_nocheck(Node *p_owner) {
	if (data.owner == p_owner) {
		return;
	}
	ERR_FAIL_COND(data.owner);
	data.owner = p_owner;
	if (!p_owner->data.owned_nodes) {
		p_owner->data.owned_nodes = memnew(List<Node *>);
	}
	data.owner_list_entry = p_owner->data.owned_nodes->push_back(this);
	owner_changed_notify();
}

void Node::_clean_up_owner() {
	ERR_FAIL_NULL(data.owner);
	if (data.unique_name_in_owner) {
		_release_unique_name_in_owner();
	}
	List<Node *> *list = data.owner->data.owned_nodes;
	list->erase(data.owner_list_entry);
	if (list->is_empty()) {
		memdelete(list);
		data.owner->data.owned_nodes = nullptr;
	}
	data.owner = nullptr;
	data.owner_list_entry = nullptr;
}

void Node::_release_unique_name_in_owner() {
	ERR_FAIL_NULL(data.owner);
	const StringName key = "%" + String(data.name);
	Node **which = data.owner->data.unique_owned_nodes.getptr(key);
	if (which && *which == this) {
		data.owner->data.unique_owned_nodes.erase(key);
	}
}

void Node::_acquire_unique_name_in_owner() {
	ERR_FAIL_NULL(data.owner);
	const StringName key = "%" + String(data.name);
	Node **which = data.owner->data.unique_owned_nodes.getptr(key);
	if (which && *which != this) {
		WARN_PRINT(vformat("Setting node name '%s' to be unique within scene for '%s', but it's already claimed by '%s'.\n'%s' is no longer set as having a unique name.",
				get_name(), is_inside_tree() ? String(get_path()) : String(get_name()), is_inside_tree() ? String((*which)->get_path()) : String((*which)->get_name()), get_name()));
		data.unique_name_in_owner = false;
		return;
	}
	data.owner->data.unique_owned_nodes[key] = this;
}

void Node::set_unique_name_in_owner(bool p_enabled) {
	ERR_FAIL_COND_MSG(is_inside_tree() && !is_current_thread_safe_for_nodes(), vformat("%s: The function `%s()` on this node can only be accessed from the main thread. Use `call_deferred()` instead.", describe_for_messages(), "set_unique_name_in_owner"));
	if (data.unique_name_in_owner == p_enabled) {
		return;
	}
	if (data.unique_name_in_owner && data.owner) {
		_release_unique_name_in_owner();
	}
	data.unique_name_in_owner = p_enabled;
	if (data.unique_name_in_owner && data.owner) {
		_acquire_unique_name_in_owner();
	}
}

// --- Paths and lookup ---------------------------------------------------

NodePath Node::get_path() const {
	ERR_FAIL_COND_V_MSG(!is_inside_tree(), NodePath(), "Cannot get path of node as it is not in a scene tree.");
	MutexLock lock(cached_path_mutex);
	if (data.cached_path) {
		return *data.cached_path;
	}
	Vector<StringName> path;
	for (const Node *n = this; n; n = n->data.parent) {
		path.push_back(n->data.name);
	}
	path.reverse();
	const_cast<Data &>(data).cached_path = memnew(NodePath(path, true));
	return *data.cached_path;
}

namespace {

// Owners compare equal when both nodes have none.
bool same_scene(const Node *p_a, const Node *p_b) {
	return p_a->get_owner() == p_b->get_owner();
}

} // namespace

NodePath Node::get_path_to(const Node *p_node, bool p_use_unique_path) const {
	ERR_FAIL_NULL_V_MSG(p_node, NodePath(), "Required object \"rp_node\" is null.");
	if (this == p_node) {
		return NodePath(".");
	}
	const Node *common = nullptr;
	for (const Node *b = p_node; b && !common; b = b->data.parent) {
		if (b == this || b->is_ancestor_of(this)) {
			common = b;
		}
	}
	ERR_FAIL_NULL_V_MSG(common, NodePath(), "Parameter \"common_parent\" is null.");

	Vector<StringName> down;
	for (const Node *n = p_node; n != common; n = n->data.parent) {
		if (p_use_unique_path && n->data.unique_name_in_owner && same_scene(n, this)) {
			down.push_back("%" + String(n->data.name));
			down.reverse();
			return NodePath(down, false);
		}
		down.push_back(n->data.name);
	}
	down.reverse();

	Vector<StringName> path;
	const Node *from = this;
	if (p_use_unique_path) {
		// The highest unique node of this scene between here and the common
		// ancestor starts the path.
		for (const Node *n = this; n != common; n = n->data.parent) {
			if (n->data.unique_name_in_owner && same_scene(n, this)) {
				from = n;
			}
		}
		if (from != this) {
			path.push_back("%" + String(from->data.name));
		}
	}
	for (const Node *n = from; n != common; n = n->data.parent) {
		path.push_back(SCENE_SNAME(".."));
	}
	path.append_array(down);
	return NodePath(path, false);
}

Node *Node::_get_node_unchecked(const NodePath &p_path) const {
	const Node *current = nullptr;
	const Node *root = nullptr;
	if (!p_path.is_absolute()) {
		current = this;
	} else {
		root = this;
		while (root->data.parent) {
			root = root->data.parent;
		}
	}
	for (int i = 0; i < p_path.get_name_count(); i++) {
		const StringName name = p_path.get_name(i);
		// "." and ".." told by their characters: no interning per element.
		const int length = name.length();
		const bool dot = length >= 1 && length <= 2 && name[0] == '.' && (length == 1 || name[1] == '.');
		const Node *next = nullptr;
		if (dot && length == 1) {
			next = current;
		} else if (dot) {
			if (!current || !current->data.parent) {
				return nullptr;
			}
			next = current->data.parent;
		} else if (!current) {
			// The first element of an absolute path must name the root: any
			// other name finds nothing.
			if (name != root->get_name()) {
				return nullptr;
			}
			next = root;
		} else if (length > 1 && name[0] == '%') {
			const Node *owner = current->data.owner;
			if (const Node *const *unique = current->data.unique_owned_nodes.getptr(name)) {
				next = *unique;
			} else if (owner) {
				if (const Node *const *found = owner->data.unique_owned_nodes.getptr(name)) {
					next = *found;
				}
			}
			if (!next) {
				return nullptr;
			}
		} else {
			Node *const *child = current->data.child_map.getptr(name);
			if (!child) {
				return nullptr;
			}
			next = *child;
		}
		current = next;
	}
	return const_cast<Node *>(current);
}

Node *Node::get_node_or_null(const NodePath &p_path) const {
	if (unlikely(!is_accessible_from_caller_thread())) {
		_report_guard("get_node_or_null", false);
		return nullptr;
	}
	ERR_FAIL_COND_V_MSG(!data.tree && p_path.is_absolute(), nullptr, "Can't use get_node() with absolute paths from outside the active scene tree.");
	if (p_path.is_empty()) {
		return nullptr;
	}
	return _get_node_unchecked(p_path);
}

Node *Node::get_node(const NodePath &p_path) const {
	Node *node = get_node_or_null(p_path);
	if (unlikely(!node)) {
		const String desc = describe_for_messages();
		if (p_path.is_absolute()) {
			ERR_FAIL_V_MSG(nullptr, vformat("(Node not found: \"%s\" (absolute path attempted from \"%s\").)", String(p_path), desc));
		}
		ERR_FAIL_V_MSG(nullptr, vformat("Node not found: \"%s\" (relative to \"%s\").", String(p_path), desc));
	}
	return node;
}

SceneTree *Node::get_tree() const {
	ERR_FAIL_NULL_V(data.tree, nullptr);
	return data.tree;
}

// --- Groups -------------------------------------------------------------

void Node::add_to_group(const StringName &p_group, bool p_persistent) {
	if (unlikely(!is_accessible_from_caller_thread())) {
		_report_guard("add_to_group", false);
		return;
	}
	ERR_FAIL_COND_MSG(String(p_group).is_empty(), "Invalid group name.");
	if (data.group_entries.has(p_group)) {
		return;
	}
	GroupData entry;
	entry.persistent = p_persistent;
	if (data.tree) {
		entry.group = data.tree->add_to_group(p_group, this);
	}
	data.group_entries.insert(p_group, entry);
}

void Node::remove_from_group(const StringName &p_group) {
	if (unlikely(!is_accessible_from_caller_thread())) {
		_report_guard("remove_from_group", false);
		return;
	}
	GroupData *entry = data.group_entries.getptr(p_group);
	if (!entry) {
		return;
	}
	if (data.tree) {
		data.tree->remove_from_group(p_group, this);
	}
	data.group_entries.erase(p_group);
}
