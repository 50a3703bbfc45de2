#include "core/debugger/local_debugger.h"

#include "core/debugger/script_debugger.h"
#include "core/error_reporting/error_macros.h"
#include "core/object/script_language.h"
#include "core/os/main_loop.h"
#include "core/os/os.h"
#include "core/string/print_string.h"
#include "core/templates/sort_array.h"

namespace {

// A share of p_total as a truncated percentage; 0 when there is no total.
int64_t percent(double p_part, double p_total) {
	return p_total > 0.0 ? int64_t(p_part * 100 / p_total) : 0;
}

struct TotalTimeFirst {
	bool operator()(const ScriptLanguage::ProfilingInfo &p_a, const ScriptLanguage::ProfilingInfo &p_b) const { return p_a.total_time > p_b.total_time; }
};

} // namespace

// The "scripts" profiler: language profiling on and off, and the console
// report of script function timings (the last frame's at most once a second
// while on, the accumulated ones when switched off).
struct LocalDebugger::ScriptsProfiler {
	double frame_time = 0.0;
	uint64_t last_print = 0;
	Vector<ScriptLanguage::ProfilingInfo> info;

	void print_report(bool p_accumulated) {
		const uint64_t ticks = OS::get_singleton()->get_ticks_usec();
		if (!p_accumulated && ticks - last_print < 1000000) {
			return;
		}
		last_print = OS::get_singleton()->get_ticks_usec();

		int ofs = 0;
		for (int i = 0; i < ScriptRegistry::get_registered_language_count() && ofs < info.size(); i++) {
			ScriptLanguage *lang = ScriptRegistry::get_language(i);
			ScriptLanguage::ProfilingInfo *slots = info.ptrw() + ofs;
			ofs += p_accumulated ? lang->profiling_get_accumulated_data(slots, info.size() - ofs) : lang->profiling_get_frame_data(slots, info.size() - ofs);
		}
		SortArray<ScriptLanguage::ProfilingInfo, TotalTimeFirst> sort;
		sort.sort(info.ptrw(), ofs);

		double script_time = 0.0;
		for (int i = 0; i < ofs; i++) {
			script_time += info[i].self_time;
		}
		script_time /= 1000000.0;
		const double total_time = p_accumulated ? script_time : frame_time;

		if (p_accumulated) {
			print_line("ACCUMULATED: total: " + String::num(script_time));
		} else {
			print_line("FRAME: total: " + String::num(total_time) + " script: " + String::num(script_time) + "/" + itos(percent(script_time, total_time)) + " %");
		}
		for (int i = 0; i < ofs; i++) {
			print_line(itos(i) + ":" + String(info[i].signature));
			const double tt = info[i].total_time / 1000000.0;
			const double st = info[i].self_time / 1000000.0;
			print_line("\ttotal: " + String::num(tt) + "/" + itos(percent(tt, total_time)) + " % \tself: " + String::num(st) + "/" + itos(percent(st, total_time)) + " % tcalls: " + itos(info[i].call_count));
		}
	}

	static void toggle(void *p_user, bool p_enable, const Array &p_opts) {
		ScriptsProfiler *sp = static_cast<ScriptsProfiler *>(p_user);
		if (p_enable) {
			for (int i = 0; i < ScriptRegistry::get_registered_language_count(); i++) {
				ScriptRegistry::get_language(i)->profiling_start();
			}
			print_line("BEGIN PROFILING");
			sp->info.resize(32768);
		} else {
			sp->print_report(true);
			for (int i = 0; i < ScriptRegistry::get_registered_language_count(); i++) {
				ScriptRegistry::get_language(i)->profiling_stop();
			}
		}
	}

	static void tick(void *p_user, double p_frame_time, double, double, double) {
		ScriptsProfiler *sp = static_cast<ScriptsProfiler *>(p_user);
		sp->frame_time = p_frame_time;
		sp->print_report(false);
	}
};

LocalDebugger::LocalDebugger() {
	options.insert("variable_prefix", "");
	scripts_profiler = memnew(ScriptsProfiler);
	scripts_profiler->last_print = OS::get_singleton()->get_ticks_usec();
	ProfilerEntry entry;
	entry.toggle = ScriptsProfiler::toggle;
	entry.tick = ScriptsProfiler::tick;
	entry.data = scripts_profiler;
	register_profiler("scripts", entry);
}

LocalDebugger::~LocalDebugger() {
	if (has_profiler("scripts")) {
		unregister_profiler("scripts");
	}
	memdelete(scripts_profiler);
}

void LocalDebugger::send_error(const String &p_func, const String &p_file, int p_line, const String &p_err, const String &p_descr, bool p_editor_notify, int p_type) {
	_err_print_error(p_func.utf8().get_data(), p_file.utf8().get_data(), p_line, p_err, p_descr, p_editor_notify, ErrorType(p_type));
}

void LocalDebugger::_print_frame(ScriptLanguage *p_lang, int p_level, bool p_current) const {
	print_line(String(p_current ? "*" : " ") + "Frame " + itos(p_level) + " - " + p_lang->debug_get_stack_level_source(p_level) + ":" + itos(p_lang->debug_get_stack_level_line(p_level)) + " in function '" + p_lang->debug_get_stack_level_function(p_level) + "'");
}

void LocalDebugger::_print_variables(const List<String> &p_names, const List<Variant> &p_values, const String &p_prefix) const {
	const List<Variant>::Element *V = p_values.front();
	for (const List<String>::Element *E = p_names.front(); E && V; E = E->next(), V = V->next()) {
		const String value = V->get().stringify();
		if (p_prefix.is_empty()) {
			print_line(E->get() + ": " + value);
			continue;
		}
		print_line(E->get() + ":");
		const Vector<String> lines = value.split("\n");
		for (int i = 0; i < lines.size(); i++) {
			print_line(p_prefix + lines[i]);
		}
	}
}

String LocalDebugger::_parse_breakpoint(const String &p_cmd, int &r_line) const {
	const String bp = p_cmd.get_slice(" ", 1);
	const int sp = bp.rfind(":");
	if (sp == -1) {
		print_line("Error: Invalid breakpoint format. Expected [source:line]");
		return String();
	}
	r_line = int(bp.substr(sp).strip_edges().to_int());
	return get_script_debugger()->find_breakpoint_source(bp.substr(0, sp).strip_edges());
}

void LocalDebugger::_print_breakpoints() const {
	const HashMap<int, HashSet<StringName>> &breakpoints = get_script_debugger()->get_breakpoints();
	if (breakpoints.is_empty()) {
		print_line("No Breakpoints.");
		return;
	}
	print_line("Breakpoint(s): " + itos(breakpoints.size()));
	for (const KeyValuePair<int, HashSet<StringName>> &E : breakpoints) {
		print_line("\t" + String(*E.value.begin()) + ":" + itos(E.key));
	}
}

void LocalDebugger::_quit() {
	ScriptDebugger *sd = get_script_debugger();
	sd->clear_breakpoints();
	sd->set_depth(-1);
	sd->set_lines_left(-1);
	MainLoop *main_loop = OS::get_singleton()->get_main_loop();
	if (main_loop && main_loop->get_class() == "SceneTree") {
		main_loop->call("quit");
	}
}

void LocalDebugger::debug(bool p_can_continue, bool p_is_error_breakpoint) {
	ScriptDebugger *sd = get_script_debugger();
	ScriptLanguage *script_lang = sd->get_break_language();
	// A break from outside any script (possible through the script-facing
	// binding) has no stack to show.
	ERR_FAIL_NULL_MSG(script_lang, "Local debugger break without a script language.");

	if (!target_function.is_empty()) {
		if (script_lang->debug_get_stack_level_function(0) != target_function) {
			sd->set_depth(0);
			sd->set_lines_left(1);
			return;
		}
		target_function = "";
	}

	print_line("\nDebugger Break, Reason: '" + script_lang->debug_get_error() + "'");
	_print_frame(script_lang, 0, true);
	print_line("Enter \"help\" for assistance.");
	int current_frame = 0;
	const int total_frames = script_lang->debug_get_stack_level_count();

	for (;;) {
		print_raw("debug> ");
		const String raw = OS::get_singleton()->read_string_from_stdin(1024);
		const bool at_end = raw.is_empty();
		const String line = raw.strip_edges();
		const String variable_prefix = options["variable_prefix"];

		if (line.is_empty() && !at_end) {
			print_line("\nDebugger Break, Reason: '" + script_lang->debug_get_error() + "'");
			_print_frame(script_lang, current_frame, true);
			print_line("Enter \"help\" for assistance.");
		} else if (line == "c" || line == "continue") {
			break;
		} else if (line == "bt" || line == "breakpoint") {
			for (int i = 0; i < total_frames; i++) {
				_print_frame(script_lang, i, i == current_frame);
			}
		} else if (line.begins_with("fr") || line.begins_with("frame")) {
			if (line.get_slice_count(" ") == 1) {
				_print_frame(script_lang, current_frame, true);
			} else {
				const int frame = int(line.get_slice(" ", 1).to_int());
				if (frame < 0 || frame >= total_frames) {
					print_line("Error: Invalid frame.");
				} else {
					current_frame = frame;
					_print_frame(script_lang, frame, true);
				}
			}
		} else if (line.begins_with("set")) {
			if (line.get_slice_count(" ") == 1) {
				for (const KeyValuePair<String, String> &E : options) {
					print_line("\t" + E.key + "=" + E.value);
				}
			} else {
				const String key_value = line.get_slice(" ", 1);
				const int value_pos = key_value.find("=");
				if (value_pos < 0) {
					print_line("Error: Invalid set format. Use: set key=value");
				} else {
					const String key = key_value.substr(0, value_pos);
					if (!options.has(key)) {
						print_line("Error: Unknown option " + key);
					} else {
						options[key] = key_value.substr(value_pos + 1).replace("\\t", "\t");
					}
				}
			}
		} else if (line == "lv" || line == "locals") {
			List<String> names;
			List<Variant> values;
			script_lang->debug_get_stack_level_locals(current_frame, &names, &values);
			_print_variables(names, values, variable_prefix);
		} else if (line == "gv" || line == "globals") {
			List<String> names;
			List<Variant> values;
			script_lang->debug_get_globals(&names, &values);
			_print_variables(names, values, variable_prefix);
		} else if (line == "mv" || line == "members") {
			List<String> names;
			List<Variant> values;
			script_lang->debug_get_stack_level_members(current_frame, &names, &values);
			_print_variables(names, values, variable_prefix);
		} else if (line.begins_with("p") || line.begins_with("print")) {
			if (line.find(" ") < 0) {
				print_line("Usage: print <expression>");
			} else {
				const String expr = line.substr(line.find(" ") + 1);
				print_line(script_lang->debug_parse_stack_level_expression(current_frame, expr));
			}
		} else if (line == "s" || line == "step") {
			sd->set_depth(-1);
			sd->set_lines_left(1);
			break;
		} else if (line == "n" || line == "next") {
			sd->set_depth(0);
			sd->set_lines_left(1);
			break;
		} else if (line == "o" || line == "out") {
			sd->set_depth(1);
			sd->set_lines_left(1);
			break;
		} else if (line == "fin" || line == "finish") {
			const String current_function = script_lang->debug_get_stack_level_function(0);
			bool left = false;
			for (int i = 0; i < total_frames; i++) {
				target_function = script_lang->debug_get_stack_level_function(i);
				if (target_function != current_function) {
					sd->set_depth(0);
					sd->set_lines_left(1);
					left = true;
					break;
				}
			}
			if (left) {
				break;
			}
			print_line("Error: Reached last frame.");
			target_function = "";
		} else if (line.begins_with("br") || line.begins_with("break")) {
			if (line.get_slice_count(" ") <= 1) {
				_print_breakpoints();
			} else {
				int bp_line = 0;
				const String source = _parse_breakpoint(line, bp_line);
				if (!source.is_empty()) {
					sd->insert_breakpoint(bp_line, source);
					print_line("Added breakpoint at " + source + ":" + itos(bp_line));
				}
			}
		} else if (line == "q" || line == "quit" || (line.is_empty() && at_end)) {
			_quit();
			break;
		} else if (line.begins_with("delete")) {
			if (line.get_slice_count(" ") <= 1) {
				sd->clear_breakpoints();
			} else {
				int bp_line = 0;
				const String source = _parse_breakpoint(line, bp_line);
				if (!source.is_empty()) {
					sd->remove_breakpoint(bp_line, source);
					print_line("Removed breakpoint at " + source + ":" + itos(bp_line));
				}
			}
		} else if (line == "h" || line == "help") {
			static const char *help[] = {
				"Built-In Debugger command list:\n",
				"\tc,continue\t\t Continue execution.",
				"\tbt,backtrace\t\t Show stack trace (frames).",
				"\tfr,frame <frame>:\t Change current frame.",
				"\tlv,locals\t\t Show local variables for current frame.",
				"\tmv,members\t\t Show member variables for \"this\" in frame.",
				"\tgv,globals\t\t Show global variables.",
				"\tp,print <expr>\t\t Execute and print variable in expression.",
				"\ts,step\t\t\t Step to next line.",
				"\tn,next\t\t\t Next line.",
				"\tfin,finish\t\t Step out of current frame.",
				"\tbr,break [source:line]\t List all breakpoints or place a breakpoint.",
				"\tdelete [source:line]:\t Delete one/all breakpoints.",
				"\tset [key=value]:\t List all options, or set one.",
				"\tq,quit\t\t\t Quit application.",
			};
			for (const char *help_line : help) {
				print_line(help_line);
			}
		} else {
			print_line("Error: Invalid command, enter \"help\" for assistance.");
		}
	}
}
