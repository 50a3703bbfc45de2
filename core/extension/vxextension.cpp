#include "core/extension/vxextension.h"

#include "core/error_reporting/error_macros.h"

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
