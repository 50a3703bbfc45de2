#include "drivers/png/image_loader_png.h"
#include "drivers/png/png_driver_common.h"
#include "drivers/png/resource_saver_png.h"

#include "core/io/dir_access.h"
#include "tests/support/io_test_dir.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>

namespace {

void put_be32(std::string &r_out, uint32_t p_value) {
	for (int shift = 24; shift >= 0; shift -= 8) {
		r_out.push_back(char((p_value >> shift) & 0xff));
	}
}

void put_chunk(std::string &r_out, const char *p_type, const std::string &p_data) {
	put_be32(r_out, uint32_t(p_data.size()));
	const std::string body = std::string(p_type, 4) + p_data;
	r_out += body;
	put_be32(r_out, uint32_t(crc32(0, (const Bytef *)body.data(), uInt(body.size()))));
}

// A minimal PNG file written by hand: IHDR, optional PLTE and tRNS, one IDAT
// of the given filtered scanlines (each starting with its filter byte).
Vector<uint8_t> make_png(uint32_t p_width, uint32_t p_height, uint8_t p_depth, uint8_t p_color_type, const std::string &p_scanlines, const std::string &p_plte = "", const std::string &p_trns = "") {
	std::string png("\x89PNG\r\n\x1a\n", 8);
	std::string ihdr;
	put_be32(ihdr, p_width);
	put_be32(ihdr, p_height);
	ihdr += std::string({ char(p_depth), char(p_color_type), 0, 0, 0 });
	put_chunk(png, "IHDR", ihdr);
	if (!p_plte.empty()) {
		put_chunk(png, "PLTE", p_plte);
	}
	if (!p_trns.empty()) {
		put_chunk(png, "tRNS", p_trns);
	}
	uLongf size = compressBound(uLong(p_scanlines.size()));
	std::string idat(size, '\0');
	compress((Bytef *)idat.data(), &size, (const Bytef *)p_scanlines.data(), uLong(p_scanlines.size()));
	idat.resize(size);
	put_chunk(png, "IDAT", idat);
	put_chunk(png, "IEND", "");
	Vector<uint8_t> out;
	for (char c : png) {
		out.push_back(uint8_t(c));
	}
	return out;
}

std::vector<uint8_t> pixels(const Ref<Image> &p_image) {
	const Vector<uint8_t> data = p_image->get_data();
	return std::vector<uint8_t>(data.ptr(), data.ptr() + data.size());
}

class PNGDriver : public ::testing::Test {
protected:
	Ref<ImageLoaderPNG> loader;
	Ref<ResourceSaverPNG> saver;

	void SetUp() override {
		loader.instantiate();
		saver.instantiate();
	}
};

} // namespace

TEST_F(PNGDriver, SavedBufferReadsBackWithTheSamePixels) {
	Ref<Image> img = Image::create_empty(3, 2, false, Image::FORMAT_RGBA8);
	img->set_pixel(0, 0, Color(1, 0, 0, 1));
	img->set_pixel(2, 1, Color(0, 0.5f, 1, 0.25f));
	const Vector<uint8_t> png = img->save_png_to_buffer();
	ASSERT_GT(png.size(), 8);
	Ref<Image> back;
	back.instantiate();
	ASSERT_EQ(back->load_png_from_buffer(png), OK);
	EXPECT_EQ(back->get_format(), Image::FORMAT_RGBA8);
	EXPECT_EQ(pixels(back), pixels(img));
}

// Every colour type and depth arrives as one of four 8-bit formats.
TEST_F(PNGDriver, DecodesColourTypesAndDepths) {
	struct Case {
		const char *what;
		Vector<uint8_t> png;
		Image::Format format;
		std::vector<uint8_t> expected;
	};
	const std::string plte("\xff\x00\x00\x00\x00\xff", 6);
	const Case cases[] = {
		{ "palette with tRNS", make_png(2, 1, 8, 3, std::string("\0\0\1", 3), plte, std::string("\x80", 1)), Image::FORMAT_RGBA8, { 255, 0, 0, 128, 0, 0, 255, 255 } },
		{ "palette", make_png(2, 1, 8, 3, std::string("\0\0\1", 3), plte), Image::FORMAT_RGB8, { 255, 0, 0, 0, 0, 255 } },
		{ "gray with tRNS", make_png(2, 1, 8, 0, std::string("\0\x07\x09", 3), "", std::string("\0\x07", 2)), Image::FORMAT_LA8, { 7, 0, 9, 255 } },
		{ "1-bit gray", make_png(3, 1, 1, 0, std::string("\0\xa0", 2)), Image::FORMAT_L8, { 255, 0, 255 } },
		{ "16-bit RGB", make_png(1, 1, 16, 2, std::string("\0\xff\xff\x80\x00\x00\x00", 7)), Image::FORMAT_RGB8, { 255, 128, 0 } },
	};
	for (const Case &c : cases) {
		Ref<Image> img = ImageLoaderPNG::load_mem_png(c.png.ptr(), int(c.png.size()));
		ASSERT_TRUE(img.is_valid()) << c.what;
		EXPECT_EQ(img->get_format(), c.format) << c.what;
		EXPECT_EQ(pixels(img), c.expected) << c.what;
	}
}

TEST_F(PNGDriver, RefusesBytesThatAreNoPNG) {
	ErrorCapture errors;
	const Vector<uint8_t> junk = make_png(1, 1, 8, 0, std::string("\0\1", 2));
	Vector<uint8_t> cut = junk;
	cut.resize(20);
	Ref<Image> img;
	img.instantiate();
	EXPECT_EQ(PNGDriverCommon::png_to_image(cut.ptr(), size_t(cut.size()), false, img), ERR_FILE_CORRUPT);
	EXPECT_TRUE(errors.contains("!success"));
	EXPECT_TRUE(img->is_empty());
	const uint8_t text[] = "not a png at all";
	EXPECT_TRUE(ImageLoaderPNG::load_mem_png(text, sizeof(text)).is_null());
	TestOS::get()->clear();
}

TEST_F(PNGDriver, EncodingKeepsTheSourceAndItsAlpha) {
	ErrorCapture errors;
	struct Case {
		Image::Format format;
		Image::Format written;
	};
	// Alpha survives for every format that has it, not only LA8 and RGBA8.
	const Case cases[] = {
		{ Image::FORMAT_RGBF, Image::FORMAT_RGB8 },
		{ Image::FORMAT_RGBAF, Image::FORMAT_RGBA8 },
		{ Image::FORMAT_RGBAH, Image::FORMAT_RGBA8 },
		{ Image::FORMAT_RGBA4444, Image::FORMAT_RGBA8 },
		{ Image::FORMAT_RGBA16, Image::FORMAT_RGBA8 },
		{ Image::FORMAT_RG8, Image::FORMAT_RGB8 },
		{ Image::FORMAT_LA8, Image::FORMAT_LA8 },
	};
	for (const Case &c : cases) {
		Ref<Image> img = Image::create_empty(2, 2, true, c.format);
		img->set_pixel(1, 0, Color(1, 1, 1, 0));
		img->set_pixel(0, 1, Color(1, 0, 0, 1));
		const Vector<uint8_t> before = img->get_data();
		Ref<Image> back;
		back.instantiate();
		ASSERT_EQ(back->load_png_from_buffer(img->save_png_to_buffer()), OK);
		EXPECT_EQ(img->get_format(), c.format);
		EXPECT_EQ(img->get_data(), before);
		EXPECT_EQ(back->get_format(), c.written) << Image::get_format_name(c.format).utf8().get_data();
		EXPECT_FALSE(back->has_mipmaps()); // level 0 only
		EXPECT_EQ(back->get_size(), Vector2i(2, 2));
		if (Image::get_format_component_mask(c.format) & 8) {
			EXPECT_EQ(back->get_pixel(1, 0).a, 0.0f);
		}
	}

	Ref<Image> dxt = Image::create_empty(4, 4, false, Image::FORMAT_DXT1);
	Vector<uint8_t> out;
	EXPECT_EQ(PNGDriverCommon::image_to_png(dxt, out), FAILED);
	EXPECT_TRUE(errors.contains("is_compressed()"));
}

TEST_F(PNGDriver, AppendsAfterExistingBytesAndTagsLosslessForm) {
	ErrorCapture errors;
	Ref<Image> img = Image::create_empty(1, 1, false, Image::FORMAT_L8);
	Vector<uint8_t> out;
	out.push_back(42);
	ASSERT_EQ(PNGDriverCommon::image_to_png(img, out), OK);
	EXPECT_EQ(out[0], 42);
	EXPECT_EQ(out[1], 0x89);
	EXPECT_EQ(out[2], 'P');

	const Vector<uint8_t> packed = Image::png_lossless_packer(img);
	ASSERT_GT(packed.size(), 12);
	EXPECT_EQ(memcmp(packed.ptr(), "PNG \x89PNG", 8), 0);
	Ref<Image> back = Image::png_lossless_unpacker(packed);
	ASSERT_TRUE(back.is_valid());
	EXPECT_EQ(back->get_format(), Image::FORMAT_L8);

	EXPECT_TRUE(ImageLoaderPNG::unpack_mem_png(packed.ptr(), 3).is_null());
	EXPECT_TRUE(errors.contains("p_size < 4"));
	Vector<uint8_t> wrong = packed;
	wrong.set(3, 'X');
	EXPECT_TRUE(ImageLoaderPNG::lossless_unpack_png(wrong).is_null());
	TestOS::get()->clear();
}

TEST_F(PNGDriver, LoadsFilesThroughTheRegistry) {
	ErrorCapture errors;
	ImageLoader::add_image_format_loader(loader);
	IoTestDir tmp;
	const String dir = tmp.path("png");
	DirAccess::make_dir_recursive_absolute(dir);
	const String path = dir.path_join("pic.PNG");
	Ref<Image> img = Image::create_empty(2, 1, false, Image::FORMAT_RGB8);
	img->set_pixel(1, 0, Color(0, 1, 0, 1));
	ASSERT_EQ(img->save_png(path), OK);

	Ref<Image> back;
	back.instantiate();
	EXPECT_EQ(ImageLoader::load_image(path, back), OK);
	EXPECT_EQ(pixels(back), pixels(img));
	Ref<Image> from_file = Image::load_from_file(path);
	ASSERT_TRUE(from_file.is_valid());
	EXPECT_EQ(pixels(from_file), pixels(img));
	// The memory constructor tries the PNG decoder.
	const Vector<uint8_t> mem = img->save_png_to_buffer();
	Ref<Image> constructed = memnew(Image(mem.ptr(), int(mem.size())));
	EXPECT_EQ(pixels(constructed), pixels(img));

	// The ".image" resource file: magic, name length, name, then the PNG.
	const Vector<uint8_t> png = img->save_png_to_buffer();
	const String res_path = dir.path_join("pic.image");
	{
		Ref<FileAccess> f = FileAccess::open(res_path, FileAccess::WRITE);
		f->store_buffer((const uint8_t *)"VXIM", 4);
		f->store_32(3);
		f->store_buffer((const uint8_t *)"png", 3);
		f->store_buffer(png.ptr(), uint64_t(png.size()));
	}
	Ref<ResourceFormatLoaderImage> res_loader;
	res_loader.instantiate();
	Error err = FAILED;
	Ref<Image> res = res_loader->load(res_path, String(), &err);
	EXPECT_EQ(err, OK);
	ASSERT_TRUE(res.is_valid());
	EXPECT_EQ(pixels(res), pixels(img));

	ResourceSaverPNG saver_check;
	EXPECT_FALSE(saver_check.recognize(img));
	EXPECT_EQ(saver_check.save(img, path), ERR_INVALID_PARAMETER);
	EXPECT_TRUE(errors.contains("Can't save invalid texture as PNG."));

	ImageLoader::remove_image_format_loader(loader);
}
