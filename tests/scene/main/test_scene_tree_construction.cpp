#include "scene/main/scene_tree.h"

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

namespace {

class TreeConstructionTest : public ::testing::Test {
protected:
	static void SetUpTestSuite() {
		ClassDB::register_class<Node>();
		ClassDB::register_class<SceneTree>();
		ClassDB::register_class<Resource>();
		ClassDB::register_class<World2D>();
		ClassDB::register_class<World3D>();
		ClassDB::register_class<ViewportTexture>();
		ClassDB::register_abstract_class<Viewport>();
		ClassDB::register_class<SubViewport>();
		ClassDB::register_class<Window>();
	}
	void SetUp() override {
		set_current_thread_safe_for_nodes(true);
		engine = memnew(Engine);
		settings = memnew(ProjectSettings);
	}
	void TearDown() override {
		memdelete(settings);
		memdelete(engine);
	}
	SceneTree *make_tree() {
		SceneTree *tree = memnew(SceneTree);
		tree->initialize();
		return tree;
	}
	static void end_tree(SceneTree *p_tree) {
		p_tree->finalize();
		memdelete(p_tree);
	}

	ViewportServerRecorder rs;
	MessageQueue queue;
	DisplayServerFake ds;
	ProjectSettings *settings = nullptr;
	Engine *engine = nullptr;
};

TEST_F(TreeConstructionTest, RootWindowTakesTheProjectSettings) {
	settings->set_setting("application/config/name", "Game");
	settings->set_setting("internationalization/rendering/root_node_auto_translate", false);
	settings->set_setting("rendering/anti_aliasing/quality/msaa_2d", 2);
	settings->set_setting("rendering/lights_and_shadows/positional_shadow/atlas_quadrant_3_subdiv", 6);
	SceneTree *tree = make_tree();
	Window *root = Object::cast_to<Window>(tree->get_root());
	ASSERT_NE(root, nullptr);
	EXPECT_EQ(String(root->get_name()), String("root"));
	EXPECT_EQ(root->get_min_size(), Vector2i(64, 64));
	EXPECT_EQ(root->get_title(), String("Game"));
	EXPECT_EQ(root->get_process_mode(), Node::PROCESS_MODE_PAUSABLE);
	EXPECT_EQ(root->get_auto_translate_mode(), Node::AUTO_TRANSLATE_MODE_DISABLED);
	EXPECT_TRUE(root->get_world_3d().is_valid());
	EXPECT_TRUE(root->is_audio_listener_2d());
	EXPECT_TRUE(root->is_audio_listener_3d());
	EXPECT_EQ(root->get_msaa_2d(), Viewport::MSAA_4X);
	EXPECT_EQ(root->get_positional_shadow_atlas_size(), 4096);
	EXPECT_EQ(root->get_positional_shadow_atlas_quadrant_subdiv(0), Viewport::SHADOW_ATLAS_QUADRANT_SUBDIV_4);
	EXPECT_EQ(root->get_positional_shadow_atlas_quadrant_subdiv(3), Viewport::SHADOW_ATLAS_QUADRANT_SUBDIV_1024);
	EXPECT_EQ(root->get_sdf_scale(), Viewport::SDF_SCALE_50_PERCENT);
	// Picking is on by default: the root joins the picking group.
	EXPECT_TRUE(root->get_physics_object_picking());
	EXPECT_TRUE(root->is_in_group("_picking_viewports"));
	// The tree's own settings are registered with their defaults.
	EXPECT_EQ(Color(settings->get_setting("debug/shapes/collision/contact_color")), Color(1.0, 0.2, 0.1, 0.8));
	EXPECT_EQ(tree->get_debug_contact_color(), Color(1.0, 0.2, 0.1, 0.8));
	EXPECT_EQ(tree->get_debug_max_contacts(), 10000);
	EXPECT_TRUE(settings->has_setting("rendering/vrs/texture"));
	EXPECT_TRUE(settings->has_setting("rendering/environment/defaults/default_environment"));
	end_tree(tree);
}

TEST_F(TreeConstructionTest, RootCloseAndGoBackFollowTheTreesSwitches) {
	SceneTree *tree = make_tree();
	Node *root = tree->get_root();
	tree->set_auto_accept_quit(false);
	root->emit_signal("close_requested");
	EXPECT_FALSE(tree->is_quit_pending());
	tree->set_quit_on_go_back(false);
	root->emit_signal("go_back_requested");
	EXPECT_FALSE(tree->is_quit_pending());
	tree->set_auto_accept_quit(true);
	root->emit_signal("close_requested");
	EXPECT_TRUE(tree->is_quit_pending());
	end_tree(tree);
}

TEST_F(TreeConstructionTest, TheFirstTreeStaysTheCurrentOne) {
	SceneTree *first = make_tree();
	SceneTree *second = make_tree();
	EXPECT_EQ(SceneTree::get_singleton(), first);
	end_tree(second);
	EXPECT_EQ(SceneTree::get_singleton(), first);
	end_tree(first);
	EXPECT_EQ(SceneTree::get_singleton(), nullptr);
}

// The tree as the platform loop runs it: steps, frames and key, mouse and
// touch events pushed into the root window.
TEST_F(TreeConstructionTest, StepsAndPushedEventsRunThroughTheRoot) {
	SceneTree *tree = make_tree();
	Viewport *root = Object::cast_to<Viewport>(tree->get_root());
	Ref<InputEventKey> key;
	key.instantiate();
	root->push_input(key);
	EXPECT_FALSE(root->is_input_handled());
	Ref<InputEventMouseButton> click;
	click.instantiate();
	root->push_input(click);
	Ref<InputEventScreenTouch> touch;
	touch.instantiate();
	root->push_input(touch);
	EXPECT_EQ(root->get_picking_event_count(), 2);
	for (int i = 0; i < 3; i++) {
		EXPECT_FALSE(tree->physics_process(1.0 / 60.0));
		EXPECT_FALSE(tree->process(1.0 / 60.0));
	}
	EXPECT_EQ(root->get_picking_event_count(), 0);
	EXPECT_EQ(tree->get_frame(), 3);
	end_tree(tree);
}

} // namespace
