#include "platform/windows/native_menu_windows.h"

#include "core/io/image.h"
#include "platform/windows/w32/w32_menu.h"
#include "scene/resources/image_texture.h"
#include "tests/support/call_recorder.h"
#include "tests/support/expected_leak.h"
#include "tests/support/test_os.h"
#include "tests/support/texture_server_fake.h"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>

namespace {

class NativeMenuWindowsTest : public ::testing::Test {
protected:
	NativeMenuWindows *menus = nullptr;

	void SetUp() override { menus = memnew(NativeMenuWindows); }
	void TearDown() override { memdelete(menus); }

	// A menu holding the labels, in order.
	RID menu_with(std::initializer_list<const char *> p_labels) {
		const RID rid = menus->create_menu();
		for (const char *label : p_labels) {
			menus->add_item(rid, label);
		}
		return rid;
	}

	// The native item's flags, read the way the system shows them.
	static MENUITEMINFOW native_item(HMENU p_menu, int p_idx) {
		MENUITEMINFOW info = {};
		info.cbSize = sizeof(info);
		info.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_SUBMENU | MIIM_BITMAP;
		EXPECT_TRUE(GetMenuItemInfoW(p_menu, UINT(p_idx), TRUE, &info));
		return info;
	}
};

TEST_F(NativeMenuWindowsTest, AMenuHoldsItemsInTheOrderTheyWereInserted) {
	const RID rid = menu_with({ "Open", "Save" });
	EXPECT_TRUE(menus->has_menu(rid));
	EXPECT_EQ(menus->get_item_count(rid), 2);
	EXPECT_EQ(menus->get_item_text(rid, 0), "Open");
	EXPECT_EQ(menus->get_item_text(rid, 1), "Save");
	EXPECT_TRUE(menus->has_feature(NativeMenu::FEATURE_POPUP_MENU));
	EXPECT_FALSE(menus->has_feature(NativeMenu::FEATURE_OPEN_CLOSE_CALLBACK));
	EXPECT_FALSE(menus->has_feature(NativeMenu::FEATURE_GLOBAL_MENU));
	menus->free_menu(rid);
	EXPECT_FALSE(menus->has_menu(rid));
}

TEST_F(NativeMenuWindowsTest, InsertionPositionsAreClampedAndReturned) {
	struct Case {
		int index;
		int expected;
	};
	// On a three-item menu: -1 appends, other negatives insert first, past
	// the end appends.
	for (const Case c : { Case{ -1, 3 }, Case{ -5, 0 }, Case{ 100, 3 }, Case{ 1, 1 }, Case{ 3, 3 } }) {
		const RID rid = menu_with({ "a", "b", "c" });
		EXPECT_EQ(menus->add_item(rid, "new", Callable(), Callable(), Variant(), KEY_NONE, c.index), c.expected) << c.index;
		EXPECT_EQ(menus->get_item_text(rid, c.expected), "new") << c.index;
		EXPECT_EQ(menus->get_item_count(rid), 4);
		menus->free_menu(rid);
	}
	const RID empty = menus->create_menu();
	EXPECT_EQ(menus->add_separator(empty), 0);
	EXPECT_EQ(menus->get_item_text(empty, 0), "");
	menus->free_menu(empty);
}

TEST_F(NativeMenuWindowsTest, CheckStateFollowsSetItemCheckedOnly) {
	const RID rid = menus->create_menu();
	menus->add_item(rid, "plain");
	menus->add_check_item(rid, "check");
	menus->add_radio_check_item(rid, "radio");
	for (int i = 0; i < 3; i++) {
		EXPECT_FALSE(menus->is_item_checked(rid, i)) << i;
	}
	EXPECT_FALSE(menus->is_item_checkable(rid, 0));
	EXPECT_TRUE(menus->is_item_checkable(rid, 1));
	EXPECT_TRUE(menus->is_item_radio_checkable(rid, 2));
	EXPECT_FALSE(menus->is_item_checkable(rid, 2));

	// Even a plain item shows the mark once set.
	menus->popup(rid, Vector2i()); // Closes at once; tells the native handle.
	const HMENU handle = w32::last_popup().menu;
	EXPECT_EQ(native_item(handle, 2).fType & MFT_RADIOCHECK, UINT(MFT_RADIOCHECK));
	menus->set_item_checked(rid, 0, true);
	EXPECT_TRUE(menus->is_item_checked(rid, 0));
	EXPECT_EQ(native_item(handle, 0).fState & MFS_CHECKED, UINT(MFS_CHECKED));
	menus->set_item_checked(rid, 0, false);
	EXPECT_FALSE(menus->is_item_checked(rid, 0));

	// A radio item made checkable becomes a check box; a plain one made
	// radio-checkable is a radio item only.
	menus->set_item_checkable(rid, 2, true);
	EXPECT_TRUE(menus->is_item_checkable(rid, 2));
	EXPECT_EQ(native_item(handle, 2).fType & MFT_RADIOCHECK, 0u);
	EXPECT_FALSE(menus->is_item_radio_checkable(rid, 2));
	menus->set_item_radio_checkable(rid, 0, true);
	EXPECT_TRUE(menus->is_item_radio_checkable(rid, 0));
	EXPECT_FALSE(menus->is_item_checkable(rid, 0));

	menus->set_item_disabled(rid, 1, true);
	EXPECT_TRUE(menus->is_item_disabled(rid, 1));
	EXPECT_EQ(native_item(handle, 1).fState & MFS_DISABLED, UINT(MFS_DISABLED));
	menus->set_item_disabled(rid, 1, false);
	EXPECT_FALSE(menus->is_item_disabled(rid, 1));
	menus->free_menu(rid);
}

TEST_F(NativeMenuWindowsTest, MultistateItemsKeepWhateverStateTheyAreGiven) {
	const RID rid = menus->create_menu();
	EXPECT_EQ(menus->add_multistate_item(rid, "mode", 3, 1), 0);
	EXPECT_EQ(menus->get_item_max_states(rid, 0), 3);
	EXPECT_EQ(menus->get_item_state(rid, 0), 1);
	menus->set_item_state(rid, 0, 7);
	EXPECT_EQ(menus->get_item_state(rid, 0), 7);
	menus->set_item_max_states(rid, 0, 5);
	EXPECT_EQ(menus->get_item_max_states(rid, 0), 5);
	EXPECT_EQ(menus->get_item_state(rid, 0), 7);
	menus->free_menu(rid);
}

TEST_F(NativeMenuWindowsTest, SearchesFindTheFirstMatchByExactTextOrSameTypedTag) {
	const RID rid = menus->create_menu();
	menus->add_item(rid, "Same", Callable(), Callable(), 1.0);
	menus->add_item(rid, "Same", Callable(), Callable(), NAN);
	menus->add_item(rid, "same", Callable(), Callable(), 1);
	EXPECT_EQ(menus->find_item_index_with_text(rid, "Same"), 0);
	EXPECT_EQ(menus->find_item_index_with_text(rid, "same"), 2);
	EXPECT_EQ(menus->find_item_index_with_text(rid, "none"), -1);
	EXPECT_EQ(menus->find_item_index_with_tag(rid, 1), 2);
	EXPECT_EQ(menus->find_item_index_with_tag(rid, 1.0), 0);
	EXPECT_EQ(menus->find_item_index_with_tag(rid, NAN), 1);
	EXPECT_EQ(menus->get_item_tag(rid, 2), Variant(1));
	menus->set_item_text(rid, 2, "renamed");
	EXPECT_EQ(menus->get_item_text(rid, 2), "renamed");
	EXPECT_EQ(menus->get_item_tag(rid, 2), Variant(1));
	const RID empty = menus->create_menu();
	EXPECT_EQ(menus->find_item_index_with_text(empty, ""), -1);
	menus->free_menu(empty);
	menus->free_menu(rid);
}

TEST_F(NativeMenuWindowsTest, SubmenusAreDetachedNotDestroyed) {
	const RID parent = menus->create_menu();
	const RID child = menu_with({ "inner" });
	EXPECT_EQ(menus->add_submenu_item(parent, "More", child), 0);
	menus->add_item(parent, "plain");
	EXPECT_EQ(menus->get_item_submenu(parent, 0), child);
	EXPECT_EQ(menus->get_item_submenu(parent, 1), RID());
	EXPECT_EQ(menus->find_item_index_with_submenu(parent, child), 0);

	// Detaching keeps the submenu's RID.
	menus->set_item_submenu(parent, 0, RID());
	EXPECT_EQ(menus->get_item_submenu(parent, 0), RID());
	EXPECT_TRUE(menus->has_menu(child));
	menus->set_item_submenu(parent, 0, child);
	EXPECT_EQ(menus->get_item_submenu(parent, 0), child);

	// Freeing the parent leaves the submenu usable.
	menus->free_menu(parent);
	EXPECT_TRUE(menus->has_menu(child));
	EXPECT_EQ(menus->get_item_text(child, 0), "inner");
	EXPECT_EQ(menus->add_item(child, "after"), 1);
	menus->free_menu(child);
}

TEST_F(NativeMenuWindowsTest, RefusedCallsReportAndChangeNothing) {
	const RID rid = menu_with({ "only" });
	struct Case {
		std::function<void()> call;
		const char *report;
	};
	const std::vector<Case> cases = {
		{ [&] { EXPECT_FALSE(menus->is_item_checked(rid, -1)); }, "Condition \"p_idx < 0\" is true. Returning: false" },
		{ [&] { EXPECT_FALSE(menus->is_item_checked(rid, 1)); }, "Condition \"p_idx >= count\" is true. Returning: false" },
		{ [&] { EXPECT_EQ(menus->get_item_state(rid, 5), -1); }, "Condition \"p_idx >= count\" is true. Returning: -1" },
		{ [&] { EXPECT_EQ(menus->get_item_text(rid, 1), String()); }, "Condition \"p_idx >= count\" is true. Returning: String()" },
		{ [&] { EXPECT_EQ(menus->get_item_submenu(rid, -2), RID()); }, "Condition \"p_idx < 0\" is true. Returning: RID()" },
		{ [&] { menus->set_item_text(rid, 1, "x"); }, "Condition \"p_idx >= count\" is true." },
		{ [&] { menus->remove_item(rid, -1); }, "Condition \"p_idx < 0\" is true." },
		{ [&] { EXPECT_EQ(menus->add_item(RID(), "x"), -1); }, "Parameter \"md\" is null." },
		{ [&] { EXPECT_EQ(menus->get_item_count(RID()), 0); }, "Parameter \"md\" is null." },
		{ [&] { EXPECT_EQ(menus->add_submenu_item(rid, "x", RID()), -1); }, "Parameter \"md_sub\" is null." },
		{ [&] { EXPECT_EQ(menus->add_submenu_item(rid, "x", rid), -1); }, "Can't set submenu to self!" },
		{ [&] { menus->set_item_submenu(rid, 0, rid); }, "Can't set submenu to self!" },
		{ [&] { menus->set_item_submenu(rid, 0, RID::from_uint64(0xBAD0000001ull)); }, "Parameter \"md_sub\" is null." },
	};
	for (const Case &c : cases) {
		ErrorCapture capture;
		c.call();
		EXPECT_TRUE(capture.contains(c.report)) << c.report;
	}
	EXPECT_EQ(menus->get_item_count(rid), 1);
	EXPECT_EQ(menus->get_item_text(rid, 0), "only");
	EXPECT_EQ(menus->get_item_submenu(rid, 0), RID());

	// Freeing what is not a menu is silent.
	{
		ErrorCapture capture;
		menus->free_menu(RID());
		EXPECT_EQ(capture.count_reports(), 0u);
	}
	menus->free_menu(rid);
}

TEST_F(NativeMenuWindowsTest, PopupsRunTheCloseCallbackAndActivationCallsTheItemsCallback) {
	std::shared_ptr<CallRecord> closed = std::make_shared<CallRecord>();
	std::shared_ptr<CallRecord> chosen = std::make_shared<CallRecord>();
	const RID rid = menus->create_menu();
	menus->add_check_item(rid, "check", call_recorder(chosen), Callable(), "tag");
	menus->add_multistate_item(rid, "multi", 3, 0, call_recorder(chosen));
	menus->set_popup_close_callback(rid, call_recorder(closed));

	// Nobody answers the popup here: it closes, and the close callback runs.
	menus->popup(rid, Vector2i(10, 20));
	const w32::PopupRecord shown = w32::last_popup();
	EXPECT_EQ(shown.flags, UINT(TPM_VERPOSANIMATION));
	EXPECT_EQ(shown.x, 10);
	EXPECT_EQ(shown.y, 20);
	EXPECT_EQ(closed->calls.size(), 1u);
	EXPECT_TRUE(closed->calls[0].empty());
	menus->set_interface_direction(rid, true);
	menus->popup(rid, Vector2i());
	EXPECT_EQ(w32::last_popup().flags, 0x9000u);
	EXPECT_EQ(closed->calls.size(), 2u);

	// A choice calls the item's callback with its tag only; states stay.
	menus->_menu_activate(shown.menu, 0);
	menus->_menu_activate(shown.menu, 1);
	ASSERT_EQ(chosen->calls.size(), 2u);
	EXPECT_EQ(chosen->calls[0], std::vector<Variant>{ Variant("tag") });
	EXPECT_EQ(chosen->calls[1], std::vector<Variant>{ Variant() });
	EXPECT_FALSE(menus->is_item_checked(rid, 0));
	EXPECT_EQ(menus->get_item_state(rid, 1), 0);

	// Positions past the items and unknown menus are ignored silently.
	{
		ErrorCapture capture;
		menus->_menu_activate(shown.menu, 2);
		menus->_menu_activate(shown.menu, -1);
		menus->_menu_activate(reinterpret_cast<HMENU>(intptr_t(0x1234)), 0);
		EXPECT_EQ(capture.count_reports(), 0u);
	}
	EXPECT_EQ(chosen->calls.size(), 2u);

	// A failing callback is reported and nothing else happens.
	chosen->fail = true;
	{
		ErrorCapture capture;
		menus->_menu_activate(shown.menu, 0);
		EXPECT_TRUE(capture.contains("Failed to execute menu callback:"));
	}
	closed->fail = true;
	{
		ErrorCapture capture;
		menus->popup(rid, Vector2i());
		EXPECT_TRUE(capture.contains("Failed to execute popup close callback:"));
	}
	menus->free_menu(rid);
	ErrorCapture capture;
	menus->_menu_activate(shown.menu, 0);
	EXPECT_EQ(capture.count_reports(), 0u);
	EXPECT_EQ(chosen->calls.size(), 3u);
}

TEST_F(NativeMenuWindowsTest, MenusLeftAtTheEndAreReportedAsLeaks) {
	ExpectedLeak leak;
	NativeMenuWindows *other = memnew(NativeMenuWindows);
	other->create_menu();
	other->create_menu();
	ErrorCapture capture;
	memdelete(other);
	EXPECT_TRUE(capture.contains("2 RID allocations of type 'PN17NativeMenuWindows8MenuDataE' were leaked at exit."));
}

TEST_F(NativeMenuWindowsTest, SizeIsZeroOffScreenAndIconsAreCopies) {
	TextureServerFake rs; // Textures are made through the rendering server.
	const RID rid = menu_with({ "a", "b" });
	EXPECT_EQ(menus->get_size(rid), Vector2());

	Ref<Image> image = Image::create_empty(2, 1, false, Image::FORMAT_RGB8);
	image->set_pixel(0, 0, Color(1, 0, 0, 1));
	image->set_pixel(1, 0, Color(0, 0, 1, 1));
	Ref<ImageTexture> texture = ImageTexture::create_from_image(image);
	EXPECT_EQ(menus->add_icon_item(rid, texture, "icon"), 2);
	const Ref<Texture2D> first = menus->get_item_icon(rid, 2);
	const Ref<Texture2D> second = menus->get_item_icon(rid, 2);
	ASSERT_TRUE(first.is_valid());
	EXPECT_NE(first.ptr(), second.ptr());
	EXPECT_NE(first.ptr(), texture.ptr());
	// The item holds an RGBA8 copy; the texture's own image is untouched.
	EXPECT_EQ(first->get_image()->get_format(), Image::FORMAT_RGBA8);
	EXPECT_EQ(first->get_image()->get_pixel(1, 0), Color(0, 0, 1, 1));
	EXPECT_EQ(image->get_format(), Image::FORMAT_RGB8);

	// Removing the icon leaves the item without one.
	menus->set_item_icon(rid, 2, Ref<Texture2D>());
	{
		ErrorCapture capture;
		EXPECT_TRUE(menus->get_item_icon(rid, 2).is_null());
	}
	menus->remove_item(rid, 2);
	EXPECT_EQ(menus->get_item_count(rid), 2);
	menus->clear(rid);
	EXPECT_EQ(menus->get_item_count(rid), 0);
	menus->free_menu(rid);
}

} // namespace
