#include "servers/physics_2d/physics_server_2d_extension.h"

#include "core/config/project_settings.h"
#include "tests/support/scripted_instance.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

class PhysicsServer2DExtensionTest : public ::testing::Test {
protected:
	ProjectSettings *settings = nullptr;

	static void SetUpTestSuite() {
		ClassDB::register_abstract_class<PhysicsDirectBodyState2D>();
		ClassDB::register_abstract_class<PhysicsDirectSpaceState2D>();
		ClassDB::register_abstract_class<PhysicsServer2D>();
		ClassDB::register_class<PhysicsDirectBodyState2DExtension>(true);
		ClassDB::register_class<PhysicsDirectSpaceState2DExtension>(true);
		ClassDB::register_class<PhysicsServer2DExtension>(true);
	}
	void SetUp() override { settings = memnew(ProjectSettings); }
	void TearDown() override { memdelete(settings); }
};

TEST_F(PhysicsServer2DExtensionTest, NestedMotionTestsKeepTheOuterExclusions) {
	PhysicsServer2DExtension *server = memnew(PhysicsServer2DExtension);
	ScriptedInstance *script = memnew(ScriptedInstance);
	std::vector<std::string> seen;
	auto excluded = [&](uint64_t p_body) { return server->body_test_motion_is_excluding_body(RID::from_uint64(p_body)) ? std::to_string(p_body) : std::string("-"); };
	script->methods["_body_test_motion"] = [&](const Variant **p_args, int p_argcount, Callable::CallError &) -> Variant {
		if (RID(*p_args[0]) == RID::from_uint64(1)) {
			seen.push_back("outer " + excluded(10) + excluded(20));
			PhysicsServer2D::MotionParameters inner;
			inner.exclude_bodies.insert(RID::from_uint64(20));
			server->body_test_motion(RID::from_uint64(2), inner, nullptr);
			seen.push_back("outer again " + excluded(10) + excluded(20));
		} else {
			seen.push_back("inner " + excluded(10) + excluded(20));
		}
		return p_argcount == 7;
	};
	server->set_script_instance(script);
	PhysicsServer2D::MotionParameters outer;
	outer.exclude_bodies.insert(RID::from_uint64(10));
	EXPECT_TRUE(server->body_test_motion(RID::from_uint64(1), outer, nullptr));
	EXPECT_EQ(seen, std::vector<std::string>({ "outer 10-", "inner -20", "outer again 10-" }));
	EXPECT_EQ(excluded(10), "-");
	server->set_script_instance(nullptr);
	memdelete(server);
}

TEST_F(PhysicsServer2DExtensionTest, ContactCountsAreClampedAndMissingOverridablesLeaveOutputsAlone) {
	PhysicsServer2DExtension *server = memnew(PhysicsServer2DExtension);
	Vector2 points[4];
	int count = 7;
	{
		ErrorCapture errors;
		EXPECT_FALSE(server->shape_collide(RID(), Transform2D(), Vector2(), RID(), Transform2D(), Vector2(), points, 2, count));
		EXPECT_EQ(count, 7); // nobody wrote it
		EXPECT_TRUE(errors.contains("Required virtual method PhysicsServer2DExtension::_shape_collide must be overridden before calling."));
	}
	ScriptedInstance *script = memnew(ScriptedInstance);
	script->methods["_body_collide_shape"] = [](const Variant **, int, Callable::CallError &) -> Variant { return true; };
	script->methods["_body_get_collision_exceptions"] = [](const Variant **, int, Callable::CallError &) -> Variant {
		Array out;
		out.push_back(RID::from_uint64(4));
		return out;
	};
	server->set_script_instance(script);
	count = 1 << 30; // as if the implementation had written it
	EXPECT_TRUE(server->body_collide_shape(RID(), 0, RID(), Transform2D(), Vector2(), points, 2, count));
	EXPECT_EQ(count, 2);
	List<RID> exceptions;
	exceptions.push_back(RID::from_uint64(4));
	server->body_get_collision_exceptions(RID(), &exceptions);
	EXPECT_EQ(exceptions.size(), 2); // repeated RIDs are appended again
	server->set_script_instance(nullptr);
	memdelete(server);
}

TEST_F(PhysicsServer2DExtensionTest, OverridablesAreRegisteredInTheirOrder) {
	List<MethodInfo> methods;
	ClassDB::get_virtual_methods("PhysicsServer2DExtension", &methods, true);
	ASSERT_EQ(methods.size(), 138);
	std::vector<std::string> names;
	for (const List<MethodInfo>::Element *e = methods.front(); e; e = e->next()) {
		names.push_back(String(e->get().name).utf8().get_data());
	}
	auto index_of = [&](const char *p_name) { return std::find(names.begin(), names.end(), p_name) - names.begin(); };
	EXPECT_EQ(index_of("_area_set_shape_disabled"), index_of("_area_set_shape_transform") + 1);
	EXPECT_EQ(index_of("_pin_joint_get_flag") + 1, index_of("_pin_joint_set_param"));
	EXPECT_EQ(names.front(), "_world_boundary_shape_create");
	EXPECT_EQ(names.back(), "_get_process_info");
	for (const List<MethodInfo>::Element *e = methods.front(); e; e = e->next()) {
		if (e->get().name == "_shape_get_type") {
			EXPECT_EQ(e->get().flags, METHOD_FLAG_VIRTUAL | METHOD_FLAG_VIRTUAL_REQUIRED | METHOD_FLAG_CONST);
			EXPECT_EQ(String(e->get().return_info.class_name), "PhysicsServer2D.ShapeType");
		}
	}

	List<MethodInfo> space_methods;
	ClassDB::get_virtual_methods("PhysicsDirectSpaceState2DExtension", &space_methods, true);
	EXPECT_EQ(space_methods.size(), 6);
	List<MethodInfo> body_methods;
	ClassDB::get_virtual_methods("PhysicsDirectBodyState2DExtension", &body_methods, true);
	EXPECT_EQ(body_methods.size(), 48);
}

TEST_F(PhysicsServer2DExtensionTest, SpaceStateQueriesAnswerForTheirOwnExclusionSet) {
	PhysicsDirectSpaceState2DExtension *space = memnew(PhysicsDirectSpaceState2DExtension);
	ScriptedInstance *script = memnew(ScriptedInstance);
	bool excluded_inside = false;
	int64_t canvas_seen = 0;
	script->methods["_intersect_point"] = [&](const Variant **p_args, int, Callable::CallError &) -> Variant {
		excluded_inside = space->is_body_excluded_from_query(RID::from_uint64(3));
		canvas_seen = int64_t(*p_args[1]);
		return 0;
	};
	space->set_script_instance(script);
	PhysicsDirectSpaceState2D::PointParameters point;
	point.canvas_instance_id = ObjectID(uint64_t(12));
	point.exclude.insert(RID::from_uint64(3));
	EXPECT_EQ(space->intersect_point(point, nullptr, 0), 0);
	EXPECT_TRUE(excluded_inside);
	EXPECT_EQ(canvas_seen, 12);
	EXPECT_FALSE(space->is_body_excluded_from_query(RID::from_uint64(3)));
	space->set_script_instance(nullptr);
	memdelete(space);
}

} // namespace
