#include "drivers/windows/file_access_windows_pipe.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

void set_non_blocking(int p_fd) {
	if (p_fd >= 0) {
		const int flags = fcntl(p_fd, F_GETFL, 0);
		if (flags >= 0) {
			fcntl(p_fd, F_SETFL, flags | O_NONBLOCK);
		}
	}
}

bool make_address(const String &p_socket_path, sockaddr_un &r_addr) {
	const CharString utf8 = p_socket_path.utf8();
	memset(&r_addr, 0, sizeof(r_addr));
	r_addr.sun_family = AF_UNIX;
	if (utf8.length() <= 0 || size_t(utf8.length()) >= sizeof(r_addr.sun_path)) {
		return false;
	}
	memcpy(r_addr.sun_path, utf8.get_data(), size_t(utf8.length()));
	return true;
}

// A folder of this user that nobody else can enter.
bool is_private_folder(const char *p_path) {
	struct stat st;
	if (lstat(p_path, &st) != 0 || !S_ISDIR(st.st_mode)) {
		return false;
	}
	return st.st_uid == getuid() && (st.st_mode & 0077) == 0;
}

} // namespace

String FileAccessWindowsPipe::pipe_folder() {
	const char *runtime = getenv("XDG_RUNTIME_DIR");
	String base = runtime && runtime[0] == '/' ? String(runtime) : String("/tmp");
	String folder = base + "/vx-pipes-" + itos(int64_t(getuid()));
	const CharString folder_utf8 = folder.utf8();
	if (mkdir(folder_utf8.get_data(), 0700) != 0 && errno != EEXIST) {
		return String();
	}
	// A folder made by someone else, or opened up, could let others read
	// or take over the pipes: refuse it.
	ERR_FAIL_COND_V_MSG(!is_private_folder(folder_utf8.get_data()), String(), "Pipe folder '" + folder + "' is not a private folder of this user.");
	return folder;
}

String FileAccessWindowsPipe::pipe_socket_path(const String &p_path) {
	const String name = p_path.replace("pipe://", "").replace("/", "_");
	String safe;
	for (int64_t i = 0; i < name.length(); i++) {
		const char32_t c = name[i];
		const bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '_';
		if (keep) {
			safe += c;
		} else {
			safe += U'_';
		}
	}
	// "." and ".." would name the folder itself or its parent.
	if (safe.is_empty() || safe == "." || safe == "..") {
		safe = "_" + safe;
	}
	const String folder = pipe_folder();
	if (folder.is_empty()) {
		return String();
	}
	return folder + "/" + safe;
}

FileAccessWindowsPipe::~FileAccessWindowsPipe() {
	_close();
}

void FileAccessWindowsPipe::_close() {
	// Both ends are closed whichever is set: a write-only wrapper must not
	// keep its descriptor.
	if (fd[1] >= 0 && fd[1] != fd[0]) {
		::close(fd[1]);
	}
	if (fd[0] >= 0) {
		::close(fd[0]);
	}
	if (listener >= 0) {
		::close(listener);
		// The server owns the name: it goes with it.
		unlink(pipe_path.utf8().get_data());
	}
	fd[0] = -1;
	fd[1] = -1;
	listener = -1;
}

void FileAccessWindowsPipe::close() {
	_close();
}

bool FileAccessWindowsPipe::is_open() const {
	return fd[0] >= 0 || fd[1] >= 0 || listener >= 0;
}

Error FileAccessWindowsPipe::open_internal(const String &p_path, int p_mode_flags) {
	(void)p_mode_flags; // Named pipes are always read and written.
	_close();
	path_src = p_path;
	pipe_path = pipe_socket_path(p_path);
	sockaddr_un addr;
	if (pipe_path.is_empty() || !make_address(pipe_path, addr)) {
		last_error = ERR_FILE_CANT_OPEN;
		return last_error;
	}

	// A client of an existing pipe first.
	int sock = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
	if (sock >= 0 && ::connect(sock, reinterpret_cast<sockaddr *>(&addr), sizeof(addr)) == 0) {
		set_non_blocking(sock);
		fd[0] = sock;
		fd[1] = sock;
		last_error = OK;
		return OK;
	}
	if (sock >= 0) {
		::close(sock);
	}

	// Else the server: a stale name of a server that is gone is replaced.
	unlink(pipe_path.utf8().get_data());
	sock = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
	if (sock < 0 || ::bind(sock, reinterpret_cast<sockaddr *>(&addr), sizeof(addr)) != 0 || ::listen(sock, 1) != 0) {
		if (sock >= 0) {
			::close(sock);
		}
		last_error = ERR_FILE_CANT_OPEN;
		return last_error;
	}
	set_non_blocking(sock);
	listener = sock;
	last_error = OK;
	return OK;
}

Error FileAccessWindowsPipe::open_existing(int p_rfd, int p_wfd, bool p_blocking) {
	_close();
	path_src = String();
	pipe_path = String();
	fd[0] = p_rfd;
	fd[1] = p_wfd;
	if (!p_blocking) {
		set_non_blocking(p_rfd);
		set_non_blocking(p_wfd);
	}
	last_error = OK;
	return OK;
}

void FileAccessWindowsPipe::_accept_client() const {
	if (listener < 0 || fd[0] >= 0) {
		return;
	}
	const int client = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
	if (client >= 0) {
		FileAccessWindowsPipe *self = const_cast<FileAccessWindowsPipe *>(this);
		self->fd[0] = client;
		self->fd[1] = client;
	}
}

uint64_t FileAccessWindowsPipe::get_length() const {
	_accept_client();
	if (listener >= 0 && fd[0] < 0) {
		return 0; // Server without a client yet: nothing waits.
	}
	ERR_FAIL_COND_V_MSG(fd[0] < 0, 0, "Pipe must be opened before use.");
	int available = 0;
	ERR_FAIL_COND_V(ioctl(fd[0], FIONREAD, &available) != 0, 0);
	return uint64_t(MAX(available, 0));
}

uint64_t FileAccessWindowsPipe::get_buffer(uint8_t *p_dst, uint64_t p_length) const {
	_accept_client();
	if (listener >= 0 && fd[0] < 0) {
		last_error = ERR_FILE_CANT_READ;
		return 0;
	}
	// Nothing read is 0 bytes: the count is unsigned.
	ERR_FAIL_COND_V_MSG(fd[0] < 0, 0, "Pipe must be opened before use.");
	ERR_FAIL_COND_V(!p_dst && p_length > 0, 0);
	const ssize_t got = ::read(fd[0], p_dst, size_t(p_length));
	if (got < 0 || uint64_t(got) < p_length) {
		last_error = ERR_FILE_CANT_READ;
	} else {
		last_error = OK;
	}
	return got < 0 ? 0 : uint64_t(got);
}

bool FileAccessWindowsPipe::store_buffer(const uint8_t *p_src, uint64_t p_length) {
	_accept_client();
	if (listener >= 0 && fd[1] < 0) {
		last_error = ERR_FILE_CANT_WRITE;
		return false;
	}
	ERR_FAIL_COND_V_MSG(fd[1] < 0, false, "Pipe must be opened before use.");
	ERR_FAIL_COND_V(!p_src && p_length > 0, false);
	const ssize_t sent = fd[1] == fd[0] ? ::send(fd[1], p_src, size_t(p_length), MSG_NOSIGNAL) : ::write(fd[1], p_src, size_t(p_length));
	if (sent < 0 || uint64_t(sent) < p_length) {
		last_error = ERR_FILE_CANT_WRITE;
		return false;
	}
	last_error = OK;
	return true;
}
