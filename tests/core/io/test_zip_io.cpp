#include "core/io/zip_io.h"
#include "tests/support/io_test_dir.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <string>
#include <zip.h>

namespace {

std::string s(const String &p_s) {
	return p_s.utf8().get_data();
}

void write_archive(const String &p_path, const std::vector<std::string> &p_names) {
	Ref<FileAccess> fa;
	zlib_filefunc_def io = zipio_make_file_funcs(&fa);
	zipFile zip = zipOpen2(p_path.utf8().get_data(), APPEND_STATUS_CREATE, nullptr, &io);
	ASSERT_NE(zip, nullptr);
	for (const std::string &name : p_names) {
		ASSERT_EQ(zipOpenNewFileInZip(zip, name.c_str(), nullptr, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, Z_DEFAULT_COMPRESSION), ZIP_OK);
		const std::string body = "body of " + name.substr(0, 10);
		ASSERT_EQ(zipWriteInFileInZip(zip, body.data(), unsigned(body.size())), ZIP_OK);
		ASSERT_EQ(zipCloseFileInZip(zip), ZIP_OK);
	}
	ASSERT_EQ(zipClose(zip, nullptr), ZIP_OK);
	EXPECT_TRUE(fa.is_null());
}

} // namespace

TEST(ZipIO, ArchivesRoundTripThroughFileAccess) {
	IoTestDir dir;
	const std::string long_name(20000, 'n');
	write_archive(dir.path("a.zip"), { "Dir/File.TXT", "other.bin", long_name });

	Ref<FileAccess> fa;
	zlib_filefunc_def io = zipio_make_file_funcs(&fa);
	unzFile unz = unzOpen2(dir.path("a.zip").utf8().get_data(), &io);
	ASSERT_NE(unz, nullptr);

	EXPECT_EQ(zipio_locate_entry(unz, "dir/file.txt", true), UNZ_END_OF_LIST_OF_FILE);
	ASSERT_EQ(zipio_locate_entry(unz, "dir/file.txt", false), UNZ_OK);
	unz_file_info64 info;
	String name;
	ASSERT_EQ(zipio_current_entry_info(unz, info, name), UNZ_OK);
	EXPECT_EQ(s(name), "Dir/File.TXT");
	ASSERT_EQ(unzOpenCurrentFile(unz), UNZ_OK);
	char buf[64] = {};
	EXPECT_EQ(unzReadCurrentFile(unz, buf, sizeof(buf)), int(strlen("body of Dir/File.T")));
	unzCloseCurrentFile(unz);

	// Names beyond the stack buffer come back whole.
	ASSERT_EQ(zipio_locate_entry(unz, String(long_name.c_str()), true), UNZ_OK);
	ASSERT_EQ(zipio_current_entry_info(unz, info, name), UNZ_OK);
	EXPECT_EQ(name.length(), 20000);
	unzClose(unz);
	EXPECT_TRUE(fa.is_null());
}

TEST(ZipIO, CallbacksOnMissingAndClosedFiles) {
	IoTestDir dir;
	Ref<FileAccess> fa;
	EXPECT_EQ(zipio_open(&fa, dir.path("missing.zip").utf8().get_data(), ZLIB_FILEFUNC_MODE_READ), nullptr);
	EXPECT_TRUE(fa.is_null());

	dir.write("data.bin", "0123456789");
	ASSERT_NE(zipio_open(&fa, dir.path("data.bin").utf8().get_data(), ZLIB_FILEFUNC_MODE_READ), nullptr);
	EXPECT_EQ(zipio_seek(&fa, &fa, 0, ZLIB_FILEFUNC_SEEK_END), 0);
	EXPECT_EQ(zipio_tell(&fa, &fa), 10);
	EXPECT_EQ(zipio_seek(&fa, &fa, 2, ZLIB_FILEFUNC_SEEK_SET), 0);
	EXPECT_EQ(zipio_seek(&fa, &fa, 3, ZLIB_FILEFUNC_SEEK_CUR), 0);
	EXPECT_EQ(zipio_tell(&fa, &fa), 5);
	// A read-only file refuses writes, and the count says so.
	EXPECT_EQ(zipio_write(&fa, &fa, "xy", 2), 0u);
	EXPECT_EQ(zipio_close(&fa, &fa), 0);

	ErrorCapture errors;
	EXPECT_EQ(zipio_tell(&fa, &fa), 0);
	EXPECT_TRUE(errors.contains("fa->is_null()"));
	EXPECT_EQ(zipio_testerror(nullptr, nullptr), 1);

	// Create-and-write truncates.
	ASSERT_NE(zipio_open(&fa, dir.path("data.bin").utf8().get_data(), ZLIB_FILEFUNC_MODE_CREATE | ZLIB_FILEFUNC_MODE_WRITE), nullptr);
	EXPECT_EQ(zipio_write(&fa, &fa, "xy", 2), 2u);
	zipio_close(&fa, &fa);
	EXPECT_EQ(dir.read("data.bin").size(), 2u);

	uint8_t *block = static_cast<uint8_t *>(zipio_mem_alloc(nullptr, 16, 4));
	for (int i = 0; i < 64; i++) {
		EXPECT_EQ(block[i], 0);
	}
	zipio_mem_free(nullptr, block);
}
