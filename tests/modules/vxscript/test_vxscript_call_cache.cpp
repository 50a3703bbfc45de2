// Calls by name between scripts reach the script function directly once a
// call site has seen its target: results, errors, recompiled scripts and the
// lock an object holds while its own method runs must stay as the general
// path gives them.
#include "modules/vxscript/vxscript.h"
#include "modules/vxscript/vxscript_compiler.h"
#include "tests/modules/vxscript/vxscript_runtime_fixture.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <vector>

class VXScriptCallCacheTest : public ::testing::Test {
protected:
	static VXScriptRuntime runtime;

	static void SetUpTestSuite() { runtime.set_up(); }
	static void TearDownTestSuite() { runtime.tear_down(); }

	static Variant call(const Ref<VXScript> &p_script, const char *p_function, std::vector<Variant> p_args = {}) {
		return VXScriptRuntime::call(p_script, p_function, std::move(p_args));
	}
};

VXScriptRuntime VXScriptCallCacheTest::runtime;

TEST_F(VXScriptCallCacheTest, OneSiteServesEveryScriptItMeets) {
	VXScriptParser parser;
	Ref<VXScript> script;
	ASSERT_EQ(VXScriptRuntime::compile(parser, script,
					  "extends RefCounted\n"
					  "class B extends RefCounted:\n\tfunc v():\n\t\treturn \"b\"\n"
					  "class C extends RefCounted:\n\tfunc v():\n\t\treturn \"c\"\n"
					  "class D extends RefCounted:\n\tstatic func v():\n\t\treturn \"d\"\n"
					  "class E extends B:\n\tpass\n"
					  "class F extends B:\n\tfunc v():\n\t\treturn \"f\"\n"
					  "static func run():\n\tvar out = \"\"\n"
					  "\tfor o in [B.new(), C.new(), D, B.new(), E.new(), F.new(), D, E.new()]:\n"
					  "\t\tout += o.v()\n\treturn out\n",
					  "res://cache_sites.vx"),
			"");
	// Twice: the second run finds every target remembered.
	EXPECT_EQ(call(script, "run"), Variant(String("bcdbbfdb")));
	EXPECT_EQ(call(script, "run"), Variant(String("bcdbbfdb")));
}

TEST_F(VXScriptCallCacheTest, ErrorsThroughARememberedSiteKeepTheirTexts) {
	VXScriptParser parser;
	Ref<VXScript> script;
	ASSERT_EQ(VXScriptRuntime::compile(parser, script,
					  "extends RefCounted\n"
					  "class B extends RefCounted:\n\tfunc v(a: int):\n\t\treturn a\n"
					  "class D extends RefCounted:\n\tfunc w():\n\t\treturn 1\n"
					  "static func run(o, arg):\n\treturn o.v(arg)\n"
					  "static func make():\n\treturn B.new()\n"
					  "static func inner(name):\n\treturn D if name == \"D\" else null\n",
					  "res://cache_errors.vx"),
			"");
	const Variant b = call(script, "make");
	EXPECT_EQ(call(script, "run", { b, 4 }), Variant(4));
	{
		ErrorCapture errors;
		EXPECT_EQ(call(script, "run", { b, String("x") }), Variant());
		EXPECT_TRUE(errors.contains("Cannot convert argument 1 from String to int."));
	}
	{
		// An instance method asked of the class: the general path's report.
		ErrorCapture errors;
		EXPECT_EQ(call(script, "run", { call(script, "inner", { String("D") }), 1 }), Variant());
		EXPECT_TRUE(errors.contains("Invalid call. Nonexistent function 'v'"));
	}
	EXPECT_EQ(call(script, "run", { b, 5 }), Variant(5));
}

TEST_F(VXScriptCallCacheTest, ARecompiledScriptIsCalledAfresh) {
	VXScriptParser caller_parser;
	Ref<VXScript> caller;
	ASSERT_EQ(VXScriptRuntime::compile(caller_parser, caller, "extends RefCounted\nstatic func run(s):\n\treturn s.f()\n", "res://cache_caller.vx"), "");
	VXScriptParser first_parser;
	Ref<VXScript> callee;
	ASSERT_EQ(VXScriptRuntime::compile(first_parser, callee, "extends RefCounted\nstatic func f():\n\treturn 1\n", "res://cache_callee.vx"), "");
	EXPECT_EQ(call(caller, "run", { Variant(callee.ptr()) }), Variant(1));
	EXPECT_EQ(call(caller, "run", { Variant(callee.ptr()) }), Variant(1));

	// The same script object, new records: the old one is gone.
	VXScriptParser second_parser;
	ASSERT_EQ(second_parser.parse(from_utf8("extends RefCounted\nstatic func f():\n\treturn 2\n"), "res://cache_callee.vx", false), OK);
	VXScriptAnalyzer analyzer(&second_parser);
	ASSERT_EQ(analyzer.analyze(), OK);
	VXScriptCompiler compiler;
	ASSERT_EQ(compiler.compile(&second_parser, callee.ptr(), false), OK);
	EXPECT_EQ(call(caller, "run", { Variant(callee.ptr()) }), Variant(2));

	// Cleared: the general path answers (no such function any more).
	callee->clear();
	ErrorCapture errors;
	EXPECT_EQ(call(caller, "run", { Variant(callee.ptr()) }), Variant());
	EXPECT_TRUE(errors.contains("Nonexistent function 'f'"));
}

TEST_F(VXScriptCallCacheTest, AnObjectCannotFreeItselfInsideItsOwnDirectCall) {
	VXScriptParser parser;
	Ref<VXScript> script;
	ASSERT_EQ(VXScriptRuntime::compile(parser, script,
					  "extends RefCounted\n"
					  "class K extends Object:\n\tfunc die():\n\t\tfree()\n"
					  "static func run():\n\tvar o = K.new()\n"
					  "\to.die()\n\to.die()\n"
					  "\tvar alive = is_instance_valid(o)\n\to.free()\n\treturn alive\n",
					  "res://cache_lock.vx"),
			"");
	ErrorCapture errors;
	EXPECT_EQ(call(script, "run"), Variant(true));
	EXPECT_TRUE(errors.contains("Attempted to free a locked object (calling or emitting)."));
}
