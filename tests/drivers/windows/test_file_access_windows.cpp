#include "drivers/windows/dir_access_windows.h"
#include "drivers/windows/file_access_windows.h"
#include "tests/support/io_test_dir.h"
#include "tests/support/test_os.h"

#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/resource.h>

namespace fs = std::filesystem;

namespace {

std::string str(const String &p_s) {
	return p_s.utf8().get_data();
}

Ref<FileAccessWindows> open_file(const String &p_path, int p_mode, Error *r_err = nullptr) {
	Ref<FileAccessWindows> f;
	f.instantiate();
	const Error err = f->open_internal(p_path, p_mode);
	if (r_err) {
		*r_err = err;
	}
	return f;
}

std::vector<std::string> temp_files(const fs::path &p_dir) {
	std::vector<std::string> names;
	for (const auto &e : fs::directory_iterator(p_dir)) {
		if (e.path().extension() == ".tmp") {
			names.push_back(e.path().filename().string());
		}
	}
	return names;
}

class FileAccessWindowsTest : public ::testing::Test {
protected:
	IoTestDir dir;
	void TearDown() override { FileAccess::set_backup_save(false); }
};

} // namespace

TEST_F(FileAccessWindowsTest, WritesAndReadsBack) {
	Ref<FileAccess> f = FileAccess::open(dir.path("plain.bin"), FileAccess::WRITE);
	ASSERT_TRUE(f.is_valid());
	EXPECT_EQ(f->get_class(), "FileAccessWindows");
	f->store_32(0x01020304);
	f->store_string("end");
	f->close();
	f = FileAccess::open(dir.path("plain.bin"), FileAccess::READ);
	ASSERT_TRUE(f.is_valid());
	EXPECT_EQ(f->get_length(), 7u);
	EXPECT_EQ(f->get_32(), 0x01020304u);
	EXPECT_EQ(str(f->get_path_absolute()), dir.host("plain.bin"));
}

TEST_F(FileAccessWindowsTest, ReservedDeviceNames) {
	const struct {
		const char *path;
		bool reserved;
	} cases[] = {
		{ "CON", true }, { "/x/con", true }, { "Nul.txt", true }, { "com1.tar.gz", true },
		{ "C:/tmp/LPT9.log", true }, { "aux", true }, { "com0", true },
		{ "connect.txt", false }, { "/con/file.txt", false }, { "console.txt", false }, { "com10", false }, { "lpt", false },
	};
	for (const auto &c : cases) {
		EXPECT_EQ(FileAccessWindows::is_reserved_path(c.path), c.reserved) << c.path;
	}
	// Reading is refused silently, writing with the warning.
	{
		ErrorCapture errors;
		Error err;
		open_file(dir.path("aux.txt"), FileAccess::READ, &err);
		EXPECT_EQ(err, ERR_INVALID_PARAMETER);
		EXPECT_EQ(errors.count_reports(), 0u);
	}
	{
		ErrorCapture errors;
		Error err;
		open_file(dir.path("CON"), FileAccess::WRITE, &err);
		EXPECT_EQ(err, ERR_INVALID_PARAMETER);
		EXPECT_TRUE(errors.contains("is a reserved Windows system pipe, so it can't be used for creating files."));
		EXPECT_FALSE(fs::exists(dir.root / "CON"));
	}
	Error err;
	open_file(dir.path("console.txt"), FileAccess::WRITE, &err);
	EXPECT_EQ(err, OK);
	Ref<FileAccessWindows> f;
	f.instantiate();
	EXPECT_FALSE(f->file_exists(dir.path("nul")));
}

TEST_F(FileAccessWindowsTest, DirectoriesAndBadModesDoNotOpen) {
	fs::create_directories(dir.root / "sub");
	Error err;
	open_file(dir.path("sub"), FileAccess::READ, &err);
	EXPECT_EQ(err, ERR_FILE_CANT_OPEN);
	open_file(dir.path("missing"), FileAccess::READ, &err);
	EXPECT_EQ(err, ERR_FILE_NOT_FOUND);
	// A bad mode closes what was open first.
	Ref<FileAccessWindows> f = open_file(dir.path("a"), FileAccess::WRITE, &err);
	ASSERT_EQ(err, OK);
	EXPECT_EQ(f->open_internal(dir.path("a"), 5), ERR_INVALID_PARAMETER);
	EXPECT_FALSE(f->is_open());
}

TEST_F(FileAccessWindowsTest, ResolvedPathsAreNativeAndLong) {
	Ref<FileAccessWindows> f;
	f.instantiate();
	EXPECT_EQ(str(f->resolve_path("/a/b/../c")), "\\\\?\\\\a\\c");
	EXPECT_EQ(str(f->resolve_path("//server/share/x")), "\\\\server\\share\\x");
	const String relative = f->resolve_path("rel/x");
	EXPECT_TRUE(relative.begins_with("\\\\?\\"));
	EXPECT_TRUE(relative.ends_with("\\rel\\x"));
}

TEST_F(FileAccessWindowsTest, UpdateStreamsSwitchDirection) {
	Ref<FileAccessWindows> f = open_file(dir.path("rw"), FileAccess::WRITE_READ);
	ASSERT_TRUE(f->is_open());
	const uint8_t data[3] = { 1, 2, 3 };
	EXPECT_TRUE(f->store_buffer(data, 3));
	f->seek(0);
	uint8_t back[3] = {};
	EXPECT_EQ(f->get_buffer(back, 3), 3u);
	EXPECT_EQ(memcmp(back, data, 3), 0);
	// A write after the read lands at the position.
	f->seek(1);
	EXPECT_EQ(f->get_8(), 2);
	EXPECT_TRUE(f->store_buffer(data, 1));
	f->close();
	EXPECT_EQ(dir.read("rw"), (std::vector<uint8_t>{ 1, 2, 1 }));
}

TEST_F(FileAccessWindowsTest, EndOfFileIsReportedAndSurvivesLengthQueries) {
	dir.write("short", "ab");
	Ref<FileAccessWindows> f = open_file(dir.path("short"), FileAccess::READ);
	uint8_t buf[8];
	EXPECT_EQ(f->get_buffer(buf, 8), 2u);
	EXPECT_EQ(f->get_error(), ERR_FILE_EOF);
	EXPECT_TRUE(f->eof_reached());
	// Asking the length does not clear what a reader is about to test.
	EXPECT_EQ(f->get_length(), 2u);
	EXPECT_TRUE(f->eof_reached());
	f->seek(0);
	EXPECT_FALSE(f->eof_reached());
	EXPECT_EQ(f->get_buffer(buf, 1), 1u);
	EXPECT_EQ(f->get_error(), OK);
}

TEST_F(FileAccessWindowsTest, BadCallsAreReported) {
	dir.write("x", "abc");
	Ref<FileAccessWindows> f = open_file(dir.path("x"), FileAccess::READ);
	EXPECT_EQ(f->get_buffer(nullptr, 0), 0u);
	ErrorCapture errors;
	// Never the all-ones count a caller would take as a huge read.
	EXPECT_EQ(f->get_buffer(nullptr, 5), 0u);
	EXPECT_FALSE(f->store_buffer(nullptr, 5));
	EXPECT_EQ(errors.count_reports(), 2u);
	Ref<FileAccessWindows> closed;
	closed.instantiate();
	EXPECT_EQ(closed->get_position(), 0u);
	EXPECT_EQ(closed->resize(1), FAILED);
	EXPECT_TRUE(errors.contains("File must be opened before use."));
}

TEST_F(FileAccessWindowsTest, SafeSaveWritesBesideAndSwapsOnClose) {
	dir.write("save.dat", "old");
	FileAccess::set_backup_save(true);
	Ref<FileAccess> f = FileAccess::open(dir.path("save.dat"), FileAccess::WRITE);
	ASSERT_TRUE(f.is_valid());
	f->store_string("new content");
	f->flush();
	// While open the old file is whole and the new one sits beside it.
	EXPECT_EQ(dir.read("save.dat"), bytes("old"));
	const std::vector<std::string> temps = temp_files(dir.root);
	ASSERT_EQ(temps.size(), 1u);
	EXPECT_EQ(temps[0].rfind("save.dat", 0), 0u);
	f->close();
	EXPECT_EQ(dir.read("save.dat"), bytes("new content"));
	EXPECT_TRUE(temp_files(dir.root).empty());

	// A target that did not exist is the temporary file renamed.
	f = FileAccess::open(dir.path("fresh.dat"), FileAccess::WRITE);
	ASSERT_TRUE(f.is_valid());
	f->store_8(9);
	f.unref();
	EXPECT_EQ(dir.read("fresh.dat"), std::vector<uint8_t>{ 9 });
	EXPECT_TRUE(temp_files(dir.root).empty());

	// A second open on the same object completes the first save.
	Ref<FileAccessWindows> g = open_file(dir.path("one"), FileAccess::WRITE);
	g->store_8(1);
	EXPECT_EQ(g->open_internal(dir.path("two"), FileAccess::WRITE), OK);
	EXPECT_EQ(dir.read("one"), std::vector<uint8_t>{ 1 });
	g->close();
	EXPECT_TRUE(temp_files(dir.root).empty());
}

TEST_F(FileAccessWindowsTest, FailedSafeSaveKeepsTheOldFile) {
	dir.write("keep.dat", "precious");
	FileAccess::set_backup_save(true);
	// Writes past 16 bytes fail (the size limit of this process, as a full
	// disk would).
	struct rlimit saved;
	getrlimit(RLIMIT_FSIZE, &saved);
	struct rlimit small = saved;
	small.rlim_cur = 16;
	void (*previous)(int) = signal(SIGXFSZ, SIG_IGN);
	ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
	{
		ErrorCapture errors;
		Ref<FileAccess> f = FileAccess::open(dir.path("keep.dat"), FileAccess::WRITE);
		ASSERT_TRUE(f.is_valid());
		std::vector<uint8_t> big(100000, 'x');
		f->store_buffer(big.data(), big.size());
		f->close();
		EXPECT_TRUE(errors.contains("Safe save of"));
	}
	setrlimit(RLIMIT_FSIZE, &saved);
	signal(SIGXFSZ, previous);
	EXPECT_EQ(dir.read("keep.dat"), bytes("precious"));
	EXPECT_TRUE(temp_files(dir.root).empty());
}

TEST_F(FileAccessWindowsTest, WithoutSafeSaveWritesInPlace) {
	dir.write("inplace", "old");
	Ref<FileAccess> f = FileAccess::open(dir.path("inplace"), FileAccess::WRITE);
	f->store_string("x");
	f->flush();
	EXPECT_EQ(dir.read("inplace"), bytes("x"));
	EXPECT_TRUE(temp_files(dir.root).empty());
}

TEST_F(FileAccessWindowsTest, MetadataByPath) {
	dir.write("meta", "12345");
	fs::create_directories(dir.root / "d");
	EXPECT_EQ(FileAccess::get_size(dir.path("meta")), 5);
	EXPECT_GT(FileAccess::get_modified_time(dir.path("meta")), 0u);
	EXPECT_GT(FileAccess::get_access_time(dir.path("meta")), 0u);
	EXPECT_GT(FileAccess::get_modified_time(dir.path("d")), 0u);
	{
		ErrorCapture errors;
		EXPECT_EQ(FileAccess::get_size(dir.path("d")), -1);
		EXPECT_TRUE(errors.contains("Failed to get size for: "));
	}
	EXPECT_EQ(FileAccess::get_modified_time(dir.path("missing")), 0u);
	EXPECT_EQ(FileAccess::get_unix_permissions(dir.path("meta")), 0u);

	EXPECT_FALSE(FileAccess::get_hidden_attribute(dir.path("meta")));
	EXPECT_EQ(FileAccess::set_hidden_attribute(dir.path("meta"), true), OK);
	EXPECT_TRUE(FileAccess::get_hidden_attribute(dir.path("meta")));
	EXPECT_EQ(FileAccess::set_hidden_attribute(dir.path("meta"), false), OK);
	EXPECT_FALSE(FileAccess::get_hidden_attribute(dir.path("meta")));
	EXPECT_EQ(FileAccess::set_read_only_attribute(dir.path("meta"), true), OK);
	EXPECT_TRUE(FileAccess::get_read_only_attribute(dir.path("meta")));
	EXPECT_EQ(FileAccess::set_read_only_attribute(dir.path("meta"), false), OK);
	ErrorCapture errors;
	EXPECT_FALSE(FileAccess::get_hidden_attribute(dir.path("missing")));
	EXPECT_TRUE(errors.contains("Failed to get attributes for: "));
}

TEST_F(FileAccessWindowsTest, ExtendedAttributesAreStreams) {
	dir.write("f", "main");
	const String p = dir.path("f");
	EXPECT_EQ(FileAccess::set_extended_attribute(p, "tag", PackedByteArray()), OK);
	PackedByteArray data;
	// More than one read block, within what the host keeps per file.
	for (int i = 0; i < 3000; i++) {
		data.push_back(uint8_t(i));
	}
	EXPECT_EQ(FileAccess::set_extended_attribute(p, "big", data), OK);
	EXPECT_EQ(FileAccess::get_extended_attribute(p, "big"), data);
	EXPECT_TRUE(FileAccess::get_extended_attribute(p, "tag").is_empty());
	PackedStringArray names = FileAccess::get_extended_attributes_list(p);
	names.sort();
	ASSERT_EQ(names.size(), 2);
	EXPECT_EQ(str(names[0]), "big");
	EXPECT_EQ(str(names[1]), "tag");
	EXPECT_EQ(FileAccess::remove_extended_attribute(p, "tag"), OK);
	EXPECT_EQ(FileAccess::remove_extended_attribute(p, "tag"), FAILED);
	// The main content is untouched by its streams.
	EXPECT_EQ(dir.read("f"), bytes("main"));

	// A name is one stream name: no separators that would reach another file.
	ErrorCapture errors;
	EXPECT_EQ(FileAccess::set_extended_attribute(p, "../x", data), FAILED);
	EXPECT_EQ(FileAccess::set_extended_attribute(p, "a:b", data), FAILED);
	EXPECT_EQ(FileAccess::set_extended_attribute(p, "", data), FAILED);
	EXPECT_EQ(errors.count_reports(), 3u);
}
