#include "core/os/os.h"

#include "core/io/logger.h"
#include "core/os/memory.h"

#include <pthread.h>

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
	MutexLock lock(logger_lock);
	if (_logger) {
		_logger->logv(p_format, p_list, p_err);
	}
}

void OS::_set_logger(CompositeLogger *p_logger) {
	CompositeLogger *old;
	{
		MutexLock lock(logger_lock);
		old = _logger;
		_logger = p_logger;
	}
	// No thread can reach the old chain any more; its loggers may even print
	// while they go, into the new one.
	if (old && old != p_logger) {
		memdelete(old);
	}
}

void OS::add_logger(Logger *p_logger) {
	ERR_FAIL_NULL(p_logger);
	MutexLock lock(logger_lock);
	if (_logger) {
		_logger->add_logger(p_logger);
	} else {
		_logger = memnew(CompositeLogger({ p_logger }));
	}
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
	MutexLock lock(logger_lock);
	if (_logger) {
		_logger->log_error(p_function, p_file, p_line, p_code, p_rationale, p_editor_notify, p_type);
	}
}

OS::OS() {
	singleton = this;
	_set_logger(memnew(CompositeLogger({ memnew(StdLogger) })));
}

OS::~OS() {
	_set_logger(nullptr);
	if (singleton == this) {
		singleton = nullptr;
	}
}
