#include "scene/resources/canvas_texture.h"

#include "core/io/image.h"
#include "core/object/class_db.h"

CanvasTexture::CanvasTexture() {
	canvas_texture = RenderingServer::get_singleton()->canvas_texture_create();
}

CanvasTexture::~CanvasTexture() {
	RenderingServer *rs = RenderingServer::get_singleton();
	if (rs) {
		rs->free(canvas_texture);
	} else {
		ERR_PRINT("Parameter \"RenderingServer::get_singleton()\" is null.");
	}
}

void CanvasTexture::_set_channel(Ref<Texture2D> &r_slot, const Ref<Texture2D> &p_texture, RenderingServer::CanvasTextureChannel p_channel) {
	if (r_slot == p_texture) {
		return;
	}
	r_slot = p_texture;
	RenderingServer::get_singleton()->canvas_texture_set_channel(canvas_texture, p_channel, p_texture.is_valid() ? p_texture->get_rid() : RID());
	emit_changed();
}

void CanvasTexture::set_diffuse_texture(const Ref<Texture2D> &p_diffuse) {
	ERR_FAIL_COND_MSG(Object::cast_to<CanvasTexture>(p_diffuse.ptr()) != nullptr, "Can't self-assign a CanvasTexture");
	_set_channel(diffuse_texture, p_diffuse, RenderingServer::CANVAS_TEXTURE_CHANNEL_DIFFUSE);
}

void CanvasTexture::set_normal_texture(const Ref<Texture2D> &p_normal) {
	ERR_FAIL_COND_MSG(Object::cast_to<CanvasTexture>(p_normal.ptr()) != nullptr, "Can't self-assign a CanvasTexture");
	_set_channel(normal_texture, p_normal, RenderingServer::CANVAS_TEXTURE_CHANNEL_NORMAL);
}

void CanvasTexture::set_specular_texture(const Ref<Texture2D> &p_specular) {
	ERR_FAIL_COND_MSG(Object::cast_to<CanvasTexture>(p_specular.ptr()) != nullptr, "Can't self-assign a CanvasTexture");
	_set_channel(specular_texture, p_specular, RenderingServer::CANVAS_TEXTURE_CHANNEL_SPECULAR);
}

void CanvasTexture::set_specular_color(const Color &p_color) {
	if (specular.r == p_color.r && specular.g == p_color.g && specular.b == p_color.b && specular.a == p_color.a) {
		return;
	}
	specular = p_color;
	RenderingServer::get_singleton()->canvas_texture_set_shading_parameters(canvas_texture, specular, shininess);
	emit_changed();
}

void CanvasTexture::set_specular_shininess(float p_shininess) {
	if (shininess == p_shininess) {
		return;
	}
	shininess = p_shininess;
	RenderingServer::get_singleton()->canvas_texture_set_shading_parameters(canvas_texture, specular, shininess);
	emit_changed();
}

void CanvasTexture::set_texture_filter(CanvasItem::TextureFilter p_filter) {
	if (texture_filter == p_filter) {
		return;
	}
	texture_filter = p_filter;
	RenderingServer::get_singleton()->canvas_texture_set_texture_filter(canvas_texture, RenderingServer::CanvasItemTextureFilter(p_filter));
	emit_changed();
}

void CanvasTexture::set_texture_repeat(CanvasItem::TextureRepeat p_repeat) {
	if (texture_repeat == p_repeat) {
		return;
	}
	texture_repeat = p_repeat;
	RenderingServer::get_singleton()->canvas_texture_set_texture_repeat(canvas_texture, RenderingServer::CanvasItemTextureRepeat(p_repeat));
	emit_changed();
}

int CanvasTexture::get_width() const {
	return diffuse_texture.is_valid() ? diffuse_texture->get_width() : 1;
}

int CanvasTexture::get_height() const {
	return diffuse_texture.is_valid() ? diffuse_texture->get_height() : 1;
}

bool CanvasTexture::is_pixel_opaque(int p_x, int p_y) const {
	return diffuse_texture.is_valid() && diffuse_texture->is_pixel_opaque(p_x, p_y);
}

bool CanvasTexture::has_alpha() const {
	return diffuse_texture.is_valid() && diffuse_texture->has_alpha();
}

Ref<Image> CanvasTexture::get_image() const {
	return diffuse_texture.is_valid() ? diffuse_texture->get_image() : Ref<Image>();
}

void CanvasTexture::_bind_methods() {
	const StringName cls = get_class_static();
	ClassDB::bind_method(D_METHOD("set_diffuse_texture", "texture"), &CanvasTexture::set_diffuse_texture);
	ClassDB::bind_method(D_METHOD("get_diffuse_texture"), &CanvasTexture::get_diffuse_texture);
	ClassDB::bind_method(D_METHOD("set_normal_texture", "texture"), &CanvasTexture::set_normal_texture);
	ClassDB::bind_method(D_METHOD("get_normal_texture"), &CanvasTexture::get_normal_texture);
	ClassDB::bind_method(D_METHOD("set_specular_texture", "texture"), &CanvasTexture::set_specular_texture);
	ClassDB::bind_method(D_METHOD("get_specular_texture"), &CanvasTexture::get_specular_texture);
	ClassDB::bind_method(D_METHOD("set_specular_color", "color"), &CanvasTexture::set_specular_color);
	ClassDB::bind_method(D_METHOD("get_specular_color"), &CanvasTexture::get_specular_color);
	ClassDB::bind_method(D_METHOD("set_specular_shininess", "shininess"), &CanvasTexture::set_specular_shininess);
	ClassDB::bind_method(D_METHOD("get_specular_shininess"), &CanvasTexture::get_specular_shininess);
	ClassDB::bind_method(D_METHOD("set_texture_filter", "filter"), &CanvasTexture::set_texture_filter);
	ClassDB::bind_method(D_METHOD("get_texture_filter"), &CanvasTexture::get_texture_filter);
	ClassDB::bind_method(D_METHOD("set_texture_repeat", "repeat"), &CanvasTexture::set_texture_repeat);
	ClassDB::bind_method(D_METHOD("get_texture_repeat"), &CanvasTexture::get_texture_repeat);

	ClassDB::add_property_group(cls, "Diffuse", "diffuse_");
	ClassDB::add_property(cls, PropertyInfo(Variant::OBJECT, "diffuse_texture", PROPERTY_HINT_RESOURCE_TYPE, "Texture2D"), "set_diffuse_texture", "get_diffuse_texture");
	ClassDB::add_property_group(cls, "NormalMap", "normal_");
	ClassDB::add_property(cls, PropertyInfo(Variant::OBJECT, "normal_texture", PROPERTY_HINT_RESOURCE_TYPE, "Texture2D"), "set_normal_texture", "get_normal_texture");
	ClassDB::add_property_group(cls, "Specular", "specular_");
	ClassDB::add_property(cls, PropertyInfo(Variant::OBJECT, "specular_texture", PROPERTY_HINT_RESOURCE_TYPE, "Texture2D"), "set_specular_texture", "get_specular_texture");
	ClassDB::add_property(cls, PropertyInfo(Variant::COLOR, "specular_color", PROPERTY_HINT_COLOR_NO_ALPHA), "set_specular_color", "get_specular_color");
	ClassDB::add_property(cls, PropertyInfo(Variant::FLOAT, "specular_shininess", PROPERTY_HINT_RANGE, "0,1,0.01"), "set_specular_shininess", "get_specular_shininess");
	ClassDB::add_property_group(cls, "Texture", "texture_");
	ClassDB::add_property(cls, PropertyInfo(Variant::INT, "texture_filter", PROPERTY_HINT_ENUM, "Inherit,Nearest,Linear,Nearest Mipmap,Linear Mipmap,Nearest Mipmap Anisotropic,Linear Mipmap Anisotropic"), "set_texture_filter", "get_texture_filter");
	ClassDB::add_property(cls, PropertyInfo(Variant::INT, "texture_repeat", PROPERTY_HINT_ENUM, "Inherit,Disabled,Enabled,Mirror"), "set_texture_repeat", "get_texture_repeat");
}
