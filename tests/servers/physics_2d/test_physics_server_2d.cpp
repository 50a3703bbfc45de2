#include "servers/physics_2d/physics_server_2d.h"

#include "servers/physics_2d/physics_query_parameters_2d.h"

#include "core/config/project_settings.h"
#include "tests/support/physics_server_2d_fake.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

// A body state whose getters answer fixed values and log their calls.
class ScriptedBodyState2D : public PhysicsDirectBodyState2D {
	VXCLASS(ScriptedBodyState2D, PhysicsDirectBodyState2D);

public:
	real_t step = 0, linear_damp = 0, angular_damp = 0, angular_velocity = 0;
	Vector2 gravity, linear_velocity;
	ObjectID collider;
	std::vector<std::string> calls;
	Vector2 last_force = Vector2(-1, -1), last_position = Vector2(-1, -1);

	Vector2 get_total_gravity() const override { return log("gravity"), gravity; }
	real_t get_total_linear_damp() const override { return log("linear_damp"), linear_damp; }
	real_t get_total_angular_damp() const override { return log("angular_damp"), angular_damp; }
	Vector2 get_center_of_mass() const override { return Vector2(); }
	Vector2 get_center_of_mass_local() const override { return Vector2(); }
	real_t get_inverse_mass() const override { return 0; }
	real_t get_inverse_inertia() const override { return 0; }
	void set_linear_velocity(const Vector2 &p_velocity) override { log("set_linear"), linear_velocity = p_velocity; }
	Vector2 get_linear_velocity() const override { return log("linear_velocity"), linear_velocity; }
	void set_angular_velocity(real_t p_velocity) override { log("set_angular"), angular_velocity = p_velocity; }
	real_t get_angular_velocity() const override { return log("angular_velocity"), angular_velocity; }
	void set_transform(const Transform2D &) override {}
	Transform2D get_transform() const override { return Transform2D(); }
	Vector2 get_velocity_at_local_position(const Vector2 &) const override { return Vector2(); }
	void apply_central_impulse(const Vector2 &p_impulse) override { last_force = p_impulse; }
	void apply_torque_impulse(real_t) override {}
	void apply_impulse(const Vector2 &p_impulse, const Vector2 &p_position) override { last_force = p_impulse, last_position = p_position; }
	void apply_central_force(const Vector2 &p_force) override { last_force = p_force; }
	void apply_force(const Vector2 &p_force, const Vector2 &p_position) override { last_force = p_force, last_position = p_position; }
	void apply_torque(real_t) override {}
	void add_constant_central_force(const Vector2 &p_force) override { last_force = p_force; }
	void add_constant_force(const Vector2 &p_force, const Vector2 &p_position) override { last_force = p_force, last_position = p_position; }
	void add_constant_torque(real_t) override {}
	void set_constant_force(const Vector2 &) override {}
	Vector2 get_constant_force() const override { return Vector2(); }
	void set_constant_torque(real_t) override {}
	real_t get_constant_torque() const override { return 0; }
	void set_sleep_state(bool) override {}
	bool is_sleeping() const override { return false; }
	void set_collision_layer(uint32_t) override {}
	uint32_t get_collision_layer() const override { return 0; }
	void set_collision_mask(uint32_t) override {}
	uint32_t get_collision_mask() const override { return 0; }
	int get_contact_count() const override { return 1; }
	Vector2 get_contact_local_position(int) const override { return Vector2(); }
	Vector2 get_contact_local_normal(int) const override { return Vector2(); }
	int get_contact_local_shape(int) const override { return 0; }
	Vector2 get_contact_local_velocity_at_position(int) const override { return Vector2(); }
	RID get_contact_collider(int) const override { return RID(); }
	Vector2 get_contact_collider_position(int) const override { return Vector2(); }
	ObjectID get_contact_collider_id(int) const override { return collider; }
	int get_contact_collider_shape(int) const override { return 0; }
	Vector2 get_contact_collider_velocity_at_position(int) const override { return Vector2(); }
	Vector2 get_contact_impulse(int) const override { return Vector2(); }
	real_t get_step() const override { return log("step"), step; }
	PhysicsDirectSpaceState2D *get_space_state() override { return nullptr; }

private:
	void log(const char *p_what) const { const_cast<ScriptedBodyState2D *>(this)->calls.push_back(p_what); }
};

class PhysicsServer2DTest : public ::testing::Test {
protected:
	ProjectSettings *settings = nullptr;

	static void SetUpTestSuite() {
		ClassDB::register_abstract_class<PhysicsDirectBodyState2D>();
		ClassDB::register_abstract_class<PhysicsDirectSpaceState2D>();
		ClassDB::register_abstract_class<PhysicsServer2D>();
		ClassDB::register_class<ScriptedBodyState2D>();
		ClassDB::register_class<FakePhysicsServer2D>();
		ClassDB::register_class<PhysicsTestMotionParameters2D>();
		ClassDB::register_class<PhysicsTestMotionResult2D>();
	}
	void SetUp() override { settings = memnew(ProjectSettings); }
	void TearDown() override { memdelete(settings); }
};

TEST_F(PhysicsServer2DTest, IntegrateForcesAddsGravityThenDamps) {
	struct Case {
		real_t step, linear_damp, angular_damp;
		Vector2 expected_linear;
		real_t expected_angular;
	};
	// Start: linear (10, 0), angular 4, gravity (0, 100).
	const Case cases[] = {
		{ 0.0f, 1.0f, 1.0f, Vector2(10, 0), 4.0f }, // no step: unchanged
		{ 0.1f, 0.0f, 0.0f, Vector2(10, 10), 4.0f }, // gravity only
		{ 0.1f, 1.0f, 5.0f, Vector2(9, 9), 2.0f }, // damping also scales this step's gravity
		{ 0.5f, 2.0f, 3.0f, Vector2(0, 0), 0.0f }, // damp x step >= 1 stops the body
		{ 0.1f, -1.0f, -1.0f, Vector2(11, 11), 4.4f }, // negative damping speeds it up
	};
	for (const Case &c : cases) {
		ScriptedBodyState2D *state = memnew(ScriptedBodyState2D);
		state->step = c.step;
		state->linear_damp = c.linear_damp;
		state->angular_damp = c.angular_damp;
		state->linear_velocity = Vector2(10, 0);
		state->angular_velocity = 4;
		state->gravity = Vector2(0, 100);
		state->integrate_forces();
		EXPECT_NEAR(state->linear_velocity.x, c.expected_linear.x, 1e-4) << c.step;
		EXPECT_NEAR(state->linear_velocity.y, c.expected_linear.y, 1e-4) << c.step;
		EXPECT_NEAR(state->angular_velocity, c.expected_angular, 1e-5) << c.step;
		const std::vector<std::string> order = { "step", "linear_velocity", "gravity", "angular_velocity", "linear_damp", "angular_damp", "set_linear", "set_angular" };
		EXPECT_EQ(state->calls, order);
		memdelete(state);
	}
}

TEST_F(PhysicsServer2DTest, ContactColliderObjectFollowsTheObjectDatabase) {
	ScriptedBodyState2D *state = memnew(ScriptedBodyState2D);
	Object *other = memnew(Object);
	state->collider = other->get_instance_id();
	EXPECT_EQ(state->get_contact_collider_object(0), other);
	memdelete(other);
	EXPECT_EQ(state->get_contact_collider_object(0), nullptr);
	memdelete(state);
}

TEST_F(PhysicsServer2DTest, BodyStateScriptDefaultsAreZeroVectors) {
	ScriptedBodyState2D *state = memnew(ScriptedBodyState2D);
	state->call("apply_central_force");
	EXPECT_EQ(state->last_force, Vector2());
	state->call("apply_impulse", Vector2(3, 4));
	EXPECT_EQ(state->last_force, Vector2(3, 4));
	EXPECT_EQ(state->last_position, Vector2());
	state->call("add_constant_central_force");
	EXPECT_EQ(state->last_force, Vector2());

	state->last_force = Vector2(7, 7);
	const Variant *no_args = nullptr;
	Callable::CallError ce;
	state->callp("apply_central_impulse", &no_args, 0, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_TOO_FEW_ARGUMENTS);
	EXPECT_EQ(state->last_force, Vector2(7, 7));

	// Read-only properties refuse writes; read-write ones go to the setter.
	bool valid = true;
	state->set("step", 1.0, &valid);
	EXPECT_FALSE(valid);
	state->set("linear_velocity", Vector2(1, 2), &valid);
	EXPECT_TRUE(valid);
	EXPECT_EQ(state->linear_velocity, Vector2(1, 2));
	memdelete(state);
}

TEST_F(PhysicsServer2DTest, SingletonIsClearedOnlyByItsOwnServer) {
	EXPECT_EQ(PhysicsServer2D::get_singleton(), nullptr);
	FakePhysicsServer2D *first = memnew(FakePhysicsServer2D);
	EXPECT_EQ(PhysicsServer2D::get_singleton(), first);
	FakePhysicsServer2D *second = memnew(FakePhysicsServer2D);
	EXPECT_EQ(PhysicsServer2D::get_singleton(), second);
	// Freeing a server that is not the singleton leaves the live one reachable.
	memdelete(first);
	EXPECT_EQ(PhysicsServer2D::get_singleton(), second);
	memdelete(second);
	EXPECT_EQ(PhysicsServer2D::get_singleton(), nullptr);
}

TEST_F(PhysicsServer2DTest, ConstructorDefinesSettingsAndKeepsSetValues) {
	FakePhysicsServer2D *server = memnew(FakePhysicsServer2D);
	EXPECT_DOUBLE_EQ(double(settings->get_setting("physics/2d/default_gravity")), 980.0);
	EXPECT_EQ(Vector2(settings->get_setting("physics/2d/default_gravity_vector")), Vector2(0, 1));
	EXPECT_EQ(double(settings->get_setting("physics/2d/sleep_threshold_angular")), 0.13962634015954636);
	EXPECT_EQ(settings->get_setting("physics/2d/solver/solver_iterations").get_type(), Variant::INT);
	EXPECT_EQ(int64_t(settings->get_setting("physics/2d/solver/solver_iterations")), 16);
	EXPECT_DOUBLE_EQ(double(settings->get_setting("physics/2d/solver/default_constraint_bias")), 0.2);

	const PropertyInfo *gravity = settings->get_custom_property_info().getptr("physics/2d/default_gravity");
	ASSERT_NE(gravity, nullptr);
	EXPECT_EQ(gravity->hint, PROPERTY_HINT_RANGE);
	EXPECT_EQ(gravity->hint_string.length(), 48);
	String suffix;
	suffix.append_utf8("px/s\u00b2");
	EXPECT_TRUE(gravity->hint_string.ends_with(suffix));

	settings->set_setting("physics/2d/default_gravity", 10.0);
	FakePhysicsServer2D *second = memnew(FakePhysicsServer2D);
	EXPECT_DOUBLE_EQ(double(settings->get_setting("physics/2d/default_gravity")), 10.0);
	memdelete(second);
	memdelete(server);
}

TEST_F(PhysicsServer2DTest, ScriptBindingsFollowTheRegistrationOrderAndDefaults) {
	List<MethodInfo> methods;
	ClassDB::get_method_list("PhysicsServer2D", &methods, true);
	std::vector<std::string> names;
	for (const List<MethodInfo>::Element *e = methods.front(); e; e = e->next()) {
		names.push_back(String(e->get().name).utf8().get_data());
	}
	auto index_of = [&](const char *p_name) { return std::find(names.begin(), names.end(), p_name) - names.begin(); };
	EXPECT_EQ(index_of("area_set_shape_disabled"), index_of("area_set_shape_transform") + 1);
	EXPECT_EQ(index_of("body_set_force_integration_callback") + 1, index_of("body_test_motion"));
	EXPECT_EQ(index_of("body_test_motion") + 1, index_of("body_get_direct_state"));
	EXPECT_EQ(names.size(), 119u);
	EXPECT_EQ(index_of("get_process_info"), ptrdiff_t(names.size()) - 1);
	// Native-only operations are not bound.
	for (const char *native : { "shape_collide", "init", "step", "sync", "flush_queries", "end_sync", "finish", "body_get_collision_exceptions", "area_set_pickable" }) {
		EXPECT_FALSE(ClassDB::has_method("PhysicsServer2D", native)) << native;
	}

	struct DefaultCase {
		const char *method;
		int defaults;
	};
	const DefaultCase defaults[] = {
		{ "area_add_shape", 2 }, { "body_add_shape", 2 }, { "body_apply_impulse", 1 }, { "body_apply_force", 1 },
		{ "body_add_constant_force", 1 }, { "body_set_force_integration_callback", 1 }, { "joint_make_pin", 1 },
		{ "joint_make_groove", 2 }, { "joint_make_damped_spring", 1 }, { "body_apply_central_impulse", 0 },
	};
	for (const DefaultCase &c : defaults) {
		MethodBind *bind = ClassDB::get_method("PhysicsServer2D", c.method);
		ASSERT_NE(bind, nullptr) << c.method;
		EXPECT_EQ(bind->get_default_argument_count(), c.defaults) << c.method;
	}
	const Vector<Variant> &area_defaults = ClassDB::get_method("PhysicsServer2D", "area_add_shape")->get_default_arguments();
	EXPECT_EQ(Transform2D(area_defaults[0]), Transform2D());
	EXPECT_FALSE(bool(area_defaults[1]));

	MethodInfo info;
	ASSERT_TRUE(ClassDB::get_method_info("PhysicsServer2D", "body_get_state", &info));
	EXPECT_TRUE(info.arguments[1].usage & PROPERTY_USAGE_CLASS_IS_ENUM);
}

TEST_F(PhysicsServer2DTest, ConstantsAreGroupedByEnumeration) {
	EXPECT_EQ(ClassDB::get_integer_constant("PhysicsServer2D", "BODY_PARAM_MAX"), 10);
	EXPECT_EQ(ClassDB::get_integer_constant("PhysicsServer2D", "JOINT_TYPE_MAX"), 3);
	EXPECT_EQ(ClassDB::get_integer_constant("PhysicsServer2D", "AREA_SPACE_OVERRIDE_REPLACE_COMBINE"), 4);
	EXPECT_EQ(ClassDB::get_integer_constant_enum("PhysicsServer2D", "CCD_MODE_CAST_SHAPE", true), StringName("CCDMode"));
	List<StringName> enums;
	ClassDB::get_enum_list("PhysicsServer2D", &enums, true);
	EXPECT_EQ(enums.size(), 16);
	for (const List<StringName>::Element *e = enums.front(); e; e = e->next()) {
		EXPECT_FALSE(ClassDB::is_enum_bitfield("PhysicsServer2D", e->get(), true)) << String(e->get()).utf8().get_data();
	}
	List<String> constants;
	ClassDB::get_integer_constant_list("PhysicsServer2D", &constants, true);
	EXPECT_EQ(constants.size(), 79);
}

TEST_F(PhysicsServer2DTest, ScriptCallsReachTheServer) {
	FakePhysicsServer2D *server = memnew(FakePhysicsServer2D);
	const RID body = server->call("body_create");
	server->call("body_set_state", body, PhysicsServer2D::BODY_STATE_TRANSFORM, Transform2D(0, Vector2(5, 6)));
	EXPECT_EQ(Transform2D(server->call("body_get_state", body, PhysicsServer2D::BODY_STATE_TRANSFORM)), Transform2D(0, Vector2(5, 6)));
	server->call("body_set_collision_layer", body, int64_t(0xFFFFFFFFu));
	EXPECT_EQ(int64_t(server->call("body_get_collision_layer", body)), int64_t(0xFFFFFFFFu));
	memdelete(server);
}

TEST_F(PhysicsServer2DTest, ScriptMotionTestPassesTheRecordsThrough) {
	FakePhysicsServer2D *server = memnew(FakePhysicsServer2D);
	Ref<PhysicsTestMotionParameters2D> params;
	params.instantiate();
	EXPECT_FLOAT_EQ(params->get_margin(), 0.08f);
	params->set_motion(Vector2(5, 0));
	Array bodies;
	bodies.push_back(RID::from_uint64(3));
	params->set_exclude_bodies(bodies);
	Array objects;
	objects.push_back(int64_t(42));
	objects.push_back(int64_t(42));
	params->set_exclude_objects(objects);
	EXPECT_EQ(params->get_exclude_objects().size(), 1);

	Ref<PhysicsTestMotionResult2D> result;
	result.instantiate();
	const RID body = RID::from_uint64(1);
	EXPECT_TRUE(bool(server->call("body_test_motion", body, Variant(params.ptr()), Variant(result.ptr()))));
	EXPECT_EQ(server->motion_seen, Vector2(5, 0));
	EXPECT_TRUE(server->motion_excluded_body);
	EXPECT_TRUE(server->motion_excluded_object);
	EXPECT_EQ(result->get_travel(), Vector2(2, 0));
	EXPECT_EQ(result->get_collider(), nullptr); // no live object with that id

	// Without a result object the engine gets no result pointer.
	EXPECT_TRUE(bool(server->call("body_test_motion", body, Variant(params.ptr()))));
	EXPECT_FALSE(server->motion_had_result);

	ErrorCapture errors;
	EXPECT_FALSE(server->_body_test_motion(body, Ref<PhysicsTestMotionParameters2D>(), result));
	EXPECT_TRUE(errors.contains("Required object \"rp_parameters\" is null."));
	memdelete(server);
}

} // namespace
