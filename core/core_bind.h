// CoreBind: the script-facing wrappers of the core services, each reached by
// scripts under its plain class name.
//
// Engine: forwards to the engine state, the script server and the print
// switches. Singletons registered from scripts are user-created (only they
// can be unregistered) and, when reference-counted, kept alive by a
// reference held here until they are unregistered.
//
// Marshalls: conversions between values, bytes, UTF-8 text and Base64 text
// (RFC 4648, "=" padding, no line breaks). The Base64 of a value holds the
// engine's binary value encoding. No state; any thread.
//
// Logger, OS: script loggers. The first add_logger puts one forwarding
// logger into the OS layer's logger chain; it hands every print and error
// report, on the thread that made it, to each registered script logger in
// registration order. Its list is guarded by a mutex and copied before the
// hooks run, so loggers may be added or removed from any thread, even from a
// hook; a print made inside a message hook (or an error inside an error
// hook) on the same thread is not forwarded again.
//
// Thread, Mutex, Semaphore: script-made threads and locks. A running Thread
// holds a reference to itself until its callable returns, so dropping the
// script's last reference never frees it under the running call; its result
// is collected by wait_to_finish.
//
// Untrusted Base64 must be decoded with allow_objects false: with true, the
// data names the classes that get instantiated.
#pragma once

#include "core/io/logger.h"
#include "core/io/resource.h"
#include "core/math/geometry_2d.h"
#include "core/math/plane.h"
#include "core/math/vector2i.h"
#include "core/math/vector3.h"
#include "core/os/keyboard.h"
#include "core/object/object.h"
#include "core/object/vx_virtual_method.h"
#include "core/object/ref_counted.h"
#include "core/os/mutex.h"
#include "core/os/semaphore.h"
#include "core/os/thread.h"
#include "core/templates/hash_map.h"
#include "core/templates/local_vector.h"
#include "core/variant/callable.h"
#include "core/variant/array.h"
#include "core/variant/type_info.h"
#include "core/variant/variant.h"

#include <atomic>

class EngineProfiler;
class MainLoop;
class Resource;
class ResourceFormatLoader;
class ResourceFormatSaver;
class ScriptLanguage;

namespace CoreBind {

// The one empty array bound as the default of optional array arguments; a
// method recognises it by identity to learn that the script passed none, so
// it is never written to.
const Array &default_array();

class Engine : public Object {
	VXCLASS(Engine, Object);

	static Engine *singleton;
	// The references that keep script-registered singletons alive.
	HashMap<StringName, Ref<RefCounted>> user_singleton_refs;

protected:
	static void _bind_methods();

public:
	static Engine *get_singleton() { return singleton; }

	void set_physics_ticks_per_second(int p_ips);
	int get_physics_ticks_per_second() const;
	void set_max_physics_steps_per_frame(int p_max_physics_steps);
	int get_max_physics_steps_per_frame() const;
	void set_physics_jitter_fix(double p_threshold);
	double get_physics_jitter_fix() const;
	double get_physics_interpolation_fraction() const;
	void set_max_fps(int p_fps);
	int get_max_fps() const;
	void set_time_scale(double p_scale);
	double get_time_scale();
	// The low 32 bits of the 64-bit count, read as signed.
	int get_frames_drawn();
	double get_frames_per_second() const;
	uint64_t get_physics_frames() const;
	uint64_t get_process_frames() const;
	MainLoop *get_main_loop() const;

	Dictionary get_version_info() const;
	Dictionary get_author_info() const;
	Array get_copyright_info() const;
	Dictionary get_donor_info() const;
	Dictionary get_license_info() const;
	String get_license_text() const;
	String get_architecture_name() const;
	bool is_in_physics_frame() const;

	bool has_singleton(const StringName &p_name) const;
	Object *get_singleton_object(const StringName &p_name) const;
	// A taken name, a name that is no identifier and a null instance are
	// refused.
	void register_singleton(const StringName &p_name, Object *p_object);
	// Only singletons registered through register_singleton.
	void unregister_singleton(const StringName &p_name);
	Vector<String> get_singleton_list() const;

	Error register_script_language(ScriptLanguage *p_language);
	Error unregister_script_language(const ScriptLanguage *p_language);
	int get_script_language_count();
	ScriptLanguage *get_script_language(int p_index) const;
	Array capture_script_backtraces(bool p_include_variables = false) const;

	bool is_editor_hint() const { return false; }
	bool is_embedded_in_editor() const;
	String get_write_movie_path() const;

	void set_print_to_stdout(bool p_enabled);
	bool is_printing_to_stdout() const;
	void set_print_error_messages(bool p_enabled);
	bool is_printing_error_messages() const;

	// The first instance is the singleton.
	Engine();
	~Engine() override;
};

// The script face of the engine debugger. Profilers and message captures
// registered through it are remembered here so that only those can be
// unregistered through it; captures are unregistered when this object goes.
class EngineDebugger : public Object {
	VXCLASS(EngineDebugger, Object);

	HashMap<StringName, Ref<::EngineProfiler>> profilers;
	// The engine debugger's capture entry points at the stored callable.
	HashMap<StringName, Callable> captures;

	static EngineDebugger *singleton;

protected:
	static void _bind_methods();

public:
	static EngineDebugger *get_singleton() { return singleton; }

	bool is_active();

	void register_profiler(const StringName &p_name, const Ref<::EngineProfiler> &p_profiler);
	void unregister_profiler(const StringName &p_name);
	bool is_profiling(const StringName &p_name);
	bool has_profiler(const StringName &p_name);
	void profiler_add_frame_data(const StringName &p_name, const Array &p_data);
	void profiler_enable(const StringName &p_name, bool p_enabled, const Array &p_opts = Array());

	void register_message_capture(const StringName &p_name, const Callable &p_callable);
	void unregister_message_capture(const StringName &p_name);
	bool has_capture(const StringName &p_name);

	void line_poll();
	void send_message(const String &p_msg, const Array &p_data);
	void debug(bool p_can_continue = true, bool p_is_error_breakpoint = false);
	void script_debug(ScriptLanguage *p_lang, bool p_can_continue = true, bool p_is_error_breakpoint = false);

	// The step and depth counters are the calling thread's own.
	void set_lines_left(int p_lines);
	int get_lines_left() const;
	void set_depth(int p_depth);
	int get_depth() const;

	bool is_breakpoint(int p_line, const StringName &p_source) const;
	bool is_skipping_breakpoints() const;
	void insert_breakpoint(int p_line, const StringName &p_source);
	void remove_breakpoint(int p_line, const StringName &p_source);
	void clear_breakpoints();

	// The engine debugger's parse function for captures registered here.
	static Error call_capture(void *p_user, const String &p_msg, const Array &p_data, bool &r_captured);

	// The first instance is the singleton.
	EngineDebugger();
	~EngineDebugger() override;
};

class Marshalls : public Object {
	VXCLASS(Marshalls, Object);

	static Marshalls *singleton;

protected:
	static void _bind_methods();

public:
	static Marshalls *get_singleton() { return singleton; }

	// "" with a report when the value cannot be encoded.
	String variant_to_base64(const Variant &p_var, bool p_full_objects = false);
	// Null with a report for bad Base64 or bad encoded data. Bytes after the
	// first value are ignored.
	Variant base64_to_variant(const String &p_str, bool p_allow_objects = false);

	String raw_to_base64(const Vector<uint8_t> &p_arr);
	Vector<uint8_t> base64_to_raw(const String &p_str);

	String utf8_to_base64(const String &p_str);
	// The text ends at the first zero byte of the decoded data.
	String base64_to_utf8(const String &p_str);

	// The first instance is the singleton.
	Marshalls() {
		if (!singleton) {
			singleton = this;
		}
	}
	~Marshalls() override {
		if (singleton == this) {
			singleton = nullptr;
		}
	}
};

// The script face of the 2D geometry routines; stateless, any thread.
class Geometry2D : public Object {
	VXCLASS(Geometry2D, Object);

	static Geometry2D *singleton;

protected:
	static void _bind_methods();

public:
	// The core's enumerations, under this class's name for scripts.
	using PolyBooleanOperation = ::Geometry2D::PolyBooleanOperation;
	using PolyJoinType = ::Geometry2D::PolyJoinType;
	using PolyEndType = ::Geometry2D::PolyEndType;

	static Geometry2D *get_singleton() { return singleton; }

	bool is_point_in_circle(const Vector2 &p_point, const Vector2 &p_circle_pos, real_t p_circle_radius);
	real_t segment_intersects_circle(const Vector2 &p_from, const Vector2 &p_to, const Vector2 &p_circle_pos, real_t p_circle_radius);
	// The crossing point, or null.
	Variant segment_intersects_segment(const Vector2 &p_from_a, const Vector2 &p_to_a, const Vector2 &p_from_b, const Vector2 &p_to_b);
	Variant line_intersects_line(const Vector2 &p_from_a, const Vector2 &p_dir_a, const Vector2 &p_from_b, const Vector2 &p_dir_b);
	// [point on p1-q1, point on p2-q2].
	Vector<Vector2> get_closest_points_between_segments(const Vector2 &p_p1, const Vector2 &p_q1, const Vector2 &p_p2, const Vector2 &p_q2);
	Vector2 get_closest_point_to_segment(const Vector2 &p_point, const Vector2 &p_a, const Vector2 &p_b);
	Vector2 get_closest_point_to_segment_uncapped(const Vector2 &p_point, const Vector2 &p_a, const Vector2 &p_b);
	bool point_is_inside_triangle(const Vector2 &p_point, const Vector2 &p_a, const Vector2 &p_b, const Vector2 &p_c) const;
	bool is_polygon_clockwise(const Vector<Vector2> &p_polygon);
	bool is_point_in_polygon(const Vector2 &p_point, const Vector<Vector2> &p_polygon);
	Vector<int> triangulate_polygon(const Vector<Vector2> &p_polygon);
	Vector<int> triangulate_delaunay(const Vector<Vector2> &p_points);
	Vector<Vector2> convex_hull(const Vector<Vector2> &p_points);
	// The polygon lists below are arrays typed to PackedVector2Array.
	Array decompose_polygon_in_convex(const Vector<Vector2> &p_polygon);
	Array merge_polygons(const Vector<Vector2> &p_polygon_a, const Vector<Vector2> &p_polygon_b);
	Array clip_polygons(const Vector<Vector2> &p_polygon_a, const Vector<Vector2> &p_polygon_b);
	Array intersect_polygons(const Vector<Vector2> &p_polygon_a, const Vector<Vector2> &p_polygon_b);
	Array exclude_polygons(const Vector<Vector2> &p_polygon_a, const Vector<Vector2> &p_polygon_b);
	Array clip_polyline_with_polygon(const Vector<Vector2> &p_polyline, const Vector<Vector2> &p_polygon);
	Array intersect_polyline_with_polygon(const Vector<Vector2> &p_polyline, const Vector<Vector2> &p_polygon);
	Array offset_polygon(const Vector<Vector2> &p_polygon, real_t p_delta, PolyJoinType p_join_type = ::Geometry2D::JOIN_SQUARE);
	Array offset_polyline(const Vector<Vector2> &p_polygon, real_t p_delta, PolyJoinType p_join_type = ::Geometry2D::JOIN_SQUARE, PolyEndType p_end_type = ::Geometry2D::END_SQUARE);
	// {"points": positions, "size": atlas size}.
	Dictionary make_atlas(const Vector<Vector2> &p_rects);
	// Typed to Vector2i.
	Array bresenham_line(const Vector2i &p_from, const Vector2i &p_to);

	// The first instance is the singleton.
	Geometry2D() {
		if (!singleton) {
			singleton = this;
		}
	}
	~Geometry2D() override {
		if (singleton == this) {
			singleton = nullptr;
		}
	}
};

// The script face of the 3D geometry routines; stateless, any thread.
class Geometry3D : public Object {
	VXCLASS(Geometry3D, Object);

	static Geometry3D *singleton;

protected:
	static void _bind_methods();

public:
	static Geometry3D *get_singleton() { return singleton; }

	// Plane lists in and out are arrays typed to Plane.
	Vector<Vector3> compute_convex_mesh_points(const Array &p_planes);
	Array build_box_planes(const Vector3 &p_extents);
	Array build_cylinder_planes(float p_radius, float p_height, int p_sides, Vector3::Axis p_axis = Vector3::AXIS_Z);
	Array build_capsule_planes(float p_radius, float p_height, int p_sides, int p_lats, Vector3::Axis p_axis = Vector3::AXIS_Z);
	// [point on p1-p2, point on q1-q2].
	Vector<Vector3> get_closest_points_between_segments(const Vector3 &p_p1, const Vector3 &p_p2, const Vector3 &p_q1, const Vector3 &p_q2);
	Vector3 get_closest_point_to_segment(const Vector3 &p_point, const Vector3 &p_a, const Vector3 &p_b);
	Vector3 get_closest_point_to_segment_uncapped(const Vector3 &p_point, const Vector3 &p_a, const Vector3 &p_b);
	Vector3 get_triangle_barycentric_coords(const Vector3 &p_point, const Vector3 &p_v0, const Vector3 &p_v1, const Vector3 &p_v2);
	// The hit point, or null.
	Variant ray_intersects_triangle(const Vector3 &p_from, const Vector3 &p_dir, const Vector3 &p_v0, const Vector3 &p_v1, const Vector3 &p_v2);
	Variant segment_intersects_triangle(const Vector3 &p_from, const Vector3 &p_to, const Vector3 &p_v0, const Vector3 &p_v1, const Vector3 &p_v2);
	// [hit point, normal], or empty.
	Vector<Vector3> segment_intersects_sphere(const Vector3 &p_from, const Vector3 &p_to, const Vector3 &p_sphere_pos, real_t p_sphere_radius);
	Vector<Vector3> segment_intersects_cylinder(const Vector3 &p_from, const Vector3 &p_to, float p_height, float p_radius);
	Vector<Vector3> segment_intersects_convex(const Vector3 &p_from, const Vector3 &p_to, const Array &p_planes);
	Vector<Vector3> clip_polygon(const Vector<Vector3> &p_points, const Plane &p_plane);
	Vector<int32_t> tetrahedralize_delaunay(const Vector<Vector3> &p_points);

	// The first instance is the singleton.
	Geometry3D() {
		if (!singleton) {
			singleton = this;
		}
	}
	~Geometry3D() override {
		if (singleton == this) {
			singleton = nullptr;
		}
	}
};

class Logger : public RefCounted {
	VXCLASS(Logger, RefCounted);

protected:
	static void _bind_methods();

	VXVIRTUAL(void, _log_error, String, String, int, String, String, bool, int, Array)
	VXVIRTUAL(void, _log_message, String, bool)

public:
	enum ErrorType {
		ERROR_TYPE_ERROR,
		ERROR_TYPE_WARNING,
		ERROR_TYPE_SCRIPT,
		ERROR_TYPE_SHADER,
	};

	// Call the script's (or extension's) hooks; nothing without them.
	virtual void log_error(const char *p_function, const char *p_file, int p_line, const char *p_code, const char *p_rationale, bool p_editor_notify, int p_type, const Array &p_script_backtraces);
	virtual void log_message(const String &p_text, bool p_error);
};

// The script-facing OS: forwards to the OS layer. Process, pipe, shell and
// console operations are not here yet.
class OS : public Object {
	VXCLASS(OS, Object);

public:
	enum RenderingDriver {
		RENDERING_DRIVER_VULKAN,
		RENDERING_DRIVER_OPENGL3,
		RENDERING_DRIVER_D3D12,
		RENDERING_DRIVER_METAL,
	};

	enum SystemDir {
		SYSTEM_DIR_DESKTOP,
		SYSTEM_DIR_DCIM,
		SYSTEM_DIR_DOCUMENTS,
		SYSTEM_DIR_DOWNLOADS,
		SYSTEM_DIR_MOVIES,
		SYSTEM_DIR_MUSIC,
		SYSTEM_DIR_PICTURES,
		SYSTEM_DIR_RINGTONES,
	};

	enum StdHandleType {
		STD_HANDLE_INVALID,
		STD_HANDLE_CONSOLE,
		STD_HANDLE_FILE,
		STD_HANDLE_PIPE,
		STD_HANDLE_UNKNOWN,
	};

	// The forwarding logger in the OS layer's chain.
	class LoggerBind : public ::Logger {
		friend class OS;
		::Mutex lock;
		LocalVector<Ref<CoreBind::Logger>> loggers;

		LocalVector<Ref<CoreBind::Logger>> _snapshot();

	public:
		void log_message(const char *p_format, va_list p_list, bool p_err) override __attribute__((format(printf, 2, 0)));
		void log_error(const char *p_function, const char *p_file, int p_line, const char *p_code, const char *p_rationale, bool p_editor_notify = false, ErrorType p_type = ERROR_TYPE_ERROR, const Vector<Ref<ScriptBacktrace>> &p_script_backtraces = {}) override;
	};

private:
	static OS *singleton;
	// Owned by the OS layer's logger chain once installed.
	LoggerBind *logger_bind = nullptr;
	// Each tag is asked of the OS layer once; any thread.
	mutable ::Mutex feature_cache_lock;
	mutable HashMap<String, bool> feature_answer_cache;

protected:
	static void _bind_methods();

public:
	static OS *get_singleton() { return singleton; }

	// A size below 0 is refused.
	Vector<uint8_t> get_entropy(int p_size);
	String get_system_ca_certificates();
	int get_processor_count() const;
	String get_processor_name() const;
	String get_name() const;
	String get_distribution_name() const;
	String get_version() const;
	String get_version_alias() const;
	String get_model_name() const;
	String get_unique_id() const;
	bool is_sandboxed() const;
	bool is_debug_build() const { return true; }
	bool is_stdout_verbose() const;
	bool is_userfs_persistent() const;
	bool has_feature(const String &p_feature) const;

	virtual Vector<String> get_connected_midi_inputs();
	virtual void open_midi_inputs();
	virtual void close_midi_inputs();

	void alert(const String &p_alert, const String &p_title = "Alert!");
	// Reports the message as fatal and stops the process abnormally, so the
	// platform's crash handler runs; never returns.
	void crash(const String &p_message);

	void set_low_processor_usage_mode(bool p_enabled);
	bool is_in_low_processor_usage_mode() const;
	void set_low_processor_usage_mode_sleep_usec(int p_usec);
	int get_low_processor_usage_mode_sleep_usec() const;
	void set_delta_smoothing(bool p_enabled);
	bool is_delta_smoothing_enabled() const;
	// Negative delays are refused; long ones are slept in 32-bit pieces.
	void delay_usec(int p_usec) const;
	void delay_msec(int p_msec) const;

	Vector<String> get_system_fonts() const;
	String get_system_font_path(const String &p_font_name, int p_weight = 400, int p_stretch = 100, bool p_italic = false) const;
	Vector<String> get_system_font_path_for_text(const String &p_font_name, const String &p_text, const String &p_locale = String(), const String &p_script = String(), int p_weight = 400, int p_stretch = 100, bool p_italic = false) const;

	bool has_environment(const String &p_var) const;
	String get_environment(const String &p_var) const;
	void set_environment(const String &p_var, const String &p_value) const;
	void unset_environment(const String &p_var) const;

	String get_locale() const;
	String get_locale_language() const;

	uint64_t get_static_memory_usage() const;
	uint64_t get_static_memory_peak_usage() const;
	Dictionary get_memory_info() const;

	Error move_to_trash(const String &p_path) const;
	String get_user_data_dir() const;
	String get_system_dir(SystemDir p_dir, bool p_shared_storage = true) const;
	String get_config_dir() const;
	String get_data_dir() const;
	String get_cache_dir() const;
	String get_temp_dir() const;

	String get_keycode_string(Key p_code) const;
	bool is_keycode_unicode(char32_t p_unicode) const;
	Key find_keycode_from_string(const String &p_code) const;

	// While on, files opened for writing are written beside the target and
	// swapped in when closed (the platform's safe save).
	void set_use_file_access_save_and_swap(bool p_enable);
	Error set_thread_name(const String &p_name);
	::Thread::ID get_thread_caller_id() const;
	::Thread::ID get_main_thread_id() const;

	bool request_permission(const String &p_name);
	bool request_permissions();
	Vector<String> get_granted_permissions() const;
	void revoke_granted_permissions();

	String get_executable_path() const;
	// The exit code, or -1 when the program could not run. The captured
	// output is appended to r_output as one text, unless r_output is the
	// default array (the script passed none).
	int execute(const String &p_path, const Vector<String> &p_arguments, Array r_output = default_array(), bool p_read_stderr = false, bool p_open_console = false);
	Dictionary execute_with_pipe(const String &p_path, const Vector<String> &p_arguments, bool p_blocking = true);
	// The new process's id, or -1.
	int create_process(const String &p_path, const Vector<String> &p_arguments, bool p_open_console = false);
	int create_instance(const Vector<String> &p_arguments);
	Error open_with_program(const String &p_program_path, const Vector<String> &p_paths);
	Error kill(int p_pid);
	bool is_process_running(int p_pid) const;
	int get_process_exit_code(int p_pid) const;
	int get_process_id() const;
	// Engine paths ("res://", "user://") are passed on as they are, with a
	// warning: they mean nothing to the desktop shell.
	Error shell_open(const String &p_uri);
	Error shell_show_in_file_manager(const String &p_path, bool p_open_folder = true);
	String read_string_from_stdin(int64_t p_buffer_size = 1024);
	Vector<uint8_t> read_buffer_from_stdin(int64_t p_buffer_size = 1024);
	StdHandleType get_stdin_type() const;
	StdHandleType get_stdout_type() const;
	StdHandleType get_stderr_type() const;
	Vector<String> get_cmdline_args();
	Vector<String> get_cmdline_user_args();
	// Driver name and version of the video adapter in use; empty while no
	// rendering server exists.
	Vector<String> get_video_adapter_driver_info() const;
	void set_restart_on_exit(bool p_restart, const Vector<String> &p_restart_arguments = Vector<String>());
	bool is_restart_on_exit_set() const;
	Vector<String> get_restart_on_exit_arguments() const;

	// Older signatures kept for scripts that call them.
	String _read_string_from_stdin_compat() { return read_string_from_stdin(1024); }
	Dictionary _execute_with_pipe_compat(const String &p_path, const Vector<String> &p_arguments) { return execute_with_pipe(p_path, p_arguments, true); }

	void add_logger(const Ref<CoreBind::Logger> &p_logger);
	void remove_logger(const Ref<CoreBind::Logger> &p_logger);
	// Drops the script loggers written in p_language, before it finishes.
	void detach_language_loggers(ScriptLanguage *p_language);

	// The first instance is the singleton.
	OS();
	~OS() override;
};

// The script faces of the resource loader and saver; stateless forwarders.
class ResourceLoader : public Object {
	VXCLASS(ResourceLoader, Object);

	static ResourceLoader *singleton;

protected:
	static void _bind_methods();

public:
	enum ThreadLoadStatus {
		THREAD_LOAD_INVALID_RESOURCE,
		THREAD_LOAD_IN_PROGRESS,
		THREAD_LOAD_FAILED,
		THREAD_LOAD_LOADED,
	};

	enum CacheMode {
		CACHE_MODE_IGNORE,
		CACHE_MODE_REUSE,
		CACHE_MODE_REPLACE,
		CACHE_MODE_IGNORE_DEEP,
		CACHE_MODE_REPLACE_DEEP,
	};

	static ResourceLoader *get_singleton() { return singleton; }

	Error load_threaded_request(const String &p_path, const String &p_type_hint = String(), bool p_use_sub_threads = false, CacheMode p_cache_mode = CACHE_MODE_REUSE);
	// Fills r_progress with one float, unless it is the binding's own
	// default array (the script passed none).
	ThreadLoadStatus load_threaded_get_status(const String &p_path, Array r_progress = default_array());
	Ref<Resource> load_threaded_get(const String &p_path);
	Ref<Resource> load(const String &p_path, const String &p_type_hint = String(), CacheMode p_cache_mode = CACHE_MODE_REUSE);
	Vector<String> get_recognized_extensions_for_type(const String &p_type);
	void add_resource_format_loader(const Ref<ResourceFormatLoader> &p_format_loader, bool p_at_front = false);
	void remove_resource_format_loader(const Ref<ResourceFormatLoader> &p_format_loader);
	Vector<String> get_dependencies(const String &p_path);
	// "uid://" texts and relative paths are made local first.
	bool has_cached(const String &p_path);
	Ref<Resource> get_cached_ref(const String &p_path);
	bool exists(const String &p_path, const String &p_type_hint = String());
	int64_t get_resource_uid(const String &p_path);
	Vector<String> list_directory(const String &p_directory);

	ResourceLoader();
	~ResourceLoader() override;
};

class ResourceSaver : public Object {
	VXCLASS(ResourceSaver, Object);

	static ResourceSaver *singleton;

protected:
	static void _bind_methods();

public:
	enum SaverFlags {
		FLAG_NONE = 0,
		FLAG_RELATIVE_PATHS = 1,
		FLAG_BUNDLE_RESOURCES = 2,
		FLAG_CHANGE_PATH = 4,
		FLAG_OMIT_EDITOR_PROPERTIES = 8,
		FLAG_SAVE_BIG_ENDIAN = 16,
		FLAG_COMPRESS = 32,
		FLAG_REPLACE_SUBRESOURCE_PATHS = 64,
	};

	static ResourceSaver *get_singleton() { return singleton; }

	Error save(const Ref<Resource> &p_resource, const String &p_path = String(), int64_t p_flags = FLAG_NONE);
	Error set_uid(const String &p_path, int64_t p_uid);
	Vector<String> get_recognized_extensions(const Ref<Resource> &p_resource);
	void add_resource_format_saver(const Ref<ResourceFormatSaver> &p_format_saver, bool p_at_front = false);
	void remove_resource_format_saver(const Ref<ResourceFormatSaver> &p_format_saver);
	int64_t get_resource_id_for_path(const String &p_path, bool p_generate = false);

	ResourceSaver();
	~ResourceSaver() override;
};

namespace Special {

// The script face of the class database; stateless.
class ClassDB : public Object {
	VXCLASS(ClassDB, Object);

protected:
	static void _bind_methods();

public:
	enum APIType {
		API_CORE,
		API_EDITOR,
		API_EXTENSION,
		API_EDITOR_EXTENSION,
		API_NONE,
	};

	Vector<String> get_class_list() const;
	Vector<String> get_inheriters_from_class(const StringName &p_class) const;
	StringName get_parent_class(const StringName &p_class) const;
	bool class_exists(const StringName &p_class) const;
	bool is_parent_class(const StringName &p_class, const StringName &p_inherits) const;
	bool can_instantiate(const StringName &p_class) const;
	// Scripts can name any exposed class here: this is how they create
	// objects. A reference-counted object comes back holding its only
	// reference.
	Variant instantiate(const StringName &p_class) const;
	APIType class_get_api_type(const StringName &p_class) const;

	bool class_has_signal(const StringName &p_class, const StringName &p_signal) const;
	Dictionary class_get_signal(const StringName &p_class, const StringName &p_signal) const;
	Array class_get_signal_list(const StringName &p_class, bool p_no_inheritance = false) const;

	Array class_get_property_list(const StringName &p_class, bool p_no_inheritance = false) const;
	StringName class_get_property_getter(const StringName &p_class, const StringName &p_property);
	StringName class_get_property_setter(const StringName &p_class, const StringName &p_property);
	Variant class_get_property(Object *p_object, const StringName &p_property) const;
	// ERR_UNAVAILABLE without a setter record, ERR_INVALID_DATA when the
	// setter refused.
	Error class_set_property(Object *p_object, const StringName &p_property, const Variant &p_value) const;
	Variant class_get_property_default_value(const StringName &p_class, const StringName &p_property) const;

	bool class_has_method(const StringName &p_class, const StringName &p_method, bool p_no_inheritance = false) const;
	int class_get_method_argument_count(const StringName &p_class, const StringName &p_method, bool p_no_inheritance = false) const;
	Array class_get_method_list(const StringName &p_class, bool p_no_inheritance = false) const;
	// class, method, then the arguments; only static methods.
	Variant class_call_static(const Variant **p_arguments, int p_argcount, Callable::CallError &r_call_error);

	Vector<String> class_get_integer_constant_list(const StringName &p_class, bool p_no_inheritance = false) const;
	bool class_has_integer_constant(const StringName &p_class, const StringName &p_name) const;
	int64_t class_get_integer_constant(const StringName &p_class, const StringName &p_name) const;
	bool class_has_enum(const StringName &p_class, const StringName &p_name, bool p_no_inheritance = false) const;
	Vector<String> class_get_enum_list(const StringName &p_class, bool p_no_inheritance = false) const;
	Vector<String> class_get_enum_constants(const StringName &p_class, const StringName &p_enum, bool p_no_inheritance = false) const;
	StringName class_get_integer_constant_enum(const StringName &p_class, const StringName &p_name, bool p_no_inheritance = false) const;
	bool is_class_enum_bitfield(const StringName &p_class, const StringName &p_enum, bool p_no_inheritance = false) const;
	bool is_class_enabled(const StringName &p_class) const;
};

} // namespace Special

class Thread : public RefCounted {
	VXCLASS(Thread, RefCounted);

public:
	enum Priority {
		PRIORITY_LOW,
		PRIORITY_NORMAL,
		PRIORITY_HIGH,
		PRIORITY_MAX,
	};

private:
	Variant ret;
	std::atomic<bool> running { false };
	Callable target;
	::Thread thread;

	static void _start_func(void *ud);

protected:
	static void _bind_methods();

public:
	// ERR_ALREADY_IN_USE until wait_to_finish; ERR_INVALID_PARAMETER for an
	// invalid callable or priority.
	Error start(const Callable &p_callable, Priority p_priority = PRIORITY_NORMAL);
	String get_id() const;
	bool is_started() const { return thread.is_started(); }
	bool is_alive() const { return running.load(); }
	// Blocks until the callable returns; its result.
	Variant wait_to_finish();

	// Refused on the main thread.
	static void set_thread_safety_checks_enabled(bool p_enabled);
	static bool is_main_thread() { return ::Thread::is_main_thread(); }
};

class Mutex : public RefCounted {
	VXCLASS(Mutex, RefCounted);

	::Mutex mutex;

protected:
	static void _bind_methods();

public:
	void lock() { mutex.lock(); }
	bool try_lock() { return mutex.try_lock(); }
	void unlock() { mutex.unlock(); }
};

class Semaphore : public RefCounted {
	VXCLASS(Semaphore, RefCounted);

	::Semaphore semaphore;

	void _post_compat() { post(1); }

protected:
	static void _bind_methods();

public:
	void wait() { semaphore.wait(); }
	bool try_wait() { return semaphore.try_wait(); }
	// A count of 0 or less is refused.
	void post(int p_count = 1);
};

} // namespace CoreBind

VARIANT_ENUM_CAST(CoreBind::Geometry2D::PolyBooleanOperation)
VARIANT_ENUM_CAST(CoreBind::Geometry2D::PolyJoinType)
VARIANT_ENUM_CAST(CoreBind::Geometry2D::PolyEndType)
VARIANT_ENUM_CAST(CoreBind::Thread::Priority)
VARIANT_ENUM_CAST(CoreBind::Logger::ErrorType)
VARIANT_ENUM_CAST(CoreBind::OS::SystemDir)
VARIANT_ENUM_CAST(CoreBind::OS::StdHandleType)
VARIANT_ENUM_CAST(CoreBind::ResourceLoader::ThreadLoadStatus)
VARIANT_ENUM_CAST(CoreBind::Special::ClassDB::APIType)
VARIANT_ENUM_CAST(CoreBind::ResourceLoader::CacheMode)
