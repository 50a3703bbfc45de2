// The pack registry, the "VXPC" reader and the pack file and directory handles.
#include "core/io/file_access_pack.h"

#include "core/crypto/crypto_core.h"
#include "core/error_reporting/error_macros.h"
#include "core/io/io_paths_internal.h"
#include "core/os/os.h"
#include "core/string/print_string.h"
#include "core/templates/hashfuncs.h"
#include "core/templates/local_vector.h"
#include "core/variant/variant_glue.h"

#if __has_include("core/io/file_access_encrypted.h")
#include "core/io/file_access_encrypted.h"
#define ORVEX_HAS_FILE_ACCESS_ENCRYPTED 1
#endif
#if __has_include("core/io/file_access_patched.h")
#include "core/io/file_access_patched.h"
#define ORVEX_HAS_FILE_ACCESS_PATCHED 1
#endif

namespace {

// The newest engine whose packs this reader understands.
constexpr uint32_t ENGINE_MAJOR = 4;
constexpr uint32_t ENGINE_MINOR = 6;
// Path length, offset, size, digest and flags of an entry with an empty path.
constexpr uint64_t PACK_ENTRY_MIN_SIZE = 4 + 8 + 8 + 16 + 4;

uint64_t bytes_left(const Ref<FileAccess> &p_f) {
	const uint64_t len = p_f->get_length();
	const uint64_t pos = p_f->get_position();
	return len > pos ? len - pos : 0;
}

// Opens an encrypted block (no magic) over p_f at its position with the build key.
Ref<FileAccess> open_decrypting(const Ref<FileAccess> &p_f, Error &r_err) {
#ifdef ORVEX_HAS_FILE_ACCESS_ENCRYPTED
	Ref<FileAccessEncrypted> fae;
	fae.instantiate();
	if (fae.is_null()) {
		r_err = ERR_CANT_CREATE;
		return nullptr;
	}
	Vector<uint8_t> key;
	key.resize(32);
	memcpy(key.ptrw(), script_encryption_key, 32);
	r_err = fae->open_and_parse(p_f, key, FileAccessEncrypted::MODE_READ, false, Vector<uint8_t>());
	if (r_err != OK) {
		return nullptr;
	}
	return fae;
#else
	// The encrypted file class is not part of the engine yet.
	(void)p_f;
	r_err = ERR_UNAVAILABLE;
	return nullptr;
#endif
}

} // namespace

// --- Registry -------------------------------------------------------------------

PackedData *PackedData::singleton = nullptr;

uint32_t PackedData::PathDigestHasher::hash(const PathDigest &p_key) {
	uint32_t h = hash_murmur3_word(uint32_t(p_key.first), 0x7F07C65);
	h = hash_murmur3_word(uint32_t(p_key.second), h);
	return hash_murmur3_finalize(h);
}

bool PackedData::_path_key(const String &p_path, String &r_simplified, PathDigest &r_digest) {
	if (!io_internal::is_pack_lookup_path(p_path)) {
		return false;
	}
	// Paths as loaders write them need no simplification; only those with
	// "." or ".." parts, doubled or trailing slashes or backslashes do.
	const String rest = p_path.trim_prefix("res://");
	const bool plain = !rest.is_empty() && rest[0] != '.' && rest[0] != '/' && !rest.ends_with("/") && !rest.contains("\\") && !rest.contains("//") && !rest.contains("/.");
	r_simplified = plain ? rest : p_path.simplify_path().trim_prefix("res://");
	const CharString cs = r_simplified.utf8();
	uint8_t md5[16];
	CryptoCore::md5((const uint8_t *)cs.get_data(), size_t(cs.length()), md5);
	memcpy(&r_digest.first, md5, 8);
	memcpy(&r_digest.second, md5 + 8, 8);
	return true;
}

PackedData::PackedDirNode *PackedData::_find_dir_node(const String &p_simplified, bool p_create) {
	PackedDirNode *cd = root;
	if (!p_simplified.contains("/")) {
		return cd;
	}
	const Vector<String> ds = p_simplified.get_base_dir().split("/");
	for (int j = 0; j < ds.size(); j++) {
		PackedDirNode **child = cd->subdirs.getptr(ds[j]);
		if (child) {
			cd = *child;
			continue;
		}
		if (!p_create) {
			return nullptr;
		}
		PackedDirNode *pd = memnew(PackedDirNode);
		pd->name = ds[j];
		pd->parent = cd;
		cd->subdirs[pd->name] = pd;
		cd = pd;
	}
	return cd;
}

void PackedData::add_path(const String &p_pack_path, const String &p_path, uint64_t p_offset, uint64_t p_size, const uint8_t *p_md5, PackSource *p_src, bool p_replace_files, bool p_encrypted, bool p_bundle, bool p_delta) {
	String simplified;
	PathDigest key;
	// A pack may only offer resource paths; an entry naming a user or host
	// file would shadow it for every reader.
	ERR_FAIL_COND_MSG(!_path_key(p_path, simplified, key), "Pack '" + p_pack_path + "' lists a path outside the resources: '" + p_path + "'.");
	const bool exists = files.has(key);

	PackedFileEntry pf;
	pf.pack_path = p_pack_path;
	pf.offset = p_offset;
	pf.size = p_size;
	if (p_md5) {
		memcpy(pf.md5, p_md5, 16);
	}
	pf.source = p_src;
	pf.encrypted = p_encrypted;
	pf.bundle = p_bundle;
	pf.delta = p_delta;

	if (p_delta) {
		Vector<PackedFileEntry> *list = patches.getptr(key);
		if (list) {
			list->push_back(pf);
		} else {
			Vector<PackedFileEntry> v;
			v.push_back(pf);
			patches.insert(key, v);
		}
	} else {
		if (exists && !p_replace_files) {
			return;
		}
		files[key] = pf;
		// A whole file replaces every patch registered before it.
		patches.erase(key);
	}

	if (!exists) {
		PackedDirNode *cd = _find_dir_node(simplified, true);
		const String filename = simplified.get_file();
		if (!filename.is_empty()) {
			cd->files.insert(filename);
		}
	}
}

void PackedData::remove_path(const String &p_path) {
	String simplified;
	PathDigest key;
	if (!_path_key(p_path, simplified, key) || !files.has(key)) {
		return;
	}
	PackedDirNode *cd = _find_dir_node(simplified, false);
	if (!cd) {
		return;
	}
	cd->files.erase(simplified.get_file());
	files.erase(key);
}

void PackedData::register_source(PackSource *p_source) {
	if (p_source) {
		sources.push_back(p_source);
	}
}

Error PackedData::mount_pack(const String &p_path, bool p_replace_files, uint64_t p_offset) {
	for (int i = 0; i < sources.size(); i++) {
		if (sources[i]->try_open_pack(p_path, p_replace_files, p_offset)) {
			return OK;
		}
	}
	return ERR_FILE_UNRECOGNIZED;
}

Ref<FileAccess> PackedData::open_packed_file(const String &p_path, bool *r_held) {
	if (r_held) {
		*r_held = false;
	}
	String simplified;
	PathDigest key;
	if (!_path_key(p_path, simplified, key)) {
		return nullptr;
	}
	PackedFileEntry *e = files.getptr(key);
	if (!e) {
		return nullptr;
	}
	if (r_held) {
		*r_held = true;
	}
	return e->source->get_file(p_path, e);
}

bool PackedData::contains_path(const String &p_path) const {
	String simplified;
	PathDigest key;
	return _path_key(p_path, simplified, key) && files.has(key);
}

const PackedFileEntry *PackedData::get_entry(const String &p_path) const {
	String simplified;
	PathDigest key;
	if (!_path_key(p_path, simplified, key)) {
		return nullptr;
	}
	return files.getptr(key);
}

bool PackedData::has_patches_for(const String &p_path) const {
	// Most packs carry no patches: no key to compute then.
	if (patches.is_empty()) {
		return false;
	}
	String simplified;
	PathDigest key;
	if (!_path_key(p_path, simplified, key)) {
		return false;
	}
	const Vector<PackedFileEntry> *list = patches.getptr(key);
	return list && !list->is_empty();
}

Vector<PackedFileEntry> PackedData::get_patches_for(const String &p_path) const {
	String simplified;
	PathDigest key;
	if (!_path_key(p_path, simplified, key)) {
		return Vector<PackedFileEntry>();
	}
	const Vector<PackedFileEntry> *list = patches.getptr(key);
	return list ? *list : Vector<PackedFileEntry>();
}

const uint8_t *PackedData::find_file_digest(const String &p_path) const {
	const PackedFileEntry *e = get_entry(p_path);
	return e ? e->md5 : nullptr;
}

void PackedData::_get_file_paths(PackedDirNode *p_dir, const String &p_parent_dir, HashSet<String> &r_paths) const {
	for (const String &E : p_dir->files) {
		r_paths.insert(p_parent_dir.path_join(E));
	}
	for (const KeyValuePair<String, PackedDirNode *> &E : p_dir->subdirs) {
		_get_file_paths(E.value, p_parent_dir.path_join(E.value->name), r_paths);
	}
}

HashSet<String> PackedData::list_file_paths() const {
	HashSet<String> paths;
	_get_file_paths(root, root->name, paths);
	return paths;
}

void PackedData::_free_packed_dirs(PackedDirNode *p_dir) {
	for (KeyValuePair<String, PackedDirNode *> &E : p_dir->subdirs) {
		_free_packed_dirs(E.value);
	}
	memdelete(p_dir);
}

void PackedData::reset() {
	files.clear();
	patches.clear();
	_free_packed_dirs(root);
	root = memnew(PackedDirNode);
}

PackedData::PackedData() {
	singleton = this;
	root = memnew(PackedDirNode);
	register_source(memnew(PackedSourcePCK));
}

PackedData::~PackedData() {
	if (singleton == this) {
		singleton = nullptr;
	}
	for (int i = 0; i < sources.size(); i++) {
		memdelete(sources[i]);
	}
	_free_packed_dirs(root);
}

// --- "VXPC" reader --------------------------------------------------------------

namespace {

struct StagedEntry {
	String path;
	uint64_t offset = 0;
	uint64_t size = 0;
	uint8_t md5[16] = {};
	uint32_t flags = 0;
};

// Finds the pack start in p_f, or returns false. p_f is left after the magic.
bool find_pack_start(const Ref<FileAccess> &p_f, uint64_t p_offset, uint64_t &r_pack_start) {
	const uint64_t len = p_f->get_length();
	if (p_offset <= len && len - p_offset >= 4) {
		p_f->seek(p_offset);
		if (p_f->get_32() == PACK_HEADER_MAGIC) {
			r_pack_start = p_offset;
			return true;
		}
	}
	ERR_FAIL_COND_V_MSG(p_offset != 0, false, "Loading self-contained executable with offset not supported.");

	// An executable carrying its pack: first the "pck" section...
	const uint64_t section = OS::get_singleton()->get_embedded_pack_offset();
	if (section != 0) {
		for (uint64_t i = 0; i < 8; i++) {
			const uint64_t at = section + i;
			if (at > len || len - at < 4) {
				break;
			}
			p_f->seek(at);
			if (p_f->get_32() == PACK_HEADER_MAGIC) {
				print_verbose("PCK header found in executable pck section, loading from offset 0x" + String::num_int64(int64_t(at), 16));
				r_pack_start = at;
				return true;
			}
		}
	}

	// ...then the trailer: the pack size and the magic in the last 12 bytes.
	if (len < 12) {
		return false;
	}
	p_f->seek(len - 4);
	if (p_f->get_32() != PACK_HEADER_MAGIC) {
		return false;
	}
	p_f->seek(len - 12);
	const uint64_t ds = p_f->get_64();
	if (ds > len - 12 || ds < 4) {
		return false;
	}
	const uint64_t at = len - 12 - ds;
	p_f->seek(at);
	if (p_f->get_32() != PACK_HEADER_MAGIC) {
		return false;
	}
	print_verbose("PCK header found at the end of executable, loading from offset 0x" + String::num_int64(int64_t(at), 16));
	r_pack_start = at;
	return true;
}

} // namespace

bool PackedSourcePCK::try_open_pack(const String &p_path, bool p_replace_files, uint64_t p_offset) {
	Ref<FileAccess> f = FileAccess::open(p_path, FileAccess::READ);
	if (f.is_null()) {
		return false;
	}

	uint64_t pack_start = 0;
	if (!find_pack_start(f, p_offset, pack_start)) {
		return false;
	}
	const uint64_t file_len = f->get_length();

	// The fixed header after the magic: versions, flags, file base.
	ERR_FAIL_COND_V_MSG(bytes_left(f) < 4 * 4 + 4 + 8, false, "Pack '" + p_path + "' is truncated: its header is incomplete.");
	const uint32_t version = f->get_32();
	const uint32_t ver_major = f->get_32();
	const uint32_t ver_minor = f->get_32();
	const uint32_t ver_patch = f->get_32();

	ERR_FAIL_COND_V_MSG(version != PACK_FORMAT_VERSION_V3 && version != PACK_FORMAT_VERSION_V2, false, vformat("Pack version unsupported: %d.", version));
	ERR_FAIL_COND_V_MSG(ver_major > ENGINE_MAJOR || (ver_major == ENGINE_MAJOR && ver_minor > ENGINE_MINOR), false, vformat("Pack created with a newer version of the engine: %d.%d.%d.", ver_major, ver_minor, ver_patch));

	const uint32_t pack_flags = f->get_32();
	uint64_t file_base = f->get_64();
	const bool enc_directory = (pack_flags & PACK_DIRECTORY_ENCRYPTED);
	const bool rel_filebase = (pack_flags & PACK_RELATIVE_FILE_BASE);
	const bool sparse_bundle = (pack_flags & PACK_SPARSE);

	if (version == PACK_FORMAT_VERSION_V3) {
		ERR_FAIL_COND_V_MSG(bytes_left(f) < 8, false, "Pack '" + p_path + "' is truncated: its header is incomplete.");
		const uint64_t dir_offset = f->get_64();
		ERR_FAIL_COND_V_MSG(file_base > file_len - pack_start, false, "Pack '" + p_path + "' is corrupt: its file base lies past the end.");
		ERR_FAIL_COND_V_MSG(dir_offset > file_len - pack_start, false, "Pack '" + p_path + "' is corrupt: its directory lies past the end.");
		file_base += pack_start;
		f->seek(pack_start + dir_offset);
	} else {
		if (rel_filebase) {
			ERR_FAIL_COND_V_MSG(file_base > file_len - pack_start, false, "Pack '" + p_path + "' is corrupt: its file base lies past the end.");
			file_base += pack_start;
		} else {
			ERR_FAIL_COND_V_MSG(file_base > file_len, false, "Pack '" + p_path + "' is corrupt: its file base lies past the end.");
		}
		ERR_FAIL_COND_V_MSG(bytes_left(f) < 16 * 4, false, "Pack '" + p_path + "' is truncated: its header is incomplete.");
		for (int i = 0; i < 16; i++) {
			f->get_32(); // Reserved.
		}
	}

	ERR_FAIL_COND_V_MSG(bytes_left(f) < 4, false, "Pack '" + p_path + "' is truncated: its directory is missing.");
	const int32_t file_count = int32_t(f->get_32());

	Ref<FileAccess> dir = f;
	if (enc_directory) {
		Error err = OK;
		dir = open_decrypting(f, err);
		ERR_FAIL_COND_V_MSG(dir.is_null(), false, "Can't open encrypted pack directory.");
	}

	// Read and check the whole directory before registering anything, so a
	// bad pack leaves the registry as it was.
	LocalVector<StagedEntry> staged;
	for (int32_t i = 0; i < file_count; i++) {
		ERR_FAIL_COND_V_MSG(bytes_left(dir) < PACK_ENTRY_MIN_SIZE * uint64_t(file_count - i), false, vformat("Pack '%s' is corrupt: it lists %d files but ends after %d.", p_path, file_count, i));
		const uint32_t sl = dir->get_32();
		ERR_FAIL_COND_V_MSG(uint64_t(sl) > bytes_left(dir) - (PACK_ENTRY_MIN_SIZE - 4), false, vformat("Pack '%s' is corrupt: the path of entry %d runs past the end.", p_path, i));
		LocalVector<char> cs;
		cs.resize(sl + 1);
		ERR_FAIL_COND_V_MSG(dir->get_buffer((uint8_t *)cs.ptr(), sl) != sl, false, vformat("Pack '%s' is truncated in entry %d.", p_path, i));
		cs[sl] = 0;

		StagedEntry e;
		e.path.append_utf8(cs.ptr(), int(strlen(cs.ptr())));
		e.offset = dir->get_64();
		e.size = dir->get_64();
		ERR_FAIL_COND_V_MSG(dir->get_buffer(e.md5, 16) != 16, false, vformat("Pack '%s' is truncated in entry %d.", p_path, i));
		e.flags = dir->get_32();
		ERR_FAIL_COND_V_MSG(dir->eof_reached(), false, vformat("Pack '%s' is truncated in entry %d.", p_path, i));

		if (!(e.flags & PACK_ENTRY_REMOVAL) && !sparse_bundle) {
			// The data must lie inside the pack file. An encrypted entry's
			// size is its plain length; its block is checked when opened.
			const uint64_t room = file_len - file_base;
			const uint64_t need = (e.flags & PACK_ENTRY_ENCRYPTED) ? 0 : e.size;
			ERR_FAIL_COND_V_MSG(e.offset > room || need > room - e.offset, false, vformat("Pack '%s' is corrupt: the data of '%s' lies past the end.", p_path, e.path));
		}
		staged.push_back(e);
	}

	PackedData *packs = PackedData::get_singleton();
	for (uint32_t i = 0; i < staged.size(); i++) {
		const StagedEntry &e = staged[i];
		if (e.flags & PACK_ENTRY_REMOVAL) {
			packs->remove_path(e.path);
		} else {
			packs->add_path(p_path, e.path, file_base + e.offset, e.size, e.md5, this, p_replace_files, (e.flags & PACK_ENTRY_ENCRYPTED), sparse_bundle, (e.flags & PACK_ENTRY_DELTA));
		}
	}
	return true;
}

Ref<FileAccess> PackedSourcePCK::get_file(const String &p_path, PackedFileEntry *p_file) {
	Ref<FileAccessPack> file = memnew(FileAccessPack(p_path, *p_file));
	// The constructor reported why it could not open the pack.
	if (!file->is_open()) {
		return nullptr;
	}
#ifdef ORVEX_HAS_FILE_ACCESS_PATCHED
	if (PackedData::get_singleton()->has_patches_for(p_path)) {
		Ref<FileAccessPatched> patched;
		patched.instantiate();
		const Error err = patched->attach(file);
		ERR_FAIL_COND_V(err != OK, Ref<FileAccess>());
		return patched;
	}
#endif
	return file;
}

// --- Plain directory source ---------------------------------------------------

bool PackedSourceDirectory::try_open_pack(const String &p_path, bool p_replace_files, uint64_t p_offset) {
	ERR_FAIL_COND_V_MSG(p_offset != 0, false, "Invalid PCK data. Note that loading files with a non-zero offset isn't supported with directories.");
	if (p_path != "res://") {
		return false;
	}
	scan_directory(p_path, p_replace_files);
	return true;
}

Ref<FileAccess> PackedSourceDirectory::get_file(const String &p_path, PackedFileEntry *p_file) {
	Ref<FileAccess> ret = FileAccess::create_for_path(p_path);
	// The file may have gone since the scan: no handle rather than a closed one.
	if (ret.is_null() || ret->reopen(p_path, FileAccess::READ) != OK) {
		return nullptr;
	}
	return ret;
}

void PackedSourceDirectory::scan_directory(const String &p_path, bool p_replace_files) {
	Ref<DirAccess> da = DirAccess::open(p_path);
	if (da.is_null()) {
		return;
	}
	da->set_include_hidden(true);

	const PackedStringArray files = da->get_files();
	for (int i = 0; i < files.size(); i++) {
		PackedData::get_singleton()->add_path(p_path, p_path.path_join(files[i]), 0, 0, nullptr, this, p_replace_files, false);
	}
	const PackedStringArray dirs = da->get_directories();
	for (int i = 0; i < dirs.size(); i++) {
		scan_directory(p_path.path_join(dirs[i]), p_replace_files);
	}
}

// --- FileAccessPack -------------------------------------------------------------

FileAccessPack::FileAccessPack(const String &p_path, const PackedFileEntry &p_file) :
		entry(p_file),
		path(p_path) {
	Ref<FileAccess> base;
	if (entry.bundle) {
		const String simplified = path.simplify_path();
		base = FileAccess::open(simplified, FileAccess::READ | FileAccess::BYPASS_PACKS);
		ERR_FAIL_COND_MSG(base.is_null(), vformat("Can't open pack-referenced file \"%s\" from sparse pack \"%s\".", simplified, entry.pack_path));
		off = 0;
	} else {
		base = FileAccess::open(entry.pack_path, FileAccess::READ);
		ERR_FAIL_COND_MSG(base.is_null(), vformat("Can't open pack-referenced file \"%s\" from pack \"%s\".", path, entry.pack_path));
		base->seek(entry.offset);
		off = entry.offset;
	}

	if (entry.encrypted) {
		Error err = OK;
		Ref<FileAccess> fae = open_decrypting(base, err);
		ERR_FAIL_COND_MSG(fae.is_null(), vformat("Can't open encrypted pack-referenced file \"%s\" from pack \"%s\".", path, entry.pack_path));
		base = fae;
		off = 0;
	}
	f = base;
}

Error FileAccessPack::open_internal(const String &p_path, int p_mode_flags) {
	ERR_PRINT("Can't open pack-referenced file.");
	return ERR_UNAVAILABLE;
}

bool FileAccessPack::is_open() const {
	return f.is_valid() && f->is_open();
}

void FileAccessPack::seek(uint64_t p_position) {
	ERR_FAIL_COND_MSG(f.is_null(), "File must be opened before use.");
	eof = p_position > entry.size;
	f->seek(off + p_position);
	pos = p_position;
}

void FileAccessPack::seek_end(int64_t p_position) {
	seek(uint64_t(int64_t(entry.size) + p_position));
}

uint64_t FileAccessPack::get_buffer(uint8_t *p_dst, uint64_t p_length) const {
	ERR_FAIL_COND_V_MSG(f.is_null(), 0, "File must be opened before use.");
	ERR_FAIL_COND_V(!p_dst && p_length > 0, 0);

	if (eof) {
		return 0;
	}
	uint64_t to_read = p_length;
	const uint64_t left = entry.size > pos ? entry.size - pos : 0;
	if (to_read > left) {
		eof = true;
		to_read = left;
	}
	if (to_read == 0) {
		return 0;
	}
	// A pack shorter than its directory claims gives a short read, never
	// bytes that were not in the file.
	const uint64_t got = f->get_buffer(p_dst, to_read);
	if (got < to_read) {
		eof = true;
	}
	pos += got;
	return got;
}

void FileAccessPack::set_big_endian(bool p_big_endian) {
	ERR_FAIL_COND_MSG(f.is_null(), "File must be opened before use.");
	FileAccess::set_big_endian(p_big_endian);
	f->set_big_endian(p_big_endian);
}

Error FileAccessPack::get_error() const {
	if (eof) {
		return ERR_FILE_EOF;
	}
	return OK;
}

void FileAccessPack::flush() {
	ERR_FAIL();
}

bool FileAccessPack::store_buffer(const uint8_t *p_src, uint64_t p_length) {
	ERR_FAIL_V(false);
}

void FileAccessPack::close() {
	f = Ref<FileAccess>();
}

// --- DirAccessPack ----------------------------------------------------------------

DirAccessPack::DirAccessPack() {
	PackedData *packs = PackedData::get_singleton();
	current = packs ? packs->get_root() : nullptr;
}

PackedData::PackedDirNode *DirAccessPack::_find_dir(const String &p_dir) const {
	if (!current) {
		return nullptr;
	}
	if (p_dir == "..") {
		return current->parent;
	}

	String nd = p_dir.replace_char('\\', '/');
	const bool absolute = nd.begins_with("res://");
	if (absolute) {
		nd = nd.replace_first("res://", "");
	}
	nd = nd.simplify_path();
	if (nd.is_empty()) {
		nd = ".";
	}

	PackedData::PackedDirNode *pd;
	if (nd.begins_with("/")) {
		nd = nd.replace_first("/", "");
		pd = PackedData::get_singleton()->get_root();
	} else if (absolute) {
		pd = PackedData::get_singleton()->get_root();
	} else {
		pd = current;
	}

	const Vector<String> paths = nd.split("/");
	for (int i = 0; i < paths.size(); i++) {
		const String &p = paths[i];
		if (p == ".") {
			continue;
		}
		if (p == "..") {
			if (pd->parent) {
				pd = pd->parent;
			}
			continue;
		}
		PackedData::PackedDirNode *const *child = pd->subdirs.getptr(p);
		if (!child) {
			return nullptr;
		}
		pd = *child;
	}
	return pd;
}

Error DirAccessPack::list_dir_begin() {
	list_dirs.clear();
	list_files.clear();
	if (!current) {
		return ERR_UNCONFIGURED;
	}
	for (const KeyValuePair<String, PackedData::PackedDirNode *> &E : current->subdirs) {
		list_dirs.push_back(E.key);
	}
	for (const String &E : current->files) {
		list_files.push_back(E);
	}
	return OK;
}

String DirAccessPack::get_next() {
	if (list_dirs.size()) {
		cdir = true;
		const String d = list_dirs.front()->get();
		list_dirs.erase(list_dirs.front());
		return d;
	}
	if (list_files.size()) {
		cdir = false;
		const String f = list_files.front()->get();
		list_files.erase(list_files.front());
		return f;
	}
	return String();
}

void DirAccessPack::list_dir_end() {
	list_dirs.clear();
	list_files.clear();
}

Error DirAccessPack::change_dir(String p_dir) {
	PackedData::PackedDirNode *pd = _find_dir(p_dir);
	if (!pd) {
		return ERR_INVALID_PARAMETER;
	}
	current = pd;
	return OK;
}

String DirAccessPack::get_current_dir(bool p_include_drive) const {
	String p;
	for (PackedData::PackedDirNode *pd = current; pd && pd->parent; pd = pd->parent) {
		p = pd->name.path_join(p);
	}
	if (p.ends_with("/")) {
		p = p.substr(0, p.length() - 1);
	}
	return "res://" + p;
}

bool DirAccessPack::file_exists(String p_file) {
	PackedData::PackedDirNode *pd = _find_dir(p_file.get_base_dir());
	return pd && pd->files.has(p_file.get_file());
}

bool DirAccessPack::dir_exists(String p_dir) {
	return _find_dir(p_dir) != nullptr;
}
