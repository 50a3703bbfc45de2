// The script interface of the display server: method binds in the order
// scripts list them, the class constants, and the older call shapes.
#include "servers/display/display_server.h"

#include "core/object/class_db.h"
#include "scene/resources/texture.h"

#include <iterator>

namespace {

struct ClassConstant {
	const char *name;
	int64_t value;
};

struct ClassEnum {
	const char *name; // empty for the plain class constants
	const ClassConstant *constants;
	int count;
};

#define CLASS_ENUM(m_name, m_constants) \
	{ m_name, m_constants, int(std::size(m_constants)) }

const ClassConstant Feature_constants[] = {
	{ "FEATURE_GLOBAL_MENU", 0 },
	{ "FEATURE_SUBWINDOWS", 1 },
	{ "FEATURE_TOUCHSCREEN", 2 },
	{ "FEATURE_MOUSE", 3 },
	{ "FEATURE_MOUSE_WARP", 4 },
	{ "FEATURE_CLIPBOARD", 5 },
	{ "FEATURE_VIRTUAL_KEYBOARD", 6 },
	{ "FEATURE_CURSOR_SHAPE", 7 },
	{ "FEATURE_CUSTOM_CURSOR_SHAPE", 8 },
	{ "FEATURE_NATIVE_DIALOG", 9 },
	{ "FEATURE_IME", 10 },
	{ "FEATURE_WINDOW_TRANSPARENCY", 11 },
	{ "FEATURE_HIDPI", 12 },
	{ "FEATURE_ICON", 13 },
	{ "FEATURE_NATIVE_ICON", 14 },
	{ "FEATURE_ORIENTATION", 15 },
	{ "FEATURE_SWAP_BUFFERS", 16 },
	{ "FEATURE_CLIPBOARD_PRIMARY", 18 },
	{ "FEATURE_TEXT_TO_SPEECH", 19 },
	{ "FEATURE_EXTEND_TO_TITLE", 20 },
	{ "FEATURE_SCREEN_CAPTURE", 21 },
	{ "FEATURE_STATUS_INDICATOR", 22 },
	{ "FEATURE_NATIVE_HELP", 23 },
	{ "FEATURE_NATIVE_DIALOG_INPUT", 24 },
	{ "FEATURE_NATIVE_DIALOG_FILE", 25 },
	{ "FEATURE_NATIVE_DIALOG_FILE_EXTRA", 26 },
	{ "FEATURE_WINDOW_DRAG", 27 },
	{ "FEATURE_SCREEN_EXCLUDE_FROM_CAPTURE", 28 },
	{ "FEATURE_WINDOW_EMBEDDING", 29 },
	{ "FEATURE_NATIVE_DIALOG_FILE_MIME", 30 },
	{ "FEATURE_EMOJI_AND_SYMBOL_PICKER", 31 },
	{ "FEATURE_NATIVE_COLOR_PICKER", 32 },
	{ "FEATURE_SELF_FITTING_WINDOWS", 33 },
	{ "FEATURE_ACCESSIBILITY_SCREEN_READER", 34 },
};
const ClassConstant AccessibilityRole_constants[] = {
	{ "ROLE_UNKNOWN", 0 },
	{ "ROLE_DEFAULT_BUTTON", 1 },
	{ "ROLE_AUDIO", 2 },
	{ "ROLE_VIDEO", 3 },
	{ "ROLE_STATIC_TEXT", 4 },
	{ "ROLE_CONTAINER", 5 },
	{ "ROLE_PANEL", 6 },
	{ "ROLE_BUTTON", 7 },
	{ "ROLE_LINK", 8 },
	{ "ROLE_CHECK_BOX", 9 },
	{ "ROLE_RADIO_BUTTON", 10 },
	{ "ROLE_CHECK_BUTTON", 11 },
	{ "ROLE_SCROLL_BAR", 12 },
	{ "ROLE_SCROLL_VIEW", 13 },
	{ "ROLE_SPLITTER", 14 },
	{ "ROLE_SLIDER", 15 },
	{ "ROLE_SPIN_BUTTON", 16 },
	{ "ROLE_PROGRESS_INDICATOR", 17 },
	{ "ROLE_TEXT_FIELD", 18 },
	{ "ROLE_MULTILINE_TEXT_FIELD", 19 },
	{ "ROLE_COLOR_PICKER", 20 },
	{ "ROLE_TABLE", 21 },
	{ "ROLE_CELL", 22 },
	{ "ROLE_ROW", 23 },
	{ "ROLE_ROW_GROUP", 24 },
	{ "ROLE_ROW_HEADER", 25 },
	{ "ROLE_COLUMN_HEADER", 26 },
	{ "ROLE_TREE", 27 },
	{ "ROLE_TREE_ITEM", 28 },
	{ "ROLE_LIST", 29 },
	{ "ROLE_LIST_ITEM", 30 },
	{ "ROLE_LIST_BOX", 31 },
	{ "ROLE_LIST_BOX_OPTION", 32 },
	{ "ROLE_TAB_BAR", 33 },
	{ "ROLE_TAB", 34 },
	{ "ROLE_TAB_PANEL", 35 },
	{ "ROLE_MENU_BAR", 36 },
	{ "ROLE_MENU", 37 },
	{ "ROLE_MENU_ITEM", 38 },
	{ "ROLE_MENU_ITEM_CHECK_BOX", 39 },
	{ "ROLE_MENU_ITEM_RADIO", 40 },
	{ "ROLE_IMAGE", 41 },
	{ "ROLE_WINDOW", 42 },
	{ "ROLE_TITLE_BAR", 43 },
	{ "ROLE_DIALOG", 44 },
	{ "ROLE_TOOLTIP", 45 },
};
const ClassConstant AccessibilityPopupType_constants[] = {
	{ "POPUP_MENU", 0 },
	{ "POPUP_LIST", 1 },
	{ "POPUP_TREE", 2 },
	{ "POPUP_DIALOG", 3 },
};
const ClassConstant AccessibilityFlags_constants[] = {
	{ "FLAG_HIDDEN", 0 },
	{ "FLAG_MULTISELECTABLE", 1 },
	{ "FLAG_REQUIRED", 2 },
	{ "FLAG_VISITED", 3 },
	{ "FLAG_BUSY", 4 },
	{ "FLAG_MODAL", 5 },
	{ "FLAG_TOUCH_PASSTHROUGH", 6 },
	{ "FLAG_READONLY", 7 },
	{ "FLAG_DISABLED", 8 },
	{ "FLAG_CLIPS_CHILDREN", 9 },
};
const ClassConstant AccessibilityAction_constants[] = {
	{ "ACTION_CLICK", 0 },
	{ "ACTION_FOCUS", 1 },
	{ "ACTION_BLUR", 2 },
	{ "ACTION_COLLAPSE", 3 },
	{ "ACTION_EXPAND", 4 },
	{ "ACTION_DECREMENT", 5 },
	{ "ACTION_INCREMENT", 6 },
	{ "ACTION_HIDE_TOOLTIP", 7 },
	{ "ACTION_SHOW_TOOLTIP", 8 },
	{ "ACTION_SET_TEXT_SELECTION", 9 },
	{ "ACTION_REPLACE_SELECTED_TEXT", 10 },
	{ "ACTION_SCROLL_BACKWARD", 11 },
	{ "ACTION_SCROLL_DOWN", 12 },
	{ "ACTION_SCROLL_FORWARD", 13 },
	{ "ACTION_SCROLL_LEFT", 14 },
	{ "ACTION_SCROLL_RIGHT", 15 },
	{ "ACTION_SCROLL_UP", 16 },
	{ "ACTION_SCROLL_INTO_VIEW", 17 },
	{ "ACTION_SCROLL_TO_POINT", 18 },
	{ "ACTION_SET_SCROLL_OFFSET", 19 },
	{ "ACTION_SET_VALUE", 20 },
	{ "ACTION_SHOW_CONTEXT_MENU", 21 },
	{ "ACTION_CUSTOM", 22 },
};
const ClassConstant AccessibilityLiveMode_constants[] = {
	{ "LIVE_OFF", 0 },
	{ "LIVE_POLITE", 1 },
	{ "LIVE_ASSERTIVE", 2 },
};
const ClassConstant AccessibilityScrollUnit_constants[] = {
	{ "SCROLL_UNIT_ITEM", 0 },
	{ "SCROLL_UNIT_PAGE", 1 },
};
const ClassConstant AccessibilityScrollHint_constants[] = {
	{ "SCROLL_HINT_TOP_LEFT", 0 },
	{ "SCROLL_HINT_BOTTOM_RIGHT", 1 },
	{ "SCROLL_HINT_TOP_EDGE", 2 },
	{ "SCROLL_HINT_BOTTOM_EDGE", 3 },
	{ "SCROLL_HINT_LEFT_EDGE", 4 },
	{ "SCROLL_HINT_RIGHT_EDGE", 5 },
};
const ClassConstant MouseMode_constants[] = {
	{ "MOUSE_MODE_VISIBLE", 0 },
	{ "MOUSE_MODE_HIDDEN", 1 },
	{ "MOUSE_MODE_CAPTURED", 2 },
	{ "MOUSE_MODE_CONFINED", 3 },
	{ "MOUSE_MODE_CONFINED_HIDDEN", 4 },
	{ "MOUSE_MODE_MAX", 5 },
};
const ClassConstant Plain_constants[] = {
	{ "INVALID_SCREEN", -1 },
	{ "SCREEN_WITH_MOUSE_FOCUS", -4 },
	{ "SCREEN_WITH_KEYBOARD_FOCUS", -3 },
	{ "SCREEN_PRIMARY", -2 },
	{ "SCREEN_OF_MAIN_WINDOW", -1 },
	{ "MAIN_WINDOW_ID", 0 },
	{ "INVALID_WINDOW_ID", -1 },
	{ "INVALID_INDICATOR_ID", -1 },
};
const ClassConstant ScreenOrientation_constants[] = {
	{ "SCREEN_LANDSCAPE", 0 },
	{ "SCREEN_PORTRAIT", 1 },
	{ "SCREEN_REVERSE_LANDSCAPE", 2 },
	{ "SCREEN_REVERSE_PORTRAIT", 3 },
	{ "SCREEN_SENSOR_LANDSCAPE", 4 },
	{ "SCREEN_SENSOR_PORTRAIT", 5 },
	{ "SCREEN_SENSOR", 6 },
};
const ClassConstant VirtualKeyboardType_constants[] = {
	{ "KEYBOARD_TYPE_DEFAULT", 0 },
	{ "KEYBOARD_TYPE_MULTILINE", 1 },
	{ "KEYBOARD_TYPE_NUMBER", 2 },
	{ "KEYBOARD_TYPE_NUMBER_DECIMAL", 3 },
	{ "KEYBOARD_TYPE_PHONE", 4 },
	{ "KEYBOARD_TYPE_EMAIL_ADDRESS", 5 },
	{ "KEYBOARD_TYPE_PASSWORD", 6 },
	{ "KEYBOARD_TYPE_URL", 7 },
};
const ClassConstant CursorShape_constants[] = {
	{ "CURSOR_ARROW", 0 },
	{ "CURSOR_IBEAM", 1 },
	{ "CURSOR_POINTING_HAND", 2 },
	{ "CURSOR_CROSS", 3 },
	{ "CURSOR_WAIT", 4 },
	{ "CURSOR_BUSY", 5 },
	{ "CURSOR_DRAG", 6 },
	{ "CURSOR_CAN_DROP", 7 },
	{ "CURSOR_FORBIDDEN", 8 },
	{ "CURSOR_VSIZE", 9 },
	{ "CURSOR_HSIZE", 10 },
	{ "CURSOR_BDIAGSIZE", 11 },
	{ "CURSOR_FDIAGSIZE", 12 },
	{ "CURSOR_MOVE", 13 },
	{ "CURSOR_VSPLIT", 14 },
	{ "CURSOR_HSPLIT", 15 },
	{ "CURSOR_HELP", 16 },
	{ "CURSOR_MAX", 17 },
};
const ClassConstant FileDialogMode_constants[] = {
	{ "FILE_DIALOG_MODE_OPEN_FILE", 0 },
	{ "FILE_DIALOG_MODE_OPEN_FILES", 1 },
	{ "FILE_DIALOG_MODE_OPEN_DIR", 2 },
	{ "FILE_DIALOG_MODE_OPEN_ANY", 3 },
	{ "FILE_DIALOG_MODE_SAVE_FILE", 4 },
};
const ClassConstant WindowMode_constants[] = {
	{ "WINDOW_MODE_WINDOWED", 0 },
	{ "WINDOW_MODE_MINIMIZED", 1 },
	{ "WINDOW_MODE_MAXIMIZED", 2 },
	{ "WINDOW_MODE_FULLSCREEN", 3 },
	{ "WINDOW_MODE_EXCLUSIVE_FULLSCREEN", 4 },
};
const ClassConstant WindowFlags_constants[] = {
	{ "WINDOW_FLAG_RESIZE_DISABLED", 0 },
	{ "WINDOW_FLAG_BORDERLESS", 1 },
	{ "WINDOW_FLAG_ALWAYS_ON_TOP", 2 },
	{ "WINDOW_FLAG_TRANSPARENT", 3 },
	{ "WINDOW_FLAG_NO_FOCUS", 4 },
	{ "WINDOW_FLAG_POPUP", 5 },
	{ "WINDOW_FLAG_EXTEND_TO_TITLE", 6 },
	{ "WINDOW_FLAG_MOUSE_PASSTHROUGH", 7 },
	{ "WINDOW_FLAG_SHARP_CORNERS", 8 },
	{ "WINDOW_FLAG_EXCLUDE_FROM_CAPTURE", 9 },
	{ "WINDOW_FLAG_POPUP_WM_HINT", 10 },
	{ "WINDOW_FLAG_MINIMIZE_DISABLED", 11 },
	{ "WINDOW_FLAG_MAXIMIZE_DISABLED", 12 },
	{ "WINDOW_FLAG_MAX", 13 },
};
const ClassConstant WindowEvent_constants[] = {
	{ "WINDOW_EVENT_MOUSE_ENTER", 0 },
	{ "WINDOW_EVENT_MOUSE_EXIT", 1 },
	{ "WINDOW_EVENT_FOCUS_IN", 2 },
	{ "WINDOW_EVENT_FOCUS_OUT", 3 },
	{ "WINDOW_EVENT_CLOSE_REQUEST", 4 },
	{ "WINDOW_EVENT_GO_BACK_REQUEST", 5 },
	{ "WINDOW_EVENT_DPI_CHANGE", 6 },
	{ "WINDOW_EVENT_TITLEBAR_CHANGE", 7 },
	{ "WINDOW_EVENT_FORCE_CLOSE", 8 },
};
const ClassConstant WindowResizeEdge_constants[] = {
	{ "WINDOW_EDGE_TOP_LEFT", 0 },
	{ "WINDOW_EDGE_TOP", 1 },
	{ "WINDOW_EDGE_TOP_RIGHT", 2 },
	{ "WINDOW_EDGE_LEFT", 3 },
	{ "WINDOW_EDGE_RIGHT", 4 },
	{ "WINDOW_EDGE_BOTTOM_LEFT", 5 },
	{ "WINDOW_EDGE_BOTTOM", 6 },
	{ "WINDOW_EDGE_BOTTOM_RIGHT", 7 },
	{ "WINDOW_EDGE_MAX", 8 },
};
const ClassConstant VSyncMode_constants[] = {
	{ "VSYNC_DISABLED", 0 },
	{ "VSYNC_ENABLED", 1 },
	{ "VSYNC_ADAPTIVE", 2 },
	{ "VSYNC_MAILBOX", 3 },
};
const ClassConstant HandleType_constants[] = {
	{ "DISPLAY_HANDLE", 0 },
	{ "WINDOW_HANDLE", 1 },
	{ "WINDOW_VIEW", 2 },
	{ "OPENGL_CONTEXT", 3 },
	{ "EGL_DISPLAY", 4 },
	{ "EGL_CONFIG", 5 },
};
const ClassConstant TTSUtteranceEvent_constants[] = {
	{ "TTS_UTTERANCE_STARTED", 0 },
	{ "TTS_UTTERANCE_ENDED", 1 },
	{ "TTS_UTTERANCE_CANCELED", 2 },
	{ "TTS_UTTERANCE_BOUNDARY", 3 },
};

// Registration order scripts see.
const ClassEnum class_enums[] = {
	CLASS_ENUM("Feature", Feature_constants),
	CLASS_ENUM("AccessibilityRole", AccessibilityRole_constants),
	CLASS_ENUM("AccessibilityPopupType", AccessibilityPopupType_constants),
	CLASS_ENUM("AccessibilityFlags", AccessibilityFlags_constants),
	CLASS_ENUM("AccessibilityAction", AccessibilityAction_constants),
	CLASS_ENUM("AccessibilityLiveMode", AccessibilityLiveMode_constants),
	CLASS_ENUM("AccessibilityScrollUnit", AccessibilityScrollUnit_constants),
	CLASS_ENUM("AccessibilityScrollHint", AccessibilityScrollHint_constants),
	CLASS_ENUM("MouseMode", MouseMode_constants),
	CLASS_ENUM("", Plain_constants),
	CLASS_ENUM("ScreenOrientation", ScreenOrientation_constants),
	CLASS_ENUM("VirtualKeyboardType", VirtualKeyboardType_constants),
	CLASS_ENUM("CursorShape", CursorShape_constants),
	CLASS_ENUM("FileDialogMode", FileDialogMode_constants),
	CLASS_ENUM("WindowMode", WindowMode_constants),
	CLASS_ENUM("WindowFlags", WindowFlags_constants),
	CLASS_ENUM("WindowEvent", WindowEvent_constants),
	CLASS_ENUM("WindowResizeEdge", WindowResizeEdge_constants),
	CLASS_ENUM("VSyncMode", VSyncMode_constants),
	CLASS_ENUM("HandleType", HandleType_constants),
	CLASS_ENUM("TTSUtteranceEvent", TTSUtteranceEvent_constants),
};

#undef CLASS_ENUM

} // namespace

void DisplayServer::_bind_methods() {
	ClassDB::bind_method(D_METHOD("has_feature", "feature"), &DisplayServer::has_feature);
	ClassDB::bind_method(D_METHOD("get_name"), &DisplayServer::get_name);
	ClassDB::bind_method(D_METHOD("help_set_search_callbacks", "search_callback", "action_callback"), &DisplayServer::help_set_search_callbacks);
	ClassDB::bind_method(D_METHOD("global_menu_set_popup_callbacks", "menu_root", "open_callback", "close_callback"), &DisplayServer::global_menu_set_popup_callbacks);
	ClassDB::bind_method(D_METHOD("global_menu_add_submenu_item", "menu_root", "label", "submenu", "index"), &DisplayServer::global_menu_add_submenu_item, -1);
	ClassDB::bind_method(D_METHOD("global_menu_add_item", "menu_root", "label", "callback", "key_callback", "tag", "accelerator", "index"), &DisplayServer::global_menu_add_item, Callable(), Callable(), Variant(), KEY_NONE, -1);
	ClassDB::bind_method(D_METHOD("global_menu_add_check_item", "menu_root", "label", "callback", "key_callback", "tag", "accelerator", "index"), &DisplayServer::global_menu_add_check_item, Callable(), Callable(), Variant(), KEY_NONE, -1);
	ClassDB::bind_method(D_METHOD("global_menu_add_icon_item", "menu_root", "icon", "label", "callback", "key_callback", "tag", "accelerator", "index"), &DisplayServer::global_menu_add_icon_item, Callable(), Callable(), Variant(), KEY_NONE, -1);
	ClassDB::bind_method(D_METHOD("global_menu_add_icon_check_item", "menu_root", "icon", "label", "callback", "key_callback", "tag", "accelerator", "index"), &DisplayServer::global_menu_add_icon_check_item, Callable(), Callable(), Variant(), KEY_NONE, -1);
	ClassDB::bind_method(D_METHOD("global_menu_add_radio_check_item", "menu_root", "label", "callback", "key_callback", "tag", "accelerator", "index"), &DisplayServer::global_menu_add_radio_check_item, Callable(), Callable(), Variant(), KEY_NONE, -1);
	ClassDB::bind_method(D_METHOD("global_menu_add_icon_radio_check_item", "menu_root", "icon", "label", "callback", "key_callback", "tag", "accelerator", "index"), &DisplayServer::global_menu_add_icon_radio_check_item, Callable(), Callable(), Variant(), KEY_NONE, -1);
	ClassDB::bind_method(D_METHOD("global_menu_add_multistate_item", "menu_root", "label", "max_states", "default_state", "callback", "key_callback", "tag", "accelerator", "index"), &DisplayServer::global_menu_add_multistate_item, Callable(), Callable(), Variant(), KEY_NONE, -1);
	ClassDB::bind_method(D_METHOD("global_menu_add_separator", "menu_root", "index"), &DisplayServer::global_menu_add_separator, -1);
	ClassDB::bind_method(D_METHOD("global_menu_get_item_index_from_text", "menu_root", "text"), &DisplayServer::global_menu_get_item_index_from_text);
	ClassDB::bind_method(D_METHOD("global_menu_get_item_index_from_tag", "menu_root", "tag"), &DisplayServer::global_menu_get_item_index_from_tag);
	ClassDB::bind_method(D_METHOD("global_menu_is_item_checked", "menu_root", "idx"), &DisplayServer::global_menu_is_item_checked);
	ClassDB::bind_method(D_METHOD("global_menu_is_item_checkable", "menu_root", "idx"), &DisplayServer::global_menu_is_item_checkable);
	ClassDB::bind_method(D_METHOD("global_menu_is_item_radio_checkable", "menu_root", "idx"), &DisplayServer::global_menu_is_item_radio_checkable);
	ClassDB::bind_method(D_METHOD("global_menu_get_item_callback", "menu_root", "idx"), &DisplayServer::global_menu_get_item_callback);
	ClassDB::bind_method(D_METHOD("global_menu_get_item_key_callback", "menu_root", "idx"), &DisplayServer::global_menu_get_item_key_callback);
	ClassDB::bind_method(D_METHOD("global_menu_get_item_tag", "menu_root", "idx"), &DisplayServer::global_menu_get_item_tag);
	ClassDB::bind_method(D_METHOD("global_menu_get_item_text", "menu_root", "idx"), &DisplayServer::global_menu_get_item_text);
	ClassDB::bind_method(D_METHOD("global_menu_get_item_submenu", "menu_root", "idx"), &DisplayServer::global_menu_get_item_submenu);
	ClassDB::bind_method(D_METHOD("global_menu_get_item_accelerator", "menu_root", "idx"), &DisplayServer::global_menu_get_item_accelerator);
	ClassDB::bind_method(D_METHOD("global_menu_is_item_disabled", "menu_root", "idx"), &DisplayServer::global_menu_is_item_disabled);
	ClassDB::bind_method(D_METHOD("global_menu_is_item_hidden", "menu_root", "idx"), &DisplayServer::global_menu_is_item_hidden);
	ClassDB::bind_method(D_METHOD("global_menu_get_item_tooltip", "menu_root", "idx"), &DisplayServer::global_menu_get_item_tooltip);
	ClassDB::bind_method(D_METHOD("global_menu_get_item_state", "menu_root", "idx"), &DisplayServer::global_menu_get_item_state);
	ClassDB::bind_method(D_METHOD("global_menu_get_item_max_states", "menu_root", "idx"), &DisplayServer::global_menu_get_item_max_states);
	ClassDB::bind_method(D_METHOD("global_menu_get_item_icon", "menu_root", "idx"), &DisplayServer::global_menu_get_item_icon);
	ClassDB::bind_method(D_METHOD("global_menu_get_item_indentation_level", "menu_root", "idx"), &DisplayServer::global_menu_get_item_indentation_level);
	ClassDB::bind_method(D_METHOD("global_menu_set_item_checked", "menu_root", "idx", "checked"), &DisplayServer::global_menu_set_item_checked);
	ClassDB::bind_method(D_METHOD("global_menu_set_item_checkable", "menu_root", "idx", "checkable"), &DisplayServer::global_menu_set_item_checkable);
	ClassDB::bind_method(D_METHOD("global_menu_set_item_radio_checkable", "menu_root", "idx", "checkable"), &DisplayServer::global_menu_set_item_radio_checkable);
	ClassDB::bind_method(D_METHOD("global_menu_set_item_callback", "menu_root", "idx", "callback"), &DisplayServer::global_menu_set_item_callback);
	ClassDB::bind_method(D_METHOD("global_menu_set_item_hover_callbacks", "menu_root", "idx", "callback"), &DisplayServer::global_menu_set_item_hover_callbacks);
	ClassDB::bind_method(D_METHOD("global_menu_set_item_key_callback", "menu_root", "idx", "key_callback"), &DisplayServer::global_menu_set_item_key_callback);
	ClassDB::bind_method(D_METHOD("global_menu_set_item_tag", "menu_root", "idx", "tag"), &DisplayServer::global_menu_set_item_tag);
	ClassDB::bind_method(D_METHOD("global_menu_set_item_text", "menu_root", "idx", "text"), &DisplayServer::global_menu_set_item_text);
	ClassDB::bind_method(D_METHOD("global_menu_set_item_submenu", "menu_root", "idx", "submenu"), &DisplayServer::global_menu_set_item_submenu);
	ClassDB::bind_method(D_METHOD("global_menu_set_item_accelerator", "menu_root", "idx", "keycode"), &DisplayServer::global_menu_set_item_accelerator);
	ClassDB::bind_method(D_METHOD("global_menu_set_item_disabled", "menu_root", "idx", "disabled"), &DisplayServer::global_menu_set_item_disabled);
	ClassDB::bind_method(D_METHOD("global_menu_set_item_hidden", "menu_root", "idx", "hidden"), &DisplayServer::global_menu_set_item_hidden);
	ClassDB::bind_method(D_METHOD("global_menu_set_item_tooltip", "menu_root", "idx", "tooltip"), &DisplayServer::global_menu_set_item_tooltip);
	ClassDB::bind_method(D_METHOD("global_menu_set_item_state", "menu_root", "idx", "state"), &DisplayServer::global_menu_set_item_state);
	ClassDB::bind_method(D_METHOD("global_menu_set_item_max_states", "menu_root", "idx", "max_states"), &DisplayServer::global_menu_set_item_max_states);
	ClassDB::bind_method(D_METHOD("global_menu_set_item_icon", "menu_root", "idx", "icon"), &DisplayServer::global_menu_set_item_icon);
	ClassDB::bind_method(D_METHOD("global_menu_set_item_indentation_level", "menu_root", "idx", "level"), &DisplayServer::global_menu_set_item_indentation_level);
	ClassDB::bind_method(D_METHOD("global_menu_get_item_count", "menu_root"), &DisplayServer::global_menu_get_item_count);
	ClassDB::bind_method(D_METHOD("global_menu_remove_item", "menu_root", "idx"), &DisplayServer::global_menu_remove_item);
	ClassDB::bind_method(D_METHOD("global_menu_clear", "menu_root"), &DisplayServer::global_menu_clear);
	ClassDB::bind_method(D_METHOD("global_menu_get_system_menu_roots"), &DisplayServer::global_menu_get_system_menu_roots);
	ClassDB::bind_method(D_METHOD("tts_is_speaking"), &DisplayServer::tts_is_speaking);
	ClassDB::bind_method(D_METHOD("tts_is_paused"), &DisplayServer::tts_is_paused);
	ClassDB::bind_method(D_METHOD("tts_get_voices"), &DisplayServer::tts_get_voices);
	ClassDB::bind_method(D_METHOD("tts_get_voices_for_language", "language"), &DisplayServer::tts_get_voices_for_language);
	ClassDB::bind_method(D_METHOD("tts_speak", "text", "voice", "volume", "pitch", "rate", "utterance_id", "interrupt"), &DisplayServer::tts_speak, 50, 1.0, 1.0, 0, false);
	ClassDB::bind_method(D_METHOD("tts_pause"), &DisplayServer::tts_pause);
	ClassDB::bind_method(D_METHOD("tts_resume"), &DisplayServer::tts_resume);
	ClassDB::bind_method(D_METHOD("tts_stop"), &DisplayServer::tts_stop);
	ClassDB::bind_method(D_METHOD("tts_set_utterance_callback", "event", "callable"), &DisplayServer::tts_set_utterance_callback);
	ClassDB::bind_method(D_METHOD("_tts_post_utterance_event", "event", "id", "char_pos"), &DisplayServer::tts_post_utterance_event);
	ClassDB::bind_method(D_METHOD("is_dark_mode_supported"), &DisplayServer::is_dark_mode_supported);
	ClassDB::bind_method(D_METHOD("is_dark_mode"), &DisplayServer::is_dark_mode);
	ClassDB::bind_method(D_METHOD("get_accent_color"), &DisplayServer::get_accent_color);
	ClassDB::bind_method(D_METHOD("get_base_color"), &DisplayServer::get_base_color);
	ClassDB::bind_method(D_METHOD("set_system_theme_change_callback", "callable"), &DisplayServer::set_system_theme_change_callback);
	ClassDB::bind_method(D_METHOD("mouse_set_mode", "mouse_mode"), &DisplayServer::mouse_set_mode);
	ClassDB::bind_method(D_METHOD("mouse_get_mode"), &DisplayServer::mouse_get_mode);
	ClassDB::bind_method(D_METHOD("warp_mouse", "position"), &DisplayServer::warp_mouse);
	ClassDB::bind_method(D_METHOD("mouse_get_position"), &DisplayServer::mouse_get_position);
	ClassDB::bind_method(D_METHOD("mouse_get_button_state"), &DisplayServer::mouse_get_button_state);
	ClassDB::bind_method(D_METHOD("clipboard_set", "clipboard"), &DisplayServer::clipboard_set);
	ClassDB::bind_method(D_METHOD("clipboard_get"), &DisplayServer::clipboard_get);
	ClassDB::bind_method(D_METHOD("clipboard_get_image"), &DisplayServer::clipboard_get_image);
	ClassDB::bind_method(D_METHOD("clipboard_has"), &DisplayServer::clipboard_has);
	ClassDB::bind_method(D_METHOD("clipboard_has_image"), &DisplayServer::clipboard_has_image);
	ClassDB::bind_method(D_METHOD("clipboard_set_primary", "clipboard_primary"), &DisplayServer::clipboard_set_primary);
	ClassDB::bind_method(D_METHOD("clipboard_get_primary"), &DisplayServer::clipboard_get_primary);
	ClassDB::bind_method(D_METHOD("get_display_cutouts"), &DisplayServer::get_display_cutouts);
	ClassDB::bind_method(D_METHOD("get_display_safe_area"), &DisplayServer::get_display_safe_area);
	ClassDB::bind_method(D_METHOD("get_screen_count"), &DisplayServer::get_screen_count);
	ClassDB::bind_method(D_METHOD("get_primary_screen"), &DisplayServer::get_primary_screen);
	ClassDB::bind_method(D_METHOD("get_keyboard_focus_screen"), &DisplayServer::get_keyboard_focus_screen);
	ClassDB::bind_method(D_METHOD("get_screen_from_rect", "rect"), &DisplayServer::get_screen_from_rect);
	ClassDB::bind_method(D_METHOD("screen_get_position", "screen"), &DisplayServer::screen_get_position, -1);
	ClassDB::bind_method(D_METHOD("screen_get_size", "screen"), &DisplayServer::screen_get_size, -1);
	ClassDB::bind_method(D_METHOD("screen_get_usable_rect", "screen"), &DisplayServer::screen_get_usable_rect, -1);
	ClassDB::bind_method(D_METHOD("screen_get_dpi", "screen"), &DisplayServer::screen_get_dpi, -1);
	ClassDB::bind_method(D_METHOD("screen_get_scale", "screen"), &DisplayServer::screen_get_scale, -1);
	ClassDB::bind_method(D_METHOD("is_touchscreen_available"), &DisplayServer::is_touchscreen_available);
	ClassDB::bind_method(D_METHOD("screen_get_max_scale"), &DisplayServer::screen_get_max_scale);
	ClassDB::bind_method(D_METHOD("screen_get_refresh_rate", "screen"), &DisplayServer::screen_get_refresh_rate, -1);
	ClassDB::bind_method(D_METHOD("screen_get_pixel", "position"), &DisplayServer::screen_get_pixel);
	ClassDB::bind_method(D_METHOD("screen_get_image", "screen"), &DisplayServer::screen_get_image, -1);
	ClassDB::bind_method(D_METHOD("screen_get_image_rect", "rect"), &DisplayServer::screen_get_image_rect);
	ClassDB::bind_method(D_METHOD("screen_set_orientation", "orientation", "screen"), &DisplayServer::screen_set_orientation, -1);
	ClassDB::bind_method(D_METHOD("screen_get_orientation", "screen"), &DisplayServer::screen_get_orientation, -1);
	ClassDB::bind_method(D_METHOD("screen_set_keep_on", "enable"), &DisplayServer::screen_set_keep_on);
	ClassDB::bind_method(D_METHOD("screen_is_kept_on"), &DisplayServer::screen_is_kept_on);
	ClassDB::bind_method(D_METHOD("get_window_list"), &DisplayServer::get_window_list);
	ClassDB::bind_method(D_METHOD("get_window_at_screen_position", "position"), &DisplayServer::get_window_at_screen_position);
	ClassDB::bind_method(D_METHOD("window_get_native_handle", "handle_type", "window_id"), &DisplayServer::window_get_native_handle, 0);
	ClassDB::bind_method(D_METHOD("window_get_active_popup"), &DisplayServer::window_get_active_popup);
	ClassDB::bind_method(D_METHOD("window_set_popup_safe_rect", "window", "rect"), &DisplayServer::window_set_popup_safe_rect);
	ClassDB::bind_method(D_METHOD("window_get_popup_safe_rect", "window"), &DisplayServer::window_get_popup_safe_rect);
	ClassDB::bind_method(D_METHOD("window_set_title", "title", "window_id"), &DisplayServer::window_set_title, 0);
	ClassDB::bind_method(D_METHOD("window_get_title_size", "title", "window_id"), &DisplayServer::window_get_title_size, 0);
	ClassDB::bind_method(D_METHOD("window_set_mouse_passthrough", "region", "window_id"), &DisplayServer::window_set_mouse_passthrough, 0);
	ClassDB::bind_method(D_METHOD("window_get_current_screen", "window_id"), &DisplayServer::window_get_current_screen, 0);
	ClassDB::bind_method(D_METHOD("window_set_current_screen", "screen", "window_id"), &DisplayServer::window_set_current_screen, 0);
	ClassDB::bind_method(D_METHOD("window_get_position", "window_id"), &DisplayServer::window_get_position, 0);
	ClassDB::bind_method(D_METHOD("window_get_position_with_decorations", "window_id"), &DisplayServer::window_get_position_with_decorations, 0);
	ClassDB::bind_method(D_METHOD("window_set_position", "position", "window_id"), &DisplayServer::window_set_position, 0);
	ClassDB::bind_method(D_METHOD("window_get_size", "window_id"), &DisplayServer::window_get_size, 0);
	ClassDB::bind_method(D_METHOD("window_set_size", "size", "window_id"), &DisplayServer::window_set_size, 0);
	ClassDB::bind_method(D_METHOD("window_set_rect_changed_callback", "callback", "window_id"), &DisplayServer::window_set_rect_changed_callback, 0);
	ClassDB::bind_method(D_METHOD("window_set_window_event_callback", "callback", "window_id"), &DisplayServer::window_set_window_event_callback, 0);
	ClassDB::bind_method(D_METHOD("window_set_input_event_callback", "callback", "window_id"), &DisplayServer::window_set_input_event_callback, 0);
	ClassDB::bind_method(D_METHOD("window_set_input_text_callback", "callback", "window_id"), &DisplayServer::window_set_input_text_callback, 0);
	ClassDB::bind_method(D_METHOD("window_set_drop_files_callback", "callback", "window_id"), &DisplayServer::window_set_drop_files_callback, 0);
	ClassDB::bind_method(D_METHOD("window_get_attached_instance_id", "window_id"), &DisplayServer::window_get_attached_instance_id, 0);
	ClassDB::bind_method(D_METHOD("window_get_max_size", "window_id"), &DisplayServer::window_get_max_size, 0);
	ClassDB::bind_method(D_METHOD("window_set_max_size", "max_size", "window_id"), &DisplayServer::window_set_max_size, 0);
	ClassDB::bind_method(D_METHOD("window_get_min_size", "window_id"), &DisplayServer::window_get_min_size, 0);
	ClassDB::bind_method(D_METHOD("window_set_min_size", "min_size", "window_id"), &DisplayServer::window_set_min_size, 0);
	ClassDB::bind_method(D_METHOD("window_get_size_with_decorations", "window_id"), &DisplayServer::window_get_size_with_decorations, 0);
	ClassDB::bind_method(D_METHOD("window_get_mode", "window_id"), &DisplayServer::window_get_mode, 0);
	ClassDB::bind_method(D_METHOD("window_set_mode", "mode", "window_id"), &DisplayServer::window_set_mode, 0);
	ClassDB::bind_method(D_METHOD("window_set_flag", "flag", "enabled", "window_id"), &DisplayServer::window_set_flag, 0);
	ClassDB::bind_method(D_METHOD("window_get_flag", "flag", "window_id"), &DisplayServer::window_get_flag, 0);
	ClassDB::bind_method(D_METHOD("window_set_window_buttons_offset", "offset", "window_id"), &DisplayServer::window_set_window_buttons_offset, 0);
	ClassDB::bind_method(D_METHOD("window_get_safe_title_margins", "window_id"), &DisplayServer::window_get_safe_title_margins, 0);
	ClassDB::bind_method(D_METHOD("window_request_attention", "window_id"), &DisplayServer::window_request_attention, 0);
	ClassDB::bind_method(D_METHOD("window_move_to_foreground", "window_id"), &DisplayServer::window_move_to_foreground, 0);
	ClassDB::bind_method(D_METHOD("window_is_focused", "window_id"), &DisplayServer::window_is_focused, 0);
	ClassDB::bind_method(D_METHOD("window_can_draw", "window_id"), &DisplayServer::window_can_draw, 0);
	ClassDB::bind_method(D_METHOD("window_set_transient", "window_id", "parent_window_id"), &DisplayServer::window_set_transient);
	ClassDB::bind_method(D_METHOD("window_set_exclusive", "window_id", "exclusive"), &DisplayServer::window_set_exclusive);
	ClassDB::bind_method(D_METHOD("window_set_ime_active", "active", "window_id"), &DisplayServer::window_set_ime_active, 0);
	ClassDB::bind_method(D_METHOD("window_set_ime_position", "position", "window_id"), &DisplayServer::window_set_ime_position, 0);
	ClassDB::bind_method(D_METHOD("window_set_vsync_mode", "vsync_mode", "window_id"), &DisplayServer::window_set_vsync_mode, 0);
	ClassDB::bind_method(D_METHOD("window_get_vsync_mode", "window_id"), &DisplayServer::window_get_vsync_mode, 0);
	ClassDB::bind_method(D_METHOD("window_is_maximize_allowed", "window_id"), &DisplayServer::window_is_maximize_allowed, 0);
	ClassDB::bind_method(D_METHOD("window_maximize_on_title_dbl_click"), &DisplayServer::window_maximize_on_title_dbl_click);
	ClassDB::bind_method(D_METHOD("window_minimize_on_title_dbl_click"), &DisplayServer::window_minimize_on_title_dbl_click);
	ClassDB::bind_method(D_METHOD("window_start_drag", "window_id"), &DisplayServer::window_start_drag, 0);
	ClassDB::bind_method(D_METHOD("window_start_resize", "edge", "window_id"), &DisplayServer::window_start_resize, 0);
	ClassDB::bind_method(D_METHOD("window_set_color", "color"), &DisplayServer::window_set_color);
	ClassDB::bind_method(D_METHOD("accessibility_should_increase_contrast"), &DisplayServer::accessibility_should_increase_contrast);
	ClassDB::bind_method(D_METHOD("accessibility_should_reduce_animation"), &DisplayServer::accessibility_should_reduce_animation);
	ClassDB::bind_method(D_METHOD("accessibility_should_reduce_transparency"), &DisplayServer::accessibility_should_reduce_transparency);
	ClassDB::bind_method(D_METHOD("accessibility_screen_reader_active"), &DisplayServer::accessibility_screen_reader_active);
	ClassDB::bind_method(D_METHOD("accessibility_create_element", "window_id", "role"), &DisplayServer::accessibility_create_element);
	ClassDB::bind_method(D_METHOD("accessibility_create_sub_element", "parent_rid", "role", "insert_pos"), &DisplayServer::accessibility_create_sub_element, -1);
	ClassDB::bind_method(D_METHOD("accessibility_create_sub_text_edit_elements", "parent_rid", "shaped_text", "min_height", "insert_pos", "is_last_line"), &DisplayServer::accessibility_create_sub_text_edit_elements, -1, false);
	ClassDB::bind_method(D_METHOD("accessibility_has_element", "id"), &DisplayServer::accessibility_has_element);
	ClassDB::bind_method(D_METHOD("accessibility_free_element", "id"), &DisplayServer::accessibility_free_element);
	ClassDB::bind_method(D_METHOD("accessibility_element_set_meta", "id", "meta"), &DisplayServer::accessibility_element_set_meta);
	ClassDB::bind_method(D_METHOD("accessibility_element_get_meta", "id"), &DisplayServer::accessibility_element_get_meta);
	ClassDB::bind_method(D_METHOD("_accessibility_update_if_active", "callback"), &DisplayServer::_accessibility_update_if_active);
	ClassDB::bind_method(D_METHOD("accessibility_set_window_rect", "window_id", "rect_out", "rect_in"), &DisplayServer::accessibility_set_window_rect);
	ClassDB::bind_method(D_METHOD("accessibility_set_window_focused", "window_id", "focused"), &DisplayServer::accessibility_set_window_focused);
	ClassDB::bind_method(D_METHOD("accessibility_update_set_focus", "id"), &DisplayServer::accessibility_update_set_focus);
	ClassDB::bind_method(D_METHOD("accessibility_get_window_root", "window_id"), &DisplayServer::accessibility_get_window_root);
	ClassDB::bind_method(D_METHOD("accessibility_update_set_role", "id", "role"), &DisplayServer::accessibility_update_set_role);
	ClassDB::bind_method(D_METHOD("accessibility_update_set_name", "id", "name"), &DisplayServer::accessibility_update_set_name);
	ClassDB::bind_method(D_METHOD("accessibility_update_set_extra_info", "id", "name"), &DisplayServer::accessibility_update_set_extra_info);
	ClassDB::bind_method(D_METHOD("accessibility_update_set_description", "id", "description"), &DisplayServer::accessibility_update_set_description);
	ClassDB::bind_method(D_METHOD("accessibility_update_set_value", "id", "value"), &DisplayServer::accessibility_update_set_value);
	ClassDB::bind_method(D_METHOD("accessibility_update_set_tooltip", "id", "tooltip"), &DisplayServer::accessibility_update_set_tooltip);
	ClassDB::bind_method(D_METHOD("accessibility_update_set_bounds", "id", "p_rect"), &DisplayServer::accessibility_update_set_bounds);
	ClassDB::bind_method(D_METHOD("accessibility_update_set_transform", "id", "transform"), &DisplayServer::accessibility_update_set_transform);
	ClassDB::bind_method(D_METHOD("accessibility_update_add_child", "id", "child_id"), &DisplayServer::accessibility_update_add_child);
	ClassDB::bind_method(D_METHOD("accessibility_update_add_related_controls", "id", "related_id"), &DisplayServer::accessibility_update_add_related_controls);
	ClassDB::bind_method(D_METHOD("accessibility_update_add_related_details", "id", "related_id"), &DisplayServer::accessibility_update_add_related_details);
	ClassDB::bind_method(D_METHOD("accessibility_update_add_related_described_by", "id", "related_id"), &DisplayServer::accessibility_update_add_related_described_by);
	ClassDB::bind_method(D_METHOD("accessibility_update_add_related_flow_to", "id", "related_id"), &DisplayServer::accessibility_update_add_related_flow_to);
	ClassDB::bind_method(D_METHOD("accessibility_update_add_related_labeled_by", "id", "related_id"), &DisplayServer::accessibility_update_add_related_labeled_by);
	ClassDB::bind_method(D_METHOD("accessibility_update_add_related_radio_group", "id", "related_id"), &DisplayServer::accessibility_update_add_related_radio_group);
	ClassDB::bind_method(D_METHOD("accessibility_update_set_active_descendant", "id", "other_id"), &DisplayServer::accessibility_update_set_active_descendant);
	ClassDB::bind_method(D_METHOD("accessibility_update_set_next_on_line", "id", "other_id"), &DisplayServer::accessibility_update_set_next_on_line);
	ClassDB::bind_method(D_METHOD("accessibility_update_set_previous_on_line", "id", "other_id"), &DisplayServer::accessibility_update_set_previous_on_line);
	ClassDB::bind_method(D_METHOD("accessibility_update_set_member_of", "id", "group_id"), &DisplayServer::accessibility_update_set_member_of);
	ClassDB::bind_method(D_METHOD("accessibility_update_set_in_page_link_target", "id", "other_id"), &DisplayServer::accessibility_update_set_in_page_link_target);
	ClassDB::bind_method(D_METHOD("accessibility_update_set_error_message", "id", "other_id"), &DisplayServer::accessibility_update_set_error_message);
	ClassDB::bind_method(D_METHOD("accessibility_update_set_live", "id", "live"), &DisplayServer::accessibility_update_set_live);
	ClassDB::bind_method(D_METHOD("accessibility_update_add_action", "id", "action", "callable"), &DisplayServer::accessibility_update_add_action);
	ClassDB::bind_method(D_METHOD("accessibility_update_add_custom_action", "id", "action_id", "action_description"), &DisplayServer::accessibility_update_add_custom_action);
	ClassDB::bind_method(D_METHOD("accessibility_update_set_table_row_count", "id", "count"), &DisplayServer::accessibility_update_set_table_row_count);
	ClassDB::bind_method(D_METHOD("accessibility_update_set_table_column_count", "id", "count"), &DisplayServer::accessibility_update_set_table_column_count);
	ClassDB::bind_method(D_METHOD("accessibility_update_set_table_row_index", "id", "index"), &DisplayServer::accessibility_update_set_table_row_index);
	ClassDB::bind_method(D_METHOD("accessibility_update_set_table_column_index", "id", "index"), &DisplayServer::accessibility_update_set_table_column_index);
	ClassDB::bind_method(D_METHOD("accessibility_update_set_table_cell_position", "id", "row_index", "column_index"), &DisplayServer::accessibility_update_set_table_cell_position);
	ClassDB::bind_method(D_METHOD("accessibility_update_set_table_cell_span", "id", "row_span", "column_span"), &DisplayServer::accessibility_update_set_table_cell_span);
	ClassDB::bind_method(D_METHOD("accessibility_update_set_list_item_count", "id", "size"), &DisplayServer::accessibility_update_set_list_item_count);
	ClassDB::bind_method(D_METHOD("accessibility_update_set_list_item_index", "id", "index"), &DisplayServer::accessibility_update_set_list_item_index);
	ClassDB::bind_method(D_METHOD("accessibility_update_set_list_item_level", "id", "level"), &DisplayServer::accessibility_update_set_list_item_level);
	ClassDB::bind_method(D_METHOD("accessibility_update_set_list_item_selected", "id", "selected"), &DisplayServer::accessibility_update_set_list_item_selected);
	ClassDB::bind_method(D_METHOD("accessibility_update_set_list_item_expanded", "id", "expanded"), &DisplayServer::accessibility_update_set_list_item_expanded);
	ClassDB::bind_method(D_METHOD("accessibility_update_set_popup_type", "id", "popup"), &DisplayServer::accessibility_update_set_popup_type);
	ClassDB::bind_method(D_METHOD("accessibility_update_set_checked", "id", "checekd"), &DisplayServer::accessibility_update_set_checked);
	ClassDB::bind_method(D_METHOD("accessibility_update_set_num_value", "id", "position"), &DisplayServer::accessibility_update_set_num_value);
	ClassDB::bind_method(D_METHOD("accessibility_update_set_num_range", "id", "min", "max"), &DisplayServer::accessibility_update_set_num_range);
	ClassDB::bind_method(D_METHOD("accessibility_update_set_num_step", "id", "step"), &DisplayServer::accessibility_update_set_num_step);
	ClassDB::bind_method(D_METHOD("accessibility_update_set_num_jump", "id", "jump"), &DisplayServer::accessibility_update_set_num_jump);
	ClassDB::bind_method(D_METHOD("accessibility_update_set_scroll_x", "id", "position"), &DisplayServer::accessibility_update_set_scroll_x);
	ClassDB::bind_method(D_METHOD("accessibility_update_set_scroll_x_range", "id", "min", "max"), &DisplayServer::accessibility_update_set_scroll_x_range);
	ClassDB::bind_method(D_METHOD("accessibility_update_set_scroll_y", "id", "position"), &DisplayServer::accessibility_update_set_scroll_y);
	ClassDB::bind_method(D_METHOD("accessibility_update_set_scroll_y_range", "id", "min", "max"), &DisplayServer::accessibility_update_set_scroll_y_range);
	ClassDB::bind_method(D_METHOD("accessibility_update_set_text_decorations", "id", "underline", "strikethrough", "overline"), &DisplayServer::accessibility_update_set_text_decorations);
	ClassDB::bind_method(D_METHOD("accessibility_update_set_text_align", "id", "align"), &DisplayServer::accessibility_update_set_text_align);
	ClassDB::bind_method(D_METHOD("accessibility_update_set_text_selection", "id", "text_start_id", "start_char", "text_end_id", "end_char"), &DisplayServer::accessibility_update_set_text_selection);
	ClassDB::bind_method(D_METHOD("accessibility_update_set_flag", "id", "flag", "value"), &DisplayServer::accessibility_update_set_flag);
	ClassDB::bind_method(D_METHOD("accessibility_update_set_classname", "id", "classname"), &DisplayServer::accessibility_update_set_classname);
	ClassDB::bind_method(D_METHOD("accessibility_update_set_placeholder", "id", "placeholder"), &DisplayServer::accessibility_update_set_placeholder);
	ClassDB::bind_method(D_METHOD("accessibility_update_set_language", "id", "language"), &DisplayServer::accessibility_update_set_language);
	ClassDB::bind_method(D_METHOD("accessibility_update_set_text_orientation", "id", "vertical"), &DisplayServer::accessibility_update_set_text_orientation);
	ClassDB::bind_method(D_METHOD("accessibility_update_set_list_orientation", "id", "vertical"), &DisplayServer::accessibility_update_set_list_orientation);
	ClassDB::bind_method(D_METHOD("accessibility_update_set_shortcut", "id", "shortcut"), &DisplayServer::accessibility_update_set_shortcut);
	ClassDB::bind_method(D_METHOD("accessibility_update_set_url", "id", "url"), &DisplayServer::accessibility_update_set_url);
	ClassDB::bind_method(D_METHOD("accessibility_update_set_role_description", "id", "description"), &DisplayServer::accessibility_update_set_role_description);
	ClassDB::bind_method(D_METHOD("accessibility_update_set_state_description", "id", "description"), &DisplayServer::accessibility_update_set_state_description);
	ClassDB::bind_method(D_METHOD("accessibility_update_set_color_value", "id", "color"), &DisplayServer::accessibility_update_set_color_value);
	ClassDB::bind_method(D_METHOD("accessibility_update_set_background_color", "id", "color"), &DisplayServer::accessibility_update_set_background_color);
	ClassDB::bind_method(D_METHOD("accessibility_update_set_foreground_color", "id", "color"), &DisplayServer::accessibility_update_set_foreground_color);
	ClassDB::bind_method(D_METHOD("ime_get_selection"), &DisplayServer::ime_get_selection);
	ClassDB::bind_method(D_METHOD("ime_get_text"), &DisplayServer::ime_get_text);
	ClassDB::bind_method(D_METHOD("virtual_keyboard_show", "existing_text", "position", "type", "max_length", "cursor_start", "cursor_end"), &DisplayServer::virtual_keyboard_show, Rect2(), KEYBOARD_TYPE_DEFAULT, -1, -1, -1);
	ClassDB::bind_method(D_METHOD("virtual_keyboard_hide"), &DisplayServer::virtual_keyboard_hide);
	ClassDB::bind_method(D_METHOD("virtual_keyboard_get_height"), &DisplayServer::virtual_keyboard_get_height);
	ClassDB::bind_method(D_METHOD("has_hardware_keyboard"), &DisplayServer::has_hardware_keyboard);
	ClassDB::bind_method(D_METHOD("set_hardware_keyboard_connection_change_callback", "callable"), &DisplayServer::set_hardware_keyboard_connection_change_callback);
	ClassDB::bind_method(D_METHOD("cursor_set_shape", "shape"), &DisplayServer::cursor_set_shape);
	ClassDB::bind_method(D_METHOD("cursor_get_shape"), &DisplayServer::cursor_get_shape);
	ClassDB::bind_method(D_METHOD("cursor_set_custom_image", "cursor", "shape", "hotspot"), &DisplayServer::cursor_set_custom_image, CURSOR_ARROW, Vector2());
	ClassDB::bind_method(D_METHOD("get_swap_cancel_ok"), &DisplayServer::get_swap_cancel_ok);
	ClassDB::bind_method(D_METHOD("enable_for_stealing_focus", "process_id"), &DisplayServer::enable_for_stealing_focus);
	ClassDB::bind_method(D_METHOD("dialog_show", "title", "description", "buttons", "callback"), &DisplayServer::dialog_show);
	ClassDB::bind_method(D_METHOD("dialog_input_text", "title", "description", "existing_text", "callback"), &DisplayServer::dialog_input_text);
	ClassDB::bind_method(D_METHOD("file_dialog_show", "title", "current_directory", "filename", "show_hidden", "mode", "filters", "callback", "parent_window_id"), &DisplayServer::file_dialog_show, 0);
	ClassDB::bind_method(D_METHOD("file_dialog_with_options_show", "title", "current_directory", "root", "filename", "show_hidden", "mode", "filters", "options", "callback", "parent_window_id"), &DisplayServer::file_dialog_with_options_show, 0);
	ClassDB::bind_method(D_METHOD("beep"), &DisplayServer::beep);
	ClassDB::bind_method(D_METHOD("keyboard_get_layout_count"), &DisplayServer::keyboard_get_layout_count);
	ClassDB::bind_method(D_METHOD("keyboard_get_current_layout"), &DisplayServer::keyboard_get_current_layout);
	ClassDB::bind_method(D_METHOD("keyboard_set_current_layout", "index"), &DisplayServer::keyboard_set_current_layout);
	ClassDB::bind_method(D_METHOD("keyboard_get_layout_language", "index"), &DisplayServer::keyboard_get_layout_language);
	ClassDB::bind_method(D_METHOD("keyboard_get_layout_name", "index"), &DisplayServer::keyboard_get_layout_name);
	ClassDB::bind_method(D_METHOD("keyboard_get_keycode_from_physical", "keycode"), &DisplayServer::keyboard_get_keycode_from_physical);
	ClassDB::bind_method(D_METHOD("keyboard_get_label_from_physical", "keycode"), &DisplayServer::keyboard_get_label_from_physical);
	ClassDB::bind_method(D_METHOD("show_emoji_and_symbol_picker"), &DisplayServer::show_emoji_and_symbol_picker);
	ClassDB::bind_method(D_METHOD("color_picker", "callback"), &DisplayServer::color_picker);
	ClassDB::bind_method(D_METHOD("process_events"), &DisplayServer::process_events);
	ClassDB::bind_method(D_METHOD("force_process_and_drop_events"), &DisplayServer::force_process_and_drop_events);
	ClassDB::bind_method(D_METHOD("set_native_icon", "filename"), &DisplayServer::set_native_icon);
	ClassDB::bind_method(D_METHOD("set_icon", "image"), &DisplayServer::set_icon);
	ClassDB::bind_method(D_METHOD("create_status_indicator", "icon", "tooltip", "callback"), &DisplayServer::create_status_indicator);
	ClassDB::bind_method(D_METHOD("status_indicator_set_icon", "id", "icon"), &DisplayServer::status_indicator_set_icon);
	ClassDB::bind_method(D_METHOD("status_indicator_set_tooltip", "id", "tooltip"), &DisplayServer::status_indicator_set_tooltip);
	ClassDB::bind_method(D_METHOD("status_indicator_set_menu", "id", "menu_rid"), &DisplayServer::status_indicator_set_menu);
	ClassDB::bind_method(D_METHOD("status_indicator_set_callback", "id", "callback"), &DisplayServer::status_indicator_set_callback);
	ClassDB::bind_method(D_METHOD("status_indicator_get_rect", "id"), &DisplayServer::status_indicator_get_rect);
	ClassDB::bind_method(D_METHOD("delete_status_indicator", "id"), &DisplayServer::delete_status_indicator);
	ClassDB::bind_method(D_METHOD("tablet_get_driver_count"), &DisplayServer::tablet_get_driver_count);
	ClassDB::bind_method(D_METHOD("tablet_get_driver_name", "idx"), &DisplayServer::tablet_get_driver_name);
	ClassDB::bind_method(D_METHOD("tablet_get_current_driver"), &DisplayServer::tablet_get_current_driver);
	ClassDB::bind_method(D_METHOD("tablet_set_current_driver", "name"), &DisplayServer::tablet_set_current_driver);
	ClassDB::bind_method(D_METHOD("is_window_transparency_available"), &DisplayServer::is_window_transparency_available);
	ClassDB::bind_method(D_METHOD("register_additional_output", "object"), &DisplayServer::register_additional_output);
	ClassDB::bind_method(D_METHOD("unregister_additional_output", "object"), &DisplayServer::unregister_additional_output);
	ClassDB::bind_method(D_METHOD("has_additional_outputs"), &DisplayServer::has_additional_outputs);

	for (const ClassEnum &class_enum : class_enums) {
		for (int i = 0; i < class_enum.count; i++) {
			ClassDB::bind_integer_constant(get_class_static(), StringName(class_enum.name), StringName(class_enum.constants[i].name), class_enum.constants[i].value);
		}
	}
}

void DisplayServer::_bind_compatibility_methods() {
	ClassDB::bind_compatibility_method(D_METHOD("file_dialog_show", "title", "current_directory", "filename", "show_hidden", "mode", "filters", "callback"), &DisplayServer::_file_dialog_show_bind_compat);
	ClassDB::bind_compatibility_method(D_METHOD("accessibility_create_sub_text_edit_elements", "parent_rid", "shaped_text", "min_height", "insert_pos"), &DisplayServer::_accessibility_create_sub_text_edit_elements_bind_compat, -1);
	ClassDB::bind_compatibility_method(D_METHOD("file_dialog_with_options_show", "title", "current_directory", "root", "filename", "show_hidden", "mode", "filters", "options", "callback"), &DisplayServer::_file_dialog_with_options_show_bind_compat);
}
