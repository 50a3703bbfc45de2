#include "scene/resources/packed_scene.h"
#include "scene/resources/packed_scene_internal.h"

#include "core/io/resource_loader.h"
#include "core/object/class_db.h"
#include "core/variant/variant_glue.h"
#include "scene/main/node.h"

// --- Building operations ---------------------------------------------------

int32_t SceneState::add_name(const StringName &p_name) {
	names.push_back(p_name);
	return names.size() - 1;
}

int32_t SceneState::add_value(const Variant &p_value) {
	variants.push_back(p_value);
	return variants.size() - 1;
}

int32_t SceneState::add_node_path(const NodePath &p_path, const Vector<int32_t> &p_id_path) {
	node_paths.push_back(p_path);
	id_paths.push_back(p_id_path);
	tables_checked = false;
	return (node_paths.size() - 1) | FLAG_REF_IS_PATH;
}

int32_t SceneState::add_node(int32_t p_parent, int32_t p_owner, int32_t p_type, int32_t p_name, int32_t p_instance, int32_t p_index, int32_t p_unique_id) {
	NodeRecord nd;
	nd.parent = p_parent;
	nd.owner = p_owner;
	nd.type = p_type;
	nd.name = p_name;
	nd.instance = p_instance;
	nd.index = p_index;
	nodes.push_back(nd);
	node_ids.push_back(p_unique_id);
	tables_checked = false;
	return nodes.size() - 1;
}

void SceneState::add_node_property(int32_t p_node, int32_t p_name, int32_t p_value, bool p_node_path) {
	ERR_FAIL_INDEX(p_node, nodes.size());
	ERR_FAIL_INDEX(p_name, names.size());
	ERR_FAIL_INDEX(p_value, variants.size());
	PropertyRecord prop;
	prop.name = p_name | (p_node_path ? int32_t(FLAG_PROPERTY_IS_NODE_PATH) : 0);
	prop.value = p_value;
	nodes.write[p_node].properties.push_back(prop);
}

void SceneState::add_node_group(int32_t p_node, int32_t p_group) {
	ERR_FAIL_INDEX(p_node, nodes.size());
	ERR_FAIL_INDEX(p_group, names.size());
	nodes.write[p_node].groups.push_back(p_group);
}

void SceneState::set_base_scene(int32_t p_idx) {
	ERR_FAIL_INDEX(p_idx, variants.size());
	base_scene_idx = p_idx;
}

void SceneState::add_connection(int32_t p_from, int32_t p_to, int32_t p_signal, int32_t p_method, int32_t p_flags, int32_t p_unbinds, const Vector<int32_t> &p_binds) {
	ERR_FAIL_INDEX(p_signal, names.size());
	ERR_FAIL_INDEX(p_method, names.size());
	for (int i = 0; i < p_binds.size(); i++) {
		ERR_FAIL_INDEX(p_binds[i], variants.size());
	}
	ConnectionRecord c;
	c.from = p_from;
	c.to = p_to;
	c.signal = p_signal;
	c.method = p_method;
	c.flags = p_flags;
	c.unbinds = p_unbinds;
	c.binds = p_binds;
	connections.push_back(c);
	tables_checked = false;
}

void SceneState::add_editable_instance(const NodePath &p_path) {
	editable_instances.push_back(p_path);
}

void SceneState::clear() {
	names.clear();
	variants.clear();
	nodes.clear();
	connections.clear();
	node_path_cache.clear();
	node_paths.clear();
	editable_instances.clear();
	node_ids.clear();
	id_paths.clear();
	base_scene_idx = -1;
	tables_checked = true;
}

Error SceneState::copy_from(const Ref<SceneState> &p_scene_state) {
	ERR_FAIL_COND_V(p_scene_state.is_null(), ERR_INVALID_PARAMETER);
	if (p_scene_state.ptr() == this) {
		return OK;
	}
	clear();
	names = p_scene_state->names;
	variants = p_scene_state->variants;
	nodes = p_scene_state->nodes;
	connections = p_scene_state->connections;
	for (const KeyValuePair<NodePath, int32_t> &e : p_scene_state->node_path_cache) {
		node_path_cache.insert(e.key, e.value);
	}
	node_paths = p_scene_state->node_paths;
	id_paths = p_scene_state->id_paths;
	node_ids = p_scene_state->node_ids;
	editable_instances = p_scene_state->editable_instances;
	base_scene_idx = p_scene_state->base_scene_idx;
	tables_checked = p_scene_state->tables_checked;
	return OK;
}

// --- Validation --------------------------------------------------------------

using packed_scene_internal::each;

namespace {

// A reference field: -1, a node index below p_node_limit, or a path index.
bool reference_ok(int32_t p_ref, int p_node_limit, int p_path_count, bool p_allow_none) {
	if (p_ref == -1) {
		return p_allow_none;
	}
	if (p_ref < 0) {
		return false;
	}
	if (p_ref & SceneState::FLAG_REF_IS_PATH) {
		return (p_ref & ~int32_t(SceneState::FLAG_REF_IS_PATH)) < p_path_count && (p_ref & SceneState::FLAG_MASK) < p_path_count;
	}
	return p_ref < p_node_limit;
}

} // namespace

Error SceneState::validate_tables() {
	const int nc = nodes.size();
	const int name_count = names.size();
	const int value_count = variants.size();
	const int path_count = node_paths.size();
	const bool value_index_ok = base_scene_idx == -1 || (base_scene_idx >= 0 && base_scene_idx < value_count);
	ERR_FAIL_COND_V_MSG(!value_index_ok, ERR_FILE_CORRUPT, vformat("Corrupt scene \"%s\": base scene index out of range.", path));
	ERR_FAIL_COND_V_MSG(!id_paths.is_empty() && id_paths.size() != path_count, ERR_FILE_CORRUPT, vformat("Corrupt scene \"%s\": id path table does not match the node paths.", path));
	for (int i = 0; i < nc; i++) {
		const NodeRecord &n = nodes[i];
		bool ok = n.name >= 0 && n.name < name_count;
		ok = ok && (n.type == TYPE_INSTANTIATED || (n.type >= 0 && n.type < name_count));
		// A parent or owner refers to a record written before this one.
		ok = ok && (i == 0 ? n.parent == -1 || reference_ok(n.parent, i, path_count, true) : reference_ok(n.parent, i, path_count, false));
		ok = ok && reference_ok(n.owner, i, path_count, true);
		if (n.instance != -1) {
			ok = ok && n.instance >= 0 && (n.instance & ~int32_t(FLAG_INSTANCE_IS_PLACEHOLDER)) < value_count;
		}
		ok = ok && n.index >= -1;
		for (int j = 0; ok && j < n.properties.size(); j++) {
			const PropertyRecord &p = n.properties[j];
			ok = p.name >= 0 && (p.name & PROPERTY_NAME_MASK) < name_count && p.value >= 0 && p.value < value_count;
		}
		for (int j = 0; ok && j < n.groups.size(); j++) {
			ok = n.groups[j] >= 0 && n.groups[j] < name_count;
		}
		ERR_FAIL_COND_V_MSG(!ok, ERR_FILE_CORRUPT, vformat("Corrupt scene \"%s\": node record %d holds an index outside its table.", path, i));
	}
	for (int i = 0; i < connections.size(); i++) {
		const ConnectionRecord &c = connections[i];
		bool ok = reference_ok(c.from, nc, path_count, false) && reference_ok(c.to, nc, path_count, false);
		ok = ok && c.signal >= 0 && c.signal < name_count && c.method >= 0 && c.method < name_count && c.unbinds >= 0;
		for (int j = 0; ok && j < c.binds.size(); j++) {
			ok = c.binds[j] >= 0 && c.binds[j] < value_count;
		}
		ERR_FAIL_COND_V_MSG(!ok, ERR_FILE_CORRUPT, vformat("Corrupt scene \"%s\": connection record %d holds an index outside its table.", path, i));
	}
	tables_checked = true;
	return OK;
}

// --- Scene dictionary --------------------------------------------------------

namespace {

// Reads items of an int array without running past its end.
struct IntReader {
	const int32_t *data = nullptr;
	int size = 0;
	int pos = 0;
	bool failed = false;

	int32_t next() {
		if (pos >= size) {
			failed = true;
			return 0;
		}
		return data[pos++];
	}
	// A count that the remaining items can hold.
	int32_t count(int p_item_size) {
		const int32_t c = next();
		if (c < 0 || int64_t(c) * p_item_size > int64_t(size - pos)) {
			failed = true;
			return 0;
		}
		return c;
	}
};

} // namespace

void SceneState::set_bundled_scene(const Dictionary &p_dictionary) {
	ERR_FAIL_COND(!p_dictionary.has("names"));
	ERR_FAIL_COND(!p_dictionary.has("variants"));
	ERR_FAIL_COND(!p_dictionary.has("node_count"));
	ERR_FAIL_COND(!p_dictionary.has("nodes"));
	ERR_FAIL_COND(!p_dictionary.has("conn_count"));
	ERR_FAIL_COND(!p_dictionary.has("conns"));

	int version = 1;
	if (p_dictionary.has("version")) {
		version = p_dictionary["version"];
	}
	ERR_FAIL_COND_MSG(version > 3, "Save format version too new.");

	const int node_count = p_dictionary["node_count"];
	const PackedInt32Array snodes = p_dictionary["nodes"];
	ERR_FAIL_COND(snodes.size() < node_count);
	const int conn_count = p_dictionary["conn_count"];
	const PackedInt32Array sconns = p_dictionary["conns"];
	ERR_FAIL_COND(sconns.size() < conn_count);
	ERR_FAIL_COND_MSG(node_count < 0 || conn_count < 0, "Corrupt scene: negative record count.");

	// Read the records into new tables first: a damaged dictionary leaves
	// the state as it was.
	Vector<NodeRecord> new_nodes;
	new_nodes.resize(node_count);
	IntReader r{ snodes.ptr(), int(snodes.size()), 0, false };
	for (int i = 0; i < node_count && !r.failed; i++) {
		NodeRecord &nd = new_nodes.write[i];
		nd.parent = r.next();
		nd.owner = r.next();
		nd.type = r.next();
		const uint32_t name_index = uint32_t(r.next());
		nd.name = int32_t(name_index & ((1 << 18) - 1));
		nd.index = int32_t(name_index >> 18) - 1;
		nd.instance = r.next();
		const int prop_count = r.count(2);
		nd.properties.resize(prop_count);
		for (int j = 0; j < prop_count; j++) {
			nd.properties.write[j].name = r.next();
			nd.properties.write[j].value = r.next();
		}
		const int group_count = r.count(1);
		nd.groups.resize(group_count);
		for (int j = 0; j < group_count; j++) {
			nd.groups.write[j] = r.next();
		}
	}
	ERR_FAIL_COND_MSG(r.failed, "Corrupt scene: node records run past the end of their array.");

	Vector<ConnectionRecord> new_conns;
	new_conns.resize(conn_count);
	IntReader c{ sconns.ptr(), int(sconns.size()), 0, false };
	for (int i = 0; i < conn_count && !c.failed; i++) {
		ConnectionRecord &cr = new_conns.write[i];
		cr.from = c.next();
		cr.to = c.next();
		cr.signal = c.next();
		cr.method = c.next();
		cr.flags = c.next();
		const int bind_count = c.count(1);
		cr.binds.resize(bind_count);
		for (int j = 0; j < bind_count; j++) {
			cr.binds.write[j] = c.next();
		}
		if (version == 3) {
			cr.unbinds = c.next();
		}
	}
	ERR_FAIL_COND_MSG(c.failed, "Corrupt scene: connection records run past the end of their array.");

	const PackedStringArray snames = p_dictionary["names"];
	if (!snames.is_empty()) {
		names.resize(snames.size());
		for (int i = 0; i < snames.size(); i++) {
			names.write[i] = StringName(snames[i]);
		}
	}
	const Array svariants = p_dictionary["variants"];
	variants.resize(svariants.size());
	for (int i = 0; i < svariants.size(); i++) {
		variants.write[i] = svariants[i];
	}
	nodes = new_nodes;
	connections = new_conns;
	if (p_dictionary.has("node_ids")) {
		node_ids = p_dictionary["node_ids"];
	}
	const Array np = p_dictionary.get("node_paths", Array());
	node_paths.resize(np.size());
	for (int i = 0; i < np.size(); i++) {
		node_paths.write[i] = np[i];
	}
	Array ip;
	if (p_dictionary.has("id_paths") && !node_ids.is_empty()) {
		ip = p_dictionary["id_paths"];
	}
	id_paths.resize(ip.size());
	for (int i = 0; i < ip.size(); i++) {
		id_paths.write[i] = PackedInt32Array(ip[i]);
	}
	const Array ei = p_dictionary.get("editable_instances", Array());
	if (p_dictionary.has("base_scene")) {
		base_scene_idx = p_dictionary["base_scene"];
	}
	editable_instances.resize(ei.size());
	for (int i = 0; i < ei.size(); i++) {
		editable_instances.write[i] = ei[i];
	}
	if (validate_tables() != OK) {
		// Nothing of a corrupt scene is kept: it cannot be instantiated.
		clear();
	}
}

Dictionary SceneState::get_bundled_scene() const {
	PackedStringArray rnames;
	rnames.resize(names.size());
	for (int i = 0; i < names.size(); i++) {
		rnames.write[i] = names[i];
	}
	Dictionary d;
	d["names"] = rnames;
	Array rvariants;
	rvariants.resize(variants.size());
	for (int i = 0; i < variants.size(); i++) {
		rvariants[i] = variants[i];
	}
	d["variants"] = rvariants;

	PackedInt32Array rnodes;
	for (const NodeRecord &nd : each(nodes)) {
		rnodes.push_back(nd.parent);
		rnodes.push_back(nd.owner);
		rnodes.push_back(nd.type);
		uint32_t name_index = uint32_t(nd.name);
		if (nd.index < (1 << (32 - 18)) - 1) { // Bits left for the index, minus one for -1.
			name_index |= uint32_t(nd.index + 1) << 18;
		}
		rnodes.push_back(int32_t(name_index));
		rnodes.push_back(nd.instance);
		rnodes.push_back(nd.properties.size());
		for (const PropertyRecord &p : each(nd.properties)) {
			rnodes.push_back(p.name);
			rnodes.push_back(p.value);
		}
		rnodes.push_back(nd.groups.size());
		for (int32_t g : each(nd.groups)) {
			rnodes.push_back(g);
		}
	}
	d["node_count"] = nodes.size();
	d["nodes"] = rnodes;
	d["node_ids"] = node_ids;

	PackedInt32Array rconns;
	for (const ConnectionRecord &cr : each(connections)) {
		rconns.push_back(cr.from);
		rconns.push_back(cr.to);
		rconns.push_back(cr.signal);
		rconns.push_back(cr.method);
		rconns.push_back(cr.flags);
		rconns.push_back(cr.binds.size());
		for (int32_t b : each(cr.binds)) {
			rconns.push_back(b);
		}
		rconns.push_back(cr.unbinds);
	}
	d["conn_count"] = connections.size();
	d["conns"] = rconns;

	Array rnode_paths;
	for (const NodePath &p : each(node_paths)) {
		rnode_paths.push_back(p);
	}
	d["node_paths"] = rnode_paths;
	Array rid_paths;
	for (const Vector<int32_t> &p : each(id_paths)) {
		rid_paths.push_back(PackedInt32Array(p));
	}
	d["id_paths"] = rid_paths;
	Array reditable;
	for (const NodePath &p : each(editable_instances)) {
		reditable.push_back(p);
	}
	d["editable_instances"] = reditable;
	if (base_scene_idx >= 0) {
		d["base_scene"] = base_scene_idx;
	}
	d["version"] = 3;
	return d;
}

// --- Lookups kept with the tables -------------------------------------------

Vector<int32_t> SceneState::get_node_id_path(int p_idx) const {
	ERR_FAIL_INDEX_V(p_idx, nodes.size(), Vector<int32_t>());
	const uint32_t parent = uint32_t(nodes[p_idx].parent);
	if (parent >= uint32_t(PARENT_NOT_SAVED) || !(parent & FLAG_REF_IS_PATH)) {
		return Vector<int32_t>();
	}
	const int path_idx = int(parent & FLAG_MASK);
	if (path_idx >= id_paths.size() || id_paths[path_idx].is_empty() || p_idx >= node_ids.size()) {
		return Vector<int32_t>();
	}
	Vector<int32_t> result = id_paths[path_idx];
	result.push_back(node_ids[p_idx]);
	return result;
}

Ref<Resource> SceneState::find_resource_by_path(const String &p_path) const {
	for (const Variant &v : each(variants)) {
		const Ref<Resource> res = v;
		if (res.is_valid() && res->get_path() == p_path) {
			return res;
		}
	}
	return Ref<Resource>();
}

HashSet<StringName> SceneState::collect_node_groups() const {
	HashSet<StringName> groups;
	for (const NodeRecord &nd : each(nodes)) {
		for (int32_t g : each(nd.groups)) {
			if (g >= 0 && g < names.size()) {
				groups.insert(names[g]);
			}
		}
	}
	return groups;
}

bool SceneState::rename_group_in_nodes(const StringName &p_old_name, const StringName &p_new_name) {
	bool changed = false;
	for (const NodeRecord &nd : each(nodes)) {
		for (int32_t g : each(nd.groups)) {
			if (g >= 0 && g < names.size() && names[g] == p_old_name) {
				names.write[g] = p_new_name;
				changed = true;
				break;
			}
		}
	}
	return changed;
}

bool SceneState::erase_group_from_nodes(const StringName &p_name) {
	bool changed = false;
	for (int n = 0; n < nodes.size(); n++) {
		NodeRecord &nd = nodes.write[n];
		for (int i = 0; i < nd.groups.size(); i++) {
			const int32_t g = nd.groups[i];
			if (g >= 0 && g < names.size() && names[g] == p_name) {
				nd.groups.remove_at(i);
				changed = true;
				break;
			}
		}
	}
	return changed;
}

// --- PackedScene ---------------------------------------------------------------

PackedScene::PackedScene() {
	state.instantiate();
}

void PackedScene::_set_bundled_scene(const Dictionary &p_scene) {
	state->set_bundled_scene(p_scene);
}

Dictionary PackedScene::_get_bundled_scene() const {
	return state->get_bundled_scene();
}

Error PackedScene::pack(Node *p_scene) {
	return state->pack(p_scene);
}

void PackedScene::clear() {
	state->clear();
}

bool PackedScene::can_instantiate() const {
	return state->get_node_count() > 0;
}

Node *PackedScene::instantiate(GenEditState p_edit_state) const {
	ERR_FAIL_COND_V_MSG(p_edit_state != GEN_EDIT_STATE_DISABLED, nullptr, "Edit state is only for editors, does not work without tools compiled.");
	Node *s = state->instantiate(SceneState::GEN_EDIT_STATE_DISABLED);
	if (!s) {
		return nullptr;
	}
	const String p = get_path();
	if (!p.is_empty() && !p.contains("::") && !p.begins_with("local://")) {
		s->set_scene_file_path(p);
	}
	s->notification(Node::NOTIFICATION_SCENE_INSTANTIATED);
	return s;
}

void PackedScene::make_new_state() {
	state.instantiate();
	state->set_path(get_path());
}

void PackedScene::reset_state() {
	clear();
}

void PackedScene::reload_from_path() {
	const String p = get_path();
	if (!p.is_resource_file()) {
		return;
	}
	const Ref<PackedScene> s = ResourceLoader::load(ResourceLoader::_path_remap(p), get_class(), ResourceFormatLoader::CACHE_MODE_IGNORE);
	if (s.is_null()) {
		return;
	}
	const Ref<SceneState> loaded = s->get_state();
	s->make_new_state();
	copy_from(s);
	state->copy_from(loaded);
}

void PackedScene::set_path(const String &p_path, bool p_take_over) {
	state->set_path(p_path);
	Resource::set_path(p_path, p_take_over);
}

void PackedScene::set_path_cache(const String &p_path) {
	state->set_path(p_path);
	Resource::set_path_cache(p_path);
}

void PackedScene::_bind_methods() {
	const StringName cls = get_class_static();
	ClassDB::bind_method(D_METHOD("pack", "path"), &PackedScene::pack);
	ClassDB::bind_method(D_METHOD("instantiate", "edit_state"), &PackedScene::instantiate, GEN_EDIT_STATE_DISABLED);
	ClassDB::bind_method(D_METHOD("can_instantiate"), &PackedScene::can_instantiate);
	ClassDB::bind_method(D_METHOD("_set_bundled_scene", "scene"), &PackedScene::_set_bundled_scene);
	ClassDB::bind_method(D_METHOD("_get_bundled_scene"), &PackedScene::_get_bundled_scene);
	ClassDB::bind_method(D_METHOD("get_state"), &PackedScene::get_state);
	ClassDB::add_property(cls, PropertyInfo(Variant::DICTIONARY, "_bundled", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_STORAGE | PROPERTY_USAGE_INTERNAL), "_set_bundled_scene", "_get_bundled_scene");
	ClassDB::bind_integer_constant(cls, "GenEditState", "GEN_EDIT_STATE_DISABLED", GEN_EDIT_STATE_DISABLED);
	ClassDB::bind_integer_constant(cls, "GenEditState", "GEN_EDIT_STATE_INSTANCE", GEN_EDIT_STATE_INSTANCE);
	ClassDB::bind_integer_constant(cls, "GenEditState", "GEN_EDIT_STATE_MAIN", GEN_EDIT_STATE_MAIN);
	ClassDB::bind_integer_constant(cls, "GenEditState", "GEN_EDIT_STATE_MAIN_INHERITED", GEN_EDIT_STATE_MAIN_INHERITED);
}
