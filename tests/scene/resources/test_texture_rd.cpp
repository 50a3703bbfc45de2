#include "scene/resources/texture_rd.h"

#include "core/object/callable_method_pointer.h"
#include "core/variant/variant_glue.h"
#include "tests/support/signal_counter.h"
#include "tests/support/test_os.h"
#include "tests/support/texture_server_fake.h"

#include <gtest/gtest.h>

namespace {

// Runs render-thread work at once, as a server without its own thread does.
class RenderThreadServer : public TextureServerFake {
public:
	void call_on_render_thread(const Callable &p_callable) override {
		calls.push_back("call_on_render_thread");
		p_callable.call();
	}
};

class TextureRDTest : public ::testing::Test {
protected:
	static void SetUpTestSuite() {
		ClassDB::register_class<Texture>(true);
		ClassDB::register_class<Texture2D>(true);
		ClassDB::register_class<TextureLayered>(true);
		ClassDB::register_class<Texture3D>(true);
		ClassDB::register_class<Texture2DRD>();
		ClassDB::register_abstract_class<TextureLayeredRD>();
		ClassDB::register_class<TextureCubemapRD>();
		ClassDB::register_class<Texture3DRD>();
	}
	RenderThreadServer rs;
};

TEST_F(TextureRDTest, WrappingWaitsForADeviceAndClearingFreesTheServerTexture) {
	Ref<Texture2DRD> tex;
	tex.instantiate();
	SignalCounter changes;
	tex->connect("changed", callable_mp(&changes, &SignalCounter::hit));
	tex->set_texture_rd_rid(RID());
	EXPECT_EQ(changes.count, 0);

	const RID rid = tex->get_rid();
	EXPECT_TRUE(rs.textures[rid.get_id()].placeholder);
	{
		ErrorCapture errors;
		tex->set_texture_rd_rid(RID::from_uint64(5));
		EXPECT_TRUE(errors.contains("Parameter \"RD::get_singleton()\" is null."));
		EXPECT_FALSE(tex->get_texture_rd_rid().is_valid());
		EXPECT_EQ(tex->get_rid(), rid);
	}
	tex->set_texture_rd_rid(RID());
	EXPECT_EQ(changes.count, 1);
	EXPECT_EQ(rs.freed, std::vector<uint64_t>{ rid.get_id() });
	EXPECT_NE(tex->get_rid(), rid);

	Ref<TextureCubemapRD> cube;
	cube.instantiate();
	EXPECT_EQ(cube->get_layered_type(), TextureLayered::LAYERED_TYPE_CUBEMAP);
	EXPECT_EQ(cube->get_format(), Image::FORMAT_MAX);
	ErrorCapture errors;
	EXPECT_TRUE(cube->get_layer_data(0).is_null());
	EXPECT_TRUE(errors.contains("p_layer"));

	Ref<Texture3DRD> volume;
	volume.instantiate();
	Ref<Resource> placeholder = volume->create_placeholder();
	EXPECT_TRUE(placeholder.is_valid());
}

} // namespace
