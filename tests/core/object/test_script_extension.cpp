#include "core/object/script_extension.h"

#include "core/object/class_db.h"
#include "core/object/script_instance_extension.h"
#include "tests/core/object/object_test_access.h"
#include "tests/support/scripted_instance.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

Variant answer(const Variant &p_value) {
	return p_value;
}

class ScriptExtensionTest : public ::testing::Test {
protected:
	static void SetUpTestSuite() {
		ClassDB::register_abstract_class<Script>();
		ClassDB::register_class<ScriptExtension>();
	}
	void SetUp() override {
		script.instantiate();
		overrides = memnew(ScriptedInstance);
		script->set_script_instance(overrides);
	}
	// The script attached to the script object answers name with p_value.
	void override_with(const char *p_name, const Variant &p_value) {
		overrides->methods[p_name] = [p_value](const Variant **, int, Callable::CallError &) { return answer(p_value); };
	}
	int calls_of(const std::string &p_name) const {
		int n = 0;
		for (const ScriptedInstance::Received &r : overrides->received) {
			n += r.method == p_name;
		}
		return n;
	}

	Ref<ScriptExtension> script;
	ScriptedInstance *overrides = nullptr;
};

Dictionary method_dict(const String &p_name, int p_args) {
	MethodInfo info(p_name);
	for (int i = 0; i < p_args; i++) {
		info.arguments.push_back(PropertyInfo(Variant::INT, "a" + itos(i)));
	}
	return info.to_dictionary();
}

TEST_F(ScriptExtensionTest, ListsAndMapsAreAppendedInOrder) {
	Array methods;
	methods.push_back(method_dict("first", 1));
	methods.push_back(Variant(5)); // not a dictionary: an empty description
	methods.push_back(method_dict("second", 0));
	override_with("_get_script_method_list", methods);
	List<MethodInfo> list;
	list.push_back(MethodInfo("kept"));
	script->get_script_method_list(&list);
	ASSERT_EQ(list.size(), 4);
	EXPECT_EQ(list.front()->get().name, "kept");
	EXPECT_EQ(list.front()->next()->get().name, "first");
	EXPECT_EQ(list.front()->next()->get().arguments.size(), 1);
	EXPECT_EQ(list.back()->get().name, "second");

	// A list override that answers no array appends nothing.
	override_with("_get_script_signal_list", Variant(String("nope")));
	List<MethodInfo> signals;
	script->get_script_signal_list(&signals);
	EXPECT_TRUE(signals.is_empty());

	Array props;
	props.push_back(PropertyInfo(Variant::FLOAT, "speed").to_dictionary());
	override_with("_get_script_property_list", props);
	List<PropertyInfo> plist;
	script->get_script_property_list(&plist);
	ASSERT_EQ(plist.size(), 1);
	EXPECT_EQ(plist.front()->get().name, "speed");
	EXPECT_EQ(plist.front()->get().type, Variant::FLOAT);

	Dictionary constants;
	constants["a"] = 1;
	constants["b"] = 2;
	override_with("_get_constants", constants);
	HashMap<StringName, Variant> map;
	map["a"] = 0;
	map["c"] = 3;
	script->get_constants(&map);
	EXPECT_EQ(int64_t(map["a"]), 1);
	EXPECT_EQ(int64_t(map["b"]), 2);
	EXPECT_EQ(int64_t(map["c"]), 3);

	Array members;
	members.push_back(StringName("x"));
	members.push_back(String("y"));
	override_with("_get_members", members);
	HashSet<StringName> set;
	script->get_members(&set);
	EXPECT_TRUE(set.has("x"));
	EXPECT_TRUE(set.has("y"));
}

TEST_F(ScriptExtensionTest, ArgumentCountTakesOnlyIntegersFromTheOverride) {
	override_with("_get_method_info", method_dict("m", 3));
	struct Case {
		const char *what;
		Variant result;
		bool overridden;
		int count;
	};
	const Case cases[] = {
		{ "an integer", Variant(int64_t(2)), true, 2 },
		{ "a float", Variant(2.0), true, 3 },
		{ "nil", Variant(), true, 3 },
		{ "no override", Variant(), false, 3 },
	};
	for (const Case &c : cases) {
		overrides->methods.erase("_get_script_method_argument_count");
		if (c.overridden) {
			override_with("_get_script_method_argument_count", c.result);
		}
		bool valid = false;
		EXPECT_EQ(script->get_script_method_argument_count("m", &valid), c.count) << c.what;
		EXPECT_TRUE(valid) << c.what;
	}
}

TEST_F(ScriptExtensionTest, DefaultValueIsAskedOnlyWhenThereIsOne) {
	override_with("_has_property_default_value", false);
	override_with("_get_property_default_value", 9);
	Variant value = "untouched";
	EXPECT_FALSE(script->get_property_default_value("hp", value));
	EXPECT_EQ(value, Variant("untouched"));
	EXPECT_EQ(calls_of("_get_property_default_value"), 0);

	override_with("_has_property_default_value", true);
	EXPECT_TRUE(script->get_property_default_value("hp", value));
	EXPECT_EQ(int64_t(value), 9);
}

TEST_F(ScriptExtensionTest, MissingOverridesGiveDefaults) {
	ErrorCapture errors;
	// Optional ones are silent.
	EXPECT_FALSE(script->is_abstract());
	EXPECT_EQ(errors.count_reports(), 0u);
	// A reload nobody implements is reported and is not a success.
	EXPECT_EQ(script->reload(true), ERR_UNAVAILABLE);
	EXPECT_TRUE(errors.contains("Required virtual method ScriptExtension::_reload must be overridden before calling."));
	EXPECT_FALSE(script->can_instantiate());
	EXPECT_TRUE(script->get_base_script().is_null());
	EXPECT_EQ(script->get_member_line("x"), 0);
	EXPECT_EQ(script->get_rpc_config(), Variant());
	Object *target = memnew(Object);
	EXPECT_EQ(script->instance_create(target), nullptr);
	memdelete(target);
}

// The library side of the instance overrides.
struct InstanceLibrary {
	VXExtensionScriptInstanceDesc3 table {};
	int made = 0;
	static void *lookup(void *p_userdata, const StringName *p_name) {
		const String name = *p_name;
		if (name == "_instance_create" || name == "_placeholder_instance_create") {
			return reinterpret_cast<void *>(&create);
		}
		return nullptr;
	}
	static void create(void *p_instance, const void **p_args, void *r_ret) {
		InstanceLibrary *lib = static_cast<InstanceLibrary *>(p_instance);
		EXPECT_NE(*static_cast<Object *const *>(p_args[0]), nullptr);
		lib->made++;
		*static_cast<void **>(r_ret) = script_instance_create3(&lib->table, lib);
	}
};

TEST_F(ScriptExtensionTest, InstancesComeOnlyFromNativeOverrides) {
	// A script override's integer is no address.
	override_with("_instance_create", Variant(int64_t(0x1234)));
	Object *target = memnew(Object);
	{
		ErrorCapture errors;
		EXPECT_EQ(script->instance_create(target), nullptr);
		EXPECT_TRUE(errors.contains("cannot hand back a native address"));
	}
	override_with("_instance_create", Variant(int64_t(0)));
	{
		ErrorCapture errors;
		EXPECT_EQ(script->instance_create(target), nullptr);
		EXPECT_EQ(errors.count_reports(), 0u);
	}

	// The native override's instance is handed over as it came.
	overrides->methods.clear();
	InstanceLibrary lib;
	ObjectVXExtension ext;
	ext.class_userdata = &lib;
	ext.virtual_lookup = &InstanceLibrary::lookup;
	ObjectTestAccess::attach_extension(script.ptr(), &ext, &lib);
	ScriptInstance *made = script->instance_create(target);
	ASSERT_NE(made, nullptr);
	EXPECT_EQ(lib.made, 1);
	target->set_script_instance(made);
	memdelete(target);
	ObjectTestAccess::attach_extension(script.ptr(), nullptr, nullptr);
}

TEST_F(ScriptExtensionTest, PlaceholderErasureHandsOverTheAddress) {
	int64_t seen = 0;
	overrides->methods["_placeholder_erased"] = [&seen](const Variant **p_args, int p_argcount, Callable::CallError &) {
		EXPECT_EQ(p_argcount, 1);
		seen = int64_t(*p_args[0]);
		return Variant();
	};
	PlaceHolderScriptInstance *placeholder = reinterpret_cast<PlaceHolderScriptInstance *>(uintptr_t(0x40));
	script->_placeholder_erased(placeholder);
	EXPECT_EQ(seen, 0x40);
}

TEST_F(ScriptExtensionTest, BindsItsOverridablesWithPointerAndArrayDescriptions) {
	List<MethodInfo> list;
	ClassDB::get_virtual_methods("ScriptExtension", &list, true);
	std::map<std::string, MethodInfo> by_name;
	for (const List<MethodInfo>::Element *E = list.front(); E; E = E->next()) {
		by_name[E->get().name.utf8().get_data()] = E->get();
	}
	EXPECT_EQ(by_name.size(), 37u);
	const MethodInfo &create = by_name["_instance_create"];
	EXPECT_EQ(create.return_info.type, Variant::INT);
	EXPECT_EQ(create.return_info.hint, PROPERTY_HINT_INT_IS_POINTER);
	EXPECT_EQ(create.return_info.hint_string, "void");
	EXPECT_TRUE(create.flags & METHOD_FLAG_VIRTUAL_REQUIRED);
	EXPECT_TRUE(create.flags & METHOD_FLAG_CONST);
	const MethodInfo &signals = by_name["_get_script_signal_list"];
	EXPECT_EQ(signals.return_info.hint, PROPERTY_HINT_ARRAY_TYPE);
	EXPECT_EQ(signals.return_info.hint_string, "Dictionary");
	EXPECT_EQ(by_name["_get_members"].return_info.hint_string, "StringName");
	EXPECT_FALSE(by_name["_is_abstract"].flags & METHOD_FLAG_VIRTUAL_REQUIRED);
	EXPECT_FALSE(by_name["_get_class_icon_path"].flags & METHOD_FLAG_VIRTUAL_REQUIRED);
	EXPECT_FALSE(by_name["_editor_can_reload_from_file"].flags & METHOD_FLAG_CONST);
}

} // namespace
