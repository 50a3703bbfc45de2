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

String entry_line(const String &p_key, const Variant &p_value) {
	String text;
	VariantWriter::write_to_string(p_value, text);
	return p_key.encode_property_name() + "=" + text;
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
	if (err == OK) {
		err = DirAccess::rename_absolute(temp_path, p_path);
	}
	if (err != OK) {
		DirAccess::remove_absolute(temp_path);
	}
	return err;
}

Error write_replacing(const String &p_path, const String &p_text) {
	const CharString utf8 = p_text.utf8();
	return write_replacing(p_path, reinterpret_cast<const uint8_t *>(utf8.get_data()), uint64_t(utf8.length()));
}

} // namespace config_text
