#include "platform/windows/file_dialog_event_handler.h"

HRESULT FileDialogEventHandler::QueryInterface(const IID &p_iid, void **r_object) {
	if (p_iid == IID_IUnknown || p_iid == IID_IFileDialogEvents) {
		*r_object = static_cast<IFileDialogEvents *>(this);
	} else if (p_iid == IID_IFileDialogControlEvents) {
		*r_object = static_cast<IFileDialogControlEvents *>(this);
	} else {
		*r_object = nullptr;
		return E_NOINTERFACE;
	}
	AddRef();
	return S_OK;
}

ULONG FileDialogEventHandler::AddRef() {
	return ++ref_count;
}

ULONG FileDialogEventHandler::Release() {
	const ULONG left = --ref_count;
	if (left == 0) {
		memdelete(this);
	}
	return left;
}

HRESULT FileDialogEventHandler::OnFolderChanging(IFileDialog *, IShellItem *p_folder) {
	if (root.is_empty()) {
		return S_OK;
	}
	LPWSTR path = nullptr;
	if (!p_folder || FAILED(p_folder->GetDisplayName(SIGDN_FILESYSPATH, &path)) || !path) {
		return S_FALSE;
	}
	String folder;
	folder.append_utf16(path);
	CoTaskMemFree(path);
	folder = folder.replace("\\", "/").simplify_path();
	const String inside = root.replace("\\", "/").simplify_path();
	// Whole path components: "/game2" is not inside "/game".
	if (folder == inside || folder.begins_with(inside.ends_with("/") ? inside : inside + "/")) {
		return S_OK;
	}
	return S_FALSE;
}

HRESULT FileDialogEventHandler::OnItemSelected(IFileDialogCustomize *, DWORD p_control, DWORD p_item) {
	if (const String *name = control_names.getptr(p_control)) {
		selected[*name] = int(p_item);
	}
	return S_OK;
}

HRESULT FileDialogEventHandler::OnCheckButtonToggled(IFileDialogCustomize *, DWORD p_control, BOOL p_checked) {
	if (const String *name = control_names.getptr(p_control)) {
		selected[*name] = bool(p_checked);
	}
	return S_OK;
}

void FileDialogEventHandler::add_dialog_option(IFileDialogCustomize *p_customize, const String &p_name, const Vector<String> &p_values, int p_default) {
	const DWORD group = next_id++;
	const DWORD control = next_id++;
	const Char16String name = p_name.utf16();
	if (!p_values.is_empty()) {
		p_customize->StartVisualGroup(group, reinterpret_cast<LPCWSTR>(name.get_data()));
		p_customize->AddComboBox(control);
		p_customize->SetControlState(control, CDCS_VISIBLE | CDCS_ENABLED);
		for (int i = 0; i < p_values.size(); i++) {
			const Char16String value = p_values[i].utf16();
			p_customize->AddControlItem(control, DWORD(i), reinterpret_cast<LPCWSTR>(value.get_data()));
		}
		p_customize->SetSelectedControlItem(control, DWORD(p_default));
		p_customize->EndVisualGroup();
		selected[p_name] = p_default;
	} else {
		p_customize->StartVisualGroup(group, u"");
		p_customize->AddCheckButton(control, reinterpret_cast<LPCWSTR>(name.get_data()), p_default != 0);
		p_customize->SetControlState(control, CDCS_VISIBLE | CDCS_ENABLED);
		p_customize->EndVisualGroup();
		selected[p_name] = p_default != 0;
	}
	control_names[control] = p_name;
}
