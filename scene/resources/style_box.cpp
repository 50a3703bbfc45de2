#include "scene/resources/style_box.h"

#include "core/object/class_db.h"
#include "scene/main/canvas_item.h"

Vector2 StyleBox::get_minimum_size() const {
	const Vector2 margins(get_margin(SIDE_LEFT) + get_margin(SIDE_RIGHT), get_margin(SIDE_TOP) + get_margin(SIDE_BOTTOM));
	Vector2 custom;
	_vxvirtual__get_minimum_size_call(custom);
	return Vector2(MAX(custom.x, margins.x), MAX(custom.y, margins.y));
}

void StyleBox::draw(RID p_canvas_item, const Rect2 &p_rect) const {
	_vxvirtual__draw_call(p_canvas_item, p_rect);
}

Rect2 StyleBox::get_draw_rect(const Rect2 &p_rect) const {
	Rect2 rect;
	if (_vxvirtual__get_draw_rect_call(p_rect, rect)) {
		return rect;
	}
	return p_rect;
}

bool StyleBox::test_mask(const Vector2 &p_point, const Rect2 &p_rect) const {
	bool hit = true;
	if (_vxvirtual__test_mask_call(p_point, p_rect, hit)) {
		return hit;
	}
	return true;
}

void StyleBox::set_content_margin(Side p_side, float p_value) {
	ERR_FAIL_UNSIGNED_INDEX((unsigned)(int)p_side, 4u);
	content_margin[p_side] = p_value;
	emit_changed();
}

void StyleBox::set_content_margin_all(float p_value) {
	for (float &margin : content_margin) {
		margin = p_value;
	}
	emit_changed();
}

void StyleBox::set_content_margin_each(float p_left, float p_top, float p_right, float p_bottom) {
	content_margin[SIDE_LEFT] = p_left;
	content_margin[SIDE_TOP] = p_top;
	content_margin[SIDE_RIGHT] = p_right;
	content_margin[SIDE_BOTTOM] = p_bottom;
	emit_changed();
}

float StyleBox::get_content_margin(Side p_side) const {
	ERR_FAIL_UNSIGNED_INDEX_V((unsigned)(int)p_side, 4u, 0.0f);
	return content_margin[p_side];
}

float StyleBox::get_margin(Side p_side) const {
	ERR_FAIL_UNSIGNED_INDEX_V((unsigned)(int)p_side, 4u, 0.0f);
	return content_margin[p_side] < 0 ? get_style_margin(p_side) : content_margin[p_side];
}

Vector2 StyleBox::get_offset() const {
	return Vector2(get_margin(SIDE_LEFT), get_margin(SIDE_TOP));
}

CanvasItem *StyleBox::get_current_item_drawn() const {
	return CanvasItem::get_current_item_drawn();
}

void StyleBox::_bind_methods() {
	const StringName cls = get_class_static();
	ClassDB::bind_method(D_METHOD("get_minimum_size"), &StyleBox::get_minimum_size);
	ClassDB::bind_method(D_METHOD("set_content_margin", "margin", "offset"), &StyleBox::set_content_margin);
	ClassDB::bind_method(D_METHOD("set_content_margin_all", "offset"), &StyleBox::set_content_margin_all);
	ClassDB::bind_method(D_METHOD("get_content_margin", "margin"), &StyleBox::get_content_margin);
	ClassDB::bind_method(D_METHOD("get_margin", "margin"), &StyleBox::get_margin);
	ClassDB::bind_method(D_METHOD("get_offset"), &StyleBox::get_offset);
	ClassDB::bind_method(D_METHOD("draw", "canvas_item", "rect"), &StyleBox::draw);
	ClassDB::bind_method(D_METHOD("get_current_item_drawn"), &StyleBox::get_current_item_drawn);
	ClassDB::bind_method(D_METHOD("test_mask", "point", "rect"), &StyleBox::test_mask);

	VXVIRTUAL_BIND(_draw, "to_canvas_item", "rect");
	VXVIRTUAL_BIND(_get_draw_rect, "rect");
	VXVIRTUAL_BIND(_get_minimum_size);
	VXVIRTUAL_BIND(_test_mask, "point", "rect");

	static const char *const sides[] = { "content_margin_left", "content_margin_top", "content_margin_right", "content_margin_bottom" };
	for (int i = 0; i < 4; i++) {
		ClassDB::add_property(cls, PropertyInfo(Variant::FLOAT, sides[i], PROPERTY_HINT_RANGE, "-1,2048,1,suffix:px"), "set_content_margin", "get_content_margin", i);
	}
}
