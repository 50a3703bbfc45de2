#include "drivers/windows/thread_windows.h"

#include "core/os/thread.h"

#include <pthread.h>

#include <cstring>

namespace {

// The system's limit without the terminating zero.
constexpr size_t MAX_NAME_BYTES = 15;

} // namespace

Error set_name_hook(const char *p_name) {
	char name[MAX_NAME_BYTES + 1] = {};
	if (p_name) {
		size_t len = strnlen(p_name, MAX_NAME_BYTES + 1);
		if (len > MAX_NAME_BYTES) {
			len = MAX_NAME_BYTES;
			// Never cut a UTF-8 sequence: back up over continuation bytes.
			while (len > 0 && (uint8_t(p_name[len]) & 0xC0) == 0x80) {
				len--;
			}
		}
		memcpy(name, p_name, len);
	}
	return pthread_setname_np(pthread_self(), name) == 0 ? OK : ERR_INVALID_PARAMETER;
}

void install_thread_hooks() {
	Thread::PlatformFunctions functions;
	functions.set_name = &set_name_hook;
	Thread::_set_platform_functions(functions);
}
