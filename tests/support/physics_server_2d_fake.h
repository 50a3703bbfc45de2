// A fake 2D physics engine for the server interface tests: every operation
// answers its zero value except the few below, which keep plain per-RID
// values and log the frame-control calls, so tests see what reached the
// engine and in which order.
#pragma once

#include "core/templates/hash_map.h"
#include "tests/support/physics_server_fake_log.h"
#include "core/templates/rid_owner.h"
#include "servers/physics_2d/physics_server_2d.h"

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// Every operation answering its zero value; no class record of its own.
class FakePhysicsServer2DBase : public PhysicsServer2D {
public:
	PHYSICS_SERVER_2D_DEFAULTS;
};

class FakePhysicsServer2D : public FakePhysicsServer2DBase, public FakePhysicsLog {
	VXCLASS(FakePhysicsServer2D, FakePhysicsServer2DBase);

public:
	uint64_t next_rid = 1;
	HashMap<RID, Variant> body_states; // BODY_STATE_TRANSFORM only
	HashMap<RID, uint32_t> body_layers;

	RID body_create() override {
		note("body_create");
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
	void free_rid(RID p_rid) override {
		note("free_rid");
		body_states.erase(p_rid);
		body_layers.erase(p_rid);
	}
	PhysicsDirectBodyState2D *body_get_direct_state(RID p_body) override {
		note("body_get_direct_state");
		return nullptr;
	}
	// The last motion test: its motion, exclusions and whether it had a
	// result record, which gets a travel of (2, 0).
	mutable Vector2 motion_seen;
	mutable bool motion_excluded_body = false, motion_excluded_object = false, motion_had_result = false;
	bool body_test_motion(RID p_body, const MotionParameters &p_parameters, MotionResult *r_result) const override {
		motion_seen = p_parameters.motion;
		motion_excluded_body = p_parameters.exclude_bodies.has(RID::from_uint64(3));
		motion_excluded_object = p_parameters.exclude_objects.has(ObjectID(uint64_t(42)));
		motion_had_result = r_result != nullptr;
		if (r_result) {
			r_result->travel = Vector2(2, 0);
			r_result->collider_id = ObjectID(uint64_t(42));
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
