#include "servers/display/display_server_headless.h"

#include "core/input/input_event.h"
#include "core/object/callable_method_pointer.h"
#include "core/object/ref_counted.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class EventSink : public Object {
public:
	std::vector<ObjectID> received;
	void on_event(Object *p_event) { received.push_back(p_event ? p_event->get_instance_id() : ObjectID()); }
};

// The headless server as start-up makes it: through registry entry 0.
class HeadlessTest : public ::testing::Test {
protected:
	DisplayServer *server = nullptr;

	void SetUp() override {
		Error err = ERR_BUG;
		server = DisplayServer::create(0, "dummy", DisplayServer::WINDOW_MODE_WINDOWED, DisplayServer::VSYNC_ENABLED, 0, nullptr, Vector2i(1152, 648), 0, 2, 0, err);
		ASSERT_NE(server, nullptr);
		ASSERT_EQ(err, OK);
	}
	void TearDown() override {
		memdelete(server);
		EXPECT_EQ(DisplayServer::get_singleton(), nullptr);
	}
};

TEST_F(HeadlessTest, IsTheSingletonNamedHeadlessWithTheDummyDriver) {
	EXPECT_EQ(DisplayServer::get_singleton(), server);
	EXPECT_EQ(server->get_name(), "headless");
	EXPECT_EQ(server->get_class(), "DisplayServer");
	const Vector<String> drivers = DisplayServerHeadless::get_rendering_drivers_function();
	ASSERT_EQ(drivers.size(), 1);
	EXPECT_EQ(drivers[0], "dummy");
	for (int feature = 0; feature <= DisplayServer::FEATURE_ACCESSIBILITY_SCREEN_READER; feature++) {
		EXPECT_FALSE(server->has_feature(DisplayServer::Feature(feature)));
	}
}

TEST_F(HeadlessTest, ScreenQueriesAcceptAnyIndexSilently) {
	ErrorCapture capture;
	EXPECT_EQ(server->get_screen_count(), 0);
	EXPECT_EQ(server->get_primary_screen(), 0);
	EXPECT_EQ(server->get_keyboard_focus_screen(), 0);
	for (int screen : { int(DisplayServer::SCREEN_WITH_MOUSE_FOCUS), int(DisplayServer::SCREEN_OF_MAIN_WINDOW), 0, 1, 100000 }) {
		SCOPED_TRACE(screen);
		EXPECT_EQ(server->screen_get_position(screen), Vector2i());
		EXPECT_EQ(server->screen_get_size(screen), Vector2i());
		EXPECT_EQ(server->screen_get_usable_rect(screen), Rect2i());
		EXPECT_EQ(server->screen_get_dpi(screen), 96);
		EXPECT_EQ(server->screen_get_scale(screen), 1.0f);
		EXPECT_EQ(server->screen_get_refresh_rate(screen), -1.0f);
	}
	EXPECT_EQ(server->screen_get_max_scale(), 1.0f);
	EXPECT_EQ(server->get_display_safe_area(), Rect2i());
	EXPECT_EQ(capture.count_reports(), 0u);
}

TEST_F(HeadlessTest, WindowQueriesAnswerFixedValuesWhateverWasSet) {
	ErrorCapture capture;
	EXPECT_TRUE(server->get_window_list().is_empty());
	EXPECT_EQ(server->create_sub_window(DisplayServer::WINDOW_MODE_WINDOWED, DisplayServer::VSYNC_ENABLED, 0, Rect2i(0, 0, 10, 10)), DisplayServer::MAIN_WINDOW_ID);
	EXPECT_EQ(server->get_window_at_screen_position(Vector2i(5, 5)), DisplayServer::MAIN_WINDOW_ID);
	for (DisplayServer::WindowID id : { DisplayServer::WindowID(DisplayServer::INVALID_WINDOW_ID), DisplayServer::WindowID(DisplayServer::MAIN_WINDOW_ID), 5, 12345 }) {
		SCOPED_TRACE(id);
		server->window_set_mode(DisplayServer::WINDOW_MODE_FULLSCREEN, id);
		server->window_set_vsync_mode(DisplayServer::VSYNC_DISABLED, id);
		server->window_set_size(Vector2i(640, 480), id);
		server->window_set_flag(DisplayServer::WINDOW_FLAG_BORDERLESS, true, id);
		EXPECT_EQ(server->window_get_mode(id), DisplayServer::WINDOW_MODE_MINIMIZED);
		EXPECT_EQ(server->window_get_vsync_mode(id), DisplayServer::VSYNC_ENABLED);
		EXPECT_EQ(server->window_get_size(id), Vector2i());
		EXPECT_FALSE(server->window_get_flag(DisplayServer::WINDOW_FLAG_BORDERLESS, id));
		EXPECT_EQ(server->window_get_current_screen(id), -1);
		EXPECT_EQ(server->window_get_scale(id), 1.0f);
		EXPECT_TRUE(server->window_is_focused(id));
		EXPECT_FALSE(server->window_can_draw(id));
		EXPECT_EQ(server->window_get_attached_instance_id(id), ObjectID());
	}
	EXPECT_FALSE(server->any_window_can_draw());
	server->mouse_set_mode(DisplayServer::MOUSE_MODE_CAPTURED);
	EXPECT_EQ(server->mouse_get_mode(), DisplayServer::MOUSE_MODE_VISIBLE);
	server->cursor_set_shape(DisplayServer::CURSOR_CROSS);
	EXPECT_EQ(server->cursor_get_shape(), DisplayServer::CURSOR_ARROW);
	EXPECT_EQ(server->dialog_show("t", "d", Vector<String>(), Callable()), ERR_UNAVAILABLE);
	EXPECT_EQ(server->file_dialog_show("t", "/", "f", false, DisplayServer::FILE_DIALOG_MODE_OPEN_FILE, Vector<String>(), Callable()), ERR_UNAVAILABLE);
	EXPECT_EQ(capture.count_reports(), 0u);
}

TEST_F(HeadlessTest, SpeechAnswersAnEmptyTypedVoiceList) {
	ErrorCapture capture;
	const Array voices = server->tts_get_voices();
	EXPECT_TRUE(voices.is_empty());
	EXPECT_TRUE(voices.is_typed());
	EXPECT_EQ(voices.get_typed_builtin(), Variant::DICTIONARY);
	EXPECT_TRUE(server->tts_get_voices_for_language("en").is_empty());
	server->tts_speak("hello", "voice");
	EXPECT_FALSE(server->tts_is_speaking());
	EXPECT_EQ(capture.count_reports(), 0u);
}

TEST_F(HeadlessTest, BaseBodiesKeepTheirReports) {
	ErrorCapture capture;
	EXPECT_EQ(server->clipboard_get(), String());
	EXPECT_TRUE(capture.contains("Clipboard is not supported by this display server."));
}

TEST_F(HeadlessTest, InputEventsReachOnlyTheLastCallbackOnce) {
	EventSink *first = memnew(EventSink);
	EventSink *second = memnew(EventSink);
	Ref<InputEventKey> event;
	event.instantiate();

	DisplayServerHeadless::dispatch_input_event(event); // no callback yet: dropped
	server->window_set_input_event_callback(callable_mp(first, &EventSink::on_event), 5);
	server->window_set_input_event_callback(callable_mp(second, &EventSink::on_event), DisplayServer::MAIN_WINDOW_ID);
	DisplayServerHeadless::dispatch_input_event(event);

	EXPECT_TRUE(first->received.empty());
	ASSERT_EQ(second->received.size(), 1u);
	EXPECT_EQ(second->received[0], event->get_instance_id());

	// A callback whose object is gone drops events without a report.
	memdelete(second);
	{
		ErrorCapture capture;
		DisplayServerHeadless::dispatch_input_event(event);
		EXPECT_EQ(capture.count_reports(), 0u);
	}
	// Clearing the callback returns to dropping.
	server->window_set_input_event_callback(Callable());
	DisplayServerHeadless::dispatch_input_event(event);
	EXPECT_TRUE(first->received.empty());
	memdelete(first);
}

TEST(DisplayServerHeadless, DispatchWithoutAServerIsDropped) {
	ASSERT_EQ(DisplayServer::get_singleton(), nullptr);
	Ref<InputEventKey> event;
	event.instantiate();
	DisplayServerHeadless::dispatch_input_event(event);
}

} // namespace
