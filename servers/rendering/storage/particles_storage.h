// The renderer's particle systems and particle colliders, created in two
// steps; update_particles advances them once per drawn frame.
//
// Implemented by each renderer back end; the rendering server reaches the one
// instance through RenderingServerGlobals. Server thread only, except the
// allocation steps.
#pragma once

#include "servers/rendering/storage/renderer_storage_rows.h"

class RendererParticlesStorage {
public:
	RENDERER_ROUTES_PARTICLES(RS_STORAGE_DECLARE_OP, RS_STORAGE_DECLARE_CREATE)

	virtual void update_particles() = 0;
	// The box the scene culler indexes a particle system with; empty by default.
	virtual AABB particles_get_aabb(RID p_particles) const { return AABB(); }
	// Collider instances of the scene culler (freed through the utilities'
	// free). The defaults: no instance, empty box, every layer, no height field.
	virtual RID particles_collision_instance_create(RID p_collision) { return RID(); }
	virtual void particles_collision_instance_set_transform(RID p_collision_instance, const Transform3D &p_transform) {}
	virtual void particles_collision_instance_set_active(RID p_collision_instance, bool p_active) {}
	virtual AABB particles_collision_get_aabb(RID p_particles_collision) const { return AABB(); }
	virtual bool particles_collision_is_heightfield(RID p_particles_collision) const { return false; }
	virtual uint32_t particles_collision_get_cull_mask(RID p_particles_collision) const { return 0xFFFFFFFF; }
	// Layers whose geometry a height-field collider renders into its map.
	virtual uint32_t particles_collision_get_height_field_mask(RID p_particles_collision) const { return 0xFFFFFFFF; }
	virtual void particles_add_collision(RID p_particles, RID p_particles_collision_instance) {}
	virtual void particles_remove_collision(RID p_particles, RID p_particles_collision_instance) {}

	RendererParticlesStorage() = default;
	RendererParticlesStorage(const RendererParticlesStorage &) = delete;
	RendererParticlesStorage &operator=(const RendererParticlesStorage &) = delete;
	virtual ~RendererParticlesStorage() = default;
};
