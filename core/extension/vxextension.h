// VXExtension: one native extension library as the engine sees it. So far
// it holds the main-loop callbacks a library registers and the entry points
// that keep older library-control signatures reachable; loading, the
// initialization levels and the interface function table come with the
// extension manager.
//
// The library handle a library passes to the interface functions is a
// pointer to its VXExtension object. The three callback fields are null
// when the object is created; the manager calls the ones that are set (at
// start-up, at shutdown, on every frame) and clears them when the library is
// unloaded.
//
// Threads: register_main_loop_callbacks writes the fields with plain stores,
// without a lock, as libraries call it from their initialization on the main
// thread.
#pragma once

#include "core/error_reporting/error_list.h"
#include "core/io/resource.h"
#include "core/string/ustring.h"

typedef void *VXExtensionClassLibraryPtr;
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

class VXExtension : public Resource {
	VXCLASS(VXExtension, Resource);

public:
	enum InitializationLevel {
		INITIALIZATION_LEVEL_CORE,
		INITIALIZATION_LEVEL_SERVERS,
		INITIALIZATION_LEVEL_SCENE,
		INITIALIZATION_LEVEL_EDITOR,
	};

	VXExtensionMainLoopStartupCallback startup_callback = nullptr;
	VXExtensionMainLoopShutdownCallback shutdown_callback = nullptr;
	VXExtensionMainLoopFrameCallback frame_callback = nullptr;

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
