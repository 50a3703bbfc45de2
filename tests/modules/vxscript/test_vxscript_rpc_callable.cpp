#include "modules/vxscript/vxscript_rpc_callable.h"

#include "scene/main/node.h"
#include "tests/modules/vxscript/vxscript_test_support.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

namespace {

TEST(VXScriptRPCCallable, CallsTheMethodAndComparesByObjectAndMethod) {
	Node *node = memnew(Node);
	const Callable first(memnew(VXScriptRPCCallable(node, "get_class")));
	const Callable again(memnew(VXScriptRPCCallable(node, "get_class")));
	const Callable other(memnew(VXScriptRPCCallable(node, "get_name")));
	EXPECT_TRUE(first == again);
	EXPECT_EQ(first.hash(), again.hash());
	EXPECT_FALSE(first == other);
	EXPECT_NE(first < other, other < first);
	EXPECT_EQ(str(first.get_method()), "get_class");
	EXPECT_EQ(first.get_object_id(), node->get_instance_id());
	EXPECT_EQ(str(String(Variant(first))), "Node::get_class (rpc)");

	Callable::CallError error;
	Variant result;
	first.callp(nullptr, 0, result, error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(str(result), "Node");

	memdelete(node);
	EXPECT_FALSE(first.is_valid());
}

TEST(VXScriptRPCCallable, ObjectsThatAreNoNodesCallOnlyLocally) {
	Object *object = memnew(Object);
	Callable callable;
	{
		ErrorCapture errors;
		callable = Callable(memnew(VXScriptRPCCallable(object, "get_class")));
		EXPECT_TRUE(errors.contains("RPC can only be defined on class that extends Node."));
	}
	Callable::CallError error;
	EXPECT_EQ(callable.rpcp(0, nullptr, 0, error), ERR_UNCONFIGURED);
	EXPECT_EQ(error.error, Callable::CallError::CALL_INSTANCE_IS_NULL);
	Variant result;
	callable.callp(nullptr, 0, result, error);
	EXPECT_EQ(str(result), "Object");
	memdelete(object);
}

} // namespace
