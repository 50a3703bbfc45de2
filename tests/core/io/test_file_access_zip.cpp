#include "core/io/file_access_zip.h"

#include "tests/support/io_test_dir.h"
#include "tests/support/pack_test_writer.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>
#include <zip.h>

namespace {

struct ZipEntry {
	std::string name;
	std::vector<uint8_t> data;
	bool deflate = true;
};

void write_zip(const std::string &p_path, const std::vector<ZipEntry> &p_entries) {
	zipFile zf = zipOpen64(p_path.c_str(), APPEND_STATUS_CREATE);
	ASSERT_NE(zf, nullptr);
	for (const ZipEntry &e : p_entries) {
		zip_fileinfo info = {};
		ASSERT_EQ(zipOpenNewFileInZip64(zf, e.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, e.deflate ? Z_DEFLATED : 0, e.deflate ? Z_DEFAULT_COMPRESSION : 0, 0), ZIP_OK);
		ASSERT_EQ(zipWriteInFileInZip(zf, e.data.data(), unsigned(e.data.size())), ZIP_OK);
		ASSERT_EQ(zipCloseFileInZip(zf), ZIP_OK);
	}
	ASSERT_EQ(zipClose(zf, nullptr), ZIP_OK);
}

class ZipPackTest : public testing::Test {
protected:
	IoTestDir dir;
	PackedData *packs = nullptr;
	std::vector<uint8_t> big;

	void SetUp() override {
		packs = memnew(PackedData);
		packs->register_source(ZipArchive::get_singleton());
		big.resize(100000);
		for (size_t i = 0; i < big.size(); i++) {
			big[i] = uint8_t((i * 13) ^ (i >> 8));
		}
	}
	void TearDown() override { memdelete(packs); }

	void write_sample(const std::string &p_name) {
		std::string long_name = "dir/" + std::string(300, 'n') + ".txt";
		write_zip(dir.host(p_name), {
											{ "a.txt", bytes("zipped text"), true },
											{ "sub/stored.bin", big, false },
											{ "sub/deflated.bin", big, true },
											{ long_name, bytes("long"), true },
									});
	}
};

TEST_F(ZipPackTest, ArchiveMountsAndEveryEntryReadsBack) {
	write_sample("data.PCZ");
	ASSERT_EQ(packs->mount_pack(dir.path("data.PCZ")), OK);
	EXPECT_EQ(read_all(FileAccess::open("res://a.txt", FileAccess::READ)), bytes("zipped text"));
	EXPECT_EQ(read_all(FileAccess::open("res://sub/stored.bin", FileAccess::READ)), big);
	EXPECT_EQ(read_all(FileAccess::open("res://sub/deflated.bin", FileAccess::READ)), big);
	// Names beyond 256 bytes are kept whole.
	EXPECT_EQ(read_all(FileAccess::open(String(("res://dir/" + std::string(300, 'n') + ".txt").c_str()), FileAccess::READ)), bytes("long"));
	// Every spelling the registry accepts finds the entry.
	EXPECT_EQ(read_all(FileAccess::open("a.txt", FileAccess::READ)), bytes("zipped text"));
	EXPECT_EQ(read_all(FileAccess::open("res://sub/../a.txt", FileAccess::READ)), bytes("zipped text"));
}

TEST_F(ZipPackTest, OnlyZipExtensionsAreTaken) {
	write_sample("data.zip7");
	ErrorCapture errors;
	EXPECT_EQ(packs->mount_pack(dir.path("data.zip7")), ERR_FILE_UNRECOGNIZED);
	EXPECT_EQ(errors.count_reports(), 0u);
	write_sample("data.zip");
	EXPECT_FALSE(ZipArchive::get_singleton()->try_open_pack(dir.path("data.zip"), true, 4));
	EXPECT_TRUE(errors.contains("loading files with a non-zero offset isn't supported with ZIP archives"));
	dir.write("broken.zip", "not a zip at all");
	EXPECT_EQ(packs->mount_pack(dir.path("broken.zip")), ERR_FILE_UNRECOGNIZED);
}

TEST_F(ZipPackTest, SeeksWithinCompressedAndStoredEntries) {
	write_sample("data.zip");
	ASSERT_EQ(packs->mount_pack(dir.path("data.zip")), OK);
	for (const char *path : { "res://sub/deflated.bin", "res://sub/stored.bin" }) {
		Ref<FileAccess> f = FileAccess::open(path, FileAccess::READ);
		ASSERT_TRUE(f.is_valid()) << path;
		EXPECT_EQ(f->get_length(), big.size());
		std::vector<uint8_t> all = read_all(f);
		EXPECT_EQ(all, big);
		uint8_t b;
		EXPECT_EQ(f->get_buffer(&b, 1), 0u);
		EXPECT_TRUE(f->eof_reached());
		EXPECT_EQ(f->get_error(), ERR_FILE_EOF);

		f->seek(0);
		EXPECT_FALSE(f->eof_reached());
		EXPECT_EQ(f->get_8(), big[0]);
		f->seek(70000);
		EXPECT_EQ(f->get_position(), 70000u);
		EXPECT_EQ(f->get_8(), big[70000]);
		f->seek(123);
		EXPECT_EQ(f->get_8(), big[123]);
		f->seek_end(-1);
		EXPECT_EQ(f->get_8(), big.back());

		ErrorCapture errors;
		EXPECT_FALSE(f->store_8(1));
		EXPECT_EQ(errors.count_reports(), 1u);
	}
}

TEST_F(ZipPackTest, ZipDoesNotOverrideAnEarlierPackWithoutReplace) {
	PackTestWriter w;
	w.add("a.txt", bytes("from the pack"));
	dir.write("game.pck", w.build());
	write_sample("data.zip");
	ASSERT_EQ(packs->mount_pack(dir.path("game.pck")), OK);
	ASSERT_EQ(packs->mount_pack(dir.path("data.zip"), false), OK);
	EXPECT_EQ(read_all(FileAccess::open("res://a.txt", FileAccess::READ)), bytes("from the pack"));
	EXPECT_TRUE(ZipArchive::get_singleton()->file_exists("res://a.txt"));
}

TEST_F(ZipPackTest, VanishedArchiveGivesNullAndAnError) {
	write_sample("data.zip");
	ASSERT_EQ(packs->mount_pack(dir.path("data.zip")), OK);
	std::remove(dir.host("data.zip").c_str());
	ErrorCapture errors;
	Error err = OK;
	EXPECT_TRUE(FileAccess::open("res://a.txt", FileAccess::READ, &err).is_null());
	EXPECT_NE(err, OK);
	EXPECT_GE(errors.count_reports(), 1u);
}

TEST(PackedSourceDirectory, TakesOnlyTheResourceRoot) {
	PackedSourceDirectory src;
	ErrorCapture errors;
	EXPECT_FALSE(src.try_open_pack("/tmp", true, 0));
	EXPECT_EQ(errors.count_reports(), 0u);
	EXPECT_FALSE(src.try_open_pack("res://", true, 8));
	EXPECT_TRUE(errors.contains("loading files with a non-zero offset isn't supported with directories"));
}

} // namespace
