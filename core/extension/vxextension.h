// VXExtension: one native extension library as the engine sees it: the
// loader that opened it, the initialization record its entry function
// filled, the initialization level reached, its main-loop callbacks and the
// icon paths of its classes. VXExtensionLoader is the abstract way a library
// is opened (a library file, or an entry function the host already holds).
//
// The process-wide interface-function table lives here too: every engine
// function a library may call, by name. It is filled once by core
// registration (initialize_interface), only read while libraries run, and
// emptied at shutdown (finalize_interface).
//
// The library handle a library passes to the interface functions is a
// pointer to its VXExtension object. The three callback fields are null
// when the object is created; the manager calls the ones that are set (at
// start-up, at shutdown, on every frame) and clears them when the library is
// unloaded.
//
// Threads: the main thread opens, steps and closes libraries; the table is
// written only during registration and shutdown and read without a lock.
#pragma once

#include "core/error_reporting/error_list.h"
#include "core/io/resource.h"
#include "core/string/ustring.h"
#include "core/templates/hash_map.h"
#include "core/variant/type_info.h"

typedef void *VXExtensionClassLibraryPtr;
typedef void (*VXExtensionInterfaceFunctionPtr)();
typedef VXExtensionInterfaceFunctionPtr (*VXExtensionInterfaceGetProcAddress)(const char *p_function_name);
typedef void (*VXExtensionInitializeCallback)(void *p_userdata, int32_t p_level);
typedef void (*VXExtensionDeinitializeCallback)(void *p_userdata, int32_t p_level);

// What a library's entry function fills in: the lowest level it wants and
// the callbacks run once per level on the way up and down.
struct VXExtensionInitialization {
	int32_t minimum_initialization_level;
	void *userdata;
	VXExtensionInitializeCallback initialize;
	VXExtensionDeinitializeCallback deinitialize;
};

// A library's entry function; non-zero for success.
typedef uint8_t (*VXExtensionInitializationFunction)(VXExtensionInterfaceGetProcAddress p_get_proc_address, VXExtensionClassLibraryPtr p_library, VXExtensionInitialization *r_initialization);

class VXExtension;
typedef void (*VXExtensionMainLoopStartupCallback)();
typedef void (*VXExtensionMainLoopShutdownCallback)();
typedef void (*VXExtensionMainLoopFrameCallback)();
typedef void (*VXExtensionEditorGetClassesUsedCallback)(void *p_packed_string_array);

// What a library hands to "register_main_loop_callbacks": three function
// pointers, each null for none.
struct VXExtensionMainLoopCallbacks {
	VXExtensionMainLoopStartupCallback startup_callback;
	VXExtensionMainLoopShutdownCallback shutdown_callback;
	VXExtensionMainLoopFrameCallback frame_callback;
};
static_assert(sizeof(VXExtensionMainLoopCallbacks) == 3 * sizeof(void *));

// How one library is opened, entered and closed.
class VXExtensionLoader : public RefCounted {
	VXCLASS(VXExtensionLoader, RefCounted);

public:
	virtual Error open_library(const String &p_path) = 0;
	// Runs the library's entry function; FAILED when it answers false.
	virtual Error initialize(VXExtensionInterfaceGetProcAddress p_get_proc_address, const Ref<VXExtension> &p_extension, VXExtensionInitialization *r_initialization) = 0;
	virtual void close_library() = 0;
	virtual bool is_library_open() const = 0;
	virtual bool has_library_changed() const = 0;
	virtual bool library_exists() const = 0;
};

class VXExtension : public Resource {
	VXCLASS(VXExtension, Resource);

	static HashMap<StringName, VXExtensionInterfaceFunctionPtr> interface_functions;

	Ref<VXExtensionLoader> loader;
	VXExtensionInitialization initialization = {};
	int32_t level_initialized = -1;

protected:
	static void _bind_methods();
	static void _bind_compatibility_methods();

public:
	enum InitializationLevel {
		INITIALIZATION_LEVEL_CORE,
		INITIALIZATION_LEVEL_SERVERS,
		INITIALIZATION_LEVEL_SCENE,
		INITIALIZATION_LEVEL_EDITOR,
	};

	bool reloadable = false;
	// Class name to icon path, from the library's configuration.
	HashMap<String, String> class_icon_paths;

	VXExtensionMainLoopStartupCallback startup_callback = nullptr;
	VXExtensionMainLoopShutdownCallback shutdown_callback = nullptr;
	VXExtensionMainLoopFrameCallback frame_callback = nullptr;

	// Opens the library through p_loader and runs its entry function; the
	// loader is kept even when opening fails.
	Error open_library(const String &p_path, const Ref<VXExtensionLoader> &p_loader);
	void close_library();
	bool is_library_open() const;
	Ref<VXExtensionLoader> get_loader() const { return loader; }
	// Levels go up one call per level (skipping is allowed) and come down
	// one call per level; a call out of order is reported and ignored.
	void initialize_library(InitializationLevel p_level);
	void deinitialize_library(InitializationLevel p_level);
	InitializationLevel get_minimum_library_initialization_level() const;
	int32_t get_initialized_level() const { return level_initialized; }
	bool editor_can_reload_from_file() { return false; }

	// The interface-function table. A name registered twice keeps its first
	// function; an unknown name gives null after a report.
	static void register_interface_function(const StringName &p_function_name, VXExtensionInterfaceFunctionPtr p_function_pointer);
	static VXExtensionInterfaceFunctionPtr get_interface_function(const StringName &p_function_name);
	static void initialize_interface();
	static void finalize_interface();
	// The project's extension list, inside the project data folder.
	static String get_extension_list_path();

	~VXExtension() override;

	// Older library-control signatures: they do no work. Opening is refused
	// with ERR_UNAVAILABLE; nothing is ever opened, initialized or closed.
	Error _open_library_bind_compat(const String &p_path, const String &p_entry_symbol);
	void _close_library_bind_compat();
	void _initialize_library_bind_compat(InitializationLevel p_level);

	// Interface functions offered to libraries. The callback given to the
	// first is never stored or called. The second copies the three pointers
	// of the record into the handle's object (the record is not kept); a
	// null handle or record is reported and changes nothing.
	static void _editor_register_get_classes_used_callback(VXExtensionClassLibraryPtr p_library, VXExtensionEditorGetClassesUsedCallback p_callback);
	static void _register_main_loop_callbacks(VXExtensionClassLibraryPtr p_library, const VXExtensionMainLoopCallbacks *p_callbacks);
};

VARIANT_ENUM_CAST(VXExtension::InitializationLevel)
