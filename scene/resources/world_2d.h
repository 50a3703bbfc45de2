// World2D: one 2D world. It owns a rendering canvas (made with the world) and
// a 2D physics space (made on first request, set up from the project's
// default gravity and damping), and knows the viewports that show it.
// Viewports hold a World2D; 2D nodes reach the servers through the world of
// their viewport. Main thread only: nothing here takes a lock.
#pragma once

#include "core/io/resource.h"
#include "core/templates/hash_set.h"

class PhysicsDirectSpaceState2D;
class Viewport;

class World2D : public Resource {
	VXCLASS(World2D, Resource);

	RID canvas;
	mutable RID space;
	HashSet<Viewport *> viewports;

protected:
	static void _bind_methods();

public:
	RID get_canvas() const { return canvas; }
	// Created on the first call; the settings are read that once.
	RID get_space() const;
	PhysicsDirectSpaceState2D *get_direct_space_state();

	// The viewports that use the world; the set owns none of them.
	void add_viewport(Viewport *p_viewport) { viewports.insert(p_viewport); }
	void remove_viewport(Viewport *p_viewport) { viewports.erase(p_viewport); }
	const HashSet<Viewport *> &get_viewports() const { return viewports; }

	World2D();
	~World2D() override;
};
