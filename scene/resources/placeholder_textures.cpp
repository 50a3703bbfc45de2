#include "scene/resources/placeholder_textures.h"

#include "core/object/class_db.h"
#include "servers/rendering/rendering_server.h"

namespace {
// The destructors' common end: the missing server is reported first, even
// by a placeholder that never made a server texture.
void free_placeholder_rid(RID p_rid) {
	RenderingServer *rs = RenderingServer::get_singleton();
	ERR_FAIL_NULL(rs);
	if (p_rid.is_valid()) {
		rs->free(p_rid);
	}
}
} // namespace

void PlaceholderTexture2D::set_size(const Vector2 &p_size) {
	size = p_size;
	emit_changed();
}

RID PlaceholderTexture2D::get_rid() const {
	return texture_rid::placeholder_2d(rid);
}

PlaceholderTexture2D::~PlaceholderTexture2D() {
	free_placeholder_rid(rid);
}

void PlaceholderTexture2D::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_size", "size"), &PlaceholderTexture2D::set_size);
	ClassDB::add_property(get_class_static(), PropertyInfo(Variant::VECTOR2, "size", PROPERTY_HINT_NONE, "suffix:px"), "set_size", "get_size");
}

void PlaceholderTexture3D::set_size(const Vector3i &p_size) {
	size = p_size;
	emit_changed();
}

RID PlaceholderTexture3D::get_rid() const {
	if (!rid.is_valid()) {
		rid = RenderingServer::get_singleton()->texture_3d_placeholder_create();
	}
	return rid;
}

PlaceholderTexture3D::~PlaceholderTexture3D() {
	free_placeholder_rid(rid);
}

void PlaceholderTexture3D::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_size", "size"), &PlaceholderTexture3D::set_size);
	ClassDB::bind_method(D_METHOD("get_size"), &PlaceholderTexture3D::get_size);
	ClassDB::add_property(get_class_static(), PropertyInfo(Variant::VECTOR3I, "size", PROPERTY_HINT_NONE, "suffix:px"), "set_size", "get_size");
}

void PlaceholderTextureLayered::set_size(const Vector2i &p_size) {
	size = p_size;
	emit_changed();
}

RID PlaceholderTextureLayered::get_rid() const {
	if (!rid.is_valid()) {
		rid = RenderingServer::get_singleton()->texture_2d_layered_placeholder_create(RenderingServer::TextureLayeredType(layered_type));
	}
	return rid;
}

PlaceholderTextureLayered::~PlaceholderTextureLayered() {
	free_placeholder_rid(rid);
}

void PlaceholderTextureLayered::_bind_methods() {
	const StringName cls = get_class_static();
	ClassDB::bind_method(D_METHOD("set_size", "size"), &PlaceholderTextureLayered::set_size);
	ClassDB::bind_method(D_METHOD("get_size"), &PlaceholderTextureLayered::get_size);
	ClassDB::bind_method(D_METHOD("set_layers", "layers"), &PlaceholderTextureLayered::set_layers);
	ClassDB::add_property(cls, PropertyInfo(Variant::VECTOR2I, "size", PROPERTY_HINT_NONE, "suffix:px"), "set_size", "get_size");
	ClassDB::add_property(cls, PropertyInfo(Variant::INT, "layers", PROPERTY_HINT_RANGE, "1,4096"), "set_layers", "get_layers");
}
