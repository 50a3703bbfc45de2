#include "scene/resources/theme.h"

#include "core/object/callable_method_pointer.h"
#include "tests/support/signal_counter.h"
#include "scene/resources/style_box.h"
#include "scene/theme/theme_db.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

namespace {

class ThemeTest : public ::testing::Test {
protected:
	static void SetUpTestSuite() {
		ClassDB::register_class<Theme>();
		ClassDB::register_class<StyleBox>(true);
		ClassDB::register_class<StyleBoxEmpty>();
		ClassDB::register_class<ThemeDB>();
		ClassDB::register_class<ThemeContext>();
	}
	void SetUp() override {
		theme.instantiate();
		theme->connect("changed", callable_mp(&changes, &SignalCounter::hit));
	}
	void TearDown() override { theme.unref(); }

	Ref<Theme> theme;
	SignalCounter changes;
};

TEST_F(ThemeTest, ItemsAreStoredPerTypeAndReadWithTheirFallbacks) {
	theme->set_color("font_color", "Button", Color(1, 0, 0, 1));
	theme->set_constant("separation", "HBox", 4);
	theme->set_font_size("font_size", "Label", 20);
	EXPECT_EQ(changes.count, 3);
	EXPECT_EQ(theme->get_color("font_color", "Button"), Color(1, 0, 0, 1));
	EXPECT_EQ(theme->get_constant("separation", "HBox"), 4);
	EXPECT_EQ(theme->get_font_size("font_size", "Label"), 20);

	// Missing items: black, 0, the default font size when set, else the
	// database's fallback.
	EXPECT_EQ(theme->get_color("missing", "Button"), Color(0, 0, 0, 1));
	EXPECT_EQ(theme->get_constant("missing", "Button"), 0);
	EXPECT_EQ(theme->get_font_size("missing", "Label"), 16);
	ThemeDB db;
	db.set_fallback_font_size(12);
	EXPECT_EQ(theme->get_font_size("missing", "Label"), 12);
	theme->set_default_font_size(18);
	EXPECT_EQ(theme->get_font_size("missing", "Label"), 18);
	theme->set_font_size("zero", "Label", 0);
	EXPECT_EQ(theme->get_font_size("zero", "Label"), 18);

	Ref<StyleBox> fallback;
	fallback.instantiate();
	db.set_fallback_stylebox(fallback);
	EXPECT_EQ(theme->get_stylebox("panel", "Panel"), fallback);
}

TEST_F(ThemeTest, NullResourceItemsAreEntriesButNotItems) {
	theme->set_stylebox("panel", "Panel", Ref<StyleBox>());
	EXPECT_TRUE(theme->has_theme_item_entry(Theme::DATA_TYPE_STYLEBOX, "panel", "Panel"));
	EXPECT_FALSE(theme->has_stylebox("panel", "Panel"));
	List<StringName> names;
	theme->get_theme_item_list(Theme::DATA_TYPE_STYLEBOX, "Panel", &names);
	EXPECT_EQ(names.size(), 1);
}

TEST_F(ThemeTest, NamesAreCheckedOnWrites) {
	ErrorCapture errors;
	theme->set_color("bad name", "Button", Color());
	theme->set_color("ok", "Bad-Type", Color());
	theme->set_color("", "Button", Color());
	EXPECT_EQ(errors.count_reports(), 3u);
	EXPECT_TRUE(errors.contains("Invalid item name: 'bad name'"));
	EXPECT_EQ(changes.count, 0);
	EXPECT_TRUE(Theme::is_valid_type_name(""));
	EXPECT_FALSE(Theme::is_valid_item_name(""));
	EXPECT_TRUE(Theme::is_valid_item_name("9lives_OK"));
}

TEST_F(ThemeTest, ListsFollowInsertionOrderAndRenameMovesToTheEnd) {
	theme->set_color("b", "T", Color());
	theme->set_color("a", "T", Color());
	theme->set_color("c", "T", Color());
	theme->set_color("a", "T", Color(1, 1, 1, 1));
	theme->rename_theme_item(Theme::DATA_TYPE_COLOR, "b", "z", "T");
	List<StringName> names;
	theme->get_theme_item_list(Theme::DATA_TYPE_COLOR, "T", &names);
	std::vector<std::string> got;
	for (const List<StringName>::Element *e = names.front(); e; e = e->next()) {
		got.push_back(String(e->get()).utf8().get_data());
	}
	EXPECT_EQ(got, (std::vector<std::string>{ "a", "c", "z" }));
	ErrorCapture errors;
	theme->rename_theme_item(Theme::DATA_TYPE_COLOR, "a", "c", "T");
	theme->clear_theme_item(Theme::DATA_TYPE_COLOR, "missing", "T");
	EXPECT_EQ(errors.count_reports(), 2u);
}

TEST_F(ThemeTest, StoredStyleBoxesForwardTheirChangesUntilCleared) {
	Ref<StyleBox> box;
	box.instantiate();
	theme->set_stylebox("normal", "Button", box);
	theme->set_stylebox("hover", "Button", box);
	changes.count = 0;
	box->set_content_margin_all(3);
	EXPECT_EQ(changes.count, 1);
	theme->clear_theme_item(Theme::DATA_TYPE_STYLEBOX, "normal", "Button");
	changes.count = 0;
	box->set_content_margin_all(4);
	EXPECT_EQ(changes.count, 1);
	theme->clear();
	changes.count = 0;
	box->set_content_margin_all(5);
	EXPECT_EQ(changes.count, 0);

	theme->freeze_changes();
	theme->set_constant("a", "T", 1);
	EXPECT_EQ(changes.count, 0);
	theme->unfreeze_and_emit_changes();
	EXPECT_EQ(changes.count, 1);
}

TEST_F(ThemeTest, StyleBoxMarginsFallBackToTheStyleAndBoundTheMinimumSize) {
	Ref<StyleBoxEmpty> box;
	box.instantiate();
	EXPECT_EQ(box->get_minimum_size(), Vector2());
	box->set_content_margin(SIDE_LEFT, 2);
	box->set_content_margin(SIDE_BOTTOM, 5);
	EXPECT_EQ(box->get_minimum_size(), Vector2(2, 5));
	EXPECT_EQ(box->get_offset(), Vector2(2, 0));
	ErrorCapture errors;
	box->set_content_margin(Side(4), 1);
	EXPECT_EQ(box->get_margin(Side(-1)), 0.0f);
	EXPECT_EQ(errors.count_reports(), 2u);
}

} // namespace
