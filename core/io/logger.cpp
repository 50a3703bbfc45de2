#include "core/io/logger.h"

#include "core/os/memory.h"

#include <cstdio>

void Logger::logf_error(const char *p_format, ...) {
	va_list argp;
	va_start(argp, p_format);
	logv(p_format, argp, true);
	va_end(argp);
}

void Logger::log_error(const char *p_function, const char *p_file, int p_line, const char *p_code, const char *p_rationale, bool p_editor_notify, ErrorType p_type, const Vector<Ref<ScriptBacktrace>> &p_script_backtraces) {
	(void)p_editor_notify;
	const char *text = (p_rationale && p_rationale[0]) ? p_rationale : (p_code ? p_code : "");
	logf_error("%s: %s\n", _error_type_label(p_type), text);
	logf_error("   at: %s (%s:%i)\n", p_function ? p_function : "", p_file ? p_file : "", p_line);
	for (int i = 0; i < p_script_backtraces.size(); i++) {
		const Ref<ScriptBacktrace> &backtrace = p_script_backtraces[i];
		if (backtrace.is_valid() && !backtrace->is_empty()) {
			logf_error("%s\n", backtrace->format(3, 4).utf8().get_data());
		}
	}
}

void StdLogger::logv(const char *p_format, va_list p_list, bool p_err) {
	vfprintf(p_err ? stderr : stdout, p_format, p_list);
}

CompositeLogger::CompositeLogger(Logger *const *p_loggers, uint32_t p_count) {
	for (uint32_t i = 0; i < p_count; i++) {
		add_logger(p_loggers[i]);
	}
}

CompositeLogger::~CompositeLogger() {
	for (uint32_t i = 0; i < count; i++) {
		memdelete(loggers[i]);
	}
	Memory::free_static(loggers);
}

void CompositeLogger::add_logger(Logger *p_logger) {
	ERR_FAIL_NULL(p_logger);
	Logger **grown = static_cast<Logger **>(Memory::realloc_static(loggers, sizeof(Logger *) * (count + 1)));
	if (grown == nullptr) {
		// Still the owner: the logger would leak otherwise.
		memdelete(p_logger);
		ERR_FAIL_MSG("Out of memory while adding a logger.");
	}
	loggers = grown;
	loggers[count++] = p_logger;
}

void CompositeLogger::logv(const char *p_format, va_list p_list, bool p_err) {
	for (uint32_t i = 0; i < count; i++) {
		// Each logger consumes its own copy of the arguments.
		va_list copy;
		va_copy(copy, p_list);
		loggers[i]->logv(p_format, copy, p_err);
		va_end(copy);
	}
}

void CompositeLogger::log_error(const char *p_function, const char *p_file, int p_line, const char *p_code, const char *p_rationale, bool p_editor_notify, ErrorType p_type, const Vector<Ref<ScriptBacktrace>> &p_script_backtraces) {
	for (uint32_t i = 0; i < count; i++) {
		loggers[i]->log_error(p_function, p_file, p_line, p_code, p_rationale, p_editor_notify, p_type, p_script_backtraces);
	}
}
