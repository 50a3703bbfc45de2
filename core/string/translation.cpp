#include "core/string/translation.h"

#include "core/object/class_db.h"
#include "core/string/plural_rules.h"
#include "core/string/translation_server.h"
#include "core/templates/hashfuncs.h"
#include "core/variant/array.h"
#include "core/variant/variant_glue.h"

namespace {

constexpr uint32_t KEY_HASH_SEED = 0x7F07C65;
constexpr const char *DEFAULT_PLURAL_RULES = "nplurals=2; plural=(n != 1);";

} // namespace

uint32_t TranslationKey::hash() const {
	uint32_t h = hash_murmur3_word(context.hash(), KEY_HASH_SEED);
	h = hash_murmur3_word(message.hash(), h);
	return hash_murmur3_finalize(h);
}

Translation::~Translation() {
	_clear_plural_rules_cache();
}

void Translation::_clear_plural_rules_cache() {
	if (plural_rules_cache) {
		memdelete(plural_rules_cache);
		plural_rules_cache = nullptr;
	}
	plural_rules_from_override = false;
}

PluralRules *Translation::_get_plural_rules() const {
	if (plural_rules_cache) {
		return plural_rules_cache;
	}
	if (!plural_rules_override.is_empty()) {
		plural_rules_cache = PluralRules::parse(plural_rules_override);
		if (plural_rules_cache) {
			plural_rules_from_override = true;
			return plural_rules_cache;
		}
	}
	const String rules = TranslationServer::default_plural_rules(locale);
	if (!rules.is_empty()) {
		plural_rules_cache = PluralRules::parse(rules);
	}
	if (!plural_rules_cache) {
		plural_rules_cache = PluralRules::parse(DEFAULT_PLURAL_RULES);
	}
	return plural_rules_cache;
}

void Translation::set_locale(const String &p_locale) {
	// Standardising needs only the locale tables, not a server instance.
	locale = TranslationServer::standardize(p_locale, false);
	// Rules parsed from the override do not depend on the locale; any other
	// rules (the locale's, or the fallback after a bad override) do.
	if (!plural_rules_from_override) {
		_clear_plural_rules_cache();
	}
}

void Translation::set_plural_rules_override(const String &p_rules) {
	plural_rules_override = p_rules;
	_clear_plural_rules_cache();
}

int Translation::get_plural_form_count() const {
	return _get_plural_rules()->get_nplurals();
}

void Translation::_check_for_incompatibility(const String &p_context, const String &p_message) const {
	if (p_context.is_empty() && p_message.is_empty()) {
		WARN_PRINT("Both context and the untranslated string are empty. This may cause issues with the translation system and external tools.");
	}
	if (p_context.find_char(0x04) != -1) {
		WARN_PRINT(vformat("Found EOT character (0x04) within context '%s'. This may cause issues with the translation system and external tools.", p_context));
	}
	if (p_message.find_char(0x04) != -1) {
		WARN_PRINT(vformat("Found EOT character (0x04) within untranslated string '%s'. This may cause issues with the translation system and external tools.", p_message));
	}
}

void Translation::add_message(const StringName &p_src_text, const StringName &p_xlated_text, const StringName &p_context) {
	_check_for_incompatibility(p_context, p_src_text);
	Vector<StringName> forms;
	forms.push_back(p_xlated_text);
	translation_map.insert(TranslationKey(p_context, p_src_text), forms);
}

void Translation::add_plural_message(const StringName &p_src_text, const Vector<String> &p_plural_xlated_texts, const StringName &p_context) {
	ERR_FAIL_COND_MSG(p_plural_xlated_texts.is_empty(), "Parameter vector p_plural_xlated_texts passed in is empty.");
	Vector<StringName> forms;
	forms.resize(p_plural_xlated_texts.size());
	for (int i = 0; i < p_plural_xlated_texts.size(); i++) {
		forms.write[i] = StringName(p_plural_xlated_texts[i]);
	}
	_check_for_incompatibility(p_context, p_src_text);
	translation_map.insert(TranslationKey(p_context, p_src_text), forms);
}

StringName Translation::get_message(const StringName &p_src_text, const StringName &p_context) const {
	StringName ret;
	if (_vxvirtual__get_message_call(p_src_text, p_context, ret)) {
		return ret;
	}
	const Vector<StringName> *forms = translation_map.getptr(TranslationKey(p_context, p_src_text));
	if (!forms || forms->is_empty()) {
		return StringName();
	}
	return (*forms)[0];
}

StringName Translation::get_plural_message(const StringName &p_src_text, const StringName &p_plural_text, int p_n, const StringName &p_context) const {
	StringName ret;
	if (_vxvirtual__get_plural_message_call(p_src_text, p_plural_text, p_n, p_context, ret)) {
		return ret;
	}
	ERR_FAIL_COND_V_MSG(p_n < 0, StringName(), "N passed into translation to get a plural message should not be negative. For negative numbers, use singular translation please. Search \"gettext PO Plural Forms\" online for details on translating negative numbers.");

	const Vector<StringName> *msgstrs = translation_map.getptr(TranslationKey(p_context, p_src_text));
	if (!msgstrs) {
		return StringName();
	}
	const int index = _get_plural_rules()->get_plural_index(p_n);
	ERR_FAIL_INDEX_V_MSG(index, msgstrs->size(), StringName(), "Plural index returned or number of plural translations is not valid.");
	return (*msgstrs)[index];
}

void Translation::erase_message(const StringName &p_src_text, const StringName &p_context) {
	translation_map.erase(TranslationKey(p_context, p_src_text));
}

void Translation::get_message_list(List<StringName> *r_messages) const {
	for (const KeyValuePair<TranslationKey, Vector<StringName>> &E : translation_map) {
		if (E.key.context == StringName()) {
			r_messages->push_back(E.key.message);
		} else {
			String joined = String(E.key.context);
			joined += char32_t(0x04);
			joined += String(E.key.message);
			r_messages->push_back(StringName(joined));
		}
	}
}

PackedStringArray Translation::_get_message_list() const {
	List<StringName> messages;
	get_message_list(&messages);
	PackedStringArray ret;
	ret.resize(messages.size());
	int i = 0;
	for (const List<StringName>::Element *E = messages.front(); E; E = E->next()) {
		ret.write[i++] = String(E->get());
	}
	return ret;
}

int Translation::get_message_count() const {
	return translation_map.size();
}

PackedStringArray Translation::get_translated_message_list() const {
	PackedStringArray ret;
	for (const KeyValuePair<TranslationKey, Vector<StringName>> &E : translation_map) {
		const Vector<StringName> &stored_forms = E.value;
		for (int form_i = 0; form_i < stored_forms.size(); form_i++) {
			const StringName &form = stored_forms[form_i];
			ret.push_back(String(form));
		}
	}
	return ret;
}

Dictionary Translation::_get_messages() const {
	Dictionary ret;
	for (const KeyValuePair<TranslationKey, Vector<StringName>> &E : translation_map) {
		Array key;
		key.push_back(E.key.context);
		key.push_back(E.key.message);
		Array forms;
		const Vector<StringName> &stored_forms = E.value;
		for (int form_i = 0; form_i < stored_forms.size(); form_i++) {
			const StringName &form = stored_forms[form_i];
			forms.push_back(form);
		}
		ret[key] = forms;
	}
	return ret;
}

void Translation::_set_messages(const Dictionary &p_messages) {
	translation_map.clear();
	for (const KeyValuePair<Variant, Variant> &E : p_messages) {
		const Variant::Type key_type = E.key.get_type();
		if (key_type == Variant::STRING || key_type == Variant::STRING_NAME) {
			const StringName message = E.key;
			_check_for_incompatibility(String(), message);
			Vector<StringName> forms;
			forms.push_back(StringName(E.value));
			translation_map.insert(TranslationKey(StringName(), message), forms);
		} else if (key_type == Variant::ARRAY) {
			const Array key = E.key;
			// A stored key is always [context, message]; anything shorter is
			// damaged data and is skipped rather than read past its end.
			ERR_CONTINUE_MSG(key.size() < 2, "Invalid key in messages dictionary: an Array key must hold the context and the untranslated string.");
			const StringName context = key[0];
			const StringName message = key[1];
			const Array storage_value = E.value;
			ERR_CONTINUE_MSG(storage_value.is_empty(), vformat("No translated strings for untranslated string '%s' with context '%s'.", message, context));
			Vector<StringName> forms;
			forms.resize(storage_value.size());
			for (int i = 0; i < storage_value.size(); i++) {
				forms.write[i] = StringName(storage_value[i]);
			}
			_check_for_incompatibility(context, message);
			translation_map.insert(TranslationKey(context, message), forms);
		} else {
			WARN_PRINT(vformat("Invalid key type in messages dictionary: %s.", Variant::get_type_name(key_type)));
		}
	}
}

void Translation::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_locale", "locale"), &Translation::set_locale);
	ClassDB::bind_method(D_METHOD("get_locale"), &Translation::get_locale);
	ClassDB::bind_method(D_METHOD("add_message", "src_message", "xlated_message", "context"), &Translation::add_message, StringName());
	ClassDB::bind_method(D_METHOD("add_plural_message", "src_message", "xlated_messages", "context"), &Translation::add_plural_message, StringName());
	ClassDB::bind_method(D_METHOD("get_message", "src_message", "context"), &Translation::get_message, StringName());
	ClassDB::bind_method(D_METHOD("get_plural_message", "src_message", "src_plural_message", "n", "context"), &Translation::get_plural_message, StringName());
	ClassDB::bind_method(D_METHOD("erase_message", "src_message", "context"), &Translation::erase_message, StringName());
	ClassDB::bind_method(D_METHOD("get_message_list"), &Translation::_get_message_list);
	ClassDB::bind_method(D_METHOD("get_translated_message_list"), &Translation::get_translated_message_list);
	ClassDB::bind_method(D_METHOD("get_message_count"), &Translation::get_message_count);
	ClassDB::bind_method(D_METHOD("_set_messages", "messages"), &Translation::_set_messages);
	ClassDB::bind_method(D_METHOD("_get_messages"), &Translation::_get_messages);
	ClassDB::bind_method(D_METHOD("set_plural_rules_override", "rules"), &Translation::set_plural_rules_override);
	ClassDB::bind_method(D_METHOD("get_plural_rules_override"), &Translation::get_plural_rules_override);

	VXVIRTUAL_BIND(_get_plural_message, "src_message", "src_plural_message", "n", "context");
	VXVIRTUAL_BIND(_get_message, "src_message", "context");

	ClassDB::add_property(get_class_static(), PropertyInfo(Variant::DICTIONARY, "messages", PROPERTY_HINT_NONE, String(), PROPERTY_USAGE_STORAGE | PROPERTY_USAGE_INTERNAL), "_set_messages", "_get_messages");
	ClassDB::add_property(get_class_static(), PropertyInfo(Variant::STRING, "locale", PROPERTY_HINT_LOCALE_ID), "set_locale", "get_locale");
	ClassDB::add_property(get_class_static(), PropertyInfo(Variant::STRING, "plural_rules_override"), "set_plural_rules_override", "get_plural_rules_override");
}
