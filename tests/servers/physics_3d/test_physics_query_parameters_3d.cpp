#include "servers/physics_3d/physics_query_parameters_3d.h"

#include "servers/physics_3d/physics_server_3d_dummy.h"

#include "core/variant/dictionary.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A space whose answers the test sets; it keeps what the queries passed.
class ScriptedSpaceState3D : public PhysicsDirectSpaceState3DDummy {
	VXCLASS(ScriptedSpaceState3D, PhysicsDirectSpaceState3DDummy);

public:
	bool hit = false;
	RayResult answer;
	bool hit_back_faces_seen = false;
	int exclude_seen = -1;
	bool intersect_ray(const RayParameters &p_parameters, RayResult &r_result) override {
		hit_back_faces_seen = p_parameters.hit_back_faces;
		exclude_seen = p_parameters.exclude.size();
		if (hit) {
			r_result = answer;
		}
		return hit;
	}
	// Shape queries write `contacts` records up to the given maximum and
	// report `claimed` (an engine may claim more than it was given room for).
	int contacts = 0;
	int claimed = 0;
	int max_seen = -1;
	int intersect_point(const PointParameters &, ShapeResult *r_results, int p_max_results) override {
		max_seen = p_max_results;
		for (int i = 0; i < contacts && i < p_max_results; i++) {
			r_results[i].shape = i;
		}
		return claimed;
	}
	int intersect_shape(const ShapeParameters &, ShapeResult *r_results, int p_max_results) override {
		return intersect_point(PointParameters(), r_results, p_max_results);
	}
	bool collide_shape(const ShapeParameters &, Vector3 *r_results, int p_max_results, int &r_result_count) override {
		max_seen = p_max_results;
		for (int i = 0; i < contacts && i < p_max_results; i++) {
			r_results[i * 2] = Vector3(real_t(i), 0, 0);
			r_results[i * 2 + 1] = Vector3(real_t(i), 1, 0);
		}
		r_result_count = claimed;
		return hit;
	}
	bool cast_motion(const ShapeParameters &, real_t &, real_t &, ShapeRestInfo *) override { return hit; }
	bool rest_info(const ShapeParameters &, ShapeRestInfo *r_info) override {
		r_info->point = Vector3(1, 2, 3);
		r_info->shape = 4;
		return hit;
	}
};

class ShapeResource : public Resource {
	VXCLASS(ShapeResource, Resource);

public:
	RID get_rid() const override { return RID::from_uint64(77); }
};

class PhysicsQueryParameters3DTest : public ::testing::Test {
protected:
	ScriptedSpaceState3D *space = nullptr;

	static void SetUpTestSuite() {
		ClassDB::register_abstract_class<PhysicsDirectSpaceState3D>();
		ClassDB::register_class<PhysicsDirectSpaceState3DDummy>();
		ClassDB::register_class<ScriptedSpaceState3D>();
		ClassDB::register_class<PhysicsRayQueryParameters3D>();
		ClassDB::register_class<PhysicsPointQueryParameters3D>();
		ClassDB::register_class<PhysicsShapeQueryParameters3D>();
		ClassDB::register_class<ShapeResource>();
	}
	void SetUp() override { space = memnew(ScriptedSpaceState3D); }
	void TearDown() override { memdelete(space); }
};

TEST_F(PhysicsQueryParameters3DTest, RayQueryGivesTheHitAsASevenKeyDictionary) {
	Array exclude;
	exclude.push_back(RID::from_uint64(5));
	exclude.push_back(RID::from_uint64(5));
	Ref<PhysicsRayQueryParameters3D> ray = PhysicsRayQueryParameters3D::create(Vector3(), Vector3(0, 0, -10), UINT32_MAX, exclude);
	EXPECT_EQ(ray->get_exclude().size(), 1);
	EXPECT_TRUE(ray->is_collide_with_bodies_enabled());
	EXPECT_TRUE(ray->is_hit_back_faces_enabled());
	EXPECT_FALSE(ray->is_collide_with_areas_enabled());

	EXPECT_TRUE(space->_intersect_ray(ray).is_empty());
	EXPECT_TRUE(space->hit_back_faces_seen);
	EXPECT_EQ(space->exclude_seen, 1);

	Object *collider = memnew(Object);
	space->hit = true;
	space->answer.position = Vector3(0, 0, -4);
	space->answer.collider_id = collider->get_instance_id();
	space->answer.shape = 2;
	Dictionary d = space->call("intersect_ray", Variant(ray.ptr()));
	Array keys = d.keys();
	std::string order;
	for (int i = 0; i < keys.size(); i++) {
		order += String(keys[i]).utf8().get_data();
		order += " ";
	}
	EXPECT_EQ(order, "position normal face_index collider_id collider shape rid ");
	EXPECT_EQ(int(d["face_index"]), -1); // the engine reported no face
	EXPECT_EQ(d["collider"].get_validated_object(), collider);
	EXPECT_EQ(Vector3(d["position"]), Vector3(0, 0, -4));
	memdelete(collider);

	ErrorCapture errors;
	EXPECT_TRUE(space->_intersect_ray(Ref<PhysicsRayQueryParameters3D>()).is_empty());
	EXPECT_TRUE(errors.contains("Required object \"rp_ray_query\" is null."));
}

TEST_F(PhysicsQueryParameters3DTest, ShapeAndPointQueriesNeverReadBeyondTheBuffer) {
	Ref<PhysicsPointQueryParameters3D> point;
	point.instantiate();
	Ref<PhysicsShapeQueryParameters3D> shape;
	shape.instantiate();
	space->contacts = 3;
	space->claimed = 1000; // more than any buffer here
	EXPECT_EQ(space->_intersect_point(point, 2).size(), 2);
	EXPECT_EQ(space->max_seen, 2);
	Array found = space->_intersect_shape(shape, 4);
	ASSERT_EQ(found.size(), 4);
	EXPECT_EQ(int(Dictionary(found[2])["shape"]), 2);
	{
		ErrorCapture quiet;
		EXPECT_EQ(space->_intersect_point(point, 0).size(), 0);
		EXPECT_TRUE(quiet.lines().empty());
	}
	{
		ErrorCapture errors;
		Array none = space->_intersect_shape(shape, -1);
		EXPECT_EQ(none.size(), 0);
		EXPECT_EQ(space->max_seen, 0);
		EXPECT_FALSE(errors.lines().empty());
	}
	ErrorCapture errors;
	Array refused = space->_intersect_point(Ref<PhysicsPointQueryParameters3D>());
	EXPECT_TRUE(refused.is_typed());
	EXPECT_TRUE(errors.contains("Required object \"rp_point_query\" is null."));
}

TEST_F(PhysicsQueryParameters3DTest, CollideShapeGivesPairsWithinTheBuffer) {
	Ref<PhysicsShapeQueryParameters3D> shape;
	shape.instantiate();
	space->hit = true;
	space->contacts = 5;
	space->claimed = 1000;
	Array points = space->_collide_shape(shape, 2);
	EXPECT_EQ(space->max_seen, 2); // the pairs the buffer holds
	ASSERT_EQ(points.size(), 4);
	EXPECT_EQ(Vector3(points[3]), Vector3(1, 1, 0));
	space->hit = false;
	EXPECT_EQ(space->_collide_shape(shape, 2).size(), 0);

	ErrorCapture errors;
	space->max_seen = -1;
	EXPECT_EQ(space->_collide_shape(shape, 1 << 30).size(), 0);
	EXPECT_EQ(space->max_seen, -1); // refused before the engine is asked
	EXPECT_FALSE(errors.lines().empty());
}

TEST_F(PhysicsQueryParameters3DTest, CastMotionAndRestInfoConvertTheEngineAnswer) {
	Ref<PhysicsShapeQueryParameters3D> shape;
	shape.instantiate();
	EXPECT_TRUE(space->_cast_motion(shape).is_empty());
	EXPECT_TRUE(space->_get_rest_info(shape).is_empty());
	space->hit = true;
	// An engine that leaves the fractions alone reports a free motion.
	Vector<float> fractions = space->_cast_motion(shape);
	ASSERT_EQ(fractions.size(), 2);
	EXPECT_EQ(fractions[0], 1.0f);
	EXPECT_EQ(fractions[1], 1.0f);
	Dictionary rest = space->_get_rest_info(shape);
	EXPECT_EQ(rest.size(), 6);
	EXPECT_EQ(Vector3(rest["point"]), Vector3(1, 2, 3));
	EXPECT_EQ(int(rest["shape"]), 4);
	ErrorCapture errors;
	EXPECT_TRUE(space->_cast_motion(Ref<PhysicsShapeQueryParameters3D>()).is_empty());
	EXPECT_TRUE(errors.contains("Required object \"rp_shape_query\" is null."));
}

TEST_F(PhysicsQueryParameters3DTest, ShapeResourceAndRidReplaceEachOther) {
	Ref<PhysicsShapeQueryParameters3D> query;
	query.instantiate();
	Ref<ShapeResource> resource;
	resource.instantiate();
	query->set_shape(resource);
	EXPECT_EQ(query->get_shape_rid(), RID::from_uint64(77));
	{
		ErrorCapture errors;
		query->set_shape(Ref<Resource>());
		EXPECT_TRUE(errors.contains("Condition \"p_shape_ref.is_null()\" is true."));
	}
	EXPECT_EQ(query->get_shape(), resource);
	query->set_shape_rid(RID::from_uint64(77)); // the same RID keeps the resource
	EXPECT_EQ(query->get_shape(), resource);
	query->set_shape_rid(RID::from_uint64(4));
	EXPECT_TRUE(query->get_shape().is_null());
	EXPECT_EQ(query->get_shape_rid(), RID::from_uint64(4));
}

} // namespace
