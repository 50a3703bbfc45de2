// Path forms shared by the Windows file, directory and OS classes. The
// native form handed to Win32 calls is absolute, simplified, backslashed and
// carries the long-path prefix "\\?\" unless it names a network share; the
// engine form uses "/" and has no prefix.
#pragma once

#include "core/string/ustring.h"

// The process's current directory as the system reports it (native form).
String windows_current_directory_native();
// The process's current directory in engine form.
String windows_current_directory();
// p_native without "\\?\", with "/" for "\".
String windows_engine_path(const String &p_native);
// p_path (engine form; relative paths are joined to p_base) in native form.
String windows_native_path(const String &p_path, const String &p_base);
