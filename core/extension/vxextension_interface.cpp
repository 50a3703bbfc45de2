#include "core/extension/vxextension_interface.h"

#include "core/error_reporting/error_macros.h"
#include "core/object/class_db.h"
#include "core/object/script_instance_extension.h"
#include "core/os/memory.h"
#include "core/version.h"

namespace {

#define ORVEX_VERSION_FULL_TEXT "Orvex Engine v4.6.1." ORVEX_VERSION_STATUS "." ORVEX_VERSION_BUILD

void vxextension_get_orvex_version(VXExtensionEngineVersion *r_version) {
	r_version->major = ORVEX_VERSION_MAJOR;
	r_version->minor = ORVEX_VERSION_MINOR;
	r_version->patch = ORVEX_VERSION_PATCH;
	r_version->string = ORVEX_VERSION_FULL_TEXT;
}

void vxextension_get_orvex_version2(VXExtensionEngineVersion2 *r_version) {
	r_version->major = ORVEX_VERSION_MAJOR;
	r_version->minor = ORVEX_VERSION_MINOR;
	r_version->patch = ORVEX_VERSION_PATCH;
	r_version->hex = ORVEX_VERSION_HEX;
	r_version->status = ORVEX_VERSION_STATUS;
	r_version->build = ORVEX_VERSION_BUILD;
	r_version->hash = ORVEX_VERSION_HASH;
	r_version->timestamp = ORVEX_VERSION_TIMESTAMP;
	r_version->string = ORVEX_VERSION_FULL_TEXT;
}

// Every block carries the allocator's header whatever the flag, so blocks
// from either form may be resized or freed by either form.
void *vxextension_mem_alloc(size_t p_bytes) {
	return Memory::alloc_static(p_bytes, false);
}

void *vxextension_mem_realloc(void *p_mem, size_t p_bytes) {
	return Memory::realloc_static(p_mem, p_bytes, false);
}

void vxextension_mem_free(void *p_mem) {
	Memory::free_static(p_mem, false);
}

void *vxextension_mem_alloc2(size_t p_bytes, uint8_t p_pad_align) {
	return Memory::alloc_static(p_bytes, p_pad_align != 0);
}

void *vxextension_mem_realloc2(void *p_mem, size_t p_bytes, uint8_t p_pad_align) {
	return Memory::realloc_static(p_mem, p_bytes, p_pad_align != 0);
}

void vxextension_mem_free2(void *p_mem, uint8_t p_pad_align) {
	Memory::free_static(p_mem, p_pad_align != 0);
}

void report(const char *p_description, const char *p_message, const char *p_function, const char *p_file, int32_t p_line, uint8_t p_editor_notify, ErrorType p_type) {
	_err_print_error(p_function, p_file, p_line, p_description, p_message, p_editor_notify != 0, p_type);
}

void vxextension_print_error(const char *p_description, const char *p_function, const char *p_file, int32_t p_line, uint8_t p_editor_notify) {
	report(p_description, "", p_function, p_file, p_line, p_editor_notify, ERROR_TYPE_ERROR);
}

void vxextension_print_error_with_message(const char *p_description, const char *p_message, const char *p_function, const char *p_file, int32_t p_line, uint8_t p_editor_notify) {
	report(p_description, p_message, p_function, p_file, p_line, p_editor_notify, ERROR_TYPE_ERROR);
}

void vxextension_print_warning(const char *p_description, const char *p_function, const char *p_file, int32_t p_line, uint8_t p_editor_notify) {
	report(p_description, "", p_function, p_file, p_line, p_editor_notify, ERROR_TYPE_WARNING);
}

void vxextension_print_warning_with_message(const char *p_description, const char *p_message, const char *p_function, const char *p_file, int32_t p_line, uint8_t p_editor_notify) {
	report(p_description, p_message, p_function, p_file, p_line, p_editor_notify, ERROR_TYPE_WARNING);
}

void vxextension_print_script_error(const char *p_description, const char *p_function, const char *p_file, int32_t p_line, uint8_t p_editor_notify) {
	report(p_description, "", p_function, p_file, p_line, p_editor_notify, ERROR_TYPE_SCRIPT);
}

void vxextension_print_script_error_with_message(const char *p_description, const char *p_message, const char *p_function, const char *p_file, int32_t p_line, uint8_t p_editor_notify) {
	report(p_description, p_message, p_function, p_file, p_line, p_editor_notify, ERROR_TYPE_SCRIPT);
}

uint64_t vxextension_get_native_struct_size(const StringName *p_name) {
	ERR_FAIL_NULL_V(p_name, 0);
	return ClassDB::get_native_struct_size(*p_name);
}

template <typename F>
void add(const char *p_name, F p_function) {
	VXExtension::register_interface_function(p_name, reinterpret_cast<VXExtensionInterfaceFunctionPtr>(p_function));
}

} // namespace

VXExtensionInterfaceFunctionPtr vxextension_interface_lookup(const char *p_function_name) {
	ERR_FAIL_NULL_V(p_function_name, nullptr);
	return VXExtension::get_interface_function(StringName(p_function_name));
}

void vxextension_fill_interface_table() {
	add("get_orvex_version", &vxextension_get_orvex_version);
	add("get_orvex_version2", &vxextension_get_orvex_version2);
	add("mem_alloc", &vxextension_mem_alloc);
	add("mem_realloc", &vxextension_mem_realloc);
	add("mem_free", &vxextension_mem_free);
	add("mem_alloc2", &vxextension_mem_alloc2);
	add("mem_realloc2", &vxextension_mem_realloc2);
	add("mem_free2", &vxextension_mem_free2);
	add("print_error", &vxextension_print_error);
	add("print_error_with_message", &vxextension_print_error_with_message);
	add("print_warning", &vxextension_print_warning);
	add("print_warning_with_message", &vxextension_print_warning_with_message);
	add("print_script_error", &vxextension_print_script_error);
	add("print_script_error_with_message", &vxextension_print_script_error_with_message);
	add("get_native_struct_size", &vxextension_get_native_struct_size);
	add("script_instance_create", &script_instance_create);
	add("script_instance_create2", &script_instance_create2);
	add("script_instance_create3", &script_instance_create3);
}
