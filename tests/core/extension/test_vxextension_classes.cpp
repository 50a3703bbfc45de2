// Classes defined by a native extension: registration through the interface
// functions (every record version), members, unregistration, and calls into
// the library through its method binds.
#include "core/extension/vxextension.h"
#include "core/extension/vxextension_function_loader.h"
#include "core/extension/vxextension_manager.h"
#include "core/extension/vxextension_method_bind.h"
#include "core/object/class_db.h"
#include "core/object/script_language.h"

#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

typedef void (*RegisterClass5)(VXExtensionClassLibraryPtr, const StringName *, const StringName *, const VXExtensionClassDesc5 *);
typedef void (*RegisterMethod)(VXExtensionClassLibraryPtr, const StringName *, const VXExtensionMethodDesc *);
typedef void (*UnregisterClass)(VXExtensionClassLibraryPtr, const StringName *);

// The native classes the extension classes below derive from.
void register_native_parents() {
	static bool registered = false;
	if (!registered) {
		ClassDB::register_class<RefCounted>();
		ClassDB::register_abstract_class<Script>();
		registered = true;
	}
}

template <typename F>
F lookup(const char *p_name) {
	return reinterpret_cast<F>(VXExtension::get_interface_function(p_name));
}

// The library side of an instance: what the callbacks saw.
struct Counter {
	int64_t value = 0;
	std::vector<std::string> seen;
};
Counter counter;

void notify_current(void *, int32_t, bool) {}
void notify_basic(void *, int32_t) {}
void release_current(void *, const ExtensionPropertyInfo *, uint32_t) {}
void release_basic(void *, const ExtensionPropertyInfo *) {}
Object *create_basic(void *) { return nullptr; }

Object *create_instance(void *p_class_data, bool) {
	Object *object = memnew(Object);
	ClassDB::set_object_extension_instance(object, *static_cast<StringName *>(p_class_data), &counter);
	return object;
}
void free_instance(void *, void *) {}

// add(a, b = 10): records the instance it was given and the arguments.
void add_call(void *p_method_data, void *p_instance, const Variant *const *p_args, int64_t p_count, Variant *r_ret, VXExtensionCallErrorRecord *r_error) {
	counter.seen.push_back(std::string(static_cast<const char *>(p_method_data)) + (p_instance ? ":instance" : ":static") + ":" + std::to_string(p_count));
	int64_t sum = 0;
	for (int64_t i = 0; i < p_count; i++) {
		sum += int64_t(*p_args[i]);
	}
	*r_ret = sum;
	(void)r_error;
}
void add_ptrcall(void *, void *p_instance, const void *const *p_args, void *r_ret) {
	counter.seen.push_back(p_instance ? "ptr:instance" : "ptr:static");
	if (r_ret) {
		*static_cast<int64_t *>(r_ret) = *static_cast<const int64_t *>(p_args[0]) + *static_cast<const int64_t *>(p_args[1]);
	}
}
Object *returned_object = nullptr;
void object_ptrcall(void *, void *, const void *const *, void *r_ret) {
	*static_cast<Object **>(r_ret) = returned_object;
}

class VXExtensionClasses : public testing::Test {
protected:
	Ref<VXExtension> library;
	Ref<VXExtension> other_library;
	StringName class_data = "ExtCounter";

	void SetUp() override {
		counter = Counter();
		register_native_parents();
		VXExtension::initialize_interface();
		library.instantiate();
		other_library.instantiate();
	}
	void TearDown() override {
		library.unref();
		other_library.unref();
		VXExtension::finalize_interface();
	}

	VXExtensionClassDesc5 concrete_desc() {
		VXExtensionClassDesc5 desc = {};
		desc.exposed_class = 1;
		desc.create_fn = &create_instance;
		desc.free_fn = &free_instance;
		desc.class_data = &class_data;
		return desc;
	}

	void register5(VXExtension *p_library, const StringName &p_name, const StringName &p_parent, const VXExtensionClassDesc5 &p_desc) {
		lookup<RegisterClass5>("classdb_register_extension_class5")(p_library, &p_name, &p_parent, &p_desc);
	}

	void add_method(const StringName &p_class, const StringName &p_name, uint32_t p_flags, VXExtensionClassMethodPtrCall p_ptrcall = &add_ptrcall, uint32_t p_return_type = Variant::INT, uint32_t p_argument_count = 2) {
		const StringName arg_a = "a";
		const StringName arg_b = "b";
		const StringName no_class;
		const String no_hint;
		const VXExtensionPropertyDesc args[2] = {
			{ Variant::INT, &arg_a, &no_class, 0, &no_hint, 6 },
			{ Variant::INT, &arg_b, &no_class, 0, &no_hint, 6 },
		};
		const int32_t metadata[2] = { 3, 4 };
		const VXExtensionPropertyDesc ret = { p_return_type, &no_class, &no_class, 0, &no_hint, 6 };
		const Variant ten = 10;
		const Variant *defaults[1] = { &ten };
		VXExtensionMethodDesc desc = {};
		desc.name = &p_name;
		desc.method_data = const_cast<char *>("add");
		desc.call_fn = &add_call;
		desc.ptrcall_fn = p_ptrcall;
		desc.flags = p_flags;
		desc.has_return = 1;
		desc.return_info = &ret;
		desc.return_metadata = 5;
		desc.argument_count = p_argument_count;
		desc.argument_infos = args;
		desc.argument_metadata = metadata;
		desc.default_count = p_argument_count > 0 ? 1 : 0;
		desc.default_values = defaults;
		lookup<RegisterMethod>("classdb_register_extension_class_method")(library.ptr(), &p_class, &desc);
	}
};

} // namespace

TEST_F(VXExtensionClasses, RegisteredClassIsCreatedByNameAndGoneWhenUnregistered) {
	register5(library.ptr(), "ExtCounter", "RefCounted", concrete_desc());
	ASSERT_TRUE(ClassDB::class_exists("ExtCounter"));
	EXPECT_EQ(ClassDB::get_parent_class("ExtCounter"), StringName("RefCounted"));
	EXPECT_EQ(ClassDB::get_api_type("ExtCounter"), ClassDB::API_EXTENSION);
	ASSERT_TRUE(library->has_extension_class("ExtCounter"));

	Object *object = ClassDB::instantiate("ExtCounter");
	ASSERT_NE(object, nullptr);
	EXPECT_EQ(object->_get_extension_instance(), &counter);
	memdelete(object);

	const StringName name = "ExtCounter";
	lookup<UnregisterClass>("classdb_unregister_extension_class")(library.ptr(), &name);
	EXPECT_FALSE(ClassDB::class_exists("ExtCounter"));
	EXPECT_FALSE(library->has_extension_class("ExtCounter"));

	ErrorCapture errors;
	lookup<UnregisterClass>("classdb_unregister_extension_class")(library.ptr(), &name);
	EXPECT_TRUE(errors.contains("Attempt to unregister unexisting extension class 'ExtCounter'."));
}

TEST_F(VXExtensionClasses, RefusedClassesLeaveNothingBehind) {
	register5(other_library.ptr(), "ExtOtherBase", "RefCounted", concrete_desc());
	struct Case {
		const char *name;
		const char *parent;
		const char *report;
	};
	const Case cases[] = {
		{ "Ext Spaced", "Object", "Attempt to register extension class 'Ext Spaced', which is not a valid class identifier." },
		{ "1Ext", "Object", "Attempt to register extension class '1Ext', which is not a valid class identifier." },
		{ "Object", "Object", "Attempt to register extension class 'Object', which appears to be already registered." },
		{ "ExtOrphan", "NoSuchParent", "Attempt to register an extension class 'ExtOrphan' using non-existing parent class 'NoSuchParent'." },
		// A parent from another library cannot be linked to.
		{ "ExtCrossLibrary", "ExtOtherBase", "Unimplemented yet" },
		// The class database refuses a concrete class under an abstract
		// native one; the library must not keep it either.
		{ "ExtScript", "Script", "Extension class 'ExtScript' cannot extend native abstract class 'Script'." },
	};
	for (const Case &c : cases) {
		ErrorCapture errors;
		register5(library.ptr(), c.name, c.parent, concrete_desc());
		EXPECT_TRUE(errors.contains(c.report)) << c.name;
		EXPECT_FALSE(library->has_extension_class(c.name)) << c.name;
		if (String(c.name) != "Object") {
			EXPECT_FALSE(ClassDB::class_exists(c.name)) << c.name;
		}
	}
	// Members of a refused class are refused by the library's own list.
	ErrorCapture errors;
	add_method("ExtScript", "add", METHOD_FLAGS_DEFAULT);
	EXPECT_TRUE(errors.contains("Attempt to register extension method 'add' for unexisting class 'ExtScript'."));
}

TEST_F(VXExtensionClasses, ParentOfTheSameLibraryIsLinkedAndOutlivesItsChild) {
	register5(library.ptr(), "ExtBase", "RefCounted", concrete_desc());
	register5(library.ptr(), "ExtDerived", "ExtBase", concrete_desc());
	const ObjectVXExtension *base = library->get_extension_class("ExtBase");
	const ObjectVXExtension *derived = library->get_extension_class("ExtDerived");
	ASSERT_NE(base, nullptr);
	ASSERT_NE(derived, nullptr);
	EXPECT_EQ(derived->parent, base);
	ASSERT_EQ(base->children.size(), 1);
	EXPECT_EQ(base->children[0], derived);

	const StringName base_name = "ExtBase";
	const StringName derived_name = "ExtDerived";
	{
		ErrorCapture errors;
		lookup<UnregisterClass>("classdb_unregister_extension_class")(library.ptr(), &base_name);
		EXPECT_TRUE(errors.contains("Attempt to unregister class 'ExtBase' while other extension classes inherit from it."));
		EXPECT_TRUE(ClassDB::class_exists("ExtBase"));
	}
	lookup<UnregisterClass>("classdb_unregister_extension_class")(library.ptr(), &derived_name);
	EXPECT_TRUE(base->children.is_empty());
	lookup<UnregisterClass>("classdb_unregister_extension_class")(library.ptr(), &base_name);
	EXPECT_FALSE(ClassDB::class_exists("ExtBase"));
}

TEST_F(VXExtensionClasses, OlderRecordsKeepTheirCallbackForms) {
	typedef void (*Register1)(VXExtensionClassLibraryPtr, const StringName *, const StringName *, const VXExtensionClassDesc *);
	typedef void (*Register2)(VXExtensionClassLibraryPtr, const StringName *, const StringName *, const VXExtensionClassDesc2 *);
	typedef void (*Register3)(VXExtensionClassLibraryPtr, const StringName *, const StringName *, const VXExtensionClassDesc3 *);
	typedef void (*Register4)(VXExtensionClassLibraryPtr, const StringName *, const StringName *, const VXExtensionClassDesc4 *);
	const StringName parent = "RefCounted";

	VXExtensionClassDesc v1 = {};
	v1.notify_fn = &notify_basic;
	v1.release_property_list_fn = &release_basic;
	v1.create_fn = &create_basic;
	const StringName n1 = "ExtV1";
	lookup<Register1>("classdb_register_extension_class")(library.ptr(), &n1, &parent, &v1);
	const ObjectVXExtension *e1 = library->get_extension_class(n1);
	ASSERT_NE(e1, nullptr);
	EXPECT_TRUE(e1->is_exposed);
	EXPECT_FALSE(e1->instantiable_unexposed);
	EXPECT_EQ(e1->notify, nullptr);
	EXPECT_EQ(e1->notify_basic, &notify_basic);
	EXPECT_EQ(e1->free_property_list_basic, &release_basic);
	EXPECT_EQ(e1->create_instance_basic, &create_basic);
	EXPECT_EQ(e1->create_instance, nullptr);

	VXExtensionClassDesc2 v2 = {};
	v2.exposed_class = 1;
	v2.notify_fn = &notify_current;
	v2.release_property_list_fn = &release_basic;
	const StringName n2 = "ExtV2";
	lookup<Register2>("classdb_register_extension_class2")(library.ptr(), &n2, &parent, &v2);
	const ObjectVXExtension *e2 = library->get_extension_class(n2);
	ASSERT_NE(e2, nullptr);
	EXPECT_EQ(e2->notify, &notify_current);
	EXPECT_EQ(e2->free_property_list_basic, &release_basic);
	EXPECT_EQ(e2->free_property_list, nullptr);

	VXExtensionClassDesc3 v3 = {};
	v3.exposed_class = 1;
	v3.release_property_list_fn = &release_current;
	const StringName n3 = "ExtV3";
	lookup<Register3>("classdb_register_extension_class3")(library.ptr(), &n3, &parent, &v3);
	const ObjectVXExtension *e3 = library->get_extension_class(n3);
	ASSERT_NE(e3, nullptr);
	EXPECT_EQ(e3->free_property_list, &release_current);
	EXPECT_EQ(e3->free_property_list_basic, nullptr);

	// Unexposed: the fourth version still creates by name, the fifth not.
	VXExtensionClassDesc4 v4 = concrete_desc();
	v4.exposed_class = 0;
	const StringName n4 = "ExtV4";
	lookup<Register4>("classdb_register_extension_class4")(library.ptr(), &n4, &parent, &v4);
	register5(library.ptr(), "ExtV5", "RefCounted", v4);
	EXPECT_TRUE(library->get_extension_class(n4)->instantiable_unexposed);
	EXPECT_FALSE(library->get_extension_class("ExtV5")->instantiable_unexposed);
	class_data = "ExtV4";
	Object *object = ClassDB::instantiate("ExtV4");
	EXPECT_NE(object, nullptr);
	if (object) {
		memdelete(object);
	}
	ErrorCapture errors;
	EXPECT_EQ(ClassDB::instantiate("ExtV5"), nullptr);
	EXPECT_TRUE(errors.contains("Class 'ExtV5' isn't exposed."));
}

TEST_F(VXExtensionClasses, IconPathsAndMembers) {
	const String icon = "res://icon.svg";
	const String empty;
	VXExtensionClassDesc5 with_icon = concrete_desc();
	with_icon.icon_path = &icon;
	VXExtensionClassDesc5 empty_icon = concrete_desc();
	empty_icon.icon_path = &empty;
	register5(library.ptr(), "ExtIcon", "RefCounted", with_icon);
	register5(library.ptr(), "ExtNoIcon", "RefCounted", empty_icon);
	EXPECT_EQ(library->class_icon_paths["ExtIcon"], icon);
	EXPECT_FALSE(library->class_icon_paths.has("ExtNoIcon"));

	add_method("ExtIcon", "set_value", METHOD_FLAGS_DEFAULT, &add_ptrcall, Variant::INT, 1);
	add_method("ExtIcon", "get_value", METHOD_FLAGS_DEFAULT, &add_ptrcall, Variant::INT, 0);
	const StringName cls = "ExtIcon";
	const StringName prop = "value";
	const StringName setter = "set_value";
	const StringName getter = "get_value";
	const StringName none;
	const String hint;
	const VXExtensionPropertyDesc info = { Variant::INT, &prop, &none, 0, &hint, 6 };
	typedef void (*RegisterProperty)(VXExtensionClassLibraryPtr, const StringName *, const VXExtensionPropertyDesc *, const StringName *, const StringName *);
	lookup<RegisterProperty>("classdb_register_extension_class_property")(library.ptr(), &cls, &info, &setter, &getter);
	EXPECT_EQ(ClassDB::get_property_setter(cls, prop), setter);
	bool valid = false;
	EXPECT_EQ(ClassDB::get_property_index(cls, prop, &valid), -1);
	EXPECT_TRUE(valid);

	typedef void (*RegisterConstant)(VXExtensionClassLibraryPtr, const StringName *, const StringName *, const StringName *, int64_t, uint8_t);
	const StringName enum_name = "Mode";
	const StringName constant = "MODE_FAST";
	lookup<RegisterConstant>("classdb_register_extension_class_integer_constant")(library.ptr(), &cls, &enum_name, &constant, 7, 0);
	EXPECT_EQ(ClassDB::get_integer_constant(cls, constant), 7);
	EXPECT_EQ(ClassDB::get_integer_constant_enum(cls, constant), enum_name);

	typedef void (*RegisterSignal)(VXExtensionClassLibraryPtr, const StringName *, const StringName *, const VXExtensionPropertyDesc *, int64_t);
	const StringName changed = "changed";
	const StringName moved = "moved";
	lookup<RegisterSignal>("classdb_register_extension_class_signal")(library.ptr(), &cls, &changed, nullptr, -1);
	lookup<RegisterSignal>("classdb_register_extension_class_signal")(library.ptr(), &cls, &moved, &info, 1);
	MethodInfo signal;
	ASSERT_TRUE(ClassDB::get_signal(cls, changed, &signal));
	EXPECT_TRUE(signal.arguments.is_empty());
	ASSERT_TRUE(ClassDB::get_signal(cls, moved, &signal));
	ASSERT_EQ(signal.arguments.size(), 1);
	EXPECT_EQ(signal.arguments[0].name, "value");

	typedef void (*RegisterGroup)(VXExtensionClassLibraryPtr, const StringName *, const String *, const String *);
	const String group = "Motion";
	const String prefix = "motion_";
	lookup<RegisterGroup>("classdb_register_extension_class_property_group")(library.ptr(), &cls, &group, &prefix);
	lookup<RegisterGroup>("classdb_register_extension_class_property_subgroup")(library.ptr(), &cls, &group, &prefix);
	List<PropertyInfo> properties;
	ClassDB::get_property_list(cls, &properties, true);
	int groups = 0;
	for (const List<PropertyInfo>::Element *E = properties.front(); E; E = E->next()) {
		const PropertyInfo &p = E->get();
		groups += (p.name == group && p.hint_string == prefix && (p.usage & (PROPERTY_USAGE_GROUP | PROPERTY_USAGE_SUBGROUP))) ? 1 : 0;
	}
	EXPECT_EQ(groups, 2);

	// Virtual methods go to the class database directly.
	typedef void (*RegisterVirtual)(VXExtensionClassLibraryPtr, const StringName *, const ExtensionVirtualMethodInfo *);
	const StringName virtual_name = "_tick";
	ExtensionVirtualMethodInfo virtual_info;
	virtual_info.name = &virtual_name;
	virtual_info.return_value = { Variant::NIL, &none, &none, 0, &hint, 6 };
	lookup<RegisterVirtual>("classdb_register_extension_class_virtual_method")(library.ptr(), &cls, &virtual_info);
	List<MethodInfo> virtuals;
	ClassDB::get_virtual_methods(cls, &virtuals, true);
	ASSERT_EQ(virtuals.size(), 1);
	EXPECT_EQ(virtuals.front()->get().name, "_tick");

	ErrorCapture errors;
	const StringName missing = "ExtMissing";
	lookup<RegisterConstant>("classdb_register_extension_class_integer_constant")(library.ptr(), &missing, &enum_name, &constant, 7, 0);
	lookup<RegisterSignal>("classdb_register_extension_class_signal")(library.ptr(), &missing, &changed, nullptr, 0);
	EXPECT_TRUE(errors.contains("Attempt to register extension constant 'MODE_FAST' for unexisting class 'ExtMissing'."));
	EXPECT_TRUE(errors.contains("Attempt to register extension class signal 'changed' for unexisting class 'ExtMissing'."));
	lookup<RegisterGroup>("classdb_register_extension_class_property_group")(library.ptr(), &missing, &group, &prefix);
	EXPECT_TRUE(errors.contains("Attempt to register extension class property group 'Motion' for unexisting class 'ExtMissing'."));
	lookup<RegisterVirtual>("classdb_register_extension_class_virtual_method")(library.ptr(), &missing, &virtual_info);
	EXPECT_TRUE(errors.contains("Request for nonexistent class 'ExtMissing'."));
	// Null pointers from the library are reported, not followed.
	lookup<RegisterProperty>("classdb_register_extension_class_property")(library.ptr(), &cls, nullptr, &setter, &getter);
	lookup<RegisterClass5>("classdb_register_extension_class5")(library.ptr(), &missing, nullptr, nullptr);
	EXPECT_TRUE(errors.contains("Parameter \"p_info\" is null."));
	EXPECT_TRUE(errors.contains("Parameter \"p_parent_class_name\" is null."));
}

TEST_F(VXExtensionClasses, MethodBindDescribesAndCallsTheLibrary) {
	register5(library.ptr(), "ExtCounter", "RefCounted", concrete_desc());
	add_method("ExtCounter", "add", METHOD_FLAG_CONST);
	add_method("ExtCounter", "add_static", METHOD_FLAG_CONST | METHOD_FLAG_STATIC);
	MethodBind *bind = ClassDB::get_method("ExtCounter", "add");
	ASSERT_NE(bind, nullptr);
	EXPECT_TRUE(bind->is_const());
	EXPECT_FALSE(bind->is_static());
	EXPECT_EQ(bind->get_argument_count(), 2);
	EXPECT_EQ(bind->get_argument_type(-1), Variant::INT);
	EXPECT_EQ(bind->get_argument_info(1).name, "b");
	EXPECT_EQ(bind->get_argument_metadata(-1), 5);
	EXPECT_EQ(bind->get_argument_metadata(0), 3);
	EXPECT_EQ(bind->get_default_argument_count(), 1);

	Object *object = ClassDB::instantiate("ExtCounter");
	ASSERT_NE(object, nullptr);
	const Variant one = 1, two = 2, three = 3;
	const Variant *args[3] = { &one, &two, &three };
	struct Case {
		int count;
		Callable::CallError::Error error;
		int64_t result;
	};
	// The missing second argument comes from the default; counts outside
	// the declared range never reach the library.
	const Case cases[] = {
		{ 2, Callable::CallError::CALL_OK, 3 },
		{ 1, Callable::CallError::CALL_OK, 11 },
		{ 0, Callable::CallError::CALL_TOO_FEW_ARGUMENTS, 0 },
		{ 3, Callable::CallError::CALL_TOO_MANY_ARGUMENTS, 0 },
	};
	for (const Case &c : cases) {
		counter.seen.clear();
		Callable::CallError ce;
		const Variant ret = bind->call(object, args, c.count, ce);
		EXPECT_EQ(ce.error, c.error) << c.count;
		if (c.error == Callable::CallError::CALL_OK) {
			EXPECT_EQ(int64_t(ret), c.result) << c.count;
			EXPECT_EQ(counter.seen, std::vector<std::string>{ "add:instance:2" }) << c.count;
		} else {
			EXPECT_TRUE(counter.seen.empty()) << c.count;
			EXPECT_EQ(ce.expected, 1 + (c.count > 2)) << c.count;
		}
	}

	// A static method is given no instance even when an object is passed.
	counter.seen.clear();
	Callable::CallError ce;
	ClassDB::get_method("ExtCounter", "add_static")->call(object, args, 2, ce);
	EXPECT_EQ(counter.seen, std::vector<std::string>{ "add:static:2" });

	// The validated call hands over payload pointers and writes in place.
	counter.seen.clear();
	Variant ret = "replaced";
	bind->validated_call(object, args, &ret);
	EXPECT_EQ(ret.get_type(), Variant::INT);
	EXPECT_EQ(int64_t(ret), 3);
	EXPECT_EQ(counter.seen, std::vector<std::string>{ "ptr:instance" });
	memdelete(object);
}

TEST_F(VXExtensionClasses, ValidatedCallOfObjectReturnAndVarargRefusals) {
	register5(library.ptr(), "ExtCounter", "RefCounted", concrete_desc());
	add_method("ExtCounter", "make", METHOD_FLAGS_DEFAULT, &object_ptrcall, Variant::OBJECT);
	add_method("ExtCounter", "sum_all", METHOD_FLAG_VARARG);
	Object *object = ClassDB::instantiate("ExtCounter");
	ASSERT_NE(object, nullptr);
	const Variant one = 1, two = 2;
	const Variant *args[2] = { &one, &two };

	Object *target = memnew(Object);
	for (Object *written : { target, static_cast<Object *>(nullptr) }) {
		returned_object = written;
		Variant ret;
		ClassDB::get_method("ExtCounter", "make")->validated_call(object, args, &ret);
		EXPECT_EQ(ret.get_type(), Variant::OBJECT);
		EXPECT_EQ(ObjectID(ret), written ? written->get_instance_id() : ObjectID());
	}

	MethodBind *vararg = ClassDB::get_method("ExtCounter", "sum_all");
	ASSERT_NE(vararg, nullptr);
	EXPECT_TRUE(vararg->is_vararg());
	counter.seen.clear();
	{
		ErrorCapture errors;
		Variant ret = 99;
		vararg->validated_call(object, args, &ret);
		int64_t raw = 99;
		const void *ptr_args[2] = { &raw, &raw };
		vararg->ptrcall(object, ptr_args, &raw);
		EXPECT_TRUE(errors.contains("Vararg methods don't have validated call support. This is most likely an engine bug."));
		EXPECT_TRUE(errors.contains("Vararg methods don't have ptrcall support. This is most likely an engine bug."));
		EXPECT_EQ(int64_t(ret), 99);
		EXPECT_EQ(raw, 99);
		EXPECT_TRUE(counter.seen.empty());
	}
	// The general call takes any count for a vararg method.
	Callable::CallError ce;
	const Variant *many[3] = { &one, &two, &two };
	EXPECT_EQ(int64_t(vararg->call(object, many, 3, ce)), 5);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
	memdelete(target);
	memdelete(object);
}

namespace {

// A library that registers a class while it initializes and never lets it
// go: closing it must take the class out of the class database.
VXExtensionInterfaceGetProcAddress forgetful_lookup = nullptr;
VXExtensionClassLibraryPtr forgetful_handle = nullptr;
int forgetful_class_data = 0;

void forgetful_init(void *, int32_t p_level) {
	if (p_level != VXExtension::INITIALIZATION_LEVEL_SCENE) {
		return;
	}
	const StringName name = "ExtForgotten";
	const StringName parent = "RefCounted";
	VXExtensionClassDesc5 desc = {};
	desc.exposed_class = 1;
	desc.class_data = &forgetful_class_data;
	reinterpret_cast<RegisterClass5>(forgetful_lookup("classdb_register_extension_class5"))(forgetful_handle, &name, &parent, &desc);
}
void forgetful_deinit(void *, int32_t) {}

uint8_t forgetful_entry(VXExtensionInterfaceGetProcAddress p_lookup, VXExtensionClassLibraryPtr p_library, VXExtensionInitialization *r_init) {
	forgetful_lookup = p_lookup;
	forgetful_handle = p_library;
	r_init->minimum_initialization_level = VXExtension::INITIALIZATION_LEVEL_SCENE;
	r_init->userdata = nullptr;
	r_init->initialize = &forgetful_init;
	r_init->deinitialize = &forgetful_deinit;
	return 1;
}
const VXExtensionInitializationFunction FORGETFUL_ENTRY = &forgetful_entry;

} // namespace

TEST(VXExtensionUnloading, UnloadingTakesTheLibraryClassesOut) {
	register_native_parents();
	VXExtension::initialize_interface();
	VXExtensionManager *manager = memnew(VXExtensionManager);
	manager->initialize_extensions(VXExtension::INITIALIZATION_LEVEL_CORE);
	manager->initialize_extensions(VXExtension::INITIALIZATION_LEVEL_SERVERS);
	manager->initialize_extensions(VXExtension::INITIALIZATION_LEVEL_SCENE);
	ASSERT_EQ(manager->load_extension_from_function("liborvex://forgetful", &FORGETFUL_ENTRY), VXExtensionManager::LOAD_STATUS_OK);
	EXPECT_TRUE(ClassDB::class_exists("ExtForgotten"));
	EXPECT_EQ(manager->unload_extension("liborvex://forgetful"), VXExtensionManager::LOAD_STATUS_OK);
	EXPECT_FALSE(ClassDB::class_exists("ExtForgotten"));
	memdelete(manager);
	VXExtension::finalize_interface();
}
