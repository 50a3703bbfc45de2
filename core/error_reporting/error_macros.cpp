#include "core/error_reporting/error_macros.h"

#include "core/object/script_language.h"
#include "core/os/os.h"
#include "core/string/ustring.h"

#include <cinttypes>
#include <cstdio>

namespace {

// Set while this thread is inside a report, so that a report made from a
// logger or handler cannot recurse.
thread_local bool reporting = false;

ErrorHandlerList *error_handler_list = nullptr;

void print_fallback(bool p_reentry, const char *p_function, const char *p_file, int p_line, const char *p_text, ErrorType p_type) {
	if (p_reentry) {
		fprintf(stderr, "While attempting to print an error, another error was printed:\n");
	}
	fprintf(stderr, "%s: %s\n", _error_type_label(p_type), p_text);
	if (p_function && p_file) {
		fprintf(stderr, "   at: %s (%s:%i)\n", p_function, p_file, p_line);
	}
}

void call_handlers(const char *p_function, const char *p_file, int p_line, const char *p_error, const char *p_message, bool p_editor_notify, ErrorType p_type) {
	_global_lock();
	for (ErrorHandlerList *l = error_handler_list; l; l = l->next) {
		l->errfunc(l->userdata, p_function, p_file, p_line, p_error, p_message, p_editor_notify, p_type);
	}
	_global_unlock();
}

// Unlinks p_handler if listed; the global lock must be held.
void unlink_handler(const ErrorHandlerList *p_handler) {
	ErrorHandlerList *prev = nullptr;
	for (ErrorHandlerList *l = error_handler_list; l; prev = l, l = l->next) {
		if (l == p_handler) {
			(prev ? prev->next : error_handler_list) = l->next;
			return;
		}
	}
}

} // namespace

const char *_error_type_label(int p_type) {
	switch (p_type) {
		case ERROR_TYPE_ERROR:
			return "ERROR";
		case ERROR_TYPE_WARNING:
			return "WARNING";
		case ERROR_TYPE_SCRIPT:
			return "SCRIPT ERROR";
		case ERROR_TYPE_SHADER:
			return "SHADER ERROR";
		default:
			return "UNKNOWN ERROR";
	}
}

void add_error_handler(ErrorHandlerList *p_handler) {
	// One locked section, so that no report sees the record missing in between.
	_global_lock();
	unlink_handler(p_handler);
	p_handler->next = error_handler_list;
	error_handler_list = p_handler;
	_global_unlock();
}

void remove_error_handler(const ErrorHandlerList *p_handler) {
	_global_lock();
	unlink_handler(p_handler);
	_global_unlock();
}

void _err_print_error(const char *p_function, const char *p_file, int p_line, const char *p_error, const char *p_message, bool p_editor_notify, ErrorType p_type) {
	if (p_error == nullptr) {
		p_error = "";
	}
	if (p_message == nullptr) {
		p_message = "";
	}
	const char *chosen = p_message[0] ? p_message : p_error;
	if (reporting) {
		print_fallback(true, p_function, p_file, p_line, chosen, p_type);
		return;
	}
	reporting = true;
	if (OS *os = OS::get_singleton()) {
		const Vector<Ref<ScriptBacktrace>> backtraces = ScriptRegistry::capture_script_backtraces(false);
		os->print_error(p_function, p_file, p_line, p_error, p_message, p_editor_notify, p_type, backtraces);
	} else {
		print_fallback(false, p_function, p_file, p_line, chosen, p_type);
	}
	call_handlers(p_function, p_file, p_line, p_error, p_message, p_editor_notify, p_type);
	reporting = false;
}

void _err_print_error(const char *p_function, const char *p_file, int p_line, const char *p_error, bool p_editor_notify, ErrorType p_type) {
	_err_print_error(p_function, p_file, p_line, p_error, "", p_editor_notify, p_type);
}

void _err_print_index_error(const char *p_function, const char *p_file, int p_line, int64_t p_index, int64_t p_size, const char *p_index_str, const char *p_size_str, const char *p_message, bool p_editor_notify, bool p_fatal) {
	// Expression texts come from the source and are short; a long one is cut.
	char text[512];
	snprintf(text, sizeof(text), "%sIndex %s = %" PRId64 " is out of bounds (%s = %" PRId64 ").", p_fatal ? "FATAL: " : "", p_index_str, p_index, p_size_str, p_size);
	_err_print_error(p_function, p_file, p_line, text, p_message, p_editor_notify, ERROR_TYPE_ERROR);
}

void _err_print_error(const char *p_function, const char *p_file, int p_line, const String &p_error, bool p_editor_notify, ErrorType p_type) {
	_err_print_error(p_function, p_file, p_line, p_error.utf8().get_data(), "", p_editor_notify, p_type);
}

void _err_print_error(const char *p_function, const char *p_file, int p_line, const String &p_error, const char *p_message, bool p_editor_notify, ErrorType p_type) {
	_err_print_error(p_function, p_file, p_line, p_error.utf8().get_data(), p_message, p_editor_notify, p_type);
}

void _err_print_error(const char *p_function, const char *p_file, int p_line, const char *p_error, const String &p_message, bool p_editor_notify, ErrorType p_type) {
	_err_print_error(p_function, p_file, p_line, p_error, p_message.utf8().get_data(), p_editor_notify, p_type);
}

void _err_print_error(const char *p_function, const char *p_file, int p_line, const String &p_error, const String &p_message, bool p_editor_notify, ErrorType p_type) {
	_err_print_error(p_function, p_file, p_line, p_error.utf8().get_data(), p_message.utf8().get_data(), p_editor_notify, p_type);
}

void _err_print_index_error(const char *p_function, const char *p_file, int p_line, int64_t p_index, int64_t p_size, const char *p_index_str, const char *p_size_str, const String &p_message, bool p_editor_notify, bool p_fatal) {
	_err_print_index_error(p_function, p_file, p_line, p_index, p_size, p_index_str, p_size_str, p_message.utf8().get_data(), p_editor_notify, p_fatal);
}

void _err_print_error_message_only(const String &p_error, ErrorType p_type) {
	_err_print_error_message_only(p_error.utf8().get_data(), p_type);
}

void _err_print_error_message_only(const char *p_error, ErrorType p_type) {
	if (reporting) {
		print_fallback(true, nullptr, nullptr, 0, p_error, p_type);
		return;
	}
	reporting = true;
	if (OS *os = OS::get_singleton()) {
		os->printerr("%s: %s\n", _error_type_label(p_type), p_error);
	} else {
		print_fallback(false, nullptr, nullptr, 0, p_error, p_type);
	}
	call_handlers("", "", 0, p_error, "", false, p_type);
	reporting = false;
}

void _err_flush_stdout() {
	fflush(stdout);
}
