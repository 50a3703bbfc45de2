// The second setup phase, the boot splash, the physics servers, the start of
// the game and the shutdown. Main thread only.
//
// Calls into classes this build does not have yet are kept in the small
// functions of the first anonymous namespace, one per missing service, so
// each can be wired in one place.
#include "main/main.h"
#include "main/main_iteration_internal.h"
#include "main/main_modules.h"
#include "main/main_startup_state.h"

#include "core/config/engine.h"
#include "core/config/project_settings.h"
#include "core/debugger/engine_debugger.h"
#include "core/error_reporting/error_macros.h"
#include "core/extension/vxextension.h"
#include "core/extension/vxextension_manager.h"
#include "core/input/input.h"
#include "core/input/input_map.h"
#include "core/io/dir_access.h"
#include "core/io/file_access.h"
#include "core/io/file_access_pack.h"
#include "core/io/image.h"
#include "core/io/image_loader.h"
#include "core/io/resource_loader.h"
#include "core/io/resource_saver.h"
#include "core/object/indexed_property_helper.h"
#include "servers/audio/audio_bus_layout.h"
#include "core/io/resource_uid.h"
#include "core/object/class_db.h"
#include "core/object/message_queue.h"
#include "core/object/script_language.h"
#include "core/object/worker_thread_pool.h"
#include "core/os/main_loop.h"
#include "core/os/os.h"
#include "core/os/thread.h"
#include "core/register_core_types.h"
#include "core/string/print_string.h"
#include "core/string/translation_server.h"
#include "drivers/register_driver_types.h"
#include "platform/register_platform_apis.h"
#include "main/performance.h"
#include "scene/main/node.h"
#include "scene/main/scene_tree.h"
#include "servers/audio/audio_driver.h"
#include "servers/audio/audio_server.h"
#include "servers/camera/camera_server.h"
#include "servers/display/display_server.h"
#include "servers/movie_writer/movie_writer.h"
#include "servers/physics_2d/physics_server_2d.h"
#include "servers/physics_2d/physics_server_2d_dummy.h"
#include "servers/physics_3d/physics_server_3d.h"
#include "servers/physics_3d/physics_server_3d_dummy.h"
#include "servers/register_server_types.h"
#include "servers/rendering/rendering_server.h"
#include "servers/navigation/navigation_server_2d.h"
#include "servers/navigation/navigation_server_3d.h"
#include "servers/navigation/navigation_server_manager.h"
#include "servers/rendering/rendering_server_default.h"
#include "servers/xr/xr_interface.h"
#include "servers/xr/xr_server.h"
#include "servers/text/text_server.h"
#include "servers/text/text_server_dummy.h"
#include "scene/main/window.h"
#include "scene/register_scene_types.h"
#include "scene/resources/packed_scene.h"
#include "scene/theme/theme_db.h"

#include "core/variant/variant_glue.h"

#include "main/splash.gen.h"

namespace {

// --- Services of other areas, wired here once they exist ----------------------

// The dummy text server: the engine always has one text server.
void add_dummy_text_server(TextServerManager *p_manager) {
	Ref<TextServerDummy> dummy;
	dummy.instantiate();
	p_manager->add_interface(dummy);
}

// The default rendering server, over the renderer the display server chose.
RenderingServer *create_rendering_server(bool p_separate_thread) {
	RenderingServerDefault *rs = memnew(RenderingServerDefault(p_separate_thread));
	rs->init();
	return rs;
}

// The renderer draws the splash at once and presents it; headless and dummy
// renderers draw nothing.
void set_boot_image(const Ref<Image> & /*p_image*/, const Color & /*p_color*/, int /*p_stretch_mode*/, bool /*p_use_filter*/) {
}

void cleanup_text_servers(TextServerManager *p_manager) {
	for (int i = 0; i < p_manager->get_interface_count(); i++) {
		p_manager->get_interface(i)->cleanup();
	}
}

void load_text_server_support_data(const Ref<TextServer> &p_server) {
	if (p_server->has_feature(TextServer::FEATURE_USE_SUPPORT_DATA)) {
		p_server->load_support_data("res://" + p_server->get_support_data_filename());
	}
}

// The theme database lives from scene registration to scene unregistration.
ThemeDB *theme_db = nullptr;

void register_scene_types_and_singletons() {
	theme_db = memnew(ThemeDB);
	NavigationServer3DManager::initialize_server();
	NavigationServer2DManager::initialize_server();
	register_scene_types();
	register_scene_singletons();
}

void initialize_theme_db() {
	theme_db->initialize_theme_without_project();
}

void unregister_scene_types_and_theme_db() {
	unregister_scene_types();
	if (theme_db) {
		theme_db->finalize_theme();
		memdelete(theme_db);
		theme_db = nullptr;
	}
}

Window *root_window(SceneTree *p_tree) {
	return Object::cast_to<Window>(p_tree->get_root());
}

// The project's content scale and root viewport settings for the root
// window.
void configure_root_window(SceneTree *p_tree) {
	Window *root = root_window(p_tree);
	if (!root) {
		return;
	}
	const String stretch_mode = GLOBAL_GET("display/window/stretch/mode");
	const String stretch_aspect = GLOBAL_GET("display/window/stretch/aspect");
	const String scale_mode = GLOBAL_GET("display/window/stretch/scale_mode");
	Window::ContentScaleMode mode = Window::CONTENT_SCALE_MODE_DISABLED;
	if (stretch_mode == "canvas_items") {
		mode = Window::CONTENT_SCALE_MODE_CANVAS_ITEMS;
	} else if (stretch_mode == "viewport") {
		mode = Window::CONTENT_SCALE_MODE_VIEWPORT;
	}
	Window::ContentScaleAspect aspect = Window::CONTENT_SCALE_ASPECT_IGNORE;
	if (stretch_aspect == "keep") {
		aspect = Window::CONTENT_SCALE_ASPECT_KEEP;
	} else if (stretch_aspect == "keep_width") {
		aspect = Window::CONTENT_SCALE_ASPECT_KEEP_WIDTH;
	} else if (stretch_aspect == "keep_height") {
		aspect = Window::CONTENT_SCALE_ASPECT_KEEP_HEIGHT;
	} else if (stretch_aspect == "expand") {
		aspect = Window::CONTENT_SCALE_ASPECT_EXPAND;
	}
	root->set_content_scale_mode(mode);
	root->set_content_scale_aspect(aspect);
	root->set_content_scale_stretch(scale_mode == "integer" ? Window::CONTENT_SCALE_STRETCH_INTEGER : Window::CONTENT_SCALE_STRETCH_FRACTIONAL);
	root->set_content_scale_size(Vector2i(int(GLOBAL_GET("display/window/size/viewport_width")), int(GLOBAL_GET("display/window/size/viewport_height"))));
	root->set_content_scale_factor(float(GLOBAL_GET("display/window/stretch/scale")));

	root->set_snap_controls_to_pixels(bool(GLOBAL_GET("gui/common/snap_controls_to_pixels")));
	root->set_drag_threshold(int(GLOBAL_GET("gui/common/drag_threshold")));
	root->set_use_oversampling(bool(GLOBAL_GET("gui/fonts/dynamic_fonts/use_oversampling")));
	// Stored numbers outside the enumerations are reported, never cast.
	const int64_t filter = GLOBAL_GET("rendering/textures/canvas_textures/default_texture_filter");
	const int64_t repeat = GLOBAL_GET("rendering/textures/canvas_textures/default_texture_repeat");
	if (filter >= 0 && filter < Viewport::DEFAULT_CANVAS_ITEM_TEXTURE_FILTER_MAX) {
		root->set_default_canvas_item_texture_filter(Viewport::DefaultCanvasItemTextureFilter(filter));
	} else {
		ERR_PRINT(vformat("Index p_filter = %d is out of bounds (DEFAULT_CANVAS_ITEM_TEXTURE_FILTER_MAX = %d).", filter, int(Viewport::DEFAULT_CANVAS_ITEM_TEXTURE_FILTER_MAX)));
	}
	if (repeat >= 0 && repeat < Viewport::DEFAULT_CANVAS_ITEM_TEXTURE_REPEAT_MAX) {
		root->set_default_canvas_item_texture_repeat(Viewport::DefaultCanvasItemTextureRepeat(repeat));
	} else {
		ERR_PRINT(vformat("Index p_repeat = %d is out of bounds (DEFAULT_CANVAS_ITEM_TEXTURE_REPEAT_MAX = %d).", repeat, int(Viewport::DEFAULT_CANVAS_ITEM_TEXTURE_REPEAT_MAX)));
	}
}

// The navigation debug switches of the command line, for either server.
template <typename Server>
void apply_navigation_debug(Server *p_server, bool p_navigation, bool p_avoidance) {
	if (!p_server || !(p_navigation || p_avoidance)) {
		return;
	}
	if (p_navigation) {
		p_server->set_debug_navigation_enabled(true);
	}
	if (p_avoidance) {
		p_server->set_debug_avoidance_enabled(true);
	}
	p_server->set_active(true);
	p_server->set_debug_enabled(true);
}

// Null when the resource is not a packed scene or does not instantiate.
Node *instantiate_packed_scene(const Ref<Resource> &p_resource) {
	Ref<PackedScene> scene = p_resource;
	if (scene.is_null()) {
		return nullptr;
	}
	return scene->instantiate();
}

// --- Local helpers ---------------------------------------------------------------

constexpr const char *MAIN_FILE = "main/main.cpp";

void report_error(const char *p_function, const String &p_message) {
	_err_print_error(p_function, MAIN_FILE, __LINE__, p_message);
}

} // namespace

void setup_boot_logo() {
	const bool show_image = bool(_GLOBAL_DEF("application/boot_splash/show_image", true, false, false, true));
	const int stretch_mode = int(_GLOBAL_DEF(PropertyInfo(Variant::INT, "application/boot_splash/stretch_mode", PROPERTY_HINT_ENUM, "Disabled,Keep,Keep Width,Keep Height,Cover,Ignore"), 1, false, false, true));
	const bool use_filter = bool(_GLOBAL_DEF("application/boot_splash/use_filter", true, false, false, true));
	String path = _GLOBAL_DEF(PropertyInfo(Variant::STRING, "application/boot_splash/image", PROPERTY_HINT_FILE, "*.png"), String(), false, false, true);

	if (path.begins_with("uid://")) {
		const ResourceUID::ID id = ResourceUID::text_to_id(path);
		ResourceUID *uids = ResourceUID::get_singleton();
		path = (uids && uids->has_id(id)) ? uids->get_id_path(id).strip_edges() : String();
	}

	Ref<Image> image;
	if (!show_image) {
		image = Image::create_empty(1, 1, false, Image::FORMAT_RGBA8);
		image->set_pixel(0, 0, Color(0, 0, 0, 0));
	} else if (!path.is_empty()) {
		image.instantiate();
		if (ImageLoader::load_image(path, image) != OK) {
			const String note = path.ends_with(".png") ? String() : String("The only supported format is PNG.");
			_err_print_error("setup_boot_logo", MAIN_FILE, __LINE__, "Non-existing or invalid boot splash at '" + path + "'. " + note + " Loading default splash.");
			image.unref();
		}
	}

	const Color bg_color = GLOBAL_GET("application/boot_splash/bg_color");
	RenderingServer *rs = RenderingServer::get_singleton();
	if (image.is_valid()) {
		set_boot_image(image, bg_color, stretch_mode, use_filter);
	} else {
		if (rs) {
			rs->set_default_clear_color(bg_color);
		}
		Ref<Image> splash;
		splash.instantiate();
		Vector<uint8_t> bytes;
		bytes.resize(sizeof(BOOT_SPLASH_PNG));
		memcpy(bytes.ptrw(), BOOT_SPLASH_PNG, sizeof(BOOT_SPLASH_PNG));
		splash->load_png_from_buffer(bytes);
		set_boot_image(splash, bg_color, 0, true);
	}
	if (rs) {
		rs->set_default_clear_color(GLOBAL_GET("rendering/environment/defaults/default_clear_color"));
	}
}

// Creates and initialises one dimension's server: the one the project
// names, else the manager's default, else the dummy with a warning.
template <typename Server, typename Dummy, typename Manager>
Server *create_physics_server(Manager *p_manager, const char *p_dimension) {
	const String setting = Manager::engine_setting_key;
	Server *server = nullptr;
	if (p_manager) {
		server = p_manager->new_server(GLOBAL_GET(setting));
		if (!server) {
			server = p_manager->new_default_server();
		}
	}
	if (!server) {
		_err_print_error("initialize_physics", MAIN_FILE, __LINE__,
				vformat("Falling back to dummy PhysicsServer%s; %s physics functionality will be disabled. If this is intended, set the %s project setting to Dummy.", p_dimension, p_dimension, setting),
				false, ERROR_TYPE_WARNING);
		server = memnew(Dummy);
	}
	server->init();
	return server;
}

void initialize_physics() {
	MainStartupState &state = main_startup_state();
	state.physics_server_3d = create_physics_server<PhysicsServer3D, PhysicsServer3DDummy>(state.physics_server_3d_manager, "3D");
	state.physics_server_2d = create_physics_server<PhysicsServer2D, PhysicsServer2DDummy>(state.physics_server_2d_manager, "2D");
}

void finalize_physics() {
	MainStartupState &state = main_startup_state();
	if (state.physics_server_3d) {
		state.physics_server_3d->finish();
		memdelete(state.physics_server_3d);
		state.physics_server_3d = nullptr;
	}
	if (state.physics_server_2d) {
		state.physics_server_2d->finish();
		memdelete(state.physics_server_2d);
		state.physics_server_2d = nullptr;
	}
}

// Undoes the server steps of setup2 when no display server could be made.
static void setup2_undo_servers(MainStartupState &p_state) {
	if (VXExtensionManager *extensions = VXExtensionManager::get_singleton()) {
		extensions->deinitialize_extensions(VXExtension::INITIALIZATION_LEVEL_SERVERS);
	}
	uninitialize_modules(MODULE_INITIALIZATION_LEVEL_SERVERS);
	unregister_server_types();
	main_delete(p_state.input);
	main_delete(p_state.text_server_manager);
	main_delete(p_state.physics_server_3d_manager);
	main_delete(p_state.physics_server_2d_manager);
}

// Undoes the rendering, audio and display steps of setup2, then its server
// steps, when a later step fails.
static void setup2_undo_display_and_servers(MainStartupState &p_state) {
	if (p_state.audio_server) {
		p_state.audio_server->finish();
		main_delete(p_state.audio_server);
	}
	if (p_state.rendering_server) {
		p_state.rendering_server->finish();
		main_delete(p_state.rendering_server);
	}
	main_delete(p_state.display_server);
	setup2_undo_servers(p_state);
}

Error Main::setup2(bool p_show_boot_logo) {
	MainStartupState &state = main_startup_state();
	OS *os = OS::get_singleton();
	Engine *engine = Engine::get_singleton();
	os->benchmark_begin_measure("Startup", "Main::Setup2");

	Thread::claim_main_id();
	print_start_header(false);

	// 3-9: text server manager, physics managers, server types, modules,
	// input.
	os->benchmark_begin_measure("Startup", "Servers");
	state.text_server_manager = memnew(TextServerManager);
	add_dummy_text_server(state.text_server_manager);
	state.physics_server_3d_manager = memnew(PhysicsServer3DManager);
	state.physics_server_2d_manager = memnew(PhysicsServer2DManager);
	NavigationServer2DManager::initialize_server_manager();
	NavigationServer3DManager::initialize_server_manager();
	register_server_types();
	initialize_modules(MODULE_INITIALIZATION_LEVEL_SERVERS);
	if (VXExtensionManager *extensions = VXExtensionManager::get_singleton()) {
		extensions->initialize_extensions(VXExtension::INITIALIZATION_LEVEL_SERVERS);
	}
	state.input = memnew(Input);
	os->input_created();

	// 10: the display server, with fallback over every entry but the last.
	os->benchmark_begin_measure("Servers", "Display");
	if (state.display_driver.is_empty()) {
		state.display_driver = GLOBAL_GET("display/display_server/driver");
	}
	int display_index = 0;
	if (!state.display_driver.is_empty() && state.display_driver != "default") {
		for (int i = 0; i < DisplayServer::get_create_function_count(); i++) {
			if (state.display_driver == DisplayServer::get_create_function_name(i)) {
				display_index = i;
				break;
			}
		}
	}
	Vector2i position;
	const Vector2i *position_ptr = nullptr;
	if (state.has_initial_position) {
		position = Vector2i(int(state.initial_position.x), int(state.initial_position.y));
		position_ptr = &position;
	}
	const Color boot_bg_color = _GLOBAL_DEF("application/boot_splash/bg_color", Color(0.14f, 0.14f, 0.14f, 1.0f), false, false, true);
	DisplayServer::set_startup_clear_color_override(true, boot_bg_color);
	if (state.parent_window_id != 0) {
		state.window_mode = DisplayServer::WINDOW_MODE_WINDOWED;
		state.window_flags = 1u << DisplayServer::WINDOW_FLAG_BORDERLESS;
		if (bool(GLOBAL_GET("display/window/size/transparent"))) {
			state.window_flags |= 1u << DisplayServer::WINDOW_FLAG_TRANSPARENT;
		}
	}
	if (!state.accessibility_mode_forced) {
		state.accessibility_mode = int(GLOBAL_GET("accessibility/general/accessibility_support"));
	}
	DisplayServer::accessibility_mode = state.accessibility_mode;

	auto create_display = [&](int p_index, Error &r_error) {
		return DisplayServer::create(p_index, state.rendering_driver, DisplayServer::WindowMode(state.window_mode), DisplayServer::VSyncMode(state.vsync_mode),
				state.window_flags, position_ptr, state.window_size, state.initial_screen, 2, state.parent_window_id, r_error);
	};
	Error display_error = FAILED;
	state.display_server = create_display(display_index, display_error);
	if (display_error != OK || !state.display_server) {
		const int count = DisplayServer::get_create_function_count();
		for (int i = 0; i < count - 1; i++) {
			if (i == display_index) {
				continue;
			}
			_err_print_error("setup2", MAIN_FILE, __LINE__,
					String("Display driver ") + DisplayServer::get_create_function_name(display_index) + " failed, falling back to " + DisplayServer::get_create_function_name(i) + ".",
					false, ERROR_TYPE_WARNING);
			state.display_server = create_display(i, display_error);
			if (display_error == OK && state.display_server) {
				break;
			}
		}
	}
	if (display_error != OK || !state.display_server) {
		report_error("setup2", "Unable to create DisplayServer, all display drivers failed.\nUse \"--headless\" command line argument to run the engine in headless mode if this is desired (e.g. for continuous integration).");
		main_delete(state.display_server);
		setup2_undo_servers(state);
		return display_error;
	}
	DisplayServer *ds = state.display_server;
	if (ds->has_feature(DisplayServer::FEATURE_SUBWINDOWS)) {
		ds->show_window(DisplayServer::MAIN_WINDOW_ID);
	}
	if (ds->has_feature(DisplayServer::FEATURE_ORIENTATION)) {
		ds->screen_set_orientation(DisplayServer::ScreenOrientation(state.window_orientation), DisplayServer::SCREEN_OF_MAIN_WINDOW);
	}
	os->benchmark_end_measure("Servers", "Display");

	// 12-13: V-Sync print, render thread warning.
	if (bool(GLOBAL_GET("debug/settings/stdout/print_fps")) || state.print_fps) {
		static const char *const VSYNC_LINES[] = {
			"Requested V-Sync mode: Disabled",
			"Requested V-Sync mode: Enabled - FPS will likely be capped to the monitor refresh rate.",
			"Requested V-Sync mode: Adaptive",
			"Requested V-Sync mode: Mailbox",
		};
		if (state.vsync_mode >= 0 && state.vsync_mode <= 3) {
			print_line(VSYNC_LINES[state.vsync_mode]);
		}
	}

	if (state.separate_render_thread) {
		_err_print_error("setup2", MAIN_FILE, __LINE__,
				"The separate rendering thread feature is experimental. Feel free to try it since it will eventually become a stable feature.\n"
				"However, bear in mind that at the moment it can lead to project crashes or instability.\n"
				"So, unless you want to test the engine, set the \"rendering/driver/threads/thread_model\" project setting to 'Safe'.",
				false, ERROR_TYPE_WARNING);
	}

	// 14: the pen tablet driver.
	os->benchmark_begin_measure("Servers", "Tablet Driver");
	_GLOBAL_DEF("input_devices/pen_tablet/driver", "", true, true);
	_GLOBAL_DEF(PropertyInfo(Variant::STRING, "input_devices/pen_tablet/driver.windows", PROPERTY_HINT_ENUM, "auto,winink,wintab,dummy"), "", true, true);
	if (state.tablet_driver.is_empty()) {
		state.tablet_driver = GLOBAL_GET("input_devices/pen_tablet/driver");
		if (state.tablet_driver.is_empty()) {
			state.tablet_driver = ds->tablet_get_driver_name(0);
		}
	}
	for (int i = 0; i < ds->tablet_get_driver_count(); i++) {
		if (ds->tablet_get_driver_name(i) == state.tablet_driver) {
			ds->tablet_set_current_driver(state.tablet_driver);
			break;
		}
	}
	if (ds->tablet_get_current_driver().is_empty()) {
		ds->tablet_set_current_driver(ds->tablet_get_driver_name(0));
	}
	print_verbose("Using \"" + ds->tablet_get_current_driver() + "\" pen tablet driver...");
	os->benchmark_end_measure("Servers", "Tablet Driver");

	// 15-16: rendering and audio.
	os->benchmark_begin_measure("Servers", "Rendering");
	state.rendering_server = create_rendering_server(state.separate_render_thread);
	if (state.rendering_server) {
		state.rendering_server->set_render_loop_enabled(!state.disable_render_loop);
		if (state.gpu_profile || bool(GLOBAL_GET("debug/settings/stdout/print_gpu_profile"))) {
			state.rendering_server->set_print_gpu_profile(true);
		}
	}
	os->benchmark_end_measure("Servers", "Rendering");
	os->benchmark_begin_measure("Servers", "Audio");
	AudioDriverManager::initialize(state.audio_driver_index);
	state.audio_server = memnew(AudioServer);
	state.audio_server->init();
	os->benchmark_end_measure("Servers", "Audio");
	os->benchmark_begin_measure("Servers", "XR");
	state.xr_server = memnew(XRServer);
	os->benchmark_end_measure("Servers", "XR");
	os->benchmark_end_measure("Startup", "Servers");

	// 19-20: core singletons, window requests, splash, input settings.
	engine->print_header("");
	register_core_singletons();
	os->benchmark_begin_measure("Startup", "Setup Window and Boot");
	if (state.parent_window_id == 0 && !state.request_windowed) {
		if (state.request_maximized) {
			ds->window_set_mode(DisplayServer::WINDOW_MODE_MAXIMIZED, DisplayServer::MAIN_WINDOW_ID);
		} else if (state.request_fullscreen) {
			ds->window_set_mode(DisplayServer::WINDOW_MODE_FULLSCREEN, DisplayServer::MAIN_WINDOW_ID);
		}
	}
	if (state.parent_window_id == 0 && state.request_always_on_top) {
		ds->window_set_flag(DisplayServer::WINDOW_FLAG_ALWAYS_ON_TOP, true, DisplayServer::MAIN_WINDOW_ID);
	}
	const Color clear_color = _GLOBAL_DEF("rendering/environment/defaults/default_clear_color", Color(0.3f, 0.3f, 0.3f, 1.0f), false, false, true);
	if (state.rendering_server) {
		state.rendering_server->set_default_clear_color(clear_color);
	}
	if (p_show_boot_logo) {
		setup_boot_logo();
	}
	DisplayServer::set_startup_clear_color_override(false, Color(0, 0, 0, 0));
	const String image_hint = "*.png,*.bmp,*.hdr,*.jpg,*.jpeg,*.svg,*.tga,*.exr,*.webp";
	_GLOBAL_DEF(PropertyInfo(Variant::STRING, "application/config/icon", PROPERTY_HINT_FILE, image_hint), String(), false, false, true);
	_GLOBAL_DEF(PropertyInfo(Variant::STRING, "application/config/macos_native_icon", PROPERTY_HINT_FILE, "*.icns"), String());
	_GLOBAL_DEF(PropertyInfo(Variant::STRING, "application/config/windows_native_icon", PROPERTY_HINT_FILE, "*.ico"), String());
	if (Input *input = state.input) {
		input->set_agile_input_event_flushing(bool(_GLOBAL_DEF("input_devices/buffering/agile_event_flushing", false)));
		if (bool(_GLOBAL_DEF("input_devices/pointing/emulate_touch_from_mouse", false, false, false, true)) && !ds->is_touchscreen_available()) {
			input->set_emulate_touch_from_mouse(true);
		}
		input->set_emulate_mouse_from_touch(bool(_GLOBAL_DEF("input_devices/pointing/emulate_mouse_from_touch", true, false, false, true)));
	}
	os->benchmark_end_measure("Startup", "Setup Window and Boot");

	// 21: translations and remaps.
	os->benchmark_begin_measure("Startup", "Translations and Remaps");
	if (TranslationServer *ts = TranslationServer::get_singleton()) {
		ts->setup_from_project_settings();
		if (!state.locale.is_empty()) {
			ts->set_locale(state.locale);
		}
		Ref<TranslationDomain> main_domain = ts->get_or_add_domain(StringName());
		ts->load_project_translations(main_domain);
	}
	ResourceLoader::read_translation_remaps();
	os->benchmark_end_measure("Startup", "Translations and Remaps");

	// 22: the text server.
	os->benchmark_begin_measure("Startup", "Text Server");
	_GLOBAL_DEF("internationalization/rendering/text_driver", "", true);
	TextServerManager *tsm = state.text_server_manager;
	String text_driver_hint;
	for (int i = 0; i < tsm->get_interface_count(); i++) {
		const String name = tsm->get_interface(i)->get_name();
		if (name == "Dummy") {
			continue;
		}
		if (!text_driver_hint.is_empty()) {
			text_driver_hint += ",";
		}
		text_driver_hint += name;
	}
	ProjectSettings::get_singleton()->set_custom_property_info(PropertyInfo(Variant::STRING, "internationalization/rendering/text_driver", PROPERTY_HINT_ENUM, text_driver_hint));
	if (state.text_driver.is_empty()) {
		state.text_driver = GLOBAL_GET("internationalization/rendering/text_driver");
	}
	if (!state.text_driver.is_empty()) {
		for (int i = 0; i < tsm->get_interface_count(); i++) {
			if (tsm->get_interface(i)->get_name() == state.text_driver) {
				state.text_driver_index = i;
				break;
			}
		}
	}
	if (state.text_driver_index < 0) {
		int best_features = 0;
		for (int i = 0; i < tsm->get_interface_count(); i++) {
			const int features = __builtin_popcountll(uint64_t(tsm->get_interface(i)->get_features()));
			if (features >= best_features) {
				best_features = features;
				state.text_driver_index = i;
			}
		}
	}
	if (state.text_driver_index < 0) {
		_err_print_error("setup2", MAIN_FILE, __LINE__, "Method/function failed. Returning: ERR_CANT_CREATE", "TextServer: Unable to create TextServer interface.");
		// Everything this phase made goes before the first phase's failure
		// path unregisters the core.
		setup2_undo_display_and_servers(state);
		return ERR_CANT_CREATE;
	}
	const Ref<TextServer> text_server = tsm->get_interface(state.text_driver_index);
	tsm->set_primary_interface(text_server);
	load_text_server_support_data(text_server);
	os->benchmark_end_measure("Startup", "Text Server");

	// 23: scene types, scene modules, the movie writer.
	os->benchmark_begin_measure("Startup", "Scene");
	register_scene_types_and_singletons();
	initialize_modules(MODULE_INITIALIZATION_LEVEL_SCENE);
	if (VXExtensionManager *extensions = VXExtensionManager::get_singleton()) {
		extensions->initialize_extensions(VXExtension::INITIALIZATION_LEVEL_SCENE);
	}
	const String movie_path = engine->get_write_movie_path();
	if (!movie_path.is_empty()) {
		state.movie_writer = MovieWriter::writer_for_path(movie_path);
		if (!state.movie_writer) {
			report_error("setup2", "Can't find movie writer for file type, aborting: " + movie_path);
			engine->set_write_movie_path(String());
		}
	}
	PackedStringArray extensions_list;
	extensions_list.push_back("vx");
	if (ClassDB::class_exists("CSharpScript")) {
		extensions_list.push_back("cs");
	}
	extensions_list.push_back("vxshader");
	_GLOBAL_DEF(PropertyInfo(Variant::PACKED_STRING_ARRAY, "editor/script/search_in_file_extensions"), extensions_list, false, true);
	os->benchmark_end_measure("Startup", "Scene");

	// 24: the platform script APIs.
	os->benchmark_begin_measure("Startup", "Platforms");
	register_platform_apis();
	os->benchmark_end_measure("Startup", "Platforms");

	// 25: the mouse cursor.
	_GLOBAL_DEF(PropertyInfo(Variant::STRING, "display/mouse_cursor/custom_image", PROPERTY_HINT_FILE, image_hint), String(), false, false, true);
	_GLOBAL_DEF("display/mouse_cursor/custom_image_hotspot", Vector2(), false, false, true);
	_GLOBAL_DEF("display/mouse_cursor/tooltip_position_offset", Vector2(10, 10), false, false, true);
	const String cursor_path = GLOBAL_GET("display/mouse_cursor/custom_image");
	if (!cursor_path.is_empty() && state.input) {
		Ref<Resource> cursor = ResourceLoader::load(cursor_path);
		if (cursor.is_valid() && cursor->is_class("Texture2D")) {
			state.input->set_custom_mouse_cursor(cursor, Input::CURSOR_ARROW, GLOBAL_GET("display/mouse_cursor/custom_image_hotspot"));
		}
	}

	// 26: physics, server singletons, script languages, theme, buses.
	os->benchmark_begin_measure("Startup", "Finalize Setup");
	// A camera module may have installed its own server's creation function.
	state.camera_server = CameraServer::create();
	initialize_physics();
	register_server_singletons();
	ScriptRegistry::init_all_languages();
	initialize_theme_db();
	if (AudioServer *audio = state.audio_server) {
		const String layout_path = ProjectSettings::get_singleton()->get_setting("audio/buses/default_bus_layout", String());
		if (!layout_path.is_empty() && ResourceLoader::exists(layout_path)) {
			Ref<AudioBusLayout> layout = ResourceLoader::load(layout_path);
			if (layout.is_valid()) {
				audio->set_bus_layout(layout);
			}
		}
	}
	if (state.use_profiler && EngineDebugger::is_active()) {
		EngineDebugger::profiler_enable("scripts", true, Array());
	}
	if (state.rendering_server) {
		state.rendering_server->global_shader_parameters_load_settings(true);
	}
	os->benchmark_end_measure("Startup", "Finalize Setup");

	// 27-29.
	state.start_success = true;
	ClassDB::set_current_api(ClassDB::API_NONE);
	print_verbose("CORE API HASH: " + uitos(ClassDB::get_api_hash(ClassDB::API_CORE)));
	print_verbose("EDITOR API HASH: " + uitos(ClassDB::get_api_hash(ClassDB::API_EDITOR)));
	os->benchmark_end_measure("Startup", "Main::Setup2");
	return OK;
}

namespace {

constexpr const char *PATH_OVERRIDE_TAIL = " was specified on the command line, but this Orvex binary was compiled without support for path overrides. Aborting.\n"
										   "To be able to use it, use the `disable_path_overrides=no` SCons option when compiling Orvex.\n";

void start_error(const String &p_message) {
	_err_print_error("start", "main/main", __LINE__, p_message);
}

// The built-in application icon, used when the project sets none.
void set_default_window_icon(DisplayServer *p_ds) {
	if (!p_ds || !p_ds->has_feature(DisplayServer::FEATURE_ICON)) {
		return;
	}
	Ref<Image> icon;
	icon.instantiate();
	Vector<uint8_t> bytes;
	bytes.resize(sizeof(DEFAULT_ICON_PNG));
	memcpy(bytes.ptrw(), DEFAULT_ICON_PNG, sizeof(DEFAULT_ICON_PNG));
	if (icon->load_png_from_buffer(bytes) == OK) {
		p_ds->set_icon(icon);
	}
}

void load_autoloads(SceneTree *p_tree) {
	ProjectSettings *settings = ProjectSettings::get_singleton();
	const HashMap<StringName, ProjectSettings::AutoloadInfo> &autoloads = settings->get_autoloads();
	const int language_count = ScriptRegistry::get_registered_language_count();
	for (const KeyValuePair<StringName, ProjectSettings::AutoloadInfo> &entry : autoloads) {
		if (entry.value.is_global) {
			for (int i = 0; i < language_count; i++) {
				ScriptRegistry::get_language(i)->add_global_constant(entry.key, Variant());
			}
		}
	}
	Vector<Node *> nodes;
	for (const KeyValuePair<StringName, ProjectSettings::AutoloadInfo> &entry : autoloads) {
		const ProjectSettings::AutoloadInfo &info = entry.value;
		Node *node = nullptr;
		if (ResourceLoader::get_resource_type(info.path) == "PackedScene") {
			node = instantiate_packed_scene(ResourceLoader::load(ResourceUID::ensure_path(info.path)));
		} else {
			Ref<Resource> resource = ResourceLoader::load(info.path);
			if (resource.is_null()) {
				start_error("Failed to instantiate an autoload, can't load from path: " + info.path + ".");
				continue;
			}
			Ref<Script> script = resource;
			if (script.is_valid()) {
				const StringName base = script->get_instance_base_type();
				if (!ClassDB::is_parent_class(base, "Node")) {
					start_error("Failed to instantiate an autoload, script '" + info.path + "' does not inherit from 'Node'.");
					continue;
				}
				Object *object = ClassDB::instantiate(base);
				node = Object::cast_to<Node>(object);
				if (!node) {
					if (object) {
						memdelete(object);
					}
					start_error("Failed to instantiate an autoload, cannot instantiate '" + String(base) + "'.");
					continue;
				}
				node->set_script(Variant(script.ptr()));
			}
		}
		if (!node) {
			start_error("Failed to instantiate an autoload, path is not pointing to a scene or a script: " + info.path + ".");
			continue;
		}
		node->set_name(info.name);
		nodes.push_back(node);
		if (info.is_global) {
			for (int i = 0; i < language_count; i++) {
				ScriptRegistry::get_language(i)->add_global_constant(info.name, node);
			}
		}
	}
	for (int i = 0; i < nodes.size(); i++) {
		p_tree->get_root()->add_child(nodes[i]);
	}
}

String local_scene_path(const String &p_path, bool &r_failed) {
	r_failed = false;
	String local = p_path.replace("\\", "/");
	const bool absolute = local.begins_with("/") || (local.length() > 1 && local[1] == ':');
	if (!local.begins_with("res://") && !absolute) {
		if (PackedData::get_singleton() && !PackedData::get_singleton()->is_disabled()) {
			local = "res://" + local;
		} else {
			const int slash = local.rfind("/");
			if (slash >= 0) {
				Ref<DirAccess> da = DirAccess::open(local.substr(0, slash));
				if (da.is_valid()) {
					local = da->get_current_dir().path_join(local.substr(slash + 1));
				}
			} else {
				Ref<DirAccess> da = DirAccess::create(DirAccess::ACCESS_FILESYSTEM);
				if (da.is_null()) {
					r_failed = true;
					return String();
				}
				local = da->get_current_dir().path_join(local);
			}
		}
	}
	return ProjectSettings::get_singleton()->localize_path(local);
}

} // namespace

int Main::start() {
	MainStartupState &state = main_startup_state();
	OS *os = OS::get_singleton();
	os->benchmark_begin_measure("Startup", "Main::Start");
	ERR_FAIL_COND_V(!state.start_success, 1);

	main_iteration_state().main_timer_sync.init(os->get_ticks_usec());

	// 4: the options that only matter here.
	const List<String> args = os->get_cmdline_args();
	bool positional_taken = false;
	for (const List<String>::Element *e = args.front(); e; e = e->next()) {
		const String &arg = e->get();
		const bool has_next = e->next() != nullptr;
		if (arg == "--check-only") {
			continue;
		}
		if (arg == "--scene") {
			start_error(String("`--scene`") + PATH_OVERRIDE_TAIL);
			return 1;
		}
		if (!arg.is_empty() && !arg.begins_with("-") && !positional_taken) {
			positional_taken = true;
			const String path = ResourceUID::ensure_path(arg);
			if (path.ends_with(".scn") || path.ends_with(".tscn") || path.ends_with(".escn") || path.ends_with(".res") || path.ends_with(".tres")) {
				start_error(String("Scene path") + PATH_OVERRIDE_TAIL);
				return 1;
			}
			continue;
		}
		if (!has_next && arg.begins_with("--export-")) {
			start_error("Missing export preset name, aborting.");
			return 1;
		}
		if ((arg == "-s" || arg == "--script" || arg == "--main-loop") && has_next) {
			e = e->next();
		}
	}

	const uint64_t minimum_splash_msec = uint64_t(int64_t(_GLOBAL_DEF(PropertyInfo(Variant::INT, "application/boot_splash/minimum_display_time", PROPERTY_HINT_RANGE, "0,100,1,or_greater,suffix:ms"), 0)));

	// 7: the main scene, through the UID table when given as one.
	String scene_path = GLOBAL_GET("application/run/main_scene");
	if (scene_path.begins_with("uid://")) {
		const ResourceUID::ID id = ResourceUID::text_to_id(scene_path);
		ResourceUID *uids = ResourceUID::get_singleton();
		if ((!uids || !uids->has_id(id)) && !FileAccess::exists(ResourceUID::get_cache_file())) {
			const String message = "Main scene's path could not be resolved from UID. Make sure the project is imported first. Aborting.";
			os->alert(message, "ALERT!");
			start_error(message);
			return 1;
		}
		scene_path = uids ? uids->get_id_path(id) : String();
	}

	// 8-10: the main loop.
	String main_loop_type = GLOBAL_GET("application/run/main_loop_type");
	MainLoop *main_loop = nullptr;
	if (ClassDB::class_exists(main_loop_type) || !ScriptRegistry::has_global_class(main_loop_type)) {
		if (main_loop_type.is_empty()) {
			main_loop_type = "SceneTree";
		}
		if (!ClassDB::class_exists(main_loop_type)) {
			os->alert("Error: MainLoop type doesn't exist: " + main_loop_type, "ALERT!");
			return 1;
		}
		Object *object = ClassDB::instantiate(main_loop_type);
		if (!object) {
			start_error("Can't instance MainLoop type.");
			return 1;
		}
		main_loop = Object::cast_to<MainLoop>(object);
		if (!main_loop) {
			memdelete(object);
			start_error("Invalid MainLoop type.");
			return 1;
		}
	} else {
		Ref<Script> script = ResourceLoader::load(ScriptRegistry::get_global_class_path(main_loop_type));
		if (script.is_null()) {
			os->alert("Error: Could not load MainLoop script type: " + main_loop_type, "ALERT!");
			start_error("Could not load global class " + main_loop_type + ".");
			return 1;
		}
		const StringName base = script->get_instance_base_type();
		Object *object = ClassDB::instantiate(base);
		main_loop = Object::cast_to<MainLoop>(object);
		if (!main_loop) {
			if (object) {
				memdelete(object);
			}
			os->alert("Error: Invalid MainLoop script base type: " + String(base), "ALERT!");
			start_error("The global class " + main_loop_type + " does not inherit from SceneTree or MainLoop.");
			return 1;
		}
		main_loop->set_script(Variant(script.ptr()));
	}
	os->set_main_loop(main_loop);

	DisplayServer *ds = DisplayServer::get_singleton();
	bool icon_set = false;
	if (SceneTree *tree = Object::cast_to<SceneTree>(main_loop)) {
		ERR_FAIL_NULL_V_MSG(tree->get_root(), 1, "The scene tree has no root window.");
		// 12-13: debug switches, sub-window embedding.
		tree->set_debug_collisions_hint(state.debug_collisions);
		tree->set_debug_paths_hint(state.debug_paths);
		tree->set_debug_navigation_hint(state.debug_navigation);
		apply_navigation_debug(NavigationServer2D::get_singleton(), state.debug_navigation, state.debug_avoidance);
		apply_navigation_debug(NavigationServer3D::get_singleton(), state.debug_navigation, state.debug_avoidance);
		if (state.debug_canvas_item_redraw && RenderingServer::get_singleton()) {
			RenderingServer::get_singleton()->canvas_item_set_debug_redraw(true);
		}
		if (state.debug_mute_audio && AudioServer::get_singleton()) {
			AudioServer::get_singleton()->set_debug_mute(true);
		}
		const bool embed_subwindows = state.single_window || bool(GLOBAL_GET("display/window/subwindows/embed_subwindows")) || (ds && !ds->has_feature(DisplayServer::FEATURE_SUBWINDOWS));
		if (embed_subwindows && root_window(tree)) {
			root_window(tree)->set_embedding_subwindows(true);
		}

		// 14-16: script loaders and savers, autoloads, quit behaviour.
		ResourceLoader::register_script_loaders();
		ResourceSaver::register_script_savers();
		if (!scene_path.is_empty() && tree->get_root()) {
			load_autoloads(tree);
		}
		tree->set_auto_accept_quit(bool(GLOBAL_GET("application/config/auto_accept_quit")));
		tree->set_quit_on_go_back(bool(GLOBAL_GET("application/config/quit_on_go_back")));

		// 17-19: root window, title.
		configure_root_window(tree);
		if (ds) {
			const String name = GLOBAL_GET("application/config/name");
			ds->window_set_title(String(TranslationServer::get_singleton()->translate(name)) + " (DEBUG)", DisplayServer::MAIN_WINDOW_ID);
		}

		// 20-22: the main scene.
		if (!scene_path.is_empty()) {
			bool failed = false;
			const String local_path = local_scene_path(scene_path, failed);
			if (failed) {
				start_error("Condition \"da.is_null()\" is true. Returning: 1");
				return 1;
			}
			os->benchmark_begin_measure("Startup", "Load Game");
			Node *scene = instantiate_packed_scene(ResourceLoader::load(local_path));
			if (!scene) {
				start_error("Failed loading scene: " + local_path + ".");
				return 1;
			}
			tree->get_root()->add_child(scene);
			tree->set_current_scene(scene);
			if (ds && ds->has_feature(DisplayServer::FEATURE_ICON)) {
				const String icon_path = GLOBAL_GET("application/config/icon");
				if (!icon_path.is_empty()) {
					Ref<Image> icon;
					icon.instantiate();
					if (ImageLoader::load_image(icon_path, icon) == OK) {
						ds->set_icon(icon);
						icon_set = true;
					}
				}
			}
			os->benchmark_end_measure("Startup", "Load Game");
		}
	}
	if (!icon_set) {
		set_default_window_icon(ds);
	}

	// 24: the movie.
	if (state.movie_writer) {
		Vector2i size(int(GLOBAL_GET("display/window/size/viewport_width")), int(GLOBAL_GET("display/window/size/viewport_height")));
		if (String(GLOBAL_GET("display/window/stretch/mode")) != "viewport") {
			const int width = int(ProjectSettings::get_singleton()->get_setting("display/window/size/window_width_override", 0));
			const int height = int(ProjectSettings::get_singleton()->get_setting("display/window/size/window_height_override", 0));
			if (width > 0) {
				size.x = width;
			}
			if (height > 0) {
				size.y = height;
			}
		}
		state.movie_writer->begin(size, uint32_t(state.fixed_fps), Engine::get_singleton()->get_write_movie_path());
	}

	// 25-27.
	if (VXExtensionManager *extensions = VXExtensionManager::get_singleton()) {
		extensions->run_startup_callbacks();
	}
	if (minimum_splash_msec != 0 && os->get_ticks_usec() < minimum_splash_msec * 1000) {
		os->delay_usec(uint32_t(minimum_splash_msec * 1000 - os->get_ticks_usec()));
	}
	os->benchmark_end_measure("Startup", "Main::Start");
	os->benchmark_dump();
	return 0;
}

void Main::cleanup(bool p_force) {
	MainStartupState &state = main_startup_state();
	OS *os = OS::get_singleton();
	os->benchmark_begin_measure("Shutdown", "Main::Cleanup");
	if (!p_force && !state.start_success) {
		_err_print_error("cleanup", MAIN_FILE, __LINE__, "Condition \"!_start_success\" is true.");
		return;
	}

	if (state.input) {
		state.input->clear_parsed_event_set();
	}
	if (VXExtensionManager *extensions = VXExtensionManager::get_singleton()) {
		extensions->run_shutdown_callbacks();
	}
	cleanup_text_servers(state.text_server_manager);
	if (state.movie_writer) {
		state.movie_writer->end_recording();
	}
	ResourceLoader::clear_load_tasks();
	ResourceLoader::unregister_script_loaders();
	ResourceSaver::unregister_script_savers();
	IndexedPropertyHelper::clear_base_helpers();

	// A clean exit leaves no recovery-mode lock behind.
	if (os->get_exit_code() == 0) {
		os->remove_lock_file();
	}

	if (state.message_queue) {
		state.message_queue->flush();
	}
	os->delete_main_loop();
	os->set_cmdline(nullptr, List<String>(), List<String>());
	ResourceLoader::drop_translation_remaps();
	ScriptRegistry::finish_all_languages();

	if (state.rendering_server) {
		state.rendering_server->sync();
		state.rendering_server->global_shader_parameters_clear();
	}
	if (state.xr_server) {
		state.xr_server->set_primary_interface(Ref<XRInterface>());
	}
	ImageLoader::cleanup();

	if (VXExtensionManager *extensions = VXExtensionManager::get_singleton()) {
		extensions->deinitialize_extensions(VXExtension::INITIALIZATION_LEVEL_SCENE);
	}
	uninitialize_modules(MODULE_INITIALIZATION_LEVEL_SCENE);
	unregister_platform_apis();
	unregister_scene_types_and_theme_db();

	NavigationServer2DManager::finalize_server();
	NavigationServer2DManager::finalize_server_manager();
	NavigationServer3DManager::finalize_server();
	NavigationServer3DManager::finalize_server_manager();
	finalize_physics();
	if (VXExtensionManager *extensions = VXExtensionManager::get_singleton()) {
		extensions->deinitialize_extensions(VXExtension::INITIALIZATION_LEVEL_SERVERS);
	}
	uninitialize_modules(MODULE_INITIALIZATION_LEVEL_SERVERS);
	unregister_server_types();
	EngineDebugger::shutdown();

	main_delete(state.xr_server);
	if (state.audio_server) {
		state.audio_server->finish();
		memdelete(state.audio_server);
		state.audio_server = nullptr;
	}
	if (state.camera_server) {
		memdelete(state.camera_server);
		state.camera_server = nullptr;
	}
	os->finalize();
	if (state.rendering_server) {
		state.rendering_server->finish();
		memdelete(state.rendering_server);
		state.rendering_server = nullptr;
	}
	main_delete(state.display_server);

	main_delete(state.input);
	if (state.packed_data) {
		memdelete(state.packed_data);
		state.packed_data = nullptr;
		state.zip_archive = nullptr;
	}
	main_delete(state.performance);
	main_delete(state.input_map);
	main_delete(state.translation_server);
	main_delete(state.text_server_manager);
	main_delete(state.physics_server_3d_manager);
	main_delete(state.physics_server_2d_manager);
	main_delete(state.project_settings);

	if (os->is_restart_on_exit_set()) {
		const List<String> restart_args = os->get_restart_on_exit_arguments();
		os->create_instance(restart_args);
		os->set_restart_on_exit(false, List<String>());
	}

	if (state.message_queue) {
		state.message_queue->flush();
		memdelete(state.message_queue);
		state.message_queue = nullptr;
	}
	main_close_log_file();
	unregister_core_driver_types();
	unregister_core_extensions();
	uninitialize_modules(MODULE_INITIALIZATION_LEVEL_CORE);
	main_delete(state.engine);
	unregister_core_types();

	os->benchmark_end_measure("Shutdown", "Main::Cleanup");
	os->benchmark_dump();
	os->finalize_core();
}
