#include "core/io/resource_saver.h"
#include "core/object/class_db.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string s(const String &p_s) {
	return p_s.utf8().get_data();
}

class TestFormatSaver : public ResourceFormatSaver {
	VXCLASS(TestFormatSaver, ResourceFormatSaver);

public:
	std::string extension = "tst";
	Error result = OK;
	Error uid_result = ERR_FILE_UNRECOGNIZED;
	int saves = 0;
	int uid_calls = 0;
	std::string path_during_save;

	bool recognize(const Ref<Resource> &p_resource) const override { return p_resource.is_valid(); }
	void get_recognized_extensions(const Ref<Resource> &, List<String> *p_extensions) const override { p_extensions->push_back(extension.c_str()); }
	Error save(const Ref<Resource> &p_resource, const String &, uint32_t) override {
		saves++;
		path_during_save = s(p_resource->get_path());
		return result;
	}
	Error set_uid(const String &, ResourceUID::ID) override {
		uid_calls++;
		return uid_result;
	}
};

std::vector<std::pair<std::string, std::string>> notified;
void record_saved(Ref<Resource> p_resource, const String &p_path) {
	notified.emplace_back(s(p_resource->get_path()), s(p_path));
}

class ResourceSaverTest : public ::testing::Test {
protected:
	Ref<TestFormatSaver> first;
	Ref<TestFormatSaver> second;
	Ref<Resource> res;

	void SetUp() override {
		ClassDB::register_class<Resource>();
		ClassDB::register_class<ResourceFormatSaver>();
		ClassDB::register_class<TestFormatSaver>();
		first.instantiate();
		second.instantiate();
		ResourceSaver::add_resource_format_saver(first);
		ResourceSaver::add_resource_format_saver(second);
		res.instantiate();
		notified.clear();
	}
	void TearDown() override {
		while (ResourceSaver::get_saver_count() > 0) {
			ResourceSaver::remove_resource_format_saver(ResourceSaver::get_saver(0));
		}
		ResourceSaver::set_saved_notifier(nullptr);
	}
};

} // namespace

TEST_F(ResourceSaverTest, FirstRecognizingSaverWritesAndFailuresFallThrough) {
	EXPECT_EQ(ResourceSaver::save(res, "res://a.tst"), OK);
	EXPECT_EQ(first->saves, 1);
	EXPECT_EQ(second->saves, 0);

	first->result = ERR_FILE_CANT_WRITE;
	EXPECT_EQ(ResourceSaver::save(res, "res://a.tst"), OK);
	EXPECT_EQ(second->saves, 1);

	second->result = ERR_FILE_NO_PERMISSION;
	EXPECT_EQ(ResourceSaver::save(res, "res://a.tst"), ERR_FILE_NO_PERMISSION);
	EXPECT_EQ(ResourceSaver::save(res, "res://a.other"), ERR_FILE_UNRECOGNIZED);
}

TEST_F(ResourceSaverTest, PathsAndRefusals) {
	ErrorCapture errors;
	EXPECT_EQ(ResourceSaver::save(Ref<Resource>(), "res://a.tst"), ERR_INVALID_PARAMETER);
	EXPECT_TRUE(errors.contains("Can't save empty resource to path 'res://a.tst'."));
	EXPECT_EQ(ResourceSaver::save(res), ERR_INVALID_PARAMETER);
	EXPECT_TRUE(errors.contains("Can't save resource to empty path."));

	// Without a path the resource's own path is the target.
	res->set_path("res://own.tst");
	EXPECT_EQ(ResourceSaver::save(res), OK);
	EXPECT_EQ(first->saves, 1);
	res->set_path("");
}

TEST_F(ResourceSaverTest, ChangePathHoldsOnlyDuringTheSave) {
	res->set_path("res://old.tst");
	EXPECT_EQ(ResourceSaver::save(res, "res://new.tst", ResourceSaver::FLAG_CHANGE_PATH), OK);
	EXPECT_EQ(first->path_during_save, "res://new.tst");
	EXPECT_EQ(s(res->get_path()), "res://old.tst");

	// A failed save gives the resource its path back too.
	first->result = FAILED;
	second->result = FAILED;
	EXPECT_EQ(ResourceSaver::save(res, "res://new.tst", ResourceSaver::FLAG_CHANGE_PATH), FAILED);
	EXPECT_EQ(s(res->get_path()), "res://old.tst");
	res->set_path("");
}

TEST_F(ResourceSaverTest, NotifierHearsOfProjectSavesOnly) {
	ResourceSaver::set_saved_notifier(record_saved);
	EXPECT_EQ(ResourceSaver::save(res, "res://n.tst"), OK);
	EXPECT_EQ(ResourceSaver::save(res, "user://n.tst"), OK);
	EXPECT_EQ(ResourceSaver::save(res, "/tmp/n.tst"), OK);
	ASSERT_EQ(notified.size(), 1u);
	EXPECT_EQ(notified[0].second, "res://n.tst");
}

TEST_F(ResourceSaverTest, RecognizePathComparesExtensionsWithoutCase) {
	EXPECT_TRUE(first->recognize_path(res, "res://a.TST"));
	EXPECT_FALSE(first->recognize_path(res, "res://atst"));
	first->extension = "";
	EXPECT_TRUE(first->recognize_path(res, "res://dir.d/noext"));
}

TEST_F(ResourceSaverTest, SetUidAsksUntilOneTakesIt) {
	second->uid_result = OK;
	EXPECT_EQ(ResourceSaver::set_uid("res://x.png", 5), OK);
	EXPECT_EQ(first->uid_calls, 1);
	EXPECT_EQ(second->uid_calls, 1);
	second->uid_result = ERR_FILE_NOT_FOUND;
	EXPECT_EQ(ResourceSaver::set_uid("res://x.png", 5), ERR_FILE_NOT_FOUND);
	ErrorCapture errors;
	EXPECT_EQ(ResourceSaver::set_uid("", 5), ERR_INVALID_PARAMETER);
}

TEST_F(ResourceSaverTest, SaverTableLimitsAndOrder) {
	ErrorCapture errors;
	std::vector<Ref<TestFormatSaver>> extra;
	for (int i = 2; i < ResourceSaver::MAX_SAVERS; i++) {
		extra.emplace_back();
		extra.back().instantiate();
		ResourceSaver::add_resource_format_saver(extra.back());
	}
	Ref<TestFormatSaver> one_more;
	one_more.instantiate();
	ResourceSaver::add_resource_format_saver(one_more);
	EXPECT_TRUE(errors.contains("saver_count >= MAX_SAVERS"));
	EXPECT_EQ(ResourceSaver::get_saver_count(), 64);
	ResourceSaver::remove_resource_format_saver(one_more);
	EXPECT_TRUE(errors.contains("i >= saver_count"));

	ResourceSaver::remove_resource_format_saver(extra[0]);
	ResourceSaver::add_resource_format_saver(one_more, true);
	EXPECT_EQ(ResourceSaver::get_saver(0).ptr(), one_more.ptr());
	EXPECT_EQ(ResourceSaver::get_saver(1).ptr(), first.ptr());
	ResourceSaver::remove_resource_format_saver(first);
	EXPECT_EQ(ResourceSaver::get_saver(1).ptr(), second.ptr());
	EXPECT_EQ(ResourceSaver::get_saver(2).ptr(), extra[1].ptr());
}
