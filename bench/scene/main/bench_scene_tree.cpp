// The scene tree's per-frame work against plain loops doing the same calls.
// Names "BM_x/Engine" and "BM_x/std" form one ratio row.
//   TreeProcess: SceneTree::process over 10,000 nodes that process every
//              frame / one loop over 10,000 std::function callbacks.
//   CallGroup: call_group_flagsp of a bound method on a 1,000-node group /
//              the same method called through std::function in a loop.
#include "core/object/class_db.h"
#include "core/os/thread.h"
#include "scene/main/node.h"
#include "scene/main/scene_tree.h"

#include <benchmark/benchmark.h>

#include <functional>
#include <vector>

namespace {

constexpr int PROCESSING_NODES = 10000;
constexpr int GROUP_MEMBERS = 1000;

class Ticker : public Node {
	VXCLASS(Ticker, Node);

protected:
	static void _bind_methods() {
		ClassDB::bind_method(D_METHOD("hit", "value"), &Ticker::hit);
	}
	void _notification(int p_what) {
		if (p_what == NOTIFICATION_PROCESS) {
			ticks++;
		}
	}

public:
	int64_t ticks = 0;
	void hit(int p_value) { ticks += p_value; }
};

void ensure_setup() {
	static const bool ready = [] {
		if (!StringName::is_configured()) {
			StringName::setup();
		}
		ClassDB::register_class<Node>();
		ClassDB::register_class<SceneTree>();
		ClassDB::register_class<SceneTreeTimer>();
		ClassDB::register_class<Ticker>();
		Thread::claim_main_id();
		return true;
	}();
	(void)ready;
}

// A running tree with p_count Ticker children of the root.
SceneTree *make_tree(int p_count, bool p_process, const char *p_group) {
	SceneTree *tree = memnew(SceneTree);
	tree->initialize();
	for (int i = 0; i < p_count; i++) {
		Ticker *t = memnew(Ticker);
		tree->get_root()->add_child(t);
		t->set_process(p_process);
		if (p_group) {
			t->add_to_group(p_group);
		}
	}
	return tree;
}

void free_tree(SceneTree *p_tree) {
	p_tree->finalize();
	memdelete(p_tree);
}

void BM_TreeProcess_Engine(benchmark::State &state) {
	ensure_setup();
	SceneTree *tree = make_tree(PROCESSING_NODES, true, nullptr);
	for (auto _ : state) {
		tree->process(0.016);
	}
	free_tree(tree);
}
BENCHMARK(BM_TreeProcess_Engine)->Name("BM_TreeProcess/Engine");

void BM_TreeProcess_std(benchmark::State &state) {
	std::vector<int64_t> ticks(PROCESSING_NODES);
	std::vector<std::function<void(double)>> callbacks;
	for (int i = 0; i < PROCESSING_NODES; i++) {
		callbacks.push_back([&ticks, i](double) { ticks[size_t(i)]++; });
	}
	for (auto _ : state) {
		for (std::function<void(double)> &f : callbacks) {
			f(0.016);
		}
		benchmark::ClobberMemory();
	}
}
BENCHMARK(BM_TreeProcess_std)->Name("BM_TreeProcess/std");

void BM_CallGroup_Engine(benchmark::State &state) {
	ensure_setup();
	SceneTree *tree = make_tree(GROUP_MEMBERS, false, "members");
	const StringName group = "members";
	const StringName method = "hit";
	const Variant one = 1;
	const Variant *args[1] = { &one };
	for (auto _ : state) {
		tree->call_group_flagsp(SceneTree::GROUP_CALL_DEFAULT, group, method, args, 1);
	}
	free_tree(tree);
}
BENCHMARK(BM_CallGroup_Engine)->Name("BM_CallGroup/Engine");

void BM_CallGroup_std(benchmark::State &state) {
	std::vector<int64_t> ticks(GROUP_MEMBERS);
	std::vector<std::function<void(int)>> members;
	for (int i = 0; i < GROUP_MEMBERS; i++) {
		members.push_back([&ticks, i](int p_value) { ticks[size_t(i)] += p_value; });
	}
	for (auto _ : state) {
		for (std::function<void(int)> &f : members) {
			f(1);
		}
		benchmark::ClobberMemory();
	}
}
BENCHMARK(BM_CallGroup_std)->Name("BM_CallGroup/std");

} // namespace
