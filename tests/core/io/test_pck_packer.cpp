#include "core/io/pck_packer.h"

#include "core/crypto/crypto_core.h"
#include "core/io/file_access_encrypted.h"
#include "core/io/file_access_pack.h"
#include "core/io/marshalls.h"
#include "tests/support/io_test_dir.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

typedef std::vector<uint8_t> Bytes;

std::string hex(const uint8_t *p_data, size_t p_len) {
	static const char digits[] = "0123456789abcdef";
	std::string out;
	for (size_t i = 0; i < p_len; i++) {
		out += digits[p_data[i] >> 4];
		out += digits[p_data[i] & 15];
	}
	return out;
}

std::string md5_hex(const Bytes &p_data) {
	uint8_t digest[16];
	CryptoCore::md5(p_data.data(), p_data.size(), digest);
	return hex(digest, 16);
}

// One directory record as read back from a written pack.
struct Record {
	std::string path;
	uint32_t stored_len;
	uint64_t offset;
	uint64_t size;
	std::string md5;
	uint32_t flags;
};

class PCKPackerTest : public testing::Test {
protected:
	IoTestDir dir;

	String pack_path() const { return dir.path("out.pck"); }
	Bytes pack() const { return dir.read("out.pck"); }

	// The plain directory of a written pack.
	std::vector<Record> records() const {
		const Bytes p = pack();
		size_t at = size_t(decode_uint64(p.data() + 32));
		const uint32_t count = decode_uint32(p.data() + at);
		at += 4;
		std::vector<Record> out;
		for (uint32_t i = 0; i < count; i++) {
			Record r;
			r.stored_len = decode_uint32(p.data() + at);
			at += 4;
			r.path = std::string(reinterpret_cast<const char *>(p.data() + at), strnlen(reinterpret_cast<const char *>(p.data() + at), r.stored_len));
			at += r.stored_len;
			r.offset = decode_uint64(p.data() + at);
			r.size = decode_uint64(p.data() + at + 8);
			r.md5 = hex(p.data() + at + 16, 16);
			r.flags = decode_uint32(p.data() + at + 32);
			at += 36;
			out.push_back(r);
		}
		return out;
	}
};

TEST_F(PCKPackerTest, WorkedLayoutOfOneFile) {
	dir.write("a.txt", "hello");
	Ref<PCKPacker> packer;
	packer.instantiate();
	ASSERT_EQ(packer->pck_start(pack_path()), OK);
	ASSERT_EQ(packer->add_file("res://a.txt", dir.path("a.txt")), OK);
	ASSERT_EQ(packer->flush(), OK);

	const Bytes p = pack();
	// Header 104, padding to 128, "hello" padded to 160, count and one
	// 48-byte record.
	ASSERT_EQ(p.size(), 212u);
	EXPECT_EQ(std::string(p.begin(), p.begin() + 4), "VXPC");
	const uint32_t header[] = { 3, 4, 6, 1, 2 };
	for (int i = 0; i < 5; i++) {
		EXPECT_EQ(decode_uint32(p.data() + 4 + 4 * i), header[i]) << i;
	}
	EXPECT_EQ(decode_uint64(p.data() + 24), 128u);
	EXPECT_EQ(decode_uint64(p.data() + 32), 160u);
	EXPECT_EQ(std::string(p.begin() + 128, p.begin() + 133), "hello");
	for (size_t i = 40; i < 128; i++) {
		ASSERT_EQ(p[i], 0) << i;
	}
	const std::vector<Record> r = records();
	ASSERT_EQ(r.size(), 1u);
	EXPECT_EQ(r[0].path, "a.txt");
	EXPECT_EQ(r[0].stored_len, 8u);
	EXPECT_EQ(r[0].offset, 0u);
	EXPECT_EQ(r[0].size, 5u);
	EXPECT_EQ(r[0].md5, md5_hex(bytes("hello")));
	EXPECT_EQ(r[0].flags, 0u);
	// The whole pack, pinned once the fields above were checked.
	uint8_t digest[32];
	CryptoCore::sha256(p.data(), p.size(), digest);
	EXPECT_EQ(hex(digest, 32), "32d2dbcf0e59fab6bbc327d458d8ca0cf9ea39786eaec2a47f6462e9d977e12f");
}

TEST_F(PCKPackerTest, EmptyPacksAndHeaderFlags) {
	Ref<PCKPacker> packer;
	packer.instantiate();
	ASSERT_EQ(packer->pck_start(pack_path()), OK);
	ASSERT_EQ(packer->flush(), OK);
	EXPECT_EQ(pack().size(), 132u);
	EXPECT_EQ(decode_uint32(pack().data() + 20), 2u);

	// An encrypted directory without entries is still one block after the
	// count: digest, length, IV and no ciphertext.
	ASSERT_EQ(packer->pck_start(pack_path(), 32, PCKPacker::ZERO_KEY, true), OK);
	ASSERT_EQ(packer->flush(), OK);
	EXPECT_EQ(pack().size(), 132u + 40u);
	EXPECT_EQ(decode_uint32(pack().data() + 20), 3u);
}

TEST_F(PCKPackerTest, EntryLayouts) {
	dir.write("one", "x");
	dir.write("empty", Bytes());
	dir.write("seventeen", "0123456789abcdefg");
	Ref<PCKPacker> packer;
	packer.instantiate();
	ASSERT_EQ(packer->pck_start(pack_path()), OK);
	ASSERT_EQ(packer->add_file("res://dir/./a/../b.png", dir.path("one")), OK); // 128
	ASSERT_EQ(packer->add_file("abcd", dir.path("empty")), OK); // 160, no bytes
	ASSERT_EQ(packer->add_file("enc", dir.path("seventeen"), true), OK); // 160: 40 + 32 bytes
	ASSERT_EQ(packer->add_file_removal("res://gone"), OK); // 256
	ASSERT_EQ(packer->add_file("abcd", dir.path("one")), OK); // duplicates are kept
	ASSERT_EQ(packer->flush(), OK);

	const std::vector<Record> r = records();
	ASSERT_EQ(r.size(), 5u);
	EXPECT_EQ(r[0].path, "dir/b.png");
	EXPECT_EQ(r[0].stored_len, 12u);
	EXPECT_EQ(r[1].path, "abcd");
	EXPECT_EQ(r[1].stored_len, 4u);
	EXPECT_EQ(r[1].offset, 32u);
	EXPECT_EQ(r[1].size, 0u);
	EXPECT_EQ(r[2].offset, 32u);
	EXPECT_EQ(r[2].size, 17u);
	EXPECT_EQ(r[2].md5, md5_hex(bytes("0123456789abcdefg")));
	EXPECT_EQ(r[2].flags, 1u);
	EXPECT_EQ(r[3].path, "gone");
	EXPECT_EQ(r[3].offset, 256u - 128u);
	EXPECT_EQ(r[3].size, 0u);
	EXPECT_EQ(r[3].md5, std::string(32, '0'));
	EXPECT_EQ(r[3].flags, 2u);
	EXPECT_EQ(r[4].offset, 256u - 128u);

	// The encrypted block: the plain digest, the plain length, the IV, then
	// two AES blocks that decrypt to the plain bytes.
	const Bytes p = pack();
	EXPECT_EQ(hex(p.data() + 160, 16), md5_hex(bytes("0123456789abcdefg")));
	EXPECT_EQ(decode_uint64(p.data() + 176), 17u);
	Ref<FileAccess> base = FileAccess::open(pack_path(), FileAccess::READ);
	base->seek(160);
	Ref<FileAccessEncrypted> fae;
	fae.instantiate();
	ASSERT_EQ(fae->open_and_parse(base, Vector<uint8_t>({ 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 }), FileAccessEncrypted::MODE_READ, false), OK);
	EXPECT_EQ(read_all(fae), bytes("0123456789abcdefg"));
}

TEST_F(PCKPackerTest, KeysAndMisuse) {
	Ref<PCKPacker> packer;
	packer.instantiate();
	{
		ErrorCapture errors;
		EXPECT_EQ(packer->add_file("a", dir.path("a")), ERR_INVALID_PARAMETER);
		EXPECT_EQ(packer->add_file_removal("a"), ERR_INVALID_PARAMETER);
		EXPECT_EQ(packer->flush(), ERR_INVALID_PARAMETER);
		EXPECT_TRUE(errors.contains("File must be opened before use."));
	}
	for (const String &key : { String(PCKPacker::ZERO_KEY).substr(1), String(PCKPacker::ZERO_KEY) + "0", String(PCKPacker::ZERO_KEY).substr(1) + "g" }) {
		ErrorCapture errors;
		EXPECT_EQ(packer->pck_start(pack_path(), 32, key), ERR_CANT_CREATE);
		EXPECT_TRUE(errors.contains("Invalid Encryption Key (must be 64 characters long)."));
	}
	for (int alignment : { 0, -4 }) {
		ErrorCapture errors;
		EXPECT_EQ(packer->pck_start(pack_path(), alignment), ERR_CANT_CREATE);
		EXPECT_TRUE(errors.contains("Invalid alignment, must be greater then 0."));
	}
	EXPECT_FALSE(FileAccess::exists(pack_path()));
	{
		ErrorCapture errors;
		EXPECT_EQ(packer->pck_start(dir.path("no/such/dir/out.pck")), ERR_CANT_CREATE);
		EXPECT_TRUE(errors.contains("Can't open file to write"));
	}

	// An upper-case key gives the same key bytes as its lower-case form.
	String upper;
	for (int i = 0; i < 32; i++) {
		upper += "A5";
	}
	dir.write("s", "secret");
	ASSERT_EQ(packer->pck_start(pack_path(), 16, upper), OK);
	ASSERT_EQ(packer->add_file("s", dir.path("s"), true), OK);
	// A missing source writes nothing.
	EXPECT_EQ(packer->add_file("m", dir.path("missing")), ERR_FILE_CANT_OPEN);
	ASSERT_EQ(packer->flush(), OK);
	EXPECT_EQ(records().size(), 1u);
	Ref<FileAccess> base = FileAccess::open(pack_path(), FileAccess::READ);
	base->seek(112); // 104 rounded up to 16
	Ref<FileAccessEncrypted> fae;
	fae.instantiate();
	ASSERT_EQ(fae->open_and_parse(base, upper.to_lower().hex_decode(), FileAccessEncrypted::MODE_READ, false), OK);
	EXPECT_EQ(read_all(fae), bytes("secret"));
}

TEST_F(PCKPackerTest, VerboseFlushNamesEachEntry) {
	dir.write("a", "1");
	Ref<PCKPacker> packer;
	packer.instantiate();
	ASSERT_EQ(packer->pck_start(pack_path()), OK);
	packer->add_file("x/a", dir.path("a"));
	packer->add_file_removal("y");
	TestOS::get()->take_out();
	ASSERT_EQ(packer->flush(true), OK);
	const std::vector<std::string> lines = TestOS::get()->take_out();
	ASSERT_EQ(lines.size(), 2u);
	EXPECT_EQ(lines[0], "[0/2 - 0%] PCKPacker flush: " + std::string(dir.path("a").utf8().get_data()) + " -> x/a");
	EXPECT_EQ(lines[1], "[1/2 - 50%] PCKPacker flush:  -> y");
}

// What the pack reader makes of written packs: a base pack, then a patch
// pack with an encrypted entry, an encrypted directory and a removal.
TEST_F(PCKPackerTest, ReaderMountsWrittenPacks) {
	Bytes big(70000);
	for (size_t i = 0; i < big.size(); i++) {
		big[i] = uint8_t(i * 13 + (i >> 8));
	}
	dir.write("big.bin", big);
	dir.write("gone.txt", "soon removed");
	dir.write("secret.txt", "encrypted bytes");
	{
		Ref<PCKPacker> packer;
		packer.instantiate();
		ASSERT_EQ(packer->pck_start(dir.path("base.pck")), OK);
		ASSERT_EQ(packer->add_file("res://data/big.bin", dir.path("big.bin")), OK);
		ASSERT_EQ(packer->add_file("res://gone.txt", dir.path("gone.txt")), OK);
		ASSERT_EQ(packer->flush(), OK);

		ASSERT_EQ(packer->pck_start(dir.path("patch.pck"), 64, PCKPacker::ZERO_KEY, true), OK);
		ASSERT_EQ(packer->add_file("res://secret.txt", dir.path("secret.txt"), true), OK);
		ASSERT_EQ(packer->add_file_removal("res://gone.txt"), OK);
		// Released without flush: the destructor completes the pack.
	}

	PackedData *packs = memnew(PackedData);
	ASSERT_EQ(packs->mount_pack(dir.path("base.pck")), OK);
	EXPECT_EQ(read_all(FileAccess::open("res://gone.txt", FileAccess::READ)), bytes("soon removed"));
	ASSERT_EQ(packs->mount_pack(dir.path("patch.pck")), OK);
	EXPECT_EQ(read_all(FileAccess::open("res://data/big.bin", FileAccess::READ)), big);
	EXPECT_EQ(read_all(FileAccess::open("res://secret.txt", FileAccess::READ)), bytes("encrypted bytes"));
	EXPECT_FALSE(packs->contains_path("res://gone.txt"));
	memdelete(packs);
}

TEST_F(PCKPackerTest, RestartAbandonsTheOpenPack) {
	dir.write("a", "1");
	Ref<PCKPacker> packer;
	packer.instantiate();
	ASSERT_EQ(packer->pck_start(dir.path("first.pck")), OK);
	ASSERT_EQ(packer->add_file("a", dir.path("a")), OK);
	ASSERT_EQ(packer->pck_start(pack_path()), OK);
	ASSERT_EQ(packer->flush(), OK);
	EXPECT_TRUE(records().empty());
	// A flushed packer is closed: nothing more is written, by a second flush
	// or by the destructor.
	const Bytes done = pack();
	ErrorCapture errors;
	EXPECT_EQ(packer->flush(), ERR_INVALID_PARAMETER);
	packer.unref();
	EXPECT_EQ(pack(), done);
}

} // namespace
