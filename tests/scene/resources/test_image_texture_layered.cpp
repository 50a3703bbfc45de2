#include "scene/resources/image_texture_layered.h"
#include "scene/resources/placeholder_textures.h"

#include "tests/support/test_os.h"
#include "tests/support/texture_server_fake.h"

#include <gtest/gtest.h>

namespace {

Ref<Image> image(int p_side, Image::Format p_format = Image::FORMAT_RGBA8, bool p_mipmaps = false) {
	Ref<Image> img = Image::create_empty(p_side, p_side, p_mipmaps, p_format);
	img->fill(Color(0.5f, 0.25f, 1, 1));
	return img;
}

Vector<Ref<Image>> images(int p_count, int p_side = 4) {
	Vector<Ref<Image>> list;
	for (int i = 0; i < p_count; i++) {
		list.push_back(image(p_side));
	}
	return list;
}

Array as_array(const Vector<Ref<Image>> &p_images) {
	Array a;
	for (int i = 0; i < p_images.size(); i++) {
		a.push_back(Variant(p_images[i].ptr()));
	}
	return a;
}

class ImageTextureLayeredTest : public ::testing::Test {
protected:
	static void SetUpTestSuite() {
		ClassDB::register_class<Texture>(true);
		ClassDB::register_class<TextureLayered>(true);
		ClassDB::register_class<Texture3D>(true);
		ClassDB::register_abstract_class<PlaceholderTextureLayered>();
		ClassDB::register_class<PlaceholderTexture2DArray>();
		ClassDB::register_class<PlaceholderCubemap>();
		ClassDB::register_class<PlaceholderCubemapArray>();
		ClassDB::register_class<PlaceholderTexture3D>();
		ClassDB::register_abstract_class<ImageTextureLayered>();
		ClassDB::register_class<Texture2DArray>();
		ClassDB::register_class<Cubemap>();
		ClassDB::register_class<CubemapArray>();
		ClassDB::register_class<ImageTexture3D>();
	}
	TextureServerFake rs;
};

TEST_F(ImageTextureLayeredTest, LayerCountsAndShapesAreCheckedInOrder) {
	Ref<Cubemap> cube;
	cube.instantiate();
	Ref<CubemapArray> cubes;
	cubes.instantiate();
	Ref<Texture2DArray> arr;
	arr.instantiate();

	Vector<Ref<Image>> mixed = images(6);
	mixed.write[1] = image(8);
	mixed.write[2] = image(4, Image::FORMAT_RGB8);
	Vector<Ref<Image>> mipmapped = images(6);
	mipmapped.write[5] = image(4, Image::FORMAT_RGBA8, true);
	Vector<Ref<Image>> with_null = images(6);
	with_null.write[3] = Ref<Image>();
	struct Case {
		const char *name;
		ImageTextureLayered *texture;
		Vector<Ref<Image>> list;
		Error error;
		const char *message;
	};
	const Case cases[] = {
		{ "empty cubemap", cube.ptr(), {}, ERR_INVALID_PARAMETER, "new_layers == 0" },
		{ "five faces", cube.ptr(), images(5), ERR_INVALID_PARAMETER, "Cubemaps require exactly 6 layers" },
		{ "seven faces", cube.ptr(), images(7), ERR_INVALID_PARAMETER, "Cubemaps require exactly 6 layers" },
		{ "eight in an array", cubes.ptr(), images(8), ERR_INVALID_PARAMETER, "Cubemap array layers must be a multiple of 6" },
		{ "size before format", cube.ptr(), mixed, ERR_INVALID_PARAMETER, "All images must share the same dimensions" },
		{ "mipmaps", cube.ptr(), mipmapped, ERR_INVALID_PARAMETER, "All images must share the usage of mipmaps" },
		{ "null layer", cube.ptr(), with_null, ERR_INVALID_PARAMETER, "is_null()" },
		{ "six faces", cube.ptr(), images(6), OK, "" },
		{ "twelve in an array", cubes.ptr(), images(12), OK, "" },
		{ "one layer", arr.ptr(), images(1), OK, "" },
	};
	for (const Case &c : cases) {
		ErrorCapture errors;
		EXPECT_EQ(c.texture->create_from_images(c.list), c.error) << c.name;
		if (c.error != OK) {
			EXPECT_TRUE(errors.contains(c.message)) << c.name;
		}
		EXPECT_EQ(errors.count_reports(), c.error == OK ? 0u : 1u) << c.name;
	}
	EXPECT_EQ(cubes->get_layers(), 12);
	EXPECT_EQ(cube->get_layers(), 6);

	Ref<PlaceholderCubemap> placeholder = cube->create_placeholder();
	ASSERT_TRUE(placeholder.is_valid());
	EXPECT_EQ(placeholder->get_size(), Vector2i(4, 4));
	EXPECT_EQ(placeholder->get_layers(), 6);
}

TEST_F(ImageTextureLayeredTest, LayeredContentChangesUnderOneRidAndRoundTripsThroughImages) {
	Ref<Texture2DArray> arr;
	arr.instantiate();
	const RID rid = arr->get_rid();
	ASSERT_EQ(arr->create_from_images(images(3)), OK);
	EXPECT_EQ(arr->get_rid(), rid);
	ASSERT_EQ(arr->create_from_images(images(2, 8)), OK);
	EXPECT_EQ(arr->get_rid(), rid);
	EXPECT_EQ(arr->get_width(), 8);
	EXPECT_EQ(rs.textures[rid.get_id()].images.size(), 2);

	{
		ErrorCapture errors;
		arr->update_layer(image(8, Image::FORMAT_RGB8), 2);
		EXPECT_TRUE(errors.contains("Image format must match texture's image format."));
		arr->update_layer(image(8), 2);
		EXPECT_TRUE(errors.contains("Layer index is out of bounds."));
		EXPECT_TRUE(arr->get_layer_data(2).is_null());
		EXPECT_EQ(errors.count_reports(), 3u);
	}
	Ref<Image> red = image(8);
	red->fill(Color(1, 0, 0, 1));
	arr->update_layer(red, 1);
	EXPECT_EQ(arr->get_layer_data(1)->get_pixel(0, 0), red->get_pixel(0, 0));

	// Saving reads the layers back, loading rebuilds them.
	const Array saved = arr->get("_images");
	ASSERT_EQ(saved.size(), 2);
	Ref<Texture2DArray> copy;
	copy.instantiate();
	copy->set("_images", saved);
	EXPECT_EQ(copy->get_layers(), 2);
	EXPECT_EQ(copy->get_layer_data(1)->get_pixel(0, 0), red->get_pixel(0, 0));

	ErrorCapture errors;
	copy->set("_images", Array());
	EXPECT_TRUE(errors.contains("_create_from_images(p_images) != OK"));
	EXPECT_EQ(copy->get_layers(), 2);
}

TEST_F(ImageTextureLayeredTest, VolumesDeriveDepthAndMipmapsFromTheirImages) {
	Ref<ImageTexture3D> volume;
	volume.instantiate();
	EXPECT_EQ(volume->get_depth(), 1);
	EXPECT_EQ(volume->get_format(), Image::FORMAT_L8);
	{
		ErrorCapture errors;
		volume->set("_images", Array());
		EXPECT_EQ(errors.count_reports(), 0u);
		EXPECT_TRUE(volume->get_data().is_empty());
		EXPECT_EQ(errors.count_reports(), 1u);
	}
	const RID rid = volume->get_rid();

	Vector<Ref<Image>> slices = images(4, 8);
	slices.push_back(image(4));
	slices.push_back(image(4));
	slices.push_back(image(2));
	volume->set("_images", as_array(slices));
	EXPECT_EQ(volume->get_depth(), 4);
	EXPECT_TRUE(volume->has_mipmaps());
	EXPECT_EQ(volume->get_rid(), rid);
	EXPECT_EQ(volume->get_data().size(), 7);

	volume->set("_images", as_array(images(8, 8)));
	EXPECT_EQ(volume->get_depth(), 8);
	EXPECT_FALSE(volume->has_mipmaps());

	ErrorCapture errors;
	volume->set("_images", Array());
	EXPECT_TRUE(errors.contains("Invalid images"));
	Vector<Ref<Image>> mixed = images(2, 8);
	mixed.push_back(image(8, Image::FORMAT_RGB8));
	volume->set("_images", as_array(mixed));
	EXPECT_TRUE(errors.contains("All images must share the same format."));
	EXPECT_EQ(volume->get_depth(), 8);
}

} // namespace
