// The XR interface a script class or native extension class supplies: every
// operation of XRInterface that a runtime implements is relayed to an
// overridable method of the same name with a leading underscore, which the
// script instance answers first and the extension class second; without an
// override each operation gives a fixed default.
//
// It also collects the screen blits an implementation adds while its
// _post_draw_viewport runs (add_blit is refused at any other moment), on the
// thread that draws the viewport. No lock.
#pragma once

#include "core/object/vx_virtual_method.h"
#include "servers/xr/xr_interface.h"

VX_ENUM_TYPE_NAME(XRInterface::TrackingStatus)
VX_ENUM_TYPE_NAME(XRInterface::PlayAreaMode)
VX_ENUM_TYPE_NAME(XRInterface::VRSTextureFormat)

class XRInterfaceExtension : public XRInterface {
	VXCLASS(XRInterfaceExtension, XRInterface);

	bool can_add_blits = false;
	Vector<ScreenBlit> blits;

protected:
	static void _bind_methods();

	VXVIRTUAL_CONST(StringName, _get_name)
	VXVIRTUAL_CONST(uint32_t, _get_capabilities)
	VXVIRTUAL_CONST(bool, _is_initialized)
	VXVIRTUAL(bool, _initialize)
	VXVIRTUAL(void, _uninitialize)
	VXVIRTUAL_CONST(Dictionary, _get_system_info)
	VXVIRTUAL_CONST(bool, _supports_play_area_mode, XRInterface::PlayAreaMode)
	VXVIRTUAL_CONST(XRInterface::PlayAreaMode, _get_play_area_mode)
	VXVIRTUAL_CONST(bool, _set_play_area_mode, XRInterface::PlayAreaMode)
	VXVIRTUAL_CONST(PackedVector3Array, _get_play_area)
	VXVIRTUAL(Vector2, _get_render_target_size)
	VXVIRTUAL(uint32_t, _get_view_count)
	VXVIRTUAL(Transform3D, _get_camera_transform)
	VXVIRTUAL(Transform3D, _get_transform_for_view, uint32_t, const Transform3D &)
	VXVIRTUAL(PackedFloat64Array, _get_projection_for_view, uint32_t, double, double, double)
	VXVIRTUAL(RID, _get_vrs_texture)
	VXVIRTUAL(XRInterface::VRSTextureFormat, _get_vrs_texture_format)
	VXVIRTUAL(void, _process)
	VXVIRTUAL(void, _pre_render)
	VXVIRTUAL(bool, _pre_draw_viewport, RID)
	VXVIRTUAL(void, _post_draw_viewport, RID, const Rect2 &)
	VXVIRTUAL(void, _end_frame)
	VXVIRTUAL_CONST(PackedStringArray, _get_suggested_tracker_names)
	VXVIRTUAL_CONST(PackedStringArray, _get_suggested_pose_names, const StringName &)
	VXVIRTUAL_CONST(XRInterface::TrackingStatus, _get_tracking_status)
	VXVIRTUAL(void, _trigger_haptic_pulse, const String &, const StringName &, double, double, double, double)
	VXVIRTUAL_CONST(bool, _get_anchor_detection_is_enabled)
	VXVIRTUAL(void, _set_anchor_detection_is_enabled, bool)
	VXVIRTUAL_CONST(int, _get_camera_feed_id)
	VXVIRTUAL(RID, _get_color_texture)
	VXVIRTUAL(RID, _get_depth_texture)
	VXVIRTUAL(RID, _get_velocity_texture)

public:
	StringName get_name() const override;
	uint32_t get_capabilities() const override;
	bool is_initialized() const override;
	bool initialize() override;
	void uninitialize() override;
	Dictionary get_system_info() override;
	PackedStringArray get_suggested_tracker_names() const override;
	PackedStringArray get_suggested_pose_names(const StringName &p_tracker_name) const override;
	TrackingStatus get_tracking_status() const override;
	void trigger_haptic_pulse(const String &p_action_name, const StringName &p_tracker_name, double p_frequency, double p_amplitude, double p_duration_sec, double p_delay_sec) override;
	bool supports_play_area_mode(PlayAreaMode p_mode) override;
	PlayAreaMode get_play_area_mode() const override;
	bool set_play_area_mode(PlayAreaMode p_mode) override;
	PackedVector3Array get_play_area() const override;
	bool get_anchor_detection_is_enabled() const override;
	void set_anchor_detection_is_enabled(bool p_enable) override;
	int get_camera_feed_id() override;
	Transform3D get_camera_transform() override;
	void process() override;
	Vector2 get_render_target_size() override;
	uint32_t get_view_count() override;
	Transform3D get_transform_for_view(uint32_t p_view, const Transform3D &p_cam_transform) override;
	// An override's array must hold 16 values, column by column; otherwise
	// the identity is returned with a report.
	Projection get_projection_for_view(uint32_t p_view, double p_aspect, double p_z_near, double p_z_far) override;
	RID get_color_texture() override;
	RID get_depth_texture() override;
	RID get_velocity_texture() override;
	void pre_render() override;
	bool pre_draw_viewport(RID p_render_target) override;
	// The blits the override added; the list shares storage with `blits`
	// until the next post-draw step clears it.
	Vector<ScreenBlit> post_draw_viewport(RID p_render_target, const Rect2 &p_screen_rect) override;
	void end_frame() override;
	RID get_vrs_texture() override;
	VRSTextureFormat get_vrs_texture_format() override;

	bool keeps_base_pre_render() const override { return !_vxvirtual__pre_render_overridden(); }
	bool keeps_base_pre_draw_viewport() const override { return !_vxvirtual__pre_draw_viewport_overridden(); }
	bool keeps_base_end_frame() const override { return !_vxvirtual__end_frame_overridden(); }

	// Only from inside _post_draw_viewport.
	void add_blit(RID p_render_target, Rect2 p_src_rect, Rect2i p_dst_rect, bool p_use_layer, uint32_t p_layer, bool p_apply_lens_distortion,
			Vector2 p_eye_center, double p_k1, double p_k2, double p_upscale, double p_aspect_ratio);
	// The device texture behind a render target; empty (reported) while no
	// device renderer's texture storage exists.
	RID get_render_target_texture(RID p_render_target);
};
