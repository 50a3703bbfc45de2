// Export annotations and groups as the analyzer applies them, class member
// declaration, and parser node lifetime.
#include "modules/vxscript/vxscript_analyzer.h"
#include "modules/vxscript/register_types.h"
#include "modules/vxscript/vxscript.h"
#include "modules/vxscript/vxscript_function.h"
#include "modules/vxscript/vxscript_utility_functions.h"

#include "core/config/project_settings.h"
#include "core/debugger/engine_debugger.h"
#include "core/io/resource_loader.h"
#include "tests/support/res_test_dir.h"
#include "core/os/memory.h"
#include "scene/main/node.h"
#include "scene/resources/texture.h"
#include "tests/modules/vxscript/vxscript_run_support.h"
#include "tests/modules/vxscript/vxscript_test_support.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string parse_errors(const VXScriptParser &p_parser) {
	std::string out;
	for (uint32_t i = 0; i < p_parser.get_errors().size(); i++) {
		const VXScriptParser::ParserError &error = p_parser.get_errors()[i];
		out += std::to_string(error.line) + ":" + std::to_string(error.column) + " " + str(error.message) + "\n";
	}
	return out;
}

// "type hint "hint string" usage class" of an exported property.
std::string describe(const PropertyInfo &p_info) {
	return std::to_string(p_info.type) + " " + std::to_string(p_info.hint) + " \"" + str(p_info.hint_string) + "\" " + std::to_string(p_info.usage) + " " + str(String(p_info.class_name));
}

} // namespace

// Parses and analyses a script, which applies the annotations of every
// member and of every export group.
class VXScriptExportTest : public ::testing::Test {
protected:
	VXScriptParser parser;
	VXScriptAnalyzer *analyzer = nullptr;

	static void SetUpTestSuite() {
		ClassDB::register_class<Object>();
		ClassDB::register_class<RefCounted>();
		ClassDB::register_class<Node>();
		ClassDB::register_class<Resource>();
		ClassDB::register_class<Texture2D>();
	}

	void TearDown() override {
		if (analyzer) {
			memdelete(analyzer);
		}
	}

	// Parse errors of the source (empty when it resolves cleanly).
	std::string resolve(const std::string &p_source) {
		if (parser.parse(from_utf8(p_source.c_str()), "res://e.vx", false) != OK) {
			return parse_errors(parser);
		}
		if (analyzer) {
			memdelete(analyzer);
		}
		analyzer = memnew(VXScriptAnalyzer(&parser));
		analyzer->analyze();
		return parse_errors(parser);
	}

	VXScriptParser::VariableNode *variable(const char *p_name) {
		const StringName name = p_name;
		VXScriptParser::ClassNode *head = parser.get_tree();
		if (head == nullptr || !head->has_member(name) || head->get_member(name).type != VXScriptParser::ClassNode::Member::VARIABLE) {
			ADD_FAILURE() << "no variable " << p_name;
			static VXScriptParser::VariableNode none;
			return &none;
		}
		return static_cast<VXScriptParser::VariableNode *>(head->get_member(name).node);
	}
};

// Each row declares `v` in a node class; the property it exports.
TEST_F(VXScriptExportTest, ExportedPropertyTable) {
	const std::string usage = std::to_string(PROPERTY_USAGE_DEFAULT);
	const struct {
		const char *declaration;
		std::string expected;
	} cases[] = {
		{ "@export var v: int", "2 0 \"\" " + usage + " " },
		{ "@export var v = 3", "2 0 \"\" " + usage + " " },
		{ "@export var v: Array[Texture2D]", "28 23 \"24/17:Texture2D\" " + usage + " " },
		{ "@export_range(0, 10) var v: Array[int]", "28 23 \"2/1:0.0,10.0\" " + usage + " " },
		{ "@export var v: Dictionary[String, int]", "27 23 \"4:;2:\" " + usage + " " },
		{ "@export var v: Dictionary[Texture2D, Node]", "27 23 \"24/17:Texture2D;24/34:Node\" " + usage + " " },
		{ "@export_file(\"*.png\") var v: PackedStringArray", "34 23 \"4/13:*.png\" " + usage + " " },
		{ "@export var v: PackedByteArray", "29 23 \"2:\" " + usage + " " },
		{ "@export var v: PackedVector3Array", "36 23 \"9:\" " + usage + " " },
		{ "@export var v: Array", "28 0 \"\" " + usage + " " },
		{ "@export var v: Texture2D", "24 17 \"Texture2D\" " + usage + " " },
		{ "@export var v: Node", "24 34 \"Node\" " + usage + " " },
		{ "@export var v: Variant", "0 0 \"\" " + std::to_string(PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_NIL_IS_VARIANT) + " " },
		{ "@export_enum(\"A\", \"B:5\") var v: int", "2 2 \"A,B:5\" " + usage + " " },
		{ "@export_enum(\"A\", \"B\") var v: String", "4 2 \"A,B\" " + usage + " " },
		{ "@export_enum(\"A\") var v", "2 2 \"A\" " + usage + " " },
		{ "@export_range(0, 10, 0.5) var v: float", "3 1 \"0.0,10.0,0.5\" " + usage + " " },
		{ "@export_range(0, 10) var v: int", "2 1 \"0.0,10.0\" " + usage + " " },
		{ "@export_flags(\"A\", \"B:4\") var v: float", "2 6 \"A,B:4\" " + usage + " " },
		{ "@export_flags(\"A:4294967295\") var v: int", "2 6 \"A:4294967295\" " + usage + " " },
		{ "@export_multiline var v: String", "4 18 \"\" " + usage + " " },
		{ "@export_multiline var v: Dictionary", "27 18 \"\" " + usage + " " },
		{ "@export_multiline var v: Array[String]", "28 23 \"4/18:\" " + usage + " " },
		{ "@export_placeholder(\"a, b\") var v: String", "4 20 \"a, b\" " + usage + " " },
		{ "@export_placeholder(\"\") var v: String", "4 20 \"\" " + usage + " " },
		{ "@export_node_path(\"Node\") var v: NodePath", "22 26 \"Node\" " + usage + " " },
		{ "@export_color_no_alpha var v: Color", "20 21 \"\" " + usage + " " },
		{ "@export_flags_avoidance var v: int", "2 37 \"\" " + usage + " " },
		{ "@export_dir var v", "4 14 \"\" " + usage + " " },
	};
	for (const auto &c : cases) {
		const std::string source = std::string("extends Node\n") + c.declaration + "\n";
		EXPECT_EQ(resolve(source), "") << c.declaration;
		VXScriptParser::VariableNode *v = variable("v");
		EXPECT_TRUE(v->exported) << c.declaration;
		EXPECT_EQ(describe(v->export_info), c.expected) << c.declaration;
	}
}

TEST_F(VXScriptExportTest, EnumExportListsCapitalizedValues) {
	ASSERT_EQ(parser.parse(from_utf8("extends Node\n@export var v: int\n@export var w: int\n"), "res://e.vx", false), OK);
	VXScriptParser::DataType mode;
	mode.kind = VXScriptParser::DataType::ENUM;
	mode.type_source = VXScriptParser::DataType::ANNOTATED_EXPLICIT;
	mode.builtin_type = Variant::INT;
	mode.native_type = "Outer::Inner.Mode";
	mode.enum_values["MY_VALUE"] = 0;
	mode.enum_values["other"] = 4;
	mode.enum_values["a<b"] = 5;
	variable("v")->set_datatype(mode);
	EXPECT_TRUE(variable("v")->annotations[0]->apply(&parser, variable("v"), parser.get_tree()));
	EXPECT_EQ(describe(variable("v")->export_info), "2 2 \"My Value:0,Other:4,A&lt;b:5\" " + std::to_string(PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_CLASS_IS_ENUM) + " Outer.Inner.Mode");

	// The enum itself (its dictionary) exports as a dictionary.
	mode.is_meta_type = true;
	variable("w")->set_datatype(mode);
	EXPECT_TRUE(variable("w")->annotations[0]->apply(&parser, variable("w"), parser.get_tree()));
	EXPECT_EQ(variable("w")->export_info.type, Variant::DICTIONARY);
	EXPECT_EQ(variable("w")->export_info.hint, PROPERTY_HINT_NONE);
	EXPECT_EQ(parse_errors(parser), "");
}

// Each row's error, at the annotation or at the failing argument.
TEST_F(VXScriptExportTest, MisuseTable) {
	std::string thirty_two;
	for (int i = 0; i < 32; i++) {
		thirty_two += std::string(i ? ", " : "") + "\"F" + std::to_string(i) + "\"";
	}
	const struct {
		std::string source;
		std::string errors;
	} cases[] = {
		{ "@export_enum(\"A\", \"\") var v: int", "2:19 Argument 2 of annotation \"@export_enum\" is empty.\n" },
		{ "@export_enum(\"A,B\") var v: int", "2:14 Argument 1 of annotation \"@export_enum\" contains a comma. Use separate arguments instead.\n" },
		{ "@export_flags(\":3\") var v: int", "2:15 Invalid argument 1 of annotation \"@export_flags\": Expected flag name.\n" },
		{ "@export_flags(\"A:\") var v: int", "2:15 Invalid argument 1 of annotation \"@export_flags\": Expected flag value.\n" },
		{ "@export_flags(\"A:x\") var v: int", "2:15 Invalid argument 1 of annotation \"@export_flags\": The flag value must be a valid integer.\n" },
		{ "@export_flags(\"A:1,B\") var v: int", "2:15 Argument 1 of annotation \"@export_flags\" contains a comma. Use separate arguments instead.\n" },
		{ "@export_flags(\"A\", \"B:0\") var v: int", "2:20 Invalid argument 2 of annotation \"@export_flags\": The flag value must be at least 1 and at most 2 ** 32 - 1.\n" },
		{ "@export_flags(\"A:-1\") var v: int", "2:15 Invalid argument 1 of annotation \"@export_flags\": The flag value must be at least 1 and at most 2 ** 32 - 1.\n" },
		{ "@export_flags(\"A:4294967296\") var v: int", "2:15 Invalid argument 1 of annotation \"@export_flags\": The flag value must be at least 1 and at most 2 ** 32 - 1.\n" },
		{ "@export_flags(" + thirty_two + ") var v: int", "" },
		{ "@export_node_path(\"Resource\") var v: NodePath", "2:19 Invalid argument 1 of annotation \"@export_node_path\": The class \"Resource\" does not inherit \"Node\".\n" },
		{ "@export_node_path(\"Nowhere\") var v: NodePath", "2:19 Invalid argument 1 of annotation \"@export_node_path\": The class \"Nowhere\" was not found in the global scope.\n" },
		{ "@export_range(0, 1) var v: String", "2:1 \"@export_range\" annotation requires a variable of type \"float\", \"Array[float]\", \"PackedFloat32Array\", or \"PackedFloat64Array\", but type \"String\" was given instead.\n" },
		{ "@export_multiline var v", "2:1 \"@export_multiline\" annotation requires a variable of type \"String\", \"Array[String]\", \"PackedStringArray\", \"Dictionary\", or \"Array[Dictionary]\", but type \"Variant\" was given instead.\n" },
		{ "@export_enum(\"A\") var v: float", "2:1 \"@export_enum\" annotation requires a variable of type \"int\", \"Array[int]\", \"PackedByteArray\", \"PackedInt32Array\", \"PackedInt64Array\", \"String\", \"Array[String]\", or \"PackedStringArray\", but type \"float\" was given instead.\n" },
		{ "@export var v", "2:1 Cannot use simple \"@export\" annotation with variable without type or initializer, since type can't be inferred.\n" },
		{ "@export var v: RefCounted", "2:1 Export type can only be built-in, a resource, a node, or an enum.\n" },
		{ "@export var v: int\n@export @export var w: int", "3:9 Annotation \"@export\" cannot be used with another \"@export\" annotation.\n" },
		// The first one fails part-way and still counts as an export.
		{ "@export_range(0, 1) @export var v: String", "2:1 \"@export_range\" annotation requires a variable of type \"float\", \"Array[float]\", \"PackedFloat32Array\", or \"PackedFloat64Array\", but type \"String\" was given instead.\n2:21 Annotation \"@export\" cannot be used with another \"@export\" annotation.\n" },
	};
	for (const auto &c : cases) {
		const std::string source = "extends Node\n" + c.source + "\n";
		EXPECT_EQ(resolve(source), c.errors) << c.source;
	}
	// The 33rd flag needs its value written out.
	EXPECT_EQ(resolve("extends Node\n@export_flags(" + thirty_two + ", \"X\", \"Y:2\") var v: int\n"),
			"2:" + std::to_string(15 + int(thirty_two.size()) + 2) + " Invalid argument 33 of annotation \"@export_flags\": Starting from argument 33, the flag value must be specified explicitly.\n");
}

TEST_F(VXScriptExportTest, NodeExportNeedsANodeClass) {
	EXPECT_EQ(resolve("extends Resource\n@export var v: Node\n"), "2:1 Node export is only supported in Node-derived classes, but the current class inherits \"Resource\".\n");
	EXPECT_EQ(resolve("extends Resource\n@export var v: Dictionary[int, Node]\n"), "2:1 Node export is only supported in Node-derived classes, but the current class inherits \"Resource\".\n");
	EXPECT_EQ(resolve("extends Resource\n@export var v: Texture2D\n"), "");
}

TEST_F(VXScriptExportTest, NodePathTypesGoThroughGlobalClasses) {
	ScriptRegistry::add_global_class("Enemy", "Node", "VXScript", "res://enemy.vx", false, false);
	ScriptRegistry::add_global_class("Item", "Resource", "VXScript", "res://item.vx", false, false);
	EXPECT_EQ(resolve("extends Node\n@export_node_path(\"Enemy\") var v: NodePath\n"), "");
	EXPECT_EQ(str(variable("v")->export_info.hint_string), "Enemy");
	EXPECT_EQ(resolve("extends Node\n@export_node_path(\"Item\") var v: NodePath\n"),
			"2:19 Invalid argument 1 of annotation \"@export_node_path\": The class \"Item\" does not inherit \"Node\".\n");
	ScriptRegistry::drop_global_class("Enemy");
	ScriptRegistry::drop_global_class("Item");
}

// Direct handler calls, for the cases no source reaches.
TEST_F(VXScriptExportTest, HandlerGuards) {
	ASSERT_EQ(resolve("extends Node\n@export var v = 1\nfunc f():\n    pass\n"), "");
	VXScriptParser::ClassNode *head = parser.get_tree();
	VXScriptParser::AnnotationNode *annotation = variable("v")->annotations[0];
	VXScriptParser::Node *function = head->get_member("f").node;
	const int errors_before = int(parser.get_errors().size());
	{
		ErrorCapture capture;
		annotation->is_applied = false;
		EXPECT_FALSE(annotation->apply(&parser, function, head));
		EXPECT_TRUE(capture.contains("\"@export\" annotation can only be applied to variables."));
	}
	EXPECT_EQ(int(parser.get_errors().size()), errors_before);

	// An initializer whose type is not known: nothing to export.
	ASSERT_EQ(parser.parse(from_utf8("extends Node\n@export var v = 1\n"), "res://e.vx", false), OK);
	VXScriptParser::VariableNode *v = variable("v");
	VXScriptParser::DataType unknown;
	unknown.kind = VXScriptParser::DataType::VARIANT;
	v->set_datatype(unknown);
	v->initializer->set_datatype(VXScriptParser::DataType());
	EXPECT_FALSE(v->annotations[0]->apply(&parser, v, parser.get_tree()));
	EXPECT_EQ(parse_errors(parser), "2:1 Cannot use simple \"@export\" annotation because the type of the initialized value can't be inferred.\n");
	{
		ErrorCapture capture;
		EXPECT_TRUE(v->annotations[0]->apply(&parser, v, nullptr)) << "applied once only";
	}
}

// --- Class members and export groups ------------------------------------------

TEST_F(VXScriptExportTest, AnnotationsReachTheMemberThatFollows) {
	ASSERT_EQ(resolve("extends Node\n@export @onready var a: int\n"), "");
	const VXScriptParser::VariableNode *a = variable("a");
	ASSERT_EQ(a->annotations.size(), 2);
	EXPECT_EQ(str(a->annotations[0]->name), "@export");
	EXPECT_EQ(str(a->annotations[1]->name), "@onready");

	const struct {
		const char *source;
		const char *errors;
	} cases[] = {
		{ "@onready\nsignal s\n", "3:1 Annotation \"@onready\" cannot be applied to a signal.\n2:1 Annotation \"@onready\" does not precede a valid target, so it will have no effect.\n" },
		{ "@onready\nenum E { A }\n", "3:1 Annotation \"@onready\" cannot be applied to a enum.\n2:1 Annotation \"@onready\" does not precede a valid target, so it will have no effect.\n" },
		{ "@export\n@onready\nenum E { A }\n", "4:1 Annotation \"@onready\" cannot be applied to a enum.\n2:1 Annotation \"@export\" does not precede a valid target, so it will have no effect.\n3:1 Annotation \"@onready\" does not precede a valid target, so it will have no effect.\n" },
		{ "const a = 1\nvar a\n", "3:5 Variable \"a\" has the same name as a previously declared constant.\n" },
		{ "func s():\n    pass\nsignal s\n", "4:8 Signal \"s\" has the same name as a previously declared function.\n" },
	};
	for (const auto &c : cases) {
		VXScriptParser local;
		local.parse(from_utf8((std::string("extends Node\n") + c.source).c_str()), "res://m.vx", false);
		EXPECT_EQ(parse_errors(local), c.errors) << c.source;
	}

	VXScriptParser kept;
	kept.parse(from_utf8("@onready\nsignal s\nconst a = 1\nvar a\n"), "res://m.vx", false);
	const VXScriptParser::ClassNode *head = kept.get_tree();
	ASSERT_TRUE(head->has_member("s"));
	EXPECT_EQ(head->get_member("s").type, VXScriptParser::ClassNode::Member::SIGNAL);
	EXPECT_EQ(head->get_member("a").type, VXScriptParser::ClassNode::Member::CONSTANT);
	EXPECT_EQ(head->members.size(), 2);
}

TEST_F(VXScriptExportTest, ExportGroupsBecomeMembers) {
	ASSERT_EQ(resolve("extends Node\n@export_group(\"Stats\", \"stat_\")\nvar a\nvar b\n@export_subgroup(\"Inner\")\n@export_category(\"Cat\")\nvar c\n"), "");
	const VXScriptParser::ClassNode *head = parser.get_tree();
	ASSERT_EQ(head->members.size(), 6);
	const struct {
		int member;
		const char *key_prefix;
		const char *name;
		const char *hint_string;
		uint32_t usage;
	} groups[] = {
		{ 0, "@group_0_", "Stats", "stat_", PROPERTY_USAGE_GROUP },
		{ 3, "@group_3_", "Inner", "", PROPERTY_USAGE_SUBGROUP },
		{ 4, "@group_4_", "Cat", "", PROPERTY_USAGE_CATEGORY },
	};
	for (const auto &g : groups) {
		const VXScriptParser::ClassNode::Member &member = head->members[g.member];
		ASSERT_EQ(member.type, VXScriptParser::ClassNode::Member::GROUP) << g.member;
		const VXScriptParser::AnnotationNode *annotation = static_cast<const VXScriptParser::AnnotationNode *>(member.node);
		EXPECT_EQ(str(annotation->export_info.name), g.name);
		EXPECT_EQ(str(annotation->export_info.hint_string), g.hint_string);
		EXPECT_EQ(annotation->export_info.usage, g.usage);
		bool keyed = false;
		for (const KeyValuePair<StringName, int> &entry : head->member_indices) {
			keyed = keyed || (entry.value == g.member && String(entry.key).begins_with(g.key_prefix));
		}
		EXPECT_TRUE(keyed) << g.key_prefix;
	}

	// A category takes no prefix; a handler without arguments changes nothing.
	VXScriptParser::AnnotationNode *category = static_cast<VXScriptParser::AnnotationNode *>(head->members[4].node);
	category->is_applied = false;
	category->export_info.hint_string = "kept";
	category->resolved_arguments.push_back("prefix_");
	EXPECT_TRUE(category->apply(&parser, nullptr, parser.get_tree()));
	EXPECT_EQ(str(category->export_info.hint_string), "kept");
	category->is_applied = false;
	category->resolved_arguments.clear();
	category->export_info.name = "before";
	{
		ErrorCapture capture;
		EXPECT_FALSE(category->apply(&parser, nullptr, parser.get_tree()));
		EXPECT_TRUE(capture.contains("p_annotation->resolved_arguments.is_empty()"));
	}
	EXPECT_EQ(str(category->export_info.name), "before");
}

// --- Node lifetime ----------------------------------------------------------------

class VXScriptNodeLifetimeTest : public ::testing::Test {
protected:
	ProjectSettings *settings = nullptr;

	void SetUp() override {
		settings = memnew(ProjectSettings);
		settings->set_setting("debug/vxscript/warnings/enable", true);
		VXScriptParser::update_project_settings();
	}
	void TearDown() override { memdelete(settings); }

	template <typename T>
	static T *create(VXScriptParser &p_parser) { return p_parser.create_node<T>(); }
	static VXScriptParser::Node *chain_head(VXScriptParser &p_parser) { return p_parser.list; }
	static const LocalVector<VXScriptParser::PendingWarning> &pending(VXScriptParser &p_parser) { return p_parser.pending_warnings; }
	static void warn(VXScriptParser &p_parser, const VXScriptParser::Node *p_node) {
		p_parser.push_warning(p_node, VXScriptWarning::UNUSED_VARIABLE);
		p_parser.push_warning(p_node, VXScriptWarning::UNUSED_VARIABLE, StringName("name"));
		p_parser.push_warning(p_node, VXScriptWarning::UNUSED_VARIABLE, String("a"), "b", StringName("c"), String("d"), "\xe9");
	}

	// Memory the engine allocator holds after parsing p_source once with a
	// parser that is then destroyed.
	static int64_t leftover_after_parse(const std::string &p_source) {
		const int64_t before = int64_t(Memory::get_mem_usage());
		{
			VXScriptParser parser;
			parser.parse(from_utf8(p_source.c_str()), "res://l.vx", false);
		}
		return int64_t(Memory::get_mem_usage()) - before;
	}
};

TEST_F(VXScriptNodeLifetimeTest, NodesJoinTheChainAtTheLastTokensExtents) {
	VXScriptParser parser;
	ASSERT_EQ(parser.parse(from_utf8("var a\n"), "res://n.vx", false), OK);
	VXScriptParser::Node *before = chain_head(parser);
	VXScriptParser::FunctionNode *function = create<VXScriptParser::FunctionNode>(parser);
	EXPECT_EQ(chain_head(parser), function);
	EXPECT_EQ(function->next, before);
	EXPECT_EQ(function->type, VXScriptParser::Node::FUNCTION);
	EXPECT_EQ(function->datatype.kind, VXScriptParser::DataType::UNRESOLVED);
	EXPECT_EQ(function->datatype.type_source, VXScriptParser::DataType::UNDETECTED);
	EXPECT_EQ(function->info.flags, uint32_t(METHOD_FLAGS_DEFAULT));
	VXScriptParser::PassNode *pass = create<VXScriptParser::PassNode>(parser);
	EXPECT_EQ(pass->next, function);
	EXPECT_EQ(pass->start_line, function->start_line);
	EXPECT_EQ(pass->end_column, function->end_column);
}

TEST_F(VXScriptNodeLifetimeTest, WarningSymbolsOnePerArgument) {
	VXScriptParser parser;
	ASSERT_EQ(parser.parse(from_utf8("var a\n"), "res://n.vx", false), OK);
	const uint32_t first = pending(parser).size();
	warn(parser, parser.get_tree());
	ASSERT_EQ(pending(parser).size(), first + 3);
	EXPECT_TRUE(pending(parser)[first].symbols.is_empty());
	ASSERT_EQ(pending(parser)[first + 1].symbols.size(), 1);
	EXPECT_EQ(str(pending(parser)[first + 1].symbols[0]), "name");
	const Vector<String> &five = pending(parser)[first + 2].symbols;
	ASSERT_EQ(five.size(), 5);
	EXPECT_EQ(str(five[0] + five[1] + five[2] + five[3]), "abcd");
	EXPECT_EQ(five[4], String() + char32_t(0xe9)) << "C strings read as Latin-1";
}

// Every node goes back to the allocator with its parser: also nodes of a
// parse that stopped half-way, deep trees, and annotated members.
TEST_F(VXScriptNodeLifetimeTest, TeardownReleasesEveryNode) {
	std::string deep = "func f():\n    return ";
	for (int i = 0; i < 200; i++) {
		deep += "(";
	}
	deep += "1";
	for (int i = 0; i < 200; i++) {
		deep += ")";
	}
	deep += "\n";
	const std::string sources[] = {
		"extends Node\n@export var a: int = 1\n@export_group(\"G\")\nvar b := [1, {\"k\": preload(\"res://none.vx\")}]\n",
		"func f(x: int = 2, y = \"s\"):\n    match x:\n        [var q, ..]:\n            pass\n    var l = func(): return $Path\n    while (x +\n",
		"class A:\n    var x = (1 + \n",
		deep,
	};
	for (const std::string &source : sources) {
		leftover_after_parse(source); // interned names and registries settle
		EXPECT_EQ(leftover_after_parse(source), 0) << source;
	}
}

// Node storage spans many blocks for a long script; parsing again with the
// same parser gives all of it back before the new tree is built.
TEST_F(VXScriptNodeLifetimeTest, ReparseReleasesTheEarlierTree) {
	std::string long_source;
	for (int i = 0; i < 400; i++) {
		const std::string n = std::to_string(i);
		long_source += "func f" + n + "(a, b):\n    var x = a + b * " + n + "\n    return [x, {\"k\": x}]\n";
	}
	const std::string short_source = "var a = 1\n";
	leftover_after_parse(long_source);
	leftover_after_parse(short_source);
	const int64_t before = int64_t(Memory::get_mem_usage());
	{
		VXScriptParser parser;
		ASSERT_EQ(parser.parse(from_utf8(long_source.c_str()), "res://r.vx", false), OK);
		const int64_t with_long = int64_t(Memory::get_mem_usage()) - before;
		ASSERT_EQ(parser.parse(from_utf8(short_source.c_str()), "res://r.vx", false), OK);
		const int64_t with_short = int64_t(Memory::get_mem_usage()) - before;
		EXPECT_LT(with_short * 10, with_long);
		EXPECT_EQ(parser.get_tree()->members.size(), 1);
	}
	EXPECT_EQ(int64_t(Memory::get_mem_usage()) - before, 0);
}

TEST_F(VXScriptNodeLifetimeTest, PreloadNodesDropTheirResource) {
	Ref<Resource> shared;
	shared.instantiate();
	{
		VXScriptParser parser;
		ASSERT_EQ(parser.parse(from_utf8("var a\n"), "res://n.vx", false), OK);
		create<VXScriptParser::PreloadNode>(parser)->resource = shared;
		Ref<Resource> only;
		only.instantiate();
		const ObjectID only_id = only->get_instance_id();
		create<VXScriptParser::PreloadNode>(parser)->resource = only;
		only.unref();
		EXPECT_NE(ObjectDB::get_instance(only_id), nullptr);
		parser.parse(from_utf8("var b\n"), "res://n.vx", false);
		EXPECT_EQ(ObjectDB::get_instance(only_id), nullptr) << "the node held the last reference";
	}
	EXPECT_EQ(shared->get_reference_count(), 1);
}

// --- Locals a debugger sees -----------------------------------------------------------

namespace {

// "name@slot ..." of the locals visible at p_line.
std::string locals_at(const VXScriptFunction &p_function, int p_line) {
	List<KeyValuePair<StringName, int>> locals;
	p_function.debug_get_stack_member_state(p_line, &locals);
	std::string out;
	for (const List<KeyValuePair<StringName, int>>::Element *e = locals.front(); e; e = e->next()) {
		out += (out.empty() ? "" : " ") + str(e->get().key) + "@" + std::to_string(e->get().value);
	}
	return out;
}

void scope_entry(VXScriptFunction &r_function, int p_line, const char *p_name, int p_pos, bool p_added) {
	VXScriptFunction::LocalDebugEntry entry;
	entry.line = p_line;
	entry.identifier = p_name;
	entry.pos = p_pos;
	entry.added = p_added;
	r_function.stack_debug.push_back(entry);
}

} // namespace

TEST(VXScriptFunctionLocals, VisibleLocalsByLine) {
	VXScriptFunction function;
	scope_entry(function, 2, "x", 3, true);
	scope_entry(function, 3, "a", 4, true);
	scope_entry(function, 3, "b", 6, true);
	scope_entry(function, 4, "x", 5, true); // shadows the outer x
	scope_entry(function, 6, "x", 5, false);
	scope_entry(function, 7, "a", 4, false);
	scope_entry(function, 8, "a", 7, true);
	const struct {
		int line;
		const char *locals;
	} cases[] = {
		{ 1, "" },
		{ 2, "" }, // declared on the line asked about: not yet visible
		{ 3, "x@3" },
		{ 4, "x@3 a@4 b@6" },
		{ 5, "x@5 a@4 b@6" },
		{ 7, "x@3 a@4 b@6" },
		{ 8, "x@3 b@6" },
		{ 100, "x@3 b@6 a@7" }, // back in view: a later order
	};
	for (const auto &c : cases) {
		EXPECT_EQ(locals_at(function, c.line), c.locals) << c.line;
	}

	List<KeyValuePair<StringName, int>> kept;
	kept.push_back(KeyValuePair<StringName, int>("earlier", 0));
	function.debug_get_stack_member_state(3, &kept);
	EXPECT_EQ(kept.size(), 2);
}

TEST(VXScriptFunctionLocals, StrayRemovalIsReportedAndSkipped) {
	VXScriptFunction function;
	scope_entry(function, 1, "x", 3, true);
	scope_entry(function, 2, "ghost", 9, false);
	scope_entry(function, 3, "y", 4, true);
	ErrorCapture capture;
	EXPECT_EQ(locals_at(function, 10), "x@3 y@4");
	EXPECT_EQ(capture.count_reports(), 1u);
}

// --- Language services -------------------------------------------------------------

// A language singleton over project settings; the tests own both.
class VXScriptLanguageServices : public ::testing::Test {
protected:
	ProjectSettings *settings = nullptr;
	VXScriptLanguage *language = nullptr;

	static void SetUpTestSuite() { register_vxscript_runtime_classes(); }
	void SetUp() override {
		settings = memnew(ProjectSettings);
		language = memnew(VXScriptLanguage);
	}
	void TearDown() override {
		memdelete(language);
		memdelete(settings);
	}

	std::string indent(const char *p_code, int p_from, int p_to) {
		String code = from_utf8(p_code);
		language->auto_indent_code(code, p_from, p_to);
		return str(code);
	}
};

TEST_F(VXScriptLanguageServices, MakeFunctionWritesTheSignature) {
	EXPECT_EQ(str(language->make_function("Ignored", "f", PackedStringArray())), "func f() -> void:\n\tpass # Replace with function body.\n");
	PackedStringArray args;
	args.push_back(" a : int ");
	args.push_back("b");
	args.push_back("c:");
	args.push_back("d:Array[String]");
	EXPECT_EQ(str(language->make_function("", "g", args)), "func g(a: int, b, c, d: Array[String]) -> void:\n\tpass # Replace with function body.\n");
}

TEST_F(VXScriptLanguageServices, FindFunctionScansTopLevelDeclarations) {
	const char *code = "class Inner:\n\tfunc only_inner():\n\t\tpass\n\nfunc top():\n\tonly_inner()\n\n\nfunc second():\n\tpass\n";
	const struct {
		const char *name;
		int line;
	} cases[] = { { "top", 5 }, { "second", 9 }, { "only_inner", -1 }, { "Top", -1 }, { "missing", -1 } };
	for (const auto &c : cases) {
		EXPECT_EQ(language->find_function(c.name, from_utf8(code)), c.line) << c.name;
	}
	// A broken text ends the scan.
	EXPECT_EQ(language->find_function("late", from_utf8("var s = \"open\nfunc late():\n\tpass\n")), -1);
}

TEST_F(VXScriptLanguageServices, AutoIndentFollowsTheSurroundingLevels) {
	// Four spaces per level become one tab; comments and blanks keep theirs.
	EXPECT_EQ(indent("func f():\n    if a:\n        b()\n      # note\n\n    c()\n", 0, 100), "func f():\n\tif a:\n\t\tb()\n      # note\n\n\tc()\n");
	// Only line 3 changes, at the levels lines 0-2 opened.
	EXPECT_EQ(indent("a\n  b\n    c\n    d\n  e\n", 3, 3), "a\n  b\n    c\n\t\td\n  e\n");
	// A dedent to an indentation no level has opens a new level there.
	EXPECT_EQ(indent("a\n    b\n        c\n      d\n      e\n", 0, 10), "a\n\tb\n\t\tc\n\t\td\n\t\te\n");
	// A dedent that closes every level gives level 0, then reopens.
	EXPECT_EQ(indent("    a\n        b\n  c\n  d\n", 0, 10), "\ta\n\t\tb\nc\n\td\n");
	EXPECT_EQ(indent("  x", 0, 0), "\tx");
	EXPECT_EQ(indent("", 0, 0), "");
}

TEST_F(VXScriptLanguageServices, TemplatesReplaceTheirPlaceholders) {
	const Ref<Script> script = language->make_template("extends _BASE_\nclass_name _CLASS_\nvar n = \"_CLASS_SNAKE_CASE_\"\nfunc f():\n_TS_pass\n", "my cool-thing", "Node");
	ASSERT_TRUE(script.is_valid());
	EXPECT_EQ(str(script->get_source_code()), "extends Node\nclass_name MyCoolThing\nvar n = \"my_cool_thing\"\nfunc f():\n\tpass\n");
	const Ref<Script> digits = language->make_template("_CLASS_ _CLASS_SNAKE_CASE_", "3d mover", "Node");
	EXPECT_EQ(str(digits->get_source_code()), "_3dMover _3d_mover");
	EXPECT_TRUE(language->get_built_in_templates("Node").is_empty());
}

TEST_F(VXScriptLanguageServices, FixedAnswersAndPublicLists) {
	EXPECT_EQ(language->get_comment_delimiters(), Vector<String>({ "#" }));
	EXPECT_EQ(language->get_doc_comment_delimiters(), Vector<String>({ "##" }));
	EXPECT_EQ(language->get_string_delimiters(), Vector<String>({ "\" \"", "' '", "\"\"\" \"\"\"", "''' '''" }));
	EXPECT_TRUE(language->is_using_templates());
	EXPECT_TRUE(language->supports_documentation());

	List<ScriptLanguage::PublicConstant> constants;
	language->get_public_constants(&constants);
	language->get_public_constants(&constants);
	ASSERT_EQ(constants.size(), 8);
	std::string names;
	for (const List<ScriptLanguage::PublicConstant>::Element *e = constants.front(); e; e = e->next()) {
		names += str(e->get().name) + " ";
	}
	EXPECT_EQ(names, "PI TAU INF NAN PI TAU INF NAN ");
	const double nan = constants.back()->get().value;
	uint64_t bits = 0;
	memcpy(&bits, &nan, sizeof(bits));
	EXPECT_EQ(bits, 0x7ff8000000000000ull);

	List<MethodInfo> functions;
	language->get_public_functions(&functions);
	ASSERT_GE(functions.size(), 2);
	const MethodInfo &preload = functions.back()->prev()->get();
	const MethodInfo &assert_info = functions.back()->get();
	EXPECT_EQ(str(preload.name), "preload");
	EXPECT_EQ(preload.return_info.hint, PROPERTY_HINT_RESOURCE_TYPE);
	EXPECT_EQ(str(preload.return_info.hint_string), "Resource");
	EXPECT_EQ(str(String(preload.return_info.class_name)), "Resource");
	EXPECT_EQ(str(assert_info.name), "assert");
	ASSERT_EQ(assert_info.arguments.size(), 2);
	EXPECT_EQ(assert_info.default_args.size(), 1);
	List<StringName> utilities;
	VXScriptUtilityFunctions::get_function_list(&utilities);
	EXPECT_EQ(functions.size(), utilities.size() + 2);

	List<MethodInfo> annotations;
	language->get_public_annotations(&annotations);
	ASSERT_EQ(annotations.size(), 36);
	EXPECT_EQ(str(annotations.front()->get().name), "@tool");
	EXPECT_EQ(str(annotations.back()->get().name), "@rpc");

	List<CompletionCandidate> options;
	bool force = false;
	String hint = "kept";
	EXPECT_EQ(language->complete_code("var a = ", "res://c.vx", nullptr, &options, force, hint), OK);
	EXPECT_TRUE(options.is_empty());
	EXPECT_EQ(str(hint), "kept");
}

TEST_F(VXScriptLanguageServices, ValidateReportsWithoutLoading) {
	List<String> functions;
	List<ScriptLanguage::ScriptError> errors;
	List<ScriptLanguage::Warning> warnings;
	HashSet<int> safe;
	EXPECT_TRUE(language->validate(from_utf8("extends Node\n\nfunc a():\n\tpass\n\nclass Inner:\n\tfunc b():\n\t\tpass\n"), "res://v.vx", &functions, &errors, &warnings, &safe));
	std::string listed;
	for (const List<String>::Element *e = functions.front(); e; e = e->next()) {
		listed += str(e->get()) + " ";
	}
	EXPECT_EQ(listed, "a:3 Inner.b:7 ");
	EXPECT_TRUE(errors.is_empty());
	for (int line = 1; line <= 8; line++) {
		EXPECT_TRUE(safe.has(line)) << line;
	}

	functions.clear();
	safe.clear();
	EXPECT_FALSE(language->validate(from_utf8("extends Node\nfunc f(:\n"), "res://bad.vx", &functions, &errors, &warnings, &safe));
	ASSERT_FALSE(errors.is_empty());
	EXPECT_EQ(str(errors.front()->get().path), "res://bad.vx");
	EXPECT_EQ(errors.front()->get().line, 2);
	EXPECT_TRUE(functions.is_empty());
	EXPECT_TRUE(safe.is_empty());
	// Null outputs are skipped.
	EXPECT_FALSE(language->validate(from_utf8("func f(:\n"), "res://bad.vx"));
}

// --- Debugger queries over hand-built stack levels --------------------------------------

namespace {

// One tracked call: a function record, a frame of slots and a line.
struct FakeCall {
	VXScriptFunction function;
	Variant slots[8];
	int ip = 0;
	int line = 0;
	VXScriptLanguage::CallLevel level;

	FakeCall(const char *p_name, const char *p_source, int p_line) {
		function.name = p_name;
		function.source = p_source;
		line = p_line;
	}
	void enter(VXScriptLanguage *p_language, VXScriptInstance *p_instance = nullptr) {
		p_language->enter_function(&level, p_instance, &function, slots, &ip, &line);
	}
};

std::string joined(const List<String> &p_names, const List<Variant> &p_values) {
	std::string out;
	const List<Variant>::Element *value = p_values.front();
	for (const List<String>::Element *name = p_names.front(); name; name = name->next(), value = value ? value->next() : nullptr) {
		out += str(name->get()) + "=" + (value ? str(value->get().stringify()) : "?") + " ";
	}
	return out;
}

} // namespace

TEST_F(VXScriptLanguageServices, StackLevelsNewestFirst) {
	{
		ErrorCapture capture;
		EXPECT_EQ(language->debug_get_stack_level_count(), 0);
		EXPECT_EQ(language->debug_get_stack_level_line(0), -1);
		EXPECT_EQ(str(language->debug_get_stack_level_function(0)), "");
		EXPECT_EQ(str(language->debug_get_stack_level_source(0)), "");
		EXPECT_EQ(language->debug_get_stack_level_instance(0), nullptr);
		List<String> names;
		List<Variant> values;
		language->debug_get_stack_level_locals(0, &names, &values);
		EXPECT_TRUE(names.is_empty());
		EXPECT_EQ(capture.count_reports(), 5u);
		EXPECT_TRUE(capture.contains("vxscript_editor"));
		EXPECT_TRUE(capture.contains("p_level"));
	}

	FakeCall outer("outer", "res://a.vx", 3), middle("middle", "res://b.vx", 10), inner("inner", "res://c.vx", 20);
	outer.enter(language);
	middle.enter(language);
	inner.enter(language);
	EXPECT_EQ(language->debug_get_stack_level_count(), 3);
	EXPECT_EQ(str(language->debug_get_stack_level_function(0)), "inner");
	EXPECT_EQ(str(language->debug_get_stack_level_function(2)), "outer");
	EXPECT_EQ(str(language->debug_get_stack_level_source(1)), "res://b.vx");
	inner.line = 21; // the answer follows the frame
	EXPECT_EQ(language->debug_get_stack_level_line(0), 21);
	{
		ErrorCapture capture;
		EXPECT_EQ(language->debug_get_stack_level_line(3), -1);
		EXPECT_EQ(language->debug_get_stack_level_line(-1), -1);
		EXPECT_EQ(capture.count_reports(), 2u);
	}

	// Parse-error mode: one level, the parse error, whatever level is asked.
	VXScriptLanguage::_debug_parse_err_line = 7;
	VXScriptLanguage::_debug_parse_err_file = "res://broken.vx";
	EXPECT_EQ(language->debug_get_stack_level_count(), 1);
	EXPECT_EQ(language->debug_get_stack_level_line(7), 7);
	EXPECT_EQ(str(language->debug_get_stack_level_source(7)), "res://broken.vx");
	EXPECT_EQ(str(language->debug_get_stack_level_function(0)), "");
	EXPECT_EQ(language->debug_get_stack_level_instance(0), nullptr);
	// Without an active debugger a break changes nothing.
	EXPECT_FALSE(language->debug_break("Breakpoint", true));
	EXPECT_FALSE(language->debug_break_parse("res://other.vx", 2, "bad"));
	EXPECT_EQ(language->debug_get_stack_level_count(), 1);
	VXScriptLanguage::_debug_parse_err_line = -1;
	VXScriptLanguage::_debug_parse_err_file = String();

	language->exit_function();
	language->exit_function();
	language->exit_function();
	EXPECT_EQ(language->debug_get_stack_level_count(), 0);
}

TEST_F(VXScriptLanguageServices, LocalsMembersAndExpressions) {
	Ref<VXScript> script;
	script.instantiate();
	VXScript::MemberRecord hp;
	hp.slot = 1;
	VXScript::MemberRecord name;
	name.slot = 0;
	script->member_indices.insert("hp", hp);
	script->member_indices.insert("name", name);
	Object owner;
	VXScriptInstance *instance = memnew(VXScriptInstance);
	instance->script = script;
	instance->owner = &owner;
	instance->members.push_back("Ann");
	instance->members.push_back(30);

	FakeCall call("f", "res://f.vx", 5);
	VXScriptFunction::LocalDebugEntry x;
	x.line = 2;
	x.pos = 3;
	x.added = true;
	x.identifier = "x";
	call.function.stack_debug.push_back(x);
	VXScriptFunction::LocalDebugEntry later = x;
	later.line = 9;
	later.pos = 4;
	later.identifier = "later";
	call.function.stack_debug.push_back(later);
	call.slots[3] = 5;
	call.enter(language, instance);

	List<String> names;
	List<Variant> values;
	names.push_back("kept");
	values.push_back(true);
	language->debug_get_stack_level_locals(0, &names, &values);
	EXPECT_EQ(joined(names, values), "kept=true x=5 ");
	names.clear();
	values.clear();
	language->debug_get_stack_level_members(0, &names, &values);
	EXPECT_EQ(joined(names, values), "hp=30 name=Ann ");

	EXPECT_EQ(str(language->debug_parse_stack_level_expression(0, "x * 2 + 1")), "11");
	EXPECT_EQ(str(language->debug_parse_stack_level_expression(0, "x *")), "");
	EXPECT_EQ(language->debug_get_stack_level_instance(0), instance);

	// An instance that lost its script: reported, nothing listed.
	instance->script = Ref<VXScript>();
	names.clear();
	values.clear();
	{
		ErrorCapture capture;
		language->debug_get_stack_level_members(0, &names, &values);
		EXPECT_TRUE(capture.contains("scr.is_null()"));
	}
	EXPECT_TRUE(names.is_empty());

	language->exit_function();
	// A call without an instance: no members, no report, no expression base.
	FakeCall bare("g", "res://g.vx", 5);
	bare.enter(language);
	{
		ErrorCapture capture;
		language->debug_get_stack_level_members(0, &names, &values);
		EXPECT_EQ(capture.count_reports(), 0u);
	}
	EXPECT_TRUE(names.is_empty());
	EXPECT_EQ(str(language->debug_parse_stack_level_expression(0, "1 + 1")), "");
	language->exit_function();
	instance->owner = nullptr;
	memdelete(instance);
}

TEST_F(VXScriptLanguageServices, GlobalsLeaveOutWhatIsKnownElsewhere) {
	Ref<VXScriptNativeClass> handle = memnew(VXScriptNativeClass("Node"));
	language->_add_global("PI", 3.14);
	language->_add_global("Node", Variant(handle.ptr()));
	language->_add_global("HandleAlias", Variant(handle.ptr()));
	language->_add_global("player_count", 4);
	language->_add_global("Level", "one");
	List<String> names;
	List<Variant> values;
	language->debug_get_globals(&names, &values);
	EXPECT_EQ(joined(names, values), "player_count=4 Level=one ");
}

// --- Profiler ------------------------------------------------------------------------

namespace {

// A function record on the language's live list for the test's duration.
struct ProfiledFunction {
	VXScriptFunction function;
	VXScriptLanguage *language = nullptr;

	ProfiledFunction(VXScriptLanguage *p_language, const char *p_signature) :
			language(p_language) {
		function.signature = p_signature;
		MutexLock lock(language->language_lock);
		language->live_functions.add(&function.function_list);
	}
	~ProfiledFunction() {
		MutexLock lock(language->language_lock);
		language->live_functions.remove(&function.function_list);
	}
	// What the machine records for one call with one native call inside.
	void run(uint64_t p_time, const char *p_native = nullptr) {
		VXScriptFunction::Profile &profile = function.profile;
		profile.call_count++;
		profile.frame_call_count++;
		profile.total_time += p_time;
		profile.frame_total_time += p_time;
		profile.self_time += p_time;
		profile.frame_self_time += p_time;
		if (p_native) {
			VXScriptFunction::Profile::NativeProfile &native = profile.native_calls[p_native];
			native.signature = p_native;
			native.call_count++;
			native.total_time += 1;
		}
	}
};

std::string rows(const ScriptLanguage::ProfilingInfo *p_rows, int p_count) {
	std::string out;
	for (int i = 0; i < p_count; i++) {
		out += str(p_rows[i].signature) + " " + std::to_string(p_rows[i].call_count) + "/" + std::to_string(p_rows[i].total_time) + "/" + std::to_string(p_rows[i].self_time) + "\n";
	}
	return out;
}

} // namespace

TEST_F(VXScriptLanguageServices, ProfilerRollsFramesOver) {
	// The live list puts the newest record first: a, then b.
	ProfiledFunction b(language, "res://b.vx::1::b"), a(language, "res://a.vx::1::a");
	a.run(5);
	language->frame(); // off: nothing moves
	EXPECT_EQ(a.function.profile.frame_call_count.load(), 1u);

	language->profiling_start();
	EXPECT_EQ(a.function.profile.call_count.load(), 0u);
	a.run(5);
	a.run(7);
	language->frame();
	ScriptLanguage::ProfilingInfo info[8];
	int count = language->profiling_get_frame_data(info, 8);
	EXPECT_EQ(rows(info, count), "res://a.vx::1::a 2/12/12\n") << "b did not run";

	b.run(3);
	language->frame();
	count = language->profiling_get_frame_data(info, 8);
	EXPECT_EQ(rows(info, count), "res://b.vx::1::b 1/3/3\n");
	count = language->profiling_get_accumulated_data(info, 8);
	EXPECT_EQ(rows(info, count), "res://a.vx::1::a 2/12/12\nres://b.vx::1::b 1/3/3\n");

	language->profiling_stop();
	a.run(1);
	language->frame();
	EXPECT_EQ(a.function.profile.last_frame_call_count, 0u) << "stopped: no roll-over";
	EXPECT_EQ(language->profiling_get_accumulated_data(info, 0), 0);
}

TEST_F(VXScriptLanguageServices, ProfilerMergesNativeCallees) {
	ProfiledFunction b(language, "b"), a(language, "a");
	language->profiling_start();
	a.run(10, "res://a.vx::0::Node.get_name");
	b.run(10, "res://b.vx::0::Node.get_name");
	b.run(10, "res://b.vx::0::Node.get_child");
	ScriptLanguage::ProfilingInfo info[8];
	int count = language->profiling_get_accumulated_data(info, 8);
	EXPECT_EQ(rows(info, count),
			"a 1/10/10\nres://a.vx::0::Node.get_name 2/2/2\n"
			"b 2/20/20\nres://b.vx::0::Node.get_child 1/1/1\n");

	// Native rows count against the capacity.
	count = language->profiling_get_accumulated_data(info, 1);
	EXPECT_EQ(rows(info, count), "a 1/10/10\n");

	language->frame();
	count = language->profiling_get_frame_data(info, 8);
	EXPECT_EQ(rows(info, count),
			"a 1/10/10\nres://a.vx::0::Node.get_name 2/2/2\n"
			"b 2/20/20\nres://b.vx::0::Node.get_child 1/1/1\n");
}

// --- Bulk reload -------------------------------------------------------------------

namespace {

Ref<VXScript> script_at(const char *p_path, const Ref<VXScript> &p_base = Ref<VXScript>()) {
	Ref<VXScript> script;
	script.instantiate();
	script->set_path(p_path);
	script->base_script = p_base;
	return script;
}

// A script that instances without compiling: one stored member, "hp".
Ref<VXScript> instanceable_at(const char *p_path) {
	Ref<VXScript> script = script_at(p_path);
	VXScript::MemberRecord hp;
	hp.slot = 0;
	hp.property = PropertyInfo(Variant::INT, "hp");
	script->member_indices.insert("hp", hp);
	script->own_members.insert("hp");
	script->valid = true;
	return script;
}

// The verbose "VXScript: ..." lines printed while p_reload runs.
template <typename F>
std::string reload_lines(F p_reload) {
	TestOS::get()->take_out();
	OS::get_singleton()->set_verbose_stdout(true);
	{
		ErrorCapture quiet; // missing files and failed compilations
		p_reload();
	}
	OS::get_singleton()->set_verbose_stdout(false);
	std::string out;
	for (const std::string &line : TestOS::get()->take_out()) {
		if (line.rfind("VXScript: ", 0) == 0) {
			out += line.substr(10) + "\n";
		}
	}
	return out;
}

} // namespace

TEST_F(VXScriptLanguageServices, ReloadTakesHeirsAfterTheirBases) {
	const Ref<VXScript> c_holder = script_at("res://c.vx");
	const Ref<VXScript> a = script_at("res://a.vx");
	const Ref<VXScript> b = script_at("res://b.vx", a);
	c_holder->base_script = b;
	const Ref<VXScript> other = script_at("res://other.vx");
	const Ref<VXScript> inner = script_at("res://a.vx::Inner");
	inner->outer_script = a.ptr();
	const Ref<VXScript> embedded = script_at("res://level.tscn::VXScript_1");

	EXPECT_EQ(reload_lines([&] { language->reload_scripts(Array(), false); }), "");
	Array only_a;
	only_a.push_back(Variant(a.ptr()));
	EXPECT_EQ(reload_lines([&] { language->reload_scripts(only_a, false); }), "Reloading: res://a.vx\nReloading: res://b.vx\nReloading: res://c.vx\n");
	// A reload rebuilds the chain from the (here empty) sources: link again.
	b->base_script = a;
	c_holder->base_script = b;
	Array only_b;
	only_b.push_back(Variant(b.ptr()));
	EXPECT_EQ(reload_lines([&] { language->reload_scripts(only_b, true); }), "Reloading: res://b.vx\nReloading: res://c.vx\n");

	// Scripts inside scenes and inner classes are left to their owners.
	const std::string all = reload_lines([&] { language->reload_all_scripts(); });
	EXPECT_EQ(all.find("level.tscn"), std::string::npos) << all;
	EXPECT_EQ(all.find("Inner"), std::string::npos) << all;
	EXPECT_NE(all.find("Found: res://other.vx"), std::string::npos) << all;
	EXPECT_NE(all.find("Reloading: res://other.vx"), std::string::npos) << all;
}

// A hard reload whose script cannot come back keeps each object's stored
// properties on the script, whatever made it fail.
TEST_F(VXScriptLanguageServices, HardReloadKeepsStatesOfObjectsLeftWithoutTheScript) {
	const struct {
		const char *path;
		const char *report;
	} cases[] = {
		{ "res://level.tscn::VXScript_1", "scene.is_null()" }, // the scene is gone
		{ "res://missing.vx", "" }, // the file no longer compiles
	};
	for (const auto &c : cases) {
		const Ref<VXScript> script = instanceable_at(c.path);
		Object holder;
		holder.set_script(Variant(script.ptr()));
		ASSERT_NE(holder.get_script_instance(), nullptr) << c.path;
		holder.get_script_instance()->set("hp", 5);

		Array named;
		named.push_back(Variant(script.ptr()));
		{
			ErrorCapture capture;
			language->reload_scripts(named, false);
			EXPECT_TRUE(capture.contains(c.report)) << c.path;
		}
		EXPECT_EQ(holder.get_script_instance(), nullptr) << c.path;
		ASSERT_TRUE(script->saved_reload_state.has(holder.get_instance_id())) << c.path;
		const List<ScriptInstance::PropertyValue> &saved = script->saved_reload_state[holder.get_instance_id()];
		ASSERT_EQ(saved.size(), 1) << c.path;
		EXPECT_EQ(str(saved.front()->get().name), "hp");
		EXPECT_EQ(int(saved.front()->get().value), 5);
	}
}

// --- Running scripts -----------------------------------------------------------------

namespace {

// Called by scripts; records what the debugger queries answer from inside
// the running call.
class StackProbe : public Object {
	VXCLASS(StackProbe, Object);

protected:
	static void _bind_methods() { ClassDB::bind_method(D_METHOD("look"), &StackProbe::look); }

public:
	std::string seen;

	void look() {
		VXScriptLanguage *language = VXScriptLanguage::get_singleton();
		const int count = language->debug_get_stack_level_count();
		seen += "levels " + std::to_string(count) + "\n";
		for (int level = 0; level < count; level++) {
			List<String> names;
			List<Variant> values;
			language->debug_get_stack_level_locals(level, &names, &values);
			seen += str(language->debug_get_stack_level_function(level)) + ":" + std::to_string(language->debug_get_stack_level_line(level)) + " locals " + joined(names, values) + "\n";
		}
		List<String> names;
		List<Variant> values;
		language->debug_get_stack_level_members(0, &names, &values);
		seen += "members " + joined(names, values) + "\n";
		seen += "b + q = " + str(language->debug_parse_stack_level_expression(0, "b + q")) + "\n";
	}
};

} // namespace

// The module as start-up makes it, with local variables tracked.
class VXScriptRunningTest : public ::testing::Test {
protected:
	ResTestDir dir;

	static inline ProjectSettings *settings = nullptr;

	static void SetUpTestSuite() {
		register_vxscript_runtime_classes();
		ClassDB::register_class<StackProbe>();
		settings = memnew(ProjectSettings);
		settings->set_setting("debug/settings/vxscript/always_track_local_variables", true);
		start_vxscript_module();
	}
	static void TearDownTestSuite() {
		stop_vxscript_module();
		memdelete(settings);
		settings = nullptr;
	}

	Ref<VXScript> load(const std::string &p_name, const std::string &p_source) { return load_vxscript(dir, p_name, p_source); }
	static Variant call(Object *p_object, const StringName &p_method, std::initializer_list<Variant> p_args = {}) { return call_checked(p_object, p_method, p_args); }
};

TEST_F(VXScriptRunningTest, DebuggerSeesTheRunningCalls) {
	Ref<VXScript> script = load("probed.vx",
			"extends Object\n"
			"var hp := 30\n"
			"var probe\n"
			"func outer(p):\n"
			"\tvar a = 1\n"
			"\tinner(a + p)\n"
			"func inner(q):\n"
			"\tvar b = q * 2\n"
			"\tprobe.look()\n");
	ASSERT_TRUE(script.is_valid() && script->is_valid());
	StackProbe *probe = memnew(StackProbe);
	Object *object = memnew(Object);
	object->set_script(Variant(script.ptr()));
	object->set("probe", probe);
	call(object, "outer", { 4 });
	EXPECT_EQ(probe->seen,
			"levels 2\n"
			"inner:9 locals q=5 b=10 \n"
			"outer:6 locals p=4 a=1 \n"
			"members hp=30 probe=" + str(Variant(probe).stringify()) + " \n"
			"b + q = 15\n");
	EXPECT_EQ(VXScriptLanguage::get_singleton()->debug_get_stack_level_count(), 0);
	memdelete(object);
	memdelete(probe);
}

TEST_F(VXScriptRunningTest, ProfilerCountsScriptCalls) {
	Ref<VXScript> script = load("profiled.vx",
			"extends Object\n"
			"func work(n):\n"
			"\treturn n + 1\n"
			"func idle():\n"
			"\tpass\n");
	ASSERT_TRUE(script.is_valid() && script->is_valid());
	Object *object = memnew(Object);
	object->set_script(Variant(script.ptr()));
	VXScriptLanguage *language = VXScriptLanguage::get_singleton();
	language->profiling_start();
	call(object, "work", { 1 });
	call(object, "work", { 2 });
	language->frame();
	ScriptLanguage::ProfilingInfo info[16];
	// Only work ran in the frame, twice.
	ASSERT_EQ(language->profiling_get_frame_data(info, 16), 1);
	EXPECT_EQ(info[0].call_count, 2u);
	EXPECT_GE(language->profiling_get_accumulated_data(info, 16), 2);
	language->profiling_stop();
	memdelete(object);
}

TEST_F(VXScriptRunningTest, HardReloadCarriesPropertiesAcrossAFailedCompile) {
	Ref<VXScript> script = load("reloaded.vx", "extends Object\n@export var hp := 1\n@export var name := \"a\"\n");
	ASSERT_TRUE(script.is_valid() && script->is_valid());
	Object *object = memnew(Object);
	object->set_script(Variant(script.ptr()));
	object->set("hp", 42);
	object->set("name", "kept");
	VXScriptLanguage *language = VXScriptLanguage::get_singleton();
	Array named;
	named.push_back(Variant(script.ptr()));

	dir.write_res("reloaded.vx", "extends Object\n@export var hp := 1\n@export var name := \"a\"\nvar extra := 3\n");
	language->reload_scripts(named, false);
	ASSERT_NE(object->get_script_instance(), nullptr);
	EXPECT_EQ(object->get("hp"), Variant(42));
	EXPECT_EQ(object->get("name"), Variant("kept"));
	EXPECT_EQ(object->get("extra"), Variant(3));

	dir.write_res("reloaded.vx", "extends Object\nvar hp := \n");
	{
		ErrorCapture quiet;
		language->reload_scripts(named, false);
	}
	EXPECT_EQ(object->get_script_instance(), nullptr);
	EXPECT_TRUE(script->saved_reload_state.has(object->get_instance_id()));

	dir.write_res("reloaded.vx", "extends Object\n@export var hp := 1\n@export var name := \"a\"\n");
	language->reload_scripts(named, false);
	ASSERT_NE(object->get_script_instance(), nullptr);
	EXPECT_EQ(object->get("hp"), Variant(42));
	EXPECT_EQ(object->get("name"), Variant("kept"));
	EXPECT_FALSE(script->saved_reload_state.has(object->get_instance_id()));
	memdelete(object);
}

TEST_F(VXScriptRunningTest, ExportedMembersDescribeThemselves) {
	Ref<VXScript> script = load("exported.vx",
			"extends Node\n"
			"@export_group(\"Stats\", \"stat_\")\n"
			"@export_range(0, 100) var stat_hp: int = 5\n"
			"@export var items: Array[Resource]\n"
			"@export_enum(\"Red\", \"Blue:4\") var color: int\n"
			"var hidden := 1\n");
	ASSERT_TRUE(script.is_valid() && script->is_valid());
	List<PropertyInfo> properties;
	script->get_script_property_list(&properties);
	std::string listed;
	for (const List<PropertyInfo>::Element *e = properties.front(); e; e = e->next()) {
		listed += str(e->get().name) + " " + describe(e->get()) + "\n";
	}
	EXPECT_NE(listed.find("stat_hp 2 1 \"0.0,100.0\""), std::string::npos) << listed;
	EXPECT_NE(listed.find("items 28 23 \"24/17:Resource\""), std::string::npos) << listed;
	EXPECT_NE(listed.find("color 2 2 \"Red,Blue:4\""), std::string::npos) << listed;
	EXPECT_NE(listed.find("Stats 0 0 \"stat_\" " + std::to_string(PROPERTY_USAGE_GROUP)), std::string::npos) << listed;
}

// The console debugger ("-d") stops at a breakpoint statement, shows the
// script's frames, locals and expressions, and continues on "c".
TEST_F(VXScriptRunningTest, ConsoleDebuggerBreaksInScriptsAndContinues) {
	Ref<VXScript> script = load("stops.vx",
			"extends Object\n"
			"func f(n):\n"
			"\tvar twice = n * 2\n"
			"\tbreakpoint\n"
			"\treturn twice + 1\n"
			"func g():\n"
			"\treturn f(20)\n");
	ASSERT_TRUE(script.is_valid() && script->is_valid());
	Object *object = memnew(Object);
	object->set_script(Variant(script.ptr()));

	EngineDebugger::initialize("local://", false, false, Vector<String>());
	TestOS::get()->take_out();
	TestOS::get()->stdin_lines = { "bt\n", "lv\n", "p twice - n\n", "c\n" };
	EXPECT_EQ(call(object, "g"), Variant(41));
	EXPECT_TRUE(TestOS::get()->stdin_lines.empty());
	const std::vector<std::string> out = TestOS::get()->take_out();
	TestOS::get()->stdin_lines.clear();
	EngineDebugger::shutdown();

	std::string shown;
	for (const std::string &line : out) {
		shown += line + "\n";
	}
	for (const char *expected : {
				 "Debugger Break, Reason: 'Breakpoint Statement'",
				 "*Frame 0 - res://stops.vx:4 in function 'f'",
				 " Frame 1 - res://stops.vx:7 in function 'g'",
				 "n: 20",
				 "twice: 40",
				 "debug> 20",
		 }) {
		EXPECT_NE(shown.find(expected), std::string::npos) << expected << "\n"
														   << shown;
	}
	memdelete(object);
}

TEST_F(VXScriptRunningTest, ValidateNamesTheBrokenScriptItDependsOn) {
	dir.write_res("broken_base.vx", "extends Object\nfunc f(:\n");
	List<ScriptLanguage::ScriptError> errors;
	EXPECT_FALSE(VXScriptLanguage::get_singleton()->validate(from_utf8("extends \"res://broken_base.vx\"\n"), "res://child.vx", nullptr, &errors));
	std::string paths;
	for (const List<ScriptLanguage::ScriptError>::Element *e = errors.front(); e; e = e->next()) {
		paths += str(e->get().path) + ":" + std::to_string(e->get().line) + " ";
	}
	EXPECT_NE(paths.find("res://child.vx:1"), std::string::npos) << paths;
	EXPECT_NE(paths.find("res://broken_base.vx:2"), std::string::npos) << paths;
}
