// The operating-system layer: one object, created by the platform entry point
// before anything else and reachable through OS::get_singleton(). Platform
// classes derive from it.
//
// The global lock is a process-wide recursive lock, valid from static
// initialisation on; it guards short process-wide sections (the error-handler
// list, the print-handler list) and is never held across a logger call.
//
// Output goes through one owned CompositeLogger, the logger chain. Any thread
// may print; a separate recursive lock serialises printing against changes of
// the chain (_set_logger, add_logger), so a chain is never deleted or grown
// while another thread writes through it. A logger may print again from
// inside its own call on the same thread. The output switches are plain
// fields, written during start-up and read afterwards without locking.
//
// The rest of the class: the command line and run-state fields, the virtual
// operations a platform supplies (pure here) or may override (neutral
// defaults here), and the platform-independent services: feature tags, the
// user data directory and its naming rules, the recovery-mode lock file, MIDI
// input forwarding and frame pacing. Run-state fields are plain fields written
// during start-up; add_frame_delay is called from the main loop's thread only.
#pragma once

#include "core/error_reporting/error_macros.h"
#include "core/object/script_backtrace.h"
#include "core/os/mutex.h"
#include "core/string/ustring.h"
#include "core/templates/list.h"
#include "core/templates/vector.h"
#include "core/variant/dictionary.h"

#include <cstdarg>

class CompositeLogger;
class Logger;
class MainLoop;

class OS {
	static OS *singleton;

	Mutex logger_lock;
	CompositeLogger *_logger = nullptr;

	bool _verbose_stdout = false;
	bool _debug_stdout = false;
	bool _stdout_enabled = true;
	bool _stderr_enabled = true;
	String _current_rendering_driver_name;
	String _current_rendering_method;

public:
	static OS *get_singleton() { return singleton; }

	// printf-style output; dropped when the matching switch is off or there
	// is no logger chain.
	void print(const char *p_format, ...) __attribute__((format(printf, 2, 3)));
	void print_rich(const char *p_format, ...) __attribute__((format(printf, 2, 3)));
	void printerr(const char *p_format, ...) __attribute__((format(printf, 2, 3)));
	virtual void print_error(const char *p_function, const char *p_file, int p_line, const char *p_code, const char *p_rationale, bool p_editor_notify = false, ErrorType p_type = ERROR_TYPE_ERROR, const Vector<Ref<ScriptBacktrace>> &p_script_backtraces = {});

	// Deletes the current chain with all its loggers and keeps p_logger
	// (owned from now on; null leaves the OS without output).
	void _set_logger(CompositeLogger *p_logger);
	// Appends p_logger (owned from now on) to the chain, making a chain of
	// it alone when there is none.
	void add_logger(Logger *p_logger);

	bool is_stdout_verbose() const { return _verbose_stdout; }
	void set_verbose_stdout(bool p_enabled) { _verbose_stdout = p_enabled; }
	bool is_stdout_debug_enabled() const { return _debug_stdout; }
	void set_debug_stdout(bool p_enabled) { _debug_stdout = p_enabled; }
	bool is_stdout_enabled() const { return _stdout_enabled; }
	void set_stdout_enabled(bool p_enabled) { _stdout_enabled = p_enabled; }
	bool is_stderr_enabled() const { return _stderr_enabled; }
	void set_stderr_enabled(bool p_enabled) { _stderr_enabled = p_enabled; }

	// The rendering driver and method in use: start-up stores its choice and
	// the display server overwrites it when it falls back to another driver.
	String get_current_rendering_driver_name() const { return _current_rendering_driver_name; }
	void set_current_rendering_driver_name(const String &p_name) { _current_rendering_driver_name = p_name; }
	String get_current_rendering_method() const { return _current_rendering_method; }
	void set_current_rendering_method(const String &p_method) { _current_rendering_method = p_method; }

private:
	void _logv(bool p_err, const char *p_format, va_list p_list) __attribute__((format(printf, 3, 0)));

public:
	typedef int64_t ProcessID;

	enum StdHandleType {
		STD_HANDLE_INVALID,
		STD_HANDLE_CONSOLE,
		STD_HANDLE_FILE,
		STD_HANDLE_PIPE,
		STD_HANDLE_UNKNOWN,
	};

	// What the date-time query answers: local time with the daylight-saving
	// flag, or UTC with dst false.
	struct DateTime {
		int64_t year = 0;
		int32_t month = 0; // 1-12
		uint8_t day = 0;
		uint8_t weekday = 0; // 0 = Sunday
		uint8_t hour = 0;
		uint8_t minute = 0;
		uint8_t second = 0;
		bool dst = false;
	};

	struct TimeZoneInfo {
		int32_t bias = 0; // Minutes to add to UTC to get local time.
		String name;
	};

	// Where an image goes inside an area (top-left corner and size).
	struct FittedRect {
		float x = 0;
		float y = 0;
		float width = 0;
		float height = 0;
	};

	// How open_dynamic_library opens a library: with the library's folder on
	// the search path while loading, from a temporary copy, and with these
	// dependencies loaded first; the path actually opened goes to
	// resolved_path when it is set.
	struct DynamicLibraryOptions {
		bool also_set_library_path = false;
		String *resolved_path = nullptr;
		bool generate_temp_files = false;
		Vector<String> library_dependencies;
	};

	// An extra feature test a server build installs; null by default.
	typedef bool (*HasServerFeatureCallback)(const String &p_feature);

private:
	String _execpath;
	List<String> _cmdline;
	List<String> _user_args;
	bool _low_processor_usage_mode = false;
	int _low_processor_usage_mode_sleep_usec = 10000;
	bool _delta_smoothing_enabled = false;
	int _exit_code = 0;
	bool _restart_on_exit = false;
	List<String> _restart_commandline;
	bool _use_benchmark = false;
	String _benchmark_file;
	HasServerFeatureCallback _has_server_feature_callback = nullptr;
	bool _silent_crash_handler = false;

protected:
	friend class Main;
	// Makes p_os the singleton again (a test OS after a platform OS lived).
	static void _set_singleton(OS *p_os) { singleton = p_os; }
	// Set by start-up, read by the display and graphics layers.
	bool _allow_hidpi = false;
	bool _allow_layered = false;
	bool _writing_movie = false;
	bool _embedded_in_editor = false;

public:
	// --- Virtual operations, in slot order ----------------------------------

	virtual void initialize() = 0;
	// Called by start-up right after the input singleton exists.
	virtual void input_created() = 0;
	virtual void set_main_loop(MainLoop *p_main_loop) = 0;
	virtual void delete_main_loop() = 0;
	virtual void finalize() = 0;
	virtual void finalize_core() = 0;
	// p_execpath is UTF-8.
	virtual void set_cmdline(const char *p_execpath, const List<String> &p_args, const List<String> &p_user_args);
	virtual bool check_platform_feature(const String &p_feature) = 0;
	virtual Vector<String> get_video_adapter_driver_info() const = 0;
	virtual bool prefers_power_saving_gpu() const { return false; }
	virtual String read_string_from_stdin(int64_t p_buffer_size) = 0;
	virtual Vector<uint8_t> read_buffer_from_stdin(int64_t p_buffer_size) = 0;
	virtual StdHandleType get_stdin_type() const { return STD_HANDLE_UNKNOWN; }
	virtual StdHandleType get_stdout_type() const { return STD_HANDLE_UNKNOWN; }
	virtual StdHandleType get_stderr_type() const { return STD_HANDLE_UNKNOWN; }
	virtual Error get_entropy(uint8_t *r_buffer, int p_bytes) = 0;
	virtual String get_system_ca_certificates() { return String(); }
	// Through the MIDI driver; without one each reports and does nothing.
	virtual Vector<String> get_connected_midi_inputs();
	virtual void open_midi_inputs();
	virtual void close_midi_inputs();
	// The largest rectangle with the image's aspect ratio inside the area,
	// centred on the axis with room to spare. Sizes that are not positive
	// give an empty rectangle at the area's centre.
	virtual FittedRect fit_centered_rect(float p_area_width, float p_area_height, float p_image_width, float p_image_height) const;
	// Title, ": ", text and a line break on standard error.
	virtual void alert(const String &p_alert, const String &p_title);
	virtual Error open_dynamic_library(const String &p_path, void *&r_library_handle, DynamicLibraryOptions *p_options = nullptr) {
		(void)p_path;
		(void)r_library_handle;
		(void)p_options;
		return ERR_UNAVAILABLE;
	}
	virtual Error close_dynamic_library(void *p_library_handle) {
		(void)p_library_handle;
		return ERR_UNAVAILABLE;
	}
	virtual Error get_dynamic_library_symbol_handle(void *p_library_handle, const String &p_name, void *&r_symbol_handle, bool p_optional = false) {
		(void)p_library_handle;
		(void)p_name;
		(void)r_symbol_handle;
		(void)p_optional;
		return ERR_UNAVAILABLE;
	}
	virtual void set_low_processor_usage_mode(bool p_enabled) { _low_processor_usage_mode = p_enabled; }
	virtual bool is_in_low_processor_usage_mode() const { return _low_processor_usage_mode; }
	virtual void set_low_processor_usage_mode_sleep_usec(int p_usec) { _low_processor_usage_mode_sleep_usec = p_usec; }
	virtual int get_low_processor_usage_mode_sleep_usec() const { return _low_processor_usage_mode_sleep_usec; }
	virtual Vector<String> get_system_fonts() const { return Vector<String>(); }
	virtual String get_system_font_path(const String &p_font_name, int p_weight, int p_stretch, bool p_italic) const;
	virtual Vector<String> get_system_font_path_for_text(const String &p_font_name, const String &p_text, const String &p_locale, const String &p_script, int p_weight, int p_stretch, bool p_italic) const;
	virtual String get_executable_path() const { return _execpath; }
	// r_pipe receives the output (under p_pipe_mutex when given).
	virtual Error execute(const String &p_path, const List<String> &p_arguments, String *r_pipe = nullptr, int *r_exitcode = nullptr, bool p_read_stderr = false, Mutex *p_pipe_mutex = nullptr, bool p_open_console = false) = 0;
	// Runs a program with its standard streams as pipes; the base runs nothing.
	virtual Dictionary execute_with_pipe(const String &p_path, const List<String> &p_arguments, bool p_blocking = true);
	virtual Error create_process(const String &p_path, const List<String> &p_arguments, ProcessID *r_child_id = nullptr, bool p_open_console = false) = 0;
	virtual Error create_instance(const List<String> &p_arguments, ProcessID *r_child_id = nullptr);
	virtual Error open_with_program(const String &p_program_path, const List<String> &p_paths);
	virtual Error kill(const ProcessID &p_pid) = 0;
	virtual int get_process_id() const { return -1; }
	virtual bool is_process_running(const ProcessID &p_pid) const = 0;
	virtual int get_process_exit_code(const ProcessID &p_pid) const = 0;
	virtual void vibrate_handheld(int p_duration_ms, float p_amplitude) {
		(void)p_duration_ms;
		(void)p_amplitude;
	}
	virtual Error shell_open(const String &p_uri) {
		(void)p_uri;
		return ERR_UNAVAILABLE;
	}
	// Opens the folder of p_path (p_path itself when it is a directory)
	// through shell_open as a "file://" address.
	virtual Error shell_show_in_file_manager(String p_path, bool p_open_folder);
	virtual Error set_cwd(const String &p_cwd) {
		(void)p_cwd;
		return ERR_CANT_OPEN;
	}
	virtual String get_cwd() const { return "."; }
	virtual bool has_environment(const String &p_var) const = 0;
	virtual String get_environment(const String &p_var) const = 0;
	virtual void set_environment(const String &p_var, const String &p_value) const = 0;
	virtual void unset_environment(const String &p_var) const = 0;
	// Called once by start-up after the run settings are registered.
	virtual void after_run_settings() {}
	virtual String get_name() const = 0;
	// get_name in lower case.
	virtual String get_identifier() const;
	virtual String get_distribution_name() const = 0;
	virtual String get_version() const = 0;
	virtual String get_version_alias() const { return get_version(); }
	virtual List<String> get_cmdline_args() const { return _cmdline; }
	virtual List<String> get_cmdline_user_args() const { return _user_args; }
	virtual List<String> get_cmdline_platform_args() const { return List<String>(); }
	virtual String get_model_name() const { return "GenericDevice"; }
	virtual MainLoop *get_main_loop() const = 0;
	// Called once while the scene types are registered.
	virtual void scene_types_hook() {}
	virtual DateTime get_datetime(bool p_utc = false) const = 0;
	virtual TimeZoneInfo get_time_zone_info() const = 0;
	// Seconds since the epoch with a fraction.
	virtual double get_unix_time() const { return 0.0; }
	virtual void delay_usec(uint32_t p_usec) const = 0;
	// Sleeps what the frame rate settings ask for; see get_frame_delay.
	virtual void add_frame_delay(bool p_can_draw, bool p_wake_for_events);
	virtual uint64_t get_frame_delay(bool p_can_draw) const;
	// Microseconds since start.
	virtual uint64_t get_ticks_usec() const = 0;
	virtual bool is_userfs_persistent() const { return true; }
	virtual void set_crash_handler_silent() { _silent_crash_handler = true; }
	virtual bool is_crash_handler_silent() { return _silent_crash_handler; }
	virtual String multibyte_to_string(const String &p_encoding, const Vector<uint8_t> &p_array) const;
	virtual Vector<uint8_t> string_to_multibyte(const String &p_encoding, const String &p_string) const;
	virtual void disable_crash_handler() {}
	virtual bool is_disable_crash_handler() const { return false; }
	virtual void initialize_debugging() {}
	virtual uint64_t get_static_memory_usage() const;
	virtual uint64_t get_static_memory_peak_usage() const;
	// "physical", "free", "available" and "stack" in bytes; -1 where unknown.
	virtual Dictionary get_memory_info() const;
	virtual String get_locale() const { return "en"; }
	// No data pack embedded in the executable.
	virtual uint64_t get_embedded_pack_offset() const { return 0; }
	virtual String get_engine_dir_name() const { return "orvex"; }
	virtual String get_data_dir() const { return "."; }
	virtual String get_config_dir() const { return "."; }
	virtual String get_cache_dir() const { return "."; }
	virtual String get_temp_dir() const { return "."; }
	virtual String get_packaged_resource_dir() const { return "."; }
	// When not empty, start-up does not install the built-in application icon.
	virtual String get_platform_icon_path() const { return String(); }
	virtual String get_platform_text() const { return String(); }
	// The absolute directory that holds the user data of the named project.
	virtual String get_user_data_dir(const String &p_user_dir) const;
	// The directory of this project, from its name settings.
	virtual String get_user_data_dir() const;
	virtual String get_resource_dir() const;
	virtual String get_system_dir(int p_dir, bool p_shared_storage) const;
	virtual Error move_to_trash(const String &p_path) {
		(void)p_path;
		return FAILED;
	}
	virtual int get_exit_code() const { return _exit_code; }
	virtual void set_exit_code(int p_code) { _exit_code = p_code; }
	// Asked of the system once (any thread may ask first), cached after.
	virtual int get_processor_count() const;
	virtual String get_processor_name() const { return String(); }
	virtual int get_default_thread_pool_size() const { return get_processor_count(); }
	virtual String get_unique_id() const { return String(); }
	virtual bool is_sandboxed() const { return false; }
	virtual bool request_permission(const String &p_name) {
		(void)p_name;
		return true;
	}
	virtual bool request_permissions() { return true; }
	virtual Vector<String> get_granted_permissions() const { return Vector<String>(); }
	virtual void revoke_granted_permissions() {}
	virtual void benchmark_begin_measure(const String &p_category, const String &p_name) {
		(void)p_category;
		(void)p_name;
	}
	virtual void benchmark_end_measure(const String &p_category, const String &p_name) {
		(void)p_category;
		(void)p_name;
	}
	virtual void benchmark_dump() {}
	// Synchronises the project from a remote file system server and gives the
	// project path to use (the received-files folder under r_project_path).
	virtual Error setup_remote_filesystem(const String &p_server_host, int p_port, const String &p_password, String &r_project_path);
	// 0: the S3TC and BPTC family; 1: the ETC2 and ASTC family.
	virtual int get_preferred_texture_format() const { return 0; }
	virtual void spare_platform_hook() {}

	// --- Services of the base -------------------------------------------------

	uint64_t get_ticks_msec() const { return get_ticks_usec() / 1000; }

	void set_delta_smoothing(bool p_enabled) { _delta_smoothing_enabled = p_enabled; }
	bool is_delta_smoothing_enabled() const { return _delta_smoothing_enabled; }
	void set_use_benchmark(bool p_use_benchmark) { _use_benchmark = p_use_benchmark; }
	bool is_use_benchmark() const { return _use_benchmark; }
	void set_benchmark_file(const String &p_benchmark_file) { _benchmark_file = p_benchmark_file; }
	String get_benchmark_file() const { return _benchmark_file; }

	void set_restart_on_exit(bool p_restart, const List<String> &p_restart_arguments);
	bool is_restart_on_exit_set() const { return _restart_on_exit; }
	List<String> get_restart_on_exit_arguments() const { return _restart_commandline; }

	// The language part of the locale: "en_US" and "en-US" give "en".
	String get_locale_language() const;

	// First match wins: the platform identifier, "movie", the build's own
	// tags, the platform's features, the server callback, then the project's
	// custom features. The platform layer keeps its Windows identity (name
	// "Windows", tags "windows" and "pc") so that ".windows" and ".pc" setting
	// overrides apply; the tags that describe the build itself (architecture,
	// word size) tell the truth about the machine it was built for.
	bool has_feature(const String &p_feature);
	void set_server_feature_callback(HasServerFeatureCallback p_callback) { _has_server_feature_callback = p_callback; }

	// p_name made safe as one directory name (or, with p_allow_paths, as a
	// relative path): reserved characters become "-", trailing dots go.
	static String get_safe_dir_name(const String &p_dir_name, bool p_allow_paths = false);
	// The naming rules of the user data directory over the three name
	// settings; get_user_data_dir() applies them to the current settings.
	String user_data_dir_from_settings(const String &p_app_name, bool p_use_custom_dir, const String &p_custom_dir_name) const;
	// Creates the user data directory with its parents when missing; a
	// failure is reported and the directory left absent.
	Error ensure_user_data_dir();

	// The recovery-mode lock file in the user data directory: an empty file
	// while the project runs. Failures are reported and returned.
	Error create_lock_file();
	Error remove_lock_file();

	// Whether the command modifier is Meta (false on this platform).
	static bool command_key_is_meta() { return false; }

	// The frame pacing arithmetic: the fixed delay plus the dynamic delay, in
	// microseconds. Pure, for the frame delay and the pacing step.
	static uint64_t compute_dynamic_delay_usec(bool p_low_processor_mode, int p_low_processor_sleep_usec, bool p_can_draw, int32_t p_max_fps);
	// The next target time of the pacing step: within one dynamic delay of
	// p_now on both sides, never below 0.
	static uint64_t next_frame_target_usec(uint64_t p_target, uint64_t p_now, uint64_t p_dynamic);

	OS();
	virtual ~OS();
};

void _global_lock();
void _global_unlock();
