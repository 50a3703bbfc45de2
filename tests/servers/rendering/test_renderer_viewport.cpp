#include "servers/rendering/renderer_viewport.h"

#include "servers/rendering/render_scene_buffers.h"
#include "servers/rendering/renderer_canvas_cull.h"
#include "servers/rendering/renderer_scene_cull.h"
#include "servers/rendering/renderer_scene_occlusion_cull.h"
#include "servers/rendering/storage/render_scene_buffers_configuration.h"
#include "tests/support/scene_render_fakes.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <string>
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

TEST_F(ViewportTest, OcclusionCullingWithoutACullerWarnsOnce) {
	RendererSceneOcclusionCull::reset_warning();
	RID a = add();
	RID b = add();
	ErrorCapture errors;
	viewports.viewport_set_use_occlusion_culling(a, true);
	viewports.viewport_set_use_occlusion_culling(b, true);
	viewports.viewport_set_use_occlusion_culling(a, false);
	EXPECT_EQ(errors.count_reports(), 1u);
	EXPECT_TRUE(errors.contains("Occlusion culling is disabled at build-time."));
	EXPECT_EQ(viewports.viewport_get_occluder_debug_texture(b), RID());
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
	// The camera is kept as the viewport's previous one, once per frame.
	EXPECT_EQ(get(rid)->previous_camera.main_transform.origin, Vector3(0, 0, 10));
	EXPECT_EQ(get(rid)->previous_camera_frame, compositor.frame);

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

// Logs each canvas drawn by the x offset of its transform, and each 3D render.
std::vector<std::string> draw_log;

class LoggingCanvasRender : public RendererCanvasRender {
public:
	RID request_polygon(const Vector<int> &, const Vector<Vector2> &, const Vector<Color> &, const Vector<Vector2> &, const Vector<int> &, const Vector<float> &, int) override { return RID(); }
	void free_polygon(RID) override {}
	void canvas_render_items(RID, Item *, const Color &, Light *, Light *, const Transform2D &p_transform, RenderingServer::CanvasItemTextureFilter, RenderingServer::CanvasItemTextureRepeat, bool, bool &, RenderStats *) override {
		draw_log.push_back("canvas " + std::to_string(int(p_transform.columns[2].x)));
	}
	RID light_create() override { return RID(); }
	void light_set_texture(RID, RID) override {}
	void light_set_use_shadow(RID, bool) override {}
	RID occluder_polygon_create() override { return RID(); }
	void occluder_polygon_set_shape(RID, const Vector<Vector2> &, bool) override {}
	void occluder_polygon_set_cull_mode(RID, RenderingServer::CanvasOccluderPolygonCullMode) override {}
	void set_shadow_texture_size(int) override {}
	void set_debug_redraw(bool, double, const Color &) override {}
	bool free(RID) override { return true; }
};

class LoggingSceneRender : public scene_fakes::SceneRender {
public:
	void render_scene(const Ref<RenderSceneBuffers> &, const ViewCamera *, const ViewCamera *, const PagedArray<RenderGeometryInstance *> &, const PagedArray<RID> &, const PagedArray<RID> &, const PagedArray<RID> &, const PagedArray<RID> &, const PagedArray<RID> &, const PagedArray<RID> &, RID p_environment, RID, RID, RID, RID, RID, RID, int, float, const ShadowPassRecord *, uint32_t, const GIRegionRecord *, uint32_t, const GILightUpdate *, SceneRenderInfo *) override {
		draw_log.push_back("3d");
		last_environment_seen = p_environment;
	}
	RID last_environment_seen;
};

// With a canvas background the 3D scene goes in after the last canvas at or
// below the environment's max layer, or first when every canvas is above it.
TEST(ViewportCanvasBackground, SceneIsDrawnBetweenCanvasesByLayer) {
	scene_fakes::World world;
	LoggingSceneRender renderer;
	scene_fakes::Compositor compositor;
	LoggingCanvasRender canvas_render;
	RendererCanvasCull canvases;
	RendererSceneCull scene;
	RendererViewport viewports;
	scene.attach_scene_renderer(&renderer);
	RSG::scene = &scene;
	RSG::rasterizer = &compositor;
	RSG::canvas = &canvases;

	RID scenario = scene.scenario_allocate();
	scene.scenario_initialize(scenario);
	RID env = scene.environment_allocate();
	scene.environment_initialize(env);
	scene.environment_set_background(env, RS::ENV_BG_CANVAS);
	scene.environment_set_canvas_max_layer(env, 0);
	scene.scenario_set_environment(scenario, env);
	RID camera = scene.camera_allocate();
	scene.camera_initialize(camera);

	RID viewport = viewports.viewport_allocate();
	viewports.viewport_initialize(viewport);
	viewports.viewport_set_size(viewport, 64, 64);
	viewports.viewport_set_update_mode(viewport, RS::VIEWPORT_UPDATE_ALWAYS);
	viewports.viewport_set_active(viewport, true);
	viewports.viewport_set_scenario(viewport, scenario);
	viewports.viewport_attach_camera(viewport, camera);

	struct Layered {
		RID canvas;
		RID item;
	};
	std::vector<Layered> made;
	auto attach = [&](int p_layer) {
		Layered layered;
		layered.canvas = canvases.canvas_allocate();
		canvases.canvas_initialize(layered.canvas);
		layered.item = canvases.canvas_item_allocate();
		canvases.canvas_item_initialize(layered.item);
		canvases.canvas_item_set_parent(layered.item, layered.canvas);
		canvases.canvas_item_add_rect(layered.item, Rect2(0, 0, 10, 10), Color(1, 1, 1, 1));
		viewports.viewport_attach_canvas(viewport, layered.canvas);
		viewports.viewport_set_canvas_transform(viewport, layered.canvas, Transform2D(0, Vector2(p_layer, 0)));
		viewports.viewport_set_canvas_stacking(viewport, layered.canvas, p_layer, 0);
		made.push_back(layered);
	};

	draw_log.clear();
	viewports.draw_viewports(true);
	EXPECT_EQ(draw_log, (std::vector<std::string>{ "3d" }));

	attach(1);
	attach(-1);
	draw_log.clear();
	viewports.draw_viewports(true);
	EXPECT_EQ(draw_log, (std::vector<std::string>{ "canvas -1", "canvas 1", "3d" }));

	viewports.viewport_set_canvas_stacking(viewport, made[1].canvas, 2, 0);
	draw_log.clear();
	viewports.draw_viewports(true);
	EXPECT_EQ(draw_log, (std::vector<std::string>{ "3d", "canvas 1", "canvas -1" }));

	// Without a camera the background slot draws the empty scene.
	viewports.viewport_attach_camera(viewport, RID());
	draw_log.clear();
	viewports.draw_viewports(true);
	EXPECT_EQ(draw_log, (std::vector<std::string>{ "3d", "canvas 1", "canvas -1" }));
	EXPECT_EQ(renderer.last_environment_seen, env);

	viewports.free(viewport);
	{
		ErrorCapture quiet;
		canvases.release_all_rids();
	}
	scene.free(camera);
	scene.free(env);
	scene.free(scenario);
	RSG::scene = nullptr;
	RSG::rasterizer = nullptr;
	RSG::canvas = nullptr;
}

// Render buffers that keep a copy of the last configuration they were given.
class RecordingBuffers : public RenderSceneBuffers {
public:
	int configured = 0;
	RID render_target;
	Vector2i internal_size;
	Vector2i target_size;
	int mode = -1;
	float bias = 0.0f;
	bool taa = false;
	RS::ViewportMSAA msaa = RS::VIEWPORT_MSAA_DISABLED;

	void configure(const RenderSceneBuffersConfiguration *p_config) override {
		configured++;
		render_target = p_config->get_render_target();
		internal_size = p_config->get_internal_size();
		target_size = p_config->get_target_size();
		mode = int(p_config->get_scaling_3d_mode());
		bias = p_config->get_texture_mipmap_bias();
		taa = p_config->get_use_taa();
		msaa = p_config->get_msaa_3d();
	}
};

class BufferConfigurationTest : public ViewportTest {
protected:
	RID rid;
	Ref<RecordingBuffers> buffers;

	void SetUp() override {
		ViewportTest::SetUp();
		RendererViewport::reset_configuration_warnings();
		rid = add(1920, 1080);
		buffers.instantiate();
		get(rid)->render_buffers = buffers;
	}
	void TearDown() override {
		RendererCompositor::gl_compatibility_mode = false;
		ViewportTest::TearDown();
	}
};

TEST_F(BufferConfigurationTest, BilinearScalesTheInternalSizeAndBias) {
	viewports.viewport_set_scaling_3d_scale(rid, 0.5f);
	EXPECT_EQ(buffers->internal_size, Vector2i(960, 540));
	EXPECT_EQ(buffers->target_size, Vector2i(1920, 1080));
	EXPECT_EQ(buffers->render_target, get(rid)->render_target);
	EXPECT_EQ(buffers->mode, int(RS::VIEWPORT_SCALING_3D_MODE_BILINEAR));
	EXPECT_FLOAT_EQ(buffers->bias, -1.0f);
	EXPECT_EQ(get(rid)->jitter_phases, 0u);
	viewports.viewport_set_use_taa(rid, true);
	EXPECT_EQ(get(rid)->jitter_phases, 16u);
	EXPECT_EQ(get(rid)->internal_size, Vector2i(960, 540));

	viewports.viewport_set_scaling_3d_scale(rid, 1.0f);
	EXPECT_EQ(buffers->mode, 255);
	EXPECT_EQ(buffers->internal_size, Vector2i(1920, 1080));
	EXPECT_FLOAT_EQ(buffers->bias, 0.0f);
}

TEST_F(BufferConfigurationTest, TemporalUpscalingTurnsTaaOffOnceWarned) {
	viewports.viewport_set_use_taa(rid, true);
	ErrorCapture errors;
	viewports.viewport_set_scaling_3d_mode(rid, RS::VIEWPORT_SCALING_3D_MODE_FSR2);
	EXPECT_EQ(buffers->mode, int(RS::VIEWPORT_SCALING_3D_MODE_FSR2));
	EXPECT_EQ(buffers->internal_size, Vector2i(1920, 1080));
	EXPECT_FALSE(buffers->taa);
	EXPECT_EQ(get(rid)->jitter_phases, 8u);
	EXPECT_TRUE(get(rid)->use_taa);
	viewports.viewport_set_scaling_3d_scale(rid, 0.5f);
	EXPECT_EQ(get(rid)->jitter_phases, 32u);
	EXPECT_EQ(errors.count_reports(), 1u);
	EXPECT_TRUE(errors.contains("FSR 2 or MetalFX Temporal is not compatible with TAA. Disabling TAA internally."));
}

TEST_F(BufferConfigurationTest, UnsupportedUpscalersFallBack) {
	// No MetalFX anywhere: temporal falls back to FSR 2 and keeps MSAA.
	viewports.viewport_set_msaa_3d(rid, RS::VIEWPORT_MSAA_4X);
	viewports.viewport_set_scaling_3d_scale(rid, 0.5f);
	viewports.viewport_set_scaling_3d_mode(rid, RS::VIEWPORT_SCALING_3D_MODE_METALFX_TEMPORAL);
	EXPECT_EQ(buffers->mode, int(RS::VIEWPORT_SCALING_3D_MODE_FSR2));
	EXPECT_EQ(buffers->msaa, RS::VIEWPORT_MSAA_4X);
	// Downsampling with an upscaler is bilinear.
	viewports.viewport_set_scaling_3d_mode(rid, RS::VIEWPORT_SCALING_3D_MODE_FSR);
	viewports.viewport_set_scaling_3d_scale(rid, 1.5f);
	EXPECT_EQ(buffers->mode, int(RS::VIEWPORT_SCALING_3D_MODE_BILINEAR));
	EXPECT_EQ(buffers->internal_size, Vector2i(2880, 1620));
	// An unknown mode renders at full size with the bias unchanged.
	viewports.viewport_set_scaling_3d_scale(rid, 0.5f);
	ErrorCapture errors;
	viewports.viewport_set_scaling_3d_mode(rid, RS::ViewportScaling3DMode(7));
	EXPECT_TRUE(errors.contains("Unknown scaling mode: 7. Disabling 3D resolution scaling."));
	EXPECT_EQ(buffers->mode, 255);
	EXPECT_EQ(buffers->internal_size, Vector2i(1920, 1080));
	EXPECT_FLOAT_EQ(buffers->bias, 0.0f);
	// The compatibility renderer has no upscalers at all.
	RendererCompositor::gl_compatibility_mode = true;
	viewports.viewport_set_scaling_3d_mode(rid, RS::VIEWPORT_SCALING_3D_MODE_FSR);
	EXPECT_EQ(buffers->mode, int(RS::VIEWPORT_SCALING_3D_MODE_BILINEAR));
	EXPECT_EQ(buffers->internal_size, Vector2i(960, 540));
}

TEST_F(BufferConfigurationTest, ZeroSizeReleasesTheBuffers) {
	viewports.viewport_set_size(rid, 0, 600);
	EXPECT_TRUE(get(rid)->render_buffers.is_null());
	EXPECT_EQ(buffers->get_reference_count(), 1);
}

} // namespace
