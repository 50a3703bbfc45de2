// RemoteFilesystemClient: runs a game from project files on another machine.
// It tells a file server which files it already holds (with the server's
// modification time of each), receives the new and changed ones and the
// names of removed ones, updates its copies under a local cache folder, and
// records what it holds in "remote_filesystem.cache" there.
//
// Exchange (little-endian): the client sends "VRFS", u32 1, a 32-byte
// password field, u32 tag count and tags (u32 length + UTF-8), u32 N (the
// list text length, 0 when nothing is cached), then u32 C and C bytes of the
// Zstandard-compressed list text ("path::time\n" per cached file). The server
// answers u32 F, F times (path, u64 time; time 0 = removed), then for each
// file with a time a u64 size and its bytes.
//
// The connection is TCP (StreamPeerTCP); synchronize_over_stream runs the
// same exchange over any stream.
//
// Data from the server is not trusted: names must stay inside the received-
// files folder, every length is bounded before anything is allocated, and a
// transfer cut short is reported as a failure (what arrived is kept and
// recorded). Paths read back from the cache file pass the same name check
// before a file is deleted. The password travels as the protocol requires
// (the server's peer speaks it): 8 bits per character, unencrypted.
//
// One synchronisation per call, on the calling thread; no locks.
#pragma once

#include "core/io/stream_peer.h"
#include "core/string/ustring.h"
#include "core/templates/hash_set.h"
#include "core/templates/local_vector.h"
#include "core/templates/vector.h"

class RemoteFilesystemClient {
	String cache_path;
	HashSet<String> created_directories;

protected:
	struct CachedFile {
		String path;
		uint64_t server_modified_time = 0;
		uint64_t modified_time = 0;

		CachedFile() {}
		CachedFile(const String &p_path, uint64_t p_server_time, uint64_t p_time) :
				path(p_path), server_modified_time(p_server_time), modified_time(p_time) {}
	};

	String _get_cache_path() const { return cache_path; }
	virtual bool _has_cache_path() { return !cache_path.is_empty(); }
	virtual Vector<CachedFile> _load_cache_file();
	virtual Error _store_file(const String &p_path, const LocalVector<uint8_t> &p_file, uint64_t &r_modified_time);
	virtual Error _remove_file(const String &p_path);
	virtual Error _store_cache_file(const Vector<CachedFile> &p_files);
	virtual Error _synchronize_with_server(const String &p_host, int p_port, const String &p_password, String &r_cache_path);
	virtual void _get_files_path(String &r_path);

	// Steps after the connection is up: header, file list, answer, files,
	// cache file.
	Error _exchange(const Ref<StreamPeer> &p_stream, const String &p_password, String &r_cache_path);
	// Makes p_cache_path absolute and keeps it for this synchronisation.
	void _set_cache_path(const String &p_cache_path);
	void _end_synchronization();

public:
	// A name the server may give a file: relative, inside the folder.
	static bool is_safe_file_name(const String &p_path);

	// On success r_cache_path becomes the received-files folder.
	Error synchronize_with_server(const String &p_host, int p_port, const String &p_password, String &r_cache_path);
	// The same exchange over a connection already established.
	Error synchronize_over_stream(const Ref<StreamPeer> &p_stream, const String &p_password, String &r_cache_path);

	virtual ~RemoteFilesystemClient() {}
};
