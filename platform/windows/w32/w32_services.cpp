#include "platform/windows/w32/w32_services.h"

#include "platform/windows/w32/w32_internal.h"

#include <map>
#include <mutex>
#include <string>

using namespace w32;

namespace {
std::mutex mutex_lock;
// Name -> open handles.
std::map<std::u16string, int> named_mutexes;
std::map<HANDLE, std::u16string> mutex_handles;
uintptr_t next_mutex = 0x6d000000;

HANDLE open_name(const std::u16string &p_name) {
	HANDLE h = reinterpret_cast<HANDLE>(next_mutex++);
	named_mutexes[p_name]++;
	mutex_handles[h] = p_name;
	return h;
}
} // namespace

BOOL SystemParametersInfoA(UINT, UINT, void *, UINT) {
	return fail(ERROR_INVALID_PARAMETER);
}

HANDLE CreateMutexW(SECURITY_ATTRIBUTES *, BOOL, LPCWSTR p_name) {
	std::lock_guard<std::mutex> guard(mutex_lock);
	return open_name(p_name ? std::u16string(p_name) : std::u16string());
}

HANDLE OpenMutexW(DWORD, BOOL, LPCWSTR p_name) {
	std::lock_guard<std::mutex> guard(mutex_lock);
	if (!p_name || named_mutexes.find(p_name) == named_mutexes.end()) {
		fail(ERROR_FILE_NOT_FOUND);
		return nullptr;
	}
	return open_name(p_name);
}

BOOL CloseMutex(HANDLE p_mutex) {
	std::lock_guard<std::mutex> guard(mutex_lock);
	std::map<HANDLE, std::u16string>::iterator it = mutex_handles.find(p_mutex);
	if (it == mutex_handles.end()) {
		return fail(ERROR_INVALID_HANDLE);
	}
	if (--named_mutexes[it->second] == 0) {
		named_mutexes.erase(it->second);
	}
	mutex_handles.erase(it);
	return TRUE;
}
