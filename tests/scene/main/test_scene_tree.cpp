#include "scene/main/scene_tree.h"

#include "core/object/callable_method_pointer.h"
#include "core/os/os.h"
#include "tests/scene/main/scene_test_nodes.h"
#include "scene/main/multiplayer_api.h"
#include "scene/resources/packed_scene.h"

#include <string>
#include <vector>

namespace {

class Counter : public Object {
public:
	int count = 0;
	void hit() { count++; }
};

TEST_F(SceneTreeTest, EnterReadyAndExitOrder) {
	Node *a = make("A");
	Node *b = make("B", a);
	make("C", b);
	take_log();
	root->add_child(a);
	EXPECT_EQ(take_log(), Log({ "A:enter", "B:enter", "C:enter", "C:post_enter", "C:ready", "B:post_enter", "B:ready", "A:post_enter", "A:ready" }));
	EXPECT_EQ(a->get_depth(), 2);
	EXPECT_EQ(tree->get_node_count(), 4);

	root->remove_child(a);
	EXPECT_EQ(take_log(), Log({ "C:exit", "B:exit", "A:exit" }));
	EXPECT_EQ(a->get_depth(), -1);
	EXPECT_EQ(tree->get_node_count(), 1);

	// Re-entering: no second ready until asked for.
	root->add_child(a);
	LogNode::filter = "ready";
	take_log();
	root->remove_child(a);
	root->add_child(a);
	EXPECT_TRUE(take_log().empty());
	b->request_ready();
	root->remove_child(a);
	root->add_child(a);
	EXPECT_EQ(take_log(), Log({ "B:ready" }));
}

TEST_F(SceneTreeTest, WalksFollowInsertionOrderNotIndex) {
	Node *p = make("P");
	Node *x = make("X", p);
	make("Y", p);
	p->move_child(x, 1);
	LogNode::filter = "enter";
	take_log();
	root->add_child(p);
	EXPECT_EQ(take_log(), Log({ "P:enter", "X:enter", "Y:enter" }));
	LogNode::filter = "exit";
	root->remove_child(p);
	EXPECT_EQ(take_log(), Log({ "Y:exit", "X:exit", "P:exit" }));
	memdelete(p);
}

TEST_F(SceneTreeTest, ChildAddedDuringEnterIsReadyBeforeItsParent) {
	LogNode *parent = make("P");
	LogNode *late = make("L");
	parent->add_on_enter = late;
	LogNode::filter = "ready";
	take_log();
	root->add_child(parent);
	EXPECT_EQ(take_log(), Log({ "L:ready", "P:ready" }));
	EXPECT_TRUE(late->is_inside_tree());
}

TEST_F(SceneTreeTest, RemovingDuringTheParentsWalkIsRefused) {
	LogNode *parent = make("P", root);
	LogNode *child = make("C", parent);
	child->remove_on_exit = true;
	{
		ErrorCapture errors;
		root->remove_child(parent);
		EXPECT_TRUE(errors.contains("Parent node is busy adding/removing children"));
	}
	EXPECT_EQ(child->get_parent(), parent);
	child->remove_on_exit = false;
	memdelete(parent);
}

TEST_F(SceneTreeTest, ProcessingFollowsPriorityThenTreeOrder) {
	Node *a = make("A", root);
	Node *b = make("B", root);
	Node *c = make("C", a);
	for (Node *n : { b, c, a }) {
		n->set_process(true);
	}
	c->set_physics_process(true);
	b->set_process_priority(-1);
	LogNode::filter = "process";
	take_log();
	tree->process(0.25);
	EXPECT_EQ(take_log(), Log({ "B:process", "A:process", "C:process" }));
	EXPECT_DOUBLE_EQ(c->get_process_delta_time(), 0.25);
	b->set_process_priority(5);
	tree->process(0.25);
	EXPECT_EQ(take_log(), Log({ "A:process", "C:process", "B:process" }));
	LogNode::filter = "physics";
	tree->physics_process(0.125);
	EXPECT_EQ(take_log(), Log({ "C:physics" }));
	EXPECT_EQ(tree->get_frame(), 1);
	// A node that stops processing, or leaves the tree, is no longer called.
	a->set_process(false);
	root->remove_child(b);
	LogNode::filter = "process";
	tree->process(0.25);
	EXPECT_EQ(take_log(), Log({ "C:process" }));
	memdelete(b);
}

TEST_F(SceneTreeTest, PauseFollowsProcessModes) {
	Node *pausable = make("P", root);
	Node *always = make("A", root);
	Node *when_paused = make("W", root);
	Node *inherits = make("I", when_paused);
	always->set_process_mode(Node::PROCESS_MODE_ALWAYS);
	when_paused->set_process_mode(Node::PROCESS_MODE_WHEN_PAUSED);
	for (Node *n : { pausable, always, when_paused, inherits }) {
		n->set_process(true);
	}
	LogNode::filter = nullptr;
	take_log();
	tree->set_pause(true);
	EXPECT_EQ(take_log(), Log({ "P:paused", "W:unpaused", "I:unpaused" }));
	EXPECT_FALSE(pausable->can_process());
	EXPECT_TRUE(inherits->can_process());
	LogNode::filter = "process";
	tree->process(0.1);
	EXPECT_EQ(take_log(), Log({ "A:process", "W:process", "I:process" }));
	tree->set_pause(false);
	tree->process(0.1);
	EXPECT_EQ(take_log(), Log({ "P:process", "A:process" }));

	tree->set_suspend(true);
	EXPECT_FALSE(always->can_process());
	{
		ErrorCapture errors;
		tree->set_pause(true);
		EXPECT_TRUE(errors.contains("Pause state cannot be modified while suspended."));
	}
	EXPECT_FALSE(tree->is_paused());
	tree->set_suspend(false);
	EXPECT_TRUE(always->can_process());
}

TEST_F(SceneTreeTest, DisabledNodesDoNotProcess) {
	Node *n = make("N", root);
	Node *child = make("C", n);
	child->set_process(true);
	LogNode::filter = nullptr;
	take_log();
	n->set_process_mode(Node::PROCESS_MODE_DISABLED);
	EXPECT_EQ(take_log(), Log({ "N:paused", "C:paused" }));
	EXPECT_FALSE(child->is_enabled());
	LogNode::filter = "process";
	tree->process(0.1);
	EXPECT_TRUE(take_log().empty());
}

TEST_F(SceneTreeTest, QueuedNodesAreFreedAtTheEndOfTheStep) {
	Node *n = make("N", root);
	const ObjectID id = n->get_instance_id();
	n->queue_free();
	n->queue_free();
	EXPECT_TRUE(n->is_queued_for_deletion());
	EXPECT_NE(ObjectDB::get_instance(id), nullptr);
	tree->process(0.1);
	EXPECT_EQ(ObjectDB::get_instance(id), nullptr);
	EXPECT_EQ(root->get_child_count(), 0);
	EXPECT_EQ(tree->get_deletion_queue_size(), 0);
}

// A reference-counted object belongs to its references: queueing it would
// free it under them.
TEST_F(SceneTreeTest, QueueDeleteRefusesReferenceCountedObjects) {
	Ref<SceneTreeTimer> timer;
	timer.instantiate();
	{
		ErrorCapture errors;
		tree->queue_delete(timer.ptr());
		tree->queue_delete(nullptr);
		EXPECT_EQ(errors.count_reports(), 2u);
	}
	EXPECT_EQ(tree->get_deletion_queue_size(), 0);
	EXPECT_FALSE(timer->is_queued_for_deletion());
}

TEST_F(SceneTreeTest, TimersTimeOutOnceInTheirKindOfStep) {
	Counter idle;
	Counter physics;
	Ref<SceneTreeTimer> t1 = tree->create_timer(0.5);
	Ref<SceneTreeTimer> t2 = tree->create_timer(0.2, true, true);
	t1->connect("timeout", callable_mp(&idle, &Counter::hit));
	t2->connect("timeout", callable_mp(&physics, &Counter::hit));
	tree->process(0.3);
	EXPECT_EQ(idle.count, 0);
	EXPECT_DOUBLE_EQ(t2->get_time_left(), 0.2);
	tree->physics_process(0.3);
	EXPECT_EQ(physics.count, 1);
	tree->process(0.3);
	tree->process(0.3);
	EXPECT_EQ(idle.count, 1);
	EXPECT_EQ(tree->get_timer_count(), 0);

	// Paused: only timers that always process keep counting.
	Counter paused_count;
	Ref<SceneTreeTimer> t3 = tree->create_timer(0.1, false);
	t3->connect("timeout", callable_mp(&paused_count, &Counter::hit));
	tree->set_pause(true);
	tree->process(0.2);
	EXPECT_EQ(paused_count.count, 0);
	tree->set_pause(false);
	tree->process(0.2);
	EXPECT_EQ(paused_count.count, 1);
}

TEST_F(SceneTreeTest, SceneChangeTakesEffectInTheNextStep) {
	Node *first = make("First");
	ASSERT_EQ(tree->change_scene_to_node(first), OK);
	EXPECT_EQ(tree->get_current_scene(), nullptr);
	tree->process(0.1);
	EXPECT_EQ(tree->get_current_scene(), first);
	EXPECT_EQ(first->get_parent(), root);

	const ObjectID first_id = first->get_instance_id();
	Node *second = make("Second");
	ASSERT_EQ(tree->change_scene_to_node(second), OK);
	// The old scene leaves the tree at once and is freed with the change.
	EXPECT_FALSE(first->is_inside_tree());
	EXPECT_EQ(tree->get_current_scene(), nullptr);
	tree->process(0.1);
	EXPECT_EQ(ObjectDB::get_instance(first_id), nullptr);
	EXPECT_EQ(tree->get_current_scene(), second);

	{
		ErrorCapture errors;
		EXPECT_EQ(tree->change_scene_to_node(nullptr), ERR_INVALID_PARAMETER);
		EXPECT_EQ(tree->change_scene_to_node(second), ERR_UNCONFIGURED);
	}
	tree->unload_current_scene();
	EXPECT_EQ(tree->get_current_scene(), nullptr);
	EXPECT_EQ(root->get_child_count(), 0);
}

TEST_F(SceneTreeTest, QuitKeepsTheWholeExitCode) {
	const int before = OS::get_singleton()->get_exit_code();
	EXPECT_FALSE(tree->process(0.1));
	tree->quit(256);
	EXPECT_EQ(OS::get_singleton()->get_exit_code(), 256);
	EXPECT_TRUE(tree->process(0.1));
	EXPECT_TRUE(tree->physics_process(0.1));
	OS::get_singleton()->set_exit_code(before);
}

TEST_F(SceneTreeTest, GroupsFollowNodesIntoAndOutOfTheTree) {
	Node *b = make("B");
	Node *a = make("A");
	b->add_to_group("enemies");
	a->add_to_group("enemies");
	EXPECT_FALSE(tree->has_group("enemies"));
	root->add_child(b);
	root->add_child(a);
	root->move_child(a, 0);
	const Vector<Node *> members = tree->get_nodes_in_group("enemies");
	ASSERT_EQ(members.size(), 2);
	EXPECT_EQ(members[0], a);
	EXPECT_EQ(members[1], b);
	root->remove_child(a);
	EXPECT_EQ(tree->get_node_count_in_group("enemies"), 1);
	root->remove_child(b);
	EXPECT_FALSE(tree->has_group("enemies"));
	EXPECT_TRUE(a->is_in_group("enemies"));
	memdelete(a);
	memdelete(b);
}

} // namespace

namespace {

// A node that asks for the transform-changed notification as 2D and 3D
// nodes do.
class MovingNode : public LogNode {
	VXCLASS(MovingNode, LogNode);

protected:
	void _notification(int p_what) {
		if (p_what == NOTIFICATION_TRANSFORM_CHANGED) {
			moves++;
			if (requeue) {
				get_tree()->_add_transform_changed_node(&xform_elem);
			}
		}
	}

public:
	SelfList<Node> xform_elem { this };
	int moves = 0;
	bool requeue = false;
	void moved() { get_tree()->_add_transform_changed_node(&xform_elem); }
};

TEST_F(SceneTreeTest, TransformChangesAreDeliveredOncePerFlush) {
	ClassDB::register_class<MovingNode>();
	MovingNode *n = memnew(MovingNode);
	root->add_child(n);
	n->moved();
	{
		ErrorCapture errors;
		n->moved(); // already listed: refused, still one notification
	}
	tree->flush_transform_changes();
	EXPECT_EQ(n->moves, 1);
	// A node listing itself again from its handler waits for the next flush.
	n->requeue = true;
	n->moved();
	tree->flush_transform_changes();
	EXPECT_EQ(n->moves, 2);
	n->requeue = false;
	tree->flush_transform_changes();
	EXPECT_EQ(n->moves, 3);
	tree->flush_transform_changes();
	EXPECT_EQ(n->moves, 3);
}

TEST_F(SceneTreeTest, GroupCallsFollowTreeOrderAndFlags) {
	LogNode *a = make("A", root);
	LogNode *b = make("B", root);
	LogNode *c = make("C", a);
	for (Node *n : { b, c, a }) {
		n->add_to_group("g");
	}
	take_log();
	tree->notify_group_flags(SceneTree::GROUP_CALL_DEFAULT, "g", Node::NOTIFICATION_PAUSED);
	EXPECT_EQ(take_log(), Log({ "A:paused", "C:paused", "B:paused" }));
	tree->notify_group_flags(SceneTree::GROUP_CALL_REVERSE, "g", Node::NOTIFICATION_PAUSED);
	EXPECT_EQ(take_log(), Log({ "B:paused", "C:paused", "A:paused" }));
	tree->set_group_flags(SceneTree::GROUP_CALL_DEFAULT, "g", "process_priority", 4);
	EXPECT_EQ(c->get_process_priority(), 4);
	const Variant prio = 9;
	const Variant *args[1] = { &prio };
	tree->call_group_flagsp(SceneTree::GROUP_CALL_DEFAULT, "g", "set_process_priority", args, 1);
	EXPECT_EQ(b->get_process_priority(), 9);
	EXPECT_EQ(tree->_get_nodes_in_group_bind("g").size(), 3);
	// The rate of accessibility pushes is never 0, whatever the settings.
	EXPECT_GE(tree->get_accessibility_updates_per_second(), 1u);
}

} // namespace

namespace {

Node *build_level() {
	Node *level = memnew(Node);
	level->set_name("Level");
	return level;
}

TEST_F(SceneTreeTest, ChangeSceneToPackedAndFile) {
	ClassDB::register_class<SceneState>();
	ClassDB::register_class<PackedScene>();
	Ref<PackedScene> packed;
	packed.instantiate();
	Node *level = build_level();
	ASSERT_EQ(packed->pack(level), OK);
	memdelete(level);
	ASSERT_EQ(tree->change_scene_to_packed(packed), OK);
	tree->process(0.1);
	ASSERT_NE(tree->get_current_scene(), nullptr);
	EXPECT_EQ(String(tree->get_current_scene()->get_name()), String("Level"));

	ErrorCapture errors;
	EXPECT_EQ(tree->change_scene_to_packed(Ref<Resource>()), ERR_INVALID_PARAMETER);
	EXPECT_EQ(tree->change_scene_to_file("res://missing.scn"), ERR_CANT_OPEN);
	packed->clear();
	EXPECT_EQ(tree->change_scene_to_packed(packed), ERR_CANT_CREATE);
	// The current scene stays while every change failed.
	tree->process(0.1);
	EXPECT_EQ(String(tree->get_current_scene()->get_name()), String("Level"));
	tree->unload_current_scene();
	EXPECT_EQ(tree->reload_current_scene(), ERR_UNCONFIGURED);
}

} // namespace

namespace {

int idle_callback_runs = 0;
void count_idle_callback() {
	idle_callback_runs++;
}

// One frame of the main loop as the platform steps it: fixed steps, then
// the variable step.
TEST_F(SceneTreeTest, FramesRunFixedThenVariableStepsInOrder) {
	LogNode *n = make("N", root);
	n->set_physics_process_internal(true);
	n->set_physics_process(true);
	n->set_process_internal(true);
	n->set_process(true);
	// Idle callbacks stay registered for the whole process: add this one once.
	static const bool registered = (SceneTree::add_idle_callback(&count_idle_callback), true);
	(void)registered;
	const int runs_before = idle_callback_runs;
	take_log();
	for (int step = 0; step < 2; step++) {
		tree->iteration_prepare();
		tree->physics_process(1.0 / 60.0);
		tree->iteration_end();
	}
	tree->process(1.0 / 30.0);
	EXPECT_EQ(take_log(), Log({ "N:physics", "N:physics", "N:internal", "N:process" }));
	EXPECT_EQ(idle_callback_runs - runs_before, 3);
	EXPECT_EQ(tree->get_frame(), 2);
	EXPECT_DOUBLE_EQ(n->get_physics_process_delta_time(), 1.0 / 60.0);
	EXPECT_DOUBLE_EQ(n->get_process_delta_time(), 1.0 / 30.0);
}

} // namespace

namespace {

// Records what the tree asks of a multiplayer interface.
class RecordingMultiplayer : public MultiplayerAPI {
public:
	int unique_id = 1;
	int polls = 0;
	std::vector<std::string> configuration;
	std::vector<std::string> calls;

	Error poll() override {
		polls++;
		return OK;
	}
	void set_multiplayer_peer(const Ref<MultiplayerPeer> &p_peer) override {}
	Ref<MultiplayerPeer> get_multiplayer_peer() override { return Ref<MultiplayerPeer>(); }
	int get_unique_id() override { return unique_id; }
	Vector<int> get_peer_ids() override { return Vector<int>(); }
	Error rpcp(Object *p_obj, int p_peer_id, const StringName &p_method, const Variant **p_arg, int p_argcount) override {
		calls.push_back(std::string(String(p_method).utf8().get_data()) + "@" + std::to_string(p_peer_id));
		return OK;
	}
	int get_remote_sender_id() override { return 0; }
	Error object_configuration_add(Object *p_obj, Variant p_config) override {
		configuration.push_back("+" + std::string(String(p_config).utf8().get_data()));
		return OK;
	}
	Error object_configuration_remove(Object *p_obj, Variant p_config) override {
		configuration.push_back("-" + std::string(String(p_config).utf8().get_data()));
		return OK;
	}
};

TEST_F(SceneTreeTest, BranchMultiplayersServeTheirSubtrees) {
	// The tree starts with a default interface of its own.
	ASSERT_TRUE(tree->get_multiplayer().is_valid());

	Ref<RecordingMultiplayer> main_api = memnew(RecordingMultiplayer);
	Ref<RecordingMultiplayer> branch_api = memnew(RecordingMultiplayer);
	tree->set_multiplayer(main_api);
	EXPECT_EQ(main_api->configuration, std::vector<std::string>({ "+/" + std::string(String(root->get_name()).utf8().get_data()) }));

	Node *level = make("Level", root);
	Node *player = make("Player", level);
	Node *other = make("Other", root);
	tree->set_multiplayer(branch_api, level->get_path());
	EXPECT_EQ(player->get_multiplayer(), Ref<MultiplayerAPI>(branch_api));
	EXPECT_EQ(other->get_multiplayer(), Ref<MultiplayerAPI>(main_api));

	// A branch inside a served branch is refused.
	{
		ErrorCapture errors;
		Ref<RecordingMultiplayer> inner = memnew(RecordingMultiplayer);
		tree->set_multiplayer(inner, player->get_path());
		EXPECT_TRUE(errors.contains("Multiplayer is already configured for a parent of this path"));
		EXPECT_TRUE(inner->configuration.empty());
	}

	// Every interface is polled once per frame while polling is on.
	tree->process(0.016);
	EXPECT_EQ(main_api->polls, 1);
	EXPECT_EQ(branch_api->polls, 1);
	tree->set_multiplayer_poll_enabled(false);
	tree->process(0.016);
	EXPECT_EQ(main_api->polls, 1);

	// Remote calls and authority go to the interface serving the node.
	Callable::CallError error;
	EXPECT_EQ(Callable(player, "jump").rpcp(4, nullptr, 0, error), OK);
	EXPECT_EQ(branch_api->calls, std::vector<std::string>({ "jump@4" }));
	branch_api->unique_id = 7;
	player->set_multiplayer_authority(7);
	EXPECT_TRUE(player->is_multiplayer_authority());
	EXPECT_TRUE(other->is_multiplayer_authority()); // both at peer 1
	main_api->unique_id = 2;
	EXPECT_FALSE(other->is_multiplayer_authority());

	// Removing the branch's interface hands its subtree back to the default.
	tree->set_multiplayer(Ref<MultiplayerAPI>(), level->get_path());
	EXPECT_EQ(player->get_multiplayer(), Ref<MultiplayerAPI>(main_api));
	EXPECT_EQ(branch_api->configuration.back(), "-" + std::string(String(level->get_path()).utf8().get_data()));

	ErrorCapture errors;
	tree->set_multiplayer(Ref<MultiplayerAPI>());
	EXPECT_TRUE(errors.contains("Condition \"p_multiplayer.is_null()\" is true."));
	EXPECT_EQ(tree->get_multiplayer(), Ref<MultiplayerAPI>(main_api));
}

} // namespace
