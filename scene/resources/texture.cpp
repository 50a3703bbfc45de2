#include "scene/resources/texture.h"

#include "core/object/class_db.h"
#include "servers/rendering/rendering_server.h"

int Texture2D::get_width() const {
	int ret = 0;
	_vxvirtual__get_width_call(ret);
	return ret;
}

int Texture2D::get_height() const {
	int ret = 0;
	_vxvirtual__get_height_call(ret);
	return ret;
}

Vector2 Texture2D::get_size() const {
	const int height = get_height();
	return Vector2(real_t(get_width()), real_t(height));
}

bool Texture2D::is_pixel_opaque(int p_x, int p_y) const {
	bool ret = true;
	_vxvirtual__is_pixel_opaque_call(p_x, p_y, ret);
	return ret;
}

bool Texture2D::has_alpha() const {
	bool ret = true;
	_vxvirtual__has_alpha_call(ret);
	return ret;
}

void Texture2D::draw(RID p_canvas_item, const Vector2 &p_pos, const Color &p_modulate, bool p_transpose) const {
	if (_vxvirtual__draw_call(p_canvas_item, p_pos, p_modulate, p_transpose)) {
		return;
	}
	RenderingServer::get_singleton()->canvas_item_add_texture_rect(p_canvas_item, Rect2(p_pos, get_size()), get_rid(), false, p_modulate, p_transpose);
}

void Texture2D::draw_rect(RID p_canvas_item, const Rect2 &p_rect, bool p_tile, const Color &p_modulate, bool p_transpose) const {
	if (_vxvirtual__draw_rect_call(p_canvas_item, p_rect, p_tile, p_modulate, p_transpose)) {
		return;
	}
	RenderingServer::get_singleton()->canvas_item_add_texture_rect(p_canvas_item, p_rect, get_rid(), p_tile, p_modulate, p_transpose);
}

void Texture2D::draw_rect_region(RID p_canvas_item, const Rect2 &p_rect, const Rect2 &p_src_rect, const Color &p_modulate, bool p_transpose, bool p_clip_uv) const {
	if (_vxvirtual__draw_rect_region_call(p_canvas_item, p_rect, p_src_rect, p_modulate, p_transpose, p_clip_uv)) {
		return;
	}
	RenderingServer::get_singleton()->canvas_item_add_texture_rect_region(p_canvas_item, p_rect, get_rid(), p_src_rect, p_modulate, p_transpose, p_clip_uv);
}

bool Texture2D::get_draw_rects(const Rect2 &p_rect, const Rect2 &p_src_rect, Rect2 &r_rect, Rect2 &r_src_rect) const {
	r_rect = p_rect;
	r_src_rect = p_src_rect;
	return true;
}

Ref<Resource> Texture2D::create_placeholder() const {
	return Ref<Resource>();
}

void Texture2D::_bind_methods() {
	const StringName cls = get_class_static();
	ClassDB::bind_method(D_METHOD("get_width"), &Texture2D::get_width);
	ClassDB::bind_method(D_METHOD("get_height"), &Texture2D::get_height);
	ClassDB::bind_method(D_METHOD("get_size"), &Texture2D::get_size);
	ClassDB::bind_method(D_METHOD("has_alpha"), &Texture2D::has_alpha);
	ClassDB::bind_method(D_METHOD("draw", "canvas_item", "position", "modulate", "transpose"), &Texture2D::draw, Color(1, 1, 1, 1), false);
	ClassDB::bind_method(D_METHOD("draw_rect", "canvas_item", "rect", "tile", "modulate", "transpose"), &Texture2D::draw_rect, Color(1, 1, 1, 1), false);
	ClassDB::bind_method(D_METHOD("draw_rect_region", "canvas_item", "rect", "src_rect", "modulate", "transpose", "clip_uv"), &Texture2D::draw_rect_region, Color(1, 1, 1, 1), false, true);
	ClassDB::bind_method(D_METHOD("get_image"), &Texture2D::get_image);
	ClassDB::bind_method(D_METHOD("create_placeholder"), &Texture2D::create_placeholder);

	ClassDB::add_property_group(cls, "", "");

	VXVIRTUAL_BIND(_get_width);
	VXVIRTUAL_BIND(_get_height);
	VXVIRTUAL_BIND(_is_pixel_opaque, "x", "y");
	VXVIRTUAL_BIND(_has_alpha);
	VXVIRTUAL_BIND(_draw, "to_canvas_item", "pos", "modulate", "transpose");
	VXVIRTUAL_BIND(_draw_rect, "to_canvas_item", "rect", "tile", "modulate", "transpose");
	VXVIRTUAL_BIND(_draw_rect_region, "to_canvas_item", "rect", "src_rect", "modulate", "transpose", "clip_uv");
}
