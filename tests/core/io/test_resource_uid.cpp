#include "core/io/resource_uid.h"
#include "core/os/memory.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string s(const String &p_s) {
	return p_s.utf8().get_data();
}

// A table of its own per test; the singleton pointer follows it.
struct UidTable {
	ResourceUID *uid = memnew(ResourceUID);
	~UidTable() { memdelete(uid); }
	ResourceUID *operator->() { return uid; }
};

} // namespace

TEST(ResourceUID, TextToIdTable) {
	struct Case {
		const char *text;
		int64_t id;
	};
	const Case cases[] = {
		{ "uid://a", 0 },
		{ "uid://8", 33 },
		{ "uid://ba", 34 },
		{ "uid://d4n4ub6itg400", INT64_MAX },
		// Texts id_to_text never makes are no ids.
		{ "uid://", ResourceUID::INVALID_ID },
		{ "uid://z", ResourceUID::INVALID_ID },
		{ "uid://9", ResourceUID::INVALID_ID },
		{ "uid://A", ResourceUID::INVALID_ID },
		{ "uid://a b", ResourceUID::INVALID_ID },
		{ "uid://aaaaaaaaaaaaaab", ResourceUID::INVALID_ID }, // 14 digits
		{ "uid://d4n4ub6itg401", ResourceUID::INVALID_ID }, // 2^63
		{ "uid://8888888888888", ResourceUID::INVALID_ID }, // past 2^64
		{ "res://a", ResourceUID::INVALID_ID },
		{ "", ResourceUID::INVALID_ID },
		{ "uid://<invalid>", ResourceUID::INVALID_ID },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(ResourceUID::text_to_id(c.text), c.id) << c.text;
	}
}

TEST(ResourceUID, IdToTextRoundTrips) {
	EXPECT_EQ(s(ResourceUID::id_to_text(0)), "uid://a");
	EXPECT_EQ(s(ResourceUID::id_to_text(34)), "uid://ba");
	EXPECT_EQ(s(ResourceUID::id_to_text(INT64_MAX)), "uid://d4n4ub6itg400");
	EXPECT_EQ(s(ResourceUID::id_to_text(-1)), "uid://<invalid>");
	EXPECT_EQ(s(ResourceUID::id_to_text(-5)), "uid://<invalid>");
	uint64_t x = 0x9E3779B97F4A7C15ull;
	for (int i = 0; i < 2000; i++) {
		x ^= x << 13;
		x ^= x >> 7;
		x ^= x << 17;
		const int64_t id = int64_t(x >> (i % 63 + 1));
		EXPECT_EQ(ResourceUID::text_to_id(ResourceUID::id_to_text(id)), id) << id;
	}
}

TEST(ResourceUID, TableAddSetRemove) {
	UidTable t;
	t->set_path_index_enabled(true);
	t->add_id(5, "res://a.tres");
	EXPECT_TRUE(t->is_dirty());
	EXPECT_TRUE(t->has_id(5));
	EXPECT_EQ(s(t->get_id_path(5)), "res://a.tres");
	EXPECT_EQ(t->find_id_for_path("res://a.tres"), 5);

	{
		ErrorCapture errors;
		t->add_id(5, "res://other.tres");
		EXPECT_TRUE(errors.contains("unique_ids.has(p_id)"));
		EXPECT_EQ(s(t->get_id_path(5)), "res://a.tres");
	}

	// A new path takes over the reverse entry; the old path names nothing.
	t->set_id(5, "res://b.tres");
	EXPECT_EQ(t->find_id_for_path("res://b.tres"), 5);
	EXPECT_EQ(t->find_id_for_path("res://a.tres"), ResourceUID::INVALID_ID);

	t->remove_id(5);
	EXPECT_FALSE(t->has_id(5));
	EXPECT_EQ(t->find_id_for_path("res://b.tres"), ResourceUID::INVALID_ID);
	EXPECT_TRUE(t->is_dirty());

	ErrorCapture errors;
	t->set_id(9, "res://x");
	t->remove_id(9);
	EXPECT_EQ(errors.count_reports(), 2u);
}

TEST(ResourceUID, LookupsReportUnknownIds) {
	UidTable t;
	ErrorCapture errors;
	EXPECT_EQ(s(t->get_id_path(ResourceUID::INVALID_ID)), "");
	EXPECT_TRUE(errors.contains("Invalid UID."));
	EXPECT_EQ(s(t->get_id_path(34)), "");
	EXPECT_TRUE(errors.contains("Unrecognized UID: \"uid://ba\"."));
	EXPECT_EQ(s(ResourceUID::ensure_path("res://plain.png")), "res://plain.png");
	EXPECT_EQ(s(ResourceUID::ensure_path("uid://ba")), "");

	t->add_id(34, "res://found.png");
	EXPECT_EQ(s(ResourceUID::ensure_path("uid://ba")), "res://found.png");
	// Without the reverse index nothing is found by path.
	EXPECT_EQ(t->find_id_for_path("res://found.png"), ResourceUID::INVALID_ID);
}

TEST(ResourceUID, CreateIdIsValidAndNew) {
	UidTable t;
	for (int i = 0; i < 50; i++) {
		const ResourceUID::ID id = t->create_id();
		ASSERT_GE(id, 0);
		EXPECT_FALSE(t->has_id(id));
		t->add_id(id, "res://x" + itos(i));
	}
}
