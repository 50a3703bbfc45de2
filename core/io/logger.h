// Where printed text and error reports end up.
//
// A Logger receives printf-style text (logv, with a flag for error output) and
// error reports (log_error, which formats the two-line report and hands it to
// logv as error output). StdLogger writes to the standard streams.
// CompositeLogger forwards everything to the loggers it owns and deletes them
// with itself.
//
// Loggers are not locked themselves: the OS object serialises every call into
// its chain and every change of it, so any thread may print through the OS.
#pragma once

#include "core/error_reporting/error_macros.h"
#include "core/object/script_backtrace.h"
#include "core/templates/vector.h"

#include <cstdarg>
#include <initializer_list>

class Logger {
protected:
	// Formats into logv as error output.
	void logf_error(const char *p_format, ...) __attribute__((format(printf, 2, 3)));

public:
	virtual void logv(const char *p_format, va_list p_list, bool p_err) __attribute__((format(printf, 2, 0))) = 0;

	// "LABEL: text" with the rationale when non-empty, else the code, then
	// "   at: function (file:line)", then every script backtrace that has
	// frames. Report texts are printed as they are, never used as a format.
	virtual void log_error(const char *p_function, const char *p_file, int p_line, const char *p_code, const char *p_rationale, bool p_editor_notify = false, ErrorType p_type = ERROR_TYPE_ERROR, const Vector<Ref<ScriptBacktrace>> &p_script_backtraces = {});

	virtual ~Logger() {}
};

// Standard output, or standard error for error output.
class StdLogger : public Logger {
public:
	void logv(const char *p_format, va_list p_list, bool p_err) override __attribute__((format(printf, 2, 0)));
};

class CompositeLogger : public Logger {
	Logger **loggers = nullptr;
	uint32_t count = 0;

public:
	void logv(const char *p_format, va_list p_list, bool p_err) override __attribute__((format(printf, 2, 0)));
	void log_error(const char *p_function, const char *p_file, int p_line, const char *p_code, const char *p_rationale, bool p_editor_notify = false, ErrorType p_type = ERROR_TYPE_ERROR, const Vector<Ref<ScriptBacktrace>> &p_script_backtraces = {}) override;

	// Takes ownership of p_logger; null is refused.
	void add_logger(Logger *p_logger);

	// Takes ownership of every listed logger.
	CompositeLogger(Logger *const *p_loggers, uint32_t p_count);
	CompositeLogger(std::initializer_list<Logger *> p_loggers) :
		CompositeLogger(p_loggers.begin(), uint32_t(p_loggers.size())) {}
	~CompositeLogger() override;

	CompositeLogger(const CompositeLogger &) = delete;
	CompositeLogger &operator=(const CompositeLogger &) = delete;
};
