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

	RendererParticlesStorage() = default;
	RendererParticlesStorage(const RendererParticlesStorage &) = delete;
	RendererParticlesStorage &operator=(const RendererParticlesStorage &) = delete;
	virtual ~RendererParticlesStorage() = default;
};
