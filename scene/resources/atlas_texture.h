// AtlasTexture: a rectangular region of another 2D texture (the atlas),
// optionally inside a transparent margin, presented as a texture of its own.
// It owns no server texture: sizes, pixels and drawing are mapped into the
// atlas's coordinates and answered by the atlas. Changes of the atlas are
// re-emitted as changes of the atlas texture.
//
// An atlas that leads back to this texture (through atlases or animated
// frames) is refused, so queries that walk the chain always end.
#pragma once

#include "scene/resources/texture.h"

class AtlasTexture : public Texture2D {
	VXCLASS(AtlasTexture, Texture2D);

	Ref<Texture2D> atlas;
	Rect2 region;
	Rect2 rc; // region with its size floored
	Rect2 margin;
	bool filter_clip = false;

	// The floored region, a zero side standing for the atlas's whole side.
	Rect2 _get_region_rect() const;

protected:
	static void _bind_methods();

public:
	String get_default_extension() const override { return "atlastex"; }

	void set_atlas(const Ref<Texture2D> &p_atlas);
	Ref<Texture2D> get_atlas() const { return atlas; }
	void set_region(const Rect2 &p_region);
	Rect2 get_region() const { return region; }
	void set_margin(const Rect2 &p_margin);
	Rect2 get_margin() const { return margin; }
	void set_filter_clip(bool p_enable);
	bool has_filter_clip() const { return filter_clip; }

	int get_width() const override;
	int get_height() const override;
	bool has_alpha() const override;
	RID get_rid() const override;
	bool is_pixel_opaque(int p_x, int p_y) const override;
	bool get_draw_rects(const Rect2 &p_rect, const Rect2 &p_src_rect, Rect2 &r_rect, Rect2 &r_src_rect) const override;
	void draw(RID p_canvas_item, const Vector2 &p_pos, const Color &p_modulate = Color(1, 1, 1, 1), bool p_transpose = false) const override;
	void draw_rect(RID p_canvas_item, const Rect2 &p_rect, bool p_tile = false, const Color &p_modulate = Color(1, 1, 1, 1), bool p_transpose = false) const override;
	void draw_rect_region(RID p_canvas_item, const Rect2 &p_rect, const Rect2 &p_src_rect, const Color &p_modulate = Color(1, 1, 1, 1), bool p_transpose = false, bool p_clip_uv = true) const override;
	// The region cut out of the atlas's image, without the margin.
	Ref<Image> get_image() const override;

	AtlasTexture() {}
};
