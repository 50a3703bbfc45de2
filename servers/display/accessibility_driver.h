// The driver of a platform's accessibility tree. A display server that
// supports accessibility creates one (unless accessibility is disabled) and
// stores it in its accessibility_driver member; the display server's
// accessibility operations forward to it with the same arguments. Elements
// are RIDs issued by the driver. Owned by the display server implementation.
#pragma once

#include "servers/display/display_server.h"

class AccessibilityDriver {
public:
	// The display server drops the driver when this fails.
	virtual Error init() = 0;
	// Attaches the platform's tree adapter to a native window, before the
	// window is first shown; false when the adapter cannot be attached.
	virtual bool window_create(DisplayServer::WindowID p_window_id, void *p_handle) = 0;
	// Detaches the adapter and frees every element of the window.
	virtual void window_destroy(DisplayServer::WindowID p_window_id) = 0;
	virtual RID accessibility_create_element(int p_window_id, DisplayServer::AccessibilityRole p_role) = 0;
	virtual RID accessibility_create_sub_element(const RID &p_parent_rid, DisplayServer::AccessibilityRole p_role, int p_insert_pos) = 0;
	virtual RID accessibility_create_sub_text_edit_elements(const RID &p_parent_rid, const RID &p_shaped_text, float p_min_height, int p_insert_pos, bool p_is_last_line) = 0;
	virtual bool accessibility_has_element(const RID &p_id) const = 0;
	virtual void accessibility_free_element(const RID &p_id) = 0;
	virtual void accessibility_element_set_meta(const RID &p_id, const Variant &p_meta) = 0;
	virtual Variant accessibility_element_get_meta(const RID &p_id) const = 0;
	virtual void accessibility_update_if_active(const Callable &p_callback) = 0;
	virtual void accessibility_update_set_focus(const RID &p_id) = 0;
	virtual RID accessibility_get_window_root(int p_window_id) const = 0;
	virtual void accessibility_set_window_rect(int p_window_id, const Rect2 &p_rect_out, const Rect2 &p_rect_in) = 0;
	virtual void accessibility_set_window_focused(int p_window_id, bool p_focused) = 0;
	virtual void accessibility_update_set_role(const RID &p_id, DisplayServer::AccessibilityRole p_role) = 0;
	virtual void accessibility_update_set_name(const RID &p_id, const String &p_name) = 0;
	virtual void accessibility_update_set_extra_info(const RID &p_id, const String &p_name) = 0;
	virtual void accessibility_update_set_description(const RID &p_id, const String &p_description) = 0;
	virtual void accessibility_update_set_value(const RID &p_id, const String &p_value) = 0;
	virtual void accessibility_update_set_tooltip(const RID &p_id, const String &p_tooltip) = 0;
	virtual void accessibility_update_set_bounds(const RID &p_id, const Rect2 &p_p_rect) = 0;
	virtual void accessibility_update_set_transform(const RID &p_id, const Transform2D &p_transform) = 0;
	virtual void accessibility_update_add_child(const RID &p_id, const RID &p_child_id) = 0;
	virtual void accessibility_update_add_related_controls(const RID &p_id, const RID &p_related_id) = 0;
	virtual void accessibility_update_add_related_details(const RID &p_id, const RID &p_related_id) = 0;
	virtual void accessibility_update_add_related_described_by(const RID &p_id, const RID &p_related_id) = 0;
	virtual void accessibility_update_add_related_flow_to(const RID &p_id, const RID &p_related_id) = 0;
	virtual void accessibility_update_add_related_labeled_by(const RID &p_id, const RID &p_related_id) = 0;
	virtual void accessibility_update_add_related_radio_group(const RID &p_id, const RID &p_related_id) = 0;
	virtual void accessibility_update_set_active_descendant(const RID &p_id, const RID &p_other_id) = 0;
	virtual void accessibility_update_set_next_on_line(const RID &p_id, const RID &p_other_id) = 0;
	virtual void accessibility_update_set_previous_on_line(const RID &p_id, const RID &p_other_id) = 0;
	virtual void accessibility_update_set_member_of(const RID &p_id, const RID &p_group_id) = 0;
	virtual void accessibility_update_set_in_page_link_target(const RID &p_id, const RID &p_other_id) = 0;
	virtual void accessibility_update_set_error_message(const RID &p_id, const RID &p_other_id) = 0;
	virtual void accessibility_update_set_live(const RID &p_id, DisplayServer::AccessibilityLiveMode p_live) = 0;
	virtual void accessibility_update_add_action(const RID &p_id, DisplayServer::AccessibilityAction p_action, const Callable &p_callable) = 0;
	virtual void accessibility_update_add_custom_action(const RID &p_id, int p_action_id, const String &p_action_description) = 0;
	virtual void accessibility_update_set_table_row_count(const RID &p_id, int p_count) = 0;
	virtual void accessibility_update_set_table_column_count(const RID &p_id, int p_count) = 0;
	virtual void accessibility_update_set_table_row_index(const RID &p_id, int p_index) = 0;
	virtual void accessibility_update_set_table_column_index(const RID &p_id, int p_index) = 0;
	virtual void accessibility_update_set_table_cell_position(const RID &p_id, int p_row_index, int p_column_index) = 0;
	virtual void accessibility_update_set_table_cell_span(const RID &p_id, int p_row_span, int p_column_span) = 0;
	virtual void accessibility_update_set_list_item_count(const RID &p_id, int p_size) = 0;
	virtual void accessibility_update_set_list_item_index(const RID &p_id, int p_index) = 0;
	virtual void accessibility_update_set_list_item_level(const RID &p_id, int p_level) = 0;
	virtual void accessibility_update_set_list_item_selected(const RID &p_id, bool p_selected) = 0;
	virtual void accessibility_update_set_list_item_expanded(const RID &p_id, bool p_expanded) = 0;
	virtual void accessibility_update_set_popup_type(const RID &p_id, DisplayServer::AccessibilityPopupType p_popup) = 0;
	virtual void accessibility_update_set_checked(const RID &p_id, bool p_checekd) = 0;
	virtual void accessibility_update_set_num_value(const RID &p_id, double p_position) = 0;
	virtual void accessibility_update_set_num_range(const RID &p_id, double p_min, double p_max) = 0;
	virtual void accessibility_update_set_num_step(const RID &p_id, double p_step) = 0;
	virtual void accessibility_update_set_num_jump(const RID &p_id, double p_jump) = 0;
	virtual void accessibility_update_set_scroll_x(const RID &p_id, double p_position) = 0;
	virtual void accessibility_update_set_scroll_x_range(const RID &p_id, double p_min, double p_max) = 0;
	virtual void accessibility_update_set_scroll_y(const RID &p_id, double p_position) = 0;
	virtual void accessibility_update_set_scroll_y_range(const RID &p_id, double p_min, double p_max) = 0;
	virtual void accessibility_update_set_text_decorations(const RID &p_id, bool p_underline, bool p_strikethrough, bool p_overline) = 0;
	virtual void accessibility_update_set_text_align(const RID &p_id, HorizontalAlignment p_align) = 0;
	virtual void accessibility_update_set_text_selection(const RID &p_id, const RID &p_text_start_id, int p_start_char, const RID &p_text_end_id, int p_end_char) = 0;
	virtual void accessibility_update_set_flag(const RID &p_id, DisplayServer::AccessibilityFlags p_flag, bool p_value) = 0;
	virtual void accessibility_update_set_classname(const RID &p_id, const String &p_classname) = 0;
	virtual void accessibility_update_set_placeholder(const RID &p_id, const String &p_placeholder) = 0;
	virtual void accessibility_update_set_language(const RID &p_id, const String &p_language) = 0;
	virtual void accessibility_update_set_text_orientation(const RID &p_id, bool p_vertical) = 0;
	virtual void accessibility_update_set_list_orientation(const RID &p_id, bool p_vertical) = 0;
	virtual void accessibility_update_set_shortcut(const RID &p_id, const String &p_shortcut) = 0;
	virtual void accessibility_update_set_url(const RID &p_id, const String &p_url) = 0;
	virtual void accessibility_update_set_role_description(const RID &p_id, const String &p_description) = 0;
	virtual void accessibility_update_set_state_description(const RID &p_id, const String &p_description) = 0;
	virtual void accessibility_update_set_color_value(const RID &p_id, const Color &p_color) = 0;
	virtual void accessibility_update_set_background_color(const RID &p_id, const Color &p_color) = 0;
	virtual void accessibility_update_set_foreground_color(const RID &p_id, const Color &p_color) = 0;

	virtual ~AccessibilityDriver() = default;
};
