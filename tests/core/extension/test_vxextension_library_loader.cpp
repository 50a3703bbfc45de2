// Extensions described by ".vxextension" files: version checks, choosing the
// library by feature tags, dependencies and icons, opening a real shared
// library, the project's extension list and the resource loader.
#include "core/config/engine.h"
#include "core/config/project_settings.h"
#include "core/extension/vxextension_interface.h"
#include "core/extension/vxextension_library_loader.h"
#include "core/extension/vxextension_manager.h"
#include "core/io/config_file.h"
#include "core/object/class_db.h"
#include "tests/support/io_test_dir.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

std::string str(const String &p_text) {
	return p_text.utf8().get_data();
}

const char *const LIBRARY = ORVEX_TEST_EXTENSION_LIBRARY;

// A project folder with a settings store, the interface table and a manager.
class VXExtensionFiles : public testing::Test {
protected:
	IoTestDir dir;
	Engine engine;
	ProjectSettings *settings = nullptr;
	VXExtensionManager *manager = nullptr;

	void SetUp() override {
		settings = memnew(ProjectSettings);
		dir.write("project.orvex", std::string("config_version=5\n"));
		ASSERT_EQ(settings->setup(dir.path(""), String()), OK);
		VXExtension::initialize_interface();
		manager = memnew(VXExtensionManager);
	}
	void TearDown() override {
		memdelete(manager);
		VXExtension::finalize_interface();
		memdelete(settings);
	}

	void write_config(const std::string &p_rel, const std::string &p_configuration, const std::string &p_rest) {
		dir.write(p_rel, "[configuration]\n" + p_configuration + "\n" + p_rest);
	}
	std::string library_section() const { return std::string("[libraries]\nwindows.x86_64=\"") + LIBRARY + "\"\n"; }

	Error parse(VXExtensionLibraryLoader &r_loader, const std::string &p_configuration, const std::string &p_rest) {
		write_config("demo.vxextension", p_configuration, p_rest);
		return r_loader.parse_vxextension_file("res://demo.vxextension");
	}
};

TEST_F(VXExtensionFiles, OpensAndStepsARealLibrary) {
	write_config("addons/demo/demo.vxextension", "entry_symbol=\"test_extension_entry\"\ncompatibility_minimum=\"4.1\"", library_section() + "[icons]\nDemoNode=\"icons/node.svg\"\n");
	ASSERT_EQ(manager->load_extension("res://addons/demo/demo.vxextension"), VXExtensionManager::LOAD_STATUS_OK);
	Ref<VXExtension> extension = manager->get_extension("res://addons/demo/demo.vxextension");
	ASSERT_TRUE(extension.is_valid());
	EXPECT_TRUE(extension->is_library_open());
	EXPECT_EQ(str(manager->get_class_icon("DemoNode")), "res://addons/demo/icons/node.svg");

	typedef void (*GetLibraryPath)(VXExtensionClassLibraryPtr, void *);
	alignas(String) uint8_t storage[sizeof(String)];
	reinterpret_cast<GetLibraryPath>(vxextension_interface_lookup("get_library_path"))(extension.ptr(), storage);
	String *path = reinterpret_cast<String *>(storage);
	EXPECT_EQ(str(*path), LIBRARY);
	path->~String();

	{
		ErrorCapture errors;
		manager->initialize_extensions(VXExtension::INITIALIZATION_LEVEL_CORE);
		EXPECT_TRUE(errors.contains("test extension initialized at level 0"));
	}
	ErrorCapture errors;
	EXPECT_EQ(manager->unload_extension("res://addons/demo/demo.vxextension"), VXExtensionManager::LOAD_STATUS_OK);
	EXPECT_TRUE(errors.contains("test extension deinitialized at level 0"));
	EXPECT_TRUE(manager->get_class_icon("DemoNode").is_empty());
}

TEST_F(VXExtensionFiles, LibraryClassIsUsableFromTheEngine) {
	static bool parent_registered = false;
	if (!parent_registered) {
		ClassDB::register_class<RefCounted>();
		parent_registered = true;
	}
	write_config("counter.vxextension", "entry_symbol=\"test_extension_class_entry\"\ncompatibility_minimum=\"4.1\"", library_section());
	ASSERT_EQ(manager->load_extension("res://counter.vxextension"), VXExtensionManager::LOAD_STATUS_OK);
	manager->initialize_extensions(VXExtension::INITIALIZATION_LEVEL_CORE);
	ASSERT_TRUE(ClassDB::class_exists("NativeCounter"));
	EXPECT_EQ(ClassDB::get_parent_class("NativeCounter"), StringName("RefCounted"));
	EXPECT_EQ(ClassDB::get_integer_constant("NativeCounter", "STEP"), 5);
	EXPECT_TRUE(ClassDB::has_signal("NativeCounter", "overflowed"));
	{
		Ref<RefCounted> counter = Object::cast_to<RefCounted>(ClassDB::instantiate("NativeCounter"));
		ASSERT_TRUE(counter.is_valid());
		EXPECT_EQ(counter->get_class(), "NativeCounter");
		// The missing "times" comes from the library's default.
		EXPECT_EQ(int64_t(counter->call("add", 3)), 3);
		EXPECT_EQ(int64_t(counter->call("add", 2, 4)), 11);
		counter->set("count", 7);
		EXPECT_EQ(int64_t(counter->get("count")), 7);

		MethodBind *add = ClassDB::get_method("NativeCounter", "add");
		ASSERT_NE(add, nullptr);
		EXPECT_EQ(add->get_argument_info(1).name, "times");
		const Variant amount = 1, times = 3;
		const Variant *args[2] = { &amount, &times };
		Variant ret;
		add->validated_call(counter.ptr(), args, &ret);
		EXPECT_EQ(int64_t(ret), 10);
		Callable::CallError ce;
		counter->callp("add", args, 0, ce);
		EXPECT_EQ(ce.error, Callable::CallError::CALL_TOO_FEW_ARGUMENTS);
		EXPECT_EQ(int64_t(counter->get("count")), 10);
	}
	manager->deinitialize_extensions(VXExtension::INITIALIZATION_LEVEL_CORE);
	EXPECT_FALSE(ClassDB::class_exists("NativeCounter"));
	EXPECT_EQ(manager->unload_extension("res://counter.vxextension"), VXExtensionManager::LOAD_STATUS_OK);
}

TEST_F(VXExtensionFiles, EntryFailuresCloseTheLibrary) {
	struct Case {
		const char *symbol;
		const char *report;
	};
	const Case cases[] = {
		{ "test_extension_failing_entry", "VXExtension initialization function 'test_extension_failing_entry' returned an error." },
		{ "no_such_entry", "VXExtension entry point 'no_such_entry' not found in library" },
	};
	for (const Case &c : cases) {
		write_config("demo.vxextension", std::string("entry_symbol=\"") + c.symbol + "\"\ncompatibility_minimum=\"4.1\"", library_section());
		ErrorCapture errors;
		EXPECT_EQ(manager->load_extension("res://demo.vxextension"), VXExtensionManager::LOAD_STATUS_FAILED) << c.symbol;
		EXPECT_TRUE(errors.contains(c.report)) << c.symbol;
		EXPECT_FALSE(manager->is_extension_loaded("res://demo.vxextension"));
	}
}

TEST_F(VXExtensionFiles, VersionChecks) {
	struct Case {
		const char *minimum;
		const char *maximum;
		const char *report; // null: accepted
	};
	const Case cases[] = {
		{ "4.1", nullptr, nullptr },
		{ "4.6.1", nullptr, nullptr },
		{ "4.1.-3", nullptr, nullptr },
		{ "4.2.0.9", nullptr, nullptr },
		{ "4", nullptr, "VXExtension's compatibility_minimum (4.0.0) must be at least 4.1.0" },
		{ "3.9", nullptr, "VXExtension's compatibility_minimum (3.9.0) must be at least 4.1.0" },
		{ "4.6.2", nullptr, "VXExtension only compatible with Orvex version 4.6.2 or later: res://demo.vxextension, but your Orvex version is 4.6.1" },
		{ "5.0", nullptr, "VXExtension only compatible with Orvex version 5.0.0 or later" },
		{ "4.1", "4.6", nullptr },
		{ "4.1", "4.10", nullptr },
		{ "4.1", "5", nullptr },
		{ "4.1", "4.6.0", "VXExtension only compatible with Orvex version 4.6.0 or earlier: res://demo.vxextension, but your Orvex version is 4.6.1" },
		{ "4.1", "3", "VXExtension only compatible with Orvex version 3 or earlier" },
	};
	for (const Case &c : cases) {
		std::string configuration = "entry_symbol=\"e\"\ncompatibility_minimum=\"" + std::string(c.minimum) + "\"";
		if (c.maximum) {
			configuration += "\ncompatibility_maximum=\"" + std::string(c.maximum) + "\"";
		}
		VXExtensionLibraryLoader loader;
		ErrorCapture errors;
		const Error err = parse(loader, configuration, "[libraries]\nwindows=\"lib.so\"\n");
		if (c.report) {
			EXPECT_EQ(err, ERR_INVALID_DATA) << c.minimum;
			EXPECT_TRUE(errors.contains(c.report)) << c.minimum << " " << (c.maximum ? c.maximum : "");
		} else {
			EXPECT_EQ(err, OK) << c.minimum << " " << (c.maximum ? c.maximum : "");
		}
	}

	VXExtensionLibraryLoader loader;
	ErrorCapture errors;
	EXPECT_EQ(parse(loader, "compatibility_minimum=\"4.1\"", ""), ERR_INVALID_DATA);
	EXPECT_TRUE(errors.contains("VXExtension configuration file must contain a \"configuration/entry_symbol\" key: 'res://demo.vxextension'."));
	EXPECT_EQ(parse(loader, "entry_symbol=\"e\"", ""), ERR_INVALID_DATA);
	EXPECT_TRUE(errors.contains("must contain a \"configuration/compatibility_minimum\" key"));
}

TEST_F(VXExtensionFiles, ChoosesTheMostSpecificLibrary) {
	struct Case {
		const char *libraries;
		const char *expected;
	};
	const Case cases[] = {
		{ "windows.x86_64=\"a.so\"\nwindows.template_debug.x86_64=\"b.so\"\n", "res://b.so" },
		{ "windows.x86_64=\"a.so\"\nx86_64.windows=\"b.so\"\n", "res://a.so" },
		{ "linux.x86_64=\"a.so\"\nwindows=\"/abs/b.so\"\n", "/abs/b.so" },
		{ "windows=\"res://lib/c.so\"\n", "res://lib/c.so" },
		{ "windows..x86_64=\"d.so\"\nwindows=\"e.so\"\n", "res://e.so" },
	};
	for (const Case &c : cases) {
		VXExtensionLibraryLoader loader;
		ASSERT_EQ(parse(loader, "entry_symbol=\"e\"\ncompatibility_minimum=\"4.1\"", std::string("[libraries]\n") + c.libraries), OK) << c.libraries;
		EXPECT_EQ(str(loader.get_library_path()), c.expected) << c.libraries;
	}

	// A matching key with an empty value, and no automatic search.
	VXExtensionLibraryLoader loader;
	ErrorCapture errors;
	EXPECT_EQ(parse(loader, "entry_symbol=\"e\"\ncompatibility_minimum=\"4.1\"", "[libraries]\nwindows=\"\"\n"), ERR_FILE_NOT_FOUND);
	EXPECT_TRUE(errors.contains("No VXExtension library found for current OS and architecture (windows.x86_64) in configuration file: res://demo.vxextension"));
}

TEST_F(VXExtensionFiles, AutomaticSearchPicksTheMostTags) {
	std::filesystem::create_directories(dir.root / "bin" / "libdemo.windows.x86_64.dir.so");
	for (const char *name : { "libdemo.windows.x86_64.so", "libdemo.windows.template_debug.x86_64.so", "libdemo.so", "libdemo.linux.x86_64.so", "other.windows.pc.x86_64.so" }) {
		dir.write(std::string("bin/") + name, std::string("x"));
	}
	VXExtensionLibraryLoader loader;
	ASSERT_EQ(parse(loader, "entry_symbol=\"e\"\ncompatibility_minimum=\"4.1\"\nautodetect_library_prefix=\"bin/libdemo\"", ""), OK);
	EXPECT_EQ(str(loader.get_library_path()), "res://bin/libdemo.windows.template_debug.x86_64.so");

	ErrorCapture errors;
	EXPECT_EQ(parse(loader, "entry_symbol=\"e\"\ncompatibility_minimum=\"4.1\"\nautodetect_library_prefix=\"missing/libdemo\"", ""), ERR_FILE_NOT_FOUND);
	const std::vector<std::string> lines = errors.lines();
	size_t folder = lines.size(), none = lines.size();
	for (size_t i = 0; i < lines.size(); i++) {
		if (lines[i].find("Could not find folder for automatic detection of libraries files. autodetect_library_prefix=\"missing/libdemo\"") != std::string::npos && folder == lines.size()) {
			folder = i;
		}
		if (lines[i].find("No VXExtension library found") != std::string::npos && none == lines.size()) {
			none = i;
		}
	}
	EXPECT_LT(folder, none);
	EXPECT_LT(none, lines.size());
}

TEST_F(VXExtensionFiles, DependenciesAndIconsFromTheFirstMatchingKey) {
	VXExtensionLibraryLoader loader;
	ASSERT_EQ(parse(loader, "entry_symbol=\"e\"\ncompatibility_minimum=\"4.1\"",
					  "[libraries]\nwindows=\"a.so\"\n"
					  "[dependencies]\nlinux={\"l.so\": \"\"}\nwindows={\"deps/x.so\": \"sub\", \"/abs/y.so\": \"\"}\nwindows.x86_64={\"z.so\": \"\"}\n"
					  "[icons]\nNode=\"icons/node.svg\"\n"),
			OK);
	const Vector<VXExtensionLibraryLoader::LibraryDependency> &deps = loader.get_dependencies();
	ASSERT_EQ(deps.size(), 2);
	EXPECT_EQ(str(deps[0].path), "res://deps/x.so");
	EXPECT_EQ(str(deps[0].target), "sub");
	EXPECT_EQ(str(deps[1].path), "/abs/y.so");
	EXPECT_EQ(str(*loader.get_icon_paths().getptr("Node")), "res://icons/node.svg");
}

TEST_F(VXExtensionFiles, ExtensionListAndLibraryExistence) {
	write_config("demo.vxextension", "entry_symbol=\"test_extension_entry\"\ncompatibility_minimum=\"4.1\"", library_section());
	std::filesystem::create_directories(dir.root / ".orvex");
	dir.write(".orvex/extension_list.cfg", std::string("\n  res://demo.vxextension\r\n\t\nres://missing.vxextension\nres://demo.vxextension\n"));
	{
		ErrorCapture errors;
		manager->load_extensions();
		EXPECT_TRUE(errors.contains("Error loading extension: 'res://missing.vxextension'."));
	}
	const Vector<String> loaded = manager->get_loaded_extensions();
	ASSERT_EQ(loaded.size(), 1);
	EXPECT_EQ(str(loaded[0]), "res://demo.vxextension");

	// The list follows a wanted set; a loaded extension left out stays while
	// its file exists, and goes once it is deleted.
	HashSet<String> wanted;
	EXPECT_FALSE(manager->apply_extension_set(wanted));
	EXPECT_FALSE(std::filesystem::exists(dir.root / ".orvex" / "extension_list.cfg"));
	EXPECT_TRUE(manager->is_extension_loaded("res://demo.vxextension"));
	std::filesystem::remove(dir.root / "demo.vxextension");
	EXPECT_FALSE(manager->get_extension("res://demo.vxextension")->get_loader()->library_exists());
	manager->apply_extension_set(wanted);
	EXPECT_FALSE(manager->is_extension_loaded("res://demo.vxextension"));

	write_config("demo.vxextension", "entry_symbol=\"test_extension_entry\"\ncompatibility_minimum=\"4.1\"", library_section());
	wanted.insert("res://demo.vxextension");
	manager->apply_extension_set(wanted);
	EXPECT_TRUE(manager->is_extension_loaded("res://demo.vxextension"));
	const std::vector<uint8_t> list = dir.read(".orvex/extension_list.cfg");
	EXPECT_EQ(std::string(list.begin(), list.end()), "res://demo.vxextension\n");
}

TEST_F(VXExtensionFiles, ResourceLoaderKnowsExtensionFiles) {
	Ref<VXExtensionResourceLoader> loader;
	loader.instantiate();
	EXPECT_EQ(str(loader->get_resource_type("res://a/DEMO.VXEXTENSION")), "VXExtension");
	EXPECT_EQ(str(loader->get_resource_type("res://a/demo.vxextension.bak")), "");
	EXPECT_TRUE(loader->handles_type("VXExtension"));
	EXPECT_FALSE(loader->handles_type("Resource"));

	write_config("demo.vxextension", "entry_symbol=\"test_extension_entry\"\ncompatibility_minimum=\"4.1\"", library_section());
	Error err = OK;
	const Ref<Resource> first = loader->load("res://demo.vxextension", "", &err);
	EXPECT_EQ(err, OK);
	ASSERT_TRUE(first.is_valid());
	EXPECT_EQ(loader->load("res://demo.vxextension"), first);

	ErrorCapture errors;
	EXPECT_TRUE(loader->load("res://absent.vxextension", "", &err).is_null());
	EXPECT_EQ(err, FAILED);
}

} // namespace
