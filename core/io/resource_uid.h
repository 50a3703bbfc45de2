// ResourceUID: the process-wide table between 63-bit unique resource ids and
// resource paths, with the "uid://" text form and the binary cache file
// ("uid_cache.bin" in the project data folder) that fills it at start-up.
//
// Text form: "uid://" then the id in base 34, most significant digit first,
// over the alphabet "abcdefghijklmnopqrstuvwxy012345678" (no padding); 0 is
// "uid://a" and 2^63 - 1 is "uid://d4n4ub6itg400" (13 digits, the most any id
// needs). Any text that id_to_text cannot produce reads as INVALID_ID.
//
// Cache file (little-endian): u32 N, then N records of u64 id, u32 L and L
// bytes of UTF-8 path. A later record of an id replaces an earlier one, so
// new entries are appended and N raised; removing an id forces the next
// append to rewrite the file.
//
// Table: unique_ids maps id -> path (insertion-ordered, the writers walk that
// order); path_index maps path -> id once the reverse index is enabled at
// start-up. Both hold paths as UTF-8 bytes.
//
// Threads: every operation on the table holds `lock` (recursive); the cache
// reader and writers hold it for the whole transfer. id_to_text, text_to_id,
// get_cache_file and get_path_from_cache touch no shared state. Lookups are
// hash lookups.
#pragma once

#include "core/crypto/crypto_core.h"
#include "core/object/ref_counted.h"
#include "core/os/mutex.h"
#include "core/string/ustring.h"
#include "core/templates/hash_map.h"

class FileAccess;


class ResourceUID : public Object {
	VXCLASS(ResourceUID, Object);

public:
	typedef int64_t ID;
	static constexpr ID INVALID_ID = -1;

private:
	struct UidEntry {
		CharString cs;
		bool in_cache_file = false;
	};

	static ResourceUID *singleton;

	CryptoCore::RandomGenerator *random_source = nullptr;
	Mutex lock;
	HashMap<ID, UidEntry> unique_ids;
	bool path_index_enabled = false;
	HashMap<CharString, ID> path_index;
	uint32_t cache_entry_count = 0;
	bool dirty = false;
	// Set when an id was removed after the file was written: its record is
	// still in the file, so the next append rewrites the whole file.
	bool needs_rewrite = false;

	void _drop_reverse_entry(const CharString &p_cs, ID p_id);
	static String _cs_to_string(const CharString &p_cs);
	// Reads one record; false (after a report) when the file is too short.
	static bool _read_record(const Ref<FileAccess> &p_file, ID &r_id, CharString &r_cs);
	static bool _write_record(const Ref<FileAccess> &p_file, ID p_id, const CharString &p_cs);

protected:
	static void _bind_methods();

public:
	static ResourceUID *get_singleton() { return singleton; }

	static String id_to_text(ID p_id);
	static ID text_to_id(const String &p_text);

	ID create_id();
	// The same id for the same project name, path and file contents on every run.
	ID create_id_for_path(const String &p_path);
	bool has_id(ID p_id) const;
	void add_id(ID p_id, const String &p_path);
	void set_id(ID p_id, const String &p_path);
	// Empty (after a report) for INVALID_ID and for ids not in the table.
	String get_id_path(ID p_id) const;
	void remove_id(ID p_id);
	ID find_id_for_path(const String &p_path) const;

	void set_path_index_enabled(bool p_enabled);
	void reset_table();

	// ERR_CANT_OPEN when the file cannot be read; ERR_FILE_CORRUPT when a
	// record is cut short (the records before it are kept).
	Error load_from_cache(bool p_reset);
	Error write_cache();
	Error append_to_cache();

	static String get_cache_file();
	static String get_path_from_cache(const Ref<FileAccess> &p_file, const String &p_uid_string);
	static String uid_to_path(const String &p_uid);
	static String path_to_uid(const String &p_path);
	// A "uid://" text becomes its path; anything else is returned unchanged.
	static String ensure_path(const String &p_path_or_uid);

	// Read-only views for tests and tools.
	bool is_dirty() const;
	uint32_t get_cache_entry_count() const;

	ResourceUID();
	~ResourceUID() override;
};
