#include "core/io/image.h"

#include "tests/core/io/image_test_bytes.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

namespace {

Ref<Image> one_pixel(Image::Format p_format) {
	return Image::create_empty(1, 1, false, p_format);
}

} // namespace

TEST(Image, CreatesAndReadsPixels) {
	Ref<Image> img = Image::create_from_data(2, 1, false, Image::FORMAT_RGB8, bytes({ 255, 0, 0, 0, 51, 255 }));
	ASSERT_TRUE(img.is_valid());
	EXPECT_EQ(img->get_size(), Vector2i(2, 1));
	EXPECT_EQ(img->get_pixel(0, 0), Color(1, 0, 0, 1));
	EXPECT_EQ(img->get_pixel(1, 0), Color(0, 0.2f, 1, 1));
}

TEST(Image, LevelSizesAndOffsets) {
	ErrorCapture errors;
	EXPECT_EQ(Image::get_image_data_size(1, 1, Image::FORMAT_DXT1, true), 8);
	EXPECT_EQ(Image::get_image_data_size(4, 4, Image::FORMAT_DXT1, true), 24);
	EXPECT_EQ(Image::get_image_data_size(256, 256, Image::FORMAT_RGBA8, true), 349524);
	EXPECT_EQ(Image::get_image_data_size(8, 8, Image::FORMAT_ASTC_8x8, false), 16);
	EXPECT_EQ(Image::get_image_data_size(8, 8, Image::FORMAT_ASTC_8x8_HDR, false), 64);
	EXPECT_EQ(Image::get_image_data_size(8, 8, Image::Format(47), false), 0);
	EXPECT_EQ(Image::get_image_required_mipmaps(256, 64, Image::FORMAT_RGBA8), 8);
	EXPECT_EQ(Image::get_image_required_mipmaps(1, 1, Image::FORMAT_RGBA8), 0);
	EXPECT_EQ(Image::get_image_required_mipmaps(5, 3, Image::FORMAT_RGBA8), 2);
	EXPECT_EQ(Image::get_next_level_dimensions(64, 32, Image::FORMAT_RGBA8, 0), Vector2i(32, 16));
	EXPECT_EQ(Image::get_level_offset(64, 32, Image::FORMAT_RGBA8, 1), 8192);
	EXPECT_EQ(Image::get_level_offset(64, 32, Image::FORMAT_RGBA8, 0), 0);
	int w = 0, h = 0;
	EXPECT_EQ(Image::get_level_offset_and_dimensions(64, 32, Image::FORMAT_RGBA8, 2, w, h), 8192 + 2048);
	EXPECT_EQ(Vector2i(w, h), Vector2i(16, 8));

	Ref<Image> img = Image::create_empty(4, 4, true, Image::FORMAT_DXT1);
	ASSERT_TRUE(img.is_valid());
	EXPECT_EQ(img->get_mipmap_count(), 2);
	EXPECT_EQ(img->get_mipmap_offset(2), 16);
	EXPECT_EQ(img->get_mipmap_offset(3), -1);
	EXPECT_TRUE(errors.contains("Index p_mipmap = 3"));
	int64_t ofs, size;
	int lw, lh;
	img->get_mipmap_offset_size_and_dimensions(2, ofs, size, lw, lh);
	EXPECT_EQ(size, 8);
	EXPECT_EQ(Vector2i(lw, lh), Vector2i(4, 4)); // floored at the block edge

	Ref<Image> flat = Image::create_empty(4, 4, false, Image::FORMAT_L8);
	EXPECT_EQ(flat->get_mipmap_offset(0), 0);
	EXPECT_EQ(flat->get_mipmap_offset(1), -1);
	TestOS::get()->clear();
}

TEST(Image, FormatTableNames) {
	ErrorCapture errors;
	EXPECT_EQ(Image::get_format_name(Image::FORMAT_RGB565), "RGBA5551");
	EXPECT_EQ(Image::get_format_name(Image::FORMAT_DXT5_RA_AS_RG), "FORMAT_DXT5_RA_AS_RG");
	EXPECT_EQ(Image::get_format_name(Image::FORMAT_RGBA16I), "RGBA16Int");
	EXPECT_EQ(Image::get_format_name(Image::FORMAT_MAX), "");
	EXPECT_EQ(Image::get_format_component_mask(Image::FORMAT_L8), 7u);
	EXPECT_EQ(Image::get_format_component_mask(Image::Format(47)), 15u);
	EXPECT_TRUE(errors.contains("Unhandled format."));
	TestOS::get()->clear();
}

// Encoding truncates after clamping; the table pins each format's coding.
TEST(Image, PixelEncodingTable) {
	struct Case {
		Image::Format format;
		Color color;
		std::vector<uint8_t> stored;
	};
	const Case cases[] = {
		{ Image::FORMAT_RGBA8, Color(1, 0.999f, -0.5f, 2), { 255, 254, 0, 255 } },
		{ Image::FORMAT_L8, Color(0.2f, 0.9f, 0.1f, 1), { 229 } },
		{ Image::FORMAT_LA8, Color(0.2f, 0.9f, 0.1f, 0.5f), { 229, 127 } },
		{ Image::FORMAT_RGBA4444, Color(1, 0, 1, 0), { 0xf0, 0xf0 } },
		{ Image::FORMAT_RGB565, Color(1, 1, 0, 1), { 0xe0, 0xff } },
		{ Image::FORMAT_RH, Color(70000.0f, 0, 0, 1), { 0x00, 0x7c } },
		{ Image::FORMAT_RH, Color(1e-5f, 0, 0, 1), { 0, 0 } },
		{ Image::FORMAT_RH, Color(-0.0f, 0, 0, 1), { 0, 0 } },
		{ Image::FORMAT_RH, Color(-2.0f, 0, 0, 1), { 0x00, 0xc0 } },
		{ Image::FORMAT_R16, Color(0.5f, 0, 0, 1), { 0xff, 0x7f } },
		{ Image::FORMAT_R16I, Color(70000.0f, 0, 0, 1), { 0xff, 0xff } },
	};
	for (const Case &c : cases) {
		Ref<Image> img = one_pixel(c.format);
		img->set_pixel(0, 0, c.color);
		const Vector<uint8_t> data = img->get_data();
		EXPECT_EQ(std::vector<uint8_t>(data.ptr(), data.ptr() + data.size()), c.stored) << Image::get_format_name(c.format).utf8().get_data();
	}
}

TEST(Image, PixelRoundTrips) {
	// 8-bit and 4-bit values survive decode then encode.
	Ref<Image> rgba = one_pixel(Image::FORMAT_RGBA8);
	for (int v = 0; v < 256; v++) {
		rgba->set_pixel(0, 0, Color(v / 255.0f, 0, 0, 1));
		rgba->set_pixel(0, 0, rgba->get_pixel(0, 0));
		ASSERT_EQ(rgba->get_data()[0], v);
	}
	// Shared exponent: exact for representable values; negatives store 0.
	Ref<Image> rgbe = one_pixel(Image::FORMAT_RGBE9995);
	rgbe->set_pixel(0, 0, Color(1, 0.5f, 0.25f, 1));
	EXPECT_EQ(rgbe->get_pixel(0, 0), Color(1, 0.5f, 0.25f, 1));
	// Half floats read subnormals, infinities and NaN exactly.
	EXPECT_EQ(ImageHalf::half_bits_to_float(0x0001), 5.9604645e-8f);
	EXPECT_EQ(ImageHalf::half_bits_to_float(0xfc00), -INFINITY);
	EXPECT_TRUE(std::isnan(ImageHalf::half_bits_to_float(0x7e00)));
	EXPECT_EQ(ImageHalf::float_to_half_bits(NAN) & 0x7fff, 0x7fff);
	EXPECT_EQ(ImageHalf::half_bits_to_float(ImageHalf::float_to_half_bits(0.333f)), 0.33276367f); // truncated, not rounded (0.33300781)
}

TEST(Image, PixelAccessRefusals) {
	ErrorCapture errors;
	Ref<Image> img = Image::create_empty(2, 2, false, Image::FORMAT_RGBA8);
	EXPECT_EQ(img->get_pixel(2, 0), Color(0, 0, 0, 1));
	EXPECT_TRUE(errors.contains("p_x"));
	img->set_pixel(0, -1, Color(1, 1, 1, 1));
	EXPECT_TRUE(errors.contains("p_y"));

	Ref<Image> dxt = Image::create_empty(4, 4, false, Image::FORMAT_DXT1);
	EXPECT_EQ(dxt->get_pixel(0, 0), Color(0, 0, 0, 1));
	EXPECT_TRUE(errors.contains("Can't get_pixel() on compressed image, sorry."));
	dxt->set_pixel(0, 0, Color(1, 1, 1, 1));
	EXPECT_TRUE(errors.contains("Can't set_pixel() on compressed image, sorry."));
	for (int i = 0; i < dxt->get_data_size(); i++) {
		ASSERT_EQ(dxt->get_data()[i], 0);
	}
}

TEST(Image, InitializeDataChecks) {
	ErrorCapture errors;
	struct Case {
		int w, h;
		bool mips;
		Image::Format format;
		int64_t size;
		const char *message;
	};
	const Case cases[] = {
		{ 0, 10, false, Image::FORMAT_L8, 0, "The Image width specified (0 pixels) must be greater than 0 pixels." },
		{ 1, -1, false, Image::FORMAT_L8, 0, "The Image height specified (-1 pixels) must be greater than 0 pixels." },
		{ 16777217, 1, false, Image::FORMAT_L8, 0, "The Image width specified (16777217 pixels) cannot be greater than 16777216 pixels." },
		{ 1, 16777217, false, Image::FORMAT_L8, 0, "The Image height specified (16777217 pixels) cannot be greater than 16777216 pixels." },
		{ 65536, 65536, false, Image::FORMAT_L8, 0, "Too many pixels for Image. Maximum is 16777216x16777216 = 268435456 pixels." },
		{ 1, 1, false, Image::Format(47), 1, "The Image format specified (47) is out of range. See Image's Format enum." },
		{ 1, 1, false, Image::Format(-1), 1, "The Image format specified (-1) is out of range." },
		{ 4, 4, true, Image::FORMAT_RGBA8, 64, "Expected Image data size of 4x4x4 (RGBA8 with 2 mipmaps) = 84 bytes, got 64 bytes instead." },
		{ 2, 1, true, Image::FORMAT_L8, 2, "Expected Image data size of 2x1x1 (Lum8 with 1 mipmap) = 3 bytes, got 2 bytes instead." },
		{ 1, 1, true, Image::FORMAT_L8, 2, "Expected Image data size of 1x1x1 (Lum8 with 0 mipmaps) = 1 bytes, got 2 bytes instead." },
		{ 2, 2, false, Image::FORMAT_L8, 3, "Expected Image data size of 2x2x1 (Lum8 without mipmaps) = 4 bytes, got 3 bytes instead." },
	};
	for (const Case &c : cases) {
		Vector<uint8_t> data;
		data.resize(c.size);
		Ref<Image> img;
		img.instantiate();
		img->initialize_data(c.w, c.h, c.mips, c.format, data);
		EXPECT_TRUE(img->is_empty());
		EXPECT_EQ(img->get_width(), 0);
		EXPECT_TRUE(errors.contains(c.message)) << c.message;
		EXPECT_TRUE(Image::create_from_data(c.w, c.h, c.mips, c.format, data).is_null());
		TestOS::get()->clear();
	}
}

TEST(Image, SerializedFormRoundTrip) {
	ErrorCapture errors;
	Ref<Image> img = Image::create_from_data(2, 1, true, Image::FORMAT_RGB565, bytes({ 1, 2, 3, 4, 5, 6 }));
	ASSERT_TRUE(img.is_valid());
	Dictionary d = img->_get_data();
	EXPECT_EQ(String(d["format"]), "RGBA5551");
	EXPECT_EQ(int(d["width"]), 2);
	EXPECT_EQ(bool(d["mipmaps"]), true);

	Ref<Image> back;
	back.instantiate();
	back->set("data", d);
	EXPECT_EQ(back->get_format(), Image::FORMAT_RGB565);
	EXPECT_EQ(back->get_data(), img->get_data());
	EXPECT_TRUE(back->has_mipmaps());

	Dictionary bad = d.duplicate();
	bad["format"] = "RGB565";
	Ref<Image> refused;
	refused.instantiate();
	refused->_set_data(bad);
	EXPECT_TRUE(refused->is_empty());
	EXPECT_TRUE(errors.contains("ddformat == FORMAT_MAX"));

	Dictionary missing = d.duplicate();
	missing.erase("mipmaps");
	missing.erase("data");
	refused->_set_data(missing);
	EXPECT_TRUE(errors.contains("!p_data.has(\"mipmaps\")"));
	EXPECT_TRUE(refused->is_empty());
}

TEST(Image, CopiesShareUntilWritten) {
	ErrorCapture errors;
	Ref<Image> img = Image::create_empty(2, 2, false, Image::FORMAT_RGBA8);
	Ref<Image> dup = img->duplicate();
	ASSERT_TRUE(dup.is_valid());
	EXPECT_EQ(dup->ptr(), img->ptr());
	dup->set_pixel(0, 0, Color(1, 1, 1, 1));
	EXPECT_EQ(img->get_pixel(0, 0), Color(0, 0, 0, 0));
	EXPECT_EQ(dup->get_pixel(0, 0), Color(1, 1, 1, 1));

	img->copy_internals_from(img);
	EXPECT_EQ(img->get_size(), Vector2i(2, 2));
	img->copy_internals_from(Ref<Image>());
	EXPECT_TRUE(errors.contains("Cannot copy image internals: invalid Image object."));
	EXPECT_EQ(img->get_size(), Vector2i(2, 2));
}

TEST(Image, Check3DSlices) {
	Vector<Ref<Image>> slices;
	for (int size : { 4, 4, 4, 4, 2, 2, 1 }) {
		slices.push_back(Image::create_empty(size, size, false, Image::FORMAT_RGBA8));
	}
	EXPECT_EQ(Image::check_3d_slices(Image::FORMAT_RGBA8, 4, 4, 4, true, slices), Image::VALIDATE_3D_OK);
	EXPECT_EQ(Image::check_3d_slices(Image::FORMAT_RGB8, 4, 4, 4, true, slices), Image::VALIDATE_3D_FORMAT_MISMATCH);
	EXPECT_EQ(Image::check_3d_slices(Image::FORMAT_RGBA8, 4, 4, 4, false, slices), Image::VALIDATE_3D_TOO_MANY_IMAGES);
	Vector<Ref<Image>> more = slices;
	more.push_back(Image::create_empty(1, 1, false, Image::FORMAT_RGBA8));
	EXPECT_EQ(Image::check_3d_slices(Image::FORMAT_RGBA8, 4, 4, 4, true, more), Image::VALIDATE_3D_TOO_MANY_IMAGES);
	Vector<Ref<Image>> fewer = slices;
	fewer.resize(6);
	EXPECT_EQ(Image::check_3d_slices(Image::FORMAT_RGBA8, 4, 4, 4, true, fewer), Image::VALIDATE_3D_MISSING_IMAGES);
	fewer.set(5, Ref<Image>());
	EXPECT_EQ(Image::check_3d_slices(Image::FORMAT_RGBA8, 4, 4, 4, true, fewer), Image::VALIDATE_3D_EMPTY_IMAGE);
	EXPECT_EQ(Image::get_3d_check_text(Image::VALIDATE_3D_HAS_MIPMAPS), "Image has included mipmaps");
	EXPECT_EQ(Image::get_3d_check_text(Image::Slices3DCheck(9)), "");
}

TEST(Image, DetectSignedAndAlpha) {
	Ref<Image> rf = one_pixel(Image::FORMAT_RF);
	rf->set_pixel(0, 0, Color(-0.0f, 0, 0, 1));
	EXPECT_FALSE(rf->detect_signed(false));
	rf->set_pixel(0, 0, Color(-1.0f, 0, 0, 1));
	EXPECT_TRUE(rf->detect_signed(false));

	Ref<Image> la = Image::create_from_data(3, 1, false, Image::FORMAT_LA8, bytes({ 9, 255, 9, 1, 9, 254 }));
	EXPECT_EQ(la->detect_alpha(), Image::ALPHA_BIT);
	la->set_pixel(2, 0, Color(0, 0, 0, 0.5f));
	EXPECT_EQ(la->detect_alpha(), Image::ALPHA_BLEND);
	EXPECT_EQ(Image::create_empty(4, 4, false, Image::FORMAT_DXT5)->detect_alpha(), Image::ALPHA_BLEND);
}

TEST(Image, ConvertBetweenFamilies) {
	ErrorCapture errors;
	struct Case {
		Image::Format from;
		std::vector<uint8_t> src;
		Image::Format to;
		std::vector<uint8_t> expected;
	};
	const Case cases[] = {
		{ Image::FORMAT_L8, { 7 }, Image::FORMAT_RGBA8, { 7, 7, 7, 255 } },
		{ Image::FORMAT_LA8, { 7, 9 }, Image::FORMAT_RG8, { 7, 7 } },
		{ Image::FORMAT_R8, { 200 }, Image::FORMAT_L8, { uint8_t((13938 * 200 + 32768) >> 16) } },
		{ Image::FORMAT_RGBA8, { 10, 20, 30, 40 }, Image::FORMAT_LA8, { uint8_t((13938 * 10 + 46869 * 20 + 4729 * 30 + 32768) >> 16), 40 } },
		{ Image::FORMAT_LA8, { 7, 9 }, Image::FORMAT_L8, { 7 } },
		// Halves: missing alpha becomes 1.0 (0x3c00).
		{ Image::FORMAT_RH, { 0x00, 0x40 }, Image::FORMAT_RGBAH, { 0x00, 0x40, 0, 0, 0, 0, 0x00, 0x3c } },
		// Across families through Color.
		{ Image::FORMAT_RGBA8, { 255, 0, 0, 255 }, Image::FORMAT_RGBA4444, { 0x0f, 0xf0 } },
	};
	for (const Case &c : cases) {
		Vector<uint8_t> src;
		for (uint8_t b : c.src) {
			src.push_back(b);
		}
		Ref<Image> img = Image::create_from_data(1, 1, false, c.from, src);
		ASSERT_TRUE(img.is_valid());
		img->convert(c.to);
		EXPECT_EQ(img->get_format(), c.to);
		const Vector<uint8_t> data = img->get_data();
		EXPECT_EQ(std::vector<uint8_t>(data.ptr(), data.ptr() + data.size()), c.expected);
	}

	// Floats keep values bit for bit, unclamped, on every level.
	Ref<Image> f = Image::create_empty(2, 2, true, Image::FORMAT_RGBAF);
	f->set_pixel(1, 1, Color(-3, 5, 7, 0.25f));
	f->convert(Image::FORMAT_RGF);
	EXPECT_EQ(f->get_pixel(1, 1), Color(-3, 5, 0, 1));
	EXPECT_EQ(f->get_data_size(), Image::get_image_data_size(2, 2, Image::FORMAT_RGF, true));

	Ref<Image> dxt = Image::create_empty(4, 4, false, Image::FORMAT_DXT1);
	dxt->convert(Image::FORMAT_RGBA8);
	EXPECT_TRUE(errors.contains("Cannot convert to (or from) compressed formats."));
	EXPECT_EQ(dxt->get_format(), Image::FORMAT_DXT1);
	f->convert(Image::Format(47));
	EXPECT_TRUE(errors.contains("The Image format specified (47) is out of range."));
}

namespace {

// Stands in for a block decoder: gives an RGBA8 image of the same size.
void fake_decompress(Image *p_image) {
	p_image->copy_internals_from(Image::create_empty(p_image->get_width(), p_image->get_height(), false, Image::FORMAT_RGBA8));
}

// A decoder that does nothing, as one that fails would.
void failing_decompress(Image *) {
}

} // namespace

TEST(Image, DecompressThroughHooks) {
	Ref<Image> dxt = Image::create_empty(4, 4, false, Image::FORMAT_DXT5);
	EXPECT_EQ(dxt->decompress(), ERR_UNAVAILABLE);
	EXPECT_FALSE(Image::is_decompressible_tag("s3tc"));

	Image::_s3tc_decompress_func = fake_decompress;
	EXPECT_TRUE(Image::is_decompressible_tag("s3tc"));
	EXPECT_FALSE(Image::is_decompressible_tag("S3TC"));
	EXPECT_FALSE(Image::is_decompressible_tag("astc"));
	EXPECT_EQ(dxt->decompress(), OK);
	EXPECT_EQ(dxt->get_format(), Image::FORMAT_RGBA8);
	EXPECT_EQ(dxt->decompress(), ERR_UNAVAILABLE); // no longer compressed

	ErrorCapture errors;
	Image::_s3tc_decompress_func = failing_decompress;
	Ref<Image> stuck = Image::create_empty(4, 4, false, Image::FORMAT_DXT1);
	EXPECT_EQ(stuck->decompress(), ERR_UNAVAILABLE);
	EXPECT_TRUE(errors.contains("The decompressor left the image compressed."));
	Image::_s3tc_decompress_func = nullptr;
}

TEST(Image, ColourAdjustments) {
	// NaN stores 0 in every clamped channel type.
	for (Image::Format f : { Image::FORMAT_RGBA8, Image::FORMAT_RGBA4444, Image::FORMAT_RGBA16, Image::FORMAT_RGBA16I }) {
		Ref<Image> img = Image::create_empty(1, 1, false, f);
		img->set_pixel(0, 0, Color(NAN, NAN, NAN, NAN));
		for (int i = 0; i < img->get_data_size(); i++) {
			EXPECT_EQ(img->get_data()[i], 0) << Image::get_format_name(f).utf8().get_data();
		}
	}
	Ref<Image> r16i = Image::create_empty(1, 1, false, Image::FORMAT_R16I);
	r16i->set_pixel(0, 0, Color(300.7f, 0, 0, 1));
	EXPECT_EQ(r16i->get_pixel(0, 0).r, 300.0f);

	struct Case {
		bool to_linear;
		uint8_t in, out;
	};
	const Case cases[] = {
		{ true, 10, 0 }, { true, 64, 13 }, { true, 128, 55 }, { true, 200, 147 }, { true, 255, 255 },
		{ false, 1, 12 }, { false, 10, 55 }, { false, 64, 137 }, { false, 128, 187 }, { false, 254, 254 }, { false, 255, 255 },
	};
	for (const Case &c : cases) {
		Vector<uint8_t> px;
		for (uint8_t b : { c.in, c.in, c.in, uint8_t(77) }) {
			px.push_back(b);
		}
		Ref<Image> img = Image::create_from_data(1, 1, false, Image::FORMAT_RGBA8, px);
		c.to_linear ? img->srgb_to_linear() : img->linear_to_srgb();
		EXPECT_EQ(img->get_data()[0], c.out) << int(c.in);
		EXPECT_EQ(img->get_data()[3], 77);
	}

	Ref<Image> grey = Image::create_empty(2, 2, true, Image::FORMAT_RGBF);
	grey->fill(Color(0.9f, 0.3f, 0.0f, 1));
	grey->adjust_bcs(1, 1, 0);
	EXPECT_FLOAT_EQ(grey->get_pixel(1, 1).g, 0.4f);
	const float *last = reinterpret_cast<const float *>(grey->ptr() + grey->get_data_size() - 12);
	EXPECT_FLOAT_EQ(last[0], 0.4f); // every level

	ErrorCapture errors;
	Ref<Image> l8 = Image::create_empty(1, 1, false, Image::FORMAT_L8);
	l8->srgb_to_linear();
	EXPECT_TRUE(errors.contains("format != FORMAT_RGB8 && format != FORMAT_RGBA8"));
	Image::create_empty(4, 4, false, Image::FORMAT_DXT1)->adjust_bcs(1, 1, 1);
	EXPECT_TRUE(errors.contains("Cannot adjust_bcs in compressed image formats."));
}

TEST(Image, BufferLoadersWithoutDecoders) {
	ErrorCapture errors;
	Vector<uint8_t> bytes_in;
	bytes_in.push_back(1);
	Ref<Image> img;
	img.instantiate();
	EXPECT_EQ(img->load_tga_from_buffer(bytes_in), ERR_UNAVAILABLE);
	EXPECT_TRUE(errors.contains("The TGA module isn't enabled."));
	EXPECT_EQ(img->load_jpg_from_buffer(bytes_in), ERR_INVALID_PARAMETER);
	EXPECT_TRUE(errors.contains("Parameter \"p_loader\" is null."));
	EXPECT_EQ(img->load_png_from_buffer(Vector<uint8_t>()), ERR_INVALID_PARAMETER);
	EXPECT_TRUE(errors.contains("buffer_size == 0"));
	EXPECT_TRUE(img->is_empty());
	EXPECT_TRUE(Image::load_from_file("/nonexistent/orvex.png").is_null());
	EXPECT_TRUE(errors.contains("Failed to load image."));
}

TEST(Image, SharedExponentToSRGBAndUsedChannels) {
	Ref<Image> hdr = Image::create_empty(2, 1, false, Image::FORMAT_RGBE9995);
	hdr->set_pixel(0, 0, Color(1, 0.5f, 0, 1));
	hdr->set_pixel(1, 0, Color(0.001f, 0.001f, 0.001f, 1));
	Ref<Image> srgb = hdr->rgbe_to_srgb();
	ASSERT_TRUE(srgb.is_valid());
	EXPECT_EQ(srgb->get_format(), Image::FORMAT_RGB8);
	EXPECT_EQ(hdr->get_format(), Image::FORMAT_RGBE9995);
	const Vector<uint8_t> d = srgb->get_data();
	EXPECT_EQ(d[0], 255);
	EXPECT_EQ(d[1], 187); // 0.5 in sRGB, truncated
	EXPECT_EQ(d[3], 3); // the linear segment: about 0.001 * 12.92
	ErrorCapture errors;
	EXPECT_TRUE(Image::create_empty(1, 1, false, Image::FORMAT_RGB8)->rgbe_to_srgb().is_null());
	EXPECT_TRUE(errors.contains("format != FORMAT_RGBE9995"));

	Ref<Image> grey = Image::create_empty(2, 1, false, Image::FORMAT_RGBA8);
	grey->fill(Color(0.5f, 0.5f, 0.5f, 1));
	grey->convert_to_used_channels();
	EXPECT_EQ(grey->get_format(), Image::FORMAT_L8);
	EXPECT_EQ(grey->get_data()[0], 127);
}
