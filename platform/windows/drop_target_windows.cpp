#include "platform/windows/drop_target_windows.h"

#include "core/io/dir_access.h"
#include "core/math/random_pcg.h"
#include "core/os/os.h"
#include "core/variant/variant.h"
#include "core/variant/variant_glue.h"

namespace {

FORMATETC format_request(WORD p_format, LONG p_index, DWORD p_medium) {
	return { p_format, nullptr, DVASPECT_CONTENT, p_index, p_medium };
}

String from_wide(const WCHAR *p_text, int p_length = -1) {
	String s;
	s.append_utf16(p_text, p_length);
	return s;
}

} // namespace

DropTargetWindows::DropTargetWindows(DisplayServerWindows::WindowData *p_window) :
		window(p_window) {
	cf_file_group_descriptor = WORD(RegisterClipboardFormatA("FileGroupDescriptorW"));
	cf_file_contents = WORD(RegisterClipboardFormatA("FileContents"));
}

HRESULT DropTargetWindows::QueryInterface(REFIID p_iid, void **r_object) {
	if (p_iid == IID_IUnknown || p_iid == IID_IDropTarget) {
		*r_object = static_cast<IDropTarget *>(this);
		AddRef();
		return S_OK;
	}
	*r_object = nullptr;
	return E_NOINTERFACE;
}

ULONG DropTargetWindows::AddRef() {
	return ULONG(ref_count.increment());
}

ULONG DropTargetWindows::Release() {
	const int32_t count = ref_count.decrement();
	if (count == 0) {
		memdelete(this);
	}
	return ULONG(count);
}

bool DropTargetWindows::_is_callback_valid() const {
	return window && window->drop_files_callback.is_valid();
}

HRESULT DropTargetWindows::DragEnter(IDataObject *p_data, DWORD, POINTL, DWORD *r_effect) {
	FORMATETC file_list = format_request(CF_HDROP, -1, TYMED_HGLOBAL);
	FORMATETC file_group = format_request(cf_file_group_descriptor, -1, TYMED_HGLOBAL);
	const bool offered = p_data && (p_data->QueryGetData(&file_list) == S_OK || (cf_file_group_descriptor && cf_file_contents && p_data->QueryGetData(&file_group) == S_OK));
	*r_effect = _is_callback_valid() && offered ? DROPEFFECT_COPY : DROPEFFECT_NONE;
	return S_OK;
}

HRESULT DropTargetWindows::DragOver(DWORD, POINTL, DWORD *r_effect) {
	*r_effect = DROPEFFECT_COPY;
	return S_OK;
}

HRESULT DropTargetWindows::DragLeave() {
	return S_OK;
}

HRESULT DropTargetWindows::Drop(IDataObject *p_data, DWORD, POINTL, DWORD *r_effect) {
	*r_effect = DROPEFFECT_NONE;
	if (!_is_callback_valid()) {
		return S_OK;
	}
	Vector<String> files;
	FORMATETC file_list = format_request(CF_HDROP, -1, TYMED_HGLOBAL);
	FORMATETC file_group = format_request(cf_file_group_descriptor, -1, TYMED_HGLOBAL);
	HRESULT result = E_UNEXPECTED;
	if (p_data && p_data->QueryGetData(&file_list) == S_OK) {
		result = _handle_hdrop(p_data, files);
	} else if (p_data && cf_file_group_descriptor && cf_file_contents && p_data->QueryGetData(&file_group) == S_OK) {
		result = _handle_virtual_files(p_data, files);
	}
	if (result != S_OK) {
		return E_UNEXPECTED;
	}
	if (files.is_empty()) {
		return S_OK;
	}

	PackedStringArray list;
	for (int i = 0; i < files.size(); i++) {
		list.push_back(files[i]);
	}
	const Variant argument = list;
	const Variant *arguments[1] = { &argument };
	Variant ret;
	Callable::CallError ce;
	window->drop_files_callback.callp(arguments, 1, ret, ce);

	if (!temp_folder.is_empty()) {
		_erase_folder_contents(temp_folder);
		temp_folder = String();
	}
	if (ce.error != Callable::CallError::CALL_OK) {
		ERR_PRINT(vformat("Failed to execute drop files callback: %s.", Variant::get_callable_error_text(window->drop_files_callback, arguments, 1, ce)));
		return E_UNEXPECTED;
	}
	*r_effect = DROPEFFECT_COPY;
	return S_OK;
}

HRESULT DropTargetWindows::_handle_hdrop(IDataObject *p_data, Vector<String> &r_files) const {
	FORMATETC request = format_request(CF_HDROP, -1, TYMED_HGLOBAL);
	STGMEDIUM medium = {};
	if (p_data->GetData(&request, &medium) != S_OK) {
		return E_UNEXPECTED;
	}
	if (!GlobalLock(medium.hGlobal)) {
		ReleaseStgMedium(&medium);
		return E_UNEXPECTED;
	}
	const HDROP drop = medium.hGlobal;
	HRESULT result = S_OK;
	const UINT count = DragQueryFileW(drop, 0xFFFFFFFFu, nullptr, 0);
	for (UINT i = 0; i < count; i++) {
		const UINT length = DragQueryFileW(drop, i, nullptr, 0);
		Vector<WCHAR> buffer;
		buffer.resize(int(length) + 1);
		if (DragQueryFileW(drop, i, buffer.ptrw(), length + 1) == 0) {
			result = E_UNEXPECTED;
			break;
		}
		r_files.push_back(from_wide(buffer.ptr(), int(length)));
	}
	GlobalUnlock(medium.hGlobal);
	ReleaseStgMedium(&medium);
	return result;
}

HRESULT DropTargetWindows::_handle_virtual_files(IDataObject *p_data, Vector<String> &r_files) {
	FORMATETC request = format_request(cf_file_group_descriptor, -1, TYMED_HGLOBAL);
	STGMEDIUM medium = {};
	if (p_data->GetData(&request, &medium) != S_OK) {
		return E_UNEXPECTED;
	}
	const uint8_t *block = static_cast<const uint8_t *>(GlobalLock(medium.hGlobal));
	if (!block) {
		ReleaseStgMedium(&medium);
		return E_UNEXPECTED;
	}
	auto fail = [&]() {
		GlobalUnlock(medium.hGlobal);
		ReleaseStgMedium(&medium);
		if (!temp_folder.is_empty()) {
			_erase_folder_contents(temp_folder);
			temp_folder = String();
		}
		return E_UNEXPECTED;
	};

	// The item count must agree with the block's size: the block comes from
	// another program.
	const size_t size = GlobalSize(medium.hGlobal);
	UINT items = 0;
	if (size < sizeof(UINT)) {
		return fail();
	}
	memcpy(&items, block, sizeof(UINT));
	const size_t first = offsetof(FILEGROUPDESCRIPTORW, fgd);
	if (items > (size - std::min(size, first)) / sizeof(FILEDESCRIPTORW)) {
		return fail();
	}

	// A new folder of our own in the temporary directory.
	String folder;
	const DWORD length = GetTempPathW(0, nullptr);
	if (length > 0) {
		Vector<WCHAR> buffer;
		buffer.resize(int(length) + 1);
		const DWORD written = GetTempPathW(length + 1, buffer.ptrw());
		if (written > 0 && written <= length) {
			const String temp = from_wide(buffer.ptr(), int(written)).replace("\\", "/");
			RandomPCG random(OS::get_singleton() ? OS::get_singleton()->get_ticks_usec() : 0, 0x14057B7EF767814FULL);
			for (int attempt = 0; attempt < 4; attempt++) {
				const String path = temp.path_join("orvex_tmp_" + itos(random.rand()));
				if (CreateDirectoryW(path.utf16().get_data(), nullptr)) {
					folder = path;
					break;
				}
			}
		}
	}
	temp_folder = folder;
	if (temp_folder.is_empty()) {
		return fail();
	}
	Ref<DirAccess> dir = DirAccess::create(DirAccess::ACCESS_FILESYSTEM);
	if (dir.is_null() || dir->change_dir(temp_folder) != OK) {
		return fail();
	}
	for (UINT i = 0; i < items; i++) {
		FILEDESCRIPTORW descriptor;
		memcpy(&descriptor, block + first + size_t(i) * sizeof(FILEDESCRIPTORW), sizeof(FILEDESCRIPTORW));
		if (_save_item(p_data, descriptor, LONG(i)) != S_OK) {
			return fail();
		}
	}
	const PackedStringArray files = dir->get_files();
	const PackedStringArray directories = dir->get_directories();
	for (int i = 0; i < files.size(); i++) {
		r_files.push_back(temp_folder.path_join(files[i]));
	}
	for (int i = 0; i < directories.size(); i++) {
		r_files.push_back(temp_folder.path_join(directories[i]));
	}
	GlobalUnlock(medium.hGlobal);
	ReleaseStgMedium(&medium);
	return S_OK;
}

String DropTargetWindows::safe_relative_name(const String &p_name) {
	const String name = p_name.replace("\\", "/");
	if (name.is_empty() || name.begins_with("/") || name.find(":") >= 0) {
		return String();
	}
	const Vector<String> parts = name.split("/");
	for (int i = 0; i < parts.size(); i++) {
		if (parts[i] == ".." || parts[i] == ".") {
			return String();
		}
	}
	return name;
}

HRESULT DropTargetWindows::_save_item(IDataObject *p_data, const FILEDESCRIPTORW &p_descriptor, LONG p_index) {
	WCHAR name[261];
	memcpy(name, p_descriptor.cFileName, sizeof(p_descriptor.cFileName));
	name[260] = 0;
	const String relative = safe_relative_name(from_wide(name));
	// A name from another program never leads out of the drop folder.
	ERR_FAIL_COND_V_MSG(relative.is_empty(), E_UNEXPECTED, "A dropped virtual file has an unsafe name: " + from_wide(name));
	const String path = temp_folder.path_join(relative);
	if (p_descriptor.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
		return DirAccess::make_dir_recursive_absolute(path) == OK ? S_OK : E_UNEXPECTED;
	}
	FORMATETC request = format_request(cf_file_contents, p_index, TYMED_ISTREAM);
	STGMEDIUM medium = {};
	if (p_data->GetData(&request, &medium) != S_OK) {
		return E_UNEXPECTED;
	}
	HRESULT result = E_UNEXPECTED;
	if (medium.tymed == TYMED_ISTREAM && medium.pstm && _copy_stream_to_file(medium.pstm, path, p_descriptor)) {
		result = S_OK;
	}
	ReleaseStgMedium(&medium);
	return result;
}

bool DropTargetWindows::_copy_stream_to_file(IStream *p_stream, const String &p_path, const FILEDESCRIPTORW &p_descriptor) {
	if (DirAccess::make_dir_recursive_absolute(p_path.get_base_dir()) != OK) {
		return false;
	}
	const DWORD attributes = (p_descriptor.dwFlags & FD_ATTRIBUTES) ? p_descriptor.dwFileAttributes : DWORD(FILE_ATTRIBUTE_NORMAL);
	const HANDLE file = CreateFileW(p_path.utf16().get_data(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, attributes, nullptr);
	if (file == INVALID_HANDLE_VALUE) {
		return false;
	}
	bool ok = true;
	uint8_t buffer[4096];
	while (true) {
		ULONG read = 0;
		const HRESULT hr = p_stream->Read(buffer, sizeof(buffer), &read);
		if (hr != S_OK && hr != S_FALSE) {
			ok = false;
			break;
		}
		if (read == 0) {
			break;
		}
		ULONG done = 0;
		while (done < read) {
			DWORD written = 0;
			if (!WriteFile(file, buffer + done, read - done, &written, nullptr) || written == 0) {
				ok = false;
				break;
			}
			done += written;
		}
		if (!ok) {
			break;
		}
	}
	CloseHandle(file);
	return ok;
}

void DropTargetWindows::_erase_folder_contents(const String &p_folder) {
	Ref<DirAccess> dir = DirAccess::create(DirAccess::ACCESS_FILESYSTEM);
	if (dir.is_valid() && dir->change_dir(p_folder) == OK) {
		dir->erase_contents_recursive();
	}
}
