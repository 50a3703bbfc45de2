// The worker pool against plain std::thread code doing the same work with the
// same number of threads. Names: "BM_x/Engine/n" and "BM_x/std/n" form one
// ratio row.
//   TinyTasks:  n tasks of a few nanoseconds each, added one by one and each
//               waited for / n items split evenly over threads started for
//               the batch.
//   LargeTasks: n tasks of about a millisecond each / one std::thread each.
//   TinyGroup:  a group of n tiny elements / static slices over the threads.
//   LargeGroup: a group of n large elements / static slices over the threads.
#include "core/object/worker_thread_pool.h"
#include "core/string/string_name.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

int thread_count() {
	static const int count = int(std::max(2u, std::thread::hardware_concurrency()));
	return count;
}

WorkerThreadPool *pool() {
	// Lives for the whole run; its threads sleep between benchmarks.
	static WorkerThreadPool *const instance = [] {
		// The pool (and the names its class holds) is never freed: no leak
		// report at exit.
		leak_reporting_enabled = false;
		if (!StringName::is_configured()) {
			StringName::setup();
		}
		WorkerThreadPool *p = memnew(WorkerThreadPool(false));
		// Every benchmark queues high priority: the low-priority cap would
		// only measure the cap.
		p->init(thread_count(), 0.3f);
		return p;
	}();
	return instance;
}

constexpr uint32_t LARGE_STEPS = 400000;

// Deterministic busy work the optimiser cannot drop.
uint64_t spin(uint64_t p_seed, uint32_t p_steps) {
	uint64_t x = p_seed | 1;
	for (uint32_t i = 0; i < p_steps; i++) {
		x ^= x << 13;
		x ^= x >> 7;
		x ^= x << 17;
	}
	return x;
}

struct Work {
	std::atomic<uint64_t> sink { 0 };
	uint32_t steps = 0;
};

void item(Work &p_work, uint32_t p_index) {
	p_work.sink.fetch_add(spin(p_index, p_work.steps), std::memory_order_relaxed);
}

void task_entry(void *p_work) {
	Work &work = *static_cast<Work *>(p_work);
	item(work, 1);
}

void group_entry(void *p_work, uint32_t p_index) {
	item(*static_cast<Work *>(p_work), p_index);
}

// Runs p_count items split over the pool's number of threads, each started
// for this batch.
void std_slices(Work &p_work, uint32_t p_count) {
	const uint32_t threads = uint32_t(thread_count());
	std::vector<std::thread> workers;
	workers.reserve(threads);
	for (uint32_t t = 0; t < threads; t++) {
		workers.emplace_back([&p_work, t, threads, p_count] {
			const uint32_t begin = uint32_t(uint64_t(p_count) * t / threads);
			const uint32_t end = uint32_t(uint64_t(p_count) * (t + 1) / threads);
			for (uint32_t i = begin; i < end; i++) {
				item(p_work, i);
			}
		});
	}
	for (std::thread &w : workers) {
		w.join();
	}
}

void BM_TinyTasks_Engine(benchmark::State &p_state) {
	WorkerThreadPool *p = pool();
	const uint32_t n = uint32_t(p_state.range(0));
	Work work;
	work.steps = 8;
	std::vector<WorkerThreadPool::TaskID> ids(n);
	for (auto _ : p_state) {
		for (uint32_t i = 0; i < n; i++) {
			ids[i] = p->add_native_task(&task_entry, &work, true);
		}
		for (uint32_t i = 0; i < n; i++) {
			p->wait_for_task_completion(ids[i]);
		}
	}
	benchmark::DoNotOptimize(work.sink.load());
	p_state.SetItemsProcessed(int64_t(p_state.iterations()) * n);
}

void BM_TinyTasks_std(benchmark::State &p_state) {
	const uint32_t n = uint32_t(p_state.range(0));
	Work work;
	work.steps = 8;
	for (auto _ : p_state) {
		std_slices(work, n);
	}
	benchmark::DoNotOptimize(work.sink.load());
	p_state.SetItemsProcessed(int64_t(p_state.iterations()) * n);
}

void BM_LargeTasks_Engine(benchmark::State &p_state) {
	WorkerThreadPool *p = pool();
	const uint32_t n = uint32_t(p_state.range(0));
	Work work;
	work.steps = LARGE_STEPS;
	std::vector<WorkerThreadPool::TaskID> ids(n);
	for (auto _ : p_state) {
		for (uint32_t i = 0; i < n; i++) {
			ids[i] = p->add_native_task(&task_entry, &work, true);
		}
		for (uint32_t i = 0; i < n; i++) {
			p->wait_for_task_completion(ids[i]);
		}
	}
	benchmark::DoNotOptimize(work.sink.load());
	p_state.SetItemsProcessed(int64_t(p_state.iterations()) * n);
}

void BM_LargeTasks_std(benchmark::State &p_state) {
	const uint32_t n = uint32_t(p_state.range(0));
	Work work;
	work.steps = LARGE_STEPS;
	std::vector<std::thread> threads;
	threads.reserve(n);
	for (auto _ : p_state) {
		for (uint32_t i = 0; i < n; i++) {
			threads.emplace_back([&work] { item(work, 1); });
		}
		for (std::thread &t : threads) {
			t.join();
		}
		threads.clear();
	}
	benchmark::DoNotOptimize(work.sink.load());
	p_state.SetItemsProcessed(int64_t(p_state.iterations()) * n);
}

void group_benchmark(benchmark::State &p_state, uint32_t p_steps) {
	WorkerThreadPool *p = pool();
	const uint32_t n = uint32_t(p_state.range(0));
	Work work;
	work.steps = p_steps;
	for (auto _ : p_state) {
		const WorkerThreadPool::GroupID group = p->add_native_group_task(&group_entry, &work, int(n), -1, true);
		p->wait_for_group_task_completion(group);
	}
	benchmark::DoNotOptimize(work.sink.load());
	p_state.SetItemsProcessed(int64_t(p_state.iterations()) * n);
}

void std_group_benchmark(benchmark::State &p_state, uint32_t p_steps) {
	const uint32_t n = uint32_t(p_state.range(0));
	Work work;
	work.steps = p_steps;
	for (auto _ : p_state) {
		std_slices(work, n);
	}
	benchmark::DoNotOptimize(work.sink.load());
	p_state.SetItemsProcessed(int64_t(p_state.iterations()) * n);
}

void BM_TinyGroup_Engine(benchmark::State &p_state) {
	group_benchmark(p_state, 8);
}
void BM_TinyGroup_std(benchmark::State &p_state) {
	std_group_benchmark(p_state, 8);
}
void BM_LargeGroup_Engine(benchmark::State &p_state) {
	group_benchmark(p_state, LARGE_STEPS);
}
void BM_LargeGroup_std(benchmark::State &p_state) {
	std_group_benchmark(p_state, LARGE_STEPS);
}

} // namespace

BENCHMARK(BM_TinyTasks_Engine)->Name("BM_TinyTasks/Engine")->Arg(1000)->Arg(10000)->UseRealTime();
BENCHMARK(BM_TinyTasks_std)->Name("BM_TinyTasks/std")->Arg(1000)->Arg(10000)->UseRealTime();
BENCHMARK(BM_LargeTasks_Engine)->Name("BM_LargeTasks/Engine")->Arg(4)->Arg(16)->UseRealTime();
BENCHMARK(BM_LargeTasks_std)->Name("BM_LargeTasks/std")->Arg(4)->Arg(16)->UseRealTime();
BENCHMARK(BM_TinyGroup_Engine)->Name("BM_TinyGroup/Engine")->Arg(1000)->Arg(100000)->Arg(1000000)->UseRealTime();
BENCHMARK(BM_TinyGroup_std)->Name("BM_TinyGroup/std")->Arg(1000)->Arg(100000)->Arg(1000000)->UseRealTime();
BENCHMARK(BM_LargeGroup_Engine)->Name("BM_LargeGroup/Engine")->Arg(16)->Arg(64)->UseRealTime();
BENCHMARK(BM_LargeGroup_std)->Name("BM_LargeGroup/std")->Arg(16)->Arg(64)->UseRealTime();
