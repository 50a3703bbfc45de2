#include "scene/main/camera_override.h"

#include "core/object/class_db.h"
#include "tests/support/scene_stand_ins.h"
#include "tests/support/test_os.h"
#include "tests/support/viewport_server_recorder.h"

#include <gtest/gtest.h>

namespace {

using Override2D = CameraOverrideState<Viewport, Camera2D, CameraOverrideKind::KIND_2D>;
using Override3D = CameraOverrideState<Viewport, Camera3D, CameraOverrideKind::KIND_3D>;

class CameraOverrideTest : public ::testing::Test {
protected:
	static void SetUpTestSuite() {
		ClassDB::register_class<Node>();
		ClassDB::register_abstract_class<Viewport>();
		ClassDB::register_class<SubViewport>();
		ClassDB::register_class<Camera2D>();
		ClassDB::register_class<Camera3D>();
	}
	void SetUp() override {
		tree = memnew(SceneTree);
		viewport = memnew(SubViewport);
	}
	void TearDown() override {
		tree->flush_queued_deletions();
		memdelete(viewport);
		memdelete(tree);
	}

	template <typename TCamera>
	TCamera *add_game_camera() {
		TCamera *camera = memnew(TCamera);
		viewport->add_child(camera, false, Node::INTERNAL_MODE_DISABLED);
		camera->make_current();
		return camera;
	}

	ViewportServerRecorder rs;
	SceneTree *tree = nullptr;
	Viewport *viewport = nullptr;
};

TEST_F(CameraOverrideTest, OverrideTakesTheViewAndGivesItBack) {
	Camera2D *game = add_game_camera<Camera2D>();
	Override2D state;
	state.enable(viewport, viewport->get_camera_2d());
	state.enable(viewport, viewport->get_camera_2d()); // a second switch changes nothing
	ASSERT_EQ(viewport->get_child_count(true), 2);
	Camera2D *override_camera = viewport->get_camera_2d();
	ASSERT_NE(override_camera, game);
	EXPECT_EQ(String(override_camera->get_name()), String("OverrideCamera2D"));
	EXPECT_EQ(viewport->get_child(-1, true)->get_internal_mode(), Node::INTERNAL_MODE_BACK);
	EXPECT_EQ(state.get_previous_camera(), game);

	state.disable(viewport->get_camera_2d());
	state.disable(viewport->get_camera_2d());
	EXPECT_EQ(viewport->get_camera_2d(), game);
	EXPECT_EQ(tree->get_deletion_queue_size(), 1);
	tree->flush_queued_deletions();
	EXPECT_EQ(viewport->get_child_count(true), 1);
	EXPECT_FALSE(state.is_enabled());
}

TEST_F(CameraOverrideTest, WithoutAPreviousCameraTheOverrideGivesUpTheView) {
	Override2D state;
	state.enable(viewport, nullptr);
	ASSERT_NE(viewport->get_camera_2d(), nullptr);
	EXPECT_EQ(state.get_previous_camera(), nullptr);
	state.disable(viewport->get_camera_2d());
	EXPECT_EQ(viewport->get_camera_2d(), nullptr);
	tree->flush_queued_deletions();
	EXPECT_TRUE(viewport->get_child_count(true) == 0);
}

TEST_F(CameraOverrideTest, FreedPreviousCameraIsNotUsed3D) {
	Camera3D *game = add_game_camera<Camera3D>();
	Override3D state;
	state.enable(viewport, viewport->get_camera_3d());
	Camera3D *override_camera = viewport->get_camera_3d();
	EXPECT_EQ(String(override_camera->get_name()), String("OverrideCamera3D"));
	memdelete(game);
	EXPECT_EQ(state.get_previous_camera(), nullptr);
	state.disable(viewport->get_camera_3d());
	EXPECT_TRUE(override_camera->cleared_with_enable_next);
	EXPECT_EQ(viewport->get_camera_3d(), nullptr);
	tree->flush_queued_deletions();
	EXPECT_TRUE(viewport->get_child_count(true) == 0);
}

TEST_F(CameraOverrideTest, ACameraTheGameMadeCurrentMeanwhileIsLeftAlone) {
	Camera2D *first = add_game_camera<Camera2D>();
	Override2D state;
	state.enable(viewport, viewport->get_camera_2d());
	Camera2D *override_camera = viewport->get_camera_2d();
	const ObjectID override_id = override_camera->get_instance_id();
	Camera2D *later = add_game_camera<Camera2D>();
	state.disable(viewport->get_camera_2d());
	// The game's choice keeps the view; only the override camera goes.
	EXPECT_EQ(viewport->get_camera_2d(), later);
	EXPECT_FALSE(later->is_queued_for_deletion());
	tree->flush_queued_deletions();
	EXPECT_EQ(ObjectDB::get_instance(override_id), nullptr);
	EXPECT_NE(ObjectDB::get_instance(first->get_instance_id()), nullptr);
}

} // namespace
