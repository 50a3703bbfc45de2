// ScriptLanguageExtension: a script language whose behaviour an extension
// library (or a script attached to the language object) supplies by
// overriding underscore-prefixed virtual methods; the registry then drives it
// like any language. Each ScriptLanguage operation calls the override named
// after it and converts the answer: dictionaries become validation results,
// templates, global class descriptions, completion options, symbol lookups
// and stack entries; packed string arrays become string lists.
//
// Defaults: without an override an operation answers false, 0, empty or
// nothing, after the report for a required method. Opening an external
// editor that nobody implements fails with ERR_UNAVAILABLE; indentation that
// nobody implements leaves the text as it was. Malformed entries in an
// override's answer are reported and skipped; the rest is still taken.
//
// Addresses: the profiler's array goes to native overrides as a pointer and
// to script overrides as an integer; the counts that come back are clamped to
// the array's capacity. Stack-level instances are taken from native
// overrides only.
//
// List-filling operations append; they never clear the caller's container.
// No locks of its own; each operation calls its override on the calling
// thread.
#pragma once

#include "core/object/script_language.h"
#include "core/object/vx_virtual_method.h"

VX_ENUM_TYPE_NAME(ScriptLanguage::ScriptNameCasing)
VX_EXTENSION_PTR_NAME(ScriptLanguage::ProfilingInfo, "ScriptLanguageExtensionProfilingInfo")

class ScriptLanguageExtension : public ScriptLanguage {
	VXCLASS(ScriptLanguageExtension, ScriptLanguage);

public:
	// Script-visible names of the values that completion options carry.
	enum CodeCompletionLocation {
		LOCATION_LOCAL = CompletionCandidate::LOCATION_LOCAL,
		LOCATION_PARENT_MASK = CompletionCandidate::LOCATION_PARENT_MASK,
		LOCATION_OTHER_USER_CODE = CompletionCandidate::LOCATION_OTHER_USER_CODE,
		LOCATION_OTHER = CompletionCandidate::LOCATION_OTHER,
	};
	enum CodeCompletionKind {
		CODE_COMPLETION_KIND_CLASS = CompletionCandidate::CODE_COMPLETION_KIND_CLASS,
		CODE_COMPLETION_KIND_FUNCTION = CompletionCandidate::CODE_COMPLETION_KIND_FUNCTION,
		CODE_COMPLETION_KIND_SIGNAL = CompletionCandidate::CODE_COMPLETION_KIND_SIGNAL,
		CODE_COMPLETION_KIND_VARIABLE = CompletionCandidate::CODE_COMPLETION_KIND_VARIABLE,
		CODE_COMPLETION_KIND_MEMBER = CompletionCandidate::CODE_COMPLETION_KIND_MEMBER,
		CODE_COMPLETION_KIND_ENUM = CompletionCandidate::CODE_COMPLETION_KIND_ENUM,
		CODE_COMPLETION_KIND_CONSTANT = CompletionCandidate::CODE_COMPLETION_KIND_CONSTANT,
		CODE_COMPLETION_KIND_NODE_PATH = CompletionCandidate::CODE_COMPLETION_KIND_NODE_PATH,
		CODE_COMPLETION_KIND_FILE_PATH = CompletionCandidate::CODE_COMPLETION_KIND_FILE_PATH,
		CODE_COMPLETION_KIND_PLAIN_TEXT = CompletionCandidate::CODE_COMPLETION_KIND_PLAIN_TEXT,
		CODE_COMPLETION_KIND_MAX = CompletionCandidate::CODE_COMPLETION_KIND_MAX,
	};

protected:
	static void _bind_methods();

	VXVIRTUAL_REQUIRED_CONST(String, _get_name)
	VXVIRTUAL_REQUIRED(void, _init)
	VXVIRTUAL_REQUIRED_CONST(String, _get_type)
	VXVIRTUAL_REQUIRED_CONST(String, _get_extension)
	VXVIRTUAL_REQUIRED(void, _finish)
	VXVIRTUAL_REQUIRED_CONST(PackedStringArray, _get_reserved_words)
	VXVIRTUAL_REQUIRED_CONST(bool, _is_control_flow_keyword, String)
	VXVIRTUAL_REQUIRED_CONST(PackedStringArray, _get_comment_delimiters)
	VXVIRTUAL_CONST(PackedStringArray, _get_doc_comment_delimiters)
	VXVIRTUAL_REQUIRED_CONST(PackedStringArray, _get_string_delimiters)
	VXVIRTUAL_REQUIRED_CONST(Ref<Script>, _make_template, String, String, String)
	VXVIRTUAL_REQUIRED_CONST(VXTypedArray<Dictionary>, _get_built_in_templates, StringName)
	VXVIRTUAL_REQUIRED(bool, _is_using_templates)
	VXVIRTUAL_REQUIRED_CONST(Dictionary, _validate, String, String, bool, bool, bool, bool)
	VXVIRTUAL_REQUIRED_CONST(String, _validate_path, String)
	VXVIRTUAL_REQUIRED_CONST(Object *, _create_script)
	VXVIRTUAL_CONST(bool, _has_named_classes)
	VXVIRTUAL_REQUIRED_CONST(bool, _supports_builtin_mode)
	VXVIRTUAL_REQUIRED_CONST(bool, _supports_documentation)
	VXVIRTUAL_REQUIRED_CONST(bool, _can_inherit_from_file)
	VXVIRTUAL_REQUIRED_CONST(int32_t, _find_function, String, String)
	VXVIRTUAL_REQUIRED_CONST(String, _make_function, String, String, PackedStringArray)
	VXVIRTUAL_REQUIRED_CONST(bool, _can_make_function)
	VXVIRTUAL_REQUIRED(Error, _open_in_external_editor, Ref<Script>, int32_t, int32_t)
	VXVIRTUAL_REQUIRED(bool, _overrides_external_editor)
	VXVIRTUAL_CONST(ScriptNameCasing, _preferred_file_name_casing)
	VXVIRTUAL_REQUIRED_CONST(Dictionary, _complete_code, String, String, Object *)
	VXVIRTUAL_REQUIRED_CONST(Dictionary, _lookup_code, String, String, String, Object *)
	VXVIRTUAL_REQUIRED_CONST(String, _auto_indent_code, String, int32_t, int32_t)
	VXVIRTUAL_REQUIRED(void, _add_global_constant, StringName, Variant)
	VXVIRTUAL_REQUIRED(void, _add_named_global_constant, StringName, Variant)
	VXVIRTUAL_REQUIRED(void, _remove_named_global_constant, StringName)
	VXVIRTUAL_REQUIRED(void, _thread_enter)
	VXVIRTUAL_REQUIRED(void, _thread_exit)
	VXVIRTUAL_REQUIRED_CONST(String, _debug_get_error)
	VXVIRTUAL_REQUIRED_CONST(int32_t, _debug_get_stack_level_count)
	VXVIRTUAL_REQUIRED_CONST(int32_t, _debug_get_stack_level_line, int32_t)
	VXVIRTUAL_REQUIRED_CONST(String, _debug_get_stack_level_function, int32_t)
	VXVIRTUAL_REQUIRED_CONST(String, _debug_get_stack_level_source, int32_t)
	VXVIRTUAL_REQUIRED(Dictionary, _debug_get_stack_level_locals, int32_t, int32_t, int32_t)
	VXVIRTUAL_REQUIRED(Dictionary, _debug_get_stack_level_members, int32_t, int32_t, int32_t)
	VXVIRTUAL_REQUIRED(VXExtensionMutablePtr<void>, _debug_get_stack_level_instance, int32_t)
	VXVIRTUAL_REQUIRED(Dictionary, _debug_get_globals, int32_t, int32_t)
	VXVIRTUAL_REQUIRED(String, _debug_parse_stack_level_expression, int32_t, String, int32_t, int32_t)
	VXVIRTUAL_REQUIRED(VXTypedArray<Dictionary>, _debug_get_current_stack_info)
	VXVIRTUAL_REQUIRED(void, _reload_all_scripts)
	VXVIRTUAL_REQUIRED(void, _reload_scripts, Array, bool)
	VXVIRTUAL_REQUIRED(void, _reload_tool_script, Ref<Script>, bool)
	VXVIRTUAL_REQUIRED_CONST(PackedStringArray, _get_recognized_extensions)
	VXVIRTUAL_REQUIRED_CONST(VXTypedArray<Dictionary>, _get_public_functions)
	VXVIRTUAL_REQUIRED_CONST(Dictionary, _get_public_constants)
	VXVIRTUAL_REQUIRED_CONST(VXTypedArray<Dictionary>, _get_public_annotations)
	VXVIRTUAL_REQUIRED(void, _profiling_start)
	VXVIRTUAL_REQUIRED(void, _profiling_stop)
	VXVIRTUAL_REQUIRED(void, _profiling_set_save_native_calls, bool)
	VXVIRTUAL_REQUIRED(int32_t, _profiling_get_accumulated_data, VXExtensionMutablePtr<ScriptLanguage::ProfilingInfo>, int32_t)
	VXVIRTUAL_REQUIRED(int32_t, _profiling_get_frame_data, VXExtensionMutablePtr<ScriptLanguage::ProfilingInfo>, int32_t)
	VXVIRTUAL_REQUIRED(void, _frame)
	VXVIRTUAL_REQUIRED_CONST(bool, _handles_global_class_type, String)
	VXVIRTUAL_REQUIRED_CONST(Dictionary, _get_global_class_name, String)

public:
	// Identity, lifecycle, templates and validation.
	String get_name() const override;
	void init() override;
	String get_type() const override;
	String get_extension() const override;
	void finish() override;
	Vector<String> get_reserved_words() const override;
	bool is_control_flow_keyword(const String &p_keyword) const override;
	Vector<String> get_comment_delimiters() const override;
	Vector<String> get_doc_comment_delimiters() const override;
	Vector<String> get_string_delimiters() const override;
	Ref<Script> make_template(const String &p_template, const String &p_class_name, const String &p_base_class_name) const override;
	// Entries lacking one of the six keys are reported and skipped.
	Vector<ScriptTemplate> get_built_in_templates(const StringName &p_object) override;
	bool is_using_templates() override;
	// Without "valid" in the answer: false, nothing filled, nothing reported.
	bool validate(const String &p_script, const String &p_path = "", List<String> *r_functions = nullptr, List<ScriptError> *r_errors = nullptr, List<Warning> *r_warnings = nullptr, HashSet<int> *r_safe_lines = nullptr) const override;
	String validate_path(const String &p_path) const override;
	// Null unless the override's object is a script.
	Script *create_script() const override;
	bool supports_builtin_mode() const override;
	bool supports_documentation() const override;
	bool can_inherit_from_file() const override;
	int find_function(const String &p_function, const String &p_code) const override;
	String make_function(const String &p_class, const String &p_name, const PackedStringArray &p_args) const override;
	bool can_make_function() const override;
	Error open_in_external_editor(const Ref<Script> &p_script, int p_line, int p_col) override;
	bool overrides_external_editor() override;
	ScriptNameCasing preferred_file_name_casing() const override;
	void auto_indent_code(String &p_code, int p_from_line, int p_to_line) const override;
	void add_global_constant(const StringName &p_variable, const Variant &p_value) override;
	void add_named_global_constant(const StringName &p_name, const Variant &p_value) override;
	void remove_named_global_constant(const StringName &p_name) override;
	void thread_enter() override;
	void thread_exit() override;
	void reload_all_scripts() override;
	void reload_scripts(const Array &p_scripts, bool p_soft_reload) override;
	void reload_tool_script(const Ref<Script> &p_script, bool p_soft_reload) override;
	void get_recognized_extensions(List<String> *p_extensions) const override;
	bool handles_global_class_type(const String &p_type) const override;
	// Without "name" in the answer: empty, the out values untouched.
	String get_global_class_name(const String &p_path, String *r_base_type = nullptr, String *r_icon_path = nullptr, bool *r_is_abstract = nullptr, bool *r_is_tool = nullptr) const override;

	// Code assistance.
	Error complete_code(const String &p_code, const String &p_path, Object *p_owner, List<CompletionCandidate> *r_options, bool &r_force, String &r_call_hint) override;
	Error lookup_code(const String &p_code, const String &p_symbol, const String &p_path, Object *p_owner, LookupResult &r_result) override;
	void get_public_functions(List<MethodInfo> *p_functions) const override;
	void get_public_constants(List<PublicConstant> *p_constants) const override;
	void get_public_annotations(List<MethodInfo> *p_annotations) const override;

	// Debugger and profiler.
	String debug_get_error() const override;
	int debug_get_stack_level_count() const override;
	int debug_get_stack_level_line(int p_level) const override;
	String debug_get_stack_level_function(int p_level) const override;
	String debug_get_stack_level_source(int p_level) const override;
	void debug_get_stack_level_locals(int p_level, List<String> *p_locals, List<Variant> *p_values, int p_max_subitems = -1, int p_max_depth = -1) override;
	void debug_get_stack_level_members(int p_level, List<String> *p_members, List<Variant> *p_values, int p_max_subitems = -1, int p_max_depth = -1) override;
	ScriptInstance *debug_get_stack_level_instance(int p_level) override;
	void debug_get_globals(List<String> *p_globals, List<Variant> *p_values, int p_max_subitems = -1, int p_max_depth = -1) override;
	String debug_parse_stack_level_expression(int p_level, const String &p_expression, int p_max_subitems = -1, int p_max_depth = -1) override;
	Vector<StackInfo> debug_get_current_stack_info() override;
	void profiling_start() override;
	void profiling_stop() override;
	void profiling_set_save_native_calls(bool p_enable) override;
	int profiling_get_accumulated_data(ProfilingInfo *p_info_arr, int p_info_max) override;
	int profiling_get_frame_data(ProfilingInfo *p_info_arr, int p_info_max) override;
	void frame() override;

	ScriptLanguageExtension() {}
};
