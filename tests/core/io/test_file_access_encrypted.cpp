#include "core/io/file_access_encrypted.h"

#include "core/crypto/crypto_core.h"
#include "tests/support/io_test_dir.h"
#include "tests/support/test_bytes.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

Vector<uint8_t> key_of(uint8_t p_seed) {
	Vector<uint8_t> key;
	for (int i = 0; i < 32; i++) {
		key.push_back(uint8_t(p_seed + i * 7));
	}
	return key;
}

uint64_t u64_at(const std::vector<uint8_t> &p_bytes, size_t p_at) {
	uint64_t v;
	memcpy(&v, p_bytes.data() + p_at, 8);
	return v;
}

void put_u64(std::vector<uint8_t> &r_bytes, size_t p_at, uint64_t p_value) {
	memcpy(r_bytes.data() + p_at, &p_value, 8);
}

class FileAccessEncryptedTest : public testing::Test {
protected:
	IoTestDir dir;

	// Writes p_text through an encrypted handle over a host file.
	Error write(const std::string &p_rel, const std::string &p_text, const Vector<uint8_t> &p_key, bool p_magic = true, const Vector<uint8_t> &p_iv = Vector<uint8_t>()) {
		Ref<FileAccess> base = FileAccess::open(dir.path(p_rel), FileAccess::WRITE);
		Ref<FileAccessEncrypted> f;
		f.instantiate();
		const Error err = f->open_and_parse(base, p_key, FileAccessEncrypted::MODE_WRITE_AES256, p_magic, p_iv);
		if (err == OK) {
			f->store_buffer(text_bytes(p_text));
			f->close();
		}
		return err;
	}

	Ref<FileAccessEncrypted> open_read(const std::string &p_rel, const Vector<uint8_t> &p_key, bool p_magic, Error &r_err) {
		Ref<FileAccess> base = FileAccess::open(dir.path(p_rel), FileAccess::READ);
		Ref<FileAccessEncrypted> f;
		f.instantiate();
		r_err = f->open_and_parse(base, p_key, FileAccessEncrypted::MODE_READ, p_magic);
		return f;
	}

	std::string read_text(const Ref<FileAccess> &p_f) {
		const Vector<uint8_t> bytes = p_f->get_buffer(int64_t(p_f->get_length()));
		return std::string(reinterpret_cast<const char *>(bytes.ptr()), size_t(bytes.size()));
	}
};

} // namespace

TEST_F(FileAccessEncryptedTest, RoundTripsThroughOpenEncrypted) {
	{
		Ref<FileAccess> f = FileAccess::open_encrypted(dir.path("a.bin"), FileAccess::WRITE, key_of(1));
		ASSERT_TRUE(f.is_valid());
		f->store_string("secret contents");
		f->close();
	}
	Ref<FileAccess> f = FileAccess::open_encrypted(dir.path("a.bin"), FileAccess::READ, key_of(1));
	ASSERT_TRUE(f.is_valid());
	EXPECT_EQ(read_text(f), "secret contents");

	// The stored bytes are not the plain text.
	const std::vector<uint8_t> raw = dir.read("a.bin");
	EXPECT_EQ(std::string(raw.begin(), raw.end()).find("secret"), std::string::npos);
}

TEST_F(FileAccessEncryptedTest, LayoutOfHeaderAndPaddedCiphertext) {
	struct Case {
		std::string text;
		bool magic;
		size_t file_size;
	};
	const Case cases[] = {
		{ "", true, 44 },
		{ "", false, 40 },
		{ "0123456789abcdefg", true, 44 + 32 },
		{ "0123456789abcdef", false, 40 + 16 },
	};
	const Vector<uint8_t> iv = hex_bytes("000102030405060708090a0b0c0d0e0f");
	for (const Case &c : cases) {
		ASSERT_EQ(write("f.bin", c.text, key_of(2), c.magic, iv), OK);
		const std::vector<uint8_t> raw = dir.read("f.bin");
		ASSERT_EQ(raw.size(), c.file_size) << c.text;
		const size_t h = c.magic ? 4 : 0;
		if (c.magic) {
			EXPECT_EQ(std::string(raw.begin(), raw.begin() + 4), "VXEC");
		}
		// The digest of the plain text, its length and the IV.
		uint8_t md5[16];
		CryptoCore::md5(reinterpret_cast<const uint8_t *>(c.text.data()), c.text.size(), md5);
		EXPECT_EQ(hex_text(raw.data() + h, 16), hex_text(md5, 16));
		EXPECT_EQ(u64_at(raw, h + 16), c.text.size());
		EXPECT_EQ(hex_text(raw.data() + h + 24, 16), hex_text(iv));

		// The ciphertext decrypts (AES-256 CFB) to the text and zero padding.
		std::vector<uint8_t> plain(raw.begin() + h + 40, raw.end());
		CryptoCore::AESContext aes;
		aes.set_encode_key(key_of(2).ptr(), 256);
		Vector<uint8_t> chain = iv;
		aes.decrypt_cfb(plain.size(), chain.ptrw(), plain.data(), plain.data());
		std::vector<uint8_t> expected(c.text.begin(), c.text.end());
		expected.resize(plain.size(), 0);
		EXPECT_EQ(plain, expected) << c.text;

		Error err;
		Ref<FileAccessEncrypted> f = open_read("f.bin", key_of(2), c.magic, err);
		ASSERT_EQ(err, OK);
		EXPECT_EQ(f->get_length(), c.text.size());
		std::vector<uint8_t> out(c.text.size() + 5);
		EXPECT_EQ(f->get_buffer(out.data(), out.size()), c.text.size());
		EXPECT_TRUE(f->eof_reached());
		EXPECT_EQ(f->get_error(), ERR_FILE_EOF);
	}
}

TEST_F(FileAccessEncryptedTest, WrongKeyPasswordOrMagicIsRefused) {
	ASSERT_EQ(write("f.bin", "data", key_of(3)), OK);
	Error err;
	{
		ErrorCapture errors;
		Ref<FileAccessEncrypted> f = open_read("f.bin", key_of(4), true, err);
		EXPECT_EQ(err, ERR_FILE_CORRUPT);
		EXPECT_FALSE(f->is_open());
		EXPECT_TRUE(errors.contains("The MD5 sum of the decrypted file does not match the expected value."));
	}
	{
		// Written without the magic, opened expecting it.
		ASSERT_EQ(write("bare.bin", "data", key_of(3), false), OK);
		ErrorCapture errors;
		open_read("bare.bin", key_of(3), true, err);
		EXPECT_EQ(err, ERR_FILE_UNRECOGNIZED);
	}
	{
		Ref<FileAccess> f = FileAccess::open_encrypted_with_pass(dir.path("p.bin"), FileAccess::WRITE, "swordfish");
		ASSERT_TRUE(f.is_valid());
		f->store_string("by password");
		f->close();
		ErrorCapture errors;
		EXPECT_TRUE(FileAccess::open_encrypted_with_pass(dir.path("p.bin"), FileAccess::READ, "trout").is_null());
		EXPECT_EQ(FileAccess::get_open_error(), ERR_FILE_CORRUPT);
	}
	// The password key is the ASCII text of the password's MD5 digest.
	Ref<FileAccessEncrypted> f = open_read("p.bin", text_bytes(String("swordfish").md5_text().utf8().get_data()), true, err);
	ASSERT_EQ(err, OK);
	EXPECT_EQ(read_text(f), "by password");
}

TEST_F(FileAccessEncryptedTest, ForgedOrCutHeadersAreRefused) {
	ASSERT_EQ(write("f.bin", std::string(100, 'x'), key_of(5)), OK);
	const std::vector<uint8_t> good = dir.read("f.bin");
	struct Case {
		const char *what;
		uint64_t length;
		size_t cut;
	};
	const Case cases[] = {
		// base + length wraps around to a small number.
		{ "length overflowing the position", ~uint64_t(0) - 20, 0 },
		{ "length past the end", 1000, 0 },
		// The length fits but its padded ciphertext does not.
		{ "ciphertext cut short", 100, 10 },
		{ "header cut short", 100, good.size() - 30 },
	};
	for (const Case &c : cases) {
		std::vector<uint8_t> raw = good;
		put_u64(raw, 20, c.length);
		raw.resize(raw.size() - c.cut);
		dir.write("forged.bin", raw);
		ErrorCapture errors;
		Error err;
		Ref<FileAccessEncrypted> f = open_read("forged.bin", key_of(5), true, err);
		EXPECT_EQ(err, ERR_FILE_CORRUPT) << c.what;
		EXPECT_FALSE(f->is_open()) << c.what;
	}
}

TEST_F(FileAccessEncryptedTest, SeekingAndOverwriting) {
	{
		Ref<FileAccess> f = FileAccess::open_encrypted(dir.path("s.bin"), FileAccess::WRITE, key_of(6));
		f->store_buffer(text_bytes("0123456789"));
		f->seek(2);
		f->store_buffer(text_bytes("abc"));
		EXPECT_EQ(f->get_length(), 10u);
		f->seek_end(0);
		f->store_8('!');
	}
	Ref<FileAccess> f = FileAccess::open_encrypted(dir.path("s.bin"), FileAccess::READ, key_of(6));
	ASSERT_TRUE(f.is_valid());
	EXPECT_EQ(read_text(f), "01abc56789!");
	f->seek(1000);
	EXPECT_EQ(f->get_position(), 11u);
	uint8_t b;
	EXPECT_EQ(f->get_buffer(&b, 1), 0u);
	EXPECT_TRUE(f->eof_reached());
	f->seek(3);
	EXPECT_FALSE(f->eof_reached());
	EXPECT_EQ(f->get_8(), 'b');
}

TEST_F(FileAccessEncryptedTest, DrawnIVsDifferAndGivenOnesRepeat) {
	ASSERT_EQ(write("a.bin", "same", key_of(7)), OK);
	ASSERT_EQ(write("b.bin", "same", key_of(7)), OK);
	EXPECT_NE(dir.read("a.bin"), dir.read("b.bin"));
	const Vector<uint8_t> iv = hex_bytes("ffeeddccbbaa99887766554433221100");
	ASSERT_EQ(write("c.bin", "same", key_of(7), true, iv), OK);
	ASSERT_EQ(write("d.bin", "same", key_of(7), true, iv), OK);
	EXPECT_EQ(dir.read("c.bin"), dir.read("d.bin"));
}

TEST_F(FileAccessEncryptedTest, RefusedOpensAndMisuse) {
	Ref<FileAccess> base = FileAccess::open(dir.path("m.bin"), FileAccess::WRITE);
	Ref<FileAccessEncrypted> f;
	f.instantiate();
	{
		ErrorCapture errors;
		Vector<uint8_t> short_key = key_of(8);
		short_key.resize(16);
		EXPECT_EQ(f->open_and_parse(base, short_key, FileAccessEncrypted::MODE_WRITE_AES256), ERR_INVALID_PARAMETER);
		EXPECT_TRUE(errors.contains("Condition \"p_key.size() != 32\" is true. Returning: ERR_INVALID_PARAMETER"));
		EXPECT_EQ(f->open_and_parse(base, key_of(8), FileAccessEncrypted::MODE_WRITE_AES256, true, hex_bytes("0011")), ERR_INVALID_PARAMETER);
		EXPECT_TRUE(errors.contains("Condition \"p_iv.size() != 16\" is true. Returning: ERR_INVALID_PARAMETER"));
		EXPECT_FALSE(f->is_open());
	}
	ASSERT_EQ(f->open_and_parse(base, key_of(8), FileAccessEncrypted::MODE_WRITE_AES256), OK);
	ErrorCapture errors;
	EXPECT_EQ(f->open_and_parse(base, key_of(8), FileAccessEncrypted::MODE_WRITE_AES256), ERR_ALREADY_IN_USE);
	EXPECT_TRUE(errors.contains("Can't open file while another file from path"));
	uint8_t b;
	EXPECT_EQ(f->get_buffer(&b, 1), 0u);
	EXPECT_TRUE(errors.contains("File has not been opened in read mode."));
	EXPECT_FALSE(f->store_buffer(nullptr, 1));
	EXPECT_TRUE(errors.contains("Parameter \"p_src\" is null."));
}

TEST_F(FileAccessEncryptedTest, DestructionWritesAndFailedWriteIsReported) {
	{
		Ref<FileAccess> f = FileAccess::open_encrypted(dir.path("d.bin"), FileAccess::WRITE, key_of(9));
		f->store_string("kept");
	}
	Ref<FileAccess> r = FileAccess::open_encrypted(dir.path("d.bin"), FileAccess::READ, key_of(9));
	ASSERT_TRUE(r.is_valid());
	EXPECT_EQ(read_text(r), "kept");

	// A wrapped file that takes no writes: the close says so.
	Ref<FileAccess> read_only = FileAccess::open(dir.path("d.bin"), FileAccess::READ);
	Ref<FileAccessEncrypted> f;
	f.instantiate();
	ASSERT_EQ(f->open_and_parse(read_only, key_of(9), FileAccessEncrypted::MODE_WRITE_AES256), OK);
	f->store_buffer(text_bytes("lost"));
	ErrorCapture errors;
	f->close();
	EXPECT_EQ(f->get_error(), ERR_FILE_CANT_WRITE);
	EXPECT_TRUE(errors.contains("could not be written completely"));
}

using FileAccessEncryptedThreads = FileAccessEncryptedTest;

TEST_F(FileAccessEncryptedThreads, WritersShareTheGenerator) {
	FileAccessEncrypted::deinitialize(); // the next writer creates it anew
	std::vector<std::thread> threads;
	for (int t = 0; t < 4; t++) {
		threads.emplace_back([this, t]() {
			for (int i = 0; i < 8; i++) {
				write("t" + std::to_string(t) + "_" + std::to_string(i) + ".bin", "same", key_of(10));
			}
		});
	}
	for (std::thread &t : threads) {
		t.join();
	}
	// Every file got its own IV.
	std::vector<std::string> ivs;
	for (int t = 0; t < 4; t++) {
		for (int i = 0; i < 8; i++) {
			const std::vector<uint8_t> raw = dir.read("t" + std::to_string(t) + "_" + std::to_string(i) + ".bin");
			ASSERT_EQ(raw.size(), 44u + 16u);
			ivs.push_back(hex_text(raw.data() + 28, 16));
		}
	}
	std::sort(ivs.begin(), ivs.end());
	EXPECT_EQ(std::unique(ivs.begin(), ivs.end()), ivs.end());
}
