#include "core/extension/vxextension_manager.h"

#include "core/extension/vxextension_function_loader.h"
#include "core/object/class_db.h"

VXExtensionManager *VXExtensionManager::singleton = nullptr;

VXExtensionManager::VXExtensionManager() {
	ERR_FAIL_COND(singleton != nullptr);
	singleton = this;
}

VXExtensionManager::~VXExtensionManager() {
	if (singleton == this) {
		singleton = nullptr;
	}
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
