// The scene side of the accessibility tree: elements made on first use, the
// tree's throttled update pass, what nodes, windows and canvas items publish,
// and elements freed as nodes leave or windows hide.
#include "scene/main/window.h"

#include "core/config/engine.h"
#include "core/object/message_queue.h"
#include "drivers/accessibility/accessibility_driver_uia.h"
#include "scene/main/canvas_item.h"
#include "scene/main/scene_tree.h"
#include "tests/scene/main/scene_test_nodes.h"
#include "tests/support/accessibility_driver_recorder.h"
#include "tests/support/canvas_server_recorder.h"
#include "tests/support/display_server_fake.h"
#include "tests/support/test_os.h"

#include <map>

namespace {

// The fake server with a screen reader running and a driver plugged in.
class A11yDisplayServer : public DisplayServerFake {
public:
	void set_driver(AccessibilityDriver *p_driver) { accessibility_driver = p_driver; }
};

// Hands out distinct elements and keeps what the scene published.
class ElementRecorder : public AccessibilityDriverRecorder {
public:
	uint64_t next = 100;
	std::map<uint64_t, int> live; // element -> window id, -2 for sub-elements
	std::map<uint64_t, std::string> names;
	std::map<uint64_t, std::vector<uint64_t>> children;
	std::map<uint64_t, bool> hidden;
	std::map<uint64_t, int> live_mode;
	RID focus;
	int passes = 0;

	static constexpr uint64_t WINDOW_ROOT = 1000;

	RID accessibility_create_element(int p_window_id, DisplayServer::AccessibilityRole p_role) override {
		calls.push_back("accessibility_create_element");
		live[next] = p_window_id;
		return RID::from_uint64(next++);
	}
	RID accessibility_create_sub_element(const RID &p_parent_rid, DisplayServer::AccessibilityRole p_role, int p_insert_pos) override {
		calls.push_back("accessibility_create_sub_element");
		live[next] = -2;
		return RID::from_uint64(next++);
	}
	void accessibility_free_element(const RID &p_id) override {
		calls.push_back("accessibility_free_element");
		live.erase(p_id.get_id());
	}
	RID accessibility_get_window_root(int p_window_id) const override { return RID::from_uint64(WINDOW_ROOT + p_window_id); }
	void accessibility_update_if_active(const Callable &p_callback) override {
		calls.push_back("accessibility_update_if_active");
		passes++;
	}
	void accessibility_update_set_name(const RID &p_id, const String &p_name) override { names[p_id.get_id()] = p_name.utf8().get_data(); }
	void accessibility_update_add_child(const RID &p_id, const RID &p_child_id) override { children[p_id.get_id()].push_back(p_child_id.get_id()); }
	void accessibility_update_set_flag(const RID &p_id, DisplayServer::AccessibilityFlags p_flag, bool p_value) override {
		if (p_flag == DisplayServer::FLAG_HIDDEN) {
			hidden[p_id.get_id()] = p_value;
		}
	}
	void accessibility_update_set_live(const RID &p_id, DisplayServer::AccessibilityLiveMode p_live) override { live_mode[p_id.get_id()] = int(p_live); }
	void accessibility_update_set_focus(const RID &p_id) override { focus = p_id; }
	int elements_of_window(int p_window) const {
		int n = 0;
		for (const auto &e : live) {
			n += e.second == p_window;
		}
		return n;
	}
};

// Counts the update notifications it receives.
class A11yNode : public Node {
	VXCLASS(A11yNode, Node);

public:
	int updates = 0;

protected:
	void _notification(int p_what) {
		if (p_what == NOTIFICATION_ACCESSIBILITY_UPDATE) {
			updates++;
		}
	}
};

class A11yItem : public CanvasItem {
	VXCLASS(A11yItem, CanvasItem);

public:
	Transform2D get_transform() const override { return Transform2D(); }
};

class AccessibilityTest : public SceneTreeTest {
protected:
	static void SetUpTestSuite() {
		SceneTreeTest::SetUpTestSuite();
		ClassDB::register_abstract_class<Viewport>();
		ClassDB::register_class<SubViewport>();
		ClassDB::register_class<Window>();
		ClassDB::register_class<A11yNode>();
		ClassDB::register_abstract_class<CanvasItem>();
		ClassDB::register_class<A11yItem>();
	}
	void SetUp() override {
		saved_mode = DisplayServer::accessibility_mode;
		DisplayServer::accessibility_mode = 0;
		rs.maximum_viewport_size = Vector2i(16384, 16384);
		engine = memnew(Engine);
		ds.screen_reader = 1;
		ds.set_driver(&driver);
		SceneTreeTest::SetUp();
		main = Object::cast_to<Window>(root);
		// Settle what the root's entry queued.
		tree->_process_accessibility_changes(DisplayServer::MAIN_WINDOW_ID);
		driver.calls.clear();
	}
	void TearDown() override {
		queue.flush();
		SceneTreeTest::TearDown();
		memdelete(engine);
		ds.set_driver(nullptr);
		DisplayServer::accessibility_mode = saved_mode;
	}

	A11yNode *node(const char *p_name, Node *p_parent) {
		A11yNode *n = memnew(A11yNode);
		n->set_name(p_name);
		p_parent->add_child(n);
		return n;
	}
	Window *window(const char *p_name, Node *p_parent, bool p_popup = false) {
		Window *w = memnew(Window);
		w->set_name(p_name);
		w->set_flag(Window::FLAG_POPUP, p_popup);
		p_parent->add_child(w);
		return w;
	}
	int creates() const {
		return int(std::count(driver.calls.begin(), driver.calls.end(), std::string("accessibility_create_element")));
	}

	int saved_mode = 0;
	Engine *engine = nullptr;
	MessageQueue queue;
	CanvasServerRecorder rs;
	A11yDisplayServer ds;
	ElementRecorder driver;
	Window *main = nullptr;
};

TEST_F(AccessibilityTest, ElementsAreMadeOnFirstUseUnderTheirWindow) {
	A11yNode *a = node("A", root);
	A11yNode *b = node("B", a);
	EXPECT_EQ(creates(), 0);

	const RID ea = a->get_accessibility_element();
	ASSERT_TRUE(ea.is_valid());
	EXPECT_EQ(a->get_accessibility_element(), ea);
	EXPECT_EQ(creates(), 1);
	EXPECT_EQ(driver.live[ea.get_id()], DisplayServer::MAIN_WINDOW_ID);
	EXPECT_NE(b->get_accessibility_element(), ea);
	EXPECT_EQ(creates(), 2);

	// The main window stands for itself through the driver's window root.
	EXPECT_EQ(main->get_accessibility_element().get_id(), ElementRecorder::WINDOW_ROOT);
	// Outside a tree there is no window to make an element under.
	A11yNode *loose = memnew(A11yNode);
	EXPECT_FALSE(loose->get_accessibility_element().is_valid());
	memdelete(loose);
	EXPECT_EQ(creates(), 2);
}

TEST_F(AccessibilityTest, TheUpdatePassReachesEachChangedNodeOnce) {
	A11yNode *a = node("A", root);
	A11yNode *b = node("B", a);
	// Entering queued both, and the root for its new child.
	tree->_process_accessibility_changes(DisplayServer::MAIN_WINDOW_ID);
	EXPECT_EQ(a->updates, 1);
	EXPECT_EQ(b->updates, 1);
	const uint64_t ea = a->get_accessibility_element().get_id();
	const uint64_t eb = b->get_accessibility_element().get_id();
	EXPECT_EQ(driver.names[ea], "A");
	EXPECT_EQ(driver.children[ea], std::vector<uint64_t>({ eb }));
	EXPECT_EQ(driver.children[ElementRecorder::WINDOW_ROOT], std::vector<uint64_t>({ ea }));

	// Nothing changed: nothing is sent.
	tree->_process_accessibility_changes(DisplayServer::MAIN_WINDOW_ID);
	EXPECT_EQ(a->updates, 1);
	EXPECT_EQ(b->updates, 1);

	b->queue_accessibility_update();
	b->queue_accessibility_update();
	tree->_process_accessibility_changes(DisplayServer::MAIN_WINDOW_ID);
	EXPECT_EQ(a->updates, 1);
	EXPECT_EQ(b->updates, 2);
	// The pass ends by naming the focused element of the window.
	EXPECT_EQ(driver.focus.get_id(), ElementRecorder::WINDOW_ROOT);
}

TEST_F(AccessibilityTest, NodesOfAnotherWindowWaitForThatWindowsPass) {
	Window *tools = window("ToolsWindow", root);
	const DisplayServer::WindowID id = tools->get_window_id();
	ASSERT_NE(id, DisplayServer::INVALID_WINDOW_ID);
	A11yNode *inside = node("Inside", tools);
	tree->_process_accessibility_changes(DisplayServer::MAIN_WINDOW_ID);
	EXPECT_EQ(inside->updates, 0);
	tree->_process_accessibility_changes(id);
	EXPECT_EQ(inside->updates, 1);
	EXPECT_EQ(driver.live[inside->get_accessibility_element().get_id()], id);
	// The native window publishes its title and keeps a silent announcer.
	const uint64_t root_of_tools = ElementRecorder::WINDOW_ROOT + id;
	EXPECT_EQ(driver.names[root_of_tools], "");
	EXPECT_EQ(driver.children[root_of_tools], std::vector<uint64_t>({ inside->get_accessibility_element().get_id() }));
	tools->set_title("Tools");
	tools->accessibility_announcement("Saved");
	tree->_process_accessibility_changes(id);
	EXPECT_EQ(driver.names[root_of_tools], "Tools");
	bool announced = false;
	for (const auto &e : driver.live_mode) {
		announced |= driver.names[e.first] == "Saved" && e.second == DisplayServer::LIVE_ASSERTIVE;
	}
	EXPECT_TRUE(announced);
	// An accessible name stands in for the title.
	tools->set_accessibility_name("Editor");
	tree->_process_accessibility_changes(id);
	EXPECT_EQ(driver.names[root_of_tools], "Editor");
}

TEST_F(AccessibilityTest, TheMainWindowHandsTheFocusedElementToItsFirstChild) {
	EXPECT_EQ(main->get_focused_accessibility_element().get_id(), ElementRecorder::WINDOW_ROOT);
	A11yNode *first = node("First", root);
	node("Second", root);
	EXPECT_EQ(main->get_focused_accessibility_element(), first->get_accessibility_element());
	Window *tools = window("ToolsWindow", root);
	node("Inside", tools);
	EXPECT_EQ(tools->get_focused_accessibility_element().get_id(), ElementRecorder::WINDOW_ROOT + tools->get_window_id());
}

TEST_F(AccessibilityTest, PopupsHangTheirContentsUnderTheEnclosingWindow) {
	Window *menu = window("Menu", root, true);
	Window *tools = window("Tools", root);
	Window *hidden_popup = window("Hidden", root, true);
	hidden_popup->hide();
	A11yNode *entry = node("Entry", menu);
	tree->_process_accessibility_changes(DisplayServer::MAIN_WINDOW_ID);

	// A popup gets an element of its own in the main window's tree, and so
	// do its contents; the native window and the hidden popup are left out.
	const RID em = menu->get_accessibility_element();
	ASSERT_TRUE(em.is_valid());
	EXPECT_EQ(driver.live[em.get_id()], DisplayServer::MAIN_WINDOW_ID);
	EXPECT_EQ(driver.live[entry->get_accessibility_element().get_id()], DisplayServer::MAIN_WINDOW_ID);
	EXPECT_EQ(entry->updates, 1);
	EXPECT_FALSE(hidden_popup->get_accessibility_element().is_valid());
	EXPECT_EQ(tools->get_accessibility_element().get_id(), ElementRecorder::WINDOW_ROOT + tools->get_window_id());
	EXPECT_EQ(driver.children[ElementRecorder::WINDOW_ROOT], std::vector<uint64_t>({ em.get_id() }));
	// The popup names its title bar.
	EXPECT_EQ(driver.names[em.get_id()], "");
	menu->set_title("Menu");
	tree->_process_accessibility_changes(DisplayServer::MAIN_WINDOW_ID);
	int title_bars = 0;
	for (const auto &e : driver.live) {
		title_bars += e.second == -2 && driver.names[e.first] == "Menu";
	}
	EXPECT_EQ(title_bars, 1);
}

TEST_F(AccessibilityTest, ElementsAreFreedWhenNodesLeaveOrWindowsHide) {
	A11yNode *a = node("A", root);
	A11yNode *b = node("B", a);
	a->get_accessibility_element();
	b->get_accessibility_element();
	Window *tools = window("Tools", root);
	A11yNode *inside = node("Inside", tools);
	inside->get_accessibility_element();
	ASSERT_EQ(driver.elements_of_window(DisplayServer::MAIN_WINDOW_ID), 2);
	ASSERT_EQ(driver.elements_of_window(tools->get_window_id()), 1);

	root->remove_child(a);
	EXPECT_EQ(driver.elements_of_window(DisplayServer::MAIN_WINDOW_ID), 0);
	// A node that left is not updated, even when the pass comes later.
	tree->_process_accessibility_changes(DisplayServer::MAIN_WINDOW_ID);
	EXPECT_EQ(a->updates, 0);
	EXPECT_EQ(b->updates, 0);
	memdelete(a);

	const DisplayServer::WindowID id = tools->get_window_id();
	tools->hide();
	EXPECT_EQ(driver.elements_of_window(id), 0);
	EXPECT_FALSE(inside->get_accessibility_element().is_valid());
	tools->show();
	tree->_process_accessibility_changes(tools->get_window_id());
	EXPECT_EQ(inside->updates, 1);
	EXPECT_TRUE(inside->get_accessibility_element().is_valid());

	root->remove_child(tools);
	memdelete(tools);
	// What is left are the sub-elements of native windows, which the driver
	// drops with the window.
	for (const auto &e : driver.live) {
		EXPECT_EQ(e.second, -2) << e.first;
	}
}

TEST_F(AccessibilityTest, PushesAreThrottledUnlessForced) {
	TestOS *os = TestOS::get();
	// Whole milliseconds between pushes (16 at the default 60 per second).
	const uint64_t interval_usec = 1000 / tree->get_accessibility_updates_per_second() * 1000;
	tree->push_accessibility_updates(); // starts forced
	EXPECT_EQ(driver.passes, 1);
	os->advance_ticks(interval_usec - 1000);
	tree->push_accessibility_updates();
	EXPECT_EQ(driver.passes, 1);
	tree->force_accessibility_update();
	tree->push_accessibility_updates();
	EXPECT_EQ(driver.passes, 2);
	os->advance_ticks(interval_usec - 1000);
	tree->push_accessibility_updates();
	EXPECT_EQ(driver.passes, 2);
	os->advance_ticks(1000);
	tree->push_accessibility_updates();
	EXPECT_EQ(driver.passes, 3);

	// No screen reader in automatic mode: nothing is pushed, forced or not.
	ds.screen_reader = 0;
	tree->force_accessibility_update();
	tree->push_accessibility_updates();
	EXPECT_EQ(driver.passes, 3);
	EXPECT_TRUE(tree->is_accessibility_supported());
	DisplayServer::accessibility_mode = 2;
	EXPECT_FALSE(tree->is_accessibility_supported());
}

TEST_F(AccessibilityTest, ACanvasItemPublishesItsOwnVisibility) {
	A11yItem *item = memnew(A11yItem);
	item->set_name("Item");
	root->add_child(item);
	item->hide();
	tree->_process_accessibility_changes(DisplayServer::MAIN_WINDOW_ID);
	const uint64_t ei = item->get_accessibility_element().get_id();
	EXPECT_TRUE(driver.hidden[ei]);
	item->show();
	item->queue_accessibility_update();
	tree->_process_accessibility_changes(DisplayServer::MAIN_WINDOW_ID);
	EXPECT_FALSE(driver.hidden[ei]);
}

TEST_F(AccessibilityTest, AnUpdateWithoutAnElementIsReported) {
	Window *tools = window("Tools", root);
	A11yNode *inside = node("Inside", tools);
	tools->hide();
	ErrorCapture capture;
	inside->notification(Node::NOTIFICATION_ACCESSIBILITY_UPDATE);
	EXPECT_EQ(capture.count_reports(), 1u);
	EXPECT_EQ(driver.names.count(ElementRecorder::WINDOW_ROOT + 1), 0u);
}

// The whole road with the real driver: the tree's push reaches the driver,
// which calls the tree back per window, and the window's client sees the
// nodes under the window's root.
TEST_F(AccessibilityTest, TheRealDriverCarriesTheTreeToTheWindowsClient) {
	ds.set_driver(nullptr);
	AccessibilityDriverUIA *uia = memnew(AccessibilityDriverUIA);
	ASSERT_EQ(uia->init(), OK);
	int handle = 0;
	ASSERT_TRUE(uia->window_create(DisplayServer::MAIN_WINDOW_ID, &handle));
	AccessibilityAdapter *adapter = AccessibilityAdapter::find(&handle);
	ASSERT_NE(adapter, nullptr);
	adapter->set_client_active(true);
	ds.set_driver(uia);
	// The main window's announcer came from the recorder: make it anew.
	main->notification(Node::NOTIFICATION_ACCESSIBILITY_INVALIDATE);

	A11yNode *a = node("Play", root);
	tree->push_accessibility_updates();
	EXPECT_EQ(a->updates, 1);
	const RID ea = a->get_accessibility_element();
	const AccessibilityNode *seen = adapter->get_node(ea.get_id());
	ASSERT_NE(seen, nullptr);
	EXPECT_EQ(seen->get_text(AccessibilityText::LABEL).strip_edges(), String("Play"));
	const AccessibilityNode *window_root = adapter->get_node(adapter->get_root());
	ASSERT_NE(window_root, nullptr);
	const LocalVector<AccessibilityNodeId> &kids = window_root->lists[int(AccessibilityRelationList::CHILDREN)];
	EXPECT_TRUE(kids.find(ea.get_id()) >= 0);

	root->remove_child(a);
	memdelete(a);
	ds.set_driver(nullptr);
	uia->window_destroy(DisplayServer::MAIN_WINDOW_ID);
	memdelete(uia);
	ds.set_driver(&driver);
}

} // namespace
