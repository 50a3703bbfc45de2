// Writing and reading 64 MiB through FileAccessWindows in 4 KiB and 1 MiB
// chunks, against fwrite/fread on a FILE opened the same way. The file lives
// in /tmp and stays in the page cache between rounds, so the rows compare
// the layers' own costs (the platform call shapes, path handling, checks).
// Each engine round opens, transfers 64 MiB and closes, as the stdio round.
#include "core/os/os.h"
#include "core/string/string_name.h"
#include "core/variant/variant.h"
#include "drivers/windows/dir_access_windows.h"
#include "drivers/windows/file_access_windows.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr size_t TOTAL = size_t(64) << 20;

// A minimal OS for the file layer (ticks for temporary names).
class BenchOS : public OS {
public:
	void initialize() override {}
	void input_created() override {}
	void set_main_loop(MainLoop *) override {}
	void delete_main_loop() override {}
	void finalize() override {}
	void finalize_core() override {}
	bool check_platform_feature(const String &) override { return false; }
	Vector<String> get_video_adapter_driver_info() const override { return Vector<String>(); }
	String read_string_from_stdin(int64_t) override { return String(); }
	Vector<uint8_t> read_buffer_from_stdin(int64_t) override { return Vector<uint8_t>(); }
	Error get_entropy(uint8_t *, int) override { return ERR_UNAVAILABLE; }
	Error execute(const String &, const List<String> &, String *, int *, bool, Mutex *, bool) override { return ERR_UNAVAILABLE; }
	Error create_process(const String &, const List<String> &, ProcessID *, bool) override { return ERR_UNAVAILABLE; }
	Error kill(const ProcessID &) override { return ERR_UNAVAILABLE; }
	bool is_process_running(const ProcessID &) const override { return false; }
	int get_process_exit_code(const ProcessID &) const override { return -1; }
	bool has_environment(const String &) const override { return false; }
	String get_environment(const String &) const override { return String(); }
	void set_environment(const String &, const String &) const override {}
	void unset_environment(const String &) const override {}
	String get_name() const override { return "Bench"; }
	String get_distribution_name() const override { return String(); }
	String get_version() const override { return String(); }
	MainLoop *get_main_loop() const override { return nullptr; }
	DateTime get_datetime(bool) const override { return DateTime(); }
	TimeZoneInfo get_time_zone_info() const override { return TimeZoneInfo(); }
	void delay_usec(uint32_t) const override {}
	uint64_t get_ticks_usec() const override { return 0; }
};

struct Fixture {
	BenchOS os;
	std::string path;
	std::vector<uint8_t> data;

	Fixture() {
		StringName::setup();
		register_windows_file_access();
		FileAccessWindows::initialize();
		path = "/tmp/orvex_bench_file_" + std::to_string(getpid()) + ".bin";
		data.resize(TOTAL);
		for (size_t i = 0; i < TOTAL; i++) {
			data[i] = uint8_t(i * 131);
		}
	}
	~Fixture() { unlink(path.c_str()); }
};

Fixture &fixture() {
	static Fixture f;
	return f;
}

void BM_Write_Engine(benchmark::State &state) {
	Fixture &fx = fixture();
	const size_t chunk = size_t(state.range(0));
	const String path = String(fx.path.c_str());
	for (auto _ : state) {
		Ref<FileAccess> f = FileAccess::open(path, FileAccess::WRITE);
		for (size_t off = 0; off < TOTAL; off += chunk) {
			f->store_buffer(fx.data.data() + off, chunk);
		}
		f->close();
	}
	state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(TOTAL));
}

void BM_Write_stdio(benchmark::State &state) {
	Fixture &fx = fixture();
	const size_t chunk = size_t(state.range(0));
	for (auto _ : state) {
		FILE *f = fopen(fx.path.c_str(), "wb");
		for (size_t off = 0; off < TOTAL; off += chunk) {
			fwrite(fx.data.data() + off, 1, chunk, f);
		}
		fclose(f);
	}
	state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(TOTAL));
}

void ensure_file(Fixture &p_fx) {
	FILE *f = fopen(p_fx.path.c_str(), "wb");
	fwrite(p_fx.data.data(), 1, TOTAL, f);
	fclose(f);
}

void BM_Read_Engine(benchmark::State &state) {
	Fixture &fx = fixture();
	ensure_file(fx);
	const size_t chunk = size_t(state.range(0));
	std::vector<uint8_t> buf(chunk);
	const String path = String(fx.path.c_str());
	for (auto _ : state) {
		Ref<FileAccess> f = FileAccess::open(path, FileAccess::READ);
		for (size_t off = 0; off < TOTAL; off += chunk) {
			benchmark::DoNotOptimize(f->get_buffer(buf.data(), chunk));
		}
		f->close();
	}
	state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(TOTAL));
}

void BM_Read_stdio(benchmark::State &state) {
	Fixture &fx = fixture();
	ensure_file(fx);
	const size_t chunk = size_t(state.range(0));
	std::vector<uint8_t> buf(chunk);
	for (auto _ : state) {
		FILE *f = fopen(fx.path.c_str(), "rb");
		for (size_t off = 0; off < TOTAL; off += chunk) {
			benchmark::DoNotOptimize(fread(buf.data(), 1, chunk, f));
		}
		fclose(f);
	}
	state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(TOTAL));
}

} // namespace

// Names: "BM_Write/Engine/4096" against "BM_Write/stdio/4096".
BENCHMARK(BM_Write_Engine)->Name("BM_Write/Engine")->Arg(4096)->Arg(1 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Write_stdio)->Name("BM_Write/stdio")->Arg(4096)->Arg(1 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Read_Engine)->Name("BM_Read/Engine")->Arg(4096)->Arg(1 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Read_stdio)->Name("BM_Read/stdio")->Arg(4096)->Arg(1 << 20)->Unit(benchmark::kMillisecond);
