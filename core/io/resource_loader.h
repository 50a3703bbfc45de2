// The resource loader: the format loader interface (ResourceFormatLoader) and
// the static front end (ResourceLoader) through which every resource is read.
//
// Sections of ResourceLoader:
//   table      the ordered table of format loaders (at most MAX_LOADERS; slot
//              0 is asked first) and the script-defined loaders
//   load       load() and the body of one load, _load(), with the queries
//   remap      _path_remap: translation remaps, uid:// texts, ".remap" files
//   tasks      load tasks keyed by local path, their tokens, awaiting,
//              cyclic-load detection, deferred "changed" connections
//   requests   background requests (load_threaded_*) and their progress
//
// Every load, even a synchronous one, runs as a task keyed by its local
// path: concurrent loads of one path share one execution and one resource.
// A task runs on the calling thread, or as a worker-pool task when started
// from a pool task or by a background request. A LoadToken is the counted
// handle of one task; the task record lives until its last token goes.
//
// Threads: any thread may load and query. The loader table is changed only at
// start-up and shut-down (no lock). tasks_lock (non-recursive, counted per
// thread) guards the task table, the request table and every task field; it
// is never held while a format loader runs, and it may be held while the
// resource cache lock is taken, never the reverse. Waiting threads never run
// a task a second time: they wait through the pool for the task's pool id,
// or on the task's condition.
//
// Format loaders write load progress through r_progress from the loading
// thread while others read it: store it with std::atomic_ref<float>.
#pragma once

#include "core/io/resource.h"
#include "core/io/resource_uid.h"
#include "core/object/ref_counted.h"
#include "core/object/vx_virtual_method.h"
#include "core/os/thread.h"
#include "core/string/ustring.h"
#include "core/templates/hash_map.h"
#include "core/templates/hash_set.h"
#include "core/templates/list.h"
#include "core/templates/self_list.h"
#include "core/templates/vector.h"
#include "core/variant/type_info.h"

class ResourceFormatLoader : public RefCounted {
	VXCLASS(ResourceFormatLoader, RefCounted);

public:
	enum CacheMode {
		CACHE_MODE_IGNORE,
		CACHE_MODE_REUSE,
		CACHE_MODE_REPLACE,
		CACHE_MODE_IGNORE_DEEP,
		CACHE_MODE_REPLACE_DEEP,
	};

protected:
	static void _bind_methods();

	VXVIRTUAL_CONST(PackedStringArray, _get_recognized_extensions)
	VXVIRTUAL_CONST(bool, _recognize_path, String, StringName)
	VXVIRTUAL_CONST(bool, _handles_type, StringName)
	VXVIRTUAL_CONST(String, _get_resource_type, String)
	VXVIRTUAL_CONST(String, _get_resource_script_class, String)
	VXVIRTUAL_CONST(int64_t, _get_resource_uid, String)
	VXVIRTUAL_CONST(PackedStringArray, _get_dependencies, String, bool)
	VXVIRTUAL_CONST(int64_t, _rename_dependencies, String, Dictionary)
	VXVIRTUAL_CONST(bool, _exists, String)
	VXVIRTUAL_CONST(PackedStringArray, _get_classes_used, String)
	VXVIRTUAL_REQUIRED_CONST(Variant, _load, String, String, bool, int)

public:
	// Null when no loader override answers; r_error keeps what the override
	// stored (an int answer of _load is the error).
	virtual Ref<Resource> load(const String &p_path, const String &p_original_path = String(), Error *r_error = nullptr, bool p_use_sub_threads = false, float *r_progress = nullptr, CacheMode p_cache_mode = CACHE_MODE_REUSE);
	virtual bool exists(const String &p_path) const;
	virtual void get_recognized_extensions(List<String> *p_extensions) const;
	virtual void get_recognized_extensions_for_type(const String &p_type, List<String> *p_extensions) const;
	// Default: the path ends in "." plus one of the recognized extensions
	// (of the type, when given), compared without case.
	virtual bool recognize_path(const String &p_path, const String &p_for_type = String()) const;
	virtual bool handles_type(const String &p_type) const;
	virtual void get_classes_used(const String &p_path, HashSet<StringName> *r_classes);
	virtual String get_resource_type(const String &p_path) const;
	virtual String get_resource_script_class(const String &p_path) const;
	// Without uid support: the first line of the path's ".uid" side file.
	virtual ResourceUID::ID get_resource_uid(const String &p_path) const;
	virtual bool has_uid_support() const;
	virtual void get_dependencies(const String &p_path, List<String> *p_dependencies, bool p_add_types = false);
	virtual Error rename_dependencies(const String &p_path, const HashMap<String, String> &p_map);
	virtual bool is_import_current(const String &p_path) const { return true; }
	virtual bool is_import_source(const String &p_path) const { return false; }
	virtual int get_import_order(const String &p_path) const { return 0; }
	virtual String get_import_group_path(const String &p_path) const { return String(); }

	~ResourceFormatLoader() override {}
};

VARIANT_ENUM_CAST(ResourceFormatLoader::CacheMode);

typedef void (*ResourceLoadedCallback)(Ref<Resource> p_resource, const String &p_path);

class ResourceLoader {
	friend class LoadToken;
	friend class ResourceLoaderTestAccess;

public:
	enum ThreadLoadStatus {
		THREAD_LOAD_INVALID_RESOURCE,
		THREAD_LOAD_IN_PROGRESS,
		THREAD_LOAD_FAILED,
		THREAD_LOAD_LOADED,
	};

	enum LoadThreading {
		THREADING_CALLER,
		THREADING_ONE_TASK,
		THREADING_SUB_TASKS,
	};

	static constexpr int MAX_LOADERS = 64;

	struct LoadTask;

	class LoadToken : public RefCounted {
		VXCLASS(LoadToken, RefCounted);

	public:
		// Empty once the task was released.
		String local_path;
		// A task of an ignoring load that another task of the path holds the
		// table entry for; owned.
		LoadTask *private_task = nullptr;

		void release_task();
		~LoadToken() override;
	};

	struct DeferredConnection {
		Resource *source = nullptr;
		Callable callable;
		uint32_t flags = 0;
	};

	struct LoadTask {
		int64_t pool_task_id = 0;
		Thread::ID owner_thread_id = 0;
		void *completion_cv = nullptr; // std::condition_variable, owned
		uint32_t waiter_count = 0;
		LoadToken *token = nullptr;
		String local_path;
		String type_hint;
		// Written by the loading thread, read by pollers: std::atomic_ref.
		float progress = 0.0f;
		float reported_progress = 0.0f;
		uint64_t last_poll_frame = UINT64_MAX;
		ThreadLoadStatus status = THREAD_LOAD_IN_PROGRESS;
		ResourceFormatLoader::CacheMode cache_mode = ResourceFormatLoader::CACHE_MODE_REUSE;
		Error error = OK;
		Ref<Resource> resource;
		HashSet<String> dependency_paths;
		// Whole bools, not bit-fields: the running thread reads use_sub_threads
		// without the lock while waiters write the others under it.
		// pool_task_id is this task's own pool task (not one it runs inline in).
		bool pool_owned = false;
		bool pool_waited = false;
		bool pending = true;
		bool progress_visit = false;
		bool use_sub_threads = false;
		LocalVector<DeferredConnection> deferred_connections;
	};

private:
	static Ref<ResourceFormatLoader> loaders[MAX_LOADERS];
	static int loader_count;
	static ResourceLoadedCallback loaded_callback;
	static bool create_missing_resources;

	static HashMap<String, Vector<String>> translation_remaps;
	// Live translation-remapped resources, newest first; guarded by the
	// resource cache lock. Dead ids are skipped when reloading.
	static LocalVector<ObjectID> remapped_resources;

	static HashMap<String, LoadTask *> thread_load_tasks;
	// A background request per spelling of a path, each with its own count
	// of requests not yet collected; each entry holds one token reference.
	struct Request {
		LoadToken *token = nullptr;
		uint32_t count = 0;
	};
	static HashMap<String, Request> request_tokens;
	static bool cleanup_in_progress;

	static void execute_task(void *p_task);
	// Unregisters the token's task; the pool task id still to be waited
	// for, or 0.
	static int64_t _release_token_task(LoadToken *p_token);
	static LoadTask *_request_task(const LoadToken *p_token);
	static Ref<LoadToken> _load_start_locked(const String &p_path, const String &p_local_path, const String &p_type_hint, LoadThreading p_thread_mode, ResourceFormatLoader::CacheMode p_cache_mode, bool p_for_request);
	static void _await_task(LoadTask &p_task, LoadToken *p_token);
	static float _task_progress_locked(const String &p_path);
	static Ref<Resource> _load_script_loader_or_saver(const String &p_script_path, const char *p_base, String &r_base_type);
	static bool _add_script_loader(const String &p_script_path);
	static void _fill_translation_remaps(const Dictionary &p_remaps);
	static String _read_remap_file(const String &p_path, const String &p_fallback);

public:
	// --- table ---
	static void add_resource_format_loader(Ref<ResourceFormatLoader> p_format_loader, bool p_at_front = false);
	static void remove_resource_format_loader(Ref<ResourceFormatLoader> p_format_loader);
	static int get_loader_count() { return loader_count; }
	static Ref<ResourceFormatLoader> get_loader(int p_index);
	static bool add_custom_resource_format_loader(const String &p_script_path);
	static Ref<ResourceFormatLoader> find_custom_loader(const String &p_script_path);
	static void register_script_loaders();
	static void unregister_script_loaders();
	static void set_loaded_callback(ResourceLoadedCallback p_callback) { loaded_callback = p_callback; }
	static void set_create_missing_resources(bool p_enable) { create_missing_resources = p_enable; }
	static bool get_create_missing_resources() { return create_missing_resources; }
	static void initialize() {}
	static void finalize() {}

	// --- load ---
	static Ref<Resource> load(const String &p_path, const String &p_type_hint = String(), ResourceFormatLoader::CacheMode p_cache_mode = ResourceFormatLoader::CACHE_MODE_REUSE, Error *r_error = nullptr);
	static Ref<Resource> _load(const String &p_path, const String &p_original_path, const String &p_type_hint, ResourceFormatLoader::CacheMode p_cache_mode, Error *r_error, bool p_use_sub_threads, float *r_progress);
	static String to_local_path(const String &p_path);

	// --- queries ---
	static bool exists(const String &p_path, const String &p_type_hint = String());
	static String get_resource_type(const String &p_path);
	static String get_resource_script_class(const String &p_path);
	static ResourceUID::ID get_resource_uid(const String &p_path);
	static void get_recognized_extensions_for_type(const String &p_type, List<String> *p_extensions);
	static void get_dependencies(const String &p_path, List<String> *p_dependencies, bool p_add_types = false);
	static Error rename_dependencies(const String &p_path, const HashMap<String, String> &p_map);
	static void get_classes_used(const String &p_path, HashSet<StringName> *r_classes);
	static String get_import_group_path(const String &p_path);
	static bool is_import_current(const String &p_path);
	static bool is_import_source(const String &p_path);
	static bool needs_uid_file(const String &p_path);
	static String imported_path(const String &p_path);
	static Vector<String> list_directory(const String &p_directory);

	// --- nested-load overrides ---
	static Ref<Resource> get_resource_override(const String &p_path);
	static Ref<Resource> ensure_resource_ref_override_for_outer_load(const String &p_path, const String &p_res_type);
	static int get_load_nesting();

	// --- remap ---
	static String _path_remap(const String &p_path, bool *r_translation_remapped = nullptr);
	static String remap_path(const String &p_path) { return _path_remap(p_path); }
	static void read_translation_remaps();
	static void drop_translation_remaps();
	static void reload_translated_resources();
	// Marks a loaded resource as coming from a translation remap, so that a
	// locale change reloads it.
	static void set_translation_remapped(Resource *p_resource, bool p_remapped);

	// --- tasks ---
	static Ref<LoadToken> _load_start(const String &p_path, const String &p_type_hint, LoadThreading p_thread_mode, ResourceFormatLoader::CacheMode p_cache_mode, bool p_for_request = false);
	// The caller holds tasks_lock once.
	static Ref<Resource> _load_complete_inner(LoadToken &p_load_token, Error *r_error);
	static Ref<Resource> await_load(const Ref<LoadToken> &p_load_token, Error *r_error);
	static void clear_load_tasks();
	static bool is_cleaning_up();
	static bool force_load_progress();
	static void set_on_import_thread(bool p_value);
	static void defer_changed_connect(Resource *p_source, const Callable &p_callable, uint32_t p_flags);
	static void defer_changed_disconnect(Resource *p_source, const Callable &p_callable);
	static void emit_deferred_changed(Resource *p_source);

	// --- requests ---
	static Error load_threaded_request(const String &p_path, const String &p_type_hint = String(), bool p_use_sub_threads = false, ResourceFormatLoader::CacheMode p_cache_mode = ResourceFormatLoader::CACHE_MODE_REUSE);
	static ThreadLoadStatus load_threaded_get_status(const String &p_path, float *r_progress = nullptr);
	static Ref<Resource> load_threaded_get(const String &p_path, Error *r_error = nullptr);
	static float task_progress(const String &p_path);
};
