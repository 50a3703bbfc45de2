#include "platform/windows/crash_handler_windows.h"

#include "core/config/project_settings.h"
#include "core/object/script_language.h"
#include "core/os/main_loop.h"
#include "core/os/os.h"
#include "core/string/print_string.h"
#include "core/version.h"
#include "platform/windows/w32/w32.h"

#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <cxxabi.h>
#include <elfutils/libdwfl.h>
#include <execinfo.h>
#include <unistd.h>

namespace {

constexpr int CRASH_SIGNALS[] = { SIGSEGV, SIGFPE, SIGILL };
const char *const SEPARATOR = "================================================================";

__attribute__((format(printf, 1, 2))) String fmt(const char *p_format, ...) {
	char buf[1024];
	va_list list;
	va_start(list, p_format);
	vsnprintf(buf, sizeof(buf), p_format, list);
	va_end(list);
	String s;
	s.append_utf8(buf);
	return s;
}

// The walk's state: the running frame number shared by printed frames and
// walk errors (0 while the symbol state is being created).
struct BacktraceData {
	int64_t index = 0;
	Dwfl *dwfl = nullptr;
};

void backtrace_error_callback(BacktraceData *p_data, const char *p_message, int p_errnum) {
	if (p_data->index != 0) {
		print_error(fmt("[%lld] error(%d): %s", (long long)p_data->index++, p_errnum, p_message));
	} else {
		print_error(fmt("Error(%d): %s", p_errnum, p_message));
	}
}

void backtrace_frame_callback(BacktraceData *p_data, uintptr_t p_pc, const char *p_file, int p_line, const char *p_function) {
	(void)p_pc;
	if (!p_function) {
		return;
	}
	char fname[1024];
	strncpy(fname, p_function, sizeof(fname) - 1);
	fname[sizeof(fname) - 1] = 0;
	if (p_function[0] == '_') {
		int status = 0;
		char *demangled = abi::__cxa_demangle(p_function, nullptr, nullptr, &status);
		if (status == 0 && demangled) {
			strncpy(fname, demangled, sizeof(fname) - 1);
			fname[sizeof(fname) - 1] = 0;
		}
		free(demangled);
	}
	String name;
	name.append_utf8(fname);
	String file;
	file.append_utf8(p_file ? p_file : "??");
	print_error("[" + itos(p_data->index++) + "] " + name + " (" + file + ":" + itos(p_line) + ")");
}

void backtrace_trace_callback(BacktraceData *p_data, uintptr_t p_pc) {
	// Return addresses point after the call: look up the call itself.
	const Dwarf_Addr pc = p_pc - 1;
	Dwfl_Module *module = dwfl_addrmodule(p_data->dwfl, pc);
	if (!module) {
		backtrace_error_callback(p_data, "no module holds this address", -1);
		return;
	}
	const char *function = dwfl_module_addrname(module, pc);
	const char *file = nullptr;
	int line = 0;
	Dwfl_Line *dline = dwfl_module_getsrc(module, pc);
	if (dline) {
		file = dwfl_lineinfo(dline, nullptr, &line, nullptr, nullptr, nullptr);
	}
	backtrace_frame_callback(p_data, p_pc, file, line, function);
}

void crash_signal_handler(int p_signal) {
	OS *os = OS::get_singleton();
	if (!os || os->is_disable_crash_handler() || IsDebuggerPresent()) {
		return;
	}
	if (os->is_crash_handler_silent()) {
		_exit(0);
	}
	String message;
	if (ProjectSettings::get_singleton()) {
		message = GLOBAL_GET("debug/settings/crash_handler/message");
	}
	if (os->get_main_loop()) {
		os->get_main_loop()->notification(MainLoop::NOTIFICATION_CRASH);
	}

	print_error("\n" + String(SEPARATOR));
	print_error(fmt("%s: Program crashed with signal %d", "CrashHandlerException", p_signal));
	const String version = fmt("Orvex Engine v%d.%d.%d.%s.%s", ORVEX_VERSION_MAJOR, ORVEX_VERSION_MINOR, ORVEX_VERSION_PATCH, ORVEX_VERSION_STATUS, ORVEX_VERSION_BUILD);
	const char *hash = ORVEX_VERSION_HASH;
	if (hash[0]) {
		print_error("Engine version: " + version + " (" + String(hash) + ")");
	} else {
		print_error("Engine version: " + version);
	}
	print_error("Dumping the backtrace. " + message);

	// The symbol state: the process's own modules, with a ".debugsymbols"
	// file beside the executable preferred when there is one.
	BacktraceData data;
	static char *debuginfo_path = nullptr;
	static const Dwfl_Callbacks callbacks = {
		dwfl_linux_proc_find_elf,
		dwfl_standard_find_debuginfo,
		nullptr,
		&debuginfo_path,
	};
	data.dwfl = dwfl_begin(&callbacks);
	if (data.dwfl && dwfl_linux_proc_report(data.dwfl, getpid()) == 0 && dwfl_report_end(data.dwfl, nullptr, nullptr) == 0) {
		void *frames[256];
		const int count = backtrace(frames, 256);
		data.index = 1;
		// Frame 0 is this handler itself.
		for (int i = 1; i < count; i++) {
			backtrace_trace_callback(&data, uintptr_t(frames[i]));
		}
	} else {
		backtrace_error_callback(&data, dwfl_errmsg(-1), dwfl_errno());
	}
	if (data.dwfl) {
		dwfl_end(data.dwfl);
	}
	print_error("-- END OF C++ BACKTRACE --");
	print_error(SEPARATOR);

	const Vector<Ref<ScriptBacktrace>> script_backtraces = ScriptRegistry::capture_script_backtraces(false);
	for (int i = 0; i < script_backtraces.size(); i++) {
		const Ref<ScriptBacktrace> &backtrace = script_backtraces[i];
		if (backtrace.is_null() || backtrace->is_empty()) {
			continue;
		}
		print_error(backtrace->format(0, 4));
		print_error("-- END OF " + backtrace->get_language_name().to_upper() + " BACKTRACE --");
		print_error(SEPARATOR);
	}

	// The system's default action ends the process, for a fault and for a
	// signal sent from outside alike (which would otherwise carry on).
	signal(p_signal, SIG_DFL);
	raise(p_signal);
}

} // namespace

void CrashHandler::initialize() {
	struct sigaction sa = {};
	sa.sa_handler = crash_signal_handler;
	sigemptyset(&sa.sa_mask);
	// One-shot: a second fault inside the report takes the default action.
	sa.sa_flags = SA_RESETHAND | SA_NODEFER;
	for (int sig : CRASH_SIGNALS) {
		sigaction(sig, &sa, nullptr);
	}
}

void CrashHandler::disable() {
	if (disabled) {
		return;
	}
	for (int sig : CRASH_SIGNALS) {
		signal(sig, SIG_DFL);
	}
	disabled = true;
}
