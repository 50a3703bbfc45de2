// The stand-in's child processes and pipes. See w32.h for the rules.
#include "platform/windows/w32/w32_internal.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

using namespace w32;

namespace {

// Collects the child's status when it has ended; blocking waits as asked.
bool reap(Object *p_process, bool p_block) {
	if (p_process->exited) {
		return true;
	}
	int status = 0;
	const pid_t r = waitpid(p_process->pid, &status, p_block ? 0 : WNOHANG);
	if (r == p_process->pid) {
		p_process->exited = true;
		if (WIFEXITED(status)) {
			p_process->exit_code = DWORD(WEXITSTATUS(status));
		} else if (WIFSIGNALED(status)) {
			// As the system reports a process ended by a fault or a kill.
			p_process->exit_code = DWORD(128 + WTERMSIG(status));
		}
		return true;
	}
	if (r < 0 && errno == ECHILD) {
		// Not our child: it has ended when it no longer exists.
		if (::kill(p_process->pid, 0) != 0 && errno == ESRCH) {
			p_process->exited = true;
			return true;
		}
	}
	return false;
}

} // namespace

BOOL CreatePipe(HANDLE *r_read, HANDLE *r_write, SECURITY_ATTRIBUTES *, DWORD) {
	int fds[2];
	if (pipe2(fds, O_CLOEXEC) != 0) {
		return fail_errno();
	}
	Object *r = new Object;
	r->fd = fds[0];
	Object *w = new Object;
	w->fd = fds[1];
	*r_read = add(r);
	*r_write = add(w);
	return TRUE;
}

BOOL CreateProcessW(LPCWSTR p_application, LPWSTR p_command_line, SECURITY_ATTRIBUTES *, SECURITY_ATTRIBUTES *, BOOL, DWORD, void *, LPCWSTR p_directory, STARTUPINFOW *p_startup, PROCESS_INFORMATION *r_info) {
	std::vector<std::u16string> args = split_command_line(p_command_line ? p_command_line : u"");
	if (p_application) {
		if (args.empty()) {
			args.push_back(p_application);
		} else {
			args[0] = p_application;
		}
	}
	if (args.empty()) {
		return fail(ERROR_INVALID_PARAMETER);
	}
	std::vector<std::string> utf8;
	for (size_t i = 0; i < args.size(); i++) {
		utf8.push_back(i == 0 ? host_path(args[i].c_str()) : to_utf8(args[i].c_str()));
	}
	std::vector<char *> argv;
	for (std::string &a : utf8) {
		argv.push_back(a.data());
	}
	argv.push_back(nullptr);

	posix_spawn_file_actions_t actions;
	posix_spawn_file_actions_init(&actions);
	if (p_startup && (p_startup->dwFlags & STARTF_USESTDHANDLES)) {
		const HANDLE handles[3] = { p_startup->hStdInput, p_startup->hStdOutput, p_startup->hStdError };
		for (int i = 0; i < 3; i++) {
			Object *o = handles[i] ? get(handles[i]) : nullptr;
			if (o && o->kind == Kind::FD) {
				posix_spawn_file_actions_adddup2(&actions, o->fd, i);
			}
		}
	}
	if (p_directory) {
		posix_spawn_file_actions_addchdir_np(&actions, host_path(p_directory).c_str());
	}
	pid_t pid = 0;
	const int err = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
	posix_spawn_file_actions_destroy(&actions);
	if (err != 0) {
		errno = err;
		return fail_errno();
	}
	Object *o = new Object;
	o->kind = Kind::PROCESS;
	o->pid = pid;
	r_info->hProcess = add(o);
	r_info->hThread = nullptr;
	r_info->dwProcessId = DWORD(pid);
	r_info->dwThreadId = 0;
	return TRUE;
}

DWORD WaitForSingleObject(HANDLE p_handle, DWORD p_msec) {
	if (p_handle == GetCurrentProcess()) {
		return WAIT_TIMEOUT;
	}
	Object *o = get(p_handle);
	if (!o || o->kind != Kind::PROCESS) {
		SetLastError(ERROR_INVALID_HANDLE);
		return WAIT_FAILED;
	}
	if (p_msec == INFINITE) {
		while (!reap(o, true)) {
			if (errno != EINTR && errno != ECHILD) {
				return WAIT_FAILED;
			}
			if (errno == ECHILD) {
				Sleep(10);
			}
		}
		return WAIT_OBJECT_0;
	}
	DWORD waited = 0;
	while (!reap(o, false)) {
		if (waited >= p_msec) {
			return WAIT_TIMEOUT;
		}
		Sleep(1);
		waited++;
	}
	return WAIT_OBJECT_0;
}

BOOL GetExitCodeProcess(HANDLE p_process, DWORD *r_code) {
	if (p_process == GetCurrentProcess()) {
		*r_code = STILL_ACTIVE;
		return TRUE;
	}
	Object *o = get(p_process);
	if (!o || o->kind != Kind::PROCESS) {
		return fail(ERROR_INVALID_HANDLE);
	}
	*r_code = reap(o, false) ? o->exit_code : DWORD(STILL_ACTIVE);
	return TRUE;
}

BOOL TerminateProcess(HANDLE p_process, UINT p_code) {
	Object *o = get(p_process);
	if (!o || o->kind != Kind::PROCESS) {
		return fail(ERROR_INVALID_HANDLE);
	}
	if (o->exited) {
		return fail(ERROR_ACCESS_DENIED);
	}
	if (::kill(o->pid, SIGKILL) != 0) {
		return fail_errno();
	}
	reap(o, true);
	o->exit_code = p_code;
	return TRUE;
}

HANDLE OpenProcess(DWORD, BOOL, DWORD p_pid) {
	if (p_pid == 0 || (::kill(pid_t(p_pid), 0) != 0 && errno == ESRCH)) {
		SetLastError(ERROR_INVALID_PARAMETER);
		return nullptr;
	}
	Object *o = new Object;
	o->kind = Kind::PROCESS;
	o->pid = pid_t(p_pid);
	return add(o);
}
