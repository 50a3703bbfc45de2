// Native extensions entered through an entry function: opening, the
// initialization levels, the manager's registry and main-loop callbacks, and
// the interface functions a library looks up by name.
#include "core/extension/vxextension_function_loader.h"
#include "core/extension/vxextension_interface.h"
#include "core/extension/vxextension_manager.h"
#include "core/io/image.h"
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

// A library writes through image_ptrw into this image only, never into a
// buffer it shares with a copy; image_ptr reads without copying.
TEST_F(VXExtensionLoading, InterfaceImagePixels) {
	typedef uint8_t *(*PtrW)(Object *);
	typedef const uint8_t *(*Ptr)(Object *);
	const PtrW image_ptrw = lookup<PtrW>("image_ptrw");
	const Ptr image_ptr = lookup<Ptr>("image_ptr");

	Vector<uint8_t> pixels;
	pixels.push_back(10);
	pixels.push_back(20);
	Ref<Image> image = Image::create_from_data(2, 1, false, Image::FORMAT_L8, pixels);
	ASSERT_TRUE(image.is_valid());
	const Vector<uint8_t> shared = image->get_data();
	EXPECT_EQ(image_ptr(image.ptr()), shared.ptr());

	uint8_t *w = image_ptrw(image.ptr());
	ASSERT_NE(w, nullptr);
	w[0] = 99;
	EXPECT_EQ(image_ptr(image.ptr())[0], 99);
	EXPECT_EQ(shared[0], 10);

	Ref<Image> empty;
	empty.instantiate();
	EXPECT_EQ(image_ptr(empty.ptr()), nullptr);
	EXPECT_EQ(image_ptrw(empty.ptr()), nullptr);

	ErrorCapture errors;
	Ref<RefCounted> not_an_image;
	not_an_image.instantiate();
	EXPECT_EQ(image_ptr(not_an_image.ptr()), nullptr);
	EXPECT_EQ(image_ptrw(nullptr), nullptr);
	EXPECT_EQ(errors.count_reports(), 2u);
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

#include "core/config/engine.h"
#include "core/math/random_number_generator.h"

namespace {

// A plain class with one bound method, for the object functions.
class ExtensionTarget : public RefCounted {
	VXCLASS(ExtensionTarget, RefCounted);

public:
	int64_t twice(int64_t p_value) const { return p_value * 2; }

protected:
	static void _bind_methods() { ClassDB::bind_method(D_METHOD("twice", "value"), &ExtensionTarget::twice); }
};

TEST_F(VXExtensionLoading, ObjectFunctions) {
	ClassDB::register_class<RefCounted>();
	ClassDB::register_class<ExtensionTarget>();

	typedef Object *(*Construct)(const StringName *);
	typedef MethodBind *(*GetMethodBind)(const StringName *, const StringName *, int64_t);
	typedef void (*BindCall)(const MethodBind *, Object *, const Variant **, int64_t, Variant *, VXExtensionCallErrorRecord *);
	typedef uint64_t (*GetId)(const Object *);
	typedef Object *(*FromId)(uint64_t);
	typedef const void *(*ClassTag)(const StringName *);
	typedef Object *(*CastTo)(Object *, const void *);
	typedef uint8_t (*GetClassName)(const Object *, VXExtensionClassLibraryPtr, void *);
	typedef void (*Destroy)(Object *);
	typedef void (*RefSet)(Ref<RefCounted> *, Object *);

	const StringName class_name = "ExtensionTarget";
	const StringName method = "twice";
	Object *object = lookup<Construct>("classdb_construct_object")(&class_name);
	ASSERT_NE(object, nullptr);
	Ref<RefCounted> holder;
	lookup<RefSet>("ref_set_object")(&holder, object);
	EXPECT_EQ(holder.ptr(), object);
	EXPECT_EQ(holder->get_reference_count(), 1);
	lookup<RefSet>("ref_set_object")(&holder, object);
	EXPECT_EQ(holder->get_reference_count(), 1);

	MethodBind *bind = ClassDB::get_method("ExtensionTarget", "twice");
	ASSERT_NE(bind, nullptr);
	EXPECT_EQ(lookup<GetMethodBind>("classdb_get_method_bind")(&class_name, &method, bind->get_hash()), bind);
	{
		ErrorCapture errors;
		const StringName missing = "missing";
		EXPECT_EQ(lookup<GetMethodBind>("classdb_get_method_bind")(&class_name, &missing, 1), nullptr);
		EXPECT_TRUE(errors.contains("Parameter \"mb\" is null."));
		EXPECT_EQ(lookup<GetMethodBind>("classdb_get_method_bind")(&class_name, &method, 12345), nullptr);
		EXPECT_TRUE(errors.contains("Method 'ExtensionTarget.twice' has changed and no compatibility fallback has been provided."));
	}

	const Variant arg = 21;
	const Variant *args[] = { &arg };
	alignas(Variant) uint8_t storage[sizeof(Variant)];
	VXExtensionCallErrorRecord error = { -1, -1, -1 };
	lookup<BindCall>("object_method_bind_call")(bind, object, args, 1, reinterpret_cast<Variant *>(storage), &error);
	Variant *result = reinterpret_cast<Variant *>(storage);
	EXPECT_EQ(int64_t(*result), 42);
	EXPECT_EQ(error.error, 0);
	result->~Variant();

	const uint64_t id = lookup<GetId>("object_get_instance_id")(object);
	EXPECT_EQ(lookup<FromId>("object_get_instance_from_id")(id), object);

	const StringName base = "RefCounted";
	EXPECT_EQ(lookup<CastTo>("object_cast_to")(object, lookup<ClassTag>("classdb_get_class_tag")(&base)), object);
	EXPECT_EQ(lookup<CastTo>("object_cast_to")(nullptr, lookup<ClassTag>("classdb_get_class_tag")(&base)), nullptr);
	const StringName unknown = "NoSuchClass";
	EXPECT_EQ(lookup<ClassTag>("classdb_get_class_tag")(&unknown), nullptr);

	alignas(StringName) uint8_t name_storage[sizeof(StringName)];
	EXPECT_EQ(lookup<GetClassName>("object_get_class_name")(nullptr, nullptr, name_storage), 0);
	EXPECT_EQ(lookup<GetClassName>("object_get_class_name")(object, nullptr, name_storage), 1);
	StringName *name = reinterpret_cast<StringName *>(name_storage);
	EXPECT_EQ(*name, class_name);
	name->~StringName();

	// Dropping the reference frees the object; its id then resolves to null.
	lookup<RefSet>("ref_set_object")(&holder, nullptr);
	EXPECT_TRUE(holder.is_null());
	EXPECT_EQ(lookup<FromId>("object_get_instance_from_id")(id), nullptr);

	// Null objects are reported, not dereferenced.
	ErrorCapture errors;
	lookup<Destroy>("object_destroy")(nullptr);
	EXPECT_EQ(lookup<GetId>("object_get_instance_id")(nullptr), 0u);
	EXPECT_TRUE(errors.contains("Parameter \"p_object\" is null."));
	const StringName absent = "Absent";
	EXPECT_EQ(lookup<Construct>("classdb_construct_object")(&absent), nullptr);
}

TEST_F(VXExtensionLoading, GlobalSingletonsByName) {
	typedef Object *(*GetSingleton)(const StringName *);
	Engine engine;
	Object registered;
	engine.add_singleton(Engine::Singleton("Registered", &registered));
	const StringName name = "Registered";
	EXPECT_EQ(lookup<GetSingleton>("global_get_singleton")(&name), &registered);
	ErrorCapture errors;
	const StringName missing = "Missing";
	EXPECT_EQ(lookup<GetSingleton>("global_get_singleton")(&missing), nullptr);
	EXPECT_TRUE(errors.contains("Failed to retrieve non-existent singleton 'Missing'."));
}

} // namespace

namespace {

// Raw storage a library hands over for a new value.
template <typename T>
struct Raw {
	alignas(T) uint8_t bytes[sizeof(T)];
	T *ptr() { return reinterpret_cast<T *>(bytes); }
};

TEST_F(VXExtensionLoading, VariantFunctions) {
	typedef void (*NewCopy)(Variant *, const Variant *);
	typedef void (*Destroy)(Variant *);
	typedef void (*Call)(Variant *, const StringName *, const Variant **, int64_t, Variant *, VXExtensionCallErrorRecord *);
	typedef void (*Evaluate)(int32_t, const Variant *, const Variant *, Variant *, uint8_t *);
	typedef void (*GetIndexed)(const Variant *, int64_t, Variant *, uint8_t *, uint8_t *);
	typedef uint8_t (*IterInit)(const Variant *, Variant *, uint8_t *);
	typedef uint8_t (*IterNext)(const Variant *, Variant *, uint8_t *);
	typedef void (*IterGet)(const Variant *, Variant *, Variant *, uint8_t *);
	typedef void (*TypeName)(int32_t, String *);
	typedef void (*Stringify)(const Variant *, String *);

	Array array;
	array.push_back(3);
	array.push_back(4);
	const Variant source = array;
	Raw<Variant> copy;
	lookup<NewCopy>("variant_new_copy")(copy.ptr(), &source);
	EXPECT_EQ(Array(*copy.ptr()).size(), 2);

	// A method of the value's type; an unknown name is an invalid method.
	const StringName size_name = "size";
	Raw<Variant> ret;
	VXExtensionCallErrorRecord error = { -1, -1, -1 };
	lookup<Call>("variant_call")(copy.ptr(), &size_name, nullptr, 0, ret.ptr(), &error);
	EXPECT_EQ(int64_t(*ret.ptr()), 2);
	EXPECT_EQ(error.error, 0);
	lookup<Destroy>("variant_destroy")(ret.ptr());
	const StringName nope = "no_such_method";
	lookup<Call>("variant_call")(copy.ptr(), &nope, nullptr, 0, ret.ptr(), &error);
	EXPECT_EQ(error.error, int32_t(Callable::CallError::CALL_METHOD_NOT_FOUND));
	lookup<Destroy>("variant_destroy")(ret.ptr());

	const Variant a = 40, b = 2;
	uint8_t valid = 0, oob = 0;
	lookup<Evaluate>("variant_evaluate")(int32_t(Variant::OP_ADD), &a, &b, ret.ptr(), &valid);
	EXPECT_TRUE(valid);
	EXPECT_EQ(int64_t(*ret.ptr()), 42);
	lookup<Destroy>("variant_destroy")(ret.ptr());

	lookup<GetIndexed>("variant_get_indexed")(copy.ptr(), 5, ret.ptr(), &valid, &oob);
	EXPECT_FALSE(valid);
	EXPECT_TRUE(oob);
	lookup<Destroy>("variant_destroy")(ret.ptr());

	int64_t sum = 0;
	Raw<Variant> iter;
	if (lookup<IterInit>("variant_iter_init")(copy.ptr(), iter.ptr(), &valid)) {
		do {
			lookup<IterGet>("variant_iter_get")(copy.ptr(), iter.ptr(), ret.ptr(), &valid);
			sum += int64_t(*ret.ptr());
			lookup<Destroy>("variant_destroy")(ret.ptr());
		} while (lookup<IterNext>("variant_iter_next")(copy.ptr(), iter.ptr(), &valid));
	}
	lookup<Destroy>("variant_destroy")(iter.ptr());
	EXPECT_EQ(sum, 7);

	Raw<String> text;
	lookup<Stringify>("variant_stringify")(copy.ptr(), text.ptr());
	EXPECT_EQ(*text.ptr(), "[3, 4]");
	text.ptr()->~String();
	lookup<TypeName>("variant_get_type_name")(int32_t(Variant::PACKED_VECTOR4_ARRAY), text.ptr());
	EXPECT_EQ(*text.ptr(), "PackedVector4Array");
	text.ptr()->~String();
	lookup<Destroy>("variant_destroy")(copy.ptr());
}

} // namespace

namespace {

TEST_F(VXExtensionLoading, StringFunctions) {
	typedef int64_t (*NewUtf8Len2)(String *, const char *, int64_t);
	typedef void (*NewLatin1Len)(String *, const char *, int64_t);
	typedef int64_t (*ToUtf8)(const String *, char *, int64_t);
	typedef char32_t *(*Index)(String *, int64_t);
	typedef const char32_t *(*IndexConst)(const String *, int64_t);
	typedef void (*PlusEqCstr)(String *, const char *);
	typedef void (*NameUtf8)(StringName *, const char *);

	Raw<String> text;
	EXPECT_EQ(lookup<NewUtf8Len2>("string_new_with_utf8_chars_and_len2")(text.ptr(), "h\xC3\xA9llo", 6), int64_t(OK));
	EXPECT_EQ(text.ptr()->length(), 5);
	// The whole length is returned; only what fits is copied, without NUL.
	EXPECT_EQ(lookup<ToUtf8>("string_to_utf8_chars")(text.ptr(), nullptr, 0), 6);
	char buffer[4] = { 'x', 'x', 'x', 'x' };
	EXPECT_EQ(lookup<ToUtf8>("string_to_utf8_chars")(text.ptr(), buffer, 3), 6);
	EXPECT_EQ(std::string(buffer, 4), "h\xC3\xA9x");

	// Writing stops before the terminating NUL; reading may include it.
	EXPECT_NE(lookup<Index>("string_operator_index")(text.ptr(), 4), nullptr);
	EXPECT_EQ(lookup<Index>("string_operator_index")(text.ptr(), 5), nullptr);
	EXPECT_EQ(lookup<Index>("string_operator_index")(text.ptr(), -1), nullptr);
	const char32_t *nul = lookup<IndexConst>("string_operator_index_const")(text.ptr(), 5);
	ASSERT_NE(nul, nullptr);
	EXPECT_EQ(*nul, U'\0');
	*lookup<Index>("string_operator_index")(text.ptr(), 0) = U'H';
	lookup<PlusEqCstr>("string_operator_plus_eq_cstr")(text.ptr(), "!");
	lookup<PlusEqCstr>("string_operator_plus_eq_cstr")(text.ptr(), nullptr);
	String expected;
	expected.append_utf8("H\xC3\xA9llo!");
	EXPECT_EQ(*text.ptr(), expected);
	text.ptr()->~String();

	// Latin-1 stops at the given size or the first NUL.
	lookup<NewLatin1Len>("string_new_with_latin1_chars_and_len")(text.ptr(), "ab\0cd", 5);
	EXPECT_EQ(*text.ptr(), "ab");
	text.ptr()->~String();

	// A length beyond 32 bits is refused, not cut to its low half.
	ErrorCapture errors;
	EXPECT_EQ(lookup<NewUtf8Len2>("string_new_with_utf8_chars_and_len2")(text.ptr(), "abc", (int64_t(1) << 32) + 2), int64_t(ERR_INVALID_PARAMETER));
	EXPECT_TRUE(text.ptr()->is_empty());
	EXPECT_TRUE(errors.contains("Text length does not fit the decoder."));
	text.ptr()->~String();

	Raw<StringName> name;
	lookup<NameUtf8>("string_name_new_with_utf8_chars")(name.ptr(), "node_name");
	EXPECT_EQ(*name.ptr(), StringName("node_name"));
	name.ptr()->~StringName();
}

} // namespace

namespace {

TEST_F(VXExtensionLoading, ContainerAndTableFunctions) {
	typedef int32_t *(*PackedIndex)(Vector<int32_t> *, int64_t);
	typedef const Variant *(*DictIndexConst)(const Dictionary *, const Variant *);
	typedef Variant *(*DictIndex)(Dictionary *, const Variant *);
	typedef Variant::PTROperatorEvaluator (*GetEvaluator)(int32_t, int32_t, int32_t);
	typedef Variant::PTRBuiltInMethod (*GetBuiltin)(int32_t, const StringName *, int64_t);
	typedef Variant::PTRUtilityFunction (*GetUtility)(const StringName *, int64_t);

	// Writing through an element pointer touches only this array's copy.
	Vector<int32_t> shared;
	shared.push_back(1);
	shared.push_back(2);
	Vector<int32_t> copy = shared;
	int32_t *element = lookup<PackedIndex>("packed_int32_array_operator_index")(&copy, 1);
	ASSERT_NE(element, nullptr);
	*element = 20;
	EXPECT_EQ(copy[1], 20);
	EXPECT_EQ(shared[1], 2);
	EXPECT_EQ(lookup<PackedIndex>("packed_int32_array_operator_index")(&copy, 2), nullptr);
	EXPECT_EQ(lookup<PackedIndex>("packed_int32_array_operator_index")(&copy, -1), nullptr);

	Dictionary dict;
	const Variant key = "k";
	*lookup<DictIndex>("dictionary_operator_index")(&dict, &key) = 5;
	EXPECT_EQ(int64_t(dict["k"]), 5);
	{
		ErrorCapture errors;
		const Variant missing = "missing";
		EXPECT_EQ(lookup<DictIndexConst>("dictionary_operator_index_const")(&dict, &missing), nullptr);
		EXPECT_TRUE(errors.contains("Bug: Dictionary::operator[] used when there was no value for the given key \"missing\". Please report."));
	}

	const Variant::PTROperatorEvaluator add = lookup<GetEvaluator>("variant_get_ptr_operator_evaluator")(int32_t(Variant::OP_ADD), int32_t(Variant::INT), int32_t(Variant::INT));
	ASSERT_NE(add, nullptr);
	const int64_t left = 40, right = 2;
	int64_t sum = 0;
	add(&left, &right, &sum);
	EXPECT_EQ(sum, 42);

	ErrorCapture errors;
	const StringName length = "length";
	EXPECT_EQ(lookup<GetBuiltin>("variant_get_ptr_builtin_method")(int32_t(Variant::STRING), &length, 1), nullptr);
	EXPECT_TRUE(errors.contains("Error getting method length, missing or hash mismatch."));
	EXPECT_EQ(lookup<GetBuiltin>("variant_get_ptr_builtin_method")(39, &length, 1), nullptr);

	const StringName absf = "absf";
	EXPECT_NE(lookup<GetUtility>("variant_get_ptr_utility_function")(&absf, int64_t(Variant::get_utility_function_hash(absf))), nullptr);
}

} // namespace

namespace {

TEST_F(VXExtensionLoading, TypeConstructorsAndInternalPointers) {
	typedef void (*FromType)(Variant *, void *);
	typedef void (*ToType)(void *, Variant *);
	typedef void *(*Internal)(Variant *);
	typedef FromType (*GetFrom)(int32_t);
	typedef ToType (*GetTo)(int32_t);
	typedef Internal (*GetInternal)(int32_t);

	int64_t number = 42;
	Raw<Variant> value;
	lookup<GetFrom>("get_variant_from_type_constructor")(int32_t(Variant::INT))(value.ptr(), &number);
	EXPECT_EQ(int64_t(*value.ptr()), 42);
	// The internal pointer is where the value lives: writing through it
	// changes the value.
	*static_cast<int64_t *>(lookup<GetInternal>("variant_get_ptr_internal_getter")(int32_t(Variant::INT))(value.ptr())) = 7;
	EXPECT_EQ(int64_t(*value.ptr()), 7);
	value.ptr()->~Variant();

	uint8_t flag = 1;
	lookup<GetFrom>("get_variant_from_type_constructor")(int32_t(Variant::BOOL))(value.ptr(), &flag);
	EXPECT_TRUE(value.ptr()->get_type() == Variant::BOOL && bool(*value.ptr()));
	value.ptr()->~Variant();

	Variant vector = Vector2(1.5f, -2.0f);
	Raw<Vector2> native;
	lookup<GetTo>("get_variant_to_type_constructor")(int32_t(Variant::VECTOR2))(native.ptr(), &vector);
	EXPECT_EQ(*native.ptr(), Vector2(1.5f, -2.0f));
	Variant text = "abc";
	Raw<String> native_text;
	lookup<GetTo>("get_variant_to_type_constructor")(int32_t(Variant::STRING))(native_text.ptr(), &text);
	EXPECT_EQ(*native_text.ptr(), "abc");
	native_text.ptr()->~String();

	ErrorCapture errors;
	for (int32_t type : { 0, 39, -1 }) {
		EXPECT_EQ(lookup<GetFrom>("get_variant_from_type_constructor")(type), nullptr) << type;
		EXPECT_EQ(lookup<GetTo>("get_variant_to_type_constructor")(type), nullptr) << type;
	}
	EXPECT_TRUE(errors.contains("Getting Variant conversion function with invalid type"));
}

} // namespace

namespace {

TEST_F(VXExtensionLoading, PlaceholderScriptInstances) {
	typedef ScriptInstance *(*CreatePlaceholder)(ScriptLanguage *, Object *, Object *);
	typedef void (*UpdatePlaceholder)(ScriptInstance *, const Array *, const Dictionary *);
	typedef void (*SetInstance)(Object *, ScriptInstance *);
	typedef void *(*GetInstance)(const Object *, ScriptLanguage *);

	// The owner frees its script instance when it is deleted.
	Object *owner = memnew(Object);
	ScriptInstance *placeholder = lookup<CreatePlaceholder>("placeholder_script_instance_create")(nullptr, nullptr, owner);
	ASSERT_NE(placeholder, nullptr);
	EXPECT_TRUE(placeholder->is_placeholder_instance());
	lookup<SetInstance>("object_set_script_instance")(owner, placeholder);
	EXPECT_EQ(owner->get_script_instance(), placeholder);

	Array properties;
	properties.push_back(PropertyInfo(Variant::INT, "speed").to_dictionary());
	Dictionary values;
	values["speed"] = 12;
	lookup<UpdatePlaceholder>("placeholder_script_instance_update")(placeholder, &properties, &values);
	Variant speed;
	EXPECT_TRUE(placeholder->get("speed", speed));
	EXPECT_EQ(int64_t(speed), 12);
	// Not an extension language: no instance data is handed out.
	EXPECT_EQ(lookup<GetInstance>("object_get_script_instance")(owner, nullptr), nullptr);

	ErrorCapture errors;
	lookup<UpdatePlaceholder>("placeholder_script_instance_update")(nullptr, &properties, &values);
	EXPECT_TRUE(errors.contains("Unable to update placeholder, expected a PlaceHolderScriptInstance but received an invalid type."));
	lookup<SetInstance>("object_set_script_instance")(nullptr, placeholder);
	EXPECT_TRUE(errors.contains("Parameter \"p_object\" is null."));
	memdelete(owner);
}

} // namespace

#include "core/extension/vxextension_callable.h"
#include "core/variant/variant_glue.h"

namespace {

int callable_frees = 0;

void sum_call(void *p_data, const Variant **p_args, int64_t p_count, Variant *r_return, VXExtensionCallErrorRecord *r_error) {
	int64_t sum = *static_cast<int64_t *>(p_data);
	for (int64_t i = 0; i < p_count; i++) {
		sum += int64_t(*p_args[i]);
	}
	*r_return = sum;
	r_error->error = 0;
}

void sum_free(void *) {
	callable_frees++;
}

void sum_to_string(void *, uint8_t *r_valid, String *r_out) {
	*r_out = "sum";
	*r_valid = 1;
}

int64_t sum_argument_count(void *, uint8_t *r_valid) {
	*r_valid = 1;
	return 2;
}

TEST_F(VXExtensionLoading, CustomCallables) {
	typedef void (*Create2)(Callable *, const VXExtensionCallableDesc2 *);
	typedef void *(*GetUserdata)(const Callable *, void *);

	callable_frees = 0;
	int64_t base = 100;
	int token = 0;
	const VXExtensionCallableDesc2 desc = { { &base, &token, 0, &sum_call, nullptr, &sum_free, nullptr, nullptr, nullptr, &sum_to_string }, &sum_argument_count };
	{
		Raw<Callable> raw;
		lookup<Create2>("callable_custom_create2")(raw.ptr(), &desc);
		const Callable callable = *raw.ptr();
		raw.ptr()->~Callable();

		EXPECT_TRUE(callable.is_valid());
		EXPECT_EQ(int64_t(callable.call(1, 2)), 103);
		EXPECT_EQ(String(callable), "sum");
		bool valid = false;
		EXPECT_EQ(callable.get_argument_count(&valid), 2);
		EXPECT_TRUE(valid);
		EXPECT_EQ(lookup<GetUserdata>("callable_custom_get_userdata")(&callable, &token), &base);
		int other = 0;
		EXPECT_EQ(lookup<GetUserdata>("callable_custom_get_userdata")(&callable, &other), nullptr);
		EXPECT_EQ(callable_frees, 0);
	}
	// The last Callable released the library's data.
	EXPECT_EQ(callable_frees, 1);

	// Without a call function the call is an invalid method, not a success.
	const VXExtensionCallableDesc2 empty = { { &base, &token, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr }, nullptr };
	Raw<Callable> raw;
	lookup<Create2>("callable_custom_create2")(raw.ptr(), &empty);
	EXPECT_FALSE(raw.ptr()->is_valid());
	EXPECT_EQ(String(*raw.ptr()), "<CallableCustom>");
	Variant result;
	Callable::CallError error;
	raw.ptr()->callp(nullptr, 0, result, error);
	EXPECT_NE(error.error, Callable::CallError::CALL_OK);
	raw.ptr()->get_custom()->call(nullptr, 0, result, error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_METHOD_NOT_FOUND);
	raw.ptr()->~Callable();
}

} // namespace
