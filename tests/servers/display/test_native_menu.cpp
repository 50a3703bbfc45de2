#include "servers/display/native_menu.h"

#include "scene/resources/texture.h"

#include "servers/display/display_server.h"
#include "servers/display/display_server_headless.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

class NativeMenuBase : public ::testing::Test {
protected:
	NativeMenu *menu = nullptr;
	void SetUp() override { menu = memnew(NativeMenu); }
	void TearDown() override {
		memdelete(menu);
		EXPECT_EQ(NativeMenu::get_singleton(), nullptr);
	}
};

TEST_F(NativeMenuBase, CapabilityQueriesAnswerFalseSilently) {
	ErrorCapture capture;
	for (int f = NativeMenu::FEATURE_GLOBAL_MENU; f <= NativeMenu::FEATURE_KEY_CALLBACK; f++) {
		EXPECT_FALSE(menu->has_feature(NativeMenu::Feature(f)));
	}
	for (int m = NativeMenu::INVALID_MENU_ID; m <= NativeMenu::DOCK_MENU_ID; m++) {
		EXPECT_FALSE(menu->has_system_menu(NativeMenu::SystemMenus(m)));
	}
	EXPECT_EQ(capture.count_reports(), 0u);
}

TEST_F(NativeMenuBase, SystemMenuNamesAreFixedAndInvalidOutsideTheEnum) {
	const std::pair<int, const char *> cases[] = {
		{ 0, "Invalid" },
		{ 1, "Main menu" },
		{ 2, "Application menu" },
		{ 3, "Window menu" },
		{ 4, "Help menu" },
		{ 5, "Dock menu" },
		{ 6, "Invalid" },
		{ -1, "Invalid" },
	};
	ErrorCapture capture;
	for (const auto &[id, name] : cases) {
		EXPECT_EQ(menu->get_system_menu_name(NativeMenu::SystemMenus(id)), name) << id;
	}
	EXPECT_EQ(capture.count_reports(), 0u);
}

TEST_F(NativeMenuBase, UnsupportedOperationsWarnOnEveryCallAndAnswerNeutralValues) {
	const RID rid;
	Ref<Texture2D> icon;
	icon.instantiate();
	const std::function<void()> calls[] = {
		[&] { EXPECT_EQ(menu->get_system_menu(NativeMenu::MAIN_MENU_ID), RID()); },
		[&] { EXPECT_EQ(menu->create_menu(), RID()); },
		[&] { EXPECT_FALSE(menu->has_menu(rid)); },
		[&] { EXPECT_EQ(menu->get_size(rid), Vector2()); },
		[&] { EXPECT_EQ(menu->get_minimum_width(rid), 0.0f); },
		[&] { EXPECT_EQ(menu->add_item(rid, "Open"), -1); },
		[&] { EXPECT_EQ(menu->add_multistate_item(rid, "Mode", 3, 1), -1); },
		[&] { EXPECT_EQ(menu->add_icon_radio_check_item(rid, icon, "Mode"), -1); },
		[&] { EXPECT_TRUE(menu->get_item_icon(rid, 0).is_null()); },
		[&] { menu->set_item_icon(rid, 0, icon); },
		[&] { EXPECT_EQ(menu->add_separator(rid), -1); },
		[&] { EXPECT_EQ(menu->find_item_index_with_text(rid, "Open"), -1); },
		[&] { EXPECT_EQ(menu->get_item_state(rid, 0), -1); },
		[&] { EXPECT_EQ(menu->get_item_max_states(rid, 0), -1); },
		[&] { EXPECT_EQ(menu->get_item_indentation_level(rid, 0), 0); },
		[&] { EXPECT_EQ(menu->get_item_count(rid), 0); },
		[&] { EXPECT_EQ(menu->get_item_accelerator(rid, 0), KEY_NONE); },
		[&] { EXPECT_EQ(menu->get_item_tag(rid, 0).get_type(), Variant::NIL); },
		[&] { EXPECT_FALSE(menu->get_item_callback(rid, 0).is_valid()); },
		[&] { menu->set_item_text(rid, 0, "x"); },
		[&] { menu->clear(rid); },
	};
	for (const std::function<void()> &call : calls) {
		ErrorCapture capture;
		call();
		call();
		EXPECT_EQ(capture.count_reports(), 2u);
		EXPECT_TRUE(capture.contains("Global menus are not supported on this platform."));
	}
}

TEST_F(NativeMenuBase, SubmenuSearchStopsAtTheFirstFailedMenuCheck) {
	ErrorCapture capture;
	EXPECT_EQ(menu->find_item_index_with_submenu(RID::from_uint64(1), RID::from_uint64(2)), -1);
	EXPECT_EQ(capture.count_reports(), 1u);
	EXPECT_TRUE(capture.contains("has_menu"));
}

// A menu server with one menu (id 1) whose four items carry the submenus
// given by the test; it records which items were asked.
class ListedMenu : public NativeMenu {
public:
	std::vector<uint64_t> submenus = { 0, 7, 0, 7 };
	mutable std::vector<int> asked;
	mutable int count_queries = 0;

	bool has_menu(const RID &p_rid) const override { return p_rid.get_id() == 1 || p_rid.get_id() == 7; }
	int get_item_count(const RID &) const override {
		count_queries++;
		return int(submenus.size());
	}
	RID get_item_submenu(const RID &, int p_idx) const override {
		asked.push_back(p_idx);
		return RID::from_uint64(submenus[p_idx]);
	}
};

TEST(NativeMenu, SubmenuSearchUsesTheImplementationsOperations) {
	ListedMenu *menu = memnew(ListedMenu);
	EXPECT_EQ(menu->find_item_index_with_submenu(RID::from_uint64(1), RID::from_uint64(7)), 1);
	EXPECT_EQ(menu->asked, (std::vector<int> { 0, 1 })); // item 3 never asked
	EXPECT_EQ(menu->find_item_index_with_submenu(RID::from_uint64(1), RID::from_uint64(9)), -1);
	EXPECT_EQ(menu->count_queries, 1); // an unknown submenu stops before counting
	menu->submenus.clear();
	EXPECT_EQ(menu->find_item_index_with_submenu(RID::from_uint64(1), RID::from_uint64(7)), -1);
	memdelete(menu);
}

TEST(NativeMenu, EveryDestructionClearsTheSingleton) {
	NativeMenu *first = memnew(NativeMenu);
	EXPECT_EQ(NativeMenu::get_singleton(), first);
	NativeMenu *second = memnew(NativeMenu);
	EXPECT_EQ(NativeMenu::get_singleton(), second);
	memdelete(first);
	EXPECT_EQ(NativeMenu::get_singleton(), nullptr);
	memdelete(second);
}

TEST(NativeMenu, HeadlessServerOwnsAPlainMenuServer) {
	Error err = ERR_BUG;
	DisplayServer *server = DisplayServer::create(0, "dummy", DisplayServer::WINDOW_MODE_WINDOWED, DisplayServer::VSYNC_ENABLED, 0, nullptr, Vector2i(), 0, 2, 0, err);
	ASSERT_NE(server, nullptr);
	ASSERT_NE(NativeMenu::get_singleton(), nullptr);
	EXPECT_EQ(NativeMenu::get_singleton()->get_class(), "NativeMenu");
	memdelete(server);
	EXPECT_EQ(NativeMenu::get_singleton(), nullptr);
}

TEST(NativeMenu, HeadlessServerSurvivesItsMenuServerBeingFreedFirst) {
	DisplayServer *server = memnew(DisplayServerHeadless);
	memdelete(NativeMenu::get_singleton()); // as a script freeing the published object
	EXPECT_EQ(NativeMenu::get_singleton(), nullptr);
	memdelete(server); // must not delete it a second time
	EXPECT_EQ(DisplayServer::get_singleton(), nullptr);
}

} // namespace
