// Stands in for platform/windows: POSIX file and directory classes.
#include "tests/support/file_access_posix.h"

#include "core/error_reporting/error_macros.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

Error errno_to_error(int p_errno) {
	switch (p_errno) {
		case ENOENT:
			return ERR_FILE_NOT_FOUND;
		case EACCES:
		case EPERM:
			return ERR_FILE_NO_PERMISSION;
		case EEXIST:
			return ERR_ALREADY_EXISTS;
		default:
			return ERR_FILE_CANT_OPEN;
	}
}

CharString host(const String &p_path) {
	return p_path.utf8();
}

} // namespace

// --- FileAccessPosix --------------------------------------------------------------

void FileAccessPosix::_close() {
	if (!f) {
		return;
	}
	// Data the system could not write is reported, not lost in silence.
	if (fclose(f) != 0) {
		last_error = ERR_FILE_CANT_WRITE;
		ERR_PRINT("Closing '" + path + "' failed: data may not have been written.");
	}
	f = nullptr;
}

Error FileAccessPosix::open_internal(const String &p_path, int p_mode_flags) {
	_close();
	path_src = p_path;
	path = fix_path(p_path);
	flags = p_mode_flags;

	const char *mode;
	switch (p_mode_flags) {
		case READ:
			mode = "rb";
			break;
		case WRITE:
			mode = "wb";
			break;
		case READ_WRITE:
			mode = "rb+";
			break;
		case WRITE_READ:
			mode = "wb+";
			break;
		default:
			return ERR_INVALID_PARAMETER;
	}

	f = fopen(host(path).get_data(), mode);
	if (!f) {
		last_error = errno_to_error(errno);
		return last_error;
	}
	struct stat st;
	if (fstat(fileno(f), &st) == 0 && S_ISDIR(st.st_mode)) {
		_close();
		return ERR_FILE_CANT_OPEN;
	}
	last_error = OK;
	return OK;
}

void FileAccessPosix::seek(uint64_t p_position) {
	ERR_FAIL_NULL_MSG(f, "File must be opened before use.");
	last_error = OK;
	if (fseeko(f, off_t(p_position), SEEK_SET) != 0) {
		last_error = ERR_FILE_CANT_READ;
	}
}

void FileAccessPosix::seek_end(int64_t p_position) {
	ERR_FAIL_NULL_MSG(f, "File must be opened before use.");
	last_error = OK;
	if (fseeko(f, off_t(p_position), SEEK_END) != 0) {
		last_error = ERR_FILE_CANT_READ;
	}
}

uint64_t FileAccessPosix::get_position() const {
	ERR_FAIL_NULL_V_MSG(f, 0, "File must be opened before use.");
	const off_t pos = ftello(f);
	return pos < 0 ? 0 : uint64_t(pos);
}

uint64_t FileAccessPosix::get_length() const {
	ERR_FAIL_NULL_V_MSG(f, 0, "File must be opened before use.");
	struct stat st;
	if (fstat(fileno(f), &st) != 0) {
		return 0;
	}
	// Buffered writes count too.
	const off_t pos = ftello(f);
	return MAX(uint64_t(st.st_size), pos < 0 ? 0 : uint64_t(pos));
}

bool FileAccessPosix::eof_reached() const {
	return last_error == ERR_FILE_EOF;
}

uint64_t FileAccessPosix::get_buffer(uint8_t *p_dst, uint64_t p_length) const {
	ERR_FAIL_NULL_V_MSG(f, 0, "File must be opened before use.");
	ERR_FAIL_COND_V(!p_dst && p_length > 0, 0);
	if (p_length == 0) {
		return 0;
	}
	const size_t read = fread(p_dst, 1, size_t(p_length), f);
	if (read < p_length) {
		last_error = ferror(f) ? ERR_FILE_CANT_READ : ERR_FILE_EOF;
		clearerr(f);
	}
	return read;
}

Error FileAccessPosix::resize(int64_t p_length) {
	ERR_FAIL_NULL_V_MSG(f, FAILED, "File must be opened before use.");
	fflush(f);
	if (ftruncate(fileno(f), off_t(p_length)) != 0) {
		return FAILED;
	}
	if (int64_t(get_position()) > p_length) {
		seek(uint64_t(p_length));
	}
	return OK;
}

void FileAccessPosix::flush() {
	ERR_FAIL_NULL_MSG(f, "File must be opened before use.");
	if (fflush(f) != 0) {
		last_error = ERR_FILE_CANT_WRITE;
	}
}

bool FileAccessPosix::store_buffer(const uint8_t *p_src, uint64_t p_length) {
	ERR_FAIL_NULL_V_MSG(f, false, "File must be opened before use.");
	ERR_FAIL_COND_V(!p_src && p_length > 0, false);
	if (p_length == 0) {
		return true;
	}
	if (fwrite(p_src, 1, size_t(p_length), f) != p_length) {
		last_error = ERR_FILE_CANT_WRITE;
		return false;
	}
	return true;
}

bool FileAccessPosix::file_exists(const String &p_path) {
	struct stat st;
	const String filename = fix_path(p_path);
	return stat(host(filename).get_data(), &st) == 0 && S_ISREG(st.st_mode);
}

uint64_t FileAccessPosix::_get_modified_time(const String &p_file) {
	struct stat st;
	if (stat(host(fix_path(p_file)).get_data(), &st) != 0) {
		return 0;
	}
	return uint64_t(st.st_mtime);
}

uint64_t FileAccessPosix::_get_access_time(const String &p_file) {
	struct stat st;
	if (stat(host(fix_path(p_file)).get_data(), &st) != 0) {
		return 0;
	}
	return uint64_t(st.st_atime);
}

int64_t FileAccessPosix::_get_size(const String &p_file) {
	struct stat st;
	if (stat(host(fix_path(p_file)).get_data(), &st) != 0) {
		return -1;
	}
	return int64_t(st.st_size);
}

uint32_t FileAccessPosix::_get_unix_permissions(const String &p_file) {
	struct stat st;
	if (stat(host(fix_path(p_file)).get_data(), &st) != 0) {
		return 0;
	}
	return uint32_t(st.st_mode & 07777);
}

Error FileAccessPosix::_set_unix_permissions(const String &p_file, uint32_t p_permissions) {
	return chmod(host(fix_path(p_file)).get_data(), mode_t(p_permissions & 07777)) == 0 ? OK : FAILED;
}

bool FileAccessPosix::_get_hidden_attribute(const String &p_file) {
	return fix_path(p_file).get_file().begins_with(".");
}

Error FileAccessPosix::_set_hidden_attribute(const String &p_file, bool p_hidden) {
	// Hidden is a name on this system, not an attribute.
	return ERR_UNAVAILABLE;
}

bool FileAccessPosix::_get_read_only_attribute(const String &p_file) {
	return !(_get_unix_permissions(p_file) & UNIX_WRITE_OWNER);
}

Error FileAccessPosix::_set_read_only_attribute(const String &p_file, bool p_ro) {
	struct stat st;
	const CharString file = host(fix_path(p_file));
	if (stat(file.get_data(), &st) != 0) {
		return FAILED;
	}
	const mode_t mode = p_ro ? (st.st_mode & ~mode_t(S_IWUSR | S_IWGRP | S_IWOTH)) : (st.st_mode | S_IWUSR);
	return chmod(file.get_data(), mode & 07777) == 0 ? OK : FAILED;
}

PackedByteArray FileAccessPosix::_get_extended_attribute(const String &p_file, const String &p_attribute_name) {
	const CharString file = host(fix_path(p_file));
	const CharString name = ("user." + p_attribute_name).utf8();
	PackedByteArray data;
	const ssize_t size = getxattr(file.get_data(), name.get_data(), nullptr, 0);
	if (size <= 0) {
		return data;
	}
	data.resize(size);
	const ssize_t got = getxattr(file.get_data(), name.get_data(), data.ptrw(), size_t(size));
	data.resize(got < 0 ? 0 : got);
	return data;
}

Error FileAccessPosix::_set_extended_attribute(const String &p_file, const String &p_attribute_name, const PackedByteArray &p_data) {
	const CharString file = host(fix_path(p_file));
	const CharString name = ("user." + p_attribute_name).utf8();
	return setxattr(file.get_data(), name.get_data(), p_data.ptr(), size_t(p_data.size()), 0) == 0 ? OK : FAILED;
}

Error FileAccessPosix::_remove_extended_attribute(const String &p_file, const String &p_attribute_name) {
	const CharString file = host(fix_path(p_file));
	const CharString name = ("user." + p_attribute_name).utf8();
	return removexattr(file.get_data(), name.get_data()) == 0 ? OK : FAILED;
}

PackedStringArray FileAccessPosix::_get_extended_attributes_list(const String &p_file) {
	PackedStringArray ret;
	const CharString file = host(fix_path(p_file));
	const ssize_t size = listxattr(file.get_data(), nullptr, 0);
	if (size <= 0) {
		return ret;
	}
	Vector<char> names;
	names.resize(size);
	const ssize_t got = listxattr(file.get_data(), names.ptrw(), size_t(size));
	for (ssize_t i = 0; i < got;) {
		String name;
		const int len = int(strlen(names.ptr() + i));
		name.append_utf8(names.ptr() + i, len);
		if (name.begins_with("user.")) {
			ret.push_back(name.trim_prefix("user."));
		}
		i += len + 1;
	}
	return ret;
}

// --- DirAccessPosix -----------------------------------------------------------------

DirAccessPosix::DirAccessPosix() {
	char real[PATH_MAX];
	if (getcwd(real, sizeof(real))) {
		current_dir.append_utf8(real);
	}
}

String DirAccessPosix::_host_path(const String &p_path) const {
	String p = fix_path(p_path.replace_char('\\', '/'));
	if (p.is_relative_path()) {
		p = current_dir.path_join(p);
	}
	return p.simplify_path();
}

Error DirAccessPosix::list_dir_begin() {
	list_dir_end();
	dir_stream = opendir(host(current_dir).get_data());
	return dir_stream ? OK : ERR_CANT_OPEN;
}

String DirAccessPosix::get_next() {
	if (!dir_stream) {
		return String();
	}
	dirent *entry = readdir(dir_stream);
	if (!entry) {
		list_dir_end();
		return String();
	}
	String fname;
	fname.append_utf8(entry->d_name);
	struct stat st;
	const String full = current_dir.path_join(fname);
	_cisdir = stat(host(full).get_data(), &st) == 0 && S_ISDIR(st.st_mode);
	_cishidden = fname.begins_with(".") && fname != "." && fname != "..";
	return fname;
}

void DirAccessPosix::list_dir_end() {
	if (dir_stream) {
		closedir(dir_stream);
	}
	dir_stream = nullptr;
	_cisdir = false;
}

Error DirAccessPosix::change_dir(String p_dir) {
	const String target = _host_path(p_dir);
	struct stat st;
	if (stat(host(target).get_data(), &st) != 0 || !S_ISDIR(st.st_mode)) {
		return ERR_INVALID_PARAMETER;
	}
	// A resource or user handle stays inside its root.
	const String root = get_root_directory();
	if (!root.is_empty() && target != root.simplify_path() && !target.begins_with(root.simplify_path() + "/")) {
		return ERR_INVALID_PARAMETER;
	}
	current_dir = target;
	return OK;
}

String DirAccessPosix::get_current_dir(bool p_include_drive) const {
	const String root = get_root_directory().simplify_path();
	if (!root.is_empty() && current_dir.begins_with(root)) {
		const String rest = current_dir.substr(root.length()).trim_prefix("/");
		return get_root_prefix() + rest;
	}
	return current_dir;
}

Error DirAccessPosix::make_dir(String p_dir) {
	const String target = _host_path(p_dir);
	if (mkdir(host(target).get_data(), 0777) == 0) {
		return OK;
	}
	return errno == EEXIST ? ERR_ALREADY_EXISTS : ERR_CANT_CREATE;
}

bool DirAccessPosix::file_exists(String p_file) {
	struct stat st;
	return stat(host(_host_path(p_file)).get_data(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool DirAccessPosix::dir_exists(String p_dir) {
	struct stat st;
	return stat(host(_host_path(p_dir)).get_data(), &st) == 0 && S_ISDIR(st.st_mode);
}

uint64_t DirAccessPosix::get_space_left() {
	struct statvfs vfs;
	if (statvfs(host(current_dir).get_data(), &vfs) != 0) {
		return 0;
	}
	return uint64_t(vfs.f_bavail) * uint64_t(vfs.f_frsize);
}

Error DirAccessPosix::rename(String p_from, String p_to) {
	return ::rename(host(_host_path(p_from)).get_data(), host(_host_path(p_to)).get_data()) == 0 ? OK : FAILED;
}

Error DirAccessPosix::remove(String p_name) {
	const CharString target = host(_host_path(p_name));
	struct stat st;
	if (lstat(target.get_data(), &st) != 0) {
		return FAILED;
	}
	const int err = S_ISDIR(st.st_mode) ? rmdir(target.get_data()) : unlink(target.get_data());
	return err == 0 ? OK : FAILED;
}

bool DirAccessPosix::is_link(String p_file) {
	String p = _host_path(p_file);
	struct stat st;
	return lstat(host(p).get_data(), &st) == 0 && S_ISLNK(st.st_mode);
}

String DirAccessPosix::read_link(String p_file) {
	char buf[PATH_MAX];
	const ssize_t len = readlink(host(_host_path(p_file)).get_data(), buf, sizeof(buf) - 1);
	if (len < 0) {
		return p_file;
	}
	String ret;
	ret.append_utf8(buf, int(len));
	return ret;
}

Error DirAccessPosix::create_link(String p_source, String p_target) {
	return symlink(host(p_source).get_data(), host(_host_path(p_target)).get_data()) == 0 ? OK : FAILED;
}

void install_posix_file_access() {
	FileAccess::make_default<FileAccessPosix>(FileAccess::ACCESS_RESOURCES);
	FileAccess::make_default<FileAccessPosix>(FileAccess::ACCESS_USERDATA);
	FileAccess::make_default<FileAccessPosix>(FileAccess::ACCESS_FILESYSTEM);
	DirAccess::make_default<DirAccessPosix>(DirAccess::ACCESS_RESOURCES);
	DirAccess::make_default<DirAccessPosix>(DirAccess::ACCESS_USERDATA);
	DirAccess::make_default<DirAccessPosix>(DirAccess::ACCESS_FILESYSTEM);
}
