#include "scene/resources/image_texture_layered.h"

#include "core/object/class_db.h"
#include "scene/resources/placeholder_textures.h"
#include "servers/rendering/rendering_server.h"

namespace {

// Images of an Array; elements that are not images become null entries.
Vector<Ref<Image>> images_of(const Array &p_array) {
	Vector<Ref<Image>> images;
	for (int i = 0; i < p_array.size(); i++) {
		images.push_back(Ref<Image>(Object::cast_to<Image>(p_array[i].operator Object *())));
	}
	return images;
}

VXTypedArray<Image> typed_images(const Vector<Ref<Image>> &p_images) {
	Array images;
	images.set_typed(Variant::OBJECT, Image::get_class_static(), Variant());
	for (int i = 0; i < p_images.size(); i++) {
		images.push_back(Variant(p_images[i].ptr()));
	}
	return images;
}

template <typename P>
Ref<Resource> layered_placeholder(const TextureLayered *p_texture) {
	Ref<P> placeholder;
	placeholder.instantiate();
	placeholder->set_size(Vector2i(p_texture->get_width(), p_texture->get_height()));
	placeholder->set_layers(p_texture->get_layers());
	return placeholder;
}

} // namespace

Error ImageTextureLayered::create_from_images(const Vector<Ref<Image>> &p_images) {
	const int new_layers = p_images.size();
	ERR_FAIL_COND_V(new_layers == 0, ERR_INVALID_PARAMETER);
	if (layered_type == LAYERED_TYPE_CUBEMAP) {
		ERR_FAIL_COND_V_MSG(new_layers != 6, ERR_INVALID_PARAMETER, "Cubemaps require exactly 6 layers");
	} else if (layered_type == LAYERED_TYPE_CUBEMAP_ARRAY) {
		ERR_FAIL_COND_V_MSG((new_layers % 6) != 0, ERR_INVALID_PARAMETER, "Cubemap array layers must be a multiple of 6");
	}
	ERR_FAIL_COND_V(p_images[0].is_null() || p_images[0]->is_empty(), ERR_INVALID_PARAMETER);

	const Image::Format new_format = p_images[0]->get_format();
	const int new_width = p_images[0]->get_width();
	const int new_height = p_images[0]->get_height();
	const bool new_mipmaps = p_images[0]->has_mipmaps();
	for (int i = 1; i < new_layers; i++) {
		ERR_FAIL_COND_V(p_images[i].is_null(), ERR_INVALID_PARAMETER);
		ERR_FAIL_COND_V_MSG(p_images[i]->get_format() != new_format, ERR_INVALID_PARAMETER, "All images must share the same format");
		ERR_FAIL_COND_V_MSG(p_images[i]->get_width() != new_width || p_images[i]->get_height() != new_height, ERR_INVALID_PARAMETER, "All images must share the same dimensions");
		ERR_FAIL_COND_V_MSG(p_images[i]->has_mipmaps() != new_mipmaps, ERR_INVALID_PARAMETER, "All images must share the usage of mipmaps");
	}

	RenderingServer *rs = RenderingServer::get_singleton();
	if (texture.is_valid()) {
		const RID new_texture = rs->texture_2d_layered_create(p_images, RenderingServer::TextureLayeredType(layered_type));
		ERR_FAIL_COND_V(!new_texture.is_valid(), ERR_CANT_CREATE);
		rs->texture_replace(texture, new_texture);
	} else {
		texture = rs->texture_2d_layered_create(p_images, RenderingServer::TextureLayeredType(layered_type));
		ERR_FAIL_COND_V(!texture.is_valid(), ERR_CANT_CREATE);
	}
	format = new_format;
	width = new_width;
	height = new_height;
	layers = new_layers;
	mipmaps = new_mipmaps;
	return OK;
}

void ImageTextureLayered::update_layer(const Ref<Image> &p_image, int p_layer) {
	ERR_FAIL_COND_MSG(!texture.is_valid(), "Texture is not initialized.");
	ERR_FAIL_COND_MSG(p_image.is_null(), "Invalid image.");
	ERR_FAIL_COND_MSG(p_image->get_format() != format, "Image format must match texture's image format.");
	ERR_FAIL_COND_MSG(p_image->get_width() != width || p_image->get_height() != height, "Image size must match texture's image size.");
	ERR_FAIL_COND_MSG(p_image->has_mipmaps() != mipmaps, "Image mipmap configuration must match texture's image mipmap configuration.");
	ERR_FAIL_INDEX_MSG(p_layer, layers, "Layer index is out of bounds.");
	RenderingServer::get_singleton()->texture_2d_update(texture, p_image, p_layer);
}

Ref<Image> ImageTextureLayered::get_layer_data(int p_layer) const {
	ERR_FAIL_INDEX_V(p_layer, layers, Ref<Image>());
	return RenderingServer::get_singleton()->texture_2d_layer_get(texture, p_layer);
}

RID ImageTextureLayered::get_rid() const {
	if (!texture.is_valid()) {
		texture = RenderingServer::get_singleton()->texture_2d_layered_placeholder_create(RenderingServer::TextureLayeredType(layered_type));
	}
	return texture;
}

void ImageTextureLayered::set_path(const String &p_path, bool p_take_over) {
	texture_rid::set_path(texture, p_path);
	Resource::set_path(p_path, p_take_over);
}

Error ImageTextureLayered::_create_from_images(const VXTypedArray<Image> &p_images) {
	const Vector<Ref<Image>> images = images_of(p_images);
	for (int i = 0; i < images.size(); i++) {
		const Ref<Image> &img = images[i];
		ERR_FAIL_COND_V(img.is_null(), ERR_INVALID_PARAMETER);
	}
	return create_from_images(images);
}

VXTypedArray<Image> ImageTextureLayered::_get_images() const {
	Vector<Ref<Image>> images;
	for (int i = 0; i < layers; i++) {
		images.push_back(get_layer_data(i));
	}
	return typed_images(images);
}

void ImageTextureLayered::_set_images(const VXTypedArray<Image> &p_images) {
	ERR_FAIL_COND(_create_from_images(p_images) != OK);
}

ImageTextureLayered::~ImageTextureLayered() {
	texture_rid::free(texture);
}

void ImageTextureLayered::_bind_methods() {
	const StringName cls = get_class_static();
	ClassDB::bind_method(D_METHOD("create_from_images", "images"), &ImageTextureLayered::_create_from_images);
	ClassDB::bind_method(D_METHOD("update_layer", "image", "layer"), &ImageTextureLayered::update_layer);
	ClassDB::bind_method(D_METHOD("_get_images"), &ImageTextureLayered::_get_images);
	ClassDB::bind_method(D_METHOD("_set_images", "images"), &ImageTextureLayered::_set_images);
	ClassDB::add_property(cls, PropertyInfo(Variant::ARRAY, "_images", PROPERTY_HINT_ARRAY_TYPE, "Image", PROPERTY_USAGE_STORAGE | PROPERTY_USAGE_INTERNAL | PROPERTY_USAGE_RESOURCE_NOT_PERSISTENT), "_set_images", "_get_images");
}

Ref<Resource> Texture2DArray::create_placeholder() const {
	return layered_placeholder<PlaceholderTexture2DArray>(this);
}

void Texture2DArray::_bind_methods() {
	ClassDB::bind_method(D_METHOD("create_placeholder"), &Texture2DArray::create_placeholder);
}

Ref<Resource> Cubemap::create_placeholder() const {
	return layered_placeholder<PlaceholderCubemap>(this);
}

void Cubemap::_bind_methods() {
	ClassDB::bind_method(D_METHOD("create_placeholder"), &Cubemap::create_placeholder);
}

Ref<Resource> CubemapArray::create_placeholder() const {
	return layered_placeholder<PlaceholderCubemapArray>(this);
}

void CubemapArray::_bind_methods() {
	ClassDB::bind_method(D_METHOD("create_placeholder"), &CubemapArray::create_placeholder);
}

Error ImageTexture3D::create(Image::Format p_format, int p_width, int p_height, int p_depth, bool p_mipmaps, const Vector<Ref<Image>> &p_data) {
	const RID tex = RenderingServer::get_singleton()->texture_3d_create(p_format, p_width, p_height, p_depth, p_mipmaps, p_data);
	ERR_FAIL_COND_V(!tex.is_valid(), ERR_CANT_CREATE);
	texture_rid::take(texture, tex);
	format = p_format;
	width = p_width;
	height = p_height;
	depth = p_depth;
	mipmaps = p_mipmaps;
	return OK;
}

void ImageTexture3D::update(const Vector<Ref<Image>> &p_data) {
	ERR_FAIL_COND(!texture.is_valid());
	RenderingServer::get_singleton()->texture_3d_update(texture, p_data);
}

Vector<Ref<Image>> ImageTexture3D::get_data() const {
	ERR_FAIL_COND_V(!texture.is_valid(), Vector<Ref<Image>>());
	return RenderingServer::get_singleton()->texture_3d_get(texture);
}

RID ImageTexture3D::get_rid() const {
	if (!texture.is_valid()) {
		texture = RenderingServer::get_singleton()->texture_3d_placeholder_create();
	}
	return texture;
}

void ImageTexture3D::set_path(const String &p_path, bool p_take_over) {
	texture_rid::set_path(texture, p_path);
	Resource::set_path(p_path, p_take_over);
}

Error ImageTexture3D::_create_bind(Image::Format p_format, int p_width, int p_height, int p_depth, bool p_mipmaps, const VXTypedArray<Image> &p_data) {
	return create(p_format, p_width, p_height, p_depth, p_mipmaps, images_of(p_data));
}

void ImageTexture3D::_update_bind(const VXTypedArray<Image> &p_data) {
	update(images_of(p_data));
}

VXTypedArray<Image> ImageTexture3D::_get_images() const {
	if (!texture.is_valid()) {
		return typed_images(Vector<Ref<Image>>());
	}
	const Vector<Ref<Image>> raw_images = get_data();
	ERR_FAIL_COND_V(raw_images.is_empty(), typed_images(Vector<Ref<Image>>()));
	return typed_images(raw_images);
}

void ImageTexture3D::_set_images(const VXTypedArray<Image> &p_images) {
	if (p_images.is_empty()) {
		if (images_stored) {
			ERR_PRINT("Invalid images");
		}
		return;
	}
	const Vector<Ref<Image>> images = images_of(p_images);
	const Ref<Image> &img_base = images[0];
	ERR_FAIL_COND(img_base.is_null());
	const Image::Format new_format = img_base->get_format();
	const int new_width = img_base->get_width();
	const int new_height = img_base->get_height();
	int new_depth = 0;
	bool new_mipmaps = false;
	for (int i = 1; i < images.size(); i++) {
		const Ref<Image> &img = images[i];
		ERR_FAIL_COND(img.is_null());
		ERR_FAIL_COND_MSG(img->get_format() != new_format, "All images must share the same format.");
		if (img->get_width() != new_width || img->get_height() != new_height) {
			if (new_depth == 0) {
				new_depth = i;
			}
			new_mipmaps = true;
		}
	}
	if (new_depth == 0) {
		new_depth = images.size();
	}
	const Error err = create(new_format, new_width, new_height, new_depth, new_mipmaps, images);
	ERR_FAIL_COND(err != OK);
	images_stored = true;
}

ImageTexture3D::~ImageTexture3D() {
	texture_rid::free(texture);
}

void ImageTexture3D::_bind_methods() {
	const StringName cls = get_class_static();
	ClassDB::bind_method(D_METHOD("create", "format", "width", "height", "depth", "use_mipmaps", "data"), &ImageTexture3D::_create_bind);
	ClassDB::bind_method(D_METHOD("update", "data"), &ImageTexture3D::_update_bind);
	ClassDB::bind_method(D_METHOD("_get_images"), &ImageTexture3D::_get_images);
	ClassDB::bind_method(D_METHOD("_set_images", "images"), &ImageTexture3D::_set_images);
	ClassDB::add_property(cls, PropertyInfo(Variant::ARRAY, "_images", PROPERTY_HINT_ARRAY_TYPE, "Image", PROPERTY_USAGE_STORAGE | PROPERTY_USAGE_INTERNAL | PROPERTY_USAGE_RESOURCE_NOT_PERSISTENT), "_set_images", "_get_images");
}
