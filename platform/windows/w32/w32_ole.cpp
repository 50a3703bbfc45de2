// The stand-in's drop-target registry and dropped-file formats.
#include "platform/windows/w32/w32_internal.h"
#include "platform/windows/w32/w32_ole.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstring>
#include <deque>
#include <map>
#include <set>
#include <string>
#include <vector>

// {00000122-0000-0000-C000-000000000046}
const IID IID_IDropTarget = { 0x00000122, 0x0000, 0x0000, { 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46 } };

namespace {

std::map<HWND, IDropTarget *> drop_targets;
std::set<HWND> accepting_files;

// --- X drag and drop --------------------------------------------------------------------------
// Another client's drag reaches a registered window through the X protocol
// (version 5): enter names the offered types, each position is answered
// with a status, and a drop asks for the "text/uri-list" selection, whose
// reply becomes the shell's file list. The window's drop target is called
// when the pump dispatches, never while X events are read.

constexpr long XDND_VERSION = 5;

enum class DndStep {
	POSITION,
	LEAVE,
	DROP,
};

struct DndState {
	Window source = 0;
	bool offers_files = false;
	bool entered = false;
	POINTL point = { 0, 0 };
	std::deque<DndStep> steps;
	// The dropped files; none when the drop brought no file list.
	std::vector<std::u16string> files;
};

std::map<HWND, DndState> dnd_states;

Atom atom_of(Display *p_display, const char *p_name) {
	return XInternAtom(p_display, p_name, False);
}

// The shell's file list as a data object (on the stack: counting is a no-op).
class FileListData : public IDataObject {
	const std::vector<std::u16string> &files;
	bool has_files;

public:
	FileListData(const std::vector<std::u16string> &p_files, bool p_has_files) :
			files(p_files), has_files(p_has_files) {}
	virtual ~FileListData() = default;
	HRESULT QueryInterface(REFIID, void **r_object) override {
		*r_object = nullptr;
		return E_NOINTERFACE;
	}
	ULONG AddRef() override { return 1; }
	ULONG Release() override { return 1; }
	HRESULT QueryGetData(FORMATETC *p_format) override {
		return p_format && p_format->cfFormat == CF_HDROP ? S_OK : S_FALSE;
	}
	HRESULT GetData(FORMATETC *p_format, STGMEDIUM *r_medium) override {
		if (!p_format || p_format->cfFormat != CF_HDROP || !has_files || !r_medium) {
			return E_UNEXPECTED;
		}
		const HGLOBAL block = W32CreateFileList(files);
		*r_medium = {};
		r_medium->tymed = TYMED_HGLOBAL;
		r_medium->hGlobal = block;
		return S_OK;
	}
};

int hex_value(char p_c) {
	if (p_c >= '0' && p_c <= '9') {
		return p_c - '0';
	}
	if (p_c >= 'a' && p_c <= 'f') {
		return p_c - 'a' + 10;
	}
	if (p_c >= 'A' && p_c <= 'F') {
		return p_c - 'A' + 10;
	}
	return -1;
}

// The local paths of a "text/uri-list" (file URIs only, percent-decoded).
std::vector<std::u16string> paths_of_uri_list(const std::string &p_list) {
	std::vector<std::u16string> paths;
	size_t start = 0;
	while (start < p_list.size()) {
		size_t end = p_list.find('\n', start);
		if (end == std::string::npos) {
			end = p_list.size();
		}
		std::string line = p_list.substr(start, end - start);
		start = end + 1;
		if (!line.empty() && line.back() == '\r') {
			line.pop_back();
		}
		if (line.empty() || line[0] == '#' || line.compare(0, 7, "file://") != 0) {
			continue;
		}
		const size_t path_start = line.find('/', 7);
		if (path_start == std::string::npos) {
			continue;
		}
		std::string path;
		for (size_t i = path_start; i < line.size(); i++) {
			if (line[i] == '%' && i + 2 < line.size() && hex_value(line[i + 1]) >= 0 && hex_value(line[i + 2]) >= 0) {
				path += char(hex_value(line[i + 1]) * 16 + hex_value(line[i + 2]));
				i += 2;
			} else {
				path += line[i];
			}
		}
		paths.push_back(w32::to_utf16(path));
	}
	return paths;
}

void send_to_source(Display *p_display, Window p_source, Atom p_type, const long p_data[5]) {
	XEvent reply = {};
	reply.xclient.type = ClientMessage;
	reply.xclient.display = p_display;
	reply.xclient.window = p_source;
	reply.xclient.message_type = p_type;
	reply.xclient.format = 32;
	for (int i = 0; i < 5; i++) {
		reply.xclient.data.l[i] = p_data[i];
	}
	XSendEvent(p_display, p_source, False, NoEventMask, &reply);
	XFlush(p_display);
}

void queue_step(HWND p_hwnd, DndState &p_state, DndStep p_step) {
	p_state.steps.push_back(p_step);
	PostMessageW(p_hwnd, w32::DND_MESSAGE, 0, 0);
}

void set_aware(HWND p_hwnd, bool p_aware) {
	Display *display = static_cast<Display *>(w32::x_display());
	const Window window = Window(w32::x_window(p_hwnd));
	if (!display || !window) {
		return;
	}
	const Atom aware = atom_of(display, "XdndAware");
	if (p_aware) {
		const long version = XDND_VERSION;
		XChangeProperty(display, window, aware, XA_ATOM, 32, PropModeReplace, reinterpret_cast<const unsigned char *>(&version), 1);
	} else {
		XDeleteProperty(display, window, aware);
	}
	XFlush(display);
}

} // namespace

bool w32::xdnd_event(HWND p_hwnd, void *p_xevent) {
	XEvent &event = *static_cast<XEvent *>(p_xevent);
	Display *display = event.xany.display;
	if (event.type == SelectionNotify) {
		if (event.xselection.selection != atom_of(display, "XdndSelection") || !dnd_states.count(p_hwnd)) {
			return false;
		}
		DndState &state = dnd_states[p_hwnd];
		state.files.clear();
		if (event.xselection.property != None) {
			Atom type = None;
			int format = 0;
			unsigned long count = 0;
			unsigned long rest = 0;
			unsigned char *data = nullptr;
			if (XGetWindowProperty(display, event.xselection.requestor, event.xselection.property, 0, 1 << 24, True, AnyPropertyType, &type, &format, &count, &rest, &data) == Success && data) {
				if (format == 8) {
					state.files = paths_of_uri_list(std::string(reinterpret_cast<const char *>(data), count));
				}
				XFree(data);
			}
		}
		queue_step(p_hwnd, state, DndStep::DROP);
		return true;
	}
	const Atom type = event.xclient.message_type;
	const long *l = event.xclient.data.l;
	if (type == atom_of(display, "XdndEnter")) {
		DndState &state = dnd_states[p_hwnd];
		state = DndState();
		state.source = Window(l[0]);
		const Atom uri_list = atom_of(display, "text/uri-list");
		if (l[1] & 1) {
			Atom actual = None;
			int format = 0;
			unsigned long count = 0;
			unsigned long rest = 0;
			unsigned char *data = nullptr;
			if (XGetWindowProperty(display, state.source, atom_of(display, "XdndTypeList"), 0, 1024, False, XA_ATOM, &actual, &format, &count, &rest, &data) == Success && data) {
				const Atom *types = reinterpret_cast<const Atom *>(data);
				for (unsigned long i = 0; i < count; i++) {
					state.offers_files = state.offers_files || types[i] == uri_list;
				}
				XFree(data);
			}
		} else {
			state.offers_files = Atom(l[2]) == uri_list || Atom(l[3]) == uri_list || Atom(l[4]) == uri_list;
		}
		return true;
	}
	if (type == atom_of(display, "XdndPosition") || type == atom_of(display, "XdndLeave") || type == atom_of(display, "XdndDrop")) {
		std::map<HWND, DndState>::iterator found = dnd_states.find(p_hwnd);
		if (found == dnd_states.end() || found->second.source != Window(l[0])) {
			return true;
		}
		DndState &state = found->second;
		if (type == atom_of(display, "XdndPosition")) {
			state.point = { LONG((l[2] >> 16) & 0xFFFF), LONG(l[2] & 0xFFFF) };
			queue_step(p_hwnd, state, DndStep::POSITION);
		} else if (type == atom_of(display, "XdndLeave")) {
			queue_step(p_hwnd, state, DndStep::LEAVE);
		} else if (state.offers_files) {
			// The file list comes with the selection reply.
			XConvertSelection(display, atom_of(display, "XdndSelection"), atom_of(display, "text/uri-list"), atom_of(display, "W32_XDND_DATA"), event.xclient.window, Time(l[2]));
			XFlush(display);
		} else {
			state.files.clear();
			queue_step(p_hwnd, state, DndStep::DROP);
		}
		return true;
	}
	return false;
}

void w32::xdnd_dispatch(HWND p_hwnd) {
	Display *display = static_cast<Display *>(w32::x_display());
	const Window window = Window(w32::x_window(p_hwnd));
	std::map<HWND, DndState>::iterator found = dnd_states.find(p_hwnd);
	if (!display || !window || found == dnd_states.end() || found->second.steps.empty()) {
		return;
	}
	DndState &state = found->second;
	const DndStep step = state.steps.front();
	state.steps.pop_front();
	IDropTarget *target = W32GetDropTarget(p_hwnd);
	const std::vector<std::u16string> files = state.files;
	FileListData data(files, step == DndStep::DROP);
	DWORD effect = DROPEFFECT_NONE;
	switch (step) {
		case DndStep::POSITION: {
			if (target && state.offers_files) {
				if (!state.entered) {
					target->DragEnter(&data, 0, state.point, &effect);
				} else {
					target->DragOver(0, state.point, &effect);
				}
				state.entered = true;
			}
			const long status[5] = { long(window), effect != DROPEFFECT_NONE ? 1L : 0L, 0, 0, long(effect != DROPEFFECT_NONE ? atom_of(display, "XdndActionCopy") : None) };
			send_to_source(display, state.source, atom_of(display, "XdndStatus"), status);
		} break;
		case DndStep::LEAVE:
			if (target && state.entered) {
				target->DragLeave();
			}
			dnd_states.erase(found);
			break;
		case DndStep::DROP: {
			if (target && state.offers_files && !files.empty()) {
				if (!state.entered) {
					target->DragEnter(&data, 0, state.point, &effect);
				}
				target->Drop(&data, 0, state.point, &effect);
			} else if (target && state.entered) {
				target->DragLeave();
			}
			const Window source = state.source;
			dnd_states.erase(found);
			const long finished[5] = { long(window), effect != DROPEFFECT_NONE ? 1L : 0L, long(effect != DROPEFFECT_NONE ? atom_of(display, "XdndActionCopy") : None), 0, 0 };
			send_to_source(display, source, atom_of(display, "XdndFinished"), finished);
		} break;
	}
}

void w32::xdnd_window_destroyed(HWND p_hwnd) {
	dnd_states.erase(p_hwnd);
}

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
	set_aware(p_hwnd, true);
	return S_OK;
}

HRESULT RevokeDragDrop(HWND p_hwnd) {
	const std::map<HWND, IDropTarget *>::iterator found = drop_targets.find(p_hwnd);
	if (found == drop_targets.end()) {
		return DRAGDROP_E_NOTREGISTERED;
	}
	IDropTarget *target = found->second;
	drop_targets.erase(found);
	set_aware(p_hwnd, false);
	target->Release();
	return S_OK;
}

HGLOBAL W32CreateFileList(const std::vector<std::u16string> &p_files) {
	std::u16string names;
	for (const std::u16string &f : p_files) {
		names += f;
		names += u'\0';
	}
	names += u'\0';
	const HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, sizeof(DROPFILES) + names.size() * sizeof(char16_t));
	uint8_t *bytes = static_cast<uint8_t *>(GlobalLock(block));
	DROPFILES header = {};
	header.pFiles = sizeof(DROPFILES);
	header.fWide = TRUE;
	memcpy(bytes, &header, sizeof(header));
	memcpy(bytes + sizeof(DROPFILES), names.data(), names.size() * sizeof(char16_t));
	GlobalUnlock(block);
	return block;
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
