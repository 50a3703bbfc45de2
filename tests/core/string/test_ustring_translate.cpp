#include "core/string/ustring.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

// No translation server exists in these tests: the source texts come back.
TEST(StringTranslateRuntime, WithoutServerGivesSourceText) {
	const String open = "Open";
	EXPECT_EQ(translate_runtime_text(open, String()), "Open");
	EXPECT_EQ(translate_runtime_text(open, "menu"), "Open");
	// Shared, not copied.
	EXPECT_EQ(translate_runtime_text(open, "menu").ptr(), open.ptr());
	EXPECT_EQ(translate_runtime_text(String(), "menu"), "");

	const struct {
		int n;
		const char *expected;
	} cases[] = { { 1, "file" }, { 0, "files" }, { 2, "files" }, { -1, "files" } };
	for (const auto &c : cases) {
		EXPECT_EQ(translate_runtime_text_plural("file", "files", c.n, String()), c.expected) << c.n;
		EXPECT_EQ(translate_runtime_text_plural("file", "files", c.n, "dialog"), c.expected) << c.n;
	}
	EXPECT_EQ(translate_runtime_text_plural(String(), String(), 1, String()), "");
	EXPECT_EQ(translate_runtime_text_plural(String(), String(), 5, String()), "");
}

#include "tests/core/string/translation_fixture.h"

TEST_F(TranslationServerTest, RuntimeTextGoesThroughTheServer) {
	EXPECT_EQ(translate_runtime_text("Open", String()), "Open");
	EXPECT_EQ(translate_runtime_text(String(), String()), "");
	EXPECT_EQ(translate_runtime_text_plural("file", "files", 0, String()), "files");
	EXPECT_EQ(translate_runtime_text_plural(String(), String(), 1, String()), "");

	server->set_locale("de");
	Ref<Translation> de = make_translation("de", { { "Open", "Öffnen" }, { "KiB", "KiO" } });
	de->add_message("Open", S("Öffne"), "verb");
	de->add_plural_message("file", Vector<String>{ "Datei", "Dateien" });
	server->add_translation(de);
	EXPECT_EQ(str(translate_runtime_text("Open", String())), "Öffnen");
	EXPECT_EQ(str(translate_runtime_text("Open", "verb")), "Öffne");
	EXPECT_EQ(str(translate_runtime_text_plural("file", "files", 1, String())), "Datei");
	EXPECT_EQ(str(translate_runtime_text_plural("file", "files", 2, String())), "Dateien");
	EXPECT_EQ(str(String::humanize_size(2048)), "2.00 KiO");
}
