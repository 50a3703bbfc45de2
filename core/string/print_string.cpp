#include "core/string/print_string.h"

#include "core/os/os.h"

#include <cstdio>

bool _print_line_enabled = true;
bool _print_error_enabled = true;

namespace {

PrintHandlerList *print_handler_list = nullptr;

// Set while this thread is inside a print function.
thread_local bool printing = false;

void call_handlers(const String &p_string, bool p_error, bool p_rich) {
	_global_lock();
	for (PrintHandlerList *l = print_handler_list; l; l = l->next) {
		l->printfunc(l->userdata, p_string, p_error, p_rich);
	}
	_global_unlock();
}

} // namespace

void add_print_handler(PrintHandlerList *p_handler) {
	_global_lock();
	p_handler->next = print_handler_list;
	print_handler_list = p_handler;
	_global_unlock();
}

void remove_print_handler(const PrintHandlerList *p_handler) {
	_global_lock();
	PrintHandlerList *prev = nullptr;
	PrintHandlerList *l = print_handler_list;
	while (l) {
		if (l == p_handler) {
			if (prev) {
				prev->next = l->next;
			} else {
				print_handler_list = l->next;
			}
			break;
		}
		prev = l;
		l = l->next;
	}
	_global_unlock();
	ERR_FAIL_NULL(l);
}

void _print_message_reentrant(const String &p_string, bool p_error) {
	fprintf(p_error ? stderr : stdout, "While attempting to print a message, another message was printed:\n%s\n", p_string.utf8().get_data());
}

void __print_line(const String &p_string) {
	if (!_print_line_enabled) {
		return;
	}
	if (printing) {
		_print_message_reentrant(p_string, false);
		return;
	}
	printing = true;
	if (OS *os = OS::get_singleton()) {
		os->print("%s\n", p_string.utf8().get_data());
	}
	call_handlers(p_string, false, false);
	printing = false;
}

void print_raw(const String &p_string) {
	if (printing) {
		_print_message_reentrant(p_string, true);
		return;
	}
	printing = true;
	if (OS *os = OS::get_singleton()) {
		os->print("%s", p_string.utf8().get_data());
	}
	printing = false;
}

void print_error(const String &p_string) {
	if (!_print_error_enabled) {
		return;
	}
	if (printing) {
		_print_message_reentrant(p_string, true);
		return;
	}
	printing = true;
	if (OS *os = OS::get_singleton()) {
		os->printerr("%s\n", p_string.utf8().get_data());
	}
	call_handlers(p_string, true, false);
	printing = false;
}

bool is_print_verbose_enabled() {
	return OS::get_singleton() && OS::get_singleton()->is_stdout_verbose();
}
