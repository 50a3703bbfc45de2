#include "servers/physics_3d/physics_server_3d_dummy.h"

#include "servers/physics_server_dummy_states.h"

void PhysicsServer3DDummy::init() {
	physics_dummy_states_create(held_space_state, held_body_state);
}

void PhysicsServer3DDummy::finish() {
	physics_dummy_states_free(held_space_state, held_body_state);
}
