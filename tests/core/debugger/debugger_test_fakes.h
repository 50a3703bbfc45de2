// A debugger that records what the engine hands it, for the debugger tests.
#pragma once

#include "core/debugger/engine_debugger.h"
#include "core/debugger/script_debugger.h"
#include "core/os/memory.h"

#include <string>
#include <vector>

class RecordingDebugger : public EngineDebugger {
public:
	struct Break {
		bool can_continue = false;
		bool is_error = false;
		ScriptLanguage *language = nullptr;
	};
	struct SentError {
		std::string func, file, err, descr;
		int line = 0;
		bool editor_notify = false;
		int type = 0;
		size_t stack_size = 0;
	};

	std::vector<bool> polls;
	std::vector<std::string> messages;
	std::vector<Break> breaks;
	std::vector<SentError> errors;
	// Run inside debug(), to nest breaks.
	void (*on_debug)() = nullptr;
	bool *destroyed = nullptr;

	static RecordingDebugger *install() {
		RecordingDebugger *d = memnew(RecordingDebugger);
		_install(d);
		return d;
	}

	void poll_events(bool p_is_idle) override { polls.push_back(p_is_idle); }
	std::vector<Array> message_data;
	void send_message(const String &p_msg, const Array &p_data) override {
		messages.push_back(p_msg.utf8().get_data());
		message_data.push_back(p_data);
	}
	void send_error(const String &p_func, const String &p_file, int p_line, const String &p_err, const String &p_descr, bool p_editor_notify, int p_type) override {
		SentError e;
		e.func = p_func.utf8().get_data();
		e.file = p_file.utf8().get_data();
		e.err = p_err.utf8().get_data();
		e.descr = p_descr.utf8().get_data();
		e.line = p_line;
		e.editor_notify = p_editor_notify;
		e.type = p_type;
		e.stack_size = get_script_debugger()->get_error_stack().size();
		errors.push_back(e);
	}
	void debug(bool p_can_continue, bool p_is_error_breakpoint) override {
		breaks.push_back({ p_can_continue, p_is_error_breakpoint, get_script_debugger()->get_break_language() });
		if (on_debug) {
			on_debug();
		}
	}
	~RecordingDebugger() override {
		if (destroyed) {
			*destroyed = true;
		}
	}
};
