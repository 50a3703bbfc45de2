// Shared fixture of the node and scene tree tests: a node class that records
// the notifications it receives into one log, and a running SceneTree.
#pragma once

#include "core/object/class_db.h"
#include "core/os/thread.h"
#include "scene/main/node.h"
#include "scene/main/scene_tree.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

class LogNode : public Node {
	VXCLASS(LogNode, Node);

protected:
	void _notification(int p_what) {
		const char *what = nullptr;
		switch (p_what) {
			case NOTIFICATION_ENTER_TREE:
				what = "enter";
				if (add_on_enter) {
					Node *child = add_on_enter;
					add_on_enter = nullptr;
					add_child(child);
				}
				break;
			case NOTIFICATION_EXIT_TREE:
				what = "exit";
				if (remove_on_exit) {
					get_parent()->remove_child(this);
				}
				break;
			case NOTIFICATION_READY:
				what = "ready";
				break;
			case NOTIFICATION_POST_ENTER_TREE:
				what = "post_enter";
				break;
			case NOTIFICATION_PROCESS:
				what = "process";
				break;
			case NOTIFICATION_PHYSICS_PROCESS:
				what = "physics";
				break;
			case NOTIFICATION_INTERNAL_PROCESS:
				what = "internal";
				break;
			case NOTIFICATION_PAUSED:
				what = "paused";
				break;
			case NOTIFICATION_UNPAUSED:
				what = "unpaused";
				break;
			case NOTIFICATION_CHILD_ORDER_CHANGED:
				what = "order";
				break;
			case NOTIFICATION_PREDELETE:
				what = "predelete";
				if (keep_alive) {
					cancel_free();
				}
				break;
			default:
				return;
		}
		if (log && (!filter || std::string(what) == filter)) {
			log->push_back(String(get_name()).utf8().get_data() + std::string(":") + what);
		}
	}

public:
	static inline std::vector<std::string> *log = nullptr;
	// When set, only this notification is logged.
	static inline const char *filter = nullptr;
	Node *add_on_enter = nullptr;
	bool remove_on_exit = false;
	bool keep_alive = false;
};

class SceneTreeTest : public ::testing::Test {
protected:
	static void SetUpTestSuite() {
		ClassDB::register_class<Node>();
		ClassDB::register_class<LogNode>();
		ClassDB::register_class<SceneTree>();
		ClassDB::register_class<SceneTreeTimer>();
	}
	void SetUp() override {
		set_current_thread_safe_for_nodes(true);
		LogNode::log = &log;
		LogNode::filter = nullptr;
		tree = memnew(SceneTree);
		tree->initialize();
		root = tree->get_root();
	}
	void TearDown() override {
		tree->finalize();
		memdelete(tree);
		LogNode::log = nullptr;
		LogNode::filter = nullptr;
	}

	LogNode *make(const char *p_name, Node *p_parent = nullptr) {
		LogNode *node = memnew(LogNode);
		node->set_name(p_name);
		if (p_parent) {
			p_parent->add_child(node);
		}
		return node;
	}
	std::vector<std::string> take_log() {
		std::vector<std::string> out;
		out.swap(log);
		return out;
	}

	std::vector<std::string> log;
	SceneTree *tree = nullptr;
	Node *root = nullptr;
};

using Log = std::vector<std::string>;
