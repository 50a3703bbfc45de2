#include "core/string/translation_server.h"

#include "core/config/project_settings.h"
#include "core/io/resource_loader.h"
#include "core/object/class_db.h"
#include "core/os/main_loop.h"
#include "core/os/os.h"
#include "core/string/locales.h"
#include "core/templates/hash_set.h"
#include "core/variant/array.h"

TranslationServer *TranslationServer::singleton = nullptr;

namespace {

// --- Small rule tables -----------------------------------------------------

struct ScriptDefaultRow {
	const char *language;
	const char *script;
	const char *default_country;
	const char *supported_countries;
};

constexpr ScriptDefaultRow LOCALE_SCRIPT_DEFAULTS[] = {
	{ "az", "Latn", "", "AZ" },
	{ "az", "Arab", "", "IR" },
	{ "bs", "Latn", "", "BA" },
	{ "ff", "Latn", "", "BF,CM,GH,GM,GN,GW,LR,MR,NE,NG,SL,SN" },
	{ "pa", "Arab", "PK", "PK" },
	{ "pa", "Guru", "IN", "IN" },
	{ "sd", "Arab", "PK", "PK" },
	{ "sd", "Deva", "IN", "IN" },
	{ "shi", "Tfng", "", "MA" },
	{ "sr", "Cyrl", "", "BA,RS,XK" },
	{ "sr", "Latn", "", "ME" },
	{ "uz", "Latn", "", "UZ" },
	{ "uz", "Arab", "AF", "AF" },
	{ "vai", "Vaii", "", "LR" },
	{ "yue", "Hans", "CN", "CN" },
	{ "yue", "Hant", "HK", "HK" },
	{ "zh", "Hans", "CN", "CN,SG" },
	{ "zh", "Hant", "TW", "HK,MO,TW" },
};

constexpr LocaleTextPair VARIANT_LANGUAGES[] = {
	{ "valencia", "ca" },
	{ "iqtelif", "tt" },
	{ "saaho", "aa" },
	{ "tradnl", "es" },
};

constexpr LocaleTextPair LANGUAGE_RENAMES[] = {
	{ "in", "id" },
	{ "iw", "he" },
	{ "no", "nb" },
	{ "C", "en" },
};

constexpr LocaleTextPair COUNTRY_RENAMES[] = {
	{ "BU", "MM" },
	{ "KV", "XK" },
	{ "TP", "TL" },
	{ "UK", "GB" },
};

// Locales whose script has digits of its own: the digits zero to nine, then
// the decimal separator, the percent sign and the forms that replace 'e' and
// 'E' in exponents.
struct NumberSystemRow {
	const char *locales;
	char32_t digits[11];
	const char32_t *percent_sign;
	const char32_t *exponent_lower;
	const char32_t *exponent_upper;
};

constexpr NumberSystemRow NUMBER_SYSTEMS[] = {
	{ "ar ar_AE ar_BH ar_DJ ar_EG ar_ER ar_IL ar_IQ ar_JO ar_KM ar_KW ar_LB ar_MR ar_OM ar_PS ar_QA ar_SA ar_SD ar_SO ar_SS ar_SY ar_TD ar_YE ckb ckb_IQ ckb_IR sd sd_PK sd_Arab sd_Arab_PK",
			{ 0x0660, 0x0661, 0x0662, 0x0663, 0x0664, 0x0665, 0x0666, 0x0667, 0x0668, 0x0669, 0x066B }, U"\u066A", U"\u0627\u0633", U"\u0627\u0633" },
	{ "fa fa_AF fa_IR ks ks_IN ks_Arab ks_Arab_IN lrc lrc_IQ lrc_IR mzn mzn_IR pa_PK pa_Arab pa_Arab_PK ps ps_AF ps_PK ur_IN uz_AF uz_Arab uz_Arab_AF",
			{ 0x06F0, 0x06F1, 0x06F2, 0x06F3, 0x06F4, 0x06F5, 0x06F6, 0x06F7, 0x06F8, 0x06F9, 0x066B }, U"\u066A", U"\u0627\u0633", U"\u0627\u0633" },
	{ "as as_IN bn bn_BD bn_IN mni mni_IN mni_Beng mni_Beng_IN",
			{ 0x09E6, 0x09E7, 0x09E8, 0x09E9, 0x09EA, 0x09EB, 0x09EC, 0x09ED, 0x09EE, 0x09EF, '.' }, U"%", U"e", U"E" },
	{ "mr mr_IN ne ne_IN ne_NP sa sa_IN",
			{ 0x0966, 0x0967, 0x0968, 0x0969, 0x096A, 0x096B, 0x096C, 0x096D, 0x096E, 0x096F, '.' }, U"%", U"e", U"E" },
	{ "dz dz_BT",
			{ 0x0F20, 0x0F21, 0x0F22, 0x0F23, 0x0F24, 0x0F25, 0x0F26, 0x0F27, 0x0F28, 0x0F29, '.' }, U"%", U"e", U"E" },
	{ "sat sat_IN sat_Olck sat_Olck_IN",
			{ 0x1C50, 0x1C51, 0x1C52, 0x1C53, 0x1C54, 0x1C55, 0x1C56, 0x1C57, 0x1C58, 0x1C59, '.' }, U"%", U"e", U"E" },
	{ "my my_MM",
			{ 0x1040, 0x1041, 0x1042, 0x1043, 0x1044, 0x1045, 0x1046, 0x1047, 0x1048, 0x1049, '.' }, U"%", U"e", U"E" },
	{ "ccp ccp_BD ccp_IN",
			{ 0x11136, 0x11137, 0x11138, 0x11139, 0x1113A, 0x1113B, 0x1113C, 0x1113D, 0x1113E, 0x1113F, '.' }, U"%", U"e", U"E" },
	{ "ff ff_Adlm_BF ff_Adlm_CM ff_Adlm_GH ff_Adlm_GM ff_Adlm_GN ff_Adlm_GW ff_Adlm_LR ff_Adlm_MR ff_Adlm_NE ff_Adlm_NG ff_Adlm_SL ff_Adlm_SN",
			{ 0x1E950, 0x1E951, 0x1E952, 0x1E953, 0x1E954, 0x1E955, 0x1E956, 0x1E957, 0x1E958, 0x1E959, '.' }, U"%", U"\U0001E909", U"\U0001E909" },
};

// --- Tables built from the rows ----------------------------------------------

struct ScriptDefault {
	String language;
	String script;
	String default_country;
	HashSet<String> supported_countries;
};

struct LocaleTables {
	HashMap<String, String> language_names;
	Vector<ScriptDefault> locale_script_defaults;
	HashMap<String, String> script_names;
	HashMap<String, String> variant_languages;
	HashMap<String, String> language_renames;
	HashMap<String, HashSet<String>> language_scripts;
	HashMap<String, String> country_names;
	HashMap<String, String> country_renames;
	HashMap<String, String> default_plural_rules;
	HashMap<String, int> number_system_index;
};

String from_utf8(const char *p_text) {
	String ret;
	ret.append_utf8(p_text);
	return ret;
}

Vector<String> blank_separated(const char *p_list) {
	return String(p_list).split(" ", false);
}

void fill_pairs(HashMap<String, String> &r_map, const LocaleTextPair *p_rows, bool p_value_utf8, bool p_skip_empty_values) {
	for (const LocaleTextPair *row = p_rows; row->first[0] != '\0'; row++) {
		if (p_skip_empty_values && row->second[0] == '\0') {
			continue;
		}
		r_map.insert(String(row->first), p_value_utf8 ? from_utf8(row->second) : String(row->second));
	}
}

void fill_pairs(HashMap<String, String> &r_map, const LocaleTextPair *p_rows, size_t p_count, bool p_skip_empty_values) {
	for (size_t i = 0; i < p_count; i++) {
		if (p_skip_empty_values && p_rows[i].second[0] == '\0') {
			continue;
		}
		r_map.insert(String(p_rows[i].first), String(p_rows[i].second));
	}
}

void build_tables(LocaleTables &r_tables) {
	r_tables = LocaleTables();

	fill_pairs(r_tables.language_names, language_list, true, false);

	for (const ScriptDefaultRow &row : LOCALE_SCRIPT_DEFAULTS) {
		ScriptDefault entry;
		entry.language = row.language;
		entry.script = row.script;
		entry.default_country = row.default_country;
		const Vector<String> countries = String(row.supported_countries).split(",", false);
		for (int country_i = 0; country_i < countries.size(); country_i++) {
			const String &country = countries[country_i];
			entry.supported_countries.insert(country);
		}
		r_tables.locale_script_defaults.push_back(entry);
	}

	// Script rows are (name, code).
	for (const LocaleTextPair *row = script_list; row->second[0] != '\0'; row++) {
		r_tables.script_names.insert(String(row->second), from_utf8(row->first));
	}

	fill_pairs(r_tables.variant_languages, VARIANT_LANGUAGES, std::size(VARIANT_LANGUAGES), false);
	fill_pairs(r_tables.language_renames, LANGUAGE_RENAMES, std::size(LANGUAGE_RENAMES), true);

	for (const LocaleTextPair *row = language_script_list; row->first[0] != '\0'; row++) {
		const String language = row->first;
		HashSet<String> *scripts = r_tables.language_scripts.getptr(language);
		if (!scripts) {
			scripts = &r_tables.language_scripts.insert(language, HashSet<String>())->value;
		}
		const Vector<String> codes = blank_separated(row->second);
		for (int i = 0; i < codes.size(); i++) {
			scripts->insert(codes[i]);
		}
	}

	fill_pairs(r_tables.country_names, country_list, true, false);
	fill_pairs(r_tables.country_renames, COUNTRY_RENAMES, std::size(COUNTRY_RENAMES), true);

	for (const LocaleTextPair *row = plural_rules_list; row->first[0] != '\0'; row++) {
		const String rule = row->second;
		const Vector<String> locales = blank_separated(row->first);
		for (int locale_i = 0; locale_i < locales.size(); locale_i++) {
			const String &locale = locales[locale_i];
			r_tables.default_plural_rules.insert(locale, rule);
		}
	}

	for (size_t i = 0; i < std::size(NUMBER_SYSTEMS); i++) {
		const Vector<String> locales = blank_separated(NUMBER_SYSTEMS[i].locales);
		for (int locale_i = 0; locale_i < locales.size(); locale_i++) {
			const String &locale = locales[locale_i];
			r_tables.number_system_index.insert(locale, int(i));
		}
	}
}

const LocaleTables &tables() {
	// Built once, thread-safely, on first use; read-only afterwards.
	static const LocaleTables *built = []() {
		static LocaleTables t;
		build_tables(t);
		return &t;
	}();
	return *built;
}

bool is_upper(char32_t p_c) {
	return p_c >= 'A' && p_c <= 'Z';
}

bool is_lower(char32_t p_c) {
	return p_c >= 'a' && p_c <= 'z';
}

bool is_script_code(const String &p_part) {
	return p_part.length() == 4 && is_upper(p_part[0]) && is_lower(p_part[1]) && is_lower(p_part[2]) && is_lower(p_part[3]);
}

bool is_country_code(const String &p_part) {
	return p_part.length() == 2 && is_upper(p_part[0]) && is_upper(p_part[1]);
}

// Country codes are matched whatever their case ('en-us' names the United
// States as much as 'en-US' does) and stored in upper case.
bool is_country_code_any_case(const String &p_part) {
	return p_part.length() == 2 && (is_upper(p_part[0]) || is_lower(p_part[0])) && (is_upper(p_part[1]) || is_lower(p_part[1]));
}

bool is_variant_of(const String &p_part, const String &p_language, String &r_variant) {
	const String variant = p_part.to_lower();
	const String *language = tables().variant_languages.getptr(variant);
	if (language && *language == p_language) {
		r_variant = variant;
		return true;
	}
	return false;
}

String replace_all(const String &p_text, const char32_t *p_from, const char32_t *p_to) {
	return p_text.replace(String(p_from), String(p_to));
}

} // namespace

// --- Locale identifiers --------------------------------------------------------

void TranslationServer::load_locale_tables() {
	tables();
}

TranslationServer::LocaleParts TranslationServer::parse_locale(const String &p_locale, bool p_add_defaults) {
	const LocaleTables &t = tables();
	LocaleParts parts;
	const String univ = p_locale.replace("-", "_");
	const int at = univ.find_char('@');
	const String main = at == -1 ? univ : univ.substr(0, at);
	const String modifiers = at == -1 ? String() : univ.substr(at + 1);

	const Vector<String> pieces = main.split("_", true);
	if (pieces.size() >= 1) {
		parts.language = pieces[0];
	}
	if (pieces.size() >= 2) {
		if (is_script_code(pieces[1])) {
			parts.script = pieces[1];
		} else if (is_country_code_any_case(pieces[1])) {
			parts.country = pieces[1].to_upper();
		}
	}
	if (pieces.size() >= 3) {
		if (is_country_code_any_case(pieces[2])) {
			parts.country = pieces[2].to_upper();
		} else {
			is_variant_of(pieces[2], parts.language, parts.variant);
		}
	}
	if (pieces.size() >= 4) {
		is_variant_of(pieces[3], parts.language, parts.variant);
	}

	if (!modifiers.is_empty()) {
		const Vector<String> modifier_pieces = modifiers.split(";", true);
		for (int piece_i = 0; piece_i < modifier_pieces.size(); piece_i++) {
			const String &piece = modifier_pieces[piece_i];
			const String mod = piece.to_lower();
			if (mod == "cyrillic") {
				parts.script = "Cyrl";
				break;
			} else if (mod == "latin") {
				parts.script = "Latn";
				break;
			} else if (mod == "devanagari") {
				parts.script = "Deva";
				break;
			}
			is_variant_of(mod, parts.language, parts.variant);
		}
	}

	if (const String *renamed = t.language_renames.getptr(parts.language)) {
		parts.language = *renamed;
	}
	if (const String *renamed = t.country_renames.getptr(parts.country)) {
		parts.country = *renamed;
	}
	if (!t.script_names.has(parts.script)) {
		parts.script = String();
	}

	if (p_add_defaults) {
		if (parts.script.is_empty()) {
			const Vector<ScriptDefault> &rows = t.locale_script_defaults;
			for (int row_i = 0; row_i < rows.size(); row_i++) {
				const ScriptDefault &row = rows[row_i];
				if (row.language == parts.language && (parts.country.is_empty() || row.supported_countries.has(parts.country))) {
					parts.script = row.script;
					break;
				}
			}
		}
		if (!parts.script.is_empty() && parts.country.is_empty()) {
			const Vector<ScriptDefault> &rows = t.locale_script_defaults;
			for (int row_i = 0; row_i < rows.size(); row_i++) {
				const ScriptDefault &row = rows[row_i];
				if (row.language == parts.language && row.script == parts.script) {
					parts.country = row.default_country;
					break;
				}
			}
		}
	}
	return parts;
}

String TranslationServer::to_locale_string(const LocaleParts &p_parts) {
	String ret = p_parts.language;
	for (const String *part : { &p_parts.script, &p_parts.country, &p_parts.variant }) {
		if (!part->is_empty()) {
			ret += "_";
			ret += *part;
		}
	}
	return ret;
}

String TranslationServer::standardize(const String &p_locale, bool p_add_defaults) {
	return to_locale_string(parse_locale(p_locale, p_add_defaults));
}

int TranslationServer::compare_locales(const String &p_locale_a, const String &p_locale_b) const {
	if (p_locale_a == p_locale_b) {
		return 10;
	}
	const String key = p_locale_a + "|" + p_locale_b;
	{
		MutexLock lock(locale_score_cache_lock);
		if (const int *cached = locale_score_cache.getptr(key)) {
			return *cached;
		}
	}

	const LocaleParts a = parse_locale(p_locale_a, true);
	const LocaleParts b = parse_locale(p_locale_b, true);
	int score = 0;
	if (a == b) {
		score = 10;
	} else if (a.language == b.language) {
		score = 5;
		if (!a.script.is_empty() && !b.script.is_empty()) {
			score = a.script == b.script ? 6 : 4;
		}
		if (!a.country.is_empty() && !b.country.is_empty()) {
			score += a.country == b.country ? 1 : -1;
		}
		if (!a.variant.is_empty() && !b.variant.is_empty()) {
			score += a.variant == b.variant ? 1 : -1;
		}
	}

	MutexLock lock(locale_score_cache_lock);
	// Every distinct pair ever compared would otherwise stay for the life of
	// the process; the cache only saves parsing, so starting over is safe.
	if (locale_score_cache.size() >= SCORE_CACHE_LIMIT) {
		locale_score_cache.clear();
	}
	locale_score_cache.insert(key, score);
	return score;
}

namespace {

PackedStringArray codes_of(const HashMap<String, String> &p_names) {
	PackedStringArray ret;
	for (const KeyValuePair<String, String> &E : p_names) {
		ret.push_back(E.key);
	}
	return ret;
}

// A code's English name, or the code itself when the table has none.
String name_or_code(const HashMap<String, String> &p_names, const String &p_code) {
	const String *name = p_names.getptr(p_code);
	return name ? *name : p_code;
}

} // namespace

PackedStringArray TranslationServer::get_all_languages() const {
	return codes_of(tables().language_names);
}

String TranslationServer::get_language_name(const String &p_language) const {
	return name_or_code(tables().language_names, p_language);
}

PackedStringArray TranslationServer::get_all_scripts() const {
	return codes_of(tables().script_names);
}

String TranslationServer::get_script_name(const String &p_script) const {
	return name_or_code(tables().script_names, p_script);
}

PackedStringArray TranslationServer::get_all_countries() const {
	return codes_of(tables().country_names);
}

String TranslationServer::get_country_name(const String &p_country) const {
	return name_or_code(tables().country_names, p_country);
}

String TranslationServer::get_locale_name(const String &p_locale) const {
	const Vector<String> pieces = standardize(p_locale, false).split("_", true);
	const String language = pieces.size() >= 1 ? pieces[0] : String();
	String script;
	String country;
	if (pieces.size() >= 2) {
		if (is_script_code(pieces[1])) {
			script = pieces[1];
		} else if (is_country_code(pieces[1])) {
			country = pieces[1];
		}
	}
	if (pieces.size() >= 3 && is_country_code(pieces[2])) {
		country = pieces[2];
	}

	String name = get_language_name(language);
	if (!script.is_empty()) {
		name += " (" + get_script_name(script) + ")";
	}
	if (!country.is_empty()) {
		name += ", " + get_country_name(country);
	}
	return name;
}

String TranslationServer::default_plural_rules(const String &p_locale) {
	const LocaleTables &t = tables();
	if (const String *rule = t.default_plural_rules.getptr(p_locale)) {
		return *rule;
	}
	const LocaleParts parts = parse_locale(p_locale, false);
	if (!parts.country.is_empty()) {
		if (const String *rule = t.default_plural_rules.getptr(parts.language + "_" + parts.country)) {
			return *rule;
		}
	}
	if (const String *rule = t.default_plural_rules.getptr(parts.language)) {
		return *rule;
	}
	return String();
}

bool TranslationServer::is_locale_using_script(const String &p_locale, const String &p_script) const {
	const LocaleParts parts = parse_locale(p_locale, true);
	if (parts.script == p_script) {
		return true;
	}
	const HashSet<String> *scripts = tables().language_scripts.getptr(parts.language);
	return scripts && scripts->has(p_script);
}

// --- Locale-aware numbers --------------------------------------------------------

String TranslationServer::format_number(const String &p_string, const String &p_locale) const {
	ERR_FAIL_COND_V(p_locale.is_empty(), p_string);
	const int *index = tables().number_system_index.getptr(p_locale);
	if (!index) {
		return p_string;
	}
	const NumberSystemRow &row = NUMBER_SYSTEMS[*index];
	String res = replace_all(p_string, U"e", row.exponent_lower);
	res = replace_all(res, U"E", row.exponent_upper);
	char32_t *w = res.ptrw();
	for (int i = 0; i < res.length(); i++) {
		if (w[i] >= '0' && w[i] <= '9') {
			w[i] = row.digits[w[i] - '0'];
		} else if (w[i] == '.') {
			w[i] = row.digits[10];
		}
		// ',' groups digits in number text; it is no decimal separator and is
		// kept, so that parse_number gives the text back.
	}
	return res;
}

String TranslationServer::parse_number(const String &p_string, const String &p_locale) const {
	ERR_FAIL_COND_V(p_locale.is_empty(), p_string);
	const int *index = tables().number_system_index.getptr(p_locale);
	if (!index) {
		return p_string;
	}
	const NumberSystemRow &row = NUMBER_SYSTEMS[*index];
	String res = replace_all(p_string, row.exponent_lower, U"e");
	res = replace_all(res, row.exponent_upper, U"E");
	char32_t *w = res.ptrw();
	for (int i = 0; i < res.length(); i++) {
		if (w[i] == row.digits[10]) {
			w[i] = '.';
			continue;
		}
		for (int d = 0; d < 10; d++) {
			if (w[i] == row.digits[d]) {
				w[i] = char32_t('0' + d);
				break;
			}
		}
	}
	return res;
}

String TranslationServer::get_percent_sign(const String &p_locale) const {
	ERR_FAIL_COND_V(p_locale.is_empty(), "%");
	const int *index = tables().number_system_index.getptr(p_locale);
	if (!index) {
		return "%";
	}
	return String(NUMBER_SYSTEMS[*index].percent_sign);
}

// --- Current locale and domains ------------------------------------------------

void TranslationServer::_locale_changed() {
	ResourceLoader::reload_translated_resources();
	OS *os = OS::get_singleton();
	MainLoop *main_loop = os ? os->get_main_loop() : nullptr;
	if (main_loop) {
		main_loop->notification_forward(MainLoop::NOTIFICATION_TRANSLATION_CHANGED);
	}
}

void TranslationServer::set_locale(const String &p_locale) {
	ERR_FAIL_COND_MSG(p_locale.is_empty(), "Locale cannot be an empty string.");
	const String new_locale = standardize(p_locale, false);
	if (new_locale == locale) {
		return;
	}
	locale = new_locale;
	_locale_changed();
}

String TranslationServer::get_tool_locale() {
	// A copy, so a translation added or removed meanwhile cannot disturb the walk.
	const HashSet<Ref<Translation>, TranslationRefHasher> translations = main_domain->get_translations();
	Ref<Translation> res;
	int best_score = 0;
	for (const Ref<Translation> &E : translations) {
		const String l = E->get_locale();
		const int score = l == locale ? 10 : compare_locales(locale, l);
		if (score > 0 && score >= best_score) {
			res = E;
			if (score == 10) {
				return locale;
			}
			best_score = score;
		}
	}
	return res.is_valid() ? res->get_locale() : fallback_locale;
}

StringName TranslationServer::translate(const StringName &p_message, const StringName &p_context) const {
	return main_domain->translate(p_message, p_context);
}

StringName TranslationServer::translate_plural(const StringName &p_message, const StringName &p_message_plural, int p_n, const StringName &p_context) const {
	return main_domain->translate_plural(p_message, p_message_plural, p_n, p_context);
}

void TranslationServer::add_translation(const Ref<Translation> &p_translation) {
	main_domain->add_translation(p_translation);
}

void TranslationServer::remove_translation(const Ref<Translation> &p_translation) {
	main_domain->remove_translation(p_translation);
}

Ref<Translation> TranslationServer::get_translation_object(const String &p_locale) {
	return main_domain->get_translation_object(p_locale);
}

bool TranslationServer::has_translation_for_locale(const String &p_locale, bool p_exact) const {
	return main_domain->has_translation_for_locale(p_locale, p_exact);
}

bool TranslationServer::has_translation(const Ref<Translation> &p_translation) const {
	return main_domain->has_translation(p_translation);
}

void TranslationServer::clear() {
	main_domain->clear();
}

PackedStringArray TranslationServer::get_loaded_locales() const {
	return main_domain->get_loaded_locales();
}

Array TranslationServer::_get_translations_bind() const {
	Array ret;
	ret.set_typed(Variant::OBJECT, Translation::get_class_static(), Variant());
	for (const Ref<Translation> &E : main_domain->get_translations()) {
		ret.push_back(Variant(static_cast<const Object *>(E.ptr())));
	}
	return ret;
}

Array TranslationServer::_find_translations_bind(const String &p_locale, bool p_exact) const {
	Array ret;
	ret.set_typed(Variant::OBJECT, Translation::get_class_static(), Variant());
	for (const Ref<Translation> &E : main_domain->find_translations(p_locale, p_exact)) {
		ret.push_back(Variant(static_cast<const Object *>(E.ptr())));
	}
	return ret;
}

bool TranslationServer::has_domain(const StringName &p_domain) const {
	if (p_domain == StringName()) {
		return true;
	}
	return named_domains.has(p_domain);
}

Ref<TranslationDomain> TranslationServer::get_or_add_domain(const StringName &p_domain) {
	if (p_domain == StringName()) {
		return main_domain;
	}
	if (const Ref<TranslationDomain> *domain = named_domains.getptr(p_domain)) {
		if (domain->is_valid()) {
			return *domain;
		}
		ERR_PRINT("Bug (please report): Found invalid translation domain.");
	}
	Ref<TranslationDomain> domain;
	domain.instantiate();
	named_domains.insert(p_domain, domain);
	return domain;
}

void TranslationServer::remove_domain(const StringName &p_domain) {
	ERR_FAIL_COND_MSG(p_domain == StringName(), "Cannot remove main translation domain.");
	named_domains.erase(p_domain);
}

bool TranslationServer::is_pseudolocalization_enabled() const {
	return main_domain->is_pseudolocalization_enabled();
}

void TranslationServer::set_pseudolocalization_enabled(bool p_enabled) {
	main_domain->set_pseudolocalization_enabled(p_enabled);
	_locale_changed();
}

namespace {

// The internationalization settings: defined with their defaults when read
// at start-up, read again with overrides later. Without a settings store
// (the server used alone) every setting reads as its default.
Variant define_setting(const char *p_name, const Variant &p_default) {
	return ProjectSettings::get_singleton() ? _GLOBAL_DEF(p_name, p_default) : p_default;
}

Variant read_setting(const char *p_name, const Variant &p_default) {
	return ProjectSettings::get_singleton() ? GLOBAL_GET(p_name) : p_default;
}

typedef Variant (*SettingReader)(const char *p_name, const Variant &p_default);

// The eight pseudolocalization settings after the on/off switch, in table
// order.
void apply_pseudolocalization_settings(TranslationDomain *p_domain, SettingReader p_read) {
	const TranslationDomain::PseudolocalizationSettings defaults;
	p_domain->set_pseudolocalization_accents_enabled(p_read("internationalization/pseudolocalization/replace_with_accents", defaults.accents_enabled));
	p_domain->set_pseudolocalization_double_vowels_enabled(p_read("internationalization/pseudolocalization/double_vowels", defaults.double_vowels_enabled));
	p_domain->set_pseudolocalization_fake_bidi_enabled(p_read("internationalization/pseudolocalization/fake_bidi", defaults.fake_bidi_enabled));
	p_domain->set_pseudolocalization_override_enabled(p_read("internationalization/pseudolocalization/override", defaults.override_enabled));
	p_domain->set_pseudolocalization_expansion_ratio(float(double(p_read("internationalization/pseudolocalization/expansion_ratio", double(defaults.expansion_ratio)))));
	p_domain->set_pseudolocalization_prefix(p_read("internationalization/pseudolocalization/prefix", defaults.prefix));
	p_domain->set_pseudolocalization_suffix(p_read("internationalization/pseudolocalization/suffix", defaults.suffix));
	p_domain->set_pseudolocalization_skip_placeholders_enabled(p_read("internationalization/pseudolocalization/skip_placeholders", defaults.skip_placeholders_enabled));
}

} // namespace

void TranslationServer::reload_pseudolocalization() {
	apply_pseudolocalization_settings(main_domain.ptr(), &read_setting);
	_locale_changed();
}

StringName TranslationServer::pseudolocalize(const StringName &p_message) const {
	return main_domain->pseudolocalize(p_message);
}

void TranslationServer::setup_from_project_settings() {
	const String test_locale = String(define_setting("internationalization/locale/test", "")).strip_edges();
	if (!test_locale.is_empty()) {
		set_locale(test_locale);
	} else {
		OS *os = OS::get_singleton();
		set_locale(os ? os->get_locale() : String("en"));
	}
	// Kept as written, not standardised.
	fallback_locale = define_setting("internationalization/locale/fallback", "en");

	const TranslationDomain::PseudolocalizationSettings defaults;
	main_domain->set_pseudolocalization_enabled(define_setting("internationalization/pseudolocalization/use_pseudolocalization", defaults.enabled));
	apply_pseudolocalization_settings(main_domain.ptr(), &define_setting);
}

void TranslationServer::load_project_translations(const Ref<TranslationDomain> &p_domain) {
	ERR_FAIL_COND(p_domain.is_null());
	p_domain->clear();
	ProjectSettings *settings = ProjectSettings::get_singleton();
	if (settings == nullptr || !settings->has_setting("internationalization/locale/translations")) {
		return;
	}
	const PackedStringArray paths = settings->get_setting_with_override("internationalization/locale/translations");
	for (int64_t i = 0; i < paths.size(); i++) {
		// What fails to load, or is no translation, is passed over.
		const Ref<Translation> translation = ResourceLoader::load(paths[i]);
		if (translation.is_valid()) {
			p_domain->add_translation(translation);
		}
	}
}

TranslationServer::TranslationServer() {
	singleton = this;
	main_domain.instantiate();
	load_locale_tables();
}

TranslationServer::~TranslationServer() {
	if (singleton == this) {
		singleton = nullptr;
	}
}

void TranslationServer::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_locale", "locale"), &TranslationServer::set_locale);
	ClassDB::bind_method(D_METHOD("get_locale"), &TranslationServer::get_locale);
	ClassDB::bind_method(D_METHOD("get_tool_locale"), &TranslationServer::get_tool_locale);
	ClassDB::bind_method(D_METHOD("compare_locales", "locale_a", "locale_b"), &TranslationServer::compare_locales);
	ClassDB::bind_method(D_METHOD("standardize_locale", "locale", "add_defaults"), &TranslationServer::standardize_locale, false);
	ClassDB::bind_method(D_METHOD("get_all_languages"), &TranslationServer::get_all_languages);
	ClassDB::bind_method(D_METHOD("get_language_name", "language"), &TranslationServer::get_language_name);
	ClassDB::bind_method(D_METHOD("get_all_scripts"), &TranslationServer::get_all_scripts);
	ClassDB::bind_method(D_METHOD("get_script_name", "script"), &TranslationServer::get_script_name);
	ClassDB::bind_method(D_METHOD("get_all_countries"), &TranslationServer::get_all_countries);
	ClassDB::bind_method(D_METHOD("get_country_name", "country"), &TranslationServer::get_country_name);
	ClassDB::bind_method(D_METHOD("get_locale_name", "locale"), &TranslationServer::get_locale_name);
	ClassDB::bind_method(D_METHOD("get_plural_rules", "locale"), &TranslationServer::get_plural_rules);
	ClassDB::bind_method(D_METHOD("translate", "message", "context"), &TranslationServer::translate, StringName());
	ClassDB::bind_method(D_METHOD("translate_plural", "message", "plural_message", "n", "context"), &TranslationServer::translate_plural, StringName());
	ClassDB::bind_method(D_METHOD("add_translation", "translation"), &TranslationServer::add_translation);
	ClassDB::bind_method(D_METHOD("remove_translation", "translation"), &TranslationServer::remove_translation);
	ClassDB::bind_method(D_METHOD("get_translation_object", "locale"), &TranslationServer::get_translation_object);
	ClassDB::bind_method(D_METHOD("get_translations"), &TranslationServer::_get_translations_bind);
	ClassDB::bind_method(D_METHOD("find_translations", "locale", "exact"), &TranslationServer::_find_translations_bind);
	ClassDB::bind_method(D_METHOD("has_translation_for_locale", "locale", "exact"), &TranslationServer::has_translation_for_locale);
	ClassDB::bind_method(D_METHOD("has_translation", "translation"), &TranslationServer::has_translation);
	ClassDB::bind_method(D_METHOD("has_domain", "domain"), &TranslationServer::has_domain);
	ClassDB::bind_method(D_METHOD("get_or_add_domain", "domain"), &TranslationServer::get_or_add_domain);
	ClassDB::bind_method(D_METHOD("remove_domain", "domain"), &TranslationServer::remove_domain);
	ClassDB::bind_method(D_METHOD("clear"), &TranslationServer::clear);
	ClassDB::bind_method(D_METHOD("get_loaded_locales"), &TranslationServer::get_loaded_locales);
	ClassDB::bind_method(D_METHOD("format_number", "number", "locale"), &TranslationServer::format_number);
	ClassDB::bind_method(D_METHOD("get_percent_sign", "locale"), &TranslationServer::get_percent_sign);
	ClassDB::bind_method(D_METHOD("parse_number", "number", "locale"), &TranslationServer::parse_number);
	ClassDB::bind_method(D_METHOD("is_pseudolocalization_enabled"), &TranslationServer::is_pseudolocalization_enabled);
	ClassDB::bind_method(D_METHOD("set_pseudolocalization_enabled", "enabled"), &TranslationServer::set_pseudolocalization_enabled);
	ClassDB::bind_method(D_METHOD("reload_pseudolocalization"), &TranslationServer::reload_pseudolocalization);
	ClassDB::bind_method(D_METHOD("pseudolocalize", "message"), &TranslationServer::pseudolocalize);

	ClassDB::add_property(get_class_static(), PropertyInfo(Variant::BOOL, "pseudolocalization_enabled"), "set_pseudolocalization_enabled", "is_pseudolocalization_enabled");
}

void TranslationServer::_bind_compatibility_methods() {
	ClassDB::bind_compatibility_method(D_METHOD("standardize_locale", "locale"), &TranslationServer::_standardize_locale_bind);
}
