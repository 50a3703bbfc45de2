#include "core/io/config_file.h"

#include "core/object/class_db.h"
#include "core/variant/array.h"
#include "tests/support/io_test_dir.h"
#include "tests/support/test_bytes.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

namespace {

std::string str(const String &p_text) {
	return std::string(p_text.utf8().get_data());
}

std::string joined(const PackedStringArray &p_list) {
	std::string out;
	for (int64_t i = 0; i < p_list.size(); i++) {
		out += (i ? "," : "") + str(p_list[i]);
	}
	return out;
}

Vector<uint8_t> key32() {
	return hex_bytes("000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f");
}

} // namespace

TEST(ConfigFile, StoresValuesBySectionInOrder) {
	Ref<ConfigFile> cf;
	cf.instantiate();
	cf->set_value("b", "x", 1);
	cf->set_value("a", "y", "two");
	cf->set_value("b", "z", 3.5);
	cf->set_value("b", "x", 4); // replaced in place
	EXPECT_EQ(joined(cf->get_sections()), "b,a");
	EXPECT_EQ(joined(cf->get_section_keys("b")), "x,z");
	EXPECT_EQ(int(cf->get_value("b", "x")), 4);
	EXPECT_TRUE(cf->has_section_key("a", "y"));
	EXPECT_FALSE(cf->has_section_key("a", "x"));
	EXPECT_FALSE(cf->has_section_key("c", "x"));

	// The nameless section goes first even when made last.
	cf->set_value("", "top", true);
	EXPECT_EQ(joined(cf->get_sections()), ",b,a");

	// A null value removes the key, and the section with its last key;
	// on a missing section or key it does nothing, silently.
	ErrorCapture errors;
	cf->set_value("a", "y", Variant());
	EXPECT_FALSE(cf->has_section("a"));
	cf->set_value("nowhere", "k", Variant());
	cf->set_value("b", "missing", Variant());
	EXPECT_EQ(errors.count_reports(), 0u);

	cf->clear();
	EXPECT_TRUE(cf->get_sections().is_empty());
}

TEST(ConfigFile, MissingValuesAndSectionsAreReported) {
	Ref<ConfigFile> cf;
	cf.instantiate();
	cf->set_value("s", "k", 1);
	{
		ErrorCapture errors;
		EXPECT_EQ(int(cf->get_value("s", "other", 7)), 7);
		EXPECT_EQ(errors.count_reports(), 0u);
	}
	struct Case {
		const char *what;
		std::function<void()> call;
		const char *report;
	};
	const Case cases[] = {
		{ "value without default", [&]() { EXPECT_EQ(cf->get_value("s", "other").get_type(), Variant::NIL); }, "Couldn't find the given section \"s\" and key \"other\", and no default was given." },
		{ "keys of a missing section", [&]() { EXPECT_TRUE(cf->get_section_keys("t").is_empty()); }, "Cannot get keys from nonexistent section \"t\"." },
		{ "erase missing section", [&]() { cf->erase_section("t"); }, "Cannot erase nonexistent section \"t\"." },
		{ "erase key of missing section", [&]() { cf->erase_section_key("t", "k"); }, "Cannot erase key \"k\" from nonexistent section \"t\"." },
		{ "erase missing key", [&]() { cf->erase_section_key("s", "q"); }, "Cannot erase nonexistent key \"q\" from section \"s\"." },
	};
	for (const Case &c : cases) {
		ErrorCapture errors;
		c.call();
		EXPECT_TRUE(errors.contains(c.report)) << c.what;
	}
	EXPECT_TRUE(cf->has_section_key("s", "k"));
	cf->erase_section_key("s", "k");
	EXPECT_FALSE(cf->has_section("s"));
}

TEST(ConfigFile, TextFormQuotesKeysAndEscapesSectionNames) {
	Ref<ConfigFile> cf;
	cf.instantiate();
	cf->set_value("first", "plain_key", 1);
	cf->set_value("first", "with space", "v");
	cf->set_value("odd]name", "q\"uote", Vector2(1, 2));
	cf->set_value("", "top", false);
	for (const char *key : { "a=b", "a;b", "[x", "y]", "\xc3\xa9" }) {
		String k;
		k.append_utf8(key);
		cf->set_value("keys", k, 0);
	}
	EXPECT_EQ(str(cf->encode_to_text()),
			"top=false\n"
			"\n"
			"[first]\n\n"
			"plain_key=1\n"
			"\"with space\"=\"v\"\n"
			"\n"
			"[odd\\]name]\n\n"
			"\"q\\\"uote\"=Vector2(1, 2)\n"
			"\n"
			"[keys]\n\n"
			"\"a=b\"=0\n"
			"\"a;b\"=0\n"
			"\"[x\"=0\n"
			"\"y]\"=0\n"
			"\"é\"=0\n");

	// The text reads back to the same store.
	Ref<ConfigFile> back;
	back.instantiate();
	ASSERT_EQ(back->parse(cf->encode_to_text()), OK);
	EXPECT_EQ(str(back->encode_to_text()), str(cf->encode_to_text()));
	EXPECT_TRUE(back->has_section("odd]name"));
	EXPECT_EQ(Vector2(back->get_value("odd]name", "q\"uote")), Vector2(1, 2));
}

TEST(ConfigFile, ParsingMergesAndReportsErrors) {
	Ref<ConfigFile> cf;
	cf.instantiate();
	cf->set_value("keep", "me", 1);
	ASSERT_EQ(cf->parse("; a comment\nloose=2\n[sec]\nk=\"v\" ; trailing\ngone=null\n"), OK);
	EXPECT_EQ(int(cf->get_value("keep", "me")), 1);
	EXPECT_EQ(int(cf->get_value("", "loose")), 2);
	EXPECT_EQ(str(cf->get_value("sec", "k")), "v");
	EXPECT_FALSE(cf->has_section_key("sec", "gone"));

	// A section line alone makes no section.
	Ref<ConfigFile> empty;
	empty.instantiate();
	ASSERT_EQ(empty->parse("[lonely]\n"), OK);
	EXPECT_TRUE(empty->get_sections().is_empty());

	// Values read before a syntax error stay.
	ErrorCapture errors;
	Ref<ConfigFile> bad;
	bad.instantiate();
	EXPECT_NE(bad->parse("a=1\n\nb=(\n"), OK);
	EXPECT_TRUE(errors.contains("ConfigFile parse error at <string>:"));
	EXPECT_EQ(int(bad->get_value("", "a")), 1);
}

TEST(ConfigFile, ContainersAreSharedWithTheCaller) {
	Ref<ConfigFile> cf;
	cf.instantiate();
	Array arr;
	arr.push_back(1);
	cf->set_value("s", "arr", arr);
	Array stored = cf->get_value("s", "arr");
	stored.push_back(2);
	EXPECT_EQ(Array(cf->get_value("s", "arr")).size(), 2);
}

class ConfigFileFiles : public testing::Test {
protected:
	IoTestDir dir;
};

TEST_F(ConfigFileFiles, SavesAndLoadsPlainAndEncrypted) {
	Ref<ConfigFile> cf;
	cf.instantiate();
	cf->set_value("player", "name", "Ada");
	cf->set_value("player", "level", 12);

	ASSERT_EQ(cf->save(dir.path("plain.cfg")), OK);
	EXPECT_EQ(dir.read("plain.cfg").size(), size_t(cf->encode_to_text().utf8().length()));
	ASSERT_EQ(cf->save_encrypted(dir.path("key.cfg"), key32()), OK);
	ASSERT_EQ(cf->save_encrypted_pass(dir.path("pass.cfg"), "hunter2"), OK);
	const std::vector<uint8_t> raw = dir.read("key.cfg");
	EXPECT_EQ(std::string(raw.begin(), raw.begin() + 4), "VXEC");
	// No temporary files are left behind.
	EXPECT_FALSE(std::filesystem::exists(dir.host("plain.cfg.tmp")));

	struct Case {
		const char *what;
		std::function<Error(ConfigFile &)> load;
	};
	const Case cases[] = {
		{ "plain", [&](ConfigFile &c) { return c.load(dir.path("plain.cfg")); } },
		{ "key", [&](ConfigFile &c) { return c.load_encrypted(dir.path("key.cfg"), key32()); } },
		{ "password", [&](ConfigFile &c) { return c.load_encrypted_pass(dir.path("pass.cfg"), "hunter2"); } },
	};
	for (const Case &c : cases) {
		Ref<ConfigFile> back;
		back.instantiate();
		back->set_value("other", "kept", true);
		ASSERT_EQ(c.load(**back), OK) << c.what;
		EXPECT_EQ(str(back->get_value("player", "name")), "Ada") << c.what;
		EXPECT_EQ(int(back->get_value("player", "level")), 12) << c.what;
		EXPECT_TRUE(bool(back->get_value("other", "kept"))) << c.what;
	}

	ErrorCapture errors;
	Ref<ConfigFile> wrong;
	wrong.instantiate();
	EXPECT_EQ(wrong->load_encrypted_pass(dir.path("pass.cfg"), "hunter3"), ERR_FILE_CORRUPT);
	EXPECT_TRUE(wrong->get_sections().is_empty());
	EXPECT_EQ(wrong->load(dir.path("absent.cfg")), ERR_FILE_NOT_FOUND);
}

TEST_F(ConfigFileFiles, FailedSaveLeavesTheOldFile) {
	dir.write("kept.cfg", std::string("[old]\n\nv=1\n"));
	Ref<ConfigFile> cf;
	cf.instantiate();
	cf->set_value("new", "v", 2);

	ErrorCapture errors;
	Vector<uint8_t> short_key = key32();
	short_key.resize(16);
	EXPECT_EQ(cf->save_encrypted(dir.path("kept.cfg"), short_key), ERR_INVALID_PARAMETER);
	const std::vector<uint8_t> raw = dir.read("kept.cfg");
	EXPECT_EQ(std::string(raw.begin(), raw.end()), "[old]\n\nv=1\n");
	EXPECT_FALSE(std::filesystem::exists(dir.host("kept.cfg.tmp")));

	// A folder that does not exist: the open error, nothing written.
	EXPECT_NE(cf->save(dir.path("no/such/dir.cfg")), OK);
	EXPECT_FALSE(std::filesystem::exists(dir.host("no")));
}

TEST(ConfigFile, BoundForScripts) {
	ClassDB::register_class<RefCounted>();
	ClassDB::register_class<ConfigFile>();
	for (const char *m : { "set_value", "get_value", "has_section", "has_section_key", "get_sections", "get_section_keys", "erase_section", "erase_section_key", "load", "parse", "save", "encode_to_text", "load_encrypted", "load_encrypted_pass", "save_encrypted", "save_encrypted_pass", "clear" }) {
		EXPECT_TRUE(ClassDB::has_method("ConfigFile", m)) << m;
	}
	EXPECT_EQ(ClassDB::get_method_argument_count("ConfigFile", "get_value"), 3);
}
