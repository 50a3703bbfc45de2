// The Windows display server: one native window per engine window, under the
// window class "Engine", whose procedure turns the window manager's messages
// into window events (through each window's event callback), input events
// (through the input singleton, dispatched back to the window's input
// callback) and rect reports. Construction picks the rendering driver with
// its fallbacks; the "dummy" driver needs no rendering context.
//
// Key messages are buffered by the window procedure and turned into key
// events after the pump has drained the queue, so a key-down and the
// character message that follows it give one event.
//
// Main thread only, except enable_for_stealing_focus.
#pragma once

// Rendering surfaces and drop targets (display_server_windows_surfaces.cpp).
class DropTargetWindows;
class GLManagerANGLE_Windows;
class GLManagerNative_Windows;

#include "core/os/mutex.h"
#include "core/templates/hash_map.h"
#include "core/templates/hash_set.h"
#include "core/templates/list.h"
#include "core/templates/rb_map.h"
#include "platform/windows/w32/w32.h"
#include "servers/display/display_server.h"

#include <atomic>

class NativeMenuWindows;
class TextToSpeechWindows;
class Thread;

class DisplayServerWindows : public DisplayServer {
public:
	// Bits of tested_drivers: what construction tried, for the failure report.
	enum : uint64_t {
		TESTED_OPENGL3 = 1,
		TESTED_ANGLE_D3D11 = 2,
		TESTED_VULKAN = 4,
		TESTED_D3D12 = 8,
	};
	static constexpr int KEY_EVENT_BUFFER_SIZE = 512;
	static constexpr UINT_PTR TIMER_ID_MOVE_REDRAW = 1;
	static constexpr UINT_PTR TIMER_ID_ACTIVATION = 2;

	struct WindowData {
		HWND hWnd = nullptr;
		WindowID id = INVALID_WINDOW_ID;
		int width = 0;
		int height = 0;
		int width_with_decorations = 0;
		int height_with_decorations = 0;
		Vector2i last_position;
		Vector2i min_size;
		Vector2i max_size;
		// Clicks inside it leave the popup open.
		Rect2i parent_safe_rect;
		String title;

		bool maximized = false;
		bool minimized = false;
		bool fullscreen = false;
		bool non_exclusive_fullscreen = false;
		bool maximized_before_fullscreen = false;
		bool fullscreen_before_minimize = false;
		bool minimize_disabled = false;
		bool maximize_disabled = false;
		bool transparent = false;
		bool sharp_corners = false;
		bool exclude_from_capture = false;
		bool no_redirection_bitmap = false;
		// A foreign window this one is embedded in, or null.
		HWND embedding_parent = nullptr;
		// The outer rectangle to go back to after fullscreen or a borderless
		// maximize.
		bool windowed_rect_valid = false;
		RECT windowed_rect = {};
		bool borderless = false;
		bool resizable = true;
		bool always_on_top = false;
		bool no_focus = false;
		bool is_popup = false;
		bool exclusive = false;
		bool mouse_passthrough = false;
		bool was_shown = false;
		bool creation_completed = false;
		bool focused = false;
		HIMC ime_context = nullptr;
		Vector2 ime_position;
		bool ime_active = false;
		bool ime_composing = false;
		bool ime_skip_next_key_up = false;

		int activation_state = 0;
		bool activation_seen = false;
		UINT_PTR activation_timer_id = 0;
		UINT_PTR redraw_timer_id = 0;

		// Last mouse position in client coordinates, for relative motion.
		Vector2 last_mouse_position;
		bool last_mouse_position_valid = false;

		WindowID transient_parent = INVALID_WINDOW_ID;
		HashSet<WindowID> transient_children;

		Callable rect_changed_callback;
		Callable event_callback;
		Callable input_event_callback;
		Callable input_text_callback;
		Callable drop_files_callback;
		ObjectID instance_id;

		// Which rendering surface the window has.
		bool rendering_context_created = false;
		bool gl_native_window_created = false;
		bool gl_angle_window_created = false;
		// Made on the first drop-files callback; holds one reference.
		DropTargetWindows *drop_target = nullptr;
	};

	struct KeyEventRecord {
		WindowID window_id = INVALID_WINDOW_ID;
		bool alt = false;
		bool shift = false;
		bool control = false;
		bool meta = false;
		bool altgr = false;
		UINT message = 0;
		WPARAM wParam = 0;
		LPARAM lParam = 0;
	};

	// What a window's style and extended style follow from.
	struct StyleInput {
		bool main_window = false;
		bool was_shown = false;
		bool fullscreen = false;
		bool borderless = false;
		bool resizable = true;
		bool minimize_disabled = false;
		bool maximize_disabled = false;
		bool minimized = false;
		bool maximized = false;
		bool no_activate = false;
		bool embedded = false;
		bool no_redirection_bitmap = false;
	};

private:
	static inline uint64_t tested_drivers = 0;

	mutable Mutex server_lock;
	String rendering_driver;
	bool class_registered = false;
	Vector<String> tablet_driver_names;
	String current_tablet_driver;
	RBMap<WindowID, WindowData> windows;
	WindowID next_window_id = 0;
	WindowID last_focused_window = INVALID_WINDOW_ID;
	WindowID hovered_window = INVALID_WINDOW_ID;
	// Open popups, oldest first.
	Vector<WindowID> popup_stack;
	uint64_t last_popup_open_time = 0;
	HHOOK mouse_hook = nullptr;
	bool application_focused = false;
	bool dropping_events = false;
	// process_events is dispatching (and holds server_lock once).
	bool pumping = false;
	bool keep_screen_on = false;
	HANDLE power_request = nullptr;
	// One image serves both sizes: icon_small stays null for it.
	HICON icon_big = nullptr;
	HICON icon_small = nullptr;
	Vector<uint8_t> big_icon_bytes;
	MouseMode mouse_mode = MOUSE_MODE_VISIBLE;
	MouseMode mouse_mode_base = MOUSE_MODE_VISIBLE;
	MouseMode mouse_mode_override = MOUSE_MODE_VISIBLE;
	bool mouse_mode_override_enabled = false;
	HCURSOR saved_cursor = nullptr;
	Vector2i capture_center;
	CursorShape cursor_shape = CURSOR_ARROW;
	MouseButtonMask last_button_state = MOUSE_BUTTON_MASK_NONE;

	// The OpenGL context manager of "opengl3" or "opengl3_angle", or null.
	GLManagerNative_Windows *gl_native_manager = nullptr;
	GLManagerANGLE_Windows *gl_angle_manager = nullptr;

	KeyEventRecord key_event_buffer[KEY_EVENT_BUFFER_SIZE];
	int key_event_pos = 0;
	// Modifier state as the key messages report it (the stand-in has no
	// asynchronous key state).
	bool shift_mem = false;
	bool control_mem = false;
	bool alt_mem = false;
	bool meta_mem = false;
	bool space_down = false;
	char16_t pending_char_high_surrogate = 0;
	char16_t pending_key_high_surrogate = 0;

	Error _create_window(WindowID p_window_id, WindowMode p_mode, uint32_t p_flags, const Rect2i &p_rect, bool p_exclusive, WindowID p_transient_parent, int64_t p_parent_hwnd);
	void _destroy_window(WindowID p_window_id);
	void _set_window_callback(Callable WindowData::*p_member, const Callable &p_callable, WindowID p_window);
	void _send_window_event(const WindowData &p_window, WindowEvent p_event);
	void _apply_activation_state(WindowID p_window);
	LRESULT _handle_early_window_message(HWND p_hwnd, UINT p_message, WPARAM p_wparam, LPARAM p_lparam);
	void _window_pos_changed(WindowData &p_window, const WINDOWPOS *p_pos);
	void _mouse_button(WindowData &p_window, UINT p_message, WPARAM p_wparam, LPARAM p_lparam);
	void _mouse_motion(WindowData &p_window, WPARAM p_wparam, LPARAM p_lparam);
	void _mouse_wheel(WindowData &p_window, UINT p_message, WPARAM p_wparam, LPARAM p_lparam);
	void _buffer_key_message(WindowData &p_window, UINT p_message, WPARAM p_wparam, LPARAM p_lparam);
	void _set_modifiers(const Ref<InputEventWithModifiers> &p_event, Key p_keycode = KEY_NONE) const;
	// Registers a window being shown; a popup closes the popups opened after
	// its parent.
	void _popup_open(WindowID p_window);
	// Removes a popup and asks every popup opened after it to close.
	void _popup_close(WindowID p_window);
	// Clicks outside the open popups close them (and go no further).
	static LRESULT _mouse_hook_callback(int p_code, WPARAM p_wparam, LPARAM p_lparam);
	LRESULT _mouse_hook_proc(int p_code, WPARAM p_wparam, LPARAM p_lparam);
	StyleInput _style_input(WindowID p_window) const;
	void _update_window_style(WindowID p_window, bool p_repaint = true);
	bool _is_always_on_top_recursive(WindowID p_window) const;
	// Which side of a non-exclusive fullscreen window is 2 pixels larger than
	// its screen: the side without a neighbouring screen.
	Vector2i _get_screen_expand_offset(int p_screen) const;
	void _mouse_update_mode();
	void _set_mouse_mode_impl(MouseMode p_mode);
	void _reapply_cursor_shape();
	// Takes the pointer's place in the window when it is inside it.
	void _update_real_mouse_position(WindowID p_window);
	void _release_icons();
	void _send_icon_to_windows(HICON p_icon);
	// Accessibility (display_server_windows_accessibility.cpp): the driver is
	// made at start unless turned off, attached to each native window before
	// it is first shown, and deleted after the last window.
	void _accessibility_start();
	void _accessibility_window_created(WindowID p_window, HWND p_hwnd);
	void _accessibility_window_destroyed(WindowID p_window);
	void _accessibility_window_focused(WindowID p_window, bool p_focused);
	void _accessibility_stop();
	// The newest popup, else the focused window, else the main one.
	WindowID _pointer_target_window() const;
	// The top-left of all screens (never right of or below 0, 0): engine
	// screen positions are relative to it.
	Vector2i _get_screens_origin() const;
	// A screen selector (SCREEN_PRIMARY and the like) as a screen index.
	int _resolve_screen(int p_screen) const;
	bool _find_screen(int p_screen, HMONITOR &r_monitor, RECT &r_rect) const;
	// Resolves the selector, reports an index out of range, finds the screen.
	bool _checked_screen(int p_screen, HMONITOR &r_monitor, RECT &r_rect) const;
	// The screen between two points (virtual-screen coordinates) as an opaque
	// image; null when it cannot be read.
	Ref<Image> _capture_screen(const Vector2i &p_top_left, const Vector2i &p_bottom_right) const;
	static void _dispatch_input_events(const Ref<InputEvent> &p_event);
	// Delivers one input event: keys to the newest popup while one is open,
	// window events to their window, others to every window.
	void _route_input_event(const Ref<InputEvent> &p_event);
	bool in_dispatch = false;

	// OpenGL: picks native or ES contexts for an "opengl3"/"opengl3_angle"
	// request (probing the native driver, with the fallbacks) and makes the
	// manager; ERR_UNAVAILABLE when none can be had.
	Error _create_gl_manager();
	// The window's surface in the GL manager there is; OK without one.
	Error _create_gl_window(WindowID p_window);
	// Drops the window's GL surfaces (before its native window goes).
	void _destroy_gl_windows(WindowID p_window);
	// After a size change: the ES surface follows the window.
	void _resize_gl_window(const WindowData &p_window);
	void _delete_gl_managers();
	// Revokes and releases the window's drop target.
	void _release_drop_target(WindowData &p_window);
	// "application/run/enable_alt_space_menu".
	bool _enable_alt_space_menu() const;

	// --- Dialogs, speech, menus, embedding and theme -------------------------
	// (display_server_windows_dialogs.cpp, display_server_windows_services.cpp)
	struct FileDialogRequest {
		HWND owner = nullptr;
		int owner_rect[4] = {};
		String app_id;
		String title;
		String current_directory;
		String root;
		String filename;
		bool show_hidden = false;
		int mode = FILE_DIALOG_MODE_OPEN_FILE;
		Vector<String> filters;
		VXTypedArray<Dictionary> options;
		WindowID window_id = INVALID_WINDOW_ID;
		Callable callback;
		bool options_in_callback = false;
		Thread *thread = nullptr;
		std::atomic<bool> close_requested{ false };
		std::atomic<bool> finished{ false };
	};
	struct PendingFileDialogCallback {
		Callable callback;
		Variant status;
		Variant files;
		Variant index;
		Variant options;
		bool options_in_callback = false;
	};
	struct EmbeddedProcessRecord {
		HWND window = nullptr;
		HWND parent_window = nullptr;
		bool visible = false;
	};

	NativeMenuWindows *native_menu = nullptr;
	TextToSpeechWindows *tts = nullptr;
	Mutex file_dialog_lock;
	// In call order; owned here until the pump finds them finished.
	Vector<FileDialogRequest *> file_dialog_requests;
	HashMap<HWND, FileDialogRequest *> file_dialog_owners;
	List<PendingFileDialogCallback> pending_file_dialog_callbacks;
	HashMap<int64_t, EmbeddedProcessRecord *> embedded_process_table;
	Callable system_theme_changed_callback;

	static void _file_dialog_thread(void *p_request);
	static LRESULT _file_dialog_host_proc(HWND p_hwnd, UINT p_message, WPARAM p_wparam, LPARAM p_lparam);
	void _queue_file_dialog_result(FileDialogRequest *p_request, bool p_status, const Vector<String> &p_files, int p_index, const Dictionary &p_options);
	Error _file_dialog_with_options_show(const String &p_title, const String &p_current_directory, const String &p_root, const String &p_filename, bool p_show_hidden, FileDialogMode p_mode, const Vector<String> &p_filters, const VXTypedArray<Dictionary> &p_options, const Callable &p_callback, WindowID p_window_id, bool p_options_in_callback);
	// Joins and deletes finished file dialogs, then delivers their results.
	void _finish_file_dialogs();
	// Ends every file dialog (teardown); their results are dropped.
	void _close_file_dialogs();
	static void _delete_file_dialog_request(FileDialogRequest *p_request);
	// Creates the speech object on first use.
	TextToSpeechWindows *_tts();
	// Starts the next utterance when the speech object exists.
	void _process_speech_events();
	// Menu commands and system theme changes from the window procedure.
	void _service_message(UINT p_message, WPARAM p_wparam, LPARAM p_lparam);
	// Dialogs, speech and menus made by construction; undone by the destructor.
	void _create_services();
	void _destroy_services();

	DisplayServerWindows(const String &p_rendering_driver, WindowMode p_mode, VSyncMode p_vsync_mode, uint32_t p_flags, const Vector2i *p_position, const Vector2i &p_resolution, int p_screen, int64_t p_parent_window, Error &r_error);

public:
	// "vulkan", "d3d12", "opengl3", "opengl3_angle", "dummy".
	static Vector<String> get_rendering_drivers_func();
	// Constructs the server; when construction fails the user is told why
	// (alert) and the half-made server is deleted, so the caller gets null
	// and the error.
	static DisplayServer *create_func(const String &p_rendering_driver, DisplayServer::WindowMode p_mode, DisplayServer::VSyncMode p_vsync_mode, uint32_t p_flags, const Vector2i *p_position, const Vector2i &p_resolution, int p_screen, int p_context, int64_t p_parent_window, Error &r_error);
	// Adds the "windows" entry to the display server registry once.
	static void register_windows_driver();

	// The class procedure's member side.
	LRESULT WndProc(HWND p_hwnd, UINT p_message, WPARAM p_wparam, LPARAM p_lparam);
	// Turns the buffered key messages into key events and empties the buffer.
	void _process_key_events();

	// Style and extended style for a window in the given state.
	static void _compute_window_style(const StyleInput &p_input, DWORD &r_style, DWORD &r_style_ex);

	// Virtual-key, scancode and location tables.
	static Key get_keysym(WPARAM p_vk);
	static Key get_scansym(unsigned p_scancode, bool p_extended);
	static KeyLocation get_location(unsigned p_scancode, bool p_extended);
	static bool is_extended_key(WPARAM p_vk);
	// The scan code of a key, 0 when no key has it.
	static unsigned get_scancode(Key p_key);
	// The scan code a layout translates for a key, 0 for keys every layout
	// leaves alone (digits and a few others) and keys without one.
	static unsigned translatable_scancode(Key p_keycode);

	// What the active layout puts on a physical key.
	Key keyboard_get_keycode_from_physical(Key p_keycode) const override;
	Key keyboard_get_label_from_physical(Key p_keycode) const override;

	String get_rendering_driver() const { return rendering_driver; }
	HWND window_get_hwnd(WindowID p_window) const;

	bool has_feature(Feature p_feature) const override;
	String get_name() const override { return "Windows"; }
	bool get_swap_cancel_ok() override { return true; }
	void beep() const override;
	void enable_for_stealing_focus(int64_t p_pid) override;
	// The process of the foreground window, 0 without one.
	int64_t get_focused_process_id() override;
	int tablet_get_driver_count() const override { return tablet_driver_names.size(); }
	String tablet_get_driver_name(int p_driver) const override;
	String tablet_get_current_driver() const override { return current_tablet_driver; }
	void tablet_set_current_driver(const String &p_driver) override;

	void mouse_set_mode(MouseMode p_mode) override;
	MouseMode mouse_get_mode() const override { return mouse_mode; }
	void mouse_set_mode_override(MouseMode p_mode) override;
	MouseMode mouse_get_mode_override() const override { return mouse_mode_override; }
	void mouse_set_mode_override_enabled(bool p_override_enabled) override;
	bool mouse_is_mode_override_enabled() const override { return mouse_mode_override_enabled; }
	void warp_mouse(const Vector2i &p_position) override;
	Vector2i mouse_get_position() const override;
	void cursor_set_shape(CursorShape p_shape) override;
	CursorShape cursor_get_shape() const override { return cursor_shape; }

	void clipboard_set(const String &p_text) override;
	String clipboard_get() const override;
	Ref<Image> clipboard_get_image() const override;
	bool clipboard_has() const override;
	bool clipboard_has_image() const override;

	int get_screen_count() const override;
	int get_primary_screen() const override;
	Vector2i screen_get_position(int p_screen = SCREEN_OF_MAIN_WINDOW) const override;
	Vector2i screen_get_size(int p_screen = SCREEN_OF_MAIN_WINDOW) const override;
	Rect2i screen_get_usable_rect(int p_screen = SCREEN_OF_MAIN_WINDOW) const override;
	int screen_get_dpi(int p_screen = SCREEN_OF_MAIN_WINDOW) const override;
	float screen_get_refresh_rate(int p_screen = SCREEN_OF_MAIN_WINDOW) const override;
	Color screen_get_pixel(const Vector2i &p_position) const override;
	Ref<Image> screen_get_image(int p_screen = SCREEN_OF_MAIN_WINDOW) const override;
	Ref<Image> screen_get_image_rect(const Rect2i &p_rect) const override;
	// Keeps the screen saver and sleep away while on.
	void screen_set_keep_on(bool p_enable) override;
	bool screen_is_kept_on() const override { return keep_screen_on; }

	Vector<WindowID> get_window_list() const override;
	WindowID create_sub_window(WindowMode p_mode, VSyncMode p_vsync_mode, uint32_t p_flags, const Rect2i &p_rect = Rect2i(), bool p_exclusive = false, WindowID p_transient_parent = INVALID_WINDOW_ID) override;
	void show_window(WindowID p_id) override;
	void delete_sub_window(WindowID p_id) override;
	WindowID window_get_active_popup() const override;
	void window_set_popup_safe_rect(WindowID p_window, const Rect2i &p_rect) override;
	Rect2i window_get_popup_safe_rect(WindowID p_window) const override;
	int64_t window_get_native_handle(HandleType p_handle_type, WindowID p_window = MAIN_WINDOW_ID) const override;
	WindowID get_window_at_screen_position(const Vector2i &p_position) const override;
	void window_attach_instance_id(ObjectID p_instance, WindowID p_window = MAIN_WINDOW_ID) override;
	ObjectID window_get_attached_instance_id(WindowID p_window = MAIN_WINDOW_ID) const override;
	void window_set_rect_changed_callback(const Callable &p_callable, WindowID p_window = MAIN_WINDOW_ID) override;
	void window_set_window_event_callback(const Callable &p_callable, WindowID p_window = MAIN_WINDOW_ID) override;
	void window_set_input_event_callback(const Callable &p_callable, WindowID p_window = MAIN_WINDOW_ID) override;
	void window_set_input_text_callback(const Callable &p_callable, WindowID p_window = MAIN_WINDOW_ID) override;
	void window_set_drop_files_callback(const Callable &p_callable, WindowID p_window = MAIN_WINDOW_ID) override;
	void window_set_title(const String &p_title, WindowID p_window = MAIN_WINDOW_ID) override;
	int window_get_current_screen(WindowID p_window = MAIN_WINDOW_ID) const override;
	void window_set_current_screen(int p_screen, WindowID p_window = MAIN_WINDOW_ID) override;
	Vector2i window_get_position(WindowID p_window = MAIN_WINDOW_ID) const override;
	Vector2i window_get_position_with_decorations(WindowID p_window = MAIN_WINDOW_ID) const override;
	void window_set_position(const Vector2i &p_position, WindowID p_window = MAIN_WINDOW_ID) override;
	void window_set_transient(WindowID p_window, WindowID p_parent) override;
	void window_set_exclusive(WindowID p_window, bool p_exclusive) override;
	void window_set_max_size(const Vector2i p_size, WindowID p_window = MAIN_WINDOW_ID) override;
	Vector2i window_get_max_size(WindowID p_window = MAIN_WINDOW_ID) const override;
	void window_set_min_size(const Vector2i p_size, WindowID p_window = MAIN_WINDOW_ID) override;
	Vector2i window_get_min_size(WindowID p_window = MAIN_WINDOW_ID) const override;
	void window_set_size(const Vector2i p_size, WindowID p_window = MAIN_WINDOW_ID) override;
	Vector2i window_get_size(WindowID p_window = MAIN_WINDOW_ID) const override;
	Vector2i window_get_size_with_decorations(WindowID p_window = MAIN_WINDOW_ID) const override;
	void window_set_mode(WindowMode p_mode, WindowID p_window = MAIN_WINDOW_ID) override;
	WindowMode window_get_mode(WindowID p_window = MAIN_WINDOW_ID) const override;
	void window_set_vsync_mode(VSyncMode p_vsync_mode, WindowID p_window = MAIN_WINDOW_ID) override;
	VSyncMode window_get_vsync_mode(WindowID p_window = MAIN_WINDOW_ID) const override;
	// Per-pixel transparency, as the settings allow it.
	bool is_window_transparency_available() const override;
	bool window_is_maximize_allowed(WindowID p_window = MAIN_WINDOW_ID) const override;
	void window_set_flag(WindowFlags p_flag, bool p_enabled, WindowID p_window = MAIN_WINDOW_ID) override;
	bool window_get_flag(WindowFlags p_flag, WindowID p_window = MAIN_WINDOW_ID) const override;
	void window_request_attention(WindowID p_window = MAIN_WINDOW_ID) override;
	void window_move_to_foreground(WindowID p_window = MAIN_WINDOW_ID) override;
	bool window_is_focused(WindowID p_window = MAIN_WINDOW_ID) const override;
	WindowID get_focused_window() const override { return last_focused_window; }
	void window_set_ime_active(const bool p_active, WindowID p_window = MAIN_WINDOW_ID) override;
	void window_set_ime_position(const Vector2i &p_pos, WindowID p_window = MAIN_WINDOW_ID) override;
	bool window_can_draw(WindowID p_window = MAIN_WINDOW_ID) const override;
	bool any_window_can_draw() const override;

	// The icon of every window; null takes it away.
	void set_icon(const Ref<Image> &p_icon) override;

	// The application user-model id of this project: "Orvex.<Name>.<version>".
	static String get_app_id();
	// The (name, pattern) pairs a list of filters shows ("*.png, *.jpg ;
	// Images" gives ("Images", "*.png;*.jpg")); "All Files (*.*)" when none.
	struct FilterSpec {
		String name;
		String spec;
	};
	static Vector<FilterSpec> file_dialog_filter_specs(const Vector<String> &p_filters);
	Error dialog_show(String p_title, String p_description, Vector<String> p_buttons, const Callable &p_callback) override;
	Error dialog_input_text(String p_title, String p_description, String p_partial, const Callable &p_callback) override;
	static intptr_t input_text_dialog_cmd_proc(HWND p_hwnd, UINT p_message, WPARAM p_wparam, LPARAM p_lparam);
	Error file_dialog_show(const String &p_title, const String &p_current_directory, const String &p_filename, bool p_show_hidden, FileDialogMode p_mode, const Vector<String> &p_filters, const Callable &p_callback, WindowID p_window_id = MAIN_WINDOW_ID) override;
	Error file_dialog_with_options_show(const String &p_title, const String &p_current_directory, const String &p_root, const String &p_filename, bool p_show_hidden, FileDialogMode p_mode, const Vector<String> &p_filters, const VXTypedArray<Dictionary> &p_options, const Callable &p_callback, WindowID p_window_id = MAIN_WINDOW_ID) override;
	// Delivers the queued file-dialog results (main thread).
	void process_file_dialog_callbacks();

	bool tts_is_speaking() const override;
	bool tts_is_paused() const override;
	VXTypedArray<Dictionary> tts_get_voices() const override;
	void tts_speak(const String &p_text, const String &p_voice, int p_volume = 50, float p_pitch = 1.f, float p_rate = 1.f, int64_t p_utterance_id = 0, bool p_interrupt = false) override;
	void tts_pause() override;
	void tts_resume() override;
	void tts_stop() override;

	Error embed_process(WindowID p_window, int64_t p_pid, const Rect2i &p_rect, bool p_visible, bool p_grab_focus) override;
	Error request_close_embedded_process(int64_t p_pid) override;
	Error remove_embedded_process(int64_t p_pid) override;
	bool is_dark_mode_supported() const override;
	bool is_dark_mode() const override;
	Color get_accent_color() const override;
	Color get_base_color() const override;
	void set_system_theme_change_callback(const Callable &p_callable) override { system_theme_changed_callback = p_callable; }
	int accessibility_should_increase_contrast() const override;
	int accessibility_should_reduce_animation() const override;
	int accessibility_should_reduce_transparency() const override;
	int accessibility_screen_reader_active() const override;
	// Vendor (x) and device (y) numbers of a display adapter from the
	// management service; (0, 0) when it cannot tell.
	static Vector2i _get_device_ids_from_wmi(const String &p_device_name);
	// The numbers in a PnP device instance id ("PCI\VEN_10DE&DEV_1C82&...").
	static Vector2i parse_pnp_device_id(const String &p_device_id);
	NativeMenuWindows *get_native_menu() const { return native_menu; }

	void process_events() override;
	void force_process_and_drop_events() override;
	// The OpenGL side of rendering: the renderer makes a window's context
	// current, lets go of it, and presents. Nothing without a GL manager.
	void gl_window_make_current(WindowID p_window);
	void release_rendering_thread() override;
	void swap_buffers() override;
	// The context managers, null unless their driver is in use.
	GLManagerNative_Windows *get_gl_native_manager() const { return gl_native_manager; }
	GLManagerANGLE_Windows *get_gl_angle_manager() const { return gl_angle_manager; }

	~DisplayServerWindows() override;
};
