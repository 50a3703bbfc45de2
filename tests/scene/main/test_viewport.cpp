#include "scene/main/viewport.h"

#include "core/object/callable_method_pointer.h"
#include "tests/scene/main/viewport_test_fixture.h"

#include <thread>

namespace {

class SignalCounter : public Object {
public:
	int count = 0;
	void on_signal() { count++; }
};

using ViewportCoreTest = ViewportTest;

TEST_F(ViewportCoreTest, NewViewportStartsAtItsDefaults) {
	rs.log.clear();
	SubViewport *vp = add_sub_viewport("vp", nullptr);
	EXPECT_EQ(vp->get_size(), Vector2i(512, 512));
	EXPECT_EQ(vp->get_canvas_transform(), Transform2D());
	EXPECT_EQ(vp->get_global_canvas_transform(), Transform2D());
	EXPECT_EQ(vp->get_stretch_transform(), Transform2D());
	EXPECT_TRUE(vp->is_using_oversampling());
	EXPECT_EQ(vp->get_oversampling(), 1.0f);
	ASSERT_TRUE(vp->get_texture().is_valid());
	EXPECT_EQ(vp->get_texture()->get_viewport(), vp);
	EXPECT_TRUE(vp->is_bound(vp->get_texture().ptr()));
	EXPECT_EQ(vp->get_update_mode(), SubViewport::UPDATE_WHEN_VISIBLE);
	EXPECT_EQ(vp->get_clear_mode(), SubViewport::CLEAR_MODE_ALWAYS);
	EXPECT_EQ(vp->get_physics_interpolation_mode(), Node::PHYSICS_INTERPOLATION_MODE_ON);
	EXPECT_EQ(vp->get_registered_canvas_layers().size(), 1u);
	EXPECT_TRUE(vp->get_registered_canvas_layers().has(nullptr));
	const std::string id = std::to_string(uint64_t(vp->get_instance_id()));
	EXPECT_EQ(String(vp->get_input_group()), String(("_vp_input" + id).c_str()));
	EXPECT_EQ(String(vp->get_unhandled_key_input_group()), String(("_vp_unhandled_key_input" + id).c_str()));
	// The shadow atlas and its quadrants reach the server at construction.
	const std::vector<std::string> quadrants = rs.entries("viewport_set_positional_shadow_atlas_quadrant_subdivision");
	EXPECT_EQ(quadrants, (std::vector<std::string>{
								 "viewport_set_positional_shadow_atlas_quadrant_subdivision 0 4",
								 "viewport_set_positional_shadow_atlas_quadrant_subdivision 1 4",
								 "viewport_set_positional_shadow_atlas_quadrant_subdivision 2 16",
								 "viewport_set_positional_shadow_atlas_quadrant_subdivision 3 64",
						 }));
	EXPECT_EQ(rs.entries("viewport_set_size"), std::vector<std::string>{ "viewport_set_size " + ViewportServerRecorder::id(vp->get_viewport_rid()) + " 512x512" });
	memdelete(vp);
}

TEST_F(ViewportCoreTest, SizeChangeClampsAndSkipsWhenNothingChanged) {
	SubViewport *vp = add_sub_viewport("vp", root);
	SignalCounter sizes;
	vp->connect("size_changed", callable_mp(&sizes, &SignalCounter::on_signal));

	vp->set_size(Vector2i(0, 5));
	EXPECT_EQ(vp->get_size(), Vector2i(2, 5));
	EXPECT_EQ(sizes.count, 1);

	rs.log.clear();
	EXPECT_FALSE(vp->apply_size_change(Vector2i(2, 5), Vector2(), true));
	EXPECT_EQ(sizes.count, 1);
	EXPECT_TRUE(rs.log.empty());

	// Unallocated: the server holds a 0 x 0 target while the size is kept.
	EXPECT_TRUE(vp->apply_size_change(Vector2i(300, 200), Vector2(), false));
	EXPECT_EQ(vp->get_size(), Vector2i(300, 200));
	EXPECT_EQ(rs.entries("viewport_set_size").back(), "viewport_set_size " + ViewportServerRecorder::id(vp->get_viewport_rid()) + " 0x0");
	EXPECT_EQ(sizes.count, 2);
}

TEST_F(ViewportCoreTest, StretchAndOversamplingFollowThe2DOverride) {
	struct Case {
		bool stretch;
		bool oversampling;
		float override_factor;
		float expected_factor;
		real_t expected_scale;
	};
	const Case cases[] = {
		{ true, true, 0.0f, 2.0f, 2 },
		{ true, true, 1.5f, 1.5f, 2 },
		{ true, false, 0.0f, 1.0f, 2 },
		{ false, true, 0.0f, 1.0f, 1 },
	};
	for (const Case &c : cases) {
		SubViewport *vp = add_sub_viewport("vp", nullptr);
		vp->set_use_oversampling(c.oversampling);
		vp->set_oversampling_override(c.override_factor);
		vp->set_size_2d_override_stretch(c.stretch);
		vp->set_size(Vector2i(800, 600));
		vp->set_size_2d_override(Vector2i(400, 300));
		EXPECT_EQ(vp->get_oversampling(), c.expected_factor) << c.stretch << c.oversampling << c.override_factor;
		EXPECT_EQ(vp->get_stretch_transform().get_scale(), Vector2(c.expected_scale, c.expected_scale));
		EXPECT_EQ(rs.last_global_canvas_transform, vp->get_final_transform());
		memdelete(vp);
	}
}

TEST_F(ViewportCoreTest, SizeOverrideRoundsAndZeroRemovesIt) {
	SubViewport *vp = add_sub_viewport("vp", nullptr);
	vp->set_size_2d_override_stretch(true);
	vp->set_size(Vector2i(602, 402));
	vp->set_size_2d_override(Vector2i(301, 201));
	EXPECT_EQ(vp->get_stretch_transform().get_scale(), Vector2(2, 2));
	EXPECT_EQ(vp->get_size_2d_override(), Vector2i(301, 201));
	EXPECT_EQ(vp->get_visible_rect(), Rect2(0, 0, 301, 201));

	vp->set_size_2d_override(Vector2i());
	EXPECT_EQ(vp->get_stretch_transform(), Transform2D());
	EXPECT_EQ(vp->get_visible_rect(), Rect2(0, 0, 602, 402));

	SignalCounter sizes;
	vp->connect("size_changed", callable_mp(&sizes, &SignalCounter::on_signal));
	vp->set_size_2d_override_stretch(true);
	EXPECT_EQ(sizes.count, 0);
	memdelete(vp);
}

TEST_F(ViewportCoreTest, SubViewportSizeStaysWithinTheRendererMaximum) {
	rs.maximum_viewport_size = Vector2i(4096, 2048);
	SubViewport *vp = add_sub_viewport("vp", nullptr);
	vp->set_size(Vector2i(100000, 100));
	EXPECT_EQ(vp->get_size(), Vector2i(4096, 100));
	vp->set_positional_shadow_atlas_size(1 << 30);
	EXPECT_EQ(vp->get_positional_shadow_atlas_size(), 4096);
	memdelete(vp);
}

TEST_F(ViewportCoreTest, EnteringAndLeavingTheTreeAttachesCanvasAndScenario) {
	SubViewport *outer = add_sub_viewport("outer", root);
	SubViewport *inner = memnew(SubViewport);
	Ref<World3D> world;
	world.instantiate();
	rs.log.clear();
	outer->add_child(inner);
	const std::string inner_id = ViewportServerRecorder::id(inner->get_viewport_rid());
	EXPECT_EQ(inner->get_parent_viewport(), outer);
	EXPECT_EQ(inner->get_viewport(), inner);
	EXPECT_EQ(rs.entries("viewport_set_parent_viewport"), std::vector<std::string>{ "viewport_set_parent_viewport " + inner_id + " " + ViewportServerRecorder::id(outer->get_viewport_rid()) });
	EXPECT_EQ(rs.entries("viewport_attach_canvas"), std::vector<std::string>{ "viewport_attach_canvas " + inner_id + " " + ViewportServerRecorder::id(inner->find_world_2d()->get_canvas()) });
	EXPECT_EQ(rs.entries("viewport_set_active"), std::vector<std::string>{ "viewport_set_active " + inner_id + " true" });
	EXPECT_TRUE(inner->is_in_group("_viewports"));

	rs.log.clear();
	outer->remove_child(inner);
	EXPECT_FALSE(inner->is_in_group("_viewports"));
	EXPECT_EQ(rs.entries("viewport_remove_canvas").size(), 1u);
	EXPECT_EQ(rs.entries("viewport_set_active").back(), "viewport_set_active " + inner_id + " false");
	EXPECT_EQ(rs.entries("viewport_set_parent_viewport"), std::vector<std::string>{ "viewport_set_parent_viewport " + inner_id + " 0" });

	ErrorCapture errors;
	EXPECT_EQ(inner->get_parent_viewport(), nullptr);
	EXPECT_TRUE(errors.contains("Condition \"!is_inside_tree()\" is true. Returning: nullptr"));
	const RID vp_rid = inner->get_viewport_rid();
	memdelete(inner);
	EXPECT_NE(std::find(rs.freed.begin(), rs.freed.end(), vp_rid), rs.freed.end());
}

TEST_F(ViewportCoreTest, BaseWindowIsTheOutermostNonSubViewport) {
	SubViewport *a = add_sub_viewport("a", root);
	SubViewport *b = add_sub_viewport("b", a);
	EXPECT_EQ(b->get_base_window(), root);
	EXPECT_EQ(root->get_viewport(), root);
	EXPECT_EQ(a->get_parent_viewport(), root);
}

TEST_F(ViewportCoreTest, CanvasParentMarksCostOnePassPerBatch) {
	SubViewport *vp = add_sub_viewport("vp", root);
	Node *parent = make("parent", vp);
	vp->canvas_parent_mark_dirty(parent);
	vp->canvas_parent_mark_dirty(parent);
	vp->canvas_parent_mark_dirty(parent);
	EXPECT_TRUE(vp->is_canvas_parent_dirty(parent));
	Node *gone = make("gone", vp);
	vp->canvas_parent_mark_dirty(gone);
	memdelete(gone);
	queue.flush();
	EXPECT_FALSE(vp->is_canvas_parent_dirty(parent));
	vp->canvas_parent_mark_dirty(parent);
	EXPECT_TRUE(vp->is_canvas_parent_dirty(parent));
	queue.flush();
	EXPECT_FALSE(vp->is_canvas_parent_dirty(parent));
}

TEST_F(ViewportCoreTest, WorkerThreadsAreRefusedInsideTheTreeOnly) {
	SubViewport *inside = add_sub_viewport("inside", root);
	SubViewport *outside = add_sub_viewport("outside", nullptr);
	std::vector<std::string> errors;
	std::thread worker([&]() {
		set_current_thread_safe_for_nodes(false);
		ErrorCapture capture;
		inside->set_canvas_transform(Transform2D(0, Vector2(5, 5)));
		EXPECT_EQ(inside->get_viewport_rid(), RID());
		outside->set_canvas_transform(Transform2D(0, Vector2(7, 7)));
		errors = capture.lines();
	});
	worker.join();
	EXPECT_EQ(inside->get_canvas_transform(), Transform2D());
	EXPECT_EQ(outside->get_canvas_transform(), Transform2D(0, Vector2(7, 7)));
	bool main_guard = false;
	bool read_guard = false;
	for (const std::string &line : errors) {
		main_guard |= line.find("can only be accessed from the main thread") != std::string::npos;
		read_guard |= line.find("`get_viewport_rid()` on this node can only be accessed from either the main thread or a thread group") != std::string::npos;
	}
	EXPECT_TRUE(main_guard);
	EXPECT_TRUE(read_guard);
	memdelete(outside);
}

TEST_F(ViewportCoreTest, ContactDisplayLivesWhileCollisionsAreDrawn) {
	tree->set_debug_collisions_hint(true);
	SubViewport *vp = add_sub_viewport("vp", root);
	EXPECT_EQ(rs.entries("canvas_item_create").size(), 1u);
	EXPECT_TRUE(vp->is_physics_processing_internal());
	root->remove_child(vp);
	EXPECT_FALSE(vp->is_physics_processing_internal());
	EXPECT_EQ(rs.freed.size(), 1u);
	memdelete(vp);
}

// --- Render settings ---------------------------------------------------------

TEST_F(ViewportCoreTest, RenderSettingsClampMapAndSkipAsDocumented) {
	SubViewport *vp = add_sub_viewport("vp", nullptr);
	vp->set_scaling_3d_scale(0.05f);
	EXPECT_FLOAT_EQ(vp->get_scaling_3d_scale(), 0.1f);
	vp->set_scaling_3d_scale(3.0f);
	EXPECT_FLOAT_EQ(vp->get_scaling_3d_scale(), 2.0f);

	vp->set_fsr_sharpness(-1.0f);
	EXPECT_EQ(vp->get_fsr_sharpness(), 0.0f);
	rs.log.clear();
	vp->set_fsr_sharpness(0.0f);
	EXPECT_TRUE(rs.entries("viewport_set_fsr_sharpness").empty());

	{
		ErrorCapture errors;
		vp->set_positional_shadow_atlas_quadrant_subdiv(4, Viewport::SHADOW_ATLAS_QUADRANT_SUBDIV_1);
		vp->set_positional_shadow_atlas_quadrant_subdiv(0, Viewport::SHADOW_ATLAS_QUADRANT_SUBDIV_MAX);
		EXPECT_EQ(errors.count_reports(), 2u);
	}
	vp->set_positional_shadow_atlas_quadrant_subdiv(2, Viewport::SHADOW_ATLAS_QUADRANT_SUBDIV_256);
	EXPECT_EQ(rs.entries("viewport_set_positional_shadow_atlas_quadrant_subdivision").back(), "viewport_set_positional_shadow_atlas_quadrant_subdivision 2 256");

	vp->set_default_canvas_item_texture_filter(Viewport::DEFAULT_CANVAS_ITEM_TEXTURE_FILTER_LINEAR_WITH_MIPMAPS);
	EXPECT_EQ(rs.entries("viewport_set_default_canvas_item_texture_filter").back(), "viewport_set_default_canvas_item_texture_filter 4");

	vp->set_canvas_cull_mask_bit(31, false);
	EXPECT_EQ(vp->get_canvas_cull_mask(), 0x7fffffffu);
	EXPECT_FALSE(vp->get_canvas_cull_mask_bit(31));
	EXPECT_TRUE(vp->get_canvas_cull_mask_bit(30));
	{
		ErrorCapture errors;
		vp->set_canvas_cull_mask_bit(32, true);
		EXPECT_EQ(errors.count_reports(), 1u);
	}
	EXPECT_EQ(vp->get_canvas_cull_mask(), 0x7fffffffu);

	vp->set_vrs_mode(Viewport::VRSMode(7));
	EXPECT_EQ(int(vp->get_vrs_mode()), 7);
	memdelete(vp);
}

// --- Viewport textures -------------------------------------------------------

TEST_F(ViewportCoreTest, ViewportTextureMeasuresItsViewport) {
	SubViewport *vp = add_sub_viewport("vp", nullptr);
	vp->set_size(Vector2i(300, 200));
	Ref<ViewportTexture> texture = vp->get_texture();
	EXPECT_EQ(texture->get_width(), 300);
	EXPECT_EQ(texture->get_height(), 200);
	EXPECT_EQ(texture->get_size(), Vector2(300, 200));
	EXPECT_FALSE(texture->has_alpha());
	memdelete(vp);
	// The viewport is gone: the texture reports its use.
	EXPECT_EQ(texture->get_viewport(), nullptr);
	ErrorCapture errors;
	EXPECT_EQ(texture->get_width(), 0);
	EXPECT_TRUE(errors.contains("Viewport Texture must be set to use it."));
}

TEST_F(ViewportCoreTest, SceneTextureBindsByPath) {
	Node *scene = make("scene", root);
	SubViewport *vp = add_sub_viewport("vp", scene);
	make("plain", scene);

	Ref<ViewportTexture> texture;
	texture.instantiate();
	texture->_set_local_scene(scene);
	{
		ErrorCapture errors;
		texture->set_viewport_path_in_scene(NodePath("plain"));
		EXPECT_TRUE(errors.contains("Path to node does not point to a viewport: 'plain'."));
	}
	EXPECT_EQ(texture->get_viewport(), nullptr);
	{
		ErrorCapture errors;
		EXPECT_EQ(texture->get_width(), 0);
		EXPECT_EQ(errors.count_reports(), 0u);
	}
	texture->set_viewport_path_in_scene(NodePath("vp"));
	EXPECT_EQ(texture->get_viewport(), vp);
	EXPECT_TRUE(vp->is_bound(texture.ptr()));

	// The same path again changes nothing; an empty one unbinds.
	SignalCounter changes;
	texture->connect("changed", callable_mp(&changes, &SignalCounter::on_signal));
	texture->set_viewport_path_in_scene(NodePath("vp"));
	EXPECT_EQ(changes.count, 0);
	texture->set_viewport_path_in_scene(NodePath());
	EXPECT_EQ(texture->get_viewport(), nullptr);
	EXPECT_FALSE(texture->is_setup_needed());
	EXPECT_EQ(changes.count, 1);
	EXPECT_FALSE(vp->is_bound(texture.ptr()));
}

TEST_F(ViewportCoreTest, SceneTextureWaitsForTheSceneToBeReady) {
	Node *scene = memnew(Node);
	SubViewport *vp = add_sub_viewport("vp", scene);
	Ref<ViewportTexture> texture;
	texture.instantiate();
	texture->_set_local_scene(scene);
	texture->set_viewport_path_in_scene(NodePath("vp"));
	EXPECT_TRUE(texture->is_setup_pending());
	EXPECT_EQ(texture->get_viewport(), nullptr);
	root->add_child(scene);
	EXPECT_EQ(texture->get_viewport(), vp);
	EXPECT_FALSE(texture->is_setup_pending());
	EXPECT_FALSE(scene->has_connections("ready"));
}

// --- Worlds and textures ---------------------------------------------------

TEST_F(ViewportCoreTest, WorldsOwnTheirServerObjects) {
	RID canvas;
	RID scenario;
	{
		Ref<World2D> world_2d;
		world_2d.instantiate();
		canvas = world_2d->get_canvas();
		EXPECT_TRUE(canvas.is_valid());
		Ref<World3D> world_3d;
		world_3d.instantiate();
		scenario = world_3d->get_scenario();
		EXPECT_TRUE(scenario.is_valid());
		world_2d->remove_viewport(nullptr); // never added: nothing happens
		EXPECT_TRUE(world_2d->get_viewports().is_empty());
	}
	EXPECT_NE(std::find(rs.freed.begin(), rs.freed.end(), canvas), rs.freed.end());
	EXPECT_NE(std::find(rs.freed.begin(), rs.freed.end(), scenario), rs.freed.end());
}

TEST_F(ViewportCoreTest, ViewportRegistersWithItsWorld) {
	SubViewport *vp = add_sub_viewport("vp", nullptr);
	Ref<World2D> world = vp->find_world_2d();
	EXPECT_TRUE(world->get_viewports().has(vp));
	memdelete(vp);
	EXPECT_TRUE(world->get_viewports().is_empty());
}

class SizedTexture : public Texture2D {
	VXCLASS(SizedTexture, Texture2D);

public:
	int get_width() const override { return 16; }
	int get_height() const override { return 8; }
};

TEST_F(ViewportCoreTest, TextureDefaultsDrawWithTheTextureSize) {
	Ref<Texture2D> plain;
	plain.instantiate();
	{
		ErrorCapture errors;
		EXPECT_EQ(plain->get_size(), Vector2());
	}
	EXPECT_TRUE(plain->has_alpha());
	EXPECT_TRUE(plain->is_pixel_opaque(0, 0));
	Rect2 rect;
	Rect2 src;
	EXPECT_TRUE(plain->get_draw_rects(Rect2(1, 2, 3, 4), Rect2(5, 6, 7, 8), rect, src));
	EXPECT_EQ(rect, Rect2(1, 2, 3, 4));
	EXPECT_EQ(src, Rect2(5, 6, 7, 8));
	EXPECT_EQ(plain->get_save_class(), String("Texture2D"));

	Ref<SizedTexture> sized;
	sized.instantiate();
	sized->draw(RID(), Vector2(3, 4));
	EXPECT_EQ(rs.entries("canvas_item_add_texture_rect").back(), "canvas_item_add_texture_rect 16.000000x8.000000");
}

} // namespace

namespace {

TEST_F(ViewportCoreTest, ScriptInterfaceReachesTheSettersByName) {
	SubViewport *vp = add_sub_viewport("vp", nullptr);
	vp->set("positional_shadow_atlas_quad_2", Viewport::SHADOW_ATLAS_QUADRANT_SUBDIV_256);
	EXPECT_EQ(vp->get_positional_shadow_atlas_quadrant_subdiv(2), Viewport::SHADOW_ATLAS_QUADRANT_SUBDIV_256);
	EXPECT_EQ(int(vp->get("positional_shadow_atlas_quad_0")), int(Viewport::SHADOW_ATLAS_QUADRANT_SUBDIV_4));
	vp->set("canvas_transform", Transform2D(0, Vector2(3, 4)));
	EXPECT_EQ(vp->get_canvas_transform(), Transform2D(0, Vector2(3, 4)));
	vp->set("gui_drag_threshold", 25);
	EXPECT_EQ(vp->get_drag_threshold(), 25);

	PropertyInfo info;
	ASSERT_TRUE(ClassDB::get_property_info("Viewport", "world_2d", &info));
	EXPECT_EQ(info.usage, uint32_t(PROPERTY_USAGE_NONE));
	ASSERT_TRUE(ClassDB::get_property_info("Viewport", "anisotropic_filtering_level", &info));
	EXPECT_TRUE(info.hint_string.ends_with("16x (Slow)"));

	bool found = false;
	EXPECT_EQ(ClassDB::get_integer_constant("Viewport", "DEBUG_DRAW_INTERNAL_BUFFER", &found), 26);
	EXPECT_TRUE(found);
	ClassDB::get_integer_constant("Viewport", "DEBUG_DRAW_MAX", &found);
	EXPECT_FALSE(found);
	EXPECT_EQ(String(ClassDB::get_integer_constant_enum("Viewport", "MSAA_4X")), String("MSAA"));
	memdelete(vp);
}

TEST_F(ViewportCoreTest, MouseEnterAndExitWarnWhenRepeated) {
	SubViewport *vp = add_sub_viewport("vp", root);
	vp->notify_mouse_entered();
	EXPECT_TRUE(vp->is_mouse_inside());
	{
		ErrorCapture errors;
		vp->notify_mouse_entered();
		EXPECT_TRUE(errors.contains("The Viewport was previously notified that the mouse is in its area."));
	}
	vp->notify_mouse_exited();
	EXPECT_FALSE(vp->is_mouse_inside());
	{
		ErrorCapture errors;
		vp->notify_mouse_exited();
		EXPECT_TRUE(errors.contains("The Viewport was previously notified that the mouse has left its area."));
	}
	// Disabling input first lets the mouse leave; while it stays disabled a
	// leave changes nothing.
	vp->notify_mouse_entered();
	vp->set_disable_input(true);
	EXPECT_FALSE(vp->is_mouse_inside());
	vp->notify_mouse_entered();
	vp->notify_mouse_exited();
	EXPECT_TRUE(vp->is_mouse_inside());
}

} // namespace

#include "tests/support/physics_server_2d_fake.h"

namespace {

// A physics server that reports more contacts than it hands out.
class OvercountingPhysics : public FakePhysicsServer2DBase {
public:
	RID space_create() override { return RID::from_uint64(77); }
	Vector<Vector2> space_get_contacts(RID) const override {
		Vector<Vector2> points;
		points.push_back(Vector2(10, 20));
		return points;
	}
	int space_get_contact_count(RID) const override { return 5; }
};

TEST_F(ViewportCoreTest, ContactDisplayDrawsNoMoreContactsThanTheServerGave) {
	ProjectSettings *settings = memnew(ProjectSettings);
	OvercountingPhysics *physics = memnew(OvercountingPhysics);
	tree->set_debug_collisions_hint(true);
	SubViewport *vp = add_sub_viewport("vp", root);
	rs.log.clear();
	vp->notification(Node::NOTIFICATION_INTERNAL_PHYSICS_PROCESS);
	size_t rects = 0;
	for (const std::string &line : rs.log) {
		rects += line.rfind("rect ", 0) == 0 ? 1 : 0;
	}
	EXPECT_EQ(rects, 1u);
	root->remove_child(vp);
	memdelete(vp);
	memdelete(physics);
	memdelete(settings);
}

} // namespace
