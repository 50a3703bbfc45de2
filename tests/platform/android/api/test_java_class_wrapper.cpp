#include "platform/android/api/java_class_wrapper.h"

#include "core/object/class_db.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

namespace {

Variant call(Object *p_object, const char *p_method, Callable::CallError &r_error) {
	return p_object->callp(p_method, nullptr, 0, r_error);
}

} // namespace

TEST(JNISingletonTest, OwnMethodsAnswerAndPluginMethodsAreNotFound) {
	if (!ClassDB::class_exists("Object")) {
		ClassDB::register_class<Object>();
	}
	if (!ClassDB::class_exists("JNISingleton")) {
		ClassDB::register_class<JNISingleton>();
	}
	JNISingleton *singleton = memnew(JNISingleton);
	EXPECT_FALSE(singleton->has_java_method("toString"));

	Callable::CallError err;
	EXPECT_EQ(call(singleton, "get_class", err), Variant(String("JNISingleton")));
	EXPECT_EQ(err.error, Callable::CallError::CALL_OK);

	err = Callable::CallError();
	EXPECT_EQ(call(singleton, "someJavaMethod", err), Variant());
	EXPECT_EQ(err.error, Callable::CallError::CALL_METHOD_NOT_FOUND);
	memdelete(singleton);
}
