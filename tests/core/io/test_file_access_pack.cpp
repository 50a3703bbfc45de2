#include "core/io/file_access_pack.h"

#include "core/io/pck_packer.h"

#include "core/crypto/crypto_core.h"
#include "drivers/windows/dir_access_windows.h"
#include "drivers/windows/file_access_windows.h"
#include "tests/support/io_test_dir.h"
#include "tests/support/pack_test_writer.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

std::string str(const String &p_text) {
	return std::string(p_text.utf8().get_data());
}

class PackTest : public testing::Test {
protected:
	IoTestDir dir;
	PackedData *packs = nullptr;
	std::vector<uint8_t> big;

	void SetUp() override {
		packs = memnew(PackedData);
		big.resize(200000);
		for (size_t i = 0; i < big.size(); i++) {
			big[i] = uint8_t(i * 7 + (i >> 9));
		}
	}
	void TearDown() override {
		memdelete(packs);
		TestOS::get()->embedded_pack_offset = 0;
	}

	PackTestWriter sample() const {
		PackTestWriter w;
		w.add("a.txt", bytes("hello pack"));
		w.add("sub/b.bin", big);
		w.add("sub/deeper/c.txt", bytes("third"));
		w.add("empty", {});
		return w;
	}

	void expect_sample_mounted() {
		for (const char *path : { "res://a.txt", "a.txt", "res://sub/./deeper/../b.bin", "res://sub/deeper/c.txt", "res://empty" }) {
			Error err = FAILED;
			Ref<FileAccess> f = FileAccess::open(path, FileAccess::READ, &err);
			ASSERT_TRUE(f.is_valid()) << path;
			EXPECT_EQ(err, OK);
		}
		EXPECT_EQ(read_all(FileAccess::open("res://a.txt", FileAccess::READ)), bytes("hello pack"));
		EXPECT_EQ(read_all(FileAccess::open("res://sub/b.bin", FileAccess::READ)), big);
		EXPECT_EQ(read_all(FileAccess::open("res://sub/deeper/c.txt", FileAccess::READ)), bytes("third"));
		EXPECT_EQ(FileAccess::open("res://empty", FileAccess::READ)->get_length(), 0u);
	}
};

TEST_F(PackTest, PackFileMountsAndEveryByteReadsBack) {
	dir.write("game.pck", sample().build());
	ASSERT_EQ(packs->mount_pack(dir.path("game.pck")), OK);
	expect_sample_mounted();
	EXPECT_TRUE(FileAccess::exists("res://sub/deeper/c.txt"));
	EXPECT_FALSE(FileAccess::exists("res://nothing"));
	EXPECT_EQ(FileAccess::get_size("sub/b.bin"), int64_t(big.size()));
	EXPECT_EQ(FileAccess::get_size("res://sub"), -1);
	EXPECT_EQ(FileAccess::get_modified_time("res://a.txt"), 0u);
	EXPECT_EQ(FileAccess::set_hidden_attribute("res://a.txt", true), ERR_UNAVAILABLE);
	EXPECT_EQ(str(FileAccess::get_md5("res://a.txt")), str(String("hello pack").md5_text()));
}

TEST_F(PackTest, PackAppendedWithTrailerToAnotherFileMounts) {
	std::vector<uint8_t> exe = bytes(std::string(5000, 'E'));
	const std::vector<uint8_t> pack = sample().build();
	exe.insert(exe.end(), pack.begin(), pack.end());
	PackTestWriter::append_trailer(exe, pack.size());
	dir.write("game.x86_64", exe);
	ASSERT_EQ(packs->mount_pack(dir.path("game.x86_64")), OK);
	expect_sample_mounted();
}

TEST_F(PackTest, PackInTheExecutableSectionIsFoundNearItsOffset) {
	std::vector<uint8_t> exe = bytes(std::string(1000, 'E'));
	const std::vector<uint8_t> pack = sample().build();
	exe.insert(exe.end(), { 0, 0, 0 }); // the pack begins 3 bytes into the section
	exe.insert(exe.end(), pack.begin(), pack.end());
	exe.insert(exe.end(), 64, 'T');
	dir.write("game.x86_64", exe);
	TestOS::get()->embedded_pack_offset = 1000;
	ASSERT_EQ(packs->mount_pack(dir.path("game.x86_64")), OK);
	expect_sample_mounted();
}

TEST_F(PackTest, FileWithoutAPackIsNotRecognisedSilently) {
	dir.write("plain.bin", std::string(100, 'x'));
	ErrorCapture errors;
	EXPECT_EQ(packs->mount_pack(dir.path("plain.bin")), ERR_FILE_UNRECOGNIZED);
	EXPECT_EQ(packs->mount_pack(dir.path("missing.pck")), ERR_FILE_UNRECOGNIZED);
	EXPECT_EQ(errors.count_reports(), 0u);
	EXPECT_EQ(packs->mount_pack(dir.path("plain.bin"), true, 16), ERR_FILE_UNRECOGNIZED);
	EXPECT_TRUE(errors.contains("Loading self-contained executable with offset not supported."));
}

TEST_F(PackTest, VersionsAreChecked) {
	struct Case {
		uint32_t format, major, minor, patch;
		bool accepted;
		const char *report;
	};
	const Case cases[] = {
		{ 3, 4, 6, 9, true, nullptr },
		{ 2, 4, 0, 0, true, nullptr },
		{ 3, 4, 7, 0, false, "Pack created with a newer version of the engine: 4.7.0." },
		{ 3, 5, 0, 0, false, "Pack created with a newer version of the engine: 5.0.0." },
		{ 4, 4, 6, 1, false, "Pack version unsupported: 4." },
		{ 1, 4, 6, 1, false, "Pack version unsupported: 1." },
	};
	for (const Case &c : cases) {
		packs->reset();
		PackTestWriter w = sample();
		w.format_version = c.format;
		w.ver_major = c.major;
		w.ver_minor = c.minor;
		w.ver_patch = c.patch;
		dir.write("v.pck", w.build());
		ErrorCapture errors;
		EXPECT_EQ(packs->mount_pack(dir.path("v.pck")) == OK, c.accepted) << c.format << " " << c.major << "." << c.minor;
		EXPECT_EQ(packs->contains_path("a.txt"), c.accepted);
		if (c.report) {
			EXPECT_TRUE(errors.contains(c.report)) << c.report;
		} else {
			EXPECT_EQ(read_all(FileAccess::open("res://sub/b.bin", FileAccess::READ)), big);
		}
	}
}

TEST_F(PackTest, Version2PackInsideALargerFileUsesAnAbsoluteFileBase) {
	PackTestWriter w = sample();
	w.format_version = 2;
	std::vector<uint8_t> file(300, 'P');
	const std::vector<uint8_t> pack = w.build(300);
	file.insert(file.end(), pack.begin(), pack.end());
	dir.write("v2.bin", file);
	ASSERT_EQ(packs->mount_pack(dir.path("v2.bin"), true, 300), OK);
	expect_sample_mounted();
}

TEST_F(PackTest, TruncatedAndCorruptPacksAreRefusedWhole) {
	const std::vector<uint8_t> good = sample().build();
	const PackTestWriter::Layout layout = sample().layout();

	struct Case {
		const char *what;
		std::vector<uint8_t> data;
	};
	std::vector<Case> cases;
	for (size_t cut : { size_t(8), size_t(30), layout.dir_offset + 2, layout.dir_offset + 10, good.size() - 3 }) {
		cases.push_back({ "truncated", std::vector<uint8_t>(good.begin(), good.begin() + long(cut)) });
	}
	{
		std::vector<uint8_t> d = good; // an entry count far beyond the directory
		PackTestWriter::put_u32(d, layout.dir_offset, 0x7FFFFFFF);
		cases.push_back({ "huge count", d });
	}
	{
		std::vector<uint8_t> d = good; // the first path length runs past the end
		PackTestWriter::put_u32(d, layout.dir_offset + 4, 0xFFFFFFF0);
		cases.push_back({ "huge path", d });
	}
	{
		std::vector<uint8_t> d = good; // the directory lies past the end
		PackTestWriter::put_u64(d, 32, uint64_t(1) << 62);
		cases.push_back({ "directory offset", d });
	}
	{
		std::vector<uint8_t> d = good; // a file's data lies past the end
		PackTestWriter::put_u64(d, layout.first_entry_size_at, uint64_t(1) << 40);
		cases.push_back({ "data size", d });
	}
	{
		std::vector<uint8_t> d = good; // offset + size wraps around
		PackTestWriter::put_u64(d, layout.first_entry_size_at - 8, ~uint64_t(0) - 2);
		cases.push_back({ "data offset", d });
	}
	for (const Case &c : cases) {
		packs->reset();
		dir.write("bad.pck", c.data);
		ErrorCapture errors;
		EXPECT_EQ(packs->mount_pack(dir.path("bad.pck")), ERR_FILE_UNRECOGNIZED) << c.what << " " << c.data.size();
		EXPECT_FALSE(packs->contains_path("a.txt")) << c.what;
		EXPECT_TRUE(packs->list_file_paths().is_empty()) << c.what;
		if (c.data.size() > 40) {
			EXPECT_GE(errors.count_reports(), 1u) << c.what << " " << c.data.size();
		}
	}
}

TEST_F(PackTest, EntryCountZeroOrNegativeMountsAnEmptyPack) {
	for (uint32_t count : { 0u, 0x80000000u }) {
		std::vector<uint8_t> d = sample().build();
		PackTestWriter::put_u32(d, sample().layout().dir_offset, count);
		dir.write("empty.pck", d);
		packs->reset();
		EXPECT_EQ(packs->mount_pack(dir.path("empty.pck")), OK);
		EXPECT_TRUE(packs->list_file_paths().is_empty());
	}
}

TEST_F(PackTest, PathsOutsideTheResourcesAreNeverServedFromAPack) {
	dir.write("host.txt", "host bytes");
	const std::string host_path = dir.host("host.txt");
	dir.write("userroot/orvex/app_userdata/[unnamed project]/save.dat", "user bytes");
	PackTestWriter w;
	w.add("a.txt", bytes("fine"));
	w.add(host_path, bytes("shadow!"));
	w.add("user://save.dat", bytes("shadow!"));
	dir.write("evil.pck", w.build());
	ErrorCapture errors;
	ASSERT_EQ(packs->mount_pack(dir.path("evil.pck")), OK);
	EXPECT_TRUE(errors.contains("lists a path outside the resources"));
	EXPECT_TRUE(packs->contains_path("a.txt"));
	EXPECT_FALSE(packs->contains_path(String(host_path.c_str())));
	EXPECT_FALSE(packs->contains_path("user://save.dat"));
	EXPECT_EQ(read_all(FileAccess::open(String(host_path.c_str()), FileAccess::READ)), bytes("host bytes"));
	EXPECT_EQ(read_all(FileAccess::open("user://save.dat", FileAccess::READ)), bytes("user bytes"));
}

TEST_F(PackTest, WritableOpensAndBypassNeverReachThePack) {
	dir.write("game.pck", sample().build());
	ASSERT_EQ(packs->mount_pack(dir.path("game.pck")), OK);
	// No loose file of that name: only the pack holds it.
	Error err = OK;
	EXPECT_TRUE(FileAccess::open("res://a.txt", FileAccess::READ_WRITE, &err).is_null());
	EXPECT_NE(err, OK);
	EXPECT_TRUE(FileAccess::open("res://a.txt", FileAccess::READ | FileAccess::BYPASS_PACKS, &err).is_null());
	EXPECT_NE(err, OK);

	packs->set_disabled(true);
	EXPECT_FALSE(FileAccess::exists("res://a.txt"));
	EXPECT_TRUE(FileAccess::open("res://a.txt", FileAccess::READ).is_null());
	packs->set_disabled(false);
	EXPECT_TRUE(FileAccess::exists("res://a.txt"));
}

TEST_F(PackTest, PackedEntryThatCannotBeOpenedGivesNullAndAnError) {
	dir.write("game.pck", sample().build());
	ASSERT_EQ(packs->mount_pack(dir.path("game.pck")), OK);
	std::filesystem::remove(dir.root / "game.pck");
	ErrorCapture errors;
	Error err = OK;
	EXPECT_TRUE(FileAccess::open("res://a.txt", FileAccess::READ, &err).is_null());
	EXPECT_EQ(err, ERR_FILE_CANT_OPEN);
	EXPECT_TRUE(errors.contains("Can't open pack-referenced file \"res://a.txt\" from pack"));
}

TEST_F(PackTest, PackShrunkAfterMountingGivesShortReads) {
	const std::vector<uint8_t> good = sample().build();
	dir.write("game.pck", good);
	ASSERT_EQ(packs->mount_pack(dir.path("game.pck")), OK);
	const PackTestWriter::Layout layout = sample().layout();
	// Cut the file in the middle of the big entry.
	const size_t keep = layout.data_offsets[1] + 1000;
	dir.write("game.pck", std::vector<uint8_t>(good.begin(), good.begin() + long(keep)));
	Ref<FileAccess> f = FileAccess::open("res://sub/b.bin", FileAccess::READ);
	ASSERT_TRUE(f.is_valid());
	std::vector<uint8_t> out(big.size(), 0xEE);
	const uint64_t got = f->get_buffer(out.data(), out.size());
	EXPECT_EQ(got, 1000u);
	EXPECT_TRUE(std::equal(out.begin(), out.begin() + 1000, big.begin()));
	EXPECT_EQ(out[1000], 0xEE); // nothing invented beyond what was read
	EXPECT_TRUE(f->eof_reached());
	// The whole-file read gives the bytes that were there, not zero padding.
	EXPECT_EQ(FileAccess::get_file_as_bytes("res://sub/b.bin").size(), 1000);
}

TEST_F(PackTest, PackHandleWindowAndEndOfFile) {
	PackTestWriter w;
	w.add("ten", bytes("0123456789"));
	w.add("after", bytes("XXXX"));
	dir.write("p.pck", w.build());
	ASSERT_EQ(packs->mount_pack(dir.path("p.pck")), OK);
	Ref<FileAccess> f = FileAccess::open("res://ten", FileAccess::READ);
	uint8_t buf[4];
	EXPECT_EQ(f->get_buffer(buf, 4), 4u);
	f->seek(8);
	EXPECT_EQ(f->get_buffer(buf, 4), 2u);
	EXPECT_EQ(std::string(buf, buf + 2), "89");
	EXPECT_TRUE(f->eof_reached());
	EXPECT_EQ(f->get_error(), ERR_FILE_EOF);

	f->seek(10);
	EXPECT_FALSE(f->eof_reached());
	f->seek(11);
	EXPECT_TRUE(f->eof_reached());
	EXPECT_EQ(f->get_buffer(buf, 1), 0u);
	f->seek_end(-3);
	EXPECT_EQ(f->get_position(), 7u);
	EXPECT_EQ(f->get_line(), String("789"));

	ErrorCapture errors;
	EXPECT_FALSE(f->store_8(1));
	EXPECT_EQ(errors.count_reports(), 1u);
	EXPECT_EQ(f->resize(0), ERR_UNAVAILABLE);
	EXPECT_FALSE(f->file_exists("res://ten"));
	EXPECT_EQ(f->get_length(), 10u);
	f->close();
	EXPECT_FALSE(f->is_open());
}

TEST_F(PackTest, LaterPacksReplaceOrWithdrawFiles) {
	PackTestWriter first;
	first.add("keep.txt", bytes("first"));
	first.add("gone.txt", bytes("first"));
	first.add("dir/x.txt", bytes("first"));
	dir.write("1.pck", first.build());
	PackTestWriter second;
	second.add("keep.txt", bytes("second"));
	second.remove("gone.txt");
	second.remove("never-there.txt");
	dir.write("2.pck", second.build());

	ASSERT_EQ(packs->mount_pack(dir.path("1.pck")), OK);
	ASSERT_EQ(packs->mount_pack(dir.path("2.pck"), false), OK);
	EXPECT_EQ(read_all(FileAccess::open("res://keep.txt", FileAccess::READ)), bytes("first"));
	EXPECT_FALSE(packs->contains_path("gone.txt"));
	EXPECT_FALSE(packs->get_root()->files.has("gone.txt"));

	ASSERT_EQ(packs->mount_pack(dir.path("2.pck"), true), OK);
	EXPECT_EQ(read_all(FileAccess::open("res://keep.txt", FileAccess::READ)), bytes("second"));
	HashSet<String> paths = packs->list_file_paths();
	EXPECT_TRUE(paths.has("keep.txt"));
	EXPECT_TRUE(paths.has("dir/x.txt"));
	EXPECT_EQ(paths.size(), 2u);
}

TEST_F(PackTest, RegistryKeysAndPatches) {
	uint8_t md5[16] = { 1 };
	packs->add_path("p", "res://a/b.txt", 7, 3, md5, nullptr, false);
	EXPECT_TRUE(packs->contains_path("a/b.txt"));
	EXPECT_TRUE(packs->contains_path("res://a/./c/../b.txt"));
	EXPECT_FALSE(packs->contains_path("user://a/b.txt"));
	EXPECT_FALSE(packs->contains_path("/a/b.txt"));
	ASSERT_NE(packs->find_file_digest("a/b.txt"), nullptr);
	EXPECT_EQ(packs->find_file_digest("a/b.txt")[0], 1);

	// A patch alone: listed, not a file.
	packs->add_path("p", "res://patched.txt", 7, 3, md5, nullptr, false, false, false, true);
	EXPECT_FALSE(packs->contains_path("patched.txt"));
	EXPECT_TRUE(packs->has_patches_for("patched.txt"));
	EXPECT_TRUE(packs->get_root()->files.has("patched.txt"));
	EXPECT_EQ(packs->get_patches_for("patched.txt").size(), 1);
	// A whole file later drops the patches registered before it.
	packs->add_path("p", "res://patched.txt", 9, 3, md5, nullptr, true);
	EXPECT_FALSE(packs->has_patches_for("patched.txt"));

	packs->remove_path("a/b.txt");
	EXPECT_FALSE(packs->contains_path("a/b.txt"));
	EXPECT_TRUE(packs->get_root()->subdirs.has("a"));
}

TEST_F(PackTest, PathKeyHashMixesTwoDigestWords) {
	// Independent computation of the documented mixing: MurmurHash3 steps
	// over digest bytes 0-3 and 8-11 from the seed 0x7F07C65, then fmix32.
	PackedData::PathDigest d;
	d.first = 0x1122334455667788ull;
	d.second = 0x99AABBCCDDEEFF00ull;
	auto rotl = [](uint32_t x, int r) { return (x << r) | (x >> (32 - r)); };
	auto step = [&](uint32_t k, uint32_t h) {
		k *= 0xcc9e2d51;
		k = rotl(k, 15);
		k *= 0x1b873593;
		h ^= k;
		h = rotl(h, 13);
		return h * 5 + 0xe6546b64;
	};
	uint32_t h = step(0x55667788u, 0x7F07C65);
	h = step(0xDDEEFF00u, h);
	h ^= h >> 16;
	h *= 0x85ebca6b;
	h ^= h >> 13;
	h *= 0xc2b2ae35;
	h ^= h >> 16;
	EXPECT_EQ(PackedData::PathDigestHasher::hash(d), h);
	PackedData::PathDigest e = d;
	e.first ^= uint64_t(1) << 40; // bytes 4-7 take part in equality only
	EXPECT_EQ(PackedData::PathDigestHasher::hash(e), h);
	EXPECT_NE(d, e);
}

class PackDirTest : public PackTest {
protected:
	void SetUp() override {
		PackTest::SetUp();
		PackTestWriter w;
		w.add("x/one.txt", bytes("1"));
		w.add("y/two.txt", bytes("2"));
		w.add("f", bytes("f"));
		w.add("g", bytes("g"));
		w.add("x/deep/three.txt", bytes("3"));
		dir.write("d.pck", w.build());
		ASSERT_EQ(packs->mount_pack(dir.path("d.pck")), OK);
		DirAccess::make_default<DirAccessPack>(DirAccess::ACCESS_RESOURCES);
	}
	void TearDown() override {
		// Back to the host class the test main installed.
		DirAccess::make_default<DirAccessWindows>(DirAccess::ACCESS_RESOURCES);
		PackTest::TearDown();
	}
};

TEST_F(PackDirTest, ListsDirectoriesFirstThenFiles) {
	Ref<DirAccess> da = DirAccess::open("res://");
	ASSERT_TRUE(da.is_valid());
	EXPECT_EQ(str(da->get_current_dir()), "res://");
	ASSERT_EQ(da->list_dir_begin(), OK);
	std::vector<std::pair<std::string, bool>> seen;
	for (String n = da->get_next(); !n.is_empty(); n = da->get_next()) {
		seen.push_back({ str(n), da->current_is_dir() });
	}
	ASSERT_EQ(seen.size(), 4u);
	EXPECT_EQ(seen[0], std::make_pair(std::string("x"), true));
	EXPECT_EQ(seen[1], std::make_pair(std::string("y"), true));
	EXPECT_FALSE(seen[2].second);
	EXPECT_FALSE(seen[3].second);

	PackedStringArray files = DirAccess::get_files_at("res://");
	ASSERT_EQ(files.size(), 2);
	EXPECT_EQ(str(files[0]), "f");
	EXPECT_EQ(str(files[1]), "g");
	EXPECT_EQ(DirAccess::get_directories_at("res://x").size(), 1);
}

TEST_F(PackDirTest, ChangesDirectoryLikeAPath) {
	Ref<DirAccess> da = DirAccess::create(DirAccess::ACCESS_RESOURCES);
	EXPECT_EQ(da->change_dir(".."), ERR_INVALID_PARAMETER);
	EXPECT_EQ(da->change_dir("./x/../x"), OK);
	EXPECT_EQ(str(da->get_current_dir()), "res://x");
	EXPECT_EQ(da->change_dir("deep"), OK);
	EXPECT_EQ(str(da->get_current_dir()), "res://x/deep");
	EXPECT_EQ(da->change_dir("res://y"), OK);
	EXPECT_EQ(str(da->get_current_dir()), "res://y");
	EXPECT_EQ(da->change_dir("nope"), ERR_INVALID_PARAMETER);
	EXPECT_EQ(str(da->get_current_dir()), "res://y");
	EXPECT_EQ(da->change_dir(".."), OK);
	EXPECT_EQ(str(da->get_current_dir()), "res://");

	EXPECT_TRUE(da->file_exists("res://x/one.txt"));
	EXPECT_FALSE(da->file_exists("res://x/deep"));
	EXPECT_TRUE(da->dir_exists("res://x/deep"));
	EXPECT_EQ(da->make_dir("res://new"), ERR_UNAVAILABLE);
	EXPECT_EQ(da->remove("res://f"), ERR_UNAVAILABLE);
	EXPECT_EQ(str(da->get_filesystem_type()), "PCK");
	EXPECT_EQ(FileAccess::get_size("res://x"), -1);
}

TEST_F(PackDirTest, TreeCopiesOutOfThePackToTheHost) {
	Ref<DirAccess> da = DirAccess::create(DirAccess::ACCESS_RESOURCES);
	ASSERT_EQ(da->copy_dir("res://x", dir.path("out")), OK);
	EXPECT_EQ(dir.read("out/one.txt"), bytes("1"));
	EXPECT_EQ(dir.read("out/deep/three.txt"), bytes("3"));
	EXPECT_EQ(str(da->get_current_dir()), "res://");
}

} // namespace

namespace {

class PackerPackTest : public PackTest {
protected:
	// A pack by the engine's own writer: a text file, a large file and an
	// encrypted file, with an encrypted directory.
	std::vector<uint8_t> write_pack() {
		dir.write("src/text.txt", "some text\nover lines\n");
		dir.write("src/big.bin", big);
		dir.write("src/secret.cfg", "key = \"hidden\"");
		Ref<PCKPacker> packer;
		packer.instantiate();
		EXPECT_EQ(packer->pck_start(dir.path("made.pck"), 32, PCKPacker::ZERO_KEY, true), OK);
		EXPECT_EQ(packer->add_file("res://text.txt", dir.path("src/text.txt")), OK);
		EXPECT_EQ(packer->add_file("res://data/big.bin", dir.path("src/big.bin")), OK);
		EXPECT_EQ(packer->add_file("res://secret.cfg", dir.path("src/secret.cfg"), true), OK);
		EXPECT_EQ(packer->flush(), OK);
		return dir.read("made.pck");
	}
	void expect_every_byte() {
		EXPECT_EQ(read_all(FileAccess::open("res://text.txt", FileAccess::READ)), bytes("some text\nover lines\n"));
		EXPECT_EQ(read_all(FileAccess::open("res://data/big.bin", FileAccess::READ)), big);
		Ref<FileAccess> secret = FileAccess::open("res://secret.cfg", FileAccess::READ);
		ASSERT_TRUE(secret.is_valid());
		EXPECT_EQ(secret->get_length(), 14u);
		EXPECT_EQ(read_all(secret), bytes("key = \"hidden\""));
	}
};

TEST_F(PackerPackTest, WrittenPackMountsAsAFile) {
	write_pack();
	ASSERT_EQ(packs->mount_pack(dir.path("made.pck")), OK);
	expect_every_byte();
}

TEST_F(PackerPackTest, WrittenPackMountsAppendedToAnotherFile) {
	const std::vector<uint8_t> pack = write_pack();
	std::vector<uint8_t> exe = bytes(std::string(12345, 'X'));
	exe.insert(exe.end(), pack.begin(), pack.end());
	PackTestWriter::append_trailer(exe, pack.size());
	dir.write("game.x86_64", exe);
	ASSERT_EQ(packs->mount_pack(dir.path("game.x86_64")), OK);
	expect_every_byte();
}

TEST_F(PackerPackTest, DamagedEncryptedEntryGivesNullAndAnError) {
	std::vector<uint8_t> pack = write_pack();
	ASSERT_EQ(packs->mount_pack(dir.path("made.pck")), OK);
	const PackedFileEntry *e = packs->get_entry("secret.cfg");
	ASSERT_NE(e, nullptr);
	pack[size_t(e->offset) + 50] ^= 0x55; // inside the ciphertext
	dir.write("made.pck", pack);
	ErrorCapture errors;
	Error err = OK;
	EXPECT_TRUE(FileAccess::open("res://secret.cfg", FileAccess::READ, &err).is_null());
	EXPECT_EQ(err, ERR_FILE_CANT_OPEN);
	EXPECT_TRUE(errors.contains("Can't open encrypted pack-referenced file \"res://secret.cfg\""));
}

TEST_F(PackerPackTest, DamagedEncryptedDirectoryIsRefused) {
	std::vector<uint8_t> pack = write_pack();
	uint64_t dir_offset = 0;
	memcpy(&dir_offset, pack.data() + 32, 8);
	// Past the entry count and the block's digest, length and IV: ciphertext.
	pack[size_t(dir_offset) + 4 + 40 + 3] ^= 0x55;
	dir.write("made.pck", pack);
	ErrorCapture errors;
	EXPECT_EQ(packs->mount_pack(dir.path("made.pck")), ERR_FILE_UNRECOGNIZED);
	EXPECT_TRUE(errors.contains("Can't open encrypted pack directory."));
	EXPECT_TRUE(packs->list_file_paths().is_empty());
}

} // namespace
