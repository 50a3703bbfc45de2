// ImageTexture: a 2D texture made at run time from an Image. It owns one
// rendering-server texture and keeps the last image's shape (format, size,
// mipmaps) so that size, alpha and drawing never read pixels back. New
// pixels go into the same RID (set_image through texture_replace, update in
// place), so whoever holds the RID sees them. Per-pixel opacity comes from a
// one-bit cache built from the alpha on first use and dropped on new pixels.
//
// No locks: every server call goes through the rendering server's own
// queueing; the opacity cache is built on the calling thread.
#pragma once

#include "core/math/vector2i.h"
#include "scene/resources/bit_map.h"
#include "scene/resources/texture.h"

class ImageTexture : public Texture2D {
	VXCLASS(ImageTexture, Texture2D);

	mutable RID texture;
	Image::Format format = Image::FORMAT_L8;
	bool mipmaps = false;
	int w = 0;
	int h = 0;
	mutable Ref<BitMap> alpha_cache;
	bool image_stored = false;

protected:
	static void _bind_methods();

public:
	// Reloads the pixels from the resource's file, else the resource itself.
	void reload_from_path() override;
	String get_default_extension() const override { return "tex"; }

	static Ref<ImageTexture> create_from_image(const Ref<Image> &p_image);
	// Takes the image's shape and pixels; a null or empty image changes
	// nothing (and is reported once an image is stored).
	void set_image(const Ref<Image> &p_image);
	// New pixels of exactly the stored size, format and mipmaps.
	void update(const Ref<Image> &p_image);
	// Non-zero components replace the width and height.
	void set_size_override(const Vector2i &p_size);

	Image::Format get_format() const { return format; }
	int get_width() const override { return w; }
	int get_height() const override { return h; }
	bool has_alpha() const override { return format == Image::FORMAT_LA8 || format == Image::FORMAT_RGBA8; }
	bool is_pixel_opaque(int p_x, int p_y) const override;
	// The server's current pixels, once an image was stored; else null.
	Ref<Image> get_image() const override;
	// Creates a placeholder server texture when none exists yet.
	RID get_rid() const override;
	void set_path(const String &p_path, bool p_take_over = false) override;

	void draw(RID p_canvas_item, const Vector2 &p_pos, const Color &p_modulate = Color(1, 1, 1, 1), bool p_transpose = false) const override;
	void draw_rect(RID p_canvas_item, const Rect2 &p_rect, bool p_tile = false, const Color &p_modulate = Color(1, 1, 1, 1), bool p_transpose = false) const override;
	void draw_rect_region(RID p_canvas_item, const Rect2 &p_rect, const Rect2 &p_src_rect, const Color &p_modulate = Color(1, 1, 1, 1), bool p_transpose = false, bool p_clip_uv = true) const override;

	ImageTexture() {}
	~ImageTexture() override;
};

namespace texture_opacity {
// The opacity answer shared by image-backed textures: when p_cache is empty
// builds it from p_texture's get_image alpha (threshold 0.1, block-compressed
// images decompressed on a copy), then reads the cell for (p_x, p_y) of a
// texture p_width by p_height, scaled in 64 bits and clamped to the cache.
// True without image, cells or size.
bool is_pixel_opaque(Ref<BitMap> &p_cache, const Texture2D *p_texture, int p_x, int p_y, int p_width, int p_height);
} // namespace texture_opacity
