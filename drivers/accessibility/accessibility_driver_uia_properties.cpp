// The element property writes of the update pass. Only role, name,
// extra_info and the action callables stay with the element; everything else
// lives on the pending node of the update in progress and is written again in
// every pass that updates the element.
#include "drivers/accessibility/accessibility_driver_uia.h"

#include "drivers/accessibility/accessibility_driver_uia_internal.h"

#include "core/math/transform_2d.h"
#include "core/variant/variant_glue.h"

// Opening of a write that needs the node: `node` is the pending node.
#define A11Y_WRITE(m_id)     \
	A11Y_BEGIN_UPDATE(m_id); \
	A11Y_ENSURE_NODE(m_id);  \
	AccessibilityNode *node = ae->node

// A second element named by a relation: live and of the same window.
#define A11Y_RELATED(m_other_id)                                              \
	const AccessibilityElement *other_ae = rid_owner.get_or_null(m_other_id); \
	ERR_FAIL_NULL(other_ae);                                                  \
	ERR_FAIL_COND(other_ae->window_id != ae->window_id)

namespace {

void set_or_clear(AccessibilityNode *p_node, AccessibilityText p_property, const String &p_text) {
	if (p_text.is_empty()) {
		p_node->clear_text(p_property);
	} else {
		p_node->set_text(p_property, p_text.utf8());
	}
}

// Negative counts and indices mean nothing to a client; they reach it as 0
// rather than as a huge unsigned value.
uint64_t count_value(int p_value) {
	return p_value < 0 ? 0 : uint64_t(p_value);
}

void set_label(AccessibilityNode *p_node, const String &p_name, const String &p_extra_info) {
	if (p_name.is_empty() && p_extra_info.is_empty()) {
		p_node->clear_text(AccessibilityText::LABEL);
	} else {
		p_node->set_text(AccessibilityText::LABEL, (p_name + " " + p_extra_info).utf8());
	}
}

// The run a selection end resolved to; node 0 when none holds it.
struct ResolvedRun {
	AccessibilityNodeId node = 0;
	bool is_null() const { return node == 0; }
};

} // namespace

void AccessibilityDriverUIA::accessibility_update_set_role(const RID &p_id, DisplayServer::AccessibilityRole p_role) {
	A11Y_BEGIN_UPDATE(p_id);
	const AccessibilityAdapterRole role = _map_role(p_role);
	if (ae->role == role) {
		return;
	}
	ae->role = role;
	A11Y_ENSURE_NODE(p_id);
	ae->node->role = role;
}

void AccessibilityDriverUIA::accessibility_update_set_name(const RID &p_id, const String &p_name) {
	A11Y_WRITE(p_id);
	ae->name = p_name;
	set_label(node, ae->name, ae->extra_info);
}

void AccessibilityDriverUIA::accessibility_update_set_extra_info(const RID &p_id, const String &p_name_extra_info) {
	A11Y_WRITE(p_id);
	ae->extra_info = p_name_extra_info;
	set_label(node, ae->name, ae->extra_info);
}

void AccessibilityDriverUIA::accessibility_update_set_description(const RID &p_id, const String &p_description) {
	A11Y_WRITE(p_id);
	set_or_clear(node, AccessibilityText::DESCRIPTION, p_description);
}

void AccessibilityDriverUIA::accessibility_update_set_value(const RID &p_id, const String &p_value) {
	A11Y_WRITE(p_id);
	if (p_value.is_empty()) {
		node->clear_text(AccessibilityText::VALUE);
		node->character_lengths.reset();
		return;
	}
	Vector<uint8_t> lengths;
	node->set_text(AccessibilityText::VALUE, p_value.utf8(&lengths));
	node->character_lengths = lengths;
}

void AccessibilityDriverUIA::accessibility_update_set_tooltip(const RID &p_id, const String &p_tooltip) {
	A11Y_WRITE(p_id);
	set_or_clear(node, AccessibilityText::TOOLTIP, p_tooltip);
}

void AccessibilityDriverUIA::accessibility_update_set_bounds(const RID &p_id, const Rect2 &p_rect) {
	A11Y_WRITE(p_id);
	// The far corner is summed in single precision, as the rectangle holds it.
	const float x1 = p_rect.position.x + p_rect.size.x;
	const float y1 = p_rect.position.y + p_rect.size.y;
	node->bounds = AccessibilityRect { double(p_rect.position.x), double(p_rect.position.y), double(x1), double(y1) };
}

void AccessibilityDriverUIA::accessibility_update_set_transform(const RID &p_id, const Transform2D &p_transform) {
	A11Y_WRITE(p_id);
	Vector<double> values;
	values.push_back(p_transform.columns[0].x);
	values.push_back(p_transform.columns[0].y);
	values.push_back(p_transform.columns[1].x);
	values.push_back(p_transform.columns[1].y);
	values.push_back(p_transform.columns[2].x);
	values.push_back(p_transform.columns[2].y);
	node->transform = values;
}

// --- Relations -----------------------------------------------------------------

#define A11Y_ADD_RELATED(m_name, m_list)                                                    \
	void AccessibilityDriverUIA::m_name(const RID &p_id, const RID &p_related_id) {         \
		A11Y_BEGIN_UPDATE(p_id);                                                            \
		A11Y_RELATED(p_related_id);                                                         \
		A11Y_ENSURE_NODE(p_id);                                                             \
		ae->node->list(AccessibilityRelationList::m_list).push_back(p_related_id.get_id()); \
	}

#define A11Y_SET_RELATED(m_name, m_relation)                                               \
	void AccessibilityDriverUIA::m_name(const RID &p_id, const RID &p_other_id) {          \
		A11Y_BEGIN_UPDATE(p_id);                                                           \
		A11Y_RELATED(p_other_id);                                                          \
		A11Y_ENSURE_NODE(p_id);                                                            \
		ae->node->relations[int(AccessibilityRelation::m_relation)] = p_other_id.get_id(); \
	}

A11Y_ADD_RELATED(accessibility_update_add_child, CHILDREN)
A11Y_ADD_RELATED(accessibility_update_add_related_controls, CONTROLS)
A11Y_ADD_RELATED(accessibility_update_add_related_details, DETAILS)
A11Y_ADD_RELATED(accessibility_update_add_related_described_by, DESCRIBED_BY)
A11Y_ADD_RELATED(accessibility_update_add_related_flow_to, FLOWS_TO)
A11Y_ADD_RELATED(accessibility_update_add_related_labeled_by, LABELLED_BY)
A11Y_ADD_RELATED(accessibility_update_add_related_radio_group, RADIO_GROUP)
A11Y_SET_RELATED(accessibility_update_set_active_descendant, ACTIVE_DESCENDANT)
A11Y_SET_RELATED(accessibility_update_set_next_on_line, NEXT_ON_LINE)
A11Y_SET_RELATED(accessibility_update_set_previous_on_line, PREVIOUS_ON_LINE)
A11Y_SET_RELATED(accessibility_update_set_member_of, MEMBER_OF)
A11Y_SET_RELATED(accessibility_update_set_in_page_link_target, IN_PAGE_LINK_TARGET)
A11Y_SET_RELATED(accessibility_update_set_error_message, ERROR_MESSAGE)

#undef A11Y_ADD_RELATED
#undef A11Y_SET_RELATED

void AccessibilityDriverUIA::accessibility_update_set_live(const RID &p_id, DisplayServer::AccessibilityLiveMode p_live) {
	A11Y_WRITE(p_id);
	switch (p_live) {
		case DisplayServer::LIVE_OFF:
			node->live = AccessibilityLive::OFF;
			break;
		case DisplayServer::LIVE_POLITE:
			node->live = AccessibilityLive::POLITE;
			break;
		case DisplayServer::LIVE_ASSERTIVE:
			node->live = AccessibilityLive::ASSERTIVE;
			break;
		default:
			break;
	}
}

// --- Actions ---------------------------------------------------------------------

void AccessibilityDriverUIA::accessibility_update_add_action(const RID &p_id, DisplayServer::AccessibilityAction p_action, const Callable &p_callable) {
	A11Y_WRITE(p_id);
	const AccessibilityAdapterAction action = _map_action(p_action);
	ae->actions[uint8_t(action)] = p_callable;
	node->add_action(action);
}

void AccessibilityDriverUIA::accessibility_update_add_custom_action(const RID &p_id, int p_action_id, const String &p_action_description) {
	A11Y_WRITE(p_id);
	const String description = p_action_description.is_empty() ? vformat("Custom Action %d", p_action_id) : p_action_description;
	node->custom_actions.push_back({ int32_t(p_action_id), description.utf8() });
}

// --- Tables, lists, numbers ------------------------------------------------------------

#define A11Y_SET_COUNT(m_name, m_count)                                        \
	void AccessibilityDriverUIA::m_name(const RID &p_id, int p_value) {        \
		A11Y_WRITE(p_id);                                                      \
		node->counts[int(AccessibilityCount::m_count)] = count_value(p_value); \
	}

A11Y_SET_COUNT(accessibility_update_set_table_row_count, ROW_COUNT)
A11Y_SET_COUNT(accessibility_update_set_table_column_count, COLUMN_COUNT)
A11Y_SET_COUNT(accessibility_update_set_table_row_index, ROW_INDEX)
A11Y_SET_COUNT(accessibility_update_set_table_column_index, COLUMN_INDEX)
A11Y_SET_COUNT(accessibility_update_set_list_item_count, SIZE_OF_SET)
A11Y_SET_COUNT(accessibility_update_set_list_item_index, POSITION_IN_SET)
A11Y_SET_COUNT(accessibility_update_set_list_item_level, LEVEL)

#undef A11Y_SET_COUNT

void AccessibilityDriverUIA::accessibility_update_set_table_cell_position(const RID &p_id, int p_row_index, int p_column_index) {
	A11Y_WRITE(p_id);
	node->counts[int(AccessibilityCount::ROW_INDEX)] = count_value(p_row_index);
	node->counts[int(AccessibilityCount::COLUMN_INDEX)] = count_value(p_column_index);
}

void AccessibilityDriverUIA::accessibility_update_set_table_cell_span(const RID &p_id, int p_row_span, int p_column_span) {
	A11Y_WRITE(p_id);
	node->counts[int(AccessibilityCount::ROW_SPAN)] = count_value(p_row_span);
	node->counts[int(AccessibilityCount::COLUMN_SPAN)] = count_value(p_column_span);
}

void AccessibilityDriverUIA::accessibility_update_set_list_item_selected(const RID &p_id, bool p_selected) {
	A11Y_WRITE(p_id);
	node->selected = p_selected;
}

void AccessibilityDriverUIA::accessibility_update_set_list_item_expanded(const RID &p_id, bool p_expanded) {
	A11Y_WRITE(p_id);
	node->expanded = p_expanded;
}

void AccessibilityDriverUIA::accessibility_update_set_popup_type(const RID &p_id, DisplayServer::AccessibilityPopupType p_popup) {
	A11Y_WRITE(p_id);
	switch (p_popup) {
		case DisplayServer::POPUP_MENU:
			node->popup = AccessibilityPopup::MENU;
			break;
		case DisplayServer::POPUP_LIST:
			node->popup = AccessibilityPopup::LIST_BOX;
			break;
		case DisplayServer::POPUP_TREE:
			node->popup = AccessibilityPopup::TREE;
			break;
		case DisplayServer::POPUP_DIALOG:
			node->popup = AccessibilityPopup::DIALOG;
			break;
		default:
			break;
	}
}

void AccessibilityDriverUIA::accessibility_update_set_checked(const RID &p_id, bool p_checekd) {
	A11Y_WRITE(p_id);
	node->toggled = p_checekd ? AccessibilityToggled::TOGGLED : AccessibilityToggled::NOT_TOGGLED;
}

#define A11Y_SET_REAL(m_name, m_real)                                      \
	void AccessibilityDriverUIA::m_name(const RID &p_id, double p_value) { \
		A11Y_WRITE(p_id);                                                  \
		node->reals[int(AccessibilityReal::m_real)] = p_value;             \
	}

#define A11Y_SET_RANGE(m_name, m_min, m_max)                                           \
	void AccessibilityDriverUIA::m_name(const RID &p_id, double p_min, double p_max) { \
		A11Y_WRITE(p_id);                                                              \
		node->reals[int(AccessibilityReal::m_min)] = p_min;                            \
		node->reals[int(AccessibilityReal::m_max)] = p_max;                            \
	}

A11Y_SET_REAL(accessibility_update_set_num_value, NUMERIC_VALUE)
A11Y_SET_RANGE(accessibility_update_set_num_range, MIN_NUMERIC_VALUE, MAX_NUMERIC_VALUE)
A11Y_SET_REAL(accessibility_update_set_num_step, NUMERIC_VALUE_STEP)
A11Y_SET_REAL(accessibility_update_set_num_jump, NUMERIC_VALUE_JUMP)
A11Y_SET_REAL(accessibility_update_set_scroll_x, SCROLL_X)
A11Y_SET_RANGE(accessibility_update_set_scroll_x_range, SCROLL_X_MIN, SCROLL_X_MAX)
A11Y_SET_REAL(accessibility_update_set_scroll_y, SCROLL_Y)
A11Y_SET_RANGE(accessibility_update_set_scroll_y_range, SCROLL_Y_MIN, SCROLL_Y_MAX)

#undef A11Y_SET_REAL
#undef A11Y_SET_RANGE

// --- Text ------------------------------------------------------------------------------

void AccessibilityDriverUIA::accessibility_update_set_text_decorations(const RID &p_id, bool p_underline, bool p_strikethrough, bool p_overline) {
	A11Y_WRITE(p_id);
	const bool set[] = { p_underline, p_overline, p_strikethrough };
	const AccessibilityDecoration decorations[] = { AccessibilityDecoration::UNDERLINE, AccessibilityDecoration::OVERLINE, AccessibilityDecoration::LINE_THROUGH };
	for (int i = 0; i < 3; i++) {
		std::optional<AccessibilityDecorationStyle> &style = node->decorations[int(decorations[i])];
		if (set[i]) {
			style = AccessibilityDecorationStyle::SOLID;
		} else {
			style.reset();
		}
	}
}

void AccessibilityDriverUIA::accessibility_update_set_text_align(const RID &p_id, HorizontalAlignment p_align) {
	A11Y_WRITE(p_id);
	switch (p_align) {
		case HORIZONTAL_ALIGNMENT_LEFT:
			node->text_align = AccessibilityTextAlign::LEFT;
			break;
		case HORIZONTAL_ALIGNMENT_CENTER:
			node->text_align = AccessibilityTextAlign::CENTER;
			break;
		case HORIZONTAL_ALIGNMENT_RIGHT:
			node->text_align = AccessibilityTextAlign::RIGHT;
			break;
		case HORIZONTAL_ALIGNMENT_FILL:
			node->text_align = AccessibilityTextAlign::JUSTIFY;
			break;
		default:
			break;
	}
}

AccessibilityTextPosition AccessibilityDriverUIA::_resolve_text_position(const AccessibilityElement *p_ae, int p_char) const {
	for (uint32_t i = 0; i < p_ae->children.size(); i++) {
		const RID &child = p_ae->children[i];
		const AccessibilityElement *run_ae = rid_owner.get_or_null(child);
		if (run_ae == nullptr || run_ae->role != AccessibilityAdapterRole::TEXT_RUN) {
			continue;
		}
		if (run_ae->run.x <= p_char && run_ae->run.y >= p_char) {
			return { child.get_id(), uint64_t(p_char - run_ae->run.x) };
		}
	}
	return { 0, uint64_t(int64_t(p_char)) };
}

void AccessibilityDriverUIA::accessibility_update_set_text_selection(const RID &p_id, const RID &p_text_start_id, int p_start_char, const RID &p_text_end_id, int p_end_char) {
	A11Y_BEGIN_UPDATE(p_id);
	const AccessibilityElement *start_ae = rid_owner.get_or_null(p_text_start_id);
	ERR_FAIL_NULL(start_ae);
	ERR_FAIL_COND(start_ae->window_id != ae->window_id);
	const AccessibilityElement *end_ae = rid_owner.get_or_null(p_text_end_id);
	ERR_FAIL_NULL(end_ae);
	ERR_FAIL_COND(end_ae->window_id != ae->window_id);

	const AccessibilityTextPosition start = _resolve_text_position(start_ae, p_start_char);
	const AccessibilityTextPosition end = _resolve_text_position(end_ae, p_end_char);
	const ResolvedRun start_rid { start.node };
	const ResolvedRun end_rid { end.node };
	ERR_FAIL_COND(start_rid.is_null() && end_rid.is_null());

	A11Y_ENSURE_NODE(p_id);
	ae->node->text_selection = AccessibilityTextSelection { start, end };
}

void AccessibilityDriverUIA::accessibility_update_set_flag(const RID &p_id, DisplayServer::AccessibilityFlags p_flag, bool p_value) {
	A11Y_WRITE(p_id);
	static const AccessibilityNodeFlag flags[] = {
		AccessibilityNodeFlag::HIDDEN, AccessibilityNodeFlag::MULTISELECTABLE, AccessibilityNodeFlag::REQUIRED,
		AccessibilityNodeFlag::VISITED, AccessibilityNodeFlag::BUSY, AccessibilityNodeFlag::MODAL,
		AccessibilityNodeFlag::TOUCH_TRANSPARENT, AccessibilityNodeFlag::READ_ONLY, AccessibilityNodeFlag::DISABLED,
		AccessibilityNodeFlag::CLIPS_CHILDREN
	};
	static_assert(std::size(flags) == DisplayServer::FLAG_CLIPS_CHILDREN + 1);
	if (int(p_flag) >= 0 && int(p_flag) < int(std::size(flags))) {
		node->set_flag(flags[p_flag], p_value);
	}
}

#define A11Y_SET_TEXT(m_name, m_text)                                            \
	void AccessibilityDriverUIA::m_name(const RID &p_id, const String &p_text) { \
		A11Y_WRITE(p_id);                                                        \
		set_or_clear(node, AccessibilityText::m_text, p_text);                   \
	}

A11Y_SET_TEXT(accessibility_update_set_classname, CLASS_NAME)
A11Y_SET_TEXT(accessibility_update_set_placeholder, PLACEHOLDER)
A11Y_SET_TEXT(accessibility_update_set_shortcut, KEYBOARD_SHORTCUT)
A11Y_SET_TEXT(accessibility_update_set_url, URL)
A11Y_SET_TEXT(accessibility_update_set_role_description, ROLE_DESCRIPTION)
A11Y_SET_TEXT(accessibility_update_set_state_description, STATE_DESCRIPTION)

#undef A11Y_SET_TEXT

void AccessibilityDriverUIA::accessibility_update_set_language(const RID &p_id, const String &p_language) {
	A11Y_WRITE(p_id);
	// Always set: an empty language is a statement too.
	node->set_text(AccessibilityText::LANGUAGE, p_language.utf8());
}

void AccessibilityDriverUIA::accessibility_update_set_text_orientation(const RID &p_id, bool p_vertical) {
	A11Y_WRITE(p_id);
	node->text_direction = p_vertical ? AccessibilityTextDirection::TOP_TO_BOTTOM : AccessibilityTextDirection::LEFT_TO_RIGHT;
}

void AccessibilityDriverUIA::accessibility_update_set_list_orientation(const RID &p_id, bool p_vertical) {
	A11Y_WRITE(p_id);
	node->orientation = p_vertical ? AccessibilityOrientation::VERTICAL : AccessibilityOrientation::HORIZONTAL;
}

// --- Colours ------------------------------------------------------------------------------

#define A11Y_SET_COLOR(m_name, m_color)                                          \
	void AccessibilityDriverUIA::m_name(const RID &p_id, const Color &p_color) { \
		A11Y_WRITE(p_id);                                                        \
		node->colors[int(AccessibilityColor::m_color)] = p_color.to_rgba32();    \
	}

A11Y_SET_COLOR(accessibility_update_set_color_value, COLOR_VALUE)
A11Y_SET_COLOR(accessibility_update_set_background_color, BACKGROUND)
A11Y_SET_COLOR(accessibility_update_set_foreground_color, FOREGROUND)

#undef A11Y_SET_COLOR
