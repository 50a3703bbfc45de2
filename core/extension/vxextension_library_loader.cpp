#include "core/extension/vxextension_library_loader.h"

#include "core/config/engine.h"
#include "core/config/project_settings.h"
#include "core/io/config_file.h"
#include "core/io/dir_access.h"
#include "core/io/file_access.h"
#include "core/os/os.h"
#include "core/variant/variant_glue.h"
#include "core/version.h"

namespace {

// A path from the configuration file, taken from the file's folder when it
// is relative.
String resolve(const String &p_config_path, const String &p_path) {
	if (p_path.is_relative_path()) {
		return p_config_path.get_base_dir().path_join(p_path);
	}
	return p_path;
}

// major, minor, patch of a version text; missing or negative parts read as
// p_missing.
void parse_version(const String &p_text, int64_t p_missing, int64_t r_parts[3]) {
	const Vector<String> pieces = p_text.split(".");
	for (int i = 0; i < 3; i++) {
		const int64_t value = i < pieces.size() ? pieces[i].to_int() : -1;
		r_parts[i] = value < 0 ? p_missing : value;
	}
}

int compare_version(const int64_t p_a[3], int64_t p_major, int64_t p_minor, int64_t p_patch) {
	const int64_t b[3] = { p_major, p_minor, p_patch };
	for (int i = 0; i < 3; i++) {
		if (p_a[i] != b[i]) {
			return p_a[i] < b[i] ? -1 : 1;
		}
	}
	return 0;
}

// The tags of a section key; all must be active.
bool key_matches(const String &p_key, VXExtensionLibraryLoader::FeatureTest p_has_feature, Vector<String> &r_tags) {
	r_tags = p_key.split(".");
	for (int i = 0; i < r_tags.size(); i++) {
		if (!p_has_feature(r_tags[i])) {
			return false;
		}
	}
	return true;
}

bool os_has_feature(const String &p_feature) {
	return OS::get_singleton()->has_feature(p_feature);
}

} // namespace

Error VXExtensionLibraryLoader::parse_vxextension_file(const String &p_path) {
	config_path = p_path;
	Ref<ConfigFile> config;
	config.instantiate();
	const Error err = config->load(p_path);
	ERR_FAIL_COND_V_MSG(err != OK, err, vformat("Error loading VXExtension configuration file: '%s'.", p_path));

	ERR_FAIL_COND_V_MSG(!config->has_section_key("configuration", "entry_symbol"), ERR_INVALID_DATA, vformat("VXExtension configuration file must contain a \"configuration/entry_symbol\" key: '%s'.", p_path));
	entry_symbol = config->get_value("configuration", "entry_symbol");

	ERR_FAIL_COND_V_MSG(!config->has_section_key("configuration", "compatibility_minimum"), ERR_INVALID_DATA, vformat("VXExtension configuration file must contain a \"configuration/compatibility_minimum\" key: '%s'.", p_path));
	int64_t minimum[3];
	parse_version(config->get_value("configuration", "compatibility_minimum"), 0, minimum);
	ERR_FAIL_COND_V_MSG(compare_version(minimum, 4, 1, 0) < 0, ERR_INVALID_DATA, vformat("VXExtension's compatibility_minimum (%d.%d.%d) must be at least 4.1.0: %s", minimum[0], minimum[1], minimum[2], p_path));
	ERR_FAIL_COND_V_MSG(compare_version(minimum, ORVEX_VERSION_MAJOR, ORVEX_VERSION_MINOR, ORVEX_VERSION_PATCH) > 0, ERR_INVALID_DATA, vformat("VXExtension only compatible with Orvex version %d.%d.%d or later: %s, but your Orvex version is %d.%d.%d", minimum[0], minimum[1], minimum[2], p_path, ORVEX_VERSION_MAJOR, ORVEX_VERSION_MINOR, ORVEX_VERSION_PATCH));

	if (config->has_section_key("configuration", "compatibility_maximum")) {
		const String maximum_text = config->get_value("configuration", "compatibility_maximum");
		int64_t maximum[3];
		parse_version(maximum_text, 9999, maximum);
		ERR_FAIL_COND_V_MSG(compare_version(maximum, ORVEX_VERSION_MAJOR, ORVEX_VERSION_MINOR, ORVEX_VERSION_PATCH) < 0, ERR_INVALID_DATA, vformat("VXExtension only compatible with Orvex version %s or earlier: %s, but your Orvex version is %d.%d.%d", maximum_text, p_path, ORVEX_VERSION_MAJOR, ORVEX_VERSION_MINOR, ORVEX_VERSION_PATCH));
	}

	library_path = find_extension_library(p_path, config, &os_has_feature);
	ERR_FAIL_COND_V_MSG(library_path.is_empty(), ERR_FILE_NOT_FOUND, vformat("No VXExtension library found for current OS and architecture (%s) in configuration file: %s", OS::get_singleton()->get_name().to_lower() + "." + Engine::get_singleton()->get_architecture_name(), p_path));

	dependencies = find_dependency_libraries(p_path, config, &os_has_feature);

	if (config->has_section("icons")) {
		const PackedStringArray classes = config->get_section_keys("icons");
		for (int i = 0; i < classes.size(); i++) {
			icon_paths[classes[i]] = resolve(p_path, config->get_value("icons", classes[i]));
		}
	}
	return OK;
}

String VXExtensionLibraryLoader::find_extension_library(const String &p_path, const Ref<ConfigFile> &p_config, FeatureTest p_has_feature, Vector<String> *r_tags) {
	if (p_config->has_section("libraries")) {
		const PackedStringArray keys = p_config->get_section_keys("libraries");
		String chosen_key;
		Vector<String> chosen_tags;
		for (int i = 0; i < keys.size(); i++) {
			Vector<String> tags;
			// The most specific key wins; among equals, the first.
			if (key_matches(keys[i], p_has_feature, tags) && (chosen_key.is_empty() || tags.size() > chosen_tags.size())) {
				chosen_key = keys[i];
				chosen_tags = tags;
			}
		}
		if (!chosen_key.is_empty()) {
			const String library = p_config->get_value("libraries", chosen_key);
			if (!library.is_empty()) {
				if (r_tags) {
					r_tags->append_array(chosen_tags);
				}
				return resolve(p_path, library);
			}
		}
	}

	if (!p_config->has_section_key("configuration", "autodetect_library_prefix")) {
		return String();
	}
	const String prefix_text = p_config->get_value("configuration", "autodetect_library_prefix");
	if (prefix_text.is_empty()) {
		return String();
	}
	const String prefix = resolve(p_path, prefix_text);
	String folder = prefix;
	String file_prefix;
	if (!DirAccess::dir_exists_absolute(prefix)) {
		folder = prefix.get_base_dir();
		file_prefix = prefix.get_file();
		if (!DirAccess::dir_exists_absolute(folder)) {
			ERR_FAIL_V_MSG(String(), vformat("Error in extension: %s. Could not find folder for automatic detection of libraries files. autodetect_library_prefix=\"%s\"", p_path, prefix_text));
		}
	}
	Ref<DirAccess> dir = DirAccess::open(folder);
	ERR_FAIL_COND_V_MSG(dir.is_null(), String(), vformat("Error in extension: %s. Could not open folder for automatic detection of libraries files. autodetect_library_prefix=\"%s\"", p_path, prefix_text));

	String chosen;
	Vector<String> chosen_tags;
	dir->list_dir_begin();
	for (String name = dir->get_next(); !name.is_empty(); name = dir->get_next()) {
		if (dir->current_is_dir() || !name.begins_with(file_prefix)) {
			continue;
		}
		String rest = name.substr(file_prefix.length());
		const int dot = rest.rfind_char('.');
		if (dot != -1) {
			rest = rest.substr(0, dot);
		}
		const Vector<String> tags = rest.split(".", false);
		bool all = !tags.is_empty();
		for (int i = 0; i < tags.size() && all; i++) {
			all = p_has_feature(tags[i]);
		}
		if (all && tags.size() > chosen_tags.size()) {
			chosen = name;
			chosen_tags = tags;
		}
	}
	dir->list_dir_end();
	if (chosen.is_empty()) {
		return String();
	}
	if (r_tags) {
		r_tags->append_array(chosen_tags);
	}
	return folder.path_join(chosen);
}

Vector<VXExtensionLibraryLoader::LibraryDependency> VXExtensionLibraryLoader::find_dependency_libraries(const String &p_path, const Ref<ConfigFile> &p_config, FeatureTest p_has_feature) {
	Vector<LibraryDependency> found;
	if (!p_config->has_section("dependencies")) {
		return found;
	}
	const PackedStringArray keys = p_config->get_section_keys("dependencies");
	for (int i = 0; i < keys.size(); i++) {
		Vector<String> tags;
		if (!key_matches(keys[i], p_has_feature, tags)) {
			continue;
		}
		const Dictionary libraries = p_config->get_value("dependencies", keys[i]);
		const Array paths = libraries.keys();
		for (int j = 0; j < paths.size(); j++) {
			found.push_back(LibraryDependency{ resolve(p_path, paths[j]), tags, libraries[paths[j]] });
		}
		break;
	}
	return found;
}

Error VXExtensionLibraryLoader::open_library(const String &p_path) {
	const Error err = parse_vxextension_file(p_path);
	if (err != OK) {
		return err;
	}
	const ProjectSettings *settings = ProjectSettings::get_singleton();
	const String absolute_path = settings->globalize_path(library_path);
	OS::DynamicLibraryOptions options;
	options.also_set_library_path = true;
	options.resolved_path = &library_path;
	for (int i = 0; i < dependencies.size(); i++) {
		options.library_dependencies.push_back(settings->globalize_path(dependencies[i].path));
	}
	// The first failure is the one worth knowing.
	return OS::get_singleton()->open_dynamic_library(absolute_path, library_handle, &options);
}

Error VXExtensionLibraryLoader::initialize(VXExtensionInterfaceGetProcAddress p_get_proc_address, const Ref<VXExtension> &p_extension, VXExtensionInitialization *r_initialization) {
	for (const KeyValuePair<String, String> &kv : icon_paths) {
		p_extension->class_icon_paths[kv.key] = kv.value;
	}
	void *entry = nullptr;
	const Error err = OS::get_singleton()->get_dynamic_library_symbol_handle(library_handle, entry_symbol, entry, false);
	ERR_FAIL_COND_V_MSG(err != OK, err, vformat("VXExtension entry point '%s' not found in library %s.", entry_symbol, library_path));
	const VXExtensionInitializationFunction function = reinterpret_cast<VXExtensionInitializationFunction>(entry);
	if (!function(p_get_proc_address, p_extension.ptr(), r_initialization)) {
		ERR_FAIL_V_MSG(FAILED, vformat("VXExtension initialization function '%s' returned an error.", entry_symbol));
	}
	return OK;
}

void VXExtensionLibraryLoader::close_library() {
	OS::get_singleton()->close_dynamic_library(library_handle);
	library_handle = nullptr;
}

bool VXExtensionLibraryLoader::library_exists() const {
	return FileAccess::exists(config_path);
}
