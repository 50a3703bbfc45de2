// Raw input, multi-touch and pen pointer calls of the stand-in.
//
// This layer has no raw, touch or pen device feed of its own: the records
// the calls answer are queued by w32_input_queue_raw, w32_input_queue_touch
// and w32_input_set_pointer (a device feed or a test), and the matching
// WM_INPUT, WM_TOUCH and WM_POINTER* messages come from PostMessageW with
// the returned handle or pointer id.
#pragma once

#include "platform/windows/w32/w32.h"

typedef uint16_t USHORT;
typedef uint32_t ULONG;
typedef uint32_t UINT32;
typedef int32_t INT32;
typedef HANDLE HRAWINPUT;
typedef HANDLE HTOUCHINPUT;
typedef UINT32 POINTER_INPUT_TYPE;

enum : UINT {
	WM_INPUT = 0x00FF,
	WM_TOUCH = 0x0240,
	WM_POINTERUPDATE = 0x0245,
	WM_POINTERDOWN = 0x0246,
	WM_POINTERUP = 0x0247,
	WM_POINTERENTER = 0x0249,
	WM_POINTERLEAVE = 0x024A,

	RID_INPUT = 0x10000003,
	RIM_TYPEMOUSE = 0,
	RIM_TYPEKEYBOARD = 1,
	MOUSE_MOVE_RELATIVE = 0,
	MOUSE_MOVE_ABSOLUTE = 1,
	RI_MOUSE_LEFT_BUTTON_DOWN = 0x0001,
	RI_KEY_BREAK = 1,

	TOUCHEVENTF_MOVE = 0x0001,
	TOUCHEVENTF_DOWN = 0x0002,
	TOUCHEVENTF_UP = 0x0004,

	PT_POINTER = 1,
	PT_TOUCH = 2,
	PT_PEN = 3,
	PT_MOUSE = 4,

	PEN_FLAG_BARREL = 0x1,
	PEN_FLAG_INVERTED = 0x2,
	PEN_FLAG_ERASER = 0x4,
	PEN_MASK_PRESSURE = 0x1,
	PEN_MASK_ROTATION = 0x2,
	PEN_MASK_TILT_X = 0x4,
	PEN_MASK_TILT_Y = 0x8,

	// In the high word of a pointer message's wParam.
	POINTER_MESSAGE_FLAG_FIRSTBUTTON = 0x10,
	POINTER_MESSAGE_FLAG_SECONDBUTTON = 0x20,
	POINTER_MESSAGE_FLAG_THIRDBUTTON = 0x40,
	POINTER_MESSAGE_FLAG_FOURTHBUTTON = 0x80,
	POINTER_MESSAGE_FLAG_FIFTHBUTTON = 0x100,
};

struct RAWINPUTDEVICE {
	USHORT usUsagePage;
	USHORT usUsage;
	DWORD dwFlags;
	HWND hwndTarget;
};

struct RAWINPUTHEADER {
	DWORD dwType;
	DWORD dwSize;
	HANDLE hDevice;
	WPARAM wParam;
};

struct RAWMOUSE {
	USHORT usFlags;
	USHORT usButtonFlags;
	USHORT usButtonData;
	ULONG ulRawButtons;
	LONG lLastX;
	LONG lLastY;
	ULONG ulExtraInformation;
};

struct RAWKEYBOARD {
	USHORT MakeCode;
	USHORT Flags;
	USHORT Reserved;
	USHORT VKey;
	UINT Message;
	ULONG ExtraInformation;
};

struct RAWINPUT {
	RAWINPUTHEADER header;
	union {
		RAWMOUSE mouse;
		RAWKEYBOARD keyboard;
	} data;
};

struct TOUCHINPUT {
	LONG x; // Hundredths of a pixel, screen coordinates.
	LONG y;
	HANDLE hSource;
	DWORD dwID;
	DWORD dwFlags;
	DWORD dwMask;
	DWORD dwTime;
	uintptr_t dwExtraInfo;
	DWORD cxContact;
	DWORD cyContact;
};

struct POINTER_INFO {
	POINTER_INPUT_TYPE pointerType;
	UINT32 pointerId;
	UINT32 pointerFlags;
	HWND hwndTarget;
	POINT ptPixelLocation;
	DWORD dwTime;
};

struct POINTER_PEN_INFO {
	POINTER_INFO pointerInfo;
	UINT32 penFlags;
	UINT32 penMask;
	UINT32 pressure; // 0..1024.
	UINT32 rotation;
	INT32 tiltX; // Degrees, -90..90.
	INT32 tiltY;
};

// Keeps the registration. Answers FALSE for a wrong record size, and while
// no raw feed is attached (w32_input_attach_raw_feed): the X translation
// has none, so raw input reports absent and mouse messages carry motion.
BOOL RegisterRawInputDevices(const RAWINPUTDEVICE *p_devices, UINT p_count, UINT p_size);
// Only RID_INPUT. A null p_data asks the size. Answers the bytes copied, or
// (UINT)-1 for an unknown or expired handle, a short buffer or a header
// size other than sizeof(RAWINPUTHEADER).
UINT GetRawInputData(HRAWINPUT p_handle, UINT p_command, void *p_data, UINT *r_size, UINT p_header_size);
BOOL GetTouchInputInfo(HTOUCHINPUT p_handle, UINT p_count, TOUCHINPUT *r_inputs, int p_size);
BOOL CloseTouchInputHandle(HTOUCHINPUT p_handle);
BOOL GetPointerType(UINT32 p_pointer_id, POINTER_INPUT_TYPE *r_type);
BOOL GetPointerInfo(UINT32 p_pointer_id, POINTER_INFO *r_info);
// FALSE for a pointer that is not a pen.
BOOL GetPointerPenInfo(UINT32 p_pointer_id, POINTER_PEN_INFO *r_info);

// The stand-in has no record of a message's origin: no mouse message is
// made up from touches (0).
LPARAM GetMessageExtraInfo();
// Milliseconds of a steady clock when the message is handled.
LONG GetMessageTime();
UINT GetDoubleClickTime();
// Debugger output goes to standard error.
void OutputDebugStringA(const char *p_text);

// The feed side. A raw feed attaches before RegisterRawInputDevices can
// succeed.
void w32_input_attach_raw_feed(bool p_attached);
// Raw records stay readable for the next 256 queued ones; touch records
// until CloseTouchInputHandle.
HRAWINPUT w32_input_queue_raw(const RAWINPUT &p_input);
HTOUCHINPUT w32_input_queue_touch(const TOUCHINPUT *p_inputs, UINT p_count);
// Stores the pointer's current state (its pointerInfo.pointerId is the key);
// a record with pointerType PT_TOUCH or PT_MOUSE is no pen.
void w32_input_set_pointer(const POINTER_PEN_INFO &p_info);
void w32_input_remove_pointer(UINT32 p_pointer_id);
// What the last RegisterRawInputDevices asked for (mouse page 1 usage 2).
HWND w32_input_raw_mouse_target(bool *r_registered);

// Raw motion from the X input extension (version 2): the feed attaches when
// the display has it. An event of the extension is consumed (true); raw
// motion while raw mouse input is registered also gives the window its
// WM_INPUT goes to (the registered target, else p_focus) and the record.
typedef struct _XDisplay Display;
union _XEvent;
bool w32_input_x_attach(Display *p_display);
bool w32_input_x_event(Display *p_display, union _XEvent &p_event, HWND p_focus, HWND *r_target, HRAWINPUT *r_handle);
