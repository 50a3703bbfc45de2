// The cull: one canvas's item trees to one render list ordered by z layer,
// then tree order (draw index, y order).
#include "servers/rendering/renderer_canvas_cull.h"

#include "core/config/engine.h"
#include "core/templates/sort_array.h"
#include "servers/rendering/renderer_compositor.h"
#include "servers/rendering/rendering_server_globals.h"

#include <cmath>

namespace {

constexpr int Z_OFFSET = -RenderingServer::CANVAS_ITEM_Z_MIN;

int clamp_z(int p_z) {
	return CLAMP(p_z, RenderingServer::CANVAS_ITEM_Z_MIN, RenderingServer::CANVAS_ITEM_Z_MAX);
}

Rect2 move_rect(const Rect2 &p_rect, const Vector2 &p_by) {
	return Rect2(p_rect.position + p_by, p_rect.size);
}

struct ItemDrawIndexSort {
	bool operator()(const RendererCanvasCull::Item *p_left, const RendererCanvasCull::Item *p_right) const {
		return p_left->draw_index < p_right->draw_index;
	}
};

struct ItemYSort {
	bool operator()(const RendererCanvasCull::Item *p_left, const RendererCanvasCull::Item *p_right) const {
		const real_t a = p_left->y_sort_xform.columns[2].y;
		const real_t b = p_right->y_sort_xform.columns[2].y;
		if (a == b || std::fabs(a - b) < MAX(real_t(0.00001), real_t(0.00001) * std::fabs(a))) {
			return p_left->y_sort_index < p_right->y_sort_index;
		}
		return a < b;
	}
};

Color color_mul(const Color &p_a, const Color &p_b) {
	return Color(p_a.r * p_b.r, p_a.g * p_b.g, p_a.b * p_b.b, p_a.a * p_b.a);
}

} // namespace

void RendererCanvasCull::_sort_children(Vector<Item *> &p_children) {
	if (p_children.size() > 1) {
		SortArray<Item *, ItemDrawIndexSort> sorter;
		sorter.sort(p_children.ptrw(), p_children.size());
	}
}

Transform2D RendererCanvasCull::_local_transform(const Item *p_item) const {
	Transform2D local = p_item->transform;
	if (interpolation_enabled && p_item->interpolated && p_item->in_transform_update_list && Engine::get_singleton() != nullptr) {
		local = p_item->previous_transform.interpolate_with(p_item->transform, real_t(Engine::get_singleton()->get_physics_interpolation_fraction()));
	}
	if (snap_2d_transforms) {
		local.columns[2] = (local.columns[2] + Vector2(0.5, 0.5)).floor();
	}
	return local;
}

void RendererCanvasCull::render_canvas(RID p_render_target, Canvas *p_canvas, const Transform2D &p_transform, RendererCanvasRender::Light *p_lights, RendererCanvasRender::Light *p_directional_lights, const Rect2 &p_clip_rect, RenderingServer::CanvasItemTextureFilter p_default_filter, RenderingServer::CanvasItemTextureRepeat p_default_repeat, bool p_snap_2d_transforms_to_pixel, bool p_snap_2d_vertices_to_pixel, uint32_t p_canvas_cull_mask, RendererCanvasRender::RenderStats *r_render_info) {
	ERR_FAIL_NULL(p_canvas);
	sdf_used = false;
	snap_2d_transforms = p_snap_2d_transforms_to_pixel;
	if (p_canvas->child_order_dirty) {
		_sort_children(p_canvas->children);
		p_canvas->child_order_dirty = false;
	}
	_render_item_tree(p_render_target, p_canvas->children.ptrw(), int(p_canvas->children.size()), p_transform, p_clip_rect, p_canvas->modulate, p_lights, p_directional_lights, p_default_filter, p_default_repeat, p_snap_2d_vertices_to_pixel, p_canvas_cull_mask, r_render_info);
}

void RendererCanvasCull::_render_item_tree(RID p_to_render_target, Item **p_items, int p_count, const Transform2D &p_transform, const Rect2 &p_clip_rect, const Color &p_modulate, RendererCanvasRender::Light *p_lights, RendererCanvasRender::Light *p_directional_lights, RenderingServer::CanvasItemTextureFilter p_default_filter, RenderingServer::CanvasItemTextureRepeat p_default_repeat, bool p_snap_2d_vertices_to_pixel, uint32_t p_canvas_cull_mask, RendererCanvasRender::RenderStats *r_render_info) {
	canvas_transform = p_transform;
	memset(z_layer_first, 0, sizeof(Item *) * Z_RANGE);
	memset(z_layer_last, 0, sizeof(Item *) * Z_RANGE);

	for (int i = 0; i < p_count; i++) {
		_cull_item(p_items[i], p_transform, p_clip_rect, Color(1, 1, 1, 1), 0, nullptr, nullptr, false, p_canvas_cull_mask, Vector2(), 1, nullptr, 0);
	}

	Item *list = nullptr;
	Item *list_end = nullptr;
	for (int z = 0; z < Z_RANGE; z++) {
		if (z_layer_first[z] == nullptr) {
			continue;
		}
		if (list == nullptr) {
			list = z_layer_first[z];
		} else {
			list_end->next = z_layer_first[z];
		}
		list_end = z_layer_last[z];
	}

	ERR_FAIL_NULL_MSG(RendererCanvasRender::singleton, "No canvas renderer is installed.");
	bool sdf_flag = false;
	RendererCanvasRender::singleton->canvas_render_items(p_to_render_target, list, p_modulate, p_lights, p_directional_lights, p_transform, p_default_filter, p_default_repeat, p_snap_2d_vertices_to_pixel, sdf_flag, r_render_info);
	if (sdf_flag) {
		sdf_used = true;
	}
}

void RendererCanvasCull::_append_to_layer(Item *p_item, int p_z) {
	const int slot = p_z + Z_OFFSET;
	if (z_layer_last[slot] != nullptr) {
		z_layer_last[slot]->next = p_item;
	} else {
		z_layer_first[slot] = p_item;
	}
	z_layer_last[slot] = p_item;
	p_item->z_layer = p_z;
	p_item->next = nullptr;
}

int RendererCanvasCull::_count_y_sorted_descendants(Item *p_item, int p_depth) {
	ERR_FAIL_COND_V_MSG(p_depth > MAX_TREE_DEPTH, 0, "Canvas item tree too deep; the deeper items are not drawn.");
	int count = 0;
	for (int64_t child_i = 0; child_i < int64_t(p_item->children.size()); child_i++) {
		Item *child = p_item->children[child_i];
		if (!child->visible) {
			continue;
		}
		count++;
		if (child->sort_children_by_y) {
			if (child->y_sort_count == -1) {
				child->y_sort_count = _count_y_sorted_descendants(child, p_depth + 1);
			}
			count += child->y_sort_count;
		}
	}
	return count;
}

void RendererCanvasCull::_collect_y_sorted_descendants(Item *p_item, Item *p_material_owner, const Color &p_modulate, Item **r_items, int &r_index, int &r_count, int p_capacity, int p_z, uint32_t p_canvas_cull_mask, int p_depth) {
	ERR_FAIL_COND_MSG(p_depth > MAX_TREE_DEPTH, "Canvas item tree too deep; the deeper items are not drawn.");
	for (int64_t child_i = 0; child_i < int64_t(p_item->children.size()); child_i++) {
		Item *child = p_item->children[child_i];
		if (!child->visible) {
			continue;
		}
		if ((p_canvas_cull_mask & child->visibility_layer) == 0) {
			r_count--;
			if (child->sort_children_by_y) {
				r_count -= child->y_sort_count;
			}
			continue;
		}
		// The cached counts bound the array; never write past it.
		ERR_FAIL_COND_MSG(r_index >= p_capacity, "Y-sorted subtree larger than its count.");
		r_items[r_index] = child;
		child->y_sort_xform = p_item->y_sort_xform * _local_transform(child);
		child->material_owner = child->use_parent_material ? p_material_owner : nullptr;
		child->y_sort_modulate = p_modulate;
		child->y_sort_index = r_index;
		child->y_sort_parent_z = p_z;
		if (!child->repeat_source) {
			child->repeat_size = p_item->repeat_size;
			child->repeat_times = p_item->repeat_times;
			child->repeat_source_item = p_item->repeat_source_item;
		}
		const int abs_z = child->z_relative_to_parent ? clamp_z(p_z + child->z_index) : child->z_index;
		r_index++;
		if (child->sort_children_by_y) {
			_collect_y_sorted_descendants(child, child->use_parent_material ? p_material_owner : child, color_mul(child->modulate, p_modulate), r_items, r_index, r_count, p_capacity, abs_z, p_canvas_cull_mask, p_depth + 1);
		}
	}
}

void RendererCanvasCull::_cull_item(Item *p_item, const Transform2D &p_parent_xform, const Rect2 &p_clip_rect, const Color &p_modulate, int p_z, Item *p_canvas_clip, Item *p_material_owner, bool p_is_already_y_sorted, uint32_t p_canvas_cull_mask, const Vector2 &p_repeat_size, int p_repeat_times, Item *p_repeat_source_item, int p_depth) {
	Item *ci = p_item;
	if (!ci->visible || (p_canvas_cull_mask & ci->visibility_layer) == 0) {
		return;
	}
	ERR_FAIL_COND_MSG(p_depth > MAX_TREE_DEPTH, "Canvas item tree too deep; the deeper items are not drawn.");

	if (ci->child_order_dirty) {
		_sort_children(ci->children);
		ci->child_order_dirty = false;
	}

	Item *material_owner = p_material_owner;
	if (ci->use_parent_material && p_material_owner != nullptr) {
		ci->material_owner = p_material_owner;
	} else {
		ci->material_owner = nullptr;
		material_owner = ci;
	}

	const Color modulate = color_mul(p_modulate, ci->modulate);
	if (double(modulate.a) < 0.007) {
		return;
	}

	Rect2 rect = ci->get_rect();
	if (ci->visibility_notifier != nullptr && (ci->visibility_notifier->area.size.x != 0 || ci->visibility_notifier->area.size.y != 0)) {
		rect = rect.merge(ci->visibility_notifier->area);
	}

	Transform2D final_xform;
	if (p_is_already_y_sorted) {
		final_xform = p_parent_xform;
	} else {
		const Transform2D local = _local_transform(ci);
		Transform2D parent_xform = p_parent_xform;
		if (snap_2d_transforms) {
			parent_xform.columns[2] = (parent_xform.columns[2] + Vector2(0.5, 0.5)).floor();
		}
		final_xform = parent_xform * local;
	}

	Vector2 repeat_size = p_repeat_size;
	int repeat_times = p_repeat_times;
	Item *repeat_source_item = p_repeat_source_item; // Always a culling-server item.
	if (ci->repeat_source) {
		repeat_size = ci->repeat_size;
		repeat_times = ci->repeat_times;
		repeat_source_item = ci;
	} else {
		ci->repeat_size = repeat_size;
		ci->repeat_times = repeat_times;
		ci->repeat_source_item = repeat_source_item;
	}

	Rect2 global_rect = RendererCanvasRender::transform_rect(ci->use_identity_transform ? canvas_transform : final_xform, rect);
	if (repeat_source_item != nullptr && (repeat_size.x != 0 || repeat_size.y != 0)) {
		const int k = repeat_times / 2;
		const Transform2D &basis = repeat_source_item->final_transform;
		const real_t lo_x = -k * repeat_size.x, lo_y = -k * repeat_size.y;
		const real_t hi_x = (repeat_times - k) * repeat_size.x, hi_y = (repeat_times - k) * repeat_size.y;
		Rect2 grown = move_rect(global_rect, basis.basis_xform(Vector2(lo_x, lo_y)));
		grown = grown.merge(move_rect(global_rect, basis.basis_xform(Vector2(hi_x, lo_y))));
		grown = grown.merge(move_rect(global_rect, basis.basis_xform(Vector2(hi_x, hi_y))));
		grown = grown.merge(move_rect(global_rect, basis.basis_xform(Vector2(lo_x, hi_y))));
		global_rect = grown;
	}
	global_rect.position += p_clip_rect.position;

	Item *canvas_clip = p_canvas_clip;
	if (ci->clip) {
		const Rect2 bounds = p_canvas_clip != nullptr ? p_canvas_clip->final_clip_rect : p_clip_rect;
		if (!bounds.intersects(global_rect)) {
			ci->final_clip_rect = Rect2();
			return;
		}
		ci->final_clip_rect = bounds.intersection(global_rect);
		if (ci->final_clip_rect.size.x < 0.5 || ci->final_clip_rect.size.y < 0.5) {
			return;
		}
		ci->final_clip_rect.position = Vector2(std::round(ci->final_clip_rect.position.x), std::round(ci->final_clip_rect.position.y));
		ci->final_clip_rect.size = Vector2(std::round(ci->final_clip_rect.size.x), std::round(ci->final_clip_rect.size.y));
		canvas_clip = ci;
	}
	ci->final_clip_owner = canvas_clip;

	const int z = ci->z_relative_to_parent ? clamp_z(p_z + ci->z_index) : ci->z_index;

	if (ci->sort_children_by_y && !p_is_already_y_sorted) {
		if (ci->y_sort_count == -1) {
			ci->y_sort_count = _count_y_sorted_descendants(ci, p_depth);
		}
		const int capacity = ci->y_sort_count + 1;
		int count = capacity;
		Item **items = static_cast<Item **>(Memory::alloc_static(sizeof(Item *) * capacity));
		ci->y_sort_xform = Transform2D();
		ci->y_sort_modulate = Color(1 / ci->modulate.r, 1 / ci->modulate.g, 1 / ci->modulate.b, 1 / ci->modulate.a);
		ci->y_sort_index = 0;
		ci->y_sort_parent_z = p_z;
		items[0] = ci;
		int index = 1;
		_collect_y_sorted_descendants(ci, material_owner, Color(1, 1, 1, 1), items, index, count, capacity, z, p_canvas_cull_mask, p_depth + 1);
		// Only the entries actually written take part.
		count = MIN(count, index);
		SortArray<Item *, ItemYSort> sorter;
		sorter.sort(items, count);
		for (int i = 0; i < count; i++) {
			Item *entry = items[i];
			_cull_item(entry, final_xform * entry->y_sort_xform, p_clip_rect, color_mul(entry->y_sort_modulate, modulate), entry->y_sort_parent_z, canvas_clip, static_cast<Item *>(entry->material_owner), true, p_canvas_cull_mask, entry->repeat_size, entry->repeat_times, static_cast<Item *>(entry->repeat_source_item), p_depth + 1);
		}
		Memory::free_static(items);
		return;
	}

	const bool use_canvas_group = ci->canvas_group != nullptr && (ci->canvas_group->fit_empty || ci->first_command != nullptr);
	Item *group_start = use_canvas_group ? z_layer_last[z + Z_OFFSET] : nullptr;

	if (!p_is_already_y_sorted) {
		for (int64_t child_i = 0; child_i < int64_t(ci->children.size()); child_i++) {
			Item *child = ci->children[child_i];
			if (child->draw_behind_parent || use_canvas_group) {
				_cull_item(child, final_xform, p_clip_rect, modulate, z, canvas_clip, material_owner, false, p_canvas_cull_mask, repeat_size, repeat_times, repeat_source_item, p_depth + 1);
			}
		}
	}

	if (ci->backbuffer_copy != nullptr) {
		const Rect2 copy = RendererCanvasRender::transform_rect(final_xform, ci->backbuffer_copy->rect);
		ci->backbuffer_copy->screen_rect = copy.intersects(p_clip_rect) ? copy.intersection(p_clip_rect) : Rect2();
	}

	if (use_canvas_group) {
		RendererCanvasRender::Item *first_content = group_start != nullptr ? group_start->next : z_layer_first[z + Z_OFFSET];
		if (first_content != nullptr) {
			Rect2 contents = first_content->global_rect_cache;
			for (RendererCanvasRender::Item *content = first_content->next; content != nullptr; content = content->next) {
				contents = contents.merge(content->global_rect_cache);
			}
			const Item::Command *only = ci->first_command;
			const bool generated = only != nullptr && only->next == nullptr && only->type == Item::Command::COMMAND_RECT && (static_cast<const Item::CommandRect *>(only)->flags & Item::RECT_FLAG_CANVAS_GROUP_FIT);
			if (ci->canvas_group->fit_empty && (only == nullptr || generated)) {
				ci->clear();
				if (contents == Rect2()) {
					contents = Rect2(0, 0, 1, 1);
				}
				contents = contents.grow(ci->canvas_group->fit_margin);
				Item::CommandRect *fit = ci->allocate_command<Item::CommandRect>();
				fit->rect = RendererCanvasRender::transform_rect(final_xform.affine_inverse(), contents);
				fit->modulate = Color(1, 1, 1, 1);
				fit->flags = Item::RECT_FLAG_CANVAS_GROUP_FIT;
				global_rect = move_rect(contents.grow(ci->canvas_group->clear_margin), p_clip_rect.position);
			} else {
				global_rect = move_rect(move_rect(global_rect, -p_clip_rect.position).merge(contents).grow(ci->canvas_group->clear_margin), p_clip_rect.position);
			}
			first_content->canvas_group_owner = ci;
		}
	}

	const bool on_screen = (ci->first_command != nullptr || ci->visibility_notifier != nullptr) && p_clip_rect.intersects(global_rect, true);
	if (on_screen || ci->backbuffer_copy != nullptr) {
		if (ci->first_command != nullptr || ci->backbuffer_copy != nullptr) {
			ci->final_transform = ci->use_identity_transform ? canvas_transform : final_xform;
			ci->final_modulate = color_mul(modulate, ci->self_modulate);
			ci->global_rect_cache = move_rect(global_rect, -p_clip_rect.position);
			ci->light_masked = false;
			_append_to_layer(ci, z);
		}
		if (ci->visibility_notifier != nullptr) {
			Item::VisibilityNotifierData *notifier = ci->visibility_notifier;
			if (!notifier->visible_element.in_list()) {
				visible_notifier_list.add(&notifier->visible_element);
				notifier->just_visible = true;
			}
			notifier->visible_frame = RSG::rasterizer != nullptr ? RSG::rasterizer->get_frame_serial() : 0;
		}
	} else if (ci->repeat_source) {
		ci->final_transform = final_xform;
	}

	if (!p_is_already_y_sorted && !use_canvas_group) {
		for (int64_t child_i = 0; child_i < int64_t(ci->children.size()); child_i++) {
			Item *child = ci->children[child_i];
			if (!child->draw_behind_parent) {
				_cull_item(child, final_xform, p_clip_rect, modulate, z, canvas_clip, material_owner, false, p_canvas_cull_mask, repeat_size, repeat_times, repeat_source_item, p_depth + 1);
			}
		}
	}
}
