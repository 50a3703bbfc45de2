// The loader of an extension shipped as a dynamic library and described by
// a ".vxextension" configuration file: it checks the engine versions the
// extension declares, picks the library for the running platform by feature
// tags (from the "libraries" list, or by searching a folder), collects the
// dependencies and class icons, opens the library through the OS layer and
// calls its entry function. Relative paths in the file are taken from the
// file's folder.
#pragma once

#include "core/extension/vxextension.h"

class ConfigFile;

class VXExtensionLibraryLoader : public VXExtensionLoader {
	VXCLASS(VXExtensionLibraryLoader, VXExtensionLoader);

public:
	struct LibraryDependency {
		String path;
		Vector<String> tags;
		String target;
	};

	typedef bool (*FeatureTest)(const String &p_feature);

private:
	String config_path;
	void *library_handle = nullptr;
	String library_path;
	String entry_symbol;
	Vector<LibraryDependency> dependencies;
	HashMap<String, String> icon_paths;

public:
	Error parse_vxextension_file(const String &p_path);
	// The library for the features p_has_feature accepts, "" when none.
	static String find_extension_library(const String &p_path, const Ref<ConfigFile> &p_config, FeatureTest p_has_feature, Vector<String> *r_tags = nullptr);
	static Vector<LibraryDependency> find_dependency_libraries(const String &p_path, const Ref<ConfigFile> &p_config, FeatureTest p_has_feature);

	String get_library_path() const { return library_path; }
	const Vector<LibraryDependency> &get_dependencies() const { return dependencies; }
	const HashMap<String, String> &get_icon_paths() const { return icon_paths; }

	Error open_library(const String &p_path) override;
	Error initialize(VXExtensionInterfaceGetProcAddress p_get_proc_address, const Ref<VXExtension> &p_extension, VXExtensionInitialization *r_initialization) override;
	void close_library() override;
	bool is_library_open() const override { return library_handle != nullptr; }
	bool has_library_changed() const override { return false; }
	// Whether the configuration file is still there.
	bool library_exists() const override;
};
