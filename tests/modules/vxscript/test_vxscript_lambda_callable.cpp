#include "modules/vxscript/vxscript_lambda_callable.h"

#include "core/object/ref_counted.h"
#include "modules/vxscript/vxscript.h"
#include "modules/vxscript/vxscript_function.h"
#include "tests/modules/vxscript/vxscript_function_fixture.h"
#include "tests/modules/vxscript/vxscript_test_support.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A function record of three parameters named f.
class VXScriptLambdaCallableTest : public VXScriptFunctionFixture {
protected:
	Vector<Variant> two_captures;

	void SetUp() override {
		VXScriptFunctionFixture::SetUp();
		function->name = "f";
		function->_argument_count = 3;
		two_captures.push_back(1);
		two_captures.push_back("two");
	}
};

TEST_F(VXScriptLambdaCallableTest, DescribesItselfWithoutTheCaptures) {
	const Callable lambda(memnew(VXScriptLambdaCallable(script, function, two_captures)));
	EXPECT_TRUE(lambda.is_valid());
	EXPECT_EQ(str(lambda.get_method()), "f");
	EXPECT_EQ(str(String(Variant(lambda))), "f(lambda)");
	EXPECT_EQ(lambda.get_object_id(), script->get_instance_id());
	bool valid = false;
	EXPECT_EQ(lambda.get_custom()->get_argument_count(valid), 1);
	EXPECT_TRUE(valid);

	Object *self = memnew(Object);
	const Callable self_lambda(memnew(VXScriptLambdaSelfCallable(self, function, Vector<Variant>())));
	EXPECT_EQ(str(String(Variant(self_lambda))), "f(self lambda)");
	EXPECT_EQ(self_lambda.get_object_id(), self->get_instance_id());
	EXPECT_EQ(self_lambda.get_custom()->get_argument_count(valid), 3);
	memdelete(self);

	function->name = StringName();
	EXPECT_EQ(str(String(Variant(lambda))), "(anonymous lambda)");
}

TEST_F(VXScriptLambdaCallableTest, EqualOnlyToItself) {
	const Callable first(memnew(VXScriptLambdaCallable(script, function, two_captures)));
	const Callable second(memnew(VXScriptLambdaCallable(script, function, two_captures)));
	const Callable copy = first;
	EXPECT_TRUE(first == copy);
	EXPECT_EQ(first.hash(), copy.hash());
	EXPECT_FALSE(first == second);
	EXPECT_NE(first < second, second < first);
}

TEST_F(VXScriptLambdaCallableTest, RefusedConstructionLeavesAnInvalidCallable) {
	struct Case {
		const char *report;
		bool null_script;
		bool null_function;
	};
	const Case cases[] = {
		{ "Condition \"p_script.is_null()\" is true.", true, false },
		{ "Parameter \"p_function\" is null.", false, true },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.report);
		Callable lambda;
		{
			ErrorCapture errors;
			lambda = Callable(memnew(VXScriptLambdaCallable(c.null_script ? Ref<VXScript>() : script, c.null_function ? nullptr : function, two_captures)));
			EXPECT_TRUE(errors.contains(c.report));
		}
		Callable::CallError error;
		Variant result = 5;
		lambda.get_custom()->call(nullptr, 0, result, error);
		if (c.null_function) {
			EXPECT_FALSE(lambda.is_valid());
			EXPECT_EQ(str(String(Variant(lambda))), "<invalid lambda>");
			bool valid = true;
			EXPECT_EQ(lambda.get_custom()->get_argument_count(valid), 0);
			EXPECT_FALSE(valid);
			EXPECT_EQ(error.error, Callable::CallError::CALL_INSTANCE_IS_NULL);
			EXPECT_EQ(result, Variant());
		}
	}

	ErrorCapture errors;
	const Callable self_lambda(memnew(VXScriptLambdaSelfCallable((Object *)nullptr, function, two_captures)));
	EXPECT_TRUE(errors.contains("Parameter \"p_self\" is null."));
	EXPECT_FALSE(self_lambda.is_valid());
}

TEST_F(VXScriptLambdaCallableTest, SelfLambdaNeedsAScriptInstanceOfThisLanguage) {
	Object *self = memnew(Object);
	const Callable lambda(memnew(VXScriptLambdaSelfCallable(self, function, two_captures)));
	Callable::CallError error;
	Variant result;
	{
		ErrorCapture errors;
		lambda.callp(nullptr, 0, result, error);
		EXPECT_TRUE(errors.contains("Trying to call a lambda with an invalid instance."));
	}
	EXPECT_EQ(error.error, Callable::CallError::CALL_INSTANCE_IS_NULL);

	// A plain self is not owned: once freed the callable says so, and a
	// direct call must not reach through the stale pointer.
	const ObjectID id = self->get_instance_id();
	memdelete(self);
	EXPECT_FALSE(lambda.is_valid());
	EXPECT_EQ(lambda.get_object_id(), id);
	ErrorCapture errors;
	error = Callable::CallError();
	lambda.get_custom()->call(nullptr, 0, result, error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_INSTANCE_IS_NULL);
}

TEST_F(VXScriptLambdaCallableTest, CountedSelfIsKeptAlive) {
	Ref<RefCounted> self;
	self.instantiate();
	const ObjectID id = self->get_instance_id();
	const Callable lambda(memnew(VXScriptLambdaSelfCallable(self, function, Vector<Variant>())));
	self.unref();
	EXPECT_NE(ObjectDB::get_instance(id), nullptr);
	EXPECT_TRUE(lambda.is_valid());
}

TEST_F(VXScriptLambdaCallableTest, ReloadRedirectsOrDropsTheFunction) {
	const Callable lambda(memnew(VXScriptLambdaCallable(script, function, two_captures)));
	HashMap<VXScriptFunction *, VXScriptFunction *> none;
	script->replace_function_refs(none);
	EXPECT_FALSE(lambda.is_valid());
	EXPECT_EQ(str(String(Variant(lambda))), "<invalid lambda>");
	Callable::CallError error;
	Variant result = 1;
	lambda.get_custom()->call(nullptr, 0, result, error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_INSTANCE_IS_NULL);
	EXPECT_EQ(result, Variant());
}

// f(a, b, c: int) returns the parameter at the slot loaded; two captures go
// in front of the caller's one argument.
class VXScriptLambdaCallableRun : public VXScriptLambdaCallableTest {
protected:
	void load_returning(int p_slot) {
		VXScriptDataType int_type;
		int_type.kind = VXScriptDataType::BUILTIN;
		int_type.builtin_type = Variant::INT;
		load_code({ VXScriptFunction::OPCODE_RETURN, p_slot }, 6, { VXScriptDataType(), VXScriptDataType(), int_type });
	}

	Variant call(const Callable &p_lambda, std::vector<Variant> p_args, Callable::CallError &r_error) {
		std::vector<const Variant *> args;
		for (const Variant &value : p_args) {
			args.push_back(&value);
		}
		Variant result;
		p_lambda.callp(args.empty() ? nullptr : args.data(), int(args.size()), result, r_error);
		return result;
	}
};

TEST_F(VXScriptLambdaCallableRun, CapturesComeBeforeTheArguments) {
	struct Case {
		int slot;
		Variant expected;
	};
	const Case cases[] = { { 3, 1 }, { 4, "two" }, { 5, 9 } };
	for (const Case &c : cases) {
		SCOPED_TRACE(c.slot);
		function->code.clear();
		load_returning(c.slot);
		const Callable lambda(memnew(VXScriptLambdaCallable(script, function, two_captures)));
		Callable::CallError error;
		EXPECT_EQ(call(lambda, { 9 }, error), c.expected);
		EXPECT_EQ(error.error, Callable::CallError::CALL_OK);
	}
}

TEST_F(VXScriptLambdaCallableRun, ArgumentErrorsUseTheCallersNumbering) {
	load_returning(5);
	const Callable lambda(memnew(VXScriptLambdaCallable(script, function, two_captures)));
	Callable::CallError error;

	call(lambda, { "not an int" }, error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_INVALID_ARGUMENT);
	EXPECT_EQ(error.argument, 0);

	call(lambda, { 1, 2 }, error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_TOO_MANY_ARGUMENTS);
	EXPECT_EQ(error.expected, 1);

	call(lambda, {}, error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_TOO_FEW_ARGUMENTS);
	EXPECT_EQ(error.expected, 1);

	// A capture that does not fit its parameter is the compiler's fault.
	Vector<Variant> bad_captures;
	bad_captures.push_back(1);
	bad_captures.push_back(2);
	bad_captures.push_back("not an int");
	const Callable broken(memnew(VXScriptLambdaCallable(script, function, bad_captures)));
	ErrorCapture errors;
	call(broken, {}, error);
	EXPECT_TRUE(errors.contains("VXScript bug (please report): Invalid value of lambda capture at index 2."));
	EXPECT_EQ(error.error, Callable::CallError::CALL_METHOD_NOT_FOUND);
}

TEST_F(VXScriptLambdaCallableRun, AFreedCaptureIsPassedAsNull) {
	load_returning(3);
	Object *captured = memnew(Object);
	Vector<Variant> captures;
	captures.push_back(captured);
	captures.push_back(2);
	const Callable lambda(memnew(VXScriptLambdaCallable(script, function, captures)));
	memdelete(captured);
	ErrorCapture errors;
	Callable::CallError error;
	EXPECT_EQ(call(lambda, { 3 }, error), Variant());
	EXPECT_TRUE(errors.contains("Lambda capture at index 0 was freed. Passed \"null\" instead."));
	EXPECT_EQ(error.error, Callable::CallError::CALL_OK);
}

} // namespace
