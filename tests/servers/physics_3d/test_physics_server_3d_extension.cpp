#include "servers/physics_3d/physics_server_3d_extension.h"

#include "core/config/project_settings.h"
#include "tests/support/scripted_instance.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

class PhysicsServer3DExtensionTest : public ::testing::Test {
protected:
	ProjectSettings *settings = nullptr;

	static void SetUpTestSuite() {
		ClassDB::register_abstract_class<PhysicsDirectBodyState3D>();
		ClassDB::register_abstract_class<PhysicsDirectSpaceState3D>();
		ClassDB::register_abstract_class<PhysicsServer3D>();
		ClassDB::register_class<PhysicsDirectBodyState3DExtension>(true);
		ClassDB::register_class<PhysicsDirectSpaceState3DExtension>(true);
		ClassDB::register_class<PhysicsServer3DExtension>(true);
	}
	void SetUp() override { settings = memnew(ProjectSettings); }
	void TearDown() override { memdelete(settings); }
};

Array rids(std::initializer_list<uint64_t> p_ids) {
	Array out;
	for (uint64_t id : p_ids) {
		out.push_back(RID::from_uint64(id));
	}
	return out;
}

TEST_F(PhysicsServer3DExtensionTest, ScriptMotionTestSeesItsExclusionsAndNestedTestsKeepTheOuterOnes) {
	PhysicsServer3DExtension *server = memnew(PhysicsServer3DExtension);
	ScriptedInstance *script = memnew(ScriptedInstance);
	std::vector<std::string> seen;
	auto excluded = [&](uint64_t p_body) { return server->body_test_motion_is_excluding_body(RID::from_uint64(p_body)); };
	script->methods["_body_test_motion"] = [&](const Variant **p_args, int p_argcount, Callable::CallError &) -> Variant {
		const RID body = *p_args[0];
		if (body == RID::from_uint64(1)) {
			seen.push_back(std::string("outer ") + (excluded(10) ? "10" : "-") + (excluded(20) ? "20" : "-"));
			PhysicsServer3D::MotionParameters inner;
			inner.exclude_bodies.insert(RID::from_uint64(20));
			server->body_test_motion(RID::from_uint64(2), inner, nullptr);
			seen.push_back(std::string("outer again ") + (excluded(10) ? "10" : "-") + (excluded(20) ? "20" : "-"));
			seen.push_back(server->body_test_motion_is_excluding_object(ObjectID(uint64_t(42))) ? "object 42" : "no object");
		} else {
			seen.push_back(std::string("inner ") + (excluded(10) ? "10" : "-") + (excluded(20) ? "20" : "-"));
		}
		// The result record's address arrives as an integer; scripts cannot write through it.
		seen.push_back(std::to_string(p_argcount) + (int64_t(*p_args[7]) != 0 ? " with result" : " without result"));
		return true;
	};
	server->set_script_instance(script);

	PhysicsServer3D::MotionParameters outer;
	outer.exclude_bodies.insert(RID::from_uint64(10));
	outer.exclude_objects.insert(ObjectID(uint64_t(42)));
	PhysicsServer3D::MotionResult result;
	EXPECT_TRUE(server->body_test_motion(RID::from_uint64(1), outer, &result));
	const std::vector<std::string> expected = { "outer 10-", "inner -20", "8 without result", "outer again 10-", "object 42", "8 with result" };
	EXPECT_EQ(seen, expected);
	// Outside a motion test nothing is excluded.
	EXPECT_FALSE(excluded(10));
	EXPECT_FALSE(server->body_test_motion_is_excluding_object(ObjectID(uint64_t(42))));
	server->set_script_instance(nullptr);
	memdelete(server);
}

TEST_F(PhysicsServer3DExtensionTest, OperationsReachTheirOverridablesAndMissingOnesAreReportedOnce) {
	PhysicsServer3DExtension *server = memnew(PhysicsServer3DExtension);
	ScriptedInstance *script = memnew(ScriptedInstance);
	script->methods["_body_create"] = [](const Variant **, int, Callable::CallError &) -> Variant { return RID::from_uint64(99); };
	script->methods["_body_get_collision_exceptions"] = [](const Variant **, int, Callable::CallError &) -> Variant { return rids({ 7, 8 }); };
	script->methods["_area_set_param"] = [](const Variant **, int, Callable::CallError &) -> Variant { return Variant(); };
	server->set_script_instance(script);

	EXPECT_EQ(server->body_create(), RID::from_uint64(99));
	List<RID> exceptions;
	exceptions.push_back(RID::from_uint64(1));
	server->body_get_collision_exceptions(RID::from_uint64(99), &exceptions);
	ASSERT_EQ(exceptions.size(), 3); // appended, not replaced
	EXPECT_EQ(exceptions.back()->get(), RID::from_uint64(8));
	server->area_set_param(RID::from_uint64(3), PhysicsServer3D::AREA_PARAM_GRAVITY, 9.8);
	const ScriptedInstance::Received &call = script->received.back();
	EXPECT_EQ(call.method, "_area_set_param");
	ASSERT_EQ(call.argcount, 3);
	EXPECT_EQ(int(*&call.args[1]), int(PhysicsServer3D::AREA_PARAM_GRAVITY));

	ErrorCapture errors;
	EXPECT_FALSE(server->space_create().is_valid());
	EXPECT_FALSE(server->space_create().is_valid());
	EXPECT_EQ(server->shape_get_type(RID()), PhysicsServer3D::SHAPE_WORLD_BOUNDARY);
	std::vector<std::string> lines = errors.lines();
	EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string &l) { return l.find("Required virtual method PhysicsServer3DExtension::_space_create must be overridden before calling.") != std::string::npos; }), 1);
	server->set_script_instance(nullptr);
	memdelete(server);
}

TEST_F(PhysicsServer3DExtensionTest, OverridablesAreRegisteredInTheirFamiliesOrder) {
	List<MethodInfo> methods;
	ClassDB::get_virtual_methods("PhysicsServer3DExtension", &methods, true);
	ASSERT_EQ(methods.size(), 194);
	std::vector<std::string> names;
	int consts = 0;
	for (const List<MethodInfo>::Element *e = methods.front(); e; e = e->next()) {
		names.push_back(String(e->get().name).utf8().get_data());
		consts += (e->get().flags & METHOD_FLAG_CONST) ? 1 : 0;
	}
	EXPECT_EQ(consts, 66);
	auto index_of = [&](const char *p_name) { return std::find(names.begin(), names.end(), p_name) - names.begin(); };
	EXPECT_EQ(index_of("_shape_set_margin"), index_of("_shape_set_custom_solver_bias") + 1);
	EXPECT_EQ(index_of("_area_set_ray_pickable") + 1, index_of("_area_set_monitor_callback"));
	EXPECT_EQ(index_of("_joint_get_type"), index_of("_generic_6dof_joint_get_flag") + 1);
	EXPECT_EQ(names.back(), "_get_process_info");
	EXPECT_TRUE(ClassDB::has_method("PhysicsServer3DExtension", "body_test_motion_is_excluding_object"));
	List<MethodInfo> body_methods;
	ClassDB::get_virtual_methods("PhysicsDirectBodyState3DExtension", &body_methods, true);
	ASSERT_EQ(body_methods.size(), 50);
	EXPECT_EQ(body_methods.front()->next()->get().name, "_get_total_linear_damp");

	for (const List<MethodInfo>::Element *e = methods.front(); e; e = e->next()) {
		if (e->get().name == "_body_test_motion") {
			EXPECT_EQ(e->get().flags, METHOD_FLAG_VIRTUAL | METHOD_FLAG_VIRTUAL_REQUIRED | METHOD_FLAG_CONST);
			ASSERT_EQ(e->get().arguments.size(), 8u);
			EXPECT_EQ(e->get().arguments[7].hint, PROPERTY_HINT_INT_IS_POINTER);
			EXPECT_EQ(e->get().arguments[7].hint_string, "PhysicsServer3DExtensionMotionResult");
		}
		if (e->get().name == "_generic_6dof_joint_set_flag") {
			EXPECT_EQ(String(e->get().arguments[1].class_name), "Vector3.Axis");
			EXPECT_EQ(String(e->get().arguments[2].class_name), "PhysicsServer3D.G6DOFJointAxisFlag");
		}
	}
}

TEST_F(PhysicsServer3DExtensionTest, SpaceStateQueriesForwardTheirFieldsAndTheExclusionSet) {
	PhysicsDirectSpaceState3DExtension *space = memnew(PhysicsDirectSpaceState3DExtension);
	ScriptedInstance *script = memnew(ScriptedInstance);
	bool excluded_inside = false;
	script->methods["_intersect_ray"] = [&](const Variant **p_args, int p_argcount, Callable::CallError &) -> Variant {
		excluded_inside = space->is_body_excluded_from_query(RID::from_uint64(5));
		return p_argcount == 9 && int64_t(*p_args[2]) == 2147483648LL && bool(*p_args[6]);
	};
	script->methods["_collide_shape"] = [&](const Variant **, int, Callable::CallError &) -> Variant { return true; };
	space->set_script_instance(script);

	PhysicsDirectSpaceState3D::RayParameters ray;
	ray.collision_mask = 0x80000000u;
	ray.exclude.insert(RID::from_uint64(5));
	PhysicsDirectSpaceState3D::RayResult result;
	EXPECT_TRUE(space->intersect_ray(ray, result));
	EXPECT_TRUE(excluded_inside);
	EXPECT_FALSE(space->is_body_excluded_from_query(RID::from_uint64(5)));

	// A count the implementation left at a huge value is clamped to the pairs asked for.
	int count = 1 << 30;
	Vector3 points[4];
	EXPECT_TRUE(space->collide_shape(PhysicsDirectSpaceState3D::ShapeParameters(), points, 2, count));
	EXPECT_EQ(count, 2);

	ErrorCapture errors;
	EXPECT_EQ(space->get_closest_point_to_object_volume(RID(), Vector3(1, 1, 1)), Vector3());
	EXPECT_TRUE(errors.contains("physics_server_3d_extension.h:142"));
	space->set_script_instance(nullptr);
	memdelete(space);
}

TEST_F(PhysicsServer3DExtensionTest, BodyStateForwardsToTheScriptAndChecksTheSpaceStateClass) {
	PhysicsDirectBodyState3DExtension *state = memnew(PhysicsDirectBodyState3DExtension);
	PhysicsDirectSpaceState3DExtension *space = memnew(PhysicsDirectSpaceState3DExtension);
	ScriptedInstance *script = memnew(ScriptedInstance);
	Vector3 applied;
	script->methods["_get_step"] = [](const Variant **, int, Callable::CallError &) -> Variant { return 0.5; };
	script->methods["_apply_force"] = [&](const Variant **p_args, int, Callable::CallError &) -> Variant { return applied = *p_args[1], Variant(); };
	Object *answer = space;
	script->methods["_get_space_state"] = [&](const Variant **, int, Callable::CallError &) -> Variant { return answer; };
	state->set_script_instance(script);
	EXPECT_FLOAT_EQ(state->get_step(), 0.5f);
	state->call("apply_force", Vector3(1, 0, 0), Vector3(0, 2, 0));
	EXPECT_EQ(applied, Vector3(0, 2, 0));
	EXPECT_EQ(state->get_space_state(), space);
	answer = state; // not a space state
	EXPECT_EQ(state->get_space_state(), nullptr);
	state->set_script_instance(nullptr);
	memdelete(space);
	memdelete(state);
}

} // namespace
