#include "core/debugger/remote_debugger.h"

#include "core/config/project_settings.h"
#include "core/debugger/script_debugger.h"
#include "core/config/engine.h"
#include "core/input/input.h"
#include "core/io/resource.h"
#include "core/math/expression.h"
#include "core/object/class_db.h"
#include "core/io/resource_loader.h"
#include "core/object/script_language.h"
#include "core/os/os.h"
#include "core/variant/variant_glue.h"

namespace {

int limit_setting(const char *p_name, int p_default) {
	ProjectSettings *settings = ProjectSettings::get_singleton();
	if (settings && settings->has_setting(p_name)) {
		return int(settings->get_setting_with_override(p_name));
	}
	return p_default;
}

// The time since start, split as error records carry it.
void stamp_now(DebuggerMarshalls::OutputError &r_error) {
	const uint64_t t = OS::get_singleton()->get_ticks_msec();
	r_error.hr = int(t / 3600000);
	r_error.min = int((t / 60000) % 60);
	r_error.sec = int((t / 1000) % 60);
	r_error.msec = int(t % 1000);
}

String from_utf8(const char *p_text) {
	String s;
	s.append_utf8(p_text);
	return s;
}

} // namespace

RemoteDebugger::RemoteDebugger(Ref<RemoteDebuggerPeer> p_peer) {
	peer = p_peer;
	max_chars_per_second = limit_setting("network/limits/debugger/max_chars_per_second", 32768);
	max_errors_per_second = limit_setting("network/limits/debugger/max_errors_per_second", 400);
	max_warnings_per_second = limit_setting("network/limits/debugger/max_warnings_per_second", 400);

	register_message_capture("core", { _core_capture, this });
	register_message_capture("profiler", { _profiler_capture, this });

	print_handler.printfunc = _print_handler;
	print_handler.userdata = this;
	add_print_handler(&print_handler);
	error_handler.errfunc = _err_handler;
	error_handler.userdata = this;
	add_error_handler(&error_handler);

	messages.insert(Thread::get_main_id(), List<QueuedMessage>());

	Engine *engine = Engine::get_singleton();
	if (engine && engine->has_singleton("Performance")) {
		performance_profiler = Ref<PerformanceProfiler>(memnew(PerformanceProfiler(engine->get_singleton_object("Performance"))));
		performance_profiler->bind("performance");
		profiler_enable("performance", true);
	}
}

RemoteDebugger::~RemoteDebugger() {
	remove_print_handler(&print_handler);
	remove_error_handler(&error_handler);
	if (has_capture("core")) {
		unregister_message_capture("core");
	}
	if (has_capture("profiler")) {
		unregister_message_capture("profiler");
	}
}

// --- Performance monitors ----------------------------------------------------

void RemoteDebugger::PerformanceProfiler::tick(double p_frame_time, double p_process_time, double p_physics_time, double p_physics_frame_time) {
	if (!performance) {
		return;
	}
	const uint64_t now = OS::get_singleton()->get_ticks_msec();
	if (now - last_send_msec < 1000) {
		return;
	}
	last_send_msec = now;

	const Array custom_names = performance->call("get_custom_monitor_names");
	const Array custom_types = performance->call("get_custom_monitor_types");
	const uint64_t modification_time = uint64_t(int64_t(performance->call("get_monitor_modification_time")));
	EngineDebugger *debugger = EngineDebugger::get_singleton();
	if (modification_time > last_monitor_modification_time) {
		last_monitor_modification_time = modification_time;
		if (debugger) {
			debugger->send_message("performance:profile_names", Array{ custom_names, custom_types });
		}
	}

	// A missing constant reads as 0 built-in monitors.
	const int monitor_max = MAX(int(performance->get("MONITOR_MAX")), 0);
	Array frame;
	frame.resize(monitor_max + custom_names.size());
	for (int i = 0; i < monitor_max; i++) {
		frame[i] = performance->call("get_monitor", i);
	}
	for (int i = 0; i < custom_names.size(); i++) {
		const Variant value = performance->call("get_custom_monitor", custom_names[i]);
		if (value.get_type() != Variant::INT && value.get_type() != Variant::FLOAT) {
			ERR_PRINT(vformat("Value of custom monitor '%s' is not a number.", String(custom_names[i])));
			continue; // the slot stays null
		}
		frame[monitor_max + i] = value;
	}
	if (debugger) {
		debugger->send_message("performance:profile_frame", frame);
	}
}

// --- Outbound ----------------------------------------------------------------

Error RemoteDebugger::_put_msg(const String &p_message, const Array &p_data) {
	Array msg = { p_message, int64_t(Thread::get_caller_id()), p_data };
	const Error err = peer->put_message(msg);
	if (err != OK) {
		dropped_messages++;
	}
	return err;
}

void RemoteDebugger::send_message(const String &p_message, const Array &p_args) {
	MutexLock lock(mutex);
	if (is_peer_connected()) {
		_put_msg(p_message, p_args);
	}
}

void RemoteDebugger::_print_handler(void *p_this, const String &p_string, bool p_error, bool p_rich) {
	static_cast<RemoteDebugger *>(p_this)->on_print(p_string, p_error, p_rich);
}

void RemoteDebugger::on_print(const String &p_string, bool p_error, bool p_rich) {
	if (_is_flushing_caller()) {
		return;
	}
	const int allowed = MIN(MAX(max_chars_per_second - chars_this_second, 0), p_string.length());
	if (allowed == 0 && !p_string.is_empty()) {
		return;
	}
	String s = allowed < p_string.length() ? p_string.substr(0, allowed) : p_string;

	MutexLock lock(mutex);
	chars_this_second += allowed;
	const bool overflowed = chars_this_second >= max_chars_per_second;
	if (!is_peer_connected()) {
		return;
	}
	if (overflowed) {
		s += "[...]";
	}
	OutputLine line;
	line.text = s;
	line.kind = p_error ? OUTPUT_ERROR : (p_rich ? OUTPUT_LOG_RICH : OUTPUT_LOG);
	pending_output.push_back(line);
	if (overflowed) {
		OutputLine notice;
		notice.text = "[output overflow, print less text!]";
		notice.kind = OUTPUT_ERROR;
		pending_output.push_back(notice);
	}
}

void RemoteDebugger::_err_handler(void *p_this, const char *p_func, const char *p_file, int p_line, const char *p_err, const char *p_descr, bool p_editor_notify, ErrorType p_type) {
	RemoteDebugger *rd = static_cast<RemoteDebugger *>(p_this);
	if (rd->_is_flushing_caller()) {
		return;
	}
	Vector<ScriptLanguage::StackInfo> stack;
	for (int i = 0; i < ScriptRegistry::get_registered_language_count() && stack.is_empty(); i++) {
		stack = ScriptRegistry::get_language(i)->debug_get_current_stack_info();
	}
	ScriptDebugger *sd = get_script_debugger();
	if (sd) {
		sd->send_error(from_utf8(p_func), from_utf8(p_file), p_line, from_utf8(p_err), from_utf8(p_descr), p_editor_notify, p_type, stack);
	}
}

DebuggerMarshalls::OutputError RemoteDebugger::make_overflow_error(const String &p_code, const String &p_descr) const {
	DebuggerMarshalls::OutputError oe;
	oe.error = p_code;
	oe.error_descr = p_descr;
	oe.warning = false;
	stamp_now(oe);
	return oe;
}

void RemoteDebugger::send_error(const String &p_func, const String &p_file, int p_line, const String &p_err, const String &p_descr, bool p_editor_notify, int p_type) {
	DebuggerMarshalls::OutputError oe;
	oe.error = p_err;
	oe.error_descr = p_descr;
	oe.source_file = p_file;
	oe.source_line = p_line;
	oe.source_func = p_func;
	oe.warning = p_type == ERROR_TYPE_WARNING;
	stamp_now(oe);
	if (ScriptDebugger *sd = get_script_debugger()) {
		oe.callstack = sd->get_error_stack();
	}
	if (_is_flushing_caller()) {
		return;
	}
	_queue_error(oe);
}

void RemoteDebugger::_queue_error(const DebuggerMarshalls::OutputError &p_error) {
	MutexLock lock(mutex);
	int &seen = p_error.warning ? warnings_this_second : errors_this_second;
	seen++;
	if (!is_peer_connected()) {
		return;
	}
	const int limit = p_error.warning ? max_warnings_per_second : max_errors_per_second;
	int &dropped = p_error.warning ? dropped_warnings : dropped_errors;
	if (seen > limit) {
		dropped++;
		if (dropped == 1) {
			pending_errors.push_back(p_error.warning
							? make_overflow_error("TOO_MANY_WARNINGS", "Too many warnings! Ignoring warnings for up to 1 second.")
							: make_overflow_error("TOO_MANY_ERRORS", "Too many errors! Ignoring errors for up to 1 second."));
		}
	} else {
		pending_errors.push_back(p_error);
	}
}

void RemoteDebugger::flush_pending_output() {
	MutexLock lock(mutex);
	flush_thread = Thread::get_caller_id();
	flushing = true;
	if (!is_peer_connected()) {
		flushing = false;
		return;
	}

	if (dropped_messages > 0) {
		const DebuggerMarshalls::OutputError oe = make_overflow_error("TOO_MANY_MESSAGES", "Too many messages! " + itos(dropped_messages) + " messages were dropped. Profiling might misbheave, try raising 'network/limits/debugger/max_queued_messages' in project setting.");
		if (_put_msg("error", DebuggerMarshalls::OutputError(oe).serialize()) == OK) {
			dropped_messages = 0;
		}
	}

	if (!pending_output.is_empty()) {
		PackedStringArray texts;
		PackedInt32Array kinds;
		Vector<String> joined;
		auto flush_joined = [&]() {
			if (joined.is_empty()) {
				return;
			}
			String text;
			for (int i = 0; i < joined.size(); i++) {
				text += (i ? "\n" : "") + joined[i];
			}
			texts.push_back(text);
			kinds.push_back(OUTPUT_LOG);
			joined.clear();
		};
		for (const List<OutputLine>::Element *E = pending_output.front(); E; E = E->next()) {
			const OutputLine &line = E->get();
			if (line.kind == OUTPUT_LOG) {
				joined.push_back(line.text);
			} else {
				flush_joined();
				texts.push_back(line.text);
				kinds.push_back(line.kind);
			}
		}
		flush_joined();
		_put_msg("output", Array{ texts, kinds });
		pending_output.clear();
	}

	while (!pending_errors.is_empty()) {
		_put_msg("error", pending_errors.front()->get().serialize());
		pending_errors.erase(pending_errors.front());
	}

	const uint32_t now = uint32_t(OS::get_singleton()->get_ticks_usec() / 1000);
	if (now - last_reset_msec > 1000) {
		last_reset_msec = now;
		chars_this_second = 0;
		errors_this_second = 0;
		warnings_this_second = 0;
		dropped_errors = 0;
		dropped_warnings = 0;
	}
	flushing = false;
}

// --- Inbound -----------------------------------------------------------------

void RemoteDebugger::_poll_messages() {
	MutexLock lock(mutex);
	peer->poll();
	while (peer->has_message()) {
		const Array cmd = peer->get_message();
		ERR_CONTINUE(cmd.size() != 3);
		ERR_CONTINUE(cmd[0].get_type() != Variant::STRING);
		ERR_CONTINUE(cmd[1].get_type() != Variant::INT);
		ERR_CONTINUE(cmd[2].get_type() != Variant::ARRAY);
		List<QueuedMessage> *queue = messages.getptr(Thread::ID(int64_t(cmd[1])));
		if (!queue) {
			continue; // No thread of that id is waiting for messages.
		}
		QueuedMessage msg;
		msg.name = cmd[0];
		msg.data = cmd[2];
		queue->push_back(msg);
	}
}

bool RemoteDebugger::has_thread_message() {
	MutexLock lock(mutex);
	const List<QueuedMessage> *queue = messages.getptr(Thread::get_caller_id());
	return queue && !queue->is_empty();
}

Array RemoteDebugger::_get_message() {
	MutexLock lock(mutex);
	List<QueuedMessage> *queue = messages.getptr(Thread::get_caller_id());
	ERR_FAIL_NULL_V(queue, Array());
	ERR_FAIL_COND_V(queue->is_empty(), Array());
	const QueuedMessage msg = queue->front()->get();
	queue->erase(queue->front());
	return Array{ msg.name, msg.data };
}

Error RemoteDebugger::_try_capture(const String &p_msg, const Array &p_data, bool &r_captured) {
	r_captured = false;
	const int idx = p_msg.find(":");
	if (idx < 0) {
		return OK;
	}
	const StringName cap = p_msg.substr(0, idx);
	if (!has_capture(cap)) {
		return ERR_UNAVAILABLE;
	}
	return capture_parse(cap, p_msg.substr(idx + 1), p_data, r_captured);
}

void RemoteDebugger::poll_events(bool p_is_idle) {
	if (peer.is_null()) {
		return;
	}
	flush_pending_output();
	_poll_messages();
	while (has_thread_message()) {
		const Array arr = _get_message();
		ERR_CONTINUE(arr.size() != 2);
		ERR_CONTINUE(arr[0].get_type() != Variant::STRING);
		ERR_CONTINUE(arr[1].get_type() != Variant::ARRAY);
		const String cmd = arr[0];
		const int idx = cmd.find(":");
		bool parsed = false;
		if (idx < 0) {
			capture_parse("core", cmd, arr[1], parsed);
			continue;
		}
		const StringName cap = cmd.substr(0, idx);
		if (!has_capture(cap)) {
			continue; // Nobody listens to that prefix.
		}
		capture_parse(cap, cmd.substr(idx + 1), arr[1], parsed);
	}
	if (p_is_idle) {
		_reload_scripts();
	}
}

void RemoteDebugger::_reload_scripts() {
	if (reload_all_requested) {
		for (int i = 0; i < ScriptRegistry::get_registered_language_count(); i++) {
			ScriptRegistry::get_language(i)->reload_all_scripts();
		}
		reload_all_requested = false;
	} else if (!scripts_to_reload.is_empty()) {
		Array scripts;
		for (int i = 0; i < scripts_to_reload.size(); i++) {
			const String path = scripts_to_reload[i];
			Ref<Resource> res = ResourceCache::lookup(path);
			if (res.is_null()) {
				if (!path.begins_with("res://") || path.contains("::")) {
					continue;
				}
				Error err = OK;
				res = ResourceLoader::load(path, String(), ResourceFormatLoader::CACHE_MODE_REUSE, &err);
				if (err != OK) {
					ERR_PRINT(vformat("Could not reload script '%s': %s", path, error_names[err]));
					continue;
				}
			}
			Ref<Script> script = res;
			if (script.is_null()) {
				ERR_PRINT(vformat("Could not reload script '%s': Not a script!", path));
				continue;
			}
			scripts.push_back(Variant(script.ptr()));
		}
		for (int i = 0; i < ScriptRegistry::get_registered_language_count(); i++) {
			ScriptRegistry::get_language(i)->reload_scripts(scripts, true);
		}
	}
	scripts_to_reload.clear();
}

Error RemoteDebugger::_core_capture(void *p_user, const String &p_cmd, const Array &p_data, bool &r_captured) {
	RemoteDebugger *rd = static_cast<RemoteDebugger *>(p_user);
	ScriptDebugger *sd = get_script_debugger();
	r_captured = true;
	if (p_cmd == "reload_scripts") {
		rd->scripts_to_reload = p_data;
	} else if (p_cmd == "reload_all_scripts") {
		rd->reload_all_requested = true;
	} else if (p_cmd == "breakpoint") {
		ERR_FAIL_COND_V(p_data.size() < 3, ERR_INVALID_DATA);
		const StringName source = String(p_data[0]);
		const int line = p_data[1];
		if (bool(p_data[2])) {
			sd->insert_breakpoint(line, source);
		} else {
			sd->remove_breakpoint(line, source);
		}
	} else if (p_cmd == "set_skip_breakpoints") {
		ERR_FAIL_COND_V(p_data.is_empty(), ERR_INVALID_DATA);
		sd->set_skip_breakpoints(p_data[0]);
	} else if (p_cmd == "set_ignore_error_breaks") {
		ERR_FAIL_COND_V(p_data.is_empty(), ERR_INVALID_DATA);
		sd->set_ignore_error_breaks(p_data[0]);
	} else if (p_cmd == "break") {
		sd->debug(sd->get_break_language(), true, false);
	} else {
		r_captured = false;
	}
	return OK;
}

Error RemoteDebugger::_profiler_capture(void *p_user, const String &p_cmd, const Array &p_data, bool &r_captured) {
	r_captured = false;
	ERR_FAIL_COND_V(p_data.is_empty(), ERR_INVALID_DATA);
	ERR_FAIL_COND_V(p_data[0].get_type() != Variant::BOOL, ERR_INVALID_DATA);
	ERR_FAIL_COND_V(!has_profiler(p_cmd), ERR_UNAVAILABLE);
	Array opts;
	if (p_data.size() > 1) {
		ERR_FAIL_COND_V(p_data[1].get_type() != Variant::ARRAY, ERR_INVALID_DATA);
		opts = p_data[1];
	}
	r_captured = true;
	profiler_enable(p_cmd, p_data[0], opts);
	return OK;
}

// --- Break loop --------------------------------------------------------------

namespace {

// Reports a malformed request that ends the break; true when p_bad.
bool refused(bool p_bad, const char *p_condition) {
	if (p_bad) {
		ERR_PRINT(String("Condition \"") + p_condition + "\" is true.");
	}
	return p_bad;
}

void collect(const List<String> &p_names, const List<Variant> &p_values, Vector<String> &r_names, Array &r_values) {
	for (const List<String>::Element *E = p_names.front(); E; E = E->next()) {
		r_names.push_back(E->get());
	}
	for (const List<Variant>::Element *E = p_values.front(); E; E = E->next()) {
		r_values.push_back(E->get());
	}
}

} // namespace

void RemoteDebugger::send_stack_variables(const List<String> &p_names, const List<Variant> &p_values, int p_type) {
	const List<Variant>::Element *V = p_values.front();
	for (const List<String>::Element *E = p_names.front(); E && V; E = E->next(), V = V->next()) {
		DebuggerMarshalls::ScriptStackVariable stvar;
		stvar.name = E->get();
		stvar.value = V->get();
		stvar.type = p_type;
		send_message("stack_frame_var", stvar.serialize(VARIABLE_SIZE_LIMIT));
	}
}

// Answers "get_stack_frame_vars"; false when the request or the language's
// answer is malformed.
bool RemoteDebugger::_send_frame_vars(ScriptLanguage *p_lang, const Array &p_data) {
	if (refused(p_data.size() != 1, "data.size() != 1")) {
		return false;
	}
	if (!p_lang) {
		send_message("stack_frame_vars", Array{ 0 });
		return true;
	}
	const int level = p_data[0];
	List<String> members;
	List<Variant> member_vals;
	if (ScriptInstance *inst = p_lang->debug_get_stack_level_instance(level)) {
		members.push_back("self");
		member_vals.push_back(Variant(inst->get_owner()));
	}
	p_lang->debug_get_stack_level_members(level, &members, &member_vals, -1, -1);
	if (refused(members.size() != member_vals.size(), "members.size() != member_vals.size()")) {
		return false;
	}
	List<String> locals;
	List<Variant> local_vals;
	p_lang->debug_get_stack_level_locals(level, &locals, &local_vals, -1, -1);
	if (refused(locals.size() != local_vals.size(), "locals.size() != local_vals.size()")) {
		return false;
	}
	List<String> globals;
	List<Variant> globals_vals;
	p_lang->debug_get_globals(&globals, &globals_vals, -1, -1);
	if (refused(globals.size() != globals_vals.size(), "globals.size() != globals_vals.size()")) {
		return false;
	}
	send_message("stack_frame_vars", Array{ locals.size() + members.size() + globals.size() });
	send_stack_variables(locals, local_vals, 0);
	send_stack_variables(members, member_vals, 1);
	send_stack_variables(globals, globals_vals, 2);
	return true;
}

// Answers "evaluate"; false when the break must end (no instance to run
// against, or a malformed language answer).
bool RemoteDebugger::_evaluate(ScriptLanguage *p_lang, const Array &p_data) {
	const String expression_str = p_data.size() > 0 ? String(p_data[0]) : String();
	const int level = p_data.size() > 1 ? int(p_data[1]) : 0;
	ScriptInstance *inst = p_lang ? p_lang->debug_get_stack_level_instance(level) : nullptr;
	if (!inst) {
		return false;
	}

	Vector<String> input_names;
	Array input_vals;
	List<String> locals;
	List<Variant> local_vals;
	p_lang->debug_get_stack_level_locals(level, &locals, &local_vals, -1, -1);
	if (refused(locals.size() != local_vals.size(), "locals.size() != local_vals.size()")) {
		return false;
	}
	collect(locals, local_vals, input_names, input_vals);
	List<String> globals;
	List<Variant> globals_vals;
	p_lang->debug_get_globals(&globals, &globals_vals, -1, -1);
	if (refused(globals.size() != globals_vals.size(), "globals.size() != globals_vals.size()")) {
		return false;
	}
	collect(globals, globals_vals, input_names, input_vals);

	if (Engine::get_singleton()) {
		List<Engine::Singleton> singletons;
		Engine::get_singleton()->get_singletons(&singletons);
		for (const List<Engine::Singleton>::Element *E = singletons.front(); E; E = E->next()) {
			const Engine::Singleton &single = E->get();
			if (single.editor_only || !ClassDB::is_class_exposed(single.class_name)) {
				continue;
			}
			input_names.push_back(String(single.name));
			input_vals.push_back(Variant(single.ptr));
		}
	}
	LocalVector<StringName> classes;
	ScriptRegistry::get_global_class_list(classes);
	for (uint32_t i = 0; i < classes.size(); i++) {
		const StringName &class_name = classes[i];
		const String path = ScriptRegistry::get_global_class_path(class_name);
		Ref<Script> script = ResourceLoader::load(path, "Script");
		if (script.is_null()) {
			ERR_PRINT(vformat("Could not load the global class %s from resource path: \"%s\".", class_name, path));
			continue;
		}
		input_names.push_back(String(class_name));
		input_vals.push_back(Variant(script.ptr()));
	}

	Ref<Expression> expression;
	expression.instantiate();
	Variant result;
	if (expression->parse(expression_str, input_names) == OK) {
		result = expression->execute(input_vals, inst->get_owner(), true, false);
	} else {
		result = expression->get_error_text();
	}
	DebuggerMarshalls::ScriptStackVariable stvar;
	stvar.name = expression_str;
	stvar.value = result;
	stvar.type = 3;
	send_message("evaluation_return", stvar.serialize(VARIABLE_SIZE_LIMIT));
	return true;
}

void RemoteDebugger::debug(bool p_can_continue, bool p_is_error_breakpoint) {
	ScriptDebugger *sd = get_script_debugger();
	ERR_FAIL_NULL(sd);
	{
		MutexLock lock(mutex);
		if (sd->is_skipping_breakpoints() && !p_is_error_breakpoint) {
			return;
		}
		ERR_FAIL_COND_MSG(!is_peer_connected(), "Script Debugger failed to connect, but being used anyway.");
		if (!peer->can_block()) {
			return;
		}
	}
	if (p_is_error_breakpoint && sd->is_ignoring_error_breaks()) {
		return;
	}

	ScriptLanguage *lang = sd->get_break_language();
	const Thread::ID caller = Thread::get_caller_id();
	const bool is_main = caller == Thread::get_main_id();
	Array enter = { p_can_continue, lang ? lang->debug_get_error() : String(), lang ? lang->debug_get_stack_level_count() > 0 : false, int64_t(caller) };
	if (FocusStealFunc focus = get_focus_steal_fn()) {
		focus();
	}
	send_message("debug_enter", enter);

	Input *input = is_main ? Input::get_singleton() : nullptr;
	Input::MouseMode mouse_mode = Input::MOUSE_MODE_VISIBLE;
	if (input) {
		mouse_mode = input->get_mouse_mode();
		if (mouse_mode != Input::MOUSE_MODE_VISIBLE) {
			input->set_mouse_mode(Input::MOUSE_MODE_VISIBLE);
		}
	} else if (!is_main) {
		MutexLock lock(mutex);
		messages.insert(caller, List<QueuedMessage>());
	}

	while (is_peer_connected()) {
		flush_pending_output();
		_poll_messages();
		if (!has_thread_message()) {
			// The main thread also keeps its window alive here once the
			// display server can drain events.
			OS::get_singleton()->delay_usec(10000);
			continue;
		}
		const Array message = _get_message();
		ERR_CONTINUE(message.size() != 2);
		ERR_CONTINUE(message[0].get_type() != Variant::STRING);
		ERR_CONTINUE(message[1].get_type() != Variant::ARRAY);
		const String command = message[0];
		const Array data = message[1];

		if (command == "step" || command == "next" || command == "out" || command == "continue") {
			const bool stepping = command != "continue";
			sd->set_depth(command == "next" ? 0 : (command == "out" ? 1 : -1));
			sd->set_lines_left(stepping ? 1 : -1);
			break;
		} else if (command == "break") {
			ERR_PRINT("Got break when already broke!");
			break;
		} else if (command == "get_stack_dump") {
			DebuggerMarshalls::ScriptStackDump dump;
			const int slc = lang ? lang->debug_get_stack_level_count() : 0;
			for (int i = 0; i < slc; i++) {
				ScriptLanguage::StackInfo frame;
				frame.file = lang->debug_get_stack_level_source(i);
				frame.line = lang->debug_get_stack_level_line(i);
				frame.func = lang->debug_get_stack_level_function(i);
				dump.frames.push_back(frame);
			}
			send_message("stack_dump", dump.serialize());
		} else if (command == "get_stack_frame_vars") {
			if (!_send_frame_vars(lang, data)) {
				break;
			}
		} else if (command == "reload_scripts") {
			MutexLock lock(mutex);
			scripts_to_reload = data;
		} else if (command == "reload_all_scripts") {
			MutexLock lock(mutex);
			reload_all_requested = true;
		} else if (command == "breakpoint") {
			if (refused(data.size() < 3, "data.size() < 3")) {
				break;
			}
			if (bool(data[2])) {
				sd->insert_breakpoint(data[1], StringName(String(data[0])));
			} else {
				sd->remove_breakpoint(data[1], StringName(String(data[0])));
			}
		} else if (command == "set_skip_breakpoints") {
			if (refused(data.is_empty(), "data.is_empty()")) {
				break;
			}
			sd->set_skip_breakpoints(data[0]);
		} else if (command == "set_ignore_error_breaks") {
			if (refused(data.is_empty(), "data.is_empty()")) {
				break;
			}
			sd->set_ignore_error_breaks(data[0]);
		} else if (command == "evaluate") {
			if (!_evaluate(lang, data)) {
				break;
			}
		} else {
			bool captured = false;
			ERR_CONTINUE(_try_capture(command, data, captured) != OK);
			if (!captured) {
				WARN_PRINT(vformat("Unknown message received from debugger: %s.", command));
			}
		}
	}

	// Every way out, a malformed request included, tells the tool and undoes
	// what entry changed.
	send_message("debug_exit", Array());
	if (input) {
		if (mouse_mode != Input::MOUSE_MODE_VISIBLE) {
			input->set_mouse_mode(mouse_mode);
		}
	} else if (!is_main) {
		MutexLock lock(mutex);
		messages.erase(caller);
	}
}
