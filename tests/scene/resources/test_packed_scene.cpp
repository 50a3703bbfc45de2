#include "tests/scene/resources/scene_resource_fixture.h"

namespace {

using PackedSceneTest = SceneResourceTest;

TEST_F(PackedSceneTest, PackThenInstantiateRebuildsTheTree) {
	SceneNode *root = build_tree();
	Ref<PackedScene> scene;
	scene.instantiate();
	ASSERT_EQ(scene->pack(root), OK);
	EXPECT_TRUE(scene->can_instantiate());

	Node *copy = scene->instantiate();
	expect_same_tree(root, copy);
	SceneNode *a = Object::cast_to<SceneNode>(copy->get_node_or_null(NodePath("A")));
	SceneNode *b = Object::cast_to<SceneNode>(copy->get_node_or_null(NodePath("A/B")));
	ASSERT_NE(a, nullptr);
	ASSERT_NE(b, nullptr);
	EXPECT_EQ(b->get_target(), a); // deferred node path resolved in the copy
	EXPECT_EQ(a->get_owner(), copy);
	EXPECT_TRUE(a->is_in_group("enemies"));
	EXPECT_EQ(a->get_res(), b->get_res()); // one shared resource
	a->emit_signal("hit", 3);
	EXPECT_EQ(Object::cast_to<SceneNode>(copy)->hits, 13); // bound 10 + 3

	// Ids given by packing stay on the live nodes: packing again agrees.
	const Dictionary first = scene->get_state()->get_bundled_scene();
	ASSERT_EQ(scene->pack(root), OK);
	EXPECT_EQ(Variant(first), Variant(scene->get_state()->get_bundled_scene()));
	memdelete(copy);
	memdelete(root);
}

TEST_F(PackedSceneTest, EmptyAndEditStatesAreRefused) {
	Ref<PackedScene> scene;
	scene.instantiate();
	ErrorCapture errors;
	EXPECT_FALSE(scene->can_instantiate());
	EXPECT_EQ(scene->instantiate(), nullptr);
	EXPECT_TRUE(errors.contains("node count is 0"));
	SceneNode *root = build_tree();
	ASSERT_EQ(scene->pack(root), OK);
	EXPECT_EQ(scene->instantiate(PackedScene::GEN_EDIT_STATE_MAIN), nullptr);
	EXPECT_TRUE(errors.contains("Edit state is only for editors"));
	EXPECT_EQ(scene->get_state()->pack(nullptr), ERR_INVALID_PARAMETER);
	memdelete(root);
}

TEST_F(PackedSceneTest, BundledDictionaryRoundTrips) {
	SceneNode *root = build_tree();
	Ref<PackedScene> scene;
	scene.instantiate();
	ASSERT_EQ(scene->pack(root), OK);
	const Dictionary bundled = scene->get("_bundled");
	EXPECT_EQ(int(bundled["version"]), 3);
	EXPECT_FALSE(bundled.has("base_scene"));

	Ref<PackedScene> other;
	other.instantiate();
	other->set("_bundled", bundled);
	EXPECT_EQ(Variant(bundled), other->get("_bundled"));
	Node *copy = other->instantiate();
	expect_same_tree(root, copy);
	memdelete(copy);
	memdelete(root);
}

TEST_F(PackedSceneTest, IndexWordKeepsSmallIndicesOnly) {
	Ref<SceneState> state;
	state.instantiate();
	const int root_name = state->add_name("Root");
	const int type = state->add_name("Node");
	state->add_node(-1, -1, type, root_name, -1, -1, 0);
	const int child = state->add_name("C");
	state->add_node(0, 0, type, child, -1, 3, 0);
	state->add_node(0, 0, type, child, -1, 20000, 0);
	const Dictionary d = state->get_bundled_scene();
	Ref<SceneState> back;
	back.instantiate();
	back->set_bundled_scene(d);
	EXPECT_EQ(back->get_node_index(1), 3);
	EXPECT_EQ(back->get_node_index(2), -1);
}

// A damaged scene dictionary is refused when it is read: nothing of it
// reaches instantiation, and no read runs past an array.
TEST_F(PackedSceneTest, DamagedDictionariesAreRefused) {
	SceneNode *root = build_tree();
	Ref<PackedScene> scene;
	scene.instantiate();
	ASSERT_EQ(scene->pack(root), OK);
	memdelete(root);
	const Dictionary good = scene->get_state()->get_bundled_scene();
	const PackedInt32Array nodes = good["nodes"];

	struct Case {
		const char *what;
		const char *key;
		Variant value;
	};
	PackedInt32Array truncated = nodes;
	truncated.resize(nodes.size() - 3);
	PackedInt32Array bad_name = nodes;
	bad_name.write[3] = 999;
	PackedInt32Array huge_count = nodes;
	huge_count.write[5] = 0x7FFFFFFF; // root's property count
	PackedInt32Array bad_parent = nodes;
	bad_parent.write[0] = 5; // root naming a parent
	const Case cases[] = {
		{ "record cut short", "nodes", truncated },
		{ "name index outside the names", "nodes", bad_name },
		{ "property count past the end", "nodes", huge_count },
		{ "node count above the records", "node_count", 50 },
		{ "negative node count", "node_count", -1 },
		{ "newer version", "version", 4 },
		{ "connection counts past the end", "conns", PackedInt32Array() },
		{ "base scene outside the values", "base_scene", 1000 },
		{ "root naming a parent", "nodes", bad_parent },
	};
	for (const Case &c : cases) {
		Dictionary d = good.duplicate();
		d[c.key] = c.value;
		Ref<SceneState> state;
		state.instantiate();
		ErrorCapture errors;
		state->set_bundled_scene(d);
		EXPECT_GT(errors.count_reports(), 0u) << c.what;
		Node *n = state->get_node_count() > 0 ? state->instantiate(SceneState::GEN_EDIT_STATE_DISABLED) : nullptr;
		EXPECT_EQ(n, nullptr) << c.what;
	}
}

TEST_F(PackedSceneTest, StatesBuiltByHandAreCheckedBeforeUse) {
	Ref<SceneState> state;
	state.instantiate();
	const int type = state->add_name("Node");
	state->add_node(-1, -1, type, -1, -1, -1, 0); // no name
	ErrorCapture errors;
	EXPECT_EQ(state->instantiate(SceneState::GEN_EDIT_STATE_DISABLED), nullptr);
	EXPECT_TRUE(errors.contains("Corrupt scene"));

	Ref<SceneState> forward;
	forward.instantiate();
	const int name = forward->add_name("N");
	forward->add_node(-1, -1, type, name, -1, -1, 0);
	forward->add_node(2, 0, type, name, -1, -1, 0); // parent after the child
	forward->add_node(0, 0, type, name, -1, -1, 0);
	EXPECT_EQ(forward->instantiate(SceneState::GEN_EDIT_STATE_DISABLED), nullptr);
}

TEST_F(PackedSceneTest, SubScenesNestAndASelfContainingSceneIsRefused) {
	SceneNode *inner_root = build_tree();
	Ref<PackedScene> inner;
	inner.instantiate();
	ASSERT_EQ(inner->pack(inner_root), OK);
	memdelete(inner_root);

	Ref<PackedScene> outer;
	outer.instantiate();
	const Ref<SceneState> state = outer->get_state();
	const int type = state->add_name("Node");
	const int name = state->add_name("Outer");
	const int child = state->add_name("Inner");
	state->add_node(-1, -1, type, name, -1, -1, 0);
	const int inst = state->add_value(Variant(inner.ptr()));
	state->add_node(0, 0, SceneState::TYPE_INSTANTIATED, child, inst, -1, 0);
	Node *n = outer->instantiate();
	ASSERT_NE(n, nullptr);
	Node *sub = n->get_node_or_null(NodePath("Inner/A/B"));
	ASSERT_NE(sub, nullptr);
	EXPECT_EQ(sub->get_owner(), n->get_node_or_null(NodePath("Inner")));
	memdelete(n);

	// The scene made to contain itself: refused, nothing leaks.
	const int self = state->add_value(Variant(outer.ptr()));
	state->add_node(0, 0, SceneState::TYPE_INSTANTIATED, child, self, -1, 0);
	ErrorCapture errors;
	EXPECT_EQ(outer->instantiate(), nullptr);
	EXPECT_TRUE(errors.contains("instances itself"));
	outer->clear(); // breaks the reference cycle
}

TEST_F(PackedSceneTest, QueriesDescribeRecords) {
	SceneNode *root = build_tree();
	Ref<PackedScene> scene;
	scene.instantiate();
	ASSERT_EQ(scene->pack(root), OK);
	const Ref<SceneState> s = scene->get_state();
	ASSERT_EQ(s->get_node_count(), 3);
	EXPECT_EQ(String(s->get_node_path(0)), String("."));
	EXPECT_EQ(String(s->get_node_path(0, true)), String());
	EXPECT_EQ(String(s->get_node_path(1)), String("./A"));
	EXPECT_EQ(String(s->get_node_path(2, true)), String("./A"));
	EXPECT_EQ(String(s->get_node_type(1)), String("SceneNode"));
	EXPECT_EQ(s->get_node_deferred_nodepath_properties(2).size(), 1);
	ASSERT_EQ(s->get_connection_count(), 1);
	EXPECT_EQ(s->get_connection_flags(0), int(Object::CONNECT_PERSIST));
	EXPECT_EQ(s->get_connection_binds(0).size(), 1);
	EXPECT_TRUE(s->has_connection(NodePath("./A"), "hit", NodePath("."), "on_hit"));
	ErrorCapture errors;
	EXPECT_EQ(s->get_node_property_count(9), -1);
	EXPECT_EQ(s->find_node_by_path(NodePath("A")), -1);
	EXPECT_TRUE(errors.contains("node cache"));
	memdelete(root);
}

} // namespace

namespace {

TEST_F(PackedSceneTest, InheritedLocalResourceOverridesRefillTheNodesCopy) {
	SceneNode *base_root = memnew(SceneNode);
	base_root->set_name("Base");
	Ref<ValueRes> base_res;
	base_res.instantiate();
	base_res->set_value(1);
	base_res->set_local_to_scene(true);
	base_root->set_res(base_res);
	Ref<PackedScene> base;
	base.instantiate();
	ASSERT_EQ(base->pack(base_root), OK);
	memdelete(base_root);

	Ref<ValueRes> override_res;
	override_res.instantiate();
	override_res->set_value(9);
	override_res->set_local_to_scene(true);
	Ref<PackedScene> derived;
	derived.instantiate();
	const Ref<SceneState> s = derived->get_state();
	s->set_base_scene(s->add_value(Variant(base.ptr())));
	const int root = s->add_node(-1, -1, SceneState::TYPE_INSTANTIATED, s->add_name("Base"), -1, -1, 0);
	s->add_node_property(root, s->add_name("res"), s->add_value(Variant(override_res.ptr())));

	SceneNode *a = Object::cast_to<SceneNode>(derived->instantiate());
	SceneNode *b = Object::cast_to<SceneNode>(derived->instantiate());
	ASSERT_TRUE(a && b);
	ASSERT_TRUE(a->get_res().is_valid());
	EXPECT_EQ(a->get_res()->get_value(), 9);
	EXPECT_NE(a->get_res(), override_res); // a copy, never the stored one
	EXPECT_NE(a->get_res(), b->get_res());
	EXPECT_EQ(override_res->get_value(), 9);
	memdelete(a);
	memdelete(b);
}

} // namespace
