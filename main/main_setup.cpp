// The first setup phase: core types and settings, the command line, the
// project settings and data pack, the worker pool, loggers and debugger, the
// main-scene check and the display, rendering and audio choices. Every
// failure runs one failure path that frees what the phase made.
#include "main/main.h"
#include "main/main_startup_state.h"

#include "core/config/engine.h"
#include "core/config/project_settings.h"
#include "core/debugger/engine_debugger.h"
#include "core/error_reporting/error_macros.h"
#include "core/extension/orvex_instance.h"
#include "core/input/input_map.h"
#include "core/io/file_access.h"
#include "core/io/file_access_pack.h"
#include "core/io/file_access_zip.h"
#include "core/io/logger.h"
#include "core/io/resource_uid.h"
#include "core/object/class_db.h"
#include "core/object/message_queue.h"
#include "core/object/worker_thread_pool.h"
#include "core/os/os.h"
#include "core/os/thread.h"
#include "core/register_core_types.h"
#include "core/string/print_string.h"
#include "core/string/translation_server.h"
#include "drivers/register_driver_types.h"
#include "main/main_modules.h"
#include "main/performance.h"
#include "servers/display/display_server.h"

#include <unistd.h>

namespace {

// The working directory of the process. The OS layer of this platform has
// no working-directory service, so the process's own is read and set here.
String get_working_directory() {
	char buffer[4096];
	if (!getcwd(buffer, sizeof(buffer))) {
		return String();
	}
	String dir;
	dir.append_utf8(buffer);
	return dir;
}

void set_working_directory(const String &p_dir) {
	if (chdir(p_dir.utf8().get_data()) != 0) {
		ERR_PRINT("Cannot change the working directory to \"" + p_dir + "\".");
	}
}

void process_display_events() {
	if (DisplayServer *ds = DisplayServer::get_singleton()) {
		ds->process_events();
	}
}

// A host that embeds the engine reaches the second phase, the start and the
// iteration through its engine instance.
void install_instance_hooks() {
	OrvexInstance::Hooks hooks;
	hooks.setup2 = [](bool p_show_boot_splash) { return Main::setup2(p_show_boot_splash); };
	hooks.start = &Main::start;
	hooks.iteration = &Main::iteration;
	hooks.process_events = &process_display_events;
	OrvexInstance::set_hooks(hooks);
}

void focus_editor_process() {
	// The display server lets the editor process take the focus here once
	// the platform's display server offers it.
}

String missing_pack_message(const String &p_project_path, const String &p_saved_cwd) {
	const String path = p_project_path == "." ? get_working_directory() : p_project_path;
	String message = "Error: Couldn't load project data at path \"" + path + "\". Is the .pck file missing?\n\n";
	const String base_name = OS::get_singleton()->get_executable_path().get_file().get_basename();
	const String hint_tail = " was found in the current working directory. To be able to load a project from the CWD, use the `disable_path_overrides=no` SCons option when compiling Orvex.\n";
	if (FileAccess::exists(p_saved_cwd.path_join(base_name + ".pck"))) {
		message += "\"" + base_name + ".pck\"" + hint_tail;
	} else if (FileAccess::exists(p_saved_cwd.path_join("project.orvex"))) {
		message += String("\"project.orvex\"") + hint_tail;
	} else {
		message += "If you've renamed the executable, the associated .pck file should also be renamed to match the executable's name (without the extension).\n";
	}
	return message;
}

void report_startup_failure(const String &p_message) {
	_err_print_error("setup", "main/main", __LINE__, p_message);
	OS::get_singleton()->alert(p_message, "ALERT!");
}

} // namespace

// Everything the failure path must know besides the start-up state.
struct MainSetupFailure {
	const char *execpath = nullptr;
	MainScanLocals *locals = nullptr;
	List<String> *args = nullptr;
};

static Error setup_fail(const MainSetupFailure &p_failure, Error p_error) {
	MainStartupState &state = main_startup_state();
	MainScanLocals &locals = *p_failure.locals;
	OS *os = OS::get_singleton();

	state.text_driver = "";
	state.display_driver = "";
	locals.audio_driver = "";
	state.tablet_driver = "";
	if (state.engine) {
		state.engine->set_write_movie_path("");
	}
	locals.project_path = "";

	p_failure.args->clear();
	locals.main_arguments.clear();

	if (state.help_requested) {
		Main::print_help(p_failure.execpath);
	}

	EngineDebugger::shutdown();

	main_delete(state.performance);
	main_delete(state.input_map);
	main_delete(state.translation_server);
	main_delete(state.project_settings);
	if (state.packed_data) {
		memdelete(state.packed_data);
		state.packed_data = nullptr;
		// The registry deleted its sources, the zip archive with them.
		state.zip_archive = nullptr;
	}

	main_close_log_file();
	unregister_core_driver_types();
	unregister_core_extensions();
	main_delete(state.engine);
	unregister_core_types();

	const CharString execpath = os->get_executable_path().utf8();
	os->set_cmdline(execpath.get_data(), List<String>(), List<String>());
	main_delete(state.message_queue);

	os->benchmark_end_measure("Startup", "Main::Setup");
	os->finalize_core();
	state.locale = "";
	return p_error;
}

Error Main::setup(const char *p_execpath, int p_argc, char *p_argv[], bool p_second_phase) {
	MainStartupState &state = main_startup_state();
	static MainScanLocals locals;
	locals = MainScanLocals();

	// 1-4: thread identity, OS, working directory.
	Thread::claim_main_id();
	install_instance_hooks();
	OS *os = OS::get_singleton();
	os->initialize();
	const String saved_cwd = get_working_directory();
	const String exec_dir = os->get_executable_path().get_base_dir();
	if (!exec_dir.is_empty()) {
		set_working_directory(exec_dir);
	}
	os->benchmark_begin_measure("Startup", "Main::Setup");

	// 5-8: core objects and settings.
	state.engine = memnew(Engine);
	register_core_types();
	register_core_driver_types();
	state.input_map = memnew(InputMap);
	state.project_settings = memnew(ProjectSettings);
	register_core_settings();
	state.translation_server = memnew(TranslationServer);
	state.performance = memnew(Performance);
	ClassDB::register_class<Performance>();
	state.engine->add_singleton(Engine::Singleton("Performance", state.performance));
	_GLOBAL_DEF("application/run/flush_stdout_on_print", false, true);
	_GLOBAL_DEF("application/run/flush_stdout_on_print.debug", true, true);

	// 9: the work list; the data pack registry with the zip source.
	List<String> args;
	for (int i = 0; i < p_argc; i++) {
		String arg;
		arg.append_utf8(p_argv[i]);
		args.push_back(arg);
	}
	state.packed_data = PackedData::get_singleton();
	if (!state.packed_data) {
		state.packed_data = memnew(PackedData);
	}
	state.zip_archive = ZipArchive::get_singleton();
	state.packed_data->register_source(state.zip_archive);

	MainSetupFailure failure;
	failure.execpath = p_execpath;
	failure.locals = &locals;
	failure.args = &args;

	// 10: the command line.
	switch (scan_command_line(args, state, locals)) {
		case MainScanResult::HELP:
			return setup_fail(failure, ERR_HELP);
		case MainScanResult::REJECTED:
			return setup_fail(failure, ERR_INVALID_PARAMETER);
		case MainScanResult::DONE:
			break;
	}

	// 11: remote file system.
	if (!locals.remote_fs_host.is_empty()) {
		if (os->setup_remote_filesystem(locals.remote_fs_host, locals.remote_fs_port, locals.remote_fs_password, locals.project_path) != OK) {
			os->printerr("Could not connect to remotefs: %s:%i.\n", locals.remote_fs_host.utf8().get_data(), locals.remote_fs_port);
			return setup_fail(failure, ERR_INVALID_PARAMETER);
		}
	}

	// 12: project settings and the data pack.
	if (state.project_settings->setup(locals.project_path, String(), false, false) != OK) {
		report_startup_failure(missing_pack_message(locals.project_path, saved_cwd));
		return setup_fail(failure, ERR_INVALID_PARAMETER);
	}

	// 13-14: worker pool, the OS layer's command line.
	WorkerThreadPool::get_singleton()->init(int(GLOBAL_GET("threading/worker_pool/max_threads")), float(double(GLOBAL_GET("threading/worker_pool/low_priority_thread_ratio"))));
	os->set_cmdline(p_execpath, locals.main_arguments, locals.user_arguments);

	// 15: frame rates.
	Engine *engine = state.engine;
	engine->set_physics_ticks_per_second(int(_GLOBAL_DEF(PropertyInfo(Variant::INT, "physics/common/physics_ticks_per_second", PROPERTY_HINT_RANGE, "1,1000,1"), 60, false, false, true)));
	engine->set_max_physics_steps_per_frame(int(_GLOBAL_DEF(PropertyInfo(Variant::INT, "physics/common/max_physics_steps_per_frame", PROPERTY_HINT_RANGE, "1,100,1"), 8, false, false, true)));
	engine->set_physics_jitter_fix(double(_GLOBAL_DEF(PropertyInfo(Variant::FLOAT, "physics/common/physics_jitter_fix", PROPERTY_HINT_RANGE, "0,2,0.001,or_greater"), 0.5)));
	engine->set_max_fps(int(_GLOBAL_DEF(PropertyInfo(Variant::INT, "application/run/max_fps", PROPERTY_HINT_RANGE, "0,1000,1"), 0)));
	if (state.max_fps >= 0) {
		engine->set_max_fps(state.max_fps);
	}

	// 16: user data, run modes, output settings.
	os->ensure_user_data_dir();
	os->set_low_processor_usage_mode(bool(_GLOBAL_DEF("application/run/low_processor_mode", false)));
	os->set_low_processor_usage_mode_sleep_usec(int(_GLOBAL_DEF(PropertyInfo(Variant::INT, "application/run/low_processor_mode_sleep_usec", PROPERTY_HINT_RANGE, "0,33200,1,or_greater"), 6900)));
	const bool delta_smoothing = bool(_GLOBAL_DEF("application/run/delta_smoothing", true));
	if (!locals.delta_smoothing_forced) {
		os->set_delta_smoothing(delta_smoothing);
	}
	_GLOBAL_DEF("debug/settings/stdout/print_fps", false);
	_GLOBAL_DEF("debug/settings/stdout/print_gpu_profile", false);
	const bool verbose_setting = bool(_GLOBAL_DEF("debug/settings/stdout/verbose_stdout", false));
	_GLOBAL_DEF("debug/settings/physics_interpolation/enable_warnings", true);
	if (!os->is_stdout_verbose()) {
		os->set_verbose_stdout(verbose_setting);
	}

	// 17: engine singletons, core modules and extensions.
	register_early_core_singletons();
	initialize_modules(MODULE_INITIALIZATION_LEVEL_CORE);
	register_core_extensions();

	// 18: unique identifiers.
	if (ResourceUID *uids = ResourceUID::get_singleton()) {
		uids->set_path_index_enabled(true);
		uids->load_from_cache(true);
	}
	state.project_settings->resolve_autoload_paths();

	// 19: a dedicated server runs headless and silent.
	if (state.project_settings->has_custom_feature("dedicated_server")) {
		locals.audio_driver = MainStartupState::NULL_AUDIO_DRIVER;
		state.display_driver = MainStartupState::NULL_DISPLAY_DRIVER;
	}

	// 20: the engine debugger (its four limits are core settings).
	Vector<String> breakpoints;
	for (const List<String>::Element *e = locals.breakpoints.front(); e; e = e->next()) {
		breakpoints.push_back(e->get());
	}
	EngineDebugger::initialize(locals.debug_uri, locals.skip_breakpoints, locals.ignore_error_breaks, breakpoints, state.editor_pid != 0 ? &focus_editor_process : nullptr);

	// 21: file logging.
	_GLOBAL_DEF("debug/file_logging/enable_file_logging", false);
	_GLOBAL_DEF("debug/file_logging/enable_file_logging.pc", true);
	_GLOBAL_DEF(PropertyInfo(Variant::STRING, "debug/file_logging/log_path"), "user://logs/orvex.log");
	_GLOBAL_DEF(PropertyInfo(Variant::INT, "debug/file_logging/max_log_files", PROPERTY_HINT_RANGE, "0,20,1,or_greater"), 5);
	const FileAccess::AccessType log_access = state.log_file.is_empty() ? FileAccess::ACCESS_USERDATA : FileAccess::ACCESS_FILESYSTEM;
	if (FileAccess::get_create_func(log_access)) {
		if (!state.log_file.is_empty()) {
			main_open_log_file(state.log_file, 1);
		} else if (bool(GLOBAL_GET("debug/file_logging/enable_file_logging"))) {
			const String log_path = GLOBAL_GET("debug/file_logging/log_path");
			const int max_files = int(GLOBAL_GET("debug/file_logging/max_log_files"));
			main_open_log_file(log_path, max_files);
		}
	}

	// 22: the main scene.
	if (locals.main_arguments.is_empty() && String(GLOBAL_GET("application/run/main_scene")).is_empty()) {
		const String message = "Error: Can't run project: no main scene defined in the project.\n";
		os->print("%s", message.utf8().get_data());
		os->alert(message, "ALERT!");
		return setup_fail(failure, ERR_INVALID_PARAMETER);
	}

	// 23: input actions and output switches.
	state.input_map->load_from_project_settings();
	if (bool(GLOBAL_GET("application/run/disable_stderr"))) {
		_print_error_enabled = false;
	}
	if (!bool(GLOBAL_GET("application/run/print_header"))) {
		engine->set_print_header(false);
	}
	if (bool(GLOBAL_GET("application/run/disable_stdout")) || locals.quiet_output) {
		_print_line_enabled = false;
	}
	Logger::set_flush_on_print(bool(GLOBAL_GET("application/run/flush_stdout_on_print")));

	// 24: display, rendering, window, audio and XR choices.
	if (setup_display_choices(state, locals) != OK) {
		return setup_fail(failure, ERR_INVALID_PARAMETER);
	}

	// 25-27: frame delay, message queue, main-thread identity given up.
	engine->set_frame_delay(uint32_t(MAX(state.frame_delay, 0)));
	state.message_queue = memnew(MessageQueue);
	Thread::release_main_id();
	os->benchmark_end_measure("Startup", "Main::Setup");

	if (!p_second_phase) {
		return OK;
	}
	const Error err = setup2(true);
	if (err != OK) {
		return setup_fail(failure, err);
	}
	return OK;
}
