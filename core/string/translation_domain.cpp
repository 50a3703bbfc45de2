#include "core/string/translation_domain.h"

#include "core/object/class_db.h"
#include "core/string/translation_server.h"

namespace {

// The accent transform's replacement of each ASCII letter, upper case first;
// a second code point, when present, is a combining mark.
struct AccentedLetter {
	char32_t first;
	char32_t second;
};

constexpr AccentedLetter ACCENTS_UPPER[26] = {
	{ 0x00C5, 0 }, { 0x00DF, 0 }, { 0x00C7, 0 }, { 0x00D0, 0 }, { 0x00C9, 0 }, { 0x0046, 0x0301 }, { 0x011C, 0 },
	{ 0x0124, 0 }, { 0x0128, 0 }, { 0x0134, 0 }, { 0x0138, 0 }, { 0x0141, 0 }, { 0x1E3E, 0 }, { 0x0439, 0 },
	{ 0x00D6, 0 }, { 0x1E54, 0 }, { 0x0051, 0x0301 }, { 0x0158, 0 }, { 0x015C, 0 }, { 0x0166, 0 }, { 0x0168, 0 },
	{ 0x1E7C, 0 }, { 0x0174, 0 }, { 0x0058, 0x0301 }, { 0x0178, 0 }, { 0x017D, 0 }
};
constexpr AccentedLetter ACCENTS_LOWER[26] = {
	{ 0x00E1, 0 }, { 0x1E05, 0 }, { 0x0107, 0 }, { 0x0064, 0x0301 }, { 0x00E9, 0 }, { 0x0066, 0x0301 }, { 0x01F5, 0 },
	{ 0x0068, 0x0300 }, { 0x00ED, 0 }, { 0x01F0, 0 }, { 0x1E31, 0 }, { 0x0142, 0 }, { 0x006D, 0x0300 }, { 0x1F75, 0 },
	{ 0x00F4, 0 }, { 0x1E55, 0 }, { 0x0071, 0x0301 }, { 0x0155, 0 }, { 0x0161, 0 }, { 0x0167, 0 }, { 0x00FC, 0 },
	{ 0x1E7D, 0 }, { 0x0175, 0 }, { 0x0078, 0x0301 }, { 0x00FD, 0 }, { 0x017A, 0 }
};

bool is_vowel(char32_t p_c) {
	switch (p_c) {
		case 'A':
		case 'E':
		case 'I':
		case 'O':
		case 'U':
		case 'a':
		case 'e':
		case 'i':
		case 'o':
		case 'u':
			return true;
		default:
			return false;
	}
}

Array typed_translation_array() {
	Array ret;
	ret.set_typed(Variant::OBJECT, Translation::get_class_static(), Variant());
	return ret;
}

} // namespace

String TranslationDomain::accented_form_of(char32_t p_char) {
	const AccentedLetter *letter = nullptr;
	if (p_char >= 'A' && p_char <= 'Z') {
		letter = &ACCENTS_UPPER[p_char - 'A'];
	} else if (p_char >= 'a' && p_char <= 'z') {
		letter = &ACCENTS_LOWER[p_char - 'a'];
	}
	String ret;
	if (!letter) {
		ret += p_char;
		return ret;
	}
	ret += letter->first;
	if (letter->second) {
		ret += letter->second;
	}
	return ret;
}

String TranslationDomain::_lookup_locale() const {
	if (!locale_override.is_empty()) {
		return locale_override;
	}
	const TranslationServer *server = TranslationServer::get_singleton();
	return server ? server->get_locale() : String("en");
}

StringName TranslationDomain::_find_best(const String &p_locale, const StringName &p_message, const StringName &p_message_plural, int p_n, const StringName &p_context, bool p_plural) const {
	TranslationServer *server = TranslationServer::get_singleton();
	if (!server) {
		// Scores need the server; without one nothing matches.
		return StringName();
	}
	StringName res;
	int best_score = 0;
	for (const Ref<Translation> &E : translations) {
		const int score = server->compare_locales(p_locale, E->get_locale());
		if (score <= 0 || score < best_score) {
			continue;
		}
		const StringName r = p_plural ? E->get_plural_message(p_message, p_message_plural, p_n, p_context) : E->get_message(p_message, p_context);
		if (r == StringName()) {
			continue;
		}
		res = r;
		best_score = score;
		if (score == 10) {
			break;
		}
	}
	return res;
}

StringName TranslationDomain::translate(const StringName &p_message, const StringName &p_context) const {
	if (!enabled) {
		return p_message;
	}
	StringName res = _find_best(_lookup_locale(), p_message, StringName(), 0, p_context, false);
	const TranslationServer *server = TranslationServer::get_singleton();
	if (res == StringName() && server && server->get_fallback_locale().length() >= 2) {
		res = _find_best(server->get_fallback_locale(), p_message, StringName(), 0, p_context, false);
	}
	if (res == StringName()) {
		res = p_message;
	}
	if (pseudolocalization.enabled) {
		return pseudolocalize(res);
	}
	return res;
}

StringName TranslationDomain::translate_plural(const StringName &p_message, const StringName &p_message_plural, int p_n, const StringName &p_context) const {
	if (!enabled) {
		return p_n == 1 ? p_message : p_message_plural;
	}
	StringName res = _find_best(_lookup_locale(), p_message, p_message_plural, p_n, p_context, true);
	const TranslationServer *server = TranslationServer::get_singleton();
	if (res == StringName() && server && server->get_fallback_locale().length() >= 2) {
		res = _find_best(server->get_fallback_locale(), p_message, p_message_plural, p_n, p_context, true);
	}
	if (res == StringName()) {
		return p_n == 1 ? p_message : p_message_plural;
	}
	return res;
}

Ref<Translation> TranslationDomain::get_translation_object(const String &p_locale) const {
	TranslationServer *server = TranslationServer::get_singleton();
	if (!server) {
		return Ref<Translation>();
	}
	Ref<Translation> res;
	int best_score = 0;
	for (const Ref<Translation> &E : translations) {
		const int score = server->compare_locales(p_locale, E->get_locale());
		if (score > 0 && score >= best_score) {
			res = E;
			best_score = score;
			if (score == 10) {
				break;
			}
		}
	}
	return res;
}

void TranslationDomain::add_translation(const Ref<Translation> &p_translation) {
	ERR_FAIL_COND_MSG(p_translation.is_null(), "Invalid translation provided.");
	translations.insert(p_translation);
}

void TranslationDomain::remove_translation(const Ref<Translation> &p_translation) {
	translations.erase(p_translation);
}

void TranslationDomain::clear() {
	translations.clear();
}

namespace {

bool translation_matches(TranslationServer *p_server, const String &p_locale, const Ref<Translation> &p_translation, bool p_exact) {
	if (p_exact) {
		return p_translation->get_locale() == p_locale;
	}
	return p_server && p_server->compare_locales(p_locale, p_translation->get_locale()) > 0;
}

} // namespace

bool TranslationDomain::has_translation_for_locale(const String &p_locale, bool p_exact) const {
	TranslationServer *server = TranslationServer::get_singleton();
	for (const Ref<Translation> &E : translations) {
		if (translation_matches(server, p_locale, E, p_exact)) {
			return true;
		}
	}
	return false;
}

HashSet<Ref<Translation>, TranslationRefHasher> TranslationDomain::find_translations(const String &p_locale, bool p_exact) const {
	TranslationServer *server = TranslationServer::get_singleton();
	HashSet<Ref<Translation>, TranslationRefHasher> res;
	for (const Ref<Translation> &E : translations) {
		if (translation_matches(server, p_locale, E, p_exact)) {
			res.insert(E);
		}
	}
	return res;
}

Array TranslationDomain::_get_translations_bind() const {
	Array ret = typed_translation_array();
	for (const Ref<Translation> &E : translations) {
		ret.push_back(Variant(static_cast<const Object *>(E.ptr())));
	}
	return ret;
}

Array TranslationDomain::_find_translations_bind(const String &p_locale, bool p_exact) const {
	Array ret = typed_translation_array();
	for (const Ref<Translation> &E : find_translations(p_locale, p_exact)) {
		ret.push_back(Variant(static_cast<const Object *>(E.ptr())));
	}
	return ret;
}

PackedStringArray TranslationDomain::get_loaded_locales() const {
	PackedStringArray ret;
	for (const Ref<Translation> &E : translations) {
		const String locale = E->get_locale();
		if (!ret.has(locale)) {
			ret.push_back(locale);
		}
	}
	return ret;
}

void TranslationDomain::set_locale_override(const String &p_locale) {
	locale_override = p_locale.is_empty() ? p_locale : TranslationServer::standardize(p_locale, false);
}

bool TranslationDomain::_is_format_placeholder(const String &p_message, int p_index) const {
	if (p_index >= p_message.length() - 1 || p_message[p_index] != '%') {
		return false;
	}
	switch (p_message[p_index + 1]) {
		case 's':
		case 'c':
		case 'd':
		case 'o':
		case 'x':
		case 'X':
		case 'f':
			return true;
		default:
			return false;
	}
}

// Rewrites each character with p_map, copying format placeholders ("%s",
// "%d", ...) unchanged when they are to be skipped.
template <typename F>
String TranslationDomain::map_outside_placeholders(const String &p_message, F p_map) const {
	String res;
	for (int i = 0; i < p_message.length(); i++) {
		if (pseudolocalization.skip_placeholders_enabled && _is_format_placeholder(p_message, i)) {
			res += p_message[i];
			res += p_message[i + 1];
			i++;
			continue;
		}
		p_map(res, p_message[i]);
	}
	return res;
}

String TranslationDomain::_replace_with_asterisks(const String &p_message) const {
	return map_outside_placeholders(p_message, [](String &r_res, char32_t) { r_res += char32_t('*'); });
}

String TranslationDomain::_double_each_vowel(const String &p_message) const {
	return map_outside_placeholders(p_message, [](String &r_res, char32_t p_c) {
		r_res += p_c;
		if (is_vowel(p_c)) {
			r_res += p_c;
		}
	});
}

String TranslationDomain::_replace_with_accents(const String &p_message) const {
	return map_outside_placeholders(p_message, [](String &r_res, char32_t p_c) { r_res += accented_form_of(p_c); });
}

String TranslationDomain::_wrap_in_fake_bidi(const String &p_message) const {
	String res;
	res += char32_t(0x202E);
	for (int i = 0; i < p_message.length(); i++) {
		if (p_message[i] == '\n') {
			res += char32_t(0x202C);
			res += char32_t('\n');
			res += char32_t(0x202E);
		} else if (pseudolocalization.skip_placeholders_enabled && _is_format_placeholder(p_message, i)) {
			res += char32_t(0x202C);
			res += p_message[i];
			res += p_message[i + 1];
			res += char32_t(0x202E);
			i++;
		} else {
			res += p_message[i];
		}
	}
	res += char32_t(0x202C);
	return res;
}

String TranslationDomain::_add_expansion(const String &p_message, int p_length) const {
	const float n = float(p_length) * pseudolocalization.expansion_ratio * 0.5f;
	const int count = float_to_int<int>(n);
	// A negative ratio adds no fill (repeat refuses a negative count).
	const String fill = String("_").repeat(count);
	return pseudolocalization.prefix + fill + p_message + fill + pseudolocalization.suffix;
}

StringName TranslationDomain::pseudolocalize(const StringName &p_message) const {
	String message = p_message;
	if (message.is_empty()) {
		return p_message;
	}
	const int length = message.length();
	if (pseudolocalization.override_enabled) {
		message = _replace_with_asterisks(message);
	}
	if (pseudolocalization.double_vowels_enabled) {
		message = _double_each_vowel(message);
	}
	if (pseudolocalization.accents_enabled) {
		message = _replace_with_accents(message);
	}
	if (pseudolocalization.fake_bidi_enabled) {
		message = _wrap_in_fake_bidi(message);
	}
	return StringName(_add_expansion(message, length));
}

void TranslationDomain::_bind_methods() {
	ClassDB::bind_method(D_METHOD("get_translation_object", "locale"), &TranslationDomain::get_translation_object);
	ClassDB::bind_method(D_METHOD("add_translation", "translation"), &TranslationDomain::add_translation);
	ClassDB::bind_method(D_METHOD("remove_translation", "translation"), &TranslationDomain::remove_translation);
	ClassDB::bind_method(D_METHOD("clear"), &TranslationDomain::clear);
	ClassDB::bind_method(D_METHOD("get_translations"), &TranslationDomain::_get_translations_bind);
	ClassDB::bind_method(D_METHOD("has_translation_for_locale", "locale", "exact"), &TranslationDomain::has_translation_for_locale);
	ClassDB::bind_method(D_METHOD("has_translation", "translation"), &TranslationDomain::has_translation);
	ClassDB::bind_method(D_METHOD("find_translations", "locale", "exact"), &TranslationDomain::_find_translations_bind);
	ClassDB::bind_method(D_METHOD("translate", "message", "context"), &TranslationDomain::translate, StringName());
	ClassDB::bind_method(D_METHOD("translate_plural", "message", "message_plural", "n", "context"), &TranslationDomain::translate_plural, StringName());
	ClassDB::bind_method(D_METHOD("get_locale_override"), &TranslationDomain::get_locale_override);
	ClassDB::bind_method(D_METHOD("set_locale_override", "locale"), &TranslationDomain::set_locale_override);
	ClassDB::bind_method(D_METHOD("is_enabled"), &TranslationDomain::is_enabled);
	ClassDB::bind_method(D_METHOD("set_enabled", "enabled"), &TranslationDomain::set_enabled);
	ClassDB::bind_method(D_METHOD("is_pseudolocalization_enabled"), &TranslationDomain::is_pseudolocalization_enabled);
	ClassDB::bind_method(D_METHOD("set_pseudolocalization_enabled", "enabled"), &TranslationDomain::set_pseudolocalization_enabled);
	ClassDB::bind_method(D_METHOD("is_pseudolocalization_accents_enabled"), &TranslationDomain::is_pseudolocalization_accents_enabled);
	ClassDB::bind_method(D_METHOD("set_pseudolocalization_accents_enabled", "enabled"), &TranslationDomain::set_pseudolocalization_accents_enabled);
	ClassDB::bind_method(D_METHOD("is_pseudolocalization_double_vowels_enabled"), &TranslationDomain::is_pseudolocalization_double_vowels_enabled);
	ClassDB::bind_method(D_METHOD("set_pseudolocalization_double_vowels_enabled", "enabled"), &TranslationDomain::set_pseudolocalization_double_vowels_enabled);
	ClassDB::bind_method(D_METHOD("is_pseudolocalization_fake_bidi_enabled"), &TranslationDomain::is_pseudolocalization_fake_bidi_enabled);
	ClassDB::bind_method(D_METHOD("set_pseudolocalization_fake_bidi_enabled", "enabled"), &TranslationDomain::set_pseudolocalization_fake_bidi_enabled);
	ClassDB::bind_method(D_METHOD("is_pseudolocalization_override_enabled"), &TranslationDomain::is_pseudolocalization_override_enabled);
	ClassDB::bind_method(D_METHOD("set_pseudolocalization_override_enabled", "enabled"), &TranslationDomain::set_pseudolocalization_override_enabled);
	ClassDB::bind_method(D_METHOD("is_pseudolocalization_skip_placeholders_enabled"), &TranslationDomain::is_pseudolocalization_skip_placeholders_enabled);
	ClassDB::bind_method(D_METHOD("set_pseudolocalization_skip_placeholders_enabled", "enabled"), &TranslationDomain::set_pseudolocalization_skip_placeholders_enabled);
	ClassDB::bind_method(D_METHOD("get_pseudolocalization_expansion_ratio"), &TranslationDomain::get_pseudolocalization_expansion_ratio);
	ClassDB::bind_method(D_METHOD("set_pseudolocalization_expansion_ratio", "ratio"), &TranslationDomain::set_pseudolocalization_expansion_ratio);
	ClassDB::bind_method(D_METHOD("get_pseudolocalization_prefix"), &TranslationDomain::get_pseudolocalization_prefix);
	ClassDB::bind_method(D_METHOD("set_pseudolocalization_prefix", "prefix"), &TranslationDomain::set_pseudolocalization_prefix);
	ClassDB::bind_method(D_METHOD("get_pseudolocalization_suffix"), &TranslationDomain::get_pseudolocalization_suffix);
	ClassDB::bind_method(D_METHOD("set_pseudolocalization_suffix", "suffix"), &TranslationDomain::set_pseudolocalization_suffix);
	ClassDB::bind_method(D_METHOD("pseudolocalize", "message"), &TranslationDomain::pseudolocalize);

	const StringName cls = get_class_static();
	ClassDB::add_property(cls, PropertyInfo(Variant::BOOL, "enabled"), "set_enabled", "is_enabled");
	ClassDB::add_property(cls, PropertyInfo(Variant::BOOL, "pseudolocalization_enabled"), "set_pseudolocalization_enabled", "is_pseudolocalization_enabled");
	ClassDB::add_property(cls, PropertyInfo(Variant::BOOL, "pseudolocalization_accents_enabled"), "set_pseudolocalization_accents_enabled", "is_pseudolocalization_accents_enabled");
	ClassDB::add_property(cls, PropertyInfo(Variant::BOOL, "pseudolocalization_double_vowels_enabled"), "set_pseudolocalization_double_vowels_enabled", "is_pseudolocalization_double_vowels_enabled");
	ClassDB::add_property(cls, PropertyInfo(Variant::BOOL, "pseudolocalization_fake_bidi_enabled"), "set_pseudolocalization_fake_bidi_enabled", "is_pseudolocalization_fake_bidi_enabled");
	ClassDB::add_property(cls, PropertyInfo(Variant::BOOL, "pseudolocalization_override_enabled"), "set_pseudolocalization_override_enabled", "is_pseudolocalization_override_enabled");
	ClassDB::add_property(cls, PropertyInfo(Variant::BOOL, "pseudolocalization_skip_placeholders_enabled"), "set_pseudolocalization_skip_placeholders_enabled", "is_pseudolocalization_skip_placeholders_enabled");
	ClassDB::add_property(cls, PropertyInfo(Variant::FLOAT, "pseudolocalization_expansion_ratio"), "set_pseudolocalization_expansion_ratio", "get_pseudolocalization_expansion_ratio");
	ClassDB::add_property(cls, PropertyInfo(Variant::STRING, "pseudolocalization_prefix"), "set_pseudolocalization_prefix", "get_pseudolocalization_prefix");
	ClassDB::add_property(cls, PropertyInfo(Variant::STRING, "pseudolocalization_suffix"), "set_pseudolocalization_suffix", "get_pseudolocalization_suffix");
}
