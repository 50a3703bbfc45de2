// DirAccess base: factories, opening, filtered and sorted listings, path
// mapping, recursive creation, copies, recursive erasure and temporary
// directories. The script bindings are in dir_access_bind.cpp.
#include "core/io/dir_access.h"

#include "core/error_reporting/error_macros.h"
#include "core/io/file_access.h"
#include "core/io/io_paths_internal.h"
#include "core/os/memory.h"
#include "core/os/os.h"
#include "core/os/time.h"
#include "core/variant/variant_glue.h"
#include "core/templates/list.h"
#include "core/templates/local_vector.h"

DirAccess::CreateFunc DirAccess::create_func[ACCESS_MAX] = {};
thread_local Error DirAccess::last_dir_open_error = OK;

// --- Factories and opening ----------------------------------------------------

Ref<DirAccess> DirAccess::create(AccessType p_access) {
	ERR_FAIL_INDEX_V(p_access, ACCESS_MAX, nullptr);
	if (!create_func[p_access]) {
		return nullptr;
	}
	Ref<DirAccess> da = create_func[p_access]();
	if (da.is_null()) {
		return nullptr;
	}
	da->_access_type = p_access;
	// A resource or user handle starts at its root.
	if (p_access == ACCESS_RESOURCES) {
		da->change_dir("res://");
	} else if (p_access == ACCESS_USERDATA) {
		da->change_dir("user://");
	}
	return da;
}

Ref<DirAccess> DirAccess::create_for_path(const String &p_path) {
	if (p_path.begins_with("res://")) {
		return create(ACCESS_RESOURCES);
	}
	if (p_path.begins_with("user://")) {
		return create(ACCESS_USERDATA);
	}
	return create(ACCESS_FILESYSTEM);
}

DirAccess::CreateFunc DirAccess::get_create_func(AccessType p_access) {
	if (int(p_access) < 0 || p_access >= ACCESS_MAX) {
		return nullptr;
	}
	return create_func[p_access];
}

Ref<DirAccess> DirAccess::open(const String &p_path, Error *r_error) {
	Ref<DirAccess> da = create_for_path(p_path);
	ERR_FAIL_COND_V_MSG(da.is_null(), nullptr, "Cannot create DirAccess for path '" + p_path + "'.");
	const Error err = da->change_dir(p_path);
	if (r_error) {
		*r_error = err;
	}
	if (err != OK) {
		return nullptr;
	}
	return da;
}

Ref<DirAccess> DirAccess::_open(const String &p_path) {
	Error err = OK;
	Ref<DirAccess> da = open(p_path, &err);
	last_dir_open_error = err;
	if (err != OK) {
		return nullptr;
	}
	return da;
}

// --- Paths ----------------------------------------------------------------------

String DirAccess::get_root_prefix() const {
	switch (_access_type) {
		case ACCESS_RESOURCES:
			return "res://";
		case ACCESS_USERDATA:
			return "user://";
		default:
			return "";
	}
}

String DirAccess::get_root_directory() const {
	switch (_access_type) {
		case ACCESS_RESOURCES: {
			String res_dir;
			io_internal::get_project_resource_dir(res_dir);
			return res_dir;
		}
		case ACCESS_USERDATA:
			return OS::get_singleton()->get_user_data_dir();
		default:
			return "";
	}
}

String DirAccess::fix_path(const String &p_path) const {
	switch (_access_type) {
		case ACCESS_RESOURCES: {
			String res_dir;
			if (io_internal::get_project_resource_dir(res_dir) && p_path.begins_with("res://")) {
				return io_internal::map_root_prefix(p_path, "res://", res_dir);
			}
			return p_path;
		}
		case ACCESS_USERDATA: {
			if (p_path.begins_with("user://")) {
				return io_internal::map_root_prefix(p_path, "user://", OS::get_singleton()->get_user_data_dir());
			}
			return p_path;
		}
		default:
			return p_path;
	}
}

String DirAccess::get_full_path(const String &p_path, AccessType p_access) {
	Ref<DirAccess> d = create(p_access);
	if (d.is_null()) {
		return p_path;
	}
	d->change_dir(p_path);
	return d->get_current_dir();
}

bool DirAccess::exists(const String &p_dir) {
	Ref<DirAccess> da = create_for_path(p_dir);
	return da.is_valid() && da->change_dir(p_dir) == OK;
}

// --- Listings -------------------------------------------------------------------

String DirAccess::get_next_filtered() {
	String next = get_next();
	while (!next.is_empty() && ((!include_navigational && (next == "." || next == "..")) || (!include_hidden && current_is_hidden()))) {
		next = get_next();
	}
	return next;
}

namespace {

PackedStringArray list_sorted(DirAccess *p_da, bool p_directories) {
	PackedStringArray list;
	p_da->list_dir_begin();
	String cur = p_da->get_next_filtered();
	while (!cur.is_empty()) {
		if (p_da->current_is_dir() == p_directories) {
			list.push_back(cur);
		}
		cur = p_da->get_next_filtered();
	}
	list.sort();
	return list;
}

} // namespace

PackedStringArray DirAccess::get_files() {
	return list_sorted(this, false);
}

PackedStringArray DirAccess::get_directories() {
	return list_sorted(this, true);
}

PackedStringArray DirAccess::get_files_at(const String &p_path) {
	Ref<DirAccess> da = open(p_path);
	ERR_FAIL_COND_V_MSG(da.is_null(), PackedStringArray(), vformat("Couldn't open directory at path \"%s\".", p_path));
	return da->get_files();
}

PackedStringArray DirAccess::get_directories_at(const String &p_path) {
	Ref<DirAccess> da = open(p_path);
	ERR_FAIL_COND_V_MSG(da.is_null(), PackedStringArray(), vformat("Couldn't open directory at path \"%s\".", p_path));
	return da->get_directories();
}

// --- Drives -----------------------------------------------------------------------

int DirAccess::get_current_drive() {
	const String path = get_current_dir().to_lower();
	for (int i = 0; i < get_drive_count(); i++) {
		const String d = get_drive(i).to_lower();
		if (path.begins_with(d)) {
			return i;
		}
	}
	return 0;
}

bool DirAccess::drives_are_shortcuts() {
	return false;
}

// --- Creation -----------------------------------------------------------------------

Error DirAccess::make_dir_recursive(const String &p_dir) {
	if (p_dir.is_empty()) {
		return OK;
	}

	String full_dir;
	if (p_dir.is_relative_path()) {
		full_dir = get_current_dir().path_join(p_dir);
	} else {
		full_dir = p_dir;
	}
	full_dir = full_dir.replace_char('\\', '/');

	String base;
	if (full_dir.begins_with("res://")) {
		base = "res://";
	} else if (full_dir.begins_with("user://")) {
		base = "user://";
	} else if (full_dir.begins_with("//") || full_dir.begins_with("\\\\")) {
		// A network share: //server/share/ is the base.
		int pos = full_dir.find("/", 2);
		ERR_FAIL_COND_V(pos < 0, ERR_INVALID_PARAMETER);
		pos = full_dir.find("/", pos + 1);
		ERR_FAIL_COND_V(pos < 0, ERR_INVALID_PARAMETER);
		base = full_dir.substr(0, pos + 1);
	} else if (full_dir.begins_with("/")) {
		base = "/";
	} else if (full_dir.contains(":/")) {
		base = full_dir.substr(0, full_dir.find(":/") + 2);
	} else {
		ERR_FAIL_V(ERR_INVALID_PARAMETER);
	}

	full_dir = full_dir.replace_first(base, "").simplify_path();
	const Vector<String> subdirs = full_dir.split("/");

	String curpath = base;
	for (int i = 0; i < subdirs.size(); i++) {
		curpath = curpath.path_join(subdirs[i]);
		const Error err = make_dir(curpath);
		if (err != OK && err != ERR_ALREADY_EXISTS) {
			ERR_FAIL_V_MSG(err, vformat("Could not create directory: '%s'.", curpath));
		}
	}
	return OK;
}

Error DirAccess::make_dir_absolute(const String &p_dir) {
	Ref<DirAccess> d = create_for_path(p_dir);
	ERR_FAIL_COND_V(d.is_null(), ERR_CANT_CREATE);
	return d->make_dir(p_dir);
}

Error DirAccess::make_dir_recursive_absolute(const String &p_dir) {
	Ref<DirAccess> d = create_for_path(p_dir);
	ERR_FAIL_COND_V(d.is_null(), ERR_CANT_CREATE);
	return d->make_dir_recursive(p_dir);
}

bool DirAccess::dir_exists_absolute(const String &p_dir) {
	Ref<DirAccess> d = create_for_path(p_dir);
	return d.is_valid() && d->dir_exists(p_dir);
}

Error DirAccess::remove_absolute(const String &p_path) {
	Ref<DirAccess> d = create_for_path(p_path);
	ERR_FAIL_COND_V(d.is_null(), ERR_CANT_CREATE);
	return d->remove(p_path);
}

namespace {

// "res://" and "user://" paths as host paths.
String globalize(const String &p_path) {
	if (p_path.begins_with("user://")) {
		return io_internal::map_root_prefix(p_path, "user://", OS::get_singleton()->get_user_data_dir());
	}
	String res_dir;
	if (p_path.begins_with("res://") && io_internal::get_project_resource_dir(res_dir)) {
		return io_internal::map_root_prefix(p_path, "res://", res_dir);
	}
	return p_path;
}

} // namespace

Error DirAccess::copy_absolute(const String &p_from, const String &p_to, int p_chmod_flags) {
	Ref<DirAccess> d = create(ACCESS_FILESYSTEM);
	ERR_FAIL_COND_V(d.is_null(), ERR_CANT_CREATE);
	return d->copy(globalize(p_from), globalize(p_to), p_chmod_flags);
}

Error DirAccess::rename_absolute(const String &p_from, const String &p_to) {
	Ref<DirAccess> d = create(ACCESS_FILESYSTEM);
	ERR_FAIL_COND_V(d.is_null(), ERR_CANT_CREATE);
	return d->rename(globalize(p_from), globalize(p_to));
}

// --- Copies -------------------------------------------------------------------------

Error DirAccess::copy(const String &p_from, const String &p_to, int p_chmod_flags) {
	ERR_FAIL_COND_V_MSG(p_from == p_to, ERR_INVALID_PARAMETER, "Source and destination path are equal.");

	Error err = OK;
	{
		Ref<FileAccess> fsrc = FileAccess::open(p_from, FileAccess::READ, &err);
		ERR_FAIL_COND_V_MSG(err != OK, err, vformat("Failed to open '%s'.", p_from));

		Ref<FileAccess> fdst = FileAccess::open(p_to, FileAccess::WRITE, &err);
		ERR_FAIL_COND_V_MSG(err != OK, err, vformat("Failed to open '%s'.", p_to));

		const uint64_t size = fsrc->get_length();
		const uint64_t buffer_size = MIN(size, uint64_t(65536));
		LocalVector<uint8_t> buffer;
		buffer.resize(uint32_t(buffer_size));
		uint64_t remaining = size;
		while (remaining > 0) {
			if (fsrc->get_error() != OK) {
				err = fsrc->get_error();
				break;
			}
			if (fdst->get_error() != OK) {
				err = fdst->get_error();
				break;
			}
			const uint64_t bytes_read = fsrc->get_buffer(buffer.ptr(), MIN(buffer_size, remaining));
			if (bytes_read == 0) {
				err = FAILED;
				break;
			}
			// A failed write must not be reported as a finished copy.
			if (!fdst->store_buffer(buffer.ptr(), bytes_read)) {
				err = ERR_FILE_CANT_WRITE;
				break;
			}
			remaining -= bytes_read;
		}
		if (err == OK) {
			fdst->flush();
			if (fdst->get_error() != OK && fdst->get_error() != ERR_FILE_EOF) {
				err = fdst->get_error();
			}
		}
		fdst->close();
		fsrc->close();
	}

	if (err == OK && p_chmod_flags != -1) {
		err = FileAccess::set_unix_permissions(p_to, uint32_t(p_chmod_flags));
		// Permissions are unavailable on some file systems: not an error.
		if (err == ERR_UNAVAILABLE) {
			err = OK;
		}
	}
	return err;
}

Error DirAccess::_copy_dir(Ref<DirAccess> &p_target_da, const String &p_to, int p_chmod_flags, bool p_copy_links) {
	List<String> dirs;

	list_dir_begin();
	String n = get_next();
	while (!n.is_empty()) {
		if (n != "." && n != "..") {
			if (p_copy_links && is_link(get_current_dir().path_join(n))) {
				const Error err = p_target_da->create_link(read_link(get_current_dir().path_join(n)), p_to + n);
				if (err != OK) {
					ERR_PRINT(vformat("Failed to copy symlink \"%s\".", n));
				}
			} else if (current_is_dir()) {
				dirs.push_back(n);
			} else {
				const String &rel_path = n;
				if (!n.is_relative_path()) {
					list_dir_end();
					ERR_FAIL_V_MSG(ERR_BUG, vformat("BUG: \"%s\" is not a relative path.", n));
				}
				const Error err = copy(get_current_dir().path_join(n), p_to + rel_path, p_chmod_flags);
				if (err) {
					list_dir_end();
					ERR_FAIL_V_MSG(err, vformat("Failed to copy file \"%s\".", rel_path));
				}
			}
		}
		n = get_next();
	}
	list_dir_end();

	for (const List<String>::Element *D = dirs.front(); D; D = D->next()) {
		const String &rel_path = D->get();
		const String target_dir = p_to + rel_path;
		if (!p_target_da->dir_exists(target_dir)) {
			const Error err = p_target_da->make_dir(target_dir);
			ERR_FAIL_COND_V_MSG(err != OK, err, vformat("Cannot create directory '%s'.", target_dir));
		}
		Error err = change_dir(rel_path);
		ERR_FAIL_COND_V_MSG(err != OK, err, vformat("Cannot change current directory to '%s'.", rel_path));

		err = _copy_dir(p_target_da, p_to + rel_path + "/", p_chmod_flags, p_copy_links);
		if (err) {
			change_dir("..");
			ERR_FAIL_V_MSG(err, "Failed to copy recursively.");
		}
		err = change_dir("..");
		ERR_FAIL_COND_V_MSG(err != OK, err, "Failed to go back.");
	}
	return OK;
}

Error DirAccess::copy_dir(const String &p_from, String p_to, int p_chmod_flags, bool p_copy_links) {
	ERR_FAIL_COND_V_MSG(!dir_exists(p_from), ERR_FILE_NOT_FOUND, "Source directory doesn't exist.");

	Ref<DirAccess> target_da = create_for_path(p_to);
	ERR_FAIL_COND_V_MSG(target_da.is_null(), ERR_CANT_CREATE, "Cannot create DirAccess for path '" + p_to + "'.");

	if (!target_da->dir_exists(p_to)) {
		const Error err = target_da->make_dir_recursive(p_to);
		ERR_FAIL_COND_V_MSG(err != OK, err, "Cannot create directory '" + p_to + "'.");
	}
	if (!p_to.ends_with("/")) {
		p_to = p_to + "/";
	}

	const String prev_dir = get_current_dir();
	change_dir(p_from);
	const Error err = _copy_dir(target_da, p_to, p_chmod_flags, p_copy_links);
	change_dir(prev_dir);
	return err;
}

// --- Erasure ------------------------------------------------------------------------

Error DirAccess::erase_contents_recursive() {
	List<String> dirs;
	List<String> files;

	list_dir_begin();
	String n = get_next();
	while (!n.is_empty()) {
		if (n != "." && n != "..") {
			// A link to a directory is removed as a link, not followed.
			if (current_is_dir() && !is_link(n)) {
				dirs.push_back(n);
			} else {
				files.push_back(n);
			}
		}
		n = get_next();
	}
	list_dir_end();

	for (const List<String>::Element *D = dirs.front(); D; D = D->next()) {
		const String &E = D->get();
		Error err = change_dir(E);
		if (err != OK) {
			return err;
		}
		err = erase_contents_recursive();
		if (err != OK) {
			change_dir("..");
			return err;
		}
		err = change_dir("..");
		if (err != OK) {
			return err;
		}
		err = remove(get_current_dir().path_join(E));
		if (err != OK) {
			return err;
		}
	}
	for (const List<String>::Element *F = files.front(); F; F = F->next()) {
		const String &E = F->get();
		const Error err = remove(get_current_dir().path_join(E));
		if (err != OK) {
			return err;
		}
	}
	return OK;
}

// --- Temporary directories ------------------------------------------------------------

Ref<DirAccess> DirAccess::create_temp(const String &p_prefix, bool p_keep, Error *r_error) {
	ERR_FAIL_NULL_V(r_error, nullptr);
	const String ERROR_COMMON_PREFIX = "Error while creating temporary directory";

	if (!p_prefix.is_empty() && !p_prefix.is_valid_filename()) {
		*r_error = ERR_FILE_BAD_PATH;
		ERR_FAIL_V_MSG(Ref<DirAccess>(), vformat("%s: \"%s\" is not a valid prefix.", ERROR_COMMON_PREFIX, p_prefix));
	}

	Ref<DirAccess> dir_access = open(OS::get_singleton()->get_temp_dir(), r_error);
	if (dir_access.is_null()) {
		return nullptr;
	}

	const String stamp = Time::get_singleton()->get_datetime_string_from_system().replace("-", "").replace("T", "").replace(":", "") + itos(int64_t(Time::get_singleton()->get_ticks_usec()));
	for (uint32_t i = 0;; i++) {
		String name = stamp;
		if (i > 0) {
			name += itos(i);
		}
		if (!p_prefix.is_empty()) {
			name = p_prefix + "-" + name;
		}
		if (!name.is_valid_filename()) {
			*r_error = ERR_FILE_BAD_PATH;
			return nullptr;
		}
		if (dir_access->dir_exists(name) || dir_access->file_exists(name) || dir_access->is_link(name)) {
			continue;
		}
		// make_dir refuses an existing name, so the directory is ours.
		Error err = dir_access->make_dir(name);
		if (err != OK) {
			*r_error = err;
			ERR_FAIL_V_MSG(Ref<DirAccess>(), vformat("%s: \"%s\" couldn't create directory \"%s\".", ERROR_COMMON_PREFIX, name, dir_access->get_current_dir().path_join(name)));
		}
		err = dir_access->change_dir(name);
		if (err != OK) {
			*r_error = err;
			return nullptr;
		}
		dir_access->_is_temp = true;
		dir_access->_temp_keep = p_keep;
		dir_access->_temp_path = dir_access->get_current_dir();
		*r_error = OK;
		return dir_access;
	}
}

Ref<DirAccess> DirAccess::_create_temp(const String &p_prefix, bool p_keep) {
	return create_temp(p_prefix, p_keep, &last_dir_open_error);
}

void DirAccess::_clean_temp() {
	if (!_is_temp || _temp_keep) {
		return;
	}
	if (!exists(_temp_path)) {
		return;
	}
	{
		Ref<DirAccess> da = open(_temp_path);
		if (da.is_null() || da->erase_contents_recursive() != OK) {
			return;
		}
	}
	remove_absolute(_temp_path);
}

DirAccess::~DirAccess() {
	_clean_temp();
}
