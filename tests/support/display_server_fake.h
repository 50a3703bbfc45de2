#pragma once

// Stand-in for servers/display's windowing back ends (not built yet): the
// headless server with sub-window support, which keeps each native window's
// rectangle, mode, flags, attached object and transient parent, and logs the
// window calls in order so tests can compare what a window sent.

#include "servers/display/display_server_headless.h"

#include <map>
#include <string>
#include <vector>

class DisplayServerFake : public DisplayServerHeadless {
public:
	struct FakeWindow {
		Rect2i rect;
		Vector2i min_size;
		Vector2i max_size;
		WindowMode mode = WINDOW_MODE_WINDOWED;
		uint32_t flags = 0;
		ObjectID instance;
		WindowID transient_parent = INVALID_WINDOW_ID;
		String title;
		bool exclusive = false;
		Callable event_callback;
		Callable input_callback;
	};
	std::map<WindowID, FakeWindow> windows;
	std::vector<std::string> log;
	WindowID next_id = 1;
	bool subwindows = true;
	Vector2i screen_size = Vector2i(1920, 1080);
	WindowID focused = MAIN_WINDOW_ID;

	DisplayServerFake() { windows[MAIN_WINDOW_ID].rect = Rect2i(0, 0, 1152, 648); }

	bool cursor_shapes = false;
	std::vector<CursorShape> cursor_shapes_set;
	// Window rectangles published to assistive technology: id, outer, inner.
	struct AccessibilityRect {
		int window = 0;
		Rect2 outer;
		Rect2 inner;
	};
	std::vector<AccessibilityRect> accessibility_rects;
	// Every native window has a frame of 4 pixels and a 30-pixel title bar.
	static constexpr int FRAME = 4;
	static constexpr int TITLE_BAR = 30;

	// A screen reader that runs (1), does not (0) or the server cannot serve
	// one at all (-1, the feature is missing).
	int screen_reader = -1;

	bool has_feature(Feature p_feature) const override {
		return (subwindows && p_feature == FEATURE_SUBWINDOWS) || (cursor_shapes && p_feature == FEATURE_CURSOR_SHAPE) || (screen_reader >= 0 && p_feature == FEATURE_ACCESSIBILITY_SCREEN_READER);
	}
	int accessibility_screen_reader_active() const override { return screen_reader; }
	void cursor_set_shape(CursorShape p_shape) override { cursor_shapes_set.push_back(p_shape); }
	Vector2i mouse_position;
	Vector2i mouse_get_position() const override { return mouse_position; }
	Vector2i window_get_position_with_decorations(WindowID p_window) const override { return windows.at(p_window).rect.position - Vector2i(FRAME, TITLE_BAR); }
	Vector2i window_get_size_with_decorations(WindowID p_window) const override { return windows.at(p_window).rect.size + Vector2i(2 * FRAME, TITLE_BAR + FRAME); }
	void accessibility_set_window_rect(int p_window_id, const Rect2 &p_rect_out, const Rect2 &p_rect_in) override { accessibility_rects.push_back({ p_window_id, p_rect_out, p_rect_in }); }
	Vector2i screen_get_position(int p_screen = SCREEN_OF_MAIN_WINDOW) const override { return p_screen == 1 ? Vector2i(1920, 0) : Vector2i(); }
	Vector2i screen_get_size(int p_screen = SCREEN_OF_MAIN_WINDOW) const override { return screen_size; }
	// Two screens side by side; negative indexes name the first.
	int get_screen_count() const override { return 2; }
	Rect2i screen_get_usable_rect(int p_screen = SCREEN_OF_MAIN_WINDOW) const override { return Rect2i(p_screen == 1 ? 1920 : 0, 0, 1920, 1080); }
	int window_get_current_screen(WindowID p_window) const override {
		auto it = windows.find(p_window);
		return it != windows.end() && it->second.rect.position.x >= 1920 ? 1 : 0;
	}

	WindowID create_sub_window(WindowMode p_mode, VSyncMode, uint32_t p_flags, const Rect2i &p_rect, bool p_exclusive, WindowID p_transient_parent) override {
		const WindowID id = next_id++;
		FakeWindow &w = windows[id];
		w.rect = p_rect;
		w.mode = p_mode;
		w.flags = p_flags;
		w.exclusive = p_exclusive;
		w.transient_parent = p_transient_parent;
		log.push_back("create " + std::to_string(id));
		return id;
	}
	void show_window(WindowID p_id) override { log.push_back("show " + std::to_string(p_id)); }
	void delete_sub_window(WindowID p_id) override {
		windows.erase(p_id);
		log.push_back("delete " + std::to_string(p_id));
	}
	void window_attach_instance_id(ObjectID p_instance, WindowID p_window) override { windows[p_window].instance = p_instance; }
	ObjectID window_get_attached_instance_id(WindowID p_window) const override {
		auto it = windows.find(p_window);
		return it == windows.end() ? ObjectID() : it->second.instance;
	}
	void window_set_window_event_callback(const Callable &p_callable, WindowID p_window) override { windows[p_window].event_callback = p_callable; }
	void window_set_input_event_callback(const Callable &p_callable, WindowID p_window) override { windows[p_window].input_callback = p_callable; }
	// Delivers an input event the way the window manager would.
	void deliver_input(WindowID p_window, const Ref<InputEvent> &p_event) { windows.at(p_window).input_callback.call(Variant(p_event.ptr())); }
	void window_set_title(const String &p_title, WindowID p_window) override { windows[p_window].title = p_title; }
	void window_set_position(const Vector2i &p_position, WindowID p_window) override { windows[p_window].rect.position = p_position; }
	Vector2i window_get_position(WindowID p_window) const override { return windows.at(p_window).rect.position; }
	void window_set_size(const Vector2i p_size, WindowID p_window) override {
		windows[p_window].rect.size = p_size;
		log.push_back("size " + std::to_string(p_window) + " " + std::to_string(p_size.x) + "x" + std::to_string(p_size.y));
	}
	Vector2i window_get_size(WindowID p_window) const override { return windows.at(p_window).rect.size; }
	void window_set_min_size(const Vector2i p_size, WindowID p_window) override {
		windows[p_window].min_size = p_size;
		log.push_back("min " + std::to_string(p_window) + " " + std::to_string(p_size.x) + "x" + std::to_string(p_size.y));
	}
	void window_set_max_size(const Vector2i p_size, WindowID p_window) override {
		windows[p_window].max_size = p_size;
		log.push_back("max " + std::to_string(p_window) + " " + std::to_string(p_size.x) + "x" + std::to_string(p_size.y));
	}
	void window_set_transient(WindowID p_window, WindowID p_parent) override {
		windows[p_window].transient_parent = p_parent;
		log.push_back("transient " + std::to_string(p_window) + " " + std::to_string(p_parent));
	}
	void window_set_mode(WindowMode p_mode, WindowID p_window) override { windows[p_window].mode = p_mode; }
	WindowMode window_get_mode(WindowID p_window) const override {
		auto it = windows.find(p_window);
		return it == windows.end() ? WINDOW_MODE_WINDOWED : it->second.mode;
	}
	void window_set_flag(WindowFlags p_flag, bool p_enabled, WindowID p_window) override {
		uint32_t &f = windows[p_window].flags;
		f = p_enabled ? (f | (1u << p_flag)) : (f & ~(1u << p_flag));
	}
	bool window_get_flag(WindowFlags p_flag, WindowID p_window) const override {
		auto it = windows.find(p_window);
		return it != windows.end() && (it->second.flags & (1u << p_flag)) != 0;
	}
	bool window_is_focused(WindowID p_window) const override { return focused == p_window; }
	void window_move_to_foreground(WindowID p_window) override {
		focused = p_window;
		log.push_back("foreground " + std::to_string(p_window));
	}
	WindowID get_focused_window() const override { return focused; }

	std::vector<std::string> take_log() {
		std::vector<std::string> out;
		out.swap(log);
		return out;
	}
};
