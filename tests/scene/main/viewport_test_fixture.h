// Shared fixture of the viewport tests: a running SceneTree (from the scene
// tree tests) over a recording rendering server, with the message queue that
// deferred viewport work goes through.
#pragma once

#include "core/config/project_settings.h"
#include "core/object/message_queue.h"
#include "scene/main/viewport.h"
#include "scene/resources/3d/world_3d.h"
#include "scene/resources/world_2d.h"
#include "tests/scene/main/scene_test_nodes.h"
#include "tests/support/viewport_server_recorder.h"

class ViewportTest : public SceneTreeTest {
protected:
	static void SetUpTestSuite() {
		SceneTreeTest::SetUpTestSuite();
		ClassDB::register_class<Resource>();
		ClassDB::register_abstract_class<Texture>();
		ClassDB::register_class<Texture2D>();
		ClassDB::register_class<ViewportTexture>();
		ClassDB::register_class<World2D>();
		ClassDB::register_class<World3D>();
		ClassDB::register_abstract_class<Viewport>();
		ClassDB::register_class<SubViewport>();
	}
	void SetUp() override {
		SceneTreeTest::SetUp();
	}
	void TearDown() override {
		queue.flush();
		SceneTreeTest::TearDown();
	}

	SubViewport *add_sub_viewport(const char *p_name, Node *p_parent) {
		SubViewport *vp = memnew(SubViewport);
		vp->set_name(p_name);
		if (p_parent) {
			p_parent->add_child(vp);
		}
		return vp;
	}

	ViewportServerRecorder rs;
	MessageQueue queue;
};
