#include "scene/resources/atlas_texture.h"

#include "core/object/callable_method_pointer.h"
#include "tests/support/signal_counter.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A 64x64 atlas that records what it is asked to draw and which pixels.
class RecordingAtlas : public Texture2D {
	VXCLASS(RecordingAtlas, Texture2D);

public:
	mutable std::vector<std::string> log;
	int side = 64;
	int get_width() const override { return side; }
	int get_height() const override { return side; }
	bool is_pixel_opaque(int p_x, int p_y) const override {
		log.push_back("opaque " + std::to_string(p_x) + " " + std::to_string(p_y));
		return true;
	}
	void draw_rect_region(RID, const Rect2 &p_rect, const Rect2 &p_src, const Color &, bool, bool p_clip_uv) const override {
		log.push_back("region " + std::string(String(Variant(p_rect)).utf8().get_data()) + " from " + std::string(String(Variant(p_src)).utf8().get_data()) + (p_clip_uv ? " clip" : ""));
	}
	Ref<Image> get_image() const override {
		Ref<Image> img = Image::create_empty(side, side, false, Image::FORMAT_RGBA8);
		img->set_pixel(16, 32, Color(1, 0, 0, 1));
		return img;
	}
	void changed() { emit_changed(); }
};

class AtlasTextureTest : public ::testing::Test {
protected:
	static void SetUpTestSuite() {
		ClassDB::register_class<Texture>(true);
		ClassDB::register_class<Texture2D>(true);
		ClassDB::register_class<RecordingAtlas>();
		ClassDB::register_class<AtlasTexture>();
	}
	void SetUp() override {
		atlas_source.instantiate();
		tex.instantiate();
		tex->set_atlas(atlas_source);
		tex->set_region(Rect2(16, 32, 8, 8));
		tex->set_margin(Rect2(2, 2, 4, 4));
	}
	Ref<RecordingAtlas> atlas_source;
	Ref<AtlasTexture> tex;
};

TEST_F(AtlasTextureTest, SizesIncludeTheMarginAndDrawingMapsIntoTheRegion) {
	EXPECT_EQ(tex->get_size(), Vector2(12, 12));
	tex->draw(RID(), Vector2(100, 100));
	tex->draw_rect(RID(), Rect2(0, 0, 24, 24), true);
	tex->set_filter_clip(true);
	tex->draw_rect_region(RID(), Rect2(0, 0, 24, 24), Rect2(0, 0, 12, 12), Color(), false, false);
	EXPECT_EQ(atlas_source->log, (std::vector<std::string>{
										 "region [P: (102.0, 102.0), S: (8.0, 8.0)] from [P: (16.0, 32.0), S: (8.0, 8.0)]",
										 "region [P: (4.0, 4.0), S: (16.0, 16.0)] from [P: (16.0, 32.0), S: (8.0, 8.0)]",
										 "region [P: (4.0, 4.0), S: (16.0, 16.0)] from [P: (16.0, 32.0), S: (8.0, 8.0)] clip",
								 }));

	Rect2 rect;
	Rect2 src;
	// Outside the region, or only touching its right edge: nothing to draw.
	EXPECT_FALSE(tex->get_draw_rects(Rect2(0, 0, 4, 4), Rect2(40, 40, 4, 4), rect, src));
	EXPECT_FALSE(tex->get_draw_rects(Rect2(0, 0, 4, 4), Rect2(10, 2, 4, 4), rect, src));
	// A mirrored destination moves the clipped part by the cut of the
	// source, measured from the far side.
	ASSERT_TRUE(tex->get_draw_rects(Rect2(24, 0, -24, 24), Rect2(0, 0, 12, 12), rect, src));
	EXPECT_EQ(rect, Rect2(28, 4, -16, 16));
	EXPECT_EQ(src, Rect2(16, 32, 8, 8));

	Ref<Image> img = tex->get_image();
	ASSERT_TRUE(img.is_valid());
	EXPECT_EQ(img->get_size(), Vector2i(8, 8));
	EXPECT_EQ(img->get_pixel(0, 0), Color(1, 0, 0, 1));
}

TEST_F(AtlasTextureTest, OpacityAsksTheAtlasAtTheMappedPixel) {
	EXPECT_TRUE(tex->is_pixel_opaque(0, 0));
	EXPECT_EQ(atlas_source->log.back(), "opaque 14 30");
	tex->set_region(Rect2(0, 0, 8, 8));
	atlas_source->log.clear();
	EXPECT_FALSE(tex->is_pixel_opaque(0, 0));
	EXPECT_TRUE(atlas_source->log.empty());

	tex->set_region(Rect2(0, 0, 0, 8));
	EXPECT_EQ(tex->get_width(), 64);
	Ref<AtlasTexture> bare;
	bare.instantiate();
	EXPECT_EQ(bare->get_size(), Vector2(1, 1));
	EXPECT_TRUE(bare->is_pixel_opaque(3, 3));
	EXPECT_FALSE(bare->get_rid().is_valid());
	EXPECT_TRUE(bare->get_image().is_null());
}

TEST_F(AtlasTextureTest, ChangesOfTheAtlasAreForwardedAndCyclesRefused) {
	SignalCounter changes;
	tex->connect("changed", callable_mp(&changes, &SignalCounter::hit));
	tex->set_region(Rect2(16, 32, 8, 8));
	EXPECT_EQ(changes.count, 0);
	tex->set_filter_clip(true);
	tex->set_filter_clip(true);
	EXPECT_EQ(changes.count, 2);
	atlas_source->changed();
	EXPECT_EQ(changes.count, 3);
	tex->set_atlas(Ref<Texture2D>());
	atlas_source->changed();
	EXPECT_EQ(changes.count, 4);

	Ref<AtlasTexture> other;
	other.instantiate();
	other->set_atlas(tex);
	Ref<AtlasTexture> third;
	third.instantiate();
	third->set_atlas(other);
	ErrorCapture errors;
	tex->set_atlas(tex);
	EXPECT_TRUE(errors.contains("p_atlas == this"));
	tex->set_atlas(third);
	EXPECT_TRUE(errors.contains("An atlas texture can't show an atlas that shows it."));
	EXPECT_TRUE(tex->get_atlas().is_null());
	EXPECT_EQ(tex->get_size(), Vector2(12, 12));
}

} // namespace
