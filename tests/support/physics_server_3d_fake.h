// Stands in for servers/physics_3d engines (none is built yet): a fake 3D
// physics engine for the server interface tests. Every operation answers its
// zero value except the few below, which keep plain per-RID values and log
// the frame-control calls, so tests see what reached the engine, on which
// thread and in which order.
#pragma once

#include "core/templates/hash_map.h"
#include "tests/support/physics_server_fake_log.h"
#include "servers/physics_3d/physics_server_3d.h"

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// Every operation answering its zero value; no class record of its own.
class FakePhysicsServer3DBase : public PhysicsServer3D {
public:
	PHYSICS_SERVER_3D_DEFAULTS;
};

class FakePhysicsServer3D : public FakePhysicsServer3DBase, public FakePhysicsLog {
	VXCLASS(FakePhysicsServer3D, FakePhysicsServer3DBase);

public:
	std::atomic<uint64_t> next_rid { 1 };
	HashMap<RID, Variant> body_states; // BODY_STATE_TRANSFORM only
	HashMap<RID, uint32_t> body_layers;

	RID body_create() override {
		note("body_create");
		return RID::from_uint64(next_rid++);
	}
	RID sphere_shape_create() override {
		note("sphere_shape_create");
		return RID::from_uint64(next_rid++);
	}
	RID box_shape_create() override {
		note("box_shape_create");
		return RID::from_uint64(next_rid++);
	}
	void body_set_state(RID p_body, BodyState p_state, const Variant &p_value) override {
		note("body_set_state");
		if (p_state == BODY_STATE_TRANSFORM) {
			body_states[p_body] = p_value;
		}
	}
	Variant body_get_state(RID p_body, BodyState p_state) const override {
		const Variant *v = body_states.getptr(p_body);
		return v ? *v : Variant();
	}
	void body_set_collision_layer(RID p_body, uint32_t p_layer) override {
		note("body_set_collision_layer");
		body_layers[p_body] = p_layer;
	}
	uint32_t body_get_collision_layer(RID p_body) const override {
		const uint32_t *v = body_layers.getptr(p_body);
		return v ? *v : 0;
	}
	// Every body excepts the RIDs 7 and 8.
	void body_get_collision_exceptions(RID p_body, List<RID> *r_list) override {
		note("body_get_collision_exceptions");
		r_list->push_back(RID::from_uint64(7));
		r_list->push_back(RID::from_uint64(8));
	}
	// Two visual vertices, then the box.
	void soft_body_update_rendering_server(RID p_body, PhysicsServer3DRenderingServerHandler *p_handler) override {
		note("soft_body_update_rendering_server");
		ERR_FAIL_NULL_MSG(p_handler, "Required object \"rp_rendering_server_handler\" is null.");
		for (int i = 0; i < 2; i++) {
			p_handler->set_vertex(i, Vector3(real_t(i), 0, 0));
			p_handler->set_normal(i, Vector3(0, 1, 0));
		}
		p_handler->set_aabb(AABB(Vector3(), Vector3(1, 1, 1)));
	}
	void free_rid(RID p_rid) override {
		note("free_rid");
		body_states.erase(p_rid);
		body_layers.erase(p_rid);
	}
	PhysicsDirectBodyState3D *body_get_direct_state(RID p_body) override {
		note("body_get_direct_state");
		return nullptr;
	}
	// The last motion test: its motion, exclusions and whether it had a
	// result record, which gets a travel of (2, 0, 0) and claimed_collisions
	// as its collision count (an engine may claim more than it has room for).
	mutable Vector3 motion_seen;
	mutable bool motion_excluded_body = false, motion_excluded_object = false, motion_had_result = false;
	int claimed_collisions = 1;
	bool body_test_motion(RID p_body, const MotionParameters &p_parameters, MotionResult *r_result) override {
		motion_seen = p_parameters.motion;
		motion_excluded_body = p_parameters.exclude_bodies.has(RID::from_uint64(3));
		motion_excluded_object = p_parameters.exclude_objects.has(ObjectID(uint64_t(42)));
		motion_had_result = r_result != nullptr;
		if (r_result) {
			r_result->travel = Vector3(2, 0, 0);
			r_result->collision_count = claimed_collisions;
			for (int i = 0; i < MotionResult::MAX_COLLISIONS; i++) {
				r_result->collisions[i].position = Vector3(real_t(i), 0, 0);
				r_result->collisions[i].collider_id = ObjectID(uint64_t(42));
			}
		}
		return true;
	}
	void init() override { note("init"); }
	void step(real_t p_step) override {
		note("step");
		steps_run++;
	}
	std::atomic<int> steps_run { 0 };
	void sync() override { note("sync"); }
	void flush_queries() override { note("flush_queries"); }
	void end_sync() override { note("end_sync"); }
	void finish() override { note("finish"); }
	void set_active(bool p_active) override { note(p_active ? "set_active(true)" : "set_active(false)"); }
};
