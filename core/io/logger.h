// Where printed text and error reports end up.
//
// A Logger receives printf-style text (log_message, with a flag for error
// output) and error reports (log_error, which formats the two-line report and
// hands it to log_message as error output). The process-wide switches
// (_print_line_enabled for normal output, _print_error_enabled for errors)
// silence that kind of output: errors in every logger, normal output in the
// print functions (print_raw writes regardless), log_printf and the file. StdLogger writes to the standard
// streams. RotatedFileLogger writes one log file per run, keeping a bounded
// number of timestamped copies of earlier runs beside it. CompositeLogger
// forwards everything to the loggers it owns and deletes them with itself.
//
// Threads: the OS object serialises every call into its chain and every
// change of it, so any thread may print through the OS. RotatedFileLogger
// also serialises its own writes, since its one file handle is shared.
#pragma once

#include "core/error_reporting/error_macros.h"
#include "core/object/script_backtrace.h"
#include "core/os/mutex.h"
#include "core/templates/vector.h"

#include <cstdarg>
#include <initializer_list>

class FileAccess;
class RefCounted;

class Logger {
protected:
	static bool flush_on_print;

public:
	// Whether output of that kind is switched on process-wide.
	static bool is_output_enabled(bool p_is_error);
	// Flush the console (and log file) after every normal line.
	static void set_flush_on_print(bool p_enabled) { flush_on_print = p_enabled; }

	virtual void log_message(const char *p_format, va_list p_list, bool p_err) __attribute__((format(printf, 2, 0))) = 0;

	// "LABEL: text" with the rationale when non-empty, else the code, then
	// "   at: function (file:line)", then every script backtrace that has
	// frames. Nothing when error output is off. Report texts are printed as
	// they are, never used as a format.
	virtual void log_error(const char *p_function, const char *p_file, int p_line, const char *p_code, const char *p_rationale, bool p_editor_notify = false, ErrorType p_type = ERROR_TYPE_ERROR, const Vector<Ref<ScriptBacktrace>> &p_script_backtraces = {});

	// log_message when that kind of output is on.
	void log_printf(const char *p_format, ...) __attribute__((format(printf, 2, 3)));
	void log_printf_error(const char *p_format, ...) __attribute__((format(printf, 2, 3)));

	virtual ~Logger() {}
};

// Standard output, or standard error for error output.
class StdLogger : public Logger {
public:
	void log_message(const char *p_format, va_list p_list, bool p_err) override __attribute__((format(printf, 2, 0)));
};

// Writes p_base_path (for example "user://logs/orvex.log"), truncated at
// construction after the previous run's file was copied to a backup named
// base + local timestamp + extension ("orvex2025-01-31T23.59.07.log"). At most
// p_max_files - 1 backups are kept, the oldest removed first; with one file
// (or fewer asked) no backup is made. When the file cannot be opened every
// message is dropped.
class RotatedFileLogger : public Logger {
	String base_path;
	int max_files;
	Ref<FileAccess> file;
	// Strips terminal control sequences when the pattern class exists.
	Ref<RefCounted> strip_regex;
	Mutex file_lock;

	void clear_old_backups();
	void rotate_file();

public:
	void log_message(const char *p_format, va_list p_list, bool p_err) override __attribute__((format(printf, 2, 0)));

	RotatedFileLogger(const String &p_base_path, int p_max_files = 10);
	~RotatedFileLogger() override;
};

class CompositeLogger : public Logger {
	Logger **loggers = nullptr;
	uint32_t count = 0;

public:
	void log_message(const char *p_format, va_list p_list, bool p_err) override __attribute__((format(printf, 2, 0)));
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
