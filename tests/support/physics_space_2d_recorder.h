// Stand-in for servers/physics_2d's engines in the picking tests: a 2D
// physics server whose one space records every point query it is asked and
// answers each with a fixed number of empty hits.
#pragma once

#include "tests/support/physics_server_2d_fake.h"

#include <vector>

class PhysicsSpace2DRecorder : public PhysicsDirectSpaceState2D {
public:
	std::vector<PointParameters> point_queries;
	std::vector<int> max_results;
	int hits = 0;

	int intersect_point(const PointParameters &p_parameters, ShapeResult *r_results, int p_max_results) override {
		point_queries.push_back(p_parameters);
		max_results.push_back(p_max_results);
		const int count = MIN(hits, p_max_results);
		for (int i = 0; i < count; i++) {
			r_results[i] = ShapeResult();
		}
		return count;
	}
	bool intersect_ray(const RayParameters &, RayResult &) override { return false; }
	int intersect_shape(const ShapeParameters &, ShapeResult *, int) override { return 0; }
	bool cast_motion(const ShapeParameters &, real_t &, real_t &) override { return false; }
	bool collide_shape(const ShapeParameters &, Vector2 *, int, int &r_result_count) override {
		r_result_count = 0;
		return false;
	}
	bool rest_info(const ShapeParameters &, ShapeRestInfo *) override { return false; }
};

class PhysicsServer2DSpaceRecorder : public FakePhysicsServer2DBase {
public:
	PhysicsSpace2DRecorder space_state;

	RID space_create() override { return RID::from_uint64(91); }
	PhysicsDirectSpaceState2D *space_get_direct_state(RID p_space) override { return p_space == RID::from_uint64(91) ? &space_state : nullptr; }
};
