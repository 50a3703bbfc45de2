// Run-time textures of several images: ImageTextureLayered (2D arrays,
// cubemaps, cubemap arrays: equally shaped layers in one server texture) and
// ImageTexture3D (base depth slices, then the slices of each smaller mipmap
// level). Both replace their content under one RID, so materials holding it
// see new images, and save their images through the internal "_images"
// property, read back from the server.
//
// A failed create leaves the previous texture and shape untouched. No locks
// of their own: every server call goes through the rendering server.
#pragma once

#include "scene/resources/texture.h"

class ImageTextureLayered : public TextureLayered {
	VXCLASS(ImageTextureLayered, TextureLayered);

	LayeredType layered_type = LAYERED_TYPE_2D_ARRAY;
	mutable RID texture;
	Image::Format format = Image::FORMAT_L8;
	int width = 0;
	int height = 0;
	int layers = 0;
	bool mipmaps = false;

	Error _create_from_images(const VXTypedArray<Image> &p_images);
	VXTypedArray<Image> _get_images() const;
	void _set_images(const VXTypedArray<Image> &p_images);

protected:
	static void _bind_methods();

public:
	// One image per layer, all of one format, size and mipmaps; cubemaps
	// take exactly 6, cubemap arrays a multiple of 6.
	Error create_from_images(const Vector<Ref<Image>> &p_images);
	void update_layer(const Ref<Image> &p_image, int p_layer);

	Image::Format get_format() const override { return format; }
	LayeredType get_layered_type() const override { return layered_type; }
	int get_width() const override { return width; }
	int get_height() const override { return height; }
	int get_layers() const override { return layers; }
	bool has_mipmaps() const override { return mipmaps; }
	Ref<Image> get_layer_data(int p_layer) const override;
	RID get_rid() const override;
	void set_path(const String &p_path, bool p_take_over = false) override;

	explicit ImageTextureLayered(LayeredType p_layered_type = LAYERED_TYPE_2D_ARRAY) :
			layered_type(p_layered_type) {}
	~ImageTextureLayered() override;
};

class Texture2DArray : public ImageTextureLayered {
	VXCLASS(Texture2DArray, ImageTextureLayered);

protected:
	static void _bind_methods();

public:
	virtual Ref<Resource> create_placeholder() const;
	Texture2DArray() :
			ImageTextureLayered(LAYERED_TYPE_2D_ARRAY) {}
};

class Cubemap : public ImageTextureLayered {
	VXCLASS(Cubemap, ImageTextureLayered);

protected:
	static void _bind_methods();

public:
	virtual Ref<Resource> create_placeholder() const;
	Cubemap() :
			ImageTextureLayered(LAYERED_TYPE_CUBEMAP) {}
};

class CubemapArray : public ImageTextureLayered {
	VXCLASS(CubemapArray, ImageTextureLayered);

protected:
	static void _bind_methods();

public:
	virtual Ref<Resource> create_placeholder() const;
	CubemapArray() :
			ImageTextureLayered(LAYERED_TYPE_CUBEMAP_ARRAY) {}
};

class ImageTexture3D : public Texture3D {
	VXCLASS(ImageTexture3D, Texture3D);

	mutable RID texture;
	Image::Format format = Image::FORMAT_L8;
	int width = 1;
	int height = 1;
	int depth = 1;
	bool mipmaps = false;
	bool images_stored = false;

	Error _create_bind(Image::Format p_format, int p_width, int p_height, int p_depth, bool p_mipmaps, const VXTypedArray<Image> &p_data);
	void _update_bind(const VXTypedArray<Image> &p_data);
	VXTypedArray<Image> _get_images() const;
	void _set_images(const VXTypedArray<Image> &p_images);

protected:
	static void _bind_methods();

public:
	// No checks of its own: the server validates the slices.
	Error create(Image::Format p_format, int p_width, int p_height, int p_depth, bool p_mipmaps, const Vector<Ref<Image>> &p_data);
	void update(const Vector<Ref<Image>> &p_data);

	Image::Format get_format() const override { return format; }
	int get_width() const override { return width; }
	int get_height() const override { return height; }
	int get_depth() const override { return depth; }
	bool has_mipmaps() const override { return mipmaps; }
	Vector<Ref<Image>> get_data() const override;
	RID get_rid() const override;
	void set_path(const String &p_path, bool p_take_over = false) override;

	ImageTexture3D() {}
	~ImageTexture3D() override;
};
