#include "platform/register_platform_apis.h"

#include "core/config/engine.h"
#include "core/object/class_db.h"
#include "platform/android/api/java_class_wrapper.h"
#include "platform/web/api/api.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

namespace {

class PlatformApisTest : public ::testing::Test {
protected:
	Engine *engine = nullptr;

	void SetUp() override {
		engine = memnew(Engine);
		register_platform_apis();
	}
	void TearDown() override {
		unregister_platform_apis();
		memdelete(engine);
	}

	static Variant call(Object *p_object, const char *p_method, std::initializer_list<Variant> p_args, Callable::CallError &r_error) {
		std::vector<const Variant *> args;
		for (const Variant &v : p_args) {
			args.push_back(&v);
		}
		return p_object->callp(p_method, args.data(), int(args.size()), r_error);
	}
};

} // namespace

TEST_F(PlatformApisTest, SingletonsAndClassesExist) {
	EXPECT_TRUE(engine->has_singleton("JavaClassWrapper"));
	EXPECT_TRUE(engine->has_singleton("JavaScriptBridge"));
	for (const char *name : { "JNISingleton", "JavaClass", "JavaObject", "JavaClassWrapper", "JavaScriptObject", "JavaScriptBridge" }) {
		EXPECT_TRUE(ClassDB::class_exists(name)) << name;
	}
	// Scripts reach the bridge through its singleton only.
	EXPECT_FALSE(ClassDB::can_instantiate("JavaScriptBridge"));
	EXPECT_FALSE(ClassDB::can_instantiate("JavaScriptObject"));
	EXPECT_TRUE(ClassDB::can_instantiate("JavaClass"));
}

TEST_F(PlatformApisTest, AndroidPlaceholdersAnswerEmpty) {
	Callable::CallError err;
	JavaClassWrapper *wrapper = JavaClassWrapper::get_singleton();
	ASSERT_NE(wrapper, nullptr);
	EXPECT_EQ(call(wrapper, "wrap", { String("java.lang.String") }, err).get_type(), Variant::OBJECT);
	EXPECT_EQ(err.error, Callable::CallError::CALL_OK);
	EXPECT_TRUE(wrapper->wrap("x").is_null());
	EXPECT_TRUE(wrapper->get_exception().is_null());
	// Any method name, bound or not, answers NIL without a call error.
	Ref<JavaClass> java_class;
	java_class.instantiate();
	err = Callable::CallError();
	EXPECT_EQ(call(java_class.ptr(), "anything_at_all", { 1, 2 }, err).get_type(), Variant::NIL);
	EXPECT_EQ(err.error, Callable::CallError::CALL_OK);
	Ref<JavaObject> java_object;
	java_object.instantiate();
	EXPECT_EQ(call(java_object.ptr(), "get_java_class", {}, err).get_type(), Variant::NIL);
	EXPECT_EQ(err.error, Callable::CallError::CALL_OK);
}

TEST_F(PlatformApisTest, WebBridgeDoesNothing) {
	JavaScriptBridge *bridge = JavaScriptBridge::get_singleton();
	ASSERT_NE(bridge, nullptr);
	Callable::CallError err;
	EXPECT_EQ(call(bridge, "eval", { String("1 + 1") }, err).get_type(), Variant::NIL);
	EXPECT_EQ(err.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(int(call(bridge, "pwa_update", {}, err)), int(ERR_UNAVAILABLE));
	EXPECT_FALSE(bool(call(bridge, "pwa_needs_update", {}, err)));
	call(bridge, "download_buffer", { PackedByteArray(), String("f.bin") }, err);
	EXPECT_EQ(err.error, Callable::CallError::CALL_OK);

	const struct {
		std::vector<Variant> args;
		Callable::CallError::Error error;
	} cases[] = {
		{ {}, Callable::CallError::CALL_TOO_FEW_ARGUMENTS },
		{ { 5 }, Callable::CallError::CALL_INVALID_ARGUMENT },
		{ { String("Array") }, Callable::CallError::CALL_OK },
		{ { StringName("Array") }, Callable::CallError::CALL_OK },
	};
	for (const auto &c : cases) {
		std::vector<const Variant *> args;
		for (const Variant &v : c.args) {
			args.push_back(&v);
		}
		err = Callable::CallError();
		const Variant result = bridge->callp("create_object", args.data(), int(args.size()), err);
		EXPECT_EQ(err.error, c.error);
		EXPECT_EQ(result.get_type(), Variant::OBJECT);
		if (c.error == Callable::CallError::CALL_INVALID_ARGUMENT) {
			EXPECT_EQ(err.argument, 0);
			EXPECT_EQ(err.expected, int(Variant::STRING));
		}
	}
}

TEST(PlatformApis, UnregisteringRemovesTheEngineEntries) {
	Engine *engine = memnew(Engine);
	register_platform_apis();
	unregister_platform_apis();
	EXPECT_FALSE(engine->has_singleton("JavaClassWrapper"));
	EXPECT_FALSE(engine->has_singleton("JavaScriptBridge"));
	EXPECT_EQ(JavaScriptBridge::get_singleton(), nullptr);
	EXPECT_EQ(JavaClassWrapper::get_singleton(), nullptr);
	memdelete(engine);
}
