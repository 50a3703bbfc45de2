#include "core/object/object.h"

#include "tests/core/string/translation_fixture.h"

TEST_F(TranslationServerTest, ObjectTranslatesThroughItsDomain) {
	server->set_locale("de");
	server->add_translation(make_translation("de", { { "Hello", "Hallo" } }));
	Ref<Translation> editor_de = make_translation("de", { { "Hello", "Grüß dich" } });
	editor_de->add_plural_message("item", Vector<String>{ "Ding", "Dinge" });
	server->get_or_add_domain("editor")->add_translation(editor_de);

	Object *o = memnew(Object);
	EXPECT_EQ(str(o->tr("Hello")), "Hallo");
	EXPECT_EQ(str(o->tr_n("item", "items", 2)), "items");
	o->set_translation_domain("editor");
	EXPECT_EQ(str(o->tr("Hello")), "Grüß dich");
	EXPECT_EQ(str(o->tr_n("item", "items", 2)), "Dinge");
	o->set_message_translation(false);
	EXPECT_EQ(str(o->tr("Hello")), "Hello");
	EXPECT_EQ(str(o->tr_n("item", "items", 1)), "item");
	memdelete(o);
}

TEST_F(TranslationServerTest, TranslationLocaleFollowsTheDomainOverride) {
	server->set_locale("de");
	Object *o = memnew(Object);
	// A domain the server does not have is not created by asking.
	o->set_translation_domain("editor");
	EXPECT_EQ(str(o->get_translation_locale()), "de");
	EXPECT_FALSE(server->has_domain("editor"));

	server->get_or_add_domain("editor");
	EXPECT_EQ(str(o->get_translation_locale()), "de");
	server->get_or_add_domain("editor")->set_locale_override("fr");
	EXPECT_EQ(str(o->get_translation_locale()), "fr");
	// Message translation being off does not change the locale.
	o->set_message_translation(false);
	EXPECT_EQ(str(o->get_translation_locale()), "fr");
	o->set_translation_domain(StringName());
	EXPECT_EQ(str(o->get_translation_locale()), "de");
	memdelete(o);
}

TEST(ObjectTranslation, LocaleWithoutAServerIsReportedAndEmpty) {
	ASSERT_EQ(TranslationServer::get_singleton(), nullptr);
	Object *o = memnew(Object);
	ErrorCapture errors;
	EXPECT_TRUE(o->get_translation_locale().is_empty());
	EXPECT_EQ(errors.count_reports(), 1);
	memdelete(o);
}
