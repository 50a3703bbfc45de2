#include "platform/windows/w32/w32_file_dialog.h"

#include "platform/windows/w32/w32_answers.h"
#include "platform/windows/w32/w32_internal.h"

#include <atomic>
#include <mutex>
#include <sys/stat.h>

using namespace w32;

const CLSID CLSID_FileOpenDialog = { 0xDC1C5A9C, 0xE88A, 0x4DDE, { 0xA5, 0xA1, 0x60, 0xF8, 0x2A, 0x20, 0xAE, 0xF7 } };
const CLSID CLSID_FileSaveDialog = { 0xC0B4E2F3, 0xBA21, 0x4773, { 0x8D, 0xBA, 0x33, 0x5E, 0xC9, 0x46, 0xEB, 0x8B } };
const IID IID_IFileDialog = { 0x42F85136, 0xDB7E, 0x439C, { 0x85, 0xF1, 0xE4, 0x07, 0x5D, 0x13, 0x5F, 0xC8 } };
const IID IID_IFileOpenDialog = { 0xD57C7288, 0xD4AD, 0x4768, { 0xBE, 0x02, 0x9D, 0x96, 0x95, 0x32, 0xD9, 0x60 } };
const IID IID_IFileSaveDialog = { 0x84BCCD23, 0x5FDE, 0x4CDB, { 0xAE, 0xA4, 0xAF, 0x64, 0xB8, 0x3D, 0x78, 0xAB } };
const IID IID_IFileDialogCustomize = { 0xE6FDD21A, 0x163F, 0x4975, { 0x9C, 0x8C, 0xA6, 0x9F, 0x1B, 0xA3, 0x70, 0x34 } };
const IID IID_IFileDialogEvents = { 0x973510DB, 0x7D7F, 0x452B, { 0x89, 0x75, 0x74, 0xA8, 0x58, 0x28, 0xD3, 0x54 } };
const IID IID_IFileDialogControlEvents = { 0x36116642, 0xD713, 0x4B97, { 0x9B, 0x83, 0x74, 0x84, 0xA9, 0xD0, 0x04, 0x33 } };
const IID IID_IShellItem = { 0x43826D1E, 0xE718, 0x42EE, { 0xBC, 0x55, 0xA1, 0xE2, 0x61, 0xC3, 0x7B, 0xFE } };

namespace {

std::mutex record_lock;
FileDialogRecord last_record;
std::u16string app_user_model_id;


class ShellItem : public ComObject<IShellItem> {
public:
	std::u16string path; // Win32 form.

	HRESULT QueryInterface(const IID &p_iid, void **r_object) override {
		if (p_iid == IID_IShellItem || p_iid == IID_IUnknown) {
			AddRef();
			*r_object = static_cast<IShellItem *>(this);
			return S_OK;
		}
		*r_object = nullptr;
		return E_NOINTERFACE;
	}
	HRESULT GetDisplayName(SIGDN p_form, LPWSTR *r_name) override {
		if (p_form != SIGDN_FILESYSPATH || !r_name) {
			return E_INVALIDARG;
		}
		*r_name = co_task_strdup(path.c_str());
		return *r_name ? S_OK : E_FAIL;
	}
};

ShellItem *make_item(const std::u16string &p_path) {
	ShellItem *item = new ShellItem;
	item->path = native_path(host_path(p_path.c_str()));
	return item;
}

class ShellItemArray : public ComObject<IShellItemArray> {
public:
	std::vector<std::u16string> paths;

	HRESULT QueryInterface(const IID &p_iid, void **r_object) override {
		if (p_iid == IID_IUnknown) {
			AddRef();
			*r_object = static_cast<IShellItemArray *>(this);
			return S_OK;
		}
		*r_object = nullptr;
		return E_NOINTERFACE;
	}
	HRESULT GetCount(DWORD *r_count) override {
		*r_count = DWORD(paths.size());
		return S_OK;
	}
	HRESULT GetItemAt(DWORD p_index, IShellItem **r_item) override {
		if (p_index >= paths.size()) {
			*r_item = nullptr;
			return E_INVALIDARG;
		}
		*r_item = make_item(paths[p_index]);
		return S_OK;
	}
};

class FileDialog : public ComObject<IFileOpenDialog>, public IFileDialogCustomize {
	struct Control {
		DWORD id = 0;
		bool check = false;
		std::u16string label;
		std::vector<std::u16string> items;
	};

	bool save = false;
	FILEOPENDIALOGOPTIONS options = 0;
	UINT type_index = 0;
	std::u16string title;
	std::u16string folder;
	std::u16string file_name;
	std::vector<std::pair<std::u16string, std::u16string>> filters;
	std::vector<std::pair<DWORD, IFileDialogEvents *>> handlers;
	DWORD next_cookie = 1;
	std::vector<Control> controls;
	std::u16string group_label;
	std::vector<std::u16string> results;

	Control *control(DWORD p_id) {
		for (Control &c : controls) {
			if (c.id == p_id) {
				return &c;
			}
		}
		return nullptr;
	}

public:
	explicit FileDialog(bool p_save) :
			save(p_save) {}
	~FileDialog() override {
		for (std::pair<DWORD, IFileDialogEvents *> &h : handlers) {
			h.second->Release();
		}
	}

	HRESULT QueryInterface(const IID &p_iid, void **r_object) override {
		if (p_iid == IID_IUnknown || p_iid == IID_IFileDialog || (p_iid == IID_IFileOpenDialog && !save) || (p_iid == IID_IFileSaveDialog && save)) {
			AddRef();
			*r_object = static_cast<IFileOpenDialog *>(this);
			return S_OK;
		}
		if (p_iid == IID_IFileDialogCustomize) {
			AddRef();
			*r_object = static_cast<IFileDialogCustomize *>(this);
			return S_OK;
		}
		*r_object = nullptr;
		return E_NOINTERFACE;
	}
	ULONG AddRef() override { return ComObject<IFileOpenDialog>::AddRef(); }
	ULONG Release() override { return ComObject<IFileOpenDialog>::Release(); }

	HRESULT Show(HWND p_owner) override {
		{
			FileDialogRecord record;
			record.save = save;
			record.options = options;
			record.title = title;
			record.folder = folder;
			record.file_name = file_name;
			record.filters = filters;
			record.had_owner = p_owner != nullptr;
			for (const Control &c : controls) {
				if (c.check) {
					record.checks[c.label] = true;
				} else {
					record.combos[c.label] = c.items;
				}
			}
			std::lock_guard<std::mutex> guard(record_lock);
			last_record = record;
		}
		const Answer answer = next_answer();
		if (!answer.accept || answer.files.empty()) {
			return HRESULT_FROM_WIN32_CANCELLED;
		}
		for (const std::pair<const std::u16string, int> &o : answer.options) {
			for (const Control &c : controls) {
				if (c.label != o.first) {
					continue;
				}
				for (std::pair<DWORD, IFileDialogEvents *> &h : handlers) {
					IFileDialogControlEvents *events = nullptr;
					if (SUCCEEDED(h.second->QueryInterface(IID_IFileDialogControlEvents, reinterpret_cast<void **>(&events)))) {
						if (c.check) {
							events->OnCheckButtonToggled(this, c.id, o.second != 0);
						} else {
							events->OnItemSelected(this, c.id, DWORD(o.second));
						}
						events->Release();
					}
				}
			}
		}
		// The user goes to the folder of the first choice.
		std::string first = host_path(answer.files[0].c_str());
		const size_t slash = first.find_last_of('/');
		std::string dir = slash == std::string::npos ? first : first.substr(0, slash == 0 ? 1 : slash);
		if (options & FOS_PICKFOLDERS) {
			dir = first;
		}
		ShellItem *folder_item = make_item(to_utf16(dir));
		bool allowed = true;
		for (std::pair<DWORD, IFileDialogEvents *> &h : handlers) {
			if (h.second->OnFolderChanging(this, folder_item) != S_OK) {
				allowed = false;
			}
		}
		folder_item->Release();
		if (!allowed) {
			return HRESULT_FROM_WIN32_CANCELLED;
		}
		type_index = filters.empty() ? 0 : UINT(answer.choice + 1);
		results = answer.files;
		if (!(options & FOS_ALLOWMULTISELECT) && results.size() > 1) {
			results.resize(1);
		}
		return S_OK;
	}
	HRESULT SetFileTypes(UINT p_count, const COMDLG_FILTERSPEC *p_specs) override {
		filters.clear();
		for (UINT i = 0; i < p_count; i++) {
			filters.push_back({ p_specs[i].pszName ? p_specs[i].pszName : u"", p_specs[i].pszSpec ? p_specs[i].pszSpec : u"" });
		}
		return S_OK;
	}
	HRESULT SetFileTypeIndex(UINT p_index) override {
		type_index = p_index;
		return S_OK;
	}
	HRESULT GetFileTypeIndex(UINT *r_index) override {
		*r_index = type_index;
		return S_OK;
	}
	HRESULT Advise(IFileDialogEvents *p_events, DWORD *r_cookie) override {
		p_events->AddRef();
		handlers.push_back({ next_cookie, p_events });
		*r_cookie = next_cookie++;
		return S_OK;
	}
	HRESULT Unadvise(DWORD p_cookie) override {
		for (size_t i = 0; i < handlers.size(); i++) {
			if (handlers[i].first == p_cookie) {
				handlers[i].second->Release();
				handlers.erase(handlers.begin() + long(i));
				return S_OK;
			}
		}
		return E_INVALIDARG;
	}
	HRESULT SetOptions(FILEOPENDIALOGOPTIONS p_options) override {
		options = p_options;
		return S_OK;
	}
	HRESULT GetOptions(FILEOPENDIALOGOPTIONS *r_options) override {
		*r_options = options;
		return S_OK;
	}
	HRESULT SetDefaultFolder(IShellItem *) override { return S_OK; }
	HRESULT SetFolder(IShellItem *p_folder) override {
		LPWSTR path = nullptr;
		if (p_folder && SUCCEEDED(p_folder->GetDisplayName(SIGDN_FILESYSPATH, &path))) {
			folder = path;
			CoTaskMemFree(path);
		}
		return S_OK;
	}
	HRESULT SetFileName(LPCWSTR p_name) override {
		file_name = p_name ? p_name : u"";
		return S_OK;
	}
	HRESULT SetTitle(LPCWSTR p_title) override {
		title = p_title ? p_title : u"";
		return S_OK;
	}
	HRESULT GetResult(IShellItem **r_item) override {
		if (results.empty()) {
			*r_item = nullptr;
			return E_FAIL;
		}
		*r_item = make_item(results[0]);
		return S_OK;
	}
	HRESULT GetResults(IShellItemArray **r_items) override {
		ShellItemArray *list = new ShellItemArray;
		list->paths = results;
		*r_items = list;
		return S_OK;
	}

	HRESULT StartVisualGroup(DWORD, LPCWSTR p_label) override {
		group_label = p_label ? p_label : u"";
		return S_OK;
	}
	HRESULT EndVisualGroup() override {
		group_label.clear();
		return S_OK;
	}
	HRESULT AddComboBox(DWORD p_id) override {
		Control c;
		c.id = p_id;
		c.label = group_label;
		controls.push_back(c);
		return S_OK;
	}
	HRESULT AddControlItem(DWORD p_control, DWORD, LPCWSTR p_label) override {
		Control *c = control(p_control);
		if (!c) {
			return E_INVALIDARG;
		}
		c->items.push_back(p_label ? p_label : u"");
		return S_OK;
	}
	HRESULT SetSelectedControlItem(DWORD p_control, DWORD) override { return control(p_control) ? S_OK : E_INVALIDARG; }
	HRESULT AddCheckButton(DWORD p_id, LPCWSTR p_label, BOOL) override {
		Control c;
		c.id = p_id;
		c.check = true;
		c.label = p_label ? p_label : u"";
		controls.push_back(c);
		return S_OK;
	}
	HRESULT SetControlState(DWORD p_id, CDCONTROLSTATEF) override { return control(p_id) ? S_OK : E_INVALIDARG; }
};

w32::ComClass open_class(CLSID_FileOpenDialog, [] () -> IUnknown * { return static_cast<IFileOpenDialog *>(new FileDialog(false)); }, true);
w32::ComClass save_class(CLSID_FileSaveDialog, [] () -> IUnknown * { return static_cast<IFileOpenDialog *>(new FileDialog(true)); }, true);

} // namespace

HRESULT SHCreateItemFromParsingName(LPCWSTR p_path, void *, const IID &p_iid, void **r_item) {
	*r_item = nullptr;
	struct stat st;
	if (!p_path || stat(host_path(p_path).c_str(), &st) != 0) {
		return HRESULT(0x80070002L); // ERROR_FILE_NOT_FOUND
	}
	ShellItem *item = make_item(p_path);
	const HRESULT hr = item->QueryInterface(p_iid, r_item);
	item->Release();
	return hr;
}

HRESULT SHGetPropertyStoreForWindow(HWND, const IID &, void **r_store) {
	*r_store = nullptr;
	return E_NOTIMPL;
}

HRESULT SetCurrentProcessExplicitAppUserModelID(LPCWSTR p_app_id) {
	std::lock_guard<std::mutex> guard(record_lock);
	app_user_model_id = p_app_id ? p_app_id : u"";
	return S_OK;
}

std::u16string GetCurrentProcessExplicitAppUserModelIDText() {
	std::lock_guard<std::mutex> guard(record_lock);
	return app_user_model_id;
}

namespace w32 {
FileDialogRecord last_file_dialog() {
	std::lock_guard<std::mutex> guard(record_lock);
	return last_record;
}
} // namespace w32
