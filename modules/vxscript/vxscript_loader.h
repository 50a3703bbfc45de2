// The resource formats of script files: the loader reads ".vx" (source text)
// and ".vxc" (compiled token form) through the script cache, which returns
// the compiled script; the saver writes a script's source text back.
//
// Neither keeps state; one of each is registered by the module. Loading runs
// on the loading thread; the cache serialises what it shares.
#pragma once

#include "core/io/resource_loader.h"
#include "core/io/resource_saver.h"

class ResourceFormatLoaderVXScript : public ResourceFormatLoader {
	VXCLASS(ResourceFormatLoaderVXScript, ResourceFormatLoader);

public:
	// A script that fails to compile still loads (reported, r_error OK);
	// only a missing script is a failure.
	Ref<Resource> load(const String &p_path, const String &p_original_path = String(), Error *r_error = nullptr, bool p_use_sub_threads = false, float *r_progress = nullptr, CacheMode p_cache_mode = CACHE_MODE_REUSE) override;
	void get_recognized_extensions(List<String> *p_extensions) const override;
	bool handles_type(const String &p_type) const override;
	void get_classes_used(const String &p_path, HashSet<StringName> *r_classes) override;
	String get_resource_type(const String &p_path) const override;
	// Reports an unreadable file; the list is never changed.
	void get_dependencies(const String &p_path, List<String> *p_dependencies, bool p_add_types = false) override;
};

class ResourceFormatSaverVXScript : public ResourceFormatSaver {
	VXCLASS(ResourceFormatSaverVXScript, ResourceFormatSaver);

public:
	Error save(const Ref<Resource> &p_resource, const String &p_path, uint32_t p_flags = 0) override;
	bool recognize(const Ref<Resource> &p_resource) const override;
	void get_recognized_extensions(const Ref<Resource> &p_resource, List<String> *p_extensions) const override;
};
