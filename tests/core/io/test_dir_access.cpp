#include "core/io/dir_access.h"

#include "core/io/file_access.h"
#include "tests/support/io_test_dir.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string str(const String &p_text) {
	return std::string(p_text.utf8().get_data());
}

// A directory handle that records what the base asks of it: a current
// directory and drives as given, make_dir calls, one answer for existing dirs.
class RecordingDirAccess : public DirAccess {
	VXCLASS(RecordingDirAccess, DirAccess);

public:
	String current = "C:/w";
	std::vector<std::string> drives;
	std::vector<std::string> made;

	Error list_dir_begin() override { return OK; }
	String get_next() override { return String(); }
	bool current_is_dir() const override { return false; }
	bool current_is_hidden() const override { return false; }
	void list_dir_end() override {}
	int get_drive_count() override { return int(drives.size()); }
	String get_drive(int p_drive) override { return String(drives[size_t(p_drive)].c_str()); }
	Error change_dir(String p_dir) override { return OK; }
	String get_current_dir(bool p_include_drive = true) const override { return current; }
	Error make_dir(String p_dir) override {
		made.push_back(str(p_dir));
		return made.size() == 1 ? ERR_ALREADY_EXISTS : OK;
	}
	bool file_exists(String p_file) override { return false; }
	bool dir_exists(String p_dir) override { return false; }
	uint64_t get_space_left() override { return 0; }
	Error rename(String p_from, String p_to) override { return FAILED; }
	Error remove(String p_name) override { return FAILED; }
	bool is_link(String p_file) override { return false; }
	String read_link(String p_file) override { return p_file; }
	Error create_link(String p_source, String p_target) override { return FAILED; }
	String get_filesystem_type() const override { return String(); }
};

TEST(DirAccessBase, RecursiveCreationWalksFromTheBase) {
	Ref<RecordingDirAccess> da;
	da.instantiate();
	EXPECT_EQ(da->make_dir_recursive(""), OK);
	EXPECT_TRUE(da->made.empty());

	EXPECT_EQ(da->make_dir_recursive("a/b"), OK);
	EXPECT_EQ(da->made, (std::vector<std::string>{ "C:/w", "C:/w/a", "C:/w/a/b" }));

	da->made.clear();
	EXPECT_EQ(da->make_dir_recursive("//server/share/x"), OK);
	EXPECT_EQ(da->made.back(), "//server/share/x");

	ErrorCapture errors;
	EXPECT_EQ(da->make_dir_recursive("//server"), ERR_INVALID_PARAMETER);
	EXPECT_TRUE(errors.contains("pos < 0"));
}

TEST(DirAccessBase, CurrentDriveMatchesWithoutCase) {
	Ref<RecordingDirAccess> da;
	da.instantiate();
	da->drives = { "C:", "D:" };
	da->current = "d:/x";
	EXPECT_EQ(da->get_current_drive(), 1);
	da->current = "/x";
	EXPECT_EQ(da->get_current_drive(), 0);
}

class DirAccessTest : public testing::Test {
protected:
	IoTestDir dir;
};

TEST_F(DirAccessTest, HandlesStartAtTheirRoot) {
	Ref<DirAccess> da = DirAccess::create_for_path("user://x");
	ASSERT_TRUE(da.is_valid());
	EXPECT_EQ(da->get_access_type(), DirAccess::ACCESS_USERDATA);
	EXPECT_EQ(str(da->get_current_dir()), "user://");
	EXPECT_EQ(DirAccess::create_for_path("relative/x")->get_access_type(), DirAccess::ACCESS_FILESYSTEM);
	EXPECT_EQ(DirAccess::create_for_path("res://x")->get_access_type(), DirAccess::ACCESS_RESOURCES);

	ASSERT_EQ(da->make_dir("saves"), OK);
	EXPECT_TRUE(fs::is_directory(dir.user_dir() / "saves"));
	EXPECT_EQ(da->make_dir("saves"), ERR_ALREADY_EXISTS);
	EXPECT_EQ(da->change_dir("saves"), OK);
	EXPECT_EQ(str(da->get_current_dir()), "user://saves");
	EXPECT_EQ(str(DirAccess::get_full_path("user://saves", DirAccess::ACCESS_USERDATA)), "user://saves");
}

TEST_F(DirAccessTest, OpenOfAMissingDirectoryGivesTheError) {
	Error err = OK;
	EXPECT_TRUE(DirAccess::open(dir.path("nope"), &err).is_null());
	EXPECT_EQ(err, ERR_INVALID_PARAMETER);
	EXPECT_FALSE(DirAccess::exists(dir.path("nope")));
	EXPECT_TRUE(DirAccess::exists(dir.path("")));
}

TEST_F(DirAccessTest, FilteredAndSortedListings) {
	dir.write("list/b.txt", "");
	dir.write("list/A.txt", "");
	dir.write("list/a.txt", "");
	dir.write("list/.hidden", "");
	fs::create_directories(dir.root / "list" / "sub");
	fs::create_directories(dir.root / "list" / ".git");

	Ref<DirAccess> da = DirAccess::open(dir.path("list"));
	ASSERT_TRUE(da.is_valid());
	PackedStringArray files = da->get_files();
	ASSERT_EQ(files.size(), 3);
	EXPECT_EQ(str(files[0]), "A.txt");
	EXPECT_EQ(str(files[1]), "a.txt");
	EXPECT_EQ(str(files[2]), "b.txt");
	PackedStringArray dirs = DirAccess::get_directories_at(dir.path("list"));
	ASSERT_EQ(dirs.size(), 1);
	EXPECT_EQ(str(dirs[0]), "sub");

	da->set_include_hidden(true);
	EXPECT_EQ(da->get_files().size(), 4);
	da->set_include_navigational(true);
	EXPECT_EQ(da->get_directories().size(), 4); // ".", "..", ".git", "sub"

	ErrorCapture errors;
	EXPECT_EQ(DirAccess::get_files_at(dir.path("nope")).size(), 0);
	EXPECT_TRUE(errors.contains("Couldn't open directory at path"));
}

TEST_F(DirAccessTest, RecursiveCreationOnTheHost) {
	EXPECT_EQ(DirAccess::make_dir_recursive_absolute(dir.path("x/y/z")), OK);
	EXPECT_TRUE(fs::is_directory(dir.root / "x" / "y" / "z"));
	EXPECT_EQ(DirAccess::make_dir_recursive_absolute("user://deep/er"), OK);
	EXPECT_TRUE(fs::is_directory(dir.user_dir() / "deep" / "er"));
	EXPECT_TRUE(DirAccess::dir_exists_absolute("user://deep/er"));

	dir.write("blocker", "x");
	ErrorCapture errors;
	EXPECT_NE(DirAccess::make_dir_recursive_absolute(dir.path("blocker/sub")), OK);
	EXPECT_TRUE(errors.contains("Could not create directory: '" + dir.host("blocker/sub") + "'."));
}

TEST_F(DirAccessTest, FileCopies) {
	std::vector<uint8_t> data(150000);
	for (size_t i = 0; i < data.size(); i++) {
		data[i] = uint8_t(i * 3);
	}
	dir.write("src.bin", data);
	Ref<DirAccess> da = DirAccess::create(DirAccess::ACCESS_FILESYSTEM);
	EXPECT_EQ(da->copy(dir.path("src.bin"), dir.path("dst.bin"), 0600), OK);
	EXPECT_EQ(dir.read("dst.bin"), data);

	dir.write("empty", std::vector<uint8_t>{});
	EXPECT_EQ(da->copy(dir.path("empty"), dir.path("empty2")), OK);
	EXPECT_TRUE(fs::exists(dir.root / "empty2"));

	ErrorCapture errors;
	EXPECT_EQ(da->copy(dir.path("src.bin"), dir.path("src.bin")), ERR_INVALID_PARAMETER);
	EXPECT_TRUE(errors.contains("Source and destination path are equal."));
	EXPECT_EQ(da->copy(dir.path("missing"), dir.path("x")), ERR_FILE_NOT_FOUND);
	EXPECT_TRUE(errors.contains("Failed to open '" + dir.host("missing") + "'."));

	// Between the user folder and a host path, through a file system handle.
	dir.write("userroot/orvex/app_userdata/[unnamed project]/save.dat", "saved");
	EXPECT_EQ(DirAccess::copy_absolute("user://save.dat", dir.path("backup.dat")), OK);
	EXPECT_EQ(dir.read("backup.dat"), bytes("saved"));
	EXPECT_EQ(DirAccess::rename_absolute(dir.path("backup.dat"), "user://moved.dat"), OK);
	EXPECT_TRUE(fs::exists(dir.user_dir() / "moved.dat"));
}

TEST_F(DirAccessTest, TreeCopiesKeepHiddenFilesAndLinks) {
	dir.write("tree/a.txt", "a");
	dir.write("tree/.hidden", "h");
	dir.write("tree/sub/b.txt", "b");
	dir.write("elsewhere/target.txt", "t");
	ASSERT_EQ(symlink(dir.host("elsewhere/target.txt").c_str(), dir.host("tree/link").c_str()), 0);

	Ref<DirAccess> da = DirAccess::open(dir.path(""));
	const String before = da->get_current_dir();
	ASSERT_EQ(da->copy_dir(dir.path("tree"), dir.path("copy/of/tree"), -1, true), OK);
	EXPECT_EQ(da->get_current_dir(), before);
	EXPECT_EQ(dir.read("copy/of/tree/a.txt"), bytes("a"));
	EXPECT_EQ(dir.read("copy/of/tree/.hidden"), bytes("h"));
	EXPECT_EQ(dir.read("copy/of/tree/sub/b.txt"), bytes("b"));
	EXPECT_TRUE(fs::is_symlink(dir.root / "copy/of/tree/link"));

	// Without copy_links the link's target is copied as a file.
	ASSERT_EQ(da->copy_dir(dir.path("tree"), dir.path("flat"), -1, false), OK);
	EXPECT_FALSE(fs::is_symlink(dir.root / "flat/link"));
	EXPECT_EQ(dir.read("flat/link"), bytes("t"));

	ErrorCapture errors;
	EXPECT_EQ(da->copy_dir(dir.path("nope"), dir.path("x")), ERR_FILE_NOT_FOUND);
	EXPECT_TRUE(errors.contains("Source directory doesn't exist."));
}

TEST_F(DirAccessTest, ErasingContentsLeavesLinkedDirectoriesAlone) {
	dir.write("victim/inner/x.txt", "x");
	dir.write("victim/y.txt", "y");
	dir.write("other/keep.txt", "keep");
	ASSERT_EQ(symlink(dir.host("other").c_str(), dir.host("victim/link").c_str()), 0);
	Ref<DirAccess> da = DirAccess::open(dir.path("victim"));
	ASSERT_EQ(da->erase_contents_recursive(), OK);
	EXPECT_TRUE(fs::is_empty(dir.root / "victim"));
	EXPECT_EQ(dir.read("other/keep.txt"), bytes("keep"));
}

TEST_F(DirAccessTest, TemporaryDirectoriesRemoveThemselves) {
	std::string path;
	{
		Error err = FAILED;
		Ref<DirAccess> da = DirAccess::create_temp("", false, &err);
		ASSERT_TRUE(da.is_valid());
		EXPECT_EQ(err, OK);
		path = str(da->get_current_dir());
		const std::string name = fs::path(path).filename().string();
		EXPECT_EQ(name.find_first_not_of("0123456789"), std::string::npos) << name;
		std::ofstream(fs::path(path) / "file.txt") << "x";
		fs::create_directories(fs::path(path) / "sub" / "deeper");
	}
	EXPECT_FALSE(fs::exists(path));

	{
		Error err = FAILED;
		Ref<DirAccess> da = DirAccess::create_temp("keep", true, &err);
		path = str(da->get_current_dir());
		// The clock stands still in tests: a second one gets a counter.
		Ref<DirAccess> db = DirAccess::create_temp("keep", true, &err);
		EXPECT_EQ(str(db->get_current_dir()), path + "1");
	}
	EXPECT_TRUE(fs::is_directory(path));
	EXPECT_EQ(fs::path(path).filename().string().rfind("keep-", 0), 0u);

	ErrorCapture errors;
	Error err = OK;
	EXPECT_TRUE(DirAccess::create_temp("a/b", false, &err).is_null());
	EXPECT_EQ(err, ERR_FILE_BAD_PATH);
	EXPECT_TRUE(errors.contains("is not a valid prefix."));
}

} // namespace
