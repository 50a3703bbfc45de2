#include "scene/resources/external_texture.h"

#include "core/object/class_db.h"
#include "servers/rendering/rendering_server.h"

void ExternalTexture::_ensure_created() {
	if (texture.is_valid() && !using_placeholder) {
		return;
	}
	const RID new_texture = RenderingServer::get_singleton()->texture_external_create(int(size.x), int(size.y), 0);
	if (using_placeholder) {
		RenderingServer::get_singleton()->texture_replace(texture, new_texture);
		using_placeholder = false;
	} else {
		texture = new_texture;
	}
}

void ExternalTexture::set_size(const Vector2 &p_size) {
	if (!(p_size.x > 0 && p_size.y > 0) || p_size == size) {
		return;
	}
	size = p_size;
	_ensure_created();
	RenderingServer::get_singleton()->texture_external_update(texture, int(size.x), int(size.y), external_buffer);
	emit_changed();
}

void ExternalTexture::set_external_buffer_id(uint64_t p_external_buffer) {
	if (p_external_buffer == external_buffer) {
		return;
	}
	external_buffer = p_external_buffer;
	_ensure_created();
	RenderingServer::get_singleton()->texture_external_update(texture, int(size.x), int(size.y), external_buffer);
}

uint64_t ExternalTexture::get_external_texture_id() {
	_ensure_created();
	return RenderingServer::get_singleton()->texture_get_native_handle(texture, false);
}

RID ExternalTexture::get_rid() const {
	if (!texture.is_valid()) {
		texture = RenderingServer::get_singleton()->texture_2d_placeholder_create();
		using_placeholder = true;
	}
	return texture;
}

ExternalTexture::~ExternalTexture() {
	texture_rid::free(texture);
}

void ExternalTexture::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_size", "size"), &ExternalTexture::set_size);
	ClassDB::bind_method(D_METHOD("get_external_texture_id"), &ExternalTexture::get_external_texture_id);
	ClassDB::bind_method(D_METHOD("set_external_buffer_id", "external_buffer_id"), &ExternalTexture::set_external_buffer_id);
	ClassDB::add_property(get_class_static(), PropertyInfo(Variant::VECTOR2, "size"), "set_size", "get_size");
}
