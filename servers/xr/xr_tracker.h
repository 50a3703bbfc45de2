// The objects the XR server keeps in its tracker registry. XRTracker carries
// a type, a name (the registry key) and a description; XRPositionalTracker
// adds a hand, a device profile, named poses that persist once created, and
// the deprecated named inputs with their change signals. XRControllerTracker
// is the positional tracker of a controller, the supported home of inputs.
//
// No operation locks; the mutexes are for derived classes. Trackers are
// written by the XR interface that owns them and read on the main thread.
#pragma once

#include "core/os/mutex.h"
#include "core/templates/hash_map.h"
#include "servers/xr/xr_pose.h"
#include "servers/xr/xr_server.h"

class XRTracker : public RefCounted {
	VXCLASS(XRTracker, RefCounted);

protected:
	Mutex mutex;
	XRServer::TrackerType type = XRServer::TRACKER_UNKNOWN;
	StringName name = "Unknown";
	String description;

	static void _bind_methods();

public:
	XRServer::TrackerType get_tracker_type() const { return type; }
	// Any value is stored.
	virtual void set_tracker_type(XRServer::TrackerType p_type) { type = p_type; }
	StringName get_tracker_name() const { return name; }
	// Renaming a registered tracker does not re-key the XR server's registry.
	void set_tracker_name(const StringName &p_name) { name = p_name; }
	String get_tracker_desc() const { return description; }
	void set_tracker_desc(const String &p_desc) { description = p_desc; }
};

class XRPositionalTracker : public XRTracker {
	VXCLASS(XRPositionalTracker, XRTracker);

public:
	enum TrackerHand {
		TRACKER_HAND_UNKNOWN,
		TRACKER_HAND_LEFT,
		TRACKER_HAND_RIGHT,
		TRACKER_HAND_MAX,
	};

protected:
	Mutex positional_mutex;
	String profile;
	TrackerHand hand = TRACKER_HAND_UNKNOWN;
	HashMap<StringName, Ref<XRPose>> poses;
	HashMap<StringName, Variant> inputs;

	static void _bind_methods();

public:
	String get_tracker_profile() const { return profile; }
	// Emits "profile_changed" only when the profile differs.
	void set_tracker_profile(const String &p_profile);
	TrackerHand get_tracker_hand() const { return hand; }
	// Refuses values outside 0..2 with an index error.
	virtual void set_tracker_hand(TrackerHand p_hand);

	bool has_pose(const StringName &p_name) const { return poses.has(p_name); }
	// Null when the name was never set.
	Ref<XRPose> get_pose(const StringName &p_name) const;
	void invalidate_pose(const StringName &p_name);
	// Creates the pose on first use; emits "pose_changed" on every call.
	void set_pose(const StringName &p_name, const Transform3D &p_transform, const Vector3 &p_linear_velocity, const Vector3 &p_angular_velocity, XRPose::TrackingConfidence p_tracking_confidence);

	// Deprecated outside XRControllerTracker (warned once per process).
	Variant get_input(const StringName &p_name) const;
	void set_input(const StringName &p_name, const Variant &p_value);
};

VARIANT_ENUM_CAST(XRPositionalTracker::TrackerHand);

class XRControllerTracker : public XRPositionalTracker {
	VXCLASS(XRControllerTracker, XRPositionalTracker);

public:
	XRControllerTracker() { type = XRServer::TRACKER_CONTROLLER; }
};

// Index check of the trackers' per-entry tables: the index is compared as an
// unsigned 32-bit number, so a negative one fails too and is reported as its
// unsigned value. Reports for the calling function; false when out of range.
bool xr_tracker_index_ok(const char *p_function, const char *p_file, int p_line, uint32_t p_index, uint32_t p_size, const char *p_index_name, const char *p_size_name);
#define XR_TRACKER_INDEX_OK(m_index, m_size) xr_tracker_index_ok(FUNCTION_STR, __FILE__, __LINE__, uint32_t(m_index), uint32_t(m_size), #m_index, #m_size)
