#include "core/os/os.h"

#include <pthread.h>
#include <cstdio>

OS *OS::singleton = nullptr;

namespace {
// Constant-initialised recursive lock: usable before any static constructor.
pthread_mutex_t global_mutex = PTHREAD_RECURSIVE_MUTEX_INITIALIZER_NP;
} // namespace

void _global_lock() {
	pthread_mutex_lock(&global_mutex);
}

void _global_unlock() {
	pthread_mutex_unlock(&global_mutex);
}

void OS::_logv(bool p_err, const char *p_format, va_list p_list) {
	FILE *f = p_err ? stderr : stdout;
	vfprintf(f, p_format, p_list);
	fflush(f);
}

void OS::print(const char *p_format, ...) {
	if (!_stdout_enabled) {
		return;
	}
	va_list argp;
	va_start(argp, p_format);
	_logv(false, p_format, argp);
	va_end(argp);
}

void OS::print_rich(const char *p_format, ...) {
	if (!_stdout_enabled) {
		return;
	}
	va_list argp;
	va_start(argp, p_format);
	_logv(false, p_format, argp);
	va_end(argp);
}

void OS::printerr(const char *p_format, ...) {
	if (!_stderr_enabled) {
		return;
	}
	va_list argp;
	va_start(argp, p_format);
	_logv(true, p_format, argp);
	va_end(argp);
}

void OS::print_error(const char *p_function, const char *p_file, int p_line, const char *p_code, const char *p_rationale, bool p_editor_notify, ErrorType p_type) {
	if (!_stderr_enabled) {
		return;
	}
	const char *text = (p_rationale && p_rationale[0]) ? p_rationale : p_code;
	printerr("%s: %s\n", _error_type_label(p_type), text);
	printerr("   at: %s (%s:%i)\n", p_function, p_file, p_line);
}

OS::OS() {
	singleton = this;
}

OS::~OS() {
	if (singleton == this) {
		singleton = nullptr;
	}
}
