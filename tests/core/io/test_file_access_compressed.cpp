#include "core/io/file_access_compressed.h"

#include "tests/support/io_test_dir.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

std::vector<uint8_t> sample(size_t p_size, uint32_t p_seed = 7) {
	std::mt19937 rng{ p_seed };
	std::vector<uint8_t> out(p_size);
	for (size_t i = 0; i < p_size; i++) {
		out[i] = (rng() % 3 == 0) ? uint8_t(rng()) : uint8_t("compressed file "[i % 16]);
	}
	return out;
}

uint32_t u32_at(const std::vector<uint8_t> &p_bytes, size_t p_at) {
	uint32_t v;
	memcpy(&v, p_bytes.data() + p_at, 4);
	return v;
}

void put_u32(std::vector<uint8_t> &r_bytes, size_t p_at, uint32_t p_value) {
	memcpy(r_bytes.data() + p_at, &p_value, 4);
}

class FileAccessCompressedTest : public testing::Test {
protected:
	IoTestDir dir;

	void write(const std::string &p_rel, const std::vector<uint8_t> &p_bytes, FileAccess::CompressionMode p_mode = FileAccess::COMPRESSION_ZSTD) {
		Ref<FileAccess> f = FileAccess::open_compressed(dir.path(p_rel), FileAccess::WRITE, p_mode);
		ASSERT_TRUE(f.is_valid());
		ASSERT_TRUE(f->store_buffer(p_bytes.data(), p_bytes.size()));
		f->close();
		ASSERT_EQ(f->get_error(), OK);
	}

	Ref<FileAccess> open_read(const std::string &p_rel, FileAccess::CompressionMode p_mode = FileAccess::COMPRESSION_ZSTD) {
		return FileAccess::open_compressed(dir.path(p_rel), FileAccess::READ, p_mode);
	}

	std::vector<uint8_t> read_all(const Ref<FileAccess> &p_f) {
		std::vector<uint8_t> out(p_f->get_length());
		EXPECT_EQ(p_f->get_buffer(out.data(), out.size()), out.size());
		return out;
	}

	// The open error of a crafted file.
	Error open_error(const std::vector<uint8_t> &p_raw) {
		dir.write("crafted.vcpf", p_raw);
		Ref<FileAccess> f = open_read("crafted.vcpf");
		EXPECT_EQ(f.is_null(), FileAccess::get_open_error() != OK);
		return FileAccess::get_open_error();
	}
};

} // namespace

TEST_F(FileAccessCompressedTest, RoundTripsInEveryWritableMode) {
	const std::vector<uint8_t> data = sample(10000);
	for (FileAccess::CompressionMode mode : { FileAccess::COMPRESSION_FASTLZ, FileAccess::COMPRESSION_DEFLATE, FileAccess::COMPRESSION_ZSTD, FileAccess::COMPRESSION_GZIP }) {
		write("f.vcpf", data, mode);
		// The mode comes from the file, whatever the opener configured.
		Ref<FileAccess> f = open_read("f.vcpf", FileAccess::COMPRESSION_FASTLZ);
		ASSERT_TRUE(f.is_valid()) << mode;
		EXPECT_EQ(f->get_length(), data.size());
		EXPECT_EQ(read_all(f), data) << mode;
	}
}

TEST_F(FileAccessCompressedTest, LayoutHasOneBlockPastTheLastFullOne) {
	struct Case {
		size_t total;
		uint32_t blocks;
	};
	for (const Case &c : { Case{ 0, 1 }, Case{ 4095, 1 }, Case{ 4096, 2 }, Case{ 8192, 3 }, Case{ 10000, 3 } }) {
		write("f.vcpf", sample(c.total));
		const std::vector<uint8_t> raw = dir.read("f.vcpf");
		ASSERT_GE(raw.size(), 20u);
		EXPECT_EQ(std::string(raw.begin(), raw.begin() + 4), "VCPF");
		EXPECT_EQ(u32_at(raw, 4), uint32_t(Compression::MODE_ZSTD));
		EXPECT_EQ(u32_at(raw, 8), 4096u);
		EXPECT_EQ(u32_at(raw, 12), c.total);
		uint64_t sum = 0;
		for (uint32_t i = 0; i < c.blocks; i++) {
			sum += u32_at(raw, 16 + 4 * i);
		}
		// Header, size table, blocks without gaps, the magic again.
		EXPECT_EQ(raw.size(), 16 + 4 * c.blocks + sum + 4) << c.total;
		EXPECT_EQ(std::string(raw.end() - 4, raw.end()), "VCPF");

		Ref<FileAccess> f = open_read("f.vcpf");
		ASSERT_TRUE(f.is_valid()) << c.total;
		EXPECT_EQ(read_all(f), sample(c.total)) << c.total;
	}
}

TEST_F(FileAccessCompressedTest, EndOfFileNeedsAReadAtLeastTwoBytesShort) {
	write("empty.vcpf", {});
	Ref<FileAccess> f = open_read("empty.vcpf");
	ASSERT_TRUE(f.is_valid());
	uint8_t buf[100];
	EXPECT_EQ(f->get_buffer(buf, 1), 0u);
	EXPECT_FALSE(f->eof_reached());
	EXPECT_EQ(f->get_buffer(buf, 1), 0u);
	EXPECT_TRUE(f->eof_reached());
	EXPECT_EQ(f->get_error(), ERR_FILE_EOF);

	const std::vector<uint8_t> data = sample(5000);
	write("f.vcpf", data);
	f = open_read("f.vcpf");
	f->seek(data.size() - 1);
	EXPECT_EQ(f->get_buffer(buf, 100), 1u);
	EXPECT_EQ(buf[0], data.back());
	EXPECT_TRUE(f->eof_reached());

	f->seek(data.size() - 1);
	EXPECT_FALSE(f->eof_reached());
	EXPECT_EQ(f->get_buffer(buf, 2), 1u);
	EXPECT_FALSE(f->eof_reached());
	EXPECT_EQ(f->get_buffer(buf, 2), 0u);
	EXPECT_TRUE(f->eof_reached());
}

TEST_F(FileAccessCompressedTest, SeeksAcrossBlocks) {
	const std::vector<uint8_t> data = sample(20000);
	write("f.vcpf", data);
	Ref<FileAccess> f = open_read("f.vcpf");
	ASSERT_TRUE(f.is_valid());
	for (uint64_t pos : { uint64_t(12345), uint64_t(10), uint64_t(4095), uint64_t(4096), uint64_t(19999), uint64_t(0) }) {
		f->seek(pos);
		EXPECT_EQ(f->get_position(), pos);
		EXPECT_EQ(f->get_8(), data[pos]) << pos;
	}
	// Seeking to the very end keeps the reported position.
	f->seek(300);
	f->seek(data.size());
	EXPECT_EQ(f->get_position(), 300u);
	uint8_t b;
	EXPECT_EQ(f->get_buffer(&b, 1), 0u);
	EXPECT_TRUE(f->eof_reached());
	{
		ErrorCapture errors;
		f->seek(data.size() + 1);
		EXPECT_TRUE(errors.contains("Condition \"p_position > read_total\" is true."));
	}
	f->seek_end(-2);
	EXPECT_EQ(f->get_8(), data[data.size() - 2]);

	// Writing: seek back and overwrite; never beyond what was written.
	Ref<FileAccess> w = FileAccess::open_compressed(dir.path("w.vcpf"), FileAccess::WRITE);
	w->store_buffer(data.data(), 100);
	w->seek(10);
	w->store_8(0xEE);
	{
		ErrorCapture errors;
		w->seek(101);
		EXPECT_TRUE(errors.contains("Condition \"p_position > write_max\" is true."));
	}
	EXPECT_EQ(w->get_length(), 100u);
	w->close();
	Ref<FileAccess> r = open_read("w.vcpf");
	std::vector<uint8_t> expected(data.begin(), data.begin() + 100);
	expected[10] = 0xEE;
	EXPECT_EQ(read_all(r), expected);
}

TEST_F(FileAccessCompressedTest, ShortFastLZFileReadsBack) {
	const std::vector<uint8_t> five = { 'h', 'e', 'l', 'l', 'o' };
	write("five.vcpf", five, FileAccess::COMPRESSION_FASTLZ);
	Ref<FileAccess> f = open_read("five.vcpf");
	ASSERT_TRUE(f.is_valid());
	EXPECT_EQ(read_all(f), five);
}

TEST_F(FileAccessCompressedTest, RefusedOpens) {
	write("f.vcpf", sample(100));
	{
		ErrorCapture errors;
		Ref<FileAccess> f = FileAccess::open_compressed(dir.path("f.vcpf"), FileAccess::READ_WRITE);
		EXPECT_TRUE(f.is_null());
		EXPECT_EQ(FileAccess::get_open_error(), ERR_UNAVAILABLE);
		EXPECT_TRUE(errors.contains("Condition \"p_mode_flags == READ_WRITE\" is true. Returning: ERR_UNAVAILABLE"));
	}
	{
		// Another magic.
		Ref<FileAccessCompressed> f;
		f.instantiate();
		f->configure("RSCC");
		EXPECT_EQ(f->open_internal(dir.path("f.vcpf"), FileAccess::READ), ERR_FILE_UNRECOGNIZED);
		EXPECT_FALSE(f->is_open());
	}
	{
		// Brotli can't compress: refused before the target is touched.
		ErrorCapture errors;
		Ref<FileAccess> f = FileAccess::open_compressed(dir.path("f.vcpf"), FileAccess::WRITE, FileAccess::COMPRESSION_BROTLI);
		EXPECT_TRUE(f.is_null());
		EXPECT_EQ(FileAccess::get_open_error(), ERR_UNAVAILABLE);
		EXPECT_EQ(dir.read("f.vcpf").size(), 16 + 4 + u32_at(dir.read("f.vcpf"), 16) + 4u);
	}
	{
		ErrorCapture errors;
		Ref<FileAccess> f = FileAccess::open_compressed(dir.path("missing/f.vcpf"), FileAccess::READ);
		EXPECT_TRUE(f.is_null());
		EXPECT_NE(FileAccess::get_open_error(), OK);
	}
}

TEST_F(FileAccessCompressedTest, CorruptHeadersAndBlocksAreRefused) {
	const std::vector<uint8_t> data = sample(10000);
	write("good.vcpf", data, FileAccess::COMPRESSION_FASTLZ);
	const std::vector<uint8_t> good = dir.read("good.vcpf");
	ASSERT_EQ(open_error(good), OK);

	struct Case {
		const char *what;
		size_t at;
		uint32_t value;
		const char *report;
	};
	const Case cases[] = {
		{ "block size 0", 8, 0, "with block size 0, it is corrupted." },
		{ "unknown mode", 4, 9, "unknown compression mode" },
		// 2^32 - 1 bytes in 1-byte blocks: a table far larger than the file.
		{ "total beyond the table", 12, 0xFFFFFFFFu, "block table runs past the end" },
		{ "block size 1", 8, 1, "block table runs past the end" },
		{ "block past the end", 16, 0x7FFFFFFFu, "a block runs past the end" },
		// One block of 3000 bytes: the stored block holds more.
		{ "total too small", 12, 3000, "Compressed file is corrupt." },
	};
	for (const Case &c : cases) {
		std::vector<uint8_t> raw = good;
		put_u32(raw, c.at, c.value);
		ErrorCapture errors;
		EXPECT_EQ(open_error(raw), ERR_FILE_CORRUPT) << c.what;
		EXPECT_TRUE(errors.contains(c.report)) << c.what;
	}

	// Block sizes that swap two blocks' lengths: the first decodes to
	// garbage length; FastLZ gives 0 or a short count, never accepted.
	{
		std::vector<uint8_t> raw = good;
		const uint32_t a = u32_at(raw, 16), b = u32_at(raw, 20);
		put_u32(raw, 16, b);
		put_u32(raw, 20, a);
		ErrorCapture errors;
		EXPECT_NE(open_error(raw), OK);
	}
	// A last block that decodes to more than its share (1808 bytes where
	// the total leaves 808) fails the read that reaches it.
	{
		std::vector<uint8_t> raw = good;
		put_u32(raw, 12, 9000);
		dir.write("long_last.vcpf", raw);
		Ref<FileAccess> f = open_read("long_last.vcpf");
		ASSERT_TRUE(f.is_valid());
		std::vector<uint8_t> out(9000);
		ErrorCapture errors;
		EXPECT_EQ(f->get_buffer(out.data(), out.size()), 0u);
		EXPECT_TRUE(errors.contains("Compressed file is corrupt."));
	}
	// A damaged later block fails the read that reaches it, not the open.
	{
		std::vector<uint8_t> raw = good;
		const size_t second = 16 + 12 + u32_at(raw, 16);
		for (size_t i = 0; i < 8; i++) {
			raw[second + i] = 0xFF;
		}
		dir.write("late.vcpf", raw);
		Ref<FileAccess> f = open_read("late.vcpf");
		ASSERT_TRUE(f.is_valid());
		std::vector<uint8_t> out(data.size());
		ErrorCapture errors;
		EXPECT_EQ(f->get_buffer(out.data(), out.size()), 0u);
		EXPECT_TRUE(errors.contains("Compressed file is corrupt."));
	}
	// A file cut inside its header.
	{
		std::vector<uint8_t> raw(good.begin(), good.begin() + 10);
		ErrorCapture errors;
		EXPECT_EQ(open_error(raw), ERR_FILE_CORRUPT);
	}
}

TEST_F(FileAccessCompressedTest, MisuseIsReported) {
	Ref<FileAccessCompressed> f;
	f.instantiate();
	uint8_t b = 0;
	{
		ErrorCapture errors;
		EXPECT_EQ(f->get_buffer(&b, 1), 0u);
		EXPECT_FALSE(f->store_buffer(&b, 1));
		EXPECT_EQ(f->get_position(), 0u);
		EXPECT_EQ(f->get_length(), 0u);
		EXPECT_TRUE(errors.contains("File must be opened before use."));
	}
	write("f.vcpf", sample(10));
	Ref<FileAccess> r = open_read("f.vcpf");
	Ref<FileAccess> w = FileAccess::open_compressed(dir.path("g.vcpf"), FileAccess::WRITE);
	ErrorCapture errors;
	EXPECT_FALSE(r->store_buffer(&b, 1));
	EXPECT_TRUE(errors.contains("File has not been opened in write mode."));
	EXPECT_EQ(w->get_buffer(&b, 1), 0u);
	EXPECT_TRUE(errors.contains("File has not been opened in read mode."));
	EXPECT_EQ(r->resize(3), ERR_UNAVAILABLE);
}

TEST_F(FileAccessCompressedTest, FailedWriteAtCloseIsReported) {
	// The device that refuses every write: the blocks can't be stored.
	Ref<FileAccess> f = FileAccess::open_compressed("/dev/full", FileAccess::WRITE, FileAccess::COMPRESSION_FASTLZ);
	if (f.is_null()) {
		GTEST_SKIP() << "no /dev/full";
	}
	std::mt19937 rng{ 3 };
	std::vector<uint8_t> noise(1 << 20);
	for (uint8_t &v : noise) {
		v = uint8_t(rng());
	}
	ASSERT_TRUE(f->store_buffer(noise.data(), noise.size()));
	ErrorCapture errors;
	f->close();
	EXPECT_EQ(f->get_error(), ERR_FILE_CANT_WRITE);
	EXPECT_TRUE(errors.contains("Error writing compressed file"));
	EXPECT_FALSE(f->is_open());
}
