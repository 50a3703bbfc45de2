// The display-server fixture of the window tests: the engine singletons
// the server feeds, a server over the private X server, and the input and
// window events it delivers.
#pragma once

#include "platform/windows/display_server_windows.h"

#include "core/config/engine.h"
#include "core/config/project_settings.h"
#include "core/input/input.h"
#include "core/input/input_map.h"
#include "core/object/class_db.h"
#include "tests/support/recording_callable.h"
#include "tests/support/xvfb_test.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <unistd.h>
#include <vector>

namespace ds_windows_test {

inline void register_classes_once() {
	if (ClassDB::class_exists("InputEventKey")) {
		return;
	}
	if (!ClassDB::class_exists("Object")) {
		ClassDB::register_class<Object>();
		ClassDB::register_class<RefCounted>();
		ClassDB::register_class<Resource>();
	}
	register_input_event_classes();
	ClassDB::register_abstract_class<InputMap>();
	ClassDB::register_abstract_class<Input>();
}

// Engine, settings and the input singleton the display server feeds.
class InputWorld {
	Engine *engine = nullptr;
	ProjectSettings *settings = nullptr;
	InputMap *map = nullptr;
	Input *input = nullptr;

public:
	InputWorld() {
		register_classes_once();
		if (!Engine::get_singleton()) {
			engine = memnew(Engine);
		}
		if (!ProjectSettings::get_singleton()) {
			settings = memnew(ProjectSettings);
		}
		if (!InputMap::get_singleton()) {
			map = memnew(InputMap);
		}
		if (!Input::get_singleton()) {
			input = memnew(Input);
		}
		Input::get_singleton()->set_use_accumulated_input(false);
	}
	~InputWorld() {
		if (input) {
			memdelete(input);
		}
		if (map) {
			memdelete(map);
		}
		if (settings) {
			memdelete(settings);
		}
		if (engine) {
			memdelete(engine);
		}
	}
};

inline DisplayServer *create(const String &p_driver, Error &r_error, const Vector2i &p_size = Vector2i(640, 480)) {
	return DisplayServerWindows::create_func(p_driver, DisplayServer::WINDOW_MODE_WINDOWED, DisplayServer::VSYNC_ENABLED, 0, nullptr, p_size, DisplayServer::SCREEN_PRIMARY, 0, 0, r_error);
}

class DisplayServerWindowsXTest : public XvfbTest {
protected:
	std::unique_ptr<InputWorld> world;
	DisplayServerWindows *ds = nullptr;
	std::vector<Ref<InputEvent>> events;
	std::vector<int> window_events;

	void SetUp() override {
		XvfbTest::SetUp();
		if (IsSkipped()) {
			return;
		}
		world = std::make_unique<InputWorld>();
		Error err = FAILED;
		ds = dynamic_cast<DisplayServerWindows *>(create("dummy", err));
		ASSERT_NE(ds, nullptr);
		ASSERT_EQ(err, OK);
		ds->window_set_input_event_callback(recorder([this](const Variant &p_event) { events.push_back(Ref<InputEvent>(Object::cast_to<InputEvent>(p_event.operator Object *()))); }));
		ds->window_set_window_event_callback(recorder([this](const Variant &p_event) { window_events.push_back(int(p_event)); }));
	}

	void TearDown() override {
		if (ds) {
			memdelete(ds);
		}
		world.reset();
	}

	HWND main_hwnd() const { return ds->window_get_hwnd(DisplayServer::MAIN_WINDOW_ID); }

	void post(UINT p_message, WPARAM p_wparam, LPARAM p_lparam) {
		ASSERT_TRUE(PostMessageW(main_hwnd(), p_message, p_wparam, p_lparam));
	}

	// Pumps until the predicate holds, up to about a second.
	bool pump_until(const std::function<bool()> &p_done) {
		for (int i = 0; i < 100; i++) {
			ds->process_events();
			if (p_done()) {
				return true;
			}
			usleep(10000);
		}
		return false;
	}

	template <typename T>
	std::vector<Ref<T>> events_of() const {
		std::vector<Ref<T>> list;
		for (const Ref<InputEvent> &e : events) {
			Ref<T> t = e;
			if (t.is_valid()) {
				list.push_back(t);
			}
		}
		return list;
	}

	bool saw_window_event(DisplayServer::WindowEvent p_event) const {
		for (int e : window_events) {
			if (e == int(p_event)) {
				return true;
			}
		}
		return false;
	}
};

} // namespace ds_windows_test
