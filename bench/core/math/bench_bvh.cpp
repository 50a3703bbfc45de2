// The two box trees against a brute-force list of boxes, on the same
// workloads: building N boxes, moving every box a little (a physics frame),
// 256 box queries, and finding every overlapping pair after a frame of moves.
// DynamicBVH is the engine's reference row; the pairing tree (BVHManager,
// incremental pairs) and the brute-force scan follow, so scripts/bench.sh
// prints their times over DynamicBVH's.
#include "core/math/bvh_manager.h"
#include "core/math/dynamic_bvh.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace {

struct Scene {
	std::vector<AABB> boxes;
	std::vector<AABB> queries;
	std::vector<Vector3> drift;

	explicit Scene(int p_n) {
		std::mt19937 rng(1234);
		// Density about constant as N grows: a few neighbours per box.
		const float side = 4.0f * std::cbrt(float(p_n));
		std::uniform_real_distribution<float> pos(0, side);
		std::uniform_real_distribution<float> ext(0.5f, 2.0f);
		std::uniform_real_distribution<float> step(-0.05f, 0.05f);
		for (int i = 0; i < p_n; i++) {
			boxes.push_back(AABB(Vector3(pos(rng), pos(rng), pos(rng)), Vector3(ext(rng), ext(rng), ext(rng))));
			drift.push_back(Vector3(step(rng), step(rng), step(rng)));
		}
		for (int i = 0; i < 256; i++) {
			queries.push_back(AABB(Vector3(pos(rng), pos(rng), pos(rng)), Vector3(4, 4, 4)));
		}
	}
};

bool overlap(const AABB &a, const AABB &b) {
	const Vector3 ae = a.position + a.size;
	const Vector3 be = b.position + b.size;
	return a.position.x <= be.x && b.position.x <= ae.x && a.position.y <= be.y && b.position.y <= ae.y &&
		   a.position.z <= be.z && b.position.z <= ae.z;
}

class DynamicBVHAdapter {
	DynamicBVH tree;
	std::vector<DynamicBVH::LeafID> ids;
	std::vector<AABB> boxes;

	mutable std::vector<const DynamicBVH::Node *> stack;

	template <typename F>
	void _walk(const AABB &p_q, F &&p_hit) const {
		const DynamicBVH::Bounds q = DynamicBVH::Bounds::from_aabb(p_q);
		stack.clear();
		if (tree.bvh_root) {
			stack.push_back(tree.bvh_root);
		}
		while (!stack.empty()) {
			const DynamicBVH::Node *node = stack.back();
			stack.pop_back();
			const DynamicBVH::Bounds &b = node->bounds;
			if (b.min.x > q.max.x || q.min.x > b.max.x || b.min.y > q.max.y || q.min.y > b.max.y || b.min.z > q.max.z || q.min.z > b.max.z) {
				continue;
			}
			if (node->is_leaf()) {
				p_hit(reinterpret_cast<uintptr_t>(node->data));
			} else {
				stack.push_back(node->children[0]);
				stack.push_back(node->children[1]);
			}
		}
	}

public:
	void insert(const AABB &p_box) {
		ids.push_back(tree.insert(p_box, reinterpret_cast<void *>(uintptr_t(ids.size()))));
		boxes.push_back(p_box);
	}
	// No slack: every change beyond the approximate equality moves the leaf.
	void move(int p_i, const AABB &p_box) {
		boxes[p_i] = p_box;
		tree.update(ids[p_i], p_box);
	}
	int query(const AABB &p_q) const {
		int hits = 0;
		_walk(p_q, [&](uintptr_t) { hits++; });
		return hits;
	}
	int64_t pairs() const {
		int64_t count = 0;
		for (size_t i = 0; i < boxes.size(); i++) {
			_walk(boxes[i], [&](uintptr_t j) { count += (j > i); });
		}
		return count;
	}
};

struct AnyPair {
	static bool user_pair_check(const int *, const int *) { return true; }
};

class PairingTreeAdapter {
	BVHManager<int, AABB, AnyPair> bvh;
	std::vector<uint32_t> ids;
	int64_t live_pairs = 0;

	static void *_pair(void *p_self, uint32_t, int *, int, uint32_t, int *, int) {
		static_cast<PairingTreeAdapter *>(p_self)->live_pairs++;
		return nullptr;
	}
	static void _unpair(void *p_self, uint32_t, int *, int, uint32_t, int *, int, void *) {
		static_cast<PairingTreeAdapter *>(p_self)->live_pairs--;
	}

public:
	PairingTreeAdapter() {
		bvh.set_pair_callback(&_pair, this);
		bvh.set_unpair_callback(&_unpair, this);
	}
	void insert(const AABB &p_box) {
		// Distinct owner pointers (never read): items of one owner would not pair.
		int *owner = reinterpret_cast<int *>(uintptr_t(ids.size() + 1) * alignof(int));
		const uint32_t id = bvh.tree.add_item(owner, p_box, 0, 1, 3);
		ids.push_back(id);
		bvh.mark_changed(id);
	}
	void move(int p_i, const AABB &p_box) {
		if (bvh.tree.move_item(ids[p_i], p_box)) {
			bvh.mark_changed(ids[p_i]);
		}
	}
	int query(const AABB &p_q) {
		bvh.tree.cull_hits.clear();
		return int(bvh.tree._cull_box(bvh.tree.root_node_id[1], BVHPackedBounds<AABB>::make(p_q), 2147483647u));
	}
	// Pairs are kept incrementally: a frame's check settles the moved items.
	int64_t pairs() {
		bvh.tree.refit_dirty(bvh.tree.root_node_id[1]);
		bvh.check_pairs(false);
		return live_pairs;
	}
};

class BruteForce {
	std::vector<AABB> boxes;

public:
	void insert(const AABB &p_box) { boxes.push_back(p_box); }
	void move(int p_i, const AABB &p_box) { boxes[p_i] = p_box; }
	int query(const AABB &p_q) const {
		int hits = 0;
		for (const AABB &b : boxes) {
			hits += overlap(b, p_q);
		}
		return hits;
	}
	int64_t pairs() const {
		int64_t count = 0;
		for (size_t i = 0; i < boxes.size(); i++) {
			for (size_t j = i + 1; j < boxes.size(); j++) {
				count += overlap(boxes[i], boxes[j]);
			}
		}
		return count;
	}
};

template <typename A>
void BM_Insert(benchmark::State &state) {
	const Scene scene(int(state.range(0)));
	for (auto _ : state) {
		A a;
		for (const AABB &b : scene.boxes) {
			a.insert(b);
		}
		benchmark::DoNotOptimize(a);
	}
	state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Every box drifts a little each frame, as bodies do between physics steps.
template <typename A>
void BM_Move(benchmark::State &state) {
	const Scene scene(int(state.range(0)));
	A a;
	for (const AABB &b : scene.boxes) {
		a.insert(b);
	}
	std::vector<AABB> boxes = scene.boxes;
	int frame = 0;
	for (auto _ : state) {
		const float dir = ((frame++ / 20) % 2) ? -1.0f : 1.0f;
		for (size_t i = 0; i < boxes.size(); i++) {
			boxes[i].position += scene.drift[i] * dir;
			a.move(int(i), boxes[i]);
		}
	}
	state.SetItemsProcessed(state.iterations() * state.range(0));
}

template <typename A>
void BM_Query(benchmark::State &state) {
	const Scene scene(int(state.range(0)));
	A a;
	for (const AABB &b : scene.boxes) {
		a.insert(b);
	}
	a.pairs();
	for (auto _ : state) {
		int hits = 0;
		for (const AABB &q : scene.queries) {
			hits += a.query(q);
		}
		benchmark::DoNotOptimize(hits);
	}
	state.SetItemsProcessed(state.iterations() * int64_t(scene.queries.size()));
}

// A frame of drift for every box, then every overlapping pair.
template <typename A>
void BM_Pairs(benchmark::State &state) {
	const Scene scene(int(state.range(0)));
	A a;
	for (const AABB &b : scene.boxes) {
		a.insert(b);
	}
	a.pairs();
	std::vector<AABB> boxes = scene.boxes;
	int frame = 0;
	for (auto _ : state) {
		const float dir = ((frame++ / 20) % 2) ? -1.0f : 1.0f;
		for (size_t i = 0; i < boxes.size(); i++) {
			boxes[i].position += scene.drift[i] * dir;
			a.move(int(i), boxes[i]);
		}
		benchmark::DoNotOptimize(a.pairs());
	}
	state.SetItemsProcessed(state.iterations() * state.range(0));
}

#define BVH_BENCH(m_name)                                                           \
	BENCHMARK_TEMPLATE(m_name, DynamicBVHAdapter)->Arg(256)->Arg(1024)->Arg(4096);  \
	BENCHMARK_TEMPLATE(m_name, PairingTreeAdapter)->Arg(256)->Arg(1024)->Arg(4096); \
	BENCHMARK_TEMPLATE(m_name, BruteForce)->Arg(256)->Arg(1024)->Arg(4096)

BVH_BENCH(BM_Insert);
BVH_BENCH(BM_Move);
BVH_BENCH(BM_Query);
BVH_BENCH(BM_Pairs);

} // namespace
