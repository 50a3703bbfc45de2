// Provisional 2D world: owns one rendering-server canvas, until the world
// classes land (they replace this file).
#pragma once

#include "core/io/resource.h"
#include "servers/rendering/rendering_server.h"

class World2D : public Resource {
	VXCLASS(World2D, Resource);

	RID canvas;

public:
	World2D() {
		if (RenderingServer *rs = RenderingServer::get_singleton()) {
			canvas = rs->canvas_create();
		}
	}
	~World2D() override {
		if (RenderingServer *rs = RenderingServer::get_singleton()) {
			rs->free(canvas);
		}
	}
	RID get_canvas() const { return canvas; }
};
