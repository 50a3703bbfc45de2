#include "core/io/resource_saver.h"

#include "core/error_reporting/error_macros.h"
#include "core/io/resource_loader.h"
#include "core/io/resource_loader_internal.h"
#include "core/object/class_db.h"
#include "core/object/script_language.h"
#include "core/variant/variant_glue.h"

Ref<ResourceFormatSaver> ResourceSaver::saver[MAX_SAVERS];
int ResourceSaver::saver_count = 0;
ResourceSavedNotifier ResourceSaver::save_callback = nullptr;
ResourceIdProvider ResourceSaver::save_get_id_for_path = nullptr;

// --- ResourceFormatSaver -------------------------------------------------------

Error ResourceFormatSaver::save(const Ref<Resource> &p_resource, const String &p_path, uint32_t p_flags) {
	int64_t res = ERR_METHOD_NOT_FOUND;
	_vxvirtual__save_call(p_resource, p_path, p_flags, res);
	return Error(res);
}

Error ResourceFormatSaver::set_uid(const String &p_path, ResourceUID::ID p_uid) {
	int64_t res = ERR_FILE_UNRECOGNIZED;
	_vxvirtual__set_uid_call(p_path, p_uid, res);
	return Error(res);
}

bool ResourceFormatSaver::recognize(const Ref<Resource> &p_resource) const {
	bool success = false;
	_vxvirtual__recognize_call(p_resource, success);
	return success;
}

void ResourceFormatSaver::get_recognized_extensions(const Ref<Resource> &p_resource, List<String> *p_extensions) const {
	PackedStringArray exts;
	if (_vxvirtual__get_recognized_extensions_call(p_resource, exts)) {
		for (int64_t i = 0; i < exts.size(); i++) {
			p_extensions->push_back(exts[i]);
		}
	}
}

bool ResourceFormatSaver::recognize_path(const Ref<Resource> &p_resource, const String &p_path) const {
	bool ret = false;
	if (_vxvirtual__recognize_path_call(p_resource, p_path, ret)) {
		return ret;
	}
	const String extension = p_path.get_extension();
	List<String> extensions;
	get_recognized_extensions(p_resource, &extensions);
	for (const List<String>::Element *E = extensions.front(); E; E = E->next()) {
		if (E->get().nocasecmp_to(extension) == 0) {
			return true;
		}
	}
	return false;
}

void ResourceFormatSaver::_bind_methods() {
	VXVIRTUAL_BIND(_save, "resource", "path", "flags");
	VXVIRTUAL_BIND(_set_uid, "path", "uid");
	VXVIRTUAL_BIND(_recognize, "resource");
	VXVIRTUAL_BIND(_get_recognized_extensions, "resource");
	VXVIRTUAL_BIND(_recognize_path, "resource", "path");
}

// --- ResourceSaver -------------------------------------------------------------

Error ResourceSaver::save(const Ref<Resource> &p_resource, const String &p_path, uint32_t p_flags) {
	ERR_FAIL_COND_V_MSG(p_resource.is_null(), ERR_INVALID_PARAMETER, vformat("Can't save empty resource to path '%s'.", p_path));
	const String path = p_path.is_empty() ? p_resource->get_path() : p_path;
	ERR_FAIL_COND_V_MSG(path.is_empty(), ERR_INVALID_PARAMETER, "Can't save resource to empty path. Provide non-empty path or a Resource with non-empty resource_path.");

	Error err = ERR_FILE_UNRECOGNIZED;
	for (int i = 0; i < saver_count; i++) {
		if (!saver[i]->recognize(p_resource) || !saver[i]->recognize_path(p_resource, path)) {
			continue;
		}
		const String old_path = p_resource->get_path();
		const String local_path = resource_loader_internal::localize_path(path);
		if (p_flags & FLAG_CHANGE_PATH) {
			p_resource->set_path(local_path);
		}
		err = saver[i]->save(p_resource, path, p_flags);
		if (p_flags & FLAG_CHANGE_PATH) {
			// The resource keeps its own path whether the saver succeeded or not.
			p_resource->set_path(old_path);
		}
		if (err == OK) {
			if (save_callback && path.begins_with("res://")) {
				save_callback(p_resource, path);
			}
			return OK;
		}
	}
	return err;
}

Error ResourceSaver::set_uid(const String &p_path, ResourceUID::ID p_uid) {
	ERR_FAIL_COND_V_MSG(p_path.is_empty(), ERR_INVALID_PARAMETER, "Can't update UID to empty path. Provide non-empty path.");
	Error err = ERR_FILE_UNRECOGNIZED;
	for (int i = 0; i < saver_count; i++) {
		err = saver[i]->set_uid(p_path, p_uid);
		if (err == OK) {
			break;
		}
	}
	return err;
}

void ResourceSaver::get_recognized_extensions(const Ref<Resource> &p_resource, List<String> *p_extensions) {
	ERR_FAIL_COND_MSG(p_resource.is_null(), "It's not a reference to a valid Resource object.");
	for (int i = 0; i < saver_count; i++) {
		saver[i]->get_recognized_extensions(p_resource, p_extensions);
	}
}

void ResourceSaver::add_resource_format_saver(Ref<ResourceFormatSaver> p_format_saver, bool p_at_front) {
	ERR_FAIL_COND_MSG(p_format_saver.is_null(), "It's not a reference to a valid ResourceFormatSaver object.");
	ERR_FAIL_COND(saver_count >= MAX_SAVERS);
	if (p_at_front) {
		for (int i = saver_count; i > 0; i--) {
			saver[i] = saver[i - 1];
		}
		saver[0] = p_format_saver;
	} else {
		saver[saver_count] = p_format_saver;
	}
	saver_count++;
}

void ResourceSaver::remove_resource_format_saver(Ref<ResourceFormatSaver> p_format_saver) {
	ERR_FAIL_COND_MSG(p_format_saver.is_null(), "It's not a reference to a valid ResourceFormatSaver object.");
	int i = 0;
	for (; i < saver_count; ++i) {
		if (saver[i] == p_format_saver) {
			break;
		}
	}
	ERR_FAIL_COND(i >= saver_count);
	for (; i < saver_count - 1; ++i) {
		saver[i] = saver[i + 1];
	}
	saver[saver_count - 1].unref();
	saver_count--;
}

Ref<ResourceFormatSaver> ResourceSaver::get_saver(int p_index) {
	ERR_FAIL_INDEX_V(p_index, saver_count, Ref<ResourceFormatSaver>());
	return saver[p_index];
}

Ref<ResourceFormatSaver> ResourceSaver::find_script_saver(const String &p_script_path) {
	for (int i = 0; i < saver_count; ++i) {
		ScriptInstance *si = saver[i]->get_script_instance();
		if (si && si->get_script().is_valid() && si->get_script()->get_path() == p_script_path) {
			return saver[i];
		}
	}
	return Ref<ResourceFormatSaver>();
}

bool ResourceSaver::_add_script_saver(const String &p_script_path) {
	Ref<Resource> res = ResourceLoader::load(p_script_path);
	ERR_FAIL_COND_V(res.is_null(), false);
	ERR_FAIL_COND_V(!res->is_class("Script"), false);

	Ref<Script> s = res;
	const StringName ibt = s->get_instance_base_type();
	const bool valid_type = ClassDB::is_parent_class(ibt, "ResourceFormatSaver");
	ERR_FAIL_COND_V_MSG(!valid_type, false, vformat("Failed to add a custom resource saver, script '%s' does not inherit 'ResourceFormatSaver'.", p_script_path));

	Object *obj = ClassDB::instantiate(ibt);
	ERR_FAIL_NULL_V_MSG(obj, false, vformat("Failed to add a custom resource saver, cannot instantiate '%s'.", String(ibt)));

	Ref<ResourceFormatSaver> crs = Object::cast_to<ResourceFormatSaver>(obj);
	crs->set_script(Variant(s.ptr()));
	add_resource_format_saver(crs);
	return true;
}

bool ResourceSaver::add_custom_resource_format_saver(const String &p_script_path) {
	if (find_script_saver(p_script_path).is_valid()) {
		return false;
	}
	return _add_script_saver(p_script_path);
}

void ResourceSaver::register_script_savers() {
	LocalVector<StringName> classes;
	ScriptRegistry::get_global_class_list(classes);
	for (uint32_t i = 0; i < classes.size(); i++) {
		if (ScriptRegistry::get_global_class_native_base(classes[i]) != StringName("ResourceFormatSaver")) {
			continue;
		}
		const String path = ScriptRegistry::get_global_class_path(classes[i]);
		if (find_script_saver(path).is_null()) {
			_add_script_saver(path);
		}
	}
}

void ResourceSaver::unregister_script_savers() {
	Vector<Ref<ResourceFormatSaver>> to_remove;
	for (int i = 0; i < saver_count; ++i) {
		if (saver[i]->get_script_instance()) {
			to_remove.push_back(saver[i]);
		}
	}
	for (int64_t i = 0; i < to_remove.size(); i++) {
		remove_resource_format_saver(to_remove[i]);
	}
}

ResourceUID::ID ResourceSaver::get_resource_id_for_path(const String &p_path, bool p_generate) {
	if (save_get_id_for_path) {
		return save_get_id_for_path(p_path, p_generate);
	}
	return ResourceUID::INVALID_ID;
}
