// ScriptDebugger: what script runtimes consult while a debugger is active.
//
// Shared by all threads: the breakpoint table (line -> set of source names,
// lines in insertion order) and the two switches the debugging tool sets.
// These carry no lock: they are changed only from the thread that handles the
// debugger's messages or the local console.
//
// Per thread: the stepping counters (depth and lines left, both -1 until a
// stepping command sets them), the language of the script breaking on that
// thread, and the script stack of the error being sent from it. A new thread
// starts with -1, -1, no language and an empty stack.
//
// Stepping commands set (depth, lines left): step (-1, 1), next (0, 1),
// out (1, 1), continue and quit (-1, -1); the script runtime counts down.
//
// One instance lives while an engine debugger is active; EngineDebugger
// creates and destroys it together with the debugger.
#pragma once

#include "core/object/script_language.h"
#include "core/string/string_name.h"
#include "core/templates/hash_map.h"
#include "core/templates/hash_set.h"
#include "core/templates/vector.h"

class ScriptDebugger {
	bool skip_breakpoints = false;
	bool ignore_error_breaks = false;
	HashMap<int, HashSet<StringName>> breakpoints;

public:
	void set_lines_left(int p_left);
	int get_lines_left() const;
	void set_depth(int p_depth);
	int get_depth() const;

	void set_skip_breakpoints(bool p_skip) { skip_breakpoints = p_skip; }
	bool is_skipping_breakpoints() const { return skip_breakpoints; }
	void set_ignore_error_breaks(bool p_ignore) { ignore_error_breaks = p_ignore; }
	bool is_ignoring_error_breaks() const { return ignore_error_breaks; }

	void insert_breakpoint(int p_line, const StringName &p_source);
	// Removing the last source of a line removes the line; a line without
	// breakpoints is left alone.
	void remove_breakpoint(int p_line, const StringName &p_source);
	bool is_breakpoint(int p_line, const StringName &p_source) const;
	bool is_breakpoint_line(int p_line) const { return breakpoints.has(p_line); }
	void clear_breakpoints() { breakpoints.clear(); }
	const HashMap<int, HashSet<StringName>> &get_breakpoints() const { return breakpoints; }
	String find_breakpoint_source(const String &p_source) const { return p_source; }

	// Enters the active engine debugger's break state with this thread's
	// break language set to p_lang; the previous language is restored on
	// return, so breaks may nest. Without an active debugger only the
	// language bookkeeping happens.
	void debug(ScriptLanguage *p_lang, bool p_can_continue = true, bool p_is_error_breakpoint = false);
	ScriptLanguage *get_break_language() const;

	// Hands the error to the active engine debugger; p_stack is this thread's
	// error stack while the debugger builds its record, and empty afterwards.
	void send_error(const String &p_func, const String &p_file, int p_line, const String &p_err, const String &p_descr, bool p_editor_notify, int p_type, const Vector<ScriptLanguage::StackInfo> &p_stack);
	Vector<ScriptLanguage::StackInfo> get_error_stack() const;
};
