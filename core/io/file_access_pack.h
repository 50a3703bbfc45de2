// The data pack registry and the engine's own pack format.
//
// PackedData records every file that a mounted pack offers under "res://":
// which pack file holds it, where, how long it is, and which PackSource opens
// it. Keys are the MD5 of the simplified path without a leading "res://", so
// "res://a/./b" and "a/b" name one entry; "user://" and absolute host paths
// keep their prefix and are refused outright, so no pack can shadow the user
// folder or a host file. A tree of directory names backs DirAccessPack.
//
// Sources are tried in registration order (the engine format first, then zip,
// file_access_zip.h, then the project folder itself, PackedSourceDirectory);
// the registry owns them. An entry that can no longer be opened gives a null
// handle, never a closed one. Mounting runs on the main
// thread during start-up; afterwards the maps and the tree are only read, so
// the registry takes no lock.
//
// PackedSourcePCK reads the "VXPC" format: a pack file, a pack inside the
// executable's "pck" section, or a pack before a 12-byte trailer at the end of
// a file. Every count, length and offset of the directory is checked against
// the bytes left before anything is registered, so a truncated or corrupt
// pack is refused whole.
#pragma once

#include "core/io/dir_access.h"
#include "core/io/file_access.h"
#include "core/string/ustring.h"
#include "core/templates/hash_map.h"
#include "core/templates/hash_set.h"
#include "core/templates/list.h"
#include "core/templates/vector.h"

class PackSource;

// The magic "VXPC" as one little-endian u32, and the format versions read
// (the writer produces version 3).
constexpr uint32_t PACK_HEADER_MAGIC = 0x43505856;
constexpr uint32_t PACK_FORMAT_VERSION_V2 = 2;
constexpr uint32_t PACK_FORMAT_VERSION_V3 = 3;

// Pack header flags.
enum PackFlags : uint32_t {
	PACK_DIRECTORY_ENCRYPTED = 1 << 0,
	PACK_RELATIVE_FILE_BASE = 1 << 1,
	PACK_SPARSE = 1 << 2,
};

// Pack directory entry flags.
enum PackFileFlags : uint32_t {
	PACK_ENTRY_ENCRYPTED = 1 << 0,
	PACK_ENTRY_REMOVAL = 1 << 1,
	PACK_ENTRY_DELTA = 1 << 2,
};

// The 32-byte key of encrypted packs, set at build time (a generated source).
extern const uint8_t script_encryption_key[32];

struct PackedFileEntry {
	String pack_path;
	// Absolute offset of the data in the pack file (1 for zip, 0 for a plain
	// directory, where it is unused).
	uint64_t offset = 0;
	uint64_t size = 0;
	uint8_t md5[16] = {};
	PackSource *source = nullptr; // not owned
	bool encrypted = false;
	// Sparse pack: the data is the loose file at the same "res://" path.
	bool bundle = false;
	// A delta patch for a file registered earlier.
	bool delta = false;
};

class PackedData {
public:
	// MD5 of the path key, as two little-endian halves.
	struct PathDigest {
		uint64_t first = 0;
		uint64_t second = 0;
		bool operator==(const PathDigest &p_other) const { return first == p_other.first && second == p_other.second; }
		bool operator!=(const PathDigest &p_other) const { return !(*this == p_other); }
	};
	struct PathDigestHasher {
		static uint32_t hash(const PathDigest &p_key);
	};

	struct PackedDirNode {
		PackedDirNode *parent = nullptr;
		String name;
		HashMap<String, PackedDirNode *> subdirs; // owned, insertion order
		HashSet<String> files;
	};

private:
	static PackedData *singleton;

	HashMap<PathDigest, PackedFileEntry, PathDigestHasher> files;
	HashMap<PathDigest, Vector<PackedFileEntry>, PathDigestHasher> patches;
	Vector<PackSource *> sources;
	PackedDirNode *root = nullptr;
	bool disabled = false;

	// False for "user://" and other schemes and for absolute host paths:
	// those never name a packed file.
	static bool _path_key(const String &p_path, String &r_simplified, PathDigest &r_digest);
	PackedDirNode *_find_dir_node(const String &p_simplified, bool p_create);
	static void _free_packed_dirs(PackedDirNode *p_dir);
	void _get_file_paths(PackedDirNode *p_dir, const String &p_parent_dir, HashSet<String> &r_paths) const;

public:
	static PackedData *get_singleton() { return singleton; }

	// A null source is ignored; the registry deletes the others at the end.
	void register_source(PackSource *p_source);
	// ERR_FILE_UNRECOGNIZED when no source accepts the path.
	Error mount_pack(const String &p_path, bool p_replace_files = true, uint64_t p_offset = 0);

	void add_path(const String &p_pack_path, const String &p_path, uint64_t p_offset, uint64_t p_size, const uint8_t *p_md5, PackSource *p_src, bool p_replace_files, bool p_encrypted = false, bool p_bundle = false, bool p_delta = false);
	void remove_path(const String &p_path);

	// Null when no pack holds the path, or (after a report) when the entry
	// cannot be opened; r_held (when given) tells the two apart.
	Ref<FileAccess> open_packed_file(const String &p_path, bool *r_held = nullptr);
	bool contains_path(const String &p_path) const;
	// The registry's entry, or null.
	const PackedFileEntry *get_entry(const String &p_path) const;
	bool has_patches_for(const String &p_path) const;
	Vector<PackedFileEntry> get_patches_for(const String &p_path) const;
	const uint8_t *find_file_digest(const String &p_path) const;
	HashSet<String> list_file_paths() const;

	void reset();
	void set_disabled(bool p_disabled) { disabled = p_disabled; }
	bool is_disabled() const { return disabled; }
	PackedDirNode *get_root() const { return root; }

	// Registers the engine-format source first.
	PackedData();
	~PackedData();
};

// A reader of one pack format.
class PackSource {
public:
	// Registers every file of the pack and returns true, or returns false
	// (with its own report) having registered nothing.
	virtual bool try_open_pack(const String &p_path, bool p_replace_files, uint64_t p_offset) = 0;
	// A read handle over the entry's bytes, or null after a report.
	virtual Ref<FileAccess> get_file(const String &p_path, PackedFileEntry *p_file) = 0;
	virtual ~PackSource() {}
};

class PackedSourcePCK : public PackSource {
public:
	bool try_open_pack(const String &p_path, bool p_replace_files, uint64_t p_offset) override;
	Ref<FileAccess> get_file(const String &p_path, PackedFileEntry *p_file) override;
};

// The project folder itself as a pack: mounting "res://" registers every
// file below it, so a project run from its folder looks like one run from a
// pack.
class PackedSourceDirectory : public PackSource {
	void scan_directory(const String &p_path, bool p_replace_files);

public:
	bool try_open_pack(const String &p_path, bool p_replace_files, uint64_t p_offset) override;
	Ref<FileAccess> get_file(const String &p_path, PackedFileEntry *p_file) override;
};

// A read-only window over one packed file (or the loose file of a sparse
// pack), decrypted when the entry is encrypted.
class FileAccessPack : public FileAccess {
	VXCLASS(FileAccessPack, FileAccess);

	PackedFileEntry entry;
	String path;
	mutable uint64_t pos = 0;
	mutable bool eof = false;
	uint64_t off = 0;
	Ref<FileAccess> f;

public:
	using FileAccess::get_buffer;
	using FileAccess::store_buffer;

	FILE_ACCESS_FIXED_METADATA
	Error open_internal(const String &p_path, int p_mode_flags) override;

	bool is_open() const override;
	String get_path() const override { return path; }
	String get_path_absolute() const override { return path; }
	void seek(uint64_t p_position) override;
	void seek_end(int64_t p_position = 0) override;
	uint64_t get_position() const override { return pos; }
	uint64_t get_length() const override { return entry.size; }
	bool eof_reached() const override { return eof; }
	// 0 after a report when the handle could not open its pack; a short
	// count when the pack holds fewer bytes than its directory claims.
	uint64_t get_buffer(uint8_t *p_dst, uint64_t p_length) const override;
	void set_big_endian(bool p_big_endian) override;
	Error get_error() const override;
	Error resize(int64_t p_length) override { return ERR_UNAVAILABLE; }
	void flush() override;
	bool store_buffer(const uint8_t *p_src, uint64_t p_length) override;
	bool file_exists(const String &p_name) override { return false; }
	void close() override;

	FileAccessPack(const String &p_path, const PackedFileEntry &p_file);
};

// A read-only directory handle over the registry's tree.
class DirAccessPack : public DirAccess {
	VXCLASS(DirAccessPack, DirAccess);

	PackedData::PackedDirNode *current = nullptr;
	List<String> list_dirs;
	List<String> list_files;
	bool cdir = false;

	PackedData::PackedDirNode *_find_dir(const String &p_dir) const;

public:
	Error list_dir_begin() override;
	String get_next() override;
	bool current_is_dir() const override { return cdir; }
	bool current_is_hidden() const override { return false; }
	void list_dir_end() override;

	int get_drive_count() override { return 0; }
	String get_drive(int p_drive) override { return String(); }

	Error change_dir(String p_dir) override;
	String get_current_dir(bool p_include_drive = true) const override;

	bool file_exists(String p_file) override;
	bool dir_exists(String p_dir) override;

	Error make_dir(String p_dir) override { return ERR_UNAVAILABLE; }
	Error rename(String p_from, String p_to) override { return ERR_UNAVAILABLE; }
	Error remove(String p_name) override { return ERR_UNAVAILABLE; }
	uint64_t get_space_left() override { return 0; }

	bool is_link(String p_file) override { return false; }
	String read_link(String p_file) override { return p_file; }
	Error create_link(String p_source, String p_target) override { return FAILED; }

	String get_filesystem_type() const override { return "PCK"; }

	DirAccessPack();
};
