#include "core/io/image.h"

#include "tests/core/io/image_test_bytes.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

Ref<Image> make(int p_width, int p_height, Image::Format p_format, std::initializer_list<uint8_t> p_bytes) {
	Vector<uint8_t> v;
	for (uint8_t b : p_bytes) {
		v.push_back(b);
	}
	return Image::create_from_data(p_width, p_height, false, p_format, v);
}

} // namespace

TEST(ImageResize, KernelsOnWorkedCases) {
	struct Case {
		Image::Interpolation mode;
		std::vector<uint8_t> expected;
	};
	// 2x1 (0, 255) enlarged to 4x1; cubic's overshoot is cut at 0 and 255.
	const Case cases[] = {
		{ Image::INTERPOLATE_NEAREST, { 0, 0, 255, 255 } },
		{ Image::INTERPOLATE_BILINEAR, { 0, 63, 191, 255 } },
		{ Image::INTERPOLATE_CUBIC, { 0, 52, 203, 255 } },
	};
	for (const Case &c : cases) {
		Ref<Image> img = make(2, 1, Image::FORMAT_L8, { 0, 255 });
		img->resize(4, 1, c.mode);
		EXPECT_EQ(pixels(img), c.expected) << int(c.mode);
	}
}

// Enlarging with cubic truncates the first row's and column's position
// toward zero, so their weights sum to more than 1 (kept: resized pictures
// stored by earlier versions match it).
TEST(ImageResize, CubicEdgeRowsOfAnEnlargement) {
	Ref<Image> one = make(1, 1, Image::FORMAT_L8, { 200 });
	one->resize(4, 4, Image::INTERPOLATE_CUBIC);
	EXPECT_EQ(pixels(one), std::vector<uint8_t>({ 218, 210, 209, 209, 210, 203, 201, 201, 209, 201, 200, 200, 209, 201, 200, 200 }));

	Vector<uint8_t> flat;
	flat.resize(16);
	memset(flat.ptrw(), 200, 16);
	Ref<Image> img = Image::create_from_data(4, 4, false, Image::FORMAT_L8, flat);
	img->resize(8, 8, Image::INTERPOLATE_CUBIC);
	EXPECT_EQ(img->get_data()[0], 209);
	EXPECT_EQ(img->get_data()[3], 205);
	EXPECT_EQ(img->get_data()[8 * 3], 205);
	EXPECT_EQ(img->get_data()[8 * 3 + 3], 200);
}

TEST(ImageResize, SameSizeAndUniformImagesAreKept) {
	const Image::Format formats[] = { Image::FORMAT_RGBA8, Image::FORMAT_RGF, Image::FORMAT_RGBH, Image::FORMAT_RG16, Image::FORMAT_R16I };
	for (Image::Format f : formats) {
		for (Image::Interpolation mode : { Image::INTERPOLATE_NEAREST, Image::INTERPOLATE_BILINEAR, Image::INTERPOLATE_LANCZOS }) {
			Ref<Image> img = Image::create_empty(1, 1, false, f);
			img->set_pixel(0, 0, Color(0.5f, 0.25f, 1, 1));
			const Color before = img->get_pixel(0, 0);
			img->resize(3, 5, mode);
			ASSERT_EQ(img->get_size(), Vector2i(3, 5));
			for (int y = 0; y < 5; y++) {
				for (int x = 0; x < 3; x++) {
					ASSERT_EQ(img->get_pixel(x, y), before) << Image::get_format_name(f).utf8().get_data() << " mode " << int(mode);
				}
			}
		}
	}
}

TEST(ImageResize, LanczosReducesSmoothly) {
	Vector<uint8_t> ramp;
	for (int i = 0; i < 16; i++) {
		ramp.push_back(uint8_t(i * 16));
	}
	Ref<Image> img = Image::create_from_data(16, 1, false, Image::FORMAT_L8, ramp);
	img->resize(4, 1, Image::INTERPOLATE_LANCZOS);
	const std::vector<uint8_t> out = pixels(img);
	ASSERT_EQ(out.size(), 4u);
	for (int i = 1; i < 4; i++) {
		EXPECT_GT(out[i], out[i - 1]);
	}
	// The centre of output pixel 1 lies between source pixels 5 and 6.
	EXPECT_NEAR(out[1], 88, 2);
}

TEST(ImageResize, RefusalsLeaveTheImageUnchanged) {
	ErrorCapture errors;
	Ref<Image> empty;
	empty.instantiate();
	empty->resize(2, 2);
	EXPECT_TRUE(errors.contains("Cannot resize image before creating it, use set_data() first."));

	struct Case {
		Image::Format format;
		int w, h;
		const char *message;
	};
	const Case cases[] = {
		{ Image::FORMAT_DXT1, 8, 8, "Cannot resize in compressed image formats." },
		{ Image::FORMAT_L8, 0, 8, "Image width must be greater than 0." },
		{ Image::FORMAT_L8, 8, -1, "Image height must be greater than 0." },
		{ Image::FORMAT_L8, 16777217, 1, "Image width cannot be greater than 16777216 pixels." },
		{ Image::FORMAT_L8, 1, 16777217, "Image height cannot be greater than 16777216 pixels." },
		{ Image::FORMAT_L8, 65536, 65536, "Too many pixels for image, maximum is 268435456 pixels." },
		// No kernel: refused instead of blanked.
		{ Image::FORMAT_RGBA4444, 8, 8, "Cannot resize images of format RGBA4444." },
		{ Image::FORMAT_RGBE9995, 8, 8, "Cannot resize images of format RGBE9995." },
	};
	for (const Case &c : cases) {
		Ref<Image> img = Image::create_empty(4, 4, false, c.format);
		if (!img->is_compressed()) {
			img->set_pixel(1, 1, Color(1, 1, 1, 1));
		}
		const Vector<uint8_t> before = img->get_data();
		img->resize(c.w, c.h);
		EXPECT_TRUE(errors.contains(c.message)) << c.message;
		EXPECT_EQ(img->get_size(), Vector2i(4, 4));
		EXPECT_EQ(img->get_data(), before);
	}
}

TEST(ImageResize, MipmapsFollowTheNewSize) {
	Ref<Image> img = Image::create_empty(8, 8, true, Image::FORMAT_RGBA8);
	img->resize(4, 2, Image::INTERPOLATE_TRILINEAR);
	EXPECT_TRUE(img->has_mipmaps());
	EXPECT_EQ(img->get_data_size(), Image::get_image_data_size(4, 2, Image::FORMAT_RGBA8, true));
}

TEST(ImageMipmaps, AveragingAndRenormalizing) {
	Ref<Image> img = make(2, 2, Image::FORMAT_L8, { 0, 0, 1, 1 });
	ASSERT_EQ(img->generate_mipmaps(), OK);
	EXPECT_EQ(img->get_data()[4], 1); // (2 + 2) >> 2
	Ref<Image> tall = make(1, 4, Image::FORMAT_L8, { 10, 20, 30, 41 });
	tall->generate_mipmaps();
	EXPECT_EQ(pixels(tall), std::vector<uint8_t>({ 10, 20, 30, 41, 15, 36, 26 }));

	struct Case {
		std::vector<uint8_t> texel;
		std::vector<uint8_t> expected;
	};
	const Case cases[] = {
		{ { 128, 128, 255 }, { 128, 128, 255 } },
		{ { 128, 128, 128 }, { 201, 201, 201 } },
		{ { 0, 0, 0 }, { 54, 54, 54 } },
	};
	for (const Case &c : cases) {
		Vector<uint8_t> v;
		for (int i = 0; i < 4; i++) {
			for (uint8_t b : c.texel) {
				v.push_back(b);
			}
		}
		Ref<Image> normal = Image::create_from_data(2, 2, false, Image::FORMAT_RGB8, v);
		normal->generate_mipmaps(true);
		const Vector<uint8_t> d = normal->get_data();
		EXPECT_EQ(std::vector<uint8_t>(d.ptr() + 12, d.ptr() + 15), c.expected);
	}

	// Four equal RGB565 pixels lose a step of red and blue, keep green.
	const uint16_t word = uint16_t((16 << 11) | (40 << 5) | 1);
	Vector<uint8_t> words;
	for (int i = 0; i < 4; i++) {
		words.push_back(uint8_t(word & 0xff));
		words.push_back(uint8_t(word >> 8));
	}
	Ref<Image> packed = Image::create_from_data(2, 2, false, Image::FORMAT_RGB565, words);
	packed->generate_mipmaps();
	const uint16_t reduced = uint16_t(packed->get_data()[8] | (packed->get_data()[9] << 8));
	EXPECT_EQ(reduced, uint16_t((15 << 11) | (40 << 5) | 0));

	ErrorCapture errors;
	Ref<Image> dxt = Image::create_empty(4, 4, false, Image::FORMAT_DXT1);
	EXPECT_EQ(dxt->generate_mipmaps(), ERR_UNAVAILABLE);
	EXPECT_TRUE(errors.contains("Cannot generate mipmaps from compressed image formats."));
	Ref<Image> none;
	none.instantiate();
	EXPECT_EQ(none->generate_mipmaps(), ERR_UNCONFIGURED);

	img->clear_mipmaps();
	EXPECT_FALSE(img->has_mipmaps());
	EXPECT_EQ(img->get_data_size(), 4);
}

namespace {

// A w x h L8 image whose pixel (x, y) holds y * w + x.
Ref<Image> numbered(int p_width, int p_height) {
	Vector<uint8_t> v;
	for (int i = 0; i < p_width * p_height; i++) {
		v.push_back(uint8_t(i));
	}
	return Image::create_from_data(p_width, p_height, false, Image::FORMAT_L8, v);
}

} // namespace

TEST(ImageTransform, RotationsAndFlips) {
	// 3 x 2:  0 1 2 / 3 4 5.
	struct Case {
		const char *what;
		void (*edit)(Image *);
		Vector2i size;
		std::vector<uint8_t> expected;
	};
	const Case cases[] = {
		{ "clockwise", [](Image *p) { p->rotate_90(CLOCKWISE); }, Vector2i(2, 3), { 3, 0, 4, 1, 5, 2 } },
		{ "counterclockwise", [](Image *p) { p->rotate_90(COUNTERCLOCKWISE); }, Vector2i(2, 3), { 2, 5, 1, 4, 0, 3 } },
		{ "180", [](Image *p) { p->rotate_180(); }, Vector2i(3, 2), { 5, 4, 3, 2, 1, 0 } },
		{ "flip_x", [](Image *p) { p->flip_x(); }, Vector2i(3, 2), { 2, 1, 0, 5, 4, 3 } },
		{ "flip_y", [](Image *p) { p->flip_y(); }, Vector2i(3, 2), { 3, 4, 5, 0, 1, 2 } },
	};
	for (const Case &c : cases) {
		Ref<Image> img = numbered(3, 2);
		c.edit(img.ptr());
		EXPECT_EQ(img->get_size(), c.size) << c.what;
		EXPECT_EQ(pixels(img), c.expected) << c.what;
	}
	// Four clockwise turns of a non-square image give it back.
	Ref<Image> big = numbered(7, 5);
	const std::vector<uint8_t> before = pixels(big);
	for (int i = 0; i < 4; i++) {
		big->rotate_90(CLOCKWISE);
	}
	EXPECT_EQ(pixels(big), before);

	Ref<Image> mipmapped = Image::create_empty(4, 2, true, Image::FORMAT_RGBA8);
	mipmapped->rotate_90(CLOCKWISE);
	EXPECT_TRUE(mipmapped->has_mipmaps());
	EXPECT_EQ(mipmapped->get_data_size(), Image::get_image_data_size(2, 4, Image::FORMAT_RGBA8, true));

	ErrorCapture errors;
	Ref<Image> dxt = Image::create_empty(4, 4, false, Image::FORMAT_DXT1);
	dxt->rotate_90(CLOCKWISE);
	EXPECT_TRUE(errors.contains("Cannot rotate in compressed image formats."));
	dxt->flip_y();
	EXPECT_TRUE(errors.contains("Cannot flip_y in compressed image formats."));
}

TEST(ImageTransform, CropAndExtract) {
	Ref<Image> img = numbered(3, 2);
	img->crop_from_point(1, 1, 3, 2);
	EXPECT_EQ(img->get_size(), Vector2i(3, 2));
	EXPECT_EQ(pixels(img), std::vector<uint8_t>({ 4, 5, 0, 0, 0, 0 })); // outside reads as zero

	ErrorCapture errors;
	img->crop_from_point(-1, 0, 2, 2);
	EXPECT_TRUE(errors.contains("Start x position cannot be smaller than 0."));
	img->crop_from_point(16777215, 0, 2, 2);
	EXPECT_TRUE(errors.contains("End x position cannot be greater than 16777216."));
	EXPECT_EQ(img->get_size(), Vector2i(3, 2));

	Ref<Image> chain = numbered(4, 4);
	chain->generate_mipmaps();
	Ref<Image> level = chain->extract_mipmap(1);
	ASSERT_TRUE(level.is_valid());
	EXPECT_EQ(level->get_size(), Vector2i(2, 2));
	EXPECT_EQ(level->get_data()[0], chain->get_data()[16]);
	EXPECT_TRUE(chain->extract_mipmap(3).is_null());
	EXPECT_TRUE(errors.contains("p_mipmap"));
}

TEST(ImageResize, PowerOfTwoAndHalving) {
	struct Case {
		Vector2i size;
		bool square;
		Vector2i expected;
	};
	const Case cases[] = {
		{ Vector2i(100, 30), false, Vector2i(128, 32) },
		{ Vector2i(100, 30), true, Vector2i(128, 128) },
		{ Vector2i(64, 64), true, Vector2i(64, 64) },
		{ Vector2i(1, 3), false, Vector2i(1, 4) },
	};
	for (const Case &c : cases) {
		Ref<Image> img = Image::create_empty(c.size.x, c.size.y, false, Image::FORMAT_RGB8);
		img->resize_to_po2(c.square);
		EXPECT_EQ(img->get_size(), c.expected);
	}

	// With a chain, level 1 becomes level 0 and the rest of the chain stays.
	Ref<Image> chain = numbered(8, 8);
	chain->generate_mipmaps();
	const Vector<uint8_t> before = chain->get_data();
	chain->shrink_x2();
	EXPECT_EQ(chain->get_size(), Vector2i(4, 4));
	EXPECT_TRUE(chain->has_mipmaps());
	ASSERT_EQ(chain->get_data_size(), Image::get_image_data_size(4, 4, Image::FORMAT_L8, true));
	EXPECT_EQ(memcmp(chain->ptr(), before.ptr() + 64, size_t(chain->get_data_size())), 0);

	Ref<Image> flat = make(2, 2, Image::FORMAT_L8, { 0, 0, 1, 1 });
	flat->shrink_x2();
	EXPECT_EQ(pixels(flat), std::vector<uint8_t>({ 1 }));

	ErrorCapture errors;
	Ref<Image> thin = numbered(1, 4);
	thin->shrink_x2();
	EXPECT_TRUE(errors.contains("data.is_empty() || new_data.is_empty()"));
	EXPECT_EQ(thin->get_size(), Vector2i(1, 4));
	Ref<Image> dot = numbered(1, 1);
	dot->generate_mipmaps();
	dot->shrink_x2();
	EXPECT_TRUE(errors.contains("new_data.is_empty()"));
	EXPECT_EQ(dot->get_data_size(), 1);
}

TEST(ImageMipmaps, Roughness) {
	// Four normals pointing apart over a roughness 0 image: level 1 gains
	// roughness capped at 0.4; level 0 is untouched.
	Ref<Image> normals = Image::create_empty(2, 2, false, Image::FORMAT_RGBF);
	normals->set_pixel(0, 0, Color(1, 0.5f, 0, 1));
	normals->set_pixel(1, 0, Color(0, 0.5f, 0, 1));
	normals->set_pixel(0, 1, Color(0.5f, 1, 0, 1));
	normals->set_pixel(1, 1, Color(0.5f, 0, 0, 1));
	Ref<Image> rough = Image::create_empty(2, 2, true, Image::FORMAT_RF);
	ASSERT_EQ(rough->generate_mipmap_roughness(Image::ROUGHNESS_FROM_R, normals), OK);
	const float *levels = reinterpret_cast<const float *>(rough->ptr());
	EXPECT_EQ(levels[0], 0.0f);
	EXPECT_FLOAT_EQ(levels[4], 0.4f);

	// A flat normal map leaves every level as it was.
	Ref<Image> flat = Image::create_empty(4, 4, false, Image::FORMAT_RGBF);
	flat->fill(Color(0.5f, 0.5f, 1, 1));
	Ref<Image> rough8 = Image::create_empty(4, 4, true, Image::FORMAT_RGBA8);
	rough8->fill(Color(0.5f, 0.5f, 0.5f, 1));
	const Vector<uint8_t> before = rough8->get_data();
	ASSERT_EQ(rough8->generate_mipmap_roughness(Image::ROUGHNESS_FROM_G, flat), OK);
	EXPECT_EQ(rough8->get_data(), before);

	ErrorCapture errors;
	EXPECT_EQ(rough8->generate_mipmap_roughness(Image::ROUGHNESS_FROM_R, Ref<Image>()), ERR_INVALID_PARAMETER);
	EXPECT_TRUE(errors.contains("Must provide a valid normal map for roughness mipmaps"));
	// Without a chain there is nothing to write, and nothing past the data.
	Ref<Image> single = Image::create_empty(4, 4, false, Image::FORMAT_RGBA8);
	EXPECT_EQ(single->generate_mipmap_roughness(Image::ROUGHNESS_FROM_R, flat), ERR_UNCONFIGURED);
}
