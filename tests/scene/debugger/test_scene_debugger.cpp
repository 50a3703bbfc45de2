#include "scene/debugger/scene_debugger.h"

#include "core/debugger/engine_debugger.h"
#include "core/debugger/script_debugger.h"
#include "core/input/input_event.h"
#include "scene/debugger/remote_snapshots.h"
#include "core/io/resource_loader.h"
#include "scene/main/canvas_item.h"
#include "scene/resources/packed_scene.h"
#include "servers/rendering/rendering_server.h"
#include "tests/core/object/script_test_fakes.h"
#include "tests/scene/main/viewport_test_fixture.h"

#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <string>
#include <vector>

namespace {

template <typename T>
const T &at(const List<T> &p_list, int p_index) {
	const typename List<T>::Element *E = p_list.front();
	for (int i = 0; i < p_index; i++) {
		E = E->next();
	}
	return E->get();
}

// An engine debugger that keeps every message the scene debugger sends.
class MessageLog : public EngineDebugger {
public:
	struct Sent {
		std::string name;
		Array data;
	};
	std::vector<Sent> sent;

	static MessageLog *install() {
		MessageLog *d = memnew(MessageLog);
		_install(d);
		return d;
	}
	void send_message(const String &p_msg, const Array &p_data) override { sent.push_back({ p_msg.utf8().get_data(), p_data }); }
	void send_error(const String &, const String &, int, const String &, const String &, bool, int) override {}
	void debug(bool, bool) override {}

	std::vector<std::string> names() const {
		std::vector<std::string> out;
		for (const Sent &s : sent) {
			out.push_back(s.name);
		}
		return out;
	}
};

class VisibleItem : public CanvasItem {
	VXCLASS(VisibleItem, CanvasItem);

public:
	Vector2 offset;
	Transform2D get_transform() const override { return Transform2D(); }

protected:
	static void _bind_methods() {
		ClassDB::bind_method(D_METHOD("set_offset", "offset"), &VisibleItem::set_offset);
		ClassDB::bind_method(D_METHOD("get_offset"), &VisibleItem::get_offset);
		ClassDB::add_property(get_class_static(), PropertyInfo(Variant::VECTOR2, "offset"), "set_offset", "get_offset");
	}

public:
	void set_offset(const Vector2 &p_offset) { offset = p_offset; }
	Vector2 get_offset() const { return offset; }
};

class SceneDebuggerTest : public ViewportTest {
protected:
	static void SetUpTestSuite() {
		ViewportTest::SetUpTestSuite();
		ClassDB::register_abstract_class<CanvasItem>();
		ClassDB::register_class<VisibleItem>();
	}
	void SetUp() override {
		ViewportTest::SetUp();
		log = MessageLog::install();
		SceneDebugger::initialize();
	}
	void TearDown() override {
		SceneDebugger::deinitialize();
		EngineDebugger::shutdown();
		ViewportTest::TearDown();
	}

	Error message(const char *p_name, const Array &p_args = Array(), bool *r_captured = nullptr) {
		bool captured = false;
		const Error err = EngineDebugger::capture_parse("scene", p_name, p_args, captured);
		if (r_captured) {
			*r_captured = captured;
		}
		return err;
	}
	static Array args(std::initializer_list<Variant> p_values) {
		Array a;
		for (const Variant &v : p_values) {
			a.push_back(v);
		}
		return a;
	}
	static int64_t id_of(const Object *p_obj) { return int64_t(uint64_t(p_obj->get_instance_id())); }

	MessageLog *log = nullptr;
};

TEST_F(SceneDebuggerTest, SetUpOnlyUnderAnActiveDebugger) {
	EXPECT_TRUE(EngineDebugger::has_capture("scene"));
	ASSERT_NE(LiveEditor::get_singleton(), nullptr);
	EXPECT_EQ(LiveEditor::get_singleton()->edited_root, NodePath("/root"));
	ASSERT_NE(RuntimeNodeSelect::get_singleton(), nullptr);

	SceneDebugger::deinitialize();
	EXPECT_FALSE(EngineDebugger::has_capture("scene"));
	EXPECT_EQ(LiveEditor::get_singleton(), nullptr);
	EXPECT_EQ(RuntimeNodeSelect::get_singleton(), nullptr);
	EXPECT_EQ(SceneDebugger::get_singleton(), nullptr);

	EngineDebugger::shutdown();
	SceneDebugger::initialize();
	EXPECT_EQ(SceneDebugger::get_singleton(), nullptr);
	EXPECT_FALSE(EngineDebugger::has_capture("scene"));
	SceneDebugger::deinitialize();
}

TEST_F(SceneDebuggerTest, DispatchCapturesKnownAndFamilyNames) {
	struct Case {
		const char *name;
		Array args;
		Error err;
		bool captured;
	};
	const Case cases[] = {
		{ "next_frame", args({ 1, 2, 3 }), OK, true },
		{ "save_node", args({ 1 }), ERR_INVALID_DATA, true },
		{ "inspect_object", Array(), ERR_INVALID_DATA, true },
		{ "setup_embedded_shortcuts", args({ 5 }), ERR_INVALID_DATA, true },
		{ "live_not_a_message", Array(), ERR_SKIP, true },
		{ "runtime_node_select_nothing", Array(), ERR_SKIP, true },
		{ "no_such_message", Array(), OK, false },
	};
	for (const Case &c : cases) {
		bool captured = !c.captured;
		EXPECT_EQ(message(c.name, c.args, &captured), c.err) << c.name;
		EXPECT_EQ(captured, c.captured) << c.name;
	}
	EXPECT_TRUE(log->sent.empty());
}

TEST_F(SceneDebuggerTest, WithoutTreeEveryMessageIsUnconfigured) {
	SceneTree *saved = tree;
	tree->finalize();
	memdelete(tree);
	tree = nullptr;
	for (const char *name : { "next_frame", "no_such_message" }) {
		bool captured = false;
		EXPECT_EQ(message(name, Array(), &captured), ERR_UNCONFIGURED) << name;
	}
	(void)saved;
	// The fixture's tear-down needs a tree again.
	tree = memnew(SceneTree);
	tree->initialize();
}

TEST_F(SceneDebuggerTest, SceneTreeRequestSendsPreOrderSnapshot) {
	VisibleItem *a = memnew(VisibleItem);
	a->set_name("A");
	VisibleItem *b = memnew(VisibleItem);
	b->set_name("B");
	b->hide();
	a->add_child(b);
	Node *plain = memnew(Node);
	plain->set_name("Plain");
	root->add_child(a);
	root->add_child(plain);

	ASSERT_EQ(message("request_scene_tree"), OK);
	ASSERT_EQ(log->names(), std::vector<std::string>({ "scene:scene_tree" }));
	RemoteTreeSnapshot snap;
	snap.deserialize(log->sent[0].data);
	ASSERT_EQ(snap.nodes.size(), 4);
	struct Want {
		int children;
		const char *name;
		const char *type;
		int flags;
	};
	const Want want[] = { { 2, "root", "Window", 0 }, { 1, "A", "VisibleItem", 14 }, { 0, "B", "VisibleItem", 2 }, { 0, "Plain", "Node", 0 } };
	int i = 0;
	for (const List<RemoteTreeNode>::Element *E = snap.nodes.front(); E; E = E->next()) {
		const RemoteTreeNode &n = E->get();
		EXPECT_EQ(n.child_count, want[i].children) << i;
		EXPECT_EQ(n.name, String(want[i].name)) << i;
		EXPECT_EQ(n.type_name, String(want[i].type)) << i;
		EXPECT_EQ(int(n.view_flags), want[i].flags) << i;
		i++;
	}
	EXPECT_EQ(at(snap.nodes, 1).id, a->get_instance_id());
}

TEST_F(SceneDebuggerTest, TreeReaderStopsAtBadInput) {
	Array seven = args({ 0, "n", "Node", 1, "", 0, 5 });
	RemoteTreeSnapshot partial;
	partial.deserialize(seven);
	EXPECT_EQ(partial.nodes.size(), 1);

	RemoteTreeSnapshot short_one;
	short_one.deserialize(args({ 0, "n", "Node" }));
	EXPECT_EQ(short_one.nodes.size(), 0);

	RemoteTreeSnapshot wrong_type;
	wrong_type.deserialize(args({ 0, "n", 7, 1, "", 0 }));
	EXPECT_EQ(wrong_type.nodes.size(), 0);
}

TEST_F(SceneDebuggerTest, ObjectSnapshotOfNodeAndOrphan) {
	VisibleItem *item = memnew(VisibleItem);
	item->set_name("Item");
	item->set_offset(Vector2(3, 4));
	RemoteObjectSnapshot orphan(item);
	Array arr;
	orphan.serialize(arr);
	RemoteObjectSnapshot back;
	back.deserialize(arr);
	EXPECT_EQ(back.id, item->get_instance_id());
	EXPECT_EQ(back.class_name, String("VisibleItem"));
	ASSERT_GE(back.properties.size(), 3);
	const SnapshotProperty &authority = at(back.properties, 0);
	EXPECT_EQ(authority.info.name, String("Node/multiplayer_authority"));
	EXPECT_EQ(authority.info.usage, uint32_t(PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_READ_ONLY));
	const SnapshotProperty &path = at(back.properties, 1);
	EXPECT_EQ(path.info.type, Variant::STRING);
	EXPECT_EQ(String(path.value), String("[Orphan]"));
	bool found = false;
	for (const List<SnapshotProperty>::Element *E = back.properties.front(); E; E = E->next()) {
		const SnapshotProperty &p = E->get();
		if (p.info.name == "offset") {
			found = true;
			EXPECT_EQ(Vector2(p.value), Vector2(3, 4));
		}
	}
	EXPECT_TRUE(found);

	root->add_child(item);
	RemoteObjectSnapshot inside(item);
	EXPECT_EQ(at(inside.properties, 1).info.type, Variant::NODE_PATH);
	EXPECT_EQ(NodePath(at(inside.properties, 1).value), NodePath("/root/Item"));

	RemoteObjectSnapshot missing{ ObjectID() };
	EXPECT_FALSE(missing.id.is_valid());
}

TEST_F(SceneDebuggerTest, OversizedValueTravelsAsNilWithTooBigHint) {
	RemoteObjectSnapshot snap;
	snap.id = ObjectID(uint64_t(5));
	snap.class_name = "Thing";
	PackedByteArray big;
	big.resize(RemoteObjectSnapshot::MAX_VALUE_SIZE + 1);
	snap.properties.push_back({ PropertyInfo(Variant::PACKED_BYTE_ARRAY, "blob", PROPERTY_HINT_NONE, "hint", PROPERTY_USAGE_EDITOR), big });
	snap.properties.push_back({ PropertyInfo(Variant::INT, "small"), 7 });
	Array arr;
	snap.serialize(arr);
	const Array props = arr[2];
	const Array blob = props[0];
	EXPECT_EQ(String(blob[0]), String("blob"));
	EXPECT_EQ(int(blob[1]), int(Variant::PACKED_BYTE_ARRAY));
	EXPECT_EQ(int(blob[2]), int(PROPERTY_HINT_OBJECT_TOO_BIG));
	EXPECT_EQ(String(blob[3]), String());
	EXPECT_EQ(int(blob[4]), int(PROPERTY_USAGE_EDITOR));
	EXPECT_EQ(blob[5].get_type(), Variant::NIL);
	EXPECT_EQ(int(Array(props[1])[5]), 7);
}

TEST_F(SceneDebuggerTest, ObjectReaderKeepsPropertiesBeforeABadOne) {
	Array props;
	props.push_back(args({ "a", int(Variant::INT), 0, "", 6, 1 }));
	props.push_back(args({ "b", int(Variant::OBJECT), 0, "", 6, Variant() }));
	props.push_back(args({ "c", int(Variant::INT), 0, "", 6 }));
	RemoteObjectSnapshot snap;
	snap.deserialize(args({ 9, "Thing", props }));
	ASSERT_EQ(snap.properties.size(), 2);
	EXPECT_EQ(at(snap.properties, 1).value.get_type(), Variant::OBJECT);
}

TEST_F(SceneDebuggerTest, InspectObjectAndStaleIds) {
	Node *n = memnew(Node);
	n->set_name("N");
	root->add_child(n);
	Node *gone = memnew(Node);
	const int64_t gone_id = id_of(gone);
	memdelete(gone);

	ASSERT_EQ(message("inspect_object", args({ id_of(n) })), OK);
	ASSERT_EQ(message("inspect_object", args({ gone_id })), OK);
	ASSERT_EQ(log->sent.size(), 2u);
	EXPECT_EQ(int64_t(log->sent[0].data[0]), id_of(n));
	EXPECT_TRUE(log->sent[1].data.is_empty());
	log->sent.clear();

	RuntimeNodeSelect::get_singleton()->selection_limit = 10;
	ASSERT_EQ(message("inspect_objects", args({ args({ gone_id, id_of(n) }), false })), OK);
	ASSERT_EQ(log->names(), std::vector<std::string>({ "remote_selection_invalidated", "remote_objects_selected" }));
	EXPECT_EQ(Array(log->sent[0].data[0]), args({ gone_id, id_of(n) }));
	EXPECT_EQ(log->sent[1].data.size(), 1);
}

TEST_F(SceneDebuggerTest, InspectObjectsHonoursTheSelectionLimit) {
	std::vector<int64_t> ids;
	Array list;
	for (int i = 0; i < 3; i++) {
		VisibleItem *it = memnew(VisibleItem);
		root->add_child(it);
		list.push_back(id_of(it));
	}
	ASSERT_EQ(message("inspect_objects", args({ list, false })), OK);
	EXPECT_EQ(log->names(), std::vector<std::string>({ "show_selection_limit_warning", "scene:inspect_objects" }));
	EXPECT_EQ(log->sent[1].data.size(), 1);
	log->sent.clear();

	ASSERT_EQ(message("inspect_objects", args({ list, true })), OK);
	EXPECT_EQ(log->names(), std::vector<std::string>({ "show_selection_limit_warning", "remote_objects_selected" }));
	RuntimeNodeSelect *rns = RuntimeNodeSelect::get_singleton();
	EXPECT_TRUE(rns->has_selection);
	ASSERT_EQ(rns->selected_2d.size(), 1u);
	EXPECT_EQ(int64_t(uint64_t(rns->selected_2d[0])), int64_t(list[0]));
	log->sent.clear();

	ASSERT_EQ(message("inspect_objects", args({ Array(), true })), OK);
	EXPECT_EQ(log->names(), std::vector<std::string>({ "remote_objects_selected" }));
	EXPECT_TRUE(log->sent[0].data.is_empty());
	EXPECT_FALSE(rns->has_selection);
}

TEST_F(SceneDebuggerTest, AdditivePickingNeverExceedsTheLimit) {
	RuntimeNodeSelect *rns = RuntimeNodeSelect::get_singleton();
	rns->selection_limit = 2;
	Vector<Node *> items;
	for (int i = 0; i < 3; i++) {
		VisibleItem *it = memnew(VisibleItem);
		root->add_child(it);
		items.push_back(it);
	}
	rns->_send_ids(items);
	EXPECT_EQ(rns->selected_2d.size(), 2u);
	// The limit lowered below the selection: no room, nothing added.
	rns->selection_limit = 1;
	rns->additive = true;
	log->sent.clear();
	Vector<Node *> third;
	third.push_back(items[2]);
	rns->_send_ids(third);
	EXPECT_EQ(log->names(), std::vector<std::string>({ "show_selection_limit_warning", "remote_objects_selected" }));
	EXPECT_EQ(rns->selected_2d.size(), 2u);

	// Inverting removes a selected item and reports the rest.
	log->sent.clear();
	Vector<Node *> first;
	first.push_back(items[0]);
	rns->_send_ids(first, true);
	ASSERT_EQ(rns->selected_2d.size(), 1u);
	EXPECT_EQ(rns->selected_2d[0], items[1]->get_instance_id());
	EXPECT_EQ(log->sent.back().data.size(), 1);
}

TEST_F(SceneDebuggerTest, SetObjectPropertyByPathsAndFields) {
	VisibleItem *it = memnew(VisibleItem);
	root->add_child(it);
	it->set_offset(Vector2(1, 2));
	ASSERT_EQ(message("set_object_property_field", args({ id_of(it), "offset", Vector2(9, 9), "x" })), OK);
	EXPECT_EQ(it->get_offset(), Vector2(9, 2));
	ASSERT_EQ(message("set_object_property", args({ id_of(it), "Members/a/offset", Vector2(5, 6) })), OK);
	EXPECT_EQ(it->get_offset(), Vector2(5, 6));
	ASSERT_EQ(message("set_object_property", args({ id_of(it), "name", "Renamed" })), OK);
	EXPECT_EQ(String(it->get_name()), String("Renamed"));
	// A vanished object is ignored.
	EXPECT_EQ(message("set_object_property", args({ int64_t(123456789), "name", "x" })), OK);
}

TEST_F(SceneDebuggerTest, GameControlMessages) {
	ASSERT_EQ(message("suspend_changed", args({ true })), OK);
	EXPECT_TRUE(tree->is_suspended());
	ASSERT_EQ(message("suspend_changed", args({ false })), OK);
	EXPECT_FALSE(tree->is_suspended());
	// Stepping a running tree does nothing.
	ASSERT_EQ(message("next_frame"), OK);
	EXPECT_FALSE(tree->is_suspended());

	ASSERT_EQ(message("speed_changed", args({ 0.5 })), OK);
	EXPECT_DOUBLE_EQ(Engine::get_singleton()->get_effective_time_scale(), 0.5);
	ASSERT_EQ(message("speed_changed", args({ 1.0 })), OK);
}

TEST_F(SceneDebuggerTest, QuitShortcutSendsRequestQuit) {
	Array keys = args({ false, int64_t(KEY_Q) });
	ASSERT_EQ(message("setup_scene", keys), OK);
	Ref<InputEventKey> press;
	press.instantiate();
	press->set_keycode(KEY_Q);
	press->set_pressed(true);
	root->emit_signal("window_input", Variant(press.ptr()));
	EXPECT_EQ(log->names(), std::vector<std::string>({ "request_quit" }));
	press->set_echo(true);
	root->emit_signal("window_input", Variant(press.ptr()));
	EXPECT_EQ(log->sent.size(), 1u);
}

TEST_F(SceneDebuggerTest, ScreenshotsArePrivateAndNeverReuseAName) {
	char base[] = "/tmp/orvex-shots-XXXXXX";
	ASSERT_NE(mkdtemp(base), nullptr);
	TestOS::get()->temp_dir = base;
	Vector<uint8_t> bytes;
	bytes.push_back(1);
	bytes.push_back(2);
	const String first = SceneDebugger::_save_screenshot(bytes);
	const String second = SceneDebugger::_save_screenshot(bytes);
	ASSERT_FALSE(first.is_empty());
	ASSERT_FALSE(second.is_empty());
	EXPECT_NE(first, second);
	EXPECT_TRUE(first.get_file().begins_with("scr-"));
	struct stat st = {};
	ASSERT_EQ(stat(first.get_base_dir().utf8().get_data(), &st), 0);
	EXPECT_EQ(st.st_mode & 0777, 0700u);
	ASSERT_EQ(stat(first.utf8().get_data(), &st), 0);
	EXPECT_EQ(st.st_size, 2);

	// A folder not private to this user is refused.
	chmod(first.get_base_dir().utf8().get_data(), 0755);
	EXPECT_TRUE(SceneDebugger::_save_screenshot(bytes).is_empty());
	const std::string cleanup = std::string("rm -rf ") + base;
	(void)system(cleanup.c_str());
	TestOS::get()->temp_dir = String();
}

} // namespace

namespace {

// Two running instances of "res://a.tscn" (each a root with a child "Kid")
// and one of "res://b.tscn", edited as "res://a.tscn".
class LiveEditTest : public SceneDebuggerTest {
protected:
	Node *instance(const char *p_scene, const char *p_name) {
		Node *top = memnew(Node);
		top->set_name(p_name);
		top->set_scene_file_path(p_scene);
		Node *kid = memnew(Node);
		kid->set_name("Kid");
		top->add_child(kid);
		root->add_child(top);
		return top;
	}
	void SetUp() override {
		SceneDebuggerTest::SetUp();
		a1 = instance("res://a.tscn", "A1");
		a2 = instance("res://a.tscn", "A2");
		b = instance("res://b.tscn", "B");
		ASSERT_EQ(message("live_set_root", args({ NodePath("/root"), "res://a.tscn" })), OK);
		ASSERT_EQ(message("live_node_path", args({ NodePath("Kid"), 5 })), OK);
	}
	Node *a1 = nullptr;
	Node *a2 = nullptr;
	Node *b = nullptr;
};

TEST_F(LiveEditTest, PropertyEditsReachEveryInstanceOfTheEditedScene) {
	ASSERT_EQ(message("live_node_prop", args({ 5, "name", "Renamed" })), OK);
	EXPECT_NE(a1->get_node_or_null(NodePath("Renamed")), nullptr);
	EXPECT_NE(a2->get_node_or_null(NodePath("Renamed")), nullptr);
	EXPECT_NE(b->get_node_or_null(NodePath("Kid")), nullptr);
	// Unregistered ids and short arrays change nothing.
	EXPECT_EQ(message("live_node_prop", args({ 6, "name", "X" })), OK);
	EXPECT_EQ(message("live_node_call", args({ 5 })), ERR_INVALID_DATA);
	// An instance that left the tree is no longer edited.
	root->remove_child(a2);
	ASSERT_EQ(message("live_node_path", args({ NodePath("Renamed"), 5 })), OK);
	ASSERT_EQ(message("live_node_prop", args({ 5, "name", "Again" })), OK);
	EXPECT_NE(a1->get_node_or_null(NodePath("Again")), nullptr);
	EXPECT_EQ(a2->get_node_or_null(NodePath("Again")), nullptr);
	root->add_child(a2);
}

TEST_F(LiveEditTest, CreateRemoveAndDuplicate) {
	ASSERT_EQ(message("live_create_node", args({ NodePath("."), "Node", "New" })), OK);
	ASSERT_EQ(message("live_create_node", args({ NodePath("."), "Resource", "NotANode" })), OK);
	EXPECT_EQ(a1->get_child_count(), 2);
	EXPECT_NE(a2->get_node_or_null(NodePath("New")), nullptr);
	EXPECT_EQ(b->get_child_count(), 1);

	ASSERT_EQ(message("live_duplicate_node", args({ NodePath("Kid"), "Twin" })), OK);
	EXPECT_NE(a1->get_node_or_null(NodePath("Twin")), nullptr);

	ASSERT_EQ(message("live_remove_node", args({ NodePath("Kid") })), OK);
	EXPECT_EQ(a1->get_node_or_null(NodePath("Kid")), nullptr);
	EXPECT_EQ(a2->get_node_or_null(NodePath("Kid")), nullptr);
	EXPECT_NE(b->get_node_or_null(NodePath("Kid")), nullptr);
}

TEST_F(LiveEditTest, KeptNodesComeBackOnceAndAreNeverLeaked) {
	Node *kid1 = a1->get_node_or_null(NodePath("Kid"));
	const ObjectID kid1_id = kid1->get_instance_id();
	ASSERT_EQ(message("live_remove_and_keep_node", args({ NodePath("Kid"), 77 })), OK);
	EXPECT_EQ(a1->get_child_count(), 0);
	ASSERT_EQ(message("live_restore_node", args({ 77, NodePath("."), 0 })), OK);
	EXPECT_EQ(a1->get_child(0), kid1);
	ASSERT_EQ(message("live_restore_node", args({ 77, NodePath("."), 0 })), OK);
	EXPECT_EQ(a1->get_child_count(), 1);

	// The same keep id used twice: the first kept node is deleted, not lost.
	ASSERT_EQ(message("live_remove_and_keep_node", args({ NodePath("Kid"), 77 })), OK);
	ASSERT_EQ(message("live_create_node", args({ NodePath("."), "Node", "Kid" })), OK);
	ASSERT_EQ(message("live_remove_and_keep_node", args({ NodePath("Kid"), 77 })), OK);
	EXPECT_EQ(ObjectDB::get_instance(kid1_id), nullptr);

	// Kept nodes go with their instance root.
	Node *kept = LiveEditor::get_singleton()->kept_nodes[a2][77];
	const ObjectID kept_id = kept->get_instance_id();
	root->remove_child(a2);
	EXPECT_EQ(ObjectDB::get_instance(kept_id), nullptr);
	EXPECT_FALSE(LiveEditor::get_singleton()->kept_nodes.has(a2));
	root->add_child(a2);
}

TEST_F(LiveEditTest, ReparentingUnderOwnDescendantKeepsTheNode) {
	Node *kid = a1->get_node_or_null(NodePath("Kid"));
	Node *grand = memnew(Node);
	grand->set_name("Grand");
	kid->add_child(grand);
	ASSERT_EQ(message("live_reparent_node", args({ NodePath("Kid"), NodePath("Kid/Grand"), "Moved", -1 })), OK);
	EXPECT_EQ(kid->get_parent(), a1);
	EXPECT_EQ(String(kid->get_name()), String("Kid"));

	ASSERT_EQ(message("live_create_node", args({ NodePath("."), "Node", "Other" })), OK);
	ASSERT_EQ(message("live_reparent_node", args({ NodePath("Other"), NodePath("Kid"), "Moved", 0 })), OK);
	EXPECT_EQ(String(kid->get_child(0)->get_name()), String("Moved"));
}

TEST_F(LiveEditTest, SavedNodeKeepsRunTimeChildren) {
	Node *kid = a1->get_node_or_null(NodePath("Kid"));
	Node *extra = memnew(Node);
	extra->set_name("Extra");
	kid->add_child(extra);
	char dir[] = "/tmp/orvex-save-XXXXXX";
	ASSERT_NE(mkdtemp(dir), nullptr);
	const String path = String(dir) + "/saved.tscn";
	ASSERT_EQ(message("save_node", args({ id_of(a1), path })), OK);
	EXPECT_EQ(log->names().back(), "filesystem:update_file");
	const Ref<PackedScene> saved = ResourceLoader::load(path);
	if (saved.is_valid()) {
		Node *copy = saved->instantiate();
		ASSERT_NE(copy, nullptr);
		EXPECT_NE(copy->get_node_or_null(NodePath("Kid/Extra")), nullptr);
		memdelete(copy);
	}
	const std::string cleanup = std::string("rm -rf ") + dir;
	(void)system(cleanup.c_str());
}

} // namespace

namespace {

using RuntimeSelectTest = SceneDebuggerTest;

TEST_F(RuntimeSelectTest, SetMessagesCheckTheirArguments) {
	RuntimeNodeSelect *sel = RuntimeNodeSelect::get_singleton();
	EXPECT_EQ(sel->selection_type, int(RuntimeNodeSelect::SELECTION_TYPE_2D));
	EXPECT_EQ(message("runtime_node_select_set_type", Array()), ERR_INVALID_DATA);
	EXPECT_EQ(sel->selection_type, int(RuntimeNodeSelect::SELECTION_TYPE_2D));
	EXPECT_EQ(message("runtime_node_select_set_type", args({ 0 })), OK);
	EXPECT_EQ(sel->selection_type, 0);
	EXPECT_EQ(message("runtime_node_select_set_mode", args({ 1 })), OK);
	EXPECT_EQ(sel->selection_mode, 1);
	EXPECT_EQ(message("runtime_node_select_set_avoid_locked", args({ true })), OK);
	EXPECT_TRUE(sel->avoid_locked);
	EXPECT_EQ(message("runtime_node_select_set_prefer_group", args({ true })), OK);
	EXPECT_TRUE(sel->prefer_group);
	EXPECT_EQ(message("runtime_node_select_set_visible", args({ false })), OK);
	EXPECT_FALSE(sel->selection_visible);
	EXPECT_EQ(message("runtime_node_select_setup", args({ 3 })), ERR_INVALID_DATA);
}

TEST_F(RuntimeSelectTest, SetUpOnceFromTheEditorSettings) {
	RuntimeNodeSelect *sel = RuntimeNodeSelect::get_singleton();
	Dictionary settings;
	settings["debugger/max_node_selection"] = 4;
	ASSERT_EQ(message("runtime_node_select_setup", args({ settings })), OK);
	EXPECT_EQ(sel->selection_limit, 4);
	EXPECT_EQ(sel->outline_width, 2);
	ASSERT_TRUE(sel->overlay_canvas.is_valid());
	const RID canvas = sel->overlay_canvas;
	settings["debugger/max_node_selection"] = 9;
	message("runtime_node_select_setup", args({ settings }));
	EXPECT_EQ(sel->overlay_canvas, canvas);
	EXPECT_EQ(sel->selection_limit, 4);
}

TEST_F(RuntimeSelectTest, OutlineWidthFollowsTheStretchScale) {
	ProjectSettings *settings = memnew(ProjectSettings);
	const double scales[] = { 1.0, 0.5, 2.0, 3.0 };
	const int widths[] = { 2, 4, 1, 1 };
	for (int i = 0; i < 4; i++) {
		settings->set_setting("display/window/stretch/scale", scales[i]);
		SceneDebugger::deinitialize();
		SceneDebugger::initialize();
		ASSERT_EQ(message("runtime_node_select_setup", args({ Dictionary() })), OK);
		EXPECT_EQ(RuntimeNodeSelect::get_singleton()->outline_width, widths[i]) << scales[i];
	}
	memdelete(settings);
}

TEST_F(RuntimeSelectTest, SelectedItemsAreOutlinedAndVanishedOnesDropped) {
	RuntimeNodeSelect *sel = RuntimeNodeSelect::get_singleton();
	ASSERT_EQ(message("runtime_node_select_setup", args({ Dictionary() })), OK);
	VisibleItem *kept = memnew(VisibleItem);
	VisibleItem *gone = memnew(VisibleItem);
	root->add_child(kept);
	root->add_child(gone);
	sel->selection_limit = 5;
	tree->set_suspend(true);
	ASSERT_EQ(message("inspect_objects", args({ args({ id_of(kept), id_of(gone) }), true })), OK);
	const std::string outline = ViewportServerRecorder::id(sel->outline_item);
	size_t lines = 0;
	for (const std::string &entry : rs.log) {
		lines += entry.rfind("line " + outline + " ", 0) == 0 ? 1 : 0;
	}
	EXPECT_EQ(lines, 8u);
	memdelete(gone);
	sel->_update_selection();
	EXPECT_EQ(sel->selected_2d.size(), 1u);
	ASSERT_EQ(message("clear_selection"), OK);
	EXPECT_FALSE(sel->has_selection);
	tree->set_suspend(false);
}

} // namespace

namespace {

// A canvas item at a position with a 100 x 100 selection rectangle.
class BoxItem : public CanvasItem {
	VXCLASS(BoxItem, CanvasItem);

public:
	Vector2 position;
	bool with_rect = true;
	Transform2D get_transform() const override { return Transform2D(0, position); }
	bool _has_selection_rect() const override { return with_rect; }
	Rect2 _get_selection_rect() const override { return Rect2(0, 0, 100, 100); }
	bool _selection_hit_test(const Vector2 &p_point, double) const override { return Rect2(0, 0, 100, 100).has_point(p_point); }
};

class PickTest : public SceneDebuggerTest {
protected:
	static void SetUpTestSuite() {
		SceneDebuggerTest::SetUpTestSuite();
		ClassDB::register_class<BoxItem>();
	}
	BoxItem *box(const char *p_name, Vector2 p_pos, Node *p_parent) {
		BoxItem *b = memnew(BoxItem);
		b->set_name(p_name);
		b->position = p_pos;
		p_parent->add_child(b);
		return b;
	}
	std::vector<std::string> hits_at(const Vector2 &p_point) {
		Vector<RuntimeNodeSelect::PickHit> hits;
		for (int i = 0; i < root->get_child_count(true); i++) {
			RuntimeNodeSelect::get_singleton()->_pick_2d_at_point(p_point, root->get_child(i, true), hits);
		}
		return names(hits);
	}
	std::vector<std::string> hits_in(const Rect2 &p_rect) {
		Vector<RuntimeNodeSelect::PickHit> hits;
		for (int i = 0; i < root->get_child_count(true); i++) {
			RuntimeNodeSelect::get_singleton()->_pick_2d_in_rect(p_rect, root->get_child(i, true), hits);
		}
		return names(hits);
	}
	static std::vector<std::string> names(const Vector<RuntimeNodeSelect::PickHit> &p_hits) {
		std::vector<std::string> out;
		for (int i = 0; i < p_hits.size(); i++) {
			out.push_back(String(p_hits[i].node->get_name()).utf8().get_data());
		}
		return out;
	}
};

TEST_F(PickTest, PointHitsChildrenBeforeParentsAndSkipsViewports) {
	BoxItem *outer = box("Outer", Vector2(10, 10), root);
	box("Inner", Vector2(20, 20), outer);
	SubViewport *vp = add_sub_viewport("VP", root);
	box("Hidden", Vector2(0, 0), vp);
	EXPECT_EQ(hits_at(Vector2(50, 50)), std::vector<std::string>({ "Inner", "Outer" }));
	EXPECT_EQ(hits_at(Vector2(15, 15)), std::vector<std::string>({ "Outer" }));
	EXPECT_TRUE(hits_at(Vector2(200, 200)).empty());
	outer->hide();
	EXPECT_TRUE(hits_at(Vector2(50, 50)).empty());
}

TEST_F(PickTest, BoxMustCoverTheWholeSelectionRect) {
	box("B", Vector2(10, 10), root);
	EXPECT_EQ(hits_in(Rect2(9, 9, 102, 102)), std::vector<std::string>({ "B" }));
	EXPECT_TRUE(hits_in(Rect2(9, 9, 101, 102)).empty());
	BoxItem *plain = box("Plain", Vector2(300, 300), root);
	plain->with_rect = false;
	EXPECT_EQ(hits_in(Rect2(290, 290, 20, 20)), std::vector<std::string>({ "Plain" }));
}

} // namespace

namespace {

class PickFlowTest : public PickTest {
protected:
	void SetUp() override {
		PickTest::SetUp();
		ASSERT_EQ(message("runtime_node_select_setup", args({ Dictionary() })), OK);
		sel = RuntimeNodeSelect::get_singleton();
		sel->selection_limit = 10;
	}
	void mouse(MouseButton p_button, bool p_pressed, Vector2 p_pos, bool p_shift = false, bool p_alt = false) {
		Ref<InputEventMouseButton> mb;
		mb.instantiate();
		mb->set_button_index(p_button);
		mb->set_pressed(p_pressed);
		mb->set_position(p_pos);
		mb->set_shift_pressed(p_shift);
		mb->set_alt_pressed(p_alt);
		root->emit_signal("window_input", Variant(mb.ptr()));
	}
	void motion(Vector2 p_pos) {
		Ref<InputEventMouseMotion> mm;
		mm.instantiate();
		mm->set_position(p_pos);
		root->emit_signal("window_input", Variant(mm.ptr()));
	}
	std::vector<std::string> selected() const {
		std::vector<std::string> out;
		for (uint32_t i = 0; i < sel->selected_2d.size(); i++) {
			Node *n = Object::cast_to<Node>(ObjectDB::get_instance(sel->selected_2d[i]));
			out.push_back(n ? String(n->get_name()).utf8().get_data() : "?");
		}
		return out;
	}
	RuntimeNodeSelect *sel = nullptr;
};

TEST_F(PickFlowTest, ClickPicksTheTopmostHitAtTheNextPhysicsFrame) {
	BoxItem *outer = box("Outer", Vector2(10, 10), root);
	box("Inner", Vector2(20, 20), outer);
	mouse(MouseButton::MOUSE_BUTTON_LEFT, true, Vector2(50, 50));
	EXPECT_TRUE(log->sent.empty());
	sel->_physics_frame();
	EXPECT_EQ(log->names(), std::vector<std::string>({ "remote_objects_selected" }));
	EXPECT_EQ(selected(), std::vector<std::string>({ "Inner" }));

	// Empty space: the selection is dropped once and a drag begins.
	log->sent.clear();
	mouse(MouseButton::MOUSE_BUTTON_LEFT, true, Vector2(500, 500));
	sel->_physics_frame();
	EXPECT_EQ(log->names(), std::vector<std::string>({ "remote_nothing_selected" }));
	EXPECT_EQ(sel->drag_state, int(RuntimeNodeSelect::DRAG_ACTIVE));
	mouse(MouseButton::MOUSE_BUTTON_LEFT, false, Vector2(500, 500));
	sel->_physics_frame();
	EXPECT_EQ(log->names(), std::vector<std::string>({ "remote_nothing_selected" }));
	EXPECT_EQ(sel->drag_state, int(RuntimeNodeSelect::DRAG_NONE));
}

TEST_F(PickFlowTest, DragBoxAreaDecidesBetweenClickAndAreaPick) {
	box("A", Vector2(100, 100), root)->with_rect = false;
	box("B", Vector2(105, 105), root)->with_rect = false;
	struct Case {
		Vector2 end;
		size_t picked;
	};
	// 8 x 8 is no area pick (and the release point is empty space); 8 x 9 is.
	const Case cases[] = { { Vector2(106, 106), 0 }, { Vector2(106, 107), 2 } };
	for (const Case &c : cases) {
		sel->_clear_selection();
		mouse(MouseButton::MOUSE_BUTTON_LEFT, true, Vector2(98, 98));
		sel->_physics_frame();
		ASSERT_EQ(sel->drag_state, int(RuntimeNodeSelect::DRAG_ACTIVE));
		motion(c.end);
		mouse(MouseButton::MOUSE_BUTTON_LEFT, false, c.end);
		sel->_physics_frame();
		EXPECT_EQ(sel->selected_2d.size(), c.picked) << c.end.y;
	}
}

TEST_F(PickFlowTest, GroupAndLockRules) {
	BoxItem *outer = box("Outer", Vector2(0, 0), root);
	BoxItem *mid = box("Mid", Vector2(0, 0), outer);
	box("Leaf", Vector2(0, 0), mid);
	outer->set_meta("_edit_group_", true);
	mid->set_meta("_edit_group_", true);
	sel->prefer_group = true;
	mouse(MouseButton::MOUSE_BUTTON_LEFT, true, Vector2(5, 5));
	sel->_physics_frame();
	EXPECT_EQ(selected(), std::vector<std::string>({ "Outer" }));

	sel->prefer_group = false;
	sel->avoid_locked = true;
	mid->get_node_or_null(NodePath("Leaf"))->set_meta("_edit_lock_", true);
	mouse(MouseButton::MOUSE_BUTTON_LEFT, true, Vector2(5, 5));
	sel->_physics_frame();
	EXPECT_EQ(selected(), std::vector<std::string>({ "Mid" }));

	// A right press without Alt does nothing.
	log->sent.clear();
	mouse(MouseButton::MOUSE_BUTTON_RIGHT, true, Vector2(5, 5));
	sel->_physics_frame();
	EXPECT_TRUE(log->sent.empty());
}

} // namespace

namespace {

TEST_F(SceneDebuggerTest, ScriptConstantsNameTheirScriptAndNeverReadFreedObjects) {
	Ref<TestScript> base;
	base.instantiate();
	base->set_path("res://lib/base.vx");
	base->constants["LIMIT"] = 3;
	Object *live = memnew(Object);
	base->constants["SHARED"] = Variant(live);
	Ref<TestScript> script;
	script.instantiate();
	script->base = base;
	Object *gone = memnew(Object);
	script->constants["GONE"] = Variant(gone);
	memdelete(gone);

	RemoteObjectSnapshot snap(script.ptr());
	std::map<std::string, Variant> by_name;
	for (const List<SnapshotProperty>::Element *E = snap.properties.front(); E; E = E->next()) {
		by_name[String(E->get().info.name).utf8().get_data()] = E->get().value;
	}
	ASSERT_EQ(by_name.count("Constants/base.vx/LIMIT"), 1u);
	EXPECT_EQ(int(by_name["Constants/base.vx/LIMIT"]), 3);
	ASSERT_EQ(by_name.count("Constants/SHARED"), 1u);
	EXPECT_EQ(int64_t(by_name["Constants/SHARED"]), id_of(live));
	ASSERT_EQ(by_name.count("Constants/GONE"), 1u);
	EXPECT_EQ(int64_t(by_name["Constants/GONE"]), 0);
	memdelete(live);
}

TEST_F(SceneDebuggerTest, ScreenshotWithoutAnImageIsRefused) {
	// The recording server gives the root viewport no image to read.
	EXPECT_EQ(message("rq_screenshot", args({ 7 })), ERR_UNCONFIGURED);
	EXPECT_TRUE(log->sent.empty());
	EXPECT_EQ(message("rq_screenshot"), ERR_INVALID_DATA);
}

} // namespace

namespace {

TEST_F(SceneDebuggerTest, NextFrameRunsOneDrawnFrameThenSuspendsAgain) {
	// The rendering server's frame signal comes with its class.
	if (!ClassDB::class_exists("RenderingServer")) {
		ClassDB::register_abstract_class<RenderingServer>();
	}
	tree->set_suspend(true);
	ASSERT_EQ(message("next_frame"), OK);
	EXPECT_FALSE(tree->is_suspended());
	RenderingServer::get_singleton()->emit_signal("frame_post_draw");
	EXPECT_TRUE(tree->is_suspended());
	// The connection was one-shot.
	tree->set_suspend(false);
	RenderingServer::get_singleton()->emit_signal("frame_post_draw");
	EXPECT_FALSE(tree->is_suspended());
}

} // namespace
