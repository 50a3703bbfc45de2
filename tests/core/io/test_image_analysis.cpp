#include "core/io/image.h"

#include "tests/support/test_os.h"

#include <gtest/gtest.h>

namespace {

Ref<Image> rgba(int p_width, int p_height, std::initializer_list<Color> p_colors) {
	Ref<Image> img = Image::create_empty(p_width, p_height, false, Image::FORMAT_RGBA8);
	int i = 0;
	for (const Color &c : p_colors) {
		img->set_pixel(i % p_width, i / p_width, c);
		i++;
	}
	return img;
}

} // namespace

TEST(ImageAnalysis, UsedRectAndInvisibility) {
	Ref<Image> img = Image::create_empty(4, 3, false, Image::FORMAT_RGBA8);
	EXPECT_TRUE(img->is_invisible());
	EXPECT_EQ(img->get_used_rect(), Rect2i());
	img->set_pixel(1, 1, Color(0, 0, 0, 0.01f));
	img->set_pixel(2, 2, Color(1, 0, 0, 1));
	EXPECT_FALSE(img->is_invisible());
	EXPECT_EQ(img->get_used_rect(), Rect2i(1, 1, 2, 2));
	// Formats without alpha use the whole image.
	EXPECT_EQ(Image::create_empty(4, 3, false, Image::FORMAT_RGB8)->get_used_rect(), Rect2i(0, 0, 4, 3));

	Ref<Image> f = Image::create_empty(1, 1, false, Image::FORMAT_RGBAF);
	f->set_pixel(0, 0, Color(1, 1, 1, -0.0f));
	EXPECT_TRUE(f->is_invisible());
	f->set_pixel(0, 0, Color(1, 1, 1, NAN));
	EXPECT_FALSE(f->is_invisible());
}

TEST(ImageAnalysis, UsedChannels) {
	struct Case {
		Ref<Image> image;
		Image::CompressSource source;
		Image::UsedChannels expected;
	};
	const Case cases[] = {
		{ rgba(2, 1, { Color(0.5f, 0.5f, 0.5f, 1), Color(0.2f, 0.2f, 0.2f, 1) }), Image::COMPRESS_SOURCE_GENERIC, Image::USED_CHANNELS_L },
		{ rgba(2, 1, { Color(0.5f, 0.5f, 0.5f, 0.5f), Color(0.2f, 0.2f, 0.2f, 1) }), Image::COMPRESS_SOURCE_GENERIC, Image::USED_CHANNELS_LA },
		{ rgba(1, 1, { Color(0.5f, 0, 0, 1) }), Image::COMPRESS_SOURCE_GENERIC, Image::USED_CHANNELS_R },
		{ rgba(1, 1, { Color(0.5f, 0.2f, 0, 1) }), Image::COMPRESS_SOURCE_GENERIC, Image::USED_CHANNELS_RG },
		{ rgba(1, 1, { Color(0.5f, 0.2f, 0, 1) }), Image::COMPRESS_SOURCE_SRGB, Image::USED_CHANNELS_RGB },
		{ rgba(1, 1, { Color(0.5f, 0.2f, 0.1f, 1) }), Image::COMPRESS_SOURCE_GENERIC, Image::USED_CHANNELS_RGB },
		{ rgba(1, 1, { Color(0.5f, 0.2f, 0.1f, 0.5f) }), Image::COMPRESS_SOURCE_GENERIC, Image::USED_CHANNELS_RGBA },
		{ rgba(1, 1, { Color(0.5f, 0.2f, 0.1f, 0.5f) }), Image::COMPRESS_SOURCE_NORMAL, Image::USED_CHANNELS_RG },
		{ Image::create_empty(1, 1, false, Image::FORMAT_RH), Image::COMPRESS_SOURCE_SRGB, Image::USED_CHANNELS_R },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(c.image->detect_used_channels(c.source), c.expected);
	}
	ErrorCapture errors;
	EXPECT_EQ(Image::create_empty(4, 4, false, Image::FORMAT_DXT1)->detect_used_channels(), Image::USED_CHANNELS_RGBA);
	EXPECT_TRUE(errors.contains("is_compressed()"));
}

TEST(ImageAnalysis, Metrics) {
	Ref<Image> a = rgba(2, 1, { Color(0, 0, 0, 1), Color(1, 1, 1, 1) });
	Ref<Image> b = rgba(2, 1, { Color(0, 0, 0, 1), Color(1, 1, 1, 1) });
	Dictionary same = a->compute_image_metrics(b, false);
	EXPECT_EQ(double(same["max"]), 0.0);
	EXPECT_EQ(double(same["peak_snr"]), 1e10);

	// One pixel of two differs by 10 in red only: 8 samples per-component,
	// 2 samples (one per pixel) in luma mode.
	b->set_pixel(1, 0, Color(245 / 255.0f, 1, 1, 1));
	Dictionary rgb = a->compute_image_metrics(b, false);
	EXPECT_EQ(double(rgb["max"]), 10.0);
	EXPECT_DOUBLE_EQ(double(rgb["mean"]), 10.0 / 8);
	const unsigned luma_diff = 255 - ((13938u * 245 + 46869u * 255 + 4729u * 255 + 32768u) >> 16);
	Dictionary luma = a->compute_image_metrics(b, true);
	EXPECT_DOUBLE_EQ(double(luma["mean"]), luma_diff / 2.0);
	EXPECT_DOUBLE_EQ(double(luma["mean_squared"]), luma_diff * luma_diff / 2.0);

	ErrorCapture errors;
	Ref<Image> hdr = Image::create_empty(2, 1, false, Image::FORMAT_RGBAF);
	hdr->set_pixel(0, 0, Color(2, 0, 0, 1));
	EXPECT_TRUE(hdr->compute_image_metrics(a, false).is_empty());
	EXPECT_TRUE(errors.contains("Can't compare HDR colors."));
	Ref<Image> half = Image::create_empty(2, 1, false, Image::FORMAT_RGBAH);
	EXPECT_EQ(double(half->compute_image_metrics(a, false)["peak_snr"]), 0.0);
	EXPECT_TRUE(errors.contains("Metrics on HDR images are not supported."));
}
