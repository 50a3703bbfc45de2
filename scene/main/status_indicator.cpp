#include "scene/main/status_indicator.h"

#include "core/object/class_db.h"
#include "scene/main/node_guards.h"
#include "servers/display/display_server.h"

// The display server's tray operations that take the icon, and the native
// menus of popup menus, join here once they are part of the build; until
// then no indicator is ever created and the node keeps its properties.

bool StatusIndicator::_has_feature() const {
	const DisplayServer *ds = DisplayServer::get_singleton();
	return ds && ds->has_feature(DisplayServer::FEATURE_STATUS_INDICATOR);
}

void StatusIndicator::_create_indicator() {
	if (!_has_feature() || !visible || indicator_id != -1) {
		return;
	}
}

void StatusIndicator::_destroy_indicator() {
	if (!_has_feature() || indicator_id == -1) {
		return;
	}
	DisplayServer::get_singleton()->delete_status_indicator(indicator_id);
	indicator_id = -1;
}

void StatusIndicator::_notification(int p_what) {
	NODE_MAIN_THREAD_GUARD;
	switch (p_what) {
		case NOTIFICATION_ENTER_TREE: {
			_create_indicator();
		} break;
		case NOTIFICATION_EXIT_TREE: {
			_destroy_indicator();
		} break;
	}
}

void StatusIndicator::_callback(int p_mouse_button, const Vector2i &p_mouse_position) {
	emit_signal("pressed", p_mouse_button, p_mouse_position);
}

void StatusIndicator::set_icon(const Ref<Texture2D> &p_icon) {
	NODE_MAIN_THREAD_GUARD;
	icon = p_icon;
}

void StatusIndicator::set_tooltip(const String &p_tooltip) {
	NODE_MAIN_THREAD_GUARD;
	tooltip = p_tooltip;
	if (indicator_id != -1) {
		DisplayServer::get_singleton()->status_indicator_set_tooltip(indicator_id, tooltip);
	}
}

void StatusIndicator::set_visible(bool p_visible) {
	NODE_MAIN_THREAD_GUARD;
	if (visible == p_visible) {
		return;
	}
	visible = p_visible;
	if (!is_inside_tree() || !_has_feature()) {
		return;
	}
	if (visible) {
		_create_indicator();
	} else {
		_destroy_indicator();
	}
}

void StatusIndicator::set_menu(const NodePath &p_menu) {
	menu = p_menu;
}

Rect2 StatusIndicator::get_rect() const {
	if (indicator_id == -1) {
		return Rect2();
	}
	return DisplayServer::get_singleton()->status_indicator_get_rect(indicator_id);
}

void StatusIndicator::_bind_methods() {
	const StringName cls = get_class_static();
	ClassDB::bind_method(D_METHOD("set_tooltip", "tooltip"), &StatusIndicator::set_tooltip);
	ClassDB::bind_method(D_METHOD("get_tooltip"), &StatusIndicator::get_tooltip);
	ClassDB::bind_method(D_METHOD("set_icon", "texture"), &StatusIndicator::set_icon);
	ClassDB::bind_method(D_METHOD("get_icon"), &StatusIndicator::get_icon);
	ClassDB::bind_method(D_METHOD("set_visible", "visible"), &StatusIndicator::set_visible);
	ClassDB::bind_method(D_METHOD("is_visible"), &StatusIndicator::is_visible);
	ClassDB::bind_method(D_METHOD("set_menu", "menu"), &StatusIndicator::set_menu);
	ClassDB::bind_method(D_METHOD("get_menu"), &StatusIndicator::get_menu);
	ClassDB::bind_method(D_METHOD("get_rect"), &StatusIndicator::get_rect);

	ClassDB::add_signal(cls, MethodInfo("pressed", PropertyInfo(Variant::INT, "mouse_button"), PropertyInfo(Variant::VECTOR2I, "mouse_position")));

	ClassDB::add_property(cls, PropertyInfo(Variant::STRING, "tooltip", PROPERTY_HINT_MULTILINE_TEXT), "set_tooltip", "get_tooltip");
	ClassDB::add_property(cls, PropertyInfo(Variant::OBJECT, "icon", PROPERTY_HINT_RESOURCE_TYPE, "Texture2D"), "set_icon", "get_icon");
	ClassDB::add_property(cls, PropertyInfo(Variant::NODE_PATH, "menu", PROPERTY_HINT_NODE_PATH_VALID_TYPES, "PopupMenu"), "set_menu", "get_menu");
	ClassDB::add_property(cls, PropertyInfo(Variant::BOOL, "visible"), "set_visible", "is_visible");
}
