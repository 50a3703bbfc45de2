#include "servers/display/display_server.h"

#include "core/io/image.h"
#include "core/object/callable_method_pointer.h"
#include "core/object/message_queue.h"
#include "core/os/os.h"
#include "scene/resources/texture.h"
#include "servers/display/display_server_headless.h"
#include "tests/support/accessibility_driver_recorder.h"
#include "tests/support/child_check.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

// A server that implements only what the base leaves abstract, so every other
// operation runs the base body. Screens and their scales are set by the test.
class BareServer : public DisplayServer {
public:
	Vector<float> scales;
	Vector<Rect2i> screens; // when set, the screens' positions and sizes
	Vector2i warped = Vector2i(-100, -100);
	int dialog_parent = -100;

	bool has_feature(Feature) const override { return false; }
	String get_name() const override { return "bare"; }
	int get_screen_count() const override { return screens.is_empty() ? scales.size() : screens.size(); }
	int get_primary_screen() const override { return 3; }
	Vector2i screen_get_position(int p_screen) const override { return p_screen >= 0 && p_screen < screens.size() ? screens[p_screen].position : Vector2i(); }
	Vector2i screen_get_size(int p_screen) const override { return p_screen >= 0 && p_screen < screens.size() ? screens[p_screen].size : Vector2i(); }
	Rect2i screen_get_usable_rect(int p_screen) const override { return Rect2i(p_screen, 2, 3, 4); }
	int screen_get_dpi(int) const override { return 72; }
	float screen_get_scale(int p_screen) const override { return p_screen >= 0 && p_screen < scales.size() ? scales[p_screen] : 1.0f; }
	float screen_get_refresh_rate(int) const override { return refresh_rate_fallback; }
	Vector<WindowID> get_window_list() const override { return Vector<WindowID>(); }
	WindowID get_window_at_screen_position(const Vector2i &) const override { return MAIN_WINDOW_ID; }
	void window_attach_instance_id(ObjectID, WindowID) override {}
	ObjectID window_get_attached_instance_id(WindowID) const override { return ObjectID(); }
	void window_set_rect_changed_callback(const Callable &, WindowID) override {}
	void window_set_window_event_callback(const Callable &, WindowID) override {}
	void window_set_input_event_callback(const Callable &, WindowID) override {}
	void window_set_input_text_callback(const Callable &, WindowID) override {}
	void window_set_drop_files_callback(const Callable &, WindowID) override {}
	void window_set_title(const String &, WindowID) override {}
	int window_get_current_screen(WindowID) const override { return 1; }
	void window_set_current_screen(int, WindowID) override {}
	Vector2i window_get_position(WindowID) const override { return Vector2i(); }
	Vector2i window_get_position_with_decorations(WindowID) const override { return Vector2i(); }
	void window_set_position(const Vector2i &, WindowID) override {}
	void window_set_transient(WindowID, WindowID) override {}
	void window_set_max_size(const Vector2i, WindowID) override {}
	Vector2i window_get_max_size(WindowID) const override { return Vector2i(); }
	void window_set_min_size(const Vector2i, WindowID) override {}
	Vector2i window_get_min_size(WindowID) const override { return Vector2i(); }
	void window_set_size(const Vector2i, WindowID) override {}
	Vector2i window_get_size(WindowID) const override { return Vector2i(); }
	Vector2i window_get_size_with_decorations(WindowID) const override { return Vector2i(); }
	void window_set_mode(WindowMode, WindowID) override {}
	WindowMode window_get_mode(WindowID) const override { return WINDOW_MODE_WINDOWED; }
	bool window_is_maximize_allowed(WindowID) const override { return true; }
	void window_set_flag(WindowFlags, bool, WindowID) override {}
	bool window_get_flag(WindowFlags, WindowID) const override { return false; }
	void window_request_attention(WindowID) override {}
	void window_move_to_foreground(WindowID) override {}
	bool window_is_focused(WindowID) const override { return true; }
	bool window_can_draw(WindowID) const override { return true; }
	bool any_window_can_draw() const override { return true; }
	void process_events() override {}

	void warp_mouse(const Vector2i &p_position) override { warped = p_position; }
	void set_accessibility_driver(AccessibilityDriver *p_driver) { accessibility_driver = p_driver; }
	Error file_dialog_show(const String &, const String &, const String &, bool, FileDialogMode, const Vector<String> &, const Callable &, WindowID p_window_id) override {
		dialog_parent = p_window_id;
		return ERR_BUSY;
	}
};

DisplayServer *create_none(const String &, DisplayServer::WindowMode, DisplayServer::VSyncMode, uint32_t, const Vector2i *, const Vector2i &, int, int, int64_t, Error &r_error) {
	r_error = ERR_CANT_CREATE;
	return nullptr;
}

Vector<String> drivers_none() {
	Vector<String> drivers;
	drivers.push_back("none");
	return drivers;
}

std::vector<std::string> to_std(const List<String> &p_list) {
	std::vector<std::string> out;
	for (const List<String>::Element *e = p_list.front(); e; e = e->next()) {
		out.push_back(e->get().utf8().get_data());
	}
	return out;
}

TEST(DisplayServerRegistry, StartsWithHeadlessAndRefusesBadIndices) {
	ASSERT_EQ(DisplayServer::get_create_function_count(), 1);
	EXPECT_STREQ(DisplayServer::get_create_function_name(0), "headless");
	const Vector<String> drivers = DisplayServer::get_create_function_rendering_drivers(0);
	ASSERT_EQ(drivers.size(), 1);
	EXPECT_EQ(drivers[0], "dummy");

	for (int index : { -1, 1, 64 }) {
		ErrorCapture capture;
		EXPECT_EQ(DisplayServer::get_create_function_name(index), nullptr);
		EXPECT_TRUE(DisplayServer::get_create_function_rendering_drivers(index).is_empty());
		Error err = ERR_BUG;
		EXPECT_EQ(DisplayServer::create(index, "", DisplayServer::WINDOW_MODE_WINDOWED, DisplayServer::VSYNC_ENABLED, 0, nullptr, Vector2i(), 0, 2, 0, err), nullptr);
		EXPECT_EQ(err, ERR_BUG); // untouched
		EXPECT_EQ(capture.count_reports(), 3u);
		EXPECT_TRUE(capture.contains("server_create_count"));
	}
}

// The registry and the probe caches are process-wide and never undone, so the
// cases that change them run in a child process.
void register_and_fill() {
	DisplayServer::register_create_function("a", create_none, drivers_none);
	DisplayServer::register_create_function("b", create_none, drivers_none);
	CHILD_CHECK(DisplayServer::get_create_function_count() == 3);
	CHILD_CHECK(String(DisplayServer::get_create_function_name(0)) == "a");
	CHILD_CHECK(String(DisplayServer::get_create_function_name(1)) == "b");
	CHILD_CHECK(String(DisplayServer::get_create_function_name(2)) == "headless");
	Error err = OK;
	CHILD_CHECK(DisplayServer::create(1, "", DisplayServer::WINDOW_MODE_WINDOWED, DisplayServer::VSYNC_ENABLED, 0, nullptr, Vector2i(), 0, 2, 0, err) == nullptr);
	CHILD_CHECK(err == ERR_CANT_CREATE);

	while (DisplayServer::get_create_function_count() < DisplayServer::MAX_SERVERS) {
		DisplayServer::register_create_function("filler", create_none, drivers_none);
	}
	ErrorCapture capture;
	DisplayServer::register_create_function("refused", create_none, drivers_none);
	CHILD_CHECK(capture.contains("Condition \"server_create_count == MAX_SERVERS\" is true."));
	CHILD_CHECK(DisplayServer::get_create_function_count() == 64);
	CHILD_CHECK(String(DisplayServer::get_create_function_name(63)) == "headless");
	// The child keeps registrations a run cannot undo; it ends without the
	// process teardown (and so without a leak check that would only list them).
	std::_Exit(0);
}

TEST(DisplayServerRegistry, RegistrationsGoInFrontOfHeadlessUntilFull) {
	EXPECT_EXIT(register_and_fill(), testing::ExitedWithCode(0), "");
}

void probe_without_server() {
	TestOS *os = static_cast<TestOS *>(OS::get_singleton());
	CHILD_CHECK(DisplayServer::get_singleton() == nullptr);
	// The child cannot be started here, which counts as "not supported".
	CHILD_CHECK(!DisplayServer::is_rendering_device_available());
	CHILD_CHECK(os->execute_count == 1);
	CHILD_CHECK(os->executed_path == os->get_executable_path());
	CHILD_CHECK(to_std(os->executed_arguments) == std::vector<std::string> { "--test-rd-support" });
	CHILD_CHECK(!DisplayServer::is_rendering_device_available());
	CHILD_CHECK(os->execute_count == 1); // cached

	CHILD_CHECK(!DisplayServer::is_rendering_device_creatable());
	CHILD_CHECK(os->execute_count == 2);
	CHILD_CHECK(to_std(os->executed_arguments) == std::vector<std::string> { "--test-rd-creation" });
	CHILD_CHECK(!DisplayServer::is_rendering_device_creatable());
	CHILD_CHECK(os->execute_count == 2);
	// The child keeps registrations a run cannot undo; it ends without the
	// process teardown (and so without a leak check that would only list them).
	std::_Exit(0);
}

void probe_with_server() {
	TestOS *os = static_cast<TestOS *>(OS::get_singleton());
	BareServer *server = memnew(BareServer);
	CHILD_CHECK(!DisplayServer::is_rendering_device_available());
	CHILD_CHECK((to_std(os->executed_arguments) == std::vector<std::string> { "--test-rd-support", "--display-driver", "bare" }));
	memdelete(server);

	DisplayServerHeadless *headless = memnew(DisplayServerHeadless);
	const int before = os->execute_count;
	CHILD_CHECK(!DisplayServer::is_rendering_device_creatable());
	CHILD_CHECK(os->execute_count == before); // no child for a headless run
	memdelete(headless);
	// The child keeps registrations a run cannot undo; it ends without the
	// process teardown (and so without a leak check that would only list them).
	std::_Exit(0);
}

TEST(DisplayServerProbes, RunTheOwnExecutableOnceAndCacheTheAnswer) {
	EXPECT_EXIT(probe_without_server(), testing::ExitedWithCode(0), "");
	EXPECT_EXIT(probe_with_server(), testing::ExitedWithCode(0), "");
}

TEST(DisplayServer, StartupClearColorComesFromTheOverrideOnly) {
	Color color(0.25f, 0.5f, 0.75f, 1.0f);
	EXPECT_FALSE(DisplayServer::get_startup_clear_color(color));
	EXPECT_EQ(color, Color(0.25f, 0.5f, 0.75f, 1.0f));

	DisplayServer::set_startup_clear_color_override(true, Color(1, 0, 0, 1));
	EXPECT_TRUE(DisplayServer::get_startup_clear_color(color));
	EXPECT_EQ(color, Color(1, 0, 0, 1));

	DisplayServer::set_startup_clear_color_override(false, Color(0, 0, 0, 0));
	color = Color(0, 1, 0, 1);
	EXPECT_FALSE(DisplayServer::get_startup_clear_color(color));
	EXPECT_EQ(color, Color(0, 1, 0, 1));
}

TEST(DisplayServer, SingletonLivesWithTheServer) {
	EXPECT_EQ(DisplayServer::get_singleton(), nullptr);
	BareServer *server = memnew(BareServer);
	EXPECT_EQ(DisplayServer::get_singleton(), server);
	memdelete(server);
	EXPECT_EQ(DisplayServer::get_singleton(), nullptr);
}

// The hooks Input calls must stay harmless outside the server's lifetime.
TEST(DisplayServer, InputHooksForwardToTheLiveServerAndIdleWithout) {
	DisplayServer::_input_warp_mouse(Vector2(3.9f, -2.9f));
	DisplayServer::_input_set_mouse_mode(Input::MOUSE_MODE_CAPTURED);
	DisplayServer::_input_set_custom_mouse_cursor(Ref<Resource>(), Input::CURSOR_IBEAM, Vector2());
	EXPECT_EQ(DisplayServer::_input_get_mouse_mode(), Input::MOUSE_MODE_VISIBLE);
	EXPECT_EQ(DisplayServer::_input_get_current_cursor_shape(), Input::CURSOR_ARROW);
	EXPECT_FALSE(DisplayServer::_input_is_mouse_mode_override_enabled());

	BareServer *server = memnew(BareServer);
	DisplayServer::_input_warp_mouse(Vector2(3.9f, -2.9f));
	EXPECT_EQ(server->warped, Vector2i(3, -2)); // truncated toward zero
	{
		ErrorCapture capture;
		DisplayServer::_input_set_mouse_mode(Input::MOUSE_MODE_CAPTURED);
		EXPECT_TRUE(capture.contains("Mouse is not supported by this display server."));
	}
	memdelete(server);
}

// Input's nine display hooks exist exactly while a display server does.
TEST(DisplayServer, InstallsInputHooksForItsLifetime) {
	const auto all_hooks_are = [](bool p_set) {
		const bool set[] = {
			Input::set_mouse_mode_func != nullptr,
			Input::get_mouse_mode_func != nullptr,
			Input::set_mouse_mode_override_func != nullptr,
			Input::get_mouse_mode_override_func != nullptr,
			Input::set_mouse_mode_override_enabled_func != nullptr,
			Input::is_mouse_mode_override_enabled_func != nullptr,
			Input::warp_mouse_func != nullptr,
			Input::get_current_cursor_shape_func != nullptr,
			Input::set_custom_mouse_cursor_func != nullptr,
		};
		for (bool s : set) {
			if (s != p_set) {
				return false;
			}
		}
		return true;
	};
	EXPECT_TRUE(all_hooks_are(false));
	BareServer *server = memnew(BareServer);
	EXPECT_TRUE(all_hooks_are(true));
	Input::warp_mouse_func(Vector2(7.5f, 1.0f));
	EXPECT_EQ(server->warped, Vector2i(7, 1));
	memdelete(server);
	EXPECT_TRUE(all_hooks_are(false));
}

// Stands in for a block decompressor: the same size as plain RGBA.
void fake_s3tc_decompress(Image *p_image) {
	p_image->initialize_data(p_image->get_width(), p_image->get_height(), false, Image::FORMAT_RGBA8);
}

TEST(DisplayServer, CursorImageFromResourceChecksHotspotSizeAndCompression) {
	const Ref<Image> small = Image::create_empty(16, 8, false, Image::FORMAT_RGBA8);
	const Ref<Image> big = Image::create_empty(257, 4, false, Image::FORMAT_RGBA8);
	struct Case {
		const char *name;
		Ref<Resource> cursor;
		Vector2 hotspot;
		bool answers_image;
		const char *report; // nullptr: none
	};
	Ref<Resource> not_an_image;
	not_an_image.instantiate();
	const Case cases[] = {
		{ "inside", small, Vector2(3, 3), true, nullptr },
		{ "on the far edge", small, Vector2(16, 8), true, nullptr },
		{ "negative hotspot", small, Vector2(-1, 0), false, "Hotspot outside cursor image." },
		{ "hotspot beyond", small, Vector2(17, 0), true, "Hotspot outside cursor image." },
		{ "too big", big, Vector2(), true, "Cursor image too big. Max supported size is 256x256." },
		{ "not an image", not_an_image, Vector2(), false, "image.is_null()" },
		{ "null", Ref<Resource>(), Vector2(), false, "image.is_null()" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		ErrorCapture capture;
		const Ref<Image> image = DisplayServer::_get_cursor_image_from_resource(c.cursor, c.hotspot);
		EXPECT_EQ(image.is_valid(), c.answers_image);
		if (c.answers_image) {
			EXPECT_EQ(image.ptr(), static_cast<Image *>(c.cursor.ptr()));
		}
		if (c.report != nullptr) {
			EXPECT_TRUE(capture.contains(c.report));
		} else {
			EXPECT_EQ(capture.count_reports(), 0u);
		}
	}

	// A compressed cursor is answered as a decompressed copy; its source stays.
	Vector<uint8_t> blocks;
	blocks.resize_initialized(8 * 4);
	const Ref<Image> packed = Image::create_from_data(8, 8, false, Image::FORMAT_DXT1, blocks);
	ASSERT_TRUE(packed.is_valid());
	void (*saved)(Image *) = Image::_s3tc_decompress_func;
	Image::_s3tc_decompress_func = nullptr;
	{
		ErrorCapture capture;
		EXPECT_TRUE(DisplayServer::_get_cursor_image_from_resource(packed, Vector2()).is_null());
		EXPECT_TRUE(capture.contains("Couldn't decompress VRAM-compressed custom mouse cursor image."));
	}
	Image::_s3tc_decompress_func = &fake_s3tc_decompress;
	const Ref<Image> plain = DisplayServer::_get_cursor_image_from_resource(packed, Vector2());
	Image::_s3tc_decompress_func = saved;
	ASSERT_TRUE(plain.is_valid());
	EXPECT_NE(plain.ptr(), packed.ptr());
	EXPECT_FALSE(plain->is_compressed());
	EXPECT_TRUE(packed->is_compressed());
}

class DisplayServerBase : public ::testing::Test {
protected:
	BareServer *server = nullptr;
	void SetUp() override { server = memnew(BareServer); }
	void TearDown() override { memdelete(server); }
};

TEST_F(DisplayServerBase, UnsupportedOperationsReportAndAnswerNeutralValues) {
	struct Case {
		const char *name;
		std::function<void()> call;
		const char *report;
	};
	DisplayServer *ds = server;
	const Case cases[] = {
		{ "help", [&] { ds->help_set_search_callbacks(); }, "Native help is not supported by this display server." },
		{ "tts_speak", [&] { ds->tts_speak("hi", "voice"); }, "TTS is not supported by this display server." },
		{ "tts_is_speaking", [&] { EXPECT_FALSE(ds->tts_is_speaking()); }, "TTS is not supported by this display server." },
		{ "clipboard_set", [&] { ds->clipboard_set("x"); }, "Clipboard is not supported by this display server." },
		{ "clipboard_get", [&] { EXPECT_EQ(ds->clipboard_get(), String()); }, "Clipboard is not supported by this display server." },
		{ "clipboard_has", [&] { EXPECT_FALSE(ds->clipboard_has()); }, "Clipboard is not supported by this display server." },
		{ "clipboard_get_image", [&] { EXPECT_TRUE(ds->clipboard_get_image().is_null()); }, "Clipboard is not supported by this display server." },
		{ "clipboard_has_image", [&] { EXPECT_FALSE(ds->clipboard_has_image()); }, "Clipboard is not supported by this display server." },
		{ "set_icon", [&] { ds->set_icon(Image::create_empty(2, 2, false, Image::FORMAT_RGBA8)); }, "Icon not supported by this display server." },
		{ "primary", [&] { EXPECT_EQ(ds->clipboard_get_primary(), String()); }, "Primary clipboard is not supported by this display server." },
		{ "mouse_position", [&] { EXPECT_EQ(ds->mouse_get_position(), Vector2i()); }, "Mouse is not supported by this display server." },
		{ "mouse_buttons", [&] { EXPECT_TRUE(ds->mouse_get_button_state().is_empty()); }, "Mouse is not supported by this display server." },
		{ "create_sub_window", [&] { EXPECT_EQ(ds->create_sub_window(DisplayServer::WINDOW_MODE_WINDOWED, DisplayServer::VSYNC_ENABLED, 0), DisplayServer::INVALID_WINDOW_ID); }, "Sub-windows not supported by this display server." },
		{ "passthrough", [&] { ds->window_set_mouse_passthrough(Vector<Vector2>()); }, "Mouse passthrough not supported by this display server." },
		{ "vsync", [&] { EXPECT_EQ(ds->window_get_vsync_mode(), DisplayServer::VSYNC_ENABLED); }, "Changing the V-Sync mode is not supported by this display server." },
		{ "ime_text", [&] { EXPECT_EQ(ds->ime_get_text(), String()); }, "IME or NOTIFICATION_WM_IME_UPDATE not supported by this display server." },
		{ "keyboard_height", [&] { EXPECT_EQ(ds->virtual_keyboard_get_height(), 0); }, "Virtual keyboard not supported by this display server." },
		{ "embed", [&] { EXPECT_EQ(ds->embed_process(0, 1, Rect2i(), true, true), ERR_UNAVAILABLE); }, "Embedded process not supported by this display server." },
		{ "dialog", [&] { EXPECT_EQ(ds->dialog_show("t", "d", Vector<String>(), Callable()), ERR_UNAVAILABLE); }, "Native dialogs not supported by this display server." },
		{ "keycode", [&] { EXPECT_EQ(ds->keyboard_get_keycode_from_physical(KEY_Q), KEY_Q); }, "Not supported by this display server." },
		{ "label", [&] { EXPECT_EQ(ds->keyboard_get_label_from_physical(KEY_F5), KEY_F5); }, "Not supported by this display server." },
		{ "create_indicator", [&] { EXPECT_EQ(ds->create_status_indicator(Ref<Texture2D>(), "tip", Callable()), DisplayServer::INVALID_INDICATOR_ID); }, "Status indicator not supported by this display server." },
		{ "indicator_icon", [&] { ds->status_indicator_set_icon(4, Ref<Texture2D>()); }, "Status indicator not supported by this display server." },
		{ "indicator_rect", [&] { EXPECT_EQ(ds->status_indicator_get_rect(4), Rect2()); }, "Status indicator not supported by this display server." },
		{ "native_handle", [&] { EXPECT_EQ(ds->window_get_native_handle(DisplayServer::WINDOW_HANDLE), 0); }, "Native handle not supported by this display server." },
		{ "swap_buffers", [&] { ds->swap_buffers(); }, "Swap buffers not supported by this display server." },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		ErrorCapture capture;
		c.call();
		EXPECT_TRUE(capture.contains(c.report));
	}
}

TEST_F(DisplayServerBase, ClipboardHasReportsUnderTheReadersName) {
	ErrorCapture capture;
	EXPECT_FALSE(server->clipboard_has());
	EXPECT_TRUE(capture.contains("clipboard_get"));
}

TEST_F(DisplayServerBase, SilentDefaultsAnswerWithoutReports) {
	ErrorCapture capture;
	EXPECT_EQ(server->get_accent_color().a, 0.0f);
	EXPECT_EQ(server->screen_get_pixel(Vector2i(1, 1)).a, 1.0f);
	EXPECT_TRUE(server->screen_get_image().is_null());
	EXPECT_TRUE(server->screen_get_image_rect(Rect2i(0, 0, 4, 4)).is_null());
	EXPECT_EQ(server->tablet_get_driver_name(0), "default");
	EXPECT_EQ(server->tablet_get_driver_name(5), "default");
	EXPECT_EQ(server->tablet_get_driver_count(), 1);
	EXPECT_EQ(server->keyboard_get_layout_name(2), "Not supported");
	EXPECT_EQ(server->keyboard_get_current_layout(), -1);
	EXPECT_EQ(server->accessibility_screen_reader_active(), -1);
	EXPECT_EQ(server->get_keyboard_focus_screen(), 3);
	EXPECT_EQ(server->get_display_safe_area(), Rect2i(DisplayServer::SCREEN_OF_MAIN_WINDOW, 2, 3, 4));
	EXPECT_TRUE(server->has_hardware_keyboard());
	EXPECT_FALSE(server->is_touchscreen_available());
	EXPECT_EQ(server->get_focused_window(), DisplayServer::MAIN_WINDOW_ID);
	const Array cutouts = server->get_display_cutouts();
	EXPECT_TRUE(cutouts.is_empty());
	EXPECT_TRUE(cutouts.is_typed());
	EXPECT_EQ(capture.count_reports(), 0u);
}

TEST_F(DisplayServerBase, MaxScaleIsTheLargestScreenScaleButNeverBelowOne) {
	struct Case {
		std::vector<float> scales;
		float expected;
	};
	const Case cases[] = {
		{ {}, 1.0f },
		{ { 0.5f, 0.5f }, 1.0f },
		{ { 0.5f, 2.0f, 1.5f }, 2.0f },
		{ { NAN, 1.25f }, 1.25f },
	};
	for (const Case &c : cases) {
		server->scales.clear();
		for (float s : c.scales) {
			server->scales.push_back(s);
		}
		EXPECT_EQ(server->screen_get_max_scale(), c.expected);
	}
	server->scales.clear();
	server->scales.push_back(1.0f);
	server->scales.push_back(1.75f);
	EXPECT_EQ(server->window_get_scale(), 1.75f); // the window's screen is 1
}

class VoiceServer : public BareServer {
public:
	VXTypedArray<Dictionary> tts_get_voices() const override {
		VXTypedArray<Dictionary> voices;
		const char *rows[][2] = { { "en-1", "en_US" }, { "de-1", "de_DE" }, { nullptr, "en_GB" }, { "en-2", "en" } };
		for (const auto &row : rows) {
			Dictionary voice;
			if (row[0] != nullptr) {
				voice["id"] = row[0];
			}
			voice["language"] = row[1];
			voices.push_back(voice);
		}
		return voices;
	}
};

TEST(DisplayServer, VoicesForLanguageMatchByPrefixAndSkipIncompleteEntries) {
	VoiceServer *server = memnew(VoiceServer);
	const Vector<String> english = server->tts_get_voices_for_language("en");
	ASSERT_EQ(english.size(), 2);
	EXPECT_EQ(english[0], "en-1");
	EXPECT_EQ(english[1], "en-2");
	EXPECT_EQ(server->tts_get_voices_for_language("").size(), 3);
	EXPECT_TRUE(server->tts_get_voices_for_language("fr").is_empty());
	memdelete(server);
}

TEST_F(DisplayServerBase, OlderFileDialogFormReachesTheOverrideWithTheMainWindow) {
	EXPECT_EQ(server->_file_dialog_show_bind_compat("t", "/", "f", false, DisplayServer::FILE_DIALOG_MODE_OPEN_FILE, Vector<String>(), Callable()), ERR_BUSY);
	EXPECT_EQ(server->dialog_parent, DisplayServer::MAIN_WINDOW_ID);
}

class SpeechSink : public Object {
public:
	std::vector<std::vector<int64_t>> calls;
	void on_one(int64_t p_id) { calls.push_back({ p_id }); }
	void on_two(int64_t p_pos, int64_t p_id) { calls.push_back({ p_pos, p_id }); }
};

TEST_F(DisplayServerBase, UtteranceEventsReachTheirCallbacksLater) {
	CallQueue queue;
	MessageQueue::set_thread_override(&queue);
	SpeechSink *sink = memnew(SpeechSink);
	server->tts_set_utterance_callback(DisplayServer::TTS_UTTERANCE_BOUNDARY, callable_mp(sink, &SpeechSink::on_two));
	server->tts_set_utterance_callback(DisplayServer::TTS_UTTERANCE_ENDED, callable_mp(sink, &SpeechSink::on_one));
	{
		ErrorCapture capture;
		server->tts_post_utterance_event(DisplayServer::TTS_UTTERANCE_BOUNDARY, 7, 12);
		server->tts_post_utterance_event(DisplayServer::TTS_UTTERANCE_ENDED, 7);
		server->tts_post_utterance_event(DisplayServer::TTS_UTTERANCE_STARTED, 8); // never set: dropped
		EXPECT_EQ(capture.count_reports(), 0u);
	}
	EXPECT_TRUE(sink->calls.empty()); // deferred, not run inside the post
	queue.flush();
	EXPECT_EQ(sink->calls, (std::vector<std::vector<int64_t>> { { 12, 7 }, { 7 } }));

	for (int bad : { 4, -1 }) {
		ErrorCapture capture;
		server->tts_set_utterance_callback(DisplayServer::TTSUtteranceEvent(bad), callable_mp(sink, &SpeechSink::on_one));
		server->tts_post_utterance_event(DisplayServer::TTSUtteranceEvent(bad), 1);
		EXPECT_EQ(capture.count_reports(), 2u);
	}
	MessageQueue::set_thread_override(nullptr);
	memdelete(sink);
}

TEST_F(DisplayServerBase, ScreenFromRectTakesTheFirstLargestOverlap) {
	server->screens.push_back(Rect2i(0, 0, 1000, 1000));
	server->screens.push_back(Rect2i(1000, 0, 1000, 1000));
	struct Case {
		Rect2 rect;
		int screen;
	};
	const Case cases[] = {
		{ Rect2(900, 0, 300, 100), 1 }, // 100x100 on 0, 200x100 on 1
		{ Rect2(900, 0, 200, 100), 0 }, // equal overlaps: the first wins
		{ Rect2(5000, 5000, 10, 10), -1 },
		{ Rect2(10.9f, 10.9f, 0.5f, 0.5f), -1 }, // truncated to an empty rectangle
	};
	for (const Case &c : cases) {
		EXPECT_EQ(server->get_screen_from_rect(c.rect), c.screen);
	}
	// Overlaps whose area passes 2^31 still compare correctly.
	server->screens.clear();
	server->screens.push_back(Rect2i(0, 0, 50000, 50000));
	server->screens.push_back(Rect2i(0, 0, 60000, 60000));
	EXPECT_EQ(server->get_screen_from_rect(Rect2(0, 0, 60000, 60000)), 1);
}

TEST_F(DisplayServerBase, AdditionalOutputsAreUniqueAndForgetFreedObjects) {
	Object *a = memnew(Object);
	Object *b = memnew(Object);
	EXPECT_FALSE(server->has_additional_outputs());
	server->register_additional_output(a);
	server->register_additional_output(a);
	server->unregister_additional_output(b); // never registered
	EXPECT_TRUE(server->has_additional_outputs());
	server->unregister_additional_output(a);
	EXPECT_FALSE(server->has_additional_outputs());

	server->register_additional_output(b);
	memdelete(b); // freed without unregistering
	EXPECT_FALSE(server->has_additional_outputs());
	{
		ErrorCapture capture;
		server->register_additional_output(nullptr);
		EXPECT_EQ(capture.count_reports(), 1u);
		EXPECT_FALSE(server->has_additional_outputs());
	}
	memdelete(a);
}

TEST_F(DisplayServerBase, AccessibilityCallsReachTheDriverOrAnswerNeutralValues) {
	{
		ErrorCapture capture;
		EXPECT_EQ(server->accessibility_create_element(0, DisplayServer::ROLE_BUTTON), RID());
		EXPECT_FALSE(server->accessibility_has_element(RID::from_uint64(1)));
		EXPECT_EQ(server->accessibility_element_get_meta(RID::from_uint64(1)).get_type(), Variant::NIL);
		server->accessibility_update_set_name(RID::from_uint64(1), "Play");
		EXPECT_EQ(capture.count_reports(), 0u);
	}
	AccessibilityDriverRecorder driver;
	server->set_accessibility_driver(&driver);
	EXPECT_EQ(server->accessibility_create_sub_element(RID::from_uint64(1), DisplayServer::ROLE_PANEL), RID::from_uint64(42));
	EXPECT_TRUE(server->accessibility_has_element(RID::from_uint64(1)));
	EXPECT_EQ(int(server->accessibility_element_get_meta(RID::from_uint64(1))), 7);
	server->_accessibility_update_if_active(Callable());
	server->accessibility_update_set_text_align(RID::from_uint64(1), HORIZONTAL_ALIGNMENT_CENTER);
	EXPECT_EQ(server->_accessibility_create_sub_text_edit_elements_bind_compat(RID(), RID(), 10.0f), RID::from_uint64(42));
	EXPECT_EQ(driver.calls, (std::vector<std::string> { "accessibility_create_sub_element", "accessibility_has_element", "accessibility_element_get_meta", "accessibility_update_if_active", "accessibility_update_set_text_align", "accessibility_create_sub_text_edit_elements" }));
	server->set_accessibility_driver(nullptr);
}

} // namespace
