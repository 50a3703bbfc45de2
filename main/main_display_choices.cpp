// The display, rendering, window, audio and XR choices of the first setup
// phase: their settings are registered, the rendering method and driver
// asked for on the command line are validated, and the command line and the
// project settings become the driver names, window requests and audio choice
// of the start-up state. Command-line choices win where both exist.
#include "main/main.h"
#include "main/main_startup_state.h"

#include "core/config/engine.h"
#include "core/config/project_settings.h"
#include "core/os/os.h"
#include "servers/audio/audio_driver.h"
#include "servers/audio/audio_driver_dummy.h"
#include "servers/display/display_server.h"

namespace {

struct DeviceEntry {
	const char *vendor;
	const char *name;
};

// Devices on which the compatibility renderer prefers its ANGLE driver.
constexpr DeviceEntry FORCE_ANGLE_DEVICES[] = {
	{ "ATI", "Radeon 9" },
	{ "ATI", "Radeon X" },
	{ "ATI", "Radeon HD 2" },
	{ "ATI", "Radeon HD 3" },
	{ "ATI", "Radeon HD 4" },
	{ "ATI", "Radeon HD 5" },
	{ "ATI", "Radeon HD 6" },
	{ "ATI", "Radeon HD 7" },
	{ "ATI", "Radeon HD 8" },
	{ "ATI", "Radeon(TM) R2 Graphics" },
	{ "ATI", "Radeon(TM) R3 Graphics" },
	{ "ATI", "Radeon(TM) R4 Graphics" },
	{ "ATI", "Radeon(TM) R5 Graphics" },
	{ "ATI", "Radeon(TM) R6 Graphics" },
	{ "ATI", "Radeon(TM) R7 Graphics" },
	{ "AMD", "Radeon(TM) R7 Graphics" },
	{ "AMD", "Radeon(TM) R8 Graphics" },
	{ "ATI", "Radeon R5 Graphics" },
	{ "ATI", "Radeon R6 Graphics" },
	{ "ATI", "Radeon R7 Graphics" },
	{ "AMD", "Radeon R7 Graphics" },
	{ "AMD", "Radeon R8 Graphics" },
	{ "ATI", "Radeon R5 2" },
	{ "ATI", "Radeon R7 2" },
	{ "ATI", "Radeon R9 2" },
	{ "ATI", "Radeon R5 M2" },
	{ "ATI", "Radeon R7 M2" },
	{ "ATI", "Radeon R9 M2" },
	{ "ATI", "Radeon (TM) R9 Fury" },
	{ "ATI", "Radeon (TM) R5 3" },
	{ "AMD", "Radeon (TM) R5 3" },
	{ "ATI", "Radeon (TM) R7 3" },
	{ "AMD", "Radeon (TM) R7 3" },
	{ "ATI", "Radeon (TM) R9 3" },
	{ "AMD", "Radeon (TM) R9 3" },
	{ "ATI", "Radeon (TM) R5 M3" },
	{ "AMD", "Radeon (TM) R5 M3" },
	{ "ATI", "Radeon (TM) R7 M3" },
	{ "AMD", "Radeon (TM) R7 M3" },
	{ "ATI", "Radeon (TM) R9 M3" },
	{ "AMD", "Radeon (TM) R9 M3" },
	{ "Intel", "Intel(R) HD Graphics" },
	{ "Intel", "Intel HD Graphics" },
	{ "Intel", "Intel(R) Vallyview Graphics" },
	{ "Intel", "Intel(R) Iris(TM) Graphics 5100" },
	{ "Intel", "Intel(R) Iris(TM) Pro Graphics 5200" },
	{ "Intel", "Intel(R) Iris(TM) Graphics 6100" },
	{ "Intel", "Intel(R) Iris(TM) Pro Graphics 6200" },
	{ "Intel", "Intel(R) Iris(TM) Pro Graphics P6300" },
	{ "Intel", "Intel(R) Iris Graphics 540" },
	{ "Intel", "Intel(R) Iris Plus Graphics 640" },
	{ "Intel", "Intel(R) Iris Plus Graphics 650" },
	{ "Intel", "Intel(R) Iris Pro Graphics 580" },
	{ "Intel", "Intel(R) Iris Pro Graphics P580" },
};

const char *const RENDERING_METHODS[] = { "forward_plus", "mobile", "gl_compatibility", "dummy" };

Vector<String> method_drivers(const String &p_method) {
	Vector<String> drivers;
	if (p_method == "forward_plus" || p_method == "mobile") {
		drivers.push_back("vulkan");
		drivers.push_back("d3d12");
	} else if (p_method == "gl_compatibility") {
		drivers.push_back("opengl3");
		drivers.push_back("opengl3_angle");
		drivers.push_back("opengl3_es");
	} else if (p_method == "dummy") {
		drivers.push_back("dummy");
	}
	return drivers;
}

void register_rendering_device_settings() {
	_GLOBAL_DEF("rendering/rendering_device/driver", "vulkan", true, false, false);
	_GLOBAL_DEF(PropertyInfo(Variant::STRING, "rendering/rendering_device/driver.windows", PROPERTY_HINT_ENUM, "vulkan,d3d12"), "vulkan", true, false, false);
	_GLOBAL_DEF(PropertyInfo(Variant::STRING, "rendering/rendering_device/driver.linuxbsd", PROPERTY_HINT_ENUM, "vulkan"), "vulkan", true, false, false);
	_GLOBAL_DEF(PropertyInfo(Variant::STRING, "rendering/rendering_device/driver.android", PROPERTY_HINT_ENUM, "vulkan"), "vulkan", true, false, false);
	_GLOBAL_DEF(PropertyInfo(Variant::STRING, "rendering/rendering_device/driver.ios", PROPERTY_HINT_ENUM, "metal,vulkan"), "metal", true, false, false);
	_GLOBAL_DEF(PropertyInfo(Variant::STRING, "rendering/rendering_device/driver.visionos", PROPERTY_HINT_ENUM, "metal"), "metal", true, false, false);
	_GLOBAL_DEF(PropertyInfo(Variant::STRING, "rendering/rendering_device/driver.macos", PROPERTY_HINT_ENUM, "metal,vulkan"), "metal", true, false, false);
	_GLOBAL_DEF("rendering/rendering_device/fallback_to_vulkan", true, true, false, false);
	_GLOBAL_DEF("rendering/rendering_device/fallback_to_d3d12", true, true, false, false);
	_GLOBAL_DEF("rendering/rendering_device/fallback_to_opengl3", true, true, false, false);
	_GLOBAL_DEF("rendering/gl_compatibility/driver", "opengl3", true, false, false);
	_GLOBAL_DEF(PropertyInfo(Variant::STRING, "rendering/gl_compatibility/driver.windows", PROPERTY_HINT_ENUM, "opengl3,opengl3_angle"), "opengl3", true, false, false);
	_GLOBAL_DEF(PropertyInfo(Variant::STRING, "rendering/gl_compatibility/driver.linuxbsd", PROPERTY_HINT_ENUM, "opengl3,opengl3_es"), "opengl3", true, false, false);
	_GLOBAL_DEF(PropertyInfo(Variant::STRING, "rendering/gl_compatibility/driver.web", PROPERTY_HINT_ENUM, "opengl3"), "opengl3", true, false, false);
	_GLOBAL_DEF(PropertyInfo(Variant::STRING, "rendering/gl_compatibility/driver.android", PROPERTY_HINT_ENUM, "opengl3"), "opengl3", true, false, false);
	_GLOBAL_DEF(PropertyInfo(Variant::STRING, "rendering/gl_compatibility/driver.ios", PROPERTY_HINT_ENUM, "opengl3"), "opengl3", true, false, false);
	_GLOBAL_DEF(PropertyInfo(Variant::STRING, "rendering/gl_compatibility/driver.macos", PROPERTY_HINT_ENUM, "opengl3,opengl3_angle"), "opengl3", true, false, false);
	_GLOBAL_DEF("rendering/gl_compatibility/nvidia_disable_threaded_optimization", true, true, false, false);
	_GLOBAL_DEF("rendering/gl_compatibility/fallback_to_angle", true, true, false, false);
	_GLOBAL_DEF("rendering/gl_compatibility/fallback_to_native", true, true, false, false);
	_GLOBAL_DEF("rendering/gl_compatibility/fallback_to_gles", true, true, false, false);
	Array devices;
	for (const DeviceEntry &entry : FORCE_ANGLE_DEVICES) {
		Dictionary device;
		device["vendor"] = entry.vendor;
		device["name"] = entry.name;
		devices.push_back(device);
	}
	const String array_hint = String::num_int64(Variant::DICTIONARY) + "/" + String::num_int64(PROPERTY_HINT_NONE) + ":";
	_GLOBAL_DEF(PropertyInfo(Variant::ARRAY, "rendering/gl_compatibility/force_angle_on_devices", PROPERTY_HINT_ARRAY_TYPE, array_hint), devices, true, true);
}

void register_display_server_settings() {
	_GLOBAL_DEF("display/display_server/driver", "default", false, true, false);
	_GLOBAL_DEF(PropertyInfo(Variant::STRING, "display/display_server/driver.windows", PROPERTY_HINT_ENUM, "default,windows,headless"), "default", false, true, false);
	_GLOBAL_DEF(PropertyInfo(Variant::STRING, "display/display_server/driver.linuxbsd", PROPERTY_HINT_ENUM, "default,x11,wayland,headless"), "default", false, true, false);
	_GLOBAL_DEF(PropertyInfo(Variant::STRING, "display/display_server/driver.android", PROPERTY_HINT_ENUM, "default,android,headless"), "default", false, true, false);
	_GLOBAL_DEF(PropertyInfo(Variant::STRING, "display/display_server/driver.ios", PROPERTY_HINT_ENUM, "default,iOS,headless"), "default", false, true, false);
	_GLOBAL_DEF(PropertyInfo(Variant::STRING, "display/display_server/driver.visionos", PROPERTY_HINT_ENUM, "default,visionOS,headless"), "default", false, true, false);
	_GLOBAL_DEF(PropertyInfo(Variant::STRING, "display/display_server/driver.macos", PROPERTY_HINT_ENUM, "default,macos,headless"), "default", false, true, false);
}

void register_xr_settings() {
	_GLOBAL_DEF("display/window/ios/allow_high_refresh_rate", true);
	_GLOBAL_DEF("display/window/ios/hide_home_indicator", true);
	_GLOBAL_DEF("display/window/ios/hide_status_bar", true);
	_GLOBAL_DEF("display/window/ios/suppress_ui_gesture", true);
	_GLOBAL_DEF("xr/openxr/enabled", false, true, false, true);
	_GLOBAL_DEF(PropertyInfo(Variant::STRING, "xr/openxr/target_api_version"), "", false, false, false);
	_GLOBAL_DEF(PropertyInfo(Variant::STRING, "xr/openxr/default_action_map", PROPERTY_HINT_FILE, "*.tres"), "res://openxr_action_map.tres", false, false, true);
	_GLOBAL_DEF(PropertyInfo(Variant::INT, "xr/openxr/form_factor", PROPERTY_HINT_ENUM, "Head Mounted,Handheld"), "0", false, false, true);
	_GLOBAL_DEF(PropertyInfo(Variant::INT, "xr/openxr/view_configuration", PROPERTY_HINT_ENUM, "Mono,Stereo"), "1", false, false, true);
	_GLOBAL_DEF(PropertyInfo(Variant::INT, "xr/openxr/reference_space", PROPERTY_HINT_ENUM, "Local,Stage,Local Floor"), "1", false, false, true);
	_GLOBAL_DEF(PropertyInfo(Variant::INT, "xr/openxr/environment_blend_mode", PROPERTY_HINT_ENUM, "Opaque,Additive,Alpha"), "0", false, false, true);
	_GLOBAL_DEF(PropertyInfo(Variant::INT, "xr/openxr/foveation_level", PROPERTY_HINT_ENUM, "Off,Low,Medium,High"), "0", false, false, true);
	_GLOBAL_DEF("xr/openxr/foveation_dynamic", false, false, false, true);
	_GLOBAL_DEF("xr/openxr/submit_depth_buffer", false, false, false, true);
	_GLOBAL_DEF("xr/openxr/startup_alert", true, false, false, true);
	_GLOBAL_DEF(PropertyInfo(Variant::INT, "xr/openxr/extensions/debug_utils", PROPERTY_HINT_ENUM, "Disabled,Error,Warning,Info,Verbose"), "0", false, false, true);
	_GLOBAL_DEF(PropertyInfo(Variant::INT, "xr/openxr/extensions/debug_message_types", PROPERTY_HINT_FLAGS, "General,Validation,Performance,Conformance"), "15", false, false, true);
	_GLOBAL_DEF("xr/openxr/extensions/frame_synthesis", false, false, false, true);
	_GLOBAL_DEF("xr/openxr/extensions/hand_tracking", false, false, false, true);
	_GLOBAL_DEF("xr/openxr/extensions/hand_tracking_unobstructed_data_source", false, false, false, true);
	_GLOBAL_DEF("xr/openxr/extensions/hand_tracking_controller_data_source", false, false, false, true);
	_GLOBAL_DEF("xr/openxr/extensions/hand_interaction_profile", false, true, false, true);
	_GLOBAL_DEF("xr/openxr/extensions/spatial_entity/enabled", false, false, false, true);
	_GLOBAL_DEF("xr/openxr/extensions/spatial_entity/enable_spatial_anchors", false, false, false, true);
	_GLOBAL_DEF("xr/openxr/extensions/spatial_entity/enable_persistent_anchors", false, false, false, true);
	_GLOBAL_DEF("xr/openxr/extensions/spatial_entity/enable_builtin_anchor_detection", false, false, false, true);
	_GLOBAL_DEF("xr/openxr/extensions/spatial_entity/enable_plane_tracking", false, false, false, true);
	_GLOBAL_DEF("xr/openxr/extensions/spatial_entity/enable_builtin_plane_detection", false, false, false, true);
	_GLOBAL_DEF("xr/openxr/extensions/spatial_entity/enable_marker_tracking", false, false, false, true);
	_GLOBAL_DEF("xr/openxr/extensions/spatial_entity/enable_builtin_marker_tracking", false, false, false, true);
	_GLOBAL_DEF(PropertyInfo(Variant::INT, "xr/openxr/extensions/spatial_entity/aruco_dict", PROPERTY_HINT_ENUM, "4x4 50 IDs,4x4 100 IDs,4x4 250 IDs,4x4 1000 IDs,5x5 50 IDs,5x5 100 IDs,5x5 250 IDs,5x5 1000 IDs,6x6 50 IDs,6x6 100 IDs,6x6 250 IDs,6x6 1000 IDs,7x7 50 IDs,7x7 100 IDs,7x7 250 IDs,7x7 1000 IDs"), "15", false, false, true);
	_GLOBAL_DEF(PropertyInfo(Variant::INT, "xr/openxr/extensions/spatial_entity/april_tag_dict", PROPERTY_HINT_ENUM, "4x4H5,5x5H9,6x6H10,6x6H11"), "3", false, false, true);
	_GLOBAL_DEF("xr/openxr/extensions/eye_gaze_interaction", false, true, false, true);
	_GLOBAL_DEF("xr/openxr/extensions/render_model", false, false, false, true);
	_GLOBAL_DEF("xr/openxr/binding_modifiers/analog_threshold", false, false, false, true);
	_GLOBAL_DEF("xr/openxr/binding_modifiers/dpad_binding", false, true, false, true);
}

// The OS layer keeps the rendering driver and method in use; the display
// server overwrites them when it falls back to another driver.
void os_store_rendering_choice(const String &p_driver, const String &p_method) {
	OS::get_singleton()->set_current_rendering_driver_name(p_driver);
	OS::get_singleton()->set_current_rendering_method(p_method);
}

} // namespace

Error Main::setup_display_choices(MainStartupState &p_state, MainScanLocals &p_locals) {
	ProjectSettings *settings = ProjectSettings::get_singleton();
	OS *os = OS::get_singleton();
	Engine *engine = Engine::get_singleton();

	// 1-3: driver settings, then the method and driver checks.
	register_rendering_device_settings();

	const String rendering_method_choices = String("forward_plus,mobile") + "," + "gl_compatibility";
	if (!p_state.rendering_method.is_empty()) {
		bool known = false;
		for (const char *method : RENDERING_METHODS) {
			known = known || p_state.rendering_method == method;
		}
		if (!known) {
			Vector<String> names = rendering_method_choices.split(",");
			names.push_back("dummy");
			main_print("Unknown rendering method '" + p_state.rendering_method + "', aborting.\nValid options are " + main_quoted_list(names) + ".\n");
			return ERR_INVALID_PARAMETER;
		}
	}

	if (!p_state.rendering_driver.is_empty()) {
		Vector<String> all_drivers;
		for (int i = 0; i < DisplayServer::get_create_function_count(); i++) {
			const Vector<String> drivers = DisplayServer::get_create_function_rendering_drivers(i);
			for (int k = 0; k < drivers.size(); k++) {
				if (!all_drivers.has(drivers[k])) {
					all_drivers.push_back(drivers[k]);
				}
			}
		}
		if (!all_drivers.has(p_state.rendering_driver)) {
			main_print("Unknown rendering driver '" + p_state.rendering_driver + "', aborting.\nValid options are " + main_quoted_list(all_drivers) + ".\n");
			return ERR_INVALID_PARAMETER;
		}
		if (p_state.rendering_method.is_empty()) {
			const String &driver = p_state.rendering_driver;
			if (driver == "dummy") {
				p_state.rendering_method = "dummy";
			} else if (driver == "opengl3" || driver == "opengl3_angle" || driver == "opengl3_es") {
				p_state.rendering_method = "gl_compatibility";
			} else {
				p_state.rendering_method = "forward_plus";
			}
		}
		const Vector<String> accepted = method_drivers(p_state.rendering_method);
		if (!accepted.has(p_state.rendering_driver)) {
			String message = "Invalid renderer/driver combination '" + p_state.rendering_method + "' and '" + p_state.rendering_driver + "', aborting. " + p_state.rendering_method + " only supports the following drivers ";
			for (int i = 0; i < accepted.size(); i++) {
				message += "'" + accepted[i] + "', ";
			}
			main_print(message + ".\n");
			return ERR_INVALID_PARAMETER;
		}
	}

	// 4-7: the method and driver from the project when not given.
	_GLOBAL_DEF(PropertyInfo(Variant::STRING, "rendering/renderer/rendering_method", PROPERTY_HINT_ENUM, rendering_method_choices), rendering_method_choices.get_slicec(',', 0), true, false, true);
	_GLOBAL_DEF("rendering/renderer/rendering_method.mobile", "mobile", true, false, true);
	_GLOBAL_DEF(PropertyInfo(Variant::STRING, "rendering/renderer/rendering_method.web", PROPERTY_HINT_ENUM, "gl_compatibility"), "gl_compatibility", true, false, true);
	if (p_state.rendering_method.is_empty()) {
		p_state.rendering_method = GLOBAL_GET("rendering/renderer/rendering_method");
	}
	if (p_state.rendering_driver.is_empty()) {
		if (p_state.rendering_method == "dummy") {
			p_state.rendering_driver = "dummy";
		} else if (p_state.rendering_method == "gl_compatibility") {
			p_state.rendering_driver = GLOBAL_GET("rendering/gl_compatibility/driver");
		} else {
			p_state.rendering_driver = GLOBAL_GET("rendering/rendering_device/driver");
		}
	}
	p_state.rendering_driver = p_state.rendering_driver.to_lower();
	os_store_rendering_choice(p_state.rendering_driver, p_state.rendering_method);

	// 8: window size.
	if (!p_state.resolution_forced) {
		p_state.window_size = Vector2i(int(GLOBAL_GET("display/window/size/viewport_width")), int(GLOBAL_GET("display/window/size/viewport_height")));
		if (settings->has_setting("display/window/size/window_width_override") && settings->has_setting("display/window/size/window_height_override")) {
			const int width = int(GLOBAL_GET("display/window/size/window_width_override"));
			const int height = int(GLOBAL_GET("display/window/size/window_height_override"));
			if (width > 0) {
				p_state.window_size.x = width;
			}
			if (height > 0) {
				p_state.window_size.y = height;
			}
		}
	}

	// 9: window flags, in the order the settings are read.
	struct FlagSetting {
		const char *name;
		bool when;
		DisplayServer::WindowFlags flag;
	};
	const FlagSetting flag_settings[] = {
		{ "display/window/size/resizable", false, DisplayServer::WINDOW_FLAG_RESIZE_DISABLED },
		{ "display/window/size/minimize_disabled", true, DisplayServer::WINDOW_FLAG_MINIMIZE_DISABLED },
		{ "display/window/size/maximize_disabled", true, DisplayServer::WINDOW_FLAG_MAXIMIZE_DISABLED },
		{ "display/window/size/borderless", true, DisplayServer::WINDOW_FLAG_BORDERLESS },
		{ "display/window/size/always_on_top", true, DisplayServer::WINDOW_FLAG_ALWAYS_ON_TOP },
		{ "display/window/size/transparent", true, DisplayServer::WINDOW_FLAG_TRANSPARENT },
		{ "display/window/size/extend_to_title", true, DisplayServer::WINDOW_FLAG_EXTEND_TO_TITLE },
		{ "display/window/size/no_focus", true, DisplayServer::WINDOW_FLAG_NO_FOCUS },
		{ "display/window/size/sharp_corners", true, DisplayServer::WINDOW_FLAG_SHARP_CORNERS },
	};
	for (const FlagSetting &flag : flag_settings) {
		if (bool(GLOBAL_GET(flag.name)) == flag.when) {
			p_state.window_flags |= 1u << flag.flag;
		}
	}

	// 10-11: window mode and initial placement.
	p_state.window_mode = int(GLOBAL_GET("display/window/size/mode"));
	const int position_type = int(GLOBAL_GET("display/window/size/initial_position_type"));
	auto set_screen = [&](int p_screen) {
		if (!p_state.has_initial_screen) {
			p_state.initial_screen = p_screen;
			p_state.has_initial_screen = true;
		}
	};
	switch (position_type) {
		case 0:
			if (!p_state.has_initial_position) {
				const Vector2i position = GLOBAL_GET("display/window/size/initial_position");
				p_state.initial_position = Vector2(position);
				p_state.has_initial_position = true;
			}
			break;
		case 1:
		case 2:
			set_screen(-2);
			break;
		case 3:
			set_screen(int(GLOBAL_GET("display/window/size/initial_screen")));
			break;
		case 4:
			set_screen(-4);
			break;
		case 5:
			set_screen(-3);
			break;
		default:
			break;
	}

	// 12-13: OS flags and the render thread.
	os->_allow_hidpi = bool(_GLOBAL_DEF("display/window/dpi/allow_hidpi", true));
	os->_allow_layered = bool(_GLOBAL_DEF("display/window/per_pixel_transparency/allowed", false, true));
	// Loading the shell environment does nothing on this platform.
	_GLOBAL_DEF("application/run/load_shell_environment", false);
	if (p_locals.render_thread_mode == -1) {
		p_state.separate_render_thread = int(_GLOBAL_DEF("rendering/driver/threads/thread_model", int64_t(1))) == 2;
	} else {
		p_state.separate_render_thread = p_locals.render_thread_mode == 1;
	}

	// 14-15: display server driver settings, the audio driver.
	register_display_server_settings();
	const String first_audio_driver = AudioDriverManager::get_driver_count() > 0 ? String(AudioDriverManager::get_driver(0)->get_name()) : String();
	_GLOBAL_DEF("audio/driver/driver", first_audio_driver, true, true);
	if (p_locals.audio_driver.is_empty()) {
		p_locals.audio_driver = GLOBAL_GET("audio/driver/driver");
	}
	for (int i = 0; i < AudioDriverManager::get_driver_count(); i++) {
		if (p_locals.audio_driver == AudioDriverManager::get_driver(i)->get_name()) {
			p_state.audio_driver_index = i;
			break;
		}
	}
	if (p_state.audio_driver_index < 0) {
		p_state.audio_driver_index = 0;
	}
	if (!engine->get_write_movie_path().is_empty() && AudioDriverManager::get_driver_count() > 0) {
		p_state.audio_driver_index = AudioDriverManager::get_driver_count() - 1;
		if (AudioDriverDummy *dummy = AudioDriverDummy::get_dummy_instance()) {
			dummy->set_use_threads(false);
		}
	}

	// 16-19: orientation, vsync, latency, frame delay.
	p_state.window_orientation = int(_GLOBAL_DEF("display/window/handheld/orientation", int64_t(0), false, false, true));
	p_state.vsync_mode = int(_GLOBAL_DEF("display/window/vsync/vsync_mode", int64_t(1), false, false, true));
	if (p_state.disable_vsync) {
		p_state.vsync_mode = 0;
	}
	_GLOBAL_DEF(PropertyInfo(Variant::INT, "audio/driver/output_latency", PROPERTY_HINT_RANGE, "1,100,1"), 15, true);
	_GLOBAL_DEF("audio/driver/output_latency.web", 50, true);
	engine->set_audio_output_latency(int(GLOBAL_GET("audio/driver/output_latency")));
	if (p_state.frame_delay == 0) {
		p_state.frame_delay = int(_GLOBAL_DEF(PropertyInfo(Variant::INT, "application/run/frame_delay_msec", PROPERTY_HINT_RANGE, "0,100,1,or_greater"), 0));
	}
	if (p_state.audio_output_latency >= 1) {
		engine->set_audio_output_latency(p_state.audio_output_latency);
	}

	// 20: settings registered for the XR runtime integration.
	register_xr_settings();
	return OK;
}
