#include "core/string/translation_domain.h"

#include "tests/core/string/translation_fixture.h"

#include <vector>

namespace {

class TranslationDomainTest : public TranslationServerTest {
protected:
	Ref<TranslationDomain> domain;

	void SetUp() override {
		TranslationServerTest::SetUp();
		domain.instantiate();
	}
	void TearDown() override {
		domain.unref();
		TranslationServerTest::TearDown();
	}

	std::string pseudo(const String &p_text) { return str(domain->pseudolocalize(StringName(p_text))); }
};

std::u32string u32(const String &p_text) {
	return std::u32string(p_text.ptr() ? p_text.ptr() : U"", p_text.length());
}

} // namespace

TEST_F(TranslationDomainTest, EmptyDomainGivesTheSourceTexts) {
	EXPECT_EQ(str(domain->translate("Open")), "Open");
	EXPECT_EQ(str(domain->translate_plural("file", "files", 1)), "file");
	EXPECT_EQ(str(domain->translate_plural("file", "files", 0)), "files");
	EXPECT_EQ(str(domain->translate_plural("file", "files", 2)), "files");
	domain->set_pseudolocalization_enabled(true);
	EXPECT_EQ(u32(domain->translate("Open")), U"[\u00D6\u1E55\u00E9\u1F75]");
	// Plural results are never pseudolocalized.
	EXPECT_EQ(str(domain->translate_plural("file", "files", 2)), "files");
	// Switched off: the message itself, pseudolocalization or not.
	domain->set_enabled(false);
	EXPECT_EQ(str(domain->translate("Open")), "Open");
}

TEST_F(TranslationDomainTest, BestScoringTranslationWithTheMessageWins) {
	server->set_locale("de_DE");
	Ref<Translation> de = make_translation("de", { { "Hello", "Hallo (de)" }, { "Only", "nur de" } });
	Ref<Translation> de_de = make_translation("de_DE", { { "Hello", "Hallo (de_DE)" } });
	domain->add_translation(de_de);
	domain->add_translation(de);
	EXPECT_EQ(str(domain->translate("Hello")), "Hallo (de_DE)");
	// The exact match lacks it: a worse one that has it answers.
	EXPECT_EQ(str(domain->translate("Only")), "nur de");
	EXPECT_EQ(domain->get_translation_object("de_DE"), de_de);

	// de_AT scores 4 and de 5 against de_DE, wherever they stand.
	domain->clear();
	Ref<Translation> de_at = make_translation("de_AT", { { "Hello", "Servus" } });
	for (int order = 0; order < 2; order++) {
		domain->clear();
		domain->add_translation(order ? de : de_at);
		domain->add_translation(order ? de_at : de);
		EXPECT_EQ(str(domain->translate("Hello")), "Hallo (de)") << order;
	}

	// Equal scores: the later one in set order wins.
	domain->clear();
	Ref<Translation> de_ch = make_translation("de_CH", { { "Hello", "Grüezi" } });
	domain->add_translation(de_at);
	domain->add_translation(de_ch);
	EXPECT_EQ(str(domain->translate("Hello")), "Grüezi");
	EXPECT_EQ(domain->get_translation_object("de_DE"), de_ch);
	// Removing moves the last one into the removed place.
	domain->remove_translation(de_at);
	domain->add_translation(de_at);
	EXPECT_EQ(str(domain->translate("Hello")), "Servus");
}

TEST_F(TranslationDomainTest, FallbackLocaleIsTriedWhenLongEnough) {
	server->set_locale("fr");
	Ref<Translation> en = make_translation("en", { { "msg", "english" } });
	domain->add_translation(en);
	// The fallback of a fresh server is empty: never consulted.
	EXPECT_EQ(str(domain->translate("msg")), "msg");
	server->setup_from_project_settings(); // Fallback "en"; locale from the OS ("en").
	server->set_locale("fr");
	EXPECT_EQ(server->get_fallback_locale(), "en");
	EXPECT_EQ(str(domain->translate("msg")), "english");
}

TEST_F(TranslationDomainTest, LocaleOverride) {
	server->set_locale("de");
	domain->add_translation(make_translation("fr", { { "Yes", "Oui" } }));
	domain->add_translation(make_translation("de", { { "Yes", "Ja" } }));
	EXPECT_EQ(str(domain->translate("Yes")), "Ja");
	domain->set_locale_override("fr-FR");
	EXPECT_EQ(domain->get_locale_override(), "fr_FR");
	EXPECT_EQ(str(domain->translate("Yes")), "Oui");
	domain->set_locale_override("");
	EXPECT_EQ(domain->get_locale_override(), "");
	EXPECT_EQ(str(domain->translate("Yes")), "Ja");
}

TEST_F(TranslationDomainTest, PluralLookupThroughTheDomain) {
	server->set_locale("ru");
	Ref<Translation> ru;
	ru.instantiate();
	ru->set_locale("ru");
	ru->add_plural_message("file", Vector<String>{ S("файл"), S("файла"), S("файлов") });
	domain->add_translation(ru);
	EXPECT_EQ(str(domain->translate_plural("file", "files", 1)), "файл");
	EXPECT_EQ(str(domain->translate_plural("file", "files", 3)), "файла");
	EXPECT_EQ(str(domain->translate_plural("file", "files", 5)), "файлов");
	EXPECT_EQ(str(domain->translate_plural("dir", "dirs", 5)), "dirs");
}

TEST_F(TranslationDomainTest, SetOperations) {
	ErrorCapture errors;
	domain->add_translation(Ref<Translation>());
	EXPECT_TRUE(errors.contains("Invalid translation provided."));
	EXPECT_TRUE(domain->get_translations().is_empty());

	Ref<Translation> a = make_translation("pt_BR", {});
	Ref<Translation> b = make_translation("pt", {});
	Ref<Translation> c = make_translation("pt_BR", {});
	domain->add_translation(a);
	domain->add_translation(b);
	domain->add_translation(a); // Stays once, in its place.
	domain->add_translation(c);
	EXPECT_EQ(domain->get_translations().size(), 3u);
	EXPECT_TRUE(domain->has_translation(b));
	const PackedStringArray locales = domain->get_loaded_locales();
	ASSERT_EQ(locales.size(), 2);
	EXPECT_EQ(locales[0], "pt_BR");
	EXPECT_EQ(locales[1], "pt");

	EXPECT_TRUE(domain->has_translation_for_locale("pt", true));
	EXPECT_FALSE(domain->has_translation_for_locale("pt_PT", true));
	EXPECT_TRUE(domain->has_translation_for_locale("pt_PT", false));
	EXPECT_FALSE(domain->has_translation_for_locale("es", false));
	EXPECT_EQ(domain->find_translations("pt_BR", true).size(), 2u);
	EXPECT_EQ(domain->find_translations("pt_PT", false).size(), 3u);

	domain->remove_translation(b);
	domain->remove_translation(b); // Absent: nothing happens.
	EXPECT_FALSE(domain->has_translation(b));
	domain->clear();
	EXPECT_TRUE(domain->get_translations().is_empty());
}

TEST_F(TranslationDomainTest, PseudolocalizationTransforms) {
	// Initial settings: accents and placeholder skipping on, ratio 0.
	EXPECT_EQ(pseudo("Hello %s"), "[Ĥéłłô %s]");
	EXPECT_EQ(pseudo(""), "");
	// A '%' in the last position is no placeholder.
	EXPECT_EQ(pseudo("a%"), "[á%]");

	domain->set_pseudolocalization_accents_enabled(false);
	domain->set_pseudolocalization_override_enabled(true);
	EXPECT_EQ(pseudo("a%db"), "[*%d*]");
	domain->set_pseudolocalization_skip_placeholders_enabled(false);
	EXPECT_EQ(pseudo("a%db"), "[****]");

	domain->set_pseudolocalization_override_enabled(false);
	domain->set_pseudolocalization_skip_placeholders_enabled(true);
	domain->set_pseudolocalization_double_vowels_enabled(true);
	EXPECT_EQ(pseudo("Tea"), "[Teeaa]");
	EXPECT_EQ(pseudo("%s a"), "[%s aa]");

	domain->set_pseudolocalization_double_vowels_enabled(false);
	domain->set_pseudolocalization_fake_bidi_enabled(true);
	EXPECT_EQ(u32(domain->pseudolocalize(StringName(String("a\nb")))), U"[\u202Ea\u202C\n\u202Eb\u202C]");
	EXPECT_EQ(u32(domain->pseudolocalize(StringName(String("x%dy")))), U"[\u202Ex\u202C%d\u202Ey\u202C]");
}

TEST_F(TranslationDomainTest, PseudolocalizationExpansion) {
	domain->set_pseudolocalization_accents_enabled(false);
	domain->set_pseudolocalization_prefix("<");
	domain->set_pseudolocalization_suffix(">");
	const struct {
		const char *text;
		float ratio;
		const char *expected;
	} cases[] = {
		{ "Hello", 0.5f, "<_Hello_>" },
		{ "Hello", 0.3f, "<Hello>" },
		{ "Hello", 2.0f, "<_____Hello_____>" },
		{ "ab", 1.0f, "<_ab_>" },
	};
	for (const auto &c : cases) {
		domain->set_pseudolocalization_expansion_ratio(c.ratio);
		EXPECT_EQ(pseudo(c.text), c.expected) << c.text << " " << c.ratio;
	}
	// The length is taken before the transforms.
	domain->set_pseudolocalization_double_vowels_enabled(true);
	domain->set_pseudolocalization_expansion_ratio(0.5f);
	EXPECT_EQ(pseudo("Hello"), "<_Heelloo_>");
	// A negative ratio adds no fill; prefix and suffix stay.
	domain->set_pseudolocalization_double_vowels_enabled(false);
	domain->set_pseudolocalization_expansion_ratio(-2.0f);
	ErrorCapture errors;
	EXPECT_EQ(pseudo("Hello"), "<Hello>");
}

TEST_F(TranslationDomainTest, AccentTableCoversEveryAsciiLetter) {
	const struct {
		char32_t letter;
		const char32_t *expected;
	} cases[] = {
		{ 'A', U"\u00C5" }, { 'F', U"F\u0301" }, { 'N', U"\u0439" }, { 'Z', U"\u017D" },
		{ 'd', U"d\u0301" }, { 'h', U"h\u0300" }, { 'n', U"\u1F75" }, { 'z', U"\u017A" },
		{ '1', U"1" }, { U'é', U"é" },
	};
	for (const auto &c : cases) {
		EXPECT_EQ(u32(TranslationDomain::accented_form_of(c.letter)), std::u32string(c.expected)) << uint32_t(c.letter);
	}
	for (char32_t c = 'A'; c <= 'z'; c++) {
		if (c > 'Z' && c < 'a') {
			continue;
		}
		const String form = TranslationDomain::accented_form_of(c);
		EXPECT_TRUE(form.length() == 1 || form.length() == 2) << uint32_t(c);
		EXPECT_FALSE(form.length() == 1 && form[0] == c) << uint32_t(c);
	}
}

TEST_F(TranslationDomainTest, WithoutServerNothingMatches) {
	domain->add_translation(make_translation("en", { { "Yes", "Yep" } }));
	memdelete(server);
	server = nullptr;
	ErrorCapture errors;
	EXPECT_EQ(str(domain->translate("Yes")), "Yes");
	EXPECT_EQ(str(domain->translate_plural("Yes", "Yeses", 2)), "Yeses");
	EXPECT_TRUE(domain->get_translation_object("en").is_null());
	EXPECT_EQ(errors.count_reports(), 0);
	server = memnew(TranslationServer);
}
