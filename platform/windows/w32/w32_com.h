// The stand-in's component objects: interfaces are C++ classes with the
// system's method names and HRESULT results, created by CoCreateInstance
// from the class ids below. Which components exist follows the adapters of
// w32_answers.h: with "none" the dialog and speech classes are missing
// (REGDB_E_CLASSNOTREG); the management classes (WMI) are always missing.
#pragma once

#include "platform/windows/w32/w32.h"

#include <atomic>

typedef uint32_t ULONG;
typedef GUID IID;
typedef GUID CLSID;

inline bool operator==(const GUID &p_a, const GUID &p_b) {
	return p_a.Data1 == p_b.Data1 && p_a.Data2 == p_b.Data2 && p_a.Data3 == p_b.Data3 && __builtin_memcmp(p_a.Data4, p_b.Data4, 8) == 0;
}

#define S_FALSE ((HRESULT)1)
#define E_NOTIMPL ((HRESULT)0x80004001L)
#define E_NOINTERFACE ((HRESULT)0x80004002L)
#define E_POINTER ((HRESULT)0x80004003L)
#define E_INVALIDARG ((HRESULT)0x80070057L)
#define REGDB_E_CLASSNOTREG ((HRESULT)0x80040154L)
#define HRESULT_FROM_WIN32_CANCELLED ((HRESULT)0x800704C7L)
#define SUCCEEDED(m_hr) (((HRESULT)(m_hr)) >= 0)
#define FAILED(m_hr) (((HRESULT)(m_hr)) < 0)

enum : DWORD {
	CLSCTX_INPROC_SERVER = 0x1,
	CLSCTX_ALL = 0x17,
	COINIT_APARTMENTTHREADED = 0x2,
};

class IUnknown {
public:
	virtual HRESULT QueryInterface(const IID &p_iid, void **r_object) = 0;
	virtual ULONG AddRef() = 0;
	virtual ULONG Release() = 0;

protected:
	virtual ~IUnknown() = default;
};
extern const IID IID_IUnknown;

// Per thread; calls balance. No apartment rules are enforced here.
HRESULT CoInitializeEx(void *p_reserved, DWORD p_flags);
void CoUninitialize();
HRESULT CoCreateInstance(const CLSID &p_class, IUnknown *p_outer, DWORD p_context, const IID &p_iid, void **r_object);
// Strings handed out by components are freed with CoTaskMemFree (w32.h).
LPWSTR co_task_strdup(const char16_t *p_text);

namespace w32 {
// Atomic reference counting for the stand-in's components: from 1, deleted
// at 0.
template <typename T>
class ComObject : public T {
	std::atomic<ULONG> refs{ 1 };

public:
	ULONG AddRef() override { return ++refs; }
	ULONG Release() override {
		const ULONG left = --refs;
		if (left == 0) {
			delete this;
		}
		return left;
	}
};

// A component class: made for CoCreateInstance when the adapters allow.
typedef IUnknown *(*ComFactory)();
// Registers a class (the stand-in's sources do this at start-up).
struct ComClass {
	ComClass(const CLSID &p_class, ComFactory p_factory, bool p_user_interface);
};
} // namespace w32
