#include "core/io/image.h"

#include "core/config/project_settings.h"
#include "core/object/class_db.h"
#include "tests/core/io/image_test_bytes.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

TEST(ImageSwizzle, RewritesEveryPixelOfEveryLevel) {
	struct Case {
		void (Image::*op)();
		std::vector<uint8_t> expected;
	};
	// A 2x1 image with its 1x1 mip level: three pixels.
	const Case cases[] = {
		{ &Image::convert_rg_to_ra_rgba8, { 1, 0, 0, 2, 5, 0, 0, 6, 9, 0, 0, 10 } },
		{ &Image::convert_ra_rgba8_to_rg, { 1, 4, 0, 255, 5, 8, 0, 255, 9, 12, 0, 255 } },
		{ &Image::convert_rgba8_to_bgra8, { 3, 2, 1, 4, 7, 6, 5, 8, 11, 10, 9, 12 } },
	};
	for (const Case &c : cases) {
		Ref<Image> img = Image::create_from_data(2, 1, true, Image::FORMAT_RGBA8, bytes({ 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12 }));
		(img.ptr()->*c.op)();
		EXPECT_EQ(pixels(img), c.expected);
		EXPECT_EQ(img->get_format(), Image::FORMAT_RGBA8);
	}
}

TEST(ImageSwizzle, RefusesOtherFormatsAndEmptyImages) {
	ErrorCapture errors;
	Ref<Image> rgb = Image::create_from_data(1, 1, false, Image::FORMAT_RGB8, bytes({ 1, 2, 3 }));
	rgb->convert_rgba8_to_bgra8();
	EXPECT_EQ(pixels(rgb), (std::vector<uint8_t>{ 1, 2, 3 }));
	EXPECT_TRUE(errors.contains("format != FORMAT_RGBA8"));

	Ref<Image> empty;
	empty.instantiate();
	empty->convert_rg_to_ra_rgba8(); // a new image is L8: the format check comes first
	EXPECT_EQ(errors.count_reports(), 2u);
	TestOS::get()->clear();
}

TEST(ImageNormalMap, RenormalizesLevelZeroAndRebuildsTheChain) {
	// (1, 0.5, 0.5) has unit length already; (0.5, 0.5, 0.5) is the zero
	// vector; (1, 1, 0.5) gets scaled down to length one.
	Ref<Image> img = Image::create_empty(2, 2, true, Image::FORMAT_RGBAF);
	img->set_pixel(0, 0, Color(1, 0.5f, 0.5f, 0.25f));
	img->set_pixel(1, 0, Color(0.5f, 0.5f, 0.5f, 1));
	img->set_pixel(0, 1, Color(1, 1, 0.5f, 1));
	img->set_pixel(1, 1, Color(0.5f, 0.5f, 1, 1));
	img->renormalize_normal_map();
	ASSERT_TRUE(img->has_mipmaps());
	EXPECT_EQ(img->get_pixel(0, 0), Color(1, 0.5f, 0.5f, 0.25f));
	EXPECT_EQ(img->get_pixel(1, 0), Color(0.5f, 0.5f, 0.5f, 1));
	const Color diagonal = img->get_pixel(0, 1);
	EXPECT_NEAR(diagonal.r, 0.5f + 0.5f / std::sqrt(2.0f), 1e-6);
	EXPECT_NEAR(diagonal.g, 0.5f + 0.5f / std::sqrt(2.0f), 1e-6);
	EXPECT_FLOAT_EQ(diagonal.b, 0.5f);
	// The 1x1 level is regenerated from the renormalised level 0.
	int64_t ofs = 0, size = 0;
	img->get_mipmap_offset_and_size(1, ofs, size);
	EXPECT_EQ(size, 16);
}

TEST(ImageData, ConstructorFromSizeZeroFills) {
	Image img(4, 4, true, Image::FORMAT_RGBA8);
	EXPECT_EQ(img.get_data_size(), 84);
	EXPECT_TRUE(img.has_mipmaps());
	const Vector<uint8_t> data = img.get_data();
	for (int64_t i = 0; i < data.size(); i++) {
		ASSERT_EQ(data[i], 0);
	}
	ErrorCapture errors;
	Image refused(0, 5, false, Image::FORMAT_L8);
	EXPECT_TRUE(refused.is_empty());
	EXPECT_EQ(refused.get_width(), 0);
	EXPECT_TRUE(errors.contains("The Image width specified (0 pixels) must be greater than 0 pixels."));
	TestOS::get()->clear();
}

TEST(ImageData, CreateEmptyLimits) {
	ErrorCapture errors;
	EXPECT_EQ(Image::create_empty(16777216, 1, false, Image::FORMAT_L8)->get_data_size(), 16777216);
	struct Case {
		int width, height;
		Image::Format format;
		const char *report;
	};
	const Case cases[] = {
		{ 16777217, 1, Image::FORMAT_L8, "The Image width specified (16777217 pixels) cannot be greater than 16777216 pixels." },
		{ 16384, 16385, Image::FORMAT_L8, "Too many pixels for Image. Maximum is 16777216x16777216 = 268435456 pixels." },
		{ 65536, 65536, Image::FORMAT_L8, "Too many pixels for Image." },
		{ 4, 4, Image::FORMAT_MAX, "The Image format specified (47) is out of range." },
	};
	for (const Case &c : cases) {
		// A refused size still gives an image, empty.
		Ref<Image> img = Image::create_empty(c.width, c.height, false, c.format);
		ASSERT_TRUE(img.is_valid()) << c.report;
		EXPECT_TRUE(img->is_empty()) << c.report;
		EXPECT_EQ(img->get_size(), Vector2i()) << c.report;
		EXPECT_TRUE(errors.contains(c.report)) << c.report;
	}
	// Operations building on a refused size stay whole.
	Ref<Image> img = Image::create_empty(2, 2, false, Image::FORMAT_RGBA8);
	EXPECT_TRUE(img->get_region(Rect2i(0, 0, 0, 3))->is_empty());
	TestOS::get()->clear();
}

TEST(ImageColourMap, ReadsKeysColoursAndTransparency) {
	const char *with_alpha[] = { "2\t1 2 1", "a c #FF0000", "b c #ff00ff", "ab" };
	Image rgba(with_alpha, 4);
	ASSERT_EQ(rgba.get_format(), Image::FORMAT_RGBA8);
	EXPECT_EQ(pixels(Ref<Image>(memnew(Image(with_alpha, 4)))), (std::vector<uint8_t>{ 255, 0, 0, 255, 0, 0, 0, 0 }));

	// "#fff" reads three digits: RR = ff, GG = f0, BB = 00.
	const char *opaque[] = { "2 1 2 2", "xx  c\t#fff", "yy c #00FF80", "yyxx" };
	Ref<Image> rgb = memnew(Image(opaque, 4));
	ASSERT_EQ(rgb->get_format(), Image::FORMAT_RGB8);
	EXPECT_EQ(pixels(rgb), (std::vector<uint8_t>{ 0, 255, 128, 255, 240, 0 }));
	EXPECT_FALSE(rgb->has_mipmaps());
}

TEST(ImageColourMap, RefusesBadHeadersAndStopsAtUnknownKeys) {
	ErrorCapture errors;
	const char *unknown[] = { "3 1 1 1", "a c #102030", "aza" };
	Ref<Image> partial = memnew(Image(unknown, 3));
	EXPECT_EQ(pixels(partial), (std::vector<uint8_t>{ 16, 32, 48, 0, 0, 0, 0, 0, 0 }));
	EXPECT_TRUE(errors.contains("colorptr"));

	struct Case {
		std::vector<const char *> lines;
		const char *report;
	};
	const Case cases[] = {
		{ { "1 1 32767 1", "a c #000000", "a" }, "colormap_size > 32766" },
		{ { "1 1 1 6", "aaaaaa c #000000", "aaaaaa" }, "pixelchars > 5" },
		{ { "32768 1 1 1", "a c #000000", "a" }, "size_width > 32767" },
		{ { "1 32768 1 1", "a c #000000", "a" }, "size_height > 32767" },
		{ { "1 2 1 1", "a c #000000", "a" }, "fewer lines" }, // a row is missing
		{ { "0 1 1 1", "a c #000000", "a" }, "size_width <= 0" },
		{ { "1 1" }, "header.size() < 4" },
	};
	for (const Case &c : cases) {
		Ref<Image> img = memnew(Image(c.lines.data(), int(c.lines.size())));
		EXPECT_TRUE(img->is_empty()) << c.report;
		EXPECT_TRUE(errors.contains(c.report)) << c.report;
	}
	// A row shorter than the header's width stops at the first missing key.
	const char *short_row[] = { "2 1 1 1", "a c #FFFFFF", "a" };
	Ref<Image> cut = memnew(Image(short_row, 3));
	EXPECT_EQ(pixels(cut), (std::vector<uint8_t>{ 255, 255, 255, 0, 0, 0 }));
	TestOS::get()->clear();
}

namespace {

// Records what the fake compressors were handed.
struct CompressorCalls {
	int cpu = 0;
	int gpu = 0;
	Image::UsedChannels channels = Image::USED_CHANNELS_RGBA;
	Error gpu_result = ERR_UNAVAILABLE;
};
CompressorCalls compressor_calls;

void fake_bc(Image *, Image::UsedChannels p_channels) {
	compressor_calls.cpu++;
	compressor_calls.channels = p_channels;
}
void fake_etc1(Image *) {
	compressor_calls.cpu++;
}
Error fake_gpu(Image *, Image::UsedChannels p_channels) {
	compressor_calls.gpu++;
	compressor_calls.channels = p_channels;
	return compressor_calls.gpu_result;
}

// Installs hooks for one test and clears them again.
struct CompressorHooks {
	CompressorHooks() {
		compressor_calls = CompressorCalls();
		Image::_image_compress_bc_func = fake_bc;
		Image::_image_compress_bptc_func = fake_bc;
		Image::_image_compress_etc1_func = fake_etc1;
		Image::_image_compress_bc_gpu_func = fake_gpu;
		Image::_image_compress_bptc_gpu_func = fake_gpu;
	}
	~CompressorHooks() {
		Image::_image_compress_bc_func = nullptr;
		Image::_image_compress_bptc_func = nullptr;
		Image::_image_compress_etc1_func = nullptr;
		Image::_image_compress_bc_gpu_func = nullptr;
		Image::_image_compress_bptc_gpu_func = nullptr;
	}
};

} // namespace

TEST(ImageCompress, FailsWithoutCompressorsAndChecksArguments) {
	ErrorCapture errors;
	Ref<Image> img = Image::create_empty(4, 4, false, Image::FORMAT_RGBA8);
	struct Case {
		Image::CompressMode mode;
		const char *hook;
	};
	const Case cases[] = {
		{ Image::COMPRESS_S3TC, "_image_compress_bc_func" },
		{ Image::COMPRESS_ETC, "_image_compress_etc1_func" },
		{ Image::COMPRESS_ETC2, "_image_compress_etc2_func" },
		{ Image::COMPRESS_BPTC, "_image_compress_bptc_func" },
		{ Image::COMPRESS_ASTC, "_image_compress_astc_func" },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(img->compress(c.mode), ERR_UNAVAILABLE) << c.hook;
		EXPECT_TRUE(errors.contains(std::string("Parameter \"") + c.hook + "\" is null.")) << c.hook;
	}
	EXPECT_EQ(img->get_format(), Image::FORMAT_RGBA8);
	EXPECT_EQ(img->compress(Image::COMPRESS_MAX), ERR_INVALID_PARAMETER);
	EXPECT_EQ(img->compress(Image::CompressMode(-1)), ERR_INVALID_PARAMETER);
	EXPECT_TRUE(errors.contains("Invalid compress mode."));
	EXPECT_EQ(img->compress(Image::COMPRESS_S3TC, Image::CompressSource(3)), ERR_INVALID_PARAMETER);
	EXPECT_TRUE(errors.contains("Invalid compress source."));
	EXPECT_EQ(img->compress_from_channels(Image::COMPRESS_MAX, Image::USED_CHANNELS_RGBA), ERR_INVALID_PARAMETER);

	Ref<Image> empty;
	empty.instantiate();
	EXPECT_EQ(empty->compress_from_channels(Image::COMPRESS_S3TC, Image::USED_CHANNELS_RGBA), ERR_INVALID_DATA);
	EXPECT_TRUE(errors.contains("data.is_empty()"));
	TestOS::get()->clear();
}

TEST(ImageCompress, HandsChannelsToTheInstalledCompressor) {
	CompressorHooks hooks;
	Ref<Image> img = Image::create_empty(4, 4, false, Image::FORMAT_RGBA8);
	// A normal-map source always gives two channels, whatever the pixels.
	EXPECT_EQ(img->compress(Image::COMPRESS_S3TC, Image::COMPRESS_SOURCE_NORMAL), OK);
	EXPECT_EQ(compressor_calls.cpu, 1);
	EXPECT_EQ(compressor_calls.channels, Image::USED_CHANNELS_RG);
	EXPECT_EQ(img->compress_from_channels(Image::COMPRESS_ETC, Image::USED_CHANNELS_L), OK);
	EXPECT_EQ(compressor_calls.cpu, 2);
	EXPECT_EQ(compressor_calls.gpu, 0); // no project settings: the GPU path is off
}

TEST(ImageCompress, GpuCompressorFirstWhenTheProjectAsksForIt) {
	CompressorHooks hooks;
	ProjectSettings *settings = ProjectSettings::get_singleton() ? nullptr : memnew(ProjectSettings);
	ProjectSettings::get_singleton()->set_setting("rendering/textures/vram_compression/compress_with_gpu", true);
	Ref<Image> rgba = Image::create_empty(4, 4, false, Image::FORMAT_RGBA8);
	Ref<Image> rgbaf = Image::create_empty(4, 4, false, Image::FORMAT_RGBAF);

	// A failing GPU compressor falls back to the CPU one.
	EXPECT_EQ(rgba->compress_from_channels(Image::COMPRESS_S3TC, Image::USED_CHANNELS_RGBA), OK);
	EXPECT_EQ(compressor_calls.gpu, 1);
	EXPECT_EQ(compressor_calls.cpu, 1);
	compressor_calls.gpu_result = OK;
	EXPECT_EQ(rgba->compress_from_channels(Image::COMPRESS_S3TC, Image::USED_CHANNELS_RGBA), OK);
	EXPECT_EQ(compressor_calls.gpu, 2);
	EXPECT_EQ(compressor_calls.cpu, 1);
	// Only float and half formats go to the GPU BPTC compressor.
	EXPECT_EQ(rgba->compress_from_channels(Image::COMPRESS_BPTC, Image::USED_CHANNELS_RGBA), OK);
	EXPECT_EQ(compressor_calls.gpu, 2);
	EXPECT_EQ(compressor_calls.cpu, 2);
	EXPECT_EQ(rgbaf->compress_from_channels(Image::COMPRESS_BPTC, Image::USED_CHANNELS_RGBA), OK);
	EXPECT_EQ(compressor_calls.gpu, 3);
	EXPECT_EQ(compressor_calls.cpu, 2);

	ProjectSettings::get_singleton()->set_setting("rendering/textures/vram_compression/compress_with_gpu", false);
	EXPECT_EQ(rgba->compress_from_channels(Image::COMPRESS_S3TC, Image::USED_CHANNELS_RGBA), OK);
	EXPECT_EQ(compressor_calls.gpu, 3);
	if (settings) {
		memdelete(settings);
	}
}

namespace {

float seen_quality = -1;
bool seen_flag = true;
int saver_refs = 0;

Error fake_jpg(const String &, const Ref<Image> &p_img, float p_quality) {
	seen_quality = p_quality;
	saver_refs = p_img->get_reference_count();
	return ERR_FILE_CANT_WRITE;
}
Vector<uint8_t> fake_exr_buffer(const Ref<Image> &, bool p_grayscale) {
	seen_flag = p_grayscale;
	Vector<uint8_t> out;
	out.push_back(7);
	return out;
}
Error fake_webp(const String &, const Ref<Image> &, bool, float p_quality) {
	seen_quality = p_quality;
	return OK;
}

} // namespace

TEST(ImageSave, HooksGetTheirArgumentsAndMissingOnesFailQuietly) {
	ErrorCapture errors;
	Ref<Image> img = Image::create_empty(2, 2, false, Image::FORMAT_RGBA8);
	EXPECT_EQ(img->save_dds("user://never.dds"), ERR_UNAVAILABLE);
	EXPECT_TRUE(img->save_dds_to_buffer().is_empty());
	EXPECT_EQ(img->save_jpg("user://never.jpg"), ERR_UNAVAILABLE);
	EXPECT_EQ(img->save_webp("user://never.webp", true, 1.5f), ERR_UNAVAILABLE); // no hook: no check either
	EXPECT_EQ(errors.count_reports(), 0u);

	Image::jpg_file_saver = fake_jpg;
	Image::exr_buffer_saver = fake_exr_buffer;
	Image::webp_file_saver = fake_webp;
	const int refs = img->get_reference_count();
	EXPECT_EQ(img->save_jpg("user://a.jpg"), ERR_FILE_CANT_WRITE); // the hook's error comes back
	EXPECT_FLOAT_EQ(seen_quality, 0.75f);
	EXPECT_EQ(saver_refs, refs + 1);
	EXPECT_EQ(img->get_reference_count(), refs);
	EXPECT_EQ(img->save_exr_to_buffer().size(), 1);
	EXPECT_FALSE(seen_flag);

	EXPECT_EQ(img->save_webp("user://a.webp", true, 1.5f), ERR_INVALID_PARAMETER);
	EXPECT_TRUE(errors.contains("The WebP lossy quality was set to 1.5"));
	EXPECT_EQ(img->save_webp("user://a.webp", false, 1.5f), OK); // lossless ignores quality
	Image::jpg_file_saver = nullptr;
	Image::exr_buffer_saver = nullptr;
	Image::webp_file_saver = nullptr;
	TestOS::get()->clear();
}

TEST(ImageSvg, LoadersNeedTheirModule) {
	ErrorCapture errors;
	Ref<Image> img = Image::create_empty(1, 1, false, Image::FORMAT_L8);
	EXPECT_EQ(img->load_svg_from_string("<svg/>"), ERR_UNAVAILABLE);
	EXPECT_TRUE(errors.contains("The SVG module isn't enabled."));
	Image::_svg_scalable_mem_loader_func = [](const uint8_t *p_data, int p_size, float p_scale) -> Ref<Image> {
		if (p_size != 6 || p_data[0] != '<') {
			return Ref<Image>();
		}
		return Image::create_empty(int(p_scale * 2), 1, false, Image::FORMAT_RGBA8);
	};
	EXPECT_EQ(img->load_svg_from_buffer(Vector<uint8_t>()), ERR_INVALID_PARAMETER);
	EXPECT_EQ(img->load_svg_from_string("nonsvg!"), ERR_PARSE_ERROR);
	EXPECT_EQ(img->get_format(), Image::FORMAT_L8);
	EXPECT_EQ(img->load_svg_from_string("<svg/>", 2.0f), OK);
	EXPECT_EQ(img->get_size(), Vector2i(4, 1));
	Image::_svg_scalable_mem_loader_func = nullptr;
	TestOS::get()->clear();
}

TEST(ImageScript, BoundInterface) {
	ClassDB::register_class<RefCounted>();
	ClassDB::register_class<Resource>();
	ClassDB::register_class<Image>();
	List<MethodInfo> methods;
	ClassDB::get_method_list("Image", &methods, true);
	ASSERT_FALSE(methods.is_empty());
	for (const char *m : { "get_mipmap_count", "save_jpg", "save_webp_to_buffer", "compress", "compress_from_channels", "load_svg_from_string", "fix_alpha_edges", "bump_map_to_normal_map", "linear_to_srgb" }) {
		EXPECT_TRUE(ClassDB::has_method("Image", m)) << m;
	}
	EXPECT_EQ(ClassDB::get_integer_constant("Image", "MAX_WIDTH"), 16777216);
	EXPECT_EQ(ClassDB::get_integer_constant("Image", "FORMAT_MAX"), 47);
	EXPECT_EQ(ClassDB::get_integer_constant("Image", "COMPRESS_MAX"), 5);
	EXPECT_EQ(ClassDB::get_integer_constant("Image", "ASTC_FORMAT_8x8"), 1);
	EXPECT_EQ(ClassDB::get_integer_constant_enum("Image", "COMPRESS_ETC2"), StringName("CompressMode"));

	// Omitted arguments take the bound defaults.
	Ref<Image> img = Image::create_empty(2, 2, false, Image::FORMAT_RGBA8);
	img->fill(Color(1, 0, 0, 1));
	img->call("resize", 4, 4);
	EXPECT_EQ(img->get_size(), Vector2i(4, 4));
	EXPECT_EQ(img->get_pixel(3, 3), Color(1, 0, 0, 1));
	EXPECT_EQ(int(img->call("get_mipmap_count")), 0);
}
