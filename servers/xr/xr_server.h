// The process-wide registry of everything XR: the interfaces (one per XR
// runtime), the primary interface that drives the head-mounted display, the
// trackers that interfaces publish by name, and the mapping from tracking
// space to the world (world scale, world origin, reference frame).
//
// Threads: every script-visible operation and process() run on the main
// thread and use the main copies of the three spatial values; pre_render()
// and end_frame() run on the render thread (the main thread when the
// rendering server has none) and the getters there read the render copies,
// which change only through calls queued on the render thread. The interface
// list is guarded by `interfaces_mutex`; the render-thread walks take a
// snapshot of it, so registering or removing interfaces meanwhile is safe.
#pragma once

#include "core/math/transform_3d.h"
#include "core/object/class_db.h"
#include "core/object/object.h"
#include "core/os/mutex.h"
#include "core/variant/dictionary.h"
#include "core/variant/type_info.h"
#include "servers/xr/xr_interface.h"

class XRTracker;
class XRPositionalTracker;

class XRServer : public Object {
	VXCLASS(XRServer, Object);

public:
	enum XRMode {
		XR_MODE_DEFAULT,
		XR_MODE_OFF,
		XR_MODE_ON,
	};
	enum TrackerType {
		TRACKER_HEAD = 0x01,
		TRACKER_CONTROLLER = 0x02,
		TRACKER_BASESTATION = 0x04,
		TRACKER_ANCHOR = 0x08,
		TRACKER_HAND = 0x10,
		TRACKER_BODY = 0x20,
		TRACKER_FACE = 0x40,
		TRACKER_ANY_KNOWN = 0x7f,
		TRACKER_UNKNOWN = 0x80,
		TRACKER_ANY = 0xff,
	};
	enum RotationMode {
		RESET_FULL_ROTATION,
		RESET_BUT_KEEP_TILT,
		DONT_RESET_ROTATION,
	};

private:
	static XRServer *singleton;
	static XRMode xr_mode;

	mutable Mutex interfaces_mutex;
	Vector<Ref<XRInterface>> interfaces;
	Dictionary trackers;
	Ref<XRInterface> primary_interface;
	double world_scale = 1.0;
	Transform3D world_origin;
	Transform3D reference_frame;
	bool camera_locked_to_origin = false;
	double render_world_scale = 1.0;
	Transform3D render_world_origin;
	Transform3D render_reference_frame;

	static bool _on_render_thread();
	Vector<Ref<XRInterface>> _interfaces_snapshot() const;

	void _add_tracker_bind_compat(const Ref<XRPositionalTracker> &p_tracker);
	void _remove_tracker_bind_compat(const Ref<XRPositionalTracker> &p_tracker);
	Ref<XRPositionalTracker> _get_tracker_bind_compat(const StringName &p_name) const;

protected:
	static void _bind_methods();

public:
	static XRServer *get_singleton() { return singleton; }
	static XRMode get_xr_mode() { return xr_mode; }
	static void set_xr_mode(XRMode p_mode) { xr_mode = p_mode; }

	double get_world_scale() const;
	// Clamped to 0.01..1000; a NaN is refused and the scale kept.
	void set_world_scale(double p_scale);
	Transform3D get_world_origin() const;
	void set_world_origin(const Transform3D &p_world_origin);
	Transform3D get_reference_frame() const;
	void clear_reference_frame();
	void center_on_hmd(RotationMode p_rotation_mode, bool p_keep_height);
	Transform3D get_hmd_transform();
	void set_camera_locked_to_origin(bool p_enabled) { camera_locked_to_origin = p_enabled; }
	bool is_camera_locked_to_origin() const { return camera_locked_to_origin; }

	void add_interface(const Ref<XRInterface> &p_interface);
	int get_interface_count() const;
	void remove_interface(const Ref<XRInterface> &p_interface);
	// Null (reported) for a bad position.
	Ref<XRInterface> get_interface(int p_index) const;
	Array get_interfaces() const;
	Ref<XRInterface> find_interface(const String &p_name) const;
	Ref<XRInterface> get_primary_interface() const { return primary_interface; }
	void set_primary_interface(const Ref<XRInterface> &p_primary_interface);

	void add_tracker(const Ref<XRTracker> &p_tracker);
	// By name: the entry goes even when it holds another object.
	void remove_tracker(const Ref<XRTracker> &p_tracker);
	// Positional trackers whose type shares a bit with the mask.
	Dictionary get_trackers(int p_tracker_types);
	Ref<XRTracker> get_tracker(const StringName &p_name) const;

	PackedStringArray get_suggested_tracker_names() const;
	PackedStringArray get_suggested_pose_names(const StringName &p_tracker_name) const;

	// Hand a value to the render thread (main thread).
	void set_render_world_scale(double p_scale);
	void set_render_world_origin(const Transform3D &p_origin);
	void set_render_reference_frame(const Transform3D &p_frame);
	// Store a value in the render copy (render thread).
	static void _set_render_world_scale(double p_scale);
	static void _set_render_world_origin(const Transform3D &p_origin);
	static void _set_render_reference_frame(const Transform3D &p_frame);

	void process();
	void pre_render();
	void end_frame();

	XRServer();
	~XRServer() override;
};

VARIANT_ENUM_CAST(XRServer::XRMode);
VARIANT_ENUM_CAST(XRServer::TrackerType);
VARIANT_ENUM_CAST(XRServer::RotationMode);
