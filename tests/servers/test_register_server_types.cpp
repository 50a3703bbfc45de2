#include "servers/register_server_types.h"
#include "servers/movie_writer/movie_writer.h"

#include "core/config/engine.h"
#include "core/config/project_settings.h"
#include "core/input/input.h"
#include "core/input/input_event.h"
#include "core/input/input_map.h"
#include "core/object/callable_method_pointer.h"
#include "core/object/class_db.h"
#include "core/os/os.h"
#include "core/register_core_types.h"
#include "servers/camera/camera_server.h"
#include "servers/display/display_server.h"
#include "servers/display/native_menu.h"
#include "servers/physics_2d/physics_server_2d.h"
#include "servers/physics_3d/physics_server_3d_dummy.h"
#include "servers/navigation/navigation_server_manager.h"
#include "tests/support/child_check.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace {

// The second setup phase as main control runs it, as far as the server
// layer exists: server types, the display server through the registry, the
// server singletons.
void setup_and_check() {
	Engine engine;
	register_core_types();
	ProjectSettings *settings = memnew(ProjectSettings);
	register_core_settings();

	// Main control creates the navigation managers before the server types.
	NavigationServer2DManager::initialize_server_manager();
	NavigationServer3DManager::initialize_server_manager();
	register_server_types();
	CHILD_CHECK(NavigationServer3DManager::get_singleton()->find_server_id("Dummy") == 0);
	CHILD_CHECK(NavigationServer2DManager::get_singleton()->find_server_id("Dummy") == 0);
	NavigationServer3DManager::initialize_server();
	CHILD_CHECK(NavigationServer3D::get_singleton() && NavigationServer3D::get_singleton()->get_class() == "NavigationServer3DDummy");
	NavigationServer3DManager::finalize_server();
	NavigationServer2DManager::finalize_server_manager();
	NavigationServer3DManager::finalize_server_manager();
	CHILD_CHECK(ClassDB::class_exists("DisplayServer"));
	CHILD_CHECK(!ClassDB::can_instantiate("DisplayServer"));
	CHILD_CHECK(ClassDB::can_instantiate("NativeMenu"));
	CHILD_CHECK(ClassDB::class_exists("TextServerManager") && !ClassDB::can_instantiate("TextServer"));
	CHILD_CHECK(ClassDB::can_instantiate("TextServerExtension") && ClassDB::can_instantiate("TextServerDummy"));
	CHILD_CHECK(ClassDB::get_integer_constant("TextServer", "GRAPHEME_IS_SOFT_HYPHEN") == 8192);
	CHILD_CHECK(!OS::get_singleton()->has_feature("server_feature_that_nobody_offers"));
	CHILD_CHECK(String(GLOBAL_GET("physics/3d/physics_engine")) == "DEFAULT");
	CHILD_CHECK(ClassDB::class_exists("PhysicsServer3D") && !ClassDB::can_instantiate("PhysicsServer3D"));
	CHILD_CHECK(ClassDB::can_instantiate("PhysicsServer3DRenderingServerHandler") && ClassDB::can_instantiate("PhysicsRayQueryParameters3D"));
	CHILD_CHECK(ClassDB::get_parent_class("PhysicsServer3DExtension") == StringName("PhysicsServer3D"));
	CHILD_CHECK(ClassDB::can_instantiate("PhysicsServer2DManager"));
	CHILD_CHECK(String(GLOBAL_GET("navigation/2d/navigation_engine")) == "DEFAULT");
	CHILD_CHECK(ClassDB::can_instantiate("NavigationPathQueryResult3D") && !ClassDB::can_instantiate("NavigationServer3D"));
	CHILD_CHECK(ClassDB::is_parent_class("NavigationServer2DDummy", "NavigationServer2D"));
	CHILD_CHECK(ClassDB::is_parent_class("XRBodyTracker", "XRPositionalTracker") && !ClassDB::can_instantiate("XRInterface"));

	// Movie recording: the settings exist and ".png" paths find the PNG+WAV writer.
	CHILD_CHECK(int(GLOBAL_GET("editor/movie_writer/mix_rate")) == 48000);
	CHILD_CHECK(int(GLOBAL_GET("editor/movie_writer/fps")) == 60);
	CHILD_CHECK(ClassDB::has_method("MovieWriter", "add_writer"));
	MovieWriter *movie_writer = MovieWriter::writer_for_path("clip.PNG");
	CHILD_CHECK(movie_writer != nullptr && movie_writer->get_audio_mix_rate() == 48000);
	CHILD_CHECK(MovieWriter::writer_for_path("clip.avi") == nullptr);

	// Script interface of the display server.
	CHILD_CHECK(ClassDB::has_method("DisplayServer", "window_set_mode"));
	CHILD_CHECK(ClassDB::has_method("DisplayServer", "_tts_post_utterance_event"));
	CHILD_CHECK(!ClassDB::has_method("DisplayServer", "tts_post_utterance_event"));
	CHILD_CHECK(ClassDB::get_method_argument_count("DisplayServer", "tts_speak") == 7);
	MethodInfo icon;
	CHILD_CHECK(ClassDB::get_method_info("DisplayServer", "set_icon", &icon));
	CHILD_CHECK(icon.arguments.size() == 1 && icon.arguments[0].name == "image" && icon.arguments[0].class_name == StringName("Image"));
	MethodInfo indicator;
	CHILD_CHECK(ClassDB::get_method_info("DisplayServer", "create_status_indicator", &indicator));
	CHILD_CHECK(indicator.arguments.size() == 3 && indicator.arguments[0].name == "icon" && indicator.arguments[0].class_name == StringName("Texture2D"));
	MethodInfo buttons;
	CHILD_CHECK(ClassDB::get_method_info("DisplayServer", "mouse_get_button_state", &buttons));
	CHILD_CHECK(buttons.return_info.usage == 518u && buttons.return_info.class_name == StringName("MouseButtonMask"));
	MethodInfo menu_icon;
	CHILD_CHECK(ClassDB::get_method_info("NativeMenu", "get_item_icon", &menu_icon));
	CHILD_CHECK(menu_icon.return_info.class_name == StringName("Texture2D"));
	CHILD_CHECK(ClassDB::get_method_argument_count("NativeMenu", "add_icon_item") == 8);
	MethodInfo add_item;
	CHILD_CHECK(ClassDB::get_method_info("NativeMenu", "add_item", &add_item));
	CHILD_CHECK(add_item.arguments.size() == 7 && add_item.arguments[5].name == "accelerator" && add_item.arguments[5].class_name == StringName("Key") && (add_item.arguments[5].usage & PROPERTY_USAGE_CLASS_IS_ENUM));
	MethodInfo clip;
	CHILD_CHECK(ClassDB::get_method_info("DisplayServer", "clipboard_get_image", &clip));
	CHILD_CHECK(clip.return_info.class_name == StringName("Image"));
	CHILD_CHECK(ClassDB::get_method_argument_count("DisplayServer", "screen_get_image") == 1);
	CHILD_CHECK(ClassDB::has_method("DisplayServer", "screen_get_image_rect") && ClassDB::has_method("DisplayServer", "clipboard_has_image"));
	CHILD_CHECK(ClassDB::get_integer_constant("DisplayServer", "SCREEN_PRIMARY") == -2);
	CHILD_CHECK(ClassDB::get_integer_constant("DisplayServer", "FEATURE_ACCESSIBILITY_SCREEN_READER") == 34);
	CHILD_CHECK(ClassDB::get_integer_constant("DisplayServer", "WINDOW_EDGE_MAX") == 8);
	CHILD_CHECK(!ClassDB::has_integer_constant("DisplayServer", "TTS_UTTERANCE_MAX"));
	CHILD_CHECK(ClassDB::get_integer_constant_enum("DisplayServer", "CURSOR_HELP") == StringName("CursorShape"));
	CHILD_CHECK(ClassDB::get_integer_constant_enum("DisplayServer", "MAIN_WINDOW_ID") == StringName());
	CHILD_CHECK(!ClassDB::get_method_compatibility_hashes("DisplayServer", "file_dialog_show").is_empty());
	CHILD_CHECK(ClassDB::get_method_argument_count("DisplayServer", "accessibility_create_sub_text_edit_elements") == 5);
	CHILD_CHECK(!ClassDB::get_method_compatibility_hashes("DisplayServer", "accessibility_create_sub_text_edit_elements").is_empty());
	MethodInfo checked;
	CHILD_CHECK(ClassDB::get_method_info("DisplayServer", "accessibility_update_set_checked", &checked));
	CHILD_CHECK(checked.arguments.size() == 2 && checked.arguments[1].name == "checekd");
	List<StringName> features;
	ClassDB::get_enum_constants("DisplayServer", "Feature", &features);
	CHILD_CHECK(features.size() == 34);

	// Script interface of the menu server.
	CHILD_CHECK(ClassDB::get_method_argument_count("NativeMenu", "add_item") == 7);
	CHILD_CHECK(ClassDB::get_method_argument_count("NativeMenu", "create_menu") == 0);
	List<String> menu_constants;
	ClassDB::get_integer_constant_list("NativeMenu", &menu_constants, true);
	CHILD_CHECK(menu_constants.size() == 11);

	Error err = ERR_BUG;
	DisplayServer *server = DisplayServer::create(0, "dummy", DisplayServer::WINDOW_MODE_WINDOWED, DisplayServer::VSYNC_ENABLED, 0, nullptr, Vector2i(), 0, 2, 0, err);
	CHILD_CHECK(server != nullptr && err == OK);

	// Script calls land in the headless server, defaults filling the rest.
	CHILD_CHECK(int(server->call("screen_get_dpi")) == 96);
	CHILD_CHECK(String(server->call("get_name")) == "headless");
	{
		ErrorCapture capture;
		CHILD_CHECK(int64_t(server->call("mouse_get_button_state")) == 0);
		CHILD_CHECK(capture.contains("Mouse is not supported by this display server."));
	}
	CHILD_CHECK(int(NativeMenu::get_singleton()->call("add_item", RID(), "Open")) == -1);

	// The camera server comes after the display and rendering servers.
	CameraServer *camera = CameraServer::create();
	CHILD_CHECK(ClassDB::class_exists("CameraFeed") && ClassDB::get_method_argument_count("CameraServer", "feeds") == 0);

	register_server_singletons();
	CHILD_CHECK(engine.get_singleton_object("CameraServer") == camera);
	CHILD_CHECK(engine.get_singleton_object("DisplayServer") == server);
	CHILD_CHECK(engine.get_singleton_object("NativeMenu") == NativeMenu::get_singleton());
	{
		ErrorCapture capture;
		register_server_singletons();
		CHILD_CHECK(capture.contains("Can't register singleton 'DisplayServer' because it already exists."));
		CHILD_CHECK(engine.get_singleton_object("DisplayServer") == server);
	}

	memdelete(camera);
	memdelete(server);
	unregister_server_types();
	memdelete(settings);
	// The child keeps registrations a run cannot undo; it ends without the
	// process teardown (and so without a leak check that would only list them).
	std::_Exit(0);
}

TEST(RegisterServerTypes, RegistersTheServerLayerAndPublishesItsSingletons) {
	EXPECT_EXIT(setup_and_check(), testing::ExitedWithCode(0), "");
}

class KeySink : public Object {
public:
	Vector<Key> keys;
	void on_event(Object *p_event) {
		const InputEventKey *key = Object::cast_to<InputEventKey>(p_event);
		keys.push_back(key != nullptr ? key->get_keycode() : KEY_NONE);
	}
};

// Input exists before the display server; a key parsed through Input waits in
// its buffer and reaches the main window when the server processes events.
void headless_road() {
	Engine engine;
	register_core_types();
	ProjectSettings *settings = memnew(ProjectSettings);
	register_core_settings();
	InputMap *map = memnew(InputMap);
	Input *input = memnew(Input);
	register_server_types();

	Error err = ERR_BUG;
	DisplayServer *server = DisplayServer::create(0, "dummy", DisplayServer::WINDOW_MODE_WINDOWED, DisplayServer::VSYNC_ENABLED, 0, nullptr, Vector2i(), 0, 2, 0, err);
	CHILD_CHECK(server != nullptr && err == OK && server->get_name() == "headless");
	KeySink *sink = memnew(KeySink);
	server->window_set_input_event_callback(callable_mp(sink, &KeySink::on_event));

	Ref<InputEventKey> key;
	key.instantiate();
	key->set_keycode(KEY_A);
	key->set_pressed(true);
	input->parse_input_event(key);
	CHILD_CHECK(sink->keys.is_empty());
	server->process_events();
	CHILD_CHECK(sink->keys.size() == 1 && sink->keys[0] == KEY_A);
	CHILD_CHECK(input->is_key_pressed(KEY_A));

	// Touch is available only while Input emulates it from the mouse.
	CHILD_CHECK(!server->is_touchscreen_available());
	input->set_emulate_touch_from_mouse(true);
	CHILD_CHECK(server->is_touchscreen_available());

	// After the server is gone Input neither dispatches nor reaches it.
	memdelete(server);
	CHILD_CHECK(Input::warp_mouse_func == nullptr && Input::get_mouse_mode_func == nullptr);
	input->set_mouse_mode(Input::MOUSE_MODE_CAPTURED);
	CHILD_CHECK(input->get_mouse_mode() == Input::MOUSE_MODE_VISIBLE);
	input->parse_input_event(key);
	input->flush_buffered_events();
	CHILD_CHECK(sink->keys.size() == 1);

	memdelete(sink);
	unregister_server_types();
	memdelete(input);
	memdelete(map);
	memdelete(settings);
	// The child keeps registrations a run cannot undo; it ends without the
	// process teardown (and so without a leak check that would only list them).
	std::_Exit(0);
}

TEST(RegisterServerTypes, KeyParsedThroughInputReachesTheHeadlessMainWindow) {
	EXPECT_EXIT(headless_road(), testing::ExitedWithCode(0), "");
}

} // namespace

namespace {

// Start-up makes the physics managers before the server types: each gets
// the "Dummy" engine and is published as an engine singleton; the dummy it
// creates becomes the published physics server.
void physics_managers_road() {
	Engine engine;
	register_core_types();
	ProjectSettings *settings = memnew(ProjectSettings);
	register_core_settings();
	PhysicsServer3DManager *manager_3d = memnew(PhysicsServer3DManager);
	PhysicsServer2DManager *manager_2d = memnew(PhysicsServer2DManager);
	register_server_types();
	CHILD_CHECK(engine.get_singleton_object("PhysicsServer3DManager") == manager_3d);
	CHILD_CHECK(engine.get_singleton_object("PhysicsServer2DManager") == manager_2d);
	CHILD_CHECK(manager_3d->get_servers_count() == 1 && manager_2d->find_server_id("Dummy") == 0);
	CHILD_CHECK(settings->get_custom_property_info()["physics/3d/physics_engine"].hint_string == "DEFAULT,Dummy");
	CHILD_CHECK(manager_3d->new_default_server() == nullptr); // the dummy is never the default

	PhysicsServer3D *server_3d = manager_3d->new_server(String(GLOBAL_GET("physics/3d/physics_engine")));
	CHILD_CHECK(server_3d == nullptr);
	server_3d = manager_3d->new_server("Dummy");
	CHILD_CHECK(PhysicsServer3DDummy::is_dummy(server_3d));
	server_3d->init();
	register_server_singletons();
	CHILD_CHECK(engine.get_singleton_object("PhysicsServer3D") == server_3d);
	CHILD_CHECK(engine.get_singleton_object("PhysicsServer2D") == nullptr);
	server_3d->finish();
	memdelete(server_3d);
	std::_Exit(0);
}

TEST(RegisterServerTypes, PhysicsManagersGetTheDummyEngineAndArePublished) {
	EXPECT_EXIT(physics_managers_road(), testing::ExitedWithCode(0), "");
}

} // namespace
