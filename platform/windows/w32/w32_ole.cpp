// The stand-in's drop-target registry and dropped-file formats.
#include "platform/windows/w32/w32_internal.h"
#include "platform/windows/w32/w32_ole.h"

#include <cstring>
#include <map>
#include <set>

// {00000000-0000-0000-C000-000000000046}
const IID IID_IUnknown = { 0x00000000, 0x0000, 0x0000, { 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46 } };
// {00000122-0000-0000-C000-000000000046}
const IID IID_IDropTarget = { 0x00000122, 0x0000, 0x0000, { 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46 } };

bool operator==(const GUID &p_a, const GUID &p_b) {
	return memcmp(&p_a, &p_b, sizeof(GUID)) == 0;
}

namespace {

std::map<HWND, IDropTarget *> drop_targets;
std::set<HWND> accepting_files;

} // namespace

HRESULT OleInitialize(void *) {
	return S_OK;
}

void OleUninitialize() {
}

HRESULT RegisterDragDrop(HWND p_hwnd, IDropTarget *p_target) {
	if (!p_target) {
		return E_INVALIDARG;
	}
	if (!IsWindow(p_hwnd)) {
		return DRAGDROP_E_INVALIDHWND;
	}
	if (drop_targets.count(p_hwnd)) {
		return DRAGDROP_E_ALREADYREGISTERED;
	}
	p_target->AddRef();
	drop_targets[p_hwnd] = p_target;
	return S_OK;
}

HRESULT RevokeDragDrop(HWND p_hwnd) {
	const std::map<HWND, IDropTarget *>::iterator found = drop_targets.find(p_hwnd);
	if (found == drop_targets.end()) {
		return DRAGDROP_E_NOTREGISTERED;
	}
	IDropTarget *target = found->second;
	drop_targets.erase(found);
	target->Release();
	return S_OK;
}

IDropTarget *W32GetDropTarget(HWND p_hwnd) {
	const std::map<HWND, IDropTarget *>::iterator found = drop_targets.find(p_hwnd);
	return found == drop_targets.end() ? nullptr : found->second;
}

void ReleaseStgMedium(STGMEDIUM *p_medium) {
	if (!p_medium) {
		return;
	}
	if (p_medium->pUnkForRelease) {
		p_medium->pUnkForRelease->Release();
	} else if (p_medium->tymed == TYMED_HGLOBAL && p_medium->hGlobal) {
		GlobalFree(p_medium->hGlobal);
	} else if (p_medium->tymed == TYMED_ISTREAM && p_medium->pstm) {
		p_medium->pstm->Release();
	}
	p_medium->tymed = TYMED_NULL;
	p_medium->hGlobal = nullptr;
	p_medium->pUnkForRelease = nullptr;
}

UINT DragQueryFileW(HDROP p_drop, UINT p_index, LPWSTR r_buffer, UINT p_size) {
	// The drop handle is the global block of the file list; names that run
	// past its end are not read.
	const size_t size = GlobalSize(p_drop);
	const uint8_t *block = static_cast<const uint8_t *>(GlobalLock(p_drop));
	if (!block) {
		return 0;
	}
	UINT result = 0;
	const DROPFILES *header = reinterpret_cast<const DROPFILES *>(block);
	if (size >= sizeof(DROPFILES) && header->fWide && header->pFiles >= sizeof(DROPFILES) && header->pFiles < size) {
		const char16_t *name = reinterpret_cast<const char16_t *>(block + header->pFiles);
		const char16_t *end = reinterpret_cast<const char16_t *>(block + header->pFiles + ((size - header->pFiles) & ~size_t(1)));
		UINT index = 0;
		while (name < end && *name) {
			size_t length = 0;
			while (name + length < end && name[length]) {
				length++;
			}
			if (name + length == end) {
				break;
			}
			if (index == p_index) {
				result = UINT(length);
				if (r_buffer && p_size > 0) {
					const size_t copied = length < p_size ? length : p_size - 1;
					memcpy(r_buffer, name, copied * sizeof(char16_t));
					r_buffer[copied] = 0;
					result = UINT(copied);
				}
				break;
			}
			name += length + 1;
			index++;
		}
		if (p_index == 0xFFFFFFFFu) {
			result = index;
		}
	}
	GlobalUnlock(p_drop);
	return result;
}

void DragAcceptFiles(HWND p_hwnd, BOOL p_accept) {
	if (p_accept) {
		accepting_files.insert(p_hwnd);
	} else {
		accepting_files.erase(p_hwnd);
	}
}
