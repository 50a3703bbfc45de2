#include "modules/vxscript/vxscript_analyzer.h"

#include "core/config/project_settings.h"
#include "core/core_constants.h"
#include "core/io/json.h"
#include "core/io/resource_loader.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "scene/main/node.h"
#include "tests/core/object/script_test_fakes.h"
#include "tests/modules/vxscript/vxscript_test_support.h"
#include "tests/support/res_test_dir.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <string>

typedef VXScriptParser::DataType DataType;

namespace {

DataType builtin(Variant::Type p_type, DataType::TypeSource p_source = DataType::ANNOTATED_EXPLICIT) {
	DataType type;
	type.kind = DataType::BUILTIN;
	type.builtin_type = p_type;
	type.type_source = p_source;
	return type;
}

DataType native(const char *p_class) {
	DataType type;
	type.kind = DataType::NATIVE;
	type.builtin_type = Variant::OBJECT;
	type.native_type = p_class;
	type.type_source = DataType::ANNOTATED_EXPLICIT;
	return type;
}

DataType typed_array(Variant::Type p_element, DataType::TypeSource p_element_source = DataType::ANNOTATED_EXPLICIT) {
	DataType type = builtin(Variant::ARRAY);
	type.set_container_element_type(0, builtin(p_element, p_element_source));
	return type;
}

// A base's name: the class's name for a script class, else the type's text.
String type_from_base(const DataType &p_base) {
	if (p_base.kind == DataType::CLASS && p_base.class_type != nullptr && p_base.class_type->identifier != nullptr) {
		return p_base.class_type->identifier->name;
	}
	return VXScriptAnalyzer::type_from_metatype(p_base).to_string();
}

// Node is the native base the shorthand and class checks need.
class VXScriptAnalyzerTypes : public ::testing::Test {
protected:
	static void SetUpTestSuite() { ClassDB::register_class<Node>(); }
};

} // namespace

// Parses a script, then reduces the initializers of its class constants in
// order. Warnings are enabled and flushed after the reduction.
class VXScriptAnalyzerTest : public ::testing::Test {
protected:
	ProjectSettings *settings = nullptr;
	VXScriptParser parser;
	VXScriptAnalyzer *analyzer = nullptr;

	static void SetUpTestSuite() { VXScriptAnalyzerGlobals::set_up(); }
	static void TearDownTestSuite() { VXScriptAnalyzerGlobals::tear_down(); }

	void SetUp() override {
		settings = memnew(ProjectSettings);
		settings->set_setting("debug/vxscript/warnings/enable", true);
		settings->set_setting(VXScriptWarning::get_setting_path(VXScriptWarning::UNSAFE_CAST), int(VXScriptWarning::WARN));
		settings->set_setting(VXScriptWarning::get_setting_path(VXScriptWarning::UNSAFE_PROPERTY_ACCESS), int(VXScriptWarning::WARN));
		VXScriptParser::update_project_settings();
		analyzer = memnew(VXScriptAnalyzer(&parser));
	}
	void TearDown() override {
		memdelete(analyzer);
		memdelete(settings);
	}

	// The script's constants in declaration order, each reduced.
	Vector<VXScriptParser::ExpressionNode *> reduce_constants(const char *p_source, const char *p_base = "Node", bool p_static = false) {
		EXPECT_EQ(parser.parse(from_utf8(p_source), "res://a.vx", false), OK) << p_source;
		Vector<VXScriptParser::ExpressionNode *> reduced;
		VXScriptParser::ClassNode *head = parser.get_tree();
		if (head == nullptr) {
			return reduced;
		}
		head->base_type = native(p_base);
		analyzer->set_current_class(head);
		analyzer->set_static_context(p_static);
		for (int i = 0; i < head->members.size(); i++) {
			const VXScriptParser::ClassNode::Member &member = head->members[i];
			if (member.type != VXScriptParser::ClassNode::Member::CONSTANT) {
				continue;
			}
			VXScriptParser::ExpressionNode *initializer = static_cast<VXScriptParser::ConstantNode *>(member.node)->initializer;
			analyzer->reduce_expression(initializer);
			reduced.push_back(initializer);
		}
		analyzer->flush_warnings();
		return reduced;
	}

	// "line: message" for each error, then "line NAME" for each warning.
	std::string diagnostics() const {
		std::string out;
		for (uint32_t i = 0; i < parser.get_errors().size(); i++) {
			out += std::to_string(parser.get_errors()[i].line) + ": " + str(parser.get_errors()[i].message) + "\n";
		}
		for (uint32_t i = 0; i < parser.get_warnings().size(); i++) {
			out += std::to_string(parser.get_warnings()[i].start_line) + " " + str(parser.get_warnings()[i].get_name()) + "\n";
		}
		return out;
	}
};

// Source expression → its type, type source, whether it folded, the folded
// value, and the errors and warnings raised.
TEST_F(VXScriptAnalyzerTest, ExpressionTable) {
	struct Row {
		const char *expression;
		const char *type;
		const char *source;
		bool constant;
		const char *value;
		const char *diagnostics;
	};
	const Row rows[] = {
		{ "1 + 2", "int", "explicit", true, "3", "" },
		{ "5 / 2", "int", "explicit", true, "2", "1 INTEGER_DIVISION\n" },
		{ "5.0 / 2", "float", "explicit", true, "2.5", "" },
		{ "Vector2i(5, 5) / 2", "Vector2i", "explicit", true, "(2, 2)", "1 INTEGER_DIVISION\n" },
		{ "2 ** 10", "int", "explicit", true, "1024", "" },
		{ "\"a\" + \"b\"", "String", "explicit", true, "ab", "" },
		{ "-3", "int", "explicit", true, "-3", "" },
		{ "-(3)", "int", "annotated-inferred", true, "-3", "" },
		{ "not 0", "bool", "annotated-inferred", true, "true", "" },
		{ "null == null", "bool", "explicit", true, "true", "" },
		{ "1 if true else 2", "int", "annotated-inferred", true, "1", "" },
		{ "1 if false else 2.5", "Variant", "annotated-inferred", true, "2.5", "1 INCOMPATIBLE_TERNARY\n" },
		{ "1 if c else 2", "int", "annotated-inferred", false, "", "" },
		{ "1 if true else \"a\"", "Variant", "annotated-inferred", true, "1", "1 INCOMPATIBLE_TERNARY\n" },
		{ "x == null", "bool", "explicit", false, "", "" },
		{ "\"%d\" % x", "String", "explicit", false, "", "" },
		{ "x + 1", "Variant", "undetected", false, "", "" },
		{ "-x", "Variant", "undetected", false, "", "" },
		{ "[1, 2]", "Array", "explicit", false, "", "" },
		{ "{\"a\": 1, \"b\": 2}", "Dictionary", "explicit", false, "", "" },
		{ "$Child", "Node", "explicit", false, "", "" },
		{ "1 + \"a\"", "null", "explicit", true, "<null>", "1: Invalid operands to operator +, int and String.\n" },
		{ "-\"a\"", "Variant", "undetected", true, "", "1: Invalid operand of type \"String\" for unary operator \"unary-\".\n" },
		{ "{\"a\": 1, &\"a\": 2}", "Dictionary", "explicit", false, "", "1: Key \"a\" was already used in this dictionary (at line 1).\n" },
		{ "1 as int", "int", "explicit", true, "1", "" },
		{ "1 as float", "float", "explicit", true, "1.0", "" },
		{ "[1, 2] as Array[float]", "Array[float]", "explicit", false, "", "" },
		{ "x as int", "int", "explicit", false, "", "1 UNSAFE_CAST\n" },
		{ "\"s\" as Node", "Node", "explicit", false, "", "1: Invalid cast. Cannot convert from \"String\" to \"Node\".\n" },
		{ "x as Foo", "Variant", "inferred", false, "", "1: Could not find type \"Foo\" in the current scope.\n" },
		{ "x as int.Foo", "Variant", "inferred", false, "", "1: Name \"Foo\" is not a nested type of \"int\".\n" },
		{ "x as Variant.Type.A", "Variant", "inferred", false, "", "1: Variant only contains enum types, which do not have nested types.\n" },
		{ "x as Node.Nope", "Variant", "inferred", false, "", "1: Could not find type \"Nope\" in \"Node\".\n" },
		{ "x as String[int]", "Variant", "inferred", false, "", "1: Only arrays and dictionaries can specify collection element types.\n" },
		{ "1 is String", "bool", "explicit", true, "false", "1: Expression is of type \"int\" so it can't be of type \"String\".\n" },
		{ "1 is int", "bool", "explicit", true, "true", "" },
		{ "null is Node", "bool", "explicit", true, "false", "" },
		{ "x is Node", "bool", "explicit", false, "", "" },
		{ "KEY_A", "Key", "explicit", true, "65", "" },
		{ "OK", "Error", "explicit", true, "0", "" },
		{ "Key", "Key", "explicit", false, "", "1: Global enum \"Key\" cannot be used on its own.\n" },
		{ "int", "Variant", "undetected", false, "", "1: Builtin type cannot be used as a name on its own.\n1: Identifier \"int\" not declared in the current scope.\n" },
		{ "Node", "VXScriptNativeClass", "explicit", false, "", "" },
		{ "abs", "Callable", "explicit", true, "", "" },
		{ "nothing_here", "Variant", "undetected", false, "", "1: Identifier \"nothing_here\" not declared in the current scope.\n" },
		{ "preload(\"sub/../missing.tres\")", "Variant", "undetected", true, "<Object#null>", "1: Preload file \"res://missing.tres\" does not exist.\n" },
		{ "preload(x)", "Variant", "undetected", false, "", "1: Preloaded path must be a constant string.\n" },
		{ "preload(1)", "Variant", "undetected", true, "<Object#null>", "1: Preloaded path must be a constant string.\n1: Preload file \"res://1\" does not exist.\n" },
	};
	for (const Row &row : rows) {
		parser.parse(String(), "res://a.vx", false);
		memdelete(analyzer);
		analyzer = memnew(VXScriptAnalyzer(&parser));
		// x and c are untyped members: dynamic until member access types them.
		const std::string source = std::string("const A = ") + row.expression + "\nvar x\nvar c\n";
		const Vector<VXScriptParser::ExpressionNode *> reduced = reduce_constants(source.c_str());
		ASSERT_EQ(reduced.size(), 1) << row.expression;
		const VXScriptParser::ExpressionNode *expression = reduced[0];
		EXPECT_EQ(str(expression->get_datatype().to_string()), row.type) << row.expression;
		EXPECT_EQ(source_name(expression->get_datatype().type_source), row.source) << row.expression;
		EXPECT_EQ(expression->is_constant, row.constant) << row.expression;
		if (row.constant && row.value[0] != '\0') {
			EXPECT_EQ(str(expression->reduced_value.stringify()), row.value) << row.expression;
		}
		EXPECT_EQ(diagnostics(), row.diagnostics) << row.expression;
	}
}

// Nested Variant enums and built-in enums are stored on their type node like
// every other result: resolving the node again gives the type, not a cycle.
TEST_F(VXScriptAnalyzerTest, EnumTypesResolveOnceAndCarryTheirMembers) {
	const Vector<VXScriptParser::ExpressionNode *> reduced = reduce_constants("const A = x as Variant.Type\nconst B = x as Vector2.Axis\nconst C = x as Node.ProcessMode\nvar x\n");
	ASSERT_EQ(reduced.size(), 3);
	for (int i = 0; i < reduced.size(); i++) {
		VXScriptParser::TypeNode *type_node = static_cast<VXScriptParser::CastNode *>(reduced[i])->cast_type;
		const DataType again = analyzer->resolve_datatype(type_node);
		EXPECT_EQ(again.kind, DataType::ENUM) << i;
		EXPECT_TRUE(again.is_pseudo_type) << i;
		EXPECT_EQ(again.builtin_type, Variant::NIL) << i;
		EXPECT_EQ(reduced[i]->get_datatype().builtin_type, Variant::INT) << i;
	}
	EXPECT_EQ(parser.get_errors().size(), 0u) << diagnostics();
	const DataType type_enum = static_cast<VXScriptParser::CastNode *>(reduced[0])->cast_type->get_datatype();
	EXPECT_EQ(String(type_enum.native_type), "Variant.Type");
	EXPECT_TRUE(type_enum.enum_values.has("TYPE_INT"));
	const DataType axis = static_cast<VXScriptParser::CastNode *>(reduced[1])->cast_type->get_datatype();
	EXPECT_EQ(String(axis.native_type), "Vector2.Axis");
	ASSERT_TRUE(axis.enum_values.has("AXIS_Y"));
	EXPECT_EQ(axis.enum_values["AXIS_Y"], 1);
	const DataType mode = static_cast<VXScriptParser::CastNode *>(reduced[2])->cast_type->get_datatype();
	EXPECT_EQ(String(mode.native_type), "Node.ProcessMode");
	EXPECT_FALSE(mode.enum_values.is_empty());
}

TEST_F(VXScriptAnalyzerTest, RepeatedKeysNameTheFirstValuesLine) {
	reduce_constants("const D = {\n\t\"k\": 1,\n\t\"j\": 2,\n\t&\"k\": 3,\n\t\"k\": 4,\n}\n");
	EXPECT_EQ(diagnostics(),
			"4: Key \"k\" was already used in this dictionary (at line 2).\n"
			"5: Key \"k\" was already used in this dictionary (at line 2).\n");
	EXPECT_TRUE(parser.get_unsafe_lines().has(4));
	EXPECT_TRUE(parser.get_unsafe_lines().has(5));
	EXPECT_FALSE(parser.get_unsafe_lines().has(2));
}

TEST_F(VXScriptAnalyzerTest, GetNodeShorthandNeedsAnInstanceOfANode) {
	reduce_constants("const A = $Child\n", "RefCounted");
	EXPECT_EQ(diagnostics(), "1: Cannot use shorthand \"get_node()\" notation (\"$\") on a class that isn't a node.\n");

	VXScriptParser second;
	VXScriptAnalyzer in_static(&second);
	ASSERT_EQ(second.parse(from_utf8("const A = %Unique\n"), "res://b.vx", false), OK);
	second.get_tree()->base_type = native("Node");
	in_static.set_current_class(second.get_tree());
	in_static.set_static_context(true);
	VXScriptParser::ExpressionNode *initializer = static_cast<VXScriptParser::ConstantNode *>(second.get_tree()->members[0].node)->initializer;
	in_static.reduce_expression(initializer);
	ASSERT_EQ(second.get_errors().size(), 1u);
	EXPECT_EQ(str(second.get_errors()[0].message), "Cannot use shorthand \"get_node()\" notation (\"%\") in a static function.");
	EXPECT_EQ(initializer->get_datatype().kind, DataType::VARIANT);
}

TEST_F(VXScriptAnalyzerTest, ReducingTwiceChangesNothing) {
	const Vector<VXScriptParser::ExpressionNode *> reduced = reduce_constants("const A = 1 + \"a\"\n");
	analyzer->reduce_expression(reduced[0]);
	EXPECT_EQ(parser.get_errors().size(), 1u);
}

TEST_F(VXScriptAnalyzerTest, AssertChecks) {
	ASSERT_EQ(parser.parse(from_utf8("func f(m):\n\tassert(false)\n\tassert(0)\n\tassert(1)\n\tassert(true, \"text\")\n\tassert(m, 42)\n\tassert(m, m)\n"), "res://a.vx", false), OK);
	analyzer->set_current_class(parser.get_tree());
	const VXScriptParser::FunctionNode *function = static_cast<VXScriptParser::FunctionNode *>(parser.get_tree()->members[0].node);
	for (int i = 0; i < function->body->statements.size(); i++) {
		VXScriptParser::Node *statement = function->body->statements[i];
		ASSERT_EQ(statement->type, VXScriptParser::Node::ASSERT);
		analyzer->resolve_assert(static_cast<VXScriptParser::AssertNode *>(statement));
	}
	analyzer->flush_warnings();
	EXPECT_EQ(diagnostics(),
			"6: Expected string for assert error message.\n"
			"3 ASSERT_ALWAYS_FALSE\n"
			"4 ASSERT_ALWAYS_TRUE\n"
			"5 ASSERT_ALWAYS_TRUE\n");
}

TEST_F(VXScriptAnalyzerTest, ConstantsConvertToTheTargetType) {
	const Vector<VXScriptParser::ExpressionNode *> reduced = reduce_constants("const A = 3\nconst B = 2.75\nconst C = \"7\"\nconst D = [1, 2, \"x\"]\nconst E = [1, 2]\nconst F = {\"a\": 1, 2: 3}\n");
	ASSERT_EQ(reduced.size(), 6);

	analyzer->update_const_expression_builtin_type(reduced[0], builtin(Variant::FLOAT), "assign");
	EXPECT_EQ(reduced[0]->reduced_value.get_type(), Variant::FLOAT);
	EXPECT_EQ(str(reduced[0]->get_datatype().to_string()), "float");

	analyzer->update_const_expression_builtin_type(reduced[1], builtin(Variant::INT), "assign");
	EXPECT_EQ(reduced[1]->reduced_value, Variant(2));

	analyzer->update_const_expression_builtin_type(reduced[2], builtin(Variant::INT), "assign");
	EXPECT_EQ(reduced[2]->reduced_value, Variant("7"));

	analyzer->update_array_literal_element_type(static_cast<VXScriptParser::ArrayNode *>(reduced[3]), builtin(Variant::INT));
	EXPECT_FALSE(reduced[3]->get_datatype().has_container_element_types());

	analyzer->update_array_literal_element_type(static_cast<VXScriptParser::ArrayNode *>(reduced[4]), builtin(Variant::FLOAT));
	EXPECT_EQ(str(reduced[4]->get_datatype().to_string()), "Array[float]");
	EXPECT_EQ(static_cast<VXScriptParser::ArrayNode *>(reduced[4])->elements[1]->reduced_value.get_type(), Variant::FLOAT);

	analyzer->update_dictionary_literal_element_type(static_cast<VXScriptParser::DictionaryNode *>(reduced[5]), builtin(Variant::STRING), builtin(Variant::INT));
	EXPECT_FALSE(reduced[5]->get_datatype().has_container_element_types());

	analyzer->flush_warnings();
	EXPECT_EQ(diagnostics(),
			"3: Cannot assign a value of type \"String\" as \"int\".\n"
			"4: Cannot include a value of type \"String\" as \"int\".\n"
			"4: Cannot have an element of type \"String\" in an array of type \"Array[int]\".\n"
			"6: Cannot include a value of type \"int\" as \"String\".\n"
			"6: Cannot have a key of type \"int\" in a dictionary of type \"Dictionary[String, int]\".\n"
			"2 NARROWING_CONVERSION\n");
}

TEST_F(VXScriptAnalyzerTypes, CompatibilityTable) {
	DataType enum_a = VXScriptAnalyzer::make_enum_type("Mode", "Node", false);
	enum_a.is_constant = false;
	DataType enum_b = VXScriptAnalyzer::make_enum_type("Mode", "Control", false);
	DataType dict_values_only = builtin(Variant::DICTIONARY);
	dict_values_only.set_container_element_type(1, builtin(Variant::INT));
	DataType dict_string_int = builtin(Variant::DICTIONARY);
	dict_string_int.set_container_element_type(0, builtin(Variant::STRING));
	dict_string_int.set_container_element_type(1, builtin(Variant::INT));
	struct Row {
		DataType target;
		DataType source;
		bool implicit;
		bool expected;
		const char *what;
	};
	const Row rows[] = {
		{ builtin(Variant::INT), builtin(Variant::FLOAT), false, false, "int <- float" },
		{ builtin(Variant::INT), builtin(Variant::FLOAT), true, true, "int <- float, implicit" },
		{ builtin(Variant::FLOAT), builtin(Variant::INT), true, true, "float <- int, implicit" },
		{ builtin(Variant::INT), enum_a, false, true, "int <- enum value" },
		{ builtin(Variant::INT), VXScriptAnalyzer::make_enum_type("Mode", "Node", true), false, false, "int <- enum meta" },
		{ enum_a, builtin(Variant::INT), false, true, "enum <- int" },
		{ enum_a, enum_b, false, false, "enum <- other enum" },
		{ typed_array(Variant::INT), typed_array(Variant::STRING), false, false, "Array[int] <- Array[String]" },
		{ typed_array(Variant::INT), builtin(Variant::ARRAY), false, true, "Array[int] <- Array" },
		{ typed_array(Variant::INT), typed_array(Variant::STRING, DataType::INFERRED), false, true, "Array[int] <- inferred elements" },
		{ dict_string_int, dict_values_only, false, true, "Dictionary[String, int] <- values typed" },
		{ native("Node"), builtin(Variant::NIL), false, true, "Node <- null" },
		{ native("Node"), builtin(Variant::INT), false, false, "Node <- int" },
		{ native("Object"), native("Node"), false, true, "Object <- Node" },
		{ native("Node"), native("Object"), false, false, "Node <- Object" },
		{ native("Node"), VXScriptAnalyzer::make_native_meta_type("Node"), false, false, "Node <- native class handle" },
		{ builtin(Variant::INT), DataType::get_variant_type(), false, true, "int <- Variant" },
	};
	for (const Row &row : rows) {
		EXPECT_EQ(VXScriptAnalyzer::check_type_compatibility(row.target, row.source, row.implicit), row.expected) << row.what;
	}
}

TEST_F(VXScriptAnalyzerTypes, ClassesMatchAlongTheirBasesAndByQualifiedName) {
	VXScriptParser::ClassNode base;
	base.qualified_name = "res://a.vx";
	base.base_type = native("Node");
	VXScriptParser::ClassNode derived;
	derived.qualified_name = "res://a.vx::Inner";
	derived.base_type.kind = DataType::CLASS;
	derived.base_type.class_type = &base;
	VXScriptParser::ClassNode reparsed_base;
	reparsed_base.qualified_name = "res://a.vx";

	auto class_type = [](VXScriptParser::ClassNode *p_class) {
		DataType type;
		type.kind = DataType::CLASS;
		type.type_source = DataType::ANNOTATED_EXPLICIT;
		type.builtin_type = Variant::OBJECT;
		type.class_type = p_class;
		return type;
	};
	EXPECT_TRUE(VXScriptAnalyzer::check_type_compatibility(class_type(&base), class_type(&derived)));
	EXPECT_FALSE(VXScriptAnalyzer::check_type_compatibility(class_type(&derived), class_type(&base)));
	EXPECT_TRUE(VXScriptAnalyzer::check_type_compatibility(class_type(&reparsed_base), class_type(&derived)));
	EXPECT_TRUE(VXScriptAnalyzer::check_type_compatibility(native("Node"), class_type(&derived)));
	EXPECT_FALSE(VXScriptAnalyzer::check_type_compatibility(native("Node"), builtin(Variant::INT)));
}

TEST_F(VXScriptAnalyzerTypes, OperationTypes) {
	bool valid = false;
	DataType result = VXScriptAnalyzer::get_operation_type(Variant::OP_ADD, builtin(Variant::INT), builtin(Variant::FLOAT), valid, nullptr);
	EXPECT_TRUE(valid);
	EXPECT_EQ(result.builtin_type, Variant::FLOAT);
	EXPECT_EQ(result.type_source, DataType::ANNOTATED_INFERRED);

	result = VXScriptAnalyzer::get_operation_type(Variant::OP_ADD, builtin(Variant::INT), builtin(Variant::INT, DataType::INFERRED), valid, nullptr);
	EXPECT_EQ(result.type_source, DataType::INFERRED);

	result = VXScriptAnalyzer::get_operation_type(Variant::OP_ADD, builtin(Variant::INT), builtin(Variant::STRING), valid, nullptr);
	EXPECT_FALSE(valid);
	EXPECT_EQ(result.kind, DataType::VARIANT);
	VXScriptAnalyzer::get_operation_type(Variant::OP_ADD, builtin(Variant::INT), builtin(Variant::STRING, DataType::INFERRED), valid, nullptr);
	EXPECT_TRUE(valid);

	result = VXScriptAnalyzer::get_operation_type(Variant::OP_ADD, typed_array(Variant::INT), typed_array(Variant::INT), valid, nullptr);
	EXPECT_EQ(str(result.to_string()), "Array[int]");
	result = VXScriptAnalyzer::get_operation_type(Variant::OP_ADD, typed_array(Variant::INT), typed_array(Variant::STRING), valid, nullptr);
	EXPECT_TRUE(valid);
	EXPECT_EQ(str(result.to_string()), "Array");

	result = VXScriptAnalyzer::get_operation_type(Variant::OP_AND, native("Node"), builtin(Variant::STRING), valid, nullptr);
	EXPECT_TRUE(valid);
	EXPECT_EQ(result.builtin_type, Variant::BOOL);
}

TEST_F(VXScriptAnalyzerTypes, TypesFromValuesAndProperties) {
	VXScriptParser parser;
	VXScriptAnalyzer analyzer(&parser);

	Array untyped;
	untyped.push_back(1);
	DataType type = analyzer.type_from_variant(untyped, nullptr);
	EXPECT_EQ(type.kind, DataType::BUILTIN);
	EXPECT_TRUE(type.is_constant);
	EXPECT_FALSE(type.has_container_element_types());

	Array ints;
	ints.set_typed(Variant::INT, StringName(), Variant());
	type = analyzer.type_from_variant(ints, nullptr);
	ASSERT_TRUE(type.has_container_element_types());
	EXPECT_EQ(type.get_container_element_type(0).builtin_type, Variant::INT);
	EXPECT_FALSE(type.get_container_element_type(0).is_constant);
	EXPECT_FALSE(type.get_container_element_type(0).is_meta_type);

	Dictionary values_only;
	values_only.set_typed(Variant::NIL, StringName(), Variant(), Variant::OBJECT, "Node", Variant());
	type = analyzer.type_from_variant(values_only, nullptr);
	ASSERT_EQ(type.container_element_types.size(), 2);
	EXPECT_EQ(type.get_container_element_type(0).kind, DataType::VARIANT);
	EXPECT_EQ(type.get_container_element_type(0).type_source, DataType::INFERRED);
	EXPECT_EQ(str(type.get_container_element_type(1).to_string()), "Node");

	EXPECT_EQ(analyzer.type_from_variant(Variant((Object *)nullptr), nullptr).kind, DataType::UNRESOLVED);

	EXPECT_EQ(VXScriptAnalyzer::type_from_property(PropertyInfo(Variant::NIL, "a"), true).kind, DataType::VARIANT);
	EXPECT_EQ(VXScriptAnalyzer::type_from_property(PropertyInfo(Variant::NIL, "r")).kind, DataType::BUILTIN);
	EXPECT_EQ(VXScriptAnalyzer::type_from_property(PropertyInfo(Variant::NIL, "r", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_NIL_IS_VARIANT)).kind, DataType::VARIANT);
	EXPECT_EQ(str(VXScriptAnalyzer::type_from_property(PropertyInfo(Variant::OBJECT, "o")).to_string()), "Object");
	EXPECT_EQ(str(VXScriptAnalyzer::type_from_property(PropertyInfo(Variant::ARRAY, "a", PROPERTY_HINT_ARRAY_TYPE, "int")).to_string()), "Array[int]");
	EXPECT_EQ(str(VXScriptAnalyzer::type_from_property(PropertyInfo(Variant::DICTIONARY, "d", PROPERTY_HINT_DICTIONARY_TYPE, "String;Node")).to_string()), "Dictionary[String, Node]");

	const DataType enum_type = VXScriptAnalyzer::type_from_property(PropertyInfo(Variant::INT, "e", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_CLASS_IS_ENUM, "Node.ProcessMode"));
	EXPECT_EQ(enum_type.kind, DataType::ENUM);
	EXPECT_EQ(String(enum_type.native_type), "Node.ProcessMode");
	EXPECT_EQ(String(enum_type.enum_type), "ProcessMode");
	EXPECT_FALSE(enum_type.is_constant);
	EXPECT_EQ(VXScriptAnalyzer::type_from_property(PropertyInfo(Variant::INT, "e", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_CLASS_IS_ENUM, "A.B.C")).kind, DataType::BUILTIN);
}

TEST_F(VXScriptAnalyzerTypes, ErrorsMarkTheOriginsLinesUnsafe) {
	VXScriptParser parser;
	VXScriptAnalyzer analyzer(&parser);
	VXScriptParser::PassNode node;
	node.start_line = 3;
	node.end_line = 5;
	analyzer.push_error("m", &node);
	analyzer.push_error("n", nullptr);
	EXPECT_EQ(parser.get_errors().size(), 2u);
	EXPECT_EQ(parser.get_unsafe_lines().size(), 3u);
	EXPECT_TRUE(parser.get_unsafe_lines().has(3) && parser.get_unsafe_lines().has(4) && parser.get_unsafe_lines().has(5));

	VXScriptParser::LambdaNode outer;
	VXScriptParser::LambdaNode inner;
	inner.parent_lambda = &outer;
	analyzer.mark_lambda_use_self();
	EXPECT_FALSE(inner.use_self);
	analyzer.set_current_lambda(&inner);
	analyzer.mark_lambda_use_self();
	EXPECT_TRUE(inner.use_self && outer.use_self);
}

// Class-level declarations, each resolved in order: "name: type (source)"
// lines, then the errors and warnings.
TEST_F(VXScriptAnalyzerTest, DeclarationTable) {
	settings->set_setting(VXScriptWarning::get_setting_path(VXScriptWarning::UNTYPED_DECLARATION), int(VXScriptWarning::WARN));
	settings->set_setting(VXScriptWarning::get_setting_path(VXScriptWarning::INFERRED_DECLARATION), int(VXScriptWarning::WARN));
	VXScriptParser::update_project_settings();
	struct Row {
		const char *source;
		const char *expected;
	};
	const Row rows[] = {
		{ "var a\n", "a: Variant (undetected)\n1 UNTYPED_DECLARATION\n" },
		{ "var a := null\n", "a: Variant (annotated-inferred)\n1: Cannot infer the type of \"a\" variable because the value is \"null\".\n1 INFERRED_DECLARATION\n" },
		{ "const A = null\n", "A: null (annotated-inferred)\n1 INFERRED_DECLARATION\n" },
		{ "var a := x\nvar x\n", "a: Variant (annotated-inferred)\n1: Cannot infer the type of \"a\" variable because the value doesn't have a set type.\n1 INFERRED_DECLARATION\n" },
		{ "var a: int = 2.5\n", "a: int (explicit)\n1 NARROWING_CONVERSION\n" },
		{ "var a: float = 2\n", "a: float (explicit)\n" },
		{ "var a: int = \"s\"\n", "a: int (explicit)\n1: Cannot assign a value of type \"String\" as \"int\".\n1: Cannot assign a value of type String to variable \"a\" with specified type int.\n" },
		{ "var a: Array[int] = [1, 2]\n", "a: Array[int] (explicit)\n" },
		{ "var a = 1 + 2\n", "a: int (inferred)\n1 UNTYPED_DECLARATION\n" },
		{ "const A = [1, {\"k\": 2}]\n", "A: Array (annotated-inferred)\n1 INFERRED_DECLARATION\n" },
		{ "const A = [1, x]\nvar x\n", "A: Array (annotated-inferred)\n1: Assigned value for constant \"A\" isn't a constant expression.\n1 INFERRED_DECLARATION\n" },
		{ "var a: Node = $Child\n", "a: Node (explicit)\n" },
		{ "var a: Node.ProcessMode\n", "a: Node.ProcessMode (explicit)\n" },
		{ "var a: int = x\nvar x\n", "a: int (explicit)\n" },
		{ "const A = Array([1, 2])\n", "A: Array (annotated-inferred)\n1 INFERRED_DECLARATION\n" },
		{ "const A = Dictionary({1: [2]})\n", "A: Dictionary (annotated-inferred)\n1 INFERRED_DECLARATION\n" },
		{ "const A = Array([x])\nvar x\n", "A: Array (annotated-inferred)\n1: Assigned value for constant \"A\" isn't a constant expression.\n1 INFERRED_DECLARATION\n" },
		{ "const A = Array([1], 2)\n", "A: Array (annotated-inferred)\n1: No constructor of \"Array\" matches the signature \"Array(Array, int)\".\n1: Failed to construct \"Array\".\n1: Assigned value for constant \"A\" isn't a constant expression.\n1 INFERRED_DECLARATION\n" },
	};
	for (const Row &row : rows) {
		parser.parse(String(), "res://a.vx", false);
		memdelete(analyzer);
		analyzer = memnew(VXScriptAnalyzer(&parser));
		ASSERT_EQ(parser.parse(from_utf8(row.source), "res://a.vx", false), OK) << row.source;
		VXScriptParser::ClassNode *head = parser.get_tree();
		head->base_type = native("Node");
		analyzer->set_current_class(head);
		std::string out;
		for (int i = 0; i < head->members.size(); i++) {
			const VXScriptParser::ClassNode::Member &member = head->members[i];
			if (member.get_name() == "x") {
				continue;
			}
			if (member.type == VXScriptParser::ClassNode::Member::VARIABLE) {
				analyzer->resolve_variable(static_cast<VXScriptParser::VariableNode *>(member.node), false);
			} else if (member.type == VXScriptParser::ClassNode::Member::CONSTANT) {
				analyzer->resolve_constant(static_cast<VXScriptParser::ConstantNode *>(member.node), false);
			} else {
				continue;
			}
			const DataType type = member.node->get_datatype();
			out += str(member.get_name()) + ": " + str(type.to_string()) + " (" + source_name(type.type_source) + ")\n";
		}
		analyzer->flush_warnings();
		EXPECT_EQ(out + diagnostics(), row.expected) << row.source;
	}
}

// Constant initializers the reducer leaves unfolded get read-only values;
// a part that is not constant (a call of any other name) fails the whole.
TEST_F(VXScriptAnalyzerTest, ConstantContainerCallsFoldReadOnly) {
	ASSERT_EQ(parser.parse(from_utf8("const A = Array([1, [2]])\nconst D = Dictionary({\"k\": Array()})\nconst E = Array()\nconst T: Array[int] = Array([3])\nconst S = [str(1)]\n"), "res://a.vx", false), OK) << diagnostics();
	VXScriptParser::ClassNode *head = parser.get_tree();
	head->base_type = native("Node");
	analyzer->set_current_class(head);
	for (const char *name : { "A", "D", "E", "T", "S" }) {
		analyzer->resolve_constant(static_cast<VXScriptParser::ConstantNode *>(head->get_member(name).node), false);
	}
	const auto value = [&](const char *p_name) {
		const VXScriptParser::ExpressionNode *initializer = static_cast<VXScriptParser::ConstantNode *>(head->get_member(p_name).node)->initializer;
		EXPECT_TRUE(initializer->is_constant) << p_name;
		return initializer->reduced_value;
	};
	const Array a = value("A");
	EXPECT_EQ(str(Variant(a).stringify()), "[1, [2]]");
	EXPECT_TRUE(a.is_read_only());
	const Dictionary d = value("D");
	EXPECT_EQ(str(Variant(d).stringify()), "{ \"k\": [] }");
	EXPECT_TRUE(d.is_read_only());
	const Array e = value("E");
	EXPECT_TRUE(e.is_empty());
	EXPECT_TRUE(e.is_read_only());
	const Array t = value("T");
	EXPECT_EQ(str(Variant(t).stringify()), "[3]");
	EXPECT_EQ(diagnostics(), "5: Assigned value for constant \"S\" isn't a constant expression.\n");
}

// A script known only as a resource answers from its property list, its
// methods, its signals and its constants, in that order; its native class
// answers what the script lacks.
TEST_F(VXScriptAnalyzerTest, MembersOfScriptsWithoutAParse) {
	Ref<TestScript> script = memnew(TestScript);
	script->properties.push_back(PropertyInfo(Variant::INT, "hp"));
	script->methods["heal"] = 1;
	script->signals.push_back("died");
	script->constants["LIMIT"] = 2.5;
	script->constants["hp"] = 1;
	DataType base;
	base.kind = DataType::SCRIPT;
	base.type_source = DataType::ANNOTATED_EXPLICIT;
	base.builtin_type = Variant::OBJECT;
	base.native_type = "Object";
	base.script_type = script;
	ASSERT_EQ(parser.parse(from_utf8("var a = [hp, heal, died, LIMIT, get_class, nothing]\n"), "res://a.vx", false), OK) << diagnostics();
	const VXScriptParser::ArrayNode *names = static_cast<VXScriptParser::ArrayNode *>(static_cast<VXScriptParser::VariableNode *>(parser.get_tree()->get_member("a").node)->initializer);
	struct Row {
		const char *type;
		VXScriptParser::IdentifierNode::Source source;
	};
	const Row rows[] = {
		{ "int", VXScriptParser::IdentifierNode::MEMBER_VARIABLE },
		{ "Callable", VXScriptParser::IdentifierNode::MEMBER_FUNCTION },
		{ "Signal", VXScriptParser::IdentifierNode::MEMBER_SIGNAL },
		{ "float", VXScriptParser::IdentifierNode::MEMBER_CONSTANT },
		{ "Callable", VXScriptParser::IdentifierNode::INHERITED_VARIABLE },
		{ "<unset>", VXScriptParser::IdentifierNode::UNDEFINED_SOURCE },
	};
	ASSERT_EQ(names->elements.size(), int(std::size(rows)));
	for (int i = 0; i < names->elements.size(); i++) {
		VXScriptParser::IdentifierNode *name = static_cast<VXScriptParser::IdentifierNode *>(names->elements[i]);
		analyzer->reduce_identifier_from_base(name, &base);
		const DataType type = name->get_datatype();
		EXPECT_EQ(type.is_set() ? str(type.to_string()) : std::string("<unset>"), rows[i].type) << str(name->name);
		EXPECT_EQ(name->source, rows[i].source) << str(name->name);
		// A constant is typed, not folded: the script may change it.
		EXPECT_FALSE(name->is_constant) << str(name->name);
	}
	EXPECT_EQ(diagnostics(), "");
}

TEST_F(VXScriptAnalyzerTest, LocalDeclarations) {
	ASSERT_EQ(parser.parse(from_utf8("func f():\n\tif true:\n\t\tvar b := 3\n\t\tprint(b)\n\tvar b = 1\n\tvar _c = 2\n\tvar d = 4\n\tprint(d)\n"), "res://a.vx", false), OK) << diagnostics();
	analyzer->set_current_class(parser.get_tree());
	const VXScriptParser::FunctionNode *function = static_cast<VXScriptParser::FunctionNode *>(parser.get_tree()->members[0].node);
	const VXScriptParser::SuiteNode *inner = static_cast<VXScriptParser::IfNode *>(function->body->statements[0])->true_block;
	analyzer->resolve_variable(static_cast<VXScriptParser::VariableNode *>(inner->statements[0]), true);
	for (int i = 1; i <= 3; i++) {
		analyzer->resolve_variable(static_cast<VXScriptParser::VariableNode *>(function->body->statements[i]), true);
	}
	analyzer->flush_warnings();
	// b is read only in the inner block; _c is never read but exempt.
	EXPECT_EQ(diagnostics(), "3 CONFUSABLE_LOCAL_DECLARATION\n5 UNUSED_VARIABLE\n");
}

TEST_F(VXScriptAnalyzerTest, LocalsParametersAndCaptures) {
	ASSERT_EQ(parser.parse(from_utf8("func f(p: int, q):\n\tvar v: float = p\n\tconst K = 3\n\tvar w\n\tvar l = func(): return p + v\n\treturn K + p\n\treturn (K + p) + w\n"), "res://a.vx", false), OK) << diagnostics();
	analyzer->set_current_class(parser.get_tree());
	VXScriptParser::FunctionNode *function = static_cast<VXScriptParser::FunctionNode *>(parser.get_tree()->members[0].node);
	for (int i = 0; i < function->parameters.size(); i++) {
		analyzer->resolve_parameter(function->parameters[i]);
	}
	const Vector<VXScriptParser::Node *> &statements = function->body->statements;
	analyzer->resolve_variable(static_cast<VXScriptParser::VariableNode *>(statements[0]), true);
	analyzer->resolve_constant(static_cast<VXScriptParser::ConstantNode *>(statements[1]), true);
	analyzer->resolve_variable(static_cast<VXScriptParser::VariableNode *>(statements[2]), true);
	VXScriptParser::VariableNode *holder = static_cast<VXScriptParser::VariableNode *>(statements[3]);
	VXScriptParser::LambdaNode *lambda = static_cast<VXScriptParser::LambdaNode *>(holder->initializer);
	analyzer->set_current_lambda(lambda);
	VXScriptParser::ExpressionNode *lambda_value = static_cast<VXScriptParser::ReturnNode *>(lambda->function->body->statements[0])->return_value;
	analyzer->reduce_expression(lambda_value);
	analyzer->set_current_lambda(nullptr);
	VXScriptParser::ExpressionNode *sum = static_cast<VXScriptParser::ReturnNode *>(statements[4])->return_value;
	VXScriptParser::ExpressionNode *dynamic_sum = static_cast<VXScriptParser::ReturnNode *>(statements[5])->return_value;
	analyzer->reduce_expression(sum);
	analyzer->reduce_expression(dynamic_sum);
	analyzer->flush_warnings();

	EXPECT_EQ(str(statements[0]->get_datatype().to_string()), "float");
	EXPECT_EQ(str(lambda_value->get_datatype().to_string()), "float");
	ASSERT_EQ(lambda->captures.size(), 2);
	EXPECT_EQ(String(lambda->captures[0]->name), "p");
	EXPECT_EQ(String(lambda->captures[1]->name), "v");
	EXPECT_EQ(str(sum->get_datatype().to_string()), "int");
	EXPECT_EQ(sum->get_datatype().type_source, DataType::ANNOTATED_INFERRED);
	EXPECT_FALSE(sum->is_constant);
	EXPECT_EQ(dynamic_sum->get_datatype().kind, DataType::VARIANT);
	EXPECT_TRUE(parser.get_unsafe_lines().has(7));
	EXPECT_FALSE(parser.get_unsafe_lines().has(6));
	EXPECT_EQ(diagnostics(), "7 UNREACHABLE_CODE\n7 UNASSIGNED_VARIABLE\n");
}

TEST_F(VXScriptAnalyzerTest, ValuesOfTheEnumBeingDeclared) {
	ASSERT_EQ(parser.parse(from_utf8("enum E { A = 1, B = A, C = D, D }\n"), "res://a.vx", false), OK) << diagnostics();
	analyzer->set_current_class(parser.get_tree());
	VXScriptParser::EnumNode *declared = static_cast<VXScriptParser::EnumNode *>(parser.get_tree()->members[0].node);
	declared->values.write[0].resolved = true;
	declared->values.write[0].value = 1;
	analyzer->set_current_enum(declared);
	analyzer->reduce_expression(declared->values[1].custom_value);
	analyzer->reduce_expression(declared->values[2].custom_value);
	EXPECT_TRUE(declared->values[1].custom_value->is_constant);
	EXPECT_EQ(declared->values[1].custom_value->reduced_value, Variant(1));
	EXPECT_EQ(String(declared->values[1].custom_value->get_datatype().enum_type), "E");
	EXPECT_EQ(diagnostics(), "1: Cannot use another enum element before it was declared.\n");
}

// Each line is one assignment statement of f after the declarations;
// "line: type" of each assignment node, then errors and warnings.
TEST_F(VXScriptAnalyzerTest, AssignmentTable) {
	struct Row {
		const char *statement;
		const char *expected;
	};
	const Row rows[] = {
		{ "i = 2.5", "8: int\n8 NARROWING_CONVERSION\n" },
		{ "i = \"s\"", "8: String\n8: Cannot assign a value of type \"String\" as \"int\".\n8: Value of type \"String\" cannot be assigned to a variable of type \"int\".\n" },
		{ "f = 2", "8: float\n" },
		{ "K = 2", "8: Variant\n8: Cannot assign a new value to a constant.\n" },
		{ "i += \"s\"", "8: Variant\n8: Invalid operands \"int\" and \"String\" for assignment operator.\n" },
		{ "i += 1", "8: int\n" },
		{ "u += 1", "8: Variant\n8 UNASSIGNED_VARIABLE_OP_ASSIGN\n" },
		{ "n = o", "8: Variant\n" },
		{ "arr = [1, 2]", "8: Array[int]\n" },
		{ "w = 1", "8: int\n" },
		{ "await i", "8: int\n8 REDUNDANT_AWAIT\n" },
	};
	for (const Row &row : rows) {
		parser.parse(String(), "res://a.vx", false);
		memdelete(analyzer);
		analyzer = memnew(VXScriptAnalyzer(&parser));
		const std::string source = std::string("func g(i: int, f: float, n: Node, o, w):\n\tconst K = 1\n\tvar u\n\tvar arr: Array[int]\n\tprint(u, K, arr)\n\tpass\n\tpass\n\t") + row.statement + "\n";
		ASSERT_EQ(parser.parse(from_utf8(source.c_str()), "res://a.vx", false), OK) << row.statement << diagnostics();
		analyzer->set_current_class(parser.get_tree());
		VXScriptParser::FunctionNode *function = static_cast<VXScriptParser::FunctionNode *>(parser.get_tree()->members[0].node);
		for (int i = 0; i < function->parameters.size(); i++) {
			analyzer->resolve_parameter(function->parameters[i]);
		}
		const Vector<VXScriptParser::Node *> &statements = function->body->statements;
		analyzer->resolve_constant(static_cast<VXScriptParser::ConstantNode *>(statements[0]), true);
		analyzer->resolve_variable(static_cast<VXScriptParser::VariableNode *>(statements[1]), true);
		analyzer->resolve_variable(static_cast<VXScriptParser::VariableNode *>(statements[2]), true);
		VXScriptParser::ExpressionNode *assignment = static_cast<VXScriptParser::ExpressionNode *>(statements[statements.size() - 1]);
		analyzer->reduce_expression(assignment, true);
		analyzer->flush_warnings();
		const std::string out = "8: " + str(assignment->get_datatype().to_string()) + "\n";
		EXPECT_EQ(out + diagnostics(), row.expected) << row.statement;
		if (std::string(row.statement) == "n = o") {
			// An untyped value goes into a typed slot through a checked conversion.
			EXPECT_TRUE(static_cast<VXScriptParser::AssignmentNode *>(assignment)->use_conversion_assign);
			EXPECT_TRUE(parser.get_unsafe_lines().has(8));
		}
	}
}

// Function source → "name(argument types) -> return type [defaults]", then
// errors and warnings.
TEST_F(VXScriptAnalyzerTest, SignatureTable) {
	struct Row {
		const char *source;
		const char *expected;
	};
	const Row rows[] = {
		{ "func f(a: int, b = 2, _c := 3.5) -> float:\n\treturn a\n", "f(int, Nil, float) -> float [2, 3.5]\n1 UNUSED_PARAMETER\n" },
		{ "func f(a: int = 2.5):\n\tprint(a)\n", "f(int) -> Variant [2]\n1 NARROWING_CONVERSION\n" },
		{ "func _init() -> int:\n\tpass\n", "_init() -> Object []\n1: Constructor cannot have an explicit return type.\n" },
		{ "func _init() -> void:\n\tpass\n", "_init() -> Object []\n" },
		{ "static func _static_init() -> String:\n\tpass\n", "_static_init() -> null [] static\n1: Static constructor cannot have an explicit return type.\n" },
		{ "static func s(x: Node.ProcessMode) -> Array[int]:\n\treturn [x]\n", "s(int) -> Array[int] [] static\n" },
		{ "func f(...rest: int):\n\tprint(rest)\n", "f() -> Variant []\n1: The rest parameter type must be \"Array\", but \"int\" is specified.\n" },
		{ "func f(...rest: Array[int]):\n\tprint(rest)\n", "f() -> Variant []\n1: Typed arrays are currently not supported for the rest parameter.\n" },
	};
	for (const Row &row : rows) {
		parser.parse(String(), "res://a.vx", false);
		memdelete(analyzer);
		analyzer = memnew(VXScriptAnalyzer(&parser));
		ASSERT_EQ(parser.parse(from_utf8(row.source), "res://a.vx", false), OK) << row.source << diagnostics();
		VXScriptParser::ClassNode *head = parser.get_tree();
		head->base_type = native("Node");
		head->datatype = native("Object");
		analyzer->set_current_class(head);
		VXScriptParser::FunctionNode *function = static_cast<VXScriptParser::FunctionNode *>(head->members[0].node);
		analyzer->resolve_function_signature(function);
		analyzer->resolve_function_signature(function);
		analyzer->flush_warnings();
		const MethodInfo &info = function->info;
		std::string out = str(info.name) + "(";
		for (int i = 0; i < info.arguments.size(); i++) {
			out += (i ? ", " : "") + str(Variant::get_type_name(info.arguments[i].type));
		}
		out += ") -> " + str(function->get_datatype().to_string()) + " [";
		for (int i = 0; i < info.default_args.size(); i++) {
			out += (i ? ", " : "") + str(info.default_args[i].stringify());
		}
		out += "]";
		out += (info.flags & METHOD_FLAG_STATIC) ? " static\n" : "\n";
		EXPECT_EQ(out + diagnostics(), row.expected) << row.source;
	}
}

TEST_F(VXScriptAnalyzerTest, BlocksGatherTheTypesOfTheirReturns) {
	VXScriptParser::SuiteNode block;
	VXScriptParser::ReturnNode returns_int;
	returns_int.datatype = builtin(Variant::INT);
	VXScriptParser::ReturnNode returns_string;
	returns_string.datatype = builtin(Variant::STRING);
	VXScriptParser::PassNode pass;
	pass.datatype = builtin(Variant::FLOAT);

	VXScriptAnalyzer::propagate_statement_type(&block, &pass);
	EXPECT_EQ(block.datatype.kind, DataType::UNRESOLVED);
	VXScriptAnalyzer::propagate_statement_type(&block, &returns_int);
	EXPECT_EQ(str(block.datatype.to_string()), "int");
	EXPECT_EQ(block.datatype.type_source, DataType::INFERRED);

	VXScriptParser::IfNode statement;
	statement.datatype = builtin(Variant::INT);
	VXScriptAnalyzer::propagate_statement_type(&statement, &returns_string);
	EXPECT_EQ(statement.datatype.kind, DataType::VARIANT);
	EXPECT_EQ(statement.datatype.type_source, DataType::UNDETECTED);
}

TEST_F(VXScriptAnalyzerTest, NameConflictsAndShadowing) {
	ASSERT_EQ(parser.parse(from_utf8("var name\nvar Node\nvar int\nvar own\nfunc f(abs, own, process_mode, other):\n\tprint(abs, own, process_mode, other)\n"), "res://a.vx", false), OK) << diagnostics();
	VXScriptParser::ClassNode *head = parser.get_tree();
	head->base_type = native("Node");
	head->datatype = native("Node");
	head->datatype.kind = DataType::CLASS;
	head->datatype.class_type = head;
	analyzer->set_current_class(head);
	for (int i = 0; i < 3; i++) {
		const VXScriptParser::ClassNode::Member &member = head->members[i];
		EXPECT_EQ(analyzer->check_member_name_conflict(head, member.get_name(), member.node), ERR_PARSE_ERROR) << i;
	}
	EXPECT_EQ(analyzer->check_member_name_conflict(head, "own", head->members[3].node), OK);

	VXScriptParser::ClassNode base;
	base.qualified_name = "res://base.vx";
	base.base_type = native("Node");
	VXScriptParser::ClassNode::Member inherited;
	inherited.type = VXScriptParser::ClassNode::Member::VARIABLE;
	inherited.node = head->members[3].node;
	base.add_member(inherited, "own");
	VXScriptParser::ClassNode derived;
	derived.base_type.kind = DataType::CLASS;
	derived.base_type.class_type = &base;
	EXPECT_EQ(analyzer->check_member_name_conflict(&derived, "own", head->members[3].node), ERR_PARSE_ERROR);

	analyzer->resolve_function_signature(static_cast<VXScriptParser::FunctionNode *>(head->members[4].node));
	analyzer->flush_warnings();
	EXPECT_EQ(diagnostics(),
			"1: Member \"name\" redefined (original in native class 'Node')\n"
			"2: The member \"Node\" shadows a native class.\n"
			"3: The member \"int\" cannot have the same name as a builtin type.\n"
			"4: The member \"own\" already exists in parent class res://base.vx.\n"
			"5 SHADOWED_GLOBAL_IDENTIFIER\n"
			"5 SHADOWED_VARIABLE\n"
			"5 SHADOWED_VARIABLE_BASE_CLASS\n");
	EXPECT_EQ(str(parser.get_warnings()[1].get_message()), "The local function parameter \"own\" is shadowing an already-declared variable at line 4 in the current class.");
	EXPECT_EQ(str(parser.get_warnings()[2].get_message()), "The local function parameter \"process_mode\" is shadowing an already-declared property in the base class \"Node\".");
}

TEST_F(VXScriptAnalyzerTest, AnnotationArgumentsFoldAndConvert) {
	ASSERT_EQ(parser.parse(from_utf8("@export_range(1, 10, 0.5) var a: float\n@export_range(x, 10) var b: float\n@export_flags(1) var c: int\n@export_custom(PROPERTY_HINT_NONE, \"\", 2.0) var d: int\nvar x\n"), "res://a.vx", false), OK) << diagnostics();
	VXScriptParser::ClassNode *head = parser.get_tree();
	head->base_type = native("Node");
	analyzer->set_current_class(head);
	std::string resolved;
	for (int i = 0; i < 4; i++) {
		ASSERT_EQ(head->members[i].node->annotations.size(), 1) << i;
		VXScriptParser::AnnotationNode *annotation = head->members[i].node->annotations[0];
		analyzer->resolve_annotation(annotation);
		analyzer->resolve_annotation(annotation);
		resolved += std::to_string(i + 1) + ":";
		for (int k = 0; k < annotation->resolved_arguments.size(); k++) {
			resolved += " " + str(Variant::get_type_name(annotation->resolved_arguments[k].get_type())) + " " + str(annotation->resolved_arguments[k].stringify());
		}
		resolved += "\n";
	}
	analyzer->flush_warnings();
	EXPECT_EQ(resolved, "1: float 1.0 float 10.0 float 0.5\n2:\n3:\n4: int 0 String  int 2\n");
	EXPECT_EQ(diagnostics(),
			"2: Argument 1 of annotation \"@export_range\" isn't a constant expression.\n"
			"3: Invalid argument for annotation \"@export_flags\": argument 1 should be \"String\" but is \"int\".\n"
			"4 NARROWING_CONVERSION\n");
}

// Preloads resolve relative paths against the script's folder and load
// through the resource loader; a file no loader reads is named as such.
TEST_F(VXScriptAnalyzerTest, PreloadLoadsResources) {
	ResTestDir dir;
	dir.write_res("data/a.json", "[1, 2]");
	dir.write_res("data/b.xyz", "?");
	Ref<ResourceFormatLoaderJSON> json_loader;
	json_loader.instantiate();
	ResourceLoader::add_resource_format_loader(json_loader);
	ASSERT_EQ(parser.parse(from_utf8("const A = preload(\"a.json\")\nconst B = preload(\"res://data/b.xyz\")\n"), "res://data/s.vx", false), OK);
	analyzer->set_current_class(parser.get_tree());
	VXScriptParser::PreloadNode *a = static_cast<VXScriptParser::PreloadNode *>(static_cast<VXScriptParser::ConstantNode *>(parser.get_tree()->members[0].node)->initializer);
	VXScriptParser::PreloadNode *b = static_cast<VXScriptParser::PreloadNode *>(static_cast<VXScriptParser::ConstantNode *>(parser.get_tree()->members[1].node)->initializer);
	analyzer->reduce_expression(a);
	analyzer->reduce_expression(b);
	EXPECT_EQ(str(a->resolved_path), "res://data/a.json");
	EXPECT_TRUE(a->resource.is_valid());
	EXPECT_TRUE(a->is_constant);
	EXPECT_EQ(a->get_datatype().kind, DataType::NATIVE);
	EXPECT_EQ(String(a->get_datatype().native_type), "JSON");
	EXPECT_EQ(diagnostics(), "2: Preload file \"res://data/b.xyz\" has no resource loaders (unrecognized file extension).\n");
	a->resource.unref();
	a->reduced_value = Variant();
	ResourceLoader::remove_resource_format_loader(json_loader);
}

// Expression in a function with typed parameters → its type, type source,
// folded value, then the errors.
TEST_F(VXScriptAnalyzerTest, SubscriptTable) {
	struct Row {
		const char *expression;
		const char *expected;
	};
	const Row rows[] = {
		{ "\"abc\"[1]", "String explicit b\n" },
		{ "\"abc\"[5]", "Variant undetected\n2: Cannot get index \"5\" from \"abc\".\n" },
		{ "s[\"a\"]", "String annotated-inferred\n2: Invalid index type \"String\" for a base of type \"String\".\n" },
		{ "s[1.5]", "String annotated-inferred\n" },
		{ "c[1]", "Variant undetected\n" },
		{ "c[\"r\"]", "Variant undetected\n" },
		{ "c[1.0]", "Variant undetected\n2: Invalid index type \"float\" for a base of type \"Color\".\n" },
		{ "n[1]", "Variant undetected\n2: Only \"String\" or \"StringName\" can be used as index for type \"Node\", but received \"int\".\n" },
		{ "n[\"name\"]", "Variant undetected\n" },
		{ "a[0]", "Node explicit\n" },
		{ "p[i]", "Vector3 annotated-inferred\n" },
		{ "t[null]", "int explicit\n" },
		{ "t[\"k\"]", "int explicit\n2: Invalid index type \"String\" for a base of type \"Dictionary[Node, int]\".\n" },
		{ "i[0]", "Variant undetected\n2: Cannot use subscript operator on a base of type \"int\".\n" },
		{ "x[0]", "Variant undetected\n" },
		{ "x.anything", "Variant undetected\n" },
		{ "Variant.Type", "Variant explicit\n2: Type \"Type\" in base \"Variant\" cannot be used on its own.\n" },
		{ "Variant.Nothing", "Variant undetected\n2: Cannot find member \"Nothing\" in base \"Variant\".\n" },
		{ "\"abc\".length", "Callable explicit String::length\n" },
		{ "Vector2(1, 2).x", "float explicit 1.0\n" },
		{ "Vector2.ZERO", "Vector2 explicit (0.0, 0.0)\n" },
		{ "Vector2.AXIS_Y", "Vector2.Axis explicit 1\n" },
		{ "Vector2.Axis", "Variant explicit\n2: Type \"Axis\" in base \"Vector2\" cannot be used on its own.\n" },
		{ "v.x", "float explicit\n" },
		{ "v.length", "Callable explicit\n" },
		{ "v.nothing", "Variant undetected\n2: Cannot find member \"nothing\" in base \"Vector2\".\n2: Cannot find member \"nothing\" in base \"Vector2\".\n" },
		{ "d.foo", "int explicit\n" },
		{ "n.not_a_member", "Variant undetected\n2 UNSAFE_PROPERTY_ACCESS\n" },
		{ "n.process_mode", "int explicit\n" },
		{ "Node.PROCESS_MODE_ALWAYS", "Node.ProcessMode explicit 3\n" },
	};
	for (const Row &row : rows) {
		parser.parse(String(), "res://a.vx", false);
		memdelete(analyzer);
		analyzer = memnew(VXScriptAnalyzer(&parser));
		const std::string source = std::string("func g(s: String, c: Color, n: Node, a: Array[Node], p: PackedVector3Array, t: Dictionary[Node, int], i: int, x, v: Vector2, d: Dictionary[String, int]):\n\treturn ") + row.expression + "\n";
		ASSERT_EQ(parser.parse(from_utf8(source.c_str()), "res://a.vx", false), OK) << row.expression << diagnostics();
		analyzer->set_current_class(parser.get_tree());
		VXScriptParser::FunctionNode *function = static_cast<VXScriptParser::FunctionNode *>(parser.get_tree()->members[0].node);
		for (int i = 0; i < function->parameters.size(); i++) {
			analyzer->resolve_parameter(function->parameters[i]);
		}
		VXScriptParser::ExpressionNode *expression = static_cast<VXScriptParser::ReturnNode *>(function->body->statements[0])->return_value;
		analyzer->reduce_expression(expression);
		analyzer->flush_warnings();
		std::string out = str(expression->get_datatype().to_string()) + " " + source_name(expression->get_datatype().type_source);
		if (expression->is_constant) {
			out += " " + str(expression->reduced_value.stringify());
		}
		EXPECT_EQ(out + "\n" + diagnostics(), row.expected) << row.expression;
	}
}

// Script → "class: base" for the main class and each inner class, in order,
// then the errors.
TEST_F(VXScriptAnalyzerTest, InheritanceTable) {
	struct Row {
		const char *source;
		const char *expected;
	};
	const Row rows[] = {
		{ "pass\n", "<main>: RefCounted\n" },
		{ "extends Node\nclass A extends B:\n\tpass\nclass B:\n\tclass X:\n\t\tpass\nclass C extends B.X:\n\tpass\n", "<main>: Node\nA: B\nB: RefCounted\nC: X\n" },
		{ "extends Node\nclass A extends B:\n\tpass\nclass B extends A:\n\tpass\n", "<main>: Node\nA: unresolved\nB: unresolved\n4: Could not resolve class \"A\": Cyclic reference.\n2: Could not resolve class \"B\": Cyclic reference.\n" },
		{ "extends Nowhere\n", "<main>: unresolved\n1: Could not find base class \"Nowhere\".\n" },
		{ "extends Node\nvar v\nclass A extends v:\n\tpass\n", "<main>: Node\nA: unresolved\n3: Cannot use variable \"v\" in extends chain.\n" },
		{ "extends Node\nconst K = 1\nclass A extends K:\n\tpass\n", "<main>: Node\nA: unresolved\n3: Constant \"K\" is not a preloaded script or class.\n" },
		{ "extends Node\nclass A extends Node.Foo:\n\tpass\n", "<main>: Node\nA: unresolved\n2: Cannot get nested types for extension from non-VXScript type \"Node\".\n" },
		{ "extends \"res://other.vx\"\n", "<main>: unresolved\n1: Could not resolve super class path \"res://other.vx\".\n" },
		{ "extends Node\nclass Node:\n\tpass\n", "<main>: Node\nNode: RefCounted\n2: Class \"Node\" hides a native class.\n" },
	};
	for (const Row &row : rows) {
		parser.parse(String(), "res://a.vx", false);
		memdelete(analyzer);
		analyzer = memnew(VXScriptAnalyzer(&parser));
		ASSERT_EQ(parser.parse(from_utf8(row.source), "res://a.vx", false), OK) << row.source << diagnostics();
		VXScriptParser::ClassNode *head = parser.get_tree();
		std::string out;
		auto show = [&](VXScriptParser::ClassNode *p_class) {
			analyzer->resolve_class_inheritance(p_class);
			const DataType base = p_class->base_type;
			std::string base_text = base.is_set() ? str(type_from_base(base)) : "unresolved";
			out += (p_class->identifier ? str(String(p_class->identifier->name)) : "<main>") + ": " + base_text + "\n";
		};
		show(head);
		for (int i = 0; i < head->members.size(); i++) {
			if (head->members[i].type == VXScriptParser::ClassNode::Member::CLASS) {
				show(static_cast<VXScriptParser::ClassNode *>(head->members[i].node));
			}
		}
		EXPECT_EQ(out + diagnostics(), row.expected) << row.source;
		EXPECT_EQ(analyzer->get_parser()->get_tree(), head);
	}
}

// With inheritance resolved, bare names find the members of the class, its
// script bases and (constants, enums, classes only) its outer classes.
TEST_F(VXScriptAnalyzerTest, ClassMembersByName) {
	ASSERT_EQ(parser.parse(from_utf8("extends Node\nconst K = 2\nvar v: int = K * 3\nenum E { A, B = 5 }\nsignal hit(amount: int)\nfunc f() -> int:\n\treturn v + K + E.B\nclass Inner:\n\tvar w = K\n\tvar u = v\n\tstatic func s():\n\t\treturn Inner\n"), "res://a.vx", false), OK) << diagnostics();
	VXScriptParser::ClassNode *head = parser.get_tree();
	ASSERT_EQ(analyzer->resolve_class_inheritance(head), OK);
	analyzer->set_current_class(head);
	for (int i = 0; i < head->members.size(); i++) {
		analyzer->resolve_class_member(head, head->members[i].get_name());
	}
	EXPECT_EQ(str(head->get_member("v").get_datatype().to_string()), "int");
	EXPECT_EQ(str(head->get_member("hit").get_datatype().to_string()), "Signal");
	const VXScriptParser::EnumNode *declared = static_cast<VXScriptParser::EnumNode *>(head->get_member("E").node);
	EXPECT_EQ(str(Variant(declared->dictionary).stringify()), "{ \"A\": 0, \"B\": 5 }");
	const VXScriptParser::FunctionNode *f = static_cast<VXScriptParser::FunctionNode *>(head->get_member("f").node);
	VXScriptParser::ExpressionNode *sum = static_cast<VXScriptParser::ReturnNode *>(f->body->statements[0])->return_value;
	analyzer->reduce_expression(sum);
	EXPECT_EQ(str(sum->get_datatype().to_string()), "int");
	EXPECT_EQ(sum->get_datatype().type_source, DataType::ANNOTATED_INFERRED);

	VXScriptParser::ClassNode *inner = static_cast<VXScriptParser::ClassNode *>(head->get_member("Inner").node);
	analyzer->set_current_class(inner);
	analyzer->resolve_class_member(inner, "w");
	analyzer->resolve_class_member(inner, "u");
	EXPECT_TRUE(static_cast<VXScriptParser::VariableNode *>(inner->get_member("w").node)->initializer->is_constant);
	EXPECT_EQ(diagnostics(), "10: Identifier \"v\" not declared in the current scope.\n");
}

TEST_F(VXScriptAnalyzerTest, InterfaceOfEveryClass) {
	ASSERT_EQ(parser.parse(from_utf8("@static_unload\nextends Node\nvar a: int = \"s\"\nclass Inner extends Base:\n\tconst C: float = 1\nclass Base:\n\tvar b := 2\n"), "res://a.vx", false), OK) << diagnostics();
	VXScriptParser::ClassNode *head = parser.get_tree();
	ASSERT_EQ(analyzer->resolve_inheritance_recursively(head), OK);
	EXPECT_EQ(analyzer->resolve_interface(), ERR_PARSE_ERROR);
	analyzer->flush_warnings();
	VXScriptParser::ClassNode *inner = static_cast<VXScriptParser::ClassNode *>(head->get_member("Inner").node);
	VXScriptParser::ClassNode *base = static_cast<VXScriptParser::ClassNode *>(head->get_member("Base").node);
	EXPECT_TRUE(head->resolved_interface && inner->resolved_interface && base->resolved_interface);
	EXPECT_EQ(str(inner->get_member("C").get_datatype().to_string()), "float");
	EXPECT_EQ(static_cast<VXScriptParser::ConstantNode *>(inner->get_member("C").node)->initializer->reduced_value.get_type(), Variant::FLOAT);
	EXPECT_EQ(str(base->get_member("b").get_datatype().to_string()), "int");
	EXPECT_EQ(diagnostics(),
			"3: Cannot assign a value of type \"String\" as \"int\".\n"
			"3: Cannot assign a value of type String to variable \"a\" with specified type int.\n"
			"2 REDUNDANT_STATIC_UNLOAD\n");
}

// "return(parameters) defaults flags".
std::string signature_text(const DataType &p_return, const List<DataType> &p_parameters, int p_defaults, uint64_t p_flags) {
	std::string out = str(p_return.to_string()) + "(";
	for (const List<DataType>::Element *E = p_parameters.front(); E; E = E->next()) {
		out += (E == p_parameters.front() ? "" : ", ") + str(E->get().to_string());
	}
	return out + ") " + std::to_string(p_defaults) + " " + std::to_string(p_flags);
}

// The parsed script's class interface resolved, then the first statement of
// its function "t", a call, with its arguments reduced.
VXScriptParser::CallNode *reduce_call_arguments_of_t(VXScriptParser &p_parser, VXScriptAnalyzer *p_analyzer) {
	VXScriptParser::ClassNode *head = p_parser.get_tree();
	p_analyzer->resolve_class_interface(head, false);
	p_analyzer->set_current_class(head);
	const VXScriptParser::FunctionNode *t = static_cast<VXScriptParser::FunctionNode *>(head->get_member("t").node);
	VXScriptParser::CallNode *call = static_cast<VXScriptParser::CallNode *>(t->body->statements[0]);
	for (int i = 0; i < call->arguments.size(); i++) {
		p_analyzer->reduce_expression(call->arguments[i]);
	}
	return call;
}

// The first statement of the script's last function is a call of a function
// of the script: its signature found from the class, then its arguments
// checked. Signature as "return(parameters) defaults flags", then the errors
// and warnings.
TEST_F(VXScriptAnalyzerTest, CallsOfTheScriptsOwnFunctions) {
	ProjectSettings::get_singleton()->set_setting(VXScriptWarning::get_setting_path(VXScriptWarning::UNSAFE_CALL_ARGUMENT), int(VXScriptWarning::WARN));
	VXScriptParser::update_project_settings();
	const char *functions = "extends Node\nvar v\nvar o: Object\nvar fl := 1.5\n"
							"func f(a: int, b := 2) -> String:\n\treturn str(a, b)\n"
							"func g(n: Node):\n\tprint(n)\n"
							"static func s(x: Variant):\n\tprint(x)\n"
							"func r(a: int, ...rest):\n\tprint(a, rest)\n"
							"func t():\n\t";
	struct Row {
		const char *call;
		const char *expected;
	};
	const Row rows[] = {
		{ "f(1)", "String(int, int) 1 1\n" },
		{ "f()", "String(int, int) 1 1\n14: Too few arguments for \"f()\" call. Expected at least 1 but received 0.\n" },
		{ "f(1, 2,\n\t\t3)", "String(int, int) 1 1\n15: Too many arguments for \"f()\" call. Expected at most 2 but received 3.\n" },
		{ "f(\"x\", \"y\")", "String(int, int) 1 1\n14: Cannot pass a value of type \"String\" as \"int\".\n14: Invalid argument for \"f()\" function: argument 1 should be \"int\" but is \"String\".\n14: Cannot pass a value of type \"String\" as \"int\".\n14: Invalid argument for \"f()\" function: argument 2 should be \"int\" but is \"String\".\n" },
		{ "f()\n\tf(\"x\")", "String(int, int) 1 1\n14: Too few arguments for \"f()\" call. Expected at least 1 but received 0.\n" },
		{ "f(v)", "String(int, int) 1 1\n14 UNSAFE_CALL_ARGUMENT\n" },
		{ "f(fl)", "String(int, int) 1 1\n14 NARROWING_CONVERSION\n" },
		{ "g(o)", "Variant(Node) 0 1\n14 UNSAFE_CALL_ARGUMENT\n" },
		{ "g(self)", "Variant(Node) 0 1\n" },
		{ "s(v)", "Variant(Variant) 0 33\n" },
		{ "r(1, \"x\", o, v)", "Variant(int) 0 17\n" },
		{ "v()", "none\n14: Member \"v\" is not a function.\n" },
	};
	for (const Row &row : rows) {
		parser.parse(String(), "res://a.vx", false);
		memdelete(analyzer);
		analyzer = memnew(VXScriptAnalyzer(&parser));
		const std::string source = std::string(functions) + row.call + "\n";
		ASSERT_EQ(parser.parse(from_utf8(source.c_str()), "res://a.vx", false), OK) << source << diagnostics();
		VXScriptParser::CallNode *call = reduce_call_arguments_of_t(parser, analyzer);
		const VXScriptParser::ClassNode *head = parser.get_tree();
		DataType return_type;
		List<DataType> par_types;
		int defaults = -1;
		uint64_t flags = 0;
		std::string out = "none\n";
		if (analyzer->get_function_signature(call, false, head->get_datatype(), call->function_name, return_type, par_types, defaults, flags)) {
			out = signature_text(return_type, par_types, defaults, flags) + "\n";
			analyzer->validate_call_arg(par_types, defaults, flags & METHOD_FLAG_VARARG, call);
		}
		analyzer->flush_warnings();
		EXPECT_EQ(out + diagnostics(), row.expected) << row.call;
	}
}

// Signatures from enums, built-in types, native classes and constructors.
TEST_F(VXScriptAnalyzerTest, CallSignaturesOfOtherBases) {
	ASSERT_EQ(parser.parse(from_utf8("extends Node\nfunc _init(a: int):\n\tprint(a)\nclass Inner extends Node:\n\tvar x\n"), "res://dir/a.vx", false), OK) << diagnostics();
	VXScriptParser::ClassNode *head = parser.get_tree();
	analyzer->resolve_class_interface(head, true);
	analyzer->set_current_class(head);
	DataType enum_type;
	enum_type.kind = DataType::ENUM;
	enum_type.builtin_type = Variant::DICTIONARY;
	enum_type.enum_type = "State";
	enum_type.type_source = DataType::ANNOTATED_EXPLICIT;
	DataType enum_meta = enum_type;
	enum_meta.is_meta_type = true;
	DataType head_meta = head->get_datatype();
	head_meta.is_meta_type = true;
	DataType inner_meta = head->get_member("Inner").get_datatype();
	inner_meta.is_meta_type = true;
	DataType inner_value = inner_meta;
	inner_value.is_meta_type = false;
	DataType object_meta = native("Object");
	object_meta.is_meta_type = true;

	struct Row {
		const char *what;
		DataType base;
		bool constructor;
		const char *name;
		const char *expected;
	};
	const Row rows[] = {
		{ "enum value", enum_type, false, "keys", "none\n1: Cannot call function on enum value.\n" },
		{ "const method of an enum", enum_meta, false, "keys", "Array() 0 5\n" },
		{ "non-const method of an enum", enum_meta, false, "clear", "null() 0 1\n1: Cannot call non-const Dictionary function \"clear()\" on enum \"State\".\n" },
		{ "built-in method", builtin(Variant::STRING), false, "begins_with", "bool(String) 0 5\n" },
		{ "built-in without the method", builtin(Variant::STRING), false, "nothing", "none\n" },
		{ "native method", native("Node"), false, "get_child", "Node(int, bool) 1 5 Node\n" },
		{ "inherited native method", native("Node"), false, "get_instance_id", "int() 0 5 Object\n" },
		{ "constructor with _init", head_meta, true, "new", "res://dir/a.vx(int) 0 33\n" },
		{ "implicit constructor", inner_meta, true, "new", "Inner() 0 33 explicit\n" },
		{ "native constructor", object_meta, true, "new", "Object() 0 33 explicit\n" },
		{ "missing function", inner_value, false, "nothing", "none\n" },
	};
	for (const Row &row : rows) {
		const std::string before = diagnostics();
		DataType return_type;
		List<DataType> par_types;
		int defaults = -1;
		uint64_t flags = 0;
		StringName native_class = "unset";
		std::string out = "none\n";
		if (analyzer->get_function_signature(head, row.constructor, row.base, row.name, return_type, par_types, defaults, flags, &native_class)) {
			out = signature_text(return_type, par_types, defaults, flags);
			out += native_class == StringName() ? "" : " " + str(native_class);
			out += return_type.type_source == DataType::ANNOTATED_EXPLICIT && row.constructor && !par_types.size() ? " explicit\n" : "\n";
		}
		analyzer->flush_warnings();
		EXPECT_EQ(out + diagnostics().substr(before.size()), row.expected) << row.what;
	}
}

// Function source → the function's type after its body, then the errors and
// warnings of the body's statements.
TEST_F(VXScriptAnalyzerTest, FunctionBodies) {
	struct Row {
		const char *source;
		const char *expected;
	};
	const Row rows[] = {
		{ "func f():\n\tvar a := 1\n\tif a > 0:\n\t\ta += 1\n\twhile a < 3:\n\t\ta += 1\n", "Variant\n" },
		{ "func f() -> int:\n\tvar a := 1\n\tprint(a)\n", "int\n3: Not all code paths return a value.\n" },
		{ "func f() -> void:\n\tpass\n", "null\n" },
		{ "func _init() -> void:\n\tpass\n", "res://a.vx\n" },
		{ "func f():\n\tvar b: int = \"s\"\n\tconst C = 2\n\tprint(b, C)\n", "Variant\n4: Cannot assign a value of type \"String\" as \"int\".\n4: Cannot assign a value of type String to variable \"b\" with specified type int.\n" },
		{ "func f():\n\tvar unused = 1\n", "Variant\n4 UNUSED_VARIABLE\n" },
		{ "func f():\n\t@warning_ignore(\"unused_variable\")\n\tvar unused = 1\n", "Variant\n" },
		{ "func f():\n\tassert(1 == 2)\n", "Variant\n4 ASSERT_ALWAYS_FALSE\n" },
		{ "@abstract func f() -> int\n", "int\n" },
		{ "@abstract func f() -> int:\n\treturn 1\n", "int\n4: An abstract function cannot have a body.\n" },
	};
	for (const Row &row : rows) {
		parser.parse(String(), "res://a.vx", false);
		memdelete(analyzer);
		analyzer = memnew(VXScriptAnalyzer(&parser));
		const String source = from_utf8((std::string("@abstract\nextends Node\n") + row.source).c_str());
		ASSERT_EQ(parser.parse(source, "res://a.vx", false), OK) << row.source << diagnostics();
		VXScriptParser::ClassNode *head = parser.get_tree();
		analyzer->resolve_class_interface(head, false);
		analyzer->set_current_class(head);
		VXScriptParser::FunctionNode *function = static_cast<VXScriptParser::FunctionNode *>(head->members[head->members.size() - 1].node);
		analyzer->resolve_function_body(function);
		analyzer->resolve_function_body(function);
		analyzer->flush_warnings();
		std::string out = str(function->get_datatype().to_string()) + "\n" + diagnostics();
		EXPECT_EQ(out, row.expected) << row.source;
	}
}

// A lambda's body is resolved after its statement; the locals it captures
// become its leading parameters, in capture order.
TEST_F(VXScriptAnalyzerTest, LambdaBodiesAndCaptures) {
	ASSERT_EQ(parser.parse(from_utf8("extends Node\nfunc f():\n\tvar a := 1\n\tvar b := \"s\"\n\tvar l = func(x: int):\n\t\tvar _y = [b, a, x]\n\tvar m = func():\n\t\tvar _c: int = \"t\"\n\tl.call(m)\n"), "res://a.vx", false), OK) << diagnostics();
	VXScriptParser::ClassNode *head = parser.get_tree();
	analyzer->resolve_class_interface(head, false);
	analyzer->set_current_class(head);
	VXScriptParser::FunctionNode *function = static_cast<VXScriptParser::FunctionNode *>(head->get_member("f").node);
	analyzer->resolve_function_body(function);
	analyzer->flush_warnings();
	EXPECT_EQ(diagnostics(), "8: Cannot assign a value of type \"String\" as \"int\".\n8: Cannot assign a value of type String to variable \"_c\" with specified type int.\n");

	const VXScriptParser::LambdaNode *l = static_cast<VXScriptParser::LambdaNode *>(static_cast<VXScriptParser::VariableNode *>(function->body->statements[2])->initializer);
	EXPECT_EQ(str(l->get_datatype().to_string()), "Callable");
	const VXScriptParser::FunctionNode *lambda_function = l->function;
	ASSERT_EQ(lambda_function->parameters.size(), 3);
	const char *names[] = { "b", "a", "x" };
	const char *types[] = { "String", "int", "int" };
	for (int i = 0; i < 3; i++) {
		EXPECT_EQ(str(lambda_function->parameters[i]->identifier->name), names[i]);
		EXPECT_EQ(str(lambda_function->parameters[i]->get_datatype().to_string()), types[i]);
		EXPECT_EQ(lambda_function->parameters_indices[names[i]], i);
	}
	const VXScriptParser::LambdaNode *m = static_cast<VXScriptParser::LambdaNode *>(static_cast<VXScriptParser::VariableNode *>(function->body->statements[3])->initializer);
	EXPECT_EQ(m->function->parameters.size(), 0);
	EXPECT_TRUE(m->function->resolved_body);

	// A class variable's lambda has its body resolved with the variable.
	ASSERT_EQ(parser.parse(from_utf8("extends Node\nvar l = func():\n\tvar _c: int = \"t\"\n"), "res://b.vx", false), OK) << diagnostics();
	analyzer->resolve_class_member(parser.get_tree(), "l");
	EXPECT_TRUE(static_cast<VXScriptParser::LambdaNode *>(static_cast<VXScriptParser::VariableNode *>(parser.get_tree()->get_member("l").node)->initializer)->function->resolved_body);
	EXPECT_EQ(diagnostics(), "3: Cannot assign a value of type \"String\" as \"int\".\n3: Cannot assign a value of type String to variable \"_c\" with specified type int.\n");
}

// A native method's description gives the parameter types, defaults and
// vararg flag the arguments are checked against.
TEST_F(VXScriptAnalyzerTest, CallArgumentsAgainstANativeMethod) {
	ASSERT_EQ(parser.parse(from_utf8("extends Node\nfunc t():\n\tget_child(1.5, true,\n\t\t3)\n"), "res://a.vx", false), OK) << diagnostics();
	VXScriptParser::CallNode *call = reduce_call_arguments_of_t(parser, analyzer);
	MethodInfo info;
	ASSERT_TRUE(ClassDB::get_method_info("Node", "get_child", &info));
	analyzer->validate_call_arg(info, call);
	analyzer->flush_warnings();
	EXPECT_EQ(diagnostics(), "4: Too many arguments for \"get_child()\" call. Expected at most 2 but received 3.\n3 NARROWING_CONVERSION\n");
}
