// A setter through the default rendering server's render task against the
// same setter called directly on the canvas culling object. The queued form
// pushes a command (the caller's cost) and the render task runs it; every
// 1024 calls the caller waits for the queue to drain, so the time per call
// includes the execution. Read BM_SetZIndex/Queued against BM_SetZIndex/Direct.
#include "core/config/project_settings.h"
#include "core/os/os.h"
#include "core/object/worker_thread_pool.h"
#include "core/variant/variant.h"
#include "servers/rendering/dummy/rasterizer_dummy.h"
#include "servers/rendering/rendering_server_default.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

constexpr int SYNC_EVERY = 1024;

// Stands in for the platform OS: the rendering settings read feature tags
// and the frame reads the clock; nothing else is used.
class BenchOS : public OS {
public:
	void initialize() override {}
	void input_created() override {}
	void set_main_loop(MainLoop *p_main_loop) override {}
	void delete_main_loop() override {}
	void finalize() override {}
	void finalize_core() override {}
	bool check_platform_feature(const String &p_feature) override { return bool(); }
	Vector<String> get_video_adapter_driver_info() const override { return Vector<String>(); }
	String read_string_from_stdin(int64_t p_buffer_size) override { return String(); }
	Vector<uint8_t> read_buffer_from_stdin(int64_t p_buffer_size) override { return Vector<uint8_t>(); }
	Error get_entropy(uint8_t *r_buffer, int p_bytes) override { return OK; }
	Error execute(const String &p_path, const List<String> &p_arguments, String *r_pipe, int *r_exitcode, bool p_read_stderr, Mutex *p_pipe_mutex, bool p_open_console) override { return OK; }
	Error create_process(const String &p_path, const List<String> &p_arguments, ProcessID *r_child_id, bool p_open_console) override { return OK; }
	Error kill(const ProcessID &p_pid) override { return OK; }
	bool is_process_running(const ProcessID &p_pid) const override { return bool(); }
	int get_process_exit_code(const ProcessID &p_pid) const override { return int(); }
	bool has_environment(const String &p_var) const override { return bool(); }
	String get_environment(const String &p_var) const override { return String(); }
	void set_environment(const String &p_var, const String &p_value) const override {}
	void unset_environment(const String &p_var) const override {}
	String get_name() const override { return String(); }
	String get_distribution_name() const override { return String(); }
	String get_version() const override { return String(); }
	MainLoop *get_main_loop() const override { return nullptr; }
	DateTime get_datetime(bool p_utc) const override { return DateTime(); }
	TimeZoneInfo get_time_zone_info() const override { return TimeZoneInfo(); }
	void delay_usec(uint32_t p_usec) const override {}
	uint64_t get_ticks_usec() const override { return uint64_t(std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch()).count()); }
};

void ensure_setup() {
	static const bool ready = [] {
		if (!StringName::is_configured()) {
			StringName::setup();
		}
		Variant::register_tables();
		memnew(BenchOS);
		memnew(ProjectSettings);
		WorkerThreadPool *pool = memnew(WorkerThreadPool(true));
		pool->init(4, 0.3f);
		RasterizerDummy::make_current();
		return true;
	}();
	(void)ready;
}

// One threaded server for the whole run: a render task lives as long as the
// worker pool.
RenderingServerDefault *threaded_server() {
	static RenderingServerDefault *rs = [] {
		RenderingServerDefault *server = memnew(RenderingServerDefault(true));
		server->init();
		return server;
	}();
	return rs;
}

void BM_SetZIndex_Queued(benchmark::State &state) {
	ensure_setup();
	RenderingServerDefault *rs = threaded_server();
	const RID item = rs->canvas_item_create();
	int z = 0;
	for (auto _ : state) {
		rs->canvas_item_set_z_index(item, z & 1023);
		if (++z % SYNC_EVERY == 0) {
			rs->sync();
		}
	}
	rs->sync();
	rs->free(item);
	rs->sync();
}
BENCHMARK(BM_SetZIndex_Queued)->Name("BM_SetZIndex/Queued");

void BM_SetZIndex_Direct(benchmark::State &state) {
	ensure_setup();
	RendererCanvasCull canvas;
	const RID item = canvas.canvas_item_allocate();
	canvas.canvas_item_initialize(item);
	int z = 0;
	for (auto _ : state) {
		canvas.canvas_item_set_z_index(item, z & 1023);
		benchmark::ClobberMemory();
		++z;
	}
	canvas.free(item);
}
BENCHMARK(BM_SetZIndex_Direct)->Name("BM_SetZIndex/Direct");

} // namespace
