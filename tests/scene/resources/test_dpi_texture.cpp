#include "scene/resources/dpi_texture.h"

#include "core/object/callable_method_pointer.h"
#include "tests/support/signal_counter.h"
#include "tests/support/test_os.h"
#include "tests/support/texture_server_fake.h"

#include <gtest/gtest.h>

namespace {

// Stand-in for the SVG rasteriser (not built yet): the source text "16"
// gives an opaque square of 16 pixels times the scale; anything else fails.
Ref<Image> fake_svg(const uint8_t *p_data, int p_size, float p_scale) {
	if (std::string(reinterpret_cast<const char *>(p_data), p_size) != "16") {
		return Ref<Image>();
	}
	const int side = int(16 * p_scale);
	Ref<Image> img = Image::create_empty(side, side, false, Image::FORMAT_RGBA8);
	img->fill(Color(1, 1, 1, 1));
	return img;
}

class DPITextureTest : public ::testing::Test {
protected:
	static void SetUpTestSuite() {
		ClassDB::register_class<Texture>(true);
		ClassDB::register_class<Texture2D>(true);
		ClassDB::register_class<BitMap>();
		ClassDB::register_class<DPITexture>();
	}
	void SetUp() override { Image::_svg_scalable_mem_loader_func = fake_svg; }
	void TearDown() override { Image::_svg_scalable_mem_loader_func = nullptr; }
	TextureServerFake rs;
};

TEST_F(DPITextureTest, LevelsAreQuantisedAndRegistered) {
	struct Case {
		double scale;
		double level;
	};
	const Case cases[] = { { 0.05, 0.09375 }, { 0.1, 0.09375 }, { 1.01, 1.0 }, { 2.0, 2.0 }, { 100, 100 }, { 250, 100 } };
	for (const Case &c : cases) {
		EXPECT_EQ(DPITexture::quantize_scale(c.scale), c.level) << c.scale;
	}

	Ref<DPITexture> tex = DPITexture::create_from_string("16");
	EXPECT_EQ(tex->get_size(), Vector2(16, 16));
	EXPECT_EQ(tex->get_scaled_rid(), tex->get_rid());

	// A level no viewport holds is refused.
	{
		ErrorCapture errors;
		Ref<DPITexture> other = DPITexture::create_from_string("16");
		DPITexture::acquire_scale_level(1.0);
		DPITexture::release_scale_level(1.0);
		EXPECT_EQ(errors.count_reports(), 0u);
	}

	DPITexture::acquire_scale_level(2.0);
	DPITexture::acquire_scale_level(2.0);
	DPITexture::release_scale_level(2.0);
	EXPECT_TRUE(rs.freed.empty());
	DPITexture::release_scale_level(2.0);
	EXPECT_TRUE(rs.freed.empty()); // nothing was rasterised at level 2

	const RID base = tex->get_rid();
	tex.unref();
	EXPECT_EQ(rs.freed, std::vector<uint64_t>{ base.get_id() });
}

TEST_F(DPITextureTest, PropertiesRasteriseAgainAndSizeOverridesResize) {
	Ref<DPITexture> tex;
	tex.instantiate();
	EXPECT_EQ(tex->get_width(), 0);
	EXPECT_FALSE(tex->get_rid().is_valid());
	EXPECT_TRUE(tex->is_pixel_opaque(3, 3));
	SignalCounter changes;
	tex->connect("changed", callable_mp(&changes, &SignalCounter::hit));
	tex->set_saturation(1.0f);
	EXPECT_EQ(changes.count, 0);
	tex->set_source("16");
	EXPECT_EQ(changes.count, 1);
	const RID first = tex->get_rid();
	EXPECT_TRUE(first.is_valid());
	EXPECT_TRUE(tex->is_pixel_opaque(3, 3));

	tex->set_base_scale(2.0f);
	EXPECT_EQ(rs.freed, std::vector<uint64_t>{ first.get_id() });
	EXPECT_EQ(tex->get_size(), Vector2(32, 32));

	tex->set_size_override(Vector2i(0, 20));
	EXPECT_EQ(tex->get_size(), Vector2(32, 20));
	EXPECT_EQ(rs.calls.back(), "texture_set_size_override 32 20");

	ErrorCapture errors;
	tex->set_base_scale(0);
	EXPECT_TRUE(errors.contains("p_scale <= 0.0"));
	EXPECT_EQ(tex->get_base_scale(), 2.0f);
	Ref<DPITexture> refused = DPITexture::create_from_string("16", 0);
	EXPECT_EQ(refused->get_base_scale(), 1.0f);
}

} // namespace
