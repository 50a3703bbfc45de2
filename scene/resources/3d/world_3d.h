// World3D: one 3D world. It owns a rendering scenario (made with the world)
// and knows the 3D cameras that are currently the view of a viewport using
// it. Main thread only: nothing here takes a lock.
#pragma once

#include "core/io/resource.h"
#include "core/templates/hash_set.h"

class Camera3D;

class World3D : public Resource {
	VXCLASS(World3D, Resource);

	RID scenario;
	HashSet<Camera3D *> cameras;

protected:
	static void _bind_methods();

public:
	RID get_scenario() const { return scenario; }

	// Called by a camera when it becomes, or stops being, the current camera
	// of its viewport; the set owns none of them.
	void add_camera(Camera3D *p_camera) { cameras.insert(p_camera); }
	void remove_camera(Camera3D *p_camera) { cameras.erase(p_camera); }
	const HashSet<Camera3D *> &get_cameras() const { return cameras; }

	World3D();
	~World3D() override;
};
