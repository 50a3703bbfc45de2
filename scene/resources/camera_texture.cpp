#include "scene/resources/camera_texture.h"

#include "core/object/callable_method_pointer.h"
#include "core/object/class_db.h"
#include "servers/rendering/rendering_server.h"

void CameraTexture::_notify() {
	notify_property_list_changed();
	callable_mp((Resource *)this, &Resource::emit_changed).call_deferred();
}

void CameraTexture::set_camera_feed_id(int p_new_id) {
	camera_feed_id = p_new_id;
	_notify();
}

void CameraTexture::set_which_feed(int p_which) {
	which_feed = p_which;
	_notify();
}

void CameraTexture::set_camera_active(bool p_active) {
	// Without a feed nothing happens at all; no feed exists yet.
	(void)p_active;
}

RID CameraTexture::get_rid() const {
	return texture_rid::placeholder_2d(_texture);
}

Ref<Image> CameraTexture::get_image() const {
	return RenderingServer::get_singleton()->texture_2d_get(get_rid());
}

CameraTexture::~CameraTexture() {
	texture_rid::free(_texture);
}

void CameraTexture::_bind_methods() {
	const StringName cls = get_class_static();
	ClassDB::bind_method(D_METHOD("set_camera_feed_id", "feed_id"), &CameraTexture::set_camera_feed_id);
	ClassDB::bind_method(D_METHOD("get_camera_feed_id"), &CameraTexture::get_camera_feed_id);
	ClassDB::bind_method(D_METHOD("set_which_feed", "which_feed"), &CameraTexture::set_which_feed);
	ClassDB::bind_method(D_METHOD("get_which_feed"), &CameraTexture::get_which_feed);
	ClassDB::bind_method(D_METHOD("set_camera_active", "active"), &CameraTexture::set_camera_active);
	ClassDB::bind_method(D_METHOD("get_camera_active"), &CameraTexture::get_camera_active);
	ClassDB::add_property(cls, PropertyInfo(Variant::INT, "camera_feed_id"), "set_camera_feed_id", "get_camera_feed_id");
	ClassDB::add_property(cls, PropertyInfo(Variant::INT, "which_feed"), "set_which_feed", "get_which_feed");
	ClassDB::add_property(cls, PropertyInfo(Variant::BOOL, "camera_is_active"), "set_camera_active", "get_camera_active");
}
