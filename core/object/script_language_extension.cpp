#include "core/object/script_language_extension.h"

#include "core/object/class_db.h"
#include "core/object/script_instance.h"

void ScriptLanguageExtension::_bind_methods() {
	VXVIRTUAL_BIND(_get_name);
	VXVIRTUAL_BIND(_init);
	VXVIRTUAL_BIND(_get_type);
	VXVIRTUAL_BIND(_get_extension);
	VXVIRTUAL_BIND(_finish);
	VXVIRTUAL_BIND(_get_reserved_words);
	VXVIRTUAL_BIND(_is_control_flow_keyword, "keyword");
	VXVIRTUAL_BIND(_get_comment_delimiters);
	VXVIRTUAL_BIND(_get_doc_comment_delimiters);
	VXVIRTUAL_BIND(_get_string_delimiters);
	VXVIRTUAL_BIND(_make_template, "template", "class_name", "base_class_name");
	VXVIRTUAL_BIND(_get_built_in_templates, "object");
	VXVIRTUAL_BIND(_is_using_templates);
	VXVIRTUAL_BIND(_validate, "script", "path", "validate_functions", "validate_errors", "validate_warnings", "validate_safe_lines");
	VXVIRTUAL_BIND(_validate_path, "path");
	VXVIRTUAL_BIND(_create_script);
	VXVIRTUAL_BIND(_has_named_classes);
	VXVIRTUAL_BIND(_supports_builtin_mode);
	VXVIRTUAL_BIND(_supports_documentation);
	VXVIRTUAL_BIND(_can_inherit_from_file);
	VXVIRTUAL_BIND(_find_function, "function", "code");
	VXVIRTUAL_BIND(_make_function, "class_name", "function_name", "function_args");
	VXVIRTUAL_BIND(_can_make_function);
	VXVIRTUAL_BIND(_open_in_external_editor, "script", "line", "column");
	VXVIRTUAL_BIND(_overrides_external_editor);
	VXVIRTUAL_BIND(_preferred_file_name_casing);
	VXVIRTUAL_BIND(_complete_code, "code", "path", "owner");
	VXVIRTUAL_BIND(_lookup_code, "code", "symbol", "path", "owner");
	VXVIRTUAL_BIND(_auto_indent_code, "code", "from_line", "to_line");
	VXVIRTUAL_BIND(_add_global_constant, "name", "value");
	VXVIRTUAL_BIND(_add_named_global_constant, "name", "value");
	VXVIRTUAL_BIND(_remove_named_global_constant, "name");
	VXVIRTUAL_BIND(_thread_enter);
	VXVIRTUAL_BIND(_thread_exit);
	VXVIRTUAL_BIND(_debug_get_error);
	VXVIRTUAL_BIND(_debug_get_stack_level_count);
	VXVIRTUAL_BIND(_debug_get_stack_level_line, "level");
	VXVIRTUAL_BIND(_debug_get_stack_level_function, "level");
	VXVIRTUAL_BIND(_debug_get_stack_level_source, "level");
	VXVIRTUAL_BIND(_debug_get_stack_level_locals, "level", "max_subitems", "max_depth");
	VXVIRTUAL_BIND(_debug_get_stack_level_members, "level", "max_subitems", "max_depth");
	VXVIRTUAL_BIND(_debug_get_stack_level_instance, "level");
	VXVIRTUAL_BIND(_debug_get_globals, "max_subitems", "max_depth");
	VXVIRTUAL_BIND(_debug_parse_stack_level_expression, "level", "expression", "max_subitems", "max_depth");
	VXVIRTUAL_BIND(_debug_get_current_stack_info);
	VXVIRTUAL_BIND(_reload_all_scripts);
	VXVIRTUAL_BIND(_reload_scripts, "scripts", "soft_reload");
	VXVIRTUAL_BIND(_reload_tool_script, "script", "soft_reload");
	VXVIRTUAL_BIND(_get_recognized_extensions);
	VXVIRTUAL_BIND(_get_public_functions);
	VXVIRTUAL_BIND(_get_public_constants);
	VXVIRTUAL_BIND(_get_public_annotations);
	VXVIRTUAL_BIND(_profiling_start);
	VXVIRTUAL_BIND(_profiling_stop);
	VXVIRTUAL_BIND(_profiling_set_save_native_calls, "enable");
	VXVIRTUAL_BIND(_profiling_get_accumulated_data, "info_array", "info_max");
	VXVIRTUAL_BIND(_profiling_get_frame_data, "info_array", "info_max");
	VXVIRTUAL_BIND(_frame);
	VXVIRTUAL_BIND(_handles_global_class_type, "type");
	VXVIRTUAL_BIND(_get_global_class_name, "path");

	const StringName cls = get_class_static();
	static const char *const lookup_names[] = {
		"LOOKUP_RESULT_SCRIPT_LOCATION",
		"LOOKUP_RESULT_CLASS",
		"LOOKUP_RESULT_CLASS_CONSTANT",
		"LOOKUP_RESULT_CLASS_PROPERTY",
		"LOOKUP_RESULT_CLASS_METHOD",
		"LOOKUP_RESULT_CLASS_SIGNAL",
		"LOOKUP_RESULT_CLASS_ENUM",
		"LOOKUP_RESULT_CLASS_TBD_GLOBALSCOPE",
		"LOOKUP_RESULT_CLASS_ANNOTATION",
		"LOOKUP_RESULT_LOCAL_CONSTANT",
		"LOOKUP_RESULT_LOCAL_VARIABLE",
		"LOOKUP_RESULT_MAX",
	};
	static_assert(sizeof(lookup_names) / sizeof(lookup_names[0]) == LOOKUP_RESULT_MAX + 1);
	for (int i = 0; i <= LOOKUP_RESULT_MAX; i++) {
		ClassDB::bind_integer_constant(cls, "LookupResultType", lookup_names[i], i);
	}
	ClassDB::bind_integer_constant(cls, "CodeCompletionLocation", "LOCATION_LOCAL", LOCATION_LOCAL);
	ClassDB::bind_integer_constant(cls, "CodeCompletionLocation", "LOCATION_PARENT_MASK", LOCATION_PARENT_MASK);
	ClassDB::bind_integer_constant(cls, "CodeCompletionLocation", "LOCATION_OTHER_USER_CODE", LOCATION_OTHER_USER_CODE);
	ClassDB::bind_integer_constant(cls, "CodeCompletionLocation", "LOCATION_OTHER", LOCATION_OTHER);
	static const char *const kind_names[] = {
		"CODE_COMPLETION_KIND_CLASS",
		"CODE_COMPLETION_KIND_FUNCTION",
		"CODE_COMPLETION_KIND_SIGNAL",
		"CODE_COMPLETION_KIND_VARIABLE",
		"CODE_COMPLETION_KIND_MEMBER",
		"CODE_COMPLETION_KIND_ENUM",
		"CODE_COMPLETION_KIND_CONSTANT",
		"CODE_COMPLETION_KIND_NODE_PATH",
		"CODE_COMPLETION_KIND_FILE_PATH",
		"CODE_COMPLETION_KIND_PLAIN_TEXT",
		"CODE_COMPLETION_KIND_MAX",
	};
	static_assert(sizeof(kind_names) / sizeof(kind_names[0]) == CODE_COMPLETION_KIND_MAX + 1);
	for (int i = 0; i <= CODE_COMPLETION_KIND_MAX; i++) {
		ClassDB::bind_integer_constant(cls, "CodeCompletionKind", kind_names[i], i);
	}
}

namespace {

void append_strings(const PackedStringArray &p_from, List<String> *r_to) {
	for (int64_t i = 0; i < p_from.size(); i++) {
		r_to->push_back(p_from[i]);
	}
}

void append_methods(const Array &p_array, List<MethodInfo> *r_list) {
	for (int64_t i = 0; i < p_array.size(); i++) {
		r_list->push_back(MethodInfo::from_dictionary(Dictionary(p_array[i])));
	}
}

// Names under p_names_key and values under "values", each list filled on its
// own when the caller gave it and the key is there.
void append_variables(const Dictionary &p_from, const char *p_names_key, List<String> *r_names, List<Variant> *r_values) {
	if (r_names && p_from.has(p_names_key)) {
		append_strings(PackedStringArray(p_from[p_names_key]), r_names);
	}
	if (r_values && p_from.has("values")) {
		const Array values = p_from["values"];
		for (int64_t i = 0; i < values.size(); i++) {
			r_values->push_back(values[i]);
		}
	}
}

// A profiler answer is a count of entries written into the caller's array;
// more than the array holds, or fewer than none, cannot be true.
int clamp_profiling_count(int32_t p_count, int p_info_max) {
	if (p_count < 0) {
		return 0;
	}
	if (p_count > p_info_max) {
		WARN_PRINT("Profiling data count " + itos(p_count) + " exceeds the room for " + itos(p_info_max) + " entries; the excess is ignored.");
		return MAX(p_info_max, 0);
	}
	return p_count;
}

} // namespace

// ---------------------------------------------------------------------------
// Identity, lifecycle, templates, validation

String ScriptLanguageExtension::get_name() const {
	String ret;
	_vxvirtual__get_name_call(ret);
	return ret;
}

void ScriptLanguageExtension::init() {
	_vxvirtual__init_call();
}

String ScriptLanguageExtension::get_type() const {
	String ret;
	_vxvirtual__get_type_call(ret);
	return ret;
}

String ScriptLanguageExtension::get_extension() const {
	String ret;
	_vxvirtual__get_extension_call(ret);
	return ret;
}

void ScriptLanguageExtension::finish() {
	_vxvirtual__finish_call();
}

Vector<String> ScriptLanguageExtension::get_reserved_words() const {
	PackedStringArray ret;
	_vxvirtual__get_reserved_words_call(ret);
	return ret;
}

bool ScriptLanguageExtension::is_control_flow_keyword(const String &p_keyword) const {
	bool ret = false;
	_vxvirtual__is_control_flow_keyword_call(p_keyword, ret);
	return ret;
}

Vector<String> ScriptLanguageExtension::get_comment_delimiters() const {
	PackedStringArray ret;
	_vxvirtual__get_comment_delimiters_call(ret);
	return ret;
}

Vector<String> ScriptLanguageExtension::get_doc_comment_delimiters() const {
	PackedStringArray ret;
	_vxvirtual__get_doc_comment_delimiters_call(ret);
	return ret;
}

Vector<String> ScriptLanguageExtension::get_string_delimiters() const {
	PackedStringArray ret;
	_vxvirtual__get_string_delimiters_call(ret);
	return ret;
}

Ref<Script> ScriptLanguageExtension::make_template(const String &p_template, const String &p_class_name, const String &p_base_class_name) const {
	Ref<Script> ret;
	_vxvirtual__make_template_call(p_template, p_class_name, p_base_class_name, ret);
	return ret;
}

Vector<ScriptLanguage::ScriptTemplate> ScriptLanguageExtension::get_built_in_templates(const StringName &p_object) {
	VXTypedArray<Dictionary> ret;
	_vxvirtual__get_built_in_templates_call(p_object, ret);
	Vector<ScriptTemplate> templates;
	for (int64_t i = 0; i < ret.size(); i++) {
		const Dictionary d = ret[i];
		ERR_CONTINUE(!d.has("inherit"));
		ERR_CONTINUE(!d.has("name"));
		ERR_CONTINUE(!d.has("description"));
		ERR_CONTINUE(!d.has("content"));
		ERR_CONTINUE(!d.has("id"));
		ERR_CONTINUE(!d.has("origin"));
		ScriptTemplate st;
		st.inherit = d["inherit"];
		st.name = d["name"];
		st.description = d["description"];
		st.content = d["content"];
		st.id = int(int64_t(d["id"]));
		st.origin = int(int64_t(d["origin"]));
		templates.push_back(st);
	}
	return templates;
}

bool ScriptLanguageExtension::is_using_templates() {
	bool ret = false;
	_vxvirtual__is_using_templates_call(ret);
	return ret;
}

bool ScriptLanguageExtension::validate(const String &p_script, const String &p_path, List<String> *r_functions, List<ScriptError> *r_errors, List<Warning> *r_warnings, HashSet<int> *r_safe_lines) const {
	Dictionary ret;
	_vxvirtual__validate_call(p_script, p_path, r_functions != nullptr, r_errors != nullptr, r_warnings != nullptr, r_safe_lines != nullptr, ret);
	if (!ret.has("valid")) {
		return false;
	}
	if (r_functions && ret.has("functions")) {
		append_strings(PackedStringArray(ret["functions"]), r_functions);
	}
	if (r_errors && ret.has("errors")) {
		const Array errors = ret["errors"];
		for (int64_t i = 0; i < errors.size(); i++) {
			const Dictionary err = errors[i];
			ERR_CONTINUE(!err.has("line"));
			ERR_CONTINUE(!err.has("column"));
			ERR_CONTINUE(!err.has("message"));
			ScriptError se;
			if (err.has("path")) {
				se.path = err["path"];
			}
			se.line = int(int64_t(err["line"]));
			se.column = int(int64_t(err["column"]));
			se.message = err["message"];
			r_errors->push_back(se);
		}
	}
	if (r_warnings && ret.has("warnings")) {
		const Array warnings = ret["warnings"];
		for (int64_t i = 0; i < warnings.size(); i++) {
			const Dictionary warn = warnings[i];
			ERR_CONTINUE(!warn.has("start_line"));
			ERR_CONTINUE(!warn.has("end_line"));
			ERR_CONTINUE(!warn.has("code"));
			ERR_CONTINUE(!warn.has("string_code"));
			ERR_CONTINUE(!warn.has("message"));
			Warning sw;
			sw.start_line = int(int64_t(warn["start_line"]));
			sw.end_line = int(int64_t(warn["end_line"]));
			sw.code = int(int64_t(warn["code"]));
			sw.string_code = warn["string_code"];
			sw.message = warn["message"];
			r_warnings->push_back(sw);
		}
	}
	if (r_safe_lines && ret.has("safe_lines")) {
		const PackedInt32Array lines = ret["safe_lines"];
		for (int64_t i = 0; i < lines.size(); i++) {
			r_safe_lines->insert(lines[i]);
		}
	}
	return bool(ret["valid"]);
}

String ScriptLanguageExtension::validate_path(const String &p_path) const {
	String ret;
	_vxvirtual__validate_path_call(p_path, ret);
	return ret;
}

Script *ScriptLanguageExtension::create_script() const {
	Object *ret = nullptr;
	_vxvirtual__create_script_call(ret);
	return Object::cast_to<Script>(ret);
}

bool ScriptLanguageExtension::supports_builtin_mode() const {
	bool ret = false;
	_vxvirtual__supports_builtin_mode_call(ret);
	return ret;
}

bool ScriptLanguageExtension::supports_documentation() const {
	bool ret = false;
	_vxvirtual__supports_documentation_call(ret);
	return ret;
}

bool ScriptLanguageExtension::can_inherit_from_file() const {
	bool ret = false;
	_vxvirtual__can_inherit_from_file_call(ret);
	return ret;
}

int ScriptLanguageExtension::find_function(const String &p_function, const String &p_code) const {
	int32_t ret = 0;
	_vxvirtual__find_function_call(p_function, p_code, ret);
	return ret;
}

String ScriptLanguageExtension::make_function(const String &p_class, const String &p_name, const PackedStringArray &p_args) const {
	String ret;
	_vxvirtual__make_function_call(p_class, p_name, p_args, ret);
	return ret;
}

bool ScriptLanguageExtension::can_make_function() const {
	bool ret = false;
	_vxvirtual__can_make_function_call(ret);
	return ret;
}

Error ScriptLanguageExtension::open_in_external_editor(const Ref<Script> &p_script, int p_line, int p_col) {
	// Nothing opened is no success.
	Error ret = ERR_UNAVAILABLE;
	_vxvirtual__open_in_external_editor_call(p_script, int32_t(p_line), int32_t(p_col), ret);
	return ret;
}

bool ScriptLanguageExtension::overrides_external_editor() {
	bool ret = false;
	_vxvirtual__overrides_external_editor_call(ret);
	return ret;
}

ScriptLanguage::ScriptNameCasing ScriptLanguageExtension::preferred_file_name_casing() const {
	ScriptNameCasing ret = SCRIPT_NAME_CASING_SNAKE_CASE;
	_vxvirtual__preferred_file_name_casing_call(ret);
	return ret;
}

void ScriptLanguageExtension::auto_indent_code(String &p_code, int p_from_line, int p_to_line) const {
	// The text is replaced only by an answer; a missing override must not
	// wipe the user's code.
	String ret;
	if (_vxvirtual__auto_indent_code_call(p_code, int32_t(p_from_line), int32_t(p_to_line), ret)) {
		p_code = ret;
	}
}

void ScriptLanguageExtension::add_global_constant(const StringName &p_variable, const Variant &p_value) {
	_vxvirtual__add_global_constant_call(p_variable, p_value);
}

void ScriptLanguageExtension::add_named_global_constant(const StringName &p_name, const Variant &p_value) {
	_vxvirtual__add_named_global_constant_call(p_name, p_value);
}

void ScriptLanguageExtension::remove_named_global_constant(const StringName &p_name) {
	_vxvirtual__remove_named_global_constant_call(p_name);
}

void ScriptLanguageExtension::thread_enter() {
	_vxvirtual__thread_enter_call();
}

void ScriptLanguageExtension::thread_exit() {
	_vxvirtual__thread_exit_call();
}

void ScriptLanguageExtension::reload_all_scripts() {
	_vxvirtual__reload_all_scripts_call();
}

void ScriptLanguageExtension::reload_scripts(const Array &p_scripts, bool p_soft_reload) {
	_vxvirtual__reload_scripts_call(p_scripts, p_soft_reload);
}

void ScriptLanguageExtension::reload_tool_script(const Ref<Script> &p_script, bool p_soft_reload) {
	_vxvirtual__reload_tool_script_call(p_script, p_soft_reload);
}

void ScriptLanguageExtension::get_recognized_extensions(List<String> *p_extensions) const {
	PackedStringArray ret;
	_vxvirtual__get_recognized_extensions_call(ret);
	append_strings(ret, p_extensions);
}

bool ScriptLanguageExtension::handles_global_class_type(const String &p_type) const {
	bool ret = false;
	_vxvirtual__handles_global_class_type_call(p_type, ret);
	return ret;
}

String ScriptLanguageExtension::get_global_class_name(const String &p_path, String *r_base_type, String *r_icon_path, bool *r_is_abstract, bool *r_is_tool) const {
	Dictionary ret;
	_vxvirtual__get_global_class_name_call(p_path, ret);
	if (!ret.has("name")) {
		return String();
	}
	if (r_base_type && ret.has("base_type")) {
		*r_base_type = ret["base_type"];
	}
	if (r_icon_path && ret.has("icon_path")) {
		*r_icon_path = ret["icon_path"];
	}
	if (r_is_abstract && ret.has("is_abstract")) {
		*r_is_abstract = ret["is_abstract"];
	}
	if (r_is_tool && ret.has("is_tool")) {
		*r_is_tool = ret["is_tool"];
	}
	return ret["name"];
}

// ---------------------------------------------------------------------------
// Code assistance

Error ScriptLanguageExtension::complete_code(const String &p_code, const String &p_path, Object *p_owner, List<CompletionCandidate> *r_options, bool &r_force, String &r_call_hint) {
	Dictionary ret;
	_vxvirtual__complete_code_call(p_code, p_path, p_owner, ret);
	if (!ret.has("result")) {
		return ERR_UNAVAILABLE;
	}
	if (r_options && ret.has("options")) {
		const Array options = ret["options"];
		for (int64_t i = 0; i < options.size(); i++) {
			const Dictionary op = options[i];
			ERR_CONTINUE(!op.has("kind"));
			ERR_CONTINUE(!op.has("display"));
			ERR_CONTINUE(!op.has("insert_text"));
			ERR_CONTINUE(!op.has("font_color"));
			ERR_CONTINUE(!op.has("icon"));
			ERR_CONTINUE(!op.has("default_value"));
			ERR_CONTINUE(!op.has("location"));
			CompletionCandidate option;
			option.kind = CompletionCandidate::CodeCompletionKind(int64_t(op["kind"]));
			option.display = op["display"];
			option.insert_text = op["insert_text"];
			option.font_color = op["font_color"];
			option.icon = Ref<RefCounted>(Object::cast_to<RefCounted>(op["icon"].get_validated_object()));
			option.default_value = op["default_value"];
			option.location = int(int64_t(op["location"]));
			if (op.has("matches")) {
				const PackedInt32Array matches = op["matches"];
				ERR_CONTINUE(matches.size() & 1);
				for (int64_t j = 0; j < matches.size(); j += 2) {
					option.matches.push_back(CompletionCandidate::Match { matches[j], matches[j + 1] });
				}
				option.matches_changed = true;
			}
			r_options->push_back(option);
		}
	}
	ERR_FAIL_COND_V(!ret.has("force"), ERR_UNAVAILABLE);
	r_force = ret["force"];
	ERR_FAIL_COND_V(!ret.has("call_hint"), ERR_UNAVAILABLE);
	r_call_hint = ret["call_hint"];
	return Error(int64_t(ret["result"]));
}

Error ScriptLanguageExtension::lookup_code(const String &p_code, const String &p_symbol, const String &p_path, Object *p_owner, LookupResult &r_result) {
	Dictionary ret;
	_vxvirtual__lookup_code_call(p_code, p_symbol, p_path, p_owner, ret);
	ERR_FAIL_COND_V(!ret.has("result"), ERR_UNAVAILABLE);
	ERR_FAIL_COND_V(!ret.has("type"), ERR_UNAVAILABLE);
	r_result.type = LookupResultType(int64_t(ret["type"]));
	r_result.class_name = ret.get("class_name", "");
	r_result.class_member = ret.get("class_member", "");
	r_result.description = ret.get("description", "");
	r_result.is_deprecated = ret.get("is_deprecated", false);
	r_result.deprecated_message = ret.get("deprecated_message", "");
	r_result.is_experimental = ret.get("is_experimental", false);
	r_result.experimental_message = ret.get("experimental_message", "");
	r_result.doc_type = ret.get("doc_type", "");
	r_result.enumeration = ret.get("enumeration", "");
	r_result.is_bitfield = ret.get("is_bitfield", false);
	// The value is shown as text.
	r_result.value = ret.get("value", "").operator String();
	r_result.script = Ref<Script>(Object::cast_to<Script>(ret.get("script", Variant()).get_validated_object()));
	r_result.script_path = ret.get("script_path", "");
	r_result.location = int(int64_t(ret.get("location", -1)));
	return Error(int64_t(ret["result"]));
}

void ScriptLanguageExtension::get_public_functions(List<MethodInfo> *p_functions) const {
	VXTypedArray<Dictionary> ret;
	_vxvirtual__get_public_functions_call(ret);
	append_methods(ret, p_functions);
}

void ScriptLanguageExtension::get_public_constants(List<PublicConstant> *p_constants) const {
	Dictionary ret;
	_vxvirtual__get_public_constants_call(ret);
	const int count = ret.size();
	for (int i = 0; i < count; i++) {
		// Looked up without adding the key.
		const Dictionary d = ret.get(int64_t(i), Variant());
		ERR_CONTINUE(!d.has("name"));
		ERR_CONTINUE(!d.has("value"));
		p_constants->push_back(PublicConstant { d["name"], d["value"] });
	}
}

void ScriptLanguageExtension::get_public_annotations(List<MethodInfo> *p_annotations) const {
	VXTypedArray<Dictionary> ret;
	_vxvirtual__get_public_annotations_call(ret);
	append_methods(ret, p_annotations);
}

// ---------------------------------------------------------------------------
// Debugger and profiler

String ScriptLanguageExtension::debug_get_error() const {
	String ret;
	_vxvirtual__debug_get_error_call(ret);
	return ret;
}

int ScriptLanguageExtension::debug_get_stack_level_count() const {
	int32_t ret = 0;
	_vxvirtual__debug_get_stack_level_count_call(ret);
	return ret;
}

int ScriptLanguageExtension::debug_get_stack_level_line(int p_level) const {
	int32_t ret = 0;
	_vxvirtual__debug_get_stack_level_line_call(int32_t(p_level), ret);
	return ret;
}

String ScriptLanguageExtension::debug_get_stack_level_function(int p_level) const {
	String ret;
	_vxvirtual__debug_get_stack_level_function_call(int32_t(p_level), ret);
	return ret;
}

String ScriptLanguageExtension::debug_get_stack_level_source(int p_level) const {
	String ret;
	_vxvirtual__debug_get_stack_level_source_call(int32_t(p_level), ret);
	return ret;
}

void ScriptLanguageExtension::debug_get_stack_level_locals(int p_level, List<String> *p_locals, List<Variant> *p_values, int p_max_subitems, int p_max_depth) {
	Dictionary ret;
	_vxvirtual__debug_get_stack_level_locals_call(int32_t(p_level), int32_t(p_max_subitems), int32_t(p_max_depth), ret);
	append_variables(ret, "locals", p_locals, p_values);
}

void ScriptLanguageExtension::debug_get_stack_level_members(int p_level, List<String> *p_members, List<Variant> *p_values, int p_max_subitems, int p_max_depth) {
	Dictionary ret;
	_vxvirtual__debug_get_stack_level_members_call(int32_t(p_level), int32_t(p_max_subitems), int32_t(p_max_depth), ret);
	append_variables(ret, "members", p_members, p_values);
}

ScriptInstance *ScriptLanguageExtension::debug_get_stack_level_instance(int p_level) {
	VXExtensionMutablePtr<void> ret;
	_vxvirtual__debug_get_stack_level_instance_call(int32_t(p_level), ret);
	return static_cast<ScriptInstance *>(ret.data);
}

void ScriptLanguageExtension::debug_get_globals(List<String> *p_globals, List<Variant> *p_values, int p_max_subitems, int p_max_depth) {
	Dictionary ret;
	_vxvirtual__debug_get_globals_call(int32_t(p_max_subitems), int32_t(p_max_depth), ret);
	append_variables(ret, "globals", p_globals, p_values);
}

String ScriptLanguageExtension::debug_parse_stack_level_expression(int p_level, const String &p_expression, int p_max_subitems, int p_max_depth) {
	String ret;
	_vxvirtual__debug_parse_stack_level_expression_call(int32_t(p_level), p_expression, int32_t(p_max_subitems), int32_t(p_max_depth), ret);
	return ret;
}

Vector<ScriptLanguage::StackInfo> ScriptLanguageExtension::debug_get_current_stack_info() {
	VXTypedArray<Dictionary> ret;
	_vxvirtual__debug_get_current_stack_info_call(ret);
	Vector<StackInfo> stack;
	for (int64_t i = 0; i < ret.size(); i++) {
		const Dictionary d = ret[i];
		ERR_CONTINUE(!d.has("file"));
		ERR_CONTINUE(!d.has("func"));
		ERR_CONTINUE(!d.has("line"));
		StackInfo si;
		si.file = d["file"];
		si.func = d["func"];
		si.line = int(int64_t(d["line"]));
		stack.push_back(si);
	}
	return stack;
}

void ScriptLanguageExtension::profiling_start() {
	_vxvirtual__profiling_start_call();
}

void ScriptLanguageExtension::profiling_stop() {
	_vxvirtual__profiling_stop_call();
}

void ScriptLanguageExtension::profiling_set_save_native_calls(bool p_enable) {
	_vxvirtual__profiling_set_save_native_calls_call(p_enable);
}

int ScriptLanguageExtension::profiling_get_accumulated_data(ProfilingInfo *p_info_arr, int p_info_max) {
	int32_t ret = 0;
	_vxvirtual__profiling_get_accumulated_data_call(VXExtensionMutablePtr<ProfilingInfo>(p_info_arr), int32_t(p_info_max), ret);
	return clamp_profiling_count(ret, p_info_max);
}

int ScriptLanguageExtension::profiling_get_frame_data(ProfilingInfo *p_info_arr, int p_info_max) {
	int32_t ret = 0;
	_vxvirtual__profiling_get_frame_data_call(VXExtensionMutablePtr<ProfilingInfo>(p_info_arr), int32_t(p_info_max), ret);
	return clamp_profiling_count(ret, p_info_max);
}

void ScriptLanguageExtension::frame() {
	_vxvirtual__frame_call();
}
