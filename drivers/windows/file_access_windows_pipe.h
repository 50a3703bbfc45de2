// FileAccess over a pipe. "pipe://" paths name a local pipe shared by the
// processes of this user: the first to open a name becomes its server, the
// next connects to it, and both read and write through the same object.
// Here a named pipe is a Unix-domain socket in a folder only the user can
// enter (0700, owned by the user, checked before use); the name loses
// "pipe://", "/" becomes "_" and every character other than letters,
// digits, '.', '-' and '_' becomes '_', so a name never leaves the folder.
// open_existing wraps the descriptors of a child process's standard
// streams. Nothing is seekable: positions read 0, sizes all bits set.
// One object per thread.
#pragma once

#include "core/io/file_access.h"

class FileAccessWindowsPipe : public FileAccess {
	VXCLASS(FileAccessWindowsPipe, FileAccess);

	// fd[0] reads, fd[1] writes; one socket for a named pipe. -1 is none.
	int fd[2] = { -1, -1 };
	// A named pipe's listening socket until a client connects.
	mutable int listener = -1;
	mutable Error last_error = OK;
	String pipe_path;
	String path_src;

	// Takes a waiting client of a server pipe, once.
	void _accept_client() const;
	void _close();

public:
	// The folder holding this user's named pipes; created when missing.
	// Empty when it exists but is not a private folder of this user.
	static String pipe_folder();
	// The socket path a "pipe://" path names.
	static String pipe_socket_path(const String &p_path);

	Error open_internal(const String &p_path, int p_mode_flags) override;
	// Takes ownership of the descriptors; either may be -1.
	Error open_existing(int p_rfd, int p_wfd, bool p_blocking);

	bool is_open() const override;
	String get_path() const override { return path_src; }
	String get_path_absolute() const override { return path_src; }

	void seek(uint64_t p_position) override {}
	void seek_end(int64_t p_position = 0) override {}
	uint64_t get_position() const override { return 0; }
	// Bytes waiting to be read.
	uint64_t get_length() const override;
	bool eof_reached() const override { return false; }
	// Bytes read; 0 with ERR_FILE_CANT_READ when nothing waits.
	uint64_t get_buffer(uint8_t *p_dst, uint64_t p_length) const override;
	Error get_error() const override { return last_error; }
	Error resize(int64_t p_length) override { return ERR_UNAVAILABLE; }
	void flush() override {}
	bool store_buffer(const uint8_t *p_src, uint64_t p_length) override;
	void close() override;
	bool file_exists(const String &p_name) override { return false; }

	uint64_t _get_modified_time(const String &p_file) override { return 0; }
	uint64_t _get_access_time(const String &p_file) override { return 0; }
	int64_t _get_size(const String &p_file) override { return -1; }
	BitField<FileAccess::UnixPermissionFlags> _get_unix_permissions(const String &p_file) override { return 0; }
	Error _set_unix_permissions(const String &p_file, BitField<FileAccess::UnixPermissionFlags> p_permissions) override { return ERR_UNAVAILABLE; }
	bool _get_hidden_attribute(const String &p_file) override { return false; }
	Error _set_hidden_attribute(const String &p_file, bool p_hidden) override { return ERR_UNAVAILABLE; }
	bool _get_read_only_attribute(const String &p_file) override { return false; }
	Error _set_read_only_attribute(const String &p_file, bool p_ro) override { return ERR_UNAVAILABLE; }

	FileAccessWindowsPipe() {}
	~FileAccessWindowsPipe() override;
};
