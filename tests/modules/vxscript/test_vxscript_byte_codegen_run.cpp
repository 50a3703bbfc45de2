// Generated code end to end: sources through parser, analyzer and compiler,
// then the finished records checked (every one passes verification, typed
// code reaches the validated forms) and run on the machine.
#include "modules/vxscript/vxscript_byte_codegen.h"

#include "modules/vxscript/vxscript.h"
#include "modules/vxscript/vxscript_analyzer.h"
#include "modules/vxscript/vxscript_cache.h"
#include "modules/vxscript/vxscript_compiler.h"
#include "modules/vxscript/vxscript_utility_functions.h"

#include "core/object/class_db.h"
#include "scene/main/node.h"
#include "tests/modules/vxscript/vxscript_code_dump.h"
#include "tests/modules/vxscript/vxscript_test_support.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const char *const PROGRAM = "extends RefCounted\n"
							"static func sum(n: int) -> int:\n"
							"\tvar s := 0\n"
							"\tfor i in range(n):\n"
							"\t\ts += i * 2\n"
							"\treturn s\n"
							"static func sum_untyped(n):\n"
							"\tvar s = 0\n"
							"\tfor i in range(n):\n"
							"\t\ts += i * 2\n"
							"\treturn s\n"
							"static func halve(a: float) -> float:\n"
							"\treturn a / 2.0\n"
							"static func idiv(a: int, b: int) -> int:\n"
							"\treturn a / b\n"
							"static func pick(a: bool, b: bool) -> String:\n"
							"\treturn \"yes\" if a and b else \"no\"\n"
							"static func defaults(a: int, b: int = 5, c: int = 7) -> int:\n"
							"\treturn a + b * c\n"
							"static func count_down(n: int) -> Array:\n"
							"\tvar out := []\n"
							"\twhile n > 0:\n"
							"\t\tif n == 2:\n"
							"\t\t\tn -= 1\n"
							"\t\t\tcontinue\n"
							"\t\tout.append(n)\n"
							"\t\tn -= 1\n"
							"\treturn out\n";

class ByteCodeGenRunTest : public testing::Test {
protected:
	VXScriptParser parser;
	Ref<VXScript> script;

	static void SetUpTestSuite() { VXScriptRuntimeGlobals::set_up(); }
	static void TearDownTestSuite() { VXScriptRuntimeGlobals::tear_down(); }

	void compile(const char *p_source) {
		ASSERT_EQ(parser.parse(from_utf8(p_source), "res://codegen_run.vx", false), OK);
		VXScriptAnalyzer analyzer(&parser);
		ASSERT_EQ(analyzer.analyze(), OK);
		script.instantiate();
		script->script_path = "res://codegen_run.vx";
		VXScriptCompiler compiler;
		ASSERT_EQ(compiler.compile(&parser, script.ptr(), false), OK) << str(compiler.get_error());
	}

	VXScriptFunction *function(const char *p_name) {
		VXScriptFunction *const *f = script->function_table.getptr(StringName(p_name));
		return f != nullptr ? *f : nullptr;
	}

	Variant run(const char *p_name, std::vector<Variant> p_args) {
		VXScriptFunction *f = function(p_name);
		EXPECT_NE(f, nullptr) << p_name;
		if (f == nullptr) {
			return Variant();
		}
		std::vector<const Variant *> pointers;
		for (const Variant &arg : p_args) {
			pointers.push_back(&arg);
		}
		Callable::CallError error;
		Variant result = f->call(nullptr, pointers.data(), int(pointers.size()), error);
		EXPECT_EQ(error.error, Callable::CallError::CALL_OK) << p_name;
		return result;
	}

	std::string listing(const char *p_name) {
		std::string text;
		for (const std::string &line : vxscript_dump::instructions(function(p_name))) {
			text += line + "\n";
		}
		return text;
	}
};

TEST_F(ByteCodeGenRunTest, EveryCompiledFunctionPassesVerification) {
	compile(PROGRAM);
	ASSERT_FALSE(script->function_table.is_empty());
	for (const KeyValuePair<StringName, VXScriptFunction *> &E : script->function_table) {
		EXPECT_TRUE(E.value->_code_verified) << vxscript_dump::function_text(E.value);
	}
	ASSERT_NE(script->implicit_initializer, nullptr);
	EXPECT_TRUE(script->implicit_initializer->_code_verified);
}

TEST_F(ByteCodeGenRunTest, TypedCodeRunsOnValidatedOperations) {
	compile(PROGRAM);
	std::string typed = listing("sum");
	EXPECT_NE(typed.find("OPCODE_ITERATE_BEGIN_RANGE"), std::string::npos) << typed;
	EXPECT_NE(typed.find("OPCODE_OPERATOR_VALIDATED"), std::string::npos) << typed;
	EXPECT_EQ(typed.find("OPCODE_OPERATOR "), std::string::npos) << typed;
	std::string untyped = listing("sum_untyped");
	// The untyped sum is added generically (the range variable stays int).
	EXPECT_NE(untyped.find("OPCODE_OPERATOR "), std::string::npos) << untyped;
	// Integer division stays generic so a zero divisor is reported.
	EXPECT_NE(listing("idiv").find("OPCODE_OPERATOR "), std::string::npos);
	EXPECT_NE(listing("halve").find("OPCODE_OPERATOR_VALIDATED"), std::string::npos);

	EXPECT_EQ(run("sum", { 10 }), Variant(90));
	EXPECT_EQ(run("sum_untyped", { 10 }), Variant(90));
	EXPECT_EQ(run("sum", { 0 }), Variant(0));
	EXPECT_EQ(run("halve", { 3.0 }), Variant(1.5));
	EXPECT_EQ(run("idiv", { 7, 2 }), Variant(3));
}

TEST_F(ByteCodeGenRunTest, JumpsAndDefaultArgumentsLandWhereTheyShould) {
	compile(PROGRAM);
	EXPECT_EQ(run("pick", { true, true }), Variant("yes"));
	EXPECT_EQ(run("pick", { true, false }), Variant("no"));
	EXPECT_EQ(run("pick", { false, true }), Variant("no"));
	EXPECT_EQ(run("defaults", { 1 }), Variant(36));
	EXPECT_EQ(run("defaults", { 1, 2 }), Variant(15));
	EXPECT_EQ(run("defaults", { 1, 2, 3 }), Variant(7));
	EXPECT_EQ(vxscript_dump::default_arguments(function("defaults")).size(), 3u);
	Array expected;
	expected.push_back(4);
	expected.push_back(3);
	expected.push_back(1);
	EXPECT_EQ(run("count_down", { 4 }), Variant(expected));
}

} // namespace
