#include "servers/camera/camera_feed.h"

#include "core/object/class_db.h"
#include "core/object/message_queue.h"
#include "servers/rendering/rendering_server.h"

void CameraFeed::_bind_methods() {
	ClassDB::bind_method(D_METHOD("get_id"), &CameraFeed::get_id);
	ClassDB::bind_method(D_METHOD("is_active"), &CameraFeed::is_active);
	ClassDB::bind_method(D_METHOD("set_active", "active"), &CameraFeed::set_active);
	ClassDB::bind_method(D_METHOD("get_name"), &CameraFeed::get_name);
	ClassDB::bind_method(D_METHOD("set_name", "name"), &CameraFeed::set_name);
	ClassDB::bind_method(D_METHOD("get_position"), &CameraFeed::get_position);
	ClassDB::bind_method(D_METHOD("set_position", "position"), &CameraFeed::set_position);
	ClassDB::bind_method(D_METHOD("get_transform"), &CameraFeed::get_transform);
	ClassDB::bind_method(D_METHOD("set_transform", "transform"), &CameraFeed::set_transform);
	ClassDB::bind_method(D_METHOD("set_rgb_image", "rgb_image"), &CameraFeed::set_rgb_image);
	ClassDB::bind_method(D_METHOD("set_ycbcr_image", "ycbcr_image"), &CameraFeed::set_ycbcr_image);
	ClassDB::bind_method(D_METHOD("set_ycbcr_images", "y_image", "cbcr_image"), &CameraFeed::set_ycbcr_images);
	ClassDB::bind_method(D_METHOD("set_external", "width", "height"), &CameraFeed::set_external);
	ClassDB::bind_method(D_METHOD("get_texture_tex_id", "feed_image_type"), &CameraFeed::get_texture_tex_id);
	ClassDB::bind_method(D_METHOD("get_datatype"), &CameraFeed::get_datatype);
	ClassDB::bind_method(D_METHOD("get_formats"), &CameraFeed::get_formats);
	ClassDB::bind_method(D_METHOD("set_format", "index", "parameters"), &CameraFeed::set_format);

	VXVIRTUAL_BIND(_activate_feed);
	VXVIRTUAL_BIND(_deactivate_feed);

	const StringName cls = get_class_static();
	ClassDB::add_signal(cls, MethodInfo("frame_changed"));
	ClassDB::add_signal(cls, MethodInfo("format_changed"));

	ClassDB::add_property_group(cls, "Feed", "feed_");
	ClassDB::add_property(cls, PropertyInfo(Variant::BOOL, "feed_is_active"), "set_active", "is_active");
	ClassDB::add_property(cls, PropertyInfo(Variant::TRANSFORM2D, "feed_transform"), "set_transform", "get_transform");
	ClassDB::add_property(cls, PropertyInfo(Variant::ARRAY, "formats"), StringName(), "get_formats");

	ClassDB::bind_integer_constant(cls, "FeedDataType", "FEED_NOIMAGE", FEED_NOIMAGE);
	ClassDB::bind_integer_constant(cls, "FeedDataType", "FEED_RGB", FEED_RGB);
	ClassDB::bind_integer_constant(cls, "FeedDataType", "FEED_YCBCR", FEED_YCBCR);
	ClassDB::bind_integer_constant(cls, "FeedDataType", "FEED_YCBCR_SEP", FEED_YCBCR_SEP);
	ClassDB::bind_integer_constant(cls, "FeedDataType", "FEED_EXTERNAL", FEED_EXTERNAL);
	ClassDB::bind_integer_constant(cls, "FeedPosition", "FEED_UNSPECIFIED", FEED_UNSPECIFIED);
	ClassDB::bind_integer_constant(cls, "FeedPosition", "FEED_FRONT", FEED_FRONT);
	ClassDB::bind_integer_constant(cls, "FeedPosition", "FEED_BACK", FEED_BACK);
}

void CameraFeed::_setup() {
	CameraServer *server = CameraServer::get_singleton();
	if (server) {
		id = server->find_free_id();
	} else {
		// A feed made before the camera server exists or after it is gone.
		_err_print_error("CameraFeed", __FILE__, __LINE__, "Parameter \"CameraServer::get_singleton()\" is null.", "The feed takes id 0.");
		id = 0;
	}
	format_changed_name = StringName("format_changed");
	frame_changed_name = StringName("frame_changed");
	// Flips the picture vertically onto the screen.
	transform = Transform2D(1.0, 0.0, 0.0, -1.0, 0.0, 1.0);
	RenderingServer *rs = RenderingServer::get_singleton();
	ERR_FAIL_NULL(rs);
	texture[0] = rs->texture_2d_placeholder_create();
	texture[1] = rs->texture_2d_placeholder_create();
}

CameraFeed::CameraFeed() {
	name = "???";
	datatype = FEED_RGB;
	position = FEED_UNSPECIFIED;
	_setup();
}

CameraFeed::CameraFeed(const String &p_name, FeedPosition p_position) {
	name = p_name;
	datatype = FEED_NOIMAGE;
	position = p_position;
	_setup();
}

CameraFeed::~CameraFeed() {
	ERR_FAIL_NULL(RenderingServer::get_singleton());
	RenderingServer *rs = RenderingServer::get_singleton();
	rs->free(texture[0]);
	rs->free(texture[1]);
}

void CameraFeed::set_active(bool p_is_active) {
	if (p_is_active == active) {
		return;
	}
	if (p_is_active) {
		if (activate_feed()) {
			active = true;
		}
	} else {
		deactivate_feed();
		active = false;
	}
}

RID CameraFeed::get_image_texture(CameraServer::FeedImage p_which) const {
	ERR_FAIL_INDEX_V(int(p_which), 2, RID());
	return texture[p_which];
}

uint64_t CameraFeed::get_texture_tex_id(CameraServer::FeedImage p_feed_image_type) const {
	ERR_FAIL_INDEX_V(int(p_feed_image_type), 2, 0);
	RenderingServer *rs = RenderingServer::get_singleton();
	ERR_FAIL_NULL_V(rs, 0);
	return rs->texture_get_native_handle(texture[p_feed_image_type], false);
}

void CameraFeed::_queue_signal(const StringName &p_name) {
	CallQueue *queue = MessageQueue::get_singleton();
	ERR_FAIL_NULL(queue);
	const Variant arg = p_name;
	const Variant *args[1] = { &arg };
	queue->push_callp(this, StringName("emit_signal"), args, 1);
}

bool CameraFeed::_begin_frame(FeedDataType p_type, int32_t p_width, int32_t p_height) {
	if (datatype == p_type && p_width == frame_width && p_height == frame_height) {
		return false;
	}
	_queue_signal(format_changed_name);
	frame_width = p_width;
	frame_height = p_height;
	return true;
}

void CameraFeed::_end_frame(FeedDataType p_type) {
	datatype = p_type;
	_queue_signal(frame_changed_name);
}

namespace {

// Gives p_texture the content of a new texture made from p_image; the RID
// others hold stays valid.
void replace_with_image(RenderingServer *p_rs, RID p_texture, const Ref<Image> &p_image) {
	p_rs->texture_replace(p_texture, p_rs->texture_2d_create(p_image));
}

} // namespace

void CameraFeed::_set_packed_image(const Ref<Image> &p_image, FeedDataType p_type) {
	if (!active) {
		return;
	}
	RenderingServer *rs = RenderingServer::get_singleton();
	ERR_FAIL_NULL(rs);
	if (_begin_frame(p_type, p_image->get_width(), p_image->get_height())) {
		replace_with_image(rs, texture[0], p_image);
	} else {
		rs->texture_2d_update(texture[0], p_image, 0);
	}
	_end_frame(p_type);
}

void CameraFeed::set_rgb_image(const Ref<Image> &p_rgb_img) {
	ERR_FAIL_COND(p_rgb_img.is_null());
	_set_packed_image(p_rgb_img, FEED_RGB);
}

void CameraFeed::set_ycbcr_image(const Ref<Image> &p_ycbcr_img) {
	ERR_FAIL_COND(p_ycbcr_img.is_null());
	_set_packed_image(p_ycbcr_img, FEED_YCBCR);
}

void CameraFeed::set_ycbcr_images(const Ref<Image> &p_y_img, const Ref<Image> &p_cbcr_img) {
	ERR_FAIL_COND(p_y_img.is_null());
	ERR_FAIL_COND(p_cbcr_img.is_null());
	if (!active) {
		return;
	}
	const int32_t cbcr_w = p_cbcr_img->get_width();
	const int32_t cbcr_h = p_cbcr_img->get_height();
	// The CbCr plane is subsampled from the Y plane, never larger.
	ERR_FAIL_COND_MSG(cbcr_w > p_y_img->get_width() || cbcr_h > p_y_img->get_height(), "The CbCr plane is larger than the Y plane.");
	RenderingServer *rs = RenderingServer::get_singleton();
	ERR_FAIL_NULL(rs);
	const bool recreate = _begin_frame(FEED_YCBCR_SEP, p_y_img->get_width(), p_y_img->get_height());
	if (recreate) {
		replace_with_image(rs, texture[0], p_y_img);
	} else {
		rs->texture_2d_update(texture[0], p_y_img, 0);
	}
	if (recreate || cbcr_w != cbcr_width || cbcr_h != cbcr_height) {
		replace_with_image(rs, texture[1], p_cbcr_img);
		cbcr_width = cbcr_w;
		cbcr_height = cbcr_h;
	} else {
		rs->texture_2d_update(texture[1], p_cbcr_img, 0);
	}
	_end_frame(FEED_YCBCR_SEP);
}

void CameraFeed::set_external(int p_width, int p_height) {
	ERR_FAIL_COND(p_width < 0 || p_height < 0);
	RenderingServer *rs = RenderingServer::get_singleton();
	ERR_FAIL_NULL(rs);
	if (_begin_frame(FEED_EXTERNAL, p_width, p_height)) {
		rs->texture_replace(texture[0], rs->texture_external_create(p_width, p_height, 0));
	}
	_end_frame(FEED_EXTERNAL);
}

bool CameraFeed::set_format(int p_index, const Dictionary &p_parameters) {
	(void)p_index;
	(void)p_parameters;
	return false;
}

Array CameraFeed::get_formats() const {
	return Array();
}

FeedFormatInfo CameraFeed::get_current_format() const {
	return FeedFormatInfo();
}

bool CameraFeed::activate_feed() {
	bool ret = true;
	if (_vxvirtual__activate_feed_call(ret)) {
		return ret;
	}
	return true;
}

void CameraFeed::deactivate_feed() {
	_vxvirtual__deactivate_feed_call();
}
