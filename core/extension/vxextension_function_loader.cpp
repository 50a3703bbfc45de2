#include "core/extension/vxextension_function_loader.h"

#include "core/variant/variant_glue.h"

Error VXExtensionFunctionLoader::open_library(const String &p_path) {
	ERR_FAIL_COND_V_MSG(!p_path.begins_with("liborvex://"), ERR_FILE_NOT_FOUND, "Function based VXExtensions should have a path starting with liborvex://");
	ERR_FAIL_COND_V_MSG(!initialization_function, ERR_DOES_NOT_EXIST, "Initialization function is required for function based VXExtensions.");
	path = p_path;
	return OK;
}

Error VXExtensionFunctionLoader::initialize(VXExtensionInterfaceGetProcAddress p_get_proc_address, const Ref<VXExtension> &p_extension, VXExtensionInitialization *r_initialization) {
	ERR_FAIL_COND_V_MSG(!initialization_function, ERR_DOES_NOT_EXIST, "Initialization function is required for function based VXExtensions.");
	if (!initialization_function(p_get_proc_address, p_extension.ptr(), r_initialization)) {
		ERR_FAIL_V_MSG(FAILED, vformat("VXExtension initialization function for '%s' returned an error.", path));
	}
	return OK;
}

void VXExtensionFunctionLoader::close_library() {
	initialization_function = nullptr;
	path = String();
}
