// VXExtensionManager: the registry of loaded native extensions, in load
// order, keyed by the path each was loaded from. It steps every extension
// through the initialization levels together with the engine, brings an
// extension loaded late up to the level already reached, runs the main-loop
// callbacks and merges the class icon paths extensions declare.
//
// One instance, created by core registration and published as the engine
// singleton "VXExtensionManager". Main thread only; no locks.
//
// Levels: initialize_extensions must go up one level at a time and
// deinitialize_extensions come down from the current level; every walk over
// the extensions, deinitialization included, runs in load order.
#pragma once

#include "core/extension/vxextension.h"
#include "core/io/resource_loader.h"
#include "core/object/vx_virtual_method.h"
#include "core/templates/hash_set.h"

VX_EXTENSION_PTR_NAME(VXExtensionInitializationFunction, "VXExtensionInitializationFunction")

class VXExtensionManager : public Object {
	VXCLASS(VXExtensionManager, Object);

	static VXExtensionManager *singleton;

	int32_t current_level = -1;
	HashMap<String, Ref<VXExtension>> loaded_extensions;
	HashMap<String, String> icon_paths_by_class;
	bool main_loop_started = false;
	bool main_loop_shut_down = false;

	void _bring_up(const Ref<VXExtension> &p_extension);
	void _tear_down(const Ref<VXExtension> &p_extension);
	// Calls one of the three main-loop callbacks of every extension that has it.
	void _run_callbacks(void (*VXExtension::*p_callback)());

protected:
	static void _bind_methods();

public:
	enum LoadStatus {
		LOAD_STATUS_OK,
		LOAD_STATUS_FAILED,
		LOAD_STATUS_ALREADY_LOADED,
		LOAD_STATUS_NOT_LOADED,
		LOAD_STATUS_NEEDS_RESTART,
	};

	static VXExtensionManager *get_singleton() { return singleton; }

	// The common road of every load: open, bring up to the current level,
	// run the startup callback when the main loop already started, then keep.
	LoadStatus load_with_loader(const String &p_path, const Ref<VXExtensionLoader> &p_loader);
	// p_path names an extension configuration file.
	LoadStatus load_extension(const String &p_path);
	// p_path must use the "liborvex://" scheme.
	LoadStatus load_extension_from_function(const String &p_path, VXExtensionConstPtr<VXExtensionInitializationFunction> p_init_func);
	// Extensions are not reloaded at run time: always LOAD_STATUS_FAILED.
	LoadStatus reload_extension(const String &p_path);
	LoadStatus unload_extension(const String &p_path);
	bool is_extension_loaded(const String &p_path) const;
	Vector<String> get_loaded_extensions() const;
	// Null (reported) when nothing is loaded under p_path.
	Ref<VXExtension> get_extension(const String &p_path);

	bool has_class_icon(const String &p_class) const { return icon_paths_by_class.has(p_class); }
	String get_class_icon(const String &p_class) const;

	// Loads every extension the project's extension list names (one path a
	// line); a missing list loads nothing.
	void load_extensions();
	// Makes the loaded set and the list file follow p_paths: loads what is
	// new, unloads what is left out and whose file is gone. True when a
	// restart is needed (never here).
	bool apply_extension_set(const HashSet<String> &p_paths);

	void initialize_extensions(VXExtension::InitializationLevel p_level);
	void deinitialize_extensions(VXExtension::InitializationLevel p_level);
	int32_t get_current_level() const { return current_level; }

	void run_startup_callbacks();
	void run_frame_callbacks();
	void run_shutdown_callbacks();

	VXExtensionManager();
	~VXExtensionManager() override;
};

VARIANT_ENUM_CAST(VXExtensionManager::LoadStatus)

// Loads ".vxextension" files as extensions through the manager.
class VXExtensionResourceLoader : public ResourceFormatLoader {
	VXCLASS(VXExtensionResourceLoader, ResourceFormatLoader);

public:
	static Error load_vxextension_resource(const String &p_path, Ref<VXExtension> &r_extension);

	Ref<Resource> load(const String &p_path, const String &p_original_path = String(), Error *r_error = nullptr, bool p_use_sub_threads = false, float *r_progress = nullptr, CacheMode p_cache_mode = CACHE_MODE_REUSE) override;
	void get_recognized_extensions(List<String> *p_extensions) const override;
	bool handles_type(const String &p_type) const override;
	String get_resource_type(const String &p_path) const override;
};
