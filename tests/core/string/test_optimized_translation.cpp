#include "core/string/optimized_translation.h"

#include "tests/core/string/translation_fixture.h"
#include "tests/support/child_check.h"
#include "thirdparty/misc/smaz.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

class OptimizedTranslationTest : public TranslationServerTest {
protected:
	Ref<OptimizedTranslation> t;

	void SetUp() override {
		TranslationServerTest::SetUp();
		t.instantiate();
	}
	void TearDown() override {
		t.unref();
		TranslationServerTest::TearDown();
	}

	static uint32_t hash_of(const char *p_text, uint32_t p_seed) {
		return OptimizedTranslation::hash(p_seed, p_text, int(strlen(p_text)));
	}

	void set_tables(const Vector<int32_t> &p_hash_table, const Vector<int32_t> &p_bucket_table, const char *p_strings) {
		Vector<uint8_t> bytes;
		for (const char *c = p_strings; *c; c++) {
			bytes.push_back(uint8_t(*c));
		}
		t->set("hash_table", p_hash_table);
		t->set("bucket_table", p_bucket_table);
		t->set("strings", bytes);
	}
};

} // namespace

TEST_F(OptimizedTranslationTest, EmptyTablesFindNothing) {
	EXPECT_EQ(t->get_message("Hello"), StringName());
	EXPECT_EQ(t->get_plural_message("Hello", "Hellos", 3), StringName());
	EXPECT_TRUE(t->get_translated_message_list().is_empty());
}

TEST_F(OptimizedTranslationTest, HashMatchesTheByteRecurrence) {
	// Seed 0 selects 0x1000193; each byte: h = h * 0x1000193 ^ byte.
	uint32_t h = 0x1000193;
	for (const char *c = "Hello"; *c; c++) {
		h = (h * 0x1000193) ^ uint8_t(*c);
	}
	EXPECT_EQ(hash_of("Hello", 0), h);
	EXPECT_EQ(hash_of("Hello", 0x1000193), h);
	EXPECT_EQ(hash_of("", 0), 0x1000193u);
	EXPECT_NE(hash_of("Hello", 7), h);
	// Bytes are unsigned: UTF-8 continuation bytes hash as 128..255.
	EXPECT_EQ(OptimizedTranslation::hash(1, "\xC3", 1), (1u * 0x1000193u) ^ 0xC3u);
}

TEST_F(OptimizedTranslationTest, LooksUpThroughBothLevels) {
	const int32_t h = int32_t(hash_of("Hello", 0x1000193));
	set_tables({ 0 }, { 1, 0, h, 0, 5, 5 }, "Hallo");
	EXPECT_EQ(str(t->get_message("Hello")), "Hallo");
	EXPECT_EQ(str(t->get_message("Hello", "any context")), "Hallo");
	EXPECT_EQ(str(t->get_plural_message("Hello", "x", 7)), "Hallo");
	EXPECT_EQ(t->get_message("Bye"), StringName());
	ASSERT_EQ(t->get_translated_message_list().size(), 1);
	EXPECT_EQ(t->get_translated_message_list()[0], "Hallo");

	// The bucket's seed selects the second hash.
	set_tables({ 0 }, { 1, 77, h, 0, 5, 5 }, "Hallo");
	EXPECT_EQ(t->get_message("Hello"), StringName());
	set_tables({ 0 }, { 1, 77, int32_t(hash_of("Hello", 77)), 0, 5, 5 }, "Hallo");
	EXPECT_EQ(str(t->get_message("Hello")), "Hallo");

	// Messages are hashed over their UTF-8 bytes, up to four per character.
	const char *utf8_message = "Gr\xC3\xB6\xC3\x9F" "e \xE2\x82\xAC \xF0\x9F\x98\x80";
	set_tables({ 0 }, { 1, 0, int32_t(hash_of(utf8_message, 0)), 0, 4, 4 }, "Size");
	EXPECT_EQ(str(t->get_message(StringName(S(utf8_message)))), "Size");

	// An empty slot does not touch the buckets.
	set_tables({ -1 }, Vector<int32_t>(), "");
	EXPECT_EQ(t->get_message("Hello"), StringName());
}

TEST_F(OptimizedTranslationTest, SeveralSlotsAndElements) {
	// Two slots: each message goes to the slot its first hash picks.
	const char *messages[] = { "Open", "Close", "Save" };
	const char *texts[] = { "Auf", "Zu", "Sichern" };
	Vector<int32_t> buckets[2];
	String strings;
	int offset = 0;
	for (int i = 0; i < 3; i++) {
		const int slot = int(hash_of(messages[i], 0) % 2);
		buckets[slot].push_back(int32_t(hash_of(messages[i], 0)));
		buckets[slot].push_back(offset);
		buckets[slot].push_back(int32_t(strlen(texts[i])));
		buckets[slot].push_back(int32_t(strlen(texts[i])));
		offset += int(strlen(texts[i]));
		strings += texts[i];
	}
	Vector<int32_t> hash_table;
	Vector<int32_t> bucket_table;
	for (int s = 0; s < 2; s++) {
		if (buckets[s].is_empty()) {
			hash_table.push_back(-1);
			continue;
		}
		hash_table.push_back(bucket_table.size());
		bucket_table.push_back(buckets[s].size() / 4);
		bucket_table.push_back(0);
		bucket_table.append_array(buckets[s]);
	}
	set_tables(hash_table, bucket_table, strings.utf8().get_data());
	for (int i = 0; i < 3; i++) {
		EXPECT_EQ(str(t->get_message(messages[i])), texts[i]) << messages[i];
	}
	EXPECT_EQ(t->get_translated_message_list().size(), 3);
}

TEST_F(OptimizedTranslationTest, DamagedTablesAreNeverReadOutOfBounds) {
	const int32_t h = int32_t(hash_of("Hello", 0x1000193));
	const struct {
		const char *what;
		Vector<int32_t> hash_table;
		Vector<int32_t> bucket_table;
	} cases[] = {
		{ "slot past the buckets", { 100 }, { 1, 0, h, 0, 5, 5 } },
		{ "negative slot", { -7 }, { 1, 0, h, 0, 5, 5 } },
		{ "bucket header cut short", { 0 }, { 1 } },
		{ "bucket runs past the end", { 0 }, { 3, 0, h, 0, 5, 5 } },
		{ "huge element count", { 0 }, { INT32_MAX, 0, h, 0, 5, 5 } },
		{ "text past the strings", { 0 }, { 1, 0, h, 3, 5, 5 } },
		{ "negative offset", { 0 }, { 1, 0, h, -1, 5, 5 } },
		{ "negative size", { 0 }, { 1, 0, h, 0, -5, -5 } },
		{ "offset overflowing", { 0 }, { 1, 0, h, INT32_MAX, INT32_MAX, INT32_MAX } },
	};
	for (const auto &c : cases) {
		set_tables(c.hash_table, c.bucket_table, "Hallo");
		EXPECT_EQ(t->get_message("Hello"), StringName()) << c.what;
		EXPECT_TRUE(t->get_translated_message_list().is_empty()) << c.what;
	}
}

// One warning per operation per process: checked in a child process of its own.
TEST_F(OptimizedTranslationTest, SourceListsAreNotStored) {
	EXPECT_EXIT(
			{
				ErrorCapture errors;
				CHILD_CHECK(t->get_message_count() == 0);
				CHILD_CHECK(t->get_message_count() == 0);
				List<StringName> list;
				t->get_message_list(&list);
				t->get_message_list(&list);
				CHILD_CHECK(list.is_empty());
				CHILD_CHECK(t->_get_message_list().is_empty());
				t->_get_message_list();
				CHILD_CHECK(errors.count_reports() == 3);
				CHILD_CHECK(errors.contains("OptimizedTranslation does not store the message texts to be translated."));
				std::_Exit(0);
			},
			testing::ExitedWithCode(0), "");
}

TEST_F(OptimizedTranslationTest, StoredProperties) {
	const int32_t h = int32_t(hash_of("Hello", 0x1000193));
	set_tables({ 0 }, { 1, 0, h, 0, 5, 5 }, "Hallo");
	EXPECT_EQ(Vector<int32_t>(t->get("hash_table")), Vector<int32_t>({ 0 }));
	EXPECT_EQ(Vector<int32_t>(t->get("bucket_table")).size(), 6);
	EXPECT_EQ(Vector<uint8_t>(t->get("strings")).size(), 5);

	// Writing "load_from" builds nothing and leaves the tables; it is not readable.
	Ref<Translation> from = make_translation("de", { { "Bye", "Tschau" } });
	bool valid = false;
	t->set("load_from", Variant(static_cast<const Object *>(from.ptr())), &valid);
	EXPECT_TRUE(valid);
	EXPECT_EQ(str(t->get_message("Hello")), "Hallo");
	t->get("load_from", &valid);
	EXPECT_FALSE(valid);

	List<PropertyInfo> props;
	t->get_property_list(&props);
	std::vector<std::string> names;
	for (const List<PropertyInfo>::Element *E = props.front(); E; E = E->next()) {
		names.push_back(str(String(E->get().name)));
	}
	const auto at = [&](const char *p_name) { return std::find(names.begin(), names.end(), p_name) - names.begin(); };
	EXPECT_LT(at("hash_table"), at("bucket_table"));
	EXPECT_LT(at("bucket_table"), at("strings"));
	EXPECT_LT(at("strings"), at("load_from"));
	EXPECT_LT(at("load_from"), long(names.size()));
}

TEST_F(OptimizedTranslationTest, CompressedTextsExpandAndDamagedOnesMiss) {
	const char *text = "this is the text of the message";
	char packed[64];
	const int packed_size = smaz_compress(text, int(strlen(text)), packed, int(sizeof(packed)));
	ASSERT_GT(packed_size, 0);
	ASSERT_LT(packed_size, int(strlen(text)));
	const int32_t h = int32_t(hash_of("Hello", 0x1000193));
	const int32_t text_size = int32_t(strlen(text));

	struct Case {
		const char *name;
		int32_t stored_size;
		int32_t text_size;
		const char *expected; // null: not found
	};
	const Case cases[] = {
		{ "whole", packed_size, text_size, text },
		{ "text size recorded too short", packed_size, text_size - 3, nullptr },
		{ "text size beyond any expansion", packed_size, packed_size * 7 + 1, nullptr },
		{ "stream cut inside an instruction", 1, 40, nullptr },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		Vector<uint8_t> bytes;
		// An instruction that needs more input than the stream holds.
		if (c.stored_size == 1) {
			bytes.push_back(255);
		} else {
			for (int i = 0; i < packed_size; i++) {
				bytes.push_back(uint8_t(packed[i]));
			}
		}
		Vector<int32_t> hash_table;
		hash_table.push_back(0);
		Vector<int32_t> bucket_table;
		for (int32_t w : { 1, 0, h, 0, c.stored_size, c.text_size }) {
			bucket_table.push_back(w);
		}
		t->set("hash_table", hash_table);
		t->set("bucket_table", bucket_table);
		t->set("strings", bytes);
		if (c.expected) {
			EXPECT_EQ(str(t->get_message("Hello")), c.expected);
		} else {
			EXPECT_EQ(t->get_message("Hello"), StringName());
		}
	}
}
