#include "scene/resources/compressed_texture.h"

#include "core/io/resource_loader.h"
#include "drivers/png/image_loader_png.h"
#include "drivers/webp/webp_driver.h"
#include "scene/resources/image_texture.h"
#include "scene/resources/placeholder_textures.h"
#include "tests/support/ctex_test_writer.h"
#include "tests/support/res_test_dir.h"
#include "tests/support/test_os.h"
#include "tests/support/texture_server_fake.h"

#include <gtest/gtest.h>

namespace {

using namespace ctex_test;

Ref<Image> checker(int p_w, int p_h, Image::Format p_format) {
	Ref<Image> img = Image::create_empty(p_w, p_h, false, Image::FORMAT_RGBA8);
	for (int y = 0; y < p_h; y++) {
		for (int x = 0; x < p_w; x++) {
			img->set_pixel(x, y, ((x + y) & 1) ? Color(1, 0, 0, 1) : Color(0, 0, 1, 0));
		}
	}
	img->convert(p_format);
	return img;
}

class CompressedTextureTest : public ::testing::Test {
protected:
	static void SetUpTestSuite() {
		ClassDB::register_class<Texture>(true);
		ClassDB::register_class<Texture2D>(true);
		ClassDB::register_class<BitMap>();
		ClassDB::register_class<PlaceholderTexture2D>();
		ClassDB::register_class<CompressedTexture2D>();
		ClassDB::register_class<ResourceFormatLoaderCompressedTexture2D>();
		WebPDriver::install_webp_hooks();
	}
	void SetUp() override {
		png.instantiate();
		loader.instantiate();
		ResourceLoader::add_resource_format_loader(loader);
	}
	void TearDown() override {
		ResourceLoader::remove_resource_format_loader(loader);
	}
	Ref<Image> read_record(const std::vector<uint8_t> &p_record) {
		dir.write_res("record.bin", p_record);
		Ref<FileAccess> f = FileAccess::open("res://record.bin", FileAccess::READ);
		return CompressedTexture2D::load_image_from_file(f, 0);
	}
	Ref<ImageLoaderPNG> png;
	Ref<ResourceFormatLoaderCompressedTexture2D> loader;
	ResTestDir dir;
	TextureServerFake rs;
};

TEST_F(CompressedTextureTest, RecordsDecodeRawPngAndWebPLevels) {
	Ref<Image> dxt = Image::create_empty(16, 16, true, Image::FORMAT_DXT1);
	const std::vector<uint8_t> raw = raw_record(dxt);
	EXPECT_EQ(raw.size(), 16u + 184u);
	EXPECT_EQ(file_2d(16, 16, raw).size(), 236u);
	Ref<Image> img = read_record(raw);
	ASSERT_TRUE(img.is_valid());
	EXPECT_EQ(img->get_format(), Image::FORMAT_DXT1);
	EXPECT_TRUE(img->has_mipmaps());

	// One PNG level is returned as decoded; a level decoded to another
	// uncompressed format is converted to the record's.
	const Ref<Image> rgba = checker(8, 4, Image::FORMAT_RGBA8);
	img = read_record(level_record(1, { rgba }, Image::FORMAT_RGBA8));
	ASSERT_TRUE(img.is_valid());
	EXPECT_FALSE(img->has_mipmaps());
	EXPECT_EQ(img->get_data(), rgba->get_data());
	img = read_record(level_record(1, { checker(8, 4, Image::FORMAT_RGB8) }, Image::FORMAT_RGBA8));
	ASSERT_TRUE(img.is_valid());
	EXPECT_EQ(img->get_format(), Image::FORMAT_RGBA8);

	// WebP levels of a whole chain join into one mipmapped image.
	std::vector<Ref<Image>> levels;
	for (int side = 8; side >= 1; side /= 2) {
		levels.push_back(checker(side, side, Image::FORMAT_RGBA8));
	}
	img = read_record(level_record(2, levels, Image::FORMAT_RGBA8));
	ASSERT_TRUE(img.is_valid());
	EXPECT_TRUE(img->has_mipmaps());
	EXPECT_EQ(img->get_width(), 8);
	EXPECT_EQ(img->get_data().size(), Image::get_image_data_size(8, 8, Image::FORMAT_RGBA8, true));
}

TEST_F(CompressedTextureTest, HostileRecordsYieldNoImage) {
	const Ref<Image> rgba = checker(4, 4, Image::FORMAT_RGBA8);
	std::vector<uint8_t> png_record = level_record(1, { rgba }, Image::FORMAT_RGBA8);
	struct Case {
		const char *name;
		std::vector<uint8_t> record;
	};
	std::vector<Case> cases;
	{
		std::vector<uint8_t> r;
		record_header(r, 0, 4, 4, 0, Image::FORMAT_MAX);
		r.resize(r.size() + 64);
		cases.push_back({ "unknown pixel format", r });
	}
	{
		std::vector<uint8_t> r;
		record_header(r, 0, 4, 4, 0, Image::FORMAT_RGBA8);
		r.resize(r.size() + 63);
		cases.push_back({ "raw payload one byte short", r });
	}
	{
		std::vector<uint8_t> r;
		record_header(r, 0, 65535, 65535, 0, Image::FORMAT_RGBAF);
		cases.push_back({ "oversized raw image", r });
	}
	{
		std::vector<uint8_t> r;
		record_header(r, 0, 0, 4, 0, Image::FORMAT_RGBA8);
		cases.push_back({ "zero width", r });
	}
	{
		std::vector<uint8_t> r;
		record_header(r, 1, 4, 4, 0xFFFFFFFF, Image::FORMAT_RGBA8);
		cases.push_back({ "PNG mipmap count 0xFFFFFFFF", r });
	}
	{
		std::vector<uint8_t> r;
		record_header(r, 0, 4, 4, 0xFFFFFFFF, Image::FORMAT_RGBA8);
		r.resize(r.size() + 64);
		cases.push_back({ "raw mipmap count 0xFFFFFFFF", r });
	}
	{
		std::vector<uint8_t> r;
		record_header(r, 2, 4, 4, 3, Image::FORMAT_RGBA8);
		cases.push_back({ "more levels than the chain", r });
	}
	{
		std::vector<uint8_t> r = png_record;
		r[16] = 0xFF; // level length far past the end
		r[17] = 0xFF;
		r[18] = 0xFF;
		cases.push_back({ "level length past the end", r });
	}
	{
		std::vector<uint8_t> r = png_record;
		r[20] = 'X'; // not "PNG "
		cases.push_back({ "bad level file", r });
	}
	{
		std::vector<uint8_t> r;
		record_header(r, 1, 8, 8, 1, Image::FORMAT_RGBA8);
		const Vector<uint8_t> level = Image::png_lossless_packer(rgba);
		for (int i = 0; i < 2; i++) {
			put32(r, uint32_t(level.size()));
			put_bytes(r, level);
		}
		cases.push_back({ "levels that are no chain", r });
	}
	{
		std::vector<uint8_t> r;
		record_header(r, 3, 4, 4, 0, Image::FORMAT_RGBA8);
		put32(r, 4);
		put32(r, 0);
		cases.push_back({ "Basis Universal without transcoder", r });
	}
	{
		std::vector<uint8_t> r;
		record_header(r, 5, 4, 4, 0, Image::FORMAT_RGBA8);
		cases.push_back({ "unknown data format", r });
	}
	for (const Case &c : cases) {
		ErrorCapture errors;
		EXPECT_TRUE(read_record(c.record).is_null()) << c.name;
	}
}

TEST_F(CompressedTextureTest, LoadsThroughTheResourceLoaderAtTheHeaderSize) {
	Ref<Image> padded = Image::create_empty(200, 220, false, Image::FORMAT_RGBA8);
	padded->fill(Color(1, 1, 1, 1));
	padded->fill_rect(Rect2i(0, 218, 200, 2), Color(0, 0, 0, 0));
	dir.write_res("tex/padded.ctex", file_2d(200, 218, raw_record(padded)));

	Ref<CompressedTexture2D> tex = ResourceLoader::load("res://tex/padded.ctex");
	ASSERT_TRUE(tex.is_valid());
	EXPECT_EQ(tex->get_size(), Vector2(200, 218));
	EXPECT_FALSE(tex->has_alpha());
	EXPECT_EQ(tex->get_load_path(), "res://tex/padded.ctex");
	const RID rid = tex->get_rid();
	EXPECT_EQ(rs.textures[rid.get_id()].size_override_h, 218);
	// 217 * 220 / 218 reads row 218 of the stored image, which is clear.
	EXPECT_FALSE(tex->is_pixel_opaque(199, 217));
	EXPECT_TRUE(tex->is_pixel_opaque(199, 216));

	EXPECT_EQ(loader->get_resource_type("res://a.CTEX"), "CompressedTexture2D");
	EXPECT_FALSE(loader->handles_type("Texture2D"));
}

TEST_F(CompressedTextureTest, ReloadKeepsTheRidAndAFailedLoadKeepsEverything) {
	Ref<CompressedTexture2D> tex;
	tex.instantiate();
	EXPECT_TRUE(tex->is_pixel_opaque(3, 3));
	EXPECT_TRUE(tex->get_image().is_null());
	const RID rid = tex->get_rid();
	EXPECT_TRUE(rs.textures[rid.get_id()].placeholder);

	const Ref<Image> first = checker(8, 8, Image::FORMAT_RGBA8);
	dir.write_res("a.ctex", file_2d(8, 8, raw_record(first), 0));
	ASSERT_EQ(tex->load("res://a.ctex"), OK);
	EXPECT_EQ(tex->get_rid(), rid);
	EXPECT_TRUE(rs.holds(rid, first));

	struct Case {
		const char *name;
		std::vector<uint8_t> file;
		Error error;
		const char *message;
	};
	std::vector<uint8_t> wrong_magic = file_2d(4, 4, raw_record(first));
	wrong_magic[3] = 'L';
	const Case cases[] = {
		{ "bad magic", wrong_magic, ERR_FILE_CORRUPT, "Compressed texture file is corrupt (Bad header)." },
		{ "version 2", file_2d(4, 4, raw_record(first), 2), ERR_FILE_CORRUPT, "Compressed texture file is too new." },
		{ "negative size", file_2d(-4, 4, raw_record(first)), ERR_FILE_CORRUPT, "invalid size" },
		{ "no record", file_2d(4, 4, {}), ERR_CANT_OPEN, "" },
		{ "empty file", {}, ERR_FILE_CORRUPT, "Bad header" },
	};
	for (const Case &c : cases) {
		dir.write_res("bad.ctex", c.file);
		ErrorCapture errors;
		EXPECT_EQ(tex->load("res://bad.ctex"), c.error) << c.name;
		EXPECT_TRUE(errors.contains(c.message)) << c.name;
		EXPECT_EQ(tex->get_load_path(), "res://a.ctex") << c.name;
		EXPECT_EQ(tex->get_size(), Vector2(8, 8)) << c.name;
		EXPECT_TRUE(rs.holds(rid, first)) << c.name;
	}
	{
		ErrorCapture errors;
		EXPECT_EQ(tex->load("res://missing.ctex"), ERR_CANT_OPEN);
		EXPECT_TRUE(errors.contains("Unable to open file: res://missing.ctex."));
	}

	// The limit flag reads like the same file without it.
	const Ref<Image> second = checker(4, 2, Image::FORMAT_RGB8);
	dir.write_res("b.ctex", file_2d(4, 2, raw_record(second), 1, 0x0D400000));
	ASSERT_EQ(tex->load("res://b.ctex"), OK);
	EXPECT_EQ(tex->get_rid(), rid);
	EXPECT_TRUE(rs.holds(rid, second));
	EXPECT_EQ(tex->get_size(), Vector2(4, 2));

	// A zero header size loads, sets no override and draws nothing.
	dir.write_res("z.ctex", file_2d(0, 0, raw_record(second)));
	rs.calls.clear();
	ASSERT_EQ(tex->load("res://z.ctex"), OK);
	tex->draw(RID::from_uint64(1), Vector2());
	for (const std::string &call : rs.calls) {
		EXPECT_EQ(call.find("size_override"), std::string::npos);
		EXPECT_EQ(call.find("canvas_item"), std::string::npos);
	}
	EXPECT_TRUE(tex->is_pixel_opaque(1, 1));
}

} // namespace

namespace {

class CompressedLayeredTest : public CompressedTextureTest {
protected:
	static void SetUpTestSuite() {
		CompressedTextureTest::SetUpTestSuite();
		ClassDB::register_class<TextureLayered>(true);
		ClassDB::register_class<Texture3D>(true);
		ClassDB::register_class<PlaceholderTexture3D>();
		ClassDB::register_abstract_class<CompressedTextureLayered>();
		ClassDB::register_class<CompressedTexture2DArray>();
		ClassDB::register_class<CompressedCubemap>();
		ClassDB::register_class<CompressedCubemapArray>();
		ClassDB::register_class<CompressedTexture3D>();
		ClassDB::register_class<ResourceFormatLoaderCompressedTextureLayered>();
		ClassDB::register_class<ResourceFormatLoaderCompressedTexture3D>();
	}
	void SetUp() override {
		CompressedTextureTest::SetUp();
		layered_loader.instantiate();
		volume_loader.instantiate();
		ResourceLoader::add_resource_format_loader(layered_loader);
		ResourceLoader::add_resource_format_loader(volume_loader);
	}
	void TearDown() override {
		ResourceLoader::remove_resource_format_loader(layered_loader);
		ResourceLoader::remove_resource_format_loader(volume_loader);
		CompressedTextureTest::TearDown();
	}
	static std::vector<uint8_t> layer(int p_w, int p_h, bool p_mipmaps, const Color &p_color) {
		Ref<Image> img = Image::create_empty(p_w, p_h, p_mipmaps, Image::FORMAT_RGBA8);
		img->fill(p_color);
		return raw_record(img);
	}
	Ref<ResourceFormatLoaderCompressedTextureLayered> layered_loader;
	Ref<ResourceFormatLoaderCompressedTexture3D> volume_loader;
};

TEST_F(CompressedLayeredTest, LayeredFilesLoadByExtensionIntoOneRid) {
	std::vector<std::vector<uint8_t>> layers;
	for (int i = 0; i < 4; i++) {
		layers.push_back(layer(64, 32, true, Color(i / 4.0f, 0, 0, 1)));
	}
	dir.write_res("arr.ctexarray", file_layered(4, 0, layers));
	Ref<CompressedTexture2DArray> arr = ResourceLoader::load("res://arr.ctexarray");
	ASSERT_TRUE(arr.is_valid());
	EXPECT_EQ(arr->get_layers(), 4);
	EXPECT_EQ(arr->get_width(), 64);
	EXPECT_EQ(arr->get_height(), 32);
	EXPECT_TRUE(arr->has_mipmaps());
	EXPECT_EQ(arr->get_format(), Image::FORMAT_RGBA8);
	ASSERT_TRUE(arr->get_layer_data(3).is_valid());
	EXPECT_NEAR(arr->get_layer_data(3)->get_pixel(0, 0).r, 0.75f, 0.01f);
	{
		ErrorCapture errors;
		EXPECT_TRUE(arr->get_layer_data(4).is_null());
		EXPECT_TRUE(errors.contains("p_layer"));
	}

	Ref<CompressedCubemap> cube;
	cube.instantiate();
	const RID rid = cube->get_rid();
	EXPECT_EQ(rs.calls.back(), "texture_2d_layered_placeholder_create");
	dir.write_res("cube.CCUBE", file_layered(6, 1, std::vector<std::vector<uint8_t>>(6, layer(4, 4, false, Color(0, 1, 0, 1)))));
	Error err = FAILED;
	Ref<Resource> loaded = layered_loader->load("res://cube.CCUBE", "", &err);
	EXPECT_EQ(err, OK);
	EXPECT_TRUE(Object::cast_to<CompressedCubemap>(loaded.ptr()) != nullptr);
	ASSERT_EQ(cube->load("res://cube.CCUBE"), OK);
	EXPECT_EQ(cube->get_rid(), rid);
	EXPECT_EQ(cube->get_layers(), 6);

	struct Case {
		const char *name;
		std::vector<uint8_t> file;
		Error error;
	};
	const Case cases[] = {
		{ "other layered type", file_layered(1, 2, { layer(4, 4, false, Color()) }), ERR_INVALID_DATA },
		{ "no layers", file_layered(0, 1, {}), ERR_INVALID_DATA },
		{ "more layers than bytes", file_layered(0x40000000, 1, { layer(4, 4, false, Color()) }), ERR_FILE_CORRUPT },
		{ "a bad layer", file_layered(2, 1, { layer(4, 4, false, Color()), { 9, 9, 9 } }), ERR_CANT_OPEN },
		{ "2D magic", file_2d(4, 4, layer(4, 4, false, Color())), ERR_FILE_CORRUPT },
		{ "version 2", file_layered(1, 1, { layer(4, 4, false, Color()) }, 2), ERR_FILE_CORRUPT },
	};
	for (const Case &c : cases) {
		dir.write_res("bad.ccube", c.file);
		ErrorCapture errors;
		EXPECT_EQ(cube->load("res://bad.ccube"), c.error) << c.name;
		EXPECT_EQ(cube->get_layers(), 6) << c.name;
		EXPECT_EQ(cube->get_load_path(), "res://cube.CCUBE") << c.name;
	}
	err = OK;
	EXPECT_TRUE(layered_loader->load("res://x.png", "", &err).is_null());
	EXPECT_EQ(err, ERR_FILE_UNRECOGNIZED);
}

TEST_F(CompressedLayeredTest, VolumesReadBaseSlicesThenMipmapsAndRefuseBadCounts) {
	Ref<CompressedTexture3D> volume;
	volume.instantiate();
	EXPECT_TRUE(volume->get_data().is_empty());
	std::vector<std::vector<uint8_t>> records;
	for (int i = 0; i < 4; i++) {
		records.push_back(layer(8, 8, false, Color(1, 1, 1, 1)));
	}
	records.push_back(layer(4, 4, false, Color()));
	records.push_back(layer(4, 4, false, Color()));
	records.push_back(layer(2, 2, false, Color()));
	dir.write_res("v.ctex3d", file_3d(4, 3, records));
	Ref<CompressedTexture3D> loaded = ResourceLoader::load("res://v.ctex3d");
	ASSERT_TRUE(loaded.is_valid());
	EXPECT_EQ(loaded->get_depth(), 4);
	EXPECT_TRUE(loaded->has_mipmaps());
	EXPECT_EQ(loaded->get_width(), 8);
	EXPECT_EQ(loaded->get_data().size(), 7);

	struct Case {
		const char *name;
		std::vector<uint8_t> file;
		Error error;
	};
	const Case cases[] = {
		{ "negative depth", file_3d(-1, 2, records), ERR_FILE_CORRUPT },
		{ "no records", file_3d(0, 0, {}), ERR_FILE_CORRUPT },
		{ "negative mipmaps", file_3d(2, -1, records), ERR_FILE_CORRUPT },
		{ "counts that overflow 32 bits", file_3d(0x7FFFFFFF, 0x7FFFFFFF, records), ERR_FILE_CORRUPT },
		{ "2D magic", file_2d(4, 4, records[0]), ERR_FILE_UNRECOGNIZED },
		{ "missing record", file_3d(8, 0, records), ERR_CANT_OPEN },
	};
	for (const Case &c : cases) {
		dir.write_res("bad.ctex3d", c.file);
		ErrorCapture errors;
		EXPECT_EQ(loaded->load("res://bad.ctex3d"), c.error) << c.name;
		EXPECT_EQ(loaded->get_depth(), 4) << c.name;
	}
}

} // namespace
