#include "servers/rendering/storage/environment_storage.h"

#include "tests/support/test_os.h"

#include <gtest/gtest.h>

namespace {

using RS = RenderingServer;

class EnvironmentStorageTest : public ::testing::Test {
protected:
	RendererEnvironmentStorage storage;
	RID env;

	void SetUp() override {
		env = storage.environment_allocate();
		storage.environment_initialize(env);
	}
	void TearDown() override {
		if (storage.is_environment(env)) {
			storage.environment_free(env);
		}
	}
};

TEST_F(EnvironmentStorageTest, FreshEnvironmentHasItsDefaults) {
	EXPECT_EQ(storage.environment_get_background(env), RS::ENV_BG_CLEAR_COLOR);
	EXPECT_EQ(storage.environment_get_bg_color(env), Color(0, 0, 0, 1));
	EXPECT_FLOAT_EQ(storage.environment_get_fog_density(env), 0.01f);
	EXPECT_EQ(storage.environment_get_fog_light_color(env), Color(0.518f, 0.553f, 0.608f, 1.0f));
	EXPECT_FLOAT_EQ(storage.environment_get_tonemap_agx_contrast(env), 1.25f);
	EXPECT_EQ(storage.environment_get_glow_blend_mode(env), RS::ENV_GLOW_BLEND_MODE_SCREEN);
	EXPECT_EQ(storage.environment_get_sdfgi_y_scale(env), RS::ENV_SDFGI_Y_SCALE_75_PERCENT);
	EXPECT_FLOAT_EQ(storage.environment_get_white(env, false), 1.0f);
	EXPECT_EQ(storage.environment_get_tonemap_parameters(env, false), Vector4());
}

TEST_F(EnvironmentStorageTest, UnknownRidsAnswerTheirFailureValues) {
	storage.environment_free(env);
	ErrorCapture errors;
	EXPECT_FLOAT_EQ(storage.environment_get_fog_density(env), 0.001f);
	EXPECT_EQ(storage.environment_get_camera_feed_id(env), -1);
	EXPECT_EQ(storage.environment_get_fog_light_color(env), Color(0.5f, 0.6f, 0.7f, 1.0f));
	EXPECT_EQ(storage.environment_get_tonemap_parameters(env, true), Vector4());
	storage.environment_set_bg_color(env, Color(1, 0, 0, 1));
	EXPECT_TRUE(errors.contains("Parameter \"env\" is null."));
}

TEST_F(EnvironmentStorageTest, ToneMapperWhitePointAndParameters) {
	struct Case {
		RS::EnvironmentToneMapper mapper;
		float white;
		bool fixed_agx;
		float effective_white;
		Vector4 parameters;
	};
	const Case cases[] = {
		{ RS::ENV_TONE_MAPPER_REINHARD, 0.5f, false, 1.0f, Vector4(1, 0, 0, 0) },
		{ RS::ENV_TONE_MAPPER_FILMIC, 1.0f, false, 1.0f, Vector4(0.578355f, 0, 0, 0) },
		{ RS::ENV_TONE_MAPPER_ACES, 1.0f, false, 1.0f, Vector4(0.781071f, 0, 0, 0) },
		{ RS::ENV_TONE_MAPPER_AGX, 2.0f, false, 2.0f, Vector4(1.25f, 0.534112f, 1.025f, 4.1405f) },
		{ RS::ENV_TONE_MAPPER_AGX, 2.0f, true, 2.0f, Vector4(1.25f, 0.534112f, 1.025f, 4.1405f) },
		{ RS::ENV_TONE_MAPPER_AGX, 3.0f, false, 3.0f, Vector4() },
		{ RS::ENV_TONE_MAPPER_AGX, 3.0f, true, 2.0f, Vector4() },
		{ RS::ENV_TONE_MAPPER_AGX, 1.5f, false, 2.0f, Vector4() },
		{ RS::ENV_TONE_MAPPER_LINEAR, 5.0f, false, 1.0f, Vector4() },
	};
	for (const Case &c : cases) {
		storage.environment_set_tonemap(env, c.mapper, 1.0f, c.white);
		EXPECT_FLOAT_EQ(storage.environment_get_white(env, c.fixed_agx), c.effective_white) << int(c.mapper) << " " << c.white;
		if (c.parameters != Vector4() || c.mapper == RS::ENV_TONE_MAPPER_LINEAR) {
			const Vector4 got = storage.environment_get_tonemap_parameters(env, c.fixed_agx);
			for (int i = 0; i < 4; i++) {
				EXPECT_NEAR(got[i], c.parameters[i], 2e-4f) << int(c.mapper) << " component " << i;
			}
		}
	}
}

TEST_F(EnvironmentStorageTest, BrightnessIsStoredLinearised) {
	const float cases[][2] = { { 0.04f, 0.00309598f }, { 0.5f, 0.214041f }, { 1.0f, 1.0f }, { 0.0f, 0.0f } };
	for (const auto &c : cases) {
		storage.environment_set_adjustment(env, true, c[0], 1.5f, 0.5f, false, RID());
		EXPECT_NEAR(storage.environment_get_adjustments_brightness(env), c[1], 1e-5f) << c[0];
	}
	EXPECT_FLOAT_EQ(storage.environment_get_adjustments_contrast(env), 1.5f);
}

TEST_F(EnvironmentStorageTest, GlowNeedsExactlySevenLevels) {
	Vector<float> seven;
	seven.resize(7);
	storage.environment_set_glow(env, true, seven, 0.5f, 1.0f, 0.1f, 0.2f, RS::ENV_GLOW_BLEND_MODE_ADDITIVE, 1, 2, 12, 0, RID());
	EXPECT_TRUE(storage.environment_get_glow_enabled(env));
	EXPECT_FLOAT_EQ(storage.environment_get_glow_bloom(env), 0.2f);
	for (int size : { 6, 8 }) {
		Vector<float> wrong;
		wrong.resize(size);
		ErrorCapture errors;
		storage.environment_set_glow(env, false, wrong, 0.9f, 1.0f, 0.1f, 0.2f, RS::ENV_GLOW_BLEND_MODE_ADDITIVE, 1, 2, 12, 0, RID());
		EXPECT_TRUE(errors.contains("Size of array of glow levels must be 7"));
		EXPECT_TRUE(storage.environment_get_glow_enabled(env));
		EXPECT_EQ(storage.environment_get_glow_levels(env).size(), 7);
	}
}

} // namespace
