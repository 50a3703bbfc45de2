// Reading every file of a mounted data pack (1,000 small files and a few
// large ones) against reading the same files loose from a folder with stdio.
// "BM_ReadAll/Engine/..." opens each file through FileAccess (the registry
// lookup, a pack handle over the pack file, one read); "BM_ReadAll/stdio/..."
// does fopen, a size query, fread and fclose per file. Files are in the page
// cache after the first round in both cases, so the rows compare the layers'
// own costs. The pack is written once per process by the test pack writer.
#include "core/io/file_access_pack.h"
#include "drivers/windows/dir_access_windows.h"
#include "drivers/windows/file_access_windows.h"
#include "tests/support/pack_test_writer.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

struct Fixture {
	std::filesystem::path root;
	std::vector<std::string> names;
	std::vector<std::string> loose_paths;
	std::vector<String> res_paths;
	size_t total_bytes = 0;
	PackedData *packs = nullptr;

	Fixture() {
		register_windows_file_access();
		FileAccessWindows::initialize();
		char tmpl[] = "/tmp/orvex_bench_pack_XXXXXX";
		if (!mkdtemp(tmpl)) {
			abort();
		}
		root = tmpl;
		std::mt19937 rng{ 7 };
		PackTestWriter writer;
		auto add = [&](const std::string &p_name, size_t p_size) {
			std::vector<uint8_t> data(p_size);
			for (uint8_t &b : data) {
				b = uint8_t(rng());
			}
			const std::filesystem::path loose = root / "loose" / p_name;
			std::filesystem::create_directories(loose.parent_path());
			std::ofstream(loose, std::ios::binary).write(reinterpret_cast<const char *>(data.data()), std::streamsize(data.size()));
			writer.add(p_name, data);
			names.push_back(p_name);
			loose_paths.push_back(loose.string());
			res_paths.push_back(String(("res://" + p_name).c_str()));
			total_bytes += p_size;
		};
		for (int i = 0; i < 1000; i++) {
			add("small/dir" + std::to_string(i % 20) + "/file" + std::to_string(i) + ".res", 200 + rng() % 4000);
		}
		for (int i = 0; i < 4; i++) {
			add("large/blob" + std::to_string(i) + ".bin", size_t(4) << 20);
		}
		const std::vector<uint8_t> pack = writer.build();
		const std::filesystem::path pack_path = root / "game.pck";
		std::ofstream(pack_path, std::ios::binary).write(reinterpret_cast<const char *>(pack.data()), std::streamsize(pack.size()));
		packs = memnew(PackedData);
		if (packs->mount_pack(String(pack_path.string().c_str())) != OK) {
			abort();
		}
	}
	~Fixture() {
		memdelete(packs);
		std::error_code ec;
		std::filesystem::remove_all(root, ec);
	}
};

Fixture &fixture() {
	static Fixture f;
	return f;
}

void BM_ReadAll_Engine(benchmark::State &state) {
	Fixture &fx = fixture();
	std::vector<uint8_t> buf(size_t(4) << 20);
	for (auto _ : state) {
		size_t sum = 0;
		for (const String &path : fx.res_paths) {
			Ref<FileAccess> f = FileAccess::open(path, FileAccess::READ);
			const uint64_t len = f->get_length();
			sum += f->get_buffer(buf.data(), len);
		}
		benchmark::DoNotOptimize(sum);
	}
	state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(fx.total_bytes));
}

void BM_ReadAll_stdio(benchmark::State &state) {
	Fixture &fx = fixture();
	std::vector<uint8_t> buf(size_t(4) << 20);
	for (auto _ : state) {
		size_t sum = 0;
		for (const std::string &path : fx.loose_paths) {
			FILE *f = fopen(path.c_str(), "rb");
			fseeko(f, 0, SEEK_END);
			const off_t len = ftello(f);
			fseeko(f, 0, SEEK_SET);
			sum += fread(buf.data(), 1, size_t(len), f);
			fclose(f);
		}
		benchmark::DoNotOptimize(sum);
	}
	state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(fx.total_bytes));
}

} // namespace

BENCHMARK(BM_ReadAll_Engine)->Name("BM_ReadAll/Engine/pack")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadAll_stdio)->Name("BM_ReadAll/stdio/pack")->Unit(benchmark::kMillisecond);
