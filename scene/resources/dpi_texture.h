// DPITexture: a texture rasterised on demand from SVG text kept in the
// resource, once at its base size and once per oversampling level at which
// 2D content is drawn, every rasterisation presented at the same logical
// size. Viewports declare the levels in use in one process-wide registry
// (acquire_scale_level / release_scale_level); the last release of a level
// frees that level's rasterisation of every texture. The registry and each
// texture's level table are touched only under the registry mutex, and a
// texture leaves the registry before its textures are freed.
//
// Rasterising uses the SVG loader hook of Image; while no SVG rasteriser is
// part of the build the texture stays empty (no RID, size 0), and colour
// replacements are not applied.
#pragma once

#include "core/templates/hash_map.h"
#include "core/variant/dictionary.h"
#include "scene/resources/bit_map.h"
#include "scene/resources/texture.h"

class DPITexture : public Texture2D {
	VXCLASS(DPITexture, Texture2D);

	String source;
	float base_scale = 1.0f;
	float saturation = 1.0f;
	Dictionary color_map;
	Vector2 size_override;
	mutable RID texture;
	mutable HashMap<double, RID> scaled_textures;
	mutable Ref<BitMap> alpha_cache;
	// color_map as colours, in its order: (from, to) pairs.
	Vector<Color> color_replacements;
	mutable Vector2 base_size;
	mutable Vector2 size;

	RID _rasterize(double p_scale, bool p_set_size) const;
	RID _ensure_scale(double p_scale) const;
	void _drop_scale(double p_level);
	void _free_textures();

protected:
	static void _bind_methods();

public:
	String get_default_extension() const override { return "dpitex"; }

	static Ref<DPITexture> create_from_string(const String &p_source, float p_scale = 1.0f, float p_saturation = 1.0f, const Dictionary &p_color_map = Dictionary());
	void set_source(const String &p_source);
	String get_source() const { return source; }
	void set_base_scale(float p_scale);
	float get_base_scale() const { return base_scale; }
	void set_saturation(float p_saturation);
	float get_saturation() const { return saturation; }
	void set_color_map(const Dictionary &p_color_map);
	Dictionary get_color_map() const { return color_map; }
	void set_size_override(const Vector2i &p_size);

	// Oversampling levels in use: multiples of 1/64 from 0.09375 to 100;
	// the base level (1 up to 1 + 1/64) is never registered.
	static double quantize_scale(double p_scale);
	static void acquire_scale_level(double p_scale);
	static void release_scale_level(double p_scale);

	RID get_rid() const override { return _ensure_scale(1.0); }
	// The rasterisation for the oversampling of the drawing in progress.
	RID get_scaled_rid() const override;
	int get_width() const override;
	int get_height() const override;
	bool has_alpha() const override { return true; }
	bool is_pixel_opaque(int p_x, int p_y) const override;
	Ref<Image> get_image() const override;
	void draw(RID p_canvas_item, const Vector2 &p_pos, const Color &p_modulate = Color(1, 1, 1, 1), bool p_transpose = false) const override;
	void draw_rect(RID p_canvas_item, const Rect2 &p_rect, bool p_tile = false, const Color &p_modulate = Color(1, 1, 1, 1), bool p_transpose = false) const override;
	void draw_rect_region(RID p_canvas_item, const Rect2 &p_rect, const Rect2 &p_src_rect, const Color &p_modulate = Color(1, 1, 1, 1), bool p_transpose = false, bool p_clip_uv = true) const override;

	DPITexture() {}
	~DPITexture() override;
};
