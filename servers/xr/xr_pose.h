// One named pose of a tracked device in tracking space, as an XR interface
// reports it: tracking flag, transform, velocities and confidence. Plain data
// without a lock; the owning tracker emits the change signals.
#pragma once

#include "core/math/transform_3d.h"
#include "core/object/class_db.h"
#include "core/object/ref_counted.h"
#include "core/variant/type_info.h"

class XRPose : public RefCounted {
	VXCLASS(XRPose, RefCounted);

public:
	enum TrackingConfidence {
		XR_TRACKING_CONFIDENCE_NONE,
		XR_TRACKING_CONFIDENCE_LOW,
		XR_TRACKING_CONFIDENCE_HIGH,
	};

private:
	bool has_tracking_data = false;
	StringName name;
	Transform3D transform;
	Vector3 linear_velocity;
	Vector3 angular_velocity;
	TrackingConfidence tracking_confidence = XR_TRACKING_CONFIDENCE_NONE;

protected:
	static void _bind_methods();

public:
	void set_has_tracking_data(bool p_has_tracking_data) { has_tracking_data = p_has_tracking_data; }
	bool get_has_tracking_data() const { return has_tracking_data; }
	void set_name(const StringName &p_name) { name = p_name; }
	StringName get_name() const { return name; }
	void set_transform(const Transform3D &p_transform) { transform = p_transform; }
	Transform3D get_transform() const { return transform; }
	// The transform in the XR server's frame: origin scaled by the world
	// scale, then the reference frame applied on the left. Without an XR
	// server the transform is returned unchanged, with a report.
	Transform3D get_adjusted_transform() const;
	void set_linear_velocity(const Vector3 &p_velocity) { linear_velocity = p_velocity; }
	Vector3 get_linear_velocity() const { return linear_velocity; }
	void set_angular_velocity(const Vector3 &p_velocity) { angular_velocity = p_velocity; }
	Vector3 get_angular_velocity() const { return angular_velocity; }
	void set_tracking_confidence(TrackingConfidence p_confidence) { tracking_confidence = p_confidence; }
	TrackingConfidence get_tracking_confidence() const { return tracking_confidence; }
};

VARIANT_ENUM_CAST(XRPose::TrackingConfidence);
