// Canvas lights, light occluders and occluder polygons: their settings, the
// canvas sets they are attached to, and the polygons occluders cast.
#include "servers/rendering/renderer_canvas_cull.h"

template <typename T, typename F>
void RendererCanvasCull::_attach_to_canvas(T *p_record, RID p_canvas, F p_set_of) {
	if (p_record->canvas.is_valid()) {
		Canvas *previous = canvas_owner.get_or_null(p_record->canvas);
		if (previous != nullptr) {
			p_set_of(*previous).erase(p_record);
		}
	}
	if (!canvas_owner.owns(p_canvas)) {
		p_canvas = RID();
	}
	p_record->canvas = p_canvas;
	if (p_canvas.is_valid()) {
		Canvas *canvas = canvas_owner.get_or_null(p_canvas);
		ERR_FAIL_NULL(canvas);
		p_set_of(*canvas).insert(p_record);
	}
}

void RendererCanvasCull::canvas_light_set_enabled(RID p_light, bool p_enabled) {
	RendererCanvasRender::Light *clight = canvas_light_owner.get_or_null(p_light);
	ERR_FAIL_NULL(clight);
	clight->enabled = p_enabled;
}

void RendererCanvasCull::canvas_light_set_texture_scale(RID p_light, float p_scale) {
	RendererCanvasRender::Light *clight = canvas_light_owner.get_or_null(p_light);
	ERR_FAIL_NULL(clight);
	clight->texture_scale = p_scale;
}

void RendererCanvasCull::canvas_light_set_texture_offset(RID p_light, const Vector2 &p_offset) {
	RendererCanvasRender::Light *clight = canvas_light_owner.get_or_null(p_light);
	ERR_FAIL_NULL(clight);
	clight->texture_offset = p_offset;
}

void RendererCanvasCull::canvas_light_set_color(RID p_light, const Color &p_color) {
	RendererCanvasRender::Light *clight = canvas_light_owner.get_or_null(p_light);
	ERR_FAIL_NULL(clight);
	clight->color = p_color;
}

void RendererCanvasCull::canvas_light_set_height(RID p_light, float p_height) {
	RendererCanvasRender::Light *clight = canvas_light_owner.get_or_null(p_light);
	ERR_FAIL_NULL(clight);
	clight->height = p_height;
}

void RendererCanvasCull::canvas_light_set_energy(RID p_light, float p_energy) {
	RendererCanvasRender::Light *clight = canvas_light_owner.get_or_null(p_light);
	ERR_FAIL_NULL(clight);
	clight->energy = p_energy;
}

void RendererCanvasCull::canvas_light_set_z_range(RID p_light, int p_min_z, int p_max_z) {
	RendererCanvasRender::Light *clight = canvas_light_owner.get_or_null(p_light);
	ERR_FAIL_NULL(clight);
	clight->z_min = p_min_z;
	clight->z_max = p_max_z;
}

void RendererCanvasCull::canvas_light_set_layer_range(RID p_light, int p_min_layer, int p_max_layer) {
	RendererCanvasRender::Light *clight = canvas_light_owner.get_or_null(p_light);
	ERR_FAIL_NULL(clight);
	clight->layer_min = p_min_layer;
	clight->layer_max = p_max_layer;
}

void RendererCanvasCull::canvas_light_set_item_cull_mask(RID p_light, int p_mask) {
	RendererCanvasRender::Light *clight = canvas_light_owner.get_or_null(p_light);
	ERR_FAIL_NULL(clight);
	clight->item_mask = p_mask;
}

void RendererCanvasCull::canvas_light_set_item_shadow_cull_mask(RID p_light, int p_mask) {
	RendererCanvasRender::Light *clight = canvas_light_owner.get_or_null(p_light);
	ERR_FAIL_NULL(clight);
	clight->item_shadow_mask = p_mask;
}

void RendererCanvasCull::canvas_light_set_directional_distance(RID p_light, float p_distance) {
	RendererCanvasRender::Light *clight = canvas_light_owner.get_or_null(p_light);
	ERR_FAIL_NULL(clight);
	clight->directional_distance = p_distance;
}

void RendererCanvasCull::canvas_light_set_blend_mode(RID p_light, RenderingServer::CanvasLightBlendMode p_mode) {
	RendererCanvasRender::Light *clight = canvas_light_owner.get_or_null(p_light);
	ERR_FAIL_NULL(clight);
	clight->blend_mode = p_mode;
}

void RendererCanvasCull::canvas_light_set_shadow_filter(RID p_light, RenderingServer::CanvasLightShadowFilter p_filter) {
	RendererCanvasRender::Light *clight = canvas_light_owner.get_or_null(p_light);
	ERR_FAIL_NULL(clight);
	clight->shadow_filter = p_filter;
}

void RendererCanvasCull::canvas_light_set_shadow_color(RID p_light, const Color &p_color) {
	RendererCanvasRender::Light *clight = canvas_light_owner.get_or_null(p_light);
	ERR_FAIL_NULL(clight);
	clight->shadow_color = p_color;
}

void RendererCanvasCull::canvas_light_set_shadow_smooth(RID p_light, float p_smooth) {
	RendererCanvasRender::Light *clight = canvas_light_owner.get_or_null(p_light);
	ERR_FAIL_NULL(clight);
	clight->shadow_smooth = p_smooth;
}

void RendererCanvasCull::canvas_light_set_transform(RID p_light, const Transform2D &p_transform) {
	RendererCanvasRender::Light *clight = canvas_light_owner.get_or_null(p_light);
	ERR_FAIL_NULL(clight);
	if (interpolation_enabled && clight->interpolated && !clight->in_transform_update_list) {
		interpolated_lights[interpolation_current].push_back(p_light);
		clight->in_transform_update_list = true;
	}
	clight->transform = p_transform;
}

void RendererCanvasCull::canvas_light_set_texture(RID p_light, RID p_texture) {
	RendererCanvasRender::Light *clight = canvas_light_owner.get_or_null(p_light);
	ERR_FAIL_NULL(clight);
	if (clight->texture == p_texture) {
		return;
	}
	clight->version++;
	clight->texture = p_texture;
	if (RendererCanvasRender::singleton != nullptr) {
		RendererCanvasRender::singleton->light_set_texture(clight->renderer_light, p_texture);
	}
}

void RendererCanvasCull::canvas_light_set_shadow_enabled(RID p_light, bool p_enabled) {
	RendererCanvasRender::Light *clight = canvas_light_owner.get_or_null(p_light);
	ERR_FAIL_NULL(clight);
	if (clight->use_shadow == p_enabled) {
		return;
	}
	clight->use_shadow = p_enabled;
	clight->version++;
	if (RendererCanvasRender::singleton != nullptr) {
		RendererCanvasRender::singleton->light_set_use_shadow(clight->renderer_light, p_enabled);
	}
}

void RendererCanvasCull::canvas_light_attach_to_canvas(RID p_light, RID p_canvas) {
	RendererCanvasRender::Light *clight = canvas_light_owner.get_or_null(p_light);
	ERR_FAIL_NULL(clight);
	const bool directional = clight->mode == RenderingServer::CANVAS_LIGHT_MODE_DIRECTIONAL;
	_attach_to_canvas(clight, p_canvas, [directional](Canvas &p_canvas_record) -> HashSet<RendererCanvasRender::Light *> & {
		return directional ? p_canvas_record.directional_lights : p_canvas_record.lights;
	});
}

void RendererCanvasCull::canvas_light_set_mode(RID p_light, RenderingServer::CanvasLightMode p_mode) {
	RendererCanvasRender::Light *clight = canvas_light_owner.get_or_null(p_light);
	ERR_FAIL_NULL(clight);
	if (clight->mode == p_mode) {
		return;
	}
	const RID canvas = clight->canvas;
	if (canvas.is_valid()) {
		canvas_light_attach_to_canvas(p_light, RID());
	}
	clight->mode = p_mode;
	if (canvas.is_valid()) {
		canvas_light_attach_to_canvas(p_light, canvas);
	}
}

void RendererCanvasCull::canvas_light_occluder_set_enabled(RID p_occluder, bool p_enabled) {
	RendererCanvasRender::LightOccluderInstance *occluder = canvas_light_occluder_owner.get_or_null(p_occluder);
	ERR_FAIL_NULL(occluder);
	occluder->enabled = p_enabled;
}

void RendererCanvasCull::canvas_light_occluder_set_as_sdf_collision(RID p_occluder, bool p_enable) {
	RendererCanvasRender::LightOccluderInstance *occluder = canvas_light_occluder_owner.get_or_null(p_occluder);
	ERR_FAIL_NULL(occluder);
	occluder->sdf_collision = p_enable;
}

void RendererCanvasCull::canvas_light_occluder_set_light_mask(RID p_occluder, int p_mask) {
	RendererCanvasRender::LightOccluderInstance *occluder = canvas_light_occluder_owner.get_or_null(p_occluder);
	ERR_FAIL_NULL(occluder);
	occluder->light_mask = p_mask;
}

void RendererCanvasCull::canvas_light_occluder_set_transform(RID p_occluder, const Transform2D &p_transform) {
	RendererCanvasRender::LightOccluderInstance *occluder = canvas_light_occluder_owner.get_or_null(p_occluder);
	ERR_FAIL_NULL(occluder);
	if (interpolation_enabled && occluder->interpolated && !occluder->in_transform_update_list) {
		interpolated_occluders[interpolation_current].push_back(p_occluder);
		occluder->in_transform_update_list = true;
	}
	occluder->transform = p_transform;
}

void RendererCanvasCull::canvas_light_occluder_attach_to_canvas(RID p_occluder, RID p_canvas) {
	RendererCanvasRender::LightOccluderInstance *occluder = canvas_light_occluder_owner.get_or_null(p_occluder);
	ERR_FAIL_NULL(occluder);
	_attach_to_canvas(occluder, p_canvas, [](Canvas &p_canvas_record) -> HashSet<RendererCanvasRender::LightOccluderInstance *> & {
		return p_canvas_record.occluders;
	});
}

void RendererCanvasCull::canvas_light_occluder_set_polygon(RID p_occluder, RID p_polygon) {
	RendererCanvasRender::LightOccluderInstance *occluder = canvas_light_occluder_owner.get_or_null(p_occluder);
	ERR_FAIL_NULL(occluder);
	if (occluder->polygon.is_valid()) {
		LightOccluderPolygon *previous = canvas_occluder_polygon_owner.get_or_null(occluder->polygon);
		if (previous != nullptr) {
			previous->owners.erase(occluder);
		}
	}
	occluder->polygon = p_polygon;
	occluder->renderer_polygon = RID();
	if (!p_polygon.is_valid()) {
		return;
	}
	LightOccluderPolygon *occluder_poly = canvas_occluder_polygon_owner.get_or_null(p_polygon);
	if (occluder_poly == nullptr) {
		occluder->polygon = RID();
		ERR_FAIL_NULL(occluder_poly);
	}
	occluder_poly->owners.insert(occluder);
	occluder->renderer_polygon = occluder_poly->renderer_polygon;
	occluder->aabb_cache = occluder_poly->aabb;
	occluder->cull_cache = occluder_poly->cull_mode;
}

void RendererCanvasCull::canvas_occluder_polygon_set_shape(RID p_occluder_polygon, const Vector<Vector2> &p_shape, bool p_closed) {
	LightOccluderPolygon *occluder_poly = canvas_occluder_polygon_owner.get_or_null(p_occluder_polygon);
	ERR_FAIL_NULL(occluder_poly);
	const int64_t pc = p_shape.size();
	ERR_FAIL_COND(pc < 2);
	const Vector2 *points = p_shape.ptr();
	occluder_poly->aabb = Rect2(points[0], Vector2());
	for (int64_t i = 1; i < pc; i++) {
		occluder_poly->aabb.expand_to(points[i]);
	}
	if (RendererCanvasRender::singleton != nullptr) {
		RendererCanvasRender::singleton->occluder_polygon_set_shape(occluder_poly->renderer_polygon, p_shape, p_closed);
	}
	for (RendererCanvasRender::LightOccluderInstance *owner : occluder_poly->owners) {
		owner->aabb_cache = occluder_poly->aabb;
	}
}

void RendererCanvasCull::canvas_occluder_polygon_set_cull_mode(RID p_occluder_polygon, RenderingServer::CanvasOccluderPolygonCullMode p_mode) {
	LightOccluderPolygon *occluder_poly = canvas_occluder_polygon_owner.get_or_null(p_occluder_polygon);
	ERR_FAIL_NULL(occluder_poly);
	occluder_poly->cull_mode = p_mode;
	if (RendererCanvasRender::singleton != nullptr) {
		RendererCanvasRender::singleton->occluder_polygon_set_cull_mode(occluder_poly->renderer_polygon, p_mode);
	}
	for (RendererCanvasRender::LightOccluderInstance *owner : occluder_poly->owners) {
		owner->cull_cache = p_mode;
	}
}

void RendererCanvasCull::canvas_set_shadow_texture_size(int p_size) {
	if (RendererCanvasRender::singleton != nullptr) {
		RendererCanvasRender::singleton->set_shadow_texture_size(p_size);
	}
}
