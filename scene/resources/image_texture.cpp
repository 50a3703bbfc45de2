#include "scene/resources/image_texture.h"

#include "core/io/image_loader.h"
#include "core/io/resource_loader.h"
#include "core/object/class_db.h"
#include "servers/rendering/rendering_server.h"

bool texture_opacity::is_pixel_opaque(Ref<BitMap> &p_cache, const Texture2D *p_texture, int p_x, int p_y, int p_width, int p_height) {
	if (p_cache.is_null()) {
		Ref<Image> img = p_texture->get_image();
		if (img.is_valid()) {
			if (img->is_compressed()) {
				img = img->duplicate();
				img->decompress();
			}
			p_cache.instantiate();
			p_cache->create_from_image_alpha(img, 0.1f);
		}
	}
	if (p_cache.is_null()) {
		return true;
	}
	const int aw = p_cache->get_size().x;
	const int ah = p_cache->get_size().y;
	if (aw == 0 || ah == 0 || p_width <= 0 || p_height <= 0) {
		return true;
	}
	const int64_t x = CLAMP(int64_t(p_x) * aw / p_width, int64_t(0), int64_t(aw - 1));
	const int64_t y = CLAMP(int64_t(p_y) * ah / p_height, int64_t(0), int64_t(ah - 1));
	return p_cache->get_bit(int(x), int(y));
}

Ref<ImageTexture> ImageTexture::create_from_image(const Ref<Image> &p_image) {
	ERR_FAIL_COND_V_MSG(p_image.is_null(), Ref<ImageTexture>(), "Invalid image: null");
	ERR_FAIL_COND_V_MSG(p_image->is_empty(), Ref<ImageTexture>(), "Invalid image: image is empty");
	Ref<ImageTexture> texture;
	texture.instantiate();
	texture->set_image(p_image);
	return texture;
}

void ImageTexture::set_image(const Ref<Image> &p_image) {
	if (p_image.is_null() || p_image->is_empty()) {
		if (image_stored) {
			ERR_PRINT("Invalid image");
		}
		return;
	}
	w = p_image->get_width();
	h = p_image->get_height();
	format = p_image->get_format();
	mipmaps = p_image->has_mipmaps();

	texture_rid::take(texture, RenderingServer::get_singleton()->texture_2d_create(p_image));
	alpha_cache.unref();
	notify_property_list_changed();
	emit_changed();
	image_stored = true;
}

void ImageTexture::update(const Ref<Image> &p_image) {
	ERR_FAIL_COND_MSG(p_image.is_null(), "Invalid image");
	ERR_FAIL_COND_MSG(!texture.is_valid(), "Texture is not initialized.");
	ERR_FAIL_COND_MSG(p_image->get_width() != w || p_image->get_height() != h, "The new image dimensions must match the texture size.");
	ERR_FAIL_COND_MSG(p_image->get_format() != format, "The new image format must match the texture's image format.");
	ERR_FAIL_COND_MSG(mipmaps != p_image->has_mipmaps(), "The new image mipmaps configuration must match the texture's image mipmaps configuration");

	RenderingServer::get_singleton()->texture_2d_update(texture, p_image, 0);
	notify_property_list_changed();
	emit_changed();
	alpha_cache.unref();
	image_stored = true;
}

void ImageTexture::set_size_override(const Vector2i &p_size) {
	if (p_size.x != 0) {
		w = p_size.x;
	}
	if (p_size.y != 0) {
		h = p_size.y;
	}
	RenderingServer::get_singleton()->texture_set_size_override(texture, w, h);
}

bool ImageTexture::is_pixel_opaque(int p_x, int p_y) const {
	return texture_opacity::is_pixel_opaque(alpha_cache, this, p_x, p_y, w, h);
}

Ref<Image> ImageTexture::get_image() const {
	if (!image_stored) {
		return Ref<Image>();
	}
	return RenderingServer::get_singleton()->texture_2d_get(texture);
}

RID ImageTexture::get_rid() const {
	return texture_rid::placeholder_2d(texture);
}

void ImageTexture::set_path(const String &p_path, bool p_take_over) {
	texture_rid::set_path(texture, p_path);
	Resource::set_path(p_path, p_take_over);
}

void ImageTexture::reload_from_path() {
	const String path = ResourceLoader::_path_remap(get_path());
	if (!path.is_resource_file()) {
		return;
	}
	Ref<Image> img;
	img.instantiate();
	if (ImageLoader::load_image(path, img) == OK) {
		set_image(img);
	} else {
		Resource::reload_from_path();
		notify_property_list_changed();
		emit_changed();
	}
}

void ImageTexture::draw(RID p_canvas_item, const Vector2 &p_pos, const Color &p_modulate, bool p_transpose) const {
	texture_draw::draw(texture, (w | h) == 0, Vector2(real_t(w), real_t(h)), p_canvas_item, p_pos, p_modulate, p_transpose);
}

void ImageTexture::draw_rect(RID p_canvas_item, const Rect2 &p_rect, bool p_tile, const Color &p_modulate, bool p_transpose) const {
	texture_draw::draw_rect(texture, (w | h) == 0, p_canvas_item, p_rect, p_tile, p_modulate, p_transpose);
}

void ImageTexture::draw_rect_region(RID p_canvas_item, const Rect2 &p_rect, const Rect2 &p_src_rect, const Color &p_modulate, bool p_transpose, bool p_clip_uv) const {
	texture_draw::draw_rect_region(texture, (w | h) == 0, p_canvas_item, p_rect, p_src_rect, p_modulate, p_transpose, p_clip_uv);
}

ImageTexture::~ImageTexture() {
	texture_rid::free(texture);
}

void ImageTexture::_bind_methods() {
	ClassDB::bind_static_method(get_class_static(), D_METHOD("create_from_image", "image"), &ImageTexture::create_from_image);
	ClassDB::bind_method(D_METHOD("get_format"), &ImageTexture::get_format);
	ClassDB::bind_method(D_METHOD("set_image", "image"), &ImageTexture::set_image);
	ClassDB::bind_method(D_METHOD("update", "image"), &ImageTexture::update);
	ClassDB::bind_method(D_METHOD("set_size_override", "size"), &ImageTexture::set_size_override);
	ClassDB::bind_method(D_METHOD("_set_image", "image"), &ImageTexture::set_image);
	ClassDB::add_property(get_class_static(), PropertyInfo(Variant::OBJECT, "image", PROPERTY_HINT_RESOURCE_TYPE, "Image", PROPERTY_USAGE_STORAGE | PROPERTY_USAGE_INTERNAL | PROPERTY_USAGE_RESOURCE_NOT_PERSISTENT), "_set_image", "get_image");
}
