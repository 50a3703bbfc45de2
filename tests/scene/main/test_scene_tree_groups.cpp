// Group calls of the scene tree: unique deferred calls, call errors, walks
// that change the group under way, and the process-group bookkeeping that
// keeps freed nodes out of later passes.
#include "scene/main/scene_tree.h"

#include "core/os/os.h"
#include "tests/scene/main/scene_test_nodes.h"
#include "tests/support/scripted_instance.h"

#include <thread>

namespace {

// Records each "hit" call as "name:value"; can free or add nodes on its call.
class GroupProbe : public LogNode {
	VXCLASS(GroupProbe, LogNode);

protected:
	static void _bind_methods() {
		ClassDB::bind_method(D_METHOD("hit", "value"), &GroupProbe::hit);
		ClassDB::bind_method(D_METHOD("_process_picking"), &GroupProbe::_process_picking);
	}
	void _notification(int p_what) {
		if (p_what == NOTIFICATION_PAUSED && log) {
			log->push_back(String(get_name()).utf8().get_data() + std::string(":probe_paused"));
		}
	}

public:
	Node *free_on_hit = nullptr;
	Node *join_on_hit = nullptr;
	bool request_unique_on_hit = false;

	void _process_picking() {
		if (log) {
			log->push_back(String(get_name()).utf8().get_data() + std::string(":picking"));
		}
	}

	void hit(int p_value) {
		if (log) {
			log->push_back(String(get_name()).utf8().get_data() + std::string(":") + std::to_string(p_value));
		}
		if (free_on_hit) {
			memdelete(free_on_hit);
			free_on_hit = nullptr;
		}
		if (join_on_hit) {
			join_on_hit->add_to_group("g");
			join_on_hit = nullptr;
		}
		if (request_unique_on_hit) {
			const Variant v = 7;
			const Variant *args[1] = { &v };
			get_tree()->call_group_flagsp(SceneTree::GROUP_CALL_DEFERRED | SceneTree::GROUP_CALL_UNIQUE, "g", "hit", args, 1);
		}
	}
};

class SceneTreeGroupTest : public SceneTreeTest {
protected:
	static void SetUpTestSuite() {
		SceneTreeTest::SetUpTestSuite();
		ClassDB::register_class<GroupProbe>();
	}
	GroupProbe *probe(const char *p_name) {
		GroupProbe *node = memnew(GroupProbe);
		node->set_name(p_name);
		root->add_child(node);
		node->add_to_group("g");
		return node;
	}
	void call(uint32_t p_flags, int p_value, const char *p_method = "hit") {
		const Variant v = p_value;
		const Variant *args[1] = { &v };
		tree->call_group_flagsp(p_flags, "g", p_method, args, 1);
	}
};

TEST_F(SceneTreeGroupTest, UniqueDeferredCallRunsOnceFrontToBackWithTheFirstArguments) {
	probe("A");
	probe("B");
	probe("C");
	take_log();
	const uint32_t all = SceneTree::GROUP_CALL_DEFERRED | SceneTree::GROUP_CALL_UNIQUE | SceneTree::GROUP_CALL_REVERSE;
	call(all, 1);
	call(all, 2);
	EXPECT_EQ(tree->get_unique_group_call_count(), 1);
	EXPECT_TRUE(take_log().empty());

	LogNode::filter = nullptr;
	tree->process(0.016);
	Log hits;
	for (const std::string &line : take_log()) {
		if (line.find(':') != std::string::npos && std::isdigit(static_cast<unsigned char>(line.back()))) {
			hits.push_back(line);
		}
	}
	EXPECT_EQ(hits, Log({ "A:1", "B:1", "C:1" }));
	EXPECT_EQ(tree->get_unique_group_call_count(), 0);

	// A unique call on an empty or absent group is not stored.
	tree->call_group_flagsp(SceneTree::GROUP_CALL_DEFERRED | SceneTree::GROUP_CALL_UNIQUE, "nobody", "hit", nullptr, 0);
	EXPECT_EQ(tree->get_unique_group_call_count(), 0);
}

TEST_F(SceneTreeGroupTest, UniqueCallsRequestedWhileTheyRunAreRefused) {
	GroupProbe *a = probe("A");
	a->request_unique_on_hit = true;
	call(SceneTree::GROUP_CALL_DEFERRED | SceneTree::GROUP_CALL_UNIQUE, 1);
	{
		ErrorCapture errors;
		tree->physics_process(0.016);
		EXPECT_TRUE(errors.contains("ugc_locked"));
	}
	EXPECT_EQ(tree->get_unique_group_call_count(), 0);
	a->request_unique_on_hit = false;
}

TEST_F(SceneTreeGroupTest, ImmediateCallErrorsAreReportedAndTheWalkGoesOn) {
	probe("A");
	probe("B");
	take_log();
	{
		ErrorCapture errors;
		call(SceneTree::GROUP_CALL_DEFAULT, 1, "no_such_method");
		EXPECT_EQ(errors.count_reports(), 0u);
	}
	{
		ErrorCapture errors;
		tree->call_group_flagsp(SceneTree::GROUP_CALL_DEFAULT, "g", "hit", nullptr, 0);
		EXPECT_TRUE(errors.contains("Error calling group method on node \"A\""));
		EXPECT_TRUE(errors.contains("Error calling group method on node \"B\""));
	}
}

TEST_F(SceneTreeGroupTest, WalkSkipsFreedMembersAndIgnoresNewOnes) {
	GroupProbe *a = probe("A");
	GroupProbe *b = probe("B");
	probe("C");
	GroupProbe *late = memnew(GroupProbe);
	late->set_name("L");
	root->add_child(late);
	a->free_on_hit = b;
	a->join_on_hit = late;
	take_log();
	LogNode::filter = "1";
	call(SceneTree::GROUP_CALL_DEFAULT, 1);
	EXPECT_EQ(take_log(), Log({ "A:1", "C:1" }));
	call(SceneTree::GROUP_CALL_DEFAULT, 1);
	EXPECT_EQ(take_log(), Log({ "A:1", "C:1", "L:1" }));
}

TEST_F(SceneTreeGroupTest, ReversedNotificationRunsTheMostDerivedClassFirst) {
	probe("A");
	LogNode::filter = nullptr;
	take_log();
	tree->notify_group_flags(SceneTree::GROUP_CALL_DEFAULT, "g", Node::NOTIFICATION_PAUSED);
	EXPECT_EQ(take_log(), Log({ "A:paused", "A:probe_paused" }));
	tree->notify_group_flags(SceneTree::GROUP_CALL_REVERSE, "g", Node::NOTIFICATION_PAUSED);
	EXPECT_EQ(take_log(), Log({ "A:probe_paused", "A:paused" }));
}

TEST_F(SceneTreeGroupTest, ScriptFormsCheckTheirArgumentsAndNeverFailTheCall) {
	probe("A");
	take_log();
	struct Case {
		std::vector<Variant> args;
		bool flags_form;
		const char *report; // null: the call goes through
	};
	const Case cases[] = {
		{ { Variant(0), Variant("g"), Variant("hit"), Variant(3) }, true, nullptr },
		{ { Variant("g"), Variant("hit"), Variant(4) }, false, nullptr },
		{ { Variant(0), Variant("g") }, true, "p_argcount < 3" },
		{ { Variant("x"), Variant("g"), Variant("hit") }, true, "!p_args[0]->is_num()" },
		{ { Variant(0), Variant(1), Variant("hit") }, true, "!p_args[1]->is_string()" },
		{ { Variant("g") }, false, "p_argcount < 2" },
		{ { Variant("g"), Variant(2) }, false, "!p_args[1]->is_string()" },
	};
	Log expected;
	for (const Case &c : cases) {
		std::vector<const Variant *> ptrs;
		for (const Variant &v : c.args) {
			ptrs.push_back(&v);
		}
		Callable::CallError error;
		error.error = Callable::CallError::CALL_METHOD_NOT_FOUND;
		ErrorCapture errors;
		const StringName method = c.flags_form ? "call_group_flags" : "call_group";
		tree->callp(method, ptrs.data(), int(ptrs.size()), error);
		EXPECT_EQ(error.error, Callable::CallError::CALL_OK);
		if (c.report) {
			EXPECT_TRUE(errors.contains(c.report)) << c.report;
		} else {
			expected.push_back("A:" + std::to_string(int(c.args.back())));
		}
	}
	LogNode::filter = nullptr;
	Log hits;
	for (const std::string &line : take_log()) {
		if (std::isdigit(static_cast<unsigned char>(line.back()))) {
			hits.push_back(line);
		}
	}
	EXPECT_EQ(hits, expected);
}

TEST_F(SceneTreeGroupTest, ProcessGroupRemovalClearsEveryListing) {
	LogNode *n = make("N", root);
	n->set_process(true);
	n->set_physics_process(true);
	SceneTree::ProcessGroup *group = tree->get_default_process_group();

	// Listed twice: one removal drops both copies.
	tree->_add_node_to_process_group(n, nullptr);
	root->remove_child(n);
	EXPECT_FALSE(group->nodes.has(n));
	EXPECT_FALSE(group->physics_nodes.has(n));

	// Missing from the idle list: the physics list is still cleared.
	root->add_child(n);
	group->nodes.erase(n);
	{
		ErrorCapture errors;
		root->remove_child(n);
		EXPECT_TRUE(errors.contains("!found"));
	}
	EXPECT_FALSE(group->physics_nodes.has(n));
	memdelete(n);
	tree->physics_process(0.016);
	tree->process(0.016);
}

} // namespace

namespace {

Variant script_call(Object *p_object, const StringName &p_method, std::initializer_list<Variant> p_args = {}) {
	std::vector<const Variant *> ptrs;
	for (const Variant &v : p_args) {
		ptrs.push_back(&v);
	}
	Callable::CallError error;
	const Variant result = p_object->callp(p_method, ptrs.data(), int(ptrs.size()), error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_OK) << String(p_method).utf8().get_data();
	return result;
}

TEST_F(SceneTreeTest, ScriptDefaultsOfTimersQuitAndTreeSwitches) {
	// A timer made with only its time runs while paused, in idle frames.
	const Ref<SceneTreeTimer> timer = script_call(tree, "create_timer", { 1.0 });
	ASSERT_TRUE(timer.is_valid());
	EXPECT_TRUE(timer->is_process_always());
	EXPECT_FALSE(timer->is_process_in_physics());

	OS::get_singleton()->set_exit_code(5);
	script_call(tree, "quit");
	EXPECT_TRUE(tree->is_quit_pending());
	EXPECT_EQ(OS::get_singleton()->get_exit_code(), 0);

	EXPECT_TRUE(bool(tree->get("multiplayer_poll")));
	tree->set("multiplayer_poll", false);
	EXPECT_FALSE(tree->is_multiplayer_poll_enabled());
	std::thread other([&] {
		ErrorCapture errors;
		tree->set_multiplayer_poll_enabled(true);
		EXPECT_TRUE(errors.contains("main thread"));
	});
	other.join();
	EXPECT_FALSE(tree->is_multiplayer_poll_enabled());

	// Scenes are never edited here.
	tree->set("edited_scene_root", root);
	EXPECT_EQ(static_cast<Object *>(tree->get("edited_scene_root")), nullptr);
}

} // namespace

namespace {

TEST_F(SceneTreeGroupTest, PickingViewportsRunBeforeThePhysicsPass) {
	GroupProbe *viewport = probe("V");
	viewport->add_to_group("_picking_viewports");
	LogNode *n = make("N", root);
	n->set_physics_process(true);
	LogNode::filter = "physics";
	take_log();
	tree->physics_process(1.0 / 60.0);
	EXPECT_EQ(take_log(), Log({ "V:picking", "N:physics" }));
}

TEST_F(SceneTreeTest, MainLoopScriptCanEndTheRun) {
	for (const char *method : { "_physics_process", "_process" }) {
		SceneTree *other = memnew(SceneTree);
		other->initialize();
		ScriptedInstance *instance = memnew(ScriptedInstance);
		instance->owner = other;
		instance->methods[method] = [](const Variant **, int, Callable::CallError &) { return Variant(true); };
		other->set_script_instance(instance);
		EXPECT_FALSE(other->is_quit_pending());
		if (std::string(method) == "_process") {
			EXPECT_TRUE(other->process(0.016)) << method;
		} else {
			EXPECT_TRUE(other->physics_process(0.016)) << method;
		}
		other->set_script_instance(nullptr);
		other->finalize();
		memdelete(other);
	}
}

} // namespace
