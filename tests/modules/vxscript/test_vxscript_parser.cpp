#include "modules/vxscript/vxscript_parser.h"

#include "modules/vxscript/vxscript_tokenizer_buffer.h"
#include "tests/modules/vxscript/vxscript_test_support.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The registry and the built-in type names hold interned names: released
// before the engine's names are, as module shutdown does.
class ParserCleanup : public ::testing::Environment {
public:
	void TearDown() override { VXScriptParser::cleanup(); }
};
const ::testing::Environment *const parser_cleanup = ::testing::AddGlobalTestEnvironment(new ParserCleanup);

struct Parsed {
	Error err;
	std::string tree;
	std::string errors;
};

std::string error_text(const VXScriptParser &p_parser) {
	std::string out;
	const LocalVector<VXScriptParser::ParserError> &errors = p_parser.get_errors();
	for (uint32_t i = 0; i < errors.size(); i++) {
		out += std::to_string(errors[i].line) + ":" + std::to_string(errors[i].column) + " " + str(errors[i].message) + "\n";
	}
	return out;
}

Parsed parse(const char *p_source) {
	VXScriptParser parser;
	const Error err = parser.parse(from_utf8(p_source), "res://test.vx", false);
	VXScriptParser::TreePrinter printer;
	return { err, str(printer.get_tree_text(parser)), error_text(parser) };
}

struct Case {
	const char *source;
	const char *expected;
};

TEST(VXScriptParser, ParsesAnEmptyScript) {
	const Parsed p = parse("");
	EXPECT_EQ(p.err, OK);
	EXPECT_EQ(p.tree, "Class <unnamed> :\n");
	EXPECT_EQ(p.errors, "");
}

// Each expression is a statement of a function body; the printed line is
// the function's first statement.
TEST(VXScriptParser, ExpressionTable) {
	const Case cases[] = {
		{ "1 - 2 - 3", "((1 - 2) - 3)" },
		{ "2 ** 3 ** 2", "((2 ** 3) ** 2)" },
		{ "-x ** 2", "(-(x ** 2))" },
		{ "not a in b", "(NOT(a IN b))" },
		{ "a not in b", "(NOT(a IN b))" },
		{ "a if b else c if d else e", "(a) IF (b) ELSE ((c) IF (d) ELSE (e))" },
		{ "[1, 2,]", "[ 1 , 2 ]" },
		{ "[]", "[  ]" },
		{ "a.class.if", "a.class.if" },
		{ "(f)(1)", "f( 1 )" },
		{ "x as int", "x AS int" },
		{ "x is not int", "(NOTx IS int)" },
		{ "x is Node", "x IS Node" },
		{ "await sig", "Await sig" },
		{ "$Player/Sprite", "$Player/Sprite" },
		{ "$/root/Main", "$/root/Main" },
		{ "%Score", "%Score" },
		{ "$\"Some Node\"/Label", "$Some Node/Label" },
		{ "$Panel/%Button", "$Panel/%Button" },
		{ "preload(\"res://a.png\")", "Preload ( \"<missing path>\" )" },
		{ "super.f(1)", "super.f( 1 )" },
		{ "x[1] += 2", "x[ 1 ] += 2" },
		{ "a = b", "a = b" },
		{ "~a & b | c ^ d << 1", "(((~a) & b) | (c ^ (d << 1)))" },
		{ "self", "Self(<main class>)" },
		{ "a and b or not c", "((a AND b) OR (NOTc))" },
		{ "a.b(1, 2,)", "a.b( 1 , 2 )" },
		{ "x == \"s\" and y != &\"n\" or z < ^\"p\"", "(((x == \"s\") AND (y != &\"n\")) OR (z < ^\"p\"))" },
	};
	for (const Case &c : cases) {
		const Parsed p = parse((std::string("func f():\n\t") + c.source + "\n").c_str());
		const std::string prefix = "Class <unnamed> :\n|   Function f(  ) :\n|   |   ";
		ASSERT_EQ(p.tree.substr(0, prefix.size()), prefix) << c.source;
		std::string body = p.tree.substr(prefix.size());
		body = body.substr(0, body.find('\n'));
		EXPECT_EQ(body, c.expected) << c.source;
		EXPECT_EQ(p.errors, "") << c.source;
	}
}

TEST(VXScriptParser, ProgramTable) {
	const Case cases[] = {
		{ "extends Node\nvar a = 1 + 2 * 3\nfunc f(x, y = 2):\n\tif x:\n\t\treturn -x ** 2\n\telif y:\n\t\tpass\n\telse:\n\t\tprint(\"a\", x.y[0])\n",
			"Class <unnamed> Extends Node :\n|   Variable a : Variant\n|   |   = (1 + (2 * 3))\n\n|   Function f( x , y = 2 ) :\n|   |   If x :\n|   |   |   Return (-(x ** 2))\n|   |   Else :\n|   |   |   If y :\n|   |   |   |   Pass\n|   |   |   Else :\n|   |   |   |   print( \"a\" , x.y[ 0 ] )\n" },
		{ "var d = {a = 1, \"b\" = 2}\nvar e = {1: 2}\nconst C := 5\nsignal s(a, b)\nenum E { A, B = 3 }\nenum { X }\n",
			"Class <unnamed> :\n|   Variable d : Variant\n|   |   = {\n|   |   |   a = 1 ,\n|   |   |   \"b\" = 2 ,\n|   |   }\n\n|   Variable e : Variant\n|   |   = {\n|   |   |   1 : 2 ,\n|   |   }\n\n|   Constant C\n|   |   = 5\n|   Signal s( ab )\n|   Enum E {\n|   |   A = 0 ,\n|   |   B = 0 ,\n|   }\n" },
		{ "func g():\n    for i in range(3):\n        while i:\n            break\n    match x:\n        1, 2:\n            pass\n        [var a, ..]:\n            pass\n        _:\n            pass\n    var l = func(a): return a\n    $Node/%B.call(l)\n",
			"Class <unnamed> :\n|   Function g(  ) :\n|   |   For i IN range( 3 ) :\n|   |   |   While i :\n|   |   |   |   Break\n|   |   Match x :\n|   |   |   1 , 2 :\n|   |   |   |   Pass\n|   |   |   [ Var a , .. ] :\n|   |   |   |   Pass\n|   |   |   _ :\n|   |   |   |   Pass\n|   |   Variable l : Variant\n|   |   |   = Lambda <anonymous>( a ) :\n|   |   |   |   Return a\n|   |   |   | captures [  ]\n\n\n|   |   $Node/%B.call( l )\n" },
		{ "@tool\nclass_name Player extends \"res://base.vx\".Inner\nvar p:\n    get:\n        return 1\n    set(value):\n        pass\nvar q: int = 0: get = gq, set = sq\n@export var r = 1\nstatic func s() -> void:\n    pass\nclass Sub extends Player:\n    var w: Array[int]\n",
			"@tool\nClass Player Extends \"res://base.vx\".Inner :\n|   Variable p : Variant\n|   |   = <default value>\n|   |   Get:\n|   |   |   Return 1\n|   |   Set (value):\n|   |   |   Pass\n\n|   Variable q : int\n|   |   = 0\n|   |   Get =\n|   |   |   gq\n|   |   Set ( =\n|   |   |   sq\n\n|   @export ()\n|   Variable r : Variant\n|   |   = 1\n\n|   Static Function s(  ) :\n|   |   Pass\n|   Class Sub Extends Player :\n|   |   Variable w : Array\n|   |   |   = <default value>\n\n" },
	};
	for (const Case &c : cases) {
		const Parsed p = parse(c.source);
		EXPECT_EQ(p.errors, "") << c.source;
		EXPECT_EQ(p.tree, c.expected) << c.source;
	}
}

// Errors as line:column message, in the order reported.
TEST(VXScriptParser, ErrorTable) {
	const Case cases[] = {
		{ "func f():\n\tbreak\n", "2:5 Cannot use \"break\" outside of a loop.\n" },
		{ "func f():\n\tcontinue\n", "2:5 Cannot use \"continue\" outside of a loop.\n" },
		{ "func f():\n\tbreak x\n", "2:5 Cannot use \"break\" outside of a loop.\n2:5 Expected end of statement after \"break\", found \"Identifier\" instead.\n" },
		{ "static func f():\n\tself\n", "2:5 Cannot use \"self\" inside a static function.\n" },
		{ "func f():\n\tassert()\n", "2:11 Expected expression to assert.\n" },
		{ "func f():\n\tassert(a, \"m\",)\n", "" },
		{ "func f():\n\tyield(x)\n", "2:5 \"yield\" was removed in Orvex 4. Use \"await\" instead.\n2:10 Expected statement, found \"(\" instead.\n" },
		{ "func f():\n\tx = a ? b\n", "2:11 Unexpected \"?\" in source. If you want a ternary operator, use \"truthy_value if true_condition else falsy_value\".\n2:11 Expected end of statement after expression, found \"Identifier\" instead.\n" },
		{ "func f():\n\tx[]\n", "2:6 Expected expression after \"[\".\n" },
		{ "func f():\n\t[,]\n", "2:5 Expected expression as array element.\n" },
		{ "func f():\n\tf(a = 1)\n", "2:9 Assignment is not allowed inside an expression.\n" },
		{ "func f():\n\tf() = 1\n", "2:9 Only identifier, attribute access, and subscription access can be used as assignment target.\n" },
		{ "func f():\n\tx += \n", "2:7 Expected an expression after \"=\".\n" },
		{ "var d = {1 = 2}\n", "1:10 Expected identifier or string as Lua-style dictionary key (e.g \"{ key = value }\").\n" },
		{ "var d = {a = 1, b: 2}\n", "1:18 Expected \"=\" after dictionary key. Mixing dictionary styles is not allowed.\n1:20 Expected expression as dictionary value.\n" },
		{ "var d = {a 1}\n", "1:10 Expected \":\" or \"=\" after dictionary key.\n1:10 Expected \":\" after dictionary key.\n" },
		{ "func f():\n\tpreload()\n", "2:12 Expected resource path after \"(\".\n" },
		{ "func f():\n\t$1\n", "2:5 Expected node path as string or identifier after \"$\".\n2:6 Expected statement, found \"Literal\" instead.\n" },
		{ "func f():\n\t$A//B\n", "2:8 \"/\" is only valid at the beginning of the path or after a node name.\n2:9 Expected statement, found \"Identifier\" instead.\n" },
		{ "func f():\n\t$A%B\n", "2:7 \"%\" is only valid in the beginning of a node name (either after \"$\" or after \"/\")\n2:8 Expected statement, found \"Identifier\" instead.\n" },
		{ "func f():\n\tsuper()\n", "" },
		{ "func f():\n\tsuper + 1\n", "2:5 Expected \".\" or \"(\" after \"super\".\n2:5 Expected function name after \".\".\n2:11 Expected statement, found \"+\" instead.\n" },
		{ "func f():\n\tx as\n", "2:7 Expected type specifier after \"as\".\n" },
		{ "func f():\n\tx is\n", "2:7 Expected type specifier after \"is\".\n" },
		{ "var a: void\n", "1:8 \"void\" is only allowed for a function return type.\n" },
		{ "var a: Array[]\n", "1:13 Expected type for collection after \"[\".\n" },
		{ "var a: Dictionary[int,]\n", "1:22 Expected type for collection after \",\".\n" },
		{ "var a: Array[Array[int]]\n", "1:23 Nested typed collections are not supported.\n" },
		{ "var a: A.\n", "1:9 Expected inner type name after \".\".\n" },
		{ "const A\n", "1:7 Expected initializer after constant name.\n" },
		{ "const A =\n", "1:9 Expected initializer expression for constant.\n" },
		{ "signal s(a, a)\n", "1:13 Parameter with name \"a\" was already declared for this signal.\n" },
		{ "signal s(a = 1)\n", "1:14 Signal parameters cannot have a default value.\n" },
		{ "enum E {A, A}\n", "1:12 Name \"A\" was already in this enum (at line 1).\n" },
		{ "var speed\nenum {speed}\n", "2:7 Name \"speed\" is already used as a class variable.\n" },
		{ "enum {A = }\n", "1:9 Expected expression value after \"=\".\n" },
		{ "extends 1\n", "1:9 Only strings or identifiers can be used after \"extends\", found \"int\" instead.\n" },
		{ "extends A.\n", "1:10 Expected superclass name after \".\".\n" },
		{ "class_name\n", "1:1 Expected identifier for the global class name after \"class_name\".\n" },
		{ "class_name A\nclass_name B\n", "2:1 \"class_name\" can only be used once.\n" },
		{ "extends A\nextends B\n", "2:1 \"extends\" can only be used once.\n" },
		{ "@onready\n", "1:1 Annotation \"@onready\" does not precede a valid target, so it will have no effect.\n" },
		{ "@onready\nfunc f():\n\tpass\n", "2:1 Annotation \"@onready\" cannot be applied to a function.\n1:1 Annotation \"@onready\" does not precede a valid target, so it will have no effect.\n" },
		{ "static signal s\n", "1:1 Expected \"func\" or \"var\" after \"static\".\n" },
		{ "@export_range(1) var a\n", "1:16 Annotation \"@export_range\" requires at least 2 arguments, but 1 were given.\n" },
		{ "@onready(1) var a\n", "1:11 Annotation \"@onready\" requires at most 0 arguments, but 1 were given.\n" },
		{ "@icon(1)\n", "1:7 Argument 1 of annotation \"@icon\" must be a string literal.\n" },
		{ "@foo(1, 2) var a\n", "1:1 Unrecognized annotation: \"@foo\".\n" },
		{ "extends Node\n@tool\n", "2:1 Annotation \"@tool\" must be at the top of the script, before \"extends\" and \"class_name\".\n" },
		{ "func f(a, b = 1, c):\n\tpass\n", "1:18 Cannot have mandatory parameters after optional parameters.\n" },
		{ "func f(...a, b):\n\tpass\n", "1:14 Cannot have parameters after the rest parameter.\n" },
		{ "func f(...a = 1):\n\tpass\n", "1:15 The rest parameter cannot have a default value.\n" },
		{ "func f(a, a):\n\tpass\n", "1:11 Parameter with name \"a\" was already declared for this function.\n" },
		{ "func _static_init(a):\n\tpass\n", "1:20 Static constructor must be declared static.\n1:20 Static constructor cannot have parameters.\n" },
		{ "func f() ->:\n\tpass\n", "1:10 Expected return type or \"void\" after \"->\".\n" },
		{ "func f():\n\tvar x:\n", "2:10 Expected type after \":\"\n" },
		{ "func f(a):\n\tfor a in b:\n\t\tpass\n", "2:9 There is already a parameter named \"a\" declared in this scope.\n" },
		{ "func f():\n\tmatch x:\n\t\tvar a, 1:\n\t\t\tpass\n", "3:16 Cannot use a variable bind with multiple patterns.\n" },
		{ "func f():\n\tmatch x:\n\t\t..:\n\t\t\tpass\n", "3:9 Rest pattern can only be used inside array and dictionary patterns.\n" },
		{ "func f():\n\tmatch x:\n\t\t[var a, var a]:\n\t\t\tpass\n", "3:21 Bind variable name \"a\" was already used in this pattern.\n" },
		{ "func f():\n\tvar x = 1\n\tvar x = 2\n", "3:9 There is already a variable named \"x\" declared in this scope.\n" },
		{ "func _init():\n\treturn 1\n", "2:5 Constructor cannot return a value.\n" },
		{ "func f():\n\tfunc(): pass\n", "2:5 Standalone lambdas cannot be accessed. Consider assigning it to a variable.\n" },
		{ "func f():\n\t)\n", "2:1 Closing \")\" doesn't have an opening counterpart.\n2:6 Expected statement, found \"Newline\" instead.\n" },
		{ "export var a\n", "1:1 The \"export\" keyword was removed in Orvex 4. Use an export annotation (\"@export\", \"@export_range\", etc.) instead.\n" },
		{ "var a: get = g\n", "" },
		{ "func f():\n\tif x:\n\tpass\n", "2:10 Expected indented block after \"if\" block.\n" },
		{ "var a = 1 +\n", "1:11 Expected expression after \"+\" operator.\n" },
		{ "func f():\n\tfor i in a:\n\t\tvar l = func(): break\n", "3:25 Cannot use \"break\" outside of a loop.\n" },
	};
	for (const Case &c : cases) {
		const Parsed p = parse(c.source);
		EXPECT_EQ(p.errors, c.expected) << c.source;
		EXPECT_EQ(p.err, *c.expected ? ERR_PARSE_ERROR : OK) << c.source;
	}
}

} // namespace
