#include "scene/property_utils.h"

#include "core/object/class_db.h"
#include "core/os/thread.h"
#include "scene/main/node.h"
#include "tests/core/object/script_test_fakes.h"
#include "tests/support/scripted_instance.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

namespace {

class DefaultsScript : public TestScript {
public:
	ScriptInstance *instance_create(Object *p_this) override {
		ScriptedInstance *instance = memnew(ScriptedInstance);
		instance->script = Ref<Script>(this);
		instance->owner = p_this;
		return instance;
	}
};

class PropertyUtilsTest : public ::testing::Test {
protected:
	static void SetUpTestSuite() { ClassDB::register_class<Node>(); }
	void SetUp() override { set_current_thread_safe_for_nodes(true); }
};

TEST_F(PropertyUtilsTest, ClassDefaultsAndIndexedNames) {
	Node *node = memnew(Node);
	bool valid = false;
	bool class_default = false;
	EXPECT_EQ(int(PropertyUtils::get_property_default_value(node, "process_priority", &valid, nullptr, false, nullptr, &class_default)), 0);
	EXPECT_TRUE(valid);
	EXPECT_TRUE(class_default);

	const struct {
		const char *name;
		bool valid;
	} cases[] = {
		{ "blend_shapes/7", true },
		{ "layers/12", true },
		{ "blend_shapes/x7", false },
		{ "blend_shapes/", false },
		{ "no_such_property", false },
	};
	for (const auto &c : cases) {
		const Variant value = PropertyUtils::get_property_default_value(node, c.name, &valid);
		EXPECT_EQ(value.get_type(), Variant::NIL) << c.name;
		EXPECT_EQ(valid, c.valid) << c.name;
	}
	memdelete(node);
}

TEST_F(PropertyUtilsTest, ScriptDefaultComesBeforeTheClassDefault) {
	Node *node = memnew(Node);
	Ref<DefaultsScript> script;
	script.instantiate();
	script->defaults["process_priority"] = 7;
	node->set_script(Variant(static_cast<const Object *>(script.ptr())));
	ASSERT_EQ(Object::cast_to<Script>(node->get_script().get_validated_object()), script.ptr());
	bool valid = false;
	bool class_default = true;
	EXPECT_EQ(int(PropertyUtils::get_property_default_value(node, "process_priority", &valid, nullptr, false, nullptr, &class_default)), 7);
	EXPECT_TRUE(valid);
	EXPECT_FALSE(class_default);
	node->set_script(Variant());
	memdelete(node);
}

TEST_F(PropertyUtilsTest, ValuesDiffer) {
	Node *root = memnew(Node);
	root->set_name("Root");
	Node *child = memnew(Node);
	child->set_name("Child");
	root->add_child(child);
	Node *other = memnew(Node);
	other->set_name("Other");
	root->add_child(other);

	Array paths;
	paths.push_back(NodePath("Child"));
	Array same_nodes;
	same_nodes.push_back(child);
	Array other_nodes;
	other_nodes.push_back(other);

	const struct {
		const char *what;
		Variant a;
		Variant b;
		bool differ;
	} cases[] = {
		{ "close floats", 0.1, 0.100001, false },
		{ "far floats", 0.1, 0.1002, true },
		{ "path to the same node", NodePath("Child"), Variant(child), false },
		{ "path to another node", NodePath("Child"), Variant(other), true },
		{ "path array to the same nodes", paths, same_nodes, false },
		{ "path array to other nodes", paths, other_nodes, true },
		{ "null object against nil", Variant(static_cast<Object *>(nullptr)), Variant(), false },
		{ "unequal ints", 1, 2, true },
	};
	for (const auto &c : cases) {
		EXPECT_EQ(PropertyUtils::values_differ(root, c.a, c.b), c.differ) << c.what;
	}
	memdelete(root);
}

TEST_F(PropertyUtilsTest, UnusableCustomTypeScriptIdIsRemoved) {
	Node *node = memnew(Node);
	node->set_meta("_custom_type_script", "uid://nothinghere");
	{
		ErrorCapture errors;
		EXPECT_TRUE(PropertyUtils::get_custom_type_script(node).is_null());
		EXPECT_TRUE(errors.contains("Invalid custom type script UID: uid://nothinghere. Removing."));
	}
	EXPECT_FALSE(node->has_meta("_custom_type_script"));

	// The script property of an object with the entry reads through it.
	node->set_meta("_custom_type_script", "uid://nothinghere");
	bool valid = false;
	{
		ErrorCapture errors;
		PropertyUtils::get_property_default_value(node, "script", &valid);
	}
	EXPECT_TRUE(valid);
	{
		ErrorCapture errors;
		PropertyUtils::assign_custom_type_script(node, Ref<Script>());
		EXPECT_TRUE(errors.contains("p_script.is_null()"));
	}
	memdelete(node);
}

} // namespace
