#include "core/os/thread_native.h"

#include <cstring>
#include <pthread.h>

Error native_thread_set_name(const char *p_name) {
	if (p_name == nullptr) {
		return ERR_INVALID_PARAMETER;
	}
	constexpr size_t MAX_NAME = 15; // Not counting the terminator.
	char name[MAX_NAME + 1];
	size_t len = strnlen(p_name, MAX_NAME + 1);
	if (len > MAX_NAME) {
		len = MAX_NAME;
		// Never keep half of a multi-byte character: back up over the
		// continuation bytes (10xxxxxx) of the one that was cut.
		while (len > 0 && (static_cast<unsigned char>(p_name[len]) & 0xC0) == 0x80) {
			len--;
		}
	}
	memcpy(name, p_name, len);
	name[len] = '\0';
	return pthread_setname_np(pthread_self(), name) == 0 ? OK : ERR_INVALID_PARAMETER;
}
