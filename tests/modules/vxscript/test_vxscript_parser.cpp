#include "modules/vxscript/vxscript_parser.h"

#include "modules/vxscript/vxscript_tokenizer_buffer.h"
#include "core/config/project_settings.h"
#include "tests/modules/vxscript/vxscript_test_support.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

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

std::string tree_of(const VXScriptParser &p_parser) {
	VXScriptParser::TreePrinter printer;
	return str(printer.get_tree_text(p_parser));
}

TEST(VXScriptParser, NestingPastTheLimitIsAParseError) {
	// 255 brackets inside a statement are 256 expression levels: allowed.
	const std::string fine = "var a = " + std::string(255, '(') + "1" + std::string(255, ')') + "\n";
	EXPECT_EQ(parse(fine.c_str()).errors, "");

	const std::string deep = "var a = " + std::string(100000, '(') + "1" + std::string(100000, ')') + "\n";
	const Parsed expression = parse(deep.c_str());
	EXPECT_EQ(expression.err, ERR_PARSE_ERROR);
	EXPECT_EQ(expression.errors.substr(0, expression.errors.find('\n')), "1:264 Expression is nested too deeply.");

	std::string blocks = "func f():\n";
	for (int i = 0; i < 300; i++) {
		blocks += std::string(i + 1, '\t') + "if a:\n";
	}
	blocks += std::string(301, '\t') + "pass\n";
	const Parsed block = parse(blocks.c_str());
	EXPECT_EQ(block.err, ERR_PARSE_ERROR);
	EXPECT_NE(block.errors.find("Block is nested too deeply."), std::string::npos);
}

TEST(VXScriptParser, BinaryTokensGiveTheSameTree) {
	std::vector<const char *> sources(std::begin(VXSCRIPT_SAMPLE_SOURCES), std::end(VXSCRIPT_SAMPLE_SOURCES));
	for (const char *source : sources) {
		VXScriptParser text_parser;
		const Error text_err = text_parser.parse(from_utf8(source), "res://a.vx", false);
		VXScriptParser binary_parser;
		const Vector<uint8_t> buffer = VXScriptTokenizerBuffer::parse_code_string(from_utf8(source), VXScriptTokenizerBuffer::COMPRESS_ZSTD);
		const Error binary_err = binary_parser.parse_binary(buffer, "res://a.vxc");
		EXPECT_EQ(text_err, OK) << source << error_text(text_parser);
		EXPECT_EQ(binary_err, OK) << source << error_text(binary_parser);
		EXPECT_EQ(tree_of(binary_parser), tree_of(text_parser)) << source;
	}
}

TEST(VXScriptParser, BinaryEntryClearsAndRefusesBadBuffers) {
	VXScriptParser parser;
	ASSERT_EQ(parser.parse_binary(VXScriptTokenizerBuffer::parse_code_string("var a\nvar b\n", VXScriptTokenizerBuffer::COMPRESS_NONE), "res://a.vxc"), OK);
	// The main class of a compiled script is named by its source path.
	EXPECT_EQ(str(parser.get_tree()->qualified_name), "res://a.vx");
	ASSERT_EQ(parser.parse_binary(VXScriptTokenizerBuffer::parse_code_string("var c\n", VXScriptTokenizerBuffer::COMPRESS_NONE), "res://b.vxc"), OK);
	EXPECT_EQ(parser.get_tree()->members.size(), 1);

	ASSERT_EQ(parser.parse_binary(VXScriptTokenizerBuffer::parse_code_string("var c = \"open\n", VXScriptTokenizerBuffer::COMPRESS_NONE), "res://b.vxc"), ERR_PARSE_ERROR);
	EXPECT_EQ(str(parser.get_errors()[0].message), "Unterminated string.");

	ErrorCapture errors;
	Vector<uint8_t> bad;
	bad.resize(11);
	EXPECT_EQ(parser.parse_binary(bad, "res://c.vxc"), ERR_INVALID_DATA);
	EXPECT_EQ(parser.get_tree(), nullptr);
	VXScriptParser::TreePrinter printer;
	EXPECT_EQ(str(printer.get_tree_text(parser)), "");
	EXPECT_TRUE(errors.contains("Parse the code before printing the parse tree."));
}

TEST(VXScriptParser, FindsClassesByQualifiedName) {
	VXScriptParser parser;
	ASSERT_EQ(parser.parse(from_utf8("class A:\n    class B:\n        pass\nconst K = 1\n"), "res://s.vx", false), OK);
	const VXScriptParser::ClassNode *head = parser.get_tree();
	const VXScriptParser::ClassNode *a = parser.find_class("res://s.vx::A");
	ASSERT_NE(a, nullptr);
	EXPECT_EQ(str(a->qualified_name), "res://s.vx::A");
	const VXScriptParser::ClassNode *b = parser.find_class("res://s.vx::A::B");
	ASSERT_NE(b, nullptr);
	EXPECT_EQ(str(b->qualified_name), "res://s.vx::A::B");
	EXPECT_EQ(parser.find_class(""), head);
	EXPECT_EQ(parser.find_class("A::B"), b);
	EXPECT_EQ(parser.find_class("::"), nullptr);
	EXPECT_EQ(parser.find_class("res://s.vx::C"), nullptr);
	EXPECT_EQ(parser.find_class("K"), nullptr);
	EXPECT_TRUE(parser.has_class(b));
	EXPECT_TRUE(parser.has_class(head));

	VXScriptParser other;
	ASSERT_EQ(other.parse(from_utf8("class A:\n    pass\n"), "res://t.vx", false), OK);
	EXPECT_FALSE(parser.has_class(other.find_class("res://t.vx::A")));

	VXScriptParser named;
	ASSERT_EQ(named.parse(from_utf8("class_name Hero\n"), "res://h.vx", false), OK);
	EXPECT_EQ(named.find_class("Hero"), named.get_tree());
	EXPECT_EQ(str(named.get_tree()->get_global_name()), "Hero");
}

TEST(VXScriptParser, CompletionMarkerIsRemoved) {
	String source = "var a = 1\nvar b";
	source += char32_t(0xFFFF);
	source += " = 2\n";
	VXScriptParser parser;
	EXPECT_EQ(parser.parse(source, "res://m.vx", true), OK);
	EXPECT_EQ(parser.get_tree()->members.size(), 2);
	// Without completion the marker is an ordinary character.
	EXPECT_EQ(parser.parse(source, "res://m.vx", false), ERR_PARSE_ERROR);
	EXPECT_EQ(str(parser.get_errors()[0].message), "Invalid character \"\xef\xbf\xbf\" (U+FFFF).");
}

TEST(VXScriptParser, ClassStructure) {
	VXScriptParser parser;
	ASSERT_EQ(parser.parse(from_utf8("@abstract\nclass_name Shape\n@export_group(\"A\")\n@export_group(\"A\")\nclass Inner: var x\nvar y\nstatic var z\n@abstract func area()\n"), "res://shape.vx", false), OK) << error_text(parser);
	const VXScriptParser::ClassNode *head = parser.get_tree();
	EXPECT_TRUE(head->is_abstract);
	EXPECT_TRUE(head->has_static_data);
	// Two groups with one name stay two members; the one-line class body holds one member.
	EXPECT_TRUE(head->has_member("@group_0_"));
	EXPECT_TRUE(head->has_member("@group_1_"));
	const VXScriptParser::ClassNode *inner = parser.find_class("Shape::Inner");
	ASSERT_NE(inner, nullptr);
	EXPECT_EQ(inner->members.size(), 1);
	EXPECT_TRUE(head->has_member("y"));
	ASSERT_TRUE(head->has_function("area"));
	const VXScriptParser::FunctionNode *area = static_cast<const VXScriptParser::FunctionNode *>(head->get_member("area").node);
	EXPECT_TRUE(area->body->statements.is_empty());
	EXPECT_EQ(area->annotations.size(), 1);

	const Parsed duplicate = parse("var a\nfunc a():\n\tpass\nclass B:\n\tpass\nclass B:\n\tpass\n");
	EXPECT_EQ(duplicate.errors, "2:6 Function \"a\" has the same name as a previously declared variable.\n6:7 Class \"B\" has the same name as a previously declared class.\n");
}

TEST(VXScriptParser, AnnotationListAndNarrowestClass) {
	List<MethodInfo> annotations;
	VXScriptParser::get_annotation_list(&annotations);
	ASSERT_EQ(annotations.size(), 36);
	EXPECT_EQ(str(annotations.front()->get().name), "@tool");
	EXPECT_EQ(str(annotations.back()->get().name), "@rpc");

	using DataType = VXScriptParser::DataType;
	DataType native;
	native.kind = DataType::NATIVE;
	native.native_type = "Node";
	EXPECT_EQ(str(VXScriptParser::find_narrowest_native_or_global_class(native)), "Node");
	native.is_meta_type = true;
	EXPECT_EQ(str(VXScriptParser::find_narrowest_native_or_global_class(native)), "Object");

	// An inner class without a global name answers its base's narrowest name.
	VXScriptParser parser;
	ASSERT_EQ(parser.parse(from_utf8("class_name Hero\nclass Inner:\n    pass\n"), "res://h.vx", false), OK);
	VXScriptParser::ClassNode *inner = parser.find_class("Hero::Inner");
	ASSERT_NE(inner, nullptr);
	DataType hero;
	hero.kind = DataType::CLASS;
	hero.class_type = parser.get_tree();
	inner->base_type = hero;
	DataType inner_type = hero;
	inner_type.class_type = inner;
	EXPECT_EQ(str(VXScriptParser::find_narrowest_native_or_global_class(inner_type)), "Hero");

	ErrorCapture errors;
	EXPECT_EQ(str(VXScriptParser::find_narrowest_native_or_global_class(DataType::get_variant_type())), "");
	EXPECT_EQ(errors.count_reports(), 1u);
}

TEST(VXScriptParser, BuiltinTypeNames) {
	EXPECT_EQ(VXScriptParser::get_builtin_type("int"), Variant::INT);
	EXPECT_EQ(VXScriptParser::get_builtin_type("PackedVector4Array"), Variant::PACKED_VECTOR4_ARRAY);
	EXPECT_EQ(VXScriptParser::get_builtin_type("Object"), Variant::VARIANT_MAX);
	EXPECT_EQ(VXScriptParser::get_builtin_type("Nil"), Variant::VARIANT_MAX);
	EXPECT_EQ(VXScriptParser::get_builtin_type("Node"), Variant::VARIANT_MAX);
}

TEST(VXScriptParser, LocalsResolveToTheInnermostDeclaration) {
	VXScriptParser parser;
	ASSERT_EQ(parser.parse(from_utf8("func f(p):\n    var v = p\n    if v:\n        var w = v\n        w = 1\n    for i in v:\n        print(i)\n"), "res://l.vx", false), OK);
	const VXScriptParser::FunctionNode *f = static_cast<const VXScriptParser::FunctionNode *>(parser.get_tree()->members[0].node);
	const VXScriptParser::VariableNode *v = static_cast<const VXScriptParser::VariableNode *>(f->body->statements[0]);
	EXPECT_EQ(f->parameters[0]->usages, 1);
	EXPECT_EQ(v->usages, 3);
	const VXScriptParser::IfNode *n_if = static_cast<const VXScriptParser::IfNode *>(f->body->statements[1]);
	const VXScriptParser::VariableNode *w = static_cast<const VXScriptParser::VariableNode *>(n_if->true_block->statements[0]);
	// Writing a local is not a use of it.
	EXPECT_EQ(w->usages, 0);
	const VXScriptParser::IdentifierNode *initial = static_cast<const VXScriptParser::IdentifierNode *>(w->initializer);
	EXPECT_EQ(initial->source, VXScriptParser::IdentifierNode::LOCAL_VARIABLE);
	EXPECT_EQ(initial->source_node, v);
	const VXScriptParser::ForNode *n_for = static_cast<const VXScriptParser::ForNode *>(f->body->statements[2]);
	EXPECT_EQ(n_for->variable->usages, 1);
	EXPECT_TRUE(n_for->loop->is_in_loop);
}

TEST(VXScriptParser, DataTypeEqualityAndText) {
	using DataType = VXScriptParser::DataType;
	auto builtin = [](Variant::Type p_type, DataType::TypeSource p_source) {
		DataType type;
		type.kind = DataType::BUILTIN;
		type.builtin_type = p_type;
		type.type_source = p_source;
		return type;
	};
	const DataType hard_int = builtin(Variant::INT, DataType::ANNOTATED_EXPLICIT);
	const DataType hard_string = builtin(Variant::STRING, DataType::ANNOTATED_EXPLICIT);
	const DataType soft_int = builtin(Variant::INT, DataType::INFERRED);
	EXPECT_TRUE(DataType() == hard_int);
	EXPECT_TRUE(hard_int == DataType());
	EXPECT_TRUE(soft_int == hard_string);
	EXPECT_FALSE(hard_int == hard_string);
	DataType resolving;
	resolving.kind = DataType::RESOLVING;
	resolving.type_source = DataType::ANNOTATED_EXPLICIT;
	EXPECT_FALSE(resolving == resolving);

	DataType int_array = builtin(Variant::ARRAY, DataType::ANNOTATED_EXPLICIT);
	int_array.set_container_element_type(0, hard_int);
	DataType string_array = builtin(Variant::ARRAY, DataType::ANNOTATED_EXPLICIT);
	string_array.set_container_element_type(0, hard_string);
	EXPECT_TRUE(int_array == string_array);

	VXScriptParser first, second;
	ASSERT_EQ(first.parse("class A:\n    pass\nclass B:\n    pass\n", "res://c.vx", false), OK);
	ASSERT_EQ(second.parse("class A:\n    pass\n", "res://c.vx", false), OK);
	DataType class_a, other_a, class_b;
	class_a.kind = other_a.kind = class_b.kind = DataType::CLASS;
	class_a.type_source = other_a.type_source = class_b.type_source = DataType::ANNOTATED_EXPLICIT;
	class_a.class_type = first.find_class("A");
	other_a.class_type = second.find_class("A");
	class_b.class_type = first.find_class("B");
	EXPECT_TRUE(class_a == other_a);
	EXPECT_FALSE(class_a == class_b);

	DataType key_only = builtin(Variant::DICTIONARY, DataType::ANNOTATED_EXPLICIT);
	key_only.set_container_element_type(0, hard_string);
	DataType enum_type;
	enum_type.kind = DataType::ENUM;
	enum_type.native_type = "res://ui/menu.vx::Mode";
	const struct {
		DataType type;
		const char *text;
	} texts[] = {
		{ DataType(), "<unresolved type>" },
		{ DataType::get_variant_type(), "Variant" },
		{ builtin(Variant::NIL, DataType::ANNOTATED_EXPLICIT), "null" },
		{ builtin(Variant::ARRAY, DataType::ANNOTATED_EXPLICIT), "Array" },
		{ int_array, "Array[int]" },
		{ key_only, "Dictionary[String, Variant]" },
		{ enum_type, "menu.vx::Mode" },
		{ class_a, "A" },
	};
	for (const auto &row : texts) {
		EXPECT_EQ(str(row.type.to_string()), row.text);
	}

	// Object slots take values of the same class or a derived one.
	DataType node_slot;
	node_slot.kind = DataType::NATIVE;
	node_slot.builtin_type = Variant::OBJECT;
	node_slot.native_type = "Node";
	DataType same = node_slot;
	DataType object = node_slot;
	object.native_type = "Object";
	DataType untyped_object = node_slot;
	untyped_object.native_type = StringName();
	DataType node_type_itself = node_slot;
	node_type_itself.is_meta_type = true;
	EXPECT_TRUE(node_slot.can_reference(same));
	EXPECT_FALSE(node_slot.can_reference(object));
	EXPECT_FALSE(node_slot.can_reference(untyped_object));
	EXPECT_FALSE(node_slot.can_reference(node_type_itself));
	EXPECT_TRUE(hard_int.can_reference(soft_int));
	EXPECT_FALSE(hard_int.can_reference(hard_string));

	ErrorCapture errors;
	const DataType missing = int_array.get_container_element_type(1);
	EXPECT_EQ(missing.kind, DataType::VARIANT);
	EXPECT_EQ(missing.type_source, DataType::INFERRED);
	EXPECT_EQ(errors.count_reports(), 1u);
}

} // namespace

// Reaches the warning flush, which the analyzer runs after the class bodies.
class VXScriptParserTest : public ::testing::Test {
protected:
	ProjectSettings *settings = nullptr;

	void SetUp() override {
		settings = memnew(ProjectSettings);
		settings->set_setting("debug/vxscript/warnings/enable", true);
		VXScriptParser::update_project_settings();
	}
	void TearDown() override {
		memdelete(settings);
	}

	static void flush_warnings(VXScriptParser &r_parser) { r_parser.apply_pending_warnings(); }

	// Warnings as "line CODE" after the flush, then the errors.
	std::string warnings_of(const char *p_source, const char *p_path = "res://w.vx") {
		VXScriptParser parser;
		parser.parse(from_utf8(p_source), p_path, false);
		flush_warnings(parser);
		std::string out;
		for (uint32_t i = 0; i < parser.get_warnings().size(); i++) {
			const VXScriptWarning &warning = parser.get_warnings()[i];
			out += std::to_string(warning.start_line) + " " + str(warning.get_name()) + "\n";
		}
		return out + error_text(parser);
	}
};

TEST_F(VXScriptParserTest, WarningsAreFilteredAndOrdered) {
	EXPECT_EQ(warnings_of(""), "1 EMPTY_FILE\n");
	EXPECT_EQ(warnings_of("func f():\n    1\n    \"comment\"\n    return\n    x\n"), "2 STANDALONE_EXPRESSION\n5 STANDALONE_EXPRESSION\n5 UNREACHABLE_CODE\n");
	EXPECT_EQ(warnings_of("func f():\n    @warning_ignore_start(\"standalone_expression\")\n    1\n    @warning_ignore_restore(\"standalone_expression\")\n    2\n"), "5 STANDALONE_EXPRESSION\n");
	// A region never restored runs to the end.
	EXPECT_EQ(warnings_of("func f():\n    1\n    @warning_ignore_start(\"standalone_expression\")\n    2\n    3\n"), "2 STANDALONE_EXPRESSION\n");
	EXPECT_EQ(warnings_of("func f():\n    @warning_ignore_start(\"standalone_expression\")\n    @warning_ignore_start(\"standalone_expression\")\n"),
			"3:5 Warning \"STANDALONE_EXPRESSION\" is already being ignored by \"@warning_ignore_start\" at line 2.\n");
	EXPECT_EQ(warnings_of("func f():\n    @warning_ignore_restore(\"unused_variable\")\n"),
			"2:5 Warning \"UNUSED_VARIABLE\" is not being ignored by \"@warning_ignore_start\".\n");
}

TEST_F(VXScriptParserTest, WarningIgnoreCoversTheTargetsHeader) {
	VXScriptParser parser;
	ASSERT_EQ(parser.parse(from_utf8("func f():\n    @warning_ignore(\"standalone_expression\", \"nope\")\n    1\n    2\n"), "res://w.vx", false), OK);
	VXScriptParser::FunctionNode *f = static_cast<VXScriptParser::FunctionNode *>(parser.get_tree()->members[0].node);
	VXScriptParser::Node *statement = f->body->statements[0];
	ASSERT_EQ(statement->annotations.size(), 1);
	// The analyzer resolves the arguments and applies the annotation.
	VXScriptParser::AnnotationNode *annotation = statement->annotations[0];
	annotation->resolved_arguments.push_back("standalone_expression");
	annotation->resolved_arguments.push_back("nope");
	EXPECT_FALSE(annotation->apply(&parser, statement, parser.get_tree()));
	flush_warnings(parser);
	ASSERT_EQ(parser.get_warnings().size(), 1u);
	EXPECT_EQ(parser.get_warnings()[0].start_line, 4);
	EXPECT_EQ(error_text(parser), "2:5 Invalid warning name: \"nope\".\n");
}

// Applies the first annotation of each member variable, as the analyzer does
// once the types are known; returns the errors.
class VXScriptVariableAnnotations : public ::testing::Test {
protected:
	VXScriptParser parser;

	VXScriptParser::VariableNode *variable(int p_member) {
		return static_cast<VXScriptParser::VariableNode *>(parser.get_tree()->members[p_member].node);
	}
	bool apply(int p_member, int p_annotation = 0) {
		VXScriptParser::VariableNode *target = variable(p_member);
		return target->annotations[p_annotation]->apply(&parser, target, parser.get_tree());
	}
	static VXScriptParser::DataType builtin(Variant::Type p_type) {
		VXScriptParser::DataType type;
		type.kind = VXScriptParser::DataType::BUILTIN;
		type.builtin_type = p_type;
		type.type_source = VXScriptParser::DataType::ANNOTATED_EXPLICIT;
		return type;
	}
};

TEST_F(VXScriptVariableAnnotations, ExportFamilyChecksTypes) {
	ASSERT_EQ(parser.parse(from_utf8("@export_multiline var a: int\n@export_range(0, 1) var b: float\n@export_file var c: PackedStringArray\n@export_node_path var d\n@export @export_storage var e: int\n@export_storage var f: int\n@export_custom(1, \"h\") var g: int\n@export_custom(1, \"h\", 0) var h: int\n@export static var i\n"), "res://e.vx", false), OK);
	variable(0)->set_datatype(builtin(Variant::INT));
	EXPECT_FALSE(apply(0));
	EXPECT_EQ(str(parser.get_errors()[0].message), "\"@export_multiline\" annotation requires a variable of type \"String\", \"Array[String]\", \"PackedStringArray\", \"Dictionary\", or \"Array[Dictionary]\", but type \"int\" was given instead.");

	variable(1)->set_datatype(builtin(Variant::FLOAT));
	EXPECT_TRUE(apply(1));
	EXPECT_TRUE(variable(1)->exported);
	EXPECT_EQ(variable(1)->export_info.hint, PROPERTY_HINT_RANGE);
	EXPECT_EQ(variable(1)->export_info.type, Variant::FLOAT);

	variable(2)->set_datatype(builtin(Variant::PACKED_STRING_ARRAY));
	EXPECT_TRUE(apply(2));

	EXPECT_EQ(str(VXScriptParser::get_annotation_error_string("@export_node_path", { Variant::NODE_PATH }, builtin(Variant::INT))),
			"\"@export_node_path\" annotation requires a variable of type \"NodePath\" or \"Array[NodePath]\", but type \"int\" was given instead.");

	variable(4)->set_datatype(builtin(Variant::INT));
	EXPECT_TRUE(apply(4, 0));
	EXPECT_FALSE(apply(4, 1));
	EXPECT_EQ(str(parser.get_errors()[1].message), "Annotation \"@export_storage\" cannot be used with another \"@export\" annotation.");

	variable(5)->set_datatype(builtin(Variant::INT));
	EXPECT_TRUE(apply(5));
	EXPECT_EQ(variable(5)->export_info.type, Variant::INT);
	EXPECT_EQ(variable(5)->export_info.usage, uint32_t(PROPERTY_USAGE_STORAGE));

	for (int member : { 6, 7 }) {
		VXScriptParser::AnnotationNode *custom = variable(member)->annotations[0];
		for (int i = 0; i < custom->arguments.size(); i++) {
			custom->resolved_arguments.push_back(static_cast<VXScriptParser::LiteralNode *>(custom->arguments[i])->value);
		}
		EXPECT_TRUE(apply(member));
	}
	EXPECT_EQ(variable(6)->export_info.usage, uint32_t(PROPERTY_USAGE_DEFAULT));
	EXPECT_EQ(str(variable(6)->export_info.hint_string), "h");
	EXPECT_EQ(variable(7)->export_info.usage, 0u);

	EXPECT_FALSE(apply(8));
	EXPECT_EQ(str(parser.get_errors()[2].message), "Annotation \"@export\" cannot be applied to a static variable.");
}

TEST_F(VXScriptVariableAnnotations, OnreadyOncePerVariableInNodes) {
	ASSERT_EQ(parser.parse(from_utf8("@onready @onready var a\n@onready static var b\n"), "res://o.vx", false), OK);
	EXPECT_TRUE(apply(0, 0));
	EXPECT_TRUE(parser.get_tree()->onready_used);
	EXPECT_FALSE(apply(0, 1));
	EXPECT_FALSE(apply(1));
	EXPECT_EQ(error_text(parser), "1:10 \"@onready\" annotation can only be used once per variable.\n2:1 \"@onready\" annotation cannot be applied to a static variable.\n");

	VXScriptParser::DataType ref_counted;
	ref_counted.kind = VXScriptParser::DataType::NATIVE;
	ref_counted.native_type = "RefCounted";
	ref_counted.type_source = VXScriptParser::DataType::ANNOTATED_EXPLICIT;
	ASSERT_EQ(parser.parse(from_utf8("@onready var a\n"), "res://o.vx", false), OK);
	parser.get_tree()->set_datatype(ref_counted);
	EXPECT_FALSE(apply(0));
	EXPECT_EQ(error_text(parser), "1:1 \"@onready\" can only be used in classes that inherit \"Node\".\n");
}

TEST(VXScriptDataType, PropertyInfo) {
	using DataType = VXScriptParser::DataType;
	DataType soft;
	soft.kind = DataType::BUILTIN;
	soft.builtin_type = Variant::INT;
	soft.type_source = DataType::INFERRED;
	const PropertyInfo soft_info = soft.to_property_info("s");
	EXPECT_EQ(soft_info.type, Variant::NIL);
	EXPECT_EQ(soft_info.usage, uint32_t(PROPERTY_USAGE_NIL_IS_VARIANT));

	DataType string_type = soft;
	string_type.builtin_type = Variant::STRING;
	string_type.type_source = DataType::ANNOTATED_EXPLICIT;
	DataType dictionary = string_type;
	dictionary.builtin_type = Variant::DICTIONARY;
	dictionary.set_container_element_type(0, string_type);
	const PropertyInfo dictionary_info = dictionary.to_property_info("d");
	EXPECT_EQ(dictionary_info.hint, PROPERTY_HINT_DICTIONARY_TYPE);
	EXPECT_EQ(str(dictionary_info.hint_string), "String;Variant");

	DataType unresolved_array = string_type;
	unresolved_array.builtin_type = Variant::ARRAY;
	unresolved_array.set_container_element_type(0, DataType());
	EXPECT_EQ(unresolved_array.to_property_info("a").hint, PROPERTY_HINT_NONE);

	DataType enum_type;
	enum_type.kind = DataType::ENUM;
	enum_type.type_source = DataType::ANNOTATED_EXPLICIT;
	enum_type.native_type = "res://ui/menu.vx::Mode";
	const PropertyInfo enum_info = enum_type.to_property_info("e");
	EXPECT_EQ(enum_info.type, Variant::INT);
	EXPECT_EQ(str(enum_info.class_name), "res://ui/menu.vx.Mode");
	EXPECT_EQ(enum_info.usage, uint32_t(PROPERTY_USAGE_CLASS_IS_ENUM));
}

// Loader threads parse while the settings change: each parse reads one
// snapshot of the warning state and the shared tables are only read.
TEST_F(VXScriptParserTest, ParsesOnSeveralThreadsWhileSettingsChange) {
	std::vector<std::thread> threads;
	std::atomic<int> failures { 0 };
	for (int t = 0; t < 4; t++) {
		threads.emplace_back([&failures] {
			for (int i = 0; i < 50; i++) {
				VXScriptParser parser;
				if (parser.parse(from_utf8(VXSCRIPT_SAMPLE_SOURCES[i % std::size(VXSCRIPT_SAMPLE_SOURCES)]), "res://t.vx", false) != OK) {
					failures++;
				}
				VXScriptParser::get_builtin_type("Vector2");
			}
		});
	}
	for (int i = 0; i < 50; i++) {
		VXScriptParser::update_project_settings();
	}
	for (std::thread &thread : threads) {
		thread.join();
	}
	EXPECT_EQ(failures.load(), 0);
}

TEST_F(VXScriptParserTest, SettingsDecideLevelsAndDirectories) {
	settings->set_setting(VXScriptWarning::get_setting_path(VXScriptWarning::STANDALONE_EXPRESSION), VXScriptWarning::ERROR);
	Dictionary rules;
	rules["res://addons"] = 0;
	rules["res://a"] = 1;
	rules["res://a/b"] = 0;
	rules["user://x"] = 0;
	settings->set_setting("debug/vxscript/warnings/directory_rules", rules);
	{
		ErrorCapture errors;
		VXScriptParser::update_project_settings();
		EXPECT_TRUE(errors.contains("must start with the \"res://\" prefix"));
	}
	EXPECT_EQ(warnings_of("func f():\n    1\n"), "2:5 Standalone expression (the line may have no effect). (Warning treated as error.)\n");
	EXPECT_EQ(warnings_of("func f():\n    1\n", "res://addons/tool/a.vx"), "");
	EXPECT_EQ(warnings_of("func f():\n    1\n", "res://a/b/c.vx"), "");
	EXPECT_NE(warnings_of("func f():\n    1\n", "res://a/c/c.vx"), "");
	EXPECT_NE(warnings_of("func f():\n    1\n", "res://addons_extra/b.vx"), "");

	settings->set_setting("debug/vxscript/warnings/enable", false);
	VXScriptParser::update_project_settings();
	EXPECT_EQ(warnings_of("func f():\n    1\n"), "");

	// The older single setting becomes a directory rule.
	settings->set_setting("debug/vxscript/warnings/exclude_addons", true);
	VXScriptParser::update_project_settings();
	EXPECT_FALSE(settings->has_setting("debug/vxscript/warnings/exclude_addons"));
	const Dictionary converted = settings->get_setting("debug/vxscript/warnings/directory_rules");
	EXPECT_EQ(int(converted["res://addons"]), 0);
}

TEST(VXScriptWarning, Table) {
	EXPECT_EQ(VXScriptWarning::get_code_from_name("UNUSED_VARIABLE"), VXScriptWarning::UNUSED_VARIABLE);
	EXPECT_EQ(VXScriptWarning::get_code_from_name("unused_variable"), VXScriptWarning::WARNING_MAX);
	EXPECT_EQ(str(VXScriptWarning::get_setting_path(VXScriptWarning::UNUSED_VARIABLE)), "debug/vxscript/warnings/unused_variable");
	EXPECT_EQ(VXScriptWarning::get_default_value(VXScriptWarning::INFERENCE_ON_VARIANT), VXScriptWarning::ERROR);

	auto message = [](VXScriptWarning::Code p_code, std::initializer_list<const char *> p_symbols) {
		VXScriptWarning warning;
		warning.code = p_code;
		for (const char *symbol : p_symbols) {
			warning.symbols.push_back(symbol);
		}
		return str(warning.get_message());
	};
	EXPECT_EQ(message(VXScriptWarning::UNUSED_PARAMETER, { "f", "p" }), "The parameter \"p\" is never used in the function \"f()\". If this is intended, prefix it with an underscore: \"_p\".");
	EXPECT_EQ(message(VXScriptWarning::STATIC_CALLED_ON_INSTANCE, { "f", "T" }), "The function \"f()\" is a static function but was called from an instance. Instead, it should be directly called from the type: \"T.f()\".");
	EXPECT_EQ(message(VXScriptWarning::SHADOWED_VARIABLE_BASE_CLASS, { "variable", "a", "variable", "Base" }), "The local variable \"a\" is shadowing an already-declared variable in the base class \"Base\".");
	EXPECT_EQ(message(VXScriptWarning::SHADOWED_VARIABLE_BASE_CLASS, { "variable", "a", "variable", "3", "Base" }), "The local variable \"a\" is shadowing an already-declared variable at line 3 in the base class \"Base\".");
	EXPECT_EQ(message(VXScriptWarning::UNTYPED_DECLARATION, { "Function", "f" }), "Function \"f()\" has no static return type.");
	EXPECT_EQ(message(VXScriptWarning::UNTYPED_DECLARATION, { "Variable", "v" }), "Variable \"v\" has no static type.");
	{
		ErrorCapture errors;
		EXPECT_EQ(message(VXScriptWarning::UNUSED_VARIABLE, {}), "");
		EXPECT_EQ(message(VXScriptWarning::PROPERTY_USED_AS_FUNCTION, {}), "");
		EXPECT_TRUE(errors.contains("Invalid VXScript warning \"PROPERTY_USED_AS_FUNCTION\"."));
		EXPECT_EQ(VXScriptWarning::get_default_value(VXScriptWarning::WARNING_MAX), 0);
	}
}
