#include "core/object/script_instance_extension.h"

#include "core/object/class_db.h"
#include "tests/core/object/script_test_fakes.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

namespace {

// The library side: one instance-data record that every callback reads and
// writes, so a test can see what the engine passed and what it freed.
struct LibraryInstance {
	std::vector<std::string> calls;
	int released = 0;
	int property_releases = 0;
	uint32_t released_count = 99;
	const void *released_list = nullptr;
	int method_releases = 0;
	int64_t last_argcount = -1;
	std::vector<std::pair<int, int>> notifications; // (code, reversed or -1 for the old form)
	Object *owner = nullptr;
	Object *script = nullptr;
	ScriptLanguage *language = nullptr;
	bool validate_answer = true;
	std::vector<ExtensionPropertyInfo> properties;
	StringName hp = "hp";
	StringName jump = "jump";
	StringName height = "height";
	ExtensionPropertyInfo jump_args[1];
	Variant jump_defaults[1] = { Variant(2.5) };
	ExtensionMethodInfo methods[1];
	StringName changed_name = "renamed";
	StringName changed_class = "Node";
	String changed_hint = "changed";
};

LibraryInstance &lib(void *p_instance) { return *static_cast<LibraryInstance *>(p_instance); }

ExtensionBool lib_set(void *p_inst, const StringName *p_name, const Variant *) {
	lib(p_inst).calls.push_back("set");
	return *p_name == lib(p_inst).hp;
}
ExtensionBool lib_get(void *p_inst, const StringName *p_name, Variant *r_ret) {
	if (*p_name == lib(p_inst).hp) {
		*r_ret = 7;
		return 1;
	}
	return 0;
}
const ExtensionPropertyInfo *lib_property_list(void *p_inst, uint32_t *r_count) {
	*r_count = uint32_t(lib(p_inst).properties.size());
	return lib(p_inst).properties.data();
}
void lib_release_properties(void *p_inst, const ExtensionPropertyInfo *p_list, uint32_t p_count) {
	lib(p_inst).property_releases++;
	lib(p_inst).released_count = p_count;
	lib(p_inst).released_list = p_list;
}
void lib_release_properties_old(void *p_inst, const ExtensionPropertyInfo *p_list) {
	lib(p_inst).property_releases++;
	lib(p_inst).released_list = p_list;
}
const ExtensionMethodInfo *lib_method_list(void *p_inst, uint32_t *r_count) {
	LibraryInstance &l = lib(p_inst);
	l.jump_args[0] = { uint32_t(Variant::FLOAT), &l.height, nullptr, 0, nullptr, 6 };
	l.methods[0].name = &l.jump;
	l.methods[0].return_value.type = uint32_t(Variant::BOOL);
	l.methods[0].flags = METHOD_FLAG_CONST;
	l.methods[0].id = 12;
	l.methods[0].argument_count = 1;
	l.methods[0].arguments = l.jump_args;
	l.methods[0].default_argument_count = 1;
	l.methods[0].default_arguments = l.jump_defaults;
	*r_count = 1;
	return l.methods;
}
void lib_release_methods(void *p_inst, const ExtensionMethodInfo *, uint32_t) { lib(p_inst).method_releases++; }
void lib_release_methods_old(void *p_inst, const ExtensionMethodInfo *) { lib(p_inst).method_releases++; }
ExtensionBool lib_validate(void *p_inst, ExtensionPropertyInfo *p_property) {
	LibraryInstance &l = lib(p_inst);
	p_property->type = uint32_t(Variant::STRING);
	p_property->name = &l.changed_name;
	p_property->class_name = &l.changed_class;
	p_property->hint = PROPERTY_HINT_ENUM;
	p_property->hint_string = &l.changed_hint;
	p_property->usage = PROPERTY_USAGE_EDITOR;
	return l.validate_answer ? 1 : 0;
}
void lib_call(void *p_inst, const StringName *p_method, const Variant *const *p_args, int64_t p_argcount, Variant *r_return, VXExtensionCallErrorRecord *r_error) {
	LibraryInstance &l = lib(p_inst);
	l.last_argcount = p_argcount;
	if (*p_method == l.jump) {
		*r_return = int64_t(*p_args[0]) * 2;
		r_error->error = 0;
		r_error->argument = 5; // copied back even on success
		r_error->expected = 6;
		return;
	}
	r_error->error = Callable::CallError::CALL_INVALID_ARGUMENT;
	r_error->argument = 1;
	r_error->expected = Variant::INT;
}
void lib_notification(void *p_inst, int32_t p_what, ExtensionBool p_reversed) { lib(p_inst).notifications.push_back({ p_what, p_reversed ? 1 : 0 }); }
void lib_notification_old(void *p_inst, int32_t p_what) { lib(p_inst).notifications.push_back({ p_what, -1 }); }
void lib_to_string(void *, ExtensionBool *, String *r_out) { *r_out = "text"; } // never sets the flag
void lib_release(void *p_inst) { lib(p_inst).released++; }
Object *lib_owner(void *p_inst) { return lib(p_inst).owner; }
Object *lib_script(void *p_inst) { return lib(p_inst).script; }
ScriptLanguage *lib_language(void *p_inst) { return lib(p_inst).language; }
int64_t lib_argument_count(void *p_inst, const StringName *p_name, ExtensionBool *r_is_valid) {
	*r_is_valid = *p_name == lib(p_inst).jump;
	return 1;
}
ExtensionBool lib_keep_owner(void *) { return 0; }

VXExtensionScriptInstanceDesc3 full_table() {
	VXExtensionScriptInstanceDesc3 t {};
	t.set = lib_set;
	t.get = lib_get;
	t.get_property_list = lib_property_list;
	t.release_property_list = lib_release_properties;
	t.get_method_list = lib_method_list;
	t.release_method_list = lib_release_methods;
	t.validate_property = lib_validate;
	t.call = lib_call;
	t.notification = lib_notification;
	t.to_string = lib_to_string;
	t.get_owner = lib_owner;
	t.get_script = lib_script;
	t.get_language = lib_language;
	t.get_method_argument_count = lib_argument_count;
	t.release_instance = lib_release;
	return t;
}

ScriptInstance *as_instance(void *p_opaque) { return static_cast<ScriptInstance *>(p_opaque); }

TEST(ScriptInstanceExtension, TableOrderIsTheInterfaceOrder) {
	EXPECT_EQ(offsetof(VXExtensionScriptInstanceDesc3, validate_property), 12 * sizeof(void *));
	EXPECT_EQ(offsetof(VXExtensionScriptInstanceDesc3, call), 15 * sizeof(void *));
	EXPECT_EQ(offsetof(VXExtensionScriptInstanceDesc3, release_instance), 25 * sizeof(void *));
	EXPECT_EQ(offsetof(VXExtensionScriptInstanceDesc2, notification), 15 * sizeof(void *));
	EXPECT_EQ(offsetof(VXExtensionScriptInstanceDesc, notification), 13 * sizeof(void *));
	EXPECT_LT(offsetof(ExtensionMethodInfo, return_value), offsetof(ExtensionMethodInfo, flags));
	EXPECT_LT(offsetof(ExtensionMethodInfo, flags), offsetof(ExtensionMethodInfo, id));
	EXPECT_LT(offsetof(ExtensionMethodInfo, argument_count), offsetof(ExtensionMethodInfo, arguments));
	EXPECT_LT(offsetof(ExtensionMethodInfo, default_argument_count), offsetof(ExtensionMethodInfo, default_arguments));
}

TEST(ScriptInstanceExtension, ForwardsEveryOperationThroughACurrentTable) {
	VXExtensionScriptInstanceDesc3 table = full_table();
	LibraryInstance data;
	const StringName name_a("a"), cls("Resource");
	const String hint("x");
	data.properties.push_back({ uint32_t(Variant::INT), &name_a, &cls, PROPERTY_HINT_RANGE, &hint, PROPERTY_USAGE_STORAGE });
	Object owner;
	data.owner = &owner;
	TestScriptLanguage language;
	data.language = &language;
	ScriptInstance *si = as_instance(script_instance_create3(&table, &data));

	EXPECT_TRUE(si->set("hp", 1));
	EXPECT_FALSE(si->set("mp", 1));
	Variant v;
	EXPECT_TRUE(si->get("hp", v));
	EXPECT_EQ(int64_t(v), 7);

	List<PropertyInfo> props;
	si->get_property_list(&props);
	ASSERT_EQ(props.size(), 1);
	EXPECT_EQ(props.front()->get().name, "a");
	EXPECT_EQ(props.front()->get().class_name, StringName("Resource"));
	EXPECT_EQ(props.front()->get().hint_string, "x");
	EXPECT_EQ(data.released_count, 1u);

	List<MethodInfo> methods;
	si->get_method_list(&methods);
	ASSERT_EQ(methods.size(), 1);
	const MethodInfo &m = methods.front()->get();
	EXPECT_EQ(m.name, "jump");
	EXPECT_EQ(m.id, 12);
	EXPECT_EQ(m.return_info.type, Variant::BOOL);
	ASSERT_EQ(m.arguments.size(), 1);
	EXPECT_EQ(m.arguments[0].name, "height");
	ASSERT_EQ(m.default_args.size(), 1);
	EXPECT_EQ(double(m.default_args[0]), 2.5);
	EXPECT_EQ(data.method_releases, 1);

	// Calls: the count goes as 64 bits, all three error fields come back.
	const Variant arg(int64_t(21));
	const Variant *args[1] = { &arg };
	Callable::CallError ce;
	EXPECT_EQ(int64_t(si->callp("jump", args, 1, ce)), 42);
	EXPECT_EQ(data.last_argcount, 1);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(ce.argument, 5);
	EXPECT_EQ(ce.expected, 6);
	si->callp("other", args, 1, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_INVALID_ARGUMENT);
	EXPECT_EQ(ce.argument, 1);

	si->notification(7, true);
	EXPECT_EQ(data.notifications, (std::vector<std::pair<int, int>>{ { 7, 1 } }));

	// A to_string entry that leaves the flag alone reports "not valid".
	bool valid = true;
	EXPECT_EQ(si->to_string(&valid), "text");
	EXPECT_FALSE(valid);

	EXPECT_EQ(si->get_owner(), &owner);
	EXPECT_EQ(si->get_language(), &language);
	EXPECT_EQ(si->get_method_argument_count("jump", &valid), 1);
	EXPECT_TRUE(valid);

	// The script: a script object is taken by reference, anything else not.
	EXPECT_TRUE(si->get_script().is_null());
	Ref<TestScript> script;
	script.instantiate();
	data.script = script.ptr();
	EXPECT_EQ(si->get_script().ptr(), script.ptr());
	data.script = &owner;
	EXPECT_TRUE(si->get_script().is_null());

	// The table is read at every call.
	table.set = nullptr;
	EXPECT_FALSE(si->set("hp", 1));

	memdelete(si);
	EXPECT_EQ(data.released, 1);
	EXPECT_EQ(table.get, &lib_get); // the library's table is left alone
}

TEST(ScriptInstanceExtension, EmptyListsAreStillReleased) {
	VXExtensionScriptInstanceDesc3 table = full_table();
	LibraryInstance data;
	ScriptInstance *si = as_instance(script_instance_create3(&table, &data));
	List<PropertyInfo> props;
	si->get_property_list(&props);
	EXPECT_TRUE(props.is_empty());
	EXPECT_EQ(data.property_releases, 1);
	EXPECT_EQ(data.released_count, 0u);
	memdelete(si);
}

TEST(ScriptInstanceExtension, ValidationTakesBackAllSixFieldsOnlyWhenChanged) {
	VXExtensionScriptInstanceDesc3 table = full_table();
	LibraryInstance data;
	ScriptInstance *si = as_instance(script_instance_create3(&table, &data));

	PropertyInfo p(Variant::INT, "speed", PROPERTY_HINT_RANGE, "0,10", PROPERTY_USAGE_DEFAULT, "Object");
	si->validate_property(p);
	EXPECT_EQ(p.type, Variant::STRING);
	EXPECT_EQ(p.name, "renamed");
	EXPECT_EQ(p.class_name, StringName("Node"));
	EXPECT_EQ(p.hint, PROPERTY_HINT_ENUM);
	EXPECT_EQ(p.hint_string, "changed");
	EXPECT_EQ(p.usage, uint32_t(PROPERTY_USAGE_EDITOR));

	data.validate_answer = false;
	PropertyInfo q(Variant::INT, "speed", PROPERTY_HINT_RANGE, "0,10");
	si->validate_property(q);
	EXPECT_EQ(q.type, Variant::INT);
	EXPECT_EQ(q.name, "speed");
	EXPECT_EQ(q.hint_string, "0,10");
	memdelete(si);
}

TEST(ScriptInstanceExtension, AbsentEntriesGiveNeutralAnswersAndWriteTheirFlags) {
	VXExtensionScriptInstanceDesc3 table {};
	LibraryInstance data;
	ScriptInstance *si = as_instance(script_instance_create3(&table, &data));

	Variant v = 3;
	EXPECT_FALSE(si->set("hp", 1));
	EXPECT_FALSE(si->get("hp", v));
	EXPECT_EQ(int64_t(v), 3);
	List<PropertyInfo> props;
	si->get_property_list(&props);
	EXPECT_TRUE(props.is_empty());
	EXPECT_EQ(si->get_owner(), nullptr);
	EXPECT_EQ(si->get_language(), nullptr);
	EXPECT_TRUE(si->get_script().is_null());
	EXPECT_FALSE(si->is_placeholder_instance());
	EXPECT_FALSE(si->has_method("jump"));

	// Every validity flag is written, preset or not.
	bool valid = true;
	EXPECT_EQ(si->get_property_variant_type("hp", &valid), Variant::NIL);
	EXPECT_FALSE(valid);
	valid = true;
	EXPECT_EQ(si->to_string(&valid), "");
	EXPECT_FALSE(valid);
	valid = true;
	si->set_unlisted_property("x", 1, &valid);
	EXPECT_FALSE(valid);
	valid = true;
	EXPECT_EQ(si->get_unlisted_property("x", &valid), Variant());
	EXPECT_FALSE(valid);
	valid = true;
	EXPECT_EQ(si->get_method_argument_count("jump", &valid), 0);
	EXPECT_FALSE(valid);

	// A call without the entry fails instead of passing for a nil result.
	Callable::CallError ce;
	EXPECT_EQ(si->callp("jump", nullptr, 0, ce), Variant());
	EXPECT_EQ(ce.error, Callable::CallError::CALL_METHOD_NOT_FOUND);

	EXPECT_TRUE(si->reference_dropped());
	memdelete(si);
	EXPECT_EQ(data.released, 0);
}

class MethodHolder : public Object {
	VXCLASS(MethodHolder, Object);

public:
	int64_t value() const { return 9; }

protected:
	static void _bind_methods() { ClassDB::bind_method(D_METHOD("jump"), &MethodHolder::value); }
};

TEST(ScriptInstanceExtension, AnObjectFallsBackToItsClassWithoutACallEntry) {
	ClassDB::register_class<MethodHolder>();
	VXExtensionScriptInstanceDesc3 table {};
	LibraryInstance data;
	MethodHolder *holder = memnew(MethodHolder);
	holder->set_script_instance(as_instance(script_instance_create3(&table, &data)));
	EXPECT_EQ(int64_t(holder->call("jump")), 9);
	memdelete(holder);
}

TEST(ScriptInstanceExtension, OwnerWithoutADropEntryIsFreedWithItsLastReference) {
	struct Case {
		bool keep_entry;
		bool freed;
	};
	for (const Case c : { Case { false, true }, Case { true, false } }) {
		VXExtensionScriptInstanceDesc3 table {};
		table.release_instance = lib_release;
		if (c.keep_entry) {
			table.reference_dropped = lib_keep_owner;
		}
		LibraryInstance data;
		RefCounted *owner = memnew(RefCounted);
		owner->set_script_instance(as_instance(script_instance_create3(&table, &data)));
		const ObjectID id = owner->get_instance_id();
		{
			Ref<RefCounted> held(owner);
		}
		EXPECT_EQ(ObjectDB::get_instance(id) == nullptr, c.freed) << c.keep_entry;
		EXPECT_EQ(data.released, c.freed ? 1 : 0) << c.keep_entry;
		if (!c.freed) {
			memdelete(owner);
			EXPECT_EQ(data.released, 1);
		}
	}
}

TEST(ScriptInstanceExtension, FirstTableUsesTheOlderCallbackForms) {
	VXExtensionScriptInstanceDesc table {};
	table.get_property_list = lib_property_list;
	table.release_property_list = lib_release_properties_old;
	table.get_method_list = lib_method_list;
	table.release_method_list = lib_release_methods_old;
	table.notification = lib_notification_old;
	table.release_instance = lib_release;
	LibraryInstance data;
	ScriptInstance *si = as_instance(script_instance_create(&table, &data));

	si->notification(5, false);
	si->notification(6, true);
	EXPECT_EQ(data.notifications, (std::vector<std::pair<int, int>>{ { 5, -1 }, { 6, -1 } }));
	List<PropertyInfo> props;
	si->get_property_list(&props);
	EXPECT_EQ(data.property_releases, 1);
	EXPECT_EQ(data.released_list, static_cast<const void *>(data.properties.data()));
	List<MethodInfo> methods;
	si->get_method_list(&methods);
	EXPECT_EQ(data.method_releases, 1);
	// The first table had no argument-count entry: the script chain answers.
	bool valid = true;
	EXPECT_EQ(si->get_method_argument_count("jump", &valid), 0);
	EXPECT_FALSE(valid);

	memdelete(si); // frees the converted table and the older-form record
	EXPECT_EQ(data.released, 1);
}

TEST(ScriptInstanceExtension, SecondTableNeverReadsItsReservedEntries) {
	VXExtensionScriptInstanceDesc2 table {};
	// Whatever sits in the validation position must never be called.
	table.reserved2 = reinterpret_cast<void *>(&lib_validate);
	table.notification = lib_notification;
	table.release_instance = lib_release;
	LibraryInstance data;
	ScriptInstance *si = as_instance(script_instance_create2(&table, &data));
	PropertyInfo p(Variant::INT, "speed");
	si->validate_property(p);
	EXPECT_EQ(p.name, "speed");
	EXPECT_EQ(p.type, Variant::INT);
	si->notification(3, true);
	EXPECT_EQ(data.notifications, (std::vector<std::pair<int, int>>{ { 3, 1 } }));
	memdelete(si);
	EXPECT_EQ(data.released, 1);
}

} // namespace
