// StyleBox: the abstract drawable panel of the GUI. It tells a control how
// much room its frame takes on each side (content margins, falling back to
// the kind's own style margin where unset), how small it may get, how to
// draw itself into a canvas item and how far that drawing reaches. The
// drawing and the custom size, rectangle and hit test come from subclasses
// or script overrides. StyleBoxEmpty takes room only through its margins.
#pragma once

#include "core/io/resource.h"
#include "core/math/rect2.h"
#include "core/object/vx_virtual_method.h"

class CanvasItem;

class StyleBox : public Resource {
	VXCLASS(StyleBox, Resource);

	// Negative: not set, the kind's style margin applies.
	float content_margin[4] = { -1.0f, -1.0f, -1.0f, -1.0f };

protected:
	static void _bind_methods();
	virtual float get_style_margin(Side p_side) const { return 0; }

	VXVIRTUAL_REQUIRED_CONST(void, _draw, RID, Rect2)
	VXVIRTUAL_CONST(Rect2, _get_draw_rect, Rect2)
	VXVIRTUAL_CONST(Vector2, _get_minimum_size)
	VXVIRTUAL_CONST(bool, _test_mask, Vector2, Rect2)

public:
	String get_default_extension() const override { return "stylebox"; }
	virtual Vector2 get_minimum_size() const;
	virtual void draw(RID p_canvas_item, const Rect2 &p_rect) const;
	virtual Rect2 get_draw_rect(const Rect2 &p_rect) const;
	virtual bool test_mask(const Vector2 &p_point, const Rect2 &p_rect) const;

	void set_content_margin(Side p_side, float p_value);
	void set_content_margin_all(float p_value);
	void set_content_margin_each(float p_left, float p_top, float p_right, float p_bottom);
	float get_content_margin(Side p_side) const;
	float get_margin(Side p_side) const;
	Vector2 get_offset() const;
	CanvasItem *get_current_item_drawn() const;
};

class StyleBoxEmpty : public StyleBox {
	VXCLASS(StyleBoxEmpty, StyleBox);

public:
	void draw(RID p_canvas_item, const Rect2 &p_rect) const override {}
};
