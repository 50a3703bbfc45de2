// Texture: the common root of every texture resource, so that properties and
// arguments can take any texture as one type.
//
// Texture2D: what every 2D texture answers (size, alpha, per-pixel opacity),
// how it draws itself into a canvas item, how a drawn region maps onto the
// texture it shows, and its pixels as an image. Each operation is virtual:
// native textures override it; otherwise the script's or extension's hook of
// the same name with a leading underscore runs; otherwise the default below
// holds. "_get_width" and "_get_height" are required hooks: a texture that
// answers neither natively nor by hook reports it once and measures 0.
//
// TextureLayered: several 2D layers of one size and format (2D arrays,
// cubemaps, cubemap arrays); Texture3D: volumes. Every hook of these two is
// required: without override or hook each operation reports it once and
// answers FORMAT_MAX, 0, false, a null image or an empty list.
#pragma once

#include "core/io/image.h"
#include "core/io/resource.h"
#include "core/math/color.h"
#include "core/math/rect2.h"
#include "core/object/vx_virtual_method.h"

VX_ENUM_TYPE_NAME(Image::Format)

class Texture : public Resource {
	VXCLASS(Texture, Resource);

public:
	Texture() {}
};

class Texture2D : public Texture {
	VXCLASS(Texture2D, Texture);

protected:
	static void _bind_methods();

	VXVIRTUAL_REQUIRED_CONST(int, _get_width)
	VXVIRTUAL_REQUIRED_CONST(int, _get_height)
	VXVIRTUAL_CONST(bool, _is_pixel_opaque, int, int)
	VXVIRTUAL_CONST(bool, _has_alpha)
	VXVIRTUAL_CONST(void, _draw, RID, Vector2, Color, bool)
	VXVIRTUAL_CONST(void, _draw_rect, RID, Rect2, bool, Color, bool)
	VXVIRTUAL_CONST(void, _draw_rect_region, RID, Rect2, Rect2, Color, bool, bool)

public:
	virtual int get_width() const;
	virtual int get_height() const;
	virtual Vector2 get_size() const;
	virtual bool is_pixel_opaque(int p_x, int p_y) const;
	virtual bool has_alpha() const;
	// The RID that style boxes draw with.
	virtual RID get_scaled_rid() const { return get_rid(); }
	// Without override or hook each draw records one textured rectangle on
	// the canvas item, with the texture's own RID.
	virtual void draw(RID p_canvas_item, const Vector2 &p_pos, const Color &p_modulate = Color(1, 1, 1, 1), bool p_transpose = false) const;
	virtual void draw_rect(RID p_canvas_item, const Rect2 &p_rect, bool p_tile = false, const Color &p_modulate = Color(1, 1, 1, 1), bool p_transpose = false) const;
	virtual void draw_rect_region(RID p_canvas_item, const Rect2 &p_rect, const Rect2 &p_src_rect, const Color &p_modulate = Color(1, 1, 1, 1), bool p_transpose = false, bool p_clip_uv = true) const;
	// Maps a destination rectangle and a source region in this texture's
	// coordinates to what must really be drawn; false when nothing remains.
	virtual bool get_draw_rects(const Rect2 &p_rect, const Rect2 &p_src_rect, Rect2 &r_rect, Rect2 &r_src_rect) const;
	virtual Ref<Image> get_image() const { return Ref<Image>(); }
	// A PlaceholderTexture2D of the same size.
	virtual Ref<Resource> create_placeholder() const;
	// Resources referring to any 2D texture record it under this type.
	String get_save_class() const override { return "Texture2D"; }

	Texture2D() {}
};

class TextureLayered : public Texture {
	VXCLASS(TextureLayered, Texture);

public:
	// The rendering server's layered texture types, value for value.
	enum LayeredType {
		LAYERED_TYPE_2D_ARRAY,
		LAYERED_TYPE_CUBEMAP,
		LAYERED_TYPE_CUBEMAP_ARRAY,
	};

protected:
	static void _bind_methods();

	VXVIRTUAL_REQUIRED_CONST(Image::Format, _get_format)
	VXVIRTUAL_REQUIRED_CONST(LayeredType, _get_layered_type)
	VXVIRTUAL_REQUIRED_CONST(int, _get_width)
	VXVIRTUAL_REQUIRED_CONST(int, _get_height)
	VXVIRTUAL_REQUIRED_CONST(int, _get_layers)
	VXVIRTUAL_REQUIRED_CONST(bool, _has_mipmaps)
	VXVIRTUAL_REQUIRED_CONST(Ref<Image>, _get_layer_data, int)

public:
	virtual Image::Format get_format() const;
	virtual LayeredType get_layered_type() const;
	virtual int get_width() const;
	virtual int get_height() const;
	virtual int get_layers() const;
	virtual bool has_mipmaps() const;
	virtual Ref<Image> get_layer_data(int p_layer) const;

	TextureLayered() {}
};

VARIANT_ENUM_CAST(TextureLayered::LayeredType);
VX_ENUM_TYPE_NAME(TextureLayered::LayeredType)

class Texture3D : public Texture {
	VXCLASS(Texture3D, Texture);

protected:
	static void _bind_methods();

	VXVIRTUAL_REQUIRED_CONST(Image::Format, _get_format)
	VXVIRTUAL_REQUIRED_CONST(int, _get_width)
	VXVIRTUAL_REQUIRED_CONST(int, _get_height)
	VXVIRTUAL_REQUIRED_CONST(int, _get_depth)
	VXVIRTUAL_REQUIRED_CONST(bool, _has_mipmaps)
	VXVIRTUAL_REQUIRED_CONST(VXTypedArray<Image>, _get_data)

	VXTypedArray<Image> _get_data_bind() const;

public:
	virtual Image::Format get_format() const;
	virtual int get_width() const;
	virtual int get_height() const;
	virtual int get_depth() const;
	virtual bool has_mipmaps() const;
	// One image per depth slice; null entries stay null.
	virtual Vector<Ref<Image>> get_data() const;
	// A PlaceholderTexture3D of the same size.
	virtual Ref<Resource> create_placeholder() const;

	Texture3D() {}
};

// What every server-backed texture does with its one RID.
namespace texture_rid {
// Names the server texture after p_path, when there is one.
void set_path(RID p_texture, const String &p_path);
// Frees the server texture, if any; reports a rendering server already gone.
void free(RID p_texture);
// New content for r_texture: p_new is moved into the existing RID (which
// whoever holds it keeps), or becomes r_texture when there is none yet.
void take(RID &r_texture, RID p_new);
// r_texture, made a 2D placeholder of the server first when there is none.
RID placeholder_2d(RID &r_texture);
} // namespace texture_rid

// The drawing of textures that draw their own server texture at their own
// size; nothing is drawn while p_empty holds.
namespace texture_draw {
void draw(RID p_texture, bool p_empty, const Vector2 &p_size, RID p_canvas_item, const Vector2 &p_pos, const Color &p_modulate, bool p_transpose);
void draw_rect(RID p_texture, bool p_empty, RID p_canvas_item, const Rect2 &p_rect, bool p_tile, const Color &p_modulate, bool p_transpose);
void draw_rect_region(RID p_texture, bool p_empty, RID p_canvas_item, const Rect2 &p_rect, const Rect2 &p_src_rect, const Color &p_modulate, bool p_transpose, bool p_clip_uv);
} // namespace texture_draw
