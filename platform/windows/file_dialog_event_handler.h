// The events of a native file dialog with extra options: adds each option
// to the dialog (a labelled combo box, or a check button when it has no
// values), keeps the value the user selects for each, and keeps the user
// inside the dialog's root folder when one is given.
//
// A component object: reference count from 1, deleted at 0. The dialog's
// thread reads and writes the selections and the root.
#pragma once

#include "core/templates/hash_map.h"
#include "core/variant/dictionary.h"
#include "platform/windows/w32/w32_file_dialog.h"

#include <atomic>

class FileDialogEventHandler : public IFileDialogEvents, public IFileDialogControlEvents {
	std::atomic<ULONG> ref_count{ 1 };
	DWORD next_id = 1;
	HashMap<DWORD, String> control_names;
	Dictionary selected;
	String root;

public:
	// Release deletes the handler; nothing else may.
	~FileDialogEventHandler() override = default;

	HRESULT QueryInterface(const IID &p_iid, void **r_object) override;
	ULONG AddRef() override;
	ULONG Release() override;

	HRESULT OnFileOk(IFileDialog *) override { return S_OK; }
	// S_FALSE for a folder outside the root (or one whose path cannot be read).
	HRESULT OnFolderChanging(IFileDialog *p_dialog, IShellItem *p_folder) override;
	HRESULT OnFolderChange(IFileDialog *) override { return S_OK; }
	HRESULT OnSelectionChange(IFileDialog *) override { return S_OK; }
	HRESULT OnShareViolation(IFileDialog *, IShellItem *, int *) override { return S_OK; }
	HRESULT OnTypeChange(IFileDialog *) override { return S_OK; }
	HRESULT OnOverwrite(IFileDialog *, IShellItem *, int *) override { return S_OK; }

	HRESULT OnItemSelected(IFileDialogCustomize *p_customize, DWORD p_control, DWORD p_item) override;
	HRESULT OnButtonClicked(IFileDialogCustomize *, DWORD) override { return S_OK; }
	HRESULT OnCheckButtonToggled(IFileDialogCustomize *p_customize, DWORD p_control, BOOL p_checked) override;
	HRESULT OnControlActivating(IFileDialogCustomize *, DWORD) override { return S_OK; }

	void add_dialog_option(IFileDialogCustomize *p_customize, const String &p_name, const Vector<String> &p_values, int p_default);
	void set_root(const String &p_root) { root = p_root; }
	Dictionary get_selected() const { return selected; }

	FileDialogEventHandler() = default;
};
