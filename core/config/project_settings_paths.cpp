// Resource paths, autoloads, global groups, the caches inside the project
// data folder and data pack mounting.

#include "core/config/project_settings.h"

#include "core/io/config_file.h"
#include "core/io/dir_access.h"
#include "core/io/file_access_pack.h"
#include "core/io/resource_uid.h"
#include "core/object/script_language.h"
#include "core/os/os.h"
#include "core/variant/variant_glue.h"

namespace {

// "://" preceded by at least one ASCII letter or digit and nothing else.
bool has_scheme(const String &p_path) {
	const int sep = p_path.find("://");
	if (sep <= 0) {
		return false;
	}
	for (int i = 0; i < sep; i++) {
		const char32_t c = p_path[i];
		if (!is_digit(c) && !((c | 0x20) >= 'a' && (c | 0x20) <= 'z')) {
			return false;
		}
	}
	return true;
}

// p_path with its leading p_prefix replaced by p_with (only the leading one).
String replace_leading(const String &p_path, const String &p_prefix, const String &p_with) {
	return p_with + p_path.substr(p_prefix.length());
}

} // namespace

// --- Paths ------------------------------------------------------------------------

String ProjectSettings::localize_path(const String &p_path) const {
	const String path = p_path.simplify_path();
	if (resource_path.is_empty()) {
		return path;
	}
	if (path.is_absolute_path() && !path.begins_with(resource_path)) {
		return path;
	}
	if (has_scheme(path)) {
		return path;
	}

	Ref<DirAccess> dir = DirAccess::create(DirAccess::ACCESS_FILESYSTEM);
	if (dir.is_valid() && dir->change_dir(path) == OK) {
		String current = dir->get_current_dir().replace("\\", "/");
		// Both end in exactly one "/", so a sibling folder whose name only
		// starts with the root's name stays outside "res://".
		current = current.path_join("");
		const String root = resource_path.path_join("");
		if (!current.begins_with(root)) {
			return path;
		}
		return current.replace_first(root, "res://");
	}

	const int sep = path.rfind_char('/');
	if (sep == -1) {
		return "res://" + path;
	}
	const String parent = localize_path(path.substr(0, sep));
	if (parent.is_empty()) {
		return String();
	}
	const int rest_from = parent.ends_with("/") ? sep + 1 : sep;
	return parent + path.substr(rest_from);
}

String ProjectSettings::globalize_path(const String &p_path) const {
	// Only the leading scheme is replaced: a "res:/" further along the path
	// is part of a file name.
	if (p_path.begins_with("res://") || p_path.begins_with("uid://")) {
		const String path = p_path.begins_with("uid://") ? ResourceUID::uid_to_path(p_path) : p_path;
		if (!path.begins_with("res://")) {
			return path;
		}
		if (!resource_path.is_empty()) {
			return replace_leading(path, "res:/", resource_path);
		}
		return replace_leading(path, "res://", "");
	}
	if (p_path.begins_with("user://")) {
		const String data_dir = OS::get_singleton()->get_user_data_dir();
		if (!data_dir.is_empty()) {
			return replace_leading(p_path, "user:/", data_dir);
		}
		return replace_leading(p_path, "user://", "");
	}
	return p_path;
}

String ProjectSettings::get_data_folder_path() const {
	return "res://" + data_folder_name;
}

String ProjectSettings::get_imported_folder_path() const {
	return get_data_folder_path().path_join("imported");
}

String ProjectSettings::get_global_class_cache_path() const {
	return get_data_folder_path().path_join("global_script_class_cache.cfg");
}

String ProjectSettings::get_scene_groups_cache_path() const {
	return get_data_folder_path().path_join("scene_groups_cache.cfg");
}

// --- Autoloads and global groups ----------------------------------------------------

void ProjectSettings::add_autoload(const AutoloadInfo &p_autoload, bool p_front_insert) {
	ERR_FAIL_COND_MSG(p_autoload.name == StringName(), "Trying to add autoload with no name.");
	if (p_front_insert) {
		autoloads.erase(p_autoload.name);
		autoloads.insert(p_autoload.name, p_autoload, true);
	} else {
		autoloads[p_autoload.name] = p_autoload;
	}
}

void ProjectSettings::remove_autoload(const StringName &p_autoload) {
	ERR_FAIL_COND_MSG(!autoloads.has(p_autoload), "Trying to remove non-existent autoload.");
	autoloads.erase(p_autoload);
}

ProjectSettings::AutoloadInfo ProjectSettings::get_autoload(const StringName &p_name) const {
	const AutoloadInfo *info = autoloads.getptr(p_name);
	ERR_FAIL_NULL_V_MSG(info, AutoloadInfo(), "Trying to get non-existent autoload.");
	return *info;
}

void ProjectSettings::resolve_autoload_paths() {
	for (KeyValuePair<StringName, AutoloadInfo> &kv : autoloads) {
		kv.value.path = ResourceUID::ensure_path(kv.value.path);
	}
}

void ProjectSettings::add_global_group(const StringName &p_name, const String &p_description) {
	ERR_FAIL_COND_MSG(p_name == StringName(), "Trying to add global group with no name.");
	global_groups[p_name] = p_description;
}

void ProjectSettings::remove_global_group(const StringName &p_name) {
	ERR_FAIL_COND_MSG(!global_groups.has(p_name), "Trying to remove non-existent global group.");
	global_groups.erase(p_name);
}

// --- Global class cache -------------------------------------------------------------

Array ProjectSettings::get_global_class_list() {
	if (!global_class_list_loaded) {
		Ref<ConfigFile> cache;
		cache.instantiate();
		if (cache->load(get_global_class_cache_path()) != OK) {
			ERR_PRINT("Could not load global script cache.");
		} else {
			global_class_list = cache->get_value("", "list", Array());
		}
		global_class_list_loaded = true;
	}

	Array result;
	result.set_typed(Variant::DICTIONARY, StringName(), Variant());
	if (global_class_list.is_same_typed(result)) {
		return global_class_list;
	}
	result.assign(global_class_list);
	return result;
}

void ProjectSettings::save_global_class_list(const Array &p_classes) {
	Ref<ConfigFile> cache;
	cache.instantiate();
	cache->set_value("", "list", p_classes);
	const Error err = cache->save(get_global_class_cache_path());
	ERR_FAIL_COND_MSG(err != OK, vformat("Could not save global script cache to '%s'.", get_global_class_cache_path()));
	global_class_list = p_classes;
}

void ProjectSettings::reload_global_classes() {
	global_class_list_loaded = false;
	ScriptRegistry::add_global_classes_from_list(get_global_class_list());
}

// --- Scene groups cache -------------------------------------------------------------

void ProjectSettings::set_scene_groups(const StringName &p_path, const HashSet<StringName> &p_cache) {
	scene_groups_cache[p_path] = p_cache;
}

void ProjectSettings::remove_scene_groups(const StringName &p_path) {
	scene_groups_cache.erase(p_path);
}

void ProjectSettings::save_scene_groups_cache() {
	Ref<ConfigFile> cache;
	cache.instantiate();
	for (const KeyValuePair<StringName, HashSet<StringName>> &kv : scene_groups_cache) {
		if (kv.value.is_empty()) {
			continue;
		}
		Array groups;
		for (const StringName &group : kv.value) {
			groups.push_back(group);
		}
		cache->set_value(kv.key, "groups", groups);
	}
	const Error err = cache->save(get_scene_groups_cache_path());
	ERR_FAIL_COND_MSG(err != OK, vformat("Could not save scene groups cache to '%s'.", get_scene_groups_cache_path()));
}

void ProjectSettings::read_scene_groups_cache() {
	Ref<ConfigFile> cache;
	cache.instantiate();
	if (cache->load(get_scene_groups_cache_path()) != OK) {
		// A game's pack need not hold the file.
		return;
	}
	const PackedStringArray scenes = cache->get_sections();
	for (int i = 0; i < scenes.size(); i++) {
		const Array groups = cache->get_value(scenes[i], "groups", Array());
		HashSet<StringName> set;
		for (int j = 0; j < groups.size(); j++) {
			set.insert(groups[j]);
		}
		set_scene_groups(scenes[i], set);
	}
}

// --- Data packs ---------------------------------------------------------------------

bool ProjectSettings::mount_resource_pack(const String &p_pack, bool p_replace_files, int64_t p_offset, bool p_main_pack) {
	PackedData *packs = PackedData::get_singleton();
	if (!packs || packs->is_disabled()) {
		return false;
	}
	if (p_pack == "res://") {
		return false;
	}

	if (!p_main_pack && !pack_mounted && !OS::get_singleton()->get_resource_dir().is_empty()) {
		// Keep the project's plain files reachable under the pack.
		packs->register_source(memnew(PackedSourceDirectory));
		packs->mount_pack("res://", false, 0);
		DirAccess::make_default<DirAccessPack>(DirAccess::ACCESS_RESOURCES);
		pack_mounted = true;
	}

	if (packs->mount_pack(p_pack, p_replace_files, uint64_t(p_offset)) != OK) {
		return false;
	}

	if (settings_loaded) {
		reload_global_classes();
		if (ResourceUID::get_singleton()) {
			ResourceUID::get_singleton()->load_from_cache(false);
		}
	}

	if (!pack_mounted) {
		DirAccess::make_default<DirAccessPack>(DirAccess::ACCESS_RESOURCES);
		pack_mounted = true;
	}
	return true;
}
