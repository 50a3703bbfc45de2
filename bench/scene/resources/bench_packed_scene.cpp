// Text scenes and packed scene instantiation against peers doing the same
// work. Names "BM_x/Engine" and "BM_x/Peer" form one ratio row.
//   LoadText: read a generated 10,000-node scene (100 groups of 99 nodes
//             under the root, two properties each) from memory into a
//             PackedScene / parse the same data written as JSON with
//             RapidJSON into a document.
//   Instantiate: PackedScene::instantiate of that scene and free the tree /
//             build the same tree by hand (create, name, set the two
//             properties, add as child) and free it.
#include "core/io/file_access_memory.h"
#include "core/object/class_db.h"
#include "scene/main/node.h"
#include "scene/resources/resource_format_text.h"

#include <benchmark/benchmark.h>
#include <rapidjson/document.h>

#include <string>

namespace {

constexpr int GROUPS = 100;
constexpr int PER_GROUP = 99;

void ensure_setup() {
	static const bool ready = [] {
		if (!StringName::is_configured()) {
			StringName::setup();
		}
		ClassDB::register_class<Node>();
		ClassDB::register_class<SceneState>();
		ClassDB::register_class<PackedScene>();
		return true;
	}();
	(void)ready;
}

struct SceneTexts {
	std::string tscn;
	std::string json;
};

const SceneTexts &texts() {
	static const SceneTexts t = [] {
		SceneTexts out;
		out.tscn = "[vx_scene format=3]\n\n[node name=\"Root\" type=\"Node\"]\n";
		out.json = "{\"nodes\":[{\"name\":\"Root\",\"type\":\"Node\"}";
		for (int g = 0; g < GROUPS; g++) {
			const std::string group = "G" + std::to_string(g);
			out.tscn += "\n[node name=\"" + group + "\" type=\"Node\" parent=\".\"]\nprocess_priority = " + std::to_string(g) + "\neditor_description = \"group " + std::to_string(g) + "\"\n";
			out.json += ",{\"name\":\"" + group + "\",\"type\":\"Node\",\"parent\":\".\",\"props\":{\"process_priority\":" + std::to_string(g) + ",\"editor_description\":\"group " + std::to_string(g) + "\"}}";
			for (int i = 0; i < PER_GROUP; i++) {
				const std::string name = "N" + std::to_string(i);
				out.tscn += "\n[node name=\"" + name + "\" type=\"Node\" parent=\"" + group + "\"]\nprocess_priority = " + std::to_string(i) + "\neditor_description = \"node " + std::to_string(i) + "\"\n";
				out.json += ",{\"name\":\"" + name + "\",\"type\":\"Node\",\"parent\":\"" + group + "\",\"props\":{\"process_priority\":" + std::to_string(i) + ",\"editor_description\":\"node " + std::to_string(i) + "\"}}";
			}
		}
		out.json += "]}";
		return out;
	}();
	return t;
}

Ref<PackedScene> load_scene() {
	const std::string &text = texts().tscn;
	Vector<uint8_t> bytes;
	bytes.resize(text.size());
	memcpy(bytes.ptrw(), text.data(), text.size());
	Ref<FileAccessMemory> f;
	f.instantiate();
	f->open_buffer(bytes.ptrw(), bytes.size());
	ResourceLoaderText loader(true);
	loader.set_local_path("res://bench.tscn");
	loader.set_cache_mode(ResourceFormatLoader::CACHE_MODE_IGNORE);
	loader.open(f);
	loader.load();
	return loader.get_resource();
}

void BM_LoadText_Engine(benchmark::State &p_state) {
	ensure_setup();
	texts();
	for (auto _ : p_state) {
		Ref<PackedScene> scene = load_scene();
		benchmark::DoNotOptimize(scene.ptr());
	}
}
BENCHMARK(BM_LoadText_Engine)->Name("BM_LoadText/Engine")->Unit(benchmark::kMillisecond);

void BM_LoadText_Peer(benchmark::State &p_state) {
	const std::string &json = texts().json;
	for (auto _ : p_state) {
		rapidjson::Document doc;
		doc.Parse(json.c_str(), json.size());
		benchmark::DoNotOptimize(doc.IsObject());
	}
}
BENCHMARK(BM_LoadText_Peer)->Name("BM_LoadText/Peer")->Unit(benchmark::kMillisecond);

void BM_Instantiate_Engine(benchmark::State &p_state) {
	ensure_setup();
	const Ref<PackedScene> scene = load_scene();
	for (auto _ : p_state) {
		Node *root = scene->instantiate();
		benchmark::DoNotOptimize(root);
		memdelete(root);
	}
}
BENCHMARK(BM_Instantiate_Engine)->Name("BM_Instantiate/Engine")->Unit(benchmark::kMillisecond);

void BM_Instantiate_Peer(benchmark::State &p_state) {
	ensure_setup();
	const StringName priority = "process_priority";
	const StringName description = "editor_description";
	for (auto _ : p_state) {
		Node *root = memnew(Node);
		root->set_name("Root");
		for (int g = 0; g < GROUPS; g++) {
			Node *group = memnew(Node);
			group->set(priority, g);
			group->set(description, "group " + itos(g));
			group->set_name("G" + itos(g));
			root->add_child(group);
			for (int i = 0; i < PER_GROUP; i++) {
				Node *n = memnew(Node);
				n->set(priority, i);
				n->set(description, "node " + itos(i));
				n->set_name("N" + itos(i));
				group->add_child(n);
			}
		}
		benchmark::DoNotOptimize(root);
		memdelete(root);
	}
}
BENCHMARK(BM_Instantiate_Peer)->Name("BM_Instantiate/Peer")->Unit(benchmark::kMillisecond);

} // namespace
