#include "scene/resources/texture_rd.h"

#include "core/object/callable_method_pointer.h"
#include "core/object/class_db.h"
#include "core/variant/variant_glue.h"
#include "servers/rendering/rendering_server.h"

namespace {

// Clearing: frees the server texture and forgets the device texture; true
// when there was something to clear.
bool clear_wrapping(RID &r_texture, RID &r_device) {
	r_device = RID();
	if (!r_texture.is_valid()) {
		return false;
	}
	RenderingServer::get_singleton()->free(r_texture);
	r_texture = RID();
	return true;
}

// The wrapping step as far as it can go without a rendering device.
void refuse_without_device() {
	ERR_PRINT("Parameter \"RD::get_singleton()\" is null.");
}

template <typename T>
void bind_rd_rid() {
	ClassDB::bind_method(D_METHOD("set_texture_rd_rid", "texture_rd_rid"), &T::set_texture_rd_rid);
	ClassDB::bind_method(D_METHOD("get_texture_rd_rid"), &T::get_texture_rd_rid);
	ClassDB::add_property(T::get_class_static(), PropertyInfo(Variant::RID, "texture_rd_rid", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_NONE), "set_texture_rd_rid", "get_texture_rd_rid");
}

} // namespace

void Texture2DRD::set_texture_rd_rid(RID p_texture_rd_rid) {
	ERR_FAIL_NULL(RenderingServer::get_singleton());
	if (p_texture_rd_rid.is_valid()) {
		RenderingServer::get_singleton()->call_on_render_thread(callable_mp(this, &Texture2DRD::_set_texture_rd_rid).bind(p_texture_rd_rid));
	} else if (clear_wrapping(texture_rid, texture_rd_rid)) {
		size = Vector2i();
		notify_property_list_changed();
		emit_changed();
	}
}

void Texture2DRD::_set_texture_rd_rid(RID p_texture_rd_rid) {
	(void)p_texture_rd_rid;
	refuse_without_device();
}

RID Texture2DRD::get_rid() const {
	return texture_rid::placeholder_2d(texture_rid);
}

Ref<Image> Texture2DRD::get_image() const {
	ERR_FAIL_NULL_V(RenderingServer::get_singleton(), Ref<Image>());
	if (!texture_rid.is_valid()) {
		return Ref<Image>();
	}
	return RenderingServer::get_singleton()->texture_2d_get(texture_rid);
}

Texture2DRD::~Texture2DRD() {
	texture_rid::free(texture_rid);
}

void Texture2DRD::_bind_methods() {
	bind_rd_rid<Texture2DRD>();
}

void TextureLayeredRD::set_texture_rd_rid(RID p_texture_rd_rid) {
	ERR_FAIL_NULL(RenderingServer::get_singleton());
	if (p_texture_rd_rid.is_valid()) {
		RenderingServer::get_singleton()->call_on_render_thread(callable_mp(this, &TextureLayeredRD::_set_texture_rd_rid).bind(p_texture_rd_rid));
	} else if (clear_wrapping(texture_rid, texture_rd_rid)) {
		image_format = Image::FORMAT_MAX;
		size = Vector2i();
		layers = 0;
		mipmaps = 0;
		notify_property_list_changed();
		emit_changed();
	}
}

void TextureLayeredRD::_set_texture_rd_rid(RID p_texture_rd_rid) {
	(void)p_texture_rd_rid;
	refuse_without_device();
}

Ref<Image> TextureLayeredRD::get_layer_data(int p_layer) const {
	ERR_FAIL_INDEX_V(p_layer, (int)layers, Ref<Image>());
	return RenderingServer::get_singleton()->texture_2d_layer_get(texture_rid, p_layer);
}

RID TextureLayeredRD::get_rid() const {
	return texture_rid::placeholder_2d(texture_rid);
}

TextureLayeredRD::~TextureLayeredRD() {
	texture_rid::free(texture_rid);
}

void TextureLayeredRD::_bind_methods() {
	bind_rd_rid<TextureLayeredRD>();
}

void Texture3DRD::set_texture_rd_rid(RID p_texture_rd_rid) {
	ERR_FAIL_NULL(RenderingServer::get_singleton());
	if (p_texture_rd_rid.is_valid()) {
		RenderingServer::get_singleton()->call_on_render_thread(callable_mp(this, &Texture3DRD::_set_texture_rd_rid).bind(p_texture_rd_rid));
	} else if (clear_wrapping(texture_rid, texture_rd_rid)) {
		image_format = Image::FORMAT_MAX;
		size = Vector3i();
		mipmaps = 0;
		notify_property_list_changed();
		emit_changed();
	}
}

void Texture3DRD::_set_texture_rd_rid(RID p_texture_rd_rid) {
	(void)p_texture_rd_rid;
	refuse_without_device();
}

RID Texture3DRD::get_rid() const {
	return texture_rid::placeholder_2d(texture_rid);
}

Texture3DRD::~Texture3DRD() {
	texture_rid::free(texture_rid);
}

void Texture3DRD::_bind_methods() {
	bind_rd_rid<Texture3DRD>();
}
