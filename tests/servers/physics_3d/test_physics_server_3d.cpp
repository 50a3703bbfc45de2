#include "servers/physics_3d/physics_server_3d.h"

#include "servers/physics_3d/physics_query_parameters_3d.h"
#include "servers/physics_3d/physics_server_3d_dummy.h"

#include "core/config/project_settings.h"
#include "core/object/callable_method_pointer.h"
#include "tests/support/physics_server_2d_fake.h"
#include "tests/support/physics_server_3d_fake.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// A body state whose getters answer fixed values and log their calls.
class ScriptedBodyState3D : public PhysicsDirectBodyState3DDummy {
	VXCLASS(ScriptedBodyState3D, PhysicsDirectBodyState3DDummy);

public:
	real_t step = 0, linear_damp = 0, angular_damp = 0;
	Vector3 gravity, linear_velocity, angular_velocity;
	ObjectID collider;
	std::vector<std::string> calls;
	Vector3 last_force = Vector3(-1, -1, -1), last_position = Vector3(-1, -1, -1);

	Vector3 get_total_gravity() const override { return log("gravity"), gravity; }
	real_t get_total_linear_damp() const override { return log("linear_damp"), linear_damp; }
	real_t get_total_angular_damp() const override { return log("angular_damp"), angular_damp; }
	void set_linear_velocity(const Vector3 &p_velocity) override { log("set_linear"), linear_velocity = p_velocity; }
	Vector3 get_linear_velocity() const override { return log("linear_velocity"), linear_velocity; }
	void set_angular_velocity(const Vector3 &p_velocity) override { log("set_angular"), angular_velocity = p_velocity; }
	Vector3 get_angular_velocity() const override { return log("angular_velocity"), angular_velocity; }
	void apply_central_impulse(const Vector3 &p_impulse) override { last_force = p_impulse; }
	void apply_force(const Vector3 &p_force, const Vector3 &p_position) override { last_force = p_force, last_position = p_position; }
	ObjectID get_contact_collider_id(int) const override { return collider; }
	Object *get_contact_collider_object(int p_contact_idx) const override { return PhysicsDirectBodyState3D::get_contact_collider_object(p_contact_idx); }
	real_t get_step() const override { return log("step"), step; }
	void integrate_forces() override { PhysicsDirectBodyState3D::integrate_forces(); }

private:
	void log(const char *p_what) const { const_cast<ScriptedBodyState3D *>(this)->calls.push_back(p_what); }
};

// A handler that overrides the natives, as the soft body node's does.
class RecordingHandler : public PhysicsServer3DRenderingServerHandler {
	VXCLASS(RecordingHandler, PhysicsServer3DRenderingServerHandler);

public:
	std::vector<std::string> calls;
	void set_vertex(int p_vertex_id, const Vector3 &) override { calls.push_back("vertex " + std::to_string(p_vertex_id)); }
	void set_normal(int p_vertex_id, const Vector3 &) override { calls.push_back("normal " + std::to_string(p_vertex_id)); }
	void set_aabb(const AABB &) override { calls.push_back("aabb"); }
};

// Creators the manager calls.
class ServerMaker3D : public Object {
	VXCLASS(ServerMaker3D, Object);

public:
	Variant make_fake() { return Variant(memnew(FakePhysicsServer3D)); }
	Variant make_2d_server() { return Variant(memnew(FakePhysicsServer2D)); }
};

class PhysicsServer3DTest : public ::testing::Test {
protected:
	ProjectSettings *settings = nullptr;

	static void SetUpTestSuite() {
		ClassDB::register_abstract_class<PhysicsDirectBodyState3D>();
		ClassDB::register_abstract_class<PhysicsDirectSpaceState3D>();
		ClassDB::register_class<PhysicsServer3DRenderingServerHandler>();
		ClassDB::register_abstract_class<PhysicsServer3D>();
		ClassDB::register_abstract_class<PhysicsServer2D>();
		ClassDB::register_class<PhysicsDirectBodyState3DDummy>();
		ClassDB::register_class<ScriptedBodyState3D>();
		ClassDB::register_class<RecordingHandler>();
		ClassDB::register_class<FakePhysicsServer3D>();
		ClassDB::register_class<FakePhysicsServer2D>();
		ClassDB::register_class<ServerMaker3D>();
		ClassDB::register_class<PhysicsTestMotionParameters3D>();
		ClassDB::register_class<PhysicsTestMotionResult3D>();
	}
	void SetUp() override { settings = memnew(ProjectSettings); }
	void TearDown() override { memdelete(settings); }
};

TEST_F(PhysicsServer3DTest, IntegrateForcesAddsGravityThenDampsEveryAxis) {
	struct Case {
		real_t step, linear_damp, angular_damp;
		Vector3 expected_linear, expected_angular;
	};
	// Start: linear (10, 0, 0), angular (4, -2, 1), gravity (0, -100, 0).
	const Case cases[] = {
		{ 0.0f, 1.0f, 1.0f, Vector3(10, 0, 0), Vector3(4, -2, 1) }, // no step: unchanged
		{ 0.1f, 1.0f, 5.0f, Vector3(9, -9, 0), Vector3(2, -1, 0.5f) }, // damping also scales this step's gravity
		{ 0.5f, 2.0f, 3.0f, Vector3(), Vector3() }, // damp x step >= 1 stops the body
		{ 0.1f, -1.0f, 0.0f, Vector3(11, -11, 0), Vector3(4, -2, 1) }, // negative damping speeds it up
	};
	for (const Case &c : cases) {
		ScriptedBodyState3D *state = memnew(ScriptedBodyState3D);
		state->step = c.step;
		state->linear_damp = c.linear_damp;
		state->angular_damp = c.angular_damp;
		state->linear_velocity = Vector3(10, 0, 0);
		state->angular_velocity = Vector3(4, -2, 1);
		state->gravity = Vector3(0, -100, 0);
		state->integrate_forces();
		EXPECT_TRUE(state->linear_velocity.is_equal_approx(c.expected_linear)) << c.step;
		EXPECT_TRUE(state->angular_velocity.is_equal_approx(c.expected_angular)) << c.step;
		// The 2D order, although the two damps swap slots in 3D.
		const std::vector<std::string> order = { "step", "linear_velocity", "gravity", "angular_velocity", "linear_damp", "angular_damp", "set_linear", "set_angular" };
		EXPECT_EQ(state->calls, order);
		memdelete(state);
	}
}

TEST_F(PhysicsServer3DTest, BodyStateBindingsTakeZeroVectorDefaultsAndFollowTheObjectDatabase) {
	ScriptedBodyState3D *state = memnew(ScriptedBodyState3D);
	// Unlike 2D, the central impulse may be left out.
	state->call("apply_central_impulse");
	EXPECT_EQ(state->last_force, Vector3());
	state->call("apply_force", Vector3(1, 2, 3));
	EXPECT_EQ(state->last_force, Vector3(1, 2, 3));
	EXPECT_EQ(state->last_position, Vector3());

	List<MethodInfo> methods;
	ClassDB::get_method_list("PhysicsDirectBodyState3D", &methods, true);
	ASSERT_EQ(methods.size(), 50);
	EXPECT_EQ(methods.front()->next()->get().name, "get_total_linear_damp");
	bool valid = true;
	state->set("inverse_inertia_tensor", Basis(), &valid);
	EXPECT_FALSE(valid); // read-only

	Object *other = memnew(Object);
	state->collider = other->get_instance_id();
	EXPECT_EQ(state->get_contact_collider_object(0), other);
	memdelete(other);
	EXPECT_EQ(state->get_contact_collider_object(0), nullptr);
	memdelete(state);
}

TEST_F(PhysicsServer3DTest, SingletonIsClearedOnlyByItsOwnServerAndSettingsAreKept) {
	EXPECT_EQ(PhysicsServer3D::get_singleton(), nullptr);
	FakePhysicsServer3D *first = memnew(FakePhysicsServer3D);
	EXPECT_DOUBLE_EQ(double(settings->get_setting("physics/3d/default_gravity")), 9.8);
	EXPECT_EQ(Vector3(settings->get_setting("physics/3d/default_gravity_vector")), Vector3(0, -1, 0));
	EXPECT_EQ(double(settings->get_setting("physics/3d/sleep_threshold_angular")), 0.13962634015954636);
	EXPECT_EQ(int64_t(settings->get_setting("physics/3d/solver/solver_iterations")), 16);
	EXPECT_DOUBLE_EQ(double(settings->get_setting("physics/3d/solver/contact_max_allowed_penetration")), 0.01);
	EXPECT_FALSE(settings->has_setting("physics/3d/solver/default_constraint_bias"));
	const PropertyInfo *gravity = settings->get_custom_property_info().getptr("physics/3d/default_gravity");
	ASSERT_NE(gravity, nullptr);
	String suffix;
	suffix.append_utf8("suffix:m/s\u00b2");
	EXPECT_TRUE(gravity->hint_string.ends_with(suffix));

	settings->set_setting("physics/3d/default_gravity", 3.0);
	FakePhysicsServer3D *second = memnew(FakePhysicsServer3D);
	EXPECT_DOUBLE_EQ(double(settings->get_setting("physics/3d/default_gravity")), 3.0);
	EXPECT_EQ(PhysicsServer3D::get_singleton(), second);
	memdelete(first);
	EXPECT_EQ(PhysicsServer3D::get_singleton(), second);
	memdelete(second);
	EXPECT_EQ(PhysicsServer3D::get_singleton(), nullptr);
}

TEST_F(PhysicsServer3DTest, ShapeCreateDispatchesByTypeAndRefusesOthersSilently) {
	FakePhysicsServer3D *server = memnew(FakePhysicsServer3D);
	EXPECT_TRUE(server->shape_create(PhysicsServer3D::SHAPE_SPHERE).is_valid());
	EXPECT_TRUE(server->shape_create(PhysicsServer3D::SHAPE_BOX).is_valid());
	EXPECT_EQ(server->take_log(), std::vector<std::string>({ "sphere_shape_create", "box_shape_create" }));
	ErrorCapture errors;
	for (int type : { int(PhysicsServer3D::SHAPE_SOFT_BODY), 11, -1 }) {
		EXPECT_FALSE(server->shape_create(PhysicsServer3D::ShapeType(type)).is_valid()) << type;
	}
	EXPECT_TRUE(server->take_log().empty());
	EXPECT_TRUE(errors.lines().empty());
	memdelete(server);
}

TEST_F(PhysicsServer3DTest, ScriptBindingsFollowTheRegistrationOrder) {
	List<MethodInfo> methods;
	ClassDB::get_method_list("PhysicsServer3D", &methods, true);
	std::vector<std::string> names;
	for (const List<MethodInfo>::Element *e = methods.front(); e; e = e->next()) {
		names.push_back(String(e->get().name).utf8().get_data());
	}
	auto index_of = [&](const char *p_name) { return std::find(names.begin(), names.end(), p_name) - names.begin(); };
	EXPECT_EQ(names.size(), 175u);
	EXPECT_EQ(index_of("area_set_shape_disabled") + 1, index_of("area_get_shape_count"));
	EXPECT_EQ(index_of("cone_twist_joint_get_param") + 1, index_of("joint_get_type"));
	EXPECT_EQ(index_of("body_test_motion") + 1, index_of("body_get_direct_state"));
	EXPECT_EQ(names.back(), "get_process_info");
	for (const char *native : { "init", "step", "sync", "finish", "is_flushing_queries", "body_get_user_flags", "joint_make_hinge_simple", "soft_body_get_collision_exceptions", "space_get_contacts", "shape_get_custom_solver_bias" }) {
		EXPECT_FALSE(ClassDB::has_method("PhysicsServer3D", native)) << native;
	}
	EXPECT_EQ(ClassDB::get_method("PhysicsServer3D", "body_apply_impulse")->get_default_argument_count(), 1);
	EXPECT_EQ(ClassDB::get_method("PhysicsServer3D", "body_apply_central_impulse")->get_default_argument_count(), 0);
	const Vector<Variant> &defaults = ClassDB::get_method("PhysicsServer3D", "area_add_shape")->get_default_arguments();
	ASSERT_EQ(defaults.size(), 2);
	EXPECT_EQ(Transform3D(defaults[0]), Transform3D());

	// Constants: 148 in all, grouped by enumeration, none a bitfield, listed
	// where the joint methods of their enumeration are bound.
	List<String> constants;
	ClassDB::get_integer_constant_list("PhysicsServer3D", &constants, true);
	EXPECT_EQ(constants.size(), 148);
	EXPECT_EQ(constants.front()->get(), "JOINT_TYPE_PIN");
	EXPECT_EQ(constants.back()->get(), "BODY_AXIS_ANGULAR_Z");
	EXPECT_EQ(ClassDB::get_integer_constant("PhysicsServer3D", "BODY_AXIS_ANGULAR_Z"), 32);
	EXPECT_EQ(ClassDB::get_integer_constant("PhysicsServer3D", "G6DOF_JOINT_ANGULAR_ERP"), 16);
	EXPECT_EQ(ClassDB::get_integer_constant_enum("PhysicsServer3D", "BODY_AXIS_LINEAR_Y", true), StringName("BodyAxis"));
	EXPECT_FALSE(ClassDB::is_enum_bitfield("PhysicsServer3D", "BodyAxis", true));
	MethodInfo info;
	ASSERT_TRUE(ClassDB::get_method_info("PhysicsServer3D", "body_set_axis_lock", &info));
	EXPECT_TRUE(info.arguments[1].usage & PROPERTY_USAGE_CLASS_IS_ENUM);
}

TEST_F(PhysicsServer3DTest, ScriptMotionTestPassesTheRecordsAndClampsTheCollisionCount) {
	FakePhysicsServer3D *server = memnew(FakePhysicsServer3D);
	Ref<PhysicsTestMotionParameters3D> params;
	params.instantiate();
	EXPECT_FLOAT_EQ(params->get_margin(), 0.001f);
	EXPECT_EQ(params->get_max_collisions(), 1);
	params->set_motion(Vector3(5, 0, 0));
	Array bodies;
	bodies.push_back(RID::from_uint64(3));
	params->set_exclude_bodies(bodies);
	Array objects;
	objects.push_back(int64_t(42));
	{
		ErrorCapture errors;
		objects.push_back(int64_t(0));
		params->set_exclude_objects(objects);
		EXPECT_TRUE(errors.contains("Condition \"object_id.is_null()\" is true. Continuing."));
	}
	EXPECT_EQ(params->get_exclude_objects().size(), 1);

	Ref<PhysicsTestMotionResult3D> result;
	result.instantiate();
	const RID body = RID::from_uint64(1);
	EXPECT_TRUE(bool(server->call("body_test_motion", body, Variant(params.ptr()), Variant(result.ptr()))));
	EXPECT_EQ(server->motion_seen, Vector3(5, 0, 0));
	EXPECT_TRUE(server->motion_excluded_body);
	EXPECT_TRUE(server->motion_excluded_object);
	EXPECT_EQ(result->get_travel(), Vector3(2, 0, 0));
	EXPECT_EQ(result->get_collision_count(), 1);
	EXPECT_EQ(result->get_collider(), nullptr); // no live object with that id

	// A count beyond the 32 slots is read as 32; the getters stay inside.
	server->claimed_collisions = 1000;
	server->_body_test_motion(body, params, result);
	EXPECT_EQ(result->get_collision_count(), PhysicsServer3D::MotionResult::MAX_COLLISIONS);
	EXPECT_EQ(result->get_collision_point(31), Vector3(31, 0, 0));
	{
		ErrorCapture errors;
		EXPECT_EQ(result->get_collision_point(32), Vector3());
		EXPECT_TRUE(errors.contains("p_collision_index"));
	}

	EXPECT_TRUE(bool(server->call("body_test_motion", body, Variant(params.ptr()))));
	EXPECT_FALSE(server->motion_had_result);
	ErrorCapture errors;
	EXPECT_FALSE(server->_body_test_motion(body, Ref<PhysicsTestMotionParameters3D>(), result));
	EXPECT_TRUE(errors.contains("Required object \"rp_parameters\" is null."));
	memdelete(server);
}

TEST_F(PhysicsServer3DTest, FreshMotionResultHasNoCollisions) {
	Ref<PhysicsTestMotionResult3D> result;
	result.instantiate();
	EXPECT_EQ(result->get_collision_count(), 0);
	ErrorCapture errors;
	EXPECT_EQ(Vector3(result->call("get_collision_point")), Vector3());
	EXPECT_EQ(result->get_collider_rid(), RID());
	EXPECT_EQ(result->get_collision_depth(-1), 0.0f);
	std::vector<std::string> lines = errors.lines();
	EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string &l) { return l.find("p_collision_index") != std::string::npos; }), 3);
}

TEST_F(PhysicsServer3DTest, HandlerReportsEachMissingOverrideOnceAndNativeOverridesRun) {
	PhysicsServer3DRenderingServerHandler *bare = memnew(PhysicsServer3DRenderingServerHandler);
	{
		ErrorCapture errors;
		bare->set_vertex(0, Vector3());
		bare->set_vertex(1, Vector3());
		bare->set_aabb(AABB());
		std::vector<std::string> lines = errors.lines();
		auto count = [&](const char *p_text) { return std::count_if(lines.begin(), lines.end(), [&](const std::string &l) { return l.find(p_text) != std::string::npos; }); };
		EXPECT_EQ(count("Required virtual method PhysicsServer3DRenderingServerHandler::_set_vertex must be overridden before calling."), 1);
		EXPECT_EQ(count("::_set_aabb must be overridden before calling."), 1);
	}
	memdelete(bare);

	FakePhysicsServer3D *server = memnew(FakePhysicsServer3D);
	RecordingHandler *handler = memnew(RecordingHandler);
	server->call("soft_body_update_rendering_server", RID::from_uint64(5), handler);
	EXPECT_EQ(handler->calls, std::vector<std::string>({ "vertex 0", "normal 0", "vertex 1", "normal 1", "aabb" }));
	handler->calls.clear();
	handler->call("set_vertex", 9, Vector3()); // the script method reaches the native override
	EXPECT_EQ(handler->calls, std::vector<std::string>({ "vertex 9" }));
	{
		ErrorCapture errors;
		server->soft_body_update_rendering_server(RID::from_uint64(5), nullptr);
		EXPECT_TRUE(errors.contains("Required object \"rp_rendering_server_handler\" is null."));
	}
	memdelete(handler);
	memdelete(server);
}

TEST_F(PhysicsServer3DTest, ManagerCreatesBySettingNameAndFreesServersOfTheWrongClass) {
	_GLOBAL_DEF(PropertyInfo(Variant::STRING, PhysicsServer3DManager::engine_setting_key, PROPERTY_HINT_ENUM, "DEFAULT"), "DEFAULT");
	PhysicsServer3DManager *manager = memnew(PhysicsServer3DManager);
	ServerMaker3D *maker = memnew(ServerMaker3D);
	EXPECT_EQ(PhysicsServer3DManager::get_singleton(), manager);
	manager->register_server("Dummy", callable_mp_static(&PhysicsServer3DDummy::create_dummy_physics_server_3d));
	manager->register_server("Fake", callable_mp(maker, &ServerMaker3D::make_fake));
	manager->register_server("Flat", callable_mp(maker, &ServerMaker3D::make_2d_server));
	EXPECT_EQ(settings->get_custom_property_info()["physics/3d/physics_engine"].hint_string, "DEFAULT,Flat,Fake,Dummy");

	// Not built here: the name gives null without a report, and the default runs.
	ErrorCapture quiet;
	EXPECT_EQ(manager->new_server("Jolt Physics"), nullptr);
	EXPECT_TRUE(quiet.lines().empty());
	manager->set_default_server("Fake", 0);
	PhysicsServer3D *server = manager->new_default_server();
	ASSERT_NE(Object::cast_to<FakePhysicsServer3D>(server), nullptr);
	EXPECT_FALSE(PhysicsServer3DDummy::is_dummy(server));
	memdelete(server);

	PhysicsServer3D *dummy = manager->new_server("Dummy");
	EXPECT_TRUE(PhysicsServer3DDummy::is_dummy(dummy));
	memdelete(dummy);

	// A 2D server is no 3D server: freed (the 2D singleton is gone again) and reported.
	ErrorCapture errors;
	EXPECT_EQ(manager->new_server("Flat"), nullptr);
	EXPECT_EQ(PhysicsServer2D::get_singleton(), nullptr);
	EXPECT_TRUE(errors.contains("not a PhysicsServer3D; it is freed."));
	memdelete(maker);
	memdelete(manager);
	EXPECT_EQ(PhysicsServer3DManager::get_singleton(), nullptr);
}

} // namespace
