#include "core/object/script_language.h"

#include "core/core_bind.h"

#include "core/config/project_settings.h"

#include "core/object/class_db.h"
#include "core/os/mutex.h"
#include "core/templates/sort_array.h"

#include <atomic>

namespace {

// Construction order matters: the shutdown mark is destroyed before the
// lock, so capture_script_backtraces (called by late error reports) sees the
// mark and keeps away from a destroyed mutex; the class tables go first.
Mutex languages_lock;
std::atomic<bool> is_shutting_down { false };
struct ShutdownMark {
	~ShutdownMark() { is_shutting_down.store(true); }
} shutdown_mark;

ScriptLanguage *registered_languages[ScriptRegistry::MAX_LANGUAGES] = {};
int _language_count = 0;
bool language_setup_complete = false;

bool script_execution_enabled = true;
bool reload_on_save = false;
thread_local bool entered_on_this_thread = false;

struct GlobalClassInfo {
	StringName language;
	String path;
	StringName base;
	bool is_abstract = false;
	bool is_tool = false;
};

HashMap<StringName, GlobalClassInfo> global_classes;
HashMap<StringName, Vector<StringName>> inheriter_lists;
bool inheriter_lists_stale = true;

struct CodePointLess {
	bool operator()(const StringName &p_a, const StringName &p_b) const { return String(p_a) < String(p_b); }
};

// The distinct registered languages in table order, taken under the lock.
int collect_languages(ScriptLanguage **r_languages) {
	MutexLock lock(languages_lock);
	int count = 0;
	for (int i = 0; i < _language_count; i++) {
		bool seen = false;
		for (int j = 0; j < count; j++) {
			seen = seen || r_languages[j] == registered_languages[i];
		}
		if (!seen) {
			r_languages[count++] = registered_languages[i];
		}
	}
	return count;
}

// Whether the base chain from p_from (p_from included) reaches p_target. The
// walk is bounded by the table size, so a table that already holds a cycle
// still ends.
bool chain_reaches(const StringName &p_from, const StringName &p_target) {
	StringName current = p_from;
	for (uint32_t steps = 0; steps <= global_classes.size(); steps++) {
		if (current == p_target) {
			return true;
		}
		const GlobalClassInfo *info = global_classes.getptr(current);
		if (info == nullptr) {
			return false;
		}
		current = info->base;
	}
	return false;
}

void rebuild_inheriter_lists() {
	inheriter_lists.clear();
	for (const KeyValuePair<StringName, GlobalClassInfo> &E : global_classes) {
		inheriter_lists[E.value.base].push_back(E.key);
	}
	for (KeyValuePair<StringName, Vector<StringName>> &E : inheriter_lists) {
		E.value.sort_custom<CodePointLess>();
	}
	inheriter_lists_stale = false;
}

void list_all_inheriters_visit(const StringName &p_base_type, List<StringName> *r_classes, HashSet<StringName> &r_visited) {
	List<StringName> direct;
	ScriptRegistry::list_direct_inheriters(p_base_type, &direct);
	for (const List<StringName>::Element *E = direct.front(); E; E = E->next()) {
		const StringName &name = E->get();
		if (r_visited.has(name)) {
			continue;
		}
		r_visited.insert(name);
		r_classes->push_back(name);
		list_all_inheriters_visit(name, r_classes, r_visited);
	}
}

} // namespace

// ---------------------------------------------------------------------------
// Languages

Error ScriptRegistry::register_language(ScriptLanguage *p_language) {
	MutexLock lock(languages_lock);
	ERR_FAIL_NULL_V(p_language, ERR_INVALID_PARAMETER);
	ERR_FAIL_COND_V_MSG(_language_count >= MAX_LANGUAGES, ERR_UNAVAILABLE, "Script languages limit has been reach, cannot register more.");
	for (int i = 0; i < _language_count; i++) {
		const ScriptLanguage *other = registered_languages[i];
		ERR_FAIL_COND_V_MSG(other->get_extension() == p_language->get_extension(), ERR_ALREADY_EXISTS, "A script language with extension '" + p_language->get_extension() + "' is already registered.");
		ERR_FAIL_COND_V_MSG(other->get_name() == p_language->get_name(), ERR_ALREADY_EXISTS, "A script language with name '" + p_language->get_name() + "' is already registered.");
		ERR_FAIL_COND_V_MSG(other->get_type() == p_language->get_type(), ERR_ALREADY_EXISTS, "A script language with type '" + p_language->get_type() + "' is already registered.");
	}
	registered_languages[_language_count++] = p_language;
	return OK;
}

Error ScriptRegistry::deregister_language(const ScriptLanguage *p_language) {
	MutexLock lock(languages_lock);
	for (int i = 0; i < _language_count; i++) {
		if (registered_languages[i] == p_language) {
			registered_languages[i] = registered_languages[_language_count - 1];
			registered_languages[_language_count - 1] = nullptr;
			_language_count--;
			return OK;
		}
	}
	return ERR_DOES_NOT_EXIST;
}

ScriptLanguage *ScriptRegistry::get_language(int p_idx) {
	MutexLock lock(languages_lock);
	ERR_FAIL_INDEX_V(p_idx, _language_count, nullptr);
	return registered_languages[p_idx];
}

int ScriptRegistry::get_registered_language_count() {
	return _language_count;
}

ScriptLanguage *ScriptRegistry::find_language_by_extension(const String &p_extension) {
	MutexLock lock(languages_lock);
	for (int i = 0; i < _language_count; i++) {
		if (registered_languages[i]->get_extension() == p_extension) {
			return registered_languages[i];
		}
	}
	return nullptr;
}

bool ScriptRegistry::is_language_setup_complete() {
	MutexLock lock(languages_lock);
	return language_setup_complete;
}

void ScriptRegistry::enter_thread() {
	if (entered_on_this_thread) {
		return;
	}
	MutexLock lock(languages_lock);
	if (!language_setup_complete) {
		return;
	}
	for (int i = 0; i < _language_count; i++) {
		registered_languages[i]->thread_enter();
	}
	entered_on_this_thread = true;
}

void ScriptRegistry::leave_thread() {
	if (!entered_on_this_thread) {
		return;
	}
	MutexLock lock(languages_lock);
	if (!language_setup_complete) {
		return;
	}
	for (int i = 0; i < _language_count; i++) {
		registered_languages[i]->thread_exit();
	}
	entered_on_this_thread = false;
}

bool ScriptRegistry::is_thread_entered() {
	return entered_on_this_thread;
}

void ScriptRegistry::set_script_execution_enabled(bool p_enabled) {
	script_execution_enabled = p_enabled;
}

bool ScriptRegistry::is_script_execution_enabled() {
	return script_execution_enabled;
}

void ScriptRegistry::set_reload_on_save(bool p_enabled) {
	reload_on_save = p_enabled;
}

bool ScriptRegistry::is_reload_on_save_enabled() {
	return reload_on_save;
}

void ScriptRegistry::init_all_languages() {
	clear_global_classes();

	ProjectSettings *settings = ProjectSettings::get_singleton();
	if (settings) {
		// Older projects kept the list in a setting; it moves to the cache.
		if (settings->has_setting("_global_script_classes")) {
			add_global_classes_from_list(settings->get_setting_with_override("_global_script_classes"));
			settings->clear("_global_script_classes");
		}
		add_global_classes_from_list(settings->get_global_class_list());
	}

	ScriptLanguage *languages[MAX_LANGUAGES];
	const int count = collect_languages(languages);
	for (int i = 0; i < count; i++) {
		languages[i]->init();
	}

	MutexLock lock(languages_lock);
	language_setup_complete = true;
}

void ScriptRegistry::finish_all_languages() {
	ScriptLanguage *languages[MAX_LANGUAGES];
	const int count = collect_languages(languages);
	for (int i = 0; i < count; i++) {
		// No script logger runs on a finished language.
		if (CoreBind::OS::get_singleton()) {
			CoreBind::OS::get_singleton()->detach_language_loggers(languages[i]);
		}
		languages[i]->finish();
	}
	{
		MutexLock lock(languages_lock);
		language_setup_complete = false;
	}
	clear_global_classes();
}

Vector<Ref<ScriptBacktrace>> ScriptRegistry::capture_script_backtraces(bool p_include_variables) {
	Vector<Ref<ScriptBacktrace>> result;
	if (is_shutting_down.load()) {
		return result;
	}
	MutexLock lock(languages_lock);
	if (!language_setup_complete) {
		return result;
	}
	result.resize(_language_count);
	for (int i = 0; i < _language_count; i++) {
		result.write[i] = Ref<ScriptBacktrace>(memnew(ScriptBacktrace(registered_languages[i], p_include_variables)));
	}
	return result;
}

// ---------------------------------------------------------------------------
// Global classes

void ScriptRegistry::add_global_class(const StringName &p_class, const StringName &p_base, const StringName &p_language, const String &p_path, bool p_is_abstract, bool p_is_tool) {
	// The whole chain is checked, so that an update cannot close a loop either.
	ERR_FAIL_COND_MSG(p_class == p_base || (global_classes.has(p_base) && chain_reaches(p_base, p_class)), "Cyclic inheritance in script class.");

	GlobalClassInfo *existing = global_classes.getptr(p_class);
	if (existing) {
		if (existing->base != p_base || existing->path != p_path || existing->language != p_language) {
			existing->base = p_base;
			existing->path = p_path;
			existing->language = p_language;
			inheriter_lists_stale = true;
		}
		// The flags do not enter the inheriter cache; they are kept current
		// even when nothing else changed.
		existing->is_abstract = p_is_abstract;
		existing->is_tool = p_is_tool;
		return;
	}
	GlobalClassInfo info;
	info.language = p_language;
	info.path = p_path;
	info.base = p_base;
	info.is_abstract = p_is_abstract;
	info.is_tool = p_is_tool;
	global_classes.insert(p_class, info);
	inheriter_lists_stale = true;
}

void ScriptRegistry::drop_global_class(const StringName &p_class) {
	global_classes.erase(p_class);
	inheriter_lists_stale = true;
}

void ScriptRegistry::drop_global_classes_at_path(const String &p_path) {
	LocalVector<StringName> to_drop;
	for (const KeyValuePair<StringName, GlobalClassInfo> &E : global_classes) {
		if (E.value.path == p_path) {
			to_drop.push_back(E.key);
		}
	}
	for (uint32_t i = 0; i < to_drop.size(); i++) {
		global_classes.erase(to_drop[i]);
	}
	if (!to_drop.is_empty()) {
		inheriter_lists_stale = true;
	}
}

void ScriptRegistry::clear_global_classes() {
	global_classes.clear();
	inheriter_lists.clear();
}

bool ScriptRegistry::has_global_class(const StringName &p_class) {
	return global_classes.has(p_class);
}

StringName ScriptRegistry::get_global_class_language(const StringName &p_class) {
	ERR_FAIL_COND_V(!global_classes.has(p_class), StringName());
	return global_classes[p_class].language;
}

String ScriptRegistry::get_global_class_path(const String &p_class) {
	const StringName name = p_class;
	ERR_FAIL_COND_V(!global_classes.has(name), String());
	return global_classes[name].path;
}

StringName ScriptRegistry::get_global_class_base(const String &p_class) {
	const StringName name = p_class;
	ERR_FAIL_COND_V(!global_classes.has(name), StringName());
	return global_classes[name].base;
}

StringName ScriptRegistry::get_global_class_native_base(const String &p_class) {
	const StringName name = p_class;
	ERR_FAIL_COND_V(!global_classes.has(name), StringName());
	StringName base = global_classes[name].base;
	for (uint32_t steps = 0; steps <= global_classes.size(); steps++) {
		const GlobalClassInfo *info = global_classes.getptr(base);
		if (info == nullptr) {
			return base;
		}
		base = info->base;
	}
	ERR_FAIL_V_MSG(StringName(), "Cyclic inheritance in script class.");
}

bool ScriptRegistry::is_global_class_abstract(const String &p_class) {
	const StringName name = p_class;
	ERR_FAIL_COND_V(!global_classes.has(name), false);
	return global_classes[name].is_abstract;
}

bool ScriptRegistry::is_global_class_tool(const String &p_class) {
	const StringName name = p_class;
	ERR_FAIL_COND_V(!global_classes.has(name), false);
	return global_classes[name].is_tool;
}

void ScriptRegistry::get_global_class_list(LocalVector<StringName> &r_class_names) {
	if (global_classes.is_empty()) {
		return;
	}
	const uint32_t first = r_class_names.size();
	r_class_names.reserve(first + global_classes.size());
	for (const KeyValuePair<StringName, GlobalClassInfo> &E : global_classes) {
		r_class_names.push_back(E.key);
	}
	SortArray<StringName, CodePointLess> sorter;
	sorter.sort(r_class_names.ptr() + first, r_class_names.size() - first);
}

void ScriptRegistry::list_direct_inheriters(const StringName &p_base_type, List<StringName> *r_classes) {
	ERR_FAIL_NULL(r_classes);
	if (inheriter_lists_stale) {
		rebuild_inheriter_lists();
	}
	const Vector<StringName> *names = inheriter_lists.getptr(p_base_type);
	if (names == nullptr) {
		return;
	}
	for (int i = 0; i < names->size(); i++) {
		r_classes->push_back((*names)[i]);
	}
}

void ScriptRegistry::list_all_inheriters(const StringName &p_base_type, List<StringName> *r_classes) {
	ERR_FAIL_NULL(r_classes);
	HashSet<StringName> visited;
	list_all_inheriters_visit(p_base_type, r_classes, visited);
}

void ScriptRegistry::persist_global_classes() {
	ProjectSettings *settings = ProjectSettings::get_singleton();
	ERR_FAIL_NULL(settings);
	settings->save_global_class_list(make_global_class_list(settings->get_global_class_list()));
}

Array ScriptRegistry::make_global_class_list(const Array &p_current_list) {
	HashMap<StringName, String> icons;
	for (int i = 0; i < p_current_list.size(); i++) {
		const Dictionary entry = p_current_list[i];
		if (entry.has("class") && entry.has("icon")) {
			icons[entry["class"]] = entry["icon"];
		}
	}

	LocalVector<StringName> names;
	get_global_class_list(names);
	Array list;
	for (uint32_t i = 0; i < names.size(); i++) {
		const StringName &name = names[i];
		const GlobalClassInfo &info = global_classes[name];
		Dictionary entry;
		entry["class"] = name;
		entry["language"] = info.language;
		entry["path"] = info.path;
		entry["base"] = info.base;
		const String *icon = icons.getptr(name);
		entry["icon"] = icon ? *icon : String();
		entry["is_abstract"] = info.is_abstract;
		entry["is_tool"] = info.is_tool;
		list.push_back(entry);
	}
	return list;
}

void ScriptRegistry::add_global_classes_from_list(const Array &p_list) {
	for (int i = 0; i < p_list.size(); i++) {
		const Dictionary entry = p_list[i];
		if (!entry.has("class") || !entry.has("language") || !entry.has("path") || !entry.has("base") || !entry.has("is_abstract") || !entry.has("is_tool")) {
			continue;
		}
		add_global_class(entry["class"], entry["base"], entry["language"], entry["path"], entry["is_abstract"], entry["is_tool"]);
	}
}

// ---------------------------------------------------------------------------
// Completion candidates

CompletionCandidate::CompletionCandidate() {
	charac.set_typed(Variant::INT, StringName(), Variant());
}

CompletionCandidate::CompletionCandidate(const String &p_text, CodeCompletionKind p_kind, int p_location, const String &p_theme_color_name) :
		kind(p_kind), display(p_text), insert_text(p_text), location(p_location), theme_color_key(p_theme_color_name) {
	charac.set_typed(Variant::INT, StringName(), Variant());
}

const Array &CompletionCandidate::refresh_characteristics(const String &p_base) {
	if (!matches_changed) {
		return charac;
	}
	charac.clear();
	if (p_base.is_empty()) {
		charac.push_back(location);
		matches_changed = false;
		return charac;
	}
	charac.push_back(matches.size());
	charac.push_back(!matches.is_empty() && matches[0].start == 0 ? 0 : 1);
	int case_differences = 0;
	int base_index = 0;
	for (int m = 0; m < matches.size(); m++) {
		const Match &run = matches[m];
		// Runs outside either text are the caller's mistake; they are cut to
		// what both texts hold rather than read past their ends.
		for (int k = 0; k < run.length; k++) {
			const int display_index = run.start + k;
			if (display_index < 0 || display_index >= display.length() || base_index >= p_base.length()) {
				break;
			}
			if (display[display_index] != p_base[base_index]) {
				case_differences++;
			}
			base_index++;
		}
	}
	charac.push_back(case_differences);
	charac.push_back(location);
	charac.push_back(matches.is_empty() ? 0 : matches[0].start);
	matches_changed = false;
	return charac;
}

void CompletionCandidate::drop_characteristics() {
	charac = Array();
	charac.set_typed(Variant::INT, StringName(), Variant());
}

const Array &CompletionCandidate::get_option_cached_characteristics() const {
	if (matches_changed) {
		WARN_PRINT("Characteristics are not up to date.");
	}
	return charac;
}

// ---------------------------------------------------------------------------
// ScriptLanguage

void ScriptLanguage::_bind_methods() {
	ClassDB::bind_integer_constant(get_class_static(), "ScriptNameCasing", "SCRIPT_NAME_CASING_AUTO", SCRIPT_NAME_CASING_AUTO);
	ClassDB::bind_integer_constant(get_class_static(), "ScriptNameCasing", "SCRIPT_NAME_CASING_PASCAL_CASE", SCRIPT_NAME_CASING_PASCAL_CASE);
	ClassDB::bind_integer_constant(get_class_static(), "ScriptNameCasing", "SCRIPT_NAME_CASING_SNAKE_CASE", SCRIPT_NAME_CASING_SNAKE_CASE);
	ClassDB::bind_integer_constant(get_class_static(), "ScriptNameCasing", "SCRIPT_NAME_CASING_KEBAB_CASE", SCRIPT_NAME_CASING_KEBAB_CASE);
	ClassDB::bind_integer_constant(get_class_static(), "ScriptNameCasing", "SCRIPT_NAME_CASING_CAMEL_CASE", SCRIPT_NAME_CASING_CAMEL_CASE);
}

Ref<Script> ScriptLanguage::make_template(const String &p_template, const String &p_class_name, const String &p_base_class_name) const {
	return Ref<Script>();
}

Vector<ScriptLanguage::ScriptTemplate> ScriptLanguage::get_built_in_templates(const StringName &p_object) {
	return Vector<ScriptTemplate>();
}

void ScriptLanguage::list_core_type_words(List<String> *p_words) {
	ERR_FAIL_NULL(p_words);
	static const char *const WORDS[] = {
		"String", "Vector2", "Vector2i", "Rect2", "Rect2i", "Vector3", "Vector3i", "Transform2D", "Vector4", "Vector4i", "Plane",
		"Quaternion", "AABB", "Basis", "Transform3D", "Projection", "Color", "StringName", "NodePath", "RID", "Callable", "Signal",
		"Dictionary", "Array", "PackedByteArray", "PackedInt32Array", "PackedInt64Array", "PackedFloat32Array", "PackedFloat64Array",
		"PackedStringArray", "PackedVector2Array", "PackedVector3Array", "PackedColorArray", "PackedVector4Array"
	};
	for (const char *word : WORDS) {
		p_words->push_back(word);
	}
}

// ---------------------------------------------------------------------------
// Script

Script::Script() {
	_add_ancestry(ANCESTOR_SCRIPT);
}

int Script::get_script_method_argument_count(const StringName &p_method, bool *r_is_valid) const {
	const MethodInfo info = get_method_info(p_method);
	if (info.id == 0 && info.name.is_empty()) {
		if (r_is_valid) {
			*r_is_valid = false;
		}
		return 0;
	}
	if (r_is_valid) {
		*r_is_valid = true;
	}
	return int(info.arguments.size());
}

Array Script::_get_script_property_list() {
	Array ret;
	ret.set_typed(Variant::DICTIONARY, StringName(), Variant());
	List<PropertyInfo> list;
	get_script_property_list(&list);
	for (const List<PropertyInfo>::Element *E = list.front(); E; E = E->next()) {
		ret.push_back(E->get().to_dictionary());
	}
	return ret;
}

Array Script::_get_script_method_list() {
	Array ret;
	ret.set_typed(Variant::DICTIONARY, StringName(), Variant());
	List<MethodInfo> list;
	get_script_method_list(&list);
	for (const List<MethodInfo>::Element *E = list.front(); E; E = E->next()) {
		ret.push_back(E->get().to_dictionary());
	}
	return ret;
}

Array Script::_get_script_signal_list() {
	Array ret;
	ret.set_typed(Variant::DICTIONARY, StringName(), Variant());
	List<MethodInfo> list;
	get_script_signal_list(&list);
	for (const List<MethodInfo>::Element *E = list.front(); E; E = E->next()) {
		ret.push_back(E->get().to_dictionary());
	}
	return ret;
}

Dictionary Script::_get_script_constant_map() {
	Dictionary ret;
	HashMap<StringName, Variant> map;
	get_constants(&map);
	for (const KeyValuePair<StringName, Variant> &E : map) {
		ret[E.key] = E.value;
	}
	return ret;
}

Variant Script::_get_property_default_value(const StringName &p_property) {
	Variant ret;
	get_property_default_value(p_property, ret);
	return ret;
}

Variant Script::_get_rpc_config_bind() const {
	// A copy, so that the caller cannot change the script's own configuration.
	const Variant config = get_rpc_config();
	switch (config.get_type()) {
		case Variant::DICTIONARY:
			return Dictionary(config).duplicate(true);
		case Variant::ARRAY:
			return Array(config).duplicate(true);
		default:
			return config;
	}
}

void Script::_bind_methods() {
	ClassDB::bind_method(D_METHOD("can_instantiate"), &Script::can_instantiate);
	ClassDB::bind_method(D_METHOD("instance_has", "base_object"), &Script::_instance_has_bind);
	ClassDB::bind_method(D_METHOD("has_source_code"), &Script::has_source_code);
	ClassDB::bind_method(D_METHOD("get_source_code"), &Script::get_source_code);
	ClassDB::bind_method(D_METHOD("set_source_code", "source"), &Script::set_source_code);
	ClassDB::bind_method(D_METHOD("reload", "keep_state"), &Script::reload, false);
	ClassDB::bind_method(D_METHOD("get_base_script"), &Script::_get_base_script_bind);
	ClassDB::bind_method(D_METHOD("get_instance_base_type"), &Script::get_instance_base_type);
	ClassDB::bind_method(D_METHOD("get_global_name"), &Script::get_global_name);
	ClassDB::bind_method(D_METHOD("has_script_signal", "signal_name"), &Script::has_script_signal);
	ClassDB::bind_method(D_METHOD("get_script_property_list"), &Script::_get_script_property_list);
	ClassDB::bind_method(D_METHOD("get_script_method_list"), &Script::_get_script_method_list);
	ClassDB::bind_method(D_METHOD("get_script_signal_list"), &Script::_get_script_signal_list);
	ClassDB::bind_method(D_METHOD("get_script_constant_map"), &Script::_get_script_constant_map);
	ClassDB::bind_method(D_METHOD("get_property_default_value", "property"), &Script::_get_property_default_value);
	ClassDB::bind_method(D_METHOD("is_tool"), &Script::is_tool);
	ClassDB::bind_method(D_METHOD("is_abstract"), &Script::is_abstract);
	ClassDB::bind_method(D_METHOD("get_rpc_config"), &Script::_get_rpc_config_bind);

	ClassDB::add_property(get_class_static(), PropertyInfo(Variant::STRING, "source_code", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_NONE), "set_source_code", "get_source_code");
}
