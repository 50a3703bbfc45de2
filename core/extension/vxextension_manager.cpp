#include "core/extension/vxextension_manager.h"

#include "core/extension/vxextension_function_loader.h"
#include "core/extension/vxextension_library_loader.h"
#include "core/extension/vxextension_special_compat_hashes.h"
#include "core/io/dir_access.h"
#include "core/io/file_access.h"
#include "core/os/os.h"
#include "core/variant/variant_glue.h"
#include "core/object/class_db.h"

VXExtensionManager *VXExtensionManager::singleton = nullptr;

VXExtensionManager::VXExtensionManager() {
	ERR_FAIL_COND(singleton != nullptr);
	singleton = this;
	VXExtensionSpecialCompatHashes::initialize();
}

VXExtensionManager::~VXExtensionManager() {
	if (singleton == this) {
		singleton = nullptr;
	}
	VXExtensionSpecialCompatHashes::finalize();
	loaded_extensions.clear();
	icon_paths_by_class.clear();
}

// --- Loading and unloading ------------------------------------------------------------

void VXExtensionManager::_bring_up(const Ref<VXExtension> &p_extension) {
	for (int32_t level = 0; level <= current_level; level++) {
		p_extension->initialize_library(VXExtension::InitializationLevel(level));
	}
	for (const KeyValuePair<String, String> &kv : p_extension->class_icon_paths) {
		icon_paths_by_class[kv.key] = kv.value;
	}
}

void VXExtensionManager::_tear_down(const Ref<VXExtension> &p_extension) {
	if (!main_loop_shut_down && p_extension->shutdown_callback) {
		p_extension->shutdown_callback();
	}
	for (int32_t level = current_level; level >= 0; level--) {
		p_extension->deinitialize_library(VXExtension::InitializationLevel(level));
	}
	for (const KeyValuePair<String, String> &kv : p_extension->class_icon_paths) {
		icon_paths_by_class.erase(kv.key);
	}
	p_extension->startup_callback = nullptr;
	p_extension->shutdown_callback = nullptr;
	p_extension->frame_callback = nullptr;
}

VXExtensionManager::LoadStatus VXExtensionManager::load_with_loader(const String &p_path, const Ref<VXExtensionLoader> &p_loader) {
	if (loaded_extensions.has(p_path)) {
		return LOAD_STATUS_ALREADY_LOADED;
	}
	Ref<VXExtension> extension;
	extension.instantiate();
	if (extension->open_library(p_path, p_loader) != OK) {
		return LOAD_STATUS_FAILED;
	}
	_bring_up(extension);
	if (main_loop_started && extension->startup_callback) {
		extension->startup_callback();
	}
	extension->set_path(p_path);
	loaded_extensions.insert(p_path, extension);
	return LOAD_STATUS_OK;
}

VXExtensionManager::LoadStatus VXExtensionManager::load_extension(const String &p_path) {
	Ref<VXExtensionLibraryLoader> loader;
	loader.instantiate();
	return load_with_loader(p_path, loader);
}

VXExtensionManager::LoadStatus VXExtensionManager::load_extension_from_function(const String &p_path, VXExtensionConstPtr<VXExtensionInitializationFunction> p_init_func) {
	Ref<VXExtensionFunctionLoader> loader;
	loader.instantiate();
	// A script cannot hand over an address: its call arrives without one and
	// the loader refuses it.
	loader->set_initialization_function(p_init_func.data ? *p_init_func.data : nullptr);
	return load_with_loader(p_path, loader);
}

VXExtensionManager::LoadStatus VXExtensionManager::reload_extension(const String &p_path) {
	(void)p_path;
	ERR_FAIL_V_MSG(LOAD_STATUS_FAILED, "VXExtensions can only be reloaded in an editor build.");
}

VXExtensionManager::LoadStatus VXExtensionManager::unload_extension(const String &p_path) {
	HashMap<String, Ref<VXExtension>>::Iterator E = loaded_extensions.find(p_path);
	if (!E) {
		return LOAD_STATUS_NOT_LOADED;
	}
	_tear_down(E->value);
	loaded_extensions.erase(p_path);
	return LOAD_STATUS_OK;
}

bool VXExtensionManager::is_extension_loaded(const String &p_path) const {
	return loaded_extensions.has(p_path);
}

Vector<String> VXExtensionManager::get_loaded_extensions() const {
	Vector<String> paths;
	for (const KeyValuePair<String, Ref<VXExtension>> &kv : loaded_extensions) {
		paths.push_back(kv.key);
	}
	return paths;
}

Ref<VXExtension> VXExtensionManager::get_extension(const String &p_path) {
	HashMap<String, Ref<VXExtension>>::Iterator E = loaded_extensions.find(p_path);
	ERR_FAIL_COND_V(!E, Ref<VXExtension>());
	return E->value;
}

String VXExtensionManager::get_class_icon(const String &p_class) const {
	const String *icon = icon_paths_by_class.getptr(p_class);
	return icon ? *icon : String();
}

// --- The project's extension list ---------------------------------------------------------

void VXExtensionManager::load_extensions() {
	Ref<FileAccess> f = FileAccess::open(VXExtension::get_extension_list_path(), FileAccess::READ);
	while (f.is_valid() && !f->eof_reached()) {
		const String path = f->get_line().strip_edges();
		if (path.is_empty()) {
			continue;
		}
		const LoadStatus err = load_extension(path);
		ERR_CONTINUE_MSG(err == LOAD_STATUS_FAILED, vformat("Error loading extension: '%s'.", path));
	}
}

bool VXExtensionManager::apply_extension_set(const HashSet<String> &p_paths) {
	Vector<String> added;
	for (const String &path : p_paths) {
		if (!loaded_extensions.has(path)) {
			added.push_back(path);
		}
	}
	Vector<String> removed;
	for (const KeyValuePair<String, Ref<VXExtension>> &kv : loaded_extensions) {
		const Ref<VXExtensionLoader> loader = kv.value->get_loader();
		if (!p_paths.has(kv.key) && loader.is_valid() && !loader->library_exists()) {
			removed.push_back(kv.key);
		}
	}

	const String list_path = VXExtension::get_extension_list_path();
	if (!p_paths.is_empty()) {
		if (!added.is_empty() || !removed.is_empty()) {
			Ref<FileAccess> f = FileAccess::open(list_path, FileAccess::WRITE);
			ERR_FAIL_COND_V_MSG(f.is_null(), false, vformat("Cannot write the extension list '%s'.", list_path));
			for (const String &path : p_paths) {
				f->store_line(path);
			}
		}
	} else if (!loaded_extensions.is_empty() || FileAccess::exists(list_path)) {
		Ref<DirAccess> dir = DirAccess::create(DirAccess::ACCESS_RESOURCES);
		if (dir.is_valid()) {
			dir->remove(list_path);
		}
	}

	bool needs_restart = false;
	for (int i = 0; i < added.size(); i++) {
		needs_restart = load_extension(added[i]) == LOAD_STATUS_NEEDS_RESTART || needs_restart;
	}
	for (int i = 0; i < removed.size(); i++) {
		unload_extension(removed[i]);
	}
	return needs_restart;
}

// --- Levels and main-loop callbacks -------------------------------------------------------

void VXExtensionManager::initialize_extensions(VXExtension::InitializationLevel p_level) {
	const int32_t level = current_level;
	ERR_FAIL_COND(int32_t(p_level) - 1 != level);
	for (KeyValuePair<String, Ref<VXExtension>> &kv : loaded_extensions) {
		kv.value->initialize_library(p_level);
		if (p_level == VXExtension::INITIALIZATION_LEVEL_EDITOR) {
			for (const KeyValuePair<String, String> &icon : kv.value->class_icon_paths) {
				icon_paths_by_class[icon.key] = icon.value;
			}
		}
	}
	current_level = int32_t(p_level);
}

void VXExtensionManager::deinitialize_extensions(VXExtension::InitializationLevel p_level) {
	const int32_t level = current_level;
	ERR_FAIL_COND(int32_t(p_level) != level);
	for (KeyValuePair<String, Ref<VXExtension>> &kv : loaded_extensions) {
		kv.value->deinitialize_library(p_level);
	}
	current_level = int32_t(p_level) - 1;
}

void VXExtensionManager::_run_callbacks(void (*VXExtension::*p_callback)()) {
	for (KeyValuePair<String, Ref<VXExtension>> &kv : loaded_extensions) {
		void (*callback)() = kv.value.ptr()->*p_callback;
		if (callback) {
			callback();
		}
	}
}

void VXExtensionManager::run_startup_callbacks() {
	main_loop_started = true;
	_run_callbacks(&VXExtension::startup_callback);
}

void VXExtensionManager::run_frame_callbacks() {
	_run_callbacks(&VXExtension::frame_callback);
}

void VXExtensionManager::run_shutdown_callbacks() {
	main_loop_shut_down = true;
	_run_callbacks(&VXExtension::shutdown_callback);
}

// --- Script interface --------------------------------------------------------------------

void VXExtensionManager::_bind_methods() {
	ClassDB::bind_method(D_METHOD("load_extension", "path"), &VXExtensionManager::load_extension);
	ClassDB::bind_method(D_METHOD("load_extension_from_function", "path", "init_func"), &VXExtensionManager::load_extension_from_function);
	ClassDB::bind_method(D_METHOD("reload_extension", "path"), &VXExtensionManager::reload_extension);
	ClassDB::bind_method(D_METHOD("unload_extension", "path"), &VXExtensionManager::unload_extension);
	ClassDB::bind_method(D_METHOD("is_extension_loaded", "path"), &VXExtensionManager::is_extension_loaded);
	ClassDB::bind_method(D_METHOD("get_loaded_extensions"), &VXExtensionManager::get_loaded_extensions);
	ClassDB::bind_method(D_METHOD("get_extension", "path"), &VXExtensionManager::get_extension);

	const StringName cls = get_class_static();
	ClassDB::bind_integer_constant(cls, "LoadStatus", "LOAD_STATUS_OK", LOAD_STATUS_OK);
	ClassDB::bind_integer_constant(cls, "LoadStatus", "LOAD_STATUS_FAILED", LOAD_STATUS_FAILED);
	ClassDB::bind_integer_constant(cls, "LoadStatus", "LOAD_STATUS_ALREADY_LOADED", LOAD_STATUS_ALREADY_LOADED);
	ClassDB::bind_integer_constant(cls, "LoadStatus", "LOAD_STATUS_NOT_LOADED", LOAD_STATUS_NOT_LOADED);
	ClassDB::bind_integer_constant(cls, "LoadStatus", "LOAD_STATUS_NEEDS_RESTART", LOAD_STATUS_NEEDS_RESTART);

	ClassDB::add_signal(cls, MethodInfo("extensions_reloaded"));
	ClassDB::add_signal(cls, MethodInfo("extension_loaded", PropertyInfo(Variant::OBJECT, "extension", PROPERTY_HINT_RESOURCE_TYPE, "VXExtension")));
	ClassDB::add_signal(cls, MethodInfo("extension_unloading", PropertyInfo(Variant::OBJECT, "extension", PROPERTY_HINT_RESOURCE_TYPE, "VXExtension")));
}

// --- Resource loader ---------------------------------------------------------------------

Error VXExtensionResourceLoader::load_vxextension_resource(const String &p_path, Ref<VXExtension> &r_extension) {
	ERR_FAIL_COND_V_MSG(r_extension.is_valid() && r_extension->is_library_open(), ERR_ALREADY_IN_USE, "Cannot load VXExtension resource into already opened library.");
	VXExtensionManager *manager = VXExtensionManager::get_singleton();
	ERR_FAIL_NULL_V(manager, FAILED);
	const VXExtensionManager::LoadStatus status = manager->load_extension(p_path);
	if (status != VXExtensionManager::LOAD_STATUS_OK && status != VXExtensionManager::LOAD_STATUS_ALREADY_LOADED) {
		return FAILED;
	}
	r_extension = manager->get_extension(p_path);
	return OK;
}

Ref<Resource> VXExtensionResourceLoader::load(const String &p_path, const String &p_original_path, Error *r_error, bool p_use_sub_threads, float *r_progress, CacheMode p_cache_mode) {
	(void)p_original_path;
	(void)p_use_sub_threads;
	(void)r_progress;
	(void)p_cache_mode;
	VXExtensionManager *manager = VXExtensionManager::get_singleton();
	if (manager && manager->is_extension_loaded(p_path)) {
		return manager->get_extension(p_path);
	}
	Ref<VXExtension> extension;
	const Error err = load_vxextension_resource(p_path, extension);
	if (err != OK && r_error) {
		*r_error = err;
	}
	return extension;
}

void VXExtensionResourceLoader::get_recognized_extensions(List<String> *p_extensions) const {
	p_extensions->push_back("vxextension");
}

bool VXExtensionResourceLoader::handles_type(const String &p_type) const {
	return p_type == "VXExtension";
}

String VXExtensionResourceLoader::get_resource_type(const String &p_path) const {
	return p_path.get_extension().to_lower() == "vxextension" ? String("VXExtension") : String();
}
