// The script class, its instances, the language singleton, the native class
// handle, the file loader and saver and the module registration. Script
// tables are filled by hand here; scripts compiled from source are at the
// end of the file.
#include "modules/vxscript/register_types.h"
#include "modules/vxscript/vxscript.h"
#include "modules/vxscript/vxscript_cache.h"
#include "modules/vxscript/vxscript_internal.h"
#include "modules/vxscript/vxscript_loader.h"
#include "modules/vxscript/vxscript_tokenizer_buffer.h"
#include "modules/vxscript/vxscript_warning.h"

#include "core/config/project_settings.h"
#include "core/core_constants.h"
#include "core/io/resource_loader.h"
#include "core/object/class_db.h"
#include "core/os/thread.h"
#include "core/variant/variant_glue.h"
#include "scene/main/node.h"
#include "tests/modules/vxscript/vxscript_run_support.h"
#include "tests/modules/vxscript/vxscript_runner.h"
#include "tests/modules/vxscript/vxscript_test_support.h"
#include "tests/support/res_test_dir.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <thread>

namespace {

VXScriptDataType builtin(Variant::Type p_type) {
	VXScriptDataType type;
	type.kind = VXScriptDataType::BUILTIN;
	type.builtin_type = p_type;
	return type;
}

// One language for every test of the file, as the module makes it.
class VXScriptClassTest : public ::testing::Test {
protected:
	static inline VXScriptLanguage *language = nullptr;

	static void SetUpTestSuite() {
		register_vxscript_runtime_classes();
		language = memnew(VXScriptLanguage);
	}
	static void TearDownTestSuite() {
		memdelete(language);
		language = nullptr;
	}

	// A valid script with the given members (slots in order), none own
	// unless p_own.
	static Ref<VXScript> make_script(std::initializer_list<std::pair<const char *, VXScriptDataType>> p_members = {}, bool p_own = true) {
		Ref<VXScript> script;
		script.instantiate();
		int slot = 0;
		for (const std::pair<const char *, VXScriptDataType> &member : p_members) {
			VXScript::MemberRecord record;
			record.slot = slot++;
			record.declared_type = member.second;
			record.property = PropertyInfo(member.second.builtin_type, member.first);
			script->member_indices[member.first] = record;
			if (p_own) {
				script->own_members.insert(member.first);
			}
		}
		script->valid = true;
		return script;
	}

	static void add_static(const Ref<VXScript> &p_script, const char *p_name, const VXScriptDataType &p_type, const Variant &p_value) {
		VXScript::MemberRecord record;
		record.slot = p_script->static_variables.size();
		record.declared_type = p_type;
		record.property = PropertyInfo(p_type.builtin_type, p_name);
		p_script->static_member_indices[p_name] = record;
		p_script->static_variables.push_back(p_value);
	}

	static VXScriptFunction *add_function(const Ref<VXScript> &p_script, const char *p_name, bool p_static = false) {
		VXScriptFunction *function = memnew(VXScriptFunction);
		function->name = p_name;
		function->_static = p_static;
		function->_script = p_script.ptr();
		function->method_info = MethodInfo(p_name);
		p_script->function_table[p_name] = function;
		return function;
	}
};

bool in_live_scripts(VXScriptLanguage *p_language, VXScript *p_script) {
	for (SelfList<VXScript> *E = p_language->live_scripts.first(); E; E = E->next()) {
		if (E->self() == p_script) {
			return true;
		}
	}
	return false;
}

// ---------------------------------------------------------------------------
// Data model and lifetime

TEST_F(VXScriptClassTest, NewScriptHasItsInstancePathAndIsListed) {
	Ref<VXScript> script;
	script.instantiate();
	EXPECT_EQ(str(script->script_path), "vxscript://" + std::to_string(int64_t(script->get_instance_id())) + ".vx");
	EXPECT_FALSE(script->path_set);
	EXPECT_FALSE(script->is_valid());
	EXPECT_TRUE(in_live_scripts(language, script.ptr()));

	VXScript *raw = script.ptr();
	script.unref();
	EXPECT_FALSE(in_live_scripts(language, raw));
}

TEST_F(VXScriptClassTest, ClearDropsCompiledTablesAndKeepsDeclarations) {
	Ref<VXScript> script = make_script({ { "a", builtin(Variant::INT) } });
	add_static(script, "s", builtin(Variant::INT), 1);
	add_function(script, "f");
	script->implicit_initializer = memnew(VXScriptFunction);
	script->ready_initializer = memnew(VXScriptFunction);
	script->static_initializer_fn = memnew(VXScriptFunction);
	script->constant_table["C"] = 3;
	script->signal_table["hit"] = MethodInfo("hit");
	Ref<VXScript> inner;
	inner.instantiate();
	script->inner_classes["Inner"] = inner;
	inner.unref();

	script->clear();
	EXPECT_TRUE(script->function_table.is_empty());
	EXPECT_TRUE(script->member_indices.is_empty());
	EXPECT_TRUE(script->static_member_indices.is_empty());
	EXPECT_TRUE(script->static_variables.is_empty());
	EXPECT_TRUE(script->constant_table.is_empty());
	EXPECT_TRUE(script->inner_classes.is_empty());
	EXPECT_EQ(script->implicit_initializer, nullptr);
	EXPECT_EQ(script->ready_initializer, nullptr);
	EXPECT_EQ(script->static_initializer_fn, nullptr);
	EXPECT_TRUE(script->own_members.has("a"));
	EXPECT_TRUE(script->signal_table.has("hit"));
}

TEST_F(VXScriptClassTest, InnerClassThatOutlivesItsOuterIsTakenBackOnce) {
	Ref<VXScript> outer;
	outer.instantiate();
	Ref<VXScript> inner;
	inner.instantiate();
	inner->qualified_name = "res://o.vx::Inner";
	inner->outer_script = outer.ptr();
	outer->inner_classes["Inner"] = inner;

	outer->clear();
	EXPECT_EQ(inner->outer_script, nullptr);
	EXPECT_EQ(language->take_orphan_inner_class("res://o.vx::Inner"), inner);
	EXPECT_TRUE(language->take_orphan_inner_class("res://o.vx::Inner").is_null());

	// An inner class nobody else holds is freed with the clear, not recorded.
	Ref<VXScript> lone;
	lone.instantiate();
	lone->qualified_name = "res://o.vx::Lone";
	outer->inner_classes["Lone"] = lone;
	lone.unref();
	outer->clearing_now = false;
	outer->clear();
	EXPECT_TRUE(language->take_orphan_inner_class("res://o.vx::Lone").is_null());
}

// A main class with inner class B, which has inner class C.
struct NestedClasses {
	Ref<VXScript> main_class, b, c;

	NestedClasses() {
		main_class.instantiate();
		b.instantiate();
		c.instantiate();
		b->outer_script = main_class.ptr();
		main_class->inner_classes["B"] = b;
		c->outer_script = b.ptr();
		b->inner_classes["C"] = c;
	}
};

TEST_F(VXScriptClassTest, FindInnerClassWalksNamesFromEachStart) {
	NestedClasses nested;
	const Ref<VXScript> &main_class = nested.main_class, &b = nested.b, &c = nested.c;
	main_class->global_class_name = "A";
	main_class->script_path = "res://a.vx";

	struct Case {
		VXScript *from;
		const char *name;
		VXScript *expected;
	};
	const Case cases[] = {
		{ main_class.ptr(), "", main_class.ptr() },
		{ main_class.ptr(), "A::B", b.ptr() },
		{ main_class.ptr(), "A::B::C", c.ptr() },
		{ main_class.ptr(), "res://a.vx::B::C", c.ptr() },
		{ main_class.ptr(), "B::C", c.ptr() },
		{ main_class.ptr(), "A::X", nullptr },
		{ main_class.ptr(), "Other::B", nullptr },
		// Not its own inner class: handed to the enclosing class.
		{ c.ptr(), "B", b.ptr() },
		{ c.ptr(), "res://a.vx::B", b.ptr() },
	};
	for (const Case &test : cases) {
		EXPECT_EQ(test.from->find_inner_class(test.name), test.expected) << test.name;
	}
}

TEST_F(VXScriptClassTest, SetPathReachesNestedInnerClassesButNotTheirResourcePath) {
	NestedClasses nested;
	const Ref<VXScript> &main_class = nested.main_class, &b = nested.b, &c = nested.c;

	main_class->set_path("res://moved.vx");
	EXPECT_EQ(str(main_class->get_path()), "res://moved.vx");
	for (const Ref<VXScript> &s : { main_class, b, c }) {
		EXPECT_EQ(str(s->script_path), "res://moved.vx");
		EXPECT_TRUE(s->path_set);
	}
	EXPECT_TRUE(b->get_path().is_empty());
	EXPECT_TRUE(c->get_path().is_empty());
	main_class->set_path("");
}

TEST_F(VXScriptClassTest, SlotNamesAndMemberTypesOfUnknownNames) {
	Ref<VXScript> script = make_script({ { "a", builtin(Variant::INT) }, { "b", builtin(Variant::FLOAT) } });
	EXPECT_EQ(str(script->member_name_at(1)), "b");
	EXPECT_EQ(str(script->member_name_at(7)), "<error>");
	EXPECT_EQ(str(script->static_name_at(0)), "<error>");
	EXPECT_EQ(script->get_member_type("b").builtin_type, Variant::FLOAT);

	ErrorCapture errors;
	const VXScriptDataType &missing = script->get_member_type("nope");
	EXPECT_EQ(missing.kind, VXScriptDataType::UNINITIALIZED);
	EXPECT_TRUE(errors.contains("\"nope\" is not a member of the script."));
}

// ---------------------------------------------------------------------------
// Function references

TEST_F(VXScriptClassTest, FunctionReferencesFollowClearAndReplacement) {
	Ref<VXScript> script = make_script();
	VXScriptFunction *old_function = add_function(script, "f");
	VXScriptFunction *kept = memnew(VXScriptFunction);
	kept->_script = script.ptr();

	UpdatableFuncPtr mapped(old_function);
	UpdatableFuncPtr dropped(kept);
	VXScriptFunction replacement;
	HashMap<VXScriptFunction *, VXScriptFunction *> map;
	map[old_function] = &replacement;
	script->replace_function_refs(map);
	EXPECT_EQ(mapped.function, &replacement);
	EXPECT_EQ(dropped.function, nullptr);

	script->clear();
	EXPECT_EQ(mapped.function, nullptr);
	memdelete(kept);
}

TEST_F(VXScriptClassTest, FunctionReferenceOutlivingItsScriptIsDetached) {
	VXScriptFunction *function = nullptr;
	UpdatableFuncPtr *ref = nullptr;
	{
		Ref<VXScript> script = make_script();
		function = add_function(script, "f");
		ref = memnew(UpdatableFuncPtr(function));
	}
	// The script and its function are gone; the reference must neither
	// call nor lock anything of them.
	EXPECT_EQ(ref->function, nullptr);
	EXPECT_EQ(ref->script, nullptr);
	ErrorCapture errors;
	memdelete(ref);
	EXPECT_EQ(errors.count_reports(), 0u);
}

TEST_F(VXScriptClassTest, FunctionReferencesFromManyThreadsKeepTheListWhole) {
	Ref<VXScript> script = make_script();
	VXScriptFunction *function = add_function(script, "f");
	std::vector<std::thread> threads;
	for (int t = 0; t < 4; t++) {
		threads.emplace_back([function] {
			for (int i = 0; i < 500; i++) {
				UpdatableFuncPtr ref(function);
			}
		});
	}
	UpdatableFuncPtr held(function);
	for (std::thread &thread : threads) {
		thread.join();
	}
	ASSERT_NE(script->function_refs, nullptr);
	EXPECT_EQ(script->function_refs->size(), 1);
}

TEST_F(VXScriptClassTest, EmptyFunctionReferenceReportsAtDestruction) {
	ErrorCapture errors;
	{
		UpdatableFuncPtr empty(nullptr);
	}
	EXPECT_TRUE(errors.contains("Parameter \"script\" is null."));
}

// ---------------------------------------------------------------------------
// Instances without script code

TEST_F(VXScriptClassTest, InstanceStoresTypedMembersWithConversion) {
	Ref<VXScript> script = make_script({ { "speed", builtin(Variant::FLOAT) }, { "count", builtin(Variant::INT) } });
	Object *owner = memnew(Object);
	ErrorCapture errors; // no implicit initializer: reported, construction goes on
	owner->set_script(Variant(script.ptr()));
	ScriptInstance *instance = owner->get_script_instance();
	ASSERT_NE(instance, nullptr);
	EXPECT_TRUE(script->instance_has(owner));

	struct Case {
		const char *name;
		Variant value;
		bool stored;
		Variant expected;
	};
	const Case cases[] = {
		{ "speed", 3, true, 3.0 },
		{ "speed", 2.5, true, 2.5 },
		{ "count", "12", true, 12 },
		{ "count", Vector2(1, 2), false, 12 },
		{ "missing", 1, false, Variant() },
	};
	for (const Case &test : cases) {
		EXPECT_EQ(instance->set(test.name, test.value), test.stored) << test.name;
		Variant read;
		if (test.expected.get_type() != Variant::NIL) {
			ASSERT_TRUE(instance->get(test.name, read));
			EXPECT_EQ(read.get_type(), test.expected.get_type()) << test.name;
			EXPECT_EQ(read, test.expected) << test.name;
		}
	}
	memdelete(owner);
	EXPECT_TRUE(script->instance_owners.is_empty());
}

TEST_F(VXScriptClassTest, InstanceReadsConstantsStaticsSignalsAndInnerClasses) {
	Ref<VXScript> base = make_script();
	base->constant_table["LIMIT"] = 9;
	add_static(base, "shared", builtin(Variant::INT), 4);
	base->signal_table["hit"] = MethodInfo("hit");
	Ref<VXScript> inner;
	inner.instantiate();
	base->inner_classes["Part"] = inner;
	Ref<VXScript> derived = make_script();
	derived->base_script = base;

	Object *owner = memnew(Object);
	ErrorCapture errors;
	owner->set_script(Variant(derived.ptr()));
	ScriptInstance *instance = owner->get_script_instance();
	ASSERT_NE(instance, nullptr);

	Variant value;
	ASSERT_TRUE(instance->get("LIMIT", value));
	EXPECT_EQ(value, Variant(9));
	ASSERT_TRUE(instance->get("shared", value));
	EXPECT_EQ(value, Variant(4));
	ASSERT_TRUE(instance->get("hit", value));
	EXPECT_EQ(value.get_type(), Variant::SIGNAL);
	EXPECT_EQ(Signal(value).get_object_id(), owner->get_instance_id());
	ASSERT_TRUE(instance->get("Part", value));
	EXPECT_EQ(value.get_validated_object(), inner.ptr());
	EXPECT_FALSE(instance->get("nothing", value));

	EXPECT_TRUE(instance->set("shared", 7));
	EXPECT_EQ(base->static_variables[0], Variant(7));
	memdelete(owner);
}

TEST_F(VXScriptClassTest, PropertyListGivesDerivedMembersFirstEachBySlot) {
	// Declared out of slot order on purpose: the list follows the slots.
	Ref<VXScript> base = make_script({ { "b0", builtin(Variant::INT) } });
	Ref<VXScript> derived = make_script({ { "b0", builtin(Variant::INT) }, { "d1", builtin(Variant::INT) }, { "d2", builtin(Variant::FLOAT) } }, false);
	derived->member_indices["d2"].slot = 1;
	derived->member_indices["d1"].slot = 2;
	derived->own_members.insert("d1");
	derived->own_members.insert("d2");
	derived->base_script = base;

	Object *owner = memnew(Object);
	ErrorCapture errors;
	owner->set_script(Variant(derived.ptr()));
	List<PropertyInfo> list;
	owner->get_script_instance()->get_property_list(&list);
	std::vector<std::string> names;
	for (List<PropertyInfo>::Element *E = list.front(); E; E = E->next()) {
		names.push_back(str(E->get().name));
	}
	EXPECT_EQ(names, (std::vector<std::string>{ "d2", "d1", "b0" }));

	List<PropertyInfo> script_list;
	derived->get_script_property_list(&script_list);
	EXPECT_EQ(script_list.size(), 3);
	EXPECT_EQ(str(script_list.front()->get().name), "d2");
	memdelete(owner);
}

TEST_F(VXScriptClassTest, InvalidScriptsAndForeignOwnersGetNoInstance) {
	Ref<VXScript> script = make_script();
	script->valid = false;
	Object *owner = memnew(Object);
	{
		ErrorCapture errors;
		EXPECT_EQ(script->instance_create(owner), nullptr);
		EXPECT_TRUE(errors.contains("Script is invalid!"));
	}

	script->valid = true;
	script->native = Ref<VXScriptNativeClass>(memnew(VXScriptNativeClass("Node")));
	{
		ErrorCapture errors;
		EXPECT_EQ(script->instance_create(owner), nullptr);
		EXPECT_TRUE(errors.contains("Script inherits from native type 'Node', so it can't be assigned to an object of type 'Object'."));
	}
	EXPECT_FALSE(script->instance_has(owner));
	memdelete(owner);
}

// ---------------------------------------------------------------------------
// Script queries and static access

TEST_F(VXScriptClassTest, StaticVariablesConvertAndConstantsWinOverThem) {
	Ref<VXScript> script = make_script();
	add_static(script, "level", builtin(Variant::INT), 0);
	add_static(script, "LIMIT", builtin(Variant::INT), 1);
	script->constant_table["LIMIT"] = 100;

	bool valid = false;
	script->set("level", "5", &valid);
	EXPECT_TRUE(valid);
	EXPECT_EQ(script->static_variables[0], Variant(5));
	script->set("level", Vector2(1, 1), &valid);
	EXPECT_FALSE(valid);
	EXPECT_EQ(script->static_variables[0], Variant(5));
	EXPECT_EQ(script->get("LIMIT"), Variant(100));
	EXPECT_EQ(script->get("level"), Variant(5));
}

TEST_F(VXScriptClassTest, ScriptPropertyListHasSourceThenBaseStaticsThenOwn) {
	Ref<VXScript> base = make_script();
	add_static(base, "b2", builtin(Variant::INT), 0);
	add_static(base, "b1", builtin(Variant::INT), 0);
	base->static_member_indices["b1"].slot = 0;
	base->static_member_indices["b2"].slot = 1;
	Ref<VXScript> derived = make_script();
	add_static(derived, "d", builtin(Variant::INT), 0);
	derived->base_script = base;

	List<PropertyInfo> list;
	derived->get_property_list(&list);
	std::vector<std::string> names;
	for (List<PropertyInfo>::Element *E = list.front(); E; E = E->next()) {
		if (E->get().name.begins_with("script/") || E->get().name == "d" || E->get().name.begins_with("b")) {
			names.push_back(str(E->get().name));
		}
	}
	EXPECT_EQ(names, (std::vector<std::string>{ "script/source", "b1", "b2", "d" }));
	for (List<PropertyInfo>::Element *E = list.front(); E; E = E->next()) {
		if (E->get().name == "script/source") {
			EXPECT_EQ(E->get().usage, uint32_t(PROPERTY_USAGE_STORAGE | PROPERTY_USAGE_INTERNAL));
		}
	}
}

TEST_F(VXScriptClassTest, MethodQueriesLookAtOwnTableOrTheChain) {
	Ref<VXScript> base = make_script();
	add_function(base, "shared");
	add_function(base, "make", true);
	Ref<VXScript> derived = make_script();
	add_function(derived, "shared");
	derived->base_script = base;

	EXPECT_FALSE(derived->has_method("make"));
	EXPECT_TRUE(base->has_static_method("make"));
	EXPECT_FALSE(base->has_static_method("shared"));
	List<MethodInfo> methods;
	derived->get_script_method_list(&methods);
	EXPECT_EQ(methods.size(), 3);
	bool is_valid = true;
	EXPECT_EQ(derived->get_script_method_argument_count("none", &is_valid), 0);
	EXPECT_FALSE(is_valid);

	{
		ErrorCapture errors;
		Callable::CallError ce;
		EXPECT_EQ(derived->callp("shared", nullptr, 0, ce), Variant());
		EXPECT_TRUE(errors.contains("Can't call non-static function 'shared' in script."));
	}
	EXPECT_EQ(derived->get_member_line("anything"), -1);
}

TEST_F(VXScriptClassTest, ScriptNamesForMessages) {
	Ref<VXScript> inner;
	inner.instantiate();
	inner->local_class_name = "Part";
	Ref<VXScript> main_class;
	main_class.instantiate();
	main_class->qualified_name = "res://dir/player.vx";
	EXPECT_EQ(str(VXScript::debug_get_script_name(inner)), "Part");
	EXPECT_EQ(str(VXScript::debug_get_script_name(main_class)), "player.vx");
	EXPECT_EQ(str(VXScript::debug_get_script_name(Ref<Script>())), "<unknown script>");

	main_class->set_name("Embedded");
	EXPECT_EQ(str(main_class->get_display_name()), "Embedded(" + str(main_class->script_path) + ")");
}

// ---------------------------------------------------------------------------
// Language

TEST_F(VXScriptClassTest, GlobalIndexesNeverMoveOrGoToAnotherName) {
	language->_add_global("TEST_A", 1);
	const int a = language->get_global_index("TEST_A");
	language->_add_global("TEST_A", 2);
	EXPECT_EQ(language->get_global_index("TEST_A"), a);
	EXPECT_EQ(language->get_global_values()[a], Variant(2));

	language->_remove_global("TEST_A");
	EXPECT_EQ(language->get_global_index("TEST_A"), -1);
	EXPECT_EQ(language->get_global_values()[a], Variant(int64_t(0)));
	language->_add_global("TEST_B", 3);
	// Compiled code that read A's index must never see B there.
	EXPECT_NE(language->get_global_index("TEST_B"), a);
	EXPECT_EQ(language->get_global_values()[a], Variant(int64_t(0)));
}

TEST_F(VXScriptClassTest, GlobalStorageSeenBeforeGrowthStaysReadable) {
	language->_add_global("TEST_FIRST", 11);
	const int first = language->get_global_index("TEST_FIRST");
	const Variant *before = language->get_global_values();
	for (int i = 0; i < 300; i++) {
		language->_add_global(StringName(vformat("TEST_GROW_%d", i)), i);
	}
	// A thread that loaded the pointer before the table grew still reads
	// the value it had (address sanitizer builds check the storage lives).
	EXPECT_EQ(before[first], Variant(11));
	EXPECT_EQ(language->get_global_values()[first], Variant(11));
}

TEST_F(VXScriptClassTest, NamedGlobalsComeFirstAndAbsentNamesReport) {
	language->_add_global("TEST_BOTH", 1);
	language->add_named_global_constant("TEST_BOTH", 2);
	language->add_named_global_constant("TEST_NAMED", 3);
	EXPECT_EQ(language->get_any_global_constant("TEST_BOTH"), Variant(2));

	struct Case {
		const char *name;
		bool found;
	};
	for (const Case &test : { Case{ "TEST_BOTH", true }, Case{ "TEST_NAMED", true }, Case{ "TEST_NOWHERE", false } }) {
		EXPECT_EQ(language->has_any_global_constant(test.name), test.found) << test.name;
	}
	ErrorCapture errors;
	EXPECT_EQ(language->get_any_global_constant("TEST_NOWHERE"), Variant());
	EXPECT_TRUE(errors.contains("Could not find any global constant with name: TEST_NOWHERE."));
	language->remove_named_global_constant("TEST_NOWHERE");
	EXPECT_TRUE(errors.contains("Condition \"!named_globals.has(p_name)\" is true."));
	language->remove_named_global_constant("TEST_NAMED");
	EXPECT_FALSE(language->has_any_global_constant("TEST_NAMED"));
}

TEST_F(VXScriptClassTest, StackLevelsOutsideTheStackReport) {
	ErrorCapture errors;
	EXPECT_EQ(language->_get_stack_level(-1), nullptr);
	EXPECT_EQ(language->_get_stack_level(0), nullptr);
	EXPECT_GE(errors.count_reports(), 2u);
	EXPECT_TRUE(language->debug_get_current_stack_info().is_empty());

	// Two levels pushed by hand, as frames do.
	int ip = 0, line_outer = 4, line_inner = 9;
	VXScriptFunction outer, inner;
	outer.name = "outer";
	inner.name = "inner";
	VXScriptLanguage::CallLevel l0, l1;
	language->enter_function(&l0, nullptr, &outer, nullptr, &ip, &line_outer);
	language->enter_function(&l1, nullptr, &inner, nullptr, &ip, &line_inner);
	EXPECT_EQ(language->_get_stack_level(0), &l1);
	const Vector<ScriptLanguage::StackInfo> stack = language->debug_get_current_stack_info();
	ASSERT_EQ(stack.size(), 2);
	EXPECT_EQ(str(stack[0].func), "inner");
	EXPECT_EQ(stack[0].line, 9);
	EXPECT_EQ(str(stack[1].func), "outer");
	language->exit_function();
	language->exit_function();
	language->exit_function();
	EXPECT_TRUE(errors.contains("Stack underflow! (Engine Bug)"));
}

TEST_F(VXScriptClassTest, ReservedWordsAndControlFlowKeywords) {
	const Vector<String> words = language->get_reserved_words();
	EXPECT_EQ(words.size(), 43);
	EXPECT_EQ(str(words[0]), "break");
	EXPECT_EQ(str(words[42]), "void");
	struct Case {
		const char *word;
		bool control_flow;
	};
	for (const Case &test : { Case{ "when", true }, Case{ "If", false }, Case{ "class", false }, Case{ "while", true } }) {
		EXPECT_EQ(language->is_control_flow_keyword(test.word), test.control_flow) << test.word;
	}
	EXPECT_TRUE(words.has("class"));
}

TEST_F(VXScriptClassTest, ScriptsByQualifiedNameAreFoundOrMade) {
	Ref<VXScript> made = language->find_or_make_script("res://made.vx::Inner");
	ASSERT_TRUE(made.is_valid());
	EXPECT_FALSE(made->is_valid());
	EXPECT_EQ(language->find_or_make_script("res://made.vx::Inner"), made);
}

TEST_F(VXScriptClassTest, InitFillsNumbersAndClassHandles) {
	language->init();
	struct Case {
		const char *name;
		double value;
	};
	for (const Case &test : { Case{ "PI", 3.141592653589793 }, Case{ "TAU", 6.283185307179586 } }) {
		EXPECT_EQ(language->get_any_global_constant(test.name), Variant(test.value)) << test.name;
	}
	EXPECT_TRUE(std::isinf(double(language->get_any_global_constant("INF"))));
	const double nan = language->get_any_global_constant("NAN");
	uint64_t bits = 0;
	memcpy(&bits, &nan, sizeof(bits));
	EXPECT_EQ(bits, 0x7FF8000000000000ull);

	Ref<VXScriptNativeClass> node_class = language->get_any_global_constant("Node");
	ASSERT_TRUE(node_class.is_valid());
	EXPECT_EQ(str(node_class->get_name()), "Node");
	// A second init keeps every index.
	const int pi = language->get_global_index("PI");
	language->init();
	EXPECT_EQ(language->get_global_index("PI"), pi);
}

TEST_F(VXScriptClassTest, FinishClearsEveryLiveScript) {
	Ref<VXScript> script = make_script({ { "a", builtin(Variant::INT) } });
	add_function(script, "f");
	language->finish();
	EXPECT_TRUE(script->function_table.is_empty());
	EXPECT_TRUE(script->member_indices.is_empty());
	EXPECT_FALSE(in_live_scripts(language, script.ptr()));
	EXPECT_FALSE(language->finishing);
}

// ---------------------------------------------------------------------------
// Native class handle

TEST_F(VXScriptClassTest, NativeHandleGivesConstantsStaticMethodsAndNew) {
	Ref<VXScriptNativeClass> node_class = memnew(VXScriptNativeClass("Node"));
	EXPECT_EQ(node_class->get("NOTIFICATION_READY"), Variant(int64_t(Node::NOTIFICATION_READY)));
	bool valid = true;
	node_class->get("get_name", &valid);
	EXPECT_FALSE(valid);

	const Variant node = node_class->_new();
	Object *object = node.get_validated_object();
	ASSERT_NE(object, nullptr);
	EXPECT_TRUE(object->is_class("Node"));
	memdelete(object);

	Ref<VXScriptNativeClass> ref_class = memnew(VXScriptNativeClass("RefCounted"));
	const Variant counted = ref_class->_new();
	RefCounted *rc = Object::cast_to<RefCounted>(counted.get_validated_object());
	ASSERT_NE(rc, nullptr);
	EXPECT_EQ(rc->get_reference_count(), 1);

	Ref<VXScriptNativeClass> abstract_class = memnew(VXScriptNativeClass("Script"));
	ErrorCapture errors;
	EXPECT_EQ(abstract_class->_new(), Variant());
	EXPECT_TRUE(errors.contains("Class type: 'Script' is not instantiable."));

	Callable::CallError ce;
	ref_class->callp("get_reference_count", nullptr, 0, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_METHOD_NOT_FOUND);
}

// ---------------------------------------------------------------------------
// Loader, saver, paths

TEST(VXScriptFormats, ExtensionsAndTypes) {
	ResourceFormatLoaderVXScript loader;
	struct TypeCase {
		const char *path;
		const char *type;
	};
	for (const TypeCase &test : { TypeCase{ "res://a.vx", "VXScript" }, TypeCase{ "res://a.VX", "VXScript" }, TypeCase{ "res://a.vxc", "VXScript" }, TypeCase{ "res://a.vx.bak", "" }, TypeCase{ "res://a.txt", "" } }) {
		EXPECT_EQ(str(loader.get_resource_type(test.path)), test.type) << test.path;
	}
	EXPECT_TRUE(loader.handles_type("VXScript"));
	EXPECT_TRUE(loader.handles_type("Script"));
	EXPECT_FALSE(loader.handles_type("Resource"));
	List<String> extensions;
	loader.get_recognized_extensions(&extensions);
	ASSERT_EQ(extensions.size(), 2);
	EXPECT_EQ(str(extensions.front()->get()), "vx");
	EXPECT_EQ(str(extensions.back()->get()), "vxc");

	for (const TypeCase &test : { TypeCase{ "res://a.vxc", "res://a.vx" }, TypeCase{ "res://a.VXC", "res://a.VXC" }, TypeCase{ "res://a.vx", "res://a.vx" } }) {
		EXPECT_EQ(str(VXScript::source_path_for(test.path)), test.type) << test.path;
	}
}

TEST_F(VXScriptClassTest, DependenciesAreNeverListedAndUnreadableFilesReport) {
	ResTestDir dir;
	dir.write_res("deps.vx", "extends \"res://other.vx\"\nconst X = preload(\"res://x.vx\")\n");
	ResourceFormatLoaderVXScript loader;
	List<String> dependencies;
	dependencies.push_back("kept");
	loader.get_dependencies("res://deps.vx", &dependencies);
	ErrorCapture errors;
	loader.get_dependencies("res://absent.vx", &dependencies);
	EXPECT_TRUE(errors.contains("Cannot open file 'res://absent.vx'."));
	ASSERT_EQ(dependencies.size(), 1);
	EXPECT_EQ(str(dependencies.front()->get()), "kept");
}

TEST_F(VXScriptClassTest, SaverWritesSourceAndReportsUnwritablePaths) {
	ResTestDir dir;
	ResourceFormatSaverVXScript saver;
	Ref<VXScript> script;
	script.instantiate();
	script->set_source_code("extends Node\n");
	EXPECT_TRUE(saver.recognize(script));
	EXPECT_FALSE(saver.recognize(Ref<Resource>(memnew(Resource))));

	EXPECT_EQ(saver.save(script, "res://saved.vx"), OK);
	EXPECT_EQ(dir.read("res/saved.vx"), std::vector<uint8_t>({ 'e', 'x', 't', 'e', 'n', 'd', 's', ' ', 'N', 'o', 'd', 'e', '\n' }));

	ErrorCapture errors;
	EXPECT_NE(saver.save(script, "res://missing/dir/x.vx"), OK);
	EXPECT_TRUE(errors.contains("Cannot save VXScript file 'res://missing/dir/x.vx'."));
	EXPECT_EQ(saver.save(Ref<Resource>(memnew(Resource)), "res://r.vx"), ERR_INVALID_PARAMETER);
}

TEST_F(VXScriptClassTest, SourceLoadingKeepsTheScriptOnFailure) {
	ResTestDir dir;
	dir.write_res("good.vx", "\xEF\xBB\xBFvar a = 1\n");
	dir.write_res("bad.vx", std::vector<uint8_t>{ 'v', 'a', 'r', 0xC3, 0x28, '\n' });
	Ref<VXScript> script;
	script.instantiate();
	script->set_source_code("old");

	EXPECT_EQ(script->load_source_code("vxscript://5.vx"), OK);
	EXPECT_EQ(str(script->get_source_code()), "old");
	{
		ErrorCapture errors;
		EXPECT_EQ(script->load_source_code("res://bad.vx"), ERR_INVALID_DATA);
		EXPECT_TRUE(errors.contains("contains invalid unicode (UTF-8), so it was not loaded."));
		EXPECT_EQ(str(script->get_source_code()), "old");
		EXPECT_FALSE(script->path_set);
	}
	{
		ErrorCapture errors;
		EXPECT_EQ(script->load_source_code("res://none.vx"), ERR_FILE_NOT_FOUND);
		EXPECT_TRUE(errors.contains("Attempt to open script 'res://none.vx' resulted in error"));
	}
	EXPECT_EQ(script->load_source_code("res://good.vx"), OK);
	EXPECT_EQ(str(script->get_source_code()), "var a = 1\n");
	EXPECT_EQ(str(script->script_path), "res://good.vx");
	EXPECT_TRUE(script->path_set);
}

TEST_F(VXScriptClassTest, GlobalClassNamesAndBaseTypesOfFiles) {
	ResTestDir dir;
	dir.write_res("plain.vx", "class_name Plain\n");
	dir.write_res("node.vx", "@tool\nclass_name Walker extends Node\n");
	dir.write_res("child.vx", "class_name Child extends \"res://node.vx\"\n");
	dir.write_res("ring_a.vx", "class_name RingA extends \"res://ring_b.vx\"\n");
	dir.write_res("ring_b.vx", "class_name RingB extends \"res://ring_a.vx\"\n");
	dir.write_res("holder.vx", "class Inner extends Node:\n\tpass\n");
	dir.write_res("deep.vx", "extends \"res://holder.vx\".Inner\n");

	struct Case {
		const char *path;
		const char *name;
		const char *base;
	};
	const Case cases[] = {
		{ "res://plain.vx", "Plain", "RefCounted" },
		{ "res://node.vx", "Walker", "Node" },
		{ "res://child.vx", "Child", "Node" },
		{ "res://ring_a.vx", "RingA", "" },
		{ "res://deep.vx", "", "Node" },
		{ "res://absent.vx", "", "" },
	};
	for (const Case &test : cases) {
		String base;
		EXPECT_EQ(str(language->get_global_class_name(test.path, &base)), test.name) << test.path;
		EXPECT_EQ(str(base), test.base) << test.path;
	}
	bool tool = false;
	language->get_global_class_name("res://node.vx", nullptr, nullptr, nullptr, &tool);
	EXPECT_TRUE(tool);
}

TEST_F(VXScriptClassTest, BasesSortBeforeTheScriptsThatExtendThem) {
	Ref<VXScript> a = make_script(), b = make_script(), c = make_script(), lone = make_script();
	b->base_script = a;
	c->base_script = b;
	List<Ref<VXScript>> scripts;
	for (const Ref<VXScript> &s : { c, lone, b, a }) {
		scripts.push_back(s);
	}
	VXScript::sort_bases_first(scripts);
	std::vector<VXScript *> order;
	for (List<Ref<VXScript>>::Element *E = scripts.front(); E; E = E->next()) {
		order.push_back(E->get().ptr());
	}
	auto pos = [&](const Ref<VXScript> &s) { return std::find(order.begin(), order.end(), s.ptr()) - order.begin(); };
	EXPECT_LT(pos(a), pos(b));
	EXPECT_LT(pos(b), pos(c));
	EXPECT_EQ(order.size(), 4u);
}

TEST_F(VXScriptClassTest, StaticDefaultsFollowTheDeclaredTypes) {
	Ref<VXScript> script = make_script();
	VXScriptDataType keyed = builtin(Variant::DICTIONARY);
	keyed.set_container_element_type(0, builtin(Variant::STRING));
	add_static(script, "table", keyed, Variant());
	add_static(script, "count", builtin(Variant::INT), 42);
	VXScriptDataType untyped;
	add_static(script, "anything", untyped, "kept");

	script->init_static_defaults();
	const Dictionary table = script->static_variables[0];
	EXPECT_TRUE(table.is_typed_key());
	EXPECT_FALSE(table.is_typed_value());
	EXPECT_EQ(table.get_typed_key_builtin(), Variant::STRING);
	EXPECT_EQ(script->static_variables[1], Variant(0));
	EXPECT_EQ(script->static_variables[2], Variant("kept"));
}

// ---------------------------------------------------------------------------
// Module registration

TEST(VXScriptModule, OnlyTheServersLevelRegistersAndUnregisters) {
	register_vxscript_runtime_classes();
	ASSERT_EQ(VXScriptLanguage::get_singleton(), nullptr);
	for (int level : { 0, 2, 3 }) {
		initialize_vxscript_module(level);
		EXPECT_EQ(VXScriptLanguage::get_singleton(), nullptr) << level;
		uninitialize_vxscript_module(level);
	}
	initialize_vxscript_module(1);
	ASSERT_NE(VXScriptLanguage::get_singleton(), nullptr);
	EXPECT_EQ(ScriptRegistry::find_language_by_extension("vx"), VXScriptLanguage::get_singleton());
	EXPECT_EQ(str(ResourceLoader::get_resource_type("res://a.vx")), "VXScript");

	uninitialize_vxscript_module(1);
	EXPECT_EQ(VXScriptLanguage::get_singleton(), nullptr);
	EXPECT_EQ(ScriptRegistry::find_language_by_extension("vx"), nullptr);
	EXPECT_EQ(str(ResourceLoader::get_resource_type("res://a.vx")), "");
}

} // namespace

// ---------------------------------------------------------------------------
// Scripts compiled from source

namespace {

// The module as start-up makes it, over a temporary "res://".
class VXScriptRuntimeTest : public VXScriptRunner {
protected:
	static Variant call(Object *p_object, const StringName &p_method, std::initializer_list<Variant> p_args = {}) { return call_checked(p_object, p_method, p_args); }
};

} // namespace

TEST_F(VXScriptRuntimeTest, ObjectRunsItsScriptMethodsAndMembers) {
	Ref<VXScript> script = load("counter.vx",
			"extends Object\n"
			"var count: int = 2\n"
			"var label := \"c\"\n"
			"func _init():\n"
			"\tcount += 1\n"
			"func add(n: int) -> int:\n"
			"\tcount += n\n"
			"\treturn count\n");
	ASSERT_TRUE(script.is_valid());
	ASSERT_TRUE(script->is_valid());

	Object *object = memnew(Object);
	object->set_script(Variant(script.ptr()));
	ASSERT_NE(object->get_script_instance(), nullptr);
	EXPECT_EQ(object->get("count"), Variant(3));
	EXPECT_EQ(call(object, "add", { 4 }), Variant(7));
	object->set("count", 10.0);
	EXPECT_EQ(object->get("count").get_type(), Variant::INT);
	EXPECT_EQ(call(object, "add", { 1 }), Variant(11));

	List<PropertyInfo> list;
	object->get_script_instance()->get_property_list(&list);
	ASSERT_EQ(list.size(), 2);
	EXPECT_EQ(str(list.front()->get().name), "count");
	EXPECT_EQ(str(list.back()->get().name), "label");
	memdelete(object);
}

TEST_F(VXScriptRuntimeTest, StaticVariablesAndStaticFunctionsThroughTheClass) {
	Ref<VXScript> script = load("statics.vx",
			"static var total := 5\n"
			"const STEP = 2\n"
			"static func bump() -> int:\n"
			"\ttotal += STEP\n"
			"\treturn total\n"
			"func not_static():\n"
			"\tpass\n");
	ASSERT_TRUE(script.is_valid() && script->is_valid());
	EXPECT_EQ(script->get("total"), Variant(5));
	EXPECT_EQ(call(script.ptr(), "bump"), Variant(7));
	EXPECT_EQ(script->get("total"), Variant(7));
	EXPECT_EQ(script->get("STEP"), Variant(2));
	script->set("total", "40");
	EXPECT_EQ(call(script.ptr(), "bump"), Variant(42));
	const Callable bump = script->get("bump");
	EXPECT_EQ(bump.call(), Variant(44));

	ErrorCapture errors;
	Callable::CallError ce;
	script->callp("not_static", nullptr, 0, ce);
	EXPECT_TRUE(errors.contains("Can't call non-static function 'not_static' in script."));
}

TEST_F(VXScriptRuntimeTest, DerivedScriptsRunInitializersBaseFirstAndNotifyInOrder) {
	// The base is an inner class: bases by path wait for the analyzer.
	Ref<VXScript> file = load("family.vx",
			"extends Node\n"
			"class Base extends Node:\n"
			"\tvar log := []\n"
			"\tvar from_base = 1\n"
			"\t@onready var ready_base = 10\n"
			"\tfunc _init():\n"
			"\t\tlog.append(\"base init\")\n"
			"\tfunc _notification(what):\n"
			"\t\tif what == 77:\n"
			"\t\t\tlog.append(\"base\")\n"
			"class Derived extends Base:\n"
			"\tvar from_derived = from_base + 1\n"
			"\tfunc _notification(what):\n"
			"\t\tif what == 77:\n"
			"\t\t\tlog.append(\"derived\")\n"
			"\tfunc _to_string():\n"
			"\t\treturn \"<derived>\"\n");
	ASSERT_TRUE(file.is_valid() && file->is_valid());
	Ref<VXScript> derived = file->get("Derived");
	ASSERT_TRUE(derived.is_valid() && derived->is_valid());

	Node *node = memnew(Node);
	node->set_script(Variant(derived.ptr()));
	ScriptInstance *instance = node->get_script_instance();
	ASSERT_NE(instance, nullptr);
	EXPECT_EQ(node->get("from_derived"), Variant(2));
	EXPECT_EQ(node->get("ready_base"), Variant());
	Callable::CallError ce;
	instance->callp("_ready", nullptr, 0, ce);
	EXPECT_EQ(node->get("ready_base"), Variant(10));

	instance->notification(77, false);
	instance->notification(77, true);
	const Array log = node->get("log");
	ASSERT_EQ(log.size(), 5);
	const char *expected[] = { "base init", "base", "derived", "derived", "base" };
	for (int i = 0; i < 5; i++) {
		EXPECT_EQ(str(log[i]), expected[i]) << i;
	}
	bool valid = false;
	EXPECT_EQ(str(instance->to_string(&valid)), "<derived>");
	EXPECT_TRUE(valid);
	EXPECT_TRUE(derived->inherits_script(file->get("Base")));
	EXPECT_EQ(str(derived->get_instance_base_type()), "Node");
	memdelete(node);
}

TEST_F(VXScriptRuntimeTest, PropertyHooksAndNew) {
	Ref<VXScript> script = load("hooks.vx",
			"extends RefCounted\n"
			"var store := {}\n"
			"var made_with = null\n"
			"func _init(arg = 0):\n"
			"\tmade_with = arg\n"
			"func _set(name, value):\n"
			"\tif name == &\"virtual\":\n"
			"\t\tstore[name] = value\n"
			"\t\treturn true\n"
			"\treturn false\n"
			"func _get(name):\n"
			"\tif name == &\"virtual\":\n"
			"\t\treturn store.get(name, -1)\n"
			"\treturn null\n"
			"func _get_property_list():\n"
			"\treturn [{\"name\": \"virtual\", \"type\": TYPE_INT}]\n");
	ASSERT_TRUE(script.is_valid() && script->is_valid());

	const Variant made = call(script.ptr(), "new", { 9 });
	Object *object = made.get_validated_object();
	ASSERT_NE(object, nullptr);
	EXPECT_EQ(Object::cast_to<RefCounted>(object)->get_reference_count(), 1);
	EXPECT_EQ(object->get("made_with"), Variant(9));
	EXPECT_EQ(object->get("virtual"), Variant(-1));
	object->set("virtual", 5);
	EXPECT_EQ(object->get("virtual"), Variant(5));
	bool valid = true;
	object->get("unknown", &valid);
	EXPECT_FALSE(valid);

	List<PropertyInfo> list;
	object->get_script_instance()->get_property_list(&list);
	std::vector<std::string> names;
	for (List<PropertyInfo>::Element *E = list.front(); E; E = E->next()) {
		names.push_back(str(E->get().name));
	}
	EXPECT_EQ(names, (std::vector<std::string>{ "store", "made_with", "virtual" }));
}

TEST_F(VXScriptRuntimeTest, ReloadKeepsOrRefusesLiveInstances) {
	Ref<VXScript> script = load("live.vx", "extends Object\nvar a = 1\nvar b = 2\n");
	ASSERT_TRUE(script.is_valid() && script->is_valid());
	Object *object = memnew(Object);
	object->set_script(Variant(script.ptr()));
	object->set("b", 20);

	script->set_source_code("extends Object\nvar b = 3\nvar c = 4\n");
	{
		ErrorCapture errors;
		EXPECT_EQ(script->reload(false), ERR_ALREADY_IN_USE);
		EXPECT_TRUE(errors.contains("Cannot reload script while instances exist."));
	}
	EXPECT_EQ(script->reload(true), OK);
	EXPECT_EQ(object->get("b"), Variant(20));
	bool valid = true;
	object->get("a", &valid);
	EXPECT_FALSE(valid);
	memdelete(object);
}

TEST_F(VXScriptRuntimeTest, BrokenScriptsReportAndStillLoad) {
	dir.write_res("broken.vx", "func f(:\n");
	ErrorCapture errors;
	Error err = FAILED;
	Ref<VXScript> script = ResourceLoader::load("res://broken.vx", "", ResourceFormatLoader::CACHE_MODE_IGNORE, &err);
	EXPECT_EQ(err, OK);
	ASSERT_TRUE(script.is_valid());
	EXPECT_FALSE(script->is_valid());
	EXPECT_TRUE(errors.contains("Parse Error: "));
	EXPECT_TRUE(errors.contains("Failed to load script \"res://broken.vx\" with error \"Parse error\"."));

	Ref<VXScript> unsaved;
	unsaved.instantiate();
	unsaved->script_path = "";
	unsaved->set_source_code("var x = \n");
	EXPECT_EQ(unsaved->reload(), ERR_PARSE_ERROR);
	EXPECT_TRUE(errors.contains("built-in"));
}

TEST_F(VXScriptRuntimeTest, InnerClassesAreReachedThroughTheirOuterClass) {
	Ref<VXScript> script = load("outer.vx",
			"class Inner:\n"
			"\tvar x = 3\n"
			"\tstatic func twice(v):\n"
			"\t\treturn v * 2\n"
			"func make():\n"
			"\treturn Inner.new()\n");
	ASSERT_TRUE(script.is_valid() && script->is_valid());
	Ref<VXScript> inner = script->get("Inner");
	ASSERT_TRUE(inner.is_valid());
	EXPECT_EQ(str(inner->local_class_name), "Inner");
	EXPECT_EQ(script->find_inner_class("res://outer.vx::Inner"), inner.ptr());
	EXPECT_EQ(call(inner.ptr(), "twice", { 4 }), Variant(8));
	const Variant made = call(inner.ptr(), "new");
	ASSERT_NE(made.get_validated_object(), nullptr);
	EXPECT_EQ(made.get_validated_object()->get("x"), Variant(3));
}

TEST_F(VXScriptRuntimeTest, RecompilingCancelsWaitingCallsWithAWarning) {
	Ref<VXScript> script = load("waiter.vx",
			"extends Object\n"
			"signal go\n"
			"var resumed := 0\n"
			"func wait_for_go():\n"
			"\tawait go\n"
			"\tresumed += 1\n");
	ASSERT_TRUE(script.is_valid() && script->is_valid());
	Object *object = memnew(Object);
	object->set_script(Variant(script.ptr()));
	call(object, "wait_for_go");
	call(object, "wait_for_go");
	ASSERT_NE(script->suspended_calls.first(), nullptr);

	{
		ErrorCapture errors;
		EXPECT_EQ(script->reload(true), OK);
		std::vector<std::string> warnings;
		for (const std::string &line : errors.lines()) {
			if (line.find("Canceling suspended execution of \"wait_for_go\" due to a script reload.") != std::string::npos) {
				warnings.push_back(line);
			}
		}
		EXPECT_EQ(warnings.size(), 2u);
	}
	EXPECT_EQ(script->suspended_calls.first(), nullptr);
	object->emit_signal("go");
	EXPECT_EQ(object->get("resumed"), Variant(0));

	// A waiting call on a dying instance leaves no state behind.
	call(object, "wait_for_go");
	memdelete(object);
	EXPECT_EQ(script->suspended_calls.first(), nullptr);
}

TEST_F(VXScriptRuntimeTest, TokenFilesLoadDirectlyAndBehindARemap) {
	const String source = "extends Object\nfunc answer():\n\treturn 42\n";
	const Vector<uint8_t> tokens = VXScriptTokenizerBuffer::parse_code_string(source, VXScriptTokenizerBuffer::COMPRESS_NONE);
	const std::vector<uint8_t> bytes(tokens.ptr(), tokens.ptr() + tokens.size());
	dir.write_res("direct.vxc", bytes);
	dir.write_res("game.vxc", bytes);
	dir.write_res("game.vx.remap", "[remap]\n\npath=\"res://game.vxc\"\n");

	for (const char *path : { "res://direct.vxc", "res://game.vx" }) {
		Error err = FAILED;
		Ref<VXScript> script = ResourceLoader::load(path, "", ResourceFormatLoader::CACHE_MODE_IGNORE, &err);
		EXPECT_EQ(err, OK) << path;
		ASSERT_TRUE(script.is_valid() && script->is_valid()) << path;
		Object *object = memnew(Object);
		object->set_script(Variant(script.ptr()));
		EXPECT_EQ(call(object, "answer"), Variant(42)) << path;
		memdelete(object);
	}
}

TEST(VXScriptLanguageSettings, CallStacksAreAlwaysTrackedWithTheConfiguredDepth) {
	register_vxscript_runtime_classes();
	ProjectSettings *settings = memnew(ProjectSettings);
	settings->set_setting("debug/settings/vxscript/max_call_stack", 600);
	settings->set_setting("debug/settings/vxscript/always_track_call_stacks", false);
	VXScriptLanguage *language = memnew(VXScriptLanguage);
	EXPECT_EQ(language->max_call_stack, 600u);
	EXPECT_TRUE(language->track_call_stack);
	EXPECT_TRUE(settings->has_setting("debug/vxscript/warnings/enable"));
	EXPECT_TRUE(settings->has_setting("debug/vxscript/warnings/directory_rules"));
	EXPECT_TRUE(settings->has_setting(VXScriptWarning::get_setting_path(VXScriptWarning::UNSAFE_CAST)));

	// A second language is refused and leaves the first in place.
	{
		ErrorCapture errors;
		VXScriptLanguage *second = memnew(VXScriptLanguage);
		EXPECT_TRUE(errors.contains("Condition \"singleton\" is true."));
		EXPECT_EQ(VXScriptLanguage::get_singleton(), language);
		memdelete(second);
	}
	EXPECT_EQ(VXScriptLanguage::get_singleton(), language);
	memdelete(language);
	memdelete(settings);
}

TEST_F(VXScriptRuntimeTest, FailedConstructionLeavesNoObjectAndNoInstance) {
	struct Case {
		const char *file;
		const char *base;
	};
	for (const Case &test : { Case{ "needs_arg_object.vx", "Object" }, Case{ "needs_arg_counted.vx", "RefCounted" } }) {
		Ref<VXScript> script = load(test.file, std::string("extends ") + test.base + "\nfunc _init(required):\n\tpass\n");
		ASSERT_TRUE(script.is_valid() && script->is_valid()) << test.file;
		const int objects_before = int(ObjectDB::object_count());
		{
			ErrorCapture errors;
			Callable::CallError ce;
			EXPECT_EQ(script->callp("new", nullptr, 0, ce), Variant()) << test.file;
			EXPECT_TRUE(errors.contains("Error constructing a VXScriptInstance: ")) << test.file;
		}
		EXPECT_EQ(int(ObjectDB::object_count()), objects_before) << test.file;
	}

	Ref<VXScript> script = ResourceLoader::load("res://needs_arg_object.vx");
	Object *owner = memnew(Object);
	{
		ErrorCapture errors;
		owner->set_script(Variant(script.ptr()));
		EXPECT_EQ(owner->get_script_instance(), nullptr);
		EXPECT_TRUE(errors.contains("::_init': Method expected 1 argument(s), but called with 0"));
	}
	EXPECT_FALSE(script->instance_has(owner));
	memdelete(owner);
}

TEST_F(VXScriptRuntimeTest, ReloadDropsTheCachedParseOfAChangedSource) {
	Ref<VXScript> script = load("changing.vx", "extends Object\nvar a = 1\n");
	ASSERT_TRUE(script.is_valid() && script->is_valid());
	Error err = OK;
	const Ref<VXScriptParserRef> held = VXScriptCache::get_parser_ref("res://changing.vx", VXScriptParserRef::PARSED, err);
	ASSERT_TRUE(VXScriptCache::has_parser_ref("res://changing.vx"));

	// The same text keeps the cached parse; another text drops it.
	EXPECT_EQ(script->reload(true), OK);
	EXPECT_TRUE(VXScriptCache::has_parser_ref("res://changing.vx"));
	script->set_source_code("extends Object\nvar a = 2\n");
	EXPECT_EQ(script->reload(true), OK);
	EXPECT_FALSE(VXScriptCache::has_parser_ref("res://changing.vx"));

	// Token buffers hash byte by byte.
	Vector<uint8_t> tokens;
	tokens.push_back(1);
	tokens.push_back(2);
	const uint32_t hash = vxscript_internal::source_hash(tokens, "ignored");
	EXPECT_EQ(hash, ((5381u * 33u) ^ 1u) * 33u ^ 2u);
	tokens.write[1] = 3;
	EXPECT_NE(vxscript_internal::source_hash(tokens, "ignored"), hash);
	EXPECT_EQ(vxscript_internal::source_hash(Vector<uint8_t>(), "text"), String("text").hash());
}
