// The renderer's meshes, multimeshes and skeletons. Each is created in two
// steps (allocate on any thread, initialise on the server thread); a mesh
// takes packed surfaces that the server has validated.
//
// Implemented by each renderer back end; the rendering server reaches the one
// instance through RenderingServerGlobals. Server thread only, except the
// allocation steps.
//
// Multimeshes: the public multimesh operations are implemented here, once,
// over the renderer's own underscore operations (RENDERER_MULTIMESH_OPS,
// generated beside the routes).
// They add physics interpolation: while a multimesh is interpolated, what game
// code writes during a physics tick goes to the current-tick buffer of its
// MultimeshInterpolationState, and before each drawn frame the previous and
// current buffers are blended by the engine's interpolation fraction and the
// result handed to the renderer through _multimesh_set_buffer. Only
// multimeshes written during the last two ticks are walked per frame.
//
// Instance layout in every multimesh buffer, at index * floats per instance:
// 3D transform, 12 floats, the basis rows each followed by that row's origin
// component: rows[0].xyz origin.x | rows[1].xyz origin.y | rows[2].xyz origin.z
// 2D transform, 8 floats: x.x y.x 0 o.x | x.y y.y 0 o.y
// then the colour (r g b a) when present, then the custom data (4 floats).
#pragma once

#include "core/templates/local_vector.h"
#include "servers/rendering/storage/renderer_storage_rows.h"

// The interpolation state of one multimesh; each renderer embeds one in its
// multimesh record. The three buffers share storage when assigned to each
// other and copy only when written.
struct MultimeshInterpolationState {
	RenderingServer::MultimeshTransformFormat _xform_format = RenderingServer::MULTIMESH_TRANSFORM_3D;
	bool _has_colors = false;
	bool _has_custom_data = false;
	int _floats_per_instance = 0; // _vf_size_xform + _vf_size_color + _vf_size_data
	int _vf_size_xform = 0; // 8 (2D) or 12 (3D)
	int _vf_size_color = 0; // 0 or 4
	int _vf_size_data = 0; // 0 or 4
	int _num_instances = 0;
	RenderingServer::MultimeshPhysicsInterpolationQuality _interp_quality = RenderingServer::MULTIMESH_INTERP_QUALITY_FAST;
	bool _physics_interpolated = false;
	bool _in_blend_list = false;
	bool _in_tick_list = false; // in the list tick_list_curr points to
	Vector<float> _data_prev; // values at the previous physics tick
	Vector<float> _data_curr; // values at the current physics tick
	Vector<float> _data_blended; // last blend handed to the renderer
};

// Which multimeshes the periodic interpolation steps visit. A RID is at most
// once in each list (the state's flags guard the appends).
struct MultimeshInterpolationLists {
	LocalVector<RID> blend_list; // blended every drawn frame
	LocalVector<RID> tick_lists[2];
	LocalVector<RID> *tick_list_curr = &tick_lists[0]; // changed during this tick
	LocalVector<RID> *tick_list_prev = &tick_lists[1]; // changed during the tick before

	// Takes a freed multimesh out of all three lists (order not kept).
	void erase_multimesh(RID p_multimesh);

	MultimeshInterpolationLists() = default;
	// The tick pointers point into this object: not copyable.
	MultimeshInterpolationLists(const MultimeshInterpolationLists &) = delete;
	MultimeshInterpolationLists &operator=(const MultimeshInterpolationLists &) = delete;
};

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

	// --- Multimeshes ---

#define RS_MESH_DECLARE_MULTIMESH_OP(m_owner, m_kind, m_changes, m_ret, m_name, m_const, m_params, m_args) \
	virtual m_ret m_name m_params m_const;
#define RS_MESH_DECLARE_MULTIMESH_CREATE(m_owner, m_base, m_params, m_args) \
	virtual RID m_base##_allocate();                                   \
	virtual void m_base##_initialize(RID p_rid);                       \
	virtual void m_base##_free(RID p_rid);
	// Every public multimesh operation; interpolated multimeshes take their
	// writes into the interpolation buffers, the rest reach the renderer.
	// The getters read the renderer's data: for an interpolated multimesh,
	// the buffer the last frame step handed over.
	RENDERER_ROUTES_MULTIMESH(RS_MESH_DECLARE_MULTIMESH_OP, RS_MESH_DECLARE_MULTIMESH_CREATE)
#undef RS_MESH_DECLARE_MULTIMESH_OP
#undef RS_MESH_DECLARE_MULTIMESH_CREATE
	virtual bool owns_multimesh(RID p_rid) const = 0;

	// Once per physics tick: retires the multimeshes that stopped changing
	// (the renderer gets their last values unblended), then, when p_active,
	// makes this tick's values the previous ones.
	virtual void multimesh_interpolation_tick(bool p_active = true);
	// Once per drawn frame, before culling: blends every listed multimesh by
	// the engine's interpolation fraction and hands it to the renderer.
	virtual void multimesh_interpolation_frame(bool p_active = true);

	RendererMeshStorage() = default;
	RendererMeshStorage(const RendererMeshStorage &) = delete;
	RendererMeshStorage &operator=(const RendererMeshStorage &) = delete;
	virtual ~RendererMeshStorage() = default;

	// Skinning and blend-shape updates of the mesh instances a pass draws:
	// queued per instance, run together by the flush.
	virtual void mesh_instance_queue_update(RID p_mesh_instance) {}
	virtual void flush_mesh_instance_updates() {}

protected:
#define RS_MESH_DECLARE_RENDERER_OP(m_owner, m_kind, m_changes, m_ret, m_name, m_const, m_params, m_args) \
	virtual m_ret _##m_name m_params m_const = 0;
	RENDERER_MULTIMESH_OPS(RS_MESH_DECLARE_RENDERER_OP)
#undef RS_MESH_DECLARE_RENDERER_OP
	// The multimesh's interpolation state; null (reported by the renderer)
	// for a RID that names no multimesh. _multimesh_free must call
	// multimesh_interpolation_lists.erase_multimesh before releasing it.
	virtual MultimeshInterpolationState *_multimesh_get_interpolator(RID p_multimesh) const = 0;

	// Puts a multimesh whose current values changed on the blend list and on
	// this tick's list.
	void _multimesh_queue_for_blending(RID p_multimesh, MultimeshInterpolationState *r_mmi);

	MultimeshInterpolationLists multimesh_interpolation_lists;
};
