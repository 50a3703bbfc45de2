// OS_Windows: child processes and the environment.
#include "platform/windows/os_windows.h"

#include "core/error_reporting/error_macros.h"
#include "core/templates/local_vector.h"

#include <unistd.h>

namespace {

bool is_absolute_program_path(const String &p_path) {
	return p_path.begins_with("/") || p_path.begins_with("\\") || p_path.contains(":/") || p_path.contains(":\\");
}

String build_command_line(const String &p_path, const List<String> &p_arguments) {
	const String path = is_absolute_program_path(p_path) ? to_native_long_path(p_path) : p_path;
	String line = quote_argument_if_needed(path);
	for (const List<String>::Element *e = p_arguments.front(); e; e = e->next()) {
		line += " " + quote_argument_if_needed(e->get());
	}
	return line;
}

// The child's working directory: the parent's.
Vector<WCHAR> child_directory() {
	const DWORD len = GetCurrentDirectoryW(0, nullptr);
	Vector<WCHAR> buf;
	buf.resize(len + 1);
	GetCurrentDirectoryW(len + 1, buf.ptrw());
	return buf;
}

void append_to_pipe(const char *p_bytes, int p_size, String *r_pipe, Mutex *p_pipe_mutex) {
	// Child output is read as UTF-8, the code page the console runs in.
	String piece;
	piece.append_utf8(p_bytes, p_size);
	if (p_pipe_mutex) {
		p_pipe_mutex->lock();
	}
	*r_pipe += piece;
	if (p_pipe_mutex) {
		p_pipe_mutex->unlock();
	}
}

} // namespace

bool OS_Windows::_update_exit(ProcessInfo &r_info) {
	if (!r_info.is_running) {
		return true;
	}
	if (r_info.process == GetCurrentProcess()) {
		return false;
	}
	// Asked as "has it ended", so an exit code of 259 is an ordinary code.
	if (WaitForSingleObject(r_info.process, 0) != WAIT_OBJECT_0) {
		return false;
	}
	DWORD code = 0;
	if (!GetExitCodeProcess(r_info.process, &code)) {
		return false;
	}
	r_info.is_running = false;
	r_info.exit_code = code;
	CloseHandle(r_info.process);
	r_info.process = nullptr;
	return true;
}

Error OS_Windows::execute(const String &p_path, const List<String> &p_arguments, String *r_pipe, int *r_exitcode, bool p_read_stderr, Mutex *p_pipe_mutex, bool p_open_console) {
	const String command = build_command_line(p_path, p_arguments);
	Char16String command16 = command.utf16();
	const Vector<WCHAR> directory = child_directory();

	STARTUPINFOW si = {};
	si.cb = sizeof(si);
	PROCESS_INFORMATION pi = {};
	HANDLE pipe[2] = { nullptr, nullptr };
	DWORD flags = NORMAL_PRIORITY_CLASS | (p_open_console ? CREATE_NEW_CONSOLE : CREATE_NO_WINDOW);
	if (r_pipe) {
		SECURITY_ATTRIBUTES sa = { sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE };
		ERR_FAIL_COND_V(!CreatePipe(&pipe[0], &pipe[1], &sa, 0), ERR_CANT_FORK);
		si.dwFlags |= STARTF_USESTDHANDLES;
		si.hStdOutput = pipe[1];
		if (p_read_stderr) {
			si.hStdError = pipe[1];
		}
	}

	const BOOL ret = CreateProcessW(nullptr, command16.ptrw(), nullptr, nullptr, r_pipe != nullptr, flags, nullptr, directory.ptr(), &si, &pi);
	if (!ret) {
		if (r_pipe) {
			CloseHandle(pipe[0]);
			CloseHandle(pipe[1]);
		}
		ERR_FAIL_V_MSG(ERR_CANT_FORK, "Could not create child process: " + command);
	}

	if (r_pipe) {
		CloseHandle(pipe[1]);
		// Whole lines reach the caller's text while the child runs.
		LocalVector<char> bytes;
		int pending = 0;
		while (true) {
			bytes.resize(pending + 4096);
			DWORD read = 0;
			if (!ReadFile(pipe[0], bytes.ptr() + pending, 4096, &read, nullptr) || read == 0) {
				break;
			}
			int newline = -1;
			for (int i = pending + int(read) - 1; i >= pending; i--) {
				if (bytes[i] == '\n') {
					newline = i;
					break;
				}
			}
			if (newline >= 0) {
				append_to_pipe(bytes.ptr(), newline + 1, r_pipe, p_pipe_mutex);
				const int rest = pending + int(read) - newline - 1;
				memmove(bytes.ptr(), bytes.ptr() + newline + 1, size_t(rest));
				pending = rest;
			} else {
				pending += int(read);
			}
		}
		if (pending > 0) {
			append_to_pipe(bytes.ptr(), pending, r_pipe, p_pipe_mutex);
		}
		CloseHandle(pipe[0]);
	}

	WaitForSingleObject(pi.hProcess, INFINITE);
	if (r_exitcode) {
		DWORD code = 0;
		GetExitCodeProcess(pi.hProcess, &code);
		*r_exitcode = int(code);
	}
	CloseHandle(pi.hProcess);
	if (pi.hThread) {
		CloseHandle(pi.hThread);
	}
	return OK;
}

Error OS_Windows::create_process(const String &p_path, const List<String> &p_arguments, ProcessID *r_child_id, bool p_open_console) {
	const String command = build_command_line(p_path, p_arguments);
	Char16String command16 = command.utf16();
	const Vector<WCHAR> directory = child_directory();
	STARTUPINFOW si = {};
	si.cb = sizeof(si);
	PROCESS_INFORMATION pi = {};
	const DWORD flags = NORMAL_PRIORITY_CLASS | (p_open_console ? CREATE_NEW_CONSOLE : CREATE_NO_WINDOW);
	const BOOL ret = CreateProcessW(nullptr, command16.ptrw(), nullptr, nullptr, FALSE, flags, nullptr, directory.ptr(), &si, &pi);
	ERR_FAIL_COND_V_MSG(ret == 0, ERR_CANT_FORK, "Could not create child process: " + command);
	if (r_child_id) {
		*r_child_id = pi.dwProcessId;
	}
	ProcessInfo info;
	info.process = pi.hProcess;
	info.process_id = pi.dwProcessId;
	MutexLock lock(process_table_mutex);
	if (process_table) {
		process_table->insert(int64_t(pi.dwProcessId), info);
	}
	return OK;
}

Error OS_Windows::kill(const ProcessID &p_pid) {
	MutexLock lock(process_table_mutex);
	if (process_table && process_table->has(p_pid)) {
		ProcessInfo info = (*process_table)[p_pid];
		process_table->erase(p_pid);
		if (!info.process) {
			// Its exit was already seen.
			return FAILED;
		}
		const BOOL ok = TerminateProcess(info.process, 0);
		CloseHandle(info.process);
		return ok ? OK : FAILED;
	}
	HANDLE process = OpenProcess(PROCESS_TERMINATE, FALSE, DWORD(p_pid));
	if (!process) {
		return FAILED;
	}
	const BOOL ok = TerminateProcess(process, 0);
	CloseHandle(process);
	return ok ? OK : FAILED;
}

int OS_Windows::get_process_id() const {
	return int(getpid());
}

bool OS_Windows::is_process_running(const ProcessID &p_pid) const {
	MutexLock lock(process_table_mutex);
	if (!process_table || !process_table->has(p_pid)) {
		return false;
	}
	ProcessInfo &info = (*process_table)[p_pid];
	return !_update_exit(info);
}

int OS_Windows::get_process_exit_code(const ProcessID &p_pid) const {
	MutexLock lock(process_table_mutex);
	if (!process_table || !process_table->has(p_pid)) {
		return -1;
	}
	ProcessInfo &info = (*process_table)[p_pid];
	return _update_exit(info) ? int(info.exit_code) : -1;
}

bool OS_Windows::has_environment(const String &p_var) const {
	// The size asked counts the terminator: a variable set to the empty
	// text exists too.
	return GetEnvironmentVariableW(p_var.utf16().get_data(), nullptr, 0) != 0;
}

String OS_Windows::get_environment(const String &p_var) const {
	Vector<WCHAR> buf;
	buf.resize(32767);
	const DWORD len = GetEnvironmentVariableW(p_var.utf16().get_data(), buf.ptrw(), 32767);
	if (len < 1 || len >= 32767) {
		return String();
	}
	String value;
	value.append_utf16(buf.ptr(), int(len));
	return value;
}

void OS_Windows::set_environment(const String &p_var, const String &p_value) const {
	ERR_FAIL_COND_MSG(p_var.is_empty() || p_var.find_char('=') != -1, "Invalid environment variable name '" + p_var + "', cannot be empty or include '='.");
	const Char16String var = p_var.utf16();
	const Char16String value = p_value.utf16();
	ERR_FAIL_COND_MSG(var.length() + value.length() + 2 > 32767, "Invalid definition for environment variable '" + p_var + "', cannot exceed 32767 characters.");
	SetEnvironmentVariableW(var.get_data(), value.get_data());
}

void OS_Windows::unset_environment(const String &p_var) const {
	ERR_FAIL_COND_MSG(p_var.is_empty() || p_var.find_char('=') != -1, "Invalid environment variable name '" + p_var + "', cannot be empty or include '='.");
	SetEnvironmentVariableW(p_var.utf16().get_data(), nullptr);
}
