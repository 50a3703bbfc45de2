// Raw input, touch and pen records of the stand-in: tables filled by the
// feed side and read back by the Win32-shaped calls.
#include "platform/windows/w32/w32_input.h"

#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>

#include <chrono>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

namespace {

constexpr uintptr_t RAW_RECORDS_KEPT = 256;

std::mutex input_lock;
std::map<uintptr_t, RAWINPUT> raw_records;
uintptr_t next_raw_handle = 1;
std::map<uintptr_t, std::vector<TOUCHINPUT>> touch_records;
uintptr_t next_touch_handle = 1;
std::map<UINT32, POINTER_PEN_INFO> pointers;
bool raw_feed_attached = false;
int xi_opcode = -1;
bool raw_mouse_registered = false;
HWND raw_mouse_target = nullptr;

} // namespace

BOOL RegisterRawInputDevices(const RAWINPUTDEVICE *p_devices, UINT p_count, UINT p_size) {
	if (!p_devices || p_count == 0 || p_size != sizeof(RAWINPUTDEVICE)) {
		return FALSE;
	}
	std::lock_guard<std::mutex> guard(input_lock);
	if (!raw_feed_attached) {
		SetLastError(ERROR_NOT_SUPPORTED);
		return FALSE;
	}
	for (UINT i = 0; i < p_count; i++) {
		if (p_devices[i].usUsagePage == 1 && p_devices[i].usUsage == 2) {
			raw_mouse_registered = true;
			raw_mouse_target = p_devices[i].hwndTarget;
		}
	}
	return TRUE;
}

UINT GetRawInputData(HRAWINPUT p_handle, UINT p_command, void *p_data, UINT *r_size, UINT p_header_size) {
	if (p_command != RID_INPUT || !r_size || p_header_size != sizeof(RAWINPUTHEADER)) {
		return UINT(-1);
	}
	std::lock_guard<std::mutex> guard(input_lock);
	auto found = raw_records.find(uintptr_t(p_handle));
	if (found == raw_records.end()) {
		return UINT(-1);
	}
	if (!p_data) {
		*r_size = sizeof(RAWINPUT);
		return 0;
	}
	if (*r_size < sizeof(RAWINPUT)) {
		*r_size = sizeof(RAWINPUT);
		return UINT(-1);
	}
	memcpy(p_data, &found->second, sizeof(RAWINPUT));
	return sizeof(RAWINPUT);
}

BOOL GetTouchInputInfo(HTOUCHINPUT p_handle, UINT p_count, TOUCHINPUT *r_inputs, int p_size) {
	if (!r_inputs || p_size != int(sizeof(TOUCHINPUT))) {
		return FALSE;
	}
	std::lock_guard<std::mutex> guard(input_lock);
	auto found = touch_records.find(uintptr_t(p_handle));
	if (found == touch_records.end()) {
		return FALSE;
	}
	const size_t count = p_count < found->second.size() ? size_t(p_count) : found->second.size();
	memcpy(r_inputs, found->second.data(), count * sizeof(TOUCHINPUT));
	return TRUE;
}

BOOL CloseTouchInputHandle(HTOUCHINPUT p_handle) {
	std::lock_guard<std::mutex> guard(input_lock);
	return touch_records.erase(uintptr_t(p_handle)) ? TRUE : FALSE;
}

BOOL GetPointerType(UINT32 p_pointer_id, POINTER_INPUT_TYPE *r_type) {
	std::lock_guard<std::mutex> guard(input_lock);
	auto found = pointers.find(p_pointer_id);
	if (found == pointers.end() || !r_type) {
		return FALSE;
	}
	*r_type = found->second.pointerInfo.pointerType;
	return TRUE;
}

BOOL GetPointerInfo(UINT32 p_pointer_id, POINTER_INFO *r_info) {
	std::lock_guard<std::mutex> guard(input_lock);
	auto found = pointers.find(p_pointer_id);
	if (found == pointers.end() || !r_info) {
		return FALSE;
	}
	*r_info = found->second.pointerInfo;
	return TRUE;
}

BOOL GetPointerPenInfo(UINT32 p_pointer_id, POINTER_PEN_INFO *r_info) {
	std::lock_guard<std::mutex> guard(input_lock);
	auto found = pointers.find(p_pointer_id);
	if (found == pointers.end() || !r_info || found->second.pointerInfo.pointerType != PT_PEN) {
		return FALSE;
	}
	*r_info = found->second;
	return TRUE;
}

void w32_input_attach_raw_feed(bool p_attached) {
	std::lock_guard<std::mutex> guard(input_lock);
	raw_feed_attached = p_attached;
	if (!p_attached) {
		raw_mouse_registered = false;
		raw_mouse_target = nullptr;
	}
}

HRAWINPUT w32_input_queue_raw(const RAWINPUT &p_input) {
	std::lock_guard<std::mutex> guard(input_lock);
	const uintptr_t handle = next_raw_handle++;
	raw_records[handle] = p_input;
	raw_records[handle].header.dwSize = sizeof(RAWINPUT);
	if (handle > RAW_RECORDS_KEPT) {
		raw_records.erase(raw_records.begin(), raw_records.lower_bound(handle - RAW_RECORDS_KEPT + 1));
	}
	return HRAWINPUT(handle);
}

HTOUCHINPUT w32_input_queue_touch(const TOUCHINPUT *p_inputs, UINT p_count) {
	std::lock_guard<std::mutex> guard(input_lock);
	const uintptr_t handle = next_touch_handle++;
	touch_records[handle].assign(p_inputs, p_inputs + p_count);
	return HTOUCHINPUT(handle);
}

void w32_input_set_pointer(const POINTER_PEN_INFO &p_info) {
	std::lock_guard<std::mutex> guard(input_lock);
	pointers[p_info.pointerInfo.pointerId] = p_info;
}

void w32_input_remove_pointer(UINT32 p_pointer_id) {
	std::lock_guard<std::mutex> guard(input_lock);
	pointers.erase(p_pointer_id);
}

HWND w32_input_raw_mouse_target(bool *r_registered) {
	std::lock_guard<std::mutex> guard(input_lock);
	if (r_registered) {
		*r_registered = raw_mouse_registered;
	}
	return raw_mouse_target;
}

LPARAM GetMessageExtraInfo() {
	return 0;
}

LONG GetMessageTime() {
	using namespace std::chrono;
	return LONG(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

UINT GetDoubleClickTime() {
	return 500;
}

void OutputDebugStringA(const char *p_text) {
	if (p_text) {
		fputs(p_text, stderr);
	}
}

bool w32_input_x_attach(Display *p_display) {
	int event = 0;
	int error = 0;
	int opcode = -1;
	int major = 2;
	int minor = 0;
	bool available = p_display && XQueryExtension(p_display, "XInputExtension", &opcode, &event, &error) && XIQueryVersion(p_display, &major, &minor) == Success;
	if (available) {
		unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
		XISetMask(bits, XI_RawMotion);
		XIEventMask mask = { XIAllMasterDevices, int(sizeof(bits)), bits };
		available = XISelectEvents(p_display, DefaultRootWindow(p_display), &mask, 1) == Success;
	}
	xi_opcode = available ? opcode : -1;
	w32_input_attach_raw_feed(available);
	return available;
}

bool w32_input_x_event(Display *p_display, XEvent &p_event, HWND p_focus, HWND *r_target, HRAWINPUT *r_handle) {
	if (p_event.type != GenericEvent || xi_opcode < 0 || p_event.xcookie.extension != xi_opcode) {
		return false;
	}
	*r_handle = nullptr;
	if (!XGetEventData(p_display, &p_event.xcookie)) {
		return true;
	}
	if (p_event.xcookie.evtype == XI_RawMotion) {
		const XIRawEvent *raw = static_cast<const XIRawEvent *>(p_event.xcookie.data);
		// Unaccelerated valuators in mask order: x is 0, y is 1.
		double motion[2] = {};
		const double *value = raw->raw_values;
		for (int axis = 0; axis < raw->valuators.mask_len * 8; axis++) {
			if (XIMaskIsSet(raw->valuators.mask, axis)) {
				if (axis < 2) {
					motion[axis] = *value;
				}
				value++;
			}
		}
		RAWINPUT input = {};
		input.header.dwType = RIM_TYPEMOUSE;
		input.data.mouse.usFlags = MOUSE_MOVE_RELATIVE;
		input.data.mouse.lLastX = LONG(motion[0]);
		input.data.mouse.lLastY = LONG(motion[1]);
		bool registered = false;
		HWND target = w32_input_raw_mouse_target(&registered);
		target = target ? target : p_focus;
		if (registered && target) {
			*r_target = target;
			*r_handle = w32_input_queue_raw(input);
		}
	}
	XFreeEventData(p_display, &p_event.xcookie);
	return true;
}
