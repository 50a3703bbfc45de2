// RID_Alloc make/get/free against a std::vector slot array with a free list
// and generation-checked handles (the same work: validated lookups, slot
// reuse). Read the ratio of each RID_Alloc row to its StdSlots row.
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
	uint64_t make(const Payload &p_value) {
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
	Payload *get(uint64_t p_handle) {
		const uint32_t index = uint32_t(p_handle);
		if (index >= slots.size()) {
			return nullptr;
		}
		Slot &s = slots[index];
		return (s.live && s.generation == uint32_t(p_handle >> 32)) ? &s.value : nullptr;
	}
	void free(uint64_t p_handle) {
		const uint32_t index = uint32_t(p_handle);
		if (index >= slots.size() || !slots[index].live || slots[index].generation != uint32_t(p_handle >> 32)) {
			return;
		}
		slots[index].live = false;
		free_list.push_back(index);
	}
};

template <bool THREAD_SAFE>
void BM_RID_Alloc_MakeFree(benchmark::State &state) {
	const int n = int(state.range(0));
	RID_Alloc<Payload, THREAD_SAFE> alloc(65536, 1 << 20);
	std::vector<RID> rids(static_cast<size_t>(n));
	for (auto _ : state) {
		for (int i = 0; i < n; i++) {
			rids[size_t(i)] = alloc.make_rid(Payload());
		}
		for (int i = 0; i < n; i++) {
			alloc.free(rids[size_t(i)]);
		}
	}
	state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK_TEMPLATE(BM_RID_Alloc_MakeFree, false)->Arg(1000)->Arg(100000);
BENCHMARK_TEMPLATE(BM_RID_Alloc_MakeFree, true)->Arg(1000)->Arg(100000);

void BM_StdSlots_MakeFree(benchmark::State &state) {
	const int n = int(state.range(0));
	StdSlots slots;
	std::vector<uint64_t> handles(static_cast<size_t>(n));
	for (auto _ : state) {
		for (int i = 0; i < n; i++) {
			handles[size_t(i)] = slots.make(Payload());
		}
		for (int i = 0; i < n; i++) {
			slots.free(handles[size_t(i)]);
		}
	}
	state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_StdSlots_MakeFree)->Arg(1000)->Arg(100000);

template <bool THREAD_SAFE>
void BM_RID_Alloc_Get(benchmark::State &state) {
	const int n = int(state.range(0));
	RID_Alloc<Payload, THREAD_SAFE> alloc(65536, 1 << 20);
	std::vector<RID> rids;
	for (int i = 0; i < n; i++) {
		rids.push_back(alloc.make_rid(Payload()));
	}
	std::shuffle(rids.begin(), rids.end(), std::mt19937(7));
	for (auto _ : state) {
		uint64_t sum = 0;
		for (const RID &r : rids) {
			sum += alloc.get_or_null(r)->c;
		}
		benchmark::DoNotOptimize(sum);
	}
	state.SetItemsProcessed(state.iterations() * n);
	for (const RID &r : rids) {
		alloc.free(r);
	}
}
BENCHMARK_TEMPLATE(BM_RID_Alloc_Get, false)->Arg(1000)->Arg(100000);
BENCHMARK_TEMPLATE(BM_RID_Alloc_Get, true)->Arg(1000)->Arg(100000);

void BM_StdSlots_Get(benchmark::State &state) {
	const int n = int(state.range(0));
	StdSlots slots;
	std::vector<uint64_t> handles;
	for (int i = 0; i < n; i++) {
		handles.push_back(slots.make(Payload()));
	}
	std::shuffle(handles.begin(), handles.end(), std::mt19937(7));
	for (auto _ : state) {
		uint64_t sum = 0;
		for (uint64_t h : handles) {
			sum += slots.get(h)->c;
		}
		benchmark::DoNotOptimize(sum);
	}
	state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_StdSlots_Get)->Arg(1000)->Arg(100000);

} // namespace
