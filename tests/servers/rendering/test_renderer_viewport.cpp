#include "servers/rendering/renderer_viewport.h"

#include "servers/rendering/renderer_scene_cull.h"
#include "tests/support/scene_render_fakes.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using RS = RenderingServer;
using Viewport = RendererViewport::Viewport;

class ViewportTest : public ::testing::Test {
protected:
	scene_fakes::World world;
	scene_fakes::SceneRender renderer;
	scene_fakes::Compositor compositor;
	RendererSceneCull scene;
	RendererViewport viewports;
	std::vector<RID> made;

	void SetUp() override {
		scene.attach_scene_renderer(&renderer);
		RSG::scene = &scene;
		RSG::rasterizer = &compositor;
		RSG::viewport = &viewports;
	}
	void TearDown() override {
		for (RID rid : made) {
			viewports.free(rid);
		}
		RSG::scene = nullptr;
		RSG::rasterizer = nullptr;
		RSG::viewport = nullptr;
	}
	RID add(int p_width = 64, int p_height = 64, RID p_parent = RID()) {
		RID rid = viewports.viewport_allocate();
		viewports.viewport_initialize(rid);
		viewports.viewport_set_size(rid, p_width, p_height);
		viewports.viewport_set_parent_viewport(rid, p_parent);
		made.push_back(rid);
		return rid;
	}
	Viewport *get(RID p_rid) { return viewports.get_viewport(p_rid); }
};

TEST_F(ViewportTest, DrawOrderPutsChildrenBeforeParentsAndDropsOrphans) {
	RID a = add();
	RID b = add(64, 64, a);
	RID c = add(64, 64, b);
	RID orphan = add(64, 64, RID::from_uint64(999999));
	for (RID rid : { c, a, b, orphan }) {
		viewports.viewport_set_active(rid, true);
	}
	const Vector<Viewport *> order = viewports._build_draw_order();
	ASSERT_EQ(order.size(), 3);
	EXPECT_EQ(order[0], get(c));
	EXPECT_EQ(order[1], get(b));
	EXPECT_EQ(order[2], get(a));

	ErrorCapture errors;
	viewports.viewport_set_active(a, true);
	EXPECT_TRUE(errors.contains("Can't make active a Viewport that is already active."));
}

TEST_F(ViewportTest, UpdateModesDecideWhichViewportsAreDrawn) {
	RID always = add();
	viewports.viewport_set_update_mode(always, RS::VIEWPORT_UPDATE_ALWAYS);
	RID once = add();
	viewports.viewport_set_update_mode(once, RS::VIEWPORT_UPDATE_ONCE);
	RID when_visible = add();
	RID child = add(64, 64, when_visible);
	viewports.viewport_set_update_mode(child, RS::VIEWPORT_UPDATE_WHEN_PARENT_VISIBLE);
	RID thin = add(1, 600);
	viewports.viewport_set_update_mode(thin, RS::VIEWPORT_UPDATE_ALWAYS);
	for (RID rid : made) {
		viewports.viewport_set_active(rid, true);
	}

	viewports.draw_viewports(true);
	EXPECT_NE(get(always)->chosen_pass, 0u);
	EXPECT_NE(get(once)->chosen_pass, 0u);
	EXPECT_EQ(get(once)->update_mode, RS::VIEWPORT_UPDATE_DISABLED);
	EXPECT_EQ(get(when_visible)->chosen_pass, 0u);
	EXPECT_EQ(get(child)->chosen_pass, 0u);
	EXPECT_EQ(get(thin)->chosen_pass, 0u);

	// The render target was sampled: the viewport and its child are due.
	world.textures.used[get(when_visible)->render_target.get_id()] = true;
	viewports.draw_viewports(true);
	EXPECT_EQ(get(when_visible)->chosen_pass, get(always)->chosen_pass);
	EXPECT_EQ(get(child)->chosen_pass, get(always)->chosen_pass);
	EXPECT_NE(get(once)->chosen_pass, get(always)->chosen_pass);
}

TEST_F(ViewportTest, WindowBlitsAreBatchedPerWindowInDrawOrder) {
	RID first = add(100, 50);
	RID second = add(30, 20);
	for (RID rid : { first, second }) {
		viewports.viewport_set_update_mode(rid, RS::VIEWPORT_UPDATE_ALWAYS);
		viewports.viewport_set_active(rid, true);
	}
	viewports.viewport_attach_to_screen(first, Rect2(10, 20, 100, 50), 0);
	viewports.viewport_attach_to_screen(second, Rect2(), 0);

	viewports.draw_viewports(false);
	EXPECT_TRUE(compositor.blits.empty());

	viewports.draw_viewports(true);
	ASSERT_EQ(compositor.blits.size(), 1u);
	ASSERT_EQ(compositor.blits[0].records.size(), 2u);
	EXPECT_EQ(compositor.blits[0].records[0].render_target, get(first)->render_target);
	EXPECT_EQ(compositor.blits[0].records[0].dst_rect, Rect2i(10, 20, 100, 50));
	// An empty rectangle blits at the origin with the viewport's own size.
	EXPECT_EQ(compositor.blits[0].records[1].dst_rect, Rect2i(0, 0, 30, 20));

	// The OpenGL back end presents each viewport at once.
	compositor.blits.clear();
	compositor.opengl = true;
	viewports.draw_viewports(false);
	EXPECT_EQ(compositor.blits.size(), 2u);
	EXPECT_EQ(compositor.gl_finishes, 2);
	EXPECT_EQ(viewports.viewport_find_from_screen_attachment(0), first);
}

TEST_F(ViewportTest, SettersCheckTheirInput) {
	RID rid = add(64, 32);
	ErrorCapture errors;
	viewports.viewport_set_size(rid, -1, 10);
	EXPECT_EQ(get(rid)->size, Vector2i(64, 32));
	viewports.viewport_set_scaling_3d_scale(rid, 5.0f);
	EXPECT_FLOAT_EQ(get(rid)->scaling_3d_scale, 2.0f);
	viewports.viewport_set_scaling_3d_scale(rid, 0.0f);
	EXPECT_FLOAT_EQ(get(rid)->scaling_3d_scale, 0.1f);
	EXPECT_EQ(viewports.viewport_get_render_info(rid, RS::ViewportRenderInfoType(3), RS::VIEWPORT_RENDER_INFO_OBJECTS_IN_FRAME), -1);
	EXPECT_EQ(viewports.viewport_get_render_info(rid, RS::VIEWPORT_RENDER_INFO_TYPE_VISIBLE, RS::ViewportRenderInfo(-1)), -1);
	const size_t reports = errors.count_reports();
	EXPECT_EQ(viewports.viewport_get_render_info(RID::from_uint64(12345), RS::VIEWPORT_RENDER_INFO_TYPE_VISIBLE, RS::VIEWPORT_RENDER_INFO_OBJECTS_IN_FRAME), 0);
	EXPECT_EQ(errors.count_reports(), reports);
	viewports.viewport_set_default_canvas_item_texture_filter(rid, RS::CANVAS_ITEM_TEXTURE_FILTER_DEFAULT);
	EXPECT_EQ(get(rid)->texture_filter, RS::CANVAS_ITEM_TEXTURE_FILTER_LINEAR);
	viewports.viewport_set_msaa_3d(RID::from_uint64(12345), RS::VIEWPORT_MSAA_2X);
	EXPECT_TRUE(errors.contains("Parameter \"viewport\" is null."));
}

TEST_F(ViewportTest, MotionVectorCountFollowsEachViewportsNeeds) {
	RID rid = add();
	viewports.viewport_set_scaling_3d_mode(rid, RS::VIEWPORT_SCALING_3D_MODE_FSR2);
	EXPECT_EQ(viewports.get_motion_vector_viewports(), 1);
	viewports.viewport_set_force_motion_vectors(rid, true);
	viewports.viewport_set_debug_draw(rid, RS::VIEWPORT_DEBUG_DRAW_MOTION_VECTORS);
	EXPECT_EQ(viewports.get_motion_vector_viewports(), 1);
	viewports.viewport_set_force_motion_vectors(rid, false);
	viewports.viewport_set_debug_draw(rid, RS::VIEWPORT_DEBUG_DRAW_DISABLED);
	viewports.viewport_set_scaling_3d_mode(rid, RS::VIEWPORT_SCALING_3D_MODE_BILINEAR);
	EXPECT_EQ(viewports.get_motion_vector_viewports(), 0);
	viewports.viewport_set_use_taa(rid, true);
	EXPECT_EQ(viewports.get_motion_vector_viewports(), 1);
	viewports.free(rid);
	made.clear();
	EXPECT_EQ(viewports.get_motion_vector_viewports(), 0);
	EXPECT_EQ(world.textures.live_targets, 0);
}

TEST_F(ViewportTest, EnvironmentInheritanceFollowsTheParentChain) {
	RID top = add();
	RID middle = add(64, 64, top);
	RID leaf = add(64, 64, middle);
	viewports.viewport_set_environment_mode(top, RS::VIEWPORT_ENVIRONMENT_DISABLED);
	EXPECT_TRUE(viewports.viewport_is_environment_disabled(get(leaf)));
	viewports.viewport_set_environment_mode(top, RS::VIEWPORT_ENVIRONMENT_INHERIT);
	EXPECT_FALSE(viewports.viewport_is_environment_disabled(get(leaf)));
}

// A drawn viewport with a camera and scenario renders its 3D scene through
// the scene culler, and its scenario's visible meshes reach the renderer.
TEST_F(ViewportTest, DrawingRendersTheAttachedCameraThroughTheSceneCuller) {
	RID scenario = scene.scenario_allocate();
	scene.scenario_initialize(scenario);
	RID camera = scene.camera_allocate();
	scene.camera_initialize(camera);
	scene.camera_set_transform(camera, Transform3D(Basis(), Vector3(0, 0, 10)));
	RID mesh = scene.instance_allocate();
	scene.instance_initialize(mesh);
	scene.instance_set_base(mesh, world.resources.add(RS::INSTANCE_MESH, AABB(Vector3(-1, -1, -1), Vector3(2, 2, 2))));
	scene.instance_set_scenario(mesh, scenario);
	RID behind = scene.instance_allocate();
	scene.instance_initialize(behind);
	scene.instance_set_base(behind, world.resources.add(RS::INSTANCE_MESH, AABB(Vector3(-1, -1, -1), Vector3(2, 2, 2))));
	scene.instance_set_scenario(behind, scenario);
	scene.instance_set_transform(behind, Transform3D(Basis(), Vector3(0, 0, 30)));
	scene.update();

	RID rid = add(320, 240);
	viewports.viewport_set_update_mode(rid, RS::VIEWPORT_UPDATE_ALWAYS);
	viewports.viewport_set_active(rid, true);
	viewports.viewport_attach_camera(rid, camera);
	viewports.viewport_set_scenario(rid, scenario);
	viewports.draw_viewports(true);
	ASSERT_EQ(renderer.render_calls, 1);
	ASSERT_EQ(renderer.last_geometry.size(), 1u);
	EXPECT_EQ(static_cast<scene_fakes::GeometryInstance *>(renderer.last_geometry[0])->transform.origin, Vector3());
	EXPECT_GE(world.textures.clears_done, 1);

	// Without 3D the scene is not rendered.
	viewports.viewport_set_disable_3d(rid, true);
	viewports.draw_viewports(true);
	EXPECT_EQ(renderer.render_calls, 1);

	viewports.free(rid);
	made.clear();
	scene.free(mesh);
	scene.free(behind);
	scene.free(camera);
	scene.free(scenario);
}

} // namespace
