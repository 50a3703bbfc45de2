// Start-up: finding the game (a data pack in or beside the executable, or a
// project folder) and loading its settings, then the overrides, the data
// folder name and the codec levels.

#include "core/config/project_settings.h"

#include "core/io/compression.h"
#include "core/io/dir_access.h"
#include "core/os/os.h"
#include "core/variant/variant_glue.h"

namespace {

bool overrides_allowed(bool p_ignore_override) {
	return !p_ignore_override && !bool(GLOBAL_GET("application/config/disable_project_settings_override"));
}

} // namespace

Error ProjectSettings::_setup(const String &p_path, const String &p_main_pack, bool p_upwards, bool p_ignore_override) {
	// There is no search through parent folders.
	(void)p_upwards;

	const String resource_dir = OS::get_singleton()->get_resource_dir();
	if (!resource_dir.is_empty()) {
		resource_path = resource_dir.replace("\\", "/").trim_suffix("/");
	}

	if (!p_main_pack.is_empty()) {
		ERR_FAIL_COND_V_MSG(!mount_resource_pack(p_main_pack, false, 0, true), ERR_CANT_OPEN, vformat("Cannot open resource pack '%s'.", p_main_pack));
		const Error err = _load_settings_text_or_binary("res://project.orvex", "res://project.binary");
		if (err != OK || p_ignore_override) {
			return err;
		}
		if (!bool(GLOBAL_GET("application/config/disable_project_settings_override"))) {
			_load_settings_text(p_main_pack.get_base_dir().path_join("override.cfg"));
		}
		return OK;
	}

	const String exec_path = OS::get_singleton()->get_executable_path().replace("\\", "/");
	if (!exec_path.is_empty()) {
		const String exec_dir = exec_path.get_base_dir();
		const String exec_file = exec_path.get_file();
		const String exec_base = exec_file.get_basename();
		// The executable itself (an embedded or appended pack), then packs
		// named after it beside it, then in the current folder.
		const String candidates[] = {
			exec_path,
			exec_dir.path_join(exec_base + ".pck"),
			exec_dir.path_join(exec_file + ".pck"),
			exec_base + ".pck",
			exec_file + ".pck",
		};
		for (const String &candidate : candidates) {
			if (!mount_resource_pack(candidate, false, 0, true)) {
				continue;
			}
			const Error err = _load_settings_text_or_binary("res://project.orvex", "res://project.binary");
			if (err == OK && overrides_allowed(p_ignore_override)) {
				_load_settings_text("res://override.cfg");
				_load_settings_text(exec_dir.path_join("override.cfg"));
			}
			return err;
		}
	}

	if (!OS::get_singleton()->get_resource_dir().is_empty()) {
		const Error err = _load_settings_text_or_binary("res://project.orvex", "res://project.binary");
		if (err == OK && overrides_allowed(p_ignore_override)) {
			_load_settings_text("res://override.cfg");
		}
		return err;
	}

	Ref<DirAccess> d = DirAccess::create(DirAccess::ACCESS_FILESYSTEM);
	ERR_FAIL_COND_V_MSG(d.is_null(), ERR_CANT_CREATE, vformat("Cannot create DirAccess for path '%s'.", p_path));
	d->change_dir(p_path);
	const String current = d->get_current_dir();
	// Set before loading so that res:// paths resolve during the load.
	resource_path = current.replace("\\", "/");

	const Error err = _load_settings_text_or_binary(current.path_join("project.orvex"), current.path_join("project.binary"));
	if (err == OK) {
		if (overrides_allowed(p_ignore_override)) {
			_load_settings_text(current.path_join("override.cfg"));
		}
		// The root folder "/" stays "/": an empty path would mean no folder.
		if (resource_path.length() > 1) {
			resource_path = resource_path.trim_suffix("/");
		}
	}
	return err;
}

Error ProjectSettings::setup(const String &p_path, const String &p_main_pack, bool p_upwards, bool p_ignore_override) {
	const Error err = _setup(p_path, p_main_pack, p_upwards, p_ignore_override);
	if (err == OK && overrides_allowed(p_ignore_override)) {
		const String custom_settings = GLOBAL_GET("application/config/project_settings_override");
		if (!custom_settings.is_empty()) {
			_load_settings_text(custom_settings);
		}
	}

	data_folder_name = bool(GLOBAL_GET("application/config/use_hidden_project_data_directory")) ? String(".") + PROJECT_DATA_FOLDER_SUFFIX : String(PROJECT_DATA_FOLDER_SUFFIX);

	Compression::zstd_long_distance_matching = GLOBAL_GET("compression/formats/zstd/long_distance_matching");
	Compression::zstd_level = int(int64_t(GLOBAL_GET("compression/formats/zstd/compression_level")));
	Compression::zstd_window_log_size = int(int64_t(GLOBAL_GET("compression/formats/zstd/window_log_size")));
	Compression::zlib_level = int(int64_t(GLOBAL_GET("compression/formats/zlib/compression_level")));
	Compression::gzip_level = int(int64_t(GLOBAL_GET("compression/formats/gzip/compression_level")));

	read_scene_groups_cache();

	settings_loaded = (err == OK);
	return err;
}
