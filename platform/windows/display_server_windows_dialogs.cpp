// Native dialogs of the Windows display server: the message dialog with
// custom buttons, the one-line text dialog, and the file dialogs, which run
// on worker threads and deliver their results through the event pump.
#include "platform/windows/display_server_windows.h"

#include "core/config/project_settings.h"
#include "core/object/callable_method_pointer.h"
#include "core/os/os.h"
#include "core/os/thread.h"
#include "core/string/translation_server.h"
#include "platform/windows/file_dialog_event_handler.h"
#include "platform/windows/w32/w32_dialogs.h"
#include "platform/windows/w32/w32_file_dialog.h"
#include "platform/windows/windows_callbacks.h"

namespace {

constexpr char16_t FILE_DIALOG_CLASS_NAME[] = u"Engine File Dialog";
constexpr int CW_USEDEFAULT_VALUE = int(0x80000000u);
constexpr DWORD WS_EX_APPWINDOW_STYLE = 0x00040000;
constexpr DWORD WS_OVERLAPPEDWINDOW_STYLE = 0x00CF0000;
constexpr UINT WM_GETICON_MESSAGE = 0x007F;

// Removes the task dialog's window icons once it exists.
HRESULT task_dialog_callback(HWND p_hwnd, UINT p_message, WPARAM, LPARAM, LONG_PTR) {
	if (p_message == TDN_CREATED) {
		SendMessageW(p_hwnd, WM_SETICON, ICON_SMALL, 0);
		SendMessageW(p_hwnd, WM_SETICON, ICON_BIG, 0);
	}
	return S_OK;
}

String from_wide(const char16_t *p_text) {
	String s;
	s.append_utf16(p_text);
	return s;
}

String setting_text(const char *p_name) {
	ProjectSettings *settings = ProjectSettings::get_singleton();
	if (!settings || !settings->has_setting(p_name)) {
		return String();
	}
	return String(settings->get_setting_with_override(p_name));
}

// Appends a NUL-terminated UTF-16 string at r_pos of the template.
void put_text(uint8_t *r_template, size_t &r_pos, const char16_t *p_text) {
	do {
		memcpy(r_template + r_pos, p_text, 2);
		r_pos += 2;
	} while (*p_text++);
}

void put16(uint8_t *r_template, size_t &r_pos, uint16_t p_value) {
	memcpy(r_template + r_pos, &p_value, 2);
	r_pos += 2;
}

void put32(uint8_t *r_template, size_t &r_pos, uint32_t p_value) {
	memcpy(r_template + r_pos, &p_value, 4);
	r_pos += 4;
}

constexpr size_t TEXT_DIALOG_TEMPLATE_SIZE = 208;

// The text dialog's template: a system-modal dialog of the dialog class
// with an OK button (1), an edit control (2) and a label (3); sizes are set
// at WM_INITDIALOG.
void fill_text_dialog_template(uint8_t *r_template) {
	memset(r_template, 0, TEXT_DIALOG_TEMPLATE_SIZE);
	size_t pos = 0;
	put16(r_template, pos, 1); // dlgVer
	put16(r_template, pos, 0xFFFF); // signature
	put32(r_template, pos, 0); // helpID
	put32(r_template, pos, 0); // exStyle
	put32(r_template, pos, 0x80C008CE); // WS_POPUP, WS_CAPTION, DS_CENTER, DS_MODALFRAME, DS_SETFONT, DS_FIXEDSYS, DS_3DLOOK, DS_SYSMODAL
	put16(r_template, pos, 3); // cDlgItems
	put16(r_template, pos, 0);
	put16(r_template, pos, 0);
	put16(r_template, pos, 20);
	put16(r_template, pos, 20);
	put16(r_template, pos, 0); // no menu
	put_text(r_template, pos, u"#32770");
	put_text(r_template, pos, u""); // title
	put16(r_template, pos, 8); // point size
	put16(r_template, pos, 400); // weight
	r_template[pos++] = 0; // italic
	r_template[pos++] = 1; // character set
	put_text(r_template, pos, u"MS Shell Dlg");
	struct Item {
		uint32_t id;
		const char16_t *window_class;
		const char16_t *text;
		uint32_t style;
		uint16_t cx;
	};
	const Item items[3] = {
		{ 1, u"Button", u"OK", 0x10000001, 50 }, // WS_VISIBLE, BS_DEFPUSHBUTTON
		{ 2, u"Edit", u"", 0x10800080, 250 }, // WS_VISIBLE, WS_BORDER, ES_AUTOHSCROLL
		{ 3, u"Static", u"", 0x10000000, 250 }, // WS_VISIBLE
	};
	for (const Item &item : items) {
		pos = (pos + 3) & ~size_t(3);
		put32(r_template, pos, 0); // helpID
		put32(r_template, pos, 0); // exStyle
		put32(r_template, pos, item.style);
		put16(r_template, pos, 0);
		put16(r_template, pos, 0);
		put16(r_template, pos, item.cx);
		put16(r_template, pos, 14);
		put32(r_template, pos, item.id);
		put_text(r_template, pos, item.window_class);
		put_text(r_template, pos, item.text);
		put16(r_template, pos, 0); // extraCount
	}
}

// What the text dialog's procedure gets at WM_INITDIALOG.
struct TextDialogBlock {
	Char16String title;
	Char16String description;
	Char16String partial;
	const Callable *callback = nullptr;
};

} // namespace

// --- Message and text dialogs ---------------------------------------------------------------

Error DisplayServerWindows::dialog_show(String p_title, String p_description, Vector<String> p_buttons, const Callable &p_callback) {
	MutexLock lock(server_lock);
	WindowID focused = popup_stack.is_empty() ? last_focused_window : popup_stack[popup_stack.size() - 1];
	if (!windows.has(focused)) {
		focused = MAIN_WINDOW_ID;
	}
	const Char16String title = p_title.utf16();
	const Char16String description = p_description.utf16();
	Vector<Char16String> labels;
	Vector<TASKDIALOG_BUTTON> buttons;
	for (int i = 0; i < p_buttons.size(); i++) {
		labels.push_back(p_buttons[i].utf16());
	}
	for (int i = 0; i < labels.size(); i++) {
		buttons.push_back({ 100 + i, reinterpret_cast<LPCWSTR>(labels[i].get_data()) });
	}
	TASKDIALOGCONFIG config = {};
	config.cbSize = sizeof(TASKDIALOGCONFIG);
	config.hwndParent = windows.has(focused) ? windows[focused].hWnd : nullptr;
	config.pszWindowTitle = reinterpret_cast<LPCWSTR>(title.get_data());
	config.pszContent = reinterpret_cast<LPCWSTR>(description.get_data());
	config.cButtons = UINT(buttons.size());
	config.pButtons = buttons.ptr();
	config.pfCallback = task_dialog_callback;
	int pressed = 0;
	if (FAILED(TaskDialogIndirect(&config, &pressed, nullptr, nullptr))) {
		return FAILED;
	}
	const Variant button = pressed - 100;
	const Variant *args[1] = { &button };
	call_reporting_failure(p_callback, args, 1, "Failed to execute dialog callback: %s.");
	return OK;
}

intptr_t DisplayServerWindows::input_text_dialog_cmd_proc(HWND p_hwnd, UINT p_message, WPARAM p_wparam, LPARAM p_lparam) {
	if (p_message == WM_INITDIALOG) {
		const TextDialogBlock *block = reinterpret_cast<const TextDialogBlock *>(p_lparam);
		SetWindowLongPtrW(p_hwnd, GWLP_USERDATA, LONG_PTR(block->callback));
		SetWindowTextW(p_hwnd, reinterpret_cast<LPCWSTR>(block->title.get_data()));
		DisplayServer *ds = DisplayServer::get_singleton();
		const int dpi = ds ? ds->screen_get_dpi(SCREEN_OF_MAIN_WINDOW) : 96;
		auto scaled = [dpi](int p_value) { return IsProcessDPIAware() ? dpi * p_value / 96 : p_value; };
		const int margin = scaled(7);
		const int width = scaled(300);
		const int height = scaled(50);
		LPCWSTR description = reinterpret_cast<LPCWSTR>(block->description.get_data());
		int label_height = 0;
		if (lstrlenW(description) > 0) {
			RECT rect = { margin, margin, margin + width, margin + height };
			HDC dc = GetDC(nullptr);
			SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(p_hwnd, WM_GETFONT, 0, 0)));
			const int text_height = DrawTextW(dc, description, lstrlenW(description), &rect, DT_CALCRECT | DT_WORDBREAK);
			if (dc) {
				ReleaseDC(nullptr, dc);
			}
			label_height = text_height + margin;
		}
		RECT client, outer;
		GetClientRect(p_hwnd, &client);
		GetWindowRect(p_hwnd, &outer);
		const int outer_width = width + 2 * margin + (outer.right - outer.left) - client.right;
		const int outer_height = height + 2 * margin + label_height + (outer.bottom - outer.top) - client.bottom;
		MoveWindow(p_hwnd, (GetSystemMetrics(SM_CXSCREEN) - outer_width) / 2, (GetSystemMetrics(SM_CYSCREEN) - outer_height) / 2, outer_width, outer_height, TRUE);
		MoveWindow(GetDlgItem(p_hwnd, 1), margin + width - scaled(65), height + label_height + margin - scaled(20), scaled(65), scaled(20), TRUE);
		HWND label = GetDlgItem(p_hwnd, 3);
		MoveWindow(label, margin, margin, width, label_height, TRUE);
		SetWindowTextW(label, description);
		HWND edit = GetDlgItem(p_hwnd, 2);
		MoveWindow(edit, margin, label_height + margin, width, scaled(20), TRUE);
		SetWindowTextW(edit, reinterpret_cast<LPCWSTR>(block->partial.get_data()));
		return TRUE;
	}
	if (p_message == WM_COMMAND && LOWORD(p_wparam) == IDOK) {
		HWND text_edit = GetDlgItem(p_hwnd, 2);
		ERR_FAIL_NULL_V(text_edit, FALSE);
		Vector<char16_t> text;
		text.resize(GetWindowTextLengthW(text_edit) + 1);
		GetWindowTextW(text_edit, reinterpret_cast<LPWSTR>(text.ptrw()), text.size());
		const Callable *callback = reinterpret_cast<const Callable *>(GetWindowLongPtrW(p_hwnd, GWLP_USERDATA));
		if (callback) {
			const Variant value = from_wide(text.ptr());
			const Variant *args[1] = { &value };
			call_reporting_failure(*callback, args, 1, "Failed to execute input dialog callback: %s.");
		}
		return EndDialog(p_hwnd, 0);
	}
	return FALSE;
}

Error DisplayServerWindows::dialog_input_text(String p_title, String p_description, String p_partial, const Callable &p_callback) {
	uint8_t *data_template = static_cast<uint8_t *>(Memory::alloc_static(TEXT_DIALOG_TEMPLATE_SIZE));
	ERR_FAIL_NULL_V_MSG(data_template, FAILED, "Unable to allocate memory for the dialog template.");
	fill_text_dialog_template(data_template);
	TextDialogBlock block;
	block.title = p_title.utf16();
	block.description = p_description.utf16();
	block.partial = p_partial.utf16();
	block.callback = &p_callback;
	const INT_PTR result = DialogBoxIndirectParamW(nullptr, data_template, nullptr, reinterpret_cast<DLGPROC>(&input_text_dialog_cmd_proc), LPARAM(&block));
	Memory::free_static(data_template);
	ERR_FAIL_COND_V_MSG(result == -1, FAILED, "Unable to create native dialog.");
	return OK;
}

// --- File dialogs ---------------------------------------------------------------------------

String DisplayServerWindows::get_app_id() {
	String name = setting_text("application/config/name").to_pascal_case();
	for (int i = 0; i < name.length(); i++) {
		const char32_t c = name[i];
		if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_')) {
			name.set(i, '_');
		}
	}
	String version = setting_text("application/config/version");
	if (version.is_empty()) {
		version = "0";
	}
	name = name.left(MAX(0, 120 - version.length()));
	if (name.ends_with(".")) {
		name = name.left(name.length() - 1);
	}
	return "Orvex." + name + "." + version;
}

Vector<DisplayServerWindows::FilterSpec> DisplayServerWindows::file_dialog_filter_specs(const Vector<String> &p_filters) {
	Vector<FilterSpec> specs;
	for (int i = 0; i < p_filters.size(); i++) {
		const Vector<String> parts = p_filters[i].split(";", true);
		if (parts.is_empty()) {
			continue;
		}
		const Vector<String> pieces = parts[0].strip_edges().split(",", true);
		Vector<String> patterns;
		for (int j = 0; j < pieces.size(); j++) {
			const String pattern = pieces[j].strip_edges();
			if (!pattern.is_empty()) {
				patterns.push_back(pattern);
			}
		}
		if (patterns.is_empty()) {
			continue;
		}
		FilterSpec spec;
		spec.spec = String(";").join(patterns);
		spec.name = parts.size() > 1 ? parts[1].strip_edges() : spec.spec;
		specs.push_back(spec);
	}
	if (specs.is_empty()) {
		TranslationServer *ts = TranslationServer::get_singleton();
		const String all = ts ? String(ts->translate("All Files")) : String("All Files");
		specs.push_back({ all + " (*.*)", "*.*" });
	}
	return specs;
}

Error DisplayServerWindows::file_dialog_show(const String &p_title, const String &p_current_directory, const String &p_filename, bool p_show_hidden, FileDialogMode p_mode, const Vector<String> &p_filters, const Callable &p_callback, WindowID p_window_id) {
	return _file_dialog_with_options_show(p_title, p_current_directory, String(), p_filename, p_show_hidden, p_mode, p_filters, VXTypedArray<Dictionary>(), p_callback, p_window_id, false);
}

Error DisplayServerWindows::file_dialog_with_options_show(const String &p_title, const String &p_current_directory, const String &p_root, const String &p_filename, bool p_show_hidden, FileDialogMode p_mode, const Vector<String> &p_filters, const VXTypedArray<Dictionary> &p_options, const Callable &p_callback, WindowID p_window_id) {
	return _file_dialog_with_options_show(p_title, p_current_directory, p_root, p_filename, p_show_hidden, p_mode, p_filters, p_options, p_callback, p_window_id, true);
}

Error DisplayServerWindows::_file_dialog_with_options_show(const String &p_title, const String &p_current_directory, const String &p_root, const String &p_filename, bool p_show_hidden, FileDialogMode p_mode, const Vector<String> &p_filters, const VXTypedArray<Dictionary> &p_options, const Callable &p_callback, WindowID p_window_id, bool p_options_in_callback) {
	MutexLock lock(server_lock);
	constexpr int FILE_DIALOG_MODE_SAVE_MAX = FILE_DIALOG_MODE_SAVE_FILE + 1;
	ERR_FAIL_INDEX_V(int(p_mode), FILE_DIALOG_MODE_SAVE_MAX, FAILED);

	FileDialogRequest *request = memnew(FileDialogRequest);
	request->app_id = get_app_id();
	if (windows.has(p_window_id) && !windows[p_window_id].is_popup) {
		request->owner = windows[p_window_id].hWnd;
		RECT rect;
		GetWindowRect(request->owner, &rect);
		request->owner_rect[0] = rect.left;
		request->owner_rect[1] = rect.top;
		request->owner_rect[2] = rect.right - rect.left;
		request->owner_rect[3] = rect.bottom - rect.top;
	} else {
		for (int &v : request->owner_rect) {
			v = CW_USEDEFAULT_VALUE;
		}
	}
	request->title = p_title;
	request->current_directory = p_current_directory;
	request->root = p_root;
	request->filename = p_filename;
	request->show_hidden = p_show_hidden;
	request->mode = p_mode;
	request->filters = p_filters;
	request->options = p_options;
	request->window_id = p_window_id;
	request->callback = p_callback;
	request->options_in_callback = p_options_in_callback;
	request->thread = memnew(Thread);
	request->thread->start(&_file_dialog_thread, request);
	file_dialog_requests.push_back(request);
	return OK;
}

void DisplayServerWindows::_queue_file_dialog_result(FileDialogRequest *p_request, bool p_status, const Vector<String> &p_files, int p_index, const Dictionary &p_options) {
	if (!p_request->callback.is_valid()) {
		return;
	}
	MutexLock lock(file_dialog_lock);
	PendingFileDialogCallback pending;
	pending.callback = p_request->callback;
	pending.status = p_status;
	pending.files = p_files;
	pending.index = p_index;
	pending.options = p_options;
	pending.options_in_callback = p_request->options_in_callback;
	pending_file_dialog_callbacks.push_back(pending);
}

LRESULT DisplayServerWindows::_file_dialog_host_proc(HWND p_hwnd, UINT p_message, WPARAM p_wparam, LPARAM p_lparam) {
	DisplayServerWindows *ds = dynamic_cast<DisplayServerWindows *>(DisplayServer::get_singleton());
	if (ds) {
		MutexLock lock(ds->file_dialog_lock);
		FileDialogRequest **request = ds->file_dialog_owners.getptr(p_hwnd);
		if (request && (*request)->close_requested.load()) {
			ds->file_dialog_owners.erase(p_hwnd);
			DestroyWindow(p_hwnd);
			return 0;
		}
	}
	return DefWindowProcW(p_hwnd, p_message, p_wparam, p_lparam);
}

// Runs on the dialog's own thread; the request was written completely
// before the thread started.
void DisplayServerWindows::_file_dialog_thread(void *p_request) {
	FileDialogRequest *request = static_cast<FileDialogRequest *>(p_request);
	DisplayServerWindows *ds = dynamic_cast<DisplayServerWindows *>(DisplayServer::get_singleton());
	CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);

	WNDCLASSEXW wc = {};
	wc.cbSize = sizeof(WNDCLASSEXW);
	wc.lpfnWndProc = _file_dialog_host_proc;
	wc.lpszClassName = FILE_DIALOG_CLASS_NAME;
	RegisterClassExW(&wc);
	HWND host = CreateWindowExW(WS_EX_APPWINDOW_STYLE, FILE_DIALOG_CLASS_NAME, u"", WS_OVERLAPPEDWINDOW_STYLE, request->owner_rect[0], request->owner_rect[1], request->owner_rect[2], request->owner_rect[3], nullptr, nullptr, nullptr, nullptr);
	const Char16String app_id = request->app_id.utf16();
	if (host && ds) {
		{
			MutexLock lock(ds->file_dialog_lock);
			ds->file_dialog_owners[host] = request;
		}
		for (WPARAM which : { WPARAM(ICON_SMALL), WPARAM(ICON_BIG) }) {
			const LRESULT icon = request->owner ? SendMessageW(request->owner, WM_GETICON_MESSAGE, which, 0) : 0;
			if (icon) {
				SendMessageW(host, WM_SETICON, which, icon);
			}
		}
		// The host's application id goes through its property store, which
		// this system may not offer.
		void *store = nullptr;
		SHGetPropertyStoreForWindow(host, IID_IUnknown, &store);
		if (store) {
			static_cast<IUnknown *>(store)->Release();
		}
	}
	SetCurrentProcessExplicitAppUserModelID(reinterpret_cast<LPCWSTR>(app_id.get_data()));

	const Vector<FilterSpec> specs = file_dialog_filter_specs(request->filters);
	Vector<Char16String> spec_texts;
	for (int i = 0; i < specs.size(); i++) {
		spec_texts.push_back(specs[i].name.utf16());
		spec_texts.push_back(specs[i].spec.utf16());
	}
	Vector<COMDLG_FILTERSPEC> filters;
	for (int i = 0; i < specs.size(); i++) {
		filters.push_back({ reinterpret_cast<LPCWSTR>(spec_texts[i * 2].get_data()), reinterpret_cast<LPCWSTR>(spec_texts[i * 2 + 1].get_data()) });
	}

	const bool save = request->mode == FILE_DIALOG_MODE_SAVE_FILE;
	IFileDialog *dialog = nullptr;
	HRESULT hr = CoCreateInstance(save ? CLSID_FileSaveDialog : CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER, save ? IID_IFileSaveDialog : IID_IFileOpenDialog, reinterpret_cast<void **>(&dialog));
	if (FAILED(hr) || !dialog) {
		if (ds) {
			ds->_queue_file_dialog_result(request, false, Vector<String>(), 0, Dictionary());
		}
	} else {
		FileDialogEventHandler *handler = memnew(FileDialogEventHandler);
		IFileDialogEvents *events = nullptr;
		handler->QueryInterface(IID_IFileDialogEvents, reinterpret_cast<void **>(&events));
		DWORD cookie = 0;
		dialog->Advise(events, &cookie);
		IFileDialogCustomize *customize = nullptr;
		dialog->QueryInterface(IID_IFileDialogCustomize, reinterpret_cast<void **>(&customize));
		for (int i = 0; i < request->options.size(); i++) {
			const Dictionary option = request->options[i];
			if (!option.has("name") || !option.has("values") || !option.has("default") || !customize) {
				continue;
			}
			handler->add_dialog_option(customize, String(option["name"]), Vector<String>(option["values"]), int(option["default"]));
		}
		handler->set_root(request->root);
		if (customize) {
			customize->Release();
		}

		FILEOPENDIALOGOPTIONS flags = 0;
		dialog->GetOptions(&flags);
		if (request->mode == FILE_DIALOG_MODE_OPEN_FILES) {
			flags |= FOS_ALLOWMULTISELECT;
		}
		if (request->mode == FILE_DIALOG_MODE_OPEN_DIR) {
			flags |= FOS_PICKFOLDERS;
		}
		if (request->show_hidden) {
			flags |= FOS_FORCESHOWHIDDEN;
		}
		dialog->SetOptions(flags | FOS_FORCEFILESYSTEM);
		dialog->SetTitle(reinterpret_cast<LPCWSTR>(request->title.utf16().get_data()));

		// The start folder: the directory asked for, relative ones under the
		// process's current directory, "." the executable's directory.
		String dir = ProjectSettings::get_singleton() ? ProjectSettings::get_singleton()->globalize_path(request->current_directory) : request->current_directory;
		if (dir == "." && OS::get_singleton()) {
			dir = OS::get_singleton()->get_executable_path().get_base_dir();
		}
		if (dir.is_relative_path() || dir == ".") {
			Vector<char16_t> buffer;
			buffer.resize(GetCurrentDirectoryW(0, nullptr) + 1);
			GetCurrentDirectoryW(DWORD(buffer.size()), reinterpret_cast<LPWSTR>(buffer.ptrw()));
			String current = from_wide(buffer.ptr());
			if (current.begins_with("\\\\?\\")) {
				current = current.substr(4);
			}
			current = current.replace("\\", "/");
			dir = dir == "." ? current : current.path_join(dir);
		}
		dir = dir.simplify_path();
		if (dir.begins_with("\\\\?\\")) {
			dir = dir.substr(4);
		}
		dir = dir.replace("/", "\\");
		IShellItem *folder = nullptr;
		if (SUCCEEDED(SHCreateItemFromParsingName(reinterpret_cast<LPCWSTR>(dir.utf16().get_data()), nullptr, IID_IShellItem, reinterpret_cast<void **>(&folder))) && folder) {
			dialog->SetDefaultFolder(folder);
			dialog->SetFolder(folder);
			folder->Release();
		}
		dialog->SetFileName(reinterpret_cast<LPCWSTR>(request->filename.utf16().get_data()));
		dialog->SetFileTypes(UINT(filters.size()), filters.ptr());
		dialog->SetFileTypeIndex(0);

		hr = dialog->Show(host);

		dialog->Unadvise(cookie);
		const Dictionary selected = handler->get_selected().duplicate();
		events->Release();
		handler->Release();

		UINT index = 0;
		dialog->GetFileTypeIndex(&index);
		if (index > 0) {
			index--;
		}
		if (FAILED(hr)) {
			if (ds) {
				ds->_queue_file_dialog_result(request, false, Vector<String>(), int(index), selected);
			}
		} else {
			Vector<IShellItem *> items;
			IShellItemArray *results = nullptr;
			if (request->mode == FILE_DIALOG_MODE_OPEN_FILES) {
				if (SUCCEEDED(static_cast<IFileOpenDialog *>(dialog)->GetResults(&results)) && results) {
					DWORD count = 0;
					results->GetCount(&count);
					for (DWORD i = 0; i < count; i++) {
						IShellItem *item = nullptr;
						if (SUCCEEDED(results->GetItemAt(i, &item)) && item) {
							items.push_back(item);
						}
					}
				}
			} else {
				IShellItem *item = nullptr;
				if (SUCCEEDED(dialog->GetResult(&item)) && item) {
					items.push_back(item);
				}
			}
			Vector<String> files;
			for (int i = 0; i < items.size(); i++) {
				LPWSTR path = nullptr;
				if (SUCCEEDED(items[i]->GetDisplayName(SIGDN_FILESYSPATH, &path)) && path) {
					String file = from_wide(path);
					if (file.begins_with("\\\\?\\")) {
						file = file.substr(4);
					}
					files.push_back(file.replace("\\", "/"));
					CoTaskMemFree(path);
				}
				items[i]->Release();
			}
			if (results) {
				results->Release();
			}
			if (ds) {
				ds->_queue_file_dialog_result(request, true, files, int(index), selected);
			}
		}
		dialog->Release();
	}

	if (host && ds) {
		MutexLock lock(ds->file_dialog_lock);
		if (ds->file_dialog_owners.has(host)) {
			DestroyWindow(host);
			ds->file_dialog_owners.erase(host);
		}
	}
	UnregisterClassW(FILE_DIALOG_CLASS_NAME, nullptr);
	CoUninitialize();
	request->finished.store(true);
	if (ds && request->window_id != INVALID_WINDOW_ID) {
		const Variant window = request->window_id;
		const Variant *args[1] = { &window };
		callable_mp(static_cast<DisplayServer *>(ds), &DisplayServer::window_move_to_foreground).call_deferredp(args, 1);
	}
}

void DisplayServerWindows::process_file_dialog_callbacks() {
	MutexLock lock(file_dialog_lock);
	while (!pending_file_dialog_callbacks.is_empty()) {
		const PendingFileDialogCallback pending = pending_file_dialog_callbacks.front()->get();
		pending_file_dialog_callbacks.erase(pending_file_dialog_callbacks.front());
		const Variant *args[4] = { &pending.status, &pending.files, &pending.index, &pending.options };
		call_reporting_failure(pending.callback, args, pending.options_in_callback ? 4 : 3, "Failed to execute file dialog callback: %s.");
	}
}

// Joins a request's thread and frees the request.
void DisplayServerWindows::_delete_file_dialog_request(FileDialogRequest *p_request) {
	if (p_request->thread->is_started()) {
		p_request->thread->wait_to_finish();
	}
	memdelete(p_request->thread);
	memdelete(p_request);
}

void DisplayServerWindows::_finish_file_dialogs() {
	for (int i = file_dialog_requests.size() - 1; i >= 0; i--) {
		if (file_dialog_requests[i]->finished.load()) {
			_delete_file_dialog_request(file_dialog_requests[i]);
			file_dialog_requests.remove_at(i);
		}
	}
	process_file_dialog_callbacks();
}

void DisplayServerWindows::_close_file_dialogs() {
	// Running dialogs end through their host windows.
	for (int i = 0; i < file_dialog_requests.size(); i++) {
		file_dialog_requests[i]->close_requested.store(true);
		_delete_file_dialog_request(file_dialog_requests[i]);
	}
	file_dialog_requests.clear();
	MutexLock lock(file_dialog_lock);
	pending_file_dialog_callbacks.clear();
}
