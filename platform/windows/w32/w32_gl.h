// The stand-in's OpenGL side: pixel formats, the WGL calls and buffer swaps
// over EGL with desktop OpenGL on the windows' X display.
//
// A pixel format is an EGL config of the X display (its EGL_CONFIG_ID),
// chosen to match the window's X visual; it is set once per window. A
// rendering context (HGLRC) is an EGL context; making it current on a
// window's device context binds it with the window's EGL surface, made on
// first use and destroyed with the window. Contexts not deleted end with
// the display connection (when the last window class goes). "opengl32.dll" is a built-in
// module: LoadLibraryW gives it and GetProcAddress answers the four wgl entry
// points and every gl function. wglGetProcAddress answers
// wglCreateContextAttribsARB, wglSwapIntervalEXT and the gl functions.
//
// ORVEX_W32_OPENGL names a poorer driver for tests: "none" (opengl32.dll
// cannot be loaded), "legacy" (no wglCreateContextAttribsARB: OpenGL 1.1
// only) or "no_swap_control" (no wglSwapIntervalEXT). It is read at each
// LoadLibraryW and wglGetProcAddress.
//
// Calls are thread-safe; a context is current on the calling thread only.
#pragma once

#include "platform/windows/w32/w32.h"

typedef HANDLE HGLRC;
typedef HANDLE HDC;

struct PIXELFORMATDESCRIPTOR {
	WORD nSize;
	WORD nVersion;
	DWORD dwFlags;
	BYTE iPixelType;
	BYTE cColorBits;
	BYTE cRedBits;
	BYTE cRedShift;
	BYTE cGreenBits;
	BYTE cGreenShift;
	BYTE cBlueBits;
	BYTE cBlueShift;
	BYTE cAlphaBits;
	BYTE cAlphaShift;
	BYTE cAccumBits;
	BYTE cAccumRedBits;
	BYTE cAccumGreenBits;
	BYTE cAccumBlueBits;
	BYTE cAccumAlphaBits;
	BYTE cDepthBits;
	BYTE cStencilBits;
	BYTE cAuxBuffers;
	BYTE iLayerType;
	BYTE bReserved;
	DWORD dwLayerMask;
	DWORD dwVisibleMask;
	DWORD dwDamageMask;
};

enum : DWORD {
	PFD_DOUBLEBUFFER = 0x1,
	PFD_DRAW_TO_WINDOW = 0x4,
	PFD_SUPPORT_OPENGL = 0x20,
	ERROR_INVALID_PIXEL_FORMAT = 2000,
	ERROR_INVALID_WINDOW_HANDLE = 1400,
	ERROR_INVALID_OPERATION = 4317,
};
// The window manager places and sizes a window created with it.
constexpr int CW_USEDEFAULT = int(0x80000000u);

enum : BYTE {
	PFD_TYPE_RGBA = 0,
	PFD_MAIN_PLANE = 0,
};

enum : int {
	WGL_CONTEXT_MAJOR_VERSION_ARB = 0x2091,
	WGL_CONTEXT_MINOR_VERSION_ARB = 0x2092,
	WGL_CONTEXT_FLAGS_ARB = 0x2094,
	WGL_CONTEXT_PROFILE_MASK_ARB = 0x9126,
	WGL_CONTEXT_CORE_PROFILE_BIT_ARB = 0x1,
	WGL_CONTEXT_FORWARD_COMPATIBLE_BIT_ARB = 0x2,
};

// The gl strings (the values of the OpenGL headers).
enum : unsigned {
	W32_GL_VENDOR = 0x1F00,
	W32_GL_RENDERER = 0x1F01,
	W32_GL_VERSION = 0x1F02,
};

typedef HGLRC (*PFNWGLCREATECONTEXT)(HDC);
typedef BOOL (*PFNWGLMAKECURRENT)(HDC, HGLRC);
typedef BOOL (*PFNWGLDELETECONTEXT)(HGLRC);
typedef FARPROC (*PFNWGLGETPROCADDRESS)(const char *);
typedef HGLRC (*PFNWGLCREATECONTEXTATTRIBSARB)(HDC, HGLRC, const int *);
typedef BOOL (*PFNWGLSWAPINTERVALEXT)(int);
typedef const unsigned char *(*PFNGLGETSTRING)(unsigned);

// What EGL takes for the windows: their X display connection (null before
// the first window class) and the X window behind a window handle (0 when
// it is not one).
void *W32GetNativeDisplay();
unsigned long W32GetNativeWindow(HWND p_hwnd);

// The dynamic-library loader's plain forms (flags 0).
HMODULE LoadLibraryW(LPCWSTR p_path);
HMODULE LoadLibraryA(const char *p_path);

// The best format for the window of p_dc; 0 (ERROR_INVALID_PIXEL_FORMAT)
// when nothing fits, 0 (ERROR_INVALID_WINDOW_HANDLE) for a device context
// that is not a window's.
int ChoosePixelFormat(HDC p_dc, const PIXELFORMATDESCRIPTOR *p_descriptor);
// Fails for an unknown format and for a window whose format is already
// another one (setting the same one again succeeds).
BOOL SetPixelFormat(HDC p_dc, int p_format, const PIXELFORMATDESCRIPTOR *p_descriptor);
// Presents the window's back buffer; the window's surface must be current.
BOOL SwapBuffers(HDC p_dc);

// The entry points of the built-in "opengl32.dll" (call them through
// GetProcAddress, as a program would).
HGLRC wglCreateContext(HDC p_dc);
BOOL wglMakeCurrent(HDC p_dc, HGLRC p_context);
BOOL wglDeleteContext(HGLRC p_context);
FARPROC wglGetProcAddress(const char *p_name);
