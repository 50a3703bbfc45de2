#include "servers/rendering/storage/render_scene_buffers_configuration.h"

#include "core/object/class_db.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

namespace {

using RS = RenderingServer;

class RenderSceneBuffersConfigurationTest : public ::testing::Test {
protected:
	static void SetUpTestSuite() {
		ClassDB::register_class<RenderSceneBuffersConfiguration>();
	}
};

TEST_F(RenderSceneBuffersConfigurationTest, FreshConfigurationHasItsDefaults) {
	Ref<RenderSceneBuffersConfiguration> config;
	config.instantiate();
	EXPECT_EQ(config->get_render_target(), RID());
	EXPECT_EQ(config->get_internal_size(), Vector2i());
	EXPECT_EQ(config->get_target_size(), Vector2i());
	EXPECT_EQ(config->get_view_count(), 1u);
	EXPECT_EQ(int(config->get_scaling_3d_mode()), 255);
	EXPECT_EQ(config->get_msaa_3d(), RS::VIEWPORT_MSAA_DISABLED);
	EXPECT_EQ(config->get_screen_space_aa(), RS::VIEWPORT_SCREEN_SPACE_AA_DISABLED);
	EXPECT_EQ(config->get_anisotropic_filtering_level(), RS::VIEWPORT_ANISOTROPY_4X);
	EXPECT_FLOAT_EQ(config->get_fsr_sharpness(), 0.0f);
	EXPECT_FLOAT_EQ(config->get_texture_mipmap_bias(), 0.0f);
}

TEST_F(RenderSceneBuffersConfigurationTest, ScriptsSeeTheBoundPropertiesUnchecked) {
	Ref<RenderSceneBuffersConfiguration> config;
	config.instantiate();
	config->set("view_count", 0);
	config->set("scaling_3d_mode", 7);
	config->set("fsr_sharpness", -2.0);
	EXPECT_EQ(int(config->get("view_count")), 0);
	EXPECT_EQ(int(config->get("scaling_3d_mode")), 7);
	EXPECT_DOUBLE_EQ(double(config->get("fsr_sharpness")), -2.0);

	PropertyInfo info;
	ASSERT_TRUE(ClassDB::get_property_info("RenderSceneBuffersConfiguration", "msaa_3d", &info));
	EXPECT_EQ(info.hint, PROPERTY_HINT_ENUM);
	EXPECT_EQ(info.hint_string, "Disabled,2x,4x,8x");
	ASSERT_TRUE(ClassDB::get_property_info("RenderSceneBuffersConfiguration", "anisotropic_filtering_level", &info));
	EXPECT_EQ(info.hint, PROPERTY_HINT_NONE);
	EXPECT_EQ(info.type, Variant::INT);
}

} // namespace
