#include "platform/windows/os_windows.h"

#include "core/config/engine.h"
#include "core/debugger/engine_debugger.h"
#include "core/debugger/script_debugger.h"
#include "core/io/logger.h"
#include "core/os/main_loop.h"
#include "core/os/memory.h"
#include "drivers/windows/dir_access_windows.h"
#include "drivers/windows/file_access_windows.h"
#include "drivers/windows/file_access_windows_pipe.h"
#include "drivers/windows/ip_windows.h"
#include "drivers/windows/net_socket_winsock.h"
#include "drivers/windows/thread_windows.h"
#include "servers/audio/audio_driver.h"
#include "drivers/windows/windows_paths.h"
#include "main/main.h"
#include "platform/windows/display_server_windows.h"
#include "platform/windows/windows_terminal_logger.h"
#include "servers/display/display_server.h"

#include <cerrno>
#include <cstdio>

// Exports the graphics drivers read: run on the high-performance GPU.
extern "C" {
__attribute__((visibility("default"))) void NoHotPatch() {}
__attribute__((visibility("default"))) DWORD NvOptimusEnablement = 1;
__attribute__((visibility("default"))) DWORD AmdPowerXpressRequestHighPerformance = 1;
}

namespace {

String from_wide(const WCHAR *p_text, int p_len = -1) {
	String s;
	s.append_utf16(p_text, p_len);
	return s;
}

// The debugger-output error handler: every report also goes to an attached
// debugger's output channel.
void debugger_output_error_handler(void *p_self, const char *p_func, const char *p_file, int p_line, const char *p_error, const char *p_errorexp, bool p_editor_notify, ErrorType p_type) {
	(void)p_self;
	(void)p_func;
	(void)p_editor_notify;
	(void)p_type;
	String text;
	if (p_errorexp && p_errorexp[0]) {
		text.append_utf8(p_errorexp);
	} else {
		text.append_utf8(p_file ? p_file : "");
		text += ":" + itos(p_line) + " - ";
		text.append_utf8(p_error ? p_error : "");
	}
	text += "\n";
	OutputDebugStringW(text.utf16().get_data());
}

OS::StdHandleType handle_type(DWORD p_which, bool p_input) {
	HANDLE h = GetStdHandle(p_which);
	if (h == nullptr || h == INVALID_HANDLE_VALUE) {
		return OS::STD_HANDLE_INVALID;
	}
	DWORD type = GetFileType(h);
	if (type == FILE_TYPE_UNKNOWN && GetLastError() != ERROR_SUCCESS) {
		return OS::STD_HANDLE_UNKNOWN;
	}
	type &= ~DWORD(FILE_TYPE_REMOTE);
	if (type == FILE_TYPE_DISK) {
		return OS::STD_HANDLE_FILE;
	}
	if (type == FILE_TYPE_PIPE) {
		return OS::STD_HANDLE_PIPE;
	}
	DWORD mode = 0;
	if (GetConsoleMode(h, &mode) || GetLastError() != ERROR_INVALID_HANDLE) {
		// Console input is read only when a console wrapper owns the
		// console, which never happens on this host.
		return p_input ? OS::STD_HANDLE_INVALID : OS::STD_HANDLE_CONSOLE;
	}
	return OS::STD_HANDLE_UNKNOWN;
}

// Ctrl+C while the script debugger runs breaks script execution at the next
// line instead of ending the program.
BOOL console_control_handler(DWORD p_event) {
	if (!EngineDebugger::get_singleton() || p_event != CTRL_C_EVENT || !EngineDebugger::get_script_debugger()) {
		return FALSE;
	}
	EngineDebugger::get_script_debugger()->set_depth(-1);
	EngineDebugger::get_script_debugger()->set_lines_left(1);
	return TRUE;
}

} // namespace

// --- Life cycle ---------------------------------------------------------------------

OS_Windows::OS_Windows(HINSTANCE p_hInstance) :
		hInstance(p_hInstance) {
	_fill_code_page_table();

	// Short components of the start directory become long names before
	// anything resolves a relative path.
	const String cwd = windows_current_directory_native();
	const Char16String cwd16 = cwd.utf16();
	const DWORD long_len = GetLongPathNameW(cwd16.get_data(), nullptr, 0);
	if (long_len > 0) {
		Vector<WCHAR> buf;
		buf.resize(long_len + 1);
		if (GetLongPathNameW(cwd16.get_data(), buf.ptrw(), long_len + 1) > 0) {
			SetCurrentDirectoryW(buf.ptr());
		}
	}

	attach_parent_console();
	SetConsoleOutputCP(CP_UTF8);
	SetConsoleCP(CP_UTF8);

	AudioDriverManager::add_driver(&driver_wasapi);
	DisplayServerWindows::register_windows_driver();

	HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
	DWORD mode = 0;
	if (!GetConsoleMode(out, &mode)) {
		mode = 0;
	}
	if (!SetConsoleMode(out, mode | ENABLE_PROCESSED_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING) && is_stdout_verbose()) {
		print("Can't set the ENABLE_VIRTUAL_TERMINAL_PROCESSING Windows console mode. `print_rich()` will not work as expected.\n");
	}

	_set_logger(memnew(CompositeLogger({ memnew(WindowsTerminalLogger) })));
}

OS_Windows::~OS_Windows() {
	// Runs that end before finalize (--version, failed setups) still let
	// the font services go.
	_finalize_fonts();
	if (process_table) {
		finalize_core();
	}
}

void OS_Windows::initialize() {
	crash_handler.initialize();

	error_handlers.errfunc = debugger_output_error_handler;
	error_handlers.userdata = this;
	add_error_handler(&error_handlers);

	install_thread_hooks();
	register_windows_file_access();
	FileAccess::make_default<FileAccessWindowsPipe>(FileAccess::ACCESS_PIPE);
	NetSocketWinSock::make_default();

	LARGE_INTEGER value;
	QueryPerformanceFrequency(&value);
	ticks_per_second = value.QuadPart;
	QueryPerformanceCounter(&value);
	ticks_start = value.QuadPart;

	TIMECAPS caps;
	if (timeGetDevCaps(&caps, sizeof(caps)) != TIMERR_NOERROR) {
		ERR_PRINT("Unable to detect sleep timer resolution.");
		delay_resolution = 1000;
		timeBeginPeriod(1);
	} else {
		delay_resolution = uint64_t(caps.wPeriodMin) * 1000;
		timeBeginPeriod(caps.wPeriodMin);
	}

	process_table = memnew((HashMap<int64_t, ProcessInfo>));
	ProcessInfo self;
	self.process = GetCurrentProcess();
	self.process_id = GetCurrentProcessId();
	process_table->insert(int64_t(self.process_id), self);

	IPWindows::make_default();
	main_loop = nullptr;

	FileAccessWindows::initialize();
	_initialize_fonts();
}

void OS_Windows::delete_main_loop() {
	if (main_loop) {
		memdelete(main_loop);
	}
	main_loop = nullptr;
}

void OS_Windows::finalize() {
	_finalize_fonts();
	driver_midi.close();
	delete_main_loop();
}

void OS_Windows::finalize_core() {
	while (!temporary_libraries.is_empty()) {
		_remove_temporary_library(temporary_libraries.begin()->key);
	}
	FileAccessWindows::finalize();
	timeEndPeriod(1);
	if (process_table) {
		MutexLock lock(process_table_mutex);
		// Handles of children still in the table are closed with it.
		for (KeyValuePair<int64_t, ProcessInfo> &entry : *process_table) {
			if (entry.value.process && entry.value.process != GetCurrentProcess()) {
				CloseHandle(entry.value.process);
			}
		}
		memdelete(process_table);
		process_table = nullptr;
	}
	NetSocketWinSock::cleanup();
	remove_error_handler(&error_handlers);
}

bool OS_Windows::check_platform_feature(const String &p_feature) {
	return p_feature == "pc" || (p_feature == "system_fonts" && dwrite_init);
}

String OS_Windows::get_version() const {
	return String();
}

// --- Console and small services -----------------------------------------------------------

void OS_Windows::attach_parent_console() {
	const HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
	const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
	const HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
	if (!AttachConsole(ATTACH_PARENT_PROCESS)) {
		return;
	}
	// Redirections made by the parent survive the attach.
	if (in) {
		SetStdHandle(STD_INPUT_HANDLE, in);
	}
	if (out) {
		SetStdHandle(STD_OUTPUT_HANDLE, out);
	}
	if (err) {
		SetStdHandle(STD_ERROR_HANDLE, err);
	}
}

OS::StdHandleType OS_Windows::get_stdin_type() const {
	return handle_type(STD_INPUT_HANDLE, true);
}

OS::StdHandleType OS_Windows::get_stdout_type() const {
	return handle_type(STD_OUTPUT_HANDLE, false);
}

OS::StdHandleType OS_Windows::get_stderr_type() const {
	return handle_type(STD_ERROR_HANDLE, false);
}

String OS_Windows::read_string_from_stdin(int64_t p_buffer_size) {
	if (get_stdin_type() == STD_HANDLE_INVALID || p_buffer_size <= 0) {
		return String();
	}
	Vector<uint8_t> buffer;
	buffer.resize(p_buffer_size);
	DWORD read = 0;
	if (!ReadFile(GetStdHandle(STD_INPUT_HANDLE), buffer.ptrw(), DWORD(MIN(p_buffer_size, int64_t(UINT32_MAX))), &read, nullptr)) {
		return String();
	}
	String text;
	text.append_utf8((const char *)buffer.ptr(), int(read));
	text = text.replace("\r\n", "\n");
	while (text.ends_with("\n")) {
		text = text.substr(0, text.length() - 1);
	}
	return text;
}

Vector<uint8_t> OS_Windows::read_buffer_from_stdin(int64_t p_buffer_size) {
	Vector<uint8_t> buffer;
	if (p_buffer_size <= 0) {
		return buffer;
	}
	buffer.resize(p_buffer_size);
	DWORD read = 0;
	if (!ReadFile(GetStdHandle(STD_INPUT_HANDLE), buffer.ptrw(), DWORD(MIN(p_buffer_size, int64_t(UINT32_MAX))), &read, nullptr)) {
		return Vector<uint8_t>();
	}
	buffer.resize(read);
	return buffer;
}

void OS_Windows::alert(const String &p_alert, const String &p_title) {
	MessageBoxW(nullptr, p_alert.utf16().get_data(), p_title.utf16().get_data(), MB_OK | MB_ICONEXCLAMATION | MB_TASKMODAL);
}

Error OS_Windows::get_entropy(uint8_t *r_buffer, int p_bytes) {
	const NTSTATUS status = BCryptGenRandom(nullptr, r_buffer, DWORD(p_bytes), BCRYPT_USE_SYSTEM_PREFERRED_RNG);
	ERR_FAIL_COND_V(status, FAILED);
	return OK;
}

String OS_Windows::get_executable_path() const {
	WCHAR buf[4096];
	GetModuleFileNameW(nullptr, buf, 4096);
	return from_wide(buf).replace_char('\\', '/');
}

Error OS_Windows::set_cwd(const String &p_cwd) {
	return _wchdir(p_cwd.utf16().get_data()) != 0 ? ERR_CANT_OPEN : OK;
}

String OS_Windows::get_cwd() const {
	return windows_current_directory();
}

void OS_Windows::initialize_debugging() {
	SetConsoleCtrlHandler(console_control_handler, TRUE);
}

String OS_Windows::format_error_message(DWORD p_id) {
	WCHAR *buffer = nullptr;
	const DWORD size = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, p_id, 0x400, (LPWSTR)&buffer, 0, nullptr);
	const String text = buffer ? from_wide(buffer, int(size)) : String();
	if (buffer) {
		LocalFree(buffer);
	}
	return ("Error " + itos(p_id) + ": " + text).replace("\r", "").replace("\n", "");
}

// --- Time -------------------------------------------------------------------------------

uint64_t OS_Windows::get_ticks_usec() const {
	LARGE_INTEGER now;
	QueryPerformanceCounter(&now);
	const uint64_t elapsed = uint64_t(now.QuadPart - ticks_start);
	const uint64_t per_second = ticks_per_second > 0 ? uint64_t(ticks_per_second) : 1;
	// Split so the multiplication cannot overflow on long runs.
	const uint64_t seconds = elapsed / per_second;
	const uint64_t rest = elapsed % per_second;
	return seconds * 1000000 + rest * 1000000 / per_second;
}

OS::DateTime OS_Windows::get_datetime(bool p_utc) const {
	SYSTEMTIME st;
	bool daylight = false;
	if (p_utc) {
		GetSystemTime(&st);
	} else {
		GetLocalTime(&st);
		TIME_ZONE_INFORMATION info;
		daylight = GetTimeZoneInformation(&info) == TIME_ZONE_ID_DAYLIGHT;
	}
	DateTime dt;
	dt.year = st.wYear;
	dt.month = st.wMonth;
	dt.day = uint8_t(st.wDay);
	dt.weekday = uint8_t(st.wDayOfWeek);
	dt.hour = uint8_t(st.wHour);
	dt.minute = uint8_t(st.wMinute);
	dt.second = uint8_t(st.wSecond);
	dt.dst = daylight;
	return dt;
}

OS::TimeZoneInfo OS_Windows::get_time_zone_info() const {
	TIME_ZONE_INFORMATION info;
	const bool daylight = GetTimeZoneInformation(&info) == TIME_ZONE_ID_DAYLIGHT;
	TimeZoneInfo ret;
	// The system's bias is what to add to local time to get UTC.
	if (daylight) {
		ret.name = from_wide(info.DaylightName);
		ret.bias = -(info.Bias + info.DaylightBias);
	} else {
		ret.name = from_wide(info.StandardName);
		ret.bias = -(info.Bias + info.StandardBias);
	}
	return ret;
}

double OS_Windows::get_unix_time() const {
	SYSTEMTIME st;
	GetSystemTime(&st);
	FILETIME ft;
	SystemTimeToFileTime(&st, &ft);
	const uint64_t ticks = (uint64_t(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
	return double(ticks - 116444736000000000ULL) / 10000000.0;
}

void OS_Windows::delay_usec(uint32_t p_usec) const {
	Sleep(p_usec > 999 ? p_usec / 1000 : 1);
}

void OS_Windows::add_frame_delay(bool p_can_draw, bool p_wake_for_events) {
	if (p_wake_for_events && get_frame_delay(p_can_draw) == 0) {
		return;
	}
	// Waking on input messages needs the window layer's queue; without it
	// the ordinary pacing below runs.
	const Engine *engine = Engine::get_singleton();
	const uint32_t frame_delay = engine ? engine->get_frame_delay() : 0;
	if (frame_delay) {
		delay_usec(uint32_t(MIN(uint64_t(frame_delay) * 1000, uint64_t(UINT32_MAX))));
	}
	const int32_t max_fps = engine ? engine->get_max_fps() : 0;
	uint64_t dynamic;
	if (is_in_low_processor_usage_mode() || !p_can_draw) {
		dynamic = uint64_t(MAX(get_low_processor_usage_mode_sleep_usec(), 0));
		if (max_fps > 0) {
			dynamic = MAX(dynamic, uint64_t(1000000 / max_fps));
		}
	} else {
		if (max_fps <= 0) {
			return;
		}
		dynamic = uint64_t(1000000 / max_fps);
	}
	if (dynamic == 0) {
		return;
	}
	target_ticks += dynamic;
	uint64_t now = get_ticks_usec();
	if (is_in_low_processor_usage_mode()) {
		if (now < target_ticks) {
			delay_usec(uint32_t(target_ticks - now));
		}
	} else {
		// Sleep whole timer periods, then spin for the rest.
		if (now + delay_resolution < target_ticks) {
			const uint64_t rest = target_ticks - delay_resolution - now;
			const uint64_t sleep = rest / delay_resolution * delay_resolution;
			if (sleep > 0) {
				delay_usec(uint32_t(MIN(sleep, uint64_t(UINT32_MAX))));
			}
		}
		while (get_ticks_usec() < target_ticks) {
#if defined(__x86_64__) || defined(__i386__)
			__builtin_ia32_pause();
#endif
		}
	}
	now = get_ticks_usec();
	target_ticks = next_frame_target_usec(target_ticks, now, dynamic);
}

// --- Main loop ----------------------------------------------------------------------------

void OS_Windows::run() {
	if (!main_loop) {
		return;
	}
	main_loop->initialize();
	while (true) {
		DisplayServer *ds = DisplayServer::get_singleton();
		if (ds) {
			ds->process_events();
		}
		if (Main::iteration()) {
			break;
		}
	}
	main_loop->finalize();
}
