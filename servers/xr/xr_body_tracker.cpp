#include "servers/xr/xr_body_tracker.h"

void XRBodyTracker::set_tracker_type(XRServer::TrackerType p_type) {
	ERR_FAIL_COND_MSG(p_type != XRServer::TRACKER_BODY, "XRBodyTracker must be of type TRACKER_BODY.");
}

void XRBodyTracker::set_tracker_hand(TrackerHand p_hand) {
	ERR_FAIL_COND_MSG(p_hand != XRPositionalTracker::TRACKER_HAND_UNKNOWN, "XRBodyTracker cannot specify hand.");
}

void XRBodyTracker::set_joint_flags(Joint p_joint, int64_t p_flags) {
	if (XR_TRACKER_INDEX_OK(p_joint, JOINT_MAX)) {
		joint_flags[p_joint] = p_flags;
	}
}

int64_t XRBodyTracker::get_joint_flags(Joint p_joint) const {
	return XR_TRACKER_INDEX_OK(p_joint, JOINT_MAX) ? joint_flags[p_joint] : 0;
}

void XRBodyTracker::set_joint_transform(Joint p_joint, const Transform3D &p_transform) {
	if (XR_TRACKER_INDEX_OK(p_joint, JOINT_MAX)) {
		joint_transforms[p_joint] = p_transform;
	}
}

Transform3D XRBodyTracker::get_joint_transform(Joint p_joint) const {
	return XR_TRACKER_INDEX_OK(p_joint, JOINT_MAX) ? joint_transforms[p_joint] : Transform3D();
}

void XRBodyTracker::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_has_tracking_data", "has_data"), &XRBodyTracker::set_has_tracking_data);
	ClassDB::bind_method(D_METHOD("get_has_tracking_data"), &XRBodyTracker::get_has_tracking_data);
	ClassDB::bind_method(D_METHOD("set_body_flags", "flags"), &XRBodyTracker::set_body_flags);
	ClassDB::bind_method(D_METHOD("get_body_flags"), &XRBodyTracker::get_body_flags);
	ClassDB::bind_method(D_METHOD("set_joint_flags", "joint", "flags"), &XRBodyTracker::set_joint_flags);
	ClassDB::bind_method(D_METHOD("get_joint_flags", "joint"), &XRBodyTracker::get_joint_flags);
	ClassDB::bind_method(D_METHOD("set_joint_transform", "joint", "transform"), &XRBodyTracker::set_joint_transform);
	ClassDB::bind_method(D_METHOD("get_joint_transform", "joint"), &XRBodyTracker::get_joint_transform);

	const StringName cls = get_class_static();
	ClassDB::add_property(cls, PropertyInfo(Variant::BOOL, "has_tracking_data"), "set_has_tracking_data", "get_has_tracking_data");
	ClassDB::add_property(cls, PropertyInfo(Variant::INT, "body_flags", PROPERTY_HINT_FLAGS, "Upper Body,Lower Body,Hands"), "set_body_flags", "get_body_flags");

	ClassDB::bind_integer_constant(cls, "BodyFlags", "BODY_FLAG_UPPER_BODY_SUPPORTED", BODY_FLAG_UPPER_BODY_SUPPORTED, true);
	ClassDB::bind_integer_constant(cls, "BodyFlags", "BODY_FLAG_LOWER_BODY_SUPPORTED", BODY_FLAG_LOWER_BODY_SUPPORTED, true);
	ClassDB::bind_integer_constant(cls, "BodyFlags", "BODY_FLAG_HANDS_SUPPORTED", BODY_FLAG_HANDS_SUPPORTED, true);
#define XR_BODY_TRACKER_BIND_JOINT(m_name) ClassDB::bind_integer_constant(cls, "Joint", #m_name, m_name);
	XR_BODY_TRACKER_JOINTS(XR_BODY_TRACKER_BIND_JOINT)
#undef XR_BODY_TRACKER_BIND_JOINT
	ClassDB::bind_integer_constant(cls, "Joint", "JOINT_MAX", JOINT_MAX);
	ClassDB::bind_integer_constant(cls, "JointFlags", "JOINT_FLAG_ORIENTATION_VALID", JOINT_FLAG_ORIENTATION_VALID, true);
	ClassDB::bind_integer_constant(cls, "JointFlags", "JOINT_FLAG_ORIENTATION_TRACKED", JOINT_FLAG_ORIENTATION_TRACKED, true);
	ClassDB::bind_integer_constant(cls, "JointFlags", "JOINT_FLAG_POSITION_VALID", JOINT_FLAG_POSITION_VALID, true);
	ClassDB::bind_integer_constant(cls, "JointFlags", "JOINT_FLAG_POSITION_TRACKED", JOINT_FLAG_POSITION_TRACKED, true);
}
