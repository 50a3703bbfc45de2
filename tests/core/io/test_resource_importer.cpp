#include "core/io/file_access.h"
#include "core/io/resource_importer.h"
#include "core/io/resource_uid.h"
#include "core/object/class_db.h"
#include "core/os/memory.h"
#include "tests/support/res_test_dir.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string s(const String &p_s) {
	return p_s.utf8().get_data();
}

class ImportedThing : public Resource {
	VXCLASS(ImportedThing, Resource);
};

// Loads any ".dat" file as an ImportedThing named after the path it read.
class DatLoader : public ResourceFormatLoader {
	VXCLASS(DatLoader, ResourceFormatLoader);

public:
	void get_recognized_extensions(List<String> *p_extensions) const override { p_extensions->push_back("dat"); }
	bool handles_type(const String &p_type) const override { return p_type == "ImportedThing"; }
	Ref<Resource> load(const String &p_path, const String &, Error *r_error, bool, float *, CacheMode) override {
		if (!FileAccess::exists(p_path)) {
			if (r_error) {
				*r_error = ERR_FILE_NOT_FOUND;
			}
			return Ref<Resource>();
		}
		Ref<ImportedThing> thing;
		thing.instantiate();
		thing->set_name(p_path);
		return thing;
	}
};

class TestImporter : public ResourceImporter {
	VXCLASS(TestImporter, ResourceImporter);

public:
	std::string id = "test";
	std::vector<std::string> extensions;
	std::string type;
	std::string output = "dat";
	float priority = 1.0f;
	std::string settings;

	String get_importer_id() const override { return id.c_str(); }
	void get_recognized_extensions(List<String> *p_extensions) const override {
		for (const std::string &e : extensions) {
			p_extensions->push_back(e.c_str());
		}
	}
	String get_output_extension() const override { return output.c_str(); }
	String get_resource_type() const override { return type.c_str(); }
	float get_priority() const override { return priority; }
	String get_settings_text() const override { return settings.c_str(); }
};

Ref<TestImporter> make_importer(const std::string &p_id, std::vector<std::string> p_exts, float p_priority = 1.0f, const std::string &p_type = "") {
	Ref<TestImporter> imp;
	imp.instantiate();
	imp->id = p_id;
	imp->extensions = std::move(p_exts);
	imp->priority = p_priority;
	imp->type = p_type;
	return imp;
}

class ImportTest : public ::testing::Test {
protected:
	ResTestDir dir;
	ResourceUID *uid = nullptr;
	Ref<ResourceFormatImporter> importer;
	Ref<DatLoader> dat;

	void SetUp() override {
		ClassDB::register_class<Resource>();
		ClassDB::register_class<ImportedThing>();
		ClassDB::register_class<ResourceFormatLoader>();
		ClassDB::register_class<DatLoader>();
		ClassDB::register_class<ResourceFormatImporter>();
		uid = memnew(ResourceUID);
		importer.instantiate();
		dat.instantiate();
		ResourceLoader::add_resource_format_loader(importer);
		ResourceLoader::add_resource_format_loader(dat);
	}
	void TearDown() override {
		ResourceLoader::remove_resource_format_loader(importer);
		ResourceLoader::remove_resource_format_loader(dat);
		ResourceLoader::clear_load_tasks();
		importer.unref();
		memdelete(uid);
	}
};

} // namespace

TEST_F(ImportTest, LoadingASourceLoadsItsImportedFile) {
	dir.write_res("icon.png.import", "[remap]\n\nimporter=\"texture\"\ntype=\"ImportedThing\"\nuid=\"uid://ba\"\npath=\"res://.orvex/imported/icon.png-1.dat\"\nmetadata={\n\"vram_texture\": false\n}\n");
	dir.write_res(".orvex/imported/icon.png-1.dat", "x");
	Error err = FAILED;
	Ref<Resource> r = ResourceLoader::load("res://icon.png", "", ResourceFormatLoader::CACHE_MODE_REUSE, &err);
	ASSERT_TRUE(r.is_valid());
	EXPECT_EQ(err, OK);
	EXPECT_EQ(s(r->get_path()), "res://icon.png");
	EXPECT_EQ(s(r->get_name()), "res://.orvex/imported/icon.png-1.dat");

	EXPECT_EQ(s(ResourceLoader::get_resource_type("res://icon.png")), "ImportedThing");
	EXPECT_EQ(importer->get_resource_uid("res://icon.png"), 34);
	EXPECT_EQ(s(ResourceLoader::imported_path("res://icon.png")), "res://.orvex/imported/icon.png-1.dat");
	EXPECT_EQ(s(ResourceLoader::imported_path("res://plain.dat")), "res://plain.dat");
	EXPECT_TRUE(ResourceLoader::exists("res://icon.png"));
	EXPECT_TRUE(importer->is_import_current("res://icon.png"));
	Dictionary meta = importer->get_import_metadata("res://icon.png");
	EXPECT_TRUE(meta.has("vram_texture"));
}

TEST_F(ImportTest, PathKeysTable) {
	// The test platform has the feature "pc" and not "s3tc".
	struct Case {
		const char *remap;
		const char *path;
	};
	const Case cases[] = {
		{ "type=\"ImportedThing\"\npath.s3tc=\"res://A.dat\"\npath.pc=\"res://B.dat\"\n", "res://B.dat" },
		{ "type=\"ImportedThing\"\npath=\"res://A.dat\"\npath.pc=\"res://B.dat\"\n", "res://A.dat" },
		{ "type=\"ImportedThing\"\npath.pc=\"res://B.dat\"\npath=\"res://A.dat\"\n", "res://B.dat" },
		{ "type=\"ImportedThing\"\npath.s3tc=\"res://A.dat\"\n", "" },
	};
	for (const Case &c : cases) {
		dir.write_res("src.png.import", std::string("[remap]\n") + c.remap);
		EXPECT_EQ(s(importer->get_internal_resource_path("res://src.png")), c.path) << c.remap;
	}
	List<String> all;
	dir.write_res("src.png.import", "[remap]\npath.s3tc=\"res://a\"\npath.etc2=\"res://b\"\npath=\"res://c\"\n[deps]\npath=\"res://d\"\n");
	importer->get_internal_resource_path_list("res://src.png", &all);
	ASSERT_EQ(all.size(), 3);
	EXPECT_EQ(s(all.front()->get()), "res://a");
	EXPECT_EQ(s(all.back()->get()), "res://c");
}

TEST_F(ImportTest, IncompleteOrEscapingImportFilesAreCorrupt) {
	struct Case {
		const char *text;
		Error expected;
	};
	const Case cases[] = {
		{ "[remap]\npath=\"res://a.dat\"\n", ERR_FILE_CORRUPT }, // no type, at the end of the file
		{ "[remap]\npath=\"res://a.dat\"\n[params]\n", ERR_FILE_CORRUPT },
		{ "[remap]\ntype=\"ImportedThing\"\n", ERR_FILE_CORRUPT }, // no path, no importer
		{ "[remap]\ntype=\"ImportedThing\"\nimporter=\"unknown\"\n", ERR_FILE_CORRUPT },
		{ "[remap]\ntype=\"ImportedThing\"\npath=\"user://evil.dat\"\n", ERR_FILE_CORRUPT },
		{ "[remap]\ntype=\"ImportedThing\"\npath=\"res://../../etc/x.dat\"\n", ERR_FILE_CORRUPT },
		{ "[remap]\ntype=\"ImportedThing\"\npath=\"res://missing.dat\"\n", ERR_FILE_NOT_FOUND },
	};
	for (const Case &c : cases) {
		dir.write_res("bad.png.import", c.text);
		ErrorCapture errors;
		Error err = OK;
		EXPECT_TRUE(ResourceLoader::load("res://bad.png", "", ResourceFormatLoader::CACHE_MODE_REUSE, &err).is_null()) << c.text;
		EXPECT_EQ(err, c.expected) << c.text;
	}

	// An importer that writes no file may leave the path out.
	Ref<TestImporter> no_output = make_importer("keeper", { "png" });
	no_output->output = "";
	importer->add_importer(no_output);
	dir.write_res("keep.png.import", "[remap]\ntype=\"ImportedThing\"\nimporter=\"keeper\"\n");
	StringName type;
	ResourceUID::ID id = 5;
	String group;
	EXPECT_EQ(importer->get_import_info("res://keep.png", type, id, group), OK);
	EXPECT_EQ(type, StringName("ImportedThing"));
	EXPECT_EQ(id, ResourceUID::INVALID_ID);
}

TEST_F(ImportTest, ParseErrorsNameTheFileAndLine) {
	dir.write_res("p.png.import", "[remap]\n\ntype=\"ImportedThing\"\npath=\"unclosed\n");
	ErrorCapture errors;
	Error err = OK;
	EXPECT_TRUE(ResourceLoader::load("res://p.png", "", ResourceFormatLoader::CACHE_MODE_REUSE, &err).is_null());
	EXPECT_NE(err, OK);
	EXPECT_TRUE(errors.contains("ResourceFormatImporter::load - res://p.png.import:"));
}

TEST_F(ImportTest, ValidFlagAndGroupFile) {
	dir.write_res("g.png.import", "[remap]\ntype=\"ImportedThing\"\npath=\"res://g.dat\"\ngroup_file=\"res://group.txt\"\nvalid=false\n");
	EXPECT_FALSE(importer->is_import_current("res://g.png"));
	EXPECT_EQ(s(importer->get_import_group_path("res://g.png")), "");
	dir.write_res("g.png.import", "[remap]\ntype=\"ImportedThing\"\npath=\"res://g.dat\"\ngroup_file=\"res://group.txt\"\nuid=\"uid://<invalid>\"\n");
	EXPECT_EQ(s(importer->get_import_group_path("res://g.png")), "res://group.txt");
	EXPECT_EQ(importer->get_resource_uid("res://g.png"), ResourceUID::INVALID_ID);
	EXPECT_FALSE(importer->is_import_current("res://none.png"));
}

TEST_F(ImportTest, ImporterTableLookups) {
	ErrorCapture errors;
	importer->add_importer(Ref<ResourceImporter>());
	EXPECT_TRUE(errors.contains("p_importer.is_null()"));
	EXPECT_EQ(importer->get_importer_count(), 0);
	EXPECT_TRUE(importer->find_importer_for_file("res://a.png").is_null());

	Ref<TestImporter> low = make_importer("low", { "png" }, 1.0f, "ImportedThing");
	Ref<TestImporter> high = make_importer("high", { "png", "PNG" }, 2.0f);
	importer->add_importer(low);
	importer->add_importer(high);
	EXPECT_EQ(importer->find_importer_for_file("res://a.png").ptr(), high.ptr());
	EXPECT_EQ(importer->find_importer_for_file("res://apng").ptr(), high.ptr());
	high->priority = 1.0f;
	EXPECT_EQ(importer->find_importer_for_file("res://a.png").ptr(), low.ptr());
	low->priority = 0.0f;
	high->priority = 0.0f;
	EXPECT_TRUE(importer->find_importer_for_file("res://a.png").is_null());

	List<String> exts;
	importer->get_recognized_extensions(&exts);
	EXPECT_EQ(exts.size(), 2); // "png" once, "PNG" once

	List<String> typed;
	importer->get_recognized_extensions_for_type("Resource", &typed);
	EXPECT_EQ(typed.size(), 1); // only the importer with a resource type

	Ref<TestImporter> first = make_importer("first", { "x" });
	importer->add_importer(first, true);
	EXPECT_EQ(importer->find_importer_by_name("first").ptr(), first.ptr());
	EXPECT_TRUE(importer->find_importer_by_name("FIRST").is_null());
}

TEST_F(ImportTest, SettingsHashIgnoresOrderAndBasePathDigestsTheWholePath) {
	Ref<ResourceFormatImporter> a = memnew(ResourceFormatImporter);
	Ref<ResourceFormatImporter> b = memnew(ResourceFormatImporter);
	Ref<TestImporter> x = make_importer("x", {});
	Ref<TestImporter> y = make_importer("y", {});
	x->settings = "one";
	y->settings = "two";
	a->add_importer(x);
	a->add_importer(y);
	b->add_importer(y);
	b->add_importer(x);
	EXPECT_EQ(s(a->compute_import_settings_hash()), s(b->compute_import_settings_hash()));
	EXPECT_EQ(s(a->compute_import_settings_hash()), s(String(":x:one:y:two").md5_text()));

	EXPECT_EQ(s(importer->make_import_base_path("res://sub/dir/icon.png")), "res://.orvex/imported/icon.png-" + s(String("res://sub/dir/icon.png").md5_text()));
}

TEST_F(ImportTest, SetUidRewritesTheImportFile) {
	Ref<ResourceFormatImporterSaver> saver;
	saver.instantiate();
	EXPECT_EQ(saver->set_uid("res://nothing.png", 5), ERR_FILE_NOT_FOUND);
	EXPECT_FALSE(dir.res_exists("nothing.png.import"));
	dir.write_res("s.png.import", "[remap]\ntype=\"ImportedThing\"\npath=\"res://s.dat\"\nuid=\"uid://b\"\n");
	EXPECT_EQ(saver->set_uid("res://s.png", 34), OK);
	EXPECT_EQ(importer->get_resource_uid("res://s.png"), 34);
	EXPECT_EQ(s(importer->get_internal_resource_path("res://s.png")), "res://s.dat");
}
