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

	// Answers reads with the last surface added to the mesh.
	SurfaceData mesh_get_surface(RID p_mesh, int p_surface) const override {
		(void)p_surface;
		for (auto it = added.rbegin(); it != added.rend(); ++it) {
			if (it->mesh == p_mesh) {
				return it->surface;
			}
		}
		return SurfaceData();
	}

	int blend_shape_count = 0;
	int mesh_get_blend_shape_count(RID p_mesh) const override {
		(void)p_mesh;
		return blend_shape_count;
	}

	// The protected packing step, for tests that drive it directly.
	using RenderingServer::_surface_set_data;
	using RenderingServer::_surface_streams_to_arrays;
};
