#include "core/config/project_settings.h"

#include "core/io/compression.h"
#include "core/io/file_access_pack.h"
#include "core/io/marshalls.h"
#include "core/io/pck_packer.h"
#include "core/variant/variant_glue.h"
#include "drivers/windows/dir_access_windows.h"
#include "drivers/windows/file_access_windows.h"
#include "tests/support/io_test_dir.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

std::string str(const String &p_text) {
	return p_text.utf8().get_data();
}

std::string text_of(const std::vector<uint8_t> &p_bytes) {
	return std::string(p_bytes.begin(), p_bytes.end());
}

void put_u32(std::vector<uint8_t> &r_bytes, uint32_t p_value) {
	for (int i = 0; i < 4; i++) {
		r_bytes.push_back(uint8_t(p_value >> (8 * i)));
	}
}

void put_entry(std::vector<uint8_t> &r_bytes, const std::string &p_name, const Variant &p_value) {
	put_u32(r_bytes, uint32_t(p_name.size()));
	r_bytes.insert(r_bytes.end(), p_name.begin(), p_name.end());
	int len = 0;
	ASSERT_EQ(encode_variant(p_value, nullptr, len), OK);
	std::vector<uint8_t> value(size_t(len), 0);
	ASSERT_EQ(encode_variant(p_value, value.data(), len), OK);
	put_u32(r_bytes, uint32_t(len));
	r_bytes.insert(r_bytes.end(), value.begin(), value.end());
}

std::vector<uint8_t> ecfg_header(uint32_t p_count) {
	std::vector<uint8_t> bytes = { 'E', 'C', 'F', 'G' };
	put_u32(bytes, p_count);
	return bytes;
}

const char HEADER[] =
		"; Engine configuration file.\n"
		"; It's best edited using the editor UI and not directly,\n"
		"; since the parameters that go here are not all obvious.\n"
		";\n"
		"; Format:\n"
		";   [section] ; section goes between []\n"
		";   param=value ; assign values to parameters\n"
		"\n"
		"config_version=5\n";

// A temporary folder and a fresh singleton store with the built-in settings.
class ProjectSettingsFiles : public testing::Test {
protected:
	IoTestDir dir;
	ProjectSettings *ps = nullptr;

	void SetUp() override { ps = memnew(ProjectSettings); }
	void TearDown() override { memdelete(ps); }

	// Replaces the store by a fresh one, as a new run of the engine has.
	void restart() {
		memdelete(ps);
		ps = memnew(ProjectSettings);
	}
};

// --- Binary files --------------------------------------------------------------

TEST_F(ProjectSettingsFiles, BinaryRoundTripThroughSaveCustom) {
	ps->set_setting("game/speed", 3);
	ps->set_setting("game/title", "Demo");
	ps->set_setting("game/speed.windows", 5);
	ps->set_setting("autoload/Hud", "*res://hud.tscn");
	Vector<String> features;
	features.push_back(" demo ");
	features.push_back("tri\"al");
	ASSERT_EQ(ps->save_custom(dir.path("project.binary"), HashMap<String, Variant>(), features), OK);
	EXPECT_FALSE(std::filesystem::exists(dir.host("project.binary.tmp")));

	ProjectSettings loaded(dir.path("project.binary"));
	EXPECT_TRUE(loaded.is_settings_loaded());
	EXPECT_EQ(str(loaded.get_resource_path()), str(dir.path("")).substr(0, str(dir.path("")).size() - 1));
	EXPECT_EQ(int64_t(loaded.get_setting("game/speed")), 3);
	EXPECT_EQ(str(loaded.get_setting("game/title")), "Demo");
	EXPECT_EQ(int64_t(loaded.get_setting_with_override("game/speed")), 5);
	EXPECT_TRUE(loaded.has_custom_feature("demo"));
	EXPECT_TRUE(loaded.has_custom_feature("trial"));
	ASSERT_TRUE(loaded.has_autoload("Hud"));
	EXPECT_TRUE(loaded.get_autoload("Hud").is_global);
	// Unchanged built-in settings are not written.
	EXPECT_FALSE(loaded.has_setting("application/config/name"));
}

TEST_F(ProjectSettingsFiles, BinaryReaderRefusesDamagedFiles) {
	std::vector<uint8_t> good = ecfg_header(2);
	put_entry(good, "a/first", 1);
	put_entry(good, "a/second", "two");

	struct Case {
		const char *what;
		std::vector<uint8_t> bytes;
		Error expected;
		const char *report;
	};
	std::vector<uint8_t> bad_magic = good;
	bad_magic[0] = 'X';
	std::vector<uint8_t> cut(good.begin(), good.end() - 3);
	std::vector<uint8_t> huge_name = ecfg_header(1);
	put_u32(huge_name, 0xFFFFFFF0u);
	std::vector<uint8_t> huge_count = ecfg_header(1000000);
	const Case cases[] = {
		{ "bad magic", bad_magic, ERR_FILE_CORRUPT, "Corrupted header in binary project.binary (not ECFG)." },
		{ "short header", { 'E', 'C' }, ERR_FILE_CORRUPT, "Corrupted header in binary project.binary (not ECFG)." },
		{ "cut value", cut, ERR_FILE_CORRUPT, "Truncated binary project settings file" },
		{ "name past the end", huge_name, ERR_FILE_CORRUPT, "Truncated binary project settings file" },
		{ "count past the end", huge_count, ERR_FILE_CORRUPT, "Truncated binary project settings file" },
	};
	for (const Case &c : cases) {
		dir.write("bad.binary", c.bytes);
		ErrorCapture errors;
		EXPECT_EQ(ps->load_settings_file(dir.path("bad.binary")), c.expected) << c.what;
		EXPECT_TRUE(errors.contains(c.report)) << c.what;
	}
	// Entries before the damage are kept.
	EXPECT_EQ(int64_t(ps->get_setting("a/first")), 1);
	EXPECT_FALSE(ps->has_setting("a/second"));

	dir.write("empty.binary", ecfg_header(0));
	EXPECT_EQ(ps->load_settings_file(dir.path("empty.binary")), OK);
	EXPECT_EQ(ps->load_settings_file(dir.path("missing.binary")), ERR_FILE_NOT_FOUND);
}

TEST_F(ProjectSettingsFiles, BinaryValueThatDoesNotDecodeIsSkipped) {
	std::vector<uint8_t> bytes = ecfg_header(3);
	put_entry(bytes, "a/before", 1);
	// A value of an unknown type code.
	put_u32(bytes, 5);
	bytes.insert(bytes.end(), { 'a', '/', 'b', 'a', 'd' });
	put_u32(bytes, 4);
	put_u32(bytes, 0xFF);
	put_entry(bytes, "a/after", 2);
	dir.write("skip.binary", bytes);

	ErrorCapture errors;
	EXPECT_EQ(ps->load_settings_file(dir.path("skip.binary")), OK);
	EXPECT_TRUE(errors.contains("Error decoding property: 'a/bad'."));
	EXPECT_EQ(int64_t(ps->get_setting("a/before")), 1);
	EXPECT_FALSE(ps->has_setting("a/bad"));
	EXPECT_EQ(int64_t(ps->get_setting("a/after")), 2);
}

TEST_F(ProjectSettingsFiles, FailedEncodeLeavesTheTargetUntouched) {
	dir.write("keep.binary", std::string("old"));
	Array deep;
	for (int i = 0; i < 2000; i++) {
		Array outer;
		outer.push_back(deep);
		deep = outer;
	}
	HashMap<String, Variant> custom;
	custom["a/deep"] = deep;
	ErrorCapture errors;
	EXPECT_EQ(ps->save_custom(dir.path("keep.binary"), custom), ERR_INVALID_DATA);
	EXPECT_TRUE(errors.contains("Error when trying to encode Variant."));
	EXPECT_EQ(text_of(dir.read("keep.binary")), "old");
}

// --- Text files ------------------------------------------------------------------

TEST_F(ProjectSettingsFiles, SavingNothingChangedWritesOnlyTheHeader) {
	ASSERT_EQ(ps->save_custom(dir.path("project.orvex")), OK);
	EXPECT_EQ(text_of(dir.read("project.orvex")), std::string(HEADER) + "\n");
}

TEST_F(ProjectSettingsFiles, TextLayoutOrderAndQuoting) {
	ps->set_setting("top", 1);
	ps->set_setting("zeta/b", 2);
	ps->set_setting("zeta/a", 3);
	ps->set_order("zeta/a", ps->get_order("zeta/b"));
	ps->set_setting("alpha/key with blank", "x");
	ps->set_setting("alpha/sub/key", true);
	HashMap<String, Variant> custom;
	custom["alpha/zz_custom"] = 9;
	custom["alpha/sub/key"] = false;
	Vector<String> features;
	features.push_back("demo");
	ASSERT_EQ(ps->save_custom(dir.path("project.orvex"), custom, features), OK);
	const std::string expected = std::string(HEADER) +
			"custom_features=\"demo\"\n"
			"\n"
			"top=1\n"
			"\n"
			"[alpha]\n"
			"\n"
			"\"key with blank\"=\"x\"\n"
			"sub/key=false\n"
			"zz_custom=9\n"
			"\n"
			"[zeta]\n"
			"\n"
			"a=3\n"
			"b=2\n";
	EXPECT_EQ(text_of(dir.read("project.orvex")), expected);

	// Read back into a fresh store: the values, the quoted key, and the
	// features as an ordinary setting.
	restart();
	ASSERT_EQ(ps->load_settings_file(dir.path("project.orvex")), OK);
	EXPECT_EQ(str(ps->get_setting("alpha/key with blank")), "x");
	EXPECT_EQ(int64_t(ps->get_setting("alpha/zz_custom")), 9);
	EXPECT_FALSE(bool(ps->get_setting("alpha/sub/key")));
	EXPECT_EQ(str(ps->get_setting("custom_features")), "demo");
}

TEST_F(ProjectSettingsFiles, SaveChoosesTheFormatByName) {
	struct Case {
		const char *name;
		Error expected;
	};
	const Case cases[] = {
		{ "project.orvex", OK },
		{ "my_override.cfg", OK },
		{ "project.binary", OK },
		{ "settings.cfg", ERR_FILE_UNRECOGNIZED },
		{ "settings.txt", ERR_FILE_UNRECOGNIZED },
	};
	for (const Case &c : cases) {
		ErrorCapture errors;
		EXPECT_EQ(ps->save_custom(dir.path(c.name)), c.expected) << c.name;
	}
	ErrorCapture errors;
	EXPECT_EQ(ps->save_custom(""), ERR_INVALID_PARAMETER);
	EXPECT_TRUE(errors.contains("Project settings save path cannot be empty."));
	EXPECT_EQ(text_of(dir.read("my_override.cfg")).rfind("; Engine configuration file.", 0), 0u);
}

TEST_F(ProjectSettingsFiles, TextReaderVersionsAndErrors) {
	dir.write("new.orvex", std::string("config_version=6\n"));
	{
		ErrorCapture errors;
		EXPECT_EQ(ps->load_settings_file(dir.path("new.orvex")), ERR_FILE_CANT_OPEN);
		EXPECT_TRUE(errors.contains("its `config_version` (6) is from a more recent and incompatible version of the engine. Expected config version: 5."));
	}

	// Without config_version the file is upgraded from version 0; a
	// config_version key inside a section is an ordinary setting.
	dir.write("old.orvex", std::string("[input]\njump=[1, 2]\n[other]\nconfig_version=9\n"));
	ASSERT_EQ(ps->load_settings_file(dir.path("old.orvex")), OK);
	EXPECT_EQ(ps->get_setting("input/jump").get_type(), Variant::DICTIONARY);
	EXPECT_EQ(int64_t(ps->get_setting("other/config_version")), 9);

	dir.write("broken.orvex", std::string("config_version=5\n[a]\ngood=1\nbad=[1,\n"));
	ErrorCapture errors;
	EXPECT_NE(ps->load_settings_file(dir.path("broken.orvex")), OK);
	EXPECT_TRUE(errors.contains("Error parsing '" + str(dir.path("broken.orvex")) + "' at line"));
	EXPECT_TRUE(errors.contains("File might be corrupted."));
	EXPECT_EQ(int64_t(ps->get_setting("a/good")), 1);
	EXPECT_EQ(ps->load_settings_file(dir.path("absent.orvex")), ERR_FILE_NOT_FOUND);
}

TEST_F(ProjectSettingsFiles, SkeletonCompatibilityFollowsTheFirstVersionFeature) {
	struct Case {
		const char *features;
		bool expected;
	};
	const Case cases[] = {
		{ "\"Forward Plus\", \"4.5\"", true },
		{ "\"4.6\"", false },
		{ "\"3.5\"", false },
		{ "\"4.5.1\", \"4.2\"", true },
		{ "\"4.5.1\"", false },
		{ "\"Mobile\"", false },
	};
	for (const Case &c : cases) {
		restart();
		dir.write("project.orvex", std::string("config_version=5\n[application]\nconfig/features=PackedStringArray(") + c.features + ")\n");
		ASSERT_EQ(ps->setup(dir.path(""), String()), OK) << c.features;
		EXPECT_EQ(bool(ps->get_setting("animation/compatibility/default_parent_skeleton_in_mesh_instance_3d")), c.expected) << c.features;
	}
}

// --- Start-up --------------------------------------------------------------------

// Runs set-up as start-up does: the current folder is the one that holds the
// executable, the project path is "." and no main pack is named.
class ProjectSettingsSetup : public ProjectSettingsFiles {
protected:
	std::filesystem::path saved_cwd;

	void SetUp() override {
		ProjectSettingsFiles::SetUp();
		saved_cwd = std::filesystem::current_path();
		std::filesystem::current_path(dir.root);
		TestOS::get()->set_cmdline(dir.host("game.exe").c_str(), List<String>(), List<String>());
	}
	void TearDown() override {
		TestOS::get()->set_cmdline("", List<String>(), List<String>());
		std::filesystem::current_path(saved_cwd);
		ProjectSettingsFiles::TearDown();
	}

	// Writes a project file with the store's own writer, then starts afresh.
	void write_project(const char *p_file) {
		ps->set_setting("application/config/name", "Demo");
		ps->set_setting("game/speed", 3);
		ps->set_setting("game/speed.windows", 5);
		ps->set_setting("autoload/Hud", "*res://hud.tscn");
		ps->set_setting("autoload/Music", "res://music.tscn");
		ps->set_setting("compression/formats/zstd/compression_level", 9);
		Vector<String> features;
		features.push_back("demo");
		ASSERT_EQ(ps->save_custom(dir.path(p_file), HashMap<String, Variant>(), features), OK);
		restart();
	}

	void expect_project_read_back() {
		EXPECT_TRUE(ps->is_settings_loaded());
		EXPECT_EQ(str(ps->get_resource_path()), dir.root.string());
		EXPECT_EQ(str(ps->get_setting_with_override("application/config/name")), "Demo");
		EXPECT_EQ(int64_t(ps->get_setting("game/speed")), 3);
		EXPECT_EQ(int64_t(ps->get_setting_with_override("game/speed")), 5);
		ASSERT_TRUE(ps->has_autoload("Hud"));
		EXPECT_TRUE(ps->get_autoload("Hud").is_global);
		EXPECT_EQ(str(ps->get_autoload("Music").path), "res://music.tscn");
		EXPECT_EQ(str(ps->get_autoloads().begin()->key), "Hud");
		EXPECT_EQ(Compression::zstd_level, 9);
		EXPECT_EQ(str(ps->get_data_folder_name()), ".orvex");
		EXPECT_EQ(str(ps->localize_path(dir.path("scenes/main.tscn"))), "res://scenes/main.tscn");
		EXPECT_EQ(str(ps->globalize_path("res://hud.tscn")), str(dir.path("hud.tscn")));
	}
};

TEST_F(ProjectSettingsSetup, LoadsTheBinaryProjectFile) {
	write_project("project.binary");
	ASSERT_EQ(ps->setup(".", String()), OK);
	expect_project_read_back();
	EXPECT_TRUE(ps->has_custom_feature("demo"));
	EXPECT_TRUE(OS::get_singleton()->has_feature("demo"));
	Compression::zstd_level = 3;
}

TEST_F(ProjectSettingsSetup, LoadsTheTextProjectFile) {
	write_project("project.orvex");
	// The writer keeps features as a plain setting in text; a project may
	// name its features for the store directly.
	std::string text = text_of(dir.read("project.orvex"));
	const std::string version_line = "config_version=5\n";
	text.insert(text.find(version_line) + version_line.size(), "_custom_features=\"demo, beta\"\n");
	dir.write("project.orvex", text);
	ASSERT_EQ(ps->setup(".", String()), OK);
	expect_project_read_back();
	EXPECT_TRUE(ps->has_custom_feature("beta"));
	Compression::zstd_level = 3;
}

// A data pack named after the executable, beside it, holding the project.
class ProjectSettingsPackSetup : public ProjectSettingsSetup {
protected:
	PackedData *packs = nullptr;

	void SetUp() override {
		ProjectSettingsSetup::SetUp();
		packs = memnew(PackedData);
	}
	void TearDown() override {
		memdelete(packs);
		// Mounting made the pack's directory access the default for "res://".
		register_windows_file_access();
		ProjectSettingsSetup::TearDown();
	}

	void pack_project(const char *p_pack_name) {
		std::filesystem::create_directories(dir.root / "src");
		write_project("src/project.binary");
		dir.write("src/hud.tscn", std::string("[scene]\n"));
		PCKPacker packer;
		ASSERT_EQ(packer.pck_start(dir.path(p_pack_name)), OK);
		ASSERT_EQ(packer.add_file("res://project.binary", dir.path("src/project.binary")), OK);
		ASSERT_EQ(packer.add_file("res://hud.tscn", dir.path("src/hud.tscn")), OK);
		ASSERT_EQ(packer.flush(), OK);
		std::filesystem::remove_all(dir.root / "src");
	}
};

TEST_F(ProjectSettingsPackSetup, LoadsTheProjectFromThePackBesideTheExecutable) {
	const char *const names[] = { "game.pck", "game.exe.pck" };
	for (const char *name : names) {
		pack_project(name);
		ASSERT_EQ(ps->setup(".", String()), OK) << name;
		EXPECT_TRUE(ps->is_pack_mounted());
		EXPECT_TRUE(ps->get_resource_path().is_empty());
		EXPECT_EQ(int64_t(ps->get_setting_with_override("game/speed")), 5);
		EXPECT_TRUE(ps->has_custom_feature("demo"));
		EXPECT_TRUE(ps->get_autoload("Hud").is_global);
		EXPECT_TRUE(FileAccess::exists("res://hud.tscn"));
		std::filesystem::remove(dir.root / name);
		restart();
		packs->reset();
	}
	Compression::zstd_level = 3;
}

TEST_F(ProjectSettingsPackSetup, APackWithoutSettingsEndsTheSearch) {
	dir.write("project.orvex", std::string("config_version=5\n"));
	dir.write("readme.txt", std::string("x"));
	PCKPacker packer;
	ASSERT_EQ(packer.pck_start(dir.path("game.pck")), OK);
	ASSERT_EQ(packer.add_file("res://readme.txt", dir.path("readme.txt")), OK);
	ASSERT_EQ(packer.flush(), OK);
	// The project folder is not tried once a pack was found.
	EXPECT_EQ(ps->setup(".", String()), ERR_FILE_NOT_FOUND);
	EXPECT_FALSE(ps->is_settings_loaded());
}

TEST_F(ProjectSettingsPackSetup, APackLoadedLaterKeepsTheFolderReachable) {
	dir.write("project.orvex", std::string("config_version=5\n"));
	dir.write("plain.txt", std::string("plain"));
	dir.write("dlc.txt", std::string("dlc"));
	PCKPacker packer;
	ASSERT_EQ(packer.pck_start(dir.path("dlc.pck")), OK);
	ASSERT_EQ(packer.add_file("res://dlc/content.txt", dir.path("dlc.txt")), OK);
	ASSERT_EQ(packer.flush(), OK);
	// Not named after the executable: the project folder is the project.
	ASSERT_EQ(ps->setup(".", String()), OK);
	EXPECT_FALSE(ps->is_pack_mounted());

	EXPECT_TRUE(bool(ps->call("load_resource_pack", dir.path("dlc.pck"))));
	EXPECT_TRUE(ps->is_pack_mounted());
	EXPECT_TRUE(FileAccess::exists("res://dlc/content.txt"));
	EXPECT_TRUE(FileAccess::exists("res://plain.txt"));
	EXPECT_FALSE(bool(ps->call("load_resource_pack", dir.path("nothing.pck"))));
}

TEST_F(ProjectSettingsPackSetup, ANamedMainPackThatDoesNotMountIsRefused) {
	ErrorCapture errors;
	EXPECT_EQ(ps->setup(".", dir.path("missing.pck")), ERR_CANT_OPEN);
	EXPECT_TRUE(errors.contains("Cannot open resource pack '" + str(dir.path("missing.pck")) + "'."));
}

TEST_F(ProjectSettingsSetup, AnEmptyFolderHasNoProject) {
	EXPECT_EQ(ps->setup(".", String()), ERR_FILE_NOT_FOUND);
	EXPECT_FALSE(ps->is_settings_loaded());
	EXPECT_EQ(str(ps->get_data_folder_name()), ".orvex");
	EXPECT_EQ(Compression::zstd_level, 3);
	EXPECT_EQ(Compression::zlib_level, -1);
}

TEST_F(ProjectSettingsSetup, OverridesApplyInOrderUnlessDisabled) {
	dir.write("project.orvex", std::string("config_version=5\n[game]\na=1\nb=1\nc=1\n[application]\nconfig/project_settings_override=\"") + str(dir.path("extra.cfg")) + "\"\nconfig/use_hidden_project_data_directory=false\n");
	dir.write("override.cfg", std::string("[game]\nb=2\nc=2\n"));
	dir.write("extra.cfg", std::string("[game]\nc=3\n"));
	ASSERT_EQ(ps->setup(".", String()), OK);
	EXPECT_EQ(int64_t(ps->get_setting("game/a")), 1);
	EXPECT_EQ(int64_t(ps->get_setting("game/b")), 2);
	EXPECT_EQ(int64_t(ps->get_setting("game/c")), 3);
	EXPECT_EQ(str(ps->get_data_folder_name()), "orvex");

	restart();
	ASSERT_EQ(ps->setup(".", String(), false, true), OK);
	EXPECT_EQ(int64_t(ps->get_setting("game/c")), 1);

	restart();
	std::string text = text_of(dir.read("project.orvex"));
	text += "config/disable_project_settings_override=true\n";
	dir.write("project.orvex", text);
	ASSERT_EQ(ps->setup(".", String()), OK);
	EXPECT_EQ(int64_t(ps->get_setting("game/b")), 1);
	EXPECT_EQ(int64_t(ps->get_setting("game/c")), 1);
}

TEST_F(ProjectSettingsSetup, LocalizeKeepsSiblingsOutside) {
	std::filesystem::create_directories(dir.root / "project" / "levels");
	std::filesystem::create_directories(dir.root / "project_data");
	dir.write("project/project.orvex", std::string("config_version=5\n"));
	ASSERT_EQ(ps->setup(dir.path("project"), String()), OK);
	EXPECT_EQ(str(ps->localize_path(dir.path("project"))), "res://");
	EXPECT_EQ(str(ps->localize_path(dir.path("project/levels"))), "res://levels/");
	EXPECT_EQ(str(ps->localize_path(dir.path("project/new/a.tscn"))), "res://new/a.tscn");
	EXPECT_EQ(str(ps->localize_path(dir.path("project_data"))), str(dir.path("project_data")));
	EXPECT_EQ(str(ps->localize_path("user://save.dat")), "user://save.dat");
	EXPECT_EQ(str(ps->globalize_path("res://")), str(dir.path("project/")));
}

TEST_F(ProjectSettingsSetup, SceneGroupsCacheRoundTrip) {
	dir.write("project.orvex", std::string("config_version=5\n"));
	std::filesystem::create_directories(dir.root / ".orvex");
	ASSERT_EQ(ps->setup(".", String()), OK);
	HashSet<StringName> groups;
	groups.insert("enemies");
	groups.insert("bosses");
	ps->set_scene_groups("res://level.tscn", groups);
	ps->set_scene_groups("res://empty.tscn", HashSet<StringName>());
	ps->save_scene_groups_cache();
	const std::string cache = text_of(dir.read(".orvex/scene_groups_cache.cfg"));
	EXPECT_NE(cache.find("[res://level.tscn]"), std::string::npos);
	EXPECT_EQ(cache.find("empty.tscn"), std::string::npos);

	restart();
	ASSERT_EQ(ps->setup(".", String()), OK);
	const HashSet<StringName> *read = ps->get_scene_groups_cache().getptr("res://level.tscn");
	ASSERT_NE(read, nullptr);
	EXPECT_TRUE(read->has("enemies"));
	EXPECT_TRUE(read->has("bosses"));
}

TEST_F(ProjectSettingsSetup, GlobalClassCache) {
	dir.write("project.orvex", std::string("config_version=5\n"));
	std::filesystem::create_directories(dir.root / ".orvex");
	ASSERT_EQ(ps->setup(".", String()), OK);
	{
		ErrorCapture errors;
		EXPECT_TRUE(ps->get_global_class_list().is_empty());
		EXPECT_TRUE(errors.contains("Could not load global script cache."));
	}
	Array classes;
	Dictionary entry;
	entry["class"] = "Player";
	entry["language"] = "VXScript";
	entry["path"] = "res://player.vx";
	entry["base"] = "Node";
	entry["is_abstract"] = false;
	entry["is_tool"] = false;
	classes.push_back(entry);
	ps->save_global_class_list(classes);
	EXPECT_EQ(ps->get_global_class_list().size(), 1);

	restart();
	ASSERT_EQ(ps->setup(".", String()), OK);
	const Array read = ps->get_global_class_list();
	ASSERT_EQ(read.size(), 1);
	EXPECT_EQ(str(Dictionary(read[0])["class"]), "Player");
	EXPECT_EQ(read.get_typed_builtin(), uint32_t(Variant::DICTIONARY));
}

} // namespace
