// The script interfaces through which a script language plugs into the object
// model: ScriptLanguage (one per language, registered with ScriptRegistry),
// Script (a script of one language, which creates the per-object
// ScriptInstance) and ScriptRegistry, the process-wide table of languages and
// of the project's global script classes.
//
// Ownership: the registry keeps language pointers only; whoever registers a
// language keeps it alive until after deregistering it. Scripts are reference
// counted and held through Ref.
//
// Threads: the language table is guarded by one recursive lock; the
// per-thread hooks of every language run under it, so they must not wait for
// another thread that uses the registry. The global class table and the
// registry's flags belong to the main thread. Registration and lookup of
// languages allocate nothing (fixed table of MAX_LANGUAGES).
#pragma once

#include "core/math/color.h"
#include "core/io/resource.h"
#include "core/object/script_backtrace.h"
#include "core/templates/hash_map.h"
#include "core/templates/hash_set.h"
#include "core/templates/list.h"
#include "core/templates/local_vector.h"
#include "core/templates/vector.h"

class PlaceHolderScriptInstance;
class Script;
class ScriptInstance;
class ScriptLanguage;

// ---------------------------------------------------------------------------

class ScriptRegistry {
	friend class ScriptRegistryTestAccess;

public:
	static constexpr int MAX_LANGUAGES = 16;

	// Languages.
	static Error register_language(ScriptLanguage *p_language);
	static Error deregister_language(const ScriptLanguage *p_language);
	// Reports and returns null for an index outside 0..count-1.
	static ScriptLanguage *get_language(int p_idx);
	static int get_registered_language_count();
	static ScriptLanguage *find_language_by_extension(const String &p_extension);
	static bool is_language_setup_complete();

	// Per-thread entry into every language; does its work once per thread,
	// and only once the languages are set up.
	static void enter_thread();
	static void leave_thread();
	static bool is_thread_entered();

	static void set_script_execution_enabled(bool p_enabled);
	static bool is_script_execution_enabled();
	static void set_reload_on_save(bool p_enabled);
	static bool is_reload_on_save_enabled();

	static void init_all_languages();
	static void finish_all_languages();

	// One snapshot per registered language; empty before the languages are
	// set up, after they finished, and once static destruction has begun.
	static Vector<Ref<ScriptBacktrace>> capture_script_backtraces(bool p_include_variables);

	// Global classes.
	static void add_global_class(const StringName &p_class, const StringName &p_base, const StringName &p_language, const String &p_path, bool p_is_abstract, bool p_is_tool);
	static void drop_global_class(const StringName &p_class);
	static void drop_global_classes_at_path(const String &p_path);
	static void clear_global_classes();
	static bool has_global_class(const StringName &p_class);
	static StringName get_global_class_language(const StringName &p_class);
	static String get_global_class_path(const String &p_class);
	static StringName get_global_class_base(const String &p_class);
	// The first base in the chain that is not a global class. A chain that
	// loops back on itself is reported and gives an empty name.
	static StringName get_global_class_native_base(const String &p_class);
	static bool is_global_class_abstract(const String &p_class);
	static bool is_global_class_tool(const String &p_class);
	// Appends the class names, sorted among themselves by code point.
	static void get_global_class_list(LocalVector<StringName> &r_class_names);
	static void list_direct_inheriters(const StringName &p_base_type, List<StringName> *r_classes);
	// Depth first; each class appears once even when the table has a cycle.
	static void list_all_inheriters(const StringName &p_base_type, List<StringName> *r_classes);
	// The global classes in persisted form: one Dictionary per class, sorted
	// by name, with "class", "language", "path", "base", "icon" (from
	// p_current_list, the list stored so far; "" when absent), "is_abstract"
	// and "is_tool".
	static Array make_global_class_list(const Array &p_current_list);
	// Writes the global classes to the project's cache through the settings
	// store, keeping the icons the stored list has.
	static void persist_global_classes();
	// Adds every entry of a persisted list that has all of "class",
	// "language", "path", "base", "is_abstract" and "is_tool".
	static void add_global_classes_from_list(const Array &p_list);
};

// ---------------------------------------------------------------------------

// One code-completion candidate with its cached sort characteristics.
struct CompletionCandidate {
	enum CodeCompletionKind {
		CODE_COMPLETION_KIND_CLASS,
		CODE_COMPLETION_KIND_FUNCTION,
		CODE_COMPLETION_KIND_SIGNAL,
		CODE_COMPLETION_KIND_VARIABLE,
		CODE_COMPLETION_KIND_MEMBER,
		CODE_COMPLETION_KIND_ENUM,
		CODE_COMPLETION_KIND_CONSTANT,
		CODE_COMPLETION_KIND_NODE_PATH,
		CODE_COMPLETION_KIND_FILE_PATH,
		CODE_COMPLETION_KIND_PLAIN_TEXT,
		CODE_COMPLETION_KIND_MAX,
	};

	// Where a completed symbol is declared; smaller ranks first.
	enum CodeCompletionLocation {
		LOCATION_LOCAL = 0,
		LOCATION_PARENT_MASK = 1 << 8,
		LOCATION_OTHER_USER_CODE = 1 << 9,
		LOCATION_OTHER = 1 << 10,
	};

	CodeCompletionKind kind = CODE_COMPLETION_KIND_PLAIN_TEXT;
	String display;
	String insert_text;
	Color font_color = Color(0, 0, 0, 1);
	Ref<RefCounted> icon;
	Variant default_value;
	// One run of display that matched the typed text.
	struct Match {
		int start = 0;
		int length = 0;
	};
	Vector<Match> matches;
	// Whoever changes matches sets this again.
	bool matches_changed = true;
	int location = LOCATION_OTHER;
	String theme_color_key;

private:
	Array charac;

public:
	// Recomputes the characteristics for the typed text p_base when matches
	// changed: [location] for an empty base, else [run count, first run not
	// at 0, case differences, location, first run start].
	const Array &refresh_characteristics(const String &p_base);
	void drop_characteristics();
	// Warns when matches changed since the last refresh; returns the cache
	// either way.
	const Array &get_option_cached_characteristics() const;

	CompletionCandidate();
	CompletionCandidate(const String &p_text, CodeCompletionKind p_kind, int p_location = LOCATION_OTHER, const String &p_theme_color_name = String());
};

// ---------------------------------------------------------------------------

class ScriptLanguage : public Object {
	VXCLASS(ScriptLanguage, Object);

protected:
	static void _bind_methods();

public:
	enum ScriptNameCasing {
		SCRIPT_NAME_CASING_AUTO,
		SCRIPT_NAME_CASING_PASCAL_CASE,
		SCRIPT_NAME_CASING_SNAKE_CASE,
		SCRIPT_NAME_CASING_KEBAB_CASE,
		SCRIPT_NAME_CASING_CAMEL_CASE,
	};

	enum LookupResultType {
		LOOKUP_RESULT_SCRIPT_LOCATION,
		LOOKUP_RESULT_CLASS,
		LOOKUP_RESULT_CLASS_CONSTANT,
		LOOKUP_RESULT_CLASS_PROPERTY,
		LOOKUP_RESULT_CLASS_METHOD,
		LOOKUP_RESULT_CLASS_SIGNAL,
		LOOKUP_RESULT_CLASS_ENUM,
		LOOKUP_RESULT_CLASS_TBD_GLOBALSCOPE,
		LOOKUP_RESULT_CLASS_ANNOTATION,
		LOOKUP_RESULT_LOCAL_CONSTANT,
		LOOKUP_RESULT_LOCAL_VARIABLE,
		LOOKUP_RESULT_MAX,
	};

	struct ScriptTemplate {
		String inherit = "Object";
		String name;
		String description;
		String content;
		int id = 0;
		int origin = 0;
	};

	struct ScriptError {
		String path;
		int line = -1;
		int column = -1;
		String message;
	};

	struct Warning {
		int start_line = -1;
		int end_line = -1;
		int code = 0;
		String string_code;
		String message;
	};

	struct LookupResult {
		LookupResultType type = LOOKUP_RESULT_SCRIPT_LOCATION;
		String class_name;
		String class_member;
		String description;
		bool is_deprecated = false;
		String deprecated_message;
		bool is_experimental = false;
		String experimental_message;
		String doc_type;
		String enumeration;
		bool is_bitfield = false;
		Variant value;
		Ref<Script> script;
		String script_path;
		int location = -1;
	};

	struct PublicConstant {
		String name;
		Variant value;
	};

	struct StackInfo {
		String file;
		String func;
		int line = 0;
	};

	// Layout "StringName signature;uint64_t call_count;uint64_t
	// total_time;uint64_t self_time", which extensions read.
	struct ProfilingInfo {
		StringName signature;
		uint64_t call_count = 0;
		uint64_t total_time = 0;
		uint64_t self_time = 0;
	};

	virtual String get_name() const = 0;
	virtual void init() = 0;
	virtual String get_type() const = 0;
	virtual String get_extension() const = 0;
	virtual void finish() = 0;

	virtual Vector<String> get_reserved_words() const = 0;
	virtual bool is_control_flow_keyword(const String &p_keyword) const = 0;
	virtual Vector<String> get_comment_delimiters() const = 0;
	virtual Vector<String> get_doc_comment_delimiters() const = 0;
	virtual Vector<String> get_string_delimiters() const = 0;
	virtual Ref<Script> make_template(const String &p_template, const String &p_class_name, const String &p_base_class_name) const;
	virtual Vector<ScriptTemplate> get_built_in_templates(const StringName &p_object);
	virtual bool is_using_templates() { return false; }
	// Each out pointer may be null; only the given ones are filled.
	virtual bool validate(const String &p_script, const String &p_path = "", List<String> *r_functions = nullptr, List<ScriptError> *r_errors = nullptr, List<Warning> *r_warnings = nullptr, HashSet<int> *r_safe_lines = nullptr) const = 0;
	// An empty result accepts the path.
	virtual String validate_path(const String &p_path) const { return String(); }
	virtual Script *create_script() const = 0;
	virtual bool supports_builtin_mode() const = 0;
	virtual bool supports_documentation() const { return false; }
	virtual bool can_inherit_from_file() const { return false; }
	virtual int find_function(const String &p_function, const String &p_code) const = 0;
	virtual String make_function(const String &p_class, const String &p_name, const PackedStringArray &p_args) const = 0;
	virtual bool can_make_function() const { return true; }
	virtual Error open_in_external_editor(const Ref<Script> &p_script, int p_line, int p_col) { return ERR_UNAVAILABLE; }
	virtual bool overrides_external_editor() { return false; }
	virtual ScriptNameCasing preferred_file_name_casing() const { return SCRIPT_NAME_CASING_SNAKE_CASE; }

	virtual Error complete_code(const String &p_code, const String &p_path, Object *p_owner, List<CompletionCandidate> *r_options, bool &r_force, String &r_call_hint) { return ERR_UNAVAILABLE; }
	virtual Error lookup_code(const String &p_code, const String &p_symbol, const String &p_path, Object *p_owner, LookupResult &r_result) { return ERR_UNAVAILABLE; }
	virtual void auto_indent_code(String &p_code, int p_from_line, int p_to_line) const = 0;

	virtual void add_global_constant(const StringName &p_variable, const Variant &p_value) = 0;
	virtual void add_named_global_constant(const StringName &p_name, const Variant &p_value) {}
	virtual void remove_named_global_constant(const StringName &p_name) {}

	// Called on the thread concerned, under the registry's languages lock.
	virtual void thread_enter() {}
	virtual void thread_exit() {}

	// Stack queries describe the calling thread's script stack.
	virtual String debug_get_error() const = 0;
	virtual int debug_get_stack_level_count() const = 0;
	virtual int debug_get_stack_level_line(int p_level) const = 0;
	virtual String debug_get_stack_level_function(int p_level) const = 0;
	virtual String debug_get_stack_level_source(int p_level) const = 0;
	virtual void debug_get_stack_level_locals(int p_level, List<String> *p_locals, List<Variant> *p_values, int p_max_subitems = -1, int p_max_depth = -1) = 0;
	virtual void debug_get_stack_level_members(int p_level, List<String> *p_members, List<Variant> *p_values, int p_max_subitems = -1, int p_max_depth = -1) = 0;
	virtual ScriptInstance *debug_get_stack_level_instance(int p_level) { return nullptr; }
	virtual void debug_get_globals(List<String> *p_globals, List<Variant> *p_values, int p_max_subitems = -1, int p_max_depth = -1) = 0;
	virtual String debug_parse_stack_level_expression(int p_level, const String &p_expression, int p_max_subitems = -1, int p_max_depth = -1) = 0;
	virtual Vector<StackInfo> debug_get_current_stack_info() { return Vector<StackInfo>(); }

	virtual void reload_all_scripts() = 0;
	virtual void reload_scripts(const Array &p_scripts, bool p_soft_reload) = 0;
	virtual void reload_tool_script(const Ref<Script> &p_script, bool p_soft_reload) = 0;

	virtual void get_recognized_extensions(List<String> *p_extensions) const = 0;
	virtual void get_public_functions(List<MethodInfo> *p_functions) const = 0;
	virtual void get_public_constants(List<PublicConstant> *p_constants) const = 0;
	virtual void get_public_annotations(List<MethodInfo> *p_annotations) const = 0;

	virtual void profiling_start() = 0;
	virtual void profiling_stop() = 0;
	virtual void profiling_set_save_native_calls(bool p_enable) = 0;
	// Both write at most p_info_max entries and return the number written.
	virtual int profiling_get_accumulated_data(ProfilingInfo *p_info_arr, int p_info_max) = 0;
	virtual int profiling_get_frame_data(ProfilingInfo *p_info_arr, int p_info_max) = 0;

	virtual void frame() {}

	virtual bool handles_global_class_type(const String &p_type) const { return false; }
	// An empty result leaves the out arguments untouched.
	virtual String get_global_class_name(const String &p_path, String *r_base_type = nullptr, String *r_icon_path = nullptr, bool *r_is_abstract = nullptr, bool *r_is_tool = nullptr) const { return String(); }

	// Appends the names of the built-in value types.
	static void list_core_type_words(List<String> *p_words);

	ScriptLanguage() {}
	~ScriptLanguage() override {}
};

// ---------------------------------------------------------------------------

// A script of one language: a resource that adds no state of its own.
class Script : public Resource {
	VXCLASS(Script, Resource);

	// Script-facing forms.
	Array _get_script_property_list();
	Array _get_script_method_list();
	Array _get_script_signal_list();
	Dictionary _get_script_constant_map();
	Variant _get_property_default_value(const StringName &p_property);
	Variant _get_rpc_config_bind() const;
	bool _instance_has_bind(Object *p_object) const { return instance_has(p_object); }
	Ref<Script> _get_base_script_bind() const { return get_base_script(); }

protected:
	static void _bind_methods();

public:
	// Told by a placeholder instance of this script from its destructor.
	virtual void _placeholder_erased(PlaceHolderScriptInstance *p_placeholder) {}

	virtual bool can_instantiate() const = 0;
	// Null at the end of the chain.
	virtual Ref<Script> get_base_script() const = 0;
	virtual StringName get_global_name() const = 0;
	virtual bool inherits_script(const Ref<Script> &p_script) const = 0;
	virtual StringName get_instance_base_type() const = 0;
	virtual ScriptInstance *instance_create(Object *p_this) = 0;
	virtual PlaceHolderScriptInstance *placeholder_instance_create(Object *p_this) { return nullptr; }
	virtual bool instance_has(const Object *p_this) const = 0;
	virtual bool has_source_code() const = 0;
	virtual String get_source_code() const = 0;
	virtual void set_source_code(const String &p_code) = 0;
	virtual Error reload(bool p_keep_state = false) = 0;
	virtual bool has_method(const StringName &p_method) const = 0;
	virtual bool has_static_method(const StringName &p_method) const { return false; }
	// 0 with *r_is_valid false when the script lacks the method.
	virtual int get_script_method_argument_count(const StringName &p_method, bool *r_is_valid = nullptr) const;
	// An empty description when the script lacks the method.
	virtual MethodInfo get_method_info(const StringName &p_method) const = 0;
	virtual bool is_tool() const = 0;
	virtual bool is_valid() const = 0;
	virtual bool is_abstract() const = 0;
	virtual ScriptLanguage *get_language() const = 0;
	virtual bool has_script_signal(const StringName &p_signal) const = 0;
	virtual void get_script_signal_list(List<MethodInfo> *r_signals) const = 0;
	// r_value is written only when true is returned.
	virtual bool get_property_default_value(const StringName &p_property, Variant &r_value) const = 0;
	virtual void update_exports() {}
	virtual void get_script_method_list(List<MethodInfo> *p_list) const = 0;
	virtual void get_script_property_list(List<PropertyInfo> *p_list) const = 0;
	virtual int get_member_line(const StringName &p_member) const { return -1; }
	virtual void get_constants(HashMap<StringName, Variant> *p_constants) {}
	virtual void get_members(HashSet<StringName> *p_members) {}
	virtual bool is_placeholder_fallback_enabled() const { return false; }
	virtual Variant get_rpc_config() const = 0;

	Script();
};

VX_ANCESTOR_BIT(Script, ANCESTOR_SCRIPT)
