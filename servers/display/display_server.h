// The engine's one interface to the platform's window system: windows and
// their modes and callbacks, screens, mouse and cursor, clipboard, keyboard
// layouts, IME, speech, dialogs and status indicators.
//
// Exactly one server exists while the engine runs: the constructor makes it
// the singleton, the destructor clears it. Servers are made through the
// creation registry, whose last entry is always the built-in "headless"
// server; platform layers register their entries in front of it at start-up.
// Most operations have a base body that either answers a neutral value
// silently or reports that the feature is not supported and then answers a
// neutral value, so an implementation overrides only what its window system
// offers.
//
// Threads: the registry, the singleton pointer, the start-up clear colour and
// the probe caches are written on the main thread at start-up and shutdown
// only. Window ids, screen numbers and status-indicator ids are 32-bit signed.
#pragma once

#include "core/input/input.h"
#include "core/io/image.h"
#include "core/io/resource.h"
#include "core/math/color.h"
#include "core/math/math_defs.h"
#include "core/math/rect2.h"
#include "core/math/rect2i.h"
#include "core/math/transform_2d.h"
#include "core/math/vector2.h"
#include "core/math/vector2i.h"
#include "core/math/vector3i.h"
#include "core/object/object.h"
#include "core/object/vx_virtual_method.h"
#include "core/os/keyboard.h"
#include "core/templates/hash_map.h"
#include "core/templates/local_vector.h"
#include "core/templates/rid.h"
#include "core/variant/callable.h"
#include "core/variant/dictionary.h"

class AccessibilityDriver;
class NativeMenu;
class Texture2D;

class DisplayServer : public Object {
	VXCLASS(DisplayServer, Object)

public:
	enum Feature {
		FEATURE_GLOBAL_MENU = 0,
		FEATURE_SUBWINDOWS = 1,
		FEATURE_TOUCHSCREEN = 2,
		FEATURE_MOUSE = 3,
		FEATURE_MOUSE_WARP = 4,
		FEATURE_CLIPBOARD = 5,
		FEATURE_VIRTUAL_KEYBOARD = 6,
		FEATURE_CURSOR_SHAPE = 7,
		FEATURE_CUSTOM_CURSOR_SHAPE = 8,
		FEATURE_NATIVE_DIALOG = 9,
		FEATURE_IME = 10,
		FEATURE_WINDOW_TRANSPARENCY = 11,
		FEATURE_HIDPI = 12,
		FEATURE_ICON = 13,
		FEATURE_NATIVE_ICON = 14,
		FEATURE_ORIENTATION = 15,
		FEATURE_SWAP_BUFFERS = 16,
		// 17 is unused.
		FEATURE_CLIPBOARD_PRIMARY = 18,
		FEATURE_TEXT_TO_SPEECH = 19,
		FEATURE_EXTEND_TO_TITLE = 20,
		FEATURE_SCREEN_CAPTURE = 21,
		FEATURE_STATUS_INDICATOR = 22,
		FEATURE_NATIVE_HELP = 23,
		FEATURE_NATIVE_DIALOG_INPUT = 24,
		FEATURE_NATIVE_DIALOG_FILE = 25,
		FEATURE_NATIVE_DIALOG_FILE_EXTRA = 26,
		FEATURE_WINDOW_DRAG = 27,
		FEATURE_SCREEN_EXCLUDE_FROM_CAPTURE = 28,
		FEATURE_WINDOW_EMBEDDING = 29,
		FEATURE_NATIVE_DIALOG_FILE_MIME = 30,
		FEATURE_EMOJI_AND_SYMBOL_PICKER = 31,
		FEATURE_NATIVE_COLOR_PICKER = 32,
		FEATURE_SELF_FITTING_WINDOWS = 33,
		FEATURE_ACCESSIBILITY_SCREEN_READER = 34,
	};

	enum AccessibilityRole {
		ROLE_UNKNOWN = 0,
		ROLE_DEFAULT_BUTTON = 1,
		ROLE_AUDIO = 2,
		ROLE_VIDEO = 3,
		ROLE_STATIC_TEXT = 4,
		ROLE_CONTAINER = 5,
		ROLE_PANEL = 6,
		ROLE_BUTTON = 7,
		ROLE_LINK = 8,
		ROLE_CHECK_BOX = 9,
		ROLE_RADIO_BUTTON = 10,
		ROLE_CHECK_BUTTON = 11,
		ROLE_SCROLL_BAR = 12,
		ROLE_SCROLL_VIEW = 13,
		ROLE_SPLITTER = 14,
		ROLE_SLIDER = 15,
		ROLE_SPIN_BUTTON = 16,
		ROLE_PROGRESS_INDICATOR = 17,
		ROLE_TEXT_FIELD = 18,
		ROLE_MULTILINE_TEXT_FIELD = 19,
		ROLE_COLOR_PICKER = 20,
		ROLE_TABLE = 21,
		ROLE_CELL = 22,
		ROLE_ROW = 23,
		ROLE_ROW_GROUP = 24,
		ROLE_ROW_HEADER = 25,
		ROLE_COLUMN_HEADER = 26,
		ROLE_TREE = 27,
		ROLE_TREE_ITEM = 28,
		ROLE_LIST = 29,
		ROLE_LIST_ITEM = 30,
		ROLE_LIST_BOX = 31,
		ROLE_LIST_BOX_OPTION = 32,
		ROLE_TAB_BAR = 33,
		ROLE_TAB = 34,
		ROLE_TAB_PANEL = 35,
		ROLE_MENU_BAR = 36,
		ROLE_MENU = 37,
		ROLE_MENU_ITEM = 38,
		ROLE_MENU_ITEM_CHECK_BOX = 39,
		ROLE_MENU_ITEM_RADIO = 40,
		ROLE_IMAGE = 41,
		ROLE_WINDOW = 42,
		ROLE_TITLE_BAR = 43,
		ROLE_DIALOG = 44,
		ROLE_TOOLTIP = 45,
	};

	enum AccessibilityPopupType {
		POPUP_MENU = 0,
		POPUP_LIST = 1,
		POPUP_TREE = 2,
		POPUP_DIALOG = 3,
	};

	enum AccessibilityFlags {
		FLAG_HIDDEN = 0,
		FLAG_MULTISELECTABLE = 1,
		FLAG_REQUIRED = 2,
		FLAG_VISITED = 3,
		FLAG_BUSY = 4,
		FLAG_MODAL = 5,
		FLAG_TOUCH_PASSTHROUGH = 6,
		FLAG_READONLY = 7,
		FLAG_DISABLED = 8,
		FLAG_CLIPS_CHILDREN = 9,
	};

	enum AccessibilityAction {
		ACTION_CLICK = 0,
		ACTION_FOCUS = 1,
		ACTION_BLUR = 2,
		ACTION_COLLAPSE = 3,
		ACTION_EXPAND = 4,
		ACTION_DECREMENT = 5,
		ACTION_INCREMENT = 6,
		ACTION_HIDE_TOOLTIP = 7,
		ACTION_SHOW_TOOLTIP = 8,
		ACTION_SET_TEXT_SELECTION = 9,
		ACTION_REPLACE_SELECTED_TEXT = 10,
		ACTION_SCROLL_BACKWARD = 11,
		ACTION_SCROLL_DOWN = 12,
		ACTION_SCROLL_FORWARD = 13,
		ACTION_SCROLL_LEFT = 14,
		ACTION_SCROLL_RIGHT = 15,
		ACTION_SCROLL_UP = 16,
		ACTION_SCROLL_INTO_VIEW = 17,
		ACTION_SCROLL_TO_POINT = 18,
		ACTION_SET_SCROLL_OFFSET = 19,
		ACTION_SET_VALUE = 20,
		ACTION_SHOW_CONTEXT_MENU = 21,
		ACTION_CUSTOM = 22,
	};

	enum AccessibilityLiveMode {
		LIVE_OFF = 0,
		LIVE_POLITE = 1,
		LIVE_ASSERTIVE = 2,
	};

	enum AccessibilityScrollUnit {
		SCROLL_UNIT_ITEM = 0,
		SCROLL_UNIT_PAGE = 1,
	};

	enum AccessibilityScrollHint {
		SCROLL_HINT_TOP_LEFT = 0,
		SCROLL_HINT_BOTTOM_RIGHT = 1,
		SCROLL_HINT_TOP_EDGE = 2,
		SCROLL_HINT_BOTTOM_EDGE = 3,
		SCROLL_HINT_LEFT_EDGE = 4,
		SCROLL_HINT_RIGHT_EDGE = 5,
	};

	enum MouseMode {
		MOUSE_MODE_VISIBLE,
		MOUSE_MODE_HIDDEN,
		MOUSE_MODE_CAPTURED,
		MOUSE_MODE_CONFINED,
		MOUSE_MODE_CONFINED_HIDDEN,
		MOUSE_MODE_MAX,
	};

	enum : int32_t {
		INVALID_SCREEN = -1,
		SCREEN_WITH_MOUSE_FOCUS = -4,
		SCREEN_WITH_KEYBOARD_FOCUS = -3,
		SCREEN_PRIMARY = -2,
		SCREEN_OF_MAIN_WINDOW = -1,
	};

	typedef int32_t WindowID;
	typedef int32_t IndicatorID;

	enum : WindowID {
		MAIN_WINDOW_ID = 0,
		INVALID_WINDOW_ID = -1,
	};

	enum : IndicatorID {
		INVALID_INDICATOR_ID = -1,
	};

	enum ScreenOrientation {
		SCREEN_LANDSCAPE,
		SCREEN_PORTRAIT,
		SCREEN_REVERSE_LANDSCAPE,
		SCREEN_REVERSE_PORTRAIT,
		SCREEN_SENSOR_LANDSCAPE,
		SCREEN_SENSOR_PORTRAIT,
		SCREEN_SENSOR,
	};

	enum VirtualKeyboardType {
		KEYBOARD_TYPE_DEFAULT,
		KEYBOARD_TYPE_MULTILINE,
		KEYBOARD_TYPE_NUMBER,
		KEYBOARD_TYPE_NUMBER_DECIMAL,
		KEYBOARD_TYPE_PHONE,
		KEYBOARD_TYPE_EMAIL_ADDRESS,
		KEYBOARD_TYPE_PASSWORD,
		KEYBOARD_TYPE_URL,
	};

	enum CursorShape {
		CURSOR_ARROW,
		CURSOR_IBEAM,
		CURSOR_POINTING_HAND,
		CURSOR_CROSS,
		CURSOR_WAIT,
		CURSOR_BUSY,
		CURSOR_DRAG,
		CURSOR_CAN_DROP,
		CURSOR_FORBIDDEN,
		CURSOR_VSIZE,
		CURSOR_HSIZE,
		CURSOR_BDIAGSIZE,
		CURSOR_FDIAGSIZE,
		CURSOR_MOVE,
		CURSOR_VSPLIT,
		CURSOR_HSPLIT,
		CURSOR_HELP,
		CURSOR_MAX,
	};

	enum FileDialogMode {
		FILE_DIALOG_MODE_OPEN_FILE,
		FILE_DIALOG_MODE_OPEN_FILES,
		FILE_DIALOG_MODE_OPEN_DIR,
		FILE_DIALOG_MODE_OPEN_ANY,
		FILE_DIALOG_MODE_SAVE_FILE,
	};

	enum WindowMode {
		WINDOW_MODE_WINDOWED,
		WINDOW_MODE_MINIMIZED,
		WINDOW_MODE_MAXIMIZED,
		WINDOW_MODE_FULLSCREEN,
		WINDOW_MODE_EXCLUSIVE_FULLSCREEN,
	};

	// Flag numbers, not bit masks: flag n is bit n of a window-flags set.
	enum WindowFlags {
		WINDOW_FLAG_RESIZE_DISABLED,
		WINDOW_FLAG_BORDERLESS,
		WINDOW_FLAG_ALWAYS_ON_TOP,
		WINDOW_FLAG_TRANSPARENT,
		WINDOW_FLAG_NO_FOCUS,
		WINDOW_FLAG_POPUP,
		WINDOW_FLAG_EXTEND_TO_TITLE,
		WINDOW_FLAG_MOUSE_PASSTHROUGH,
		WINDOW_FLAG_SHARP_CORNERS,
		WINDOW_FLAG_EXCLUDE_FROM_CAPTURE,
		WINDOW_FLAG_POPUP_WM_HINT,
		WINDOW_FLAG_MINIMIZE_DISABLED,
		WINDOW_FLAG_MAXIMIZE_DISABLED,
		WINDOW_FLAG_MAX,
	};

	enum WindowEvent {
		WINDOW_EVENT_MOUSE_ENTER,
		WINDOW_EVENT_MOUSE_EXIT,
		WINDOW_EVENT_FOCUS_IN,
		WINDOW_EVENT_FOCUS_OUT,
		WINDOW_EVENT_CLOSE_REQUEST,
		WINDOW_EVENT_GO_BACK_REQUEST,
		WINDOW_EVENT_DPI_CHANGE,
		WINDOW_EVENT_TITLEBAR_CHANGE,
		WINDOW_EVENT_FORCE_CLOSE,
	};

	enum WindowResizeEdge {
		WINDOW_EDGE_TOP_LEFT,
		WINDOW_EDGE_TOP,
		WINDOW_EDGE_TOP_RIGHT,
		WINDOW_EDGE_LEFT,
		WINDOW_EDGE_RIGHT,
		WINDOW_EDGE_BOTTOM_LEFT,
		WINDOW_EDGE_BOTTOM,
		WINDOW_EDGE_BOTTOM_RIGHT,
		WINDOW_EDGE_MAX,
	};

	enum VSyncMode {
		VSYNC_DISABLED,
		VSYNC_ENABLED,
		VSYNC_ADAPTIVE,
		VSYNC_MAILBOX,
	};

	enum HandleType {
		DISPLAY_HANDLE,
		WINDOW_HANDLE,
		WINDOW_VIEW,
		OPENGL_CONTEXT,
		EGL_DISPLAY,
		EGL_CONFIG,
	};

	enum TTSUtteranceEvent {
		TTS_UTTERANCE_STARTED,
		TTS_UTTERANCE_ENDED,
		TTS_UTTERANCE_CANCELED,
		TTS_UTTERANCE_BOUNDARY,
		TTS_UTTERANCE_MAX,
	};

	// p_position is null when no initial position is given; the function sets
	// r_error and returns null on failure.
	typedef DisplayServer *(*CreateFunction)(const String &p_rendering_driver, WindowMode p_mode, VSyncMode p_vsync_mode, uint32_t p_flags, const Vector2i *p_position, const Vector2i &p_resolution, int p_screen, int p_context, int64_t p_parent_window, Error &r_error);
	typedef Vector<String> (*GetRenderingDriversFunction)();

	struct ServerCreateEntry {
		const char *name = nullptr;
		CreateFunction create_function = nullptr;
		GetRenderingDriversFunction get_rendering_drivers_function = nullptr;
	};

	static constexpr int MAX_SERVERS = 64;

private:
	static DisplayServer *singleton;
	static ServerCreateEntry server_create_functions[MAX_SERVERS];
	static int server_create_count;

	static bool startup_clear_color_override_enabled;
	static Color startup_clear_color_override;
	// 0 not asked yet, 1 yes, 2 no; fixed once a probe has run a child.
	static int rd_creatable_cache;
	static int rd_available_cache;

	static bool _run_rendering_device_probe(const List<String> &p_arguments, int &r_cache);

	// Menu-root name to native menu: lookup only (empty when unknown), or
	// lookup and make (a made menu is remembered only when it is a real one).
	RID _get_rid_from_name(NativeMenu *p_nmenu, const String &p_menu_root) const;
	RID _get_or_create_rid_from_name(NativeMenu *p_nmenu, const String &p_menu_root);

protected:
	static void _bind_methods();
	static void _bind_compatibility_methods();

	HashMap<String, RID> menu_names;
	// Registration order, no duplicates; ids of freed objects are dropped
	// when the list is queried.
	mutable LocalVector<ObjectID> additional_outputs;
	Callable utterance_callback[TTS_UTTERANCE_MAX];
	const float refresh_rate_fallback = -1.0f;
	// Set by an implementation that drives an accessibility tree; owned by it,
	// never created or deleted by the base.
	AccessibilityDriver *accessibility_driver = nullptr;

public:
	// 0 automatic (on while a screen reader runs), 1 always, 2 disabled; set by
	// start-up before the server is created.
	static inline int accessibility_mode = 0;

	static DisplayServer *get_singleton() { return singleton; }

	// Adds an entry in front of the last (headless) one; refused, with a
	// report, once MAX_SERVERS entries are in use. Names are not checked for
	// duplicates: a lookup by name finds the first.
	static void register_create_function(const char *p_name, CreateFunction p_function, GetRenderingDriversFunction p_get_drivers);
	static int get_create_function_count();
	// Null, reported, for an index outside [0, count).
	static const char *get_create_function_name(int p_index);
	static Vector<String> get_create_function_rendering_drivers(int p_index);
	// Null, reported and with r_error untouched, for a bad index.
	static DisplayServer *create(int p_index, const String &p_rendering_driver, WindowMode p_mode, VSyncMode p_vsync_mode, uint32_t p_flags, const Vector2i *p_position, const Vector2i &p_resolution, int p_screen, int p_context, int64_t p_parent_window, Error &r_error);

	// Probes that start the own executable with "--test-rd-creation" or
	// "--test-rd-support" and take exit code 0 as yes; the answer is cached
	// for the life of the process. They block while the child runs.
	static bool is_rendering_device_creatable();
	static bool is_rendering_device_available();

	static void set_startup_clear_color_override(bool p_enabled, const Color &p_color);
	// False, with r_color untouched, when there is neither an override nor a
	// rendering server to ask.
	static bool get_startup_clear_color(Color &r_color);

	// Forwarders behind Input's display hooks, installed by the constructor and
	// cleared by the destructor: each reads the singleton at call time and
	// does nothing (or answers the neutral value) when there is none.
	static void _input_set_mouse_mode(Input::MouseMode p_mode);
	static Input::MouseMode _input_get_mouse_mode();
	static void _input_set_mouse_mode_override(Input::MouseMode p_mode);
	static Input::MouseMode _input_get_mouse_mode_override();
	static void _input_set_mouse_mode_override_enabled(bool p_enabled);
	static bool _input_is_mouse_mode_override_enabled();
	static void _input_warp_mouse(const Vector2 &p_position);
	static Input::CursorShape _input_get_current_cursor_shape();
	static void _input_set_custom_mouse_cursor(const Ref<Resource> &p_cursor, Input::CursorShape p_shape, const Vector2 &p_hotspot);

	// --- identity and help ---------------------------------------------------
	virtual bool has_feature(Feature p_feature) const = 0;
	virtual String get_name() const = 0;
	virtual void help_set_search_callbacks(const Callable &p_search_callback = Callable(), const Callable &p_action_callback = Callable());

	// --- legacy global menu --------------------------------------------------
	// Menus named by text ("menu roots"), forwarded to the NativeMenu
	// singleton. "_main", "_apple", "_window", "_help" and "_dock" are the
	// system menus; other names get a native menu on first use by a setter or
	// adder, remembered in menu_names. Getters create nothing: an unknown name
	// reads as the empty menu. Without a NativeMenu every operation reports
	// and answers its neutral value.
	virtual void global_menu_set_popup_callbacks(const String &p_menu_root, const Callable &p_open_callback = Callable(), const Callable &p_close_callback = Callable());
	virtual int global_menu_add_submenu_item(const String &p_menu_root, const String &p_label, const String &p_submenu, int p_index = -1);
	virtual int global_menu_add_item(const String &p_menu_root, const String &p_label, const Callable &p_callback = Callable(), const Callable &p_key_callback = Callable(), const Variant &p_tag = Variant(), Key p_accel = KEY_NONE, int p_index = -1);
	virtual int global_menu_add_check_item(const String &p_menu_root, const String &p_label, const Callable &p_callback = Callable(), const Callable &p_key_callback = Callable(), const Variant &p_tag = Variant(), Key p_accel = KEY_NONE, int p_index = -1);
	virtual int global_menu_add_icon_item(const String &p_menu_root, const Ref<Texture2D> &p_icon, const String &p_label, const Callable &p_callback = Callable(), const Callable &p_key_callback = Callable(), const Variant &p_tag = Variant(), Key p_accel = KEY_NONE, int p_index = -1);
	virtual int global_menu_add_icon_check_item(const String &p_menu_root, const Ref<Texture2D> &p_icon, const String &p_label, const Callable &p_callback = Callable(), const Callable &p_key_callback = Callable(), const Variant &p_tag = Variant(), Key p_accel = KEY_NONE, int p_index = -1);
	virtual int global_menu_add_radio_check_item(const String &p_menu_root, const String &p_label, const Callable &p_callback = Callable(), const Callable &p_key_callback = Callable(), const Variant &p_tag = Variant(), Key p_accel = KEY_NONE, int p_index = -1);
	virtual int global_menu_add_icon_radio_check_item(const String &p_menu_root, const Ref<Texture2D> &p_icon, const String &p_label, const Callable &p_callback = Callable(), const Callable &p_key_callback = Callable(), const Variant &p_tag = Variant(), Key p_accel = KEY_NONE, int p_index = -1);
	virtual int global_menu_add_multistate_item(const String &p_menu_root, const String &p_label, int p_max_states, int p_default_state, const Callable &p_callback = Callable(), const Callable &p_key_callback = Callable(), const Variant &p_tag = Variant(), Key p_accel = KEY_NONE, int p_index = -1);
	virtual int global_menu_add_separator(const String &p_menu_root, int p_index = -1);
	virtual int global_menu_get_item_index_from_text(const String &p_menu_root, const String &p_text) const;
	virtual int global_menu_get_item_index_from_tag(const String &p_menu_root, const Variant &p_tag) const;
	virtual bool global_menu_is_item_checked(const String &p_menu_root, int p_idx) const;
	virtual bool global_menu_is_item_checkable(const String &p_menu_root, int p_idx) const;
	virtual bool global_menu_is_item_radio_checkable(const String &p_menu_root, int p_idx) const;
	virtual Callable global_menu_get_item_callback(const String &p_menu_root, int p_idx) const;
	virtual Callable global_menu_get_item_key_callback(const String &p_menu_root, int p_idx) const;
	virtual Variant global_menu_get_item_tag(const String &p_menu_root, int p_idx) const;
	virtual String global_menu_get_item_text(const String &p_menu_root, int p_idx) const;
	// The name under which the item's submenu was made, or empty (also for
	// system menus and items without a submenu).
	virtual String global_menu_get_item_submenu(const String &p_menu_root, int p_idx) const;
	virtual Key global_menu_get_item_accelerator(const String &p_menu_root, int p_idx) const;
	virtual bool global_menu_is_item_disabled(const String &p_menu_root, int p_idx) const;
	virtual bool global_menu_is_item_hidden(const String &p_menu_root, int p_idx) const;
	virtual String global_menu_get_item_tooltip(const String &p_menu_root, int p_idx) const;
	virtual int global_menu_get_item_state(const String &p_menu_root, int p_idx) const;
	virtual int global_menu_get_item_max_states(const String &p_menu_root, int p_idx) const;
	virtual Ref<Texture2D> global_menu_get_item_icon(const String &p_menu_root, int p_idx) const;
	virtual int global_menu_get_item_indentation_level(const String &p_menu_root, int p_idx) const;
	virtual void global_menu_set_item_checked(const String &p_menu_root, int p_idx, bool p_checked);
	virtual void global_menu_set_item_checkable(const String &p_menu_root, int p_idx, bool p_checkable);
	virtual void global_menu_set_item_radio_checkable(const String &p_menu_root, int p_idx, bool p_checkable);
	virtual void global_menu_set_item_callback(const String &p_menu_root, int p_idx, const Callable &p_callback);
	virtual void global_menu_set_item_key_callback(const String &p_menu_root, int p_idx, const Callable &p_key_callback);
	virtual void global_menu_set_item_hover_callbacks(const String &p_menu_root, int p_idx, const Callable &p_callback);
	virtual void global_menu_set_item_tag(const String &p_menu_root, int p_idx, const Variant &p_tag);
	virtual void global_menu_set_item_text(const String &p_menu_root, int p_idx, const String &p_text);
	virtual void global_menu_set_item_submenu(const String &p_menu_root, int p_idx, const String &p_submenu);
	virtual void global_menu_set_item_accelerator(const String &p_menu_root, int p_idx, Key p_keycode);
	virtual void global_menu_set_item_disabled(const String &p_menu_root, int p_idx, bool p_disabled);
	virtual void global_menu_set_item_hidden(const String &p_menu_root, int p_idx, bool p_hidden);
	virtual void global_menu_set_item_tooltip(const String &p_menu_root, int p_idx, const String &p_tooltip);
	virtual void global_menu_set_item_state(const String &p_menu_root, int p_idx, int p_state);
	virtual void global_menu_set_item_max_states(const String &p_menu_root, int p_idx, int p_max_states);
	virtual void global_menu_set_item_icon(const String &p_menu_root, int p_idx, const Ref<Texture2D> &p_icon);
	virtual void global_menu_set_item_indentation_level(const String &p_menu_root, int p_idx, int p_level);
	virtual int global_menu_get_item_count(const String &p_menu_root) const;
	virtual void global_menu_remove_item(const String &p_menu_root, int p_idx);
	// Empties the menu; a non-system menu is also freed and its name
	// forgotten, so the next use starts a new menu.
	virtual void global_menu_clear(const String &p_menu_root);
	virtual Dictionary global_menu_get_system_menu_roots() const;

	// --- text to speech ------------------------------------------------------
	virtual bool tts_is_speaking() const;
	virtual bool tts_is_paused() const;
	virtual VXTypedArray<Dictionary> tts_get_voices() const;
	virtual Vector<String> tts_get_voices_for_language(const String &p_language) const;
	virtual void tts_speak(const String &p_text, const String &p_voice, int p_volume = 50, float p_pitch = 1.f, float p_rate = 1.f, int64_t p_utterance_id = 0, bool p_interrupt = false);
	virtual void tts_pause();
	virtual void tts_resume();
	virtual void tts_stop();
	// Event numbers outside [0, TTS_UTTERANCE_MAX) are reported and ignored.
	virtual void tts_set_utterance_callback(TTSUtteranceEvent p_event, const Callable &p_callable);
	// Queues a deferred call of the event's callback, if valid: (char_pos, id)
	// for a boundary, (id) for the others.
	virtual void tts_post_utterance_event(TTSUtteranceEvent p_event, int64_t p_id, int p_pos = 0);

	// --- system theme --------------------------------------------------------
	virtual bool is_dark_mode_supported() const { return false; }
	virtual bool is_dark_mode() const { return false; }
	virtual Color get_accent_color() const { return Color(0, 0, 0, 0); }
	virtual Color get_base_color() const { return Color(0, 0, 0, 0); }
	virtual void set_system_theme_change_callback(const Callable &p_callable) {}
	virtual void set_hardware_keyboard_connection_change_callback(const Callable &p_callable) {}

	// --- mouse ---------------------------------------------------------------
	virtual void mouse_set_mode(MouseMode p_mode);
	virtual MouseMode mouse_get_mode() const { return MOUSE_MODE_VISIBLE; }
	virtual void mouse_set_mode_override(MouseMode p_mode);
	virtual MouseMode mouse_get_mode_override() const { return MOUSE_MODE_VISIBLE; }
	virtual void mouse_set_mode_override_enabled(bool p_override_enabled);
	virtual bool mouse_is_mode_override_enabled() const { return false; }
	virtual void warp_mouse(const Vector2i &p_position) {}
	virtual Vector2i mouse_get_position() const;
	// The buttons held down; the base reports and answers no button.
	virtual BitField<MouseButtonMask> mouse_get_button_state() const;

	// --- clipboard -----------------------------------------------------------
	virtual void clipboard_set(const String &p_text);
	virtual String clipboard_get() const;
	virtual Ref<Image> clipboard_get_image() const;
	virtual bool clipboard_has() const;
	// True exactly when clipboard_get_image answers an image.
	virtual bool clipboard_has_image() const;
	virtual void clipboard_set_primary(const String &p_text);
	virtual String clipboard_get_primary() const;

	// --- display area and screens --------------------------------------------
	virtual VXTypedArray<Rect2> get_display_cutouts() const;
	virtual Rect2i get_display_safe_area() const { return screen_get_usable_rect(SCREEN_OF_MAIN_WINDOW); }
	virtual int get_screen_count() const = 0;
	virtual int get_primary_screen() const = 0;
	virtual int get_keyboard_focus_screen() const { return get_primary_screen(); }
	// The first screen with the largest overlap with p_rect, or -1.
	virtual int get_screen_from_rect(const Rect2 &p_rect) const;
	virtual Vector2i screen_get_position(int p_screen = SCREEN_OF_MAIN_WINDOW) const = 0;
	virtual Vector2i screen_get_size(int p_screen = SCREEN_OF_MAIN_WINDOW) const = 0;
	virtual Rect2i screen_get_usable_rect(int p_screen = SCREEN_OF_MAIN_WINDOW) const = 0;
	virtual int screen_get_dpi(int p_screen = SCREEN_OF_MAIN_WINDOW) const = 0;
	virtual float screen_get_scale(int p_screen = SCREEN_OF_MAIN_WINDOW) const { return 1.0f; }
	// The largest scale over all screens, never below 1.0; NaN scales are
	// skipped.
	virtual float screen_get_max_scale() const;
	virtual float screen_get_refresh_rate(int p_screen = SCREEN_OF_MAIN_WINDOW) const = 0;
	virtual Color screen_get_pixel(const Vector2i &p_position) const { return Color(0, 0, 0, 1); }
	virtual Ref<Image> screen_get_image(int p_screen = SCREEN_OF_MAIN_WINDOW) const { return Ref<Image>(); }
	virtual Ref<Image> screen_get_image_rect(const Rect2i &p_rect) const { return Ref<Image>(); }
	virtual bool is_touchscreen_available() const;
	virtual void screen_set_orientation(ScreenOrientation p_orientation, int p_screen = SCREEN_OF_MAIN_WINDOW);
	virtual ScreenOrientation screen_get_orientation(int p_screen = SCREEN_OF_MAIN_WINDOW) const { return SCREEN_LANDSCAPE; }
	virtual void screen_set_keep_on(bool p_enable);
	virtual bool screen_is_kept_on() const { return false; }

	// --- windows -------------------------------------------------------------
	virtual Vector<WindowID> get_window_list() const = 0;
	virtual WindowID create_sub_window(WindowMode p_mode, VSyncMode p_vsync_mode, uint32_t p_flags, const Rect2i &p_rect = Rect2i(), bool p_exclusive = false, WindowID p_transient_parent = INVALID_WINDOW_ID);
	virtual void show_window(WindowID p_id);
	virtual void delete_sub_window(WindowID p_id);
	virtual WindowID window_get_active_popup() const { return INVALID_WINDOW_ID; }
	virtual void window_set_popup_safe_rect(WindowID p_window, const Rect2i &p_rect) {}
	virtual Rect2i window_get_popup_safe_rect(WindowID p_window) const { return Rect2i(); }
	virtual int64_t window_get_native_handle(HandleType p_handle_type, WindowID p_window = MAIN_WINDOW_ID) const;
	virtual WindowID get_window_at_screen_position(const Vector2i &p_position) const = 0;
	virtual void window_attach_instance_id(ObjectID p_instance, WindowID p_window = MAIN_WINDOW_ID) = 0;
	virtual ObjectID window_get_attached_instance_id(WindowID p_window = MAIN_WINDOW_ID) const = 0;
	virtual void window_set_rect_changed_callback(const Callable &p_callable, WindowID p_window = MAIN_WINDOW_ID) = 0;
	virtual void window_set_window_event_callback(const Callable &p_callable, WindowID p_window = MAIN_WINDOW_ID) = 0;
	virtual void window_set_input_event_callback(const Callable &p_callable, WindowID p_window = MAIN_WINDOW_ID) = 0;
	virtual void window_set_input_text_callback(const Callable &p_callable, WindowID p_window = MAIN_WINDOW_ID) = 0;
	virtual void window_set_drop_files_callback(const Callable &p_callable, WindowID p_window = MAIN_WINDOW_ID) = 0;
	virtual void window_set_title(const String &p_title, WindowID p_window = MAIN_WINDOW_ID) = 0;
	virtual Vector2i window_get_title_size(const String &p_title, WindowID p_window = MAIN_WINDOW_ID) const { return Vector2i(); }
	virtual void window_set_mouse_passthrough(const Vector<Vector2> &p_region, WindowID p_window = MAIN_WINDOW_ID);
	virtual int window_get_current_screen(WindowID p_window = MAIN_WINDOW_ID) const = 0;
	virtual void window_set_current_screen(int p_screen, WindowID p_window = MAIN_WINDOW_ID) = 0;
	virtual Vector2i window_get_position(WindowID p_window = MAIN_WINDOW_ID) const = 0;
	virtual Vector2i window_get_position_with_decorations(WindowID p_window = MAIN_WINDOW_ID) const = 0;
	virtual void window_set_position(const Vector2i &p_position, WindowID p_window = MAIN_WINDOW_ID) = 0;
	virtual void window_set_transient(WindowID p_window, WindowID p_parent) = 0;
	virtual void window_set_exclusive(WindowID p_window, bool p_exclusive) {}
	virtual void window_set_max_size(const Vector2i p_size, WindowID p_window = MAIN_WINDOW_ID) = 0;
	virtual Vector2i window_get_max_size(WindowID p_window = MAIN_WINDOW_ID) const = 0;
	virtual void window_set_min_size(const Vector2i p_size, WindowID p_window = MAIN_WINDOW_ID) = 0;
	virtual Vector2i window_get_min_size(WindowID p_window = MAIN_WINDOW_ID) const = 0;
	virtual void window_set_size(const Vector2i p_size, WindowID p_window = MAIN_WINDOW_ID) = 0;
	virtual Vector2i window_get_size(WindowID p_window = MAIN_WINDOW_ID) const = 0;
	virtual Vector2i window_get_size_with_decorations(WindowID p_window = MAIN_WINDOW_ID) const = 0;
	virtual float window_get_scale(WindowID p_window = MAIN_WINDOW_ID) const { return screen_get_scale(window_get_current_screen(p_window)); }
	virtual void window_set_mode(WindowMode p_mode, WindowID p_window = MAIN_WINDOW_ID) = 0;
	virtual WindowMode window_get_mode(WindowID p_window = MAIN_WINDOW_ID) const = 0;
	virtual void window_set_vsync_mode(VSyncMode p_vsync_mode, WindowID p_window = MAIN_WINDOW_ID);
	virtual VSyncMode window_get_vsync_mode(WindowID p_window = MAIN_WINDOW_ID) const;
	virtual bool window_is_maximize_allowed(WindowID p_window = MAIN_WINDOW_ID) const = 0;
	virtual void window_set_flag(WindowFlags p_flag, bool p_enabled, WindowID p_window = MAIN_WINDOW_ID) = 0;
	virtual bool window_get_flag(WindowFlags p_flag, WindowID p_window = MAIN_WINDOW_ID) const = 0;
	virtual void window_request_attention(WindowID p_window = MAIN_WINDOW_ID) = 0;
	virtual void window_move_to_foreground(WindowID p_window = MAIN_WINDOW_ID) = 0;
	virtual bool window_is_focused(WindowID p_window = MAIN_WINDOW_ID) const = 0;
	// The window that has, or last had, keyboard focus.
	virtual WindowID get_focused_window() const { return MAIN_WINDOW_ID; }
	virtual void window_set_window_buttons_offset(const Vector2i &p_offset, WindowID p_window = MAIN_WINDOW_ID) {}
	virtual Vector3i window_get_safe_title_margins(WindowID p_window = MAIN_WINDOW_ID) const { return Vector3i(); }
	virtual bool window_can_draw(WindowID p_window = MAIN_WINDOW_ID) const = 0;
	// Whether any window can show a frame; the main loop draws only then (or
	// while additional outputs exist).
	virtual bool any_window_can_draw() const = 0;
	virtual void window_set_ime_active(const bool p_active, WindowID p_window = MAIN_WINDOW_ID);
	virtual void window_set_ime_position(const Vector2i &p_pos, WindowID p_window = MAIN_WINDOW_ID);
	virtual bool window_maximize_on_title_dbl_click() const { return false; }
	virtual bool window_minimize_on_title_dbl_click() const { return false; }
	virtual void window_start_drag(WindowID p_window = MAIN_WINDOW_ID) {}
	virtual void window_set_color(const Color &p_color) {}
	virtual void window_start_resize(WindowResizeEdge p_edge, WindowID p_window = MAIN_WINDOW_ID) {}

	// --- accessibility settings: -1 unknown, 0 no, 1 yes ---------------------
	virtual int accessibility_should_increase_contrast() const { return -1; }
	virtual int accessibility_should_reduce_animation() const { return -1; }
	virtual int accessibility_should_reduce_transparency() const { return -1; }
	virtual int accessibility_screen_reader_active() const { return -1; }

	// --- accessibility tree: forwarded to the accessibility driver; without one
	// nothing happens and the neutral value (empty RID, false, nil) is answered.
	virtual RID accessibility_create_element(int p_window_id, AccessibilityRole p_role);
	virtual RID accessibility_create_sub_element(const RID &p_parent_rid, AccessibilityRole p_role, int p_insert_pos = -1);
	virtual RID accessibility_create_sub_text_edit_elements(const RID &p_parent_rid, const RID &p_shaped_text, float p_min_height, int p_insert_pos = -1, bool p_is_last_line = false);
	virtual bool accessibility_has_element(const RID &p_id) const;
	virtual void accessibility_free_element(const RID &p_id);
	virtual void accessibility_element_set_meta(const RID &p_id, const Variant &p_meta);
	virtual Variant accessibility_element_get_meta(const RID &p_id) const;
	virtual void _accessibility_update_if_active(const Callable &p_callback);
	virtual void accessibility_update_set_focus(const RID &p_id);
	virtual RID accessibility_get_window_root(int p_window_id) const;
	virtual void accessibility_set_window_rect(int p_window_id, const Rect2 &p_rect_out, const Rect2 &p_rect_in);
	virtual void accessibility_set_window_focused(int p_window_id, bool p_focused);
	virtual void accessibility_update_set_role(const RID &p_id, AccessibilityRole p_role);
	virtual void accessibility_update_set_name(const RID &p_id, const String &p_name);
	virtual void accessibility_update_set_extra_info(const RID &p_id, const String &p_name);
	virtual void accessibility_update_set_description(const RID &p_id, const String &p_description);
	virtual void accessibility_update_set_value(const RID &p_id, const String &p_value);
	virtual void accessibility_update_set_tooltip(const RID &p_id, const String &p_tooltip);
	virtual void accessibility_update_set_bounds(const RID &p_id, const Rect2 &p_p_rect);
	virtual void accessibility_update_set_transform(const RID &p_id, const Transform2D &p_transform);
	virtual void accessibility_update_add_child(const RID &p_id, const RID &p_child_id);
	virtual void accessibility_update_add_related_controls(const RID &p_id, const RID &p_related_id);
	virtual void accessibility_update_add_related_details(const RID &p_id, const RID &p_related_id);
	virtual void accessibility_update_add_related_described_by(const RID &p_id, const RID &p_related_id);
	virtual void accessibility_update_add_related_flow_to(const RID &p_id, const RID &p_related_id);
	virtual void accessibility_update_add_related_labeled_by(const RID &p_id, const RID &p_related_id);
	virtual void accessibility_update_add_related_radio_group(const RID &p_id, const RID &p_related_id);
	virtual void accessibility_update_set_active_descendant(const RID &p_id, const RID &p_other_id);
	virtual void accessibility_update_set_next_on_line(const RID &p_id, const RID &p_other_id);
	virtual void accessibility_update_set_previous_on_line(const RID &p_id, const RID &p_other_id);
	virtual void accessibility_update_set_member_of(const RID &p_id, const RID &p_group_id);
	virtual void accessibility_update_set_in_page_link_target(const RID &p_id, const RID &p_other_id);
	virtual void accessibility_update_set_error_message(const RID &p_id, const RID &p_other_id);
	virtual void accessibility_update_set_live(const RID &p_id, AccessibilityLiveMode p_live);
	virtual void accessibility_update_add_action(const RID &p_id, AccessibilityAction p_action, const Callable &p_callable);
	virtual void accessibility_update_add_custom_action(const RID &p_id, int p_action_id, const String &p_action_description);
	virtual void accessibility_update_set_table_row_count(const RID &p_id, int p_count);
	virtual void accessibility_update_set_table_column_count(const RID &p_id, int p_count);
	virtual void accessibility_update_set_table_row_index(const RID &p_id, int p_index);
	virtual void accessibility_update_set_table_column_index(const RID &p_id, int p_index);
	virtual void accessibility_update_set_table_cell_position(const RID &p_id, int p_row_index, int p_column_index);
	virtual void accessibility_update_set_table_cell_span(const RID &p_id, int p_row_span, int p_column_span);
	virtual void accessibility_update_set_list_item_count(const RID &p_id, int p_size);
	virtual void accessibility_update_set_list_item_index(const RID &p_id, int p_index);
	virtual void accessibility_update_set_list_item_level(const RID &p_id, int p_level);
	virtual void accessibility_update_set_list_item_selected(const RID &p_id, bool p_selected);
	virtual void accessibility_update_set_list_item_expanded(const RID &p_id, bool p_expanded);
	virtual void accessibility_update_set_popup_type(const RID &p_id, AccessibilityPopupType p_popup);
	virtual void accessibility_update_set_checked(const RID &p_id, bool p_checekd);
	virtual void accessibility_update_set_num_value(const RID &p_id, double p_position);
	virtual void accessibility_update_set_num_range(const RID &p_id, double p_min, double p_max);
	virtual void accessibility_update_set_num_step(const RID &p_id, double p_step);
	virtual void accessibility_update_set_num_jump(const RID &p_id, double p_jump);
	virtual void accessibility_update_set_scroll_x(const RID &p_id, double p_position);
	virtual void accessibility_update_set_scroll_x_range(const RID &p_id, double p_min, double p_max);
	virtual void accessibility_update_set_scroll_y(const RID &p_id, double p_position);
	virtual void accessibility_update_set_scroll_y_range(const RID &p_id, double p_min, double p_max);
	virtual void accessibility_update_set_text_decorations(const RID &p_id, bool p_underline, bool p_strikethrough, bool p_overline);
	virtual void accessibility_update_set_text_align(const RID &p_id, HorizontalAlignment p_align);
	virtual void accessibility_update_set_text_selection(const RID &p_id, const RID &p_text_start_id, int p_start_char, const RID &p_text_end_id, int p_end_char);
	virtual void accessibility_update_set_flag(const RID &p_id, AccessibilityFlags p_flag, bool p_value);
	virtual void accessibility_update_set_classname(const RID &p_id, const String &p_classname);
	virtual void accessibility_update_set_placeholder(const RID &p_id, const String &p_placeholder);
	virtual void accessibility_update_set_language(const RID &p_id, const String &p_language);
	virtual void accessibility_update_set_text_orientation(const RID &p_id, bool p_vertical);
	virtual void accessibility_update_set_list_orientation(const RID &p_id, bool p_vertical);
	virtual void accessibility_update_set_shortcut(const RID &p_id, const String &p_shortcut);
	virtual void accessibility_update_set_url(const RID &p_id, const String &p_url);
	virtual void accessibility_update_set_role_description(const RID &p_id, const String &p_description);
	virtual void accessibility_update_set_state_description(const RID &p_id, const String &p_description);
	virtual void accessibility_update_set_color_value(const RID &p_id, const Color &p_color);
	virtual void accessibility_update_set_background_color(const RID &p_id, const Color &p_color);
	virtual void accessibility_update_set_foreground_color(const RID &p_id, const Color &p_color);

	// --- rendering context ---------------------------------------------------
	// Makes the window's OpenGL context current on the calling thread.
	virtual void gl_make_window_current(WindowID p_window_id) {}

	// --- IME and keyboard ----------------------------------------------------
	virtual Vector2i ime_get_selection() const;
	virtual String ime_get_text() const;
	virtual void virtual_keyboard_show(const String &p_existing_text, const Rect2 &p_screen_rect = Rect2(), VirtualKeyboardType p_type = KEYBOARD_TYPE_DEFAULT, int p_max_length = -1, int p_cursor_start = -1, int p_cursor_end = -1);
	virtual void virtual_keyboard_hide();
	virtual int virtual_keyboard_get_height() const;
	virtual bool has_hardware_keyboard() const { return true; }

	// --- cursor and focus ----------------------------------------------------
	virtual void cursor_set_shape(CursorShape p_shape);
	virtual CursorShape cursor_get_shape() const { return CURSOR_ARROW; }
	virtual void cursor_set_custom_image(const Ref<Resource> &p_cursor, CursorShape p_shape = CURSOR_ARROW, const Vector2 &p_hotspot = Vector2());
	// For implementations of cursor_set_custom_image: the cursor's pixels, or
	// null (reported) for a negative hotspot or a cursor without an image. A
	// hotspot beyond the image or an image above 256x256 is reported but the
	// image is still answered. A block-compressed image is answered as a
	// decompressed copy; null (reported) when it cannot be decompressed.
	static Ref<Image> _get_cursor_image_from_resource(const Ref<Resource> &p_cursor, const Vector2 &p_hotspot);
	virtual bool get_swap_cancel_ok() { return false; }
	virtual void enable_for_stealing_focus(int64_t p_pid) {}

	// --- embedded processes --------------------------------------------------
	virtual Error embed_process(WindowID p_window, int64_t p_pid, const Rect2i &p_rect, bool p_visible, bool p_grab_focus);
	virtual Error request_close_embedded_process(int64_t p_pid);
	virtual Error remove_embedded_process(int64_t p_pid);
	virtual int64_t get_focused_process_id();

	// --- native dialogs: the callbacks are never called when unsupported -----
	virtual Error dialog_show(String p_title, String p_description, Vector<String> p_buttons, const Callable &p_callback);
	virtual Error dialog_input_text(String p_title, String p_description, String p_partial, const Callable &p_callback);
	virtual Error file_dialog_show(const String &p_title, const String &p_current_directory, const String &p_filename, bool p_show_hidden, FileDialogMode p_mode, const Vector<String> &p_filters, const Callable &p_callback, WindowID p_window_id = MAIN_WINDOW_ID);
	virtual Error file_dialog_with_options_show(const String &p_title, const String &p_current_directory, const String &p_root, const String &p_filename, bool p_show_hidden, FileDialogMode p_mode, const Vector<String> &p_filters, const VXTypedArray<Dictionary> &p_options, const Callable &p_callback, WindowID p_window_id = MAIN_WINDOW_ID);

	// --- keyboard layouts and pickers ----------------------------------------
	virtual void beep() const {}
	virtual int keyboard_get_layout_count() const { return 0; }
	virtual int keyboard_get_current_layout() const { return -1; }
	virtual void keyboard_set_current_layout(int p_index) {}
	virtual String keyboard_get_layout_language(int p_index) const { return String(); }
	virtual String keyboard_get_layout_name(int p_index) const { return "Not supported"; }
	virtual Key keyboard_get_keycode_from_physical(Key p_keycode) const;
	virtual Key keyboard_get_label_from_physical(Key p_keycode) const;
	virtual void show_emoji_and_symbol_picker() const {}
	virtual bool color_picker(const Callable &p_callback) { return false; }

	// --- tablet drivers ------------------------------------------------------
	virtual int tablet_get_driver_count() const { return 1; }
	virtual String tablet_get_driver_name(int p_driver) const { return "default"; }
	virtual String tablet_get_current_driver() const { return "default"; }
	virtual void tablet_set_current_driver(const String &p_driver) {}

	// --- events and rendering thread -----------------------------------------
	virtual void process_events() = 0;
	virtual void force_process_and_drop_events() {}
	virtual void release_rendering_thread();
	virtual void swap_buffers();

	// --- icons and status indicators -----------------------------------------
	virtual void set_native_icon(const String &p_filename);
	virtual void set_icon(const Ref<Image> &p_icon);
	virtual IndicatorID create_status_indicator(const Ref<Texture2D> &p_icon, const String &p_tooltip, const Callable &p_callback);
	virtual void status_indicator_set_icon(IndicatorID p_id, const Ref<Texture2D> &p_icon);
	virtual void status_indicator_set_tooltip(IndicatorID p_id, const String &p_tooltip);
	virtual void status_indicator_set_menu(IndicatorID p_id, const RID &p_menu_rid);
	virtual void status_indicator_set_callback(IndicatorID p_id, const Callable &p_callback);
	virtual Rect2 status_indicator_get_rect(IndicatorID p_id) const;
	virtual void delete_status_indicator(IndicatorID p_id);
	virtual void noop_hook(int p_id) {}
	virtual bool is_window_transparency_available() const { return false; }

	// Objects drawn to without a window (they keep the main loop drawing).
	// The list holds ids only and does not keep the objects alive.
	void register_additional_output(Object *p_output);
	void unregister_additional_output(Object *p_output);
	bool has_additional_outputs() const;

	// Older call shapes, completed with the newer trailing argument.
	Error _file_dialog_show_bind_compat(const String &p_title, const String &p_current_directory, const String &p_filename, bool p_show_hidden, FileDialogMode p_mode, const Vector<String> &p_filters, const Callable &p_callback);
	RID _accessibility_create_sub_text_edit_elements_bind_compat(const RID &p_parent_rid, const RID &p_shaped_text, float p_min_height, int p_insert_pos = -1);
	Error _file_dialog_with_options_show_bind_compat(const String &p_title, const String &p_current_directory, const String &p_root, const String &p_filename, bool p_show_hidden, FileDialogMode p_mode, const Vector<String> &p_filters, const VXTypedArray<Dictionary> &p_options, const Callable &p_callback);

	DisplayServer();
	~DisplayServer() override = 0;
};

VARIANT_ENUM_CAST(DisplayServer::Feature)
VARIANT_ENUM_CAST(DisplayServer::MouseMode)
VARIANT_ENUM_CAST(DisplayServer::ScreenOrientation)
VARIANT_ENUM_CAST(DisplayServer::VirtualKeyboardType)
VARIANT_ENUM_CAST(DisplayServer::CursorShape)
VARIANT_ENUM_CAST(DisplayServer::FileDialogMode)
VARIANT_ENUM_CAST(DisplayServer::WindowMode)
VARIANT_ENUM_CAST(DisplayServer::WindowFlags)
VARIANT_ENUM_CAST(DisplayServer::WindowEvent)
VARIANT_ENUM_CAST(DisplayServer::WindowResizeEdge)
VARIANT_ENUM_CAST(DisplayServer::VSyncMode)
VARIANT_ENUM_CAST(DisplayServer::HandleType)
VARIANT_ENUM_CAST(DisplayServer::TTSUtteranceEvent)
VARIANT_ENUM_CAST(DisplayServer::AccessibilityRole)
VARIANT_ENUM_CAST(DisplayServer::AccessibilityPopupType)
VARIANT_ENUM_CAST(DisplayServer::AccessibilityFlags)
VARIANT_ENUM_CAST(DisplayServer::AccessibilityAction)
VARIANT_ENUM_CAST(DisplayServer::AccessibilityLiveMode)
VARIANT_ENUM_CAST(HorizontalAlignment)
