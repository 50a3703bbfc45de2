#include "scene/main/viewport.h"

#include "core/input/input_event.h"
#include "scene/main/canvas_layer.h"
#include "tests/scene/main/viewport_test_fixture.h"
#include "tests/support/physics_space_2d_recorder.h"
#include "servers/xr/xr_interface.h"
#include "servers/xr/xr_server.h"

namespace {

class ViewportPickingTest : public ViewportTest {
protected:
	static void SetUpTestSuite() {
		ViewportTest::SetUpTestSuite();
		ClassDB::register_class<CanvasLayer>();
		ClassDB::register_class<InputEventMouseButton>();
		ClassDB::register_class<InputEventMouseMotion>();
		ClassDB::register_class<InputEventScreenTouch>();
	}
	void SetUp() override {
		settings = memnew(ProjectSettings);
		physics = memnew(PhysicsServer2DSpaceRecorder);
		ViewportTest::SetUp();
		vp = add_sub_viewport("vp", root);
		vp->set_physics_object_picking(true);
		vp->notify_mouse_entered();
	}
	// The worlds free their spaces with the tree, so the server goes after.
	void TearDown() override {
		ViewportTest::TearDown();
		memdelete(physics);
		memdelete(settings);
	}
	std::vector<PhysicsDirectSpaceState2D::PointParameters> &queries() { return physics->space_state.point_queries; }
	void push_click(const Vector2 &p_position) {
		Ref<InputEventMouseButton> click;
		click.instantiate();
		click->set_position(p_position);
		vp->push_input(click, true);
	}

	ProjectSettings *settings = nullptr;
	PhysicsServer2DSpaceRecorder *physics = nullptr;
	SubViewport *vp = nullptr;
};

TEST_F(ViewportPickingTest, EachQueuedEventQueriesEveryCanvasInItsOwnCoordinates) {
	vp->set_canvas_transform(Transform2D(0, Vector2(2, 2), 0, Vector2(10, 0)));
	CanvasLayer *layer = memnew(CanvasLayer);
	layer->set_offset(Vector2(100, 50));
	vp->add_child(layer);
	push_click(Vector2(130, 90));
	ASSERT_EQ(vp->get_picking_event_count(), 1);

	tree->physics_process(1.0 / 60.0);
	EXPECT_EQ(vp->get_picking_event_count(), 0);
	ASSERT_EQ(queries().size(), 2u);
	// The viewport's own canvas comes first and names no canvas layer.
	EXPECT_EQ(queries()[0].position, Vector2(60, 45));
	EXPECT_EQ(queries()[0].canvas_instance_id, ObjectID());
	EXPECT_EQ(queries()[1].position, Vector2(30, 40));
	EXPECT_EQ(queries()[1].canvas_instance_id, layer->get_instance_id());
	for (size_t i = 0; i < queries().size(); i++) {
		const PhysicsDirectSpaceState2D::PointParameters &q = queries()[i];
		EXPECT_EQ(q.collision_mask, UINT32_MAX);
		EXPECT_TRUE(q.collide_with_bodies);
		EXPECT_TRUE(q.collide_with_areas);
		EXPECT_TRUE(q.pickable_only);
		EXPECT_TRUE(q.exclude.is_empty());
		EXPECT_EQ(physics->space_state.max_results[i], 64);
	}
}

TEST_F(ViewportPickingTest, AStillMouseIsPickedByAnEngineMadeHover) {
	physics->space_state.hits = 3;
	// A touch is picked but is no mouse event: a hover joins it.
	Ref<InputEventScreenTouch> touch;
	touch.instantiate();
	touch->set_position(Vector2(7, 8));
	vp->push_input(touch, true);
	vp->_process_picking();
	ASSERT_EQ(queries().size(), 2u);
	EXPECT_EQ(queries()[0].position, Vector2(7, 8));
	EXPECT_EQ(queries()[1].position, vp->get_mouse_position());

	// With nothing queued the hover alone queries the space.
	queries().clear();
	vp->_process_picking();
	ASSERT_EQ(queries().size(), 1u);
	EXPECT_EQ(queries()[0].position, vp->get_mouse_position());

	// A queued mouse event needs no hover.
	queries().clear();
	push_click(Vector2(1, 2));
	vp->_process_picking();
	ASSERT_EQ(queries().size(), 1u);
	EXPECT_EQ(queries()[0].position, Vector2(1, 2));
}

TEST_F(ViewportPickingTest, NothingIsPickedWithoutTheMouseOrWithPickingOff) {
	push_click(Vector2(1, 2));
	vp->notify_mouse_exited();
	vp->_process_picking();
	EXPECT_TRUE(queries().empty());
	EXPECT_EQ(vp->get_picking_event_count(), 0);

	vp->notify_mouse_entered();
	vp->set_physics_object_picking(false);
	vp->_process_picking();
	EXPECT_TRUE(queries().empty());

	// A viewport outside the tree picks nothing.
	vp->set_physics_object_picking(true);
	root->remove_child(vp);
	vp->_process_picking();
	EXPECT_TRUE(queries().empty());
	root->add_child(vp);
}

// An initialised headset that renders one view per eye.
class StereoInterface : public XRInterface {
	VXCLASS(StereoInterface, XRInterface);

public:
	StringName get_name() const override { return "Stereo"; }
	uint32_t get_capabilities() const override { return XR_STEREO; }
	bool is_initialized() const override { return true; }
	bool initialize() override { return true; }
	void uninitialize() override {}
	Dictionary get_system_info() override { return Dictionary(); }
	Transform3D get_camera_transform() override { return Transform3D(); }
	void process() override {}
	Vector2 get_render_target_size() override { return Vector2(); }
	uint32_t get_view_count() override { return 2; }
	Transform3D get_transform_for_view(uint32_t, const Transform3D &) override { return Transform3D(); }
	Projection get_projection_for_view(uint32_t, double, double, double) override { return Projection(); }
	Vector<ScreenBlit> post_draw_viewport(RID, const Rect2 &) override { return Vector<ScreenBlit>(); }
};

TEST_F(ViewportPickingTest, StereoRenderingTurnsPickingOffWithOneWarning) {
	ClassDB::register_abstract_class<XRInterface>();
	ClassDB::register_class<StereoInterface>();
	XRServer *xr = memnew(XRServer);
	Ref<StereoInterface> headset;
	headset.instantiate();
	xr->set_primary_interface(headset);

	// Without XR rendering the headset does not matter.
	vp->_process_picking();
	EXPECT_EQ(queries().size(), 1u);
	queries().clear();

	vp->set_use_xr(true);
	push_click(Vector2(1, 2));
	{
		ErrorCapture errors;
		vp->_process_picking();
		EXPECT_TRUE(errors.contains("Object picking can't be used when stereo rendering, this will be turned off!"));
	}
	EXPECT_TRUE(queries().empty());
	EXPECT_FALSE(vp->get_physics_object_picking());
	EXPECT_TRUE(vp->is_in_group("_picking_viewports"));
	vp->set_use_xr(false);
	xr->set_primary_interface(Ref<XRInterface>());
	memdelete(xr);
}

} // namespace
