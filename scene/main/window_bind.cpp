// Window's script face: methods, properties, signals and constants in their
// registration order.
#include "scene/main/window.h"

#include "core/object/class_db.h"

void Window::_bind_methods() {
	const StringName cls = get_class_static();
	ClassDB::bind_method(D_METHOD("set_title", "title"), &Window::set_title);
	ClassDB::bind_method(D_METHOD("get_title"), &Window::get_title);
	ClassDB::bind_method(D_METHOD("set_initial_position", "initial_position"), &Window::set_initial_position);
	ClassDB::bind_method(D_METHOD("get_initial_position"), &Window::get_initial_position);
	ClassDB::bind_method(D_METHOD("set_current_screen", "index"), &Window::set_current_screen);
	ClassDB::bind_method(D_METHOD("get_current_screen"), &Window::get_current_screen);
	ClassDB::bind_method(D_METHOD("set_position", "position"), &Window::set_position);
	ClassDB::bind_method(D_METHOD("get_position"), &Window::get_position);
	ClassDB::bind_method(D_METHOD("move_to_center"), &Window::move_to_center);
	ClassDB::bind_method(D_METHOD("set_size", "size"), &Window::set_size);
	ClassDB::bind_method(D_METHOD("get_size"), &Window::get_size);
	ClassDB::bind_method(D_METHOD("reset_size"), &Window::reset_size);
	ClassDB::bind_method(D_METHOD("get_position_with_decorations"), &Window::get_position_with_decorations);
	ClassDB::bind_method(D_METHOD("get_size_with_decorations"), &Window::get_size_with_decorations);
	ClassDB::bind_method(D_METHOD("set_max_size", "max_size"), &Window::set_max_size);
	ClassDB::bind_method(D_METHOD("get_max_size"), &Window::get_max_size);
	ClassDB::bind_method(D_METHOD("set_min_size", "min_size"), &Window::set_min_size);
	ClassDB::bind_method(D_METHOD("get_min_size"), &Window::get_min_size);
	ClassDB::bind_method(D_METHOD("set_mode", "mode"), &Window::set_mode);
	ClassDB::bind_method(D_METHOD("get_mode"), &Window::get_mode);
	ClassDB::bind_method(D_METHOD("set_flag", "flag", "enabled"), &Window::set_flag);
	ClassDB::bind_method(D_METHOD("get_flag", "flag"), &Window::get_flag);
	ClassDB::bind_method(D_METHOD("is_maximize_allowed"), &Window::is_maximize_allowed);
	ClassDB::bind_method(D_METHOD("request_attention"), &Window::request_attention);
	ClassDB::bind_method(D_METHOD("move_to_foreground"), &Window::move_to_foreground);
	// set_visible and get_window_id dispatch to the most derived override.
	ClassDB::bind_method(D_METHOD("set_visible", "visible"), &Window::set_visible);
	ClassDB::bind_method(D_METHOD("is_visible"), &Window::is_visible);
	ClassDB::bind_method(D_METHOD("hide"), &Window::hide);
	ClassDB::bind_method(D_METHOD("show"), &Window::show);
	ClassDB::bind_method(D_METHOD("set_transient", "transient"), &Window::set_transient);
	ClassDB::bind_method(D_METHOD("is_transient"), &Window::is_transient);
	ClassDB::bind_method(D_METHOD("set_transient_to_focused", "enable"), &Window::set_transient_to_focused);
	ClassDB::bind_method(D_METHOD("is_transient_to_focused"), &Window::is_transient_to_focused);
	ClassDB::bind_method(D_METHOD("set_exclusive", "exclusive"), &Window::set_exclusive);
	ClassDB::bind_method(D_METHOD("is_exclusive"), &Window::is_exclusive);
	ClassDB::bind_method(D_METHOD("set_unparent_when_invisible", "unparent"), &Window::set_unparent_when_invisible);
	ClassDB::bind_method(D_METHOD("can_draw"), &Window::can_draw);
	ClassDB::bind_method(D_METHOD("has_focus"), &Window::has_focus);
	ClassDB::bind_method(D_METHOD("grab_focus"), &Window::grab_focus);
	ClassDB::bind_method(D_METHOD("start_drag"), &Window::start_drag);
	ClassDB::bind_method(D_METHOD("start_resize", "edge"), &Window::start_resize);
	ClassDB::bind_method(D_METHOD("set_ime_active", "active"), &Window::set_ime_active);
	ClassDB::bind_method(D_METHOD("set_ime_position", "position"), &Window::set_ime_position);
	ClassDB::bind_method(D_METHOD("is_embedded"), &Window::is_embedded);
	ClassDB::bind_method(D_METHOD("get_contents_minimum_size"), &Window::get_contents_minimum_size);
	ClassDB::bind_method(D_METHOD("set_force_native", "force_native"), &Window::set_force_native);
	ClassDB::bind_method(D_METHOD("get_force_native"), &Window::get_force_native);
	ClassDB::bind_method(D_METHOD("set_content_scale_size", "size"), &Window::set_content_scale_size);
	ClassDB::bind_method(D_METHOD("get_content_scale_size"), &Window::get_content_scale_size);
	ClassDB::bind_method(D_METHOD("set_content_scale_mode", "mode"), &Window::set_content_scale_mode);
	ClassDB::bind_method(D_METHOD("get_content_scale_mode"), &Window::get_content_scale_mode);
	ClassDB::bind_method(D_METHOD("set_content_scale_aspect", "aspect"), &Window::set_content_scale_aspect);
	ClassDB::bind_method(D_METHOD("get_content_scale_aspect"), &Window::get_content_scale_aspect);
	ClassDB::bind_method(D_METHOD("set_content_scale_stretch", "stretch"), &Window::set_content_scale_stretch);
	ClassDB::bind_method(D_METHOD("get_content_scale_stretch"), &Window::get_content_scale_stretch);
	ClassDB::bind_method(D_METHOD("set_nonclient_area", "area"), &Window::set_nonclient_area);
	ClassDB::bind_method(D_METHOD("get_nonclient_area"), &Window::get_nonclient_area);
	ClassDB::bind_method(D_METHOD("set_keep_title_visible", "title_visible"), &Window::set_keep_title_visible);
	ClassDB::bind_method(D_METHOD("get_keep_title_visible"), &Window::get_keep_title_visible);
	ClassDB::bind_method(D_METHOD("set_content_scale_factor", "factor"), &Window::set_content_scale_factor);
	ClassDB::bind_method(D_METHOD("get_content_scale_factor"), &Window::get_content_scale_factor);
	ClassDB::bind_method(D_METHOD("set_mouse_passthrough_polygon", "polygon"), &Window::set_mouse_passthrough_polygon);
	ClassDB::bind_method(D_METHOD("get_mouse_passthrough_polygon"), &Window::get_mouse_passthrough_polygon);
	ClassDB::bind_method(D_METHOD("set_wrap_controls", "enable"), &Window::set_wrap_controls);
	ClassDB::bind_method(D_METHOD("is_wrapping_controls"), &Window::is_wrapping_controls);
	ClassDB::bind_method(D_METHOD("child_controls_changed"), &Window::child_controls_changed);
	ClassDB::bind_method(D_METHOD("set_theme", "theme"), &Window::set_theme);
	ClassDB::bind_method(D_METHOD("get_theme"), &Window::get_theme);
	ClassDB::bind_method(D_METHOD("set_theme_type_variation", "theme_type"), &Window::set_theme_type_variation);
	ClassDB::bind_method(D_METHOD("get_theme_type_variation"), &Window::get_theme_type_variation);
	ClassDB::bind_method(D_METHOD("begin_bulk_theme_override"), &Window::begin_bulk_theme_override);
	ClassDB::bind_method(D_METHOD("end_bulk_theme_override"), &Window::end_bulk_theme_override);
	// The font entries join these lists once font resources exist.
	ClassDB::bind_method(D_METHOD("add_theme_icon_override", "name", "texture"), &Window::add_theme_icon_override);
	ClassDB::bind_method(D_METHOD("add_theme_stylebox_override", "name", "stylebox"), &Window::add_theme_style_override);
	ClassDB::bind_method(D_METHOD("add_theme_font_size_override", "name", "font_size"), &Window::add_theme_font_size_override);
	ClassDB::bind_method(D_METHOD("add_theme_color_override", "name", "color"), &Window::add_theme_color_override);
	ClassDB::bind_method(D_METHOD("add_theme_constant_override", "name", "constant"), &Window::add_theme_constant_override);
	ClassDB::bind_method(D_METHOD("remove_theme_icon_override", "name"), &Window::remove_theme_icon_override);
	ClassDB::bind_method(D_METHOD("remove_theme_stylebox_override", "name"), &Window::remove_theme_style_override);
	ClassDB::bind_method(D_METHOD("remove_theme_font_size_override", "name"), &Window::remove_theme_font_size_override);
	ClassDB::bind_method(D_METHOD("remove_theme_color_override", "name"), &Window::remove_theme_color_override);
	ClassDB::bind_method(D_METHOD("remove_theme_constant_override", "name"), &Window::remove_theme_constant_override);
	ClassDB::bind_method(D_METHOD("get_theme_icon", "name", "theme_type"), &Window::get_theme_icon, StringName());
	ClassDB::bind_method(D_METHOD("get_theme_stylebox", "name", "theme_type"), &Window::get_theme_stylebox, StringName());
	ClassDB::bind_method(D_METHOD("get_theme_font_size", "name", "theme_type"), &Window::get_theme_font_size, StringName());
	ClassDB::bind_method(D_METHOD("get_theme_color", "name", "theme_type"), &Window::get_theme_color, StringName());
	ClassDB::bind_method(D_METHOD("get_theme_constant", "name", "theme_type"), &Window::get_theme_constant, StringName());
	ClassDB::bind_method(D_METHOD("has_theme_icon_override", "name"), &Window::has_theme_icon_override);
	ClassDB::bind_method(D_METHOD("has_theme_stylebox_override", "name"), &Window::has_theme_stylebox_override);
	ClassDB::bind_method(D_METHOD("has_theme_font_size_override", "name"), &Window::has_theme_font_size_override);
	ClassDB::bind_method(D_METHOD("has_theme_color_override", "name"), &Window::has_theme_color_override);
	ClassDB::bind_method(D_METHOD("has_theme_constant_override", "name"), &Window::has_theme_constant_override);
	ClassDB::bind_method(D_METHOD("has_theme_icon", "name", "theme_type"), &Window::has_theme_icon, StringName());
	ClassDB::bind_method(D_METHOD("has_theme_stylebox", "name", "theme_type"), &Window::has_theme_stylebox, StringName());
	ClassDB::bind_method(D_METHOD("has_theme_font_size", "name", "theme_type"), &Window::has_theme_font_size, StringName());
	ClassDB::bind_method(D_METHOD("has_theme_color", "name", "theme_type"), &Window::has_theme_color, StringName());
	ClassDB::bind_method(D_METHOD("has_theme_constant", "name", "theme_type"), &Window::has_theme_constant, StringName());
	ClassDB::bind_method(D_METHOD("get_theme_default_base_scale"), &Window::get_theme_default_base_scale);
	ClassDB::bind_method(D_METHOD("get_theme_default_font_size"), &Window::get_theme_default_font_size);
	ClassDB::bind_method(D_METHOD("get_window_id"), &Window::get_window_id);
	ClassDB::bind_method(D_METHOD("set_accessibility_name", "name"), &Window::set_accessibility_name);
	ClassDB::bind_method(D_METHOD("get_accessibility_name"), &Window::get_accessibility_name);
	ClassDB::bind_method(D_METHOD("set_accessibility_description", "description"), &Window::set_accessibility_description);
	ClassDB::bind_method(D_METHOD("get_accessibility_description"), &Window::get_accessibility_description);
	ClassDB::bind_static_method(cls, D_METHOD("get_focused_window"), &Window::get_focused_window);
	ClassDB::bind_method(D_METHOD("set_layout_direction", "direction"), &Window::set_layout_direction);
	ClassDB::bind_method(D_METHOD("get_layout_direction"), &Window::get_layout_direction);
	ClassDB::bind_method(D_METHOD("is_layout_rtl"), &Window::is_layout_rtl);
	ClassDB::bind_method(D_METHOD("set_auto_translate", "enable"), &Window::set_auto_translate);
	ClassDB::bind_method(D_METHOD("is_auto_translating"), &Window::is_auto_translating);
	ClassDB::bind_method(D_METHOD("set_use_font_oversampling", "enable"), &Window::set_use_font_oversampling);
	ClassDB::bind_method(D_METHOD("is_using_font_oversampling"), &Window::is_using_font_oversampling);
	ClassDB::bind_method(D_METHOD("popup", "rect"), &Window::popup, Rect2i());
	ClassDB::bind_method(D_METHOD("popup_on_parent", "parent_rect"), &Window::popup_on_parent);
	ClassDB::bind_method(D_METHOD("popup_centered", "minsize"), &Window::popup_centered, Vector2i());
	ClassDB::bind_method(D_METHOD("popup_centered_ratio", "ratio"), &Window::popup_centered_ratio, 0.8);
	ClassDB::bind_method(D_METHOD("popup_centered_clamped", "minsize", "fallback_ratio"), &Window::popup_centered_clamped, Vector2i(), 0.75);
	ClassDB::bind_method(D_METHOD("popup_exclusive", "from_node", "rect"), &Window::popup_exclusive, Rect2i());
	ClassDB::bind_method(D_METHOD("popup_exclusive_on_parent", "from_node", "parent_rect"), &Window::popup_exclusive_on_parent);
	ClassDB::bind_method(D_METHOD("popup_exclusive_centered", "from_node", "minsize"), &Window::popup_exclusive_centered, Vector2i());
	ClassDB::bind_method(D_METHOD("popup_exclusive_centered_ratio", "from_node", "ratio"), &Window::popup_exclusive_centered_ratio, 0.8);
	ClassDB::bind_method(D_METHOD("popup_exclusive_centered_clamped", "from_node", "minsize", "fallback_ratio"), &Window::popup_exclusive_centered_clamped, Vector2i(), 0.75);

	ClassDB::add_property(cls, PropertyInfo(Variant::INT, "mode", PROPERTY_HINT_ENUM, "Windowed,Minimized,Maximized,Fullscreen,Exclusive Fullscreen"), "set_mode", "get_mode");
	ClassDB::add_property(cls, PropertyInfo(Variant::STRING, "title"), "set_title", "get_title");
	ClassDB::add_property(cls, PropertyInfo(Variant::INT, "initial_position", PROPERTY_HINT_ENUM, "Absolute,Center of Primary Screen,Center of Main Window Screen,Center of Other Screen,Center of Screen With Mouse Pointer,Center of Screen With Keyboard Focus"), "set_initial_position", "get_initial_position");
	ClassDB::add_property(cls, PropertyInfo(Variant::VECTOR2I, "position", PROPERTY_HINT_NONE, "suffix:px"), "set_position", "get_position");
	ClassDB::add_property(cls, PropertyInfo(Variant::VECTOR2I, "size", PROPERTY_HINT_NONE, "suffix:px"), "set_size", "get_size");
	ClassDB::add_property(cls, PropertyInfo(Variant::INT, "current_screen", PROPERTY_HINT_RANGE, "0,64,1,or_greater"), "set_current_screen", "get_current_screen");
	ClassDB::add_property(cls, PropertyInfo(Variant::RECT2I, "nonclient_area"), "set_nonclient_area", "get_nonclient_area");
	ClassDB::add_property(cls, PropertyInfo(Variant::PACKED_VECTOR2_ARRAY, "mouse_passthrough_polygon"), "set_mouse_passthrough_polygon", "get_mouse_passthrough_polygon");

	ClassDB::add_property_group(cls, "Flags", "");
	ClassDB::add_property(cls, PropertyInfo(Variant::BOOL, "visible"), "set_visible", "is_visible");
	ClassDB::add_property(cls, PropertyInfo(Variant::BOOL, "wrap_controls"), "set_wrap_controls", "is_wrapping_controls");
	ClassDB::add_property(cls, PropertyInfo(Variant::BOOL, "transient"), "set_transient", "is_transient");
	ClassDB::add_property(cls, PropertyInfo(Variant::BOOL, "transient_to_focused"), "set_transient_to_focused", "is_transient_to_focused");
	ClassDB::add_property(cls, PropertyInfo(Variant::BOOL, "exclusive"), "set_exclusive", "is_exclusive");
	static const char *const flag_properties[] = { "unresizable", "borderless", "always_on_top", "transparent", "unfocusable", "popup_window", "extend_to_title", "mouse_passthrough", "sharp_corners", "exclude_from_capture", "popup_wm_hint", "minimize_disabled", "maximize_disabled" };
	for (int i = 0; i < FLAG_MAX; i++) {
		ClassDB::add_property(cls, PropertyInfo(Variant::BOOL, flag_properties[i]), "set_flag", "get_flag", i);
	}
	ClassDB::add_property(cls, PropertyInfo(Variant::BOOL, "force_native"), "set_force_native", "get_force_native");

	ClassDB::add_property_group(cls, "Limits", "");
	ClassDB::add_property(cls, PropertyInfo(Variant::VECTOR2I, "min_size", PROPERTY_HINT_NONE, "suffix:px"), "set_min_size", "get_min_size");
	ClassDB::add_property(cls, PropertyInfo(Variant::VECTOR2I, "max_size", PROPERTY_HINT_NONE, "suffix:px"), "set_max_size", "get_max_size");
	ClassDB::add_property(cls, PropertyInfo(Variant::BOOL, "keep_title_visible"), "set_keep_title_visible", "get_keep_title_visible");

	ClassDB::add_property_group(cls, "Content Scale", "content_scale_");
	ClassDB::add_property(cls, PropertyInfo(Variant::VECTOR2I, "content_scale_size"), "set_content_scale_size", "get_content_scale_size");
	ClassDB::add_property(cls, PropertyInfo(Variant::INT, "content_scale_mode", PROPERTY_HINT_ENUM, "Disabled,Canvas Items,Viewport"), "set_content_scale_mode", "get_content_scale_mode");
	ClassDB::add_property(cls, PropertyInfo(Variant::INT, "content_scale_aspect", PROPERTY_HINT_ENUM, "Ignore,Keep,Keep Width,Keep Height,Expand"), "set_content_scale_aspect", "get_content_scale_aspect");
	ClassDB::add_property(cls, PropertyInfo(Variant::INT, "content_scale_stretch", PROPERTY_HINT_ENUM, "Fractional,Integer"), "set_content_scale_stretch", "get_content_scale_stretch");
	ClassDB::add_property(cls, PropertyInfo(Variant::FLOAT, "content_scale_factor", PROPERTY_HINT_RANGE, "0.5,8.0,0.01"), "set_content_scale_factor", "get_content_scale_factor");
	ClassDB::add_property(cls, PropertyInfo(Variant::BOOL, "auto_translate", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_NONE), "set_auto_translate", "is_auto_translating");

	ClassDB::add_property_group(cls, "Accessibility", "accessibility_");
	ClassDB::add_property(cls, PropertyInfo(Variant::STRING, "accessibility_name"), "set_accessibility_name", "get_accessibility_name");
	ClassDB::add_property(cls, PropertyInfo(Variant::STRING, "accessibility_description"), "set_accessibility_description", "get_accessibility_description");

	ClassDB::add_property_group(cls, "Theme", "theme_");
	ClassDB::add_property(cls, PropertyInfo(Variant::OBJECT, "theme", PROPERTY_HINT_RESOURCE_TYPE, "Theme"), "set_theme", "get_theme");
	ClassDB::add_property(cls, PropertyInfo(Variant::STRING, "theme_type_variation", PROPERTY_HINT_ENUM_SUGGESTION), "set_theme_type_variation", "get_theme_type_variation");

	ClassDB::add_signal(cls, MethodInfo("window_input", PropertyInfo(Variant::OBJECT, "event", PROPERTY_HINT_RESOURCE_TYPE, "InputEvent")));
	ClassDB::add_signal(cls, MethodInfo("nonclient_window_input", PropertyInfo(Variant::OBJECT, "event", PROPERTY_HINT_RESOURCE_TYPE, "InputEvent")));
	ClassDB::add_signal(cls, MethodInfo("files_dropped", PropertyInfo(Variant::PACKED_STRING_ARRAY, "files")));
	ClassDB::add_signal(cls, MethodInfo("mouse_entered"));
	ClassDB::add_signal(cls, MethodInfo("mouse_exited"));
	ClassDB::add_signal(cls, MethodInfo("focus_entered"));
	ClassDB::add_signal(cls, MethodInfo("focus_exited"));
	ClassDB::add_signal(cls, MethodInfo("close_requested"));
	ClassDB::add_signal(cls, MethodInfo("go_back_requested"));
	ClassDB::add_signal(cls, MethodInfo("visibility_changed"));
	ClassDB::add_signal(cls, MethodInfo("about_to_popup"));
	ClassDB::add_signal(cls, MethodInfo("theme_changed"));
	ClassDB::add_signal(cls, MethodInfo("dpi_changed"));
	ClassDB::add_signal(cls, MethodInfo("titlebar_changed"));
	ClassDB::add_signal(cls, MethodInfo("title_changed"));

	ClassDB::bind_integer_constant(cls, StringName(), "NOTIFICATION_VISIBILITY_CHANGED", NOTIFICATION_VISIBILITY_CHANGED);
	ClassDB::bind_integer_constant(cls, StringName(), "NOTIFICATION_THEME_CHANGED", NOTIFICATION_THEME_CHANGED);
	static const char *const modes[] = { "MODE_WINDOWED", "MODE_MINIMIZED", "MODE_MAXIMIZED", "MODE_FULLSCREEN", "MODE_EXCLUSIVE_FULLSCREEN" };
	for (int i = 0; i < 5; i++) {
		ClassDB::bind_integer_constant(cls, "Mode", modes[i], i);
	}
	static const char *const flag_names[] = { "FLAG_RESIZE_DISABLED", "FLAG_BORDERLESS", "FLAG_ALWAYS_ON_TOP", "FLAG_TRANSPARENT", "FLAG_NO_FOCUS", "FLAG_POPUP", "FLAG_EXTEND_TO_TITLE", "FLAG_MOUSE_PASSTHROUGH", "FLAG_SHARP_CORNERS", "FLAG_EXCLUDE_FROM_CAPTURE", "FLAG_POPUP_WM_HINT", "FLAG_MINIMIZE_DISABLED", "FLAG_MAXIMIZE_DISABLED", "FLAG_MAX" };
	for (int i = 0; i <= FLAG_MAX; i++) {
		ClassDB::bind_integer_constant(cls, "Flags", flag_names[i], i);
	}
	static const char *const scale_modes[] = { "CONTENT_SCALE_MODE_DISABLED", "CONTENT_SCALE_MODE_CANVAS_ITEMS", "CONTENT_SCALE_MODE_VIEWPORT" };
	for (int i = 0; i < 3; i++) {
		ClassDB::bind_integer_constant(cls, "ContentScaleMode", scale_modes[i], i);
	}
	static const char *const aspects[] = { "CONTENT_SCALE_ASPECT_IGNORE", "CONTENT_SCALE_ASPECT_KEEP", "CONTENT_SCALE_ASPECT_KEEP_WIDTH", "CONTENT_SCALE_ASPECT_KEEP_HEIGHT", "CONTENT_SCALE_ASPECT_EXPAND" };
	for (int i = 0; i < 5; i++) {
		ClassDB::bind_integer_constant(cls, "ContentScaleAspect", aspects[i], i);
	}
	ClassDB::bind_integer_constant(cls, "ContentScaleStretch", "CONTENT_SCALE_STRETCH_FRACTIONAL", CONTENT_SCALE_STRETCH_FRACTIONAL);
	ClassDB::bind_integer_constant(cls, "ContentScaleStretch", "CONTENT_SCALE_STRETCH_INTEGER", CONTENT_SCALE_STRETCH_INTEGER);
	static const char *const directions[] = { "LAYOUT_DIRECTION_INHERITED", "LAYOUT_DIRECTION_APPLICATION_LOCALE", "LAYOUT_DIRECTION_LTR", "LAYOUT_DIRECTION_RTL", "LAYOUT_DIRECTION_SYSTEM_LOCALE", "LAYOUT_DIRECTION_MAX" };
	for (int i = 0; i <= LAYOUT_DIRECTION_MAX; i++) {
		ClassDB::bind_integer_constant(cls, "LayoutDirection", directions[i], i);
	}
	ClassDB::bind_integer_constant(cls, "LayoutDirection", "LAYOUT_DIRECTION_LOCALE", LAYOUT_DIRECTION_APPLICATION_LOCALE);
	static const char *const positions[] = { "WINDOW_INITIAL_POSITION_ABSOLUTE", "WINDOW_INITIAL_POSITION_CENTER_PRIMARY_SCREEN", "WINDOW_INITIAL_POSITION_CENTER_MAIN_WINDOW_SCREEN", "WINDOW_INITIAL_POSITION_CENTER_OTHER_SCREEN", "WINDOW_INITIAL_POSITION_CENTER_SCREEN_WITH_MOUSE_FOCUS", "WINDOW_INITIAL_POSITION_CENTER_SCREEN_WITH_KEYBOARD_FOCUS" };
	for (int i = 0; i < 6; i++) {
		ClassDB::bind_integer_constant(cls, "WindowInitialPosition", positions[i], i);
	}

	VXVIRTUAL_BIND(_get_contents_minimum_size);

	if (ThemeDB::get_singleton()) {
		bind_theme_items();
	}
}
