#include "drivers/windows/dir_access_windows.h"
#include "tests/support/io_test_dir.h"
#include "tests/support/test_os.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <set>

namespace fs = std::filesystem;

namespace {

std::string str(const String &p_s) {
	return p_s.utf8().get_data();
}

class DirAccessWindowsTest : public ::testing::Test {
protected:
	IoTestDir dir;

	Ref<DirAccessWindows> open_at(const std::string &p_rel) {
		Ref<DirAccessWindows> da;
		da.instantiate();
		EXPECT_EQ(da->change_dir(dir.path(p_rel)), OK);
		return da;
	}
};

} // namespace

TEST_F(DirAccessWindowsTest, ListsEveryEntryOnce) {
	fs::create_directories(dir.root / "list" / "sub");
	dir.write("list/a.txt", "a");
	dir.write("list/.hidden", "h");
	Ref<DirAccessWindows> da = open_at("list");
	ASSERT_EQ(da->list_dir_begin(), OK);
	std::set<std::string> seen;
	std::set<std::string> dirs;
	std::set<std::string> hidden;
	for (String name = da->get_next(); !name.is_empty(); name = da->get_next()) {
		EXPECT_TRUE(seen.insert(str(name)).second) << str(name);
		if (da->current_is_dir()) {
			dirs.insert(str(name));
		}
		if (da->current_is_hidden()) {
			hidden.insert(str(name));
		}
	}
	EXPECT_EQ(seen, (std::set<std::string>{ ".", "..", "a.txt", ".hidden", "sub" }));
	EXPECT_EQ(dirs, (std::set<std::string>{ ".", "..", "sub" }));
	EXPECT_EQ(hidden, (std::set<std::string>{ ".hidden" }));
	// After the end the listing is closed.
	EXPECT_TRUE(da->get_next().is_empty());
}

TEST_F(DirAccessWindowsTest, ChangesDirectoryWithoutMovingTheProcess) {
	fs::create_directories(dir.root / "a" / "b");
	const fs::path before = fs::current_path();
	Ref<DirAccessWindows> da = open_at("a");
	EXPECT_EQ(da->change_dir("b"), OK);
	EXPECT_EQ(str(da->get_current_dir()), dir.host("a/b"));
	EXPECT_EQ(da->change_dir(".."), OK);
	EXPECT_EQ(str(da->get_current_dir()), dir.host("a"));
	EXPECT_EQ(da->change_dir("missing"), ERR_INVALID_PARAMETER);
	dir.write("a/file", "x");
	EXPECT_EQ(da->change_dir("file"), ERR_INVALID_PARAMETER);
	EXPECT_EQ(str(da->get_current_dir()), dir.host("a"));
	EXPECT_EQ(fs::current_path(), before);
	EXPECT_TRUE(da->get_drive(-1).is_empty());
	EXPECT_TRUE(da->get_drive(da->get_drive_count()).is_empty());
}

TEST_F(DirAccessWindowsTest, UserHandlesStayInsideTheirRoot) {
	fs::create_directories(dir.user_dir() / "inside");
	// A sibling whose name starts like the root is outside it.
	const fs::path sibling = dir.user_dir().string() + "2";
	fs::create_directories(sibling);
	Ref<DirAccess> da = DirAccess::open("user://");
	ASSERT_TRUE(da.is_valid());
	EXPECT_EQ(str(da->get_current_dir()), "user://");
	EXPECT_EQ(da->change_dir("inside"), OK);
	EXPECT_EQ(str(da->get_current_dir()), "user://inside");
	EXPECT_EQ(da->change_dir("../.."), ERR_INVALID_PARAMETER);
	EXPECT_EQ(da->change_dir(String(sibling.string().c_str())), ERR_INVALID_PARAMETER);
	EXPECT_EQ(da->change_dir("../../" + String(sibling.filename().string().c_str())), ERR_INVALID_PARAMETER);
	EXPECT_EQ(str(da->get_current_dir()), "user://inside");
}

TEST_F(DirAccessWindowsTest, MakesDirectories) {
	Ref<DirAccessWindows> da = open_at("");
	EXPECT_EQ(da->make_dir("new"), OK);
	EXPECT_TRUE(fs::is_directory(dir.root / "new"));
	EXPECT_EQ(da->make_dir("new"), ERR_ALREADY_EXISTS);
	{
		ErrorCapture errors;
		EXPECT_EQ(da->make_dir("x/com3"), ERR_INVALID_PARAMETER);
		EXPECT_TRUE(errors.contains("is a reserved Windows system pipe, so it can't be used for creating directories."));
	}
	// Under a file nothing can be created, and the recursive form says so.
	dir.write("blocker", "x");
	EXPECT_EQ(da->make_dir("blocker/sub"), ERR_CANT_CREATE);
	ErrorCapture errors;
	EXPECT_NE(da->make_dir_recursive(dir.path("blocker/sub/deeper")), OK);
}

TEST_F(DirAccessWindowsTest, RenamesAndRemoves) {
	Ref<DirAccessWindows> da = open_at("");
	dir.write("a.txt", "a");
	dir.write("b.txt", "b");
	// Over an existing file: replaced in one step.
	EXPECT_EQ(da->rename("a.txt", "b.txt"), OK);
	EXPECT_FALSE(fs::exists(dir.root / "a.txt"));
	EXPECT_EQ(dir.read("b.txt"), bytes("a"));
	// Only the case changes: through a temporary name, which is gone after.
	EXPECT_EQ(da->rename("b.txt", "B.TXT"), OK);
	EXPECT_FALSE(fs::exists(dir.root / "b.txt"));
	EXPECT_EQ(dir.read("B.TXT"), bytes("a"));
	for (const auto &e : fs::directory_iterator(dir.root)) {
		EXPECT_NE(e.path().extension(), ".tmp") << e.path();
	}
	EXPECT_EQ(da->rename("missing", "x"), FAILED);

	fs::create_directories(dir.root / "full");
	dir.write("full/f", "x");
	EXPECT_EQ(da->remove("full"), FAILED);
	EXPECT_EQ(da->remove("full/f"), OK);
	EXPECT_EQ(da->remove("full"), OK);
	EXPECT_EQ(da->remove("full"), FAILED);
}

TEST_F(DirAccessWindowsTest, LinksAndIdentity) {
	Ref<DirAccessWindows> da = open_at("");
	dir.write("target", "t");
	EXPECT_EQ(da->create_link(dir.path("target"), dir.path("link")), OK);
	EXPECT_TRUE(da->is_link("link"));
	EXPECT_FALSE(da->is_link("target"));
	EXPECT_EQ(str(da->read_link("link")), dir.host("target"));
	// A path that cannot be opened comes back in native form.
	EXPECT_TRUE(da->read_link("missing").begins_with("\\\\?\\"));
	EXPECT_TRUE(da->is_equivalent(dir.path("link"), dir.path("target")));
	EXPECT_TRUE(da->is_equivalent("target", dir.path("target")));
	dir.write("other", "t");
	EXPECT_FALSE(da->is_equivalent("other", "target"));
	EXPECT_TRUE(da->is_case_sensitive(dir.path("")));
	EXPECT_GT(da->get_space_left(), 0u);
	EXPECT_FALSE(da->get_filesystem_type().is_empty());
}
