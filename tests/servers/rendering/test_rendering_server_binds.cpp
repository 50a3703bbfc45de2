#include "servers/rendering/rendering_server.h"

#include "core/object/class_db.h"
#include "tests/support/flag_set_info.h"
#include "tests/support/rendering_server_recorder.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using RS = RenderingServer;

// Remembers the arguments of the calls whose script defaults and conversions
// the tests check, on top of the recorder's call log.
class ScriptFacingServer : public RenderingServerRecorder {
public:
	bool swap_buffers = false;
	double frame_step = -1.0;
	void draw(bool p_swap_buffers, double p_frame_step) override {
		calls.push_back("draw");
		swap_buffers = p_swap_buffers;
		frame_step = p_frame_step;
	}

	Vector<StringName> global_names;
	Vector<StringName> global_shader_parameter_get_list() const override { return global_names; }

	int default_texture_index = -1;
	void shader_set_default_texture_parameter(RID p_shader, const StringName &p_name, RID p_texture, int p_index) override {
		(void)p_shader;
		(void)p_name;
		(void)p_texture;
		default_texture_index = p_index;
	}
	RID shader_get_default_texture_parameter(RID p_shader, const StringName &p_name, int p_index) const override {
		(void)p_shader;
		(void)p_name;
		return RID::from_uint64(100 + p_index);
	}

	void get_shader_parameter_list(RID p_shader, List<PropertyInfo> *p_param_list) const override {
		(void)p_shader;
		p_param_list->push_back(PropertyInfo(Variant::FLOAT, "roughness"));
		p_param_list->push_back(PropertyInfo(Variant::COLOR, "albedo"));
	}

	// Culling queries answer with two fixed ids and remember what they got.
	mutable RID cull_scenario = RID::from_uint64(999);
	mutable int convex_planes = -1;
	Vector<ObjectID> two_ids() const {
		Vector<ObjectID> ids;
		ids.push_back(ObjectID(uint64_t(7)));
		ids.push_back(ObjectID(uint64_t(0x8000000000000001ULL)));
		return ids;
	}
	Vector<ObjectID> instances_cull_aabb(const AABB &p_aabb, RID p_scenario) const override {
		(void)p_aabb;
		cull_scenario = p_scenario;
		return two_ids();
	}
	Vector<ObjectID> instances_cull_ray(const Vector3 &p_from, const Vector3 &p_to, RID p_scenario) const override {
		(void)p_from;
		(void)p_to;
		cull_scenario = p_scenario;
		return two_ids();
	}
	Vector<ObjectID> instances_cull_convex(const Vector<Plane> &p_convex, RID p_scenario) const override {
		convex_planes = p_convex.size();
		cull_scenario = p_scenario;
		return two_ids();
	}

	// Canvas item calls whose script defaults matter, with their arguments
	// written out.
	std::string last_canvas_call;
	template <typename... T>
	void note(const char *p_name, const T &...p_args) {
		last_canvas_call = p_name;
		((last_canvas_call += " " + std::string(String(Variant(p_args)).utf8().get_data())), ...);
	}
	void canvas_item_add_line(RID p_item, const Vector2 &p_from, const Vector2 &p_to, const Color &p_color, float p_width, bool p_antialiased) override {
		(void)p_item;
		(void)p_from;
		(void)p_to;
		(void)p_color;
		note("add_line", p_width, p_antialiased);
	}
	void canvas_item_add_triangle_array(RID p_item, const PackedInt32Array &p_indices, const PackedVector2Array &p_points, const PackedColorArray &p_colors, const PackedVector2Array &p_uvs, const PackedInt32Array &p_bones, const PackedFloat32Array &p_weights, RID p_texture, int p_count) override {
		(void)p_item;
		(void)p_indices;
		(void)p_points;
		(void)p_colors;
		note("add_triangle_array", int(p_uvs.size()), int(p_bones.size()), int(p_weights.size()), p_texture.is_valid(), p_count);
	}
	void canvas_item_add_nine_patch(RID p_item, const Rect2 &p_rect, const Rect2 &p_source, RID p_texture, const Vector2 &p_topleft, const Vector2 &p_bottomright, NinePatchAxisMode p_x_axis_mode, NinePatchAxisMode p_y_axis_mode, bool p_draw_center, const Color &p_modulate) override {
		(void)p_item;
		(void)p_rect;
		(void)p_source;
		(void)p_texture;
		(void)p_topleft;
		(void)p_bottomright;
		note("add_nine_patch", int(p_x_axis_mode), int(p_y_axis_mode), p_draw_center, p_modulate);
	}
	void canvas_item_add_msdf_texture_rect_region(RID p_item, const Rect2 &p_rect, RID p_texture, const Rect2 &p_src_rect, const Color &p_modulate, int p_outline_size, float p_px_range, float p_scale) override {
		(void)p_item;
		(void)p_rect;
		(void)p_texture;
		(void)p_src_rect;
		note("add_msdf", p_modulate, p_outline_size, p_px_range, p_scale);
	}
	void canvas_item_set_canvas_group_mode(RID p_item, CanvasGroupMode p_mode, float p_clear_margin, bool p_fit_empty, float p_fit_margin, bool p_blur_mipmaps) override {
		(void)p_item;
		note("group_mode", int(p_mode), p_clear_margin, p_fit_empty, p_fit_margin, p_blur_mipmaps);
	}

	Vector<Transform3D> trail_poses;
	void particles_set_trail_bind_poses(RID p_particles, const Vector<Transform3D> &p_bind_poses) override {
		(void)p_particles;
		trail_poses = p_bind_poses;
	}

	std::string attach;
	void viewport_attach_to_screen(RID p_viewport, const Rect2 &p_rect, int p_screen) override {
		(void)p_viewport;
		attach = std::string(String(p_rect).utf8().get_data()) + " " + std::to_string(p_screen);
	}

	std::string old_calls;
	void environment_set_fog(RID p_env, bool p_enable, const Color &p_light_color, float p_light_energy, float p_sun_scatter, float p_density, float p_height, float p_height_density, float p_aerial_perspective, float p_sky_affect, EnvironmentFogMode p_fog_mode) override {
		discard(p_env, p_enable, p_light_color, p_light_energy, p_sun_scatter, p_density, p_height, p_height_density, p_aerial_perspective, p_sky_affect);
		old_calls += "fog mode " + std::to_string(int(p_fog_mode)) + ";";
	}
	void canvas_item_add_multiline(RID p_item, const PackedVector2Array &p_points, const PackedColorArray &p_colors, float p_width, bool p_antialiased) override {
		discard(p_item, p_points, p_colors);
		old_calls += "multiline " + std::to_string(p_width) + " " + std::to_string(p_antialiased) + ";";
	}
	void canvas_item_add_rect(RID p_item, const Rect2 &p_rect, const Color &p_color, bool p_antialiased) override {
		discard(p_item, p_rect, p_color);
		old_calls += "rect " + std::to_string(p_antialiased) + ";";
	}

	void multimesh_allocate_data(RID p_multimesh, int p_instances, MultimeshTransformFormat p_transform_format, bool p_color_format, bool p_custom_data_format, bool p_use_indirect) override {
		discard(p_multimesh, p_instances);
		old_calls += "multimesh " + std::to_string(int(p_transform_format)) + " " + std::to_string(p_color_format) + std::to_string(p_custom_data_format) + std::to_string(p_use_indirect) + ";";
	}

	std::vector<RID> freed;
	void free(RID p_rid) override { freed.push_back(p_rid); }

	void set_cached(RID p_test_texture, RID p_white_texture, RID p_test_material) {
		test_texture = p_test_texture;
		white_texture = p_white_texture;
		test_material = p_test_material;
	}
	using RenderingServer::free_internal_rids;
};

class RenderingServerBindsTest : public ::testing::Test {
protected:
	static void SetUpTestSuite() { ClassDB::register_abstract_class<RenderingServer>(); }
	ScriptFacingServer rs;

	// Calls the older signature registered for p_name.
	void call_old(const char *p_name, std::initializer_list<Variant> p_args) {
		ClassDB::get_method("RenderingServer", p_name); // Completes the class's registration.
		const Vector<uint32_t> hashes = ClassDB::get_method_compatibility_hashes("RenderingServer", p_name);
		ASSERT_EQ(hashes.size(), 1) << p_name;
		MethodBind *old = ClassDB::get_method_with_compatibility("RenderingServer", p_name, hashes[0]);
		ASSERT_NE(old, nullptr) << p_name;
		std::vector<const Variant *> args;
		for (const Variant &arg : p_args) {
			args.push_back(&arg);
		}
		Callable::CallError error;
		old->call(&rs, args.data(), int(args.size()), error);
		EXPECT_EQ(error.error, Callable::CallError::CALL_OK) << p_name;
	}
};

TEST_F(RenderingServerBindsTest, ScriptNamesReachTheirOperations) {
	struct Case {
		const char *script_name;
		const char *operation;
	};
	const Case cases[] = {
		{ "force_sync", "sync" },
		{ "has_changed", "has_changed" },
		{ "get_test_cube", "get_test_cube" },
		{ "canvas_light_create", "canvas_light_create" },
		{ "canvas_occluder_polygon_create", "canvas_occluder_polygon_create" },
		{ "is_on_render_thread", "is_on_render_thread" },
	};
	for (const Case &c : cases) {
		rs.calls.clear();
		rs.call(c.script_name);
		ASSERT_EQ(rs.calls.size(), 1u) << c.script_name;
		EXPECT_EQ(rs.calls[0], c.operation) << c.script_name;
	}

	rs.calls.clear();
	rs.call("canvas_light_set_z_range", RID::from_uint64(7), -3, 9);
	rs.call("global_shader_parameter_add", StringName("tint"), RS::GLOBAL_VAR_TYPE_COLOR, Color(1.0f, 0.0f, 0.0f, 1.0f));
	rs.call("free_rid", RID::from_uint64(42));
	EXPECT_EQ(rs.calls, (std::vector<std::string>{ "canvas_light_set_z_range", "global_shader_parameter_add" }));
	ASSERT_EQ(rs.freed.size(), 1u);
	EXPECT_EQ(rs.freed[0].get_id(), 42u);

	// Operations only engine code reaches have no script method.
	for (const char *hidden : { "free", "draw", "sync", "finish", "shader_create_from_code", "shader_get_native_source_code", "material_create_from_shader", "canvas_light_set_directional_distance", "global_shader_parameters_clear", "_debug_canvas_item_get_rect", "canvas_set_parent", "canvas_item_set_debug_redraw", "canvas_item_get_debug_redraw" }) {
		EXPECT_FALSE(ClassDB::has_method("RenderingServer", hidden)) << hidden;
	}
}

TEST_F(RenderingServerBindsTest, ForceDrawDefaultsToSwappingWithNoFrameStep) {
	rs.call("force_draw");
	EXPECT_TRUE(rs.swap_buffers);
	EXPECT_EQ(rs.frame_step, 0.0);

	rs.call("force_draw", false, 0.25);
	EXPECT_FALSE(rs.swap_buffers);
	EXPECT_EQ(rs.frame_step, 0.25);
}

TEST_F(RenderingServerBindsTest, DefaultTextureParameterIndexDefaultsToZero) {
	rs.call("shader_set_default_texture_parameter", RID::from_uint64(1), StringName("tex"), RID::from_uint64(2));
	EXPECT_EQ(rs.default_texture_index, 0);
	rs.call("shader_set_default_texture_parameter", RID::from_uint64(1), StringName("tex"), RID::from_uint64(2), 3);
	EXPECT_EQ(rs.default_texture_index, 3);
	EXPECT_EQ(RID(rs.call("shader_get_default_texture_parameter", RID::from_uint64(1), StringName("tex"))).get_id(), 100u);
}

TEST_F(RenderingServerBindsTest, ShaderParameterListReachesScriptsAsDictionaries) {
	const Array list = rs.call("get_shader_parameter_list", RID::from_uint64(1));
	EXPECT_EQ(list.get_typed_builtin(), uint32_t(Variant::DICTIONARY));
	ASSERT_EQ(list.size(), 2);
	const Dictionary second = list[1];
	EXPECT_EQ(String(second["name"]), String("albedo"));
	EXPECT_EQ(int(second["type"]), int(Variant::COLOR));
}

TEST_F(RenderingServerBindsTest, CullingQueriesReturnIdsAndDefaultToNoScenario) {
	const Variant results[] = {
		rs.call("instances_cull_aabb", AABB(Vector3(), Vector3(1, 1, 1))),
		rs.call("instances_cull_ray", Vector3(), Vector3(0, 0, 1)),
		rs.call("instances_cull_convex", Array()),
	};
	for (const Variant &result : results) {
		ASSERT_EQ(result.get_type(), Variant::PACKED_INT64_ARRAY);
		const PackedInt64Array ids = result;
		ASSERT_EQ(ids.size(), 2);
		EXPECT_EQ(ids[0], 7);
		EXPECT_EQ(uint64_t(ids[1]), 0x8000000000000001ULL); // All 64 bits survive.
	}
	EXPECT_FALSE(rs.cull_scenario.is_valid());
	EXPECT_EQ(rs.convex_planes, 0);

	rs.call("instances_cull_ray", Vector3(), Vector3(0, 0, 1), RID::from_uint64(3));
	EXPECT_EQ(rs.cull_scenario.get_id(), 3u);
}

TEST_F(RenderingServerBindsTest, ConvexCullRefusesNonPlanesWithoutCulling) {
	Array convex;
	convex.push_back(Plane(Vector3(0, 1, 0), 1));
	convex.push_back(Plane(Vector3(1, 0, 0), 2));
	const PackedInt64Array ok = rs.call("instances_cull_convex", convex);
	EXPECT_EQ(ok.size(), 2);
	EXPECT_EQ(rs.convex_planes, 2);

	rs.convex_planes = -1;
	convex.push_back(Vector3(1, 2, 3));
	convex.push_back(Plane(Vector3(0, 0, 1), 3));
	ErrorCapture errors;
	const PackedInt64Array refused = rs.call("instances_cull_convex", convex);
	EXPECT_TRUE(refused.is_empty());
	EXPECT_EQ(rs.convex_planes, -1);
	EXPECT_TRUE(errors.contains("Condition \"v.get_type() != Variant::PLANE\" is true. Returning: PackedInt64Array()"));
}

TEST_F(RenderingServerBindsTest, CanvasItemDrawingDefaults) {
	const RID item = RID::from_uint64(9);
	const Color red(1.0f, 0.0f, 0.0f, 1.0f);
	rs.call("canvas_item_add_line", item, Vector2(), Vector2(1, 1), red);
	EXPECT_EQ(rs.last_canvas_call, "add_line -1.0 false");

	PackedInt32Array indices;
	indices.push_back(0);
	rs.call("canvas_item_add_triangle_array", item, indices, PackedVector2Array(), PackedColorArray());
	EXPECT_EQ(rs.last_canvas_call, "add_triangle_array 0 0 0 false -1");

	rs.call("canvas_item_add_nine_patch", item, Rect2(), Rect2(), RID(), Vector2(), Vector2());
	EXPECT_EQ(rs.last_canvas_call, "add_nine_patch 0 0 true " + std::string(String(Color(1.0f, 1.0f, 1.0f, 1.0f)).utf8().get_data()));

	rs.call("canvas_item_add_msdf_texture_rect_region", item, Rect2(), RID(), Rect2(), red);
	EXPECT_EQ(rs.last_canvas_call, "add_msdf " + std::string(String(red).utf8().get_data()) + " 0 1.0 1.0");

	rs.call("canvas_item_set_canvas_group_mode", item, RS::CANVAS_GROUP_MODE_CLIP_ONLY);
	EXPECT_EQ(rs.last_canvas_call, "group_mode 1 5.0 false 0.0 false");

	// The script rectangle of any item is empty; the server is not asked.
	rs.calls.clear();
	EXPECT_EQ(Rect2(rs.call("debug_canvas_item_get_rect", item)), Rect2());
	EXPECT_TRUE(rs.calls.empty());
}

TEST_F(RenderingServerBindsTest, LightFamiliesHaveNoDefaultsAndKeepEngineOnlyCallsHidden) {
	for (const char *hidden : { "shadow_atlas_create", "shadow_atlas_set_size", "shadow_atlas_set_quadrant_subdivision", "voxel_gi_get_bounds", "sdfgi_invalidate", "lightmap_set_shadowmask_textures", "lightmap_get_shadowmask_mode", "lightmap_set_shadowmask_mode" }) {
		EXPECT_FALSE(ClassDB::has_method("RenderingServer", hidden)) << hidden;
	}
	EXPECT_TRUE(ClassDB::has_method("RenderingServer", "directional_shadow_atlas_set_size"));
	EXPECT_TRUE(ClassDB::has_method("RenderingServer", "light_projectors_set_filter"));
	EXPECT_TRUE(ClassDB::has_method("RenderingServer", "gi_set_use_half_resolution"));

	const Variant size = 4096;
	const Variant *args[] = { &size };
	Callable::CallError error;
	rs.callp("directional_shadow_atlas_set_size", args, 1, error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_TOO_FEW_ARGUMENTS);

	EXPECT_EQ(ClassDB::get_method_argument_count("RenderingServer", "light_set_distance_fade"), 5);
	EXPECT_EQ(ClassDB::get_method_argument_count("RenderingServer", "decal_set_distance_fade"), 4);

	struct ConstCase {
		const char *method;
		bool is_const;
	};
	const ConstCase consts[] = {
		{ "voxel_gi_get_octree_size", true },
		{ "lightmap_get_probe_capture_sh", true },
		{ "lightmap_get_probe_capture_bsp_tree", true },
		{ "lightmap_create", false },
	};
	for (const ConstCase &c : consts) {
		MethodInfo info;
		ASSERT_TRUE(ClassDB::get_method_info("RenderingServer", c.method, &info)) << c.method;
		EXPECT_EQ((info.flags & METHOD_FLAG_CONST) != 0, c.is_const) << c.method;
	}

	MethodInfo set_param;
	ASSERT_TRUE(ClassDB::get_method_info("RenderingServer", "light_set_param", &set_param));
	ASSERT_EQ(set_param.arguments.size(), 3);
	EXPECT_EQ(set_param.arguments[1].type, Variant::INT);
	EXPECT_EQ(set_param.arguments[1].usage, 65542u);
}

TEST_F(RenderingServerBindsTest, TrailBindPosesTurnNonTransformsIntoIdentity) {
	const Transform3D moved(Basis(), Vector3(1, 2, 3));
	Array poses;
	poses.push_back(moved);
	poses.push_back(String("not a transform"));
	rs.call("particles_set_trail_bind_poses", RID::from_uint64(4), poses);
	ASSERT_EQ(rs.trail_poses.size(), 2);
	EXPECT_EQ(rs.trail_poses[0], moved);
	EXPECT_EQ(rs.trail_poses[1], Transform3D());
}

TEST_F(RenderingServerBindsTest, ParticleAndCameraMethodsTakeEveryArgument) {
	EXPECT_FALSE(ClassDB::has_method("RenderingServer", "particles_set_seed"));
	for (const char *getter : { "particles_get_emitting", "particles_is_inactive", "particles_get_current_aabb" }) {
		MethodInfo info;
		ASSERT_TRUE(ClassDB::get_method_info("RenderingServer", getter, &info)) << getter;
		EXPECT_EQ(info.flags & METHOD_FLAG_CONST, 0u) << getter;
		EXPECT_TRUE(info.default_args.is_empty()) << getter;
	}
	EXPECT_EQ(ClassDB::get_method_argument_count("RenderingServer", "particles_emit"), 6);
	EXPECT_EQ(ClassDB::get_method_argument_count("RenderingServer", "camera_set_perspective"), 4);
}

TEST_F(RenderingServerBindsTest, ViewportMethodsInRegistrationOrderWithTheirDefaults) {
	rs.call("viewport_attach_to_screen", RID::from_uint64(1));
	EXPECT_EQ(rs.attach, std::string(String(Rect2()).utf8().get_data()) + " 0");

	MethodInfo atlas;
	ASSERT_TRUE(ClassDB::get_method_info("RenderingServer", "viewport_set_positional_shadow_atlas_size", &atlas));
	ASSERT_EQ(atlas.default_args.size(), 1);
	EXPECT_EQ(atlas.default_args[0], Variant(false));

	for (const char *hidden : { "viewport_set_force_motion_vectors", "viewport_set_mesh_lod_threshold", "viewport_find_from_screen_attachment" }) {
		EXPECT_FALSE(ClassDB::has_method("RenderingServer", hidden)) << hidden;
	}

	List<MethodInfo> methods;
	ClassDB::get_method_list("RenderingServer", &methods, true);
	std::vector<std::string> names;
	for (const List<MethodInfo>::Element *e = methods.front(); e; e = e->next()) {
		names.push_back(String(e->get().name).utf8().get_data());
	}
	const auto position = [&](const char *p_name) {
		return std::find(names.begin(), names.end(), p_name) - names.begin();
	};
	const std::pair<const char *, const char *> registered_after[] = {
		{ "viewport_set_canvas_cull_mask", "viewport_set_render_direct_to_screen" },
		{ "viewport_set_environment_mode", "viewport_set_disable_2d" },
		{ "viewport_set_use_hdr_2d", "viewport_set_msaa_2d" },
		{ "canvas_item_add_circle", "canvas_item_add_line" },
		{ "canvas_item_add_ellipse", "canvas_item_add_circle" },
		{ "instance_teleport", "instance_geometry_set_transparency" },
		{ "environment_set_camera_id", "environment_set_background" },
		{ "multimesh_set_visible_instances", "multimesh_instance_get_custom_data" },
		{ "multimesh_set_buffer", "multimesh_get_visible_instances" },
		{ "environment_set_sky", "environment_set_camera_id" },
	};
	for (const auto &[later, earlier] : registered_after) {
		ASSERT_LT(position(later), std::ptrdiff_t(names.size())) << later;
		EXPECT_GT(position(later), position(earlier)) << later << " after " << earlier;
	}
}

TEST_F(RenderingServerBindsTest, EnvironmentDefaultsAndEngineOnlyCalls) {
	MethodInfo ambient;
	ASSERT_TRUE(ClassDB::get_method_info("RenderingServer", "environment_set_ambient_light", &ambient));
	ASSERT_EQ(ambient.default_args.size(), 4);
	EXPECT_EQ(ambient.default_args[0], Variant(0));
	EXPECT_EQ(ambient.default_args[1], Variant(1.0));
	EXPECT_EQ(ambient.default_args[1].get_type(), Variant::FLOAT);
	EXPECT_EQ(ambient.default_args[2], Variant(0.0));
	EXPECT_EQ(ambient.default_args[3], Variant(0));

	MethodInfo fog;
	ASSERT_TRUE(ClassDB::get_method_info("RenderingServer", "environment_set_fog", &fog));
	ASSERT_EQ(fog.default_args.size(), 1);
	EXPECT_EQ(fog.default_args[0], Variant(0));

	EXPECT_FALSE(ClassDB::has_method("RenderingServer", "environment_set_ssil"));
	EXPECT_TRUE(ClassDB::has_method("RenderingServer", "environment_set_ssil_quality"));
}

TEST_F(RenderingServerBindsTest, OlderSignaturesStayReachableByHash) {
	ClassDB::get_method("RenderingServer", "environment_set_fog"); // Completes the class's registration.
	struct Case {
		const char *name;
		int current_arguments;
	};
	const Case cases[] = {
		{ "multimesh_allocate_data", 6 },
		{ "environment_set_fog", 11 },
		{ "canvas_item_add_multiline", 5 },
		{ "canvas_item_add_rect", 4 },
		{ "canvas_item_add_circle", 5 },
	};
	for (const Case &c : cases) {
		MethodBind *current = ClassDB::get_method("RenderingServer", c.name);
		ASSERT_NE(current, nullptr) << c.name;
		EXPECT_EQ(current->get_argument_count(), c.current_arguments) << c.name;
		const Vector<uint32_t> hashes = ClassDB::get_method_compatibility_hashes("RenderingServer", c.name);
		ASSERT_EQ(hashes.size(), 1) << c.name;
		MethodBind *old = ClassDB::get_method_with_compatibility("RenderingServer", c.name, hashes[0]);
		ASSERT_NE(old, nullptr) << c.name;
		EXPECT_EQ(old->get_argument_count(), c.current_arguments - 1) << c.name;
	}

	const Color white(1.0f, 1.0f, 1.0f, 1.0f);
	call_old("multimesh_allocate_data", { RID(), 10, RS::MULTIMESH_TRANSFORM_3D });
	call_old("environment_set_fog", { RID(), true, white, 1.0, 0.0, 0.01, 0.0, 0.0, 0.0, 1.0 });
	call_old("canvas_item_add_multiline", { RID(), PackedVector2Array(), PackedColorArray() });
	call_old("canvas_item_add_rect", { RID(), Rect2(), white });
	EXPECT_EQ(rs.old_calls, "multimesh 1 000;fog mode 0;multiline -1.000000 0;rect 0;");
}

TEST_F(RenderingServerBindsTest, RemovedInterpolationMethodsWarnOnceAndDoNothing) {
	EXPECT_FALSE(ClassDB::has_method("RenderingServer", "instance_set_interpolated"));
	ErrorCapture errors;
	rs.calls.clear();
	call_old("instance_set_interpolated", { RID::from_uint64(1), true });
	call_old("instance_set_interpolated", { RID::from_uint64(1), false });
	call_old("instance_reset_physics_interpolation", { RID::from_uint64(1) });
	EXPECT_EQ(errors.count_reports(), 2u);
	EXPECT_TRUE(errors.contains("instance_set_interpolated() is deprecated."));
	EXPECT_TRUE(errors.contains("instance_reset_physics_interpolation() is deprecated."));
	EXPECT_TRUE(rs.calls.empty());
}

TEST_F(RenderingServerBindsTest, MeshMethodsAndFormatBits) {
	for (const char *hidden : { "mesh_set_blend_shape_count", "mesh_set_path", "mesh_get_path", "mesh_surface_make_offsets_from_format", "mesh_create_surface_data_from_arrays" }) {
		EXPECT_FALSE(ClassDB::has_method("RenderingServer", hidden)) << hidden;
	}
	MethodInfo get_surface;
	ASSERT_TRUE(ClassDB::get_method_info("RenderingServer", "mesh_get_surface", &get_surface));
	EXPECT_EQ(get_surface.flags & METHOD_FLAG_CONST, 0u);
	EXPECT_EQ(get_surface.return_info.type, Variant::DICTIONARY);

	MethodInfo from_arrays;
	ASSERT_TRUE(ClassDB::get_method_info("RenderingServer", "mesh_add_surface_from_arrays", &from_arrays));
	ASSERT_EQ(from_arrays.default_args.size(), 3);
	EXPECT_EQ(from_arrays.default_args[0].get_type(), Variant::ARRAY);
	EXPECT_EQ(from_arrays.default_args[1].get_type(), Variant::DICTIONARY);
	EXPECT_EQ(from_arrays.default_args[2], Variant(0));

	// The surface format word is a bit field of ArrayFormat wherever scripts
	// hand it in.
	const struct {
		const char *method;
		int argument;
	} format_args[] = {
		{ "mesh_surface_get_format_offset", 0 },
		{ "mesh_surface_get_format_vertex_stride", 0 },
		{ "mesh_surface_get_format_normal_tangent_stride", 0 },
		{ "mesh_surface_get_format_attribute_stride", 0 },
		{ "mesh_surface_get_format_skin_stride", 0 },
		{ "mesh_surface_get_format_index_stride", 0 },
		{ "mesh_add_surface_from_arrays", 5 },
	};
	for (const auto &c : format_args) {
		MethodInfo info;
		ASSERT_TRUE(ClassDB::get_method_info("RenderingServer", c.method, &info)) << c.method;
		ASSERT_GT(info.arguments.size(), c.argument) << c.method;
		expect_flag_set_info(info.arguments[c.argument], "RenderingServer.ArrayFormat", c.method);
	}
	expect_enum_info(from_arrays.arguments[1], "RenderingServer.PrimitiveType", "primitive");
	// An integer format still reaches the computation.
	MethodBind *index_stride = ClassDB::get_method("RenderingServer", "mesh_surface_get_format_index_stride");
	ASSERT_NE(index_stride, nullptr);
	const Variant format = int64_t(RenderingServer::ARRAY_FORMAT_VERTEX | RenderingServer::ARRAY_FORMAT_INDEX);
	const Variant vertices = 70000;
	const Variant *args[] = { &format, &vertices };
	Callable::CallError error;
	EXPECT_EQ(index_stride->call(&rs, args, 2, error), Variant(4));
	EXPECT_EQ(error.error, Callable::CallError::CALL_OK);

	EXPECT_TRUE(ClassDB::is_enum_bitfield("RenderingServer", "ArrayFormat"));
	EXPECT_FALSE(ClassDB::is_enum_bitfield("RenderingServer", "ArrayType"));
	List<StringName> members;
	ClassDB::get_enum_constants("RenderingServer", "ArrayFormat", &members);
	EXPECT_EQ(members.size(), 33);
}

TEST_F(RenderingServerBindsTest, GlobalParameterListIsTypedAsStringName) {
	rs.global_names.push_back(StringName("a"));
	rs.global_names.push_back(StringName("b"));
	const Variant result = rs.call("global_shader_parameter_get_list");
	ASSERT_EQ(result.get_type(), Variant::ARRAY);
	const Array list = result;
	EXPECT_EQ(list.get_typed_builtin(), uint32_t(Variant::STRING_NAME));
	ASSERT_EQ(list.size(), 2);
	EXPECT_EQ(list[0].get_type(), Variant::STRING_NAME);
	EXPECT_EQ(StringName(list[1]), StringName("b"));
}

TEST_F(RenderingServerBindsTest, RenderLoopPropertyUsesItsAccessors) {
	bool valid = false;
	rs.set("render_loop_enabled", false, &valid);
	EXPECT_TRUE(valid);
	EXPECT_FALSE(rs.is_render_loop_enabled());
	EXPECT_EQ(rs.get("render_loop_enabled"), Variant(false));
}

TEST_F(RenderingServerBindsTest, ConstantsEnumerationsAndSignals) {
	struct Case {
		const char *name;
		int64_t value;
	};
	const Case cases[] = {
		{ "NO_INDEX_ARRAY", -1 },
		{ "CANVAS_LAYER_MIN", -2147483648LL },
		{ "MAX_MESH_SURFACES", 256 },
		{ "SHADER_MAX", 5 },
		{ "ARRAY_CUSTOM_COUNT", 4 },
		{ "ARRAY_FLAG_FORMAT_VERSION_2", 34359738368LL },
		{ "ARRAY_FLAG_COMPRESS_ATTRIBUTES", 536870912 },
		{ "ARRAY_FORMAT_BLEND_SHAPE_MASK", 7 },
		{ "BLEND_SHAPE_MODE_RELATIVE", 1 },
		{ "COMPOSITOR_EFFECT_FLAG_NEEDS_SEPARATE_SPECULAR", 16 },
		{ "COMPOSITOR_EFFECT_CALLBACK_TYPE_ANY", -1 },
		{ "ENV_BG_MAX", 6 },
		{ "ENV_TONE_MAPPER_AGX", 4 },
		{ "DOF_BLUR_QUALITY_HIGH", 3 },
		{ "VIEWPORT_SCALING_3D_MODE_MAX", 5 },
		{ "VIEWPORT_DEBUG_DRAW_INTERNAL_BUFFER", 26 },
		{ "VIEWPORT_VRS_UPDATE_MAX", 3 },
		{ "PARTICLES_EMIT_FLAG_CUSTOM", 16 },
		{ "PARTICLES_COLLISION_HEIGHTFIELD_RESOLUTION_8192", 5 },
		{ "PARTICLES_COLLISION_HEIGHTFIELD_RESOLUTION_MAX", 6 },
		{ "FOG_VOLUME_SHAPE_MAX", 5 },
		{ "LIGHT_PARAM_INTENSITY", 20 },
		{ "LIGHT_PARAM_MAX", 21 },
		{ "SHADOW_QUALITY_MAX", 6 },
		{ "DECAL_TEXTURE_MAX", 4 },
		{ "LIGHT_OMNI_SHADOW_CUBE", 1 },
		{ "CANVAS_ITEM_TEXTURE_FILTER_MAX", 7 },
		{ "CANVAS_ITEM_TEXTURE_REPEAT_MAX", 4 },
		{ "CANVAS_GROUP_MODE_TRANSPARENT", 3 },
		{ "INSTANCE_MAX", 13 },
		{ "INSTANCE_GEOMETRY_MASK", 14 },
		{ "INSTANCE_FLAG_IGNORE_OCCLUSION_CULLING", 3 },
		{ "BAKE_CHANNEL_EMISSION", 3 },
		{ "MATERIAL_RENDER_PRIORITY_MIN", -128 },
		{ "MATERIAL_RENDER_PRIORITY_MAX", 127 },
		{ "CANVAS_LIGHT_FILTER_MAX", 3 },
		{ "GLOBAL_VAR_TYPE_RECT2", 18 },
		{ "GLOBAL_VAR_TYPE_MAX", 29 },
		{ "RENDERING_INFO_PIPELINE_COMPILATIONS_SPECIALIZATION", 10 },
		{ "PIPELINE_SOURCE_MAX", 5 },
		{ "SPLASH_STRETCH_MODE_IGNORE", 5 },
		{ "FEATURE_MULTITHREADED", 1 },
	};
	for (const Case &c : cases) {
		bool found = false;
		EXPECT_EQ(ClassDB::get_integer_constant("RenderingServer", c.name, &found), c.value) << c.name;
		EXPECT_TRUE(found) << c.name;
	}
	EXPECT_EQ(int(RS::GLOBAL_VAR_TYPE_MAX), 29);
	EXPECT_EQ(int(RS::RENDERING_INFO_PIPELINE_COMPILATIONS_SPECIALIZATION), 10);

	for (const char *signal : { "frame_pre_draw", "frame_post_draw" }) {
		MethodInfo info;
		ASSERT_TRUE(ClassDB::get_signal("RenderingServer", signal, &info)) << signal;
		EXPECT_TRUE(info.arguments.is_empty()) << signal;
	}
}

TEST_F(RenderingServerBindsTest, InternalResourcesAreFreedInOrderWhenSet) {
	rs.set_cached(RID::from_uint64(3), RID(), RID::from_uint64(5));
	rs.free_internal_rids();
	ASSERT_EQ(rs.freed.size(), 2u);
	EXPECT_EQ(rs.freed[0].get_id(), 3u);
	EXPECT_EQ(rs.freed[1].get_id(), 5u);
}

TEST_F(RenderingServerBindsTest, NoRenderingDevice) {
	EXPECT_EQ(rs.get_rendering_device(), nullptr);
	EXPECT_EQ(rs.create_local_rendering_device(), nullptr);
}

} // namespace
