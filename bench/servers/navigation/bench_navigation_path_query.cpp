// Delivering a path query's answer: the result object's store_path_data for
// a 1,000-point path with full metadata, against copying the same four lists
// into std::vector (the floor any answer needs: one copy per list).
#include "servers/navigation/navigation_path_query_3d.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr int POINTS = 1000;

void ensure_setup() {
	static const bool ready = [] {
		if (!StringName::is_configured()) {
			StringName::setup();
		}
		ClassDB::register_class<NavigationPathQueryResult3D>();
		return true;
	}();
	(void)ready;
}

struct PathLists {
	LocalVector<Vector3> points;
	LocalVector<int32_t> types;
	LocalVector<RID> rids;
	LocalVector<int64_t> owners;

	PathLists() {
		for (int i = 0; i < POINTS; i++) {
			points.push_back(Vector3(float(i), 0.5f * float(i), 0.0f));
			types.push_back(i % 2);
			rids.push_back(RID::from_uint64(uint64_t(100 + i)));
			owners.push_back(int64_t(5000 + i));
		}
	}
};

void BM_StorePathData_Engine(benchmark::State &state) {
	ensure_setup();
	const PathLists lists;
	Ref<NavigationPathQueryResult3D> result;
	result.instantiate();
	for (auto _ : state) {
		result->store_path_data(lists.points, lists.types, lists.rids, lists.owners);
		benchmark::DoNotOptimize(result->get_path().ptr());
	}
	state.SetItemsProcessed(state.iterations() * POINTS);
}
BENCHMARK(BM_StorePathData_Engine)->Name("BM_StorePathData/Engine");

void BM_StorePathData_Std(benchmark::State &state) {
	const PathLists lists;
	std::vector<Vector3> points;
	std::vector<int32_t> types;
	std::vector<RID> rids;
	std::vector<int64_t> owners;
	for (auto _ : state) {
		// New vectors each time, as each answer replaces the previous arrays.
		points = std::vector<Vector3>(lists.points.ptr(), lists.points.ptr() + POINTS);
		types = std::vector<int32_t>(lists.types.ptr(), lists.types.ptr() + POINTS);
		rids = std::vector<RID>(lists.rids.ptr(), lists.rids.ptr() + POINTS);
		owners = std::vector<int64_t>(lists.owners.ptr(), lists.owners.ptr() + POINTS);
		benchmark::DoNotOptimize(points.data());
	}
	state.SetItemsProcessed(state.iterations() * POINTS);
}
BENCHMARK(BM_StorePathData_Std)->Name("BM_StorePathData/std");

} // namespace
