#include "servers/xr/xr_hand_tracker.h"

#include <type_traits>

void XRHandTracker::set_tracker_type(XRServer::TrackerType p_type) {
	ERR_FAIL_COND_MSG(p_type != XRServer::TRACKER_HAND, "XRHandTracker must be of type TRACKER_HAND.");
}

void XRHandTracker::set_tracker_hand(TrackerHand p_hand) {
	ERR_FAIL_COND_MSG(p_hand != TRACKER_HAND_LEFT && p_hand != TRACKER_HAND_RIGHT, "XRHandTracker must specify hand.");
	hand = p_hand;
}

#define XR_HAND_JOINT_VALUE(m_type, m_set, m_get, m_array, m_empty)      \
	void XRHandTracker::m_set(HandJoint p_joint, m_type p_value) {       \
		if (XR_TRACKER_INDEX_OK(p_joint, HAND_JOINT_MAX)) {              \
			m_array[p_joint] = p_value;                                  \
		}                                                                \
	}                                                                    \
	std::remove_cvref_t<m_type> XRHandTracker::m_get(HandJoint p_joint) const { \
		return XR_TRACKER_INDEX_OK(p_joint, HAND_JOINT_MAX) ? m_array[p_joint] : m_empty; \
	}

XR_HAND_JOINT_VALUE(int64_t, set_hand_joint_flags, get_hand_joint_flags, joint_flags, 0)
XR_HAND_JOINT_VALUE(const Transform3D &, set_hand_joint_transform, get_hand_joint_transform, joint_transforms, Transform3D())
XR_HAND_JOINT_VALUE(float, set_hand_joint_radius, get_hand_joint_radius, joint_radii, 0.0f)
XR_HAND_JOINT_VALUE(const Vector3 &, set_hand_joint_linear_velocity, get_hand_joint_linear_velocity, joint_linear_velocities, Vector3())
XR_HAND_JOINT_VALUE(const Vector3 &, set_hand_joint_angular_velocity, get_hand_joint_angular_velocity, joint_angular_velocities, Vector3())

#undef XR_HAND_JOINT_VALUE

void XRHandTracker::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_has_tracking_data", "has_data"), &XRHandTracker::set_has_tracking_data);
	ClassDB::bind_method(D_METHOD("get_has_tracking_data"), &XRHandTracker::get_has_tracking_data);
	ClassDB::bind_method(D_METHOD("set_hand_tracking_source", "source"), &XRHandTracker::set_hand_tracking_source);
	ClassDB::bind_method(D_METHOD("get_hand_tracking_source"), &XRHandTracker::get_hand_tracking_source);
	ClassDB::bind_method(D_METHOD("set_hand_joint_flags", "joint", "flags"), &XRHandTracker::set_hand_joint_flags);
	ClassDB::bind_method(D_METHOD("get_hand_joint_flags", "joint"), &XRHandTracker::get_hand_joint_flags);
	ClassDB::bind_method(D_METHOD("set_hand_joint_transform", "joint", "transform"), &XRHandTracker::set_hand_joint_transform);
	ClassDB::bind_method(D_METHOD("get_hand_joint_transform", "joint"), &XRHandTracker::get_hand_joint_transform);
	ClassDB::bind_method(D_METHOD("set_hand_joint_radius", "joint", "radius"), &XRHandTracker::set_hand_joint_radius);
	ClassDB::bind_method(D_METHOD("get_hand_joint_radius", "joint"), &XRHandTracker::get_hand_joint_radius);
	ClassDB::bind_method(D_METHOD("set_hand_joint_linear_velocity", "joint", "linear_velocity"), &XRHandTracker::set_hand_joint_linear_velocity);
	ClassDB::bind_method(D_METHOD("get_hand_joint_linear_velocity", "joint"), &XRHandTracker::get_hand_joint_linear_velocity);
	ClassDB::bind_method(D_METHOD("set_hand_joint_angular_velocity", "joint", "angular_velocity"), &XRHandTracker::set_hand_joint_angular_velocity);
	ClassDB::bind_method(D_METHOD("get_hand_joint_angular_velocity", "joint"), &XRHandTracker::get_hand_joint_angular_velocity);

	const StringName cls = get_class_static();
	ClassDB::add_property(cls, PropertyInfo(Variant::BOOL, "has_tracking_data"), "set_has_tracking_data", "get_has_tracking_data");
	ClassDB::add_property(cls, PropertyInfo(Variant::INT, "hand_tracking_source", PROPERTY_HINT_ENUM, "Unknown,Unobstructed,Controller"), "set_hand_tracking_source", "get_hand_tracking_source");

	static const char *const sources[] = { "HAND_TRACKING_SOURCE_UNKNOWN", "HAND_TRACKING_SOURCE_UNOBSTRUCTED", "HAND_TRACKING_SOURCE_CONTROLLER",
		"HAND_TRACKING_SOURCE_NOT_TRACKED", "HAND_TRACKING_SOURCE_MAX" };
	for (int i = 0; i <= HAND_TRACKING_SOURCE_MAX; i++) {
		ClassDB::bind_integer_constant(cls, "HandTrackingSource", sources[i], i);
	}
#define XR_HAND_TRACKER_BIND_JOINT(m_name) ClassDB::bind_integer_constant(cls, "HandJoint", #m_name, m_name);
	XR_HAND_TRACKER_JOINTS(XR_HAND_TRACKER_BIND_JOINT)
#undef XR_HAND_TRACKER_BIND_JOINT
	ClassDB::bind_integer_constant(cls, "HandJoint", "HAND_JOINT_MAX", HAND_JOINT_MAX);
	ClassDB::bind_integer_constant(cls, "HandJointFlags", "HAND_JOINT_FLAG_ORIENTATION_VALID", HAND_JOINT_FLAG_ORIENTATION_VALID, true);
	ClassDB::bind_integer_constant(cls, "HandJointFlags", "HAND_JOINT_FLAG_ORIENTATION_TRACKED", HAND_JOINT_FLAG_ORIENTATION_TRACKED, true);
	ClassDB::bind_integer_constant(cls, "HandJointFlags", "HAND_JOINT_FLAG_POSITION_VALID", HAND_JOINT_FLAG_POSITION_VALID, true);
	ClassDB::bind_integer_constant(cls, "HandJointFlags", "HAND_JOINT_FLAG_POSITION_TRACKED", HAND_JOINT_FLAG_POSITION_TRACKED, true);
	ClassDB::bind_integer_constant(cls, "HandJointFlags", "HAND_JOINT_FLAG_LINEAR_VELOCITY_VALID", HAND_JOINT_FLAG_LINEAR_VELOCITY_VALID, true);
	ClassDB::bind_integer_constant(cls, "HandJointFlags", "HAND_JOINT_FLAG_ANGULAR_VELOCITY_VALID", HAND_JOINT_FLAG_ANGULAR_VELOCITY_VALID, true);
}
