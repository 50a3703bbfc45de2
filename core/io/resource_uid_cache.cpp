// ResourceUID: the cache file and the ids derived from file contents.
#include "core/io/resource_uid.h"

#include "core/error_reporting/error_macros.h"
#include "core/io/dir_access.h"
#include "core/io/file_access.h"
#include "core/config/project_settings.h"
#include "core/io/resource_loader.h"
#include "core/io/resource_loader_internal.h"
#include "core/math/random_pcg.h"
#include "core/variant/variant_glue.h"

String ResourceUID::get_cache_file() {
	return resource_loader_internal::data_folder_path().path_join("uid_cache.bin");
}

ResourceUID::ID ResourceUID::create_id_for_path(const String &p_path) {
	static constexpr uint64_t SEED = 0xA7323897838D73DBull;
	static constexpr uint64_t STREAM = 0x14057B7EF767814Full;
	RandomPCG rng(SEED, STREAM);

	ProjectSettings *settings = ProjectSettings::get_singleton();
	const String project_name = settings ? String(settings->get_setting_with_override("application/config/name")) : String();
	const uint64_t project_hash = project_name.hash64();
	const uint64_t path_hash = p_path.to_lower().hash64();
	const uint64_t contents_hash = FileAccess::get_md5(p_path).hash64();
	rng.seed(project_hash * path_hash * contents_hash);

	while (true) {
		const uint32_t low = rng.rand();
		const uint32_t high = rng.rand() & 0x7FFFFFFFu;
		const ID id = ID((uint64_t(high) << 32) | low);
		MutexLock guard(lock);
		if (!unique_ids.has(id)) {
			return id;
		}
	}
}

String ResourceUID::path_to_uid(const String &p_path) {
	const ID id = ResourceLoader::get_resource_uid(p_path);
	return id == INVALID_ID ? p_path : id_to_text(id);
}

bool ResourceUID::_read_record(const Ref<FileAccess> &p_file, ID &r_id, CharString &r_cs) {
	// Each record needs 12 bytes of header and its path; counts and lengths
	// from the file are checked against what is left of it.
	const uint64_t left = p_file->get_length() - MIN(p_file->get_position(), p_file->get_length());
	ERR_FAIL_COND_V_MSG(left < 12, false, "UID cache file ends inside a record.");
	r_id = ID(p_file->get_64());
	const uint32_t len = p_file->get_32();
	ERR_FAIL_COND_V_MSG(uint64_t(len) > left - 12, false, "UID cache file ends inside a path.");
	r_cs = CharString();
	ERR_FAIL_COND_V(r_cs.resize(int64_t(len) + 1) != OK, false);
	char *w = r_cs.ptrw();
	w[len] = 0;
	const uint64_t rl = p_file->get_buffer(reinterpret_cast<uint8_t *>(w), len);
	ERR_FAIL_COND_V(rl != len, false);
	return true;
}

bool ResourceUID::_write_record(const Ref<FileAccess> &p_file, ID p_id, const CharString &p_cs) {
	const uint32_t len = uint32_t(p_cs.length());
	bool ok = p_file->store_64(uint64_t(p_id));
	ok = p_file->store_32(len) && ok;
	ok = p_file->store_buffer(reinterpret_cast<const uint8_t *>(p_cs.get_data()), len) && ok;
	return ok;
}

Error ResourceUID::load_from_cache(bool p_reset) {
	Ref<FileAccess> f = FileAccess::open(get_cache_file(), FileAccess::READ);
	if (f.is_null()) {
		return ERR_CANT_OPEN;
	}
	MutexLock guard(lock);
	if (p_reset) {
		if (path_index_enabled) {
			path_index.clear();
		}
		unique_ids.clear();
	}
	ERR_FAIL_COND_V_MSG(f->get_length() < 4, ERR_FILE_CORRUPT, "UID cache file is too short.");
	const uint32_t entry_count = f->get_32();
	for (uint32_t i = 0; i < entry_count; i++) {
		UidEntry c;
		ID id = INVALID_ID;
		if (!_read_record(f, id, c.cs)) {
			return ERR_FILE_CORRUPT;
		}
		c.in_cache_file = true;
		if (path_index_enabled) {
			HashMap<ID, UidEntry>::Iterator old = unique_ids.find(id);
			if (old) {
				_drop_reverse_entry(old->value.cs, id);
			}
			path_index[c.cs] = id;
		}
		unique_ids[id] = c;
	}
	cache_entry_count = entry_count;
	dirty = false;
	needs_rewrite = false;
	return OK;
}

Error ResourceUID::write_cache() {
	const String cache_file = get_cache_file();
	if (!FileAccess::exists(cache_file)) {
		Ref<DirAccess> d = DirAccess::create(DirAccess::ACCESS_RESOURCES);
		d->make_dir_recursive(cache_file.get_base_dir());
	}
	Ref<FileAccess> f = FileAccess::open(cache_file, FileAccess::WRITE);
	if (f.is_null()) {
		return ERR_CANT_OPEN;
	}
	MutexLock guard(lock);
	bool ok = f->store_32(uint32_t(unique_ids.size()));
	for (const KeyValuePair<ID, UidEntry> &E : unique_ids) {
		ok = _write_record(f, E.key, E.value.cs) && ok;
	}
	ERR_FAIL_COND_V_MSG(!ok, ERR_FILE_CANT_WRITE, vformat("Cannot write the UID cache file '%s'.", cache_file));
	cache_entry_count = 0;
	for (KeyValuePair<ID, UidEntry> &E : unique_ids) {
		E.value.in_cache_file = true;
		cache_entry_count++;
	}
	dirty = false;
	needs_rewrite = false;
	return OK;
}

Error ResourceUID::append_to_cache() {
	MutexLock guard(lock);
	if (!dirty) {
		return OK;
	}
	if (cache_entry_count == 0 || needs_rewrite) {
		return write_cache();
	}
	Ref<FileAccess> f;
	uint32_t appended = 0;
	bool ok = true;
	for (const KeyValuePair<ID, UidEntry> &E : unique_ids) {
		if (E.value.in_cache_file) {
			continue;
		}
		if (f.is_null()) {
			f = FileAccess::open(get_cache_file(), FileAccess::READ_WRITE);
			if (f.is_null()) {
				return ERR_CANT_OPEN;
			}
			f->seek_end();
		}
		ok = _write_record(f, E.key, E.value.cs) && ok;
		appended++;
	}
	if (f.is_valid()) {
		f->seek(0);
		ok = f->store_32(cache_entry_count + appended) && ok;
		// Nothing is marked as stored unless the file took every byte.
		ERR_FAIL_COND_V_MSG(!ok, ERR_FILE_CANT_WRITE, vformat("Cannot write the UID cache file '%s'.", get_cache_file()));
		for (KeyValuePair<ID, UidEntry> &E : unique_ids) {
			E.value.in_cache_file = true;
		}
		cache_entry_count += appended;
	}
	dirty = false;
	return OK;
}

String ResourceUID::get_path_from_cache(const Ref<FileAccess> &p_file, const String &p_uid_string) {
	const ID id = text_to_id(p_uid_string);
	if (id == INVALID_ID || p_file.is_null() || p_file->get_length() < 4) {
		return String();
	}
	const uint32_t entry_count = p_file->get_32();
	for (uint32_t i = 0; i < entry_count; i++) {
		ID read_id = INVALID_ID;
		CharString cs;
		if (!_read_record(p_file, read_id, cs)) {
			return String();
		}
		if (read_id == id) {
			return _cs_to_string(cs);
		}
	}
	return String();
}
