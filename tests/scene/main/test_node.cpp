#include "scene/main/node.h"

#include "core/config/project_settings.h"
#include "core/os/os.h"
#include "tests/scene/main/scene_test_nodes.h"
#include "tests/support/flag_set_info.h"

namespace {

using NodeTest = SceneTreeTest;

TEST_F(NodeTest, ChildrenKeepFrontPlainAndBackGroups) {
	Node *parent = make("P");
	Node *front = make("F");
	Node *a = make("A");
	Node *b = make("B");
	Node *back = make("K");
	parent->add_child(a);
	parent->add_child(back, false, Node::INTERNAL_MODE_BACK);
	parent->add_child(front, false, Node::INTERNAL_MODE_FRONT);
	parent->add_child(b);

	EXPECT_EQ(parent->get_child_count(), 2);
	EXPECT_EQ(parent->get_child_count(true), 4);
	EXPECT_EQ(parent->get_child(0), a);
	EXPECT_EQ(parent->get_child(-1), b);
	EXPECT_EQ(parent->get_child(-1, true), back);
	EXPECT_EQ(parent->get_child(0, true), front);
	EXPECT_EQ(a->get_index(true), 1);
	EXPECT_EQ(a->get_index(), 0);
	EXPECT_EQ(b->get_index(), 1);
	const Array plain = parent->get_children();
	ASSERT_EQ(plain.size(), 2);
	EXPECT_EQ(plain[0].get_validated_object(), a);
	EXPECT_EQ(plain[1].get_validated_object(), b);
	{
		ErrorCapture errors;
		EXPECT_EQ(front->get_index(), -1);
		EXPECT_TRUE(errors.contains("Node is internal."));
		EXPECT_EQ(parent->get_child(2), nullptr);
		EXPECT_EQ(parent->get_child(-3), nullptr);
	}
	memdelete(parent);
}

TEST_F(NodeTest, MoveChildIndexesAndRefusals) {
	Node *parent = make("P");
	Node *front = make("F");
	parent->add_child(front, false, Node::INTERNAL_MODE_FRONT);
	Node *x = make("X", parent);
	Node *y = make("Y", parent);
	Node *z = make("Z", parent);

	// One past the last plain child means the last plain place.
	parent->move_child(x, parent->get_child_count());
	EXPECT_EQ(parent->get_child(2), x);
	parent->move_child(x, -3);
	EXPECT_EQ(parent->get_child(0), x);
	EXPECT_EQ(y->get_index(), 1);
	EXPECT_EQ(z->get_index(), 2);
	{
		ErrorCapture errors;
		parent->move_child(front, 1);
		EXPECT_TRUE(errors.contains("Invalid new child index: 1. Child is internal."));
		parent->move_child(x, 4);
		EXPECT_TRUE(errors.contains("Invalid new child index: 4."));
	}
	EXPECT_EQ(parent->get_child(0, true), front);
	memdelete(parent);
}

TEST_F(NodeTest, MovingToTheSameIndexNotifiesNothing) {
	LogNode *parent = make("P");
	Node *x = make("X", parent);
	make("Y", parent);
	LogNode::filter = "order";
	take_log();
	parent->move_child(x, 0);
	EXPECT_TRUE(take_log().empty());
	parent->move_child(x, 1);
	EXPECT_EQ(take_log(), Log({ "P:order" }));
	memdelete(parent);
}

TEST_F(NodeTest, StaleCacheAfterRemovalIsRebuiltInOrder) {
	Node *parent = make("P");
	Node *a = make("A", parent);
	Node *back = make("K");
	parent->add_child(back, false, Node::INTERNAL_MODE_BACK);
	parent->remove_child(back);
	Node *b = make("B", parent);
	Node *c = make("C", parent);
	const Array children = parent->get_children(true);
	ASSERT_EQ(children.size(), 3);
	EXPECT_EQ(children[0].get_validated_object(), a);
	EXPECT_EQ(children[1].get_validated_object(), b);
	EXPECT_EQ(children[2].get_validated_object(), c);
	EXPECT_EQ(c->get_index(), 2);
	EXPECT_EQ(back->get_index(), -1);
	memdelete(back);
	memdelete(parent);
}

TEST_F(NodeTest, AddSiblingPlacesRightAfterTheNode) {
	Node *parent = make("P");
	Node *front = make("F");
	parent->add_child(front, false, Node::INTERNAL_MODE_FRONT);
	Node *a = make("A", parent);
	Node *b = make("B", parent);

	Node *after_a = make("AA");
	a->add_sibling(after_a);
	EXPECT_EQ(parent->get_child(1), after_a);
	EXPECT_EQ(parent->get_child(2), b);
	Node *after_b = make("BB");
	b->add_sibling(after_b);
	EXPECT_EQ(parent->get_child(-1), after_b);
	Node *after_front = make("FF");
	front->add_sibling(after_front);
	EXPECT_EQ(after_front->get_internal_mode(), Node::INTERNAL_MODE_FRONT);
	EXPECT_EQ(parent->get_child(1, true), after_front);
	memdelete(parent);
}

// A refused add must not move anything: the sibling still belongs to its
// own parent, whose order stays as it was.
TEST_F(NodeTest, RefusedAddSiblingMovesNothing) {
	Node *parent = make("P");
	Node *a = make("A", parent);
	make("B", parent);
	Node *other = make("O");
	Node *o1 = make("O1", other);
	Node *o2 = make("O2", other);
	{
		ErrorCapture errors;
		a->add_sibling(o2);
		EXPECT_TRUE(errors.contains("already has a parent"));
	}
	EXPECT_EQ(o2->get_parent(), other);
	EXPECT_EQ(other->get_child(0), o1);
	EXPECT_EQ(other->get_child(1), o2);
	EXPECT_EQ(parent->get_child_count(), 2);
	memdelete(other);
	memdelete(parent);
}

TEST_F(NodeTest, AddChildRefusals) {
	Node *parent = make("P");
	Node *child = make("C", parent);
	Node *other = make("O");
	struct Case {
		Node *to;
		Node *node;
		const char *message;
	} cases[] = {
		{ parent, nullptr, "Required object \"rp_child\" is null." },
		{ parent, parent, "Can't add child 'P' to itself." },
		{ other, child, "Can't add child 'C' to 'O', already has a parent 'P'." },
		{ child, parent, "would result in a cyclic dependency" },
	};
	for (const Case &c : cases) {
		ErrorCapture errors;
		c.to->add_child(c.node);
		EXPECT_TRUE(errors.contains(c.message)) << c.message;
	}
	EXPECT_EQ(child->get_parent(), parent);
	EXPECT_EQ(other->get_child_count(), 0);
	EXPECT_EQ(parent->get_parent(), nullptr);
	memdelete(other);
	memdelete(parent);
}

TEST_F(NodeTest, IsGreaterThanFollowsTreeOrder) {
	Node *a = make("A", root);
	Node *a1 = make("A1", a);
	Node *b = make("B", root);
	Node *b1 = make("B1", b);
	EXPECT_FALSE(a->is_greater_than(a));
	EXPECT_TRUE(a1->is_greater_than(a));
	EXPECT_FALSE(a->is_greater_than(a1));
	EXPECT_TRUE(b1->is_greater_than(a1));
	EXPECT_FALSE(a1->is_greater_than(b1));
	root->move_child(b, 0);
	EXPECT_TRUE(a1->is_greater_than(b1));
}

TEST_F(NodeTest, AutomaticAndReadableNames) {
	Node *parent = make("P");
	Node *first = memnew(Node);
	Node *second = memnew(Node);
	parent->add_child(first);
	parent->add_child(second);
	EXPECT_TRUE(String(first->get_name()).begins_with("@Node@"));
	EXPECT_NE(first->get_name(), second->get_name());

	struct Case {
		const char *given;
		const char *expected;
	} cases[] = {
		{ "Enemy", "Enemy" },
		{ "Enemy", "Enemy2" },
		{ "Enemy", "Enemy3" },
		{ "Enemy3", "Enemy4" },
		{ "Item009", "Item009" },
		{ "Item009", "Item010" },
		{ "", "Node" },
	};
	for (const Case &c : cases) {
		Node *node = memnew(Node);
		if (c.given[0]) {
			node->set_name(c.given);
		}
		parent->add_child(node, true);
		EXPECT_EQ(String(node->get_name()), String(c.expected)) << c.given;
	}
	// Renaming to a sibling's name gives the readable serial form, and the
	// node keeps its place among its siblings.
	Node *enemy = parent->get_node_or_null(NodePath("Enemy"));
	ASSERT_NE(enemy, nullptr);
	const int index = enemy->get_index();
	enemy->set_name("Item010");
	EXPECT_EQ(String(enemy->get_name()), String("Item011"));
	EXPECT_EQ(enemy->get_index(), index);
	EXPECT_EQ(parent->get_node_or_null(NodePath("Item011")), enemy);
	EXPECT_EQ(parent->get_node_or_null(NodePath("Enemy")), nullptr);
	memdelete(parent);
}

TEST_F(NodeTest, IncrementDecimalText) {
	struct Case {
		const char *in;
		const char *out;
	} cases[] = { { "007", "008" }, { "099", "100" }, { "999", "1000" }, { "", "" }, { "1", "2" } };
	for (const Case &c : cases) {
		EXPECT_EQ(Node::increment_decimal_text(c.in), String(c.out)) << c.in;
	}
}

TEST_F(NodeTest, OwnerAndUniqueNames) {
	Node *scene = make("Scene", root);
	Node *mid = make("Mid", scene);
	Node *leaf = make("Leaf", mid);
	mid->set_owner(scene);
	leaf->set_owner(scene);
	leaf->set_unique_name_in_owner(true);
	// From the owner itself and from any node it owns.
	EXPECT_EQ(mid->get_node_or_null(NodePath("%Leaf")), leaf);
	EXPECT_EQ(scene->get_node_or_null(NodePath("%Leaf")), leaf);
	// A rename keeps the claim under the new name.
	leaf->set_name("Renamed");
	EXPECT_EQ(scene->get_node_or_null(NodePath("%Renamed")), leaf);
	EXPECT_EQ(scene->get_node_or_null(NodePath("%Leaf")), nullptr);
	{
		ErrorCapture errors;
		Node *sibling = make("Sibling", scene);
		leaf->set_owner(sibling);
		EXPECT_TRUE(errors.contains("Invalid owner. Owner must be an ancestor in the tree."));
	}
	EXPECT_EQ(leaf->get_owner(), nullptr);
	EXPECT_EQ(scene->get_node_or_null(NodePath("%Renamed")), nullptr);
	leaf->set_owner(mid);
	// Deleting the owner releases what it owned.
	scene->remove_child(mid);
	mid->remove_child(leaf);
	memdelete(mid);
	EXPECT_EQ(leaf->get_owner(), nullptr);
	memdelete(leaf);
}

TEST_F(NodeTest, PathsAndLookups) {
	Node *main = make("Main", root);
	Node *player = make("Player", main);
	Node *gun = make("Gun", player);
	Node *enemy = make("Enemy", main);
	EXPECT_EQ(String(gun->get_path()), String("/root/Main/Player/Gun"));
	EXPECT_EQ(String(gun->get_path_to(enemy)), String("../../Enemy"));
	EXPECT_EQ(String(main->get_path_to(gun)), String("Player/Gun"));
	EXPECT_EQ(main->get_node_or_null(NodePath("Player/Gun")), gun);
	EXPECT_EQ(gun->get_node_or_null(NodePath("../../Enemy")), enemy);
	EXPECT_EQ(gun->get_node_or_null(NodePath("/root/Main/Enemy")), enemy);
	EXPECT_EQ(gun->get_node_or_null(NodePath(".")), gun);
	// An absolute path must start with the root's own name.
	EXPECT_EQ(gun->get_node_or_null(NodePath("/x/root/Main")), nullptr);
	EXPECT_EQ(gun->get_node_or_null(NodePath("/Main")), nullptr);
	{
		ErrorCapture errors;
		EXPECT_EQ(main->get_node(NodePath("Nope")), nullptr);
		EXPECT_TRUE(errors.contains("Node not found: \"Nope\" (relative to \"/root/Main\")."));
	}
	// The cached path follows a rename above the node.
	player->set_name("Hero");
	EXPECT_EQ(String(gun->get_path()), String("/root/Main/Hero/Gun"));
	EXPECT_EQ(gun->describe_for_messages(), String("/root/Main/Hero/Gun"));
	main->remove_child(player);
	EXPECT_EQ(gun->describe_for_messages(), String("Gun"));
	Node *unnamed = memnew(Node);
	EXPECT_EQ(unnamed->describe_for_messages(), String("Node"));
	memdelete(unnamed);
	memdelete(player);
}

TEST_F(NodeTest, DeletingAParentDeletesChildrenLastAddedFirst) {
	const uint64_t live = Node::get_live_node_count();
	LogNode *parent = make("P");
	make("A", parent);
	make("B", parent);
	make("C", parent);
	EXPECT_EQ(Node::get_live_node_count(), live + 4);
	LogNode::filter = "predelete";
	take_log();
	memdelete(parent);
	EXPECT_EQ(take_log(), Log({ "P:predelete", "C:predelete", "B:predelete", "A:predelete" }));
	EXPECT_EQ(Node::get_live_node_count(), live);
}

// A child that refuses to be freed while its parent is deleted is left an
// orphan: the parent's loop goes on with the next child.
TEST_F(NodeTest, ChildCancellingItsFreeIsLeftAnOrphan) {
	Node *parent = make("P");
	LogNode *stubborn = make("S", parent);
	make("A", parent);
	stubborn->keep_alive = true;
	memdelete(parent);
	EXPECT_EQ(stubborn->get_parent(), nullptr);
	stubborn->keep_alive = false;
	memdelete(stubborn);
}

TEST_F(NodeTest, OrphanListing) {
	Node *a = make("A");
	Node *b = make("B", a);
	TestOS::get()->take_out();
	Node::print_orphan_nodes();
	const std::vector<std::string> lines = TestOS::get()->take_out();
	const std::string a_line = std::to_string(uint64_t(a->get_instance_id())) + " - Stray Node: A (Type: LogNode) (Source:)";
	const std::string b_line = std::to_string(uint64_t(b->get_instance_id())) + " - Stray Node: A/B (Type: LogNode) (Source:)";
	EXPECT_NE(std::find(lines.begin(), lines.end(), a_line), lines.end());
	EXPECT_NE(std::find(lines.begin(), lines.end(), b_line), lines.end());
	const Array ids = Node::get_orphan_node_ids();
	EXPECT_TRUE(ids.has(int64_t(uint64_t(a->get_instance_id()))));
	EXPECT_FALSE(ids.has(int64_t(uint64_t(root->get_instance_id()))));
	memdelete(a);
}

} // namespace

namespace {

// What a script sees: methods with their defaults, properties, constants.
TEST_F(NodeTest, ScriptInterface) {
	Node *parent = make("P", root);
	Node *child = make("C");
	Callable::CallError error;
	const Variant arg = child;
	const Variant *args[1] = { &arg };
	parent->callp("add_child", args, 1, error);
	ASSERT_EQ(error.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(child->get_parent(), parent);
	EXPECT_EQ(int(parent->call("get_child_count")), 1);
	EXPECT_EQ(parent->call("get_node", NodePath("C")).get_validated_object(), child);
	EXPECT_EQ(String(child->call("get_path")), String("/root/P/C"));

	child->set("process_mode", Node::PROCESS_MODE_ALWAYS);
	EXPECT_EQ(child->get_process_mode(), Node::PROCESS_MODE_ALWAYS);
	EXPECT_EQ(int(child->get("process_priority")), 0);

	struct Constant {
		const char *name;
		int64_t value;
	} constants[] = {
		{ "NOTIFICATION_READY", 13 },
		{ "NOTIFICATION_INTERNAL_PHYSICS_PROCESS", 26 },
		{ "PROCESS_MODE_WHEN_PAUSED", 2 },
		{ "PROCESS_THREAD_GROUP_SUB_THREAD", 2 },
		{ "INTERNAL_MODE_BACK", 2 },
		{ "DUPLICATE_DEFAULT", 15 },
	};
	for (const Constant &c : constants) {
		bool valid = false;
		EXPECT_EQ(ClassDB::get_integer_constant("Node", c.name, &valid), c.value) << c.name;
		EXPECT_TRUE(valid) << c.name;
	}
	EXPECT_TRUE(ClassDB::has_signal("Node", "child_entered_tree"));
	EXPECT_EQ(tree->get("root").get_validated_object(), root);
	tree->call("quit", 3);
	EXPECT_TRUE(tree->is_quit_pending());
	OS::get_singleton()->set_exit_code(0);
}

} // namespace

namespace {

TEST_F(NodeTest, ReparentKeepsOwnersWithinTheScene) {
	Node *scene = make("Scene", root);
	Node *a = make("A", scene);
	Node *b = make("B", scene);
	Node *moved = make("M", a);
	Node *inner = make("I", moved);
	for (Node *n : { a, b, moved, inner }) {
		n->set_owner(scene);
	}
	moved->reparent(b);
	EXPECT_EQ(moved->get_parent(), b);
	EXPECT_EQ(moved->get_owner(), scene);
	EXPECT_EQ(inner->get_owner(), scene);
	// Outside the owner's scene the owners go.
	moved->reparent(root);
	EXPECT_EQ(moved->get_owner(), nullptr);
	EXPECT_EQ(inner->get_owner(), nullptr);
}

// Moving a node under its own descendant must leave it where it was, not
// detach it and then refuse the add.
TEST_F(NodeTest, ReparentUnderOwnDescendantIsRefused) {
	Node *a = make("A", root);
	Node *child = make("C", a);
	{
		ErrorCapture errors;
		a->reparent(child);
		EXPECT_TRUE(errors.contains("cyclic dependency"));
	}
	EXPECT_EQ(a->get_parent(), root);
	EXPECT_TRUE(a->is_inside_tree());
	EXPECT_EQ(child->get_parent(), a);
}

TEST_F(NodeTest, ReplaceByHandsOverPlaceChildrenAndGroups) {
	Node *scene = make("Scene", root);
	make("First", scene);
	Node *old = make("Old", scene);
	make("Last", scene);
	Node *kid = make("Kid", old);
	old->set_owner(scene);
	kid->set_owner(scene);
	Node *internal = make("Internal");
	old->add_child(internal, false, Node::INTERNAL_MODE_BACK);
	old->add_to_group("keep", true);
	Node *fresh = make("Fresh");
	old->replace_by(fresh, true);
	EXPECT_EQ(fresh->get_parent(), scene);
	EXPECT_EQ(fresh->get_index(), 1);
	EXPECT_EQ(kid->get_parent(), fresh);
	EXPECT_EQ(kid->get_owner(), scene);
	EXPECT_EQ(fresh->get_owner(), scene);
	EXPECT_TRUE(fresh->is_in_group("keep"));
	EXPECT_EQ(fresh->get_persistent_group_count(), 1);
	// The internal child stays with the replaced node, which frees it.
	EXPECT_EQ(internal->get_parent(), old);
	EXPECT_EQ(old->get_parent(), nullptr);
	const ObjectID internal_id = internal->get_instance_id();
	memdelete(old);
	EXPECT_EQ(ObjectDB::get_instance(internal_id), nullptr);

	Node *internal_old = make("IO");
	scene->add_child(internal_old, false, Node::INTERNAL_MODE_FRONT);
	Node *internal_new = make("IN");
	internal_old->replace_by(internal_new);
	EXPECT_EQ(internal_new->get_internal_mode(), Node::INTERNAL_MODE_FRONT);
	EXPECT_EQ(scene->get_child(0, true), internal_new);
	memdelete(internal_old);
}

} // namespace

namespace {

// A node with stored properties: a number and a link to another node.
class DupNode : public Node {
	VXCLASS(DupNode, Node);

	int64_t value = 0;
	Node *link = nullptr;

protected:
	static void _bind_methods() {
		ClassDB::bind_method(D_METHOD("set_value", "value"), &DupNode::set_value);
		ClassDB::bind_method(D_METHOD("get_value"), &DupNode::get_value);
		ClassDB::bind_method(D_METHOD("set_link", "link"), &DupNode::set_link);
		ClassDB::bind_method(D_METHOD("get_link"), &DupNode::get_link);
		ClassDB::bind_method(D_METHOD("hit"), &DupNode::hit);
		ClassDB::add_property(get_class_static(), PropertyInfo(Variant::INT, "value"), "set_value", "get_value");
		ClassDB::add_property(get_class_static(), PropertyInfo(Variant::OBJECT, "link", PROPERTY_HINT_RESOURCE_TYPE, "Node"), "set_link", "get_link");
		ClassDB::add_signal(get_class_static(), MethodInfo("poked"));
	}

public:
	int hits = 0;
	void set_value(int64_t p_value) { value = p_value; }
	int64_t get_value() const { return value; }
	void set_link(Node *p_link) { link = p_link; }
	Node *get_link() const { return link; }
	void hit() { hits++; }
};

TEST_F(NodeTest, DuplicateCopiesTheSubtreeWithLinksGroupsAndConnections) {
	ClassDB::register_class<DupNode>();
	DupNode *top = memnew(DupNode);
	top->set_name("Top");
	DupNode *a = memnew(DupNode);
	a->set_name("A");
	DupNode *b = memnew(DupNode);
	b->set_name("B");
	top->add_child(a);
	top->add_child(b);
	Node *internal = memnew(Node);
	top->add_child(internal, false, Node::INTERNAL_MODE_FRONT);
	Node *outside = memnew(Node);
	a->set_value(7);
	a->set_link(b);
	b->set_link(outside);
	a->add_to_group("g", true);
	a->connect("poked", Callable(b, "hit"), Object::CONNECT_PERSIST);
	a->connect("poked", Callable(b, "hit").bindv(Array()).unbind(1), 0);

	Node *copy = top->duplicate();
	ASSERT_NE(copy, nullptr);
	EXPECT_EQ(copy->get_parent(), nullptr);
	EXPECT_EQ(copy->get_child_count(true), 2);
	DupNode *a2 = Object::cast_to<DupNode>(copy->get_node_or_null(NodePath("A")));
	DupNode *b2 = Object::cast_to<DupNode>(copy->get_node_or_null(NodePath("B")));
	ASSERT_NE(a2, nullptr);
	ASSERT_NE(b2, nullptr);
	EXPECT_EQ(a2->get_value(), 7);
	// Links inside the copied subtree point into the copy; others are shared.
	EXPECT_EQ(a2->get_link(), b2);
	EXPECT_EQ(b2->get_link(), outside);
	EXPECT_TRUE(a2->is_in_group("g"));
	EXPECT_EQ(a2->get_persistent_group_count(), 1);
	a2->emit_signal("poked");
	EXPECT_EQ(b2->hits, 1);
	EXPECT_EQ(b->hits, 0);

	Node *plain = top->duplicate(0);
	DupNode *a3 = Object::cast_to<DupNode>(plain->get_node_or_null(NodePath("A")));
	ASSERT_NE(a3, nullptr);
	EXPECT_FALSE(a3->is_in_group("g"));
	EXPECT_EQ(a3->get_value(), 7);
	a3->emit_signal("poked");
	EXPECT_EQ(Object::cast_to<DupNode>(plain->get_node_or_null(NodePath("B")))->hits, 0);

	memdelete(plain);
	memdelete(copy);
	memdelete(top);
	memdelete(outside);
}

} // namespace

namespace {

TEST_F(NodeTest, AutoTranslateAndTranslationDomainsInherit) {
	Node *detached = make("D");
	EXPECT_TRUE(detached->can_auto_translate());
	EXPECT_EQ(detached->get_translation_domain(), StringName());
	memdelete(detached);

	Node *parent = make("P", root);
	Node *child = make("C", parent);
	Node *own = make("O", parent);
	parent->set_auto_translate_mode(Node::AUTO_TRANSLATE_MODE_DISABLED);
	EXPECT_FALSE(child->can_auto_translate());
	parent->set_auto_translate_mode(Node::AUTO_TRANSLATE_MODE_ALWAYS);
	EXPECT_TRUE(child->can_auto_translate());
	{
		ErrorCapture errors;
		root->set_auto_translate_mode(Node::AUTO_TRANSLATE_MODE_INHERIT);
		EXPECT_TRUE(errors.contains("The root node can't be set to Inherit auto translate mode."));
	}
	EXPECT_EQ(root->get_auto_translate_mode(), Node::AUTO_TRANSLATE_MODE_ALWAYS);

	own->set_translation_domain("own");
	parent->set_translation_domain("x");
	EXPECT_EQ(child->get_translation_domain(), StringName("x"));
	EXPECT_EQ(own->get_translation_domain(), StringName("own"));
	own->set_translation_domain_inherited();
	EXPECT_EQ(own->get_translation_domain(), StringName("x"));

	parent->set_auto_translate_mode(Node::AUTO_TRANSLATE_MODE_DISABLED);
	EXPECT_EQ(child->atr_n("one", "many", 1), String("one"));
	EXPECT_EQ(child->atr_n("one", "many", 0), String("many"));
	EXPECT_EQ(child->atr_n("one", "many", 2), String("many"));
	EXPECT_EQ(child->atr("text"), String("text"));
}

TEST_F(NodeTest, EditableInstancesAndWarnings) {
	Node *scene = make("Scene");
	Node *instance = make("Instance", scene);
	Node *inner = make("Inner", instance);
	instance->set_owner(scene);
	inner->set_owner(instance);
	EXPECT_EQ(scene->get_deepest_editable_node(inner), instance);
	scene->set_editable_instance(instance, true);
	EXPECT_TRUE(scene->is_editable_instance(instance));
	EXPECT_EQ(scene->get_deepest_editable_node(inner), inner);
	scene->set_display_folded(true);
	scene->set_editable_instance(instance, false);
	EXPECT_FALSE(scene->is_displayed_folded());
	{
		ErrorCapture errors;
		instance->set_editable_instance(scene, true);
		EXPECT_FALSE(instance->is_editable_instance(scene));
		EXPECT_GE(errors.count_reports(), 2u);
	}
	EXPECT_TRUE(scene->get_configuration_warnings().is_empty());
	EXPECT_TRUE(scene->get_accessibility_configuration_warnings().is_empty());
	memdelete(scene);
}

} // namespace

namespace {

TEST_F(NodeTest, AuthorityAndRemoteCallConfiguration) {
	Node *parent = make("P", root);
	Node *child = make("C", parent);
	parent->set_multiplayer_authority(5);
	EXPECT_EQ(child->get_multiplayer_authority(), 5);
	parent->set_multiplayer_authority(6, false);
	EXPECT_EQ(child->get_multiplayer_authority(), 5);

	EXPECT_EQ(parent->get_node_rpc_config().get_type(), Variant::NIL);
	Dictionary config;
	config["rpc_mode"] = 1;
	parent->rpc_config("jump", config);
	// The copy handed out is deep: changing it leaves the node's table alone.
	Dictionary copy = parent->get_node_rpc_config();
	Dictionary jump = copy["jump"];
	jump["rpc_mode"] = 2;
	EXPECT_EQ(int(Dictionary(Dictionary(parent->get_node_rpc_config())["jump"])["rpc_mode"]), 1);
	{
		ErrorCapture errors;
		parent->rpc_config("bad", 3);
		EXPECT_EQ(errors.count_reports(), 1u);
	}
	parent->rpc_config("jump", Variant());
	EXPECT_TRUE(Dictionary(parent->get_node_rpc_config()).is_empty());

	// Remote calls reach the tree's default multiplayer through callables;
	// with no implementation behind it, it cannot send them.
	Callable::CallError error;
	const Variant peer = 3;
	const Variant *args[1] = { &peer };
	EXPECT_EQ(Callable(parent, "jump").rpcp(3, nullptr, 0, error), ERR_UNAVAILABLE);
	const Variant bad = 1.5;
	const Variant *bad_args[2] = { &bad, &peer };
	parent->callp("rpc_id", bad_args, 2, error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_INVALID_ARGUMENT);
	EXPECT_EQ(error.argument, 0);
	parent->callp("rpc", args, 1, error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_INVALID_ARGUMENT);
}

} // namespace

namespace {

TEST_F(NodeTest, FindByPatternTypeAndUniquePaths) {
	Node *scene = make("Scene", root);
	Node *hud = make("Hud", scene);
	Node *label = make("ScoreLabel", hud);
	Node *enemy = make("Enemy1", scene);
	LogNode *unowned = make("EnemyX", scene);
	Node *inner = make("Inner", enemy);
	for (Node *n : { hud, label, enemy, inner }) {
		n->set_owner(scene);
	}
	EXPECT_EQ(scene->find_child("Score*"), label);
	EXPECT_EQ(scene->find_child("Score*", false), nullptr);
	EXPECT_EQ(scene->find_child("EnemyX"), nullptr);
	EXPECT_EQ(scene->find_child("EnemyX", true, false), unowned);
	EXPECT_EQ(scene->find_child("Enemy?"), enemy);
	const Array enemies = scene->find_children("Enemy*", "", true, false);
	ASSERT_EQ(enemies.size(), 2);
	EXPECT_EQ(enemies[0].get_validated_object(), enemy);
	const Array logged = scene->find_children("", "LogNode", true, false);
	EXPECT_EQ(logged.size(), 5); // every node below the scene
	EXPECT_EQ(label->find_parent("S*"), scene);
	EXPECT_EQ(label->find_parent(""), nullptr);

	// Unique paths: to a unique node of the same scene, and from below one.
	hud->set_unique_name_in_owner(true);
	EXPECT_EQ(String(inner->get_path_to(label, true)), String("%Hud/ScoreLabel"));
	EXPECT_EQ(String(inner->get_path_to(label)), String("../../Hud/ScoreLabel"));
	enemy->set_unique_name_in_owner(true);
	EXPECT_EQ(String(inner->get_path_to(scene, true)), String("%Enemy1/.."));
	EXPECT_EQ(inner->get_node_or_null(inner->get_path_to(scene, true)), scene);
}

TEST_F(NodeTest, NodeAndResourcePaths) {
	ClassDB::register_class<DupNode>();
	DupNode *node = memnew(DupNode);
	node->set_name("N");
	root->add_child(node);
	node->set_value(3);
	Ref<Resource> res;
	Vector<StringName> leftover;
	EXPECT_EQ(root->get_node_and_resource(NodePath("N:value"), res, leftover, false), node);
	EXPECT_TRUE(res.is_null());
	ASSERT_EQ(leftover.size(), 1);
	EXPECT_EQ(leftover[0], StringName("value"));
	EXPECT_EQ(root->get_node_and_resource(NodePath("N:nothing"), res, leftover, false), nullptr);
	EXPECT_TRUE(root->has_node_and_resource(NodePath("N:value")));
	EXPECT_FALSE(root->has_node_and_resource(NodePath("N:nothing")));
	EXPECT_FALSE(root->has_node_and_resource(NodePath("Missing")));
}

} // namespace

namespace {

// The project's naming settings: the separator before serial numbers, and
// the values the tree reads at construction.
TEST_F(NodeTest, NamingAndTreeSettingsComeFromTheProject) {
	ProjectSettings *settings = memnew(ProjectSettings);
	settings->set_setting("accessibility/general/updates_per_second", 0);
	struct Case {
		int separator;
		const char *second;
	} cases[] = { { 0, "Enemy2" }, { 1, "Enemy 2" }, { 2, "Enemy_2" }, { 3, "Enemy-2" } };
	for (const Case &c : cases) {
		settings->set_setting("editor/naming/node_name_num_separator", c.separator);
		Node *parent = make("P");
		for (int i = 0; i < 2; i++) {
			Node *node = memnew(Node);
			node->set_name("Enemy");
			parent->add_child(node, true);
		}
		EXPECT_EQ(String(parent->get_child(1)->get_name()), String(c.second)) << c.separator;
		memdelete(parent);
	}
	settings->set_setting("editor/naming/node_name_casing", 2);
	EXPECT_EQ(Node::apply_name_casing("PlayerShip"), String("player_ship"));

	// A rate of 0 would divide by zero: the tree keeps it within 1..100.
	SceneTree *other = memnew(SceneTree);
	EXPECT_EQ(other->get_accessibility_updates_per_second(), 1u);
	memdelete(other);
	memdelete(settings);
}

} // namespace

namespace {

TEST_F(NodeTest, TreeListings) {
	Node *top = make("Top");
	Node *a = make("A", top);
	make("A1", a);
	Node *front = make("F");
	top->add_child(front, false, Node::INTERNAL_MODE_FRONT);
	make("B", top);
	EXPECT_EQ(top->get_tree_string(), String(".\nF\nA\nA/A1\nB\n"));
	EXPECT_EQ(top->get_tree_string_pretty(), String(U" ┖╴Top\n    ┠╴F\n    ┠╴A\n    ┃  ┖╴A1\n    ┖╴B\n"));
	memdelete(top);
}

} // namespace

namespace {

TEST_F(NodeTest, ThreadMessageFlagsAreABitField) {
	expect_flag_set_accessors("Node", "set_process_thread_messages", 0, "get_process_thread_messages", "Node.ProcessThreadMessages");
	EXPECT_TRUE(ClassDB::is_enum_bitfield("Node", "ProcessThreadMessages"));
	EXPECT_FALSE(ClassDB::is_enum_bitfield("Node", "ProcessMode"));
}

} // namespace
