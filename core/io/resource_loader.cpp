#include "core/io/resource_loader.h"

#include "core/config/project_settings.h"
#include "core/error_reporting/error_macros.h"
#include "core/io/dir_access.h"
#include "core/io/file_access.h"
#include "core/io/resource_loader_internal.h"
#include "core/object/class_db.h"
#include "core/object/script_language.h"
#include "core/object/worker_thread_pool.h"
#include "core/string/print_string.h"
#include "core/string/translation_server.h"
#include "core/templates/rb_set.h"
#include "core/variant/variant_glue.h"
#include "core/variant/variant_parser.h"

#include <atomic>

using namespace resource_loader_internal;

Ref<ResourceFormatLoader> ResourceLoader::loaders[MAX_LOADERS];
int ResourceLoader::loader_count = 0;
ResourceLoadedCallback ResourceLoader::loaded_callback = nullptr;
bool ResourceLoader::create_missing_resources = false;
HashMap<String, Vector<String>> ResourceLoader::translation_remaps;
LocalVector<ObjectID> ResourceLoader::remapped_resources;

// --- ResourceFormatLoader ------------------------------------------------------

Ref<Resource> ResourceFormatLoader::load(const String &p_path, const String &p_original_path, Error *r_error, bool p_use_sub_threads, float *r_progress, CacheMode p_cache_mode) {
	Variant res;
	if (!_vxvirtual__load_call(p_path, p_original_path, p_use_sub_threads, int(p_cache_mode), res)) {
		return Ref<Resource>();
	}
	if (res.get_type() == Variant::INT) {
		if (r_error) {
			*r_error = Error(int64_t(res));
		}
		return Ref<Resource>();
	}
	if (r_error) {
		*r_error = OK;
	}
	return Ref<Resource>(Object::cast_to<Resource>(res.get_validated_object()));
}

bool ResourceFormatLoader::exists(const String &p_path) const {
	bool ret = false;
	if (_vxvirtual__exists_call(p_path, ret)) {
		return ret;
	}
	return FileAccess::exists(p_path);
}

void ResourceFormatLoader::get_recognized_extensions(List<String> *p_extensions) const {
	PackedStringArray exts;
	if (_vxvirtual__get_recognized_extensions_call(exts)) {
		for (int64_t i = 0; i < exts.size(); i++) {
			p_extensions->push_back(exts[i]);
		}
	}
}

void ResourceFormatLoader::get_recognized_extensions_for_type(const String &p_type, List<String> *p_extensions) const {
	if (p_type.is_empty() || handles_type(p_type)) {
		get_recognized_extensions(p_extensions);
	}
}

bool ResourceFormatLoader::recognize_path(const String &p_path, const String &p_for_type) const {
	bool ret = false;
	if (_vxvirtual__recognize_path_call(p_path, StringName(p_for_type), ret)) {
		return ret;
	}
	List<String> extensions;
	if (p_for_type.is_empty()) {
		get_recognized_extensions(&extensions);
	} else {
		get_recognized_extensions_for_type(p_for_type, &extensions);
	}
	for (const List<String>::Element *E = extensions.front(); E; E = E->next()) {
		const String &ext = E->get();
		const String suffix = ext.begins_with(".") ? ext : "." + ext;
		if (p_path.right(suffix.length()).nocasecmp_to(suffix) == 0) {
			return true;
		}
	}
	return false;
}

bool ResourceFormatLoader::handles_type(const String &p_type) const {
	bool ret = false;
	if (_vxvirtual__handles_type_call(StringName(p_type), ret)) {
		return ret;
	}
	return false;
}

void ResourceFormatLoader::get_classes_used(const String &p_path, HashSet<StringName> *r_classes) {
	PackedStringArray classes;
	if (_vxvirtual__get_classes_used_call(p_path, classes)) {
		for (int64_t i = 0; i < classes.size(); i++) {
			r_classes->insert(StringName(classes[i]));
		}
		return;
	}
	const String type = get_resource_type(p_path);
	if (!type.is_empty()) {
		r_classes->insert(StringName(type));
	}
}

String ResourceFormatLoader::get_resource_type(const String &p_path) const {
	String ret;
	if (_vxvirtual__get_resource_type_call(p_path, ret)) {
		return ret;
	}
	return String();
}

String ResourceFormatLoader::get_resource_script_class(const String &p_path) const {
	String ret;
	if (_vxvirtual__get_resource_script_class_call(p_path, ret)) {
		return ret;
	}
	return String();
}

bool ResourceFormatLoader::has_uid_support() const {
	return _vxvirtual__get_resource_uid_overridden();
}

ResourceUID::ID ResourceFormatLoader::get_resource_uid(const String &p_path) const {
	if (!has_uid_support()) {
		Ref<FileAccess> f = FileAccess::open(p_path + ".uid", FileAccess::READ);
		if (f.is_null()) {
			return ResourceUID::INVALID_ID;
		}
		return ResourceUID::text_to_id(f->get_line());
	}
	int64_t ret = ResourceUID::INVALID_ID;
	if (_vxvirtual__get_resource_uid_call(p_path, ret)) {
		return ret;
	}
	return ResourceUID::INVALID_ID;
}

void ResourceFormatLoader::get_dependencies(const String &p_path, List<String> *p_dependencies, bool p_add_types) {
	PackedStringArray deps;
	if (_vxvirtual__get_dependencies_call(p_path, p_add_types, deps)) {
		for (int64_t i = 0; i < deps.size(); i++) {
			p_dependencies->push_back(deps[i]);
		}
	}
}

Error ResourceFormatLoader::rename_dependencies(const String &p_path, const HashMap<String, String> &p_map) {
	Dictionary renames;
	for (const KeyValuePair<String, String> &E : p_map) {
		renames[E.key] = E.value;
	}
	int64_t ret = OK;
	if (_vxvirtual__rename_dependencies_call(p_path, renames, ret)) {
		return Error(ret);
	}
	return OK;
}

void ResourceFormatLoader::_bind_methods() {
	const StringName cls = get_class_static();
	ClassDB::bind_integer_constant(cls, "CacheMode", "CACHE_MODE_IGNORE", CACHE_MODE_IGNORE);
	ClassDB::bind_integer_constant(cls, "CacheMode", "CACHE_MODE_REUSE", CACHE_MODE_REUSE);
	ClassDB::bind_integer_constant(cls, "CacheMode", "CACHE_MODE_REPLACE", CACHE_MODE_REPLACE);
	ClassDB::bind_integer_constant(cls, "CacheMode", "CACHE_MODE_IGNORE_DEEP", CACHE_MODE_IGNORE_DEEP);
	ClassDB::bind_integer_constant(cls, "CacheMode", "CACHE_MODE_REPLACE_DEEP", CACHE_MODE_REPLACE_DEEP);

	VXVIRTUAL_BIND(_get_recognized_extensions);
	VXVIRTUAL_BIND(_recognize_path, "path", "type");
	VXVIRTUAL_BIND(_handles_type, "type");
	VXVIRTUAL_BIND(_get_resource_type, "path");
	VXVIRTUAL_BIND(_get_resource_script_class, "path");
	VXVIRTUAL_BIND(_get_resource_uid, "path");
	VXVIRTUAL_BIND(_get_dependencies, "path", "add_types");
	VXVIRTUAL_BIND(_rename_dependencies, "path", "renames");
	VXVIRTUAL_BIND(_exists, "path");
	VXVIRTUAL_BIND(_get_classes_used, "path");
	VXVIRTUAL_BIND(_load, "path", "original_path", "use_sub_threads", "cache_mode");
}

// --- Table -------------------------------------------------------------------

void ResourceLoader::add_resource_format_loader(Ref<ResourceFormatLoader> p_format_loader, bool p_at_front) {
	ERR_FAIL_COND(p_format_loader.is_null());
	ERR_FAIL_COND(loader_count >= MAX_LOADERS);
	if (p_at_front) {
		for (int i = loader_count; i > 0; i--) {
			loaders[i] = loaders[i - 1];
		}
		loaders[0] = p_format_loader;
	} else {
		loaders[loader_count] = p_format_loader;
	}
	loader_count++;
}

void ResourceLoader::remove_resource_format_loader(Ref<ResourceFormatLoader> p_format_loader) {
	ERR_FAIL_COND(p_format_loader.is_null());
	int i = 0;
	for (; i < loader_count; ++i) {
		if (loaders[i] == p_format_loader) {
			break;
		}
	}
	ERR_FAIL_COND(i >= loader_count);
	for (; i < loader_count - 1; ++i) {
		loaders[i] = loaders[i + 1];
	}
	loaders[loader_count - 1].unref();
	loader_count--;
}

Ref<ResourceFormatLoader> ResourceLoader::get_loader(int p_index) {
	ERR_FAIL_INDEX_V(p_index, loader_count, Ref<ResourceFormatLoader>());
	return loaders[p_index];
}

namespace {

String script_path_of(const Object *p_object) {
	ScriptInstance *si = p_object->get_script_instance();
	if (si == nullptr) {
		return String();
	}
	Ref<Script> script = si->get_script();
	return script.is_valid() ? script->get_path() : String();
}

} // namespace

Ref<ResourceFormatLoader> ResourceLoader::find_custom_loader(const String &p_script_path) {
	for (int i = 0; i < loader_count; ++i) {
		if (loaders[i]->get_script_instance() && script_path_of(loaders[i].ptr()) == p_script_path) {
			return loaders[i];
		}
	}
	return Ref<ResourceFormatLoader>();
}

bool ResourceLoader::_add_script_loader(const String &p_script_path) {
	Ref<Resource> res = load(p_script_path);
	ERR_FAIL_COND_V(res.is_null(), false);
	ERR_FAIL_COND_V(!res->is_class("Script"), false);

	Ref<Script> s = res;
	const StringName ibt = s->get_instance_base_type();
	const bool valid_type = ClassDB::is_parent_class(ibt, "ResourceFormatLoader");
	ERR_FAIL_COND_V_MSG(!valid_type, false, vformat("Failed to add a custom resource loader, script '%s' does not inherit 'ResourceFormatLoader'.", p_script_path));

	Object *obj = ClassDB::instantiate(ibt);
	ERR_FAIL_NULL_V_MSG(obj, false, vformat("Failed to add a custom resource loader, cannot instantiate '%s'.", String(ibt)));

	Ref<ResourceFormatLoader> crl = Object::cast_to<ResourceFormatLoader>(obj);
	crl->set_script(Variant(s.ptr()));
	add_resource_format_loader(crl);
	return true;
}

bool ResourceLoader::add_custom_resource_format_loader(const String &p_script_path) {
	if (find_custom_loader(p_script_path).is_valid()) {
		return false;
	}
	return _add_script_loader(p_script_path);
}

void ResourceLoader::register_script_loaders() {
	LocalVector<StringName> classes;
	ScriptRegistry::get_global_class_list(classes);
	for (uint32_t i = 0; i < classes.size(); i++) {
		const StringName &class_name = classes[i];
		if (ScriptRegistry::get_global_class_native_base(class_name) != StringName("ResourceFormatLoader")) {
			continue;
		}
		const String path = ScriptRegistry::get_global_class_path(class_name);
		if (find_custom_loader(path).is_null()) {
			_add_script_loader(path);
		}
	}
}

void ResourceLoader::unregister_script_loaders() {
	Vector<Ref<ResourceFormatLoader>> to_remove;
	for (int i = 0; i < loader_count; ++i) {
		if (loaders[i]->get_script_instance()) {
			to_remove.push_back(loaders[i]);
		}
	}
	for (int64_t i = 0; i < to_remove.size(); i++) {
		remove_resource_format_loader(to_remove[i]);
	}
}

// --- Loading -------------------------------------------------------------------

String ResourceLoader::to_local_path(const String &p_path) {
	const ResourceUID::ID uid = ResourceUID::text_to_id(p_path);
	if (uid != ResourceUID::INVALID_ID) {
		return ResourceUID::get_singleton()->get_id_path(uid);
	}
	if (p_path.is_relative_path()) {
		return ("res://" + p_path).simplify_path();
	}
	return localize_path(p_path);
}

Ref<Resource> ResourceLoader::load(const String &p_path, const String &p_type_hint, ResourceFormatLoader::CacheMode p_cache_mode, Error *r_error) {
	if (r_error) {
		*r_error = OK;
	}
	LoadThreading thread_mode = THREADING_CALLER;
	if (WorkerThreadPool::get_singleton() && WorkerThreadPool::get_singleton()->get_caller_task_id() != WorkerThreadPool::INVALID_TASK_ID) {
		// A pool task loads through a pool task of its own, so that the
		// waiting below goes through the pool.
		thread_mode = THREADING_ONE_TASK;
	}
	Ref<LoadToken> load_token = _load_start(p_path, p_type_hint, thread_mode, p_cache_mode);
	if (load_token.is_null()) {
		if (r_error) {
			*r_error = FAILED;
		}
		return Ref<Resource>();
	}
	TasksLock guard;
	return _load_complete_inner(*load_token.ptr(), r_error);
}

Ref<Resource> ResourceLoader::_load(const String &p_path, const String &p_original_path, const String &p_type_hint, ResourceFormatLoader::CacheMode p_cache_mode, Error *r_error, bool p_use_sub_threads, float *r_progress) {
	ThreadState &ts = thread_state();
	const String original_path = p_original_path.is_empty() ? p_path : p_original_path;
	ts.load_nesting++;
	if (!ts.nesting_paths.is_empty()) {
		TasksLock guard;
		const String &parent = ts.nesting_paths[ts.nesting_paths.size() - 1];
		HashMap<String, LoadTask *>::Iterator E = thread_load_tasks.find(parent);
		if (E && original_path != parent) {
			E->value->dependency_paths.insert(original_path);
		}
	}
	ts.nesting_paths.push_back(original_path);

	print_verbose(vformat("Loading resource: %s", p_path));

	bool found = false;
	Ref<Resource> res;
	for (int i = 0; i < loader_count; i++) {
		if (!loaders[i]->recognize_path(p_path, p_type_hint)) {
			continue;
		}
		found = true;
		res = loaders[i]->load(p_path, original_path, r_error, p_use_sub_threads, r_progress, p_cache_mode);
		if (res.is_valid()) {
			break;
		}
	}

	ts.nesting_paths.remove_at(ts.nesting_paths.size() - 1);
	ts.resource_overrides.erase(ts.load_nesting);
	ts.load_nesting--;

	if (res.is_valid()) {
		return res;
	}
	print_verbose(vformat("Failed loading resource: %s", p_path));
	ERR_FAIL_COND_V_MSG(found, Ref<Resource>(), vformat("Failed loading resource: %s.", p_path));
	if (r_error) {
		*r_error = ERR_FILE_UNRECOGNIZED;
	}
	ERR_FAIL_V_MSG(Ref<Resource>(), vformat("No loader found for resource: %s (expected type: %s)", p_path, p_type_hint.is_empty() ? String("unknown") : p_type_hint));
}

// --- Queries -------------------------------------------------------------------

bool ResourceLoader::exists(const String &p_path, const String &p_type_hint) {
	String local_path = to_local_path(p_path);
	if (ResourceCache::contains(local_path)) {
		return true;
	}
	local_path = _path_remap(local_path);
	for (int i = 0; i < loader_count; i++) {
		if (loaders[i]->recognize_path(local_path, p_type_hint) && loaders[i]->exists(local_path)) {
			return true;
		}
	}
	return false;
}

String ResourceLoader::get_resource_type(const String &p_path) {
	const String local_path = to_local_path(p_path);
	for (int i = 0; i < loader_count; i++) {
		const String result = loaders[i]->get_resource_type(local_path);
		if (!result.is_empty()) {
			return result;
		}
	}
	return String();
}

String ResourceLoader::get_resource_script_class(const String &p_path) {
	const String local_path = to_local_path(p_path);
	for (int i = 0; i < loader_count; i++) {
		const String result = loaders[i]->get_resource_script_class(local_path);
		if (!result.is_empty()) {
			return result;
		}
	}
	return String();
}

ResourceUID::ID ResourceLoader::get_resource_uid(const String &p_path) {
	const String local_path = to_local_path(p_path);
	return ResourceUID::get_singleton()->find_id_for_path(local_path);
}

void ResourceLoader::get_recognized_extensions_for_type(const String &p_type, List<String> *p_extensions) {
	for (int i = 0; i < loader_count; i++) {
		loaders[i]->get_recognized_extensions_for_type(p_type, p_extensions);
	}
}

void ResourceLoader::get_dependencies(const String &p_path, List<String> *p_dependencies, bool p_add_types) {
	const String local_path = _path_remap(to_local_path(p_path));
	for (int i = 0; i < loader_count; i++) {
		if (loaders[i]->recognize_path(local_path)) {
			loaders[i]->get_dependencies(local_path, p_dependencies, p_add_types);
		}
	}
}

Error ResourceLoader::rename_dependencies(const String &p_path, const HashMap<String, String> &p_map) {
	const String local_path = _path_remap(to_local_path(p_path));
	for (int i = 0; i < loader_count; i++) {
		if (loaders[i]->recognize_path(local_path)) {
			return loaders[i]->rename_dependencies(local_path, p_map);
		}
	}
	return OK;
}

void ResourceLoader::get_classes_used(const String &p_path, HashSet<StringName> *r_classes) {
	const String local_path = to_local_path(p_path);
	for (int i = 0; i < loader_count; i++) {
		if (loaders[i]->recognize_path(local_path)) {
			loaders[i]->get_classes_used(p_path, r_classes);
			return;
		}
	}
}

String ResourceLoader::get_import_group_path(const String &p_path) {
	const String local_path = _path_remap(to_local_path(p_path));
	for (int i = 0; i < loader_count; i++) {
		if (loaders[i]->recognize_path(local_path)) {
			return loaders[i]->get_import_group_path(p_path);
		}
	}
	return String();
}

bool ResourceLoader::is_import_current(const String &p_path) {
	const String local_path = _path_remap(to_local_path(p_path));
	for (int i = 0; i < loader_count; i++) {
		if (loaders[i]->recognize_path(local_path)) {
			return loaders[i]->is_import_current(p_path);
		}
	}
	return false;
}

bool ResourceLoader::is_import_source(const String &p_path) {
	const String local_path = _path_remap(to_local_path(p_path));
	for (int i = 0; i < loader_count; i++) {
		if (loaders[i]->recognize_path(local_path)) {
			return loaders[i]->is_import_source(p_path);
		}
	}
	return false;
}

bool ResourceLoader::needs_uid_file(const String &p_path) {
	const String local_path = to_local_path(p_path);
	if (FileAccess::exists(local_path + ".uid")) {
		return false;
	}
	for (int i = 0; i < loader_count; i++) {
		if (loaders[i]->recognize_path(local_path)) {
			return !loaders[i]->has_uid_support();
		}
	}
	return false;
}

Vector<String> ResourceLoader::list_directory(const String &p_directory) {
	RBSet<String> files_found;
	Ref<DirAccess> dir = DirAccess::open(p_directory);
	if (dir.is_null() || dir->list_dir_begin() != OK) {
		return Vector<String>();
	}
	for (String d = dir->get_next(); !d.is_empty(); d = dir->get_next()) {
		if (dir->current_is_dir()) {
			if (d != "." && d != "..") {
				files_found.insert(d + "/");
			}
			continue;
		}
		// Side files stand for the resource beside them.
		if (d.ends_with(".import") || d.ends_with(".remap") || d.ends_with(".uid")) {
			d = d.substr(0, d.rfind("."));
		}
		if (d.ends_with(".vxc")) {
			d = d.get_basename() + ".vx";
		}
		const String full = p_directory.path_join(d);
		for (int i = 0; i < loader_count; i++) {
			if (loaders[i]->recognize_path(full)) {
				files_found.insert(d);
				break;
			}
		}
	}
	Vector<String> ret;
	for (const RBSet<String>::Element *E = files_found.front(); E; E = E->next()) {
		ret.push_back(E->get());
	}
	return ret;
}

// --- Nested-load overrides ----------------------------------------------------------

int ResourceLoader::get_load_nesting() {
	return thread_state().load_nesting;
}

Ref<Resource> ResourceLoader::get_resource_override(const String &p_path) {
	ThreadState &ts = thread_state();
	HashMap<int, HashMap<String, Ref<Resource>>>::Iterator level = ts.resource_overrides.find(ts.load_nesting);
	if (!level) {
		return Ref<Resource>();
	}
	HashMap<String, Ref<Resource>>::Iterator E = level->value.find(p_path);
	return E ? E->value : Ref<Resource>();
}

Ref<Resource> ResourceLoader::ensure_resource_ref_override_for_outer_load(const String &p_path, const String &p_res_type) {
	ThreadState &ts = thread_state();
	ERR_FAIL_COND_V(ts.load_nesting == 0, Ref<Resource>());
	const String local_path = to_local_path(p_path);
	HashMap<String, Ref<Resource>> &overrides = ts.resource_overrides[ts.load_nesting - 1];
	HashMap<String, Ref<Resource>>::Iterator E = overrides.find(local_path);
	if (E) {
		return E->value;
	}
	Object *obj = ClassDB::instantiate(p_res_type);
	ERR_FAIL_NULL_V(obj, Ref<Resource>());
	Ref<Resource> res(Object::cast_to<Resource>(obj));
	if (res.is_null()) {
		memdelete(obj);
		ERR_FAIL_V(Ref<Resource>());
	}
	overrides[local_path] = res;
	return res;
}

// --- Remapping -----------------------------------------------------------------------

String ResourceLoader::_read_remap_file(const String &p_path, const String &p_fallback) {
	Error err = OK;
	Ref<FileAccess> f = FileAccess::open(p_path + ".remap", FileAccess::READ, &err);
	if (f.is_null()) {
		return p_fallback;
	}
	VariantParser::StreamString stream(f->get_as_utf8_string());
	f.unref();

	String assign;
	Variant value;
	VariantParser::Tag next_tag;
	int lines = 0;
	String error_text;
	while (true) {
		assign = String();
		next_tag.fields.clear();
		next_tag.name = String();
		err = VariantParser::parse_tag_or_assignment(&stream, lines, error_text, next_tag, assign, value, nullptr, true);
		if (err == ERR_FILE_EOF) {
			return p_fallback;
		}
		if (err != OK) {
			ERR_PRINT(vformat("Parse error: %s.remap:%d error: %s.", p_path, lines, error_text));
			return p_fallback;
		}
		if (assign == "path") {
			const String target = value;
			// The remap target must stay inside the project's resources.
			ERR_FAIL_COND_V_MSG(!is_project_path(target), p_fallback, vformat("Remap target of '%s' lies outside res://: '%s'.", p_path, target));
			return target;
		}
		if (!assign.is_empty() || next_tag.name != "remap") {
			return p_fallback;
		}
	}
}

String ResourceLoader::_path_remap(const String &p_path, bool *r_translation_remapped) {
	String new_path = p_path;

	HashMap<String, Vector<String>>::ConstIterator tr = translation_remaps.find(p_path);
	if (tr) {
		const String locale = TranslationServer::get_singleton() ? TranslationServer::get_singleton()->get_locale() : String();
		ERR_FAIL_COND_V_MSG(locale.length() < 2, p_path, vformat("Could not remap path '%s' for translation as configured locale '%s' is invalid.", p_path, locale));

		int best_score = 0;
		for (int64_t i = 0; i < tr->value.size(); i++) {
			const String &entry = tr->value[i];
			const int split = entry.rfind(":");
			if (split == -1) {
				continue;
			}
			const String l = entry.substr(split + 1).strip_edges();
			const int score = TranslationServer::get_singleton()->compare_locales(locale, l);
			if (score > 0 && score >= best_score) {
				new_path = entry.left(split);
				best_score = score;
				if (score == 10) {
					break;
				}
			}
		}
		if (r_translation_remapped) {
			*r_translation_remapped = true;
		}
		if (!FileAccess::exists(new_path + ".import") && !FileAccess::exists(new_path + ".remap") && !FileAccess::exists(new_path)) {
			WARN_PRINT(vformat("Translation remap '%s' does not exist. Falling back to '%s'.", new_path, p_path));
			new_path = p_path;
		}
	}

	new_path = ResourceUID::ensure_path(new_path);

	if (FileAccess::exists(new_path + ".remap")) {
		new_path = _read_remap_file(new_path, new_path);
	}
	return new_path;
}

void ResourceLoader::_fill_translation_remaps(const Dictionary &p_remaps) {
	for (const KeyValuePair<Variant, Variant> &E : p_remaps) {
		const Array langs = E.value;
		Vector<String> lang_remaps;
		lang_remaps.resize(langs.size());
		String *w = lang_remaps.ptrw();
		for (int64_t i = 0; i < langs.size(); i++) {
			w[i] = langs[i];
		}
		translation_remaps[String(E.key)] = lang_remaps;
	}
}

void ResourceLoader::read_translation_remaps() {
	ProjectSettings *settings = ProjectSettings::get_singleton();
	if (settings == nullptr || !settings->has_setting("internationalization/locale/translation_remaps")) {
		return;
	}
	_fill_translation_remaps(settings->get_setting_with_override("internationalization/locale/translation_remaps"));
}

void ResourceLoader::drop_translation_remaps() {
	translation_remaps.clear();
	ResourceCache::lock();
	remapped_resources.clear();
	ResourceCache::unlock();
}

void ResourceLoader::set_translation_remapped(Resource *p_resource, bool p_remapped) {
	ERR_FAIL_NULL(p_resource);
	const ObjectID id = p_resource->get_instance_id();
	ResourceCache::lock();
	const int64_t at = remapped_resources.find(id);
	if (p_remapped && at < 0) {
		remapped_resources.insert(0, id);
	} else if (!p_remapped && at >= 0) {
		remapped_resources.remove_at(uint32_t(at));
	}
	ResourceCache::unlock();
}

void ResourceLoader::reload_translated_resources() {
	List<Ref<Resource>> to_reload;
	ResourceCache::lock();
	for (uint32_t i = 0; i < remapped_resources.size(); i++) {
		Ref<Resource> r(Object::cast_to<Resource>(ObjectDB::get_instance(remapped_resources[i])));
		if (r.is_valid()) {
			to_reload.push_back(r);
		}
	}
	ResourceCache::unlock();
	// Reloading loads, which takes the cache lock itself.
	for (List<Ref<Resource>>::Element *E = to_reload.front(); E; E = E->next()) {
		E->get()->reload_from_path();
	}
}
