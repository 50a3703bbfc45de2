#include "scene/resources/animated_texture.h"

#include "core/object/message_queue.h"
#include "scene/resources/atlas_texture.h"
#include "scene/resources/placeholder_textures.h"
#include "tests/support/test_os.h"
#include "tests/support/texture_server_fake.h"

#include <gtest/gtest.h>

namespace {

class ProxyServer : public TextureServerFake {
public:
	RID proxy_target;
	void texture_proxy_update(RID, RID p_to) override { proxy_target = p_to; }
};

class AnimatedTextureTest : public ::testing::Test {
protected:
	static void SetUpTestSuite() {
		ClassDB::register_class<Texture>(true);
		ClassDB::register_class<Texture2D>(true);
		ClassDB::register_class<PlaceholderTexture2D>();
		ClassDB::register_class<AtlasTexture>();
		ClassDB::register_class<AnimatedTexture>();
	}
	void SetUp() override {
		if (!rs.has_signal("frame_pre_draw")) {
			rs.add_user_signal(MethodInfo("frame_pre_draw"));
		}
		tex.instantiate();
		queue.flush();
		for (int i = 0; i < 3; i++) {
			Ref<PlaceholderTexture2D> frame;
			frame.instantiate();
			frame->set_size(Vector2(10 + i, 20));
			frames[i] = frame;
			tex->set_frame_texture(i, frame);
			tex->set_frame_duration(i, 0.5f);
		}
		tex->set_frames(3);
	}
	// One drawn frame after p_seconds.
	int draw_after(double p_seconds) {
		TestOS::get()->advance_ticks(uint64_t(p_seconds * 1000000.0));
		rs.emit_signal("frame_pre_draw");
		return tex->get_current_frame();
	}
	MessageQueue queue;
	ProxyServer rs;
	Ref<AnimatedTexture> tex;
	Ref<PlaceholderTexture2D> frames[3];
};

TEST_F(AnimatedTextureTest, PlaysForwardBackwardAndOnce) {
	EXPECT_EQ(draw_after(0), 0); // the first draw only reads the clock
	EXPECT_EQ(rs.proxy_target, frames[0]->get_rid());
	EXPECT_EQ(tex->get_width(), 10);
	tex->set_speed_scale(2);
	EXPECT_EQ(draw_after(0.2), 0);
	EXPECT_EQ(draw_after(0.1), 1);
	EXPECT_EQ(rs.proxy_target, frames[1]->get_rid());
	EXPECT_EQ(tex->get_width(), 11);

	tex->set_speed_scale(-1);
	tex->set_current_frame(0);
	EXPECT_EQ(draw_after(0.6), 2);
	EXPECT_EQ(draw_after(0.5), 1);

	tex->set_one_shot(true);
	tex->set_speed_scale(1);
	EXPECT_EQ(draw_after(5), 2);
	EXPECT_EQ(draw_after(5), 2);

	// A long pause catches up at most one cycle per drawn frame.
	tex->set_one_shot(false);
	tex->set_current_frame(0);
	tex->set_pause(true);
	EXPECT_EQ(draw_after(10), 0);
	tex->set_pause(false);
	EXPECT_EQ(draw_after(0), 0);
}

TEST_F(AnimatedTextureTest, RefusesBadSettingsAndTexturesThatLeadBack) {
	ErrorCapture errors;
	tex->set_frames(0);
	tex->set_frames(257);
	tex->set_current_frame(3);
	tex->set_speed_scale(1000);
	EXPECT_TRUE(tex->get_frame_texture(256).is_null());
	EXPECT_EQ(tex->get_frame_duration(-1), 0);
	EXPECT_EQ(errors.count_reports(), 6u);
	EXPECT_EQ(tex->get_frames(), 3);

	tex->set_frame_texture(0, tex);
	EXPECT_TRUE(errors.contains("p_texture == this"));
	Ref<AnimatedTexture> other;
	other.instantiate();
	other->set_frame_texture(4, tex);
	Ref<AtlasTexture> atlas;
	atlas.instantiate();
	atlas->set_atlas(other);
	tex->set_frame_texture(1, atlas);
	EXPECT_TRUE(errors.contains("An animated texture can't show a texture that shows it."));
	EXPECT_EQ(tex->get_frame_texture(1).ptr(), frames[1].ptr());
	Ref<AtlasTexture> looped;
	looped.instantiate();
	looped->set_atlas(tex);
	other->set_frame_texture(5, Ref<Texture2D>());
	tex->set_frame_texture(1, looped);
	EXPECT_EQ(tex->get_frame_texture(1).ptr(), frames[1].ptr());

	// Frames past the count drop out of the property list.
	List<PropertyInfo> props;
	tex->get_property_list(&props);
	uint32_t frame_2 = 0;
	uint32_t frame_3 = 0;
	for (const List<PropertyInfo>::Element *e = props.front(); e; e = e->next()) {
		if (e->get().name == "frame_2/texture") {
			frame_2 = e->get().usage;
		}
		if (e->get().name == "frame_3/texture") {
			frame_3 = e->get().usage;
		}
	}
	EXPECT_TRUE(frame_2 & PROPERTY_USAGE_STORAGE);
	EXPECT_EQ(frame_3, uint32_t(PROPERTY_USAGE_NONE));
}

} // namespace
