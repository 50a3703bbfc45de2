// The abstract base of every XR runtime interface: the object through which
// the engine drives one XR system. Interfaces are registered with XRServer;
// at most one is primary, the one the rendering server uses for every
// viewport that renders in XR.
//
// Threads: process, the life cycle and the script-visible methods run on the
// main thread; pre_render, end_frame and the render-target operations run
// inside the rendering server's frame drawing (its own thread when it has
// one). The base takes no lock; `mutex` is for implementations.
//
// Callers skip pre_render, pre_draw_viewport and end_frame on interfaces
// that keep the base's body: an implementation that overrides one also
// answers true from the matching keeps_base_* query.
#pragma once

#include "core/math/projection.h"
#include "core/math/rect2.h"
#include "core/math/rect2i.h"
#include "core/math/transform_3d.h"
#include "core/math/vector2i.h"
#include "core/object/class_db.h"
#include "core/object/ref_counted.h"
#include "core/os/mutex.h"
#include "core/variant/dictionary.h"
#include "core/variant/variant.h"
#include "core/variant/type_info.h"
#include "servers/rendering/renderer_compositor.h"


class XRInterface : public RefCounted {
	VXCLASS(XRInterface, RefCounted);

public:
	enum Capabilities {
		XR_NONE = 0,
		XR_MONO = 1,
		XR_STEREO = 2,
		XR_QUAD = 4,
		XR_VR = 8,
		XR_AR = 16,
		XR_EXTERNAL = 32,
	};
	enum TrackingStatus {
		XR_NORMAL_TRACKING,
		XR_EXCESSIVE_MOTION,
		XR_INSUFFICIENT_FEATURES,
		XR_UNKNOWN_TRACKING,
		XR_NOT_TRACKING,
	};
	enum PlayAreaMode {
		XR_PLAY_AREA_UNKNOWN,
		XR_PLAY_AREA_3DOF,
		XR_PLAY_AREA_SITTING,
		XR_PLAY_AREA_ROOMSCALE,
		XR_PLAY_AREA_STAGE,
		XR_PLAY_AREA_CUSTOM = 0x7FFFFFFF,
	};
	enum EnvironmentBlendMode {
		XR_ENV_BLEND_MODE_OPAQUE,
		XR_ENV_BLEND_MODE_ADDITIVE,
		XR_ENV_BLEND_MODE_ALPHA_BLEND,
	};
	enum VRSTextureFormat {
		XR_VRS_TEXTURE_FORMAT_UNIFIED,
		XR_VRS_TEXTURE_FORMAT_FRAGMENT_SHADING_RATE,
		XR_VRS_TEXTURE_FORMAT_FRAGMENT_DENSITY_MAP,
	};

protected:
	Mutex mutex;

	static void _bind_methods();

public:
	virtual StringName get_name() const = 0;
	virtual uint32_t get_capabilities() const = 0;
	virtual bool is_initialized() const = 0;
	virtual bool initialize() = 0;
	virtual void uninitialize() = 0;
	virtual Dictionary get_system_info() = 0;
	virtual PackedStringArray get_suggested_tracker_names() const { return PackedStringArray(); }
	virtual PackedStringArray get_suggested_pose_names(const StringName &) const { return PackedStringArray(); }
	virtual TrackingStatus get_tracking_status() const { return XR_UNKNOWN_TRACKING; }
	virtual void trigger_haptic_pulse(const String &, const StringName &, double, double, double, double) {}
	virtual bool supports_play_area_mode(PlayAreaMode p_mode) { return p_mode == XR_PLAY_AREA_UNKNOWN; }
	virtual PlayAreaMode get_play_area_mode() const { return XR_PLAY_AREA_UNKNOWN; }
	virtual bool set_play_area_mode(PlayAreaMode p_mode) { return p_mode == XR_PLAY_AREA_UNKNOWN; }
	virtual PackedVector3Array get_play_area() const { return PackedVector3Array(); }
	virtual bool get_anchor_detection_is_enabled() const { return false; }
	virtual void set_anchor_detection_is_enabled(bool) {}
	virtual int get_camera_feed_id() { return 0; }
	virtual Transform3D get_camera_transform() = 0;
	virtual void process() = 0;
	virtual Vector2 get_render_target_size() = 0;
	virtual uint32_t get_view_count() = 0;
	virtual Transform3D get_transform_for_view(uint32_t p_view, const Transform3D &p_cam_transform) = 0;
	virtual Projection get_projection_for_view(uint32_t p_view, double p_aspect, double p_z_near, double p_z_far) = 0;
	virtual RID get_color_texture() { return RID(); }
	virtual RID get_depth_texture() { return RID(); }
	virtual RID get_velocity_texture() { return RID(); }
	virtual RID get_velocity_depth_texture() { return RID(); }
	virtual Vector2i get_velocity_target_size() { return Vector2i(); }
	virtual Rect2i get_render_region() { return Rect2i(); }
	virtual void pre_render() {}
	// False skips drawing the viewport this frame.
	virtual bool pre_draw_viewport(RID) { return true; }
	virtual Vector<ScreenBlit> post_draw_viewport(RID p_render_target, const Rect2 &p_screen_rect) = 0;
	virtual void end_frame() {}
	virtual bool is_passthrough_supported() { return false; }
	virtual bool is_passthrough_enabled() { return false; }
	virtual bool start_passthrough() { return false; }
	virtual void stop_passthrough() {}
	virtual Array get_supported_environment_blend_modes();
	virtual EnvironmentBlendMode get_environment_blend_mode() const { return XR_ENV_BLEND_MODE_OPAQUE; }
	virtual bool set_environment_blend_mode(EnvironmentBlendMode) { return false; }
	virtual RID get_vrs_texture() { return RID(); }
	virtual VRSTextureFormat get_vrs_texture_format() { return XR_VRS_TEXTURE_FORMAT_UNIFIED; }

	// Whether the interface keeps the base's do-nothing body, so the caller
	// may skip the call. An implementation that overrides the operation
	// overrides its query to answer false.
	virtual bool keeps_base_pre_render() const { return true; }
	virtual bool keeps_base_pre_draw_viewport() const { return true; }
	virtual bool keeps_base_end_frame() const { return true; }

	// Through the XR server; false (reported) without one.
	bool is_primary();
	// Refuses to make an uninitialised interface primary; clearing the flag
	// of an interface that is not primary changes nothing.
	void set_primary(bool p_primary);
};

VARIANT_ENUM_CAST(XRInterface::Capabilities);
VARIANT_ENUM_CAST(XRInterface::TrackingStatus);
VARIANT_ENUM_CAST(XRInterface::PlayAreaMode);
VARIANT_ENUM_CAST(XRInterface::EnvironmentBlendMode);
VARIANT_ENUM_CAST(XRInterface::VRSTextureFormat);
