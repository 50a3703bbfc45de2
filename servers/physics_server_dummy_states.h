// The state objects a dummy physics server (2D or 3D) holds from init to
// finish: one space state and one body state linked to it.
#pragma once

#include "core/os/memory.h"

template <typename TSpace, typename TBody>
void physics_dummy_states_create(TSpace *&r_space, TBody *&r_body) {
	r_space = memnew(TSpace);
	r_body = memnew(TBody);
	r_body->linked_space_state = r_space;
}

template <typename TSpace, typename TBody>
void physics_dummy_states_free(TSpace *&r_space, TBody *&r_body) {
	if (r_body) {
		memdelete(r_body);
		r_body = nullptr;
	}
	if (r_space) {
		memdelete(r_space);
		r_space = nullptr;
	}
}
