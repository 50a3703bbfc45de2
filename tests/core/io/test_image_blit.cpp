#include "core/io/image.h"

#include "tests/core/io/image_test_bytes.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

namespace {

// A w x h L8 image whose pixel (x, y) holds 10 * y + x + 1.
Ref<Image> numbered(int p_width, int p_height) {
	Vector<uint8_t> v;
	for (int y = 0; y < p_height; y++) {
		for (int x = 0; x < p_width; x++) {
			v.push_back(uint8_t(10 * y + x + 1));
		}
	}
	return Image::create_from_data(p_width, p_height, false, Image::FORMAT_L8, v);
}

} // namespace

TEST(ImageBlit, CopiesClippedRectangles) {
	struct Case {
		const char *what;
		Rect2i src_rect;
		Vector2i dest;
		std::vector<uint8_t> expected;
	};
	// Source 3x2: 1 2 3 / 11 12 13, onto a zero 3x3 image.
	const Case cases[] = {
		{ "whole", Rect2i(0, 0, 3, 2), Vector2i(0, 1), { 0, 0, 0, 1, 2, 3, 11, 12, 13 } },
		{ "negative source corner", Rect2i(-1, -1, 3, 3), Vector2i(0, 0), { 0, 0, 0, 0, 1, 2, 0, 11, 12 } },
		{ "negative destination", Rect2i(0, 0, 3, 2), Vector2i(-2, 0), { 3, 0, 0, 13, 0, 0, 0, 0, 0 } },
		{ "past the edge", Rect2i(1, 1, 5, 5), Vector2i(2, 2), { 0, 0, 0, 0, 0, 0, 0, 0, 12 } },
		{ "nothing left", Rect2i(0, 0, 3, 2), Vector2i(3, 0), { 0, 0, 0, 0, 0, 0, 0, 0, 0 } },
	};
	for (const Case &c : cases) {
		Ref<Image> dst = Image::create_empty(3, 3, false, Image::FORMAT_L8);
		dst->blit_rect(numbered(3, 2), c.src_rect, c.dest);
		EXPECT_EQ(pixels(dst), c.expected) << c.what;
	}

	Ref<Image> region = numbered(3, 2)->get_region(Rect2i(1, 0, 2, 2));
	EXPECT_EQ(pixels(region), std::vector<uint8_t>({ 2, 3, 12, 13 }));

	ErrorCapture errors;
	Ref<Image> dst = Image::create_empty(3, 3, false, Image::FORMAT_RGB8);
	dst->blit_rect(numbered(3, 2), Rect2i(0, 0, 3, 2), Vector2i());
	EXPECT_TRUE(errors.contains("format != p_src->format"));
	dst->blit_rect(Ref<Image>(), Rect2i(0, 0, 3, 2), Vector2i());
	EXPECT_TRUE(errors.contains("Cannot blit_rect an image: invalid source Image object."));
	EXPECT_EQ(pixels(dst), std::vector<uint8_t>(27, 0));
	EXPECT_TRUE(numbered(3, 2)->get_region(Rect2i(0, 0, 0, 2))->is_empty());
}

TEST(ImageBlit, MasksAndBlending) {
	Ref<Image> mask = Image::create_empty(2, 1, false, Image::FORMAT_LA8);
	mask->set_pixel(1, 0, Color(0, 0, 0, 1));
	Ref<Image> dst = Image::create_empty(2, 1, false, Image::FORMAT_L8);
	dst->blit_rect_mask(numbered(2, 1), mask, Rect2i(0, 0, 2, 1), Vector2i());
	EXPECT_EQ(pixels(dst), std::vector<uint8_t>({ 0, 2 }));

	// Half-transparent white over opaque black: grey, opaque.
	Ref<Image> base = Image::create_empty(1, 1, false, Image::FORMAT_RGBA8);
	base->fill(Color(0, 0, 0, 1));
	Ref<Image> over = Image::create_empty(1, 1, false, Image::FORMAT_RGBA8);
	over->fill(Color(1, 1, 1, 0.5f));
	base->blend_rect(over, Rect2i(0, 0, 1, 1), Vector2i());
	EXPECT_EQ(pixels(base), std::vector<uint8_t>({ 127, 127, 127, 255 }));
	// Over a fully transparent pixel the source colour stands alone.
	Ref<Image> clear = Image::create_empty(1, 1, false, Image::FORMAT_RGBA8);
	clear->blend_rect(over, Rect2i(0, 0, 1, 1), Vector2i());
	EXPECT_EQ(pixels(clear), std::vector<uint8_t>({ 255, 255, 255, 127 }));

	ErrorCapture errors;
	Ref<Image> tall = Image::create_empty(2, 2, false, Image::FORMAT_LA8);
	dst->blend_rect_mask(numbered(2, 1), tall, Rect2i(0, 0, 2, 1), Vector2i());
	EXPECT_TRUE(errors.contains("Source image height is different from mask height."));
}

TEST(ImageBlit, Fills) {
	Ref<Image> img = Image::create_empty(4, 4, true, Image::FORMAT_RG8);
	img->fill(Color(0.2f, 1, 0, 1));
	const std::vector<uint8_t> all = pixels(img);
	for (size_t i = 0; i < all.size(); i += 2) {
		ASSERT_EQ(all[i], 51);
		ASSERT_EQ(all[i + 1], 255);
	}

	struct Case {
		Rect2i rect;
		std::vector<uint8_t> expected;
	};
	const Case cases[] = {
		{ Rect2i(1, 1, 2, 1), { 0, 0, 0, 0, 9, 9, 0, 0, 0 } },
		{ Rect2i(3, 2, -2, -5), { 0, 9, 9, 0, 9, 9, 0, 0, 0 } }, // made absolute, then clipped
		{ Rect2i(0, 1, 3, 2), { 0, 0, 0, 9, 9, 9, 9, 9, 9 } },
		{ Rect2i(5, 5, 1, 1), { 0, 0, 0, 0, 0, 0, 0, 0, 0 } },
	};
	for (const Case &c : cases) {
		Ref<Image> l8 = Image::create_empty(3, 3, false, Image::FORMAT_L8);
		l8->fill_rect(c.rect, Color(9 / 255.0f, 9 / 255.0f, 9 / 255.0f, 1));
		EXPECT_EQ(pixels(l8), c.expected);
	}

	ErrorCapture errors;
	Ref<Image> dxt = Image::create_empty(4, 4, false, Image::FORMAT_DXT1);
	dxt->fill(Color(1, 1, 1, 1));
	EXPECT_TRUE(errors.contains("Cannot fill in compressed image formats."));
}

TEST(ImageNormal, AlphaAndNormalMaps) {
	Vector<uint8_t> px;
	for (uint8_t b : { 200, 100, 50, 128, 9, 9, 9, 0, 90, 80, 70, 30 }) {
		px.push_back(b);
	}
	Ref<Image> img = Image::create_from_data(3, 1, false, Image::FORMAT_RGBA8, px);
	Ref<Image> pre = img->duplicate();
	pre->premultiply_alpha();
	EXPECT_EQ(pixels(pre), std::vector<uint8_t>({ 100, 50, 25, 128, 0, 0, 0, 0, 11, 10, 9, 30 }));

	// The transparent middle pixel takes the colour of the first visible
	// neighbour in scan order at the smallest distance, keeping its alpha.
	img->fix_alpha_edges();
	EXPECT_EQ(pixels(img), std::vector<uint8_t>({ 200, 100, 50, 128, 200, 100, 50, 0, 90, 80, 70, 30 }));

	// A flat height field gives straight-up normals.
	Ref<Image> flat = Image::create_empty(2, 2, true, Image::FORMAT_L8);
	flat->bump_map_to_normal_map();
	EXPECT_EQ(flat->get_format(), Image::FORMAT_RGBA8);
	EXPECT_FALSE(flat->has_mipmaps());
	EXPECT_EQ(pixels(flat)[0], 127);
	EXPECT_EQ(pixels(flat)[2], 255);

	Ref<Image> normal = Image::create_from_data(1, 1, false, Image::FORMAT_RGB8, [] {
		Vector<uint8_t> v;
		v.push_back(10);
		v.push_back(200);
		v.push_back(255);
		return v;
	}());
	normal->normal_map_to_xy();
	EXPECT_EQ(normal->get_format(), Image::FORMAT_LA8);
	EXPECT_EQ(pixels(normal), std::vector<uint8_t>({ 200, 10 }));
}
