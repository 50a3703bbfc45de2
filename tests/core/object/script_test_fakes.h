// Small test doubles of the script interfaces: a language that records its
// hooks and answers a configurable stack, a script with configurable
// methods, defaults, signals and constants, and an instance base that
// answers neutrally so each test overrides only what it exercises.
#pragma once

#include "core/object/script_instance.h"
#include "core/object/script_language.h"

#include <atomic>
#include <map>
#include <string>
#include <utility>
#include <vector>

class TestScriptLanguage : public ScriptLanguage {
public:
	String name = "TestLang";
	String type = "TestLang";
	String extension = "tl";

	std::atomic<int> init_count { 0 };
	std::atomic<int> finish_count { 0 };
	std::atomic<int> enter_count { 0 };
	std::atomic<int> exit_count { 0 };

	struct Var {
		String name;
		Variant value;
	};
	Vector<StackInfo> stack;
	std::vector<Var> globals;
	std::vector<std::vector<Var>> locals; // per level
	std::vector<std::vector<Var>> members; // per level
	std::atomic<int> variable_queries { 0 };

	TestScriptLanguage() = default;
	TestScriptLanguage(const String &p_name, const String &p_type, const String &p_extension) :
			name(p_name), type(p_type), extension(p_extension) {}

	String get_name() const override { return name; }
	void init() override { init_count++; }
	String get_type() const override { return type; }
	String get_extension() const override { return extension; }
	void finish() override { finish_count++; }
	Vector<String> get_reserved_words() const override { return Vector<String>(); }
	bool is_control_flow_keyword(const String &) const override { return false; }
	Vector<String> get_comment_delimiters() const override { return Vector<String>(); }
	Vector<String> get_doc_comment_delimiters() const override { return Vector<String>(); }
	Vector<String> get_string_delimiters() const override { return Vector<String>(); }
	bool validate(const String &, const String &, List<String> *, List<ScriptError> *, List<Warning> *, HashSet<int> *) const override { return true; }
	Script *create_script() const override { return nullptr; }
	bool supports_builtin_mode() const override { return false; }
	int find_function(const String &, const String &) const override { return -1; }
	String make_function(const String &, const String &, const PackedStringArray &) const override { return String(); }
	void auto_indent_code(String &, int, int) const override {}
	void add_global_constant(const StringName &, const Variant &) override {}
	void thread_enter() override { enter_count++; }
	void thread_exit() override { exit_count++; }
	String debug_get_error() const override { return String(); }
	int debug_get_stack_level_count() const override { return stack.size(); }
	int debug_get_stack_level_line(int p_level) const override { return stack[p_level].line; }
	String debug_get_stack_level_function(int p_level) const override { return stack[p_level].func; }
	String debug_get_stack_level_source(int p_level) const override { return stack[p_level].file; }
	static void fill(const std::vector<Var> &p_vars, List<String> *r_names, List<Variant> *r_values) {
		for (const Var &v : p_vars) {
			r_names->push_back(v.name);
			r_values->push_back(v.value);
		}
	}
	void debug_get_stack_level_locals(int p_level, List<String> *r_names, List<Variant> *r_values, int, int) override {
		variable_queries++;
		if (size_t(p_level) < locals.size()) {
			fill(locals[p_level], r_names, r_values);
		}
	}
	void debug_get_stack_level_members(int p_level, List<String> *r_names, List<Variant> *r_values, int, int) override {
		variable_queries++;
		if (size_t(p_level) < members.size()) {
			fill(members[p_level], r_names, r_values);
		}
	}
	void debug_get_globals(List<String> *r_names, List<Variant> *r_values, int, int) override {
		variable_queries++;
		fill(globals, r_names, r_values);
	}
	String debug_parse_stack_level_expression(int, const String &, int, int) override { return String(); }
	Vector<StackInfo> debug_get_current_stack_info() override { return stack; }
	void reload_all_scripts() override {}
	void reload_scripts(const Array &, bool) override {}
	void reload_tool_script(const Ref<Script> &, bool) override {}
	void get_recognized_extensions(List<String> *p_extensions) const override { p_extensions->push_back(extension); }
	void get_public_functions(List<MethodInfo> *) const override {}
	void get_public_constants(List<PublicConstant> *) const override {}
	void get_public_annotations(List<MethodInfo> *) const override {}
	void profiling_start() override {}
	void profiling_stop() override {}
	void profiling_set_save_native_calls(bool) override {}
	int profiling_get_accumulated_data(ProfilingInfo *, int) override { return 0; }
	int profiling_get_frame_data(ProfilingInfo *, int) override { return 0; }
};

class TestScript : public Script {
public:
	// Method name -> argument count.
	std::map<std::string, int> methods;
	std::map<std::string, Variant> defaults;
	std::map<std::string, Variant> constants;
	std::vector<std::string> signals;
	std::vector<PropertyInfo> properties;
	Ref<Script> base;
	Variant rpc_config;
	bool fallback = false;
	int placeholders_erased = 0;
	ScriptLanguage *language = nullptr;

	static std::string key(const StringName &p_name) { return String(p_name).utf8().get_data(); }

	bool can_instantiate() const override { return true; }
	Ref<Script> get_base_script() const override { return base; }
	StringName get_global_name() const override { return StringName(); }
	bool inherits_script(const Ref<Script> &) const override { return false; }
	StringName get_instance_base_type() const override { return "Object"; }
	ScriptInstance *instance_create(Object *) override { return nullptr; }
	bool instance_has(const Object *) const override { return false; }
	bool has_source_code() const override { return false; }
	String get_source_code() const override { return String(); }
	void set_source_code(const String &) override {}
	Error reload(bool) override { return OK; }
	bool has_method(const StringName &p_method) const override { return methods.count(key(p_method)) > 0; }
	MethodInfo get_method_info(const StringName &p_method) const override {
		const auto found = methods.find(key(p_method));
		if (found == methods.end()) {
			return MethodInfo();
		}
		MethodInfo info { String(p_method) };
		for (int i = 0; i < found->second; i++) {
			info.arguments.push_back(PropertyInfo(Variant::NIL, "arg" + itos(i)));
		}
		return info;
	}
	bool is_tool() const override { return false; }
	bool is_valid() const override { return true; }
	bool is_abstract() const override { return false; }
	ScriptLanguage *get_language() const override { return language; }
	bool has_script_signal(const StringName &p_signal) const override {
		for (const std::string &s : signals) {
			if (s == key(p_signal)) {
				return true;
			}
		}
		return false;
	}
	void get_script_signal_list(List<MethodInfo> *r_signals) const override {
		for (const std::string &s : signals) {
			r_signals->push_back(MethodInfo(String(s.c_str())));
		}
	}
	bool get_property_default_value(const StringName &p_property, Variant &r_value) const override {
		const auto found = defaults.find(key(p_property));
		if (found == defaults.end()) {
			return false;
		}
		r_value = found->second;
		return true;
	}
	void get_script_method_list(List<MethodInfo> *p_list) const override {
		for (const auto &m : methods) {
			p_list->push_back(get_method_info(StringName(m.first.c_str())));
		}
	}
	void get_script_property_list(List<PropertyInfo> *p_list) const override {
		for (const PropertyInfo &p : properties) {
			p_list->push_back(p);
		}
	}
	void get_constants(HashMap<StringName, Variant> *p_constants) override {
		for (const auto &c : constants) {
			(*p_constants)[StringName(c.first.c_str())] = c.second;
		}
	}
	bool is_placeholder_fallback_enabled() const override { return fallback; }
	Variant get_rpc_config() const override { return rpc_config; }
	void _placeholder_erased(PlaceHolderScriptInstance *) override { placeholders_erased++; }
};

// Answers like an instance of a script that declares nothing.
class TestScriptInstanceBase : public ScriptInstance {
public:
	Ref<Script> script;

	bool set(const StringName &, const Variant &) override { return false; }
	bool get(const StringName &, Variant &) const override { return false; }
	void get_property_list(List<PropertyInfo> *) const override {}
	Variant::Type get_property_variant_type(const StringName &, bool *r_is_valid = nullptr) const override {
		if (r_is_valid) {
			*r_is_valid = false;
		}
		return Variant::NIL;
	}
	void validate_property(PropertyInfo &) const override {}
	bool property_can_revert(const StringName &) const override { return false; }
	bool property_get_revert(const StringName &, Variant &) const override { return false; }
	void get_method_list(List<MethodInfo> *) const override {}
	bool has_method(const StringName &) const override { return false; }
	Variant callp(const StringName &, const Variant **, int, Callable::CallError &r_error) override {
		r_error.error = Callable::CallError::CALL_METHOD_NOT_FOUND;
		return Variant();
	}
	void notification(int, bool) override {}
	Ref<Script> get_script() const override { return script; }
	ScriptLanguage *get_language() override { return nullptr; }
};
