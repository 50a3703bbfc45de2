// Popup menus of the Windows platform: each menu is a native popup menu
// (HMENU) named by a RID, its items named by their position. Windows offers
// popups only here: no global menu bar or system menus, no open, hover or
// key callbacks, accelerators, tooltips, hidden items or indentation.
//
// Items are known to the native menu only: no item list is kept on this
// side. Each item carries a MenuItemEntry in its application-data word
// (callback, tag, check kind and state, icon), owned by the item and freed
// when it is removed. `checked` is the truth for is_item_checked; the
// native check mark follows it only through set_item_checked.
//
// Choosing an item reaches the owner window as WM_MENUCOMMAND; the display
// server's window procedure hands it to _menu_activate, which calls the
// item's callback with its tag and changes nothing else.
//
// Main thread only; nothing here takes a lock.
#pragma once

#include "core/io/image.h"
#include "core/templates/hash_map.h"
#include "core/templates/rid_owner.h"
#include "platform/windows/w32/w32_menu.h"
#include "servers/display/native_menu.h"

class NativeMenuWindows : public NativeMenu {
	VXCLASS(NativeMenuWindows, NativeMenu)

	enum ItemCheckKind {
		CHECK_NONE,
		CHECK_BOX,
		CHECK_RADIO,
	};

	struct MenuData {
		HMENU menu = nullptr;
		Callable close_callback;
		bool is_rtl = false;
	};

	struct MenuItemEntry {
		Callable callback;
		Variant tag;
		int32_t check_kind = CHECK_NONE;
		bool checked = false;
		int32_t max_states = 0;
		int32_t state = 0;
		Ref<Image> icon_image;
		HBITMAP icon_bitmap = nullptr;
	};

	mutable RID_Alloc<MenuData *, false> menu_owner;
	HashMap<HMENU, RID> menu_by_handle;

	MenuData *_get_menu(const RID &p_rid) const;
	// Reads an item's fields named by p_mask (by position).
	static bool _read_item(HMENU p_menu, int p_idx, UINT p_mask, MENUITEMINFOW &r_info);
	static bool _write_item(HMENU p_menu, int p_idx, const MENUITEMINFOW &p_info);
	static MenuItemEntry *_entry(const MENUITEMINFOW &p_info) { return reinterpret_cast<MenuItemEntry *>(p_info.dwItemData); }
	// The label in two reads; false when either fails.
	static bool _read_label(HMENU p_menu, int p_idx, String &r_label);
	static void _prepare_icon(MenuItemEntry &r_entry, const Ref<Texture2D> &p_icon);
	static HBITMAP _make_icon_bitmap(const Ref<Image> &p_image);
	static MenuItemEntry *_new_entry(const Callable &p_callback, const Variant &p_tag, int32_t p_check_kind);
	int _insert(MenuData *p_md, int p_index, MenuItemEntry *p_entry, const String *p_label, UINT p_mask, UINT p_type, HMENU p_submenu);
	int _add_plain(MenuData *p_md, const String &p_label, const Callable &p_callback, const Variant &p_tag, int p_index, int32_t p_check_kind);
	int _add_icon(MenuData *p_md, const Ref<Texture2D> &p_icon, const String &p_label, const Callable &p_callback, const Variant &p_tag, int p_index, int32_t p_check_kind);
	void _remove_at(HMENU p_menu, int p_idx);
	static void _set_check_kind(HMENU p_menu, int p_idx, MENUITEMINFOW &r_info, int32_t p_kind);

public:
	bool has_feature(Feature p_feature) const override { return p_feature == FEATURE_POPUP_MENU; }
	bool has_system_menu(SystemMenus p_menu_id) const override { return false; }
	RID get_system_menu(SystemMenus p_menu_id) const override { return RID(); }

	RID create_menu() override;
	bool has_menu(const RID &p_rid) const override;
	void free_menu(const RID &p_rid) override;

	// (0, 0) while the menu is not on screen.
	Vector2 get_size(const RID &p_rid) const override;
	// Modal until the menu closes; the close callback runs afterwards.
	void popup(const RID &p_rid, const Vector2i &p_position) override;

	void set_interface_direction(const RID &p_rid, bool p_is_rtl) override;
	void set_popup_open_callback(const RID &p_rid, const Callable &p_callback) override {}
	Callable get_popup_open_callback(const RID &p_rid) const override { return Callable(); }
	void set_popup_close_callback(const RID &p_rid, const Callable &p_callback) override;
	Callable get_popup_close_callback(const RID &p_rid) const override;
	void set_minimum_width(const RID &p_rid, float p_width) override {}
	float get_minimum_width(const RID &p_rid) const override { return 0.0f; }
	bool is_opened(const RID &p_rid) const override { return false; }

	int add_submenu_item(const RID &p_rid, const String &p_label, const RID &p_submenu_rid, const Variant &p_tag = Variant(), int p_index = -1) override;
	int add_item(const RID &p_rid, const String &p_label, const Callable &p_callback = Callable(), const Callable &p_key_callback = Callable(), const Variant &p_tag = Variant(), Key p_accel = KEY_NONE, int p_index = -1) override;
	int add_check_item(const RID &p_rid, const String &p_label, const Callable &p_callback = Callable(), const Callable &p_key_callback = Callable(), const Variant &p_tag = Variant(), Key p_accel = KEY_NONE, int p_index = -1) override;
	int add_icon_item(const RID &p_rid, const Ref<Texture2D> &p_icon, const String &p_label, const Callable &p_callback = Callable(), const Callable &p_key_callback = Callable(), const Variant &p_tag = Variant(), Key p_accel = KEY_NONE, int p_index = -1) override;
	int add_icon_check_item(const RID &p_rid, const Ref<Texture2D> &p_icon, const String &p_label, const Callable &p_callback = Callable(), const Callable &p_key_callback = Callable(), const Variant &p_tag = Variant(), Key p_accel = KEY_NONE, int p_index = -1) override;
	int add_radio_check_item(const RID &p_rid, const String &p_label, const Callable &p_callback = Callable(), const Callable &p_key_callback = Callable(), const Variant &p_tag = Variant(), Key p_accel = KEY_NONE, int p_index = -1) override;
	int add_icon_radio_check_item(const RID &p_rid, const Ref<Texture2D> &p_icon, const String &p_label, const Callable &p_callback = Callable(), const Callable &p_key_callback = Callable(), const Variant &p_tag = Variant(), Key p_accel = KEY_NONE, int p_index = -1) override;
	int add_multistate_item(const RID &p_rid, const String &p_label, int p_max_states, int p_default_state, const Callable &p_callback = Callable(), const Callable &p_key_callback = Callable(), const Variant &p_tag = Variant(), Key p_accel = KEY_NONE, int p_index = -1) override;
	int add_separator(const RID &p_rid, int p_index = -1) override;

	int find_item_index_with_text(const RID &p_rid, const String &p_text) const override;
	int find_item_index_with_tag(const RID &p_rid, const Variant &p_tag) const override;

	bool is_item_checked(const RID &p_rid, int p_idx) const override;
	bool is_item_checkable(const RID &p_rid, int p_idx) const override;
	bool is_item_radio_checkable(const RID &p_rid, int p_idx) const override;
	Callable get_item_callback(const RID &p_rid, int p_idx) const override;
	Callable get_item_key_callback(const RID &p_rid, int p_idx) const override { return Callable(); }
	Variant get_item_tag(const RID &p_rid, int p_idx) const override;
	String get_item_text(const RID &p_rid, int p_idx) const override;
	RID get_item_submenu(const RID &p_rid, int p_idx) const override;
	Key get_item_accelerator(const RID &p_rid, int p_idx) const override { return KEY_NONE; }
	bool is_item_disabled(const RID &p_rid, int p_idx) const override;
	bool is_item_hidden(const RID &p_rid, int p_idx) const override { return false; }
	String get_item_tooltip(const RID &p_rid, int p_idx) const override { return String(); }
	int get_item_state(const RID &p_rid, int p_idx) const override;
	int get_item_max_states(const RID &p_rid, int p_idx) const override;
	// A new texture on each call, made from the item's RGBA8 copy.
	Ref<Texture2D> get_item_icon(const RID &p_rid, int p_idx) const override;
	int get_item_indentation_level(const RID &p_rid, int p_idx) const override { return 0; }

	void set_item_checked(const RID &p_rid, int p_idx, bool p_checked) override;
	void set_item_checkable(const RID &p_rid, int p_idx, bool p_checkable) override;
	void set_item_radio_checkable(const RID &p_rid, int p_idx, bool p_checkable) override;
	void set_item_callback(const RID &p_rid, int p_idx, const Callable &p_callback) override;
	void set_item_key_callback(const RID &p_rid, int p_idx, const Callable &p_key_callback) override {}
	void set_item_hover_callbacks(const RID &p_rid, int p_idx, const Callable &p_callback) override {}
	void set_item_tag(const RID &p_rid, int p_idx, const Variant &p_tag) override;
	void set_item_text(const RID &p_rid, int p_idx, const String &p_text) override;
	// The empty RID detaches the item's submenu (which keeps its RID).
	void set_item_submenu(const RID &p_rid, int p_idx, const RID &p_submenu_rid) override;
	void set_item_accelerator(const RID &p_rid, int p_idx, Key p_keycode) override {}
	void set_item_disabled(const RID &p_rid, int p_idx, bool p_disabled) override;
	void set_item_hidden(const RID &p_rid, int p_idx, bool p_hidden) override {}
	void set_item_tooltip(const RID &p_rid, int p_idx, const String &p_tooltip) override {}
	void set_item_state(const RID &p_rid, int p_idx, int p_state) override;
	void set_item_max_states(const RID &p_rid, int p_idx, int p_max_states) override;
	void set_item_icon(const RID &p_rid, int p_idx, const Ref<Texture2D> &p_icon) override;
	void set_item_indentation_level(const RID &p_rid, int p_idx, int p_level) override {}

	int get_item_count(const RID &p_rid) const override;
	bool is_system_menu(const RID &p_rid) const override { return false; }

	// Submenus attached to removed items are detached, never destroyed.
	void remove_item(const RID &p_rid, int p_idx) override;
	void clear(const RID &p_rid) override;

	// A chosen item (from WM_MENUCOMMAND); unknown menus and positions are
	// ignored silently.
	void _menu_activate(HMENU p_menu, int p_index);

	NativeMenuWindows();
	~NativeMenuWindows() override;
};
