// ScriptBacktrace: a read-only snapshot of one script language's call stack
// (frames, most recent first) and, when asked for, of every frame's local and
// member variables and the language's globals.
//
// A snapshot is complete when its constructor returns and never changes
// afterwards, so any thread may read it. The constructor calls the language's
// stack queries on the calling thread, and languages describe the stack of
// the thread that asks.
#pragma once

#include "core/object/ref_counted.h"
#include "core/templates/local_vector.h"

class ScriptLanguage;

class ScriptBacktrace : public RefCounted {
	VXCLASS(ScriptBacktrace, RefCounted);

	struct BacktraceVariable {
		String name;
		Variant value;
	};

	struct BacktraceFrame {
		LocalVector<BacktraceVariable> local_variables;
		LocalVector<BacktraceVariable> member_variables;
		String function;
		String file;
		int line = 0;
	};

	LocalVector<BacktraceFrame> stack_frames;
	LocalVector<BacktraceVariable> global_variables;
	String language_name;

	static void _store_variables(const List<String> &p_names, const List<Variant> &p_values, LocalVector<BacktraceVariable> &r_variables);

protected:
	static void _bind_methods();

public:
	String get_language_name() const { return language_name; }
	bool is_empty() const { return stack_frames.is_empty(); }

	int get_frame_count() const { return int(stack_frames.size()); }
	// Bad indices are reported; the results are then "", -1, 0 and a String
	// value holding "".
	String get_frame_function(int p_index) const;
	String get_frame_file(int p_index) const;
	int get_frame_line(int p_index) const;

	int get_global_variable_count() const { return int(global_variables.size()); }
	String get_global_variable_name(int p_variable_index) const;
	Variant get_global_variable_value(int p_variable_index) const;

	int get_local_variable_count(int p_frame_index) const;
	String get_local_variable_name(int p_frame_index, int p_variable_index) const;
	Variant get_local_variable_value(int p_frame_index, int p_variable_index) const;

	int get_member_variable_count(int p_frame_index) const;
	String get_member_variable_name(int p_frame_index, int p_variable_index) const;
	Variant get_member_variable_value(int p_frame_index, int p_variable_index) const;

	// "" without frames; else a title line and one line per frame, all
	// indented by p_indent_all and frame lines by p_indent_frames more; no
	// line break at the end.
	String format(int p_indent_all = 0, int p_indent_frames = 4) const;
	String _to_string() override { return format(); }

	ScriptBacktrace() {}
	ScriptBacktrace(ScriptLanguage *p_language, bool p_include_variables);
};
