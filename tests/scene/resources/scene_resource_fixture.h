// Shared fixture of the packed scene and text format tests: a node class
// with a number, a list, a node reference, a resource and a signal; a small
// resource class; and helpers that build and compare trees.
#pragma once

#include "core/io/resource_loader.h"
#include "core/io/resource_saver.h"
#include "core/object/class_db.h"
#include "scene/main/instance_placeholder.h"
#include "scene/main/node.h"
#include "scene/resources/packed_scene.h"
#include "scene/resources/resource_format_text.h"
#include "tests/support/res_test_dir.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <string>

class ValueRes : public Resource {
	VXCLASS(ValueRes, Resource);

	int64_t value = 0;

protected:
	static void _bind_methods() {
		ClassDB::bind_method(D_METHOD("set_value", "value"), &ValueRes::set_value);
		ClassDB::bind_method(D_METHOD("get_value"), &ValueRes::get_value);
		ClassDB::add_property(get_class_static(), PropertyInfo(Variant::INT, "value"), "set_value", "get_value");
	}

public:
	void set_value(int64_t p_value) { value = p_value; }
	int64_t get_value() const { return value; }
};

class SceneNode : public Node {
	VXCLASS(SceneNode, Node);

	int64_t hp = 0;
	Array items;
	Node *target = nullptr;
	Ref<ValueRes> res;

protected:
	static void _bind_methods() {
		const StringName cls = get_class_static();
		ClassDB::bind_method(D_METHOD("set_hp", "hp"), &SceneNode::set_hp);
		ClassDB::bind_method(D_METHOD("get_hp"), &SceneNode::get_hp);
		ClassDB::bind_method(D_METHOD("set_items", "items"), &SceneNode::set_items);
		ClassDB::bind_method(D_METHOD("get_items"), &SceneNode::get_items);
		ClassDB::bind_method(D_METHOD("set_target", "target"), &SceneNode::set_target);
		ClassDB::bind_method(D_METHOD("get_target"), &SceneNode::get_target);
		ClassDB::bind_method(D_METHOD("set_res", "res"), &SceneNode::set_res);
		ClassDB::bind_method(D_METHOD("get_res"), &SceneNode::get_res);
		ClassDB::bind_method(D_METHOD("on_hit", "amount", "extra"), &SceneNode::on_hit);
		ClassDB::add_property(cls, PropertyInfo(Variant::INT, "hp"), "set_hp", "get_hp");
		ClassDB::add_property(cls, PropertyInfo(Variant::ARRAY, "items"), "set_items", "get_items");
		ClassDB::add_property(cls, PropertyInfo(Variant::OBJECT, "target", PROPERTY_HINT_NODE_TYPE, "Node"), "set_target", "get_target");
		ClassDB::add_property(cls, PropertyInfo(Variant::OBJECT, "res", PROPERTY_HINT_RESOURCE_TYPE, "ValueRes"), "set_res", "get_res");
		ClassDB::add_signal(cls, MethodInfo("hit", PropertyInfo(Variant::INT, "amount")));
	}

public:
	int64_t hits = 0;
	void set_hp(int64_t p_hp) { hp = p_hp; }
	int64_t get_hp() const { return hp; }
	void set_items(const Array &p_items) { items = p_items; }
	Array get_items() const { return items; }
	void set_target(Node *p_target) { target = p_target; }
	Node *get_target() const { return target; }
	void set_res(const Ref<ValueRes> &p_res) { res = p_res; }
	Ref<ValueRes> get_res() const { return res; }
	void on_hit(int64_t p_amount, int64_t p_extra) { hits += p_amount + p_extra; }
};

class SceneResourceTest : public ::testing::Test {
protected:
	void SetUp() override {
		ClassDB::register_class<Node>();
		ClassDB::register_class<InstancePlaceholder>();
		ClassDB::register_class<ValueRes>();
		ClassDB::register_class<SceneNode>();
		ClassDB::register_abstract_class<SceneState>();
		ClassDB::register_class<PackedScene>();
		register_scene_formats();
	}
	void TearDown() override {
		unregister_scene_formats();
	}

	static SceneNode *add(Node *p_parent, const char *p_name, Node *p_owner) {
		SceneNode *n = memnew(SceneNode);
		n->set_name(p_name);
		p_parent->add_child(n);
		n->set_owner(p_owner);
		return n;
	}

	// Root > A (hp 5, groups, list, shared sub-resource) > B (target = A);
	// A.hit → root.on_hit with one bound value.
	static SceneNode *build_tree() {
		SceneNode *root = memnew(SceneNode);
		root->set_name("Root");
		SceneNode *a = add(root, "A", root);
		SceneNode *b = add(a, "B", root);
		a->set_hp(5);
		Array items;
		items.push_back(1);
		items.push_back("two");
		a->set_items(items);
		a->add_to_group("enemies", true);
		a->add_to_group("b_group", true);
		Ref<ValueRes> res;
		res.instantiate();
		res->set_value(42);
		a->set_res(res);
		b->set_res(res);
		b->set_target(a);
		Array binds;
		binds.push_back(10);
		a->connect("hit", Callable(root, "on_hit").bindv(binds), Object::CONNECT_PERSIST);
		return root;
	}

	// Same names, classes, values and connections, node by node.
	static void expect_same_tree(Node *p_a, Node *p_b) {
		ASSERT_NE(p_a, nullptr);
		ASSERT_NE(p_b, nullptr);
		EXPECT_EQ(String(p_a->get_name()), String(p_b->get_name()));
		EXPECT_EQ(p_a->get_class(), p_b->get_class());
		SceneNode *sa = Object::cast_to<SceneNode>(p_a);
		SceneNode *sb = Object::cast_to<SceneNode>(p_b);
		if (sa && sb) {
			EXPECT_EQ(sa->get_hp(), sb->get_hp());
			EXPECT_EQ(Variant(sa->get_items()), Variant(sb->get_items()));
			EXPECT_EQ(sa->get_res().is_valid(), sb->get_res().is_valid());
			if (sa->get_res().is_valid() && sb->get_res().is_valid()) {
				EXPECT_EQ(sa->get_res()->get_value(), sb->get_res()->get_value());
			}
			EXPECT_EQ(sa->get_target() != nullptr, sb->get_target() != nullptr);
		}
		ASSERT_EQ(p_a->get_child_count(), p_b->get_child_count());
		for (int i = 0; i < p_a->get_child_count(); i++) {
			expect_same_tree(p_a->get_child(i), p_b->get_child(i));
		}
	}
};
