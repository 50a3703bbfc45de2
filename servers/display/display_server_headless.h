// The display server of runs without a window system: dedicated servers,
// script-only and automated runs. It opens no window and reads no device;
// the operations it defines answer fixed neutral values and ignore requests
// silently, the others keep the base's bodies (and their reports). The one
// thing it keeps is the input-event callback, through which input events
// reach the main window.
//
// It is the registry's built-in entry "headless", always the last one, made
// only when chosen by name. Main thread only, except the input dispatch,
// which runs on the thread that processes the event.
#pragma once

#include "servers/display/display_server.h"

class NativeMenu;

class DisplayServerHeadless : public DisplayServer {
	// No class record of its own: class-name queries answer "DisplayServer".

	// The process's menu server, a plain NativeMenu: owned, made by the
	// constructor and deleted by the destructor unless a script freed it
	// first (it is published to scripts), hence the id.
	NativeMenu *native_menu = nullptr;
	ObjectID native_menu_id;
	Callable input_event_callback;

public:
	static DisplayServer *create_function(const String &p_rendering_driver, WindowMode p_mode, VSyncMode p_vsync_mode, uint32_t p_flags, const Vector2i *p_position, const Vector2i &p_resolution, int p_screen, int p_context, int64_t p_parent_window, Error &r_error);
	static Vector<String> get_rendering_drivers_function();

	// Input's event dispatch while a headless server lives (set by the
	// constructor, cleared by the destructor): hands one event to the stored
	// callback; dropped silently when there is no headless server or no valid
	// callback. The callback's result and call error are dropped.
	static void dispatch_input_event(const Ref<InputEvent> &p_event);

	bool has_feature(Feature p_feature) const override { return false; }
	String get_name() const override { return "headless"; }
	void help_set_search_callbacks(const Callable &p_search_callback = Callable(), const Callable &p_action_callback = Callable()) override {}

	bool tts_is_speaking() const override { return false; }
	bool tts_is_paused() const override { return false; }
	VXTypedArray<Dictionary> tts_get_voices() const override;
	void tts_speak(const String &p_text, const String &p_voice, int p_volume = 50, float p_pitch = 1.0f, float p_rate = 1.0f, int64_t p_utterance_id = 0, bool p_interrupt = false) override {}
	void tts_pause() override {}
	void tts_resume() override {}
	void tts_stop() override {}

	void mouse_set_mode(MouseMode p_mode) override {}
	void mouse_set_mode_override(MouseMode p_mode) override {}
	void mouse_set_mode_override_enabled(bool p_override_enabled) override {}
	Vector2i mouse_get_position() const override { return Vector2i(); }
	void clipboard_set(const String &p_text) override {}
	void clipboard_set_primary(const String &p_text) override {}

	int get_screen_count() const override { return 0; }
	int get_primary_screen() const override { return 0; }
	Vector2i screen_get_position(int p_screen = SCREEN_OF_MAIN_WINDOW) const override { return Vector2i(); }
	Vector2i screen_get_size(int p_screen = SCREEN_OF_MAIN_WINDOW) const override { return Vector2i(); }
	Rect2i screen_get_usable_rect(int p_screen = SCREEN_OF_MAIN_WINDOW) const override { return Rect2i(); }
	int screen_get_dpi(int p_screen = SCREEN_OF_MAIN_WINDOW) const override { return 96; }
	float screen_get_scale(int p_screen = SCREEN_OF_MAIN_WINDOW) const override { return 1.0f; }
	float screen_get_max_scale() const override { return 1.0f; }
	float screen_get_refresh_rate(int p_screen = SCREEN_OF_MAIN_WINDOW) const override { return refresh_rate_fallback; }
	void screen_set_orientation(ScreenOrientation p_orientation, int p_screen = SCREEN_OF_MAIN_WINDOW) override {}
	void screen_set_keep_on(bool p_enable) override {}

	Vector<WindowID> get_window_list() const override { return Vector<WindowID>(); }
	// Nothing is created: callers get the main window's id.
	WindowID create_sub_window(WindowMode p_mode, VSyncMode p_vsync_mode, uint32_t p_flags, const Rect2i &p_rect = Rect2i(), bool p_exclusive = false, WindowID p_transient_parent = INVALID_WINDOW_ID) override { return MAIN_WINDOW_ID; }
	void show_window(WindowID p_id) override {}
	void delete_sub_window(WindowID p_id) override {}
	WindowID get_window_at_screen_position(const Vector2i &p_position) const override { return MAIN_WINDOW_ID; }
	int64_t window_get_native_handle(HandleType p_handle_type, WindowID p_window = MAIN_WINDOW_ID) const override { return 0; }
	void window_attach_instance_id(ObjectID p_instance, WindowID p_window = MAIN_WINDOW_ID) override {}
	ObjectID window_get_attached_instance_id(WindowID p_window = MAIN_WINDOW_ID) const override { return ObjectID(); }
	void window_set_rect_changed_callback(const Callable &p_callable, WindowID p_window = MAIN_WINDOW_ID) override {}
	void window_set_window_event_callback(const Callable &p_callable, WindowID p_window = MAIN_WINDOW_ID) override {}
	// One callback for every window id: a later call replaces it.
	void window_set_input_event_callback(const Callable &p_callable, WindowID p_window = MAIN_WINDOW_ID) override { input_event_callback = p_callable; }
	void window_set_input_text_callback(const Callable &p_callable, WindowID p_window = MAIN_WINDOW_ID) override {}
	void window_set_drop_files_callback(const Callable &p_callable, WindowID p_window = MAIN_WINDOW_ID) override {}
	void window_set_title(const String &p_title, WindowID p_window = MAIN_WINDOW_ID) override {}
	void window_set_mouse_passthrough(const Vector<Vector2> &p_region, WindowID p_window = MAIN_WINDOW_ID) override {}
	int window_get_current_screen(WindowID p_window = MAIN_WINDOW_ID) const override { return -1; }
	void window_set_current_screen(int p_screen, WindowID p_window = MAIN_WINDOW_ID) override {}
	Vector2i window_get_position(WindowID p_window = MAIN_WINDOW_ID) const override { return Vector2i(); }
	Vector2i window_get_position_with_decorations(WindowID p_window = MAIN_WINDOW_ID) const override { return Vector2i(); }
	void window_set_position(const Vector2i &p_position, WindowID p_window = MAIN_WINDOW_ID) override {}
	void window_set_transient(WindowID p_window, WindowID p_parent) override {}
	void window_set_max_size(const Vector2i p_size, WindowID p_window = MAIN_WINDOW_ID) override {}
	Vector2i window_get_max_size(WindowID p_window = MAIN_WINDOW_ID) const override { return Vector2i(); }
	void window_set_min_size(const Vector2i p_size, WindowID p_window = MAIN_WINDOW_ID) override {}
	Vector2i window_get_min_size(WindowID p_window = MAIN_WINDOW_ID) const override { return Vector2i(); }
	void window_set_size(const Vector2i p_size, WindowID p_window = MAIN_WINDOW_ID) override {}
	Vector2i window_get_size(WindowID p_window = MAIN_WINDOW_ID) const override { return Vector2i(); }
	Vector2i window_get_size_with_decorations(WindowID p_window = MAIN_WINDOW_ID) const override { return Vector2i(); }
	void window_set_mode(WindowMode p_mode, WindowID p_window = MAIN_WINDOW_ID) override {}
	WindowMode window_get_mode(WindowID p_window = MAIN_WINDOW_ID) const override { return WINDOW_MODE_MINIMIZED; }
	void window_set_vsync_mode(VSyncMode p_vsync_mode, WindowID p_window = MAIN_WINDOW_ID) override {}
	VSyncMode window_get_vsync_mode(WindowID p_window = MAIN_WINDOW_ID) const override { return VSYNC_ENABLED; }
	bool window_is_maximize_allowed(WindowID p_window = MAIN_WINDOW_ID) const override { return false; }
	void window_set_flag(WindowFlags p_flag, bool p_enabled, WindowID p_window = MAIN_WINDOW_ID) override {}
	bool window_get_flag(WindowFlags p_flag, WindowID p_window = MAIN_WINDOW_ID) const override { return false; }
	void window_request_attention(WindowID p_window = MAIN_WINDOW_ID) override {}
	void window_move_to_foreground(WindowID p_window = MAIN_WINDOW_ID) override {}
	bool window_is_focused(WindowID p_window = MAIN_WINDOW_ID) const override { return true; }
	bool window_can_draw(WindowID p_window = MAIN_WINDOW_ID) const override { return false; }
	bool any_window_can_draw() const override { return false; }
	void window_set_ime_active(const bool p_active, WindowID p_window = MAIN_WINDOW_ID) override {}
	void window_set_ime_position(const Vector2i &p_pos, WindowID p_window = MAIN_WINDOW_ID) override {}

	void virtual_keyboard_show(const String &p_existing_text, const Rect2 &p_screen_rect = Rect2(), VirtualKeyboardType p_type = KEYBOARD_TYPE_DEFAULT, int p_max_length = -1, int p_cursor_start = -1, int p_cursor_end = -1) override {}
	void virtual_keyboard_hide() override {}
	void cursor_set_shape(CursorShape p_shape) override {}
	void cursor_set_custom_image(const Ref<Resource> &p_cursor, CursorShape p_shape = CURSOR_ARROW, const Vector2 &p_hotspot = Vector2()) override {}

	Error dialog_show(String p_title, String p_description, Vector<String> p_buttons, const Callable &p_callback) override { return ERR_UNAVAILABLE; }
	Error dialog_input_text(String p_title, String p_description, String p_partial, const Callable &p_callback) override { return ERR_UNAVAILABLE; }
	Error file_dialog_show(const String &p_title, const String &p_current_directory, const String &p_filename, bool p_show_hidden, FileDialogMode p_mode, const Vector<String> &p_filters, const Callable &p_callback, WindowID p_window_id = MAIN_WINDOW_ID) override { return ERR_UNAVAILABLE; }
	Error file_dialog_with_options_show(const String &p_title, const String &p_current_directory, const String &p_root, const String &p_filename, bool p_show_hidden, FileDialogMode p_mode, const Vector<String> &p_filters, const VXTypedArray<Dictionary> &p_options, const Callable &p_callback, WindowID p_window_id = MAIN_WINDOW_ID) override { return ERR_UNAVAILABLE; }

	void process_events() override;
	void release_rendering_thread() override {}
	void swap_buffers() override {}

	void set_native_icon(const String &p_filename) override {}
	void set_icon(const Ref<Image> &p_icon) override {}
	IndicatorID create_status_indicator(const Ref<Texture2D> &p_icon, const String &p_tooltip, const Callable &p_callback) override { return INVALID_INDICATOR_ID; }
	void status_indicator_set_icon(IndicatorID p_id, const Ref<Texture2D> &p_icon) override {}
	void status_indicator_set_tooltip(IndicatorID p_id, const String &p_tooltip) override {}
	void status_indicator_set_callback(IndicatorID p_id, const Callable &p_callback) override {}
	void delete_status_indicator(IndicatorID p_id) override {}

	DisplayServerHeadless();
	~DisplayServerHeadless() override;
};
