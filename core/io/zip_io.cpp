#include "core/io/zip_io.h"

#include "core/error_reporting/error_macros.h"
#include "core/os/memory.h"

#include <cstring>

namespace {

// The file behind an opaque pointer, or null after a report.
Ref<FileAccess> *file_of(voidpf p_opaque) {
	Ref<FileAccess> *fa = reinterpret_cast<Ref<FileAccess> *>(p_opaque);
	ERR_FAIL_NULL_V(fa, nullptr);
	ERR_FAIL_COND_V(fa->is_null(), nullptr);
	return fa;
}

} // namespace

voidpf zipio_open(voidpf p_opaque, const char *p_fname, int p_mode) {
	Ref<FileAccess> *fa = reinterpret_cast<Ref<FileAccess> *>(p_opaque);
	ERR_FAIL_NULL_V(fa, nullptr);
	String fname;
	fname.append_utf8(p_fname);
	int file_access_mode = 0;
	if (p_mode & ZLIB_FILEFUNC_MODE_CREATE) {
		file_access_mode = FileAccess::WRITE_READ;
	} else {
		file_access_mode = p_mode & ZLIB_FILEFUNC_MODE_READWRITEFILTER;
	}
	(*fa) = FileAccess::open(fname, file_access_mode);
	if (fa->is_null()) {
		return nullptr;
	}
	return p_opaque;
}

uLong zipio_read(voidpf p_opaque, voidpf, void *p_buf, uLong p_size) {
	Ref<FileAccess> *fa = file_of(p_opaque);
	if (fa == nullptr) {
		return 0;
	}
	return (*fa)->get_buffer(static_cast<uint8_t *>(p_buf), p_size);
}

uLong zipio_write(voidpf p_opaque, voidpf, const void *p_buf, uLong p_size) {
	Ref<FileAccess> *fa = file_of(p_opaque);
	if (fa == nullptr) {
		return 0;
	}
	// The library checks the count: a refused write must not look complete.
	return (*fa)->store_buffer(static_cast<const uint8_t *>(p_buf), p_size) ? p_size : 0;
}

long zipio_tell(voidpf p_opaque, voidpf) {
	Ref<FileAccess> *fa = file_of(p_opaque);
	if (fa == nullptr) {
		return 0;
	}
	return long((*fa)->get_position());
}

long zipio_seek(voidpf p_opaque, voidpf, uLong p_offset, int p_origin) {
	Ref<FileAccess> *fa = file_of(p_opaque);
	if (fa == nullptr) {
		return 0;
	}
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

int zipio_close(voidpf p_opaque, voidpf) {
	Ref<FileAccess> *fa = file_of(p_opaque);
	if (fa == nullptr) {
		return 0;
	}
	fa->unref();
	return 0;
}

int zipio_testerror(voidpf p_opaque, voidpf) {
	Ref<FileAccess> *fa = reinterpret_cast<Ref<FileAccess> *>(p_opaque);
	ERR_FAIL_NULL_V(fa, 1);
	ERR_FAIL_COND_V(fa->is_null(), 0);
	return (*fa)->get_error() != OK ? 1 : 0;
}

voidpf zipio_mem_alloc(voidpf, uInt p_items, uInt p_size) {
	return Memory::alloc_static<true>(size_t(p_items) * size_t(p_size));
}

void zipio_mem_free(voidpf, voidpf p_address) {
	Memory::free_static(p_address);
}

zlib_filefunc_def zipio_make_file_funcs(Ref<FileAccess> *p_file) {
	zlib_filefunc_def io;
	io.opaque = p_file;
	io.zopen_file = zipio_open;
	io.zread_file = zipio_read;
	io.zwrite_file = zipio_write;
	io.ztell_file = zipio_tell;
	io.zseek_file = zipio_seek;
	io.zclose_file = zipio_close;
	io.zerror_file = zipio_testerror;
	return io;
}

int zipio_current_entry_info(unzFile p_file, unz_file_info64 &r_info, String &r_name) {
	static constexpr uLong NAME_BUFFER = 16384;
	char buf[NAME_BUFFER];
	int err = unzGetCurrentFileInfo64(p_file, &r_info, buf, NAME_BUFFER, nullptr, 0, nullptr, 0);
	if (err == UNZ_OK && r_info.size_filename <= NAME_BUFFER) {
		r_name = String();
		r_name.append_utf8(buf, int(r_info.size_filename));
		return UNZ_OK;
	}
	if (err != UNZ_OK && r_info.size_filename == 0) {
		err = unzGetCurrentFileInfo64(p_file, &r_info, nullptr, 0, nullptr, 0, nullptr, 0);
		if (err != UNZ_OK) {
			return err;
		}
		r_name = String();
		return UNZ_OK;
	}
	// A longer name goes through a heap buffer of its own size.
	const uLong len = MAX(r_info.size_filename, uLong(2));
	char *heap = static_cast<char *>(Memory::alloc_static(len));
	err = unzGetCurrentFileInfo64(p_file, &r_info, heap, len, nullptr, 0, nullptr, 0);
	if (err != UNZ_OK) {
		Memory::free_static(heap);
		return err;
	}
	r_name = String();
	r_name.append_utf8(heap, int(MIN(r_info.size_filename, len)));
	Memory::free_static(heap);
	return UNZ_OK;
}

int zipio_locate_entry(unzFile p_file, const String &p_name, bool p_case_sensitive) {
	int err = unzGoToFirstFile(p_file);
	if (err != UNZ_OK) {
		return err;
	}
	while (true) {
		unz_file_info64 info;
		String name;
		err = zipio_current_entry_info(p_file, info, name);
		if (err != UNZ_OK) {
			return err;
		}
		if (p_case_sensitive ? name == p_name : name.nocasecmp_to(p_name) == 0) {
			return UNZ_OK;
		}
		err = unzGoToNextFile(p_file);
		if (err != UNZ_OK) {
			return err;
		}
	}
}
