// The script compiler: sources through parser, analyzer and compiler, then
// the script's tables and each function's instruction sequence (opcode names
// in code order) or the first compile error.
#include "modules/vxscript/vxscript_compiler.h"

#include "modules/vxscript/vxscript.h"
#include "modules/vxscript/vxscript_analyzer.h"
#include "modules/vxscript/vxscript_cache.h"
#include "modules/vxscript/vxscript_tokenizer_buffer.h"
#include "modules/vxscript/vxscript_utility_functions.h"

#include "core/object/class_db.h"
#include "scene/main/node.h"

#include "tests/modules/vxscript/vxscript_test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The opcode names of a function, "OPCODE_" left out.
std::vector<std::string> ops(const VXScriptFunction *p_function) {
	std::vector<std::string> names;
	const int *code = p_function->code.ptr();
	const int size = p_function->code.size();
	int ip = 0;
	while (ip < size) {
		const char *name = VXScriptFunction::get_opcode_name(code[ip]);
		names.push_back(name != nullptr ? std::string(name + 7) : std::string("?"));
		const int length = VXScriptFunction::get_instruction_length(code, size, ip);
		if (length <= 0) {
			break;
		}
		ip += length;
	}
	return names;
}

int count_of(const std::vector<std::string> &p_ops, const char *p_name) {
	int n = 0;
	for (const std::string &op : p_ops) {
		n += op == p_name ? 1 : 0;
	}
	return n;
}

std::string joined(const std::vector<std::string> &p_ops) {
	std::string text;
	for (const std::string &op : p_ops) {
		text += (text.empty() ? "" : " ") + op;
	}
	return text;
}

// One compiled source: keeps the parser (the tree) and the script alive.
struct Compiled {
	VXScriptParser parser;
	Ref<VXScript> script;
	Error parse_error = OK;
	Error analyze_error = OK;
	Error error = OK;
	String message;
	int line = 0;
	int column = 0;

	VXScriptFunction *function(const char *p_name) const {
		VXScriptFunction *const *f = script->function_table.getptr(StringName(p_name));
		return f != nullptr ? *f : nullptr;
	}
	std::string ops_of(const char *p_name) const {
		VXScriptFunction *f = function(p_name);
		return f != nullptr ? joined(ops(f)) : std::string("<no function>");
	}
};

class VXScriptCompilerTest : public ::testing::Test {
protected:
	static void SetUpTestSuite() { VXScriptRuntimeGlobals::set_up(); }
	static void TearDownTestSuite() { VXScriptRuntimeGlobals::tear_down(); }

	// Text (or, with p_binary, the compiled token form) through the whole
	// front end into a fresh script at p_path.
	// p_past_analysis: compile the tree even when the analyzer refused it, to
	// reach the compiler's own checks.
	static void compile(Compiled &r_out, const char *p_source, bool p_binary = false, const char *p_path = "res://compiler_test.vx", bool p_keep_state = false, bool p_past_analysis = false) {
		const String source = from_utf8(p_source);
		if (p_binary) {
			r_out.parse_error = r_out.parser.parse_binary(VXScriptTokenizerBuffer::parse_code_string(source, VXScriptTokenizerBuffer::COMPRESS_NONE), p_path);
		} else {
			r_out.parse_error = r_out.parser.parse(source, p_path, false);
		}
		if (r_out.parse_error != OK) {
			return;
		}
		VXScriptAnalyzer analyzer(&r_out.parser);
		r_out.analyze_error = analyzer.analyze();
		if (r_out.analyze_error != OK && !p_past_analysis) {
			return;
		}
		if (r_out.script.is_null()) {
			r_out.script.instantiate();
			r_out.script->script_path = p_path;
		}
		VXScriptCompiler compiler;
		r_out.error = compiler.compile(&r_out.parser, r_out.script.ptr(), p_keep_state);
		r_out.message = compiler.get_error();
		r_out.line = compiler.get_error_line();
		r_out.column = compiler.get_error_column();
	}

	static std::string analyzer_errors(const Compiled &p_c) {
		std::string text;
		const LocalVector<VXScriptParser::ParserError> &errors = p_c.parser.get_errors();
		for (uint32_t i = 0; i < errors.size(); i++) {
			text += str(errors[i].message) + " @" + std::to_string(errors[i].line) + "\n";
		}
		return text;
	}
};

#define ASSERT_COMPILED(c)                                                                   \
	ASSERT_EQ((c).parse_error, OK) << analyzer_errors(c);                                    \
	ASSERT_EQ((c).analyze_error, OK) << analyzer_errors(c);                                  \
	ASSERT_EQ((c).error, OK) << str((c).message) << " @" << (c).line << ":" << (c).column

// --- Driver ------------------------------------------------------------------

TEST_F(VXScriptCompilerTest, CleanCompileFillsTheScriptAndLeavesNoError) {
	Compiled c;
	compile(c, "extends RefCounted\nvar a = 1\nfunc f():\n\treturn a\n");
	ASSERT_COMPILED(c);
	EXPECT_TRUE(c.message.is_empty());
	EXPECT_EQ(c.line, -1);
	EXPECT_TRUE(c.script->valid);
	EXPECT_NE(c.function("f"), nullptr);
	ASSERT_NE(c.script->implicit_initializer, nullptr);
	EXPECT_EQ(str(c.script->implicit_initializer->name), "@implicit_new");
	// No "@onready" member, no static variable: neither function is made.
	EXPECT_EQ(c.script->ready_initializer, nullptr);
	EXPECT_EQ(c.script->static_initializer_fn, nullptr);
	EXPECT_FALSE(c.script->function_table.has(StringName("@implicit_new")));
}

TEST_F(VXScriptCompilerTest, InnerClassesBecomeScriptsNamedAfterTheirClass) {
	Compiled c;
	compile(c, "extends RefCounted\nclass Inner:\n\tvar x = 2\n\tclass Deep:\n\t\tpass\n");
	ASSERT_COMPILED(c);
	ASSERT_TRUE(c.script->inner_classes.has(StringName("Inner")));
	Ref<VXScript> inner = c.script->inner_classes[StringName("Inner")];
	EXPECT_EQ(inner->outer_script, c.script.ptr());
	EXPECT_EQ(str(inner->local_class_name), "Inner");
	EXPECT_TRUE(inner->global_class_name.is_empty());
	EXPECT_EQ(str(inner->script_path), "res://compiler_test.vx");
	ASSERT_TRUE(inner->inner_classes.has(StringName("Deep")));
	EXPECT_TRUE(inner->valid);
	// The inner class is also a constant of its outer class.
	EXPECT_EQ(c.script->constant_table[StringName("Inner")].get_validated_object(), inner.ptr());
}

TEST_F(VXScriptCompilerTest, RecompileWithKeptStateReusesInnerClassScripts) {
	Compiled first;
	compile(first, "extends RefCounted\nclass Inner:\n\tvar x = 2\n");
	ASSERT_COMPILED(first);
	Ref<VXScript> inner = first.script->inner_classes[StringName("Inner")];

	Compiled second;
	second.script = first.script;
	compile(second, "extends RefCounted\nclass Inner:\n\tvar x = 3\n\tvar y = 4\n", false, "res://compiler_test.vx", true);
	ASSERT_COMPILED(second);
	EXPECT_EQ(second.script->inner_classes[StringName("Inner")].ptr(), inner.ptr());
	EXPECT_TRUE(inner->member_indices.has(StringName("y")));
}

// --- Class preparation -------------------------------------------------------

TEST_F(VXScriptCompilerTest, MemberIndexesPutInheritedMembersFirst) {
	Compiled c;
	compile(c, "extends RefCounted\n"
			   "class B extends A:\n\tvar c = 3\n"
			   "class A:\n\tvar a = 1\n\tvar b = 2\n");
	ASSERT_COMPILED(c);
	Ref<VXScript> b = c.script->inner_classes[StringName("B")];
	EXPECT_EQ(b->member_indices[StringName("a")].slot, 0);
	EXPECT_EQ(b->member_indices[StringName("b")].slot, 1);
	EXPECT_EQ(b->member_indices[StringName("c")].slot, 2);
	EXPECT_TRUE(b->own_members.has(StringName("c")));
	EXPECT_FALSE(b->own_members.has(StringName("a")));
	EXPECT_EQ(b->base_script.ptr(), c.script->inner_classes[StringName("A")].ptr());
	// Only the root of the chain that ends in the engine class... every
	// script keeps the handle of the engine class behind it.
	ASSERT_TRUE(b->native.is_valid());
	EXPECT_EQ(str(b->native->get_name()), "RefCounted");
}

TEST_F(VXScriptCompilerTest, StaticsCountApartFromMembers) {
	Compiled c;
	compile(c, "extends Node\n"
			   "@export var colour: Color\n"
			   "var size = 2\n"
			   "static var s1 = 1\n"
			   "static var s2: int\n");
	ASSERT_COMPILED(c);
	const HashMap<StringName, VXScript::MemberRecord> &members = c.script->member_indices;
	EXPECT_EQ(members[StringName("colour")].slot, 0);
	EXPECT_EQ(members[StringName("size")].slot, 1);
	EXPECT_FALSE(members.has(StringName("s1")));
	EXPECT_EQ(c.script->static_member_indices[StringName("s1")].slot, 0);
	EXPECT_EQ(c.script->static_member_indices[StringName("s2")].slot, 1);
	EXPECT_EQ(c.script->static_variables.size(), 2);
	// Every member variable is listed as a script variable.
	EXPECT_NE(members[StringName("size")].property.usage & PROPERTY_USAGE_SCRIPT_VARIABLE, 0u);
	EXPECT_NE(members[StringName("colour")].property.usage & PROPERTY_USAGE_SCRIPT_VARIABLE, 0u);
	// A typed static gets its default once the class is compiled.
	EXPECT_EQ(c.script->static_variables[1], Variant(int64_t(0)));
}

TEST_F(VXScriptCompilerTest, ExportGroupsTakeMemberIndexes) {
	Compiled c;
	compile(c, "extends Node\nvar first = 0\n@export_group(\"Looks\")\n@export var colour: Color\nvar size = 2\n");
	ASSERT_COMPILED(c);
	const HashMap<StringName, VXScript::MemberRecord> &members = c.script->member_indices;
	// Named after the number of own members before it.
	ASSERT_TRUE(members.has(StringName("@group_1_Looks")));
	EXPECT_EQ(members[StringName("@group_1_Looks")].slot, 1);
	EXPECT_EQ(members[StringName("@group_1_Looks")].declared_type.kind, VXScriptDataType::UNINITIALIZED);
	EXPECT_EQ(members[StringName("colour")].slot, 2);
	EXPECT_EQ(members[StringName("size")].slot, 3);
	EXPECT_TRUE(c.script->own_members.has(StringName("@group_1_Looks")));
}

TEST_F(VXScriptCompilerTest, ConstantsEnumsSignalsAndAccessorNamesAreTabled) {
	Compiled c;
	compile(c, "extends RefCounted\n"
			   "const K = 7\n"
			   "enum Mode { A, B = 5 }\n"
			   "signal hit(damage)\n"
			   "var inline_prop = 1:\n\tset(value):\n\t\tinline_prop = value\n\tget:\n\t\treturn inline_prop\n"
			   "var named_prop = 2: set = _set_named, get = _get_named\n"
			   "func _set_named(v):\n\tnamed_prop = v\n"
			   "func _get_named():\n\treturn named_prop\n");
	ASSERT_COMPILED(c);
	const HashMap<StringName, Variant> &constants = c.script->constant_table;
	EXPECT_EQ(constants[StringName("K")], Variant(int64_t(7)));
	ASSERT_EQ(constants[StringName("Mode")].get_type(), Variant::DICTIONARY);
	EXPECT_EQ(Dictionary(constants[StringName("Mode")])[Variant("B")], Variant(int64_t(5)));
	EXPECT_TRUE(c.script->signal_table.has(StringName("hit")));

	const VXScript::MemberRecord &inline_rec = c.script->member_indices[StringName("inline_prop")];
	EXPECT_EQ(str(inline_rec.setter_name), "@inline_prop_setter");
	EXPECT_EQ(str(inline_rec.getter_name), "@inline_prop_getter");
	EXPECT_NE(c.function("@inline_prop_setter"), nullptr);
	EXPECT_NE(c.function("@inline_prop_getter"), nullptr);
	const VXScript::MemberRecord &named_rec = c.script->member_indices[StringName("named_prop")];
	EXPECT_EQ(str(named_rec.setter_name), "_set_named");
	EXPECT_EQ(str(named_rec.getter_name), "_get_named");
}

TEST_F(VXScriptCompilerTest, RemoteCallSettingsComeFromAnnotatedFunctions) {
	Compiled c;
	compile(c, "extends Node\n@rpc\nfunc ping():\n\tpass\nfunc plain():\n\tpass\n");
	ASSERT_COMPILED(c);
	EXPECT_TRUE(c.script->rpc_settings.has(Variant(StringName("ping"))));
	EXPECT_FALSE(c.script->rpc_settings.has(Variant(StringName("plain"))));
}

// --- Types -------------------------------------------------------------------

TEST_F(VXScriptCompilerTest, DeclaredTypesBecomeRuntimeTypes) {
	Compiled c;
	compile(c, "extends RefCounted\n"
			   "var soft = 1\n"
			   "var hard: int\n"
			   "var inferred := 2.5\n"
			   "var nodes: Array[Node]\n"
			   "var table: Dictionary[String, int]\n"
			   "var node: Node\n");
	ASSERT_COMPILED(c);
	auto type_of = [&](const char *p_name) { return c.script->member_indices[StringName(p_name)].declared_type; };

	EXPECT_EQ(type_of("soft").kind, VXScriptDataType::UNINITIALIZED);
	EXPECT_EQ(type_of("hard").kind, VXScriptDataType::BUILTIN);
	EXPECT_EQ(type_of("hard").builtin_type, Variant::INT);
	EXPECT_EQ(type_of("inferred").kind, VXScriptDataType::BUILTIN);
	EXPECT_EQ(type_of("inferred").builtin_type, Variant::FLOAT);

	VXScriptDataType nodes = type_of("nodes");
	EXPECT_EQ(nodes.builtin_type, Variant::ARRAY);
	ASSERT_EQ(nodes.container_element_types.size(), 1);
	EXPECT_EQ(nodes.container_element_types[0].kind, VXScriptDataType::NATIVE);
	EXPECT_EQ(str(nodes.container_element_types[0].native_type), "Node");

	VXScriptDataType table = type_of("table");
	ASSERT_EQ(table.container_element_types.size(), 2);
	EXPECT_EQ(table.container_element_types[0].builtin_type, Variant::STRING);
	EXPECT_EQ(table.container_element_types[1].builtin_type, Variant::INT);

	EXPECT_EQ(type_of("node").kind, VXScriptDataType::NATIVE);
	EXPECT_EQ(str(type_of("node").native_type), "Node");

}

TEST_F(VXScriptCompilerTest, ClassTypesOfTheSameFileAreNotCounted) {
	Compiled c;
	compile(c, "extends RefCounted\nclass Inner:\n\tpass\nfunc take(inner: Inner):\n\tpass\n");
	ASSERT_COMPILED(c);
	ASSERT_EQ(c.function("take")->argument_types.size(), 1);
	VXScriptDataType inner = c.function("take")->argument_types[0];
	EXPECT_EQ(inner.kind, VXScriptDataType::VXSCRIPT);
	EXPECT_EQ(inner.script_type, c.script->inner_classes[StringName("Inner")].ptr());
	EXPECT_TRUE(inner.script_type_ref.is_null());
}

TEST_F(VXScriptCompilerTest, OwnGlobalClassNameIsTheFilesOwnScript) {
	ScriptRegistry::add_global_class("CompilerSelf", "RefCounted", "VXScript", "res://compiler_test.vx", false, false);
	Compiled c;
	compile(c, "class_name CompilerSelf\nextends RefCounted\nstatic func f():\n\treturn CompilerSelf\nclass Inner:\n\tstatic func g():\n\t\treturn CompilerSelf\n");
	ScriptRegistry::drop_global_class("CompilerSelf");
	ASSERT_COMPILED(c);
	EXPECT_EQ(str(c.script->global_class_name), "CompilerSelf");
	Callable::CallError ce;
	EXPECT_EQ(c.function("f")->call(nullptr, nullptr, 0, ce).get_validated_object(), c.script.ptr());
	Ref<VXScript> inner = c.script->inner_classes[StringName("Inner")];
	VXScriptFunction *g = *inner->function_table.getptr(StringName("g"));
	EXPECT_EQ(g->call(nullptr, nullptr, 0, ce).get_validated_object(), c.script.ptr());
}

TEST_F(VXScriptCompilerTest, InitializerValuesConvertToHardBuiltinMemberTypes) {
	// The folded value of the initializer is converted by its analysed type:
	// an int literal into a float member, a String into a StringName.
	Compiled c;
	compile(c, "extends RefCounted\nvar f: float = 1\nvar s: StringName = \"n\"\nvar soft = 2\nvar n: Node = null\n");
	ASSERT_COMPILED(c);
	struct Case {
		const char *member;
		Variant value;
		Variant expected;
	};
	const Case cases[] = {
		{ "f", Variant(int64_t(1)), Variant(1.0) },
		{ "s", Variant("n"), Variant(StringName("n")) },
		{ "soft", Variant(int64_t(2)), Variant(int64_t(2)) }, // a soft type keeps the value
		{ "n", Variant(), Variant() }, // not a builtin member type
	};
	const VXScriptParser::ClassNode *tree = c.parser.get_tree();
	for (const Case &tc : cases) {
		VXScriptParser::VariableNode *variable = static_cast<VXScriptParser::VariableNode *>(tree->get_member(StringName(tc.member)).node);
		variable->initializer->reduced_value = tc.value;
		Variant value = tc.value;
		VXScriptCompiler::convert_initializer_value(value, variable);
		EXPECT_EQ(value.get_type(), tc.expected.get_type()) << tc.member;
		EXPECT_EQ(value, tc.expected) << tc.member;
	}
}

// --- Functions ---------------------------------------------------------------

TEST_F(VXScriptCompilerTest, ImplicitInitializerGivesTypedMembersTheirDefaults) {
	Compiled c;
	compile(c, "extends Node\n"
			   "var ints: Array[int]\n"
			   "var names: Dictionary[String, int]\n"
			   "var node: Node\n"
			   "var loose\n"
			   "var count: int\n"
			   "@onready var ready_count: int = 3\n"
			   "var start = 5\n"
			   "static var shared: int = 9\n");
	ASSERT_COMPILED(c);
	// ints, names, node (a line only), count, ready_count: typed defaults;
	// "loose" gets nothing; then the plain initializer of "start".
	EXPECT_EQ(joined(ops(c.script->implicit_initializer)),
			"LINE CONSTRUCT_TYPED_ARRAY LINE CONSTRUCT_TYPED_DICTIONARY LINE LINE CONSTRUCT_VALIDATED LINE CONSTRUCT_VALIDATED LINE ASSIGN END");
	ASSERT_NE(c.script->ready_initializer, nullptr);
	EXPECT_EQ(str(c.script->ready_initializer->name), "@implicit_ready");
	EXPECT_EQ(joined(ops(c.script->ready_initializer)), "LINE ASSIGN END");
	// Static variables are the static initializer's alone.
	ASSERT_NE(c.script->static_initializer_fn, nullptr);
	EXPECT_EQ(str(c.script->static_initializer_fn->name), "@static_initializer");
}

TEST_F(VXScriptCompilerTest, EmptyClassStillGetsAnImplicitInitializer) {
	Compiled c;
	compile(c, "extends RefCounted\n");
	ASSERT_COMPILED(c);
	ASSERT_NE(c.script->implicit_initializer, nullptr);
	EXPECT_EQ(joined(ops(c.script->implicit_initializer)), "END");
}

TEST_F(VXScriptCompilerTest, FunctionRecordsCarryTheirSignature) {
	Compiled c;
	compile(c, "extends RefCounted\n"
			   "func _init():\n\tpass\n"
			   "func nothing(a: int):\n\tpass\n"
			   "func gives() -> int:\n\treturn 1\n"
			   "func defaults(a, b = 1, c = 2, d = 3):\n\tpass\n"
			   "func rest(a, b, ...more):\n\tpass\n"
			   "static func util():\n\tpass\n");
	ASSERT_COMPILED(c);
	ASSERT_NE(c.function("_init"), nullptr);
	EXPECT_EQ(c.script->constructor_function, c.function("_init"));

	VXScriptFunction *nothing = c.function("nothing");
	EXPECT_EQ(nothing->return_type.kind, VXScriptDataType::BUILTIN);
	EXPECT_EQ(nothing->return_type.builtin_type, Variant::NIL);
	ASSERT_EQ(nothing->method_info.arguments.size(), 1);
	EXPECT_EQ(nothing->method_info.arguments[0].type, Variant::INT);
	EXPECT_EQ(nothing->_vararg_index, -1);

	VXScriptFunction *gives = c.function("gives");
	EXPECT_EQ(gives->return_type.builtin_type, Variant::INT);
	EXPECT_EQ(gives->method_info.return_info.type, Variant::INT);

	// Three defaults: one jump, three default assignments, four entries.
	VXScriptFunction *defaults = c.function("defaults");
	std::vector<std::string> d_ops = ops(defaults);
	EXPECT_EQ(count_of(d_ops, "JUMP_TO_DEFAULT_ARGUMENT"), 1);
	EXPECT_EQ(defaults->_default_arg_count, 3);
	EXPECT_EQ(defaults->default_arguments.size(), 4);
	EXPECT_EQ(defaults->method_info.default_args.size(), 3);
	EXPECT_EQ(count_of(ops(c.function("nothing")), "JUMP_TO_DEFAULT_ARGUMENT"), 0);

	// The rest parameter is the first local after the parameters.
	VXScriptFunction *rest = c.function("rest");
	EXPECT_NE(rest->method_info.flags & METHOD_FLAG_VARARG, 0u);
	EXPECT_EQ(rest->method_info.arguments.size(), 2);
	EXPECT_EQ(rest->_vararg_index, VXScriptFunction::FIXED_ADDRESSES_MAX + 2);

	EXPECT_NE(c.function("util")->method_info.flags & METHOD_FLAG_STATIC, 0u);
	EXPECT_TRUE(c.function("util")->_static);
}

TEST_F(VXScriptCompilerTest, StaticInitializerCallsOwnStaticInit) {
	Compiled c;
	compile(c, "extends RefCounted\n"
			   "static var a: int = 4\n"
			   "static var b = 5\n"
			   "static func _static_init():\n\tpass\n");
	ASSERT_COMPILED(c);
	const std::vector<std::string> s_ops = ops(c.script->static_initializer_fn);
	// Typed default of "a", then both initializers, then the call.
	EXPECT_EQ(joined(s_ops), "LINE CONSTRUCT_VALIDATED SET_STATIC_VARIABLE LINE ASSIGN SET_STATIC_VARIABLE LINE ASSIGN SET_STATIC_VARIABLE LINE CALL END");
	EXPECT_FALSE(c.script->function_table.has(StringName("@static_initializer")));
}

// --- Faults mended -----------------------------------------------------------

TEST_F(VXScriptCompilerTest, NativePropertyInStaticInitializerIsRefused) {
	// Static initializers run without an instance: reading or writing a
	// property of the engine class would need one. The analyzer refuses
	// it; so does the compiler when handed such a tree.
	Compiled c;
	compile(c, "extends Node\nstatic var s = name\n", false, "res://compiler_test.vx", false, true);
	ASSERT_EQ(c.parse_error, OK);
	EXPECT_NE(analyzer_errors(c).find("Cannot access non-static variable \"name\" from a static variable initializer."), std::string::npos) << analyzer_errors(c);
	EXPECT_EQ(c.error, ERR_COMPILATION_FAILED);
	EXPECT_EQ(str(c.message), "Cannot access non-static variable \"name\" from a static variable initializer.");
	EXPECT_EQ(c.line, 2);
	// The failed static initializer is not stored; the class is not valid.
	EXPECT_EQ(c.script->static_initializer_fn, nullptr);
	EXPECT_FALSE(c.script->valid);

	// A static function reading the same name is no static initializer: it
	// does not reach the native property either.
	Compiled f;
	compile(f, "extends Node\nstatic var s = 1\nfunc g():\n\treturn name\n");
	ASSERT_COMPILED(f);
	EXPECT_EQ(count_of(ops(f.function("g")), "GET_MEMBER"), 1);
}

TEST_F(VXScriptCompilerTest, EveryStatementGetsALineMarker) {
	Compiled c;
	compile(c, "extends RefCounted\nfunc f(x):\n\tvar a = x\n\tpass\n\tif a:\n\t\ta = 2\n\treturn a\n");
	ASSERT_COMPILED(c);
	// var, pass, if, the assignment inside, return.
	EXPECT_EQ(count_of(ops(c.function("f")), "LINE"), 5);
}

// --- Blocks and statements ---------------------------------------------------

struct StatementCase {
	const char *name;
	const char *body; // the body of f(x), one tab deep
	const char *expected;
};

class VXScriptCompilerStatements : public VXScriptCompilerTest, public ::testing::WithParamInterface<StatementCase> {};

TEST_P(VXScriptCompilerStatements, CompilesToExpectedOpcodes) {
	const StatementCase &tc = GetParam();
	std::string source = std::string("extends RefCounted\nfunc f(x):\n") + tc.body;
	Compiled c;
	compile(c, source.c_str());
	ASSERT_COMPILED(c);
	EXPECT_EQ(c.ops_of("f"), tc.expected) << tc.body;
}

INSTANTIATE_TEST_SUITE_P(Table, VXScriptCompilerStatements,
		::testing::Values(
				StatementCase{ "pass_is_a_line_only", "\tpass\n", "LINE END" },
				StatementCase{ "folded_constant_emits_nothing", "\treturn 1 + 2\n", "LINE RETURN END" },
				StatementCase{ "local_constant_emits_nothing", "\tconst K = 3\n\treturn K\n", "LINE LINE RETURN END" },
				// An untyped local without value outside any loop: nothing.
				StatementCase{ "untyped_local_fresh_slot", "\tvar a\n\treturn a\n", "LINE LINE RETURN END" },
				// A built-in local without value always starts at its default.
				StatementCase{ "builtin_local_reset", "\tvar a: int\n\treturn a\n", "LINE CONSTRUCT_VALIDATED LINE RETURN END" },
				StatementCase{ "assert_without_message", "\tassert(x)\n", "LINE ASSERT END" },
				StatementCase{ "if_else", "\tif x:\n\t\tpass\n\telse:\n\t\tpass\n", "LINE JUMP_IF_NOT LINE JUMP LINE END" },
				StatementCase{ "while_break_continue", "\twhile x:\n\t\tbreak\n\t\tcontinue\n", "LINE JUMP_IF_NOT LINE JUMP LINE JUMP JUMP END" }),
		[](const ::testing::TestParamInfo<StatementCase> &p_info) { return std::string(p_info.param.name); });

TEST_F(VXScriptCompilerTest, UntypedLocalInALoopStartsNullEveryIteration) {
	Compiled c;
	compile(c, "extends RefCounted\nfunc f(x):\n\twhile x:\n\t\tvar a\n\t\tx = a\n");
	ASSERT_COMPILED(c);
	// Reset at its declaration, and again (object-holding) when the loop ends.
	EXPECT_EQ(count_of(ops(c.function("f")), "ASSIGN_NULL"), 2);
}

TEST_F(VXScriptCompilerTest, BlockEndResetsOnlyObjectHoldingLocals) {
	Compiled c;
	compile(c, "extends RefCounted\nfunc f(x):\n\tif x:\n\t\tvar n: int = 1\n\t\tvar o: Object = null\n\t\tvar u = 2\n\t\tvar ints: Array[int] = []\n");
	ASSERT_COMPILED(c);
	// o and u can hold an object, n and the typed int array cannot.
	EXPECT_EQ(c.ops_of("f"), "LINE JUMP_IF_NOT LINE ASSIGN LINE ASSIGN LINE ASSIGN LINE CONSTRUCT_TYPED_ARRAY ASSIGN_TYPED_ARRAY ASSIGN_NULL ASSIGN_NULL END");
}

TEST_F(VXScriptCompilerTest, RangeLoopRegistersOneBeforeZero) {
	Compiled c;
	compile(c, "extends RefCounted\nfunc f(n):\n\tfor i in range(n):\n\t\tpass\n");
	ASSERT_COMPILED(c);
	VXScriptFunction *f = c.function("f");
	ASSERT_GE(f->constants.size(), 2);
	EXPECT_EQ(f->constants[0], Variant(int64_t(1)));
	EXPECT_EQ(f->constants[1], Variant(int64_t(0)));
}

TEST_F(VXScriptCompilerTest, VoidReturnOfAValueReturnsNull) {
	Compiled c;
	compile(c, "extends RefCounted\nfunc g():\n\treturn 1\nfunc f() -> void:\n\treturn g()\n");
	ASSERT_COMPILED(c);
	VXScriptFunction *f = c.function("f");
	// The call still runs; null is what comes back.
	EXPECT_EQ(count_of(ops(f), "CALL_RETURN") + count_of(ops(f), "CALL"), 1);
	bool has_null = false;
	for (int i = 0; i < f->constants.size(); i++) {
		has_null = has_null || f->constants[i].get_type() == Variant::NIL;
	}
	EXPECT_TRUE(has_null);
}

// --- Expression leaves -------------------------------------------------------

TEST_F(VXScriptCompilerTest, MemberReadsUseTheGetterExceptInsideIt) {
	Compiled c;
	compile(c, "extends RefCounted\n"
			   "var p = 1:\n\tget:\n\t\treturn p\n"
			   "func read():\n\treturn p\n");
	ASSERT_COMPILED(c);
	EXPECT_EQ(c.ops_of("@p_getter"), "LINE RETURN END");
	// The getter's result temporary may hold an object: it is nulled once
	// the statement is done.
	EXPECT_EQ(c.ops_of("read"), "LINE CALL_RETURN RETURN ASSIGN_NULL END");
}

TEST_F(VXScriptCompilerTest, NativePropertyAndMethodsOfSelf) {
	Compiled c;
	compile(c, "extends Node\nfunc f():\n\tvar n = name\n\tvar q = free\n\treturn [n, q]\n");
	ASSERT_COMPILED(c);
	std::vector<std::string> f_ops = ops(c.function("f"));
	EXPECT_EQ(count_of(f_ops, "GET_MEMBER"), 1);
	EXPECT_EQ(count_of(f_ops, "GET_NAMED"), 1);
}

TEST_F(VXScriptCompilerTest, FirstErrorWinsAndNamesItsPosition) {
	Compiled c;
	compile(c, "extends Node\nstatic var a = 1\nstatic var b =  owner\nstatic var d = name\n", false, "res://compiler_test.vx", false, true);
	ASSERT_EQ(c.parse_error, OK);
	EXPECT_EQ(c.error, ERR_COMPILATION_FAILED);
	EXPECT_EQ(str(c.message), "Cannot access non-static variable \"owner\" from a static variable initializer.");
	EXPECT_EQ(c.line, 3);
	EXPECT_EQ(c.column, 17);
}


// --- Reload replacement ------------------------------------------------------

TEST_F(VXScriptCompilerTest, RecompileRedirectsLambdaReferences) {
	struct Case {
		const char *new_source;
		bool maps; // to the new lambda at the same position, else to null
	};
	static const char *const OLD = "extends RefCounted\nfunc f(k):\n\tvar l = func(x, y = 1): return x + k\n\treturn l\n";
	static const Case CASES[] = {
		{ "extends RefCounted\nfunc f(k):\n\tvar l = func(x, y = 1): return x + k\n\treturn l\n", true },
		// A new default parameter still takes the old calls.
		{ "extends RefCounted\nfunc f(k):\n\tvar l = func(x, y = 1, z = 2): return x + k\n\treturn l\n", true },
		// A new required parameter, changed captures, another lambda in the
		// function: no counterpart.
		{ "extends RefCounted\nfunc f(k):\n\tvar l = func(x, y, z): return x + k\n\treturn l\n", false },
		{ "extends RefCounted\nfunc f(k):\n\tvar l = func(x, y = 1): return x\n\treturn l\n", false },
		{ "extends RefCounted\nfunc f(k):\n\tvar l = func(x, y = 1): return x + k\n\tvar m = func(): return 0\n\treturn l\n", false },
		// The function is gone.
		{ "extends RefCounted\nfunc g(k):\n\tvar l = func(x, y = 1): return x + k\n\treturn l\n", false },
	};
	for (const Case &tc : CASES) {
		Compiled first;
		compile(first, OLD);
		ASSERT_COMPILED(first);
		ASSERT_EQ(first.function("f")->lambdas.size(), 1);
		UpdatableFuncPtr ref(first.function("f")->lambdas[0]);

		Compiled second;
		second.script = first.script;
		compile(second, tc.new_source, false, "res://compiler_test.vx", true);
		ASSERT_COMPILED(second);
		if (tc.maps) {
			ASSERT_NE(second.function("f"), nullptr);
			EXPECT_EQ(ref.function, second.function("f")->lambdas[0]) << tc.new_source;
		} else {
			EXPECT_EQ(ref.function, nullptr) << tc.new_source;
		}
	}
}

// --- End to end --------------------------------------------------------------

struct RunCase {
	const char *name;
	const char *source; // static functions of a RefCounted script
	const char *function;
	std::vector<Variant> arguments;
	Variant expected;
};

class VXScriptCompilerRuns : public VXScriptCompilerTest, public ::testing::WithParamInterface<RunCase> {};

TEST_P(VXScriptCompilerRuns, CompiledFunctionGivesExpectedResult) {
	const RunCase &tc = GetParam();
	std::string source = std::string("extends RefCounted\n") + tc.source;
	Compiled c;
	compile(c, source.c_str());
	ASSERT_COMPILED(c);
	ASSERT_EQ(c.script->run_static_initializers(), OK);
	VXScriptFunction *f = c.function(tc.function);
	ASSERT_NE(f, nullptr);
	std::vector<const Variant *> args;
	for (const Variant &arg : tc.arguments) {
		args.push_back(&arg);
	}
	Callable::CallError ce;
	Variant result = f->call(nullptr, args.data(), int(args.size()), ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(result, tc.expected) << str(result.stringify()) << "\n" << tc.source;
}

Variant array_of(std::initializer_list<Variant> p_values) {
	Array array;
	for (const Variant &value : p_values) {
		array.push_back(value);
	}
	return array;
}

INSTANTIATE_TEST_SUITE_P(Table, VXScriptCompilerRuns,
		::testing::Values(
				RunCase{ "range_sum", "static func f(n):\n\tvar s = 0\n\tfor i in range(n):\n\t\ts += i\n\treturn s\n", "f", { Variant(int64_t(5)) }, Variant(int64_t(10)) },
				RunCase{ "range_step", "static func f():\n\tvar s = 0\n\tfor i in range(10, 0, -3):\n\t\ts = s * 100 + i\n\treturn s\n", "f", {}, Variant(int64_t(10070401)) },
				RunCase{ "list_loop", "static func f():\n\tvar s = \"\"\n\tfor w in [\"a\", \"b\", \"c\"]:\n\t\ts += w\n\treturn s\n", "f", {}, Variant("abc") },
				RunCase{ "defaults_all", "static func f(a, b = 2, c = 3):\n\treturn a + b * c\n", "f", { Variant(int64_t(1)) }, Variant(int64_t(7)) },
				RunCase{ "defaults_some", "static func f(a, b = 2, c = 3):\n\treturn a + b * c\n", "f", { Variant(int64_t(1)), Variant(int64_t(3)) }, Variant(int64_t(10)) },
				RunCase{ "while_break_continue", "static func f():\n\tvar i = 0\n\tvar s = 0\n\twhile true:\n\t\ti += 1\n\t\tif i > 6:\n\t\t\tbreak\n\t\tif i % 2 == 0:\n\t\t\tcontinue\n\t\ts += i\n\treturn s\n", "f", {}, Variant(int64_t(9)) },
				// A local declared without value starts null on every iteration.
				RunCase{ "loop_local_reset", "static func f():\n\tvar out = []\n\tfor i in range(3):\n\t\tvar a\n\t\tif i == 1:\n\t\t\ta = 5\n\t\tout.append(a)\n\treturn out\n", "f", {}, array_of({ Variant(), Variant(int64_t(5)), Variant() }) },
				RunCase{ "typed_local_default", "static func f():\n\tvar a: int\n\tvar v: Vector2\n\treturn [a, v]\n", "f", {}, array_of({ Variant(int64_t(0)), Variant(Vector2()) }) },
				RunCase{ "local_constant", "static func f():\n\tconst K = 4\n\treturn K * K\n", "f", {}, Variant(int64_t(16)) },
				RunCase{ "class_constant_and_enum", "const K = 3\nenum E { A, B = 7 }\nstatic func f():\n\treturn K + E.B\n", "f", {}, Variant(int64_t(10)) },
				RunCase{ "unnamed_enum_values", "enum { LOOSE = 3, NEXT, SCALED = LOOSE * 10 }\nconst C = NEXT + 1\nstatic func f():\n\treturn [LOOSE, NEXT, SCALED, C]\n", "f", {}, array_of({ Variant(int64_t(3)), Variant(int64_t(4)), Variant(int64_t(30)), Variant(int64_t(5)) }) },
				RunCase{ "static_variables", "static var s = 3\nstatic var t: int\nstatic func f():\n\tt += s\n\treturn t + s\n", "f", {}, Variant(int64_t(6)) },
				RunCase{ "static_calls", "static func g(x):\n\treturn x * 2\nstatic func f():\n\treturn g(4) + 1\n", "f", {}, Variant(int64_t(9)) },
				RunCase{ "if_elif_else", "static func f(x):\n\tif x < 0:\n\t\treturn -1\n\telif x == 0:\n\t\treturn 0\n\telse:\n\t\treturn 1\n", "f", { Variant(int64_t(0)) }, Variant(int64_t(0)) },
				RunCase{ "void_return_gives_null", "static func g():\n\treturn 5\nstatic func f() -> void:\n\treturn g()\n", "f", {}, Variant() },
				RunCase{ "rest_parameter", "static func f(a, ...more):\n\treturn [a, more]\n", "f", { Variant(int64_t(1)), Variant(int64_t(2)), Variant(int64_t(3)) }, array_of({ Variant(int64_t(1)), array_of({ Variant(int64_t(2)), Variant(int64_t(3)) }) }) }),
		[](const ::testing::TestParamInfo<RunCase> &p_info) { return std::string(p_info.param.name); });

TEST_F(VXScriptCompilerTest, InstanceRunsMemberDefaultsInitializersAndAccessors) {
	Compiled c;
	compile(c, "extends RefCounted\n"
			   "var a: int\n"
			   "var b = 5\n"
			   "var c: Array[int]\n"
			   "var p = 1:\n\tget:\n\t\treturn p * 10\n\tset(v):\n\t\tp = v + 1\n"
			   "func f():\n\tp = 4\n\treturn [a, b, c, p]\n");
	ASSERT_COMPILED(c);
	Ref<RefCounted> object;
	object.instantiate();
	object->set_script(Variant(c.script.ptr()));
	ASSERT_NE(object->get_script_instance(), nullptr);
	Callable::CallError ce;
	Variant result = object->callp(StringName("f"), nullptr, 0, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
	// The setter stored 5, the getter reads it times ten.
	EXPECT_EQ(result, array_of({ Variant(int64_t(0)), Variant(int64_t(5)), Variant(Array()), Variant(int64_t(50)) })) << str(result.stringify());
	object->set_script(Variant());
}

// --- Token forms -------------------------------------------------------------

TEST_F(VXScriptCompilerTest, TextAndBinaryTokensCompileToTheSameCode) {
	static const char *const SOURCES[] = {
		"extends RefCounted\nvar a: int = 3\nfunc f(x, y = 2):\n\tvar s = 0\n\tfor i in range(x):\n\t\ts += i * y\n\treturn s\n",
		"extends Node\n@onready var l = 1\nstatic var st := 4\nfunc g():\n\tmatch l:\n\t\t1:\n\t\t\treturn name\n\t\t_:\n\t\t\treturn [1, {\"k\": 2}]\n",
		"extends RefCounted\nclass Inner:\n\tvar v = 1\n\tfunc h(p):\n\t\twhile p > 0:\n\t\t\tp -= 1\n\t\treturn p if p else -p\n",
	};
	for (const char *source : SOURCES) {
		Compiled text;
		compile(text, source);
		ASSERT_COMPILED(text);
		Compiled binary;
		compile(binary, source, true, "res://compiler_test.vxc");
		ASSERT_COMPILED(binary);
		for (const KeyValuePair<StringName, VXScriptFunction *> &E : text.script->function_table) {
			VXScriptFunction *other = binary.function(String(E.key).utf8().get_data());
			ASSERT_NE(other, nullptr) << str(E.key);
			EXPECT_EQ(E.value->code, other->code) << source << " / " << str(E.key);
			EXPECT_EQ(E.value->constants, other->constants) << source;
		}
		EXPECT_EQ(text.script->implicit_initializer->code, binary.script->implicit_initializer->code) << source;
	}
}

} // namespace
