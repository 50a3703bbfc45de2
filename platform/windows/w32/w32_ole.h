// The stand-in's drag-and-drop shapes: the COM interfaces a drop target and
// a dragged data object speak (IUnknown, IDropTarget, IDataObject, IStream,
// as C++ interfaces), the data formats of dropped files (the shell's file
// list and virtual file descriptors) and the registration of a window's drop
// target.
//
// Registered targets are kept per window (one reference each) until revoked.
// A registered window is X drag-and-drop aware: another client's drag of a
// "text/uri-list" reaches its target as the shell's file list (local file
// URIs only), each step when the message pump dispatches. Main thread only.
#pragma once

#include "platform/windows/w32/w32.h"
#include "platform/windows/w32/w32_clipboard.h"
#include "platform/windows/w32/w32_com.h"

#include <string>
#include <vector>


typedef const GUID &REFIID;
typedef HANDLE HDROP;

#define E_UNEXPECTED ((HRESULT)0x8000FFFFL)
#define DRAGDROP_E_NOTREGISTERED ((HRESULT)0x80040100L)
#define DRAGDROP_E_ALREADYREGISTERED ((HRESULT)0x80040101L)
#define DRAGDROP_E_INVALIDHWND ((HRESULT)0x80040102L)

enum : DWORD {
	DROPEFFECT_NONE = 0,
	DROPEFFECT_COPY = 1,
	DVASPECT_CONTENT = 1,
	TYMED_NULL = 0,
	TYMED_HGLOBAL = 1,
	TYMED_ISTREAM = 4,
	FD_ATTRIBUTES = 0x4,
};
enum : UINT {
	CF_HDROP = 15,
};

extern const IID IID_IDropTarget;

struct POINTL {
	LONG x;
	LONG y;
};

struct IStream : IUnknown {
	// S_OK, or S_FALSE at the end (fewer bytes than asked).
	virtual HRESULT Read(void *r_buffer, ULONG p_size, ULONG *r_read) = 0;

protected:
	~IStream() = default;
};

struct FORMATETC {
	WORD cfFormat;
	void *ptd;
	DWORD dwAspect;
	LONG lindex;
	DWORD tymed;
};

struct STGMEDIUM {
	DWORD tymed;
	union {
		HGLOBAL hGlobal;
		IStream *pstm;
	};
	IUnknown *pUnkForRelease;
};

struct IDataObject : IUnknown {
	virtual HRESULT GetData(FORMATETC *p_format, STGMEDIUM *r_medium) = 0;
	virtual HRESULT QueryGetData(FORMATETC *p_format) = 0;

protected:
	~IDataObject() = default;
};

struct IDropTarget : IUnknown {
	virtual HRESULT DragEnter(IDataObject *p_data, DWORD p_key_state, POINTL p_point, DWORD *r_effect) = 0;
	virtual HRESULT DragOver(DWORD p_key_state, POINTL p_point, DWORD *r_effect) = 0;
	virtual HRESULT DragLeave() = 0;
	virtual HRESULT Drop(IDataObject *p_data, DWORD p_key_state, POINTL p_point, DWORD *r_effect) = 0;

protected:
	~IDropTarget() = default;
};

// The shell's file list: this header, then the names from pFiles on, each
// ending in a zero, the list ending in one more.
struct DROPFILES {
	DWORD pFiles;
	POINT pt;
	BOOL fNC;
	BOOL fWide;
};

struct FILEDESCRIPTORW {
	DWORD dwFlags;
	GUID clsid;
	LONG sizel[2];
	POINTL pointl;
	DWORD dwFileAttributes;
	FILETIME ftCreationTime;
	FILETIME ftLastAccessTime;
	FILETIME ftLastWriteTime;
	DWORD nFileSizeHigh;
	DWORD nFileSizeLow;
	WCHAR cFileName[260];
};
static_assert(sizeof(FILEDESCRIPTORW) == 592, "descriptor records are 592 bytes apart");

struct FILEGROUPDESCRIPTORW {
	UINT cItems;
	FILEDESCRIPTORW fgd[1];
};

HRESULT OleInitialize(void *p_reserved);
void OleUninitialize();
// Holds a reference on p_target; a window takes one target.
HRESULT RegisterDragDrop(HWND p_hwnd, IDropTarget *p_target);
HRESULT RevokeDragDrop(HWND p_hwnd);
// Frees the medium's block or releases its stream.
void ReleaseStgMedium(STGMEDIUM *p_medium);
// Index 0xFFFFFFFF: the number of files. Otherwise the name's length
// without terminator; copied when p_buffer is given (cut to p_size - 1).
UINT DragQueryFileW(HDROP p_drop, UINT p_index, LPWSTR r_buffer, UINT p_size);
// Whether the window takes shell drops (no messages follow here).
void DragAcceptFiles(HWND p_hwnd, BOOL p_accept);

// The shell's file list of p_files as a new global block (what a drag
// source hands over).
HGLOBAL W32CreateFileList(const std::vector<std::u16string> &p_files);

// The drop target registered for a window, or null: drags are delivered
// through it.
IDropTarget *W32GetDropTarget(HWND p_hwnd);
