#include "servers/xr/xr_interface_extension.h"

#include "tests/support/scripted_instance.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

namespace {

class XRInterfaceExtensionTest : public ::testing::Test {
protected:
	static void SetUpTestSuite() {
		ClassDB::register_abstract_class<XRInterface>();
		ClassDB::register_class<XRInterfaceExtension>();
	}
};

TEST_F(XRInterfaceExtensionTest, WithoutOverridesEveryOperationGivesItsDefault) {
	Ref<XRInterfaceExtension> xr;
	xr.instantiate();
	EXPECT_EQ(xr->get_name(), StringName("Unknown"));
	EXPECT_EQ(xr->get_capabilities(), 0u);
	EXPECT_EQ(xr->get_view_count(), 1u);
	EXPECT_EQ(xr->get_tracking_status(), XRInterface::XR_UNKNOWN_TRACKING);
	EXPECT_TRUE(xr->pre_draw_viewport(RID()));
	EXPECT_TRUE(xr->keeps_base_pre_render());
	EXPECT_EQ(xr->get_camera_transform(), Transform3D());
	ErrorCapture errors;
	EXPECT_EQ(xr->get_projection_for_view(0, 1.0, 0.1, 100.0), Projection());
	EXPECT_EQ(xr->post_draw_viewport(RID(), Rect2()).size(), 0);
	EXPECT_EQ(errors.count_reports(), 0u);
	xr->add_blit(RID(), Rect2(), Rect2i(), false, 0, false, Vector2(), 0, 0, 1, 1);
	EXPECT_TRUE(errors.contains("add_blit can only be called from an XR plugin from within _post_draw_viewport!"));
	EXPECT_EQ(xr->get_render_target_texture(RID()), RID());
	EXPECT_TRUE(errors.contains("Texture storage not setup"));
}

TEST_F(XRInterfaceExtensionTest, AScriptAnswersTheProjectionColumnByColumn) {
	Ref<XRInterfaceExtension> xr;
	xr.instantiate();
	ScriptedInstance *si = memnew(ScriptedInstance);
	int count = 16;
	si->methods["_get_projection_for_view"] = [&count](const Variant **, int, Callable::CallError &) -> Variant {
		PackedFloat64Array values;
		for (int i = 0; i < count; i++) {
			values.push_back(i);
		}
		return values;
	};
	si->methods["_get_name"] = [](const Variant **, int, Callable::CallError &) -> Variant { return StringName("Scripted"); };
	xr->set_script_instance(si);
	EXPECT_EQ(xr->get_name(), StringName("Scripted"));
	Projection p = xr->get_projection_for_view(0, 1.0, 0.1, 100.0);
	EXPECT_EQ(p.columns[0], Vector4(0, 1, 2, 3));
	EXPECT_EQ(p.columns[3], Vector4(12, 13, 14, 15));
	for (int wrong : { 0, 15, 17 }) {
		count = wrong;
		ErrorCapture errors;
		EXPECT_EQ(xr->get_projection_for_view(0, 1.0, 0.1, 100.0), Projection());
		EXPECT_TRUE(errors.contains("Projection matrix must contain 16 floats")) << wrong;
	}
	xr->set_script_instance(nullptr);
}

TEST_F(XRInterfaceExtensionTest, BlitsAddedDuringPostDrawComeBackInOrder) {
	Ref<XRInterfaceExtension> xr;
	xr.instantiate();
	ScriptedInstance *si = memnew(ScriptedInstance);
	XRInterfaceExtension *raw = xr.ptr();
	si->methods["_post_draw_viewport"] = [raw](const Variant **, int, Callable::CallError &) -> Variant {
		raw->add_blit(RID::from_uint64(1), Rect2(0, 0, 1, 1), Rect2i(0, 0, 8, 8), false, 0, true, Vector2(0.5f, 0.5f), 0.1, 0.2, 1.5, 2.0);
		raw->add_blit(RID::from_uint64(2), Rect2(), Rect2i(), true, 1, false, Vector2(), 0, 0, 1, 1);
		return Variant();
	};
	xr->set_script_instance(si);
	Vector<ScreenBlit> blits = xr->post_draw_viewport(RID::from_uint64(7), Rect2(0, 0, 8, 8));
	ASSERT_EQ(blits.size(), 2);
	EXPECT_EQ(blits[0].render_target, RID::from_uint64(1));
	EXPECT_EQ(blits[0].k2, 0.2f);
	EXPECT_EQ(blits[1].layer, 1u);
	// The step is over: further blits are refused.
	ErrorCapture errors;
	raw->add_blit(RID(), Rect2(), Rect2i(), false, 0, false, Vector2(), 0, 0, 1, 1);
	EXPECT_EQ(errors.count_reports(), 1u);
	xr->set_script_instance(nullptr);
}

} // namespace
