// Process thread groups and the node thread guards. Run these under the
// thread sanitizer too: groups on sub-threads touch their own nodes from
// worker threads, and every thread may read paths.
#include "core/object/worker_thread_pool.h"
#include "core/os/thread.h"
#include "tests/scene/main/scene_test_nodes.h"

#include <atomic>
#include <thread>

namespace {

// Records, on each process notification, which thread ran it and what the
// guards answered there.
class ThreadNode : public Node {
	VXCLASS(ThreadNode, Node);

protected:
	void _notification(int p_what) {
		if (p_what != NOTIFICATION_PROCESS) {
			return;
		}
		runs.fetch_add(1);
		if (!Thread::is_main_thread()) {
			off_main.fetch_add(1);
		}
		if (is_accessible_from_caller_thread()) {
			accessible_here.fetch_add(1);
		}
		if (foreign && foreign->is_accessible_from_caller_thread()) {
			foreign_accessible.fetch_add(1);
		}
		if (shared && String(shared->get_path()) == "/root/Shared") {
			paths_read.fetch_add(1);
		}
		// Writes to the own group's nodes are allowed on its thread.
		set_process_priority(get_process_priority());
	}

public:
	Node *foreign = nullptr;
	Node *shared = nullptr;
	std::atomic<int> runs { 0 };
	std::atomic<int> off_main { 0 };
	std::atomic<int> accessible_here { 0 };
	std::atomic<int> foreign_accessible { 0 };
	std::atomic<int> paths_read { 0 };
	std::atomic<int> deferred_calls { 0 };
	std::atomic<int> deferred_off_main { 0 };

	void deferred_hit() {
		deferred_calls.fetch_add(1);
		if (!Thread::is_main_thread()) {
			deferred_off_main.fetch_add(1);
		}
	}

protected:
	static void _bind_methods() {
		ClassDB::bind_method(D_METHOD("deferred_hit"), &ThreadNode::deferred_hit);
	}
};

class NodeThreadsTest : public SceneTreeTest {
protected:
	static void SetUpTestSuite() {
		SceneTreeTest::SetUpTestSuite();
		ClassDB::register_class<ThreadNode>();
	}
	void SetUp() override {
		pool = memnew(WorkerThreadPool(true));
		pool->init(4);
		SceneTreeTest::SetUp();
	}
	void TearDown() override {
		SceneTreeTest::TearDown();
		memdelete(pool);
	}

	// A group owner on a sub-thread with one processing child.
	ThreadNode *add_group(const char *p_name) {
		Node *owner = make(p_name, root);
		owner->set_process_thread_group(Node::PROCESS_THREAD_GROUP_SUB_THREAD);
		ThreadNode *worker = memnew(ThreadNode);
		worker->set_name("Worker");
		owner->add_child(worker);
		worker->set_process(true);
		return worker;
	}

	WorkerThreadPool *pool = nullptr;
};

TEST_F(NodeThreadsTest, SubThreadGroupsProcessOnWorkersAndTouchOnlyTheirOwnNodes) {
	Node *shared = make("Shared", root);
	ThreadNode *a = add_group("A");
	ThreadNode *b = add_group("B");
	a->foreign = b;
	b->foreign = a;
	a->shared = shared;
	b->shared = shared;
	constexpr int FRAMES = 20;
	for (int i = 0; i < FRAMES; i++) {
		tree->process(0.01);
	}
	for (ThreadNode *n : { a, b }) {
		EXPECT_EQ(n->runs.load(), FRAMES);
		EXPECT_EQ(n->off_main.load(), FRAMES);
		EXPECT_EQ(n->accessible_here.load(), FRAMES);
		EXPECT_EQ(n->foreign_accessible.load(), 0);
		EXPECT_EQ(n->paths_read.load(), FRAMES);
	}
}

TEST_F(NodeThreadsTest, DeferredThreadGroupCallsRunOnTheGroupsThread) {
	ThreadNode *a = add_group("A");
	ASSERT_EQ(a->call_deferred_thread_group("deferred_hit"), OK);
	EXPECT_EQ(a->deferred_calls.load(), 0);
	tree->process(0.01);
	EXPECT_EQ(a->deferred_calls.load(), 1);
	EXPECT_EQ(a->deferred_off_main.load(), 1);

	// The same group processed on the main thread runs them there.
	tree->set_process_threads_disabled(true);
	a->call_deferred_thread_group("deferred_hit");
	tree->process(0.01);
	EXPECT_EQ(a->deferred_calls.load(), 2);
	EXPECT_EQ(a->deferred_off_main.load(), 1);

	Node *outside = make("Outside");
	{
		ErrorCapture errors;
		EXPECT_NE(outside->call_deferred_thread_group("deferred_hit"), OK);
		EXPECT_TRUE(errors.contains("is_inside_tree()"));
	}
	memdelete(outside);
}

TEST_F(NodeThreadsTest, MovingANodeBetweenGroupsRefilesItsSubtree) {
	Node *owner = make("Owner", root);
	ThreadNode *worker = memnew(ThreadNode);
	worker->set_name("Worker");
	owner->add_child(worker);
	worker->set_process(true);
	tree->process(0.01);
	EXPECT_EQ(worker->off_main.load(), 0);
	owner->set_process_thread_group(Node::PROCESS_THREAD_GROUP_SUB_THREAD);
	tree->process(0.01);
	EXPECT_EQ(worker->off_main.load(), 1);
	owner->set_process_thread_group(Node::PROCESS_THREAD_GROUP_INHERIT);
	tree->process(0.01);
	EXPECT_EQ(worker->off_main.load(), 1);
	EXPECT_EQ(worker->runs.load(), 3);
}

TEST_F(NodeThreadsTest, GuardsRefuseOtherThreadsOnNodesInTheTree) {
	Node *in_tree = make("InTree", root);
	Node *detached = make("Detached");
	Node *orphan = memnew(Node);
	int index_seen = 0;
	std::vector<std::string> errors;
	std::thread other([&] {
		ErrorCapture capture;
		in_tree->set_process(true);
		in_tree->add_child(orphan);
		detached->set_process(true);
		index_seen = in_tree->get_child_count();
		errors = capture.lines();
	});
	other.join();
	EXPECT_FALSE(in_tree->is_processing());
	EXPECT_TRUE(detached->is_processing());
	EXPECT_EQ(index_seen, 0);
	bool guard_message = false;
	for (const std::string &line : errors) {
		guard_message |= line.find("/root/InTree: The caller thread can't call the function `set_process()` on this node.") != std::string::npos;
	}
	EXPECT_TRUE(guard_message);
	EXPECT_EQ(orphan->get_parent(), nullptr);
	memdelete(orphan);
	memdelete(detached);
}

TEST_F(NodeThreadsTest, FreeingANodeInTheTreeFromAnotherThreadIsRefused) {
	Node *node = make("N", root);
	std::thread other([&] { memdelete(node); });
	other.join();
	EXPECT_EQ(node->get_parent(), root);
	EXPECT_TRUE(node->is_inside_tree());
}

} // namespace

namespace {

TEST_F(NodeThreadsTest, SignalsAndMetadataFollowTheWriteGuard) {
	Node *node = make("N", root);
	node->set_meta("k", 1);
	EXPECT_TRUE(String(node->to_string()).begins_with("N:"));
	Error emitted = OK;
	bool has_meta = true;
	std::thread other([&] {
		ErrorCapture capture;
		emitted = node->emit_signal("ready");
		has_meta = node->has_meta("k");
	});
	other.join();
	EXPECT_EQ(emitted, ERR_INVALID_PARAMETER);
	EXPECT_FALSE(has_meta);
	EXPECT_TRUE(node->has_meta("k"));
}

} // namespace
