// Stands in for platform/ (a platform's accessibility driver): records the
// name of every operation called on it, in order, and answers RID 42, true
// and the value 7 where a result is expected.
#pragma once

#include "servers/display/accessibility_driver.h"

#include <string>
#include <vector>

class AccessibilityDriverRecorder : public AccessibilityDriver {
public:
	mutable std::vector<std::string> calls;

	Error init() override {
		calls.push_back("init");
		return OK;
	}
	bool window_create(DisplayServer::WindowID p_window_id, void *p_handle) override {
		calls.push_back("window_create");
		return true;
	}
	void window_destroy(DisplayServer::WindowID p_window_id) override {
		calls.push_back("window_destroy");
	}

	RID accessibility_create_element(int p_window_id, DisplayServer::AccessibilityRole p_role) override {
		calls.push_back("accessibility_create_element");
		return RID::from_uint64(42);
	}
	RID accessibility_create_sub_element(const RID &p_parent_rid, DisplayServer::AccessibilityRole p_role, int p_insert_pos) override {
		calls.push_back("accessibility_create_sub_element");
		return RID::from_uint64(42);
	}
	RID accessibility_create_sub_text_edit_elements(const RID &p_parent_rid, const RID &p_shaped_text, float p_min_height, int p_insert_pos, bool p_is_last_line) override {
		calls.push_back("accessibility_create_sub_text_edit_elements");
		return RID::from_uint64(42);
	}
	bool accessibility_has_element(const RID &p_id) const override {
		calls.push_back("accessibility_has_element");
		return true;
	}
	void accessibility_free_element(const RID &p_id) override {
		calls.push_back("accessibility_free_element");
	}
	void accessibility_element_set_meta(const RID &p_id, const Variant &p_meta) override {
		calls.push_back("accessibility_element_set_meta");
	}
	Variant accessibility_element_get_meta(const RID &p_id) const override {
		calls.push_back("accessibility_element_get_meta");
		return Variant(7);
	}
	void accessibility_update_if_active(const Callable &p_callback) override {
		calls.push_back("accessibility_update_if_active");
	}
	void accessibility_update_set_focus(const RID &p_id) override {
		calls.push_back("accessibility_update_set_focus");
	}
	RID accessibility_get_window_root(int p_window_id) const override {
		calls.push_back("accessibility_get_window_root");
		return RID::from_uint64(42);
	}
	void accessibility_set_window_rect(int p_window_id, const Rect2 &p_rect_out, const Rect2 &p_rect_in) override {
		calls.push_back("accessibility_set_window_rect");
	}
	void accessibility_set_window_focused(int p_window_id, bool p_focused) override {
		calls.push_back("accessibility_set_window_focused");
	}
	void accessibility_update_set_role(const RID &p_id, DisplayServer::AccessibilityRole p_role) override {
		calls.push_back("accessibility_update_set_role");
	}
	void accessibility_update_set_name(const RID &p_id, const String &p_name) override {
		calls.push_back("accessibility_update_set_name");
	}
	void accessibility_update_set_extra_info(const RID &p_id, const String &p_name) override {
		calls.push_back("accessibility_update_set_extra_info");
	}
	void accessibility_update_set_description(const RID &p_id, const String &p_description) override {
		calls.push_back("accessibility_update_set_description");
	}
	void accessibility_update_set_value(const RID &p_id, const String &p_value) override {
		calls.push_back("accessibility_update_set_value");
	}
	void accessibility_update_set_tooltip(const RID &p_id, const String &p_tooltip) override {
		calls.push_back("accessibility_update_set_tooltip");
	}
	void accessibility_update_set_bounds(const RID &p_id, const Rect2 &p_p_rect) override {
		calls.push_back("accessibility_update_set_bounds");
	}
	void accessibility_update_set_transform(const RID &p_id, const Transform2D &p_transform) override {
		calls.push_back("accessibility_update_set_transform");
	}
	void accessibility_update_add_child(const RID &p_id, const RID &p_child_id) override {
		calls.push_back("accessibility_update_add_child");
	}
	void accessibility_update_add_related_controls(const RID &p_id, const RID &p_related_id) override {
		calls.push_back("accessibility_update_add_related_controls");
	}
	void accessibility_update_add_related_details(const RID &p_id, const RID &p_related_id) override {
		calls.push_back("accessibility_update_add_related_details");
	}
	void accessibility_update_add_related_described_by(const RID &p_id, const RID &p_related_id) override {
		calls.push_back("accessibility_update_add_related_described_by");
	}
	void accessibility_update_add_related_flow_to(const RID &p_id, const RID &p_related_id) override {
		calls.push_back("accessibility_update_add_related_flow_to");
	}
	void accessibility_update_add_related_labeled_by(const RID &p_id, const RID &p_related_id) override {
		calls.push_back("accessibility_update_add_related_labeled_by");
	}
	void accessibility_update_add_related_radio_group(const RID &p_id, const RID &p_related_id) override {
		calls.push_back("accessibility_update_add_related_radio_group");
	}
	void accessibility_update_set_active_descendant(const RID &p_id, const RID &p_other_id) override {
		calls.push_back("accessibility_update_set_active_descendant");
	}
	void accessibility_update_set_next_on_line(const RID &p_id, const RID &p_other_id) override {
		calls.push_back("accessibility_update_set_next_on_line");
	}
	void accessibility_update_set_previous_on_line(const RID &p_id, const RID &p_other_id) override {
		calls.push_back("accessibility_update_set_previous_on_line");
	}
	void accessibility_update_set_member_of(const RID &p_id, const RID &p_group_id) override {
		calls.push_back("accessibility_update_set_member_of");
	}
	void accessibility_update_set_in_page_link_target(const RID &p_id, const RID &p_other_id) override {
		calls.push_back("accessibility_update_set_in_page_link_target");
	}
	void accessibility_update_set_error_message(const RID &p_id, const RID &p_other_id) override {
		calls.push_back("accessibility_update_set_error_message");
	}
	void accessibility_update_set_live(const RID &p_id, DisplayServer::AccessibilityLiveMode p_live) override {
		calls.push_back("accessibility_update_set_live");
	}
	void accessibility_update_add_action(const RID &p_id, DisplayServer::AccessibilityAction p_action, const Callable &p_callable) override {
		calls.push_back("accessibility_update_add_action");
	}
	void accessibility_update_add_custom_action(const RID &p_id, int p_action_id, const String &p_action_description) override {
		calls.push_back("accessibility_update_add_custom_action");
	}
	void accessibility_update_set_table_row_count(const RID &p_id, int p_count) override {
		calls.push_back("accessibility_update_set_table_row_count");
	}
	void accessibility_update_set_table_column_count(const RID &p_id, int p_count) override {
		calls.push_back("accessibility_update_set_table_column_count");
	}
	void accessibility_update_set_table_row_index(const RID &p_id, int p_index) override {
		calls.push_back("accessibility_update_set_table_row_index");
	}
	void accessibility_update_set_table_column_index(const RID &p_id, int p_index) override {
		calls.push_back("accessibility_update_set_table_column_index");
	}
	void accessibility_update_set_table_cell_position(const RID &p_id, int p_row_index, int p_column_index) override {
		calls.push_back("accessibility_update_set_table_cell_position");
	}
	void accessibility_update_set_table_cell_span(const RID &p_id, int p_row_span, int p_column_span) override {
		calls.push_back("accessibility_update_set_table_cell_span");
	}
	void accessibility_update_set_list_item_count(const RID &p_id, int p_size) override {
		calls.push_back("accessibility_update_set_list_item_count");
	}
	void accessibility_update_set_list_item_index(const RID &p_id, int p_index) override {
		calls.push_back("accessibility_update_set_list_item_index");
	}
	void accessibility_update_set_list_item_level(const RID &p_id, int p_level) override {
		calls.push_back("accessibility_update_set_list_item_level");
	}
	void accessibility_update_set_list_item_selected(const RID &p_id, bool p_selected) override {
		calls.push_back("accessibility_update_set_list_item_selected");
	}
	void accessibility_update_set_list_item_expanded(const RID &p_id, bool p_expanded) override {
		calls.push_back("accessibility_update_set_list_item_expanded");
	}
	void accessibility_update_set_popup_type(const RID &p_id, DisplayServer::AccessibilityPopupType p_popup) override {
		calls.push_back("accessibility_update_set_popup_type");
	}
	void accessibility_update_set_checked(const RID &p_id, bool p_checekd) override {
		calls.push_back("accessibility_update_set_checked");
	}
	void accessibility_update_set_num_value(const RID &p_id, double p_position) override {
		calls.push_back("accessibility_update_set_num_value");
	}
	void accessibility_update_set_num_range(const RID &p_id, double p_min, double p_max) override {
		calls.push_back("accessibility_update_set_num_range");
	}
	void accessibility_update_set_num_step(const RID &p_id, double p_step) override {
		calls.push_back("accessibility_update_set_num_step");
	}
	void accessibility_update_set_num_jump(const RID &p_id, double p_jump) override {
		calls.push_back("accessibility_update_set_num_jump");
	}
	void accessibility_update_set_scroll_x(const RID &p_id, double p_position) override {
		calls.push_back("accessibility_update_set_scroll_x");
	}
	void accessibility_update_set_scroll_x_range(const RID &p_id, double p_min, double p_max) override {
		calls.push_back("accessibility_update_set_scroll_x_range");
	}
	void accessibility_update_set_scroll_y(const RID &p_id, double p_position) override {
		calls.push_back("accessibility_update_set_scroll_y");
	}
	void accessibility_update_set_scroll_y_range(const RID &p_id, double p_min, double p_max) override {
		calls.push_back("accessibility_update_set_scroll_y_range");
	}
	void accessibility_update_set_text_decorations(const RID &p_id, bool p_underline, bool p_strikethrough, bool p_overline) override {
		calls.push_back("accessibility_update_set_text_decorations");
	}
	void accessibility_update_set_text_align(const RID &p_id, HorizontalAlignment p_align) override {
		calls.push_back("accessibility_update_set_text_align");
	}
	void accessibility_update_set_text_selection(const RID &p_id, const RID &p_text_start_id, int p_start_char, const RID &p_text_end_id, int p_end_char) override {
		calls.push_back("accessibility_update_set_text_selection");
	}
	void accessibility_update_set_flag(const RID &p_id, DisplayServer::AccessibilityFlags p_flag, bool p_value) override {
		calls.push_back("accessibility_update_set_flag");
	}
	void accessibility_update_set_classname(const RID &p_id, const String &p_classname) override {
		calls.push_back("accessibility_update_set_classname");
	}
	void accessibility_update_set_placeholder(const RID &p_id, const String &p_placeholder) override {
		calls.push_back("accessibility_update_set_placeholder");
	}
	void accessibility_update_set_language(const RID &p_id, const String &p_language) override {
		calls.push_back("accessibility_update_set_language");
	}
	void accessibility_update_set_text_orientation(const RID &p_id, bool p_vertical) override {
		calls.push_back("accessibility_update_set_text_orientation");
	}
	void accessibility_update_set_list_orientation(const RID &p_id, bool p_vertical) override {
		calls.push_back("accessibility_update_set_list_orientation");
	}
	void accessibility_update_set_shortcut(const RID &p_id, const String &p_shortcut) override {
		calls.push_back("accessibility_update_set_shortcut");
	}
	void accessibility_update_set_url(const RID &p_id, const String &p_url) override {
		calls.push_back("accessibility_update_set_url");
	}
	void accessibility_update_set_role_description(const RID &p_id, const String &p_description) override {
		calls.push_back("accessibility_update_set_role_description");
	}
	void accessibility_update_set_state_description(const RID &p_id, const String &p_description) override {
		calls.push_back("accessibility_update_set_state_description");
	}
	void accessibility_update_set_color_value(const RID &p_id, const Color &p_color) override {
		calls.push_back("accessibility_update_set_color_value");
	}
	void accessibility_update_set_background_color(const RID &p_id, const Color &p_color) override {
		calls.push_back("accessibility_update_set_background_color");
	}
	void accessibility_update_set_foreground_color(const RID &p_id, const Color &p_color) override {
		calls.push_back("accessibility_update_set_foreground_color");
	}
};
