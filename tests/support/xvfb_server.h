// A private X server (Xvfb, kept from resetting when its last client goes,
// since tests connect one after another) for tests and benchmarks that open windows: it
// starts on a free display number, points DISPLAY at it for its lifetime and
// puts the old value back when it ends. Header-only, so benchmarks can use it.
// Stands in for platform/ (the desktop's display).
#pragma once

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

class XvfbServer {
	pid_t pid = -1;
	std::string old_display;
	bool had_display = false;
	std::string why_not;

public:
	XvfbServer() {
		const char *old = getenv("DISPLAY");
		had_display = old != nullptr;
		old_display = old ? old : "";
		// A display number of our own: the process id spreads parallel runs.
		for (int attempt = 0; attempt < 20 && pid < 0; attempt++) {
			const int number = 200 + int((getpid() + attempt * 7) % 700);
			const std::string socket = "/tmp/.X11-unix/X" + std::to_string(number);
			const std::string lock = "/tmp/.X" + std::to_string(number) + "-lock";
			struct stat st;
			if (stat(socket.c_str(), &st) == 0 || stat(lock.c_str(), &st) == 0) {
				continue;
			}
			const std::string name = ":" + std::to_string(number);
			const pid_t child = fork();
			if (child == 0) {
				const char *argv[] = { "Xvfb", name.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp", "-noreset", nullptr };
				freopen("/dev/null", "w", stderr);
				freopen("/dev/null", "w", stdout);
				execvp("Xvfb", const_cast<char *const *>(argv));
				_exit(127);
			}
			if (child < 0) {
				why_not = "fork failed";
				return;
			}
			// Ready once its socket exists; gone if it exits first.
			for (int i = 0; i < 100; i++) {
				int status = 0;
				if (waitpid(child, &status, WNOHANG) == child) {
					why_not = WIFEXITED(status) && WEXITSTATUS(status) == 127 ? "Xvfb is not installed" : "Xvfb exited at start";
					break;
				}
				if (stat(socket.c_str(), &st) == 0) {
					pid = child;
					setenv("DISPLAY", name.c_str(), 1);
					return;
				}
				usleep(50000);
			}
			if (why_not.empty()) {
				kill(child, SIGTERM);
				waitpid(child, nullptr, 0);
				why_not = "Xvfb did not become ready";
			} else if (why_not == "Xvfb is not installed") {
				return;
			}
		}
		if (why_not.empty()) {
			why_not = "no free display number";
		}
	}

	~XvfbServer() {
		if (pid > 0) {
			kill(pid, SIGTERM);
			waitpid(pid, nullptr, 0);
		}
		if (had_display) {
			setenv("DISPLAY", old_display.c_str(), 1);
		} else {
			unsetenv("DISPLAY");
		}
	}

	bool is_running() const { return pid > 0; }
	// Why the server is not running, for the skip message.
	const std::string &failure() const { return why_not; }
};
