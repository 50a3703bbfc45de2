#include "servers/xr/xr_body_tracker.h"
#include "servers/xr/xr_face_tracker.h"
#include "servers/xr/xr_hand_tracker.h"

#include "core/object/callable_method_pointer.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class TrackerSignals : public Object {
	VXCLASS(TrackerSignals, Object);

public:
	std::vector<std::string> events;
	void on_pose(Object *) { events.push_back("pose"); }
	void on_lost(Object *) { events.push_back("lost"); }
	void on_pressed(const String &p_name) { events.push_back("pressed " + std::string(p_name.utf8().get_data())); }
	void on_released(const String &p_name) { events.push_back("released " + std::string(p_name.utf8().get_data())); }
	void on_float(const String &, double) { events.push_back("float"); }
	void on_profile(const String &) { events.push_back("profile"); }
};

class XRTrackersTest : public ::testing::Test {
protected:
	static void SetUpTestSuite() {
		ClassDB::register_class<XRPose>();
		ClassDB::register_class<XRTracker>();
		ClassDB::register_class<XRPositionalTracker>();
		ClassDB::register_class<XRControllerTracker>();
		ClassDB::register_class<XRBodyTracker>();
		ClassDB::register_class<XRHandTracker>();
		ClassDB::register_class<XRFaceTracker>();
		ClassDB::register_class<TrackerSignals>();
	}
	TrackerSignals signals;
	void listen(Object *p_tracker) {
		p_tracker->connect("pose_changed", callable_mp(&signals, &TrackerSignals::on_pose));
		p_tracker->connect("pose_lost_tracking", callable_mp(&signals, &TrackerSignals::on_lost));
		p_tracker->connect("button_pressed", callable_mp(&signals, &TrackerSignals::on_pressed));
		p_tracker->connect("button_released", callable_mp(&signals, &TrackerSignals::on_released));
		p_tracker->connect("input_float_changed", callable_mp(&signals, &TrackerSignals::on_float));
		p_tracker->connect("profile_changed", callable_mp(&signals, &TrackerSignals::on_profile));
	}
};

TEST_F(XRTrackersTest, PosesPersistAndSignalEveryUpdate) {
	Ref<XRPositionalTracker> tracker;
	tracker.instantiate();
	EXPECT_EQ(tracker->get_tracker_type(), XRServer::TRACKER_UNKNOWN);
	EXPECT_EQ(tracker->get_tracker_name(), StringName("Unknown"));
	listen(tracker.ptr());

	tracker->set_pose("aim", Transform3D(Basis(), Vector3(1, 0, 0)), Vector3(), Vector3(), XRPose::XR_TRACKING_CONFIDENCE_HIGH);
	Ref<XRPose> first = tracker->get_pose("aim");
	tracker->set_pose("aim", Transform3D(Basis(), Vector3(2, 0, 0)), Vector3(), Vector3(), XRPose::XR_TRACKING_CONFIDENCE_LOW);
	EXPECT_EQ(first->get_transform().origin, Vector3(2, 0, 0));
	EXPECT_EQ(first->get_name(), StringName("aim"));

	tracker->invalidate_pose("aim");
	tracker->invalidate_pose("nothing");
	EXPECT_TRUE(tracker->has_pose("aim"));
	EXPECT_FALSE(first->get_has_tracking_data());
	EXPECT_TRUE(tracker->get_pose("nothing").is_null());

	tracker->set_tracker_profile("p");
	tracker->set_tracker_profile("p");
	EXPECT_EQ(signals.events, (std::vector<std::string>{ "pose", "pose", "lost", "profile" }));

	ErrorCapture errors;
	tracker->set_tracker_hand(XRPositionalTracker::TRACKER_HAND_RIGHT);
	tracker->set_tracker_hand(XRPositionalTracker::TrackerHand(3));
	tracker->set_tracker_hand(XRPositionalTracker::TrackerHand(-1));
	EXPECT_EQ(tracker->get_tracker_hand(), XRPositionalTracker::TRACKER_HAND_RIGHT);
	EXPECT_EQ(errors.count_reports(), 2u);
}

TEST_F(XRTrackersTest, InputsSignalOnlyRealChangesAndWarnOnceOutsideControllers) {
	Ref<XRControllerTracker> controller;
	controller.instantiate();
	EXPECT_EQ(controller->get_tracker_type(), XRServer::TRACKER_CONTROLLER);
	listen(controller.ptr());
	{
		ErrorCapture errors;
		controller->set_input("trigger", 0.5);
		controller->set_input("trigger", 0.5);
		controller->set_input("trigger", 1); // an integer: stored, no signal
		controller->set_input("a", true);
		controller->set_input("a", false);
		controller->set_input("b", 1.0);
		controller->set_input("b", true); // another type counts as a change
		EXPECT_EQ(errors.count_reports(), 0u);
	}
	EXPECT_EQ(signals.events, (std::vector<std::string>{ "float", "pressed a", "released a", "float", "pressed b" }));
	EXPECT_EQ(int(controller->get_input("trigger")), 1);

	ErrorCapture errors;
	for (int i = 0; i < 3; i++) {
		Ref<XRPositionalTracker> plain;
		plain.instantiate();
		plain->set_input("x", i);
	}
	EXPECT_EQ(errors.count_reports(), 1u);
	EXPECT_TRUE(errors.contains("The \"set_input()\" method is deprecated, use \"XRControllerTracker\" instead."));
	EXPECT_TRUE(errors.contains("at: set_input"));
}

TEST_F(XRTrackersTest, BodyTrackerStoresJointsAndKeepsItsTypeAndHand) {
	Ref<XRBodyTracker> body;
	body.instantiate();
	EXPECT_EQ(body->get_tracker_type(), XRServer::TRACKER_BODY);
	EXPECT_EQ(body->get_tracker_hand(), XRPositionalTracker::TRACKER_HAND_UNKNOWN);
	for (int j = 0; j < XRBodyTracker::JOINT_MAX; j++) {
		ASSERT_EQ(body->get_joint_transform(XRBodyTracker::Joint(j)), Transform3D());
		ASSERT_EQ(body->get_joint_flags(XRBodyTracker::Joint(j)), 0);
	}
	Basis skewed;
	skewed.set_column(0, Vector3(2, 0.5f, 0));
	const Transform3D t(skewed, Vector3(1, 2, 3));
	body->set_joint_transform(XRBodyTracker::JOINT_LOWER_CHEST, t);
	body->set_joint_flags(XRBodyTracker::JOINT_LOWER_CHEST, 255);
	EXPECT_EQ(body->get_joint_transform(XRBodyTracker::JOINT_LOWER_CHEST), t);
	EXPECT_EQ(body->get_joint_transform(XRBodyTracker::JOINT_CHEST), Transform3D());
	EXPECT_EQ(body->get_joint_flags(XRBodyTracker::JOINT_LOWER_CHEST), 255);
	EXPECT_EQ(XRBodyTracker::JOINT_LOWER_CHEST, 76);
	EXPECT_EQ(XRBodyTracker::JOINT_RIGHT_MIDDLE_FOOT, 86);
	body->set_body_flags(255);
	EXPECT_EQ(body->get_body_flags(), 255);

	ErrorCapture errors;
	EXPECT_EQ(body->get_joint_transform(XRBodyTracker::JOINT_MAX), Transform3D());
	EXPECT_TRUE(errors.contains("p_joint"));
	EXPECT_TRUE(errors.contains("JOINT_MAX"));
	EXPECT_EQ(body->get_joint_flags(XRBodyTracker::Joint(-1)), 0);
	EXPECT_TRUE(errors.contains("4294967295"));
	body->set_tracker_type(XRServer::TRACKER_HAND);
	body->set("type", int(XRServer::TRACKER_HEAD));
	EXPECT_TRUE(errors.contains("XRBodyTracker must be of type TRACKER_BODY."));
	body->set_tracker_hand(XRPositionalTracker::TRACKER_HAND_LEFT);
	EXPECT_TRUE(errors.contains("XRBodyTracker cannot specify hand."));
	EXPECT_EQ(body->get_tracker_type(), XRServer::TRACKER_BODY);
	EXPECT_EQ(body->get_tracker_hand(), XRPositionalTracker::TRACKER_HAND_UNKNOWN);
	bool valid = false;
	EXPECT_EQ(ClassDB::get_integer_constant("XRBodyTracker", "JOINT_MAX", &valid), 87);
	EXPECT_TRUE(valid);
}

TEST_F(XRTrackersTest, HandTrackerSwitchesHandsAndRefusesBadJoints) {
	Ref<XRHandTracker> hand;
	hand.instantiate();
	EXPECT_EQ(hand->get_tracker_type(), XRServer::TRACKER_HAND);
	EXPECT_EQ(hand->get_tracker_hand(), XRPositionalTracker::TRACKER_HAND_LEFT);
	hand->set_tracker_hand(XRPositionalTracker::TRACKER_HAND_RIGHT);
	EXPECT_EQ(hand->get_tracker_hand(), XRPositionalTracker::TRACKER_HAND_RIGHT);
	hand->set_hand_joint_radius(XRHandTracker::HAND_JOINT_PINKY_FINGER_TIP, -0.5f);
	hand->set_hand_joint_angular_velocity(XRHandTracker::HAND_JOINT_WRIST, Vector3(1, 2, 3));
	EXPECT_EQ(hand->get_hand_joint_radius(XRHandTracker::HAND_JOINT_PINKY_FINGER_TIP), -0.5f);
	EXPECT_EQ(hand->get_hand_joint_angular_velocity(XRHandTracker::HAND_JOINT_WRIST), Vector3(1, 2, 3));
	EXPECT_EQ(hand->get_hand_joint_linear_velocity(XRHandTracker::HAND_JOINT_WRIST), Vector3());

	ErrorCapture errors;
	hand->set_tracker_hand(XRPositionalTracker::TRACKER_HAND_UNKNOWN);
	EXPECT_TRUE(errors.contains("XRHandTracker must specify hand."));
	EXPECT_EQ(hand->get_tracker_hand(), XRPositionalTracker::TRACKER_HAND_RIGHT);
	hand->set_hand_joint_radius(XRHandTracker::HAND_JOINT_MAX, 1.0f);
	EXPECT_EQ(hand->get_hand_joint_radius(XRHandTracker::HandJoint(-1)), 0.0f);
	EXPECT_TRUE(errors.contains("HAND_JOINT_MAX"));
	EXPECT_EQ(ClassDB::get_integer_constant("XRHandTracker", "HAND_JOINT_FLAG_ANGULAR_VELOCITY_VALID"), 32);
}

TEST_F(XRTrackersTest, FaceTrackerWeightsAreCheckedAndCopied) {
	Ref<XRFaceTracker> face;
	face.instantiate();
	EXPECT_EQ(face->get_tracker_type(), XRServer::TRACKER_FACE);
	PackedFloat32Array all = face->get_blend_shapes();
	ASSERT_EQ(all.size(), 143);
	face->set_blend_shape(XRFaceTracker::FT_MOUTH_PRESS, 1.5f);
	EXPECT_EQ(face->get_blend_shape(XRFaceTracker::FT_MOUTH_PRESS), 1.5f);
	all.set(0, 9.0f); // the copy is the caller's
	EXPECT_EQ(face->get_blend_shape(XRFaceTracker::FT_EYE_LOOK_OUT_RIGHT), 0.0f);

	ErrorCapture errors;
	EXPECT_EQ(face->get_blend_shape(XRFaceTracker::FT_MAX), 0.0f);
	face->set_blend_shape(XRFaceTracker::BlendShapeEntry(-1), 2.0f);
	EXPECT_TRUE(errors.contains("4294967295"));
	for (int size : { 0, 142, 144 }) {
		PackedFloat32Array wrong;
		wrong.resize(size);
		face->set_blend_shapes(wrong);
	}
	EXPECT_TRUE(errors.contains("Condition \"p_blend_shapes.size() != FT_MAX\" is true."));
	EXPECT_EQ(face->get_blend_shape(XRFaceTracker::FT_MOUTH_PRESS), 1.5f);
	face->set_tracker_type(XRServer::TRACKER_BODY);
	EXPECT_TRUE(errors.contains("XRFaceTracker must be of type TRACKER_FACE."));

	PackedFloat32Array right;
	right.resize(143);
	for (int i = 0; i < 143; i++) {
		right.set(i, i == 5 ? 0.25f : 0.0f);
	}
	face->set_blend_shapes(right);
	EXPECT_EQ(face->get_blend_shape(XRFaceTracker::FT_EYE_LOOK_IN_LEFT), 0.25f);
	EXPECT_EQ(face->get_blend_shape(XRFaceTracker::FT_MOUTH_PRESS), 0.0f);
}

} // namespace
