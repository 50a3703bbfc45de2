// The VXScript runtime classes: the script resource VXScript (one per class:
// the main class of a file and each inner class), the per-object
// VXScriptInstance, the language singleton VXScriptLanguage, the handle that
// stands for a native engine class in script code (VXScriptNativeClass) and
// the registered function reference UpdatableFuncPtr.
//
// Sections: VXScriptNativeClass; UpdatableFuncPtr; VXScript (data, lifetime,
// source and reload, instantiation, queries, static access, function refs,
// paths); VXScriptInstance; VXScriptLanguage (globals, call stack, settings,
// debugger/profiler/editor services).
//
// Ownership: a script owns its function records (function_table and the three
// compiler-made initializers), its inner classes and its base script; the
// outer_script link is a plain back pointer. An instance is owned by its
// object and holds a reference to its script. The module owns the language.
//
// Locks: language_lock (recursive) guards the lists of live scripts and
// function records, every script's instance_owners and suspended_calls, the
// orphan table and the profiler state. function_refs_lock (one per script)
// guards that script's function references; the script never holds both.
// globals_lock serialises changes of the global table; compiled code reads
// globals by index without a lock (storage never moves under a reader: a
// grown table keeps its old storage until the language is destroyed).
//
// Threads: scripts and instances run on the calling thread; the call stack,
// call depth and debug error text are per thread.
#pragma once

#include "core/object/ref_counted.h"
#include "core/object/script_instance.h"
#include "core/object/script_language.h"
#include "core/os/mutex.h"
#include "core/templates/hash_map.h"
#include "core/templates/hash_set.h"
#include "core/templates/list.h"
#include "core/templates/local_vector.h"
#include "core/templates/rb_set.h"
#include "core/templates/self_list.h"
#include "modules/vxscript/vxscript_function.h"

#include <atomic>

class VXScriptFunctionState;
class VXScriptParser;
class VXScriptInstance;
class VXScriptLanguage;

// ---------------------------------------------------------------------------
// A native engine class as a script value: integer constants, static methods
// and "new".

class VXScriptNativeClass : public RefCounted {
	VXCLASS(VXScriptNativeClass, RefCounted);

	StringName native_name;

protected:
	bool _get(const StringName &p_name, Variant &r_ret) const;
	static void _bind_methods();

public:
	_FORCE_INLINE_ const StringName &get_name() const { return native_name; }
	// Reports and returns nil when the class cannot be instantiated.
	Variant _new();
	Object *instantiate();
	Variant callp(const StringName &p_method, const Variant **p_args, int p_argcount, Callable::CallError &r_error) override;

	VXScriptNativeClass(const StringName &p_name = StringName());
};

// ---------------------------------------------------------------------------
// A reference to a compiled function held by a callable (lambdas). The
// script keeps every registered reference pointing at a live record or at
// null: clear() nulls them, a recompilation maps them to the new records, and
// the script detaches them before it is freed, so a reference that outlives
// its script never touches it again.

struct UpdatableFuncPtr {
	VXScriptFunction *function = nullptr;
	// Not owned; null once the script detached the reference.
	VXScript *script = nullptr;
	List<UpdatableFuncPtr *>::Element *list_entry = nullptr;
	// Set when the script let go of the reference before its own end.
	bool was_detached = false;

	UpdatableFuncPtr(VXScriptFunction *p_function);
	~UpdatableFuncPtr();

	UpdatableFuncPtr(const UpdatableFuncPtr &) = delete;
	UpdatableFuncPtr &operator=(const UpdatableFuncPtr &) = delete;
};

// ---------------------------------------------------------------------------

class VXScript : public Script {
	VXCLASS(VXScript, Script);

	friend class VXScriptInstance;
	friend class VXScriptLanguage;
	friend struct UpdatableFuncPtr;
	friend class VXScriptCompiler;
	friend class VXScriptCache;
	friend class VXScriptAnalyzer;
	friend class VXScriptFunction;
	friend class VXScriptFunctionState;
	friend class VXScriptTestAccess;

public:
	struct MemberRecord {
		int slot = -1;
		StringName setter_name;
		StringName getter_name;
		VXScriptDataType declared_type;
		PropertyInfo property;
	};

	struct LambdaRecord {
		int capture_count = 0;
		bool uses_self = false;
	};

	// Fields, in declaration order (filled by the compiler unless said so).
	bool tool_flag = false;
	bool valid = false;
	bool reload_in_progress = false;
	bool abstract_flag = false;

	// Set on the root of a chain only.
	Ref<VXScriptNativeClass> native;
	Ref<VXScript> base_script;
	VXScript *outer_script = nullptr;

	// Every instance member of the chain, with its slot in the member array.
	HashMap<StringName, MemberRecord> member_indices;
	HashSet<StringName> own_members;
	HashMap<StringName, MemberRecord> static_member_indices;
	Vector<Variant> static_variables;
	HashMap<StringName, Variant> constant_table;
	// The script owns the records and deletes them in clear().
	HashMap<StringName, VXScriptFunction *> function_table;
	HashMap<StringName, Ref<VXScript>> inner_classes;
	HashMap<StringName, MethodInfo> signal_table;
	Dictionary rpc_settings;
	HashMap<VXScriptFunction *, LambdaRecord> lambda_table;

	// Allocated on the first registration; guarded by function_refs_lock.
	List<UpdatableFuncPtr *> *function_refs = nullptr;
	Mutex function_refs_lock;

	VXScriptFunction *constructor_function = nullptr;
	VXScriptFunction *implicit_initializer = nullptr;
	VXScriptFunction *ready_initializer = nullptr;
	VXScriptFunction *static_initializer_fn = nullptr;

	// Guarded by the language lock.
	RBSet<Object *> instance_owners;

	bool destroying = false;
	bool clearing_now = false;

	String source_text;
	// When not empty it is parsed instead of source_text.
	Vector<uint8_t> token_buffer;
	String script_path;
	bool path_set = false;
	StringName local_class_name;
	StringName global_class_name;
	// The script path for a main class, "<outer>::<identifier>" for an inner one.
	String qualified_name;
	String icon_path;

	SelfList<VXScript> list_node;
	// Guarded by the language lock.
	SelfList<VXScriptFunctionState>::List suspended_calls;
	HashMap<ObjectID, List<ScriptInstance::PropertyValue>> saved_reload_state;

private:
	void _super_implicit_constructor(VXScript *p_script, VXScriptInstance *p_instance, Callable::CallError &r_error);
	VXScriptInstance *_create_instance(const Variant **p_args, int p_argcount, Object *p_owner, Callable::CallError &r_error);
	// Points every registered reference of this script at null and unlinks
	// them, so a reference that outlives the script never reaches it again.
	void _detach_function_refs();

protected:
	bool _get(const StringName &p_name, Variant &r_ret) const;
	bool _set(const StringName &p_name, const Variant &p_value);
	void _get_property_list(List<PropertyInfo> *p_properties) const;
	static void _bind_methods();

public:
	// Lifetime (clearing drops everything compilation produced).
	void clear();
	void save_orphaned_inner_classes();
	VXScript *find_inner_class(const String &p_qualified_name);
	bool contains_class(const VXScript *p_script) const;

	// Accessors.
	_FORCE_INLINE_ Ref<VXScript> base_ref() const { return base_script; }
	VXScript *get_outermost();
	_FORCE_INLINE_ const HashMap<StringName, VXScriptFunction *> &functions() const { return function_table; }
	_FORCE_INLINE_ const Vector<uint8_t> &token_buffer_ref() const { return token_buffer; }
	// "<error>" for a slot that no record has.
	StringName member_name_at(int p_slot) const;
	StringName static_name_at(int p_slot) const;
	void release_cache_entry();
	// Reports and returns an empty type for a name that is not a member.
	const VXScriptDataType &get_member_type(const StringName &p_member) const;

	// Source and reload.
	Error load_source_code(const String &p_path);
	void set_token_buffer(const Vector<uint8_t> &p_buffer);
	Vector<uint8_t> token_form() const;
	Error run_static_initializers();
	void init_static_defaults();
	static void sort_bases_first(List<Ref<VXScript>> &p_scripts);

	// Instantiation.
	Variant _new(const Variant **p_args, int p_argcount, Callable::CallError &r_error);
	VXScriptFunction *find_constructor();

	// Function references and suspended calls.
	void replace_function_refs(const HashMap<VXScriptFunction *, VXScriptFunction *> &p_replacements);
	void cancel_pending_functions(bool p_warn);

	// Paths.
	String get_script_path() const;
	String get_display_name() const;
	static String source_path_for(const String &p_path);

	static String debug_get_script_name(const Ref<Script> &p_script);

	// Resource.
	void set_path(const String &p_path, bool p_take_over = false) override;
	void set_path_cache(const String &p_path) override;

	// Object.
	Variant callp(const StringName &p_method, const Variant **p_args, int p_argcount, Callable::CallError &r_error) override;

	// Script.
	bool can_instantiate() const override;
	Ref<Script> get_base_script() const override;
	StringName get_global_name() const override;
	bool inherits_script(const Ref<Script> &p_script) const override;
	StringName get_instance_base_type() const override;
	ScriptInstance *instance_create(Object *p_this) override;
	PlaceHolderScriptInstance *placeholder_instance_create(Object *p_this) override;
	bool instance_has(const Object *p_this) const override;
	bool has_source_code() const override;
	String get_source_code() const override;
	void set_source_code(const String &p_code) override;
	Error reload(bool p_keep_state = false) override;
	bool has_method(const StringName &p_method) const override;
	bool has_static_method(const StringName &p_method) const override;
	int get_script_method_argument_count(const StringName &p_method, bool *r_is_valid = nullptr) const override;
	MethodInfo get_method_info(const StringName &p_method) const override;
	bool is_tool() const override { return tool_flag; }
	bool is_valid() const override { return valid; }
	bool is_abstract() const override { return abstract_flag; }
	ScriptLanguage *get_language() const override;
	bool has_script_signal(const StringName &p_signal) const override;
	void get_script_signal_list(List<MethodInfo> *r_signals) const override;
	bool get_property_default_value(const StringName &p_property, Variant &r_value) const override;
	void update_exports() override {}
	void get_script_method_list(List<MethodInfo> *p_list) const override;
	void get_script_property_list(List<PropertyInfo> *p_list) const override;
	int get_member_line(const StringName &p_member) const override { return -1; }
	void get_constants(HashMap<StringName, Variant> *p_constants) override;
	void get_members(HashSet<StringName> *p_members) override;
	bool is_placeholder_fallback_enabled() const override { return false; }
	Variant get_rpc_config() const override;

	VXScript();
	~VXScript() override;
};

// ---------------------------------------------------------------------------

class VXScriptInstance : public ScriptInstance {
	friend class VXScript;
	friend class VXScriptFunction;
	friend class VXScriptLanguage;
	friend class VXScriptCompiler;
	friend class VXScriptFunctionState;

public:
	ObjectID owner_id;
	Object *owner = nullptr;
	Ref<VXScript> script;
	// Member name to slot as created; used to remap members on recompilation.
	HashMap<StringName, int> member_slot_cache;
	Vector<Variant> members;
	// Guarded by the language lock.
	SelfList<VXScriptFunctionState>::List suspended_calls;

	// Rebuilds members after the script's member table changed.
	void remap_members();
	// Ready initializers of the chain, base first.
	void run_ready_initializers(VXScript *p_script);

	bool set(const StringName &p_name, const Variant &p_value) override;
	bool get(const StringName &p_name, Variant &r_ret) const override;
	void get_property_list(List<PropertyInfo> *p_properties) const override;
	Variant::Type get_property_variant_type(const StringName &p_name, bool *r_is_valid = nullptr) const override;
	void validate_property(PropertyInfo &p_property) const override;
	bool property_can_revert(const StringName &p_name) const override;
	bool property_get_revert(const StringName &p_name, Variant &r_ret) const override;

	Object *get_owner() override { return owner; }

	void get_method_list(List<MethodInfo> *p_list) const override;
	bool has_method(const StringName &p_method) const override;
	int get_method_argument_count(const StringName &p_method, bool *r_is_valid = nullptr) const override;
	Variant callp(const StringName &p_method, const Variant **p_args, int p_argcount, Callable::CallError &r_error) override;
	void notification(int p_notification, bool p_reversed = false) override;
	String to_string(bool *r_valid) override;

	Ref<Script> get_script() const override;
	Variant get_rpc_config() const override;
	ScriptLanguage *get_language() override;

	VXScriptInstance() = default;
	~VXScriptInstance() override;
};

// ---------------------------------------------------------------------------

class VXScriptLanguage : public ScriptLanguage {
	VXCLASS(VXScriptLanguage, ScriptLanguage);

	friend class VXScript;
	friend class VXScriptFunction;
	friend class VXScriptFunctionState;
	friend class VXScriptLanguageTestAccess;

	static VXScriptLanguage *singleton;

public:
	// One level of the per-thread debug call stack; it lives in the running
	// frame.
	struct CallLevel {
		Variant *stack = nullptr;
		VXScriptFunction *function = nullptr;
		VXScriptInstance *instance = nullptr;
		int *ip = nullptr;
		int *line = nullptr;
		CallLevel *prev = nullptr;
	};

	// Hook names, interned once.
	struct Strings {
		StringName _init;
		StringName _static_init;
		StringName _notification;
		StringName _set;
		StringName _get;
		StringName _get_property_list;
		StringName _validate_property;
		StringName _property_can_revert;
		StringName _property_get_revert;
		StringName _script_source;
		// Engine names the runtime compares on hot paths.
		StringName _ready;
		StringName _to_string;
		StringName _new;
	};

	// Fields, in declaration order.
	bool finishing = false;

private:
	// Reads need no lock: see the opening comment.
	std::atomic<Variant *> global_values{ nullptr };
	LocalVector<Variant> global_array;
	uint32_t global_capacity = 0;
	// Storage left behind by growth, freed with the language.
	List<LocalVector<Variant>> retired_global_arrays;
	HashMap<StringName, int> globals;
	HashMap<StringName, Variant> named_globals;
	Mutex globals_lock;

public:
	uint32_t max_call_stack = 0;
	bool track_call_stack = false;
	bool track_locals = false;

	Mutex language_lock;
	SelfList<VXScript>::List live_scripts;
	SelfList<VXScriptFunction>::List live_functions;

	bool profiling = false;
	bool profile_native_calls = false;
	uint64_t script_frame_time = 0;

	// Guarded by language_lock.
	HashMap<String, ObjectID> orphan_inner_classes;

	Strings strings;

	// Per thread.
	static thread_local CallLevel *_call_stack;
	static thread_local uint32_t _call_stack_size;
	static thread_local int _debug_parse_err_line;
	static thread_local String _debug_parse_err_file;
	static thread_local String _debug_error;

	_FORCE_INLINE_ static VXScriptLanguage *get_singleton() { return singleton; }

	// Globals. Indexes never move and are never given to another name.
	void _add_global(const StringName &p_name, const Variant &p_value);
	void _remove_global(const StringName &p_name);
	Variant get_any_global_constant(const StringName &p_name);
	bool has_any_global_constant(const StringName &p_name);
	int get_global_array_size() const;
	// -1 when absent.
	int get_global_index(const StringName &p_name) const;
	// Only while no other thread adds globals (start-up, compilation on the
	// main thread).
	_FORCE_INLINE_ const HashMap<StringName, int> &get_global_map() const { return globals; }
	_FORCE_INLINE_ const HashMap<StringName, Variant> &get_named_globals_map() const { return named_globals; }
	_FORCE_INLINE_ const Variant *get_global_values() const { return global_values.load(std::memory_order_acquire); }

	// Call stack.
	CallLevel *_get_stack_level(int p_level);
	void enter_function(CallLevel *p_level, VXScriptInstance *p_instance, VXScriptFunction *p_function, Variant *p_stack, int *p_ip, int *p_line);
	void exit_function();
	// Breaks into an active debugger with p_error; false without one.
	bool debug_break(const String &p_error, bool p_allow_continue = true);
	bool debug_break_parse(const String &p_file, int p_line, const String &p_error);
	// Scripts and orphans.
	Ref<VXScript> find_or_make_script(const String &p_qualified_name);
	Ref<VXScript> take_orphan_inner_class(const String &p_qualified_name);
	void record_orphan_inner_class(const String &p_qualified_name, ObjectID p_id);

	// Global class lookup of a file, without compiling it.
	String read_global_class_name(const String &p_path, String *r_base_type, String *r_icon_path, bool *r_is_abstract, bool *r_is_tool, List<String> &r_visited) const;

	// ScriptLanguage.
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
	Vector<ScriptTemplate> get_built_in_templates(const StringName &p_object) override;
	bool is_using_templates() override;
	bool validate(const String &p_script, const String &p_path = "", List<String> *r_functions = nullptr, List<ScriptError> *r_errors = nullptr, List<Warning> *r_warnings = nullptr, HashSet<int> *r_safe_lines = nullptr) const override;
	Script *create_script() const override;
	bool supports_builtin_mode() const override;
	bool supports_documentation() const override;
	bool can_inherit_from_file() const override;
	int find_function(const String &p_function, const String &p_code) const override;
	String make_function(const String &p_class, const String &p_name, const PackedStringArray &p_args) const override;
	void auto_indent_code(String &p_code, int p_from_line, int p_to_line) const override;
	Error complete_code(const String &p_code, const String &p_path, Object *p_owner, List<CompletionCandidate> *r_options, bool &r_force, String &r_call_hint) override;

	void add_global_constant(const StringName &p_variable, const Variant &p_value) override;
	void add_named_global_constant(const StringName &p_name, const Variant &p_value) override;
	void remove_named_global_constant(const StringName &p_name) override;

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

	void reload_all_scripts() override;
	void reload_scripts(const Array &p_scripts, bool p_soft_reload) override;
	void reload_tool_script(const Ref<Script> &p_script, bool p_soft_reload) override;

	void get_recognized_extensions(List<String> *p_extensions) const override;
	void get_public_functions(List<MethodInfo> *p_functions) const override;
	void get_public_constants(List<PublicConstant> *p_constants) const override;
	void get_public_annotations(List<MethodInfo> *p_annotations) const override;

	void profiling_start() override;
	void profiling_stop() override;
	void profiling_set_save_native_calls(bool p_enable) override;
	int profiling_get_accumulated_data(ProfilingInfo *p_info_arr, int p_info_max) override;
	int profiling_get_frame_data(ProfilingInfo *p_info_arr, int p_info_max) override;
	void frame() override;
	// Sums each native callee's entries into the first function's entry, in
	// the running frame's maps or the last frame's.
	void merge_native_call_profiles(bool p_last_frame);
	int _profiling_rows(ProfilingInfo *p_info_arr, int p_info_max, bool p_last_frame);

	bool handles_global_class_type(const String &p_type) const override;
	String get_global_class_name(const String &p_path, String *r_base_type = nullptr, String *r_icon_path = nullptr, bool *r_is_abstract = nullptr, bool *r_is_tool = nullptr) const override;

	// One indentation level of generated and re-indented code.
	virtual String get_indent_string() const;

	VXScriptLanguage();
	~VXScriptLanguage() override;
};
