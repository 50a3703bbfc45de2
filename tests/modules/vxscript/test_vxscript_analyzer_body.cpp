// The analyzer over whole scripts: the stages, class bodies, calls, awaits,
// statements, returns and match patterns.
#include "modules/vxscript/vxscript_analyzer.h"

#include "modules/vxscript/vxscript_utility_functions.h"

#include "core/config/project_settings.h"
#include "core/core_constants.h"
#include "scene/main/node.h"
#include "tests/modules/vxscript/vxscript_test_support.h"

#include <gtest/gtest.h>

#include <string>

typedef VXScriptParser::DataType DataType;

// Analyses one script with every warning raised at the warn level.
class VXScriptBodyTest : public ::testing::Test {
protected:
	ProjectSettings *settings = nullptr;
	VXScriptParser *parser = nullptr;
	VXScriptAnalyzer *analyzer = nullptr;

	static void SetUpTestSuite() { VXScriptAnalyzerGlobals::set_up(); }
	static void TearDownTestSuite() { VXScriptAnalyzerGlobals::tear_down(); }

	void SetUp() override {
		VXScriptUtilityFunctions::register_functions();
		settings = memnew(ProjectSettings);
		settings->set_setting("debug/vxscript/warnings/enable", true);
		for (int i = 0; i < VXScriptWarning::WARNING_MAX; i++) {
			settings->set_setting(VXScriptWarning::get_setting_path(VXScriptWarning::Code(i)), int(VXScriptWarning::WARN));
		}
		// Noise for these tables: untyped declarations are the norm here.
		settings->set_setting(VXScriptWarning::get_setting_path(VXScriptWarning::UNTYPED_DECLARATION), int(VXScriptWarning::IGNORE));
		settings->set_setting(VXScriptWarning::get_setting_path(VXScriptWarning::INFERRED_DECLARATION), int(VXScriptWarning::IGNORE));
		settings->set_setting(VXScriptWarning::get_setting_path(VXScriptWarning::UNUSED_VARIABLE), int(VXScriptWarning::IGNORE));
		settings->set_setting(VXScriptWarning::get_setting_path(VXScriptWarning::UNUSED_PARAMETER), int(VXScriptWarning::IGNORE));
		settings->set_setting(VXScriptWarning::get_setting_path(VXScriptWarning::INFERENCE_ON_VARIANT), int(VXScriptWarning::IGNORE));
		VXScriptParser::update_project_settings();
		parser = memnew(VXScriptParser);
		analyzer = memnew(VXScriptAnalyzer(parser));
	}
	void TearDown() override {
		memdelete(analyzer);
		memdelete(parser);
		memdelete(settings);
		VXScriptUtilityFunctions::unregister_functions();
	}

	// Parses and analyses; "line: message" per error, then "line NAME" per
	// warning.
	std::string run(const std::string &p_source) {
		const Error parsed = parser->parse(from_utf8(p_source.c_str()), "res://a.vx", false);
		EXPECT_EQ(parsed, OK) << p_source << diagnostics();
		if (parsed == OK) {
			analyzer->analyze();
		}
		return diagnostics();
	}

	std::string diagnostics() const {
		std::string out;
		for (uint32_t i = 0; i < parser->get_errors().size(); i++) {
			out += std::to_string(parser->get_errors()[i].line) + ": " + str(parser->get_errors()[i].message) + "\n";
		}
		for (uint32_t i = 0; i < parser->get_warnings().size(); i++) {
			out += std::to_string(parser->get_warnings()[i].start_line) + " " + str(parser->get_warnings()[i].get_name()) + "\n";
		}
		return out;
	}

	// The initializer of the local "v" in function "t" after run().
	VXScriptParser::ExpressionNode *local_v() const {
		const VXScriptParser::FunctionNode *t = static_cast<VXScriptParser::FunctionNode *>(parser->get_tree()->get_member("t").node);
		for (int i = 0; i < t->body->statements.size(); i++) {
			const VXScriptParser::Node *statement = t->body->statements[i];
			if (statement->type == VXScriptParser::Node::VARIABLE && static_cast<const VXScriptParser::VariableNode *>(statement)->identifier->name == StringName("v")) {
				return static_cast<const VXScriptParser::VariableNode *>(statement)->initializer;
			}
		}
		return nullptr;
	}

	// "Type" or "Type = value" for a folded initializer of "v".
	std::string v_text() const {
		const VXScriptParser::ExpressionNode *v = local_v();
		if (v == nullptr) {
			return "<no v>";
		}
		std::string out = str(v->get_datatype().to_string());
		if (v->is_constant) {
			out += " = " + str(v->reduced_value.stringify());
		}
		return out;
	}
};

// A class with helpers around a function "t" whose body is the row's code.
// Line 11 is the first line of t's body.
static std::string with_helpers(const char *p_body) {
	return std::string("extends Node\n"
					   "signal used\n"
					   "signal done\n"
					   "var cb: Callable\n"
					   "func ret_int() -> int:\n\treturn 1\n"
					   "func ret_void() -> void:\n\tpass\n"
					   "static func st() -> int:\n\treturn 2\n"
					   "func t():\n") +
			p_body + "\n"
					 "func co():\n\tawait done\n"
					 "@abstract class Abstract:\n\tpass\n";
}

TEST_F(VXScriptBodyTest, CallTable) {
	struct Row {
		const char *body;
		const char *v;
		const char *diagnostics;
	};
	const Row rows[] = {
		{ "\tvar v = Vector2(1, 2)", "Vector2 = (1.0, 2.0)", "" },
		{ "\tvar v = Vector2i(5, \"a\")", "Vector2i", "12: No constructor of \"Vector2i\" matches the signature \"Vector2i(int, String)\".\n" },
		{ "\tvar v = Dictionary()", "Dictionary", "" },
		{ "\tvar x := 1.5\n\tvar v = Vector2i(x, 2)", "Vector2i", "13 NARROWING_CONVERSION\n" },
		{ "\tvar x\n\tvar v = int(x)", "int", "13 UNASSIGNED_VARIABLE\n13 UNSAFE_CALL_ARGUMENT\n" },
		{ "\tvar v = Object()", "Variant", "12: Invalid constructor \"Object()\", use \"Object.new()\" instead.\n" },
		{ "\tvar v = abs(-3)", "Variant = 3", "" },
		{ "\tvar v = len(\"abc\")", "int = 3", "" },
		{ "\tvar v = print(1)", "null", "12: Cannot get return value of call to \"print()\" because it returns \"void\".\n" },
		{ "\tvar v = ret_int()", "int", "" },
		{ "\tret_int()", "<no v>", "12 RETURN_VALUE_DISCARDED\n" },
		{ "\tvar v = ret_void()", "null", "12: Cannot get return value of call to \"ret_void()\" because it returns \"void\".\n" },
		{ "\tvar v = nope()", "Variant", "12: Function \"nope()\" not found in base self.\n" },
		{ "\tvar v = self.st()", "int", "" },
		{ "\tvar v = Vector2(1, 0).from_angle(1.0)", "Vector2", "12 STATIC_CALLED_ON_INSTANCE\n" },
		{ "\tvar v = Vector2.length()", "float", "12: Cannot call non-static function \"length()\" on the class \"Vector2\" directly. Make an instance instead.\n" },
		{ "\tvar v = Vector2(1, 0).length()", "float", "" },
		{ "\tvar v = Vector2(1, 0).nope()", "Variant", "12: Cannot find member \"nope\" in base \"Vector2\".\n12: Function \"nope()\" not found in base Vector2.\n" },
		{ "\tvar x\n\tvar v = x.nope()", "Variant", "13 UNASSIGNED_VARIABLE\n13 UNSAFE_METHOD_ACCESS\n" },
		{ "\tvar v = cb()", "Variant", "12: Member \"cb\" is not a function.\n12: Name \"cb\" is a Callable. You can call it with \"cb.call()\" instead.\n" },
		{ "\tvar v = co()", "Variant", "12: Function \"co()\" is a coroutine, so it must be called with \"await\".\n" },
		{ "\tco()", "<no v>", "12 MISSING_AWAIT\n" },
		{ "\tvar v = await co()", "Variant", "" },
		{ "\tvar v = await 1", "int = 1", "12 REDUNDANT_AWAIT\n" },
		{ "\tvar v = await used", "Variant", "" },
		{ "\temit_signal(\"used\")", "<no v>", "" },
		{ "\tconnect(\"used\", cb)", "<no v>", "12 RETURN_VALUE_DISCARDED\n" },
		{ "\tvar v = Abstract.new()", "Abstract", "12: Cannot construct abstract class \"Abstract\".\n" },
		{ "\tvar v = func():\n\t\tsuper()", "Callable", "13: Cannot use `super()` inside a lambda.\n13: Function \"<anonymous>()\" not found in base Node.\n" },
	};
	for (const Row &row : rows) {
		SCOPED_TRACE(row.body);
		TearDown();
		SetUp();
		std::string out = run(with_helpers(row.body));
		EXPECT_EQ(v_text(), row.v);
		// The helper signal is unused unless the row names it.
		const std::string unused = "2 UNUSED_SIGNAL\n";
		const size_t at = out.find(unused);
		if (at != std::string::npos) {
			out.erase(at, unused.size());
		}
		EXPECT_EQ(out, row.diagnostics);
	}
}

TEST_F(VXScriptBodyTest, StaticContextsRefuseInstanceCalls) {
	EXPECT_EQ(run("func f():\n\tpass\nstatic func s():\n\tf()\n\tvar l = func(): f()\n"),
			"4: Cannot call non-static function \"f()\" from the static function \"s()\".\n"
			"5: Cannot call non-static function \"f()\" from the static function \"s()\".\n");
}

TEST_F(VXScriptBodyTest, NestedLambdasCallingMethodsUseSelf) {
	run("func f():\n\tpass\nfunc t():\n\tvar a = func():\n\t\tvar b = func(): f()\n");
	const VXScriptParser::FunctionNode *t = static_cast<VXScriptParser::FunctionNode *>(parser->get_tree()->get_member("t").node);
	const VXScriptParser::LambdaNode *outer = static_cast<VXScriptParser::LambdaNode *>(static_cast<VXScriptParser::VariableNode *>(t->body->statements[0])->initializer);
	const VXScriptParser::LambdaNode *inner = static_cast<VXScriptParser::LambdaNode *>(static_cast<VXScriptParser::VariableNode *>(outer->function->body->statements[0])->initializer);
	EXPECT_TRUE(outer->use_self);
	EXPECT_TRUE(inner->use_self);
}

TEST_F(VXScriptBodyTest, AnalyzeStopsAtInheritanceErrors) {
	EXPECT_EQ(run("extends Nowhere\nfunc f():\n\tnope()\n"), "1: Could not find base class \"Nowhere\".\n");
	EXPECT_EQ(analyzer->analyze(), ERR_PARSE_ERROR);
}

TEST_F(VXScriptBodyTest, ClassBodyChecks) {
	struct Row {
		const char *source;
		const char *diagnostics;
	};
	const Row rows[] = {
		// Named accessors.
		{ "var p: int:\n\tget = g\nfunc g(x):\n\treturn 1\n", "1: Function \"g\" cannot be used as getter because of its signature.\n" },
		{ "var p: float:\n\tset = s\nfunc s(x: int):\n\tpass\n", "1 NARROWING_CONVERSION\n" },
		{ "var p: int:\n\tget = g\nfunc g() -> float:\n\treturn 1.0\n", "1 NARROWING_CONVERSION\n" },
		{ "var p:\n\tget = g, set = s\nfunc g() -> int:\n\treturn 1\nfunc s(x: String):\n\tpass\n", "1: Getter with type \"int\" cannot be used along with setter of type \"String\".\n" },
		{ "var p: int:\n\tget = g, set = s\nfunc g() -> int:\n\treturn 1\nfunc s(x: String):\n\tpass\n", "1: Function with argument type \"String\" cannot be used as setter for a property of type \"int\".\n" },
		{ "var p: int:\n\tget = nope\n", "1: Getter \"nope\" not found.\n" },
		{ "var p: int:\n\tset = s\nfunc s():\n\tpass\n", "1: Function \"s\" cannot be used as setter because of its signature.\n" },
		// Unused private members.
		{ "var _hidden = 1\nsignal quiet\n", "1 UNUSED_PRIVATE_CLASS_VARIABLE\n2 UNUSED_SIGNAL\n" },
		// Static unload with and without static data; the annotation is
		// applied while parsing, so the warning names the class.
		{ "@static_unload\nextends Node\n", "2 REDUNDANT_STATIC_UNLOAD\n" },
		{ "@static_unload\nextends Node\nclass Inner:\n\tstatic var s = 1\n", "" },
		// Abstract methods.
		{ "@abstract func a()\n@abstract func b()\n", "1: Class \"res://a.vx\" is not abstract but contains abstract methods. Mark the class as \"@abstract\" or remove \"@abstract\" from all methods in this class.\n" },
		{ "@abstract class B:\n\t@abstract func a()\n\t@abstract func b()\nclass C extends B:\n\tpass\n", "4: Class \"C\" must implement \"B.a()\" and other inherited abstract methods or be marked as \"@abstract\".\n" },
		{ "@abstract class B:\n\t@abstract func a()\nclass C extends B:\n\tfunc a():\n\t\tpass\n", "" },
	};
	for (const Row &row : rows) {
		SCOPED_TRACE(row.source);
		TearDown();
		SetUp();
		EXPECT_EQ(run(row.source), row.diagnostics);
	}
}


// Loop variables: "Type source" of the first loop's variable (line 2 is the
// loop), then the diagnostics.
TEST_F(VXScriptBodyTest, ForLoopVariableTable) {
	struct Row {
		const char *header;
		const char *expected;
	};
	const Row rows[] = {
		{ "for i in range(3):", "int annotated-inferred\n" },
		{ "for i in range(1, 2, 3, 4):", "int annotated-inferred\n3: Invalid call for \"range()\" function. Expected at most 3 arguments, 4 given.\n" },
		{ "for i in range():", "int annotated-inferred\n3: Invalid call for \"range()\" function. Expected at least 1 argument, none given.\n" },
		{ "for i in \"abc\":", "String explicit\n" },
		{ "for i in Vector2(1, 2):", "float explicit\n" },
		{ "for i in Vector3i(1, 2, 3):", "int explicit\n" },
		{ "for i in PackedStringArray():", "String explicit\n" },
		{ "var a: Array[int] = []\n\tfor i in a:", "int explicit\n" },
		{ "var a: Dictionary[String, int] = {}\n\tfor i in a:", "String explicit\n" },
		{ "var a = [1]\n\tfor i in a:", "Variant undetected\n" },
		{ "for i in true:", "<unresolved type> undetected\n3: Unable to iterate on value of type \"bool\".\n" },
		{ "for i: int in [1, 2]:", "int explicit convert\n" },
		{ "var a: Array[int] = []\n\tfor i: String in a:", "String explicit\n4: Unable to iterate on value of type \"int\" with variable of type \"String\".\n" },
		{ "var a: Array[Object] = []\n\tfor i: Node in a:", "Node explicit convert\n" },
		{ "for i: float in [1, 2]:", "float explicit convert\n" },
	};
	for (const Row &row : rows) {
		SCOPED_TRACE(row.header);
		TearDown();
		SetUp();
		const std::string source = std::string("extends Node\nfunc t():\n\t") + row.header + "\n\t\tpass\n";
		std::string out = run(source.c_str());
		const VXScriptParser::FunctionNode *t = static_cast<VXScriptParser::FunctionNode *>(parser->get_tree()->get_member("t").node);
		const VXScriptParser::ForNode *loop = nullptr;
		for (int i = 0; i < t->body->statements.size() && loop == nullptr; i++) {
			if (t->body->statements[i]->type == VXScriptParser::Node::FOR) {
				loop = static_cast<const VXScriptParser::ForNode *>(t->body->statements[i]);
			}
		}
		ASSERT_NE(loop, nullptr);
		const DataType type = loop->variable->get_datatype();
		std::string head = str(type.to_string()) + " " + source_name(type.type_source) + (loop->use_conversion_assign ? " convert" : "") + "\n";
		EXPECT_EQ(head + out, row.expected);
	}
}

TEST_F(VXScriptBodyTest, FunctionBodiesAndReturns) {
	struct Row {
		const char *source;
		const char *diagnostics;
	};
	const Row rows[] = {
		{ "func f() -> int:\n\tif true:\n\t\treturn 1\n", "2: Not all code paths return a value.\n" },
		{ "@abstract func f():\n\tpass\n", "3: An abstract function cannot have a body.\n1: Class \"res://a.vx\" is not abstract but contains abstract methods. Mark the class as \"@abstract\" or remove \"@abstract\" from all methods in this class.\n" },
		{ "func f() -> int:\n\treturn\n", "3: Cannot return value of type \"null\" because the function return type is \"int\".\n" },
		{ "func f() -> void:\n\treturn 1\n", "3: A void function cannot return a value.\n" },
		{ "func g() -> int:\n\treturn 1\nfunc f() -> void:\n\treturn g()\n", "5 RETURN_VALUE_DISCARDED\n" },
		{ "func f(x) -> void:\n\treturn x.call()\n", "3 UNSAFE_METHOD_ACCESS\n3 UNSAFE_VOID_RETURN\n" },
		{ "func f() -> int:\n\tvar x := 1.5\n\treturn x\n", "4 NARROWING_CONVERSION\n" },
		{ "func f() -> Node:\n\tvar o: Object = null\n\treturn o\n", "" },
		{ "func f() -> Node:\n\treturn 1\n", "3: Cannot return value of type \"int\" because the function return type is \"Node\".\n" },
		{ "func f() -> float:\n\treturn 1\n", "" },
	};
	for (const Row &row : rows) {
		SCOPED_TRACE(row.source);
		TearDown();
		SetUp();
		EXPECT_EQ(run(std::string("extends Node\n") + row.source), row.diagnostics);
	}
}

TEST_F(VXScriptBodyTest, ReturnedValuesAreTypedAndConverted) {
	run("extends Node\nfunc f() -> Array[int]:\n\treturn [1, 2]\nfunc g() -> float:\n\treturn 1\nfunc h() -> void:\n\treturn 1\n");
	const VXScriptParser::ClassNode *head = parser->get_tree();
	const VXScriptParser::ReturnNode *f = static_cast<VXScriptParser::ReturnNode *>(static_cast<VXScriptParser::FunctionNode *>(head->get_member("f").node)->body->statements[0]);
	EXPECT_EQ(str(f->return_value->get_datatype().to_string()), "Array[int]");
	const VXScriptParser::ReturnNode *g = static_cast<VXScriptParser::ReturnNode *>(static_cast<VXScriptParser::FunctionNode *>(head->get_member("g").node)->body->statements[0]);
	EXPECT_EQ(g->return_value->reduced_value.get_type(), Variant::FLOAT);
	const VXScriptParser::ReturnNode *h = static_cast<VXScriptParser::ReturnNode *>(static_cast<VXScriptParser::FunctionNode *>(head->get_member("h").node)->body->statements[0]);
	EXPECT_TRUE(h->void_return);
}

TEST_F(VXScriptBodyTest, MatchPatterns) {
	struct Row {
		const char *branches;
		const char *diagnostics;
	};
	const Row rows[] = {
		{ "1, \"a\":\n\t\t\tpass", "" },
		{ "var b:\n\t\t\tpass", "6 UNUSED_VARIABLE\n" },
		{ "var _b:\n\t\t\tpass", "" },
		{ "[1, var b, ..]:\n\t\t\tprint(b)", "" },
		{ "{\"k\": var b}:\n\t\t\tprint(b)", "" },
		{ "{x: 1}:\n\t\t\tpass", "6: Expression in dictionary pattern key must be a constant.\n" },
		{ "Vector2.ZERO, x:\n\t\t\tpass", "" },
		{ "f():\n\t\t\tpass", "6: Expression in match pattern must be a constant expression, an identifier, or an attribute access (\"A.B\").\n" },
		{ "_:\n\t\t\tpass", "" },
	};
	for (const Row &row : rows) {
		SCOPED_TRACE(row.branches);
		TearDown();
		SetUp();
		settings->set_setting(VXScriptWarning::get_setting_path(VXScriptWarning::UNUSED_VARIABLE), int(VXScriptWarning::WARN));
		VXScriptParser::update_project_settings();
		EXPECT_EQ(run(std::string("extends Node\nfunc f():\n\tpass\nfunc t(x: int):\n\tmatch x:\n\t\t") + row.branches + "\n"), row.diagnostics);
	}
}

TEST_F(VXScriptBodyTest, BindsTakeTheSubjectsTypeOnlyAtTheTop) {
	run("extends Node\nfunc t(x: int):\n\tmatch x:\n\t\tvar b:\n\t\t\tprint(b)\n\t\t[var c]:\n\t\t\tprint(c)\n");
	const VXScriptParser::FunctionNode *t = static_cast<VXScriptParser::FunctionNode *>(parser->get_tree()->get_member("t").node);
	const VXScriptParser::MatchNode *match = static_cast<VXScriptParser::MatchNode *>(t->body->statements[0]);
	EXPECT_EQ(str(match->branches[0]->patterns[0]->bind->get_datatype().to_string()), "int");
	EXPECT_EQ(str(match->branches[1]->patterns[0]->array[0]->bind->get_datatype().to_string()), "Variant");
}

TEST_F(VXScriptBodyTest, SignalUsesAreCountedOnlyForConstantNamesOnSelf) {
	struct Row {
		const char *statement;
		int uses;
	};
	const Row rows[] = {
		{ "emit_signal(\"s\")", 1 },
		{ "self.disconnect(\"s\", f)", 1 },
		{ "Signal(self, \"s\")", 1 },
		{ "var n = \"s\"\n\temit_signal(n)", 0 },
		{ "emit_signal(\"f\")", 0 },
		{ "Node.new().emit_signal(\"s\")", 0 },
	};
	for (const Row &row : rows) {
		SCOPED_TRACE(row.statement);
		TearDown();
		SetUp();
		run(std::string("extends Node\nsignal s\nfunc f():\n\t") + row.statement + "\n");
		EXPECT_EQ(static_cast<VXScriptParser::SignalNode *>(parser->get_tree()->get_member("s").node)->usages, row.uses);
	}
}
