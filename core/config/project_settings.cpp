#include "core/config/project_settings.h"

#include "core/object/callable_method_pointer.h"
#include "core/object/class_db.h"
#include "core/object/message_queue.h"
#include "core/os/os.h"
#include "core/templates/rb_set.h"
#include "core/variant/variant_glue.h"

ProjectSettings *ProjectSettings::singleton = nullptr;

ProjectSettings::ProjectSettings() {
	CRASH_COND_MSG(singleton != nullptr, "Instantiating a new ProjectSettings singleton is not supported.");
	singleton = this;
	_define_builtin_settings();
}

ProjectSettings::ProjectSettings(const String &p_path) {
	if (load_settings_file(p_path) == OK) {
		resource_path = p_path.get_base_dir();
		settings_loaded = true;
	}
}

ProjectSettings::~ProjectSettings() {
	if (singleton == this) {
		singleton = nullptr;
	}
}

// --- Writing and reading -------------------------------------------------------

bool ProjectSettings::_set(const StringName &p_name, const Variant &p_value) {
	MutexLock lock(mutex);

	if (p_value.get_type() == Variant::NIL) {
		props.erase(p_name);
		const String name = p_name;
		if (name.begins_with("autoload/")) {
			const StringName node_name = name.get_slicec('/', 1);
			if (autoloads.has(node_name)) {
				remove_autoload(node_name);
			}
		} else if (name.begins_with("global_group/")) {
			const StringName group_name = name.get_slicec('/', 1);
			if (global_groups.has(group_name)) {
				remove_global_group(group_name);
			}
		}
	} else {
		const SettingMap::Element *existing = props.find(p_name);
		if (existing && existing->value().value.hash_compare(p_value)) {
			return true;
		}

		const String name = p_name;
		if (name == "_custom_features") {
			// Tags only accumulate; each piece is trimmed so "a, b" gives "b".
			const Vector<String> pieces = String(p_value).split(",");
			for (int i = 0; i < pieces.size(); i++) {
				const String tag = pieces[i].strip_edges();
				if (!tag.is_empty()) {
					custom_features.insert(tag);
				}
			}
		} else {
			if (name.contains(".")) {
				const Vector<String> pieces = name.split(".");
				const StringName base = pieces[0];
				LocalVector<OverrideEntry> *list = setting_overrides.getptr(base);
				if (!list) {
					list = &setting_overrides.insert(base, LocalVector<OverrideEntry>())->value;
				}
				for (int i = 1; i < pieces.size(); i++) {
					const OverrideEntry entry = { StringName(pieces[i].strip_edges()), p_name };
					bool present = false;
					for (uint32_t j = 0; j < list->size(); j++) {
						if ((*list)[j].feature == entry.feature && (*list)[j].setting == entry.setting) {
							present = true;
							break;
						}
					}
					if (!present) {
						list->push_back(entry);
					}
				}
			}

			SettingMap::Element *e = props.find(p_name);
			if (e) {
				e->value().value = p_value;
			} else {
				SettingEntry entry;
				entry.order = next_order++;
				entry.value = p_value;
				props.insert(p_name, entry);
			}

			const bool prepend = name.begins_with("autoload_prepend/");
			if (prepend || name.begins_with("autoload/")) {
				AutoloadInfo autoload;
				autoload.name = name.get_slicec('/', 1);
				const String path = p_value;
				if (path.begins_with("*")) {
					autoload.is_global = true;
					autoload.path = path.substr(1).simplify_path();
				} else {
					autoload.path = path.simplify_path();
				}
				add_autoload(autoload, prepend);
			} else if (name.begins_with("global_group/")) {
				add_global_group(name.get_slicec('/', 1), p_value);
			}
		}
	}

	version.fetch_add(1, std::memory_order_acq_rel);
	_note_change(p_name);
	return true;
}

bool ProjectSettings::_get(const StringName &p_name, Variant &r_ret) const {
	MutexLock lock(mutex);
	const SettingMap::Element *e = props.find(p_name);
	if (!e) {
		return false;
	}
	r_ret = e->value().value;
	return true;
}

void ProjectSettings::set_setting(const String &p_setting, const Variant &p_value) {
	set(p_setting, p_value);
}

bool ProjectSettings::has_setting(const String &p_var) const {
	MutexLock lock(mutex);
	return props.has(p_var);
}

Variant ProjectSettings::get_setting(const String &p_setting, const Variant &p_default_value) const {
	if (has_setting(p_setting)) {
		return get(p_setting);
	}
	return p_default_value;
}

Variant ProjectSettings::get_setting_with_override(const StringName &p_name) const {
	MutexLock lock(mutex);

	const LocalVector<OverrideEntry> *overrides = setting_overrides.getptr(p_name);
	if (overrides) {
		for (uint32_t i = 0; i < overrides->size(); i++) {
			const OverrideEntry &o = (*overrides)[i];
			if (!OS::get_singleton()->has_feature(o.feature)) {
				continue;
			}
			const SettingMap::Element *e = props.find(o.setting);
			if (e) {
				return e->value().value;
			}
		}
	}

	const SettingMap::Element *e = props.find(p_name);
	if (!e) {
		WARN_PRINT(vformat("Property not found: '%s'.", String(p_name)));
		return Variant();
	}
	return e->value().value;
}

Variant ProjectSettings::get_setting_with_override_and_custom_features(const StringName &p_name, const Vector<String> &p_features) const {
	MutexLock lock(mutex);

	StringName name = p_name;
	const LocalVector<OverrideEntry> *overrides = setting_overrides.getptr(name);
	if (overrides && !p_features.is_empty()) {
		for (uint32_t i = 0; i < overrides->size(); i++) {
			const OverrideEntry &o = (*overrides)[i];
			if (p_features.has(String(o.feature).to_lower()) && props.has(o.setting)) {
				name = o.setting;
				break;
			}
		}
	}

	const SettingMap::Element *e = props.find(name);
	if (!e) {
		WARN_PRINT(String("Property not found: ") + String(name));
		return Variant();
	}
	return e->value().value;
}

Variant ProjectSettings::_get_setting_with_override_and_custom_features_bind(const StringName &p_name, const Vector<String> &p_features) const {
	return get_setting_with_override_and_custom_features(p_name, p_features);
}

void ProjectSettings::clear(const String &p_name) {
	ERR_FAIL_COND_MSG(!props.has(p_name), vformat("Request for nonexistent project setting: '%s'.", p_name));
	props.erase(p_name);
	// Cached readers must not keep answering with the erased value.
	version.fetch_add(1, std::memory_order_acq_rel);
}

bool ProjectSettings::has_custom_feature(const String &p_feature) const {
	return custom_features.has(p_feature);
}

// --- Record flags ----------------------------------------------------------------

// The flag family's shared lookup: the record of p_name, or null after the
// report of an unknown name (p_condition is the condition text with what the
// caller returns).
const ProjectSettings::SettingEntry *ProjectSettings::_entry_or_report(const String &p_name, const char *p_function, const char *p_condition) const {
	const SettingMap::Element *E = props.find(p_name);
	if (unlikely(!E)) {
		_err_print_error(p_function, __FILE__, __LINE__, p_condition, vformat("Request for nonexistent project setting: '%s'.", p_name));
		return nullptr;
	}
	return &E->value();
}

#define SETTING_OR_FAIL(m_name, m_retval)                                                                                                   \
	SettingEntry *E = const_cast<SettingEntry *>(_entry_or_report(m_name, FUNCTION_STR, "Condition \"!props.has(p_name)\" is true.")); \
	if (!E) {                                                                                                                               \
		return m_retval;                                                                                                                    \
	}

void ProjectSettings::set_order(const String &p_name, int32_t p_order) {
	SETTING_OR_FAIL(p_name, );
	E->order = p_order;
}

int32_t ProjectSettings::get_order(const String &p_name) const {
	const SettingEntry *E = _entry_or_report(p_name, FUNCTION_STR, "Condition \"!props.has(p_name)\" is true. Returning: -1");
	return E ? E->order : -1;
}

void ProjectSettings::set_builtin_order(const String &p_name) {
	SETTING_OR_FAIL(p_name, );
	if (E->order >= NO_BUILTIN_ORDER_BASE) {
		E->order = next_builtin_order++;
	}
}

bool ProjectSettings::is_builtin_setting(const String &p_name) const {
	// An unknown name is no built-in setting.
	const SettingEntry *E = _entry_or_report(p_name, FUNCTION_STR, "Condition \"!props.has(p_name)\" is true. Returning: false");
	return E && E->order < NO_BUILTIN_ORDER_BASE;
}

void ProjectSettings::set_initial_value(const String &p_name, const Variant &p_value) {
	SETTING_OR_FAIL(p_name, );
	E->initial_value = p_value.duplicate();
}

void ProjectSettings::set_as_basic(const String &p_name, bool p_basic) {
	SETTING_OR_FAIL(p_name, );
	E->basic = p_basic;
}

void ProjectSettings::set_as_internal(const String &p_name, bool p_internal) {
	SETTING_OR_FAIL(p_name, );
	E->internal = p_internal;
}

void ProjectSettings::set_restart_if_changed(const String &p_name, bool p_restart) {
	SETTING_OR_FAIL(p_name, );
	E->restart_if_changed = p_restart;
}

void ProjectSettings::set_ignore_value_in_docs(const String &p_name, bool p_ignore) {
	SETTING_OR_FAIL(p_name, );
	E->ignore_value_in_docs = p_ignore;
}

bool ProjectSettings::get_ignore_value_in_docs(const String &p_name) const {
	const SettingEntry *E = _entry_or_report(p_name, FUNCTION_STR, "Condition \"!props.has(p_name)\" is true. Returning: false");
	return E && E->ignore_value_in_docs;
}

#undef SETTING_OR_FAIL

// --- Change tracking -------------------------------------------------------------

void ProjectSettings::_note_change(const StringName &p_name) {
	changed_settings.insert(p_name);
	CallQueue *queue = MessageQueue::get_singleton();
	// A queue without pages yet cannot take the call: the name stays recorded
	// for the next batch.
	if (!queue || queue->get_reserved_bytes() == 0 || change_pending) {
		return;
	}
	change_pending = true;
	queue->push_callable(callable_mp(this, &ProjectSettings::_emit_changed));
}

void ProjectSettings::_emit_changed() {
	if (!change_pending) {
		return;
	}
	change_pending = false;
	emit_signal("settings_changed");
	changed_settings.clear();
}

PackedStringArray ProjectSettings::get_changed_settings() const {
	PackedStringArray names;
	for (const StringName &name : changed_settings) {
		names.push_back(name);
	}
	return names;
}

bool ProjectSettings::check_changed_settings_in_group(const String &p_setting_prefix) const {
	for (const StringName &name : changed_settings) {
		if (String(name).begins_with(p_setting_prefix)) {
			return true;
		}
	}
	return false;
}

void ProjectSettings::set_editor_override(const String &p_name, const Variant &p_value) {
	set_setting(EDITOR_SETTING_OVERRIDE_PREFIX + p_name, p_value);
}

bool ProjectSettings::has_editor_override(const String &p_name) const {
	return has_setting(EDITOR_SETTING_OVERRIDE_PREFIX + p_name);
}

Variant ProjectSettings::get_editor_override(const String &p_name) const {
	return get_setting(EDITOR_SETTING_OVERRIDE_PREFIX + p_name);
}

void ProjectSettings::_upgrade_settings(int p_from_version) {
	if (p_from_version <= 3) {
		// Input actions became dictionaries with a dead zone.
		for (SettingMap::Element *e = props.front(); e; e = e->next()) {
			Variant &value = e->value().value;
			if (String(e->key()).begins_with("input/") && value.get_type() == Variant::ARRAY) {
				const Array events = value;
				Dictionary action;
				action["deadzone"] = Variant(0.5);
				action["events"] = events;
				value = action;
				// Cached readers see the converted value.
				version.fetch_add(1, std::memory_order_acq_rel);
			}
		}
	} else if (p_from_version <= 6) {
		// Boot splash "fullsize" became a stretch mode.
		if (has_setting("application/boot_splash/fullsize")) {
			const bool fullsize = get_setting("application/boot_splash/fullsize");
			set_setting("application/boot_splash/stretch_mode", fullsize ? 1 : 0);
			set_setting("application/boot_splash/fullsize", Variant());
		}
	}
}

// --- Defining helpers ------------------------------------------------------------

Variant _GLOBAL_DEF(const String &p_var, const Variant &p_default, bool p_restart_if_changed, bool p_ignore_value_in_docs, bool p_basic, bool p_internal) {
	ProjectSettings *ps = ProjectSettings::get_singleton();
	if (!ps->has_setting(p_var)) {
		ps->set(p_var, p_default);
	}
	const Variant ret = ps->get_setting_with_override(p_var);

	ps->set_initial_value(p_var, p_default);
	ps->set_builtin_order(p_var);
	ps->set_as_basic(p_var, p_basic);
	ps->set_restart_if_changed(p_var, p_restart_if_changed);
	ps->set_ignore_value_in_docs(p_var, p_ignore_value_in_docs);
	ps->set_as_internal(p_var, p_internal);
	return ret;
}

Variant _GLOBAL_DEF(const PropertyInfo &p_info, const Variant &p_default, bool p_restart_if_changed, bool p_ignore_value_in_docs, bool p_basic, bool p_internal) {
	const Variant ret = _GLOBAL_DEF(p_info.name, p_default, p_restart_if_changed, p_ignore_value_in_docs, p_basic, p_internal);
	ProjectSettings::get_singleton()->set_custom_property_info(p_info);
	return ret;
}

// --- Property list and descriptions ------------------------------------------------

void ProjectSettings::_get_property_list(List<PropertyInfo> *p_list) const {
	MutexLock lock(mutex);

	RBSet<SettingSortEntry> sorted;
	HashMap<String, LocalVector<SettingSortEntry>> overrides_by_base;

	for (const SettingMap::Element *e = props.front(); e; e = e->next()) {
		const SettingEntry &v = e->value();
		SettingSortEntry entry;
		entry.name = e->key();
		entry.order = v.order;
		entry.type = v.value.get_type();

		uint32_t usage = PROPERTY_USAGE_STORAGE;
		if (v.internal) {
			usage |= PROPERTY_USAGE_INTERNAL;
		} else {
			bool hidden = false;
			for (uint32_t i = 0; i < hidden_prefixes.size(); i++) {
				if (entry.name.begins_with(hidden_prefixes[i])) {
					hidden = true;
					break;
				}
			}
			if (!hidden) {
				usage = PROPERTY_USAGE_DEFAULT;
			}
		}
		if (v.basic) {
			usage |= PROPERTY_USAGE_EDITOR_BASIC_SETTING;
		}
		if (v.restart_if_changed) {
			usage |= PROPERTY_USAGE_RESTART_IF_CHANGED;
		}
		entry.flags = usage;

		const int dot = entry.name.rfind_char('.');
		if (dot != -1) {
			const String base = entry.name.substr(0, dot);
			if (props.has(base)) {
				LocalVector<SettingSortEntry> *list = overrides_by_base.getptr(base);
				if (!list) {
					list = &overrides_by_base.insert(base, LocalVector<SettingSortEntry>())->value;
				}
				list->push_back(entry);
				continue;
			}
		}
		sorted.insert(entry);
	}

	for (const RBSet<SettingSortEntry>::Element *se = sorted.front(); se; se = se->next()) {
		const SettingSortEntry &entry = se->get();
		const PropertyInfo *info = custom_property_info.getptr(entry.name);
		if (info) {
			PropertyInfo pi = *info;
			pi.name = entry.name;
			pi.usage = entry.flags;
			p_list->push_back(pi);
		} else {
			p_list->push_back(PropertyInfo(entry.type, entry.name, PROPERTY_HINT_NONE, String(), entry.flags));
		}

		const LocalVector<SettingSortEntry> *list = overrides_by_base.getptr(entry.name);
		if (!list) {
			continue;
		}
		for (uint32_t i = 0; i < list->size(); i++) {
			const SettingSortEntry &o = (*list)[i];
			const PropertyInfo *own = custom_property_info.getptr(o.name);
			PropertyInfo pi;
			if (own) {
				pi = *own;
			} else if (info) {
				pi = *info;
				pi.name = o.name;
			} else {
				pi = PropertyInfo(o.type, o.name);
			}
			pi.usage = o.flags;
			p_list->push_back(pi);
		}
	}
}

void ProjectSettings::set_custom_property_info(const PropertyInfo &p_info) {
	const StringName prop_name = p_info.name;
	ERR_FAIL_COND(!props.has(prop_name));
	custom_property_info[prop_name] = p_info;
}

void ProjectSettings::_add_property_info_bind(const Dictionary &p_info) {
	ERR_FAIL_COND_MSG(!p_info.has("name"), "Property info is missing \"name\" field.");
	ERR_FAIL_COND_MSG(!p_info.has("type"), "Property info is missing \"type\" field.");
	if (p_info.has("usage")) {
		WARN_PRINT("\"usage\" is not supported in add_property_info().");
	}

	PropertyInfo pinfo;
	pinfo.name = p_info["name"];
	ERR_FAIL_COND(!props.has(pinfo.name));
	pinfo.type = Variant::Type(int64_t(p_info["type"]));
	ERR_FAIL_INDEX(pinfo.type, Variant::VARIANT_MAX);
	if (p_info.has("hint")) {
		pinfo.hint = PropertyHint(int64_t(p_info["hint"]));
	}
	if (p_info.has("hint_string")) {
		pinfo.hint_string = p_info["hint_string"];
	}
	set_custom_property_info(pinfo);
}

void ProjectSettings::add_hidden_prefix(const String &p_prefix) {
	for (uint32_t i = 0; i < hidden_prefixes.size(); i++) {
		ERR_FAIL_COND_MSG(hidden_prefixes[i] == p_prefix, vformat("Hidden prefix '%s' already exists.", p_prefix));
	}
	hidden_prefixes.push_back(p_prefix);
}

bool ProjectSettings::_property_can_revert(const StringName &p_name) const {
	if (!props.has(p_name)) {
		return false;
	}
	return !String(p_name).begins_with(EDITOR_SETTING_OVERRIDE_PREFIX);
}

bool ProjectSettings::_property_get_revert(const StringName &p_name, Variant &r_property) const {
	const SettingMap::Element *e = props.find(p_name);
	if (!e) {
		return false;
	}
	r_property = e->value().initial_value.duplicate();
	return true;
}

// --- Script interface ------------------------------------------------------------

Error ProjectSettings::_save_custom_bind(const String &p_file) {
	return save_custom(p_file);
}

bool ProjectSettings::_load_resource_pack_bind(const String &p_pack, bool p_replace_files, int64_t p_offset) {
	return mount_resource_pack(p_pack, p_replace_files, p_offset, false);
}

void ProjectSettings::_bind_methods() {
	ClassDB::bind_method(D_METHOD("has_setting", "name"), &ProjectSettings::has_setting);
	ClassDB::bind_method(D_METHOD("set_setting", "name", "value"), &ProjectSettings::set_setting);
	ClassDB::bind_method(D_METHOD("get_setting", "name", "default_value"), &ProjectSettings::get_setting, Variant());
	ClassDB::bind_method(D_METHOD("get_setting_with_override", "name"), &ProjectSettings::get_setting_with_override);
	ClassDB::bind_method(D_METHOD("get_global_class_list"), &ProjectSettings::get_global_class_list);
	ClassDB::bind_method(D_METHOD("get_setting_with_override_and_custom_features", "name", "features"), &ProjectSettings::_get_setting_with_override_and_custom_features_bind);
	ClassDB::bind_method(D_METHOD("set_order", "name", "position"), &ProjectSettings::set_order);
	ClassDB::bind_method(D_METHOD("get_order", "name"), &ProjectSettings::get_order);
	ClassDB::bind_method(D_METHOD("set_initial_value", "name", "value"), &ProjectSettings::set_initial_value);
	ClassDB::bind_method(D_METHOD("set_as_basic", "name", "basic"), &ProjectSettings::set_as_basic);
	ClassDB::bind_method(D_METHOD("set_as_internal", "name", "internal"), &ProjectSettings::set_as_internal);
	ClassDB::bind_method(D_METHOD("add_property_info", "hint"), &ProjectSettings::_add_property_info_bind);
	ClassDB::bind_method(D_METHOD("set_restart_if_changed", "name", "restart"), &ProjectSettings::set_restart_if_changed);
	ClassDB::bind_method(D_METHOD("clear", "name"), &ProjectSettings::clear);
	ClassDB::bind_method(D_METHOD("localize_path", "path"), &ProjectSettings::localize_path);
	ClassDB::bind_method(D_METHOD("globalize_path", "path"), &ProjectSettings::globalize_path);
	ClassDB::bind_method(D_METHOD("save"), &ProjectSettings::save);
	ClassDB::bind_method(D_METHOD("load_resource_pack", "pack", "replace_files", "offset"), &ProjectSettings::_load_resource_pack_bind, true, 0);
	ClassDB::bind_method(D_METHOD("save_custom", "file"), &ProjectSettings::_save_custom_bind);
	ClassDB::bind_method(D_METHOD("get_changed_settings"), &ProjectSettings::get_changed_settings);
	ClassDB::bind_method(D_METHOD("check_changed_settings_in_group", "setting_prefix"), &ProjectSettings::check_changed_settings_in_group);

	ClassDB::add_signal(get_class_static(), MethodInfo("settings_changed"));
}
