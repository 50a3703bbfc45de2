#include "core/object/class_db.h"
#include "core/object/ref_counted.h"
#include "tests/core/object/object_test_access.h"
#include "tests/core/object/script_test_fakes.h"
#include "tests/support/test_engine.h"
#include "tests/support/test_os.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

// A small hierarchy: Animal (abstract) <- Dog <- Puppy, Animal <- Cat; and a
// reference-counted Rock with a resource file extension, Pebble below it.
class Animal : public Object {
	VXCLASS(Animal, Object);

protected:
	static void _bind_methods() { bind_log().push_back("Animal"); }
	bool _property_can_revert(const StringName &p_name) const {
		return p_name == StringName("legs");
	}

public:
	static std::vector<std::string> &bind_log() {
		static std::vector<std::string> log;
		return log;
	}
};

class Dog : public Animal {
	VXCLASS(Dog, Animal);

protected:
	static void _bind_methods() { bind_log().push_back("Dog"); }
};

class Puppy : public Dog {
	VXCLASS(Puppy, Dog);

protected:
	bool _property_can_revert(const StringName &p_name) const {
		asked_puppy = true;
		return p_name == StringName("tail");
	}

public:
	mutable bool asked_puppy = false;
};

class Cat : public Animal {
	VXCLASS(Cat, Animal);
};

class Rock : public RefCounted {
	VXCLASS(Rock, RefCounted);

public:
	static void register_resource_extension() { ClassDB::add_resource_base_extension("rock", get_class_static()); }
};

class Pebble : public Rock {
	VXCLASS(Pebble, Rock);
};

class CustomMade : public Object {
	VXCLASS(CustomMade, Object);

public:
	static Object *create(bool) { return nullptr; }
};

std::vector<std::string> to_strings(const LocalVector<StringName> &p_names, uint32_t p_from = 0) {
	std::vector<std::string> out;
	for (uint32_t i = p_from; i < p_names.size(); i++) {
		out.push_back(String(p_names[i]).utf8().get_data());
	}
	return out;
}

class ClassDBTest : public ::testing::Test {
protected:
	static void SetUpTestSuite() {
		// Child before parent: the parent's record is made on the way.
		ClassDB::register_class<Puppy>();
		ClassDB::register_abstract_class<Animal>();
		ClassDB::register_class<Dog>();
		ClassDB::register_class<Cat>(true);
		ClassDB::register_class<RefCounted>();
		ClassDB::register_class<Rock>();
		ClassDB::register_class<Pebble>();
		ClassDB::register_custom_instance_class<CustomMade>();
	}
};

} // namespace

TEST_F(ClassDBTest, RegistrationBindsAncestorsFirstAndOnce) {
	const std::vector<std::string> expected = { "Animal", "Dog" };
	EXPECT_EQ(Animal::bind_log(), expected);
	ClassDB::register_class<Dog>();
	EXPECT_EQ(Animal::bind_log(), expected);
}

TEST_F(ClassDBTest, EntryPointsSetFlags) {
	EXPECT_TRUE(ClassDB::class_exists("Animal"));
	EXPECT_TRUE(ClassDB::is_class_exposed("Animal"));
	EXPECT_TRUE(ClassDB::is_class_exposed("Puppy"));
	EXPECT_TRUE(ClassDB::is_class_exposed("CustomMade"));
	EXPECT_FALSE(ClassDB::is_class_reloadable("Dog"));
	EXPECT_FALSE(ClassDB::is_class_runtime("Dog"));
	EXPECT_EQ(ClassDB::get_api_type("Dog"), ClassDB::API_CORE);
	EXPECT_TRUE(ClassDB::is_class_enabled("Cat"));
}

TEST(ClassDBDefaultArray, IdentityNotContentsMarksAnOmittedArgument) {
	// A method's array default is the shared record itself: a copy of it is
	// "no argument", any other array is one, even an equal (empty) one.
	const Array omitted = ClassDB::default_array_argument;
	EXPECT_TRUE(ClassDB::is_default_array_argument(omitted));
	EXPECT_TRUE(ClassDB::is_default_array_argument(Variant(omitted)));
	EXPECT_FALSE(ClassDB::is_default_array_argument(Array()));
	EXPECT_FALSE(ClassDB::is_default_array_argument(omitted.duplicate()));
	EXPECT_TRUE(ClassDB::default_array_argument.is_empty());
}

TEST_F(ClassDBTest, ResourceExtensionRecordedOnceForTheDefiningClass) {
	EXPECT_TRUE(ClassDB::is_resource_extension("rock"));
	List<String> extensions;
	ClassDB::get_resource_extensions_for_class("Pebble", &extensions);
	ASSERT_EQ(extensions.size(), 1);
	EXPECT_EQ(extensions.front()->get(), "rock");
	// A base class lists the extensions of its descendants too.
	List<String> from_base;
	ClassDB::get_resource_extensions_for_class("RefCounted", &from_base);
	EXPECT_EQ(from_base.size(), 1);
	List<String> unrelated;
	ClassDB::get_resource_extensions_for_class("Dog", &unrelated);
	EXPECT_EQ(unrelated.size(), 0);
	// First registration wins.
	ClassDB::add_resource_base_extension("rock", "Dog");
	List<String> again;
	ClassDB::get_resource_extensions_for_class("Rock", &again);
	EXPECT_EQ(again.size(), 1);
}

TEST_F(ClassDBTest, HierarchyQueries) {
	EXPECT_TRUE(ClassDB::is_parent_class("Puppy", "Puppy"));
	EXPECT_TRUE(ClassDB::is_parent_class("Puppy", "Animal"));
	EXPECT_TRUE(ClassDB::is_parent_class("Puppy", "Object"));
	EXPECT_FALSE(ClassDB::is_parent_class("Cat", "Dog"));
	{
		ErrorCapture errors;
		EXPECT_FALSE(ClassDB::is_parent_class("NoSuchClass", "Object"));
		EXPECT_FALSE(ClassDB::class_exists("NoSuchClass"));
		EXPECT_EQ(ClassDB::get_parent_class_quiet("NoSuchClass"), StringName());
		EXPECT_EQ(errors.count_reports(), 0u);
	}

	Vector<StringName> chain;
	chain.push_back("x");
	EXPECT_TRUE(ClassDB::get_inheritance_chain("Puppy", chain));
	ASSERT_EQ(chain.size(), 5);
	EXPECT_EQ(chain[1], StringName("Puppy"));
	EXPECT_EQ(chain[2], StringName("Dog"));
	EXPECT_EQ(chain[3], StringName("Animal"));
	EXPECT_EQ(chain[4], StringName("Object"));
	EXPECT_FALSE(ClassDB::get_inheritance_chain("NoSuchClass", chain));
	EXPECT_EQ(chain.size(), 5);

	LocalVector<StringName> inheriters;
	ClassDB::get_inheriters_from_class("Animal", inheriters);
	std::vector<std::string> names = to_strings(inheriters);
	std::sort(names.begin(), names.end());
	EXPECT_EQ(names, (std::vector<std::string>{ "Cat", "Dog", "Puppy" }));

	List<StringName> direct;
	ClassDB::get_direct_inheriters_from_class("Animal", &direct);
	EXPECT_EQ(direct.size(), 2);
	EXPECT_FALSE(direct.find("Puppy"));
}

TEST_F(ClassDBTest, ClassListAppendsASortedRun) {
	LocalVector<StringName> list;
	list.push_back("zzz");
	ClassDB::get_class_list(list);
	ASSERT_GT(list.size(), 1u);
	EXPECT_EQ(list[0], StringName("zzz"));
	const std::vector<std::string> run = to_strings(list, 1);
	EXPECT_TRUE(std::is_sorted(run.begin(), run.end()));
	EXPECT_NE(std::find(run.begin(), run.end(), "Pebble"), run.end());
}

TEST_F(ClassDBTest, UnregisteredClassQueriesReport) {
	struct Case {
		const char *what;
		std::function<void()> call;
		const char *error;
	};
	const std::vector<Case> cases = {
		{ "parent", [] { EXPECT_EQ(ClassDB::get_parent_class("Nope"), StringName()); }, "Cannot get class 'Nope'." },
		{ "api", [] { EXPECT_EQ(ClassDB::get_api_type("Nope"), ClassDB::API_NONE); }, "Cannot get class 'Nope'." },
		{ "exposed", [] { EXPECT_FALSE(ClassDB::is_class_exposed("Nope")); }, "Cannot get class 'Nope'." },
		{ "enabled", [] { EXPECT_FALSE(ClassDB::is_class_enabled("Nope")); }, "Cannot get class 'Nope'." },
		{ "vxtype", [] { EXPECT_EQ(ClassDB::get_vxtype("Nope"), nullptr); }, "Parameter \"type\" is null." },
		{ "struct size", [] { EXPECT_EQ(ClassDB::get_native_struct_size("Nope"), 0u); }, "Condition \"!native_structs.has(p_name)\" is true. Returning: 0" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		ErrorCapture errors;
		c.call();
		EXPECT_TRUE(errors.contains(c.error));
	}
}

TEST_F(ClassDBTest, CompatibilityNames) {
	ClassDB::add_compatibility_class("OldDog", "Dog");
	ClassDB::add_compatibility_class("Cat", "Dog");
	EXPECT_EQ(ClassDB::get_compatibility_class("OldDog"), StringName("Dog"));
	EXPECT_EQ(ClassDB::get_compatibility_remapped_class("OldDog"), StringName("Dog"));
	// A registered name stays itself.
	EXPECT_EQ(ClassDB::get_compatibility_remapped_class("Cat"), StringName("Cat"));
	EXPECT_EQ(ClassDB::get_compatibility_remapped_class("Unknown"), StringName("Unknown"));
	EXPECT_TRUE(ClassDB::is_class_enabled("OldDog"));
}

TEST_F(ClassDBTest, NativeStructsKeepTheLatestRegistration) {
	ClassDB::register_native_struct("Pair", "int a; int b", 8);
	ClassDB::register_native_struct("Pair", "int64_t a; int64_t b", 16);
	EXPECT_EQ(ClassDB::get_native_struct_size("Pair"), 16u);
	EXPECT_EQ(ClassDB::get_native_struct_code("Pair"), "int64_t a; int64_t b");
}

TEST_F(ClassDBTest, AddClassRefusesDuplicatesAndKeepsOrphans) {
	{
		ErrorCapture errors;
		ClassDB::_add_class(Dog::get_vxtype_static(), &Animal::get_vxtype_static());
		EXPECT_TRUE(errors.contains("Class 'Dog' already exists."));
		EXPECT_EQ(ClassDB::get_parent_class("Dog"), StringName("Animal"));
	}
	// A parent without a record: the class registers without a parent link.
	VXType missing_parent(nullptr, "MissingParent");
	VXType orphan(&missing_parent, "Orphan");
	ClassDB::set_current_api(ClassDB::API_EDITOR);
	{
		ErrorCapture errors;
		ClassDB::_add_class(orphan, &missing_parent);
		EXPECT_TRUE(errors.contains("Condition \"!classes.has(ti.inherits)\" is true."));
	}
	ClassDB::set_current_api(ClassDB::API_CORE);
	EXPECT_TRUE(ClassDB::class_exists("Orphan"));
	EXPECT_EQ(ClassDB::get_parent_class("Orphan"), StringName("MissingParent"));
	EXPECT_FALSE(ClassDB::is_parent_class("Orphan", "MissingParent"));
	EXPECT_EQ(ClassDB::get_api_type("Orphan"), ClassDB::API_EDITOR);
	EXPECT_EQ(ClassDB::get_api_type("Dog"), ClassDB::API_CORE);
}

TEST_F(ClassDBTest, TypeRecordsNameTheAncestry) {
	const Vector<StringName> &names = Puppy::get_vxtype_static().get_ancestor_names();
	ASSERT_EQ(names.size(), 4);
	EXPECT_EQ(names[0], StringName("Puppy"));
	EXPECT_EQ(names[3], StringName("Object"));
	EXPECT_EQ(Puppy::get_class_static(), StringName("Puppy"));
	EXPECT_EQ(&Puppy::get_vxtype_static(), &Puppy::get_vxtype_static());
	EXPECT_EQ(ClassDB::get_vxtype("Puppy"), &Puppy::get_vxtype_static());
}

TEST_F(ClassDBTest, RevertChainAsksTheMostDerivedFirst) {
	Puppy *puppy = memnew(Puppy);
	EXPECT_TRUE(ObjectTestAccess::property_can_revert(puppy, "legs"));
	EXPECT_TRUE(puppy->asked_puppy);
	puppy->asked_puppy = false;
	EXPECT_TRUE(ObjectTestAccess::property_can_revert(puppy, "tail"));
	EXPECT_FALSE(ObjectTestAccess::property_can_revert(puppy, "ears"));
	Dog *dog = memnew(Dog);
	EXPECT_FALSE(ObjectTestAccess::property_can_revert(dog, "tail"));
	memdelete(puppy);
	memdelete(dog);
}

TEST(ClassDBLock, GuardsNest) {
	{
		ClassDB::Lock outer(ClassDB::LOCK_READ);
		ClassDB::Lock inner(ClassDB::LOCK_READ);
		EXPECT_FALSE(ClassDB::class_exists("NoSuchClass"));
	}
	{
		ClassDB::Lock outer(ClassDB::LOCK_WRITE);
		{
			ClassDB::Lock inner_read(ClassDB::LOCK_READ);
			ClassDB::Lock inner_write(ClassDB::LOCK_WRITE);
		}
		// The inner guards gave nothing back: still writable here.
		ClassDB::add_compatibility_class("NestedOld", "Object");
	}
	EXPECT_EQ(ClassDB::get_compatibility_class("NestedOld"), StringName("Object"));
}

TEST(ClassDBLockDeathTest, WriteInsideReadIsFatal) {
	EXPECT_DEATH(
			{
				ClassDB::Lock read(ClassDB::LOCK_READ);
				ClassDB::Lock write(ClassDB::LOCK_WRITE);
			},
			"Lock can't be upgraded from read to write.");
}

TEST(ClassDBLockThreads, OuterReadGuardStillHeldAfterInnerEnds) {
	std::atomic<bool> written { false };
	std::thread writer;
	{
		ClassDB::Lock outer(ClassDB::LOCK_READ);
		{
			ClassDB::Lock inner(ClassDB::LOCK_READ);
		}
		writer = std::thread([&written]() {
			ClassDB::add_compatibility_class("WriterOld", "Object");
			written = true;
		});
		std::this_thread::sleep_for(std::chrono::milliseconds(20));
		EXPECT_FALSE(written.load());
	}
	writer.join();
	EXPECT_TRUE(written.load());
}

// Lookups answered without the lock while another thread keeps changing the
// table: every answer is the bound method (ThreadSanitizer checks the rest).
TEST(ClassDBLockThreads, CachedLookupsWhileTheTableChanges) {
	ClassDB::register_class<Object>();
	ClassDB::register_class<RefCounted>();
	MethodBind *expected = ClassDB::get_method("Object", "get_instance_id");
	ASSERT_NE(expected, nullptr);
	std::atomic<bool> stop { false };
	std::atomic<int> wrong { 0 };
	std::vector<std::thread> readers;
	for (int t = 0; t < 3; t++) {
		readers.emplace_back([&]() {
			const StringName klass("Object");
			const StringName method("get_instance_id");
			while (!stop.load()) {
				if (ClassDB::get_method(klass, method) != expected) {
					wrong++;
				}
				Object *obj = ClassDB::instantiate(klass);
				if (obj == nullptr) {
					wrong++;
				} else {
					memdelete(obj);
				}
			}
		});
	}
	for (int i = 0; i < 200; i++) {
		ClassDB::add_compatibility_class("CacheChurnOld", i % 2 ? "Object" : "RefCounted");
	}
	stop = true;
	for (std::thread &t : readers) {
		t.join();
	}
	EXPECT_EQ(wrong.load(), 0);
}

// ---------------------------------------------------------------------------
// Instantiation and extension classes

namespace {

class Widget : public Object {
	VXCLASS(Widget, Object);

protected:
	void _notification(int p_what) {
		if (p_what == NOTIFICATION_POSTINITIALIZE) {
			postinitialized = true;
		}
	}

public:
	bool postinitialized = false;
};

class HiddenWidget : public Widget {
	VXCLASS(HiddenWidget, Widget);
};

class AbstractWidget : public Widget {
	VXCLASS(AbstractWidget, Widget);
};

// An extension record whose instances are plain Widgets made by the
// extension's own callback.
struct FakeExtension {
	ObjectVXExtension record;
	int created = 0;

	FakeExtension(const char *p_name, const char *p_parent) {
		record.class_name = p_name;
		record.parent_class_name = p_parent;
		record.class_userdata = this;
	}
	void with_creator() {
		record.create_instance = [](void *p_userdata, bool p_post) -> Object * {
			static_cast<FakeExtension *>(p_userdata)->created++;
			return p_post ? memnew(Widget) : ClassDB::creator<Widget>(false);
		};
	}
};

class InstantiationTest : public ::testing::Test {
protected:
	static void SetUpTestSuite() {
		ClassDB::register_class<Widget>();
		ClassDB::register_abstract_class<AbstractWidget>();
		// HiddenWidget is registered (as a parent would be) but not exposed.
		HiddenWidget::initialize_class();
	}
};

} // namespace

TEST_F(InstantiationTest, CreatesByNameWithOrWithoutPostinitialization) {
	Object *obj = ClassDB::instantiate("Widget");
	ASSERT_NE(obj, nullptr);
	EXPECT_EQ(obj->get_class(), "Widget");
	EXPECT_TRUE(static_cast<Widget *>(obj)->postinitialized);
	memdelete(obj);

	obj = ClassDB::instantiate_without_postinitialization("Widget");
	ASSERT_NE(obj, nullptr);
	EXPECT_FALSE(static_cast<Widget *>(obj)->postinitialized);
	EXPECT_FALSE(obj->has_signal_mutex());
	memdelete(obj);

	EXPECT_TRUE(ClassDB::can_instantiate("Widget"));
	EXPECT_FALSE(ClassDB::is_abstract("Widget"));
	EXPECT_TRUE(ClassDB::is_abstract("AbstractWidget"));
	EXPECT_FALSE(ClassDB::can_instantiate("AbstractWidget"));
}

TEST_F(InstantiationTest, Refusals) {
	struct Case {
		const char *name;
		const char *message;
	};
	const Case cases[] = {
		{ "NoSuchWidget", "Cannot get class 'NoSuchWidget'." },
		{ "HiddenWidget", "Class 'HiddenWidget' isn't exposed." },
		{ "AbstractWidget", "Class 'AbstractWidget' or its base class cannot be instantiated." },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		ErrorCapture errors;
		EXPECT_EQ(ClassDB::instantiate(c.name), nullptr);
		EXPECT_TRUE(errors.contains(c.message));
	}
	ErrorCapture errors;
	EXPECT_FALSE(ClassDB::can_instantiate("NoSuchWidget"));
	EXPECT_TRUE(errors.contains("Cannot get class 'NoSuchWidget'."));
}

TEST_F(InstantiationTest, DisabledAndCompatibilityNames) {
	ClassDB::set_class_enabled("Widget", false);
	{
		ErrorCapture errors;
		EXPECT_EQ(ClassDB::instantiate_unexposed("Widget"), nullptr);
		EXPECT_TRUE(errors.contains("Class 'Widget' is disabled."));
	}
	ClassDB::set_class_enabled("Widget", true);

	ClassDB::add_compatibility_class("OldWidget", "Widget");
	Object *obj = ClassDB::instantiate("OldWidget");
	ASSERT_NE(obj, nullptr);
	EXPECT_EQ(obj->get_class(), "Widget");
	memdelete(obj);

	ErrorCapture errors;
	ClassDB::set_class_enabled("NoSuchWidget", true);
	EXPECT_TRUE(errors.contains("Request for nonexistent class 'NoSuchWidget'."));
}

// Lookups by name are answered from a cache while the class table does not
// change: every change must reach the next lookup.
TEST_F(InstantiationTest, CachedLookupsFollowTableChanges) {
	for (int i = 0; i < 2; i++) {
		Object *obj = ClassDB::instantiate("Widget");
		ASSERT_NE(obj, nullptr);
		memdelete(obj);
	}
	ClassDB::set_class_enabled("Widget", false);
	{
		ErrorCapture errors;
		EXPECT_EQ(ClassDB::instantiate("Widget"), nullptr);
		EXPECT_TRUE(errors.contains("Class 'Widget' is disabled."));
	}
	ClassDB::set_class_enabled("Widget", true);
	Object *obj = ClassDB::instantiate("Widget");
	ASSERT_NE(obj, nullptr);
	memdelete(obj);

	// A method of an extension class, found twice, then gone with its class.
	FakeExtension ext("CachedExtWidget", "Widget");
	ext.with_creator();
	ext.record.create_vxtype();
	ClassDB::register_extension_class(&ext.record);
	MethodBind *bind = create_method_bind(&Object::get_class);
	bind->set_name("cached_probe");
	ClassDB::bind_method_custom("CachedExtWidget", bind);
	EXPECT_EQ(ClassDB::get_method("CachedExtWidget", "cached_probe"), bind);
	EXPECT_EQ(ClassDB::get_method("CachedExtWidget", "cached_probe"), bind);
	Object *ext_obj = ClassDB::instantiate("CachedExtWidget");
	ASSERT_NE(ext_obj, nullptr);
	memdelete(ext_obj);
	ClassDB::unregister_extension_class("CachedExtWidget", true);
	EXPECT_EQ(ClassDB::get_method("CachedExtWidget", "cached_probe"), nullptr);
	{
		ErrorCapture errors;
		EXPECT_EQ(ClassDB::instantiate("CachedExtWidget"), nullptr);
		EXPECT_TRUE(errors.contains("Cannot get class 'CachedExtWidget'."));
	}
	EXPECT_EQ(ext.created, 1);
	ext.record.destroy_vxtype();
}

TEST_F(InstantiationTest, ExtensionClassesUseTheirCallbacks) {
	FakeExtension ext("ExtWidget", "Widget");
	ext.with_creator();
	ext.record.create_vxtype();
	ClassDB::register_extension_class(&ext.record);
	EXPECT_EQ(ClassDB::get_api_type("ExtWidget"), ClassDB::API_EXTENSION);
	EXPECT_TRUE(ClassDB::is_parent_class("ExtWidget", "Widget"));
	EXPECT_FALSE(ClassDB::is_abstract("ExtWidget"));
	Object *obj = ClassDB::instantiate("ExtWidget");
	ASSERT_NE(obj, nullptr);
	EXPECT_EQ(ext.created, 1);
	ClassDB::set_object_extension_instance(obj, "ExtWidget", &ext);
	EXPECT_EQ(obj->get_class(), "ExtWidget");
	EXPECT_TRUE(obj->is_class("Widget"));
	EXPECT_EQ(obj->_get_extension_instance(), &ext);
	memdelete(obj);

	{
		ErrorCapture errors;
		ClassDB::register_extension_class(&ext.record);
		EXPECT_TRUE(errors.contains("Class already registered: 'ExtWidget'."));
	}
	ClassDB::unregister_extension_class("ExtWidget");
	EXPECT_FALSE(ClassDB::class_exists("ExtWidget"));
	{
		ErrorCapture errors;
		ClassDB::unregister_extension_class("ExtWidget");
		EXPECT_TRUE(errors.contains("Class 'ExtWidget' does not exist."));
	}
	ext.record.destroy_vxtype();
}

TEST_F(InstantiationTest, ExtensionRegistrationRefusals) {
	FakeExtension orphan("ExtOrphan", "NoSuchParent");
	{
		ErrorCapture errors;
		ClassDB::register_extension_class(&orphan.record);
		EXPECT_TRUE(errors.contains("Parent class name for extension class not found: 'NoSuchParent'."));
	}
	// A concrete class over an abstract native class.
	FakeExtension over_abstract("ExtOverAbstract", "AbstractWidget");
	{
		ErrorCapture errors;
		ClassDB::register_extension_class(&over_abstract.record);
		EXPECT_TRUE(errors.contains("Extension class 'ExtOverAbstract' cannot extend native abstract class 'AbstractWidget'."));
	}
	EXPECT_FALSE(ClassDB::class_exists("ExtOverAbstract"));
}

TEST_F(InstantiationTest, ExposingAnExtensionClassExposesItsAncestors) {
	FakeExtension top("ExtTop", "Widget");
	top.record.is_exposed = false;
	ClassDB::register_extension_class(&top.record);
	FakeExtension middle("ExtMiddle", "ExtTop");
	middle.record.is_exposed = false;
	ClassDB::register_extension_class(&middle.record);
	EXPECT_FALSE(ClassDB::is_class_exposed("ExtTop"));
	FakeExtension leaf("ExtLeaf", "ExtMiddle");
	leaf.with_creator();
	ClassDB::register_extension_class(&leaf.record);
	EXPECT_TRUE(ClassDB::is_class_exposed("ExtMiddle"));
	EXPECT_TRUE(ClassDB::is_class_exposed("ExtTop"));

	// A parent is not removed before its descendants: its record would be
	// left dangling under them.
	{
		ErrorCapture errors;
		ClassDB::unregister_extension_class("ExtMiddle");
		EXPECT_TRUE(errors.contains("Class 'ExtMiddle' still has the registered descendant 'ExtLeaf'."));
		EXPECT_TRUE(ClassDB::class_exists("ExtMiddle"));
	}
	ClassDB::unregister_extension_class("ExtLeaf");
	ClassDB::unregister_extension_class("ExtMiddle");
	ClassDB::unregister_extension_class("ExtTop");
	EXPECT_FALSE(ClassDB::class_exists("ExtMiddle"));
}

TEST_F(InstantiationTest, UnexposedExtensionClassMarkedInstantiable) {
	FakeExtension ext("ExtUnexposed", "Widget");
	ext.with_creator();
	ext.record.is_exposed = false;
	ext.record.instantiable_unexposed = true;
	ClassDB::register_extension_class(&ext.record);
	Object *obj = ClassDB::instantiate("ExtUnexposed");
	EXPECT_NE(obj, nullptr);
	memdelete(obj);
	ClassDB::unregister_extension_class("ExtUnexposed");
}

// ---------------------------------------------------------------------------
// Signals, constants and enumerations

namespace {

class Emitter : public Object {
	VXCLASS(Emitter, Object);
};

class SubEmitter : public Emitter {
	VXCLASS(SubEmitter, Emitter);
};

class MembersTest : public ::testing::Test {
protected:
	static void SetUpTestSuite() {
		ClassDB::register_class<Emitter>();
		ClassDB::register_class<SubEmitter>();
		ClassDB::add_signal("Emitter", MethodInfo("fired", PropertyInfo(Variant::INT, "count")));
		ClassDB::bind_integer_constant("Emitter", "Emitter.Mode", "MODE_A", 1);
		ClassDB::bind_integer_constant("Emitter", "Mode", "MODE_B", 2);
		ClassDB::bind_integer_constant("Emitter", StringName(), "LOOSE", 3);
		ClassDB::bind_integer_constant("Emitter", "Flags", "FLAG_X", 1, true);
		ClassDB::bind_integer_constant("Emitter", "Flags", "FLAG_Y", 2, false);
		ClassDB::bind_integer_constant("SubEmitter", "Mode", "MODE_C", 4);
	}
};

std::vector<std::string> names_of(const List<StringName> &p_list) {
	std::vector<std::string> out;
	for (const List<StringName>::Element *E = p_list.front(); E; E = E->next()) {
		out.push_back(String(E->get()).utf8().get_data());
	}
	return out;
}

} // namespace

TEST_F(MembersTest, SignalsAreDeclaredOncePerChain) {
	EXPECT_TRUE(ClassDB::has_signal("SubEmitter", "fired"));
	EXPECT_FALSE(ClassDB::has_signal("SubEmitter", "fired", true));
	MethodInfo info;
	ASSERT_TRUE(ClassDB::get_signal("SubEmitter", "fired", &info));
	EXPECT_EQ(info.arguments[0].name, "count");
	{
		ErrorCapture errors;
		ClassDB::add_signal("SubEmitter", MethodInfo("fired"));
		EXPECT_TRUE(errors.contains("Class 'SubEmitter' already has signal 'fired'."));
	}
	List<MethodInfo> list;
	ClassDB::get_signal_list("SubEmitter", &list);
	// Emitter's one signal, then Object's two.
	EXPECT_EQ(list.size(), 3);
	EXPECT_EQ(list.front()->get().name, "fired");
	ErrorCapture errors;
	ClassDB::add_signal("NoSuchEmitter", MethodInfo("x"));
	EXPECT_TRUE(errors.contains("Parameter \"type\" is null."));
}

TEST_F(MembersTest, ConstantsAndEnumerations) {
	List<String> constants;
	ClassDB::get_integer_constant_list("Emitter", &constants, true);
	std::vector<std::string> texts;
	for (const List<String>::Element *E = constants.front(); E; E = E->next()) {
		texts.push_back(E->get().utf8().get_data());
	}
	EXPECT_EQ(texts, (std::vector<std::string>{ "MODE_A", "MODE_B", "LOOSE", "FLAG_X", "FLAG_Y" }));

	List<StringName> enums;
	ClassDB::get_enum_list("Emitter", &enums);
	// The class's own, then Object's.
	EXPECT_EQ(names_of(enums), (std::vector<std::string>{ "Mode", "Flags", "ConnectFlags" }));

	// The class's own enumeration constants first, then each ancestor's.
	List<StringName> mode;
	ClassDB::get_enum_constants("SubEmitter", "Mode", &mode);
	EXPECT_EQ(names_of(mode), (std::vector<std::string>{ "MODE_C", "MODE_A", "MODE_B" }));

	EXPECT_FALSE(ClassDB::is_enum_bitfield("Emitter", "Flags"));
	EXPECT_EQ(ClassDB::get_integer_constant_enum("Emitter", "LOOSE"), StringName());
	EXPECT_EQ(ClassDB::get_integer_constant_enum("SubEmitter", "MODE_B"), StringName("Mode"));

	bool found = true;
	EXPECT_EQ(ClassDB::get_integer_constant("SubEmitter", "NOPE", &found), 0);
	EXPECT_FALSE(found);
	EXPECT_EQ(ClassDB::get_integer_constant("SubEmitter", "MODE_A"), 1);
	EXPECT_EQ(ClassDB::get_integer_constant("SubEmitter", "NOPE"), 0);

	ErrorCapture errors;
	ClassDB::bind_integer_constant("Emitter", StringName(), "LOOSE", 99);
	EXPECT_TRUE(errors.contains("Method/function failed."));
	EXPECT_EQ(ClassDB::get_integer_constant("Emitter", "LOOSE"), 3);
	// A child may bind a name its parent has.
	ClassDB::bind_integer_constant("SubEmitter", StringName(), "LOOSE", 7);
	EXPECT_EQ(ClassDB::get_integer_constant("SubEmitter", "LOOSE"), 7);
}

TEST(ClassDBNames, QualifiedEnumNameToDotted) {
	struct Case {
		const char *in;
		const char *out;
	};
	const Case cases[] = {
		{ "Object::ConnectFlags", "Object.ConnectFlags" },
		{ "A::B::C", "B.C" },
		{ "Plain", "Plain" },
		{ "", "" },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(ClassDB::qualified_enum_name_to_dotted(c.in), c.out) << c.in;
	}
}

// ---------------------------------------------------------------------------
// Properties and default values

namespace {

class Lamp : public Object {
	VXCLASS(Lamp, Object);

	int64_t brightness = 3;
	double channels[3] = { 0.1, 0.2, 0.3 };
	Variant dynamic;

protected:
	static void _bind_methods();
	bool _set(const StringName &p_name, const Variant &p_value) {
		if (p_name == StringName("dynamic")) {
			dynamic = p_value;
			return true;
		}
		return false;
	}
	bool _get(const StringName &p_name, Variant &r_ret) const {
		if (p_name == StringName("dynamic")) {
			r_ret = dynamic;
			return true;
		}
		return false;
	}
	void _get_property_list(List<PropertyInfo> *p_list) const {
		p_list->push_back(PropertyInfo(Variant::NIL, "dynamic", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_NIL_IS_VARIANT));
	}
	void _validate_property(PropertyInfo &p_property) const {
		if (p_property.name == "power") {
			p_property.usage |= PROPERTY_USAGE_READ_ONLY;
		}
	}

public:
	void set_brightness(int64_t p_value) { brightness = p_value; }
	int64_t get_brightness() const { return brightness; }
	void set_channel(int p_index, double p_value) { channels[p_index] = p_value; }
	double get_channel(int p_index) const { return channels[p_index]; }
	int64_t get_power() const { return brightness * 10; }
	void two_args(int, int) {}
};

void Lamp::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_brightness", "value"), &Lamp::set_brightness);
	ClassDB::bind_method(D_METHOD("get_brightness"), &Lamp::get_brightness);
	ClassDB::bind_method(D_METHOD("set_channel", "index", "value"), &Lamp::set_channel);
	ClassDB::bind_method(D_METHOD("get_channel", "index"), &Lamp::get_channel);
	ClassDB::bind_method(D_METHOD("get_power"), &Lamp::get_power);
	ClassDB::bind_method(D_METHOD("two_args", "a", "b"), &Lamp::two_args);

	ClassDB::add_property_group(get_class_static(), "Light", "light_");
	ClassDB::add_property(get_class_static(), PropertyInfo(Variant::INT, "brightness"), "set_brightness", "get_brightness");
	ClassDB::add_property_subgroup(get_class_static(), "Channels", "channel_", 1);
	ClassDB::add_property(get_class_static(), PropertyInfo(Variant::FLOAT, "red"), "set_channel", "get_channel", 0);
	ClassDB::add_property(get_class_static(), PropertyInfo(Variant::FLOAT, "green"), "set_channel", "get_channel", 1);
	ClassDB::add_property(get_class_static(), PropertyInfo(Variant::INT, "power"), StringName(), "get_power");
	ClassDB::add_property_array(get_class_static(), "points", "point_");
	ClassDB::bind_integer_constant(get_class_static(), StringName(), "MAX_BRIGHTNESS", 10);
	ClassDB::add_signal(get_class_static(), MethodInfo("switched"));
	ClassDB::set_property_default_value(get_class_static(), "red", 0.5);
}

class PropertiesTest : public ::testing::Test {
protected:
	static void SetUpTestSuite() { ClassDB::register_class<Lamp>(); }
};

} // namespace

TEST_F(PropertiesTest, RegistrationRefusals) {
	struct Case {
		const char *what;
		const char *setter;
		const char *getter;
		int index;
		const char *message;
	};
	const Case cases[] = {
		{ "unknown setter", "nope", "", -1, "Invalid setter 'Lamp::nope' for property 'x'." },
		{ "setter arity", "set_channel", "", -1, "Invalid function for setter 'Lamp::set_channel' for property 'x'." },
		{ "unknown getter", "", "nope", -1, "Invalid getter 'Lamp::nope' for property 'x'." },
		{ "getter arity", "", "get_brightness", 0, "Invalid function for getter 'Lamp::get_brightness' for property 'x'." },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		ErrorCapture errors;
		ClassDB::add_property("Lamp", PropertyInfo(Variant::INT, "x"), c.setter, c.getter, c.index);
		EXPECT_TRUE(errors.contains(c.message));
		EXPECT_FALSE(ClassDB::has_property("Lamp", "x"));
	}
	ErrorCapture errors;
	ClassDB::add_property("Lamp", PropertyInfo(Variant::INT, "brightness"), "set_brightness", "get_brightness");
	EXPECT_TRUE(errors.contains("Object 'Lamp' already has property 'brightness'."));
}

TEST_F(PropertiesTest, ListsWithMarkersAndQueries) {
	List<PropertyInfo> list;
	ClassDB::get_property_list("Lamp", &list, true);
	std::vector<std::string> names;
	for (const List<PropertyInfo>::Element *E = list.front(); E; E = E->next()) {
		names.push_back(E->get().name.utf8().get_data());
	}
	EXPECT_EQ(names, (std::vector<std::string>{ "Light", "brightness", "Channels", "red", "green", "power", "points" }));
	const PropertyInfo &group = list.front()->get();
	EXPECT_EQ(group.usage, uint32_t(PROPERTY_USAGE_GROUP));
	EXPECT_EQ(group.hint_string, "light_");
	EXPECT_EQ(list.front()->next()->next()->get().hint_string, "channel_,1");
	const PropertyInfo &array = list.back()->get();
	EXPECT_EQ(array.usage, 0x40004u);
	EXPECT_EQ(array.class_name, StringName("point_"));

	bool valid = false;
	EXPECT_EQ(ClassDB::get_property_index("Lamp", "green", &valid), 1);
	EXPECT_TRUE(valid);
	EXPECT_EQ(ClassDB::get_property_index("Lamp", "brightness", &valid), -1);
	EXPECT_TRUE(valid);
	EXPECT_EQ(ClassDB::get_property_index("Lamp", "nope", &valid), -1);
	EXPECT_FALSE(valid);
	EXPECT_EQ(ClassDB::get_property_type("Lamp", "red"), Variant::FLOAT);
	EXPECT_EQ(ClassDB::get_property_setter("Lamp", "power"), StringName());
	EXPECT_EQ(ClassDB::get_property_getter("Lamp", "power"), StringName("get_power"));

	// Accessors stay out of the method list when asked.
	List<MethodInfo> methods;
	ClassDB::get_method_list("Lamp", &methods, true, true);
	ASSERT_EQ(methods.size(), 1);
	EXPECT_EQ(methods.front()->get().name, "two_args");
}

TEST_F(PropertiesTest, AccessThroughTheRegisteredAccessors) {
	Lamp *lamp = memnew(Lamp);
	bool valid = false;
	EXPECT_TRUE(ClassDB::set_property(lamp, "brightness", Variant(int64_t(7)), &valid));
	EXPECT_TRUE(valid);
	EXPECT_EQ(lamp->get_brightness(), 7);
	EXPECT_TRUE(ClassDB::set_property(lamp, "green", Variant(0.75), &valid));
	EXPECT_EQ(lamp->get_channel(1), 0.75);

	// Read-only: known, not set.
	EXPECT_TRUE(ClassDB::set_property(lamp, "power", Variant(int64_t(1)), &valid));
	EXPECT_FALSE(valid);
	EXPECT_FALSE(ClassDB::set_property(lamp, "nope", Variant(int64_t(1)), &valid));

	Variant value;
	EXPECT_TRUE(ClassDB::get_property(lamp, "power", value));
	EXPECT_EQ(int64_t(value), 70);
	EXPECT_TRUE(ClassDB::get_property(lamp, "red", value));
	EXPECT_EQ(double(value), 0.1);
	EXPECT_TRUE(ClassDB::get_property(lamp, "MAX_BRIGHTNESS", value));
	EXPECT_EQ(int64_t(value), 10);
	EXPECT_TRUE(ClassDB::get_property(lamp, "two_args", value));
	EXPECT_EQ(value.get_type(), Variant::CALLABLE);
	EXPECT_TRUE(ClassDB::get_property(lamp, "switched", value));
	EXPECT_EQ(value.get_type(), Variant::SIGNAL);
	EXPECT_TRUE(ClassDB::get_property(lamp, "free", value));
	EXPECT_EQ(value.get_type(), Variant::CALLABLE);
	EXPECT_FALSE(ClassDB::get_property(lamp, "nothing_here", value));
	memdelete(lamp);
}

TEST_F(PropertiesTest, DefaultValuesDeclaredOrComputedOnce) {
	bool valid = false;
	EXPECT_EQ(int64_t(ClassDB::class_get_default_property_value("Lamp", "brightness", &valid)), 3);
	EXPECT_TRUE(valid);
	// The declared default survives the computation.
	EXPECT_EQ(double(ClassDB::class_get_default_property_value("Lamp", "red", &valid)), 0.5);
	EXPECT_EQ(ClassDB::class_get_default_property_value("Lamp", "nope", &valid).get_type(), Variant::NIL);
	EXPECT_FALSE(valid);

	// A class without creator has no computed defaults.
	ClassDB::register_abstract_class<AbstractWidget>();
	EXPECT_EQ(ClassDB::class_get_default_property_value("AbstractWidget", "anything", &valid).get_type(), Variant::NIL);
	EXPECT_FALSE(valid);
}

// Cached defaults hold interned names: shutdown must drop them before the name
// table goes, or the name pages are reported as still in use at exit.
TEST_F(PropertiesTest, ShutdownLeavesNoCachedDefaultsBehind) {
	EXPECT_EXIT(
			{
				bool valid = false;
				ClassDB::class_get_default_property_value("Lamp", "brightness", &valid);
				test_engine_shutdown();
				exit(valid ? 0 : 1);
			},
			testing::ExitedWithCode(0), testing::Not(testing::HasSubstr("in use exist at exit")));
}

TEST_F(PropertiesTest, ObjectPropertiesThroughEverySource) {
	Lamp *lamp = memnew(Lamp);
	bool valid = false;
	lamp->set("brightness", Variant(int64_t(5)), &valid);
	EXPECT_TRUE(valid);
	EXPECT_EQ(int64_t(lamp->get("brightness")), 5);

	// The class chain answers what the class database does not know.
	lamp->set("dynamic", Variant("hello"), &valid);
	EXPECT_TRUE(valid);
	EXPECT_EQ(String(lamp->get("dynamic", &valid)), "hello");
	EXPECT_TRUE(valid);

	// A read-only registered property never reaches the chain.
	lamp->set("power", Variant(int64_t(1)), &valid);
	EXPECT_FALSE(valid);

	EXPECT_EQ(lamp->get("nothing", &valid).get_type(), Variant::NIL);
	EXPECT_FALSE(valid);

	lamp->setvar(Variant(int64_t(3)), Variant(int64_t(9)), &valid);
	EXPECT_FALSE(valid);
	EXPECT_EQ(int64_t(lamp->getvar(Variant(StringName("brightness")), &valid)), 5);
	EXPECT_TRUE(valid);
	memdelete(lamp);
}

TEST_F(PropertiesTest, IndexedAccessWritesMembersBackThroughTheOwner) {
	Lamp *lamp = memnew(Lamp);
	lamp->set("dynamic", Rect2(1, 2, 3, 4));
	const Vector<StringName> position_x = { "dynamic", "position", "x" };
	bool valid = false;
	EXPECT_EQ(double(lamp->get_indexed(position_x, &valid)), 1.0);
	EXPECT_TRUE(valid);

	// The rectangle is held by copy: the new x only arrives if the whole
	// rectangle is written back through the property.
	lamp->set_indexed(position_x, 5.0, &valid);
	EXPECT_TRUE(valid);
	EXPECT_EQ(Rect2(lamp->get("dynamic")), Rect2(5, 2, 3, 4));

	// One name is a plain set; a name reached through a class property too.
	lamp->set_indexed({ "brightness" }, int64_t(7), &valid);
	EXPECT_TRUE(valid);
	EXPECT_EQ(int64_t(lamp->get_indexed({ "brightness" })), 7);

	struct Case {
		Vector<StringName> names;
		const char *what;
	} failures[] = {
		{ {}, "no names" },
		{ { "nothing", "x" }, "unknown property" },
		{ { "dynamic", "nope", "x" }, "unknown member on the way" },
		{ { "dynamic", "position", "nope" }, "unknown last member" },
		{ { "power", "x" }, "member of an integer" },
	};
	ErrorCapture errors;
	for (const Case &c : failures) {
		valid = true;
		lamp->get_indexed(c.names, &valid);
		EXPECT_FALSE(valid) << c.what;
		valid = true;
		lamp->set_indexed(c.names, 9.0, &valid);
		EXPECT_FALSE(valid) << c.what;
		// A failed step writes nothing back.
		EXPECT_EQ(Rect2(lamp->get("dynamic")), Rect2(5, 2, 3, 4)) << c.what;
	}
	// The value reached before the failing step is what comes back.
	EXPECT_EQ(lamp->get_indexed({ "dynamic", "position", "nope" }), Variant());
	EXPECT_EQ(Vector2(lamp->get_indexed({ "dynamic", "position" })), Vector2(5, 2));
	EXPECT_EQ(errors.count_reports(), 0);

	// The script-facing forms take a property path.
	lamp->call("set_indexed", NodePath("dynamic:size:y"), 8.0);
	EXPECT_EQ(Rect2(lamp->get("dynamic")), Rect2(5, 2, 3, 8));
	EXPECT_EQ(double(lamp->call("get_indexed", NodePath(":dynamic:size:y"))), 8.0);
	memdelete(lamp);
}

namespace {

class Mover : public Object {
	VXCLASS(Mover, Object);

	Vector3 velocity;
	Dictionary extras;

protected:
	static void _bind_methods() {
		ClassDB::bind_method(D_METHOD("set_velocity", "value"), &Mover::set_velocity);
		ClassDB::bind_method(D_METHOD("get_velocity"), &Mover::get_velocity);
		ClassDB::bind_method(D_METHOD("set_extras", "value"), &Mover::set_extras);
		ClassDB::bind_method(D_METHOD("get_extras"), &Mover::get_extras);
		ClassDB::add_property(get_class_static(), PropertyInfo(Variant::VECTOR3, "velocity"), "set_velocity", "get_velocity");
		ClassDB::add_property(get_class_static(), PropertyInfo(Variant::DICTIONARY, "extras"), "set_extras", "get_extras");
	}

public:
	void set_velocity(const Vector3 &p_value) { velocity = p_value; }
	Vector3 get_velocity() const { return velocity; }
	void set_extras(const Dictionary &p_value) { extras = p_value; }
	Dictionary get_extras() const { return extras; }
};

// Declares one property of its own: "speed", a float.
class SpeedScriptInstance : public TestScriptInstanceBase {
public:
	Variant::Type get_property_variant_type(const StringName &p_name, bool *r_is_valid = nullptr) const override {
		const bool known = p_name == StringName("speed");
		if (r_is_valid) {
			*r_is_valid = known;
		}
		return known ? Variant::FLOAT : Variant::NIL;
	}
};

} // namespace

namespace {

// Registers a property of the name its parent registered.
class DoubleLamp : public Lamp {
	VXCLASS(DoubleLamp, Lamp);

protected:
	static void _bind_methods() {
		ClassDB::bind_method(D_METHOD("set_doubled", "value"), &DoubleLamp::set_doubled);
		ClassDB::bind_method(D_METHOD("get_doubled"), &DoubleLamp::get_doubled);
		ClassDB::add_property(get_class_static(), PropertyInfo(Variant::INT, "brightness"), "set_doubled", "get_doubled");
	}

public:
	void set_doubled(int64_t p_value) { set_brightness(p_value * 2); }
	int64_t get_doubled() const { return get_brightness() / 2; }
};

} // namespace

TEST_F(PropertiesTest, ChildPropertyOfAnAncestorsNameWins) {
	ErrorCapture errors;
	ClassDB::register_class<DoubleLamp>();
	EXPECT_EQ(errors.count_reports(), 0);
	DoubleLamp *lamp = memnew(DoubleLamp);
	bool valid = false;
	EXPECT_TRUE(ClassDB::set_property(lamp, "brightness", Variant(int64_t(4)), &valid));
	EXPECT_TRUE(valid);
	EXPECT_EQ(lamp->get_brightness(), 8);
	Variant value;
	EXPECT_TRUE(ClassDB::get_property(lamp, "brightness", value));
	EXPECT_EQ(int64_t(value), 4);
	memdelete(lamp);
}

TEST_F(PropertiesTest, DeclaredPropertyTypes) {
	ClassDB::register_class<Mover>();
	Mover *mover = memnew(Mover);
	struct Case {
		Vector<StringName> path;
		Variant::Type type;
		bool valid;
	} cases[] = {
		{ { "velocity" }, Variant::VECTOR3, true },
		{ { "velocity", "x" }, Variant::FLOAT, true },
		{ { "velocity", "nope" }, Variant::NIL, false },
		{ { "extras" }, Variant::DICTIONARY, true },
		{ { "extras", "size" }, Variant::NIL, false },
		{ { "nothing" }, Variant::NIL, false },
		{ {}, Variant::NIL, false },
	};
	for (const Case &c : cases) {
		bool valid = !c.valid;
		EXPECT_EQ(mover->get_declared_property_type_indexed(c.path, &valid), c.type) << c.path.size();
		EXPECT_EQ(valid, c.valid) << c.path.size();
	}

	// Names the class database does not know are the script's to answer.
	mover->set_script_instance(memnew(SpeedScriptInstance));
	bool valid = false;
	EXPECT_EQ(mover->get_declared_property_type("speed", &valid), Variant::FLOAT);
	EXPECT_TRUE(valid);
	EXPECT_EQ(mover->get_declared_property_type("velocity", &valid), Variant::VECTOR3);
	EXPECT_TRUE(valid);
	EXPECT_EQ(mover->get_declared_property_type("nothing", &valid), Variant::NIL);
	EXPECT_FALSE(valid);
	memdelete(mover);
}

TEST_F(PropertiesTest, MethodListCanLeaveOutPropertyAccessors) {
	List<MethodInfo> methods;
	ClassDB::get_method_list("Lamp", &methods, true, true);
	std::vector<std::string> names;
	for (const List<MethodInfo>::Element *E = methods.front(); E; E = E->next()) {
		names.push_back(E->get().name.utf8().get_data());
	}
	ASSERT_FALSE(names.empty());
	EXPECT_EQ(names[0], "two_args");
	for (const char *accessor : { "set_brightness", "get_brightness", "set_channel", "get_channel", "get_power" }) {
		EXPECT_EQ(std::count(names.begin(), names.end(), accessor), 0) << accessor;
	}
	methods.clear();
	ClassDB::get_method_list("Lamp", &methods, true);
	EXPECT_EQ(methods.front()->get().name, "set_brightness");
}

TEST_F(PropertiesTest, ReadyMadeBindsAreRefusedOnceTaken) {
	MethodBind *first = create_method_bind(&Lamp::get_power);
	first->set_name("custom_power");
	ClassDB::bind_method_custom("Lamp", first);
	EXPECT_EQ(ClassDB::get_method("Lamp", "custom_power"), first);

	struct Case {
		const char *klass;
		const char *message;
	} cases[] = {
		{ "Lamp", "Method already bound 'Lamp::custom_power'." },
		{ "NoSuchClass", "Couldn't bind custom method 'custom_power' for instance 'NoSuchClass'." },
	};
	for (const Case &c : cases) {
		MethodBind *again = create_method_bind(&Lamp::get_power);
		again->set_name("custom_power");
		ErrorCapture errors;
		ClassDB::bind_method_custom(c.klass, again); // deleted when refused
		EXPECT_TRUE(errors.contains(c.message)) << c.message;
		EXPECT_EQ(ClassDB::get_method("Lamp", "custom_power"), first);
	}
	// A compatibility form of a taken name is kept beside the current bind.
	MethodBind *compat = create_method_bind(&Lamp::get_power);
	compat->set_name("custom_power");
	ErrorCapture errors;
	ClassDB::bind_compatibility_method_custom("Lamp", compat);
	EXPECT_EQ(errors.count_reports(), 0);
	EXPECT_EQ(ClassDB::get_method("Lamp", "custom_power"), first);
}

TEST_F(PropertiesTest, ObjectPropertyListOrder) {
	Lamp *lamp = memnew(Lamp);
	List<PropertyInfo> list;
	lamp->get_property_list(&list);
	std::vector<std::string> names;
	for (const List<PropertyInfo>::Element *E = list.front(); E; E = E->next()) {
		names.push_back(E->get().name.utf8().get_data());
	}
	EXPECT_EQ(names, (std::vector<std::string>{ "Object", "Lamp", "Light", "brightness", "Channels", "red", "green", "power", "points", "dynamic", "script" }));
	// The class's validator ran on the registered entries.
	for (const List<PropertyInfo>::Element *E = list.front(); E; E = E->next()) {
		if (E->get().name == "power") {
			EXPECT_TRUE(E->get().usage & PROPERTY_USAGE_READ_ONLY);
		}
	}
	EXPECT_EQ(list.back()->get().usage, uint32_t(PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_NEVER_DUPLICATE));
	EXPECT_EQ(list.back()->get().class_name, StringName("Script"));

	List<PropertyInfo> reversed;
	lamp->get_property_list(&reversed, true);
	EXPECT_EQ(reversed.front()->get().name, "Lamp");
	memdelete(lamp);
}

// ---------------------------------------------------------------------------
// Virtual methods

namespace {

class Scriptable : public Object {
	VXCLASS(Scriptable, Object);
};

class SubScriptable : public Scriptable {
	VXCLASS(SubScriptable, Scriptable);
};

struct LookupLog {
	std::vector<std::string> calls;
	void *answer = nullptr;
};
LookupLog lookup_log;

} // namespace

TEST(ClassDBVirtuals, RegistrationAndListing) {
	ClassDB::register_class<Scriptable>();
	ClassDB::register_class<SubScriptable>();
	ClassDB::add_virtual_method("Scriptable", MethodInfo("_process", PropertyInfo(Variant::FLOAT, "d")), true, { "delta" });
	ClassDB::add_virtual_method("SubScriptable", MethodInfo("_ready"));
	{
		ErrorCapture errors;
		ClassDB::add_virtual_method("Scriptable", MethodInfo("_two", PropertyInfo(Variant::INT, "a"), PropertyInfo(Variant::INT, "b")), true, { "only" });
		EXPECT_TRUE(errors.contains("Mismatch argument name count for virtual method: 'Scriptable::_two'."));
		ClassDB::add_virtual_method("Scriptable", MethodInfo("_process"));
		EXPECT_TRUE(errors.contains("Virtual method already bound 'Scriptable::_process'."));
		ClassDB::add_virtual_method("Nope", MethodInfo("_x"));
		EXPECT_TRUE(errors.contains("Request for nonexistent class 'Nope'."));
	}

	List<MethodInfo> list;
	ClassDB::get_virtual_methods("SubScriptable", &list);
	std::vector<std::string> names;
	for (const List<MethodInfo>::Element *E = list.front(); E; E = E->next()) {
		names.push_back(E->get().name.utf8().get_data());
	}
	ASSERT_GE(names.size(), 3u);
	EXPECT_EQ(names[0], "_ready");
	EXPECT_EQ(names[1], "_process");
	EXPECT_EQ(names[2], "_two");

	MethodInfo info;
	ASSERT_TRUE(ClassDB::get_method_info("SubScriptable", "_process", &info));
	EXPECT_EQ(info.arguments[0].name, "delta");
	EXPECT_TRUE(info.flags & METHOD_FLAG_VIRTUAL);
	// Object's own virtuals are marked as such.
	ASSERT_TRUE(ClassDB::get_method_info("Object", "_notification", &info));
	EXPECT_TRUE(info.flags & METHOD_FLAG_OBJECT_CORE);
}

TEST(ClassDBVirtuals, ExtensionDeclarationsAndLookups) {
	ClassDB::register_class<Scriptable>();
	const StringName name("_draw");
	const StringName arg_name("canvas");
	ExtensionPropertyInfo arg;
	arg.type = Variant::OBJECT;
	arg.name = &arg_name;
	const uint32_t meta = 0;
	ExtensionVirtualMethodInfo vinfo;
	vinfo.name = &name;
	vinfo.method_flags = METHOD_FLAG_NORMAL;
	vinfo.argument_count = 1;
	vinfo.arguments = &arg;
	vinfo.arguments_metadata = &meta;
	ClassDB::add_extension_class_virtual_method("Scriptable", &vinfo);
	MethodInfo info;
	ASSERT_TRUE(ClassDB::get_method_info("Scriptable", "_draw", &info));
	EXPECT_EQ(info.arguments[0].name, "canvas");

	// An older signature of "_draw" is known: name-only lookups are skipped
	// for the current signature and used for the old one.
	ClassDB::add_virtual_compatibility_method("Scriptable", MethodInfo("_draw"));
	EXPECT_EQ(ClassDB::get_virtual_method_compatibility_hashes("Scriptable", "_draw").size(), 1);

	ObjectVXExtension ext;
	ext.virtual_lookup = [](void *, const StringName *p_name) -> void * {
		lookup_log.calls.push_back("name:" + std::string(String(*p_name).utf8().get_data()));
		return lookup_log.answer;
	};
	Scriptable *obj = memnew(Scriptable);
	ObjectTestAccess::attach_extension(obj, &ext, nullptr);

	void *slot = nullptr;
	lookup_log = LookupLog();
	obj->_vxvirtual_init_method_ptr(info.get_compatibility_hash(), slot, "_draw", false);
	EXPECT_EQ(slot, Object::VIRTUAL_NOT_FOUND);
	EXPECT_TRUE(lookup_log.calls.empty());
	int impl = 0;
	lookup_log.answer = &impl;
	obj->_vxvirtual_init_method_ptr(0, slot, "_draw", true);
	EXPECT_EQ(slot, &impl);
	EXPECT_EQ(lookup_log.calls, (std::vector<std::string>{ "name:_draw" }));

	// With a hash lookup, a null answer is final.
	ext.virtual_lookup_with_hash = [](void *, const StringName *, uint32_t p_hash) -> void * {
		lookup_log.calls.push_back("hash:" + std::to_string(p_hash));
		return nullptr;
	};
	lookup_log = LookupLog();
	obj->_vxvirtual_init_method_ptr(7, slot, "_other", false);
	EXPECT_EQ(slot, Object::VIRTUAL_NOT_FOUND);
	EXPECT_EQ(lookup_log.calls, (std::vector<std::string>{ "hash:7" }));

	ObjectTestAccess::attach_extension(obj, nullptr, nullptr);
	memdelete(obj);
}

// ---------------------------------------------------------------------------
// API hash

namespace {

class HashProbe : public Object {
	VXCLASS(HashProbe, Object);

public:
	void visible() {}
	void _hidden() {}
	void other(int) {}
};

} // namespace

TEST(ClassDBApiHash, SeedAloneForAnEmptyApi) {
	// No editor-extension class exists in this process: the version seed only.
	EXPECT_EQ(ClassDB::get_api_hash(ClassDB::API_EDITOR_EXTENSION), 0x51C8B3D2u);
}

TEST(ClassDBApiHash, WhatEntersTheHash) {
	ClassDB::set_current_api(ClassDB::API_EXTENSION);
	ClassDB::register_class<HashProbe>();
	ClassDB::set_current_api(ClassDB::API_CORE);
	const uint32_t base = ClassDB::get_api_hash(ClassDB::API_EXTENSION);
	EXPECT_NE(base, 0x51C8B3D2u);

	ClassDB::bind_method(D_METHOD("_hidden"), &HashProbe::_hidden);
	EXPECT_EQ(ClassDB::get_api_hash(ClassDB::API_EXTENSION), base);
	ClassDB::bind_method(D_METHOD("visible"), &HashProbe::visible);
	const uint32_t with_method = ClassDB::get_api_hash(ClassDB::API_EXTENSION);
	EXPECT_NE(with_method, base);

	// Constant binding order does not matter; values do.
	ClassDB::bind_integer_constant("HashProbe", StringName(), "B", 2);
	ClassDB::bind_integer_constant("HashProbe", StringName(), "A", 1);
	const uint32_t with_constants = ClassDB::get_api_hash(ClassDB::API_EXTENSION);
	EXPECT_NE(with_constants, with_method);

	// The core hash is cached: later registrations leave it as computed.
	const uint32_t core = ClassDB::get_api_hash(ClassDB::API_CORE);
	ClassDB::register_class<Scriptable>();
	EXPECT_EQ(ClassDB::get_api_hash(ClassDB::API_CORE), core);

	// Asking under a read guard works.
	ClassDB::Lock read(ClassDB::LOCK_READ);
	EXPECT_EQ(ClassDB::get_api_hash(ClassDB::API_EXTENSION), with_constants);
}
