// The tracker of one articulated hand: flags, transform, radius and
// velocities for each of 26 joints, whether tracking data is present and
// where it comes from. Values are stored exactly as given; the type stays
// TRACKER_HAND and the hand is always left or right. No lock.
#pragma once

#include "servers/xr/xr_tracker.h"

// The joints in value order.
#define XR_HAND_TRACKER_JOINTS(X) \
	X(HAND_JOINT_PALM) \
	X(HAND_JOINT_WRIST) \
	X(HAND_JOINT_THUMB_METACARPAL) \
	X(HAND_JOINT_THUMB_PHALANX_PROXIMAL) \
	X(HAND_JOINT_THUMB_PHALANX_DISTAL) \
	X(HAND_JOINT_THUMB_TIP) \
	X(HAND_JOINT_INDEX_FINGER_METACARPAL) \
	X(HAND_JOINT_INDEX_FINGER_PHALANX_PROXIMAL) \
	X(HAND_JOINT_INDEX_FINGER_PHALANX_INTERMEDIATE) \
	X(HAND_JOINT_INDEX_FINGER_PHALANX_DISTAL) \
	X(HAND_JOINT_INDEX_FINGER_TIP) \
	X(HAND_JOINT_MIDDLE_FINGER_METACARPAL) \
	X(HAND_JOINT_MIDDLE_FINGER_PHALANX_PROXIMAL) \
	X(HAND_JOINT_MIDDLE_FINGER_PHALANX_INTERMEDIATE) \
	X(HAND_JOINT_MIDDLE_FINGER_PHALANX_DISTAL) \
	X(HAND_JOINT_MIDDLE_FINGER_TIP) \
	X(HAND_JOINT_RING_FINGER_METACARPAL) \
	X(HAND_JOINT_RING_FINGER_PHALANX_PROXIMAL) \
	X(HAND_JOINT_RING_FINGER_PHALANX_INTERMEDIATE) \
	X(HAND_JOINT_RING_FINGER_PHALANX_DISTAL) \
	X(HAND_JOINT_RING_FINGER_TIP) \
	X(HAND_JOINT_PINKY_FINGER_METACARPAL) \
	X(HAND_JOINT_PINKY_FINGER_PHALANX_PROXIMAL) \
	X(HAND_JOINT_PINKY_FINGER_PHALANX_INTERMEDIATE) \
	X(HAND_JOINT_PINKY_FINGER_PHALANX_DISTAL) \
	X(HAND_JOINT_PINKY_FINGER_TIP)

class XRHandTracker : public XRPositionalTracker {
	VXCLASS(XRHandTracker, XRPositionalTracker);

public:
	enum HandTrackingSource {
		HAND_TRACKING_SOURCE_UNKNOWN,
		HAND_TRACKING_SOURCE_UNOBSTRUCTED,
		HAND_TRACKING_SOURCE_CONTROLLER,
		HAND_TRACKING_SOURCE_NOT_TRACKED,
		HAND_TRACKING_SOURCE_MAX,
	};
#define XR_HAND_TRACKER_ENUM_ENTRY(m_name) m_name,
	enum HandJoint {
		XR_HAND_TRACKER_JOINTS(XR_HAND_TRACKER_ENUM_ENTRY)
		HAND_JOINT_MAX,
	};
#undef XR_HAND_TRACKER_ENUM_ENTRY
	enum HandJointFlags {
		HAND_JOINT_FLAG_ORIENTATION_VALID = 1,
		HAND_JOINT_FLAG_ORIENTATION_TRACKED = 2,
		HAND_JOINT_FLAG_POSITION_VALID = 4,
		HAND_JOINT_FLAG_POSITION_TRACKED = 8,
		HAND_JOINT_FLAG_LINEAR_VELOCITY_VALID = 16,
		HAND_JOINT_FLAG_ANGULAR_VELOCITY_VALID = 32,
	};

private:
	bool has_tracking_data = false;
	HandTrackingSource hand_tracking_source = HAND_TRACKING_SOURCE_UNKNOWN;
	int64_t joint_flags[HAND_JOINT_MAX] = {};
	Transform3D joint_transforms[HAND_JOINT_MAX];
	float joint_radii[HAND_JOINT_MAX] = {};
	Vector3 joint_linear_velocities[HAND_JOINT_MAX];
	Vector3 joint_angular_velocities[HAND_JOINT_MAX];

protected:
	static void _bind_methods();

public:
	void set_tracker_type(XRServer::TrackerType p_type) override;
	void set_tracker_hand(TrackerHand p_hand) override;

	void set_has_tracking_data(bool p_has_data) { has_tracking_data = p_has_data; }
	bool get_has_tracking_data() const { return has_tracking_data; }
	void set_hand_tracking_source(HandTrackingSource p_source) { hand_tracking_source = p_source; }
	HandTrackingSource get_hand_tracking_source() const { return hand_tracking_source; }
	// Joint operations refuse indexes outside 0..25 (negative ones included).
	void set_hand_joint_flags(HandJoint p_joint, int64_t p_flags);
	int64_t get_hand_joint_flags(HandJoint p_joint) const;
	void set_hand_joint_transform(HandJoint p_joint, const Transform3D &p_transform);
	Transform3D get_hand_joint_transform(HandJoint p_joint) const;
	void set_hand_joint_radius(HandJoint p_joint, float p_radius);
	float get_hand_joint_radius(HandJoint p_joint) const;
	void set_hand_joint_linear_velocity(HandJoint p_joint, const Vector3 &p_velocity);
	Vector3 get_hand_joint_linear_velocity(HandJoint p_joint) const;
	void set_hand_joint_angular_velocity(HandJoint p_joint, const Vector3 &p_velocity);
	Vector3 get_hand_joint_angular_velocity(HandJoint p_joint) const;

	XRHandTracker() {
		type = XRServer::TRACKER_HAND;
		hand = TRACKER_HAND_LEFT;
	}
};

VARIANT_ENUM_CAST(XRHandTracker::HandTrackingSource);
VARIANT_ENUM_CAST(XRHandTracker::HandJoint);
VARIANT_ENUM_CAST(XRHandTracker::HandJointFlags);
