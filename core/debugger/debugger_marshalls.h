// The structured records some debugger messages carry, each as a flat Array
// built by serialize() and read back, with size checks, by deserialize().
//
//   ScriptStackVariable  [name, type, variant type, value or nil]       (4)
//   ScriptStackDump      [3F, then per frame file, line, func]        (1+3F)
//   OutputError          [hr, min, sec, msec, source file, function, line,
//                         error, description, warning, 3C, then per call
//                         stack entry file, func, line]               (11+3C)
//
// Note the two frame orders: a stack dump carries file, line, function; an
// error's call stack carries file, function, line.
//
// deserialize() fills the record it is called on and returns false at the
// first failed check (reported); fields read before it keep their values.
// Declared sizes are checked in 64 bits, so no count can wrap past the
// array's end.
#pragma once

#include "core/object/ref_counted.h"
#include "core/object/script_language.h"
#include "core/templates/list.h"
#include "core/variant/array.h"

class Shortcut;

// Key shortcuts travel as [physical?, key code with modifiers] pairs, one
// per key event, in event order; other events are left out (reported).
struct DebuggerMarshalls {
	// Reports a record that failed its size check ("Malformed <record>
	// message from script debugger, ..."); false, for deserialize to return.
	static bool report_malformed(const char *p_record, bool p_too_short, int64_t p_expected, int64_t p_actual);

	static Array serialize_key_shortcut(const Ref<Shortcut> &p_shortcut);
	// Null for an odd count or when no pair makes a key event.
	static Ref<Shortcut> deserialize_key_shortcut(const Array &p_keys);

	struct ScriptStackVariable {
		String name;
		Variant value;
		int type = -1;
		int var_type = -1;

		// The value travels as nil when its encoding exceeds p_max_size bytes
		// or its object was freed.
		Array serialize(int p_max_size = 1 << 20);
		bool deserialize(const Array &p_arr);
	};

	struct ScriptStackDump {
		List<ScriptLanguage::StackInfo> frames;

		Array serialize();
		bool deserialize(const Array &p_arr);
	};

	struct OutputError {
		int hr = -1;
		int min = -1;
		int sec = -1;
		int msec = -1;
		String source_file;
		String source_func;
		int source_line = -1;
		String error;
		String error_descr;
		bool warning = false;
		Vector<ScriptLanguage::StackInfo> callstack;

		Array serialize();
		bool deserialize(const Array &p_arr);
	};
};
