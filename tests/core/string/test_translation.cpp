#include "core/string/translation.h"

#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "tests/core/string/translation_fixture.h"
#include "tests/support/scripted_instance.h"

#include <vector>

namespace {

class TranslationTest : public TranslationServerTest {};

std::vector<std::string> strings(const PackedStringArray &p_array) {
	std::vector<std::string> ret;
	for (int i = 0; i < p_array.size(); i++) {
		ret.push_back(str(p_array[i]));
	}
	return ret;
}

Array arr(std::initializer_list<Variant> p_values) {
	Array a;
	for (const Variant &v : p_values) {
		a.push_back(v);
	}
	return a;
}

} // namespace

TEST_F(TranslationTest, SingularLookupHonoursContext) {
	Ref<Translation> t = make_translation("de", { { "Hello", "Hallo" } });
	EXPECT_EQ(str(t->get_message("Hello")), "Hallo");
	EXPECT_EQ(t->get_message("Hello", "menu"), StringName());
	EXPECT_EQ(t->get_message("Bye"), StringName());
	t->add_message("Open", S("Öffnen"), "verb");
	EXPECT_EQ(str(t->get_message("Open", "verb")), "Öffnen");
	EXPECT_EQ(t->get_message("Open"), StringName());
	t->erase_message("Open", "verb");
	EXPECT_EQ(t->get_message("Open", "verb"), StringName());
	t->erase_message("Open", "verb"); // Absent: nothing happens.
	EXPECT_EQ(t->get_message_count(), 1);
}

TEST_F(TranslationTest, LocaleIsStandardised) {
	Ref<Translation> t;
	t.instantiate();
	EXPECT_EQ(t->get_locale(), "en");
	t->set_locale("pt-BR");
	EXPECT_EQ(t->get_locale(), "pt_BR");
	t->set_locale("iw_IL");
	EXPECT_EQ(t->get_locale(), "he_IL");
}

TEST_F(TranslationTest, SetLocaleWorksWithoutServer) {
	memdelete(server);
	server = nullptr;
	Ref<Translation> t;
	t.instantiate();
	t->set_locale("zh-Hant-TW");
	EXPECT_EQ(t->get_locale(), "zh_Hant_TW");
	EXPECT_EQ(t->get_plural_form_count(), 1);
	server = memnew(TranslationServer);
}

TEST_F(TranslationTest, PluralLookup) {
	Ref<Translation> t;
	t.instantiate();
	t->set_locale("xx"); // No default rules: "nplurals=2; plural=(n != 1);".
	Vector<String> forms = { "one", "other", "never" };
	t->add_plural_message("file", forms);
	const struct {
		int n;
		const char *expected;
	} cases[] = { { 1, "one" }, { 0, "other" }, { 2, "other" }, { 100, "other" } };
	for (const auto &c : cases) {
		EXPECT_EQ(str(t->get_plural_message("file", "files", c.n)), c.expected) << c.n;
	}
	// The plural text takes no part in the lookup.
	EXPECT_EQ(str(t->get_plural_message("file", "anything", 1)), "one");
	EXPECT_EQ(t->get_plural_message("missing", "missings", 1), StringName());
	EXPECT_EQ(t->get_plural_form_count(), 2);

	ErrorCapture errors;
	EXPECT_EQ(t->get_plural_message("file", "files", -1), StringName());
	EXPECT_TRUE(errors.contains("N passed into translation to get a plural message should not be negative."));
}

TEST_F(TranslationTest, PluralIndexOutsideTheFormsIsReported) {
	Ref<Translation> t;
	t.instantiate();
	t->set_plural_rules_override("nplurals=3; plural=2;");
	t->add_plural_message("file", Vector<String>{ "a", "b" });
	ErrorCapture errors;
	EXPECT_EQ(t->get_plural_message("file", "files", 1), StringName());
	EXPECT_TRUE(errors.contains("Plural index returned or number of plural translations is not valid."));
}

TEST_F(TranslationTest, EmptyPluralListIsRefused) {
	Ref<Translation> t;
	t.instantiate();
	t->add_plural_message("file", Vector<String>{ "a", "b" });
	ErrorCapture errors;
	t->add_plural_message("file", Vector<String>());
	EXPECT_TRUE(errors.contains("Parameter vector p_plural_xlated_texts passed in is empty."));
	EXPECT_EQ(str(t->get_plural_message("file", "files", 2)), "b");
}

TEST_F(TranslationTest, RulesCacheFollowsLocaleAndOverride) {
	Ref<Translation> t;
	t.instantiate();
	t->set_locale("ar");
	EXPECT_EQ(t->get_plural_form_count(), 6);
	t->set_plural_rules_override("nplurals=3; plural=n%3;");
	EXPECT_EQ(t->get_plural_form_count(), 3);
	// The override does not depend on the locale.
	t->set_locale("ja");
	EXPECT_EQ(t->get_plural_form_count(), 3);
	// Clearing it brings in the current locale's rules.
	t->set_plural_rules_override("");
	EXPECT_EQ(t->get_plural_form_count(), 1);
	EXPECT_EQ(t->get_plural_rules_override(), "");
}

TEST_F(TranslationTest, BadOverrideFollowsTheLocale) {
	Ref<Translation> t;
	t.instantiate();
	{
		ErrorCapture errors;
		t->set_plural_rules_override("garbage");
		// The override fails; the locale's rules (en: two forms) are used.
		EXPECT_EQ(t->get_plural_form_count(), 2);
		EXPECT_TRUE(errors.contains("Missing equal sign for `nplurals`."));
	}
	// Those rules belong to the old locale: a new locale replaces them.
	ErrorCapture errors;
	t->set_locale("ar");
	EXPECT_EQ(t->get_plural_form_count(), 6);
	t->set_locale("ja");
	EXPECT_EQ(t->get_plural_form_count(), 1);
}

TEST_F(TranslationTest, WritersWarnAboutSuspiciousKeys) {
	Ref<Translation> t;
	t.instantiate();
	{
		ErrorCapture errors;
		t->add_message("Open", "Offen", String("ve") + char32_t(4) + "rb");
		EXPECT_TRUE(errors.contains("Found EOT character (0x04) within context"));
		EXPECT_EQ(errors.count_reports(), 1);
	}
	{
		ErrorCapture errors;
		t->add_message(String("a") + char32_t(4), "x");
		EXPECT_TRUE(errors.contains("Found EOT character (0x04) within untranslated string"));
	}
	{
		ErrorCapture errors;
		t->add_message("", "nothing");
		EXPECT_TRUE(errors.contains("Both context and the untranslated string are empty. This may cause issues with the translation system and external tools."));
		EXPECT_TRUE(errors.contains("_check_for_incompatibility"));
	}
	// Stored regardless.
	EXPECT_EQ(str(t->get_message("")), "nothing");
	EXPECT_EQ(t->get_message_count(), 3);
}

TEST_F(TranslationTest, ListingsFollowInsertionOrder) {
	Ref<Translation> t;
	t.instantiate();
	t->add_message("Open", S("Öffnen"));
	t->add_plural_message("Open", Vector<String>{ S("öffne"), S("öffnet") }, "verb");
	t->add_message("Close", S("Schließen"));
	// Replacing a key keeps its place.
	t->add_message("Open", "Auf");
	const std::string eot(1, '\x04');
	EXPECT_EQ(strings(t->_get_message_list()), (std::vector<std::string>{ "Open", "verb" + eot + "Open", "Close" }));
	EXPECT_EQ(strings(t->get_translated_message_list()), (std::vector<std::string>{ "Auf", "öffne", "öffnet", "Schließen" }));
	EXPECT_EQ(t->get_message_count(), 3);
}

TEST_F(TranslationTest, StoredFormRoundTrips) {
	Ref<Translation> t;
	t.instantiate();
	t->add_message("Open", S("Öffnen"));
	t->add_plural_message("file", Vector<String>{ "Datei", "Dateien" }, "noun");
	const Dictionary stored = t->_get_messages();
	ASSERT_EQ(stored.size(), 2);
	EXPECT_EQ(stored.key_at_position(0), Variant(arr({ StringName(), StringName("Open") })));
	EXPECT_EQ(stored.value_at_position(1), Variant(arr({ StringName("Datei"), StringName("Dateien") })));

	Ref<Translation> copy;
	copy.instantiate();
	copy->add_message("stale", "gone");
	copy->_set_messages(stored);
	EXPECT_EQ(copy->_get_messages(), stored);
	EXPECT_EQ(copy->get_message("stale"), StringName());
	EXPECT_EQ(strings(copy->_get_message_list()), strings(t->_get_message_list()));
}

TEST_F(TranslationTest, StoredFormLoadsWhatItCanAndReportsTheRest) {
	Dictionary d;
	d["Hi"] = "Hallo";
	d[arr({ StringName(), "Hi" })] = arr({ "Servus" }); // Same key, later wins.
	d[int64_t(7)] = "seven";
	d[arr({ "ctx", "Empty" })] = Array();
	d[arr({ "only one" })] = arr({ "x" });
	d[Array()] = arr({ "y" });
	d[StringName("Bye")] = StringName(S("Tschüss"));
	d[arr({ "menu", "Quit" })] = PackedStringArray({ "Beenden" });

	Ref<Translation> t;
	t.instantiate();
	ErrorCapture errors;
	t->_set_messages(d);
	EXPECT_TRUE(errors.contains("Invalid key type in messages dictionary: int."));
	EXPECT_TRUE(errors.contains("No translated strings for untranslated string 'Empty' with context 'ctx'."));
	EXPECT_TRUE(errors.contains("an Array key must hold the context and the untranslated string"));

	EXPECT_EQ(str(t->get_message("Hi")), "Servus");
	EXPECT_EQ(str(t->get_message("Bye")), "Tschüss");
	EXPECT_EQ(str(t->get_message("Quit", "menu")), "Beenden");
	EXPECT_EQ(t->get_message("Empty", "ctx"), StringName());
	EXPECT_EQ(t->get_message_count(), 3);
}

TEST_F(TranslationTest, ScriptOverridesBothLookups) {
	Ref<Translation> t = make_translation("de", { { "Hello", "Hallo" } });
	ScriptedInstance *si = memnew(ScriptedInstance);
	si->methods["_get_message"] = [](const Variant **p_args, int, Callable::CallError &) -> Variant {
		return StringName("script:" + String(*p_args[0]) + "/" + String(*p_args[1]));
	};
	si->methods["_get_plural_message"] = [](const Variant **p_args, int, Callable::CallError &) -> Variant {
		return StringName("plural:" + String(*p_args[2]));
	};
	t->set_script_instance(si);
	EXPECT_EQ(str(t->get_message("Hello", "menu")), "script:Hello/menu");
	ErrorCapture errors;
	// The script answers first: no negative-count report.
	EXPECT_EQ(str(t->get_plural_message("a", "b", -1)), "plural:-1");
	EXPECT_EQ(errors.count_reports(), 0);
	t->set_script_instance(nullptr);
	EXPECT_EQ(str(t->get_message("Hello")), "Hallo");
}

TEST_F(TranslationTest, KeyHashMixesBothNames) {
	const TranslationKey a("", "Open");
	const TranslationKey b("Open", "");
	EXPECT_NE(a.hash(), b.hash());
	EXPECT_EQ(a.hash(), TranslationKey(StringName(), StringName("Open")).hash());
	EXPECT_TRUE(a == TranslationKey(StringName(), "Open"));
	EXPECT_FALSE(a == b);
}
