// Textured rectangles, nine patches, meshes, particles and the state commands
// (transform, clip ignore, animation slice) of canvas items.
#include "servers/rendering/renderer_canvas_cull.h"

namespace {

using CommandRect = RendererCanvasRender::Item::CommandRect;

// Mirrored destination or source sizes become positive sizes with flip flags;
// a mirror on both sides cancels out. Exactly 0 or NaN flips nothing.
void normalize_flips(CommandRect *p_rect, const Rect2 &p_dest, const Rect2 &p_source) {
	if (p_dest.size.x < 0) {
		p_rect->flags |= RendererCanvasRender::Item::RECT_FLAG_FLIP_H;
		p_rect->rect.size.x = -p_rect->rect.size.x;
	}
	if (p_source.size.x < 0) {
		p_rect->flags ^= RendererCanvasRender::Item::RECT_FLAG_FLIP_H;
		p_rect->source.size.x = -p_rect->source.size.x;
	}
	if (p_dest.size.y < 0) {
		p_rect->flags |= RendererCanvasRender::Item::RECT_FLAG_FLIP_V;
		p_rect->rect.size.y = -p_rect->rect.size.y;
	}
	if (p_source.size.y < 0) {
		p_rect->flags ^= RendererCanvasRender::Item::RECT_FLAG_FLIP_V;
		p_rect->source.size.y = -p_rect->source.size.y;
	}
}

void transpose(CommandRect *p_rect) {
	p_rect->flags |= RendererCanvasRender::Item::RECT_FLAG_TRANSPOSE;
	SWAP(p_rect->rect.size.x, p_rect->rect.size.y);
}

} // namespace

void RendererCanvasCull::canvas_item_add_texture_rect(RID p_item, const Rect2 &p_rect, RID p_texture, bool p_tile, const Color &p_modulate, bool p_transpose) {
	Item *canvas_item = canvas_item_owner.get_or_null(p_item);
	ERR_FAIL_NULL(canvas_item);
	CommandRect *rect = canvas_item->allocate_command<CommandRect>();
	rect->modulate = p_modulate;
	rect->rect = p_rect;
	rect->flags = 0;
	if (p_tile) {
		rect->flags = Item::RECT_FLAG_REGION | Item::RECT_FLAG_TILE;
		rect->source = Rect2(0, 0, std::fabs(p_rect.size.x), std::fabs(p_rect.size.y));
	}
	normalize_flips(rect, p_rect, Rect2());
	if (p_transpose) {
		transpose(rect);
	}
	rect->texture = p_texture;
}

RendererCanvasRender::Item::CommandRect *RendererCanvasCull::_add_rect_region(RID p_item, const Rect2 &p_rect, RID p_texture, const Rect2 &p_src_rect, const Color &p_modulate, uint16_t p_flags) {
	Item *canvas_item = canvas_item_owner.get_or_null(p_item);
	ERR_FAIL_NULL_V(canvas_item, nullptr);
	CommandRect *rect = canvas_item->allocate_command<CommandRect>();
	rect->modulate = p_modulate;
	rect->rect = p_rect;
	rect->texture = p_texture;
	rect->source = p_src_rect;
	rect->flags = p_flags;
	normalize_flips(rect, p_rect, p_src_rect);
	return rect;
}

void RendererCanvasCull::canvas_item_add_texture_rect_region(RID p_item, const Rect2 &p_rect, RID p_texture, const Rect2 &p_src_rect, const Color &p_modulate, bool p_transpose, bool p_clip_uv) {
	CommandRect *rect = _add_rect_region(p_item, p_rect, p_texture, p_src_rect, p_modulate, Item::RECT_FLAG_REGION);
	if (rect == nullptr) {
		return;
	}
	if (p_transpose) {
		transpose(rect);
	}
	if (p_clip_uv) {
		rect->flags |= Item::RECT_FLAG_CLIP_UV;
	}
}

void RendererCanvasCull::canvas_item_add_msdf_texture_rect_region(RID p_item, const Rect2 &p_rect, RID p_texture, const Rect2 &p_src_rect, const Color &p_modulate, int p_outline_size, float p_px_range, float p_scale) {
	CommandRect *rect = _add_rect_region(p_item, p_rect, p_texture, p_src_rect, p_modulate, Item::RECT_FLAG_REGION | Item::RECT_FLAG_MSDF);
	if (rect == nullptr) {
		return;
	}
	rect->outline = float(p_outline_size) / p_scale * 0.25f;
	rect->px_range = p_px_range;
}

void RendererCanvasCull::canvas_item_add_lcd_texture_rect_region(RID p_item, const Rect2 &p_rect, RID p_texture, const Rect2 &p_src_rect, const Color &p_modulate) {
	_add_rect_region(p_item, p_rect, p_texture, p_src_rect, p_modulate, Item::RECT_FLAG_REGION | Item::RECT_FLAG_LCD);
}

void RendererCanvasCull::canvas_item_add_nine_patch(RID p_item, const Rect2 &p_rect, const Rect2 &p_source, RID p_texture, const Vector2 &p_topleft, const Vector2 &p_bottomright, RenderingServer::NinePatchAxisMode p_x_axis_mode, RenderingServer::NinePatchAxisMode p_y_axis_mode, bool p_draw_center, const Color &p_modulate) {
	Item *canvas_item = canvas_item_owner.get_or_null(p_item);
	ERR_FAIL_NULL(canvas_item);
	Item::CommandNinePatch *style = canvas_item->allocate_command<Item::CommandNinePatch>();
	style->texture = p_texture;
	style->rect = p_rect;
	style->source = p_source;
	style->draw_center = p_draw_center;
	style->color = p_modulate;
	style->margin[0] = p_topleft.x;
	style->margin[1] = p_topleft.y;
	style->margin[2] = p_bottomright.x;
	style->margin[3] = p_bottomright.y;
	style->axis_x = p_x_axis_mode;
	style->axis_y = p_y_axis_mode;
}

void RendererCanvasCull::canvas_item_add_mesh(RID p_item, const RID &p_mesh, const Transform2D &p_transform, const Color &p_modulate, RID p_texture) {
	Item *canvas_item = canvas_item_owner.get_or_null(p_item);
	ERR_FAIL_NULL(canvas_item);
	ERR_FAIL_COND(!p_mesh.is_valid());
	Item::CommandMesh *mesh = canvas_item->allocate_command<Item::CommandMesh>();
	mesh->mesh = p_mesh;
	// Skinned mesh instances come from the mesh storage once it exists; until
	// then a skeleton leaves the command without an instance.
	mesh->texture = p_texture;
	mesh->transform = p_transform;
	mesh->modulate = p_modulate;
}

void RendererCanvasCull::canvas_item_add_multimesh(RID p_item, RID p_mesh, RID p_texture) {
	Item *canvas_item = canvas_item_owner.get_or_null(p_item);
	ERR_FAIL_NULL(canvas_item);
	Item::CommandMultiMesh *multimesh = canvas_item->allocate_command<Item::CommandMultiMesh>();
	multimesh->multimesh = p_mesh;
	multimesh->texture = p_texture;
}

void RendererCanvasCull::canvas_item_add_particles(RID p_item, RID p_particles, RID p_texture) {
	Item *canvas_item = canvas_item_owner.get_or_null(p_item);
	ERR_FAIL_NULL(canvas_item);
	Item::CommandParticles *particles = canvas_item->allocate_command<Item::CommandParticles>();
	particles->particles = p_particles;
	particles->texture = p_texture;
}

void RendererCanvasCull::canvas_item_add_set_transform(RID p_item, const Transform2D &p_transform) {
	Item *canvas_item = canvas_item_owner.get_or_null(p_item);
	ERR_FAIL_NULL(canvas_item);
	canvas_item->allocate_command<Item::CommandTransform>()->xform = p_transform;
}

void RendererCanvasCull::canvas_item_add_clip_ignore(RID p_item, bool p_ignore) {
	Item *canvas_item = canvas_item_owner.get_or_null(p_item);
	ERR_FAIL_NULL(canvas_item);
	canvas_item->allocate_command<Item::CommandClipIgnore>()->ignore = p_ignore;
}

void RendererCanvasCull::canvas_item_add_animation_slice(RID p_item, double p_animation_length, double p_slice_begin, double p_slice_end, double p_offset) {
	Item *canvas_item = canvas_item_owner.get_or_null(p_item);
	ERR_FAIL_NULL(canvas_item);
	Item::CommandAnimationSlice *slice = canvas_item->allocate_command<Item::CommandAnimationSlice>();
	slice->animation_length = p_animation_length;
	slice->slice_begin = p_slice_begin;
	slice->slice_end = p_slice_end;
	slice->offset = p_offset;
}
