#include "core/io/remote_filesystem_client.h"

#include "core/io/compression.h"
#include "core/io/dir_access.h"
#include "core/io/file_access.h"
#include "core/io/ip.h"
#include "core/io/stream_peer_tcp.h"
#include "core/os/os.h"
#include "core/string/print_string.h"
#include "core/variant/variant_glue.h"

namespace {

const char *const FILES_FOLDER = "remote_filesystem_files";
const char *const CACHE_FILE = "remote_filesystem.cache";
constexpr int PASSWORD_LENGTH = 32;
// Longest path text accepted from the server.
constexpr uint32_t MAX_PATH_BYTES = 4096;
// Largest single file accepted from the server.
constexpr uint64_t MAX_FILE_SIZE = 0x7FFFFFFF;

Error read_u32(const Ref<StreamPeer> &p_stream, uint32_t &r_value) {
	uint8_t buf[4];
	const Error err = p_stream->get_data(buf, 4);
	r_value = uint32_t(buf[0]) | (uint32_t(buf[1]) << 8) | (uint32_t(buf[2]) << 16) | (uint32_t(buf[3]) << 24);
	return err;
}

Error read_u64(const Ref<StreamPeer> &p_stream, uint64_t &r_value) {
	uint32_t lo = 0;
	uint32_t hi = 0;
	Error err = read_u32(p_stream, lo);
	if (err == OK) {
		err = read_u32(p_stream, hi);
	}
	r_value = uint64_t(lo) | (uint64_t(hi) << 32);
	return err;
}

Error read_string(const Ref<StreamPeer> &p_stream, String &r_text) {
	uint32_t len = 0;
	Error err = read_u32(p_stream, len);
	if (err != OK) {
		return err;
	}
	ERR_FAIL_COND_V_MSG(len > MAX_PATH_BYTES, ERR_INVALID_DATA, "Remote filesystem sent a name longer than any path.");
	LocalVector<uint8_t> bytes;
	bytes.resize(len);
	if (len > 0) {
		err = p_stream->get_data(bytes.ptr(), int(len));
		if (err != OK) {
			return err;
		}
	}
	r_text = String();
	r_text.append_utf8(reinterpret_cast<const char *>(bytes.ptr()), int(len));
	return OK;
}

} // namespace

bool RemoteFilesystemClient::is_safe_file_name(const String &p_path) {
	if (p_path.is_empty() || p_path.is_absolute_path() || p_path.begins_with("/") || p_path.begins_with("\\")) {
		return false;
	}
	// Drive letters ("c:...") and any scheme ("x://") name another root.
	if (p_path.contains(":")) {
		return false;
	}
	const Vector<String> parts = p_path.replace("\\", "/").split("/");
	for (int i = 0; i < parts.size(); i++) {
		if (parts[i] == "..") {
			return false;
		}
	}
	return true;
}

void RemoteFilesystemClient::_set_cache_path(const String &p_cache_path) {
	Ref<DirAccess> dir = DirAccess::create(DirAccess::ACCESS_FILESYSTEM);
	if (dir.is_valid() && dir->change_dir(p_cache_path) == OK) {
		cache_path = dir->get_current_dir();
	} else {
		cache_path = p_cache_path;
	}
}

void RemoteFilesystemClient::_end_synchronization() {
	created_directories.clear();
	cache_path = String();
}

Vector<RemoteFilesystemClient::CachedFile> RemoteFilesystemClient::_load_cache_file() {
	Vector<CachedFile> files;
	Ref<FileAccess> fa = FileAccess::open(cache_path.path_join(CACHE_FILE), FileAccess::READ);
	if (fa.is_null()) {
		return files;
	}
	if (fa->get_line().strip_edges().to_int() != 1) {
		return files;
	}
	String files_path;
	_get_files_path(files_path);
	while (!fa->eof_reached()) {
		const Vector<String> parts = fa->get_line().split("::");
		if (parts.size() != 3) {
			break;
		}
		const String path = parts[0];
		// A tampered cache must not make this delete outside its folder.
		if (!is_safe_file_name(path)) {
			continue;
		}
		const String full = files_path.path_join(path);
		if (!FileAccess::exists(full)) {
			continue;
		}
		const uint64_t modified = uint64_t(parts[2].to_int());
		if (FileAccess::get_modified_time(full) != modified) {
			// Changed here since the last run: fetch it again.
			DirAccess::remove_absolute(full);
			continue;
		}
		files.push_back(CachedFile(path, uint64_t(parts[1].to_int()), modified));
	}
	return files;
}

Error RemoteFilesystemClient::_store_file(const String &p_path, const LocalVector<uint8_t> &p_file, uint64_t &r_modified_time) {
	String files_path;
	_get_files_path(files_path);
	const String full = files_path.path_join(p_path);
	const String base = full.get_base_dir();
	if (!created_directories.has(base)) {
		DirAccess::make_dir_recursive_absolute(base);
		created_directories.insert(base);
	}
	Ref<FileAccess> f = FileAccess::open(full, FileAccess::WRITE);
	ERR_FAIL_COND_V_MSG(f.is_null(), ERR_FILE_CANT_OPEN, vformat("Unable to open file for writing to remote filesystem cache: '%s'.", p_path));
	f->store_buffer(p_file.ptr(), p_file.size());
	const Error err = f->get_error();
	if (err != OK) {
		return err;
	}
	f->close();
	r_modified_time = FileAccess::get_modified_time(full);
	return OK;
}

Error RemoteFilesystemClient::_remove_file(const String &p_path) {
	String files_path;
	_get_files_path(files_path);
	return DirAccess::remove_absolute(files_path.path_join(p_path));
}

Error RemoteFilesystemClient::_store_cache_file(const Vector<CachedFile> &p_files) {
	const String path = cache_path.path_join(CACHE_FILE);
	const String base = path.get_base_dir();
	const Error err = DirAccess::make_dir_recursive_absolute(base);
	ERR_FAIL_COND_V_MSG(err != OK && err != ERR_ALREADY_EXISTS, err, vformat("Unable to create base directory to store cache file: '%s'.", base));
	Ref<FileAccess> f = FileAccess::open(path, FileAccess::WRITE);
	ERR_FAIL_COND_V_MSG(f.is_null(), ERR_FILE_CANT_OPEN, vformat("Unable to open the remote cache file for writing: '%s'.", path));
	f->store_line("1");
	for (int i = 0; i < p_files.size(); i++) {
		f->store_line(p_files[i].path + "::" + itos(int64_t(p_files[i].server_modified_time)) + "::" + itos(int64_t(p_files[i].modified_time)));
	}
	return OK;
}

void RemoteFilesystemClient::_get_files_path(String &r_path) {
	r_path = cache_path.path_join(FILES_FOLDER);
}

Error RemoteFilesystemClient::_synchronize_with_server(const String &p_host, int p_port, const String &p_password, String &r_cache_path) {
	(void)p_password;
	_set_cache_path(r_cache_path);
	IPAddress ip = IPAddress::is_valid_ip_address(p_host) ? IPAddress(p_host) : (IP::get_singleton() ? IP::get_singleton()->resolve_hostname(p_host) : IPAddress());
	ERR_FAIL_COND_V_MSG(!ip.is_valid(), ERR_INVALID_PARAMETER, vformat("Unable to resolve remote filesystem server hostname: '%s'.", p_host));
	print_verbose(vformat("Remote Filesystem: Connecting to host %s, port %d.", String(ip), p_port));
	Ref<StreamPeerTCP> tcp;
	tcp.instantiate();
	const Error err = tcp->connect_to_host(ip, p_port);
	ERR_FAIL_COND_V_MSG(err != OK, err, vformat("Unable to open connection to remote file server (%s, port %d) failed.", p_host, p_port));
	// The stream's own connect time-out ends this wait.
	while (tcp->get_status() == StreamPeerTCP::STATUS_CONNECTING) {
		tcp->poll();
		OS::get_singleton()->delay_usec(100);
	}
	ERR_FAIL_COND_V_MSG(tcp->get_status() != StreamPeerTCP::STATUS_CONNECTED, ERR_CANT_CONNECT, vformat("Connection to remote file server (%s, port %d) failed.", p_host, p_port));
	return _exchange(tcp, p_password, r_cache_path);
}

Error RemoteFilesystemClient::_exchange(const Ref<StreamPeer> &p_stream, const String &p_password, String &r_cache_path) {
	print_verbose("Remote Filesystem: Connection OK.");
	print_verbose("Remote Filesystem: Sending header");
	const char *magic = "VRFS";
	for (int i = 0; i < 4; i++) {
		p_stream->put_u8(uint8_t(magic[i]));
	}
	p_stream->put_u32(1);

	print_verbose("Remote Filesystem: Sending password");
	uint8_t password[PASSWORD_LENGTH] = {};
	for (int i = 0; i < PASSWORD_LENGTH && i < p_password.length(); i++) {
		password[i] = uint8_t(p_password[i]);
	}
	p_stream->put_data(password, PASSWORD_LENGTH);

	print_verbose("Remote Filesystem: Tags.");
	Vector<String> tags;
	tags.push_back(OS::get_singleton()->get_name().to_lower());
	tags.push_back("bptc");
	tags.push_back("s3tc");
	p_stream->put_u32(uint32_t(tags.size()));
	for (int i = 0; i < tags.size(); i++) {
		p_stream->put_utf8_string(tags[i]);
	}

	print_verbose("Remote Filesystem: Sending file list");
	const Vector<CachedFile> cached = _load_cache_file();
	if (cached.is_empty()) {
		p_stream->put_u32(0);
	} else {
		String list;
		for (int i = 0; i < cached.size(); i++) {
			list += cached[i].path + "::" + itos(int64_t(cached[i].server_modified_time)) + "\n";
		}
		const CharString utf8 = list.utf8();
		LocalVector<uint8_t> compressed;
		compressed.resize(uint32_t(Compression::get_max_compressed_buffer_size(utf8.length())));
		const int64_t clen = Compression::compress(compressed.ptr(), reinterpret_cast<const uint8_t *>(utf8.get_data()), utf8.length());
		ERR_FAIL_COND_V(clen < 0, ERR_BUG);
		p_stream->put_u32(uint32_t(utf8.length()));
		p_stream->put_u32(uint32_t(clen));
		p_stream->put_data(compressed.ptr(), int(clen));
	}

	uint32_t file_count = 0;
	ERR_FAIL_COND_V_MSG(read_u32(p_stream, file_count) != OK, ERR_CONNECTION_ERROR, "Remote filesystem server disconnected while waiting for file list");

	Vector<CachedFile> infos;
	HashSet<String> processed;
	for (uint32_t i = 0; i < file_count; i++) {
		String path;
		const Error err = read_string(p_stream, path);
		ERR_FAIL_COND_V_MSG(err != OK, ERR_CONNECTION_ERROR, "Remote filesystem server disconnected while waiting for file info.");
		ERR_FAIL_COND_V_MSG(!is_safe_file_name(path), ERR_CONNECTION_ERROR, "Invalid file name received from remote filesystem.");
		uint64_t time = 0;
		ERR_FAIL_COND_V_MSG(read_u64(p_stream, time) != OK, ERR_CONNECTION_ERROR, "Remote filesystem server disconnected while waiting for file info.");
		infos.push_back(CachedFile(path, time, 0));
		processed.insert(path);
	}

	Vector<CachedFile> new_cache;
	LocalVector<uint8_t> buffer;
	bool disconnected = false;
	for (int i = 0; i < infos.size(); i++) {
		CachedFile file = infos[i];
		if (file.server_modified_time == 0 || disconnected) {
			_remove_file(file.path);
			continue;
		}
		uint64_t size = 0;
		Error err = read_u64(p_stream, size);
		if (err == OK && size > MAX_FILE_SIZE) {
			ERR_PRINT(vformat("Remote filesystem sent a file too large to receive: '%s'.", file.path));
			err = ERR_FILE_CORRUPT;
		}
		if (err == OK) {
			buffer.resize(uint32_t(size));
			err = size ? p_stream->get_data(buffer.ptr(), int(size)) : OK;
		}
		if (err != OK) {
			ERR_PRINT(vformat("Error retrieving file from remote filesystem: '%s'.", file.path));
			_remove_file(file.path);
			disconnected = true;
			continue;
		}
		if (_store_file(file.path, buffer, file.modified_time) != OK) {
			disconnected = true;
			continue;
		}
		new_cache.push_back(file);
	}

	print_verbose("Remote Filesystem: Updating the cache file.");
	for (int i = 0; i < cached.size(); i++) {
		if (!processed.has(cached[i].path)) {
			new_cache.push_back(cached[i]);
		}
	}
	ERR_FAIL_COND_V_MSG(_store_cache_file(new_cache) != OK, ERR_FILE_CANT_OPEN, "Error writing the remote filesystem file cache.");

	// A transfer cut short keeps what arrived but is no success: the
	// project is incomplete.
	ERR_FAIL_COND_V_MSG(disconnected, ERR_CONNECTION_ERROR, "Remote filesystem transfer was cut short; the project files are incomplete.");
	print_verbose("Remote Filesystem: Update success.");
	_get_files_path(r_cache_path);
	return OK;
}

Error RemoteFilesystemClient::synchronize_with_server(const String &p_host, int p_port, const String &p_password, String &r_cache_path) {
	const Error err = _synchronize_with_server(p_host, p_port, p_password, r_cache_path);
	_end_synchronization();
	return err;
}

Error RemoteFilesystemClient::synchronize_over_stream(const Ref<StreamPeer> &p_stream, const String &p_password, String &r_cache_path) {
	_set_cache_path(r_cache_path);
	const Error err = _exchange(p_stream, p_password, r_cache_path);
	_end_synchronization();
	return err;
}
