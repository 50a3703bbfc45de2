// Reading and writing the settings files: the text project files
// (project.orvex, override.cfg), sectioned "key=value" lines in the engine's
// value text syntax, and whole-file writes of either format.
//
// Internal to core/config. Reading walks the file once and hands each entry
// to a callback in file order; writing goes to a temporary file beside the
// target that replaces it only once everything was written, so a failed save
// never leaves a truncated file behind.
#pragma once

#include "core/string/ustring.h"
#include "core/templates/hash_map.h"
#include "core/templates/vector.h"
#include "core/variant/variant.h"

namespace config_text {

// Called for every "[section]" line (p_key empty, p_value nil) and for every
// assignment; a result other than OK stops the read and is returned.
typedef Error (*EntryFunc)(void *p_userdata, const String &p_section, const String &p_key, const Variant &p_value);

// ERR_FILE_NOT_FOUND when the file cannot be opened; a syntax error gives the
// parser's error with r_line and r_error_text set (entries before it were
// handed over).
Error read(const String &p_path, EntryFunc p_func, void *p_userdata, int &r_line, String &r_error_text);

// One "key=value" line, the key quoted when it needs to be.
String entry_line(const String &p_key, const Variant &p_value);

// Writes the bytes to a temporary file beside p_path, then moves it over
// p_path. Errors are those of opening, writing or renaming; on an error the
// target is untouched and the temporary file removed.
Error write_replacing(const String &p_path, const uint8_t *p_data, uint64_t p_length);
// The same with p_text as UTF-8.
Error write_replacing(const String &p_path, const String &p_text);

} // namespace config_text
