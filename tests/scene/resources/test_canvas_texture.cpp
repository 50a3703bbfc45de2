#include "scene/resources/canvas_texture.h"

#include "core/object/callable_method_pointer.h"
#include "tests/support/canvas_server_recorder.h"
#include "tests/support/signal_counter.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

namespace {

class SizedTexture : public Texture2D {
	VXCLASS(SizedTexture, Texture2D);

public:
	RID rid = RID::from_uint64(77);
	int get_width() const override { return 64; }
	int get_height() const override { return 32; }
	RID get_rid() const override { return rid; }
};

class ChannelRecorder : public CanvasServerRecorder {
public:
	std::vector<std::string> texture_calls;
	void canvas_texture_set_channel(RID, CanvasTextureChannel p_channel, RID p_texture) override {
		texture_calls.push_back("channel " + std::to_string(int(p_channel)) + " " + std::to_string(p_texture.get_id()));
	}
	void canvas_texture_set_shading_parameters(RID, const Color &p_color, float p_shininess) override {
		texture_calls.push_back("shading " + std::to_string(p_color.a) + " " + std::to_string(p_shininess));
	}
};

class CanvasTextureTest : public ::testing::Test {
protected:
	static void SetUpTestSuite() {
		ClassDB::register_class<Texture2D>(true);
		ClassDB::register_class<SizedTexture>();
		ClassDB::register_class<CanvasTexture>();
	}
	ChannelRecorder rs;
};

TEST_F(CanvasTextureTest, TheDiffuseTextureAnswersSizeAndTheServerGetsEveryMap) {
	Ref<CanvasTexture> texture;
	texture.instantiate();
	EXPECT_EQ(texture->get_size(), Vector2(1, 1));
	EXPECT_FALSE(texture->has_alpha());
	EXPECT_TRUE(texture->get_image().is_null());
	EXPECT_EQ(texture->get_specular_color(), Color(1, 1, 1, 1));
	EXPECT_EQ(texture->get_specular_shininess(), 1.0f);

	SignalCounter changes;
	texture->connect("changed", callable_mp(&changes, &SignalCounter::hit));
	Ref<SizedTexture> diffuse;
	diffuse.instantiate();
	texture->set_diffuse_texture(diffuse);
	texture->set_diffuse_texture(diffuse);
	EXPECT_EQ(changes.count, 1);
	EXPECT_EQ(texture->get_size(), Vector2(64, 32));
	texture->set_diffuse_texture(Ref<Texture2D>());
	EXPECT_EQ(texture->get_size(), Vector2(1, 1));
	EXPECT_EQ(rs.texture_calls, (std::vector<std::string>{ "channel 0 77", "channel 0 0" }));

	rs.texture_calls.clear();
	texture->set_specular_color(Color(1, 1, 1, 1));
	texture->set_specular_color(Color(1, 1, 1, 0.5));
	texture->set_specular_shininess(2.0f);
	EXPECT_EQ(rs.texture_calls, (std::vector<std::string>{ "shading 0.500000 1.000000", "shading 0.500000 2.000000" }));
}

TEST_F(CanvasTextureTest, ACanvasTextureIsRefusedInEverySlotAndFreedOnce) {
	Ref<CanvasTexture> texture;
	texture.instantiate();
	const RID rid = texture->get_rid();
	ErrorCapture errors;
	texture->set_normal_texture(texture);
	texture->set_specular_texture(texture);
	EXPECT_TRUE(errors.contains("Can't self-assign a CanvasTexture"));
	EXPECT_EQ(errors.count_reports(), 2u);
	EXPECT_TRUE(texture->get_normal_texture().is_null());
	texture.unref();
	EXPECT_EQ(std::count(rs.freed.begin(), rs.freed.end(), rid), 1);
}

} // namespace
