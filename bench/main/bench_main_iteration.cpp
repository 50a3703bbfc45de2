// The per-frame cost of main control's iteration in an empty game without
// pacing: a fixed frame rate (so no frame delay), a main loop that does
// nothing, no servers. What is measured is the frame timer, the physics step
// bookkeeping, the message queue flushes and the once-a-second publication.
#include "main/main.h"
#include "main/main_iteration_internal.h"
#include "main/main_startup_state.h"
#include "main/performance.h"

#include "core/config/engine.h"
#include "core/config/project_settings.h"
#include "core/object/class_db.h"
#include "core/object/message_queue.h"
#include "core/os/main_loop.h"
#include "core/string/string_name.h"
#include "core/variant/variant.h"
#include "platform/windows/os_windows.h"

#include <benchmark/benchmark.h>

namespace {

class EmptyLoop : public MainLoop {
public:
	bool physics_process(double) override { return false; }
	bool process(double) override { return false; }
};

void BM_MainIteration(benchmark::State &state) {
	StringName::setup();
	Variant::register_tables();
	OS_Windows *os = memnew(OS_Windows(nullptr));
	Engine *engine = memnew(Engine);
	ProjectSettings *settings = memnew(ProjectSettings);
	_GLOBAL_DEF("debug/settings/stdout/print_fps", false);
	MessageQueue *queue = memnew(MessageQueue);
	Performance *performance = memnew(Performance);
	EmptyLoop *loop = memnew(EmptyLoop);
	os->set_main_loop(loop);

	MainStartupState &startup = main_startup_state();
	startup.fixed_fps = 60;
	startup.performance = performance;
	startup.message_queue = queue;
	main_iteration_state().main_timer_sync.init(os->get_ticks_usec());

	for (auto _ : state) {
		benchmark::DoNotOptimize(Main::iteration());
	}
	state.SetItemsProcessed(state.iterations());

	os->set_main_loop(nullptr);
	memdelete(loop);
	startup = MainStartupState();
	memdelete(performance);
	memdelete(queue);
	memdelete(settings);
	memdelete(engine);
	memdelete(os);
	ClassDB::cleanup_defaults();
	ObjectDB::cleanup();
	Variant::unregister_tables();
	ClassDB::cleanup();
	StringName::cleanup();
}
BENCHMARK(BM_MainIteration);

} // namespace
