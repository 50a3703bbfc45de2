// The 2D physics server behind its thread wrapper: every operation of the
// table forwarded by its kind (see servers/physics_server_wrap_mt.h for the
// kinds and the frame control).
#pragma once

#include "servers/physics_2d/physics_server_2d.h"
#include "servers/physics_server_wrap_mt.h"

class PhysicsServer2DWrapMT : public PhysicsServerWrapMT<PhysicsServer2D> {
public:
	PHYSICS_SERVER_2D_WRAP_MT;

	// Takes ownership of p_server.
	PhysicsServer2DWrapMT(PhysicsServer2D *p_server, bool p_create_thread) :
			PhysicsServerWrapMT<PhysicsServer2D>(p_server, p_create_thread, "Physics server 2D pump task") {}
};
