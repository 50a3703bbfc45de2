#include "servers/physics_2d/physics_query_parameters_2d.h"

#include "core/variant/dictionary.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

namespace {

// A space whose ray answer the test sets; it keeps the last parameters seen.
class ScriptedSpaceState2D : public PhysicsDirectSpaceState2D {
	VXCLASS(ScriptedSpaceState2D, PhysicsDirectSpaceState2D);

public:
	bool hit = false;
	RayResult answer;
	RayParameters seen;

	bool intersect_ray(const RayParameters &p_parameters, RayResult &r_result) override {
		seen.from = p_parameters.from;
		seen.to = p_parameters.to;
		seen.collision_mask = p_parameters.collision_mask;
		seen.exclude.clear();
		for (const RID &rid : p_parameters.exclude) {
			seen.exclude.insert(rid);
		}
		if (hit) {
			r_result = answer;
		}
		return hit;
	}
	// Shape queries: `contacts` results are written up to the given maximum,
	// and `claimed` is the count reported (an engine may claim more).
	int contacts = 0;
	int claimed = 0;
	int max_seen = -1;
	int calls = 0;
	int intersect_point(const PointParameters &, ShapeResult *r_results, int p_max_results) override {
		calls++;
		max_seen = p_max_results;
		for (int i = 0; i < contacts && i < p_max_results; i++) {
			r_results[i].shape = i;
		}
		return claimed;
	}
	int intersect_shape(const ShapeParameters &, ShapeResult *r_results, int p_max_results) override {
		calls++;
		max_seen = p_max_results;
		for (int i = 0; i < contacts && i < p_max_results; i++) {
			r_results[i].shape = i;
		}
		return claimed;
	}
	bool cast_motion(const ShapeParameters &, real_t &r_safe, real_t &r_unsafe) override {
		r_safe = 0.25f;
		r_unsafe = 0.5f;
		return contacts > 0;
	}
	bool collide_shape(const ShapeParameters &, Vector2 *r_results, int p_max_results, int &r_result_count) override {
		calls++;
		max_seen = p_max_results;
		for (int i = 0; i < contacts && i < p_max_results; i++) {
			r_results[i * 2] = Vector2(i, 0);
			r_results[i * 2 + 1] = Vector2(i, 1);
		}
		r_result_count = claimed;
		return contacts > 0;
	}
	bool rest_info(const ShapeParameters &, ShapeRestInfo *r_info) override {
		r_info->point = Vector2(1, 2);
		r_info->linear_velocity = Vector2(3, 4);
		return contacts > 0;
	}
};

class PhysicsQueryParameters2DTest : public ::testing::Test {
protected:
	static void SetUpTestSuite() {
		ClassDB::register_abstract_class<PhysicsDirectSpaceState2D>();
		ClassDB::register_class<PhysicsRayQueryParameters2D>();
		ClassDB::register_class<PhysicsShapeQueryParameters2D>();
		ClassDB::register_class<PhysicsPointQueryParameters2D>();
		ClassDB::register_class<ScriptedSpaceState2D>();
	}
};

TEST_F(PhysicsQueryParameters2DTest, RayQueryDefaultsAndExclusionList) {
	Ref<PhysicsRayQueryParameters2D> ray;
	ray.instantiate();
	EXPECT_EQ(ray->get_collision_mask(), UINT32_MAX);
	EXPECT_TRUE(ray->is_collide_with_bodies_enabled());
	EXPECT_FALSE(ray->is_collide_with_areas_enabled());
	EXPECT_FALSE(ray->is_hit_from_inside_enabled());
	EXPECT_TRUE(ray->get_exclude().is_typed());

	// Duplicates collapse; insertion order is kept; a new list replaces the old.
	Array list;
	list.push_back(RID::from_uint64(7));
	list.push_back(RID::from_uint64(3));
	list.push_back(RID::from_uint64(7));
	ray->set_exclude(list);
	Array got = ray->get_exclude();
	ASSERT_EQ(got.size(), 2);
	EXPECT_EQ(RID(got[0]), RID::from_uint64(7));
	EXPECT_EQ(RID(got[1]), RID::from_uint64(3));
	ray->set_exclude(Array());
	EXPECT_EQ(ray->get_exclude().size(), 0);

	Ref<PhysicsRayQueryParameters2D> made = PhysicsRayQueryParameters2D::create(Vector2(1, 2), Vector2(3, 4), 5, list);
	EXPECT_EQ(made->get_from(), Vector2(1, 2));
	EXPECT_EQ(made->get_to(), Vector2(3, 4));
	EXPECT_EQ(made->get_collision_mask(), 5u);
	EXPECT_EQ(made->get_exclude().size(), 2);
}

TEST_F(PhysicsQueryParameters2DTest, IntersectRayGivesTheEngineResultAsADictionary) {
	ScriptedSpaceState2D *space = memnew(ScriptedSpaceState2D);
	Object *collider = memnew(Object);
	Array exclude;
	exclude.push_back(RID::from_uint64(9));
	Ref<PhysicsRayQueryParameters2D> ray = PhysicsRayQueryParameters2D::create(Vector2(0, 0), Vector2(10, 0), 3, exclude);

	// A miss is an empty dictionary, not one of zeros.
	EXPECT_TRUE(Dictionary(space->call("intersect_ray", Variant(ray.ptr()))).is_empty());
	EXPECT_EQ(space->seen.to, Vector2(10, 0));
	EXPECT_EQ(space->seen.collision_mask, 3u);
	EXPECT_TRUE(space->seen.exclude.has(RID::from_uint64(9)));

	space->hit = true;
	space->answer.position = Vector2(4, 0);
	space->answer.normal = Vector2(-1, 0);
	space->answer.rid = RID::from_uint64(11);
	space->answer.collider_id = collider->get_instance_id();
	space->answer.shape = 2;
	const Dictionary hit = space->call("intersect_ray", Variant(ray.ptr()));
	const Array keys = hit.keys();
	ASSERT_EQ(keys.size(), 6);
	const char *order[] = { "position", "normal", "collider_id", "collider", "shape", "rid" };
	for (int i = 0; i < 6; i++) {
		EXPECT_EQ(String(keys[i]), String(order[i]));
	}
	EXPECT_EQ(Vector2(hit["position"]), Vector2(4, 0));
	EXPECT_EQ(int64_t(hit["collider_id"]), int64_t(uint64_t(collider->get_instance_id())));
	EXPECT_EQ(Object::cast_to<Object>(hit["collider"]), collider);
	EXPECT_EQ(int64_t(hit["shape"]), 2);
	EXPECT_EQ(RID(hit["rid"]), RID::from_uint64(11));

	// A collider freed since the hit gives a null object, the id stays.
	memdelete(collider);
	const Dictionary stale = space->call("intersect_ray", Variant(ray.ptr()));
	EXPECT_EQ(stale["collider"].get_validated_object(), nullptr);
	EXPECT_EQ(int64_t(stale["collider_id"]), int64_t(hit["collider_id"]));

	ErrorCapture errors;
	EXPECT_TRUE(space->_intersect_ray(Ref<PhysicsRayQueryParameters2D>()).is_empty());
	EXPECT_TRUE(errors.contains("Required object \"rp_ray_query\" is null."));
	memdelete(space);
}

TEST_F(PhysicsQueryParameters2DTest, ShapeQueriesNeverReadBeyondTheBuffer) {
	ScriptedSpaceState2D *space = memnew(ScriptedSpaceState2D);
	Ref<PhysicsShapeQueryParameters2D> query;
	query.instantiate();
	struct Case {
		int max_results, contacts, claimed;
		int expected_max_seen; // -1: the engine is not called
		int expected_points;
	};
	const Case cases[] = {
		{ 3, 2, 2, 3, 4 }, // two contacts: four points
		{ 3, 3, 100, 3, 6 }, // an engine claiming more is clamped to the buffer
		{ 2, 2, -5, 2, 0 }, // a negative claim gives nothing
		{ 0, 1, 1, 0, 0 }, // no room: nothing
		{ 1 << 30, 1, 1, -1, 0 }, // a buffer that cannot exist is refused
		{ -1, 1, 1, -1, 0 },
	};
	for (const Case &c : cases) {
		space->contacts = c.contacts;
		space->claimed = c.claimed;
		space->max_seen = -1;
		ErrorCapture errors;
		const Array points = space->_collide_shape(query, c.max_results);
		EXPECT_EQ(space->max_seen, c.expected_max_seen) << c.max_results;
		EXPECT_EQ(points.size(), c.expected_points) << c.max_results;
		for (int i = 0; i < points.size(); i++) {
			EXPECT_EQ(Vector2(points[i]), Vector2(i / 2, i % 2));
		}
	}

	// intersect_shape: the engine's count is clamped to the buffer too.
	space->contacts = 2;
	space->claimed = 50;
	const Array hits = space->_intersect_shape(query, 2);
	ASSERT_EQ(hits.size(), 2);
	EXPECT_EQ(int64_t(Dictionary(hits[1])["shape"]), 1);
	EXPECT_EQ(Dictionary(hits[0]).keys().size(), 4);

	const Vector<real_t> fractions = space->_cast_motion(query);
	ASSERT_EQ(fractions.size(), 2);
	EXPECT_FLOAT_EQ(fractions[0], 0.25f);
	EXPECT_FLOAT_EQ(fractions[1], 0.5f);
	const Dictionary rest = space->_get_rest_info(query);
	EXPECT_EQ(Vector2(rest["linear_velocity"]), Vector2(3, 4));
	EXPECT_EQ(String(rest.keys()[0]), String("point"));

	space->contacts = 0;
	EXPECT_TRUE(space->_cast_motion(query).is_empty());
	EXPECT_TRUE(space->_get_rest_info(query).is_empty());

	ErrorCapture errors;
	EXPECT_TRUE(space->_collide_shape(Ref<PhysicsShapeQueryParameters2D>(), 4).is_empty());
	EXPECT_TRUE(errors.contains("Required object \"rp_shape_query\" is null."));
	memdelete(space);
}

TEST_F(PhysicsQueryParameters2DTest, PointQueryDefaultsAndClampedCount) {
	Ref<PhysicsPointQueryParameters2D> point;
	point.instantiate();
	EXPECT_EQ(point->get_canvas_instance_id(), ObjectID());
	EXPECT_EQ(point->get_collision_mask(), UINT32_MAX);
	EXPECT_FALSE(point->get_parameters().pickable_only);

	ScriptedSpaceState2D *space = memnew(ScriptedSpaceState2D);
	space->contacts = 1;
	space->claimed = 40;
	const Array hits = space->call("intersect_point", Variant(point.ptr()));
	EXPECT_EQ(space->max_seen, 32); // the default maximum
	EXPECT_EQ(hits.size(), 32); // a claim beyond the buffer is clamped to it
	{
		ErrorCapture errors;
		EXPECT_EQ(space->_intersect_point(point, -1).size(), 0);
		EXPECT_EQ(space->max_seen, 0);
	}
	memdelete(space);
}

TEST_F(PhysicsQueryParameters2DTest, ShapeRidSetDirectlyDropsTheResource) {
	Ref<PhysicsShapeQueryParameters2D> query;
	query.instantiate();
	EXPECT_EQ(query->get_margin(), 0.0f);
	EXPECT_EQ(query->get_transform(), Transform2D());
	query->set_shape_rid(RID::from_uint64(4));
	EXPECT_EQ(query->get_shape_rid(), RID::from_uint64(4));
	EXPECT_TRUE(query->get_shape().is_null());
}

} // namespace
