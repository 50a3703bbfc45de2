// ZIP I/O over file access: the file-function table through which the ZIP
// library (Debian's minizip) reads and writes archives on an engine
// FileAccess, so archives may live under res://, user:// or anywhere, plus
// two helpers over the library's reading interface.
//
// State: the table's opaque pointer designates the caller's Ref<FileAccess>;
// zipio_open fills it and zipio_close empties it. The caller's reference must
// outlive the archive handle. Each handle is used by one thread at a time.
//
// The library's zlib streams allocate through zlib's own hooks (this table
// has no allocation members); zipio_mem_alloc and zipio_mem_free give other
// zlib users the engine allocator.
#pragma once

#include "core/io/file_access.h"

#include <ioapi.h>
#include <unzip.h>

// The file-function table for the archive behind p_file.
zlib_filefunc_def zipio_make_file_funcs(Ref<FileAccess> *p_file);

voidpf zipio_open(voidpf p_opaque, const char *p_fname, int p_mode);
uLong zipio_read(voidpf p_opaque, voidpf p_stream, void *p_buf, uLong p_size);
// The count written: 0 when the file refused the write.
uLong zipio_write(voidpf p_opaque, voidpf p_stream, const void *p_buf, uLong p_size);
long zipio_tell(voidpf p_opaque, voidpf p_stream);
long zipio_seek(voidpf p_opaque, voidpf p_stream, uLong p_offset, int p_origin);
int zipio_close(voidpf p_opaque, voidpf p_stream);
int zipio_testerror(voidpf p_opaque, voidpf p_stream);

// zlib allocation hooks over the engine allocator (zero-filled blocks).
voidpf zipio_mem_alloc(voidpf p_opaque, uInt p_items, uInt p_size);
void zipio_mem_free(voidpf p_opaque, voidpf p_address);

// The current entry's information and name (names of any length).
int zipio_current_entry_info(unzFile p_file, unz_file_info64 &r_info, String &r_name);
// Positions the archive on the first entry named p_name.
int zipio_locate_entry(unzFile p_file, const String &p_name, bool p_case_sensitive);
