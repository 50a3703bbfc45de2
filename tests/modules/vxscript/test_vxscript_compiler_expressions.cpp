// Calls, operators, containers, subscripts, lambdas, assignments and match
// statements, compiled from source and run: each case's run() result, and
// for some the instructions a construct becomes.
#include "tests/modules/vxscript/vxscript_code_dump.h"
#include "tests/modules/vxscript/vxscript_runner.h"

#include "modules/vxscript/vxscript_analyzer.h"
#include "modules/vxscript/vxscript_compiler.h"
#include "modules/vxscript/vxscript_function_state.h"
#include "modules/vxscript/vxscript_tokenizer_buffer.h"
#include "scene/resources/placeholder_textures.h"

#include "core/variant/array.h"
#include "core/variant/dictionary.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct RunCase {
	const char *name;
	const char *body;
	Variant expected;
};

class VXScriptCompilerExpressions : public VXScriptRunner {
protected:
	// An engine class with a Vector2 property ("size"), registered before
	// the language lists the engine classes.
	static void SetUpTestSuite() {
		ClassDB::register_class<PlaceholderTexture2D>();
		VXScriptRunner::SetUpTestSuite();
	}

	// A RefCounted script whose members and helpers come first, then run().
	Variant run_case(const RunCase &p_case, const char *p_members = "") {
		const std::string source = std::string("extends RefCounted\n") + p_members + "func run():\n" + p_case.body;
		Ref<VXScript> script = load(std::string(p_case.name) + ".vx", source);
		if (script.is_null() || !script->is_valid()) {
			ADD_FAILURE() << p_case.name << " does not compile:\n"
						  << source;
			return Variant();
		}
		const Variant object = instantiate(script);
		return call(object, "run");
	}

	void run_table(const std::vector<RunCase> &p_cases, const char *p_members = "") {
		for (const RunCase &c : p_cases) {
			SCOPED_TRACE(c.name);
			const Variant result = run_case(c, p_members);
			EXPECT_EQ(result, c.expected) << str(result.stringify()) << " from\n"
										  << c.body;
		}
	}
};

Array array_of(std::initializer_list<Variant> p_values) {
	Array array;
	for (const Variant &value : p_values) {
		array.push_back(value);
	}
	return array;
}

// --- Calls ------------------------------------------------------------------

TEST_F(VXScriptCompilerExpressions, CallForms) {
	run_table({
				  { "construct", "\treturn Vector2(1, 2)\n", Vector2(1, 2) },
				  { "utility", "\treturn absi(-3)\n", 3 },
				  { "script_utility", "\treturn len([1, 2, 3])\n", 3 },
				  { "native_method_on_self", "\treturn get_class()\n", "RefCounted" },
				  { "script_method_on_self", "\treturn twice(4)\n", 8 },
				  { "static_method", "\treturn half(8)\n", 4 },
				  { "builtin_method", "\tvar s := \"abc\"\n\treturn s.to_upper()\n", "ABC" },
				  { "untyped_method", "\tvar s = \"abc\"\n\treturn s.length()\n", 3 },
				  { "native_method_on_value", "\tvar o := RefCounted.new()\n\treturn o.get_class()\n", "RefCounted" },
				  { "builtin_static", "\treturn Vector2.from_angle(0.0)\n", Vector2(1, 0) },
				  { "call_as_statement", "\ttwice(1)\n\treturn 5\n", 5 },
			  },
		"func twice(x):\n\treturn x * 2\nstatic func half(x):\n\treturn x / 2\n");
}

TEST_F(VXScriptCompilerExpressions, AStatementCallDiscardsItsResult) {
	Ref<VXScript> script = load("discard.vx", "extends RefCounted\nfunc f():\n\treturn 1\nfunc run():\n\tf()\n\tvar x = f()\n");
	ASSERT_TRUE(script.is_valid());
	const std::vector<std::string> ops = opcodes(script, "run");
	EXPECT_EQ(count(ops, "CALL_SELF"), 0);
	EXPECT_EQ(count(ops, "CALL") + count(ops, "CALL_RETURN"), 2);
	EXPECT_EQ(count(ops, "CALL"), 1);
}

// --- Operators, containers, subscripts ---------------------------------------

TEST_F(VXScriptCompilerExpressions, Operators) {
	run_table({
				  { "arithmetic", "\treturn 2 + 3 * 4\n", 14 },
				  { "unary", "\tvar x = 5\n\treturn -x\n", -5 },
				  { "and_short_circuit", "\tvar r = false and bump()\n\treturn [r, hits]\n", array_of({ false, 0 }) },
				  { "and_both", "\tvar r = true and bump()\n\treturn [r, hits]\n", array_of({ true, 1 }) },
				  { "or_short_circuit", "\tvar r = true or bump()\n\treturn [r, hits]\n", array_of({ true, 0 }) },
				  { "or_both", "\tvar r = false or bump()\n\treturn [r, hits]\n", array_of({ true, 1 }) },
				  { "ternary_runs_one_side", "\tvar c = true\n\tvar r = 1 if c else bump()\n\treturn [r, hits]\n", array_of({ 1, 0 }) },
				  { "type_test", "\tvar x = 3\n\treturn [x is int, x is String]\n", array_of({ true, false }) },
				  { "cast", "\tvar x = 3\n\treturn x as float\n", 3.0 },
				  { "array_literal", "\tvar a = 1\n\treturn [a, a + 1]\n", array_of({ 1, 2 }) },
				  { "empty_array", "\treturn []\n", Array() },
				  { "subscript_read", "\tvar a = [10, 20]\n\tvar i = 1\n\treturn a[i]\n", 20 },
				  { "attribute_read", "\tvar v = Vector2(3, 4)\n\treturn v.y\n", 4.0 },
				  { "self_member", "\treturn self.hits\n", 0 },
			  },
		"var hits = 0\nfunc bump():\n\thits += 1\n\treturn true\n");
}

TEST_F(VXScriptCompilerExpressions, DictionaryLiteralKeys) {
	Dictionary bare;
	bare[StringName("a")] = 1;
	Dictionary expression_keys;
	expression_keys["a"] = 1;
	expression_keys[2] = 3;
	run_table({
		{ "bare_name_keys", "\treturn { a = 1 }\n", bare },
		{ "expression_keys", "\tvar two = 2\n\treturn { \"a\": 1, two: 3 }\n", expression_keys },
		{ "empty_dictionary", "\treturn {}\n", Dictionary() },
	});
	Ref<VXScript> script = load("bare_keys.vx", "extends RefCounted\nfunc run():\n\treturn { a = 1 }\n");
	ASSERT_TRUE(script.is_valid());
	const Dictionary result = call(instantiate(script), "run");
	ASSERT_EQ(result.size(), 1);
	EXPECT_EQ(result.keys()[0].get_type(), Variant::STRING_NAME);
}

TEST_F(VXScriptCompilerExpressions, SelfMemberReadsNameTheStorage) {
	Ref<VXScript> script = load("self_read.vx", "extends RefCounted\nvar plain = 1\nvar guarded = 2:\n\tget:\n\t\treturn guarded + 10\nfunc run():\n\treturn [self.plain, self.guarded]\n");
	ASSERT_TRUE(script.is_valid());
	EXPECT_EQ(call(instantiate(script), "run"), Variant(array_of({ 1, 12 })));
	// The plain member costs nothing; the guarded one is a named read.
	const std::vector<std::string> ops = opcodes(script, "run");
	EXPECT_EQ(count(ops, "GET_NAMED") + count(ops, "GET_NAMED_VALIDATED"), 1);
}

// Inside an accessor, self.x names the accessor itself: refused.
TEST_F(VXScriptCompilerExpressions, SelfAccessInsideItsOwnAccessorIsRefused) {
	struct Case {
		const char *file;
		const char *source;
		const char *message;
	};
	const Case cases[] = {
		{ "own_getter.vx", "extends RefCounted\nvar x = 1:\n\tget:\n\t\treturn self.x\n", "Must use 'x' instead of 'self.x' in getter." },
		{ "own_setter.vx", "extends RefCounted\nvar x = 1:\n\tset(value):\n\t\tself.x = value\n", "Must use 'x' instead of 'self.x' in setter." },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.file);
		dir.write_res(c.file, c.source);
		ErrorCapture errors;
		Error err = OK;
		Ref<VXScript> script = ResourceLoader::load(String("res://") + c.file, "", ResourceFormatLoader::CACHE_MODE_IGNORE, &err);
		EXPECT_TRUE(script.is_null() || !script->is_valid());
		EXPECT_TRUE(errors.contains(c.message));
	}
}

// One script of every construct whose code is pinned below.
const char *const EXPECTED_CODE_SOURCE =
	"extends PlaceholderTexture2D\n"
	"var w := Vector2():\n\tset(v):\n\t\tw = v\n"
	"var g = 1:\n\tget:\n\t\treturn g\n"
	"static var sv := Vector2()\n"
	"static var ss = 0:\n\tset(v):\n\t\tss = v\n"
	"func a(x, y):\n\treturn x and y\n"
	"func o(x, y):\n\treturn x or y\n"
	"func t(c):\n\treturn 1 if c else 2\n"
	"func m1(v):\n\tmatch v:\n\t\t_:\n\t\t\tpass\n"
	"func b():\n\tsize.x += 2\n"
	"func p():\n\tsize += Vector2(1, 1)\n"
	"func d():\n\tw.x = 1\n"
	"func e():\n\tsv.y = 3\n"
	"func q():\n\tg += 1\n"
	"func r():\n\tss = 2\n";

// The code each construct becomes, pinned for one small script: and/or jump
// over their right side, a conditional runs one side, a lone wildcard is a
// plain true, an engine property chain reads, changes and stores the copy
// back, a member with setter works on a copy and calls the setter once, a
// static variable is stored through a typed temporary, a compound store to a
// member with getter reads through the getter and writes the storage, and a
// static variable's setter is called on the class.
TEST_F(VXScriptCompilerExpressions, ExpectedCode) {
	Ref<VXScript> script = load("expected_code.vx", EXPECTED_CODE_SOURCE);
	ASSERT_TRUE(script.is_valid() && script->is_valid());
	struct Case {
		const char *function;
		std::vector<std::string> code;
	};
	const Case cases[] = {
		{ "a", { "0: OPCODE_LINE 13", "2: OPCODE_JUMP_IF_NOT s3 ->12", "5: OPCODE_JUMP_IF_NOT s4 ->12", "8: OPCODE_ASSIGN_TRUE s5", "10: OPCODE_JUMP ->14", "12: OPCODE_ASSIGN_FALSE s5", "14: OPCODE_RETURN s5", "16: OPCODE_ASSIGN_NULL s5", "18: OPCODE_END" } },
		{ "o", { "0: OPCODE_LINE 15", "2: OPCODE_JUMP_IF s3 ->12", "5: OPCODE_JUMP_IF s4 ->12", "8: OPCODE_ASSIGN_FALSE s5", "10: OPCODE_JUMP ->14", "12: OPCODE_ASSIGN_TRUE s5", "14: OPCODE_RETURN s5", "16: OPCODE_ASSIGN_NULL s5", "18: OPCODE_END" } },
		{ "t", { "0: OPCODE_LINE 17", "2: OPCODE_JUMP_IF_NOT s3 ->10", "5: OPCODE_ASSIGN s4 c0", "8: OPCODE_JUMP ->13", "10: OPCODE_ASSIGN s4 c1", "13: OPCODE_RETURN s4", "15: OPCODE_END" } },
		{ "m1", { "0: OPCODE_LINE 19", "2: OPCODE_ASSIGN s4 s3", "5: OPCODE_CALL_UTILITY #2 s4 s5 1 \"typeof\"", "11: OPCODE_LINE 20", "13: OPCODE_ASSIGN_TRUE s6", "15: OPCODE_JUMP_IF_NOT s6 ->22", "18: OPCODE_ASSIGN_NULL s6", "20: OPCODE_LINE 21", "22: OPCODE_END" } },
		{ "b", { "0: OPCODE_LINE 23", "2: OPCODE_GET_MEMBER s3 \"size\"", "5: OPCODE_GET_NAMED_VALIDATED s3 s5 getters[0]", "9: OPCODE_OPERATOR_VALIDATED s5 c0 s4 operator_funcs[0]", "14: OPCODE_SET_NAMED_VALIDATED s3 s4 setters[0]", "18: OPCODE_SET_MEMBER s3 \"size\"", "21: OPCODE_END" } },
		{ "p", { "0: OPCODE_LINE 25", "2: OPCODE_GET_MEMBER s4 \"size\"", "5: OPCODE_OPERATOR_VALIDATED s4 c0 s3 operator_funcs[0]", "10: OPCODE_SET_MEMBER s3 \"size\"", "13: OPCODE_END" } },
		{ "d", { "0: OPCODE_LINE 27", "2: OPCODE_ASSIGN s3 m0", "5: OPCODE_SET_NAMED_VALIDATED s3 c0 setters[0]", "9: OPCODE_CALL #3 s3 s0 s4 1 \"@w_setter\"", "16: OPCODE_ASSIGN_NULL s4", "18: OPCODE_END" } },
		{ "e", { "0: OPCODE_LINE 29", "2: OPCODE_GET_STATIC_VARIABLE s3 c0 0", "6: OPCODE_SET_NAMED_VALIDATED s3 c1 setters[0]", "10: OPCODE_ASSIGN s4 s3", "13: OPCODE_SET_STATIC_VARIABLE s4 c0 0", "17: OPCODE_END" } },
		{ "q", { "0: OPCODE_LINE 31", "2: OPCODE_CALL_RETURN #2 s0 s4 0 \"@g_getter\"", "8: OPCODE_OPERATOR s4 c0 s3 6 0 0 0 0", "17: OPCODE_ASSIGN m1 s3", "20: OPCODE_ASSIGN_NULL s4", "22: OPCODE_ASSIGN_NULL s3", "24: OPCODE_END" } },
		{ "r", { "0: OPCODE_LINE 33", "2: OPCODE_CALL #3 c1 s1 s3 1 \"@ss_setter\"", "9: OPCODE_ASSIGN_NULL s3", "11: OPCODE_END" } },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.function);
		VXScriptFunction *const *function = script->function_table.getptr(StringName(c.function));
		ASSERT_NE(function, nullptr);
		EXPECT_EQ(vxscript_dump::instructions(*function), c.code) << vxscript_dump::function_text(*function);
	}
}

// Forms chosen from the static types: an awaited method of a value is
// always the suspending call by name, even when a method bind exists; a
// constant name index reads like an attribute; a cast to no type is the
// operand itself; a folded call is a constant.
TEST_F(VXScriptCompilerExpressions, FormsFollowTheStaticTypes) {
	Ref<VXScript> script = load("forms.vx",
		"extends RefCounted\n"
		"func awaited(o: Object):\n\tawait o.get_class()\n"
		"func bound(o: Object):\n\to.get_class()\n"
		"func name_index(d):\n\treturn d[&\"k\"]\n"
		"func key_index(d):\n\treturn d[\"k\"]\n"
		"func untyped_cast(x):\n\treturn x as Variant\n"
		"func folded():\n\treturn int(2.5)\n");
	ASSERT_TRUE(script.is_valid() && script->is_valid());
	struct Case {
		const char *function;
		std::vector<std::string> opcodes;
	};
	const Case cases[] = {
		{ "awaited", { "LINE", "CALL_ASYNC", "AWAIT", "AWAIT_RESUME", "END" } },
		{ "bound", { "LINE", "CALL_METHOD_BIND_VALIDATED_RETURN", "END" } },
		{ "name_index", { "LINE", "GET_NAMED", "RETURN", "ASSIGN_NULL", "END" } },
		{ "key_index", { "LINE", "GET_KEYED", "RETURN", "ASSIGN_NULL", "END" } },
		{ "untyped_cast", { "LINE", "RETURN", "END" } },
		{ "folded", { "LINE", "RETURN", "END" } },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.function);
		EXPECT_EQ(opcodes(script, c.function), c.opcodes);
	}
}

// The compiled token form of a source compiles to the same code as its text.
TEST_F(VXScriptCompilerExpressions, TextAndBinaryTokensGiveTheSameCode) {
	Ref<VXScript> text = load("text_form.vx", EXPECTED_CODE_SOURCE);
	ASSERT_TRUE(text.is_valid() && text->is_valid());

	VXScriptParser parser;
	ASSERT_EQ(parser.parse_binary(VXScriptTokenizerBuffer::parse_code_string(from_utf8(EXPECTED_CODE_SOURCE), VXScriptTokenizerBuffer::COMPRESS_NONE), "res://text_form.vx"), OK);
	VXScriptAnalyzer analyzer(&parser);
	ASSERT_EQ(analyzer.analyze(), OK);
	Ref<VXScript> binary;
	binary.instantiate();
	binary->script_path = "res://text_form.vx";
	VXScriptCompiler compiler;
	ASSERT_EQ(compiler.compile(&parser, binary.ptr(), false), OK) << str(compiler.get_error());

	ASSERT_EQ(text->function_table.size(), binary->function_table.size());
	for (const KeyValuePair<StringName, VXScriptFunction *> &E : text->function_table) {
		SCOPED_TRACE(str(E.key));
		VXScriptFunction *const *other = binary->function_table.getptr(E.key);
		ASSERT_NE(other, nullptr);
		EXPECT_EQ(vxscript_dump::instructions(*other), vxscript_dump::instructions(E.value));
	}
}

// --- Lambdas and await --------------------------------------------------------

TEST_F(VXScriptCompilerExpressions, LambdasCaptureAndAwaitResumes) {
	run_table({
				  { "capture", "\tvar base = 10\n\tvar add = func(x): return base + x\n\treturn add.call(5)\n", 15 },
				  { "capture_is_a_copy", "\tvar base = 10\n\tvar get_base = func(): return base\n\tbase = 20\n\treturn get_base.call()\n", 10 },
				  { "self_lambda", "\tvar f = func(): return hits + 1\n\treturn f.call()\n", 1 },
				  { "no_await_needed", "\tvar v = await 3\n\treturn v\n", 3 },
			  },
		"var hits = 0\n");
}

TEST_F(VXScriptCompilerExpressions, AwaitOnASignalResumesTheCall) {
	Ref<VXScript> script = load("await_signal.vx",
		"extends RefCounted\n"
		"signal ping(value)\n"
		"var got = -1\n"
		"func wait():\n"
		"\tgot = await ping\n"
		"\treturn got + 1\n"
		"func outer():\n"
		"\treturn await wait()\n");
	ASSERT_TRUE(script.is_valid() && script->is_valid());
	const Variant object = instantiate(script);
	const Variant state = call(object, "outer");
	ASSERT_TRUE(state.get_validated_object() != nullptr);
	EXPECT_EQ(str(state.get_validated_object()->get_class()), "VXScriptFunctionState");
	object.get_validated_object()->emit_signal("ping", 41);
	EXPECT_EQ(object.get_validated_object()->get("got"), Variant(41));
}

// The object a call waits on is freed: the call never resumes, and a direct
// resume says why.
TEST_F(VXScriptCompilerExpressions, AwaitOfAFreedInstanceNeverResumes) {
	Ref<VXScript> script = load("await_freed.vx",
		"extends Object\n"
		"func wait(s):\n"
		"\tvar v = await s\n"
		"\treturn v\n");
	ASSERT_TRUE(script.is_valid() && script->is_valid());
	Object *emitter = memnew(Object);
	emitter->add_user_signal(MethodInfo("ping", PropertyInfo(Variant::NIL, "value")));
	Object *object = memnew(Object);
	object->set_script(Variant(script.ptr()));
	const Ref<VXScriptFunctionState> state = call(object, "wait", { Signal(emitter, "ping") });
	ASSERT_TRUE(state.is_valid());
	EXPECT_TRUE(state->is_valid(true));

	memdelete(object);
	EXPECT_FALSE(state->is_valid(true));
	EXPECT_EQ(emitter->emit_signal("ping", 1), OK);
	ErrorCapture errors;
	EXPECT_EQ(state->resume(1), Variant());
	EXPECT_TRUE(errors.contains("Resumed function 'wait()' after await, but class instance is gone."));
	memdelete(emitter);
}

// --- Assignments ----------------------------------------------------------------

TEST_F(VXScriptCompilerExpressions, Assignments) {
	run_table({
				  { "local", "\tvar x = 1\n\tx = 2\n\treturn x\n", 2 },
				  { "compound", "\tvar x = 1\n\tx += 4\n\treturn x\n", 5 },
				  { "member", "\tplain = 3\n\treturn plain\n", 3 },
				  { "member_chain_without_setter", "\tvec.x = 3\n\treturn vec\n", Vector2(3, 0) },
				  { "member_chain_compound", "\tvec.y += 2\n\tvec.y += 2\n\treturn vec\n", Vector2(0, 4) },
				  { "nested_containers", "\tgrid[0][1] = 9\n\treturn grid\n", array_of({ array_of({ 0, 9 }) }) },
				  { "untyped_chain_writes_back", "\tvar d = {\"v\": Vector2()}\n\td[\"v\"].x = 7\n\treturn d[\"v\"]\n", Vector2(7, 0) },
				  { "typed_chain_writes_back", "\tvar arr: Array[Vector2] = [Vector2()]\n\tarr[0].y = 5\n\treturn arr[0]\n", Vector2(0, 5) },
				  { "setter_called_once", "\twatched.x = 1\n\twatched.y = 2\n\treturn [watched, sets]\n", array_of({ Vector2(1, 2), 2 }) },
				  { "untyped_member_chain", "\tbox[\"v\"].x = 7\n\treturn box[\"v\"]\n", Vector2(7, 0) },
				  { "static_variable", "\tcounter = 4\n\tcounter += 1\n\treturn counter\n", 5 },
				  { "static_chain", "\tshared.x = 6\n\treturn shared\n", Vector2(6, 0) },
				  // Read through the getter (1 + 10), stored as 12, read again (+ 10).
				  { "getter_member_compound", "\tread_twice += 1\n\treturn read_twice\n", 22 },
			  },
		"var plain = 0\n"
		"var vec := Vector2()\n"
		"var grid = [[0, 0]]\n"
		"var box = {\"v\": Vector2()}\n"
		"var sets = 0\n"
		"var watched := Vector2():\n\tset(value):\n\t\twatched = value\n\t\tsets += 1\n"
		"var read_twice = 1:\n\tget:\n\t\treturn read_twice + 10\n"
		"static var counter = 0\n"
		"static var shared := Vector2()\n");
}

TEST_F(VXScriptCompilerExpressions, WriteBackIsGuardedOnlyForUntypedLinks) {
	Ref<VXScript> script = load("write_back.vx",
		"extends RefCounted\n"
		"var m = {\"v\": Vector2()}\n"
		"func untyped():\n\tvar d = {\"v\": Vector2()}\n\td[\"v\"].x = 7\n"
		"func untyped_member():\n\tm[\"v\"].x = 7\n"
		"func typed_objects():\n\tvar n := Node.new()\n\tn.name = \"a\"\n\tn.free()\n"
		"func typed_values():\n\tvar arr: Array[Vector2] = [Vector2()]\n\tarr[0].y = 5\n");
	ASSERT_TRUE(script.is_valid() && script->is_valid());
	// The link d["v"] is written back under a guard; the local d itself was
	// changed in place.
	EXPECT_EQ(count(opcodes(script, "untyped"), "JUMP_IF_SHARED"), 1);
	// A member root is stored back too, under its own guard.
	EXPECT_EQ(count(opcodes(script, "untyped_member"), "JUMP_IF_SHARED"), 2);
	EXPECT_EQ(count(opcodes(script, "typed_objects"), "JUMP_IF_SHARED"), 0);
	EXPECT_EQ(count(opcodes(script, "typed_values"), "JUMP_IF_SHARED"), 0);
}

// --- Match ------------------------------------------------------------------------

TEST_F(VXScriptCompilerExpressions, MatchPatterns) {
	run_table({
				  { "literal", "\treturn pick(2)\n", "two" },
				  { "two_literals", "\treturn pick(3)\n", "three or four" },
				  { "string_matches_string_name", "\treturn pick(&\"name\")\n", "string" },
				  { "expression_needs_same_type", "\treturn pick(5.0)\n", "other" },
				  { "expression", "\treturn pick(5)\n", "five" },
				  { "array_exact", "\treturn pick([1, 2])\n", "pair 2" },
				  { "array_rest", "\treturn pick([7, 8, 9])\n", "seven and more" },
				  { "empty_array", "\treturn pick([])\n", "empty" },
				  { "dictionary_key_only", "\treturn pick({\"k\": 1})\n", "has k" },
				  { "dictionary_value", "\treturn pick({\"v\": 4, \"w\": 0})\n", "v is 4" },
				  { "bind_with_guard", "\treturn pick(100)\n", "big 100" },
				  { "wildcard", "\treturn pick(-1)\n", "other" },
				  { "no_branch", "\tvar r = \"none\"\n\tmatch 1:\n\t\t2:\n\t\t\tr = \"two\"\n\treturn r\n", "none" },
			  },
		"const FIVE = 5\n"
		"func pick(x):\n"
		"\tmatch x:\n"
		"\t\t2:\n\t\t\treturn \"two\"\n"
		"\t\t3, 4:\n\t\t\treturn \"three or four\"\n"
		"\t\t\"name\":\n\t\t\treturn \"string\"\n"
		"\t\tFIVE:\n\t\t\treturn \"five\"\n"
		"\t\t[1, var second]:\n\t\t\treturn \"pair \" + str(second)\n"
		"\t\t[7, ..]:\n\t\t\treturn \"seven and more\"\n"
		"\t\t[]:\n\t\t\treturn \"empty\"\n"
		"\t\t{\"k\"}:\n\t\t\treturn \"has k\"\n"
		"\t\t{\"v\": 4, ..}:\n\t\t\treturn \"v is 4\"\n"
		"\t\tvar n when typeof(n) == TYPE_INT and n > 50:\n\t\t\treturn \"big \" + str(n)\n"
		"\t\t_:\n\t\t\treturn \"other\"\n");
}

TEST_F(VXScriptCompilerExpressions, GuardRunsOnlyAfterAMatch) {
	run_table({
				  { "guard_skipped", "\tmatch 1:\n\t\t2 when bump():\n\t\t\tpass\n\treturn hits\n", 0 },
				  { "guard_run", "\tmatch 2:\n\t\t2 when bump():\n\t\t\tpass\n\treturn hits\n", 1 },
			  },
		"var hits = 0\nfunc bump():\n\thits += 1\n\treturn true\n");
}

} // namespace
