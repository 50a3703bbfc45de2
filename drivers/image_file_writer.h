// Writes encoded image bytes to a file for the image savers.
#pragma once

#include "core/string/ustring.h"
#include "core/templates/vector.h"

// ERR_CANT_CREATE when the bytes are empty (the encoder failed) or a write fails.
Error write_image_file(const String &p_path, const Vector<uint8_t> &p_bytes, const char *p_format_name);
