#include "platform/windows/windows_terminal_logger.h"

#include "core/os/memory.h"
#include "core/os/os.h"
#include "platform/windows/w32/w32.h"

#include <cstdio>

void WindowsTerminalLogger::log_message(const char *p_format, va_list p_list, bool p_err) {
	// Normal output is gated by the print functions (print_raw writes even
	// while the print-line switch is off), errors here.
	if (p_err && !is_output_enabled(true)) {
		return;
	}
	constexpr int STATIC_BUFFER = 1024;
	char buf[STATIC_BUFFER];
	va_list copy;
	va_copy(copy, p_list);
	const int len = vsnprintf(buf, STATIC_BUFFER, p_format, copy);
	va_end(copy);
	if (len <= 0) {
		return;
	}
	char *text = buf;
	if (len >= STATIC_BUFFER) {
		text = (char *)Memory::alloc_static(size_t(len) + 1);
		if (!text) {
			// Cut to what the stack buffer holds rather than lost.
			text = buf;
		} else {
			vsnprintf(text, size_t(len) + 1, p_format, p_list);
		}
	}
	String str;
	str.append_utf8(text, text == buf ? MIN(len, STATIC_BUFFER - 1) : len);
	if (text != buf) {
		Memory::free_static(text);
	}
	const CharString out = str.replace("\r\n", "\n").replace("\n", "\r\n").utf8();
	if (out.length() == 0) {
		return;
	}
	HANDLE handle = GetStdHandle(p_err ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
	DWORD written = 0;
	WriteFile(handle, out.get_data(), DWORD(out.length()), &written, nullptr);
	FlushFileBuffers(handle);
}

void WindowsTerminalLogger::log_error(const char *p_function, const char *p_file, int p_line, const char *p_code, const char *p_rationale, bool p_editor_notify, ErrorType p_type, const Vector<Ref<ScriptBacktrace>> &p_script_backtraces) {
	if (!is_output_enabled(true)) {
		return;
	}
	HANDLE console = GetStdHandle(STD_OUTPUT_HANDLE);
	if (!OS::get_singleton() || OS::get_singleton()->get_stdout_type() != OS::STD_HANDLE_CONSOLE || !console || console == INVALID_HANDLE_VALUE) {
		Logger::log_error(p_function, p_file, p_line, p_code, p_rationale, p_editor_notify, p_type, p_script_backtraces);
		return;
	}

	CONSOLE_SCREEN_BUFFER_INFO info = {};
	GetConsoleScreenBufferInfo(console, &info);
	const WORD saved = info.wAttributes;
	const WORD background = saved & 0xF0;

	const char *label;
	const char *indent;
	WORD colour;
	switch (int(p_type)) {
		case ERROR_TYPE_ERROR:
			label = "ERROR";
			indent = "   ";
			colour = FOREGROUND_RED;
			break;
		case ERROR_TYPE_WARNING:
			label = "WARNING";
			indent = "     ";
			colour = FOREGROUND_RED | FOREGROUND_GREEN;
			break;
		case ERROR_TYPE_SCRIPT:
			label = "SCRIPT ERROR";
			indent = "          ";
			colour = FOREGROUND_RED | FOREGROUND_BLUE;
			break;
		case ERROR_TYPE_SHADER:
			label = "SHADER ERROR";
			indent = "          ";
			colour = FOREGROUND_GREEN | FOREGROUND_BLUE;
			break;
		default:
			label = "UNKNOWN ERROR";
			indent = "           ";
			colour = FOREGROUND_RED;
			break;
	}
	const WORD base = colour | background;

	SetConsoleTextAttribute(console, base | FOREGROUND_INTENSITY);
	log_printf_error("%s:", label);
	SetConsoleTextAttribute(console, base);
	const bool has_rationale = p_rationale && p_rationale[0];
	log_printf_error(" %s\n", has_rationale ? p_rationale : (p_code ? p_code : ""));
	SetConsoleTextAttribute(console, FOREGROUND_INTENSITY);
	if (has_rationale) {
		log_printf_error("%sat: (%s:%i)\n", indent, p_file ? p_file : "", p_line);
	} else {
		log_printf_error("%sat: %s (%s:%i)\n", indent, p_function ? p_function : "", p_file ? p_file : "", p_line);
	}
	const int indent_len = int(strlen(indent));
	for (int i = 0; i < p_script_backtraces.size(); i++) {
		const Ref<ScriptBacktrace> &backtrace = p_script_backtraces[i];
		if (backtrace.is_valid() && !backtrace->is_empty()) {
			log_printf_error("%s\n", backtrace->format(indent_len, 4).utf8().get_data());
		}
	}
	SetConsoleTextAttribute(console, saved);
}
