// The console logger: messages to standard output or standard error with
// every line ending in CR LF, written with one WriteFile each and flushed;
// error reports coloured through the console attributes when standard output
// is a console, the plain two-line form otherwise. No state of its own; any
// thread may log (two concurrent reports may interleave).
#pragma once

#include "core/io/logger.h"

class WindowsTerminalLogger : public StdLogger {
public:
	void log_message(const char *p_format, va_list p_list, bool p_err) override __attribute__((format(printf, 2, 0)));
	void log_error(const char *p_function, const char *p_file, int p_line, const char *p_code, const char *p_rationale, bool p_editor_notify = false, ErrorType p_type = ERROR_TYPE_ERROR, const Vector<Ref<ScriptBacktrace>> &p_script_backtraces = {}) override;
};
