#include "core/debugger/script_debugger.h"

#include "core/debugger/engine_debugger.h"

namespace {

thread_local int lines_left = -1;
thread_local int depth = -1;
thread_local ScriptLanguage *break_language = nullptr;
thread_local Vector<ScriptLanguage::StackInfo> error_stack;

} // namespace

void ScriptDebugger::set_lines_left(int p_left) {
	lines_left = p_left;
}

int ScriptDebugger::get_lines_left() const {
	return lines_left;
}

void ScriptDebugger::set_depth(int p_depth) {
	depth = p_depth;
}

int ScriptDebugger::get_depth() const {
	return depth;
}

void ScriptDebugger::insert_breakpoint(int p_line, const StringName &p_source) {
	breakpoints[p_line].insert(p_source);
}

void ScriptDebugger::remove_breakpoint(int p_line, const StringName &p_source) {
	HashSet<StringName> *sources = breakpoints.getptr(p_line);
	if (!sources) {
		return;
	}
	sources->erase(p_source);
	if (sources->is_empty()) {
		breakpoints.erase(p_line);
	}
}

bool ScriptDebugger::is_breakpoint(int p_line, const StringName &p_source) const {
	const HashSet<StringName> *sources = breakpoints.getptr(p_line);
	return sources && sources->has(p_source);
}

void ScriptDebugger::debug(ScriptLanguage *p_lang, bool p_can_continue, bool p_is_error_breakpoint) {
	ScriptLanguage *previous = break_language;
	break_language = p_lang;
	if (EngineDebugger *debugger = EngineDebugger::get_singleton()) {
		debugger->debug(p_can_continue, p_is_error_breakpoint);
	}
	break_language = previous;
}

ScriptLanguage *ScriptDebugger::get_break_language() const {
	return break_language;
}

void ScriptDebugger::send_error(const String &p_func, const String &p_file, int p_line, const String &p_err, const String &p_descr, bool p_editor_notify, int p_type, const Vector<ScriptLanguage::StackInfo> &p_stack) {
	error_stack = p_stack;
	if (EngineDebugger *debugger = EngineDebugger::get_singleton()) {
		debugger->send_error(p_func, p_file, p_line, p_err, p_descr, p_editor_notify, p_type);
	}
	error_stack.clear();
}

Vector<ScriptLanguage::StackInfo> ScriptDebugger::get_error_stack() const {
	return error_stack;
}
