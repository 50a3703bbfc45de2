#include "core/io/resource_uid.h"
#include "core/os/memory.h"
#include "core/io/file_access.h"
#include "tests/support/res_test_dir.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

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

// --- The cache file ----------------------------------------------------------------

namespace {

std::vector<uint8_t> le32(uint32_t v) {
	return { uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24) };
}

void append(std::vector<uint8_t> &r_out, const std::vector<uint8_t> &p_more) {
	r_out.insert(r_out.end(), p_more.begin(), p_more.end());
}

// One record: u64 id, u32 length, the path bytes (optionally cut short).
void add_record(std::vector<uint8_t> &r_out, uint64_t p_id, const std::string &p_path, size_t p_keep = std::string::npos) {
	append(r_out, le32(uint32_t(p_id)));
	append(r_out, le32(uint32_t(p_id >> 32)));
	append(r_out, le32(uint32_t(p_path.size())));
	const size_t keep = std::min(p_keep, p_path.size());
	r_out.insert(r_out.end(), p_path.begin(), p_path.begin() + keep);
}

const char *CACHE_REL = ".orvex/uid_cache.bin";

} // namespace

TEST(ResourceUID, CacheFileRoundTripsAndAppends) {
	ResTestDir dir;
	UidTable t;
	t->set_path_index_enabled(true);
	t->add_id(1, "res://one.tres");
	t->add_id(2, "res://two.tres");
	ASSERT_EQ(t->write_cache(), OK);
	EXPECT_FALSE(t->is_dirty());
	EXPECT_EQ(dir.read(std::string("res/") + CACHE_REL).size(), size_t(4 + 2 * (12 + 14)));

	// A changed path is appended as one more record and wins on reading.
	t->set_id(2, "res://renamed.tres");
	ASSERT_EQ(t->append_to_cache(), OK);
	EXPECT_EQ(t->get_cache_entry_count(), 3u);
	t->reset_table();
	ASSERT_EQ(t->load_from_cache(true), OK);
	EXPECT_EQ(s(t->get_id_path(2)), "res://renamed.tres");
	EXPECT_EQ(t->find_id_for_path("res://two.tres"), ResourceUID::INVALID_ID);
	EXPECT_EQ(t->get_cache_entry_count(), 3u);

	// A removed id leaves the file at the next append.
	t->remove_id(1);
	ASSERT_EQ(t->append_to_cache(), OK);
	t->reset_table();
	ASSERT_EQ(t->load_from_cache(true), OK);
	EXPECT_FALSE(t->has_id(1));
	EXPECT_TRUE(t->has_id(2));

	Ref<FileAccess> f = FileAccess::open(ResourceUID::get_cache_file(), FileAccess::READ);
	ASSERT_TRUE(f.is_valid());
	EXPECT_EQ(s(ResourceUID::get_path_from_cache(f, "uid://c")), "res://renamed.tres");
}

TEST(ResourceUID, AppendWithoutTheFileFailsAndStaysDirty) {
	ResTestDir dir;
	UidTable t;
	t->add_id(1, "res://one.tres");
	ASSERT_EQ(t->write_cache(), OK);
	std::filesystem::remove(dir.root / "res" / CACHE_REL);
	t->add_id(2, "res://two.tres");
	EXPECT_EQ(t->append_to_cache(), ERR_CANT_OPEN);
	EXPECT_TRUE(t->is_dirty());
	EXPECT_EQ(t->write_cache(), OK);
	EXPECT_TRUE(dir.res_exists(CACHE_REL));
}

TEST(ResourceUID, DamagedCacheFilesAreRefusedWithoutGuessing) {
	struct Case {
		const char *what;
		std::vector<uint8_t> bytes;
		int records_before;
	};
	std::vector<Case> cases;
	{
		std::vector<uint8_t> b = le32(2);
		add_record(b, 7, "res://a");
		add_record(b, 8, "res://b", 3);
		cases.push_back({ "last path cut short", b, 1 });
	}
	{
		std::vector<uint8_t> b = le32(4000000000u);
		add_record(b, 7, "res://a");
		cases.push_back({ "count past the records", b, 1 });
	}
	{
		std::vector<uint8_t> b = le32(1);
		append(b, le32(9));
		append(b, le32(0));
		append(b, le32(0xFFFFFFFFu));
		cases.push_back({ "length near 2^32", b, 0 });
	}
	{
		cases.push_back({ "no count", { 1, 0 }, 0 });
	}
	for (const Case &c : cases) {
		ResTestDir dir;
		dir.write_res(CACHE_REL, c.bytes);
		UidTable t;
		ErrorCapture errors;
		EXPECT_EQ(t->load_from_cache(true), ERR_FILE_CORRUPT) << c.what;
		EXPECT_EQ(t->has_id(7), c.records_before > 0) << c.what;
		EXPECT_FALSE(t->has_id(0)) << c.what;
		Ref<FileAccess> f = FileAccess::open(ResourceUID::get_cache_file(), FileAccess::READ);
		EXPECT_EQ(s(ResourceUID::get_path_from_cache(f, "uid://j")), "") << c.what;
	}

	// A later record of an id replaces the earlier one; a missing file is no corruption.
	ResTestDir dir;
	std::vector<uint8_t> b = le32(2);
	add_record(b, 7, "res://first");
	add_record(b, 7, "res://second");
	dir.write_res(CACHE_REL, b);
	UidTable t;
	t->add_id(7, "res://mine");
	ASSERT_EQ(t->load_from_cache(false), OK);
	EXPECT_EQ(s(t->get_id_path(7)), "res://second");
	std::filesystem::remove(dir.root / "res" / CACHE_REL);
	EXPECT_EQ(t->load_from_cache(true), ERR_CANT_OPEN);
	EXPECT_TRUE(t->has_id(7));
}

TEST(ResourceUID, IdsForPathsFollowTheFileContents) {
	ResTestDir dir;
	dir.write_res("a.png", "first");
	UidTable t;
	const ResourceUID::ID a = t->create_id_for_path("res://a.png");
	EXPECT_GE(a, 0);
	EXPECT_EQ(t->create_id_for_path("res://a.png"), a);
	dir.write_res("a.png", "second");
	EXPECT_NE(t->create_id_for_path("res://a.png"), a);
	dir.write_res("a.png", "first");
	t->add_id(a, "res://a.png");
	const ResourceUID::ID next = t->create_id_for_path("res://a.png");
	EXPECT_NE(next, a);
	EXPECT_GE(next, 0);
}
