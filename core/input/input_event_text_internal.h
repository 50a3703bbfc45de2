// Text helpers shared by the event classes' text forms.
#pragma once

#include "core/string/ustring.h"

namespace input_event_text {

// The run-time translation of a fixed word, without context.
inline String runtime_tr(const char *p_text) {
	return translate_runtime_text(String(p_text), String());
}

inline const char *bool_text(bool p_value) {
	return p_value ? "true" : "false";
}

} // namespace input_event_text
