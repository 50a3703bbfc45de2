// AccessibilityDriverUIA: the Windows accessibility driver. It owns every
// accessibility element the GUI makes (windows, controls, parts of controls,
// lines and runs of text), each named by an RID whose 64-bit value is also
// the element's node id in the window's accessibility tree.
//
// Per native window it keeps a root element, the adapter attached to the
// window and the set of elements changed since the window's last tree
// update. During an update pass (accessibility_update_if_active) the GUI's
// callback writes element properties; each element touched gets a pending
// node, and the adapter collects the pending nodes of its window into a tree
// update. Client requests come back through the adapter's action callback
// and become deferred calls of the callables the GUI registered; nothing of
// the GUI runs inside an adapter callback.
//
// Property writes, focus and meta writes are accepted only inside the update
// pass; freeing elements is refused inside it. Element creation and reads
// are accepted at any time.
//
// One driver exists at a time (singleton); the adapter's callbacks reach it
// through that pointer. Every operation and callback runs on the thread that
// pumps the windows' messages; nothing takes a lock. Windows are to be
// destroyed before the driver: elements still allocated then are reported by
// the element owner at exit.
#pragma once

#include "drivers/accessibility/accessibility_tree_adapter.h"
#include "servers/display/accessibility_driver.h"

#include "core/math/vector3i.h"
#include "core/templates/rid_owner.h"

class AccessibilityDriverUIA : public AccessibilityDriver {
	static inline AccessibilityDriverUIA *singleton = nullptr;

	struct AccessibilityElement {
		HashMap<uint8_t, Callable> actions; // Keyed by AccessibilityAdapterAction.
		DisplayServer::WindowID window_id = DisplayServer::INVALID_WINDOW_ID;
		RID parent;
		LocalVector<RID> children;
		Vector3i run; // Text runs: start, end, index in the shaped text's runs.
		Variant meta;
		String name;
		String extra_info;
		AccessibilityAdapterRole role = AccessibilityAdapterRole::UNKNOWN;
		AccessibilityNode *node = nullptr; // Pending node of the next tree update.
	};

	struct WindowData {
		AccessibilityAdapter *adapter = nullptr;
		RID root_id;
		// Elements whose pending node goes into the next tree update, in the
		// order they were queued (HashMap keeps insertion order across erase).
		HashMap<RID, bool> update;
	};

	mutable RID_PtrOwner<AccessibilityElement> rid_owner;
	RID focus;
	HashMap<DisplayServer::WindowID, WindowData> windows;
	HashMap<int, AccessibilityAdapterRole> role_map;
	HashMap<int, AccessibilityAdapterAction> action_map;
	bool in_accessibility_update = false;
	Callable update_callback;

	AccessibilityAdapterRole _map_role(DisplayServer::AccessibilityRole p_role) const;
	AccessibilityAdapterAction _map_action(DisplayServer::AccessibilityAction p_action) const;
	static AccessibilityNode *_new_node(const AccessibilityElement *p_element);
	// An element owned by p_parent (not yet given an RID), with its node.
	static AccessibilityElement *_new_sub_element(const AccessibilityElement *p_parent, const RID &p_parent_rid, AccessibilityAdapterRole p_role);
	// Inserts p_child into p_parent's children at p_insert_pos (-1 appends).
	// An index out of range is reported and the child appended, so it is
	// still freed with its parent.
	static void _insert_child(AccessibilityElement *p_parent, const RID &p_child, int p_insert_pos);

	bool _ensure_node(const RID &p_id, AccessibilityElement *p_ae);
	void _free_recursive(WindowData *p_wd, const RID &p_id);
	// Resolves a character of p_ae's text to the text run holding it: the
	// run's node id and the character's index in the run, or node 0 when no
	// run holds it.
	AccessibilityTextPosition _resolve_text_position(const AccessibilityElement *p_ae, int p_char) const;

	static AccessibilityTreeUpdate *_accessibility_initial_tree_update_callback(void *p_user_data);
	static AccessibilityTreeUpdate *_accessibility_build_tree_update(void *p_user_data);
	static void _accessibility_action_callback(const AccessibilityActionRequest &p_request, void *p_user_data);

public:
	static AccessibilityDriverUIA *get_singleton() { return singleton; }

	Error init() override;
	bool window_create(DisplayServer::WindowID p_window_id, void *p_handle) override;
	void window_destroy(DisplayServer::WindowID p_window_id) override;

	RID accessibility_create_element(DisplayServer::WindowID p_window_id, DisplayServer::AccessibilityRole p_role) override;
	RID accessibility_create_sub_element(const RID &p_parent_rid, DisplayServer::AccessibilityRole p_role, int p_insert_pos) override;
	RID accessibility_create_sub_text_edit_elements(const RID &p_parent_rid, const RID &p_shaped_text, float p_min_height, int p_insert_pos, bool p_is_last_line) override;
	bool accessibility_has_element(const RID &p_id) const override;
	void accessibility_free_element(const RID &p_id) override;
	void accessibility_element_set_meta(const RID &p_id, const Variant &p_meta) override;
	Variant accessibility_element_get_meta(const RID &p_id) const override;
	void accessibility_update_if_active(const Callable &p_callable) override;
	void accessibility_update_set_focus(const RID &p_id) override;
	RID accessibility_get_window_root(DisplayServer::WindowID p_window_id) const override;
	void accessibility_set_window_rect(DisplayServer::WindowID p_window_id, const Rect2 &p_rect_out, const Rect2 &p_rect_in) override;
	void accessibility_set_window_focused(DisplayServer::WindowID p_window_id, bool p_focused) override;

	void accessibility_update_set_role(const RID &p_id, DisplayServer::AccessibilityRole p_role) override;
	void accessibility_update_set_name(const RID &p_id, const String &p_name) override;
	void accessibility_update_set_extra_info(const RID &p_id, const String &p_name_extra_info) override;
	void accessibility_update_set_description(const RID &p_id, const String &p_description) override;
	void accessibility_update_set_value(const RID &p_id, const String &p_value) override;
	void accessibility_update_set_tooltip(const RID &p_id, const String &p_tooltip) override;
	void accessibility_update_set_bounds(const RID &p_id, const Rect2 &p_rect) override;
	void accessibility_update_set_transform(const RID &p_id, const Transform2D &p_transform) override;
	void accessibility_update_add_child(const RID &p_id, const RID &p_child_id) override;
	void accessibility_update_add_related_controls(const RID &p_id, const RID &p_related_id) override;
	void accessibility_update_add_related_details(const RID &p_id, const RID &p_related_id) override;
	void accessibility_update_add_related_described_by(const RID &p_id, const RID &p_related_id) override;
	void accessibility_update_add_related_flow_to(const RID &p_id, const RID &p_related_id) override;
	void accessibility_update_add_related_labeled_by(const RID &p_id, const RID &p_related_id) override;
	void accessibility_update_add_related_radio_group(const RID &p_id, const RID &p_related_id) override;
	void accessibility_update_set_active_descendant(const RID &p_id, const RID &p_other_id) override;
	void accessibility_update_set_next_on_line(const RID &p_id, const RID &p_other_id) override;
	void accessibility_update_set_previous_on_line(const RID &p_id, const RID &p_other_id) override;
	void accessibility_update_set_member_of(const RID &p_id, const RID &p_group_id) override;
	void accessibility_update_set_in_page_link_target(const RID &p_id, const RID &p_other_id) override;
	void accessibility_update_set_error_message(const RID &p_id, const RID &p_other_id) override;
	void accessibility_update_set_live(const RID &p_id, DisplayServer::AccessibilityLiveMode p_live) override;
	void accessibility_update_add_action(const RID &p_id, DisplayServer::AccessibilityAction p_action, const Callable &p_callable) override;
	void accessibility_update_add_custom_action(const RID &p_id, int p_action_id, const String &p_action_description) override;
	void accessibility_update_set_table_row_count(const RID &p_id, int p_count) override;
	void accessibility_update_set_table_column_count(const RID &p_id, int p_count) override;
	void accessibility_update_set_table_row_index(const RID &p_id, int p_index) override;
	void accessibility_update_set_table_column_index(const RID &p_id, int p_index) override;
	void accessibility_update_set_table_cell_position(const RID &p_id, int p_row_index, int p_column_index) override;
	void accessibility_update_set_table_cell_span(const RID &p_id, int p_row_span, int p_column_span) override;
	void accessibility_update_set_list_item_count(const RID &p_id, int p_size) override;
	void accessibility_update_set_list_item_index(const RID &p_id, int p_index) override;
	void accessibility_update_set_list_item_level(const RID &p_id, int p_level) override;
	void accessibility_update_set_list_item_selected(const RID &p_id, bool p_selected) override;
	void accessibility_update_set_list_item_expanded(const RID &p_id, bool p_expanded) override;
	void accessibility_update_set_popup_type(const RID &p_id, DisplayServer::AccessibilityPopupType p_popup) override;
	void accessibility_update_set_checked(const RID &p_id, bool p_checekd) override;
	void accessibility_update_set_num_value(const RID &p_id, double p_position) override;
	void accessibility_update_set_num_range(const RID &p_id, double p_min, double p_max) override;
	void accessibility_update_set_num_step(const RID &p_id, double p_step) override;
	void accessibility_update_set_num_jump(const RID &p_id, double p_jump) override;
	void accessibility_update_set_scroll_x(const RID &p_id, double p_position) override;
	void accessibility_update_set_scroll_x_range(const RID &p_id, double p_min, double p_max) override;
	void accessibility_update_set_scroll_y(const RID &p_id, double p_position) override;
	void accessibility_update_set_scroll_y_range(const RID &p_id, double p_min, double p_max) override;
	void accessibility_update_set_text_decorations(const RID &p_id, bool p_underline, bool p_strikethrough, bool p_overline) override;
	void accessibility_update_set_text_align(const RID &p_id, HorizontalAlignment p_align) override;
	void accessibility_update_set_text_selection(const RID &p_id, const RID &p_text_start_id, int p_start_char, const RID &p_text_end_id, int p_end_char) override;
	void accessibility_update_set_flag(const RID &p_id, DisplayServer::AccessibilityFlags p_flag, bool p_value) override;
	void accessibility_update_set_classname(const RID &p_id, const String &p_classname) override;
	void accessibility_update_set_placeholder(const RID &p_id, const String &p_placeholder) override;
	void accessibility_update_set_language(const RID &p_id, const String &p_language) override;
	void accessibility_update_set_text_orientation(const RID &p_id, bool p_vertical) override;
	void accessibility_update_set_list_orientation(const RID &p_id, bool p_vertical) override;
	void accessibility_update_set_shortcut(const RID &p_id, const String &p_shortcut) override;
	void accessibility_update_set_url(const RID &p_id, const String &p_url) override;
	void accessibility_update_set_role_description(const RID &p_id, const String &p_description) override;
	void accessibility_update_set_state_description(const RID &p_id, const String &p_description) override;
	void accessibility_update_set_color_value(const RID &p_id, const Color &p_color) override;
	void accessibility_update_set_background_color(const RID &p_id, const Color &p_color) override;
	void accessibility_update_set_foreground_color(const RID &p_id, const Color &p_color) override;

	AccessibilityDriverUIA();
	~AccessibilityDriverUIA() override;
};
