// Run-time translation of the engine's own visible texts.
//
// These are the only entry points engine code uses for that, so they must work
// in every phase of the process, start-up and shut-down included: before the
// translation server exists (and after it is gone) every call is answered with
// the source text, shared, and without interning anything.
#include "core/string/ustring.h"

#include "core/string/translation_server.h"

String translate_runtime_text(const String &p_text, const String &p_context) {
	TranslationServer *server = TranslationServer::get_singleton();
	if (!server) {
		return p_text;
	}
	return String(server->translate(StringName(p_text), StringName(p_context)));
}

String translate_runtime_text_plural(const String &p_text, const String &p_plural_text, int p_n, const String &p_context) {
	TranslationServer *server = TranslationServer::get_singleton();
	if (!server) {
		return p_n == 1 ? p_text : p_plural_text;
	}
	return String(server->translate_plural(StringName(p_text), StringName(p_plural_text), p_n, StringName(p_context)));
}
