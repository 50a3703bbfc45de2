// The server through which the engine reaches the operating system's own
// menus: the global menu bar, the fixed system menus and native popups.
// Menus are RIDs issued by the implementation (the empty RID names no menu);
// items are zero-based positions within one menu.
//
// This base is complete on its own: nearly every operation reports "Global
// menus are not supported on this platform." as a warning on every call and
// answers the neutral value (empty RID, -1 for indices and add results,
// false, empty String/Callable, nil Variant, 0 for counts and sizes). The two
// capability queries answer false silently; get_system_menu_name and
// find_item_index_with_submenu work for any implementation.
//
// Every constructor makes its object the singleton; every destructor clears
// it, even when a later instance took its place, so users of the singleton
// must check it for null. No state, no lock.
#pragma once

#include "core/math/vector2.h"
#include "core/math/vector2i.h"
#include "core/object/object.h"
#include "core/os/keyboard.h"
#include "core/templates/rid.h"
#include "core/variant/callable.h"

// Menu icons are textures of the scene layer; this server only passes them on.
class Texture2D;

class NativeMenu : public Object {
	VXCLASS(NativeMenu, Object)

	static NativeMenu *singleton;

protected:
	static void _bind_methods();

public:
	enum Feature {
		FEATURE_GLOBAL_MENU,
		FEATURE_POPUP_MENU,
		FEATURE_OPEN_CLOSE_CALLBACK,
		FEATURE_HOVER_CALLBACK,
		FEATURE_KEY_CALLBACK,
	};

	enum SystemMenus {
		INVALID_MENU_ID,
		MAIN_MENU_ID,
		APPLICATION_MENU_ID,
		WINDOW_MENU_ID,
		HELP_MENU_ID,
		DOCK_MENU_ID,
	};

	static NativeMenu *get_singleton() { return singleton; }

	virtual bool has_feature(Feature p_feature) const { return false; }

	virtual bool has_system_menu(SystemMenus p_menu_id) const { return false; }
	virtual RID get_system_menu(SystemMenus p_menu_id) const;
	// "Invalid" for 0 and for every value outside the enum.
	virtual String get_system_menu_name(SystemMenus p_menu_id) const;
	virtual String get_system_menu_text(SystemMenus p_menu_id) const;
	virtual void set_system_menu_text(SystemMenus p_menu_id, const String &p_name);

	virtual RID create_menu();
	virtual bool has_menu(const RID &p_rid) const;
	virtual void free_menu(const RID &p_rid);

	virtual Vector2 get_size(const RID &p_rid) const;
	virtual void popup(const RID &p_rid, const Vector2i &p_position);

	virtual void set_interface_direction(const RID &p_rid, bool p_is_rtl);
	virtual void set_popup_open_callback(const RID &p_rid, const Callable &p_callback);
	virtual Callable get_popup_open_callback(const RID &p_rid) const;
	virtual void set_popup_close_callback(const RID &p_rid, const Callable &p_callback);
	virtual Callable get_popup_close_callback(const RID &p_rid) const;
	virtual void set_minimum_width(const RID &p_rid, float p_width);
	virtual float get_minimum_width(const RID &p_rid) const;

	virtual bool is_opened(const RID &p_rid) const;

	// The add operations insert at p_index (-1 appends) and answer the new
	// item's index, or -1 when nothing was added.
	virtual int add_submenu_item(const RID &p_rid, const String &p_label, const RID &p_submenu_rid, const Variant &p_tag = Variant(), int p_index = -1);
	virtual int add_item(const RID &p_rid, const String &p_label, const Callable &p_callback = Callable(), const Callable &p_key_callback = Callable(), const Variant &p_tag = Variant(), Key p_accel = KEY_NONE, int p_index = -1);
	virtual int add_check_item(const RID &p_rid, const String &p_label, const Callable &p_callback = Callable(), const Callable &p_key_callback = Callable(), const Variant &p_tag = Variant(), Key p_accel = KEY_NONE, int p_index = -1);
	virtual int add_icon_item(const RID &p_rid, const Ref<Texture2D> &p_icon, const String &p_label, const Callable &p_callback = Callable(), const Callable &p_key_callback = Callable(), const Variant &p_tag = Variant(), Key p_accel = KEY_NONE, int p_index = -1);
	virtual int add_icon_check_item(const RID &p_rid, const Ref<Texture2D> &p_icon, const String &p_label, const Callable &p_callback = Callable(), const Callable &p_key_callback = Callable(), const Variant &p_tag = Variant(), Key p_accel = KEY_NONE, int p_index = -1);
	virtual int add_radio_check_item(const RID &p_rid, const String &p_label, const Callable &p_callback = Callable(), const Callable &p_key_callback = Callable(), const Variant &p_tag = Variant(), Key p_accel = KEY_NONE, int p_index = -1);
	virtual int add_icon_radio_check_item(const RID &p_rid, const Ref<Texture2D> &p_icon, const String &p_label, const Callable &p_callback = Callable(), const Callable &p_key_callback = Callable(), const Variant &p_tag = Variant(), Key p_accel = KEY_NONE, int p_index = -1);
	virtual int add_multistate_item(const RID &p_rid, const String &p_label, int p_max_states, int p_default_state, const Callable &p_callback = Callable(), const Callable &p_key_callback = Callable(), const Variant &p_tag = Variant(), Key p_accel = KEY_NONE, int p_index = -1);
	virtual int add_separator(const RID &p_rid, int p_index = -1);

	virtual int find_item_index_with_text(const RID &p_rid, const String &p_text) const;
	virtual int find_item_index_with_tag(const RID &p_rid, const Variant &p_tag) const;
	// First item of p_rid whose submenu is p_submenu_rid, or -1; built on
	// has_menu, get_item_count and get_item_submenu.
	virtual int find_item_index_with_submenu(const RID &p_rid, const RID &p_submenu_rid) const;

	virtual bool is_item_checked(const RID &p_rid, int p_idx) const;
	virtual bool is_item_checkable(const RID &p_rid, int p_idx) const;
	virtual bool is_item_radio_checkable(const RID &p_rid, int p_idx) const;
	virtual Callable get_item_callback(const RID &p_rid, int p_idx) const;
	virtual Callable get_item_key_callback(const RID &p_rid, int p_idx) const;
	virtual Variant get_item_tag(const RID &p_rid, int p_idx) const;
	virtual String get_item_text(const RID &p_rid, int p_idx) const;
	virtual RID get_item_submenu(const RID &p_rid, int p_idx) const;
	virtual Key get_item_accelerator(const RID &p_rid, int p_idx) const;
	virtual bool is_item_disabled(const RID &p_rid, int p_idx) const;
	virtual bool is_item_hidden(const RID &p_rid, int p_idx) const;
	virtual String get_item_tooltip(const RID &p_rid, int p_idx) const;
	virtual int get_item_state(const RID &p_rid, int p_idx) const;
	virtual int get_item_max_states(const RID &p_rid, int p_idx) const;
	virtual Ref<Texture2D> get_item_icon(const RID &p_rid, int p_idx) const;
	virtual int get_item_indentation_level(const RID &p_rid, int p_idx) const;

	virtual void set_item_checked(const RID &p_rid, int p_idx, bool p_checked);
	virtual void set_item_checkable(const RID &p_rid, int p_idx, bool p_checkable);
	virtual void set_item_radio_checkable(const RID &p_rid, int p_idx, bool p_checkable);
	virtual void set_item_callback(const RID &p_rid, int p_idx, const Callable &p_callback);
	virtual void set_item_key_callback(const RID &p_rid, int p_idx, const Callable &p_key_callback);
	virtual void set_item_hover_callbacks(const RID &p_rid, int p_idx, const Callable &p_callback);
	virtual void set_item_tag(const RID &p_rid, int p_idx, const Variant &p_tag);
	virtual void set_item_text(const RID &p_rid, int p_idx, const String &p_text);
	virtual void set_item_submenu(const RID &p_rid, int p_idx, const RID &p_submenu_rid);
	virtual void set_item_accelerator(const RID &p_rid, int p_idx, Key p_keycode);
	virtual void set_item_disabled(const RID &p_rid, int p_idx, bool p_disabled);
	virtual void set_item_hidden(const RID &p_rid, int p_idx, bool p_hidden);
	virtual void set_item_tooltip(const RID &p_rid, int p_idx, const String &p_tooltip);
	virtual void set_item_state(const RID &p_rid, int p_idx, int p_state);
	virtual void set_item_max_states(const RID &p_rid, int p_idx, int p_max_states);
	virtual void set_item_icon(const RID &p_rid, int p_idx, const Ref<Texture2D> &p_icon);
	virtual void set_item_indentation_level(const RID &p_rid, int p_idx, int p_level);

	virtual int get_item_count(const RID &p_rid) const;
	virtual bool is_system_menu(const RID &p_rid) const;

	virtual void remove_item(const RID &p_rid, int p_idx);
	virtual void clear(const RID &p_rid);

	NativeMenu();
	~NativeMenu() override;
};

VARIANT_ENUM_CAST(NativeMenu::Feature)
VARIANT_ENUM_CAST(NativeMenu::SystemMenus)
