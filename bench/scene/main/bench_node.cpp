// Node trees against plain std containers doing the same work. Names
// "BM_x/Engine" and "BM_x/std" form one ratio row.
//   BuildFree: build a root with 10,000 named children and free it / the same
//              tree as structs with std::string names in std::vector children.
//   GetNodePath: resolve a 4-level relative path / four chained
//              std::unordered_map lookups.
//   GetNodeUnique: resolve a "%Name" unique name from a node of the scene /
//              one std::unordered_map lookup in the owner's table.
#include "core/object/class_db.h"
#include "scene/main/node.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

constexpr int CHILDREN = 10000;

void ensure_setup() {
	static const bool ready = [] {
		if (!StringName::is_configured()) {
			StringName::setup();
		}
		ClassDB::register_class<Node>();
		return true;
	}();
	(void)ready;
}

std::vector<StringName> &child_names() {
	static std::vector<StringName> names = [] {
		std::vector<StringName> out;
		for (int i = 0; i < CHILDREN; i++) {
			out.push_back(StringName("Child" + itos(i)));
		}
		return out;
	}();
	return names;
}

void BM_BuildFree_Engine(benchmark::State &state) {
	ensure_setup();
	const std::vector<StringName> &names = child_names();
	for (auto _ : state) {
		Node *root = memnew(Node);
		root->set_name("Root");
		for (int i = 0; i < CHILDREN; i++) {
			Node *child = memnew(Node);
			child->set_name(names[size_t(i)]);
			root->add_child(child);
		}
		memdelete(root);
	}
}
BENCHMARK(BM_BuildFree_Engine)->Name("BM_BuildFree/Engine");

struct PlainNode {
	std::string name;
	PlainNode *parent = nullptr;
	std::vector<std::unique_ptr<PlainNode>> children;
	std::unordered_map<std::string, PlainNode *> by_name;
};

void BM_BuildFree_Std(benchmark::State &state) {
	std::vector<std::string> names;
	for (int i = 0; i < CHILDREN; i++) {
		names.push_back("Child" + std::to_string(i));
	}
	for (auto _ : state) {
		auto root = std::make_unique<PlainNode>();
		root->name = "Root";
		for (int i = 0; i < CHILDREN; i++) {
			auto child = std::make_unique<PlainNode>();
			child->name = names[size_t(i)];
			child->parent = root.get();
			root->by_name.emplace(child->name, child.get());
			root->children.push_back(std::move(child));
		}
		benchmark::DoNotOptimize(root.get());
	}
}
BENCHMARK(BM_BuildFree_Std)->Name("BM_BuildFree/std");

// A scene of four levels, each level with 16 siblings, the target last.
struct EngineScene {
	Node *root = nullptr;
	Node *target = nullptr;
	EngineScene() {
		ensure_setup();
		root = memnew(Node);
		root->set_name("Scene");
		Node *level = root;
		for (int depth = 0; depth < 4; depth++) {
			Node *next = nullptr;
			for (int i = 0; i < 16; i++) {
				Node *child = memnew(Node);
				child->set_name("N" + itos(depth) + "_" + itos(i));
				level->add_child(child);
				child->set_owner(root);
				next = child;
			}
			level = next;
		}
		target = level;
		target->set_unique_name_in_owner(true);
	}
	~EngineScene() { memdelete(root); }
};

void BM_GetNodePath_Engine(benchmark::State &state) {
	EngineScene scene;
	const NodePath path("N0_15/N1_15/N2_15/N3_15");
	for (auto _ : state) {
		benchmark::DoNotOptimize(scene.root->get_node_or_null(path));
	}
}
BENCHMARK(BM_GetNodePath_Engine)->Name("BM_GetNodePath/Engine");

struct StdScene {
	std::vector<std::unique_ptr<PlainNode>> storage;
	PlainNode *root = nullptr;
	std::unordered_map<std::string, PlainNode *> unique;
	StdScene() {
		storage.push_back(std::make_unique<PlainNode>());
		root = storage.back().get();
		PlainNode *level = root;
		for (int depth = 0; depth < 4; depth++) {
			PlainNode *next = nullptr;
			for (int i = 0; i < 16; i++) {
				storage.push_back(std::make_unique<PlainNode>());
				PlainNode *child = storage.back().get();
				child->name = "N" + std::to_string(depth) + "_" + std::to_string(i);
				level->by_name.emplace(child->name, child);
				next = child;
			}
			level = next;
		}
		unique.emplace("%" + level->name, level);
	}
};

void BM_GetNodePath_Std(benchmark::State &state) {
	StdScene scene;
	const std::string names[4] = { "N0_15", "N1_15", "N2_15", "N3_15" };
	for (auto _ : state) {
		PlainNode *n = scene.root;
		for (const std::string &name : names) {
			auto it = n->by_name.find(name);
			n = it == n->by_name.end() ? nullptr : it->second;
			if (!n) {
				break;
			}
		}
		benchmark::DoNotOptimize(n);
	}
}
BENCHMARK(BM_GetNodePath_Std)->Name("BM_GetNodePath/std");

void BM_GetNodeUnique_Engine(benchmark::State &state) {
	EngineScene scene;
	const NodePath path("%N3_15");
	Node *from = scene.root->get_child(0);
	for (auto _ : state) {
		benchmark::DoNotOptimize(from->get_node_or_null(path));
	}
}
BENCHMARK(BM_GetNodeUnique_Engine)->Name("BM_GetNodeUnique/Engine");

void BM_GetNodeUnique_Std(benchmark::State &state) {
	StdScene scene;
	const std::string key = "%N3_15";
	for (auto _ : state) {
		auto it = scene.unique.find(key);
		benchmark::DoNotOptimize(it == scene.unique.end() ? nullptr : it->second);
	}
}
BENCHMARK(BM_GetNodeUnique_Std)->Name("BM_GetNodeUnique/std");

} // namespace
