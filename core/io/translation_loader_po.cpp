#include "core/io/translation_loader_po.h"

#include "core/error_reporting/error_macros.h"
#include "core/io/file_access.h"
#include "core/string/translation.h"
#include "core/variant/variant_glue.h"

namespace {

constexpr uint32_t MO_MAGIC = 0x950412DE;

// The Plural-Forms line of a header, up to its line feed or the end.
String plural_rule_of(const String &p_config) {
	const int p_start = p_config.find("Plural-Forms");
	if (p_start == -1) {
		return String();
	}
	const int p_end = p_config.find("\n", p_start);
	return p_end == -1 ? p_config.substr(p_start) : p_config.substr(p_start, p_end - p_start);
}

String decode_utf8(const uint8_t *p_from, int64_t p_len) {
	String s;
	if (p_len > 0) {
		s.append_utf8(reinterpret_cast<const char *>(p_from), int(p_len));
	}
	return s;
}

// One string of an MO table, checked against the file: false when its
// length or offset leaves the file.
bool read_mo_string(const Ref<FileAccess> &p_file, uint64_t p_table, uint32_t p_index, Vector<uint8_t> &r_data) {
	const uint64_t file_len = p_file->get_length();
	const uint64_t entry = p_table + 8 * uint64_t(p_index);
	if (entry + 8 > file_len) {
		return false;
	}
	p_file->seek(entry);
	const uint32_t len = p_file->get_32();
	const uint32_t offset = p_file->get_32();
	if (uint64_t(offset) + uint64_t(len) > file_len) {
		return false;
	}
	if (r_data.resize(int64_t(len) + 1) != OK) {
		return false;
	}
	p_file->seek(offset);
	if (p_file->get_buffer(r_data.ptrw(), len) != len) {
		return false;
	}
	r_data.ptrw()[len] = 0;
	return true;
}

Error read_mo(const Ref<FileAccess> &p_file, const Ref<Translation> &p_translation, String &r_config) {
	const String path = p_file->get_path();
	const uint32_t version = p_file->get_32();
	const uint32_t version_maj = version >> 16;
	const uint32_t version_min = version & 0xFFFF;
	ERR_FAIL_COND_V_MSG(version_maj > 1, ERR_FILE_CORRUPT, vformat("Unsupported MO file %s, version %d.%d.", path, int64_t(version_maj), int64_t(version_min)));

	const uint32_t count = p_file->get_32();
	const uint32_t source_table = p_file->get_32();
	const uint32_t translated_table = p_file->get_32();

	for (uint32_t i = 0; i < count; i++) {
		Vector<uint8_t> data;
		ERR_FAIL_COND_V_MSG(!read_mo_string(p_file, source_table, i, data), ERR_FILE_CORRUPT, vformat("Corrupt MO file %s: source string %d lies outside the file.", path, int64_t(i)));

		String msg_id;
		String msg_id_plural;
		String msg_context;
		const uint8_t *bytes = data.ptr();
		const int64_t len = data.size() - 1;
		int64_t start = 0;
		bool have_id = false;
		for (int64_t j = 0; j <= len; j++) {
			if (bytes[j] == 0x04) {
				msg_context = decode_utf8(bytes + start, j - start);
				start = j + 1;
			} else if (bytes[j] == 0) {
				if (!have_id) {
					msg_id = decode_utf8(bytes + start, j - start);
					have_id = true;
				} else {
					msg_id_plural = decode_utf8(bytes + start, j - start);
				}
				start = j + 1;
			}
		}

		ERR_FAIL_COND_V_MSG(!read_mo_string(p_file, translated_table, i, data), ERR_FILE_CORRUPT, vformat("Corrupt MO file %s: translated string %d lies outside the file.", path, int64_t(i)));
		const uint8_t *tr = data.ptr();
		const int64_t tr_len = data.size() - 1;

		if (msg_id.is_empty()) {
			r_config = decode_utf8(tr, tr_len);
			const String rule = plural_rule_of(r_config);
			if (!rule.is_empty()) {
				p_translation->set_plural_rules_override(rule);
			}
			continue;
		}

		Vector<String> forms;
		start = 0;
		for (int64_t j = 0; j <= tr_len; j++) {
			if (tr[j] != 0) {
				continue;
			}
			const String text = decode_utf8(tr + start, j - start);
			if (msg_id_plural.is_empty()) {
				p_translation->add_message(msg_id, text, msg_context);
			} else {
				forms.push_back(text);
			}
			start = j + 1;
		}
		if (!forms.is_empty()) {
			p_translation->add_plural_message(msg_id, forms, msg_context);
		}
	}
	return OK;
}

class POReader {
	enum Status {
		STATUS_NONE,
		STATUS_READING_ID,
		STATUS_READING_STRING,
		STATUS_READING_CONTEXT,
		STATUS_READING_PLURAL,
	};

	Ref<FileAccess> f;
	Ref<Translation> translation;
	String path;

	Status status = STATUS_NONE;
	String source_text;
	String translated_text;
	String context_text;
	Vector<String> plural_texts;
	int line = 1;
	int plural_forms = 0;
	// The slot quoted strings go to, and how many msgstr[n] lines the entry had.
	int plural_index = -1;
	int plural_count = 0;
	bool context_seen = false;
	bool skip_current = false;
	bool skip_following = false;

	bool _store_pending() {
		if (status == STATUS_READING_STRING) {
			translation->add_message(source_text, translated_text, context_text);
		} else if (status == STATUS_READING_PLURAL) {
			ERR_FAIL_COND_V_MSG(plural_count != plural_forms, false, vformat("Number of 'msgstr[]' doesn't match with number of plural forms: %s:%d.", path, line));
			translation->add_plural_message(source_text, plural_texts, context_text);
		}
		return true;
	}

	void _finish() {
		if (status == STATUS_READING_STRING) {
			if (!source_text.is_empty()) {
				if (!skip_current) {
					translation->add_message(source_text, translated_text, context_text);
				}
			} else if (config.is_empty()) {
				config = translated_text;
			}
		} else if (status == STATUS_READING_PLURAL) {
			if (!skip_current && !source_text.is_empty()) {
				_store_pending();
			}
		}
	}

public:
	String config;

	bool read() {
		while (true) {
			String l = f->get_line().strip_edges();
			const bool is_eof = f->eof_reached();

			if (is_eof && l.is_empty()) {
				if (status == STATUS_READING_ID || status == STATUS_READING_CONTEXT || (status == STATUS_READING_PLURAL && plural_count != plural_forms)) {
					ERR_FAIL_V_MSG(false, vformat("Unexpected EOF while reading PO file at: %s:%d.", path, line));
				}
				break;
			}

			if (l.begins_with("msgctxt")) {
				ERR_FAIL_COND_V_MSG(status != STATUS_READING_STRING && status != STATUS_READING_PLURAL, false,
						vformat("Unexpected 'msgctxt', was expecting 'msgid_plural' or 'msgstr' before 'msgctxt' while parsing: %s:%d.", path, line));
				if (!skip_current && !source_text.is_empty() && !_store_pending()) {
					return false;
				}
				context_text = String();
				l = l.substr(7).strip_edges();
				status = STATUS_READING_CONTEXT;
				context_seen = true;
			}

			if (l.begins_with("msgid_plural")) {
				if (plural_forms == 0) {
					ERR_FAIL_V_MSG(false, vformat("PO file uses 'msgid_plural' but 'Plural-Forms' is invalid or missing in header: %s:%d.", path, line));
				} else if (status != STATUS_READING_ID) {
					ERR_FAIL_V_MSG(false, vformat("Unexpected 'msgid_plural', was expecting 'msgid' before 'msgid_plural' while parsing: %s:%d.", path, line));
				}
				l = l.substr(12).strip_edges();
				plural_index = -1;
				plural_count = 0;
				plural_texts.clear();
				plural_texts.resize(plural_forms);
				status = STATUS_READING_PLURAL;
			} else if (l.begins_with("msgid")) {
				ERR_FAIL_COND_V_MSG(status == STATUS_READING_ID, false, vformat("Unexpected 'msgid', was expecting 'msgstr' while parsing: %s:%d.", path, line));
				if (!source_text.is_empty()) {
					if (!skip_current && !context_seen && !_store_pending()) {
						return false;
					}
				} else if (config.is_empty()) {
					config = translated_text;
					const String rule = plural_rule_of(config);
					if (!rule.is_empty()) {
						translation->set_plural_rules_override(rule);
						plural_forms = translation->get_plural_form_count();
					}
				}
				l = l.substr(5).strip_edges();
				if (!context_seen) {
					context_text = String();
				}
				source_text = String();
				translated_text = String();
				skip_current = skip_following;
				skip_following = false;
				context_seen = false;
				status = STATUS_READING_ID;
			}

			if (l.begins_with("msgstr[")) {
				ERR_FAIL_COND_V_MSG(status != STATUS_READING_PLURAL, false, vformat("Unexpected 'msgstr[]', was expecting 'msgid_plural' before 'msgstr[]' while parsing: %s:%d.", path, line));
				// The form number names the slot the strings go to.
				const int close = l.find("]");
				const String number = close == -1 ? String() : l.substr(7, close - 7).strip_edges();
				ERR_FAIL_COND_V_MSG(close == -1 || !number.is_valid_int(), false, vformat("Invalid line '%s' while parsing: %s:%d.", l, path, line));
				plural_index = int(number.to_int());
				ERR_FAIL_COND_V_MSG(plural_index < 0 || plural_index >= plural_forms, false, vformat("Unexpected plural form while parsing: %s:%d.", path, line));
				plural_count++;
				l = l.substr(close + 1).strip_edges();
			} else if (l.begins_with("msgstr")) {
				ERR_FAIL_COND_V_MSG(status != STATUS_READING_ID, false, vformat("Unexpected 'msgstr', was expecting 'msgid' before 'msgstr' while parsing: %s:%d.", path, line));
				l = l.substr(6).strip_edges();
				status = STATUS_READING_STRING;
			}

			if (l.is_empty() || l.begins_with("#")) {
				if (l.contains("fuzzy")) {
					skip_following = true;
				}
				line++;
				continue;
			}

			ERR_FAIL_COND_V_MSG(!l.begins_with("\"") || status == STATUS_NONE, false, vformat("Invalid line '%s' while parsing: %s:%d.", l, path, line));

			l = l.substr(1);
			int end_pos = -1;
			bool escape_next = false;
			for (int i = 0; i < l.length(); i++) {
				if (l[i] == '\\' && !escape_next) {
					escape_next = true;
					continue;
				}
				if (l[i] == '"' && !escape_next) {
					end_pos = i;
					break;
				}
				escape_next = false;
			}
			ERR_FAIL_COND_V_MSG(end_pos == -1, false, vformat("Expected '\"' at end of message while parsing: %s:%d.", path, line));
			l = l.substr(0, end_pos).c_unescape();

			if (status == STATUS_READING_ID) {
				source_text += l;
			} else if (status == STATUS_READING_STRING) {
				translated_text += l;
			} else if (status == STATUS_READING_CONTEXT) {
				context_text += l;
			} else if (status == STATUS_READING_PLURAL && plural_index >= 0) {
				plural_texts.write[plural_index] += l;
			}

			line++;
			if (is_eof) {
				break;
			}
		}
		_finish();
		return true;
	}

	POReader(const Ref<FileAccess> &p_file, const Ref<Translation> &p_translation) :
			f(p_file), translation(p_translation), path(p_file->get_path()) {}
};

} // namespace

Ref<Resource> TranslationLoaderPO::load_translation(Ref<FileAccess> p_file, Error *r_error) {
	if (r_error) {
		*r_error = ERR_FILE_CORRUPT;
	}
	ERR_FAIL_COND_V(p_file.is_null(), Ref<Resource>());
	const String path = p_file->get_path();
	Ref<Translation> translation;
	translation.instantiate();
	String config;

	if (p_file->get_length() >= 4 && p_file->get_32() == MO_MAGIC) {
		if (read_mo(p_file, translation, config) != OK) {
			return Ref<Resource>();
		}
	} else {
		p_file->seek(0);
		POReader reader(p_file, translation);
		if (!reader.read()) {
			return Ref<Resource>();
		}
		config = reader.config;
	}

	ERR_FAIL_COND_V_MSG(config.is_empty(), Ref<Resource>(), vformat("No config found in file: '%s'.", path));

	const Vector<String> configs = config.split("\n");
	for (int64_t i = 0; i < configs.size(); i++) {
		const String c = configs[i].strip_edges();
		const int p = c.find(":");
		if (p == -1) {
			continue;
		}
		const String prop = c.substr(0, p).strip_edges();
		const String value = c.substr(p + 1).strip_edges();
		if (prop == "X-Language" || prop == "Language") {
			translation->set_locale(value);
		}
	}

	if (r_error) {
		*r_error = OK;
	}
	return translation;
}

Ref<Resource> TranslationLoaderPO::load(const String &p_path, const String &p_original_path, Error *r_error, bool p_use_sub_threads, float *r_progress, CacheMode p_cache_mode) {
	if (r_error) {
		*r_error = ERR_CANT_OPEN;
	}
	Ref<FileAccess> f = FileAccess::open(p_path, FileAccess::READ);
	ERR_FAIL_COND_V_MSG(f.is_null(), Ref<Resource>(), vformat("Cannot open file '%s'.", p_path));
	return load_translation(f, r_error);
}

void TranslationLoaderPO::get_recognized_extensions(List<String> *p_extensions) const {
	p_extensions->push_back("po");
	p_extensions->push_back("mo");
}

bool TranslationLoaderPO::handles_type(const String &p_type) const {
	return p_type == "Translation";
}

String TranslationLoaderPO::get_resource_type(const String &p_path) const {
	const String ext = p_path.get_extension().to_lower();
	return (ext == "po" || ext == "mo") ? String("Translation") : String();
}
