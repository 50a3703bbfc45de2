#include "modules/vxscript/vxscript_utility_callable.h"
#include "modules/vxscript/vxscript_utility_functions.h"

#include "core/math/color.h"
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
