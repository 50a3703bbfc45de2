#include "scene/resources/image_texture.h"
#include "scene/resources/placeholder_textures.h"

#include "core/object/callable_method_pointer.h"
#include "tests/support/scripted_instance.h"
#include "tests/support/signal_counter.h"
#include "tests/support/test_os.h"
#include "tests/support/texture_server_fake.h"

#include <gtest/gtest.h>

namespace {

Ref<Image> make_image(int p_w, int p_h, Image::Format p_format = Image::FORMAT_RGBA8, const Color &p_color = Color(1, 0, 0, 1)) {
	Ref<Image> img = Image::create_empty(p_w, p_h, false, p_format);
	img->fill(p_color);
	return img;
}

class TextureTest : public ::testing::Test {
protected:
	static void SetUpTestSuite() {
		ClassDB::register_class<Texture>(true);
		ClassDB::register_class<Texture2D>(true);
		ClassDB::register_class<TextureLayered>(true);
		ClassDB::register_class<Texture3D>(true);
		ClassDB::register_class<BitMap>();
		ClassDB::register_class<ImageTexture>();
		ClassDB::register_class<PlaceholderTexture2D>();
		ClassDB::register_class<PlaceholderTexture3D>();
		ClassDB::register_abstract_class<PlaceholderTextureLayered>();
		ClassDB::register_class<PlaceholderTexture2DArray>();
		ClassDB::register_class<PlaceholderCubemap>();
		ClassDB::register_class<PlaceholderCubemapArray>();
	}
	TextureServerFake rs;
};

TEST_F(TextureTest, LayeredAnd3DBasesAnswerDefaultsAndReportEachMissingHookOnce) {
	Ref<TextureLayered> layered;
	layered.instantiate();
	{
		ErrorCapture errors;
		EXPECT_EQ(layered->get_format(), Image::FORMAT_MAX);
		EXPECT_EQ(layered->get_format(), Image::FORMAT_MAX);
		EXPECT_EQ(layered->get_layered_type(), TextureLayered::LAYERED_TYPE_2D_ARRAY);
		EXPECT_EQ(layered->get_layers(), 0);
		EXPECT_TRUE(layered->get_layer_data(3).is_null());
		EXPECT_TRUE(errors.contains("Required virtual method TextureLayered::_get_format must be overridden before calling."));
		EXPECT_EQ(errors.count_reports(), 4u);
	}
	Ref<Texture3D> volume;
	volume.instantiate();
	ErrorCapture errors;
	EXPECT_EQ(volume->get_format(), Image::FORMAT_MAX);
	EXPECT_EQ(volume->get_depth(), 0);
	EXPECT_FALSE(volume->has_mipmaps());
	EXPECT_TRUE(volume->get_data().is_empty());
	EXPECT_TRUE(errors.contains("Texture3D::_get_data must be overridden"));
}

TEST_F(TextureTest, ScriptHooksAnswerOnlyWithImages) {
	Ref<Image> img = make_image(2, 2);
	Ref<PlaceholderTexture2D> not_an_image;
	not_an_image.instantiate();

	Ref<TextureLayered> layered;
	layered.instantiate();
	ScriptedInstance *layered_script = memnew(ScriptedInstance);
	layered_script->methods["_get_layer_data"] = [&](const Variant **p_args, int, Callable::CallError &) {
		return int(*p_args[0]) == 0 ? Variant(img.ptr()) : Variant(not_an_image.ptr());
	};
	layered->set_script_instance(layered_script);
	{
		ErrorCapture errors;
		EXPECT_EQ(layered->get_layer_data(0), img);
		EXPECT_TRUE(layered->get_layer_data(1).is_null());
		EXPECT_EQ(errors.count_reports(), 0u);
	}
	layered->set_script_instance(nullptr);

	Ref<Texture3D> volume;
	volume.instantiate();
	ScriptedInstance *volume_script = memnew(ScriptedInstance);
	Array answer;
	volume_script->methods["_get_data"] = [&](const Variant **, int, Callable::CallError &) { return Variant(answer); };
	volume->set_script_instance(volume_script);
	answer.push_back(Variant(img.ptr()));
	answer.push_back(Variant(img.ptr()));
	answer.push_back(Variant());
	const Vector<Ref<Image>> slices = volume->get_data();
	ASSERT_EQ(slices.size(), 3);
	EXPECT_EQ(slices[0], img);
	EXPECT_TRUE(slices[2].is_null());
	answer.push_back(Variant(not_an_image.ptr()));
	{
		ErrorCapture errors;
		EXPECT_TRUE(volume->get_data().is_empty());
		EXPECT_GE(errors.count_reports(), 1u);
	}
	volume->set_script_instance(nullptr);
}

TEST_F(TextureTest, PlaceholdersReportTheirSizeAndMakeOneServerTexture) {
	Ref<PlaceholderTexture2D> flat;
	flat.instantiate();
	EXPECT_EQ(flat->get_size(), Vector2(1, 1));
	EXPECT_FALSE(flat->has_alpha());
	EXPECT_TRUE(flat->get_image().is_null());
	SignalCounter changes;
	flat->connect("changed", callable_mp(&changes, &SignalCounter::hit));
	flat->set_size(Vector2(2.7f, 3.2f));
	EXPECT_EQ(changes.count, 1);
	EXPECT_EQ(flat->get_width(), 2);
	EXPECT_EQ(flat->get_height(), 3);
	flat->set_size(Vector2(-1.5f, 4));
	EXPECT_EQ(flat->get_width(), -1);
	const RID rid = flat->get_rid();
	flat->set_size(Vector2(8, 8));
	EXPECT_EQ(flat->get_rid(), rid);
	EXPECT_TRUE(rs.textures[rid.get_id()].placeholder);

	Ref<PlaceholderTexture3D> volume;
	volume.instantiate();
	EXPECT_EQ(volume->get_size(), Vector3i(1, 1, 1));
	EXPECT_EQ(volume->get_format(), Image::FORMAT_RGB8);
	EXPECT_TRUE(volume->get_data().is_empty());

	Ref<PlaceholderCubemap> cube;
	cube.instantiate();
	EXPECT_EQ(cube->get_layered_type(), TextureLayered::LAYERED_TYPE_CUBEMAP);
	EXPECT_EQ(cube->get_layers(), 1);
	EXPECT_TRUE(cube->get_layer_data(99).is_null());
	cube->get_rid();
	EXPECT_EQ(rs.calls.back(), "texture_2d_layered_placeholder_create");

	const uint64_t id = rid.get_id();
	flat.unref();
	EXPECT_EQ(rs.freed, std::vector<uint64_t>{ id });
}

TEST_F(TextureTest, BasesMakePlaceholdersOfTheirOwnSize) {
	Ref<ImageTexture> texture = ImageTexture::create_from_image(make_image(6, 4));
	Ref<PlaceholderTexture2D> flat = texture->create_placeholder();
	ASSERT_TRUE(flat.is_valid());
	EXPECT_EQ(flat->get_size(), Vector2(6, 4));

	Ref<PlaceholderTexture3D> source;
	source.instantiate();
	source->set_size(Vector3i(2, 3, 4));
	Ref<PlaceholderTexture3D> copy = source->create_placeholder();
	ASSERT_TRUE(copy.is_valid());
	EXPECT_EQ(copy->get_size(), Vector3i(2, 3, 4));
}

TEST_F(TextureTest, BitMapCellsFollowAlphaAndRefuseBadSizes) {
	Ref<BitMap> bits;
	bits.instantiate();
	Ref<Image> img = make_image(3, 3, Image::FORMAT_RGBA8, Color(1, 1, 1, 0));
	img->set_pixel(0, 0, Color::from_rgba8(0, 0, 0, 26));
	img->set_pixel(1, 0, Color::from_rgba8(0, 0, 0, 25));
	img->set_pixel(2, 2, Color::from_rgba8(0, 0, 0, 255));
	bits->create_from_image_alpha(img);
	EXPECT_EQ(bits->get_size(), Vector2i(3, 3));
	EXPECT_TRUE(bits->get_bit(0, 0));
	EXPECT_FALSE(bits->get_bit(1, 0));
	EXPECT_TRUE(bits->get_bit(2, 2));
	EXPECT_EQ(bits->get_true_bit_count(), 2);
	bits->create_from_image_alpha(img, 1.0f);
	EXPECT_EQ(bits->get_true_bit_count(), 0);

	ErrorCapture errors;
	bits->create(Vector2i(0, 5));
	bits->create(Vector2i(70000, 70000));
	EXPECT_FALSE(bits->get_bit(3, 0));
	EXPECT_EQ(errors.count_reports(), 3u);
	EXPECT_EQ(bits->get_size(), Vector2i(3, 3));
	bits->set_bit(2, 1, true);
	EXPECT_TRUE(bits->get_bit(2, 1));
	EXPECT_EQ(bits->get_true_bit_count(), 1);
	bits->set_bit_rect(Rect2i(-1, -1, 2, 2), true);
	EXPECT_TRUE(bits->get_bit(0, 0));
	EXPECT_EQ(bits->get_true_bit_count(), 2);

	// The persisted form round-trips; data too short for its size is refused.
	Ref<BitMap> copy;
	copy.instantiate();
	copy->set("data", bits->get("data"));
	EXPECT_EQ(copy->get_size(), Vector2i(3, 3));
	EXPECT_TRUE(copy->get_bit(2, 1));
	Dictionary hostile;
	hostile["size"] = Vector2i(100, 100);
	hostile["data"] = Vector<uint8_t>();
	copy->set("data", hostile);
	EXPECT_TRUE(errors.contains("Bit map data is shorter than its size."));
	EXPECT_FALSE(copy->get_bit(99, 99));
}

TEST_F(TextureTest, ImageTextureRefusesNullAndEmptyImages) {
	{
		ErrorCapture errors;
		EXPECT_TRUE(ImageTexture::create_from_image(Ref<Image>()).is_null());
		EXPECT_TRUE(errors.contains("Invalid image: null"));
		Ref<Image> empty;
		empty.instantiate();
		EXPECT_TRUE(ImageTexture::create_from_image(empty).is_null());
		EXPECT_TRUE(errors.contains("Invalid image: image is empty"));
	}
	Ref<ImageTexture> texture;
	texture.instantiate();
	{
		ErrorCapture errors;
		texture->set_image(Ref<Image>());
		EXPECT_EQ(errors.count_reports(), 0u);
		EXPECT_EQ(texture->get_width(), 0);
	}
	const Ref<Image> img = make_image(4, 2);
	texture->set_image(img);
	ErrorCapture errors;
	texture->set_image(Ref<Image>());
	EXPECT_TRUE(errors.contains("Invalid image"));
	EXPECT_EQ(texture->get_size(), Vector2(4, 2));
	EXPECT_TRUE(rs.holds(texture->get_rid(), img));
}

TEST_F(TextureTest, ImageTextureKeepsOneRidAcrossNewImages) {
	Ref<ImageTexture> texture;
	texture.instantiate();
	const RID rid = texture->get_rid();
	EXPECT_TRUE(texture->get_image().is_null());
	SignalCounter changes;
	texture->connect("changed", callable_mp(&changes, &SignalCounter::hit));

	const Ref<Image> first = make_image(8, 8, Image::FORMAT_RGB8);
	texture->set_image(first);
	EXPECT_EQ(texture->get_rid(), rid);
	EXPECT_TRUE(rs.holds(rid, first));
	EXPECT_FALSE(texture->has_alpha());

	const Ref<Image> second = make_image(16, 4, Image::FORMAT_RGBA8, Color(0, 1, 0, 1));
	texture->set_image(second);
	EXPECT_EQ(texture->get_rid(), rid);
	EXPECT_TRUE(rs.holds(rid, second));
	EXPECT_TRUE(texture->has_alpha());
	EXPECT_EQ(texture->get_size(), Vector2(16, 4));
	EXPECT_EQ(rs.textures.size(), 1u);

	const Ref<Image> third = make_image(16, 4, Image::FORMAT_RGBA8, Color(0, 0, 1, 1));
	texture->update(third);
	EXPECT_TRUE(rs.holds(rid, third));
	EXPECT_EQ(texture->get_image()->get_data(), third->get_data());
	EXPECT_EQ(changes.count, 3);

	texture.unref();
	EXPECT_EQ(rs.freed, std::vector<uint64_t>{ rid.get_id() });
}

TEST_F(TextureTest, ImageTextureUpdateChecksShapeInOrder) {
	Ref<ImageTexture> texture;
	texture.instantiate();
	struct Case {
		Ref<Image> image;
		const char *message;
	};
	{
		ErrorCapture errors;
		texture->update(make_image(4, 4));
		EXPECT_TRUE(errors.contains("Texture is not initialized."));
	}
	texture->set_image(make_image(64, 32));
	Ref<Image> mipmapped = make_image(64, 32);
	mipmapped->generate_mipmaps();
	const Case cases[] = {
		{ Ref<Image>(), "Invalid image" },
		{ make_image(32, 32, Image::FORMAT_RGB8), "The new image dimensions must match the texture size." },
		{ make_image(64, 32, Image::FORMAT_RGB8), "The new image format must match the texture's image format." },
		{ mipmapped, "The new image mipmaps configuration must match the texture's image mipmaps configuration" },
	};
	for (const Case &c : cases) {
		ErrorCapture errors;
		texture->update(c.image);
		EXPECT_TRUE(errors.contains(c.message)) << c.message;
		EXPECT_EQ(errors.count_reports(), 1u) << c.message;
	}

	texture->set_size_override(Vector2i(128, 0));
	EXPECT_EQ(texture->get_size(), Vector2(128, 32));
	EXPECT_EQ(rs.calls.back(), "texture_set_size_override 128 32");
	ErrorCapture errors;
	texture->update(make_image(64, 32));
	EXPECT_TRUE(errors.contains("dimensions must match"));
	texture->update(make_image(128, 32));
	EXPECT_EQ(errors.count_reports(), 1u);
}

TEST_F(TextureTest, ImageTextureOpacityComesFromAlphaScaledAndClamped) {
	Ref<ImageTexture> texture;
	texture.instantiate();
	EXPECT_TRUE(texture->is_pixel_opaque(0, 0));

	Ref<Image> img = make_image(2, 2, Image::FORMAT_RGBA8, Color(0, 0, 0, 0));
	img->set_pixel(0, 0, Color::from_rgba8(0, 0, 0, 26));
	img->set_pixel(1, 1, Color::from_rgba8(0, 0, 0, 25));
	texture->set_image(img);
	EXPECT_TRUE(texture->is_pixel_opaque(0, 0));
	EXPECT_TRUE(texture->is_pixel_opaque(-5, -3));
	EXPECT_FALSE(texture->is_pixel_opaque(1, 1));
	EXPECT_FALSE(texture->is_pixel_opaque(100, 100));

	// A size override scales texture pixels onto the image's cells, in 64
	// bits even for far-out coordinates.
	texture->set_size_override(Vector2i(200, 200));
	EXPECT_TRUE(texture->is_pixel_opaque(99, 99));
	EXPECT_FALSE(texture->is_pixel_opaque(150, 0));
	EXPECT_FALSE(texture->is_pixel_opaque(2000000000, 2000000000));

	Ref<Image> solid = make_image(200, 200, Image::FORMAT_RGBA8, Color(0, 0, 0, 1));
	texture->update(solid);
	EXPECT_TRUE(texture->is_pixel_opaque(150, 0));
}

TEST_F(TextureTest, ImageTextureDrawsItsOwnRidOnlyWithASize) {
	Ref<ImageTexture> texture;
	texture.instantiate();
	rs.calls.clear();
	texture->draw(RID::from_uint64(1), Vector2());
	texture->draw_rect(RID::from_uint64(1), Rect2(0, 0, 4, 4));
	texture->draw_rect_region(RID::from_uint64(1), Rect2(0, 0, 4, 4), Rect2(0, 0, 1, 1));
	EXPECT_TRUE(rs.calls.empty());
	texture->set_image(make_image(4, 4));
	texture->draw(RID::from_uint64(1), Vector2());
	texture->draw_rect_region(RID::from_uint64(1), Rect2(0, 0, 4, 4), Rect2(0, 0, 1, 1));
	EXPECT_EQ(rs.calls, (std::vector<std::string>{ "texture_2d_create", "canvas_item_add_texture_rect", "canvas_item_add_texture_rect_region" }));
}

} // namespace
