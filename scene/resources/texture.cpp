#include "scene/resources/texture.h"

#include "core/object/class_db.h"
#include "scene/resources/placeholder_textures.h"
#include "servers/rendering/rendering_server.h"

int Texture2D::get_width() const {
	int ret = 0;
	_vxvirtual__get_width_call(ret);
	return ret;
}

int Texture2D::get_height() const {
	int ret = 0;
	_vxvirtual__get_height_call(ret);
	return ret;
}

Vector2 Texture2D::get_size() const {
	const int height = get_height();
	return Vector2(real_t(get_width()), real_t(height));
}

bool Texture2D::is_pixel_opaque(int p_x, int p_y) const {
	bool ret = true;
	_vxvirtual__is_pixel_opaque_call(p_x, p_y, ret);
	return ret;
}

bool Texture2D::has_alpha() const {
	bool ret = true;
	_vxvirtual__has_alpha_call(ret);
	return ret;
}

void Texture2D::draw(RID p_canvas_item, const Vector2 &p_pos, const Color &p_modulate, bool p_transpose) const {
	if (_vxvirtual__draw_call(p_canvas_item, p_pos, p_modulate, p_transpose)) {
		return;
	}
	RenderingServer::get_singleton()->canvas_item_add_texture_rect(p_canvas_item, Rect2(p_pos, get_size()), get_rid(), false, p_modulate, p_transpose);
}

void Texture2D::draw_rect(RID p_canvas_item, const Rect2 &p_rect, bool p_tile, const Color &p_modulate, bool p_transpose) const {
	if (_vxvirtual__draw_rect_call(p_canvas_item, p_rect, p_tile, p_modulate, p_transpose)) {
		return;
	}
	RenderingServer::get_singleton()->canvas_item_add_texture_rect(p_canvas_item, p_rect, get_rid(), p_tile, p_modulate, p_transpose);
}

void Texture2D::draw_rect_region(RID p_canvas_item, const Rect2 &p_rect, const Rect2 &p_src_rect, const Color &p_modulate, bool p_transpose, bool p_clip_uv) const {
	if (_vxvirtual__draw_rect_region_call(p_canvas_item, p_rect, p_src_rect, p_modulate, p_transpose, p_clip_uv)) {
		return;
	}
	RenderingServer::get_singleton()->canvas_item_add_texture_rect_region(p_canvas_item, p_rect, get_rid(), p_src_rect, p_modulate, p_transpose, p_clip_uv);
}

bool Texture2D::get_draw_rects(const Rect2 &p_rect, const Rect2 &p_src_rect, Rect2 &r_rect, Rect2 &r_src_rect) const {
	r_rect = p_rect;
	r_src_rect = p_src_rect;
	return true;
}

Ref<Resource> Texture2D::create_placeholder() const {
	Ref<PlaceholderTexture2D> placeholder;
	placeholder.instantiate();
	placeholder->set_size(get_size());
	return placeholder;
}

void Texture2D::_bind_methods() {
	const StringName cls = get_class_static();
	ClassDB::bind_method(D_METHOD("get_width"), &Texture2D::get_width);
	ClassDB::bind_method(D_METHOD("get_height"), &Texture2D::get_height);
	ClassDB::bind_method(D_METHOD("get_size"), &Texture2D::get_size);
	ClassDB::bind_method(D_METHOD("has_alpha"), &Texture2D::has_alpha);
	ClassDB::bind_method(D_METHOD("draw", "canvas_item", "position", "modulate", "transpose"), &Texture2D::draw, Color(1, 1, 1, 1), false);
	ClassDB::bind_method(D_METHOD("draw_rect", "canvas_item", "rect", "tile", "modulate", "transpose"), &Texture2D::draw_rect, Color(1, 1, 1, 1), false);
	ClassDB::bind_method(D_METHOD("draw_rect_region", "canvas_item", "rect", "src_rect", "modulate", "transpose", "clip_uv"), &Texture2D::draw_rect_region, Color(1, 1, 1, 1), false, true);
	ClassDB::bind_method(D_METHOD("get_image"), &Texture2D::get_image);
	ClassDB::bind_method(D_METHOD("create_placeholder"), &Texture2D::create_placeholder);

	ClassDB::add_property_group(cls, "", "");

	VXVIRTUAL_BIND(_get_width);
	VXVIRTUAL_BIND(_get_height);
	VXVIRTUAL_BIND(_is_pixel_opaque, "x", "y");
	VXVIRTUAL_BIND(_has_alpha);
	VXVIRTUAL_BIND(_draw, "to_canvas_item", "pos", "modulate", "transpose");
	VXVIRTUAL_BIND(_draw_rect, "to_canvas_item", "rect", "tile", "modulate", "transpose");
	VXVIRTUAL_BIND(_draw_rect_region, "to_canvas_item", "rect", "src_rect", "modulate", "transpose", "clip_uv");
}

// Runs a required hook, answering p_default when nothing implements it.
#define TEXTURE_HOOK_OR(m_type, m_hook, m_default, ...) \
	m_type ret = m_default;                            \
	_vxvirtual_##m_hook##_call(__VA_ARGS__ __VA_OPT__(, ) ret); \
	return ret;

Image::Format TextureLayered::get_format() const { TEXTURE_HOOK_OR(Image::Format, _get_format, Image::FORMAT_MAX) }
TextureLayered::LayeredType TextureLayered::get_layered_type() const { TEXTURE_HOOK_OR(LayeredType, _get_layered_type, LAYERED_TYPE_2D_ARRAY) }
int TextureLayered::get_width() const { TEXTURE_HOOK_OR(int, _get_width, 0) }
int TextureLayered::get_height() const { TEXTURE_HOOK_OR(int, _get_height, 0) }
int TextureLayered::get_layers() const { TEXTURE_HOOK_OR(int, _get_layers, 0) }
bool TextureLayered::has_mipmaps() const { TEXTURE_HOOK_OR(bool, _has_mipmaps, false) }

Ref<Image> TextureLayered::get_layer_data(int p_layer) const {
	Ref<Image> ret;
	_vxvirtual__get_layer_data_call(p_layer, ret);
	return ret;
}

void TextureLayered::_bind_methods() {
	ClassDB::bind_method(D_METHOD("get_format"), &TextureLayered::get_format);
	ClassDB::bind_method(D_METHOD("get_layered_type"), &TextureLayered::get_layered_type);
	ClassDB::bind_method(D_METHOD("get_width"), &TextureLayered::get_width);
	ClassDB::bind_method(D_METHOD("get_height"), &TextureLayered::get_height);
	ClassDB::bind_method(D_METHOD("get_layers"), &TextureLayered::get_layers);
	ClassDB::bind_method(D_METHOD("has_mipmaps"), &TextureLayered::has_mipmaps);
	ClassDB::bind_method(D_METHOD("get_layer_data", "layer"), &TextureLayered::get_layer_data);

	const StringName cls = get_class_static();
	ClassDB::bind_integer_constant(cls, "LayeredType", "LAYERED_TYPE_2D_ARRAY", LAYERED_TYPE_2D_ARRAY);
	ClassDB::bind_integer_constant(cls, "LayeredType", "LAYERED_TYPE_CUBEMAP", LAYERED_TYPE_CUBEMAP);
	ClassDB::bind_integer_constant(cls, "LayeredType", "LAYERED_TYPE_CUBEMAP_ARRAY", LAYERED_TYPE_CUBEMAP_ARRAY);

	VXVIRTUAL_BIND(_get_format);
	VXVIRTUAL_BIND(_get_layered_type);
	VXVIRTUAL_BIND(_get_width);
	VXVIRTUAL_BIND(_get_height);
	VXVIRTUAL_BIND(_get_layers);
	VXVIRTUAL_BIND(_has_mipmaps);
	VXVIRTUAL_BIND(_get_layer_data, "layer_index");
}

Image::Format Texture3D::get_format() const { TEXTURE_HOOK_OR(Image::Format, _get_format, Image::FORMAT_MAX) }
int Texture3D::get_width() const { TEXTURE_HOOK_OR(int, _get_width, 0) }
int Texture3D::get_height() const { TEXTURE_HOOK_OR(int, _get_height, 0) }
int Texture3D::get_depth() const { TEXTURE_HOOK_OR(int, _get_depth, 0) }
bool Texture3D::has_mipmaps() const { TEXTURE_HOOK_OR(bool, _has_mipmaps, false) }

#undef TEXTURE_HOOK_OR

Vector<Ref<Image>> Texture3D::get_data() const {
	VXTypedArray<Image> hooked;
	Vector<Ref<Image>> ret;
	if (!_vxvirtual__get_data_call(hooked)) {
		return ret;
	}
	// Elements that are neither null nor images refuse the whole array.
	Array images;
	images.set_typed(Variant::OBJECT, Image::get_class_static(), Variant());
	if (hooked.is_same_typed(images)) {
		images = hooked;
	} else {
		images.assign(hooked);
	}
	for (int i = 0; i < images.size(); i++) {
		ret.push_back(Ref<Image>(Object::cast_to<Image>(images[i].operator Object *())));
	}
	return ret;
}

VXTypedArray<Image> Texture3D::_get_data_bind() const {
	Array images;
	images.set_typed(Variant::OBJECT, Image::get_class_static(), Variant());
	const Vector<Ref<Image>> data = get_data();
	for (int i = 0; i < data.size(); i++) {
		images.push_back(Variant(data[i].ptr()));
	}
	return images;
}

Ref<Resource> Texture3D::create_placeholder() const {
	Ref<PlaceholderTexture3D> placeholder;
	placeholder.instantiate();
	placeholder->set_size(Vector3i(get_width(), get_height(), get_depth()));
	return placeholder;
}

void Texture3D::_bind_methods() {
	ClassDB::bind_method(D_METHOD("get_format"), &Texture3D::get_format);
	ClassDB::bind_method(D_METHOD("get_width"), &Texture3D::get_width);
	ClassDB::bind_method(D_METHOD("get_height"), &Texture3D::get_height);
	ClassDB::bind_method(D_METHOD("get_depth"), &Texture3D::get_depth);
	ClassDB::bind_method(D_METHOD("has_mipmaps"), &Texture3D::has_mipmaps);
	ClassDB::bind_method(D_METHOD("get_data"), &Texture3D::_get_data_bind);
	ClassDB::bind_method(D_METHOD("create_placeholder"), &Texture3D::create_placeholder);

	VXVIRTUAL_BIND(_get_format);
	VXVIRTUAL_BIND(_get_width);
	VXVIRTUAL_BIND(_get_height);
	VXVIRTUAL_BIND(_get_depth);
	VXVIRTUAL_BIND(_has_mipmaps);
	VXVIRTUAL_BIND(_get_data);
}

void texture_rid::set_path(RID p_texture, const String &p_path) {
	if (p_texture.is_valid()) {
		RenderingServer::get_singleton()->texture_set_path(p_texture, p_path);
	}
}

void texture_rid::free(RID p_texture) {
	if (p_texture.is_valid()) {
		RenderingServer *rs = RenderingServer::get_singleton();
		ERR_FAIL_NULL(rs);
		rs->free(p_texture);
	}
}

void texture_rid::take(RID &r_texture, RID p_new) {
	if (r_texture.is_valid()) {
		RenderingServer::get_singleton()->texture_replace(r_texture, p_new);
	} else {
		r_texture = p_new;
	}
}

RID texture_rid::placeholder_2d(RID &r_texture) {
	if (!r_texture.is_valid()) {
		r_texture = RenderingServer::get_singleton()->texture_2d_placeholder_create();
	}
	return r_texture;
}

void texture_draw::draw(RID p_texture, bool p_empty, const Vector2 &p_size, RID p_canvas_item, const Vector2 &p_pos, const Color &p_modulate, bool p_transpose) {
	if (!p_empty) {
		RenderingServer::get_singleton()->canvas_item_add_texture_rect(p_canvas_item, Rect2(p_pos, p_size), p_texture, false, p_modulate, p_transpose);
	}
}

void texture_draw::draw_rect(RID p_texture, bool p_empty, RID p_canvas_item, const Rect2 &p_rect, bool p_tile, const Color &p_modulate, bool p_transpose) {
	if (!p_empty) {
		RenderingServer::get_singleton()->canvas_item_add_texture_rect(p_canvas_item, p_rect, p_texture, p_tile, p_modulate, p_transpose);
	}
}

void texture_draw::draw_rect_region(RID p_texture, bool p_empty, RID p_canvas_item, const Rect2 &p_rect, const Rect2 &p_src_rect, const Color &p_modulate, bool p_transpose, bool p_clip_uv) {
	if (!p_empty) {
		RenderingServer::get_singleton()->canvas_item_add_texture_rect_region(p_canvas_item, p_rect, p_texture, p_src_rect, p_modulate, p_transpose, p_clip_uv);
	}
}
