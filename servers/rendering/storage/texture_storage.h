// The renderer's textures, decals and render targets. Textures are created in
// two steps like every resource: texture_allocate on any thread, then one of
// the kind-specific initialisations on the server thread (or at once when the
// compositor allows asynchronous set-up). Render targets belong to viewports.
//
// Implemented by each renderer back end; the rendering server reaches the one
// instance through RenderingServerGlobals. Server thread only, except the
// allocation steps.
#pragma once

#include "core/io/image.h"
#include "servers/rendering/storage/renderer_storage_rows.h"

class RendererTextureStorage {
public:
	RENDERER_ROUTES_TEXTURE(RS_STORAGE_DECLARE_OP, RS_STORAGE_DECLARE_CREATE)
	// The set-up of each kind of texture, after texture_allocate.
	RENDERER_ROUTES_TEXTURE_INIT(RS_STORAGE_DECLARE_INIT)

	// Cleared to by render targets that ask for no colour of their own.
	Color default_clear_color = Color(0, 0, 0, 1);

	virtual RID texture_allocate() = 0;
	virtual void texture_free(RID p_texture) = 0;
	virtual bool owns_texture(RID p_rid) const = 0;
	virtual Vector2 texture_size_with_proxy(RID p_proxy) = 0;

	virtual RID render_target_create() = 0;
	virtual void render_target_free(RID p_rid) = 0;
	virtual void render_target_set_position(RID p_render_target, int p_x, int p_y) = 0;
	virtual Vector2i render_target_get_position(RID p_render_target) const = 0;
	virtual void render_target_set_size(RID p_render_target, int p_width, int p_height, uint32_t p_view_count) = 0;
	virtual Vector2i render_target_get_size(RID p_render_target) const = 0;
	virtual RID render_target_get_texture(RID p_render_target) = 0;
	virtual void render_target_set_transparent(RID p_render_target, bool p_is_transparent) = 0;
	virtual bool render_target_get_transparent(RID p_render_target) const = 0;
	virtual void render_target_set_direct_to_screen(RID p_render_target, bool p_direct_to_screen) = 0;
	virtual bool render_target_get_direct_to_screen(RID p_render_target) const = 0;
	virtual bool render_target_was_used(RID p_render_target) const = 0;
	virtual void render_target_set_as_unused(RID p_render_target) = 0;
	virtual void render_target_request_clear(RID p_render_target, const Color &p_clear_color) = 0;
	virtual bool render_target_is_clear_requested(RID p_render_target) = 0;
	virtual Color render_target_get_clear_request_color(RID p_render_target) = 0;
	virtual void render_target_disable_clear_request(RID p_render_target) = 0;
	virtual void render_target_do_clear_request(RID p_render_target) = 0;
	virtual Rect2i render_target_get_sdf_rect(RID p_render_target) const = 0;
	virtual void render_target_mark_sdf_enabled(RID p_render_target, bool p_enabled) = 0;

	RendererTextureStorage() = default;
	RendererTextureStorage(const RendererTextureStorage &) = delete;
	RendererTextureStorage &operator=(const RendererTextureStorage &) = delete;
	// Decal instances of the scene culler. The defaults: no instance, empty
	// box, every layer.
	virtual RID decal_instance_create(RID p_decal) { return RID(); }
	virtual void decal_instance_free(RID p_decal_instance) {}
	virtual void decal_instance_set_transform(RID p_decal_instance, const Transform3D &p_transform) {}
	virtual void decal_instance_set_sorting_offset(RID p_decal_instance, float p_sorting_offset) {}
	virtual AABB decal_get_aabb(RID p_decal) const { return AABB(); }
	virtual uint32_t decal_get_cull_mask(RID p_decal) const { return 0xFFFFFFFF; }

	virtual ~RendererTextureStorage() = default;
};
