// The language's debugger, profiler, bulk reload and editor services in their
// least form: no break without a debugger, no profile data, nothing to
// complete or template. Each moves to its own file as it is built.
#include "modules/vxscript/vxscript.h"

bool VXScriptLanguage::debug_break(const String &p_error, bool p_allow_continue) {
	return false;
}

bool VXScriptLanguage::debug_break_parse(const String &p_file, int p_line, const String &p_error) {
	return false;
}

String VXScriptLanguage::debug_get_error() const {
	return _debug_error;
}

int VXScriptLanguage::debug_get_stack_level_count() const {
	return int(_call_stack_size);
}

int VXScriptLanguage::debug_get_stack_level_line(int p_level) const {
	CallLevel *level = const_cast<VXScriptLanguage *>(this)->_get_stack_level(p_level);
	return level && level->line ? *level->line : -1;
}

String VXScriptLanguage::debug_get_stack_level_function(int p_level) const {
	CallLevel *level = const_cast<VXScriptLanguage *>(this)->_get_stack_level(p_level);
	return level && level->function ? String(level->function->get_name()) : String();
}

String VXScriptLanguage::debug_get_stack_level_source(int p_level) const {
	CallLevel *level = const_cast<VXScriptLanguage *>(this)->_get_stack_level(p_level);
	return level && level->function ? String(level->function->get_source()) : String();
}

void VXScriptLanguage::debug_get_stack_level_locals(int p_level, List<String> *p_locals, List<Variant> *p_values, int p_max_subitems, int p_max_depth) {
}

void VXScriptLanguage::debug_get_stack_level_members(int p_level, List<String> *p_members, List<Variant> *p_values, int p_max_subitems, int p_max_depth) {
}

ScriptInstance *VXScriptLanguage::debug_get_stack_level_instance(int p_level) {
	return nullptr;
}

void VXScriptLanguage::debug_get_globals(List<String> *p_globals, List<Variant> *p_values, int p_max_subitems, int p_max_depth) {
}

String VXScriptLanguage::debug_parse_stack_level_expression(int p_level, const String &p_expression, int p_max_subitems, int p_max_depth) {
	return String();
}

void VXScriptLanguage::reload_all_scripts() {
}

void VXScriptLanguage::reload_scripts(const Array &p_scripts, bool p_soft_reload) {
}

void VXScriptLanguage::reload_tool_script(const Ref<Script> &p_script, bool p_soft_reload) {
}

void VXScriptLanguage::profiling_start() {
}

void VXScriptLanguage::profiling_stop() {
}

void VXScriptLanguage::profiling_set_save_native_calls(bool p_enable) {
}

int VXScriptLanguage::profiling_get_accumulated_data(ProfilingInfo *p_info_arr, int p_info_max) {
	return 0;
}

int VXScriptLanguage::profiling_get_frame_data(ProfilingInfo *p_info_arr, int p_info_max) {
	return 0;
}

void VXScriptLanguage::frame() {
}

Vector<String> VXScriptLanguage::get_comment_delimiters() const {
	return Vector<String>();
}

Vector<String> VXScriptLanguage::get_doc_comment_delimiters() const {
	return Vector<String>();
}

Vector<String> VXScriptLanguage::get_string_delimiters() const {
	return Vector<String>();
}

Ref<Script> VXScriptLanguage::make_template(const String &p_template, const String &p_class_name, const String &p_base_class_name) const {
	return Ref<Script>();
}

Vector<ScriptLanguage::ScriptTemplate> VXScriptLanguage::get_built_in_templates(const StringName &p_object) {
	return Vector<ScriptTemplate>();
}

bool VXScriptLanguage::is_using_templates() {
	return false;
}

bool VXScriptLanguage::validate(const String &p_script, const String &p_path, List<String> *r_functions, List<ScriptError> *r_errors, List<Warning> *r_warnings, HashSet<int> *r_safe_lines) const {
	return false;
}

bool VXScriptLanguage::supports_builtin_mode() const {
	return true;
}

bool VXScriptLanguage::supports_documentation() const {
	return false;
}

bool VXScriptLanguage::can_inherit_from_file() const {
	return true;
}

int VXScriptLanguage::find_function(const String &p_function, const String &p_code) const {
	return -1;
}

String VXScriptLanguage::make_function(const String &p_class, const String &p_name, const PackedStringArray &p_args) const {
	return String();
}

void VXScriptLanguage::auto_indent_code(String &p_code, int p_from_line, int p_to_line) const {
}

void VXScriptLanguage::get_public_functions(List<MethodInfo> *p_functions) const {
}

void VXScriptLanguage::get_public_constants(List<PublicConstant> *p_constants) const {
}

void VXScriptLanguage::get_public_annotations(List<MethodInfo> *p_annotations) const {
}
