// The loader of an extension whose entry function the host already holds:
// nothing is opened; the "liborvex://" path only names the extension.
#pragma once

#include "core/extension/vxextension.h"

class VXExtensionFunctionLoader : public VXExtensionLoader {
	VXCLASS(VXExtensionFunctionLoader, VXExtensionLoader);

	String path;
	VXExtensionInitializationFunction initialization_function = nullptr;

public:
	void set_initialization_function(VXExtensionInitializationFunction p_initialization_function) { initialization_function = p_initialization_function; }

	// ERR_FILE_NOT_FOUND for a path without "liborvex://", ERR_DOES_NOT_EXIST
	// without an entry function.
	Error open_library(const String &p_path) override;
	Error initialize(VXExtensionInterfaceGetProcAddress p_get_proc_address, const Ref<VXExtension> &p_extension, VXExtensionInitialization *r_initialization) override;
	// Forgets the path and the entry function.
	void close_library() override;
	bool is_library_open() const override { return !path.is_empty(); }
	bool has_library_changed() const override { return false; }
	bool library_exists() const override { return true; }
};
