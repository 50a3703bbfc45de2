// The 3D physics server behind its thread wrapper: every operation of the
// table forwarded by its kind (see servers/physics_server_wrap_mt.h for the
// kinds and the frame control). soft_body_update_rendering_server waits for
// the update, so the handler never outlives a queued call.
#pragma once

#include "servers/physics_3d/physics_server_3d.h"
#include "servers/physics_server_wrap_mt.h"

class PhysicsServer3DWrapMT : public PhysicsServerWrapMT<PhysicsServer3D> {
public:
	PHYSICS_SERVER_3D_WRAP_MT;

	// Takes ownership of p_server.
	PhysicsServer3DWrapMT(PhysicsServer3D *p_server, bool p_create_thread) :
			PhysicsServerWrapMT<PhysicsServer3D>(p_server, p_create_thread, "Physics server 3D pump task") {}
};
