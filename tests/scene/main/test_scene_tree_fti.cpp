#include "scene/main/scene_tree_fti.h"

#include "core/config/project_settings.h"
#include "core/object/callable_method_pointer.h"
#include "tests/scene/main/scene_test_nodes.h"

namespace {

TEST(SceneTreeFTITest, TheTraversalSettingChoosesTheMode) {
	struct Case {
		const char *value;
		SceneTreeFTI::TraversalMode mode;
	};
	const Case cases[] = {
		{ "DEFAULT", SceneTreeFTI::TRAVERSAL_DEFAULT },
		{ "Legacy", SceneTreeFTI::TRAVERSAL_LEGACY },
		{ "Debug", SceneTreeFTI::TRAVERSAL_DEBUG },
		{ "legacy", SceneTreeFTI::TRAVERSAL_DEFAULT },
		{ "", SceneTreeFTI::TRAVERSAL_DEFAULT },
	};
	for (const Case &c : cases) {
		ProjectSettings *settings = memnew(ProjectSettings);
		settings->set_setting("physics/3d/physics_interpolation/scene_traversal", c.value);
		SceneTreeFTI fti;
		EXPECT_EQ(fti.get_traversal_mode(), c.mode) << c.value;
		memdelete(settings);
	}
	// Without a settings store the setting is never defined.
	SceneTreeFTI bare;
	EXPECT_EQ(bare.get_traversal_mode(), SceneTreeFTI::TRAVERSAL_DEFAULT);

	ProjectSettings *settings = memnew(ProjectSettings);
	SceneTreeFTI defining;
	EXPECT_EQ(String(settings->get_setting("physics/3d/physics_interpolation/scene_traversal")), "DEFAULT");
	memdelete(settings);
}

// Reads whether a frame is open when the tree's step signals it.
class FrameProbe : public Object {
	VXCLASS(FrameProbe, Object);

public:
	SceneTreeFTI *fti = nullptr;
	bool in_frame = false;
	int calls = 0;
	void seen() {
		in_frame = fti->is_in_frame();
		calls++;
	}
};

class SceneTreeFTIFixture : public SceneTreeTest {
protected:
	void TearDown() override {
		// The interpolation switch is process-wide.
		tree->set_physics_interpolation_enabled(false);
		SceneTreeTest::TearDown();
	}
};

TEST_F(SceneTreeFTIFixture, TicksAndFramesOnlyCountWhileEnabled) {
	SceneTreeFTI fti;
	fti.tick_update();
	fti.frame_update(root, true);
	EXPECT_EQ(fti.get_mirror(), 0u);
	EXPECT_FALSE(fti.is_in_frame());

	fti.set_enabled(root, true);
	fti.tick_update();
	EXPECT_EQ(fti.get_mirror(), 1u);
	// Enabling again keeps the state.
	fti.set_enabled(root, true);
	EXPECT_EQ(fti.get_mirror(), 1u);
	fti.tick_update();
	EXPECT_EQ(fti.get_mirror(), 0u);

	// A frame lasts from its start update to its end update.
	fti.frame_update(root, true);
	EXPECT_TRUE(fti.is_in_frame());
	fti.frame_update(nullptr, false);
	EXPECT_TRUE(fti.is_in_frame());
	fti.frame_update(root, false);
	EXPECT_FALSE(fti.is_in_frame());

	// Stopping and starting again begins from empty bookkeeping.
	fti.tick_update();
	fti.set_enabled(root, false);
	fti.set_enabled(root, true);
	EXPECT_EQ(fti.get_mirror(), 0u);
}

TEST_F(SceneTreeFTIFixture, TheReferenceTraversalWalksTheWholeTreeAndTheOptimisedOneNothing) {
	Node *a = make("a", root);
	make("b", a);
	Node *internal = memnew(Node);
	a->add_child(internal, false, Node::INTERNAL_MODE_FRONT);

	ProjectSettings *settings = memnew(ProjectSettings);
	settings->set_setting("physics/3d/physics_interpolation/scene_traversal", "Legacy");
	SceneTreeFTI legacy;
	memdelete(settings);
	legacy.set_enabled(root, true);
	legacy.frame_update(root, true);
	EXPECT_EQ(legacy.get_nodes_traversed(), 4u);
	EXPECT_EQ(legacy.get_nodes_processed(), 0u);

	SceneTreeFTI optimised;
	optimised.set_enabled(root, true);
	optimised.frame_update(root, true);
	EXPECT_EQ(optimised.get_nodes_traversed(), 0u);
}

TEST_F(SceneTreeFTIFixture, TheTreeBracketsItsStepsWhileInterpolating) {
	SceneTreeFTI &fti = tree->get_scene_tree_fti();
	EXPECT_FALSE(fti.is_enabled());
	tree->set_physics_interpolation_enabled(true);
	EXPECT_TRUE(fti.is_enabled());

	// Each physics tick is prepared by a tick update.
	const uint32_t mirror = fti.get_mirror();
	tree->iteration_prepare();
	EXPECT_NE(fti.get_mirror(), mirror);

	// Nodes moved during the step find the frame open; it closes at the end.
	FrameProbe *probe = memnew(FrameProbe);
	probe->fti = &fti;
	tree->connect("process_frame", callable_mp(probe, &FrameProbe::seen));
	tree->process(1.0 / 60.0);
	EXPECT_EQ(probe->calls, 1);
	EXPECT_TRUE(probe->in_frame);
	EXPECT_FALSE(fti.is_in_frame());
	tree->disconnect("process_frame", callable_mp(probe, &FrameProbe::seen));
	memdelete(probe);

	tree->set_physics_interpolation_enabled(false);
	EXPECT_FALSE(fti.is_enabled());
	tree->iteration_prepare();
	EXPECT_EQ(fti.get_mirror(), 0u);
}

} // namespace
