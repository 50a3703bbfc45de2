#include "servers/rendering/renderer_canvas_cull.h"

#include "core/config/project_settings.h"
#include "core/variant/variant_glue.h"


RendererCanvasCull *RendererCanvasCull::canvas_cull_singleton = nullptr;


RendererCanvasCull::RendererCanvasCull() :
		canvas_occluder_polygon_owner(65536, 262144),
		canvas_light_occluder_owner(65536, 262144),
		canvas_owner(65536, 262144),
		canvas_item_owner(65536, 4194304),
		canvas_light_owner(65536, 262144) {
	canvas_cull_singleton = this;
	z_layer_first = static_cast<Item **>(Memory::alloc_static(sizeof(Item *) * Z_RANGE));
	z_layer_last = static_cast<Item **>(Memory::alloc_static(sizeof(Item *) * Z_RANGE));
	memset(z_layer_first, 0, sizeof(Item *) * Z_RANGE);
	memset(z_layer_last, 0, sizeof(Item *) * Z_RANGE);

	if (ProjectSettings::get_singleton() != nullptr) {
		debug_redraw_time = GLOBAL_DEF(PropertyInfo(Variant::FLOAT, "debug/canvas_items/debug_redraw_time", PROPERTY_HINT_RANGE, "0.1,2,0.001,or_greater"), 1.0);
		debug_redraw_color = GLOBAL_DEF("debug/canvas_items/debug_redraw_color", Color(1, 0.2, 0.2, 0.5));
	}
}

RendererCanvasCull::~RendererCanvasCull() {
	Memory::free_static(z_layer_first);
	Memory::free_static(z_layer_last);
	if (canvas_cull_singleton == this) {
		canvas_cull_singleton = nullptr;
	}
}

// ---------------------------------------------------------------------------
// Creation

RID RendererCanvasCull::canvas_allocate() {
	return canvas_owner.allocate_rid();
}

void RendererCanvasCull::canvas_initialize(RID p_rid) {
	canvas_owner.initialize_rid(p_rid);
}

RID RendererCanvasCull::canvas_item_allocate() {
	return canvas_item_owner.allocate_rid();
}

void RendererCanvasCull::canvas_item_initialize(RID p_rid) {
	canvas_item_owner.initialize_rid(p_rid);
	Item *item = canvas_item_owner.get_or_null(p_rid);
	ERR_FAIL_NULL(item);
	item->self_rid = p_rid;
	item->dependency_tracker.owner = item;
	item->dependency_tracker.on_changed = &RendererCanvasCull::_dependency_changed;
	item->dependency_tracker.on_deleted = &RendererCanvasCull::_dependency_deleted;
}

RID RendererCanvasCull::canvas_light_allocate() {
	return canvas_light_owner.allocate_rid();
}

void RendererCanvasCull::canvas_light_initialize(RID p_rid) {
	canvas_light_owner.initialize_rid(p_rid);
	RendererCanvasRender::Light *light = canvas_light_owner.get_or_null(p_rid);
	ERR_FAIL_NULL(light);
	if (RendererCanvasRender::singleton != nullptr) {
		light->renderer_light = RendererCanvasRender::singleton->light_create();
	}
}

RID RendererCanvasCull::canvas_light_occluder_allocate() {
	return canvas_light_occluder_owner.allocate_rid();
}

void RendererCanvasCull::canvas_light_occluder_initialize(RID p_rid) {
	canvas_light_occluder_owner.initialize_rid(p_rid);
}

RID RendererCanvasCull::canvas_occluder_polygon_allocate() {
	return canvas_occluder_polygon_owner.allocate_rid();
}

void RendererCanvasCull::canvas_occluder_polygon_initialize(RID p_rid) {
	canvas_occluder_polygon_owner.initialize_rid(p_rid);
	LightOccluderPolygon *polygon = canvas_occluder_polygon_owner.get_or_null(p_rid);
	ERR_FAIL_NULL(polygon);
	if (RendererCanvasRender::singleton != nullptr) {
		polygon->renderer_polygon = RendererCanvasRender::singleton->occluder_polygon_create();
	}
}

// ---------------------------------------------------------------------------
// Settings

void RendererCanvasCull::canvas_set_modulate(RID p_canvas, const Color &p_color) {
	Canvas *canvas = canvas_owner.get_or_null(p_canvas);
	ERR_FAIL_NULL(canvas);
	canvas->modulate = p_color;
}

void RendererCanvasCull::canvas_item_set_visible(RID p_item, bool p_visible) {
	Item *canvas_item = canvas_item_owner.get_or_null(p_item);
	ERR_FAIL_NULL(canvas_item);
	canvas_item->visible = p_visible;
	_invalidate_y_sort_counts(canvas_item);
}

void RendererCanvasCull::canvas_item_set_light_mask(RID p_item, int p_mask) {
	Item *canvas_item = canvas_item_owner.get_or_null(p_item);
	ERR_FAIL_NULL(canvas_item);
	canvas_item->light_mask = p_mask;
}

void RendererCanvasCull::canvas_item_set_visibility_layer(RID p_item, uint32_t p_layer) {
	Item *canvas_item = canvas_item_owner.get_or_null(p_item);
	ERR_FAIL_NULL(canvas_item);
	canvas_item->visibility_layer = p_layer;
}

uint32_t RendererCanvasCull::canvas_item_get_visibility_layer(RID p_item) {
	Item *canvas_item = canvas_item_owner.get_or_null(p_item);
	return canvas_item != nullptr ? canvas_item->visibility_layer : 0;
}

void RendererCanvasCull::canvas_item_set_transform(RID p_item, const Transform2D &p_transform) {
	Item *canvas_item = canvas_item_owner.get_or_null(p_item);
	ERR_FAIL_NULL(canvas_item);
	if (interpolation_enabled && canvas_item->interpolated && !canvas_item->in_transform_update_list) {
		interpolated_items[interpolation_current].push_back(p_item);
		canvas_item->in_transform_update_list = true;
	}
	canvas_item->transform = p_transform;
}

void RendererCanvasCull::canvas_item_set_clip(RID p_item, bool p_clip) {
	Item *canvas_item = canvas_item_owner.get_or_null(p_item);
	ERR_FAIL_NULL(canvas_item);
	canvas_item->clip = p_clip;
}

void RendererCanvasCull::canvas_item_set_custom_rect(RID p_item, bool p_custom_rect, const Rect2 &p_rect) {
	Item *canvas_item = canvas_item_owner.get_or_null(p_item);
	ERR_FAIL_NULL(canvas_item);
	canvas_item->has_custom_rect = p_custom_rect;
	canvas_item->rect = p_rect;
}

void RendererCanvasCull::canvas_item_set_modulate(RID p_item, const Color &p_color) {
	Item *canvas_item = canvas_item_owner.get_or_null(p_item);
	ERR_FAIL_NULL(canvas_item);
	canvas_item->modulate = p_color;
}

void RendererCanvasCull::canvas_item_set_self_modulate(RID p_item, const Color &p_color) {
	Item *canvas_item = canvas_item_owner.get_or_null(p_item);
	ERR_FAIL_NULL(canvas_item);
	canvas_item->self_modulate = p_color;
}

void RendererCanvasCull::canvas_item_set_draw_behind_parent(RID p_item, bool p_enable) {
	Item *canvas_item = canvas_item_owner.get_or_null(p_item);
	ERR_FAIL_NULL(canvas_item);
	canvas_item->draw_behind_parent = p_enable;
}

void RendererCanvasCull::canvas_item_set_use_identity_transform(RID p_item, bool p_enable) {
	Item *canvas_item = canvas_item_owner.get_or_null(p_item);
	ERR_FAIL_NULL(canvas_item);
	canvas_item->use_identity_transform = p_enable;
}

void RendererCanvasCull::canvas_item_set_update_when_visible(RID p_item, bool p_update) {
	Item *canvas_item = canvas_item_owner.get_or_null(p_item);
	ERR_FAIL_NULL(canvas_item);
	canvas_item->update_when_visible = p_update;
}

void RendererCanvasCull::canvas_item_set_sort_children_by_y(RID p_item, bool p_enable) {
	Item *canvas_item = canvas_item_owner.get_or_null(p_item);
	ERR_FAIL_NULL(canvas_item);
	canvas_item->sort_children_by_y = p_enable;
	_invalidate_y_sort_counts(canvas_item);
}

void RendererCanvasCull::canvas_item_set_z_index(RID p_item, int p_z) {
	ERR_FAIL_COND(p_z < RenderingServer::CANVAS_ITEM_Z_MIN || p_z > RenderingServer::CANVAS_ITEM_Z_MAX);
	Item *canvas_item = canvas_item_owner.get_or_null(p_item);
	ERR_FAIL_NULL(canvas_item);
	canvas_item->z_index = p_z;
}

void RendererCanvasCull::canvas_item_set_z_as_relative_to_parent(RID p_item, bool p_enable) {
	Item *canvas_item = canvas_item_owner.get_or_null(p_item);
	ERR_FAIL_NULL(canvas_item);
	canvas_item->z_relative_to_parent = p_enable;
}

void RendererCanvasCull::canvas_item_set_draw_index(RID p_item, int p_index) {
	Item *canvas_item = canvas_item_owner.get_or_null(p_item);
	ERR_FAIL_NULL(canvas_item);
	canvas_item->draw_index = p_index;
	if (canvas_item_owner.owns(canvas_item->parent)) {
		Item *parent = canvas_item_owner.get_or_null(canvas_item->parent);
		if (parent != nullptr) {
			parent->child_order_dirty = true;
		}
		return;
	}
	Canvas *canvas = canvas_owner.get_or_null(canvas_item->parent);
	if (canvas != nullptr) {
		canvas->child_order_dirty = true;
	}
}

void RendererCanvasCull::canvas_item_set_copy_to_backbuffer(RID p_item, bool p_enable, const Rect2 &p_rect) {
	Item *canvas_item = canvas_item_owner.get_or_null(p_item);
	ERR_FAIL_NULL(canvas_item);
	if (p_enable) {
		if (canvas_item->backbuffer_copy == nullptr) {
			canvas_item->backbuffer_copy = memnew(Item::BackbufferCopy);
		}
		canvas_item->backbuffer_copy->rect = p_rect;
		canvas_item->backbuffer_copy->full = p_rect.position.x == 0 && p_rect.position.y == 0 && p_rect.size.x == 0 && p_rect.size.y == 0;
	} else if (canvas_item->backbuffer_copy != nullptr) {
		memdelete(canvas_item->backbuffer_copy);
		canvas_item->backbuffer_copy = nullptr;
	}
}

void RendererCanvasCull::canvas_item_set_canvas_group_mode(RID p_item, RenderingServer::CanvasGroupMode p_mode, float p_clear_margin, bool p_fit_empty, float p_fit_margin, bool p_blur_mipmaps) {
	Item *canvas_item = canvas_item_owner.get_or_null(p_item);
	ERR_FAIL_NULL(canvas_item);
	if (p_mode == RenderingServer::CANVAS_GROUP_MODE_DISABLED) {
		if (canvas_item->canvas_group != nullptr) {
			memdelete(canvas_item->canvas_group);
			canvas_item->canvas_group = nullptr;
		}
		return;
	}
	if (canvas_item->canvas_group == nullptr) {
		canvas_item->canvas_group = memnew(Item::CanvasGroup);
	}
	canvas_item->canvas_group->mode = p_mode;
	canvas_item->canvas_group->fit_empty = p_fit_empty;
	canvas_item->canvas_group->fit_margin = p_fit_margin;
	canvas_item->canvas_group->blur_mipmaps = p_blur_mipmaps;
	canvas_item->canvas_group->clear_margin = p_clear_margin;
}

void RendererCanvasCull::canvas_set_item_repeat(RID p_item, const Vector2 &p_repeat_size, int p_repeat_times) {
	ERR_FAIL_COND(p_repeat_times < 0);
	Item *canvas_item = canvas_item_owner.get_or_null(p_item);
	ERR_FAIL_NULL(canvas_item);
	const bool repeat = (p_repeat_size.x != 0 || p_repeat_size.y != 0) && p_repeat_times != 0;
	canvas_item->repeat_source = repeat;
	canvas_item->repeat_source_item = repeat ? canvas_item : nullptr;
	canvas_item->repeat_size = p_repeat_size;
	canvas_item->repeat_times = p_repeat_times;
}

void RendererCanvasCull::canvas_set_item_mirroring(RID p_canvas, RID p_item, const Vector2 &p_mirroring) {
	Canvas *canvas = canvas_owner.get_or_null(p_canvas);
	ERR_FAIL_NULL(canvas);
	Item *canvas_item = canvas_item_owner.get_or_null(p_item);
	ERR_FAIL_NULL(canvas_item);
	const int64_t idx = canvas->children.find(canvas_item);
	ERR_FAIL_COND(idx == -1);
	const bool repeat = p_mirroring.x != 0 || p_mirroring.y != 0;
	canvas_item->repeat_source = repeat;
	canvas_item->repeat_source_item = repeat ? canvas_item : nullptr;
	canvas_item->repeat_size = p_mirroring;
	canvas_item->repeat_times = 1;
}

void RendererCanvasCull::canvas_set_parent(RID p_canvas, RID p_parent, float p_scale) {
	Canvas *canvas = canvas_owner.get_or_null(p_canvas);
	ERR_FAIL_NULL(canvas);
	canvas->parent = p_parent;
	canvas->parent_scale = p_scale;
}

void RendererCanvasCull::canvas_set_disable_scale(bool p_disable) {
	disable_scale = p_disable;
}

void RendererCanvasCull::canvas_item_set_distance_field_mode(RID p_item, bool p_enable) {
	Item *canvas_item = canvas_item_owner.get_or_null(p_item);
	ERR_FAIL_NULL(canvas_item);
	canvas_item->distance_field = p_enable;
}

void RendererCanvasCull::canvas_item_set_default_texture_filter(RID p_item, RenderingServer::CanvasItemTextureFilter p_filter) {
	Item *ci = canvas_item_owner.get_or_null(p_item);
	ERR_FAIL_NULL(ci);
	ci->default_texture_filter = p_filter;
}

void RendererCanvasCull::canvas_item_set_default_texture_repeat(RID p_item, RenderingServer::CanvasItemTextureRepeat p_repeat) {
	Item *ci = canvas_item_owner.get_or_null(p_item);
	ERR_FAIL_NULL(ci);
	ci->default_texture_repeat = p_repeat;
}

void RendererCanvasCull::canvas_item_attach_skeleton(RID p_item, RID p_skeleton) {
	Item *canvas_item = canvas_item_owner.get_or_null(p_item);
	ERR_FAIL_NULL(canvas_item);
	// The mesh commands' skinned instances follow once the mesh storage exists.
	canvas_item->skeleton = p_skeleton;
}

void RendererCanvasCull::canvas_item_set_material(RID p_item, RID p_material) {
	Item *canvas_item = canvas_item_owner.get_or_null(p_item);
	ERR_FAIL_NULL(canvas_item);
	canvas_item->material = p_material;
	_item_queue_update(canvas_item, true);
}

void RendererCanvasCull::canvas_item_set_use_parent_material(RID p_item, bool p_enable) {
	Item *canvas_item = canvas_item_owner.get_or_null(p_item);
	ERR_FAIL_NULL(canvas_item);
	canvas_item->use_parent_material = p_enable;
	_item_queue_update(canvas_item, true);
}

void RendererCanvasCull::canvas_item_set_debug_redraw(bool p_enabled) {
	debug_redraw = p_enabled;
	if (RendererCanvasRender::singleton != nullptr) {
		RendererCanvasRender::singleton->set_debug_redraw(p_enabled, debug_redraw_time, debug_redraw_color);
	}
}

// ---------------------------------------------------------------------------
// Tree, clearing and freeing

void RendererCanvasCull::_invalidate_y_sort_counts(Item *p_item) {
	// Parenting refuses cycles, so this walk ends at the tree's root.
	Item *item = p_item;
	while (item != nullptr) {
		item->y_sort_count = -1;
		Item *parent = canvas_item_owner.owns(item->parent) ? canvas_item_owner.get_or_null(item->parent) : nullptr;
		if (parent == nullptr || !parent->sort_children_by_y) {
			break;
		}
		item = parent;
	}
}

bool RendererCanvasCull::_is_ancestor_or_self(const Item *p_item, RID p_candidate) {
	// True when p_candidate is p_item or lies below it, i.e. when p_item is
	// found walking up from p_candidate.
	RID current = p_candidate;
	while (current.is_valid()) {
		Item *item = canvas_item_owner.get_or_null(current);
		if (item == nullptr) {
			return false;
		}
		if (item == p_item) {
			return true;
		}
		current = item->parent;
	}
	return false;
}

void RendererCanvasCull::_detach_from_parent(Item *p_item, RID p_self) {
	if (!p_item->parent.is_valid()) {
		return;
	}
	if (canvas_owner.owns(p_item->parent)) {
		Canvas *canvas = canvas_owner.get_or_null(p_item->parent);
		if (canvas != nullptr) {
			canvas->children.erase(p_item);
		}
	} else if (canvas_item_owner.owns(p_item->parent)) {
		Item *parent = canvas_item_owner.get_or_null(p_item->parent);
		if (parent != nullptr) {
			parent->children.erase(p_item);
			if (parent->sort_children_by_y) {
				_invalidate_y_sort_counts(parent);
			}
		}
	}
	p_item->parent = RID();
}

void RendererCanvasCull::canvas_item_set_parent(RID p_item, RID p_parent) {
	Item *canvas_item = canvas_item_owner.get_or_null(p_item);
	ERR_FAIL_NULL(canvas_item);

	// A cycle would make the item unreachable from every canvas and hang the
	// y-sort invalidation walk; refuse it before anything changes.
	ERR_FAIL_COND_MSG(canvas_item_owner.owns(p_parent) && _is_ancestor_or_self(canvas_item, p_parent), "A canvas item cannot be parented to itself or to one of its descendants.");

	_detach_from_parent(canvas_item, p_item);
	if (!p_parent.is_valid()) {
		return;
	}
	if (canvas_owner.owns(p_parent)) {
		Canvas *canvas = canvas_owner.get_or_null(p_parent);
		ERR_FAIL_NULL(canvas);
		canvas->children.push_back(canvas_item);
		canvas->child_order_dirty = true;
		canvas_item->parent = p_parent;
	} else if (canvas_item_owner.owns(p_parent)) {
		Item *parent = canvas_item_owner.get_or_null(p_parent);
		ERR_FAIL_NULL(parent);
		parent->children.push_back(canvas_item);
		parent->child_order_dirty = true;
		if (parent->sort_children_by_y) {
			_invalidate_y_sort_counts(parent);
		}
		canvas_item->parent = p_parent;
	} else {
		ERR_FAIL_MSG("Invalid parent.");
	}
}

void RendererCanvasCull::canvas_item_clear(RID p_item) {
	Item *canvas_item = canvas_item_owner.get_or_null(p_item);
	ERR_FAIL_NULL(canvas_item);
	canvas_item->clear();
	if (debug_redraw) {
		canvas_item->debug_redraw_time = debug_redraw_time;
	}
}

Rect2 RendererCanvasCull::_debug_canvas_item_get_rect(RID p_item) {
	Item *canvas_item = canvas_item_owner.get_or_null(p_item);
	ERR_FAIL_NULL_V(canvas_item, Rect2());
	return canvas_item->get_rect();
}

bool RendererCanvasCull::free(RID p_rid) {
	if (canvas_owner.owns(p_rid)) {
		Canvas *canvas = canvas_owner.get_or_null(p_rid);
		ERR_FAIL_NULL_V(canvas, false);
		// The viewports still listing the canvas lose it with the canvas; the
		// canvas is freed whatever they hold.
		canvas->viewports.clear();
		for (int64_t child_i = 0; child_i < int64_t(canvas->children.size()); child_i++) {
			Item *child = canvas->children[child_i];
			child->parent = RID();
		}
		for (RendererCanvasRender::Light *light : canvas->lights) {
			light->canvas = RID();
		}
		for (RendererCanvasRender::Light *light : canvas->directional_lights) {
			light->canvas = RID();
		}
		for (RendererCanvasRender::LightOccluderInstance *occluder : canvas->occluders) {
			occluder->canvas = RID();
		}
		canvas_owner.free(p_rid);
		return true;
	}
	if (canvas_item_owner.owns(p_rid)) {
		Item *canvas_item = canvas_item_owner.get_or_null(p_rid);
		ERR_FAIL_NULL_V(canvas_item, true);
		_notify_free(p_rid, canvas_item, interpolated_items);
		_release_notifier(canvas_item);
		if (canvas_item->uniforms_update_element.in_list()) {
			item_update_list.remove(&canvas_item->uniforms_update_element);
		}
		// A last pass that declares nothing leaves every material it used.
		canvas_item->dependency_tracker.begin_pass();
		canvas_item->dependency_tracker.update_end();
		canvas_item->instance_uniforms.free(p_rid);
		_detach_from_parent(canvas_item, p_rid);
		for (int64_t child_i = 0; child_i < int64_t(canvas_item->children.size()); child_i++) {
			Item *child = canvas_item->children[child_i];
			child->parent = RID();
		}
		canvas_item_owner.free(p_rid);
		return true;
	}
	if (canvas_light_owner.owns(p_rid)) {
		RendererCanvasRender::Light *light = canvas_light_owner.get_or_null(p_rid);
		ERR_FAIL_NULL_V(light, true);
		_notify_free(p_rid, light, interpolated_lights);
		Canvas *canvas = canvas_owner.get_or_null(light->canvas);
		if (canvas != nullptr) {
			if (light->mode == RenderingServer::CANVAS_LIGHT_MODE_POINT) {
				canvas->lights.erase(light);
			} else {
				canvas->directional_lights.erase(light);
			}
		}
		if (RendererCanvasRender::singleton != nullptr && light->renderer_light.is_valid()) {
			RendererCanvasRender::singleton->free(light->renderer_light);
		}
		canvas_light_owner.free(p_rid);
		return true;
	}
	if (canvas_light_occluder_owner.owns(p_rid)) {
		RendererCanvasRender::LightOccluderInstance *occluder = canvas_light_occluder_owner.get_or_null(p_rid);
		ERR_FAIL_NULL_V(occluder, true);
		_notify_free(p_rid, occluder, interpolated_occluders);
		LightOccluderPolygon *polygon = canvas_occluder_polygon_owner.get_or_null(occluder->polygon);
		if (polygon != nullptr) {
			polygon->owners.erase(occluder);
		}
		Canvas *canvas = canvas_owner.get_or_null(occluder->canvas);
		if (canvas != nullptr) {
			canvas->occluders.erase(occluder);
		}
		canvas_light_occluder_owner.free(p_rid);
		return true;
	}
	if (canvas_occluder_polygon_owner.owns(p_rid)) {
		LightOccluderPolygon *polygon = canvas_occluder_polygon_owner.get_or_null(p_rid);
		ERR_FAIL_NULL_V(polygon, true);
		if (RendererCanvasRender::singleton != nullptr && polygon->renderer_polygon.is_valid()) {
			RendererCanvasRender::singleton->free(polygon->renderer_polygon);
		}
		for (RendererCanvasRender::LightOccluderInstance *occluder : polygon->owners) {
			occluder->polygon = RID();
		}
		canvas_occluder_polygon_owner.free(p_rid);
		return true;
	}
	return false;
}

template <typename T>
void RendererCanvasCull::_free_rids(T &p_owner, const char *p_type) {
	LocalVector<RID> rids = p_owner.get_owned_list();
	if (rids.is_empty()) {
		return;
	}
	if (rids.size() == 1) {
		WARN_PRINT(vformat("1 RID of type \"%s\" was leaked.", p_type));
	} else {
		WARN_PRINT(vformat("%d RIDs of type \"%s\" were leaked.", int(rids.size()), p_type));
	}
	for (int64_t rid_i = 0; rid_i < int64_t(rids.size()); rid_i++) {
		const RID &rid = rids[rid_i];
		free(rid);
	}
}

void RendererCanvasCull::release_all_rids() {
	_free_rids(canvas_owner, "Canvas");
	_free_rids(canvas_item_owner, "CanvasItem");
	_free_rids(canvas_light_owner, "CanvasLight");
	_free_rids(canvas_light_occluder_owner, "CanvasLightOccluder");
	_free_rids(canvas_occluder_polygon_owner, "CanvasLightOccluderPolygon");
}
