// The settings files: binary "ECFG" (project.binary) and text
// (project.orvex, override.cfg).
//
// Binary layout, integers 32-bit little-endian: "ECFG", entry count, then per
// entry the name's byte length and UTF-8 bytes, the value's byte length and
// its binary value encoding. Every length is checked against the bytes left
// before anything is read, so a damaged file is refused as corrupt instead
// of being read past its end.

#include "core/config/project_settings.h"

#include "core/config/project_settings_config_text.h"
#include "core/io/file_access.h"
#include "core/io/marshalls.h"
#include "core/variant/variant_glue.h"

namespace {

const char TEXT_HEADER[] =
		"; Engine configuration file.\n"
		"; It's best edited using the editor UI and not directly,\n"
		"; since the parameters that go here are not all obvious.\n"
		";\n"
		"; Format:\n"
		";   [section] ; section goes between []\n"
		";   param=value ; assign values to parameters\n"
		"\n";

// Bytes of an open binary file, consumed front to back.
struct ByteReader {
	Vector<uint8_t> bytes;
	uint64_t pos = 0;

	uint64_t left() const { return uint64_t(bytes.size()) - pos; }
	bool read_u32(uint32_t &r_value) {
		if (left() < 4) {
			return false;
		}
		const uint8_t *p = bytes.ptr() + pos;
		r_value = uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
		pos += 4;
		return true;
	}
	const uint8_t *take(uint32_t p_len) {
		if (left() < p_len) {
			return nullptr;
		}
		const uint8_t *p = bytes.ptr() + pos;
		pos += p_len;
		return p;
	}
};

void append_u32(Vector<uint8_t> &r_bytes, uint32_t p_value) {
	const uint8_t b[4] = { uint8_t(p_value), uint8_t(p_value >> 8), uint8_t(p_value >> 16), uint8_t(p_value >> 24) };
	for (uint8_t byte : b) {
		r_bytes.push_back(byte);
	}
}

void append_bytes(Vector<uint8_t> &r_bytes, const uint8_t *p_src, int p_len) {
	const int at = r_bytes.size();
	r_bytes.resize(at + p_len);
	if (p_len > 0) {
		memcpy(r_bytes.ptrw() + at, p_src, size_t(p_len));
	}
}

void append_name(Vector<uint8_t> &r_bytes, const String &p_name) {
	const CharString utf8 = p_name.utf8();
	append_u32(r_bytes, uint32_t(utf8.length()));
	append_bytes(r_bytes, reinterpret_cast<const uint8_t *>(utf8.get_data()), utf8.length());
}

// The value's length and encoding; false when it cannot be encoded.
bool append_value(Vector<uint8_t> &r_bytes, const Variant &p_value, bool p_full_objects) {
	int len = 0;
	if (encode_variant(p_value, nullptr, len, p_full_objects) != OK) {
		return false;
	}
	Vector<uint8_t> buffer;
	buffer.resize(len);
	if (encode_variant(p_value, buffer.ptrw(), len, p_full_objects) != OK) {
		return false;
	}
	append_u32(r_bytes, uint32_t(len));
	append_bytes(r_bytes, buffer.ptr(), len);
	return true;
}

} // namespace

// --- Reading ----------------------------------------------------------------------

Error ProjectSettings::_load_settings_binary(const String &p_path) {
	Error err = OK;
	Ref<FileAccess> f = FileAccess::open(p_path, FileAccess::READ, &err);
	if (err != OK) {
		return err;
	}
	ByteReader reader;
	reader.bytes.resize(int64_t(f->get_length()));
	const uint64_t got = f->get_buffer(reader.bytes.ptrw(), uint64_t(reader.bytes.size()));
	reader.bytes.resize(int64_t(got));
	f.unref();

	const uint8_t *magic = reader.take(4);
	if (!magic || memcmp(magic, "ECFG", 4) != 0) {
		ERR_FAIL_V_MSG(ERR_FILE_CORRUPT, "Corrupted header in binary project.binary (not ECFG).");
	}

	uint32_t count = 0;
	if (!reader.read_u32(count)) {
		ERR_FAIL_V_MSG(ERR_FILE_CORRUPT, vformat("Truncated binary project settings file '%s'.", p_path));
	}
	for (uint32_t i = 0; i < count; i++) {
		uint32_t name_len = 0;
		const uint8_t *name_bytes = nullptr;
		uint32_t value_len = 0;
		const uint8_t *value_bytes = nullptr;
		if (!reader.read_u32(name_len) || !(name_bytes = reader.take(name_len)) || !reader.read_u32(value_len) || !(value_bytes = reader.take(value_len))) {
			ERR_FAIL_V_MSG(ERR_FILE_CORRUPT, vformat("Truncated binary project settings file '%s'.", p_path));
		}
		String name;
		name.append_utf8(reinterpret_cast<const char *>(name_bytes), int(name_len));

		Variant value;
		// Input actions hold event objects.
		if (decode_variant(value, value_bytes, int(value_len), nullptr, true) != OK) {
			ERR_PRINT(vformat("Error decoding property: '%s'.", name));
			continue;
		}
		set(name, value);
	}
	return OK;
}

namespace {

struct TextLoad {
	ProjectSettings *settings = nullptr;
	String path;
	int config_version = 0;
};

} // namespace

Error ProjectSettings::_load_settings_text(const String &p_path) {
	TextLoad load;
	load.settings = this;
	load.path = p_path;

	const config_text::EntryFunc entry = [](void *p_userdata, const String &p_section, const String &p_key, const Variant &p_value) -> Error {
		TextLoad *l = static_cast<TextLoad *>(p_userdata);
		if (p_key.is_empty()) {
			return OK;
		}
		if (p_section.is_empty() && p_key == "config_version") {
			l->config_version = int(int64_t(p_value));
			if (l->config_version > CONFIG_VERSION) {
				ERR_FAIL_V_MSG(ERR_FILE_CANT_OPEN, vformat("Can't open project at '%s', its `config_version` (%d) is from a more recent and incompatible version of the engine. Expected config version: %d.", l->path, l->config_version, CONFIG_VERSION));
			}
			return OK;
		}
		l->settings->set(p_section.is_empty() ? p_key : p_section + "/" + p_key, p_value);
		return OK;
	};

	int line = 0;
	String error_text;
	const Error err = config_text::read(p_path, entry, &load, line, error_text);
	if (err == ERR_FILE_NOT_FOUND || err == ERR_FILE_CANT_OPEN) {
		return err;
	}
	if (err != OK) {
		ERR_PRINT(vformat("Error parsing '%s' at line %d: %s File might be corrupted.", p_path, line, error_text));
		return err;
	}

	_upgrade_settings(load.config_version);
	last_project_orvex_mtime = FileAccess::get_modified_time(resource_path.path_join("project.orvex"));
	return OK;
}

Error ProjectSettings::_load_settings_text_or_binary(const String &p_text_path, const String &p_bin_path) {
	Error err = _load_settings_binary(p_bin_path);
	if (err == OK) {
		return OK;
	}
	if (err != ERR_FILE_NOT_FOUND) {
		ERR_PRINT(vformat("Couldn't load file '%s', error code %d.", p_bin_path, err));
	}

	err = _load_settings_text(p_text_path);
	if (err == ERR_FILE_NOT_FOUND) {
		return err;
	}
	if (err != OK) {
		ERR_PRINT(vformat("Couldn't load file '%s', error code %d.", p_text_path, err));
		return err;
	}

	// Projects made with 4.5 or earlier keep parenting mesh skeletons.
	const PackedStringArray features = get_setting("application/config/features");
	for (int i = 0; i < features.size(); i++) {
		const Vector<String> pieces = features[i].split(".");
		if (pieces.size() != 2) {
			continue;
		}
		if (pieces[0].to_int() == 4 && pieces[1].to_int() <= 5) {
			set_setting("animation/compatibility/default_parent_skeleton_in_mesh_instance_3d", true);
		}
		break;
	}
	return OK;
}

Error ProjectSettings::load_settings_file(const String &p_path) {
	if (p_path.ends_with(".binary")) {
		return _load_settings_binary(p_path);
	}
	return _load_settings_text(p_path);
}

// --- Writing ----------------------------------------------------------------------

Variant ProjectSettings::_value_to_save(const String &p_name, const HashMap<String, Variant> &p_custom) const {
	const Variant *custom = p_custom.getptr(p_name);
	return custom ? *custom : get(p_name);
}

Error ProjectSettings::_save_settings_text(const String &p_file, const RBMap<String, List<String>> &p_props, const HashMap<String, Variant> &p_custom, const String &p_custom_features) {
	String text = TEXT_HEADER;
	text += "config_version=" + itos(CONFIG_VERSION) + "\n";
	if (!p_custom_features.is_empty()) {
		text += "custom_features=\"" + p_custom_features + "\"\n";
	}
	text += "\n";

	bool first = true;
	for (const RBMap<String, List<String>>::Element *e = p_props.front(); e; e = e->next()) {
		if (!first) {
			text += "\n";
		}
		first = false;
		const String &section = e->key();
		if (!section.is_empty()) {
			text += "[" + section + "]\n\n";
		}
		for (const List<String>::Element *k = e->value().front(); k; k = k->next()) {
			const String &key = k->get();
			const String name = section.is_empty() ? key : section + "/" + key;
			text += config_text::entry_line(key, _value_to_save(name, p_custom)) + "\n";
		}
	}

	const Error err = config_text::write_replacing(p_file, text);
	ERR_FAIL_COND_V_MSG(err != OK, err, vformat("Couldn't save project.orvex - %s.", p_file));
	return OK;
}

Error ProjectSettings::_save_settings_binary(const String &p_file, const RBMap<String, List<String>> &p_props, const HashMap<String, Variant> &p_custom, const String &p_custom_features) {
	Vector<uint8_t> bytes;
	append_bytes(bytes, reinterpret_cast<const uint8_t *>("ECFG"), 4);

	uint32_t count = 0;
	for (const RBMap<String, List<String>>::Element *e = p_props.front(); e; e = e->next()) {
		count += uint32_t(e->value().size());
	}

	if (!p_custom_features.is_empty()) {
		append_u32(bytes, count + 1);
		append_name(bytes, "_custom_features");
		ERR_FAIL_COND_V(!append_value(bytes, p_custom_features, false), ERR_INVALID_DATA);
	} else {
		append_u32(bytes, count);
	}

	for (const RBMap<String, List<String>>::Element *e = p_props.front(); e; e = e->next()) {
		const String &section = e->key();
		for (const List<String>::Element *k = e->value().front(); k; k = k->next()) {
			const String name = section.is_empty() ? k->get() : section + "/" + k->get();
			append_name(bytes, name);
			// Nothing reaches the disk when a value cannot be encoded.
			ERR_FAIL_COND_V_MSG(!append_value(bytes, _value_to_save(name, p_custom), true), ERR_INVALID_DATA, "Error when trying to encode Variant.");
		}
	}

	const Error err = config_text::write_replacing(p_file, bytes.ptr(), uint64_t(bytes.size()));
	ERR_FAIL_COND_V_MSG(err != OK, err, vformat("Couldn't save project.binary at '%s'.", p_file));
	return OK;
}

Error ProjectSettings::save_custom(const String &p_path, const HashMap<String, Variant> &p_custom, const Vector<String> &p_custom_features, bool p_merge_with_current) {
	ERR_FAIL_COND_V_MSG(p_path.is_empty(), ERR_INVALID_PARAMETER, "Project settings save path cannot be empty.");

	RBSet<SettingSortEntry> selection;
	if (p_merge_with_current) {
		for (const SettingMap::Element *e = props.front(); e; e = e->next()) {
			const String name = e->key();
			if (p_custom.has(name)) {
				continue;
			}
			const SettingEntry &v = e->value();
			if (v.value.hash_compare(v.initial_value, 0, true)) {
				continue;
			}
			SettingSortEntry entry;
			entry.name = name;
			entry.type = v.value.get_type();
			entry.order = v.order;
			entry.flags = PROPERTY_USAGE_EDITOR | PROPERTY_USAGE_STORAGE;
			selection.insert(entry);
		}
	}
	for (const KeyValuePair<String, Variant> &kv : p_custom) {
		SettingSortEntry entry;
		entry.name = kv.key;
		entry.type = kv.value.get_type();
		const SettingMap::Element *e = props.find(kv.key);
		entry.order = e ? e->value().order : 0xFFFFFFF;
		entry.flags = PROPERTY_USAGE_STORAGE;
		selection.insert(entry);
	}

	RBMap<String, List<String>> grouped;
	for (const RBSet<SettingSortEntry>::Element *e = selection.front(); e; e = e->next()) {
		const String &name = e->get().name;
		const int slash = name.find("/");
		if (slash == -1) {
			grouped[String()].push_back(name);
		} else {
			grouped[name.substr(0, slash)].push_back(name.substr(slash + 1));
		}
	}

	String features;
	for (int i = 0; i < p_custom_features.size(); i++) {
		if (i > 0) {
			features += ",";
		}
		features += p_custom_features[i].strip_edges().replace("\"", "");
	}

	if (p_path.ends_with(".orvex") || p_path.ends_with("override.cfg")) {
		return _save_settings_text(p_path, grouped, p_custom, features);
	}
	if (p_path.ends_with(".binary")) {
		return _save_settings_binary(p_path, grouped, p_custom, features);
	}
	ERR_FAIL_V_MSG(ERR_FILE_UNRECOGNIZED, vformat("Unknown config file format: '%s'.", p_path));
}

Error ProjectSettings::save() {
	const String path = resource_path.path_join("project.orvex");
	const Error err = save_custom(path);
	if (err == OK) {
		last_project_orvex_mtime = FileAccess::get_modified_time(path);
	}
	return err;
}
