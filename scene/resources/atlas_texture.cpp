#include "scene/resources/atlas_texture.h"

#include "core/object/callable_method_pointer.h"
#include "core/object/class_db.h"
#include "scene/resources/animated_texture.h"

Rect2 AtlasTexture::_get_region_rect() const {
	Rect2 r = rc;
	if (atlas.is_valid()) {
		if (r.size.x == 0) {
			r.size.x = real_t(atlas->get_width());
		}
		if (r.size.y == 0) {
			r.size.y = real_t(atlas->get_height());
		}
	}
	return r;
}

void AtlasTexture::set_atlas(const Ref<Texture2D> &p_atlas) {
	ERR_FAIL_COND(p_atlas == this);
	if (atlas == p_atlas) {
		return;
	}
	ERR_FAIL_COND_MSG(texture_chain::shows(p_atlas.ptr(), this), "An atlas texture can't show an atlas that shows it.");
	if (atlas.is_valid()) {
		atlas->disconnect_changed(callable_mp((Resource *)this, &Resource::emit_changed));
	}
	atlas = p_atlas;
	if (atlas.is_valid()) {
		atlas->connect_changed(callable_mp((Resource *)this, &Resource::emit_changed));
	}
	emit_changed();
}

void AtlasTexture::set_region(const Rect2 &p_region) {
	if (region == p_region) {
		return;
	}
	region = p_region;
	rc = Rect2(p_region.position, p_region.size.floor());
	emit_changed();
}

void AtlasTexture::set_margin(const Rect2 &p_margin) {
	if (margin == p_margin) {
		return;
	}
	margin = p_margin;
	emit_changed();
}

void AtlasTexture::set_filter_clip(bool p_enable) {
	filter_clip = p_enable;
	emit_changed();
}

int AtlasTexture::get_width() const {
	if (rc.size.x == 0) {
		return atlas.is_valid() ? atlas->get_width() : 1;
	}
	return int(rc.size.x + margin.size.x);
}

int AtlasTexture::get_height() const {
	if (rc.size.y == 0) {
		return atlas.is_valid() ? atlas->get_height() : 1;
	}
	return int(rc.size.y + margin.size.y);
}

bool AtlasTexture::has_alpha() const {
	return atlas.is_valid() && atlas->has_alpha();
}

RID AtlasTexture::get_rid() const {
	return atlas.is_valid() ? atlas->get_rid() : RID();
}

bool AtlasTexture::is_pixel_opaque(int p_x, int p_y) const {
	if (atlas.is_null()) {
		return true;
	}
	const int x = int(real_t(p_x) + region.position.x - margin.position.x);
	const int y = int(real_t(p_y) + region.position.y - margin.position.y);
	if (x < 0 || y < 0 || x >= atlas->get_width() || y >= atlas->get_height()) {
		return false;
	}
	return atlas->is_pixel_opaque(x, y);
}

bool AtlasTexture::get_draw_rects(const Rect2 &p_rect, const Rect2 &p_src_rect, Rect2 &r_rect, Rect2 &r_src_rect) const {
	if (atlas.is_null()) {
		return false;
	}
	Rect2 src = p_src_rect;
	if (src.size == Vector2()) {
		src.size = rc.size;
		if (src.size == Vector2()) {
			src.size = atlas->get_size();
		}
	}
	const Vector2 scale = p_rect.size / src.size;
	src.position += rc.position - margin.position;
	const Rect2 src_c = _get_region_rect();
	if (!src.intersects(src_c)) {
		return false;
	}
	const Rect2 clipped = src.intersection(src_c);
	if (clipped.size == Vector2()) {
		return false;
	}
	Vector2 ofs = clipped.position - src.position;
	if (scale.x < 0) {
		ofs.x += clipped.size.x - src.size.x;
	}
	if (scale.y < 0) {
		ofs.y += clipped.size.y - src.size.y;
	}
	r_rect = Rect2(p_rect.position + ofs * scale, clipped.size * scale);
	r_src_rect = clipped;
	return true;
}

void AtlasTexture::draw(RID p_canvas_item, const Vector2 &p_pos, const Color &p_modulate, bool p_transpose) const {
	if (atlas.is_null()) {
		return;
	}
	const Rect2 r = _get_region_rect();
	atlas->draw_rect_region(p_canvas_item, Rect2(p_pos + margin.position, r.size), r, p_modulate, p_transpose, filter_clip);
}

void AtlasTexture::draw_rect(RID p_canvas_item, const Rect2 &p_rect, bool p_tile, const Color &p_modulate, bool p_transpose) const {
	(void)p_tile;
	if (atlas.is_null()) {
		return;
	}
	Rect2 rect;
	Rect2 src;
	if (get_draw_rects(p_rect, Rect2(0, 0, real_t(get_width()), real_t(get_height())), rect, src)) {
		atlas->draw_rect_region(p_canvas_item, rect, src, p_modulate, p_transpose, filter_clip);
	}
}

void AtlasTexture::draw_rect_region(RID p_canvas_item, const Rect2 &p_rect, const Rect2 &p_src_rect, const Color &p_modulate, bool p_transpose, bool p_clip_uv) const {
	(void)p_clip_uv;
	if (atlas.is_null()) {
		return;
	}
	Rect2 rect;
	Rect2 src;
	if (get_draw_rects(p_rect, p_src_rect, rect, src)) {
		atlas->draw_rect_region(p_canvas_item, rect, src, p_modulate, p_transpose, filter_clip);
	}
}

Ref<Image> AtlasTexture::get_image() const {
	if (atlas.is_null()) {
		return Ref<Image>();
	}
	const Ref<Image> atlas_image = atlas->get_image();
	if (atlas_image.is_null()) {
		return Ref<Image>();
	}
	return atlas_image->get_region(Rect2i(_get_region_rect()));
}

void AtlasTexture::_bind_methods() {
	const StringName cls = get_class_static();
	ClassDB::bind_method(D_METHOD("set_atlas", "atlas"), &AtlasTexture::set_atlas);
	ClassDB::bind_method(D_METHOD("get_atlas"), &AtlasTexture::get_atlas);
	ClassDB::bind_method(D_METHOD("set_region", "region"), &AtlasTexture::set_region);
	ClassDB::bind_method(D_METHOD("get_region"), &AtlasTexture::get_region);
	ClassDB::bind_method(D_METHOD("set_margin", "margin"), &AtlasTexture::set_margin);
	ClassDB::bind_method(D_METHOD("get_margin"), &AtlasTexture::get_margin);
	ClassDB::bind_method(D_METHOD("set_filter_clip", "enable"), &AtlasTexture::set_filter_clip);
	ClassDB::bind_method(D_METHOD("has_filter_clip"), &AtlasTexture::has_filter_clip);
	ClassDB::add_property(cls, PropertyInfo(Variant::OBJECT, "atlas", PROPERTY_HINT_RESOURCE_TYPE, "Texture2D"), "set_atlas", "get_atlas");
	ClassDB::add_property(cls, PropertyInfo(Variant::RECT2, "region", PROPERTY_HINT_NONE, "suffix:px"), "set_region", "get_region");
	ClassDB::add_property(cls, PropertyInfo(Variant::RECT2, "margin", PROPERTY_HINT_NONE, "suffix:px"), "set_margin", "get_margin");
	ClassDB::add_property(cls, PropertyInfo(Variant::BOOL, "filter_clip"), "set_filter_clip", "has_filter_clip");
}
