// LocalDebugger: the debugger of "local://", with no tool on the other side.
// When a script breaks it runs a command loop on the console: commands come
// from standard input, answers go to standard output ("help" lists them). At
// end of input the loop quits, so a closed console cannot hang the game.
// It also registers the "scripts" profiler, which switches the script
// languages' profiling on and off.
//
// The break loop runs on the thread whose script broke and blocks it; the
// console is shared by all threads.
#pragma once

#include "core/debugger/engine_debugger.h"
#include "core/templates/hash_map.h"

class ScriptLanguage;

class LocalDebugger : public EngineDebugger {
	struct ScriptsProfiler;

	ScriptsProfiler *scripts_profiler = nullptr;
	String target_function;
	HashMap<String, String> options;

	void _print_frame(ScriptLanguage *p_lang, int p_level, bool p_current) const;
	void _print_variables(const List<String> &p_names, const List<Variant> &p_values, const String &p_prefix) const;
	// The source of "source:line" in the second word of p_cmd; empty (and a
	// printed error) when it has no colon.
	String _parse_breakpoint(const String &p_cmd, int &r_line) const;
	void _print_breakpoints() const;
	void _quit();

public:
	void send_message(const String &p_message, const Array &p_args) override {}
	void send_error(const String &p_func, const String &p_file, int p_line, const String &p_err, const String &p_descr, bool p_editor_notify, int p_type) override;
	void debug(bool p_can_continue = true, bool p_is_error_breakpoint = false) override;

	LocalDebugger();
	~LocalDebugger() override;
};
