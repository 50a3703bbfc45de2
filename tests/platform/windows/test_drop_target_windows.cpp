#include "platform/windows/drop_target_windows.h"

#include "core/io/file_access.h"
#include "tests/support/recording_callable.h"
#include "tests/support/test_os.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// A content stream over bytes; counts its releases.
class ByteStream : public IStream {
	std::string bytes;
	size_t pos = 0;
	int refs = 1;

public:
	bool fails = false;

	explicit ByteStream(std::string p_bytes) :
			bytes(std::move(p_bytes)) {}
	virtual ~ByteStream() = default;
	HRESULT QueryInterface(REFIID, void **r_object) override {
		*r_object = nullptr;
		return E_NOINTERFACE;
	}
	ULONG AddRef() override { return ULONG(++refs); }
	ULONG Release() override {
		const int left = --refs;
		if (left == 0) {
			delete this;
		}
		return ULONG(left);
	}
	HRESULT Read(void *r_buffer, ULONG p_size, ULONG *r_read) override {
		if (fails) {
			return E_UNEXPECTED;
		}
		const size_t n = std::min<size_t>(p_size, bytes.size() - pos);
		memcpy(r_buffer, bytes.data() + pos, n);
		pos += n;
		*r_read = ULONG(n);
		return n < p_size ? S_FALSE : S_OK;
	}
};

struct VirtualItem {
	std::u16string name;
	std::string contents;
	bool folder = false;
};

// A dragged data object offering a shell file list or virtual files.
class DataObject : public IDataObject {
public:
	std::vector<std::u16string> shell_files;
	bool offers_shell_files = false;
	std::vector<VirtualItem> items;
	bool offers_virtual_files = false;
	// A stream that fails while being read, at this item index.
	int failing_stream = -1;
	// An item count larger than the descriptors that follow.
	bool overstated_count = false;

	virtual ~DataObject() = default;

	HRESULT QueryInterface(REFIID, void **r_object) override {
		*r_object = nullptr;
		return E_NOINTERFACE;
	}
	ULONG AddRef() override { return 1; }
	ULONG Release() override { return 1; }

	HRESULT QueryGetData(FORMATETC *p_format) override {
		if (p_format->cfFormat == CF_HDROP) {
			return offers_shell_files ? S_OK : S_FALSE;
		}
		if (p_format->cfFormat == RegisterClipboardFormatA("FileGroupDescriptorW")) {
			return offers_virtual_files ? S_OK : S_FALSE;
		}
		return S_FALSE;
	}

	HRESULT GetData(FORMATETC *p_format, STGMEDIUM *r_medium) override {
		*r_medium = {};
		if (p_format->cfFormat == CF_HDROP && offers_shell_files) {
			const HGLOBAL block = W32CreateFileList(shell_files);
			r_medium->tymed = TYMED_HGLOBAL;
			r_medium->hGlobal = block;
			return S_OK;
		}
		if (p_format->cfFormat == RegisterClipboardFormatA("FileGroupDescriptorW") && offers_virtual_files) {
			const size_t count = items.size();
			const HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, sizeof(UINT) + std::max<size_t>(count, 1) * sizeof(FILEDESCRIPTORW));
			uint8_t *bytes = static_cast<uint8_t *>(GlobalLock(block));
			const UINT stated = UINT(count + (overstated_count ? 5 : 0));
			memcpy(bytes, &stated, sizeof(UINT));
			for (size_t i = 0; i < count; i++) {
				FILEDESCRIPTORW d = {};
				d.dwFileAttributes = items[i].folder ? DWORD(FILE_ATTRIBUTE_DIRECTORY) : 0u;
				memcpy(d.cFileName, items[i].name.c_str(), (items[i].name.size() + 1) * 2);
				memcpy(bytes + sizeof(UINT) + i * sizeof(FILEDESCRIPTORW), &d, sizeof(d));
			}
			GlobalUnlock(block);
			r_medium->tymed = TYMED_HGLOBAL;
			r_medium->hGlobal = block;
			return S_OK;
		}
		if (p_format->cfFormat == RegisterClipboardFormatA("FileContents") && p_format->lindex >= 0 && size_t(p_format->lindex) < items.size()) {
			ByteStream *stream = new ByteStream(items[size_t(p_format->lindex)].contents);
			stream->fails = p_format->lindex == failing_stream;
			r_medium->tymed = TYMED_ISTREAM;
			r_medium->pstm = stream;
			return S_OK;
		}
		return E_UNEXPECTED;
	}
};

std::string utf8(const String &p_text) {
	return p_text.utf8().get_data();
}

class DropTargetTest : public ::testing::Test {
protected:
	DisplayServerWindows::WindowData window;
	DropTargetWindows *target = nullptr;
	std::vector<std::vector<std::string>> calls;
	// What the dropped files held while the callback ran (name -> bytes).
	std::map<std::string, std::string> seen_contents;
	std::filesystem::path temp;
	std::string saved_tmpdir;
	bool had_tmpdir = false;

	void SetUp() override {
		temp = std::filesystem::temp_directory_path() / ("orvex_drop_test_" + std::to_string(getpid()));
		std::filesystem::remove_all(temp);
		std::filesystem::create_directories(temp / "tmp");
		const char *old = getenv("TMPDIR");
		had_tmpdir = old != nullptr;
		saved_tmpdir = old ? old : "";
		setenv("TMPDIR", (temp / "tmp").c_str(), 1);
		window.drop_files_callback = drop_recorder();
		target = memnew(DropTargetWindows(&window));
	}

	void TearDown() override {
		EXPECT_EQ(target->Release(), 0u);
		if (had_tmpdir) {
			setenv("TMPDIR", saved_tmpdir.c_str(), 1);
		} else {
			unsetenv("TMPDIR");
		}
		std::filesystem::remove_all(temp);
	}

	Callable drop_recorder(bool p_wants_two = false) {
		RecordingCallable *custom = memnew(RecordingCallable);
		custom->wants_two = p_wants_two;
		custom->function = [this](const Variant &p_files) {
			const PackedStringArray files = p_files;
			std::vector<std::string> list;
			for (int i = 0; i < files.size(); i++) {
				list.push_back(utf8(files[i]));
				std::ifstream in(list.back(), std::ios::binary);
				std::stringstream contents;
				contents << in.rdbuf();
				seen_contents[utf8(files[i].get_file())] = contents.str();
			}
			calls.push_back(list);
		};
		return Callable(custom);
	}

	HRESULT drop(DataObject &p_data, DWORD &r_effect) { return target->Drop(&p_data, 0, { 0, 0 }, &r_effect); }

	// The entries of the temporary directory, recursively.
	size_t temp_entries() const {
		size_t n = 0;
		for (const auto &e : std::filesystem::recursive_directory_iterator(temp / "tmp")) {
			(void)e;
			n++;
		}
		return n;
	}
};

TEST_F(DropTargetTest, ShellFilesReachTheCallbackOnceInTheirOrder) {
	DataObject data;
	data.offers_shell_files = true;
	data.shell_files = { u"C:\\one.txt", u"/home/u/two \u00e9.png", u"/x/three" };
	DWORD effect = 99;
	EXPECT_EQ(target->DragEnter(&data, 0, { 1, 2 }, &effect), S_OK);
	EXPECT_EQ(effect, DROPEFFECT_COPY);
	EXPECT_EQ(target->DragOver(0, { 3, 4 }, &effect), S_OK);
	EXPECT_EQ(effect, DROPEFFECT_COPY);
	EXPECT_EQ(drop(data, effect), S_OK);
	EXPECT_EQ(effect, DROPEFFECT_COPY);
	ASSERT_EQ(calls.size(), 1u);
	EXPECT_EQ(calls[0], (std::vector<std::string>{ "C:\\one.txt", "/home/u/two \xc3\xa9.png", "/x/three" }));
}

TEST_F(DropTargetTest, NothingOfferedOrNoCallbackMeansNoDrop) {
	DataObject nothing;
	DWORD effect = 99;
	EXPECT_EQ(target->DragEnter(&nothing, 0, { 0, 0 }, &effect), S_OK);
	EXPECT_EQ(effect, DROPEFFECT_NONE);
	EXPECT_EQ(drop(nothing, effect), E_UNEXPECTED);
	EXPECT_EQ(effect, DROPEFFECT_NONE);

	DataObject files;
	files.offers_shell_files = true;
	files.shell_files = { u"/a" };
	window.drop_files_callback = Callable();
	EXPECT_EQ(target->DragEnter(&files, 0, { 0, 0 }, &effect), S_OK);
	EXPECT_EQ(effect, DROPEFFECT_NONE);
	EXPECT_EQ(drop(files, effect), S_OK);
	EXPECT_EQ(effect, DROPEFFECT_NONE);
	EXPECT_TRUE(calls.empty());

	// An empty virtual list calls nothing and succeeds.
	window.drop_files_callback = drop_recorder();
	DataObject empty;
	empty.offers_virtual_files = true;
	EXPECT_EQ(drop(empty, effect), S_OK);
	EXPECT_EQ(effect, DROPEFFECT_NONE);
	EXPECT_TRUE(calls.empty());
}

TEST_F(DropTargetTest, VirtualFilesAreWrittenToOneTemporaryFolderAndErasedAfter) {
	DataObject data;
	data.offers_virtual_files = true;
	data.items = { { u"a.txt", "alpha", false }, { u"d", "", true }, { u"b.txt", std::string(10000, 'b'), false }, { u"sub\\c.txt", "gamma", false } };
	DWORD effect = 0;
	EXPECT_EQ(target->DragEnter(&data, 0, { 0, 0 }, &effect), S_OK);
	EXPECT_EQ(effect, DROPEFFECT_COPY);
	EXPECT_EQ(drop(data, effect), S_OK);
	EXPECT_EQ(effect, DROPEFFECT_COPY);
	ASSERT_EQ(calls.size(), 1u);
	const std::vector<std::string> &paths = calls[0];
	ASSERT_EQ(paths.size(), 4u);
	// Files first, then folders, only the top level; all in one new folder.
	const std::string folder = std::filesystem::path(paths[0]).parent_path().string();
	EXPECT_EQ(std::filesystem::path(folder).parent_path(), temp / "tmp");
	EXPECT_EQ(std::filesystem::path(folder).filename().string().rfind("orvex_tmp_", 0), 0u);
	std::vector<std::string> names;
	for (const std::string &p : paths) {
		EXPECT_EQ(std::filesystem::path(p).parent_path().string(), folder);
		names.push_back(std::filesystem::path(p).filename().string());
	}
	std::sort(names.begin(), names.begin() + 2);
	std::sort(names.begin() + 2, names.end());
	EXPECT_EQ(names, (std::vector<std::string>{ "a.txt", "b.txt", "d", "sub" }));
	EXPECT_EQ(seen_contents["a.txt"], "alpha");
	EXPECT_EQ(seen_contents["b.txt"], std::string(10000, 'b'));
	// Emptied after the callback; the folder itself stays.
	EXPECT_TRUE(std::filesystem::is_empty(folder));
}

TEST_F(DropTargetTest, VirtualNamesThatLeaveTheFolderAreRefused) {
	for (const char16_t *name : { u"..\\escape.txt", u"sub\\..\\..\\escape.txt", u"/abs.txt", u"\\abs.txt", u"C:\\abs.txt", u"" }) {
		DataObject data;
		data.offers_virtual_files = true;
		data.items = { { u"fine.txt", "ok", false }, { name, "evil", false } };
		// Each drop's folder name comes from the clock.
		TestOS::get()->advance_ticks(1);
		ErrorCapture capture;
		DWORD effect = 99;
		EXPECT_EQ(drop(data, effect), E_UNEXPECTED);
		EXPECT_EQ(effect, DROPEFFECT_NONE);
		EXPECT_TRUE(capture.contains("unsafe name"));
	}
	EXPECT_TRUE(calls.empty());
	EXPECT_FALSE(std::filesystem::exists(temp / "escape.txt"));
	EXPECT_FALSE(std::filesystem::exists(temp / "tmp" / "escape.txt"));
	EXPECT_FALSE(std::filesystem::exists("/abs.txt"));
	// What was written before the refusal is gone again.
	for (const auto &e : std::filesystem::directory_iterator(temp / "tmp")) {
		EXPECT_TRUE(std::filesystem::is_empty(e.path())) << e.path();
	}
	EXPECT_EQ(DropTargetWindows::safe_relative_name("a\\b/c.txt"), "a/b/c.txt");
}

TEST_F(DropTargetTest, BrokenVirtualDataFailsWithoutACall) {
	DataObject failing;
	failing.offers_virtual_files = true;
	failing.items = { { u"a.txt", "alpha", false }, { u"b.txt", "beta", false } };
	failing.failing_stream = 1;
	DWORD effect = 99;
	EXPECT_EQ(drop(failing, effect), E_UNEXPECTED);
	TestOS::get()->advance_ticks(1);

	// A count beyond the descriptors the block holds is not read past.
	DataObject overstated;
	overstated.offers_virtual_files = true;
	overstated.items = { { u"a.txt", "alpha", false } };
	overstated.overstated_count = true;
	EXPECT_EQ(drop(overstated, effect), E_UNEXPECTED);
	EXPECT_EQ(effect, DROPEFFECT_NONE);
	EXPECT_TRUE(calls.empty());
	for (const auto &e : std::filesystem::directory_iterator(temp / "tmp")) {
		EXPECT_TRUE(std::filesystem::is_empty(e.path())) << e.path();
	}
}

TEST_F(DropTargetTest, AFailingCallbackIsReportedAndTheFilesStillGo) {
	window.drop_files_callback = drop_recorder(true);
	DataObject data;
	data.offers_virtual_files = true;
	data.items = { { u"a.txt", "alpha", false } };
	ErrorCapture capture;
	DWORD effect = 99;
	EXPECT_EQ(drop(data, effect), E_UNEXPECTED);
	EXPECT_EQ(effect, DROPEFFECT_NONE);
	EXPECT_TRUE(capture.contains("Failed to execute drop files callback: "));
	for (const auto &e : std::filesystem::directory_iterator(temp / "tmp")) {
		EXPECT_TRUE(std::filesystem::is_empty(e.path())) << e.path();
	}
}

TEST_F(DropTargetTest, CountsReferencesAndAnswersForItsInterfaces) {
	void *object = nullptr;
	EXPECT_EQ(target->QueryInterface(IID_IDropTarget, &object), S_OK);
	EXPECT_EQ(object, static_cast<IDropTarget *>(target));
	EXPECT_EQ(target->QueryInterface(IID_IUnknown, &object), S_OK);
	const GUID other = { 1, 2, 3, { 4, 5, 6, 7, 8, 9, 10, 11 } };
	EXPECT_EQ(target->QueryInterface(other, &object), E_NOINTERFACE);
	EXPECT_EQ(object, nullptr);
	EXPECT_EQ(target->Release(), 2u);
	EXPECT_EQ(target->Release(), 1u);
	EXPECT_EQ(target->DragLeave(), S_OK);
}

} // namespace
