// Native extensions entered through an entry function: opening, the
// initialization levels, the manager's registry and main-loop callbacks, and
// the interface functions a library looks up by name.
#include "core/extension/vxextension_function_loader.h"
#include "core/extension/vxextension_interface.h"
#include "core/extension/vxextension_manager.h"
#include "core/object/class_db.h"
#include "core/object/script_instance_extension.h"

#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// What the fake libraries did, in order: "init:<name>:<level>",
// "deinit:<name>:<level>", "startup:<name>", "frame:<name>",
// "shutdown:<name>".
std::vector<std::string> events;

struct FakeLibrary {
	const char *name;
	bool entry_succeeds = true;
	bool with_callbacks = true;
	VXExtensionInterfaceGetProcAddress lookup = nullptr;
};

FakeLibrary library_a = { "a" };
FakeLibrary library_b = { "b" };

void on_init(void *p_userdata, int32_t p_level) {
	events.push_back(std::string("init:") + static_cast<FakeLibrary *>(p_userdata)->name + ":" + std::to_string(p_level));
}
void on_deinit(void *p_userdata, int32_t p_level) {
	events.push_back(std::string("deinit:") + static_cast<FakeLibrary *>(p_userdata)->name + ":" + std::to_string(p_level));
}

template <FakeLibrary *L>
void on_startup() {
	events.push_back(std::string("startup:") + L->name);
}
template <FakeLibrary *L>
void on_frame() {
	events.push_back(std::string("frame:") + L->name);
}
template <FakeLibrary *L>
void on_shutdown() {
	events.push_back(std::string("shutdown:") + L->name);
}

template <FakeLibrary *L>
uint8_t entry(VXExtensionInterfaceGetProcAddress p_lookup, VXExtensionClassLibraryPtr p_library, VXExtensionInitialization *r_init) {
	events.push_back(std::string("entry:") + L->name);
	L->lookup = p_lookup;
	if (!L->entry_succeeds) {
		return 0;
	}
	r_init->minimum_initialization_level = VXExtension::INITIALIZATION_LEVEL_SCENE;
	r_init->userdata = L;
	r_init->initialize = &on_init;
	r_init->deinitialize = &on_deinit;
	if (L->with_callbacks) {
		typedef void (*RegisterCallbacks)(VXExtensionClassLibraryPtr, const VXExtensionMainLoopCallbacks *);
		const RegisterCallbacks register_callbacks = reinterpret_cast<RegisterCallbacks>(p_lookup("register_main_loop_callbacks"));
		const VXExtensionMainLoopCallbacks callbacks = { &on_startup<L>, &on_shutdown<L>, &on_frame<L> };
		register_callbacks(p_library, &callbacks);
	}
	return 1;
}

const VXExtensionInitializationFunction ENTRY_A = &entry<&library_a>;
const VXExtensionInitializationFunction ENTRY_B = &entry<&library_b>;

class VXExtensionLoading : public testing::Test {
protected:
	VXExtensionManager *manager = nullptr;

	void SetUp() override {
		events.clear();
		library_a = { "a" };
		library_b = { "b" };
		VXExtension::initialize_interface();
		manager = memnew(VXExtensionManager);
	}
	void TearDown() override {
		memdelete(manager);
		VXExtension::finalize_interface();
	}

	VXExtensionManager::LoadStatus load(const char *p_path, const VXExtensionInitializationFunction &p_entry) {
		return manager->load_extension_from_function(p_path, &p_entry);
	}
};

TEST_F(VXExtensionLoading, LoadsThroughAnEntryFunction) {
	ASSERT_EQ(load("liborvex://a", ENTRY_A), VXExtensionManager::LOAD_STATUS_OK);
	EXPECT_TRUE(manager->is_extension_loaded("liborvex://a"));
	Ref<VXExtension> a = manager->get_extension("liborvex://a");
	ASSERT_TRUE(a.is_valid());
	EXPECT_TRUE(a->is_library_open());
	EXPECT_EQ(a->get_path(), "liborvex://a");
	EXPECT_EQ(a->get_minimum_library_initialization_level(), VXExtension::INITIALIZATION_LEVEL_SCENE);
	// Loaded before any level: entered, not initialized.
	EXPECT_EQ(events, std::vector<std::string>{ "entry:a" });

	// The same path again: the library is not entered a second time.
	EXPECT_EQ(load("liborvex://a", ENTRY_B), VXExtensionManager::LOAD_STATUS_ALREADY_LOADED);
	EXPECT_EQ(events.size(), 1u);
}

TEST_F(VXExtensionLoading, RefusedLoadsLeaveNoTrace) {
	struct Case {
		const char *path;
		bool with_entry;
		const char *report;
	};
	const Case cases[] = {
		{ "res://a.vxextension", true, "Function based VXExtensions should have a path starting with liborvex://" },
		{ "LIBORVEX://a", true, "Function based VXExtensions should have a path starting with liborvex://" },
		{ "liborvex://a", false, "Initialization function is required for function based VXExtensions." },
	};
	for (const Case &c : cases) {
		ErrorCapture errors;
		const VXExtensionManager::LoadStatus status = c.with_entry ? load(c.path, ENTRY_A) : manager->load_extension_from_function(c.path, VXExtensionConstPtr<VXExtensionInitializationFunction>());
		EXPECT_EQ(status, VXExtensionManager::LOAD_STATUS_FAILED) << c.path;
		EXPECT_TRUE(errors.contains(c.report)) << c.path;
		EXPECT_FALSE(manager->is_extension_loaded(c.path));
	}

	library_a.entry_succeeds = false;
	ErrorCapture errors;
	EXPECT_EQ(load("liborvex://a", ENTRY_A), VXExtensionManager::LOAD_STATUS_FAILED);
	EXPECT_TRUE(errors.contains("VXExtension initialization function for 'liborvex://a' returned an error."));
	EXPECT_TRUE(manager->get_loaded_extensions().is_empty());
}

TEST_F(VXExtensionLoading, LevelsGoUpAndDownInLoadOrder) {
	load("liborvex://a", ENTRY_A);
	load("liborvex://b", ENTRY_B);
	events.clear();
	manager->initialize_extensions(VXExtension::INITIALIZATION_LEVEL_CORE);
	manager->initialize_extensions(VXExtension::INITIALIZATION_LEVEL_SERVERS);
	{
		ErrorCapture errors;
		manager->initialize_extensions(VXExtension::INITIALIZATION_LEVEL_EDITOR);
		EXPECT_TRUE(errors.contains("Condition \"int32_t(p_level) - 1 != level\" is true."));
		manager->deinitialize_extensions(VXExtension::INITIALIZATION_LEVEL_CORE);
		EXPECT_TRUE(errors.contains("Condition \"int32_t(p_level) != level\" is true."));
	}
	EXPECT_EQ(manager->get_current_level(), 1);
	manager->deinitialize_extensions(VXExtension::INITIALIZATION_LEVEL_SERVERS);
	const std::vector<std::string> expected = { "init:a:0", "init:b:0", "init:a:1", "init:b:1", "deinit:a:1", "deinit:b:1" };
	EXPECT_EQ(events, expected);
	EXPECT_EQ(manager->get_current_level(), 0);
}

TEST_F(VXExtensionLoading, LateLoadsCatchUpAndUnloadsComeDown) {
	manager->initialize_extensions(VXExtension::INITIALIZATION_LEVEL_CORE);
	manager->initialize_extensions(VXExtension::INITIALIZATION_LEVEL_SERVERS);
	manager->initialize_extensions(VXExtension::INITIALIZATION_LEVEL_SCENE);
	manager->run_startup_callbacks();
	load("liborvex://a", ENTRY_A);
	load("liborvex://b", ENTRY_B);
	const std::vector<std::string> up = { "entry:a", "init:a:0", "init:a:1", "init:a:2", "startup:a", "entry:b", "init:b:0", "init:b:1", "init:b:2", "startup:b" };
	EXPECT_EQ(events, up);

	events.clear();
	manager->run_frame_callbacks();
	EXPECT_EQ(events, (std::vector<std::string>{ "frame:a", "frame:b" }));

	events.clear();
	EXPECT_EQ(manager->unload_extension("liborvex://a"), VXExtensionManager::LOAD_STATUS_OK);
	EXPECT_EQ(events, (std::vector<std::string>{ "shutdown:a", "deinit:a:2", "deinit:a:1", "deinit:a:0" }));
	EXPECT_EQ(manager->get_current_level(), 2);
	EXPECT_EQ(manager->unload_extension("liborvex://a"), VXExtensionManager::LOAD_STATUS_NOT_LOADED);

	// A path loaded again goes to the end of the load order.
	load("liborvex://a", ENTRY_A);
	const Vector<String> order = manager->get_loaded_extensions();
	ASSERT_EQ(order.size(), 2);
	EXPECT_EQ(order[0], "liborvex://b");
	EXPECT_EQ(order[1], "liborvex://a");

	// After the shutdown callbacks ran, an unload does not run them again.
	manager->run_shutdown_callbacks();
	events.clear();
	manager->unload_extension("liborvex://b");
	EXPECT_EQ(events, (std::vector<std::string>{ "deinit:b:2", "deinit:b:1", "deinit:b:0" }));
}

TEST_F(VXExtensionLoading, ReloadIsRefusedAndUnknownPathsReported) {
	load("liborvex://a", ENTRY_A);
	ErrorCapture errors;
	EXPECT_EQ(manager->reload_extension("liborvex://a"), VXExtensionManager::LOAD_STATUS_FAILED);
	EXPECT_TRUE(errors.contains("VXExtensions can only be reloaded in an editor build."));
	EXPECT_TRUE(manager->is_extension_loaded("liborvex://a"));
	EXPECT_TRUE(manager->get_extension("liborvex://none").is_null());
	EXPECT_FALSE(manager->is_extension_loaded("liborvex://none"));
}

TEST_F(VXExtensionLoading, ScriptsCannotHandOverAnEntryAddress) {
	ErrorCapture errors;
	const Variant status = manager->call("load_extension_from_function", "liborvex://a", int64_t(reinterpret_cast<uintptr_t>(&ENTRY_A)));
	EXPECT_EQ(int64_t(status), int64_t(VXExtensionManager::LOAD_STATUS_FAILED));
	EXPECT_TRUE(events.empty());
}

// --- The extension object alone ----------------------------------------------------

TEST_F(VXExtensionLoading, ExtensionLevelChecks) {
	Ref<VXExtension> extension;
	extension.instantiate();
	{
		ErrorCapture errors;
		EXPECT_EQ(extension->open_library("liborvex://x", Ref<VXExtensionLoader>()), FAILED);
		EXPECT_TRUE(errors.contains("Can't open VXExtension without a loader."));
		EXPECT_EQ(extension->get_minimum_library_initialization_level(), VXExtension::INITIALIZATION_LEVEL_CORE);
		Ref<VXExtensionFunctionLoader> loader;
		loader.instantiate();
		loader->set_initialization_function(ENTRY_A);
		EXPECT_EQ(extension->open_library("res://x", loader), ERR_FILE_NOT_FOUND);
		EXPECT_TRUE(errors.contains("VXExtension dynamic library not found: 'res://x'."));
		EXPECT_EQ(extension->get_loader(), loader);
		EXPECT_FALSE(extension->is_library_open());
	}
	Ref<VXExtensionFunctionLoader> loader;
	loader.instantiate();
	loader->set_initialization_function(ENTRY_A);
	ASSERT_EQ(extension->open_library("liborvex://x", loader), OK);
	events.clear();

	extension->initialize_library(VXExtension::INITIALIZATION_LEVEL_CORE);
	{
		ErrorCapture errors;
		extension->initialize_library(VXExtension::INITIALIZATION_LEVEL_CORE);
		EXPECT_TRUE(errors.contains("Level '0' must be higher than the current level '0'"));
	}
	// Levels may be skipped on the way up.
	extension->initialize_library(VXExtension::INITIALIZATION_LEVEL_SCENE);
	EXPECT_EQ(extension->get_initialized_level(), 2);
	{
		ErrorCapture errors;
		extension->deinitialize_library(VXExtension::INITIALIZATION_LEVEL_EDITOR);
		EXPECT_TRUE(errors.contains("Condition \"p_level > int32_t(level_initialized)\" is true."));
	}
	extension->deinitialize_library(VXExtension::INITIALIZATION_LEVEL_SERVERS);
	EXPECT_EQ(extension->get_initialized_level(), 0);
	EXPECT_EQ(events, (std::vector<std::string>{ "init:a:0", "init:a:2", "deinit:a:1" }));

	extension->close_library();
	EXPECT_FALSE(extension->is_library_open());
	// The entry function went with the close.
	ErrorCapture errors;
	EXPECT_EQ(loader->open_library("liborvex://x"), ERR_DOES_NOT_EXIST);
}

// --- Interface functions ----------------------------------------------------------------

template <typename F>
F lookup(const char *p_name) {
	return reinterpret_cast<F>(vxextension_interface_lookup(p_name));
}

TEST_F(VXExtensionLoading, InterfaceLookupAndVersion) {
	typedef void (*GetVersion)(VXExtensionEngineVersion *);
	typedef void (*GetVersion2)(VXExtensionEngineVersion2 *);
	VXExtensionEngineVersion v1 = {};
	lookup<GetVersion>("get_orvex_version")(&v1);
	EXPECT_EQ(v1.major, 4u);
	EXPECT_EQ(v1.minor, 6u);
	EXPECT_EQ(v1.patch, 1u);
	EXPECT_STREQ(v1.string, "Orvex Engine v4.6.1.stable.official");
	VXExtensionEngineVersion2 v2 = {};
	lookup<GetVersion2>("get_orvex_version2")(&v2);
	EXPECT_EQ(v2.hex, 0x040601u);
	EXPECT_STREQ(v2.status, "stable");
	EXPECT_STREQ(v2.build, "official");
	EXPECT_EQ(v2.timestamp, 0u);

	EXPECT_EQ(vxextension_interface_lookup("get_orvex_version"), vxextension_interface_lookup("get_orvex_version"));
	EXPECT_EQ(vxextension_interface_lookup("script_instance_create3"), reinterpret_cast<VXExtensionInterfaceFunctionPtr>(&script_instance_create3));
	ErrorCapture errors;
	EXPECT_EQ(vxextension_interface_lookup("no_such_function"), nullptr);
	EXPECT_TRUE(errors.contains("Attempt to get non-existent interface function: 'no_such_function'."));
	EXPECT_EQ(vxextension_interface_lookup(""), nullptr);
	VXExtension::register_interface_function("mem_alloc", nullptr);
	EXPECT_TRUE(errors.contains("Attempt to register interface function 'mem_alloc', which appears to be already registered."));
	EXPECT_NE(vxextension_interface_lookup("mem_alloc"), nullptr);
}

TEST_F(VXExtensionLoading, InterfaceMemoryAndReports) {
	typedef void *(*Alloc2)(size_t, uint8_t);
	typedef void (*Free)(void *);
	typedef void *(*Realloc)(void *, size_t);
	void *block = lookup<Alloc2>("mem_alloc2")(64, 1);
	ASSERT_NE(block, nullptr);
	block = lookup<Realloc>("mem_realloc")(block, 128);
	ASSERT_NE(block, nullptr);
	lookup<Free>("mem_free")(block);
	EXPECT_EQ(lookup<Realloc>("mem_realloc")(lookup<Realloc>("mem_realloc")(nullptr, 8), 0), nullptr);

	typedef void (*PrintWithMessage)(const char *, const char *, const char *, const char *, int32_t, uint8_t);
	ErrorCapture errors;
	lookup<PrintWithMessage>("print_warning_with_message")("cond", "library said so", "lib_fn", "lib.c", 7, 7);
	EXPECT_TRUE(errors.contains("WARNING: library said so"));
	EXPECT_TRUE(errors.contains("lib_fn (lib.c:7)"));

	typedef uint64_t (*StructSize)(const StringName *);
	ClassDB::register_native_struct("TestStruct", "int a", 4);
	const StringName name = "TestStruct";
	EXPECT_EQ(lookup<StructSize>("get_native_struct_size")(&name), 4u);
	const StringName missing = "NoStruct";
	EXPECT_EQ(lookup<StructSize>("get_native_struct_size")(&missing), 0u);
}

TEST_F(VXExtensionLoading, LibraryPathOfAFunctionExtensionIsEmpty) {
	load("liborvex://a", ENTRY_A);
	typedef void (*GetLibraryPath)(VXExtensionClassLibraryPtr, void *);
	alignas(String) uint8_t storage[sizeof(String)];
	lookup<GetLibraryPath>("get_library_path")(manager->get_extension("liborvex://a").ptr(), storage);
	String *path = reinterpret_cast<String *>(storage);
	EXPECT_TRUE(path->is_empty());
	path->~String();
}

} // namespace

#include "core/extension/vxextension_special_compat_hashes.h"

namespace {

TEST_F(VXExtensionLoading, LegacyHashesMapToTheirCurrentBinds) {
	struct Case {
		const char *class_name;
		const char *method;
		uint32_t legacy;
		uint32_t current;
	};
	const Case cases[] = {
		{ "AESContext", "start", 3167574919u, 3122411423u },
		{ "AnimationPlayer", "play", 2221377757u, 3118260607u },
		{ "Font", "find_variation", 1149405976u, 1851767612u },
		{ "DisplayServer", "window_set_size", 3614040015u, 2019273902u },
		{ "ZIPReader", "file_exists", 1676256u, 35364943u },
	};
	for (const Case &c : cases) {
		uint32_t current = 0;
		EXPECT_TRUE(VXExtensionSpecialCompatHashes::get_current_hash(c.class_name, c.method, c.legacy, &current)) << c.method;
		EXPECT_EQ(current, c.current) << c.method;
	}
	// The method is part of the key; an unknown hash leaves the result alone.
	uint32_t current = 7;
	EXPECT_FALSE(VXExtensionSpecialCompatHashes::get_current_hash("AESContext", "finish", 3167574919u, &current));
	EXPECT_FALSE(VXExtensionSpecialCompatHashes::get_current_hash("AESContext", "start", 1u, &current));
	EXPECT_EQ(current, 7u);

	Array hashes;
	EXPECT_TRUE(VXExtensionSpecialCompatHashes::get_legacy_hashes("AnimationPlayer", "play", hashes, false));
	ASSERT_EQ(hashes.size(), 2);
	EXPECT_EQ(int64_t(hashes[0]), 3697947785ll);
	// Checked against the class database: this engine has no such bind.
	ErrorCapture errors;
	Array checked;
	EXPECT_FALSE(VXExtensionSpecialCompatHashes::get_legacy_hashes("AESContext", "start", checked, true));
	EXPECT_TRUE(errors.contains("Compatibility hash 3167574919 for AESContext::start() mapped to non-existent hash 3122411423 in vxextension_special_compat_hashes."));

	// The manager clears the table when it goes.
	memdelete(manager);
	manager = memnew(VXExtensionManager);
	EXPECT_TRUE(VXExtensionSpecialCompatHashes::get_current_hash("ZIPReader", "file_exists", 1676256u, &current));
}

} // namespace
