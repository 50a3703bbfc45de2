// Test helper: waits until another thread is asleep in the kernel, so a test
// can be sure that thread reached a blocking wait before acting on it.
#pragma once

#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

inline pid_t current_tid() {
	return static_cast<pid_t>(syscall(SYS_gettid));
}

// True once thread p_tid of this process is in the sleeping state ('S').
// Callers make sure the only place it can sleep is the wait they expect.
inline bool wait_until_sleeping(pid_t p_tid) {
	for (int i = 0; i < 20000; i++) {
		std::ifstream stat("/proc/self/task/" + std::to_string(p_tid) + "/stat");
		std::string line;
		std::getline(stat, line);
		// The state follows the command name, which is in parentheses.
		const size_t close = line.rfind(')');
		if (close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'S') {
			return true;
		}
		std::this_thread::sleep_for(std::chrono::milliseconds(1));
	}
	return false;
}
