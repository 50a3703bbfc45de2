// Rendering-device textures: wrappers that present a texture made directly
// on the rendering device (a device RID) as an ordinary 2D, layered or 3D
// texture, through one server texture made from it. Wrapping runs on the
// render thread; a null device RID releases the server texture and forgets
// the device texture. The device texture itself is never freed here.
//
// No rendering device is part of the build yet, so every wrap is refused
// with the missing-device report; clearing and placeholders work.
#pragma once

#include "core/math/vector2i.h"
#include "core/math/vector3i.h"
#include "scene/resources/texture.h"

class Texture2DRD : public Texture2D {
	VXCLASS(Texture2DRD, Texture2D);

	mutable RID texture_rid;
	RID texture_rd_rid;
	Vector2i size;

	void _set_texture_rd_rid(RID p_texture_rd_rid);

protected:
	static void _bind_methods();

public:
	void set_texture_rd_rid(RID p_texture_rd_rid);
	RID get_texture_rd_rid() const { return texture_rd_rid; }
	int get_width() const override { return size.x; }
	int get_height() const override { return size.y; }
	bool has_alpha() const override { return false; }
	RID get_rid() const override;
	Ref<Image> get_image() const override;

	Texture2DRD() {}
	~Texture2DRD() override;
};

class TextureLayeredRD : public TextureLayered {
	VXCLASS(TextureLayeredRD, TextureLayered);

	LayeredType layer_type;
	mutable RID texture_rid;
	RID texture_rd_rid;
	Image::Format image_format = Image::FORMAT_MAX;
	Vector2i size;
	uint32_t layers = 0;
	uint32_t mipmaps = 0;

	void _set_texture_rd_rid(RID p_texture_rd_rid);

protected:
	static void _bind_methods();

public:
	void set_texture_rd_rid(RID p_texture_rd_rid);
	RID get_texture_rd_rid() const { return texture_rd_rid; }
	Image::Format get_format() const override { return image_format; }
	LayeredType get_layered_type() const override { return layer_type; }
	int get_width() const override { return size.x; }
	int get_height() const override { return size.y; }
	int get_layers() const override { return int(layers); }
	bool has_mipmaps() const override { return mipmaps > 1; }
	Ref<Image> get_layer_data(int p_layer) const override;
	RID get_rid() const override;

	explicit TextureLayeredRD(LayeredType p_layer_type = LAYERED_TYPE_2D_ARRAY) :
			layer_type(p_layer_type) {}
	~TextureLayeredRD() override;
};

class Texture2DArrayRD : public TextureLayeredRD {
	VXCLASS(Texture2DArrayRD, TextureLayeredRD);

public:
	Texture2DArrayRD() :
			TextureLayeredRD(LAYERED_TYPE_2D_ARRAY) {}
};

class TextureCubemapRD : public TextureLayeredRD {
	VXCLASS(TextureCubemapRD, TextureLayeredRD);

public:
	TextureCubemapRD() :
			TextureLayeredRD(LAYERED_TYPE_CUBEMAP) {}
};

class TextureCubemapArrayRD : public TextureLayeredRD {
	VXCLASS(TextureCubemapArrayRD, TextureLayeredRD);

public:
	TextureCubemapArrayRD() :
			TextureLayeredRD(LAYERED_TYPE_CUBEMAP_ARRAY) {}
};

class Texture3DRD : public Texture3D {
	VXCLASS(Texture3DRD, Texture3D);

	mutable RID texture_rid;
	RID texture_rd_rid;
	Image::Format image_format = Image::FORMAT_MAX;
	Vector3i size;
	uint32_t mipmaps = 0;

	void _set_texture_rd_rid(RID p_texture_rd_rid);

protected:
	static void _bind_methods();

public:
	void set_texture_rd_rid(RID p_texture_rd_rid);
	RID get_texture_rd_rid() const { return texture_rd_rid; }
	Image::Format get_format() const override { return image_format; }
	int get_width() const override { return size.x; }
	int get_height() const override { return size.y; }
	int get_depth() const override { return size.z; }
	bool has_mipmaps() const override { return mipmaps > 1; }
	RID get_rid() const override;

	Texture3DRD() {}
	~Texture3DRD() override;
};
