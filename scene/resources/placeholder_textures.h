// Placeholder textures: stand-ins that keep only the dimensions they report
// (and, layered, a layer count and type), answer every query with those and
// with empty data, and own at most one placeholder texture of the rendering
// server, made on the first get_rid and freed by the destructor. Nothing is
// validated: zero and negative sizes are stored as given. set_size emits
// "changed" but never touches the server texture.
#pragma once

#include "core/math/vector2i.h"
#include "core/math/vector3i.h"
#include "scene/resources/texture.h"

class PlaceholderTexture2D : public Texture2D {
	VXCLASS(PlaceholderTexture2D, Texture2D);

	mutable RID rid;
	Vector2 size = Vector2(1, 1);

protected:
	static void _bind_methods();

public:
	void set_size(const Vector2 &p_size);
	int get_width() const override { return int(size.x); }
	int get_height() const override { return int(size.y); }
	bool has_alpha() const override { return false; }
	RID get_rid() const override;
	Ref<Image> get_image() const override { return Ref<Image>(); }

	PlaceholderTexture2D() {}
	~PlaceholderTexture2D() override;
};

class PlaceholderTexture3D : public Texture3D {
	VXCLASS(PlaceholderTexture3D, Texture3D);

	mutable RID rid;
	Vector3i size = Vector3i(1, 1, 1);

protected:
	static void _bind_methods();

public:
	void set_size(const Vector3i &p_size);
	Vector3i get_size() const { return size; }
	Image::Format get_format() const override { return Image::FORMAT_RGB8; }
	int get_width() const override { return size.x; }
	int get_height() const override { return size.y; }
	int get_depth() const override { return size.z; }
	bool has_mipmaps() const override { return false; }
	Vector<Ref<Image>> get_data() const override { return Vector<Ref<Image>>(); }
	RID get_rid() const override;

	PlaceholderTexture3D() {}
	~PlaceholderTexture3D() override;
};

class PlaceholderTextureLayered : public TextureLayered {
	VXCLASS(PlaceholderTextureLayered, TextureLayered);

	mutable RID rid;
	Vector2i size = Vector2i(1, 1);
	int layers = 1;
	LayeredType layered_type = LAYERED_TYPE_2D_ARRAY;

protected:
	static void _bind_methods();

public:
	void set_size(const Vector2i &p_size);
	Vector2i get_size() const { return size; }
	void set_layers(int p_layers) { layers = p_layers; }
	Image::Format get_format() const override { return Image::FORMAT_RGB8; }
	LayeredType get_layered_type() const override { return layered_type; }
	int get_width() const override { return size.x; }
	int get_height() const override { return size.y; }
	int get_layers() const override { return layers; }
	bool has_mipmaps() const override { return false; }
	Ref<Image> get_layer_data(int p_layer) const override {
		(void)p_layer;
		return Ref<Image>();
	}
	RID get_rid() const override;

	explicit PlaceholderTextureLayered(LayeredType p_type = LAYERED_TYPE_2D_ARRAY) :
			layered_type(p_type) {}
	~PlaceholderTextureLayered() override;
};

class PlaceholderTexture2DArray : public PlaceholderTextureLayered {
	VXCLASS(PlaceholderTexture2DArray, PlaceholderTextureLayered);

public:
	PlaceholderTexture2DArray() :
			PlaceholderTextureLayered(LAYERED_TYPE_2D_ARRAY) {}
};

class PlaceholderCubemap : public PlaceholderTextureLayered {
	VXCLASS(PlaceholderCubemap, PlaceholderTextureLayered);

public:
	PlaceholderCubemap() :
			PlaceholderTextureLayered(LAYERED_TYPE_CUBEMAP) {}
};

class PlaceholderCubemapArray : public PlaceholderTextureLayered {
	VXCLASS(PlaceholderCubemapArray, PlaceholderTextureLayered);

public:
	PlaceholderCubemapArray() :
			PlaceholderTextureLayered(LAYERED_TYPE_CUBEMAP_ARRAY) {}
};
