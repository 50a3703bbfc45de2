#include "core/io/config_file.h"

#include "core/io/dir_access.h"
#include "core/io/file_access.h"
#include "core/io/file_access_encrypted.h"
#include "core/object/class_db.h"
#include "core/string/string_builder.h"
#include "core/variant/variant_glue.h"
#include "core/variant/variant_parser.h"

PackedStringArray ConfigFile::get_sections() const {
	PackedStringArray arr;
	arr.resize(int64_t(values.size()));
	int64_t i = 0;
	for (const KeyValuePair<String, HashMap<String, Variant>> &E : values) {
		arr.set(i++, E.key);
	}
	return arr;
}

PackedStringArray ConfigFile::get_section_keys(const String &p_section) const {
	PackedStringArray arr;
	ERR_FAIL_COND_V_MSG(!values.has(p_section), arr, vformat("Cannot get keys from nonexistent section \"%s\".", p_section));
	const HashMap<String, Variant> &keys = values[p_section];
	arr.resize(int64_t(keys.size()));
	int64_t i = 0;
	for (const KeyValuePair<String, Variant> &E : keys) {
		arr.set(i++, E.key);
	}
	return arr;
}

void ConfigFile::set_value(const String &p_section, const String &p_key, const Variant &p_value) {
	if (p_value.get_type() == Variant::NIL) {
		HashMap<String, Variant> *section = values.getptr(p_section);
		if (!section) {
			return;
		}
		section->erase(p_key);
		if (section->is_empty()) {
			values.erase(p_section);
		}
		return;
	}
	if (!values.has(p_section)) {
		// The section without a name is written first, without a header.
		values.insert(p_section, HashMap<String, Variant>(), p_section.is_empty());
	}
	values[p_section][p_key] = p_value;
}

Variant ConfigFile::get_value(const String &p_section, const String &p_key, const Variant &p_default) const {
	const HashMap<String, Variant> *section = values.getptr(p_section);
	if (section) {
		const Variant *value = section->getptr(p_key);
		if (value) {
			return *value;
		}
	}
	ERR_FAIL_COND_V_MSG(p_default.get_type() == Variant::NIL, Variant(), vformat("Couldn't find the given section \"%s\" and key \"%s\", and no default was given.", p_section, p_key));
	return p_default;
}

bool ConfigFile::has_section(const String &p_section) const {
	return values.has(p_section);
}

bool ConfigFile::has_section_key(const String &p_section, const String &p_key) const {
	const HashMap<String, Variant> *section = values.getptr(p_section);
	return section && section->has(p_key);
}

void ConfigFile::erase_section(const String &p_section) {
	ERR_FAIL_COND_MSG(!values.has(p_section), vformat("Cannot erase nonexistent section \"%s\".", p_section));
	values.erase(p_section);
}

void ConfigFile::erase_section_key(const String &p_section, const String &p_key) {
	ERR_FAIL_COND_MSG(!values.has(p_section), vformat("Cannot erase key \"%s\" from nonexistent section \"%s\".", p_key, p_section));
	ERR_FAIL_COND_MSG(!values[p_section].has(p_key), vformat("Cannot erase nonexistent key \"%s\" from section \"%s\".", p_key, p_section));
	values[p_section].erase(p_key);
	if (values[p_section].is_empty()) {
		values.erase(p_section);
	}
}

String ConfigFile::encode_to_text() const {
	StringBuilder sb;
	bool first = true;
	for (const KeyValuePair<String, HashMap<String, Variant>> &E : values) {
		if (first) {
			first = false;
		} else {
			sb.append("\n");
		}
		if (!E.key.is_empty()) {
			sb.append("[" + E.key.replace("]", "\\]") + "]\n\n");
		}
		for (const KeyValuePair<String, Variant> &F : E.value) {
			String vstr;
			VariantWriter::write_to_string(F.value, vstr, nullptr, nullptr, true);
			sb.append(F.key.encode_property_name() + "=" + vstr + "\n");
		}
	}
	return sb.as_string();
}

Error ConfigFile::_save(const String &p_path, const Vector<uint8_t> &p_key, const String &p_pass, bool p_encrypted, bool p_use_pass) {
	// Everything goes to a file beside the target first; the target is
	// replaced only when that file was written completely.
	const String temp_path = p_path + ".tmp";
	Error err = OK;
	Ref<FileAccess> file = FileAccess::open(temp_path, FileAccess::WRITE, &err);
	if (err != OK) {
		return err;
	}
	Ref<FileAccess> target = file;
	if (p_encrypted) {
		Ref<FileAccessEncrypted> fae;
		fae.instantiate();
		err = p_use_pass ? fae->open_and_parse_password(file, p_pass, FileAccessEncrypted::MODE_WRITE_AES256) : fae->open_and_parse(file, p_key, FileAccessEncrypted::MODE_WRITE_AES256, true);
		if (err != OK) {
			file->close();
			DirAccess::remove_absolute(temp_path);
			return err;
		}
		target = fae;
	}

	bool written = target->store_string(encode_to_text());
	target->close();
	written = written && target->get_error() == OK;
	if (target != file) {
		file->close();
		written = written && file->get_error() == OK;
	}
	if (!written) {
		DirAccess::remove_absolute(temp_path);
		ERR_FAIL_V_MSG(ERR_FILE_CANT_WRITE, vformat("Couldn't write the configuration file '%s'; the existing file is left as it was.", p_path));
	}
	err = DirAccess::rename_absolute(temp_path, p_path);
	if (err != OK) {
		DirAccess::remove_absolute(temp_path);
		ERR_FAIL_V_MSG(err, vformat("Couldn't replace the configuration file '%s'.", p_path));
	}
	return OK;
}

Error ConfigFile::save(const String &p_path) {
	return _save(p_path, Vector<uint8_t>(), String(), false, false);
}

Error ConfigFile::save_encrypted(const String &p_path, const Vector<uint8_t> &p_key) {
	return _save(p_path, p_key, String(), true, false);
}

Error ConfigFile::save_encrypted_pass(const String &p_path, const String &p_pass) {
	return _save(p_path, Vector<uint8_t>(), p_pass, true, true);
}

Error ConfigFile::_load(const String &p_path, const Vector<uint8_t> &p_key, const String &p_pass, bool p_encrypted, bool p_use_pass) {
	Error err = OK;
	Ref<FileAccess> f = FileAccess::open(p_path, FileAccess::READ, &err);
	if (f.is_null()) {
		return err != OK ? err : ERR_CANT_OPEN;
	}
	if (p_encrypted) {
		Ref<FileAccessEncrypted> fae;
		fae.instantiate();
		err = p_use_pass ? fae->open_and_parse_password(f, p_pass, FileAccessEncrypted::MODE_READ) : fae->open_and_parse(f, p_key, FileAccessEncrypted::MODE_READ, true);
		if (err != OK) {
			return err;
		}
		f = fae;
	}
	return _parse(p_path, f->get_as_utf8_string());
}

Error ConfigFile::load(const String &p_path) {
	return _load(p_path, Vector<uint8_t>(), String(), false, false);
}

Error ConfigFile::load_encrypted(const String &p_path, const Vector<uint8_t> &p_key) {
	return _load(p_path, p_key, String(), true, false);
}

Error ConfigFile::load_encrypted_pass(const String &p_path, const String &p_pass) {
	return _load(p_path, Vector<uint8_t>(), p_pass, true, true);
}

Error ConfigFile::parse(const String &p_data) {
	return _parse("<string>", p_data);
}

Error ConfigFile::_parse(const String &p_source_name, const String &p_text) {
	VariantParser::StreamString stream(p_text);
	String assign;
	Variant value;
	VariantParser::Tag next_tag;
	int lines = 0;
	String error_text;
	String section;

	for (;;) {
		assign = String();
		next_tag.fields.clear();
		next_tag.name = String();

		const Error err = VariantParser::parse_tag_or_assignment(&stream, lines, error_text, next_tag, assign, value, nullptr, true);
		if (err == ERR_FILE_EOF) {
			return OK;
		}
		if (err != OK) {
			ERR_PRINT(vformat("ConfigFile parse error at %s:%d: %s.", p_source_name, lines, error_text));
			return err;
		}
		if (!assign.is_empty()) {
			set_value(section, assign, value);
		} else if (!next_tag.name.is_empty()) {
			section = next_tag.name.replace("\\]", "]");
		}
	}
}

void ConfigFile::clear() {
	values.clear();
}

void ConfigFile::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_value", "section", "key", "value"), &ConfigFile::set_value);
	ClassDB::bind_method(D_METHOD("get_value", "section", "key", "default"), &ConfigFile::get_value, Variant());

	ClassDB::bind_method(D_METHOD("has_section", "section"), &ConfigFile::has_section);
	ClassDB::bind_method(D_METHOD("has_section_key", "section", "key"), &ConfigFile::has_section_key);

	ClassDB::bind_method(D_METHOD("get_sections"), &ConfigFile::get_sections);
	ClassDB::bind_method(D_METHOD("get_section_keys", "section"), &ConfigFile::get_section_keys);

	ClassDB::bind_method(D_METHOD("erase_section", "section"), &ConfigFile::erase_section);
	ClassDB::bind_method(D_METHOD("erase_section_key", "section", "key"), &ConfigFile::erase_section_key);

	ClassDB::bind_method(D_METHOD("load", "path"), &ConfigFile::load);
	ClassDB::bind_method(D_METHOD("parse", "data"), &ConfigFile::parse);
	ClassDB::bind_method(D_METHOD("save", "path"), &ConfigFile::save);

	ClassDB::bind_method(D_METHOD("encode_to_text"), &ConfigFile::encode_to_text);

	ClassDB::set_method_error_return_values(get_class_static(), "load", { ERR_FILE_CANT_OPEN });

	ClassDB::bind_method(D_METHOD("load_encrypted", "path", "key"), &ConfigFile::load_encrypted);
	ClassDB::bind_method(D_METHOD("load_encrypted_pass", "path", "password"), &ConfigFile::load_encrypted_pass);

	ClassDB::bind_method(D_METHOD("save_encrypted", "path", "key"), &ConfigFile::save_encrypted);
	ClassDB::bind_method(D_METHOD("save_encrypted_pass", "path", "password"), &ConfigFile::save_encrypted_pass);

	ClassDB::bind_method(D_METHOD("clear"), &ConfigFile::clear);
}
