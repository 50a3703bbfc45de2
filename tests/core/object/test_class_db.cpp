#include "core/object/class_db.h"
#include "core/object/ref_counted.h"
#include "tests/core/object/object_test_access.h"
#include "tests/support/test_os.h"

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
