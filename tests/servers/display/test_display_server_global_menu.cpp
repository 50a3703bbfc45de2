#include "servers/display/display_server.h"

#include "servers/display/display_server_headless.h"
#include "servers/display/native_menu.h"
#include "scene/resources/texture.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

// A menu server keeping menus in memory. System menus have the RIDs 1-5 (the
// help menu counts as a system menu); made menus start at 100.
class MemoryMenu : public NativeMenu {
public:
	struct Item {
		std::string text;
		uint64_t submenu = 0;
		Ref<Texture2D> icon;
	};
	std::map<uint64_t, std::vector<Item>> menus;
	uint64_t next_id = 100;
	int created = 0;
	int freed = 0;

	MemoryMenu() {
		for (uint64_t id = 1; id <= 5; id++) {
			menus[id];
		}
	}
	bool has_system_menu(SystemMenus p_id) const override { return p_id == DOCK_MENU_ID || p_id == HELP_MENU_ID; }
	RID get_system_menu(SystemMenus p_id) const override { return RID::from_uint64(uint64_t(p_id)); }
	bool is_system_menu(const RID &p_rid) const override { return p_rid.get_id() >= 1 && p_rid.get_id() <= 5; }
	RID create_menu() override {
		created++;
		menus[next_id];
		return RID::from_uint64(next_id++);
	}
	bool has_menu(const RID &p_rid) const override { return menus.count(p_rid.get_id()) > 0; }
	void free_menu(const RID &p_rid) override {
		freed++;
		menus.erase(p_rid.get_id());
	}
	int add_item(const RID &p_rid, const String &p_label, const Callable &, const Callable &, const Variant &, Key, int) override {
		auto it = menus.find(p_rid.get_id());
		if (it == menus.end()) {
			return -1;
		}
		it->second.push_back({ p_label.utf8().get_data(), 0, Ref<Texture2D>() });
		return int(it->second.size()) - 1;
	}
	int add_icon_check_item(const RID &p_rid, const Ref<Texture2D> &p_icon, const String &p_label, const Callable &, const Callable &, const Variant &, Key, int) override {
		auto it = menus.find(p_rid.get_id());
		if (it == menus.end()) {
			return -1;
		}
		it->second.push_back({ p_label.utf8().get_data(), 0, p_icon });
		return int(it->second.size()) - 1;
	}
	Ref<Texture2D> get_item_icon(const RID &p_rid, int p_idx) const override {
		auto it = menus.find(p_rid.get_id());
		return it == menus.end() || p_idx < 0 || p_idx >= int(it->second.size()) ? Ref<Texture2D>() : it->second[p_idx].icon;
	}
	void set_item_icon(const RID &p_rid, int p_idx, const Ref<Texture2D> &p_icon) override {
		auto it = menus.find(p_rid.get_id());
		if (it != menus.end() && p_idx >= 0 && p_idx < int(it->second.size())) {
			it->second[p_idx].icon = p_icon;
		}
	}
	int add_submenu_item(const RID &p_rid, const String &p_label, const RID &p_submenu, const Variant &, int) override {
		auto it = menus.find(p_rid.get_id());
		if (it == menus.end()) {
			return -1;
		}
		it->second.push_back({ p_label.utf8().get_data(), p_submenu.get_id(), Ref<Texture2D>() });
		return int(it->second.size()) - 1;
	}
	RID get_item_submenu(const RID &p_rid, int p_idx) const override {
		auto it = menus.find(p_rid.get_id());
		if (it == menus.end() || p_idx < 0 || p_idx >= int(it->second.size())) {
			return RID();
		}
		return RID::from_uint64(it->second[p_idx].submenu);
	}
	int get_item_count(const RID &p_rid) const override {
		auto it = menus.find(p_rid.get_id());
		return it == menus.end() ? 0 : int(it->second.size());
	}
	void clear(const RID &p_rid) override {
		auto it = menus.find(p_rid.get_id());
		if (it != menus.end()) {
			it->second.clear();
		}
	}
	void set_popup_open_callback(const RID &, const Callable &p_callback) override { open_callback = p_callback; }
	void set_popup_close_callback(const RID &, const Callable &p_callback) override { close_callback = p_callback; }
	Callable open_callback, close_callback;
};

class GlobalMenuTest : public ::testing::Test {
protected:
	DisplayServer *server = nullptr;
	MemoryMenu *menu = nullptr;

	void SetUp() override {
		server = memnew(DisplayServerHeadless);
		menu = memnew(MemoryMenu); // replaces the headless server's plain one
	}
	void TearDown() override {
		memdelete(menu);
		memdelete(server);
	}
};

TEST_F(GlobalMenuTest, NamesMakeOneMenuEachAndSystemRootsNone) {
	menu->menus[1].push_back({ "Quit", 0, Ref<Texture2D>() });
	EXPECT_EQ(server->global_menu_get_item_count("_main"), 1);
	EXPECT_EQ(menu->created, 0);

	EXPECT_EQ(server->global_menu_add_item("Tools", "One"), 0);
	EXPECT_EQ(server->global_menu_add_item("Tools", "Two"), 1);
	EXPECT_EQ(menu->created, 1);
	EXPECT_EQ(server->global_menu_get_item_count("Tools"), 2);

	// Names are case-sensitive: "_Main" is an ordinary menu.
	EXPECT_EQ(server->global_menu_add_item("_Main", "x"), 0);
	EXPECT_EQ(menu->created, 2);
}

TEST_F(GlobalMenuTest, IconsPassThroughToTheMenuServer) {
	Ref<Texture2D> first, second;
	first.instantiate();
	second.instantiate();
	EXPECT_EQ(server->global_menu_add_icon_check_item("Tools", first, "Grid"), 0);
	EXPECT_EQ(server->global_menu_get_item_icon("Tools", 0), first);
	server->global_menu_set_item_icon("Tools", 0, second);
	EXPECT_EQ(server->global_menu_get_item_icon("Tools", 0), second);
	EXPECT_TRUE(server->global_menu_get_item_icon("Tools", 1).is_null());
	// The menu server's base answers the rest.
	ErrorCapture capture;
	EXPECT_EQ(server->global_menu_add_icon_item("Tools", first, "Snap"), -1);
	EXPECT_TRUE(capture.contains("Global menus are not supported on this platform."));
}

TEST_F(GlobalMenuTest, GettersOnUnknownNamesMakeNothing) {
	EXPECT_EQ(server->global_menu_get_item_count("Tools"), 0);
	EXPECT_EQ(server->global_menu_get_item_count("Tools"), 0);
	EXPECT_EQ(server->global_menu_get_item_submenu("Tools", 0), String());
	EXPECT_EQ(menu->created, 0);
}

TEST_F(GlobalMenuTest, ClearFreesAnOrdinaryMenuAndOnlyEmptiesASystemOne) {
	server->global_menu_add_item("Tools", "One");
	server->global_menu_add_item("Tools", "Two");
	server->global_menu_clear("Tools");
	EXPECT_EQ(menu->freed, 1);
	EXPECT_EQ(server->global_menu_add_item("Tools", "Again"), 0); // a new, empty menu
	EXPECT_EQ(menu->created, 2);

	menu->menus[4].push_back({ "About", 0, Ref<Texture2D>() });
	server->global_menu_clear("_help");
	EXPECT_EQ(menu->freed, 1);
	EXPECT_TRUE(menu->menus[4].empty());
}

TEST_F(GlobalMenuTest, SubmenusAreMadeFirstAndFoundByName) {
	EXPECT_EQ(server->global_menu_add_submenu_item("Bar", "Sub", "Foo"), 0);
	// "Foo" got the first menu, "Bar" the second.
	ASSERT_EQ(menu->menus.count(100), 1u);
	ASSERT_EQ(menu->menus.count(101), 1u);
	EXPECT_EQ(menu->menus[101][0].submenu, 100u);
	EXPECT_EQ(server->global_menu_get_item_submenu("Bar", 0), "Foo");
	server->global_menu_add_item("Bar", "Plain");
	EXPECT_EQ(server->global_menu_get_item_submenu("Bar", 1), String());
}

TEST_F(GlobalMenuTest, PopupCallbacksAndSystemRoots) {
	Object *target = memnew(Object);
	const Callable open(target, "open");
	const Callable close(target, "close");
	server->global_menu_set_popup_callbacks("Tools", open, close);
	EXPECT_EQ(menu->open_callback, open);
	EXPECT_EQ(menu->close_callback, close);
	memdelete(target);

	const Dictionary roots = server->global_menu_get_system_menu_roots();
	ASSERT_EQ(roots.size(), 2);
	EXPECT_EQ(String(roots.keys()[0]), "_dock");
	EXPECT_EQ(String(roots["_dock"]), "@Dock");
	EXPECT_EQ(String(roots.keys()[1]), "_help");
	EXPECT_EQ(String(roots["_help"]), "Help");
}

// The plain menu server answers the empty RID for every name: nothing may be
// remembered for it, and no name may be matched through it.
TEST(GlobalMenu, PlainMenuServerStoresAndMatchesNoEmptyMenu) {
	DisplayServer *server = memnew(DisplayServerHeadless);
	{
		ErrorCapture capture;
		EXPECT_EQ(server->global_menu_add_item("A", "x"), -1);
		EXPECT_EQ(server->global_menu_add_item("B", "y"), -1);
		EXPECT_EQ(server->global_menu_get_item_submenu("B", 0), String());
		EXPECT_TRUE(capture.contains("Global menus are not supported on this platform."));
	}
	memdelete(server);
}

TEST(GlobalMenu, WithoutAMenuServerEveryOperationReports) {
	DisplayServer *server = memnew(DisplayServerHeadless);
	NativeMenu *extra = memnew(NativeMenu);
	memdelete(extra); // clears the singleton, as a script freeing one would
	ASSERT_EQ(NativeMenu::get_singleton(), nullptr);
	ErrorCapture capture;
	EXPECT_EQ(server->global_menu_add_item("Tools", "x"), -1);
	EXPECT_EQ(server->global_menu_get_item_text("Tools", 0), String());
	EXPECT_EQ(server->global_menu_get_item_count("Tools"), 0);
	EXPECT_TRUE(server->global_menu_get_system_menu_roots().is_empty());
	server->global_menu_clear("Tools");
	EXPECT_EQ(capture.count_reports(), 5u);
	EXPECT_TRUE(capture.contains("Parameter \"nmenu\" is null."));
	memdelete(server); // its own menu server is still deleted once
}

} // namespace
