// VXScriptLanguage: construction and settings, init and finish, the global
// table, the per-thread call stack, scripts by qualified name and orphaned
// inner classes, reserved words, stack snapshot, global class names of files.
#include "modules/vxscript/vxscript.h"

#include "core/config/engine.h"
#include "core/config/project_settings.h"
#include "core/core_constants.h"
#include "core/debugger/engine_debugger.h"
#include "core/debugger/script_debugger.h"
#include "core/io/file_access.h"
#include "core/object/callable_method_pointer.h"
#include "core/object/class_db.h"
#include "core/variant/variant_glue.h"
#include "modules/vxscript/vxscript_internal.h"
#include "modules/vxscript/vxscript_parser.h"
#include "modules/vxscript/vxscript_warning.h"

#include <cmath>
#include <limits>

using vxscript_internal::REPORT_FILE;

VXScriptLanguage *VXScriptLanguage::singleton = nullptr;

thread_local VXScriptLanguage::CallLevel *VXScriptLanguage::_call_stack = nullptr;
thread_local uint32_t VXScriptLanguage::_call_stack_size = 0;
thread_local int VXScriptLanguage::_debug_parse_err_line = -1;
thread_local String VXScriptLanguage::_debug_parse_err_file;
thread_local String VXScriptLanguage::_debug_error;

VXScriptLanguage::VXScriptLanguage() {
	if (singleton) {
		_err_print_error("VXScriptLanguage", REPORT_FILE, 2800, "Condition \"singleton\" is true.");
		return;
	}
	singleton = this;

	strings._init = "_init";
	strings._static_init = "_static_init";
	strings._notification = "_notification";
	strings._set = "_set";
	strings._get = "_get";
	strings._get_property_list = "_get_property_list";
	strings._validate_property = "_validate_property";
	strings._property_can_revert = "_property_can_revert";
	strings._property_get_revert = "_property_get_revert";
	strings._script_source = "script/source";
	strings._ready = "_ready";
	strings._to_string = "_to_string";
	strings._new = "new";

	_debug_parse_err_line = -1;
	_debug_parse_err_file = "";

	if (ProjectSettings::get_singleton() == nullptr) {
		max_call_stack = 1024;
		track_call_stack = true;
		return;
	}

	max_call_stack = uint32_t(int(_GLOBAL_DEF(PropertyInfo(Variant::INT, "debug/settings/vxscript/max_call_stack", PROPERTY_HINT_RANGE, "512," + itos(2047) + ",1"), 1024, true)));
	track_call_stack = _GLOBAL_DEF("debug/settings/vxscript/always_track_call_stacks", false, true);
	track_locals = _GLOBAL_DEF("debug/settings/vxscript/always_track_local_variables", false, true);
	// Call stacks feed every script error's backtrace: always kept.
	track_call_stack = true;
	if (EngineDebugger::get_singleton() && EngineDebugger::get_script_debugger()) {
		track_locals = true;
	}

	GLOBAL_DEF("debug/vxscript/warnings/enable", true);
	Dictionary directory_rules;
	directory_rules["res://addons"] = 0;
	_GLOBAL_DEF(PropertyInfo(Variant::DICTIONARY, "debug/vxscript/warnings/directory_rules", PROPERTY_HINT_TYPE_STRING, vformat("%d/%d:;%d/%d:Exclude,Include", Variant::STRING, PROPERTY_HINT_DIR, Variant::INT, PROPERTY_HINT_ENUM)), directory_rules);
	for (int i = 0; i < int(VXScriptWarning::WARNING_MAX); i++) {
		const VXScriptWarning::Code code = VXScriptWarning::Code(i);
		_GLOBAL_DEF(VXScriptWarning::get_setting_property_info(code), VXScriptWarning::get_default_value(code));
		if (i >= 45) {
			ProjectSettings::get_singleton()->set_as_internal(VXScriptWarning::get_setting_path(code), true);
		}
	}
	GLOBAL_DEF("debug/vxscript/warnings/renamed_in_orvex_4_hint", true);
}

VXScriptLanguage::~VXScriptLanguage() {
	// Scripts and records that outlive the language must not unlink
	// themselves from lists that are gone.
	{
		MutexLock lock(language_lock);
		while (SelfList<VXScript> *E = live_scripts.first()) {
			live_scripts.remove(E);
		}
		while (SelfList<VXScriptFunction> *E = live_functions.first()) {
			live_functions.remove(E);
		}
	}
	if (singleton == this) {
		singleton = nullptr;
	}
}

String VXScriptLanguage::get_name() const {
	return "VXScript";
}

String VXScriptLanguage::get_type() const {
	return "VXScript";
}

String VXScriptLanguage::get_extension() const {
	return "vx";
}

bool VXScriptLanguage::handles_global_class_type(const String &p_type) const {
	return p_type == "VXScript";
}

void VXScriptLanguage::init() {
	const int constant_count = CoreConstants::get_global_constant_count();
	for (int i = 0; i < constant_count; i++) {
		_add_global(StringName(CoreConstants::get_global_constant_name(i)), int64_t(CoreConstants::get_global_constant_value(i)));
	}
	_add_global(StringName("PI"), Math_PI);
	_add_global(StringName("TAU"), Math_TAU);
	_add_global(StringName("INF"), std::numeric_limits<double>::infinity());
	_add_global(StringName("NAN"), std::numeric_limits<double>::quiet_NaN());

	LocalVector<StringName> class_list;
	ClassDB::get_class_list(class_list);
	for (uint32_t i = 0; i < class_list.size(); i++) {
		const StringName &name = class_list[i];
		if (globals.has(name)) {
			continue;
		}
		Ref<VXScriptNativeClass> handle = memnew(VXScriptNativeClass(name));
		_add_global(name, Variant(handle.ptr()));
	}

	if (Engine::get_singleton()) {
		List<Engine::Singleton> singletons;
		Engine::get_singleton()->get_singletons(&singletons);
		for (const List<Engine::Singleton>::Element *E = singletons.front(); E; E = E->next()) {
			_add_global(E->get().name, E->get().ptr);
		}
	}

	VXScriptParser::update_project_settings();
	ProjectSettings *settings = ProjectSettings::get_singleton();
	if (settings) {
		const Callable update = callable_mp_static(&VXScriptParser::update_project_settings);
		if (!settings->is_connected("settings_changed", update)) {
			settings->connect("settings_changed", update);
		}
	}
}

void VXScriptLanguage::finish() {
	if (finishing) {
		return;
	}
	finishing = true;

	vxscript_internal::clear_script_cache();

	// References taken under the lock, cleared outside it: clearing frees
	// inner classes, which unlink themselves from the list.
	LocalVector<Ref<VXScript>> scripts;
	{
		MutexLock lock(language_lock);
		for (SelfList<VXScript> *E = live_scripts.first(); E; E = E->next()) {
			Ref<VXScript> script = Ref<VXScript>(E->self());
			if (script.is_valid()) {
				scripts.push_back(script);
			}
		}
	}
	for (uint32_t i = 0; i < scripts.size(); i++) {
		Ref<VXScript> &script = scripts[i];
		for (KeyValuePair<StringName, VXScriptFunction *> &F : script->function_table) {
			for (int j = 0; j < F.value->argument_types.size(); j++) {
				F.value->argument_types.write[j].script_type_ref = Ref<Script>();
			}
			F.value->return_type.script_type_ref = Ref<Script>();
		}
		for (KeyValuePair<StringName, VXScript::MemberRecord> &M : script->member_indices) {
			M.value.declared_type.script_type_ref = Ref<Script>();
		}
		if (!script->clearing_now) {
			script->clear();
		}
	}
	scripts.clear();

	{
		MutexLock lock(language_lock);
		while (SelfList<VXScript> *E = live_scripts.first()) {
			live_scripts.remove(E);
		}
		while (SelfList<VXScriptFunction> *E = live_functions.first()) {
			live_functions.remove(E);
		}
	}
	finishing = false;
}

// ---------------------------------------------------------------------------
// Globals

void VXScriptLanguage::_add_global(const StringName &p_name, const Variant &p_value) {
	MutexLock lock(globals_lock);
	HashMap<StringName, int>::Iterator E = globals.find(p_name);
	if (E) {
		global_array[E->value] = p_value;
		return;
	}
	if (global_array.size() == global_capacity) {
		// Readers on other threads may hold the old storage: it is kept,
		// never moved under them.
		global_capacity = MAX(64u, global_capacity * 2);
		LocalVector<Variant> grown;
		grown.reserve(global_capacity);
		for (uint32_t i = 0; i < global_array.size(); i++) {
			grown.push_back(global_array[i]);
		}
		retired_global_arrays.push_back(LocalVector<Variant>());
		retired_global_arrays.back()->get() = std::move(global_array);
		global_array = std::move(grown);
	}
	globals[p_name] = int(global_array.size());
	global_array.push_back(p_value);
	global_values.store(global_array.ptr(), std::memory_order_release);
}

void VXScriptLanguage::_remove_global(const StringName &p_name) {
	MutexLock lock(globals_lock);
	HashMap<StringName, int>::Iterator E = globals.find(p_name);
	if (!E) {
		return;
	}
	// The index stays taken: compiled code may still read it, and must not
	// see another global there.
	global_array[E->value] = int64_t(0);
	globals.erase(p_name);
}

void VXScriptLanguage::add_global_constant(const StringName &p_variable, const Variant &p_value) {
	_add_global(p_variable, p_value);
}

void VXScriptLanguage::add_named_global_constant(const StringName &p_name, const Variant &p_value) {
	MutexLock lock(globals_lock);
	named_globals[p_name] = p_value;
}

void VXScriptLanguage::remove_named_global_constant(const StringName &p_name) {
	MutexLock lock(globals_lock);
	if (!named_globals.has(p_name)) {
		_err_print_error("remove_named_global_constant", REPORT_FILE, 2092, "Condition \"!named_globals.has(p_name)\" is true.");
		return;
	}
	named_globals.erase(p_name);
}

Variant VXScriptLanguage::get_any_global_constant(const StringName &p_name) {
	MutexLock lock(globals_lock);
	HashMap<StringName, Variant>::Iterator N = named_globals.find(p_name);
	if (N) {
		return N->value;
	}
	HashMap<StringName, int>::Iterator E = globals.find(p_name);
	if (E) {
		return global_array[E->value];
	}
	_err_print_error("get_any_global_constant", REPORT_FILE, 2088, "Method/function failed. Returning: Variant()", vformat("Could not find any global constant with name: %s.", p_name));
	return Variant();
}

bool VXScriptLanguage::has_any_global_constant(const StringName &p_name) {
	MutexLock lock(globals_lock);
	return named_globals.has(p_name) || globals.has(p_name);
}

int VXScriptLanguage::get_global_array_size() const {
	MutexLock lock(globals_lock);
	return int(global_array.size());
}

int VXScriptLanguage::get_global_index(const StringName &p_name) const {
	MutexLock lock(globals_lock);
	HashMap<StringName, int>::ConstIterator E = globals.find(p_name);
	return E ? E->value : -1;
}

// ---------------------------------------------------------------------------
// Call stack

VXScriptLanguage::CallLevel *VXScriptLanguage::_get_stack_level(int p_level) {
	if (uint32_t(p_level) >= _call_stack_size) {
		_err_print_index_error("_get_stack_level", REPORT_FILE, 2789, p_level, _call_stack_size, "p_level", "_call_stack_size");
		return nullptr;
	}
	CallLevel *level = _call_stack;
	for (int i = 0; i < p_level; i++) {
		level = level->prev;
	}
	return level;
}

void VXScriptLanguage::enter_function(CallLevel *p_level, VXScriptInstance *p_instance, VXScriptFunction *p_function, Variant *p_stack, int *p_ip, int *p_line) {
	ScriptDebugger *debugger = EngineDebugger::get_script_debugger();
	if (debugger && debugger->get_lines_left() > 0 && debugger->get_depth() >= 0) {
		debugger->set_depth(debugger->get_depth() + 1);
	}
	if (_call_stack_size >= max_call_stack) {
		_debug_error = vformat("Stack overflow (stack size: %s). Check for infinite recursion in your script.", max_call_stack);
		if (debugger) {
			debugger->debug(this, true, false);
		}
		return;
	}
	p_level->stack = p_stack;
	p_level->function = p_function;
	p_level->instance = p_instance;
	p_level->ip = p_ip;
	p_level->line = p_line;
	p_level->prev = _call_stack;
	_call_stack = p_level;
	_call_stack_size++;
}

void VXScriptLanguage::exit_function() {
	ScriptDebugger *debugger = EngineDebugger::get_script_debugger();
	if (debugger && debugger->get_lines_left() > 0 && debugger->get_depth() >= 0) {
		debugger->set_depth(debugger->get_depth() - 1);
	}
	if (_call_stack_size > 0) {
		_call_stack_size--;
		_call_stack = _call_stack->prev;
		return;
	}
	if (debugger) {
		_debug_error = "Stack Underflow (Engine Bug)";
		debugger->debug(this, true, false);
	} else {
		_err_print_error("exit_function", REPORT_FILE, 530, "Stack underflow! (Engine Bug)");
	}
}

Vector<ScriptLanguage::StackInfo> VXScriptLanguage::debug_get_current_stack_info() {
	Vector<StackInfo> stack;
	stack.resize(_call_stack_size);
	int i = 0;
	for (CallLevel *level = _call_stack; level && i < int(_call_stack_size); level = level->prev, i++) {
		StackInfo &info = stack.write[i];
		info.line = level->line ? *level->line : 0;
		if (level->function) {
			info.func = level->function->get_name();
			VXScript *script = level->function->get_script();
			if (script) {
				info.file = script->get_script_path();
			}
		}
	}
	return stack;
}

// ---------------------------------------------------------------------------
// Scripts and orphans

Ref<VXScript> VXScriptLanguage::find_or_make_script(const String &p_qualified_name) {
	{
		MutexLock lock(language_lock);
		for (SelfList<VXScript> *E = live_scripts.first(); E; E = E->next()) {
			if (E->self()->qualified_name == p_qualified_name) {
				return Ref<VXScript>(E->self());
			}
		}
	}
	Ref<VXScript> script;
	script.instantiate();
	script->qualified_name = p_qualified_name;
	return script;
}

Ref<VXScript> VXScriptLanguage::take_orphan_inner_class(const String &p_qualified_name) {
	ObjectID id;
	{
		MutexLock lock(language_lock);
		HashMap<String, ObjectID>::Iterator E = orphan_inner_classes.find(p_qualified_name);
		if (!E) {
			return Ref<VXScript>();
		}
		id = E->value;
		orphan_inner_classes.erase(p_qualified_name);
	}
	return Ref<VXScript>(Object::cast_to<VXScript>(ObjectDB::get_instance(id)));
}

void VXScriptLanguage::record_orphan_inner_class(const String &p_qualified_name, ObjectID p_id) {
	MutexLock lock(language_lock);
	orphan_inner_classes[p_qualified_name] = p_id;
}

// ---------------------------------------------------------------------------
// Words

Vector<String> VXScriptLanguage::get_reserved_words() const {
	static const Vector<String> words = [] {
		static const char *const list[] = {
			"break", "continue", "elif", "else", "for", "if", "match", "pass", "return", "when", "while",
			"class", "class_name", "const", "enum", "extends", "func", "namespace", "signal", "static", "trait", "var",
			"await", "breakpoint", "self", "super", "yield",
			"and", "as", "in", "is", "not", "or",
			"false", "null", "true", "INF", "NAN", "PI", "TAU",
			"assert", "preload", "void"
		};
		Vector<String> result;
		for (const char *word : list) {
			result.push_back(word);
		}
		return result;
	}();
	return words;
}

bool VXScriptLanguage::is_control_flow_keyword(const String &p_keyword) const {
	static const char *const words[] = { "break", "continue", "elif", "else", "for", "if", "match", "pass", "return", "when", "while" };
	for (const char *word : words) {
		if (p_keyword == word) {
			return true;
		}
	}
	return false;
}

void VXScriptLanguage::get_recognized_extensions(List<String> *p_extensions) const {
	p_extensions->push_back("vx");
}

Script *VXScriptLanguage::create_script() const {
	return memnew(VXScript);
}

// ---------------------------------------------------------------------------
// Global class names of files

String VXScriptLanguage::get_global_class_name(const String &p_path, String *r_base_type, String *r_icon_path, bool *r_is_abstract, bool *r_is_tool) const {
	List<String> visited;
	return read_global_class_name(p_path, r_base_type, r_icon_path, r_is_abstract, r_is_tool, visited);
}

String VXScriptLanguage::read_global_class_name(const String &p_path, String *r_base_type, String *r_icon_path, bool *r_is_abstract, bool *r_is_tool, List<String> &r_visited) const {
	if (r_visited.find(p_path)) {
		return String();
	}
	r_visited.push_back(p_path);

	Error err = OK;
	Ref<FileAccess> file = FileAccess::open(p_path, FileAccess::READ, &err);
	if (err != OK || file.is_null()) {
		return String();
	}
	const String source = file->get_as_utf8_string();
	file.unref();

	VXScriptParser parser;
	parser.parse(source, p_path, false, false);
	const VXScriptParser::ClassNode *main_class = parser.get_tree();
	if (main_class == nullptr) {
		return String();
	}

	if (r_base_type) {
		const VXScriptParser::ClassNode *subclass = main_class;
		String path = p_path;
		VXScriptParser walk_parser;
		while (subclass) {
			if (!subclass->extends_used) {
				*r_base_type = "RefCounted";
				break;
			}
			if (subclass->extends_path.is_empty()) {
				if (subclass->extends.size() == 1) {
					*r_base_type = subclass->extends[0]->name;
				}
				break;
			}
			if (subclass->extends.is_empty()) {
				read_global_class_name(subclass->extends_path, r_base_type, nullptr, nullptr, nullptr, r_visited);
				break;
			}
			// A path followed by inner class names: continue in that file.
			Vector<StringName> inner_names;
			for (int i = 0; i < subclass->extends.size(); i++) {
				inner_names.push_back(subclass->extends[i]->name);
			}
			String extends_path = subclass->extends_path;
			if (extends_path.is_relative_path()) {
				extends_path = path.get_base_dir().path_join(extends_path).simplify_path();
			}
			Ref<FileAccess> base_file = FileAccess::open(extends_path, FileAccess::READ, &err);
			if (err != OK || base_file.is_null()) {
				break;
			}
			const String base_source = base_file->get_as_utf8_string();
			if (base_source.is_empty()) {
				break;
			}
			if (walk_parser.parse(base_source, extends_path, false) != OK) {
				break;
			}
			path = extends_path;
			subclass = walk_parser.get_tree();
			for (int i = 0; i < inner_names.size(); i++) {
				const StringName &name = inner_names[i];
				if (subclass == nullptr || !subclass->has_member(name) || subclass->get_member(name).type != VXScriptParser::ClassNode::Member::CLASS) {
					subclass = nullptr;
					break;
				}
				subclass = static_cast<const VXScriptParser::ClassNode *>(subclass->get_member(name).node);
			}
		}
	}
	if (r_icon_path) {
		*r_icon_path = main_class->simplified_icon_path;
	}
	if (r_is_abstract) {
		*r_is_abstract = main_class->is_abstract;
	}
	if (r_is_tool) {
		*r_is_tool = parser.is_tool_script();
	}
	return main_class->get_global_name();
}
