// Shared fixture of the viewport tests: a running SceneTree (from the scene
// tree tests) with a root window, over a recording rendering server, with the
// message queue that deferred viewport work goes through.
#pragma once

#include "core/config/engine.h"
#include "core/config/project_settings.h"
#include "core/object/message_queue.h"
#include "scene/main/viewport.h"
#include "scene/resources/3d/world_3d.h"
#include "scene/resources/world_2d.h"
#include "tests/scene/main/scene_test_nodes.h"
#include "tests/support/viewport_server_recorder.h"
#include "scene/main/window.h"
#include "tests/support/display_server_fake.h"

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
		ClassDB::register_class<Window>();
	}
	void SetUp() override {
		engine = memnew(Engine);
		SceneTreeTest::SetUp();
	}
	void TearDown() override {
		queue.flush();
		SceneTreeTest::TearDown();
		memdelete(engine);
	}

	SubViewport *add_sub_viewport(const char *p_name, Node *p_parent) {
		SubViewport *vp = memnew(SubViewport);
		vp->set_name(p_name);
		if (p_parent) {
			p_parent->add_child(vp);
		}
		return vp;
	}

	Engine *engine = nullptr;
	ViewportServerRecorder rs;
	MessageQueue queue;
	DisplayServerFake ds;
};
