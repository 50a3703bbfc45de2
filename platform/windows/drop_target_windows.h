// A window's drop target: files dragged onto the window become one call of
// its drop-files callback with their absolute paths. Understands the shell's
// file list and virtual files (descriptors plus one content stream each),
// which are first written under a new "orvex_tmp_" folder of the temporary
// directory and erased again after the callback.
//
// Reference counted (1 at construction, held by the window record); the
// window record must outlive it. Called on the thread that registered it.
#pragma once

#include "core/string/ustring.h"
#include "core/templates/safe_refcount.h"
#include "core/templates/vector.h"
#include "platform/windows/display_server_windows.h"
#include "platform/windows/w32/w32_ole.h"

class DropTargetWindows : public IDropTarget {
	SafeNumeric<int32_t> ref_count{ 1 };
	DisplayServerWindows::WindowData *window = nullptr;
	WORD cf_file_group_descriptor = 0;
	WORD cf_file_contents = 0;
	String temp_folder;

	bool _is_callback_valid() const;
	HRESULT _handle_hdrop(IDataObject *p_data, Vector<String> &r_files) const;
	HRESULT _handle_virtual_files(IDataObject *p_data, Vector<String> &r_files);
	HRESULT _save_item(IDataObject *p_data, const FILEDESCRIPTORW &p_descriptor, LONG p_index);
	static bool _copy_stream_to_file(IStream *p_stream, const String &p_path, const FILEDESCRIPTORW &p_descriptor);
	static void _erase_folder_contents(const String &p_folder);

public:
	// A virtual item's name as a path below the drop folder; empty when it
	// would lead out of it (absolute, a drive, "..") or is empty.
	static String safe_relative_name(const String &p_name);

	HRESULT QueryInterface(REFIID p_iid, void **r_object) override;
	ULONG AddRef() override;
	ULONG Release() override;

	HRESULT DragEnter(IDataObject *p_data, DWORD p_key_state, POINTL p_point, DWORD *r_effect) override;
	HRESULT DragOver(DWORD p_key_state, POINTL p_point, DWORD *r_effect) override;
	HRESULT DragLeave() override;
	HRESULT Drop(IDataObject *p_data, DWORD p_key_state, POINTL p_point, DWORD *r_effect) override;

	explicit DropTargetWindows(DisplayServerWindows::WindowData *p_window);
	virtual ~DropTargetWindows() = default;
};
