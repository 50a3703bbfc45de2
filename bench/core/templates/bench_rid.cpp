// RID_Alloc make/get/free against a std::vector slot array with a free list
// and generation-checked handles (the same work: validated lookups, slot
// reuse). scripts/bench.sh prints each adapter's time over RID_Alloc's.
#include "core/templates/rid_owner.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

namespace {

struct Payload {
	uint64_t a = 1;
	uint64_t b = 2;
	uint32_t c = 3;
};

template <bool THREAD_SAFE>
class RIDAllocAdapter {
	RID_Alloc<Payload, THREAD_SAFE> alloc { 65536, 1 << 20 };

public:
	typedef RID Handle;
	Handle make(const Payload &p_value) { return alloc.make_rid(p_value); }
	Payload *get(Handle p_handle) { return alloc.get_or_null(p_handle); }
	void free(Handle p_handle) { alloc.free(p_handle); }
};
typedef RIDAllocAdapter<false> RIDAlloc;
typedef RIDAllocAdapter<true> RIDAllocThreadSafe;

// Baseline: slots in a std::vector, free indices on a std::vector stack,
// handle = (generation << 32) | index.
class StdSlots {
	struct Slot {
		Payload value;
		uint32_t generation = 0;
		bool live = false;
	};
	std::vector<Slot> slots;
	std::vector<uint32_t> free_list;
	uint32_t next_generation = 1;

public:
	typedef uint64_t Handle;
	Handle make(const Payload &p_value) {
		uint32_t index;
		if (!free_list.empty()) {
			index = free_list.back();
			free_list.pop_back();
		} else {
			index = uint32_t(slots.size());
			slots.emplace_back();
		}
		Slot &s = slots[index];
		s.value = p_value;
		s.generation = next_generation++;
		s.live = true;
		return (uint64_t(s.generation) << 32) | index;
	}
	Payload *get(Handle p_handle) {
		const uint32_t index = uint32_t(p_handle);
		if (index >= slots.size()) {
			return nullptr;
		}
		Slot &s = slots[index];
		return (s.live && s.generation == uint32_t(p_handle >> 32)) ? &s.value : nullptr;
	}
	void free(Handle p_handle) {
		const uint32_t index = uint32_t(p_handle);
		if (index >= slots.size() || !slots[index].live || slots[index].generation != uint32_t(p_handle >> 32)) {
			return;
		}
		slots[index].live = false;
		free_list.push_back(index);
	}
};

// Makes n handles, then frees them all.
template <typename A>
void BM_MakeFree(benchmark::State &state) {
	const size_t n = size_t(state.range(0));
	A alloc;
	std::vector<typename A::Handle> handles(n);
	for (auto _ : state) {
		for (size_t i = 0; i < n; i++) {
			handles[i] = alloc.make(Payload());
		}
		for (size_t i = 0; i < n; i++) {
			alloc.free(handles[i]);
		}
	}
	state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(n));
}
BENCHMARK_TEMPLATE(BM_MakeFree, RIDAlloc)->Arg(1000)->Arg(100000);
BENCHMARK_TEMPLATE(BM_MakeFree, RIDAllocThreadSafe)->Arg(1000)->Arg(100000);
BENCHMARK_TEMPLATE(BM_MakeFree, StdSlots)->Arg(1000)->Arg(100000);

// Looks up n live handles in a random order.
template <typename A>
void BM_Get(benchmark::State &state) {
	const size_t n = size_t(state.range(0));
	A alloc;
	std::vector<typename A::Handle> handles;
	for (size_t i = 0; i < n; i++) {
		handles.push_back(alloc.make(Payload()));
	}
	std::shuffle(handles.begin(), handles.end(), std::mt19937(7));
	for (auto _ : state) {
		uint64_t sum = 0;
		for (const typename A::Handle &h : handles) {
			sum += alloc.get(h)->c;
		}
		benchmark::DoNotOptimize(sum);
	}
	state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(n));
	for (const typename A::Handle &h : handles) {
		alloc.free(h);
	}
}
BENCHMARK_TEMPLATE(BM_Get, RIDAlloc)->Arg(1000)->Arg(100000);
BENCHMARK_TEMPLATE(BM_Get, RIDAllocThreadSafe)->Arg(1000)->Arg(100000);
BENCHMARK_TEMPLATE(BM_Get, StdSlots)->Arg(1000)->Arg(100000);

} // namespace
