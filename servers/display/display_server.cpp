#include "servers/display/display_server.h"

#include "servers/display/display_server_headless.h"

#include "core/error_reporting/error_macros.h"
#include "core/math/geometry_2d.h"
#include "core/os/os.h"
#include "core/variant/variant_glue.h"

#include <cmath>

DisplayServer *DisplayServer::singleton = nullptr;
// The registry starts with the built-in headless entry, which every later
// registration keeps last.
DisplayServer::ServerCreateEntry DisplayServer::server_create_functions[DisplayServer::MAX_SERVERS] = {
	{ "headless", &DisplayServerHeadless::create_function, &DisplayServerHeadless::get_rendering_drivers_function },
};
int DisplayServer::server_create_count = 1;
bool DisplayServer::startup_clear_color_override_enabled = false;
Color DisplayServer::startup_clear_color_override = Color(0, 0, 0, 0);
int DisplayServer::rd_creatable_cache = 0;
int DisplayServer::rd_available_cache = 0;

// ---------------------------------------------------------------------------
// Creation registry

void DisplayServer::register_create_function(const char *p_name, CreateFunction p_function, GetRenderingDriversFunction p_get_drivers) {
	ERR_FAIL_COND(server_create_count == MAX_SERVERS);
	// The last entry (headless) moves one slot on; the new entry takes its place.
	server_create_functions[server_create_count] = server_create_functions[server_create_count - 1];
	server_create_functions[server_create_count - 1].name = p_name;
	server_create_functions[server_create_count - 1].create_function = p_function;
	server_create_functions[server_create_count - 1].get_rendering_drivers_function = p_get_drivers;
	server_create_count++;
}

int DisplayServer::get_create_function_count() {
	return server_create_count;
}

const char *DisplayServer::get_create_function_name(int p_index) {
	ERR_FAIL_INDEX_V(p_index, server_create_count, nullptr);
	return server_create_functions[p_index].name;
}

Vector<String> DisplayServer::get_create_function_rendering_drivers(int p_index) {
	ERR_FAIL_INDEX_V(p_index, server_create_count, Vector<String>());
	return server_create_functions[p_index].get_rendering_drivers_function();
}

DisplayServer *DisplayServer::create(int p_index, const String &p_rendering_driver, WindowMode p_mode, VSyncMode p_vsync_mode, uint32_t p_flags, const Vector2i *p_position, const Vector2i &p_resolution, int p_screen, int p_context, int64_t p_parent_window, Error &r_error) {
	ERR_FAIL_INDEX_V(p_index, server_create_count, nullptr);
	return server_create_functions[p_index].create_function(p_rendering_driver, p_mode, p_vsync_mode, p_flags, p_position, p_resolution, p_screen, p_context, p_parent_window, r_error);
}

// ---------------------------------------------------------------------------
// Rendering-device probes

bool DisplayServer::_run_rendering_device_probe(const List<String> &p_arguments, int &r_cache) {
	if (r_cache != 0) {
		return r_cache == 1;
	}
	OS *os = OS::get_singleton();
	String output;
	int exit_code = -1;
	const Error err = os != nullptr ? os->execute(os->get_executable_path(), p_arguments, &output, &exit_code) : ERR_UNAVAILABLE;
	const bool answer = err == OK && exit_code == 0;
	r_cache = answer ? 1 : 2;
	return answer;
}

bool DisplayServer::is_rendering_device_creatable() {
	if (singleton != nullptr && singleton->get_name() == "headless") {
		return false;
	}
	// A live rendering device answers yes without a child; the device layer
	// is not part of this engine yet, so the probe always decides.
	List<String> arguments;
	arguments.push_back("--test-rd-creation");
	return _run_rendering_device_probe(arguments, rd_creatable_cache);
}

bool DisplayServer::is_rendering_device_available() {
	List<String> arguments;
	arguments.push_back("--test-rd-support");
	if (singleton != nullptr) {
		arguments.push_back("--display-driver");
		arguments.push_back(singleton->get_name());
	}
	return _run_rendering_device_probe(arguments, rd_available_cache);
}

// ---------------------------------------------------------------------------
// Start-up clear colour

void DisplayServer::set_startup_clear_color_override(bool p_enabled, const Color &p_color) {
	startup_clear_color_override_enabled = p_enabled;
	startup_clear_color_override = p_color;
}

bool DisplayServer::get_startup_clear_color(Color &r_color) {
	if (startup_clear_color_override_enabled) {
		r_color = startup_clear_color_override;
		return true;
	}
	// Without an override the rendering server's default clear colour is the
	// answer; until that server exists there is none.
	return false;
}

// ---------------------------------------------------------------------------
// Input hooks

void DisplayServer::_input_set_mouse_mode(Input::MouseMode p_mode) {
	if (singleton != nullptr) {
		singleton->mouse_set_mode(MouseMode(p_mode));
	}
}

Input::MouseMode DisplayServer::_input_get_mouse_mode() {
	return singleton != nullptr ? Input::MouseMode(singleton->mouse_get_mode()) : Input::MOUSE_MODE_VISIBLE;
}

void DisplayServer::_input_set_mouse_mode_override(Input::MouseMode p_mode) {
	if (singleton != nullptr) {
		singleton->mouse_set_mode_override(MouseMode(p_mode));
	}
}

Input::MouseMode DisplayServer::_input_get_mouse_mode_override() {
	return singleton != nullptr ? Input::MouseMode(singleton->mouse_get_mode_override()) : Input::MOUSE_MODE_VISIBLE;
}

void DisplayServer::_input_set_mouse_mode_override_enabled(bool p_enabled) {
	if (singleton != nullptr) {
		singleton->mouse_set_mode_override_enabled(p_enabled);
	}
}

bool DisplayServer::_input_is_mouse_mode_override_enabled() {
	return singleton != nullptr && singleton->mouse_is_mode_override_enabled();
}

void DisplayServer::_input_warp_mouse(const Vector2 &p_position) {
	if (singleton != nullptr) {
		// Each coordinate truncated toward zero.
		singleton->warp_mouse(Vector2i(int32_t(p_position.x), int32_t(p_position.y)));
	}
}

Input::CursorShape DisplayServer::_input_get_current_cursor_shape() {
	return singleton != nullptr ? Input::CursorShape(singleton->cursor_get_shape()) : Input::CURSOR_ARROW;
}

void DisplayServer::_input_set_custom_mouse_cursor(const Ref<Resource> &p_cursor, Input::CursorShape p_shape, const Vector2 &p_hotspot) {
	if (singleton != nullptr) {
		singleton->cursor_set_custom_image(p_cursor, CursorShape(p_shape), p_hotspot);
	}
}

Ref<Image> DisplayServer::_get_cursor_image_from_resource(const Ref<Resource> &p_cursor, const Vector2 &p_hotspot) {
	Ref<Image> image;
	ERR_FAIL_COND_V_MSG(p_hotspot.x < 0 || p_hotspot.y < 0, image, "Hotspot outside cursor image.");
	// Textures answer their image here once textures exist.
	image = p_cursor;
	ERR_FAIL_COND_V(image.is_null(), image);

	const struct {
		real_t width;
		real_t height;
	} image_size = { real_t(image->get_width()), real_t(image->get_height()) };
	ERR_FAIL_COND_V_MSG(p_hotspot.x > image_size.width || p_hotspot.y > image_size.height, image, "Hotspot outside cursor image.");
	ERR_FAIL_COND_V_MSG(image_size.width > 256 || image_size.height > 256, image, "Cursor image too big. Max supported size is 256x256.");

	if (image->is_compressed()) {
		image = image->duplicate(true);
		const Error err = image->decompress();
		ERR_FAIL_COND_V_MSG(err != OK, Ref<Image>(), "Couldn't decompress VRAM-compressed custom mouse cursor image. Switch to a lossless compression mode in the Import dock.");
	}
	return image;
}

// ---------------------------------------------------------------------------
// Base bodies: unsupported features

void DisplayServer::help_set_search_callbacks(const Callable &p_search_callback, const Callable &p_action_callback) {
	WARN_PRINT("Native help is not supported by this display server.");
}

bool DisplayServer::tts_is_speaking() const {
	WARN_PRINT("TTS is not supported by this display server.");
	return false;
}

bool DisplayServer::tts_is_paused() const {
	WARN_PRINT("TTS is not supported by this display server.");
	return false;
}

VXTypedArray<Dictionary> DisplayServer::tts_get_voices() const {
	WARN_PRINT("TTS is not supported by this display server.");
	VXTypedArray<Dictionary> voices;
	voices.set_typed(Variant::DICTIONARY, StringName(), Variant());
	return voices;
}

Vector<String> DisplayServer::tts_get_voices_for_language(const String &p_language) const {
	Vector<String> ids;
	const Array voices = tts_get_voices();
	for (int i = 0; i < voices.size(); i++) {
		const Dictionary voice = voices[i];
		if (voice.has("id") && voice.has("language") && String(voice["language"]).begins_with(p_language)) {
			ids.push_back(voice["id"]);
		}
	}
	return ids;
}

void DisplayServer::tts_speak(const String &p_text, const String &p_voice, int p_volume, float p_pitch, float p_rate, int64_t p_utterance_id, bool p_interrupt) {
	WARN_PRINT("TTS is not supported by this display server.");
}

void DisplayServer::tts_pause() {
	WARN_PRINT("TTS is not supported by this display server.");
}

void DisplayServer::tts_resume() {
	WARN_PRINT("TTS is not supported by this display server.");
}

void DisplayServer::tts_stop() {
	WARN_PRINT("TTS is not supported by this display server.");
}

void DisplayServer::mouse_set_mode(MouseMode p_mode) {
	WARN_PRINT("Mouse is not supported by this display server.");
}

void DisplayServer::mouse_set_mode_override(MouseMode p_mode) {
	WARN_PRINT("Mouse is not supported by this display server.");
}

void DisplayServer::mouse_set_mode_override_enabled(bool p_override_enabled) {
	WARN_PRINT("Mouse is not supported by this display server.");
}

Vector2i DisplayServer::mouse_get_position() const {
	ERR_FAIL_V_MSG(Point2i(), "Mouse is not supported by this display server.");
}

BitField<MouseButtonMask> DisplayServer::mouse_get_button_state() const {
	_err_print_error(FUNCTION_STR, __FILE__, __LINE__, "Method/function failed. Returning: MouseButtonMask::NONE", "Mouse is not supported by this display server.");
	return MOUSE_BUTTON_MASK_NONE;
}

void DisplayServer::clipboard_set(const String &p_text) {
	WARN_PRINT("Clipboard is not supported by this display server.");
}

String DisplayServer::clipboard_get() const {
	ERR_FAIL_V_MSG(String(), "Clipboard is not supported by this display server.");
}

Ref<Image> DisplayServer::clipboard_get_image() const {
	ERR_FAIL_V_MSG(Ref<Image>(), "Clipboard is not supported by this display server.");
}

bool DisplayServer::clipboard_has() const {
	return !clipboard_get().is_empty();
}

bool DisplayServer::clipboard_has_image() const {
	return clipboard_get_image().is_valid();
}

void DisplayServer::clipboard_set_primary(const String &p_text) {
	WARN_PRINT("Primary clipboard is not supported by this display server.");
}

String DisplayServer::clipboard_get_primary() const {
	ERR_FAIL_V_MSG(String(), "Primary clipboard is not supported by this display server.");
}

VXTypedArray<Rect2> DisplayServer::get_display_cutouts() const {
	VXTypedArray<Rect2> cutouts;
	cutouts.set_typed(Variant::RECT2, StringName(), Variant());
	return cutouts;
}

float DisplayServer::screen_get_max_scale() const {
	float scale = 1.0f;
	const int screen_count = get_screen_count();
	for (int i = 0; i < screen_count; i++) {
		const float s = screen_get_scale(i);
		if (!std::isnan(s) && s > scale) {
			scale = s;
		}
	}
	return scale;
}

bool DisplayServer::is_touchscreen_available() const {
	// True only while Input emulates touch from the mouse.
	const Input *input = Input::get_singleton();
	return input != nullptr && input->is_emulating_touch_from_mouse();
}

void DisplayServer::screen_set_orientation(ScreenOrientation p_orientation, int p_screen) {
	WARN_PRINT("Orientation not supported by this display server.");
}

void DisplayServer::screen_set_keep_on(bool p_enable) {
	WARN_PRINT("Keeping screen on not supported by this display server.");
}

DisplayServer::WindowID DisplayServer::create_sub_window(WindowMode p_mode, VSyncMode p_vsync_mode, uint32_t p_flags, const Rect2i &p_rect, bool p_exclusive, WindowID p_transient_parent) {
	ERR_FAIL_V_MSG(INVALID_WINDOW_ID, "Sub-windows not supported by this display server.");
}

void DisplayServer::show_window(WindowID p_id) {
	ERR_FAIL_MSG("Sub-windows not supported by this display server.");
}

void DisplayServer::delete_sub_window(WindowID p_id) {
	ERR_FAIL_MSG("Sub-windows not supported by this display server.");
}

int64_t DisplayServer::window_get_native_handle(HandleType p_handle_type, WindowID p_window) const {
	WARN_PRINT("Native handle not supported by this display server.");
	return 0;
}

void DisplayServer::window_set_mouse_passthrough(const Vector<Vector2> &p_region, WindowID p_window) {
	ERR_FAIL_MSG("Mouse passthrough not supported by this display server.");
}

void DisplayServer::window_set_vsync_mode(VSyncMode p_vsync_mode, WindowID p_window) {
	WARN_PRINT("Changing the V-Sync mode is not supported by this display server.");
}

DisplayServer::VSyncMode DisplayServer::window_get_vsync_mode(WindowID p_window) const {
	WARN_PRINT("Changing the V-Sync mode is not supported by this display server.");
	return VSYNC_ENABLED;
}

void DisplayServer::window_set_ime_active(const bool p_active, WindowID p_window) {
	WARN_PRINT("IME not supported by this display server.");
}

void DisplayServer::window_set_ime_position(const Vector2i &p_pos, WindowID p_window) {
	WARN_PRINT("IME not supported by this display server.");
}

Vector2i DisplayServer::ime_get_selection() const {
	ERR_FAIL_V_MSG(Point2i(), "IME or NOTIFICATION_WM_IME_UPDATE not supported by this display server.");
}

String DisplayServer::ime_get_text() const {
	ERR_FAIL_V_MSG(String(), "IME or NOTIFICATION_WM_IME_UPDATE not supported by this display server.");
}

void DisplayServer::virtual_keyboard_show(const String &p_existing_text, const Rect2 &p_screen_rect, VirtualKeyboardType p_type, int p_max_length, int p_cursor_start, int p_cursor_end) {
	WARN_PRINT("Virtual keyboard not supported by this display server.");
}

void DisplayServer::virtual_keyboard_hide() {
	WARN_PRINT("Virtual keyboard not supported by this display server.");
}

int DisplayServer::virtual_keyboard_get_height() const {
	WARN_PRINT("Virtual keyboard not supported by this display server.");
	return 0;
}

void DisplayServer::cursor_set_shape(CursorShape p_shape) {
	WARN_PRINT("Cursor shape not supported by this display server.");
}

void DisplayServer::cursor_set_custom_image(const Ref<Resource> &p_cursor, CursorShape p_shape, const Vector2 &p_hotspot) {
	WARN_PRINT("Custom cursor shape not supported by this display server.");
}

Error DisplayServer::embed_process(WindowID p_window, int64_t p_pid, const Rect2i &p_rect, bool p_visible, bool p_grab_focus) {
	WARN_PRINT("Embedded process not supported by this display server.");
	return ERR_UNAVAILABLE;
}

Error DisplayServer::request_close_embedded_process(int64_t p_pid) {
	WARN_PRINT("Embedded process not supported by this display server.");
	return ERR_UNAVAILABLE;
}

Error DisplayServer::remove_embedded_process(int64_t p_pid) {
	WARN_PRINT("Embedded process not supported by this display server.");
	return ERR_UNAVAILABLE;
}

int64_t DisplayServer::get_focused_process_id() {
	WARN_PRINT("Embedded process not supported by this display server.");
	return 0;
}

Error DisplayServer::dialog_show(String p_title, String p_description, Vector<String> p_buttons, const Callable &p_callback) {
	WARN_PRINT("Native dialogs not supported by this display server.");
	return ERR_UNAVAILABLE;
}

Error DisplayServer::dialog_input_text(String p_title, String p_description, String p_partial, const Callable &p_callback) {
	WARN_PRINT("Native dialogs not supported by this display server.");
	return ERR_UNAVAILABLE;
}

Error DisplayServer::file_dialog_show(const String &p_title, const String &p_current_directory, const String &p_filename, bool p_show_hidden, FileDialogMode p_mode, const Vector<String> &p_filters, const Callable &p_callback, WindowID p_window_id) {
	WARN_PRINT("Native dialogs not supported by this display server.");
	return ERR_UNAVAILABLE;
}

Error DisplayServer::file_dialog_with_options_show(const String &p_title, const String &p_current_directory, const String &p_root, const String &p_filename, bool p_show_hidden, FileDialogMode p_mode, const Vector<String> &p_filters, const VXTypedArray<Dictionary> &p_options, const Callable &p_callback, WindowID p_window_id) {
	WARN_PRINT("Native dialogs not supported by this display server.");
	return ERR_UNAVAILABLE;
}

Key DisplayServer::keyboard_get_keycode_from_physical(Key p_keycode) const {
	ERR_FAIL_V_MSG(p_keycode, "Not supported by this display server.");
}

Key DisplayServer::keyboard_get_label_from_physical(Key p_keycode) const {
	ERR_FAIL_V_MSG(p_keycode, "Not supported by this display server.");
}

void DisplayServer::release_rendering_thread() {
	WARN_PRINT("Rendering thread not supported by this display server.");
}

void DisplayServer::swap_buffers() {
	WARN_PRINT("Swap buffers not supported by this display server.");
}

void DisplayServer::set_native_icon(const String &p_filename) {
	WARN_PRINT("Native icon not supported by this display server.");
}

void DisplayServer::set_icon(const Ref<Image> &p_icon) {
	WARN_PRINT("Icon not supported by this display server.");
}

DisplayServer::IndicatorID DisplayServer::create_status_indicator(const Ref<Texture2D> &p_icon, const String &p_tooltip, const Callable &p_callback) {
	WARN_PRINT("Status indicator not supported by this display server.");
	return INVALID_INDICATOR_ID;
}

void DisplayServer::status_indicator_set_icon(IndicatorID p_id, const Ref<Texture2D> &p_icon) {
	WARN_PRINT("Status indicator not supported by this display server.");
}

void DisplayServer::status_indicator_set_tooltip(IndicatorID p_id, const String &p_tooltip) {
	WARN_PRINT("Status indicator not supported by this display server.");
}

void DisplayServer::status_indicator_set_menu(IndicatorID p_id, const RID &p_menu_rid) {
	WARN_PRINT("Status indicator not supported by this display server.");
}

void DisplayServer::status_indicator_set_callback(IndicatorID p_id, const Callable &p_callback) {
	WARN_PRINT("Status indicator not supported by this display server.");
}

Rect2 DisplayServer::status_indicator_get_rect(IndicatorID p_id) const {
	WARN_PRINT("Status indicator not supported by this display server.");
	return Rect2();
}

void DisplayServer::delete_status_indicator(IndicatorID p_id) {
	WARN_PRINT("Status indicator not supported by this display server.");
}

// ---------------------------------------------------------------------------
// Speech events, screens for a rectangle, additional outputs

void DisplayServer::tts_set_utterance_callback(TTSUtteranceEvent p_event, const Callable &p_callable) {
	ERR_FAIL_UNSIGNED_INDEX(uint32_t(p_event), uint32_t(DisplayServer::TTS_UTTERANCE_MAX));
	utterance_callback[p_event] = p_callable;
}

void DisplayServer::tts_post_utterance_event(TTSUtteranceEvent p_event, int64_t p_id, int p_pos) {
	ERR_FAIL_UNSIGNED_INDEX(uint32_t(p_event), uint32_t(DisplayServer::TTS_UTTERANCE_MAX));
	const Callable &callback = utterance_callback[p_event];
	if (!callback.is_valid()) {
		return;
	}
	if (p_event == TTS_UTTERANCE_BOUNDARY) {
		callback.call_deferred(p_pos, p_id);
	} else {
		callback.call_deferred(p_id);
	}
}

int DisplayServer::get_screen_from_rect(const Rect2 &p_rect) const {
	const Rect2i rect(int32_t(p_rect.position.x), int32_t(p_rect.position.y), int32_t(p_rect.size.x), int32_t(p_rect.size.y));
	int best_screen = -1;
	// Areas in 64 bits: two 32-bit sides can exceed the 32-bit range.
	int64_t best_area = 0;
	const int screen_count = get_screen_count();
	for (int i = 0; i < screen_count; i++) {
		const Rect2i screen(screen_get_position(i), screen_get_size(i));
		const Rect2i overlap = screen.intersection(rect);
		const int64_t area = int64_t(overlap.size.x) * int64_t(overlap.size.y);
		if (area > best_area) {
			best_area = area;
			best_screen = i;
		}
	}
	return best_screen;
}

void DisplayServer::register_additional_output(Object *p_output) {
	ERR_FAIL_NULL(p_output);
	const ObjectID id = p_output->get_instance_id();
	if (additional_outputs.find(id) < 0) {
		additional_outputs.push_back(id);
	}
}

void DisplayServer::unregister_additional_output(Object *p_output) {
	ERR_FAIL_NULL(p_output);
	const int64_t index = additional_outputs.find(p_output->get_instance_id());
	if (index >= 0) {
		additional_outputs.remove_at(index);
	}
}

bool DisplayServer::has_additional_outputs() const {
	// An output freed without unregistering would keep frames drawn forever.
	for (int64_t i = int64_t(additional_outputs.size()) - 1; i >= 0; i--) {
		if (ObjectDB::get_instance(additional_outputs[i]) == nullptr) {
			additional_outputs.remove_at(i);
		}
	}
	return !additional_outputs.is_empty();
}

// ---------------------------------------------------------------------------
// Older call shapes

Error DisplayServer::_file_dialog_show_bind_compat(const String &p_title, const String &p_current_directory, const String &p_filename, bool p_show_hidden, FileDialogMode p_mode, const Vector<String> &p_filters, const Callable &p_callback) {
	return file_dialog_show(p_title, p_current_directory, p_filename, p_show_hidden, p_mode, p_filters, p_callback, MAIN_WINDOW_ID);
}

Error DisplayServer::_file_dialog_with_options_show_bind_compat(const String &p_title, const String &p_current_directory, const String &p_root, const String &p_filename, bool p_show_hidden, FileDialogMode p_mode, const Vector<String> &p_filters, const VXTypedArray<Dictionary> &p_options, const Callable &p_callback) {
	return file_dialog_with_options_show(p_title, p_current_directory, p_root, p_filename, p_show_hidden, p_mode, p_filters, p_options, p_callback, MAIN_WINDOW_ID);
}

// ---------------------------------------------------------------------------
// Life cycle

static void set_input_hooks(bool p_install) {
	Input::set_mouse_mode_func = p_install ? DisplayServer::_input_set_mouse_mode : nullptr;
	Input::get_mouse_mode_func = p_install ? DisplayServer::_input_get_mouse_mode : nullptr;
	Input::set_mouse_mode_override_func = p_install ? DisplayServer::_input_set_mouse_mode_override : nullptr;
	Input::get_mouse_mode_override_func = p_install ? DisplayServer::_input_get_mouse_mode_override : nullptr;
	Input::set_mouse_mode_override_enabled_func = p_install ? DisplayServer::_input_set_mouse_mode_override_enabled : nullptr;
	Input::is_mouse_mode_override_enabled_func = p_install ? DisplayServer::_input_is_mouse_mode_override_enabled : nullptr;
	Input::warp_mouse_func = p_install ? DisplayServer::_input_warp_mouse : nullptr;
	Input::get_current_cursor_shape_func = p_install ? DisplayServer::_input_get_current_cursor_shape : nullptr;
	Input::set_custom_mouse_cursor_func = p_install ? DisplayServer::_input_set_custom_mouse_cursor : nullptr;
}

DisplayServer::DisplayServer() {
	singleton = this;
	set_input_hooks(true);
}

DisplayServer::~DisplayServer() {
	set_input_hooks(false);
	singleton = nullptr;
}
