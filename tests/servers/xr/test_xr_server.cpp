#include "servers/xr/xr_server.h"
#include "servers/xr/xr_tracker.h"

#include "core/object/callable_method_pointer.h"
#include "core/os/os.h"
#include "core/variant/variant_glue.h"
#include "tests/support/rendering_server_recorder.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A rendering server without a thread of its own: the caller is the render
// thread and queued calls run at once (or are held back to show the copies).
class InlineRenderingServer : public RenderingServerRecorder {
public:
	bool hold = false;
	bool on_render_thread = true;
	std::vector<Callable> held;
	bool is_on_render_thread() override { return on_render_thread; }
	void call_on_render_thread(const Callable &p_callable) override {
		if (hold) {
			held.push_back(p_callable);
			return;
		}
		const bool was = on_render_thread;
		on_render_thread = true;
		p_callable.call();
		on_render_thread = was;
	}
};

// An interface whose camera transform the test sets and whose calls it counts.
class TestInterface : public XRInterface {
	VXCLASS(TestInterface, XRInterface);

public:
	StringName name = "Test";
	bool initialized = false;
	Transform3D camera;
	int processed = 0;
	int pre_rendered = 0;
	PackedStringArray pose_names;

	StringName get_name() const override { return name; }
	uint32_t get_capabilities() const override { return XR_VR; }
	bool is_initialized() const override { return initialized; }
	bool initialize() override { return initialized = true; }
	void uninitialize() override { initialized = false; }
	Dictionary get_system_info() override { return Dictionary(); }
	PackedStringArray get_suggested_pose_names(const StringName &) const override { return pose_names; }
	Transform3D get_camera_transform() override { return camera; }
	void process() override { processed++; }
	Vector2 get_render_target_size() override { return Vector2(); }
	uint32_t get_view_count() override { return 1; }
	Transform3D get_transform_for_view(uint32_t, const Transform3D &) override { return Transform3D(); }
	Projection get_projection_for_view(uint32_t, double, double, double) override { return Projection(); }
	Vector<ScreenBlit> post_draw_viewport(RID, const Rect2 &) override { return Vector<ScreenBlit>(); }
	void pre_render() override { pre_rendered++; }
	bool keeps_base_pre_render() const override { return false; }
};

class Recorder : public Object {
	VXCLASS(Recorder, Object);

public:
	std::vector<std::string> events;
	void on_named(const StringName &p_name) { events.push_back(std::string(String(p_name).utf8().get_data())); }
	void on_tracker(const StringName &p_name, int p_type) { events.push_back(std::string(String(p_name).utf8().get_data()) + ":" + std::to_string(p_type)); }
	void on_frame() { events.push_back("frame"); }
};

class XRServerTest : public ::testing::Test {
protected:
	InlineRenderingServer *rs = nullptr;
	XRServer *server = nullptr;
	Recorder recorder;

	static void SetUpTestSuite() {
		ClassDB::register_class<XRPose>();
		ClassDB::register_class<XRTracker>();
		ClassDB::register_class<XRPositionalTracker>();
		ClassDB::register_class<XRControllerTracker>();
		ClassDB::register_abstract_class<XRInterface>();
		ClassDB::register_class<TestInterface>();
		ClassDB::register_class<XRServer>();
		ClassDB::register_class<Recorder>();
	}
	void SetUp() override {
		rs = new InlineRenderingServer;
		server = memnew(XRServer);
	}
	void TearDown() override {
		memdelete(server);
		delete rs;
	}
	Ref<TestInterface> make_interface(const char *p_name) {
		Ref<TestInterface> iface;
		iface.instantiate();
		iface->name = p_name;
		return iface;
	}
};

TEST_F(XRServerTest, WorldScaleIsClampedAndANanIsRefused) {
	const struct {
		double in;
		double stored;
	} cases[] = { { 0.0, 0.01 }, { -3.0, 0.01 }, { 0.01, 0.01 }, { 2.5, 2.5 }, { 1000.0, 1000.0 }, { 5000.0, 1000.0 } };
	for (const auto &c : cases) {
		server->set_world_scale(c.in);
		EXPECT_DOUBLE_EQ(server->get_world_scale(), c.stored) << c.in;
	}
	ErrorCapture errors;
	server->set_world_scale(NAN);
	EXPECT_DOUBLE_EQ(server->get_world_scale(), 1000.0);
	EXPECT_EQ(errors.count_reports(), 1u);
}

TEST_F(XRServerTest, TheRenderThreadSeesAValueOnceItsHandOverHasRun) {
	rs->hold = true;
	rs->on_render_thread = false;
	server->set_world_scale(2.0);
	EXPECT_DOUBLE_EQ(server->get_world_scale(), 2.0); // main copy
	rs->on_render_thread = true;
	EXPECT_DOUBLE_EQ(server->get_world_scale(), 1.0); // render copy not yet
	for (const Callable &c : rs->held) {
		c.call();
	}
	EXPECT_DOUBLE_EQ(server->get_world_scale(), 2.0);

	// A render-side setter off the render thread stores nothing.
	rs->on_render_thread = false;
	ErrorCapture errors;
	XRServer::_set_render_world_scale(5.0);
	EXPECT_TRUE(errors.contains("Condition \"!rendering_server->is_on_render_thread()\" is true."));
	rs->on_render_thread = true;
	EXPECT_DOUBLE_EQ(server->get_world_scale(), 2.0);
}

TEST_F(XRServerTest, CenterOnHmdInvertsTheHeadPoseByMode) {
	server->connect("reference_frame_changed", callable_mp(&recorder, &Recorder::on_frame));
	server->center_on_hmd(XRServer::RESET_FULL_ROTATION, true); // no primary: nothing
	EXPECT_TRUE(recorder.events.empty());

	Ref<TestInterface> iface = make_interface("A");
	iface->camera = Transform3D(Basis(Vector3(0, 1, 0), 0.5f), Vector3(1, 1.7f, 2));
	server->set_primary_interface(iface);
	server->center_on_hmd(XRServer::DONT_RESET_ROTATION, true);
	EXPECT_TRUE(server->get_reference_frame().is_equal_approx(Transform3D(Basis(), Vector3(-1, 0, -2))));
	server->center_on_hmd(XRServer::DONT_RESET_ROTATION, false);
	EXPECT_TRUE(server->get_reference_frame().origin.is_equal_approx(Vector3(-1, -1.7f, -2)));
	EXPECT_EQ(recorder.events.size(), 2u);

	// Looking straight up: no heading is left to keep.
	Basis up;
	up.set_column(1, Vector3(0, 0, -1));
	up.set_column(2, Vector3(0, 1, 0));
	iface->camera = Transform3D(up, Vector3());
	server->center_on_hmd(XRServer::RESET_BUT_KEEP_TILT, false);
	const Basis b = server->get_reference_frame().basis;
	EXPECT_TRUE(b.rows[0].is_zero_approx());
	EXPECT_TRUE(b.rows[2].is_zero_approx());

	server->clear_reference_frame();
	EXPECT_EQ(server->get_reference_frame(), Transform3D());
	EXPECT_EQ(recorder.events.size(), 4u);
}

TEST_F(XRServerTest, InterfacesRegisterOnceAndTheRemovedPrimaryStaysPrimary) {
	server->connect("interface_added", callable_mp(&recorder, &Recorder::on_named));
	Ref<TestInterface> a = make_interface("A");
	Ref<TestInterface> b = make_interface("B");
	server->add_interface(a);
	{
		ErrorCapture errors;
		server->add_interface(a);
		EXPECT_TRUE(errors.contains("Interface was already added"));
	}
	server->add_interface(b);
	EXPECT_EQ(recorder.events, (std::vector<std::string>{ "A", "B" }));
	EXPECT_EQ(server->find_interface("B"), b);
	Array listed = server->get_interfaces();
	ASSERT_EQ(listed.size(), 2);
	EXPECT_EQ(int(Dictionary(listed[1])["id"]), 1);

	server->set_primary_interface(a);
	server->remove_interface(a);
	EXPECT_EQ(server->get_interface_count(), 1);
	EXPECT_EQ(server->get_primary_interface(), a);
	ErrorCapture errors;
	EXPECT_TRUE(server->get_interface(1).is_null());
	EXPECT_TRUE(server->get_interface(-1).is_null());
	server->remove_interface(a);
	EXPECT_TRUE(errors.contains("Interface not found."));
}

TEST_F(XRServerTest, PerFrameWalksReachOnlyInitialisedInterfaces) {
	Ref<TestInterface> a = make_interface("A");
	Ref<TestInterface> b = make_interface("B");
	server->add_interface(a);
	server->add_interface(b);
	b->initialize();
	server->process();
	server->pre_render();
	EXPECT_EQ(a->processed, 0);
	EXPECT_EQ(b->processed, 1);
	EXPECT_EQ(b->pre_rendered, 1);
}

TEST_F(XRServerTest, TrackersAreKeyedByTheirNameAtRegistration) {
	server->connect("tracker_added", callable_mp(&recorder, &Recorder::on_tracker));
	server->connect("tracker_updated", callable_mp(&recorder, &Recorder::on_tracker));
	server->connect("tracker_removed", callable_mp(&recorder, &Recorder::on_tracker));
	Ref<XRControllerTracker> left;
	left.instantiate();
	left->set_tracker_name("left_hand");
	server->add_tracker(left);
	server->add_tracker(left); // same object: nothing
	Ref<XRPositionalTracker> other;
	other.instantiate();
	other->set_tracker_name("left_hand");
	other->set_tracker_type(XRServer::TRACKER_HEAD);
	server->add_tracker(other);
	EXPECT_EQ(recorder.events, (std::vector<std::string>{ "left_hand:2", "left_hand:1" }));
	EXPECT_EQ(server->get_tracker("left_hand"), other);

	EXPECT_EQ(server->get_trackers(XRServer::TRACKER_HEAD).size(), 1);
	EXPECT_EQ(server->get_trackers(XRServer::TRACKER_CONTROLLER).size(), 0);
	EXPECT_EQ(server->get_trackers(0).size(), 0);
	other->set_tracker_name("renamed"); // the registry keeps the old key
	EXPECT_EQ(server->get_tracker("left_hand"), other);
	EXPECT_TRUE(Dictionary(server->get_trackers(XRServer::TRACKER_ANY)).has("renamed"));

	server->remove_tracker(left); // by name: removes the entry holding `other`
	EXPECT_TRUE(server->get_tracker("left_hand").is_null());
	EXPECT_EQ(recorder.events.back(), "left_hand:2");
}

TEST_F(XRServerTest, SuggestedNamesFallBackToTheBuiltInLists) {
	EXPECT_EQ(server->get_suggested_pose_names("left_hand").size(), 4);
	EXPECT_EQ(server->get_suggested_pose_names("head").size(), 1);
	EXPECT_EQ(server->get_suggested_tracker_names()[1], "left_hand");
	Ref<TestInterface> a = make_interface("A");
	a->pose_names.push_back("tip");
	a->pose_names.push_back("tip");
	server->add_interface(a);
	const PackedStringArray names = server->get_suggested_pose_names("left_hand");
	ASSERT_EQ(names.size(), 1);
	EXPECT_EQ(names[0], "tip");
}

TEST_F(XRServerTest, PoseAdjustmentScalesTheOriginBeforeTheReferenceFrame) {
	Ref<XRPose> pose;
	pose.instantiate();
	pose->set_transform(Transform3D(Basis(), Vector3(1, 0, 0)));
	server->set_world_scale(2.0);
	Ref<TestInterface> iface = make_interface("A");
	iface->camera = Transform3D(Basis(), Vector3(-1, 0, 0));
	server->set_primary_interface(iface);
	server->center_on_hmd(XRServer::RESET_FULL_ROTATION, false);
	EXPECT_TRUE(pose->get_adjusted_transform().origin.is_equal_approx(Vector3(3, 0, 0)));
}

TEST_F(XRServerTest, PrimaryFlagGoesThroughTheServer) {
	Ref<TestInterface> a = make_interface("A");
	{
		ErrorCapture errors;
		a->set_primary(true);
		EXPECT_TRUE(errors.contains("Condition \"!is_initialized()\" is true."));
	}
	EXPECT_TRUE(server->get_primary_interface().is_null());
	a->initialize();
	a->set("interface_is_primary", true);
	EXPECT_TRUE(a->is_primary());
	Ref<TestInterface> b = make_interface("B");
	b->set_primary(false); // not primary: nothing changes
	EXPECT_TRUE(a->is_primary());
	a->set_primary(false);
	EXPECT_TRUE(server->get_primary_interface().is_null());

	EXPECT_TRUE(a->supports_play_area_mode(XRInterface::XR_PLAY_AREA_UNKNOWN));
	EXPECT_FALSE(a->set_play_area_mode(XRInterface::XR_PLAY_AREA_STAGE));
	EXPECT_EQ(a->get_tracking_status(), XRInterface::XR_UNKNOWN_TRACKING);
	EXPECT_EQ(a->get_supported_environment_blend_modes().size(), 1);
	EXPECT_FALSE(a->set_environment_blend_mode(XRInterface::XR_ENV_BLEND_MODE_OPAQUE));
	EXPECT_EQ(ClassDB::get_integer_constant("XRInterface", "XR_PLAY_AREA_CUSTOM"), 2147483647);
}

TEST(XRInterfaceWithoutServer, PrimaryQueriesReportTheMissingServer) {
	Ref<TestInterface> a;
	a.instantiate();
	ErrorCapture errors;
	EXPECT_FALSE(a->is_primary());
	EXPECT_TRUE(errors.contains("Parameter \"xr_server\" is null."));
	Ref<XRPose> pose;
	pose.instantiate();
	pose->set_transform(Transform3D(Basis(), Vector3(1, 2, 3)));
	EXPECT_EQ(pose->get_adjusted_transform().origin, Vector3(1, 2, 3));
}

} // namespace
