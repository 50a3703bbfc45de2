// The renderer's meshes, multimeshes and skeletons. Each is created in two
// steps (allocate on any thread, initialise on the server thread); a mesh
// takes packed surfaces that the server has validated.
//
// Implemented by each renderer back end; the rendering server reaches the one
// instance through RenderingServerGlobals. Server thread only, except the
// allocation steps.
#pragma once

#include "servers/rendering/storage/renderer_storage_rows.h"

class RendererMeshStorage {
public:
	RENDERER_ROUTES_MESH(RS_STORAGE_DECLARE_OP, RS_STORAGE_DECLARE_CREATE)

	virtual RID mesh_allocate() = 0;
	virtual void mesh_initialize(RID p_mesh) = 0;
	virtual void mesh_free(RID p_mesh) = 0;
	virtual bool owns_mesh(RID p_rid) const = 0;
	virtual void mesh_add_surface(RID p_mesh, const RenderingServer::SurfaceData &p_surface) = 0;
	virtual RenderingServer::SurfaceData mesh_get_surface(RID p_mesh, int p_surface) const = 0;
	virtual int mesh_get_blend_shape_count(RID p_mesh) const = 0;
	virtual void mesh_surface_set_material(RID p_mesh, int p_surface, RID p_material) = 0;
	virtual AABB mesh_get_aabb(RID p_mesh, RID p_skeleton = RID()) = 0;
	// The deform instance of a skinned or blend-shaped mesh (the scene culler
	// frees it when the instance's base changes); no-op by default.
	virtual void mesh_instance_free(RID p_mesh_instance) {}
	// Whether a mesh needs a deform instance (skinning or blend shapes), and
	// that instance's settings; by default no mesh needs one.
	virtual bool mesh_needs_instance(RID p_mesh, bool p_has_skeleton) { return false; }
	virtual RID mesh_instance_create(RID p_mesh) { return RID(); }
	virtual void mesh_instance_set_skeleton(RID p_mesh_instance, RID p_skeleton) {}
	virtual void mesh_instance_set_blend_shape_weight(RID p_mesh_instance, int p_shape, float p_weight) {}
	// Once per physics tick and before each drawn frame while interpolation is on.
	virtual void update_interpolation_tick(bool p_process = true) = 0;
	virtual void update_interpolation_frame(bool p_process = true) = 0;

	RendererMeshStorage() = default;
	RendererMeshStorage(const RendererMeshStorage &) = delete;
	RendererMeshStorage &operator=(const RendererMeshStorage &) = delete;
	virtual ~RendererMeshStorage() = default;

	// Skinning and blend-shape updates of the mesh instances a pass draws:
	// queued per instance, run together by the flush.
	virtual void mesh_instance_queue_update(RID p_mesh_instance) {}
	virtual void flush_mesh_instance_updates() {}
};
