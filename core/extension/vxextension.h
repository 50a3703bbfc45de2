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
#include "core/object/object.h"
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

// The class records a library registers its classes with, oldest first.
// Callbacks marked "basic" are the older calling forms that later records
// replaced; the object model prefers the current form when both are set.
typedef bool (*VXExtensionClassSet)(void *p_instance, const StringName *p_name, const Variant *p_value);
typedef bool (*VXExtensionClassGet)(void *p_instance, const StringName *p_name, Variant *r_ret);
typedef const ExtensionPropertyInfo *(*VXExtensionClassGetPropertyList)(void *p_instance, uint32_t *r_count);
typedef void (*VXExtensionClassFreePropertyList)(void *p_instance, const ExtensionPropertyInfo *p_list, uint32_t p_count);
typedef void (*VXExtensionClassFreePropertyListBasic)(void *p_instance, const ExtensionPropertyInfo *p_list);
typedef bool (*VXExtensionClassPropertyCanRevert)(void *p_instance, const StringName *p_name);
typedef bool (*VXExtensionClassPropertyGetRevert)(void *p_instance, const StringName *p_name, Variant *r_ret);
typedef bool (*VXExtensionClassValidateProperty)(void *p_instance, ExtensionPropertyInfo *p_property);
typedef void (*VXExtensionClassNotification)(void *p_instance, int32_t p_what, bool p_reversed);
typedef void (*VXExtensionClassNotificationBasic)(void *p_instance, int32_t p_what);
typedef void (*VXExtensionClassToString)(void *p_instance, bool *r_is_valid, String *r_out);
typedef void (*VXExtensionClassReference)(void *p_instance);
typedef void (*VXExtensionClassUnreference)(void *p_instance);
typedef Object *(*VXExtensionClassCreateInstance)(void *p_class_userdata, bool p_postinitialize);
typedef Object *(*VXExtensionClassCreateInstanceBasic)(void *p_class_userdata);
typedef void (*VXExtensionClassFreeInstance)(void *p_class_userdata, void *p_instance);
typedef void *(*VXExtensionClassRecreateInstance)(void *p_class_userdata, Object *p_object);
typedef void *(*VXExtensionClassGetVirtual)(void *p_class_userdata, const StringName *p_name, uint32_t p_hash);
typedef void *(*VXExtensionClassGetVirtualBasic)(void *p_class_userdata, const StringName *p_name);
typedef void (*VXExtensionClassCallVirtualWithData)(void *p_instance, const StringName *p_name, void *p_data, const void **p_args, void *r_ret);
typedef uint64_t (*VXExtensionClassGetRID)(void *p_instance);

struct VXExtensionClassDesc {
	uint8_t virtual_class;
	uint8_t abstract_class;
	VXExtensionClassSet set_property_fn;
	VXExtensionClassGet get_property_fn;
	VXExtensionClassGetPropertyList list_properties_fn;
	VXExtensionClassFreePropertyListBasic release_property_list_fn;
	VXExtensionClassPropertyCanRevert can_revert_property_fn;
	VXExtensionClassPropertyGetRevert revert_value_fn;
	VXExtensionClassNotificationBasic notify_fn;
	VXExtensionClassToString text_fn;
	VXExtensionClassReference on_reference_fn;
	VXExtensionClassUnreference on_unreference_fn;
	VXExtensionClassCreateInstanceBasic create_fn;
	VXExtensionClassFreeInstance free_fn;
	VXExtensionClassGetVirtualBasic find_virtual_fn;
	VXExtensionClassGetRID rid_fn;
	void *class_data;
};

struct VXExtensionClassDesc2 {
	uint8_t virtual_class;
	uint8_t abstract_class;
	uint8_t exposed_class;
	VXExtensionClassSet set_property_fn;
	VXExtensionClassGet get_property_fn;
	VXExtensionClassGetPropertyList list_properties_fn;
	VXExtensionClassFreePropertyListBasic release_property_list_fn;
	VXExtensionClassPropertyCanRevert can_revert_property_fn;
	VXExtensionClassPropertyGetRevert revert_value_fn;
	VXExtensionClassValidateProperty adjust_property_fn;
	VXExtensionClassNotification notify_fn;
	VXExtensionClassToString text_fn;
	VXExtensionClassReference on_reference_fn;
	VXExtensionClassUnreference on_unreference_fn;
	VXExtensionClassCreateInstanceBasic create_fn;
	VXExtensionClassFreeInstance free_fn;
	VXExtensionClassRecreateInstance recreate_fn;
	VXExtensionClassGetVirtualBasic find_virtual_fn;
	VXExtensionClassGetVirtualBasic find_virtual_data_fn;
	VXExtensionClassCallVirtualWithData call_virtual_fn;
	VXExtensionClassGetRID rid_fn;
	void *class_data;
};

struct VXExtensionClassDesc3 {
	uint8_t virtual_class;
	uint8_t abstract_class;
	uint8_t exposed_class;
	uint8_t runtime_class;
	VXExtensionClassSet set_property_fn;
	VXExtensionClassGet get_property_fn;
	VXExtensionClassGetPropertyList list_properties_fn;
	VXExtensionClassFreePropertyList release_property_list_fn;
	VXExtensionClassPropertyCanRevert can_revert_property_fn;
	VXExtensionClassPropertyGetRevert revert_value_fn;
	VXExtensionClassValidateProperty adjust_property_fn;
	VXExtensionClassNotification notify_fn;
	VXExtensionClassToString text_fn;
	VXExtensionClassReference on_reference_fn;
	VXExtensionClassUnreference on_unreference_fn;
	VXExtensionClassCreateInstanceBasic create_fn;
	VXExtensionClassFreeInstance free_fn;
	VXExtensionClassRecreateInstance recreate_fn;
	VXExtensionClassGetVirtualBasic find_virtual_fn;
	VXExtensionClassGetVirtualBasic find_virtual_data_fn;
	VXExtensionClassCallVirtualWithData call_virtual_fn;
	VXExtensionClassGetRID rid_fn;
	void *class_data;
};

// The newest record; the fourth version has the same layout.
struct VXExtensionClassDesc5 {
	uint8_t virtual_class;
	uint8_t abstract_class;
	uint8_t exposed_class;
	uint8_t runtime_class;
	const String *icon_path;
	VXExtensionClassSet set_property_fn;
	VXExtensionClassGet get_property_fn;
	VXExtensionClassGetPropertyList list_properties_fn;
	VXExtensionClassFreePropertyList release_property_list_fn;
	VXExtensionClassPropertyCanRevert can_revert_property_fn;
	VXExtensionClassPropertyGetRevert revert_value_fn;
	VXExtensionClassValidateProperty adjust_property_fn;
	VXExtensionClassNotification notify_fn;
	VXExtensionClassToString text_fn;
	VXExtensionClassReference on_reference_fn;
	VXExtensionClassUnreference on_unreference_fn;
	VXExtensionClassCreateInstance create_fn;
	VXExtensionClassFreeInstance free_fn;
	VXExtensionClassRecreateInstance recreate_fn;
	VXExtensionClassGetVirtual find_virtual_fn;
	VXExtensionClassGetVirtual find_virtual_data_fn;
	VXExtensionClassCallVirtualWithData call_virtual_fn;
	void *class_data;
};
typedef VXExtensionClassDesc5 VXExtensionClassDesc4;

// What an older record carries beyond the newest layout.
struct LegacyClassCallbacks {
	bool unexposed_instantiable = false;
	VXExtensionClassNotificationBasic notify_fn = nullptr;
	VXExtensionClassFreePropertyListBasic release_property_list_fn = nullptr;
	VXExtensionClassCreateInstanceBasic create_fn = nullptr;
	VXExtensionClassGetRID rid_fn = nullptr;
	VXExtensionClassGetVirtualBasic find_virtual_fn = nullptr;
	VXExtensionClassGetVirtualBasic find_virtual_data_fn = nullptr;
};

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

	friend struct VXExtensionClassRegistration;

	struct ClassEntry {
		ObjectVXExtension vxextension;
	};
	// The classes this library registered, by name. Records are stable in
	// place: the class database keeps pointers to them.
	HashMap<StringName, ClassEntry *> extension_classes;

	void _register_class(const StringName &p_class_name, const StringName &p_parent_class_name, const VXExtensionClassDesc5 *p_desc, const LegacyClassCallbacks *p_legacy);
	void _unregister_class(const StringName &p_class_name);
	void _unregister_all_classes();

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

	// Whether the library registered a class of this name (and still has it).
	bool has_extension_class(const StringName &p_class_name) const { return extension_classes.has(p_class_name); }
	const ObjectVXExtension *get_extension_class(const StringName &p_class_name) const;

	// The class-registration interface functions (registered with the
	// interface table by initialize_interface).
	static void register_class_interface_functions();
};

VARIANT_ENUM_CAST(VXExtension::InitializationLevel)
