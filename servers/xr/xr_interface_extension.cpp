#include "servers/xr/xr_interface_extension.h"

// Each relay: the override's answer, or the default when nothing overrides.
#define XR_RELAY(m_type, m_default, m_call) \
	m_type ret = m_default;                 \
	m_call;                                 \
	return ret;

StringName XRInterfaceExtension::get_name() const { XR_RELAY(StringName, StringName("Unknown"), _vxvirtual__get_name_call(ret)) }
uint32_t XRInterfaceExtension::get_capabilities() const { XR_RELAY(uint32_t, XR_NONE, _vxvirtual__get_capabilities_call(ret)) }
bool XRInterfaceExtension::is_initialized() const { XR_RELAY(bool, false, _vxvirtual__is_initialized_call(ret)) }
bool XRInterfaceExtension::initialize() { XR_RELAY(bool, false, _vxvirtual__initialize_call(ret)) }
void XRInterfaceExtension::uninitialize() { _vxvirtual__uninitialize_call(); }
Dictionary XRInterfaceExtension::get_system_info() { XR_RELAY(Dictionary, Dictionary(), _vxvirtual__get_system_info_call(ret)) }
PackedStringArray XRInterfaceExtension::get_suggested_tracker_names() const { XR_RELAY(PackedStringArray, PackedStringArray(), _vxvirtual__get_suggested_tracker_names_call(ret)) }
PackedStringArray XRInterfaceExtension::get_suggested_pose_names(const StringName &p_tracker_name) const {
	XR_RELAY(PackedStringArray, PackedStringArray(), _vxvirtual__get_suggested_pose_names_call(p_tracker_name, ret))
}
XRInterface::TrackingStatus XRInterfaceExtension::get_tracking_status() const { XR_RELAY(TrackingStatus, XR_UNKNOWN_TRACKING, _vxvirtual__get_tracking_status_call(ret)) }
void XRInterfaceExtension::trigger_haptic_pulse(const String &p_action_name, const StringName &p_tracker_name, double p_frequency, double p_amplitude, double p_duration_sec, double p_delay_sec) {
	_vxvirtual__trigger_haptic_pulse_call(p_action_name, p_tracker_name, p_frequency, p_amplitude, p_duration_sec, p_delay_sec);
}
bool XRInterfaceExtension::supports_play_area_mode(PlayAreaMode p_mode) { XR_RELAY(bool, false, _vxvirtual__supports_play_area_mode_call(p_mode, ret)) }
XRInterface::PlayAreaMode XRInterfaceExtension::get_play_area_mode() const { XR_RELAY(PlayAreaMode, XR_PLAY_AREA_UNKNOWN, _vxvirtual__get_play_area_mode_call(ret)) }
bool XRInterfaceExtension::set_play_area_mode(PlayAreaMode p_mode) { XR_RELAY(bool, false, _vxvirtual__set_play_area_mode_call(p_mode, ret)) }
PackedVector3Array XRInterfaceExtension::get_play_area() const { XR_RELAY(PackedVector3Array, PackedVector3Array(), _vxvirtual__get_play_area_call(ret)) }
bool XRInterfaceExtension::get_anchor_detection_is_enabled() const { XR_RELAY(bool, false, _vxvirtual__get_anchor_detection_is_enabled_call(ret)) }
void XRInterfaceExtension::set_anchor_detection_is_enabled(bool p_enable) { _vxvirtual__set_anchor_detection_is_enabled_call(p_enable); }
int XRInterfaceExtension::get_camera_feed_id() { XR_RELAY(int, 0, _vxvirtual__get_camera_feed_id_call(ret)) }
Transform3D XRInterfaceExtension::get_camera_transform() { XR_RELAY(Transform3D, Transform3D(), _vxvirtual__get_camera_transform_call(ret)) }
void XRInterfaceExtension::process() { _vxvirtual__process_call(); }
Vector2 XRInterfaceExtension::get_render_target_size() { XR_RELAY(Vector2, Vector2(), _vxvirtual__get_render_target_size_call(ret)) }
uint32_t XRInterfaceExtension::get_view_count() { XR_RELAY(uint32_t, 1, _vxvirtual__get_view_count_call(ret)) }
Transform3D XRInterfaceExtension::get_transform_for_view(uint32_t p_view, const Transform3D &p_cam_transform) {
	XR_RELAY(Transform3D, Transform3D(), _vxvirtual__get_transform_for_view_call(p_view, p_cam_transform, ret))
}
RID XRInterfaceExtension::get_color_texture() { XR_RELAY(RID, RID(), _vxvirtual__get_color_texture_call(ret)) }
RID XRInterfaceExtension::get_depth_texture() { XR_RELAY(RID, RID(), _vxvirtual__get_depth_texture_call(ret)) }
RID XRInterfaceExtension::get_velocity_texture() { XR_RELAY(RID, RID(), _vxvirtual__get_velocity_texture_call(ret)) }
void XRInterfaceExtension::pre_render() { _vxvirtual__pre_render_call(); }
bool XRInterfaceExtension::pre_draw_viewport(RID p_render_target) { XR_RELAY(bool, true, _vxvirtual__pre_draw_viewport_call(p_render_target, ret)) }
void XRInterfaceExtension::end_frame() { _vxvirtual__end_frame_call(); }
RID XRInterfaceExtension::get_vrs_texture() { XR_RELAY(RID, XRInterface::get_vrs_texture(), _vxvirtual__get_vrs_texture_call(ret)) }
XRInterface::VRSTextureFormat XRInterfaceExtension::get_vrs_texture_format() { XR_RELAY(VRSTextureFormat, XR_VRS_TEXTURE_FORMAT_UNIFIED, _vxvirtual__get_vrs_texture_format_call(ret)) }

#undef XR_RELAY

Projection XRInterfaceExtension::get_projection_for_view(uint32_t p_view, double p_aspect, double p_z_near, double p_z_far) {
	PackedFloat64Array arr;
	if (!_vxvirtual__get_projection_for_view_call(p_view, p_aspect, p_z_near, p_z_far, arr)) {
		return Projection();
	}
	ERR_FAIL_COND_V_MSG(arr.size() != 16, Projection(), "Projection matrix must contain 16 floats");
	Projection projection;
	for (int i = 0; i < 16; i++) {
		projection.columns[i / 4][i % 4] = real_t(arr[i]);
	}
	return projection;
}

Vector<ScreenBlit> XRInterfaceExtension::post_draw_viewport(RID p_render_target, const Rect2 &p_screen_rect) {
	blits.clear();
	can_add_blits = true;
	_vxvirtual__post_draw_viewport_call(p_render_target, p_screen_rect);
	can_add_blits = false;
	return blits;
}

void XRInterfaceExtension::add_blit(RID p_render_target, Rect2 p_src_rect, Rect2i p_dst_rect, bool p_use_layer, uint32_t p_layer, bool p_apply_lens_distortion,
		Vector2 p_eye_center, double p_k1, double p_k2, double p_upscale, double p_aspect_ratio) {
	ERR_FAIL_COND_MSG(!can_add_blits, "add_blit can only be called from an XR plugin from within _post_draw_viewport!");
	ScreenBlit blit;
	blit.render_target = p_render_target;
	blit.src_rect = p_src_rect;
	blit.dst_rect = p_dst_rect;
	blit.use_layer = p_use_layer;
	blit.layer = p_layer;
	blit.apply_lens_distortion = p_apply_lens_distortion;
	blit.eye_center = p_eye_center;
	blit.k1 = float(p_k1);
	blit.k2 = float(p_k2);
	blit.upscale = float(p_upscale);
	blit.aspect_ratio = float(p_aspect_ratio);
	blits.push_back(blit);
}

RID XRInterfaceExtension::get_render_target_texture(RID p_render_target) {
	// The device renderer's texture storage does not exist in this build, as
	// under the compatibility renderer.
	(void)p_render_target;
	_err_print_error(FUNCTION_STR, __FILE__, __LINE__, "Parameter \"texture_storage\" is null.", "Texture storage not setup");
	return RID();
}

void XRInterfaceExtension::_bind_methods() {
	VXVIRTUAL_BIND(_get_name);
	VXVIRTUAL_BIND(_get_capabilities);
	VXVIRTUAL_BIND(_is_initialized);
	VXVIRTUAL_BIND(_initialize);
	VXVIRTUAL_BIND(_uninitialize);
	VXVIRTUAL_BIND(_get_system_info);
	VXVIRTUAL_BIND(_supports_play_area_mode, "mode");
	VXVIRTUAL_BIND(_get_play_area_mode);
	VXVIRTUAL_BIND(_set_play_area_mode, "mode");
	VXVIRTUAL_BIND(_get_play_area);
	VXVIRTUAL_BIND(_get_render_target_size);
	VXVIRTUAL_BIND(_get_view_count);
	VXVIRTUAL_BIND(_get_camera_transform);
	VXVIRTUAL_BIND(_get_transform_for_view, "view", "cam_transform");
	VXVIRTUAL_BIND(_get_projection_for_view, "view", "aspect", "z_near", "z_far");
	VXVIRTUAL_BIND(_get_vrs_texture);
	VXVIRTUAL_BIND(_get_vrs_texture_format);
	VXVIRTUAL_BIND(_process);
	VXVIRTUAL_BIND(_pre_render);
	VXVIRTUAL_BIND(_pre_draw_viewport, "render_target");
	VXVIRTUAL_BIND(_post_draw_viewport, "render_target", "screen_rect");
	VXVIRTUAL_BIND(_end_frame);
	VXVIRTUAL_BIND(_get_suggested_tracker_names);
	VXVIRTUAL_BIND(_get_suggested_pose_names, "tracker_name");
	VXVIRTUAL_BIND(_get_tracking_status);
	VXVIRTUAL_BIND(_trigger_haptic_pulse, "action_name", "tracker_name", "frequency", "amplitude", "duration_sec", "delay_sec");
	VXVIRTUAL_BIND(_get_anchor_detection_is_enabled);
	VXVIRTUAL_BIND(_set_anchor_detection_is_enabled, "enabled");
	VXVIRTUAL_BIND(_get_camera_feed_id);
	VXVIRTUAL_BIND(_get_color_texture);
	VXVIRTUAL_BIND(_get_depth_texture);
	VXVIRTUAL_BIND(_get_velocity_texture);

	ClassDB::bind_method(D_METHOD("get_color_texture"), &XRInterfaceExtension::get_color_texture);
	ClassDB::bind_method(D_METHOD("get_depth_texture"), &XRInterfaceExtension::get_depth_texture);
	ClassDB::bind_method(D_METHOD("get_velocity_texture"), &XRInterfaceExtension::get_velocity_texture);
	ClassDB::bind_method(D_METHOD("add_blit", "render_target", "src_rect", "dst_rect", "use_layer", "layer", "apply_lens_distortion", "eye_center", "k1", "k2", "upscale", "aspect_ratio"), &XRInterfaceExtension::add_blit);
	ClassDB::bind_method(D_METHOD("get_render_target_texture", "render_target"), &XRInterfaceExtension::get_render_target_texture);
}
