// The render settings a viewport forwards to its rendering-server viewport.
#include "scene/main/node_guards.h"
#include "scene/main/viewport.h"

#include "core/math/math_funcs.h"

#define VP_RS RenderingServer::get_singleton()

void Viewport::set_transparent_background(bool p_enable) {
	NODE_MAIN_THREAD_GUARD;
	transparent_bg = p_enable;
	VP_RS->viewport_set_transparent_background(viewport_rid, p_enable);
}

bool Viewport::has_transparent_background() const {
	NODE_READ_THREAD_GUARD_V(false);
	return transparent_bg;
}

void Viewport::set_use_hdr_2d(bool p_enable) {
	NODE_MAIN_THREAD_GUARD;
	use_hdr_2d = p_enable;
	VP_RS->viewport_set_use_hdr_2d(viewport_rid, p_enable);
}

bool Viewport::is_using_hdr_2d() const {
	NODE_READ_THREAD_GUARD_V(false);
	return use_hdr_2d;
}

void Viewport::set_positional_shadow_atlas_size(int p_size) {
	NODE_MAIN_THREAD_GUARD;
	// Sizes from scene files and settings stay within what the renderer can
	// allocate when it says so.
	const Vector2i max_size = VP_RS->get_maximum_viewport_size();
	const int limit = MAX(max_size.x, max_size.y);
	if (limit > 0 && p_size > limit) {
		p_size = limit;
	}
	positional_shadow_atlas_size = p_size;
	VP_RS->viewport_set_positional_shadow_atlas_size(viewport_rid, p_size, positional_shadow_atlas_16_bits);
}

int Viewport::get_positional_shadow_atlas_size() const {
	NODE_READ_THREAD_GUARD_V(0);
	return positional_shadow_atlas_size;
}

void Viewport::set_positional_shadow_atlas_16_bits(bool p_16_bits) {
	NODE_MAIN_THREAD_GUARD;
	if (positional_shadow_atlas_16_bits == p_16_bits) {
		return;
	}
	positional_shadow_atlas_16_bits = p_16_bits;
	VP_RS->viewport_set_positional_shadow_atlas_size(viewport_rid, positional_shadow_atlas_size, positional_shadow_atlas_16_bits);
}

bool Viewport::get_positional_shadow_atlas_16_bits() const {
	NODE_READ_THREAD_GUARD_V(false);
	return positional_shadow_atlas_16_bits;
}

void Viewport::set_positional_shadow_atlas_quadrant_subdiv(int p_quadrant, PositionalShadowAtlasQuadrantSubdiv p_subdiv) {
	NODE_MAIN_THREAD_GUARD;
	ERR_FAIL_INDEX(p_quadrant, 4);
	ERR_FAIL_INDEX(p_subdiv, SHADOW_ATLAS_QUADRANT_SUBDIV_MAX);
	if (shadow_atlas_quadrant_subdiv[p_quadrant] == p_subdiv) {
		return;
	}
	shadow_atlas_quadrant_subdiv[p_quadrant] = p_subdiv;
	static const int shadow_counts[SHADOW_ATLAS_QUADRANT_SUBDIV_MAX] = { 0, 1, 4, 16, 64, 256, 1024 };
	VP_RS->viewport_set_positional_shadow_atlas_quadrant_subdivision(viewport_rid, p_quadrant, shadow_counts[p_subdiv]);
}

Viewport::PositionalShadowAtlasQuadrantSubdiv Viewport::get_positional_shadow_atlas_quadrant_subdiv(int p_quadrant) const {
	NODE_READ_THREAD_GUARD_V(SHADOW_ATLAS_QUADRANT_SUBDIV_DISABLED);
	ERR_FAIL_INDEX_V(p_quadrant, 4, SHADOW_ATLAS_QUADRANT_SUBDIV_DISABLED);
	return shadow_atlas_quadrant_subdiv[p_quadrant];
}

void Viewport::set_msaa_2d(MSAA p_msaa) {
	NODE_MAIN_THREAD_GUARD;
	ERR_FAIL_INDEX(p_msaa, MSAA_MAX);
	if (msaa_2d == p_msaa) {
		return;
	}
	msaa_2d = p_msaa;
	VP_RS->viewport_set_msaa_2d(viewport_rid, RenderingServer::ViewportMSAA(p_msaa));
}

Viewport::MSAA Viewport::get_msaa_2d() const {
	NODE_READ_THREAD_GUARD_V(MSAA_DISABLED);
	return msaa_2d;
}

void Viewport::set_msaa_3d(MSAA p_msaa) {
	NODE_MAIN_THREAD_GUARD;
	ERR_FAIL_INDEX(p_msaa, MSAA_MAX);
	if (msaa_3d == p_msaa) {
		return;
	}
	msaa_3d = p_msaa;
	VP_RS->viewport_set_msaa_3d(viewport_rid, RenderingServer::ViewportMSAA(p_msaa));
}

Viewport::MSAA Viewport::get_msaa_3d() const {
	NODE_READ_THREAD_GUARD_V(MSAA_DISABLED);
	return msaa_3d;
}

void Viewport::set_screen_space_aa(ScreenSpaceAA p_screen_space_aa) {
	NODE_MAIN_THREAD_GUARD;
	ERR_FAIL_INDEX(p_screen_space_aa, SCREEN_SPACE_AA_MAX);
	if (screen_space_aa == p_screen_space_aa) {
		return;
	}
	screen_space_aa = p_screen_space_aa;
	VP_RS->viewport_set_screen_space_aa(viewport_rid, RenderingServer::ViewportScreenSpaceAA(p_screen_space_aa));
}

Viewport::ScreenSpaceAA Viewport::get_screen_space_aa() const {
	NODE_READ_THREAD_GUARD_V(SCREEN_SPACE_AA_DISABLED);
	return screen_space_aa;
}

void Viewport::set_use_taa(bool p_use_taa) {
	NODE_MAIN_THREAD_GUARD;
	if (use_taa == p_use_taa) {
		return;
	}
	use_taa = p_use_taa;
	VP_RS->viewport_set_use_taa(viewport_rid, p_use_taa);
}

bool Viewport::is_using_taa() const {
	NODE_READ_THREAD_GUARD_V(false);
	return use_taa;
}

void Viewport::set_use_debanding(bool p_use_debanding) {
	NODE_MAIN_THREAD_GUARD;
	if (use_debanding == p_use_debanding) {
		return;
	}
	use_debanding = p_use_debanding;
	VP_RS->viewport_set_use_debanding(viewport_rid, p_use_debanding);
}

bool Viewport::is_using_debanding() const {
	NODE_READ_THREAD_GUARD_V(false);
	return use_debanding;
}

void Viewport::set_mesh_lod_threshold(float p_pixels) {
	NODE_MAIN_THREAD_GUARD;
	mesh_lod_threshold = p_pixels;
	VP_RS->viewport_set_mesh_lod_threshold(viewport_rid, p_pixels);
}

float Viewport::get_mesh_lod_threshold() const {
	NODE_READ_THREAD_GUARD_V(0);
	return mesh_lod_threshold;
}

void Viewport::set_use_occlusion_culling(bool p_enable) {
	NODE_MAIN_THREAD_GUARD;
	if (use_occlusion_culling == p_enable) {
		return;
	}
	use_occlusion_culling = p_enable;
	VP_RS->viewport_set_use_occlusion_culling(viewport_rid, p_enable);
	notify_property_list_changed();
}

bool Viewport::is_using_occlusion_culling() const {
	NODE_READ_THREAD_GUARD_V(false);
	return use_occlusion_culling;
}

void Viewport::set_debug_draw(DebugDraw p_debug_draw) {
	NODE_MAIN_THREAD_GUARD;
	debug_draw = p_debug_draw;
	VP_RS->viewport_set_debug_draw(viewport_rid, RenderingServer::ViewportDebugDraw(p_debug_draw));
}

Viewport::DebugDraw Viewport::get_debug_draw() const {
	NODE_READ_THREAD_GUARD_V(DEBUG_DRAW_DISABLED);
	return debug_draw;
}

int Viewport::get_render_info(RenderInfoType p_type, RenderInfo p_info) {
	NODE_READ_THREAD_GUARD_V(0);
	return VP_RS->viewport_get_render_info(viewport_rid, RenderingServer::ViewportRenderInfoType(p_type), RenderingServer::ViewportRenderInfo(p_info));
}

void Viewport::set_snap_controls_to_pixels(bool p_enable) {
	NODE_MAIN_THREAD_GUARD;
	gui_snap_controls_to_pixels = p_enable;
}

bool Viewport::is_snap_controls_to_pixels_enabled() const {
	NODE_READ_THREAD_GUARD_V(false);
	return gui_snap_controls_to_pixels;
}

void Viewport::set_snap_2d_transforms_to_pixel(bool p_enable) {
	NODE_MAIN_THREAD_GUARD;
	snap_2d_transforms_to_pixel = p_enable;
	VP_RS->viewport_set_snap_2d_transforms_to_pixel(viewport_rid, p_enable);
}

bool Viewport::is_snap_2d_transforms_to_pixel_enabled() const {
	NODE_READ_THREAD_GUARD_V(false);
	return snap_2d_transforms_to_pixel;
}

void Viewport::set_snap_2d_vertices_to_pixel(bool p_enable) {
	NODE_MAIN_THREAD_GUARD;
	snap_2d_vertices_to_pixel = p_enable;
	VP_RS->viewport_set_snap_2d_vertices_to_pixel(viewport_rid, p_enable);
}

bool Viewport::is_snap_2d_vertices_to_pixel_enabled() const {
	NODE_READ_THREAD_GUARD_V(false);
	return snap_2d_vertices_to_pixel;
}

void Viewport::set_default_canvas_item_texture_filter(DefaultCanvasItemTextureFilter p_filter) {
	NODE_MAIN_THREAD_GUARD;
	ERR_FAIL_INDEX(p_filter, DEFAULT_CANVAS_ITEM_TEXTURE_FILTER_MAX);
	if (default_canvas_item_texture_filter == p_filter) {
		return;
	}
	default_canvas_item_texture_filter = p_filter;
	// The two enumerations order their members differently: map by name.
	static const RenderingServer::CanvasItemTextureFilter server_filter[DEFAULT_CANVAS_ITEM_TEXTURE_FILTER_MAX] = {
		RenderingServer::CANVAS_ITEM_TEXTURE_FILTER_NEAREST,
		RenderingServer::CANVAS_ITEM_TEXTURE_FILTER_LINEAR,
		RenderingServer::CANVAS_ITEM_TEXTURE_FILTER_LINEAR_WITH_MIPMAPS,
		RenderingServer::CANVAS_ITEM_TEXTURE_FILTER_NEAREST_WITH_MIPMAPS,
	};
	VP_RS->viewport_set_default_canvas_item_texture_filter(viewport_rid, server_filter[p_filter]);
}

Viewport::DefaultCanvasItemTextureFilter Viewport::get_default_canvas_item_texture_filter() const {
	NODE_READ_THREAD_GUARD_V(DEFAULT_CANVAS_ITEM_TEXTURE_FILTER_NEAREST);
	return default_canvas_item_texture_filter;
}

void Viewport::set_default_canvas_item_texture_repeat(DefaultCanvasItemTextureRepeat p_repeat) {
	NODE_MAIN_THREAD_GUARD;
	ERR_FAIL_INDEX(p_repeat, DEFAULT_CANVAS_ITEM_TEXTURE_REPEAT_MAX);
	if (default_canvas_item_texture_repeat == p_repeat) {
		return;
	}
	default_canvas_item_texture_repeat = p_repeat;
	static const RenderingServer::CanvasItemTextureRepeat server_repeat[DEFAULT_CANVAS_ITEM_TEXTURE_REPEAT_MAX] = {
		RenderingServer::CANVAS_ITEM_TEXTURE_REPEAT_DISABLED,
		RenderingServer::CANVAS_ITEM_TEXTURE_REPEAT_ENABLED,
		RenderingServer::CANVAS_ITEM_TEXTURE_REPEAT_MIRROR,
	};
	VP_RS->viewport_set_default_canvas_item_texture_repeat(viewport_rid, server_repeat[p_repeat]);
}

Viewport::DefaultCanvasItemTextureRepeat Viewport::get_default_canvas_item_texture_repeat() const {
	NODE_READ_THREAD_GUARD_V(DEFAULT_CANVAS_ITEM_TEXTURE_REPEAT_DISABLED);
	return default_canvas_item_texture_repeat;
}

void Viewport::set_vrs_mode(VRSMode p_vrs_mode) {
	NODE_MAIN_THREAD_GUARD;
	vrs_mode = p_vrs_mode;
	RenderingServer::ViewportVRSMode mode = RenderingServer::VIEWPORT_VRS_DISABLED;
	if (p_vrs_mode == VRS_TEXTURE) {
		mode = RenderingServer::VIEWPORT_VRS_TEXTURE;
	} else if (p_vrs_mode == VRS_XR) {
		mode = RenderingServer::VIEWPORT_VRS_XR;
	}
	VP_RS->viewport_set_vrs_mode(viewport_rid, mode);
	notify_property_list_changed();
}

Viewport::VRSMode Viewport::get_vrs_mode() const {
	NODE_READ_THREAD_GUARD_V(VRS_DISABLED);
	return vrs_mode;
}

void Viewport::set_vrs_update_mode(VRSUpdateMode p_vrs_update_mode) {
	NODE_MAIN_THREAD_GUARD;
	vrs_update_mode = p_vrs_update_mode;
	RenderingServer::ViewportVRSUpdateMode mode = RenderingServer::VIEWPORT_VRS_UPDATE_DISABLED;
	if (p_vrs_update_mode == VRS_UPDATE_ONCE) {
		mode = RenderingServer::VIEWPORT_VRS_UPDATE_ONCE;
	} else if (p_vrs_update_mode == VRS_UPDATE_ALWAYS) {
		mode = RenderingServer::VIEWPORT_VRS_UPDATE_ALWAYS;
	}
	VP_RS->viewport_set_vrs_update_mode(viewport_rid, mode);
}

Viewport::VRSUpdateMode Viewport::get_vrs_update_mode() const {
	NODE_READ_THREAD_GUARD_V(VRS_UPDATE_DISABLED);
	return vrs_update_mode;
}

void Viewport::set_vrs_texture(const Ref<Texture2D> &p_texture) {
	NODE_MAIN_THREAD_GUARD;
	vrs_texture = p_texture;
	VP_RS->viewport_set_vrs_texture(viewport_rid, p_texture.is_valid() ? p_texture->get_rid() : RID());
}

Ref<Texture2D> Viewport::get_vrs_texture() const {
	NODE_READ_THREAD_GUARD_V(Ref<Texture2D>());
	return vrs_texture;
}

void Viewport::set_sdf_oversize(SDFOversize p_sdf_oversize) {
	NODE_MAIN_THREAD_GUARD;
	ERR_FAIL_INDEX(p_sdf_oversize, SDF_OVERSIZE_MAX);
	sdf_oversize = p_sdf_oversize;
	VP_RS->viewport_set_sdf_oversize_and_scale(viewport_rid, RenderingServer::ViewportSDFOversize(sdf_oversize), RenderingServer::ViewportSDFScale(sdf_scale));
}

Viewport::SDFOversize Viewport::get_sdf_oversize() const {
	NODE_READ_THREAD_GUARD_V(SDF_OVERSIZE_100_PERCENT);
	return sdf_oversize;
}

void Viewport::set_sdf_scale(SDFScale p_sdf_scale) {
	NODE_MAIN_THREAD_GUARD;
	ERR_FAIL_INDEX(p_sdf_scale, SDF_SCALE_MAX);
	sdf_scale = p_sdf_scale;
	VP_RS->viewport_set_sdf_oversize_and_scale(viewport_rid, RenderingServer::ViewportSDFOversize(sdf_oversize), RenderingServer::ViewportSDFScale(sdf_scale));
}

Viewport::SDFScale Viewport::get_sdf_scale() const {
	NODE_READ_THREAD_GUARD_V(SDF_SCALE_100_PERCENT);
	return sdf_scale;
}

void Viewport::set_canvas_cull_mask(uint32_t p_canvas_cull_mask) {
	NODE_MAIN_THREAD_GUARD;
	canvas_cull_mask = p_canvas_cull_mask;
	VP_RS->viewport_set_canvas_cull_mask(viewport_rid, canvas_cull_mask);
}

uint32_t Viewport::get_canvas_cull_mask() const {
	NODE_READ_THREAD_GUARD_V(0);
	return canvas_cull_mask;
}

void Viewport::set_canvas_cull_mask_bit(uint32_t p_layer, bool p_enable) {
	NODE_MAIN_THREAD_GUARD;
	ERR_FAIL_UNSIGNED_INDEX(p_layer, 32);
	if (p_enable) {
		set_canvas_cull_mask(canvas_cull_mask | (1u << p_layer));
	} else {
		set_canvas_cull_mask(canvas_cull_mask & ~(1u << p_layer));
	}
}

bool Viewport::get_canvas_cull_mask_bit(uint32_t p_layer) const {
	NODE_READ_THREAD_GUARD_V(false);
	ERR_FAIL_UNSIGNED_INDEX_V(p_layer, 32, false);
	return (canvas_cull_mask & (1u << p_layer)) != 0;
}

void Viewport::set_scaling_3d_mode(Scaling3DMode p_scaling_3d_mode) {
	NODE_MAIN_THREAD_GUARD;
	if (scaling_3d_mode == p_scaling_3d_mode) {
		return;
	}
	scaling_3d_mode = p_scaling_3d_mode;
	VP_RS->viewport_set_scaling_3d_mode(viewport_rid, RenderingServer::ViewportScaling3DMode(p_scaling_3d_mode));
}

Viewport::Scaling3DMode Viewport::get_scaling_3d_mode() const {
	NODE_READ_THREAD_GUARD_V(SCALING_3D_MODE_BILINEAR);
	return scaling_3d_mode;
}

void Viewport::set_scaling_3d_scale(float p_scaling_3d_scale) {
	NODE_MAIN_THREAD_GUARD;
	scaling_3d_scale = float(CLAMP(double(p_scaling_3d_scale), 0.1, 2.0));
	VP_RS->viewport_set_scaling_3d_scale(viewport_rid, scaling_3d_scale);
}

float Viewport::get_scaling_3d_scale() const {
	NODE_READ_THREAD_GUARD_V(0);
	return scaling_3d_scale;
}

void Viewport::set_fsr_sharpness(float p_fsr_sharpness) {
	NODE_MAIN_THREAD_GUARD;
	if (fsr_sharpness == p_fsr_sharpness) {
		return;
	}
	if (p_fsr_sharpness < 0.0f) {
		p_fsr_sharpness = 0.0f;
	}
	fsr_sharpness = p_fsr_sharpness;
	VP_RS->viewport_set_fsr_sharpness(viewport_rid, p_fsr_sharpness);
}

float Viewport::get_fsr_sharpness() const {
	NODE_READ_THREAD_GUARD_V(0);
	return fsr_sharpness;
}

void Viewport::set_texture_mipmap_bias(float p_texture_mipmap_bias) {
	NODE_MAIN_THREAD_GUARD;
	if (texture_mipmap_bias == p_texture_mipmap_bias) {
		return;
	}
	texture_mipmap_bias = p_texture_mipmap_bias;
	VP_RS->viewport_set_texture_mipmap_bias(viewport_rid, p_texture_mipmap_bias);
}

float Viewport::get_texture_mipmap_bias() const {
	NODE_READ_THREAD_GUARD_V(0);
	return texture_mipmap_bias;
}

void Viewport::set_anisotropic_filtering_level(AnisotropicFiltering p_anisotropic_filtering_level) {
	NODE_MAIN_THREAD_GUARD;
	if (anisotropic_filtering_level == p_anisotropic_filtering_level) {
		return;
	}
	anisotropic_filtering_level = p_anisotropic_filtering_level;
	VP_RS->viewport_set_anisotropic_filtering_level(viewport_rid, RenderingServer::ViewportAnisotropicFiltering(p_anisotropic_filtering_level));
}

Viewport::AnisotropicFiltering Viewport::get_anisotropic_filtering_level() const {
	NODE_READ_THREAD_GUARD_V(ANISOTROPY_DISABLED);
	return anisotropic_filtering_level;
}
