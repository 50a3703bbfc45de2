#include "scene/theme/theme_db.h"

#include "core/object/callable_method_pointer.h"
#include "core/object/message_queue.h"
#include "tests/support/signal_counter.h"
#include "tests/scene/main/scene_test_nodes.h"

namespace {

class ThemeDBTest : public SceneTreeTest {
protected:
	static void SetUpTestSuite() {
		SceneTreeTest::SetUpTestSuite();
		ClassDB::register_class<Theme>();
		ClassDB::register_class<ThemeDB>();
		ClassDB::register_class<ThemeContext>();
	}
	void SetUp() override {
		SceneTreeTest::SetUp();
		db = memnew(ThemeDB);
	}
	void TearDown() override {
		SceneTreeTest::TearDown();
		memdelete(db);
	}
	static Vector<Ref<Theme>> themes(int p_count) {
		Vector<Ref<Theme>> list;
		for (int i = 0; i < p_count; i++) {
			Ref<Theme> t;
			t.instantiate();
			list.push_back(t);
		}
		return list;
	}
	ThemeDB *db = nullptr;
};

TEST_F(ThemeDBTest, TheSingletonLivesWithTheObjectAndFallbacksSignalChanges) {
	EXPECT_EQ(ThemeDB::get_singleton(), db);
	SignalCounter counter;
	db->connect("fallback_changed", callable_mp(&counter, &SignalCounter::hit));
	db->set_fallback_font_size(20);
	db->set_fallback_font_size(20);
	db->set_fallback_base_scale(2.0f);
	EXPECT_EQ(counter.count, 2);
}

TEST_F(ThemeDBTest, TheGlobalContextEndsInTheDefaultTheme) {
	db->initialize_theme_without_project();
	ASSERT_NE(db->get_global_theme_context(), nullptr);
	EXPECT_TRUE(db->get_default_theme().is_valid());
	EXPECT_EQ(db->get_global_theme_context()->get_final_theme(), db->get_default_theme());
	db->finalize_theme();
	EXPECT_EQ(db->get_global_theme_context(), nullptr);
	EXPECT_TRUE(db->get_default_theme().is_null());
}

TEST_F(ThemeDBTest, NodeContextsNestAndGoAwayWithTheirNode) {
	LogNode *outer = make("outer", root);
	LogNode *inner = make("inner", outer);
	LogNode *leaf = make("leaf", inner);
	ThemeContext *a = db->create_theme_context(outer, themes(1));
	ThemeContext *b = db->create_theme_context(inner, themes(2));
	ASSERT_NE(a, nullptr);
	ASSERT_NE(b, nullptr);
	EXPECT_EQ(b->get_parent(), a);
	EXPECT_EQ(db->get_nearest_theme_context(leaf), b);
	EXPECT_EQ(db->get_nearest_theme_context(inner), a);
	{
		ErrorCapture errors;
		EXPECT_EQ(db->create_theme_context(outer, themes(1)), nullptr);
		EXPECT_EQ(db->create_theme_context(leaf, Vector<Ref<Theme>>()), nullptr);
		EXPECT_EQ(errors.count_reports(), 2u);
	}
	root->remove_child(outer);
	EXPECT_EQ(db->find_theme_context(outer), nullptr);
	EXPECT_EQ(db->find_theme_context(inner), nullptr);
	memdelete(outer);
}

TEST_F(ThemeDBTest, ContextListsSkipNullThemesAndForwardChanges) {
	ThemeContext *context = memnew(ThemeContext);
	SignalCounter counter;
	context->connect("changed", callable_mp(&counter, &SignalCounter::hit));
	Vector<Ref<Theme>> list = themes(1);
	list.push_back(Ref<Theme>());
	context->set_theme_list(list);
	EXPECT_EQ(context->get_theme_list().size(), 1);
	EXPECT_EQ(counter.count, 1);
	list[0]->set_constant("a", "T", 1);
	EXPECT_EQ(counter.count, 2);
	memdelete(context);
	list[0]->set_constant("a", "T", 2);
	EXPECT_EQ(counter.count, 2);
}

// --- Class theme items ---------------------------------------------------------

std::vector<std::string> setter_calls;
void set_node_color(Node *, const StringName &, const StringName &) { setter_calls.push_back("Node.font_color"); }
void set_node_icon(Node *, const StringName &, const StringName &) { setter_calls.push_back("Node.icon"); }
void set_node_style(Node *, const StringName &, const StringName &) { setter_calls.push_back("Node.panel"); }
void set_object_color(Node *, const StringName &, const StringName &) { setter_calls.push_back("Object.font_color"); }

std::vector<std::string> item_list(const List<ThemeItemBinding> &p_list) {
	std::vector<std::string> out;
	for (const List<ThemeItemBinding>::Element *e = p_list.front(); e; e = e->next()) {
		out.push_back(String(String(e->get().class_name) + "." + String(e->get().item_name)).utf8().get_data());
	}
	return out;
}

TEST_F(ThemeDBTest, ClassItemsRefreshSubclassFirstAndListRootFirst) {
	setter_calls.clear();
	// A database made while a message queue exists sorts its lists once
	// that queue is flushed.
	MessageQueue queue;
	ThemeDB registry;
	ThemeDB *db = &registry;
	db->bind_class_item(Theme::DATA_TYPE_STYLEBOX, "Node", "panel", "panel", set_node_style);
	db->bind_class_item(Theme::DATA_TYPE_COLOR, "Node", "font_color", "font_color", set_node_color);
	db->bind_class_external_item(Theme::DATA_TYPE_ICON, "Node", "icon", "checked", "CheckBox", set_node_icon);
	db->bind_class_item(Theme::DATA_TYPE_COLOR, "Object", "font_color", "font_color", set_object_color);
	// A second binding of one property in one class is refused; the first stays.
	db->bind_class_item(Theme::DATA_TYPE_COLOR, "Node", "font_color", "other", set_node_icon);

	Node node;
	db->update_class_instance_items(&node);
	EXPECT_EQ(setter_calls, (std::vector<std::string>{ "Node.panel", "Node.font_color", "Node.icon", "Object.font_color" }));

	struct Case {
		bool include_inherited;
		Theme::DataType filter;
		std::vector<std::string> expected;
	};
	// The ancestor's font_color hides the class's own; external items count
	// as inherited.
	const Case cases[] = {
		{ true, Theme::DATA_TYPE_MAX, { "Object.font_color", "Node.panel", "Node.checked" } },
		{ false, Theme::DATA_TYPE_MAX, { "Node.panel" } },
		{ true, Theme::DATA_TYPE_ICON, { "Node.checked" } },
		{ false, Theme::DATA_TYPE_STYLEBOX, { "Node.panel" } },
	};
	for (const Case &c : cases) {
		List<ThemeItemBinding> list;
		db->list_class_items("Node", &list, c.include_inherited, c.filter);
		EXPECT_EQ(item_list(list), c.expected) << c.include_inherited << " " << int(c.filter);
	}

	// The deferred sort groups each class's list by data type, keeping the
	// binding order within one type.
	db->bind_class_item(Theme::DATA_TYPE_STYLEBOX, "Node", "panel2", "panel2", set_node_style);
	queue.flush();
	List<ThemeItemBinding> list;
	db->list_class_items("Node", &list, false);
	EXPECT_EQ(item_list(list), (std::vector<std::string>{ "Node.panel", "Node.panel2" }));
	list.clear();
	db->list_class_items("Node", &list, true);
	EXPECT_EQ(item_list(list), (std::vector<std::string>{ "Object.font_color", "Node.checked", "Node.panel", "Node.panel2" }));
}

} // namespace
