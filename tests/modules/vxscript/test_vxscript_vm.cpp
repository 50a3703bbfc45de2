// The virtual machine run over hand-made code words: the frame (arguments,
// defaults, rest arguments, typed arguments, the error path and the stack
// limits) and the opcode families of operators, access, assignments, casts,
// control flow and type adjustment, with their report texts.
//
// Hand-made records skip the generator, so every bound and address check of
// the machine is live here.
#include "modules/vxscript/vxscript.h"
#include "modules/vxscript/vxscript_function.h"
#include "modules/vxscript/vxscript_vm_macros.h"
#include "tests/modules/vxscript/vxscript_vm_code.h"

#include "core/object/class_db.h"
#include "core/object/ref_counted.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "tests/core/object/script_test_fakes.h"
#include "tests/modules/vxscript/vxscript_test_support.h"
#include "tests/support/scripted_instance.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <pthread.h>
#include <vector>

namespace {

using F = VXScriptFunction;
using namespace vxvm_code;

VXScriptDataType builtin(Variant::Type p_type) {
	VXScriptDataType t;
	t.kind = VXScriptDataType::BUILTIN;
	t.builtin_type = p_type;
	return t;
}

VXScriptDataType typed_array(Variant::Type p_element) {
	VXScriptDataType t = builtin(Variant::ARRAY);
	t.container_element_types.push_back(builtin(p_element));
	return t;
}

Array int_array(std::initializer_list<int> p_values) {
	Array a;
	a.set_typed(Variant::INT, StringName(), Variant());
	for (int v : p_values) {
		a.push_back(v);
	}
	return a;
}

// The script error a failing instruction reports.
std::string script_error(const std::string &p_text) {
	return "SCRIPT ERROR: " + p_text;
}

} // namespace

// --- Frame ---------------------------------------------------------------------

TEST(VXScriptVM, EndAloneReturnsNil) {
	Code c({ F::OPCODE_END }, 3);
	Callable::CallError err;
	err.error = Callable::CallError::CALL_METHOD_NOT_FOUND;
	EXPECT_EQ(c.run({}, &err), Variant());
	EXPECT_EQ(err.error, Callable::CallError::CALL_OK);
}

TEST(VXScriptVM, RecordWithoutRoomForTheFixedSlotsStillRuns) {
	Code c({ F::OPCODE_RETURN, S(1) }, 0);
	ErrorCapture errors;
	EXPECT_EQ(c.run(), Variant());
	EXPECT_TRUE(errors.contains(script_error("Bad address index.")));
}

TEST(VXScriptVM, ReturnsAnArgument) {
	Code c({ F::OPCODE_RETURN, S(3), F::OPCODE_END }, 4);
	c.fn._argument_count = 1;
	c.fn.argument_types.push_back(VXScriptDataType());
	EXPECT_EQ(c.run({ 42 }), Variant(42));
}

TEST(VXScriptVM, ArgumentCountsAreChecked) {
	// f(a, b = 5): returns b; default entry 1 assigns 5 to b.
	Code c({ F::OPCODE_JUMP_TO_DEFAULT_ARGUMENT, /*1*/ F::OPCODE_ASSIGN, S(4), K(0), /*4*/ F::OPCODE_RETURN, S(4) }, 5, { 5 });
	c.fn._argument_count = 2;
	c.fn.argument_types.push_back(VXScriptDataType());
	c.fn.argument_types.push_back(VXScriptDataType());
	c.fn.default_arguments.push_back(4);
	c.fn.default_arguments.push_back(1);
	c.finish();

	Callable::CallError err;
	EXPECT_EQ(c.run({ 1, 2 }, &err), Variant(2));
	EXPECT_EQ(err.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(c.run({ 1 }, &err), Variant(5));
	EXPECT_EQ(err.error, Callable::CallError::CALL_OK);

	EXPECT_EQ(c.run({}, &err), Variant());
	EXPECT_EQ(err.error, Callable::CallError::CALL_TOO_FEW_ARGUMENTS);
	EXPECT_EQ(err.expected, 1);
	EXPECT_EQ(c.run({ 1, 2, 3 }, &err), Variant());
	EXPECT_EQ(err.error, Callable::CallError::CALL_TOO_MANY_ARGUMENTS);
	EXPECT_EQ(err.expected, 2);
}

TEST(VXScriptVM, RestArgumentCollectsTheExtraArguments) {
	Code c({ F::OPCODE_RETURN, S(4) }, 5);
	c.fn._argument_count = 1;
	c.fn.argument_types.push_back(VXScriptDataType());
	c.fn._vararg_index = 4;
	Array extra = c.run({ 1, 2, 3 });
	ASSERT_EQ(extra.size(), 2);
	EXPECT_EQ(extra[0], Variant(2));
	EXPECT_EQ(extra[1], Variant(3));
	const Variant none = c.run({ 1 });
	ASSERT_EQ(none.get_type(), Variant::ARRAY);
	EXPECT_EQ(Array(none).size(), 0);
}

TEST(VXScriptVM, TypedArgumentsAreConvertedOrRefused) {
	struct Case {
		VXScriptDataType type;
		Variant arg;
		bool ok;
		Variant::Type arrives_as;
	};
	PackedInt32Array packed;
	packed.push_back(7);
	const Case cases[] = {
		{ builtin(Variant::FLOAT), 3, true, Variant::FLOAT },
		{ builtin(Variant::INT), "text", false, Variant::NIL },
		{ typed_array(Variant::INT), int_array({ 1 }), true, Variant::ARRAY },
		{ typed_array(Variant::INT), Array(), false, Variant::NIL },
		{ typed_array(Variant::INT), packed, true, Variant::ARRAY },
	};
	for (const Case &t : cases) {
		Code c({ F::OPCODE_RETURN, S(3) }, 4);
		c.fn._argument_count = 1;
		c.fn.argument_types.push_back(t.type);
		Callable::CallError err;
		const Variant ret = c.run({ t.arg }, &err);
		if (t.ok) {
			EXPECT_EQ(err.error, Callable::CallError::CALL_OK);
			EXPECT_EQ(ret.get_type(), t.arrives_as);
		} else {
			EXPECT_EQ(err.error, Callable::CallError::CALL_INVALID_ARGUMENT);
			EXPECT_EQ(err.argument, 0);
			EXPECT_EQ(err.expected, t.type.builtin_type);
		}
	}
	// A typed array argument arrives shared; a packed one as a new typed array.
	Code c({ F::OPCODE_RETURN, S(3) }, 4);
	c.fn._argument_count = 1;
	c.fn.argument_types.push_back(typed_array(Variant::INT));
	Array shared = int_array({ 1 });
	Array back = c.run({ shared });
	back.push_back(2);
	EXPECT_EQ(shared.size(), 2);
	Array made = c.run({ packed });
	EXPECT_EQ(made.get_typed_builtin(), uint32_t(Variant::INT));
	EXPECT_EQ(made[0], Variant(7));
}

TEST(VXScriptVM, FailingInstructionReportsAndReturnsTheDefault) {
	// Line 12, then an address in space 3.
	Code c({ F::OPCODE_LINE, 12, F::OPCODE_ASSIGN, S(3), 3 << 24, F::OPCODE_END }, 4);
	c.fn.name = "tick";
	c.fn.return_type = builtin(Variant::INT);
	ErrorCapture errors;
	EXPECT_EQ(c.run(), Variant(0));
	EXPECT_TRUE(errors.contains(script_error("Bad address type.")));
	EXPECT_TRUE(errors.contains("   at: tick (<built-in>:12)"));
}

TEST(VXScriptVM, AddressErrors) {
	struct Case {
		int address;
		const char *text;
	};
	const Case cases[] = {
		{ 3 << 24, "Bad address type." },
		{ -1, "Bad address type." },
		{ S(9), "Bad address index." },
		{ K(0), "Bad address index." },
		{ M(0), "Cannot access member without instance." },
	};
	for (const Case &t : cases) {
		Code c({ F::OPCODE_ASSIGN, S(3), t.address, F::OPCODE_END }, 4);
		ErrorCapture errors;
		c.run();
		EXPECT_TRUE(errors.contains(script_error(t.text))) << t.text;
	}
}

TEST(VXScriptVM, ErrorReturnsTheDefaultOfTheDeclaredType) {
	Code c({ F::OPCODE_ASSIGN, S(9), S(3) }, 4);
	c.fn.return_type = typed_array(Variant::INT);
	ErrorCapture errors;
	const Variant ret = c.run();
	ASSERT_EQ(ret.get_type(), Variant::ARRAY);
	EXPECT_EQ(Array(ret).get_typed_builtin(), uint32_t(Variant::INT));
	EXPECT_EQ(Array(ret).size(), 0);
}

TEST(VXScriptVM, InstructionsPastTheCodeFailTheirBoundCheck) {
	// An assignment cut after its first operand, and an operator cut short.
	Code cut({ F::OPCODE_ASSIGN, S(3) }, 4);
	ErrorCapture errors;
	cut.run();
	EXPECT_TRUE(errors.contains("Condition ' (ip + 3) > _code_size ' is true. Breaking..:"));
	EXPECT_TRUE(errors.contains(script_error("Internal script error! Opcode: 21 (please report).")));

	Code op({ F::OPCODE_OPERATOR, S(3), S(3), S(3), Variant::OP_ADD, 0, 0 }, 4);
	op.run();
	EXPECT_TRUE(errors.contains("Condition ' (ip + 7 + _pointer_size) > _code_size ' is true. Breaking..:"));
}

namespace {

struct BigFrameRun {
	Code *code;
	Variant result;
	bool finished = false;
};

void *run_big_frame(void *p_data) {
	BigFrameRun *run = static_cast<BigFrameRun *>(p_data);
	run->result = run->code->run();
	run->finished = true;
	return nullptr;
}

} // namespace

TEST(VXScriptVM, FrameLargerThanTheThreadStackReportsOverflow) {
	// 40,000 slots need close to 1 MiB of frame; the thread has 512 KiB.
	Code c({ F::OPCODE_RETURN, K(0) }, 40000, { 1 });
	c.fn.return_type = builtin(Variant::INT);
	BigFrameRun run;
	run.code = &c;
	pthread_attr_t attr;
	pthread_attr_init(&attr);
	pthread_attr_setstacksize(&attr, 512 * 1024);
	pthread_t thread;
	ErrorCapture errors;
	ASSERT_EQ(pthread_create(&thread, &attr, run_big_frame, &run), 0);
	pthread_join(thread, nullptr);
	pthread_attr_destroy(&attr);
	EXPECT_TRUE(run.finished);
	EXPECT_EQ(run.result, Variant(0));
	EXPECT_TRUE(errors.contains(script_error("Stack overflow. Check for infinite recursion in your script.")));
	// The same frame fits the main thread's stack.
	EXPECT_EQ(c.run(), Variant(1));
}

TEST(VXScriptVM, VerifiedCodeRunsAlikeAndStillChecksMembers) {
	// return a * b if a else 0, over a record the verification accepts.
	Code c({ F::OPCODE_JUMP_IF_NOT, S(3), 12, F::OPCODE_RETYPE_INT, S(5), F::OPCODE_OPERATOR_VALIDATED, S(3), S(4), S(5), 0, F::OPCODE_RETURN, S(5), F::OPCODE_RETURN, K(0), F::OPCODE_END }, 6, { 0 });
	c.fn._argument_count = 2;
	c.fn.argument_types.push_back(builtin(Variant::INT));
	c.fn.argument_types.push_back(builtin(Variant::INT));
	c.fn.operator_funcs.push_back(Variant::get_validated_operator_evaluator(Variant::OP_MULTIPLY, Variant::INT, Variant::INT));
	c.finish();
	ASSERT_TRUE(c.fn.verify_code());
	EXPECT_EQ(c.run({ 6, 7 }), Variant(42));
	EXPECT_EQ(c.run({ 0, 7 }), Variant(0));

	Code member({ F::OPCODE_ASSIGN, S(3), M(0), F::OPCODE_END }, 4);
	ASSERT_TRUE(member.fn.verify_code());
	ErrorCapture errors;
	member.run();
	EXPECT_TRUE(errors.contains(script_error("Cannot access member without instance.")));
}

// --- Operators and type tests ----------------------------------------------------

TEST(VXScriptVM, GenericOperatorFillsItsCacheOnce) {
	// slot 5 = slot 3 + slot 4
	Code c({ F::OPCODE_OPERATOR, S(3), S(4), S(5), Variant::OP_ADD, 0, 0, 0, 0, F::OPCODE_RETURN, S(5) }, 6);
	c.fn._argument_count = 2;
	c.fn.argument_types.push_back(VXScriptDataType());
	c.fn.argument_types.push_back(VXScriptDataType());
	EXPECT_EQ(c.run({ 2, 3 }), Variant(5));
	EXPECT_EQ(c.fn.code[5], (Variant::INT << 8) + Variant::INT);
	EXPECT_EQ(c.fn.code[6], int(Variant::INT));
	// Other operand types miss the cache and keep it.
	EXPECT_EQ(c.run({ 2, 0.5 }), Variant(2.5));
	EXPECT_EQ(c.fn.code[5], (Variant::INT << 8) + Variant::INT);
	EXPECT_EQ(c.run({ 4, 5 }), Variant(9));
	EXPECT_EQ(c.run({ String("a"), String("b") }), Variant("ab"));
}

TEST(VXScriptVM, IntegerDivisionAndModulo) {
	struct Case {
		Variant a;
		Variant b;
		int op;
		Variant expected;
	};
	const Case cases[] = {
		{ 7, 2, Variant::OP_DIVIDE, 3 },
		{ -7, 2, Variant::OP_DIVIDE, -3 },
		{ -7, 2, Variant::OP_MODULE, -1 },
		{ int64_t(INT64_MIN), -1, Variant::OP_DIVIDE, int64_t(INT64_MIN) },
		{ int64_t(INT64_MIN), -1, Variant::OP_MODULE, 0 },
		{ 7.0, 2, Variant::OP_DIVIDE, 3.5 },
	};
	for (const Case &t : cases) {
		// The destination holds a String first: the result replaces it.
		Code c({ F::OPCODE_OPERATOR, S(3), S(4), S(5), t.op, 0, 0, 0, 0, F::OPCODE_RETURN, S(5) }, 6);
		c.fn._argument_count = 3;
		for (int i = 0; i < 3; i++) {
			c.fn.argument_types.push_back(VXScriptDataType());
		}
		const Variant ret = c.run({ t.a, t.b, String("old") });
		EXPECT_EQ(ret.get_type(), t.expected.get_type());
		EXPECT_EQ(ret, t.expected);
	}
}

TEST(VXScriptVM, OperatorWritingOverItsOwnOperand) {
	// slot 3 = slot 3 + slot 3, twice: the first fills the cache, the second hits it.
	Code c({ F::OPCODE_OPERATOR, S(3), S(3), S(3), Variant::OP_ADD, 0, 0, 0, 0, F::OPCODE_OPERATOR, S(3), S(3), S(3), Variant::OP_ADD, 0, 0, 0, 0, F::OPCODE_RETURN, S(3) }, 4);
	c.fn._argument_count = 1;
	c.fn.argument_types.push_back(VXScriptDataType());
	EXPECT_EQ(c.run({ String("ab") }), Variant("abababab"));
	EXPECT_EQ(c.run({ 3 }), Variant(12));
}

TEST(VXScriptVM, OperatorErrors) {
	struct Case {
		Variant a;
		Variant b;
		int op;
		const char *text;
	};
	const Case cases[] = {
		{ 1, String("x"), Variant::OP_ADD, "Invalid operands 'int' and 'String' in operator '+'." },
		{ 1, 0, Variant::OP_DIVIDE, "Division by zero error in operator '/'." },
		{ 1, 0, Variant::OP_MODULE, "Modulo by zero error in operator '%'." },
	};
	for (const Case &t : cases) {
		Code c({ F::OPCODE_OPERATOR, S(3), S(4), S(5), t.op, 0, 0, 0, 0, F::OPCODE_RETURN, S(5) }, 6);
		c.fn._argument_count = 2;
		c.fn.argument_types.push_back(VXScriptDataType());
		c.fn.argument_types.push_back(VXScriptDataType());
		ErrorCapture errors;
		EXPECT_EQ(c.run({ t.a, t.b }), Variant());
		EXPECT_TRUE(errors.contains(script_error(t.text))) << t.text;
		// A failed first run leaves the cache empty; "/" and "%" are never cached.
		EXPECT_EQ(c.fn.code[5], t.op == Variant::OP_ADD ? 0 : 0xffff);
	}
	Code bad_op({ F::OPCODE_OPERATOR, S(3), S(3), S(3), Variant::OP_MAX, 0, 0, 0, 0 }, 4);
	ErrorCapture errors;
	bad_op.run();
	EXPECT_TRUE(errors.contains("Condition ' op >= Variant::OP_MAX ' is true. Breaking..:"));
}

TEST(VXScriptVM, ValidatedOperatorUsesTheRecordsEvaluator) {
	Code c({ F::OPCODE_RETYPE_INT, S(5), F::OPCODE_OPERATOR_VALIDATED, S(3), S(4), S(5), 0, F::OPCODE_RETURN, S(5) }, 6);
	c.fn._argument_count = 2;
	c.fn.argument_types.push_back(builtin(Variant::INT));
	c.fn.argument_types.push_back(builtin(Variant::INT));
	c.fn.operator_funcs.push_back(Variant::get_validated_operator_evaluator(Variant::OP_MULTIPLY, Variant::INT, Variant::INT));
	c.finish();
	EXPECT_EQ(c.run({ 6, 7 }), Variant(42));

	Code bad({ F::OPCODE_OPERATOR_VALIDATED, S(3), S(3), S(3), 1 }, 4);
	ErrorCapture errors;
	bad.run();
	EXPECT_TRUE(errors.contains("Condition ' operator_idx < 0 || operator_idx >= _operator_funcs_count ' is true. Breaking..:"));
}

TEST(VXScriptVM, ValidatedNumberOperatorsMatchTheirEvaluators) {
	struct Case {
		Variant::Operator op;
		Variant a;
		Variant b;
	};
	const Case cases[] = {
		{ Variant::OP_ADD, 1.25, 2.5 },
		{ Variant::OP_SUBTRACT, 1.25, 2.5 },
		{ Variant::OP_MULTIPLY, 1.25, -2.5 },
		{ Variant::OP_ADD, int64_t(INT64_MAX), 1 },
		{ Variant::OP_SUBTRACT, int64_t(INT64_MIN), 1 },
		{ Variant::OP_LESS, 3, 4 },
		{ Variant::OP_LESS, 4, 3 },
		{ Variant::OP_MULTIPLY, 6, 7 },
	};
	for (const Case &t : cases) {
		const Variant::Type result_type = Variant::get_operator_return_type(t.op, t.a.get_type(), t.b.get_type());
		Code c({ int(F::OPCODE_RETYPE_BOOL) + int(result_type) - int(Variant::BOOL), S(5), F::OPCODE_OPERATOR_VALIDATED, S(3), S(4), S(5), 0, F::OPCODE_RETURN, S(5) }, 6);
		c.fn._argument_count = 2;
		c.fn.argument_types.push_back(builtin(t.a.get_type()));
		c.fn.argument_types.push_back(builtin(t.b.get_type()));
		c.fn.operator_funcs.push_back(Variant::get_validated_operator_evaluator(t.op, t.a.get_type(), t.b.get_type()));
		c.finish();
		Variant expected;
		bool valid = false;
		Variant::evaluate(t.op, t.a, t.b, expected, valid);
		ASSERT_TRUE(valid);
		const Variant ret = c.run({ t.a, t.b });
		EXPECT_EQ(ret.get_type(), expected.get_type());
		EXPECT_EQ(ret, expected) << Variant::get_operator_name(t.op).utf8().get_data();
	}
}

TEST(VXScriptVM, TypeTests) {
	struct Case {
		std::vector<int> test;
		Variant value;
		bool expected;
	};
	Object *plain = memnew(Object);
	const Case cases[] = {
		{ { F::OPCODE_TYPE_TEST_BUILTIN, S(4), S(3), Variant::INT }, 5, true },
		{ { F::OPCODE_TYPE_TEST_BUILTIN, S(4), S(3), Variant::NIL }, Variant(), true },
		{ { F::OPCODE_TYPE_TEST_BUILTIN, S(4), S(3), Variant::NIL }, 0, false },
		{ { F::OPCODE_TYPE_TEST_ARRAY, S(4), S(3), K(0), Variant::INT, 0 }, int_array({}), true },
		{ { F::OPCODE_TYPE_TEST_ARRAY, S(4), S(3), K(0), Variant::INT, 0 }, Array(), false },
		{ { F::OPCODE_TYPE_TEST_ARRAY, S(4), S(3), K(0), Variant::INT, 0 }, 5, false },
		{ { F::OPCODE_TYPE_TEST_DICTIONARY, S(4), S(3), K(0), K(0), Variant::NIL, 0, Variant::NIL, 0 }, Dictionary(), true },
		{ { F::OPCODE_TYPE_TEST_NATIVE, S(4), S(3), 1 }, plain, true },
		{ { F::OPCODE_TYPE_TEST_NATIVE, S(4), S(3), 2 }, plain, false },
		{ { F::OPCODE_TYPE_TEST_NATIVE, S(4), S(3), 1 }, 5, false },
	};
	for (const Case &t : cases) {
		std::vector<int> words = t.test;
		words.push_back(F::OPCODE_RETURN);
		words.push_back(S(4));
		Code c(words, 5, { Variant() }, { StringName(), StringName("Object"), StringName("RefCounted") });
		c.fn._argument_count = 1;
		c.fn.argument_types.push_back(VXScriptDataType());
		EXPECT_EQ(c.run({ t.value }), Variant(t.expected)) << t.test[0];
	}
	memdelete(plain);

	Code bad({ F::OPCODE_TYPE_TEST_BUILTIN, S(3), S(3), Variant::VARIANT_MAX }, 4);
	ErrorCapture errors;
	bad.run();
	EXPECT_TRUE(errors.contains("Condition ' builtin_type < 0 || builtin_type >= Variant::VARIANT_MAX ' is true. Breaking..:"));
}

TEST(VXScriptVM, TypeTestsOfFreedObjectsFail) {
	Object *gone = memnew(Object);
	const Variant freed = gone;
	memdelete(gone);
	Ref<TestScript> script;
	script.instantiate();
	const std::vector<int> tests[] = {
		{ F::OPCODE_TYPE_TEST_NATIVE, S(4), S(3), 0 },
		{ F::OPCODE_TYPE_TEST_SCRIPT, S(4), S(3), K(0) },
	};
	for (const std::vector<int> &test : tests) {
		std::vector<int> words = test;
		words.push_back(F::OPCODE_END);
		Code c(words, 5, { Variant(static_cast<Object *>(script.ptr())) }, { StringName("Object") });
		c.fn._argument_count = 1;
		c.fn.argument_types.push_back(VXScriptDataType());
		ErrorCapture errors;
		c.run({ freed });
		EXPECT_TRUE(errors.contains(script_error("Left operand of 'is' is a previously freed instance.")));
	}
}

TEST(VXScriptVM, ScriptTypeTestWalksTheBaseScripts) {
	Ref<TestScript> base;
	base.instantiate();
	Ref<TestScript> derived;
	derived.instantiate();
	derived->base = base;
	Ref<TestScript> other;
	other.instantiate();

	Object *with_script = memnew(Object);
	ScriptedInstance *instance = memnew(ScriptedInstance);
	instance->script = derived;
	with_script->set_script_instance(instance);
	Object *without = memnew(Object);

	struct Case {
		Ref<TestScript> tested;
		Object *object;
		bool expected;
	};
	const Case cases[] = {
		{ base, with_script, true },
		{ derived, with_script, true },
		{ other, with_script, false },
		{ base, without, false },
	};
	for (const Case &t : cases) {
		Code c({ F::OPCODE_TYPE_TEST_SCRIPT, S(4), S(3), K(0), F::OPCODE_RETURN, S(4) }, 5, { Variant(static_cast<Object *>(t.tested.ptr())) });
		c.fn._argument_count = 1;
		c.fn.argument_types.push_back(VXScriptDataType());
		EXPECT_EQ(c.run({ t.object }), Variant(t.expected));
	}
	Code not_a_script({ F::OPCODE_TYPE_TEST_SCRIPT, S(3), S(3), K(0) }, 4, { 5 });
	ErrorCapture errors;
	not_a_script.run();
	EXPECT_TRUE(errors.contains("Condition ' !script_type ' is true. Breaking..:"));
	memdelete(with_script);
	memdelete(without);
}

// --- Keyed, indexed and named access -------------------------------------------

namespace {

// Runs p_words with the given arguments in slots 3.. and returns the result
// and the script error text the run reported, if any.
struct Outcome {
	Variant result;
	bool reported = false;
};

Outcome run_expecting(Code &p_code, std::vector<Variant> p_args, const std::string &p_text) {
	p_code.fn._argument_count = int(p_args.size());
	p_code.fn.argument_types.clear();
	for (size_t i = 0; i < p_args.size(); i++) {
		p_code.fn.argument_types.push_back(VXScriptDataType());
	}
	ErrorCapture errors;
	Outcome o;
	o.result = p_code.run(p_args);
	o.reported = p_text.empty() ? errors.count_reports() == 0 : errors.contains(p_text);
	return o;
}

} // namespace

TEST(VXScriptVM, KeyedAccess) {
	Array three;
	three.push_back(1);
	three.push_back(2);
	three.push_back(3);
	Dictionary frozen;
	frozen["a"] = 1;
	frozen.make_read_only();

	// get: slot 6 = slot 3[slot 4]
	Code get({ F::OPCODE_GET_KEYED, S(3), S(4), S(6), F::OPCODE_RETURN, S(6) }, 7);
	EXPECT_EQ(run_expecting(get, { three, 1 }, "").result, Variant(2));
	EXPECT_TRUE(run_expecting(get, { three, 5 }, script_error("Invalid access of index '5' on a base object of type: 'Array'.")).reported);
	EXPECT_TRUE(run_expecting(get, { Dictionary(), String() }, script_error("Invalid access to property or key of type 'String' on a base object of type 'Dictionary'.")).reported);

	// set: slot 3[slot 4] = slot 5
	Code set({ F::OPCODE_SET_KEYED, S(3), S(4), S(5), F::OPCODE_RETURN, S(3) }, 6);
	Array changed = run_expecting(set, { three.duplicate(), 0, 9 }, "").result;
	EXPECT_EQ(changed[0], Variant(9));
	EXPECT_TRUE(run_expecting(set, { frozen, "a", 2 }, script_error("Invalid assignment on read-only value (on base: 'Dictionary').")).reported);
	EXPECT_TRUE(run_expecting(set, { three, 7, 1 }, script_error("Invalid assignment of index '7' (on base: 'Array') with value of type 'int'.")).reported);
}

TEST(VXScriptVM, ValidatedIndexedAccessReportsOutOfBounds) {
	Array three;
	three.push_back(1);
	three.push_back(2);
	three.push_back(3);
	Code set({ F::OPCODE_SET_INDEXED_VALIDATED, S(3), S(4), S(5), 0, F::OPCODE_RETURN, S(3) }, 6);
	set.fn.indexed_setters.push_back(Variant::get_member_validated_indexed_setter(Variant::ARRAY));
	set.finish();
	EXPECT_TRUE(run_expecting(set, { three, 3, 1 }, script_error("Out of bounds set index '3' (on base: 'Array')")).reported);
	Array written = run_expecting(set, { three.duplicate(), 2, 8 }, "").result;
	EXPECT_EQ(written[2], Variant(8));

	Code get({ F::OPCODE_GET_INDEXED_VALIDATED, S(3), S(4), S(5), 0, F::OPCODE_RETURN, S(5) }, 6);
	get.fn.indexed_getters.push_back(Variant::get_member_validated_indexed_getter(Variant::ARRAY));
	get.finish();
	EXPECT_EQ(run_expecting(get, { three, 1 }, "").result, Variant(2));
	EXPECT_TRUE(run_expecting(get, { three, -4 }, script_error("Out of bounds get index '-4' (on base: 'Array')")).reported);

	Code bad({ F::OPCODE_GET_INDEXED_VALIDATED, S(3), S(3), S(3), 0 }, 4);
	EXPECT_TRUE(run_expecting(bad, { three }, "Condition ' index_getter < 0 || index_getter >= _indexed_getters_count ' is true. Breaking..:").reported);
}

TEST(VXScriptVM, NamedAccess) {
	Code get({ F::OPCODE_GET_NAMED, S(3), S(4), 0, F::OPCODE_RETURN, S(4) }, 5, {}, { StringName("x") });
	EXPECT_EQ(run_expecting(get, { Vector2(1.5, 2) }, "").result, Variant(1.5));
	Code missing({ F::OPCODE_GET_NAMED, S(3), S(4), 0, F::OPCODE_RETURN, S(4) }, 5, {}, { StringName("w") });
	EXPECT_TRUE(run_expecting(missing, { Vector2() }, script_error("Invalid access to property or key 'w' on a base object of type 'Vector2'.")).reported);

	Code set({ F::OPCODE_SET_NAMED, S(3), S(4), 0, F::OPCODE_RETURN, S(3) }, 5, {}, { StringName("y") });
	EXPECT_EQ(run_expecting(set, { Vector2(), 4.0 }, "").result, Variant(Vector2(0, 4)));
	Dictionary frozen;
	frozen.make_read_only();
	EXPECT_TRUE(run_expecting(set, { frozen, 1 }, script_error("Invalid assignment on read-only value (on base: 'Dictionary').")).reported);
	EXPECT_TRUE(run_expecting(set, { Vector2(), String("s") }, script_error("Invalid assignment of property or key 'y' with value of type 'String' on a base object of type 'Vector2'.")).reported);

	Code bad_name({ F::OPCODE_GET_NAMED, S(3), S(3), 1 }, 4, {}, { StringName("x") });
	EXPECT_TRUE(run_expecting(bad_name, { 1 }, "Condition ' indexname < 0 || indexname >= _global_names_count ' is true. Breaking..:").reported);
}

TEST(VXScriptVM, SelfPropertiesNeedAnInstance) {
	// A static context has no owner object: a script error, not a crash.
	Code set({ F::OPCODE_SET_MEMBER, S(3), 0, F::OPCODE_END }, 4, {}, { StringName("name") });
	EXPECT_TRUE(run_expecting(set, { 1 }, "Condition ' p_instance == nullptr ' is true. Breaking..:").reported);
	Code get({ F::OPCODE_GET_MEMBER, S(3), 0, F::OPCODE_END }, 4, {}, { StringName("name") });
	EXPECT_TRUE(run_expecting(get, { 1 }, "Condition ' p_instance == nullptr ' is true. Breaking..:").reported);
}

TEST(VXScriptVM, StaticVariablesNeedAScriptClass) {
	Code get({ F::OPCODE_GET_STATIC_VARIABLE, S(3), K(0), 0, F::OPCODE_END }, 4, { Variant() });
	EXPECT_TRUE(run_expecting(get, { 1 }, "Condition ' !vxscript ' is true. Breaking..:").reported);
	Code set({ F::OPCODE_SET_STATIC_VARIABLE, S(3), K(0), 0, F::OPCODE_END }, 4, { 5 });
	EXPECT_TRUE(run_expecting(set, { 1 }, "Condition ' !vxscript ' is true. Breaking..:").reported);
}

// --- Assignments and casts ---------------------------------------------------------

TEST(VXScriptVM, TypedBuiltinAssignment) {
	Code c({ F::OPCODE_ASSIGN_TYPED_BUILTIN, S(4), S(3), Variant::FLOAT, F::OPCODE_RETURN, S(4) }, 5);
	const Variant converted = run_expecting(c, { 3 }, "").result;
	EXPECT_EQ(converted.get_type(), Variant::FLOAT);
	EXPECT_EQ(converted, Variant(3.0));
	Code to_int({ F::OPCODE_ASSIGN_TYPED_BUILTIN, S(4), S(3), Variant::INT, F::OPCODE_RETURN, S(4) }, 5);
	EXPECT_TRUE(run_expecting(to_int, { Variant() }, script_error("Trying to assign value of type 'Nil' to a variable of type 'int'.")).reported);
}

TEST(VXScriptVM, TypedContainerAssignmentNeedsExactTyping) {
	Code c({ F::OPCODE_ASSIGN_TYPED_ARRAY, S(4), S(3), K(0), Variant::INT, 0, F::OPCODE_RETURN, S(4) }, 5, { Variant() }, { StringName() });
	Array typed = int_array({ 1 });
	Array back = run_expecting(c, { typed }, "").result;
	back.push_back(2);
	EXPECT_EQ(typed.size(), 2); // shared, not copied
	EXPECT_TRUE(run_expecting(c, { Array() }, script_error("Trying to assign an array of type \"Array\" to a variable of type \"Array[int]\".")).reported);
	EXPECT_TRUE(run_expecting(c, { 5 }, script_error("Trying to assign a value of type \"int\" to a variable of type \"Array[int]\".")).reported);

	Code d({ F::OPCODE_ASSIGN_TYPED_DICTIONARY, S(4), S(3), K(0), K(0), Variant::STRING, 0, Variant::INT, 0, F::OPCODE_RETURN, S(4) }, 5, { Variant() }, { StringName() });
	EXPECT_TRUE(run_expecting(d, { Dictionary() }, script_error("Trying to assign a dictionary of type \"Dictionary\" to a variable of type \"Dictionary[String, int]\".")).reported);
}

TEST(VXScriptVM, ObjectTypedAssignmentsAndCasts) {
	Ref<VXScriptNativeClass> node_class = memnew(VXScriptNativeClass(StringName("RefCounted")));
	Object *gone = memnew(Object);
	const Variant freed = gone;
	memdelete(gone);
	Ref<RefCounted> counted;
	counted.instantiate();
	Object *plain = memnew(Object);

	struct Case {
		int opcode;
		Variant value;
		const char *text; // empty: succeeds
		bool nil_result;
	};
	const Case cases[] = {
		{ F::OPCODE_ASSIGN_TYPED_NATIVE, Variant(counted.ptr()), "", false },
		{ F::OPCODE_ASSIGN_TYPED_NATIVE, Variant(), "", true },
		{ F::OPCODE_ASSIGN_TYPED_NATIVE, freed, "Trying to assign invalid previously freed instance.", true },
		{ F::OPCODE_ASSIGN_TYPED_NATIVE, plain, "Trying to assign value of type 'Object' to a variable of type 'RefCounted'.", true },
		{ F::OPCODE_ASSIGN_TYPED_NATIVE, 4, "Trying to assign value of type 'int' to a variable of type 'RefCounted'.", true },
		{ F::OPCODE_CAST_TO_NATIVE, Variant(counted.ptr()), "", false },
		{ F::OPCODE_CAST_TO_NATIVE, plain, "", true },
		{ F::OPCODE_CAST_TO_NATIVE, freed, "Trying to cast a freed object.", true },
		{ F::OPCODE_CAST_TO_NATIVE, 4, "Invalid cast: can't convert a non-object value to an object type.", true },
	};
	for (const Case &t : cases) {
		// Assignments name the target first, casts the source first.
		const bool cast = t.opcode == F::OPCODE_CAST_TO_NATIVE;
		Code c({ t.opcode, cast ? S(3) : S(4), cast ? S(4) : S(3), K(0), F::OPCODE_RETURN, S(4) }, 5, { Variant(static_cast<Object *>(node_class.ptr())) });
		const std::string text = t.text;
		const Outcome o = run_expecting(c, { t.value }, text.empty() ? "" : script_error(text));
		EXPECT_TRUE(o.reported) << t.opcode << " " << t.text;
		EXPECT_EQ(o.result.get_type() == Variant::NIL, t.nil_result) << t.opcode << " " << t.text;
	}
	memdelete(plain);
}

TEST(VXScriptVM, BuiltinCast) {
	Code c({ F::OPCODE_CAST_TO_BUILTIN, S(3), S(4), Variant::INT, F::OPCODE_RETURN, S(4) }, 5);
	EXPECT_EQ(run_expecting(c, { 2.75 }, "").result, Variant(2));
	EXPECT_TRUE(run_expecting(c, { Vector2() }, script_error("Invalid cast: could not convert value to 'int'.")).reported);
}

TEST(VXScriptVM, ScriptTypedAssignmentAndCast) {
	Ref<TestScript> base;
	base.instantiate();
	base->set_path("res://base.vx");
	Ref<TestScript> derived;
	derived.instantiate();
	derived->base = base;
	Ref<TestScript> other;
	other.instantiate();
	other->set_path("res://other.vx");
	Object *scripted = memnew(Object);
	ScriptedInstance *instance = memnew(ScriptedInstance);
	instance->script = derived;
	scripted->set_script_instance(instance);
	Object *plain = memnew(Object);

	Code assign({ F::OPCODE_ASSIGN_TYPED_SCRIPT, S(4), S(3), K(0), F::OPCODE_RETURN, S(4) }, 5, { Variant(static_cast<Object *>(base.ptr())) });
	EXPECT_EQ(run_expecting(assign, { scripted }, "").result.get_validated_object(), scripted);
	EXPECT_TRUE(run_expecting(assign, { plain }, script_error("Trying to assign value of type 'Object' to a variable of type 'base.vx'.")).reported);
	EXPECT_TRUE(run_expecting(assign, { 3 }, script_error("Trying to assign a non-object value to a variable of type 'base.vx'.")).reported);

	Code cast({ F::OPCODE_CAST_TO_SCRIPT, S(3), S(4), K(0), F::OPCODE_RETURN, S(4) }, 5, { Variant(static_cast<Object *>(other.ptr())) });
	EXPECT_EQ(run_expecting(cast, { scripted }, "").result, Variant());
	EXPECT_TRUE(run_expecting(cast, { 3 }, script_error("Trying to assign a non-object value to a variable of type 'other.vx'.")).reported);
	memdelete(scripted);
	memdelete(plain);
}

// --- Control flow and returns --------------------------------------------------------

TEST(VXScriptVM, ConditionalJumps) {
	// return 1 if slot 3 else 2
	const int j = F::OPCODE_JUMP_IF_NOT;
	Code c({ j, S(3), 5, F::OPCODE_RETURN, K(0), F::OPCODE_RETURN, K(1) }, 4, { 1, 2 });
	struct Case {
		Variant condition;
		int expected;
	};
	const Case cases[] = { { true, 1 }, { false, 2 }, { 7, 1 }, { 0, 2 }, { String(), 2 }, { String("x"), 1 } };
	for (const Case &t : cases) {
		EXPECT_EQ(run_expecting(c, { t.condition }, "").result, Variant(t.expected));
	}
	Code shared({ F::OPCODE_JUMP_IF_SHARED, S(3), 5, F::OPCODE_RETURN, K(0), F::OPCODE_RETURN, K(1) }, 4, { 1, 2 });
	EXPECT_EQ(run_expecting(shared, { Array() }, "").result, Variant(2));
	EXPECT_EQ(run_expecting(shared, { PackedByteArray() }, "").result, Variant(1));

	Code far({ F::OPCODE_JUMP, 99 }, 4);
	EXPECT_TRUE(run_expecting(far, {}, "Condition ' to < 0 || to > _code_size ' is true. Breaking..:").reported);
}

TEST(VXScriptVM, TypedReturns) {
	Code to_float({ F::OPCODE_RETURN_TYPED_BUILTIN, S(3), Variant::FLOAT }, 4);
	const Variant f = run_expecting(to_float, { 2 }, "").result;
	EXPECT_EQ(f.get_type(), Variant::FLOAT);
	Code to_int({ F::OPCODE_RETURN_TYPED_BUILTIN, S(3), Variant::INT }, 4);
	EXPECT_TRUE(run_expecting(to_int, { String("a") }, script_error("Trying to return value of type \"String\" from a function whose return type is \"int\".")).reported);

	Code array({ F::OPCODE_RETURN_TYPED_ARRAY, S(3), K(0), Variant::INT, 0 }, 4, { Variant() }, { StringName() });
	EXPECT_TRUE(run_expecting(array, { Array() }, script_error("Trying to return an array of type \"Array\" where expected return type is \"Array[int]\".")).reported);
	EXPECT_EQ(run_expecting(array, { int_array({ 4 }) }, "").result, Variant(int_array({ 4 })));

	Ref<VXScriptNativeClass> node_class = memnew(VXScriptNativeClass(StringName("RefCounted")));
	Code native({ F::OPCODE_RETURN_TYPED_NATIVE, S(3), K(0) }, 4, { Variant(static_cast<Object *>(node_class.ptr())) });
	EXPECT_TRUE(run_expecting(native, { Variant() }, "").reported);
	EXPECT_TRUE(run_expecting(native, { 1 }, script_error("Trying to return value of type \"int\" from a function whose return type is \"RefCounted\".")).reported);
}

TEST(VXScriptVM, Assertions) {
	struct Case {
		Variant condition;
		int message_word;
		Variant message;
		const char *text;
	};
	const Case cases[] = {
		{ true, 0, Variant(), "" },
		{ false, 0, Variant(), "Assertion failed." },
		{ false, S(4), String(), "Assertion failed." },
		{ false, S(4), String("hp < 0"), "Assertion failed: hp < 0" },
	};
	for (const Case &t : cases) {
		Code c({ F::OPCODE_ASSERT, S(3), t.message_word, F::OPCODE_RETURN, K(0) }, 5, { 1 });
		const std::string text = t.text;
		const Outcome o = run_expecting(c, { t.condition, t.message }, text.empty() ? "" : script_error(text));
		EXPECT_TRUE(o.reported) << t.text;
		EXPECT_EQ(o.result, text.empty() ? Variant(1) : Variant());
	}
}

TEST(VXScriptVM, AwaitOfAPlainValueContinues) {
	Code c({ F::OPCODE_AWAIT, S(3), F::OPCODE_AWAIT_RESUME, S(4), F::OPCODE_RETURN, S(4) }, 5);
	EXPECT_EQ(run_expecting(c, { 11 }, "").result, Variant(11));
	// The awaited value is let go once it is handed on.
	Ref<RefCounted> held;
	held.instantiate();
	const Variant value = held.ptr();
	EXPECT_EQ(run_expecting(c, { value }, "").result, value);
	EXPECT_EQ(held->get_reference_count(), 2);
	Object *gone = memnew(Object);
	const Variant freed = gone;
	memdelete(gone);
	EXPECT_TRUE(run_expecting(c, { freed }, script_error("Trying to await on a freed object.")).reported);
	// A record of no script cannot suspend.
	Object *emitter = memnew(Object);
	emitter->add_user_signal(MethodInfo("ping"));
	EXPECT_TRUE(run_expecting(c, { Signal(emitter, "ping") }, "Condition ' _script == nullptr || language == nullptr ' is true. Breaking..:").reported);
	memdelete(emitter);
	Code resume({ F::OPCODE_AWAIT_RESUME, S(3) }, 4);
	EXPECT_TRUE(run_expecting(resume, { 1 }, script_error("Invalid Resume (bug?)")).reported);
}

TEST(VXScriptVM, SelfLambdaNeedsAnInstance) {
	Code c({ F::OPCODE_CREATE_SELF_LAMBDA, 1, S(3), 0, 0, F::OPCODE_END }, 4);
	c.fn._instruction_args_size = 1;
	EXPECT_TRUE(run_expecting(c, { 1 }, "Condition ' p_instance == nullptr ' is true. Breaking..:").reported);
}

TEST(VXScriptVM, CountedOperandsStayInsideTheFrame) {
	// Five operands announced, room for one.
	Code c({ F::OPCODE_CREATE_LAMBDA, 5, S(3), S(3), S(3), S(3), S(3), 0, 0 }, 4);
	c.fn._instruction_args_size = 1;
	EXPECT_TRUE(run_expecting(c, { 1 }, "Condition ' instr_arg_count < 0 || instr_arg_count > _instruction_args_size ' is true. Breaking..:").reported);
}

// --- Type adjustment -----------------------------------------------------------------

TEST(VXScriptVM, TypeAdjustKeepsOrRemakesTheSlot) {
	Array array;
	array.push_back(1);
	Code keep({ F::OPCODE_RETYPE_ARRAY, S(3), F::OPCODE_RETURN, S(3) }, 4);
	Array kept = run_expecting(keep, { array }, "").result;
	kept.push_back(2);
	EXPECT_EQ(array.size(), 2);

	PackedByteArray bytes;
	bytes.push_back(1);
	Code remake({ F::OPCODE_RETYPE_PACKED_BYTE_ARRAY, S(3), F::OPCODE_RETURN, S(3) }, 4);
	EXPECT_EQ(PackedByteArray(run_expecting(remake, { bytes }, "").result).size(), 0);

	Ref<RefCounted> counted;
	counted.instantiate();
	Code drop({ F::OPCODE_RETYPE_OBJECT, S(3), F::OPCODE_RETURN, S(3) }, 4);
	const Variant dropped = run_expecting(drop, { Variant(counted.ptr()) }, "").result;
	EXPECT_EQ(dropped.get_type(), Variant::OBJECT);
	EXPECT_EQ(dropped.get_validated_object(), nullptr);
	EXPECT_EQ(counted->get_reference_count(), 1);

	Code to_int({ F::OPCODE_RETYPE_INT, S(3), F::OPCODE_RETURN, S(3) }, 4);
	EXPECT_EQ(run_expecting(to_int, { String("text") }, "").result.get_type(), Variant::INT);

	Code transform({ F::OPCODE_RETYPE_TRANSFORM2D, S(3), F::OPCODE_RETURN, S(3) }, 4);
	EXPECT_EQ(run_expecting(transform, { 1 }, "").result, Variant(Transform2D()));

	Code member({ F::OPCODE_RETYPE_INT, M(0) }, 4);
	EXPECT_TRUE(run_expecting(member, {}, script_error("Cannot access member without instance.")).reported);
}

TEST(VXScriptVM, TypedTemporariesStartAsTheirTypesDefault) {
	Code c({ F::OPCODE_RETURN, S(3) }, 4);
	c.fn.temporary_slots.insert(3, Variant::DICTIONARY);
	const Variant ret = c.run();
	EXPECT_EQ(ret.get_type(), Variant::DICTIONARY);
}

// --- Support routines ----------------------------------------------------------------

TEST(VXScriptVMSupport, CallErrorTexts) {
	const Variant arg_int = 5;
	const Variant arg_str = String("s");
	const Variant *args[] = { &arg_int, &arg_str };
	struct Case {
		Callable::CallError::Error error;
		int argument;
		int expected;
		Variant ret;
		const char *text;
	};
	const Case cases[] = {
		{ Callable::CallError::CALL_OK, 0, 0, Variant(), "" },
		{ Callable::CallError::CALL_METHOD_NOT_FOUND, 0, 0, String(), "Invalid call. Nonexistent function 'f'." },
		{ Callable::CallError::CALL_METHOD_NOT_FOUND, 0, 0, String("why"), "Invalid call function 'f': why" },
		{ Callable::CallError::CALL_INVALID_ARGUMENT, 0, Variant::OBJECT, Variant(), "Invalid type in function 'f'. Cannot convert argument 1 from int to Object." },
		{ Callable::CallError::CALL_INVALID_ARGUMENT, 1, Variant::INT, Variant(), "Invalid type in function 'f'. Cannot convert argument 2 from String to int." },
		{ Callable::CallError::CALL_INVALID_ARGUMENT, 2, Variant::INT, Variant(), "Bug: Invalid call error argument index." },
		{ Callable::CallError::CALL_TOO_MANY_ARGUMENTS, 0, 1, Variant(), "Invalid call to function 'f'. Expected 1 argument(s)." },
		{ Callable::CallError::CALL_TOO_FEW_ARGUMENTS, 0, 3, Variant(), "Invalid call to function 'f'. Expected 3 argument(s)." },
		{ Callable::CallError::CALL_INSTANCE_IS_NULL, 0, 0, Variant(), "Attempt to call function 'f' on a null instance." },
		{ Callable::CallError::CALL_METHOD_NOT_CONST, 0, 0, Variant(), "Attempt to call function 'f' on a const instance." },
		{ Callable::CallError::Error(9), 0, 0, Variant(), "Bug: Invalid call error code 9." },
	};
	for (const Case &t : cases) {
		Callable::CallError err;
		err.error = t.error;
		err.argument = t.argument;
		err.expected = t.expected;
		ErrorCapture errors;
		EXPECT_EQ(str(_get_call_error("function 'f'", args, 2, t.ret, err)), t.text);
	}
}

TEST(VXScriptVMSupport, CallableUnbindText) {
	Object *target = memnew(Object);
	const Callable unbound = Callable(target, "get_class").unbind(2);
	const Variant one = 1;
	const Variant *args[] = { &one };
	Callable::CallError err;
	err.error = Callable::CallError::CALL_TOO_MANY_ARGUMENTS;
	EXPECT_EQ(str(_get_callable_call_error("function 'x'", unbound, args, 1, Variant(), err)), "Callable unbinds 2 arguments, but called with 1");
	memdelete(target);
}

TEST(VXScriptVMSupport, DefaultValuesOfDeclaredTypes) {
	EXPECT_EQ(_get_default_variant_for_data_type(VXScriptDataType()), Variant());
	EXPECT_EQ(_get_default_variant_for_data_type(builtin(Variant::INT)), Variant(0));
	EXPECT_EQ(_get_default_variant_for_data_type(builtin(Variant::STRING)), Variant(String()));
	VXScriptDataType dict = builtin(Variant::DICTIONARY);
	dict.container_element_types.push_back(builtin(Variant::STRING));
	dict.container_element_types.push_back(builtin(Variant::INT));
	const Dictionary d = _get_default_variant_for_data_type(dict);
	EXPECT_EQ(d.get_typed_key_builtin(), uint32_t(Variant::STRING));
	EXPECT_EQ(d.get_typed_value_builtin(), uint32_t(Variant::INT));
	EXPECT_EQ(d.size(), 0);
}

TEST(VXScriptVMSupport, ValueTypeTexts) {
	Object *gone = memnew(Object);
	const Variant freed = gone;
	memdelete(gone);
	Object *plain = memnew(Object);
	Dictionary keys_only;
	keys_only.set_typed(Variant::STRING, StringName(), Variant(), Variant::NIL, StringName(), Variant());
	struct Case {
		Variant value;
		const char *text;
	};
	const Case cases[] = {
		{ freed, "previously freed" },
		{ Variant(static_cast<Object *>(nullptr)), "null instance" },
		{ plain, "Object" },
		{ int_array({}), "Array[int]" },
		{ Array(), "Array" },
		{ keys_only, "Dictionary[String, Nil]" },
		{ Vector2(), "Vector2" },
	};
	for (const Case &t : cases) {
		EXPECT_EQ(str(_get_value_type_text(t.value)), t.text);
	}
	memdelete(plain);
}

// --- Suspension and resumption ---------------------------------------------------------

#include "core/object/callable_method_pointer.h"
#include "modules/vxscript/vxscript_function_state.h"
#include "tests/modules/vxscript/vxscript_function_fixture.h"

namespace {

// Records the values "completed" delivers.
class CompletionSink : public Object {
	VXCLASS(CompletionSink, Object);

public:
	std::vector<Variant> results;
	void completed(const Variant &p_result) { results.push_back(p_result); }
};

} // namespace

class VXScriptVMAwait : public VXScriptFunctionFixture {
protected:
	Object *emitter = nullptr;

	void SetUp() override {
		VXScriptFunctionFixture::SetUp();
		emitter = memnew(Object);
		emitter->add_user_signal(MethodInfo("ping", PropertyInfo(Variant::NIL, "value")));
	}

	void TearDown() override {
		memdelete(emitter);
		VXScriptFunctionFixture::TearDown();
	}

	// slot 3: the awaited value; slot 4: its result; returns slot 4 + 1 (a
	// value in slot 5 that lives across the await).
	void load(std::vector<int> p_words, int p_stack_size) {
		for (int w : p_words) {
			function->code.push_back(w);
		}
		function->constants.push_back(1);
		Code::point(function->code, function->_code_ptr, function->_code_size);
		Code::point(function->constants, function->_constants_ptr, function->_constant_count);
		function->_stack_size = p_stack_size;
		function->_argument_count = 1;
		function->argument_types.push_back(VXScriptDataType());
		function->name = "waiter";
	}
};

TEST_F(VXScriptVMAwait, SuspendsOnASignalAndResumesWithItsValue) {
	load({ F::OPCODE_ASSIGN, S(5), K(0), F::OPCODE_AWAIT, S(3), F::OPCODE_AWAIT_RESUME, S(4), F::OPCODE_OPERATOR, S(4), S(5), S(6), Variant::OP_ADD, 0, 0, 0, 0, F::OPCODE_RETURN, S(6) }, 7);
	const Variant awaited = Signal(emitter, "ping");
	const Variant *args[] = { &awaited };
	Callable::CallError err;
	const Variant first = function->call(nullptr, args, 1, err);
	Ref<VXScriptFunctionState> state = first;
	ASSERT_TRUE(state.is_valid());
	EXPECT_TRUE(state->is_valid(true));
	EXPECT_TRUE(script->suspended_calls.first() != nullptr);

	CompletionSink *sink = memnew(CompletionSink);
	state->connect("completed", callable_mp(sink, &CompletionSink::completed));
	emitter->emit_signal("ping", 41);
	ASSERT_EQ(sink->results.size(), 1u);
	EXPECT_EQ(sink->results[0], Variant(42));
	EXPECT_FALSE(state->is_valid());
	EXPECT_TRUE(script->suspended_calls.first() == nullptr);
	// One-shot: a second emission reaches nothing.
	emitter->emit_signal("ping", 1);
	EXPECT_EQ(sink->results.size(), 1u);
	memdelete(sink);
}

TEST_F(VXScriptVMAwait, AwaitingTwiceReportsToTheFirstAwaiter) {
	load({ F::OPCODE_AWAIT, S(3), F::OPCODE_AWAIT_RESUME, S(4), F::OPCODE_AWAIT, S(3), F::OPCODE_AWAIT_RESUME, S(5), F::OPCODE_OPERATOR, S(4), S(5), S(6), Variant::OP_ADD, 0, 0, 0, 0, F::OPCODE_RETURN, S(6) }, 7);
	const Variant awaited = Signal(emitter, "ping");
	const Variant *args[] = { &awaited };
	Callable::CallError err;
	Ref<VXScriptFunctionState> state = function->call(nullptr, args, 1, err);
	ASSERT_TRUE(state.is_valid());
	CompletionSink *sink = memnew(CompletionSink);
	state->connect("completed", callable_mp(sink, &CompletionSink::completed));
	emitter->emit_signal("ping", 10);
	EXPECT_TRUE(sink->results.empty());
	emitter->emit_signal("ping", 5);
	ASSERT_EQ(sink->results.size(), 1u);
	EXPECT_EQ(sink->results[0], Variant(15));
	memdelete(sink);
}

TEST_F(VXScriptVMAwait, AwaitingASuspendedCallWaitsForItsEnd) {
	load({ F::OPCODE_AWAIT, S(3), F::OPCODE_AWAIT_RESUME, S(4), F::OPCODE_RETURN, S(4) }, 5);
	const Variant awaited = Signal(emitter, "ping");
	const Variant *args[] = { &awaited };
	Callable::CallError err;
	const Variant inner = function->call(nullptr, args, 1, err);
	// The same function awaits the first call's state: it waits for "completed".
	const Variant *outer_args[] = { &inner };
	Ref<VXScriptFunctionState> outer = function->call(nullptr, outer_args, 1, err);
	ASSERT_TRUE(outer.is_valid());
	CompletionSink *sink = memnew(CompletionSink);
	outer->connect("completed", callable_mp(sink, &CompletionSink::completed));
	emitter->emit_signal("ping", 7);
	ASSERT_EQ(sink->results.size(), 1u);
	EXPECT_EQ(sink->results[0], Variant(7));
	memdelete(sink);
}

// --- Instances, statics and limits ----------------------------------------------------

TEST_F(VXScriptVMAwait, InstanceMembersAndSelfProperties) {
	Ref<Resource> owner;
	owner.instantiate();
	VXScriptInstance instance;
	instance.owner = owner.ptr();
	instance.owner_id = owner->get_instance_id();
	instance.script = script;
	instance.members.push_back(5);

	// member 0 += 1 through a local; self.resource_name = "named"; return member 0.
	load({ F::OPCODE_OPERATOR, M(0), K(0), M(0), Variant::OP_ADD, 0, 0, 0, 0, F::OPCODE_SET_MEMBER, K(1), 0, F::OPCODE_GET_MEMBER, S(4), 0, F::OPCODE_RETURN, M(0) }, 5);
	function->constants.push_back(String("named"));
	function->global_names.push_back(StringName("resource_name"));
	Code::point(function->constants, function->_constants_ptr, function->_constant_count);
	Code::point(function->global_names, function->_global_names_ptr, function->_global_names_count);
	const Variant arg = 0;
	const Variant *args[] = { &arg };
	Callable::CallError err;
	EXPECT_EQ(function->call(&instance, args, 1, err), Variant(6));
	EXPECT_EQ(instance.members[0], Variant(6));
	EXPECT_EQ(owner->get_name(), String("named"));

	// A member index past the instance's members.
	function->code.write[1] = M(3);
	ErrorCapture errors;
	function->call(&instance, args, 1, err);
	EXPECT_TRUE(errors.contains(script_error("Bad address index.")));
}

TEST_F(VXScriptVMAwait, StaticVariablesOfAScriptClass) {
	script->static_variables.push_back(1);
	load({ F::OPCODE_SET_STATIC_VARIABLE, S(3), K(1), 0, F::OPCODE_GET_STATIC_VARIABLE, S(4), K(1), 0, F::OPCODE_RETURN, S(4) }, 5);
	function->constants.push_back(Variant(static_cast<Object *>(script.ptr())));
	Code::point(function->constants, function->_constants_ptr, function->_constant_count);
	const Variant arg = 9;
	const Variant *args[] = { &arg };
	Callable::CallError err;
	EXPECT_EQ(function->call(nullptr, args, 1, err), Variant(9));
	EXPECT_EQ(script->static_variables[0], Variant(9));

	function->code.write[3] = 1;
	ErrorCapture errors;
	function->call(nullptr, args, 1, err);
	EXPECT_TRUE(errors.contains("Condition ' index < 0 || index >= vxscript->static_variables.size() ' is true. Breaking..:"));
}

TEST_F(VXScriptVMAwait, ErrorsNameTheScriptFileAndFunction) {
	load({ F::OPCODE_LINE, 7, F::OPCODE_ASSERT, S(3), 0 }, 4);
	script->script_path = "res://player.vx";
	const Variant arg = false;
	const Variant *args[] = { &arg };
	Callable::CallError err;
	ErrorCapture errors;
	function->call(nullptr, args, 1, err);
	EXPECT_TRUE(errors.contains(script_error("Assertion failed.")));
	EXPECT_TRUE(errors.contains("   at: waiter (res://player.vx:7)"));
}

TEST_F(VXScriptVMAwait, NativeCallProfileSharesEntriesByFunctionName) {
	function->_profile_native_call(5, "get_name", "Node");
	function->_profile_native_call(7, "get_name", "Resource");
	ASSERT_EQ(function->profile.native_calls.size(), 1u);
	const VXScriptFunction::Profile::NativeProfile &entry = function->profile.native_calls["get_name"];
	EXPECT_EQ(entry.call_count, 2u);
	EXPECT_EQ(entry.total_time, 12u);
	EXPECT_EQ(str(entry.signature), str(script->get_script_path()) + "::0::Node.get_name");
}

namespace {

// Calls a record again from inside itself through a callable, counting the
// depth reached.
struct Recurser {
	Code *code = nullptr;
	Callable self;
	int depth = 0;
	int deepest = 0;

	// Depth at which the recursion stops by itself (0: never); the tracked
	// levels seen there.
	int limit = 0;
	int levels_at_limit = -1;

	void recurse() {
		depth++;
		deepest = MAX(deepest, depth);
		if (limit > 0 && depth == limit) {
			levels_at_limit = VXScriptLanguage::get_singleton()->debug_get_stack_level_count();
			depth--;
			return;
		}
		const Variant arg = self;
		const Variant *args[] = { &arg };
		Callable::CallError err;
		code->fn.call(nullptr, args, 1, err);
		depth--;
	}
};

class RecurserObject : public Object {
	VXCLASS(RecurserObject, Object);

public:
	Recurser recurser;
	void recurse() { recurser.recurse(); }
};

void *run_recursion(void *p_object) {
	static_cast<RecurserObject *>(p_object)->recurse();
	return nullptr;
}

} // namespace

TEST(VXScriptVM, DeepRecursionStopsWithAStackOverflow) {
	// f(c): c.call(); return 1
	Code c({ F::OPCODE_CALL, 2, S(3), S(4), 0, 0, F::OPCODE_RETURN, K(0) }, 5, { 1 }, { StringName("call") });
	c.fn._instruction_args_size = 2;
	c.fn._argument_count = 1;
	c.fn.argument_types.push_back(VXScriptDataType());
	c.fn.return_type = builtin(Variant::INT);
	RecurserObject *object = memnew(RecurserObject);
	object->recurser.code = &c;
	object->recurser.self = callable_mp(object, &RecurserObject::recurse);
	ErrorCapture errors;
	// On a stack roomy enough for the machine's whole depth in any build
	// (instrumented builds have much larger native frames), so the call
	// limit, not the stack budget, is what stops it.
	pthread_attr_t attr;
	pthread_attr_init(&attr);
	pthread_attr_setstacksize(&attr, size_t(256) << 20);
	pthread_t thread;
	ASSERT_EQ(pthread_create(&thread, &attr, run_recursion, object), 0);
	pthread_join(thread, nullptr);
	pthread_attr_destroy(&attr);
	EXPECT_TRUE(errors.contains(script_error("Stack overflow. Check for infinite recursion in your script.")));
	// Every level below the refused one ran; the depth is that of the machine's limit.
	EXPECT_EQ(object->recurser.deepest, 2049);
	EXPECT_EQ(object->recurser.depth, 0);
	memdelete(object);
}

// --- Debugger hooks ------------------------------------------------------------------------

#include "tests/core/debugger/debugger_test_fakes.h"

class VXScriptVMDebugger : public VXScriptVMAwait {
protected:
	RecordingDebugger *debugger = nullptr;
	ScriptDebugger *sd = nullptr;

	void SetUp() override {
		VXScriptVMAwait::SetUp();
		debugger = RecordingDebugger::install();
		sd = EngineDebugger::get_script_debugger();
		// line 3, line 4, return
		load({ F::OPCODE_LINE, 3, F::OPCODE_LINE, 4, F::OPCODE_RETURN, S(3) }, 4);
		function->source = "res://stepped.vx";
	}
	void TearDown() override {
		EngineDebugger::shutdown();
		VXScriptVMAwait::TearDown();
	}

	void run_once() {
		const Variant arg = 1;
		const Variant *args[] = { &arg };
		Callable::CallError err;
		function->call(nullptr, args, 1, err);
	}
};

TEST_F(VXScriptVMDebugger, SteppingBreaksAtTheNextLineOfItsDepth) {
	// "step": any depth, one line.
	sd->set_depth(-1);
	sd->set_lines_left(1);
	run_once();
	ASSERT_EQ(debugger->breaks.size(), 1u);
	EXPECT_TRUE(debugger->breaks[0].can_continue);
	EXPECT_FALSE(debugger->breaks[0].is_error);

	// "next" from the caller's level: the called function's lines run through.
	debugger->breaks.clear();
	sd->set_depth(0);
	sd->set_lines_left(1);
	run_once();
	EXPECT_TRUE(debugger->breaks.empty());
	EXPECT_EQ(sd->get_depth(), 0);
	sd->set_depth(-1);
	sd->set_lines_left(-1);
}

TEST_F(VXScriptVMDebugger, BreakpointsAndFailuresBreak) {
	sd->insert_breakpoint(4, StringName("res://stepped.vx"));
	run_once();
	ASSERT_EQ(debugger->breaks.size(), 1u);
	EXPECT_TRUE(debugger->breaks[0].can_continue);
	sd->clear_breakpoints();

	// A failing instruction stops without the option to continue.
	debugger->breaks.clear();
	function->code.write[5] = M(0);
	ErrorCapture errors;
	run_once();
	ASSERT_EQ(debugger->breaks.size(), 1u);
	EXPECT_FALSE(debugger->breaks[0].can_continue);
	EXPECT_TRUE(debugger->breaks[0].is_error);
}

TEST_F(VXScriptVMDebugger, LineMarkersPollTheDebugger) {
	// One of every 2048 line markers (counted across all threads) polls,
	// without idling: 2200 markers poll once or twice.
	for (int i = 0; i < 1100; i++) {
		run_once();
	}
	ASSERT_GE(debugger->polls.size(), 1u);
	EXPECT_LE(debugger->polls.size(), 2u);
	EXPECT_FALSE(debugger->polls[0]);
}

TEST_F(VXScriptVMAwait, AFullTrackedStackRunsFurtherCallsUntracked) {
	const uint32_t max_call_stack = language->max_call_stack;
	const bool track_call_stack = language->track_call_stack;
	language->max_call_stack = 1;
	language->track_call_stack = true;
	Code c({ F::OPCODE_CALL, 2, S(3), S(4), 0, 0, F::OPCODE_RETURN, K(0) }, 5, { 1 }, { StringName("call") });
	c.fn._instruction_args_size = 2;
	c.fn._argument_count = 1;
	c.fn.argument_types.push_back(VXScriptDataType());
	RecurserObject *object = memnew(RecurserObject);
	object->recurser.code = &c;
	object->recurser.self = callable_mp(object, &RecurserObject::recurse);
	object->recurser.limit = 4;
	ErrorCapture errors;
	object->recurse();
	// Three nested calls, one tracked level; every exit pops only its own,
	// so the outermost one finds its level and nothing underflows.
	EXPECT_EQ(object->recurser.levels_at_limit, 1);
	EXPECT_EQ(language->debug_get_stack_level_count(), 0);
	EXPECT_FALSE(errors.contains("Stack underflow! (Engine Bug)"));
	memdelete(object);
	language->max_call_stack = max_call_stack;
	language->track_call_stack = track_call_stack;
}

TEST_F(VXScriptVMAwait, ProfilingCountsCallsAndTimes) {
	load({ F::OPCODE_RETURN, S(3) }, 4);
	const bool profiling = language->profiling;
	language->profiling = true;
	const Variant arg = 1;
	const Variant *args[] = { &arg };
	Callable::CallError err;
	function->call(nullptr, args, 1, err);
	function->call(nullptr, args, 1, err);
	language->profiling = false;
	function->call(nullptr, args, 1, err);
	language->profiling = profiling;
	EXPECT_EQ(function->profile.call_count.load(), 2u);
	EXPECT_EQ(function->profile.frame_call_count.load(), 2u);
	// The test clock stands still: no time is counted.
	EXPECT_EQ(function->profile.total_time.load(), 0u);
}
