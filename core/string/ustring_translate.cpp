// Run-time translation of the engine's own visible texts.
//
// These are the only entry points engine code uses for that, so they must work
// in every phase of the process, start-up and shut-down included. This build
// has no translation server, so every call is answered as in the phase before
// the server is created: with the source text, shared, and without interning
// anything.
#include "core/string/ustring.h"

String translate_runtime_text(const String &p_text, const String &p_context) {
	(void)p_context;
	return p_text;
}

String translate_runtime_text_plural(const String &p_text, const String &p_plural_text, int p_n, const String &p_context) {
	(void)p_context;
	return p_n == 1 ? p_text : p_plural_text;
}
