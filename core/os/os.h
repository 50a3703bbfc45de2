// The operating-system layer: one object, created by the platform entry point
// before anything else and reachable through OS::get_singleton(). Platform
// classes derive from it.
//
// The global lock is a process-wide recursive lock, valid from static
// initialisation on; it guards short process-wide sections (the error-handler
// list, the print-handler list) and is never held across a logger call.
//
// Output goes through one owned CompositeLogger, the logger chain. Any thread
// may print; a separate recursive lock serialises printing against changes of
// the chain (_set_logger, add_logger), so a chain is never deleted or grown
// while another thread writes through it. A logger may print again from
// inside its own call on the same thread. The output switches are plain
// fields, written during start-up and read afterwards without locking.
#pragma once

#include "core/error_reporting/error_macros.h"
#include "core/os/mutex.h"

#include <cstdarg>

class CompositeLogger;
class Logger;

class OS {
	static OS *singleton;

	Mutex logger_lock;
	CompositeLogger *_logger = nullptr;

	bool _verbose_stdout = false;
	bool _debug_stdout = false;
	bool _stdout_enabled = true;
	bool _stderr_enabled = true;

public:
	static OS *get_singleton() { return singleton; }

	// printf-style output; dropped when the matching switch is off or there
	// is no logger chain.
	void print(const char *p_format, ...) __attribute__((format(printf, 2, 3)));
	void print_rich(const char *p_format, ...) __attribute__((format(printf, 2, 3)));
	void printerr(const char *p_format, ...) __attribute__((format(printf, 2, 3)));
	virtual void print_error(const char *p_function, const char *p_file, int p_line, const char *p_code, const char *p_rationale, bool p_editor_notify = false, ErrorType p_type = ERROR_TYPE_ERROR);

	// Deletes the current chain with all its loggers and keeps p_logger
	// (owned from now on; null leaves the OS without output).
	void _set_logger(CompositeLogger *p_logger);
	// Appends p_logger (owned from now on) to the chain, making a chain of
	// it alone when there is none.
	void add_logger(Logger *p_logger);

	bool is_stdout_verbose() const { return _verbose_stdout; }
	void set_verbose_stdout(bool p_enabled) { _verbose_stdout = p_enabled; }
	bool is_stdout_debug_enabled() const { return _debug_stdout; }
	void set_debug_stdout(bool p_enabled) { _debug_stdout = p_enabled; }
	bool is_stdout_enabled() const { return _stdout_enabled; }
	void set_stdout_enabled(bool p_enabled) { _stdout_enabled = p_enabled; }
	bool is_stderr_enabled() const { return _stderr_enabled; }
	void set_stderr_enabled(bool p_enabled) { _stderr_enabled = p_enabled; }

private:
	void _logv(bool p_err, const char *p_format, va_list p_list) __attribute__((format(printf, 3, 0)));

public:
	OS();
	virtual ~OS();
};

void _global_lock();
void _global_unlock();
