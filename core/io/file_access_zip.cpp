#include "core/io/file_access_zip.h"

#include "core/error_reporting/error_macros.h"
#include "core/templates/local_vector.h"
#include "core/variant/variant_glue.h"

#include <unzip.h>

namespace {

// minizip's file functions, over FileAccess. The stream is a heap-held Ref.

voidpf orvex_open(voidpf p_opaque, const void *p_fname, int p_mode) {
	if (p_mode & ZLIB_FILEFUNC_MODE_WRITE) {
		return nullptr;
	}
	String name;
	name.append_utf8((const char *)p_fname);
	Ref<FileAccess> f = FileAccess::open(name, FileAccess::READ);
	ERR_FAIL_COND_V(f.is_null(), nullptr);
	return memnew(Ref<FileAccess>(f));
}

uLong orvex_read(voidpf p_opaque, voidpf p_stream, void *p_buf, uLong p_size) {
	Ref<FileAccess> *fa = reinterpret_cast<Ref<FileAccess> *>(p_stream);
	return uLong((*fa)->get_buffer((uint8_t *)p_buf, p_size));
}

uLong orvex_write(voidpf p_opaque, voidpf p_stream, const void *p_buf, uLong p_size) {
	return 0;
}

ZPOS64_T orvex_tell(voidpf p_opaque, voidpf p_stream) {
	Ref<FileAccess> *fa = reinterpret_cast<Ref<FileAccess> *>(p_stream);
	return (*fa)->get_position();
}

long orvex_seek(voidpf p_opaque, voidpf p_stream, ZPOS64_T p_offset, int p_origin) {
	Ref<FileAccess> *fa = reinterpret_cast<Ref<FileAccess> *>(p_stream);
	uint64_t pos = p_offset;
	switch (p_origin) {
		case ZLIB_FILEFUNC_SEEK_CUR:
			pos = (*fa)->get_position() + p_offset;
			break;
		case ZLIB_FILEFUNC_SEEK_END:
			pos = (*fa)->get_length() + p_offset;
			break;
		default:
			break;
	}
	(*fa)->seek(pos);
	return 0;
}

int orvex_close(voidpf p_opaque, voidpf p_stream) {
	Ref<FileAccess> *fa = reinterpret_cast<Ref<FileAccess> *>(p_stream);
	memdelete(fa);
	return 0;
}

int orvex_testerror(voidpf p_opaque, voidpf p_stream) {
	Ref<FileAccess> *fa = reinterpret_cast<Ref<FileAccess> *>(p_stream);
	return ((*fa)->get_error() != OK) ? 1 : 0;
}

unzFile open_archive(const String &p_path) {
	zlib_filefunc64_def io;
	io.zopen64_file = orvex_open;
	io.zread_file = orvex_read;
	io.zwrite_file = orvex_write;
	io.ztell64_file = orvex_tell;
	io.zseek64_file = orvex_seek;
	io.zclose_file = orvex_close;
	io.zerror_file = orvex_testerror;
	io.opaque = nullptr;
	const CharString path = p_path.utf8();
	return unzOpen2_64(path.get_data(), &io);
}

// The current entry's full name (no length limit) and information.
int current_entry(unzFile p_file, unz_file_info64 &r_info, String &r_name) {
	int err = unzGetCurrentFileInfo64(p_file, &r_info, nullptr, 0, nullptr, 0, nullptr, 0);
	if (err != UNZ_OK) {
		return err;
	}
	LocalVector<char> name;
	name.resize(uint32_t(r_info.size_filename) + 1);
	err = unzGetCurrentFileInfo64(p_file, &r_info, name.ptr(), uLong(name.size()), nullptr, 0, nullptr, 0);
	if (err != UNZ_OK) {
		return err;
	}
	name[r_info.size_filename] = 0;
	r_name = String();
	r_name.append_utf8(name.ptr(), int(strlen(name.ptr())));
	return UNZ_OK;
}

} // namespace

// --- ZipArchive -------------------------------------------------------------------

ZipArchive *ZipArchive::instance = nullptr;

ZipArchive *ZipArchive::get_singleton() {
	if (!instance) {
		instance = memnew(ZipArchive);
	}
	return instance;
}

ZipArchive::~ZipArchive() {
	if (instance == this) {
		instance = nullptr;
	}
}

String ZipArchive::_entry_key(const String &p_path) {
	// Every spelling the registry accepts for a path finds the same entry.
	return "res://" + p_path.simplify_path().trim_prefix("res://");
}

bool ZipArchive::try_open_pack(const String &p_path, bool p_replace_files, uint64_t p_offset) {
	ERR_FAIL_COND_V_MSG(p_offset != 0, false, "Invalid PCK data. Note that loading files with a non-zero offset isn't supported with ZIP archives.");
	const String ext = p_path.get_extension();
	if (ext.nocasecmp_to("zip") != 0 && ext.nocasecmp_to("pcz") != 0) {
		return false;
	}

	unzFile zfile = open_archive(p_path);
	ERR_FAIL_NULL_V(zfile, false);

	unz_global_info64 gi;
	int err = unzGetGlobalInfo64(zfile, &gi);
	if (err != UNZ_OK) {
		unzClose(zfile);
		ERR_FAIL_COND_V(err != UNZ_OK, false);
	}

	const int pkg_num = package_paths.size();
	package_paths.push_back(p_path);

	for (uint64_t i = 0; i < gi.number_entry; i++) {
		unz_file_info64 info;
		String name;
		err = current_entry(zfile, info, name);
		if (err == UNZ_OK) {
			unz64_file_pos pos;
			unzGetFilePos64(zfile, &pos);
			ZipEntryRef ref;
			ref.package_index = pkg_num;
			ref.pos_in_zip_directory = pos.pos_in_zip_directory;
			ref.num_of_file = pos.num_of_file;
			const String fname = "res://" + name;
			// Folder records carry no data.
			if (!name.ends_with("/")) {
				entries[_entry_key(fname)] = ref;
				PackedData::get_singleton()->add_path(p_path, fname, 1, 0, nullptr, this, p_replace_files, false);
			}
		} else {
			ERR_PRINT("Condition \"err != (0)\" is true. Continuing.");
		}
		if (i + 1 < gi.number_entry && unzGoToNextFile(zfile) != UNZ_OK) {
			break;
		}
	}
	unzClose(zfile);
	return true;
}

Ref<FileAccess> ZipArchive::get_file(const String &p_path, PackedFileEntry *p_file) {
	Ref<FileAccessZip> f = memnew(FileAccessZip(p_path, *p_file));
	if (!f->is_open()) {
		return nullptr;
	}
	return f;
}

bool ZipArchive::file_exists(const String &p_name) const {
	return entries.has(_entry_key(p_name));
}

void *ZipArchive::get_file_handle(const String &p_file) const {
	ERR_FAIL_COND_V_MSG(!file_exists(p_file), nullptr, vformat("File '%s' doesn't exist.", p_file));
	const ZipEntryRef &file = entries[_entry_key(p_file)];

	unzFile pkg = open_archive(package_paths[file.package_index]);
	ERR_FAIL_NULL_V_MSG(pkg, nullptr, vformat("Cannot open file '%s'.", package_paths[file.package_index]));

	unz64_file_pos pos;
	pos.pos_in_zip_directory = file.pos_in_zip_directory;
	pos.num_of_file = file.num_of_file;
	if (unzGoToFilePos64(pkg, &pos) != UNZ_OK || unzOpenCurrentFile(pkg) != UNZ_OK) {
		unzClose(pkg);
		ERR_FAIL_V(nullptr);
	}
	return pkg;
}

void ZipArchive::close_handle(void *p_file) const {
	ERR_FAIL_NULL_MSG(p_file, "Cannot close a file if none is open.");
	unzCloseCurrentFile(p_file);
	unzClose(p_file);
}

// --- FileAccessZip ------------------------------------------------------------------

FileAccessZip::FileAccessZip(const String &p_path, const PackedFileEntry &p_file) {
	open_internal(p_path, FileAccess::READ);
}

Error FileAccessZip::open_internal(const String &p_path, int p_mode_flags) {
	close();
	ERR_FAIL_COND_V(p_mode_flags & FileAccess::WRITE, FAILED);
	ZipArchive *arch = ZipArchive::get_singleton();
	ERR_FAIL_NULL_V(arch, FAILED);
	zfile = arch->get_file_handle(p_path);
	ERR_FAIL_NULL_V(zfile, FAILED);

	unz_file_info64 info;
	const int err = unzGetCurrentFileInfo64(zfile, &info, nullptr, 0, nullptr, 0, nullptr, 0);
	if (err != UNZ_OK) {
		close();
		ERR_FAIL_COND_V(err != UNZ_OK, FAILED);
	}
	uncompressed_size = info.uncompressed_size;
	at_eof = false;
	return OK;
}

void FileAccessZip::close() {
	if (!zfile) {
		return;
	}
	ZipArchive::get_singleton()->close_handle(zfile);
	zfile = nullptr;
}

uint64_t FileAccessZip::get_position() const {
	ERR_FAIL_NULL_V(zfile, 0);
	return unztell64(zfile);
}

void FileAccessZip::seek(uint64_t p_position) {
	ERR_FAIL_NULL(zfile);
	// minizip cannot seek inside an open entry: going back restarts the
	// entry, and going forward reads and drops what lies between.
	uint64_t pos = unztell64(zfile);
	if (p_position < pos) {
		unzCloseCurrentFile(zfile);
		if (unzOpenCurrentFile(zfile) != UNZ_OK) {
			ZipArchive::get_singleton()->close_handle(zfile);
			zfile = nullptr;
			ERR_FAIL_MSG("Cannot reopen the zip entry to seek in it.");
		}
		pos = 0;
	}
	uint8_t skip[512];
	while (pos < p_position) {
		const unsigned chunk = unsigned(MIN(p_position - pos, uint64_t(sizeof(skip))));
		const int read = unzReadCurrentFile(zfile, skip, chunk);
		if (read <= 0) {
			break;
		}
		pos += uint64_t(read);
	}
	at_eof = false;
}

void FileAccessZip::seek_end(int64_t p_position) {
	ERR_FAIL_NULL(zfile);
	seek(uint64_t(int64_t(get_length()) + p_position));
}

uint64_t FileAccessZip::get_length() const {
	ERR_FAIL_NULL_V(zfile, 0);
	return uncompressed_size;
}

bool FileAccessZip::eof_reached() const {
	ERR_FAIL_NULL_V(zfile, true);
	return at_eof;
}

uint64_t FileAccessZip::get_buffer(uint8_t *p_dst, uint64_t p_length) const {
	ERR_FAIL_COND_V(!p_dst && p_length > 0, 0);
	ERR_FAIL_NULL_V(zfile, 0);

	at_eof = unzeof(zfile);
	if (at_eof) {
		return 0;
	}
	// The library reads at most 4 GiB per call.
	uint64_t total = 0;
	while (total < p_length) {
		const unsigned chunk = unsigned(MIN(p_length - total, uint64_t(1) << 30));
		const int read = unzReadCurrentFile(zfile, p_dst + total, chunk);
		ERR_FAIL_COND_V(read < 0, total);
		total += uint64_t(read);
		if (unsigned(read) < chunk) {
			at_eof = true;
			break;
		}
	}
	return total;
}

Error FileAccessZip::get_error() const {
	if (!zfile) {
		return ERR_UNCONFIGURED;
	}
	return eof_reached() ? ERR_FILE_EOF : OK;
}

void FileAccessZip::flush() {
	ERR_FAIL();
}

bool FileAccessZip::store_buffer(const uint8_t *p_src, uint64_t p_length) {
	ERR_FAIL_V(false);
}
