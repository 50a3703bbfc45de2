#include "scene/theme/theme_db.h"

#include "core/object/callable_method_pointer.h"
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

} // namespace
