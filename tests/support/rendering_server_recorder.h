#pragma once

// Stand-in for servers/rendering's default server (not built yet): a concrete
// RenderingServer that records the packed surfaces handed to
// mesh_add_surface instead of forwarding them to a renderer.

#include "servers/rendering/rendering_server.h"

#include <vector>

class RenderingServerRecorder : public RenderingServer {
public:
	struct AddedSurface {
		RID mesh;
		SurfaceData surface;
	};
	std::vector<AddedSurface> added;

	void mesh_add_surface(RID p_mesh, const SurfaceData &p_surface) override {
		added.push_back({ p_mesh, p_surface });
	}

	// The protected packing step, for tests that drive it directly.
	using RenderingServer::_surface_set_data;
};
