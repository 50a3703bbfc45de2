#include "servers/rendering/renderer_viewport.h"

#include "core/config/project_settings.h"
#include "core/error_reporting/error_macros.h"
#include "core/object/worker_thread_pool.h"
#include "core/templates/local_vector.h"
#include "core/variant/variant_glue.h"
#include "servers/rendering/render_scene_buffers.h"
#include "servers/rendering/renderer_canvas_cull.h"
#include "servers/rendering/renderer_compositor.h"
#include "servers/rendering/renderer_scene_occlusion_cull.h"
#include "servers/rendering/rendering_server_globals.h"
#include "servers/rendering/storage/light_storage.h"
#include "servers/rendering/storage/render_scene_buffers_configuration.h"
#include "servers/rendering/storage/texture_storage.h"
#include "servers/rendering/storage/utilities.h"

#include <algorithm>
#include <cmath>

// Every setter looks its viewport up the same way.
#define VIEWPORT_OR_RETURN(m_rid)                              \
	Viewport *viewport = viewport_records.get_or_null(m_rid); \
	ERR_FAIL_NULL(viewport)

// ---------------------------------------------------------------------------
// Records
// ---------------------------------------------------------------------------

RID RendererViewport::viewport_allocate() {
	return viewport_records.allocate_rid();
}

void RendererViewport::viewport_initialize(RID p_rid) {
	viewport_records.initialize_rid(p_rid);
	Viewport *viewport = viewport_records.get_or_null(p_rid);
	ERR_FAIL_NULL(viewport);
	viewport->self = p_rid;
	viewport->render_target = RSG::texture_storage->render_target_create();
	viewport->shadow_atlas = RSG::light_storage->shadow_atlas_create();
	viewport->upscaler_allowed = !RendererCompositor::gl_compatibility_mode && !viewport->disable_3d;
}

bool RendererViewport::owns_viewport(RID p_rid) const {
	return viewport_records.owns(p_rid);
}

bool RendererViewport::free(RID p_rid) {
	if (!viewport_records.owns(p_rid)) {
		return false;
	}
	Viewport *viewport = viewport_records.get_or_null(p_rid);
	if (viewport != nullptr) {
		RSG::texture_storage->render_target_free(viewport->render_target);
		RSG::utilities->free(viewport->shadow_atlas);
		viewport->render_buffers.unref();
		while (!viewport->canvas_map.is_empty()) {
			viewport_remove_canvas(p_rid, viewport->canvas_map.begin()->key);
		}
		viewport_set_scenario(p_rid, RID());
		active_viewports.erase(viewport);
		draw_order_stale = true;
		if (_needs_motion_vectors(viewport)) {
			motion_vector_viewports--;
		}
		if (viewport->use_occlusion_culling && RendererSceneOcclusionCull::get_singleton() != nullptr) {
			RendererSceneOcclusionCull::get_singleton()->remove_buffer(p_rid);
		}
	}
	viewport_records.free(p_rid);
	return true;
}

// ---------------------------------------------------------------------------
// Settings
// ---------------------------------------------------------------------------

bool RendererViewport::_needs_motion_vectors(const Viewport *p_viewport) {
	return p_viewport->use_taa || p_viewport->scaling_3d_mode == RS::VIEWPORT_SCALING_3D_MODE_FSR2 || p_viewport->scaling_3d_mode == RS::VIEWPORT_SCALING_3D_MODE_METALFX_TEMPORAL || p_viewport->debug_draw == RS::VIEWPORT_DEBUG_DRAW_MOTION_VECTORS || p_viewport->force_motion_vectors;
}

template <typename F>
void RendererViewport::_change_motion_vector_input(Viewport *p_viewport, F &&p_change) {
	const bool before = _needs_motion_vectors(p_viewport);
	p_change();
	const bool after = _needs_motion_vectors(p_viewport);
	motion_vector_viewports += int32_t(after) - int32_t(before);
}

void RendererViewport::_apply_size(Viewport *p_viewport, int p_width, int p_height, uint32_t p_view_count) {
	if (p_viewport->size == Vector2i(p_width, p_height) && p_viewport->view_count == p_view_count) {
		return;
	}
	p_viewport->size = Vector2i(p_width, p_height);
	p_viewport->view_count = p_view_count;
	RSG::texture_storage->render_target_set_size(p_viewport->render_target, p_width, p_height, p_view_count);
	_configure_3d_render_buffers(p_viewport);
	p_viewport->occlusion_buffer_stale = true;
}

namespace {

// One flag per configuration warning: each is printed once per process.
enum ConfigurationWarning {
	WARN_TAA_WITH_TEMPORAL,
	WARN_UPSCALER_ON_COMPATIBILITY,
	WARN_METALFX_TEMPORAL_UNSUPPORTED,
	WARN_METALFX_UNSUPPORTED,
	WARN_METALFX_SPATIAL_UNSUPPORTED,
	WARN_FSR_DOWNSAMPLING,
	WARN_FSR_NOT_AVAILABLE,
	WARN_UNKNOWN_MODE,
	WARN_MAX,
};
bool configuration_warned[WARN_MAX] = {};

void warn_once(ConfigurationWarning p_warning, const String &p_message) {
	if (configuration_warned[p_warning]) {
		return;
	}
	configuration_warned[p_warning] = true;
	_err_print_error("_configure_3d_render_buffers", __FILE__, __LINE__, p_message, false, ERROR_TYPE_WARNING);
}

constexpr int NO_SCALING = 255;

enum ScalingType {
	SCALING_TYPE_NONE,
	SCALING_TYPE_SPATIAL,
	SCALING_TYPE_TEMPORAL,
};

} // namespace

void RendererViewport::reset_configuration_warnings() {
	for (bool &warned : configuration_warned) {
		warned = false;
	}
}

void RendererViewport::_configure_3d_render_buffers(Viewport *p_viewport) {
	if (p_viewport->render_buffers.is_null()) {
		return;
	}
	if (p_viewport->size.x == 0 || p_viewport->size.y == 0) {
		p_viewport->render_buffers.unref();
		return;
	}
	int mode = int(p_viewport->scaling_3d_mode);
	float scale = p_viewport->scaling_3d_scale;
	RS::ViewportMSAA msaa = p_viewport->msaa_3d;
	bool taa = p_viewport->use_taa;
	const bool no_upscaler = !p_viewport->upscaler_allowed;
	ScalingType type = SCALING_TYPE_NONE;
	Vector2i internal = p_viewport->size;
	// The compatibility renderer has no upscalers; no rendering device, and
	// so no MetalFX, exists yet.
	const bool compatibility = RendererCompositor::gl_compatibility_mode;
	const bool has_metalfx_temporal = false;
	const bool has_metalfx_spatial = false;

	auto bilinear = [&]() {
		for (int axis = 0; axis < 2; axis++) {
			const float product = scale * float(p_viewport->size[axis]);
			internal[axis] = product < 1.0f ? 1 : int(MIN(product, 16384.0f));
		}
		mode = RS::VIEWPORT_SCALING_3D_MODE_BILINEAR;
	};
	auto drop_taa_for_temporal = [&]() {
		if (type == SCALING_TYPE_TEMPORAL && taa) {
			taa = false;
			warn_once(WARN_TAA_WITH_TEMPORAL, "FSR 2 or MetalFX Temporal is not compatible with TAA. Disabling TAA internally.");
		}
	};

	bool decided = false;
	bool check_unit_scale = true;
	if (mode == 0 || mode == 1 || mode == 3) {
		type = SCALING_TYPE_SPATIAL;
	} else {
		type = (mode == 2 || mode == 4) ? SCALING_TYPE_TEMPORAL : SCALING_TYPE_NONE;
		check_unit_scale = !p_viewport->upscaler_allowed;
	}
	if (check_unit_scale && scale >= 0.9999f && scale <= 1.0001f) {
		scale = 1.0f;
		drop_taa_for_temporal();
		mode = NO_SCALING;
		decided = true;
	}
	if (!decided) {
		if (mode == NO_SCALING) {
			decided = true;
		} else if (mode == RS::VIEWPORT_SCALING_3D_MODE_BILINEAR) {
			bilinear();
			decided = true;
		} else if (compatibility) {
			warn_once(WARN_UPSCALER_ON_COMPATIBILITY, "MetalFX and FSR upscaling are not supported in the Compatibility renderer. Falling back to bilinear scaling.");
			type = SCALING_TYPE_SPATIAL;
			bilinear();
			decided = true;
		} else {
			if (mode == RS::VIEWPORT_SCALING_3D_MODE_METALFX_TEMPORAL) {
				if (has_metalfx_temporal) {
					if (msaa != RS::VIEWPORT_MSAA_DISABLED) {
						msaa = RS::VIEWPORT_MSAA_DISABLED;
					}
				} else if (has_metalfx_spatial) {
					warn_once(WARN_METALFX_TEMPORAL_UNSUPPORTED, "MetalFX temporal upscaling is not supported by the current renderer or hardware. Falling back to MetalFX Spatial scaling.");
					type = SCALING_TYPE_SPATIAL;
					mode = RS::VIEWPORT_SCALING_3D_MODE_METALFX_SPATIAL;
				} else {
					warn_once(WARN_METALFX_UNSUPPORTED, "MetalFX upscaling is not supported by the current renderer or hardware. Falling back to FSR 2 scaling.");
					mode = RS::VIEWPORT_SCALING_3D_MODE_FSR2;
					type = SCALING_TYPE_TEMPORAL;
				}
			}
			if (mode == RS::VIEWPORT_SCALING_3D_MODE_METALFX_SPATIAL && !has_metalfx_spatial) {
				warn_once(WARN_METALFX_SPATIAL_UNSUPPORTED, "MetalFX spatial upscaling is not supported by the current renderer or hardware. Falling back to FSR scaling.");
				mode = RS::VIEWPORT_SCALING_3D_MODE_FSR;
			}
			if (scale >= 1.0001f || no_upscaler) {
				if (scale >= 1.0001f) {
					warn_once(WARN_FSR_DOWNSAMPLING, "FSR 3D resolution scaling is not designed for downsampling. Falling back to bilinear 3D resolution scaling.");
				}
				if (no_upscaler) {
					warn_once(WARN_FSR_NOT_AVAILABLE, "FSR 3D resolution scaling is not available. Falling back to bilinear 3D resolution scaling.");
				}
				type = SCALING_TYPE_SPATIAL;
				bilinear();
				decided = true;
			}
		}
	}
	if (!decided) {
		drop_taa_for_temporal();
		if (mode >= 1 && mode <= 4) {
			internal = Vector2i(int(MAX(scale * float(p_viewport->size.x), 1.0f)), int(MAX(scale * float(p_viewport->size.y), 1.0f)));
		} else {
			warn_once(WARN_UNKNOWN_MODE, vformat("Unknown scaling mode: %d. Disabling 3D resolution scaling.", mode));
			scale = 1.0f;
			mode = NO_SCALING;
			internal = p_viewport->size;
		}
	}

	if (type == SCALING_TYPE_TEMPORAL) {
		const float ratio = float(p_viewport->size.x) / float(internal.x);
		p_viewport->jitter_phases = uint32_t(ratio * ratio * 8.0f);
	} else {
		p_viewport->jitter_phases = taa ? 16 : 0;
	}
	const float bias = scale < 1.0f ? p_viewport->texture_mipmap_bias + std::log2(scale) : p_viewport->texture_mipmap_bias;
	p_viewport->internal_size = internal;

	Ref<RenderSceneBuffersConfiguration> config;
	config.instantiate();
	config->set_render_target(p_viewport->render_target);
	config->set_internal_size(internal);
	config->set_target_size(p_viewport->size);
	config->set_view_count(p_viewport->view_count);
	config->set_scaling_3d_mode(RS::ViewportScaling3DMode(mode));
	config->set_msaa_3d(msaa);
	config->set_screen_space_aa(p_viewport->screen_space_aa);
	config->set_anisotropic_filtering_level(p_viewport->anisotropic_filtering_level);
	config->set_fsr_sharpness(p_viewport->fsr_sharpness);
	config->set_texture_mipmap_bias(bias);
	config->set_use_taa(taa);
	config->set_use_debanding(p_viewport->use_debanding);
	p_viewport->render_buffers->configure(config.ptr());
}

void RendererViewport::viewport_set_use_xr(RID p_viewport, bool p_use_xr) {
	VIEWPORT_OR_RETURN(p_viewport);
	if (viewport->use_xr == p_use_xr) {
		return;
	}
	viewport->use_xr = p_use_xr;
	if (!p_use_xr) {
		viewport->view_count = 1;
		_configure_3d_render_buffers(viewport);
	}
}

void RendererViewport::viewport_set_size(RID p_viewport, int p_width, int p_height) {
	ERR_FAIL_COND(p_width < 0 || p_height < 0);
	VIEWPORT_OR_RETURN(p_viewport);
	ERR_FAIL_COND_MSG(viewport->use_xr, "Cannot set viewport size when using XR");
	_apply_size(viewport, p_width, p_height, 1);
}

void RendererViewport::viewport_set_active(RID p_viewport, bool p_active) {
	VIEWPORT_OR_RETURN(p_viewport);
	if (p_active) {
		ERR_FAIL_COND_MSG(active_viewports.has(viewport), "Can't make active a Viewport that is already active.");
		viewport->occlusion_buffer_stale = true;
		active_viewports.push_back(viewport);
	} else {
		active_viewports.erase(viewport);
	}
	draw_order_stale = true;
}

void RendererViewport::viewport_set_parent_viewport(RID p_viewport, RID p_parent_viewport) {
	VIEWPORT_OR_RETURN(p_viewport);
	viewport->parent = p_parent_viewport;
}

void RendererViewport::viewport_set_canvas_cull_mask(RID p_viewport, uint32_t p_canvas_cull_mask) {
	VIEWPORT_OR_RETURN(p_viewport);
	viewport->canvas_cull_mask = p_canvas_cull_mask;
}

void RendererViewport::viewport_attach_to_screen(RID p_viewport, const Rect2 &p_rect, int p_screen) {
	VIEWPORT_OR_RETURN(p_viewport);
	const bool direct = RendererCompositor::gl_compatibility_mode && viewport->render_direct_to_window;
	if (p_screen != -1) {
		if (direct) {
			RSG::texture_storage->render_target_set_size(viewport->render_target, int(p_rect.size.x), int(p_rect.size.y), viewport->view_count);
			RSG::texture_storage->render_target_set_position(viewport->render_target, int(p_rect.position.x), int(p_rect.position.y));
		}
		viewport->screen_rect = p_rect;
		viewport->screen_window = p_screen;
	} else {
		if (direct) {
			RSG::texture_storage->render_target_set_position(viewport->render_target, 0, 0);
			RSG::texture_storage->render_target_set_size(viewport->render_target, viewport->size.x, viewport->size.y, viewport->view_count);
		}
		viewport->screen_window = -1;
		viewport->screen_rect = Rect2();
	}
}

void RendererViewport::viewport_set_render_direct_to_screen(RID p_viewport, bool p_enabled) {
	VIEWPORT_OR_RETURN(p_viewport);
	if (viewport->render_direct_to_window == p_enabled) {
		return;
	}
	if (!p_enabled) {
		RSG::texture_storage->render_target_set_position(viewport->render_target, 0, 0);
		RSG::texture_storage->render_target_set_size(viewport->render_target, viewport->size.x, viewport->size.y, viewport->view_count);
	}
	RSG::texture_storage->render_target_set_direct_to_screen(viewport->render_target, p_enabled);
	viewport->render_direct_to_window = p_enabled;
	if (RendererCompositor::gl_compatibility_mode && p_enabled && viewport->screen_rect != Rect2()) {
		RSG::texture_storage->render_target_set_size(viewport->render_target, int(viewport->screen_rect.size.x), int(viewport->screen_rect.size.y), viewport->view_count);
		RSG::texture_storage->render_target_set_position(viewport->render_target, int(viewport->screen_rect.position.x), int(viewport->screen_rect.position.y));
	}
}

void RendererViewport::viewport_set_scaling_3d_mode(RID p_viewport, RS::ViewportScaling3DMode p_scaling_3d_mode) {
	VIEWPORT_OR_RETURN(p_viewport);
	if (viewport->scaling_3d_mode == p_scaling_3d_mode) {
		return;
	}
	_change_motion_vector_input(viewport, [&]() { viewport->scaling_3d_mode = p_scaling_3d_mode; });
	_configure_3d_render_buffers(viewport);
}

void RendererViewport::viewport_set_scaling_3d_scale(RID p_viewport, float p_scale) {
	VIEWPORT_OR_RETURN(p_viewport);
	const float scale = CLAMP(p_scale, 0.1f, 2.0f);
	if (viewport->scaling_3d_scale == scale) {
		return;
	}
	viewport->scaling_3d_scale = scale;
	_configure_3d_render_buffers(viewport);
}

void RendererViewport::viewport_set_fsr_sharpness(RID p_viewport, float p_sharpness) {
	VIEWPORT_OR_RETURN(p_viewport);
	viewport->fsr_sharpness = p_sharpness;
	_configure_3d_render_buffers(viewport);
}

void RendererViewport::viewport_set_texture_mipmap_bias(RID p_viewport, float p_mipmap_bias) {
	VIEWPORT_OR_RETURN(p_viewport);
	viewport->texture_mipmap_bias = p_mipmap_bias;
	_configure_3d_render_buffers(viewport);
}

void RendererViewport::viewport_set_anisotropic_filtering_level(RID p_viewport, RS::ViewportAnisotropicFiltering p_anisotropic_filtering_level) {
	VIEWPORT_OR_RETURN(p_viewport);
	viewport->anisotropic_filtering_level = p_anisotropic_filtering_level;
	_configure_3d_render_buffers(viewport);
}

void RendererViewport::viewport_set_update_mode(RID p_viewport, RS::ViewportUpdateMode p_update_mode) {
	VIEWPORT_OR_RETURN(p_viewport);
	viewport->update_mode = p_update_mode;
}

RenderingServer::ViewportUpdateMode RendererViewport::viewport_get_update_mode(RID p_viewport) const {
	Viewport *viewport = viewport_records.get_or_null(p_viewport);
	ERR_FAIL_NULL_V(viewport, RS::VIEWPORT_UPDATE_DISABLED);
	return viewport->update_mode;
}

void RendererViewport::viewport_set_clear_mode(RID p_viewport, RS::ViewportClearMode p_clear_mode) {
	VIEWPORT_OR_RETURN(p_viewport);
	viewport->clear_mode = p_clear_mode;
}

RID RendererViewport::viewport_get_render_target(RID p_viewport) const {
	Viewport *viewport = viewport_records.get_or_null(p_viewport);
	ERR_FAIL_NULL_V(viewport, RID());
	return viewport->render_target;
}

RID RendererViewport::viewport_get_texture(RID p_viewport) const {
	Viewport *viewport = viewport_records.get_or_null(p_viewport);
	ERR_FAIL_NULL_V(viewport, RID());
	return RSG::texture_storage->render_target_get_texture(viewport->render_target);
}

RID RendererViewport::viewport_get_occluder_debug_texture(RID p_viewport) const {
	Viewport *viewport = viewport_records.get_or_null(p_viewport);
	ERR_FAIL_NULL_V(viewport, RID());
	if (viewport->use_occlusion_culling && viewport->debug_draw == RS::VIEWPORT_DEBUG_DRAW_OCCLUDERS && RendererSceneOcclusionCull::get_singleton() != nullptr) {
		return RendererSceneOcclusionCull::get_singleton()->buffer_get_debug_texture(viewport->self);
	}
	return RID();
}

void RendererViewport::viewport_set_prev_camera_data(RID p_viewport, const ViewCamera *p_camera) {
	VIEWPORT_OR_RETURN(p_viewport);
	const uint64_t frame = RSG::rasterizer ? RSG::rasterizer->get_frame_serial() : 0;
	if (viewport->previous_camera_frame != frame) {
		viewport->previous_camera = *p_camera;
		viewport->previous_camera_frame = frame;
	}
}

const ViewCamera *RendererViewport::viewport_get_prev_camera_data(RID p_viewport) {
	Viewport *viewport = viewport_records.get_or_null(p_viewport);
	ERR_FAIL_NULL_V(viewport, nullptr);
	return &viewport->previous_camera;
}

void RendererViewport::viewport_set_environment_mode(RID p_viewport, RS::ViewportEnvironmentMode p_mode) {
	VIEWPORT_OR_RETURN(p_viewport);
	viewport->environment_mode = p_mode;
}

bool RendererViewport::viewport_is_environment_disabled(Viewport *p_viewport) {
	ERR_FAIL_NULL_V(p_viewport, false);
	Viewport *viewport = p_viewport;
	while (viewport->environment_mode == RS::VIEWPORT_ENVIRONMENT_INHERIT && viewport->parent.is_valid()) {
		viewport = viewport_records.get_or_null(viewport->parent);
		ERR_FAIL_NULL_V(viewport, false);
	}
	return viewport->environment_mode == RS::VIEWPORT_ENVIRONMENT_DISABLED;
}

void RendererViewport::viewport_set_disable_3d(RID p_viewport, bool p_disable) {
	VIEWPORT_OR_RETURN(p_viewport);
	viewport->disable_3d = p_disable;
}

void RendererViewport::viewport_set_disable_2d(RID p_viewport, bool p_disable) {
	VIEWPORT_OR_RETURN(p_viewport);
	viewport->disable_2d = p_disable;
}

void RendererViewport::viewport_attach_camera(RID p_viewport, RID p_camera) {
	VIEWPORT_OR_RETURN(p_viewport);
	viewport->camera = p_camera;
}

void RendererViewport::viewport_set_scenario(RID p_viewport, RID p_scenario) {
	VIEWPORT_OR_RETURN(p_viewport);
	if (viewport->scenario.is_valid() && RSG::scene != nullptr) {
		RSG::scene->scenario_remove_viewport_visibility_mask(viewport->scenario, viewport->self);
	}
	viewport->scenario = p_scenario;
	if (viewport->use_occlusion_culling && RendererSceneOcclusionCull::get_singleton() != nullptr) {
		RendererSceneOcclusionCull::get_singleton()->buffer_set_scenario(viewport->self, p_scenario);
	}
}

void RendererViewport::viewport_attach_canvas(RID p_viewport, RID p_canvas) {
	VIEWPORT_OR_RETURN(p_viewport);
	ERR_FAIL_COND(viewport->canvas_map.has(p_canvas));
	RendererCanvasCull::Canvas *canvas = RSG::canvas->canvas_owner.get_or_null(p_canvas);
	ERR_FAIL_NULL(canvas);
	canvas->viewports.insert(p_viewport);
	Viewport::AttachedCanvas attached;
	attached.canvas = canvas;
	viewport->canvas_map[p_canvas] = attached;
}

void RendererViewport::viewport_remove_canvas(RID p_viewport, RID p_canvas) {
	VIEWPORT_OR_RETURN(p_viewport);
	RendererCanvasCull::Canvas *canvas = RSG::canvas->canvas_owner.get_or_null(p_canvas);
	ERR_FAIL_NULL(canvas);
	viewport->canvas_map.erase(p_canvas);
	canvas->viewports.erase(p_viewport);
}

void RendererViewport::viewport_set_canvas_transform(RID p_viewport, RID p_canvas, const Transform2D &p_offset) {
	VIEWPORT_OR_RETURN(p_viewport);
	ERR_FAIL_COND(!viewport->canvas_map.has(p_canvas));
	viewport->canvas_map[p_canvas].transform = p_offset;
}

void RendererViewport::viewport_set_canvas_stacking(RID p_viewport, RID p_canvas, int p_layer, int p_sublayer) {
	VIEWPORT_OR_RETURN(p_viewport);
	ERR_FAIL_COND(!viewport->canvas_map.has(p_canvas));
	viewport->canvas_map[p_canvas].layer = p_layer;
	viewport->canvas_map[p_canvas].sublayer = p_sublayer;
}

void RendererViewport::viewport_set_global_canvas_transform(RID p_viewport, const Transform2D &p_transform) {
	VIEWPORT_OR_RETURN(p_viewport);
	viewport->global_transform = p_transform;
}

void RendererViewport::viewport_set_transparent_background(RID p_viewport, bool p_enabled) {
	VIEWPORT_OR_RETURN(p_viewport);
	if (viewport->transparent_bg == p_enabled) {
		return;
	}
	RSG::texture_storage->render_target_set_transparent(viewport->render_target, p_enabled);
	viewport->transparent_bg = p_enabled;
}

void RendererViewport::viewport_set_use_hdr_2d(RID p_viewport, bool p_enabled) {
	VIEWPORT_OR_RETURN(p_viewport);
	viewport->use_hdr_2d = p_enabled;
}

bool RendererViewport::viewport_is_using_hdr_2d(RID p_viewport) {
	Viewport *viewport = viewport_records.get_or_null(p_viewport);
	ERR_FAIL_NULL_V(viewport, false);
	return viewport->use_hdr_2d;
}

void RendererViewport::viewport_set_snap_2d_transforms_to_pixel(RID p_viewport, bool p_enabled) {
	VIEWPORT_OR_RETURN(p_viewport);
	viewport->snap_2d_transforms_to_pixel = p_enabled;
}

void RendererViewport::viewport_set_snap_2d_vertices_to_pixel(RID p_viewport, bool p_enabled) {
	VIEWPORT_OR_RETURN(p_viewport);
	viewport->snap_2d_vertices_to_pixel = p_enabled;
}

void RendererViewport::viewport_set_default_canvas_item_texture_filter(RID p_viewport, RS::CanvasItemTextureFilter p_filter) {
	ERR_FAIL_COND_MSG(p_filter == RenderingServer::CANVAS_ITEM_TEXTURE_FILTER_DEFAULT, "Viewport does not accept DEFAULT as texture filter (it's the topmost choice already).)");
	VIEWPORT_OR_RETURN(p_viewport);
	viewport->texture_filter = p_filter;
}

void RendererViewport::viewport_set_default_canvas_item_texture_repeat(RID p_viewport, RS::CanvasItemTextureRepeat p_repeat) {
	ERR_FAIL_COND_MSG(p_repeat == RenderingServer::CANVAS_ITEM_TEXTURE_REPEAT_DEFAULT, "Viewport does not accept DEFAULT as texture repeat (it's the topmost choice already).)");
	VIEWPORT_OR_RETURN(p_viewport);
	viewport->texture_repeat = p_repeat;
}

void RendererViewport::viewport_set_sdf_oversize_and_scale(RID p_viewport, RS::ViewportSDFOversize p_oversize, RS::ViewportSDFScale p_scale) {
	VIEWPORT_OR_RETURN(p_viewport);
}

void RendererViewport::viewport_set_positional_shadow_atlas_size(RID p_viewport, int p_size, bool p_use_16_bits) {
	VIEWPORT_OR_RETURN(p_viewport);
	viewport->shadow_atlas_size = p_size;
	viewport->shadow_atlas_16_bits = p_use_16_bits;
	RSG::light_storage->shadow_atlas_set_size(viewport->shadow_atlas, p_size, p_use_16_bits);
}

void RendererViewport::viewport_set_positional_shadow_atlas_quadrant_subdivision(RID p_viewport, int p_quadrant, int p_subdivision) {
	VIEWPORT_OR_RETURN(p_viewport);
	RSG::light_storage->shadow_atlas_set_quadrant_subdivision(viewport->shadow_atlas, p_quadrant, p_subdivision);
}

void RendererViewport::viewport_set_msaa_3d(RID p_viewport, RS::ViewportMSAA p_msaa) {
	VIEWPORT_OR_RETURN(p_viewport);
	if (viewport->msaa_3d == p_msaa) {
		return;
	}
	viewport->msaa_3d = p_msaa;
	_configure_3d_render_buffers(viewport);
}

void RendererViewport::viewport_set_msaa_2d(RID p_viewport, RS::ViewportMSAA p_msaa) {
	VIEWPORT_OR_RETURN(p_viewport);
	viewport->msaa_2d = p_msaa;
}

void RendererViewport::viewport_set_screen_space_aa(RID p_viewport, RS::ViewportScreenSpaceAA p_mode) {
	VIEWPORT_OR_RETURN(p_viewport);
	if (viewport->screen_space_aa == p_mode) {
		return;
	}
	viewport->screen_space_aa = p_mode;
	_configure_3d_render_buffers(viewport);
}

void RendererViewport::viewport_set_use_taa(RID p_viewport, bool p_enable) {
	VIEWPORT_OR_RETURN(p_viewport);
	if (viewport->use_taa == p_enable) {
		return;
	}
	_change_motion_vector_input(viewport, [&]() { viewport->use_taa = p_enable; });
	_configure_3d_render_buffers(viewport);
}

void RendererViewport::viewport_set_use_debanding(RID p_viewport, bool p_enable) {
	VIEWPORT_OR_RETURN(p_viewport);
	if (viewport->use_debanding == p_enable) {
		return;
	}
	viewport->use_debanding = p_enable;
	_configure_3d_render_buffers(viewport);
}

void RendererViewport::viewport_set_force_motion_vectors(RID p_viewport, bool p_enable) {
	VIEWPORT_OR_RETURN(p_viewport);
	if (viewport->force_motion_vectors == p_enable) {
		return;
	}
	_change_motion_vector_input(viewport, [&]() { viewport->force_motion_vectors = p_enable; });
	_configure_3d_render_buffers(viewport);
}

void RendererViewport::viewport_set_mesh_lod_threshold(RID p_viewport, float p_pixels) {
	VIEWPORT_OR_RETURN(p_viewport);
	viewport->mesh_lod_threshold = p_pixels;
}

void RendererViewport::viewport_set_use_occlusion_culling(RID p_viewport, bool p_enable) {
	VIEWPORT_OR_RETURN(p_viewport);
	if (viewport->use_occlusion_culling == p_enable) {
		return;
	}
	viewport->use_occlusion_culling = p_enable;
	RendererSceneOcclusionCull *occlusion = RendererSceneOcclusionCull::get_singleton();
	if (occlusion != nullptr) {
		if (p_enable) {
			occlusion->add_buffer(viewport->self);
			occlusion->buffer_set_scenario(viewport->self, viewport->scenario);
		} else {
			occlusion->remove_buffer(viewport->self);
		}
	}
	viewport->occlusion_buffer_stale = true;
}

void RendererViewport::viewport_set_occlusion_rays_per_thread(int p_rays_per_thread) {
	if (occlusion_rays_per_thread == p_rays_per_thread) {
		return;
	}
	occlusion_rays_per_thread = p_rays_per_thread;
	for (int i = 0; i < active_viewports.size(); i++) {
		active_viewports[i]->occlusion_buffer_stale = true;
	}
}

void RendererViewport::viewport_set_occlusion_culling_build_quality(RS::ViewportOcclusionCullingBuildQuality p_quality) {
	if (RendererSceneOcclusionCull::get_singleton() != nullptr) {
		RendererSceneOcclusionCull::get_singleton()->set_occlusion_build_quality(p_quality);
	}
}

int RendererViewport::viewport_get_render_info(RID p_viewport, RS::ViewportRenderInfoType p_type, RS::ViewportRenderInfo p_info) {
	ERR_FAIL_UNSIGNED_INDEX_V(uint32_t(p_type), uint32_t(RenderingServer::VIEWPORT_RENDER_INFO_TYPE_MAX), -1);
	ERR_FAIL_UNSIGNED_INDEX_V(uint32_t(p_info), uint32_t(RenderingServer::VIEWPORT_RENDER_INFO_MAX), -1);
	Viewport *viewport = viewport_records.get_or_null(p_viewport);
	if (viewport == nullptr) {
		return 0;
	}
	return viewport->render_info.info[p_type][p_info];
}

void RendererViewport::viewport_set_debug_draw(RID p_viewport, RS::ViewportDebugDraw p_draw) {
	VIEWPORT_OR_RETURN(p_viewport);
	_change_motion_vector_input(viewport, [&]() { viewport->debug_draw = p_draw; });
}

void RendererViewport::viewport_set_measure_render_time(RID p_viewport, bool p_enable) {
	VIEWPORT_OR_RETURN(p_viewport);
	viewport->measure_render_time = p_enable;
}

double RendererViewport::viewport_get_measured_render_time_cpu(RID p_viewport) const {
	Viewport *viewport = viewport_records.get_or_null(p_viewport);
	ERR_FAIL_NULL_V(viewport, 0);
	return double(viewport->cpu_time_stop - viewport->cpu_time_start) / 1000.0;
}

double RendererViewport::viewport_get_measured_render_time_gpu(RID p_viewport) const {
	Viewport *viewport = viewport_records.get_or_null(p_viewport);
	ERR_FAIL_NULL_V(viewport, 0);
	return double((int64_t(viewport->gpu_time_stop) - int64_t(viewport->gpu_time_start)) / 1000) / 1000.0;
}

RID RendererViewport::viewport_find_from_screen_attachment(int p_screen) const {
	const LocalVector<RID> rids = viewport_records.get_owned_list();
	for (uint32_t i = 0; i < rids.size(); i++) {
		Viewport *viewport = viewport_records.get_or_null(rids[i]);
		if (viewport != nullptr && viewport->screen_window == p_screen) {
			return rids[i];
		}
	}
	return RID();
}

void RendererViewport::viewport_set_vrs_mode(RID p_viewport, RS::ViewportVRSMode p_mode) {
	VIEWPORT_OR_RETURN(p_viewport);
}

void RendererViewport::viewport_set_vrs_update_mode(RID p_viewport, RS::ViewportVRSUpdateMode p_mode) {
	VIEWPORT_OR_RETURN(p_viewport);
}

void RendererViewport::viewport_set_vrs_texture(RID p_viewport, RID p_texture) {
	VIEWPORT_OR_RETURN(p_viewport);
}

void RendererViewport::take_timestamp(const String &p_name, uint64_t p_cpu_time, uint64_t p_gpu_time) {
	const RID *rid = timestamp_viewports.getptr(p_name);
	if (rid == nullptr) {
		return;
	}
	Viewport *viewport = viewport_records.get_or_null(*rid);
	if (viewport == nullptr) {
		return;
	}
	if (p_name.begins_with("vp_begin")) {
		viewport->cpu_time_start = p_cpu_time;
		viewport->gpu_time_start = p_gpu_time;
	}
	if (p_name.begins_with("vp_end")) {
		viewport->cpu_time_stop = p_cpu_time;
		viewport->gpu_time_stop = p_gpu_time;
	}
}

// ---------------------------------------------------------------------------
// Drawing
// ---------------------------------------------------------------------------

Vector<RendererViewport::Viewport *> RendererViewport::_build_draw_order() {
	Vector<Viewport *> result;
	// A queue as a vector with a moving head; entries before the head are done.
	LocalVector<Viewport *> queue;
	uint32_t head = 0;
	for (int i = active_viewports.size() - 1; i >= 0; i--) {
		if (!active_viewports[i]->parent.is_valid()) {
			queue.push_back(active_viewports[i]);
			result.insert(0, active_viewports[i]);
		}
	}
	while (head < queue.size()) {
		Viewport *parent = queue[head++];
		for (int i = active_viewports.size() - 1; i >= 0; i--) {
			Viewport *child = active_viewports[i];
			bool waiting = false;
			for (uint32_t q = head; q < queue.size() && !waiting; q++) {
				waiting = queue[q] == child;
			}
			if (child->parent == parent->self && !waiting) {
				queue.push_back(child);
				result.insert(0, child);
			}
		}
	}
	return result;
}

void RendererViewport::_render_3d_scene(Viewport *p_viewport) {
	if (RSG::utilities->capturing_timestamps) {
		RSG::utilities->capture_timestamp("> Render 3D Scene");
	}
	if (p_viewport->use_occlusion_culling && p_viewport->occlusion_buffer_stale) {
		// Enough rays per worker thread, within a 1/1024 to 1/4 share of the pixels.
		const float aspect = float(p_viewport->size.x) / float(p_viewport->size.y);
		const int32_t pixels = p_viewport->size.x * p_viewport->size.y;
		WorkerThreadPool *pool = WorkerThreadPool::get_singleton();
		int32_t rays = (pool ? pool->get_thread_count() : 1) * occlusion_rays_per_thread;
		const int32_t lower = pixels / 1024;
		const int32_t upper = pixels / 4;
		rays = lower > rays ? lower : MIN(rays, upper);
		const float height = std::sqrt(float(rays) / aspect);
		const Vector2i buffer_size(int(aspect * height), int(height));
		if (RendererSceneOcclusionCull::get_singleton() != nullptr) {
			RendererSceneOcclusionCull::get_singleton()->buffer_set_size(p_viewport->self, buffer_size);
		}
		p_viewport->occlusion_buffer_stale = false;
	}
	const float lod_threshold = p_viewport->mesh_lod_threshold / float(p_viewport->size.x);
	// Buffers that were never configured (a renderer without 3D buffers) leave
	// no internal size: the camera then uses the viewport's own size.
	const Vector2i internal_size = p_viewport->internal_size == Vector2i() ? p_viewport->size : p_viewport->internal_size;
	RSG::scene->render_camera(p_viewport->render_buffers, p_viewport->camera, p_viewport->scenario, p_viewport->self, Vector2(internal_size), p_viewport->jitter_phases, lod_threshold, p_viewport->shadow_atlas, &p_viewport->render_info);
	if (RSG::utilities->capturing_timestamps) {
		RSG::utilities->capture_timestamp("< Render 3D Scene");
	}
}

void RendererViewport::_draw_canvases(Viewport *p_viewport, bool p_canvas_background, int p_canvas_max_layer, bool p_can_draw_3d) {
	struct Entry {
		int64_t stack_order;
		RID rid;
		const Viewport::AttachedCanvas *attached;
	};
	Vector<Entry> entries;
	for (const KeyValuePair<RID, Viewport::AttachedCanvas> &E : p_viewport->canvas_map) {
		entries.push_back({ int64_t(E.value.layer) * (int64_t(1) << 32) + int64_t(E.value.sublayer), E.key, &E.value });
	}
	// Layer then sublayer, ties by canvas id.
	std::sort(entries.ptrw(), entries.ptrw() + entries.size(), [](const Entry &a, const Entry &b) {
		return a.stack_order != b.stack_order ? a.stack_order < b.stack_order : a.rid.get_id() < b.rid.get_id();
	});
	bool background_pending = p_canvas_background;
	auto draw_background = [&]() {
		RSG::texture_storage->render_target_do_clear_request(p_viewport->render_target);
		if (p_can_draw_3d) {
			_render_3d_scene(p_viewport);
		} else {
			RSG::scene->draw_empty_scene(p_viewport->render_buffers, p_viewport->scenario, p_viewport->shadow_atlas);
		}
		background_pending = false;
	};
	// The layer a canvas counts as: a negative sublayer puts it below.
	auto layer_of = [](const Entry &p_entry) { return int(p_entry.stack_order >> 32); };
	if (background_pending && (entries.is_empty() || layer_of(entries[0]) > p_canvas_max_layer)) {
		draw_background();
	}
	const Rect2 clip(Vector2(), Vector2(p_viewport->size));
	for (int i = 0; i < entries.size(); i++) {
		RendererCanvasCull::Canvas *canvas = static_cast<RendererCanvasCull::Canvas *>(entries[i].attached->canvas);
		const Transform2D xform = p_viewport->global_transform * entries[i].attached->transform;
		RSG::canvas->render_canvas(p_viewport->render_target, canvas, xform, nullptr, nullptr, clip, p_viewport->texture_filter, p_viewport->texture_repeat, p_viewport->snap_2d_transforms_to_pixel, p_viewport->snap_2d_vertices_to_pixel, p_viewport->canvas_cull_mask);
		if (background_pending && layer_of(entries[i]) >= p_canvas_max_layer) {
			draw_background();
		}
	}
	if (background_pending) {
		draw_background();
	}
}

void RendererViewport::_draw_viewport(Viewport *p_viewport) {
	if (p_viewport->measure_render_time) {
		const String name = "vp_begin_" + itos(int64_t(p_viewport->self.get_id()));
		RSG::utilities->capture_timestamp(name);
		timestamp_viewports[name] = p_viewport->self;
	}
	const bool can_draw_2d = !p_viewport->disable_2d && p_viewport->view_count == 1;
	p_viewport->render_info = SceneRenderInfo();
	bool canvas_background = false;
	int canvas_max_layer = 0;
	bool force_clear = false;
	if (RSG::scene->owns_scenario(p_viewport->scenario)) {
		const RID environment = RSG::scene->scenario_get_environment(p_viewport->scenario);
		if (RSG::scene->is_environment(environment)) {
			const bool canvas_bg_mode = RSG::scene->environment_get_background(environment) == RS::ENV_BG_CANVAS;
			if (can_draw_2d && !viewport_is_environment_disabled(p_viewport)) {
				canvas_background = canvas_bg_mode;
				canvas_max_layer = RSG::scene->environment_get_canvas_max_layer(environment);
			} else {
				force_clear = canvas_bg_mode;
			}
		}
	}
	const bool can_draw_3d = RSG::scene->owns_camera(p_viewport->camera) && !p_viewport->disable_3d;
	if ((canvas_background || can_draw_3d) && p_viewport->render_buffers.is_null()) {
		p_viewport->render_buffers = RSG::scene->create_render_buffers();
		_configure_3d_render_buffers(p_viewport);
	}

	const Color background = p_viewport->transparent_bg ? Color(0, 0, 0, 0) : RSG::texture_storage->default_clear_color;
	if (p_viewport->clear_mode != RS::VIEWPORT_CLEAR_NEVER) {
		RSG::texture_storage->render_target_request_clear(p_viewport->render_target, background);
		if (p_viewport->clear_mode == RS::VIEWPORT_CLEAR_ONLY_NEXT_FRAME) {
			p_viewport->clear_mode = RS::VIEWPORT_CLEAR_NEVER;
		}
	}
	if (can_draw_3d && !canvas_background) {
		if (force_clear) {
			RSG::texture_storage->render_target_do_clear_request(p_viewport->render_target);
		}
		_render_3d_scene(p_viewport);
	}
	if (can_draw_2d) {
		_draw_canvases(p_viewport, canvas_background, canvas_max_layer, can_draw_3d);
	}
	if (RSG::texture_storage->render_target_is_clear_requested(p_viewport->render_target)) {
		RSG::texture_storage->render_target_do_clear_request(p_viewport->render_target);
	}
	if (p_viewport->measure_render_time) {
		const String name = "vp_end_" + itos(int64_t(p_viewport->self.get_id()));
		RSG::utilities->capture_timestamp(name);
		timestamp_viewports[name] = p_viewport->self;
	}
}

void RendererViewport::draw_viewports(bool p_swap_buffers) {
	timestamp_viewports.clear();
	if (draw_order_stale) {
		draw_order = _build_draw_order();
		draw_order_stale = false;
	}
	const bool capturing = RSG::utilities->capturing_timestamps;
	if (capturing) {
		RSG::utilities->capture_timestamp("> Render Viewports");
	}
	draw_pass++;

	for (int i = draw_order.size() - 1; i >= 0; i--) {
		Viewport *viewport = draw_order[i];
		if (viewport->update_mode == RS::VIEWPORT_UPDATE_DISABLED || !viewport->render_target.is_valid()) {
			continue;
		}
		const bool visible = viewport->screen_rect != Rect2();
		if (viewport->use_xr) {
			// No XR interface exists: an XR viewport has nothing to draw.
			viewport->size = Vector2i();
			continue;
		}
		bool due = visible;
		switch (viewport->update_mode) {
			case RS::VIEWPORT_UPDATE_ONCE:
			case RS::VIEWPORT_UPDATE_ALWAYS:
				due = true;
				break;
			case RS::VIEWPORT_UPDATE_WHEN_VISIBLE:
				due = due || RSG::texture_storage->render_target_was_used(viewport->render_target);
				break;
			case RS::VIEWPORT_UPDATE_WHEN_PARENT_VISIBLE: {
				Viewport *parent = viewport_records.get_or_null(viewport->parent);
				due = due || (parent != nullptr && parent->chosen_pass == draw_pass);
			} break;
			default:
				break;
		}
		if (due && viewport->size.x > 1 && viewport->size.y > 1) {
			viewport->chosen_pass = draw_pass;
		}
	}

	// Window id -> blits, windows in the order they were first met.
	HashMap<int32_t, Vector<ScreenBlit>> window_blits;
	int32_t objects = 0;
	int32_t primitives = 0;
	int32_t draw_calls = 0;
	const bool opengl = RSG::rasterizer->runs_on_opengl();
	for (int i = 0; i < draw_order.size(); i++) {
		Viewport *viewport = draw_order[i];
		if (viewport->chosen_pass != draw_pass) {
			continue;
		}
		if (capturing) {
			RSG::utilities->capture_timestamp("> Render Viewport " + itos(i));
		}
		RSG::texture_storage->render_target_set_as_unused(viewport->render_target);
		RSG::scene->set_debug_view(viewport->debug_draw);
		_draw_viewport(viewport);
		if (viewport->screen_window != -1 && !(viewport->render_direct_to_window && RendererCompositor::gl_compatibility_mode)) {
			ScreenBlit blit;
			blit.render_target = viewport->render_target;
			if (viewport->screen_rect != Rect2()) {
				blit.dst_rect = Rect2i(viewport->screen_rect);
			} else {
				blit.dst_rect = Rect2i(Vector2i(), viewport->size);
			}
			if (opengl) {
				RSG::rasterizer->blit_render_targets_to_screen(viewport->screen_window, &blit, 1);
				RSG::rasterizer->finish_gl_frame(p_swap_buffers);
			} else {
				window_blits[viewport->screen_window].push_back(blit);
			}
		}
		if (viewport->update_mode == RS::VIEWPORT_UPDATE_ONCE) {
			viewport->update_mode = RS::VIEWPORT_UPDATE_DISABLED;
		}
		if (capturing) {
			RSG::utilities->capture_timestamp("< Render Viewport " + itos(i));
		}
		for (int type = 0; type < RS::VIEWPORT_RENDER_INFO_TYPE_MAX; type++) {
			objects += viewport->render_info.info[type][RS::VIEWPORT_RENDER_INFO_OBJECTS_IN_FRAME];
			primitives += viewport->render_info.info[type][RS::VIEWPORT_RENDER_INFO_PRIMITIVES_IN_FRAME];
			draw_calls += viewport->render_info.info[type][RS::VIEWPORT_RENDER_INFO_DRAW_CALLS_IN_FRAME];
		}
	}
	RSG::scene->set_debug_view(RS::VIEWPORT_DEBUG_DRAW_DISABLED);
	frame_objects = objects;
	frame_primitives = primitives;
	frame_draw_calls = draw_calls;
	if (capturing) {
		RSG::utilities->capture_timestamp("< Render Viewports");
	}
	if (p_swap_buffers) {
		for (const KeyValuePair<int32_t, Vector<ScreenBlit>> &E : window_blits) {
			RSG::rasterizer->blit_render_targets_to_screen(E.key, E.value.ptr(), E.value.size());
		}
	}
}

RendererViewport::RendererViewport() {
	ProjectSettings *settings = ProjectSettings::get_singleton();
	if (settings != nullptr && settings->has_setting("rendering/occlusion_culling/occlusion_rays_per_thread")) {
		occlusion_rays_per_thread = GLOBAL_GET("rendering/occlusion_culling/occlusion_rays_per_thread");
	}
}

RendererViewport::~RendererViewport() {
}
