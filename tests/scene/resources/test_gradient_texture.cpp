#include "scene/resources/gradient_texture.h"

#include "core/object/callable_method_pointer.h"
#include "core/object/message_queue.h"
#include "tests/support/signal_counter.h"
#include "tests/support/test_os.h"
#include "tests/support/texture_server_fake.h"

#include <gtest/gtest.h>

namespace {

class GradientTextureTest : public ::testing::Test {
protected:
	static void SetUpTestSuite() {
		ClassDB::register_class<Texture>(true);
		ClassDB::register_class<Texture2D>(true);
		ClassDB::register_class<Gradient>();
		ClassDB::register_class<GradientTexture1D>();
		ClassDB::register_class<GradientTexture2D>();
	}
	void SetUp() override {
		ramp.instantiate();
	}
	int updates() const {
		int n = 0;
		for (const std::string &c : rs.calls) {
			n += c == "texture_2d_create";
		}
		return n;
	}
	MessageQueue queue;
	TextureServerFake rs;
	Ref<Gradient> ramp; // opaque black at 0 to opaque white at 1
};

TEST_F(GradientTextureTest, GradientSamplesBetweenSortedPoints) {
	struct Case {
		Gradient::InterpolationMode mode;
		Gradient::ColorSpace space;
		float offset;
		Color expected;
	};
	const Case cases[] = {
		{ Gradient::GRADIENT_INTERPOLATE_LINEAR, Gradient::GRADIENT_COLOR_SPACE_SRGB, 0.25f, Color(0.25f, 0.25f, 0.25f, 1) },
		{ Gradient::GRADIENT_INTERPOLATE_LINEAR, Gradient::GRADIENT_COLOR_SPACE_SRGB, -3.0f, Color(0, 0, 0, 1) },
		{ Gradient::GRADIENT_INTERPOLATE_LINEAR, Gradient::GRADIENT_COLOR_SPACE_SRGB, 7.0f, Color(1, 1, 1, 1) },
		{ Gradient::GRADIENT_INTERPOLATE_CONSTANT, Gradient::GRADIENT_COLOR_SPACE_SRGB, 0.99f, Color(0, 0, 0, 1) },
		{ Gradient::GRADIENT_INTERPOLATE_CUBIC, Gradient::GRADIENT_COLOR_SPACE_SRGB, 0.5f, Color(0.5f, 0.5f, 0.5f, 1) },
		{ Gradient::GRADIENT_INTERPOLATE_LINEAR, Gradient::GRADIENT_COLOR_SPACE_LINEAR_SRGB, 0.5f, Color(0.7353569f, 0.7353569f, 0.7353569f, 1) },
		{ Gradient::GRADIENT_INTERPOLATE_LINEAR, Gradient::GRADIENT_COLOR_SPACE_OKLAB, 0.5f, Color(0.3885f, 0.3885f, 0.3885f, 1) },
	};
	for (const Case &c : cases) {
		ramp->set_interpolation_mode(c.mode);
		ramp->set_interpolation_color_space(c.space);
		const Color got = ramp->get_color_at_offset(c.offset);
		EXPECT_NEAR(got.r, c.expected.r, 2e-3f) << int(c.mode) << " " << int(c.space) << " " << c.offset;
		EXPECT_NEAR(got.a, c.expected.a, 1e-6f);
	}

	// Added points are sorted when first needed; indexes are sorted positions.
	ramp->set_interpolation_mode(Gradient::GRADIENT_INTERPOLATE_LINEAR);
	ramp->set_interpolation_color_space(Gradient::GRADIENT_COLOR_SPACE_SRGB);
	ramp->add_point(0.5f, Color(1, 0, 0, 1));
	EXPECT_EQ(ramp->get_offsets()[2], 0.5f);
	EXPECT_EQ(ramp->get_color_at_offset(0.5f), Color(1, 0, 0, 1));
	EXPECT_EQ(ramp->get_color(1), Color(1, 0, 0, 1));
	ramp->reverse();
	EXPECT_EQ(ramp->get_color(0), Color(1, 1, 1, 1));

	ErrorCapture errors;
	EXPECT_EQ(ramp->get_color(-1), Color(0, 0, 0, 1));
	ramp->set_offsets(Vector<float>());
	EXPECT_EQ(ramp->get_color_at_offset(0.3f), Color(0, 0, 0, 1));
	ramp->set_offsets({ 0.0f });
	ramp->remove_point(0);
	EXPECT_TRUE(errors.contains("points.size() <= 1"));
	EXPECT_EQ(ramp->get_point_count(), 1);
}

TEST_F(GradientTextureTest, OneDimensionalRampRebuildsOnceUnderOneRid) {
	Ref<GradientTexture1D> tex;
	tex.instantiate();
	const RID rid = tex->get_rid();
	SignalCounter changes;
	tex->connect("changed", callable_mp(&changes, &SignalCounter::hit));
	tex->set_gradient(ramp);
	tex->set_width(256);
	tex->set_use_hdr(false);
	EXPECT_EQ(changes.count, 2);
	queue.flush();
	EXPECT_EQ(updates(), 1);
	EXPECT_EQ(tex->get_rid(), rid);

	Ref<Image> img = tex->get_image();
	ASSERT_TRUE(img.is_valid());
	EXPECT_EQ(img->get_format(), Image::FORMAT_RGBA8);
	EXPECT_EQ(img->get_width(), 256);
	const Vector<uint8_t> data = img->get_data();
	EXPECT_EQ(data[0], 0);
	EXPECT_EQ(data[255 * 4], 255);
	EXPECT_EQ(data[51 * 4], 51);
	EXPECT_EQ(data[51 * 4 + 3], 255);

	// A change of the gradient is one more rebuild; get_image does it at once.
	ramp->set_color(1, Color(1.5f, -1, 0.5f, 1));
	tex->set_width(1);
	tex->set_width(8);
	img = tex->get_image();
	EXPECT_EQ(img->get_width(), 8);
	EXPECT_EQ(img->get_data()[7 * 4], 255);
	EXPECT_EQ(img->get_data()[7 * 4 + 1], 0);
	EXPECT_EQ(img->get_data()[7 * 4 + 2], 128);
	queue.flush();
	EXPECT_EQ(updates(), 2);
	tex->set_use_hdr(true);
	EXPECT_NEAR(tex->get_image()->get_pixel(7, 0).r, 1.5f, 1e-6f);

	ErrorCapture errors;
	tex->set_width(0);
	tex->set_width(16385);
	EXPECT_TRUE(errors.contains("Texture dimensions have to be within 1 to 16384 range."));
	EXPECT_EQ(tex->get_width(), 8);

	// Without a gradient the last image stays.
	tex->set_gradient(Ref<Gradient>());
	queue.flush();
	EXPECT_EQ(tex->get_image()->get_width(), 8);
	ramp->set_color(0, Color(0, 1, 0, 1));
	queue.flush();
	EXPECT_EQ(updates(), 3);
}

TEST_F(GradientTextureTest, TwoDimensionalFillsAndRepeats) {
	Ref<GradientTexture2D> tex;
	tex.instantiate();
	tex->set_gradient(ramp);
	tex->set_width(5);
	tex->set_height(5);
	auto red_at = [&](int x, int y) { return int(tex->get_image()->get_data()[(x + y * 5) * 4]); };
	EXPECT_EQ(red_at(0, 3), 0);
	EXPECT_EQ(red_at(2, 3), 128);
	EXPECT_EQ(red_at(4, 0), 255);

	tex->set_fill_from(Vector2(1, 0));
	tex->set_fill_to(Vector2(0, 0));
	EXPECT_EQ(red_at(0, 0), 255);

	tex->set_fill(GradientTexture2D::FILL_RADIAL);
	tex->set_fill_from(Vector2(0.5f, 0.5f));
	tex->set_fill_to(Vector2(1, 0.5f));
	EXPECT_EQ(red_at(2, 2), 0);
	EXPECT_EQ(red_at(0, 0), 255);
	tex->set_repeat(GradientTexture2D::REPEAT);
	EXPECT_EQ(red_at(0, 0), 106); // 0.414
	tex->set_repeat(GradientTexture2D::REPEAT_MIRROR);
	EXPECT_EQ(red_at(0, 0), 149); // 0.586

	tex->set_fill(GradientTexture2D::FILL_SQUARE);
	tex->set_fill_to(Vector2(1, 1));
	tex->set_repeat(GradientTexture2D::REPEAT_NONE);
	EXPECT_EQ(red_at(0, 3), 255);
	EXPECT_EQ(red_at(4, 1), 255);
	tex->set_fill_to(tex->get_fill_from());
	EXPECT_EQ(red_at(0, 0), 0);

	// One point fills with its colour, truncated to bytes.
	ramp->set_offsets({ 0.0f });
	ramp->set_colors({ Color(0.5f, 0.5f, 0.5f, 1) });
	EXPECT_EQ(red_at(3, 3), 127);

	ErrorCapture errors;
	tex->set_height(0);
	EXPECT_TRUE(errors.contains("Texture dimensions have to be within 1 to 16384 range."));
	EXPECT_EQ(tex->get_height(), 5);
}

} // namespace
