#include "servers/physics_2d/physics_server_2d_dummy.h"

#include "servers/physics_server_dummy_states.h"

void PhysicsServer2DDummy::init() {
	physics_dummy_states_create(held_space_state, held_body_state);
}

void PhysicsServer2DDummy::finish() {
	physics_dummy_states_free(held_space_state, held_body_state);
}
