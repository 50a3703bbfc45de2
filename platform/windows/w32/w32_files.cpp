// The stand-in's files, directories, streams and C run-time file calls. See
// w32.h for the emulation rules.
#include "platform/windows/w32/w32_internal.h"

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/statvfs.h>
#include <sys/xattr.h>
#include <unistd.h>

using namespace w32;

namespace {

// The extended attribute that marks a file hidden when its name does not.
const char *HIDDEN_MARK = "user.w32.hidden";
const char *STREAM_PREFIX = "user.";

std::string file_name_of(const std::string &p_host) {
	const size_t slash = p_host.rfind('/');
	return slash == std::string::npos ? p_host : p_host.substr(slash + 1);
}

// A name starting with "." is hidden by itself ("." and ".." are not).
bool is_dot_hidden(const std::string &p_host) {
	const std::string name = file_name_of(p_host);
	return name.size() > 1 && name[0] == '.' && name != "..";
}

// Splits "dir/file:stream" into the file and the stream name; false when the
// last component names no stream.
bool split_stream(const std::string &p_host, std::string &r_file, std::string &r_stream) {
	const size_t slash = p_host.rfind('/');
	const size_t colon = p_host.find(':', slash == std::string::npos ? 0 : slash + 1);
	if (colon == std::string::npos) {
		return false;
	}
	r_file = p_host.substr(0, colon);
	r_stream = p_host.substr(colon + 1);
	// "name:$DATA" and "name" are the same stream.
	const size_t type = r_stream.find(':');
	if (type != std::string::npos) {
		r_stream = r_stream.substr(0, type);
	}
	return true;
}

DWORD attributes_of(const std::string &p_host, const struct stat &p_link, const struct stat &p_target) {
	DWORD a = 0;
	if (S_ISDIR(p_target.st_mode)) {
		a |= FILE_ATTRIBUTE_DIRECTORY;
	}
	if (S_ISLNK(p_link.st_mode)) {
		a |= FILE_ATTRIBUTE_REPARSE_POINT;
	}
	if (!(p_target.st_mode & S_IWUSR)) {
		a |= FILE_ATTRIBUTE_READONLY;
	}
	if (is_dot_hidden(p_host) || getxattr(p_host.c_str(), HIDDEN_MARK, nullptr, 0) >= 0) {
		a |= FILE_ATTRIBUTE_HIDDEN;
	}
	return a ? a : FILE_ATTRIBUTE_NORMAL;
}

// Attributes of a host path; INVALID_FILE_ATTRIBUTES with the last error set
// when it does not exist.
DWORD host_attributes(const std::string &p_host) {
	struct stat l, t;
	if (lstat(p_host.c_str(), &l) != 0) {
		fail_errno();
		return INVALID_FILE_ATTRIBUTES;
	}
	if (stat(p_host.c_str(), &t) != 0) {
		t = l; // A dangling link.
	}
	return attributes_of(p_host, l, t);
}

void fill_find_data(const std::string &p_dir, const char *p_name, WIN32_FIND_DATAW *r_data) {
	memset(r_data, 0, sizeof(*r_data));
	const std::string full = p_dir + "/" + p_name;
	struct stat l {}, t {};
	if (lstat(full.c_str(), &l) == 0) {
		if (stat(full.c_str(), &t) != 0) {
			t = l;
		}
		r_data->dwFileAttributes = attributes_of(full, l, t);
		r_data->ftCreationTime = to_filetime(t.st_ctim.tv_sec, t.st_ctim.tv_nsec);
		r_data->ftLastAccessTime = to_filetime(t.st_atim.tv_sec, t.st_atim.tv_nsec);
		r_data->ftLastWriteTime = to_filetime(t.st_mtim.tv_sec, t.st_mtim.tv_nsec);
		r_data->nFileSizeHigh = DWORD(uint64_t(t.st_size) >> 32);
		r_data->nFileSizeLow = DWORD(uint64_t(t.st_size) & 0xFFFFFFFFu);
	} else {
		r_data->dwFileAttributes = FILE_ATTRIBUTE_NORMAL;
	}
	std::u16string name = to_utf16(p_name);
	if (name.size() >= MAX_PATH) {
		name.resize(MAX_PATH - 1);
	}
	copy_out(name, r_data->cFileName, MAX_PATH);
}

int host_fd(HANDLE p_handle) {
	Object *o = get(p_handle);
	return o && o->kind == Kind::FD ? o->fd : -1;
}

HANDLE open_stream(const std::string &p_file, const std::string &p_stream, DWORD p_access, DWORD p_disposition) {
	struct stat st;
	if (stat(p_file.c_str(), &st) != 0) {
		fail_errno();
		return INVALID_HANDLE_VALUE;
	}
	const std::string attr = STREAM_PREFIX + p_stream;
	std::string data;
	const ssize_t size = getxattr(p_file.c_str(), attr.c_str(), nullptr, 0);
	const bool exists = size >= 0;
	if (!exists && (p_disposition == OPEN_EXISTING || p_disposition == TRUNCATE_EXISTING)) {
		fail(ERROR_FILE_NOT_FOUND);
		return INVALID_HANDLE_VALUE;
	}
	if (exists && p_disposition == CREATE_NEW) {
		fail(ERROR_FILE_EXISTS);
		return INVALID_HANDLE_VALUE;
	}
	if (exists && p_disposition != CREATE_ALWAYS && p_disposition != TRUNCATE_EXISTING && size > 0) {
		data.resize(size_t(size));
		const ssize_t got = getxattr(p_file.c_str(), attr.c_str(), data.data(), data.size());
		data.resize(got < 0 ? 0 : size_t(got));
	}
	const bool write = (p_access & GENERIC_WRITE) != 0;
	if (write && (!exists || p_disposition == CREATE_ALWAYS || p_disposition == TRUNCATE_EXISTING)) {
		// The stream exists from its creation on, empty until written.
		if (setxattr(p_file.c_str(), attr.c_str(), "", 0, 0) != 0) {
			fail_errno();
			return INVALID_HANDLE_VALUE;
		}
	}
	Object *o = new Object;
	o->kind = Kind::STREAM;
	o->file = p_file;
	o->attribute = attr;
	o->data = data;
	o->write = write;
	return add(o);
}

} // namespace

HANDLE CreateFileW(LPCWSTR p_name, DWORD p_access, DWORD, SECURITY_ATTRIBUTES *, DWORD p_disposition, DWORD p_flags, HANDLE) {
	const std::string path = host_path(p_name);
	std::string file, stream;
	if (split_stream(path, file, stream)) {
		return open_stream(file, stream, p_access, p_disposition);
	}
	int flags = O_CLOEXEC;
	const bool rd = p_access & GENERIC_READ;
	const bool wr = p_access & GENERIC_WRITE;
	flags |= wr ? (rd ? O_RDWR : O_WRONLY) : O_RDONLY;
	switch (p_disposition) {
		case CREATE_NEW:
			flags |= O_CREAT | O_EXCL;
			break;
		case CREATE_ALWAYS:
			flags |= O_CREAT | O_TRUNC;
			break;
		case OPEN_EXISTING:
			break;
		case OPEN_ALWAYS:
			flags |= O_CREAT;
			break;
		case TRUNCATE_EXISTING:
			flags |= O_TRUNC;
			break;
		default:
			fail(ERROR_INVALID_PARAMETER);
			return INVALID_HANDLE_VALUE;
	}
	struct stat st;
	if (stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && !(p_flags & FILE_FLAG_BACKUP_SEMANTICS)) {
		fail(ERROR_ACCESS_DENIED);
		return INVALID_HANDLE_VALUE;
	}
	const int fd = open(path.c_str(), flags, 0666);
	if (fd < 0) {
		fail_errno(p_disposition == CREATE_NEW);
		return INVALID_HANDLE_VALUE;
	}
	Object *o = new Object;
	o->fd = fd;
	return add(o);
}

BOOL CloseHandle(HANDLE p_handle) {
	if (p_handle == GetCurrentProcess()) {
		return TRUE;
	}
	Object *o = take(p_handle);
	if (!o) {
		return fail(ERROR_INVALID_HANDLE);
	}
	BOOL ok = TRUE;
	switch (o->kind) {
		case Kind::FD:
			if (o->owns_fd && close(o->fd) != 0) {
				ok = fail_errno();
			}
			break;
		case Kind::FIND:
			if (o->dir) {
				closedir(o->dir);
			}
			break;
		case Kind::STREAM:
			if (o->write && setxattr(o->file.c_str(), o->attribute.c_str(), o->data.data(), o->data.size(), 0) != 0) {
				ok = fail_errno();
			}
			break;
		case Kind::PROCESS:
			break;
		case Kind::POWER:
			release_power_request(o);
			break;
	}
	delete o;
	return ok;
}

BOOL ReadFile(HANDLE p_handle, void *p_buffer, DWORD p_to_read, DWORD *r_read, void *) {
	Object *o = get(p_handle);
	if (r_read) {
		*r_read = 0;
	}
	if (!o || (o->kind != Kind::FD && o->kind != Kind::STREAM)) {
		return fail(ERROR_INVALID_HANDLE);
	}
	if (o->kind == Kind::STREAM) {
		const size_t n = std::min(size_t(p_to_read), o->data.size() - std::min(o->pos, o->data.size()));
		memcpy(p_buffer, o->data.data() + o->pos, n);
		o->pos += n;
		if (r_read) {
			*r_read = DWORD(n);
		}
		return TRUE;
	}
	ssize_t n;
	do {
		n = read(o->fd, p_buffer, p_to_read);
	} while (n < 0 && errno == EINTR);
	if (n < 0) {
		return fail_errno();
	}
	if (r_read) {
		*r_read = DWORD(n);
	}
	return TRUE;
}

BOOL WriteFile(HANDLE p_handle, const void *p_buffer, DWORD p_to_write, DWORD *r_written, void *) {
	Object *o = get(p_handle);
	if (r_written) {
		*r_written = 0;
	}
	if (!o || (o->kind != Kind::FD && o->kind != Kind::STREAM)) {
		return fail(ERROR_INVALID_HANDLE);
	}
	if (o->kind == Kind::STREAM) {
		if (!o->write) {
			return fail(ERROR_ACCESS_DENIED);
		}
		if (o->data.size() < o->pos + p_to_write) {
			o->data.resize(o->pos + p_to_write);
		}
		memcpy(o->data.data() + o->pos, p_buffer, p_to_write);
		o->pos += p_to_write;
		if (r_written) {
			*r_written = p_to_write;
		}
		return TRUE;
	}
	DWORD done = 0;
	while (done < p_to_write) {
		const ssize_t n = write(o->fd, (const char *)p_buffer + done, p_to_write - done);
		if (n < 0) {
			if (errno == EINTR) {
				continue;
			}
			if (r_written) {
				*r_written = done;
			}
			return fail_errno();
		}
		done += DWORD(n);
	}
	if (r_written) {
		*r_written = done;
	}
	return TRUE;
}

BOOL FlushFileBuffers(HANDLE p_handle) {
	const int fd = host_fd(p_handle);
	if (fd < 0) {
		return fail(ERROR_INVALID_HANDLE);
	}
	// Terminals and pipes have nothing to flush.
	if (fsync(fd) != 0 && errno != EINVAL && errno != EROFS) {
		return fail_errno();
	}
	return TRUE;
}

BOOL GetFileTime(HANDLE p_handle, FILETIME *r_creation, FILETIME *r_access, FILETIME *r_write) {
	const int fd = host_fd(p_handle);
	struct stat st;
	if (fd < 0) {
		return fail(ERROR_INVALID_HANDLE);
	}
	if (fstat(fd, &st) != 0) {
		return fail_errno();
	}
	if (r_creation) {
		*r_creation = to_filetime(st.st_ctim.tv_sec, st.st_ctim.tv_nsec);
	}
	if (r_access) {
		*r_access = to_filetime(st.st_atim.tv_sec, st.st_atim.tv_nsec);
	}
	if (r_write) {
		*r_write = to_filetime(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
	}
	return TRUE;
}

BOOL GetFileSizeEx(HANDLE p_handle, LARGE_INTEGER *r_size) {
	const int fd = host_fd(p_handle);
	struct stat st;
	if (fd < 0) {
		return fail(ERROR_INVALID_HANDLE);
	}
	if (fstat(fd, &st) != 0) {
		return fail_errno();
	}
	r_size->QuadPart = st.st_size;
	return TRUE;
}

BOOL GetFileInformationByHandleEx(HANDLE p_handle, FILE_INFO_BY_HANDLE_CLASS p_class, void *r_info, DWORD p_size) {
	const int fd = host_fd(p_handle);
	if (fd < 0) {
		return fail(ERROR_INVALID_HANDLE);
	}
	struct stat st;
	if (fstat(fd, &st) != 0) {
		return fail_errno();
	}
	if (p_class == FileIdInfo) {
		if (p_size < sizeof(FILE_ID_INFO)) {
			return fail(ERROR_INSUFFICIENT_BUFFER);
		}
		FILE_ID_INFO *info = (FILE_ID_INFO *)r_info;
		memset(info, 0, sizeof(*info));
		info->VolumeSerialNumber = ULONGLONG(st.st_dev);
		const uint64_t ino = uint64_t(st.st_ino);
		memcpy(info->FileId, &ino, sizeof(ino));
		return TRUE;
	}
	if (p_class != FileStreamInfo) {
		return fail(ERROR_INVALID_PARAMETER);
	}
	// The unnamed main stream first, then one entry per stream attribute.
	std::vector<std::pair<std::u16string, uint64_t>> streams;
	streams.push_back({ u"::$DATA", uint64_t(st.st_size) });
	const ssize_t size = flistxattr(fd, nullptr, 0);
	if (size > 0) {
		std::string names(size_t(size), '\0');
		const ssize_t got = flistxattr(fd, names.data(), names.size());
		for (size_t i = 0; got > 0 && i < size_t(got);) {
			const std::string name(names.c_str() + i);
			i += name.size() + 1;
			if (name.rfind(STREAM_PREFIX, 0) != 0 || name == HIDDEN_MARK) {
				continue;
			}
			const ssize_t len = fgetxattr(fd, name.c_str(), nullptr, 0);
			streams.push_back({ to_utf16(":" + name.substr(strlen(STREAM_PREFIX)) + ":$DATA"), uint64_t(len < 0 ? 0 : len) });
		}
	}
	memset(r_info, 0, p_size);
	size_t offset = 0;
	FILE_STREAM_INFO *previous = nullptr;
	for (const auto &s : streams) {
		const size_t name_bytes = s.first.size() * sizeof(WCHAR);
		const size_t entry = (offsetof(FILE_STREAM_INFO, StreamName) + name_bytes + 7) & ~size_t(7);
		if (offset + entry > p_size) {
			return fail(ERROR_INSUFFICIENT_BUFFER);
		}
		FILE_STREAM_INFO *info = (FILE_STREAM_INFO *)((char *)r_info + offset);
		info->StreamNameLength = DWORD(name_bytes);
		info->StreamSize.QuadPart = LONGLONG(s.second);
		info->StreamAllocationSize.QuadPart = LONGLONG(s.second);
		memcpy(info->StreamName, s.first.data(), name_bytes);
		if (previous) {
			previous->NextEntryOffset = DWORD((char *)info - (char *)previous);
		}
		previous = info;
		offset += entry;
	}
	return TRUE;
}

DWORD GetFinalPathNameByHandleW(HANDLE p_handle, LPWSTR r_path, DWORD p_size, DWORD) {
	const int fd = host_fd(p_handle);
	if (fd < 0) {
		fail(ERROR_INVALID_HANDLE);
		return 0;
	}
	char link[64];
	snprintf(link, sizeof(link), "/proc/self/fd/%d", fd);
	char target[4096];
	const ssize_t n = readlink(link, target, sizeof(target) - 1);
	if (n < 0) {
		fail_errno();
		return 0;
	}
	return copy_out(u"\\\\?\\" + native_path(std::string(target, size_t(n))), r_path, p_size);
}

NTSTATUS NtQueryInformationFile(HANDLE p_handle, IO_STATUS_BLOCK *r_status, void *r_info, uint32_t p_length, int p_class) {
	if (host_fd(p_handle) < 0) {
		return NTSTATUS(0xC0000008L); // STATUS_INVALID_HANDLE
	}
	if (p_class != FileCaseSensitiveInformation || p_length < 4) {
		return NTSTATUS(0xC0000003L); // STATUS_INVALID_INFO_CLASS
	}
	// The host's file systems tell letter cases apart.
	*(uint32_t *)r_info = FILE_CS_FLAG_CASE_SENSITIVE_DIR;
	if (r_status) {
		r_status->Status = 0;
		r_status->Information = 4;
	}
	return 0;
}

DWORD GetFileType(HANDLE p_handle) {
	const int fd = host_fd(p_handle);
	struct stat st;
	if (fd < 0 || fstat(fd, &st) != 0) {
		SetLastError(ERROR_INVALID_HANDLE);
		return FILE_TYPE_UNKNOWN;
	}
	SetLastError(ERROR_SUCCESS);
	if (S_ISREG(st.st_mode) || S_ISDIR(st.st_mode)) {
		return FILE_TYPE_DISK;
	}
	if (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode)) {
		return FILE_TYPE_PIPE;
	}
	if (S_ISCHR(st.st_mode)) {
		return FILE_TYPE_CHAR;
	}
	return FILE_TYPE_UNKNOWN;
}

BOOL SetHandleInformation(HANDLE p_handle, DWORD p_mask, DWORD p_flags) {
	const int fd = host_fd(p_handle);
	if (fd < 0) {
		return fail(ERROR_INVALID_HANDLE);
	}
	if (p_mask & HANDLE_FLAG_INHERIT) {
		const int fl = fcntl(fd, F_GETFD);
		const int nfl = (p_flags & HANDLE_FLAG_INHERIT) ? (fl & ~FD_CLOEXEC) : (fl | FD_CLOEXEC);
		if (fl < 0 || fcntl(fd, F_SETFD, nfl) != 0) {
			return fail_errno();
		}
	}
	return TRUE;
}

DWORD GetFileAttributesW(LPCWSTR p_name) {
	const std::string path = host_path(p_name);
	std::string file, stream;
	if (split_stream(path, file, stream)) {
		if (getxattr(file.c_str(), (STREAM_PREFIX + stream).c_str(), nullptr, 0) < 0) {
			fail(ERROR_FILE_NOT_FOUND);
			return INVALID_FILE_ATTRIBUTES;
		}
		return FILE_ATTRIBUTE_NORMAL;
	}
	return host_attributes(path);
}

BOOL SetFileAttributesW(LPCWSTR p_name, DWORD p_attributes) {
	const std::string path = host_path(p_name);
	struct stat st;
	if (stat(path.c_str(), &st) != 0) {
		return fail_errno();
	}
	const mode_t mode = (p_attributes & FILE_ATTRIBUTE_READONLY) ? (st.st_mode & ~mode_t(S_IWUSR | S_IWGRP | S_IWOTH)) : (st.st_mode | S_IWUSR);
	if (chmod(path.c_str(), mode & 07777) != 0) {
		return fail_errno();
	}
	if (!is_dot_hidden(path)) {
		if (p_attributes & FILE_ATTRIBUTE_HIDDEN) {
			if (setxattr(path.c_str(), HIDDEN_MARK, "", 0, 0) != 0) {
				return fail_errno();
			}
		} else if (removexattr(path.c_str(), HIDDEN_MARK) != 0 && errno != ENODATA) {
			return fail_errno();
		}
	}
	return TRUE;
}

BOOL DeleteFileW(LPCWSTR p_name) {
	const std::string path = host_path(p_name);
	std::string file, stream;
	if (split_stream(path, file, stream)) {
		if (removexattr(file.c_str(), (STREAM_PREFIX + stream).c_str()) != 0) {
			return errno == ENODATA ? fail(ERROR_FILE_NOT_FOUND) : fail_errno();
		}
		return TRUE;
	}
	struct stat st;
	if (lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
		return fail(ERROR_ACCESS_DENIED);
	}
	return unlink(path.c_str()) == 0 ? TRUE : fail_errno();
}

BOOL MoveFileW(LPCWSTR p_existing, LPCWSTR p_new) {
	const std::string from = host_path(p_existing);
	const std::string to = host_path(p_new);
	if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) != 0) {
		return fail_errno();
	}
	return TRUE;
}

BOOL ReplaceFileW(LPCWSTR p_replaced, LPCWSTR p_replacement, LPCWSTR p_backup, DWORD, void *, void *) {
	const std::string target = host_path(p_replaced);
	const std::string source = host_path(p_replacement);
	struct stat st;
	if (stat(target.c_str(), &st) != 0) {
		return fail_errno();
	}
	if (stat(source.c_str(), &st) != 0) {
		return fail_errno();
	}
	if (p_backup && link(target.c_str(), host_path(p_backup).c_str()) != 0) {
		return fail_errno();
	}
	return rename(source.c_str(), target.c_str()) == 0 ? TRUE : fail_errno();
}

BOOL CreateDirectoryW(LPCWSTR p_name, SECURITY_ATTRIBUTES *) {
	return mkdir(host_path(p_name).c_str(), 0777) == 0 ? TRUE : fail_errno();
}

BOOL RemoveDirectoryW(LPCWSTR p_name) {
	return rmdir(host_path(p_name).c_str()) == 0 ? TRUE : fail_errno();
}

BOOL CreateSymbolicLinkW(LPCWSTR p_link, LPCWSTR p_target, DWORD) {
	return symlink(host_path(p_target).c_str(), host_path(p_link).c_str()) == 0 ? TRUE : fail_errno();
}

HANDLE FindFirstFileExW(LPCWSTR p_pattern, FINDEX_INFO_LEVELS, WIN32_FIND_DATAW *r_data, FINDEX_SEARCH_OPS, void *, DWORD) {
	std::string dir = host_path(p_pattern);
	// Only the "every entry" pattern is served.
	if (dir.size() < 2 || dir.compare(dir.size() - 2, 2, "/*") != 0) {
		fail(ERROR_INVALID_PARAMETER);
		return INVALID_HANDLE_VALUE;
	}
	dir.resize(dir.size() - 2);
	DIR *d = opendir(dir.empty() ? "/" : dir.c_str());
	if (!d) {
		fail(errno == ENOTDIR ? ERROR_PATH_NOT_FOUND : error_from_errno(errno));
		return INVALID_HANDLE_VALUE;
	}
	dirent *e = readdir(d);
	if (!e) {
		closedir(d);
		fail(ERROR_FILE_NOT_FOUND);
		return INVALID_HANDLE_VALUE;
	}
	fill_find_data(dir, e->d_name, r_data);
	Object *o = new Object;
	o->kind = Kind::FIND;
	o->dir = d;
	o->dir_path = dir;
	return add(o);
}

BOOL FindNextFileW(HANDLE p_find, WIN32_FIND_DATAW *r_data) {
	Object *o = get(p_find);
	if (!o || o->kind != Kind::FIND) {
		return fail(ERROR_INVALID_HANDLE);
	}
	dirent *e = readdir(o->dir);
	if (!e) {
		return fail(18); // ERROR_NO_MORE_FILES
	}
	fill_find_data(o->dir_path, e->d_name, r_data);
	return TRUE;
}

BOOL FindClose(HANDLE p_find) {
	Object *o = get(p_find);
	if (!o || o->kind != Kind::FIND) {
		return fail(ERROR_INVALID_HANDLE);
	}
	return CloseHandle(p_find);
}

DWORD GetLogicalDrives() {
	// No drive letters: "/" is the only root.
	return 0;
}

BOOL GetDiskFreeSpaceExW(LPCWSTR p_dir, ULARGE_INTEGER *r_free_to_caller, ULARGE_INTEGER *r_total, ULARGE_INTEGER *r_free) {
	struct statvfs vfs;
	if (statvfs(host_path(p_dir).c_str(), &vfs) != 0) {
		return fail_errno();
	}
	if (r_free_to_caller) {
		r_free_to_caller->QuadPart = ULONGLONG(vfs.f_bavail) * vfs.f_frsize;
	}
	if (r_total) {
		r_total->QuadPart = ULONGLONG(vfs.f_blocks) * vfs.f_frsize;
	}
	if (r_free) {
		r_free->QuadPart = ULONGLONG(vfs.f_bfree) * vfs.f_frsize;
	}
	return TRUE;
}

BOOL GetVolumeInformationW(LPCWSTR p_root, LPWSTR r_volume, DWORD p_volume_size, DWORD *r_serial, DWORD *r_max_component, DWORD *r_flags, LPWSTR r_fs_name, DWORD p_fs_name_size) {
	struct statfs fs;
	if (statfs(host_path(p_root).c_str(), &fs) != 0) {
		return fail_errno();
	}
	const char *name;
	switch (fs.f_type) {
		case EXT4_SUPER_MAGIC:
			name = "ext4";
			break;
		case TMPFS_MAGIC:
			name = "tmpfs";
			break;
		case BTRFS_SUPER_MAGIC:
			name = "btrfs";
			break;
		case XFS_SUPER_MAGIC:
			name = "xfs";
			break;
		case OVERLAYFS_SUPER_MAGIC:
			name = "overlay";
			break;
		case MSDOS_SUPER_MAGIC:
			name = "FAT32";
			break;
		default:
			name = "unknown";
			break;
	}
	if (r_volume && p_volume_size) {
		r_volume[0] = 0;
	}
	if (r_serial) {
		*r_serial = DWORD(fs.f_fsid.__val[0]);
	}
	if (r_max_component) {
		*r_max_component = DWORD(fs.f_namelen);
	}
	if (r_flags) {
		*r_flags = 0;
	}
	if (r_fs_name && copy_out(to_utf16(name), r_fs_name, p_fs_name_size) >= p_fs_name_size) {
		return fail(ERROR_INSUFFICIENT_BUFFER);
	}
	return TRUE;
}

DWORD GetCurrentDirectoryW(DWORD p_size, LPWSTR r_buffer) {
	char cwd[4096];
	if (!getcwd(cwd, sizeof(cwd))) {
		fail_errno();
		return 0;
	}
	return copy_out(native_path(cwd), r_buffer, p_size);
}

BOOL SetCurrentDirectoryW(LPCWSTR p_dir) {
	return chdir(host_path(p_dir).c_str()) == 0 ? TRUE : fail_errno();
}

DWORD GetLongPathNameW(LPCWSTR p_short, LPWSTR r_long, DWORD p_size) {
	// The host has no short names: the path is its own long form.
	struct stat st;
	if (stat(host_path(p_short).c_str(), &st) != 0) {
		fail_errno();
		return 0;
	}
	return copy_out(std::u16string(p_short), r_long, p_size);
}

DWORD GetTempPathW(DWORD p_size, LPWSTR r_buffer) {
	const char *tmp = getenv("TMPDIR");
	std::string dir = tmp && *tmp ? tmp : "/tmp";
	if (dir.back() != '/') {
		dir += '/';
	}
	return copy_out(native_path(dir), r_buffer, p_size);
}

FILE *_wfsopen(LPCWSTR p_name, LPCWSTR p_mode, int) {
	// "e": the descriptor does not leak into child processes.
	return fopen(host_path(p_name).c_str(), (to_utf8(p_mode) + "e").c_str());
}

int _wchdir(LPCWSTR p_dir) {
	return chdir(host_path(p_dir).c_str());
}

int _chsize_s(int p_fd, int64_t p_size) {
	if (p_size < 0) {
		return EINVAL;
	}
	return ftruncate(p_fd, off_t(p_size)) == 0 ? 0 : errno;
}

int _setmaxstdio(int p_max) {
	struct rlimit rl;
	if (getrlimit(RLIMIT_NOFILE, &rl) != 0) {
		return -1;
	}
	if (rl.rlim_max != RLIM_INFINITY && rlim_t(p_max) > rl.rlim_max) {
		return -1;
	}
	rl.rlim_cur = rlim_t(p_max);
	return setrlimit(RLIMIT_NOFILE, &rl) == 0 ? p_max : -1;
}

int _getmaxstdio() {
	struct rlimit rl;
	if (getrlimit(RLIMIT_NOFILE, &rl) != 0) {
		return -1;
	}
	return rl.rlim_cur == RLIM_INFINITY ? 0x7FFFFFFF : int(rl.rlim_cur);
}
