#include "servers/xr/xr_tracker.h"

#include <atomic>

void XRTracker::_bind_methods() {
	ClassDB::bind_method(D_METHOD("get_tracker_type"), &XRTracker::get_tracker_type);
	ClassDB::bind_method(D_METHOD("set_tracker_type", "type"), &XRTracker::set_tracker_type);
	ClassDB::bind_method(D_METHOD("get_tracker_name"), &XRTracker::get_tracker_name);
	ClassDB::bind_method(D_METHOD("set_tracker_name", "name"), &XRTracker::set_tracker_name);
	ClassDB::bind_method(D_METHOD("get_tracker_desc"), &XRTracker::get_tracker_desc);
	ClassDB::bind_method(D_METHOD("set_tracker_desc", "description"), &XRTracker::set_tracker_desc);
	const StringName cls = get_class_static();
	ClassDB::add_property(cls, PropertyInfo(Variant::INT, "type"), "set_tracker_type", "get_tracker_type");
	ClassDB::add_property(cls, PropertyInfo(Variant::STRING, "name"), "set_tracker_name", "get_tracker_name");
	ClassDB::add_property(cls, PropertyInfo(Variant::STRING, "description"), "set_tracker_desc", "get_tracker_desc");
}

void XRPositionalTracker::set_tracker_profile(const String &p_profile) {
	if (profile != p_profile) {
		profile = p_profile;
		static const LazyStringName signal_name("profile_changed");
		emit_signal(signal_name, profile);
	}
}

void XRPositionalTracker::set_tracker_hand(TrackerHand p_hand) {
	ERR_FAIL_INDEX(uint32_t(p_hand), uint32_t(TRACKER_HAND_MAX));
	hand = p_hand;
}

Ref<XRPose> XRPositionalTracker::get_pose(const StringName &p_name) const {
	const Ref<XRPose> *pose = poses.getptr(p_name);
	return pose ? *pose : Ref<XRPose>();
}

void XRPositionalTracker::invalidate_pose(const StringName &p_name) {
	Ref<XRPose> *pose = poses.getptr(p_name);
	if (!pose) {
		return;
	}
	(*pose)->set_has_tracking_data(false);
	static const LazyStringName signal_name("pose_lost_tracking");
	emit_signal(signal_name, Variant(pose->ptr()));
}

void XRPositionalTracker::set_pose(const StringName &p_name, const Transform3D &p_transform, const Vector3 &p_linear_velocity, const Vector3 &p_angular_velocity, XRPose::TrackingConfidence p_tracking_confidence) {
	Ref<XRPose> *found = poses.getptr(p_name);
	Ref<XRPose> pose;
	if (found) {
		pose = *found;
	} else {
		pose.instantiate();
		pose->set_name(p_name);
		poses.insert(p_name, pose);
	}
	pose->set_has_tracking_data(true);
	pose->set_transform(p_transform);
	pose->set_linear_velocity(p_linear_velocity);
	pose->set_angular_velocity(p_angular_velocity);
	pose->set_tracking_confidence(p_tracking_confidence);
	static const LazyStringName signal_name("pose_changed");
	emit_signal(signal_name, Variant(pose.ptr()));
}

namespace {

// Once per process and method, on trackers that are not controllers.
void warn_deprecated_input(const char *p_function, const Object *p_tracker, std::atomic<bool> &r_warned, const char *p_message) {
	if (Object::cast_to<XRControllerTracker>(p_tracker) || r_warned.exchange(true)) {
		return;
	}
	_err_print_error(p_function, __FILE__, __LINE__, "This method has been deprecated and will be removed in the future.", p_message, false, ERROR_TYPE_WARNING);
}

std::atomic<bool> get_input_warned{ false };
std::atomic<bool> set_input_warned{ false };

} // namespace

Variant XRPositionalTracker::get_input(const StringName &p_name) const {
	warn_deprecated_input(FUNCTION_STR, this, get_input_warned, "The \"get_input()\" method is deprecated, use \"XRControllerTracker\" instead.");
	const Variant *value = inputs.getptr(p_name);
	return value ? *value : Variant();
}

void XRPositionalTracker::set_input(const StringName &p_name, const Variant &p_value) {
	warn_deprecated_input(FUNCTION_STR, this, set_input_warned, "The \"set_input()\" method is deprecated, use \"XRControllerTracker\" instead.");
	const Variant *old = inputs.getptr(p_name);
	if (old && old->get_type() == p_value.get_type() && *old == p_value) {
		return;
	}
	inputs[p_name] = p_value;
	switch (p_value.get_type()) {
		case Variant::BOOL: {
			static const LazyStringName pressed("button_pressed");
			static const LazyStringName released("button_released");
			emit_signal(bool(p_value) ? StringName(pressed) : StringName(released), String(p_name));
		} break;
		case Variant::FLOAT: {
			static const LazyStringName signal_name("input_float_changed");
			emit_signal(signal_name, String(p_name), p_value);
		} break;
		case Variant::VECTOR2: {
			static const LazyStringName signal_name("input_vector2_changed");
			emit_signal(signal_name, String(p_name), p_value);
		} break;
		default:
			break;
	}
}

void XRPositionalTracker::_bind_methods() {
	const StringName cls = get_class_static();
	ClassDB::bind_integer_constant(cls, "TrackerHand", "TRACKER_HAND_UNKNOWN", TRACKER_HAND_UNKNOWN);
	ClassDB::bind_integer_constant(cls, "TrackerHand", "TRACKER_HAND_LEFT", TRACKER_HAND_LEFT);
	ClassDB::bind_integer_constant(cls, "TrackerHand", "TRACKER_HAND_RIGHT", TRACKER_HAND_RIGHT);
	ClassDB::bind_integer_constant(cls, "TrackerHand", "TRACKER_HAND_MAX", TRACKER_HAND_MAX);

	ClassDB::bind_method(D_METHOD("get_tracker_profile"), &XRPositionalTracker::get_tracker_profile);
	ClassDB::bind_method(D_METHOD("set_tracker_profile", "profile"), &XRPositionalTracker::set_tracker_profile);
	ClassDB::add_property(cls, PropertyInfo(Variant::STRING, "profile"), "set_tracker_profile", "get_tracker_profile");
	ClassDB::bind_method(D_METHOD("get_tracker_hand"), &XRPositionalTracker::get_tracker_hand);
	ClassDB::bind_method(D_METHOD("set_tracker_hand", "hand"), &XRPositionalTracker::set_tracker_hand);
	ClassDB::add_property(cls, PropertyInfo(Variant::INT, "hand", PROPERTY_HINT_ENUM, "Unknown,Left,Right"), "set_tracker_hand", "get_tracker_hand");
	ClassDB::bind_method(D_METHOD("has_pose", "name"), &XRPositionalTracker::has_pose);
	ClassDB::bind_method(D_METHOD("get_pose", "name"), &XRPositionalTracker::get_pose);
	ClassDB::bind_method(D_METHOD("invalidate_pose", "name"), &XRPositionalTracker::invalidate_pose);
	ClassDB::bind_method(D_METHOD("set_pose", "name", "transform", "linear_velocity", "angular_velocity", "tracking_confidence"), &XRPositionalTracker::set_pose);
	ClassDB::bind_method(D_METHOD("get_input", "name"), &XRPositionalTracker::get_input);
	ClassDB::bind_method(D_METHOD("set_input", "name", "value"), &XRPositionalTracker::set_input);

	ClassDB::add_signal(cls, MethodInfo("pose_changed", PropertyInfo(Variant::OBJECT, "pose", PROPERTY_HINT_RESOURCE_TYPE, "XRPose")));
	ClassDB::add_signal(cls, MethodInfo("pose_lost_tracking", PropertyInfo(Variant::OBJECT, "pose", PROPERTY_HINT_RESOURCE_TYPE, "XRPose")));
	ClassDB::add_signal(cls, MethodInfo("button_pressed", PropertyInfo(Variant::STRING, "name")));
	ClassDB::add_signal(cls, MethodInfo("button_released", PropertyInfo(Variant::STRING, "name")));
	ClassDB::add_signal(cls, MethodInfo("input_float_changed", PropertyInfo(Variant::STRING, "name"), PropertyInfo(Variant::FLOAT, "value")));
	ClassDB::add_signal(cls, MethodInfo("input_vector2_changed", PropertyInfo(Variant::STRING, "name"), PropertyInfo(Variant::VECTOR2, "vector")));
	ClassDB::add_signal(cls, MethodInfo("profile_changed", PropertyInfo(Variant::STRING, "role")));
}

bool xr_tracker_index_ok(const char *p_function, const char *p_file, int p_line, uint32_t p_index, uint32_t p_size, const char *p_index_name, const char *p_size_name) {
	if (likely(p_index < p_size)) {
		return true;
	}
	_err_print_index_error(p_function, p_file, p_line, int64_t(p_index), int64_t(p_size), p_index_name, p_size_name);
	return false;
}
