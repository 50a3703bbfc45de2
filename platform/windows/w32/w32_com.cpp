#include "platform/windows/w32/w32_com.h"

#include "platform/windows/w32/w32_answers.h"

#include <cstdlib>
#include <cstring>
#include <vector>

const IID IID_IUnknown = { 0x00000000, 0x0000, 0x0000, { 0xC0, 0, 0, 0, 0, 0, 0, 0x46 } };

namespace {

struct Registered {
	CLSID clsid;
	w32::ComFactory factory;
	bool user_interface;
};

std::vector<Registered> &registry() {
	static std::vector<Registered> list;
	return list;
}

} // namespace

w32::ComClass::ComClass(const CLSID &p_class, ComFactory p_factory, bool p_user_interface) {
	registry().push_back({ p_class, p_factory, p_user_interface });
}

HRESULT CoInitializeEx(void *, DWORD) {
	return S_OK;
}

void CoUninitialize() {}

HRESULT CoCreateInstance(const CLSID &p_class, IUnknown *p_outer, DWORD, const IID &p_iid, void **r_object) {
	if (!r_object) {
		return E_POINTER;
	}
	*r_object = nullptr;
	if (p_outer) {
		return E_INVALIDARG;
	}
	for (const Registered &r : registry()) {
		if (!(r.clsid == p_class)) {
			continue;
		}
		if (r.user_interface && w32::adapters() == w32::Adapters::NONE) {
			return REGDB_E_CLASSNOTREG;
		}
		IUnknown *object = r.factory();
		const HRESULT hr = object->QueryInterface(p_iid, r_object);
		object->Release();
		return hr;
	}
	return REGDB_E_CLASSNOTREG;
}

LPWSTR co_task_strdup(const char16_t *p_text) {
	size_t n = 0;
	while (p_text[n]) {
		n++;
	}
	LPWSTR copy = static_cast<LPWSTR>(malloc((n + 1) * sizeof(WCHAR)));
	if (copy) {
		memcpy(copy, p_text, (n + 1) * sizeof(WCHAR));
	}
	return copy;
}
