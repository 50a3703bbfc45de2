#include "modules/vxscript/vxscript_lambda_callable.h"

#include "core/object/ref_counted.h"
#include "modules/vxscript/vxscript.h"
#include "modules/vxscript/vxscript_function.h"
#include "tests/modules/vxscript/vxscript_function_fixture.h"
#include "tests/modules/vxscript/vxscript_test_support.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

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

} // namespace
