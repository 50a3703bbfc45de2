#include "drivers/webp/webp_driver.h"

#include "tests/support/io_test_dir.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

namespace {

Ref<Image> checker(bool p_alpha) {
	Ref<Image> img = Image::create_empty(8, 4, false, p_alpha ? Image::FORMAT_RGBA8 : Image::FORMAT_RGB8);
	for (int y = 0; y < 4; y++) {
		for (int x = 0; x < 8; x++) {
			img->set_pixel(x, y, (x + y) % 2 ? Color(1, 0.2f, 0, p_alpha ? 0.4f : 1.0f) : Color(0, 0, 1, 1));
		}
	}
	return img;
}

} // namespace

TEST(WebPDriver, LosslessRoundTripKeepsEveryPixel) {
	WebPDriver::install_webp_hooks();
	for (bool alpha : { false, true }) {
		Ref<Image> source = checker(alpha);
		const Vector<uint8_t> encoded = source->save_webp_to_buffer();
		ASSERT_FALSE(encoded.is_empty());
		Ref<Image> decoded;
		decoded.instantiate();
		ASSERT_EQ(decoded->load_webp_from_buffer(encoded), OK);
		EXPECT_EQ(decoded->get_format(), alpha ? Image::FORMAT_RGBA8 : Image::FORMAT_RGB8);
		EXPECT_EQ(decoded->get_data(), source->get_data()) << alpha;
	}
	// A float image is written from RGBA8 and the caller's copy is untouched.
	Ref<Image> f = checker(true);
	f->convert(Image::FORMAT_RGBAF);
	Ref<Image> back;
	back.instantiate();
	ASSERT_EQ(back->load_webp_from_buffer(f->save_webp_to_buffer()), OK);
	EXPECT_EQ(f->get_format(), Image::FORMAT_RGBAF);
	Ref<Image> expected = f->duplicate();
	expected->convert(Image::FORMAT_RGBA8);
	EXPECT_EQ(expected->get_format(), Image::FORMAT_RGBA8);
	EXPECT_EQ(back->get_data_size(), expected->get_data_size());
	EXPECT_EQ(back->get_data(), expected->get_data());
}

TEST(WebPDriver, LossyQualityAndFiles) {
	WebPDriver::install_webp_hooks();
	IoTestDir dir;
	Ref<Image> img = checker(false);
	const Vector<uint8_t> low = img->save_webp_to_buffer(true, 0.1f);
	const Vector<uint8_t> high = img->save_webp_to_buffer(true, 1.0f);
	ASSERT_FALSE(low.is_empty());
	EXPECT_LE(low.size(), high.size());
	ASSERT_EQ(img->save_webp(dir.path("pic.webp"), true, 0.8f), OK);
	const std::vector<uint8_t> file = dir.read("pic.webp");
	ASSERT_GT(file.size(), 12u);
	EXPECT_EQ(std::string(file.begin(), file.begin() + 4), "RIFF");
	Ref<Image> back;
	back.instantiate();
	Vector<uint8_t> bytes;
	for (uint8_t b : file) {
		bytes.push_back(b);
	}
	ASSERT_EQ(back->load_webp_from_buffer(bytes), OK);
	EXPECT_EQ(back->get_size(), Vector2i(8, 4));
}

TEST(WebPDriver, RefusesBrokenFiles) {
	WebPDriver::install_webp_hooks();
	ErrorCapture errors;
	Ref<Image> img = Image::create_empty(1, 1, false, Image::FORMAT_L8);
	Vector<uint8_t> encoded = checker(false)->save_webp_to_buffer();
	Vector<uint8_t> cut;
	for (int i = 0; i < 20; i++) {
		cut.push_back(encoded[i]);
	}
	EXPECT_EQ(img->load_webp_from_buffer(cut), ERR_PARSE_ERROR);
	Vector<uint8_t> junk;
	junk.push_back('x');
	EXPECT_EQ(img->load_webp_from_buffer(junk), ERR_PARSE_ERROR);
	EXPECT_EQ(img->get_format(), Image::FORMAT_L8);
	TestOS::get()->clear();
}
