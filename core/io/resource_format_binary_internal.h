// Helpers shared by the binary resource reader, saver and rewrites.
#pragma once

#include "core/io/file_access.h"
#include "core/string/ustring.h"

namespace resource_format_binary_internal {

// The versions after the magic; reading them switches p_f to the file's byte
// order (the two words before them are always little-endian).
struct HeaderStart {
	bool big_endian = false;
	bool reals_word = false;
	uint32_t ver_major = 0;
	uint32_t ver_minor = 0;
	uint32_t ver_format = 0;
};
HeaderStart read_header_start(FileAccess *p_f);
bool is_supported(const HeaderStart &p_h);
String unsupported_message(const String &p_path, const HeaderStart &p_h);

// Opens p_path for writing, plain or as an "RSCC" container.
Ref<FileAccess> open_for_writing(const String &p_path, bool p_compressed, Error &r_err);
// Closes a written file; false when a write or the close failed.
bool finish_writing(const Ref<FileAccess> &p_f);
// Puts p_temp in place of p_target; reports and fails (keeping p_temp) when
// that cannot be done.
Error replace_file(const String &p_temp, const String &p_target);
void remove_file(const String &p_path);

} // namespace resource_format_binary_internal
