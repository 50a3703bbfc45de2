// Sources through the whole front end, then run by the machine: results,
// script errors with their file, function and line, and the typed forms the
// compiler picks.
#include "modules/vxscript/vxscript.h"
#include "tests/modules/vxscript/vxscript_runtime_fixture.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <vector>

class VXScriptVMScripts : public ::testing::Test {
protected:
	static VXScriptRuntime runtime;

	VXScriptParser parser;
	Ref<VXScript> script;

	static void SetUpTestSuite() { runtime.set_up(); }
	static void TearDownTestSuite() { runtime.tear_down(); }

	// Compiles p_source into a script at res://vm_test.vx; empty on success,
	// else the first error.
	std::string compile(const char *p_source) {
		return VXScriptRuntime::compile(parser, script, p_source, "res://vm_test.vx");
	}

	Variant call(const char *p_function, std::vector<Variant> p_args = {}) {
		return VXScriptRuntime::call(script, p_function, std::move(p_args));
	}
};

VXScriptRuntime VXScriptVMScripts::runtime;

namespace {

bool has_opcode(const VXScriptFunction *p_fn, int p_opcode) {
	for (int ip = 0; ip < p_fn->_code_size;) {
		if (p_fn->_code_ptr[ip] == p_opcode) {
			return true;
		}
		const int length = VXScriptFunction::get_instruction_length(p_fn->_code_ptr, p_fn->_code_size, ip);
		if (length == 0) {
			return false;
		}
		ip += length;
	}
	return false;
}

} // namespace

TEST_F(VXScriptVMScripts, ProgramsGiveTheirResults) {
	struct Case {
		const char *source;
		std::vector<Variant> args;
		Variant expected;
	};
	const Case cases[] = {
		{ "static func f(a: int, b: int) -> int:\n\treturn a + b\n", { 2, 3 }, 5 },
		{ "static func f(n: int) -> int:\n\tif n < 2:\n\t\treturn n\n\treturn f(n - 1) + f(n - 2)\n", { 15 }, 610 },
		{ "static func f(n):\n\tif n < 2:\n\t\treturn n\n\treturn f(n - 1) + f(n - 2)\n", { 15 }, 610 },
		{ "static func f(n: int) -> float:\n\tvar s := 0.0\n\tfor i in range(n):\n\t\ts += 1.5\n\treturn s\n", { 4 }, 6.0 },
		{ "static func f(n: int) -> String:\n\tvar s := \"\"\n\tfor i in range(n):\n\t\ts += str(i)\n\treturn s\n", { 4 }, String("0123") },
		{ "static func f():\n\tvar a := []\n\tfor i in range(4):\n\t\ta.append(i * i)\n\tvar d := {}\n\td[\"k\"] = a[3]\n\treturn d[\"k\"]\n", {}, 9 },
		{ "static func f(x = 7, y = 2):\n\treturn x * y\n", {}, 14 },
		{ "static func f(x = 7, y = 2):\n\treturn x * y\n", { 3 }, 6 },
		{ "static func f(v: Vector2) -> float:\n\treturn v.x + v.y\n", { Vector2(1, 2) }, 3.0 },
		{ "static func f(n: int) -> int:\n\tvar t := 0\n\tvar i := 0\n\twhile i < n:\n\t\tif i % 2 == 0:\n\t\t\tt += i\n\t\ti += 1\n\treturn t\n", { 10 }, 20 },
		{ "static func f(k):\n\tvar g = func(x): return x * k\n\treturn g.call(21)\n", { 2 }, 42 },
		{ "static func f(v) -> String:\n\tvar r := \"\"\n\tif v is int:\n\t\tr = \"int\"\n\telif v is String:\n\t\tr = \"text\"\n\treturn r\n", { String("a") }, String("text") },
		{ "static func f(v) -> int:\n\treturn v as int\n", { 2.9 }, 2 },
		{ "static func f(v: float) -> int:\n\tvar a: Array[int] = [1, 2]\n\ta[1] = int(v)\n\treturn a[0] + a[1]\n", { 4.0 }, 5 },
	};
	for (const Case &t : cases) {
		std::string source = std::string("extends RefCounted\n") + t.source;
		ASSERT_EQ(compile(source.c_str()), "") << t.source;
		EXPECT_EQ(call("f", t.args), t.expected) << t.source;
	}
}

TEST_F(VXScriptVMScripts, FailingStatementReportsAndTheCallerGoesOn) {
	ASSERT_EQ(compile("extends RefCounted\nstatic func bad() -> int:\n\tvar a = [1]\n\treturn a[5]\n\nstatic func f():\n\tvar r = bad()\n\treturn r + 1\n"), "");
	ErrorCapture errors;
	EXPECT_EQ(call("f"), Variant(1));
	EXPECT_TRUE(errors.contains("SCRIPT ERROR: Invalid access of index '5' on a base object of type: 'Array'."));
	EXPECT_TRUE(errors.contains("   at: bad (res://vm_test.vx:4)"));
}

TEST_F(VXScriptVMScripts, TypedCodeUsesTheValidatedForms) {
	ASSERT_EQ(compile("extends RefCounted\nstatic func f(n: int) -> float:\n\tvar s := 0.0\n\tfor i in range(n):\n\t\ts += 1.5\n\treturn s\n\nstatic func g(n):\n\tvar s = 0.0\n\tfor i in range(n):\n\t\ts += 1.5\n\treturn s\n"), "");
	VXScriptFunction *typed = *script->function_table.getptr(StringName("f"));
	VXScriptFunction *untyped = *script->function_table.getptr(StringName("g"));
	EXPECT_TRUE(has_opcode(typed, VXScriptFunction::OPCODE_OPERATOR_VALIDATED));
	EXPECT_FALSE(has_opcode(untyped, VXScriptFunction::OPCODE_OPERATOR_VALIDATED));
	EXPECT_TRUE(typed->_code_verified);
	// Verified code borrows the class script for the call: no reference is
	// lost or left behind.
	const int references = script->get_reference_count();
	EXPECT_EQ(call("f", { 3 }), call("g", { 3 }));
	EXPECT_EQ(script->get_reference_count(), references);
}
