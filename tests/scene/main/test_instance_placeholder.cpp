#include "scene/main/instance_placeholder.h"

#include "tests/scene/main/scene_test_nodes.h"
#include "scene/resources/packed_scene.h"

namespace {

// The instanced scene's root: a number, a link to another node and an
// untyped list of nodes.
class SceneRoot : public Node {
	VXCLASS(SceneRoot, Node);

	int64_t hp = 0;
	Node *target = nullptr;
	Array list;

protected:
	static void _bind_methods() {
		ClassDB::bind_method(D_METHOD("set_hp", "hp"), &SceneRoot::set_hp);
		ClassDB::bind_method(D_METHOD("get_hp"), &SceneRoot::get_hp);
		ClassDB::bind_method(D_METHOD("set_target", "target"), &SceneRoot::set_target);
		ClassDB::bind_method(D_METHOD("get_target"), &SceneRoot::get_target);
		ClassDB::add_property(get_class_static(), PropertyInfo(Variant::INT, "hp"), "set_hp", "get_hp");
		ClassDB::add_property(get_class_static(), PropertyInfo(Variant::OBJECT, "target", PROPERTY_HINT_RESOURCE_TYPE, "Node"), "set_target", "get_target");
	}

public:
	void set_hp(int64_t p_hp) { hp = p_hp; }
	int64_t get_hp() const { return hp; }
	void set_target(Node *p_target) { target = p_target; }
	Node *get_target() const { return target; }
};

Node *build_scene() {
	SceneRoot *scene_root = memnew(SceneRoot);
	scene_root->set_name("SceneRoot");
	Node *eye = memnew(Node);
	eye->set_name("Eye");
	scene_root->add_child(eye);
	return scene_root;
}

class InstancePlaceholderTest : public SceneTreeTest {
protected:
	void SetUp() override {
		SceneTreeTest::SetUp();
		ClassDB::register_class<InstancePlaceholder>();
		ClassDB::register_class<SceneRoot>();
		ClassDB::register_class<SceneState>();
		ClassDB::register_class<PackedScene>();
		scene.instantiate();
		Node *branch = build_scene();
		branch->get_child(0)->set_owner(branch);
		ASSERT_EQ(scene->pack(branch), OK);
		memdelete(branch);
	}
	Ref<PackedScene> scene;
};

TEST_F(InstancePlaceholderTest, KeepsAssignmentsInOrder) {
	InstancePlaceholder *placeholder = memnew(InstancePlaceholder);
	placeholder->set("hp", 1);
	placeholder->set("hp", 2);
	placeholder->set("process_priority", 3); // the node's own property
	EXPECT_EQ(int(placeholder->get("hp")), 1);
	EXPECT_EQ(placeholder->get_process_priority(), 3);
	const Dictionary values = placeholder->get_stored_values();
	EXPECT_EQ(int(values["hp"]), 2);
	EXPECT_FALSE(values.has(".order"));
	const PackedStringArray order = placeholder->get_stored_values(true)[".order"];
	ASSERT_EQ(order.size(), 2);
	EXPECT_EQ(order[1], String("hp"));
	memdelete(placeholder);
}

TEST_F(InstancePlaceholderTest, CreateInstanceAppliesValuesAndTakesThePlace) {
	Node *level = make("Level", root);
	make("Before", level);
	InstancePlaceholder *placeholder = memnew(InstancePlaceholder);
	placeholder->set_name("Boss");
	level->add_child(placeholder);
	make("After", level);
	placeholder->set_multiplayer_authority(7);
	placeholder->set("hp", 10);
	placeholder->set("hp", 12);
	placeholder->set("target", NodePath("Eye"));
	placeholder->set("unknown", 5);

	{
		Node *outside = memnew(InstancePlaceholder);
		ErrorCapture errors;
		EXPECT_EQ(Object::cast_to<InstancePlaceholder>(outside)->create_instance(false, scene), nullptr);
		memdelete(outside);
	}
	Node *instance = placeholder->create_instance(true, scene);
	ASSERT_NE(instance, nullptr);
	SceneRoot *boss = Object::cast_to<SceneRoot>(instance);
	ASSERT_NE(boss, nullptr);
	EXPECT_EQ(String(boss->get_name()), String("Boss"));
	EXPECT_EQ(boss->get_hp(), 12);
	EXPECT_EQ(boss->get_target(), boss->get_node_or_null(NodePath("Eye")));
	EXPECT_EQ(int(boss->get("unknown")), 0);
	EXPECT_EQ(boss->get_node_or_null(NodePath("Eye"))->get_multiplayer_authority(), 7);
	EXPECT_EQ(boss->get_index(), 1);
	EXPECT_EQ(placeholder->get_parent(), nullptr);
	EXPECT_TRUE(placeholder->is_queued_for_deletion());
	tree->flush_queued_deletions();

	// Without a scene at the path nothing is made.
	InstancePlaceholder *empty = memnew(InstancePlaceholder);
	level->add_child(empty);
	{
		ErrorCapture errors;
		EXPECT_EQ(empty->create_instance(), nullptr);
	}
}

} // namespace
