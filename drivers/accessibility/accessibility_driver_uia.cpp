#include "drivers/accessibility/accessibility_driver_uia.h"

#include "drivers/accessibility/accessibility_driver_uia_internal.h"

#include "core/math/vector2.h"
#include "core/variant/dictionary.h"
#include "core/variant/variant_glue.h"

namespace {

void *window_user_data(DisplayServer::WindowID p_window_id) {
	return reinterpret_cast<void *>(intptr_t(p_window_id));
}

DisplayServer::WindowID window_from_user_data(void *p_user_data) {
	return DisplayServer::WindowID(reinterpret_cast<intptr_t>(p_user_data));
}

} // namespace

AccessibilityDriverUIA::AccessibilityDriverUIA() {
	singleton = this;

	using R = AccessibilityAdapterRole;
	static const R roles[] = {
		R::UNKNOWN, R::DEFAULT_BUTTON, R::AUDIO, R::VIDEO, R::LABEL, R::GENERIC_CONTAINER, R::PANE, R::BUTTON,
		R::LINK, R::CHECK_BOX, R::RADIO_BUTTON, R::SWITCH, R::SCROLL_BAR, R::SCROLL_VIEW, R::SPLITTER, R::SLIDER,
		R::SPIN_BUTTON, R::PROGRESS_INDICATOR, R::TEXT_INPUT, R::MULTILINE_TEXT_INPUT, R::COLOR_WELL, R::TABLE,
		R::CELL, R::ROW, R::ROW_GROUP, R::ROW_HEADER, R::COLUMN_HEADER, R::TREE, R::TREE_ITEM, R::LIST,
		R::LIST_ITEM, R::LIST_BOX, R::LIST_BOX_OPTION, R::TAB_LIST, R::TAB, R::TAB_PANEL, R::MENU_BAR, R::MENU,
		R::MENU_ITEM, R::MENU_ITEM_CHECK_BOX, R::MENU_ITEM_RADIO, R::IMAGE, R::WINDOW, R::TITLE_BAR, R::DIALOG,
		R::TOOLTIP
	};
	static_assert(std::size(roles) == DisplayServer::ROLE_TOOLTIP + 1);
	for (int i = 0; i < int(std::size(roles)); i++) {
		role_map[i] = roles[i];
	}

	using A = AccessibilityAdapterAction;
	static const A actions[] = {
		A::CLICK, A::FOCUS, A::BLUR, A::COLLAPSE, A::EXPAND, A::DECREMENT, A::INCREMENT, A::HIDE_TOOLTIP,
		A::SHOW_TOOLTIP, A::SET_TEXT_SELECTION, A::REPLACE_SELECTED_TEXT, A::SCROLL_UP, A::SCROLL_DOWN,
		A::SCROLL_DOWN, A::SCROLL_LEFT, A::SCROLL_RIGHT, A::SCROLL_UP, A::SCROLL_INTO_VIEW, A::SCROLL_TO_POINT,
		A::SET_SCROLL_OFFSET, A::SET_VALUE, A::SHOW_CONTEXT_MENU, A::CUSTOM_ACTION
	};
	static_assert(std::size(actions) == DisplayServer::ACTION_CUSTOM + 1);
	for (int i = 0; i < int(std::size(actions)); i++) {
		action_map[i] = actions[i];
	}
}

AccessibilityDriverUIA::~AccessibilityDriverUIA() {
	if (singleton == this) {
		singleton = nullptr;
	}
}

Error AccessibilityDriverUIA::init() {
	return OK;
}

AccessibilityAdapterRole AccessibilityDriverUIA::_map_role(DisplayServer::AccessibilityRole p_role) const {
	const AccessibilityAdapterRole *role = role_map.getptr(int(p_role));
	return role ? *role : AccessibilityAdapterRole::UNKNOWN;
}

AccessibilityAdapterAction AccessibilityDriverUIA::_map_action(DisplayServer::AccessibilityAction p_action) const {
	const AccessibilityAdapterAction *action = action_map.getptr(int(p_action));
	return action ? *action : AccessibilityAdapterAction::CLICK;
}

AccessibilityNode *AccessibilityDriverUIA::_new_node(const AccessibilityElement *p_element) {
	AccessibilityNode *node = memnew(AccessibilityNode(p_element->role));
	if (!p_element->name.is_empty() || !p_element->extra_info.is_empty()) {
		node->set_text(AccessibilityText::LABEL, (p_element->name + " " + p_element->extra_info).utf8());
	}
	return node;
}

void AccessibilityDriverUIA::_insert_child(AccessibilityElement *p_parent, const RID &p_child, int p_insert_pos) {
	if (p_insert_pos == -1) {
		p_parent->children.push_back(p_child);
		return;
	}
	if (p_insert_pos < 0 || uint32_t(p_insert_pos) > p_parent->children.size()) {
		_err_print_index_error(FUNCTION_STR, __FILE__, __LINE__, p_insert_pos, p_parent->children.size() + 1, "p_insert_pos", "children.size() + 1");
		// Still listed under its parent, or nothing would ever free it.
		p_parent->children.push_back(p_child);
		return;
	}
	p_parent->children.insert(uint32_t(p_insert_pos), p_child);
}

// --- Windows ---------------------------------------------------------------

bool AccessibilityDriverUIA::window_create(DisplayServer::WindowID p_window_id, void *p_handle) {
	ERR_FAIL_COND_V(windows.has(p_window_id), false);

	WindowData &wd = windows[p_window_id];
	AccessibilityElement *ae = memnew(AccessibilityElement);
	ae->role = AccessibilityAdapterRole::WINDOW;
	ae->window_id = p_window_id;
	wd.root_id = rid_owner.make_rid(ae);

	wd.adapter = AccessibilityAdapter::create(p_handle, &_accessibility_initial_tree_update_callback, &_accessibility_action_callback, window_user_data(p_window_id));
	if (wd.adapter != nullptr) {
		return true;
	}
	rid_owner.free(wd.root_id);
	memdelete(ae);
	windows.erase(p_window_id);
	return false;
}

void AccessibilityDriverUIA::window_destroy(DisplayServer::WindowID p_window_id) {
	WindowData *wd = windows.getptr(p_window_id);
	ERR_FAIL_NULL(wd);
	AccessibilityAdapter::release(wd->adapter);
	wd->adapter = nullptr;
	accessibility_free_element(wd->root_id);
	windows.erase(p_window_id);
	// Free-standing elements of the window are unreachable once it is gone:
	// free them too, so nothing of the window outlives it.
	const LocalVector<RID> owned = rid_owner.get_owned_list();
	for (uint32_t i = 0; i < owned.size(); i++) {
		const AccessibilityElement *ae = rid_owner.get_or_null(owned[i]);
		if (ae != nullptr && ae->window_id == p_window_id) {
			accessibility_free_element(owned[i]);
		}
	}
}

RID AccessibilityDriverUIA::accessibility_get_window_root(DisplayServer::WindowID p_window_id) const {
	const WindowData *wd = windows.getptr(p_window_id);
	ERR_FAIL_NULL_V(wd, RID());
	return wd->root_id;
}

void AccessibilityDriverUIA::accessibility_set_window_rect(DisplayServer::WindowID p_window_id, const Rect2 &p_rect_out, const Rect2 &p_rect_in) {
	// The adapter follows the native window's geometry itself.
}

void AccessibilityDriverUIA::accessibility_set_window_focused(DisplayServer::WindowID p_window_id, bool p_focused) {
	const WindowData *wd = windows.getptr(p_window_id);
	ERR_FAIL_NULL(wd);
	// The adapter follows window activation itself.
}

// --- Elements ----------------------------------------------------------------

RID AccessibilityDriverUIA::accessibility_create_element(DisplayServer::WindowID p_window_id, DisplayServer::AccessibilityRole p_role) {
	AccessibilityElement *ae = memnew(AccessibilityElement);
	ae->role = _map_role(p_role);
	ae->window_id = p_window_id;
	return rid_owner.make_rid(ae);
}

RID AccessibilityDriverUIA::accessibility_create_sub_element(const RID &p_parent_rid, DisplayServer::AccessibilityRole p_role, int p_insert_pos) {
	AccessibilityElement *parent_ae = rid_owner.get_or_null(p_parent_rid);
	ERR_FAIL_NULL_V(parent_ae, RID());
	WindowData *wd = windows.getptr(parent_ae->window_id);
	ERR_FAIL_NULL_V(wd, RID());

	AccessibilityElement *ae = _new_sub_element(parent_ae, p_parent_rid, _map_role(p_role));
	const RID rid = rid_owner.make_rid(ae);
	_insert_child(parent_ae, rid, p_insert_pos);
	wd->update.insert(rid, true);
	return rid;
}

AccessibilityDriverUIA::AccessibilityElement *AccessibilityDriverUIA::_new_sub_element(const AccessibilityElement *p_parent, const RID &p_parent_rid, AccessibilityAdapterRole p_role) {
	AccessibilityElement *ae = memnew(AccessibilityElement);
	ae->role = p_role;
	ae->window_id = p_parent->window_id;
	ae->parent = p_parent_rid;
	ae->node = memnew(AccessibilityNode(p_role));
	return ae;
}

bool AccessibilityDriverUIA::accessibility_has_element(const RID &p_id) const {
	return rid_owner.owns(p_id);
}

void AccessibilityDriverUIA::_free_recursive(WindowData *p_wd, const RID &p_id) {
	if (p_wd != nullptr) {
		p_wd->update.erase(p_id);
	}
	AccessibilityElement *ae = rid_owner.get_or_null(p_id);
	if (ae == nullptr) {
		return;
	}
	for (uint32_t i = 0; i < ae->children.size(); i++) {
		_free_recursive(p_wd, ae->children[i]);
	}
	if (ae->node != nullptr) {
		memdelete(ae->node);
	}
	memdelete(ae);
	rid_owner.free(p_id);
}

void AccessibilityDriverUIA::accessibility_free_element(const RID &p_id) {
	ERR_FAIL_COND_MSG(in_accessibility_update, "Element can't be removed inside NOTIFICATION_ACCESSIBILITY_UPDATE notification.");
	AccessibilityElement *ae = rid_owner.get_or_null(p_id);
	if (ae == nullptr) {
		return;
	}
	WindowData *wd = windows.getptr(ae->window_id);
	AccessibilityElement *parent_ae = rid_owner.get_or_null(ae->parent);
	if (parent_ae != nullptr) {
		const int64_t index = parent_ae->children.find(p_id);
		if (index >= 0) {
			parent_ae->children.remove_at(uint32_t(index));
		}
	}
	_free_recursive(wd, p_id);
}

void AccessibilityDriverUIA::accessibility_element_set_meta(const RID &p_id, const Variant &p_meta) {
	ERR_FAIL_COND_MSG(!in_accessibility_update, A11Y_UPDATE_PASS_MESSAGE);
	AccessibilityElement *ae = rid_owner.get_or_null(p_id);
	ERR_FAIL_NULL(ae);
	ae->meta = p_meta;
}

Variant AccessibilityDriverUIA::accessibility_element_get_meta(const RID &p_id) const {
	const AccessibilityElement *ae = rid_owner.get_or_null(p_id);
	ERR_FAIL_NULL_V(ae, Variant());
	return ae->meta;
}

bool AccessibilityDriverUIA::_ensure_node(const RID &p_id, AccessibilityElement *p_ae) {
	if (p_ae->node != nullptr) {
		return true;
	}
	WindowData *wd = windows.getptr(p_ae->window_id);
	ERR_FAIL_NULL_V(wd, false);
	wd->update.insert(p_id, true);
	p_ae->node = _new_node(p_ae);
	return true;
}

// --- Update pass ---------------------------------------------------------------

void AccessibilityDriverUIA::accessibility_update_if_active(const Callable &p_callable) {
	ERR_FAIL_COND(!p_callable.is_valid());
	update_callback = p_callable;
	// The GUI may open or close windows from its callback: walk a copy of the
	// ids and look each window up again.
	LocalVector<DisplayServer::WindowID> ids;
	for (const KeyValuePair<DisplayServer::WindowID, WindowData> &E : windows) {
		ids.push_back(E.key);
	}
	for (uint32_t i = 0; i < ids.size(); i++) {
		const WindowData *wd = windows.getptr(ids[i]);
		if (wd == nullptr) {
			continue;
		}
		AccessibilityAdapter *adapter = wd->adapter;
		AccessibilityQueuedEvents *events = adapter->update_if_active(&_accessibility_build_tree_update, window_user_data(ids[i]));
		if (events != nullptr) {
			adapter->raise_events(events);
		}
	}
	update_callback = Callable();
}

void AccessibilityDriverUIA::accessibility_update_set_focus(const RID &p_id) {
	ERR_FAIL_COND_MSG(!in_accessibility_update, A11Y_UPDATE_PASS_MESSAGE);
	focus = rid_owner.owns(p_id) ? p_id : RID();
}

AccessibilityTreeUpdate *AccessibilityDriverUIA::_accessibility_build_tree_update(void *p_user_data) {
	const DisplayServer::WindowID window_id = window_from_user_data(p_user_data);
	ERR_FAIL_COND_V(!singleton->windows.has(window_id), nullptr);

	singleton->in_accessibility_update = true;
	if (singleton->update_callback.is_valid()) {
		singleton->update_callback.call(int64_t(window_id));
	}
	singleton->in_accessibility_update = false;

	// The callback may have closed the window.
	WindowData *wd_ptr = singleton->windows.getptr(window_id);
	if (wd_ptr == nullptr) {
		return nullptr;
	}
	WindowData &wd = *wd_ptr;
	const AccessibilityElement *focus_ae = singleton->rid_owner.get_or_null(singleton->focus);
	const RID focus_id = (focus_ae != nullptr && focus_ae->window_id == window_id) ? singleton->focus : wd.root_id;

	AccessibilityTreeUpdate *tree_update = wd.update.is_empty()
											   ? memnew(AccessibilityTreeUpdate(focus_id.get_id()))
											   : memnew(AccessibilityTreeUpdate(focus_id.get_id(), wd.update.size()));
	for (const KeyValuePair<RID, bool> &E : wd.update) {
		AccessibilityElement *ae = singleton->rid_owner.get_or_null(E.key);
		if (ae == nullptr || ae->node == nullptr) {
			continue;
		}
		for (uint32_t i = 0; i < ae->children.size(); i++) {
			ae->node->list(AccessibilityRelationList::CHILDREN).push_back(ae->children[i].get_id());
		}
		tree_update->push(E.key.get_id(), ae->node);
		ae->node = nullptr;
	}
	wd.update.clear();
	return tree_update;
}

AccessibilityTreeUpdate *AccessibilityDriverUIA::_accessibility_initial_tree_update_callback(void *p_user_data) {
	const DisplayServer::WindowID window_id = window_from_user_data(p_user_data);
	const WindowData *wd = singleton->windows.getptr(window_id);
	ERR_FAIL_NULL_V(wd, nullptr);

	AccessibilityNode *node = memnew(AccessibilityNode(AccessibilityAdapterRole::WINDOW));
	node->set_text(AccessibilityText::LABEL, String("Orvex Engine").utf8());
	node->set_flag(AccessibilityNodeFlag::BUSY, true);

	AccessibilityTreeUpdate *tree_update = memnew(AccessibilityTreeUpdate(wd->root_id.get_id(), 1));
	tree_update->root = wd->root_id.get_id();
	tree_update->push(wd->root_id.get_id(), node);
	return tree_update;
}

// --- Client requests -----------------------------------------------------------

void AccessibilityDriverUIA::_accessibility_action_callback(const AccessibilityActionRequest &p_request, void *p_user_data) {
	const DisplayServer::WindowID window_id = window_from_user_data(p_user_data);
	ERR_FAIL_COND(!singleton->windows.has(window_id));

	RID_PtrOwner<AccessibilityElement> &owner = singleton->rid_owner;
	const AccessibilityElement *ae = owner.get_or_null(RID::from_uint64(p_request.target));
	ERR_FAIL_NULL(ae);

	const uint8_t action = uint8_t(p_request.action);
	Variant data;
	// A text run has no callables of its own: bringing it into view is its
	// line container's business, told which run it is.
	if (!ae->actions.has(action) && ae->role == AccessibilityAdapterRole::TEXT_RUN && p_request.action == AccessibilityAdapterAction::SCROLL_INTO_VIEW) {
		const AccessibilityElement *root_ae = owner.get_or_null(ae->parent);
		ERR_FAIL_NULL(root_ae);
		data = root_ae->run;
		ae = root_ae;
	}
	const Callable *callable = ae->actions.getptr(action);
	if (callable == nullptr || !callable->is_valid()) {
		return;
	}

	using Request = AccessibilityActionRequest;
	switch (p_request.data_kind) {
		case Request::DATA_NONE:
			break;
		case Request::DATA_CUSTOM_ACTION:
			data = int64_t(p_request.custom_action_id);
			break;
		case Request::DATA_VALUE: {
			String value;
			value.append_utf8(p_request.value.get_data());
			data = value;
		} break;
		case Request::DATA_NUMERIC_VALUE:
			data = p_request.numeric_value;
			break;
		case Request::DATA_SCROLL_UNIT:
			if (p_request.scroll_unit == Request::SCROLL_UNIT_ITEM) {
				data = int64_t(DisplayServer::SCROLL_UNIT_ITEM);
			} else if (p_request.scroll_unit == Request::SCROLL_UNIT_PAGE) {
				data = int64_t(DisplayServer::SCROLL_UNIT_PAGE);
			}
			break;
		case Request::DATA_SCROLL_HINT:
			data = int64_t(p_request.scroll_hint);
			break;
		case Request::DATA_SCROLL_TO_POINT:
		case Request::DATA_SET_SCROLL_OFFSET:
			data = Vector2(float(p_request.point_x), float(p_request.point_y));
			break;
		case Request::DATA_SET_TEXT_SELECTION: {
			const AccessibilityElement *start_ae = owner.get_or_null(RID::from_uint64(p_request.text_selection.anchor.node));
			ERR_FAIL_NULL(start_ae);
			const AccessibilityElement *end_ae = owner.get_or_null(RID::from_uint64(p_request.text_selection.focus.node));
			ERR_FAIL_NULL(end_ae);
			Dictionary selection;
			selection["start_element"] = start_ae->parent;
			selection["start_char"] = int64_t(start_ae->run.x) + int64_t(p_request.text_selection.anchor.character_index);
			selection["end_element"] = end_ae->parent;
			selection["end_char"] = int64_t(end_ae->run.x) + int64_t(p_request.text_selection.focus.character_index);
			data = selection;
		} break;
	}
	// Never inside the adapter's callback: the GUI runs it at the next flush.
	callable->call_deferred(data);
}
