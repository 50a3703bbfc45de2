#include "core/string/translation_server.h"

#include "core/config/project_settings.h"

#include "core/os/main_loop.h"
#include "core/string/locales.h"
#include "tests/core/string/translation_fixture.h"

#include <set>
#include <thread>
#include <vector>

namespace {

class TranslationChangeLoop : public MainLoop {
	VXCLASS(TranslationChangeLoop, MainLoop);

public:
	int changes = 0;

protected:
	void _notification(int p_what) {
		if (p_what == NOTIFICATION_TRANSLATION_CHANGED) {
			changes++;
		}
	}
};

class TranslationServerLoopTest : public TranslationServerTest {
protected:
	TranslationChangeLoop *loop = nullptr;

	TestOS *os() { return static_cast<TestOS *>(OS::get_singleton()); }

	void SetUp() override {
		TranslationServerTest::SetUp();
		ClassDB::register_class<MainLoop>();
		ClassDB::register_class<TranslationChangeLoop>();
		loop = memnew(TranslationChangeLoop);
		os()->set_main_loop(loop);
	}
	void TearDown() override {
		os()->delete_main_loop();
		memdelete(loop);
		TranslationServerTest::TearDown();
	}
};

class TranslationServerThreads : public TranslationServerTest {};

std::vector<std::string> strings(const PackedStringArray &p_array) {
	std::vector<std::string> ret;
	for (int i = 0; i < p_array.size(); i++) {
		ret.push_back(str(p_array[i]));
	}
	return ret;
}

std::vector<std::string> words(const char *p_text) {
	std::vector<std::string> ret;
	std::string cur;
	for (const char *c = p_text;; c++) {
		if (*c == ' ' || *c == '\0') {
			if (!cur.empty()) {
				ret.push_back(cur);
			}
			cur.clear();
			if (*c == '\0') {
				break;
			}
		} else {
			cur += *c;
		}
	}
	return ret;
}

std::u32string u32(const String &p_text) {
	return std::u32string(p_text.ptr() ? p_text.ptr() : U"", p_text.length());
}

} // namespace

TEST_F(TranslationServerTest, SingletonLifetime) {
	EXPECT_EQ(TranslationServer::get_singleton(), server);
	memdelete(server);
	EXPECT_EQ(TranslationServer::get_singleton(), nullptr);
	server = memnew(TranslationServer);
	EXPECT_EQ(server->get_locale(), "en");
	EXPECT_EQ(server->get_fallback_locale(), "");
}

TEST_F(TranslationServerTest, StandardizesLocales) {
	const struct {
		const char *locale;
		bool defaults;
		const char *expected;
	} cases[] = {
		{ "en-US", false, "en_US" },
		{ "EN_US", false, "EN_US" }, // The language is taken as written.
		{ "zh-Hant-TW", false, "zh_Hant_TW" },
		{ "en_Zzzz_US", false, "en_US" }, // Unknown script dropped.
		{ "sr_RS@latin", false, "sr_Latn_RS" },
		{ "uz@cyrillic", false, "uz_Cyrl" },
		{ "de_DE@euro", false, "de_DE" },
		{ "sr@latin;cyrillic", false, "sr_Latn" },
		{ "ca_ES_valencia", false, "ca_ES_valencia" },
		{ "ca_ES_VALENCIA", false, "ca_ES_valencia" },
		{ "es_ES_valencia", false, "es_ES" }, // valencia belongs to ca.
		{ "ca@valencia", false, "ca_valencia" },
		{ "iw_IL", false, "he_IL" },
		{ "no", false, "nb" },
		{ "C", false, "en" },
		{ "en_UK", false, "en_GB" },
		{ "", false, "" },
		{ "zh", true, "zh_Hans_CN" },
		{ "zh_TW", true, "zh_Hant_TW" },
		{ "zh_HK", true, "zh_Hant_HK" },
		{ "sr", true, "sr_Cyrl" },
		{ "sr_ME", true, "sr_Latn_ME" },
		{ "pa", true, "pa_Arab_PK" },
		{ "de", true, "de" },
		// A country written in lower case is still a country.
		{ "en-us", false, "en_US" },
		{ "en_us", false, "en_US" },
		{ "pt_br", false, "pt_BR" },
		{ "zh_hk", true, "zh_Hant_HK" },
	};
	for (const auto &c : cases) {
		EXPECT_EQ(str(server->standardize_locale(c.locale, c.defaults)), c.expected) << c.locale << " " << c.defaults;
	}
}

TEST_F(TranslationServerTest, ComparesLocales) {
	const struct {
		const char *a;
		const char *b;
		int score;
	} cases[] = {
		{ "en_US", "en_US", 10 },
		{ "en-US", "en_US", 10 },
		{ "en", "en_US", 5 },
		{ "en_US", "en_GB", 4 },
		{ "en_US", "fr_US", 0 },
		{ "zh_CN", "zh_TW", 3 },
		{ "zh", "zh_Hans", 10 },
		{ "sr_Latn", "sr_Cyrl_RS", 4 },
		{ "ca_ES_valencia", "ca_ES", 6 },
		{ "de_DE", "de", 5 },
		{ "de_DE", "de_AT", 4 },
		{ "xx", "yy", 0 },
	};
	for (int pass = 0; pass < 2; pass++) { // The second pass answers from the cache.
		for (const auto &c : cases) {
			EXPECT_EQ(server->compare_locales(c.a, c.b), c.score) << c.a << " " << c.b << " pass " << pass;
		}
	}
}

TEST_F(TranslationServerTest, ScoreCacheStaysBounded) {
	// Distinct pairs well beyond the limit; the answers stay right.
	for (int i = 0; i < TranslationServer::SCORE_CACHE_LIMIT * 2 + 10; i++) {
		String other = "en_";
		other += char32_t('A' + i % 26);
		other += char32_t('A' + (i / 26) % 26);
		const String variant = i / 676 ? "_valencia" : "";
		ASSERT_EQ(server->compare_locales("en_US", "x" + itos(i) + other), 0);
		ASSERT_EQ(server->compare_locales("en", other + variant), 5) << str(other);
	}
	EXPECT_EQ(server->compare_locales("en_US", "en_GB"), 4);
}

TEST_F(TranslationServerThreads, ScoreCacheAnswersAgree) {
	// Lookups from several threads write the cache at once.
	std::vector<std::thread> threads;
	std::atomic<int> wrong { 0 };
	for (int t = 0; t < 4; t++) {
		threads.emplace_back([&, t]() {
			for (int i = 0; i < 3000; i++) {
				const int code = (i * 7 + t) % 500;
				String other = "fr";
				if (i % 3 != 0) {
					other = "en_";
					other += char32_t('A' + code % 26);
					other += char32_t('A' + code / 26);
				}
				const int expected = (i % 3 == 0) ? 0 : 5;
				if (server->compare_locales("en", other) != expected) {
					wrong++;
				}
			}
		});
	}
	for (std::thread &th : threads) {
		th.join();
	}
	EXPECT_EQ(wrong.load(), 0);
}

TEST_F(TranslationServerTest, NamesOfLocales) {
	const struct {
		const char *locale;
		const char *name;
	} cases[] = {
		{ "en_US", "English, United States of America" },
		{ "zh_Hant_TW", "Chinese (Traditional Han), Taiwan" },
		{ "xx_YY", "xx, YY" },
		{ "de", "German" },
		{ "ca_ES_valencia", "Catalan, Spain" },
		{ "sr_Latn", "Serbian (Latin)" },
	};
	for (const auto &c : cases) {
		EXPECT_EQ(str(server->get_locale_name(c.locale)), c.name) << c.locale;
	}
	EXPECT_EQ(str(server->get_language_name("nb")), "Norwegian Bokmål");
	EXPECT_EQ(str(server->get_language_name("NB")), "NB"); // Verbatim lookup.
	EXPECT_EQ(str(server->get_script_name("Nshu")), "Nüshu");
	EXPECT_EQ(str(server->get_script_name("Jpan")), "Jpan");
	EXPECT_EQ(str(server->get_country_name("CI")), "Côte d'Ivoire");
}

TEST_F(TranslationServerTest, DefaultPluralRulesAndScripts) {
	EXPECT_EQ(server->get_plural_rules("pt_BR"), "nplurals=2; plural=(n > 1);");
	EXPECT_EQ(server->get_plural_rules("pt_PT"), "nplurals=2; plural=(n != 1);");
	EXPECT_EQ(server->get_plural_rules("pt-br"), "nplurals=2; plural=(n > 1);");
	EXPECT_EQ(server->get_plural_rules("xx"), "");
	EXPECT_EQ(server->get_plural_rules("ja_JP"), "nplurals=1; plural=0;");

	const struct {
		const char *locale;
		const char *script;
		bool expected;
	} cases[] = {
		{ "ja", "Kana", true },
		{ "en", "Cyrl", false },
		{ "sr", "Cyrl", true },
		{ "sr_ME", "Latn", true },
		{ "nan", "Latn", true }, // Both rows of nan are joined.
		{ "nan", "Hant", true },
		{ "xx", "Latn", false },
		{ "gom", "Deav", true },
	};
	for (const auto &c : cases) {
		EXPECT_EQ(server->is_locale_using_script(c.locale, c.script), c.expected) << c.locale << " " << c.script;
	}
}

TEST_F(TranslationServerTest, LocaleTablesHoldTheListedRows) {
	EXPECT_EQ(LANGUAGE_LIST_ROWS, 616);
	EXPECT_EQ(SCRIPT_LIST_ROWS, 191);
	EXPECT_EQ(COUNTRY_LIST_ROWS, 261);
	EXPECT_EQ(LANGUAGE_SCRIPT_LIST_ROWS, 615);
	EXPECT_EQ(PLURAL_RULES_LIST_ROWS, 30);
	// Each array ends with an empty pair after its rows.
	EXPECT_STREQ(language_list[LANGUAGE_LIST_ROWS].first, "");
	EXPECT_STREQ(script_list[SCRIPT_LIST_ROWS].second, "");
	EXPECT_STREQ(country_list[COUNTRY_LIST_ROWS].first, "");
	EXPECT_STREQ(language_script_list[LANGUAGE_SCRIPT_LIST_ROWS].first, "");
	EXPECT_STREQ(plural_rules_list[PLURAL_RULES_LIST_ROWS].first, "");

	// "nan" is listed twice: 615 distinct codes, in table order.
	const std::vector<std::string> languages = strings(server->get_all_languages());
	EXPECT_EQ(languages.size(), 615u);
	EXPECT_EQ(std::set<std::string>(languages.begin(), languages.end()).size(), 615u);
	EXPECT_EQ(languages.front(), "aa");
	EXPECT_EQ(languages.back(), "zza");
	const std::vector<std::string> scripts = strings(server->get_all_scripts());
	EXPECT_EQ(scripts.size(), 191u);
	EXPECT_EQ(scripts.front(), "Adlm");
	EXPECT_EQ(scripts.back(), "Zanb");
	const std::vector<std::string> countries = strings(server->get_all_countries());
	EXPECT_EQ(countries.size(), 261u);
	EXPECT_EQ(countries.front(), "AC");
	EXPECT_EQ(countries.back(), "ZW");

	const struct {
		const char *code;
		const char *name;
	} language_names[] = {
		{ "aa", "Afar" }, { "ab", "Abkhazian" }, { "aeb", "Tunisian Arabic" }, { "en", "English" },
		{ "de", "German" }, { "nb", "Norwegian Bokmål" }, { "pro", "Old Provençal" }, { "vo", "Volapük" },
		{ "zh", "Chinese" }, { "yue", "Yue Chinese" }, { "tlh", "Klingon" },
	};
	for (const auto &c : language_names) {
		EXPECT_EQ(str(server->get_language_name(c.code)), c.name) << c.code;
	}
	const struct {
		const char *code;
		const char *name;
	} script_names[] = {
		{ "Adlm", "Adlam" }, { "Arab", "Arabic" }, { "Cyrl", "Cyrillic" }, { "Deva", "Devanagari" },
		{ "Hani", "Han" }, { "Hans", "Simplified Han" }, { "Hant", "Traditional Han" }, { "Latn", "Latin" },
		{ "Nshu", "Nüshu" }, { "Zanb", "Zanabazar Square" },
	};
	for (const auto &c : script_names) {
		EXPECT_EQ(str(server->get_script_name(c.code)), c.name) << c.code;
	}
	const struct {
		const char *code;
		const char *name;
	} country_names[] = {
		{ "AC", "Ascension Island" }, { "AN", "Netherlands Antilles" }, { "CP", "Clipperton Island" },
		{ "CQ", "Island of Sark" }, { "EA", "Ceuta and Melilla" }, { "EU", "European Union" }, { "EZ", "Eurozone" },
		{ "FX", "France, Metropolitan" }, { "IC", "Canary Islands" }, { "TA", "Tristan da Cunha" }, { "XK", "Kosovo" },
		{ "UM", "U.S. Outlying Islands" }, { "US", "United States of America" }, { "GB", "United Kingdom" },
		{ "TW", "Taiwan" }, { "CI", "Côte d'Ivoire" }, { "AX", "Åland Islands" },
	};
	for (const auto &c : country_names) {
		EXPECT_EQ(str(server->get_country_name(c.code)), c.name) << c.code;
	}

	// Every row's name is a real name, and every plural rule parses; no locale
	// has two rules.
	std::set<std::string> plural_locales;
	for (int i = 0; i < PLURAL_RULES_LIST_ROWS; i++) {
		for (const std::string &l : words(plural_rules_list[i].first)) {
			EXPECT_TRUE(plural_locales.insert(l).second) << l;
		}
		PluralRules *rules = PluralRules::parse(plural_rules_list[i].second);
		EXPECT_NE(rules, nullptr) << plural_rules_list[i].second;
		if (rules) {
			memdelete(rules);
		}
	}
	for (int i = 0; i < LANGUAGE_LIST_ROWS; i++) {
		EXPECT_STRNE(language_list[i].second, "") << language_list[i].first;
	}
}

TEST_F(TranslationServerLoopTest, SetLocaleStandardisesAndNotifies) {
	server->set_locale("de_AT");
	EXPECT_EQ(server->get_locale(), "de_AT");
	EXPECT_EQ(loop->changes, 1);
	server->set_locale("de_AT");
	server->set_locale("de-AT");
	EXPECT_EQ(loop->changes, 1);
	server->set_locale("pt-BR");
	EXPECT_EQ(server->get_locale(), "pt_BR");
	EXPECT_EQ(loop->changes, 2);

	ErrorCapture errors;
	server->set_locale("");
	EXPECT_TRUE(errors.contains("Locale cannot be an empty string."));
	EXPECT_EQ(server->get_locale(), "pt_BR");
	EXPECT_EQ(loop->changes, 2);

	// Pseudolocalization changes always notify, even without a change.
	server->set_pseudolocalization_enabled(false);
	EXPECT_EQ(loop->changes, 3);
	server->set_pseudolocalization_enabled(true);
	EXPECT_TRUE(server->is_pseudolocalization_enabled());
	EXPECT_EQ(loop->changes, 4);
	server->reload_pseudolocalization();
	EXPECT_EQ(loop->changes, 5);

	// Without a main loop the change happens silently.
	os()->delete_main_loop();
	server->set_locale("fr");
	EXPECT_EQ(server->get_locale(), "fr");
}

TEST_F(TranslationServerLoopTest, SetupUsesDefaultsAndTheSystemLocale) {
	os()->locale = "pt_BR";
	server->setup_from_project_settings();
	EXPECT_EQ(server->get_locale(), "pt_BR");
	EXPECT_EQ(server->get_fallback_locale(), "en");
	EXPECT_FALSE(server->is_pseudolocalization_enabled());
	os()->locale = "en";
	Ref<TranslationDomain> main = server->get_or_add_domain(StringName());
	main->add_translation(make_translation("de", {}));
	server->load_project_translations(main);
	EXPECT_TRUE(main->get_translations().is_empty());
}

TEST_F(TranslationServerLoopTest, SetupDefinesAndAppliesTheProjectSettings) {
	ProjectSettings *settings = memnew(ProjectSettings);
	settings->set_setting("internationalization/locale/test", "  de_AT ");
	settings->set_setting("internationalization/locale/fallback", "fr");
	settings->set_setting("internationalization/pseudolocalization/prefix", "<<");
	settings->set_setting("internationalization/pseudolocalization/prefix.pc", "{{");
	server->setup_from_project_settings();
	EXPECT_EQ(server->get_locale(), "de_AT");
	EXPECT_EQ(server->get_fallback_locale(), "fr");
	Ref<TranslationDomain> main = server->get_or_add_domain(StringName());
	EXPECT_EQ(str(main->get_pseudolocalization_prefix()), "{{");
	EXPECT_EQ(str(main->get_pseudolocalization_suffix()), "]");
	// Defined with their defaults, so a save leaves them out.
	EXPECT_TRUE(settings->is_builtin_setting("internationalization/pseudolocalization/suffix"));

	settings->set_setting("internationalization/pseudolocalization/suffix", ">>");
	server->reload_pseudolocalization();
	EXPECT_EQ(str(main->get_pseudolocalization_suffix()), ">>");
	memdelete(settings);
}

TEST_F(TranslationServerTest, Domains) {
	EXPECT_TRUE(server->has_domain(StringName()));
	Ref<TranslationDomain> main = server->get_or_add_domain(StringName());
	EXPECT_EQ(server->get_or_add_domain(StringName()), main);
	EXPECT_FALSE(server->has_domain("editor"));
	Ref<TranslationDomain> editor = server->get_or_add_domain("editor");
	EXPECT_TRUE(editor.is_valid());
	EXPECT_NE(editor, main);
	EXPECT_EQ(server->get_or_add_domain("editor"), editor);
	EXPECT_TRUE(server->has_domain("editor"));

	ErrorCapture errors;
	server->remove_domain(StringName());
	EXPECT_TRUE(errors.contains("Cannot remove main translation domain."));
	server->remove_domain("absent");
	EXPECT_EQ(errors.count_reports(), 1);
	server->remove_domain("editor");
	EXPECT_FALSE(server->has_domain("editor"));
	EXPECT_NE(server->get_or_add_domain("editor"), editor);

	// The server's own calls go to the main domain.
	server->set_locale("de");
	Ref<Translation> de = make_translation("de", { { "Yes", "Ja" } });
	server->add_translation(de);
	EXPECT_TRUE(main->has_translation(de));
	EXPECT_TRUE(server->has_translation(de));
	EXPECT_EQ(str(server->translate("Yes")), "Ja");
	EXPECT_EQ(str(server->translate_plural("Yes", "Yeses", 2)), "Yeses");
	EXPECT_EQ(server->get_translation_object("de_CH"), de);
	EXPECT_TRUE(server->has_translation_for_locale("de", true));
	EXPECT_EQ(strings(server->get_loaded_locales()), std::vector<std::string>{ "de" });
	EXPECT_EQ(str(server->get_or_add_domain("editor")->translate("Yes")), "Yes");
	server->remove_translation(de);
	EXPECT_EQ(str(server->translate("Yes")), "Yes");
	server->add_translation(de);
	server->clear();
	EXPECT_FALSE(server->has_translation(de));
}

TEST_F(TranslationServerTest, ToolLocale) {
	server->setup_from_project_settings();
	server->set_locale("de_DE");
	EXPECT_EQ(server->get_tool_locale(), "en"); // No translations: the fallback.
	server->add_translation(make_translation("fr", {}));
	EXPECT_EQ(server->get_tool_locale(), "en");
	server->add_translation(make_translation("de", {}));
	EXPECT_EQ(server->get_tool_locale(), "de");
	server->add_translation(make_translation("de_DE", {}));
	EXPECT_EQ(server->get_tool_locale(), "de_DE");
}

TEST_F(TranslationServerTest, FormatsAndParsesLocaleDigits) {
	EXPECT_EQ(u32(server->format_number("1234.5", "ar")), U"\u0661\u0662\u0663\u0664\u066B\u0665");
	// ',' groups digits: kept as is, so the text parses back to what it was.
	const String grouped = server->format_number("1,234.5", "ar");
	EXPECT_EQ(u32(grouped), U"\u0661,\u0662\u0663\u0664\u066B\u0665");
	EXPECT_EQ(server->parse_number(grouped, "ar"), "1,234.5");
	EXPECT_EQ(u32(server->format_number("1e5", "ar")), U"\u0661\u0627\u0633\u0665");
	EXPECT_EQ(u32(server->format_number("1E5", "ar")), U"\u0661\u0627\u0633\u0665");
	EXPECT_EQ(server->parse_number(server->format_number("1E5", "ar"), "ar"), "1e5");
	EXPECT_EQ(u32(server->format_number("3.14", "bn")), U"\u09E9.\u09E7\u09EA");
	EXPECT_EQ(u32(server->format_number("1e5", "bn")), U"\u09E7e\u09EB");
	EXPECT_EQ(u32(server->format_number("7", "fa")), U"\u06F7");
	EXPECT_EQ(u32(server->format_number("90", "ccp")), U"\U0001113F\U00011136");
	EXPECT_EQ(u32(server->format_number("2e1", "ff")), U"\U0001E952\U0001E909\U0001E951");
	EXPECT_EQ(server->parse_number(server->format_number("-12.5e-3", "ff_Adlm_SN"), "ff_Adlm_SN"), "-12.5e-3");
	EXPECT_EQ(server->format_number("abc", "bn"), "abc");
	for (const char *l : { "en", "ar_XX", "ff_Latn", "de" }) {
		EXPECT_EQ(server->format_number("1,234.5", l), "1,234.5") << l;
		EXPECT_EQ(server->parse_number("1,234.5", l), "1,234.5") << l;
	}
	EXPECT_EQ(u32(server->get_percent_sign("ar")), U"\u066A");
	EXPECT_EQ(u32(server->get_percent_sign("fa")), U"\u066A");
	for (const char *l : { "bn", "en", "zz" }) {
		EXPECT_EQ(server->get_percent_sign(l), "%") << l;
	}

	ErrorCapture errors;
	EXPECT_EQ(server->format_number("12", ""), "12");
	EXPECT_EQ(server->parse_number("12", ""), "12");
	EXPECT_EQ(server->get_percent_sign(""), "%");
	EXPECT_TRUE(errors.contains("Condition \"p_locale.is_empty()\" is true. Returning: p_string"));
	EXPECT_TRUE(errors.contains("Condition \"p_locale.is_empty()\" is true. Returning: \"%\""));
}

TEST_F(TranslationServerTest, ScriptInterfaceIsRegistered) {
	for (const char *m : { "set_locale", "get_tool_locale", "compare_locales", "standardize_locale", "get_locale_name", "translate_plural",
				 "get_or_add_domain", "format_number", "parse_number", "get_percent_sign", "reload_pseudolocalization", "pseudolocalize" }) {
		EXPECT_TRUE(ClassDB::has_method("TranslationServer", m)) << m;
	}
	EXPECT_TRUE(ClassDB::has_property("TranslationServer", "pseudolocalization_enabled"));
	for (const char *m : { "add_message", "add_plural_message", "get_message", "get_plural_message", "erase_message", "get_message_list",
				 "get_translated_message_list", "get_message_count", "_set_messages", "_get_messages", "set_plural_rules_override" }) {
		EXPECT_TRUE(ClassDB::has_method("Translation", m)) << m;
	}
	EXPECT_TRUE(ClassDB::has_method("OptimizedTranslation", "generate"));
	EXPECT_TRUE(ClassDB::has_method("TranslationDomain", "set_pseudolocalization_expansion_ratio"));
	EXPECT_TRUE(ClassDB::has_property("TranslationDomain", "pseudolocalization_suffix"));
	EXPECT_TRUE(ClassDB::can_instantiate("TranslationDomain"));

	// Stored properties of translations, in their saved order.
	List<PropertyInfo> props;
	ClassDB::get_property_list("Translation", &props, true);
	std::vector<std::string> names;
	for (const List<PropertyInfo>::Element *E = props.front(); E; E = E->next()) {
		names.push_back(str(String(E->get().name)));
		if (E->get().name == "messages") {
			EXPECT_EQ(E->get().usage, uint32_t(PROPERTY_USAGE_STORAGE | PROPERTY_USAGE_INTERNAL));
		}
		if (E->get().name == "locale") {
			EXPECT_EQ(E->get().hint, PROPERTY_HINT_LOCALE_ID);
		}
	}
	EXPECT_EQ(names, (std::vector<std::string>{ "messages", "locale", "plural_rules_override" }));

	List<MethodInfo> virtuals;
	ClassDB::get_virtual_methods("Translation", &virtuals, true);
	std::set<std::string> virtual_names;
	for (const List<MethodInfo>::Element *E = virtuals.front(); E; E = E->next()) {
		virtual_names.insert(str(String(E->get().name)));
	}
	EXPECT_EQ(virtual_names, (std::set<std::string>{ "_get_message", "_get_plural_message" }));
}
