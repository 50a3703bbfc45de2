#include "core/io/file_access_patched.h"

#include "core/io/delta_encoding.h"
#include "core/io/file_access_memory.h"
#include "core/io/file_access_pack.h"
#include "tests/support/io_test_dir.h"
#include "tests/support/pack_test_writer.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

Vector<uint8_t> vec(const std::vector<uint8_t> &p_bytes) {
	Vector<uint8_t> v;
	v.resize(int64_t(p_bytes.size()));
	if (!p_bytes.empty()) {
		memcpy(v.ptrw(), p_bytes.data(), p_bytes.size());
	}
	return v;
}

std::vector<uint8_t> std_of(const Vector<uint8_t> &p_v) {
	return std::vector<uint8_t>(p_v.ptr(), p_v.ptr() + p_v.size());
}

TEST(FileAccessMemory, ReadsAndWritesWithinTheBuffer) {
	uint8_t buf[4] = { 1, 2, 3, 4 };
	Ref<FileAccessMemory> f;
	f.instantiate();
	ASSERT_EQ(f->open_buffer(buf, 4), OK);
	EXPECT_EQ(f->get_32(), 0x04030201u);
	EXPECT_FALSE(f->eof_reached()); // nothing was read past the end yet
	{
		ErrorCapture errors;
		EXPECT_EQ(f->get_8(), 0u);
		EXPECT_TRUE(errors.contains("Reading less data than requested"));
	}
	EXPECT_TRUE(f->eof_reached());
	EXPECT_EQ(f->get_error(), ERR_FILE_EOF);

	f->seek(4);
	EXPECT_EQ(f->get_position(), 4u);
	{
		ErrorCapture errors;
		f->seek(5);
		EXPECT_EQ(f->get_position(), 4u);
		f->seek_end(-5);
		EXPECT_EQ(f->get_position(), 4u);
		EXPECT_EQ(errors.count_reports(), 2u);
	}
	f->seek_end(-1);
	EXPECT_EQ(f->get_8(), 4u);

	f->seek(2);
	const uint8_t src[3] = { 9, 9, 9 };
	ErrorCapture errors;
	EXPECT_FALSE(f->store_buffer(src, 3));
	EXPECT_TRUE(errors.contains("Writing less data than requested."));
	EXPECT_EQ(f->get_position(), 4u);
	EXPECT_EQ(buf[2], 9);
	EXPECT_EQ(buf[3], 9);
}

TEST(FileAccessMemory, LastLineWithoutBreakIsKept) {
	uint8_t buf[] = { 'a', '\n', 'b', 'c' };
	Ref<FileAccessMemory> f;
	f.instantiate();
	f->open_buffer(buf, sizeof(buf));
	EXPECT_EQ(f->get_line(), String("a"));
	EXPECT_EQ(f->get_line(), String("bc"));
}

TEST(FileAccessMemory, EmptyBufferOpensAndEndsAtOnce) {
	Ref<FileAccessMemory> f;
	f.instantiate();
	ASSERT_EQ(f->open_buffer(nullptr, 0), OK);
	EXPECT_TRUE(f->is_open());
	EXPECT_EQ(f->get_length(), 0u);
	f->get_8();
	EXPECT_TRUE(f->eof_reached());

	FileAccessMemory::register_buffer("empty", Vector<uint8_t>());
	ASSERT_EQ(f->open_internal("empty", FileAccess::READ), OK);
	EXPECT_TRUE(f->is_open());
	EXPECT_EQ(f->get_line(), String());
	EXPECT_TRUE(f->eof_reached());
	FileAccessMemory::clear_registered();

	ErrorCapture errors;
	EXPECT_EQ(f->open_buffer(nullptr, 4), ERR_INVALID_PARAMETER);
}

TEST(FileAccessMemory, RegisteredBuffersOpenByName) {
	Ref<FileAccessMemory> f;
	f.instantiate();
	{
		ErrorCapture errors;
		EXPECT_EQ(f->open_internal("mem", FileAccess::READ), ERR_FILE_NOT_FOUND);
		EXPECT_TRUE(errors.contains("Parameter \"files\" is null."));
	}
	FileAccessMemory::register_buffer("mem", vec(bytes("abc")));
	EXPECT_TRUE(f->file_exists("mem"));
	ASSERT_EQ(f->open_internal("mem", FileAccess::READ), OK);
	EXPECT_EQ(read_all(f), bytes("abc"));
	{
		ErrorCapture errors;
		EXPECT_EQ(f->open_internal("other", FileAccess::READ), ERR_FILE_NOT_FOUND);
		EXPECT_TRUE(errors.contains("Can't find file 'other'."));
	}
	FileAccessMemory::clear_registered();
	EXPECT_FALSE(f->file_exists("mem"));
}

TEST(DeltaEncoding, RoundTripsAtSeveralLevels) {
	std::vector<uint8_t> old_data(50000);
	for (size_t i = 0; i < old_data.size(); i++) {
		old_data[i] = uint8_t((i * 31) ^ (i >> 7));
	}
	std::vector<uint8_t> new_data = old_data;
	new_data.insert(new_data.begin() + 1000, 300, 0x5A);
	new_data.resize(new_data.size() - 777);
	for (int level : { 1, 3, 19 }) {
		Vector<uint8_t> delta;
		ASSERT_EQ(DeltaEncoding::encode_delta(vec(old_data), vec(new_data), delta, level), OK);
		EXPECT_LT(delta.size(), 2000) << level; // the old content does most of the work
		Vector<uint8_t> back;
		ASSERT_EQ(DeltaEncoding::decode_delta(vec(old_data), delta, back), OK);
		EXPECT_EQ(std_of(back), new_data) << level;
	}
	Vector<uint8_t> delta;
	ASSERT_EQ(DeltaEncoding::encode_delta(vec(old_data), Vector<uint8_t>(), delta), OK);
	EXPECT_EQ(std::string(delta.ptr(), delta.ptr() + 4), "VXDL");
	Vector<uint8_t> back;
	ASSERT_EQ(DeltaEncoding::decode_delta(vec(old_data), delta, back), OK);
	EXPECT_EQ(back.size(), 0);
}

TEST(DeltaEncoding, BadPatchesAreRefused) {
	const Vector<uint8_t> old_data = vec(bytes("old content"));
	Vector<uint8_t> good;
	ASSERT_EQ(DeltaEncoding::encode_delta(old_data, vec(bytes("new content")), good), OK);

	struct Case {
		const char *what;
		std::vector<uint8_t> delta;
		Error expected;
		const char *report;
	};
	std::vector<uint8_t> wrong_old = std_of(good);
	std::vector<uint8_t> truncated(good.ptr(), good.ptr() + good.size() - 3);
	std::vector<uint8_t> flipped = std_of(good);
	flipped.back() ^= 0xFF; // the content checksum no longer matches
	const Case cases[] = {
		{ "short", bytes("VXDL"), ERR_INVALID_DATA, "File size (4) is too small." },
		{ "magic", bytes("VXDX\x01"), ERR_FILE_CORRUPT, "Header is invalid." },
		{ "version", bytes("VXDL\x02"), ERR_FILE_UNRECOGNIZED, "Expected version 1 but found 2." },
		{ "no frame", bytes("VXDL\x01"), FAILED, "Unable to find decompressed size." },
		{ "truncated", truncated, FAILED, "Decompression failed." },
		{ "checksum", flipped, FAILED, "Decompression failed." },
	};
	for (const Case &c : cases) {
		ErrorCapture errors;
		Vector<uint8_t> out;
		EXPECT_EQ(DeltaEncoding::decode_delta(old_data, vec(c.delta), out), c.expected) << c.what;
		EXPECT_TRUE(errors.contains(c.report)) << c.what;
		EXPECT_EQ(out.size(), 0) << c.what;
	}
}

class PatchedPackTest : public testing::Test {
protected:
	IoTestDir dir;
	PackedData *packs = nullptr;
	void SetUp() override { packs = memnew(PackedData); }
	void TearDown() override { memdelete(packs); }

	std::vector<uint8_t> patch(const std::string &p_old, const std::string &p_new) {
		Vector<uint8_t> delta;
		EXPECT_EQ(DeltaEncoding::encode_delta(vec(bytes(p_old)), vec(bytes(p_new)), delta), OK);
		return std_of(delta);
	}
};

TEST_F(PatchedPackTest, PatchesApplyInMountingOrder) {
	PackTestWriter base;
	base.add("doc.txt", bytes("version one"));
	base.add("plain.txt", bytes("untouched"));
	dir.write("0.pck", base.build());
	PackTestWriter p1;
	p1.add_delta("doc.txt", patch("version one", "version two, longer"));
	dir.write("1.pck", p1.build());
	PackTestWriter p2;
	p2.add_delta("res://doc.txt", patch("version two, longer", "v3"));
	dir.write("2.pck", p2.build());
	for (const char *name : { "0.pck", "1.pck", "2.pck" }) {
		ASSERT_EQ(packs->mount_pack(dir.path(name)), OK) << name;
	}
	Ref<FileAccess> f = FileAccess::open("res://doc.txt", FileAccess::READ);
	ASSERT_TRUE(f.is_valid());
	EXPECT_TRUE(Object::cast_to<FileAccessPatched>(f.ptr()) != nullptr);
	EXPECT_EQ(f->get_length(), 2u);
	EXPECT_EQ(read_all(f), bytes("v3"));
	EXPECT_EQ(FileAccess::get_file_as_string("res://doc.txt"), String("v3"));
	// Files without patches are plain pack handles.
	EXPECT_EQ(read_all(FileAccess::open("res://plain.txt", FileAccess::READ)), bytes("untouched"));
}

TEST_F(PatchedPackTest, AFailedApplicationIsPermanent) {
	PackTestWriter base;
	base.add("doc.txt", bytes("version one"));
	dir.write("0.pck", base.build());
	PackTestWriter p1;
	p1.add_delta("doc.txt", bytes("VXDL\x02garbage"));
	dir.write("1.pck", p1.build());
	ASSERT_EQ(packs->mount_pack(dir.path("0.pck")), OK);
	ASSERT_EQ(packs->mount_pack(dir.path("1.pck")), OK);

	Ref<FileAccess> f = FileAccess::open("res://doc.txt", FileAccess::READ);
	ASSERT_TRUE(f.is_valid());
	{
		ErrorCapture errors;
		EXPECT_EQ(f->get_length(), 0u);
		EXPECT_TRUE(errors.contains("Failed to apply delta patch (1 of 1) to \"res://doc.txt\"."));
	}
	ErrorCapture errors;
	EXPECT_TRUE(f->eof_reached());
	uint8_t b;
	EXPECT_EQ(f->get_buffer(&b, 1), 0u);
	EXPECT_EQ(f->get_error(), ERR_FILE_UNRECOGNIZED);
	EXPECT_EQ(errors.count_reports(), 0u); // no second attempt
}

TEST_F(PatchedPackTest, PatchFromASparsePackMakesTheFileUnreadable) {
	PackTestWriter base;
	base.add("doc.txt", bytes("version one"));
	dir.write("0.pck", base.build());
	PackTestWriter sparse;
	sparse.pack_flags = 4; // sparse: entries name loose files
	sparse.add_delta("doc.txt", patch("version one", "two"));
	dir.write("1.pck", sparse.build());
	ASSERT_EQ(packs->mount_pack(dir.path("0.pck")), OK);
	ASSERT_EQ(packs->mount_pack(dir.path("1.pck")), OK);
	Ref<FileAccess> f = FileAccess::open("res://doc.txt", FileAccess::READ);
	ErrorCapture errors;
	EXPECT_EQ(f->get_length(), 0u);
	EXPECT_EQ(f->get_error(), FAILED);
	EXPECT_TRUE(errors.contains("delta_patch.bundle"));
}

} // namespace
