#include "scene/resources/camera_texture.h"

#include "core/object/callable_method_pointer.h"
#include "core/object/message_queue.h"
#include "tests/support/signal_counter.h"
#include "tests/support/texture_server_fake.h"

#include <gtest/gtest.h>

namespace {

TEST(CameraTextureTest, WithoutAFeedItShowsOnePlaceholderAndNotifiesLater) {
	ClassDB::register_class<Texture>(true);
	ClassDB::register_class<Texture2D>(true);
	ClassDB::register_class<CameraTexture>();
	MessageQueue queue;
	TextureServerFake rs;
	Ref<CameraTexture> tex;
	tex.instantiate();
	EXPECT_EQ(tex->get_size(), Vector2(0, 0));
	EXPECT_FALSE(tex->get_camera_active());
	const RID rid = tex->get_rid();
	EXPECT_TRUE(rs.textures[rid.get_id()].placeholder);
	EXPECT_EQ(tex->get_rid(), rid);

	SignalCounter changes;
	tex->connect("changed", callable_mp(&changes, &SignalCounter::hit));
	tex->set_camera_active(true);
	tex->set_which_feed(1);
	EXPECT_EQ(tex->get_which_feed(), 1);
	EXPECT_EQ(changes.count, 0);
	queue.flush();
	EXPECT_EQ(changes.count, 1);
	tex.unref();
	EXPECT_EQ(rs.freed, std::vector<uint64_t>{ rid.get_id() });
}

} // namespace
