#include "servers/rendering/renderer_scene_cull.h"

#include "servers/rendering/renderer_scene_cull_light_culler.h"

#include "core/math/random_pcg.h"
#include "core/object/worker_thread_pool.h"
#include "tests/support/scene_render_fakes.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace {

using RS = RenderingServer;
using Cull = RendererSceneCull;

class SceneCullTest : public ::testing::Test {
protected:
	scene_fakes::World world;
	scene_fakes::SceneRender renderer;
	Cull cull;
	RID scenario;

	void SetUp() override {
		cull.attach_scene_renderer(&renderer);
		scenario = cull.scenario_allocate();
		cull.scenario_initialize(scenario);
	}
	void TearDown() override {
		for (RID rid : made) {
			cull.free(rid);
		}
		cull.free(scenario);
	}

	std::vector<RID> made;

	RID add_instance(RID p_base, const Transform3D &p_transform = Transform3D()) {
		RID instance = cull.instance_allocate();
		cull.instance_initialize(instance);
		cull.instance_set_base(instance, p_base);
		cull.instance_set_scenario(instance, scenario);
		cull.instance_set_transform(instance, p_transform);
		made.push_back(instance);
		return instance;
	}
	RID add_mesh(const AABB &p_box, const Transform3D &p_transform = Transform3D()) {
		return add_instance(world.resources.add(RS::INSTANCE_MESH, p_box), p_transform);
	}
	RID add_light(const AABB &p_box, const Transform3D &p_transform = Transform3D()) {
		return add_instance(world.resources.add(RS::INSTANCE_LIGHT, p_box), p_transform);
	}
	Cull::InstanceGeometryData *geom(RID p_instance) {
		return static_cast<Cull::InstanceGeometryData *>(cull.get_instance(p_instance)->base_record);
	}
	Cull::InstanceLightData *light(RID p_instance) {
		return static_cast<Cull::InstanceLightData *>(cull.get_instance(p_instance)->base_record);
	}
	uint32_t entry_flags(RID p_instance) {
		Cull::Instance *instance = cull.get_instance(p_instance);
		return cull.get_scenario(scenario)->cull_entries[instance->array_index].flags;
	}
};

const AABB UNIT_BOX(Vector3(-0.5f, -0.5f, -0.5f), Vector3(1, 1, 1));

TEST_F(SceneCullTest, NewCameraHasDefaultsAndOrthonormalTransform) {
	RID camera = cull.camera_allocate();
	cull.camera_initialize(camera);
	const Cull::Camera *record = cull.get_camera(camera);
	ASSERT_NE(record, nullptr);
	EXPECT_EQ(record->type, Cull::Camera::PROJECTION_PERSPECTIVE);
	EXPECT_FLOAT_EQ(record->fov, 75.0f);
	EXPECT_FLOAT_EQ(record->znear, 0.05f);
	EXPECT_FLOAT_EQ(record->zfar, 4000.0f);
	EXPECT_EQ(record->layer_filter, 0xFFFFFFFFu);

	Transform3D sheared(Basis(Vector3(2, 0, 0), Vector3(1, 3, 0), Vector3(0, 0, 0.5f)), Vector3(4, 5, 6));
	cull.camera_set_transform(camera, sheared);
	EXPECT_TRUE(record->transform.basis.is_orthonormal());
	EXPECT_EQ(record->transform.origin, Vector3(4, 5, 6));
	EXPECT_TRUE(cull.owns_camera(camera));
	cull.free(camera);
	EXPECT_FALSE(cull.owns_camera(camera));

	ErrorCapture errors;
	cull.camera_set_cull_mask(camera, 3);
	EXPECT_TRUE(errors.contains("Parameter \"camera\" is null."));
}

TEST_F(SceneCullTest, ViewportBitsAreHandedOutLowestFirstAndNeverShared) {
	std::vector<RID> viewports;
	for (int i = 0; i < 64; i++) {
		viewports.push_back(RID::from_uint64(100 + i));
		cull.scenario_add_viewport_visibility_mask(scenario, viewports.back());
		EXPECT_EQ(cull.scenario_get_viewport_visibility_bit(scenario, viewports.back()), uint64_t(1) << i);
	}
	{
		ErrorCapture errors;
		cull.scenario_add_viewport_visibility_mask(scenario, viewports[3]);
		EXPECT_EQ(errors.count_reports(), 1u);
	}
	{
		// The 65th viewport gets no bit instead of sharing bit 63; reported once.
		ErrorCapture errors;
		cull.scenario_add_viewport_visibility_mask(scenario, RID::from_uint64(500));
		cull.scenario_add_viewport_visibility_mask(scenario, RID::from_uint64(501));
		EXPECT_EQ(errors.count_reports(), 1u);
		EXPECT_TRUE(errors.contains("Only 64 viewports per scenario allowed when using visibility ranges."));
		EXPECT_EQ(cull.scenario_get_viewport_visibility_bit(scenario, RID::from_uint64(500)), 0u);
		EXPECT_EQ(cull.scenario_get_viewport_visibility_bit(scenario, viewports[63]), uint64_t(1) << 63);
	}
	cull.scenario_remove_viewport_visibility_mask(scenario, viewports[5]);
	cull.scenario_add_viewport_visibility_mask(scenario, RID::from_uint64(600));
	EXPECT_EQ(cull.scenario_get_viewport_visibility_bit(scenario, RID::from_uint64(600)), uint64_t(1) << 5);
}

TEST_F(SceneCullTest, UpdateIndexesVisibleInstancesWithMarginAndDropsHiddenOnes) {
	RID mesh = add_mesh(AABB(Vector3(), Vector3(1, 1, 1)));
	cull.instance_set_extra_visibility_margin(mesh, 0.5f);
	cull.update();
	Cull::Instance *instance = cull.get_instance(mesh);
	EXPECT_EQ(instance->aabb, AABB(Vector3(-0.5f, -0.5f, -0.5f), Vector3(2, 2, 2)));
	EXPECT_EQ(instance->array_index, 0);
	EXPECT_EQ(cull.get_scenario(scenario)->cull_entries.size(), 1u);
	EXPECT_EQ(entry_flags(mesh) & Cull::ENTRY_BASE_TYPE_BITS, uint32_t(RS::INSTANCE_MESH));
	EXPECT_GE(world.utilities.flushes, 1);

	cull.instance_set_visible(mesh, false);
	EXPECT_EQ(instance->array_index, -1);
	EXPECT_EQ(cull.get_scenario(scenario)->cull_entries.size(), 0u);

	// A zero-scaled basis is never indexed.
	cull.instance_set_visible(mesh, true);
	cull.instance_set_transform(mesh, Transform3D(Basis().scaled(Vector3(1, 0, 1)), Vector3()));
	cull.update();
	EXPECT_EQ(instance->array_index, -1);
}

TEST_F(SceneCullTest, RemovingAnInstanceMovesTheLastSlotIntoItsPlace) {
	RID a = add_mesh(UNIT_BOX, Transform3D(Basis(), Vector3(0, 0, 0)));
	RID b = add_mesh(UNIT_BOX, Transform3D(Basis(), Vector3(10, 0, 0)));
	RID c = add_mesh(UNIT_BOX, Transform3D(Basis(), Vector3(20, 0, 0)));
	cull.update();
	Cull::Scenario *s = cull.get_scenario(scenario);
	cull.instance_set_visible(a, false);
	ASSERT_EQ(s->cull_entries.size(), 2u);
	for (RID rid : { b, c }) {
		Cull::Instance *instance = cull.get_instance(rid);
		ASSERT_NE(instance->array_index, -1);
		EXPECT_EQ(s->cull_entries[instance->array_index].instance, instance);
		EXPECT_FLOAT_EQ(s->world_boxes[instance->array_index].bounds[0], instance->world_aabb.position.x);
	}
}

TEST_F(SceneCullTest, MeshesPairWithTheLightsTheyTouch) {
	RID lamp = add_light(AABB(Vector3(-2, -2, -2), Vector3(4, 4, 4)));
	RID near = add_mesh(UNIT_BOX, Transform3D(Basis(), Vector3(1, 0, 0)));
	RID far = add_mesh(UNIT_BOX, Transform3D(Basis(), Vector3(10, 0, 0)));
	cull.update();
	EXPECT_TRUE(geom(near)->lights.has(cull.get_instance(lamp)));
	EXPECT_TRUE(geom(far)->lights.is_empty());
	EXPECT_EQ(light(lamp)->geometries.size(), 1u);
	EXPECT_TRUE(entry_flags(near) & Cull::ENTRY_LIGHT_LIST_STALE);

	// Moving away unpairs, moving back pairs again.
	cull.instance_set_transform(near, Transform3D(Basis(), Vector3(30, 0, 0)));
	cull.update();
	EXPECT_TRUE(geom(near)->lights.is_empty());
	EXPECT_TRUE(light(lamp)->geometries.is_empty());
	cull.instance_set_transform(near, Transform3D(Basis(), Vector3(0, 1, 0)));
	cull.update();
	EXPECT_TRUE(geom(near)->lights.has(cull.get_instance(lamp)));
}

TEST_F(SceneCullTest, MaskChangeUnpairsSoAFreedLightLeavesNoTrace) {
	// A light whose cull mask rejects the mesh's new mask: unpairing after the
	// change would skip it; the change must drop the pair first.
	RID lamp_base = world.resources.add(RS::INSTANCE_LIGHT, AABB(Vector3(-2, -2, -2), Vector3(4, 4, 4)));
	world.resources.get(lamp_base)->cull_mask = 1;
	renderer.pair_mask = 0;
	Cull local;
	local.attach_scene_renderer(&renderer);
	RID s = local.scenario_allocate();
	local.scenario_initialize(s);
	RID lamp = local.instance_allocate();
	local.instance_initialize(lamp);
	local.instance_set_base(lamp, lamp_base);
	local.instance_set_scenario(lamp, s);
	RID mesh = local.instance_allocate();
	local.instance_initialize(mesh);
	local.instance_set_base(mesh, world.resources.add(RS::INSTANCE_MESH, UNIT_BOX));
	local.instance_set_scenario(mesh, s);
	local.update();
	Cull::Instance *mesh_record = local.get_instance(mesh);
	auto *mesh_geom = static_cast<Cull::InstanceGeometryData *>(mesh_record->base_record);
	ASSERT_EQ(mesh_geom->lights.size(), 1u);

	local.instance_set_layer_mask(mesh, 2);
	EXPECT_TRUE(mesh_geom->lights.is_empty());
	local.update();
	EXPECT_TRUE(mesh_geom->lights.is_empty());
	local.free(lamp);
	EXPECT_TRUE(mesh_geom->lights.is_empty());
	local.free(mesh);
	local.free(s);
}

TEST_F(SceneCullTest, FreedBaseResourceIsDroppedThroughItsDependency) {
	RID base = world.resources.add(RS::INSTANCE_MESH, UNIT_BOX);
	RID mesh = add_instance(base);
	cull.update();
	ASSERT_EQ(renderer.live_instances, 1);
	world.resources.free(base);
	Cull::Instance *instance = cull.get_instance(mesh);
	EXPECT_EQ(instance->base_type, RS::INSTANCE_NONE);
	EXPECT_EQ(renderer.live_instances, 0);
	cull.update();
	EXPECT_EQ(instance->array_index, -1);
}

TEST_F(SceneCullTest, ScriptInputIsCheckedBeforeItCanHurt) {
	RID mesh = add_mesh(UNIT_BOX);
	{
		ErrorCapture errors;
		cull.instance_set_surface_override_material(mesh, 1 << 30, RID());
		EXPECT_EQ(errors.count_reports(), 1u);
		EXPECT_EQ(cull.get_instance(mesh)->materials.size(), 0);
	}
	{
		// A mesh instance is no lightmap: refused, nothing read from it.
		RID other = add_mesh(UNIT_BOX);
		ErrorCapture errors;
		cull.instance_geometry_set_lightmap(mesh, other, Rect2(0, 0, 1, 1), 2);
		EXPECT_EQ(errors.count_reports(), 1u);
		EXPECT_EQ(cull.get_instance(mesh)->lightmap, nullptr);
		EXPECT_EQ(cull.get_instance(mesh)->lightmap_layer, 0);
	}
	cull.update();
	EXPECT_TRUE(cull.instances_cull_convex(Vector<Plane>(), scenario).is_empty());
}

TEST_F(SceneCullTest, QueriesFindAttachedObjects) {
	RID mesh = add_mesh(UNIT_BOX, Transform3D(Basis(), Vector3(5, 0, 0)));
	cull.instance_attach_object_instance_id(mesh, 77);
	add_mesh(UNIT_BOX, Transform3D(Basis(), Vector3(-5, 0, 0)));
	Vector<ObjectID> hits = cull.instances_cull_aabb(AABB(Vector3(4, -1, -1), Vector3(2, 2, 2)), scenario);
	ASSERT_EQ(hits.size(), 1);
	EXPECT_EQ(uint64_t(hits[0]), 77u);
	EXPECT_EQ(cull.instances_cull_ray(Vector3(0, 0, 0), Vector3(10, 0, 0), scenario).size(), 1);
	EXPECT_EQ(cull.instances_cull_ray(Vector3(0, 5, 0), Vector3(10, 5, 0), scenario).size(), 0);
	Vector<Plane> half_space;
	half_space.push_back(Plane(Vector3(-1, 0, 0), 0)); // Keeps x >= 0.
	EXPECT_EQ(cull.instances_cull_convex(half_space, scenario).size(), 1);
}

// The camera's list must equal a brute-force frustum and layer test over the
// same boxes, and each listed mesh must carry the lights that touch it.
TEST_F(SceneCullTest, RenderCameraListsExactlyWhatBruteForceSelects) {
	RandomPCG rng(12345);
	struct Made {
		RID instance;
		AABB box;
		uint32_t layers;
	};
	std::vector<Made> meshes;
	for (int i = 0; i < 400; i++) {
		const Vector3 at(rng.random(-60.0f, 60.0f), rng.random(-60.0f, 60.0f), rng.random(-60.0f, 60.0f));
		const Vector3 size(rng.random(0.2f, 4.0f), rng.random(0.2f, 4.0f), rng.random(0.2f, 4.0f));
		const AABB box(at, size);
		RID instance = add_mesh(box);
		const uint32_t layers = 1u << (i % 3);
		cull.instance_set_layer_mask(instance, layers);
		meshes.push_back({ instance, box, layers });
	}
	std::vector<RID> lamps;
	for (int i = 0; i < 12; i++) {
		const Vector3 at(rng.random(-50.0f, 50.0f), rng.random(-50.0f, 50.0f), rng.random(-50.0f, 50.0f));
		lamps.push_back(add_light(AABB(at, Vector3(15, 15, 15))));
	}
	RID camera = cull.camera_allocate();
	cull.camera_initialize(camera);
	cull.camera_set_perspective(camera, 70, 0.1f, 80);
	const Transform3D eye = Transform3D(Basis(), Vector3(3, 2, 40)).looking_at(Vector3(0, 0, 0), Vector3(0, 1, 0));
	cull.camera_set_transform(camera, eye);
	cull.camera_set_cull_mask(camera, 1 | 4);
	cull.update();

	cull.render_camera(Ref<RenderSceneBuffers>(), camera, scenario, RID(), Vector2(640, 480), 0, 1.0f, RID(), nullptr);
	ASSERT_EQ(renderer.render_calls, 1);

	Projection projection;
	projection.set_perspective(70, 640.0f / 480.0f, 0.1f, 80, false);
	const Vector<Plane> planes = projection.get_projection_planes(cull.get_camera(camera)->transform);
	std::set<RenderGeometryInstance *> expected;
	for (const Made &made : meshes) {
		if (!(made.layers & (1 | 4))) {
			continue;
		}
		bool outside = false;
		for (int p = 0; p < planes.size() && !outside; p++) {
			const Plane &plane = planes[p];
			const Vector3 corner(plane.normal.x > 0 ? made.box.position.x : made.box.position.x + made.box.size.x,
					plane.normal.y > 0 ? made.box.position.y : made.box.position.y + made.box.size.y,
					plane.normal.z > 0 ? made.box.position.z : made.box.position.z + made.box.size.z);
			outside = plane.distance_to(corner) >= 0;
		}
		if (!outside) {
			expected.insert(geom(made.instance)->geometry_instance);
		}
	}
	std::set<RenderGeometryInstance *> got(renderer.last_geometry.begin(), renderer.last_geometry.end());
	EXPECT_EQ(got.size(), renderer.last_geometry.size());
	EXPECT_EQ(got, expected);
	EXPECT_GT(expected.size(), 10u);

	// The lights handed over are exactly those whose box meets the frustum.
	std::set<uint64_t> expected_lights;
	for (RID lamp : lamps) {
		const AABB box = cull.get_instance(lamp)->world_aabb;
		bool outside = false;
		for (int p = 0; p < planes.size() && !outside; p++) {
			const Plane &plane = planes[p];
			const Vector3 corner(plane.normal.x > 0 ? box.position.x : box.position.x + box.size.x,
					plane.normal.y > 0 ? box.position.y : box.position.y + box.size.y,
					plane.normal.z > 0 ? box.position.z : box.position.z + box.size.z);
			outside = plane.distance_to(corner) >= 0;
		}
		if (!outside) {
			expected_lights.insert(light(lamp)->instance.get_id());
		}
	}
	std::set<uint64_t> got_lights;
	for (RID rid : renderer.last_lights) {
		got_lights.insert(rid.get_id());
	}
	EXPECT_EQ(got_lights.size(), renderer.last_lights.size());
	EXPECT_EQ(got_lights, expected_lights);
	EXPECT_GT(expected_lights.size(), 0u);
	EXPECT_LT(expected_lights.size(), lamps.size());

	for (const Made &made : meshes) {
		auto *gi = static_cast<scene_fakes::GeometryInstance *>(geom(made.instance)->geometry_instance);
		if (!got.count(gi)) {
			continue;
		}
		std::set<uint64_t> touching;
		for (RID lamp : lamps) {
			if (cull.get_instance(lamp)->world_aabb.intersects(made.box)) {
				touching.insert(light(lamp)->instance.get_id());
			}
		}
		std::set<uint64_t> paired;
		for (RID rid : gi->paired_lights) {
			paired.insert(rid.get_id());
		}
		EXPECT_EQ(paired, touching);
	}
	cull.free(camera);
}

TEST_F(SceneCullTest, RendererSettingsPassThroughTheInterface) {
	RenderingMethod *method = &cull;
	method->set_debug_view(RS::VIEWPORT_DEBUG_DRAW_OCCLUDERS);
	EXPECT_EQ(renderer.debug_view, int32_t(RS::VIEWPORT_DEBUG_DRAW_OCCLUDERS));
}

TEST_F(SceneCullTest, MaterialsDecideTheInstanceUniforms) {
	const RID material = RID::from_uint64(900);
	RendererMaterialStorage::InstanceShaderParam tint;
	tint.info = PropertyInfo(Variant::COLOR, "tint");
	tint.index = 3;
	world.materials.exported[material.get_id()] = { tint };
	RID mesh = add_mesh(UNIT_BOX);
	cull.instance_geometry_set_material_override(mesh, material);
	cull.instance_geometry_set_shader_parameter(mesh, "tint", Color(0, 1, 0, 1));
	List<PropertyInfo> listed;
	cull.instance_geometry_get_shader_parameter_list(mesh, &listed);
	ASSERT_EQ(listed.size(), 1);
	EXPECT_EQ(String(listed.front()->get().name), "tint");
	EXPECT_EQ(cull.instance_geometry_get_shader_parameter(mesh, "tint"), Variant(Color(0, 1, 0, 1)));
	ASSERT_FALSE(world.materials.uploads.empty());
	EXPECT_EQ(world.materials.uploads.back().index, 3);
	cull.free(mesh);
	made.clear();
	EXPECT_EQ(world.materials.freed.size(), 1u);
}

TEST_F(SceneCullTest, SkinnedMeshesGetADeformInstanceThatUpdatesWhenSeen) {
	RID mesh = add_mesh(UNIT_BOX);
	cull.update();
	EXPECT_FALSE(cull.get_instance(mesh)->deform_mesh_instance.is_valid());
	cull.instance_attach_skeleton(mesh, RID::from_uint64(4444));
	cull.update();
	EXPECT_EQ(world.meshes.live_mesh_instances, 1);
	EXPECT_TRUE(entry_flags(mesh) & Cull::ENTRY_HAS_MESH_INSTANCE);
	cull.instance_set_blend_shape_weight(mesh, 2, 0.5f);
	EXPECT_EQ(world.meshes.weights, (std::vector<std::pair<int, float>>{ { 2, 0.5f } }));

	Cull::CullResultLists lists;
	cull.bind_result_lists(lists);
	Projection projection;
	projection.set_perspective(60, 1.0f, 0.1f, 100, false);
	cull.cull_view(scenario, Transform3D(Basis(), Vector3(0, 0, 5)), projection, 0xFFFFFFFF, 0, lists);
	ASSERT_EQ(lists.mesh_updates.size(), 1u);
	EXPECT_EQ(lists.mesh_updates[0], cull.get_instance(mesh)->deform_mesh_instance);
	lists.reset();

	cull.instance_attach_skeleton(mesh, RID());
	cull.update();
	EXPECT_EQ(world.meshes.live_mesh_instances, 0);
	EXPECT_FALSE(entry_flags(mesh) & Cull::ENTRY_HAS_MESH_INSTANCE);
}

TEST_F(SceneCullTest, InterpolationHooksRunOnlyWhileEnabled) {
	cull.tick();
	cull.before_draw(true);
	cull.interpolation_tick(true);
	EXPECT_EQ(world.meshes.ticks, 1);
	EXPECT_EQ(world.meshes.frames, 0);
	cull.set_physics_interpolation_enabled(true);
	cull.tick();
	cull.before_draw(true);
	EXPECT_EQ(world.meshes.ticks, 2);
	EXPECT_EQ(world.meshes.frames, 1);
}

TEST_F(SceneCullTest, CameraEnvironmentFallsBackThroughTheScenario) {
	RID camera = cull.camera_allocate();
	cull.camera_initialize(camera);
	RID envs[3];
	for (RID &env : envs) {
		env = cull.environment_allocate();
		cull.environment_initialize(env);
	}
	cull.camera_set_environment(camera, envs[0]);
	cull.scenario_set_environment(scenario, envs[1]);
	cull.scenario_set_fallback_environment(scenario, envs[2]);
	for (int i = 0; i < 3; i++) {
		EXPECT_EQ(cull.resolve_camera_environment(camera, scenario), envs[i]);
		EXPECT_TRUE(cull.free(envs[i]));
	}
	EXPECT_EQ(cull.resolve_camera_environment(camera, scenario), RID());
	cull.free(camera);
}

TEST_F(SceneCullTest, CameraCompositorWinsOverTheScenarioOnlyWhileItExists) {
	RID camera = cull.camera_allocate();
	cull.camera_initialize(camera);
	RID own = cull.compositor_allocate();
	cull.compositor_initialize(own);
	RID shared = cull.compositor_allocate();
	cull.compositor_initialize(shared);
	cull.camera_set_compositor(camera, own);
	cull.scenario_set_compositor(scenario, shared);
	EXPECT_EQ(cull.resolve_camera_compositor(camera, scenario), own);
	EXPECT_TRUE(cull.free(own));
	EXPECT_EQ(cull.resolve_camera_compositor(camera, scenario), shared);
	EXPECT_TRUE(cull.free(shared));
	EXPECT_EQ(cull.resolve_camera_compositor(camera, scenario), RID());
	EXPECT_EQ(cull.resolve_camera_environment(camera, RID::from_uint64(4242)), RID());
	cull.free(camera);
}

// A camera on the z axis looking down -z at meshes on the axis: what it lists
// at each distance shows the range limits and their hysteresis.
class VisibilityRangeTest : public SceneCullTest {
protected:
	Projection projection;
	Cull::CullResultLists lists;

	void SetUp() override {
		SceneCullTest::SetUp();
		projection.set_perspective(60, 1.0f, 0.1f, 1000, false);
		cull.bind_result_lists(lists);
	}
	void TearDown() override {
		lists.reset();
		SceneCullTest::TearDown();
	}
	std::set<RenderGeometryInstance *> seen_from(float p_distance, uint64_t p_viewport_bit = 1) {
		lists.clear();
		cull.cull_view(scenario, Transform3D(Basis(), Vector3(0, 0, p_distance)), projection, 0xFFFFFFFF, p_viewport_bit, lists);
		std::set<RenderGeometryInstance *> seen;
		for (uint64_t i = 0; i < lists.visible_geometry.size(); i++) {
			seen.insert(lists.visible_geometry[i]);
		}
		return seen;
	}
};

TEST_F(VisibilityRangeTest, RangeLimitsKeepHysteresisPerViewport) {
	RID mesh = add_mesh(UNIT_BOX);
	cull.instance_geometry_set_visibility_range(mesh, 10, 20, 1, 1, RS::VISIBILITY_RANGE_FADE_DISABLED);
	cull.update();
	RenderGeometryInstance *gi = geom(mesh)->geometry_instance;
	ASSERT_NE(cull.get_instance(mesh)->visibility_slot, -1);
	// Out of range last time: visible only between 11 and 19.
	EXPECT_EQ(seen_from(10.5f).count(gi), 0u);
	EXPECT_EQ(seen_from(19.5f).count(gi), 0u);
	EXPECT_EQ(seen_from(15).count(gi), 1u);
	// Once visible it stays so between 9 and 21.
	EXPECT_EQ(seen_from(20.5f).count(gi), 1u);
	EXPECT_EQ(seen_from(9.5f).count(gi), 1u);
	EXPECT_EQ(seen_from(8.5f).count(gi), 0u);
	// Another viewport keeps its own state.
	EXPECT_EQ(seen_from(9.5f, 2).count(gi), 0u);

	cull.instance_geometry_set_visibility_range(mesh, 0, 0, 0, 0, RS::VISIBILITY_RANGE_FADE_DISABLED);
	EXPECT_EQ(cull.get_instance(mesh)->visibility_slot, -1);
	EXPECT_EQ(seen_from(500).count(gi), 1u);
}

TEST_F(VisibilityRangeTest, DependencyFadeRisesAcrossTheEndMargin) {
	RID mesh = add_mesh(UNIT_BOX);
	cull.instance_geometry_set_visibility_range(mesh, 0, 20, 0, 2, RS::VISIBILITY_RANGE_FADE_DEPENDENCIES);
	cull.update();
	struct Case {
		float distance;
		float fade;
		bool fading;
		bool hidden;
	};
	const Case cases[] = {
		{ 17.0f, 1.0f, false, false },
		{ 20.0f, 0.5f, true, false },
		{ 21.0f, 0.75f, true, false },
		{ 23.0f, 0.75f, false, true },
	};
	Cull::Scenario *s = cull.get_scenario(scenario);
	for (const Case &c : cases) {
		seen_from(c.distance);
		const Cull::Instance *instance = cull.get_instance(mesh);
		const uint32_t flags = s->cull_entries[instance->array_index].flags;
		EXPECT_NEAR(s->visibility_records[instance->visibility_slot].dependents_fade, c.fade, 1e-4) << c.distance;
		EXPECT_EQ(bool(flags & Cull::ENTRY_RANGE_FADING_CHILDREN), c.fading) << c.distance;
		EXPECT_EQ(bool(flags & Cull::ENTRY_RANGE_HIDDEN), c.hidden) << c.distance;
	}
}

TEST_F(VisibilityRangeTest, DetailShowsOnlyWhileItsParentIsTooClose) {
	RID proxy = add_mesh(UNIT_BOX);
	RID detail = add_mesh(UNIT_BOX);
	cull.instance_geometry_set_visibility_range(proxy, 30, 0, 0, 0, RS::VISIBILITY_RANGE_FADE_DISABLED);
	cull.instance_set_visibility_parent(detail, proxy);
	cull.update();
	EXPECT_EQ(cull.get_instance(proxy)->visibility_depth, 1u);
	RenderGeometryInstance *proxy_gi = geom(proxy)->geometry_instance;
	RenderGeometryInstance *detail_gi = geom(detail)->geometry_instance;
	std::set<RenderGeometryInstance *> near = seen_from(10);
	EXPECT_EQ(near.count(proxy_gi), 0u);
	EXPECT_EQ(near.count(detail_gi), 1u);
	std::set<RenderGeometryInstance *> far = seen_from(50);
	EXPECT_EQ(far.count(proxy_gi), 1u);
	EXPECT_EQ(far.count(detail_gi), 0u);

	// A cycle is refused and leaves no link.
	ErrorCapture errors;
	cull.instance_set_visibility_parent(proxy, detail);
	EXPECT_TRUE(errors.contains("Cycle detected in the visibility dependencies tree."));
	EXPECT_EQ(cull.get_instance(proxy)->visibility_parent, nullptr);

	// Freeing the parent releases the child.
	cull.free(proxy);
	made.erase(std::find(made.begin(), made.end(), proxy));
	EXPECT_EQ(cull.get_instance(detail)->visibility_parent, nullptr);
	EXPECT_EQ(seen_from(50).count(detail_gi), 1u);
}

TEST_F(VisibilityRangeTest, OccludedGeometryIsLeftOutUnlessItSkipsTheTest) {
	add_mesh(UNIT_BOX); // Behind the wall.
	RID exempt = add_mesh(UNIT_BOX, Transform3D(Basis(), Vector3(0.5f, 0, 0)));
	cull.instance_geometry_set_flag(exempt, RS::INSTANCE_FLAG_IGNORE_OCCLUSION_CULLING, true);
	cull.update();
	RendererSceneOcclusionCull::HZBuffer wall;
	wall.resize(Vector2i(32, 32));
	for (int i = 0; i < 32 * 32; i++) {
		wall.get_level(0)[i] = 5.0f;
	}
	wall.rebuild_levels();
	lists.clear();
	cull.cull_view(scenario, Transform3D(Basis(), Vector3(0, 0, 20)), projection, 0xFFFFFFFF, 1, lists, &wall);
	ASSERT_EQ(lists.visible_geometry.size(), 1u);
	EXPECT_EQ(lists.visible_geometry[0], geom(exempt)->geometry_instance);
	lists.clear();
	cull.cull_view(scenario, Transform3D(Basis(), Vector3(0, 0, 4)), projection, 0xFFFFFFFF, 1, lists, &wall);
	EXPECT_EQ(lists.visible_geometry.size(), 2u);
}

TEST_F(SceneCullTest, NotifiersHearWhenTheyEnterAndLeaveTheView) {
	scene_fakes::Compositor compositor;
	RSG::rasterizer = &compositor;
	RID base = world.resources.add(RS::INSTANCE_VISIBLITY_NOTIFIER, UNIT_BOX);
	RID notifier = add_instance(base);
	cull.update();
	Projection projection;
	projection.set_perspective(60, 1.0f, 0.1f, 100, false);
	const Transform3D looking(Basis(), Vector3(0, 0, 10));
	const Transform3D away = looking.looking_at(Vector3(0, 0, 20), Vector3(0, 1, 0));
	Cull::CullResultLists lists;
	cull.bind_result_lists(lists);
	auto frame = [&](const Transform3D &p_eye) {
		compositor.frame++;
		lists.clear();
		cull.cull_view(scenario, p_eye, projection, 0xFFFFFFFF, 0, lists);
		cull.flush_visibility_notifiers();
	};
	frame(looking);
	frame(looking);
	frame(away);
	frame(away);
	frame(looking);
	using Call = std::pair<uint64_t, bool>;
	EXPECT_EQ(world.utilities.notifier_calls, (std::vector<Call>{ { base.get_id(), true }, { base.get_id(), false }, { base.get_id(), true } }));
	lists.reset();
	cull.free(notifier);
	made.clear();
	RSG::rasterizer = nullptr;
}

// Above the threshold the cull runs in slices on the worker pool; the merged
// result must be the same set a single pass finds.
TEST_F(SceneCullTest, ThreadedCullFindsTheSameSetAsOnePass) {
	WorkerThreadPool *pool = memnew(WorkerThreadPool(true));
	pool->init(4);
	RandomPCG rng(99);
	for (int i = 0; i < 3000; i++) {
		const Vector3 at(rng.random(-100.0f, 100.0f), rng.random(-100.0f, 100.0f), rng.random(-100.0f, 100.0f));
		add_mesh(AABB(at, Vector3(1, 1, 1)));
	}
	cull.update();
	Projection projection;
	projection.set_perspective(60, 1.0f, 0.1f, 150, false);
	const Transform3D eye(Basis(), Vector3(0, 0, 80));

	Cull::Scenario *s = cull.get_scenario(scenario);
	const Vector<Plane> planes = projection.get_projection_planes(eye);
	std::multiset<RenderGeometryInstance *> expected;
	for (uint64_t i = 0; i < s->cull_entries.size(); i++) {
		const Cull::InstanceWorldBox &box = s->world_boxes[i];
		bool outside = false;
		for (int p = 0; p < planes.size() && !outside; p++) {
			const Plane &plane = planes[p];
			const Vector3 corner(box.bounds[plane.normal.x > 0 ? 0 : 3], box.bounds[plane.normal.y > 0 ? 1 : 4], box.bounds[plane.normal.z > 0 ? 2 : 5]);
			outside = plane.distance_to(corner) >= 0;
		}
		if (!outside) {
			expected.insert(s->cull_entries[i].geometry_object);
		}
	}
	Cull::CullResultLists lists;
	cull.bind_result_lists(lists);
	cull.cull_view(scenario, eye, projection, 0xFFFFFFFF, 0, lists);
	std::multiset<RenderGeometryInstance *> got;
	for (uint64_t i = 0; i < lists.visible_geometry.size(); i++) {
		got.insert(lists.visible_geometry[i]);
	}
	lists.reset();
	EXPECT_GT(expected.size(), 100u);
	EXPECT_EQ(got, expected);
	memdelete(pool);
}

} // namespace

namespace {

// ---------------------------------------------------------------------------
// Caster culling against the camera frustum
// ---------------------------------------------------------------------------

class LightCullerTest : public ::testing::Test {
protected:
	scene_fakes::World world;
	RenderingLightCuller culler;
	Projection projection;
	// Looks down -z from the origin.
	Transform3D eye;
	Cull::Instance light;

	void SetUp() override {
		projection.set_perspective(60, 1, 0.5f, 50);
	}
	void make_light(RS::LightType p_type, const Transform3D &p_transform, float p_range = 0, float p_angle = 0) {
		light.base = world.resources.add(RS::INSTANCE_LIGHT, AABB());
		scene_fakes::Resources::Base *base = world.resources.get(light.base);
		base->light_type = p_type;
		base->light_params[RS::LIGHT_PARAM_RANGE] = p_range;
		base->light_params[RS::LIGHT_PARAM_SPOT_ANGLE] = p_angle;
		light.transform = p_transform;
	}
	// True when a point lies inside every frustum plane.
	bool in_view(const Vector3 &p_point) const {
		for (int i = 0; i < culler.data.frustum_planes.size(); i++) {
			if (culler.data.frustum_planes[i].distance_to(p_point) > 0) {
				return false;
			}
		}
		return true;
	}
	static std::vector<Vector3> box_points(const AABB &p_box) {
		std::vector<Vector3> points;
		for (int i = 0; i < 8; i++) {
			points.push_back(p_box.get_endpoint(i));
		}
		points.push_back(p_box.get_center());
		return points;
	}
};

TEST_F(LightCullerTest, SwitchedOffItKeepsEveryCaster) {
	make_light(RS::LIGHT_OMNI, Transform3D(Basis(), Vector3(0, 0, 100)), 1);
	culler.set_active(false);
	EXPECT_FALSE(culler.prepare_camera(eye, projection));
	EXPECT_TRUE(culler.prepare_local_light(&light));
	const float bounds[6] = { 1000, 1000, 1000, 1001, 1001, 1001 };
	EXPECT_TRUE(culler.cull_directional_light(bounds, 0));
}

TEST_F(LightCullerTest, LightInsideTheViewUsesExactlyTheFrustumPlanes) {
	ASSERT_TRUE(culler.prepare_camera(eye, projection));
	make_light(RS::LIGHT_OMNI, Transform3D(Basis(), Vector3(0, 0, -10)), 5);
	EXPECT_TRUE(culler.prepare_local_light(&light));
	ASSERT_EQ(culler.data.local_light_planes.num_cull_planes, 6);
	for (int i = 0; i < 6; i++) {
		EXPECT_EQ(culler.data.local_light_planes.planes[i], culler.data.frustum_planes[i]);
	}
}

TEST_F(LightCullerTest, LightsOutOfReachOfTheViewAreReportedAndPruneNothing) {
	struct Case {
		const char *name;
		RS::LightType type;
		Transform3D transform;
		float range;
		float angle;
	};
	const Case cases[] = {
		{ "omni behind the camera", RS::LIGHT_OMNI, Transform3D(Basis(), Vector3(0, 0, 20)), 5, 0 },
		// In front of the near plane only by its range, but shining away.
		{ "spot shining away", RS::LIGHT_SPOT, Transform3D(Basis(), Vector3(0, 0, 3)).looking_at(Vector3(0, 0, 10), Vector3(0, 1, 0)), 5, 20 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		ASSERT_TRUE(culler.prepare_camera(eye, projection));
		make_light(c.type, c.transform, c.range, c.angle);
		EXPECT_FALSE(culler.prepare_local_light(&light));
		EXPECT_TRUE(culler.data.light_outside_view);
	}
	PagedArrayPool<Cull::Instance *> pool;
	PagedArray<Cull::Instance *> casters;
	casters.set_page_pool(&pool);
	Cull::Instance far_away;
	far_away.world_aabb = AABB(Vector3(500, 500, 500), Vector3(1, 1, 1));
	casters.push_back(&far_away);
	culler.cull_local_light_casters(casters);
	EXPECT_EQ(casters.size(), 1u);
	casters.reset();
}

TEST_F(LightCullerTest, DirectionalIndexPastTheTableIsRefused) {
	ASSERT_TRUE(culler.prepare_camera(eye, projection));
	make_light(RS::LIGHT_DIRECTIONAL, Transform3D());
	const float bounds[6] = { 0, 0, -5, 1, 1, -4 };
	{
		ErrorCapture errors;
		culler.prepare_directional_light(&light, 512);
		EXPECT_EQ(errors.count_reports(), 1u);
		EXPECT_EQ(culler.data.directional_cull_planes.size(), 0u);
	}
	ErrorCapture errors;
	EXPECT_TRUE(culler.cull_directional_light(bounds, 512));
	EXPECT_TRUE(errors.contains("p_directional_light_id"));
}

TEST_F(LightCullerTest, CulledCastersNeverShadowTheView) {
	RandomPCG rng(99);
	struct Case {
		const char *name;
		RS::LightType type;
		Vector3 at;
		Vector3 shine;
	};
	const Case cases[] = {
		{ "directional from above", RS::LIGHT_DIRECTIONAL, Vector3(), Vector3(0.3f, -1, 0.2f) },
		{ "directional from behind", RS::LIGHT_DIRECTIONAL, Vector3(), Vector3(0, -0.2f, -1) },
		{ "omni above the view", RS::LIGHT_OMNI, Vector3(0, 40, -20), Vector3(0, 0, -1) },
		{ "omni inside the view", RS::LIGHT_OMNI, Vector3(2, 0, -15), Vector3(0, 0, -1) },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		ASSERT_TRUE(culler.prepare_camera(eye, projection));
		make_light(c.type, Transform3D(Basis(), c.at).looking_at(c.at + c.shine, Vector3(0, 0, 1)), 1000);
		const bool directional = c.type == RS::LIGHT_DIRECTIONAL;
		if (directional) {
			culler.prepare_directional_light(&light, 0);
		} else {
			ASSERT_TRUE(culler.prepare_local_light(&light));
		}
		const Vector3 direction = c.shine.normalized();
		int culled = 0;
		int kept = 0;
		for (int i = 0; i < 300; i++) {
			const AABB box(Vector3(rng.random(-80.0f, 80.0f), rng.random(-80.0f, 80.0f), rng.random(-100.0f, 30.0f)), Vector3(rng.random(0.5f, 6.0f), rng.random(0.5f, 6.0f), rng.random(0.5f, 6.0f)));
			bool keep;
			if (directional) {
				const float bounds[6] = { box.position.x, box.position.y, box.position.z, box.position.x + box.size.x, box.position.y + box.size.y, box.position.z + box.size.z };
				keep = culler.cull_directional_light(bounds, 0);
			} else {
				keep = !culler.data.local_light_planes.rejects(box.position, box.size);
			}
			(keep ? kept : culled)++;
			if (keep) {
				continue;
			}
			// The box's shadow, followed along the light, never enters the view.
			for (const Vector3 &point : box_points(box)) {
				const Vector3 step = directional ? direction : (point - c.at).normalized();
				for (float t = 0; t < 300; t += 0.5f) {
					ASSERT_FALSE(in_view(point + step * t)) << "box " << i << " at t " << t;
				}
			}
		}
		EXPECT_GT(culled, 3);
		EXPECT_GT(kept, 3);
	}
}

// ---------------------------------------------------------------------------
// Shadows of one camera pass
// ---------------------------------------------------------------------------

class ShadowTest : public SceneCullTest {
protected:
	RID camera;
	const RID atlas = RID::from_uint64(7);

	void SetUp() override {
		SceneCullTest::SetUp();
		camera = cull.camera_allocate();
		cull.camera_initialize(camera);
		cull.camera_set_perspective(camera, 60, 0.1f, 100);
	}
	void TearDown() override {
		cull.free(camera);
		SceneCullTest::TearDown();
	}
	scene_fakes::Resources::Base *base_of(RID p_instance) { return world.resources.get(cull.get_instance(p_instance)->base); }
	RID add_shadowed_light(RS::LightType p_type, const Transform3D &p_transform, float p_range = 4) {
		// A sun's box is empty: it is never culled as a positional light.
		const AABB box = p_type == RS::LIGHT_DIRECTIONAL ? AABB() : AABB(Vector3(-p_range, -p_range, -p_range), Vector3(2, 2, 2) * p_range);
		RID instance = add_light(box, p_transform);
		scene_fakes::Resources::Base *base = base_of(instance);
		base->light_type = p_type;
		base->has_shadow = true;
		base->light_params[RS::LIGHT_PARAM_RANGE] = p_range;
		base->light_params[RS::LIGHT_PARAM_SPOT_ANGLE] = 30;
		// The type decides the directional list when the scenario is set.
		cull.instance_set_scenario(instance, RID());
		cull.instance_set_scenario(instance, scenario);
		return instance;
	}
	void render(RID p_atlas) {
		cull.update();
		cull.render_camera(Ref<RenderSceneBuffers>(), camera, scenario, RID(), Vector2(800, 600), 0, 1.0f, p_atlas, nullptr);
	}
	// Pass indices per light instance id, in pass order.
	std::map<uint64_t, std::vector<int32_t>> passes_by_light() const {
		std::map<uint64_t, std::vector<int32_t>> found;
		for (const auto &pass : renderer.last_passes) {
			found[pass.light].push_back(pass.pass_index);
		}
		return found;
	}
};

TEST_F(ShadowTest, CascadesSplitTheShadowRangeOfAKnownCamera) {
	RID sun = add_shadowed_light(RS::LIGHT_DIRECTIONAL, Transform3D().looking_at(Vector3(0.2f, -1, -0.3f), Vector3(0, 0, -1)));
	scene_fakes::Resources::Base *base = base_of(sun);
	base->directional_mode = RS::LIGHT_DIRECTIONAL_SHADOW_PARALLEL_4_SPLITS;
	base->light_params[RS::LIGHT_PARAM_SHADOW_MAX_DISTANCE] = 50;
	base->light_params[RS::LIGHT_PARAM_SHADOW_SPLIT_1_OFFSET] = 0.1f;
	base->light_params[RS::LIGHT_PARAM_SHADOW_SPLIT_2_OFFSET] = 0.2f;
	base->light_params[RS::LIGHT_PARAM_SHADOW_SPLIT_3_OFFSET] = 0.5f;
	base->light_params[RS::LIGHT_PARAM_SHADOW_PANCAKE_SIZE] = 20;
	RID near_caster = add_mesh(UNIT_BOX, Transform3D(Basis(), Vector3(0, 0, -2)));
	RID far_away = add_mesh(UNIT_BOX, Transform3D(Basis(), Vector3(0, 0, 300)));
	render(atlas);

	const Cull::CullFrame &frame = cull.get_cull_frame();
	ASSERT_EQ(frame.dir_shadow_count, 1u);
	const Cull::DirectionalShadow &shadow = frame.dir_shadows[0];
	EXPECT_EQ(shadow.light_instance_rid, light(sun)->instance);
	ASSERT_EQ(shadow.used_cascades, 4u);
	EXPECT_EQ(world.lights.directional_light_count, 1);
	const float splits[4] = { 5.09f, 10.08f, 25.05f, 50.0f };
	Projection camera_projection;
	camera_projection.set_perspective(60, 800.0f / 600.0f, 0.1f, 100);
	float previous = 0.1f;
	for (uint32_t c = 0; c < 4; c++) {
		SCOPED_TRACE(c);
		const Cull::DirectionalShadowCascade &cascade = shadow.cascade_data[c];
		EXPECT_NEAR(cascade.split_far, splits[c], 1e-4f);
		// The caster frustum holds the whole slice of the view.
		Projection slice;
		slice.set_perspective(60, 800.0f / 600.0f, previous, cascade.split_far, true);
		Vector3 ends[8];
		ASSERT_TRUE(slice.get_endpoints(Transform3D(), ends));
		for (const Vector3 &end : ends) {
			for (uint32_t p = 0; p < 6; p++) {
				EXPECT_LE(cascade.caster_frustum.planes[p].distance_to(end), 1e-3f);
			}
		}
		previous = cascade.split_far;
	}
	// Each cascade's transform went to the light storage and became one pass.
	ASSERT_EQ(world.lights.shadow_transforms.size(), 4u);
	for (int c = 0; c < 4; c++) {
		EXPECT_EQ(world.lights.shadow_transforms[c].pass, c);
		EXPECT_FLOAT_EQ(world.lights.shadow_transforms[c].split, shadow.cascade_data[c].split_far);
	}
	const auto passes = passes_by_light();
	ASSERT_EQ(passes.size(), 1u);
	EXPECT_EQ(passes.begin()->second, (std::vector<int32_t>{ 0, 1, 2, 3 }));
	RenderGeometryInstance *near_gi = geom(near_caster)->geometry_instance;
	RenderGeometryInstance *far_gi = geom(far_away)->geometry_instance;
	const auto &first = renderer.last_passes[0].casters;
	EXPECT_NE(std::find(first.begin(), first.end(), near_gi), first.end());
	for (const auto &pass : renderer.last_passes) {
		EXPECT_EQ(std::find(pass.casters.begin(), pass.casters.end(), far_gi), pass.casters.end());
	}
	// The directional light is handed to the renderer after the positional ones.
	ASSERT_FALSE(renderer.last_lights.empty());
	EXPECT_EQ(renderer.last_lights.back(), light(sun)->instance);
}

TEST_F(ShadowTest, CascadeBoxesMoveOnlyInWholeTexelSteps) {
	RID sun = add_shadowed_light(RS::LIGHT_DIRECTIONAL, Transform3D().looking_at(Vector3(0, -1, -0.5f), Vector3(0, 0, -1)));
	base_of(sun)->directional_mode = RS::LIGHT_DIRECTIONAL_SHADOW_PARALLEL_2_SPLITS;
	base_of(sun)->light_params[RS::LIGHT_PARAM_SHADOW_SPLIT_1_OFFSET] = 0.2f;
	const Vector3 x = cull.get_instance(sun)->transform.basis.get_column(0).normalized();
	for (float shift : { 0.0f, 0.013f, 0.37f, 1.9f }) {
		SCOPED_TRACE(shift);
		cull.camera_set_transform(camera, Transform3D(Basis(), x * shift));
		render(atlas);
		const Cull::DirectionalShadow &shadow = cull.get_cull_frame().dir_shadows[0];
		ASSERT_EQ(shadow.used_cascades, 2u);
		for (uint32_t c = 0; c < 2; c++) {
			const Cull::DirectionalShadowCascade &cascade = shadow.cascade_data[c];
			const float width = 1.0f / cascade.atlas_uv_scale.x;
			const float unit = cascade.texel_size * 2.0f;
			const double steps = (double(x.dot(cascade.light_transform.origin)) - width / 2) / unit;
			EXPECT_NEAR(steps, std::round(steps), 1e-2);
		}
	}
}

TEST_F(ShadowTest, CascadeSetUpEdgeCases) {
	struct Case {
		const char *name;
		bool orthogonal;
		float max_distance;
		RS::LightDirectionalShadowMode mode;
		int map_size;
		uint32_t cascades;
		float last_split;
		bool reported;
	};
	const Case cases[] = {
		{ "max distance below far", false, 30, RS::LIGHT_DIRECTIONAL_SHADOW_ORTHOGONAL, 1024, 1, 30, false },
		{ "max distance of zero", false, 0, RS::LIGHT_DIRECTIONAL_SHADOW_ORTHOGONAL, 1024, 1, 100, false },
		{ "max distance beyond far", false, 500, RS::LIGHT_DIRECTIONAL_SHADOW_ORTHOGONAL, 1024, 1, 100, false },
		{ "orthogonal camera ignores max distance", true, 30, RS::LIGHT_DIRECTIONAL_SHADOW_PARALLEL_2_SPLITS, 1024, 2, 100, false },
		{ "unknown mode casts nothing", false, 30, RS::LightDirectionalShadowMode(3), 1024, 0, 0, false },
		{ "map too small to split", false, 30, RS::LIGHT_DIRECTIONAL_SHADOW_ORTHOGONAL, 2, 0, 0, true },
	};
	RID sun = add_shadowed_light(RS::LIGHT_DIRECTIONAL, Transform3D().looking_at(Vector3(0, -1, -1), Vector3(0, 0, -1)));
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		if (c.orthogonal) {
			cull.camera_set_orthogonal(camera, 20, 0.1f, 100);
		} else {
			cull.camera_set_perspective(camera, 60, 0.1f, 100);
		}
		base_of(sun)->light_params[RS::LIGHT_PARAM_SHADOW_MAX_DISTANCE] = c.max_distance;
		base_of(sun)->directional_mode = c.mode;
		world.lights.directional_shadow_size = c.map_size;
		ErrorCapture errors;
		render(atlas);
		EXPECT_EQ(errors.count_reports() > 0, c.reported);
		const Cull::DirectionalShadow &shadow = cull.get_cull_frame().dir_shadows[0];
		EXPECT_EQ(cull.get_cull_frame().dir_shadow_count, 1u);
		ASSERT_EQ(shadow.used_cascades, c.cascades);
		if (c.cascades > 0) {
			EXPECT_NEAR(shadow.cascade_data[c.cascades - 1].split_far, c.last_split, 1e-4f);
		}
		EXPECT_EQ(renderer.last_passes.size(), c.cascades);
	}
}

TEST_F(ShadowTest, SunWithoutAtlasOrShadowOrOnlyForTheSkyGetsNoCascades) {
	RID sun = add_shadowed_light(RS::LIGHT_DIRECTIONAL, Transform3D().looking_at(Vector3(0, -1, -1), Vector3(0, 0, -1)));
	render(RID());
	EXPECT_EQ(cull.get_cull_frame().dir_shadow_count, 0u);
	EXPECT_EQ(renderer.last_lights, std::vector<RID>{ light(sun)->instance });
	base_of(sun)->sky_mode = RS::LIGHT_DIRECTIONAL_SKY_MODE_SKY_ONLY;
	render(atlas);
	EXPECT_EQ(cull.get_cull_frame().dir_shadow_count, 0u);
	EXPECT_EQ(renderer.last_lights, std::vector<RID>{ light(sun)->instance });
	// A sun on no camera layer neither lights nor shadows the pass.
	base_of(sun)->sky_mode = RS::LIGHT_DIRECTIONAL_SKY_MODE_LIGHT_AND_SKY;
	cull.instance_set_layer_mask(sun, 8);
	cull.camera_set_cull_mask(camera, 1);
	render(atlas);
	EXPECT_TRUE(renderer.last_lights.empty());
	EXPECT_EQ(world.lights.directional_light_count, 0);
}

TEST_F(ShadowTest, PositionalLightsGetOnePassPerFaceTheyNeed) {
	RID cube = add_shadowed_light(RS::LIGHT_OMNI, Transform3D(Basis(), Vector3(0, 0, -10)));
	RID paraboloid = add_shadowed_light(RS::LIGHT_OMNI, Transform3D(Basis(), Vector3(8, 0, -10)));
	base_of(paraboloid)->omni_mode = RS::LIGHT_OMNI_SHADOW_DUAL_PARABOLOID;
	RID spot = add_shadowed_light(RS::LIGHT_SPOT, Transform3D(Basis(), Vector3(-8, 0, -10)));
	RID unshadowed = add_light(AABB(Vector3(-4, -4, -4), Vector3(8, 8, 8)), Transform3D(Basis(), Vector3(0, 3, -12)));
	RID caster = add_mesh(UNIT_BOX, Transform3D(Basis(), Vector3(1, 0, -10)));
	RID other_layer = add_mesh(UNIT_BOX, Transform3D(Basis(), Vector3(-1, 0, -10)));
	cull.instance_set_layer_mask(other_layer, 2);
	RID no_shadow = add_mesh(UNIT_BOX, Transform3D(Basis(), Vector3(0, 1, -10)));
	cull.instance_geometry_set_cast_shadows_setting(no_shadow, RS::SHADOW_CASTING_SETTING_OFF);
	cull.camera_set_cull_mask(camera, 1);
	render(atlas);

	auto passes = passes_by_light();
	EXPECT_EQ(passes[light(cube)->instance.get_id()], (std::vector<int32_t>{ 0, 1, 2, 3, 4, 5 }));
	EXPECT_EQ(passes[light(paraboloid)->instance.get_id()], (std::vector<int32_t>{ 0, 1 }));
	EXPECT_EQ(passes[light(spot)->instance.get_id()], (std::vector<int32_t>{ 0 }));
	EXPECT_EQ(passes.count(light(unshadowed)->instance.get_id()), 0u);
	EXPECT_EQ(passes.size(), 3u);

	std::set<RenderGeometryInstance *> cube_casters;
	for (const auto &pass : renderer.last_passes) {
		if (pass.light == light(cube)->instance.get_id()) {
			cube_casters.insert(pass.casters.begin(), pass.casters.end());
		}
	}
	EXPECT_EQ(cube_casters, std::set<RenderGeometryInstance *>{ geom(caster)->geometry_instance });

	// Redrawn only while the atlas asks for it.
	world.lights.atlas_redraws = false;
	render(atlas);
	EXPECT_TRUE(renderer.last_passes.empty());
	EXPECT_FALSE(world.lights.atlas_updates.empty());
	world.lights.atlas_updates.clear();
	world.lights.shadow_visible = false;
	world.lights.atlas_redraws = true;
	render(atlas);
	EXPECT_TRUE(renderer.last_passes.empty());
	EXPECT_TRUE(world.lights.atlas_updates.empty());
}

TEST_F(ShadowTest, ForcedRedrawsRaiseTheVersionAndSeveralViewsOweLess) {
	RID lamp = add_shadowed_light(RS::LIGHT_SPOT, Transform3D(Basis(), Vector3(0, 0, -10)));
	Cull::InstanceLightData *data = light(lamp);
	cull.update();
	const int32_t owed = data->shadow_refresh_owed;
	ASSERT_GT(owed, 0);
	const uint64_t version = data->shadow_version;
	render(atlas);
	EXPECT_EQ(data->shadow_version, version + 1);
	EXPECT_EQ(data->shadow_refresh_owed, owed - 1);
	while (data->shadow_refresh_owed > 0) {
		render(atlas);
	}
	const uint64_t settled = data->shadow_version;
	// Considered twice in one engine frame: seen by several views.
	render(atlas);
	EXPECT_TRUE(data->seen_by_several_views);
	EXPECT_EQ(data->shadow_version, settled);
	// A caster that moves makes the light owe one redraw only.
	RID mesh = add_mesh(UNIT_BOX, Transform3D(Basis(), Vector3(0, 0, -11)));
	cull.update();
	cull.instance_set_transform(mesh, Transform3D(Basis(), Vector3(0, 0.5f, -11)));
	cull.update();
	EXPECT_EQ(data->shadow_refresh_owed, 1);
}

TEST_F(ShadowTest, PassBudgetLeavesALightThatDoesNotFitOwed) {
	// 85 cube lights and a spot light use 511 of the 512 passes.
	std::vector<RID> lights;
	for (int i = 0; i < 85; i++) {
		lights.push_back(add_shadowed_light(RS::LIGHT_OMNI, Transform3D(Basis(), Vector3(0, 0, -10)), 1));
	}
	lights.push_back(add_shadowed_light(RS::LIGHT_SPOT, Transform3D(Basis(), Vector3(0, 0, -10)), 1));
	RID late_cube = add_shadowed_light(RS::LIGHT_OMNI, Transform3D(Basis(), Vector3(0, 0, -10)), 1);
	RID late_spot = add_shadowed_light(RS::LIGHT_SPOT, Transform3D(Basis(), Vector3(0, 0, -10)), 1);
	lights.push_back(late_cube);
	lights.push_back(late_spot);
	render(atlas);
	EXPECT_EQ(renderer.last_passes.size(), 512u);
	// Whatever the order, exactly one cube light finds too few passes left:
	// it draws nothing and owes its redraw.
	auto passes = passes_by_light();
	std::vector<RID> left_out;
	for (RID rid : lights) {
		if (!passes.count(light(rid)->instance.get_id())) {
			left_out.push_back(rid);
		}
	}
	ASSERT_EQ(left_out.size(), 1u);
	EXPECT_EQ(base_of(left_out[0])->light_type, RS::LIGHT_OMNI);
	EXPECT_EQ(light(left_out[0])->shadow_refresh_owed, 2);
}

TEST_F(ShadowTest, FreedLightsLeaveNoShadowBehind) {
	RID sun = add_shadowed_light(RS::LIGHT_DIRECTIONAL, Transform3D().looking_at(Vector3(0, -1, -1), Vector3(0, 0, -1)));
	RID lamp = add_shadowed_light(RS::LIGHT_OMNI, Transform3D(Basis(), Vector3(0, 0, -10)));
	RID mesh = add_mesh(UNIT_BOX, Transform3D(Basis(), Vector3(0, 0, -9)));
	render(atlas);
	ASSERT_EQ(passes_by_light().size(), 2u);
	const RID sun_instance = light(sun)->instance;
	const RID lamp_instance = light(lamp)->instance;
	cull.free(sun);
	cull.free(lamp);
	made.erase(std::remove_if(made.begin(), made.end(), [&](RID p_rid) { return p_rid == sun || p_rid == lamp; }), made.end());
	EXPECT_EQ(cull.get_scenario(scenario)->directional_light_list, nullptr);
	EXPECT_TRUE(geom(mesh)->lights.is_empty());
	render(atlas);
	EXPECT_TRUE(renderer.last_passes.empty());
	EXPECT_EQ(cull.get_cull_frame().dir_shadow_count, 0u);
	for (RID rid : renderer.last_lights) {
		EXPECT_NE(rid, sun_instance);
		EXPECT_NE(rid, lamp_instance);
	}
	EXPECT_EQ(world.lights.live_instances, 0);
}

} // namespace

namespace {

// ---------------------------------------------------------------------------
// Probes, decals, lightmaps, colliders and fog volumes
// ---------------------------------------------------------------------------

class VolumeTest : public SceneCullTest {
protected:
	const AABB VOLUME_BOX = AABB(Vector3(-2, -2, -2), Vector3(4, 4, 4));

	void SetUp() override {
		renderer.pair_mask = (1 << RS::INSTANCE_LIGHT) | (1 << RS::INSTANCE_REFLECTION_PROBE) | (1 << RS::INSTANCE_DECAL) | (1 << RS::INSTANCE_VOXEL_GI);
		SceneCullTest::SetUp();
	}
	scene_fakes::GeometryInstance *fake(RID p_instance) { return static_cast<scene_fakes::GeometryInstance *>(geom(p_instance)->geometry_instance); }
	template <typename T>
	T *record(RID p_instance) { return static_cast<T *>(cull.get_instance(p_instance)->base_record); }
	void render() {
		RID camera = cull.camera_allocate();
		cull.camera_initialize(camera);
		cull.camera_set_transform(camera, Transform3D(Basis(), Vector3(0, 0, 20)));
		cull.update();
		cull.render_camera(Ref<RenderSceneBuffers>(), camera, scenario, RID(), Vector2(640, 480), 0, 1.0f, RID(), nullptr);
		cull.free(camera);
	}
	void forget(RID p_instance) {
		cull.free(p_instance);
		made.erase(std::remove(made.begin(), made.end(), p_instance), made.end());
	}
};

TEST_F(VolumeTest, ProbesAndDecalsPairWithTheGeometryTheyTouchAndLeaveNoTraceWhenFreed) {
	struct Case {
		const char *name;
		RS::InstanceType type;
	};
	for (const Case c : { Case{ "reflection probe", RS::INSTANCE_REFLECTION_PROBE }, Case{ "decal", RS::INSTANCE_DECAL } }) {
		SCOPED_TRACE(c.name);
		const bool probe = c.type == RS::INSTANCE_REFLECTION_PROBE;
		RID volume = add_instance(world.resources.add(c.type, VOLUME_BOX));
		RID near = add_mesh(UNIT_BOX, Transform3D(Basis(), Vector3(1, 0, 0)));
		RID far = add_mesh(UNIT_BOX, Transform3D(Basis(), Vector3(10, 0, 0)));
		RID other_layer = add_mesh(UNIT_BOX, Transform3D(Basis(), Vector3(-1, 0, 0)));
		cull.instance_set_layer_mask(other_layer, 2);
		world.resources.get(cull.get_instance(volume)->base)->cull_mask = 1;
		render();

		Cull::Instance *volume_record = cull.get_instance(volume);
		const RID renderer_instance = probe ? record<Cull::InstanceReflectionProbeData>(volume)->instance : record<Cull::InstanceDecalData>(volume)->instance;
		ASSERT_TRUE(renderer_instance.is_valid());
		const auto &paired_set = [&](RID p_mesh) -> const HashSet<Cull::Instance *> & { return probe ? geom(p_mesh)->reflection_probes : geom(p_mesh)->paired_decals; };
		const auto &handed = [&](RID p_mesh) -> const std::vector<RID> & { return probe ? fake(p_mesh)->paired_probes : fake(p_mesh)->paired_decals; };
		EXPECT_TRUE(paired_set(near).has(volume_record));
		EXPECT_TRUE(paired_set(far).is_empty());
		EXPECT_TRUE(paired_set(other_layer).is_empty());
		EXPECT_EQ(handed(near), std::vector<RID>{ renderer_instance });
		const std::vector<RID> &listed = probe ? renderer.last_probes : renderer.last_decals;
		EXPECT_EQ(listed, std::vector<RID>{ renderer_instance });

		forget(volume);
		EXPECT_TRUE(paired_set(near).is_empty());
		EXPECT_TRUE(world.lights.probe_instances.empty());
		EXPECT_TRUE(world.textures.decal_instances.empty());
		render();
		EXPECT_TRUE(handed(near).empty());
		EXPECT_TRUE((probe ? renderer.last_probes : renderer.last_decals).empty());
		for (RID rid : { near, far, other_layer }) {
			forget(rid);
		}
	}
}

TEST_F(VolumeTest, LightmapsCaptureDynamicGeometryAndReleaseTheirUsers) {
	RID lightmap = add_instance(world.resources.add(RS::INSTANCE_LIGHTMAP, VOLUME_BOX));
	RID dynamic = add_mesh(UNIT_BOX, Transform3D(Basis(), Vector3(1, 0, 0)));
	cull.instance_geometry_set_flag(dynamic, RS::INSTANCE_FLAG_USE_DYNAMIC_GI, true);
	RID baked = add_mesh(UNIT_BOX, Transform3D(Basis(), Vector3(-1, 0, 0)));
	cull.instance_geometry_set_lightmap(baked, lightmap, Rect2(0, 0, 1, 1), 2);
	render();
	const RID lightmap_instance = record<Cull::InstanceLightmapData>(lightmap)->instance;
	EXPECT_TRUE(geom(dynamic)->lightmap_captures.has(cull.get_instance(lightmap)));
	EXPECT_TRUE(entry_flags(dynamic) & Cull::ENTRY_BLENDS_LIGHTMAP_CAPTURE);
	EXPECT_TRUE(geom(baked)->lightmap_captures.is_empty());
	EXPECT_EQ(fake(baked)->lightmap, lightmap_instance);
	EXPECT_TRUE(record<Cull::InstanceLightmapData>(lightmap)->capturing_geometry.has(cull.get_instance(baked)));
	EXPECT_EQ(renderer.last_lightmaps, std::vector<RID>{ lightmap_instance });

	// Freeing the lightmap lets go of its users first.
	forget(lightmap);
	EXPECT_EQ(cull.get_instance(baked)->lightmap, nullptr);
	EXPECT_EQ(fake(baked)->lightmap, RID());
	EXPECT_TRUE(geom(dynamic)->lightmap_captures.is_empty());
	EXPECT_TRUE(world.lights.lightmap_instances.empty());
	cull.update();
	EXPECT_FALSE(entry_flags(dynamic) & Cull::ENTRY_BLENDS_LIGHTMAP_CAPTURE);
}

TEST_F(VolumeTest, CollidersJoinTheParticlesTheyTouch) {
	RID collider = add_instance(world.resources.add(RS::INSTANCE_PARTICLES_COLLISION, VOLUME_BOX));
	RID particles = add_instance(world.resources.add(RS::INSTANCE_PARTICLES, UNIT_BOX), Transform3D(Basis(), Vector3(1, 0, 0)));
	RID mesh = add_mesh(UNIT_BOX, Transform3D(Basis(), Vector3(-1, 0, 0)));
	cull.update();
	const RID collider_instance = record<Cull::InstanceParticlesCollisionData>(collider)->instance;
	const RID particles_base = cull.get_instance(particles)->base;
	EXPECT_EQ(world.particles.collisions, (std::set<std::pair<uint64_t, uint64_t>>{ { particles_base.get_id(), collider_instance.get_id() } }));
	cull.instance_set_transform(particles, Transform3D(Basis(), Vector3(20, 0, 0)));
	cull.update();
	EXPECT_TRUE(world.particles.collisions.empty());
	cull.instance_set_transform(particles, Transform3D());
	cull.update();
	EXPECT_EQ(world.particles.collisions.size(), 1u);
	forget(collider);
	EXPECT_TRUE(world.particles.collisions.empty());
	EXPECT_NE(std::find(world.utilities.freed.begin(), world.utilities.freed.end(), collider_instance.get_id()), world.utilities.freed.end());
	(void)mesh;
}

TEST_F(VolumeTest, VoxelGIAndFogVolumesFreeTheirRendererInstances) {
	RID gi = add_instance(world.resources.add(RS::INSTANCE_VOXEL_GI, VOLUME_BOX));
	RID fog = add_instance(world.resources.add(RS::INSTANCE_FOG_VOLUME, VOLUME_BOX));
	cull.update();
	EXPECT_EQ(renderer.live_volumes.size(), 2u);
	forget(gi);
	forget(fog);
	EXPECT_TRUE(renderer.live_volumes.empty());
}

} // namespace

namespace {

class CaptureTest : public VolumeTest {
protected:
	RID add_lightmap(const Color &p_capture, bool p_interior, const Vector3 &p_at = Vector3()) {
		RID base = world.resources.add(RS::INSTANCE_LIGHTMAP, VOLUME_BOX);
		world.lights.capture[base.get_id()] = p_capture;
		world.lights.interior[base.get_id()] = p_interior;
		return add_instance(base, Transform3D(Basis(), p_at));
	}
	RID add_dynamic_mesh(const Vector3 &p_at) {
		RID mesh = add_mesh(UNIT_BOX, Transform3D(Basis(), p_at));
		cull.instance_geometry_set_flag(mesh, RS::INSTANCE_FLAG_USE_DYNAMIC_GI, true);
		return mesh;
	}
	static void expect_rgb(const Vector<Color> &p_sh, const Color &p_expected) {
		ASSERT_EQ(p_sh.size(), 9);
		for (int k = 0; k < 9; k++) {
			EXPECT_NEAR(p_sh[k].r, p_expected.r, 1e-5f);
			EXPECT_NEAR(p_sh[k].g, p_expected.g, 1e-5f);
			EXPECT_NEAR(p_sh[k].b, p_expected.b, 1e-5f);
		}
	}
};

TEST_F(CaptureTest, ACentredExteriorLightmapGivesItsSampleAtFullWeight) {
	add_lightmap(Color(0.5f, 0.25f, 0.125f, 1), false);
	RID mesh = add_dynamic_mesh(Vector3());
	cull.update();
	Cull::Instance *instance = cull.get_instance(mesh);
	expect_rgb(instance->capture_target_sh, Color(0.5f, 0.25f, 0.125f, 1));
	// The accumulator's own alpha of 1 is carried into the result.
	EXPECT_NEAR(instance->capture_target_sh[0].a, 2.0f, 1e-5f);
	// The first blend sets the current capture too.
	EXPECT_EQ(instance->capture_sh, instance->capture_target_sh);
}

TEST_F(CaptureTest, AnInteriorLightmapHoldingTheCentreOutweighsExteriorOnes) {
	add_lightmap(Color(1, 0, 0, 1), false);
	add_lightmap(Color(0, 1, 0, 1), true, Vector3(0.5f, 0, 0));
	add_lightmap(Color(0, 0, 1, 1), false, Vector3(-0.5f, 0, 0));
	RID mesh = add_dynamic_mesh(Vector3());
	cull.update();
	expect_rgb(cull.get_instance(mesh)->capture_target_sh, Color(0, 1, 0, 1));
}

TEST_F(CaptureTest, LaterBlendsMoveOnlyTheTargetAndTheEdgeWeighsNothing) {
	RID lightmap = add_lightmap(Color(1, 1, 1, 1), false);
	RID mesh = add_dynamic_mesh(Vector3());
	cull.update();
	Cull::Instance *instance = cull.get_instance(mesh);
	const Vector<Color> first = instance->capture_sh;
	world.lights.capture[cull.get_instance(lightmap)->base.get_id()] = Color(0, 0, 0, 1);
	cull.instance_set_transform(mesh, Transform3D(Basis(), Vector3(0.5f, 0, 0)));
	cull.update();
	EXPECT_EQ(instance->capture_sh, first);
	expect_rgb(instance->capture_target_sh, Color(0, 0, 0, 1));
	// On a face of the bounds the lightmap weighs 0: the target stays.
	world.lights.capture[cull.get_instance(lightmap)->base.get_id()] = Color(1, 0, 0, 1);
	cull.instance_set_transform(mesh, Transform3D(Basis(), Vector3(2, 0, 0)));
	cull.update();
	expect_rgb(instance->capture_target_sh, Color(0, 0, 0, 1));
}

} // namespace

namespace {

class ProbeTest : public VolumeTest {
protected:
	RID add_probe(RS::ReflectionProbeUpdateMode p_mode, const Vector3 &p_at = Vector3()) {
		RID base = world.resources.add(RS::INSTANCE_REFLECTION_PROBE, VOLUME_BOX);
		world.lights.probe_modes[base.get_id()] = p_mode;
		return add_instance(base, Transform3D(Basis(), p_at));
	}
	RID probe_instance(RID p_probe) { return record<Cull::InstanceReflectionProbeData>(p_probe)->instance; }
	// The faces rendered for each probe instance since the last call.
	std::map<uint64_t, std::vector<int>> take_faces() {
		std::map<uint64_t, std::vector<int>> faces;
		for (const auto &pass : renderer.probe_passes) {
			if (pass.probe.is_valid()) {
				faces[pass.probe.get_id()].push_back(pass.face);
			}
		}
		renderer.probe_passes.clear();
		return faces;
	}
	const std::vector<int> ALL_FACES = { 0, 1, 2, 3, 4, 5 };
};

TEST_F(ProbeTest, OnceModeProbesTakeTurnsOneStepPerFrame) {
	world.lights.postprocess_steps = 2;
	RID first = add_probe(RS::REFLECTION_PROBE_UPDATE_ONCE, Vector3(-1, 0, 0));
	RID second = add_probe(RS::REFLECTION_PROBE_UPDATE_ONCE, Vector3(1, 0, 0));
	render();
	take_faces();
	// Queue order is the cull's order; whichever comes first renders alone.
	cull.render_probes();
	auto faces = take_faces();
	ASSERT_EQ(faces.size(), 1u);
	const RID leader = faces.count(probe_instance(first).get_id()) ? first : second;
	const RID follower = leader == first ? second : first;
	EXPECT_EQ(faces[probe_instance(leader).get_id()], ALL_FACES);
	// Two post-process steps of the leader, then the follower starts.
	cull.render_probes();
	cull.render_probes();
	EXPECT_TRUE(take_faces().empty());
	cull.render_probes();
	faces = take_faces();
	EXPECT_EQ(faces.size(), 1u);
	EXPECT_EQ(faces[probe_instance(follower).get_id()], ALL_FACES);
}

TEST_F(ProbeTest, AlwaysModeProbesFinishWithinTheFrameBesideAOnceModeOne) {
	world.lights.postprocess_steps = 3;
	RID always = add_probe(RS::REFLECTION_PROBE_UPDATE_ALWAYS, Vector3(-1, 0, 0));
	RID once = add_probe(RS::REFLECTION_PROBE_UPDATE_ONCE, Vector3(1, 0, 0));
	render();
	take_faces();
	cull.render_probes();
	auto faces = take_faces();
	EXPECT_EQ(faces[probe_instance(always).get_id()], ALL_FACES);
	EXPECT_EQ(faces[probe_instance(once).get_id()], ALL_FACES);
	EXPECT_EQ(world.lights.steps_left[probe_instance(always).get_id()], 0);
	EXPECT_GT(world.lights.steps_left[probe_instance(once).get_id()], 0);
	// The once-mode probe goes on with one post-process step per frame.
	cull.render_probes();
	EXPECT_EQ(world.lights.steps_left[probe_instance(once).get_id()], 2);
}

TEST_F(ProbeTest, FaceDistancesReachTheBoxOrTheMaximumDistance) {
	RID probe = add_probe(RS::REFLECTION_PROBE_UPDATE_ONCE);
	const uint64_t base = cull.get_instance(probe)->base.get_id();
	world.lights.probe_sizes[base] = Vector3(10, 4, 10);
	world.lights.probe_offsets[base] = Vector3(0, 1, 0);
	world.lights.probe_max_distances[base] = 2;
	render();
	renderer.probe_passes.clear();
	cull.render_probes();
	ASSERT_EQ(renderer.probe_passes.size(), 6u);
	const float expected[6] = { 5, 5, 2, 3, 5, 5 };
	for (int face = 0; face < 6; face++) {
		EXPECT_NEAR(renderer.probe_passes[face].far, expected[face], 1e-4f) << "face " << face;
	}
}

TEST_F(ProbeTest, ProbePassesDoNotListTheProbeTheyRender) {
	RID probe = add_probe(RS::REFLECTION_PROBE_UPDATE_ONCE);
	render();
	ASSERT_EQ(renderer.last_probes, std::vector<RID>{ probe_instance(probe) });
	cull.render_probes();
	EXPECT_TRUE(renderer.last_probes.empty());
}

TEST_F(ProbeTest, VoxelGIUpdatesItsLightsOnlyWhenTheyChange) {
	RID gi = add_instance(world.resources.add(RS::INSTANCE_VOXEL_GI, VOLUME_BOX));
	RID sun_base = world.resources.add(RS::INSTANCE_LIGHT, AABB());
	world.resources.get(sun_base)->light_type = RS::LIGHT_DIRECTIONAL;
	RID sun = add_instance(sun_base);
	cull.update();
	const RID volume = record<Cull::InstanceVoxelGIData>(gi)->gi_probe_instance;
	auto requeue = [&] {
		cull.instance_set_scenario(gi, RID());
		cull.instance_set_scenario(gi, scenario);
		cull.update();
	};
	cull.render_probes();
	ASSERT_EQ(renderer.gi_updates.size(), 1u);
	EXPECT_EQ(renderer.gi_updates[0].volume, volume);
	EXPECT_TRUE(renderer.gi_updates[0].update_lights);
	EXPECT_EQ(renderer.gi_updates[0].lights, std::vector<RID>{ light(sun)->instance });
	// Updated once, then off the queue.
	cull.render_probes();
	EXPECT_EQ(renderer.gi_updates.size(), 1u);

	requeue();
	cull.render_probes();
	ASSERT_EQ(renderer.gi_updates.size(), 2u);
	EXPECT_FALSE(renderer.gi_updates[1].update_lights);

	cull.instance_set_transform(sun, Transform3D(Basis(Vector3(1, 0, 0), 0.5f), Vector3()));
	requeue();
	cull.render_probes();
	ASSERT_EQ(renderer.gi_updates.size(), 3u);
	EXPECT_TRUE(renderer.gi_updates[2].update_lights);

	cull.instance_set_visible(sun, false);
	requeue();
	cull.render_probes();
	ASSERT_EQ(renderer.gi_updates.size(), 4u);
	EXPECT_TRUE(renderer.gi_updates[3].update_lights);
	EXPECT_TRUE(renderer.gi_updates[3].lights.empty());
}

} // namespace

namespace {

TEST_F(VolumeTest, HeightFieldCollidersRenderTheMeshesAroundThemOnTheirLayers) {
	RID field_base = world.resources.add(RS::INSTANCE_PARTICLES_COLLISION, VOLUME_BOX);
	world.particles.heightfield_masks[field_base.get_id()] = 1;
	RID field = add_instance(field_base);
	RID sphere = add_instance(world.resources.add(RS::INSTANCE_PARTICLES_COLLISION, VOLUME_BOX), Transform3D(Basis(), Vector3(0.5f, 0, 0)));
	RID mesh = add_mesh(UNIT_BOX, Transform3D(Basis(), Vector3(1, 0, 0)));
	RID other_layer = add_mesh(UNIT_BOX, Transform3D(Basis(), Vector3(-1, 0, 0)));
	cull.instance_set_layer_mask(other_layer, 2);
	add_instance(world.resources.add(RS::INSTANCE_PARTICLES, UNIT_BOX));
	add_mesh(UNIT_BOX, Transform3D(Basis(), Vector3(20, 0, 0)));
	cull.update();
	// Only the height field renders, with only the touching mesh on its layer.
	ASSERT_EQ(renderer.heightfields.size(), 1u);
	EXPECT_EQ(renderer.heightfields[0].first, field_base);
	EXPECT_EQ(renderer.heightfields[0].second, std::set<RenderGeometryInstance *>{ geom(mesh)->geometry_instance });
	// Rendered again only after it moves; a collider out of its scenario is dropped.
	cull.update();
	EXPECT_EQ(renderer.heightfields.size(), 1u);
	cull.instance_set_transform(field, Transform3D(Basis(), Vector3(0, 0.1f, 0)));
	cull.update();
	EXPECT_EQ(renderer.heightfields.size(), 2u);
	cull.instance_set_transform(field, Transform3D());
	cull.flush_pending_updates();
	cull.instance_set_scenario(field, RID());
	cull.render_particle_colliders();
	EXPECT_EQ(renderer.heightfields.size(), 2u);
	(void)sphere;
}

} // namespace
