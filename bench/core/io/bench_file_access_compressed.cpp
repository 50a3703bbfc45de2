// Reading a Zstandard block-compressed ("VCPF") file through FileAccess
// against the same file read with stdio and its blocks decompressed by direct
// libzstd calls into the same caller chunks. Both sides open the file, parse
// the header and block table and deliver every byte in 64 KiB reads; the
// ratio row is "BM_ReadVCPF/Engine" against "BM_ReadVCPF/zstd".
#include "core/io/file_access.h"
#include "bench/core/io/bench_mixed_data.h"

#include "core/string/string_name.h"

#include <benchmark/benchmark.h>

#include <zstd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr size_t DATA_SIZE = 16 << 20;
constexpr uint32_t BLOCK_SIZE = 4096;
constexpr size_t READ_CHUNK = 64 << 10;

// A read-only stdio file, standing in for the platform's file class, which
// the benchmark executable does not have.
class BenchStdioFile : public FileAccess {
	VXCLASS(BenchStdioFile, FileAccess);

	FILE *f = nullptr;
	mutable bool eof = false;

public:
	using FileAccess::get_buffer;
	using FileAccess::store_buffer;

	BitField<FileAccess::UnixPermissionFlags> _get_unix_permissions(const String &) override { return 0; }
	Error _set_unix_permissions(const String &, BitField<FileAccess::UnixPermissionFlags>) override { return FAILED; }
	bool _get_hidden_attribute(const String &) override { return false; }
	Error _set_hidden_attribute(const String &, bool) override { return FAILED; }
	bool _get_read_only_attribute(const String &) override { return false; }
	Error _set_read_only_attribute(const String &, bool) override { return FAILED; }
	Error open_internal(const String &p_path, int p_mode_flags) override {
		close();
		if (p_mode_flags != READ) {
			return ERR_UNAVAILABLE;
		}
		f = fopen(p_path.utf8().get_data(), "rb");
		return f ? OK : ERR_FILE_CANT_OPEN;
	}
	uint64_t _get_modified_time(const String &) override { return 0; }
	uint64_t _get_access_time(const String &) override { return 0; }
	int64_t _get_size(const String &) override { return -1; }
	bool is_open() const override { return f != nullptr; }
	void seek(uint64_t p_position) override {
		eof = false;
		fseeko(f, off_t(p_position), SEEK_SET);
	}
	void seek_end(int64_t p_position) override { fseeko(f, off_t(p_position), SEEK_END); }
	uint64_t get_position() const override { return uint64_t(ftello(f)); }
	uint64_t get_length() const override {
		const off_t pos = ftello(f);
		fseeko(f, 0, SEEK_END);
		const off_t len = ftello(f);
		fseeko(f, pos, SEEK_SET);
		return uint64_t(len);
	}
	bool eof_reached() const override { return eof; }
	uint64_t get_buffer(uint8_t *p_dst, uint64_t p_length) const override {
		const size_t n = fread(p_dst, 1, size_t(p_length), f);
		eof = n < p_length;
		return n;
	}
	Error get_error() const override { return eof ? ERR_FILE_EOF : OK; }
	Error resize(int64_t) override { return ERR_UNAVAILABLE; }
	void flush() override {}
	bool store_buffer(const uint8_t *, uint64_t) override { return false; }
	void close() override {
		if (f) {
			fclose(f);
			f = nullptr;
		}
	}
	bool file_exists(const String &) override { return false; }
	~BenchStdioFile() override { close(); }
};

void put_u32(std::vector<uint8_t> &r_out, uint32_t p_value) {
	for (int i = 0; i < 4; i++) {
		r_out.push_back(uint8_t(p_value >> (8 * i)));
	}
}

uint32_t get_u32(const uint8_t *p_bytes) {
	return uint32_t(p_bytes[0]) | (uint32_t(p_bytes[1]) << 8) | (uint32_t(p_bytes[2]) << 16) | (uint32_t(p_bytes[3]) << 24);
}

// The file both sides read, written once: the block layout with every
// block compressed by libzstd at level 3.
// Removes the file when the process ends.
struct TempFile {
	std::string path;
	~TempFile() {
		if (!path.empty()) {
			unlink(path.c_str());
		}
	}
};

const std::string &vcpf_path() {
	static const TempFile file = [] {
		const std::vector<uint8_t> data = make_mixed_data(DATA_SIZE, 2026);
		const uint32_t count = uint32_t(data.size() / BLOCK_SIZE + 1);
		std::vector<uint8_t> image;
		image.insert(image.end(), { 'V', 'C', 'P', 'F' });
		put_u32(image, 2); // Zstandard
		put_u32(image, BLOCK_SIZE);
		put_u32(image, uint32_t(data.size()));
		const size_t table = image.size();
		image.resize(image.size() + 4 * count);
		std::vector<uint8_t> block(ZSTD_compressBound(BLOCK_SIZE));
		for (uint32_t i = 0; i < count; i++) {
			const size_t from = size_t(i) * BLOCK_SIZE;
			const size_t n = i == count - 1 ? data.size() % BLOCK_SIZE : BLOCK_SIZE;
			const size_t c = ZSTD_compress(block.data(), block.size(), data.data() + from, n, 3);
			memcpy(image.data() + table + 4 * i, &c, 4);
			image.insert(image.end(), block.begin(), block.begin() + long(c));
		}
		image.insert(image.end(), { 'V', 'C', 'P', 'F' });
		char name[] = "/tmp/orvex_bench_vcpf_XXXXXX";
		const int fd = mkstemp(name);
		FILE *out = fdopen(fd, "wb");
		fwrite(image.data(), 1, image.size(), out);
		fclose(out);
		return TempFile{ std::string(name) };
	}();
	return file.path;
}

void BM_ReadVCPF_Engine(benchmark::State &state) {
	// Objects need the interned-name table.
	if (!StringName::is_configured()) {
		StringName::setup();
	}
	FileAccess::make_default<BenchStdioFile>(FileAccess::ACCESS_FILESYSTEM);
	const String path = vcpf_path().c_str();
	std::vector<uint8_t> chunk(READ_CHUNK);
	for (auto _ : state) {
		Ref<FileAccess> f = FileAccess::open_compressed(path, FileAccess::READ, FileAccess::COMPRESSION_ZSTD);
		uint64_t total = 0;
		for (uint64_t n; (n = f->get_buffer(chunk.data(), chunk.size())) > 0;) {
			total += n;
		}
		if (total != DATA_SIZE) {
			state.SkipWithError("short read");
		}
		benchmark::DoNotOptimize(chunk.data());
	}
	state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(DATA_SIZE));
}

void BM_ReadVCPF_Zstd(benchmark::State &state) {
	std::vector<uint8_t> chunk(READ_CHUNK);
	ZSTD_DCtx *dctx = ZSTD_createDCtx();
	for (auto _ : state) {
		FILE *f = fopen(vcpf_path().c_str(), "rb");
		uint8_t header[16];
		fread(header, 1, 16, f);
		const uint32_t block_size = get_u32(header + 8);
		const uint32_t total = get_u32(header + 12);
		const uint32_t count = total / block_size + 1;
		std::vector<uint32_t> sizes(count);
		fread(sizes.data(), 4, count, f);
		uint32_t largest = 0;
		for (uint32_t s : sizes) {
			largest = std::max(largest, s);
		}
		std::vector<uint8_t> comp(largest), block(block_size);
		size_t filled = 0;
		uint64_t delivered = 0;
		for (uint32_t i = 0; i < count; i++) {
			fread(comp.data(), 1, sizes[i], f);
			const size_t n = ZSTD_decompressDCtx(dctx, block.data(), block.size(), comp.data(), sizes[i]);
			for (size_t at = 0; at < n;) {
				const size_t take = std::min(n - at, chunk.size() - filled);
				memcpy(chunk.data() + filled, block.data() + at, take);
				filled += take;
				at += take;
				if (filled == chunk.size()) {
					delivered += filled;
					filled = 0;
				}
			}
		}
		delivered += filled;
		fclose(f);
		if (delivered != DATA_SIZE) {
			state.SkipWithError("short read");
		}
		benchmark::DoNotOptimize(chunk.data());
	}
	ZSTD_freeDCtx(dctx);
	state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(DATA_SIZE));
}

} // namespace

BENCHMARK(BM_ReadVCPF_Engine)->Name("BM_ReadVCPF/Engine")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadVCPF_Zstd)->Name("BM_ReadVCPF/zstd")->Unit(benchmark::kMillisecond);
