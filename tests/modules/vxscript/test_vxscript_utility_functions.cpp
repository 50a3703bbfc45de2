#include "modules/vxscript/vxscript_utility_callable.h"
#include "modules/vxscript/vxscript_utility_functions.h"

#include "modules/vxscript/vxscript.h"
#include "modules/vxscript/vxscript_function.h"

#include "core/io/resource.h"
#include "core/math/color.h"
#include "core/object/ref_counted.h"
#include "core/string/node_path.h"
#include "core/templates/list.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "core/variant/variant_glue.h"
#include "tests/modules/vxscript/vxscript_test_support.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class VXScriptUtilityFunctionsTest : public testing::Test {
protected:
	static void SetUpTestSuite() { ClassDB::register_class<Object>(); }
	void SetUp() override { VXScriptUtilityFunctions::register_functions(); }
	void TearDown() override { VXScriptUtilityFunctions::unregister_functions(); }

	struct Result {
		Variant value;
		Callable::CallError error;
	};

	static Result call(const char *p_name, const std::vector<Variant> &p_args) {
		std::vector<const Variant *> pointers;
		for (const Variant &arg : p_args) {
			pointers.push_back(&arg);
		}
		Result result;
		result.value = "untouched";
		VXScriptUtilityFunctions::FunctionPtr function = VXScriptUtilityFunctions::get_function(p_name);
		EXPECT_NE(function, nullptr) << p_name;
		if (function) {
			function(&result.value, pointers.data(), int(pointers.size()), result.error);
		}
		return result;
	}

	static std::vector<int64_t> ints(const Variant &p_array) {
		std::vector<int64_t> out;
		const Array array = p_array;
		for (int i = 0; i < array.size(); i++) {
			EXPECT_EQ(array[i].get_type(), Variant::INT);
			out.push_back(int64_t(array[i]));
		}
		return out;
	}
};

TEST_F(VXScriptUtilityFunctionsTest, TableListsTheFourteenInOrderWithTheirSignatures) {
	List<StringName> names;
	VXScriptUtilityFunctions::get_function_list(&names);
	std::vector<std::string> got;
	for (const List<StringName>::Element *e = names.front(); e; e = e->next()) {
		got.push_back(str(e->get()));
	}
	const std::vector<std::string> expected = { "convert", "type_exists", "char", "ord", "range", "load", "inst_to_dict",
		"dict_to_inst", "Color8", "print_debug", "print_stack", "get_stack", "len", "is_instance_of" };
	EXPECT_EQ(got, expected);

	for (const std::string &name : expected) {
		const StringName sname(name.c_str());
		const bool vararg = name == "range" || name == "print_debug";
		EXPECT_EQ(VXScriptUtilityFunctions::is_function_vararg(sname), vararg) << name;
		EXPECT_EQ(str(VXScriptUtilityFunctions::get_function_info(sname).name), name);
	}
	EXPECT_EQ(VXScriptUtilityFunctions::get_function_argument_count("range"), 0);
	EXPECT_EQ(VXScriptUtilityFunctions::get_function_argument_count("print_debug"), 0);
	EXPECT_EQ(VXScriptUtilityFunctions::get_function_argument_count("Color8"), 4);
	const MethodInfo color8 = VXScriptUtilityFunctions::get_function_info("Color8");
	ASSERT_EQ(color8.default_args.size(), 1);
	EXPECT_EQ(int64_t(color8.default_args[0]), 255);

	EXPECT_TRUE(VXScriptUtilityFunctions::has_function_return_value("convert"));
	EXPECT_FALSE(VXScriptUtilityFunctions::has_function_return_value("print_debug"));
	EXPECT_FALSE(VXScriptUtilityFunctions::has_function_return_value("print_stack"));
	EXPECT_EQ(VXScriptUtilityFunctions::get_function_return_type("load"), Variant::OBJECT);
	EXPECT_EQ(str(VXScriptUtilityFunctions::get_function_return_class("load")), "Resource");
	EXPECT_EQ(VXScriptUtilityFunctions::get_function_argument_type("convert", 1), Variant::INT);
	EXPECT_EQ(str(VXScriptUtilityFunctions::get_function_info("convert").arguments[1].class_name), "Variant.Type");

	for (const char *constant : { "convert", "type_exists", "char", "ord", "Color8", "len", "is_instance_of" }) {
		EXPECT_TRUE(VXScriptUtilityFunctions::is_function_constant(constant)) << constant;
	}
	for (const char *other : { "range", "load", "inst_to_dict", "dict_to_inst", "print_debug", "print_stack", "get_stack" }) {
		EXPECT_FALSE(VXScriptUtilityFunctions::is_function_constant(other)) << other;
	}
}

TEST_F(VXScriptUtilityFunctionsTest, UnknownNamesAndRepeatedRegistrationAreReported) {
	{
		ErrorCapture errors;
		EXPECT_EQ(VXScriptUtilityFunctions::get_function("_char"), nullptr);
		EXPECT_TRUE(errors.contains("Parameter \"info\" is null."));
	}
	EXPECT_NE(VXScriptUtilityFunctions::get_function("char"), nullptr);
	EXPECT_FALSE(VXScriptUtilityFunctions::function_exists("_char"));
	{
		ErrorCapture errors;
		EXPECT_EQ(VXScriptUtilityFunctions::get_function_argument_count("nope"), 0);
		EXPECT_EQ(VXScriptUtilityFunctions::get_function_return_type("nope"), Variant::NIL);
		EXPECT_EQ(VXScriptUtilityFunctions::get_function_info("nope").name, String());
		EXPECT_EQ(errors.count_reports(), 3u);
	}
	{
		ErrorCapture errors;
		EXPECT_EQ(VXScriptUtilityFunctions::get_function_argument_type("convert", 2), Variant::NIL);
		EXPECT_EQ(VXScriptUtilityFunctions::get_function_argument_type("range", 0), Variant::NIL);
		EXPECT_EQ(errors.count_reports(), 2u);
	}
	{
		ErrorCapture errors;
		VXScriptUtilityFunctions::_register_function("range", nullptr, MethodInfo("range"), true);
		EXPECT_TRUE(errors.contains("Condition \"utility_function_table.has(p_name)\" is true."));
	}
	EXPECT_NE(VXScriptUtilityFunctions::get_function("range"), nullptr);
	List<StringName> names;
	VXScriptUtilityFunctions::get_function_list(&names);
	EXPECT_EQ(names.size(), 14);

	VXScriptUtilityFunctions::unregister_functions();
	EXPECT_FALSE(VXScriptUtilityFunctions::function_exists("range"));
	List<StringName> none;
	VXScriptUtilityFunctions::get_function_list(&none);
	EXPECT_EQ(none.size(), 0);
	VXScriptUtilityFunctions::register_functions();
}

TEST_F(VXScriptUtilityFunctionsTest, RangeBuildsItsIntegers) {
	struct Case {
		std::vector<Variant> args;
		std::vector<int64_t> expected;
	};
	const Case cases[] = {
		{ { 0 }, {} },
		{ { -5 }, {} },
		{ { 3 }, { 0, 1, 2 } },
		{ { 3.9 }, { 0, 1, 2 } },
		{ { true }, { 0 } },
		{ { 3, 3 }, {} },
		{ { 5, 1 }, {} },
		{ { -2, 1 }, { -2, -1, 0 } },
		{ { 1, 5, -1 }, {} },
		{ { 5, 1, -2 }, { 5, 3 } },
		{ { 0, 10, 3 }, { 0, 3, 6, 9 } },
		{ { 10, 0, -3 }, { 10, 7, 4, 1 } },
		// The whole 64-bit span with huge steps: the count is exact and the
		// value after the last element, which lies outside the range, is
		// never stored.
		{ { INT64_MIN, INT64_MAX, INT64_MAX }, { INT64_MIN, -1, INT64_MAX - 1 } },
		{ { INT64_MAX, INT64_MIN, INT64_MIN }, { INT64_MAX, -1 } },
		{ { INT64_MAX - 1, INT64_MAX, 5 }, { INT64_MAX - 1 } },
	};
	for (const Case &c : cases) {
		const Result result = call("range", c.args);
		EXPECT_EQ(result.error.error, Callable::CallError::CALL_OK);
		EXPECT_EQ(ints(result.value), c.expected);
	}
}

TEST_F(VXScriptUtilityFunctionsTest, RangeRefusesZeroStepsHugeSpansAndBadArguments) {
	Result result = call("range", { 1, 2, 0 });
	EXPECT_EQ(result.error.error, Callable::CallError::CALL_INVALID_ARGUMENT);
	EXPECT_EQ(result.error.argument, 2);
	EXPECT_EQ(str(result.value), "Step argument is zero!");

	for (const std::vector<Variant> &args : std::vector<std::vector<Variant>>{ { int64_t(2147483648) }, { -1, int64_t(2147483647) }, { INT64_MIN, INT64_MAX, 2 } }) {
		result = call("range", args);
		EXPECT_EQ(result.error.error, Callable::CallError::CALL_METHOD_NOT_FOUND);
		EXPECT_EQ(str(result.value), "Range too big.");
	}

	result = call("range", {});
	EXPECT_EQ(result.error.error, Callable::CallError::CALL_TOO_FEW_ARGUMENTS);
	EXPECT_EQ(result.error.expected, 1);
	EXPECT_EQ(result.value.get_type(), Variant::NIL);
	result = call("range", { 1, 2, 3, 4 });
	EXPECT_EQ(result.error.error, Callable::CallError::CALL_TOO_MANY_ARGUMENTS);
	EXPECT_EQ(result.error.expected, 3);
	result = call("range", { 1, "x" });
	EXPECT_EQ(result.error.error, Callable::CallError::CALL_INVALID_ARGUMENT);
	EXPECT_EQ(result.error.argument, 1);
	EXPECT_EQ(result.error.expected, Variant::INT);
	EXPECT_EQ(result.value.get_type(), Variant::NIL);
}

TEST_F(VXScriptUtilityFunctionsTest, CharacterFunctions) {
	Result result = call("char", { 65 });
	EXPECT_EQ(result.error.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(str(result.value), "A");
	for (int64_t bad : { int64_t(-1), int64_t(4294967296) }) {
		result = call("char", { bad });
		EXPECT_EQ(result.error.error, Callable::CallError::CALL_INVALID_ARGUMENT);
		EXPECT_EQ(result.error.expected, Variant::INT);
		EXPECT_EQ(str(result.value), "Expected an integer between 0 and 2^32 - 1.");
	}
	{
		ErrorCapture errors;
		result = call("char", { 0 });
		EXPECT_EQ(result.error.error, Callable::CallError::CALL_OK);
		EXPECT_EQ(String(result.value).unicode_at(0), char32_t(0xFFFD));
		EXPECT_TRUE(errors.contains("Unexpected NUL character"));
	}

	result = call("ord", { StringName("A") });
	EXPECT_EQ(int64_t(result.value), 65);
	for (const char *bad : { "", "ab" }) {
		result = call("ord", { bad });
		EXPECT_EQ(result.error.error, Callable::CallError::CALL_INVALID_ARGUMENT);
		EXPECT_EQ(result.error.expected, Variant::STRING);
		EXPECT_EQ(str(result.value), "Expected a string of length 1 (a character).");
	}
	result = call("ord", { 5 });
	EXPECT_EQ(result.error.error, Callable::CallError::CALL_INVALID_ARGUMENT);
	EXPECT_EQ(result.value.get_type(), Variant::NIL);
}

TEST_F(VXScriptUtilityFunctionsTest, ConvertTypeExistsLenAndColor8) {
	Result result = call("convert", { "12", Variant::INT });
	EXPECT_EQ(result.error.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(result.value.get_type(), Variant::INT);
	EXPECT_EQ(int64_t(result.value), 12);
	for (int bad : { 39, -1 }) {
		result = call("convert", { 1, bad });
		EXPECT_EQ(result.error.error, Callable::CallError::CALL_INVALID_ARGUMENT);
		EXPECT_EQ(result.error.argument, 1);
		EXPECT_EQ(str(result.value), "Invalid type argument to convert(), use TYPE_* constants.");
	}
	result = call("convert", { 1 });
	EXPECT_EQ(result.error.error, Callable::CallError::CALL_TOO_FEW_ARGUMENTS);
	EXPECT_EQ(result.error.expected, 2);

	EXPECT_TRUE(bool(call("type_exists", { "Object" }).value));
	EXPECT_FALSE(bool(call("type_exists", { "NoSuchClass" }).value));

	struct LenCase {
		Variant value;
		int64_t length;
	};
	Dictionary dictionary;
	dictionary[1] = 2;
	const LenCase lengths[] = { { StringName("abc"), 3 }, { from_utf8("héllo"), 5 }, { dictionary, 1 }, { Array(), 0 }, { PackedByteArray(), 0 }, { PackedVector4Array({ Vector4(), Vector4() }), 2 } };
	for (const LenCase &c : lengths) {
		result = call("len", { c.value });
		EXPECT_EQ(result.error.error, Callable::CallError::CALL_OK);
		EXPECT_EQ(int64_t(result.value), c.length);
	}
	struct LenFailure {
		Variant value;
		const char *text;
	};
	const LenFailure failures[] = { { Variant(), "Value of type 'Nil' can't provide a length." }, { 3, "Value of type 'int' can't provide a length." } };
	for (const LenFailure &c : failures) {
		result = call("len", { c.value });
		EXPECT_EQ(result.error.error, Callable::CallError::CALL_INVALID_ARGUMENT);
		EXPECT_EQ(result.error.expected, Variant::NIL);
		EXPECT_EQ(str(result.value), c.text);
	}

	result = call("Color8", { 255, 0, 0 });
	EXPECT_EQ(Color(result.value), Color(1, 0, 0, 1));
	result = call("Color8", { 510, -255, 0, 0 });
	EXPECT_EQ(Color(result.value), Color(2, -1, 0, 0));
	result = call("Color8", { 1, 2 });
	EXPECT_EQ(result.error.error, Callable::CallError::CALL_TOO_FEW_ARGUMENTS);
	EXPECT_EQ(result.error.expected, 3);
	result = call("Color8", { 1, 2, 3, 4, 5 });
	EXPECT_EQ(result.error.error, Callable::CallError::CALL_TOO_MANY_ARGUMENTS);
	EXPECT_EQ(result.error.expected, 4);
	result = call("Color8", { 1, 2, 3, "x" });
	EXPECT_EQ(result.error.error, Callable::CallError::CALL_INVALID_ARGUMENT);
	EXPECT_EQ(result.error.argument, 3);
}

TEST_F(VXScriptUtilityFunctionsTest, LoadOfAMissingPathGivesNullWithoutError) {
	ErrorCapture errors;
	const Result result = call("load", { "res://no_such_file.tres" });
	EXPECT_EQ(result.error.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(result.value.get_type(), Variant::OBJECT);
	EXPECT_EQ(result.value.get_validated_object(), nullptr);
}

// --- Bodies over script instances and the call stack -----------------------------

class VXScriptUtilityScriptTest : public VXScriptUtilityFunctionsTest {
protected:
	VXScriptLanguage *language = nullptr;

	static void SetUpTestSuite() {
		ClassDB::register_class<Object>();
		ClassDB::register_class<RefCounted>();
		ClassDB::register_class<Resource>();
	}
	void SetUp() override {
		VXScriptUtilityFunctionsTest::SetUp();
		language = memnew(VXScriptLanguage);
	}
	void TearDown() override {
		memdelete(language);
		VXScriptUtilityFunctionsTest::TearDown();
	}

	static VXScriptDataType int_type() {
		VXScriptDataType type;
		type.kind = VXScriptDataType::BUILTIN;
		type.builtin_type = Variant::INT;
		return type;
	}

	// A compiled-looking script over RefCounted with the members "health"
	// (int) and "tag" (untyped), kept in the resource cache at p_path.
	static Ref<VXScript> make_script(const String &p_path) {
		Ref<VXScript> script;
		script.instantiate();
		script->valid = true;
		script->native = Ref<VXScriptNativeClass>(memnew(VXScriptNativeClass("RefCounted")));
		VXScript::MemberRecord health;
		health.slot = 0;
		health.declared_type = int_type();
		script->member_indices.insert("health", health);
		VXScript::MemberRecord tag;
		tag.slot = 1;
		script->member_indices.insert("tag", tag);
		// Member set-up that does nothing: the members start as null.
		VXScriptFunction *initializer = memnew(VXScriptFunction);
		initializer->code.push_back(VXScriptFunction::OPCODE_END);
		initializer->_code_ptr = initializer->code.ptr();
		initializer->_code_size = initializer->code.size();
		initializer->_stack_size = 3;
		initializer->_script = script.ptr();
		script->implicit_initializer = initializer;
		if (!p_path.is_empty()) {
			script->set_path(p_path);
		}
		return script;
	}

	static Ref<VXScript> make_inner(const Ref<VXScript> &p_outer, const StringName &p_name) {
		Ref<VXScript> inner = make_script(String());
		inner->outer_script = p_outer.ptr();
		inner->local_class_name = p_name;
		inner->set_path_cache(p_outer->get_script_path());
		p_outer->inner_classes.insert(p_name, inner);
		return inner;
	}

	static Variant instantiate(const Ref<VXScript> &p_script, int64_t p_health, const Variant &p_tag) {
		Callable::CallError error;
		const Variant made = p_script->_new(nullptr, -1, error);
		Object *object = made.get_validated_object();
		VXScriptInstance *instance = static_cast<VXScriptInstance *>(object->get_script_instance());
		instance->members.write[0] = p_health;
		instance->members.write[1] = p_tag;
		return made;
	}

	static VXScriptInstance *instance_of(const Variant &p_object) {
		return static_cast<VXScriptInstance *>(p_object.get_validated_object()->get_script_instance());
	}
};

TEST_F(VXScriptUtilityScriptTest, InstanceDictionariesRoundTripWithoutRunningTheConstructor) {
	const Ref<VXScript> outer = make_script("res://saved_thing.vx");
	const Ref<VXScript> inner = make_inner(outer, "Inner");
	const Ref<VXScript> innermost = make_inner(inner, "Deeper");

	const Variant thing = instantiate(outer, 7, "x");
	Result dict = call("inst_to_dict", { thing });
	ASSERT_EQ(dict.error.error, Callable::CallError::CALL_OK) << str(dict.value);
	EXPECT_EQ(str(dict.value), "{ \"@subpath\": ^\"\", \"@path\": \"res://saved_thing.vx\", &\"health\": 7, &\"tag\": \"x\" }");
	Result back = call("dict_to_inst", { dict.value });
	ASSERT_EQ(back.error.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(instance_of(back.value)->script, outer);
	EXPECT_EQ(int64_t(instance_of(back.value)->members[0]), 7);
	EXPECT_EQ(str(instance_of(back.value)->members[1]), "x");

	const Variant deep = instantiate(innermost, 3, Variant());
	dict = call("inst_to_dict", { deep });
	ASSERT_EQ(dict.error.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(str(Dictionary(dict.value)["@subpath"]), "Inner/Deeper");
	EXPECT_EQ(str(Dictionary(dict.value)["@path"]), "res://saved_thing.vx");
	back = call("dict_to_inst", { dict.value });
	ASSERT_EQ(back.error.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(instance_of(back.value)->script, innermost);
	EXPECT_EQ(int64_t(instance_of(back.value)->members[0]), 3);

	// A float saved for an int member converts; a text does not fit.
	Dictionary data = Dictionary(dict.value).duplicate();
	data[StringName("health")] = 4.0;
	back = call("dict_to_inst", { data });
	ASSERT_EQ(back.error.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(instance_of(back.value)->members[0].get_type(), Variant::INT);
	data[StringName("health")] = "lots";
	back = call("dict_to_inst", { data });
	EXPECT_EQ(back.error.error, Callable::CallError::CALL_INVALID_ARGUMENT);
	EXPECT_EQ(str(back.value), "Invalid instance dictionary (value of member \"health\" does not match its type).");
}

TEST_F(VXScriptUtilityScriptTest, InstanceDictionaryFailures) {
	EXPECT_EQ(call("inst_to_dict", { Variant() }).value.get_type(), Variant::NIL);
	EXPECT_EQ(call("inst_to_dict", { Variant() }).error.error, Callable::CallError::CALL_OK);

	Ref<RefCounted> plain;
	plain.instantiate();
	Result result = call("inst_to_dict", { Variant(plain.ptr()) });
	EXPECT_EQ(result.error.error, Callable::CallError::CALL_INVALID_ARGUMENT);
	EXPECT_EQ(str(result.value), "Not a script with an instance.");

	const Ref<VXScript> built_in = make_script(String());
	result = call("inst_to_dict", { instantiate(built_in, 1, Variant()) });
	EXPECT_EQ(str(result.value), "Not based on a resource file.");

	struct Case {
		Dictionary data;
		const char *text;
	};
	const Ref<VXScript> script = make_script("res://failing_thing.vx");
	Ref<Resource> not_a_script;
	not_a_script.instantiate();
	not_a_script->set_path("res://not_a_script.tres");
	Dictionary missing;
	Dictionary outside;
	outside["@path"] = "user://failing_thing.vx";
	Dictionary wrong_kind;
	wrong_kind["@path"] = "res://not_a_script.tres";
	Dictionary bad_subpath;
	bad_subpath["@path"] = "res://failing_thing.vx";
	bad_subpath["@subpath"] = NodePath("Nope");
	const Case cases[] = {
		{ missing, "Invalid instance dictionary format (missing @path)." },
		// Saved data may only name the game's own scripts.
		{ outside, "Invalid instance dictionary format (can't load script at @path)." },
		{ wrong_kind, "Invalid instance dictionary format (can't load script at @path)." },
		{ bad_subpath, "Invalid instance dictionary (invalid subclasses)." },
	};
	for (const Case &c : cases) {
		ErrorCapture errors;
		result = call("dict_to_inst", { c.data });
		EXPECT_EQ(result.error.error, Callable::CallError::CALL_INVALID_ARGUMENT);
		EXPECT_EQ(result.error.expected, Variant::DICTIONARY);
		EXPECT_EQ(str(result.value), c.text);
	}
	// A script over a class that cannot be made: _new reports it and gives
	// null, and so does dict_to_inst.
	{
		ClassDB::register_abstract_class<Script>();
		const Ref<VXScript> abstract_base = make_script("res://abstract_thing.vx");
		abstract_base->native = Ref<VXScriptNativeClass>(memnew(VXScriptNativeClass("Script")));
		Dictionary data;
		data["@path"] = "res://abstract_thing.vx";
		ErrorCapture errors;
		result = call("dict_to_inst", { data });
		EXPECT_EQ(result.error.error, Callable::CallError::CALL_OK);
		EXPECT_EQ(result.value.get_type(), Variant::NIL);
		EXPECT_GT(errors.count_reports(), 0u);
	}
	script->valid = false;
	Dictionary invalid;
	invalid["@path"] = "res://failing_thing.vx";
	result = call("dict_to_inst", { invalid });
	EXPECT_EQ(str(result.value), "Cannot instantiate VXScript class.");
	EXPECT_NE(result.error.error, Callable::CallError::CALL_OK);
}

TEST_F(VXScriptUtilityScriptTest, IsInstanceOfBuiltinTypesClassesAndScripts) {
	const Ref<VXScript> base = make_script(String());
	Ref<VXScript> derived = make_script(String());
	derived->base_script = base;
	derived->native = Ref<VXScriptNativeClass>();
	const Variant object = instantiate(derived, 0, Variant());
	const Ref<VXScript> other = make_script(String());
	const Variant ref_counted_class = memnew(VXScriptNativeClass("RefCounted"));
	const Variant object_class = memnew(VXScriptNativeClass("Object"));

	struct Case {
		Variant value;
		Variant type;
		bool expected;
	};
	const Variant base_type = base.ptr();
	const Variant derived_type = derived.ptr();
	const Variant other_type = other.ptr();
	const Case cases[] = {
		{ 1, Variant::INT, true },
		{ 1.0, Variant::INT, false },
		{ object, Variant::OBJECT, true },
		{ object, ref_counted_class, true },
		{ object, object_class, true },
		{ object, base_type, true },
		{ object, derived_type, true },
		{ object, other_type, false },
		{ 3, base_type, false },
	};
	for (const Case &c : cases) {
		const Result result = call("is_instance_of", { c.value, c.type });
		EXPECT_EQ(result.error.error, Callable::CallError::CALL_OK);
		EXPECT_EQ(bool(result.value), c.expected) << str(c.value) << " is " << str(c.type);
	}

	Object *freed = memnew(Object);
	const Variant freed_value(freed);
	memdelete(freed);
	struct Failure {
		Variant value;
		Variant type;
		int argument;
		const char *text;
	};
	const Failure failures[] = {
		{ 1, 39, 1, "Invalid type argument for is_instance_of(), use TYPE_* constants for built-in types." },
		{ 1, 2.0, 1, "Invalid type argument for is_instance_of(), should be a TYPE_* constant, a class or a script." },
		{ 1, freed_value, 1, "Type argument is a previously freed instance." },
		{ freed_value, base_type, 0, "Value argument is a previously freed instance." },
	};
	for (const Failure &c : failures) {
		const Result result = call("is_instance_of", { c.value, c.type });
		EXPECT_EQ(result.error.error, Callable::CallError::CALL_INVALID_ARGUMENT);
		EXPECT_EQ(result.error.argument, c.argument);
		EXPECT_EQ(str(result.value), c.text);
	}
	// A freed value against a built-in type number is still an object value.
	EXPECT_TRUE(bool(call("is_instance_of", { freed_value, Variant::OBJECT }).value));
}

TEST_F(VXScriptUtilityScriptTest, StackFunctionsReadTheCallingThreadsLevels) {
	TestOS::get()->clear();
	EXPECT_EQ(call("print_debug", { "a", 1 }).value.get_type(), Variant::NIL);
	EXPECT_EQ(TestOS::get()->take_out(), std::vector<std::string>({ "a1" }));
	EXPECT_EQ(Array(call("get_stack", {}).value).size(), 0);

	const Ref<VXScript> script = make_script("res://stacked.vx");
	VXScriptFunction outer_function;
	outer_function.name = "outer";
	outer_function._script = script.ptr();
	outer_function.source = "res://stacked.vx";
	VXScriptFunction inner_function;
	inner_function.name = "inner";
	inner_function._script = script.ptr();
	inner_function.source = "res://stacked.vx";
	int outer_ip = 0, outer_line = 10, inner_ip = 0, inner_line = 20;
	VXScriptLanguage::CallLevel outer_level, inner_level;
	language->enter_function(&outer_level, nullptr, &outer_function, nullptr, &outer_ip, &outer_line);
	language->enter_function(&inner_level, nullptr, &inner_function, nullptr, &inner_ip, &inner_line);

	TestOS::get()->clear();
	call("print_debug", { "here" });
	call("print_stack", {});
	EXPECT_EQ(TestOS::get()->take_out(), std::vector<std::string>({ "here", "   At: res://stacked.vx:20:inner()",
			"Frame 0 - res://stacked.vx:20 in function 'inner'", "Frame 1 - res://stacked.vx:10 in function 'outer'" }));
	const Array stack = call("get_stack", {}).value;
	EXPECT_EQ(stack.get_typed_builtin(), Variant::DICTIONARY);
	EXPECT_EQ(str(Variant(stack)), "[{ \"source\": \"res://stacked.vx\", \"function\": \"inner\", \"line\": 20 }, { \"source\": \"res://stacked.vx\", \"function\": \"outer\", \"line\": 10 }]");
	EXPECT_EQ(call("get_stack", { 1 }).error.error, Callable::CallError::CALL_TOO_MANY_ARGUMENTS);
	EXPECT_EQ(call("print_stack", { 1 }).error.expected, 0);

	language->exit_function();
	language->exit_function();
}

// --- The callable ---------------------------------------------------------------

TEST_F(VXScriptUtilityFunctionsTest, CallableCallsTheLanguageFunctionFirstThenTheGlobalOne) {
	const Callable len(memnew(VXScriptUtilityCallable("len")));
	const Callable print(memnew(VXScriptUtilityCallable("print")));
	EXPECT_EQ(str(String(Variant(len))), "@VXScript::len");
	EXPECT_EQ(str(String(Variant(print))), "@GlobalScope::print");
	EXPECT_TRUE(len.is_valid());
	EXPECT_EQ(len.get_object_id(), ObjectID());

	const Variant text = "abcd";
	const Variant *args[] = { &text };
	Variant result;
	Callable::CallError error;
	len.callp(args, 1, result, error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(int64_t(result), 4);

	const Callable abs(memnew(VXScriptUtilityCallable("abs")));
	const Variant minus = -3;
	const Variant *abs_args[] = { &minus };
	abs.callp(abs_args, 1, result, error);
	EXPECT_EQ(int64_t(result), 3);

	bool valid = false;
	EXPECT_EQ(Callable(memnew(VXScriptUtilityCallable("Color8"))).get_argument_count(&valid), 4);
	EXPECT_TRUE(valid);
	valid = false;
	EXPECT_EQ(Callable(memnew(VXScriptUtilityCallable("range"))).get_argument_count(&valid), 0);
	EXPECT_TRUE(valid);

	const Callable again(memnew(VXScriptUtilityCallable("len")));
	EXPECT_TRUE(len == again);
	EXPECT_FALSE(len == print);
	EXPECT_EQ(len < print, StringName("len").hash() < StringName("print").hash());
}

TEST_F(VXScriptUtilityFunctionsTest, CallableOfAnUnknownNameIsReportedOnceAndFailsEveryCall) {
	Callable unknown;
	{
		ErrorCapture errors;
		unknown = Callable(memnew(VXScriptUtilityCallable("no_such_function")));
		EXPECT_TRUE(errors.contains("Unknown utility function \"no_such_function\"."));
		EXPECT_EQ(errors.count_reports(), 1u);
	}
	ErrorCapture errors;
	EXPECT_FALSE(unknown.is_valid());
	EXPECT_EQ(str(String(Variant(unknown))), "<invalid scope>::no_such_function");
	// A Callable refuses to call an invalid custom part: ask the part itself.
	Variant result;
	Callable::CallError error;
	unknown.get_custom()->call(nullptr, 0, result, error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_METHOD_NOT_FOUND);
	EXPECT_EQ(str(result), "Trying to call invalid utility function \"no_such_function\".");
	bool valid = true;
	EXPECT_EQ(unknown.get_argument_count(&valid), 0);
	EXPECT_FALSE(valid);
}

} // namespace
