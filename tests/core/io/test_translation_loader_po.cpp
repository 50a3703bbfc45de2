#include "core/config/project_settings.h"
#include "core/io/file_access.h"
#include "core/io/translation_loader_po.h"
#include "core/object/class_db.h"
#include "core/string/translation.h"
#include "core/string/translation_domain.h"
#include "core/string/translation_server.h"
#include "tests/support/io_test_dir.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string s(const String &p_s) {
	return p_s.utf8().get_data();
}

const char *HEADER = "msgid \"\"\nmsgstr \"\"\n\"Language: de\\n\"\n\"Plural-Forms: nplurals=3; plural=(n==1 ? 0 : n==2 ? 1 : 2);\\n\"\n\n";

class POTest : public ::testing::Test {
protected:
	IoTestDir dir;
	TranslationServer *server = nullptr;

	void SetUp() override {
		ClassDB::register_class<Resource>();
		ClassDB::register_class<Translation>();
		server = memnew(TranslationServer);
	}
	void TearDown() override { memdelete(server); }

	Ref<Translation> load(const std::string &p_text, Error *r_error = nullptr, const char *p_name = "t.po") {
		dir.write(p_name, p_text);
		Ref<TranslationLoaderPO> loader;
		loader.instantiate();
		return loader->load(dir.path(p_name), String(), r_error);
	}
	Ref<Translation> load_bytes(const std::vector<uint8_t> &p_bytes, Error *r_error = nullptr) {
		dir.write("t.mo", p_bytes);
		Ref<TranslationLoaderPO> loader;
		loader.instantiate();
		return loader->load(dir.path("t.mo"), String(), r_error);
	}
};

std::string msg(const Ref<Translation> &p_t, const char *p_src, const char *p_ctx = "") {
	return s(String(p_t->get_message(p_src, p_ctx)));
}

} // namespace

TEST_F(POTest, MessagesLocaleAndContinuations) {
	Error err = FAILED;
	Ref<Translation> t = load(std::string(HEADER) + "msgid \"a\"\nmsgstr \"b\"\n\nmsgid \"Hello \"\n\"world\"\nmsgstr \"Hallo \\\"Welt\\\"\\n\" trailing\n", &err);
	ASSERT_TRUE(t.is_valid());
	EXPECT_EQ(err, OK);
	EXPECT_EQ(s(t->get_locale()), "de");
	EXPECT_EQ(msg(t, "a"), "b");
	EXPECT_EQ(msg(t, "Hello world"), "Hallo \"Welt\"\n");

	Ref<Translation> no_language = load("msgid \"\"\nmsgstr \"Project-Id: x\\n\"\nmsgid \"a\"\nmsgstr \"b\"\n");
	ASSERT_TRUE(no_language.is_valid());
	EXPECT_EQ(s(no_language->get_locale()), "en");
}

TEST_F(POTest, FuzzyAndContexts) {
	Ref<Translation> t = load(std::string("#, fuzzy\n") + HEADER + "#, fuzzy\nmsgid \"dropped\"\nmsgstr \"x\"\n\nmsgctxt \"menu\"\nmsgid \"Open\"\nmsgstr \"Öffnen\"\n\nmsgid \"Open\"\nmsgstr \"Offen\"\n");
	ASSERT_TRUE(t.is_valid());
	EXPECT_EQ(s(t->get_locale()), "de");
	EXPECT_EQ(msg(t, "dropped"), "");
	EXPECT_EQ(msg(t, "Open", "menu"), "Öffnen");
	EXPECT_EQ(msg(t, "Open"), "Offen");
}

TEST_F(POTest, PluralFormsFollowTheirNumbers) {
	Ref<Translation> t = load(std::string(HEADER) + "msgid \"file\"\nmsgid_plural \"files\"\nmsgstr[1] \"Dateien2\"\nmsgstr[0] \"Datei\"\nmsgstr[2] \"Dateien\"\n\nmsgid \"x\"\nmsgstr \"y\"\n");
	ASSERT_TRUE(t.is_valid());
	EXPECT_EQ(s(String(t->get_plural_message("file", "files", 1))), "Datei");
	EXPECT_EQ(s(String(t->get_plural_message("file", "files", 2))), "Dateien2");
	EXPECT_EQ(s(String(t->get_plural_message("file", "files", 5))), "Dateien");
}

TEST_F(POTest, MalformedCataloguesTable) {
	const std::string h = HEADER;
	struct Case {
		std::string text;
		const char *message;
	};
	const Case cases[] = {
		{ "msgctxt \"a\"\n", "Unexpected 'msgctxt'" },
		{ h + "msgid \"f\"\nmsgid_plural \"fs\"\nmsgstr[0] \"a\"\nmsgstr[1] \"b\"\n\nmsgid \"x\"\nmsgstr \"y\"\n", "Number of 'msgstr[]' doesn't match with number of plural forms" },
		{ h + "msgid \"f\"\nmsgid_plural \"fs\"\nmsgstr[0] \"a\"\nmsgstr[1] \"b\"\n", "Unexpected EOF while reading PO file at:" },
		{ h + "msgid \"f\"\nmsgid_plural \"fs\"\nmsgstr[0] \"a\"\nmsgstr[3] \"b\"\n", "Unexpected plural form while parsing:" },
		{ "msgid \"\"\nmsgstr \"x: y\\n\"\nmsgid \"f\"\nmsgid_plural \"fs\"\n", "PO file uses 'msgid_plural' but 'Plural-Forms' is invalid or missing" },
		{ h + "msgid \"a\"\nmsgid \"b\"\n", "Unexpected 'msgid', was expecting 'msgstr'" },
		{ h + "msgstr \"a\"\n", "Unexpected 'msgstr', was expecting 'msgid'" },
		{ h + "msgid \"a\"\nmsgstr[0] \"a\"\n", "Unexpected 'msgstr[]'" },
		{ h + "msgid \"a\"\nmsgstr \"b\nmsgid \"c\"\n", "Expected '\"' at end of message while parsing:" },
		{ h + "garbage\n", "Invalid line 'garbage' while parsing:" },
		{ h + "msgid \"a\"\n", "Unexpected EOF while reading PO file at:" },
		{ "msgid \"a\"\nmsgstr \"b\"\n", "No config found in file:" },
	};
	for (const Case &c : cases) {
		ErrorCapture errors;
		Error err = OK;
		EXPECT_TRUE(load(c.text, &err).is_null()) << c.text;
		EXPECT_EQ(err, ERR_FILE_CORRUPT) << c.text;
		EXPECT_TRUE(errors.contains(c.message)) << c.text;
	}
	// An unfinished last entry without a final line feed is dropped.
	Ref<Translation> t = load(std::string(HEADER) + "msgid \"a\"\nmsgstr \"b\"\nmsgid \"c\"");
	ASSERT_TRUE(t.is_valid());
	EXPECT_EQ(msg(t, "a"), "b");

	ErrorCapture errors;
	Ref<TranslationLoaderPO> loader;
	loader.instantiate();
	Error err = OK;
	EXPECT_TRUE(loader->load(dir.path("missing.po"), String(), &err).is_null());
	EXPECT_EQ(err, ERR_CANT_OPEN);
}

TEST_F(POTest, LastPluralFormsLineWithoutLineFeed) {
	Ref<Translation> t = load("msgid \"\"\nmsgstr \"Language: de\\nPlural-Forms: nplurals=3; plural=(n==1 ? 0 : n==2 ? 1 : 2);\"\n\nmsgid \"f\"\nmsgid_plural \"fs\"\nmsgstr[0] \"a\"\nmsgstr[1] \"b\"\nmsgstr[2] \"c\"\n");
	ASSERT_TRUE(t.is_valid());
	EXPECT_EQ(t->get_plural_form_count(), 3);
	EXPECT_EQ(s(String(t->get_plural_message("f", "fs", 2))), "b");
}

// --- MO ---------------------------------------------------------------------------

namespace {

struct MOBuilder {
	std::vector<std::pair<std::string, std::string>> entries;
	uint32_t revision = 0;

	static void put32(std::vector<uint8_t> &r_out, uint32_t v) {
		for (int i = 0; i < 4; i++) {
			r_out.push_back(uint8_t(v >> (8 * i)));
		}
	}
	static void set32(std::vector<uint8_t> &r_out, size_t p_at, uint32_t v) {
		for (int i = 0; i < 4; i++) {
			r_out[p_at + i] = uint8_t(v >> (8 * i));
		}
	}

	std::vector<uint8_t> build() const {
		const uint32_t n = uint32_t(entries.size());
		std::vector<uint8_t> out;
		put32(out, 0x950412DE);
		put32(out, revision);
		put32(out, n);
		put32(out, 28);
		put32(out, 28 + 8 * n);
		put32(out, 0);
		put32(out, 0);
		const size_t tables = out.size();
		out.resize(tables + 16 * n);
		for (uint32_t i = 0; i < n; i++) {
			for (int side = 0; side < 2; side++) {
				const std::string &text = side == 0 ? entries[i].first : entries[i].second;
				const size_t entry = tables + 8 * (side * n + i);
				set32(out, entry, uint32_t(text.size()));
				set32(out, entry + 4, uint32_t(out.size()));
				out.insert(out.end(), text.begin(), text.end());
				out.push_back(0);
			}
		}
		return out;
	}
};

} // namespace

TEST_F(POTest, MOFilesLoad) {
	MOBuilder mo;
	mo.entries = {
		{ "", "Language: fr\nPlural-Forms: nplurals=2; plural=(n > 1);\n" },
		{ "cat", "chat" },
		{ std::string("menu\x04Open"), "Ouvrir" },
		{ std::string("horse\0horses", 12), std::string("cheval\0chevaux", 14) },
	};
	for (uint32_t revision : { 0u, 0x10000u }) {
		mo.revision = revision;
		Error err = FAILED;
		Ref<Translation> t = load_bytes(mo.build(), &err);
		ASSERT_TRUE(t.is_valid());
		EXPECT_EQ(err, OK);
		EXPECT_EQ(s(t->get_locale()), "fr");
		EXPECT_EQ(msg(t, "cat"), "chat");
		EXPECT_EQ(msg(t, "Open", "menu"), "Ouvrir");
		EXPECT_EQ(s(String(t->get_plural_message("horse", "horses", 3))), "chevaux");
	}
	mo.revision = 0x20000;
	ErrorCapture errors;
	EXPECT_TRUE(load_bytes(mo.build()).is_null());
	EXPECT_TRUE(errors.contains("Unsupported MO file"));
}

TEST_F(POTest, MOTablesPointingOutsideTheFileAreCorrupt) {
	MOBuilder mo;
	mo.entries = { { "", "Language: fr\n" }, { "cat", "chat" } };
	const std::vector<uint8_t> good = mo.build();
	struct Damage {
		const char *what;
		size_t at;
		uint32_t value;
	};
	const Damage damages[] = {
		{ "count past the tables", 8, 1000000 },
		{ "source table offset past the end", 12, 0xFFFFFFF0u },
		{ "length past the end", 28 + 8, 0xFFFFFFFFu },
		{ "string offset past the end", 28 + 8 + 4, 0x7FFFFFFFu },
		{ "translated table past the end", 16, uint32_t(good.size()) },
	};
	for (const Damage &d : damages) {
		std::vector<uint8_t> bad = good;
		MOBuilder::set32(bad, d.at, d.value);
		ErrorCapture errors;
		Error err = OK;
		EXPECT_TRUE(load_bytes(bad, &err).is_null()) << d.what;
		EXPECT_EQ(err, ERR_FILE_CORRUPT) << d.what;
	}
}

TEST_F(POTest, ProjectTranslationsLoadThroughTheResourceLoader) {
	dir.write("de.po", std::string(HEADER) + "msgid \"a\"\nmsgstr \"b\"\n");
	dir.write("note.txt", "not a catalogue");
	ProjectSettings *settings = memnew(ProjectSettings);
	PackedStringArray paths;
	paths.push_back(dir.path("de.po"));
	paths.push_back(dir.path("missing.po"));
	paths.push_back(dir.path("note.txt"));
	settings->set_setting("internationalization/locale/translations", paths);
	Ref<TranslationLoaderPO> loader;
	loader.instantiate();
	ResourceLoader::add_resource_format_loader(loader);

	Ref<TranslationDomain> domain;
	domain.instantiate();
	{
		ErrorCapture errors;
		server->load_project_translations(domain);
	}
	EXPECT_EQ(domain->get_translations().size(), 1u);
	server->set_locale("de");
	EXPECT_EQ(s(String(domain->translate("a", StringName()))), "b");

	ResourceLoader::remove_resource_format_loader(loader);
	ResourceLoader::clear_load_tasks();
	memdelete(settings);
}
