// The stand-in's system information.
#include "platform/windows/w32/w32_internal.h"

#include <cstring>
#include <pthread.h>
#include <unistd.h>

BOOL K32GetPerformanceInfo(PERFORMANCE_INFORMATION *r_info, DWORD p_size) {
	if (!r_info || p_size < sizeof(PERFORMANCE_INFORMATION)) {
		return w32::fail(ERROR_INSUFFICIENT_BUFFER);
	}
	memset(r_info, 0, sizeof(*r_info));
	r_info->cb = sizeof(*r_info);
	const size_t page = size_t(sysconf(_SC_PAGESIZE));
	r_info->PageSize = page;
	FILE *f = fopen("/proc/meminfo", "r");
	if (!f) {
		return w32::fail_errno();
	}
	char key[64];
	unsigned long long kib = 0;
	while (fscanf(f, "%63s %llu kB\n", key, &kib) == 2) {
		const size_t pages = size_t(kib * 1024 / page);
		if (strcmp(key, "MemTotal:") == 0) {
			r_info->PhysicalTotal = pages;
		} else if (strcmp(key, "MemAvailable:") == 0) {
			r_info->PhysicalAvailable = pages;
		} else if (strcmp(key, "CommitLimit:") == 0) {
			r_info->CommitLimit = pages;
		} else if (strcmp(key, "Committed_AS:") == 0) {
			r_info->CommitTotal = pages;
		} else if (strcmp(key, "Cached:") == 0) {
			r_info->SystemCache = pages;
		}
	}
	fclose(f);
	return TRUE;
}

void GetCurrentThreadStackLimits(uintptr_t *r_low, uintptr_t *r_high) {
	*r_low = 0;
	*r_high = 0;
	pthread_attr_t attr;
	if (pthread_getattr_np(pthread_self(), &attr) != 0) {
		return;
	}
	void *base = nullptr;
	size_t size = 0;
	if (pthread_attr_getstack(&attr, &base, &size) == 0) {
		*r_low = uintptr_t(base);
		*r_high = uintptr_t(base) + size;
	}
	pthread_attr_destroy(&attr);
}

void OutputDebugStringW(LPCWSTR) {
}

BOOL GetCurrentHwProfileA(HW_PROFILE_INFOA *r_info) {
	memset(r_info, 0, sizeof(*r_info));
	FILE *f = fopen("/etc/machine-id", "r");
	if (!f) {
		return w32::fail_errno();
	}
	char id[64] = {};
	const bool ok = fgets(id, sizeof(id), f) != nullptr;
	fclose(f);
	if (!ok || strlen(id) < 32) {
		return w32::fail(ERROR_GEN_FAILURE);
	}
	snprintf(r_info->szHwProfileGuid, sizeof(r_info->szHwProfileGuid), "{%.8s-%.4s-%.4s-%.4s-%.12s}", id, id + 8, id + 12, id + 16, id + 20);
	return TRUE;
}
