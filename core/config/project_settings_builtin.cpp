// The built-in settings the store's constructor defines, in listing order.

#include "core/config/project_settings.h"

#include "core/input/input_map.h"
#include "core/math/vector2i.h"

namespace {

enum : uint8_t {
	BASIC = 1,
	RESTART = 2,
	INTERNAL = 4,
};

// A definition without property information.
void def(const char *p_name, const Variant &p_default, uint8_t p_flags = 0) {
	_GLOBAL_DEF(String(p_name), p_default, p_flags & RESTART, false, p_flags & BASIC, p_flags & INTERNAL);
}

// A definition with property information of the default's type.
void def_hint(const char *p_name, const Variant &p_default, PropertyHint p_hint, const char *p_hint_string, uint8_t p_flags = 0) {
	_GLOBAL_DEF(PropertyInfo(p_default.get_type(), String(p_name), p_hint, String(p_hint_string)), p_default, p_flags & RESTART, false, p_flags & BASIC, p_flags & INTERNAL);
}

} // namespace

void ProjectSettings::_add_builtin_input_map() {
	// The built-in input actions come from the input map, which start-up
	// creates before the store; without one there are none to define.
	InputMap *map = InputMap::get_singleton();
	if (!map) {
		return;
	}
	const HashMap<String, List<Ref<InputEvent>>> &builtins = map->get_builtin_actions();
	for (const KeyValuePair<String, List<Ref<InputEvent>>> &E : builtins) {
		Array events;
		for (const List<Ref<InputEvent>>::Element *I = E.value.front(); I; I = I->next()) {
			events.push_back(Variant(I->get().ptr()));
		}
		Dictionary action;
		action["deadzone"] = Variant(0.5f);
		action["events"] = events;
		const String name = "input/" + E.key;
		GLOBAL_DEF(name, action);
		input_presets.push_back(name);
	}
}

void ProjectSettings::_define_builtin_settings() {
	def("application/config/name", "", BASIC);
	def_hint("application/config/name_localized", Dictionary(), PROPERTY_HINT_LOCALIZABLE_STRING, "");
	def_hint("application/config/description", "", PROPERTY_HINT_MULTILINE_TEXT, "", BASIC);
	def("application/config/version", "", BASIC);
	def_hint("application/config/tags", PackedStringArray(), PROPERTY_HINT_NONE, "", INTERNAL);
	def_hint("application/run/main_scene", "", PROPERTY_HINT_FILE, "*.tscn,*.scn,*.res", BASIC);
	def("application/run/disable_stdout", false);
	def("application/run/disable_stderr", false);
	def("application/run/print_header", true);
	def("application/run/enable_alt_space_menu", false);
	def("application/config/use_hidden_project_data_directory", true, RESTART);
	def("application/config/use_custom_user_dir", false);
	def("application/config/custom_user_dir_name", "");
	def("application/config/project_settings_override", "");
	def("application/config/disable_project_settings_override", false);
	def("application/run/main_loop_type", "SceneTree");
	def("application/config/auto_accept_quit", true);
	def("application/config/quit_on_go_back", true);

	def_hint("accessibility/general/accessibility_support", 0, PROPERTY_HINT_ENUM, "Auto (When Screen Reader is Running),Always Active,Disabled", BASIC);
	def_hint("accessibility/general/updates_per_second", 60, PROPERTY_HINT_RANGE, "1,100,1", BASIC);

	def_hint("display/window/size/viewport_width", 1152, PROPERTY_HINT_RANGE, "1,7680,1,or_greater", BASIC);
	def_hint("display/window/size/viewport_height", 648, PROPERTY_HINT_RANGE, "1,4320,1,or_greater", BASIC);
	def_hint("display/window/size/mode", 0, PROPERTY_HINT_ENUM, "Windowed,Minimized,Maximized,Fullscreen,Exclusive Fullscreen", BASIC);
	def_hint("display/window/size/initial_position_type", 1, PROPERTY_HINT_ENUM, "Absolute:0,Center of Primary Screen:1,Center of Other Screen:3,Center of Screen With Mouse Pointer:4,Center of Screen With Keyboard Focus:5", BASIC);
	def_hint("display/window/size/initial_position", Vector2i(), PROPERTY_HINT_NONE, "", BASIC);
	def_hint("display/window/size/initial_screen", 0, PROPERTY_HINT_RANGE, "0,64,1,or_greater", BASIC);
	def("display/window/size/resizable", true, BASIC);
	def("display/window/size/borderless", false, BASIC);
	def("display/window/size/always_on_top", false);
	def("display/window/size/transparent", false);
	def("display/window/size/extend_to_title", false);
	def("display/window/size/no_focus", false);
	def("display/window/size/sharp_corners", false);
	def("display/window/size/minimize_disabled", false);
	def("display/window/size/maximize_disabled", false);
	def_hint("display/window/size/window_width_override", 0, PROPERTY_HINT_RANGE, "0,7680,1,or_greater");
	def_hint("display/window/size/window_height_override", 0, PROPERTY_HINT_RANGE, "0,4320,1,or_greater");
	def("display/window/energy_saving/keep_screen_on", true);

	def("animation/warnings/check_invalid_track_paths", true);
	def("animation/warnings/check_angle_interpolation_type_conflicting", true);
	def("animation/compatibility/default_parent_skeleton_in_mesh_instance_3d", false, RESTART);

	def_hint("audio/buses/default_bus_layout", "res://default_bus_layout.tres", PROPERTY_HINT_FILE, "*.tres", BASIC);
	def_hint("audio/general/default_playback_type", 0, PROPERTY_HINT_ENUM, "Stream,Sample");
	def_hint("audio/general/default_playback_type.web", 1, PROPERTY_HINT_ENUM, "Stream,Sample");
	def("audio/general/text_to_speech", false, RESTART);
	def_hint("audio/general/2d_panning_strength", 0.5, PROPERTY_HINT_RANGE, "0,2,0.01", RESTART);
	def_hint("audio/general/3d_panning_strength", 0.5, PROPERTY_HINT_RANGE, "0,2,0.01", RESTART);
	def_hint("audio/general/ios/session_category", 0, PROPERTY_HINT_ENUM, "Ambient,Multi Route,Play and Record,Playback,Record,Solo Ambient");
	def("audio/general/ios/mix_with_others", false);

	_add_builtin_input_map();

	// Described here, defined by the subsystems that read them.
	custom_property_info["display/window/handheld/orientation"] = PropertyInfo(Variant::INT, "display/window/handheld/orientation", PROPERTY_HINT_ENUM, "Landscape,Portrait,Reverse Landscape,Reverse Portrait,Sensor Landscape,Sensor Portrait,Sensor");
	def("display/window/subwindows/embed_subwindows", true);
	custom_property_info["display/window/vsync/vsync_mode"] = PropertyInfo(Variant::INT, "display/window/vsync/vsync_mode", PROPERTY_HINT_ENUM, "Disabled,Enabled,Adaptive,Mailbox");
	def("display/window/frame_pacing/android/enable_frame_pacing", true);
	def_hint("display/window/frame_pacing/android/swappy_mode", 2, PROPERTY_HINT_ENUM, "pipeline_forced_on,auto_fps_pipeline_forced_on,auto_fps_auto_pipeline");
	custom_property_info["rendering/driver/threads/thread_model"] = PropertyInfo(Variant::INT, "rendering/driver/threads/thread_model", PROPERTY_HINT_ENUM, "Unsafe (deprecated),Safe,Separate");
	def("physics/2d/run_on_separate_thread", false);
	def("physics/3d/run_on_separate_thread", false);

	def_hint("display/window/stretch/mode", "disabled", PROPERTY_HINT_ENUM, "disabled,canvas_items,viewport", BASIC);
	def_hint("display/window/stretch/aspect", "keep", PROPERTY_HINT_ENUM, "ignore,keep,keep_width,keep_height,expand", BASIC);
	def_hint("display/window/stretch/scale", 1.0, PROPERTY_HINT_RANGE, "0.5,8.0,0.01", BASIC);
	def_hint("display/window/stretch/scale_mode", "fractional", PROPERTY_HINT_ENUM, "fractional,integer", BASIC);

	def_hint("debug/settings/profiler/max_functions", 16384, PROPERTY_HINT_RANGE, "128,65535,1");
	def_hint("debug/settings/profiler/max_timestamp_query_elements", 256, PROPERTY_HINT_RANGE, "256,65535,1", RESTART);

	def_hint("compression/formats/zstd/long_distance_matching", false, PROPERTY_HINT_NONE, "");
	def_hint("compression/formats/zstd/compression_level", 3, PROPERTY_HINT_RANGE, "1,22,1");
	def_hint("compression/formats/zstd/window_log_size", 27, PROPERTY_HINT_RANGE, "10,30,1");
	def_hint("compression/formats/zlib/compression_level", -1, PROPERTY_HINT_RANGE, "-1,9,1");
	def_hint("compression/formats/gzip/compression_level", -1, PROPERTY_HINT_RANGE, "-1,9,1");

	def("debug/settings/crash_handler/message", "Please include this when reporting the bug to the project developer.");
	def("debug/settings/crash_handler/message.editor", "Please include this when reporting the bug on: https://orvex-engine.org/issues");

	def_hint("rendering/occlusion_culling/bvh_build_quality", 2, PROPERTY_HINT_ENUM, "Low,Medium,High", RESTART);
	def("rendering/occlusion_culling/jitter_projection", true, RESTART);

	def("internationalization/rendering/force_right_to_left_layout_direction", false, RESTART);
	def_hint("internationalization/rendering/root_node_layout_direction", 0, PROPERTY_HINT_ENUM, "Based on Application Locale,Left-to-Right,Right-to-Left,Based on System Locale", BASIC);
	def("internationalization/rendering/root_node_auto_translate", true, BASIC);

	def_hint("gui/timers/incremental_search_max_interval_msec", 2000, PROPERTY_HINT_RANGE, "0,10000,1,or_greater");
	def_hint("gui/timers/tooltip_delay_sec", 0.5, PROPERTY_HINT_RANGE, "0,5,0.01,or_greater");
	def("gui/common/drag_threshold", 10);
	def("gui/common/snap_controls_to_pixels", true, BASIC);
	def_hint("gui/common/show_focus_state_on_pointer_event", 1, PROPERTY_HINT_ENUM, "Never,Control Supports Keyboard Input,Always");
	def("gui/fonts/dynamic_fonts/use_oversampling", true, BASIC);

	def_hint("rendering/rendering_device/vsync/frame_queue_size", 2, PROPERTY_HINT_RANGE, "2,3,1", RESTART);
	def_hint("rendering/rendering_device/vsync/swapchain_image_count", 3, PROPERTY_HINT_RANGE, "2,4,1", RESTART);
	def_hint("rendering/rendering_device/staging_buffer/block_size_kb", 256, PROPERTY_HINT_RANGE, "4,2048,1,or_greater");
	def_hint("rendering/rendering_device/staging_buffer/max_size_mb", 128, PROPERTY_HINT_RANGE, "1,1024,1,or_greater");
	def_hint("rendering/rendering_device/staging_buffer/texture_upload_region_size_px", 64, PROPERTY_HINT_RANGE, "1,256,1,or_greater");
	def_hint("rendering/rendering_device/staging_buffer/texture_download_region_size_px", 64, PROPERTY_HINT_RANGE, "1,256,1,or_greater");
	def_hint("rendering/rendering_device/pipeline_cache/enable", true, PROPERTY_HINT_NONE, "", RESTART);
	def_hint("rendering/rendering_device/pipeline_cache/save_chunk_size_mb", 3.0, PROPERTY_HINT_RANGE, "0.000001,64.0,0.001,or_greater");
	def_hint("rendering/rendering_device/vulkan/max_descriptors_per_pool", 64, PROPERTY_HINT_RANGE, "1,256,1,or_greater");
	def("rendering/rendering_device/d3d12/max_resource_descriptors", 65536, RESTART);
	custom_property_info["rendering/rendering_device/d3d12/max_resource_descriptors"] = PropertyInfo(Variant::INT, "rendering/rendering_device/d3d12/max_resource_descriptors", PROPERTY_HINT_RANGE, "512,1000000");
	def("rendering/rendering_device/d3d12/max_sampler_descriptors", 1024, RESTART);
	custom_property_info["rendering/rendering_device/d3d12/max_sampler_descriptors"] = PropertyInfo(Variant::INT, "rendering/rendering_device/d3d12/max_sampler_descriptors", PROPERTY_HINT_RANGE, "256,2048");
	def_hint("rendering/rendering_device/d3d12/agility_sdk_version", 618, PROPERTY_HINT_RANGE, "0,10000,1,or_greater,hide_control", RESTART);

	def_hint("rendering/textures/canvas_textures/default_texture_filter", 1, PROPERTY_HINT_ENUM, "Nearest,Linear,Linear Mipmap,Nearest Mipmap", BASIC);
	def_hint("rendering/textures/canvas_textures/default_texture_repeat", 0, PROPERTY_HINT_ENUM, "Disable,Enable,Mirror", BASIC);

	def("collada/use_ambient", false);

	def("input_devices/pointing/android/enable_long_press_as_right_click", false, BASIC);
	def("input_devices/pointing/android/enable_pan_and_scale_gestures", false, BASIC);
	def_hint("input_devices/pointing/android/rotary_input_scroll_axis", 1, PROPERTY_HINT_ENUM, "Horizontal,Vertical", BASIC);
	def("input_devices/pointing/android/override_volume_buttons", false);
	def("input_devices/pointing/android/disable_scroll_deadzone", false, BASIC);

	def("application/config/features", PackedStringArray(), INTERNAL);
	def("internationalization/locale/translation_remaps", PackedStringArray(), INTERNAL);
	def("internationalization/locale/translations", PackedStringArray(), INTERNAL);
	def("internationalization/locale/translations_pot_files", PackedStringArray(), INTERNAL);
	def("internationalization/locale/translation_add_builtin_strings_to_pot", false, INTERNAL);

	def("navigation/world/map_use_async_iterations", true);
	def("navigation/world/region_use_async_iterations", true);
	def("navigation/avoidance/thread_model/avoidance_use_multiple_threads", true);
	def("navigation/avoidance/thread_model/avoidance_use_high_priority_threads", true);
	def("navigation/pathfinding/max_threads", 4);
	def("navigation/baking/use_crash_prevention_checks", true);
	def("navigation/baking/thread_model/baking_use_multiple_threads", true);
	def("navigation/baking/thread_model/baking_use_high_priority_threads", true);
	def("navigation/2d/warnings/navmesh_edge_merge_errors", true);
	def("navigation/2d/warnings/navmesh_cell_size_mismatch", true);
	def("navigation/3d/warnings/navmesh_edge_merge_errors", true);
	def("navigation/3d/warnings/navmesh_cell_size_mismatch", true);

	add_hidden_prefix("input/");
}
