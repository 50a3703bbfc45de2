// The stand-in's shell file dialogs and shell items, shaped as the system's
// component interfaces. Show takes the user's answer from w32_answers.h
// (cancel when none): an accepted answer first selects the answer's custom
// options (by control label: the visual group's label for combo boxes, the
// button's for check buttons) through the advised event handlers, asks the
// handlers whether the folder of the first chosen path may be entered
// (S_FALSE refuses, and the dialog ends cancelled), then sets the chosen
// filter (answer.choice, 0-based) and the results. Cancelled dialogs fail
// with ERROR_CANCELLED. Shell items are file-system paths.
#pragma once

#include "platform/windows/w32/w32_com.h"

#include <map>
#include <string>
#include <vector>

typedef DWORD FILEOPENDIALOGOPTIONS;
enum : DWORD {
	FOS_PICKFOLDERS = 0x20,
	FOS_FORCEFILESYSTEM = 0x40,
	FOS_ALLOWMULTISELECT = 0x200,
	FOS_FORCESHOWHIDDEN = 0x10000000,
	SIGDN_FILESYSPATH = 0x80058000,
	CDCS_ENABLED = 0x1,
	CDCS_VISIBLE = 0x2,
};
typedef DWORD SIGDN;
typedef DWORD CDCONTROLSTATEF;

struct COMDLG_FILTERSPEC {
	LPCWSTR pszName;
	LPCWSTR pszSpec;
};

class IShellItem : public IUnknown {
public:
	// The path is freed with CoTaskMemFree.
	virtual HRESULT GetDisplayName(SIGDN p_form, LPWSTR *r_name) = 0;
};

class IShellItemArray : public IUnknown {
public:
	virtual HRESULT GetCount(DWORD *r_count) = 0;
	virtual HRESULT GetItemAt(DWORD p_index, IShellItem **r_item) = 0;
};

class IFileDialog;

class IFileDialogEvents : public IUnknown {
public:
	virtual HRESULT OnFileOk(IFileDialog *p_dialog) = 0;
	virtual HRESULT OnFolderChanging(IFileDialog *p_dialog, IShellItem *p_folder) = 0;
	virtual HRESULT OnFolderChange(IFileDialog *p_dialog) = 0;
	virtual HRESULT OnSelectionChange(IFileDialog *p_dialog) = 0;
	virtual HRESULT OnShareViolation(IFileDialog *p_dialog, IShellItem *p_item, int *r_response) = 0;
	virtual HRESULT OnTypeChange(IFileDialog *p_dialog) = 0;
	virtual HRESULT OnOverwrite(IFileDialog *p_dialog, IShellItem *p_item, int *r_response) = 0;
};

class IFileDialogCustomize;

class IFileDialogControlEvents : public IUnknown {
public:
	virtual HRESULT OnItemSelected(IFileDialogCustomize *p_customize, DWORD p_control, DWORD p_item) = 0;
	virtual HRESULT OnButtonClicked(IFileDialogCustomize *p_customize, DWORD p_control) = 0;
	virtual HRESULT OnCheckButtonToggled(IFileDialogCustomize *p_customize, DWORD p_control, BOOL p_checked) = 0;
	virtual HRESULT OnControlActivating(IFileDialogCustomize *p_customize, DWORD p_control) = 0;
};

class IFileDialogCustomize : public IUnknown {
public:
	virtual HRESULT StartVisualGroup(DWORD p_id, LPCWSTR p_label) = 0;
	virtual HRESULT EndVisualGroup() = 0;
	virtual HRESULT AddComboBox(DWORD p_id) = 0;
	virtual HRESULT AddControlItem(DWORD p_control, DWORD p_item, LPCWSTR p_label) = 0;
	virtual HRESULT SetSelectedControlItem(DWORD p_control, DWORD p_item) = 0;
	virtual HRESULT AddCheckButton(DWORD p_id, LPCWSTR p_label, BOOL p_checked) = 0;
	virtual HRESULT SetControlState(DWORD p_id, CDCONTROLSTATEF p_state) = 0;
};

class IFileDialog : public IUnknown {
public:
	// IModalWindow.
	virtual HRESULT Show(HWND p_owner) = 0;
	virtual HRESULT SetFileTypes(UINT p_count, const COMDLG_FILTERSPEC *p_specs) = 0;
	// 1-based.
	virtual HRESULT SetFileTypeIndex(UINT p_index) = 0;
	virtual HRESULT GetFileTypeIndex(UINT *r_index) = 0;
	virtual HRESULT Advise(IFileDialogEvents *p_events, DWORD *r_cookie) = 0;
	virtual HRESULT Unadvise(DWORD p_cookie) = 0;
	virtual HRESULT SetOptions(FILEOPENDIALOGOPTIONS p_options) = 0;
	virtual HRESULT GetOptions(FILEOPENDIALOGOPTIONS *r_options) = 0;
	virtual HRESULT SetDefaultFolder(IShellItem *p_folder) = 0;
	virtual HRESULT SetFolder(IShellItem *p_folder) = 0;
	virtual HRESULT SetFileName(LPCWSTR p_name) = 0;
	virtual HRESULT SetTitle(LPCWSTR p_title) = 0;
	virtual HRESULT GetResult(IShellItem **r_item) = 0;
};

class IFileOpenDialog : public IFileDialog {
public:
	virtual HRESULT GetResults(IShellItemArray **r_items) = 0;
};

class IFileSaveDialog : public IFileDialog {};

extern const CLSID CLSID_FileOpenDialog;
extern const CLSID CLSID_FileSaveDialog;
extern const IID IID_IFileDialog;
extern const IID IID_IFileOpenDialog;
extern const IID IID_IFileSaveDialog;
extern const IID IID_IFileDialogCustomize;
extern const IID IID_IFileDialogEvents;
extern const IID IID_IFileDialogControlEvents;
extern const IID IID_IShellItem;

// A shell item for an existing path; fails with ERROR_FILE_NOT_FOUND.
HRESULT SHCreateItemFromParsingName(LPCWSTR p_path, void *p_bind_context, const IID &p_iid, void **r_item);
// No window property stores here: E_NOTIMPL.
HRESULT SHGetPropertyStoreForWindow(HWND p_hwnd, const IID &p_iid, void **r_store);
HRESULT SetCurrentProcessExplicitAppUserModelID(LPCWSTR p_app_id);
// The id set last, empty before.
std::u16string GetCurrentProcessExplicitAppUserModelIDText();

namespace w32 {
// What the last file dialog was given, for tests.
struct FileDialogRecord {
	bool save = false;
	DWORD options = 0;
	std::u16string title;
	std::u16string folder;
	std::u16string file_name;
	std::vector<std::pair<std::u16string, std::u16string>> filters;
	// Control label -> kind ("combo" with its items, or "check").
	std::map<std::u16string, std::vector<std::u16string>> combos;
	std::map<std::u16string, bool> checks;
	bool had_owner = false;
};
FileDialogRecord last_file_dialog();
} // namespace w32
