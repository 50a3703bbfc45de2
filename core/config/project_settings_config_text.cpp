#include "core/config/project_settings_config_text.h"

#include "core/io/dir_access.h"
#include "core/io/file_access.h"
#include "core/variant/variant_parser.h"

namespace config_text {

Error read(const String &p_path, EntryFunc p_func, void *p_userdata, int &r_line, String &r_error_text) {
	Ref<FileAccess> f = FileAccess::open(p_path, FileAccess::READ);
	if (f.is_null()) {
		return ERR_FILE_NOT_FOUND;
	}
	VariantParser::StreamString stream(f->get_as_utf8_string());
	f.unref();

	String section;
	r_line = 1;
	while (true) {
		String assign;
		Variant value;
		VariantParser::Tag tag;
		r_error_text = String();
		const Error err = VariantParser::parse_tag_or_assignment(&stream, r_line, r_error_text, tag, assign, value, nullptr, true);
		if (err == ERR_FILE_EOF) {
			return OK;
		}
		if (err != OK) {
			return err;
		}
		Error entry_err = OK;
		if (!assign.is_empty()) {
			entry_err = p_func(p_userdata, section, assign, value);
		} else if (!tag.name.is_empty()) {
			section = tag.name;
			entry_err = p_func(p_userdata, section, String(), Variant());
		}
		if (entry_err != OK) {
			return entry_err;
		}
	}
}

String as_settings_key(const String &p_key) {
	bool plain = !p_key.is_empty();
	for (int i = 0; i < p_key.length() && plain; i++) {
		const char32_t c = p_key[i];
		plain = c >= 33 && c <= 126 && c != '"' && c != ';' && c != '=' && c != '[' && c != ']';
	}
	if (plain) {
		return p_key;
	}
	return "\"" + p_key.replace("\\", "\\\\").replace("\"", "\\\"") + "\"";
}

String entry_line(const String &p_key, const Variant &p_value) {
	String text;
	VariantWriter::write_to_string(p_value, text);
	return as_settings_key(p_key) + "=" + text;
}

Error write_replacing(const String &p_path, const uint8_t *p_data, uint64_t p_length) {
	const String temp_path = p_path + ".tmp";
	Error err = OK;
	{
		Ref<FileAccess> f = FileAccess::open(temp_path, FileAccess::WRITE, &err);
		if (f.is_null()) {
			return err;
		}
		f->store_buffer(p_data, p_length);
		f->flush();
		err = f->get_error();
	}
	Ref<DirAccess> dir = DirAccess::create_for_path(p_path);
	if (dir.is_null()) {
		return ERR_CANT_CREATE;
	}
	if (err == OK) {
		err = dir->rename(temp_path, p_path);
	}
	if (err != OK) {
		dir->remove(temp_path);
	}
	return err;
}

Error write_replacing(const String &p_path, const String &p_text) {
	const CharString utf8 = p_text.utf8();
	return write_replacing(p_path, reinterpret_cast<const uint8_t *>(utf8.get_data()), uint64_t(utf8.length()));
}

} // namespace config_text

Error ConfigText::_add_entry(void *p_userdata, const String &p_section, const String &p_key, const Variant &p_value) {
	ConfigText *self = static_cast<ConfigText *>(p_userdata);
	if (!p_key.is_empty()) {
		self->set_value(p_section, p_key, p_value);
	} else if (self->_find_section(p_section) == -1) {
		self->sections.push_back(Section{ p_section, Vector<String>(), Vector<Variant>() });
	}
	return OK;
}

int ConfigText::_find_section(const String &p_section) const {
	for (int i = 0; i < sections.size(); i++) {
		if (sections[i].name == p_section) {
			return i;
		}
	}
	return -1;
}

Error ConfigText::load(const String &p_path) {
	sections.clear();
	int line = 0;
	String error_text;
	return config_text::read(p_path, &ConfigText::_add_entry, this, line, error_text);
}

Error ConfigText::save(const String &p_path) const {
	String text;
	for (int i = 0; i < sections.size(); i++) {
		const Section &s = sections[i];
		if (i > 0) {
			text += "\n";
		}
		if (!s.name.is_empty()) {
			text += "[" + s.name + "]\n\n";
		}
		for (int k = 0; k < s.keys.size(); k++) {
			text += config_text::entry_line(s.keys[k], s.values[k]) + "\n";
		}
	}
	return config_text::write_replacing(p_path, text);
}

void ConfigText::set_value(const String &p_section, const String &p_key, const Variant &p_value) {
	int index = _find_section(p_section);
	if (index == -1) {
		sections.push_back(Section{ p_section, Vector<String>(), Vector<Variant>() });
		index = sections.size() - 1;
	}
	Section &s = sections.write[index];
	const int key = s.keys.find(p_key);
	if (key == -1) {
		s.keys.push_back(p_key);
		s.values.push_back(p_value);
	} else {
		s.values.write[key] = p_value;
	}
}

Variant ConfigText::get_value(const String &p_section, const String &p_key, const Variant &p_default) const {
	const int index = _find_section(p_section);
	if (index == -1) {
		return p_default;
	}
	const Section &s = sections[index];
	const int key = s.keys.find(p_key);
	return key == -1 ? p_default : s.values[key];
}

Vector<String> ConfigText::get_sections() const {
	Vector<String> names;
	for (int i = 0; i < sections.size(); i++) {
		names.push_back(sections[i].name);
	}
	return names;
}
