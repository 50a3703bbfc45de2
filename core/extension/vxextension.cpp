#include "core/extension/vxextension.h"

#include "core/config/project_settings.h"
#include "core/error_reporting/error_macros.h"
#include "core/extension/vxextension_interface.h"
#include "core/extension/vxextension_library_loader.h"
#include "core/object/class_db.h"
#include "core/variant/variant_glue.h"

HashMap<StringName, VXExtensionInterfaceFunctionPtr> VXExtension::interface_functions;

// --- Opening and levels ------------------------------------------------------------

Error VXExtension::open_library(const String &p_path, const Ref<VXExtensionLoader> &p_loader) {
	ERR_FAIL_COND_V_MSG(p_loader.is_null(), FAILED, "Can't open VXExtension without a loader.");
	loader = p_loader;

	const Error err = loader->open_library(p_path);
	ERR_FAIL_COND_V_MSG(err == ERR_FILE_NOT_FOUND, err, vformat("VXExtension dynamic library not found: '%s'.", p_path));
	ERR_FAIL_COND_V_MSG(err != OK, err, vformat("Can't open VXExtension dynamic library: '%s'.", p_path));

	const Error init_err = loader->initialize(&vxextension_interface_lookup, Ref<VXExtension>(this), &initialization);
	if (init_err != OK) {
		// The loader reported the cause.
		loader->close_library();
		return init_err;
	}
	level_initialized = -1;
	return OK;
}

void VXExtension::close_library() {
	ERR_FAIL_COND(!is_library_open());
	// The class database must not keep records whose callbacks live in the
	// library about to go away.
	_unregister_all_classes();
	loader->close_library();
	class_icon_paths.clear();
}

bool VXExtension::is_library_open() const {
	return loader.is_valid() && loader->is_library_open();
}

void VXExtension::initialize_library(InitializationLevel p_level) {
	ERR_FAIL_COND(!is_library_open());
	ERR_FAIL_COND_MSG(p_level <= int32_t(level_initialized), vformat("Level '%d' must be higher than the current level '%d'", int32_t(p_level), level_initialized));
	level_initialized = int32_t(p_level);
	ERR_FAIL_NULL(initialization.initialize);
	initialization.initialize(initialization.userdata, int32_t(p_level));
}

void VXExtension::deinitialize_library(InitializationLevel p_level) {
	ERR_FAIL_COND(!is_library_open());
	ERR_FAIL_COND(p_level > int32_t(level_initialized));
	level_initialized = int32_t(p_level) - 1;
	ERR_FAIL_NULL(initialization.deinitialize);
	initialization.deinitialize(initialization.userdata, int32_t(p_level));
}

VXExtension::InitializationLevel VXExtension::get_minimum_library_initialization_level() const {
	ERR_FAIL_COND_V(!is_library_open(), INITIALIZATION_LEVEL_CORE);
	return InitializationLevel(initialization.minimum_initialization_level);
}

VXExtension::~VXExtension() {
	if (is_library_open()) {
		close_library();
	}
	_unregister_all_classes();
}

// --- The interface-function table ---------------------------------------------------

void VXExtension::register_interface_function(const StringName &p_function_name, VXExtensionInterfaceFunctionPtr p_function_pointer) {
	ERR_FAIL_COND_MSG(interface_functions.has(p_function_name), vformat("Attempt to register interface function '%s', which appears to be already registered.", p_function_name));
	interface_functions.insert(p_function_name, p_function_pointer);
}

VXExtensionInterfaceFunctionPtr VXExtension::get_interface_function(const StringName &p_function_name) {
	VXExtensionInterfaceFunctionPtr *function = interface_functions.getptr(p_function_name);
	ERR_FAIL_NULL_V_MSG(function, nullptr, vformat("Attempt to get non-existent interface function: '%s'.", p_function_name));
	return *function;
}

namespace {

// The library path of a library opened from a file; extensions entered
// through an entry function have none.
void get_library_path(VXExtensionClassLibraryPtr p_library, void *r_path) {
	ERR_FAIL_NULL(p_library);
	ERR_FAIL_NULL(r_path);
	const VXExtension *extension = static_cast<const VXExtension *>(p_library);
	const Ref<VXExtensionLibraryLoader> library_loader = extension->get_loader();
	memnew_placement(r_path, String(library_loader.is_valid() ? library_loader->get_library_path() : String()));
}

} // namespace

void VXExtension::initialize_interface() {
	vxextension_fill_interface_table();
	register_interface_function("get_library_path", reinterpret_cast<VXExtensionInterfaceFunctionPtr>(&get_library_path));
	register_interface_function("editor_register_get_classes_used_callback", reinterpret_cast<VXExtensionInterfaceFunctionPtr>(&VXExtension::_editor_register_get_classes_used_callback));
	register_interface_function("register_main_loop_callbacks", reinterpret_cast<VXExtensionInterfaceFunctionPtr>(&VXExtension::_register_main_loop_callbacks));
	register_class_interface_functions();
}

void VXExtension::finalize_interface() {
	interface_functions.clear();
}

String VXExtension::get_extension_list_path() {
	return ProjectSettings::get_singleton()->get_data_folder_path().path_join("extension_list.cfg");
}

// --- Script interface and older entry points ------------------------------------------

void VXExtension::_bind_methods() {
	ClassDB::bind_method(D_METHOD("is_library_open"), &VXExtension::is_library_open);
	ClassDB::bind_method(D_METHOD("get_minimum_library_initialization_level"), &VXExtension::get_minimum_library_initialization_level);

	const StringName cls = get_class_static();
	ClassDB::bind_integer_constant(cls, "InitializationLevel", "INITIALIZATION_LEVEL_CORE", INITIALIZATION_LEVEL_CORE);
	ClassDB::bind_integer_constant(cls, "InitializationLevel", "INITIALIZATION_LEVEL_SERVERS", INITIALIZATION_LEVEL_SERVERS);
	ClassDB::bind_integer_constant(cls, "InitializationLevel", "INITIALIZATION_LEVEL_SCENE", INITIALIZATION_LEVEL_SCENE);
	ClassDB::bind_integer_constant(cls, "InitializationLevel", "INITIALIZATION_LEVEL_EDITOR", INITIALIZATION_LEVEL_EDITOR);
}

void VXExtension::_bind_compatibility_methods() {
	ClassDB::bind_compatibility_method(D_METHOD("open_library", "path", "entry_symbol"), &VXExtension::_open_library_bind_compat);
	ClassDB::bind_compatibility_method(D_METHOD("close_library"), &VXExtension::_close_library_bind_compat);
	ClassDB::bind_compatibility_method(D_METHOD("initialize_library", "level"), &VXExtension::_initialize_library_bind_compat);
}

Error VXExtension::_open_library_bind_compat(const String &, const String &) {
	return ERR_UNAVAILABLE;
}

void VXExtension::_close_library_bind_compat() {
}

void VXExtension::_initialize_library_bind_compat(InitializationLevel) {
}

void VXExtension::_editor_register_get_classes_used_callback(VXExtensionClassLibraryPtr, VXExtensionEditorGetClassesUsedCallback) {
}

void VXExtension::_register_main_loop_callbacks(VXExtensionClassLibraryPtr p_library, const VXExtensionMainLoopCallbacks *p_callbacks) {
	ERR_FAIL_NULL(p_library);
	ERR_FAIL_NULL(p_callbacks);
	VXExtension *self = static_cast<VXExtension *>(p_library);
	self->startup_callback = p_callbacks->startup_callback;
	self->shutdown_callback = p_callbacks->shutdown_callback;
	self->frame_callback = p_callbacks->frame_callback;
}
