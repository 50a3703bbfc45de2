#include "servers/physics_2d/physics_server_2d_dummy.h"
#include "servers/physics_3d/physics_server_3d_dummy.h"

#include "core/config/project_settings.h"
#include "core/object/callable_method_pointer.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

namespace {

class PhysicsServerDummyTest : public ::testing::Test {
protected:
	ProjectSettings *settings = nullptr;
	void SetUp() override { settings = memnew(ProjectSettings); }
	void TearDown() override { memdelete(settings); }
};

TEST_F(PhysicsServerDummyTest, ThreeDimensionalDummyAnswersFixedValuesAndHoldsOneStateOfEachKind) {
	PhysicsServer3D *server = PhysicsServer3DDummy::create_dummy_physics_server_3d();
	EXPECT_EQ(PhysicsServer3D::get_singleton(), server);
	EXPECT_TRUE(PhysicsServer3DDummy::is_dummy(server));
	EXPECT_EQ(server->space_get_direct_state(RID()), nullptr); // before init
	server->init();

	ErrorCapture quiet;
	EXPECT_FALSE(server->body_create().is_valid());
	EXPECT_FALSE(server->shape_create(PhysicsServer3D::SHAPE_BOX).is_valid());
	EXPECT_EQ(server->shape_get_type(RID()), PhysicsServer3D::SHAPE_SPHERE);
	EXPECT_EQ(server->body_get_shape_transform(RID(), 0), Transform3D());
	EXPECT_EQ(server->soft_body_get_bounds(RID()), AABB());
	EXPECT_TRUE(server->space_get_contacts(RID()).is_empty());
	server->free_rid(RID());

	PhysicsDirectSpaceState3D *space = server->space_get_direct_state(RID::from_uint64(9));
	ASSERT_NE(space, nullptr);
	EXPECT_EQ(server->space_get_direct_state(RID()), space);
	PhysicsDirectBodyState3D *body = server->body_get_direct_state(RID::from_uint64(4));
	ASSERT_NE(body, nullptr);
	EXPECT_EQ(body->get_space_state(), space);
	EXPECT_EQ(body->get_transform(), Transform3D());
	EXPECT_EQ(body->get_principal_inertia_axes(), Basis());

	// Queries find nothing and leave the caller's records as they were.
	PhysicsDirectSpaceState3D::RayResult result;
	result.shape = 7;
	EXPECT_FALSE(space->intersect_ray(PhysicsDirectSpaceState3D::RayParameters(), result));
	EXPECT_EQ(result.shape, 7);
	List<RID> exceptions;
	exceptions.push_back(RID::from_uint64(1));
	server->body_get_collision_exceptions(RID(), &exceptions);
	EXPECT_EQ(exceptions.size(), 1);
	PhysicsServer3D::MotionResult motion;
	motion.collision_count = 3;
	EXPECT_FALSE(server->body_test_motion(RID(), PhysicsServer3D::MotionParameters(), &motion));
	EXPECT_EQ(motion.collision_count, 3);
	EXPECT_TRUE(quiet.lines().empty());

	server->finish();
	memdelete(server);
	EXPECT_EQ(PhysicsServer3D::get_singleton(), nullptr);
}

TEST_F(PhysicsServerDummyTest, TwoDimensionalDummyAnswersFixedValuesAndHoldsOneStateOfEachKind) {
	PhysicsServer2D *server = PhysicsServer2DDummy::create_dummy_physics_server_2d();
	EXPECT_TRUE(PhysicsServer2DDummy::is_dummy(server));
	server->init();
	EXPECT_EQ(server->shape_get_type(RID()), PhysicsServer2D::SHAPE_CIRCLE);
	EXPECT_EQ(server->area_get_transform(RID()), Transform2D());
	PhysicsDirectSpaceState2D *space = server->space_get_direct_state(RID());
	ASSERT_NE(space, nullptr);
	EXPECT_EQ(server->body_get_direct_state(RID())->get_space_state(), space);
	EXPECT_EQ(space->intersect_point(PhysicsDirectSpaceState2D::PointParameters(), nullptr, 0), 0);
	server->finish();
	memdelete(server);
}

} // namespace
