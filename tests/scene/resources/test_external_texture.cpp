#include "scene/resources/external_texture.h"

#include "core/object/callable_method_pointer.h"
#include "tests/support/signal_counter.h"
#include "tests/support/texture_server_fake.h"

#include <gtest/gtest.h>

namespace {

class ExternalServer : public TextureServerFake {
public:
	std::vector<std::string> external;
	RID texture_external_create(int p_w, int p_h, uint64_t p_buffer) override {
		external.push_back("create " + std::to_string(p_w) + "x" + std::to_string(p_h) + " " + std::to_string(p_buffer));
		return RID::from_uint64(next_texture++);
	}
	void texture_external_update(RID p_texture, int p_w, int p_h, uint64_t p_buffer) override {
		external.push_back("update " + std::to_string(p_texture.get_id()) + " " + std::to_string(p_w) + "x" + std::to_string(p_h) + " " + std::to_string(p_buffer));
	}
	uint64_t texture_get_native_handle(RID p_texture, bool) const override { return p_texture.get_id() + 1; }
};

class ExternalTextureTest : public ::testing::Test {
protected:
	static void SetUpTestSuite() {
		ClassDB::register_class<Texture>(true);
		ClassDB::register_class<Texture2D>(true);
		ClassDB::register_class<ExternalTexture>();
	}
	ExternalServer rs;
};

TEST_F(ExternalTextureTest, ThePlaceholderRidBecomesTheExternalTexture) {
	Ref<ExternalTexture> tex;
	tex.instantiate();
	EXPECT_EQ(tex->get_width(), 256);
	EXPECT_FALSE(tex->has_alpha());
	EXPECT_TRUE(tex->get_image().is_null());
	SignalCounter changes;
	tex->connect("changed", callable_mp(&changes, &SignalCounter::hit));
	tex->set_size(Vector2(0, 10));
	EXPECT_EQ(changes.count, 0);
	EXPECT_TRUE(rs.external.empty());

	const RID rid = tex->get_rid();
	EXPECT_EQ(tex->get_external_texture_id(), rid.get_id() + 1);
	EXPECT_EQ(tex->get_rid(), rid);
	tex->set_size(Vector2(640.7f, 480.2f));
	EXPECT_EQ(changes.count, 1);
	EXPECT_EQ(tex->get_width(), 640);
	tex->set_external_buffer_id(7);
	tex->set_external_buffer_id(7);
	EXPECT_EQ(changes.count, 1);
	const std::string id = std::to_string(rid.get_id());
	EXPECT_EQ(rs.external, (std::vector<std::string>{ "create 256x256 0", "update " + id + " 640x480 0", "update " + id + " 640x480 7" }));
}

} // namespace
