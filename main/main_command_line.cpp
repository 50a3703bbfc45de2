// The command-line scan of the first setup phase: one left-to-right pass over
// the normalised arguments against a fixed chain of options. Recognised
// options land in the start-up state or are applied at once; everything else
// becomes a main argument, and what follows "--" or "++" a user argument.
// Messages go through the OS layer's ordinary output, before the quiet and
// disable-stdout choices exist, so they always appear.
#include "main/main.h"
#include "main/main_startup_state.h"

#include "core/config/engine.h"
#include "core/error_reporting/error_macros.h"
#include "core/os/os.h"
#include "core/string/print_string.h"
#include "core/string/string_name.h"
#include "servers/audio/audio_driver.h"
#include "servers/display/display_server.h"

namespace {

Vector<String> audio_driver_names() {
	Vector<String> names;
	for (int i = 0; i < AudioDriverManager::get_driver_count(); i++) {
		names.push_back(AudioDriverManager::get_driver(i)->get_name());
	}
	return names;
}

Vector<String> display_driver_names() {
	Vector<String> names;
	for (int i = 0; i < DisplayServer::get_create_function_count(); i++) {
		names.push_back(DisplayServer::get_create_function_name(i));
	}
	return names;
}

// The XR server's global mode (0 default, 1 off, 2 on) is set here, at once,
// once the XR server exists; until then the value is only validated.
void apply_xr_mode(int /*p_mode*/) {
}

void report_path_override_refused(const char *p_what) {
	_err_print_error("setup", "main/main", __LINE__,
			String(p_what) + " was specified on the command line, but this Orvex binary was compiled without support for path overrides. Aborting.\n"
							 "To be able to use it, use the `disable_path_overrides=no` SCons option when compiling Orvex.\n");
}

} // namespace

MainScanResult Main::scan_command_line(const List<String> &p_args, MainStartupState &p_state, MainScanLocals &r_locals) {
	Vector<String> args;
	for (const List<String>::Element *e = p_args.front(); e; e = e->next()) {
		args.push_back(e->get().strip_edges().replace("%20", " "));
	}

	Engine *engine = Engine::get_singleton();
	OS *os = OS::get_singleton();
	bool separator_seen = false;

	for (int i = 0; i < args.size(); i++) {
		const String &arg = args[i];
		if (separator_seen) {
			r_locals.user_arguments.push_back(arg);
			continue;
		}
		const bool has_next = i + 1 < args.size();
		// Takes the next element as this option's value whatever it looks
		// like; prints p_missing and fails when there is none.
		String value;
		auto take_value = [&](const char *p_missing) -> bool {
			if (!has_next) {
				main_print(p_missing);
				return false;
			}
			value = args[i + 1];
			i++;
			return true;
		};

		if (arg == "-h" || arg == "--help" || arg == "/?") {
			p_state.help_requested = true;
			return MainScanResult::HELP;
		} else if (arg == "--version") {
			print_line(Main::version_text());
			return MainScanResult::HELP;
		} else if (arg == "-v" || arg == "--verbose") {
			os->set_verbose_stdout(true);
		} else if (arg == "-q" || arg == "--quiet") {
			r_locals.quiet_output = true;
		} else if (arg == "--no-header") {
			engine->set_print_header(false);
		} else if (arg == "--audio-driver") {
			if (!take_value("Missing audio driver argument, aborting.\n")) {
				return MainScanResult::REJECTED;
			}
			r_locals.audio_driver = value;
			const Vector<String> names = audio_driver_names();
			if (!names.has(value)) {
				main_print("Unknown audio driver '" + value + "', aborting.\nValid options are " + main_quoted_list(names) + ".\n");
				return MainScanResult::REJECTED;
			}
		} else if (arg == "--audio-output-latency") {
			if (!take_value("Missing audio output latency argument, aborting.\n")) {
				return MainScanResult::REJECTED;
			}
			p_state.audio_output_latency = int32_t(value.to_int());
		} else if (arg == "--text-driver") {
			if (!take_value("Missing text driver argument, aborting.\n")) {
				return MainScanResult::REJECTED;
			}
			p_state.text_driver = value;
		} else if (arg == "--display-driver") {
			if (!take_value("Missing display driver argument, aborting.\n")) {
				return MainScanResult::REJECTED;
			}
			p_state.display_driver = value;
			const Vector<String> names = display_driver_names();
			if (!names.has(value)) {
				main_print("Unknown display driver '" + value + "', aborting.\nValid options are " + main_quoted_list(names) + ".\n");
				return MainScanResult::REJECTED;
			}
		} else if (arg == "--rendering-method") {
			if (!take_value("Missing renderer name argument, aborting.\n")) {
				return MainScanResult::REJECTED;
			}
			p_state.rendering_method = value;
		} else if (arg == "--rendering-driver") {
			if (!take_value("Missing rendering driver argument, aborting.\n")) {
				return MainScanResult::REJECTED;
			}
			p_state.rendering_driver = value;
		} else if (arg == "-f" || arg == "--fullscreen") {
			p_state.request_fullscreen = true;
			p_state.window_mode = DisplayServer::WINDOW_MODE_FULLSCREEN;
		} else if (arg == "-m" || arg == "--maximized") {
			p_state.request_maximized = true;
			p_state.window_mode = DisplayServer::WINDOW_MODE_MAXIMIZED;
		} else if (arg == "-w" || arg == "--windowed") {
			p_state.request_windowed = true;
		} else if (arg == "--gpu-index") {
			if (!take_value("Missing GPU index argument, aborting.\n")) {
				return MainScanResult::REJECTED;
			}
			engine->gpu_index = int32_t(value.to_int());
		} else if (arg == "--gpu-validation") {
			engine->gpu_validation = true;
		} else if (arg == "--gpu-abort") {
			engine->gpu_abort = true;
		} else if (arg == "--generate-spirv-debug-info") {
			engine->generate_spirv_debug_info = true;
		} else if (arg == "--extra-gpu-memory-tracking") {
			engine->extra_gpu_memory_tracking = true;
		} else if (arg == "--accurate-breadcrumbs") {
			engine->accurate_breadcrumbs = true;
		} else if (arg == "--tablet-driver") {
			if (!take_value("Missing tablet driver argument, aborting.\n")) {
				return MainScanResult::REJECTED;
			}
			p_state.tablet_driver = value;
		} else if (arg == "--delta-smoothing") {
			if (!take_value("Missing delta-smoothing argument, aborting.\n")) {
				return MainScanResult::REJECTED;
			}
			// Either choice is forced: the project setting must not undo a
			// "disable" given on the command line.
			if (value == "enable") {
				os->set_delta_smoothing(true);
				r_locals.delta_smoothing_forced = true;
			} else if (value == "disable") {
				os->set_delta_smoothing(false);
				r_locals.delta_smoothing_forced = true;
			} else {
				main_print("Delta-smoothing argument not recognized, aborting.\n");
				return MainScanResult::REJECTED;
			}
		} else if (arg == "--single-window") {
			p_state.single_window = true;
		} else if (arg == "--accessibility") {
			if (!take_value("Missing accessibility mode argument, aborting.\n")) {
				return MainScanResult::REJECTED;
			}
			if (value == "auto") {
				p_state.accessibility_mode = 0;
			} else if (value == "always") {
				p_state.accessibility_mode = 1;
			} else if (value == "disabled") {
				p_state.accessibility_mode = 2;
			} else {
				main_print("Accessibility mode argument not recognized, aborting.\n");
				return MainScanResult::REJECTED;
			}
			p_state.accessibility_mode_forced = true;
		} else if (arg == "-t" || arg == "--always-on-top") {
			p_state.request_always_on_top = true;
		} else if (arg == "--resolution") {
			if (!take_value("Missing resolution argument, aborting.\n")) {
				return MainScanResult::REJECTED;
			}
			if (!value.contains("x")) {
				main_print("Invalid resolution '" + value + "', it should be e.g. '1280x720'.\n");
				return MainScanResult::REJECTED;
			}
			const int64_t w = value.get_slicec('x', 0).to_int();
			const int64_t h = value.get_slicec('x', 1).to_int();
			if (w <= 0 || h <= 0) {
				main_print("Invalid resolution '" + value + "', width and height must be above 0.\n");
				return MainScanResult::REJECTED;
			}
			p_state.window_size = Vector2i(int32_t(w), int32_t(h));
			p_state.resolution_forced = true;
		} else if (arg == "--screen") {
			if (!take_value("Missing screen argument, aborting.\n")) {
				return MainScanResult::REJECTED;
			}
			p_state.initial_screen = int32_t(value.to_int());
			p_state.has_initial_screen = true;
		} else if (arg == "--position") {
			if (!take_value("Missing position argument, aborting.\n")) {
				return MainScanResult::REJECTED;
			}
			if (!value.contains(",")) {
				main_print("Invalid position '" + value + "', it should be e.g. '80,128'.\n");
				return MainScanResult::REJECTED;
			}
			p_state.initial_position = Vector2(real_t(value.get_slicec(',', 0).to_int()), real_t(value.get_slicec(',', 1).to_int()));
			p_state.has_initial_position = true;
		} else if (arg == "--headless") {
			r_locals.audio_driver = MainStartupState::NULL_AUDIO_DRIVER;
			p_state.display_driver = MainStartupState::NULL_DISPLAY_DRIVER;
		} else if (arg == "--embedded") {
			main_print("--embedded is only supported on macOS, aborting.\n");
			return MainScanResult::REJECTED;
		} else if (arg == "--log-file") {
			if (!take_value("Missing log file path argument, aborting.\n")) {
				return MainScanResult::REJECTED;
			}
			p_state.log_file = value;
		} else if (arg == "--profiling") {
			p_state.use_profiler = true;
		} else if (arg == "-l" || arg == "--language") {
			if (!take_value("Missing language argument, aborting.\n")) {
				return MainScanResult::REJECTED;
			}
			p_state.locale = value;
		} else if (arg == "--remote-fs") {
			if (!take_value("Missing remote filesystem address, aborting.\n")) {
				return MainScanResult::REJECTED;
			}
			r_locals.remote_fs_address = value;
		} else if (arg == "--remote-fs-password") {
			if (!take_value("Missing remote filesystem password, aborting.\n")) {
				return MainScanResult::REJECTED;
			}
			r_locals.remote_fs_password = value;
		} else if (arg == "--render-thread") {
			if (!take_value("Missing render thread mode argument, aborting.\n")) {
				return MainScanResult::REJECTED;
			}
			if (value == "safe") {
				r_locals.render_thread_mode = 0;
			} else if (value == "unsafe") {
				main_print("The --render-thread unsafe option is unsupported in Orvex 4 and will be removed.\n");
				r_locals.render_thread_mode = 0;
			} else if (value == "separate") {
				r_locals.render_thread_mode = 1;
			} else {
				main_print("Unknown render thread mode, aborting.\n");
				main_print("Valid options are 'unsafe', 'safe' and 'separate'.\n");
				return MainScanResult::REJECTED;
			}
		} else if (arg == "--path") {
			report_path_override_refused("`--path`");
			return MainScanResult::REJECTED;
		} else if (arg == "--quit") {
			p_state.quit_after = 1;
		} else if (arg == "--quit-after") {
			if (!take_value("Missing number of iterations, aborting.\n")) {
				return MainScanResult::REJECTED;
			}
			p_state.quit_after = value.to_int();
		} else if (arg.ends_with("project.orvex")) {
			report_path_override_refused("`project.orvex` path");
			return MainScanResult::REJECTED;
		} else if (arg == "-b" || arg == "--breakpoints") {
			if (!take_value("Missing list of breakpoints, aborting.\n")) {
				return MainScanResult::REJECTED;
			}
			const Vector<String> pieces = value.split(",");
			for (int k = 0; k < pieces.size(); k++) {
				r_locals.breakpoints.push_back(pieces[k]);
			}
		} else if (arg == "--max-fps") {
			if (!take_value("Missing maximum FPS argument, aborting.\n")) {
				return MainScanResult::REJECTED;
			}
			p_state.max_fps = int32_t(value.to_int());
		} else if (arg == "--frame-delay") {
			if (!take_value("Missing frame delay argument, aborting.\n")) {
				return MainScanResult::REJECTED;
			}
			// The engine's delay is unsigned: a negative value would sleep
			// for weeks, so it reads as no delay.
			p_state.frame_delay = MAX(int32_t(value.to_int()), 0);
		} else if (arg == "--time-scale") {
			if (!take_value("Missing time scale argument, aborting.\n")) {
				return MainScanResult::REJECTED;
			}
			engine->set_time_scale(value.to_float());
		} else if (arg == "--main-pack") {
			report_path_override_refused("`--main-pack`");
			return MainScanResult::REJECTED;
		} else if (arg == "-d" || arg == "--debug") {
			r_locals.debug_uri = "local://";
			os->set_debug_stdout(true);
		} else if (arg == "--debug-collisions") {
			p_state.debug_collisions = true;
		} else if (arg == "--debug-paths") {
			p_state.debug_paths = true;
		} else if (arg == "--debug-navigation") {
			p_state.debug_navigation = true;
		} else if (arg == "--debug-avoidance") {
			p_state.debug_avoidance = true;
		} else if (arg == "--debug-canvas-item-redraw") {
			p_state.debug_canvas_item_redraw = true;
		} else if (arg == "--debug-stringnames") {
			StringName::debug_stringnames = true;
		} else if (arg == "--debug-mute-audio") {
			p_state.debug_mute_audio = true;
		} else if (arg == "--remote-debug") {
			if (!take_value("Missing remote debug host address, aborting.\n")) {
				return MainScanResult::REJECTED;
			}
			if (!value.contains("://")) {
				main_print("Invalid debug host address, it should be of the form <protocol>://<host/IP>:<port>.\n");
				return MainScanResult::REJECTED;
			}
			r_locals.debug_uri = value;
		} else if (arg == "--editor-pid") {
			if (!take_value("Missing editor PID argument, aborting.\n")) {
				return MainScanResult::REJECTED;
			}
			p_state.editor_pid = value.to_int();
		} else if (arg == "--disable-render-loop") {
			p_state.disable_render_loop = true;
		} else if (arg == "--fixed-fps") {
			if (!take_value("Missing fixed-fps argument, aborting.\n")) {
				return MainScanResult::REJECTED;
			}
			// A rate of 0 or less would make the step 1/0: it counts as
			// not given.
			const int32_t fps = int32_t(value.to_int());
			if (fps > 0) {
				p_state.fixed_fps = fps;
			}
		} else if (arg == "--write-movie") {
			if (!take_value("Missing write-movie argument, aborting.\n")) {
				return MainScanResult::REJECTED;
			}
			engine->set_write_movie_path(value);
			if (p_state.fixed_fps == -1) {
				p_state.fixed_fps = 60;
			}
			os->_writing_movie = true;
		} else if (arg == "--disable-vsync") {
			p_state.disable_vsync = true;
		} else if (arg == "--print-fps") {
			p_state.print_fps = true;
		} else if (arg == "--gpu-profile") {
			p_state.gpu_profile = true;
		} else if (arg == "--disable-crash-handler") {
			os->disable_crash_handler();
		} else if (arg == "--skip-breakpoints") {
			r_locals.skip_breakpoints = true;
		} else if (arg == "--ignore-error-breaks") {
			r_locals.ignore_error_breaks = true;
		} else if (arg == "--xr-mode") {
			if (!take_value("Missing --xr-mode argument, aborting.\n")) {
				return MainScanResult::REJECTED;
			}
			const String mode = value.to_lower();
			if (mode == "default") {
				apply_xr_mode(0);
			} else if (mode == "off") {
				apply_xr_mode(1);
			} else if (mode == "on") {
				apply_xr_mode(2);
			} else {
				main_print("Unknown --xr-mode argument \"" + mode + "\", aborting.\n");
				return MainScanResult::REJECTED;
			}
		} else if (arg == "--benchmark") {
			os->set_use_benchmark(true);
		} else if (arg == "--benchmark-file") {
			if (!take_value("Missing <path> argument for --benchmark-file <path>.\n")) {
				return MainScanResult::REJECTED;
			}
			os->set_use_benchmark(true);
			os->set_benchmark_file(value);
		} else if (arg == "--wid") {
			if (!take_value("Missing <window_id> argument for --wid <window_id>.\n")) {
				return MainScanResult::REJECTED;
			}
			p_state.parent_window_id = value.to_int();
			if (p_state.parent_window_id == 0) {
				main_print("<window_id> argument for --wid <window_id> must be different then 0.\n");
				return MainScanResult::REJECTED;
			}
			os->_embedded_in_editor = true;
			engine->set_embedded_in_editor(true);
		} else if (arg == "--" || arg == "++") {
			separator_seen = true;
		} else {
			r_locals.main_arguments.push_back(arg);
		}
	}

	if (!r_locals.remote_fs_address.is_empty()) {
		const String &address = r_locals.remote_fs_address;
		if (address.contains(":")) {
			r_locals.remote_fs_host = address.get_slicec(':', 0);
			r_locals.remote_fs_port = int(address.get_slicec(':', 1).to_int());
		} else {
			r_locals.remote_fs_host = address;
			r_locals.remote_fs_port = MainScanLocals::REMOTE_FS_DEFAULT_PORT;
		}
	}
	return MainScanResult::DONE;
}
