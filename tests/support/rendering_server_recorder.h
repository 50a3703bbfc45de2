#pragma once

// Stand-in for servers/rendering's default server (not built yet): a concrete
// RenderingServer that records the packed surfaces handed to
// mesh_add_surface instead of forwarding them to a renderer.

#include "servers/rendering/rendering_server.h"

#include <string>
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

	std::vector<int> created_blend_shape_counts;
	RID mesh_create_from_surfaces(const Vector<SurfaceData> &p_surfaces, int p_blend_shape_count) override {
		const RID mesh = RID::from_uint64(1000 + created_blend_shape_counts.size());
		created_blend_shape_counts.push_back(p_blend_shape_count);
		for (int i = 0; i < p_surfaces.size(); i++) {
			mesh_add_surface(mesh, p_surfaces[i]);
		}
		return mesh;
	}

	uint64_t next_mesh = 2000;
	RID mesh_create() override { return RID::from_uint64(next_mesh++); }
	std::vector<RID> surface_materials;
	void mesh_surface_set_material(RID p_mesh, int p_surface, RID p_material) override {
		(void)p_mesh;
		(void)p_surface;
		surface_materials.push_back(p_material);
	}

	// Instance calls in the order they arrive.
	std::vector<std::string> instance_calls;
	RID instance_create() override {
		instance_calls.push_back("instance_create");
		return RID::from_uint64(500);
	}
	void instance_set_base(RID p_instance, RID p_base) override {
		instance_calls.push_back("instance_set_base " + std::to_string(p_instance.get_id()) + " " + std::to_string(p_base.get_id()));
	}
	void instance_set_scenario(RID p_instance, RID p_scenario) override {
		instance_calls.push_back("instance_set_scenario " + std::to_string(p_instance.get_id()) + " " + std::to_string(p_scenario.get_id()));
	}

	int blend_shape_count = 0;
	int mesh_get_blend_shape_count(RID p_mesh) const override {
		(void)p_mesh;
		return blend_shape_count;
	}

	// Every other abstract operation: its name is appended to calls, its
	// arguments dropped, and a default value returned.
	mutable std::vector<std::string> calls;
	template <typename... T>
	static void discard(const T &...) {}
#define RS_RECORD_OPERATION(m_ret, m_name, m_const, m_params, m_args) \
	m_ret m_name m_params m_const override {                          \
		calls.push_back(#m_name);                                     \
		discard m_args;                                               \
		return m_ret();                                               \
	}
	RENDERING_SERVER_OPERATIONS(RS_RECORD_OPERATION)
#undef RS_RECORD_OPERATION

	// The protected packing step, for tests that drive it directly.
	using RenderingServer::_surface_set_data;
	using RenderingServer::_surface_streams_to_arrays;
};
