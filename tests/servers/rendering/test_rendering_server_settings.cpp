#include "servers/rendering/rendering_server.h"

#include "core/config/project_settings.h"
#include "tests/support/rendering_server_recorder.h"

#include <gtest/gtest.h>

namespace {

class RenderingSettingsTest : public ::testing::Test {
protected:
	ProjectSettings *ps = nullptr;
	void SetUp() override { ps = memnew(ProjectSettings); }
	void TearDown() override { memdelete(ps); }
};

TEST_F(RenderingSettingsTest, DefaultsAreRegistered) {
	RenderingServerRecorder rs;
	rs.init();
	const struct {
		const char *path;
		Variant value;
	} cases[] = {
		{ "rendering/lights_and_shadows/directional_shadow/size", int64_t(4096) },
		{ "rendering/lights_and_shadows/directional_shadow/size.mobile", int64_t(2048) },
		{ "rendering/driver/depth_prepass/disable_for_vendors", String("PowerVR,Mali,Adreno,Apple") },
		{ "rendering/environment/ssil/fadeout_to", 300.0 },
		{ "debug/shader_language/warnings/unused_local_variable", true },
		{ "debug/shader_language/warnings/magic_position_write", true },
		{ "xr/shaders/enabled", false },
	};
	for (const auto &c : cases) {
		const Variant v = ps->get_setting(c.path);
		EXPECT_EQ(v.get_type(), c.value.get_type()) << c.path;
		EXPECT_TRUE(v == c.value) << c.path;
	}
	// Integer defaults stay integers under a float hint.
	const Variant rollover = ps->get_setting("rendering/limits/time/time_rollover_secs");
	EXPECT_EQ(rollover.get_type(), Variant::INT);
	EXPECT_EQ(int64_t(rollover), 3600);
	// Single-precision default, widened.
	EXPECT_EQ(double(ps->get_setting("rendering/scaling_3d/fsr_sharpness")), double(0.2f));
}

TEST_F(RenderingSettingsTest, HintsDescribeTheChoices) {
	RenderingServerRecorder rs;
	rs.init();
	const auto &info = ps->get_custom_property_info();
	const PropertyInfo *ios = info.getptr(StringName("rendering/scaling_3d/mode.ios"));
	const PropertyInfo *mode = info.getptr(StringName("rendering/scaling_3d/mode"));
	ASSERT_NE(ios, nullptr);
	ASSERT_NE(mode, nullptr);
	EXPECT_EQ(ios->hint, PROPERTY_HINT_ENUM);
	EXPECT_EQ(ios->hint_string.split(",").size(), 5);
	EXPECT_EQ(mode->hint_string.split(",").size(), 3);
	const PropertyInfo *aniso = info.getptr(StringName("rendering/textures/default_filters/anisotropic_filtering_level"));
	ASSERT_NE(aniso, nullptr);
	EXPECT_EQ(aniso->hint_string.get_slice(",", 1), String(U"2\u00d7 (Faster)"));
	const PropertyInfo *rollover = info.getptr(StringName("rendering/limits/time/time_rollover_secs"));
	ASSERT_NE(rollover, nullptr);
	EXPECT_EQ(rollover->type, Variant::FLOAT);
	// Settings without a hint record no description.
	EXPECT_EQ(info.getptr(StringName("rendering/viewport/hdr_2d")), nullptr);
}

TEST_F(RenderingSettingsTest, StoredValuesWin) {
	ps->set_setting("rendering/environment/ssao/quality", 4);
	RenderingServerRecorder rs;
	rs.init();
	EXPECT_EQ(int64_t(ps->get_setting("rendering/environment/ssao/quality")), 4);
}

} // namespace
