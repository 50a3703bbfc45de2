#include "scene/resources/portable_compressed_texture.h"

#include "core/io/marshalls.h"
#include "drivers/png/image_loader_png.h"
#include "drivers/webp/webp_driver.h"
#include "tests/support/test_os.h"
#include "tests/support/texture_server_fake.h"

#include <gtest/gtest.h>

namespace {

class PortableTextureTest : public ::testing::Test {
protected:
	static void SetUpTestSuite() {
		ClassDB::register_class<Texture>(true);
		ClassDB::register_class<Texture2D>(true);
		ClassDB::register_class<BitMap>();
		ClassDB::register_class<PortableCompressedTexture2D>();
		WebPDriver::install_webp_hooks();
	}
	void SetUp() override {
		png.instantiate();
		PortableCompressedTexture2D::set_keep_all_compressed_buffers(true);
	}
	void TearDown() override {
		PortableCompressedTexture2D::set_keep_all_compressed_buffers(false);
	}
	static Ref<Image> picture(int p_w, int p_h) {
		Ref<Image> img = Image::create_empty(p_w, p_h, false, Image::FORMAT_RGBA8);
		img->fill(Color(1, 0, 0, 1));
		img->set_pixel(0, 0, Color(0, 0, 1, 0.05f));
		return img;
	}
	Ref<ImageLoaderPNG> png;
	TextureServerFake rs;
};

TEST_F(PortableTextureTest, LosslessBuffersRoundTripUnderOneRid) {
	Ref<PortableCompressedTexture2D> tex;
	tex.instantiate();
	const RID rid = tex->get_rid();
	EXPECT_TRUE(tex->get_image().is_null());
	const Ref<Image> img = picture(100, 50);
	tex->create_from_image(img, PortableCompressedTexture2D::COMPRESSION_MODE_LOSSLESS);
	EXPECT_EQ(tex->get_rid(), rid);
	EXPECT_EQ(tex->get_size(), Vector2(100, 50));
	EXPECT_TRUE(tex->has_alpha());
	EXPECT_EQ(tex->get_size_override(), Vector2(100, 50));
	EXPECT_EQ(tex->get_image()->get_data(), img->get_data());
	EXPECT_FALSE(tex->is_pixel_opaque(0, 0));
	EXPECT_TRUE(tex->is_pixel_opaque(50, 25));

	const Vector<uint8_t> data = tex->_get_data();
	ASSERT_GT(data.size(), 24);
	EXPECT_EQ(decode_uint16(data.ptr() + 2), uint16_t(PortableCompressedTexture2D::DATA_FORMAT_WEBP));
	EXPECT_EQ(decode_uint32(data.ptr() + 8), 1u);
	EXPECT_EQ(int64_t(decode_uint32(data.ptr() + 20)) + 24, data.size());

	Ref<PortableCompressedTexture2D> copy;
	copy.instantiate();
	copy->_set_data(data);
	EXPECT_EQ(copy->get_image()->get_data(), img->get_data());

	// Mipmapped images keep every level.
	Ref<Image> chain = picture(8, 8);
	chain->generate_mipmaps();
	copy->create_from_image(chain, PortableCompressedTexture2D::COMPRESSION_MODE_LOSSLESS);
	EXPECT_EQ(copy->get_image()->get_data(), chain->get_data());
}

TEST_F(PortableTextureTest, HostileBuffersChangeNothing) {
	Ref<PortableCompressedTexture2D> tex;
	tex.instantiate();
	tex->create_from_image(picture(4, 4), PortableCompressedTexture2D::COMPRESSION_MODE_LOSSLESS);
	const Vector<uint8_t> good = tex->_get_data();
	struct Case {
		const char *name;
		Vector<uint8_t> data;
	};
	std::vector<Case> cases;
	Vector<uint8_t> b = good;
	b.resize(19);
	cases.push_back({ "19 bytes", b });
	b = good;
	encode_uint32(0xFFFFFF, b.ptrw() + 20);
	cases.push_back({ "level past the end", b });
	b = good;
	encode_uint32(3, b.ptrw() + 8);
	cases.push_back({ "more levels than written", b });
	b = good;
	encode_uint32(1000, b.ptrw() + 12);
	cases.push_back({ "size other than the level's", b });
	b = good;
	encode_uint32(Image::FORMAT_MAX, b.ptrw() + 4);
	cases.push_back({ "unknown format", b });
	b = good;
	encode_uint16(PortableCompressedTexture2D::COMPRESSION_MODE_S3TC, b.ptrw());
	encode_uint32(Image::FORMAT_DXT1, b.ptrw() + 4);
	cases.push_back({ "raw blocks of the wrong size", b });
	b = good;
	encode_uint16(PortableCompressedTexture2D::COMPRESSION_MODE_BASIS_UNIVERSAL, b.ptrw());
	cases.push_back({ "Basis Universal", b });
	b = good;
	encode_uint32(0x7FFFFFFF, b.ptrw() + 8);
	cases.push_back({ "huge level count", b });
	b = good;
	b.resize(20);
	encode_uint16(PortableCompressedTexture2D::COMPRESSION_MODE_S3TC, b.ptrw());
	encode_uint32(Image::FORMAT_DXT1, b.ptrw() + 4);
	cases.push_back({ "GPU mode without blocks", b });
	b = good;
	encode_uint16(128, b.ptrw());
	cases.push_back({ "unknown mode", b });
	for (const Case &c : cases) {
		ErrorCapture errors;
		tex->_set_data(c.data);
		EXPECT_GE(errors.count_reports(), 1u) << c.name;
		EXPECT_EQ(tex->get_size(), Vector2(4, 4)) << c.name;
		EXPECT_EQ(tex->get_compression_mode(), PortableCompressedTexture2D::COMPRESSION_MODE_LOSSLESS) << c.name;
		EXPECT_EQ(tex->get_format(), Image::FORMAT_RGBA8) << c.name;
	}
	{
		ErrorCapture errors;
		tex->_set_data(Vector<uint8_t>());
		EXPECT_EQ(errors.count_reports(), 0u);
	}

	ErrorCapture errors;
	Ref<Image> dxt = Image::create_empty(4, 4, false, Image::FORMAT_DXT5);
	tex->create_from_image(dxt, PortableCompressedTexture2D::COMPRESSION_MODE_ETC2);
	EXPECT_TRUE(errors.contains("Mismatched compression mode for image format DXT5 RGBA8, expected S3TC, got ETC2."));
	tex->create_from_image(dxt, PortableCompressedTexture2D::COMPRESSION_MODE_S3TC);
	EXPECT_EQ(tex->get_format(), Image::FORMAT_DXT5);
	tex->create_from_image(picture(4, 4), PortableCompressedTexture2D::COMPRESSION_MODE_BASIS_UNIVERSAL);
	EXPECT_TRUE(errors.contains("Basis Universal compression can only run in editor build."));
	EXPECT_EQ(tex->get_format(), Image::FORMAT_DXT5);
}

} // namespace
