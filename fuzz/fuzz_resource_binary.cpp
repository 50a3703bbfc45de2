// Binary resource files ("RSRC", and "RSCC" inside a compressed container)
// from outside: the header and tables are read and every resource is
// created; the same bytes are also asked for their dependencies.
#include "fuzz/fuzz_support.h"

#include "core/io/resource_format_binary.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
	fuzz_setup();
	Vector<uint8_t> bytes = FuzzInput(p_data, p_size).rest_bytes();
	{
		ResourceLoaderBinary loader;
		loader.local_path = "res://fuzz.res";
		loader.res_path = loader.local_path;
		loader.set_cache_mode(ResourceFormatLoader::CACHE_MODE_IGNORE);
		loader.set_cache_mode_for_external(ResourceFormatLoader::CACHE_MODE_IGNORE);
		Ref<FileAccess> file = fuzz_memory_file(bytes);
		if (file.is_null()) {
			return 0;
		}
		loader.open(file);
		if (loader.get_error() == OK) {
			loader.load();
		}
	}
	{
		ResourceLoaderBinary loader;
		loader.local_path = "res://fuzz.res";
		List<String> dependencies;
		loader.get_dependencies(fuzz_memory_file(bytes), &dependencies, true);
	}
	return 0;
}
