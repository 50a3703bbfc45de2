// The operating-system layer: one object, created by the platform entry point
// before anything else and reachable through OS::get_singleton(). Platform
// classes derive from it.
//
// The global lock is a process-wide recursive lock, valid from static
// initialisation on; it guards short process-wide sections (the error-handler
// list, the print-handler list) and is never held across a logger call.
#pragma once

#include "core/error_reporting/error_macros.h"

#include <cstdarg>

class OS {
	static OS *singleton;

	bool _verbose_stdout = false;
	bool _debug_stdout = false;
	bool _stdout_enabled = true;
	bool _stderr_enabled = true;

public:
	static OS *get_singleton() { return singleton; }

	// printf-style output; dropped when the matching switch is off.
	void print(const char *p_format, ...) __attribute__((format(printf, 2, 3)));
	void print_rich(const char *p_format, ...) __attribute__((format(printf, 2, 3)));
	void printerr(const char *p_format, ...) __attribute__((format(printf, 2, 3)));
	virtual void print_error(const char *p_function, const char *p_file, int p_line, const char *p_code, const char *p_rationale, bool p_editor_notify = false, ErrorType p_type = ERROR_TYPE_ERROR);

	bool is_stdout_verbose() const { return _verbose_stdout; }
	void set_verbose_stdout(bool p_enabled) { _verbose_stdout = p_enabled; }
	bool is_stdout_debug_enabled() const { return _debug_stdout; }
	void set_debug_stdout(bool p_enabled) { _debug_stdout = p_enabled; }
	bool is_stdout_enabled() const { return _stdout_enabled; }
	void set_stdout_enabled(bool p_enabled) { _stdout_enabled = p_enabled; }
	bool is_stderr_enabled() const { return _stderr_enabled; }
	void set_stderr_enabled(bool p_enabled) { _stderr_enabled = p_enabled; }

protected:
	// Where output ends up; the logger chain takes this over.
	virtual void _logv(bool p_err, const char *p_format, va_list p_list);

public:
	OS();
	virtual ~OS();
};

void _global_lock();
void _global_unlock();
