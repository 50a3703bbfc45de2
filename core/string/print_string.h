// The engine's message printing: plain lines, raw text and error lines go
// through the OS logger chain, then to every registered print handler.
//
// Process-wide state: the handler list (newest first, guarded by the global
// lock), the print-line and print-error switches (on by default) and a
// per-thread guard that sends a print made from inside a print to the
// standard streams instead of re-entering the loggers and handlers.
//
// Threads: any thread may print. Handlers are called under the global lock, so
// they run one at a time; the lock is recursive, so a handler may add or remove
// handlers. Handler records belong to whoever registers them.
#pragma once

#include "core/string/ustring.h"
#include "core/variant/variant.h"

typedef void (*PrintHandlerFunc)(void *p_userdata, const String &p_string, bool p_error, bool p_rich);

struct PrintHandlerList {
	PrintHandlerFunc printfunc = nullptr;
	void *userdata = nullptr;
	PrintHandlerList *next = nullptr;
};

void add_print_handler(PrintHandlerList *p_handler);
// Reports when the record is not registered; the list is then unchanged.
void remove_print_handler(const PrintHandlerList *p_handler);

// The print-line switch gates __print_line and print_line; the print-error
// switch gates print_error. Both are on by default.
extern bool _print_line_enabled;
extern bool _print_error_enabled;

void __print_line(const String &p_string);
// No newline, no handlers, no switch.
void print_raw(const String &p_string);
void print_error(const String &p_string);
// Writes straight to stdout or stderr with the nested-print heading.
void _print_message_reentrant(const String &p_string, bool p_error);

bool is_print_verbose_enabled();

// --- Rich text ------------------------------------------------------------------
// Square-bracket tags ([b], [i], [u], [s], [code], [indent], [center], [right],
// [url], [color=...], [bgcolor=...], [fgcolor=...] and their closing forms)
// become ANSI terminal codes; an unknown tag is kept as text, and the line
// ends with the reset code. Prints the converted text and a newline through
// the OS rich print (gated by the print-line switch), then hands the
// unconverted text to the handlers with the rich flag set.
void __print_line_rich(const String &p_string);

// The text forms of the values (Variant to String) joined by single blanks;
// the empty String for none.
String stringify_variants(const Span<Variant> &p_values);

// Values of any type, each converted to a Variant, joined by
// stringify_variants. The arguments are converted before the print-line
// switch is tested.
template <typename... Args>
void print_line(const Args &...p_args) {
	if constexpr (sizeof...(Args) == 0) {
		__print_line(String());
	} else {
		const Variant values[] = { Variant(p_args)... };
		__print_line(stringify_variants(Span<Variant>(values, sizeof...(Args))));
	}
}

// print_line only in verbose mode; the arguments are not converted otherwise.
template <typename... Args>
void print_verbose(const Args &...p_args) {
	if (is_print_verbose_enabled()) {
		print_line(p_args...);
	}
}
