// Rewrites of binary resource files in place: a new UID, and new paths for
// the external references. Both stream the file into a temporary file beside
// it, change only the fields concerned and copy the rest byte for byte; the
// existing file is replaced only after the copy completed without error.
#include "core/io/resource_format_binary.h"

#include "core/io/file_access_compressed.h"
#include "core/io/resource_format_binary_internal.h"
#include "core/io/resource_loader_internal.h"

using namespace resource_format_binary;
using namespace resource_format_binary_internal;

namespace {

constexpr uint32_t COPY_CHUNK = 65536;

// The source and temporary file of one rewrite, positioned after the version
// words; both in the file's byte order.
struct Rewrite {
	Ref<FileAccess> src;
	Ref<FileAccess> dst;
	String temp_path;
	HeaderStart header;
	bool failed = false;

	uint64_t bytes_left() const {
		const uint64_t len = src->get_length();
		const uint64_t pos = src->get_position();
		return len > pos ? len - pos : 0;
	}

	// A length-prefixed string of the source. The writer never stores a
	// length of 0 or one with the inline bit, and a length must fit in what
	// is left: anything else marks the rewrite failed.
	String read_string() {
		const uint32_t len = src->get_32();
		if (len == 0 || (len & 0x80000000) || len > bytes_left()) {
			failed = true;
			return String();
		}
		Vector<uint8_t> bytes;
		bytes.resize(len);
		src->get_buffer(bytes.ptrw(), len);
		const uint8_t *zero = static_cast<const uint8_t *>(memchr(bytes.ptr(), 0, len));
		String s;
		const int text_len = zero ? int(zero - bytes.ptr()) : int(len);
		if (text_len > 0) {
			s.append_utf8(reinterpret_cast<const char *>(bytes.ptr()), text_len);
		}
		return s;
	}

	void copy_string() {
		const String s = read_string();
		if (!failed) {
			ResourceFormatSaverBinaryInstance::save_unicode_string(dst, s);
		}
	}

	void copy_rest() {
		Vector<uint8_t> chunk;
		chunk.resize(COPY_CHUNK);
		while (true) {
			const uint64_t got = src->get_buffer(chunk.ptrw(), COPY_CHUNK);
			if (got > 0) {
				dst->store_buffer(chunk.ptr(), got);
			}
			if (got < COPY_CHUNK) {
				break;
			}
		}
	}

	// Drops the temporary file.
	void abandon() {
		dst->close();
		remove_file(temp_path);
	}
};

// Opens the source and the temporary file p_path + p_suffix and copies the
// magic and byte-order words; the version words are read, not written.
Error open_rewrite(const String &p_path, const char *p_suffix, bool p_report_unrecognized, Rewrite &r_rw) {
	Ref<FileAccess> f = FileAccess::open(p_path, FileAccess::READ);
	ERR_FAIL_COND_V_MSG(f.is_null(), ERR_CANT_OPEN, "Cannot open file '" + p_path + "'.");

	r_rw.temp_path = p_path + p_suffix;
	uint8_t header[4] = {};
	f->get_buffer(header, 4);
	const bool rs = header[0] == 'R' && header[1] == 'S';
	if (rs && header[2] == 'C' && header[3] == 'C') {
		Ref<FileAccessCompressed> fac;
		fac.instantiate();
		const Error err = fac->open_after_magic(f);
		ERR_FAIL_COND_V_MSG(err != OK, err, "Cannot open file '" + p_path + "'.");
		r_rw.src = fac;
		Error werr = OK;
		r_rw.dst = open_for_writing(r_rw.temp_path, true, werr);
		ERR_FAIL_COND_V_MSG(werr != OK, ERR_FILE_CORRUPT, "Cannot create file '" + r_rw.temp_path + "'.");
	} else if (rs && header[2] == 'R' && header[3] == 'C') {
		r_rw.src = f;
		Error werr = OK;
		r_rw.dst = open_for_writing(r_rw.temp_path, false, werr);
		ERR_FAIL_COND_V_MSG(werr != OK, ERR_CANT_CREATE, "Cannot create file '" + r_rw.temp_path + "'.");
		r_rw.dst->store_buffer(reinterpret_cast<const uint8_t *>("RSRC"), 4);
	} else {
		if (p_report_unrecognized) {
			ERR_PRINT("Unrecognized binary resource file '" + p_path + "'.");
		}
		return ERR_FILE_UNRECOGNIZED;
	}

	r_rw.header = read_header_start(r_rw.src.ptr());
	r_rw.dst->store_32(r_rw.header.big_endian ? 1 : 0);
	r_rw.dst->store_32(r_rw.header.reals_word ? 1 : 0);
	r_rw.dst->set_big_endian(r_rw.header.big_endian);
	return OK;
}

// Refuses versions above the supported ones (keeping the partial temporary
// file, as a failed rewrite leaves it), else writes the versions and the
// type. Old files (format 0) are left to the caller.
Error write_versions_and_type(const String &p_path, Rewrite &r_rw) {
	if (!is_supported(r_rw.header)) {
		r_rw.dst->close();
		ERR_FAIL_V_MSG(ERR_FILE_UNRECOGNIZED, unsupported_message(p_path, r_rw.header));
	}
	r_rw.dst->store_32(r_rw.header.ver_major);
	r_rw.dst->store_32(r_rw.header.ver_minor);
	r_rw.dst->store_32(r_rw.header.ver_format);
	r_rw.copy_string();
	return r_rw.failed ? ERR_FILE_CORRUPT : OK;
}

// Closes both files and puts the temporary file in place when everything
// was read and written.
Error finish_rewrite(const String &p_path, Rewrite &r_rw) {
	const bool read_ok = !r_rw.failed;
	r_rw.src->close();
	if (!read_ok) {
		r_rw.abandon();
		ERR_FAIL_V_MSG(ERR_FILE_CORRUPT, "'" + p_path + "' is damaged and was not rewritten.");
	}
	if (!finish_writing(r_rw.dst)) {
		remove_file(r_rw.temp_path);
		return ERR_CANT_CREATE;
	}
	return replace_file(r_rw.temp_path, p_path);
}

} // namespace

Error ResourceFormatSaverBinaryInstance::set_uid(const String &p_path, ResourceUID::ID p_uid) {
	Rewrite rw;
	Error err = open_rewrite(p_path, ".uidren", false, rw);
	if (err != OK) {
		return err;
	}
	local_path = p_path.get_base_dir();
	big_endian = rw.header.big_endian;

	bool old_file = rw.header.ver_format == 0;
	if (!old_file) {
		err = write_versions_and_type(p_path, rw);
		if (err == ERR_FILE_UNRECOGNIZED) {
			return err;
		}
		if (err != OK) {
			return finish_rewrite(p_path, rw);
		}
		rw.dst->store_64(rw.src->get_64()); // import metadata
		const uint32_t flags = rw.src->get_32();
		rw.src->get_64(); // the old UID
		old_file = !(flags & HEADER_FLAG_HAS_UIDS);
		if (!old_file) {
			rw.dst->store_32(flags);
			rw.dst->store_64(uint64_t(p_uid));
			if (flags & HEADER_FLAG_SCRIPT_CLASS) {
				rw.copy_string();
			}
			rw.copy_rest();
		}
	}
	if (old_file) {
		rw.src->close();
		rw.abandon();
		WARN_PRINT("This file is old, so it does not support UIDs, opening and resaving '" + p_path + "'.");
		return ERR_UNAVAILABLE;
	}
	return finish_rewrite(p_path, rw);
}

namespace {
// The dependency rewrite of a file too old to be rewritten in place: load it
// with the paths replaced and save it anew.
Error resave_old_file(const String &p_path, const HashMap<String, String> &p_map) {
	WARN_PRINT("This file is old, so it can't refactor dependencies, opening and resaving '" + p_path + "'.");
	Ref<FileAccess> f = FileAccess::open(p_path, FileAccess::READ);
	ERR_FAIL_COND_V_MSG(f.is_null(), ERR_FILE_CANT_OPEN, "Cannot open file '" + p_path + "'.");

	ResourceLoaderBinary loader;
	loader.local_path = resource_loader_internal::localize_path(p_path);
	loader.res_path = loader.local_path;
	loader.remaps = p_map;
	loader.open(f);
	ERR_FAIL_COND_V(loader.load() != OK, ERR_FILE_CORRUPT);
	const Ref<Resource> res = loader.get_resource();
	ERR_FAIL_COND_V(res.is_null(), ERR_FILE_CORRUPT);
	ERR_FAIL_NULL_V(ResourceFormatSaverBinary::singleton, ERR_UNAVAILABLE);
	return ResourceFormatSaverBinary::singleton->save(res, p_path, 0);
}
} // namespace

Error ResourceFormatLoaderBinary::rename_dependencies(const String &p_path, const HashMap<String, String> &p_map) {
	Rewrite rw;
	Error err = open_rewrite(p_path, ".depren", true, rw);
	if (err != OK) {
		return err;
	}
	const String local_path = p_path.get_base_dir();

	if (rw.header.ver_format == 0) {
		rw.src->close();
		rw.abandon();
		return resave_old_file(p_path, p_map);
	}
	err = write_versions_and_type(p_path, rw);
	if (err == ERR_FILE_UNRECOGNIZED) {
		return err;
	}
	if (err != OK) {
		return finish_rewrite(p_path, rw);
	}

	const uint64_t importmd_pos = rw.dst->get_position();
	const uint64_t importmd_ofs = rw.src->get_64();
	rw.dst->store_64(0);

	const uint32_t flags = rw.src->get_32();
	rw.dst->store_32(flags);
	rw.dst->store_64(rw.src->get_64());
	if (flags & HEADER_FLAG_SCRIPT_CLASS) {
		rw.copy_string();
	}
	for (uint32_t i = 0; i < RESERVED_FIELDS; i++) {
		rw.dst->store_32(0);
		rw.src->get_32();
	}

	const uint32_t string_count = rw.src->get_32();
	rw.failed = rw.failed || uint64_t(string_count) * 4 > rw.bytes_left();
	rw.dst->store_32(string_count);
	for (uint32_t i = 0; i < string_count && !rw.failed; i++) {
		rw.copy_string();
	}

	const bool using_uids = flags & HEADER_FLAG_HAS_UIDS;
	const uint32_t ext_count = rw.src->get_32();
	rw.failed = rw.failed || uint64_t(ext_count) * (using_uids ? 16 : 8) > rw.bytes_left();
	rw.dst->store_32(ext_count);
	for (uint32_t i = 0; i < ext_count && !rw.failed; i++) {
		const String type = rw.read_string();
		String path = rw.read_string();
		if (using_uids) {
			const ResourceUID::ID uid = ResourceUID::ID(rw.src->get_64());
			ResourceUID *uids = ResourceUID::get_singleton();
			if (uid != ResourceUID::INVALID_ID && uids && uids->has_id(uid)) {
				path = uids->get_id_path(uid);
			}
		}
		bool relative = false;
		if (!path.begins_with("res://")) {
			path = local_path.path_join(path).simplify_path();
			relative = true;
		}
		if (const String *renamed = p_map.getptr(path)) {
			path = *renamed;
		}
		const String full_path = path;
		if (relative) {
			path = local_path.path_to_file(path);
		}
		ResourceFormatSaverBinaryInstance::save_unicode_string(rw.dst, type);
		ResourceFormatSaverBinaryInstance::save_unicode_string(rw.dst, path);
		if (using_uids) {
			rw.dst->store_64(uint64_t(ResourceSaver::get_resource_id_for_path(full_path, false)));
		}
	}

	const int64_t size_diff = int64_t(rw.dst->get_position()) - int64_t(rw.src->get_position());

	const uint32_t int_count = rw.src->get_32();
	rw.failed = rw.failed || uint64_t(int_count) * 12 > rw.bytes_left();
	rw.dst->store_32(int_count);
	for (uint32_t i = 0; i < int_count && !rw.failed; i++) {
		rw.copy_string();
		rw.dst->store_64(uint64_t(int64_t(rw.src->get_64()) + size_diff));
	}
	if (!rw.failed) {
		rw.copy_rest();
		rw.dst->seek(importmd_pos);
		rw.dst->store_64(importmd_ofs == 0 ? 0 : uint64_t(int64_t(importmd_ofs) + size_diff));
	}
	return finish_rewrite(p_path, rw);
}
