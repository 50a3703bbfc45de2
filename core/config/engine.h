// Engine: the engine-wide run state every subsystem reads. One instance,
// created by start-up before the core types are registered and destroyed at
// shutdown; Engine::get_singleton gives the most recently constructed one.
//
// It holds the simulation rate and time scale (with the speed multiplier and
// freeze switch the effective values derive from), the counters the main
// iteration writes, the options start-up copies in from the command line and
// the project settings, the registry of named singletons, and the build's
// identity (version, author, donor, copyright and licence tables).
//
// Derived values: effective time scale = time scale x speed multiplier;
// effective ticks = max(1, ticks x multiplier); effective step cap =
// max(cap, cap x multiplier), so a multiplier below 1 never lowers the cap.
//
// Registry: records keep their registration order; a name is registered at
// most once. Records do not own their objects.
//
// Threads: no locking. The main thread writes (start-up, the iteration, the
// scene tree); other threads read fields as they are.
#pragma once

#include "core/object/object.h"
#include "core/string/string_name.h"
#include "core/string/ustring.h"
#include "core/templates/hash_map.h"
#include "core/templates/list.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"

class Engine {
public:
	struct Singleton {
		StringName name;
		Object *ptr = nullptr;
		StringName class_name;
		bool user_created = false;
		bool editor_only = false;

		// Warns (and still builds the record) when p_ptr is a reference-counted
		// object that no Ref holds yet.
		Singleton(const StringName &p_name = StringName(), Object *p_ptr = nullptr, const StringName &p_class_name = StringName());
	};

private:
	friend class Main;

	static Engine *singleton;

	uint64_t frames_drawn = 0;
	uint32_t frame_delay = 0;
	uint64_t frame_ticks = 0;
	double process_step = 0.0;

	int32_t physics_ticks_per_second = 60;
	int32_t effective_physics_ticks_per_second = 60;
	double physics_jitter_fix = 0.5;
	double frames_per_second = 1.0;
	int32_t max_fps = 0;
	int32_t audio_output_latency = 0;
	double effective_time_scale = 1.0;
	double time_scale = 1.0;
	double speed_multiplier = 1.0;
	uint64_t physics_frames = 0;
	int32_t max_physics_steps_per_frame = 8;
	int32_t effective_max_physics_steps_per_frame = 8;
	double physics_interpolation_fraction = 0.0;

	List<Singleton> singletons;
	HashMap<StringName, Object *> singleton_ptrs;

	bool embedded_in_editor = false;
	bool print_header_enabled = true;
	String write_movie_path;
	String shader_cache_path;

	int32_t server_syncs = 0;
	bool frame_server_synced = false;
	bool time_frozen = false;

	void update_effective_values();
	// Whether some record of p_name has the flag set.
	bool _singleton_flag(const StringName &p_name, bool Singleton::*p_flag) const;

public:
	// Written directly by start-up while it parses the command line, read by
	// the rendering drivers.
	bool gpu_abort = false;
	bool gpu_validation = false;
	bool generate_spirv_debug_info = false;
	bool extra_gpu_memory_tracking = false;
	bool accurate_breadcrumbs = false;
	int32_t gpu_index = -1;

	// Written by the main iteration.
	uint64_t process_frames = 0;
	bool in_physics_frame = false;

	static Engine *get_singleton() { return singleton; }

	// Rate and time. The two rate setters refuse values <= 0 (reported).
	virtual void set_physics_ticks_per_second(int32_t p_ips);
	virtual int32_t get_physics_ticks_per_second() const { return physics_ticks_per_second; }
	virtual int32_t get_effective_physics_ticks_per_second() const { return effective_physics_ticks_per_second; }
	virtual void set_max_physics_steps_per_frame(int32_t p_max_physics_steps);
	virtual int32_t get_max_physics_steps_per_frame() const { return max_physics_steps_per_frame; }
	virtual int32_t get_effective_max_physics_steps_per_frame() const { return effective_max_physics_steps_per_frame; }
	// Clamped at 0 (no cap).
	virtual void set_max_fps(int32_t p_fps);
	virtual int32_t get_max_fps() const { return max_fps; }
	// Clamped at 1 millisecond.
	virtual void set_audio_output_latency(int32_t p_msec);
	virtual int32_t get_audio_output_latency() const { return audio_output_latency; }
	virtual double get_frames_per_second() const { return frames_per_second; }
	virtual ~Engine();

	void set_time_scale(double p_scale);
	double get_time_scale() const { return time_frozen ? 0.0 : time_scale; }
	void set_speed_multiplier(double p_multiplier);
	double get_effective_time_scale() const { return time_frozen ? 0.0 : effective_time_scale; }
	double get_time_scale_ignoring_freeze() const { return effective_time_scale; }
	void set_time_frozen(bool p_frozen) { time_frozen = p_frozen; }
	bool is_time_frozen() const { return time_frozen; }
	// Negative values become 0.
	void set_physics_jitter_fix(double p_threshold);
	double get_physics_jitter_fix() const { return physics_jitter_fix; }
	void set_frame_delay(uint32_t p_msec) { frame_delay = p_msec; }
	uint32_t get_frame_delay() const { return frame_delay; }

	// Counters and frame values.
	uint64_t get_frames_drawn() const { return frames_drawn; }
	uint64_t get_process_frames() const { return process_frames; }
	uint64_t get_physics_frames() const { return physics_frames; }
	bool is_in_physics_frame() const { return in_physics_frame; }
	uint64_t get_frame_ticks() const { return frame_ticks; }
	double get_process_step() const { return process_step; }
	double get_physics_interpolation_fraction() const { return physics_interpolation_fraction; }
	// Written by the main iteration.
	void set_frame_ticks(uint64_t p_ticks) { frame_ticks = p_ticks; }
	void set_process_step(double p_step) { process_step = p_step; }
	void set_physics_interpolation_fraction(double p_fraction) { physics_interpolation_fraction = p_fraction; }
	void set_frames_per_second(double p_fps) { frames_per_second = p_fps; }
	void increment_physics_frames() { physics_frames++; }
	// After each drawn frame: continues or ends the streak of frames that
	// forced a rendering-server synchronisation.
	void increment_frames_drawn();
	// Marks the current frame as synchronised; true once the streak of such
	// frames is longer than five, when the rendering server warns.
	bool notify_frame_server_synced();

	// Options.
	bool is_gpu_abort_enabled() const { return gpu_abort; }
	bool is_gpu_validation_enabled() const { return gpu_validation; }
	bool is_generate_spirv_debug_info_enabled() const { return generate_spirv_debug_info; }
	bool is_extra_gpu_memory_tracking_enabled() const { return extra_gpu_memory_tracking; }
	bool is_accurate_breadcrumbs_enabled() const { return accurate_breadcrumbs; }
	int32_t get_gpu_index() const { return gpu_index; }
	void set_embedded_in_editor(bool p_enabled) { embedded_in_editor = p_enabled; }
	bool is_embedded_in_editor() const { return embedded_in_editor; }
	void set_write_movie_path(const String &p_path) { write_movie_path = p_path; }
	String get_write_movie_path() const { return write_movie_path; }
	void set_shader_cache_path(const String &p_path) { shader_cache_path = p_path; }
	String get_shader_cache_path() const { return shader_cache_path; }
	void set_print_header(bool p_enabled) { print_header_enabled = p_enabled; }
	bool is_print_header_enabled() const { return print_header_enabled; }
	// This run-time has no editor.
	bool is_editor_hint() const { return false; }

	// Printing switches (process-wide) and the start-up banner lines, printed
	// only while the header is enabled.
	void set_print_to_stdout(bool p_enabled);
	bool is_printing_to_stdout() const;
	void set_print_error_messages(bool p_enabled);
	bool is_printing_error_messages() const;
	void print_header(const String &p_string) const;
	void print_header_rich(const String &p_string) const;

	// Singleton registry.
	void add_singleton(const Singleton &p_singleton);
	void remove_singleton(const StringName &p_name);
	bool has_singleton(const StringName &p_name) const;
	// Null, with a report, for an unregistered name.
	Object *get_singleton_object(const StringName &p_name) const;
	bool is_singleton_user_created(const StringName &p_name) const;
	bool is_singleton_editor_only(const StringName &p_name) const;
	// Appends every record in registration order to *p_singletons.
	void get_singletons(List<Singleton> *p_singletons);

	// Identity; each call builds a new value.
	Dictionary get_version_info() const;
	Dictionary get_author_info() const;
	Dictionary get_donor_info() const;
	Array get_copyright_info() const;
	Dictionary get_license_info() const;
	String get_license_text() const;
	String get_architecture_name() const;

	Engine();
};
