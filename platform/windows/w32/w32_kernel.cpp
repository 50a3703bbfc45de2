// The stand-in's handle table, errors, time, console, environment and
// process identity. See w32.h for the emulation rules.
#include "platform/windows/w32/w32_internal.h"

#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <mutex>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace w32 {

namespace {

std::mutex table_lock;
std::vector<Object *> table;
thread_local DWORD last_error = 0;

// Fixed values of the three standard handles (fd 0, 1, 2).
constexpr intptr_t STD_BASE = 0x10;
// Table handles start above them.
constexpr intptr_t TABLE_BASE = 0x100;

Object std_objects[3] = {};
HANDLE std_override[3] = { nullptr, nullptr, nullptr };
bool std_overridden[3] = { false, false, false };

int std_index(DWORD p_which) {
	switch (p_which) {
		case STD_INPUT_HANDLE:
			return 0;
		case STD_OUTPUT_HANDLE:
			return 1;
		case STD_ERROR_HANDLE:
			return 2;
		default:
			return -1;
	}
}

} // namespace

HANDLE add(Object *p_object) {
	std::lock_guard<std::mutex> guard(table_lock);
	for (size_t i = 0; i < table.size(); i++) {
		if (!table[i]) {
			table[i] = p_object;
			return (HANDLE)(TABLE_BASE + intptr_t(i) * 4);
		}
	}
	table.push_back(p_object);
	return (HANDLE)(TABLE_BASE + intptr_t(table.size() - 1) * 4);
}

Object *get(HANDLE p_handle) {
	const intptr_t v = (intptr_t)p_handle;
	if (v >= STD_BASE && v < STD_BASE + 3) {
		Object &o = std_objects[v - STD_BASE];
		o.kind = Kind::FD;
		o.fd = int(v - STD_BASE);
		o.owns_fd = false;
		return &o;
	}
	if (v < TABLE_BASE || (v - TABLE_BASE) % 4 != 0) {
		return nullptr;
	}
	std::lock_guard<std::mutex> guard(table_lock);
	const size_t i = size_t((v - TABLE_BASE) / 4);
	return i < table.size() ? table[i] : nullptr;
}

Object *take(HANDLE p_handle) {
	const intptr_t v = (intptr_t)p_handle;
	if (v < TABLE_BASE || (v - TABLE_BASE) % 4 != 0) {
		return nullptr;
	}
	std::lock_guard<std::mutex> guard(table_lock);
	const size_t i = size_t((v - TABLE_BASE) / 4);
	if (i >= table.size()) {
		return nullptr;
	}
	Object *o = table[i];
	table[i] = nullptr;
	return o;
}

std::string to_utf8(LPCWSTR p_text) {
	std::string out;
	if (!p_text) {
		return out;
	}
	for (const WCHAR *c = p_text; *c; c++) {
		uint32_t cp = *c;
		if (cp >= 0xD800 && cp < 0xDC00 && c[1] >= 0xDC00 && c[1] < 0xE000) {
			cp = 0x10000 + ((cp - 0xD800) << 10) + (uint32_t(c[1]) - 0xDC00);
			c++;
		} else if (cp >= 0xD800 && cp < 0xE000) {
			cp = 0xFFFD;
		}
		if (cp < 0x80) {
			out += char(cp);
		} else if (cp < 0x800) {
			out += char(0xC0 | (cp >> 6));
			out += char(0x80 | (cp & 0x3F));
		} else if (cp < 0x10000) {
			out += char(0xE0 | (cp >> 12));
			out += char(0x80 | ((cp >> 6) & 0x3F));
			out += char(0x80 | (cp & 0x3F));
		} else {
			out += char(0xF0 | (cp >> 18));
			out += char(0x80 | ((cp >> 12) & 0x3F));
			out += char(0x80 | ((cp >> 6) & 0x3F));
			out += char(0x80 | (cp & 0x3F));
		}
	}
	return out;
}

std::u16string to_utf16(const std::string &p_text) {
	std::u16string out;
	const unsigned char *s = (const unsigned char *)p_text.c_str();
	const size_t n = p_text.size();
	for (size_t i = 0; i < n;) {
		uint32_t cp = s[i];
		int extra = 0;
		if (cp >= 0xF0 && cp < 0xF8) {
			cp &= 0x07;
			extra = 3;
		} else if (cp >= 0xE0) {
			cp &= 0x0F;
			extra = 2;
		} else if (cp >= 0xC0) {
			cp &= 0x1F;
			extra = 1;
		} else if (cp >= 0x80) {
			cp = 0xFFFD;
		}
		i++;
		for (int k = 0; k < extra; k++, i++) {
			if (i >= n || (s[i] & 0xC0) != 0x80) {
				cp = 0xFFFD;
				break;
			}
			cp = (cp << 6) | (s[i] & 0x3F);
		}
		if (cp >= 0x10000) {
			cp -= 0x10000;
			out += char16_t(0xD800 + (cp >> 10));
			out += char16_t(0xDC00 + (cp & 0x3FF));
		} else {
			out += char16_t(cp);
		}
	}
	return out;
}

std::string host_path(LPCWSTR p_path) {
	std::string p = to_utf8(p_path);
	if (p.rfind("\\\\?\\", 0) == 0) {
		p.erase(0, 4);
	}
	for (char &c : p) {
		if (c == '\\') {
			c = '/';
		}
	}
	return p;
}

std::u16string native_path(const std::string &p_host) {
	std::u16string p = to_utf16(p_host);
	for (char16_t &c : p) {
		if (c == u'/') {
			c = u'\\';
		}
	}
	return p;
}

DWORD copy_out(const std::u16string &p_text, LPWSTR r_buffer, DWORD p_size) {
	if (!r_buffer || p_size < p_text.size() + 1) {
		return DWORD(p_text.size() + 1);
	}
	memcpy(r_buffer, p_text.c_str(), (p_text.size() + 1) * sizeof(WCHAR));
	return DWORD(p_text.size());
}

DWORD error_from_errno(int p_errno, bool p_creating) {
	switch (p_errno) {
		case 0:
			return ERROR_SUCCESS;
		case ENOENT:
			return ERROR_FILE_NOT_FOUND;
		case ENOTDIR:
		case ENAMETOOLONG:
			return ERROR_PATH_NOT_FOUND;
		case EACCES:
		case EPERM:
		case EROFS:
		case EISDIR:
			return ERROR_ACCESS_DENIED;
		case EBADF:
			return ERROR_INVALID_HANDLE;
		case ENOMEM:
			return ERROR_NOT_ENOUGH_MEMORY;
		case EXDEV:
			return ERROR_NOT_SAME_DEVICE;
		case EBUSY:
		case ETXTBSY:
			return ERROR_SHARING_VIOLATION;
		case EEXIST:
			return p_creating ? ERROR_FILE_EXISTS : ERROR_ALREADY_EXISTS;
		case EINVAL:
			return ERROR_INVALID_PARAMETER;
		case EPIPE:
			return ERROR_BROKEN_PIPE;
		case ENOSPC:
		case EDQUOT:
			return ERROR_DISK_FULL;
		case ENOTEMPTY:
			return ERROR_DIR_NOT_EMPTY;
		default:
			return ERROR_GEN_FAILURE;
	}
}

BOOL fail_errno(bool p_creating) {
	last_error = error_from_errno(errno, p_creating);
	return FALSE;
}

BOOL fail(DWORD p_code) {
	last_error = p_code;
	return FALSE;
}

FILETIME to_filetime(int64_t p_sec, int64_t p_nsec) {
	// 100-ns intervals since 1601-01-01.
	const uint64_t t = uint64_t(p_sec + 11644473600LL) * 10000000ULL + uint64_t(p_nsec / 100);
	return FILETIME{ DWORD(t & 0xFFFFFFFFu), DWORD(t >> 32) };
}

} // namespace w32

using namespace w32;

DWORD GetLastError() {
	return last_error;
}

void SetLastError(DWORD p_code) {
	last_error = p_code;
}

namespace {

const char *system_message(DWORD p_code) {
	switch (p_code) {
		case ERROR_SUCCESS:
			return "The operation completed successfully.\r\n";
		case ERROR_FILE_NOT_FOUND:
			return "The system cannot find the file specified.\r\n";
		case ERROR_PATH_NOT_FOUND:
			return "The system cannot find the path specified.\r\n";
		case ERROR_ACCESS_DENIED:
			return "Access is denied.\r\n";
		case ERROR_INVALID_HANDLE:
			return "The handle is invalid.\r\n";
		case ERROR_NOT_ENOUGH_MEMORY:
			return "Not enough memory resources are available to process this command.\r\n";
		case ERROR_BAD_FORMAT:
			return "An attempt was made to load a program with an incorrect format.\r\n";
		case ERROR_SHARING_VIOLATION:
			return "The process cannot access the file because it is being used by another process.\r\n";
		case ERROR_FILE_EXISTS:
			return "The file exists.\r\n";
		case ERROR_INVALID_PARAMETER:
			return "The parameter is incorrect.\r\n";
		case ERROR_DISK_FULL:
			return "There is not enough space on the disk.\r\n";
		case ERROR_DIR_NOT_EMPTY:
			return "The directory is not empty.\r\n";
		case ERROR_ALREADY_EXISTS:
			return "Cannot create a file when that file already exists.\r\n";
		case ERROR_MOD_NOT_FOUND:
			return "The specified module could not be found.\r\n";
		case ERROR_PROC_NOT_FOUND:
			return "The specified procedure could not be found.\r\n";
		default:
			return nullptr;
	}
}

} // namespace

DWORD FormatMessageW(DWORD p_flags, const void *, DWORD p_code, DWORD, LPWSTR p_buffer, DWORD p_size, void *) {
	const char *text = system_message(p_code);
	if (!text) {
		last_error = 317; // ERROR_MR_MID_NOT_FOUND
		return 0;
	}
	const std::u16string t = to_utf16(text);
	if (p_flags & FORMAT_MESSAGE_ALLOCATE_BUFFER) {
		WCHAR *block = (WCHAR *)malloc((t.size() + 1) * sizeof(WCHAR));
		if (!block) {
			return 0;
		}
		memcpy(block, t.c_str(), (t.size() + 1) * sizeof(WCHAR));
		*(LPWSTR *)p_buffer = block;
		return DWORD(t.size());
	}
	if (!p_buffer || p_size < t.size() + 1) {
		last_error = ERROR_INSUFFICIENT_BUFFER;
		return 0;
	}
	memcpy(p_buffer, t.c_str(), (t.size() + 1) * sizeof(WCHAR));
	return DWORD(t.size());
}

HLOCAL LocalFree(HLOCAL p_mem) {
	free(p_mem);
	return nullptr;
}

// --- Time ---------------------------------------------------------------------------

BOOL QueryPerformanceCounter(LARGE_INTEGER *r_count) {
	timespec ts;
	clock_gettime(CLOCK_MONOTONIC, &ts);
	r_count->QuadPart = LONGLONG(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
	return TRUE;
}

BOOL QueryPerformanceFrequency(LARGE_INTEGER *r_frequency) {
	r_frequency->QuadPart = 1000000000LL;
	return TRUE;
}

void Sleep(DWORD p_msec) {
	timespec ts{ time_t(p_msec / 1000), long(p_msec % 1000) * 1000000L };
	while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
	}
}

namespace {

void fill_systemtime(const tm &p_tm, long p_nsec, SYSTEMTIME *r_time) {
	r_time->wYear = WORD(p_tm.tm_year + 1900);
	r_time->wMonth = WORD(p_tm.tm_mon + 1);
	r_time->wDayOfWeek = WORD(p_tm.tm_wday);
	r_time->wDay = WORD(p_tm.tm_mday);
	r_time->wHour = WORD(p_tm.tm_hour);
	r_time->wMinute = WORD(p_tm.tm_min);
	r_time->wSecond = WORD(p_tm.tm_sec);
	r_time->wMilliseconds = WORD(p_nsec / 1000000);
}

} // namespace

void GetSystemTime(SYSTEMTIME *r_time) {
	timespec ts;
	clock_gettime(CLOCK_REALTIME, &ts);
	tm t;
	gmtime_r(&ts.tv_sec, &t);
	fill_systemtime(t, ts.tv_nsec, r_time);
}

void GetLocalTime(SYSTEMTIME *r_time) {
	timespec ts;
	clock_gettime(CLOCK_REALTIME, &ts);
	tm t;
	localtime_r(&ts.tv_sec, &t);
	fill_systemtime(t, ts.tv_nsec, r_time);
}

DWORD GetTimeZoneInformation(TIME_ZONE_INFORMATION *r_info) {
	memset(r_info, 0, sizeof(*r_info));
	const time_t now = time(nullptr);
	tm t;
	localtime_r(&now, &t);
	tzset();
	// Bias: minutes added to local time to get UTC.
	r_info->Bias = LONG(-t.tm_gmtoff / 60);
	const std::u16string std_name = to_utf16(tzname[0] ? tzname[0] : "");
	const std::u16string dst_name = to_utf16(tzname[1] ? tzname[1] : "");
	copy_out(std_name.substr(0, 31), r_info->StandardName, 32);
	copy_out(dst_name.substr(0, 31), r_info->DaylightName, 32);
	if (t.tm_isdst > 0) {
		r_info->DaylightBias = 0;
		return TIME_ZONE_ID_DAYLIGHT;
	}
	return TIME_ZONE_ID_STANDARD;
}

BOOL SystemTimeToFileTime(const SYSTEMTIME *p_time, FILETIME *r_file_time) {
	tm t{};
	t.tm_year = p_time->wYear - 1900;
	t.tm_mon = p_time->wMonth - 1;
	t.tm_mday = p_time->wDay;
	t.tm_hour = p_time->wHour;
	t.tm_min = p_time->wMinute;
	t.tm_sec = p_time->wSecond;
	const time_t sec = timegm(&t);
	*r_file_time = to_filetime(sec, int64_t(p_time->wMilliseconds) * 1000000);
	return TRUE;
}

MMRESULT timeGetDevCaps(TIMECAPS *r_caps, UINT p_size) {
	if (!r_caps || p_size < sizeof(TIMECAPS)) {
		return TIMERR_NOCANDO;
	}
	r_caps->wPeriodMin = 1;
	r_caps->wPeriodMax = 1000000;
	return TIMERR_NOERROR;
}

MMRESULT timeBeginPeriod(UINT) {
	return TIMERR_NOERROR;
}

MMRESULT timeEndPeriod(UINT) {
	return TIMERR_NOERROR;
}

// --- Console --------------------------------------------------------------------------

HANDLE GetStdHandle(DWORD p_which) {
	const int i = std_index(p_which);
	if (i < 0) {
		last_error = ERROR_INVALID_HANDLE;
		return INVALID_HANDLE_VALUE;
	}
	if (std_overridden[i]) {
		return std_override[i];
	}
	return (HANDLE)(STD_BASE + i);
}

BOOL SetStdHandle(DWORD p_which, HANDLE p_handle) {
	const int i = std_index(p_which);
	if (i < 0) {
		return fail(ERROR_INVALID_HANDLE);
	}
	std_override[i] = p_handle;
	std_overridden[i] = true;
	return TRUE;
}

BOOL AttachConsole(DWORD) {
	return fail(ERROR_ACCESS_DENIED);
}

namespace {

// The descriptor of a console handle, or -1 (last error set) when the handle
// is not a terminal.
int console_fd(HANDLE p_console) {
	Object *o = get(p_console);
	if (!o || o->kind != Kind::FD) {
		last_error = ERROR_INVALID_HANDLE;
		return -1;
	}
	if (!isatty(o->fd)) {
		last_error = ERROR_INVALID_HANDLE;
		return -1;
	}
	return o->fd;
}

// The current attributes of each console descriptor: white on black at first.
WORD console_attributes[3] = { 7, 7, 7 };

WORD &attributes_of(int p_fd) {
	static WORD other = 7;
	return p_fd >= 0 && p_fd < 3 ? console_attributes[p_fd] : other;
}

} // namespace

BOOL GetConsoleMode(HANDLE p_console, DWORD *r_mode) {
	if (console_fd(p_console) < 0) {
		return FALSE;
	}
	*r_mode = ENABLE_PROCESSED_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING;
	return TRUE;
}

BOOL SetConsoleMode(HANDLE p_console, DWORD) {
	return console_fd(p_console) < 0 ? FALSE : TRUE;
}

BOOL SetConsoleCP(UINT) {
	return TRUE;
}

BOOL SetConsoleOutputCP(UINT) {
	return TRUE;
}

BOOL GetConsoleScreenBufferInfo(HANDLE p_console, CONSOLE_SCREEN_BUFFER_INFO *r_info) {
	const int fd = console_fd(p_console);
	if (fd < 0) {
		return FALSE;
	}
	memset(r_info, 0, sizeof(*r_info));
	r_info->dwSize = COORD{ 80, 25 };
	r_info->wAttributes = attributes_of(fd);
	return TRUE;
}

BOOL SetConsoleTextAttribute(HANDLE p_console, WORD p_attributes) {
	const int fd = console_fd(p_console);
	if (fd < 0) {
		return FALSE;
	}
	attributes_of(fd) = p_attributes;
	// Console colour bits (blue 1, green 2, red 4) to ANSI order (red 1,
	// green 2, blue 4).
	static const int ansi[8] = { 0, 4, 2, 6, 1, 5, 3, 7 };
	const int fg = ansi[p_attributes & 7];
	const int bg = ansi[(p_attributes >> 4) & 7];
	char seq[32];
	const int n = snprintf(seq, sizeof(seq), "\x1b[0;%d;%dm", (p_attributes & FOREGROUND_INTENSITY) ? 90 + fg : 30 + fg, (p_attributes & BACKGROUND_INTENSITY) ? 100 + bg : 40 + bg);
	return write(fd, seq, size_t(n)) == n ? TRUE : fail_errno();
}

namespace {

std::mutex ctrl_lock;
std::vector<PHANDLER_ROUTINE> ctrl_handlers;

void on_sigint(int) {
	std::vector<PHANDLER_ROUTINE> handlers;
	{
		std::lock_guard<std::mutex> guard(ctrl_lock);
		handlers = ctrl_handlers;
	}
	for (size_t i = handlers.size(); i-- > 0;) {
		if (handlers[i](CTRL_C_EVENT)) {
			return;
		}
	}
	signal(SIGINT, SIG_DFL);
	raise(SIGINT);
}

} // namespace

BOOL SetConsoleCtrlHandler(PHANDLER_ROUTINE p_handler, BOOL p_add) {
	std::lock_guard<std::mutex> guard(ctrl_lock);
	if (!p_handler) {
		return TRUE;
	}
	if (p_add) {
		ctrl_handlers.push_back(p_handler);
		struct sigaction sa {};
		sa.sa_handler = on_sigint;
		sigemptyset(&sa.sa_mask);
		sigaction(SIGINT, &sa, nullptr);
		return TRUE;
	}
	for (size_t i = 0; i < ctrl_handlers.size(); i++) {
		if (ctrl_handlers[i] == p_handler) {
			ctrl_handlers.erase(ctrl_handlers.begin() + long(i));
			return TRUE;
		}
	}
	return fail(ERROR_INVALID_PARAMETER);
}

// --- Process, environment, module -------------------------------------------------------

DWORD GetCurrentProcessId() {
	return DWORD(getpid());
}

HANDLE GetCurrentProcess() {
	return (HANDLE)(intptr_t)-1;
}

BOOL IsDebuggerPresent() {
	FILE *f = fopen("/proc/self/status", "r");
	if (!f) {
		return FALSE;
	}
	char line[256];
	BOOL traced = FALSE;
	while (fgets(line, sizeof(line), f)) {
		if (strncmp(line, "TracerPid:", 10) == 0) {
			traced = atoi(line + 10) != 0;
			break;
		}
	}
	fclose(f);
	return traced;
}

DWORD GetEnvironmentVariableW(LPCWSTR p_name, LPWSTR r_buffer, DWORD p_size) {
	const char *v = getenv(to_utf8(p_name).c_str());
	if (!v) {
		last_error = ERROR_ENVVAR_NOT_FOUND;
		return 0;
	}
	return copy_out(to_utf16(v), r_buffer, p_size);
}

BOOL SetEnvironmentVariableW(LPCWSTR p_name, LPCWSTR p_value) {
	const std::string name = to_utf8(p_name);
	if (name.empty() || name.find('=') != std::string::npos) {
		return fail(ERROR_INVALID_PARAMETER);
	}
	const int r = p_value ? setenv(name.c_str(), to_utf8(p_value).c_str(), 1) : unsetenv(name.c_str());
	return r == 0 ? TRUE : fail_errno();
}

DWORD GetModuleFileNameW(HMODULE, LPWSTR r_buffer, DWORD p_size) {
	char path[4096];
	const ssize_t n = readlink("/proc/self/exe", path, sizeof(path) - 1);
	if (n < 0) {
		fail_errno();
		return 0;
	}
	const std::u16string p = native_path(std::string(path, size_t(n)));
	if (p_size == 0) {
		last_error = ERROR_INSUFFICIENT_BUFFER;
		return 0;
	}
	// Cut to fit, as Windows does.
	const size_t len = p.size() < p_size ? p.size() : p_size - 1;
	memcpy(r_buffer, p.c_str(), len * sizeof(WCHAR));
	r_buffer[len] = 0;
	if (len < p.size()) {
		last_error = ERROR_INSUFFICIENT_BUFFER;
		return p_size;
	}
	return DWORD(len);
}

NTSTATUS BCryptGenRandom(void *, BYTE *r_buffer, DWORD p_size, DWORD) {
	DWORD done = 0;
	while (done < p_size) {
		const ssize_t n = getrandom(r_buffer + done, p_size - done, 0);
		if (n < 0) {
			if (errno == EINTR) {
				continue;
			}
			return NTSTATUS(0xC0000001L); // STATUS_UNSUCCESSFUL
		}
		done += DWORD(n);
	}
	return 0;
}

int MessageBoxW(HANDLE, LPCWSTR p_text, LPCWSTR p_caption, UINT) {
	fprintf(stderr, "%s: %s\n", to_utf8(p_caption).c_str(), to_utf8(p_text).c_str());
	return 1;
}

// --- Command lines ---------------------------------------------------------------------------

namespace w32 {

// One argument quoted so that CommandLineToArgvW gives it back unchanged.
std::u16string quote_argument(const std::u16string &p_arg) {
	if (!p_arg.empty() && p_arg.find_first_of(u" \t\n\v\"") == std::u16string::npos) {
		return p_arg;
	}
	std::u16string out = u"\"";
	size_t slashes = 0;
	for (char16_t c : p_arg) {
		if (c == u'\\') {
			slashes++;
			continue;
		}
		if (c == u'"') {
			out.append(slashes * 2 + 1, u'\\');
		} else {
			out.append(slashes, u'\\');
		}
		slashes = 0;
		out += c;
	}
	out.append(slashes * 2, u'\\');
	out += u'"';
	return out;
}

std::vector<std::u16string> split_command_line(LPCWSTR p_line) {
	std::vector<std::u16string> args;
	const WCHAR *c = p_line;
	while (*c) {
		while (*c == u' ' || *c == u'\t' || *c == u'\n' || *c == u'\v') {
			c++;
		}
		if (!*c) {
			break;
		}
		std::u16string arg;
		bool quoted = false;
		while (*c && (quoted || (*c != u' ' && *c != u'\t' && *c != u'\n' && *c != u'\v'))) {
			if (*c == u'\\') {
				size_t n = 0;
				while (*c == u'\\') {
					n++;
					c++;
				}
				if (*c == u'"') {
					arg.append(n / 2, u'\\');
					if (n % 2) {
						arg += u'"';
						c++;
					}
				} else {
					arg.append(n, u'\\');
				}
				continue;
			}
			if (*c == u'"') {
				if (quoted && c[1] == u'"') {
					// "" inside quotes is one literal quote.
					arg += u'"';
					c += 2;
					continue;
				}
				quoted = !quoted;
				c++;
				continue;
			}
			arg += *c++;
		}
		args.push_back(arg);
	}
	return args;
}

} // namespace w32

LPWSTR GetCommandLineW() {
	static std::u16string line;
	static std::once_flag once;
	std::call_once(once, [] {
		FILE *f = fopen("/proc/self/cmdline", "rb");
		if (!f) {
			return;
		}
		std::string all;
		char buf[4096];
		size_t n;
		while ((n = fread(buf, 1, sizeof(buf), f)) > 0) {
			all.append(buf, n);
		}
		fclose(f);
		size_t start = 0;
		bool first = true;
		while (start < all.size()) {
			const size_t end = all.find('\0', start);
			const std::string arg = all.substr(start, end == std::string::npos ? std::string::npos : end - start);
			if (!first) {
				line += u' ';
			}
			line += quote_argument(to_utf16(arg));
			first = false;
			if (end == std::string::npos) {
				break;
			}
			start = end + 1;
		}
	});
	return line.data();
}

LPWSTR *CommandLineToArgvW(LPCWSTR p_command_line, int *r_count) {
	if (!p_command_line || !r_count) {
		last_error = ERROR_INVALID_PARAMETER;
		return nullptr;
	}
	const std::vector<std::u16string> args = split_command_line(p_command_line);
	// One block: the pointer array, then the strings.
	size_t bytes = (args.size() + 1) * sizeof(LPWSTR);
	for (const std::u16string &a : args) {
		bytes += (a.size() + 1) * sizeof(WCHAR);
	}
	char *block = (char *)malloc(bytes);
	if (!block) {
		last_error = ERROR_NOT_ENOUGH_MEMORY;
		return nullptr;
	}
	LPWSTR *argv = (LPWSTR *)block;
	WCHAR *text = (WCHAR *)(block + (args.size() + 1) * sizeof(LPWSTR));
	for (size_t i = 0; i < args.size(); i++) {
		argv[i] = text;
		memcpy(text, args[i].c_str(), (args[i].size() + 1) * sizeof(WCHAR));
		text += args[i].size() + 1;
	}
	argv[args.size()] = nullptr;
	*r_count = int(args.size());
	return argv;
}
