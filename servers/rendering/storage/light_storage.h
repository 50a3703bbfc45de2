// The renderer's lights, shadow atlases, reflection probes and lightmaps.
// Lights, probes and lightmaps are created in two steps; a shadow atlas is
// created in one call on the server thread.
//
// Implemented by each renderer back end; the rendering server reaches the one
// instance through RenderingServerGlobals. Server thread only, except the
// allocation steps.
#pragma once

#include "servers/rendering/render_scene_buffers.h"
#include "servers/rendering/storage/renderer_storage_rows.h"

class RendererLightStorage {
public:
	RENDERER_ROUTES_LIGHT(RS_STORAGE_DECLARE_OP, RS_STORAGE_DECLARE_CREATE)

	// What the scene culler asks of lights and their render-side instances.
	// The defaults answer like a renderer without lights: no instance, empty
	// box, omni light with nothing set.
	virtual RID light_instance_create(RID p_light) { return RID(); }
	virtual void light_instance_free(RID p_light_instance) {}
	virtual void light_instance_set_transform(RID p_light_instance, const Transform3D &p_transform) {}
	virtual void light_instance_set_aabb(RID p_light_instance, const AABB &p_aabb) {}
	virtual void light_instance_mark_visible(RID p_light_instance) {}
	virtual RenderingServer::LightType light_get_type(RID p_light) const { return RenderingServer::LIGHT_OMNI; }
	virtual AABB light_get_aabb(RID p_light) const { return AABB(); }
	virtual float light_get_param(RID p_light, RenderingServer::LightParam p_param) { return 0.0f; }
	virtual bool light_has_shadow(RID p_light) const { return false; }
	virtual bool light_has_projector(RID p_light) const { return false; }
	virtual uint32_t light_get_cull_mask(RID p_light) const { return 0xFFFFFFFF; }
	virtual RenderingServer::LightBakeMode light_get_bake_mode(RID p_light) { return RenderingServer::LIGHT_BAKE_DISABLED; }
	virtual uint32_t light_get_max_sdfgi_cascade(RID p_light) { return 2; }

	// What the shadow passes ask. The defaults: every layer casts, one
	// unblended orthogonal cascade, cube omni shadows, no shadow map, nothing
	// visible and nothing to redraw.
	virtual uint32_t light_get_shadow_caster_mask(RID p_light) const { return 0xFFFFFFFF; }
	virtual RenderingServer::LightDirectionalShadowMode light_directional_get_shadow_mode(RID p_light) { return RenderingServer::LIGHT_DIRECTIONAL_SHADOW_ORTHOGONAL; }
	virtual bool light_directional_get_blend_splits(RID p_light) const { return false; }
	virtual RenderingServer::LightDirectionalSkyMode light_directional_get_sky_mode(RID p_light) const { return RenderingServer::LIGHT_DIRECTIONAL_SKY_MODE_LIGHT_AND_SKY; }
	virtual RenderingServer::LightOmniShadowMode light_omni_get_shadow_mode(RID p_light) { return RenderingServer::LIGHT_OMNI_SHADOW_CUBE; }
	virtual bool cube_shadows_supported() const { return true; }
	// Shadow map size in pixels of a directional light instance.
	virtual int get_directional_light_shadow_size(RID p_light_instance) { return 0; }
	virtual void directional_shadow_set_light_count(int p_count) {}
	// Stores the matrices of one shadow pass of a light instance.
	virtual void light_instance_set_shadow_transform(RID p_light_instance, const Projection &p_projection, const Transform3D &p_transform, float p_far, float p_split, int p_pass, float p_shadow_texel_size, float p_bias_scale, float p_range_begin, const Vector2 &p_uv_scale) {}
	virtual bool light_instance_is_shadow_visible_at_position(RID p_light_instance, const Vector3 &p_position) const { return false; }
	// Places the light in the atlas by its screen coverage; true when its
	// shadow must be drawn in this pass.
	virtual bool shadow_atlas_update_light(RID p_atlas, RID p_light_instance, float p_coverage, uint64_t p_light_version) { return false; }

	// Reflection probe and lightmap instances of the scene culler. The
	// defaults: no instance, empty box, every layer reflected, nothing to
	// redraw and no reflection yet.
	virtual RID reflection_probe_instance_create(RID p_probe) { return RID(); }
	virtual void reflection_probe_instance_free(RID p_instance) {}
	virtual void reflection_probe_instance_set_transform(RID p_instance, const Transform3D &p_transform) {}
	virtual void reflection_probe_release_atlas_index(RID p_instance) {}
	virtual bool reflection_probe_instance_needs_redraw(RID p_instance) { return false; }
	virtual bool reflection_probe_instance_has_reflection(RID p_instance) { return false; }
	virtual AABB reflection_probe_get_aabb(RID p_probe) const { return AABB(); }
	virtual uint32_t reflection_probe_get_reflection_mask(RID p_probe) const { return 0xFFFFFFFF; }
	// Probe rendering: a probe renders its faces between begin and end, then
	// post-processes in steps until a step answers true. The defaults refuse
	// to begin (so nothing is rendered) and finish at once.
	virtual RenderingServer::ReflectionProbeUpdateMode reflection_probe_get_update_mode(RID p_probe) const { return RenderingServer::REFLECTION_PROBE_UPDATE_ONCE; }
	virtual bool reflection_probe_instance_begin_render(RID p_instance, RID p_reflection_atlas) { return false; }
	virtual bool reflection_probe_instance_end_render(RID p_instance, RID p_reflection_atlas) { return true; }
	virtual bool reflection_probe_has_atlas_index(RID p_instance) { return false; }
	virtual bool reflection_probe_instance_postprocess_step(RID p_instance) { return true; }
	virtual Vector3 reflection_probe_get_size(RID p_probe) const { return Vector3(); }
	virtual Vector3 reflection_probe_get_origin_offset(RID p_probe) const { return Vector3(); }
	virtual float reflection_probe_get_origin_max_distance(RID p_probe) const { return 0.0f; }
	virtual float reflection_probe_get_mesh_lod_threshold(RID p_probe) const { return 0.0f; }
	virtual bool reflection_probe_renders_shadows(RID p_probe) const { return false; }
	virtual uint32_t reflection_probe_get_cull_mask(RID p_probe) const { return 0xFFFFFFFF; }
	virtual int reflection_atlas_get_size(RID p_reflection_atlas) const { return 0; }
	virtual Ref<RenderSceneBuffers> reflection_probe_atlas_get_render_buffers(RID p_reflection_atlas) { return Ref<RenderSceneBuffers>(); }
	virtual Color light_get_color(RID p_light) { return Color(); }
	virtual RID lightmap_instance_create(RID p_lightmap) { return RID(); }
	virtual void lightmap_instance_free(RID p_lightmap_instance) {}
	virtual void lightmap_instance_set_transform(RID p_lightmap_instance, const Transform3D &p_transform) {}
	virtual AABB lightmap_get_aabb(RID p_lightmap) const { return AABB(); }
	virtual bool lightmap_is_interior(RID p_lightmap) const { return false; }
	// The probe capture at a position in the lightmap's space (9 colours);
	// left as given by default.
	virtual void lightmap_tap_sh_light(RID p_lightmap, const Vector3 &p_point, Color *r_sh) {}
	// How fast blended captures follow their target (per second).
	virtual float lightmap_get_probe_capture_update_speed() const { return 15.0f; }

	RendererLightStorage() = default;
	RendererLightStorage(const RendererLightStorage &) = delete;
	RendererLightStorage &operator=(const RendererLightStorage &) = delete;
	virtual ~RendererLightStorage() = default;
};
