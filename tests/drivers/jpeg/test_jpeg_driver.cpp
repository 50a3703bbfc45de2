#include "drivers/jpeg/jpeg_driver.h"
#include "drivers/register_driver_types.h"

#include "tests/support/io_test_dir.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// A smooth gradient survives lossy coding within a few levels.
Ref<Image> gradient(Image::Format p_format) {
	Ref<Image> img = Image::create_empty(16, 8, false, Image::FORMAT_RGBA8);
	for (int y = 0; y < 8; y++) {
		for (int x = 0; x < 16; x++) {
			img->set_pixel(x, y, Color(x / 15.0f, y / 7.0f, 0.5f, 1));
		}
	}
	img->convert(p_format);
	return img;
}

} // namespace

TEST(JPEGDriver, RoundTripsColourAndGrey) {
	JPEGDriver::install_jpeg_hooks();
	struct Case {
		Image::Format source;
		Image::Format decoded;
	};
	const Case cases[] = {
		{ Image::FORMAT_RGB8, Image::FORMAT_RGB8 },
		{ Image::FORMAT_RGBA8, Image::FORMAT_RGB8 }, // alpha is dropped
		{ Image::FORMAT_L8, Image::FORMAT_L8 },
		{ Image::FORMAT_RGBAF, Image::FORMAT_RGB8 },
	};
	for (const Case &c : cases) {
		Ref<Image> source = gradient(c.source);
		const Vector<uint8_t> encoded = source->save_jpg_to_buffer(0.95f);
		ASSERT_GT(encoded.size(), 2) << Image::get_format_name(c.source).utf8().get_data();
		EXPECT_EQ(source->get_format(), c.source); // the caller's image is untouched
		Ref<Image> decoded;
		decoded.instantiate();
		ASSERT_EQ(decoded->load_jpg_from_buffer(encoded), OK);
		EXPECT_EQ(decoded->get_format(), c.decoded);
		EXPECT_EQ(decoded->get_size(), Vector2i(16, 8));
		const Color expected = source->get_pixel(9, 5);
		const Color got = decoded->get_pixel(9, 5);
		EXPECT_NEAR(got.r, expected.r, 0.05f);
		EXPECT_NEAR(got.g, expected.g, 0.05f);
	}
}

TEST(JPEGDriver, RefusesBrokenAndOversizedFiles) {
	JPEGDriver::install_jpeg_hooks();
	ErrorCapture errors;
	Ref<Image> img = Image::create_empty(1, 1, false, Image::FORMAT_L8);
	const uint8_t not_jpeg[] = { 'n', 'o', 't', ' ', 'j', 'p', 'g' };
	Vector<uint8_t> junk;
	for (uint8_t b : not_jpeg) {
		junk.push_back(b);
	}
	EXPECT_EQ(img->load_jpg_from_buffer(junk), ERR_PARSE_ERROR);
	EXPECT_EQ(img->get_size(), Vector2i(1, 1));

	// A valid file whose frame header claims 65000x65000 pixels is refused
	// from the header alone, before any pixel buffer exists.
	Vector<uint8_t> file = gradient(Image::FORMAT_RGB8)->save_jpg_to_buffer(0.5f);
	uint8_t *w = file.ptrw();
	bool patched = false;
	for (int64_t i = 0; i + 8 < file.size(); i++) {
		if (w[i] == 0xFF && w[i + 1] == 0xC0) { // baseline frame header
			w[i + 5] = 0xFD;
			w[i + 6] = 0xE8;
			w[i + 7] = 0xFD;
			w[i + 8] = 0xE8;
			patched = true;
			break;
		}
	}
	ASSERT_TRUE(patched);
	EXPECT_EQ(img->load_jpg_from_buffer(file), ERR_PARSE_ERROR);
	EXPECT_EQ(img->get_size(), Vector2i(1, 1));
	TestOS::get()->clear();
}

TEST(JPEGDriver, SavesFiles) {
	JPEGDriver::install_jpeg_hooks();
	IoTestDir dir;
	Ref<Image> img = gradient(Image::FORMAT_RGB8);
	ASSERT_EQ(img->save_jpg(dir.path("pic.jpg")), OK);
	const std::vector<uint8_t> bytes = dir.read("pic.jpg");
	ASSERT_GT(bytes.size(), 3u);
	EXPECT_EQ(bytes[0], 0xFF);
	EXPECT_EQ(bytes[1], 0xD8);
	ErrorCapture errors;
	EXPECT_NE(img->save_jpg(dir.path("no/such/dir/pic.jpg")), OK);
	Ref<Image> empty;
	empty.instantiate();
	EXPECT_EQ(empty->save_jpg(dir.path("empty.jpg")), ERR_CANT_CREATE);
	TestOS::get()->clear();
}

TEST(JPEGDriver, RegisteredDriversDecodeThroughTheMemoryConstructor) {
	register_core_driver_types();
	ErrorCapture errors;
	const Vector<uint8_t> file = gradient(Image::FORMAT_RGB8)->save_jpg_to_buffer(0.9f);
	// PNG is tried first and refuses; JPEG then gives the image.
	Image img(file.ptr(), int(file.size()));
	EXPECT_EQ(img.get_size(), Vector2i(16, 8));
	EXPECT_EQ(img.get_format(), Image::FORMAT_RGB8);
	EXPECT_TRUE(errors.contains("Cannot copy image internals: invalid Image object."));
	EXPECT_TRUE(Image::webp_buffer_saver != nullptr);
	unregister_core_driver_types();
	TestOS::get()->clear();
}
