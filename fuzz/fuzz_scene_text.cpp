// Text scenes (".tscn") from outside: the header, external and sub-resource
// tags and the node, connection and editable tags are read into a scene,
// which is then instantiated and freed; the same bytes are also asked for
// their dependencies.
#include "fuzz/fuzz_support.h"

#include "core/object/class_db.h"
#include "scene/main/instance_placeholder.h"
#include "scene/main/node.h"
#include "scene/resources/resource_format_text.h"

namespace {

void scene_setup() {
	static bool done = false;
	if (done) {
		return;
	}
	done = true;
	// Classes only: format objects held past the engine's shutdown at exit
	// would outlive their class records.
	ClassDB::register_class<Node>();
	ClassDB::register_class<InstancePlaceholder>();
	ClassDB::register_class<SceneState>();
	ClassDB::register_class<PackedScene>();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
	fuzz_setup();
	scene_setup();
	Vector<uint8_t> bytes = FuzzInput(p_data, p_size).rest_bytes();
	{
		Ref<FileAccess> file = fuzz_memory_file(bytes);
		if (file.is_null()) {
			return 0;
		}
		ResourceLoaderText loader(true);
		loader.set_local_path("res://fuzz.tscn");
		loader.set_cache_mode(ResourceFormatLoader::CACHE_MODE_IGNORE);
		loader.set_cache_mode_for_external(ResourceFormatLoader::CACHE_MODE_IGNORE);
		loader.open(file);
		if (loader.load() == OK) {
			const Ref<PackedScene> scene = loader.get_resource();
			if (scene.is_valid()) {
				Node *n = scene->instantiate();
				if (n) {
					memdelete(n);
				}
			}
		}
	}
	{
		Ref<FileAccess> file = fuzz_memory_file(bytes);
		if (file.is_null()) {
			return 0;
		}
		ResourceLoaderText loader;
		loader.set_local_path("res://fuzz.tscn");
		loader.open(file, true);
	}
	return 0;
}
